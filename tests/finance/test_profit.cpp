/*
 * Exercises the profit and financial-summary code of the finance module, both through its pure
 * functions and through the windows that show them. Most tests build a fresh database from
 * TestEnvironment and post profits, expenses and incomes with the builders. They then either call
 * finance functions directly or drive TfrmFinSum and TsrSprPech by named child widgets, and read
 * back the model, chart or printed PDF text. Rates dialogs are answered by a ModalAnswer that
 * counts how often TsrCurrency appears. The later tests cover books that switch from leva to euro
 * on a set day.
 */
#include "finance/financial_summary_window.h"
#include "finance/profit.h"
#include "finance/profit_chart_panel.h"
#include "finance/profit_report_window.h"
#include "finance/rate_dialog.h"
#include "shell/business_settings.h"
#include "shell/session.h"
#include "store/currency.h"
#include "store/ledger.h"
#include "store/national_currency.h"
#include "support/builders.h"
#include "support/pdf_reading.h"
#include "support/test_environment.h"
#include "support/widget_access.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

using namespace store;
using finance::SummaryRow;
using testing::child;
using testing::click;
using testing::ModalAnswer;
using testing::TestEnvironment;

namespace {

// Taken once at start-up, so every test that uses it builds its dates and expected header text
// from the day the suite runs.
const QDate kToday = QDate::currentDate();

// Loads the stored business settings and writes the currency key as 1 when foreign currencies are
// used, 0 for leva only.
void setCurrencyMode(Database& db, bool foreign) {
    shell::BusinessSettings settings = shell::BusinessSettings::load(db);
    settings.setInt(db, shell::settingKeys::currency, foreign ? 1 : 0);
}

// Reads a cell through the model's default display role.
QVariant cell(const QStandardItemModel& model, int row, int column) {
    return model.data(model.index(row, column));
}

// The summary row of a source as the window shows it.
int rowOf(const QStandardItemModel& model, int idNote) {
    // Matches column 0 against the text the finance code gives the source, so a test does not
    // depend on the row order; -1 when no row carries that text.
    for (int r = 0; r < model.rowCount(); ++r) {
        if (cell(model, r, 0).toString() == finance::summarySourceText(idNote))
            return r;
    }
    return -1;
}

} // namespace

// Qt Test runs these private slots in declaration order, and a slot ending in _data supplies the
// rows for the slot of the same name without it.
class TestProfit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void summaryWorkedCaseInLeva();
    void anEmptyPeriodStillHasEveryRow();
    void summaryCountsOnlyThePeriod();
    void summaryWindowConvertsAtTodaysRates();
    void levaOnlyWithoutRatesConvertsNothing();
    void refusedRatesLeaveTheLevaColumnEmpty();
    void profitReportOpensOnTheMonthAndNamesItsSources();
    void profitReportPrintsItsPeriodAndTotals();
    void monthlyProfitIsInLevaBySourceAndMonth();
    void profitReportChartsAndPrintsTheMonths();
    void conversionOnceTheBooksAreInEuro_data();
    void conversionOnceTheBooksAreInEuro();
    void summaryAcrossTheEuroTotalsInEuro();
    void chartAcrossTheEuroIsInEuro();
};

void TestProfit::summaryWorkedCaseInLeva() {
    // The dollar rate is 1.6 and the euro rate 1.95583, so the row below converts as 100 + 10 ×
    // 1.6 + 10 × 1.95583 = 135.5583.
    const Rates rates{kToday, 1.6, 1.95583};
    SummaryRow row{0, 100, 10, 10};
    QCOMPARE(*finance::rowConverted(row, {kLeva, rates}), 135.5583);
    // A row with no amounts at all has nothing to convert and gives no value.
    QVERIFY(!finance::rowConverted(SummaryRow{1}, {kLeva, rates}));
    // A row that converts to 0 keeps what it had; the others are converted.
    QList<SummaryRow> rows{row, SummaryRow{2, std::nullopt, std::nullopt, std::nullopt, 7.0},
                           SummaryRow{9, -300}};
    // The first row becomes 135.5583; the last holds only -300 leva, so its converted value is
    // -300.
    finance::convertRows(rows, {kLeva, rates});
    QCOMPARE(*rows[0].converted, 135.5583);
    QCOMPARE(*rows[1].converted, 7.0);
    QCOMPARE(*rows[2].converted, -300.0);
}

