/*
 * Checks the program's command line by running the built program as a child process, found through
 * the WORKSHOP_BINARY environment variable, and checks a few app functions in process. Each test
 * either compares a run's exit code and output streams, or reads back what a run wrote through a
 * separate SQLite connection. Each test builds its own TestEnvironment and names its files through
 * env.path. initTestCase has to pass first, because every runProgram call depends on that variable
 * naming an existing file.
 */
#include "app/command_line.h"
#include "app/database_start.h"
#include "store/schema.h"
#include "support/test_environment.h"

#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using testing::TestEnvironment;

namespace {

// Result of one run: the exit code, with standard output and standard error each decoded as UTF-8.
struct Run {
    int exitCode;
    QString out;
    QString err;
};

// Runs the real program, as a user would from a terminal.
Run runProgram(const QStringList& arguments) {
    // The program path is read again from the environment on every call. A run that does not end
    // within 60 seconds calls qFatal, which stops the whole test program rather than failing only
    // this test.
    QProcess process;
    process.start(QString::fromLocal8Bit(qgetenv("WORKSHOP_BINARY")), arguments);
    if (!process.waitForFinished(60000))
        qFatal("the program did not end");
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void versionIsPrinted();
    void shortFormsSayTheSame_data();
    void shortFormsSayTheSame();
    void createdFileHoldsEveryTableAndColumn();
    void createRefusesToOverwriteOrWriteNowhere_data();
    void createRefusesToOverwriteOrWriteNowhere();
    void badArgumentsAreRefused_data();
    void badArgumentsAreRefused();
    void copyOfAFileHoldsItsRows();
    void startCreatesTheFirstDatabaseWithItsFolder();
    void startRefusesForeignFilesWithoutWritingThem();
};

// If this check fails, Qt Test skips all the other tests. That gives one clear message instead of
// every test failing on a process that could not start.
void TestCommandLine::initTestCase() {
    QVERIFY2(QFile::exists(QString::fromLocal8Bit(qgetenv("WORKSHOP_BINARY"))),
             "WORKSHOP_BINARY must name the built program");
}

void TestCommandLine::versionIsPrinted() {
    const Run run = runProgram({"--version"});
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = run.out.split('\n');
    QCOMPARE(lines.first(), QString("workshop 1.00"));
    // The licence comes with the version, as free programs state it.
    QVERIFY2(run.out.contains("GPL-3.0-or-later"), qPrintable(run.out));
    // These literal checks pin the notice's wording on their own terms, so a change made only
    // inside app::licenceNotice cannot pass unnoticed.
    QVERIFY2(run.out.contains("версия 3 или по-нова"), qPrintable(run.out));
    QVERIFY2(run.out.contains("без каквито и да е гаранции"), qPrintable(run.out));
    QCOMPARE(run.out.trimmed(), ("workshop 1.00\n" + app::licenceNotice()).trimmed());
}

void TestCommandLine::shortFormsSayTheSame_data() {
    QTest::addColumn<QString>("shortForm");
    QTest::addColumn<QString>("longForm");
    QTest::newRow("help") << "-h"
                          << "--help";
    QTest::newRow("version") << "-v"
                             << "--version";
}

// Each row runs both forms of the option. The long form must exit 0 and write only to standard
// output. The short form must then match its exit code and standard output exactly.
void TestCommandLine::shortFormsSayTheSame() {
    QFETCH(QString, shortForm);
    QFETCH(QString, longForm);
    const Run longRun = runProgram({longForm});
    const Run shortRun = runProgram({shortForm});
    QCOMPARE(longRun.exitCode, 0);
    QVERIFY(longRun.err.isEmpty());
    QVERIFY(!longRun.out.isEmpty());
    QCOMPARE(shortRun.exitCode, 0);
    QCOMPARE(shortRun.out, longRun.out);
}

// Checks the created file against store::schemaTables: every table listed there must exist with
// every one of its columns, and clerk row 1 must be named Administrator.
void TestCommandLine::createdFileHoldsEveryTableAndColumn() {
    TestEnvironment env;
    const QString path = env.path("x.mdz");
    const Run run = runProgram({"--create-database", path});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(QFile::exists(path));

    // Read it back through a plain connection, not the program's own layer.
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "check");
        raw.setDatabaseName(path);
        QVERIFY(raw.open());
        const QStringList tables = raw.tables();
        for (const store::TableDef& table : store::schemaTables()) {
            QVERIFY2(tables.contains(table.name), qPrintable(table.name));
            const QSqlRecord record = raw.record(table.name);
            for (const store::ColumnDef& column : table.columns)
                QVERIFY2(record.contains(column.name), qPrintable(table.name + "." + column.name));
        }
        QSqlQuery q(raw);
        QVERIFY(q.exec("SELECT Name FROM clerks WHERE id = 1") && q.next());
        QCOMPARE(q.value(0).toString(), QString("Administrator"));
        raw.close();
    }
    // This call comes after the block closes, so no QSqlDatabase or QSqlQuery using the "check"
    // connection is still alive when the connection is removed.
    QSqlDatabase::removeDatabase("check");
}

void TestCommandLine::createRefusesToOverwriteOrWriteNowhere_data() {
    QTest::addColumn<QString>("where");
    QTest::newRow("existing file") << "existing";
    QTest::newRow("missing folder") << "missing";
    QTest::newRow("folder is a file") << "under-file";
}

