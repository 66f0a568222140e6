#pragma once

#include "staff/earnings.h"
#include "store/currency.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace store {
class Database;
}

// The monthly salary: the fixed pay plus the month's earnings less its advances and
// deductions, paid once for each employee and month that has ended.
namespace staff {

// The earnings total as the salary record keeps it (an integer column): whole units of the
// currency the salary is paid in, leva before the euro and euro after it, exact halves to the
// even neighbour as all money rounding does (370.50 -> 370, 371.50 -> 372). So the first salary
// in euro can pay up to 0,50 EUR less than the earnings the changeover rounded up to the cent.
int wholeLeva(double amount);

// What the salary of an employee for a month comes to.
struct SalaryFigures {
    double deductions = 0;       // advances and deductions, a positive number (zaplati.minus)
    double earnings = 0;         // the month's earnings to the cent
    int earningsWhole = 0;       // the same in whole units (zaplati.percent)
    double pay = 0;              // the employee's fixed monthly pay (zaplati.zaplata)
    int records = 0;             // the month's records counted
    int currency = store::kLeva; // of all of it: the currency the salary is paid in

    // The salary paid: earningsWhole + pay - deductions, to the cent.
    double total() const;
    bool operator==(const SalaryFigures&) const = default;
};

// The month's records of the employee added up, with its present pay, in the currency a salary
// is paid in today (a record still in leva counted at the fixed rate once the books are in euro).
SalaryFigures workOutSalary(store::Database& db, qint64 clerkId, const SalaryMonth& month);

// The months that cannot be paid yet: the current one and any later one.
QString currentMonthMessage(); // "Не можете да плащате преди да е приключил текущия месец"
QString futureMonthMessage(); // "Не можете да плащате за бъдещ период"
std::optional<QString> unpayableMonth(const SalaryMonth& month, const QDate& today);

// Before the first month of use the program kept no records to pay from.
QString notInstalledPreviousMonthMessage();
QString notInstalledChosenMonthMessage();
bool beforeFirstMonth(const SalaryMonth& month, const SalaryMonth& firstMonth);

QString salaryAlreadyPaidMessage(const QString& name, const SalaryMonth& month);
QString nothingToPayMessage();
QString salaryChangedMessage();
QString payQuestion(); // "Желаете ли да изплатите заплатата сега?"

// Whether the salary of the month is to be offered for payment: not paid yet, and there are
// records of the month or a fixed pay.
bool salaryPayable(store::Database& db, qint64 clerkId, const SalaryMonth& month);

struct SalaryPayment {
    std::optional<QString> refusal; // why nothing was written
    SalaryFigures figures;          // what was paid (or found, when refused)
    qint64 salaryId = 0;            // the zaplati record written
};

// Pays the salary of the employee for the month on now's date, all in one transaction: the
// zaplati record, the cash record of minus the salary, the expense "Заплати" of the salary,
// and the paid flag on exactly the month's records that were counted. Inside the transaction
// it refuses a month that has not ended, a month already paid (perhaps a moment ago on
// another workstation), an employee with nothing to pay, and, when the figures the user
// confirmed are given, figures that changed meanwhile. A database failure throws
// store::DbError with nothing written.
SalaryPayment paySalary(store::Database& db, qint64 clerkId, const SalaryMonth& month, int userId,
                        const QDateTime& now = QDateTime::currentDateTime(),
                        const std::optional<SalaryFigures>& confirmed = std::nullopt);

// One paid salary with the name of its employee.
struct SalaryRecord {
    qint64 id = 0;
    qint64 clerkId = 0;
    QString clerkName;
    QDate date;
    SalaryMonth month;
    double deductions = 0;       // minus
    int earnings = 0;            // percent
    double pay = 0;              // zaplata
    int currency = store::kLeva; // of the day it was paid, or the changeover's mark
    // The month's earnings to the cent that `earnings` paid in whole units, where the list
    // needs it (the salary window); not kept with the record, added up from the month's records.
    std::optional<double> earnedToTheCent{};
    double total() const; // percent + zaplata - minus
};

// The salary paid to the employee for the month (normally one record, none before payment), with
// the month's earnings to the cent beside it.
QList<SalaryRecord> salaryRecords(store::Database& db, qint64 clerkId, const SalaryMonth& month);
// Every salary paid, by month and name: the salary report.
QList<SalaryRecord> allSalaryRecords(store::Database& db);

// What is wrong with the salaries in the books: a paid salary without its cash or expense
// record, a month paid twice, a paid salary whose month still has unpaid records or whose
// totals are not the month's records, a record marked paid without a salary. One text each.
QStringList salaryProblems(store::Database& db);

} // namespace staff
