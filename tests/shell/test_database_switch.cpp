/*
 * Checks the shell's rules for switching to another database file: which file names are accepted,
 * and whether a chosen file's tables match the open one. Each row of chosenDatabaseIsCompared
 * builds its candidate file inside a fresh TestEnvironment through a Prepare function. It then
 * compares the problem text returned by databaseSwitchProblem with the expected one, where an
 * empty string means no problem. Finally it confirms that the already open database still answers
 * queries. A further test checks that a refused file keeps its exact bytes.
 */
#include "shell/database_switch.h"
#include "store/database.h"
#include "store/dialect.h"
#include "store/schema.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <algorithm>
#include <functional>

using shell::databaseSwitchProblem;
using testing::TestEnvironment;

namespace {

// Writes a database file table by table, bypassing the program, so that a test can lay out
// tables and columns in an order or letter case of its own choosing.
void writeRawDatabase(const QString& path, const std::vector<store::TableDef>& tables) {
    // The connection name is derived from the path, so each raw write uses its own named
    // connection and never touches the program's default one.
    const QString name = QStringLiteral("raw-") + path;
    {
        // The QSqlDatabase lives only inside this block so that no handle to the connection
        // remains when removeDatabase runs below; Qt warns if the connection is still referenced.
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        raw.setDatabaseName(path);
        if (!raw.open())
            qFatal("cannot create the raw database");
        // Statements come from the same SQLite dialect the program uses, so only the order and
        // letter case of the given definitions differ from a real database.
        const store::Dialect dialect(store::Engine::SQLite);
        QSqlQuery q(raw);
        for (const store::TableDef& table : tables) {
            if (!q.exec(store::createTableStatement(dialect, table)))
                qFatal("cannot create a table");
        }
        raw.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// The current schema with tables in reverse order and columns reversed and upper-cased.
std::vector<store::TableDef> shuffledSchema() {
    // The result has the same table and column names as the current schema, yet differs in order
    // and case, so a comparison that accepts it must ignore both.
    std::vector<store::TableDef> tables = store::schemaTables();
    std::reverse(tables.begin(), tables.end());
    for (store::TableDef& table : tables) {
        std::reverse(table.columns.begin(), table.columns.end());
        for (store::ColumnDef& column : table.columns)
            column.name = column.name.toUpper();
    }
    return tables;
}

using Prepare = std::function<QString(TestEnvironment&)>; // returns the path to offer

// Creates the folder first so that a later write to a file inside it can succeed; the trailing
// slash lets callers append a bare file name.
QString folderFor(TestEnvironment& env, const QString& folder) {
    QDir().mkpath(env.path(folder));
    return env.path(folder) + QStringLiteral("/");
}

} // namespace

class TestDatabaseSwitch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fileNameIsChecked_data();
    void fileNameIsChecked();
    void chosenDatabaseIsCompared_data();
    void chosenDatabaseIsCompared();
    void refusedFilesAreLeftUntouched();
};

// Only the last path component counts and its case is ignored: "oldDrumvel.mdz" and
// "Drumvel.mdz.bak" fail, so this is an exact name match, and a folder called Drumvel.mdz does not
// make its contents acceptable.
void TestDatabaseSwitch::fileNameIsChecked_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("exact") << "/data/Drumvel.mdz" << true;
    QTest::newRow("other letter case") << "/data/DRUMVEL.MDZ" << true;
    QTest::newRow("other name") << "/data/Other.mdz" << false;
    QTest::newRow("name inside a longer name") << "/data/oldDrumvel.mdz" << false;
    QTest::newRow("name with a suffix") << "/data/Drumvel.mdz.bak" << false;
    QTest::newRow("name only as a folder") << "/data/Drumvel.mdz/base.db" << false;
}

void TestDatabaseSwitch::fileNameIsChecked() {
    QFETCH(QString, path);
    QFETCH(bool, accepted);
    QCOMPARE(shell::hasDatabaseFileName(path), accepted);
}

