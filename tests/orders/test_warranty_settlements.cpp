/*
 * Tests warranty claims made against a supplier that gives warranty: the value proposed for an
 * order, putting the order up for settlement, and settling it with the amounts the supplier
 * accepted. Putting up posts the supplier's debt and the expected profit. Settling writes cash, a
 * repayment and, when the amounts differ, a debt correction. It also adjusts the earnings of
 * technicians paid by percentage and books the profit difference. The tests check refusals, races
 * between two workstations, rollback when a write fails, the claim list filters, the euro
 * changeover, and the consistency check that finds altered books. A snapshot of every table these
 * steps touch shows that a refused or failed step wrote nothing.
 */
#include "finance/euro_changeover.h"
#include "orders/order_register.h"
#include "orders/warranty_settlements.h"
#include "shell/own_data.h"
#include "store/currency.h"
#include "store/ledger.h"
#include "store/ledger_balances.h"
#include "store/sql_values.h"
#include "support/builders.h"
#include "support/table_reading.h"
#include "support/test_environment.h"

#include <QTest>

using namespace orders;
using testing::count;
using testing::rows;
using testing::TestEnvironment;

namespace {

// Fixed claim and settlement times; their dates and the settlement time appear in the rows that
// are checked.
const QDateTime kClaimed(QDate(2026, 3, 2), QTime(9, 15));
const QDateTime kSettled(QDate(2026, 4, 14), QTime(11, 30));

// A technician with a 40% share by default; lines lists what each of his labour lines credited
// him.
struct Technician {
    QString name;
    int percent = 40;
    bool active = true;
    QList<double> lines; // what each of his labour lines credited him
};

// A repair under a supplier's warranty, reported ready: two filters bought at 25.00 each, put in
// at price 0, and the technicians' labour lines, each credited as marking ready does.
struct WarrantyOrder {
    // The supplier giving the warranty, the order id, and the technicians' clerk ids in the order
    // they were given.
    qint64 giver = 0;
    qint64 idPor = 7;
    QList<qint64> technicians;
};

// The first supplier marked Garant is reused, and one is made only when none exists. Technicians
// are reused by name, so repeated calls share one supplier and one clerk per name. Each order gets
// a part with 5 in stock, bought at 25 and sold at 40, of which 2 are put in at price 0; labour
// lines charge the client 0. The order is then made ready.
WarrantyOrder warrantyOrder(store::Database& db, const QList<Technician>& technicians,
                            qint64 idPor = 7) {
    WarrantyOrder w;
    w.idPor = idPor;
    w.giver = db.scalar("SELECT min(id) FROM delivers WHERE Garant = true").isNull()
                  ? builders::warrantyGiver(db)
                  : db.scalar("SELECT min(id) FROM delivers WHERE Garant = true").toLongLong();
    builders::order(db, {.id = idPor, .type = kWarrantyOrderType});
    // The order id in the part name gives each order its own part.
    const qint64 filter = builders::part(
        db, {.name = QString("Филтър %1").arg(idPor), .amount = 5, .inPrice = 25, .outPrice = 40});
    builders::partLine(db, idPor, {.part = filter, .amount = 2, .price = 0});
    for (const Technician& t : technicians) {
        const qint64 id =
            db.scalar("SELECT id FROM clerks WHERE Name = :n", {{"n", t.name}}).isNull()
                ? builders::employee(db, {.name = t.name, .active = t.active, .percent = t.percent})
                : db.scalar("SELECT id FROM clerks WHERE Name = :n", {{"n", t.name}}).toLongLong();
        w.technicians << id;
        for (double amount : t.lines)
            builders::labourLine(db, idPor,
                                 {.clientPrice = 0, .technicianAmount = amount, .technician = id});
    }
    builders::makeReady(db, idPor);
    return w;
}

// The warranty orders profit (idNote 4) booked in idVal 1 on the given day.
double warrantyProfit(store::Database& db, const QDate& day) {
    return db
        .scalar("SELECT Pech FROM pech WHERE Data = :d AND idNote = 4 AND idVal = 1", {{"d", day}})
        .toDouble();
}

// Only the technician earnings written by a settlement, in order of writing.
QList<QVariantList> corrections(store::Database& db) {
    return rows(db, "SELECT idClerk, suma, noPor, mesec, godina, payed FROM paymClerks "
                    "WHERE notes = 'Корекция гаранционна поръчка' ORDER BY id");
}

// Every table a claim or its settlement writes, to show that a refused one wrote nothing.
QList<QList<QVariantList>> snapshot(store::Database& db) {
    // ledger_balances is ordered by its first column, since the query does not name its columns.
    return {rows(db, "SELECT * FROM otchet_warranties ORDER BY id"),
            rows(db, "SELECT * FROM kasa ORDER BY id"),
            rows(db, "SELECT * FROM payments ORDER BY id"),
            rows(db, "SELECT * FROM pech ORDER BY id"),
            rows(db, "SELECT * FROM paymClerks ORDER BY id"),
            rows(db, "SELECT * FROM ledger_balances ORDER BY 1")};
}

} // namespace

