/*
 * Two report dialogs built on the same period controls. One lists the profit of a period day by
 * day with totals per currency; the other sums the financial result by source and can restate it
 * in leva. In each, changing a date enables the run button, and a successful run queries the
 * finance layer, refills a read-only model and disables the button again, so an enabled button
 * means the grid no longer matches the dates. The period actually loaded is kept apart from the
 * pickers, and the print header takes its dates from it. A database error is shown in a message,
 * and the previous rows stay in place.
 */
#include "finance/profit_windows.h"

#include "finance/finance_commands.h"
#include "shell/session.h"
#include "store/db_error.h"
#include "store/ledger.h"
#include "store/money.h"
#include "ui/grid_export.h"
#include "ui/grid_printer.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"
#include "ui/row_list.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Each report cell is read-only and holds its value in the display role, so the view shows the raw
// number or date rather than preformatted text.
QStandardItem* cell(const QVariant& value) {
    auto* item = new QStandardItem;
    item->setData(value, Qt::DisplayRole);
    item->setEditable(false);
    return item;
}

// An absent amount becomes an invalid QVariant, which leaves the cell blank instead of showing 0;
// a present amount is rounded with store::roundMoney first.
QVariant amountCell(const std::optional<double>& amount) {
    return amount ? QVariant(store::roundMoney(*amount)) : QVariant();
}

QDateEdit* dateEdit(QWidget* parent, const char* name) {
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

QHBoxLayout* periodRow(QWidget* parent, QDateEdit* from, QDateEdit* to, QPushButton* run) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("от"), parent));
    row->addWidget(from);
    row->addWidget(new QLabel(QStringLiteral("до"), parent));
    row->addWidget(to);
    row->addWidget(run);
    row->addStretch();
    return row;
}

// Only the leva, USD and EUR slots of the four-entry array are printed, in that order.
QString currencyTotals(const double (&totals)[4]) {
    return QStringLiteral("Общо: %1 лв.; %2 USD; %3 EUR")
        .arg(store::formatMoney(totals[store::kLeva]), store::formatMoney(totals[store::kUsd]),
             store::formatMoney(totals[store::kEur]));
}

} // namespace

