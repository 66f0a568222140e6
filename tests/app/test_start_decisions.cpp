/*
 * Tests the start-up decisions: the version check against the last start, how runDatabaseStart
 * creates, finds, opens or refuses a database and what it writes to the settings, when compaction
 * runs, the version record kept inside a database, and the first-password login. Each test builds
 * a TestEnvironment whose scripted responder answers from queued answers, inputs and file names,
 * and records every question, caption and message shown. The assertions therefore compare the
 * exact dialogs a start produced, then check which settings keys ("Version", "BaseFile") it
 * changed. Login tests replace the modal runner with typeAtLogin, which fills in and clicks the
 * login dialog.
 */
#include "app/database_start.h"
#include "app/program_start.h"
#include "app/version.h"
#include "shell/login.h"
#include "shell/user_settings.h"
#include "store/compaction.h"
#include "store/currency.h"
#include "store/database.h"
#include "store/national_currency.h"
#include "store/program_version.h"
#include "store/rights.h"
#include "store/transaction.h"
#include "support/builders.h"
#include "support/test_environment.h"
#include "ui/message_box.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <functional>
#include <utility>

using testing::TestEnvironment;

namespace {

// Exact text of the question asked when the last start was made by a newer version; tests compare
// whole question lists against it.
const QString kOlder = "В момента стартирате по-стара версия на програмата\n"
                       "в сравнение с последното стартиране.\n\nЖелаете ли да продължите?";
// Asked once for each attempt to use a stored database file that does not exist, including a file
// picked by hand that is also gone.
const QString kMissing = "Не е намерена базата данни!\n\nЖелаете ли да я потърсите ръчно?";
// What a database made at this start asks once: which currency its books are kept in.
const QString kCurrency = "Счетоводството на тази база данни да се води ли в евро?";

// Every test reads and writes the program's settings through the same organization and application
// names that runDatabaseStart is handed.
QSettings settings() {
    return QSettings("Brenvik", "Motrela");
}

// A failed open aborts the whole test process through qFatal rather than failing one test; the
// file is closed when f leaves scope.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
}

// Answers the dialogs as the scripted responder does, and lets another workstation act just
// before the first input box is answered.
class RacingResponder : public testing::ScriptedResponder {
public:
    // Optional hook that lets a test change the database from elsewhere at the moment the first
    // input is requested.
    std::function<void()> beforeFirstInput;

    std::optional<QString> inputText(QWidget* parent, const QString& caption, const QString& label,
                                     const QString& initial, bool password) override {
        // std::exchange empties the hook before calling it, so it runs once only, even if more
        // input boxes follow.
        if (beforeFirstInput)
            std::exchange(beforeFirstInput, {})();
        return ScriptedResponder::inputText(parent, caption, label, initial, password);
    }
};

// Stands in for the user at the login dialog: records that it opened and logs in with these.
std::function<int(QDialog&)> typeAtLogin(QStringList& opened, const QString& nick,
                                         const QString& password) {
    // The list is captured by reference, so the caller's list must outlive the lambda; the nick
    // and password are copied.
    return [&opened, nick, password](QDialog& dialog) {
        opened << dialog.objectName();
        dialog.show();
        dialog.findChild<QLineEdit*>("ePotr")->setText(nick);
        dialog.findChild<QLineEdit*>("ePass")->setText(password);
        // The click on BitBtn1 is what closes the dialog; its result is returned as the modal
        // run's exit code.
        QTest::mouseClick(dialog.findChild<QPushButton*>("BitBtn1"), Qt::LeftButton);
        return dialog.result();
    };
}

} // namespace

class TestStartDecisions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void olderVersionIsDetected_data();
    void olderVersionIsDetected();
    void olderVersionAsksAndNoEnds();
    void equalOrNewerVersionAsksNothingAndIsStored_data();
    void equalOrNewerVersionAsksNothingAndIsStored();
    void firstStartCreatesTheDatabaseAndAsksOnlyItsCurrency_data();
    void firstStartCreatesTheDatabaseAndAsksOnlyItsCurrency();
    void missingStoredDatabaseAsksAndOffersTheSearch_data();
    void missingStoredDatabaseAsksAndOffersTheSearch();
    void commandLineDatabaseIsNotRemembered();
    void serverDatabaseStartsAndIsRemembered();
    void unusableFileIsReportedAndLeftAlone_data();
    void unusableFileIsReportedAndLeftAlone();
    void compactionOnlyWhenALargeShareIsFree_data();
    void compactionOnlyWhenALargeShareIsFree();
    void compactionReclaimsFreedSpace();
    void theDatabaseSaysWhichVersionWroteIt();
    void firstPasswordLogsTheAdministratorIn();
    void loginAsksForAPasswordNotSetAtThisStart_data();
    void loginAsksForAPasswordNotSetAtThisStart();
};

