/*
 * Records, checks and reads annual technical inspections in carsGTP, and builds the register's
 * search over them. recordInspection trims the input and settles the entry currency. It validates
 * with checkInspection and confirms the technician is still active. It then inserts the row, marks
 * its currency and posts the technician's earning, plus the income and cash for a positive fee,
 * all in one transaction that is committed only at the end. conditionsOf turns an InspectionSearch
 * into SQL fragments, bound values and readable lines; inspectionRows and searchDescription both
 * use it, so the register's query and memo always describe the same search. lastInspection and
 * knownCar read earlier rows back to fill new entries.
 */
#include "vehicles/inspections.h"

#include "shell/business_settings.h"
#include "staff/earnings.h"
#include "store/currency.h"
#include "store/database.h"
#include "store/ledger.h"
#include "store/list_query.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "store/proposed_amounts.h"
#include "store/registration_number.h"
#include "store/sql_helpers.h"
#include "store/sql_values.h"
#include "store/text_search.h"
#include "store/transaction.h"
#include "vehicles/car_register.h"

#include <cmath>

namespace vehicles {

namespace {

// Shared by the insert and the written-out statement, so both list their values in this one order.
const QString kColumns = QStringLiteral(
    "(dateGTP, marka, model, modify, RegNo, Couppe, Engine, OwnerName, OwnerAddress, OwnerPhone, "
    "Taksa, Notes, idClerk, YearMade)");

// A NULL column reads as an empty string.
QString textOrEmpty(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

// Doubles each single quote and wraps the text in quotes, so O'Neil becomes 'O''Neil'. Used only
// for text meant for reading.
QString quotedText(const QString& text) {
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

QString dateText(const QDate& date) {
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString technicianLeftMessage() {
    return QStringLiteral("Избраният техник вече не работи в сервиза (отбелязан е като напуснал "
                          "на друго работно място).\nИзберете друг техник.");
}

// Reads the technician's Active flag in whatever transaction is open on db.
bool technicianWorking(store::Database& db, qint64 clerkId) {
    return store::boolFromDb(db.scalar(QStringLiteral("SELECT Active FROM clerks WHERE id = :id"),
                                       {{QStringLiteral("id"), clerkId}}));
}

// Reads the first nine columns by position, so each query passed here must select the car fields
// in exactly this order.
KnownCar knownCarFrom(QSqlQuery& q) {
    KnownCar car;
    QString* fields[] = {&car.marka,        &car.model,      &car.modify,
                         &car.engine,       &car.yearMade,   &car.ownerName,
                         &car.ownerAddress, &car.ownerPhone, &car.couppe};
    for (int i = 0; i < int(std::size(fields)); ++i)
        *fields[i] = textOrEmpty(q.value(i));
    return car;
}

// Every column carries the alias g; callers drop it with mid(2) for the readable lines. The return
// after the switch covers values outside the enum.
QString searchColumn(SearchField field) {
    switch (field) {
    case SearchField::RegNo:
        return QStringLiteral("g.RegNo");
    case SearchField::Engine:
        return QStringLiteral("g.Engine");
    case SearchField::Chassis:
        return QStringLiteral("g.Couppe");
    }
    return QStringLiteral("g.RegNo");
}

// The text as the column keeps it: registration numbers are stored in their one form.
QString searchText(const InspectionSearch& search) {
    // With no text the result is empty. Only registration numbers are normalised, because only
    // they are stored in one form.
    const QString text = search.text.value_or(QString()).trimmed();
    return search.field == SearchField::RegNo ? store::normalRegistrationNumber(text) : text;
}

// sql and shown grow in step, one entry per condition. binds holds the values by the names the sql
// entries use.
struct Conditions {
    QStringList sql;
    QStringList shown;
    store::Binds binds;
    std::optional<store::TextPattern> indexed{}; // the text, when a text index can serve it
};

// Example: a search with from and to and the RegNo text ABC1234 without a star gives three sql
// entries, two dates and g.RegNo = :text, and three matching shown lines. With a star, or on
// another field, the text becomes a pattern match.
Conditions conditionsOf(const store::Dialect& dialect, const InspectionSearch& search) {
    Conditions c;
    if (search.from) {
        // Both date bounds are inclusive.
        c.sql << QStringLiteral("g.dateGTP >= :from");
        c.shown << QStringLiteral("dateGTP >= ") + dateText(*search.from);
        c.binds.insert(QStringLiteral("from"), *search.from);
    }
    if (search.to) {
        c.sql << QStringLiteral("g.dateGTP <= :to");
        c.shown << QStringLiteral("dateGTP <= ") + dateText(*search.to);
        c.binds.insert(QStringLiteral("to"), *search.to);
    }
    if (search.text) {
        const QString text = searchText(search);
        const QString column = searchColumn(search.field);
        if (search.field == SearchField::RegNo && !text.contains(QLatin1Char('*'))) {
            // A whole number in its one stored form: found through the index.
            c.sql << column + QStringLiteral(" = :text");
            // mid(2) drops the "g." alias from the readable line.
            c.shown << column.mid(2) + QStringLiteral(" = ") + quotedText(text);
            c.binds.insert(QStringLiteral("text"), text);
        } else {
            if (search.field == SearchField::RegNo) {
                // Numbers are stored and searched in one form, so letter case need not be
                // folded.
                c.sql << dialect.caseSensitiveMatch(column, QStringLiteral(":text"));
                c.binds.insert(QStringLiteral("text"), dialect.caseSensitivePattern(text));
            } else {
                c.sql << dialect.caseInsensitiveLike(column, QStringLiteral(":text"));
                // Engine and chassis numbers are matched without regard to letter case, with the
                // pattern built from the typed stars.
                c.binds.insert(QStringLiteral("text"), store::asTypedPattern(text));
            }
            c.shown << column.mid(2) + QStringLiteral(" like ") + quotedText(text);
            // Whichever the match, the rows hold the runs between the stars.
            c.indexed = store::TextPattern{{column.mid(2)}, store::asTypedPattern(text)};
        }
    }
    return c;
}

} // namespace

QString inspectionText() {
    return QStringLiteral("ГТП");
}

// Trims ten texts but leaves notes as typed. The registration number is normalised after trimming.
Inspection trimmed(Inspection i) {
    for (QString* text : {&i.marka, &i.model, &i.modify, &i.regNo, &i.couppe, &i.engine,
                          &i.yearMade, &i.ownerName, &i.ownerAddress, &i.ownerPhone})
        *text = text->trimmed();
    i.regNo = store::normalRegistrationNumber(i.regNo);
    return i;
}

// Returns the first problem only, in the order the checks run. The required fields are tested on
// trimmed text; with both owner name and brand empty, for example, the owner name is reported.
std::optional<InspectionProblem> checkInspection(const Inspection& i, int currency,
                                                 const QDate& today) {
    using F = InspectionField;
    const std::pair<const QString*, InspectionProblem> required[] = {
        {&i.ownerName, {F::OwnerName, QStringLiteral("Трябва да въведете имената на клиента!")}},
        {&i.ownerAddress,
         {F::OwnerAddress, QStringLiteral("Трябва да въведете адреса на клиента!")}},
        {&i.marka, {F::Brand, QStringLiteral("Трябва да въведете марка!")}},
        {&i.model, {F::Model, QStringLiteral("Трябва да въведете модела!")}},
        {&i.yearMade, {F::Year, QStringLiteral("Трябва да въведете годината на производство!")}},
        {&i.regNo,
         {F::RegNo, QStringLiteral("Трябва да въведете регистрационния номер на автомобила!")}},
    };
    for (const auto& [text, problem] : required) {
        if (text->trimmed().isEmpty())
            return problem;
    }
    // The year is checked only once every required field is filled.
    if (const auto year = productionYearProblem(i.yearMade.trimmed(), today.year()))
        return InspectionProblem{F::Year, *year};
    if (!i.date.isValid())
        return InspectionProblem{F::Date, QStringLiteral("Въведете датата на прегледа!")};
    if (i.date > today)
        return InspectionProblem{F::Date,
                                 QStringLiteral("Датата на прегледа не може да е след днешната!")};
    // Non-finite fees are caught first, before any comparison. A fee of 0 passes.
    if (!std::isfinite(i.fee) || i.fee < 0 || i.fee > store::kRateCeiling)
        return InspectionProblem{F::Fee,
                                 store::amountRangeMessage(0, store::kRateCeiling, currency)};
    // A fee such as 12.345 is refused here even though it lies within the range.
    if (!store::hasAtMostHundredths(i.fee))
        return InspectionProblem{F::Fee, store::hundredthsMessage()};
    if (i.clerkId <= 0)
        return InspectionProblem{F::Clerk, QStringLiteral("Изберете техника, извършил прегледа!")};
    // Measured in QString characters, against the same 255 limit as the search text field.
    if (i.notes.size() > kInspectionTextLength)
        return InspectionProblem{
            F::Notes,
            QStringLiteral("Бележката може да е най-много %1 знака!").arg(kInspectionTextLength)};
    return std::nullopt;
}

std::optional<InspectionProblem> recordInspection(store::Database& db, const Inspection& inspection,
                                                  int userId, const QDateTime& now) {
    // Trimming comes before the checks, so fields of blanks alone count as empty, and the row
    // stores the trimmed values.
    const Inspection i = trimmed(inspection);
    // The rounded fee goes into the row and the postings; checkInspection sees the unrounded
    // i.fee.
    const double fee = store::roundMoney(i.fee);
    // Opened before the currency, the technician and the settings are read, so all of them are
    // read inside it.
    store::Transaction tx(db);
    // An inspection of a past day entered now is in today's currency, as its fee and the
    // settings' amounts are: dated before the changeover, its row is marked euro.
    const store::EntryCurrency entry = store::entryCurrency(db, i.date, now.date());
    const int national = entry.code;
    // A fee typed in leva in a window opened before the books moved to the euro is no euro fee.
    if (i.currency && *i.currency != national)
        return InspectionProblem{InspectionField::Fee,
                                 store::proposedAmountsConvertedMessage(*i.currency, national),
                                 national};
    // The date is checked against now.date(), not the system clock, so a caller's now decides what
    // counts as a future date.
    if (auto problem = checkInspection(i, national, now.date()))
        return problem;
    // Read inside the transaction: another workstation may have marked the technician as left.
    if (!technicianWorking(db, i.clerkId))
        return InspectionProblem{InspectionField::Clerk, technicianLeftMessage()};
    // The new id is needed by markEntry just below.
    const qint64 id = store::insertAndGetId(
        db, QStringLiteral("carsGTP"), QStringLiteral("id"),
        QStringLiteral("INSERT INTO carsGTP ") + kColumns +
            QStringLiteral(" VALUES (:d, :marka, :model, :modify, :reg, :couppe, :engine, "
                           ":owner, :adres, :phone, :fee, :notes, :clerk, :year)"),
        {{QStringLiteral("d"), i.date},
         {QStringLiteral("marka"), i.marka},
         {QStringLiteral("model"), i.model},
         {QStringLiteral("modify"), i.modify},
         {QStringLiteral("reg"), i.regNo},
         {QStringLiteral("couppe"), i.couppe},
         {QStringLiteral("engine"), i.engine},
         {QStringLiteral("owner"), i.ownerName},
         {QStringLiteral("adres"), i.ownerAddress},
         {QStringLiteral("phone"), i.ownerPhone},
         {QStringLiteral("fee"), fee},
         {QStringLiteral("notes"), i.notes},
         {QStringLiteral("clerk"), i.clerkId},
         {QStringLiteral("year"), i.yearMade}});
    store::markEntry(db, QStringLiteral("carsGTP"), id, entry);
    // The share as the settings hold it now, in the currency the books are kept in: a copy
    // loaded earlier may still hold the leva of before the changeover.
    const double clerkAmount = shell::BusinessSettings::load(db).inspectionClerkAmount();
    // A share that is not finite, or that rounds to 0, posts no earning at all.
    if (std::isfinite(clerkAmount) && store::roundMoney(clerkAmount) > 0) {
        // The work belongs to the month it was done in, unless that month is already paid.
        // Once a month's salary is paid its earnings are closed: an amount added to it would
        // never be paid out.
        const QDate day =
            staff::salaryPaid(db, i.clerkId, staff::SalaryMonth::of(i.date)) ? now.date() : i.date;
        store::postEarning(db, {int(i.clerkId), clerkAmount, inspectionText()}, day);
    }
    // With a fee of 0 only the row and the earning are written.
    if (fee > 0) {
        // The money enters the till today; a record dated back would change days already
        // closed and counted.
        store::postIncome(db, inspectionText(), fee, QString(), now.date());
        store::postCash(db, {fee, national, inspectionText(), userId}, now);
    }
    tx.commit();
    return std::nullopt;
}

// The values follow kColumns. The fee is rounded and written with two decimals, so 45.5 becomes
// 45.50. The clerk id is written unquoted. The texts are not trimmed here.
QString inspectionStatementText(const Inspection& i) {
    const QStringList values = {
        quotedText(store::storageDate(i.date)),
        quotedText(i.marka),
        quotedText(i.model),
        quotedText(i.modify),
        quotedText(i.regNo),
        quotedText(i.couppe),
        quotedText(i.engine),
        quotedText(i.ownerName),
        quotedText(i.ownerAddress),
        quotedText(i.ownerPhone),
        QString::number(store::roundMoney(i.fee), 'f', 2),
        quotedText(i.notes),
        QString::number(i.clerkId),
        quotedText(i.yearMade),
    };
    return QStringLiteral("insert into carsGTP\n") + kColumns + QStringLiteral("\nvalues (") +
           values.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// "Last" means the highest id, not the latest date. currency is left unset.
std::optional<Inspection> lastInspection(store::Database& db) {
    QSqlQuery q = db.exec(QStringLiteral(
        "SELECT dateGTP, marka, model, modify, RegNo, Couppe, Engine, OwnerName, OwnerAddress, "
        "OwnerPhone, Taksa, Notes, idClerk, YearMade FROM carsGTP ORDER BY id DESC LIMIT 1"));
    if (!q.next())
        return std::nullopt;
    Inspection i;
    i.date = store::dateFromDb(q.value(0));
    // Columns 1 to 9 of the select, in this order; column 0 is the date and 10 to 13 follow
    // separately.
    QString* texts[] = {&i.marka,  &i.model,     &i.modify,       &i.regNo,     &i.couppe,
                        &i.engine, &i.ownerName, &i.ownerAddress, &i.ownerPhone};
    for (int column = 1; column <= int(std::size(texts)); ++column)
        *texts[column - 1] = textOrEmpty(q.value(column));
    i.fee = store::amountFromDb(q.value(10));
    i.notes = textOrEmpty(q.value(11));
    i.clerkId = q.value(12).toLongLong();
    i.yearMade = textOrEmpty(q.value(13));
    return i;
}

// A number that normalises to empty returns nothing without a query. Repair orders in porychka are
// tried first and inspections only when no order matches. By position, warName fills engine and
// fiscal fills couppe.
std::optional<KnownCar> knownCar(store::Database& db, const QString& regNo) {
    const QString number = store::normalRegistrationNumber(regNo);
    if (number.isEmpty())
        return std::nullopt;
    const store::Binds binds{{QStringLiteral("reg"), number}};
    // Both look-ups go through the registration-number index; the newest row comes first.
    QSqlQuery order = db.exec(
        QStringLiteral("SELECT marka, model, Modify, warName, YearMade, clientnames, clientadres, "
                       "clientphones, fiscal FROM porychka WHERE serial = :reg "
                       "ORDER BY idPor DESC LIMIT 1"),
        binds);
    if (order.next())
        return knownCarFrom(order);
    QSqlQuery inspection = db.exec(
        QStringLiteral("SELECT marka, model, modify, Engine, YearMade, OwnerName, OwnerAddress, "
                       "OwnerPhone, Couppe FROM carsGTP WHERE RegNo = :reg "
                       "ORDER BY id DESC LIMIT 1"),
        binds);
    if (inspection.next())
        return knownCarFrom(inspection);
    return std::nullopt;
}

// Must follow the select order of inspectionRows and the InspectionColumn values.
QStringList inspectionHeaders() {
    return {
        QStringLiteral("Дата"),       QStringLiteral("Такса"),       QStringLiteral("Марка"),
        QStringLiteral("Модел"),      QStringLiteral("Модификация"), QStringLiteral("Рег. номер"),
        QStringLiteral("Година"),     QStringLiteral("Шаси"),        QStringLiteral("Двигател"),
        QStringLiteral("Собственик"), QStringLiteral("Адрес"),       QStringLiteral("Телефон"),
        QStringLiteral("Техник"),     QStringLiteral("id")};
}

QString shortSearchMessage() {
    return QStringLiteral("Въведете поне 4 символа за търсене");
}

// Counted after trimming, and stars count too: "  AB1 " is 3 characters and too short.
bool searchTextTooShort(const QString& text) {
    return text.trimmed().size() < kShortestSearchText;
}

// The shown lines never depend on the dialect, so fixing SQLite here does not change the text.
// With no conditions the result is only the select line.
QString searchDescription(const InspectionSearch& search) {
    // Only for reading: the values are bound, never written into the statement.
    const Conditions c = conditionsOf(store::Dialect(store::Engine::SQLite), search);
    QString text = QStringLiteral("select * from carsGTP");
    if (!c.shown.isEmpty())
        text += QStringLiteral("\nwhere ") + c.shown.join(QStringLiteral(" and "));
    return text;
}

QSqlQuery inspectionRows(store::Database& db, const InspectionSearch& search) {
    Conditions c = conditionsOf(db.dialect(), search);
    // The inspections' text index looks the text up first.
    if (c.indexed) {
        if (const auto narrowed =
                store::textIndexCondition(db, QStringLiteral("carsGTP"), {*c.indexed}, c.binds,
                                          QStringLiteral("textIndex"), QStringLiteral("g")))
            c.sql.prepend(*narrowed);
    }
    // The LEFT JOIN keeps inspections whose clerk row is missing; their technician cell is empty.
    QString sql = QStringLiteral(
        "SELECT g.dateGTP, g.Taksa, g.marka, g.model, g.modify, g.RegNo, g.YearMade, g.Couppe, "
        "g.Engine, g.OwnerName, g.OwnerAddress, g.OwnerPhone, c.Name, g.id "
        "FROM carsGTP g LEFT JOIN clerks c ON c.id = g.idClerk");
    if (!c.sql.isEmpty())
        sql += QStringLiteral(" WHERE ") + c.sql.join(QStringLiteral(" AND "));
    // The id breaks ties, so inspections of the same day keep the order they were entered in.
    sql += QStringLiteral(" ORDER BY g.dateGTP, g.id");
    return store::listQuery(db, sql, c.binds);
}

} // namespace vehicles