void TestDatabaseSwitch::chosenDatabaseIsCompared_data() {
    QTest::addColumn<Prepare>("prepare");
    QTest::addColumn<QString>("problem");
    // The two expected problem texts: one for a file whose content does not match, one for a file
    // whose name is wrong.
    const QString foreign = QStringLiteral("Тази база данни не е за програмата!");
    const QString misnamed = QStringLiteral("Името на файла трябва да е \"Drumvel.mdz\"!");

    QTest::newRow("current version, name in other case") << Prepare([](TestEnvironment& env) {
        const QString path = folderFor(env, "other") + "drumvel.MDZ";
        env.newFileDatabase("other/drumvel.MDZ");
        return path;
    }) << QString();
    QTest::newRow("same names, other order and letter case") << Prepare([](TestEnvironment& env) {
        const QString path = folderFor(env, "shuffled") + "Drumvel.mdz";
        writeRawDatabase(path, shuffledSchema());
        return path;
    }) << QString();
    // The content is a current database, so the only thing refused here is the name, which has its
    // own message.
    QTest::newRow("misnamed copy of a good database") << Prepare([](TestEnvironment& env) {
        env.newFileDatabase("Copy.mdz");
        return env.path("Copy.mdz");
    }) << misnamed;
    QTest::newRow("older: a table missing") << Prepare([](TestEnvironment& env) {
        const QString path = folderFor(env, "older") + "Drumvel.mdz";
        // The table is dropped on the database handle that newFileDatabase returns, leaving a file
        // with one table fewer.
        env.newFileDatabase("older/Drumvel.mdz")->exec("DROP TABLE Instruments");
        return path;
    }) << foreign;
    QTest::newRow("older: a column missing") << Prepare([](TestEnvironment& env) {
        const QString path = folderFor(env, "older") + "Drumvel.mdz";
        std::vector<store::TableDef> tables = store::schemaTables();
        for (store::TableDef& table : tables) {
            // pop_back removes the last column of clerks only, so every other table stays exact.
            if (table.name == "clerks")
                table.columns.pop_back();
        }
        writeRawDatabase(path, tables);
        return path;
    }) << foreign;
    // An extra column and an extra table are refused too, so the match must be exact, not merely
    // contain the program's tables.
    QTest::newRow("one more column") << Prepare([](TestEnvironment& env) {
        const QString path = folderFor(env, "newer") + "Drumvel.mdz";
        env.newFileDatabase("newer/Drumvel.mdz")->exec("ALTER TABLE kasa ADD COLUMN extra TEXT");
        return path;
    }) << foreign;
    QTest::newRow("one more table") << Prepare([](TestEnvironment& env) {
        const QString path = folderFor(env, "newer") + "Drumvel.mdz";
        env.newFileDatabase("newer/Drumvel.mdz")->exec("CREATE TABLE notes (id INTEGER)");
        return path;
    }) << foreign;
    QTest::newRow("database of another program") << Prepare([](TestEnvironment& env) {
        const QString path = folderFor(env, "foreign") + "Drumvel.mdz";
        writeRawDatabase(path, {{"customers", {{"id", store::ColumnType::Long}}}});
        return path;
    }) << foreign;
    QTest::newRow("not a database") << Prepare([](TestEnvironment& env) {
        const QString path = folderFor(env, "text") + "Drumvel.mdz";
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write");
        file.write("Това не е база данни, а обикновен текст.\n");
        return path;
    }) << foreign;
    // No file is written, so a path to a missing file must give the same answer as a foreign one.
    QTest::newRow("missing file") << Prepare([](TestEnvironment& env) {
        return folderFor(env, "nowhere") + "Drumvel.mdz";
    }) << foreign;
}

void TestDatabaseSwitch::chosenDatabaseIsCompared() {
    QFETCH(Prepare, prepare);
    QFETCH(QString, problem);
    TestEnvironment env;
    auto current = env.newFileDatabase();
    // Statistics kept by the engine are not part of the program's tables.
    current->exec("ANALYZE");
    // The candidate is prepared after the current database is open and analysed, so both files
    // exist side by side during the check.
    const QString path = prepare(env);
    // An empty optional means the switch is allowed; value_or turns it into the empty QString
    // expected by accepting rows.
    const std::optional<QString> result = databaseSwitchProblem(*current, path);
    QCOMPARE(result.value_or(QString()), problem);
    // The open database is still there and usable.
    QCOMPARE(current->scalar("SELECT Name FROM clerks WHERE id = 1").toString(),
             QString("Administrator"));
}

void TestDatabaseSwitch::refusedFilesAreLeftUntouched() {
    TestEnvironment env;
    auto current = env.newFileDatabase();
    const QString path = folderFor(env, "text") + "Drumvel.mdz";
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' are not a SQLite file, so the check must refuse it.
        file.write(QByteArray(4096, 'x'));
    }
    const QByteArray before = testing::fileBytes(path);
    // The optional converts to true only when a problem was returned.
    QVERIFY(databaseSwitchProblem(*current, path));
    QCOMPARE(testing::fileBytes(path), before);
    // A "-journal" file next to the database is where SQLite keeps its rollback journal; its
    // absence means that checking left no such file behind.
    QVERIFY(!QFile::exists(path + "-journal"));
}

QTEST_MAIN(TestDatabaseSwitch)
#include "test_database_switch.moc"
