/*
 * The prices are converted per unit before the difference is multiplied by count, and only the
 * final purchase-currency value is rounded.
 */
#include "sales/sale_profit.h"

#include "store/currency.h"
#include "store/money.h"

namespace sales {

double saleProfit(double inPrice, int purchaseCurrency, double price, int priceCurrency, int count,
                  const store::Rates& rates) {
    const double national = count * (store::toNational(price, priceCurrency, rates) -
                                     store::toNational(inPrice, purchaseCurrency, rates));
    return store::roundMoney(store::fromNational(national, purchaseCurrency, rates));
}

} // namespace sales
