#pragma once

#include "store/ledger_balances.h"
#include "store/period.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QString>
#include <optional>

namespace store {
class Database;
}

// The till: its movements over a period, its balance per currency, manual deposits and
// withdrawals. A cash record is never changed or removed; a mistake is put right by an
// opposite entry.
namespace finance {

// Columns of the cash book's list, in the order cashBookRows returns them.
enum CashBookColumn {
    CashId = 0,
    CashDate,
    CashTime,
    CashIn,  // the amount of a movement into the till, empty otherwise
    CashOut, // the amount of a movement out of it (a zero amount counts as out)
    CashNote,
    CashUser, // the employee who was logged in, also one who has left since
    CashCurrency,
    CashColumnCount
};
QStringList cashBookHeaders();

// The movements of the period, latest first.
QSqlQuery cashBookRows(store::Database& db, const store::Period& period);

// The date of the latest movement in the till, if any.
std::optional<QDate> latestCashDate(store::Database& db);
// Every entry is dated today; a computer whose clock runs behind the latest movement would
// date it before movements already booked. The error text in that case, nothing otherwise.
std::optional<QString> clockBehindCashBook(store::Database& db, const QDate& today);
QString clockBehindMessage();

struct ManualCashEntry {
    double amount = 0;    // as typed, positive
    bool moneyIn = false; // a deposit; otherwise a withdrawal
    int currency = 1;
    QString reason{};
};

// Why a manual entry was not recorded: the text for the user and the field to correct.
struct EntryRefusal {
    enum class Field { Amount, Reason, None };
    QString text;
    Field field = Field::None;
    bool clockBehind = false;
};

// Checks before anything is asked: a positive amount in hundredths, a reason that is not only
// blanks.
std::optional<EntryRefusal> checkManualEntry(const ManualCashEntry& entry);
// Records the entry in one transaction, checking again inside it (the clock guard reads what
// other workstations booked meanwhile). Returns the refusal when nothing was written.
std::optional<EntryRefusal> recordManualEntry(store::Database& db, const ManualCashEntry& entry,
                                              int userId,
                                              const QDateTime& at = QDateTime::currentDateTime());

} // namespace finance
