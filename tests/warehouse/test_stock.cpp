/*
 * Checks the warehouse stock functions, each test on a fresh database from TestEnvironment with
 * parts made by builders::part. Counted units are taken and added through takeUnits and addUnits.
 * Serial-numbered units, one PartSN row each, go through addSerialUnit and takeSerialUnit. Every
 * refusal must arrive as a StockError that carries a StockRefusal code and a user-facing message.
 * Several tests snapshot rows before a refused call and compare them afterwards, so a refusal must
 * leave the database exactly as it was.
 */
#include "sales/counter_sale.h"
#include "sales/goods_receipt.h"
#include "store/transaction.h"
#include "support/builders.h"
#include "support/table_reading.h"
#include "support/test_environment.h"
#include "warehouse/stock.h"

#include <QTest>

using namespace warehouse;
using testing::rowCount;
using testing::rows;
using testing::stockOf;
using testing::TestEnvironment;

class TestStock : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void takingRefusesWhatIsNotThere_data();
    void takingRefusesWhatIsNotThere();
    void takingAndAddingMoveTheCount();
    void serialUnitsLeaveAndComeBackOneRowEach();
    void refusedSerialUnitChangesNothing();
    void refusalInsideAnOperationRollsItBack();
    void refusalsAreWordedForTheUser_data();
    void refusalsAreWordedForTheUser();
    void serialNumbersDifferingInLetterCaseAreOneUnit();
    void salesTakeOnlyUnitsWithoutANumber_data();
    void salesTakeOnlyUnitsWithoutANumber();
};

void TestStock::takingRefusesWhatIsNotThere_data() {
    QTest::addColumn<int>("stock");
    QTest::addColumn<int>("take");
    // The column is an int so it can hold either a StockRefusal cast to int or the -1 sentinel for
    // an accepted take.
    QTest::addColumn<int>("refusal"); // -1: allowed
    QTest::newRow("all of it") << 3 << 3 << -1;
    QTest::newRow("one more than there is") << 3 << 4 << int(StockRefusal::AboveStock);
    QTest::newRow("from no stock") << 0 << 1 << int(StockRefusal::AboveStock);
    QTest::newRow("zero") << 3 << 0 << int(StockRefusal::NotPositive);
    QTest::newRow("negative (would add)") << 3 << -2 << int(StockRefusal::NotPositive);
}

// The row decides the branch: stock 3, take 4 throws AboveStock and stock stays 3, while stock 3,
// take 3 reaches the try's checks and leaves 0. A row expecting a refusal that is accepted fails
// on QCOMPARE(refusal, -1).
void TestStock::takingRefusesWhatIsNotThere() {
    QFETCH(int, stock);
    QFETCH(int, take);
    QFETCH(int, refusal);
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 id = builders::part(*db, {.name = "Филтър", .amount = stock});
    try {
        takeUnits(*db, id, take);
        QCOMPARE(refusal, -1);
        QCOMPARE(stockOf(*db, id), stock - take);
    } catch (const StockError& e) {
        QCOMPARE(int(e.refusal()), refusal);
        QCOMPARE(stockOf(*db, id), stock);
    }
}

void TestStock::takingAndAddingMoveTheCount() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 id = builders::part(*db, {.name = "Свещ"});
    // A NULL count is written directly, so the next line checks it reads as 0; adding 5 and taking
    // 2 then leaves 3.
    db->exec("UPDATE parts SET amnt = NULL WHERE id = :id", {{"id", id}});
    QCOMPARE(unitsInStock(*db, id), 0); // empty counts as none
    addUnits(*db, id, 5);
    takeUnits(*db, id, 2);
    QCOMPARE(unitsInStock(*db, id), 3);
    // id + 100 is taken to be a part that does not exist in the fresh database, so each of the
    // three calls must refuse it.
    QVERIFY_THROWS_EXCEPTION(StockError, addUnits(*db, id, 0));
    QVERIFY_THROWS_EXCEPTION(StockError, addUnits(*db, id + 100, 1));
    QVERIFY_THROWS_EXCEPTION(StockError, unitsInStock(*db, id + 100));
    // Caught by hand rather than with QVERIFY_THROWS_EXCEPTION, so that the refusal code can also
    // be checked.
    try {
        takeUnits(*db, id + 100, 1);
        QFAIL("an unknown part was taken from");
    } catch (const StockError& e) {
        QCOMPARE(e.refusal(), StockRefusal::UnknownPart);
    }
}

