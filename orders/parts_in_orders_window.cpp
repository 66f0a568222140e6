/*
 * A dialog that lists the spare parts booked into orders, by the filter chosen in the combo box
 * and, for the period filter, between two dates, and prints or exports the result grid. The
 * constructor builds and wires the widgets; each showing resets the filter to its first entry and
 * the period to the current month up to today. The two date handlers keep the period from running
 * past today and keep the first date no later than the second. runReport replaces the grid's rows
 * with what orders::partsInOrders returns, and print and export work on that grid.
 */
#include "orders/parts_in_orders_window.h"

#include "orders/parts_in_orders.h"
#include "store/database.h"
#include "ui/grid_export.h"
#include "ui/grid_printer.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"
#include "ui/optional_date_edit.h"
#include "ui/progress_window.h"
#include "ui/row_list.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

TsrPartsPor::TsrPartsPor(store::Database& db, QWidget* parent) : QDialog(parent), db_(db) {
    setObjectName(QStringLiteral("TsrPartsPor"));
    setWindowTitle(QStringLiteral("Вложени резервни части в поръчки"));
    cmbFilt_ = new QComboBox(this);
    cmbFilt_->setObjectName(QStringLiteral("cmbFilt"));
    cmbFilt_->addItems(orders::partsInOrdersFilterTexts());
    date1_ = new ui::OptionalDateEdit(this);
    date1_->setObjectName(QStringLiteral("date1"));
    date2_ = new ui::OptionalDateEdit(this);
    date2_->setObjectName(QStringLiteral("date2"));
    btnSpr_ = ui::namedPlainButton(this, "btnSpr", QStringLiteral("Справка"));
    auto* btnPrint = ui::namedPlainButton(this, "btnPrint", QStringLiteral("Печат"));
    auto* btnExport = ui::namedPlainButton(this, "btnExport", QStringLiteral("Експорт"));
    btnExit_ = ui::namedPlainButton(this, "btnExit", QStringLiteral("Изход"));
    // The date slots also run when showEvent or the other slot sets a date, so a correction in one
    // can lead to a correction in the other.
    connect(cmbFilt_, &QComboBox::currentIndexChanged, this, &TsrPartsPor::filterChosen);
    connect(date1_, &QDateEdit::dateChanged, this, &TsrPartsPor::firstDateChanged);
    connect(date2_, &QDateEdit::dateChanged, this, &TsrPartsPor::secondDateChanged);
    connect(btnSpr_, &QPushButton::clicked, this, &TsrPartsPor::runReport);
    connect(btnPrint, &QPushButton::clicked, this, &TsrPartsPor::printList);
    connect(btnExport, &QPushButton::clicked, this, &TsrPartsPor::exportList);
    connect(btnExit_, &QPushButton::clicked, this, &QDialog::accept);

    // The five headers follow the order of the cells runReport appends; change both together.
    model_ = new QStandardItemModel(0, 5, this);
    model_->setHorizontalHeaderLabels({QStringLiteral("Част"), QStringLiteral("Тип"),
                                       QStringLiteral("Означение"), QStringLiteral("Кат. номер"),
                                       QStringLiteral("Количество")});
    grid_ = ui::rowList(this, "grid", model_);

    auto* top = new QHBoxLayout;
    top->addWidget(cmbFilt_, 1);
    top->addWidget(new QLabel(QStringLiteral("от"), this));
    top->addWidget(date1_);
    top->addWidget(new QLabel(QStringLiteral("до"), this));
    top->addWidget(date2_);
    top->addWidget(btnSpr_);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnPrint);
    bottom->addWidget(btnExport);
    bottom->addWidget(btnExit_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_);
    layout->addLayout(bottom);
    resize(760, 480);
}

void TsrPartsPor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    const QDate today = QDate::currentDate();
    // setCurrentIndex emits currentIndexChanged only when the index actually changes, so
    // filterChosen is called directly to set the date edits' enabled state for the first filter on
    // every showing.
    cmbFilt_->setCurrentIndex(0);
    filterChosen(0);
    // Sets the period to run from the first day of the current month to today.
    date1_->setValue(QDate(today.year(), today.month(), 1));
    date2_->setValue(today);
}

void TsrPartsPor::filterChosen(int index) {
    const bool period = index == int(orders::PartsInOrdersFilter::Period);
    date1_->setEnabled(period);
    date2_->setEnabled(period);
}

void TsrPartsPor::firstDateChanged() {
    btnSpr_->setEnabled(true);
    const QDate today = QDate::currentDate();
    const auto from = date1_->value();
    const auto to = date2_->value();
    // With either date empty there is nothing to compare, so neither date is corrected.
    if (!from || !to)
        return;
    if (*from > today)
        date1_->setValue(today);
    // Re-reads the first date, since it may just have been clamped to today; a later second date
    // is left as it is, and an earlier one is raised to match it.
    if (*to < *date1_->value())
        date2_->setValue(*date1_->value());
}

// Works like firstDateChanged from the other end: the second date is clamped to today and a later
// first date is lowered to it. It only needs the second date; an empty first date is left alone.
void TsrPartsPor::secondDateChanged() {
    btnSpr_->setEnabled(true);
    const auto to = date2_->value();
    if (!to)
        return;
    const QDate today = QDate::currentDate();
    if (*to > today)
        date2_->setValue(today);
    const auto from = date1_->value();
    if (from && *from > *date2_->value())
        date1_->setValue(*date2_->value());
}

void TsrPartsPor::runReport() {
    // Every run starts from an empty result.
    model_->removeRows(0, model_->rowCount());
    QList<orders::PartInOrders> rows;
    // On a database error the grid stays empty and only the message is shown.
    try {
        // Many unfinished orders take a moment to add up.
        TfrmBar progress(this);
        progress.start(QStringLiteral("Зареждане на данни, моля изчакайте ..."), 1);
        // The combo index is cast straight to the filter enum, so the texts from
        // partsInOrdersFilterTexts must be in enum order. The dates are passed even when the
        // filter leaves them disabled.
        rows = orders::partsInOrders(db_, orders::PartsInOrdersFilter(cmbFilt_->currentIndex()),
                                     date1_->value(), date2_->value());
        progress.advance();
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    for (const orders::PartInOrders& p : rows)
        model_->appendRow({ui::valueCell(p.idPart ? QVariant(*p.idPart) : QVariant()),
                           ui::valueCell(p.type), ui::valueCell(p.part), ui::valueCell(p.partNo),
                           ui::valueCell(p.amount)});
    // With no rows there is no current cell to select, so focus moves to the exit button.
    if (rows.isEmpty()) {
        btnExit_->setFocus();
        return;
    }
    grid_->setCurrentIndex(model_->index(0, 0));
    grid_->resizeColumnsToContents();
    grid_->setFocus();
}

int TsrPartsPor::resultRows() const {
    return model_->rowCount();
}

void TsrPartsPor::printList() {
    ui::PrintHeader header;
    header.title = QStringLiteral("Вложени резервни части в неизпълнени поръчки");
    ui::printGrid(this, *grid_, header);
}

void TsrPartsPor::exportList() {
    ui::exportGrid(this, *grid_, ui::ExportOptions{QStringLiteral("PartsInPor.xls")});
}
