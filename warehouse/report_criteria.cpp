/*
 * Builds a ReportSelection piece by piece. addPeriod and addPartsText append conditions with
 * numbered placeholders and the words that describe them; whereClause and describe read the
 * result. addPartsText keeps its parts subquery and the position of its condition apart.
 * choosePartsPlan, called once the period is in, then runs that subquery alone and rewrites that
 * one condition as an id list or a subquery, with or without the part column's index. replanParts
 * repeats this with the table and date column the last plan stored.
 */
#include "warehouse/report_criteria.h"

#include "store/sql_helpers.h"
#include "store/sql_values.h"
#include "store/text_search.h"

#include <QSqlQuery>
#include <algorithm>

namespace warehouse {

namespace {

QString dateText(const QDate& date) {
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

// The column of parts (or of typeParts for the type) the text is looked for in.
QString fieldColumn(PartsTextField field) {
    switch (field) {
    case PartsTextField::Name:
        return QStringLiteral("Part");
    case PartsTextField::PartNo:
        return QStringLiteral("PartNo");
    case PartsTextField::Catalogs:
        return QStringLiteral("catalogs");
    case PartsTextField::Type:
        return QStringLiteral("Type");
    case PartsTextField::Description:
        // parts has no notes; its description is the free text the nomenclature keeps.
        return QStringLiteral("Opis");
    }
    return {};
}

QString fieldWords(PartsTextField field) {
    switch (field) {
    case PartsTextField::Name:
        return QStringLiteral("Наименование");
    case PartsTextField::PartNo:
        return QStringLiteral("Номер");
    case PartsTextField::Catalogs:
        return QStringLiteral("Каталожни номера");
    case PartsTextField::Type:
        return QStringLiteral("Тип");
    case PartsTextField::Description:
        return QStringLiteral("Описание");
    }
    return {};
}

} // namespace

QString shortReportTextMessage() {
    return QStringLiteral("Въведете поне 3 символа за търсене!");
}

// Example: " ab " trims to 2 characters and is too short. An empty text is not, since nothing is
// searched for then.
bool reportTextTooShort(const QString& text) {
    const qsizetype length = text.trimmed().size();
    return length > 0 && length < kMinReportTextLength;
}

QString ReportSelection::whereClause() const {
    if (conditions.isEmpty())
        return {};
    return QStringLiteral("WHERE ") + conditions.join(QStringLiteral(" AND "));
}

QString ReportSelection::describe() const {
    QStringList lines = description;
    if (!periodWords.isEmpty())
        lines.prepend(periodWords);
    if (lines.isEmpty())
        return QStringLiteral("Всички записи");
    return lines.join(QLatin1Char('\n'));
}

void ReportSelection::add(const QString& condition, const QString& words) {
    conditions << condition;
    if (!words.isEmpty())
        description << words;
}

// Names run c0, c1, c2 … from bindsMade, which only grows, so a name a later plan removes is never
// handed out again.
QString ReportSelection::bind(const QVariant& value) {
    const QString name = QStringLiteral("c%1").arg(bindsMade++);
    binds.insert(name, value);
    return QLatin1Char(':') + name;
}

void addPartsText(store::Database& db, ReportSelection& selection, const QString& partColumn,
                  const QString& text, PartsTextField field) {
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return;
    if (typed.size() < kMinReportTextLength) {
        selection.textIgnored = true;
        return;
    }
    // Wrapped in % on both sides so the column need only contain the text: "abc" is looked for as
    // %abc%, with literalPattern taking the typed characters as plain.
    const QString pattern = QLatin1Char('%') + store::literalPattern(typed) + QLatin1Char('%');
    const QString placeholder = selection.bind(pattern);
    // The same name and value go into the selection's binds (through bind) and into binds of the
    // subquery's own, keyed without the colon. This lets choosePartsPlan run the subquery alone
    // with only its values.
    store::Binds binds{{placeholder.mid(1), pattern}};
    const QString column = fieldColumn(field);
    QString like = db.dialect().caseInsensitiveLike(column, placeholder);
    QString parts;
    if (field == PartsTextField::Type) {
        // The types are few: read them all.
        parts = QStringLiteral("SELECT id FROM parts WHERE TypeID IN (SELECT id FROM typeParts "
                               "WHERE %1)")
                    .arg(like);
    } else {
        // The parts' text index looks the text up first.
        const QString lookup = QStringLiteral("c%1").arg(selection.bindsMade++);
        if (const auto narrowed = store::textIndexCondition(db, QStringLiteral("parts"),
                                                            {{{column}, pattern}}, binds, lookup)) {
            like = *narrowed + QStringLiteral(" AND ") + like;
            selection.binds.insert(lookup, binds.value(lookup));
        }
        parts = QStringLiteral("SELECT id FROM parts WHERE %1").arg(like);
    }
    // The index is the current size, the position add is about to give this condition; later adds
    // append behind it, so the index stays right.
    selection.partsText =
        ReportSelection::PartsText{int(selection.conditions.size()), partColumn, parts, binds};
    selection.add(QStringLiteral("%1 IN (%2)").arg(partColumn, parts),
                  QStringLiteral("%1 съдържа „%2“").arg(fieldWords(field), typed));
}

void choosePartsPlan(store::Database& db, ReportSelection& selection, const QString& table,
                     const QString& dateColumn) {
    if (!selection.partsText)
        return;
    ReportSelection::PartsText& text = *selection.partsText;
    text.table = table;
    text.dateColumn = dateColumn;
    // Ids a previous plan bound are removed from the selection first, so a replan leaves no stale
    // values behind.
    for (const QString& name : std::as_const(text.idNames))
        selection.binds.remove(name.mid(1));
    text.idNames.clear();
    // The text is looked for in every part once, here, rather than once per statement.
    QSqlQuery found = db.exec(text.subquery, text.binds);
    QList<qint64> ids;
    while (found.next())
        ids << found.value(0).toLongLong();
    QString& condition = selection.conditions[text.condition];
    // No matching part makes the condition never true: the report has no rows, and the checks
    // below are skipped.
    if (ids.isEmpty()) {
        condition = QStringLiteral("1 = 0");
        return;
    }
    // A few parts are named one by one; many stay a subquery, within every engine's limits.
    constexpr qsizetype kListedParts = 300;
    QString parts = text.subquery;
    // With 300 ids or fewer, each gets a fresh placeholder, e.g. "s.idPart IN (:c7, :c8)". With
    // more, the subquery text stays, its values already being in the selection's binds.
    if (ids.size() <= kListedParts) {
        QStringList names;
        for (qint64 id : ids)
            names << selection.bind(id);
        text.idNames = names;
        parts = names.join(QStringLiteral(", "));
    }
    condition = QStringLiteral("%1 IN (%2)").arg(text.column, parts);
    // Without both ends of the period there is no share to compare with, and the id plan stays.
    if (!selection.from || !selection.to)
        return;
    const double all = db.scalar(QStringLiteral("SELECT count(*) FROM parts")).toDouble();
    // Each on its own, so that the engine reads either end of the date index and no more.
    const QString tableName = table.section(QLatin1Char(' '), 0, 0);
    const QDate first = store::dateFromDb(
        db.scalar(QStringLiteral("SELECT min(%1) FROM %2").arg(dateColumn, tableName)));
    const QDate last = store::dateFromDb(
        db.scalar(QStringLiteral("SELECT max(%1) FROM %2").arg(dateColumn, tableName)));
    // No parts, or a table without dates, leaves the plan as it is.
    if (all <= 0 || !first.isValid() || !last.isValid())
        return;
    const QDate from = std::max(*selection.from, first);
    const QDate to = std::min(*selection.to, last);
    // The period is clamped to the table's dates and measured in days: a table spanning 3650 days
    // and a period of 365 give a share of 0.1. With 1000 parts and 20 selected, 0.02 exceeds 0.1 /
    // 10 = 0.01, so the index is given up. A period wholly outside the table's dates gives share
    // 0, which any non-empty id list exceeds.
    const double share = from > to ? 0 : double(from.daysTo(to) + 1) / (first.daysTo(last) + 1);
    // Measured on ten years of rows: reaching a row through its part costs about ten times
    // what reading it among the period's rows does. A unary plus keeps the engine off the
    // part column's index.
    if (ids.size() / all > share / 10)
        condition = db.dialect().withoutIndex(condition);
}

// Each valid end adds one condition with no words of its own. The ends are kept in from and to for
// choosePartsPlan, and periodWords names whichever ends were given.
void addPeriod(ReportSelection& selection, const QString& dateColumn,
               const std::optional<QDate>& from, const std::optional<QDate>& to) {
    if (from && from->isValid())
        selection.add(QStringLiteral("%1 >= %2").arg(dateColumn, selection.bind(*from)), {});
    if (to && to->isValid())
        selection.add(QStringLiteral("%1 <= %2").arg(dateColumn, selection.bind(*to)), {});
    const bool hasFrom = from && from->isValid();
    const bool hasTo = to && to->isValid();
    if (hasFrom)
        selection.from = from;
    if (hasTo)
        selection.to = to;
    if (hasFrom && hasTo)
        selection.periodWords =
            QStringLiteral("Период: от %1 до %2").arg(dateText(*from), dateText(*to));
    else if (hasFrom)
        selection.periodWords = QStringLiteral("Период: от %1").arg(dateText(*from));
    else if (hasTo)
        selection.periodWords = QStringLiteral("Период: до %1").arg(dateText(*to));
}

// Does nothing without a parts text; otherwise reuses the table and date column stored by the last
// plan.
void replanParts(store::Database& db, ReportSelection& selection) {
    if (selection.partsText)
        choosePartsPlan(db, selection, selection.partsText->table, selection.partsText->dateColumn);
}

QString partsTextFieldLabel(PartsTextField field) {
    switch (field) {
    case PartsTextField::Name:
        return QStringLiteral("наименование");
    case PartsTextField::PartNo:
        return QStringLiteral("номер");
    case PartsTextField::Catalogs:
        return QStringLiteral("кат. номера");
    case PartsTextField::Type:
        return QStringLiteral("тип");
    case PartsTextField::Description:
        return QStringLiteral("описание");
    }
    return {};
}

} // namespace warehouse
