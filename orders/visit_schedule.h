#pragma once

#include "store/database.h"
#include "store/period.h"

#include <QDate>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <optional>

// The visit schedule: the home visits of orders and of service contracts, selected by day,
// week or period, and the checks of the commands on one visit.
namespace orders {

// The five selections, numbered as their choices rb1 .. rb5.
enum class ScheduleChoice {
    UnreportedUpTo = 1,     // unreported visits up to and including a day
    UnreportedInPeriod = 2, // unreported visits in a period
    ThisWeek = 3,           // all visits of the current week
    NextWeek = 4,           // all visits of the coming week
    AllInPeriod = 5,        // all visits in a period
};

QString scheduleChoiceCaption(ScheduleChoice choice);

// From the Monday on or before today to the Sunday on or after it.
store::Period currentWeek(const QDate& today);
// From the Monday on or after today to the Sunday after it; on a Monday that is this week.
store::Period comingWeek(const QDate& today);

struct ScheduleSelection {
    ScheduleChoice choice = ScheduleChoice::UnreportedUpTo;
    std::optional<QDate> day{};  // date0, for UnreportedUpTo
    std::optional<QDate> from{}; // date1
    std::optional<QDate> to{};   // date2
};

struct ScheduleQuery {
    QString where{}; // the condition on homevisit read as h, empty for every visit
    store::Binds binds{};
    QString label{};     // the caption line above the list
    QString statement{}; // the selection written out, to be read (never run)
};

// Nothing when the day of UnreportedUpTo is empty.
std::optional<ScheduleQuery> scheduleQuery(const ScheduleSelection& selection);

enum ScheduleColumn {
    ScheduleId = 0,
    ScheduleDate,
    ScheduleClerk,
    ScheduleVisited,
    ScheduleReportDate,
    ScheduleClient,
    ScheduleAddress,
    ScheduleType,
    ScheduleOrder,
    ScheduleContract,
    ScheduleNotes,
    ScheduleColumnCount
};
QStringList scheduleHeaders();
// The visits of the selection by date; throws store::DbError.
QSqlQuery scheduleRows(store::Database& db, const ScheduleQuery& query);

// A visit as the commands on it see it.
struct Visit {
    qint64 id = 0;
    QDate date;
    bool visited = false;
    qint64 contract = 0;            // 0: the visit of an order
    std::optional<QString> order{}; // field1, the order's number as text
};
std::optional<Visit> loadVisit(store::Database& db, qint64 id);

// Contract visits are reported at most seven days ahead.
bool contractVisitReportable(const QDate& visitDate, const QDate& today);
QString visitTooFarText();

// The work card of a visit: the order whose service order is printed, a refusal, or
// nothing at all (an order visit without an order).
struct WorkCard {
    std::optional<QString> refusal{};
    std::optional<qint64> order{};
};
WorkCard workCardFor(store::Database& db, const Visit& visit);

// Reporting a visit: a contract visit is reported here, an order visit through its order.
struct VisitReportStep {
    enum class Route { Refused, ContractVisit, OrderReport };
    Route route = Route::Refused;
    QString refusal{};
    qint64 order = 0;
};
VisitReportStep visitReportStep(const Visit& visit, const QDate& today);

enum class VisitCancel { Cancelled, AlreadyReported, Gone };
// Deletes an unreported visit (its order stays).
VisitCancel cancelVisit(store::Database& db, qint64 id);
QString cancelReportedText();
QString cancelVisitQuestion();

} // namespace orders
