/*
 * Exchange rates of the `valcourse` table and conversions between leva, dollars and euros. Each
 * amount goes into the national currency of its date and out again, using that date's rate row.
 * Once the euro is national, the lev uses the fixed rate and needs no row. Rates read from a row
 * that belongs to another national currency are brought over through the fixed rate. addRates
 * validates a row and writes it inside a transaction.
 */
#include "store/currency.h"

#include "store/database.h"
#include "store/national_currency.h"
#include "store/sql_values.h"
#include "store/transaction.h"

#include <QSqlQuery>
#include <cmath>

namespace store {

namespace {

// Only the first row counts; no row gives nullopt. The national currency follows the date stored
// in the row.
std::optional<Rates> firstRow(Database& db, QSqlQuery query) {
    if (!query.next())
        return std::nullopt;
    const QDate date = dateFromDb(query.value(0));
    return Rates{date, amountFromDb(query.value(1)), amountFromDb(query.value(2)),
                 nationalCurrency(db, date)};
}

// A dollar in leva becomes a dollar in euro at the fixed rate, and back; six decimals, as typed.
double usdIn(const Rates& rates, int national) {
    if (rates.national == national)
        return rates.usd;
    // For example, a dollar of 1.8 leva becomes 1.8 / 1.95583 = 0.92032539 euro, rounded to
    // 0.920325.
    const double usd = national == kEur ? rates.usd / kLevaPerEuro : rates.usd * kLevaPerEuro;
    return std::round(usd * 1e6) / 1e6;
}

Rates ratesIn(const QDate& date, double usd, int national) {
    // The euro column is 1 once the euro is national; otherwise it is the fixed rate in leva.
    return {date, usd, national == kEur ? 1.0 : kLevaPerEuro, national};
}

} // namespace

double Rates::rate(int code) const {
    if (!isCurrencyCode(code))
        throw std::invalid_argument("unknown currency code " + std::to_string(code));
    // The national currency is checked first, so its rate never reads a column, even in rates
    // built by fixedRates with zero columns.
    if (code == national)
        return 1.0;
    if (national == kEur && code == kLeva)
        return 1.0 / kLevaPerEuro;
    const double value = code == kUsd ? usd : eur;
    // The negated comparison also rejects NaN. The zero columns of fixedRates land here, so a
    // conversion that needs a typed rate throws instead of giving 0 or infinity.
    if (!(value > 0) || !std::isfinite(value))
        throw std::invalid_argument("no usable exchange rate for " +
                                    currencyText(code).toStdString() + " on " +
                                    date.toString(Qt::ISODate).toStdString());
    return value;
}

double toNational(double amount, int code, const Rates& rates) {
    return amount * rates.rate(code);
}

double fromNational(double amount, int code, const Rates& rates) {
    return amount / rates.rate(code);
}

double convert(double amount, int fromCode, int toCode, const Rates& rates) {
    if (fromCode == toCode && isCurrencyCode(fromCode))
        return amount;
    // For example, with national leva, a dollar at 1.8 and the euro at 1.95583: 100 USD becomes
    // 180 leva, then 180 / 1.95583 ≈ 92.03 EUR.
    return fromNational(toNational(amount, fromCode, rates), toCode, rates);
}

std::optional<Rates> ratesOf(Database& db, const QDate& date) {
    return firstRow(db,
                    db.exec(QStringLiteral("SELECT Data, USD, EUR FROM valcourse WHERE Data = :d"),
                            {{QStringLiteral("d"), date}}));
}

std::optional<Rates> latestRates(Database& db) {
    return firstRow(db, db.exec(QStringLiteral("SELECT Data, USD, EUR FROM valcourse WHERE Data "
                                               "IS NOT NULL ORDER BY Data DESC LIMIT 1")));
}

bool needsRateRow(int code, int national) {
    return code != national && !(national == kEur && code == kLeva);
}

Rates fixedRates(Database& db, const QDate& date) {
    return {date, 0, 0, nationalCurrency(db, date)};
}

std::optional<Rates> entryRatesOf(Database& db, const QDate& day) {
    const auto rates = ratesOf(db, day);
    if (!rates)
        return std::nullopt;
    const int national = entryCurrency(db, day).code;
    // The entry currency can differ from the date's national one, for example for a day before the
    // changeover that is entered after it.
    if (rates->national == national)
        return rates;
    return ratesIn(day, usdIn(*rates, national), national);
}

Rates entryFixedRates(Database& db, const QDate& day) {
    return {day, 0, 0, entryCurrency(db, day).code};
}

Rates proposedRates(Database& db, const QDate& date) {
    const int national = nationalCurrency(db, date);
    // The latest row is used whatever its date, earlier or later than the one asked for.
    if (const auto latest = latestRates(db))
        return ratesIn(date, usdIn(*latest, national), national);
    // With an empty table, the default dollar is treated as a leva row. For a euro date this gives
    // 1.7 / 1.95583 ≈ 0.869196 and a euro column of 1.
    return ratesIn(date, usdIn({date, kDefaultUsdRate, kLevaPerEuro, kLeva}, national), national);
}

QList<int> currenciesOfferedWith(int national) {
    QList<int> codes{national};
    for (const int foreign : {kUsd, kEur}) {
        if (foreign != national)
            codes.append(foreign);
    }
    return codes;
}

QList<int> currenciesOffered(Database& db, const QDate& day) {
    return currenciesOfferedWith(nationalCurrency(db, day));
}

OfferedAmount offeredAmount(Database& db, double amount, int currency, const QDate& day) {
    const int national = nationalCurrency(db, day);
    // A code outside the three, such as 0, keeps the amount as it is and marks it national.
    if (!isCurrencyCode(currency))
        return {amount, national};
    if (currenciesOfferedWith(national).contains(currency))
        return {amount, currency};
    return {levaToEuro(amount), national}; // only the lev is ever no longer offered
}

void addRates(Database& db, const Rates& rates) {
    if (!rates.date.isValid())
        throw RateError("an exchange rate row needs a date");
    Transaction tx(db);
    // The euro against itself is 1 by definition once it is the national currency.
    const double eur = nationalCurrency(db, rates.date) == kEur ? 1.0 : rates.eur;
    // The dollar is checked on every day, including euro days. Infinite rates are refused along
    // with zero, negative and NaN ones.
    if (!(rates.usd > 0) || !(eur > 0) || !std::isfinite(rates.usd) || !std::isfinite(eur))
        throw RateError("exchange rates must be positive");
    db.exec(QStringLiteral("INSERT INTO valcourse (Data, USD, EUR) VALUES (:d, :usd, :eur)"),
            {{QStringLiteral("d"), rates.date},
             {QStringLiteral("usd"), rates.usd},
             {QStringLiteral("eur"), eur}});
    tx.commit();
}

} // namespace store
