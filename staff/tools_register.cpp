/*
 * Reads and writes the tool register in the Instruments table and supplies the texts its window
 * shows. Loading maps one row to a Tool, reading an empty state as in use and taking the price's
 * currency from a computed column. Saving trims and checks the tool, then inside one transaction
 * refuses a holder who has left, a state changed elsewhere or a new amount for a leva price, and
 * otherwise inserts or updates. Write-off rereads the stored state in its own transaction, so a
 * tool already written off elsewhere is reported rather than marked again. Refusals come back as
 * values and database failures as thrown errors.
 */
#include "staff/tools_register.h"

#include "staff/employees.h"
#include "store/database.h"
#include "store/list_query.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "store/sql_helpers.h"
#include "store/sql_values.h"
#include "store/transaction.h"

#include <cmath>

namespace staff {

namespace {

// An invalid result means no row has the id (nullopt), while a row whose OnStock is null counts as
// in use.
std::optional<int> storedState(store::Database& db, qint64 id) {
    const QVariant state =
        db.scalar(QStringLiteral("SELECT OnStock FROM Instruments WHERE id = :id"),
                  {{QStringLiteral("id"), id}});
    if (!state.isValid())
        return std::nullopt; // no such tool
    return state.isNull() ? kToolInUse : state.toInt();
}

// Whether the clerk's Active flag is set, as boolFromDb reads it.
bool employeeWorking(store::Database& db, qint64 id) {
    return store::boolFromDb(db.scalar(QStringLiteral("SELECT Active FROM clerks WHERE id = :id"),
                                       {{QStringLiteral("id"), id}}));
}

// Named values shared by the insert and the update: the price is rounded to money, an absent date
// binds as null and holder 0 binds as 0.
store::Binds toolBinds(const Tool& tool) {
    return {{QStringLiteral("name"), tool.name},
            {QStringLiteral("serial"), tool.serial},
            {QStringLiteral("price"), store::roundMoney(tool.price)},
            {QStringLiteral("holder"), tool.holderId},
            {QStringLiteral("d"), tool.date ? QVariant(*tool.date) : QVariant()},
            {QStringLiteral("state"), tool.state},
            {QStringLiteral("notes"), tool.notes}};
}

} // namespace

// Any state other than written off, unknown values included, reads as in use.
QString toolStateText(int state) {
    return state == kToolWrittenOff ? QStringLiteral("Бракуван") : QStringLiteral("В употреба");
}

QString workshopHolderText() {
    return QStringLiteral(" --- Общ за сервиза --- ");
}

QString noToolNameMessage() {
    return QStringLiteral("Въведете уреда!");
}

QString holderLeftMessage() {
    return QStringLiteral("Служителят, на който се води уреда е напуснал!");
}

QString writeOffQuestion() {
    return QStringLiteral("Потвърдете бракуването на уреда!");
}

QString alreadyWrittenOffMessage() {
    return QStringLiteral("Уредът вече е бракуван на друго работно място.");
}

QString toolStateChangedMessage() {
    return QStringLiteral("Състоянието на уреда междувременно е променено на друго работно "
                          "място.\nПрегледайте го и запишете отново.");
}

QString levaPriceKeptMessage(const QDate& euroSince) {
    return QStringLiteral("Цената на уреда е в лева: той е заведен преди %1. След преминаването "
                          "към евро тя не може да се променя.")
        .arg(euroSince.toString(QStringLiteral("dd.MM.yyyy")));
}

QStringList toolHeaders() {
    return {QStringLiteral("id"),           QStringLiteral("Уред"),
            QStringLiteral("Сериен номер"), QStringLiteral("Цена"),
            QStringLiteral("Води се на"),   QStringLiteral("Дата"),
            QStringLiteral("Състояние")};
}

QSqlQuery toolRows(store::Database& db) {
    return store::listQuery(
        db, QStringLiteral("SELECT i.id, i.Ured, i.serial, i.Price, c.Name, i.Data, i.OnStock "
                           "FROM Instruments i LEFT JOIN clerks c ON c.id = i.idClerk "
                           "ORDER BY i.Ured, i.id"));
}

// The extra column is built by rowCurrencySql from the changeover day, the national mark and the
// row's Data, and becomes tool.currency; no row with the id gives nullopt.
std::optional<Tool> loadTool(store::Database& db, qint64 id) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT id, Ured, serial, Price, idClerk, Data, OnStock, "
                                         "notes, %1 FROM Instruments WHERE id = :id")
                              .arg(store::rowCurrencySql(store::euroSince(db), store::kNationalMark,
                                                         QStringLiteral("Data"))),
                          {{QStringLiteral("id"), id}});
    if (!q.next())
        return std::nullopt;
    Tool tool;
    tool.id = q.value(0).toLongLong();
    tool.name = q.value(1).toString();
    tool.serial = q.value(2).toString();
    tool.price = store::roundMoney(store::amountFromDb(q.value(3)));
    tool.holderId = q.value(4).toLongLong();
    // An invalid or empty date leaves tool.date unset rather than holding an invalid QDate.
    const QDate date = store::dateFromDb(q.value(5));
    if (date.isValid())
        tool.date = date;
    // A null state reads as in use, as in storedState.
    tool.state = q.value(6).isNull() ? kToolInUse : q.value(6).toInt();
    tool.notes = q.value(7).toString();
    tool.currency = q.value(8).toInt();
    return tool;
}