class TestWarrantySettlements : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void proposalIsPurchaseValueAndCreditedLabour();
    void puttingUpPostsTheGiversDebtAndTheExpectedProfit();
    void claimRefusals_data();
    void claimRefusals();
    void acceptedAsClaimedClearsTheAccount();
    void lowerLabourCorrectsAPercentageTechnician();
    void labourIsSharedAmongEveryTechnician();
    void moreAcceptedThanClaimed();
    void settledClaimIsNotSettledAgain();
    void otherWorkstationSettledFirst();
    void settlementRefusals_data();
    void settlementRefusals();
    void failureLeavesNothingWritten_data();
    void failureLeavesNothingWritten();
    void claimFilters_data();
    void claimFilters();
    void claimedOrderDoesNotGoBackToWork();
    void levaOrderClaimedAndSettledInEuro();
    void consistencyCheckFindsTamperedBooks_data();
    void consistencyCheckFindsTamperedBooks();
};

void TestWarrantySettlements::proposalIsPurchaseValueAndCreditedLabour() {
    TestEnvironment env;
    auto db = env.newDatabase();
    builders::rates(*db, {.usd = 1.8, .day = QDate(2026, 1, 5)});
    // 1.8 is the dollar rate in force for the dollar part below.
    const auto w = warrantyOrder(*db, {{.name = "Петър", .lines = {12.5, 17.5}}});
    // A part bought in dollars is claimed at the latest rate: 3 x 10 USD x 1.8.
    const qint64 plug = builders::part(
        *db, {.name = "Свещ", .amount = 4, .inPrice = 10, .inCurrency = store::kUsd});
    builders::partLine(*db, w.idPor, {.part = plug, .amount = 3, .price = 0});
    const ClaimProposal p = proposeClaim(*db, w.idPor);
    QCOMPARE(p.parts, 50.0 + 54.0);
    QCOMPARE(p.labour, 30.0);
}

void TestWarrantySettlements::puttingUpPostsTheGiversDebtAndTheExpectedProfit() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const auto w = warrantyOrder(*db, {{.name = "Петър", .lines = {30}}});
    // A ready warranty order that has not been claimed gets no refusal.
    QVERIFY(!claimRefusal(*db, w.idPor));
    const qint64 id = putUpForSettlement(*db, {w.idPor, w.giver, 50, 30}, kClaimed);
    const auto claim = loadClaim(*db, id);
    QVERIFY(claim);
    QCOMPARE(claim->idPor, w.idPor);
    QCOMPARE(claim->giverId, w.giver);
    QCOMPARE(claim->total(), 80.0);
    QVERIFY(!claim->ready);
    // Putting up posts the claimed 80.00 as a negative payment to the supplier, in idVal 1, dated
    // the claim day.
    QCOMPARE(rows(*db, "SELECT Data, Suma, idVal, Notes, idDost FROM payments"),
             (QList<QVariantList>{
                 {"2026-03-02", -80.0, 1, "Гаранционна претенция по поръчка No7", w.giver}}));
    QCOMPARE(store::supplierBalances(*db, w.giver).leva, -80.0);
    // The whole claimed amount is booked as expected profit on the claim day.
    QCOMPARE(warrantyProfit(*db, kClaimed.date()), 80.0);
    QCOMPARE(claimRefusal(*db, w.idPor).value_or(""),
             QString("Поръчка  №7 вече е предявена за гаранционен отчет!"));
    // A claim alone leaves the books consistent.
    QVERIFY(warrantyProblems(*db).isEmpty());
}

