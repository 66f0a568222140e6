/*
 * Exercises the recording of a supplier delivery into the warehouse database. It covers
 * purchase-price averaging across currencies, raising stock and renewing prices, booking supplier
 * debt or till payments, one stock record per serial number, per-line checks and price helpers,
 * and the price proposed for a new line. Tests that touch the database each build a fresh one
 * through TestEnvironment and seed it with builders. They then read whole tables back as rows and
 * compare them. Every delivery shares one set of rates, and the expected numbers treat currency 1
 * as leva itself.
 */
#include "store/currency.h"
#include "store/sql_values.h"
#include "support/builders.h"
#include "support/table_reading.h"
#include "support/test_environment.h"
#include "warehouse/delivery.h"
#include "warehouse/part_catalogue.h"
#include "warehouse/stock.h"
#include "warehouse/warehouse_settings.h"

#include <QTest>

using namespace warehouse;
using testing::rowCount;
using testing::rows;
using testing::TestEnvironment;

namespace {

// Rates dated the delivery day: the expected numbers treat 1.8 as the leva value of one unit of
// currency 2 (dollars) and 2.0 as that of currency 3 (euros).
const store::Rates kRates{QDate(2024, 3, 5), 1.8, 2.0};
// One day after the rates' date, so each test can tell rows dated by the delivery apart from rows
// dated by the moment of recording.
const QDateTime kNow(QDate(2024, 3, 6), QTime(10, 30, 0));

// The order price defaults to twice the purchase price, and the counter price is always one above
// the order price; both currency ids default to 1, leva.
DeliveryLine line(qint64 part, int count, double inPrice, int ipId = 1, double outPrice = 0,
                  int opId = 1) {
    DeliveryLine l;
    l.partId = part;
    l.count = count;
    l.inPrice = inPrice;
    l.ipId = ipId;
    l.outPrice = outPrice > 0 ? outPrice : inPrice * 2;
    l.salePrice = l.outPrice + 1;
    l.opId = opId;
    return l;
}

// Each delivery is dated by the shared rates and carries them, so every conversion and average
// inside recordDelivery uses 1.8 and 2.0.
Delivery delivery(qint64 supplier, QList<DeliveryLine> lines) {
    Delivery d;
    d.date = kRates.date;
    d.supplierId = supplier;
    d.supplierName = "Д'Артанян ООД";
    d.rates = kRates;
    d.lines = std::move(lines);
    return d;
}

// Every table a delivery writes, to show that a refused one wrote nothing.
QList<QList<QVariantList>> snapshot(store::Database& db) {
    // Rows are read in id order, so two snapshots compare equal only if no row was added, removed
    // or changed in any of these tables.
    QList<QList<QVariantList>> all;
    for (const char* table : {"parts", "sprDost", "PartSN", "payments", "kasa"})
        all << rows(db, QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table));
    return all;
}

} // namespace

// Each slot is one test; a slot with a _data partner runs once for every row that partner adds.
class TestDelivery : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void averagePrice_data();
    void averagePrice();
    void recordedDeliveryRaisesStockAndRenewsPrices();
    void unpaidDeliveryBecomesSupplierDebt();
    void paidDeliveryGoesThroughTheTill();
    void serialNumbersGiveOneRecordEach();
    void refusedDeliveryWritesNothing_data();
    void refusedDeliveryWritesNothing();
    void lineChecks_data();
    void lineChecks();
    void markupDiscountAndCurrency();
    void newLineProposesLastPriceOfTheSupplier();
};

