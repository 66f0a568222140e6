/*
 * Tests the ledger postings (cash book, supplier and client debts, daily profit, expense and
 * income types, clerk earnings) by posting through the store functions and reading the tables back
 * with plain SQL, so each check is on what was stored. Every test starts from a fresh database
 * from TestEnvironment, so row counts start at zero. pechRows, count and saleProfit are local
 * readers and an independent recomputation of expected amounts. Tests with a _data twin run once
 * per row that Qt Test takes from it, and several of them run the postings inside a Transaction to
 * show that a refusal undoes all of them.
 */
#include "store/currency.h"
#include "store/ledger.h"
#include "store/sql_values.h"
#include "store/transaction.h"
#include "support/table_reading.h"
#include "support/test_environment.h"

#include <QSqlQuery>
#include <QTest>
#include <cmath>
#include <limits>

using namespace store;
using testing::TestEnvironment;

namespace {

// One row of the profit table pech: source is the idNote column, currency is idVal and amount is
// the Pech column.
struct PechRow {
    QDate date;
    int source;
    int currency;
    double amount;
};

// Rows come back in id order, so the tests index them in the order the rows were first created.
QList<PechRow> pechRows(Database& db) {
    QList<PechRow> rows;
    QSqlQuery q = db.exec("SELECT Data, idNote, idVal, Pech FROM pech ORDER BY id");
    while (q.next())
        rows.append({dateFromDb(q.value(0)), q.value(1).toInt(), q.value(2).toInt(),
                     q.value(3).toDouble()});
    return rows;
}

int count(Database& db, const QString& table) {
    return db.scalar("SELECT count(*) FROM " + table).toInt();
}

// The profit of one sale line: prices converted to leva, difference times quantity, back into
// the currency of the delivery price.
double saleProfit(double salePrice, int saleCurrency, double deliveryPrice, int deliveryCurrency,
                  int quantity, const Rates& rates) {
    // Worked through at 1.8 leva per dollar: a sale at 30 leva of a part delivered at 12 USD gives
    // 30 − 21.6 = 8.4 leva, then 8.4 / 1.8 ≈ 4.67 USD, which equals the 30/1.8 − 12 that the
    // profit test expects.
    const double leva = (toNational(salePrice, saleCurrency, rates) -
                         toNational(deliveryPrice, deliveryCurrency, rates)) *
                        quantity;
    return fromNational(leva, deliveryCurrency, rates);
}

} // namespace

class TestLedger : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void movementsKeepTheirRecordForm_data();
    void movementsKeepTheirRecordForm();
    void profitIsOneRowPerDaySourceAndCurrency();
    void lossLowersTheDaysProfitBelowZero();
    void expenseAndIncomeTypesAreCreatedOnce_data();
    void expenseAndIncomeTypesAreCreatedOnce();
    void earningsCarryTheOrderOnlyWhenGiven();
    void refusedPostingUndoesTheWholeOperation();
    void postingsCommitWithTheirOperation();
    void nonsenseIsRefusedBeforeAnythingIsWritten_data();
    void nonsenseIsRefusedBeforeAnythingIsWritten();
    void profitSourcesHaveTheirReportTexts_data();
    void profitSourcesHaveTheirReportTexts();
};

// Each row names a movement table and the column it uses for the party, because the three tables
// name that column differently.
void TestLedger::movementsKeepTheirRecordForm_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("partyColumn");
    QTest::newRow("cash book, user") << "kasa"
                                     << "UserID";
    QTest::newRow("supplier debt") << "payments"
                                   << "idDost";
    QTest::newRow("client debt") << "payClient"
                                 << "idName";
}

