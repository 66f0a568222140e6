// Two workstations at work at the same moment, each on its own connection in its own thread,
// for a fixed number of rounds: what one of them does must never let the other write a
// duplicate number, a second payment or stock below zero. Runs on the file and, when the
// tests are given a server, on the server.
#include "orders/order_payment.h"
#include "orders/order_registration.h"
#include "sales/counter_sale.h"
#include "support/builders.h"
#include "support/table_reading.h"
#include "support/test_environment.h"

#include <QSet>
#include <QTest>
#include <functional>
#include <thread>

using testing::count;
using testing::TestEnvironment;

namespace {

constexpr int kRounds = 25;

// What one workstation did, gathered in its thread and compared in the test's.
struct Tally {
    QList<qint64> numbers;
    int succeeded = 0;
    int refused = 0;
    QStringList errors;
};

// Runs work(db, workstation, tally) on two connections at once.
std::array<Tally, 2>
onTwoWorkstations(TestEnvironment& env,
                  const std::function<void(store::Database&, int, Tally&)>& work) {
    std::array<Tally, 2> tallies;
    auto run = [&](int workstation) {
        try {
            auto db = env.otherWorkstation();
            work(*db, workstation, tallies[workstation]);
        } catch (const std::exception& e) {
            tallies[workstation].errors << QString::fromUtf8(e.what());
        }
    };
    std::thread first(run, 0);
    std::thread second(run, 1);
    first.join();
    second.join();
    return tallies;
}

} // namespace

class TestConcurrentWorkstations : public QObject {
    Q_OBJECT
private slots:
    void registrationsNeverShareANumber();
    void anOrderIsPaidOnce();
    void stockNeverGoesBelowZero();
};

void TestConcurrentWorkstations::registrationsNeverShareANumber() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const auto tallies = onTwoWorkstations(env, [](store::Database& db, int, Tally& tally) {
        for (int round = 0; round < kRounds; ++round) {
            // Both propose the number their window shows: the largest plus one.
            const qint64 proposed =
                db.scalar("SELECT coalesce(max(idPor), 0) + 1 FROM porychka").toLongLong();
            tally.numbers << orders::registerOrder(db, builders::completeOrder(), proposed,
                                                   QDate(2026, 12, 13))
                                 .number;
        }
    });
    QSet<qint64> distinct;
    for (const Tally& t : tallies) {
        QCOMPARE(t.errors, QStringList());
        for (qint64 n : t.numbers)
            distinct.insert(n);
    }
    QCOMPARE(distinct.size(), 2 * kRounds);
    QCOMPARE(count(*db, "SELECT count(*) FROM porychka"), 2 * kRounds);
    QCOMPARE(count(*db, "SELECT count(DISTINCT idPor) FROM porychka"), 2 * kRounds);
}

void TestConcurrentWorkstations::anOrderIsPaidOnce() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 technician = builders::employee(*db);
    QList<qint64> ready;
    for (int i = 1; i <= kRounds; ++i) {
        const qint64 number = builders::registeredOrder(*db, builders::completeOrder(), i);
        builders::labourLine(*db, number, {.clientPrice = 40, .technician = technician});
        builders::makeReady(*db, number);
        ready << number;
    }
    const double tillBefore = db->scalar("SELECT coalesce(sum(Suma), 0) FROM kasa").toDouble();
    const auto tallies =
        onTwoWorkstations(env, [&ready](store::Database& db, int workstation, Tally& tally) {
            // One goes from the first order, the other from the last: they meet in the middle and
            // both try every order.
            for (int i = 0; i < ready.size(); ++i) {
                const qint64 number = ready[workstation == 0 ? i : ready.size() - 1 - i];
                // Each reads the order as its payment window would, then pays.
                if (orders::payOrder(db, builders::paymentInput(db, number)).paid) {
                    ++tally.succeeded;
                    tally.numbers << number;
                } else {
                    ++tally.refused;
                }
            }
        });
    QSet<qint64> paid;
    for (const Tally& t : tallies) {
        QCOMPARE(t.errors, QStringList());
        for (qint64 n : t.numbers) {
            QVERIFY2(!paid.contains(n), qPrintable(QString("order %1 paid twice").arg(n)));
            paid.insert(n);
        }
    }
    QCOMPARE(paid.size(), kRounds);
    QCOMPARE(tallies[0].refused + tallies[1].refused, kRounds);
    QCOMPARE(count(*db, "SELECT count(*) FROM porychka WHERE payed = :yes", {{"yes", true}}),
             kRounds);
    // Each order's money reached the till once.
    QCOMPARE(db->scalar("SELECT coalesce(sum(Suma), 0) FROM kasa").toDouble() - tillBefore,
             40.0 * kRounds);
}

void TestConcurrentWorkstations::stockNeverGoesBelowZero() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const int inStock = kRounds + kRounds / 2; // less than the two try to sell together
    const qint64 part = builders::part(*db, {.amount = inStock, .inPrice = 10.0});
    const auto tallies = onTwoWorkstations(env, [part](store::Database& db, int, Tally& tally) {
        for (int round = 0; round < kRounds; ++round) {
            const auto refusal = sales::recordCounterSale(
                db, {.partId = part, .price = 15.0, .count = 1}, 1, std::nullopt,
                QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
            refusal ? ++tally.refused : ++tally.succeeded;
        }
    });
    for (const Tally& t : tallies)
        QCOMPARE(t.errors, QStringList());
    QCOMPARE(tallies[0].succeeded + tallies[1].succeeded, inStock);
    QCOMPARE(tallies[0].refused + tallies[1].refused, 2 * kRounds - inStock);
    QCOMPARE(testing::stockOf(*db, part), 0);
    QCOMPARE(count(*db, "SELECT count(*) FROM sprSales"), inStock);
    QCOMPARE(db->scalar("SELECT sum(Suma) FROM kasa").toDouble(), 15.0 * inStock);
}

QTEST_MAIN(TestConcurrentWorkstations)
#include "test_concurrent_workstations.moc"
