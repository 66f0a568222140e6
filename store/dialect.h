#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QSqlDatabase;

namespace store {

enum class Engine { SQLite, PostgreSQL };

// Storage types of the schema, named after the type words the tables are described with.
enum class ColumnType {
    AutoNumber,
    Long,
    Short,
    Float,
    Single,
    Text,
    Memo,
    Date,
    Time,
    DateTime,
    Bool
};

// One part of a search through a text index: every text must appear, letter case aside, in
// one of the columns (not necessarily the same one).
struct TextIndexTerm {
    QStringList columns;
    QStringList texts;
};

// Every difference between the engines lives here, so callers write one SQL for both.
class Dialect {
public:
    explicit Dialect(Engine engine) : engine_(engine) {}

    Engine engine() const { return engine_; }
    QString driverName() const;

    // A table's name as the engine keeps it, for Qt's table models, which quote the name they
    // are given: the server keeps names written without quotes in lower case.
    QString storedName(const QString& table) const;

    // DDL type of a column; size applies to Text (0 = the default width).
    QString columnType(ColumnType type, int size = 0) const;
    QString booleanLiteral(bool value) const;
    // Functions the engine needs before the first table (none for a file).
    QStringList engineSetup() const;
    // What a new table needs beside its CREATE TABLE; autoKey names its auto-increment column.
    QStringList tableSetup(const QString& table, const QString& autoKey) const;

    // Write transactions take the write lock at once, so two workstations that both read
    // "largest number plus one" cannot both insert it.
    QString beginTransaction() const;

    // "column LIKE :placeholder" that ignores letter case (Cyrillic included); the pattern
    // uses % and _ as wildcards and a backslash as escape character.
    QString caseInsensitiveLike(const QString& column, const QString& placeholder) const;
    // "column = :placeholder" with letter case ignored (Cyrillic included), for names that must
    // stay unique however they are typed.
    QString equalsIgnoringCase(const QString& column, const QString& placeholder) const;
    // "column matches :placeholder" with letter case compared as stored: for columns kept in
    // one form (registration numbers), where it runs on the engine's own matcher, much faster
    // than the case-insensitive one. The pattern comes from caseSensitivePattern.
    QString caseSensitiveMatch(const QString& column, const QString& placeholder) const;
    // The user's text with "*" as its only wildcard, every other character matching itself.
    QString caseSensitivePattern(const QString& userText) const;

    // The expression as a value the planner will not look up through an index: for a search
    // that keeps so many rows that reading them in table order is cheaper. The server's
    // planner weighs that by itself.
    QString withoutIndex(const QString& expression) const;

    // The day of a date-time column, read back as a date (a list shows "05.03.2024", not the
    // midnight the column also holds).
    QString dateOf(const QString& column) const;

    // Dates, times and date-times in the storage form of the engine.
    QVariant toStorage(const QVariant& value) const;

    QStringList indexNames(const QSqlDatabase& db) const;
    // Name of the table an index belongs to, empty when there is no such index.
    QString indexTable(const QSqlDatabase& db, const QString& index) const;
    // where: a partial index of the rows that meet it (both engines take the same condition).
    QString createIndex(const QString& name, const QString& table, const QString& columns,
                        bool unique, const QString& where = {}) const;
    QString dropIndex(const QString& name, const QString& table) const;

    // Text indexes that serve "contains" searches: every run of three characters of the indexed
    // columns, letter case folded. SQLite keeps each in an FTS5 table of its own (trigram
    // tokenizer) whose content stays in the indexed table, kept in step by triggers; a search
    // looks it up itself (textIndexFilter). PostgreSQL keeps a GIN index of pg_trgm's trigram
    // operator class over the columns, which its planner takes for the ILIKE and LIKE conditions
    // themselves; it needs the extension, which not every server lets a database owner create.
    bool textIndexIsLookedUp() const;
    // Whether the database has, or this connection may create, what text indexes need.
    bool canMakeTextIndexes(const QSqlDatabase& db) const;
    // The shortest text a text index can look up.
    static constexpr int kTextIndexMinLength = 3;
    // The index over the table's columns, keyed by the table's integer key, with what it needs
    // (SQLite: the triggers that keep it in step; it is empty until rebuilt).
    QStringList createTextIndex(const QString& index, const QString& table, const QString& key,
                                const QStringList& columns) const;
    // Fills the index afresh from its table (nothing where the engine fills its own).
    QStringList rebuildTextIndex(const QString& index) const;
    // Whether the index holds exactly its table's texts: the statement fails when not (SQLite).
    QString checkTextIndex(const QString& index) const;
    // Drops the index and its triggers, those that exist.
    QStringList dropTextIndex(const QString& index, const QString& table) const;
    QStringList textIndexTriggerNames(const QString& index) const;
    // Whether the database holds the index (with its view and triggers) made exactly as
    // createTextIndex makes it.
    bool textIndexIsCurrent(const QSqlDatabase& db, const QString& index, const QString& table,
                            const QString& key, const QStringList& columns) const;
    // The tables a text index consists of, as the engine lists them among the tables.
    bool isTextIndexTable(const QString& table, const QString& index) const;
    // "key IN (...)": the rows the match value bound to placeholder finds in the index.
    QString textIndexFilter(const QString& index, const QString& key,
                            const QString& placeholder) const;
    // The match value of all the terms; texts shorter than kTextIndexMinLength are left out,
    // and so is a term left without text. Empty when nothing is left to look up.
    QString textIndexMatch(const QList<TextIndexTerm>& terms) const;

    QStringList triggerNames(const QSqlDatabase& db) const;
    // Drops the trigger when it exists.
    QString dropTrigger(const QString& name, const QString& table) const;

private:
    QString serverColumnType(ColumnType type) const;

    Engine engine_;
};

} // namespace store
