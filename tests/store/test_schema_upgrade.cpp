/*
 * Checks that upgradeSchema brings a database left by an older program up to the current schema
 * without losing its data. Most cases describe the older file as an OldShape, build it with
 * makeOlderDatabase through a raw SQLite connection, then open it with Database::openFile and run
 * upgradeSchema. They check the plan it reports, the rows that survive, the values filled into new
 * columns, and, in many cases, that planUpgrade finds nothing left to do. Two cases compare the
 * file's raw bytes: a current file must be left as it was, and so must a file whose conversion
 * fails.
 */
#include "store/database.h"
#include "store/rights.h"
#include "store/schema.h"
#include "store/schema_upgrade.h"
#include "support/test_environment.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace store;
using testing::TestEnvironment;

namespace {

// How an older database differs from the current schema.
struct OldShape {
    // Compared with TableDef::name exactly, so a name must be spelled as in the schema; a listed
    // table is not created at all.
    QStringList dropTables;   // schema table names
    // Keys are built from the schema's table and column names, so they match even when the table
    // itself is in upperTables.
    QStringList dropColumns;  // "table.column"
    // The table keeps all its columns; only its name is upper-cased, so the upgrade must recognise
    // it regardless of letter case.
    QStringList upperTables;  // created under an upper-case name
    QStringList upperColumns; // "table.column" created under an upper-case name
    // Runs in order after every table exists, so it can seed rows or recreate a dropped table in
    // an older layout; a failing statement stops the run through qFatal.
    QStringList extraSql;     // run after the tables exist
};

// Builds the file with a separate raw connection, the way an older program left it.
QString makeOlderDatabase(const TestEnvironment& env, const OldShape& shape) {
    const QString path = env.path("old.mdz");
    // SQLite statements, to match the QSQLITE driver of the raw connection.
    const Dialect dialect(Engine::SQLite);
    {
        // A connection name of its own, separate from whatever Database opens on the same file
        // afterwards.
        QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "old-maker");
        raw.setDatabaseName(path);
        if (!raw.open())
            qFatal("cannot create the old database");
        QSqlQuery q(raw);
        // Follows the current schema, so the old file differs from it only in what the shape
        // lists.
        for (const TableDef& table : schemaTables()) {
            if (shape.dropTables.contains(table.name))
                continue;
            // Starts with no columns; only the columns kept below are added.
            TableDef old{table.name, {}};
            if (shape.upperTables.contains(table.name))
                old.name = table.name.toUpper();
            // The column is taken by value, so upper-casing its name leaves the schema's own
            // definition unchanged.
            for (ColumnDef column : table.columns) {
                const QString key = table.name + "." + column.name;
                if (shape.dropColumns.contains(key))
                    continue;
                if (shape.upperColumns.contains(key))
                    column.name = column.name.toUpper();
                old.columns.push_back(column);
            }
            if (!q.exec(createTableStatement(dialect, old)))
                qFatal("%s", qPrintable(q.lastError().text()));
        }
        for (const QString& sql : shape.extraSql) {
            if (!q.exec(sql))
                qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        }
        raw.close();
    }
    // Removed after the inner block, once raw and q are destroyed; Qt warns about removing a
    // connection still in use. It also frees the name for the next data row of the same test.
    QSqlDatabase::removeDatabase("old-maker");
    return path;
}

// The schema's columns of a table as "table.column" keys; the table must be in the schema, since
// findTable's result is dereferenced.
QStringList columnsOf(const QString& table) {
    QStringList list;
    for (const ColumnDef& c : findTable(table)->columns)
        list << table + "." + c.name;
    return list;
}

// Counts case-insensitive matches, so a result of 1 shows the upgrade did not add a second copy
// under the schema's spelling.
int tablesNamed(Database& db, const QString& name) {
    int n = 0;
    for (const QString& t : db.tables())
        n += t.compare(name, Qt::CaseInsensitive) == 0 ? 1 : 0;
    return n;
}

} // namespace

