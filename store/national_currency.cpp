/*
 * Decides and records which currency the books are kept in, and converts amounts between leva and
 * euro at the fixed rate. The first day in euro is kept as ISO text in one row of connect.
 * euroSince reads that row afresh on every call, and every other decision here takes its result.
 * Each entry gets its currency from entryCurrency, plus a mark that markEntry writes when the
 * entry's date would say otherwise. Reads recover a row's currency either in C++ (rowCurrency,
 * moneyFromDb) or in SQL from the *Sql builders, which share rowCurrencySql's rule: the mark wins,
 * else the date decides, and a missing date counts as euro.
 */
#include "store/national_currency.h"

#include "store/currency.h"
#include "store/database.h"
#include "store/money.h"
#include "store/sql_values.h"
#include "store/transaction.h"

#include <QLocale>
#include <cmath>

namespace store {

// Each entry gives a table, its key column and its date column. markEntry and rowCurrency accept
// only these tables, and these names are written straight into their SQL text.
std::span<const NationalAmountsTable> tablesInNationalCurrency() {
    static const NationalAmountsTable tables[] = {
        {"porychka", "idPor", "PorDate"},
        {"clerks_hours", "id", "Data"},
        {"contracts", "id", "DateDog"},
        {"paycontracts", "id", "data"},
        {"otchet_warranties", "id", "otchDate"},
        {"paymClerks", "id", "data"},
        {"zaplati", "id", "data"},
        {"sndhand", "id", "dateGet"},
        {"sndSales", "id", "Data"},
        {"prihodi", "id", "Data"},
        {"expenses", "id", "Data"},
        {"FactData", "id", "data"},
        {"payNoFact", "id", "data"},
        {"invoicedPayments", "id", "data"},
        {"Instruments", "id", "Data"},
        {"carsGTP", "id", "dateGTP"},
    };
    return tables;
}

// Anything that does not parse as an ISO date reads as no changeover, including an empty value and
// the pending mark "?". A database still awaiting its currency choice is therefore in leva.
std::optional<QDate> euroSince(Database& db) {
    const QVariant text = db.scalar(QStringLiteral("SELECT Special FROM connect WHERE id = :id"),
                                    {{QStringLiteral("id"), kEuroSinceRow}});
    const QDate day = QDate::fromString(text.toString().trimmed(), Qt::ISODate);
    if (!day.isValid())
        return std::nullopt;
    return day;
}

void setEuroSince(Database& db, const QDate& day) {
    if (!day.isValid())
        throw DbError(QStringLiteral("Няма дата на преминаване към евро."));
    // Deleting before inserting replaces the row whether it held a date, the pending mark or
    // nothing, and commit comes only after both statements.
    Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM connect WHERE id = :id"),
            {{QStringLiteral("id"), kEuroSinceRow}});
    db.exec(QStringLiteral("INSERT INTO connect (id, Special) VALUES (:id, :day)"),
            {{QStringLiteral("id"), kEuroSinceRow},
             {QStringLiteral("day"), day.toString(Qt::ISODate)}});
    tx.commit();
}

namespace {
const QString kChoicePending = QStringLiteral("?");
}

// The mark shares the row that holds the first day in euro, so a pending question and a chosen
// date cannot both be stored. While the question is pending, euroSince reads lev mode.
void markCurrencyChoicePending(Database& db) {
    Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM connect WHERE id = :id"),
            {{QStringLiteral("id"), kEuroSinceRow}});
    db.exec(QStringLiteral("INSERT INTO connect (id, Special) VALUES (:id, :pending)"),
            {{QStringLiteral("id"), kEuroSinceRow}, {QStringLiteral("pending"), kChoicePending}});
    tx.commit();
}

bool currencyChoicePending(Database& db) {
    return db.scalar(QStringLiteral("SELECT Special FROM connect WHERE id = :id"),
                     {{QStringLiteral("id"), kEuroSinceRow}})
               .toString() == kChoicePending;
}

// This one statement clears a pending question or a chosen date alike, and either way the books
// read as leva again.
void keepLeva(Database& db) {
    db.exec(QStringLiteral("DELETE FROM connect WHERE id = :id"),
            {{QStringLiteral("id"), kEuroSinceRow}});
}

