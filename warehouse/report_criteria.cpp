#include "warehouse/report_criteria.h"

#include "store/sql_helpers.h"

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

QString ReportSelection::bind(const QVariant& value) {
    const QString name = QStringLiteral("c%1").arg(binds.size());
    binds.insert(name, value);
    return QLatin1Char(':') + name;
}

void addPartsText(const store::Dialect& dialect, ReportSelection& selection,
                  const QString& partColumn, const QString& text, PartsTextField field) {
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return;
    if (typed.size() < kMinReportTextLength) {
        selection.textIgnored = true;
        return;
    }
    const QString pattern = QLatin1Char('%') + store::literalPattern(typed) + QLatin1Char('%');
    const QString like = dialect.caseInsensitiveLike(fieldColumn(field), selection.bind(pattern));
    const QString parts =
        field == PartsTextField::Type
            ? QStringLiteral("SELECT id FROM parts WHERE TypeID IN (SELECT id FROM typeParts "
                             "WHERE %1)")
                  .arg(like)
            : QStringLiteral("SELECT id FROM parts WHERE %1").arg(like);
    selection.add(QStringLiteral("%1 IN (%2)").arg(partColumn, parts),
                  QStringLiteral("%1 съдържа „%2“").arg(fieldWords(field), typed));
}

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