void TestProfit::anEmptyPeriodStillHasEveryRow() {
    TestEnvironment env;
    auto db = env.newDatabase();
    // The database is new, so the five days hold no postings at all.
    const QList<SummaryRow> rows = finance::financialSummary(*db, kToday.addDays(-5), kToday);
    QList<int> notes;
    for (const SummaryRow& r : rows) {
        notes << r.idNote;
        // Every amount and the converted total stay empty rather than zero when nothing was
        // posted.
        QVERIFY(!r.leva && !r.usd && !r.eur && !r.converted);
    }
    // The summary has eight rows with these source codes, always in this order, even for an empty
    // period.
    QCOMPARE(notes, (QList<int>{0, 1, 2, 3, 4, 6, 8, 9}));
}

void TestProfit::summaryCountsOnlyThePeriod() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const QDate from = kToday.addDays(-10);
    // The 99 falls a day before the period, so row 0 counts only 10.25 + 4.75 = 15.
    postProfit(*db, ProfitSource::PartsSale, kLeva, 99, from.addDays(-1)); // before the period
    postProfit(*db, ProfitSource::PartsSale, kLeva, 10.25, from);
    postProfit(*db, ProfitSource::PartsSale, kLeva, 4.75, kToday);
    postProfit(*db, ProfitSource::LabourInOrders, kUsd, 30, kToday);
    postProfit(*db, ProfitSource::OrderFees, kEur, -5, kToday); // a loss stays negative
    // A posting with source code 5 is written straight into the table; the row count of 8 below
    // shows it adds no row.
    db->exec("INSERT INTO pech (Data, Pech, idVal, idNote) VALUES (:d, 50, 1, 5)",
             {{"d", kToday}}); // a code that is no source
    postExpense(*db, "Наем", 300, "", kToday);
    postExpense(*db, "Наем", 1000, "", from.addDays(-3));
    postIncome(*db, "Лихви", 12.5, "", from);
    // Rows are read by position: index 2 is code 2, index 3 code 3, index 6 code 8 (incomes) and
    // index 7 code 9 (expenses).
    const QList<SummaryRow> rows = finance::financialSummary(*db, from, kToday);
    QCOMPARE(*rows[0].leva, 15.0);
    QVERIFY(!rows[0].usd && !rows[0].eur);
    QCOMPARE(*rows[2].usd, 30.0);
    QCOMPARE(*rows[3].eur, -5.0);
    QCOMPARE(*rows[6].leva, 12.5);
    // The 1000 expense lies before the period, so only the 300 counts, shown as a negative amount.
    QCOMPARE(*rows[7].leva, -300.0);
    QCOMPARE(rows.size(), 8);
    // Without dates the whole history counts.
    const QList<SummaryRow> all = finance::financialSummary(*db, std::nullopt, std::nullopt);
    // With no bounds the 99 joins in, giving 114, and both rents give -1300.
    QCOMPARE(*all[0].leva, 114.0);
    QCOMPARE(*all[7].leva, -1300.0);
}

