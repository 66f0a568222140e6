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
// a period, converted into the national currency of the period's end.
namespace finance {

struct ProfitRow {
    QDate day;
    int source = 0; // idNote
    double profit = 0;
    int currency = 1;
};

// The profit records of the period, by day, then source, then currency.
QList<ProfitRow> profitRows(store::Database& db, const store::Period& period);

// How the reports bring leva, dollars and euros into one currency. While the books are in leva
// (no euroSince): into leva, the dollars and euros at the rates. Once they are in euro: into the
// target, the lev and the euro into each other at the fixed rate, the dollars at the rates (which
// are in the national currency of their day).
struct Conversion {
    int target = store::kLeva;
    std::optional<store::Rates> rates{};
    std::optional<QDate> euroSince{};

    // Whether an amount of this currency can be converted only with rates.
    bool needsRates(int code) const;
    // The amount in the target currency, not rounded; none when it needs rates that are missing
    // (or valid ones) or the code is no currency.
    std::optional<double> operator()(double amount, int code) const;
};

// The profit of a period in one currency, one amount per source and month, for the chart of the
// report. What no rate could convert is left out, and the result says so.
struct MonthlyProfit {
    QList<QDate> months;                 // the first day of each month the period touches
    QList<int> sources;                  // the sources with records in the period, by code
    QHash<int, QList<double>> amounts{}; // per source, one amount per month
    int currency = store::kLeva;         // the amounts'
    bool fixedRate = false;              // leva and euro converted at the fixed rate
    bool foreignLeftOut = false;         // amounts that no rate could convert
};
MonthlyProfit monthlyProfit(const QList<ProfitRow>& rows, const store::Period& period,
                            const Conversion& conversion);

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
    // The row in one currency; empty until converted, and left as it was when the conversion
    // gives 0.
    std::optional<double> converted{};
};

// The period's totals: one row for each profit source (0, 1, 2, 3, 4, 6), with an amount only
// where the period has records, then the additional income and the expenses (as a negative
// amount), in the currency of their days. A missing date leaves that end of the period open.
QList<SummaryRow> financialSummary(store::Database& db, const std::optional<QDate>& from,
                                   const std::optional<QDate>& to);

// The row's leva, dollars and euros converted and added, missing amounts counting as 0; empty
// when that is 0 or an amount cannot be converted.
std::optional<double> rowConverted(const SummaryRow& row, const Conversion& conversion);
// Converts every row whose value is not 0 and keeps the others' earlier value.
void convertRows(QList<SummaryRow>& rows, const Conversion& conversion);

} // namespace finance