void TestStock::serialUnitsLeaveAndComeBackOneRowEach() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 id = builders::part(*db, {.name = "Акумулатор"});
    const qint64 other = builders::part(*db, {.name = "Стартер"});
    for (const char* sn : {"A-1", "A-2", "A-3"})
        addSerialUnit(*db, id, sn);
    addSerialUnit(*db, other, " B-1 ", "щаб");
    QCOMPARE(unitsInStock(*db, id), 3);
    QCOMPARE(serialNumbersOf(*db, id), (QStringList{"A-1", "A-2", "A-3"}));
    // The stored number is " B-1 " with its spaces trimmed.
    QCOMPARE(serialNumbersOf(*db, other), QStringList{"B-1"}); // trimmed
    // No part id is given, so the lookup runs across every part.
    QVERIFY(serialNumberInStock(*db, "B-1"));

    takeSerialUnit(*db, id, "A-2");
    QCOMPARE(unitsInStock(*db, id), 2);
    QCOMPARE(serialNumbersOf(*db, id), (QStringList{"A-1", "A-3"}));
    QVERIFY(!serialNumberInStock(*db, "A-2"));

    addSerialUnit(*db, id, "A-2"); // returned by a customer
    QCOMPARE(unitsInStock(*db, id), 3);
    // The returned unit is listed after A-3, so the list follows the order in which rows were
    // added, not the text of the numbers.
    QCOMPARE(serialNumbersOf(*db, id), (QStringList{"A-1", "A-3", "A-2"}));
    QVERIFY(hasSerialNumbers(*db, id));
}

void TestStock::refusedSerialUnitChangesNothing() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 id = builders::part(*db, {.name = "Акумулатор"});
    const qint64 other = builders::part(*db, {.name = "Стартер"});
    addSerialUnit(*db, id, "A-1");
    addSerialUnit(*db, other, "B-1");
    // This snapshot is compared after all refused calls, so none of them may add, remove or change
    // a PartSN row.
    const auto before = rows(*db, "SELECT * FROM PartSN ORDER BY id");
    struct Case {
        qint64 part;
        const char* serial;
        StockRefusal refusal;
    };
    // Another part's number, an unknown number, a blank one.
    for (const Case& c : {Case{id, "B-1", StockRefusal::UnknownSerial},
                          Case{id, "Z-9", StockRefusal::UnknownSerial},
                          Case{id, "  ", StockRefusal::EmptySerial}}) {
        // B-1 is in stock but belongs to the other part, so it counts as UnknownSerial. "  " is
        // refused as EmptySerial, so a number is judged blank after trimming.
        try {
            takeSerialUnit(*db, c.part, c.serial);
            // The serial text is the failure message, naming the case that was wrongly accepted.
            QFAIL(c.serial);
        } catch (const StockError& e) {
            QCOMPARE(e.refusal(), c.refusal);
        }
    }
    QVERIFY_THROWS_EXCEPTION(StockError, addSerialUnit(*db, id, ""));
    QCOMPARE(rows(*db, "SELECT * FROM PartSN ORDER BY id"), before);
    // Each part still holds its single numbered unit.
    QCOMPARE(unitsInStock(*db, id), 1);
    QCOMPARE(unitsInStock(*db, other), 1);
}

void TestStock::refusalInsideAnOperationRollsItBack() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 a = builders::part(*db, {.name = "Маркуч", .amount = 5});
    const qint64 b = builders::part(*db, {.name = "Скоба", .amount = 1});
    try {
        // The take from a succeeds and the take from b throws before commit. The transaction is
        // then destroyed without commit, and a's stock of 5 shows the first take was rolled back
        // with it.
        store::Transaction tx(*db);
        takeUnits(*db, a, 2);
        takeUnits(*db, b, 2); // refused: the whole operation goes
        tx.commit();
        QFAIL("taking above stock was accepted");
    } catch (const StockError&) {
    }
    QCOMPARE(stockOf(*db, a), 5);
    QCOMPARE(stockOf(*db, b), 1);
}

void TestStock::refusalsAreWordedForTheUser_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("refusal");
    QTest::addColumn<QString>("message");
    QTest::newRow("above the stock")
        << "above" << int(StockRefusal::AboveStock)
        << "Наличността на „Филтър“ не стига: в склада има 3 бр., търсени са 4 бр.";
    // The battery has 3 units and 2 serials, leaving 1 unit without a number, so taking 2 plain
    // units is refused with 1 and 2 in the message.
    QTest::newRow("above the units without a number")
        << "plain" << int(StockRefusal::AboveStock)
        << "Наличността на „Акумулатор“ без сериен номер не стига: в склада има 1 бр., търсени "
           "са 2 бр.";
    QTest::newRow("no units") << "zero" << int(StockRefusal::NotPositive)
                              << "Количеството трябва да е положително число!";
    QTest::newRow("part deleted") << "part" << int(StockRefusal::UnknownPart)
                                  << "Частта не е намерена в номенклатурата!";
    QTest::newRow("serial number not in stock")
        << "serial" << int(StockRefusal::UnknownSerial)
        << "Няма в наличност „Акумулатор“ със сериен номер Z-9!";
    QTest::newRow("blank serial number")
        << "blank" << int(StockRefusal::EmptySerial) << "Не е въведен сериен номер!";
}

