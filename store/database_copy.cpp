/*
 * Copies every table of the program from one database into another, between a file and a server
 * either way, inside a single transaction on the target. Each table is read forward-only and
 * written through BatchInsert, which packs many rows into one multi-row INSERT and converts
 * booleans, dates and times to the target engine's form. Balance triggers are dropped before the
 * copy and reinstalled after it. On a server, the key-following triggers are also switched off
 * during the copy, and the key sequences are set once at the end. Row counts and amount sums of
 * source and copy are then compared, and any difference throws before the commit.
 */
#include "store/database_copy.h"

#include "store/database.h"
#include "store/ledger_balances.h"
#include "store/schema.h"
#include "store/sql_values.h"
#include "store/transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

namespace store {

namespace {

// Statements of this many values at most: far below every engine's limit of bound values, and
// large enough that a table of millions of rows goes in a few thousand statements.
constexpr int kValuesPerStatement = 4000;

// Float and Single columns are the ones summed as money by tallyTables.
bool isAmount(ColumnType type) {
    return type == ColumnType::Float || type == ColumnType::Single;
}

QStringList columnNames(const TableDef& table) {
    QStringList names;
    for (const ColumnDef& c : table.columns)
        names << c.name;
    return names;
}

// A value read from either engine, in the form the target's column takes.
QVariant forColumn(const Dialect& target, ColumnType type, const QVariant& value) {
    // A null passes through unchanged, so it stays null on either engine.
    if (value.isNull())
        return value;
    switch (type) {
    case ColumnType::Bool:
        return target.toStorage(boolFromDb(value));
    case ColumnType::Date:
        return target.toStorage(dateFromDb(value));
    case ColumnType::Time:
        return target.toStorage(timeFromDb(value));
    case ColumnType::DateTime:
        return target.toStorage(dateTimeFromDb(value));
    default:
        return value;
    }
}

// For a table with columns a, b, c and rows 2 this gives "INSERT INTO T (a, b, c) VALUES
// (?,?,?),(?,?,?)".
QString insertStatement(const TableDef& table, int rows) {
    QStringList marks;
    for (int i = 0; i < int(table.columns.size()); ++i)
        marks << QStringLiteral("?");
    const QString row = QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    QStringList values;
    for (int i = 0; i < rows; ++i)
        values << row;
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(table.name, columnNames(table).join(QStringLiteral(", ")),
             values.join(QLatin1Char(',')));
}

// Gathers converted values until a full batch is reached and then runs it. The caller must call
// flush() after the last add() to write the remainder.
class BatchInsert {
public:
    // rowsPerStatement_ is 4000 divided by the column count, and never below 1; a table of 7
    // columns gives 571 rows, or 3997 values, per statement. The full-size statement is prepared
    // once here and reused for every full batch.
    BatchInsert(Database& db, const TableDef& table)
        : db_(db), table_(table),
          rowsPerStatement_(std::max(1, kValuesPerStatement / int(table.columns.size()))),
          full_(db.connection()) {
        if (!full_.prepare(insertStatement(table, rowsPerStatement_)))
            throw DbError(full_.lastError().text());
    }

    // Values are taken by position, so the source query must select the columns in table.columns
    // order, as copyTable does.
    void add(const QSqlQuery& source) {
        for (int i = 0; i < int(table_.columns.size()); ++i)
            pending_ << forColumn(db_.dialect(), table_.columns[size_t(i)].type, source.value(i));
        if (++pendingRows_ == rowsPerStatement_)
            flush();
    }

    void flush() {
        if (pendingRows_ == 0)
            return;
        QSqlQuery partial(db_.connection());
        // A full batch reuses the prepared statement; a shorter remainder gets one prepared for
        // exactly its row count.
        QSqlQuery& q = pendingRows_ == rowsPerStatement_ ? full_ : partial;
        if (&q == &partial && !partial.prepare(insertStatement(table_, pendingRows_)))
            throw DbError(partial.lastError().text());
        for (const QVariant& value : std::as_const(pending_))
            q.addBindValue(value);
        if (!q.exec())
            throw DbError(QStringLiteral("%1: %2").arg(table_.name, q.lastError().text()));
        pending_.clear();
        pendingRows_ = 0;
    }

private:
    Database& db_;
    const TableDef& table_;
    const int rowsPerStatement_;
    QSqlQuery full_;
    QVariantList pending_;
    int pendingRows_ = 0;
};

QString autoKeyOf(const TableDef& table) {
    for (const ColumnDef& c : table.columns) {
        if (c.type == ColumnType::AutoNumber)
            return c.name;
    }
    return {};
}

// Each trigger is named after the lower-cased table plus "_follow_key", as tableSetup creates it
// for tables with an AutoNumber key. While it is off, copied rows do not move the sequence one by
// one.
void setServerTriggers(Database& db, bool enabled) {
    for (const TableDef& table : schemaTables()) {
        if (autoKeyOf(table).isEmpty())
            continue;
        db.exec(QStringLiteral("ALTER TABLE %1 %2 TRIGGER %3_follow_key")
                    .arg(table.name, enabled ? QStringLiteral("ENABLE") : QStringLiteral("DISABLE"),
                         table.name.toLower()));
    }
}

// The server's key sequences continue after the copied keys.
void continueSequences(Database& db) {
    for (const TableDef& table : schemaTables()) {
        const QString key = autoKeyOf(table);
        if (key.isEmpty())
            continue;
        // With is_called false, the next key handed out is max + 1. A largest copied key of 42
        // gives 43, and an empty table gives 1.
        db.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), "
                               "coalesce((SELECT max(%2) FROM %1), 0) + 1, false)")
                    .arg(table.name.toLower(), key.toLower()));
    }
}

