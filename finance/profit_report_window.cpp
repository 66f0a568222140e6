/*
 * A dialog that lists a period's profit records, with a total per currency, a chart tab, printing
 * and export. The constructor wires up the period pickers, the grid, the chart panel and the
 * buttons, then loads the current month. loadPeriod reads the records, refills the model and the
 * totals, builds a Conversion and passes its monthlyProfit to the chart panel. loaded_ keeps the
 * period actually shown, and printing uses it even after the pickers have moved on.
 */
#include "finance/profit_report_window.h"

#include "finance/profit_chart_panel.h"
#include "shell/help_window.h"
#include "store/currency.h"
#include "store/db_error.h"
#include "store/ledger.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "ui/grid_export.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"
#include "ui/row_list.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Puts the three totals on one line; each currency is shown, even when its total is 0.
QString currencyTotals(const double (&totals)[4]) {
    return QStringLiteral("Общо: %1 лв.; %2 USD; %3 EUR")
        .arg(store::formatMoney(totals[store::kLeva]), store::formatMoney(totals[store::kUsd]),
             store::formatMoney(totals[store::kEur]));
}

} // namespace

TsrSprPech::TsrSprPech(store::Database& db, QWidget* parent, const QDate& today)
    : QDialog(parent), db_(db) {
    setObjectName(QStringLiteral("TsrSprPech"));
    setWindowTitle(QStringLiteral("Справка печалби"));
    auto* date1 = ui::namedDateEdit(this, "date1");
    auto* date2 = ui::namedDateEdit(this, "date2");
    // A start moved past the end takes the end with it; an end moved before the start pulls
    // the start back.
    period_ = new ui::PeriodPickers(
        date1, date2, {ui::PeriodPickers::Yield::End, ui::PeriodPickers::Yield::Start}, this);
    period_->setToday(today);
    // The dialog opens on the month so far, ending at the given day.
    period_->setPeriod(store::monthToDate(today));
    btnSpr_ = ui::namedPlainButton(this, "btnSpr", QStringLiteral("Справка"));
    // Any change of the pickers enables the button; loadPeriod disables it again, so an enabled
    // button means the list does not match the pickers.
    connect(period_, &ui::PeriodPickers::changed, btnSpr_, [this] { btnSpr_->setEnabled(true); });
    connect(btnSpr_, &QPushButton::clicked, this, &TsrSprPech::loadPeriod);

    model_ = new QStandardItemModel(0, 4, this);
    ui::setHeaders(*model_, {QStringLiteral("Дата"), QStringLiteral("Източник"),
                             QStringLiteral("Печалба"), QStringLiteral("Валута")});
    grid_ = ui::rowList(this, "dxDBGrid1", model_);
    chart_ = new ProfitChartPanel(this);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("tabsPech"));
    tabs_->addTab(grid_, QStringLiteral("Таблица"));
    tabs_->addTab(chart_, QStringLiteral("Графика"));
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
    layout->addLayout(ui::periodRow(this, date1, date2, btnSpr_));
    layout->addWidget(tabs_, 1);
    layout->addLayout(bottom);
    shell::addHelpAction(this, "Action1", QStringLiteral("Печалби"));
    resize(820, 560);
    loadPeriod();
}

void TsrSprPech::loadPeriod() {
    QList<finance::ProfitRow> rows;
    // A database error leaves the previous list, totals and loaded_ untouched, and the button
    // stays enabled so the user can try again.
    try {
        rows = finance::profitRows(db_, period_->period());
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    // loaded_ is set only after the read succeeds, so it always matches the rows in the grid.
    loaded_ = period_->period();
    model_->removeRows(0, model_->rowCount());
    double totals[4] = {0, 0, 0, 0};
    for (const finance::ProfitRow& row : rows) {
        model_->appendRow({ui::valueCell(row.day),
                           ui::valueCell(store::profitSourceText(row.source)),
                           ui::valueCell(store::roundMoney(row.profit)),
                           ui::valueCell(store::currencyText(row.currency))});
        // Records with an unknown currency code are still listed but are not added to any total.
        if (store::isCurrencyCode(row.currency))
            totals[row.currency] += row.profit;
    }
    totals_->setText(currencyTotals(totals));
    // The chart is in the national currency of the period's end.
    finance::Conversion conversion;
    // A failure here is reported but does not stop the chart. Without rates, monthlyProfit leaves
    // out what needs them and sets foreignLeftOut, which the note then mentions.
    try {
        conversion.euroSince = store::euroSince(db_);
        conversion.rates = store::latestRates(db_);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
    // The target follows the loaded period's end, so a period that ends after the changeover is
    // charted in euro.
    conversion.target = store::nationalCurrencyOn(conversion.euroSince, loaded_.to);
    chart_->showProfit(finance::monthlyProfit(rows, loaded_, conversion),
                       conversion.rates ? std::optional(conversion.rates->date) : std::nullopt);
    btnSpr_->setEnabled(false);
    ui::fitColumnsOnce(grid_);
    if (!rows.isEmpty())
        grid_->setCurrentIndex(model_->index(0, 0));
}

// The header uses loaded_ and the totals label, both from the last successful load. The figure
// lambda draws the chart panel's stored profit when the page is printed.
ui::PrintHeader TsrSprPech::printHeader() const {
    ui::PrintHeader header;
    header.title = QStringLiteral("Справка печалби за периода");
    header.from = loaded_.from;
    header.to = loaded_.to;
    header.totals = {totals_->text()};
    header.figure = [this](QPainter& painter, const QRectF& area) { chart_->paint(painter, area); };
    return header;
}

void TsrSprPech::printList() {
    ui::printGrid(this, *grid_, printHeader());
}

void TsrSprPech::exportList() {
    ui::exportGrid(this, *grid_, ui::ExportOptions{QStringLiteral("pechalbi.xls")});
}
