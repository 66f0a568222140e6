/*
 * Tests the goods receipt workflow. A workstation adds pending lines to tmpSales, and each line
 * takes its units or serial number out of stock at once. recordReceipt later turns all of that
 * workstation's lines into sales under one receipt number. Lines belong to a workstation name, so
 * kHere and kThere keep separate lists on a shared database, and lines left by another workstation
 * can be released back to stock. Recording writes sprSales, the till or the client's debt,
 * payNoFact and profit per purchase currency, and snapshot comparisons check that it happens in
 * full or not at all. discountedPrice and nextReceiptNumber are also checked with worked numbers.
 */
#include "sales/goods_receipt.h"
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

// Rates for the day of kNow: 1.8 leva per dollar and 2.0 per euro; receipts with foreign-currency
// lines need them.
const store::Rates kRates{QDate(2024, 3, 6), 1.8, 2.0};
const QDateTime kNow(QDate(2024, 3, 6), QTime(10, 30, 0));
const QString kHere = QStringLiteral("station-A");
const QString kThere = QStringLiteral("station-B");

// A line with no client; tests set clientId where the line's client matters.
NewLine line(qint64 part, double price, int count, int currency = store::kLeva,
             const QString& serial = {}) {
    return {.partId = part,
            .price = price,
            .currency = currency,
            .count = count,
            .serial = serial,
            .clientId = std::nullopt};
}

// payNow chooses between paying into the till and adding to the client's debt; userId 7 and
// clientName show up in kasa.
ReceiptRecording recording(qint64 client, bool payNow) {
    return {.clientId = client,
            .clientName = "Транс ООД",
            .payNow = payNow,
            .userId = 7,
            .rates = kRates};
}

// Covers every table that adding a line or recording a receipt can change, tmpSales and
// saleReceipts included, ordered by id for a row-by-row comparison.
QList<QList<QVariantList>> snapshot(store::Database& db) {
    QList<QList<QVariantList>> all;
    for (const char* table : {"parts", "PartSN", "tmpSales", "sprSales", "saleReceipts", "kasa",
                              "payClient", "payNoFact", "pech"})
        all << rows(db, QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table));
    return all;
}

} // namespace

class TestGoodsReceipt : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void linesHoldTheirStockUntilRemoved();
    void aPartWithoutSerialNumbersTakesOneLine();
    void linesBeyondStockOrWithoutPriceAreRefused_data();
    void linesBeyondStockOrWithoutPriceAreRefused();
    void workstationsKeepTheirLinesApart();
    void receiptPaidAtOnce();
    void receiptOnTheClientsDebt();
    void receiptNumbersRunAcrossWorkstations();
    void failureMidReceiptLeavesEverythingAsItWas();
    void discountedPriceTakesBothDiscounts_data();
    void discountedPriceTakesBothDiscounts();
    void linesOfAnAbandonedWorkstationCanBeReleased();
};

void TestGoodsReceipt::linesHoldTheirStockUntilRemoved() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 filter = builders::part(*db, {.amount = 5});
    const qint64 battery =
        builders::part(*db, {.name = "Акумулатор", .amount = 2, .serials = {"B-1", "B-2"}});
    QVERIFY(!addPendingLine(*db, kHere, line(filter, 9.5, 3)));
    QVERIFY(!addPendingLine(*db, kHere, line(battery, 150, 1, store::kLeva, "B-2")));
    // 3 of the 5 are taken as soon as the line is added, before any receipt exists.
    QCOMPARE(warehouse::unitsInStock(*db, filter), 2);
    QCOMPARE(warehouse::serialNumbersOf(*db, battery), QStringList{"B-1"});

    const QList<PendingLine> lines = pendingLines(*db, kHere);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].part, QString("Филтър масло"));
    QCOMPARE(lines[0].maker, QString("Bosch"));
    // total() is count times price: 3 x 9.5 = 28.5.
    QCOMPARE(lines[0].total(), 28.5);
    QCOMPARE(lines[1].serial, QString("B-2"));

    // removePendingLine returns true only when it removed a line of this workstation, and it puts
    // the line's units or serial back.
    QVERIFY(removePendingLine(*db, kHere, lines[1].id));
    QVERIFY(removePendingLine(*db, kHere, lines[0].id));
    QVERIFY(!removePendingLine(*db, kHere, lines[0].id)); // gone already: nothing twice
    QCOMPARE(warehouse::unitsInStock(*db, filter), 5);
    QCOMPARE(warehouse::serialNumbersOf(*db, battery), (QStringList{"B-1", "B-2"}));
    QCOMPARE(rowCount(*db, "tmpSales"), 0);
}