// Keeps only the active employees, in the order employees() returns them.
QList<ToolHolder> toolHolders(store::Database& db) {
    QList<ToolHolder> holders;
    for (const Employee& e : employees(db)) {
        if (e.active)
            holders.append({e.id, e.name});
    }
    return holders;
}

// Holder 0, the workshop, gives the default {0, false}; a working holder is kept; one who no
// longer works here yields the workshop with holderLeft set, so the window can warn.
HolderForEdit holderForEdit(store::Database& db, const Tool& tool) {
    if (tool.holderId == 0)
        return {};
    if (employeeWorking(db, tool.holderId))
        return {tool.holderId, false};
    return {0, true};
}

// The order of checks decides which refusal is returned: an empty name with a negative price
// reports only the name. isfinite comes first because a NaN price would fail both range
// comparisons and slip through.
std::optional<ToolRefusal> checkTool(const Tool& tool, int currency) {
    using Field = ToolRefusal::Field;
    if (tool.name.trimmed().isEmpty())
        return ToolRefusal{noToolNameMessage(), Field::Name};
    if (!std::isfinite(tool.price) || tool.price < 0 || tool.price > store::kPriceCeiling)
        return ToolRefusal{store::amountRangeMessage(0, store::kPriceCeiling, currency),
                           Field::Price};
    if (!store::hasAtMostHundredths(tool.price))
        return ToolRefusal{store::hundredthsMessage(), Field::Price};
    return std::nullopt;
}

