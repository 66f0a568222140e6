/*
 * Builds a dialog that loads a report over a date range whose ends may be empty, then prints or
 * exports what it shows. Subclasses supply the query, headers, print title and export name. load
 * reads the period from the pickers, runs the subclass query and shows the result in the model
 * behind the grid. The load button is disabled after a successful load and enabled again by any
 * change of the period or of a further filter, so an enabled button means the grid may no longer
 * match the filters.
 */
#include "staff/period_report_window.h"

#include "store/database.h"
#include "ui/grid_export.h"
#include "ui/grid_printer.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"
#include "ui/optional_date_edit.h"
#include "ui/period_pickers.h"
#include "ui/row_list.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>

namespace staff {

PeriodReportWindow::PeriodReportWindow(store::Database& db, QWidget* parent, const QDate& today)
    : QDialog(parent), db_(db), today_(today) {
    setSizeGripEnabled(true);

    date1_ = new ui::OptionalDateEdit(this);
    date1_->setObjectName(QStringLiteral("date1"));
    date1_->setToolTip(QStringLiteral("Delete изчиства датата: справката е от началото"));
    date2_ = new ui::OptionalDateEdit(this);
    date2_->setObjectName(QStringLiteral("date2"));
    date2_->setToolTip(QStringLiteral("Delete изчиства датата: справката е до края"));
    // A later start pulls the end along; an earlier end pulls the start back.
    pickers_ = new ui::PeriodPickers(
        date1_, date2_, {ui::PeriodPickers::Yield::End, ui::PeriodPickers::Yield::Start}, this);
    pickers_->setToday(today_);
    btnSpr_ = ui::namedPlainButton(this, "btnSpr", QStringLiteral("Справка"));
    connect(pickers_, &ui::PeriodPickers::changed, this, &PeriodReportWindow::filterChanged);
    connect(btnSpr_, &QPushButton::clicked, this, &PeriodReportWindow::load);

    filterRow_ = new QHBoxLayout;
    filterRow_->addWidget(new QLabel(QStringLiteral("от"), this));
    filterRow_->addWidget(date1_);
    filterRow_->addWidget(new QLabel(QStringLiteral("до"), this));
    filterRow_->addWidget(date2_);
    filterRow_->addWidget(btnSpr_);
    filterRow_->addStretch();

    model_ = new QSqlQueryModel(this);
    grid_ = ui::rowList(this, "Grid", model_);
    grid_->setAlternatingRowColors(true);

    auto* print = ui::namedPlainButton(this, "BitBtn1", QStringLiteral("Печат"));
    auto* exportButton = ui::namedPlainButton(this, "BitBtn2", QStringLiteral("Експорт"));
    auto* close = ui::namedPlainButton(this, "BitBtn3", QStringLiteral("Изход"));
    connect(print, &QPushButton::clicked, this, &PeriodReportWindow::printList);
    connect(exportButton, &QPushButton::clicked, this, &PeriodReportWindow::exportList);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(print);
    bottom->addWidget(exportButton);
    bottom->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filterRow_);
    layout->addWidget(grid_, 1);
    layout->addLayout(bottom);
    resize(760, 520);

    // Opens on the month to date with nothing loaded yet, so the load button stays enabled and
    // takes focus.
    pickers_->setPeriod(store::monthToDate(today_));
    btnSpr_->setEnabled(true);
    btnSpr_->setFocus();
}

void PeriodReportWindow::filterChanged() {
    btnSpr_->setEnabled(true);
}

int PeriodReportWindow::rowCount() const {
    return model_->rowCount();
}

void PeriodReportWindow::load() {
    // The period is read once, before the query, so loaded_ records exactly what was queried.
    const store::OpenPeriod period = pickers_->openPeriod();
    try {
        ui::showRows(*model_, rows(period), headers());
    } catch (const store::DbError& e) {
        // After a failed query the grid is emptied and loadedPeriod reports nothing, so it never
        // describes rows that are not there.
        model_->clear();
        loaded_.reset();
        ui::error(this, e.message());
        return;
    }
    // Only a successful load records its period and disables the button until the next change of
    // filters.
    loaded_ = period;
    btnSpr_->setEnabled(false);
    // Column 0 holds the row id, which each report query selects first; it stays in the model but
    // is not shown.
    grid_->setColumnHidden(0, true);
    ui::fitColumnsOnce(grid_);
    grid_->horizontalHeader()->setStretchLastSection(true);
    // Focus goes to column 1 of the first row, the first visible column; an empty result leaves
    // focus where it was.
    if (model_->rowCount() > 0) {
        grid_->setCurrentIndex(model_->index(0, 1));
        grid_->setFocus();
    }
}

ui::PrintHeader PeriodReportWindow::printHeader() const {
    ui::PrintHeader header;
    header.title = printTitle();
    return header;
}

void PeriodReportWindow::printList() {
    // An empty list is neither printed nor exported; the same test guards exportList.
    if (model_->rowCount() == 0)
        return;
    ui::printGrid(this, *grid_, printHeader());
}

void PeriodReportWindow::exportList() {
    if (model_->rowCount() == 0)
        return;
    ui::exportGrid(this, *grid_, ui::ExportOptions{exportName()});
}

} // namespace staff