// With the euro from the tenth of a month, the ninth gives the lev and the tenth the euro. Without
// a first day in euro, every day gives the lev.
int nationalCurrencyOn(const std::optional<QDate>& euroSince, const QDate& day) {
    return euroSince && day >= *euroSince ? kEur : kLeva;
}

int nationalCurrency(Database& db, const QDate& day) {
    return nationalCurrencyOn(euroSince(db), day);
}

int nationalCurrency(Database& db) {
    return nationalCurrency(db, QDate::currentDate());
}

namespace {

// As rowCurrencySql reads an unmarked row: no date, or one from the first day in euro on, is
// euro once the books are.
int currencyOfDate(const std::optional<QDate>& euroSince, const QDate& day) {
    // An invalid day stands for a NULL date column, which nationalCurrencySql also counts as euro.
    if (!euroSince)
        return kLeva;
    return !day.isValid() || day >= *euroSince ? kEur : kLeva;
}

} // namespace

// Suppose the euro starts on the first of a month. A row dated the month before, asked for in
// euro, gets the euro mark. A row dated on or after the first gets no mark, since its date already
// reads euro. In lev mode nothing is ever marked.
std::optional<int> nationalMarkFor(const std::optional<QDate>& euroSince, const QDate& day,
                                   int currency) {
    if (!euroSince || currency == currencyOfDate(euroSince, day))
        return std::nullopt;
    return currency;
}

QVariant EntryCurrency::markValue() const {
    return mark ? QVariant(*mark) : QVariant();
}

// Say the first day in euro is the 1st, today is the 10th, and the record is dated the 20th of the
// month before. The result is code euro with mark euro, because that date alone would read as
// leva.
EntryCurrency entryCurrency(const std::optional<QDate>& euroSince, const QDate& day,
                            const QDate& today) {
    // Once the books are in euro, whatever is entered is in euro; until then the date decides.
    if (euroSince && *euroSince <= today)
        return {kEur, nationalMarkFor(euroSince, day, kEur)};
    // With no changeover, or one still in the future, the date alone decides and no mark is
    // needed. A record dated on or after a future first day is euro by its date.
    return {currencyOfDate(euroSince, day), std::nullopt};
}

EntryCurrency entryCurrency(Database& db, const QDate& day, const QDate& today) {
    return entryCurrency(euroSince(db), day, today);
}

void markEntry(Database& db, const QString& table, const QVariant& key,
               const EntryCurrency& entry) {
    // An entry without a mark returns before the table is looked up, so an unlisted table throws
    // only when a mark is due.
    if (!entry.mark)
        return;
    for (const NationalAmountsTable& t : tablesInNationalCurrency()) {
        if (table.compare(QLatin1String(t.table), Qt::CaseInsensitive) != 0)
            continue;
        // The statement names only the listed table and its key column. The caller's string just
        // selects the entry, matched case-insensitively.
        db.exec(QStringLiteral("UPDATE %1 SET %2 = :mark WHERE %3 = :key")
                    .arg(QLatin1String(t.table), kNationalMark, QLatin1String(t.key)),
                {{QStringLiteral("mark"), *entry.mark}, {QStringLiteral("key"), key}});
        return;
    }
    throw DbError(QStringLiteral("%1 holds no amounts in the national currency").arg(table));
}

// Example for 100 лв.: 100 / 1.95583 = 51.1292…, which is 5112.92 cents, rounded to 5113, giving
// 51.13.
double levaToEuro(double leva) {
    const double cents = std::round(leva / kLevaPerEuro * 100.0); // halves away from zero
    // The comparison also turns the negative zero left by rounding a tiny negative amount into
    // plain 0.
    return cents == 0.0 ? 0.0 : cents / 100.0;
}