void TestDelivery::averagePrice_data() {
    QTest::addColumn<int>("stock");
    QTest::addColumn<double>("stockPrice");
    QTest::addColumn<int>("stockCurrency");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("price");
    QTest::addColumn<int>("currency");
    QTest::addColumn<double>("average");
    // With nothing in stock, the delivered price is taken as it is and rounded to hundredths:
    // 3.456 becomes 3.46, whatever the stock's currency.
    QTest::newRow("no stock, any currency") << 0 << 9.99 << 2 << 4 << 3.456 << 3 << 3.46;
    QTest::newRow("same currency") << 10 << 2.0 << 1 << 10 << 3.0 << 1 << 2.5;
    // 1 × 1.0 plus 2 × 1.01 is 3.02 over 3 units, 1.0066.., rounded to 1.01.
    QTest::newRow("same currency, rounded") << 1 << 1.0 << 2 << 2 << 1.01 << 2 << 1.01;
    // Averages are worked in leva and given in the delivered currency: 10 × 1.0 at 1.8 is 18 leva,
    // plus 20 leva delivered, is 38 over 20 units, so 1.9.
    QTest::newRow("dollars held, leva delivered") << 10 << 1.0 << 2 << 10 << 2.0 << 1 << 1.9;
    // 4 × 10 leva plus 6 × 5 euros at 2.0 is 100 leva over 10 units, 10 leva, which is 5.0 euros.
    QTest::newRow("leva held, euros delivered") << 4 << 10.0 << 1 << 6 << 5.0 << 3 << 5.0;
    // 1.8 leva plus 2.0 leva over two units is 1.9 leva, which is 0.95 euros.
    QTest::newRow("dollars held, euros delivered") << 1 << 1.0 << 2 << 1 << 1.0 << 3 << 0.95;
    // Stock below zero counts as none, so the delivered price stands alone.
    QTest::newRow("negative stock of old data") << -3 << 7.0 << 1 << 3 << 2.0 << 1 << 2.0;
}

void TestDelivery::averagePrice() {
    QFETCH(int, stock);
    QFETCH(double, stockPrice);
    QFETCH(int, stockCurrency);
    QFETCH(int, count);
    QFETCH(double, price);
    QFETCH(int, currency);
    QFETCH(double, average);
    QCOMPARE(averagePurchasePrice(stock, stockPrice, stockCurrency, count, price, currency, kRates),
             average);
}

void TestDelivery::recordedDeliveryRaisesStockAndRenewsPrices() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 supplier = builders::supplier(*db, "Д'Артанян ООД");
    const qint64 a = builders::part(*db, {.name = "Диск", .amount = 10, .inPrice = 2.0});
    const qint64 b = builders::part(*db, {.name = "Свещ"});
    int progress = 0;
    // Purchase in currency 2, order price in currency 3 and its own counter price, to show that
    // each price keeps its own currency.
    DeliveryLine second = line(b, 4, 1.005, 2, 3.0, 3);
    second.salePrice = 3.5;
    // The callback runs once per line, hence a progress of 2.
    const auto totals = recordDelivery(*db, delivery(supplier, {line(a, 10, 3.0), second}),
                                       Payment::Debt, 1, kNow, [&progress] { ++progress; });
    QCOMPARE(progress, 2);
    // The totals are kept per currency: 10 × 3.0 leva at index 0, and 4 × 1.005 in currency 2 at
    // index 1, summed from the unrounded price.
    QCOMPARE(totals[0], 30.0);
    QCOMPARE(totals[1], 4.02);
    const Part pa = *loadPart(*db, a);
    // 10 units held at 2.0 plus 10 at 3.0 average to 2.5, while the line's order and counter
    // prices replace the part's old ones.
    QCOMPARE(pa.amnt, 20);
    QCOMPARE(pa.inPrice, 2.5);
    QCOMPARE(pa.outPrice, 6.0);
    QCOMPARE(pa.salePrice, 7.0);
    const Part pb = *loadPart(*db, b);
    QCOMPARE(pb.amnt, 4);
    QCOMPARE(pb.inPrice, 1.0); // 1.005 to hundredths, half to even
    QCOMPARE(pb.ipVal, 2);
    QCOMPARE(pb.outPrice, 3.0);
    QCOMPARE(pb.salePrice, 3.5);
    QCOMPARE(pb.opVal, 3);
    // One sprDost row per line, dated by the delivery, with an empty serial and the same rounded
    // price as the part.
    QCOMPARE(rows(*db, "SELECT partID, Data, Price, idVal, amnt, serial, idDost FROM sprDost "
                       "ORDER BY id"),
             (QList<QVariantList>{{a, "2024-03-05", 3.0, 1, 10, "", supplier},
                                  {b, "2024-03-05", 1.0, 2, 4, "", supplier}}));
}

