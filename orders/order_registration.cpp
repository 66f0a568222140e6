/*
 * Registers new repair orders in the porychka table and reads earlier ones back for the order
 * form. A caller runs a NewOrder through trimmed, then checkNewOrder, takes a suggested number
 * from proposedOrderNumber and hands everything to registerOrder. registerOrder inserts the row
 * inside one transaction and moves to the next free number if the wanted one is taken meanwhile.
 * In the same transaction it marks the entry's currency and may add a home-visit row, and it
 * returns the number used with a literal copy of the insert. latestOrderOfCar and previousRepairs
 * search by the same normalised registration number that trimmed stores, so the two must keep
 * using store::normalRegistrationNumber alike.
 */
#include "orders/order_registration.h"

#include "orders/order_texts.h"
#include "store/database.h"
#include "store/national_currency.h"
#include "store/registration_number.h"
#include "store/sql_helpers.h"
#include "store/sql_values.h"
#include "store/transaction.h"
#include "vehicles/car_register.h"

namespace orders {

namespace {

// The column list is shared by the bound insert and by insertStatementText, so its order must
// match both kValues and the values list built there.
const QString kColumns = QStringLiteral(
    "(idPor, PorDate, marka, model, modify, serial, aks, defect, ready, payed, fiscal, SaveCode, "
    "YearMade, por_note, clientnames, clientadres, clientphones, endDate, warName, codeGet, "
    "porState, typeWarr)");

// The ready and payed columns start false, codeGet and porState get fixed literals, and every
// other placeholder needs a bind of the same name in orderBinds.
const QString kValues = QStringLiteral(
    "values (:idPor, :PorDate, :marka, :model, :modify, :serial, :aks, :defect, false, false, "
    ":fiscal, :SaveCode, :YearMade, :por_note, :clientnames, :clientadres, :clientphones, "
    ":endDate, :warName, 'REP', 1, :typeWarr)");

// Several fields land in columns of other names: regNo in serial, couppe in fiscal, km in
// SaveCode, engine in warName, dueDate in endDate. latestOrderOfCar reads those columns back into
// the same fields, so a change here must be mirrored there.
store::Binds orderBinds(const NewOrder& o, qint64 number, const QDate& today) {
    return {{"idPor", number},
            {"PorDate", today},
            {"marka", o.marka},
            {"model", o.model},
            {"modify", o.modify},
            {"serial", o.regNo},
            {"aks", o.aks},
            {"defect", o.defect},
            {"fiscal", o.couppe},
            {"SaveCode", o.km},
            {"YearMade", o.year},
            {"por_note", o.note},
            {"clientnames", o.clientName},
            {"clientadres", o.clientAdres},
            {"clientphones", o.clientPhone},
            {"endDate", o.dueDate},
            {"warName", o.engine},
            {"typeWarr", o.type}};
}

// A refused insert reaches registerOrder as store::DbError, which it catches to decide whether the
// number was taken in the meantime.
void insertOrderRow(store::Database& db, const NewOrder& order, qint64 number, const QDate& today) {
    db.exec(QStringLiteral("INSERT INTO porychka ") + kColumns + QLatin1Char(' ') + kValues,
            orderBinds(order, number, today));
}

// The visit is dated on the order's due date, starts unvisited with idContract and idClerk at 0,
// and field1 holds the order number as text.
void insertHomeVisit(store::Database& db, const NewOrder& order, qint64 number) {
    db.exec(QStringLiteral("INSERT INTO homevisit (DateVisit, Notes, ClientName, ClientAdres, "
                           "visited, idContract, idClerk, field1) VALUES (:d, '', :name, "
                           ":adres, false, 0, 0, :por)"),
            {{"d", order.dueDate},
             {"name", order.clientName},
             {"adres", order.clientAdres},
             {"por", QString::number(number)}});
}

// Single quotes are doubled for the literal copy of the insert: O'Neil becomes 'O''Neil'.
QString quotedText(const QString& text) {
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

// A null column becomes an empty string, so absent values never reach the form as anything but
// blank.
QString textOrEmpty(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

} // namespace

// The order is taken by value, so the caller's copy is left as typed; only these six fields are
// trimmed, and checkNewOrder trims the others itself when testing for blanks.
NewOrder trimmed(NewOrder order) {
    for (QString* text : {&order.clientName, &order.clientAdres, &order.clientPhone, &order.regNo,
                          &order.couppe, &order.engine})
        *text = text->trimmed();
    // Normalised after trimming, so surrounding spaces never reach the stored form that the
    // lookups below match exactly.
    order.regNo = store::normalRegistrationNumber(order.regNo);
    return order;
}

// Returns only the first problem found, checked in table order, so the form shows one message and
// focuses that one field.
std::optional<OrderProblem> checkNewOrder(const NewOrder& order, const QDate& today) {
    const std::pair<const QString*, OrderProblem> required[] = {
        {&order.clientName,
         {OrderField::ClientName, QStringLiteral("Трябва да въведете имената на клиента!")}},
        {&order.clientAdres,
         {OrderField::ClientAdres, QStringLiteral("Трябва да въведете адреса на клиента!")}},
        {&order.clientPhone,
         {OrderField::ClientPhone, QStringLiteral("Трябва да въведете телефон на клиента!")}},
        {&order.marka, {OrderField::Marka, QStringLiteral("Трябва да въведете марка!")}},
        {&order.model, {OrderField::Model, QStringLiteral("Трябва да въведете модела!")}},
        {&order.year,
         {OrderField::Year, QStringLiteral("Трябва да въведете годината на производство!")}},
        {&order.regNo,
         {OrderField::RegNo,
          QStringLiteral("Трябва да въведете регистрационния номер на автомобила!")}},
        {&order.km, {OrderField::Km, QStringLiteral("Трябва да въведете километрите!")}},
    };
    // A field holding only spaces counts as empty.
    for (const auto& [text, problem] : required) {
        if (text->trimmed().isEmpty())
            return problem;
    }
    // The year is range-checked only once it is known to be non-empty; productionYearProblem
    // supplies the message.
    if (const auto year = vehicles::productionYearProblem(order.year, today.year()))
        return OrderProblem{OrderField::Year, *year};
    // A car promised back, or a visit booked, more than a year ahead is a typing slip.
    if (order.dueDate.isValid() && order.dueDate > today.addYears(1))
        return OrderProblem{OrderField::DueDate,
                            QStringLiteral("Датата трябва да е до %1!")
                                .arg(today.addYears(1).toString(QStringLiteral("dd.MM.yyyy")))};
    // An invalid (unset) due date passes; the limit itself passes too, only a day beyond it is
    // refused.
    return std::nullopt;
}

// Only a suggestion: nothing is reserved, which is why registerOrder checks the number again.
std::optional<qint64> proposedOrderNumber(store::Database& db) {
    return store::nextNumber(db, QStringLiteral("porychka"), QStringLiteral("idPor"));
}

// A row with that number counts as taken whatever its state; a null scalar means no row.
bool orderNumberTaken(store::Database& db, qint64 number) {
    return !db.scalar(QStringLiteral("SELECT idPor FROM porychka WHERE idPor = :n"),
                      {{"n", number}})
                .isNull();
}

// Type 0 gives today plus two days, type 1 tomorrow, type 2 today.
QDate dueDateForType(const QDate& today, int type) {
    return today.addDays(2 - type);
}

// Builds the same insert as insertOrderRow with literal values, dates as yyyy-MM-dd and the same
// fixed values as kValues, for the caller to show or keep; it is not run here.
QString insertStatementText(const NewOrder& o, qint64 number, const QDate& today) {
    const QString dateForm = QStringLiteral("yyyy-MM-dd");
    const QStringList values = {QString::number(number),   quotedText(today.toString(dateForm)),
                                quotedText(o.marka),       quotedText(o.model),
                                quotedText(o.modify),      quotedText(o.regNo),
                                quotedText(o.aks),         quotedText(o.defect),
                                QStringLiteral("false"),   QStringLiteral("false"),
                                quotedText(o.couppe),      quotedText(o.km),
                                quotedText(o.year),        quotedText(o.note),
                                quotedText(o.clientName),  quotedText(o.clientAdres),
                                quotedText(o.clientPhone), quotedText(o.dueDate.toString(dateForm)),
                                quotedText(o.engine),      QStringLiteral("'REP'"),
                                QStringLiteral("1"),       QString::number(o.type)};
    return QStringLiteral("insert into porychka\n") + kColumns + QStringLiteral("\nvalues (") +
           values.join(QStringLiteral(", ")) + QLatin1Char(')');
}

RegisteredOrder registerOrder(store::Database& db, const NewOrder& order, qint64 wantedNumber,
                              const QDate& today) {
    // Both the first attempt and the fallback insert through this one lambda, so the row is the
    // same whichever number it gets.
    const auto insert = [&](qint64 number) { insertOrderRow(db, order, number, today); };
    // The outer transaction makes the order row, its currency mark and any home visit commit
    // together or not at all.
    store::Transaction tx(db);
    qint64 number = wantedNumber;
    bool inserted = false;
    // A number already taken skips the attempt and goes straight to the fallback.
    if (!orderNumberTaken(db, wantedNumber)) {
        try {
            // The attempt has its own transaction inside tx and commits it only once the insert
            // has gone through.
            store::Transaction attempt(db);
            insert(wantedNumber);
            attempt.commit();
            inserted = true;
        } catch (const store::DbError&) {
            // Only a number taken meanwhile is worth another try; any other refusal stands.
            if (!orderNumberTaken(db, wantedNumber))
                throw;
        }
    }
    // insertWithNextNumber receives the wanted number and the same insert, and returns the number
    // the row was stored under.
    if (!inserted)
        number = store::insertWithNextNumber(db, QStringLiteral("porychka"),
                                             QStringLiteral("idPor"), wantedNumber, insert);
    // Registered after the changeover with a day before it (a window opened the day before),
    // the order is in euro all the same, as its prices are.
    store::markEntry(db, QStringLiteral("porychka"), number, store::entryCurrency(db, today));
    // Home visits get their row in the same transaction, under the final number.
    if (order.place == RepairPlace::HomeVisit)
        insertHomeVisit(db, order, number);
    tx.commit();
    // The literal text is built after commit, from the number actually used.
    return {number, insertStatementText(order, number, today)};
}

// An empty registration number returns nothing without querying.
std::optional<EarlierOrder> latestOrderOfCar(store::Database& db, const QString& regNo) {
    if (regNo.isEmpty())
        return std::nullopt;
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT marka, model, Modify, warName, YearMade, clientnames, clientadres, "
                       "clientphones, fiscal FROM porychka WHERE serial = :reg "
                       "ORDER BY idPor DESC"),
        // Numbers are stored in their one form: an exact match, found through the index.
        {{"reg", store::normalRegistrationNumber(regNo)}});
    // Only the first row is read: with idPor descending, that is the car's most recent order.
    if (!q.next())
        return std::nullopt;
    EarlierOrder o;
    // The array order must follow the SELECT list: Modify fills modify, warName fills engine,
    // fiscal fills couppe.
    QString* fields[] = {&o.marka,      &o.model,       &o.modify,      &o.engine, &o.year,
                         &o.clientName, &o.clientAdres, &o.clientPhone, &o.couppe};
    for (int i = 0; i < int(std::size(fields)); ++i)
        *fields[i] = textOrEmpty(q.value(i));
    return o;
}

// Lists every order for the car whose registration matches exactly and whose marka and model match
// case-insensitively through the dialect's LIKE form, oldest date first and by number within a
// day.
QList<PreviousRepair> previousRepairs(store::Database& db, const QString& marka,
                                      const QString& model, const QString& regNo) {
    const store::Dialect& d = db.dialect();
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT idPor, PorDate, readyDate, typeWarr, porState, SaveCode, defect, "
                       "sumall FROM porychka WHERE ") +
            QStringLiteral("serial = :reg AND ") +
            d.caseInsensitiveLike(QStringLiteral("marka"), QStringLiteral(":marka")) +
            QStringLiteral(" AND ") +
            d.caseInsensitiveLike(QStringLiteral("model"), QStringLiteral(":model")) +
            QStringLiteral(" ORDER BY PorDate, idPor"),
        {{"marka", store::literalPattern(marka)},
         {"model", store::literalPattern(model)},
         {"reg", store::normalRegistrationNumber(regNo)}});
    QList<PreviousRepair> rows;
    while (q.next()) {
        PreviousRepair r;
        r.number = q.value(0).toLongLong();
        r.porDate = store::dateFromDb(q.value(1));
        r.readyDate = store::dateFromDb(q.value(2));
        r.typeText = newOrderTypeText(q.value(3));
        r.state = stateText(q.value(4));
        r.km = textOrEmpty(q.value(5));
        r.defect = textOrEmpty(q.value(6));
        r.amount = store::amountFromDb(q.value(7));
        rows << r;
    }
    return rows;
}

// Group and code are appended only when non-null and non-empty: "noise", group "A", null code
// gives "noise, група: A;". The line always ends with ';'.
QString symptomLine(const QString& description, const QVariant& group, const QVariant& code) {
    QString line = description;
    if (!group.isNull() && !group.toString().isEmpty())
        line += QStringLiteral(", група: ") + group.toString();
    if (!code.isNull() && !code.toString().isEmpty())
        line += QStringLiteral(", код: ") + code.toString();
    return line + QLatin1Char(';');
}

// Joins with exactly one newline: ("a", "b") and ("a\n", "b") both give "a\nb", and ("", "b")
// gives "b".
QString appendLine(const QString& text, const QString& line) {
    if (text.isEmpty())
        return line;
    return text.endsWith(QLatin1Char('\n')) ? text + line : text + QLatin1Char('\n') + line;
}

// No WHERE clause: warName is set to the bound empty value on every order row.
void blankEngineNumbers(store::Database& db) {
    db.exec(QStringLiteral("UPDATE porychka SET warName = :empty"),
            {{QStringLiteral("empty"), QString()}});
}

} // namespace orders