// The default period is loaded at the end of construction, so the grid is already filled when the
// window first shows; passing today in lets the caller fix both the default period and the
// pickers' today.
TsrSprPech::TsrSprPech(store::Database& db, QWidget* parent, const QDate& today)
    : QDialog(parent), db_(db) {
    setObjectName(QStringLiteral("TsrSprPech"));
    setWindowTitle(QStringLiteral("Справка печалби"));
    auto* date1 = dateEdit(this, "date1");
    auto* date2 = dateEdit(this, "date2");
    // A start moved past the end takes the end with it; an end moved before the start pulls
    // the start back.
    period_ = new ui::PeriodPickers(
        date1, date2, {ui::PeriodPickers::Yield::End, ui::PeriodPickers::Yield::Start}, this);
    period_->setToday(today);
    period_->setPeriod(ui::monthToDate(today));
    btnSpr_ = ui::namedPlainButton(this, "btnSpr", QStringLiteral("Справка"));
    // Any change of the period re-enables the run button, and loadPeriod disables it only after a
    // successful load.
    connect(period_, &ui::PeriodPickers::changed, btnSpr_, [this] { btnSpr_->setEnabled(true); });
    connect(btnSpr_, &QPushButton::clicked, this, &TsrSprPech::loadPeriod);

    model_ = new QStandardItemModel(0, 4, this);
    ui::setHeaders(*model_, {QStringLiteral("Дата"), QStringLiteral("Източник"),
                             QStringLiteral("Печалба"), QStringLiteral("Валута")});
    grid_ = ui::rowList(this, "dxDBGrid1", model_);
    totals_ = new QLabel(this);
    totals_->setObjectName(QStringLiteral("lbTotals"));

    auto* print = ui::namedPlainButton(this, "BitBtn3", QStringLiteral("Печат"));
    connect(print, &QPushButton::clicked, this, &TsrSprPech::printList);
    auto* exportButton = ui::namedPlainButton(this, "BitBtn2", QStringLiteral("Експорт"));
    connect(exportButton, &QPushButton::clicked, this, &TsrSprPech::exportList);
    auto* close = ui::namedPlainButton(this, "BitBtn4", QStringLiteral("Изход"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(totals_, 1);
    bottom->addWidget(print);
    bottom->addWidget(exportButton);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(periodRow(this, date1, date2, btnSpr_));
    layout->addWidget(grid_, 1);
    layout->addLayout(bottom);
    resize(720, 520);
    loadPeriod();
}

// On a database error, the old rows, the totals and loaded_ stay as they were, and the run button
// is not disabled, so the load can be run again.
void TsrSprPech::loadPeriod() {
    QList<finance::ProfitRow> rows;
    try {
        rows = finance::profitRows(db_, period_->period());
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    // loaded_ records the period that produced the grid, and printHeader reads it from there, so
    // changing the pickers without running a new load does not change the printed period.
    loaded_ = period_->period();
    model_->removeRows(0, model_->rowCount());
    // There is one running sum per currency code. Only codes accepted by store::isCurrencyCode are
    // added, which keeps the code usable as an array index. The sums use the unrounded profit
    // while each cell shows the rounded one, so a total can differ slightly from the sum of the
    // shown cells.
    double totals[4] = {0, 0, 0, 0};
    for (const finance::ProfitRow& row : rows) {
        model_->appendRow({cell(row.day), cell(store::profitSourceText(row.source)),
                           cell(store::roundMoney(row.profit)),
                           cell(store::currencyText(row.currency))});
        if (store::isCurrencyCode(row.currency))
            totals[row.currency] += row.profit;
    }
    totals_->setText(currencyTotals(totals));
    btnSpr_->setEnabled(false);
    grid_->resizeColumnsToContents();
    // The first row is selected only when there is one; an empty period leaves no current index.
    if (!rows.isEmpty())
        grid_->setCurrentIndex(model_->index(0, 0));
}

// The totals line is copied from the label, so it always matches the last successful load, as the
// dates do.
ui::PrintHeader TsrSprPech::printHeader() const {
    ui::PrintHeader header;
    header.title = QStringLiteral("Справка печалби за периода");
    header.from = loaded_.from;
    header.to = loaded_.to;
    header.totals = {totals_->text()};
    return header;
}

void TsrSprPech::printList() {
    ui::printGrid(this, *grid_, printHeader());
}

void TsrSprPech::exportList() {
    ui::exportGrid(this, *grid_, ui::ExportOptions{QStringLiteral("pechalbi.xls")});
}

// Unlike the profit report, this window opens empty: nothing is computed until the button is
// pressed, and focus starts on the first date.
TfrmFinSum::TfrmFinSum(store::Database& db, const shell::Session& session, QWidget* parent,
                       const QDate& today)
    : QDialog(parent), db_(db), session_(session), today_(today) {
    setObjectName(QStringLiteral("TfrmFinSum"));
    setWindowTitle(QStringLiteral("Финансов резултат"));
    auto* date1 = dateEdit(this, "date1");
    auto* date2 = dateEdit(this, "date2");
    period_ = new ui::PeriodPickers(
        date1, date2, {ui::PeriodPickers::Yield::Start, ui::PeriodPickers::Yield::End}, this);
    period_->setToday(today);
    // The default period runs from the first day of today's month to today; for a today on the
    // 17th, that is the 1st to the 17th of the same month.
    period_->setPeriod({QDate(today.year(), today.month(), 1), today});
    btnCalc_ = ui::namedPlainButton(this, "btnCalc", QStringLiteral("Изчисли"));
    connect(period_, &ui::PeriodPickers::changed, btnCalc_, [this] { btnCalc_->setEnabled(true); });
    connect(btnCalc_, &QPushButton::clicked, this, &TfrmFinSum::compute);
    auto* btnCalcLV = ui::namedPlainButton(this, "btnCalcLV", QStringLiteral("Превърни в лева"));
    connect(btnCalcLV, &QPushButton::clicked, this, &TfrmFinSum::convertIntoLeva);

    model_ = new QStandardItemModel(0, 5, this);
    ui::setHeaders(*model_,
                   {QStringLiteral("Източник"), QStringLiteral("лв."), QStringLiteral("USD"),
                    QStringLiteral("EUR"), QStringLiteral("Общо в лева")});
    grid_ = ui::rowList(this, "grid", model_);

    auto* print = ui::namedPlainButton(this, "btnPrint", QStringLiteral("Печат"));
    connect(print, &QPushButton::clicked, this, &TfrmFinSum::printList);
    auto* exportButton = ui::namedPlainButton(this, "btnExport", QStringLiteral("Експорт"));
    connect(exportButton, &QPushButton::clicked, this, &TfrmFinSum::exportList);
    auto* close = ui::namedPlainButton(this, "btnExit", QStringLiteral("Изход"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnCalcLV);
    bottom->addStretch();
    bottom->addWidget(print);
    bottom->addWidget(exportButton);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(periodRow(this, date1, date2, btnCalc_));
    layout->addWidget(grid_, 1);
    layout->addLayout(bottom);
    resize(760, 400);
    date1->setFocus();
}

// The rows are shown before conversion is tried, so the sums in their own currencies stay visible
// even when no rates can be had. convertIntoLeva then fills the in-leva column and redraws the
// rows.
void TfrmFinSum::compute() {
    const ui::Period period = period_->period();
    try {
        summary_ = finance::financialSummary(db_, period.from, period.to);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    // computed_ is set only after a successful query, so the print header keeps naming the period
    // whose rows are on screen.
    computed_ = period;
    showRows();
    convertIntoLeva();
    btnCalc_->setEnabled(false);
}

// This can also be run from its own button. With nothing computed yet, or an empty result, it does
// nothing. When no rate row exists and the session settings have no foreign currencies, it returns
// quietly. Otherwise finance::ensureRates receives this window, the database and today_, and an
// empty result stops the conversion and leaves the rows unchanged.
void TfrmFinSum::convertIntoLeva() {
    if (summary_.isEmpty())
        return;
    try {
        // A workshop in leva alone that never entered a rate has nothing to convert.
        if (!store::latestRates(db_) && !session_.settings().foreignCurrencies())
            return;
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    const auto rates = finance::ensureRates(this, db_, today_);
    if (!rates)
        return;
    finance::convertIntoLeva(summary_, *rates);
    showRows();
}

// The whole grid is redrawn from summary_, so this can run any number of times. The amount columns
// are fitted first, then the source column stretches over the remaining width.
void TfrmFinSum::showRows() {
    model_->removeRows(0, model_->rowCount());
    for (const finance::SummaryRow& row : summary_)
        model_->appendRow({cell(finance::summarySourceText(row.idNote)), cell(amountCell(row.leva)),
                           cell(amountCell(row.usd)), cell(amountCell(row.eur)),
                           cell(amountCell(row.inLeva))});
    grid_->resizeColumnsToContents();
    grid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
}

// The in-leva total is printed only when at least one row has an in-leva value, and rows without
// one are skipped rather than counted as zero. For example, rows of 100 and 50.5 print the
// formatMoney form of 150.5, while an unconverted summary prints no totals line.
ui::PrintHeader TfrmFinSum::printHeader() const {
    ui::PrintHeader header;
    header.title = QStringLiteral("Финансов резултат за периода");
    header.from = computed_.from;
    header.to = computed_.to;
    double total = 0;
    bool converted = false;
    for (const finance::SummaryRow& row : summary_) {
        if (row.inLeva) {
            total += *row.inLeva;
            converted = true;
        }
    }
    if (converted)
        header.totals = {QStringLiteral("Общо в лева: %1").arg(store::formatMoney(total))};
    return header;
}

void TfrmFinSum::printList() {
    ui::printGrid(this, *grid_, printHeader());
}

void TfrmFinSum::exportList() {
    ui::exportGrid(this, *grid_, ui::ExportOptions{QStringLiteral("FinSum.xls")});
}
