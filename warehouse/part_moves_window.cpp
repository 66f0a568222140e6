/*
 * Dialog listing part movements over a period chosen with two date edits, for every part or for
 * the one part given at construction. The constructor builds the widgets and sets the first
 * period. For one part it also reads the caption, moves the start back to the first movement and
 * searches at once. search loads the rows through partMoveRows and records the period in loaded_,
 * which printHeader reports, so a period that was edited but not searched never reaches the
 * printout.
 */
#include "warehouse/part_moves_window.h"

#include "store/database.h"
#include "ui/grid_export.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"
#include "ui/period_pickers.h"
#include "ui/row_list.h"
#include "warehouse/part_moves.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace warehouse;

TfrmPartMoves::TfrmPartMoves(store::Database& db, QWidget* parent, std::optional<qint64> partId,
                             const QDate& today)
    : QDialog(parent), db_(db), partId_(partId), today_(today) {
    setObjectName(QStringLiteral("TfrmPartMoves"));
    setSizeGripEnabled(true);

    date1_ = ui::namedDateEdit(this, "date1");
    date2_ = ui::namedDateEdit(this, "date2");
    // A later start pulls the end along; an earlier end pulls the start back.
    period_ = new ui::PeriodPickers(
        date1_, date2_, {ui::PeriodPickers::Yield::End, ui::PeriodPickers::Yield::Start}, this);
    period_->setToday(today_);
    btnSpr_ = ui::namedPlainButton(this, "btnSpr", QStringLiteral("Справка"));
    // A period change enables the button and search disables it after a load, so an enabled button
    // means the grid is out of date.
    connect(period_, &ui::PeriodPickers::changed, btnSpr_, [this] { btnSpr_->setEnabled(true); });
    connect(btnSpr_, &QPushButton::clicked, this, &TfrmPartMoves::search);

    model_ = new QSqlQueryModel(this);
    grid_ = ui::rowList(this, "grid", model_);
    grid_->setAlternatingRowColors(true);

    auto* print = ui::namedPlainButton(this, "BitBtn3", QStringLiteral("Печат"));
    connect(print, &QPushButton::clicked, this, &TfrmPartMoves::printList);
    auto* exportButton = ui::namedPlainButton(this, "BitBtn2", QStringLiteral("Експорт"));
    connect(exportButton, &QPushButton::clicked, this, &TfrmPartMoves::exportList);
    auto* close = ui::namedPlainButton(this, "BitBtn4", QStringLiteral("Изход"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(print);
    bottom->addWidget(exportButton);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(ui::periodRow(this, date1_, date2_, btnSpr_));
    layout->addWidget(grid_, 1);
    layout->addLayout(bottom);
    resize(960, 560);

    // The starting period is derived from today_, which the caller may pass in place of the
    // current date.
    store::Period period = store::monthToDate(today_);
    if (partId_) {
        // One part's movements are few: the whole of its history, from its first movement.
        try {
            partCaption_ = partCaption(db_, *partId_);
            // Only an earlier first movement moves the start: with a default start of 1 June and a
            // first movement on 3 March, the period starts on 3 March.
            if (const auto first = warehouse::firstMoveOf(db_, *partId_);
                first && *first < period.from)
                period.from = *first;
        } catch (const store::DbError& e) {
            // A failed lookup leaves the caption empty, so the general title is used, and the
            // dialog still opens.
            ui::error(this, e.message());
        }
    }
    setWindowTitle(partCaption_.isEmpty()
                       ? QStringLiteral("Движение на резервни части")
                       : QStringLiteral("Движение на резервна част: ") + partCaption_);
    period_->setPeriod(period);
    if (partId_)
        search();
    date1_->setFocus();
}

void TfrmPartMoves::search() {
    const store::Period period = period_->period();
    try {
        ui::showRows(*model_, partMoveRows(db_, {period.from, period.to, partId_}),
                     partMoveHeaders());
    } catch (const store::DbError& e) {
        // On failure the old rows, loaded_ and the enabled button all stay, so the search can be
        // retried.
        ui::error(this, e.message());
        return;
    }
    loaded_ = period;
    btnSpr_->setEnabled(false);
    grid_->hideColumn(MoveId);
    ui::fitColumnsOnce(grid_);
    if (model_->rowCount() > 0) {
        // The date column becomes current because the id column is hidden.
        grid_->setCurrentIndex(model_->index(0, MoveDate));
        grid_->setFocus();
    }
}

ui::PrintHeader TfrmPartMoves::printHeader() const {
    ui::PrintHeader header;
    header.title = QStringLiteral("Справка части в поръчки");
    if (!partCaption_.isEmpty())
        header.lines = {partCaption_};
    // Before any successful search the header carries no period.
    if (loaded_) {
        header.from = loaded_->from;
        header.to = loaded_->to;
    }
    return header;
}

void TfrmPartMoves::printList() {
    if (model_->rowCount() == 0)
        return;
    ui::printGrid(this, *grid_, printHeader());
}

void TfrmPartMoves::exportList() {
    if (model_->rowCount() == 0)
        return;
    ui::exportGrid(this, *grid_, ui::ExportOptions{QStringLiteral("spr_parts.xls")});
}
