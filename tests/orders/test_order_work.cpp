/*
 * Exercises the order-work functions through Qt Test: adding and removing stock, serial-numbered
 * and external-warehouse parts, labour lines with work times, line pricing by currency and order
 * type, the linked discount and amount fields of OrderMoney, and outside-service and technician
 * queries. Every test that touches the database makes its own TestEnvironment and fresh database,
 * seeds it with the builders, calls the function under test, then reads tables back with count and
 * scalar. Those checks cover both the stored rows and the returned money totals. Data-driven tests
 * pair a _data slot with QFETCH and QTEST, so each row runs the matching slot once.
 */
#include "orders/external_store.h"
#include "orders/order_work.h"
#include "store/money.h"
#include "store/sql_values.h"
#include "support/builders.h"
#include "support/table_reading.h"
#include "support/test_environment.h"
#include "warehouse/part_catalogue.h"
#include "warehouse/stock.h"

#include <QTest>

using namespace orders;
using testing::count;
using testing::TestEnvironment;

// Registers OrderMoney with Qt's meta-type system so it can be held in a QVariant.
Q_DECLARE_METATYPE(orders::OrderMoney)

class TestOrderWork : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void samePartTwiceIsOneLineWithTheFirstPrice();
    void serialUnitsKeepTheirOwnLinesAndGoBackWithTheirNumber();
    void takingMoreThanStockWritesNothing();
    void partWithSerialNumbersMustNameTheUnit();
    // QTest runs linePrice once per row added here, and QTEST compares against the column named in
    // the call.
    void linePrice_data();
    void linePrice();
    void reportOpeningStoresTheDiscountedTotal();
    void linkedMoneyFields_data();
    void linkedMoneyFields();
    void partsModeAndEmptyOrderHaveNoDiscount();
    void labourLinesWithWorkTimes();
    void externalGoodsTakenAndGivenBack();
    void externalFailuresKeepTheLine_data();
    void externalFailuresKeepTheLine();
    void outsideServiceAndTechnicians();
};

// Adding the same stock part twice must merge into one order line of 3 at the first price of 50,
// and lower stock from 10 to 7. Each call writes its own Part_Moves row carrying the clerk, the
// order and today's date. The totals are 3 × 50 = 150 for parts, plus the fee of 10, giving 160.
void TestOrderWork::samePartTwiceIsOneLineWithTheFirstPrice() {
    TestEnvironment env;
    auto db = env.newDatabase();
    builders::registeredOrder(*db, builders::completeOrder(), 5);
    const qint64 part = builders::part(*db, {.amount = 10, .outPrice = 50});
    // The fee in the context is added on top of the line totals, which is why the amount is 10
    // more than the parts sum below.
    const MoneyContext ctx{.fee = 10};
    addStockPart(*db, {.idPor = 5, .partId = part, .quantity = 2, .unitPrice = 50, .userId = 1},
                 ctx);
    // The price of the part changed meanwhile; the order keeps charging the first one.
    db->exec("UPDATE parts SET outPrice = 60");
    // existingLinePrice reads the price already on the order's line for this part, so it still
    // gives 50 after the update to 60. The test feeds that value back as the unit price of the
    // second addition.
    const auto first = existingLinePrice(*db, 5, part);
    QCOMPARE(first, std::optional<double>(50));
    const OrderMoney m = addStockPart(
        *db, {.idPor = 5, .partId = part, .quantity = 1, .unitPrice = *first, .userId = 1}, ctx);

    QCOMPARE(count(*db, "SELECT count(*) FROM PartsInPor WHERE idPor = 5"), 1);
    // count reads the single value of the query as an integer, so here it is the merged line's
    // quantity rather than a row count.
    QCOMPARE(count(*db, "SELECT amnt FROM PartsInPor WHERE idPor = 5"), 3);
    QCOMPARE(db->scalar("SELECT priceLV FROM PartsInPor").toDouble(), 50.0);
    QCOMPARE(count(*db, "SELECT amnt FROM parts"), 7);
    QSqlQuery moves = db->exec("SELECT amnt, idClerk, idPor, data FROM Part_Moves ORDER BY id");
    QList<int> amounts;
    while (moves.next()) {
        amounts << moves.value(0).toInt();
        QCOMPARE(moves.value(1).toInt(), 1);
        QCOMPARE(moves.value(2).toInt(), 5);
        QCOMPARE(store::dateFromDb(moves.value(3)), QDate::currentDate());
    }
    // One move per call, in call order, with stock taken out recorded as a negative amount.
    QCOMPARE(amounts, (QList<int>{-2, -1}));
    QCOMPARE(m.parts, 150.0);
    QCOMPARE(m.amount, 160.0);
    QSqlQuery order = db->exec("SELECT sumparts, sumall FROM porychka WHERE idPor = 5");
    QVERIFY(order.next());
    QCOMPARE(order.value(0).toDouble(), 150.0);
    QCOMPARE(order.value(1).toDouble(), 160.0);
}