// Each row names a situation set up below, the amounts claimed and the refusal expected. The range
// and precision rows use a ready order that would otherwise be accepted.
void TestWarrantySettlements::claimRefusals_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<double>("parts");
    QTest::addColumn<double>("labour");
    QTest::addColumn<QString>("text");
    const QString range = "Сумата трябва да е между 0 и 1 000 000 лв.!";
    QTest::newRow("normal repair")
        << "type 0" << 10.0 << 10.0 << "Поръчка  №7 не е по външна гаранция!";
    QTest::newRow("own warranty") << "type 1" << 10.0 << 10.0
                                  << "Поръчка  №7 не е по външна гаранция!";
    QTest::newRow("still in work") << "in work" << 10.0 << 10.0 << "Поръчка  №7 не е готова!";
    QTest::newRow("no such order") << "missing" << 10.0 << 10.0 << "Няма поръчка с номер 7!";
    QTest::newRow("claimed already")
        << "claimed" << 10.0 << 10.0 << "Поръчка  №7 вече е предявена за гаранционен отчет!";
    QTest::newRow("gives no warranty")
        << "plain supplier" << 10.0 << 10.0 << "Избраният доставчик не дава гаранция!";
    QTest::newRow("negative parts") << "ready" << -1.0 << 10.0 << range;
    QTest::newRow("beyond the ceiling") << "ready" << 10.0 << 1'000'000.01 << range;
    QTest::newRow("finer than hundredths") << "ready" << 10.005 << 10.0
                                           << "Сумата се въвежда с най-много два знака след "
                                              "десетичната запетая!";
    QTest::newRow("nothing claimed")
        << "ready" << 0.0 << 0.0 << "Въведете сума на претенцията, по-голяма от нула!";
}

void TestWarrantySettlements::claimRefusals() {
    QFETCH(QString, situation);
    QFETCH(double, parts);
    QFETCH(double, labour);
    QFETCH(QString, text);
    TestEnvironment env;
    auto db = env.newDatabase();
    qint64 giver = builders::warrantyGiver(*db);
    // These orders are made plainly: type 0 or 1 for the wrong warranty, or type 2 left in work,
    // so only readiness fails.
    if (situation == "type 0" || situation == "type 1" || situation == "in work") {
        builders::order(*db, {.id = 7,
                              .ready = situation != "in work",
                              .type = situation == "type 0"   ? 0
                                      : situation == "type 1" ? 1
                                                              : 2});
    } else if (situation != "missing") {
        // The other situations, except "missing", get a ready warranty order 7.
        warrantyOrder(*db, {{.name = "Петър", .lines = {30}}});
    }
    if (situation == "claimed")
        putUpForSettlement(*db, {7, giver, 50, 30}, kClaimed);
    // The order stays valid, but the claim names a supplier that gives no warranty.
    if (situation == "plain supplier")
        giver = builders::supplier(*db);
    const auto before = snapshot(*db);
    try {
        // The refusal is a ClaimRefused exception, and the snapshot check after it shows nothing
        // was written first.
        putUpForSettlement(*db, {7, giver, parts, labour}, kSettled);
        QFAIL("the claim was written");
    } catch (const ClaimRefused& e) {
        QCOMPARE(e.message(), text);
    }
    QCOMPARE(snapshot(*db), before);
}

void TestWarrantySettlements::acceptedAsClaimedClearsTheAccount() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const auto w = warrantyOrder(*db, {{.name = "Петър", .lines = {30}}});
    const qint64 id = putUpForSettlement(*db, {w.idPor, w.giver, 50, 30}, kClaimed);
    const auto earningsBefore = rows(*db, "SELECT * FROM paymClerks ORDER BY id");

    // Accepted 50 and 30, as claimed; the fourth field is the user stored with the cash row, here
    // 3.
    const SettlementResult r = settleClaim(*db, {id, 50, 30, 3}, kSettled);

    QCOMPARE(r.profit, 0.0);
    QVERIFY(r.corrections.isEmpty());
    QCOMPARE(rows(*db, "SELECT Data, Chas, Suma, idVal, Notes, UserID FROM kasa"),
             (QList<QVariantList>{
                 {"2026-04-14", "11:30:00", 80.0, 1, "Отчет гаранционна поръчка No7", 3}}));
    // The +80.00 repayment clears the −80.00 debt, so the balance ends at zero.
    QCOMPARE(rows(*db, "SELECT Data, Suma, Notes FROM payments WHERE Suma > 0"),
             (QList<QVariantList>{{"2026-04-14", 80.0, "Погасяване задължение по поръчка No7"}}));
    QCOMPARE(store::supplierBalances(*db, w.giver).leva, 0.0);
    // No correction is needed when the labour is accepted in full.
    QCOMPARE(rows(*db, "SELECT * FROM paymClerks ORDER BY id"), earningsBefore);
    // The day's warranty profit row is there, and holds what the parts differ by: nothing.
    QCOMPARE(count(*db, "SELECT count(*) FROM pech WHERE idNote = 4 AND Data = '2026-04-14'"), 1);
    QCOMPARE(warrantyProfit(*db, kSettled.date()), 0.0);
    const auto claim = loadClaim(*db, id);
    QVERIFY(claim->ready);
    // Settling marks the claim ready and stores the settlement day and the accepted amounts.
    QCOMPARE(claim->settled, kSettled.date());
    QCOMPARE(claim->acceptedParts, 50.0);
    QCOMPARE(claim->acceptedLabour, 30.0);
    QVERIFY(warrantyProblems(*db).isEmpty());
}