void copyTable(Database& from, Database& to, const TableDef& table, const CopyProgress& progress) {
    // The target's first rows are removed even for workstation-state tables, which then stay
    // empty.
    to.exec(QStringLiteral("DELETE FROM %1").arg(table.name));
    // The source's workstations are not at work on the copy.
    if (table.workstationState)
        return;
    const qint64 total =
        from.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table.name)).toLongLong();
    if (progress)
        progress(table.name, 0, total);
    // Read row by row: a table of millions of rows never sits in memory as a whole.
    QSqlQuery source(from.connection());
    source.setForwardOnly(true);
    if (!source.exec(QStringLiteral("SELECT %1 FROM %2")
                         .arg(columnNames(table).join(QStringLiteral(", ")), table.name)))
        throw DbError(QStringLiteral("%1: %2").arg(table.name, source.lastError().text()));
    BatchInsert target(to, table);
    qint64 done = 0;
    while (source.next()) {
        target.add(source);
        // Progress is reported at zero, after every 20000 rows and once more at the end.
        if (++done % 20000 == 0 && progress)
            progress(table.name, done, total);
    }
    target.flush();
    if (progress)
        progress(table.name, done, total);
}

} // namespace

QList<TableTally> tallyTables(Database& db) {
    QList<TableTally> tallies;
    for (const TableDef& table : schemaTables()) {
        if (table.workstationState)
            continue;
        QStringList sums;
        for (const ColumnDef& c : table.columns) {
            if (isAmount(c.type))
                sums << QStringLiteral("coalesce(sum(%1), 0)").arg(c.name);
        }
        // The aggregate always returns exactly one row, and coalesce makes an empty table's sums
        // 0. Columns 1 and onward are the sums.
        QSqlQuery q = db.exec(QStringLiteral("SELECT count(*)%1 FROM %2")
                                  .arg(sums.isEmpty()
                                           ? QString()
                                           : QStringLiteral(", ") + sums.join(QStringLiteral(", ")),
                                       table.name));
        q.next();
        TableTally tally{table.name, q.value(0).toLongLong(), 0};
        for (int i = 1; i <= sums.size(); ++i)
            tally.money += q.value(i).toDouble();
        // Sums of 12.5 and 0.333 add up to 12.833, which is kept as 12.83.
        tally.money = std::round(tally.money * 100) / 100;
        tallies << tally;
    }
    return tallies;
}

void copyDatabase(Database& from, Database& to, const CopyProgress& progress) {
    // Only the server needs its key triggers switched off and its sequences set.
    const bool server = to.dialect().engine() == Engine::PostgreSQL;
    // An exception before commit() leaves nothing of the copy in the target.
    Transaction tx(to);
    // The copied ledgers bring their balances with them; the triggers would count them twice.
    dropBalanceTriggers(to);
    if (server)
        setServerTriggers(to, false);
    for (const TableDef& table : schemaTables())
        copyTable(from, to, table, progress);
    installBalanceTriggers(to);
    if (server) {
        setServerTriggers(to, true);
        continueSequences(to);
    }
    const QList<TableTally> source = tallyTables(from);
    const QList<TableTally> copy = tallyTables(to);
    // Both lists follow schemaTables() order, so equal indices name the same table. The money
    // tolerance of 0.005 stays below one hundredth.
    for (int i = 0; i < source.size(); ++i) {
        if (source[i].rows != copy[i].rows || std::abs(source[i].money - copy[i].money) > 0.005)
            throw DbError(QStringLiteral("Копието на таблица %1 не съвпада с източника: %2 реда и "
                                         "%3 в източника, %4 реда и %5 в копието")
                              .arg(source[i].table)
                              .arg(source[i].rows)
                              .arg(source[i].money, 0, 'f', 2)
                              .arg(copy[i].rows)
                              .arg(copy[i].money, 0, 'f', 2));
    }
    tx.commit();
}

} // namespace store