// Each row first writes "precious" to existing.mdz, then aims the create at that file, at a path
// under folders that do not exist, or at a path that treats the file as a folder. Every case must
// exit non-zero with the refusal message and leave the file's bytes unchanged. In the two cases
// that name a new path, nothing may appear there.
void TestCommandLine::createRefusesToOverwriteOrWriteNowhere() {
    QFETCH(QString, where);
    TestEnvironment env;
    const QString existing = env.path("existing.mdz");
    {
        // The block closes the QFile, so its bytes are on disk before the child process looks at
        // the path.
        QFile f(existing);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("precious");
    }
    QString target = existing;
    if (where == "missing")
        target = env.path("no/such/folder/x.mdz");
    else if (where == "under-file")
        target = existing + "/x.mdz";
    const Run run = runProgram({"--create-database", target});
    QVERIFY(run.exitCode != 0);
    QVERIFY2(run.err.contains("Базата данни не може да бъде създадена"), qPrintable(run.err));
    QCOMPARE(testing::fileBytes(existing), QByteArray("precious"));
    if (where != "existing")
        QVERIFY(!QFile::exists(target));
}

void TestCommandLine::badArgumentsAreRefused_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("said");
    QTest::newRow("unknown option")
        << QStringList{"--frobnicate"} << "Непозната опция: --frobnicate";
    QTest::newRow("create without path")
        << QStringList{"--create-database"} << "--create-database: липсва името на файла";
    QTest::newRow("database without path")
        << QStringList{"--database"} << "--database: липсва името на файла";
}

// Argument errors must exit with code 2, unlike the refused copy, which exits with 1. Standard
// error must start with the row's message on a line of its own and also contain the usage text,
// while standard output stays empty.
void TestCommandLine::badArgumentsAreRefused() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    const Run run = runProgram(arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.startsWith(said + "\n"), qPrintable(run.err));
    QVERIFY(run.err.contains("Употреба: workshop"));
    QVERIFY(run.out.isEmpty());
    // The parser alone says the same without starting anything.
    QVERIFY(!app::parseCommandLine(QStringList{"workshop"} + arguments).error.isEmpty());
}

void TestCommandLine::copyOfAFileHoldsItsRows() {
    TestEnvironment env;
    {
        // The block destroys the database object before the child process reads the file.
        auto db = env.newFileDatabase("from.mdz");
        db->exec("INSERT INTO kasa (Suma, idVal, Notes) VALUES (12.34, 1, 'Начално салдо')");
    }
    // The output must report one row read and one row written for kasa, plus the line saying that
    // every table's rows and sums match.
    const Run run = runProgram({"--copy-database", env.path("from.mdz"), env.path("to.mdz")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains("kasa: 1 / 1"), qPrintable(run.out));
    QVERIFY2(run.out.contains("редовете и сумите на всяка таблица съвпадат"), qPrintable(run.out));
    auto copy = store::Database::openFile(env.path("to.mdz"));
    QCOMPARE(copy->scalar("SELECT Notes FROM kasa WHERE Suma = 12.34").toString(),
             QString("Начално салдо"));
    // An existing target is never written over.
    const QByteArray before = testing::fileBytes(env.path("to.mdz"));
    // A second copy onto the same target must exit 1, and the target must keep exactly the bytes
    // it had.
    const Run again = runProgram({"--copy-database", env.path("from.mdz"), env.path("to.mdz")});
    QCOMPARE(again.exitCode, 1);
    QVERIFY2(again.err.contains("не може да бъде създадена"), qPrintable(again.err));
    QCOMPARE(testing::fileBytes(env.path("to.mdz")), before);
}

// The default path must lie under the environment's data folder, end in DataBase/Drumvel.mdz and
// not exist yet. The first start, with true, must create it together with its folder. The second
// must open the same file, with created false and no notices.
void TestCommandLine::startCreatesTheFirstDatabaseWithItsFolder() {
    TestEnvironment env;
    const QString path = app::defaultDatabasePath();
    QVERIFY(path.startsWith(env.path("data")));
    QVERIFY(path.endsWith("DataBase/Drumvel.mdz"));
    QVERIFY(!QFile::exists(path));
    app::StartedDatabase started = app::startDatabase(path, true);
    QVERIFY(started.created);
    QVERIFY(QFile::exists(path));
    // The first database object is dropped before the second start, so only one object refers to
    // the file at a time.
    started.db.reset();
    // The next start opens the same file instead of creating another.
    started = app::startDatabase(path, true);
    QVERIFY(!started.created);
    QVERIFY(started.notices.isEmpty());
}

// A file of plain text must make startDatabase throw DbError and stay unchanged byte for byte.
// With false as the second argument, a path that does not exist must also throw and must not be
// created.
void TestCommandLine::startRefusesForeignFilesWithoutWritingThem() {
    TestEnvironment env;
    const QString path = env.path("notes.mdz");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Това не е база данни");
    }
    QVERIFY_THROWS_EXCEPTION(store::DbError, app::startDatabase(path, true));
    QCOMPARE(testing::fileBytes(path), QString("Това не е база данни").toUtf8());
    // A stored path that has gone missing is not silently replaced by a new database.
    QVERIFY_THROWS_EXCEPTION(store::DbError, app::startDatabase(env.path("gone.mdz"), false));
    QVERIFY(!QFile::exists(env.path("gone.mdz")));
}

QTEST_MAIN(TestCommandLine)
#include "test_command_line.moc"