void TestDelivery::unpaidDeliveryBecomesSupplierDebt() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 supplier = builders::supplier(*db, "Д'Артанян ООД");
    const qint64 a = builders::part(*db, {.name = "Диск"});
    const qint64 b = builders::part(*db, {.name = "Свещ"});
    const qint64 c = builders::part(*db, {.name = "Лост"});
    // Lines are summed per currency: 2 × 1.25 euros is 2.5, and 3 × 2.0 plus 0.5 leva is 6.5; the
    // debt rows come out in currency id order.
    recordDelivery(
        *db, delivery(supplier, {line(a, 2, 1.25, 3), line(b, 3, 2.0, 1), line(c, 1, 0.5, 1)}),
        Payment::Debt, 7, kNow);
    // A debt writes no till rows.
    QCOMPARE(rowCount(*db, "kasa"), 0);
    QCOMPARE(rows(*db, "SELECT Data, Chas, Suma, idVal, Notes, idDost FROM payments "
                       "ORDER BY id"),
             (QList<QVariantList>{
                 // Entered a day late: the debt carries the delivery's date.
                 {"2024-03-05", "10:30:00", 6.5, 1, "Доставка от 05.03.2024", supplier},
                 {"2024-03-05", "10:30:00", 2.5, 3, "Доставка от 05.03.2024", supplier}}));
}

void TestDelivery::paidDeliveryGoesThroughTheTill() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 supplier = builders::supplier(*db, "Д'Артанян ООД");
    const qint64 a = builders::part(*db, {.name = "Диск"});
    const qint64 b = builders::part(*db, {.name = "Свещ"});
    // Paid now: 20 leva and 10 euros leave the till as negative amounts, dated the recording day
    // under user 7.
    recordDelivery(*db, delivery(supplier, {line(a, 2, 10.0, 1), line(b, 4, 2.5, 3)}),
                   Payment::PaidNow, 7, kNow);
    const QString caption = "Доставка от Д'Артанян ООД на 05.03.2024";
    QCOMPARE(rows(*db, "SELECT Data, Chas, Suma, idVal, Notes, UserID FROM kasa ORDER BY id"),
             (QList<QVariantList>{{"2024-03-06", "10:30:00", -20.0, 1, caption, 7},
                                  {"2024-03-06", "10:30:00", -10.0, 3, caption, 7}}));
    // Paid today for the delivery of the day before.
    QCOMPARE(
        rows(*db, "SELECT Data, Suma, idVal, Notes, idDost FROM payments ORDER BY id"),
        (QList<QVariantList>{{"2024-03-06", -20.0, 1, "Плащане доставка от 05.03.2024", supplier},
                             {"2024-03-05", 20.0, 1, "Доставка от 05.03.2024", supplier},
                             {"2024-03-06", -10.0, 3, "Плащане доставка от 05.03.2024", supplier},
                             {"2024-03-05", 10.0, 3, "Доставка от 05.03.2024", supplier}}));
}

void TestDelivery::serialNumbersGiveOneRecordEach() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 supplier = builders::supplier(*db, "Доставчик");
    const qint64 a = builders::part(*db, {.name = "Акумулатор"});
    // One unit is already in stock under another serial, to show that the delivery adds to it.
    addSerialUnit(*db, a, "OLD-1");
    DeliveryLine withSerials = line(a, 3, 80.0);
    withSerials.serials = QStringList{"SN-1", "SN-2", "SN-3"};
    const Delivery d = delivery(supplier, {withSerials});
    // The match ignores surrounding spaces and letter case, so " sn-2 " finds SN-2.
    QVERIFY(d.hasSerial(" sn-2 ")); // the serial numbers window refuses it as a repeat
    recordDelivery(*db, d, Payment::Debt, 1, kNow);
    // 1 old unit plus 3 serials is 4; each serial becomes its own sprDost row of amount 1, while
    // the debt is one sum, 3 × 80 = 240.
    QCOMPARE(unitsInStock(*db, a), 4);
    QCOMPARE(serialNumbersOf(*db, a), (QStringList{"OLD-1", "SN-1", "SN-2", "SN-3"}));
    QCOMPARE(rows(*db, "SELECT amnt, serial FROM sprDost ORDER BY id"),
             (QList<QVariantList>{{1, "SN-1"}, {1, "SN-2"}, {1, "SN-3"}}));
    QCOMPARE(db->scalar("SELECT Suma FROM payments").toDouble(), 240.0);
}

