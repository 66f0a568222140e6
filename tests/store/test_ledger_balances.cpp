/*
 * Checks the per-currency balances kept for the cash book, suppliers and clients against a plain
 * sum of the ledger records. summed computes that sum per currency with SQL, and compareWithSums
 * sets each balance function against it, including partners with no records. The balances must
 * follow postings, direct SQL edits, rolled-back operations and writes from a second workstation.
 * A file without the balances table and its triggers gets both from upgradeSchema, with the
 * balances rebuilt from the records already there.
 */
#include "store/currency.h"
#include "store/ledger.h"
#include "store/ledger_balances.h"
#include "store/schema_upgrade.h"
#include "store/transaction.h"
#include "support/table_reading.h"
#include "support/test_environment.h"

#include <QTest>

using namespace store;
using testing::TestEnvironment;

namespace {

// What the balances must equal: the plain sum of the ledger's records.
CurrencyAmounts summed(Database& db, const QString& table, const QString& partnerColumn = {},
                       qint64 partner = 0) {
    // coalesce turns a currency with no records into 0, so absent partners compare as zeros; with
    // partner 1 on idDost the filter reads " AND idDost = 1".
    CurrencyAmounts sums;
    const QString where = partnerColumn.isEmpty()
                              ? QString()
                              : QStringLiteral(" AND %1 = %2").arg(partnerColumn).arg(partner);
    for (int code : {kLeva, kUsd, kEur}) {
        const double sum =
            db.scalar(QStringLiteral("SELECT coalesce(sum(Suma), 0) FROM %1 WHERE idVal = %2%3")
                          .arg(table)
                          .arg(code)
                          .arg(where))
                .toDouble();
        (code == kLeva ? sums.leva : code == kUsd ? sums.usd : sums.eur) = sum;
    }
    return sums;
}

void compareAmounts(const CurrencyAmounts& actual, const CurrencyAmounts& expected) {
    QCOMPARE(actual.leva, expected.leva);
    QCOMPARE(actual.usd, expected.usd);
    QCOMPARE(actual.eur, expected.eur);
}

// Net amounts: cash 100.10 − 40.05 = 60.05 leva, 20 USD, 7.5 EUR; supplier 1 has 300 − 120.4 =
// 179.6 leva; supplier 2 has 55 EUR; client 3 has 80 leva and 12.25 USD.
void postSome(Database& db) {
    postCash(db, {.amount = 100.10, .currency = kLeva, .notes = "a", .userId = 1});
    postCash(db, {.amount = -40.05, .currency = kLeva, .notes = "b", .userId = 1});
    postCash(db, {.amount = 20, .currency = kUsd, .notes = "c", .userId = 1});
    postCash(db, {.amount = 7.5, .currency = kEur, .notes = "d", .userId = 1});
    postSupplierDebt(db, {.amount = 300, .currency = kLeva, .notes = "", .supplierId = 1});
    postSupplierDebt(db, {.amount = -120.4, .currency = kLeva, .notes = "", .supplierId = 1});
    postSupplierDebt(db, {.amount = 55, .currency = kEur, .notes = "", .supplierId = 2});
    postClientDebt(db, {.amount = 80, .currency = kLeva, .notes = "", .clientId = 3});
    postClientDebt(db, {.amount = 12.25, .currency = kUsd, .notes = "", .clientId = 3});
}

void compareWithSums(Database& db) {
    compareAmounts(cashBalances(db), summed(db, "kasa"));
    // Partner 9 has no records, so its balances must be all zero.
    for (qint64 supplier : {1, 2, 9})
        compareAmounts(supplierBalances(db, supplier), summed(db, "payments", "idDost", supplier));
    for (qint64 client : {3, 9})
        compareAmounts(clientBalances(db, client), summed(db, "payClient", "idName", client));
}

} // namespace

class TestLedgerBalances : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void balancesFollowEveryChangeOfTheLedgers();
    void manySmallAmountsStayInHundredths();
    void aRolledBackOperationLeavesTheBalances();
    void twoWorkstationsAddUp();
    void anOlderFileGetsItsBalancesOnUpgrade();
};