void TestLedger::movementsKeepTheirRecordForm() {
    QFETCH(QString, table);
    QFETCH(QString, partyColumn);
    TestEnvironment env;
    auto db = env.newDatabase();
    const QDateTime at(QDate(2024, 3, 5), QTime(14, 5, 9));
    // Quotes of both kinds and Cyrillic text must come back byte for byte from the Notes column.
    const QString notes = "Плащане по ф-ра 12 на \"Иван's\" ООД";
    const double amount = -123.456; // kept to hundredths
    if (table == "kasa")
        postCash(*db, {.amount = amount, .currency = kUsd, .notes = notes, .userId = 7}, at);
    else if (table == "payments")
        postSupplierDebt(*db, {.amount = amount, .currency = kUsd, .notes = notes, .supplierId = 7},
                         at);
    else
        postClientDebt(*db, {.amount = amount, .currency = kUsd, .notes = notes, .clientId = 7},
                       at);

    // The party column comes from the data row, so one query shape reads all three tables.
    QSqlQuery q = db->exec(
        QString("SELECT Data, Chas, Suma, idVal, Notes, %1 FROM %2").arg(partyColumn, table));
    QVERIFY(q.next());
    // Date and time are stored in separate columns, Data and Chas, and must come back to the
    // second.
    QCOMPARE(dateFromDb(q.value(0)), at.date());
    QCOMPARE(timeFromDb(q.value(1)), at.time());
    // -123.456 is stored as -123.46.
    QCOMPARE(q.value(2).toDouble(), -123.46);
    QCOMPARE(q.value(3).toInt(), kUsd);
    QCOMPARE(q.value(4).toString(), notes);
    QCOMPARE(q.value(5).toInt(), 7);
    QVERIFY(!q.next());
}

void TestLedger::profitIsOneRowPerDaySourceAndCurrency() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const QDate day(2024, 3, 5);
    const Rates rates{day, 1.8, 1.95583};
    // Two counter sales of parts bought in dollars, sold in leva.
    const double first = saleProfit(30, kLeva, 12, kUsd, 1, rates);
    const double second = saleProfit(50, kLeva, 20, kUsd, 2, rates);
    // Both postings share day, source and currency, so the second adds to the first row instead of
    // creating one.
    postProfit(*db, ProfitSource::PartsSale, kUsd, first, day);
    postProfit(*db, ProfitSource::PartsSale, kUsd, second, day);
    QCOMPARE(count(*db, "pech"), 1);
    QList<PechRow> rows = pechRows(*db);
    QCOMPARE(rows[0].date, day);
    // PartsSale is stored as idNote 0.
    QCOMPARE(rows[0].source, 0);
    QCOMPARE(rows[0].currency, kUsd);
    // Compared within a tolerance because each amount went through floating-point conversion; the
    // second sale is (50 − 36) × 2 = 28 leva, or 100/1.8 − 40 USD.
    QVERIFY(std::fabs(rows[0].amount - (first + second)) < 1e-9);
    QVERIFY(std::fabs(rows[0].amount - (30 / 1.8 - 12 + (100 / 1.8 - 40))) < 1e-9);

    // A part bought in leva, another source, another day: each its own row.
    postProfit(*db, ProfitSource::PartsSale, kLeva, 4.5, day);
    postProfit(*db, ProfitSource::LabourInOrders, kUsd, 10, day);
    postProfit(*db, ProfitSource::PartsSale, kUsd, 1, day.addDays(1));
    rows = pechRows(*db);
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[1].currency, kLeva);
    QCOMPARE(rows[1].amount, 4.5);
    // LabourInOrders is stored as idNote 2.
    QCOMPARE(rows[2].source, 2);
    QCOMPARE(rows[3].date, day.addDays(1));
    QVERIFY(std::fabs(rows[0].amount - (first + second)) < 1e-9);
}

void TestLedger::lossLowersTheDaysProfitBelowZero() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const QDate day = QDate::currentDate();
    postProfit(*db, ProfitSource::PartsSale, kLeva, 5); // today by default
    const Rates rates{day, 1.8, 1.95583};
    // Same currency on both sides, so the rates drop out: (10 − 15) × 2 = −10.
    const double loss = saleProfit(10, kLeva, 15, kLeva, 2, rates);
    QCOMPARE(loss, -10.0);
    postProfit(*db, ProfitSource::PartsSale, kLeva, loss);
    const QList<PechRow> rows = pechRows(*db);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].date, day);
    // 5 + (−10) = −5: the day's row goes below zero, and no second row is made.
    QCOMPARE(rows[0].amount, -5.0);
}

void TestLedger::expenseAndIncomeTypesAreCreatedOnce_data() {
    QTest::addColumn<bool>("expense");
    QTest::addColumn<QString>("typeTable");
    QTest::addColumn<QString>("table");
    QTest::newRow("expense") << true << "typeexpenses"
                             << "expenses";
    QTest::newRow("income") << false << "typepr"
                            << "prihodi";
}

