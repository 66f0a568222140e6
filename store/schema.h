#pragma once

#include "store/dialect.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace store {

class Database;

struct ColumnDef {
    QString name;
    ColumnType type;
    int size = 0;            // Text width; 0 = default
    bool primaryKey = false; // AutoNumber columns are always the key
    bool unique = false;     // unique and required
};

struct TableDef {
    QString name;
    std::vector<ColumnDef> columns;
    // Rows that say what running workstations are doing (which windows they have open), not
    // books: a copy or a restore of the database leaves them out, since they describe the
    // workstations of the source at the time it was taken.
    bool workstationState = false;
};

struct IndexDef {
    QString name;
    QString table;
    QString columns; // comma separated
    bool unique = false;
    QString where{};    // a partial index: only the rows of this condition
    QString replaces{}; // an older index this one makes redundant, dropped by the upgrade
};

// A text index (see Dialect::createTextIndex) over text columns of a table with an integer key:
// the "contains" searches of those columns go through it.
struct TextIndexDef {
    QString name;
    QString table;
    QString key;
    QStringList columns;
};

// The orders still in work. A statement that writes its condition in these very words is served
// by the partial index of those orders (the engines match a partial index's condition by form).
inline const QString kUnfinishedOrders = QStringLiteral("ready = false");

// Every table of the program with its columns, in the order they are described.
const std::vector<TableDef>& schemaTables();
const TableDef* findTable(const QString& name); // letter case ignored
// Indexes for the columns that lists and look-ups filter and sort on.
const std::vector<IndexDef>& schemaIndexes();
const std::vector<TextIndexDef>& schemaTextIndexes();
// The text index over a table, if it has one (letter case ignored).
const TextIndexDef* findTextIndex(const QString& table);
// A table the engine lists that belongs to a text index, not to the schema's tables.
bool isTextIndexTable(const Dialect& dialect, const QString& table);
// Empties the tables of workstation state, where the database has them: a database put in
// place from an archive has no workstation at work on it yet.
void clearWorkstationState(Database& db);
// The tables present in every database of the program, whatever its version.
QStringList coreTableNames();

QString createTableStatement(const Dialect& dialect, const TableDef& table);
QString addColumnStatement(const Dialect& dialect, const QString& table, const ColumnDef& column);

// One table with what the engine needs beside it (inside the caller's transaction).
void createTable(Database& db, const TableDef& table);
// Creates every table and index in an empty database (inside the caller's transaction).
void createSchema(Database& db);
// The rows of a new database: the three currencies and the administrator (every right, no
// password yet).
void seedNewDatabase(Database& db);

} // namespace store