// The running version is 1.0; "older" is true only when the stored value reads as a number above
// it, so absent and non-numeric values count as not older, while numeric text such as "2.5"
// counts.
void TestStartDecisions::olderVersionIsDetected_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("older");
    QTest::newRow("never started") << QVariant() << false;
    QTest::newRow("equal") << QVariant(1.0) << false;
    QTest::newRow("stored older") << QVariant(0.95) << false;
    QTest::newRow("stored newer") << QVariant(1.01) << true;
    QTest::newRow("stored as text") << QVariant("2.5") << true;
    QTest::newRow("unreadable") << QVariant("abc") << false;
}

void TestStartDecisions::olderVersionIsDetected() {
    QFETCH(QVariant, stored);
    QFETCH(bool, older);
    QCOMPARE(app::isOlderThanLastStart(1.0, stored), older);
}

// With no answer queued the older-version question is declined: nothing starts, Version keeps the
// higher stored value and no default database file appears.
void TestStartDecisions::olderVersionAsksAndNoEnds() {
    TestEnvironment env;
    QSettings s = settings();
    s.setValue("Version", app::kProgramVersion + 1);
    QVERIFY(!app::runDatabaseStart(nullptr, s, {}));
    QCOMPARE(env.responder().questions, QStringList{kOlder});
    QCOMPARE(s.value("Version").toDouble(), app::kProgramVersion + 1);
    QVERIFY(!QFile::exists(app::defaultDatabasePath())); // nothing opened or created

    // Answering yes lets the start go on to create the database, which asks its currency
    // (unanswered here), and lowers Version to the running one.
    env.responder().clear();
    env.responder().answers << true;
    auto started = app::runDatabaseStart(nullptr, s, {});
    QVERIFY(started);
    QCOMPARE(env.responder().questions.size(), 2); // then the new database's currency
    QCOMPARE(env.responder().questions[0], kOlder);
    QVERIFY(env.responder().questions[1].startsWith(kCurrency));
    QCOMPARE(s.value("Version").toDouble(), app::kProgramVersion);
}

// Stored values that are absent, equal to or below kProgramVersion must never trigger the
// older-version question.
void TestStartDecisions::equalOrNewerVersionAsksNothingAndIsStored_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("first start") << QVariant();
    QTest::newRow("equal") << QVariant(app::kProgramVersion);
    QTest::newRow("older program before") << QVariant(app::kProgramVersion - 0.5);
}

void TestStartDecisions::equalOrNewerVersionAsksNothingAndIsStored() {
    QFETCH(QVariant, stored);
    TestEnvironment env;
    QSettings s = settings();
    if (stored.isValid())
        s.setValue("Version", stored);
    QVERIFY(app::runDatabaseStart(nullptr, s, {}));
    // No version question; the database made at this start asks its currency.
    QCOMPARE(env.responder().questions.size(), 1);
    QVERIFY(env.responder().questions[0].startsWith(kCurrency));
    QCOMPARE(s.value("Version").toDouble(), app::kProgramVersion);
}

// The single queued answer to the currency question is yes for the euro and no for the lev.
void TestStartDecisions::firstStartCreatesTheDatabaseAndAsksOnlyItsCurrency_data() {
    QTest::addColumn<bool>("euro");
    QTest::newRow("the euro") << true;
    QTest::newRow("leva") << false;
}