class TestSchemaUpgrade : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void currentDatabaseIsNotTouched();
    void missingTablesAreCreated_data();
    void missingTablesAreCreated();
    void tableInOtherCaseIsNotCreatedAgain();
    void columnSteps_data();
    void columnSteps();
    void invoicesCountAsPaidInCash();
    void rightsComeFromTheOldLevelsOnce();
    void columnsInOtherCaseKeepTheirData();
    void operationsGetTheirTreePaths();
    void partsAreKeyedOnId();
    void failedConversionLeavesTheFileAsItWas();
    void indexesFollowTheSchema();
};

// Compares the file's bytes before and after, so any write, even one that changes no schema, fails
// the test.
void TestSchemaUpgrade::currentDatabaseIsNotTouched() {
    TestEnvironment env;
    const QString path = env.path("Drumvel.mdz");
    Database::createFile(path);
    const QByteArray before = testing::fileBytes(path);
    auto db = Database::openFile(path);
    // A file made by the current program yields an empty plan.
    QVERIFY(planUpgrade(*db).isEmpty());
    const UpgradeResult result = upgradeSchema(*db);
    QVERIFY(result.notices.isEmpty());
    QVERIFY(result.plan.isEmpty());
    // The Database is destroyed before the second read, so the bytes compared are those of the
    // file as left after closing.
    db.reset();
    QCOMPARE(testing::fileBytes(path), before);
}

// One row per table the upgrade must be able to create when only that table is absent.
void TestSchemaUpgrade::missingTablesAreCreated_data() {
    QTest::addColumn<QString>("table");
    for (const char* t : {"Part_Moves", "clerks_hours", "short_service", "spr_shorts", "sndhand",
                          "otchet_warranties", "Instruments", "cars", "discounts", "partMarka",
                          "contracts", "open_windows"})
        QTest::newRow(t) << QString::fromLatin1(t);
}

void TestSchemaUpgrade::missingTablesAreCreated() {
    QFETCH(QString, table);
    TestEnvironment env;
    OldShape shape;
    shape.dropTables << table;
    // A row in another table shows that creating the missing table disturbs nothing else.
    shape.extraSql << "INSERT INTO kasa (Suma, idVal) VALUES (5, 1)";
    auto db = Database::openFile(makeOlderDatabase(env, shape));
    QVERIFY(!db->hasTable(table));
    const UpgradeResult result = upgradeSchema(*db);
    QCOMPARE(result.plan.missingTables, QStringList{table});
    QVERIFY(db->hasTable(table));
    // The new table has exactly as many columns as the schema defines.
    QCOMPARE(db->columns(table).size(), qsizetype(findTable(table)->columns.size()));
    QCOMPARE(db->scalar("SELECT Suma FROM kasa").toDouble(), 5.0); // nothing else disturbed
    // A second plan is empty, so the created table satisfies the schema completely.
    QVERIFY(planUpgrade(*db).isEmpty());
}

void TestSchemaUpgrade::tableInOtherCaseIsNotCreatedAgain() {
    TestEnvironment env;
    OldShape shape;
    shape.upperTables << "partMarka"
                      << "sndhand";
    // The seed row is written through the upper-case name the table was created with.
    shape.extraSql << "INSERT INTO PARTMARKA (Marka) VALUES ('Бош')";
    auto db = Database::openFile(makeOlderDatabase(env, shape));
    const UpgradeResult result = upgradeSchema(*db);
    QVERIFY(result.plan.missingTables.isEmpty());
    QCOMPARE(tablesNamed(*db, "partMarka"), 1);
    QCOMPARE(tablesNamed(*db, "sndhand"), 1);
    // The read uses the schema spelling; SQLite table names are case-insensitive, so the existing
    // upper-case table answers it.
    QCOMPARE(db->scalar("SELECT Marka FROM partMarka").toString(), QString("Бош"));
}