void TestGoodsReceipt::aPartWithoutSerialNumbersTakesOneLine() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 filter = builders::part(*db, {.amount = 5});
    const qint64 battery =
        builders::part(*db, {.name = "Акумулатор", .amount = 2, .serials = {"B-1", "B-2"}});
    QVERIFY(!addPendingLine(*db, kHere, line(filter, 9.5, 1)));
    // A second line for a part without serials is refused and takes no stock, so the filter ends
    // at 4.
    QCOMPARE(addPendingLine(*db, kHere, line(filter, 9.5, 1)),
             std::optional(LineRefusal::AlreadyEntered));
    // One unit per line, each with its own number.
    QVERIFY(!addPendingLine(*db, kHere, line(battery, 150, 1, store::kLeva, "B-1")));
    QVERIFY(!addPendingLine(*db, kHere, line(battery, 150, 1, store::kLeva, "B-2")));
    // One filter line plus two battery lines.
    QCOMPARE(rowCount(*db, "tmpSales"), 3);
    QCOMPARE(warehouse::unitsInStock(*db, filter), 4);
}

// Counts or prices at or below zero give NotPositive; counts or serials the stock cannot meet give
// NotInStock. The snapshot shows nothing is written in either case.
void TestGoodsReceipt::linesBeyondStockOrWithoutPriceAreRefused_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<int>("refusal");
    QTest::newRow("more than in stock") << 4 << 9.5 << "" << int(LineRefusal::NotInStock);
    QTest::newRow("no units") << 0 << 9.5 << "" << int(LineRefusal::NotPositive);
    QTest::newRow("negative count") << -1 << 9.5 << "" << int(LineRefusal::NotPositive);
    QTest::newRow("price zero") << 1 << 0.0 << "" << int(LineRefusal::NotPositive);
    QTest::newRow("serial number not in stock")
        << 1 << 9.5 << "X-9" << int(LineRefusal::NotInStock);
}

void TestGoodsReceipt::linesBeyondStockOrWithoutPriceAreRefused() {
    QFETCH(int, count);
    QFETCH(double, price);
    QFETCH(QString, serial);
    QFETCH(int, refusal);
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 part = builders::part(*db, {.amount = 3, .serials = {"S-1"}});
    const auto before = snapshot(*db);
    // refusal is stored as an int in the data table and cast back to LineRefusal for the
    // comparison.
    QCOMPARE(addPendingLine(*db, kHere, line(part, price, count, store::kLeva, serial)),
             std::optional(LineRefusal(refusal)));
    QCOMPARE(snapshot(*db), before);
}