// A workshop starting since the euro came says once which currency it keeps its books in.
void TestStartDecisions::firstStartCreatesTheDatabaseAndAsksOnlyItsCurrency() {
    QFETCH(bool, euro);
    TestEnvironment env;
    QSettings s = settings();
    const QString path = app::defaultDatabasePath();
    // The default database lives under the environment's data folder, so creating it stays inside
    // the test's files.
    QVERIFY(path.startsWith(env.path("data")));
    env.responder().answers << euro;
    auto started = app::runDatabaseStart(nullptr, s, {});
    QVERIFY(started);
    QVERIFY(started->created);
    QVERIFY(QFile::exists(path));
    QCOMPARE(QFileInfo(s.value("BaseFile").toString()), QFileInfo(path));
    QCOMPARE(env.responder().questions.size(), 1);
    QVERIFY(env.responder().questions[0].startsWith(kCurrency));
    QCOMPARE(env.responder().questionCaptions, QStringList{"Национална валута"});
    QVERIFY(env.responder().messages.isEmpty());
    // Choosing the euro dates the changeover today; choosing the lev records no changeover.
    QCOMPARE(store::euroSince(*started->db),
             euro ? std::optional<QDate>(QDate::currentDate()) : std::nullopt);
    QCOMPARE(store::nationalCurrency(*started->db), euro ? store::kEur : store::kLeva);
    // The settings kept in the database are loaded, and a new one gets its first defaults.
    QCOMPARE(started->settings.firstYear(), QDate::currentDate().year());
    // The program's default fees are lev figures: books born in euro start with their euro
    // value (20 лв. for an inspection is 10,23 EUR), in memory and in the database alike.
    for (const shell::BusinessSettings& fees :
         {started->settings, shell::BusinessSettings::load(*started->db)}) {
        QCOMPARE(fees.inspectionFee(), euro ? 10.23 : 20.0);
        QCOMPARE(fees.serviceFee(), 0.0);
        QCOMPARE(fees.inspectionClerkAmount(), 0.0);
        QCOMPARE(fees.euroFromStart(), euro);
    }
    // Creating the database fills the Special value of connect row 1.
    QVERIFY(!started->db->scalar("SELECT Special FROM connect WHERE id = 1").isNull());
    // The first database is closed before the same file is opened again by the next start.
    started.reset();
    // The next start opens the stored file and asks nothing again.
    env.responder().clear();
    started = app::runDatabaseStart(nullptr, s, {});
    QVERIFY(started && !started->created);
    QVERIFY(env.responder().questions.isEmpty());
    QCOMPARE(store::nationalCurrency(*started->db), euro ? store::kEur : store::kLeva);
    started.reset();

    // A database made with the question pending but filled with leva before its first start (the
    // demo's) keeps the lev without asking: only the changeover converts what it holds.
    env.responder().clear();
    {
        // A freshly created file has the currency choice pending; the kasa row with idVal 1 gives
        // it lev content before any start.
        auto filled = store::Database::createFile(env.path("filled.mdz"));
        QVERIFY(store::currencyChoicePending(*filled));
        filled->exec("INSERT INTO kasa (Data, Suma, idVal) VALUES ('2026-01-05', 100, 1)");
    }
    // A yes is queued, yet no question may be asked, so the lev content decides the currency and
    // the choice is no longer pending.
    env.responder().answers << true;
    // The third argument names the database for this start only, in place of the stored BaseFile.
    started = app::runDatabaseStart(nullptr, s, env.path("filled.mdz"));
    QVERIFY(started);
    QVERIFY(env.responder().questions.isEmpty());
    QCOMPARE(store::nationalCurrency(*started->db), store::kLeva);
    QVERIFY(!store::currencyChoicePending(*started->db));
}

// chosen lists, comma-separated, the files picked in successive searches: "found" is the real
// database, "gone" a path that does not exist and leads to the missing question again, and an
// empty list means the search is cancelled.
void TestStartDecisions::missingStoredDatabaseAsksAndOffersTheSearch_data() {
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QString>("chosen"); // "found": an existing database; "": cancelled
    QTest::addColumn<bool>("starts");
    QTest::newRow("no search") << QList<bool>{false} << "" << false;
    QTest::newRow("search cancelled") << QList<bool>{true} << "" << false;
    QTest::newRow("found") << QList<bool>{true} << "found" << true;
    QTest::newRow("gone again, then found") << QList<bool>{true, true} << "gone,found" << true;
}

