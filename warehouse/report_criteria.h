#pragma once

#include "store/database.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

// What the delivery and the sales reports share: the text looked for in the parts, the period
// and the partner, turned into one where-condition with bound values and the words that tell
// the user what was searched.
namespace warehouse {

// The field of the part the text is looked for in, as the report's radio buttons offer them
// (rb1, rb2, rb3, rb4, rb5).
enum class PartsTextField { Name, PartNo, Catalogs, Type, Description };

// A text shorter than this is not searched for (a message says so and the rest still runs).
inline constexpr int kMinReportTextLength = 3;
// "Въведете поне 3 символа за търсене!"
QString shortReportTextMessage();
// Trimmed text of 1 or 2 characters.
bool reportTextTooShort(const QString& text);

// A where-condition with its bound values and its description, built piece by piece.
struct ReportSelection {
    QStringList conditions{};
    store::Binds binds{};
    std::optional<QDate> from{}; // the period, as far as it restricts the rows
    std::optional<QDate> to{};
    QString periodWords{};     // "Период: от ... до ...", empty without a period
    QStringList description{}; // one line per other criterion
    bool textIgnored = false;  // a text was given but too short to search for

    // The parts the text selects, kept apart so that the plan can be chosen (see
    // choosePartsPlan): the statement, its bound values, and which condition uses it.
    struct PartsText {
        int condition = -1;
        QString column;        // "s.idPart"
        QString subquery;      // "SELECT id FROM parts WHERE ..."
        store::Binds binds;    // the subquery's own
        QStringList idNames{}; // placeholders of the ids the plan named
        QString table{};       // as choosePartsPlan was given them
        QString dateColumn{};
    };
    std::optional<PartsText> partsText{};

    // "" or "WHERE a AND b ...".
    QString whereClause() const;
    // The period, then one line per criterion, or "Всички записи" when nothing restricts the
    // report.
    QString describe() const;

    void add(const QString& condition, const QString& words);
    // A fresh placeholder name bound to value (names are numbered, never reused).
    QString bind(const QVariant& value);
    int bindsMade = 0;
};

// Restricts partColumn (the column holding the part's id) to the parts whose field contains
// the text, letter case ignored, with "%", "_" and "*" taken as the plain characters they are.
// Nothing is added for an empty text; a text that is too short only sets textIgnored.
void addPartsText(store::Database& db, ReportSelection& selection, const QString& partColumn,
                  const QString& text, PartsTextField field);
// dateColumn within the period; each end only when given.
void addPeriod(ReportSelection& selection, const QString& dateColumn,
               const std::optional<QDate>& from, const std::optional<QDate>& to);

// A period report of the parts a text selects can walk the rows of the period or the rows of
// those parts. The engine cannot tell how many parts the text selects, so the parts are looked
// up here, once: a few are then named by their ids, and when they are more than a small share
// of the period's rows would carry, the rows of the period are walked (the part column is then
// not used as an index). table is the report's table as the selection names it ("sprSales s"),
// dateColumn its date column ("Data"). Throws DbError.
void choosePartsPlan(store::Database& db, ReportSelection& selection, const QString& table,
                     const QString& dateColumn);

// The same plan chosen again (the parts the text selects may have changed since).
void replanParts(store::Database& db, ReportSelection& selection);

// "наименование", "номер", ... as the radio buttons read.
QString partsTextFieldLabel(PartsTextField field);

} // namespace warehouse