void TestWarrantySettlements::lowerLabourCorrectsAPercentageTechnician() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const auto w = warrantyOrder(*db, {{.name = "Петър", .percent = 40, .lines = {30}}});
    const qint64 id = putUpForSettlement(*db, {w.idPor, w.giver, 50, 30}, kClaimed);

    // Accepted parts 45 and labour 20, so the cash is 65.00.
    const SettlementResult r = settleClaim(*db, {id, 45, 20, 1}, kSettled);

    // 40% of the accepted 20.00 is 8.00; he had 30.00 for the order.
    QCOMPARE(corrections(*db), (QList<QVariantList>{{w.technicians[0], -22.0, 7, 4, 2026, false}}));
    // Parts 5.00 short of the claim; the labour profit is 20.00 - 8.00 = 12.00.
    QCOMPARE(r.profit, 7.0);
    QCOMPARE(warrantyProfit(*db, kSettled.date()), 7.0);
    QCOMPARE(rows(*db, "SELECT Suma FROM kasa"), (QList<QVariantList>{{65.0}}));
    QCOMPARE(rows(*db, "SELECT Suma, Notes FROM payments WHERE Data = '2026-04-14' ORDER BY id"),
             (QList<QVariantList>{{65.0, "Погасяване задължение по поръчка No7"},
                                  {15.0, "Корекция задължение по поръчка No7"}}));
    QCOMPARE(store::supplierBalances(*db, w.giver).leva, 0.0);
    QVERIFY(warrantyProblems(*db).isEmpty());
}

void TestWarrantySettlements::labourIsSharedAmongEveryTechnician() {
    TestEnvironment env;
    auto db = env.newDatabase();
    // Петър has two lines: all his earnings of the order count, not the first one.
    const auto w =
        warrantyOrder(*db, {{.name = "Петър", .percent = 40, .lines = {10, 20}},
                            {.name = "Георги", .percent = 0, .lines = {10}},
                            {.name = "Стоян", .percent = 50, .active = false, .lines = {10}}});
    const qint64 id = putUpForSettlement(*db, {w.idPor, w.giver, 50, 50}, kClaimed);

    const SettlementResult r = settleClaim(*db, {id, 50, 25, 1}, kSettled);

    QCOMPARE(r.corrections.size(), 3);
    QCOMPARE(r.corrections[0].acceptedLabour, 15.0);
    QCOMPARE(r.corrections[0].earned, 30.0);
    QCOMPARE(r.corrections[0].correction, -24.0);
    QCOMPARE(r.corrections[1].acceptedLabour, 5.0);
    // A technician with a 0% share is paid fixed amounts, so nothing is corrected.
    QCOMPARE(r.corrections[1].correction, 0.0); // paid by fixed amounts
    QCOMPARE(r.corrections[2].acceptedLabour, 5.0);
    // Стоян is inactive, so his share is listed but not corrected.
    QCOMPARE(r.corrections[2].correction, 0.0); // has left
    QCOMPARE(corrections(*db), (QList<QVariantList>{{w.technicians[0], -24.0, 7, 4, 2026, false}}));
    // 25.00 less than claimed, 24.00 less to pay out.
    QCOMPARE(r.profit, -1.0);
    QVERIFY(warrantyProblems(*db).isEmpty());
}