void TestDelivery::refusedDeliveryWritesNothing_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message"); // what the window shows; the engine's own text: empty
    QTest::newRow("posting rejected by the database") << "posting"
                                                      << "";
    QTest::newRow("serial number already in stock")
        << "serial"
        << "Такъв сериен номер вече съществува в базата данни: SN-0";
    // Serial checks ignore letter case, both against stock and within the delivery itself.
    QTest::newRow("serial number in stock in another letter case")
        << "serial case"
        << "Такъв сериен номер вече съществува в базата данни: sn-0";
    QTest::newRow("serial number twice in another letter case")
        << "serial twice"
        << "Сериен номер sn-1 е въведен два пъти в доставката!";
    QTest::newRow("part deleted meanwhile") << "part"
                                            << "Частта не е намерена в номенклатурата!";
    QTest::newRow("count differs from serial numbers")
        << "count"
        << "Количеството на „Акумулатор“ се различава от броя на серийните му номера!";
    QTest::newRow("part twice") << "twice"
                                << "Частта „Диск“ е въведена два пъти в описа на доставката!";
    QTest::newRow("no rates for two currencies")
        << "rates"
        << "Няма въведени курсове на валутите за датата на доставката!";
}

void TestDelivery::refusedDeliveryWritesNothing() {
    QFETCH(QString, fault);
    QFETCH(QString, message);
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 supplier = builders::supplier(*db, "Доставчик");
    // Part a is held in leva; part b is one unit held in USD under serial SN-0, so averaging a
    // leva delivery of b needs the rates.
    const qint64 a = builders::part(*db, {.name = "Диск", .amount = 5, .inPrice = 2.0});
    const qint64 b = builders::part(
        *db, {.name = "Акумулатор", .amount = 1, .inPrice = 50.0, .inCurrency = store::kUsd});
    addSerialUnit(*db, b, "SN-0");
    DeliveryLine first = line(a, 3, 3.0);
    first.part = "Диск";
    DeliveryLine second = line(b, 2, 60.0);
    second.part = "Акумулатор";
    second.serials = QStringList{"SN-1", "SN-2"};
    Delivery d = delivery(supplier, {first, second});
    // Each row damages exactly one thing in an otherwise valid delivery; the trigger makes the
    // database itself refuse the payments insert, so that failure comes from writing rather than
    // from a check.
    if (fault == "posting")
        testing::refuseWrites(*db, "refuse", "BEFORE INSERT ON payments");
    else if (fault == "serial")
        d.lines[1].serials[1] = "SN-0";
    else if (fault == "serial case")
        d.lines[1].serials[1] = "sn-0";
    else if (fault == "serial twice")
        d.lines[1].serials[1] = "sn-1";
    else if (fault == "part")
        d.lines[1].partId = 999;
    else if (fault == "count")
        d.lines[1].count = 3;
    else if (fault == "twice")
        d.lines[1] = first;
    else if (fault == "rates")
        d.rates.reset(); // the accumulator is held in USD, delivered in leva
    // Taken after the fault is set up, so only the writes of recordDelivery could make the tables
    // differ.
    const auto before = snapshot(*db);
    bool refused = false;
    try {
        // PaidNow, so a completed delivery would also write kasa and payments rows, which the
        // snapshot would catch.
        recordDelivery(*db, d, Payment::PaidNow, 1, kNow);
    } catch (const std::exception& e) {
        refused = true;
        if (!message.isEmpty())
            QCOMPARE(QString::fromUtf8(e.what()), message);
    }
    QVERIFY(refused);
    // Equal tables show the delivery is all or nothing: no row from a line handled before the
    // fault remains.
    QCOMPARE(snapshot(*db), before);
}