void TestProfit::summaryWindowConvertsAtTodaysRates() {
    TestEnvironment env;
    auto db = env.newDatabase();
    // The period crosses a change of rates: every row is converted at today's.
    addRates(*db, {kToday.addDays(-3), 1.9, 1.99});
    // Both rate rows exist; the worked totals below only match today's rates.
    addRates(*db, {kToday, 1.6, 1.95583});
    postProfit(*db, ProfitSource::PartsInOrders, kLeva, 100, kToday.addDays(-3));
    postProfit(*db, ProfitSource::PartsInOrders, kUsd, 10, kToday.addDays(-2));
    postProfit(*db, ProfitSource::PartsInOrders, kEur, 10, kToday);
    postExpense(*db, "Ток", 300, "", kToday);
    const shell::Session session = builders::session(*db);
    TfrmFinSum window(*db, session, nullptr, kToday);
    // Named as the menu command that opens it.
    QCOMPARE(window.windowTitle(), QStringLiteral("Финансово обобщение"));
    child<QDateEdit>(window, "date1")->setDate(kToday.addDays(-5));
    // After a calculation the button stays disabled until something changes.
    click(window, "btnCalc");
    QVERIFY(!child<QWidget>(window, "btnCalc")->isEnabled());
    const QStandardItemModel& model = window.rows();
    QCOMPARE(model.rowCount(), 8);
    const int parts = rowOf(model, 1);
    QCOMPARE(cell(model, parts, 1).toDouble(), 100.0);
    // 100 leva + 10 × 1.6 + 10 × 1.95583 = 135.5583, shown rounded to two places.
    QCOMPARE(cell(model, parts, 4).toDouble(), 135.56);
    QCOMPARE(cell(model, rowOf(model, 9), 4).toDouble(), -300.0);
    // Row 0 has no postings, so its total column stays null instead of 0.
    QVERIFY(cell(model, rowOf(model, 0), 4).isNull());
    // The responder collected no messages, so the rates dialog and any warning did not appear
    // while today's rates were present.
    QVERIFY(env.responder().messages.isEmpty());
    const QString text = testing::printedText(*window.findChild<QTableView*>("grid"),
                                              window.printHeader(), env.path("finsum.pdf"));
    QVERIFY2(text.contains("Печалба от части в поръчки"), qPrintable(text));
    QVERIFY(text.contains("135,56"));
    // The grand total is 135.5583 - 300 = -164.4417, printed with a decimal comma as -164,44.
    QVERIFY(text.contains("Общо в лева: -164,44"));
}

void TestProfit::levaOnlyWithoutRatesConvertsNothing() {
    TestEnvironment env;
    auto db = env.newDatabase();
    // Leva-only mode: a calculation never asks for rates.
    setCurrencyMode(*db, false);
    postProfit(*db, ProfitSource::PartsSale, kLeva, 40, kToday);
    const shell::Session session = builders::session(*db);
    ModalAnswer<TsrCurrency> rates([](TsrCurrency* d) { click(*d, "BitBtn2"); });
    TfrmFinSum window(*db, session, nullptr, kToday);
    click(window, "btnCalc");
    // The dialog was never shown, even though the database has no rates.
    QCOMPARE(rates.seen, 0);
    QCOMPARE(cell(window.rows(), rowOf(window.rows(), 0), 1).toDouble(), 40.0);
    // The leva column holds the 40, but the total column stays null in this mode.
    QVERIFY(cell(window.rows(), rowOf(window.rows(), 0), 4).isNull());
}

void TestProfit::refusedRatesLeaveTheLevaColumnEmpty() {
    TestEnvironment env;
    auto db = env.newDatabase();
    // In foreign mode the window needs today's rates; yesterday's row does not satisfy it.
    setCurrencyMode(*db, true);
    addRates(*db, {kToday.addDays(-1), 1.7, 1.95583}); // yesterday's only
    postProfit(*db, ProfitSource::PartsSale, kLeva, 40, kToday);
    const shell::Session session = builders::session(*db);
    ModalAnswer<TsrCurrency> rates([](TsrCurrency* d) { click(*d, "BitBtn2"); });
    TfrmFinSum window(*db, session, nullptr, kToday);
    click(window, "btnCalc");
    // The dialog appears exactly once, and the answer clicks BitBtn2, which leaves the rates
    // unset.
    QCOMPARE(rates.seen, 1);
    QVERIFY(cell(window.rows(), rowOf(window.rows(), 0), 4).isNull());
    // Once today's rates are there, converting again fills the column.
    addRates(*db, {kToday, 1.7, 1.95583});
    // The separate conversion button reads the rates again and fills the total column without
    // recalculating the amounts.
    click(window, "btnCalcLV");
    QCOMPARE(cell(window.rows(), rowOf(window.rows(), 0), 4).toDouble(), 40.0);
}