void TestWarrantySettlements::moreAcceptedThanClaimed() {
    TestEnvironment env;
    auto db = env.newDatabase();
    // Shares that do not divide evenly: the last technician gets what rounding left.
    const auto w = warrantyOrder(*db, {{.name = "Петър", .percent = 10, .lines = {10}},
                                       {.name = "Иван", .percent = 10, .lines = {10}},
                                       {.name = "Стоян", .percent = 10, .lines = {10}}});
    const qint64 id = putUpForSettlement(*db, {w.idPor, w.giver, 50, 30}, kClaimed);
    // Accepted labour 100 against 30 claimed, split three ways.
    const SettlementResult r = settleClaim(*db, {id, 50, 100, 1}, kSettled);
    QCOMPARE(r.corrections[0].acceptedLabour, 33.33);
    QCOMPARE(r.corrections[1].acceptedLabour, 33.33);
    QCOMPARE(r.corrections[2].acceptedLabour, 33.34);
    // 10% of 33.33 is 3.33, less the 10.00 each was credited.
    QCOMPARE(r.corrections[0].correction, -6.67);
    QCOMPARE(r.corrections[2].correction, -6.67);
    // Accepted 150 against 80 claimed is +70, plus the 3 × 6.67 no longer paid out.
    QCOMPARE(r.profit, 70.0 + 3 * 6.67);
    // The giver pays more than it owed: the account still ends at zero.
    QCOMPARE(rows(*db, "SELECT Suma, Notes FROM payments WHERE Data = '2026-04-14' ORDER BY id"),
             (QList<QVariantList>{{150.0, "Погасяване задължение по поръчка No7"},
                                  {-70.0, "Корекция задължение по поръчка No7"}}));
    QCOMPARE(store::supplierBalances(*db, w.giver).leva, 0.0);
    QVERIFY(warrantyProblems(*db).isEmpty());
}

void TestWarrantySettlements::settledClaimIsNotSettledAgain() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const auto w = warrantyOrder(*db, {{.name = "Петър", .lines = {30}}});
    const qint64 id = putUpForSettlement(*db, {w.idPor, w.giver, 50, 30}, kClaimed);
    settleClaim(*db, {id, 50, 30, 1}, kSettled);
    const auto before = snapshot(*db);
    try {
        // The second settlement is refused even with other amounts and another day.
        settleClaim(*db, {id, 40, 30, 1}, kSettled.addDays(1));
        QFAIL("settled twice");
    } catch (const ClaimRefused& e) {
        QCOMPARE(e.message(), QString("Гаранцията по поръчка №7 вече е отчетена!"));
    }
    QCOMPARE(snapshot(*db), before);
}

void TestWarrantySettlements::otherWorkstationSettledFirst() {
    TestEnvironment env;
    auto here = env.newDatabase();
    auto there = env.otherWorkstation();
    const auto w = warrantyOrder(*here, {{.name = "Петър", .percent = 40, .lines = {30}}});
    const qint64 id = putUpForSettlement(*here, {w.idPor, w.giver, 50, 30}, kClaimed);
    // Both workstations show the claim open; the other one settles it first.
    QVERIFY(!loadClaim(*here, id)->ready);
    // The other workstation accepts labour 20 first; this one's settlement, with 25, is refused.
    settleClaim(*there, {id, 50, 20, 2}, kSettled);
    QVERIFY_THROWS_EXCEPTION(ClaimRefused, settleClaim(*here, {id, 50, 25, 1}, kSettled));
    QCOMPARE(count(*here, "SELECT count(*) FROM kasa"), 1);
    QCOMPARE(corrections(*here).size(), 1);
    // The claim keeps the first settlement's amounts, and only one cash row and one correction
    // exist.
    QCOMPARE(loadClaim(*here, id)->acceptedLabour, 20.0);
    // Nor can the other workstation put the order up a second time.
    QCOMPARE(count(*here, "SELECT count(*) FROM otchet_warranties"), 1);
    // The order already has a claim, so putting it up again is refused from either workstation.
    QVERIFY_THROWS_EXCEPTION(ClaimRefused,
                             putUpForSettlement(*there, {w.idPor, w.giver, 50, 30}, kSettled));
    QVERIFY(warrantyProblems(*here).isEmpty());
}

