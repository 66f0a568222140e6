#pragma once

#include <QDate>
#include <QString>

namespace store {
class Database;
}

// Home visits: booked with an order or planned under a service contract.
namespace orders {

enum class VisitReport {
    Reported,
    NoEmployee,      // nobody of that name: nothing written
    AlreadyReported, // reported meanwhile (another workstation): nothing written
    Gone,            // cancelled meanwhile: nothing written
};

// Marks a visit done by the employee of that name, with the note and today's date as the
// report date. A visit already reported keeps its first report.
VisitReport reportVisitDone(store::Database& db, qint64 visitId, const QString& employee,
                            const QString& note, const QDate& today);

QString visitAlreadyReportedText(); // "Тази заявка вече е отчетена"
QString visitGoneText();            // the visit was cancelled on another workstation
QString noSuchEmployeeText(const QString& name);

// How a report date is written into the visit (field2).
QString reportDateText(const QDate& day);

} // namespace orders
