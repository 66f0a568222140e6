/*
 * Reads and writes the till's ledger. The list query splits each signed amount into an in or an
 * out column. latestCashDate and clockBehindCashBook refuse an entry dated before the latest
 * booked movement. checkManualEntry validates a typed deposit or withdrawal, and recordManualEntry
 * repeats that check, opens a transaction, runs the clock guard inside it and posts a signed
 * amount only when both pass.
 */
#include "finance/cash_book.h"

#include "store/currency.h"
#include "store/database.h"
#include "store/ledger.h"
#include "store/list_query.h"
#include "store/money.h"
#include "store/sql_values.h"
#include "store/transaction.h"

#include <cmath>

namespace finance {

QStringList cashBookHeaders() {
    return {QStringLiteral("№"),          QStringLiteral("Дата"),   QStringLiteral("Час"),
            QStringLiteral("Приход"),     QStringLiteral("Разход"), QStringLiteral("Основание"),
            QStringLiteral("Потребител"), QStringLiteral("Валута")};
}

// A positive Suma fills the in column and leaves out NULL; zero or negative fills out with its
// magnitude, e.g. -40 shows 40 under out. The left joins keep movements whose user or currency row
// is missing, with a NULL name, and id orders movements of the same date and time.
QSqlQuery cashBookRows(store::Database& db, const store::Period& period) {
    // 0 - Suma rather than -Suma: a zero amount shows as 0, not as -0.
    return store::listQuery(
        db,
        QStringLiteral(
            "SELECT k.id, k.Data, k.Chas, "
            "CASE WHEN k.Suma > 0 THEN k.Suma END, CASE WHEN k.Suma > 0 THEN NULL ELSE 0 - k.Suma "
            "END, "
            "k.Notes, c.Name, cur.Currency "
            "FROM kasa k LEFT JOIN clerks c ON c.id = k.UserID "
            "LEFT JOIN currencies cur ON cur.idCur = k.idVal "
            "WHERE k.Data >= :from AND k.Data <= :to ORDER BY k.Data DESC, k.Chas DESC, k.id DESC"),
        {{QStringLiteral("from"), period.from}, {QStringLiteral("to"), period.to}});
}

// max over an empty table is NULL, so a till with no movements gives nullopt; a stored value that
// does not read as a valid date also gives nullopt, which lets the clock guard pass.
std::optional<QDate> latestCashDate(store::Database& db) {
    const QVariant latest = db.scalar(QStringLiteral("SELECT max(Data) FROM kasa"));
    if (latest.isNull())
        return std::nullopt;
    const QDate date = store::dateFromDb(latest);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString clockBehindMessage() {
    return QStringLiteral("Днешната дата е предишна спрямо датата на последния запис в базата "
                          "данни!!\nМоля не си играйте да променяте датите, това ще доведе до "
                          "грешки!");
}

std::optional<QString> clockBehindCashBook(store::Database& db, const QDate& today) {
    const auto latest = latestCashDate(db);
    // Strictly later: a latest movement dated today itself passes.
    if (latest && *latest > today)
        return clockBehindMessage();
    return std::nullopt;
}

std::optional<EntryRefusal> checkManualEntry(const ManualCashEntry& entry) {
    using Field = EntryRefusal::Field;
    // The checks run in this order and the first failure is returned; an amount that rounds to
    // zero is refused like zero itself.
    if (!std::isfinite(entry.amount) || entry.amount <= 0 || store::roundMoney(entry.amount) <= 0)
        return EntryRefusal{QStringLiteral("Моля въведете положително число"), Field::Amount};
    if (!store::hasAtMostHundredths(entry.amount))
        return EntryRefusal{store::hundredthsMessage(), Field::Amount};
    if (entry.reason.trimmed().isEmpty())
        return EntryRefusal{QStringLiteral("Моля въведете основание за транзакцията! "),
                            Field::Reason};
    // A currency refusal names no field, so the window focuses nothing in particular for it.
    if (!store::isCurrencyCode(entry.currency))
        return EntryRefusal{QStringLiteral("Моля изберете валута."), Field::None};
    return std::nullopt;
}

std::optional<EntryRefusal> recordManualEntry(store::Database& db, const ManualCashEntry& entry,
                                              int userId, const QDateTime& at) {
    if (auto refusal = checkManualEntry(entry))
        return refusal;
    store::Transaction tx(db);
    if (auto behind = clockBehindCashBook(db, at.date()))
        return EntryRefusal{*behind, EntryRefusal::Field::None, true};
    // A deposit posts +amount and a withdrawal -amount, so 25.50 paid out becomes -25.50; the
    // reason is stored trimmed.
    store::postCash(db,
                    {entry.moneyIn ? entry.amount : -entry.amount, entry.currency,
                     entry.reason.trimmed(), userId},
                    at);
    tx.commit();
    return std::nullopt;
}

} // namespace finance
