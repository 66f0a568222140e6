/*
 * Serves both the expense register and the additional-income register with one set of functions,
 * picking tables and texts through registerTexts by RegisterKind. Reading goes through ledgerRows,
 * ledgerTotal and the type queries. Writing goes through recordLedgerEntry, addLedgerType and
 * renameLedgerType. Each of these opens a store::Transaction, rereads what it depends on inside it
 * and calls commit only as its last step, so every early return happens before that commit.
 * recordLedgerEntry runs the database-free checkLedgerEntry first, then posts the till record
 * before the register entry.
 */
#include "finance/income_expense.h"

#include "finance/cash_book.h"
#include "store/currency.h"
#include "store/database.h"
#include "store/ledger.h"
#include "store/list_query.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "store/transaction.h"

#include <cmath>

namespace finance {

namespace {

// Both period queries bind :from and :to, and their SQL compares with >= and <=, so both ends of
// the period are included.
store::Binds periodBinds(const store::Period& period) {
    return {{QStringLiteral("from"), period.from}, {QStringLiteral("to"), period.to}};
}

// The text of the type row, or none when there is no such row.
std::optional<QString> typeText(store::Database& db, RegisterKind kind, qint64 id) {
    // The table name is formatted into the SQL from registerTexts, while the id is bound as a
    // parameter.
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT Type FROM %1 WHERE id = :id").arg(registerTexts(kind).typeTable),
        {{QStringLiteral("id"), id}});
    // No row means the id no longer exists; recordLedgerEntry turns this into typeGoneMessage, and
    // renameLedgerType turns it into Outcome::Gone.
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

// Another type whose text means the same (trimmed, any letter case); an older database may lack
// the unique index and a case-sensitive index would let "наем" in beside "Наем".
bool otherTypeHasText(store::Database& db, RegisterKind kind, const QString& text,
                      std::optional<qint64> except) {
    // Every type is read and compared in C++, so trimming and case folding follow QString rules
    // and do not depend on the database's collation; the cost grows with the number of types.
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT id, Type FROM %1").arg(registerTexts(kind).typeTable));
    while (q.next()) {
        // except skips the type being renamed, so changing only its letter case is no duplicate:
        // renaming id 5 from "наем" to "Наем" skips row 5 and, with no other match, returns false.
        if (except && q.value(0).toLongLong() == *except)
            continue;
        // Only the stored text is trimmed here; both callers pass text they have already trimmed.
        if (q.value(1).toString().trimmed().compare(text, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

// Static locals, built on the first call and returned by reference, so a caller may keep the
// reference. The fields are, in order: record table, type table, cash prefix, cashSign, window
// title, print title and export file name. With cashSign -1 an expense of 50.00 posts -50.00 to
// the till.
const RegisterTexts& registerTexts(RegisterKind kind) {
    static const RegisterTexts expenses{
        QStringLiteral("expenses"),    QStringLiteral("typeexpenses"),
        QStringLiteral("Разход за "),  -1,
        QStringLiteral("Разходи"),     QStringLiteral("Разходи за периода"),
        QStringLiteral("Razhodi.xls"),
    };
    static const RegisterTexts incomes{
        QStringLiteral("prihodi"),
        QStringLiteral("typepr"),
        QStringLiteral("Приход от "),
        1,
        QStringLiteral("Допълнителни приходи"),
        QStringLiteral("Допълнителни приходи за периода"),
        QStringLiteral("Prihodi.xls"),
    };
    // Any kind other than Expenses gets the income texts.
    return kind == RegisterKind::Expenses ? expenses : incomes;
}

QString noTypeMessage() {
    return QStringLiteral("Въведете вида на разхода!");
}

QString amountMessage() {
    return QStringLiteral("Въведете сума, по-голяма от нула");
}

QString duplicateTypeMessage() {
    return QStringLiteral("Вече е въведен такъв вид разход");
}

QString typeGoneMessage() {
    return QStringLiteral("Избраният вид вече не съществува (премахнат е от друго работно "
                          "място).\nИзберете вида отново.");
}

QString typeRenamedMessage(const QString& currentText) {
    return QStringLiteral("Избраният вид междувременно е преименуван на друго работно място на "
                          "„%1“.\nПроверете избора и запишете отново.")
        .arg(currentText);
}

QStringList ledgerHeaders() {
    return {QStringLiteral("№"), QStringLiteral("Дата"), QStringLiteral("Вид"),
            QStringLiteral("Сума"), QStringLiteral("Бележка")};
}

// The LEFT JOIN keeps entries whose type row is gone, with an empty type column; r.id DESC puts
// entries of the same date newest-id first.
QSqlQuery ledgerRows(store::Database& db, RegisterKind kind, const store::Period& period) {
    const RegisterTexts& t = registerTexts(kind);
    return store::listQuery(db,
                            QStringLiteral("SELECT r.id, r.Data, t.Type, r.Suma, r.Notes "
                                           "FROM %1 r LEFT JOIN %2 t ON t.id = r.TypeID "
                                           "WHERE r.Data >= :from AND r.Data <= :to "
                                           "ORDER BY r.Data DESC, r.id DESC")
                                .arg(t.recordTable, t.typeTable),
                            periodBinds(period));
}

LedgerTotal ledgerTotal(store::Database& db, RegisterKind kind, const store::Period& period) {
    // euroSince is passed to the SQL builders and is also kept in the total, so ledgerTotalLines
    // can date the mixed-currency note.
    const std::optional<QDate> since = store::euroSince(db);
    const QString mark = store::kNationalMark;
    const QString date = QStringLiteral("Data");
    // Column 0 sums the raw amounts and column 1 sums them as store::inNationalSql converts them.
    // Column 2 sums what store::inLevaSql yields, and column 3 counts the rows; these two decide
    // the currency below.
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT sum(Suma), sum(%1), sum(%2), count(*) FROM %3 "
                               "WHERE Data >= :from AND Data <= :to")
                    .arg(store::inNationalSql(since, QStringLiteral("Suma"), mark, date),
                         store::inLevaSql(since, mark, date), registerTexts(kind).recordTable),
                periodBinds(period));
    LedgerTotal total;
    total.euroSince = since;
    // Without a result row the total keeps its defaults: zero, in leva, not mixed.
    if (!q.next())
        return total;
    const store::TotalsCurrency currency =
        store::totalsCurrency(q.value(2).toLongLong(), q.value(3).toLongLong(),
                              store::nationalCurrencyOn(since, period.to));
    total.currency = currency.code;
    total.mixed = currency.mixed;
    // A mixed period takes the converted sum, because its raw amounts are in two currencies.
    // Otherwise the raw sum is taken. sum() over no rows is NULL, which becomes 0.0.
    const QVariant sum = q.value(currency.mixed ? 1 : 0);
    total.amount = sum.isNull() ? 0.0 : store::roundMoney(sum.toDouble());
    return total;
}

QStringList ledgerTotalLines(const LedgerTotal& total) {
    QStringList lines = {QStringLiteral("Общо за периода: %1")
                             .arg(store::amountWithCurrency(total.amount, total.currency))};
    // The explanatory note needs both a mix and a known changeover date.
    if (total.mixed && total.euroSince)
        lines << store::mixedTotalsNote(*total.euroSince);
    return lines;
}

QSqlQuery typeRows(store::Database& db, RegisterKind kind) {
    return store::listQuery(db, QStringLiteral("SELECT id, Type FROM %1 ORDER BY Type, id")
                                    .arg(registerTexts(kind).typeTable));
}

// Runs the same query as typeRows, but copies the rows into plain values for callers that need no
// model.
QList<LedgerType> ledgerTypes(store::Database& db, RegisterKind kind) {
    QList<LedgerType> types;
    QSqlQuery q = db.exec(QStringLiteral("SELECT id, Type FROM %1 ORDER BY Type, id")
                              .arg(registerTexts(kind).typeTable));
    while (q.next())
        types.append({q.value(0).toLongLong(), q.value(1).toString()});
    return types;
}

int typeCount(store::Database& db, RegisterKind kind) {
    return db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(registerTexts(kind).typeTable))
        .toInt();
}

// The order of the checks decides the message: a missing type is reported before any amount
// problem. An amount that roundMoney brings down to zero is refused as not above zero, before the
// hundredths check could report it.
std::optional<LedgerRefusal> checkLedgerEntry(std::optional<qint64> typeId, double amount) {
    using Field = LedgerRefusal::Field;
    if (!typeId)
        return LedgerRefusal{noTypeMessage(), Field::Type};
    if (!std::isfinite(amount) || amount <= 0 || store::roundMoney(amount) <= 0)
        return LedgerRefusal{amountMessage(), Field::Amount};
    if (!store::hasAtMostHundredths(amount))
        return LedgerRefusal{store::hundredthsMessage(), Field::Amount};
    return std::nullopt;
}

std::optional<LedgerRefusal> recordLedgerEntry(store::Database& db, RegisterKind kind,
                                               std::optional<qint64> typeId, double amount,
                                               const QString& notes, int userId,
                                               const QDateTime& at,
                                               const std::optional<QString>& shownTypeText) {
    // Nothing touches the database before this point, so an entry refused here opens no
    // transaction.
    if (auto refusal = checkLedgerEntry(typeId, amount))
        return refusal;
    const RegisterTexts& t = registerTexts(kind);
    // The amount is rounded once, and the same value goes to both the till and the entry.
    const double sum = store::roundMoney(amount);
    // Read inside the transaction: other workstations book and rename meanwhile.
    store::Transaction tx(db);
    // This refusal returns before anything is posted. clockBehind tells the window to drop the
    // entry instead of asking for a correction.
    if (auto behind = clockBehindCashBook(db, at.date()))
        return LedgerRefusal{*behind, LedgerRefusal::Field::None, true};
    const auto text = typeText(db, kind, *typeId);
    if (!text)
        return LedgerRefusal{typeGoneMessage(), LedgerRefusal::Field::Type};
    // The shown text must equal the stored text exactly. If the user chose "Наем" and another
    // workstation renamed it to "Наем и ток", the refusal quotes the new text.
    if (shownTypeText && *shownTypeText != *text)
        return LedgerRefusal{typeRenamedMessage(*text), LedgerRefusal::Field::Type};
    // The till first, then the entry, as the cash book is the record people check. Both in
    // the currency the entry is made in: euro after the changeover, also for an earlier date.
    store::postCash(
        db,
        {t.cashSign * sum, store::entryCurrency(db, at.date()).code, t.cashPrefix + *text, userId},
        at);
    // The user's note is trimmed and goes only into the register entry, never into the cash note.
    const QString note = notes.trimmed();
    if (kind == RegisterKind::Expenses)
        store::postExpense(db, *text, sum, note, at.date());
    else
        store::postIncome(db, *text, sum, note, at.date());
    tx.commit();
    return std::nullopt;
}

// Blank text returns before any transaction is opened; the duplicate check and the insert then run
// inside the same transaction.
TypeSave addLedgerType(store::Database& db, RegisterKind kind, const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {TypeSave::Outcome::Empty};
    store::Transaction tx(db);
    if (otherTypeHasText(db, kind, trimmed, std::nullopt))
        return {TypeSave::Outcome::Duplicate};
    const qint64 id = kind == RegisterKind::Expenses ? store::expenseTypeId(db, trimmed)
                                                     : store::incomeTypeId(db, trimmed);
    tx.commit();
    return {TypeSave::Outcome::Saved, id};
}

TypeSave renameLedgerType(store::Database& db, RegisterKind kind, qint64 id, const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {TypeSave::Outcome::Empty};
    store::Transaction tx(db);
    // A type removed meanwhile is reported as Gone before any duplicate check runs.
    if (!typeText(db, kind, id))
        return {TypeSave::Outcome::Gone};
    if (otherTypeHasText(db, kind, trimmed, id))
        return {TypeSave::Outcome::Duplicate};
    // Only the type row changes; entries refer to it by TypeID, so ledgerRows shows the new text
    // through its join.
    db.exec(QStringLiteral("UPDATE %1 SET Type = :text WHERE id = :id")
                .arg(registerTexts(kind).typeTable),
            {{QStringLiteral("text"), trimmed}, {QStringLiteral("id"), id}});
    tx.commit();
    return {TypeSave::Outcome::Saved, id};
}

} // namespace finance
