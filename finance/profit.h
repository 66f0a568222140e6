#pragma once

#include "store/currency.h"
#include "store/period.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace store {
class Database;
}

// Reports over the profit ledger: the day-by-day profit report and the financial summary of
// a period, converted into leva.
namespace finance {

struct ProfitRow {
    QDate day;
    int source = 0; // idNote
    double profit = 0;
    int currency = 1;
};

// The profit records of the period, by day, then source, then currency.
QList<ProfitRow> profitRows(store::Database& db, const store::Period& period);

// The profit of a period in leva, one amount per source and month, for the chart of the
// report. Dollars and euros count at the given rates; without rates they are left out and
// the result says so.
struct MonthlyProfit {
    QList<QDate> months;              // the first day of each month the period touches
    QList<int> sources;               // the sources with records in the period, by code
    QHash<int, QList<double>> leva{}; // per source, one amount per month
    bool foreignLeftOut = false;      // dollars or euros that no rate could convert
};
MonthlyProfit monthlyProfitInLeva(const QList<ProfitRow>& rows, const store::Period& period,
                                  const std::optional<store::Rates>& rates);

// The summary's name of a row: a profit source, 8 additional income, 9 expenses; empty for
// any other code.
QString summarySourceText(int idNote);

inline constexpr int kAdditionalIncomeRow = 8;
inline constexpr int kExpensesRow = 9;

struct SummaryRow {
    int idNote = 0;
    std::optional<double> leva{};
    std::optional<double> usd{};
    std::optional<double> eur{};
    // The row in leva at the day's rates; empty until converted, and left as it was when the
    // conversion gives 0.
    std::optional<double> inLeva{};
};

// The period's totals: one row for each profit source (0, 1, 2, 3, 4, 6), with an amount only
// where the period has records, then the additional income and the expenses (as a negative
// amount), in leva. A missing date leaves that end of the period open.
QList<SummaryRow> financialSummary(store::Database& db, const std::optional<QDate>& from,
                                   const std::optional<QDate>& to);

// leva + dollars x the dollar rate + euros x the euro rate, missing amounts counting as 0;
// empty when that is 0.
std::optional<double> rowInLeva(const SummaryRow& row, const store::Rates& rates);
// Converts every row whose value is not 0 and keeps the others' earlier value.
void convertIntoLeva(QList<SummaryRow>& rows, const store::Rates& rates);

} // namespace finance