// Each row drops columns of one table only, since the test takes the table from the first key; the
// seed row makes the upgrade add columns to a table that already holds data.
void TestSchemaUpgrade::columnSteps_data() {
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<QString>("seedRow");
    auto row = [](const char* name, QStringList cols, const char* seed) {
        QTest::newRow(name) << cols << QString::fromUtf8(seed);
    };
    row("1 order parts from the external store", {"PartsInPor.microPart", "PartsInPor.microBase"},
        "INSERT INTO PartsInPor (idPor, amnt) VALUES (1, 2)");
    row("2 invoice payment split", {"FactData.Deleted", "FactData.sumBank", "FactData.sumBroy"},
        "INSERT INTO FactData (FactNo, EndSum) VALUES ('0000000001', 10)");
    row("3 order modification", {"porychka.Modify"}, "INSERT INTO porychka (idPor) VALUES (1)");
    row("4 car details", {"cars.Modify", "cars.Period", "cars.kw", "cars.ccm"},
        "INSERT INTO cars (RegNo) VALUES ('CA1234AB')");
    row("5 operation times and paths", {"operations.times", "operations.tree_path"},
        "INSERT INTO operations (operation) VALUES ('Смяна на масло')");
    row("6 sale contract number", {"sndhand.saleDog"}, "INSERT INTO sndhand (DogNo) VALUES (1)");
    row("7 technician rates", {"clerks.pr_n", "clerks.pr_w"},
        "INSERT INTO clerks (Name) VALUES ('Иван')");
    row("8 order reception", {"porychka.idPriel"}, "INSERT INTO porychka (idPor) VALUES (1)");
    row("9 labour discount", {"firms.ReductJobs"}, "INSERT INTO firms (Name) VALUES ('Фирма')");
    row("10 receipt number", {"sprSales.RazpNo"}, "INSERT INTO sprSales (idPart) VALUES (1)");
    row("11 rights strings", {"clerks.preferences"}, "INSERT INTO clerks (Name) VALUES ('Иван')");
    row("12 part brands", {"parts.idMarka"}, "INSERT INTO parts (Part) VALUES ('Филтър')");
    row("13 barcode", {"parts.barcode"}, "INSERT INTO parts (Part) VALUES ('Филтър')");
    row("14 catalogue numbers", {"parts.catalogs"}, "INSERT INTO parts (Part) VALUES ('Филтър')");
    row("15 serial of a part in an order", {"PartsInPor.serial"},
        "INSERT INTO PartsInPor (idPor, amnt) VALUES (1, 2)");
}

void TestSchemaUpgrade::columnSteps() {
    QFETCH(QStringList, dropped);
    QFETCH(QString, seedRow);
    TestEnvironment env;
    OldShape shape;
    shape.dropColumns = dropped;
    shape.extraSql << seedRow;
    auto db = Database::openFile(makeOlderDatabase(env, shape));
    // Every key in the row is assumed to belong to this table.
    const QString table = dropped.first().section('.', 0, 0);
    for (const QString& key : dropped)
        QVERIFY(!db->hasColumn(table, key.section('.', 1)));

    const UpgradeResult result = upgradeSchema(*db);
    QStringList missing = result.plan.missingColumns;
    // Both lists are sorted because the order of missingColumns is not part of what is checked.
    missing.sort();
    dropped.sort();
    QCOMPARE(missing, dropped);
    // Every schema column of the table exists afterwards, not only the dropped ones.
    for (const QString& key : columnsOf(table))
        QVERIFY2(db->hasColumn(table, key.section('.', 1)), qPrintable(key));
    // The single seeded row is still there after the columns are added.
    QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(), 1);
    QVERIFY(planUpgrade(*db).isEmpty());
    // The next start finds nothing to do and says nothing.
    QVERIFY(upgradeSchema(*db).notices.isEmpty());
}

// When the payment split columns are added, each old invoice counts its whole EndSum as paid in
// cash: 120 gives sumBank 0 and sumBroy 120, 35.5 gives sumBroy 35.5, and Deleted stays NULL.
void TestSchemaUpgrade::invoicesCountAsPaidInCash() {
    TestEnvironment env;
    OldShape shape;
    shape.dropColumns << "FactData.Deleted"
                      << "FactData.sumBank"
                      << "FactData.sumBroy";
    shape.extraSql << "INSERT INTO FactData (FactNo, EndSum) VALUES ('0000000001', 120)"
                   << "INSERT INTO FactData (FactNo, EndSum) VALUES ('0000000002', 35.5)";
    auto db = Database::openFile(makeOlderDatabase(env, shape));
    upgradeSchema(*db);
    QSqlQuery q =
        db->exec("SELECT EndSum, sumBank, sumBroy, Deleted FROM FactData ORDER BY FactNo");
    QVERIFY(q.next());
    QCOMPARE(q.value(1).toDouble(), 0.0);
    QCOMPARE(q.value(2).toDouble(), 120.0);
    QVERIFY(q.value(3).isNull());
    QVERIFY(q.next());
    QCOMPARE(q.value(2).toDouble(), 35.5);
}

