#pragma once

namespace store {
struct Rates;
}

namespace sales {

// What selling count units at price (in priceCurrency) earns over the part's average purchase
// price inPrice (in purchaseCurrency): both taken to the national currency with the day's rates,
// the difference times the count, brought back into the purchase currency and rounded to
// hundredths. A sale below the purchase price gives a negative profit. Rates are read only for
// foreign currencies (std::invalid_argument when they are needed and missing).
double saleProfit(double inPrice, int purchaseCurrency, double price, int priceCurrency, int count,
                  const store::Rates& rates);

} // namespace sales
