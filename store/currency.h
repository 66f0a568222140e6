#pragma once

#include "store/currency_codes.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>

namespace store {

class Database;

// Whether the workshop works in leva only or also in dollars and euros (setting "Currency").
enum class CurrencyMode { LevaOnly = 0, ThreeCurrencies = 1 };

// One row of `valcourse`: what one dollar and one euro cost on a date, in the national currency
// of that date (leva before the euro, euro from its first day on, when the euro column is 1).
struct Rates {
    QDate date;
    double usd = 0;
    double eur = 0;
    int national = kLeva; // set from the date by the functions that read rates

    bool isValid() const { return usd > 0 && eur > 0; }
    // Units of the national currency per unit of the currency: 1 for the national one, the
    // fixed 1/1.95583 for the lev once the euro is national. Throws std::invalid_argument for an
    // unknown code or a rate that is not positive, so that no amount is ever multiplied or
    // divided by nonsense.
    double rate(int code) const;
};

// The dollar the rate dialog proposes on an empty table, in leva.
inline constexpr double kDefaultUsdRate = 1.7;

double toNational(double amount, int code, const Rates& rates);
double fromNational(double amount, int code, const Rates& rates);
// Through the national currency: from one currency into another with the same day's rates.
double convert(double amount, int fromCode, int toCode, const Rates& rates);

// The rate row of a date, if there is one.
std::optional<Rates> ratesOf(Database& db, const QDate& date);
// The row with the latest date, if any.
std::optional<Rates> latestRates(Database& db);
// Whether bringing an amount of that code into the national currency needs a rate typed for the
// day: not for the national currency itself, nor for the lev (fixed) once the euro is national.
bool needsRateRow(int code, int national);
// The rates a day has without a row: only the national currency itself and, once the euro is
// national, the lev at the fixed rate. For conversions that need no rate typed by anybody.
Rates fixedRates(Database& db, const QDate& date);
// The rates of a day for a record entered today, in the currency it is kept in (see
// store::entryCurrency): a delivery dated before the first day in euro but entered after the
// changeover is priced in euro, that day's dollar brought over at the fixed rate. The first
// gives nothing when the day has no row; the second has the fixed rates only.
std::optional<Rates> entryRatesOf(Database& db, const QDate& day);
Rates entryFixedRates(Database& db, const QDate& day);
// What the rate dialog offers for a new row of the given date: the latest row's rates (brought
// into the date's national currency at the fixed rate when the euro came between them), or the
// defaults on an empty table. The euro is always the fixed 1,95583 leva.
Rates proposedRates(Database& db, const QDate& date);

// The currencies a workshop may take or pay on a day, the national one first: "лв.", "USD",
// "EUR" while the lev is national; "EUR", "USD" once the euro is (the lev is offered nowhere).
QList<int> currenciesOffered(Database& db, const QDate& day = QDate::currentDate());
// The same for a known national currency.
QList<int> currenciesOfferedWith(int national);

// Why addRates refused a row before the database saw it.
class RateError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// An amount as it is offered on a day (a price proposed, a sum to pay back): in its own
// currency when that is offered, else (leva once the euro is national) in the national
// currency at the fixed rate, to the cent. An amount without a currency of its own is in the
// national one.
struct OfferedAmount {
    double amount = 0;
    int currency = 0;
};
OfferedAmount offeredAmount(Database& db, double amount, int currency,
                            const QDate& day = QDate::currentDate());

// Adds the rate row of rates.date. For a day in euro the euro column is 1 whatever was given,
// and only the dollar is checked. Throws RateError for a rate of 0 or below (nothing saved) and
// DbError when the engine refuses the row (for example, that date has a row already).
void addRates(Database& db, const Rates& rates);

} // namespace store