// Clerks get a rights string from their old Nivo on the first upgrade only. As the expected list
// shows, level 9 gets an empty string, 1 and 7 get the level-1 preset, 0 the level-0 preset, and 2
// and NULL the level-2 preset.
void TestSchemaUpgrade::rightsComeFromTheOldLevelsOnce() {
    TestEnvironment env;
    OldShape shape;
    shape.dropColumns << "clerks.preferences";
    shape.extraSql << "INSERT INTO clerks (id, Name, Nivo) VALUES (1, 'Непознат', 9)"
                   << "INSERT INTO clerks (id, Name, Nivo) VALUES (2, 'Мария', 1)"
                   << "INSERT INTO clerks (id, Name, Nivo) VALUES (3, 'Петър', 7)"
                   << "INSERT INTO clerks (id, Name, Nivo) VALUES (4, 'Шеф', 0)"
                   << "INSERT INTO clerks (id, Name, Nivo) VALUES (5, 'Иван', 2)"
                   << "INSERT INTO clerks (id, Name, Nivo) VALUES (6, 'Стоян', NULL)";
    auto db = Database::openFile(makeOlderDatabase(env, shape));
    const UpgradeResult result = upgradeSchema(*db);
    // Exactly one notice accompanies the conversion; its caption and the start of its text are
    // compared literally.
    QCOMPARE(result.notices.size(), 1);
    QCOMPARE(result.notices.first().caption, QString("Съобщение"));
    QVERIFY(result.notices.first().text.startsWith(
        "ВНИМЕНИЕ: Създадена е нова система за права на потребителите на програмата!\n\n"));

    // The presets for levels 0 to 2 must exist, since the optional results are dereferenced.
    const QString level0 = *rightsPresetForLevel(0);
    const QString level1 = *rightsPresetForLevel(1);
    const QString level2 = *rightsPresetForLevel(2);
    const QStringList expected = {"", level1, level1, level0, level2, level2};
    QSqlQuery q = db->exec("SELECT preferences FROM clerks ORDER BY id");
    for (const QString& rights : expected) {
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), rights);
    }
    // The level-1 preset is 43 characters long and holds right 7 but not right 1.
    QCOMPARE(level1.size(), 43);
    QVERIFY(holdsRight(level1, 7) && !holdsRight(level1, 1));

    // Edited rights are not reset, and the message is not shown again.
    db->exec("UPDATE clerks SET preferences = :r WHERE id = 2", {{"r", QString(43, '1')}});
    // Destroying and reopening the Database stands for the program's next start on the same file.
    db.reset();
    db = Database::openFile(env.path("old.mdz"));
    // The preferences column now exists, so the conversion does not run again: no notice, and the
    // string edited for clerk 2 is kept.
    QVERIFY(upgradeSchema(*db).notices.isEmpty());
    QCOMPARE(db->scalar("SELECT preferences FROM clerks WHERE id = 2").toString(),
             QString(43, '1'));
}

// Columns present under upper-case names count as present, so nothing is added, no rights notice
// appears, and values are read through the schema spelling.
void TestSchemaUpgrade::columnsInOtherCaseKeepTheirData() {
    TestEnvironment env;
    OldShape shape;
    shape.upperColumns << "FactData.Deleted"
                       << "FactData.sumBank"
                       << "FactData.sumBroy"
                       << "clerks.preferences";
    shape.extraSql
        << "INSERT INTO FactData (FactNo, EndSum, SUMBANK, SUMBROY) VALUES ('1', 120, 50, 70)"
        << "INSERT INTO clerks (Name, Nivo, PREFERENCES) VALUES ('Мария', 1, '1212')";
    auto db = Database::openFile(makeOlderDatabase(env, shape));
    const UpgradeResult result = upgradeSchema(*db);
    QVERIFY(result.plan.missingColumns.isEmpty());
    QVERIFY(result.notices.isEmpty());
    QCOMPARE(db->scalar("SELECT sumBank FROM FactData").toDouble(), 50.0);
    QCOMPARE(db->scalar("SELECT preferences FROM clerks").toString(), QString("1212"));
}

