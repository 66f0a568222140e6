/*
 * Ties LIKE searches to the trigram text indexes the schema defines, and makes and checks those
 * indexes. textIndexCondition splits each LIKE pattern into its literal runs, lets the dialect
 * turn them into a match expression bound under a placeholder, and returns a filter on the index
 * key. When it returns nullopt, the caller searches the plain way. makeTextIndex drops, creates
 * and refills an index, and tryMakeTextIndex does this in its own transaction. textIndexProblems
 * reports indexes that are missing, made otherwise, or whose trigrams differ from an index built
 * afresh.
 */
#include "store/text_search.h"

#include "store/schema.h"
#include "store/text_index.h"
#include "store/transaction.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace store {

// Splits a pattern into the literal runs between its wildcards. For example, "ab%c_d\%e" gives
// "ab", "c" and "d%e": each % and _ ends a run, and the backslash keeps the % after it. A pattern
// of wildcards only gives an empty list.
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
                                          const QString& placeholder, const QString& rows) {
    const TextIndexDef* index = findTextIndex(table);
    // No condition when the table has no index, when the dialect does not look indexes up, or when
    // there are no patterns; nothing is bound then.
    if (!index || !db.dialect().textIndexIsLookedUp() || patterns.isEmpty())
        return std::nullopt;
    QList<TextIndexTerm> terms;
    for (const TextPattern& p : patterns)
        terms.append({p.columns, likeLiterals(p.likePattern)});
    const QString match = db.dialect().textIndexMatch(terms);
    // A file whose index could not be made is searched the plain way. Asked for by name: the
    // list of every table would cost each search more than a short lookup.
    if (match.isEmpty() ||
        db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                                 "lower(name) = lower(:name)"),
                  {{QStringLiteral("name"), index->name}})
                .toInt() == 0)
        return std::nullopt;
    // The match text is bound rather than written into the SQL. The filter names the key on rows
    // when rows is given, else on the table itself.
    binds.insert(placeholder, match);
    return db.dialect().textIndexFilter(
        index->name, (rows.isEmpty() ? table : rows) + QLatin1Char('.') + index->key,
        QLatin1Char(':') + placeholder);
}

bool textIndexesCanBeMade(const Database& db) {
    return db.dialect().canMakeTextIndexes(db.connection());
}

bool textIndexIsCurrent(const Database& db, const TextIndexDef& index) {
    return db.dialect().textIndexIsCurrent(db.connection(), index.name, index.table, index.key,
                                           index.columns);
}

void makeTextIndex(Database& db, const TextIndexDef& index) {
    const Dialect& d = db.dialect();
    // The index is dropped first, so a half-made or differently made one goes. It is then created,
    // and the rebuild fills it from its table.
    QStringList statements = d.dropTextIndex(index.name, index.table);
    statements << d.createTextIndex(index.name, index.table, index.key, index.columns)
               << d.rebuildTextIndex(index.name);
    for (const QString& statement : statements)
        db.exec(statement);
}

bool tryMakeTextIndex(Database& db, const TextIndexDef& index) {
    // Returns false when any statement throws DbError. The step is then left uncommitted.
    try {
        Transaction step(db);
        makeTextIndex(db, index);
        step.commit();
        return true;
    } catch (const DbError&) {
        return false;
    }
}

namespace {

// The index's trigrams per column, with the number of rows and of places that hold each,
// against those of an index built afresh from the same texts in the temporary schema. Two
// indexes of the same texts hold the same, whatever the order their rows came in.
qint64 differencesFromFresh(Database& db, const TextIndexDef& index) {
    // The mark column is included, so the fresh index has the same columns in the same order, and
    // their column numbers compare.
    const QString columns =
        index.columns.join(QStringLiteral(", ")) + QStringLiteral(", ") + kTextIndexMarkColumn;
    const QString source = textIndexSource(index.name);
    const auto cleanUp = [&db] {
        for (const char* sql : {"DROP TABLE IF EXISTS temp.text_index_fresh_vocab",
                                "DROP TABLE IF EXISTS temp.text_index_kept_vocab",
                                "DROP TABLE IF EXISTS temp.text_index_fresh"})
            db.exec(QString::fromLatin1(sql));
    };
    // This first call removes tables left by an earlier check that threw before it could clean up.
    cleanUp();
    db.exec(QStringLiteral("CREATE VIRTUAL TABLE temp.text_index_fresh USING fts5(%1, "
                           "content='', tokenize='trigram case_sensitive 0')")
                .arg(columns));
    // Rows go in under the same key as rowid as in the kept index, so the doc counts of both
    // compare term by term.
    db.exec(QStringLiteral("INSERT INTO temp.text_index_fresh (rowid, %1) SELECT %2, %1 FROM %3")
                .arg(columns, index.key, source));
    db.exec(QStringLiteral("CREATE VIRTUAL TABLE temp.text_index_fresh_vocab USING "
                           "fts5vocab(temp, text_index_fresh, 'col')"));
    db.exec(QStringLiteral("CREATE VIRTUAL TABLE temp.text_index_kept_vocab USING "
                           "fts5vocab(main, %1, 'col')")
                .arg(index.name));
    // Counts rows found on one side only, in each direction. Zero means both hold the same. One
    // trigram missing from the kept index gives 1. A trigram held by a different number of rows
    // gives 2, one row from each side.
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
    // An empty list when the engine cannot make text indexes at all.
    if (!textIndexesCanBeMade(db))
        return problems;
    for (const TextIndexDef& index : schemaTextIndexes()) {
        if (!textIndexIsCurrent(db, index)) {
            problems << QStringLiteral("text index %1: missing or made otherwise").arg(index.name);
            continue;
        }
        // The server keeps its own indexes in step.
        if (!db.dialect().textIndexIsLookedUp())
            continue;
        try {
            // An error from the dialect's own check, or from the comparison, is caught below and
            // reported with its message, and the loop goes on to the next index.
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
