#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace store {

class Database;

// Rows and money of one table, to show that a copy holds what its source held.
struct TableTally {
    QString table;
    qint64 rows = 0;
    double money = 0; // every amount column added up, to hundredths
    bool operator==(const TableTally&) const = default;
};

// The tally of every table of the program, in the order the tables are described; the tables
// of workstation state, which a copy leaves empty, are not counted.
QList<TableTally> tallyTables(Database& db);

// Told after each batch of rows: the table, rows copied so far and the table's rows.
using CopyProgress = std::function<void(const QString& table, qint64 done, qint64 total)>;

// Copies every table of the program from one database into a newly created one (its first
// rows make way for the copied ones), between a file and a server either way. The tables of
// workstation state stay empty. One transaction
// on the target: afterwards the rows and money of every table are compared with the source and
// a difference throws DbError with nothing kept. The source must be at the current version.
void copyDatabase(Database& from, Database& to, const CopyProgress& progress = {});

} // namespace store