// tree_path is filled by matching each operation's backslash-separated name path against the
// opTree names, from a root whose parent is -1 downwards. The ids found are written padded to five
// digits, with longer ids unpadded, each followed by a backslash: ids 1, 2, 3 give
// "$00001\$00002\$00003\". An unknown root gives NULL, and an unknown lower name ends the path at
// the last match, as for operation 6.
void TestSchemaUpgrade::operationsGetTheirTreePaths() {
    TestEnvironment env;
    OldShape shape;
    shape.dropColumns << "operations.times"
                      << "operations.tree_path";
    shape.extraSql
        << "INSERT INTO opTree (id, parent, Classification) VALUES (1, -1, 'Опел')"
        << "INSERT INTO opTree (id, parent, Classification) VALUES (2, 1, 'Двигател')"
        << "INSERT INTO opTree (id, parent, Classification) VALUES (3, 2, 'Ремонт')"
        << "INSERT INTO opTree (id, parent, Classification) VALUES (4, 1, 'Спирачки')"
        << "INSERT INTO opTree (id, parent, Classification) VALUES (123456, -1, 'Форд')"
        << "INSERT INTO operations (id, Classification) VALUES (1, 'Опел\\Двигател\\Ремонт\\')"
        << "INSERT INTO operations (id, Classification) VALUES (2, 'Опел\\Спирачки\\')"
        << "INSERT INTO operations (id, Classification) VALUES (3, 'Опел\\')"
        << "INSERT INTO operations (id, Classification) VALUES (4, 'Рено\\')"
        << "INSERT INTO operations (id, Classification) VALUES (5, 'Форд\\')"
        << "INSERT INTO operations (id, Classification) VALUES (6, 'Опел\\Двигател 2\\')";
    auto db = Database::openFile(makeOlderDatabase(env, shape));
    upgradeSchema(*db);
    const QList<std::pair<int, QVariant>> expected = {{1, "$00001\\$00002\\$00003\\"},
                                                      {2, "$00001\\$00004\\"},
                                                      {3, "$00001\\"},
                                                      {4, QVariant()},
                                                      {5, "$123456\\"},
                                                      {6, "$00001\\"}};
    for (const auto& [id, path] : expected) {
        const QVariant stored =
            db->scalar("SELECT tree_path FROM operations WHERE id = :id", {{"id", id}});
        // NULL is checked on its own because a null and an empty QVariant give the same string.
        QCOMPARE(stored.isNull(), path.isNull());
        if (!path.isNull())
            QCOMPARE(stored.toString(), path.toString());
    }
}

// An older parts table keyed by a unique index on Part is converted: idMarka and partMarka are
// added, the PrimaryKey index goes, and id becomes the unique key.
void TestSchemaUpgrade::partsAreKeyedOnId() {
    TestEnvironment env;
    OldShape shape;
    shape.dropTables << "parts"
                     << "partMarka";
    shape.extraSql << "CREATE TABLE parts (id INTEGER, Part VARCHAR(255), TypeID INTEGER, "
                      "PartNo VARCHAR(255), barcode VARCHAR(13), catalogs VARCHAR(200), "
                      "Opis VARCHAR(255), inPrice DOUBLE, ipVal INTEGER, outPrice DOUBLE, "
                      "opVal INTEGER, salePrice DOUBLE, amnt INTEGER)"
                   << "CREATE UNIQUE INDEX PrimaryKey ON parts (Part)"
                   << "INSERT INTO parts (id, Part, amnt) VALUES (1, 'Филтър', 3)"
                   << "INSERT INTO parts (id, Part, amnt) VALUES (2, 'Свещ', 4)";
    auto db = Database::openFile(makeOlderDatabase(env, shape));
    upgradeSchema(*db);
    QVERIFY(db->hasColumn("parts", "idMarka"));
    QVERIFY(db->hasTable("partMarka"));
    // No table is reported for an index named PrimaryKey, so the index no longer exists.
    QVERIFY(db->dialect().indexTable(db->connection(), "PrimaryKey").isEmpty());
    // Two parts may now share a name, but never an id.
    db->exec("INSERT INTO parts (id, Part) VALUES (3, 'Филтър')");
    // A second row with id 1 is refused with a DbError.
    QVERIFY_THROWS_EXCEPTION(DbError, db->exec("INSERT INTO parts (id, Part) VALUES (1, 'Друго')"));
    // 3 + 4, with the third row's NULL amnt ignored by sum.
    QCOMPARE(db->scalar("SELECT sum(amnt) FROM parts").toInt(), 7);
}

