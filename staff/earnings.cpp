/*
 * Reads and writes the salary records of employees. The list helpers read clerks, paymClerks and
 * zaplati, and addPayment writes one advance, deduction or bonus. addPayment does all its work in
 * one transaction, in this order: it finds the books' currency, validates through checkPayment,
 * holds the employee's row, checks salaryPaid, and only then posts. paymentKindTexts sets, for
 * each kind, the sign of the amount, whether the till pays and whether the note is fixed.
 */
#include "staff/earnings.h"

#include "store/currency.h"
#include "store/database.h"
#include "store/ledger.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "store/proposed_amounts.h"
#include "store/sql_values.h"
#include "store/transaction.h"

#include <QSqlQuery>
#include <array>
#include <cmath>

namespace staff {

namespace {

// Indexed by month minus one, so 1 gives "Януари" and 12 gives "Декември".
constexpr std::array<const char*, 12> kMonthNames{"Януари",    "Февруари", "Март",    "Април",
                                                  "Май",       "Юни",      "Юли",     "Август",
                                                  "Септември", "Октомври", "Ноември", "Декември"};

store::Binds monthBinds(const SalaryMonth& month) {
    return {{QStringLiteral("y"), month.year}, {QStringLiteral("m"), month.month}};
}

} // namespace

QString monthName(int month) {
    if (month < 1 || month > 12)
        return {};
    return QString::fromUtf8(kMonthNames[std::size_t(month - 1)]);
}

QString monthText(const SalaryMonth& month) {
    return monthName(month.month) + QLatin1Char(' ') + QString::number(month.year);
}

QString salaryExpenseType() {
    return QStringLiteral("Заплати");
}

QList<WorkingEmployee> workingEmployees(store::Database& db, EmployeeOrder order) {
    // Only one of two fixed column lists is spliced into ORDER BY. ByName breaks ties between
    // equal names by id, so the order stays stable.
    QSqlQuery q = db.exec(QStringLiteral("SELECT id, Name, Pay FROM clerks WHERE Active = :t "
                                         "ORDER BY %1")
                              .arg(order == EmployeeOrder::ByName ? QStringLiteral("Name, id")
                                                                  : QStringLiteral("id")),
                          {{QStringLiteral("t"), true}});
    QList<WorkingEmployee> list;
    while (q.next())
        list.append(
            {q.value(0).toLongLong(), q.value(1).toString(), store::amountFromDb(q.value(2))});
    return list;
}

std::optional<double> EarningRecord::earned() const {
    // Zero counts as earned, so every record shows in exactly one of the two columns.
    return amount >= 0 ? std::optional<double>(amount) : std::nullopt;
}

std::optional<double> EarningRecord::deducted() const {
    // Returned as a positive number: a record of -50 shows 50 in the deducted column.
    return amount < 0 ? std::optional<double>(-amount) : std::nullopt;
}

// The LEFT JOIN keeps a record whose employee row is gone, giving it an empty name. Ordering by
// employee id after the name keeps two employees with the same name apart.
QList<EarningRecord> monthRecords(store::Database& db, const SalaryMonth& month,
                                  std::optional<qint64> clerkId) {
    // Through the month's index; one employee's records are a handful of its rows.
    QString sql =
        QStringLiteral("SELECT p.id, p.idClerk, c.Name, p.data, p.noPor, p.notes, p.suma, p.payed "
                       "FROM paymClerks p LEFT JOIN clerks c ON c.id = p.idClerk "
                       "WHERE p.godina = :y AND p.mesec = :m");
    store::Binds binds = monthBinds(month);
    // With no employee given, the query returns the whole month for everybody.
    if (clerkId) {
        sql += QStringLiteral(" AND p.idClerk = :c");
        binds.insert(QStringLiteral("c"), *clerkId);
    }
    sql += QStringLiteral(" ORDER BY c.Name, p.idClerk, p.data, p.id");
    QSqlQuery q = db.exec(sql, binds);
    QList<EarningRecord> records;
    while (q.next()) {
        EarningRecord r;
        r.id = q.value(0).toLongLong();
        r.clerkId = q.value(1).toLongLong();
        r.clerkName = q.value(2).toString();
        r.date = store::dateFromDb(q.value(3));
        if (!q.value(4).isNull())
            r.orderNo = q.value(4).toLongLong();
        r.notes = q.value(5).toString();
        r.amount = store::amountFromDb(q.value(6));
        r.paid = store::boolFromDb(q.value(7));
        records.append(r);
    }
    return records;
}

bool salaryPaid(store::Database& db, qint64 clerkId, const SalaryMonth& month) {
    store::Binds binds = monthBinds(month);
    binds.insert(QStringLiteral("c"), clerkId);
    // min(id) gives NULL when no zaplati row matches, so one query answers yes or no however many
    // rows exist.
    return !db.scalar(QStringLiteral("SELECT min(id) FROM zaplati "
                                     "WHERE idClerk = :c AND godina = :y AND mesec = :m"),
                      binds)
                .isNull();
}

bool holdEmployee(store::Database& db, qint64 clerkId) {
    // A write to the row takes its lock on engines that lock rows; SQLite's write transaction
    // already holds the whole file.
    QSqlQuery q = db.exec(QStringLiteral("UPDATE clerks SET Pay = Pay WHERE id = :c"),
                          {{QStringLiteral("c"), clerkId}});
    // Pay = Pay writes the value back unchanged, so the lock is the only effect; any affected-row
    // count other than one returns false.
    return q.numRowsAffected() == 1;
}

const PaymentKindTexts& paymentKindTexts(PaymentKind kind) {
    // An advance is subtracted, paid from the till and carries the fixed note "Аванс". A deduction
    // is only subtracted. A bonus is neither, and like a deduction it needs a typed reason.
    static const PaymentKindTexts advance{QStringLiteral("Изплащане на аванси"), true, true,
                                          QStringLiteral("Аванс")};
    static const PaymentKindTexts deduction{QStringLiteral("Въвеждане на удръжки"), true, false};
    static const PaymentKindTexts bonus{QStringLiteral("Въвеждане на надбавки и награди"), false,
                                        false};
    switch (kind) {
    case PaymentKind::Advance:
        return advance;
    case PaymentKind::Deduction:
        return deduction;
    case PaymentKind::Bonus:
        // Bonus falls through to the shared return, which also serves any value outside the enum.
        break;
    }
    return bonus;
}

QString monthAlreadyPaidMessage() {
    return QStringLiteral("За този месец вече е изплатена заплатата на избрания служител\n"
                          "Не можете да въвеждате суми!");
}

QString positiveAmountMessage() {
    return QStringLiteral("Въведете положително число");
}

QString reasonMessage() {
    return QStringLiteral("Моля въведете основание");
}

QString employeeGoneMessage() {
    return QStringLiteral("Избраният служител вече не съществува.");
}

std::optional<PaymentRefusal> checkPayment(PaymentKind kind, double amount, const QString& notes,
                                           int currency) {
    using Field = PaymentRefusal::Field;
    // isfinite comes first because NaN fails amount <= 0 and would otherwise pass. The rounded
    // test also refuses a positive amount whose rounded money is not above zero.
    if (!std::isfinite(amount) || amount <= 0 || store::roundMoney(amount) <= 0)
        return PaymentRefusal{positiveAmountMessage(), Field::Amount};
    if (!store::hasAtMostHundredths(amount))
        return PaymentRefusal{store::hundredthsMessage(), Field::Amount};
    if (amount > store::kPriceCeiling)
        return PaymentRefusal{store::amountRangeMessage(0.01, store::kPriceCeiling, currency),
                              Field::Amount};
    // A typed note is required only for a kind without a fixed note, and text that is blank after
    // trimming is refused.
    if (paymentKindTexts(kind).fixedNote.isEmpty() && notes.trimmed().isEmpty())
        return PaymentRefusal{reasonMessage(), Field::Note};
    return std::nullopt;
}

std::optional<PaymentRefusal> addPayment(store::Database& db, const PaymentEntry& entry,
                                         const QDateTime& now) {
    const PaymentKindTexts& texts = paymentKindTexts(entry.kind);
    const SalaryMonth month = SalaryMonth::of(now.date());
    // The amount is rounded once here and used for every record written, while checkPayment still
    // checks the amount as typed.
    const double amount = store::roundMoney(entry.amount);

    // Every return before commit leaves the transaction uncommitted, which is why a refusal writes
    // nothing.
    store::Transaction tx(db);
    // The currency of the books as they stand: a changeover elsewhere makes leva typed before it
    // no euro.
    const int national = store::entryCurrency(db, now.date()).code;
    // An amount typed in another currency is refused before any other check. The refusal carries
    // the books' currency so the window can show it.
    if (entry.currency && *entry.currency != national)
        return PaymentRefusal{store::proposedAmountsConvertedMessage(*entry.currency, national),
                              PaymentRefusal::Field::Amount, false, national};
    if (auto refusal = checkPayment(entry.kind, entry.amount, entry.notes, national))
        return refusal;
    if (!holdEmployee(db, entry.clerkId))
        return PaymentRefusal{employeeGoneMessage()};
    // Read after taking the employee: a salary paid meanwhile elsewhere is seen here.
    if (salaryPaid(db, entry.clerkId, month))
        return PaymentRefusal{monthAlreadyPaidMessage(), PaymentRefusal::Field::None, true};
    // An advance leaves the till. The cash record takes the amount as negative and the "Заплати"
    // expense as positive, and both share a note such as "Аванс за <name> - Март 2024".
    if (texts.fromTill) {
        const QString name = db.scalar(QStringLiteral("SELECT Name FROM clerks WHERE id = :c"),
                                       {{QStringLiteral("c"), entry.clerkId}})
                                 .toString();
        const QString note = QStringLiteral("Аванс за %1 - %2").arg(name, monthText(month));
        store::postCash(db, {-amount, national, note, entry.userId}, now);
        store::postExpense(db, salaryExpenseType(), amount, note, now.date());
    }
    const QString notes = texts.fixedNote.isEmpty() ? entry.notes.trimmed() : texts.fixedNote;
    // The sign follows the kind: an advance or deduction of 100 is stored as -100, and a bonus of
    // 100 as 100.
    store::postEarning(db, {int(entry.clerkId), texts.subtracted ? -amount : amount, notes},
                       now.date());
    tx.commit();
    return std::nullopt;
}

} // namespace staff