void TestGoodsReceipt::workstationsKeepTheirLinesApart() {
    TestEnvironment env;
    auto db = env.newDatabase();
    auto other = env.otherWorkstation();
    const qint64 filter = builders::part(*db, {.amount = 5});
    const qint64 client = builders::client(*db);
    NewLine mine = line(filter, 9.5, 2);
    mine.clientId = client;
    QVERIFY(!addPendingLine(*db, kHere, mine));
    // The other workstation sees the stock already taken and may add the same part.
    QCOMPARE(warehouse::unitsInStock(*other, filter), 3);
    // The duplicate check is per workstation: kThere may take the 3 left even though kHere has a
    // line for the part, and only kThere's own second line is refused.
    QVERIFY(!addPendingLine(*other, kThere, line(filter, 9.5, 3)));
    QCOMPARE(addPendingLine(*other, kThere, line(filter, 9.5, 1)),
             std::optional(LineRefusal::AlreadyEntered));
    QCOMPARE(pendingLines(*db, kHere).size(), 1);
    QCOMPARE(pendingLines(*other, kThere).size(), 1);
    // The pending client is the one set on this workstation's lines; a workstation with no lines
    // has none.
    QCOMPARE(pendingClient(*db, kHere), std::optional<qint64>(client));
    QVERIFY(!pendingClient(*db, "station-C"));
    // A workstation cannot remove the other's line.
    QVERIFY(!removePendingLine(*db, kHere, pendingLines(*other, kThere)[0].id));
    // Recording takes only this workstation's lines.
    QVERIFY(recordReceipt(*db, kHere, recording(client, true), kNow).receipt);
    // Only kHere's 2 units are sold; kThere's 3 stay pending and out of stock, which is why stock
    // is 0.
    QCOMPARE(rows(*db, "SELECT amnt FROM sprSales"), (QList<QVariantList>{{2}}));
    QCOMPARE(pendingLines(*other, kThere).size(), 1);
    QCOMPARE(warehouse::unitsInStock(*db, filter), 0);
}

void TestGoodsReceipt::receiptPaidAtOnce() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 client = builders::client(*db);
    const qint64 filter = builders::part(*db, {.amount = 5, .inPrice = 10.0});
    const qint64 battery = builders::part(*db, {.name = "Акумулатор",
                                                .amount = 2,
                                                .inPrice = 40.0,
                                                .inCurrency = store::kEur,
                                                .serials = {"B-1", "B-2"}});
    QVERIFY(!addPendingLine(*db, kHere, line(filter, 13.5, 2)));
    QVERIFY(!addPendingLine(*db, kHere, line(battery, 50.0, 1, store::kEur, "B-1")));
    QVERIFY(!addPendingLine(*db, kHere, line(battery, 50.0, 1, store::kEur, "B-2")));
    // Lines in leva and in euros, paid at once.
    const ReceiptOutcome outcome = recordReceipt(*db, kHere, recording(client, true), kNow);
    QVERIFY(!outcome.refusal);
    // With no earlier sprSales or saleReceipts rows, numbering starts at 1.
    QCOMPARE(outcome.receipt->number, 1); // the first receipt ever
    // Each pending line becomes one sales row with the receipt's client and number. The till then
    // gets one row per currency: 2 x 13.5 = 27 leva and 2 x 50 = 100 euros.
    QCOMPARE(rows(*db, "SELECT idPart, Data, Price, idVal, amnt, idClient, RazpNo, notes "
                       "FROM sprSales ORDER BY id"),
             (QList<QVariantList>{{filter, "2024-03-06", 13.5, 1, 2, client, 1, ""},
                                  {battery, "2024-03-06", 50.0, 3, 1, client, 1, "B-1"},
                                  {battery, "2024-03-06", 50.0, 3, 1, client, 1, "B-2"}}));
    // Leva first, then euros.
    QCOMPARE(
        rows(*db, "SELECT Data, Chas, Suma, idVal, Notes, UserID FROM kasa ORDER BY id"),
        (QList<QVariantList>{{"2024-03-06", "10:30:00", 27.0, 1, "Продажба към Транс ООД", 7},
                             {"2024-03-06", "10:30:00", 100.0, 3, "Продажба към Транс ООД", 7}}));
    // Paid at once, so nothing is added to the client's debt.
    QCOMPARE(rowCount(*db, "payClient"), 0);
    // 27 leva + 100 euros at 2.0.
    QCOMPARE(rows(*db, "SELECT idClient, data, opis, suma FROM payNoFact"),
             (QList<QVariantList>{{client, "2024-03-06",
                                   "Резервни части по стокова разписка 1/06.03.2024", 227.0}}));
    // 2 x (13.50 - 10.00) leva; 2 x (50 - 40) euros.
    QCOMPARE(rows(*db, "SELECT idNote, idVal, Pech FROM pech ORDER BY idVal"),
             (QList<QVariantList>{{0, 1, 7.0}, {0, 3, 20.0}}));
    // Recording consumes the workstation's pending lines.
    QCOMPARE(rowCount(*db, "tmpSales"), 0);
    QCOMPARE(warehouse::unitsInStock(*db, filter), 3); // taken when the line was added
    QCOMPARE(warehouse::unitsInStock(*db, battery), 0);
}