void TestWarrantySettlements::settlementRefusals_data() {
    QTest::addColumn<double>("parts");
    QTest::addColumn<double>("labour");
    QTest::addColumn<QString>("text");
    const QString range = "Сумата трябва да е между 0 и 1 000 000 лв.!";
    QTest::newRow("negative parts") << -0.01 << 30.0 << range;
    QTest::newRow("negative labour") << 50.0 << -5.0 << range;
    QTest::newRow("beyond the ceiling") << 1'000'001.0 << 30.0 << range;
    // NaN fails the range check like a negative amount.
    QTest::newRow("not a number") << qQNaN() << 30.0 << range;
}

void TestWarrantySettlements::settlementRefusals() {
    QFETCH(double, parts);
    QFETCH(double, labour);
    QFETCH(QString, text);
    TestEnvironment env;
    auto db = env.newDatabase();
    const auto w = warrantyOrder(*db, {{.name = "Петър", .lines = {30}}});
    const qint64 id = putUpForSettlement(*db, {w.idPor, w.giver, 50, 30}, kClaimed);
    const auto before = snapshot(*db);
    try {
        settleClaim(*db, {id, parts, labour, 1}, kSettled);
        QFAIL("settled");
    } catch (const ClaimRefused& e) {
        QCOMPARE(e.message(), text);
    }
    QCOMPARE(snapshot(*db), before);
    // The same check without a database gives the same text, in leva.
    QCOMPARE(acceptedAmountRefusal(parts, labour, store::kLeva).value_or(""), text);
}

// Putting up posts its profit with an insert. Settling inserts when the day has no profit row yet,
// and updates it otherwise.
void TestWarrantySettlements::failureLeavesNothingWritten_data() {
    QTest::addColumn<bool>("settling");
    QTest::addColumn<bool>("profitRowExists");
    QTest::newRow("putting up, first profit of the day") << false << false;
    QTest::newRow("settling, first profit of the day") << true << false;
    QTest::newRow("settling, the day has profit") << true << true;
}

void TestWarrantySettlements::failureLeavesNothingWritten() {
    QFETCH(bool, settling);
    QFETCH(bool, profitRowExists);
    TestEnvironment env;
    auto db = env.newDatabase();
    const auto w = warrantyOrder(*db, {{.name = "Петър", .percent = 40, .lines = {30}}});
    const qint64 id = settling ? putUpForSettlement(*db, {w.idPor, w.giver, 50, 30}, kClaimed) : 0;
    // A profit row already on the settlement day makes the settlement update it, not insert one.
    if (profitRowExists)
        store::postProfit(*db, store::ProfitSource::WarrantyOrders, store::kLeva, 3,
                          kSettled.date());
    // The profit is written last: everything before it must go back.
    testing::refuseWrites(*db, "no_insert", "BEFORE INSERT ON pech", "pech is locked");
    testing::refuseWrites(*db, "no_update", "BEFORE UPDATE ON pech", "pech is locked");
    const auto before = snapshot(*db);
    try {
        if (settling)
            settleClaim(*db, {id, 45, 20, 1}, kSettled);
        else
            putUpForSettlement(*db, {w.idPor, w.giver, 50, 30}, kSettled);
        QFAIL("written despite the failure");
    } catch (const ClaimRefused&) {
        // A database failure must surface as DbError, not as a refusal.
        QFAIL("refused instead of failing");
    } catch (const store::DbError& e) {
        QVERIFY(e.message().contains("pech is locked"));
    }
    // Everything written before the profit was rolled back.
    QCOMPARE(snapshot(*db), before);
}

void TestWarrantySettlements::claimFilters_data() {
    QTest::addColumn<int>("filter");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QList<qint64>>("orders");
    // The open and all filters take no dates, so any value serves.
    const QDate any(2026, 1, 1);
    QTest::newRow("open") << int(ClaimFilter::Open) << any << any << QList<qint64>{11, 14};
    QTest::newRow("settled in January") << int(ClaimFilter::SettledInPeriod) << QDate(2026, 1, 1)
                                        << QDate(2026, 1, 31) << QList<qint64>{12};
    QTest::newRow("settled, both ends included")
        << int(ClaimFilter::SettledInPeriod) << QDate(2026, 1, 10) << QDate(2026, 2, 20)
        << QList<qint64>{12, 13};
    // The two settlements fall on 10 January and 20 February, so 11 January to 19 February
    // contains neither.
    QTest::newRow("settled, none in the period")
        << int(ClaimFilter::SettledInPeriod) << QDate(2026, 1, 11) << QDate(2026, 2, 19)
        << QList<qint64>{};
    QTest::newRow("all") << int(ClaimFilter::All) << any << any << QList<qint64>{11, 12, 13, 14};
}