void TestStartDecisions::missingStoredDatabaseAsksAndOffersTheSearch() {
    QFETCH(QList<bool>, answers);
    QFETCH(QString, chosen);
    QFETCH(bool, starts);
    TestEnvironment env;
    const QString found = env.path("elsewhere/Drumvel.mdz");
    QDir().mkpath(env.path("elsewhere"));
    env.newFileDatabase("elsewhere/Drumvel.mdz");
    QSettings s = settings();
    const QString missing = env.path("gone/Drumvel.mdz");
    s.setValue("BaseFile", missing);
    for (bool a : answers)
        env.responder().answers << a;
    // SkipEmptyParts keeps "" from queuing any file name, which the test treats as a cancelled
    // file dialog.
    for (const QString& c : chosen.split(',', Qt::SkipEmptyParts))
        env.responder().fileNames << (c == "found" ? found : env.path("gone/other.mdz"));

    auto started = app::runDatabaseStart(nullptr, s, {});
    QCOMPARE(bool(started), starts);
    // One missing-database question per queued answer: a "gone" pick asks again, and the second
    // yes leads to the second search.
    QCOMPARE(env.responder().questions, QStringList(answers.size(), kMissing));
    QVERIFY(!QFile::exists(missing)); // never created in place of the lost one
    if (starts) {
        // The opened database reports an absolute path, while BaseFile keeps the found path as the
        // dialog returned it.
        QCOMPARE(started->db->filePath(), QFileInfo(found).absoluteFilePath());
        QCOMPARE(s.value("BaseFile").toString(), found);
    } else {
        QCOMPARE(s.value("BaseFile").toString(), missing);
    }
}

// A database given on the command line opens without questions even though the stored file does
// not exist, and the stored BaseFile stays as it was.
void TestStartDecisions::commandLineDatabaseIsNotRemembered() {
    TestEnvironment env;
    env.newFileDatabase("run.mdz");
    QSettings s = settings();
    s.setValue("BaseFile", env.path("stored.mdz"));
    auto started = app::runDatabaseStart(nullptr, s, env.path("run.mdz"));
    QVERIFY(started);
    QCOMPARE(started->db->filePath(), env.path("run.mdz"));
    QCOMPARE(s.value("BaseFile").toString(), env.path("stored.mdz"));
    QVERIFY(env.responder().questions.isEmpty());
}

// Needs a PostgreSQL server from the environment; without one the test is skipped.
void TestStartDecisions::serverDatabaseStartsAndIsRemembered() {
    auto server = TestEnvironment::testServer();
    if (!server)
        QSKIP("no server given (WORKSHOP_TEST_POSTGRESQL)");
    TestEnvironment env;
    const QString location = env.newDatabase()->location();
    QVERIFY(location.startsWith("postgresql://"));
    QSettings s = settings();
    s.setValue("BaseFile", location);
    auto started = app::runDatabaseStart(nullptr, s, {});
    QVERIFY(started);
    QVERIFY(started->db->isOnServer());
    QCOMPARE(started->db->location(), location);
    // No file to look for, no password asked (the test server trusts its user), none stored.
    QVERIFY(env.responder().questions.isEmpty());
    QVERIFY(env.responder().messages.isEmpty());
    // A server connection that needed no password leaves no password key for its location in the
    // settings.
    QVERIFY(!s.contains(shell::keys::serverPassword(location)));

    // A server that cannot be reached is reported, with the server's words, and nothing else.
    server->port = 1;
    server->database = "missing";
    s.setValue("BaseFile", server->url());
    QVERIFY(!app::runDatabaseStart(nullptr, s, {}));
    QCOMPARE(env.responder().messages.size(), 1);
    QVERIFY(env.responder().messages[0].text.startsWith("Грешка при отварянето на базата данни!"));
    QVERIFY(env.responder().questions.isEmpty()); // no restore of an archive offered
}

// Two unusable files: plain bytes that are not SQLite, and a valid SQLite file holding only a
// table of its own.
void TestStartDecisions::unusableFileIsReportedAndLeftAlone_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("foreignDatabase");
    QTest::newRow("not a database") << QByteArray("Това не е база данни") << false;
    QTest::newRow("database of another program") << QByteArray() << true;
}

