#include "finance/profit.h"

#include "store/database.h"
#include "store/ledger.h"
#include "store/money.h"
#include "store/sql_values.h"

#include <QSqlQuery>
#include <algorithm>

namespace finance {

namespace {

constexpr int kSummarySources[] = {0, 1, 2, 3, 4, 6};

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

std::optional<double> sumOf(const QVariant& value) {
    if (value.isNull())
        return std::nullopt;
    return store::roundMoney(value.toDouble());
}

} // namespace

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

MonthlyProfit monthlyProfitInLeva(const QList<ProfitRow>& rows, const store::Period& period,
                                  const std::optional<store::Rates>& rates) {
    MonthlyProfit result;
    const QDate first(period.from.year(), period.from.month(), 1);
    for (QDate month = first; month <= period.to; month = month.addMonths(1))
        result.months << month;
    auto monthIndex = [&](const QDate& day) {
        return (day.year() - first.year()) * 12 + day.month() - first.month();
    };
    for (const ProfitRow& row : rows) {
        const qsizetype index = monthIndex(row.day);
        if (index < 0 || index >= result.months.size())
            continue;
        double leva = 0;
        switch (row.currency) {
        case store::kLeva:
            leva = row.profit;
            break;
        case store::kUsd:
        case store::kEur:
            if (!rates || !rates->isValid()) {
                result.foreignLeftOut = true;
                continue;
            }
            leva = row.profit * (row.currency == store::kUsd ? rates->usd : rates->eur);
            break;
        default:
            continue;
        }
        QList<double>& amounts = result.leva[row.source];
        if (amounts.isEmpty()) {
            amounts.fill(0, result.months.size());
            result.sources << row.source;
        }
        amounts[index] += leva;
    }
    std::sort(result.sources.begin(), result.sources.end());
    for (QList<double>& amounts : result.leva)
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

QList<SummaryRow> financialSummary(store::Database& db, const std::optional<QDate>& from,
                                   const std::optional<QDate>& to) {
    QList<SummaryRow> rows;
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
    rows.append(SummaryRow{
        kAdditionalIncomeRow,
        sumOf(db.scalar(QStringLiteral("SELECT sum(Suma) FROM prihodi%1").arg(where), binds))});
    const auto expenses =
        sumOf(db.scalar(QStringLiteral("SELECT sum(Suma) FROM expenses%1").arg(where), binds));
    rows.append(SummaryRow{kExpensesRow, expenses ? std::optional(0 - *expenses) : std::nullopt});
    return rows;
}

std::optional<double> rowInLeva(const SummaryRow& row, const store::Rates& rates) {
    const double leva =
        row.leva.value_or(0) + row.usd.value_or(0) * rates.usd + row.eur.value_or(0) * rates.eur;
    if (leva == 0)
        return std::nullopt;
    return leva;
}

void convertIntoLeva(QList<SummaryRow>& rows, const store::Rates& rates) {
    for (SummaryRow& row : rows) {
        if (const auto leva = rowInLeva(row, rates))
            row.inLeva = leva;
    }
}

} // namespace finance
