#pragma once

#include "store/database.h"

#include <QString>
#include <QStringList>
#include <optional>

// "Contains" searches through the text indexes of the schema (see Dialect::createTextIndex).
namespace store {

struct TextIndexDef;

// A pattern of Dialect::caseInsensitiveLike (backslash as escape) looked for in any of the
// columns.
struct TextPattern {
    QStringList columns;
    QString likePattern;
};

// A condition on the table's rows ("table.key IN (...)") that keeps those its text index finds
// for all the patterns, with its value bound under placeholder; rows names the table's rows as
// the statement does (its alias), the table's own name when empty. It is joined with AND to
// the LIKE conditions themselves, which still decide what matches: the index only spares
// reading the rows that cannot. Nothing when the engine takes its text index for the LIKE
// conditions by itself, when the file has no text index of the table, or when no pattern
// holds a plain text long enough to be looked up there.
std::optional<QString> textIndexCondition(Database& db, const QString& table,
                                          const QList<TextPattern>& patterns, Binds& binds,
                                          const QString& placeholder = QStringLiteral("textIndex"),
                                          const QString& rows = {});

// The plain texts a LIKE pattern requires, in order: the runs between its wildcards.
QStringList likeLiterals(const QString& likePattern);

// Whether the database has, or may be given, what its engine's text indexes need (a server
// may refuse the extension: its searches then read every row, and nothing is missing).
bool textIndexesCanBeMade(const Database& db);
// Whether the database holds the index (with its view and triggers) made exactly as this
// version makes it; one missing or made otherwise (an earlier list of letters, say) is made
// afresh.
bool textIndexIsCurrent(const Database& db, const TextIndexDef& index);
// Makes the index (dropping what is left of an earlier one) and fills it from its table.
void makeTextIndex(Database& db, const TextIndexDef& index);
// The same whole or not at all, within the caller's transaction: false when the engine refused
// it, and the searches then read every row as they did before there was one.
bool tryMakeTextIndex(Database& db, const TextIndexDef& index);
// Whether each text index of the database is there as this version makes it and, where the
// program keeps it in step, holds exactly what its table holds: its own check, then a
// comparison with an index built afresh beside it. One line per problem; empty when sound.
QStringList textIndexProblems(Database& db);

} // namespace store