void TestWarrantySettlements::claimFilters() {
    QFETCH(int, filter);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QList<qint64>, orders);
    TestEnvironment env;
    auto db = env.newDatabase();
    QList<qint64> claims;
    // Orders 11–14 are claimed at 80.00 each.
    for (qint64 order : {11, 12, 13, 14}) {
        const auto w = warrantyOrder(*db, {{.name = "Петър", .lines = {30}}}, order);
        claims << putUpForSettlement(*db, {order, w.giver, 50, 30}, kClaimed);
    }
    // Order 12 is settled on 10 January at 08:00 and order 13 on 20 February at 18:00. The
    // inclusive rows pass only if a day bound takes in the whole day.
    settleClaim(*db, {claims[1], 50, 30, 1}, QDateTime(QDate(2026, 1, 10), QTime(8, 0)));
    settleClaim(*db, {claims[2], 50, 30, 1}, QDateTime(QDate(2026, 2, 20), QTime(18, 0)));
    // Another giver's claims never show.
    const qint64 other = builders::warrantyGiver(*db, "Друг гарант");
    // Order 15 is built with the shared giver but claimed against the other one, so it belongs to
    // that supplier.
    warrantyOrder(*db, {{.name = "Петър", .lines = {30}}}, 15);
    putUpForSettlement(*db, {15, other, 50, 30}, kClaimed);

    // The shared giver, the first one marked Garant.
    const qint64 giver = loadClaim(*db, claims[0])->giverId;
    QSqlQuery q = claimRows(*db, giver, ClaimFilter(filter), {from, to});
    QList<qint64> listed;
    while (q.next()) {
        listed << q.value(ClaimOrder).toLongLong();
        const bool settled = store::boolFromDb(q.value(ClaimReady));
        QCOMPARE(q.value(ClaimTotal).toDouble(), 80.0);
        // The difference column stays empty until the claim is settled.
        QCOMPARE(q.value(ClaimDifference).isNull(), !settled);
    }
    QCOMPARE(listed, orders);
}

void TestWarrantySettlements::claimedOrderDoesNotGoBackToWork() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const auto w = warrantyOrder(*db, {{.name = "Петър", .lines = {30}}});
    putUpForSettlement(*db, {w.idPor, w.giver, 50, 30}, kClaimed);
    try {
        restoreToWork(*db, w.idPor);
        QFAIL("restored");
    } catch (const RestoreRefused& e) {
        // Restoring a claimed order to work is refused with claimedOrderText.
        QCOMPARE(e.message(), claimedOrderText(w.idPor));
    }
    QVERIFY(store::boolFromDb(db->scalar("SELECT ready FROM porychka WHERE idPor = 7")));
    // The order stays ready, and the technician's single earning for it stays.
    QCOMPARE(count(*db, "SELECT count(*) FROM paymClerks WHERE noPor = 7"), 1);
}