// Works on a copy t, so the caller's tool is replaced, with trimmed texts, new id and currency,
// only after commit; on a refusal or a throw it keeps what was typed.
std::optional<ToolRefusal> saveTool(store::Database& db, Tool& tool,
                                    std::optional<int> stateWhenOpened) {
    using Field = ToolRefusal::Field;
    Tool t = tool;
    // Trimming precedes the checks, so a name of blanks only becomes empty and is refused; each
    // text is cut to the table's width.
    t.name = t.name.trimmed().left(kToolNameLength);
    t.serial = t.serial.trimmed().left(kToolSerialLength);
    t.notes = t.notes.trimmed().left(kToolNotesLength);
    // A new tool starts in use whatever state it came with.
    if (t.id == 0)
        t.state = kToolInUse;
    // The range message names the national currency, not the stored currency of an edited tool.
    if (auto refusal = checkTool(t, store::nationalCurrency(db)))
        return refusal;
    store::Transaction tx(db);
    // Checked inside the transaction, so a clerk who left after the window filled its holder list
    // is caught here.
    if (t.holderId != 0 && !employeeWorking(db, t.holderId))
        return ToolRefusal{holderLeftMessage(), Field::Holder};
    // An absent date becomes a null QDate for the currency helpers.
    const QDate day = t.date.value_or(QDate());
    if (t.id == 0) {
        // The new row's mark and currency code follow from its date through entryCurrency; the
        // code is kept in t.currency.
        const store::EntryCurrency entry = store::entryCurrency(db, day);
        store::Binds binds = toolBinds(t);
        binds.insert(QStringLiteral("mark"), entry.markValue());
        t.id = store::insertAndGetId(
            db, QStringLiteral("Instruments"), QStringLiteral("id"),
            QStringLiteral("INSERT INTO Instruments (Ured, serial, Price, idClerk, Data, OnStock, "
                           "notes, natVal) VALUES (:name, :serial, :price, :holder, :d, :state, "
                           ":notes, :mark)"),
            binds);
        t.currency = entry.code;
    } else {
        // A missing row, or a stored state other than the one seen when the edit began, refuses
        // without writing; without stateWhenOpened the state comparison is skipped.
        const auto stored = storedState(db, t.id);
        if (!stored)
            return ToolRefusal{QStringLiteral("Уредът не е намерен."), Field::None};
        if (stateWhenOpened && *stored != *stateWhenOpened)
            return ToolRefusal{toolStateChangedMessage(), Field::State};
        // before supplies the stored price and currency; both sides of the comparison are rounded,
        // so only a real change of amount is refused.
        const std::optional<Tool> before = loadTool(db, t.id);
        if (!before)
            return ToolRefusal{QStringLiteral("Уредът не е намерен."), Field::None};
        // The stored price keeps its currency; a leva price would be read as typed in euro.
        const auto since = store::euroSince(db);
        // The books count as in euro only once a changeover day is set and reached; with no day,
        // or before it, a leva price may still be changed.
        const bool booksInEuro = since && *since <= QDate::currentDate();
        if (booksInEuro && before->currency == store::kLeva &&
            store::roundMoney(t.price) != before->price)
            return ToolRefusal{levaPriceKeptMessage(*since), Field::Price};
        // The stored currency stays even if the date moves across the changeover; the mark is
        // recomputed from the new date and that currency, and a missing mark binds as null.
        t.currency = before->currency;
        store::Binds binds = toolBinds(t);
        binds.insert(QStringLiteral("id"), t.id);
        const auto mark = store::nationalMarkFor(since, day, t.currency);
        binds.insert(QStringLiteral("mark"), mark ? QVariant(*mark) : QVariant());
        db.exec(QStringLiteral("UPDATE Instruments SET Ured = :name, serial = :serial, "
                               "Price = :price, idClerk = :holder, Data = :d, OnStock = :state, "
                               "notes = :notes, natVal = :mark WHERE id = :id"),
                binds);
    }
    // Reached only when every check passed and the write ran; only then is the caller's tool
    // replaced.
    tx.commit();
    tool = t;
    return std::nullopt;
}

// Forces a new row and turns any refusal into a DbError carrying its text, so the caller gets
// either the new id or an exception.
qint64 addTool(store::Database& db, const Tool& tool) {
    Tool added = tool;
    added.id = 0;
    if (const auto refusal = saveTool(db, added))
        throw store::DbError(refusal->text);
    return added.id;
}

// The state is read and changed within one transaction; the early returns write nothing.
WriteOff writeOffTool(store::Database& db, qint64 id) {
    store::Transaction tx(db);
    const auto state = storedState(db, id);
    if (!state)
        return WriteOff::NoSuchTool;
    if (*state == kToolWrittenOff)
        return WriteOff::AlreadyWrittenOff;
    db.exec(QStringLiteral("UPDATE Instruments SET OnStock = :s WHERE id = :id"),
            {{QStringLiteral("s"), kToolWrittenOff}, {QStringLiteral("id"), id}});
    tx.commit();
    return WriteOff::Done;
}

} // namespace staff
