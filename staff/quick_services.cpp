/*
 * Keeps the quick service catalogue, records performed services with their cash, income and
 * technician earnings, and builds the queries of the two staff period reports. A catalogue save
 * runs checkQuickService first and then, inside a transaction, checks that the edited row still
 * exists and that no other row has the same name under nameKey. Recording checks the lines, the
 * currency, the total and each technician, and returns a refusal before anything is posted. The
 * reports share addPeriod and whereClause, which turn an open period into SQL conditions with
 * bound values.
 */
#include "staff/quick_services.h"

#include "store/currency.h"
#include "store/database.h"
#include "store/ledger.h"
#include "store/list_query.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "store/proposed_amounts.h"
#include "store/sql_helpers.h"
#include "store/sql_values.h"
#include "store/transaction.h"

#include <QSet>
#include <cmath>

namespace staff {

namespace {

// Names compare as the user reads them: surrounding blanks and letter case aside.
QString nameKey(const QString& name) {
    // For example, " Oil " and "oil" give the same key and so count as one name.
    return name.trimmed().toCaseFolded();
}

bool nameInCatalogue(store::Database& db, const QString& name, qint64 exceptId) {
    const QString key = nameKey(name);
    // Reads every row and compares in code, so the comparison uses the same case folding as
    // nameKey; exceptId skips the row being edited, so a service may be saved under its own name
    // with another letter case.
    QSqlQuery q = db.exec(QStringLiteral("SELECT id, Service FROM short_service"));
    while (q.next()) {
        if (q.value(0).toLongLong() != exceptId && nameKey(q.value(1).toString()) == key)
            return true;
    }
    return false;
}

bool serviceExists(store::Database& db, qint64 id) {
    // A missing row gives a null scalar, hence false.
    return !db.scalar(QStringLiteral("SELECT id FROM short_service WHERE id = :id"),
                      {{QStringLiteral("id"), id}})
                .isNull();
}

// Conditions of a report over an open period of a date-time column. The end day is taken
// whole: the column may hold a time of day as well.
void addPeriod(const QString& column, const store::OpenPeriod& period, QStringList& conditions,
               store::Binds& binds) {
    // The start is inclusive and the end is the day after, exclusive. For example, an end of the
    // 31st gives "< the 1st of next month", so a row at 18:00 on the 31st is included. With both
    // ends empty, no condition is added.
    if (period.from) {
        conditions << column + QStringLiteral(" >= :from");
        binds.insert(QStringLiteral("from"), *period.from);
    }
    if (period.to) {
        conditions << column + QStringLiteral(" < :after");
        binds.insert(QStringLiteral("after"), period.to->addDays(1));
    }
}

QString whereClause(const QStringList& conditions) {
    // No conditions give an empty string, so the query runs unfiltered.
    return conditions.isEmpty()
               ? QString()
               : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
}

ServiceRefusal priceRefusal(const QString& text, ServiceRefusal::Field field) {
    return {QStringLiteral("Съобщение"), text, field};
}

// The technicians of the lines who can no longer be credited, as a refusal.
std::optional<RecordRefusal> technicianGone(store::Database& db,
                                            const QList<PerformedService>& lines) {
    // Each technician is queried once, however many lines they have; the first one found missing
    // or inactive is named in the refusal.
    QSet<qint64> checked;
    for (const PerformedService& line : lines) {
        if (checked.contains(line.technicianId))
            continue;
        checked.insert(line.technicianId);
        QSqlQuery q = db.exec(QStringLiteral("SELECT Active FROM clerks WHERE id = :id"),
                              {{QStringLiteral("id"), line.technicianId}});
        if (!q.next())
            return RecordRefusal{RecordRefusal::Reason::TechnicianGone,
                                 QStringLiteral("Техникът „%1“ вече не е в списъка на "
                                                "служителите.\nИзберете друг техник за неговите "
                                                "услуги.")
                                     .arg(line.technicianName)};
        if (!store::boolFromDb(q.value(0)))
            return RecordRefusal{RecordRefusal::Reason::TechnicianGone,
                                 QStringLiteral("Техникът „%1“ междувременно е отбелязан като "
                                                "напуснал (на друго работно място).\nИзберете "
                                                "друг техник за неговите услуги.")
                                     .arg(line.technicianName)};
    }
    return std::nullopt;
}

} // namespace

// Catalogue -----------------------------------------------------------------------------------

QStringList quickServiceHeaders() {
    return {QStringLiteral("№"), QStringLiteral("Услуга"), QStringLiteral("Цена към клиент"),
            QStringLiteral("За техника")};
}

QSqlQuery quickServiceRows(store::Database& db) {
    // Ordered by id; the window hides column 0 and reads the columns through the staff column
    // constants.
    return store::listQuery(
        db, QStringLiteral("SELECT id, Service, pr1, pr2 FROM short_service ORDER BY id"));
}

QList<QuickService> quickServices(store::Database& db) {
    QList<QuickService> services;
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT id, Service, pr1, pr2 FROM short_service ORDER BY id"));
    while (q.next())
        services.append({q.value(0).toLongLong(), q.value(1).toString(),
                         store::amountFromDb(q.value(2)), store::amountFromDb(q.value(3))});
    return services;
}

QString clientPriceMessage() {
    return QStringLiteral("Цената към клиент трябва да е положително число!");
}

QString serviceNameMessage() {
    return QStringLiteral("Не сте въвели име на услугата или така услуга вече е въведена!");
}

QString technicianAmountMessage() {
    return QStringLiteral("Сумата за техника трябва да е число, не по-малко от нула!");
}

QString serviceGoneMessage() {
    return QStringLiteral("Услугата междувременно е изтрита на друго работно място.");
}

// The checks run in order and the first failure is returned: name, then client price, then
// technician amount. Each amount is checked for NaN or range first, then the ceiling, then
// hundredths.
std::optional<ServiceRefusal> checkQuickService(const QuickService& service, int currency) {
    using Field = ServiceRefusal::Field;
    const QString name = service.name.trimmed();
    // The name is trimmed before both tests, so spaces alone count as empty and surrounding spaces
    // do not count toward the length.
    if (name.isEmpty())
        return ServiceRefusal{QStringLiteral("Грешка"), serviceNameMessage(), Field::Name};
    if (name.size() > kServiceNameLength)
        return ServiceRefusal{QStringLiteral("Грешка"),
                              QStringLiteral("Името на услугата може да е най-много %1 знака.")
                                  .arg(kServiceNameLength),
                              Field::Name};
    const double p1 = service.clientPrice;
    // NaN from an unreadable field, or a price that rounds to zero or less, is refused; a client
    // price must be above zero.
    if (!std::isfinite(p1) || store::roundMoney(p1) <= 0)
        return priceRefusal(clientPriceMessage(), Field::ClientPrice);
    if (p1 > store::kPriceCeiling)
        return priceRefusal(store::amountRangeMessage(0, store::kPriceCeiling, currency),
                            Field::ClientPrice);
    if (!store::hasAtMostHundredths(p1))
        return priceRefusal(store::hundredthsMessage(), Field::ClientPrice);
    const double p2 = service.technicianAmount;
    // The technician amount may be 0 but not negative or NaN.
    if (!std::isfinite(p2) || p2 < 0)
        return priceRefusal(technicianAmountMessage(), Field::TechnicianAmount);
    if (p2 > store::kPriceCeiling)
        return priceRefusal(store::amountRangeMessage(0, store::kPriceCeiling, currency),
                            Field::TechnicianAmount);
    if (!store::hasAtMostHundredths(p2))
        return priceRefusal(store::hundredthsMessage(), Field::TechnicianAmount);
    return std::nullopt;
}

std::optional<ServiceRefusal> saveQuickService(store::Database& db, QuickService& service) {
    // Validation comes before the transaction, so an invalid service never opens one.
    if (auto refusal = checkQuickService(service, store::nationalCurrency(db)))
        return refusal;
    // The stored name is trimmed and both amounts are rounded.
    const QString name = service.name.trimmed();
    const store::Binds values{{QStringLiteral("name"), name},
                              {QStringLiteral("p1"), store::roundMoney(service.clientPrice)},
                              {QStringLiteral("p2"), store::roundMoney(service.technicianAmount)}};
    store::Transaction tx(db);
    // The existence and name checks run after the transaction opens, just before the write; a
    // deleted row gives Field::None, which the window takes as a reason to close the panel.
    if (service.id != 0 && !serviceExists(db, service.id))
        return ServiceRefusal{QStringLiteral("Съобщение"), serviceGoneMessage(),
                              ServiceRefusal::Field::None};
    if (nameInCatalogue(db, name, service.id))
        return ServiceRefusal{QStringLiteral("Грешка"), serviceNameMessage(),
                              ServiceRefusal::Field::Name};
    if (service.id == 0) {
        // The new id is written back into service, as is the trimmed name below, so the caller
        // sees what was stored.
        service.id = store::insertAndGetId(
            db, QStringLiteral("short_service"), QStringLiteral("id"),
            QStringLiteral(
                "INSERT INTO short_service (Service, pr1, pr2) VALUES (:name, :p1, :p2)"),
            values);
    } else {
        store::Binds binds = values;
        binds.insert(QStringLiteral("id"), service.id);
        db.exec(QStringLiteral("UPDATE short_service SET Service = :name, pr1 = :p1, pr2 = :p2 "
                               "WHERE id = :id"),
                binds);
    }
    tx.commit();
    service.name = name;
    return std::nullopt;
}

int deleteQuickServices(store::Database& db, const QList<qint64>& ids) {
    // Ids already gone are skipped, so the count covers only rows this call deleted; a duplicated
    // id is deleted once and counted once.
    int deleted = 0;
    store::Transaction tx(db);
    for (const qint64 id : ids) {
        if (!serviceExists(db, id))
            continue;
        db.exec(QStringLiteral("DELETE FROM short_service WHERE id = :id"),
                {{QStringLiteral("id"), id}});
        ++deleted;
    }
    tx.commit();
    return deleted;
}

// Fills the catalogue from a list in one transaction: an invalid entry throws DbError before the
// commit, an entry whose name is already present is skipped, and the count covers only new rows.
int fillQuickServiceCatalogue(store::Database& db, const QList<QuickService>& services) {
    int added = 0;
    store::Transaction tx(db);
    const int national = store::nationalCurrency(db);
    for (QuickService service : services) {
        if (auto refusal = checkQuickService(service, national))
            throw store::DbError(refusal->text);
        if (nameInCatalogue(db, service.name, 0))
            continue;
        // The id is reset so each entry is inserted as a new row whatever id it carried; a
        // duplicate within the list is skipped because the first copy is already in the catalogue.
        service.id = 0;
        // A refusal from saveQuickService skips the entry without counting it.
        if (saveQuickService(db, service))
            continue;
        ++added;
    }
    tx.commit();
    return added;
}

QList<QuickService> typicalQuickServices() {
    // Each entry has id 0, a client price above zero and a technician amount of 0 or more, so all
    // pass checkQuickService.
    return {
        {0, QStringLiteral("Смяна на гуми (4 бр.)"), 40, 15},
        {0, QStringLiteral("Баланс на гуми (4 бр.)"), 24, 8},
        {0, QStringLiteral("Лепене на гума"), 10, 4},
        {0, QStringLiteral("Смяна на масло и филтър"), 20, 8},
        {0, QStringLiteral("Зареждане на климатик"), 60, 15},
        {0, QStringLiteral("Компютърна диагностика"), 30, 10},
        {0, QStringLiteral("Смяна на крушка"), 5, 0},
        {0, QStringLiteral("Смяна на чистачки"), 8, 0},
        {0, QStringLiteral("Доливане на антифриз"), 6, 0},
        {0, QStringLiteral("Проверка на акумулатор"), 10, 3},
    };
}

// Recording -----------------------------------------------------------------------------------

double servicesTotal(const QList<PerformedService>& lines) {
    // Only client prices are summed, and the sum is rounded once at the end; for example, 40 + 24
    // + 10 gives 74.
    double total = 0;
    for (const PerformedService& line : lines)
        total += line.clientPrice;
    return store::roundMoney(total);
}

QString cashNoteForServices() {
    return QStringLiteral("от извършени услуги");
}

QString incomeTypeForServices() {
    return QStringLiteral("Услуги");
}

QString earningNoteForServices() {
    return QStringLiteral("От услуги");
}

QString zeroTotalQuestion() {
    return QStringLiteral("Oбщата сума е нулева, желаете ли да продължите?");
}

QString leaveWithoutRecordQuestion() {
    return QStringLiteral("Желаете ли изход без запис?");
}

std::optional<RecordRefusal> checkServicesTotal(double total, int currency) {
    // The total may be 0 up to the price ceiling, inclusive; it is the total passed in, not a sum
    // of the lines.
    if (!std::isfinite(total) || total < 0 || total > store::kPriceCeiling)
        return RecordRefusal{RecordRefusal::Reason::Total,
                             store::amountRangeMessage(0, store::kPriceCeiling, currency)};
    if (!store::hasAtMostHundredths(total))
        return RecordRefusal{RecordRefusal::Reason::Total, store::hundredthsMessage()};
    return std::nullopt;
}

std::optional<RecordRefusal> recordPerformedServices(store::Database& db,
                                                     const QList<PerformedService>& lines,
                                                     double total, int userId, const QDateTime& at,
                                                     std::optional<int> currency) {
    // An empty list is refused before any transaction is opened.
    if (lines.isEmpty())
        return RecordRefusal{RecordRefusal::Reason::NoLines,
                             QStringLiteral("Няма въведени услуги.")};
    const double sum = store::roundMoney(total);
    const QDate day = at.date();
    // Read inside the transaction: another workstation may mark a technician as left meanwhile.
    store::Transaction tx(db);
    // The currency of the entry day is read inside the transaction. If the caller priced the lines
    // in another currency, the refusal carries the current code; linesIn can convert the lines to
    // it.
    const int national = store::entryCurrency(db, day).code;
    if (currency && *currency != national)
        return RecordRefusal{RecordRefusal::Reason::CurrencyChanged,
                             store::proposedAmountsConvertedMessage(*currency, national), national};
    if (auto refusal = checkServicesTotal(total, national))
        return refusal;
    if (auto refusal = technicianGone(db, lines))
        return refusal;
    // Cash and income are posted only for a positive sum, so a zero total records the lines and
    // earnings without any money movement.
    if (sum > 0) {
        store::postCash(db, {sum, national, cashNoteForServices(), userId}, at);
        store::postIncome(db, incomeTypeForServices(), sum, QString(), day);
    }
    for (const PerformedService& line : lines) {
        // An earning is posted only when the line's rounded amount is positive, and the posted
        // amount is the unrounded one.
        if (store::roundMoney(line.technicianAmount) > 0)
            store::postEarning(db,
                               {int(line.technicianId), line.technicianAmount,
                                earningNoteForServices(), std::nullopt},
                               day);
        // One report row per line, dated at midnight of the entry day; the time of day is dropped.
        db.exec(QStringLiteral("INSERT INTO spr_shorts (Service, idClerk, servDate) "
                               "VALUES (:s, :c, :d)"),
                {{QStringLiteral("s"), line.service},
                 {QStringLiteral("c"), line.technicianId},
                 {QStringLiteral("d"), QDateTime(day, QTime(0, 0))}});
    }
    tx.commit();
    return std::nullopt;
}

QList<PerformedService> linesIn(const QList<PerformedService>& lines, int from, int to) {
    // Works on a copy, so the caller's lines keep their original amounts.
    QList<PerformedService> converted = lines;
    for (PerformedService& line : converted) {
        line.clientPrice = store::atFixedRate(line.clientPrice, from, to);
        line.technicianAmount = store::atFixedRate(line.technicianAmount, from, to);
    }
    return converted;
}

// Reports -------------------------------------------------------------------------------------

QStringList performedServiceHeaders() {
    return {QStringLiteral("№"), QStringLiteral("Услуга"), QStringLiteral("Дата"),
            QStringLiteral("Техник")};
}

QSqlQuery performedServiceRows(store::Database& db, const store::OpenPeriod& period) {
    QStringList conditions;
    store::Binds binds;
    // The period filters on the date-time column; the dialect's dateOf shows only its date.
    addPeriod(QStringLiteral("s.servDate"), period, conditions, binds);
    return store::listQuery(
        db,
        QStringLiteral("SELECT s.id, s.Service, %1, c.Name "
                       "FROM spr_shorts s LEFT JOIN clerks c ON c.id = s.idClerk%2 "
                       "ORDER BY s.servDate, s.id")
            .arg(db.dialect().dateOf(QStringLiteral("s.servDate")), whereClause(conditions)),
        binds);
}

QStringList workTimeHeaders() {
    return {QStringLiteral("№"),          QStringLiteral("Техник"),   QStringLiteral("Дата"),
            QStringLiteral("Часове"),     QStringLiteral("Часове 2"), QStringLiteral("Поръчка"),
            QStringLiteral("Ред труд №"), QStringLiteral("Сума")};
}

QSqlQuery workTimeRows(store::Database& db, const store::OpenPeriod& period,
                       std::optional<qint64> technicianId) {
    QStringList conditions;
    store::Binds binds;
    addPeriod(QStringLiteral("h.Data"), period, conditions, binds);
    // An empty technicianId reports all technicians; otherwise only that technician's rows are
    // shown.
    if (technicianId) {
        conditions << QStringLiteral("h.idClerk = :clerk");
        binds.insert(QStringLiteral("clerk"), *technicianId);
    }
    return store::listQuery(
        db,
        QStringLiteral("SELECT h.id, c.Name, %1, h.h1, h.h2, h.idPor, h.idOp, h.Suma "
                       "FROM clerks_hours h LEFT JOIN clerks c ON c.id = h.idClerk%2 "
                       "ORDER BY h.Data, h.id")
            .arg(db.dialect().dateOf(QStringLiteral("h.Data")), whereClause(conditions)),
        binds);
}

QString allTechniciansItem() {
    return QStringLiteral(" -- всички техници -- ");
}

} // namespace staff
