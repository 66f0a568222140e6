#include "sales/sale_profit.h"

#include "store/currency.h"
#include "store/money.h"

namespace sales {

namespace {

double inLeva(double amount, int currency, const store::Rates& rates) {
    return currency == store::kLeva ? amount : store::toLeva(amount, currency, rates);
}

} // namespace

double saleProfit(double inPrice, int purchaseCurrency, double price, int priceCurrency, int count,
                  const store::Rates& rates) {
    const double leva =
        count * (inLeva(price, priceCurrency, rates) - inLeva(inPrice, purchaseCurrency, rates));
    const double profit =
        purchaseCurrency == store::kLeva ? leva : store::fromLeva(leva, purchaseCurrency, rates);
    return store::roundMoney(profit);
}

} // namespace sales
