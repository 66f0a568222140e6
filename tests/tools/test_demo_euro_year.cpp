#include "finance/euro_changeover.h"
#include "secondhand/consignment.h"
#include "store/database.h"
#include "store/ledger_balances.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "store/sql_values.h"
#include "support/test_environment.h"
#include "tools/demo_check.h"
#include "tools/demo_generator.h"

#include <QSqlQuery>
#include <QTest>
#include <cmath>
#include <map>

using testing::TestEnvironment;

namespace {

// What the changeover must carry over, read from the books on either side of it.
struct Books {
    // (ledger, partner, currency) -> balance
    std::map<std::tuple<QString, qint64, int>, double> balances;
    std::map<qint64, std::pair<double, int>> purchasePrices; // part -> (price, currency)
    std::map<qint64, double> unpaidEarnings;                 // earning id -> amount
    std::map<qint64, double> openOrders;                     // order -> total
    std::map<qint64, double> openOrderDiscounts;             // order -> fee + lines - total
    double stockValueInEuro = 0; // leva at the fixed rate, dollars left out
};

std::map<qint64, double> amountsBy(store::Database& db, const QString& sql) {
    std::map<qint64, double> amounts;
    QSqlQuery q = db.exec(sql, {{QStringLiteral("no"), false}});
    while (q.next())
        amounts[q.value(0).toLongLong()] = store::amountFromDb(q.value(1));
    return amounts;
}

Books readBooks(store::Database& db) {
    Books books;
    QSqlQuery b =
        db.exec(QStringLiteral("SELECT ledger, partner, idVal, total FROM ledger_balances"));
    while (b.next())
        books.balances[{b.value(0).toString(), b.value(1).toLongLong(), b.value(2).toInt()}] =
            store::amountFromDb(b.value(3));
    QSqlQuery p = db.exec(QStringLiteral("SELECT id, inPrice, coalesce(ipVal, 1), "
                                         "coalesce(amnt, 0) FROM parts"));
    while (p.next()) {
        const double price = store::amountFromDb(p.value(1));
        const int currency = p.value(2).toInt();
        books.purchasePrices[p.value(0).toLongLong()] = {price, currency};
        if (currency != store::kUsd)
            books.stockValueInEuro +=
                p.value(3).toInt() *
                (currency == store::kLeva ? price / store::kLevaPerEuro : price);
    }
    books.unpaidEarnings = amountsBy(
        db, QStringLiteral("SELECT id, suma FROM paymClerks WHERE payed IS NULL OR payed = :no"));
    books.openOrders = amountsBy(
        db,
        QStringLiteral("SELECT idPor, sumall FROM porychka WHERE payed IS NULL OR payed = :no"));
    books.openOrderDiscounts =
        amountsBy(db, QStringLiteral("SELECT idPor, coalesce(taksa, 0) + coalesce(sumparts, 0) + "
                                     "coalesce(sumtrud, 0) - coalesce(sumall, 0) FROM porychka "
                                     "WHERE payed IS NULL OR payed = :no"));
    return books;
}

double balanceOf(const Books& books, const QString& ledger, qint64 partner, int currency) {
    const auto it = books.balances.find({ledger, partner, currency});
    return it == books.balances.end() ? 0 : it->second;
}

} // namespace

// A small workshop lives a year through the program's own operations and moves its books to euro
// on the first of June, a Monday that also brings the monthly settlements and salaries.
class TestDemoEuroYear : public QObject {
    Q_OBJECT

private slots:
    void aYearAcrossTheChangeoverKeepsEveryBookStraight();
    void aYearInLevaHasNoCurrencyMarks();
};