// Each serial-numbered unit gets its own order line, and taking both empties PartSN and brings the
// part's amount to 0. Removing the SN-B line puts that serial back into stock and raises the
// amount to 1. It also records a +1 move carrying the serial, and the parts total drops from 240
// to 120.
void TestOrderWork::serialUnitsKeepTheirOwnLinesAndGoBackWithTheirNumber() {
    TestEnvironment env;
    auto db = env.newDatabase();
    builders::registeredOrder(*db, builders::completeOrder(), 5);
    const qint64 part = builders::part(
        *db, {.name = "Акумулатор", .amount = 2, .outPrice = 120, .serials = {"SN-A", "SN-B"}});
    for (const QString sn : {"SN-A", "SN-B"})
        addStockPart(
            *db, {.idPor = 5, .partId = part, .quantity = 1, .serial = sn, .unitPrice = 120}, {});
    QCOMPARE(count(*db, "SELECT count(*) FROM PartsInPor WHERE idPor = 5"), 2);
    QCOMPARE(count(*db, "SELECT count(*) FROM PartSN"), 0);
    QCOMPARE(count(*db, "SELECT amnt FROM parts"), 0);

    const qint64 second =
        db->scalar("SELECT id FROM PartsInPor WHERE serial = 'SN-B'").toLongLong();
    // The empty database list and empty context suffice because this line came from local stock,
    // not an external store.
    const OrderMoney m = removePartLine(*db, second, 1, {}, {});
    QCOMPARE(warehouse::serialNumbersOf(*db, part), QStringList{"SN-B"});
    QCOMPARE(count(*db, "SELECT amnt FROM parts"), 1);
    QCOMPARE(db->scalar("SELECT serial FROM Part_Moves WHERE amnt = 1").toString(),
             QString("SN-B"));
    QCOMPARE(m.parts, 120.0);
    QCOMPARE(db->scalar("SELECT sumparts FROM porychka").toDouble(), 120.0);
}

// A request for 3 when only 2 are in stock must throw before any write. Stock, order lines, moves
// and the order's sumall of 7 all stay as seeded.
void TestOrderWork::takingMoreThanStockWritesNothing() {
    TestEnvironment env;
    auto db = env.newDatabase();
    builders::order(*db, {.id = 5, .sumAll = 7});
    const qint64 part = builders::part(*db, {.amount = 2, .outPrice = 50});
    QVERIFY_THROWS_EXCEPTION(
        warehouse::StockError,
        addStockPart(*db, {.idPor = 5, .partId = part, .quantity = 3, .unitPrice = 50}, {}));
    QCOMPARE(count(*db, "SELECT amnt FROM parts"), 2);
    QCOMPARE(count(*db, "SELECT count(*) FROM PartsInPor"), 0);
    QCOMPARE(count(*db, "SELECT count(*) FROM Part_Moves"), 0);
    QCOMPARE(db->scalar("SELECT sumall FROM porychka").toDouble(), 7.0);
}