void TestGoodsReceipt::receiptOnTheClientsDebt() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 first = builders::client(*db);
    const qint64 chosen = builders::client(*db, {.name = "Бус Експрес ЕООД"});
    const qint64 filter = builders::part(*db, {.amount = 5, .inPrice = 10.0});
    NewLine l = line(filter, 12.0, 1);
    l.clientId = first;
    QVERIFY(!addPendingLine(*db, kHere, l));
    // The client chosen at the end is the receipt's client.
    ReceiptRecording r = recording(chosen, false);
    r.clientName = "Бус Експрес ЕООД";
    QVERIFY(recordReceipt(*db, kHere, r, kNow).receipt);
    // With payNow false, nothing goes to the till; the 12 leva go to payClient as the chosen
    // client's debt.
    QCOMPARE(rowCount(*db, "kasa"), 0);
    QCOMPARE(rows(*db, "SELECT Data, Chas, Suma, idVal, Notes, idName FROM payClient"),
             (QList<QVariantList>{
                 {"2024-03-06", "10:30:00", 12.0, 1, "От продажба рез. части ", chosen}}));
    // The line's own client is replaced on the sales row.
    QCOMPARE(rows(*db, "SELECT idClient FROM sprSales"), (QList<QVariantList>{{chosen}}));
    QCOMPARE(rows(*db, "SELECT idClient, suma FROM payNoFact"),
             (QList<QVariantList>{{chosen, 12.0}}));
}

void TestGoodsReceipt::receiptNumbersRunAcrossWorkstations() {
    TestEnvironment env;
    auto db = env.newDatabase();
    auto other = env.otherWorkstation();
    const qint64 client = builders::client(*db);
    const qint64 filter = builders::part(*db, {.amount = 20});
    // Receipts written before the receipts table existed keep their numbers.
    db->exec("INSERT INTO sprSales (idPart, Data, Price, idVal, amnt, RazpNo) "
             "VALUES (:p, '2020-01-01', 1, 1, 1, 41)",
             {{"p", filter}});
    // One above the highest number in use, and the old sprSales row holds 41.
    QCOMPARE(nextReceiptNumber(*db), 42);
    auto sell = [&](store::Database& on, const QString& station) {
        addPendingLine(on, station, line(filter, 5.0, 1));
        // Each call sells one filter unit and returns the receipt number it was given.
        return recordReceipt(on, station, recording(client, true), kNow).receipt->number;
    };
    QCOMPARE(sell(*db, kHere), 42);
    // Numbers come from the shared database, so the other workstation continues at 43.
    QCOMPARE(sell(*other, kThere), 43);
    // A number another workstation holds is never given again.
    other->exec("INSERT INTO saleReceipts (RazpNo) VALUES (44)");
    // 44 exists only in saleReceipts, with no sales row, yet it still counts, so the next number
    // is 45.
    QCOMPARE(sell(*db, kHere), 45);
    // Counter sales in between take no number.
    QCOMPARE(nextReceiptNumber(*db), 46);
    // 44 is absent here because no sales row carries it.
    QCOMPARE(rows(*db, "SELECT DISTINCT RazpNo FROM sprSales ORDER BY RazpNo"),
             (QList<QVariantList>{{41}, {42}, {43}, {45}}));
}

