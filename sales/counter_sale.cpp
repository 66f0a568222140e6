/*
 * Records a counter sale, and supplies its refusal texts and the price conversion the sale window
 * uses. recordCounterSale opens a transaction and checks the part's stock again inside it. It then
 * works out the profit, takes the units, posts the cash and writes the sprSales line and the day's
 * profit. It commits only as its last step, so every refusal returns before the commit.
 */
#include "sales/counter_sale.h"

#include "sales/sale_profit.h"
#include "store/currency.h"
#include "store/database.h"
#include "store/ledger.h"
#include "store/money.h"
#include "store/transaction.h"
#include "warehouse/part_catalogue.h"
#include "warehouse/stock.h"

#include <stdexcept>

namespace sales {

double CounterSale::total() const {
    // The total is rounded to money, e.g. 3 units at 2.50 give 7.50.
    return store::roundMoney(count * price);
}

QString notInStockText() {
    return QStringLiteral("Артикулът не е намерен в наличността!");
}

QString noRatesText() {
    return QStringLiteral("Няма въведени курсове на валутите за днес!");
}

namespace {

void takeFromStock(store::Database& db, const CounterSale& sale) {
    // Units without a number only: every serial-numbered unit keeps a unit in the count.
    if (sale.serial.isEmpty())
        warehouse::takePlainUnits(db, sale.partId, sale.count);
    else
        warehouse::takeSerialUnit(db, sale.partId, sale.serial);
}

} // namespace

std::optional<CounterSaleRefusal> recordCounterSale(store::Database& db, const CounterSale& sale,
                                                    int userId,
                                                    const std::optional<store::Rates>& rates,
                                                    const QDateTime& at) {
    store::Transaction tx(db);
    const std::optional<warehouse::Part> part = warehouse::loadPart(db, sale.partId);
    // A missing part, a count of 0 or less, or a count above the units in stock all count as
    // NotInStock.
    if (!part || part->amnt < sale.count || sale.count <= 0)
        return CounterSaleRefusal::NotInStock;
    double profit = 0;
    try {
        // saleProfit reports missing rates with std::invalid_argument, and this becomes NoRates
        // before the stock is touched.
        profit = saleProfit(part->inPrice, part->ipVal, sale.price, sale.currency, sale.count,
                            rates.value_or(store::entryFixedRates(db, at.date())));
    } catch (const std::invalid_argument&) {
        return CounterSaleRefusal::NoRates;
    }
    try {
        // The stock is taken only after the profit is known, so a NoRates refusal leaves the stock
        // as it was.
        takeFromStock(db, sale);
    } catch (const warehouse::StockError&) {
        return CounterSaleRefusal::NotInStock;
    }
    // The till gets the rounded total in the currency the customer paid.
    store::postCash(db, {sale.total(), sale.currency, QStringLiteral("Продажба"), userId}, at);
    db.exec(QStringLiteral("INSERT INTO sprSales (idPart, Data, Price, idVal, amnt, notes, "
                           "profit, profitVal) VALUES (:part, :d, :price, :val, :amnt, :sn, "
                           ":profit, :profitVal)"),
            {{QStringLiteral("part"), sale.partId},
             {QStringLiteral("d"), at.date()},
             {QStringLiteral("price"), store::roundMoney(sale.price)},
             {QStringLiteral("val"), sale.currency},
             {QStringLiteral("amnt"), sale.count},
             {QStringLiteral("sn"), sale.serial},
             {QStringLiteral("profit"), profit},
             {QStringLiteral("profitVal"), part->ipVal}});
    // The profit is posted in the part's purchase currency (ipVal), the same currency stored as
    // profitVal on the sale line.
    store::postProfit(db, store::ProfitSource::PartsSale, part->ipVal, profit, at.date());
    tx.commit();
    return std::nullopt;
}

double priceIn(double price, int fromCurrency, int toCurrency, const store::Rates& rates) {
    // The same currency needs no rates: the price is only rounded to hundredths.
    if (fromCurrency == toCurrency)
        return store::roundMoney(price);
    return store::roundMoney(store::convert(price, fromCurrency, toCurrency, rates));
}

} // namespace sales
