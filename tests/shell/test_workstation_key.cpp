#include "shell/session.h"
#include "shell/user_settings.h"
#include "store/database.h"
#include "support/test_environment.h"

#include <QSettings>
#include <QSqlQuery>
#include <QTest>

using testing::TestEnvironment;

namespace {

// Each computer's own values, kept apart as two profiles on two computers are.
QSettings valuesOf(TestEnvironment& env, const QString& computer) {
    return QSettings(env.path(computer + ".ini"), QSettings::IniFormat);
}

void addPendingLine(store::Database& db, const QString& station, int part) {
    db.exec("INSERT INTO tmpSales (station, idPart, Price, idVal, amnt) "
            "VALUES (:station, :part, 10, 1, 1)",
            {{"station", station}, {"part", part}});
}

QList<int> pendingLinesOf(store::Database& db, const QString& station) {
    QList<int> parts;
    QSqlQuery q = db.exec("SELECT idPart FROM tmpSales WHERE station = :station ORDER BY idPart",
                          {{"station", station}});
    while (q.next())
        parts << q.value(0).toInt();
    return parts;
}

} // namespace

class TestWorkstationKey : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theKeyIsTheComputersOwn();
    void pendingReceiptLinesMoveToTheComputersKeyOnce();
};

// Two computers that share one user's values (a roaming profile, or the values copied to set up
// the second computer) get keys of their own; one computer keeps its key whatever its values.
void TestWorkstationKey::theKeyIsTheComputersOwn() {
    TestEnvironment env;
    QSettings shared = valuesOf(env, "roaming");
    shared.setValue(shell::keys::workstation, "3f2c1a9e-0000-4000-8000-000000000001");
    const QString first = shell::workstationKey(shared, "machine-one");
    const QString second = shell::workstationKey(shared, "machine-two");
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    QVERIFY(first != second);
    QVERIFY(first.size() <= 40); // as the tables keep it
    // The same computer under another user's values.
    QSettings otherUser = valuesOf(env, "other-user");
    QCOMPARE(shell::workstationKey(otherUser, "machine-one"), first);
    QCOMPARE(shell::workstationKey(shared, "machine-one"), first);

    // A system without an id of its machine: a key made once and kept in the values.
    QSettings bare = valuesOf(env, "bare");
    const QString kept = shell::workstationKey(bare, {});
    QVERIFY(!kept.isEmpty());
    QCOMPARE(shell::workstationKey(bare, {}), kept);
    QCOMPARE(bare.value(shell::keys::workstation).toString(), kept);
    QVERIFY(kept != first);
}

// The goods receipt a workstation left unfinished under the key of its values comes back on
// that computer after the key became the computer's own; the other computer sharing those
// values does not take it as well, nor lines an older program writes under the old key later.
void TestWorkstationKey::pendingReceiptLinesMoveToTheComputersKeyOnce() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const QString oldKey = "3f2c1a9e-0000-4000-8000-000000000001";
    QSettings shared = valuesOf(env, "roaming");
    shared.setValue(shell::keys::workstation, oldKey);
    addPendingLine(*db, oldKey, 1);
    addPendingLine(*db, oldKey, 2);
    addPendingLine(*db, "another-workstation", 3);

    const QString first = shell::takeWorkstationKey(*db, shared, "machine-one");
    QCOMPARE(first, shell::workstationKey(shared, "machine-one"));
    QCOMPARE(pendingLinesOf(*db, first), (QList<int>{1, 2}));
    QCOMPARE(pendingLinesOf(*db, oldKey), QList<int>{});
    QCOMPARE(pendingLinesOf(*db, "another-workstation"), QList<int>{3});

    // An older program on the second computer still writes under the old key.
    addPendingLine(*db, oldKey, 4);
    const QString second = shell::takeWorkstationKey(*db, shared, "machine-two");
    QVERIFY(second != first);
    QCOMPARE(pendingLinesOf(*db, second), QList<int>{});
    QCOMPARE(pendingLinesOf(*db, first), (QList<int>{1, 2}));
    QCOMPARE(pendingLinesOf(*db, oldKey), QList<int>{4});
    // Nor does the first computer take it at its next start.
    QCOMPARE(shell::takeWorkstationKey(*db, shared, "machine-one"), first);
    QCOMPARE(pendingLinesOf(*db, first), (QList<int>{1, 2}));

    // A system without an id of its machine keeps the key of its values and its lines.
    QSettings bare = valuesOf(env, "bare");
    bare.setValue(shell::keys::workstation, "bare-key");
    addPendingLine(*db, "bare-key", 5);
    QCOMPARE(shell::takeWorkstationKey(*db, bare, {}), QString("bare-key"));
    QCOMPARE(pendingLinesOf(*db, "bare-key"), QList<int>{5});
}

QTEST_MAIN(TestWorkstationKey)
#include "test_workstation_key.moc"