// A part that has serial numbers needs a serial naming a unit actually held. Both an absent serial
// and an unknown one throw StockError, and stock and moves stay untouched.
void TestOrderWork::partWithSerialNumbersMustNameTheUnit() {
    TestEnvironment env;
    auto db = env.newDatabase();
    builders::registeredOrder(*db, builders::completeOrder(), 5);
    const qint64 part = builders::part(*db, {.amount = 1, .outPrice = 50, .serials = {"SN-A"}});
    QVERIFY_THROWS_EXCEPTION(
        warehouse::StockError,
        addStockPart(*db, {.idPor = 5, .partId = part, .quantity = 1, .unitPrice = 50}, {}));
    QVERIFY_THROWS_EXCEPTION(
        warehouse::StockError,
        addStockPart(
            *db, {.idPor = 5, .partId = part, .quantity = 1, .serial = "SN-GONE", .unitPrice = 50},
            {}));
    QCOMPARE(count(*db, "SELECT amnt FROM parts"), 1);
    QCOMPARE(count(*db, "SELECT count(*) FROM Part_Moves"), 0);
}

void TestOrderWork::linePrice_data() {
    QTest::addColumn<int>("opVal");
    QTest::addColumn<double>("outPrice");
    QTest::addColumn<int>("orderType");
    QTest::addColumn<bool>("needsRates");
    QTest::addColumn<double>("price");
    // Traced with the rates below: the leva row rounds 12.346 to 12.35 and needs no rates. The
    // euro row gives 10 × 1.95583 = 19.5583, rounding to 19.56. The dollar row gives 10 × 1.5 =
    // 15. Order types 1 and 2 price the line at 0 and need no rates whatever the part's currency.
    QTest::newRow("leva") << 1 << 12.346 << 0 << false << 12.35;
    QTest::newRow("euro") << 3 << 10.0 << 0 << true << 19.56;
    QTest::newRow("dollar") << 2 << 10.0 << 0 << true << 15.0;
    QTest::newRow("own warranty") << 3 << 10.0 << 1 << false << 0.0;
    QTest::newRow("outside warranty") << 1 << 10.0 << 2 << false << 0.0;
}

void TestOrderWork::linePrice() {
    QFETCH(int, opVal);
    QFETCH(double, outPrice);
    QFETCH(int, orderType);
    warehouse::Part part;
    part.opVal = opVal;
    part.outPrice = outPrice;
    QTEST(priceNeedsRates(part, orderType, store::kLeva), "needsRates");
    const store::Rates rates{QDate::currentDate(), 1.5, 1.95583};
    QTEST(newLinePrice(part, orderType, store::kLeva, rates), "price");
    // Whenever rates are required, calling newLinePrice without them must throw rather than fall
    // back to a price.
    if (priceNeedsRates(part, orderType, store::kLeva))
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 newLinePrice(part, orderType, store::kLeva, std::nullopt));
}

// Both orders carry parts of 2 × 50 = 100 and labour of 50. Order 5, with the stored fee of 10,
// gives 160 less the client's discount of 10, so 150 is stored as sumall. Order 6 is type 2: it
// gets no fee and its total is 140.
void TestOrderWork::reportOpeningStoresTheDiscountedTotal() {
    TestEnvironment env;
    auto db = env.newDatabase();
    builders::order(*db, {.id = 5, .client = "Транс ООД"});
    builders::order(*db, {.id = 6, .client = "Транс ООД", .type = 2});
    builders::client(*db, {.name = "Транс ООД", .partsDiscount = 10});
    for (qint64 id : {5, 6}) {
        builders::partLine(*db, id, {.part = 1, .amount = 2, .price = 50});
        builders::labourLine(*db, id, {.work = "x", .clientPrice = 50, .technicianAmount = 20});
    }
    const ClientDiscounts d = clientDiscounts(*db, "Транс ООД");
    QVERIFY(d.firmId);
    QCOMPARE(d.parts, 10.0);
    // The default fee must be saved in the business settings before storeReportOpening, which
    // copies it into the order's taksa.
    shell::BusinessSettings::load(*db).setNum(*db, shell::settingKeys::taksa, 10);
    QCOMPARE(storeReportOpening(*db, 5, d), 150.0);
    QSqlQuery q = db->exec("SELECT taksa, sumall FROM porychka WHERE idPor = 5");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toDouble(), 10.0);
    QCOMPARE(q.value(1).toDouble(), 150.0);
    // An unpaid order is not charged the default fee.
    QCOMPARE(storeReportOpening(*db, 6, d), 140.0);
    QCOMPARE(db->scalar("SELECT taksa FROM porychka WHERE idPor = 6").toDouble(), 0.0);
    // An unknown client name yields discounts with no firm id.
    QVERIFY(!clientDiscounts(*db, "Непознат").firmId);
}