// An order made ready, and its technician's earning paid out, in leva; the books then moved to
// euro. Its claim is proposed, and settled, in euro throughout: the leva figures are taken over
// at the fixed rate, never read as euro.
void TestWarrantySettlements::levaOrderClaimedAndSettledInEuro() {
    TestEnvironment env;
    auto db = env.newDatabase();
    // The company's own data is saved before the changeover.
    shell::saveOwnData(*db, {"Фирма ООД", "1234567890", "123456789", "София", "Иван", "Сервиз Иван",
                             "София, ул. 1", "02 111"});
    const auto w = warrantyOrder(*db, {{.name = "Петър", .percent = 40, .lines = {50}}});
    // Order 8 shares the supplier and technician, and is then made paid.
    const auto other = warrantyOrder(*db, {{.name = "Петър", .lines = {50}}}, 8);
    builders::makePaid(*db, other.idPor);
    // The month's salary took the earnings: they stay in leva.
    db->exec("UPDATE paymClerks SET payed = true");
    // Dates are taken from the real clock because the changeover runs on today, and the claim must
    // come before it.
    const QDateTime yesterday(QDate::currentDate().addDays(-1), QTime(9, 0));
    const qint64 id = putUpForSettlement(*db, {w.idPor, w.giver, 50, 50}, yesterday);
    finance::changeOverToEuro(*db, QDate::currentDate(), 1);

    // The paid order's labour, credited 50 лв., is proposed as 25,56 EUR.
    QCOMPARE(proposeClaim(*db, other.idPor).labour, 25.56);

    // The converted claim: parts 25,56 and labour 25,56 EUR. The giver accepts the parts and
    // 20,00 for the labour: 40% of it is 8,00, and he had 50 лв. = 25,56 EUR for the order.
    const QDateTime now = QDateTime::currentDateTime();
    const SettlementResult r = settleClaim(*db, {id, 25.56, 20, 1}, now);
    QCOMPARE(r.corrections.size(), 1);
    // 40% of the accepted 20.00 is 8.00 against the 25.56 he earned, so −17.56 in euro, though the
    // earning was booked in leva.
    QCOMPARE(r.corrections[0].correction, -17.56);
    QCOMPARE(rows(*db, "SELECT suma FROM paymClerks WHERE notes = 'Корекция гаранционна поръчка'"),
             (QList<QVariantList>{{-17.56}}));
    // The labour profit is 20,00 - 8,00 = 12,00 against the 25,56 claimed and the 25,56 paid.
    QCOMPARE(r.profit, 12.0);
    // The profit is summed over the day's idVal 3 rows, where the euro books put it.
    QCOMPARE(db->scalar("SELECT sum(Pech) FROM pech WHERE idNote = 4 AND idVal = 3 AND Data = :d",
                        {{"d", now.date()}})
                 .toDouble(),
             12.0);
    // The account's 100 лв. went over whole, the claim's parts and labour one by one: a cent
    // apart at most.
    QCOMPARE(store::supplierBalances(*db, w.giver).leva, 0.0);
    // 100 лв. converted whole is 51.13 EUR, while the claim's halves gave 25.56 + 25.56 = 51.12.
    QVERIFY(std::abs(store::supplierBalances(*db, w.giver).eur) <= 0.01);
    QVERIFY(warrantyProblems(*db).isEmpty());
}

// Each row alters the books left by a claim of 50/30 settled at 45/20, and names the problem the
// consistency check must report.
void TestWarrantySettlements::consistencyCheckFindsTamperedBooks_data() {
    QTest::addColumn<QString>("tampering");
    QTest::addColumn<QString>("problem");
    QTest::newRow("cash twice")
        << "INSERT INTO kasa (Data, Chas, Suma, idVal, Notes, UserID) VALUES ('2026-04-14', "
           "'12:00:00', 65, 1, 'Отчет гаранционна поръчка No7', 1)"
        << "Гаранция по поръчка №7: 2 записа \"каса\" вместо 1";
    QTest::newRow("repayment lost")
        << "DELETE FROM payments WHERE Notes = 'Погасяване задължение по поръчка No7'"
        << "Гаранция по поръчка №7: 0 записа \"погасяване\" вместо 1";
    QTest::newRow("correction of another amount")
        << "UPDATE payments SET Suma = 10 WHERE Notes = 'Корекция задължение по поръчка No7'"
        << "Гаранция по поръчка №7: \"корекция задължение\" е 10,00 вместо 15,00";
    QTest::newRow("profit changed")
        << "UPDATE pech SET Pech = Pech + 1 WHERE Data = '2026-04-14'"
        << "Печалба от гаранционни поръчки на 14.04.2026: 8,00 вместо 7,00";
    QTest::newRow("claim without its debt")
        << "DELETE FROM payments WHERE Suma < 0"
        << "Гаранция по поръчка №7: 0 записа \"претенция\" вместо 1";
}

void TestWarrantySettlements::consistencyCheckFindsTamperedBooks() {
    QFETCH(QString, tampering);
    QFETCH(QString, problem);
    TestEnvironment env;
    auto db = env.newDatabase();
    const auto w = warrantyOrder(*db, {{.name = "Петър", .percent = 40, .lines = {30}}});
    const qint64 id = putUpForSettlement(*db, {w.idPor, w.giver, 50, 30}, kClaimed);
    // Settled at 45/20: cash 65, correction 15, and a 7.00 profit on 14 April.
    settleClaim(*db, {id, 45, 20, 1}, kSettled);
    QVERIFY(warrantyProblems(*db).isEmpty());
    db->exec(tampering);
    // The problem list must contain the expected message; on failure the whole list is printed.
    QVERIFY2(warrantyProblems(*db).contains(problem), qPrintable(warrantyProblems(*db).join('\n')));
}

QTEST_GUILESS_MAIN(TestWarrantySettlements)
#include "test_warranty_settlements.moc"
