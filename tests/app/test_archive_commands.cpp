/*
 * Drives the main window's archive and restore commands, the restore that a failed start offers,
 * and the cleanup of staging folders left by a killed archive or restore. Each test builds a
 * Workshop: a file database with its own data, plus user settings naming it and the archives
 * folder, which both the window and app::runDatabaseStart read. Dialogs are answered from answers,
 * file names and inputs queued on the environment's responder beforehand, and the questions,
 * captions and messages it records are checked afterwards. The killing test reruns this executable
 * in child processes.
 */
#include "app/main_window.h"
#include "app/program_start.h"
#include "shell/archive.h"
#include "shell/business_settings.h"
#include "shell/own_data.h"
#include "shell/session.h"
#include "shell/user_settings.h"
#include "store/database.h"
#include "store/rights.h"
#include "support/builders.h"
#include "support/test_environment.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

using testing::TestEnvironment;

namespace {

shell::OwnData someOwnData() {
    return {"Фирма ООД", "1234567890",  "123456789",    "София",
            "Иван",      "Сервиз Иван", "София, ул. 1", "02 111"};
}

// True only when the action emitted commandRan exactly once. restoreFromTheMenuReloadsTheSettings
// expects false for a command refused for want of its right, so this tells a refused command from
// one that ran.
bool trigger(TsrMain& window, const QString& actionName) {
    QSignalSpy ran(&window, &TsrMain::commandRan);
    window.findChild<QAction*>(actionName)->trigger();
    return ran.count() == 1;
}

// The names are sorted, so comparisons do not depend on the order the firms were written in. An
// empty list after a command still shows that the database answers.
QStringList firmNames(store::Database& db) {
    QStringList names;
    QSqlQuery q = db.exec("SELECT Name FROM firms ORDER BY Name");
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// A workshop in its own folder, its archives in another, and the main window over it.
struct Workshop {
    TestEnvironment env;
    std::unique_ptr<store::Database> db;

    // The user settings set here are what a start reads: the database under BaseFile, today as
    // FirstStart, and the archives folder, where closingWritesTheAutomaticArchive looks for
    // AutoArchive.bkz.
    explicit Workshop() {
        QDir().mkpath(env.path("db"));
        QDir().mkpath(env.path("archives"));
        db = env.newFileDatabase("db/Drumvel.mdz");
        shell::saveOwnData(*db, someOwnData());
        QSettings reg = shell::userSettings();
        reg.setValue("FirstStart", QDate::currentDate());
        reg.setValue("BaseFile", db->filePath());
        reg.setValue(shell::keys::archiveDir, env.path("archives"));
    }
};

// Every file or folder whose name begins with a dot, sorted by name. The staging folders of
// archives and restores are hidden this way, with names beginning .archive- or .restore-.
QStringList hiddenEntries(const QString& folder) {
    return QDir(folder)
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)
        .filter(QRegularExpression("^\\."));
}

// The hidden folders in which an archive or a restore has begun to write.
QStringList stagingsAtWork(const QString& folder) {
    // A hidden folder counts only once it holds at least one file, so a staging folder that was
    // just created does not yet show that the writing has begun.
    QStringList names;
    for (const QString& name : hiddenEntries(folder)) {
        if (!QDir(QDir(folder).filePath(name)).entryList(QDir::Files).isEmpty())
            names << name;
    }
    return names;
}

// This test program again, in a process of its own that archives or restores and stops for
// good at the end of the database, as a program does that is about to be killed.
void kill(QProcess* process) {
    // Kills the process and waits for its end before deleting it, so the QProcess is never
    // destroyed while its process still runs. Serves as the deleter of HeldProcess.
    process->kill();
    process->waitForFinished();
    delete process;
}

// Killed, as a program is, when the test is done with it.
using HeldProcess = std::unique_ptr<QProcess, void (*)(QProcess*)>;

// Starts this test executable again, running only holdAnArchiveOrRestoreUntilKilled, and passes
// the operation, database and archive through WORKSHOP_TEST_* variables. It returns once the
// process has started, not once it has written anything, so callers wait with QTRY for its staging
// folder. Resetting the HeldProcess kills it.
HeldProcess startHolding(const QString& what, const QString& database, const QString& archive) {
    HeldProcess process(new QProcess, kill);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("WORKSHOP_TEST_HOLD", what);
    environment.insert("WORKSHOP_TEST_DATABASE", database);
    environment.insert("WORKSHOP_TEST_ARCHIVE", archive);
    process->setProcessEnvironment(environment);
    process->start(QCoreApplication::applicationFilePath(), {"holdAnArchiveOrRestoreUntilKilled"});
    process->waitForStarted();
    return process;
}

} // namespace

class TestArchiveCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void archiveNowCancelledLeavesTheDatabaseOpen();
    void restoreFromTheMenuReloadsTheSettings();
    void maintenancePanelRestoresWithoutTheRight();
    void closingWritesTheAutomaticArchive_data();
    void closingWritesTheAutomaticArchive();
    void failedStartOffersTheRestoreAndEnds();
    void leftoversOfAKilledArchiveOrRestoreGoAtTheNextStart();
    void holdAnArchiveOrRestoreUntilKilled();
};

// With no file name queued, the save dialog is cancelled: one caption is asked, the proposed name
// ends in today's date and .bkz, nothing is written, no message appears, and the database still
// answers. A queued name then gets a non-empty archive.
void TestArchiveCommands::archiveNowCancelledLeavesTheDatabaseOpen() {
    Workshop w;
    shell::Session session = builders::session(*w.db, builders::rightsWith({}));
    TsrMain window(*w.db, session);
    QVERIFY(trigger(window, "N6")); // for every user
    QCOMPARE(w.env.responder().saveCaptions.size(), 1);
    QVERIFY(w.env.responder().proposedPaths.at(0).endsWith(
        QDate::currentDate().toString("yyyy-MM-dd") + ".bkz"));
    QVERIFY(QDir(w.env.path("archives")).isEmpty());
    QCOMPARE(firmNames(*w.db), QStringList{});
    QVERIFY(w.env.responder().messages.isEmpty());

    w.env.responder().fileNames << w.env.path("archives/now.bkz");
    QVERIFY(trigger(window, "N6"));
    QVERIFY(QFileInfo(w.env.path("archives/now.bkz")).size() > 0);
    window.setExitWithoutAsking(true);
}

// The archive holds one firm. After it, the firms are replaced and Currency is set to 1, which
// makes mnVal visible. The restore must bring back the archived firm and reload the settings, so
// foreign currencies go off and mnVal hides.
void TestArchiveCommands::restoreFromTheMenuReloadsTheSettings() {
    Workshop w;
    builders::client(*w.db, {.name = "От архива"});
    const QString archive = w.env.path("archives/a.bkz");
    shell::writeArchive(w.db->filePath(), archive);
    w.db->exec("DELETE FROM firms");
    builders::client(*w.db, {.name = "След архива"});
    shell::BusinessSettings settings = shell::BusinessSettings::load(*w.db);
    settings.setInt(*w.db, "Currency", 1);

    using store::Right;
    {
        shell::Session limited = builders::session(*w.db, builders::allRightsBut({Right::Restore}));
        TsrMain window(*w.db, limited);
        // Without Right::Restore the command is refused before any question is asked.
        QVERIFY(!trigger(window, "mnRestore"));
        QVERIFY(w.env.responder().questions.isEmpty());
        window.setExitWithoutAsking(true);
    }
    shell::Session session = builders::session(*w.db, builders::allRights());
    TsrMain window(*w.db, session);
    QVERIFY(window.findChild<QAction*>("mnVal")->isVisible());
    // Answering No asks nothing more.
    QVERIFY(trigger(window, "mnRestore"));
    QCOMPARE(firmNames(*w.db), QStringList{"След архива"});

    w.env.responder().answers << true;
    w.env.responder().fileNames << archive;
    QVERIFY(trigger(window, "mnRestore"));
    QCOMPARE(firmNames(*w.db), QStringList{"От архива"});
    QVERIFY(!session.settings().foreignCurrencies());
    QVERIFY(!window.findChild<QAction*>("mnVal")->isVisible());
    QVERIFY(w.env.responder().messages.isEmpty());
    window.setExitWithoutAsking(true);
}