void TestLedger::expenseAndIncomeTypesAreCreatedOnce() {
    QFETCH(bool, expense);
    QFETCH(QString, typeTable);
    QFETCH(QString, table);
    TestEnvironment env;
    auto db = env.newDatabase();
    // The lambda picks the expense or the income poster, so one body covers both pairs of tables.
    auto post = [&](const QString& type, double amount, const QString& notes, const QDate& day) {
        return expense ? postExpense(*db, type, amount, notes, day)
                       : postIncome(*db, type, amount, notes, day);
    };
    // A type that already exists must be found by its name rather than created again.
    db->exec("INSERT INTO " + typeTable + " (Type) VALUES ('Наем')");
    const QDate day(2024, 1, 31);
    const int first = post("Заплати", 800.555, "Заплата м.01", day);
    const int again = post("Заплати", 20, "Аванс", day);
    const int existing = post("Наем", 300, "", day);
    const int otherCase = post("заплати", 1, "", day); // types match exactly
    QCOMPARE(again, first);
    QVERIFY(existing != first);
    QVERIFY(otherCase != first);
    // Three types: the inserted Наем, and Заплати and заплати, which count as different types.
    QCOMPARE(count(*db, typeTable), 3);
    QCOMPARE(db->scalar("SELECT count(*) FROM " + typeTable + " WHERE Type = 'Заплати'").toInt(),
             1);

    QSqlQuery q = db->exec("SELECT TypeID, Data, Suma, Notes FROM " + table + " ORDER BY id");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), first);
    QCOMPARE(dateFromDb(q.value(1)), day);
    // Unlike the cash movements, the expense and income amount keeps its three decimals.
    QCOMPARE(q.value(2).toDouble(), 800.555);
    QCOMPARE(q.value(3).toString(), QString("Заплата м.01"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), first);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), existing);
    QVERIFY(q.next());
    // Exactly four records, one per post call, in posting order.
    QVERIFY(!q.next());
}

void TestLedger::earningsCarryTheOrderOnlyWhenGiven() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const QDate day(2023, 12, 31);
    postEarning(*db, {.clerkId = 3, .amount = 12.345, .notes = "Труд", .orderNo = 1042}, day);
    postEarning(*db, {.clerkId = 4, .amount = -5, .notes = "Удръжка"}, day);
    QSqlQuery q =
        db->exec("SELECT idClerk, data, mesec, godina, suma, noPor, payed, notes FROM paymClerks "
                 "ORDER BY id");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 3);
    QCOMPARE(dateFromDb(q.value(1)), day);
    // Month and year are stored beside the date: 2023-12-31 gives 12 and 2023.
    QCOMPARE(q.value(2).toInt(), 12);
    QCOMPARE(q.value(3).toInt(), 2023);
    QCOMPARE(q.value(4).toDouble(), 12.34); // half to even
    QCOMPARE(q.value(5).toLongLong(), 1042);
    // The paid flag is written as false, not left NULL.
    QCOMPARE(boolFromDb(q.value(6)), false);
    QVERIFY(!q.value(6).isNull());
    QCOMPARE(q.value(7).toString(), QString("Труд"));
    QVERIFY(q.next());
    QCOMPARE(q.value(4).toDouble(), -5.0);
    // Without an orderNo the order column stays NULL.
    QVERIFY(q.value(5).isNull());
}

