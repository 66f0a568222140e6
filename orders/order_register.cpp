/*
 * Turns the order register's criteria and fixed reports into a Selection: a where-condition over
 * porychka, its bound values and the words that describe it. It also builds the list statement
 * whose columns follow RegisterColumn, and reads the totals that statement repeats in every row.
 * The remaining functions are commands on one order: checking for parts and labour, changing the
 * type, editing the header, waiting for parts and restoring to work. Free-text criteria go through
 * Builder, which numbers its bind names and records each text column so the orders' text index can
 * narrow the search before the conditions run.
 */
#include "orders/order_register.h"

#include "orders/order_texts.h"
#include "orders/warranty_settlements.h"
#include "staff/employees.h"
#include "store/national_currency.h"
#include "store/registration_number.h"
#include "store/schema.h"
#include "store/sql_helpers.h"
#include "store/sql_values.h"
#include "store/text_search.h"
#include "store/transaction.h"
#include "vehicles/vehicle_catalogue.h"

namespace orders {

namespace {

// The first entry of both pick lists, so that index 0 always means that nothing is chosen.
const QString kNoChoice = QStringLiteral("Без избор");
// Appended to technicians who are no longer active in technicianChoices, and chopped off again
// before a name is looked up or shown in the filter text.
const QString kLeftSuffix = QStringLiteral(" - напуснал");

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The day-first form in which dates appear in the selection's words, for example "след дата
// 05.01.2023".
QString dateText(const QDate& date) {
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

// Collects conditions and their words as the criteria are read.
struct Builder {
    // The database is needed for its SQL dialect's case-insensitive LIKE and for the text index
    // lookup in selection().
    store::Database& db;
    // Conditions and texts grow together through add(), so the n-th condition is always described
    // by the n-th text.
    QStringList conditions;
    QStringList texts;
    // Every bind is named p plus the count of binds before it, so names come out as p0, p1, p2 in
    // the order the criteria are added.
    store::Binds binds;
    // Only the contains() criteria are recorded here, each with its column and pattern; number,
    // brand, technician and date conditions never reach the text index.
    QList<store::TextPattern> indexed{};

    void add(const QString& condition, const QString& text) {
        conditions << condition;
        texts << text;
    }
    // stored: the form the column keeps its values in, when that is not the text as typed.
    void contains(const QString& column, const QString& typed, const QString& words,
                  QString (*stored)(const QString&) = nullptr) {
        // A criterion is dropped after trimming when it is shorter than kMinCriterionLength (4).
        // "abc" adds nothing, and neither does "  ab  ".
        const QString t = typed.trimmed();
        if (t.size() < kMinCriterionLength)
            return;
        // The name is taken before inserting, so after two accepted criteria binds.size() is 2 and
        // this bind becomes p2.
        const QString name = QStringLiteral("p%1").arg(binds.size());
        // When a stored form is given, the pattern is built from the converted text, but the words
        // below still quote the text as the user typed it.
        const QString pattern = store::containsPattern(stored ? stored(t) : t);
        binds.insert(name, pattern);
        // The condition compares the column with the bound pattern through the dialect; the words
        // become, for example, Модел съдържа "golf".
        add(db.dialect().caseInsensitiveLike(column, QLatin1Char(':') + name), words + quoted(t));
        indexed.append({{column}, pattern});
    }
    void compare(const QString& column, const QString& op, const QVariant& value,
                 const QString& text) {
        // Uses the same numbering as contains(), so binds from compare() and contains() never
        // share a name.
        const QString name = QStringLiteral("p%1").arg(binds.size());
        binds.insert(name, value);
        add(QStringLiteral("%1 %2 :%3").arg(column, op, name), text);
    }
    // The texts are looked up in the orders' text index first, so that the conditions read
    // only the orders that can hold them.
    Selection selection(const QString& separator) const {
        // It works on copies, so calling selection() twice does not stack the index condition or
        // its binds onto the builder's own lists.
        store::Binds all = binds;
        QStringList where = conditions;
        // When the text index yields a condition, it goes first and is joined with AND ahead of
        // the criteria. Without one, only the criteria themselves select.
        if (const auto narrowed =
                store::textIndexCondition(db, QStringLiteral("porychka"), indexed, all))
            where.prepend(*narrowed);
        return {where.join(QStringLiteral(" AND ")), all, texts.join(separator)};
    }
};

// The date column a period report filters on: registration date for Received, ready date for
// Repaired, and payDate for any other report.
QString periodColumn(FixedReport report) {
    switch (report) {
    case FixedReport::Received:
        return QStringLiteral("PorDate");
    case FixedReport::Repaired:
        return QStringLiteral("readyDate");
    default:
        return QStringLiteral("payDate");
    }
}

// The opening words of a period report's description. Each report that is not Received or Repaired
// gets the paid-repairs wording.
QString periodPrefix(FixedReport report) {
    switch (report) {
    case FixedReport::Received:
        return QStringLiteral("Приети уреди");
    case FixedReport::Repaired:
        return QStringLiteral("Извършени ремонти");
    default:
        return QStringLiteral("Платени ремонти");
    }
}

// An order counts as present in a table when at least one row there carries its idPor. A NULL
// scalar means no row was found.
bool exists(store::Database& db, const QString& table, qint64 idPor) {
    return !db.scalar(QStringLiteral("SELECT idPor FROM %1 WHERE idPor = :id").arg(table),
                      {{"id", idPor}})
                .isNull();
}

} // namespace

// An order number wins over every other field. Text that does not parse as a whole number yields
// no selection, and "0042" selects order 42.
std::optional<Selection> criteriaSelection(store::Database& db, const RegisterCriteria& c) {
    // The three lists start empty; indexed keeps its default.
    Builder b{db, {}, {}, {}};
    const QString number = c.porNo.trimmed();
    if (!number.isEmpty()) {
        bool ok = false;
        const qint64 id = number.toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        b.compare(QStringLiteral("idPor"), QStringLiteral("="), id,
                  QStringLiteral("Номер на поръчка: ") + number);
        return b.selection(QStringLiteral(" и "));
    }
    // Client names, address, phone, model, registration number, chassis and engine are
    // contains-matches of at least four characters, each recorded for the text index.
    b.contains(QStringLiteral("clientnames"), c.names, QStringLiteral("Kлиент съдържа "));
    b.contains(QStringLiteral("clientadres"), c.adres, QStringLiteral("Адрес съдържа "));
    b.contains(QStringLiteral("clientphones"), c.phone, QStringLiteral("Телефон съдържа "));
    // The brand comes from the pick list and so has no minimum length. It uses
    // store::literalPattern instead of a contains pattern and is not recorded for the text index.
    if (!c.marka.isEmpty()) {
        const QString name = QStringLiteral("p%1").arg(b.binds.size());
        b.binds.insert(name, store::literalPattern(c.marka));
        b.add(db.dialect().caseInsensitiveLike(QStringLiteral("marka"), QLatin1Char(':') + name),
              QStringLiteral("Марка = ") + quoted(c.marka));
    }
    b.contains(QStringLiteral("model"), c.model, QStringLiteral("Модел съдържа "));
    // The registration number is matched in the form the serial column stores, produced by
    // normalRegistrationNumber, while the words keep the typed text.
    b.contains(QStringLiteral("serial"), c.regNo, QStringLiteral("Рег. номер съдържа "),
               store::normalRegistrationNumber);
    if (!c.clerk.isEmpty()) {
        // A technician name that resolves to no id drops this criterion silently. If nothing else
        // is set, the result is then "no selection".
        if (const auto id = technicianId(db, c.clerk)) {
            QString name = c.clerk;
            if (name.endsWith(kLeftSuffix))
                name.chop(kLeftSuffix.size());
            b.compare(QStringLiteral("idClerk"), QStringLiteral("="), *id,
                      QStringLiteral("Техник: ") + name);
        }
    }
    b.contains(QStringLiteral("fiscal"), c.couppe, QStringLiteral("№ на шаси съдържа "));
    b.contains(QStringLiteral("warName"), c.engine, QStringLiteral("No на двигател съдържа "));
    // Both date bounds are inclusive and always filter on the registration date (PorDate),
    // whatever the fixed reports do.
    if (c.from)
        b.compare(QStringLiteral("PorDate"), QStringLiteral(">="), *c.from,
                  QStringLiteral("след дата ") + dateText(*c.from));
    if (c.to)
        b.compare(QStringLiteral("PorDate"), QStringLiteral("<="), *c.to,
                  QStringLiteral("преди дата ") + dateText(*c.to));
    // Null when no criterion was usable, for example when only a three-letter name was typed.
    if (b.conditions.isEmpty())
        return std::nullopt;
    return b.selection(QStringLiteral(" и "));
}

// Exactly the three reports that read the period dates; the other three ignore them.
bool usesPeriod(FixedReport report) {
    return report == FixedReport::Received || report == FixedReport::Repaired ||
           report == FixedReport::Paid;
}

Selection fixedReportSelection(FixedReport report, const std::optional<QDate>& from,
                               const std::optional<QDate>& to, const QDate& today) {
    // The first three reports have fixed conditions and ignore from and to entirely.
    switch (report) {
    // The unfinished orders are read through their own index, whatever the years behind them.
    case FixedReport::Unfinished:
        return {store::kUnfinishedOrders, {}, QStringLiteral("Неотчетени (неизпълнени) ремонти")};
    case FixedReport::Overdue:
        // Overdue means an unfinished order whose endDate is today or earlier, with today bound as
        // a value.
        return {store::kUnfinishedOrders + QStringLiteral(" AND endDate <= :today"),
                {{"today", today}},
                QStringLiteral("Всички неотчетени поръчки с изтекъл срок на ремонт")};
    case FixedReport::ReadyNotCollected:
        // Ready but not yet paid, which is read as not yet collected by the client.
        return {QStringLiteral("ready = true AND payed = false"),
                {},
                QStringLiteral("Всички готови, но непредадени поръчки")};
    default:
        break;
    }
    const QString c = periodColumn(report);
    const QString prefix = periodPrefix(report);
    // With both dates, Repaired gives "readyDate >= :from AND readyDate <= :to", and the words
    // name the period from the first date to the second.
    if (from && to)
        return {QStringLiteral("%1 >= :from AND %1 <= :to").arg(c),
                {{"from", *from}, {"to", *to}},
                prefix + QStringLiteral(" през периода ") + dateText(*from) +
                    QStringLiteral(" - ") + dateText(*to)};
    if (to)
        return {QStringLiteral("%1 <= :to").arg(c),
                {{"to", *to}},
                prefix + QStringLiteral(" до дата ") + dateText(*to)};
    if (from)
        return {QStringLiteral("%1 >= :from").arg(c),
                {{"from", *from}},
                prefix + QStringLiteral(" след ") + dateText(*from)};
    // Without any date, the condition is empty, so every order is listed under the bare prefix.
    // The window asks for confirmation before running it.
    return {QString(), {}, prefix};
}

// The headers follow RegisterColumn one for one, so registerHeaders()[c] names column c. The
// untranslated names are for columns the grid never shows.
QStringList registerHeaders() {
    return {
        QStringLiteral("Поръчка №"),     QStringLiteral("Платена"),    QStringLiteral("Приета"),
        QStringLiteral("Готова на"),     QStringLiteral("Платена на"), QStringLiteral("Готова"),
        QStringLiteral("Километри"),     QStringLiteral("Марка"),      QStringLiteral("Модел"),
        QStringLiteral("Модификация"),   QStringLiteral("Година"),     QStringLiteral("Рег. номер"),
        QStringLiteral("Такса"),         QStringLiteral("Труд"),       QStringLiteral("Части"),
        QStringLiteral("Сума"),          QStringLiteral("Клиент"),     QStringLiteral("Адрес"),
        QStringLiteral("Телефон"),       QStringLiteral("Състояние"),  QStringLiteral("Тип"),
        QStringLiteral("Външен сервиз"), QStringLiteral("Печалба"),    QStringLiteral("Вид"),
        QStringLiteral("Техник"),        QStringLiteral("№ на шаси"),  QStringLiteral("Двигател"),
        QStringLiteral("Срок"),          QStringLiteral("Оплакване"),  QStringLiteral("Бележка"),
        QStringLiteral("codeGet"),       QStringLiteral("typeWarr"),   QStringLiteral("porState"),
        QStringLiteral("totalTaksa"),    QStringLiteral("totalTrud"),  QStringLiteral("totalParts"),
        QStringLiteral("totalAll"),      QStringLiteral("totalPech"),  QStringLiteral("selected"),
        QStringLiteral("Валута"),        QStringLiteral("euroTaksa"),  QStringLiteral("euroTrud"),
        QStringLiteral("euroParts"),     QStringLiteral("euroAll"),    QStringLiteral("euroPech"),
        QStringLiteral("levaOrders")};
}

// The statement's select list must keep the RegisterColumn order, because the grid and
// registerTotals address values by those enum positions.
QString registerQuery(const Selection& selection, const std::optional<QDate>& euroSince) {
    // The national mark and the PorDate column are passed to every currency helper, so one order's
    // currency is judged the same way in every column.
    const QString mark = store::kNationalMark;
    const QString date = QStringLiteral("PorDate");
    // The selected orders with the amounts they add up, read once (their condition may read
    // every order); a grid reads the rest of each row only when it shows it.
    QString sql = QStringLiteral("WITH chosen AS MATERIALIZED (SELECT idPor, taksa, sumtrud, "
                                 "sumparts, sumall, Pech, %1 AS inLeva, %2 AS euroTaksa, "
                                 "%3 AS euroTrud, %4 AS euroParts, %5 AS euroAll, %6 AS euroPech "
                                 "FROM porychka")
                      .arg(store::inLevaSql(euroSince, mark, date),
                           store::inNationalSql(euroSince, QStringLiteral("taksa"), mark, date),
                           store::inNationalSql(euroSince, QStringLiteral("sumtrud"), mark, date),
                           store::inNationalSql(euroSince, QStringLiteral("sumparts"), mark, date),
                           store::inNationalSql(euroSince, QStringLiteral("sumall"), mark, date),
                           store::inNationalSql(euroSince, QStringLiteral("Pech"), mark, date));
    // An empty condition leaves out WHERE, so chosen holds every order.
    if (!selection.condition.isEmpty())
        sql += QStringLiteral("\nWHERE ") + selection.condition;
    sql += QStringLiteral(")\n");
    // Each total is a subquery over chosen and is therefore repeated in every row. count(*) fills
    // ColSelected, and sum(inLeva) fills ColLevaOrders, the count of leva orders.
    return sql +
           QStringLiteral(
               "SELECT idPor, payed, PorDate, readyDate, payDate, ready, SaveCode, marka, "
               "model, Modify, YearMade, serial, taksa, sumtrud, sumparts, sumall, "
               "clientnames, clientadres, clientphones, ") +
           stateCase(QStringLiteral("porState")) + QStringLiteral(", ") +
           registerTypeCase(QStringLiteral("typeWarr")) +
           QStringLiteral(", CASE WHEN EXISTS (SELECT 1 FROM externals WHERE externals.idPor = "
                          "porychka.idPor AND externals.back = false) THEN true ELSE false END, "
                          "Pech, ") +
           kindCase(QStringLiteral("codeGet"), QStringLiteral("typeWarr")) +
           QStringLiteral(", (SELECT Name FROM clerks WHERE clerks.id = porychka.idClerk), fiscal, "
                          "warName, endDate, defect, por_note, codeGet, typeWarr, porState, "
                          "(SELECT sum(taksa) FROM chosen), (SELECT sum(sumtrud) FROM chosen), "
                          "(SELECT sum(sumparts) FROM chosen), (SELECT sum(sumall) FROM chosen), "
                          "(SELECT sum(Pech) FROM chosen), (SELECT count(*) FROM chosen), ") +
           store::rowCurrencySql(euroSince, mark, date) +
           QStringLiteral(
               ", (SELECT sum(euroTaksa) FROM chosen), (SELECT sum(euroTrud) FROM chosen), "
               "(SELECT sum(euroParts) FROM chosen), (SELECT sum(euroAll) FROM chosen), "
               "(SELECT sum(euroPech) FROM chosen), (SELECT sum(inLeva) FROM chosen)\n"
               "FROM porychka WHERE idPor IN (SELECT idPor FROM chosen)\nORDER BY idPor");
}

// Reads the totals from any single row, since every row carries the same values.
RegisterTotals registerTotals(const QSqlRecord& row) {
    RegisterTotals t;
    // A record with fewer fields than ColumnCount, such as an empty QSqlRecord when the list has
    // no rows, gives all-zero totals in leva.
    if (row.count() < ColumnCount)
        return t;
    t.orders = row.value(ColSelected).toLongLong();
    // The shared currency and whether the selection is mixed are derived from how many of the
    // selected orders are in leva and how many are selected overall.
    const store::TotalsCurrency currency =
        store::totalsCurrency(row.value(ColLevaOrders).toLongLong(), t.orders, store::kLeva);
    t.currency = currency.code;
    t.mixed = currency.mixed;
    // Orders of both currencies add up in euro, the leva ones at the fixed rate.
    const auto sum = [&](int asStored, int inEuro) {
        // A mixed list takes the euro sums, for example ColEuroAll instead of ColTotalAll.
        // Otherwise the sums are read as stored.
        return store::amountFromDb(row.value(t.mixed ? inEuro : asStored));
    };
    t.taksa = sum(ColTotalTaksa, ColEuroTaksa);
    t.sumTrud = sum(ColTotalTrud, ColEuroTrud);
    t.sumParts = sum(ColTotalParts, ColEuroParts);
    t.sumAll = sum(ColTotalAll, ColEuroAll);
    t.pech = sum(ColTotalPech, ColEuroPech);
    return t;
}

// Each technician's name gains kLeftSuffix when he is not active, so the list can still select
// orders of technicians who have left.
QStringList technicianChoices(store::Database& db) {
    QStringList names{kNoChoice};
    for (const staff::TechnicianName& technician : staff::technicianNames(db))
        names << technician.name + (technician.active ? QString() : kLeftSuffix);
    return names;
}

// Strips kLeftSuffix before looking up the employee id by name, so "Name - напуснал" resolves to
// the same id as "Name".
std::optional<qint64> technicianId(store::Database& db, const QString& shown) {
    QString name = shown;
    if (name.endsWith(kLeftSuffix))
        name.chop(kLeftSuffix.size());
    return staff::employeeIdByName(db, name);
}

QStringList brandChoices(store::Database& db) {
    QStringList names{kNoChoice};
    for (const vehicles::NamedRow& row : vehicles::brands(db))
        names << row.name;
    return names;
}

bool orderHasLabour(store::Database& db, qint64 idPor) {
    return exists(db, QStringLiteral("Jobs_In_Por"), idPor);
}

// Labour rows are checked first, and part rows only when there is no labour.
bool orderHasWork(store::Database& db, qint64 idPor) {
    return orderHasLabour(db, idPor) || exists(db, QStringLiteral("PartsInPor"), idPor);
}

// The check and the update run inside one transaction. When the order has work, the function
// returns before commit, with nothing written yet.
bool changeOrderType(store::Database& db, qint64 idPor, int type) {
    store::Transaction tx(db);
    if (orderHasWork(db, idPor))
        return false;
    db.exec(QStringLiteral("UPDATE porychka SET typeWarr = :t WHERE idPor = :id"),
            {{"t", type}, {"id", idPor}});
    tx.commit();
    return true;
}

// Only non-empty values are written. Each column name doubles as its bind name, so a lone chassis
// number gives "UPDATE porychka SET fiscal = :fiscal WHERE idPor = :id".
void editOrderHeader(store::Database& db, qint64 idPor, const QString& clientName,
                     const QString& couppe, const QString& regNo) {
    QStringList sets;
    store::Binds binds{{"id", idPor}};
    const std::pair<const char*, QString> values[] = {
        {"clientnames", clientName.trimmed()},
        {"fiscal", couppe.trimmed()},
        {"serial", store::normalRegistrationNumber(regNo)}};
    for (const auto& [column, value] : values) {
        if (value.isEmpty())
            continue;
        sets << QStringLiteral("%1 = :%1").arg(QLatin1String(column));
        binds.insert(QLatin1String(column), value);
    }
    // With all three values empty, no statement runs at all.
    if (sets.isEmpty())
        return;
    db.exec(QStringLiteral("UPDATE porychka SET ") + sets.join(QStringLiteral(", ")) +
                QStringLiteral(" WHERE idPor = :id"),
            binds);
}

void setWaitingForParts(store::Database& db, qint64 idPor) {
    db.exec(QStringLiteral("UPDATE porychka SET porState = :s WHERE idPor = :id"),
            {{"s", kStateWaitingForParts}, {"id", idPor}});
}

// min(id) is NULL only when no paid earnings row exists for the order, so any paid row makes this
// true.
bool earningsPaidOut(store::Database& db, qint64 idPor) {
    return !db.scalar(
                  QStringLiteral("SELECT min(id) FROM paymClerks WHERE noPor = :id AND payed = :t"),
                  {{QStringLiteral("id"), idPor}, {QStringLiteral("t"), true}})
                .isNull();
}

QString notRestoredText() {
    return QStringLiteral("Поръчката не може да бъде върната в работа.");
}

QString earningsPaidOutText(qint64 idPor) {
    return QStringLiteral("Заработката на техниците по поръчка №%1 вече е изплатена!\n")
               .arg(idPor) +
           notRestoredText();
}

QString claimedOrderText(qint64 idPor) {
    return QStringLiteral("Поръчка №%1 е предявена за гаранционен отчет!\n").arg(idPor) +
           notRestoredText();
}

// The steps run in order inside one transaction: claim the order in its ready-unpaid stage, refuse
// it when earnings are paid out, refuse it when it has a warranty claim, withdraw unpaid earnings,
// then reset the order. Any throw happens before commit.
void restoreToWork(store::Database& db, qint64 idPor) {
    store::Transaction tx(db);
    claimOrder(db, idPor, OrderStage::ReadyUnpaid, notRestoredText());
    if (earningsPaidOut(db, idPor))
        throw RestoreRefused(earningsPaidOutText(idPor));
    // The claim was made on the order's work as reported; reworking it would leave the claim,
    // and after settling the earnings corrections that restoring deletes, behind.
    if (claimOfOrder(db, idPor))
        throw RestoreRefused(claimedOrderText(idPor));
    // Earnings rows are deleted only when the order has labour lines. Paid ones cannot be among
    // them, because paid earnings were refused above.
    if (orderHasLabour(db, idPor))
        db.exec(QStringLiteral("DELETE FROM paymClerks WHERE noPor = :id"), {{"id", idPor}});
    // The order loses its ready flag and ready date, and returns to the registered state.
    db.exec(QStringLiteral("UPDATE porychka SET ready = false, readyDate = NULL, porState = :s "
                           "WHERE idPor = :id"),
            {{"s", kStateRegistered}, {"id", idPor}});
    tx.commit();
}

} // namespace orders
