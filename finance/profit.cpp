/*
 * Reads the profit ledger (table pech) and the income and expense tables, and turns them into
 * report data: day-by-day profit records, per-source monthly amounts in one currency, and a period
 * summary split by currency. profitRows feeds monthlyProfit. financialSummary feeds convertRows,
 * which calls rowConverted, which calls Conversion once for each currency amount. Conversion is
 * the one shared rule for bringing leva, dollars and euros together. Sums are rounded to money
 * only after they are added up, both in SQL results and in monthlyProfit.
 */
#include "finance/profit.h"

#include "store/database.h"
#include "store/ledger.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "store/sql_values.h"

#include <QSqlQuery>
#include <algorithm>
#include <utility>

namespace finance {

namespace {

// The profit sources the summary lists, in this order, even when the period has no records for
// them; a source code outside this list is skipped when the sums are read.
constexpr int kSummarySources[] = {0, 1, 2, 3, 4, 6};

// Builds a WHERE clause from whichever ends are given and adds their binds; with neither end it
// returns an empty string, so the query covers the whole table. With only `to` set, the result is
// " WHERE Data <= :to".
QString periodCondition(const std::optional<QDate>& from, const std::optional<QDate>& to,
                        store::Binds& binds) {
    QStringList parts;
    if (from) {
        parts << QStringLiteral("Data >= :from");
        binds.insert(QStringLiteral("from"), *from);
    }
    if (to) {
        parts << QStringLiteral("Data <= :to");
        binds.insert(QStringLiteral("to"), *to);
    }
    return parts.isEmpty() ? QString()
                           : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

// A NULL sum stays empty instead of becoming 0, so the summary can tell "no amount" apart from a
// zero total.
std::optional<double> sumOf(const QVariant& value) {
    if (value.isNull())
        return std::nullopt;
    return store::roundMoney(value.toDouble());
}

} // namespace

// Both ends of the period are inclusive, and the ORDER BY gives the day, source, currency order
// that the header promises.
QList<ProfitRow> profitRows(store::Database& db, const store::Period& period) {
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT Data, idNote, Pech, idVal FROM pech "
                               "WHERE Data >= :from AND Data <= :to "
                               "ORDER BY Data, idNote, idVal"),
                {{QStringLiteral("from"), period.from}, {QStringLiteral("to"), period.to}});
    QList<ProfitRow> rows;
    while (q.next())
        rows.append({store::dateFromDb(q.value(0)), q.value(1).toInt(), q.value(2).toDouble(),
                     q.value(3).toInt()});
    return rows;
}

// Dollars always need rates. Euros need them only while the books are in leva; once euroSince is
// set, the euro converts at the fixed rate.
bool Conversion::needsRates(int code) const {
    if (code == store::kUsd)
        return true;
    // Books in leva convert euros at the day's rate, books in euro at the fixed one.
    return code == store::kEur && !euroSince;
}

std::optional<double> Conversion::operator()(double amount, int code) const {
    if (!store::isCurrencyCode(code))
        return std::nullopt;
    // This check comes before any use of rates below, so neither path dereferences a missing or
    // invalid rate set.
    if (needsRates(code) && (!rates || !rates->isValid()))
        return std::nullopt;
    if (!euroSince) {
        if (code == store::kLeva)
            return amount;
        // In leva books, a non-leva amount is multiplied by its day rate, with no fixed-rate step.
        return amount * (code == store::kUsd ? rates->usd : rates->eur);
    }
    int from = code;
    if (code == store::kUsd) {
        amount *= rates->usd;
        // The dollar rate is in the national currency of the rates' own day, so after multiplying,
        // the amount counts as leva or euro depending on whether that day is before euroSince.
        from = store::nationalCurrencyOn(euroSince, rates->date);
    }
    if (from == target)
        return amount;
    // Here the amount is in leva or euro and differs from the target, so one fixed-rate step is
    // enough. For example, 100 leva into a euro target gives 100 / kLevaPerEuro.
    return target == store::kEur ? amount / store::kLevaPerEuro : amount * store::kLevaPerEuro;
}

MonthlyProfit monthlyProfit(const QList<ProfitRow>& rows, const store::Period& period,
                            const Conversion& conversion) {
    MonthlyProfit result;
    result.currency = conversion.target;
    result.fixedRate = conversion.euroSince.has_value();
    // The months start at the first of the start's month, so every month the period touches is
    // included: 15.01 to 10.03 gives 01.01, 01.02 and 01.03.
    const QDate first(period.from.year(), period.from.month(), 1);
    for (QDate month = first; month <= period.to; month = month.addMonths(1))
        result.months << month;
    // Counts whole months from the first month. For example, with the first month November 2023, a
    // day in January 2024 gives (1)*12 + 1 - 11 = 2.
    auto monthIndex = [&](const QDate& day) {
        return (day.year() - first.year()) * 12 + day.month() - first.month();
    };
    for (const ProfitRow& row : rows) {
        const qsizetype index = monthIndex(row.day);
        // Rows outside the months or with no currency code are dropped silently, without setting
        // foreignLeftOut.
        if (index < 0 || index >= result.months.size() || !store::isCurrencyCode(row.currency))
            continue;
        const std::optional<double> amount = conversion(row.profit, row.currency);
        if (!amount) {
            // An amount that could not be converted marks the result, so the chart note can say
            // that some profit is missing.
            result.foreignLeftOut = true;
            continue;
        }
        // operator[] creates an empty list for a new source. Filling it with zeros on first sight
        // lists the source once, so sources holds exactly the sources with at least one converted
        // amount.
        QList<double>& amounts = result.amounts[row.source];
        if (amounts.isEmpty()) {
            amounts.fill(0, result.months.size());
            result.sources << row.source;
        }
        amounts[index] += *amount;
    }
    // Sources were collected in record order; sorting by code gives the chart a stable order of
    // bars.
    std::sort(result.sources.begin(), result.sources.end());
    for (QList<double>& amounts : result.amounts)
        for (double& amount : amounts)
            amount = store::roundMoney(amount);
    return result;
}