void TestProfit::profitReportOpensOnTheMonthAndNamesItsSources() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const QDate first(2026, 3, 1);
    postProfit(*db, ProfitSource::PartsSale, kLeva, 12.5, QDate(2026, 2, 1));
    postProfit(*db, ProfitSource::WarrantyOrders, kEur, 8, QDate(2026, 2, 20));
    postProfit(*db, ProfitSource::PartsSale, kLeva, 99, QDate(2026, 1, 31)); // before
    // A source code 5 posting dated inside February, to check how the report treats an unknown
    // source.
    db->exec("INSERT INTO pech (Data, Pech, idVal, idNote) VALUES ('2026-02-20', 3, 1, 5)");
    // On the 1st the report still shows the month just ended.
    TsrSprPech report(*db, nullptr, first);
    // Opened on the 1st, the report starts on the first of the previous month and ends on the
    // given day.
    QCOMPARE(child<QDateEdit>(report, "date1")->date(), QDate(2026, 2, 1));
    QCOMPARE(child<QDateEdit>(report, "date2")->date(), first);
    const QStandardItemModel& model = report.rows();
    // The 31 January posting is excluded, leaving the two named sources and the code 5 row.
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(cell(model, 0, 1).toString(), QStringLiteral("От продажба части"));
    QCOMPARE(cell(model, 1, 1).toString(), QStringLiteral("От гаранционни поръчки"));
    QCOMPARE(cell(model, 1, 3).toString(), QStringLiteral("EUR"));
    // An unknown code keeps its row but gets an empty source name.
    QCOMPARE(cell(model, 2, 1).toString(), QString()); // code 5 is no source
    // The leva total is 12.5 + 3 = 15.50, so the unnamed code 5 amount still counts; each currency
    // is totalled apart with no conversion.
    QCOMPARE(child<QLabel>(report, "lbTotals")->text(),
             QStringLiteral("Общо: 15,50 лв.; 0,00 USD; 8,00 EUR"));
    // Mid-month it starts on the 1st.
    TsrSprPech later(*db, nullptr, QDate(2026, 2, 15));
    QCOMPARE(child<QDateEdit>(later, "date1")->date(), QDate(2026, 2, 1));
    QCOMPARE(later.rows().rowCount(), 1);
}

void TestProfit::profitReportPrintsItsPeriodAndTotals() {
    TestEnvironment env;
    auto db = env.newDatabase();
    postProfit(*db, ProfitSource::LabourInOrders, kLeva, 1234.5, kToday);
    TsrSprPech report(*db, nullptr, kToday);
    const QString text = testing::printedText(*report.findChild<QTableView*>("dxDBGrid1"),
                                              report.printHeader(), env.path("pech.pdf"));
    QVERIFY2(text.contains("Справка печалби за периода"), qPrintable(text));
    QVERIFY(text.contains("От труд в поръчка"));
    // Amounts print with a space as the thousands separator and a decimal comma.
    QVERIFY(text.contains("1 234,50"));
    QVERIFY(text.contains("Общо: 1 234,50 лв.; 0,00 USD; 0,00 EUR"));
    // The printed header must state the period the report opened on, from the first of the month
    // to today.
    const store::Period period = store::monthToDate(kToday);
    QVERIFY(text.contains(
        QStringLiteral("от %1 до %2")
            .arg(period.from.toString("dd.MM.yyyy"), period.to.toString("dd.MM.yyyy"))));
}