// Example for 1 лв. = 0.511292… EUR: 511.29 thousandths floor to 511, and 51.1 cents rise to 52.
// So 0.52 EUR is owed, where levaToEuro would give 0.51.
double levaToEuroOwed(double leva) {
    if (leva < 0)
        return levaToEuro(leva);
    // The thousandths decide; the small allowance keeps an exact quotient (10,22 from 19,99) from
    // showing as 10,21999... and being raised a cent.
    const double thousandths = std::floor(leva / kLevaPerEuro * 1000.0 + 1e-6);
    const double cents = std::ceil(thousandths / 10.0);
    return cents == 0.0 ? 0.0 : cents / 100.0;
}

// Example: 241.52 EUR × 1.95583 = 472.372…, which is 47237.2 stotinki, rounded to 47237, giving
// 472.37 лв.
double euroToLeva(double euro) {
    const double stotinki = std::round(euro * kLevaPerEuro * 100.0); // halves away from zero
    return stotinki == 0.0 ? 0.0 : stotinki / 100.0;
}

// Equal codes return the amount unrounded. Otherwise only the target decides the direction:
// levaToEuro towards kEur, euroToLeva towards any other code.
double atFixedRate(double amount, int fromCurrency, int toCurrency) {
    if (fromCurrency == toCurrency)
        return amount;
    return toCurrency == kEur ? levaToEuro(amount) : euroToLeva(amount);
}

QString amountWithCurrency(double amount, int currency, bool levaBeside) {
    // Both printed figures come from this rounded amount, so the leva in brackets match the euro
    // actually printed.
    const double shown = roundMoney(amount);
    QString text = formatMoney(shown) + QLatin1Char(' ') + currencyText(currency);
    // The leva of the euro amount as printed, not of its unrounded value.
    if (levaBeside && currency == kEur)
        text += QStringLiteral(" (%1 %2)").arg(formatMoney(euroToLeva(shown)), currencyText(kLeva));
    return text;
}

// Examples: 0 rows give emptyListCurrency; 5 leva rows of 5 give leva; 2 of 5 give euro, mixed; 0
// of 5 give euro, not mixed. Only a real mix therefore calls for mixedTotalsNote.
TotalsCurrency totalsCurrency(qint64 levaRows, qint64 rows, int emptyListCurrency) {
    if (rows <= 0)
        return {emptyListCurrency, false};
    if (levaRows >= rows)
        return {kLeva, false};
    return {kEur, levaRows > 0};
}

QString fixedRateText() {
    // The Bulgarian locale with five decimals writes the rate with a decimal comma, as documents
    // print it.
    return QLocale(QLocale::Bulgarian).toString(kLevaPerEuro, 'f', 5);
}

QString mixedTotalsNote(const QDate& euroSince) {
    return QStringLiteral("Сумите преди %1 са в лева; общо в евро по курс %2.")
        .arg(euroSince.toString(QStringLiteral("dd.MM.yyyy")), fixedRateText());
}

double Money::in(int to) const {
    return atFixedRate(amount, currency, to);
}

// A NULL code is read as 0, and any code isCurrencyCode rejects becomes fallback. The amount
// itself goes through amountFromDb.
Money moneyFromDb(const QVariant& amount, const QVariant& currency, int fallback) {
    const int code = currency.isNull() ? 0 : currency.toInt();
    return {amountFromDb(amount), isCurrencyCode(code) ? code : fallback};
}

// The row's currency is computed by rowCurrencySql inside the query, so a mark outranks the date
// exactly as in lists and sums. No matching row yields NULL and then today's national currency; an
// unlisted table throws.
int rowCurrency(Database& db, const QString& table, const QVariant& key) {
    const std::optional<QDate> since = euroSince(db);
    for (const NationalAmountsTable& t : tablesInNationalCurrency()) {
        if (table.compare(QLatin1String(t.table), Qt::CaseInsensitive) != 0)
            continue;
        const QVariant code =
            db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :key")
                          .arg(rowCurrencySql(since, kNationalMark, QLatin1String(t.dateColumn)),
                               QLatin1String(t.table), QLatin1String(t.key)),
                      {{QStringLiteral("key"), key}});
        return code.isNull() ? nationalCurrencyOn(since, QDate::currentDate()) : code.toInt();
    }
    throw DbError(QStringLiteral("%1 holds no amounts in the national currency").arg(table));
}

