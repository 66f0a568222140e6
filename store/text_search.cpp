#include "store/text_search.h"

#include "store/schema.h"
#include "store/text_index.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace store {

QStringList likeLiterals(const QString& likePattern) {
    QStringList runs;
    QString run;
    const auto flush = [&] {
        if (!run.isEmpty())
            runs << run;
        run.clear();
    };
    for (qsizetype i = 0; i < likePattern.size(); ++i) {
        const QChar c = likePattern.at(i);
        // As the program's LIKE reads it: an escape at the very end stands for itself.
        if (c == QLatin1Char('\\') && i + 1 < likePattern.size())
            run += likePattern.at(++i);
        else if (c == QLatin1Char('%') || c == QLatin1Char('_'))
            flush();
        else
            run += c;
    }
    flush();
    return runs;
}

std::optional<QString> textIndexCondition(Database& db, const QString& table,
                                          const QList<TextPattern>& patterns, Binds& binds,
                                          const QString& placeholder) {
    const TextIndexDef* index = findTextIndex(table);
    if (!index || !db.dialect().hasTextIndexes() || patterns.isEmpty())
        return std::nullopt;
    QList<TextIndexTerm> terms;
    for (const TextPattern& p : patterns)
        terms.append({p.columns, likeLiterals(p.likePattern)});
    const QString match = db.dialect().textIndexMatch(terms);
    // A file whose index could not be made is searched the plain way.
    if (match.isEmpty() || !db.hasTable(index->name))
        return std::nullopt;
    binds.insert(placeholder, match);
    return db.dialect().textIndexFilter(index->name, table + QLatin1Char('.') + index->key,
                                        QLatin1Char(':') + placeholder);
}

bool textIndexIsCurrent(const Database& db, const TextIndexDef& index) {
    const Dialect& d = db.dialect();
    if (!d.hasTextIndexes())
        return true;
    // SQLite keeps the statement each object was created with.
    QSqlQuery q(db.connection());
    q.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE lower(name) = lower(:name)"));
    const QStringList statements =
        d.createTextIndex(index.name, index.table, index.key, index.columns);
    QStringList names{textIndexSource(index.name), index.name};
    names << d.textIndexTriggerNames(index.name);
    if (names.size() != statements.size())
        return false;
    for (qsizetype i = 0; i < names.size(); ++i) {
        q.bindValue(QStringLiteral(":name"), names.at(i));
        if (!q.exec() || !q.next() || q.value(0).toString() != statements.at(i))
            return false;
    }
    return true;
}

void makeTextIndex(Database& db, const TextIndexDef& index) {
    const Dialect& d = db.dialect();
    for (const QString& statement : d.dropTextIndex(index.name, index.table))
        db.exec(statement);
    for (const QString& statement :
         d.createTextIndex(index.name, index.table, index.key, index.columns))
        db.exec(statement);
    db.exec(d.rebuildTextIndex(index.name));
}

namespace {

// The index's trigrams per column, with the number of rows and of places that hold each,
// against those of an index built afresh from the same texts in the temporary schema. Two
// indexes of the same texts hold the same, whatever the order their rows came in.
qint64 differencesFromFresh(Database& db, const TextIndexDef& index) {
    const QString columns =
        index.columns.join(QStringLiteral(", ")) + QStringLiteral(", ") + kTextIndexMarkColumn;
    const QString source = textIndexSource(index.name);
    const auto cleanUp = [&db] {
        for (const char* sql : {"DROP TABLE IF EXISTS temp.text_index_fresh_vocab",
                                "DROP TABLE IF EXISTS temp.text_index_kept_vocab",
                                "DROP TABLE IF EXISTS temp.text_index_fresh"})
            db.exec(QString::fromLatin1(sql));
    };
    cleanUp();
    db.exec(QStringLiteral("CREATE VIRTUAL TABLE temp.text_index_fresh USING fts5(%1, "
                           "content='', tokenize='trigram case_sensitive 0')")
                .arg(columns));
    db.exec(QStringLiteral("INSERT INTO temp.text_index_fresh (rowid, %1) SELECT %2, %1 FROM %3")
                .arg(columns, index.key, source));
    db.exec(QStringLiteral("CREATE VIRTUAL TABLE temp.text_index_fresh_vocab USING "
                           "fts5vocab(temp, text_index_fresh, 'col')"));
    db.exec(QStringLiteral("CREATE VIRTUAL TABLE temp.text_index_kept_vocab USING "
                           "fts5vocab(main, %1, 'col')")
                .arg(index.name));
    const qint64 differences =
        db.scalar(QStringLiteral(
                      "SELECT (SELECT count(*) FROM (SELECT term, col, doc, cnt FROM "
                      "temp.text_index_kept_vocab EXCEPT SELECT term, col, doc, cnt FROM "
                      "temp.text_index_fresh_vocab)) + (SELECT count(*) FROM (SELECT term, col, "
                      "doc, cnt FROM temp.text_index_fresh_vocab EXCEPT SELECT term, col, doc, "
                      "cnt FROM temp.text_index_kept_vocab))"))
            .toLongLong();
    cleanUp();
    return differences;
}

} // namespace

QStringList textIndexProblems(Database& db) {
    QStringList problems;
    if (!db.dialect().hasTextIndexes())
        return problems;
    for (const TextIndexDef& index : schemaTextIndexes()) {
        if (!db.hasTable(index.name)) {
            problems << QStringLiteral("text index %1: missing").arg(index.name);
            continue;
        }
        try {
            db.exec(db.dialect().checkTextIndex(index.name));
            if (const qint64 n = differencesFromFresh(db, index))
                problems << QStringLiteral("text index %1: %2 trigrams differ from its table")
                                .arg(index.name)
                                .arg(n);
        } catch (const DbError& e) {
            problems << QStringLiteral("text index %1: %2").arg(index.name, e.message());
        }
    }
    return problems;
}

} // namespace store
