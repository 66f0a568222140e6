/*
 * Tests how a workstation finds the others working on the same data, from the program-window marks
 * each one keeps in the database with a last-seen time. Marks written through
 * `env.otherWorkstation()` show up when read through `db`, so both handles reach one database. A
 * mark counts only while it is younger than `shell::kMarkStaleSeconds`, belongs to the program
 * window and is not the asking station's own. `refusalWhileOthersPresent` builds on that list to
 * name whoever blocks a job, and `serverAdvice` combines it with the file system's type name.
 */
#include "shell/open_windows.h"
#include "shell/workstation_presence.h"
#include "store/database.h"
#include "support/test_environment.h"

#include <QTest>

using testing::TestEnvironment;

namespace {

// A workstation's program mark, last refreshed that many seconds ago.
void running(store::Database& db, const QString& station, const QString& name, int secondsAgo,
             const QString& window = shell::kProgramWindow) {
    // The time of the mark is counted back from now, so a test can place a mark just inside or
    // just past the stale limit.
    const QDateTime seen = QDateTime::currentDateTime().addSecs(-secondsAgo);
    // The opening time is set an hour before the last-seen time, so the two times of a mark never
    // coincide.
    shell::markWindowOpen(db, window, {station, name, seen.addSecs(-3600), seen});
}

// Keeps the order the query returned, so comparing these lists checks the ordering as well as the
// members.
QStringList stationsIn(const QList<shell::PresentWorkstation>& present) {
    QStringList stations;
    for (const shell::PresentWorkstation& other : present)
        stations << other.station;
    return stations;
}

} // namespace

class TestWorkstationPresence : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void onlyOtherRunningWorkstationsArePresent();
    void theRefusalNamesEveryWorkstationPresent();
    void aFileOnAShareOrOfSeveralComputersRecommendsAServer_data();
    void aFileOnAShareOrOfSeveralComputersRecommendsAServer();
};

// Five marks, one per case: B is fresh, C is nearly stale, D is past the limit, A is the asking
// station itself, and E has only a salary-window mark. Only B and C may be listed.
void TestWorkstationPresence::onlyOtherRunningWorkstationsArePresent() {
    TestEnvironment env;
    auto db = env.newDatabase();
    auto other = env.otherWorkstation();
    running(*other, "station-B", "Каса-2", 30);
    running(*other, "station-C", "Склад", shell::kMarkStaleSeconds - 20);
    // Stopped without its exit: its mark went stale.
    running(*other, "station-D", "Офис", shell::kMarkStaleSeconds + 60);
    // This workstation itself, and another that only has its salary window's mark.
    running(*db, "station-A", "Сервиз", 0);
    running(*other, "station-E", "Счетоводство", 0, shell::kSalaryWindow);

    // C has been running longer than B, so it comes first.
    const auto present = shell::otherWorkstationsPresent(*db, "station-A");
    // The one running longest first.
    QCOMPARE(stationsIn(present), (QStringList{"station-C", "station-B"}));
    QCOMPARE(present.at(1).stationName, QString("Каса-2"));
    // The mark was written 30 seconds back; 29 leaves room for a second lost to rounding.
    QVERIFY(present.at(1).seenAt.secsTo(QDateTime::currentDateTime()) >= 29);
    // Seen from the other side, this workstation is present.
    QVERIFY(stationsIn(shell::otherWorkstationsPresent(*other, "station-B")).contains("station-A"));
    // A moment later the one nearly stale is gone too.
    const QDateTime later = QDateTime::currentDateTime().addSecs(60);
    // Sixty seconds on, C's mark is `kMarkStaleSeconds + 40` seconds old, so only B remains.
    QCOMPARE(stationsIn(shell::otherWorkstationsPresent(*db, "station-A", later)),
             QStringList{"station-B"});
}

// The refusal starts with the name of the job passed in, and names each present station in quotes.
void TestWorkstationPresence::theRefusalNamesEveryWorkstationPresent() {
    TestEnvironment env;
    auto db = env.newDatabase();
    // With nobody else present there is no refusal: the optional is empty.
    QVERIFY(!shell::refusalWhileOthersPresent(*db, "station-A", "Възстановяването"));
    running(*db, "station-B", "Каса-2", 10);
    const auto one = shell::refusalWhileOthersPresent(*db, "station-A", "Възстановяването");
    QVERIFY(one);
    QVERIFY2(one->startsWith("Възстановяването не може да започне"), qPrintable(*one));
    QVERIFY2(one->contains("работи на работно място „Каса-2“"), qPrintable(*one));
    // A station with an empty name is shown by its key. With two stations the wording switches to
    // the plural.
    running(*db, "station-C", "", 10); // a computer without a name: its key
    const auto two = shell::refusalWhileOthersPresent(*db, "station-A", "Изчистването на данни");
    QVERIFY(two);
    QVERIFY2(two->startsWith("Изчистването на данни не може да започне"), qPrintable(*two));
    QVERIFY2(two->contains("работни места „Каса-2“"), qPrintable(*two));
    QVERIFY2(two->contains("„station-C“"), qPrintable(*two));
}

// Each row gives a mount type name, whether a second computer is running, and the fragments the
// advice must contain. An empty list means no advice is expected.
void TestWorkstationPresence::aFileOnAShareOrOfSeveralComputersRecommendsAServer_data() {
    QTest::addColumn<QByteArray>("fileSystem");
    QTest::addColumn<bool>("otherComputer");
    QTest::addColumn<QStringList>("said");
    QTest::newRow("local disk, alone") << QByteArray("ext4") << false << QStringList{};
    QTest::newRow("local disk, another computer")
        << QByteArray("ext4") << true << QStringList{"работят и други компютри: „Каса-2“"};
    QTest::newRow("NFS share") << QByteArray("nfs4") << false
                               << QStringList{"мрежова папка (nfs4)"};
    QTest::newRow("Windows share, another computer")
        << QByteArray("cifs") << true
        << QStringList{"мрежова папка (cifs)", "работят и други компютри"};
    QTest::newRow("SSH mount") << QByteArray("fuse.sshfs") << false << QStringList{"мрежова папка"};
}

// Station A marks itself as running, so only B, when added, counts as another computer.
void TestWorkstationPresence::aFileOnAShareOrOfSeveralComputersRecommendsAServer() {
    QFETCH(QByteArray, fileSystem);
    QFETCH(bool, otherComputer);
    QFETCH(QStringList, said);
    TestEnvironment env;
    auto db = env.newDatabase();
    running(*db, "station-A", "Сервиз", 0);
    if (otherComputer)
        running(*db, "station-B", "Каса-2", 30);
    const auto advice = shell::serverAdvice(*db, "station-A", fileSystem);
    // A database reached through a server never gets advice, whatever the row expects.
    if (db->isOnServer() || said.isEmpty()) {
        // A database on a server is where several computers belong already.
        QVERIFY2(!advice, qPrintable(advice.value_or(QString())));
        return;
    }
    QVERIFY(advice);
    for (const QString& part : said)
        QVERIFY2(advice->contains(part), qPrintable(*advice));
    // Any advice that is given recommends a PostgreSQL server, whatever triggered it.
    QVERIFY2(advice->contains("сървър PostgreSQL"), qPrintable(*advice));
}

QTEST_MAIN(TestWorkstationPresence)
#include "test_workstation_presence.moc"
