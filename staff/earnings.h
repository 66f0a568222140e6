#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <compare>
#include <optional>

namespace store {
class Database;
}

// What an employee earns and is paid out during a month: labour shares, bonuses, advances and
// deductions, each a record of paymClerks that belongs to one employee and one month.
namespace staff {

// A calendar month as the salaries count it.
struct SalaryMonth {
    int year = 0;
    int month = 0; // 1..12

    static SalaryMonth of(const QDate& day) { return {day.year(), day.month()}; }
    SalaryMonth previous() const {
        return month == 1 ? SalaryMonth{year - 1, 12} : SalaryMonth{year, month - 1};
    }
    auto operator<=>(const SalaryMonth&) const = default;
};

// "Януари" .. "Декември"; empty outside 1..12.
QString monthName(int month);
// "Март 2024", as the cash book and the expenses name a month.
QString monthText(const SalaryMonth& month);

// The expense type under which advances and salaries are booked.
QString salaryExpenseType(); // "Заплати"

// Someone who works in the workshop now.
struct WorkingEmployee {
    qint64 id = 0;
    QString name;
    double pay = 0; // the fixed monthly pay; none counts 0
};
enum class EmployeeOrder { AsEntered, ByName };
QList<WorkingEmployee> workingEmployees(store::Database& db, EmployeeOrder order);

// One record of paymClerks with the name of its employee.
struct EarningRecord {
    qint64 id = 0;
    qint64 clerkId = 0;
    QString clerkName;
    QDate date;
    std::optional<qint64> orderNo;
    QString notes;
    double amount = 0; // signed: earned above zero, paid out or deducted below
    bool paid = false;

    // What the lists show in their two amount columns.
    std::optional<double> earned() const;   // the amount when not negative
    std::optional<double> deducted() const; // minus the amount when negative
};

// The month's records of one employee, or of everybody (employees by name), by date.
QList<EarningRecord> monthRecords(store::Database& db, const SalaryMonth& month,
                                  std::optional<qint64> clerkId);

// Whether the salary of the employee for the month has been paid (a zaplati record exists).
bool salaryPaid(store::Database& db, qint64 clerkId, const SalaryMonth& month);

// Inside a transaction: holds the employee's row until it ends, so that two workstations that
// enter amounts for or pay one employee take turns and each sees what the other wrote. False
// when there is no such employee.
bool holdEmployee(store::Database& db, qint64 clerkId);

// The three amounts the advances window enters for an employee.
enum class PaymentKind {
    Advance,   // paid out of the till now, subtracted from the salary
    Deduction, // subtracted from the salary
    Bonus,     // added to the salary
};

struct PaymentKindTexts {
    QString caption;     // the window's and the entry's caption
    bool subtracted;     // the amount lowers the salary
    bool fromTill;       // the amount is paid out of the till
    QString fixedNote{}; // the note the user cannot change (the advance)
};
const PaymentKindTexts& paymentKindTexts(PaymentKind kind);

// "За този месец вече е изплатена заплатата на избрания служител\nНе можете да въвеждате суми!"
QString monthAlreadyPaidMessage();
QString positiveAmountMessage(); // "Въведете положително число"
QString reasonMessage();         // "Моля въведете основание"
QString employeeGoneMessage();

// Why an amount was not entered: the text for the user and the field to correct.
struct PaymentRefusal {
    enum class Field { Amount, Note, None };
    QString text;
    Field field = Field::None;
    // The month's salary is paid: no amount can be entered for it any more.
    bool monthPaid = false;
    // The amount was typed in another currency than the books are kept in now (they moved to
    // the euro meanwhile on another workstation): that currency.
    std::optional<int> booksCurrency{};
};

// The checks that need no database: an amount above zero in hundredths within what a
// workshop pays (the refusal naming the currency of that code), and a reason (the advance has
// its own).
std::optional<PaymentRefusal> checkPayment(PaymentKind kind, double amount, const QString& notes,
                                           int currency);

struct PaymentEntry {
    PaymentKind kind = PaymentKind::Advance;
    qint64 clerkId = 0;
    double amount = 0; // as typed, positive
    QString notes{};   // the reason of a deduction or a bonus; the advance's is fixed
    int userId = 0;    // the logged-in employee, for the cash record
    // The currency the amount was typed in, when a window took it before the entry is made;
    // none: the currency the books are kept in then.
    std::optional<int> currency{};
};

// Enters the amount for the employee in the month of now: the paymClerks record (negative for
// an advance or a deduction) and, for an advance, the cash record and the expense "Заплати",
// all in one transaction. Inside it refuses an amount typed in another currency than the books
// are kept in now, an employee that no longer exists and a month whose salary is already paid
// (perhaps meanwhile on another workstation). Returns the refusal when nothing was written; a
// database failure throws store::DbError, also with nothing written.
std::optional<PaymentRefusal> addPayment(store::Database& db, const PaymentEntry& entry,
                                         const QDateTime& now = QDateTime::currentDateTime());

} // namespace staff