void TestDemoEuroYear::aYearAcrossTheChangeoverKeepsEveryBookStraight() {
    TestEnvironment env;
    auto db = env.newFileDatabase();
    const QDate euroDay(2026, 6, 1);
    Books before;
    Books after;
    demo::DemoOptions options;
    options.years = 1;
    options.ordersPerDay = 4;
    options.parts = 300;
    options.lastDay = QDate(2026, 12, 13);
    options.euroSince = euroDay;
    options.aroundChangeover = [&](bool done) { (done ? after : before) = readBooks(*db); };
    demo::generateDemo(*db, options);

    QCOMPARE(store::euroSince(*db), std::optional<QDate>(euroDay));
    QVERIFY2(!before.balances.empty() && !before.openOrders.empty() &&
                 !before.unpaidEarnings.empty(),
             "the changeover found a workshop with money, open orders and earnings owed");

    // The till and every account: leva gone, their worth in euro beside what was held in euro.
    int levaBalances = 0;
    for (const auto& [key, leva] : before.balances) {
        const auto& [ledger, partner, currency] = key;
        if (currency != store::kLeva || std::abs(leva) < 0.005)
            continue;
        ++levaBalances;
        QCOMPARE(balanceOf(after, ledger, partner, store::kLeva), 0.0);
        QCOMPARE(balanceOf(after, ledger, partner, store::kEur),
                 balanceOf(before, ledger, partner, store::kEur) + store::levaToEuro(leva));
        QCOMPARE(balanceOf(after, ledger, partner, store::kUsd),
                 balanceOf(before, ledger, partner, store::kUsd));
    }
    QVERIFY(levaBalances > 3);

    // Stock: leva prices at the fixed rate, foreign ones untouched; its worth the same to the
    // cent per unit.
    for (const auto& [part, price] : before.purchasePrices) {
        const auto& [amount, currency] = after.purchasePrices.at(part);
        if (price.second == store::kLeva) {
            QCOMPARE(currency, int(store::kEur));
            QCOMPARE(amount, store::levaToEuro(price.first));
        } else {
            QCOMPARE(currency, price.second);
            QCOMPARE(amount, price.first);
        }
    }
    const double units = db->scalar(QStringLiteral("SELECT sum(amnt) FROM parts")).toDouble();
    QVERIFY(std::abs(after.stockValueInEuro - before.stockValueInEuro) <= 0.005 * units + 0.01);

    // What is owed to the technicians goes up to the cent. An open order's total is its fee
    // and lines, each converted half-up, less its converted discount: the cents of separate
    // roundings away from its total converted whole, but its parts add up to it.
    QCOMPARE(after.unpaidEarnings.size(), before.unpaidEarnings.size());
    for (const auto& [id, leva] : before.unpaidEarnings)
        QCOMPARE(after.unpaidEarnings.at(id), store::levaToEuroOwed(leva));
    QCOMPARE(after.openOrders.size(), before.openOrders.size());
    for (const auto& [id, leva] : before.openOrders) {
        const double discount =
            store::levaToEuro(store::roundMoney(before.openOrderDiscounts.at(id)));
        QCOMPARE(store::roundMoney(after.openOrderDiscounts.at(id)), discount);
        QVERIFY2(std::abs(after.openOrders.at(id) - store::levaToEuro(leva)) < 0.1,
                 qPrintable(QString::number(id)));
    }

    // Half a year later: every posting since the changeover was in euro or dollars, and every
    // check of the books holds (each day's profit, the accounts, salaries, contracts, claims,
    // consignment, the pairs and the marks).
    for (const char* ledger : {"kasa", "payments", "payClient", "pech"}) {
        const qint64 leva =
            db->scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE idVal = :leva "
                                      "AND Data > :day")
                           .arg(QLatin1String(ledger)),
                       {{QStringLiteral("leva"), store::kLeva}, {QStringLiteral("day"), euroDay}})
                .toLongLong();
        QVERIFY2(leva == 0, ledger);
    }
    QVERIFY(db->scalar(QStringLiteral("SELECT count(*) FROM porychka WHERE payed = :t AND "
                                      "payDate > :day"),
                       {{QStringLiteral("t"), true}, {QStringLiteral("day"), euroDay}})
                .toLongLong() > 100);
    // What was done in leva and undone or finished in euro is among the books the check
    // passes: a second-hand sale cancelled whole, a claim put up in leva and settled in euro.
    QVERIFY(db->scalar(QStringLiteral("SELECT count(*) FROM sndSales s WHERE s.Data < :day AND "
                                      "s.refunded > 0 AND NOT EXISTS (SELECT 1 FROM sndhand a "
                                      "WHERE a.saleDog = s.saleDog AND a.saled = :yes)"),
                       {{QStringLiteral("day"), euroDay}, {QStringLiteral("yes"), true}})
                .toLongLong() > 0);
    QVERIFY(db->scalar(QStringLiteral("SELECT count(*) FROM kasa WHERE Notes = :n AND idVal = :e "
                                      "AND Data >= :day"),
                       {{QStringLiteral("n"), secondhand::cancelCashText()},
                        {QStringLiteral("e"), store::kEur},
                        {QStringLiteral("day"), euroDay}})
                .toLongLong() > 0);
    QVERIFY(db->scalar(QStringLiteral("SELECT count(*) FROM otchet_warranties w WHERE w.ready = "
                                      ":yes AND w.otchDate >= :day AND EXISTS (SELECT 1 FROM "
                                      "payments p WHERE p.idDost = w.idDost AND p.idVal = :leva "
                                      "AND p.Data < :day AND p.Notes = 'Гаранционна претенция "
                                      "по поръчка No' || w.idPor)"),
                       {{QStringLiteral("day"), euroDay},
                        {QStringLiteral("yes"), true},
                        {QStringLiteral("leva"), store::kLeva}})
                .toLongLong() > 0);
    // An invoice issued in leva and cancelled in euro, its leva payments billed again in euro.
    QVERIFY(db->scalar(QStringLiteral("SELECT count(*) FROM FactData WHERE data < :day AND "
                                      "coalesce(Deleted, '') <> ''"),
                       {{QStringLiteral("day"), euroDay}})
                .toLongLong() > 0);
    QVERIFY(db->scalar(QStringLiteral("SELECT count(*) FROM invoicedPayments i JOIN FactData f ON "
                                      "f.FactNo = i.FactNo WHERE coalesce(f.Deleted, '') = '' AND "
                                      "f.data >= :day AND %1 = :leva")
                           .arg(store::rowCurrencySql(euroDay, QStringLiteral("i.natVal"),
                                                      QStringLiteral("i.data"))),
                       {{QStringLiteral("day"), euroDay}, {QStringLiteral("leva"), store::kLeva}})
                .toLongLong() > 0);
    const QStringList problems = demo::checkConsistency(*db);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));

    // A pair two cents off is noticed.
    db->exec(QStringLiteral("UPDATE kasa SET Suma = Suma + 0.02 WHERE Notes = :n AND idVal = :e"),
             {{QStringLiteral("n"), finance::kChangeoverNote}, {QStringLiteral("e"), store::kEur}});
    QVERIFY(demo::checkConsistency(*db).join(QLatin1Char('\n')).contains(QLatin1String("kasa 0")));

    // So are the ways the leva of those cases were once read as euro: leva payments billed at
    // their figure in euro, a cancelled leva sale paying back less than it took in.
    db->exec(QStringLiteral("UPDATE FactData SET EndSum = (SELECT sum(i.suma) FROM "
                            "invoicedPayments i WHERE i.FactNo = FactData.FactNo) WHERE id IN "
                            "(SELECT f.id FROM FactData f JOIN invoicedPayments i ON i.FactNo = "
                            "f.FactNo WHERE f.data >= :day AND i.data < :day)"),
             {{QStringLiteral("day"), euroDay}});
    db->exec(QStringLiteral("UPDATE sndSales SET refunded = refunded / 2 WHERE Data < :day AND "
                            "refunded > 0"),
             {{QStringLiteral("day"), euroDay}});
    const QString tampered = demo::checkConsistency(*db).join(QLatin1Char('\n'));
    QVERIFY2(tampered.contains(QLatin1String("its payments")), qPrintable(tampered));
    QVERIFY2(tampered.contains(QLatin1String("cancelled whole")), qPrintable(tampered));
}

// The same workshop without the changeover: nothing is marked, and the check agrees.
void TestDemoEuroYear::aYearInLevaHasNoCurrencyMarks() {
    TestEnvironment env;
    auto db = env.newFileDatabase();
    demo::DemoOptions options;
    options.years = 1;
    options.ordersPerDay = 3;
    options.parts = 200;
    options.lastDay = QDate(2026, 12, 13);
    bool told = false;
    options.aroundChangeover = [&](bool) { told = true; };
    demo::generateDemo(*db, options);
    QVERIFY(!told);
    QVERIFY(!store::euroSince(*db));
    const QStringList problems = demo::checkConsistency(*db);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));

    // A mark in a workshop that keeps leva is noticed.
    db->exec(QStringLiteral("UPDATE porychka SET natVal = :e WHERE idPor = (SELECT min(idPor) "
                            "FROM porychka)"),
             {{QStringLiteral("e"), store::kEur}});
    QVERIFY(
        demo::checkConsistency(*db).join(QLatin1Char('\n')).contains(QLatin1String("porychka")));
}

QTEST_GUILESS_MAIN(TestDemoEuroYear)
#include "test_demo_euro_year.moc"
