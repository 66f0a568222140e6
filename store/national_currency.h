#pragma once

#include "store/currency.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>
#include <span>

// Which currency the books are kept in: the lev, or the euro from a day on (see
// docs/euro-changeover.md). Every place that means "the national currency" asks here.
namespace store {

class Database;

// A table whose amounts carry no currency code: they are in the national currency of the row's
// date, unless the changeover marked the row (natVal) with the code it converted or kept it in.
struct NationalAmountsTable {
    const char* table;
    const char* key;
    const char* dateColumn;
};
std::span<const NationalAmountsTable> tablesInNationalCurrency();
inline const QString kNationalMark = QStringLiteral("natVal");

// The first day the euro was Bulgaria's currency.
inline const QDate kEuroIntroduced{2026, 1, 1};

// Leva for one euro, fixed by law.
inline constexpr double kLevaPerEuro = 1.95583;

// The row of `connect` that holds the first day in euro; no row: the books are in leva.
inline constexpr int kEuroSinceRow = 11;

// The first day in euro, if the workshop has moved to the euro. Read afresh on every call, so
// that an operation sees a changeover made meanwhile on another workstation.
std::optional<QDate> euroSince(Database& db);
// Writes the first day in euro; only the changeover and the choice at a new file's first start.
void setEuroSince(Database& db, const QDate& day);

// A database made since the euro came asks at its first start which currency to keep: until
// then it is in leva, with the question pending.
void markCurrencyChoicePending(Database& db);
bool currencyChoicePending(Database& db);
// The answer: leva (the question goes), or the euro from that day on.
void keepLeva(Database& db);

// The national currency's code on a day: the euro from its first day on, the lev before.
int nationalCurrencyOn(const std::optional<QDate>& euroSince, const QDate& day);
int nationalCurrency(Database& db, const QDate& day);
// Today's.
int nationalCurrency(Database& db);

// The mark (natVal) a row without a currency code of its own, dated `day`, needs for its
// amounts to read in `currency`: none when its date already says so, and none in lev mode. A
// row without a date reads in euro once the books are.
std::optional<int> nationalMarkFor(const std::optional<QDate>& euroSince, const QDate& day,
                                   int currency);

// The currency of a record entered on `today`, and the mark its row needs. Once the books are
// in euro (the first day in euro is today or earlier) it is in euro whatever date it bears: one
// dated before that day, entered after the changeover, is in euro as the till, the settings and
// the pickers are, and its row is marked euro. Otherwise its date says, and it needs no mark.
struct EntryCurrency {
    int code = kLeva;
    std::optional<int> mark{};
    // The mark as a bound value: NULL when the date says the currency.
    QVariant markValue() const;
};
EntryCurrency entryCurrency(const std::optional<QDate>& euroSince, const QDate& day,
                            const QDate& today);
// The same, reading the first day in euro: call it inside the operation's transaction.
EntryCurrency entryCurrency(Database& db, const QDate& day,
                            const QDate& today = QDate::currentDate());

// Writes an entry's mark on its row of one of tablesInNationalCurrency(), found by the table's
// key; nothing when the entry needs no mark. For inserts whose statement is shown as run.
void markEntry(Database& db, const QString& table, const QVariant& key, const EntryCurrency& entry);

// A leva amount in euro at the fixed rate, rounded half-up to the cent: 100 лв. = 51,13 EUR.
double levaToEuro(double leva);
// The same for what is owed to an employee: up to the next cent when the third decimal is above
// zero. Amounts the employee owes (below zero) are rounded half-up.
double levaToEuroOwed(double leva);

// An amount of leva or euro in the other of the two at the fixed rate, rounded half-up to the
// cent (as is when both are the same).
double atFixedRate(double amount, int fromCurrency, int toCurrency);

// A euro amount in leva at the fixed rate, rounded half-up to the stotinka: what the documents
// show beside their euro totals while the workshop wants both.
double euroToLeva(double euro);

// An amount and its currency as documents print it: "241,52 EUR", "472,37 лв.". With levaBeside,
// a euro amount is followed by its leva at the fixed rate: "241,52 EUR (472,37 лв.)".
QString amountWithCurrency(double amount, int currency, bool levaBeside = false);

// The currency a list's totals are in, from how many of its rows are in leva: the one every row
// is in, or, when they mix (a period that spans the first day in euro), the euro, the leva rows
// counted at the fixed rate. An empty list takes emptyListCurrency.
struct TotalsCurrency {
    int code = kLeva;
    bool mixed = false;
};
TotalsCurrency totalsCurrency(qint64 levaRows, qint64 rows, int emptyListCurrency);
// Under the totals of a list whose rows mix: "Сумите преди 01.01.2026 са в лева; общо в евро по
// курс 1,95583."
QString mixedTotalsNote(const QDate& euroSince);
// "1,95583"
QString fixedRateText();

// An amount as stored, with the currency it is in. Amounts read from stored rows travel as
// Money, so that a leva figure is never taken for euro once the books are in euro.
struct Money {
    double amount = 0;
    int currency = kLeva;

    // The amount in `currency` at the fixed rate (leva and euro only), half-up to the cent; as
    // is when it is already in it.
    double in(int currency) const;
};
// An amount and its currency read from a statement's two columns (a currency of NULL or 0, as
// rows from before the currencies were recorded have, is `fallback`).
Money moneyFromDb(const QVariant& amount, const QVariant& currency, int fallback = kLeva);

// The currency of the amounts of one row of a tablesInNationalCurrency() table, found by the
// table's key (its mark, else its date); the national currency of today when there is no such row.
int rowCurrency(Database& db, const QString& table, const QVariant& key);

// SQL for a select list: a national-amounts row's amount followed by its currency code (see
// rowCurrencySql), to be read back with moneyFromDb.
QString withCurrencySql(const std::optional<QDate>& euroSince, const QString& amount,
                        const QString& markColumn, const QString& dateColumn);

// SQL: the sum of such rows' amounts in `currency` (leva rows at the fixed rate once the books
// are in euro), or 0 for no rows. The euro rows of a sum in leva come back at the fixed rate too.
QString sumInSql(const std::optional<QDate>& euroSince, int currency, const QString& amount,
                 const QString& markColumn, const QString& dateColumn);

// SQL: the national currency's code on the day in a row's date column (1 in lev mode), for
// records that carry a code of their own but must be in the national currency of their day.
QString nationalCurrencySql(const std::optional<QDate>& euroSince, const QString& dateColumn);
// SQL: whether a record with a code of its own (the till, an account, the profit), dated in
// dateColumn, is in a currency the workshop could have entered it in: the national currency of
// its day, or the euro for one dated before the changeover but entered after it (see
// entryCurrency). In lev mode: the lev.
QString enteredCurrencySql(const std::optional<QDate>& euroSince, const QString& codeColumn,
                           const QString& dateColumn);
// SQL: the currency code of the amounts of a row that carries no code of its own, from its mark
// (natVal, set by the changeover on the rows it converted or kept) or else its date. In lev mode
// simply 1.
QString rowCurrencySql(const std::optional<QDate>& euroSince, const QString& markColumn,
                       const QString& dateColumn);
// SQL: such a row's amount in the currency of today's books (a lev amount in euro at the fixed
// rate once the books are in euro), for totals over a period that spans the changeover.
QString inNationalSql(const std::optional<QDate>& euroSince, const QString& amount,
                      const QString& markColumn, const QString& dateColumn);
// SQL: 1 for such a row in leva, else 0; summed, how many rows of a list are in leva.
QString inLevaSql(const std::optional<QDate>& euroSince, const QString& markColumn,
                  const QString& dateColumn);

} // namespace store