QString summarySourceText(int idNote) {
    switch (idNote) {
    case 0:
        return QStringLiteral("Печалба от продажба части");
    case 1:
        return QStringLiteral("Печалба от части в поръчки");
    case 2:
        return QStringLiteral("Печалба от труд в поръчки");
    case 3:
        return QStringLiteral("Печалба от такса в поръчки");
    case 4:
        return QStringLiteral("Печалба от гаранционни поръчки");
    case 6:
        return QStringLiteral("От абонаментни договори");
    case kAdditionalIncomeRow:
        return QStringLiteral("Допълнителни приходи");
    case kExpensesRow:
        return QStringLiteral("Разходи по дейността");
    default:
        return {};
    }
}

// The period bounds are shared by all three queries through one where string and one set of binds.
QList<SummaryRow> financialSummary(store::Database& db, const std::optional<QDate>& from,
                                   const std::optional<QDate>& to) {
    QList<SummaryRow> rows;
    // Each row starts with only its code, so a source with no records keeps all its amounts empty.
    for (int source : kSummarySources)
        rows.append(SummaryRow{source});
    store::Binds binds;
    const QString where = periodCondition(from, to, binds);
    QSqlQuery profit =
        db.exec(QStringLiteral("SELECT idNote, idVal, sum(Pech) FROM pech%1 GROUP BY idNote, idVal")
                    .arg(where),
                binds);
    while (profit.next()) {
        const int source = profit.value(0).toInt();
        auto row = std::find_if(rows.begin(), rows.end(),
                                [source](const SummaryRow& r) { return r.idNote == source; });
        if (row == rows.end())
            continue; // a code that is no profit source is not summed
        const auto sum = sumOf(profit.value(2));
        // A currency code other than leva, dollars or euro is left out of the row.
        switch (profit.value(1).toInt()) {
        case store::kLeva:
            row->leva = sum;
            break;
        case store::kUsd:
            row->usd = sum;
            break;
        case store::kEur:
            row->eur = sum;
            break;
        default:
            break;
        }
    }
    // Income and expenses are in the national currency of their days: in leva before the
    // changeover, in euro from it on.
    const std::optional<QDate> since = store::euroSince(db);
    // The expression built here is used both as the selected column and as the grouping key, so
    // each row of sums is one currency.
    const QString currency =
        store::rowCurrencySql(since, store::kNationalMark, QStringLiteral("Data"));
    // Any currency code other than euro goes into the leva column. Expenses are negated so that
    // they subtract when a row is added up.
    const auto byCurrency = [&](const QString& table, int idNote, bool negated) {
        SummaryRow row{idNote};
        QSqlQuery sums = db.exec(QStringLiteral("SELECT %1, sum(Suma) FROM %2%3 GROUP BY %1")
                                     .arg(currency, table, where),
                                 binds);
        while (sums.next()) {
            const auto sum = sumOf(sums.value(1));
            // Writing 0 - sum instead of -sum keeps a zero total from becoming -0. An empty sum
            // stays empty.
            const std::optional<double> signedSum = sum && negated ? std::optional(0 - *sum) : sum;
            (sums.value(0).toInt() == store::kEur ? row.eur : row.leva) = signedSum;
        }
        return row;
    };
    rows.append(byCurrency(QStringLiteral("prihodi"), kAdditionalIncomeRow, false));
    rows.append(byCurrency(QStringLiteral("expenses"), kExpensesRow, true));
    return rows;
}

// For example, leva 100 with usd and eur empty converts only the 100. The missing amounts are
// skipped, not treated as failures.
std::optional<double> rowConverted(const SummaryRow& row, const Conversion& conversion) {
    double total = 0;
    for (const auto& [amount, code] :
         {std::pair{row.leva, store::kLeva}, std::pair{row.usd, store::kUsd},
          std::pair{row.eur, store::kEur}}) {
        if (!amount)
            continue;
        const std::optional<double> converted = conversion(*amount, code);
        // One amount that cannot be converted empties the whole row rather than giving a partial
        // total.
        if (!converted)
            return std::nullopt;
        total += *converted;
    }
    // An exact 0 gives an empty result, which convertRows uses to keep the row's earlier converted
    // value.
    if (total == 0)
        return std::nullopt;
    return total;
}

void convertRows(QList<SummaryRow>& rows, const Conversion& conversion) {
    for (SummaryRow& row : rows) {
        if (const auto converted = rowConverted(row, conversion))
            row.converted = converted;
    }
}

} // namespace finance
