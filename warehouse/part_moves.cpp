/*
 * Builds the part-movement report's column titles and row query, plus two one-part lookups used to
 * title the report and to widen its period. partMoveRows adds a condition only for each criterion
 * that is set and valid. It binds the two movement labels, so the database writes the same wording
 * that movementText returns.
 */
#include "warehouse/part_moves.h"

#include "store/list_query.h"
#include "store/sql_values.h"

namespace warehouse {

namespace {

const QString kTaken = QStringLiteral("Изтеглена от склада");
const QString kBack = QStringLiteral("Върната в склада");

} // namespace

// Zero counts as brought back: only a negative amount is a removal, as in the CASE of
// partMoveRows.
QString movementText(int amount) {
    return amount < 0 ? kTaken : kBack;
}

// The order must match PartMoveColumn and the SELECT list of partMoveRows.
QStringList partMoveHeaders() {
    return {QStringLiteral("№"),        QStringLiteral("Дата"),    QStringLiteral("Количество"),
            QStringLiteral("Сериен №"), QStringLiteral("Поръчка"), QStringLiteral("Движение"),
            QStringLiteral("Марка"),    QStringLiteral("Тип"),     QStringLiteral("Част"),
            QStringLiteral("Служител")};
}

QSqlQuery partMoveRows(store::Database& db, const PartMovesCriteria& criteria) {
    QStringList conditions;
    store::Binds binds{{QStringLiteral("taken"), kTaken}, {QStringLiteral("back"), kBack}};
    // An unset or invalid date leaves that end of the period open; with no criterion the WHERE
    // clause is empty and every movement is listed.
    if (criteria.from && criteria.from->isValid()) {
        conditions << QStringLiteral("pm.data >= :from");
        binds.insert(QStringLiteral("from"), *criteria.from);
    }
    if (criteria.to && criteria.to->isValid()) {
        conditions << QStringLiteral("pm.data <= :to");
        binds.insert(QStringLiteral("to"), *criteria.to);
    }
    if (criteria.partId) {
        conditions << QStringLiteral("pm.idPart = :part");
        binds.insert(QStringLiteral("part"), *criteria.partId);
    }
    const QString where =
        conditions.isEmpty() ? QString() : QStringLiteral("WHERE ") + conditions.join(" AND ");
    // The LEFT JOINs keep a movement whose part, maker, type or clerk is gone, with NULLs in those
    // columns; sorting by id after date keeps same-day movements in order.
    return store::listQuery(db,
                            QStringLiteral("SELECT pm.id, pm.data, pm.amnt, pm.serial, pm.idPor, "
                                           "CASE WHEN pm.amnt < 0 THEN :taken ELSE :back END, "
                                           "m.Marka, t.Type, p.Part, c.Name "
                                           "FROM Part_Moves pm "
                                           "LEFT JOIN parts p ON p.id = pm.idPart "
                                           "LEFT JOIN partMarka m ON m.id = p.idMarka "
                                           "LEFT JOIN typeParts t ON t.id = p.TypeID "
                                           "LEFT JOIN clerks c ON c.id = pm.idClerk ") +
                                where + QStringLiteral(" ORDER BY pm.data, pm.id"),
                            binds);
}

QString partCaption(store::Database& db, qint64 partId) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT p.Part, m.Marka FROM parts p "
                                         "LEFT JOIN partMarka m ON m.id = p.idMarka "
                                         "WHERE p.id = :id"),
                          {{QStringLiteral("id"), partId}});
    // No row means the part id is not in parts.
    if (!q.next())
        return {};
    const QString maker = q.value(1).toString();
    return maker.isEmpty() ? q.value(0).toString()
                           : QStringLiteral("%1 (%2)").arg(q.value(0).toString(), maker);
}

std::optional<QDate> firstMoveOf(store::Database& db, qint64 partId) {
    const QDate first = store::dateFromDb(
        db.scalar(QStringLiteral("SELECT min(data) FROM Part_Moves WHERE idPart = :p"),
                  {{QStringLiteral("p"), partId}}));
    // A part that never moved has a NULL min; a date that is not valid gives nullopt.
    if (!first.isValid())
        return std::nullopt;
    return first;
}

} // namespace warehouse
