/*
 * Builds the schedule's selections of home visits and decides what the commands on a single visit
 * may do. scheduleQuery turns a ScheduleSelection into a WHERE fragment with named binds, a
 * caption and a readable statement text; scheduleRows appends that fragment to a fixed SELECT over
 * homevisit and clerks. loadVisit reads a Visit, which workCardFor and visitReportStep only check,
 * without writing. cancelVisit deletes a visit inside a transaction, and only while it is
 * unreported.
 */
#include "orders/visit_schedule.h"

#include "orders/order_work.h"
#include "orders/visits.h"
#include "store/list_query.h"
#include "store/sql_values.h"
#include "store/transaction.h"

namespace orders {

namespace {

// The schedule's captions name what the list holds; the words of a period go when there is none.
const QString kPeriodWords = QStringLiteral("за период");

QString shownDate(const QDate& day) {
    return day.toString(QStringLiteral("dd.MM.yyyy"));
}

// The quoted storage form is used only in the readable statement text, never in a query that runs.
QString statementDate(const QDate& day) {
    return QLatin1Char('\'') + store::storageDate(day) + QLatin1Char('\'');
}

// The list reads homevisit as h.
const QString kUnreportedVisit = QStringLiteral("(h.visited IS NULL OR h.visited = :no)");

} // namespace

// AllInPeriod, and any value outside the enum, fall through to the last caption.
QString scheduleChoiceCaption(ScheduleChoice choice) {
    switch (choice) {
    case ScheduleChoice::UnreportedUpTo:
        return QStringLiteral("Неотчетени посещения до");
    case ScheduleChoice::UnreportedInPeriod:
        return QStringLiteral("Неотчетени посещения за период");
    case ScheduleChoice::ThisWeek:
        return QStringLiteral("Посещения през тази седмица");
    case ScheduleChoice::NextWeek:
        return QStringLiteral("Посещения през следващата седмица");
    case ScheduleChoice::AllInPeriod:
        break;
    }
    return QStringLiteral("Всички посещения за период");
}

store::Period currentWeek(const QDate& today) {
    // dayOfWeek runs 1 (Monday) to 7 (Sunday): a Wednesday moves back 1 - 3 = -2 days, a Sunday
    // back 6 days to the Monday of its own week.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    return {monday, monday.addDays(6)};
}

store::Period comingWeek(const QDate& today) {
    // (8 - day) % 7 days ahead: a Monday gives 7 % 7 = 0, that very day; a Wednesday gives 5; a
    // Sunday gives 1.
    const QDate monday = today.addDays((8 - today.dayOfWeek()) % 7);
    return {monday, monday.addDays(6)};
}

std::optional<ScheduleQuery> scheduleQuery(const ScheduleSelection& s) {
    ScheduleQuery q;
    const QString caption = scheduleChoiceCaption(s.choice);
    QString shown; // the condition as the statement text shows it
    if (s.choice == ScheduleChoice::UnreportedUpTo) {
        // UnreportedUpTo cannot be run without its day.
        if (!s.day)
            return std::nullopt;
        q.where = QStringLiteral("h.DateVisit <= :day AND ") + kUnreportedVisit;
        // Binding :no to false makes a visit stored as NULL or as false count as unreported.
        q.binds = {{QStringLiteral("day"), *s.day}, {QStringLiteral("no"), false}};
        q.label = caption + QLatin1Char(' ') + shownDate(*s.day);
        // Lowercase text with literal dates that mirrors the condition for the user to read.
        shown = QStringLiteral("where datevisit<=") + statementDate(*s.day) +
                QStringLiteral(" and visited=false");
    } else {
        // The week choices arrive as a from/to range, just like the period choices.
        QStringList conditions;
        QStringList shownConditions;
        q.label = caption;
        // Each end of the range adds a condition, a bind and a caption part only when it is given;
        // from alone yields "h.DateVisit >= :from".
        if (s.from) {
            conditions << QStringLiteral("h.DateVisit >= :from");
            shownConditions << QStringLiteral("datevisit>=") + statementDate(*s.from);
            q.binds.insert(QStringLiteral("from"), *s.from);
            q.label += QStringLiteral(" от ") + shownDate(*s.from);
        }
        if (s.to) {
            conditions << QStringLiteral("h.DateVisit <= :to");
            shownConditions << QStringLiteral("datevisit<=") + statementDate(*s.to);
            q.binds.insert(QStringLiteral("to"), *s.to);
            q.label += QStringLiteral(" до ") + shownDate(*s.to);
        }
        // Only this choice adds the unreported test; the week choices and AllInPeriod list every
        // visit in the range.
        if (s.choice == ScheduleChoice::UnreportedInPeriod) {
            conditions << kUnreportedVisit;
            shownConditions << QStringLiteral("visited=false");
            q.binds.insert(QStringLiteral("no"), false);
        }
        // With neither end, "за период" is removed from the caption and the doubled space
        // collapsed.
        if (!s.from && !s.to)
            q.label = q.label.remove(kPeriodWords).simplified();
        // No conditions leave where empty, which selects every visit.
        q.where = conditions.join(QStringLiteral(" AND "));
        if (!shownConditions.isEmpty())
            shown = QStringLiteral("where ") + shownConditions.join(QStringLiteral(" and "));
    }
    q.statement = QStringLiteral("select * from HomeVisit");
    if (!shown.isEmpty())
        q.statement += QLatin1Char('\n') + shown;
    return q;
}

QStringList scheduleHeaders() {
    return {QStringLiteral("№"),       QStringLiteral("Дата"),       QStringLiteral("Служител"),
            QStringLiteral("Посетен"), QStringLiteral("Отчетен на"), QStringLiteral("Клиент"),
            QStringLiteral("Адрес"),   QStringLiteral("Вид"),        QStringLiteral("Поръчка"),
            QStringLiteral("Договор"), QStringLiteral("Бележка")};
}

QSqlQuery scheduleRows(store::Database& db, const ScheduleQuery& query) {
    // The columns follow ScheduleColumn. The report date shows only for visited rows; the type is
    // an order when field1 is set, otherwise a contract when idContract is not 0; a 0 contract
    // shows as NULL; the LEFT JOIN keeps visits with no clerk.
    QString sql =
        QStringLiteral("SELECT h.id, h.DateVisit, c.Name, h.visited, "
                       "CASE WHEN h.visited = :yes THEN h.field2 END, h.ClientName, h.ClientAdres, "
                       "CASE WHEN h.field1 IS NOT NULL THEN 'Поръчка' "
                       "WHEN h.idContract <> 0 THEN 'Абонаментен договор' END, "
                       "h.field1, CASE WHEN h.idContract <> 0 THEN h.idContract END, h.Notes "
                       "FROM homevisit h LEFT JOIN clerks c ON c.id = h.idClerk");
    if (!query.where.isEmpty())
        sql += QStringLiteral(" WHERE ") + query.where;
    // Time and id break ties between visits of the same day, keeping the order stable.
    sql += QStringLiteral(" ORDER BY h.DateVisit, h.TimeVisit, h.id");
    store::Binds binds = query.binds;
    // :yes is used by the SELECT itself, so it is bound whatever the selection.
    binds.insert(QStringLiteral("yes"), true);
    return store::listQuery(db, sql, binds);
}

std::optional<Visit> loadVisit(store::Database& db, qint64 id) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT DateVisit, visited, idContract, field1 "
                                         "FROM homevisit WHERE id = :id"),
                          {{QStringLiteral("id"), id}});
    // An unknown id gives nothing.
    if (!q.next())
        return std::nullopt;
    Visit v;
    v.id = id;
    v.date = store::dateFromDb(q.value(0));
    v.visited = store::boolFromDb(q.value(1));
    v.contract = q.value(2).toLongLong();
    // A NULL field1 leaves order empty, meaning no order was issued for the visit.
    if (!q.value(3).isNull())
        v.order = q.value(3).toString();
    return v;
}

