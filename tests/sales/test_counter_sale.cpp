/*
 * Exercises recordCounterSale, which books a walk-in sale of a part with no client or receipt, on
 * a fresh database for each test. Each case builds a part and records a CounterSale made by the
 * local sale() helper. It then reads the kasa, sprSales and pech tables and the stock back.
 * Refusals and failures are checked by comparing a snapshot of every table a sale touches before
 * and after the call, so nothing may change. The fixed rates and clock make dates, times and
 * currency conversions predictable.
 */
#include "sales/counter_sale.h"
#include "store/currency.h"
#include "store/database.h"
#include "support/builders.h"
#include "support/table_reading.h"
#include "support/test_environment.h"
#include "warehouse/stock.h"

#include <QTest>

using namespace sales;
using testing::rowCount;
using testing::rows;
using testing::TestEnvironment;

namespace {

// Rates dated the same day as kNow; tests pass them where a conversion is needed and std::nullopt
// where only leva are involved.
const store::Rates kRates{QDate(2024, 3, 6), 1.8, 2.0};
const QDateTime kNow(QDate(2024, 3, 6), QTime(10, 30, 0));

// Currency defaults to leva, so most cases need no rates; serial stays unset unless a test fills
// it in.
CounterSale sale(qint64 part, double price, int count, int currency = store::kLeva) {
    return {.partId = part, .price = price, .currency = currency, .count = count};
}

// Captures every row of the tables a counter sale can change, ordered by id so two snapshots
// compare row by row; equality before and after a call shows nothing was written, or that
// everything was rolled back.
QList<QList<QVariantList>> snapshot(store::Database& db) {
    QList<QList<QVariantList>> all;
    for (const char* table : {"parts", "PartSN", "sprSales", "kasa", "pech"})
        all << rows(db, QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table));
    return all;
}

} // namespace

class TestCounterSale : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void saleWritesTillLineProfitAndStock();
    void profitGoesToThePurchaseCurrency_data();
    void profitGoesToThePurchaseCurrency();
    void serialNumberedUnitLeavesStock();
    void unitsGoneMeanwhileRefuseTheSale_data();
    void unitsGoneMeanwhileRefuseTheSale();
    void failureMidSaleLeavesEverythingAsItWas();
    void foreignCurrencyNeedsTheDaysRates();
};

void TestCounterSale::saleWritesTillLineProfitAndStock() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 part = builders::part(*db, {.amount = 5, .inPrice = 10.0, .salePrice = 15.0});
    // An empty optional means the sale was recorded; the 7 is the user and reappears as
    // kasa.UserID.
    QVERIFY(!recordCounterSale(*db, sale(part, 15.0, 2), 7, std::nullopt, kNow));
    QCOMPARE(rows(*db, "SELECT Data, Chas, Suma, idVal, Notes, UserID FROM kasa"),
             (QList<QVariantList>{{"2024-03-06", "10:30:00", 30.0, 1, "Продажба", 7}}));
    // A counter sale has neither client nor receipt.
    QCOMPARE(rows(*db, "SELECT idPart, Data, Price, idVal, amnt, notes, idClient IS NULL, "
                       "RazpNo IS NULL FROM sprSales"),
             (QList<QVariantList>{{part, "2024-03-06", 15.0, 1, 2, "", 1, 1}}));
    // Profit is (15 - 10) x 2 = 10 in the purchase currency, leva here.
    QCOMPARE(rows(*db, "SELECT Data, idNote, idVal, Pech FROM pech"),
             (QList<QVariantList>{{"2024-03-06", 0, 1, 10.0}}));
    // 5 bought, 2 sold.
    QCOMPARE(warehouse::unitsInStock(*db, part), 3);

    // A second sale of the day in the same purchase currency adds to the same profit row; a
    // sale below the purchase price lowers it.
    QVERIFY(!recordCounterSale(*db, sale(part, 8.0, 1), 7, std::nullopt, kNow));
    // The row goes from 10 to 10 + (8 - 10) x 1 = 8 rather than a second row appearing.
    QCOMPARE(rows(*db, "SELECT Data, idNote, idVal, Pech FROM pech"),
             (QList<QVariantList>{{"2024-03-06", 0, 1, 8.0}}));
}

// bought and sold are currency ids (1 leva, 2 dollars, 3 euros, as the row names show); profit
// covers the two units sold and is in the bought currency.
void TestCounterSale::profitGoesToThePurchaseCurrency_data() {
    QTest::addColumn<int>("bought");
    QTest::addColumn<double>("inPrice");
    QTest::addColumn<int>("sold");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("profit");
    // USD 1.8, EUR 2.0 leva.
    QTest::newRow("leva for leva") << 1 << 10.0 << 1 << 15.0 << 10.0;
    // 30 leva is 15 euros at 2.0, so (15 - 10) x 2 = 10 euros.
    QTest::newRow("bought in euros, sold in leva") << 3 << 10.0 << 1 << 30.0 << 10.0;
    // 10 dollars is 18 leva at 1.8, so (18 - 10) x 2 = 16 leva.
    QTest::newRow("bought in leva, sold in dollars") << 1 << 10.0 << 2 << 10.0 << 16.0;
    // 9 euros is 18 leva, which is 10 dollars at 1.8, so the sale makes no profit.
    QTest::newRow("bought in dollars, sold in euros") << 2 << 10.0 << 3 << 9.0 << 0.0;
}

