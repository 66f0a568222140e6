/*
 * Records a home visit as done inside one transaction, writing clerk, note and report date only
 * onto a visit not yet reported, and holds the texts for the outcomes.
 */
#include "orders/visits.h"

#include "staff/employees.h"
#include "store/database.h"
#include "store/sql_values.h"
#include "store/transaction.h"

namespace orders {

VisitReport reportVisitDone(store::Database& db, qint64 visitId, const QString& employee,
                            const QString& note, const QDate& today) {
    store::Transaction tx(db);
    const std::optional<qint64> id = staff::employeeIdByName(db, employee);
    if (!id)
        return VisitReport::NoEmployee;
    // The visited condition makes a second report change no row, so the first report stays.
    QSqlQuery changed = db.exec(
        QStringLiteral("UPDATE homevisit SET visited = :yes, Notes = :note, idClerk = :clerk, "
                       "field2 = :done WHERE id = :id AND (visited IS NULL OR visited = :no)"),
        {{QStringLiteral("yes"), true},
         {QStringLiteral("no"), false},
         {QStringLiteral("note"), note},
         {QStringLiteral("clerk"), *id},
         {QStringLiteral("done"), reportDateText(today)},
         {QStringLiteral("id"), visitId}});
    // Anything but one changed row is told apart by whether the id still exists: present means
    // already reported, absent means cancelled; commit is reached only on success.
    if (changed.numRowsAffected() != 1) {
        const bool exists =
            db.scalar(QStringLiteral("SELECT count(*) FROM homevisit WHERE id = :id"),
                      {{QStringLiteral("id"), visitId}})
                .toInt() > 0;
        return exists ? VisitReport::AlreadyReported : VisitReport::Gone;
    }
    tx.commit();
    return VisitReport::Reported;
}

QString visitAlreadyReportedText() {
    return QStringLiteral("Тази заявка вече е отчетена");
}

QString visitGoneText() {
    return QStringLiteral("Заявката за посещение вече е анулирана от друго работно място!");
}

QString noSuchEmployeeText(const QString& name) {
    return QStringLiteral("Няма служител с име \"%1\"!").arg(name);
}

QString reportDateText(const QDate& day) {
    // E.g. the 5th of March is written as "05.03." followed by the four-digit year.
    return day.toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace orders
