#pragma once

#include "store/currency.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace store {
class Database;
}

// A sale of units of one part to a walk-in customer, paid in cash at the counter.
namespace sales {

struct CounterSale {
    qint64 partId = 0;
    double price = 0; // of one unit, in currency
    int currency = store::kLeva;
    int count = 1;
    QString serial{}; // the unit sold, for a part whose units carry serial numbers

    double total() const;
};

enum class CounterSaleRefusal {
    NotInStock, // the part, its units or the serial number were taken meanwhile
    NoRates,    // a foreign currency is involved and the day has no rates
};

// "Артикулът не е намерен в наличността!"
QString notInStockText();
// Why a sale in dollars or euros cannot be recorded without the day's rates.
QString noRatesText();

// Records the sale in one transaction: the money into the till ("Продажба"), the sale line, the
// day's profit in the part's purchase currency, and the units (and the serial number) out of
// stock. The stock is checked inside the transaction, so a unit another workstation sold
// meanwhile refuses the sale and nothing is written. rates are the day's; they are read only
// when a foreign currency is involved. Throws DbError when the database refuses a
// record (nothing is written then either).
std::optional<CounterSaleRefusal>
recordCounterSale(store::Database& db, const CounterSale& sale, int userId,
                  const std::optional<store::Rates>& rates,
                  const QDateTime& at = QDateTime::currentDateTime());

// The price of the part in another currency, through the national currency with the day's
// rates, to hundredths.
double priceIn(double price, int fromCurrency, int toCurrency, const store::Rates& rates);

} // namespace sales
