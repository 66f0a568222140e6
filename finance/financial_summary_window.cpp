/*
 * A dialog that sums the finances of a chosen period into rows per source, with amounts in leva,
 * USD and EUR and a total column converted into the national currency at the end of the period.
 * compute reads the euro start day and the summary, picks the target currency, shows the raw rows
 * and then converts them. convertIntoNational may first ask for today's rates through ensureRates
 * and returns early when they are not given. The Calculate button is disabled after a successful
 * compute and enabled again whenever the period changes. Printing uses the period that was last
 * computed, not the one currently in the pickers.
 */
#include "finance/financial_summary_window.h"

#include "finance/finance_commands.h"
#include "shell/session.h"
#include "store/currency.h"
#include "store/db_error.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "ui/grid_export.h"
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
#include <algorithm>

namespace {

// An empty optional gives an empty cell rather than 0. A value is rounded to money precision
// before it is shown.
QStandardItem* amountCell(const std::optional<double>& amount) {
    return ui::valueCell(amount ? QVariant(store::roundMoney(*amount)) : QVariant());
}

} // namespace

TfrmFinSum::TfrmFinSum(store::Database& db, const shell::Session& session, QWidget* parent,
                       const QDate& today)
    : QDialog(parent), db_(db), session_(session), today_(today) {
    setObjectName(QStringLiteral("TfrmFinSum"));
    setWindowTitle(QStringLiteral("Финансово обобщение"));
    auto* date1 = ui::namedDateEdit(this, "date1");
    auto* date2 = ui::namedDateEdit(this, "date2");
    period_ = new ui::PeriodPickers(
        date1, date2, {ui::PeriodPickers::Yield::Start, ui::PeriodPickers::Yield::End}, this);
    period_->setToday(today);
    // The window opens on the current month so far, from the 1st up to today.
    period_->setPeriod({QDate(today.year(), today.month(), 1), today});
    btnCalc_ = ui::namedPlainButton(this, "btnCalc", QStringLiteral("Изчисли"));
    connect(period_, &ui::PeriodPickers::changed, btnCalc_, [this] { btnCalc_->setEnabled(true); });
    connect(btnCalc_, &QPushButton::clicked, this, &TfrmFinSum::compute);
    btnCalcLV_ = ui::namedPlainButton(this, "btnCalcLV", QString());
    connect(btnCalcLV_, &QPushButton::clicked, this, &TfrmFinSum::convertIntoNational);

    model_ = new QStandardItemModel(0, 5, this);
    grid_ = ui::rowList(this, "grid", model_);
    // Under the grid while leva rows are counted in a total in euro.
    lbNote_ = new QLabel(this);
    lbNote_->setObjectName(QStringLiteral("lbNote"));
    lbNote_->setVisible(false);
    // On failure the error is shown and the window still opens; compute reads the day again.
    try {
        euroSince_ = store::euroSince(db_);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
    // Sets the headers and button text before any calculation, from the period end in the pickers.
    showTarget(period_->period().to);

    auto* print = ui::namedPlainButton(this, "btnPrint", QStringLiteral("Печат"));
    connect(print, &QPushButton::clicked, this, &TfrmFinSum::printList);
    auto* exportButton = ui::namedPlainButton(this, "btnExport", QStringLiteral("Експорт"));
    connect(exportButton, &QPushButton::clicked, this, &TfrmFinSum::exportList);
    auto* close = ui::namedPlainButton(this, "btnExit", QStringLiteral("Изход"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnCalcLV_);
    bottom->addStretch();
    bottom->addWidget(print);
    bottom->addWidget(exportButton);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(ui::periodRow(this, date1, date2, btnCalc_));
    layout->addWidget(grid_, 1);
    layout->addWidget(lbNote_);
    layout->addLayout(bottom);
    resize(760, 400);
    date1->setFocus();
}

void TfrmFinSum::showTarget(const QDate& periodEnd) {
    // The target currency follows the period end, not today, so a period ending before the euro
    // start day totals in leva.
    target_ = store::nationalCurrencyOn(euroSince_, periodEnd);
    const QString name = target_ == store::kEur ? QStringLiteral("евро") : QStringLiteral("лева");
    btnCalcLV_->setText(QStringLiteral("Превърни в ") + name);
    ui::setHeaders(*model_,
                   {QStringLiteral("Източник"), QStringLiteral("лв."), QStringLiteral("USD"),
                    QStringLiteral("EUR"), QStringLiteral("Общо в ") + name});
}

void TfrmFinSum::compute() {
    const store::Period period = period_->period();
    try {
        // Read again on each compute, so a changeover made after the window opened is taken into
        // account.
        euroSince_ = store::euroSince(db_);
        summary_ = finance::financialSummary(db_, period.from, period.to);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    // Kept for the print header, since the pickers may have changed since the last compute.
    computed_ = period;
    showTarget(period.to);
    showRows();
    convertIntoNational();
    btnCalc_->setEnabled(false);
}

void TfrmFinSum::convertIntoNational() {
    // Nothing to convert before the first compute, or when the period has no rows.
    if (summary_.isEmpty())
        return;
    // The rates start empty and are filled only when a branch below needs them.
    finance::Conversion conversion{target_, std::nullopt, euroSince_};
    const bool needsRates = std::any_of(summary_.cbegin(), summary_.cend(), [&](const auto& row) {
        return (row.usd && conversion.needsRates(store::kUsd)) ||
               (row.eur && conversion.needsRates(store::kEur));
    });
    // Books in leva convert at today's rates, even without dollars or euros in the period;
    // books in euro need them only for dollars, the lev being fixed to the euro.
    if (!euroSince_ || needsRates) {
        try {
            // A workshop in leva alone that never entered a rate has nothing to convert.
            if (!euroSince_ && !store::latestRates(db_) && !session_.settings().foreignCurrencies())
                return;
        } catch (const store::DbError& e) {
            ui::error(this, e.message());
            return;
        }
        // Rates are taken for today_, not for the period. If the user declines, the rows stay as
        // shown by compute, with the total column empty.
        conversion.rates = finance::ensureRates(this, db_, today_);
        if (!conversion.rates)
            return;
    }
    finance::convertRows(summary_, conversion);
    showRows();
}

void TfrmFinSum::showRows() {
    // The model is cleared and rebuilt from summary_, so showRows can be called again after the
    // conversion.
    model_->removeRows(0, model_->rowCount());
    for (const finance::SummaryRow& row : summary_)
        model_->appendRow({ui::valueCell(finance::summarySourceText(row.idNote)),
                           amountCell(row.leva), amountCell(row.usd), amountCell(row.eur),
                           amountCell(row.converted)});
    grid_->resizeColumnsToContents();
    grid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    const auto note = mixedNote();
    lbNote_->setText(note.value_or(QString()));
    lbNote_->setVisible(note.has_value());
}

std::optional<QString> TfrmFinSum::mixedNote() const {
    // The note appears only for a total in euro that includes some leva amount, and only when the
    // euro start day is known.
    const bool levaInEuro = target_ == store::kEur &&
                            std::any_of(summary_.cbegin(), summary_.cend(),
                                        [](const auto& row) { return row.converted && row.leva; });
    if (!levaInEuro || !euroSince_)
        return std::nullopt;
    return store::mixedTotalsNote(*euroSince_);
}

ui::PrintHeader TfrmFinSum::printHeader() const {
    ui::PrintHeader header;
    header.title = QStringLiteral("Финансово обобщение за периода");
    header.from = computed_.from;
    header.to = computed_.to;
    // Only converted rows are summed. For example, rows converted to 10.00 and 5.50 plus one empty
    // row give 15.50. With no converted row, no totals line is printed at all.
    double total = 0;
    bool converted = false;
    for (const finance::SummaryRow& row : summary_) {
        if (row.converted) {
            total += *row.converted;
            converted = true;
        }
    }
    if (converted) {
        header.totals = {
            QStringLiteral("Общо в %1: %2")
                .arg(target_ == store::kEur ? QStringLiteral("евро") : QStringLiteral("лева"),
                     store::formatMoney(total))};
        if (const auto note = mixedNote())
            header.totals << *note;
    }
    return header;
}

void TfrmFinSum::printList() {
    ui::printGrid(this, *grid_, printHeader());
}

void TfrmFinSum::exportList() {
    ui::exportGrid(this, *grid_, ui::ExportOptions{QStringLiteral("FinSum.xls")});
}