void TestStartDecisions::unusableFileIsReportedAndLeftAlone() {
    QFETCH(QByteArray, content);
    QFETCH(bool, foreignDatabase);
    TestEnvironment env;
    const QString path = env.path("Drumvel.mdz");
    if (foreignDatabase) {
        // A separately named connection leaves the default one alone; the handle is emptied before
        // removeDatabase, as Qt requires that no QSqlDatabase still refer to a connection being
        // removed.
        QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "foreign");
        raw.setDatabaseName(path);
        QVERIFY(raw.open());
        QSqlQuery(raw).exec("CREATE TABLE notes (id INTEGER, text VARCHAR(20))");
        QSqlQuery(raw).exec("INSERT INTO notes VALUES (1, 'x')");
        raw.close();
        raw = QSqlDatabase();
        QSqlDatabase::removeDatabase("foreign");
    } else {
        writeFile(path, content);
    }
    // A byte snapshot taken before the start proves afterwards that the failed open wrote nothing
    // to the file.
    const QByteArray before = testing::fileBytes(path);
    QSettings s = settings();
    s.setValue("BaseFile", path);
    // Even with restore accepted, the start fails, the file keeps its bytes and BaseFile still
    // points at it.
    env.responder().answers << true; // yes, restore
    QVERIFY(!app::runDatabaseStart(nullptr, s, {}));
    QCOMPARE(env.responder().texts(), QStringList{"Грешка при отварянето на базата данни!"});
    QCOMPARE(env.responder().messages.at(0).caption, QString("Грешка"));
    QCOMPARE(env.responder().messages.at(0).icon, ui::MessageIcon::Error);
    QCOMPARE(env.responder().questions, QStringList{"Желаете ли да възстановите архив?"});
    QCOMPARE(testing::fileBytes(path), before);
    QCOMPARE(s.value("BaseFile").toString(), path);
}

// The rows bracket the rule: a tenth free is not worth it but a quarter is, and even half free is
// not when the free space is below 1 MiB (100 pages of 4 KiB is 400 KiB).
void TestStartDecisions::compactionOnlyWhenALargeShareIsFree_data() {
    QTest::addColumn<qint64>("pages");
    QTest::addColumn<qint64>("freePages");
    QTest::addColumn<bool>("worth");
    // 4 KiB pages: 256 free pages are 1 MiB.
    QTest::newRow("nothing free") << qint64(10000) << qint64(0) << false;
    QTest::newRow("a tenth free") << qint64(10000) << qint64(1000) << false;
    QTest::newRow("a quarter free") << qint64(10000) << qint64(2500) << true;
    QTest::newRow("half free but tiny") << qint64(200) << qint64(100) << false;
    QTest::newRow("just 1 MiB, a quarter") << qint64(1024) << qint64(256) << true;
    // A file of zero pages must report that compaction is not worth it.
    QTest::newRow("empty file") << qint64(0) << qint64(0) << false;
}

void TestStartDecisions::compactionOnlyWhenALargeShareIsFree() {
    QFETCH(qint64, pages);
    QFETCH(qint64, freePages);
    QFETCH(bool, worth);
    // The three fields are the page count, the free page count and the page size in bytes.
    QCOMPARE(store::compactionWorthIt({pages, freePages, 4096}), worth);
}

// 3000 rows with a 2000-character note each take several megabytes; deleting every row with an id
// above 100 frees most of those pages, so the start must compact the file to less than half its
// size while keeping 100 rows, leaving too little free space to compact again.
void TestStartDecisions::compactionReclaimsFreedSpace() {
    TestEnvironment env;
    const QString path = env.path("Drumvel.mdz");
    {
        // The block closes the database before the file size is measured and the start reopens it.
        auto db = env.newFileDatabase();
        // A fresh database has nothing to reclaim.
        QVERIFY(!store::compactIfWorthIt(*db));
        const QString longNote(2000, QLatin1Char('x'));
        // All 3000 inserts and the delete are committed together in one transaction.
        store::Transaction transaction(*db);
        for (int i = 0; i < 3000; ++i)
            db->exec("INSERT INTO kasa (Notes) VALUES (:n)", {{"n", longNote}});
        db->exec("DELETE FROM kasa WHERE id > 100");
        transaction.commit();
    }
    const qint64 before = QFileInfo(path).size();
    QSettings s = settings();
    s.setValue("BaseFile", path);
    auto started = app::runDatabaseStart(nullptr, s, {});
    QVERIFY(started);
    QVERIFY(QFileInfo(path).size() < before / 2);
    QCOMPARE(started->db->scalar("SELECT count(*) FROM kasa").toInt(), 100);
    QVERIFY(!store::compactionWorthIt(store::freeSpace(*started->db)));
}