// Duplicate part ids stop the conversion. The dropped preferences column gives the upgrade a
// second step, which must be undone too.
void TestSchemaUpgrade::failedConversionLeavesTheFileAsItWas() {
    TestEnvironment env;
    OldShape shape;
    shape.dropTables << "parts";
    shape.dropColumns << "clerks.preferences";
    // Two parts with one id: the key cannot be made, the start must stop.
    shape.extraSql << "CREATE TABLE parts (id INTEGER, Part VARCHAR(255), amnt INTEGER)"
                   << "INSERT INTO parts (id, Part) VALUES (1, 'Филтър')"
                   << "INSERT INTO parts (id, Part) VALUES (1, 'Свещ')"
                   << "INSERT INTO clerks (Name, Nivo) VALUES ('Мария', 1)";
    const QString path = makeOlderDatabase(env, shape);
    const QByteArray before = testing::fileBytes(path);
    {
        auto db = Database::openFile(path);
        // The DbError reaches the caller rather than being turned into a notice.
        QVERIFY_THROWS_EXCEPTION(DbError, upgradeSchema(*db));
        // No transaction is left open after the failure.
        QCOMPARE(db->transactionDepth(), 0);
        // The clerks column step was rolled back along with the parts step.
        QVERIFY(!db->hasColumn("clerks", "preferences"));
    }
    // Checked after the Database goes out of scope, so the bytes are those the file keeps.
    QCOMPARE(testing::fileBytes(path), before);
}

// A missing index is made, a partial one over its rows only; an index a newer one makes
// redundant goes.
void TestSchemaUpgrade::indexesFollowTheSchema() {
    TestEnvironment env;
    OldShape shape;
    // The older single-column index on idPor is the one the composite idPor, idPart index makes
    // redundant.
    shape.extraSql << "CREATE INDEX ix_partsinpor_idpor ON PartsInPor (idPor)"
                   << "INSERT INTO porychka (idPor, ready) VALUES (1, 0)"
                   << "INSERT INTO porychka (idPor, ready) VALUES (2, 1)"
                   << "INSERT INTO PartsInPor (idPor, idPart, amnt) VALUES (1, 7, 2)";
    auto db = Database::openFile(makeOlderDatabase(env, shape));
    const UpgradePlan plan = planUpgrade(*db);
    // The plan lists both indexes the file lacks before anything runs.
    QVERIFY(plan.missingIndexes.contains("ix_porychka_unfinished"));
    QVERIFY(plan.missingIndexes.contains("ix_partsinpor_idpor_idpart"));
    upgradeSchema(*db);
    const QStringList indexes = db->dialect().indexNames(db->connection());
    QVERIFY(indexes.contains("ix_partsinpor_idpor_idpart"));
    QVERIFY(!indexes.contains("ix_partsinpor_idpor"));
    // The engine takes the partial index for the condition the reports write, and it holds the
    // unfinished order alone.
    QCOMPARE(db->scalar("SELECT group_concat(idPor) FROM porychka INDEXED BY "
                        "ix_porychka_unfinished WHERE " +
                        kUnfinishedOrders)
                 .toString(),
             QString("1"));
    // The composite index serves an exact lookup on both columns and returns the seeded amount 2.
    QCOMPARE(db->scalar("SELECT amnt FROM PartsInPor INDEXED BY ix_partsinpor_idpor_idpart "
                        "WHERE idPor = 1 AND idPart = 7")
                 .toInt(),
             2);
    QVERIFY(planUpgrade(*db).isEmpty());
}

// The moc include is needed because the QObject test class is declared in this source file.
QTEST_MAIN(TestSchemaUpgrade)
#include "test_schema_upgrade.moc"