// The gross in every row is 100 + 50 + 10 = 160, and amount = gross − discount. The client row
// applies a discount of 10 (amount 150). Typing an amount of 140 derives a discount of 20. A
// negative discount of −5 acts as a surcharge (amount 165). A discount of 0.1 gives 159.9.
void TestOrderWork::linkedMoneyFields_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("discount");
    QTest::addColumn<double>("amount");
    QTest::newRow("client discount") << "" << 0.0 << 10.0 << 150.0;
    QTest::newRow("amount typed") << "amount" << 140.0 << 20.0 << 140.0;
    QTest::newRow("surcharge typed") << "discount" << -5.0 << -5.0 << 165.0;
    QTest::newRow("discount typed") << "discount" << 0.1 << 0.1 << 159.9;
}

void TestOrderWork::linkedMoneyFields() {
    QFETCH(QString, typed);
    QFETCH(double, value);
    OrderMoney m{.parts = 100, .labourClient = 50, .fee = 10, .discParts = 10};
    // Passing false to feeChanged enables discounting and recomputes discount and amount from the
    // client's parts discount. The later typed values then override that starting point.
    m.feeChanged(false);
    QVERIFY(m.discountEnabled);
    if (typed == "amount")
        m.amountTyped(value);
    else if (typed == "discount")
        m.discountTyped(value);
    QTEST(m.discount, "discount");
    QTEST(m.amount, "amount");
    QCOMPARE(m.gross(), 160.0);
}

// With feeChanged(true) the preset discount of 3 is cleared and discounting is disabled, so the
// amount is just 100 + 10 = 110. An order with no parts, labour or fee likewise ends with no
// discount and discounting disabled.
void TestOrderWork::partsModeAndEmptyOrderHaveNoDiscount() {
    OrderMoney parts{.parts = 100, .fee = 10, .discParts = 10, .discount = 3};
    parts.feeChanged(true);
    QCOMPARE(parts.discount, 0.0);
    QVERIFY(!parts.discountEnabled);
    QCOMPARE(parts.amount, 110.0);
    OrderMoney empty{.discParts = 10, .discount = 3};
    empty.feeChanged(false);
    QCOMPARE(empty.discount, 0.0);
    QVERIFY(!empty.discountEnabled);
}