// What the windows show of a refusal is the refusal's own text: Bulgarian, naming the part.
void TestStock::refusalsAreWordedForTheUser() {
    // The "what" value selects the call that provokes the refusal; "blank" falls to the final
    // else.
    QFETCH(QString, what);
    QFETCH(int, refusal);
    QFETCH(QString, message);
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 filter = builders::part(*db, {.name = "Филтър", .amount = 3});
    const qint64 battery =
        builders::part(*db, {.name = "Акумулатор", .amount = 3, .serials = {"A-1", "A-2"}});
    try {
        if (what == "above")
            takeUnits(*db, filter, 4);
        else if (what == "plain")
            takePlainUnits(*db, battery, 2);
        else if (what == "zero")
            takeUnits(*db, filter, 0);
        else if (what == "part")
            takeUnits(*db, filter + 100, 1);
        else if (what == "serial")
            takeSerialUnit(*db, battery, "Z-9");
        else
            takeSerialUnit(*db, battery, "  ");
        // Reached only when the call did not throw.
        QFAIL("taken");
    } catch (const StockError& e) {
        QCOMPARE(int(e.refusal()), refusal);
        // e.what() holds UTF-8 bytes, so they are decoded before comparing with the expected text.
        QCOMPARE(QString::fromUtf8(e.what()), message);
    }
}

// A number typed or scanned in another letter case names the unit in stock: it is found, taken
// and never delivered a second time. Wildcards of a pattern are plain characters in a number.
void TestStock::serialNumbersDifferingInLetterCaseAreOneUnit() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 id = builders::part(*db, {.name = "Акумулатор"});
    addSerialUnit(*db, id, "AB-12c");
    addSerialUnit(*db, id, "ЖК_7");
    // Matching ignores letter case, Cyrillic included, and trims spaces. "ЖК-7" must not match
    // "ЖК_7" and "%" must match nothing, so _ and % are not pattern wildcards.
    QVERIFY(serialNumberInStock(*db, "ab-12C"));
    QVERIFY(serialNumberInStock(*db, " жк_7 "));
    QVERIFY(!serialNumberInStock(*db, "ЖК-7"));
    QVERIFY(!serialNumberInStock(*db, "%"));

    // The stored "AB-12c" is removed even though a number in another case was given.
    takeSerialUnit(*db, id, "ab-12C");
    QCOMPARE(serialNumbersOf(*db, id), QStringList{"ЖК_7"});
    QCOMPARE(unitsInStock(*db, id), 1);
    QVERIFY(!serialNumberInStock(*db, "AB-12c"));
}

// The rows decide whether sell() records a counter sale or adds a pending goods-receipt line.
void TestStock::salesTakeOnlyUnitsWithoutANumber_data() {
    QTest::addColumn<bool>("counter");
    QTest::newRow("counter sale") << true;
    QTest::newRow("goods receipt") << false;
}

// Three batteries, two of them with their serial numbers; the one without a number is sold on
// the other workstation. A sale without a number is then refused: it would leave two numbered
// units on one unit of stock. Once a unit without a number is delivered again, it sells.
void TestStock::salesTakeOnlyUnitsWithoutANumber() {
    QFETCH(bool, counter);
    TestEnvironment env;
    auto db = env.newDatabase();
    auto other = env.otherWorkstation();
    const qint64 part = builders::part(*db, {.name = "Акумулатор",
                                             .amount = 3,
                                             .inPrice = 100,
                                             .outPrice = 150,
                                             .serials = {"AK-1", "AK-2"}});
    // The other workstation takes the one plain unit, leaving 2 units that both carry numbers.
    takePlainUnits(*other, part, 1);
    // Both calls return an optional, and a value means refusal, so sell() is true only when the
    // result is empty.
    const auto sell = [&] {
        if (counter)
            return !sales::recordCounterSale(*db, {.partId = part, .price = 150, .count = 1}, 1,
                                             std::nullopt)
                        .has_value();
        return !sales::addPendingLine(*db, "ws", {.partId = part, .price = 150, .count = 1})
                    .has_value();
    };
    const auto before = rows(*db, "SELECT * FROM parts ORDER BY id");
    QVERIFY(!sell());
    QCOMPARE(rows(*db, "SELECT * FROM parts ORDER BY id"), before);
    QCOMPARE(serialNumbersOf(*db, part), (QStringList{"AK-1", "AK-2"}));
    // Neither a sale line nor a pending line may be written by the refused sale.
    QCOMPARE(rowCount(*db, "sprSales") + rowCount(*db, "tmpSales"), 0);

    // Stock rises to 3 against 2 numbers, so one plain unit exists again; the sale takes it, and
    // the count drops to 2 with both numbers kept.
    addUnits(*other, part, 1);
    QVERIFY(sell());
    QCOMPARE(unitsInStock(*db, part), 2);
    QCOMPARE(serialNumbersOf(*db, part), (QStringList{"AK-1", "AK-2"}));
}

// Provides main, which creates the application object and runs every private slot of TestStock.
QTEST_MAIN(TestStock)
#include "test_stock.moc"