// The btnRestore button, found after Action1 has run, restores although the session lacks
// Right::Restore, but only while the archive menu is enabled.
void TestArchiveCommands::maintenancePanelRestoresWithoutTheRight() {
    Workshop w;
    builders::client(*w.db, {.name = "От архива"});
    const QString archive = w.env.path("archives/a.bkz");
    shell::writeArchive(w.db->filePath(), archive);
    w.db->exec("DELETE FROM firms");
    using store::Right;
    shell::Session session = builders::session(*w.db, builders::allRightsBut({Right::Restore}));
    TsrMain window(*w.db, session);
    window.show();
    w.env.responder().inputs << QString("640372058");
    QVERIFY(trigger(window, "Action1"));
    // Not while a window that stays open beside the main window holds the archive menu.
    window.setMenuEnabled("mnArchiv", false);
    window.findChild<QPushButton*>("btnRestore")->click();
    QVERIFY(w.env.responder().questions.isEmpty());
    window.setMenuEnabled("mnArchiv", true);
    w.env.responder().answers << true;
    w.env.responder().fileNames << archive;
    window.findChild<QPushButton*>("btnRestore")->click();
    QCOMPARE(firmNames(*w.db), QStringList{"От архива"});
    window.setExitWithoutAsking(true);
}

// Each row gives the AutoArchive user setting, whether the start failed, and whether
// AutoArchive.bkz must then exist in the archives folder.
void TestArchiveCommands::closingWritesTheAutomaticArchive_data() {
    QTest::addColumn<bool>("autoArchive");
    QTest::addColumn<bool>("startFailed");
    QTest::addColumn<bool>("written");
    QTest::newRow("on") << true << false << true;
    QTest::newRow("off") << false << false << false;
    QTest::newRow("on, after a failed start") << true << true << false;
}

void TestArchiveCommands::closingWritesTheAutomaticArchive() {
    QFETCH(bool, autoArchive);
    QFETCH(bool, startFailed);
    QFETCH(bool, written);
    Workshop w;
    shell::userSettings().setValue("AutoArchive", autoArchive);
    shell::Session session = builders::session(*w.db);
    TsrMain window(*w.db, session);
    window.show();
    // The failed start is played by closing without asking; with it, no archive is written even
    // when AutoArchive is on.
    window.setExitWithoutAsking(startFailed);
    w.env.responder().answers << true;
    QVERIFY(window.close());
    QCOMPARE(QFileInfo::exists(w.env.path("archives/AutoArchive.bkz")), written);
    QVERIFY(w.env.responder().messages.isEmpty());
}

// The database file is replaced by a few bytes of text, so the start fails. It offers a restore,
// restores the queued archive, reports the error and then the success, and still returns nothing;
// the next start opens the restored data.
void TestArchiveCommands::failedStartOffersTheRestoreAndEnds() {
    Workshop w;
    builders::client(*w.db, {.name = "От архива"});
    const QString archive = w.env.path("archives/a.bkz");
    shell::writeArchive(w.db->filePath(), archive);
    const QString path = w.db->filePath();
    w.db.reset();
    QFile::remove(path);
    {
        QFile broken(path);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("повреден");
    }
    QSettings reg = shell::userSettings();
    w.env.responder().answers << true;
    w.env.responder().fileNames << archive;
    // Falsy even after a successful restore, because the user is told to start the program again.
    QVERIFY(!app::runDatabaseStart(nullptr, reg, {}));
    QCOMPARE(w.env.responder().questions, QStringList{"Желаете ли да възстановите архив?"});
    QCOMPARE(w.env.responder().texts().size(), 2);
    QCOMPARE(w.env.responder().texts().at(0), QString("Грешка при отварянето на базата данни!"));
    QVERIFY(w.env.responder().texts().at(1).startsWith(
        "Възстановяването от архива е успешно!\nСтартирайте програмата отново!"));

    // The next start opens the restored database.
    w.env.responder().clear();
    auto started = app::runDatabaseStart(nullptr, reg, {});
    QVERIFY(started);
    QCOMPARE(firmNames(*started->db), QStringList{"От архива"});
}