void TestGoodsReceipt::failureMidReceiptLeavesEverythingAsItWas() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 client = builders::client(*db);
    const qint64 filter = builders::part(*db, {.amount = 5, .inPrice = 10.0});
    QVERIFY(!addPendingLine(*db, kHere, line(filter, 12.0, 2)));
    // A trigger makes any insert into payNoFact fail with the message locked, so recordReceipt
    // throws.
    testing::refuseWrites(*db, "refuse", "BEFORE INSERT ON payNoFact", "locked");
    const auto before = snapshot(*db);
    QVERIFY_THROWS_EXCEPTION(std::exception,
                             recordReceipt(*db, kHere, recording(client, true), kNow));
    // tmpSales is part of the snapshot, so the pending lines survive the failure and can be
    // recorded later.
    QCOMPARE(snapshot(*db), before);
    // Without the day's rates a euro line is not recorded either.
    testing::dropRefusal(*db, "refuse", "payNoFact");
    const qint64 battery = builders::part(*db, {.name = "Акумулатор", .amount = 1});
    QVERIFY(!addPendingLine(*db, kHere, line(battery, 50.0, 1, store::kEur)));
    const auto withEuro = snapshot(*db);
    ReceiptRecording noRates = recording(client, true);
    // Without rates the euro line cannot be brought into the leva total, so the whole receipt is
    // refused.
    noRates.rates.reset();
    QCOMPARE(recordReceipt(*db, kHere, noRates, kNow).refusal,
             std::optional(ReceiptRefusal::NoRates));
    QCOMPARE(snapshot(*db), withEuro);
    // Nothing left to record: nothing written.
    QVERIFY(recordReceipt(*db, kHere, recording(client, true), kNow).receipt);
    QCOMPARE(recordReceipt(*db, kHere, recording(client, true), kNow).refusal,
             std::optional(ReceiptRefusal::NoLines));
}

void TestGoodsReceipt::discountedPriceTakesBothDiscounts_data() {
    QTest::addColumn<double>("salePrice");
    QTest::addColumn<double>("client");
    QTest::addColumn<double>("goods");
    QTest::addColumn<double>("price");
    // The two discounts add rather than compound: 9.99 less 7.5% is 9.24075, given as 9.24, while
    // compounding would give 9.25.
    QTest::newRow("both") << 9.99 << 5.0 << 2.5 << 9.24;
    QTest::newRow("none") << 9.99 << 0.0 << 0.0 << 9.99;
    // 100 less 10% is 90.
    QTest::newRow("client only") << 100.0 << 10.0 << 0.0 << 90.0;
}

void TestGoodsReceipt::discountedPriceTakesBothDiscounts() {
    QFETCH(double, salePrice);
    QFETCH(double, client);
    QFETCH(double, goods);
    // QTEST compares the result against the price column of the current row.
    QTEST(discountedPrice(salePrice, client, goods), "price");
}

void TestGoodsReceipt::linesOfAnAbandonedWorkstationCanBeReleased() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 filter = builders::part(*db, {.amount = 5});
    const qint64 battery =
        builders::part(*db, {.name = "Акумулатор", .amount = 1, .serials = {"B-1"}});
    QVERIFY(!addPendingLine(*db, kThere, line(filter, 9.5, 2)));
    QVERIFY(!addPendingLine(*db, "station-C", line(battery, 90, 1, store::kLeva, "B-1")));
    QVERIFY(!addPendingLine(*db, kHere, line(filter, 9.5, 1)));
    // Counts the lines, and the distinct workstations, other than the one given.
    const OtherStationsLines others = otherStationsLines(*db, kHere);
    QCOMPARE(others.lines, 2);
    QCOMPARE(others.stations, 2);
    // Returns the number of lines released, and each goes back to stock.
    QCOMPARE(releaseOtherStationsLines(*db, kHere), 2);
    // Stock was 5 - 2 - 1 = 2; releasing kThere's 2 units gives 4, with kHere's 1 still out.
    QCOMPARE(warehouse::unitsInStock(*db, filter), 4); // this workstation's line stays
    QCOMPARE(warehouse::serialNumbersOf(*db, battery), QStringList{"B-1"});
    QCOMPARE(pendingLines(*db, kHere).size(), 1);
    // Releases this workstation's own line, returning its last unit to stock.
    QCOMPARE(releasePendingLines(*db, kHere), 1);
    QCOMPARE(warehouse::unitsInStock(*db, filter), 5);
}

QTEST_MAIN(TestGoodsReceipt)
#include "test_goods_receipt.moc"
