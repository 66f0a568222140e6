#include "store/dialect.h"

#include "store/sql_values.h"
#include "store/text_index.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace store {

QString Dialect::driverName() const {
    return engine_ == Engine::SQLite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
}

QString Dialect::storedName(const QString& table) const {
    return engine_ == Engine::PostgreSQL ? table.toLower() : table;
}

QString Dialect::columnType(ColumnType type, int size) const {
    if (engine_ == Engine::PostgreSQL)
        return serverColumnType(type);
    switch (type) {
    case ColumnType::AutoNumber:
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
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
        return QStringLiteral("DATETIME");
    case ColumnType::Bool:
        return QStringLiteral("BOOLEAN");
    }
    return QStringLiteral("TEXT");
}

QString Dialect::serverColumnType(ColumnType type) const {
    // The file's engine keeps every number in eight bytes and never cuts a text to its
    // declared width; the server's types are chosen to hold exactly what a file holds, so a
    // database copied either way keeps every value.
    switch (type) {
    case ColumnType::AutoNumber:
        return QStringLiteral("BIGSERIAL PRIMARY KEY");
    case ColumnType::Long:
    case ColumnType::Short:
        return QStringLiteral("BIGINT");
    case ColumnType::Float:
    case ColumnType::Single:
        return QStringLiteral("DOUBLE PRECISION");
    case ColumnType::Text:
    case ColumnType::Memo:
        return QStringLiteral("TEXT");
    case ColumnType::Date:
        return QStringLiteral("DATE");
    case ColumnType::Time:
        return QStringLiteral("TIME");
    case ColumnType::DateTime:
        return QStringLiteral("TIMESTAMP");
    case ColumnType::Bool:
        return QStringLiteral("BOOLEAN");
    }
    return QStringLiteral("TEXT");
}

QStringList Dialect::engineSetup() const {
    if (engine_ != Engine::PostgreSQL)
        return {};
    return {
        // Amounts are kept as binary fractions, as in a file, whose round() takes them.
        QStringLiteral("CREATE OR REPLACE FUNCTION round(double precision, integer) "
                       "RETURNS double precision LANGUAGE sql IMMUTABLE STRICT AS "
                       "'SELECT round($1::numeric, $2)::double precision'"),
        // A row written with its key given (a copied database, a restored row) moves the
        // key's sequence past it, so the next row without a key never collides with it.
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION workshop_follow_key() RETURNS trigger "
            "LANGUAGE plpgsql AS $$ "
            "DECLARE sequence_name text := pg_get_serial_sequence("
            "quote_ident(TG_TABLE_SCHEMA) || '.' || quote_ident(TG_TABLE_NAME), TG_ARGV[0]); "
            "written bigint := (to_jsonb(NEW) ->> TG_ARGV[0])::bigint; last bigint; "
            "BEGIN "
            "IF written IS NULL OR sequence_name IS NULL THEN RETURN NULL; END IF; "
            "EXECUTE 'SELECT last_value FROM ' || sequence_name INTO last; "
            "IF written >= last THEN PERFORM setval(sequence_name, written); END IF; "
            "RETURN NULL; END $$"),
    };
}