bool contractVisitReportable(const QDate& visitDate, const QDate& today) {
    // Any past day passes; today plus 7 days passes, plus 8 is refused.
    return visitDate <= today.addDays(7);
}

QString visitTooFarText() {
    return QStringLiteral(
        "Не можете да отчетете посещение, което е за\nтолкова отдалечена дата от днешната!");
}

WorkCard workCardFor(store::Database& db, const Visit& visit) {
    // The checks run in order: already reported, then a contract visit, then the order. An order
    // visit without an order gets neither a refusal nor an order, so nothing is printed or said.
    if (visit.visited)
        return {QStringLiteral("Не може да издавате работна карта за вече отчетена поръчка!"), {}};
    if (visit.contract != 0)
        return {QStringLiteral("Програмата не предвижда издаване на документ\n"
                               "за посещение по абонаментни договори"),
                {}};
    if (!visit.order)
        return {};
    bool ok = false;
    // field1 is trimmed and must parse as a whole number of an existing order: " 123 " gives 123.
    const qint64 number = visit.order->trimmed().toLongLong(&ok);
    if (!ok || !loadOrderHead(db, number))
        return {QStringLiteral("Няма поръчка с номер %1!").arg(*visit.order), {}};
    return {{}, number};
}

VisitReportStep visitReportStep(const Visit& visit, const QDate& today) {
    using Route = VisitReportStep::Route;
    if (visit.visited)
        return {Route::Refused, visitAlreadyReportedText(), 0};
    // Only a positive contract takes the contract route; here the order's existence is not
    // checked, unlike in workCardFor.
    if (visit.contract > 0) {
        if (!contractVisitReportable(visit.date, today))
            return {Route::Refused, visitTooFarText(), 0};
        return {Route::ContractVisit, {}, 0};
    }
    if (!visit.order)
        return {Route::Refused,
                QStringLiteral(
                    "Не можете да направите отчет на заявка, за която няма пусната поръчка!"),
                0};
    bool ok = false;
    const qint64 number = visit.order->trimmed().toLongLong(&ok);
    if (!ok)
        return {Route::Refused, QStringLiteral("Няма поръчка с номер %1!").arg(*visit.order), 0};
    return {Route::OrderReport, {}, number};
}