// Only the by-time line writes a clerks_hours row: hours 1.5 × coefficient 2 = 3.0, with the
// technician's 24 as Suma. Totals are 60 + 5 = 65 for the client and 24 + 2 = 26 for the
// technician, and 65 plus the fee of 10 gives 75. Removing that line deletes its hours row and
// leaves 5 + 10 = 15.
void TestOrderWork::labourLinesWithWorkTimes() {
    TestEnvironment env;
    auto db = env.newDatabase();
    builders::registeredOrder(*db, builders::completeOrder(), 5);
    const qint64 ivan = builders::employee(*db, {.name = "Иван"});
    const MoneyContext ctx{.fee = 10};
    OrderMoney m = addLabourLine(*db,
                                 {.idPor = 5,
                                  .operationId = 7,
                                  .description = "Смяна на масло",
                                  .clientPrice = 60,
                                  .technicianAmount = 24,
                                  .technicianId = ivan,
                                  .hours = 1.5,
                                  .coefficient = 2,
                                  .byTime = true},
                                 ctx);
    m = addLabourLine(*db,
                      {.idPor = 5,
                       .description = "Измиване",
                       .clientPrice = 5,
                       .technicianAmount = 2,
                       .technicianId = ivan},
                      ctx);
    QCOMPARE(m.labourClient, 65.0);
    QCOMPARE(m.labourClerk, 26.0);
    QCOMPARE(m.amount, 75.0);
    QCOMPARE(db->scalar("SELECT sumtrud FROM porychka").toDouble(), 65.0);
    QCOMPARE(db->scalar("SELECT sumall FROM porychka").toDouble(), 75.0);
    QCOMPARE(count(*db, "SELECT count(*) FROM clerks_hours"), 1);
    // Jobs_In_Por.idOp holds the operation id 7, while clerks_hours.idOp holds the job line's own
    // id, as the next checks show.
    const qint64 line = db->scalar("SELECT id FROM Jobs_In_Por WHERE idOp = 7").toLongLong();
    QSqlQuery h = db->exec("SELECT h1, idOp, Suma, idClerk, idPor FROM clerks_hours");
    QVERIFY(h.next());
    QCOMPARE(h.value(0).toDouble(), 3.0);
    QCOMPARE(h.value(1).toLongLong(), line);
    QCOMPARE(h.value(2).toDouble(), 24.0);
    QCOMPARE(h.value(3).toLongLong(), ivan);
    // A line added without an operation id stores NULL in idOp.
    QVERIFY(db->scalar("SELECT idOp FROM Jobs_In_Por WHERE Trud = 'Измиване'").isNull());

    m = removeLabourLine(*db, line, ctx);
    QCOMPARE(count(*db, "SELECT count(*) FROM clerks_hours"), 0);
    QCOMPARE(count(*db, "SELECT count(*) FROM Jobs_In_Por"), 1);
    QCOMPARE(m.labourClient, 5.0);
    QCOMPARE(db->scalar("SELECT sumall FROM porychka").toDouble(), 15.0);
}

// goodsInStock leaves out goods whose quantity is 0, so only one of the two seeded goods is
// listed. Its filter is case-insensitive, and a trailing * is needed to match by prefix.
void TestOrderWork::externalGoodsTakenAndGivenBack() {
    TestEnvironment env;
    auto db = env.newDatabase();
    builders::registeredOrder(*db, builders::completeOrder(), 5);
    const QString file = env.path("micro.db");
    builders::goodsFile(file, {{"G1", "Масло 5W40", 4, 20, 30}, {"G2", "Празно", 0, 1, 2}});
    {
        ExternalStore goods(file);
        const QList<Goods> inStock = goods.goodsInStock();
        QCOMPARE(inStock.size(), 1);
        QCOMPARE(inStock.first().name, QString("Масло 5W40"));
        QCOMPARE(goods.goodsInStock("масло*").size(), 1);
        QCOMPARE(goods.goodsInStock("масло").size(), 0); // as typed: no wildcard added
    }
    // Taking 3 of G1 lowers the external quantity from 4 to 1. The order line stores the goods
    // code with a NULL idPart, and no local Part_Moves row is written.
    OrderMoney m = addExternalPart(*db,
                                   {.idPor = 5,
                                    .databaseIndex = 0,
                                    .databasePath = file,
                                    .good = "G1",
                                    .quantity = 3,
                                    .unitPrice = 30},
                                   {});
    QCOMPARE(builders::goodsQuantity(file, "G1"), 1.0);
    QCOMPARE(m.parts, 90.0);
    QSqlQuery line = db->exec("SELECT id, microBase, microPart, idPart FROM PartsInPor");
    QVERIFY(line.next());
    QCOMPARE(line.value(2).toString(), QString("G1"));
    QVERIFY(line.value(3).isNull());
    QCOMPARE(count(*db, "SELECT count(*) FROM Part_Moves"), 0);

    // More than the external warehouse holds: nothing is written on either side.
    QVERIFY_THROWS_EXCEPTION(
        ExternalStoreError,
        addExternalPart(
            *db, {.idPor = 5, .databasePath = file, .good = "G1", .quantity = 2, .unitPrice = 30},
            {}));
    QCOMPARE(count(*db, "SELECT count(*) FROM PartsInPor"), 1);
    QCOMPARE(builders::goodsQuantity(file, "G1"), 1.0);

    // Removing with the file list at databaseIndex 0 returns the 3 units (back to 4) and deletes
    // the line, bringing the parts total to 0.
    m = removePartLine(*db, line.value(0).toLongLong(), 1, {file}, {});
    QCOMPARE(builders::goodsQuantity(file, "G1"), 4.0);
    QCOMPARE(count(*db, "SELECT count(*) FROM PartsInPor"), 0);
    QCOMPARE(m.parts, 0.0);
}