// Two select columns, the amount and then the row's currency, in the order moneyFromDb takes them.
QString withCurrencySql(const std::optional<QDate>& euroSince, const QString& amount,
                        const QString& markColumn, const QString& dateColumn) {
    return QStringLiteral("%1, %2").arg(amount, rowCurrencySql(euroSince, markColumn, dateColumn));
}

// In lev mode every row is leva, so a plain sum serves. Otherwise each row in the other currency
// is converted unrounded: in a euro sum, 100 лв. adds 51.1292… rather than 51.13. The total can
// therefore differ by cents from adding up levaToEuro row by row.
QString sumInSql(const std::optional<QDate>& euroSince, int currency, const QString& amount,
                 const QString& markColumn, const QString& dateColumn) {
    if (!euroSince)
        return QStringLiteral("COALESCE(sum(%1), 0)").arg(amount);
    // Nine significant digits write the rate as 1.95583, with "." as decimal mark whatever the
    // regional settings.
    const QString rate = QString::number(kLevaPerEuro, 'g', 9);
    const QString converted = currency == kEur ? QStringLiteral("(%1) / %2").arg(amount, rate)
                                               : QStringLiteral("(%1) * %2").arg(amount, rate);
    return QStringLiteral("COALESCE(sum(CASE WHEN %1 = %2 THEN (%3) ELSE %4 END), 0)")
        .arg(rowCurrencySql(euroSince, markColumn, dateColumn))
        .arg(currency)
        .arg(amount, converted);
}

// A NULL date counts as euro, as in currencyOfDate. The column is compared with the first day
// written as ISO text.
QString nationalCurrencySql(const std::optional<QDate>& euroSince, const QString& dateColumn) {
    if (!euroSince)
        return QString::number(kLeva);
    // The day is written into the statement: a constant of this program, never typed by a user.
    return QStringLiteral("CASE WHEN %1 IS NULL OR %1 >= '%2' THEN %3 ELSE %4 END")
        .arg(dateColumn, euroSince->toString(Qt::ISODate))
        .arg(kEur)
        .arg(kLeva);
}

// The euro passes on any date, the lev only before the first day in euro, so a leva record dated
// on or after that day fails.
QString enteredCurrencySql(const std::optional<QDate>& euroSince, const QString& codeColumn,
                           const QString& dateColumn) {
    if (!euroSince)
        return QStringLiteral("%1 = %2").arg(codeColumn).arg(kLeva);
    return QStringLiteral("(%1 = %2 OR (%1 = %3 AND %4 < '%5'))")
        .arg(codeColumn)
        .arg(kEur)
        .arg(kLeva)
        .arg(dateColumn, euroSince->toString(Qt::ISODate));
}

// COALESCE lets a row's mark override what its date says. In lev mode marks are ignored and every
// row is leva.
QString rowCurrencySql(const std::optional<QDate>& euroSince, const QString& markColumn,
                       const QString& dateColumn) {
    if (!euroSince)
        return QString::number(kLeva);
    return QStringLiteral("COALESCE(%1, %2)")
        .arg(markColumn, nationalCurrencySql(euroSince, dateColumn));
}

// Leva rows are divided by the rate into euro, unrounded; all other rows pass through unchanged.
QString inNationalSql(const std::optional<QDate>& euroSince, const QString& amount,
                      const QString& markColumn, const QString& dateColumn) {
    if (!euroSince)
        return amount;
    return QStringLiteral("(CASE WHEN %1 = %2 THEN (%3) / %4 ELSE (%3) END)")
        .arg(rowCurrencySql(euroSince, markColumn, dateColumn))
        .arg(kLeva)
        .arg(amount)
        .arg(kLevaPerEuro, 0, 'g', 9);
}

// Summed over a list, this gives the levaRows that totalsCurrency takes. In lev mode every row
// counts.
QString inLevaSql(const std::optional<QDate>& euroSince, const QString& markColumn,
                  const QString& dateColumn) {
    if (!euroSince)
        return QStringLiteral("1");
    return QStringLiteral("(CASE WHEN %1 = %2 THEN 1 ELSE 0 END)")
        .arg(rowCurrencySql(euroSince, markColumn, dateColumn))
        .arg(kLeva);
}

} // namespace store
