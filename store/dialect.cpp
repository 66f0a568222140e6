#include "store/dialect.h"

#include "store/sql_values.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace store {

QString Dialect::driverName() const {
    return engine_ == Engine::SQLite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
}

QString Dialect::columnType(ColumnType type, int size) const {
    const bool lite = engine_ == Engine::SQLite;
    switch (type) {
    case ColumnType::AutoNumber:
        return lite ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")
                    : QStringLiteral("SERIAL PRIMARY KEY");
    case ColumnType::Long:
        return QStringLiteral("INTEGER");
    case ColumnType::Short:
        return QStringLiteral("SMALLINT");
    case ColumnType::Float:
        return QStringLiteral("DOUBLE PRECISION");
    case ColumnType::Single:
        return QStringLiteral("REAL");
    case ColumnType::Text:
        return QStringLiteral("VARCHAR(%1)").arg(size > 0 ? size : 255);
    case ColumnType::Memo:
        return QStringLiteral("TEXT");
    case ColumnType::Date:
        return QStringLiteral("DATE");
    case ColumnType::Time:
        return QStringLiteral("TIME");
    case ColumnType::DateTime:
        return lite ? QStringLiteral("DATETIME") : QStringLiteral("TIMESTAMP");
    case ColumnType::Bool:
        return QStringLiteral("BOOLEAN");
    }
    return QStringLiteral("TEXT");
}

QString Dialect::booleanLiteral(bool value) const {
    if (engine_ == Engine::SQLite)
        return value ? QStringLiteral("1") : QStringLiteral("0");
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString Dialect::beginTransaction() const {
    return engine_ == Engine::SQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
}

QString Dialect::caseInsensitiveLike(const QString& column, const QString& placeholder) const {
    // SQLite's own LIKE folds ASCII only; the connection replaces it with a Unicode-aware one.
    const QString op = engine_ == Engine::SQLite ? QStringLiteral("LIKE") : QStringLiteral("ILIKE");
    return QStringLiteral("%1 %2 %3 ESCAPE '\\'").arg(column, op, placeholder);
}

QString Dialect::dateOf(const QString& column) const {
    return engine_ == Engine::SQLite ? QStringLiteral("date(%1)").arg(column)
                                     : QStringLiteral("CAST(%1 AS DATE)").arg(column);
}

QString Dialect::caseSensitiveMatch(const QString& column, const QString& placeholder) const {
    // SQLite's LIKE is replaced by the case-folding one; GLOB is its own, case-sensitive.
    if (engine_ == Engine::SQLite)
        return QStringLiteral("%1 GLOB %2").arg(column, placeholder);
    return QStringLiteral("%1 LIKE %2 ESCAPE '\\'").arg(column, placeholder);
}

QString Dialect::caseSensitivePattern(const QString& userText) const {
    QString out;
    out.reserve(userText.size() + 4);
    for (const QChar c : userText) {
        if (c == QLatin1Char('*')) {
            out += engine_ == Engine::SQLite ? QLatin1Char('*') : QLatin1Char('%');
        } else if (engine_ == Engine::SQLite && (c == QLatin1Char('?') || c == QLatin1Char('['))) {
            // A one-character class is the only way to write these plainly in a GLOB pattern.
            out += QLatin1Char('[');
            out += c;
            out += QLatin1Char(']');
        } else if (engine_ != Engine::SQLite &&
                   (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))) {
            out += QLatin1Char('\\');
            out += c;
        } else {
            out += c;
        }
    }
    return out;
}

QVariant Dialect::toStorage(const QVariant& value) const {
    if (engine_ != Engine::SQLite)
        return value;
    switch (value.typeId()) {
    case QMetaType::QDate:
        return storageDate(value.toDate());
    case QMetaType::QTime:
        return storageTime(value.toTime());
    case QMetaType::QDateTime:
        return storageDateTime(value.toDateTime());
    default:
        return value;
    }
}

QStringList Dialect::indexNames(const QSqlDatabase& db) const {
    QSqlQuery q(db);
    q.exec(engine_ == Engine::SQLite
               ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'")
               : QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = "
                                "current_schema()"));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QString Dialect::indexTable(const QSqlDatabase& db, const QString& index) const {
    QSqlQuery q(db);
    q.prepare(engine_ == Engine::SQLite
                  ? QStringLiteral("SELECT tbl_name FROM sqlite_master WHERE type = 'index' AND "
                                   "lower(name) = lower(:name)")
                  : QStringLiteral("SELECT tablename FROM pg_indexes WHERE schemaname = "
                                   "current_schema() AND lower(indexname) = lower(:name)"));
    q.bindValue(QStringLiteral(":name"), index);
    if (q.exec() && q.next())
        return q.value(0).toString();
    return {};
}

QString Dialect::createIndex(const QString& name, const QString& table, const QString& columns,
                             bool unique, const QString& where) const {
    QString sql = QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                      .arg(unique ? QStringLiteral("UNIQUE ") : QString(), name, table, columns);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return sql;
}

QString Dialect::dropIndex(const QString& name, const QString&) const {
    return QStringLiteral("DROP INDEX \"%1\"").arg(name);
}

QStringList Dialect::triggerNames(const QSqlDatabase& db) const {
    QSqlQuery q(db);
    q.exec(engine_ == Engine::SQLite
               ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger'")
               : QStringLiteral("SELECT tgname FROM pg_trigger WHERE NOT tgisinternal"));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QString Dialect::dropTrigger(const QString& name, const QString& table) const {
    if (engine_ == Engine::SQLite)
        return QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(name);
    return QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(name, table);
}

} // namespace store
