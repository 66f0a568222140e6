#pragma once

#include "staff/earnings.h"
#include "staff/salaries.h"

#include <QList>

class QStandardItemModel;

// The lists of the salary windows: a month's records of paymClerks and paid salaries.
namespace staff {

// Columns of a list of earnings records.
enum EarningColumn {
    EarningClerk,
    EarningDate,
    EarningOrder,
    EarningNote,
    EarningDeducted, // advances and deductions
    EarningEarned,
    EarningPaid,
    EarningId,
    EarningColumnCount
};
void showEarnings(QStandardItemModel& model, const QList<EarningRecord>& records);

// Columns of a list of paid salaries.
enum SalaryColumn {
    SalaryClerk,
    SalaryDate,
    SalaryDeductions, // minus
    SalaryEarned,     // the month's earnings to the cent, when the list knows them
    SalaryEarnings,   // percent: the same in whole units, as paid
    SalaryPay,        // zaplata
    SalaryTotal,      // what was paid
    SalaryMonthColumn,
    SalaryId,
    SalaryColumnCount
};
void showSalaries(QStandardItemModel& model, const QList<SalaryRecord>& records);

} // namespace staff