void TestDelivery::lineChecks_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("inPrice");
    QTest::addColumn<int>("ipId");
    QTest::addColumn<double>("outPrice");
    QTest::addColumn<double>("salePrice");
    QTest::addColumn<int>("opId");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("field");
    // A field of -1 with an empty message means checkLine finds no problem.
    QTest::newRow("fine") << 1 << 10.0 << 1 << 12.0 << 13.0 << 1 << "" << -1;
    QTest::newRow("no purchase price")
        << 1 << 0.0 << 1 << 12.0 << 13.0 << 1
        << "Грешно въведени данни - доставната цена трябва да е положително число!"
        << int(LineField::InPrice);
    QTest::newRow("zero count")
        << 0 << 10.0 << 1 << 12.0 << 13.0 << 1
        << "Грешно въведени данни - количеството трябва да е положително число!"
        << int(LineField::Count);
    QTest::newRow("negative order price")
        << 1 << 10.0 << 1 << -12.0 << 13.0 << 1
        << "Грешно въведени данни - цената в поръчка трябва да е положително число!"
        << int(LineField::OutPrice);
    QTest::newRow("no counter price")
        << 1 << 10.0 << 1 << 12.0 << 0.0 << 1
        << "Грешно въведени данни - продажната цена трябва да е положително число!"
        << int(LineField::SalePrice);
    // The purchase price must stay strictly below both the order and the counter price, so
    // equality is refused too.
    const QString notBelow = "Грешно въведени данни - доставната цена е по-голяма или равна на "
                             "продажната или цената в поръчка!";
    QTest::newRow("purchase equal to order price")
        << 1 << 10.0 << 1 << 10.0 << 13.0 << 1 << notBelow << int(LineField::InPrice);
    QTest::newRow("purchase above counter price")
        << 1 << 10.0 << 1 << 12.0 << 9.0 << 1 << notBelow << int(LineField::InPrice);
    // Prices are compared in leva: 6 euros at 2.0 is 12 leva, above the purchase of 10 leva.
    QTest::newRow("compared in leva: 10 leva under 6 euros")
        << 1 << 10.0 << 1 << 6.0 << 6.0 << 3 << "" << -1;
    // 6 euros is 12 leva, which is not below the order price of 11 leva.
    QTest::newRow("compared in leva: 6 euros over 11 leva")
        << 1 << 6.0 << 3 << 11.0 << 13.0 << 1 << notBelow << int(LineField::InPrice);
}

void TestDelivery::lineChecks() {
    QFETCH(int, count);
    QFETCH(double, inPrice);
    QFETCH(int, ipId);
    QFETCH(double, outPrice);
    QFETCH(double, salePrice);
    QFETCH(int, opId);
    QFETCH(QString, message);
    QFETCH(int, field);
    // The prices are set after the helper, so zero and negative values reach checkLine unchanged;
    // the helper replaces an order price not above zero and always derives the counter price.
    DeliveryLine l = line(1, count, inPrice, ipId, 1, opId);
    l.outPrice = outPrice;
    l.salePrice = salePrice;
    // With false, a missing counter price is refused rather than filled from the order price.
    const auto problem = checkLine(l, kRates, false);
    QCOMPARE(problem ? problem->message : QString(), message);
    QCOMPARE(problem ? int(problem->field) : -1, field);
}