void TestProfit::monthlyProfitIsInLevaBySourceAndMonth() {
    using finance::ProfitRow;
    const store::Period period{QDate(2026, 1, 20), QDate(2026, 3, 10)};
    // Two rows lie outside the period and belong to source 3, which is why source 3 is missing
    // from the result.
    const QList<ProfitRow> rows = {
        {QDate(2026, 1, 25), 0, 10, kLeva},  {QDate(2026, 1, 26), 0, 2.255, kLeva},
        {QDate(2026, 2, 3), 2, 10, kUsd},    {QDate(2026, 2, 4), 2, 1, kEur},
        {QDate(2026, 3, 5), 0, -4, kLeva},   {QDate(2026, 4, 1), 3, 50, kLeva}, // after
        {QDate(2025, 12, 31), 3, 50, kLeva},                                    // before
    };
    const store::Rates rates{QDate(2026, 3, 9), 1.6, 1.95583};
    // Months run from the first of each month the period touches, January through March here.
    const finance::MonthlyProfit profit = finance::monthlyProfit(rows, period, {kLeva, rates});
    QCOMPARE(profit.months,
             (QList<QDate>{QDate(2026, 1, 1), QDate(2026, 2, 1), QDate(2026, 3, 1)}));
    QCOMPARE(profit.sources, (QList<int>{0, 2}));
    // January is 10 + 2.255 = 12.255, rounded to 12.26; a month with no posting is 0.
    QCOMPARE(profit.amounts.value(0), (QList<double>{12.26, 0, -4}));
    // February for source 2 is 10 dollars × 1.6 = 16 plus 1 euro × 1.95583.
    QCOMPARE(profit.amounts.value(2), (QList<double>{0, 17.96, 0})); // 16 + 1.95583
    QVERIFY(!profit.foreignLeftOut);

    // Without rates the dollars and euros cannot count, and the chart says so.
    const finance::MonthlyProfit levaOnly =
        finance::monthlyProfit(rows, period, {kLeva, std::nullopt});
    // Without rates, source 2 has only dollar and euro rows, so it drops out entirely rather than
    // showing zeros.
    QCOMPARE(levaOnly.sources, (QList<int>{0}));
    QVERIFY(levaOnly.foreignLeftOut);
}

void TestProfit::profitReportChartsAndPrintsTheMonths() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const QDate today(2026, 3, 15);
    addRates(*db, {QDate(2026, 3, 1), 1.6, 1.95583});
    postProfit(*db, ProfitSource::PartsSale, kLeva, 100, QDate(2026, 2, 10));
    postProfit(*db, ProfitSource::LabourInOrders, kUsd, 10, QDate(2026, 3, 2));
    TsrSprPech report(*db, nullptr, today);
    child<QDateEdit>(report, "date1")->setDate(QDate(2026, 2, 1));
    // Runs the report again after date1 is moved back to 1 February.
    click(report, "btnSpr");

    const QChart& chart = report.chart().chart();
    // All sources share one bar series, with one bar set per source and one bar per month.
    QCOMPARE(chart.series().size(), 1);
    const auto* bars = qobject_cast<const QBarSeries*>(chart.series().constFirst());
    QVERIFY(bars);
    QCOMPARE(bars->count(), 2);
    QCOMPARE(bars->barSets()[0]->label(), QStringLiteral("От продажба части"));
    QCOMPARE(bars->barSets()[0]->at(0), 100.0);
    QCOMPARE(bars->barSets()[1]->label(), QStringLiteral("От труд в поръчка"));
    // Index 1 is March; the 10 dollars become 10 × 1.6 = 16 leva, so March is converted at the 1
    // March rate row.
    QCOMPARE(bars->barSets()[1]->at(1), 16.0);
    // The chart's note names the date of the rates it used.
    QVERIFY2(report.chart().noteText().contains("01.03.2026"),
             qPrintable(report.chart().noteText()));

    // The chart prints on a page of its own after the list.
    const QString pdf = env.path("pech-chart.pdf");
    const QString text = testing::printedText(*report.findChild<QTableView*>("dxDBGrid1"),
                                              report.printHeader(), pdf);
    // The list fits on page 1 and the chart takes page 2, and the page footers count both pages.
    QCOMPARE(testing::pdfPages(pdf), 2);
    const QString chartPage = testing::pdfText(pdf, 2, 2);
    QVERIFY2(chartPage.contains("Печалба по източници и месеци"), qPrintable(chartPage));
    QVERIFY(chartPage.contains("Справка печалби за периода"));
    // Month axis labels use the MM.yyyy form.
    QVERIFY(chartPage.contains("02.2026"));
    QVERIFY(chartPage.contains("Стр. 2 от 2"));
    QVERIFY(testing::pdfText(pdf, 1, 1).contains("Стр. 1 от 2"));
}

