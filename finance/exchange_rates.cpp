/*
 * Reads the whole valcourse table, newest date first, into Rates rows. Each row carries the
 * national currency of its own date, judged against the euro start day, which is read once before
 * the loop.
 */
#include "finance/exchange_rates.h"

#include "store/database.h"
#include "store/national_currency.h"
#include "store/sql_values.h"

namespace finance {

QList<store::Rates> rateHistory(store::Database& db) {
    const auto since = store::euroSince(db);
    QList<store::Rates> rows;
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT Data, USD, EUR FROM valcourse ORDER BY Data DESC"));
    while (q.next()) {
        const QDate date = store::dateFromDb(q.value(0));
        rows.append({date, store::amountFromDb(q.value(1)), store::amountFromDb(q.value(2)),
                     store::nationalCurrencyOn(since, date)});
    }
    return rows;
}

} // namespace finance