// Each row breaks the external side in a different way. Every failure must surface as
// ExternalStoreError with the given kind, and the order line and its sumparts of 30 must stay.
void TestOrderWork::externalFailuresKeepTheLine_data() {
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("expected");
    QTest::newRow("goods code gone") << "code" << int(ExternalFailure::GoodsNotFound);
    QTest::newRow("file gone") << "file" << int(ExternalFailure::CannotOpen);
    QTest::newRow("not such a database") << "garbage" << int(ExternalFailure::CannotOpen);
    QTest::newRow("index not in the settings") << "index" << int(ExternalFailure::CannotOpen);
}

void TestOrderWork::externalFailuresKeepTheLine() {
    QFETCH(QString, failure);
    QFETCH(int, expected);
    TestEnvironment env;
    auto db = env.newDatabase();
    builders::registeredOrder(*db, builders::completeOrder(), 5);
    const QString file = env.path("micro.db");
    builders::goodsFile(file, {{"G1", "Масло", 4, 20, 30}});
    addExternalPart(
        *db, {.idPor = 5, .databasePath = file, .good = "G1", .quantity = 1, .unitPrice = 30}, {});
    QStringList databases{file};
    if (failure == "code")
        db->exec("UPDATE PartsInPor SET microPart = 'G9'");
    else if (failure == "file")
        QFile::remove(file);
    else if (failure == "index")
        databases.clear();
    else {
        // Overwriting the file with plain text makes it unreadable as a database, which is
        // reported as CannotOpen.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("this is not a database at all, just some text");
    }
    const qint64 line = db->scalar("SELECT id FROM PartsInPor").toLongLong();
    // removePartLine must throw; reaching QFAIL means the removal went ahead despite the broken
    // external store.
    try {
        removePartLine(*db, line, 1, databases, {});
        QFAIL("removal went on");
    } catch (const ExternalStoreError& e) {
        QCOMPARE(int(e.failure()), expected);
    }
    QCOMPARE(count(*db, "SELECT count(*) FROM PartsInPor"), 1);
    QCOMPARE(db->scalar("SELECT sumparts FROM porychka").toDouble(), 30.0);
    if (failure == "file")
        QVERIFY(!QFile::exists(file)); // a missing database is never created
}

// sentToOutsideService is true only once the order has an externals row with back false; a row
// with back true alone does not count. activeTechnicianNames leaves out the inactive employee and
// the one of the other-employee kind.
void TestOrderWork::outsideServiceAndTechnicians() {
    TestEnvironment env;
    auto db = env.newDatabase();
    builders::registeredOrder(*db, builders::completeOrder(), 5);
    QVERIFY(!sentToOutsideService(*db, 5));
    db->exec("INSERT INTO externals (idPor, back) VALUES (5, true)");
    QVERIFY(!sentToOutsideService(*db, 5));
    db->exec("INSERT INTO externals (idPor, back) VALUES (5, false)");
    QVERIFY(sentToOutsideService(*db, 5));

    builders::employee(*db, {.name = "Иван"});
    builders::employee(*db, {.name = "Стоян", .active = false});
    builders::employee(*db, {.name = "Мария", .kind = staff::kOtherEmployee});
    builders::employee(*db, {.name = "Петър"});
    QCOMPARE(staff::activeTechnicianNames(*db), (QStringList{"Иван", "Петър"}));
}

// QTEST_MAIN supplies main(), and the moc include after it provides the meta-object code that the
// Q_OBJECT test class in this .cpp needs.
QTEST_MAIN(TestOrderWork)
#include "staff/employees.h"
#include "test_order_work.moc"