void TestLedgerBalances::balancesFollowEveryChangeOfTheLedgers() {
    TestEnvironment env;
    auto db = env.newDatabase();
    compareAmounts(cashBalances(*db), {});
    postSome(*db);
    compareAmounts(cashBalances(*db), {60.05, 20, 7.5});
    compareAmounts(supplierBalances(*db, 1), {179.6, 0, 0});
    compareAmounts(supplierBalances(*db, 2), {0, 0, 55});
    compareAmounts(clientBalances(*db, 3), {80, 12.25, 0});
    compareWithSums(*db);

    // Whatever else writes the ledgers (a correction by hand, clearing old data), the
    // balances follow: a changed amount, a moved currency or partner, a removed record.
    db->exec("UPDATE kasa SET Suma = 30 WHERE Notes = 'c'");
    db->exec("UPDATE kasa SET idVal = 3 WHERE Notes = 'a'");
    db->exec("UPDATE payments SET idDost = 2 WHERE Suma = 300");
    db->exec("DELETE FROM payClient WHERE idVal = 2");
    db->exec("INSERT INTO kasa (Data, Suma, idVal) VALUES ('2026-01-02', NULL, 1)");
    compareAmounts(cashBalances(*db), {-40.05, 30, 107.6});
    compareAmounts(supplierBalances(*db, 2), {300, 0, 55});
    compareWithSums(*db);
    db->exec("DELETE FROM kasa");
    compareAmounts(cashBalances(*db), {});
}

void TestLedgerBalances::manySmallAmountsStayInHundredths() {
    TestEnvironment env;
    auto db = env.newDatabase();
    // Each tenth is rounded to hundredths as it is posted, so the balance comes to exactly 100.
    Transaction tx(*db);
    for (int i = 0; i < 1000; ++i)
        postCash(*db, {.amount = 0.1, .currency = kLeva, .notes = "", .userId = 1});
    tx.commit();
    // A running sum of binary tenths drifts (99.9999999999986); the balance does not.
    // Compared exactly: a fuzzy comparison would take the drift for 100.
    QVERIFY2(cashBalances(*db).leva == 100.0,
             qPrintable(QString::number(cashBalances(*db).leva, 'g', 17)));
}

void TestLedgerBalances::aRolledBackOperationLeavesTheBalances() {
    TestEnvironment env;
    auto db = env.newDatabase();
    postCash(*db, {.amount = 10, .currency = kLeva, .notes = "", .userId = 1});
    testing::refuseWrites(*db, "refuse", "BEFORE INSERT ON payments", "locked");
    try {
        Transaction operation(*db);
        postCash(*db, {.amount = -50, .currency = kLeva, .notes = "", .userId = 1});
        postSupplierDebt(*db, {.amount = -50, .currency = kLeva, .notes = "", .supplierId = 1});
        operation.commit();
        QFAIL("the refused posting did not throw");
    } catch (const DbError&) {
    }
    // The −50 cash posting went before the refused one; the balance still reads 10, so balance
    // changes are undone with their operation.
    compareAmounts(cashBalances(*db), {10, 0, 0});
    compareAmounts(supplierBalances(*db, 1), {});
}

void TestLedgerBalances::twoWorkstationsAddUp() {
    TestEnvironment env;
    auto a = env.newDatabase();
    // A second connection whose postings the first connection's balances must include: 15 + 25 =
    // 40 USD.
    auto b = env.otherWorkstation();
    postCash(*a, {.amount = 15, .currency = kUsd, .notes = "", .userId = 1});
    postCash(*b, {.amount = 25, .currency = kUsd, .notes = "", .userId = 1});
    postClientDebt(*b, {.amount = 5, .currency = kLeva, .notes = "", .clientId = 4});
    compareAmounts(cashBalances(*a), {0, 40, 0});
    compareAmounts(clientBalances(*a, 4), {5, 0, 0});
}

void TestLedgerBalances::anOlderFileGetsItsBalancesOnUpgrade() {
    TestEnvironment env;
    {
        auto db = env.newDatabase();
        postSome(*db);
        // As a file of the earlier program: the ledgers, no balances, no triggers.
        dropBalanceTriggers(*db);
        db->exec("DROP TABLE ledger_balances");
    }
    // Opened again through a new connection after the stripped database was closed.
    auto db = env.otherWorkstation();
    const UpgradePlan plan = planUpgrade(*db);
    QVERIFY(plan.missingBalanceTriggers);
    QVERIFY(plan.missingTables.contains("ledger_balances"));
    // Recreates the table and triggers and fills the balances from the records already present.
    upgradeSchema(*db);
    QVERIFY(planUpgrade(*db).isEmpty());
    compareWithSums(*db);
    // From now on the triggers keep them.
    postCash(*db, {.amount = 1, .currency = kEur, .notes = "", .userId = 1});
    // 7.5 + 1 = 8.5 EUR; leva and dollars keep the amounts from postSome.
    compareAmounts(cashBalances(*db), {60.05, 20, 8.5});
}

QTEST_GUILESS_MAIN(TestLedgerBalances)
#include "test_ledger_balances.moc"