void TestDelivery::markupDiscountAndCurrency() {
    DeliveryLine l = line(1, 2, 10.0);
    // 20% on 10 leva gives 12.0 for both the order and the counter price.
    applyMarkup(l, 20, kRates);
    QCOMPARE(l.salePrice, 12.0);
    QCOMPARE(l.outPrice, 12.0);
    // Selling in euros: the marked-up leva converted at 2.0.
    l.opId = 3;
    // 15% on 10 leva is 11.5 leva, which is 5.75 euros.
    applyMarkup(l, 15, kRates);
    QCOMPARE(l.salePrice, 5.75);
    changeSellingCurrency(l, 2, kRates); // 11.50 leva at 1.8 = 6.388..
    QCOMPARE(l.salePrice, 6.39);
    QCOMPARE(l.opId, 2);
    applySupplierDiscount(l, 10); // purchase price in the selling currency
    QCOMPARE(l.ipId, 2);
    // 10% off the 6.39 selling price is 5.751, kept as 5.75, and the purchase currency follows the
    // selling one.
    QCOMPARE(l.inPrice, 5.75);
    // A counter price that is not entered separately is the order price.
    DeliveryLine single = line(1, 1, 10.0, 1, 12.0);
    single.salePrice = 0;
    // Passing true lets checkLine fill the missing counter price instead of refusing it.
    QVERIFY(!checkLine(single, kRates, true));
    QCOMPARE(single.salePrice, 12.0);
    // With serial numbers the count follows them.
    DeliveryLine serials = line(1, 1, 10.0);
    serials.serials = QStringList{"A", "B"};
    // A count of 1 with two serials is corrected to 2 here, whereas recordDelivery refuses such a
    // mismatch.
    QVERIFY(!checkLine(serials, kRates, false));
    QCOMPARE(serials.count, 2);
}

void TestDelivery::newLineProposesLastPriceOfTheSupplier() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 s1 = builders::supplier(*db, "Първи");
    const qint64 s2 = builders::supplier(*db, "Втори");
    const qint64 a = builders::part(*db, {.name = "Диск"});
    // Four past deliveries, inserted out of date order: the proposal must take s1's latest by
    // date, 6.0 euros, and neither the last one inserted nor s2's later 9.0.
    for (const auto& [date, price, val, dost] :
         {std::tuple{QDate(2024, 1, 10), 5.0, 1, s1}, std::tuple{QDate(2024, 2, 10), 6.0, 3, s1},
          std::tuple{QDate(2024, 3, 1), 9.0, 1, s2}, std::tuple{QDate(2023, 12, 1), 4.0, 1, s1}})
        builders::pastDelivery(
            *db, {.part = a, .supplier = dost, .date = date, .price = price, .currency = val});
    // The order price, counter price and selling currency are proposed from the part itself.
    db->exec("UPDATE parts SET outPrice = 14, salePrice = 15, opVal = 2 WHERE id = :id",
             {{"id", a}});
    WarehouseSettings three;
    three.currency = store::CurrencyMode::ThreeCurrencies;
    DeliveryLine l = proposeLine(*db, *loadPart(*db, a), s1, three);
    QCOMPARE(l.inPrice, 6.0);
    QCOMPARE(l.ipId, 3);
    QCOMPARE(l.count, 1);
    QCOMPARE(l.outPrice, 14.0);
    QCOMPARE(l.opId, 2);
    QCOMPARE(l.salePrice, 15.0);
    // Leva only: every price in leva.
    l = proposeLine(*db, *loadPart(*db, a), s1, WarehouseSettings{});
    QCOMPARE(l.ipId, 1);
    QCOMPARE(l.opId, 1);
    // A supplier that never delivered the part proposes 0 leva.
    const qint64 s3 = builders::supplier(*db, "Трети");
    QCOMPARE(lastPrice(*db, a, s3).price, 0.0);
    // With no order price on the part, the proposal leaves it at 0 and gives it the purchase
    // currency.
    db->exec("UPDATE parts SET outPrice = 0 WHERE id = :id", {{"id", a}});
    l = proposeLine(*db, *loadPart(*db, a), s1, three);
    QCOMPARE(l.outPrice, 0.0);
    QCOMPARE(l.opId, 3); // the purchase currency
}

// Builds a main that runs every slot of TestDelivery.
QTEST_MAIN(TestDelivery)
#include "test_delivery.moc"