void TestLedger::refusedPostingUndoesTheWholeOperation() {
    TestEnvironment env;
    auto db = env.newDatabase();
    // A profit row committed before the failing operation, which must survive it.
    postProfit(*db, ProfitSource::PartsSale, kLeva, 10); // an earlier, finished operation
    // From here every insert into payClient fails with this text, which must reach the DbError
    // message.
    testing::refuseWrites(*db, "refuse", "BEFORE INSERT ON payClient", "client account locked");
    QString engineText;
    try {
        // commit is never reached; leaving the scope through the exception must undo every posting
        // made in it.
        Transaction operation(*db);
        postCash(*db, {.amount = 50, .currency = kLeva, .notes = "Поръчка 5", .userId = 1});
        // This adds to the row of 10 from the earlier operation, so the 10 read below shows that
        // the update of an existing row is undone too.
        postProfit(*db, ProfitSource::PartsSale, kLeva, 15);
        postExpense(*db, "Отстъпки в поръчки", 2, "Поръчка 5");
        postClientDebt(*db, {.amount = 30, .currency = kLeva, .notes = "Поръчка 5", .clientId = 2});
        operation.commit();
        QFAIL("the refused posting did not throw");
    } catch (const DbError& e) {
        engineText = e.message();
    }
    QVERIFY2(engineText.contains("client account locked"), qPrintable(engineText));
    QCOMPARE(count(*db, "kasa"), 0);
    QCOMPARE(count(*db, "expenses"), 0);
    // The expense type created inside the operation is undone with it.
    QCOMPARE(count(*db, "typeexpenses"), 0);
    const QList<PechRow> rows = pechRows(*db);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].amount, 10.0);
    // The connection is usable afterwards.
    postCash(*db, {.amount = 1, .currency = kLeva, .notes = "", .userId = 1});
    QCOMPARE(count(*db, "kasa"), 1);
}

void TestLedger::postingsCommitWithTheirOperation() {
    TestEnvironment env;
    // The database is closed at the end of the inner scope and opened again from the file, so the
    // sums below prove the commit reached the file.
    const QString path = env.path("ops.mdz");
    {
        auto db = Database::createFile(path);
        Transaction operation(*db);
        postSupplierDebt(*db,
                         {.amount = -100, .currency = kEur, .notes = "Плащане", .supplierId = 1});
        postCash(*db, {.amount = -100, .currency = kEur, .notes = "Плащане", .userId = 1});
        operation.commit();
    }
    auto db = Database::openFile(path);
    // idVal 3 is the value kEur is stored as in these tables.
    QCOMPARE(db->scalar("SELECT sum(Suma) FROM payments WHERE idVal = 3").toDouble(), -100.0);
    QCOMPARE(db->scalar("SELECT sum(Suma) FROM kasa WHERE idVal = 3").toDouble(), -100.0);
}

void TestLedger::nonsenseIsRefusedBeforeAnythingIsWritten_data() {
    QTest::addColumn<double>("amount");
    QTest::addColumn<int>("currency");
    // Codes 0 and 4 fall outside the three currencies; NaN and infinity are not amounts.
    QTest::newRow("currency 0") << 10.0 << 0;
    QTest::newRow("currency 4") << 10.0 << 4;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << kLeva;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << kUsd;
}

void TestLedger::nonsenseIsRefusedBeforeAnythingIsWritten() {
    QFETCH(double, amount);
    QFETCH(int, currency);
    TestEnvironment env;
    auto db = env.newDatabase();
    QVERIFY_THROWS_EXCEPTION(
        DbError,
        postCash(*db, {.amount = amount, .currency = currency, .notes = "x", .userId = 1}));
    // Both posters must refuse the value before writing, so neither table gets a row.
    QVERIFY_THROWS_EXCEPTION(DbError, postProfit(*db, ProfitSource::OrderFees, currency, amount));
    QCOMPARE(count(*db, "kasa"), 0);
    QCOMPARE(count(*db, "pech"), 0);
}

void TestLedger::profitSourcesHaveTheirReportTexts_data() {
    QTest::addColumn<int>("idNote");
    QTest::addColumn<QString>("text");
    // Each stored idNote maps to its report text; 5 and codes outside the known ones give an empty
    // text.
    QTest::newRow("0") << 0 << "От продажба части";
    QTest::newRow("1") << 1 << "От части в поръчка";
    QTest::newRow("2") << 2 << "От труд в поръчка";
    QTest::newRow("3") << 3 << "От такса в поръчка";
    QTest::newRow("4") << 4 << "От гаранционни поръчки";
    QTest::newRow("5 unused") << 5 << "";
    QTest::newRow("6") << 6 << "От абонаментни договори";
    QTest::newRow("7 unknown") << 7 << "";
    QTest::newRow("negative") << -1 << "";
}

void TestLedger::profitSourcesHaveTheirReportTexts() {
    QFETCH(int, idNote);
    QFETCH(QString, text);
    // The function takes the raw stored number, so values found in the table that match no source
    // are covered.
    QCOMPARE(profitSourceText(idNote), text);
}

QTEST_MAIN(TestLedger)
#include "test_ledger.moc"