// A database records the newest program that has worked on it, so that an older one can refuse
// its archive; the record never falls when an older program opens it.
void TestStartDecisions::theDatabaseSaysWhichVersionWroteIt() {
    TestEnvironment env;
    {
        auto made = store::Database::createFile(env.path("made.mdz"));
        QCOMPARE(store::writtenByVersion(*made), std::optional<double>(app::kProgramVersion));
        // As a database of the versions before the record looks.
        made->exec("DELETE FROM connect WHERE id = 12");
        QCOMPARE(store::writtenByVersion(*made), std::nullopt);
    }
    // Opening the file through startDatabase writes the running version back into a database that
    // has no record.
    auto started = app::startDatabase(env.path("made.mdz"), false);
    QCOMPARE(store::writtenByVersion(*started.db), std::optional<double>(app::kProgramVersion));
    // After a newer version is recorded, reopening with the running, lower version must leave that
    // newer value in place.
    store::recordProgramVersion(*started.db, app::kProgramVersion + 1.5);
    started.db.reset();
    started = app::startDatabase(env.path("made.mdz"), false);
    QCOMPARE(store::writtenByVersion(*started.db),
             std::optional<double>(app::kProgramVersion + 1.5));
}

// The administrator who has just typed the new password twice is not asked for it a third time.
void TestStartDecisions::firstPasswordLogsTheAdministratorIn() {
    {
        TestEnvironment env;
        auto db = env.newDatabase();
        auto& r = env.responder();
        // The two queued inputs are the new administrator password and its repeat; both must be
        // consumed and the login dialog never opened.
        r.inputs << QString("Начало1") << QString("Начало1");
        QStringList opened;
        r.modalRunner = typeAtLogin(opened, "Administrator", "Начало1");
        const auto user = app::logIn(nullptr, *db);
        QCOMPARE(opened, QStringList());
        QVERIFY(r.inputs.isEmpty());
        QVERIFY(user);
        QCOMPARE(user->id, 1);
        QCOMPARE(user->nick, QString("Administrator"));
        // The administrator gets every right: kRightsCount characters, each '1'.
        QCOMPARE(user->rights, QString(store::kRightsCount, QLatin1Char('1')));
        QVERIFY(shell::findLogin(*db, "Administrator", "Начало1"));
    }
    {
        // Cancelling the new password ends the start: no login dialog, nothing stored.
        TestEnvironment env;
        auto db = env.newDatabase();
        auto& r = env.responder();
        // An empty optional stands for a cancelled input box, after which the database still needs
        // its first password.
        r.inputs << std::optional<QString>();
        QStringList opened;
        r.modalRunner = typeAtLogin(opened, "Administrator", "x");
        QVERIFY(!app::logIn(nullptr, *db));
        QCOMPARE(opened, QStringList());
        QVERIFY(shell::needsFirstPassword(*db));
    }
}

void TestStartDecisions::loginAsksForAPasswordNotSetAtThisStart_data() {
    QTest::addColumn<bool>("newDatabase");
    QTest::newRow("the employees have passwords") << false;
    QTest::newRow("another workstation set it meanwhile") << true;
}

// Whoever did not set the password at this start logs in as always.
void TestStartDecisions::loginAsksForAPasswordNotSetAtThisStart() {
    // Both rows must end at the login dialog TsrPass, with the typed user logged in and no "mine"
    // password stored.
    QFETCH(bool, newDatabase);
    TestEnvironment env;
    auto db = env.newDatabase();
    // The racing responder replaces the environment's responder for the login and is swapped back
    // before the checks.
    RacingResponder r;
    ui::setResponder(&r);
    QString nick = "ivan";
    QString password = "pw";
    if (newDatabase) {
        r.inputs << QString("mine") << QString("mine");
        // For a new database, another workstation sets "theirs" just before this start answers;
        // both queued inputs are still consumed, yet this start must not keep "mine" and instead
        // logs in as Administrator with "theirs".
        r.beforeFirstInput = [&env] {
            QVERIFY(shell::setFirstPassword(*env.otherWorkstation(), "theirs"));
        };
        nick = "Administrator";
        password = "theirs";
    } else {
        builders::employee(*db, {.name = "Иван Петров", .nick = "ivan", .password = "pw"});
    }
    QStringList opened;
    r.modalRunner = typeAtLogin(opened, nick, password);
    const auto user = app::logIn(nullptr, *db);
    ui::setResponder(&env.responder());
    QCOMPARE(opened, QStringList({"TsrPass"}));
    QVERIFY(user);
    QCOMPARE(user->nick, nick);
    QVERIFY(r.inputs.isEmpty());
    QVERIFY(!shell::findLogin(*db, "Administrator", "mine"));
}

// QTEST_MAIN supplies main with the Qt application object; the moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestStartDecisions)
#include "test_start_decisions.moc"