void TestCounterSale::profitGoesToThePurchaseCurrency() {
    QFETCH(int, bought);
    QFETCH(double, inPrice);
    QFETCH(int, sold);
    QFETCH(double, price);
    QFETCH(double, profit);
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 part =
        builders::part(*db, {.amount = 5, .inPrice = inPrice, .inCurrency = bought});
    QVERIFY(!recordCounterSale(*db, sale(part, price, 2, sold), 1, kRates, kNow));
    QCOMPARE(rows(*db, "SELECT idVal, Pech FROM pech"), (QList<QVariantList>{{bought, profit}}));
    // The till takes the sale in the currency paid, unconverted.
    QCOMPARE(rows(*db, "SELECT Suma, idVal FROM kasa"), (QList<QVariantList>{{2 * price, sold}}));
}

void TestCounterSale::serialNumberedUnitLeavesStock() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 part =
        builders::part(*db, {.amount = 2, .inPrice = 100.0, .serials = {"AK-1", "AK-2"}});
    CounterSale s = sale(part, 150.0, 1);
    // Setting a serial sells that numbered unit, with the count left at 1.
    s.serial = "AK-2";
    QVERIFY(!recordCounterSale(*db, s, 1, std::nullopt, kNow));
    QCOMPARE(warehouse::serialNumbersOf(*db, part), QStringList{"AK-1"});
    QCOMPARE(warehouse::unitsInStock(*db, part), 1);
    // The sold serial number is kept in the sale's notes.
    QCOMPARE(rows(*db, "SELECT amnt, notes FROM sprSales"), (QList<QVariantList>{{1, "AK-2"}}));
}

void TestCounterSale::unitsGoneMeanwhileRefuseTheSale_data() {
    QTest::addColumn<QString>("what");
    QTest::newRow("units sold by another workstation") << "units";
    QTest::newRow("serial number sold by another workstation") << "serial";
    QTest::newRow("part deleted") << "part";
    QTest::newRow("more than in stock") << "count";
}

void TestCounterSale::unitsGoneMeanwhileRefuseTheSale() {
    QFETCH(QString, what);
    TestEnvironment env;
    auto db = env.newDatabase();
    auto other = env.otherWorkstation();
    const qint64 part = builders::part(*db, {.amount = 3, .inPrice = 10.0, .serials = {"S-1"}});
    CounterSale s = sale(part, 15.0, 2);
    // Each branch leaves the stock short of the sale: 1 unit left for 2, the only serial gone, no
    // part at all, or 4 asked of 3.
    if (what == "units") {
        warehouse::takePlainUnits(*other, part, 2);
    } else if (what == "serial") {
        s.count = 1;
        s.serial = "S-1";
        warehouse::takeSerialUnit(*other, part, "S-1");
    } else if (what == "part") {
        other->exec("DELETE FROM parts WHERE id = :id", {{"id", part}});
    } else {
        s.count = 4;
    }
    const auto before = snapshot(*db);
    // The refusal is decided on the stock at the time of recording, and all four cases give
    // NotInStock.
    QCOMPARE(recordCounterSale(*db, s, 1, std::nullopt, kNow),
             std::optional(CounterSaleRefusal::NotInStock));
    QCOMPARE(snapshot(*db), before);
}

void TestCounterSale::failureMidSaleLeavesEverythingAsItWas() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 part = builders::part(*db, {.amount = 3, .inPrice = 10.0, .serials = {"S-1"}});
    // A trigger named refuse makes any insert into pech fail with the message locked, so the call
    // throws part way through.
    testing::refuseWrites(*db, "refuse", "BEFORE INSERT ON pech", "locked");
    CounterSale s = sale(part, 15.0, 1);
    s.serial = "S-1";
    const auto before = snapshot(*db);
    QVERIFY_THROWS_EXCEPTION(std::exception, recordCounterSale(*db, s, 1, std::nullopt, kNow));
    // The snapshot includes PartSN, so S-1 is back in stock as well: the whole sale is undone, not
    // just the failing insert.
    QCOMPARE(snapshot(*db), before);
    QCOMPARE(rowCount(*db, "kasa"), 0);
}

void TestCounterSale::foreignCurrencyNeedsTheDaysRates() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 part = builders::part(*db, {.amount = 3, .inPrice = 10.0});
    const auto before = snapshot(*db);
    // A euro sale without rates is refused before anything is written.
    QCOMPARE(recordCounterSale(*db, sale(part, 15.0, 1, store::kEur), 1, std::nullopt, kNow),
             std::optional(CounterSaleRefusal::NoRates));
    QCOMPARE(snapshot(*db), before);
    // 15 leva at 2.0 leva per euro is 7.5 euros.
    QCOMPARE(priceIn(15.0, store::kLeva, store::kEur, kRates), 7.5);
    // 9.99 dollars is 17.982 leva, or 8.991 euros, which the result gives as 8.99.
    QCOMPARE(priceIn(9.99, store::kUsd, store::kEur, kRates), 8.99);
}

QTEST_MAIN(TestCounterSale)
#include "test_counter_sale.moc"