VisitCancel cancelVisit(store::Database& db, qint64 id) {
    store::Transaction tx(db);
    // The unreported condition sits in the DELETE itself, so a visit reported meanwhile is not
    // removed.
    QSqlQuery deleted = db.exec(QStringLiteral("DELETE FROM homevisit WHERE id = :id AND "
                                               "(visited IS NULL OR visited = :no)"),
                                {{QStringLiteral("id"), id}, {QStringLiteral("no"), false}});
    // Not exactly one row deleted: a row that still exists was reported, and a missing one has
    // gone; the transaction is left uncommitted.
    if (deleted.numRowsAffected() != 1) {
        const bool exists =
            db.scalar(QStringLiteral("SELECT count(*) FROM homevisit WHERE id = :id"),
                      {{QStringLiteral("id"), id}})
                .toInt() > 0;
        return exists ? VisitCancel::AlreadyReported : VisitCancel::Gone;
    }
    // Committed only after exactly one unreported visit was deleted.
    tx.commit();
    return VisitCancel::Cancelled;
}

QString cancelReportedText() {
    return QStringLiteral("Не може да анулирате заявка, която вече е отчетена!");
}

QString cancelVisitQuestion() {
    return QStringLiteral("Това действие няма да изтрие поръчката, а само заявката за посещение!\n"
                          "Желаете ли изтриете заявката от списъка за посещения?");
}

} // namespace orders