QStringList Dialect::tableSetup(const QString& table, const QString& autoKey) const {
    if (engine_ != Engine::PostgreSQL || autoKey.isEmpty())
        return {};
    return {QStringLiteral("CREATE TRIGGER %1_follow_key AFTER INSERT ON %1 FOR EACH ROW "
                           "EXECUTE FUNCTION workshop_follow_key('%2')")
                .arg(table.toLower(), autoKey.toLower())};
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

QString Dialect::equalsIgnoringCase(const QString& column, const QString& placeholder) const {
    // The server's lower() folds every letter; the file's connection replaces SQLite's ASCII-only
    // lower() with one that does the same.
    return QStringLiteral("lower(%1) = lower(%2)").arg(column, placeholder);
}

QString Dialect::withoutIndex(const QString& expression) const {
    return engine_ == Engine::SQLite ? QLatin1Char('+') + expression : expression;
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
    // The server folds names written without quotes to lower case, as they were created.
    if (engine_ == Engine::PostgreSQL)
        return QStringLiteral("DROP INDEX IF EXISTS %1").arg(name);
    return QStringLiteral("DROP INDEX \"%1\"").arg(name);
}

namespace {

// What the mark column of a text index holds in the rows with a letter its tokenizer does not
// fold as the program does: three characters no text holds.
const QString kUnfoldedMark = QString(3, QChar(1));

// The mark of a row (row: "new.", "old." or nothing for the table's own columns).
QString unfoldedExpression(const QStringList& columns, const QString& row) {
    QStringList texts;
    for (const QString& c : columns)
        texts << QStringLiteral("coalesce(%1%2, '')").arg(row, c);
    const QString all =
        QLatin1Char('(') + texts.join(QStringLiteral(" || char(10) || ")) + QLatin1Char(')');
    return QStringLiteral("CASE WHEN %1 GLOB ('*' || %2 || '*') AND %1 GLOB ('*' || %3 || '*') "
                          "THEN char(1, 1, 1) END")
        .arg(all, unfoldedLettersRoughClass(), unfoldedLettersClass());
}

QString prefixed(const QStringList& columns, const QString& row) {
    QStringList out;
    for (const QString& c : columns)
        out << row + c;
    return out.join(QStringLiteral(", "));
}

// A text as one phrase of an FTS5 query.
QString phrase(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

bool Dialect::textIndexIsLookedUp() const {
    return engine_ == Engine::SQLite;
}

bool Dialect::canMakeTextIndexes(const QSqlDatabase& db) const {
    if (engine_ == Engine::SQLite)
        return true;
    // The extension is there, or it is shipped and this user may create it: a superuser
    // always, the holder of CREATE on the database since version 13, where it is trusted.
    QSqlQuery q(db);
    return q.exec(QStringLiteral(
               "SELECT EXISTS (SELECT 1 FROM pg_extension WHERE extname = 'pg_trgm') OR "
               "(EXISTS (SELECT 1 FROM pg_available_extensions WHERE name = 'pg_trgm') AND "
               "has_schema_privilege(current_schema(), 'CREATE') AND "
               "((SELECT rolsuper FROM pg_roles WHERE rolname = current_user) OR "
               "(has_database_privilege(current_database(), 'CREATE') AND "
               "current_setting('server_version_num')::integer >= 130000)))")) &&
           q.next() && q.value(0).toBool();
}

QStringList Dialect::createTextIndex(const QString& index, const QString& table, const QString& key,
                                     const QStringList& columns) const {
    if (engine_ == Engine::PostgreSQL) {
        QStringList classes;
        for (const QString& c : columns)
            classes << c + QStringLiteral(" gin_trgm_ops");
        return {QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm"),
                QStringLiteral("CREATE INDEX %1 ON %2 USING gin (%3)")
                    .arg(index, table, classes.join(QStringLiteral(", ")))};
    }
    const QString cols = columns.join(QStringLiteral(", "));
    const QString indexed = cols + QStringLiteral(", ") + kTextIndexMarkColumn;
    const auto change = [&](const QString& row, bool removal) {
        return QStringLiteral("INSERT INTO %1 (%2rowid, %3) VALUES (%4%5%6, %7, %8);")
            .arg(index, removal ? index + QStringLiteral(", ") : QString(), indexed,
                 removal ? QStringLiteral("'delete', ") : QString(), row, key,
                 prefixed(columns, row), unfoldedExpression(columns, row));
    };
    // The index reads its texts through a view, which adds the mark; the triggers write the
    // same values, so that what they remove is exactly what was indexed.
    return {
        QStringLiteral("CREATE VIEW %1 AS SELECT %2, %3, %4 AS %5 FROM %6")
            .arg(textIndexSource(index), key, cols, unfoldedExpression(columns, QString()),
                 kTextIndexMarkColumn, table),
        QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(%2, content='%3', content_rowid='%4', "
                       "tokenize='trigram case_sensitive 0')")
            .arg(index, indexed, textIndexSource(index), key),
        QStringLiteral("CREATE TRIGGER %1_insert AFTER INSERT ON %2 BEGIN %3 END")
            .arg(index, table, change(QStringLiteral("new."), false)),
        QStringLiteral("CREATE TRIGGER %1_delete AFTER DELETE ON %2 BEGIN %3 END")
            .arg(index, table, change(QStringLiteral("old."), true)),
        // Only a change of an indexed text touches the index: postings that change amounts
        // and states do not pay for it.
        QStringLiteral("CREATE TRIGGER %1_update AFTER UPDATE OF %2, %3 ON %4 BEGIN %5 %6 END")
            .arg(index, key, cols, table, change(QStringLiteral("old."), true),
                 change(QStringLiteral("new."), false)),
    };
}

QStringList Dialect::rebuildTextIndex(const QString& index) const {
    if (engine_ == Engine::PostgreSQL)
        return {};
    return {QStringLiteral("INSERT INTO %1 (%1) VALUES ('rebuild')").arg(index)};
}

QString Dialect::checkTextIndex(const QString& index) const {
    return QStringLiteral("INSERT INTO %1 (%1) VALUES ('integrity-check')").arg(index);
}

QStringList Dialect::textIndexTriggerNames(const QString& index) const {
    if (engine_ == Engine::PostgreSQL)
        return {};
    return {index + QStringLiteral("_insert"), index + QStringLiteral("_delete"),
            index + QStringLiteral("_update")};
}

QStringList Dialect::dropTextIndex(const QString& index, const QString& table) const {
    if (engine_ == Engine::PostgreSQL)
        return {dropIndex(index, table)};
    QStringList statements;
    for (const QString& trigger : textIndexTriggerNames(index))
        statements << dropTrigger(trigger, table);
    statements << QStringLiteral("DROP TABLE IF EXISTS %1").arg(index)
               << QStringLiteral("DROP VIEW IF EXISTS %1").arg(textIndexSource(index));
    return statements;
}

bool Dialect::textIndexIsCurrent(const QSqlDatabase& db, const QString& index, const QString& table,
                                 const QString& key, const QStringList& columns) const {
    QSqlQuery q(db);
    if (engine_ == Engine::PostgreSQL) {
        // The server keeps the index's table, method and per column its operator class.
        q.prepare(QStringLiteral(
            "SELECT t.relname, m.amname, a.attname, o.opcname FROM pg_class c "
            "JOIN pg_index i ON i.indexrelid = c.oid JOIN pg_class t ON t.oid = i.indrelid "
            "JOIN pg_am m ON m.oid = c.relam "
            "CROSS JOIN LATERAL unnest(i.indkey::int2[], i.indclass::oid[]) WITH ORDINALITY "
            "AS k(attnum, opclass, n) "
            "JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = k.attnum "
            "JOIN pg_opclass o ON o.oid = k.opclass "
            "WHERE c.relnamespace = current_schema()::regnamespace AND c.relname = lower(:name) "
            "ORDER BY k.n"));
        q.bindValue(QStringLiteral(":name"), index);
        QStringList held;
        if (!q.exec())
            return false;
        while (q.next()) {
            QStringList fields;
            for (int i = 0; i < 4; ++i)
                fields << q.value(i).toString();
            held << fields.join(QLatin1Char(' '));
        }
        QStringList wanted;
        for (const QString& c : columns)
            wanted << QStringLiteral("%1 gin %2 gin_trgm_ops").arg(table.toLower(), c.toLower());
        return held == wanted;
    }
    // SQLite keeps the statement each object was created with.
    q.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE lower(name) = lower(:name)"));
    const QStringList statements = createTextIndex(index, table, key, columns);
    QStringList names{textIndexSource(index), index};
    names << textIndexTriggerNames(index);
    if (names.size() != statements.size())
        return false;
    for (qsizetype i = 0; i < names.size(); ++i) {
        q.bindValue(QStringLiteral(":name"), names.at(i));
        if (!q.exec() || !q.next() || q.value(0).toString() != statements.at(i))
            return false;
    }
    return true;
}

bool Dialect::isTextIndexTable(const QString& table, const QString& index) const {
    if (engine_ == Engine::PostgreSQL)
        return false;
    if (table.compare(index, Qt::CaseInsensitive) == 0)
        return true;
    // FTS5 keeps the index in tables of its own beside it.
    for (const char* shadow : {"_data", "_idx", "_docsize", "_config", "_content"}) {
        if (table.compare(index + QLatin1String(shadow), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString Dialect::textIndexFilter(const QString& index, const QString& key,
                                 const QString& placeholder) const {
    return QStringLiteral("%1 IN (SELECT rowid FROM %2 WHERE %2 MATCH %3)")
        .arg(key, index, placeholder);
}

QString Dialect::textIndexMatch(const QList<TextIndexTerm>& terms) const {
    if (!textIndexIsLookedUp())
        return {};
    QStringList parts;
    for (const TextIndexTerm& term : terms) {
        QStringList phrases;
        for (const QString& text : term.texts) {
            // Folded as the program's LIKE folds it; the letters the tokenizer would fold
            // otherwise are then the same on both sides.
            const QString folded = text.toCaseFolded();
            if (folded.toUcs4().size() >= kTextIndexMinLength)
                phrases << phrase(folded);
        }
        if (phrases.isEmpty() || term.columns.isEmpty())
            continue;
        parts << QStringLiteral("{%1}: (%2)")
                     .arg(term.columns.join(QLatin1Char(' ')),
                          phrases.join(QStringLiteral(" AND ")));
    }
    if (parts.isEmpty())
        return {};
    return QStringLiteral("(%1) OR {%2}: %3")
        .arg(parts.join(QStringLiteral(" AND ")), kTextIndexMarkColumn, phrase(kUnfoldedMark));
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