// An archive or a restore killed halfway leaves its hidden staging folder, often hundreds of
// megabytes; the next start removes it, and leaves alone one whose program is still at work.
void TestArchiveCommands::leftoversOfAKilledArchiveOrRestoreGoAtTheNextStart() {
    // Two children are held at the end of the database, one archiving into killed.bkz and one
    // restoring a.bkz over the database. Once each staging folder holds a file, killing them
    // leaves those folders behind, each waited for up to 30 seconds.
    Workshop w;
    builders::client(*w.db, {.name = "От архива"});
    const QString archive = w.env.path("archives/a.bkz");
    shell::writeArchive(w.db->filePath(), archive);
    const QString dbFolder = w.env.path("db");
    const QString archives = w.env.path("archives");

    auto killedArchive = startHolding("archive", w.db->filePath(), archives + "/killed.bkz");
    auto killedRestore = startHolding("restore", w.db->filePath(), archive);
    QTRY_COMPARE_WITH_TIMEOUT(stagingsAtWork(archives).size(), 1, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(stagingsAtWork(dbFolder).size(), 1, 30000);
    killedArchive.reset();
    killedRestore.reset();
    QCOMPARE(hiddenEntries(archives), stagingsAtWork(archives));
    const QString killedStaging = stagingsAtWork(archives).at(0);
    QVERIFY(killedStaging.startsWith(".archive-"));
    QVERIFY(stagingsAtWork(dbFolder).at(0).startsWith(".restore-"));

    // A restore of an earlier version, which kept no lock, quiet for an hour.
    QDir().mkpath(dbFolder + "/.restore-Ab12Cd");
    {
        // An hour-old file with no lock beside it; it must go at the start like the killed
        // leftovers.
        QFile half(dbFolder + "/.restore-Ab12Cd/Drumvel.mdz");
        QVERIFY(half.open(QIODevice::WriteOnly));
        half.write(QByteArray(4096, 'x'));
        half.flush();
        QVERIFY(half.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                 QFileDevice::FileModificationTime));
    }
    // An archive at work in this very moment, in another program.
    auto working = startHolding("archive", w.db->filePath(), archives + "/working.bkz");
    QTRY_COMPARE_WITH_TIMEOUT(stagingsAtWork(archives).size(), 2, 30000);

    QSettings reg = shell::userSettings();
    // The start must remove both restore leftovers and the killed archive's staging, but not the
    // staging still held by its child. That child is killed only when `working` goes out of scope.
    QVERIFY(app::runDatabaseStart(nullptr, reg, {}));
    QVERIFY2(hiddenEntries(dbFolder).isEmpty(), qPrintable(hiddenEntries(dbFolder).join(", ")));
    const QStringList left = hiddenEntries(archives);
    QCOMPARE(left.size(), 1);
    QVERIFY(left.at(0) != killedStaging);
    // Neither killed.bkz nor working.bkz exists as a file: an archive held at its end is never
    // written under its name.
    QCOMPARE(QDir(archives).entryList(QDir::Files), QStringList{"a.bkz"});
}

// Not a test of its own: the program that leftoversOfAKilledArchiveOrRestoreGoAtTheNextStart
// kills.
void TestArchiveCommands::holdAnArchiveOrRestoreUntilKilled() {
    // Empty in an ordinary run, which skips this function; only a child started by startHolding
    // sets it.
    const QString what = qEnvironmentVariable("WORKSHOP_TEST_HOLD");
    if (what.isEmpty())
        QSKIP("run by leftoversOfAKilledArchiveOrRestoreGoAtTheNextStart in a process of its own");
    const QString database = qEnvironmentVariable("WORKSHOP_TEST_DATABASE");
    const QString archive = qEnvironmentVariable("WORKSHOP_TEST_ARCHIVE");
    // This progress callback sleeps 120 seconds when the database file reaches 100 percent. The
    // staging folder then has its file, and the operation never finishes before the parent kills
    // it.
    const auto holdAtTheEnd = [&database](const QString& name, int percent) {
        // Never for longer than any test waits, should the test that kills it have gone.
        if (name == QFileInfo(database).fileName() && percent == 100)
            QThread::sleep(120);
    };
    if (what == "archive")
        shell::writeArchive(database, archive, holdAtTheEnd);
    else
        shell::unpackArchive(archive, database, holdAtTheEnd);
}

// The child processes go through this main too; the function name on their command line runs only
// that slot.
QTEST_MAIN(TestArchiveCommands)
#include "test_archive_commands.moc"