void TestProfit::conversionOnceTheBooksAreInEuro_data() {
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("code");
    QTest::addColumn<double>("amount");
    // The expected value depends on the date of the rate row relative to the euro start date of 1
    // January 2026.
    QTest::addColumn<QDate>("ratesDay");  // invalid: no rates
    QTest::addColumn<double>("expected"); // below 0: cannot be converted
    const QDate since(2026, 1, 1);
    QTest::newRow("leva into euro at the fixed rate")
        << kEur << kLeva << 195.583 << QDate() << 100.0;
    QTest::newRow("euro stay euro") << kEur << kEur << 12.5 << QDate() << 12.5;
    QTest::newRow("euro into leva for a period before")
        << kLeva << kEur << 100.0 << QDate() << 195.583;
    QTest::newRow("leva stay leva") << kLeva << kLeva << 7.0 << QDate() << 7.0;
    // A rate row from the first day in euro prices the dollar in euro, an older one in leva.
    QTest::newRow("dollars at euro rates") << kEur << kUsd << 10.0 << since << 9.0;
    QTest::newRow("dollars at leva rates")
        << kEur << kUsd << 10.0 << since.addDays(-1) << 9.0 / kLevaPerEuro;
    QTest::newRow("dollars into leva at euro rates")
        << kLeva << kUsd << 10.0 << since << 9.0 * kLevaPerEuro;
    QTest::newRow("dollars without rates") << kEur << kUsd << 10.0 << QDate() << -1.0;
    // Code 4 is no currency, so even with rates there is no value.
    QTest::newRow("no currency") << kEur << 4 << 10.0 << since << -1.0;
}

void TestProfit::conversionOnceTheBooksAreInEuro() {
    QFETCH(int, target);
    QFETCH(int, code);
    QFETCH(double, amount);
    QFETCH(QDate, ratesDay);
    QFETCH(double, expected);
    // The books switch to euro on 1 January 2026; rates are added only when the row gives a valid
    // day.
    finance::Conversion conversion{target, std::nullopt, QDate(2026, 1, 1)};
    if (ratesDay.isValid())
        conversion.rates = Rates{ratesDay, 0.9, 1};
    const std::optional<double> converted = conversion(amount, code);
    QCOMPARE(converted.has_value(), expected >= 0);
    if (converted)
        QVERIFY2(qAbs(*converted - expected) < 1e-9, qPrintable(QString::number(*converted)));
}

