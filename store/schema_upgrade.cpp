/*
 * Brings an existing database up to the program's schema. planUpgrade compares what the engine
 * lists (tables, columns, indexes, balance triggers, text indexes) with the schema, and checks
 * which one-time data conversions the connect table has no marker row for. upgradeSchema then
 * works through that plan inside one transaction: tables, columns, the data moves tied to newly
 * added columns, conversions, indexes, balance triggers and text indexes, in that order. Steps
 * whose failure is tolerated run in nested Transaction steps. Any other DbError propagates and
 * leaves the outer transaction uncommitted.
 */
#include "store/schema_upgrade.h"

#include "store/registration_number.h"

#include "store/database.h"
#include "store/ledger_balances.h"
#include "store/operation_paths.h"
#include "store/rights.h"
#include "store/schema.h"
#include "store/text_search.h"
#include "store/transaction.h"

#include <QSet>
#include <QSqlQuery>

namespace store {

namespace {

// Keys look like "clerks.preferences"; upgradeSchema splits them back at the first dot.
QString columnKey(const QString& table, const QString& column) {
    return table + QLatin1Char('.') + column;
}

// True only when the column was missing at planning time, so each data move tied to it runs on the
// one start that adds the column. A table that was missing entirely lists no columns here.
bool planHas(const UpgradePlan& plan, const QString& table, const QString& column) {
    return plan.missingColumns.contains(columnKey(table, column), Qt::CaseInsensitive);
}

// Runs a statement whose failure the upgrade skips (a savepoint keeps the transaction usable).
bool tryExec(Database& db, const QString& sql) {
    try {
        Transaction step(db);
        db.exec(sql);
        step.commit();
        return true;
    } catch (const DbError&) {
        return false;
    }
}

// Invoices written before the bank/cash split count as paid in cash.
void splitInvoicePayments(Database& db) {
    db.exec(QStringLiteral("UPDATE FactData SET sumBank = 0, sumBroy = EndSum"));
}

// Every employee gets the rights preset of the old level; an unknown level takes the preset
// of the employee before them.
void rightsFromLevels(Database& db) {
    // Ordered by id, so "previous" carries the preset of the nearest lower id. For example, levels
    // 2, unknown, 3 give preset(2), preset(2), preset(3). A first employee with an unknown level
    // gets an empty string. A null level is passed as -1.
    QSqlQuery q = db.exec(QStringLiteral("SELECT id, Nivo FROM clerks ORDER BY id"));
    // Every row is read before any update runs, so no write happens while the SELECT is still
    // being stepped.
    QList<std::pair<qint64, QString>> assignments;
    QString previous;
    while (q.next()) {
        const QVariant level = q.value(1);
        if (const auto preset = rightsPresetForLevel(level.isNull() ? -1 : level.toInt()))
            previous = *preset;
        assignments.append({q.value(0).toLongLong(), previous});
    }
    for (const auto& [id, rights] : assignments)
        db.exec(QStringLiteral("UPDATE clerks SET preferences = :rights WHERE id = :id"),
                {{QStringLiteral("rights"), rights}, {QStringLiteral("id"), id}});
}

bool idIsPrimaryKey(Database& db, const QString& table) {
    if (db.dialect().engine() != Engine::SQLite)
        return true;
    QSqlQuery q = db.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    while (q.next()) {
        if (q.value(1).toString().compare(QLatin1String("id"), Qt::CaseInsensitive) == 0)
            return q.value(5).toInt() > 0;
    }
    return false;
}

// Old files keyed the parts on something else under the index "PrimaryKey"; the parts are
// keyed on id. A failure here stops the start.
void keyPartsOnId(Database& db) {
    // Only an index named PrimaryKey that belongs to parts is dropped. Both steps use db.exec, so
    // a failure throws out of the whole upgrade.
    const QString owner = db.dialect().indexTable(db.connection(), QStringLiteral("PrimaryKey"));
    if (owner.compare(QLatin1String("parts"), Qt::CaseInsensitive) == 0)
        db.exec(db.dialect().dropIndex(QStringLiteral("PrimaryKey"), owner));
    if (!idIsPrimaryKey(db, QStringLiteral("parts")))
        db.exec(db.dialect().createIndex(QStringLiteral("parts_id_key"), QStringLiteral("parts"),
                                         QStringLiteral("id"), true));
}

// Registration numbers typed before they were kept in one form.
void normaliseRegistrationNumbers(Database& db) {
    // Each entry is table, key column and value column. Rows whose value is null are skipped.
    for (const auto& [table, key, column] :
         {std::tuple{"porychka", "idPor", "serial"}, std::tuple{"cars", "id", "RegNo"}}) {
        QSqlQuery q =
            db.exec(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %2 IS NOT NULL")
                        .arg(QLatin1String(key), QLatin1String(column), QLatin1String(table)));
        // Only rows whose normal form differs from what is stored are rewritten, so a second run
        // changes nothing.
        QList<std::pair<QVariant, QString>> changes;
        while (q.next()) {
            const QString stored = q.value(1).toString();
            const QString normal = normalRegistrationNumber(stored);
            if (normal != stored)
                changes.append({q.value(0), normal});
        }
        for (const auto& [id, normal] : changes)
            db.exec(QStringLiteral("UPDATE %1 SET %2 = :n WHERE %3 = :id")
                        .arg(QLatin1String(table), QLatin1String(column), QLatin1String(key)),
                    {{QStringLiteral("n"), normal}, {QStringLiteral("id"), id}});
    }
}

// marker is the id of the row in connect that records the conversion as done; note goes into its
// Special column.
struct DataConversion {
    int marker;
    const char* note;
    void (*run)(Database&);
};

// One-time conversions, run in this order by upgradeSchema.
const DataConversion kDataConversions[] = {
    {kRegistrationNumbersMarker, "registration numbers in one form", normaliseRegistrationNumbers},
};

// Uses a plain QSqlQuery, so a failed query answers "not done" instead of throwing.
bool conversionDone(const Database& db, int marker) {
    QSqlQuery q(db.connection());
    q.prepare(QStringLiteral("SELECT count(*) FROM connect WHERE id = :id"));
    q.bindValue(QStringLiteral(":id"), marker);
    return q.exec() && q.next() && q.value(0).toInt() > 0;
}

void markDone(Database& db, const DataConversion& c) {
    db.exec(
        QStringLiteral("INSERT INTO connect (id, Special) VALUES (:id, :note)"),
        {{QStringLiteral("id"), c.marker}, {QStringLiteral("note"), QString::fromLatin1(c.note)}});
}

} // namespace

// Writes every marker without running the conversions.
void markDataConversionsDone(Database& db) {
    for (const DataConversion& c : kDataConversions)
        markDone(db, c);
}

QString newRightsSystemNotice() {
    return QStringLiteral("ВНИМЕНИЕ: Създадена е нова система за права на потребителите на "
                          "програмата!\n\nMoжете да задавате индивидуални права за всеки "
                          "потребител!");
}

// A missing table adds only its name, since createTable makes it with all its columns. Conversions
// are checked only when connect exists.
UpgradePlan planUpgrade(const Database& db) {
    UpgradePlan plan;
    const QStringList present = db.tables();
    for (const TableDef& table : schemaTables()) {
        if (!present.contains(table.name, Qt::CaseInsensitive)) {
            plan.missingTables << table.name;
            continue;
        }
        const QStringList columns = db.columns(table.name);
        for (const ColumnDef& column : table.columns) {
            if (!columns.contains(column.name, Qt::CaseInsensitive))
                plan.missingColumns << columnKey(table.name, column.name);
        }
    }
    if (present.contains(QStringLiteral("connect"), Qt::CaseInsensitive)) {
        for (const DataConversion& c : kDataConversions) {
            if (!conversionDone(db, c.marker))
                plan.pendingConversions << c.marker;
        }
    }
    const QStringList indexes = db.dialect().indexNames(db.connection());
    for (const IndexDef& index : schemaIndexes()) {
        if (!indexes.contains(index.name, Qt::CaseInsensitive))
            plan.missingIndexes << index.name;
    }
    const QStringList triggers = db.dialect().triggerNames(db.connection());
    // One missing trigger is enough to set the flag, and upgradeSchema then replaces the whole
    // set.
    for (const QString& name : balanceTriggerNames(db)) {
        if (!triggers.contains(name, Qt::CaseInsensitive))
            plan.missingBalanceTriggers = true;
    }
    // A server that refuses what text indexes need is not asked again at every start.
    if (textIndexesCanBeMade(db)) {
        for (const TextIndexDef& index : schemaTextIndexes()) {
            if (!textIndexIsCurrent(db, index))
                plan.missingTextIndexes << index.name;
        }
    }
    return plan;
}

// An empty plan returns before any transaction is opened.
UpgradeResult upgradeSchema(Database& db) {
    UpgradeResult result;
    result.plan = planUpgrade(db);
    const UpgradePlan& plan = result.plan;
    if (plan.isEmpty())
        return result;

    Transaction tx(db);
    for (const QString& statement : db.dialect().engineSetup())
        db.exec(statement);
    // findTable cannot return null here, because the names came from schemaTables. A table that
    // fails to be created is skipped silently.
    for (const QString& name : plan.missingTables) {
        try {
            Transaction table(db);
            createTable(db, *findTable(name));
            table.commit();
        } catch (const DbError&) {
        }
    }

    for (const QString& key : plan.missingColumns) {
        const QString table = key.section(QLatin1Char('.'), 0, 0);
        const QString column = key.section(QLatin1Char('.'), 1);
        // Exact comparison is enough here, because the column name in the key was taken from this
        // same definition.
        for (const ColumnDef& def : findTable(table)->columns) {
            if (def.name == column)
                tryExec(db, addColumnStatement(db.dialect(), table, def));
        }
    }

    // FactData.Deleted being new marks an older database: its invoices get sumBank 0 and sumBroy
    // equal to EndSum.
    if (planHas(plan, QStringLiteral("FactData"), QStringLiteral("Deleted")))
        splitInvoicePayments(db);
    if (planHas(plan, QStringLiteral("operations"), QStringLiteral("times")))
        assignTreePathsFromClassification(db);
    if (planHas(plan, QStringLiteral("clerks"), QStringLiteral("preferences"))) {
        rightsFromLevels(db);
        result.notices.append({QStringLiteral("Съобщение"), newRightsSystemNotice()});
    }
    if (planHas(plan, QStringLiteral("parts"), QStringLiteral("idMarka")))
        keyPartsOnId(db);

    // When connect was itself missing, planUpgrade could not read the markers, so every conversion
    // runs. A failing conversion throws and stops the upgrade.
    for (const DataConversion& c : kDataConversions) {
        if (plan.pendingConversions.contains(c.marker) ||
            plan.missingTables.contains(QStringLiteral("connect"), Qt::CaseInsensitive)) {
            c.run(db);
            markDone(db, c);
        }
    }

    // Taken before any index is created, so a replaced index is dropped only if it existed before
    // this loop.
    const QStringList presentIndexes = db.dialect().indexNames(db.connection());
    for (const IndexDef& index : schemaIndexes()) {
        if (!plan.missingIndexes.contains(index.name, Qt::CaseInsensitive))
            continue;
        const bool created =
            tryExec(db, db.dialect().createIndex(index.name, index.table, index.columns,
                                                 index.unique, index.where));
        // The older index is dropped only once its replacement exists, so the columns are never
        // left without an index.
        if (created && !index.replaces.isEmpty() &&
            presentIndexes.contains(index.replaces, Qt::CaseInsensitive))
            tryExec(db, db.dialect().dropIndex(index.replaces, index.table));
    }
    // Unlike an index, balances without their triggers would be wrong: a failure stops the start.
    if (plan.missingBalanceTriggers) {
        // Dropping first lets the set be installed whole even when only some triggers were
        // present. The rebuild then recomputes the balances that were written while triggers were
        // missing.
        dropBalanceTriggers(db);
        installBalanceTriggers(db);
        rebuildBalances(db);
    }
    // A text index is made whole or not at all: without it the searches read every row, as
    // they did before there was one, and the next start tries again.
    for (const TextIndexDef& index : schemaTextIndexes()) {
        if (plan.missingTextIndexes.contains(index.name))
            tryMakeTextIndex(db, index);
    }
    // Everything above becomes visible together. An exception before this point leaves tx
    // uncommitted.
    tx.commit();
    return result;
}

} // namespace store