void TestProfit::summaryAcrossTheEuroTotalsInEuro() {
    TestEnvironment env;
    auto db = env.newDatabase();
    postProfit(*db, ProfitSource::PartsSale, kLeva, 100, kToday.addDays(-2));
    postExpense(*db, "Наем", 50, "", kToday.addDays(-1));
    // Postings before today are in leva and from today in euro, so a period ending today spans the
    // changeover.
    setEuroSince(*db, kToday);
    postProfit(*db, ProfitSource::PartsSale, kEur, 20, kToday);
    postExpense(*db, "Наем", 10, "", kToday);
    const shell::Session session = builders::session(*db);
    ModalAnswer<TsrCurrency> rates([](TsrCurrency* d) { click(*d, "BitBtn2"); });
    TfrmFinSum window(*db, session, nullptr, kToday);
    // This reference and the row indices found below are reused after the second calculation. The
    // test therefore relies on the window refilling the same model with the same row order.
    const QStandardItemModel& model = window.rows();

    // Across the changeover: the leva at the fixed rate, no rates asked for without dollars.
    child<QDateEdit>(window, "date1")->setDate(kToday.addDays(-5));
    click(window, "btnCalc");
    const int parts = rowOf(model, 0);
    const int expenses = rowOf(model, 9);
    // Only dollars need rates here, so the dialog is not opened.
    QCOMPARE(rates.seen, 0);
    QCOMPARE(child<QPushButton>(window, "btnCalcLV")->text(), QString("Превърни в евро"));
    QCOMPARE(model.horizontalHeaderItem(4)->text(), QString("Общо в евро"));
    QCOMPARE(cell(model, parts, 1).toDouble(), 100.0);
    QCOMPARE(cell(model, parts, 3).toDouble(), 20.0);
    // 100 ÷ 1.95583 = 51.1292 euro plus the 20 euro gives 71.13.
    QCOMPARE(cell(model, parts, 4).toDouble(), 71.13); // 51,1292 + 20
    QCOMPARE(cell(model, expenses, 1).toDouble(), -50.0);
    QCOMPARE(cell(model, expenses, 3).toDouble(), -10.0);
    // -50 ÷ 1.95583 = -25.5646, minus 10, gives -35.56.
    QCOMPARE(cell(model, expenses, 4).toDouble(), -35.56);
    const QString text = testing::printedText(*window.findChild<QTableView*>("grid"),
                                              window.printHeader(), env.path("finsum.pdf"));
    // The grand total is 71.1292 - 35.5646 = 35.5646, printed 35,56. Summing the rounded row
    // values would give 35.57 instead.
    QVERIFY2(text.contains("Общо в евро: 35,56"), qPrintable(text));
    const QString note = "Сумите преди " + kToday.toString("dd.MM.yyyy") +
                         " са в лева; общо в евро по курс 1,95583.";
    QVERIFY(text.contains(note));
    QCOMPARE(child<QLabel>(window, "lbNote")->text(), note);
    QVERIFY(!child<QLabel>(window, "lbNote")->isHidden());

    // Wholly before it: in leva, as it was.
    child<QDateEdit>(window, "date2")->setDate(kToday.addDays(-1));
    // The period now ends before the euro start, so the window returns to leva labels and plain
    // leva totals.
    click(window, "btnCalc");
    QCOMPARE(rates.seen, 0);
    QCOMPARE(child<QPushButton>(window, "btnCalcLV")->text(), QString("Превърни в лева"));
    QCOMPARE(model.horizontalHeaderItem(4)->text(), QString("Общо в лева"));
    QCOMPARE(cell(model, parts, 4).toDouble(), 100.0);
    QCOMPARE(cell(model, expenses, 4).toDouble(), -50.0);
    const QString before = testing::printedText(*window.findChild<QTableView*>("grid"),
                                                window.printHeader(), env.path("before.pdf"));
    QVERIFY2(before.contains("Общо в лева: 50,00"), qPrintable(before));
    QVERIFY(!before.contains("Сумите преди"));
    // The note label is hidden again once the period no longer spans the changeover.
    QVERIFY(child<QLabel>(window, "lbNote")->isHidden());
}

void TestProfit::chartAcrossTheEuroIsInEuro() {
    TestEnvironment env;
    auto db = env.newDatabase();
    // Subtracting day() - 1 days lands on the 1st; on the 15th, for example, that is 14 days back.
    const QDate since = kToday.addDays(-kToday.day() + 1); // the first of this month
    // The last day of the previous month is still a leva day; 195.583 leva is exactly 100 euro.
    postProfit(*db, ProfitSource::PartsSale, kLeva, 195.583, since.addDays(-1));
    setEuroSince(*db, since);
    postProfit(*db, ProfitSource::PartsSale, kEur, 10, since);
    TsrSprPech report(*db, nullptr, kToday);
    // The report spans the previous month and this one, so it has one bar on each side of the
    // changeover.
    child<QDateEdit>(report, "date1")->setDate(since.addMonths(-1));
    click(report, "btnSpr");
    const auto* bars =
        qobject_cast<const QBarSeries*>(report.chart().chart().series().constFirst());
    QVERIFY(bars);
    // Set 0 is the single source; index 0 is last month, converted into euro at the fixed rate.
    QCOMPARE(bars->barSets()[0]->at(0), 100.0); // last month's leva
    QCOMPARE(bars->barSets()[0]->at(1), 10.0);
    QCOMPARE(report.chart().noteText(), QString("В евро; левовете по курс 1,95583."));
}

// Generates the main function that creates the Qt application and runs TestProfit. The moc output
// included after it is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestProfit)
#include "test_profit.moc"
