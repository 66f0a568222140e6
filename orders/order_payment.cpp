/*
 * Pays an order inside one transaction that payOrder commits only at the end. markPaid claims the
 * order with a conditional update. Only when exactly one row changed does payMethod go on: it
 * checks that the order still matches what the window loaded, then posts profit for labour, fee
 * and parts, and then the money and discount entries. Parts profit comes from own stock per
 * purchase currency and from the external warehouses. Last, it stores the order's own profit. A
 * throw before the commit leaves nothing written.
 */
#include "orders/order_payment.h"

#include "orders/external_store.h"
#include "store/database.h"
#include "store/ledger.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "store/sql_values.h"
#include "store/transaction.h"

#include <map>
#include <memory>

namespace orders {

using store::roundMoney;

namespace {

// Own-stock lines with their part's purchase price and currency.
const QString kStockLines = QStringLiteral(
    "SELECT l.priceLV, l.amnt, p.inPrice, p.ipVal FROM PartsInPor l "
    "LEFT JOIN parts p ON p.id = l.idPart "
    "WHERE l.idPor = :o AND l.idPart IS NOT NULL AND (l.microPart IS NULL OR l.microPart = '')");

// A part without a purchase currency was bought in the national currency.
int purchaseCurrency(const QVariant& ipVal, int national) {
    // Any value that isCurrencyCode rejects falls back to the national currency.
    const int code = ipVal.toInt();
    return store::isCurrencyCode(code) ? code : national;
}

// inNational sums the gains in the national currency. byCurrency sums the same gains converted
// back to each line's purchase currency, indexed by currency code.
struct PartsProfit {
    double inNational = 0; // counted in the order's profit
    double byCurrency[4] = {0, 0, 0, 0};
};

// Each line's gain is the charged price minus the purchase cost converted to national, times the
// amount. For example, a charge of 30, a cost of 20 and an amount of 2 add 20.
PartsProfit stockPartsProfit(store::Database& db, qint64 idPor, int national,
                             const std::optional<store::Rates>& rates) {
    PartsProfit p;
    // Used when no rates were given. Because of the throw below, only currencies that need no rate
    // row get here.
    const store::Rates fixed{QDate(), 0, 0, national};
    QSqlQuery q = db.exec(kStockLines, {{QStringLiteral("o"), idPor}});
    while (q.next()) {
        const int currency = purchaseCurrency(q.value(3), national);
        // Throws before any conversion, so a missing rate aborts the whole payment transaction.
        if (store::needsRateRow(currency, national) && !rates)
            throw std::invalid_argument(
                QStringLiteral("Няма въведени курсове на валутите за днес!").toStdString());
        // A part still bought in leva once the euro is national goes over at the fixed rate.
        const store::Rates& r = rates ? *rates : fixed;
        const double cost = store::toNational(store::amountFromDb(q.value(2)), currency, r);
        const double gain = (store::amountFromDb(q.value(0)) - cost) * q.value(1).toInt();
        p.inNational += gain;
        // Keeps the gain in the purchase currency, so payOrder can post parts profit per currency.
        p.byCurrency[currency] += store::fromNational(gain, currency, r);
    }
    return p;
}

// Lines from the external warehouse databases: the price charged minus the purchase price.
// A line whose database or goods cannot be read adds nothing.
std::optional<double> externalPartsProfit(store::Database& db, qint64 idPor,
                                          const QStringList& databases) {
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT priceLV, amnt, microBase, microPart FROM PartsInPor "
                               "WHERE idPor = :o AND microPart IS NOT NULL AND microPart <> ''"),
                {{QStringLiteral("o"), idPor}});
    // Each external database is opened once per call and reused for its later lines; the map owns
    // them until return.
    std::map<int, std::unique_ptr<ExternalStore>> opened;
    bool any = false;
    double profit = 0;
    while (q.next()) {
        any = true;
        const int index = q.value(2).toInt();
        try {
            // operator[] inserts an empty slot on first use. When the path is missing the slot
            // stays empty, so a later line with the same index tries the path again.
            auto& goodsDb = opened[index];
            if (!goodsDb) {
                const auto path = externalDatabasePath(databases, index);
                if (!path)
                    continue;
                goodsDb = std::make_unique<ExternalStore>(*path);
            }
            // A goods code that isn't found adds nothing.
            if (const auto goods = goodsDb->find(q.value(3).toString()))
                profit +=
                    (store::amountFromDb(q.value(0)) - goods->purchasePrice) * q.value(1).toInt();
        } catch (const ExternalStoreError&) {
        }
    }
    return any ? std::optional<double>(profit) : std::nullopt;
}

// The WHERE makes the update a claim: it changes the row only when the order is ready and not yet
// paid, so two workstations can't both pay it. paid is true only when exactly one row changed. The
// same update stores the final amounts and sets idClerk to 0.
void markPaid(store::Database& db, const PaymentInput& in, const QDate& today, bool& paid) {
    QSqlQuery changed = db.exec(
        QStringLiteral("UPDATE porychka SET payed = :t, payDate = :d, idClerk = 0, taksa = :f, "
                       "sumtrud = :l, sumparts = :p, sumall = :a WHERE idPor = :id "
                       "AND ready = :t AND (payed IS NULL OR payed = :no)"),
        {{QStringLiteral("t"), true},
         {QStringLiteral("d"), today},
         {QStringLiteral("f"), in.fee},
         {QStringLiteral("l"), in.labourClient},
         {QStringLiteral("p"), in.parts},
         {QStringLiteral("a"), in.amount},
         {QStringLiteral("id"), in.idPor},
         {QStringLiteral("no"), false}});
    paid = changed.numRowsAffected() == 1;
}

// Shows a step's status when someone listens.
struct Steps {
    // Holds a reference, so a Steps must not outlive the status it was built from.
    const StatusReport& status;
    void operator()(const char* text) const {
        if (status)
            status(QString::fromUtf8(text));
    }
};

// Nothing is booked for the money when the amount is zero or less. On account, the debt needs a
// client id and throws without one, which undoes the earlier steps; in cash, it goes to the till
// under the user. With a registered client, the payment is also recorded as waiting for an
// invoice. A positive discount is booked as an expense, and a negative one as income of its
// absolute value.
void postMoney(store::Database& db, const PaymentInput& in, int national, const QDateTime& now,
               const Steps& step) {
    const QString number = QString::number(in.idPor);
    if (in.amount > 0) {
        step(in.method == PayMethod::Account ? "Запис на задължение" : "Запис в касата");
        if (in.method == PayMethod::Account) {
            if (!in.clientId)
                throw store::DbError(
                    QStringLiteral("A payment on account needs a registered client"));
            store::postClientDebt(
                db,
                {in.amount, national, QStringLiteral("От поръчка №") + number, int(*in.clientId)},
                now);
        } else {
            store::postCash(
                db, {in.amount, national, QStringLiteral("Плащане поръчка №") + number, in.userId},
                now);
        }
        if (in.clientId) {
            step("Запис за фактури");
            store::postUnbilledPayment(
                db,
                {*in.clientId, in.amount, QStringLiteral("Ремонт - сервизна поръчка No ") + number},
                now.date());
        }
    }
    const QString notes = in.clientNames + QStringLiteral(" - поръчка ") + in.orderNumberText;
    if (in.discount > 0) {
        step("Запис в разходите");
        store::postExpense(db, QStringLiteral("Отстъпки в поръчки"), in.discount, notes,
                           now.date());
    } else if (in.discount < 0) {
        step("Запис в приходите");
        store::postIncome(db, QStringLiteral("Корекции в поръчки"), -in.discount, notes,
                          now.date());
    }
}

} // namespace

// True at once for three-currency work. Otherwise, true when any own-stock line's purchase
// currency needs a rate row against the national currency.
bool paymentNeedsRates(store::Database& db, qint64 idPor, bool foreignCurrencies) {
    if (foreignCurrencies)
        return true;
    const int national = store::nationalCurrency(db);
    QSqlQuery q = db.exec(kStockLines, {{QStringLiteral("o"), idPor}});
    while (q.next()) {
        if (store::needsRateRow(purchaseCurrency(q.value(3), national), national))
            return true;
    }
    return false;
}

PaymentResult payOrder(store::Database& db, const PaymentInput& in, const QDateTime& now,
                       const StatusReport& status) {
    const QDate today = now.date();
    const Steps step{status};
    // Every write below is inside this transaction; a throw before the commit leaves nothing
    // written.
    store::Transaction tx(db);
    // The order's money is in the currency the payment is made in: euro once the books are.
    const int national = store::entryCurrency(db, today).code;
    PaymentResult result;
    step("Редакция поръчка");
    markPaid(db, in, today, result.paid);
    // markPaid changed nothing, so returning here writes nothing.
    if (!result.paid)
        return result;
    // These checks run after the claim, inside the transaction, so a mismatch throws and undoes
    // the paid mark too.
    requireOrderCurrency(db, in.idPor, in.currency);
    requireOrderType(db, in.idPor, in.orderType);
    requireOrderLines(db, in.idPor, in.lines);

    step("Запис печалба");
    // What the client pays minus the technician's share: 50 charged with 30 to the clerk gives 20.
    // A negative value is posted too.
    const double labour = in.labourClient - in.labourClerk;
    if (labour != 0)
        store::postProfit(db, store::ProfitSource::LabourInOrders, national, roundMoney(labour),
                          today);
    if (in.fee > 0)
        store::postProfit(db, store::ProfitSource::OrderFees, national, in.fee, today);
    double total = labour + in.fee;

    step("Печалба от части");
    const PartsProfit stock = stockPartsProfit(db, in.idPor, national, in.rates);
    total += stock.inNational;
    total = roundMoney(total);
    // Posts only these three currency codes, each rounded, and skips any that rounds to zero.
    for (const int currency : {store::kLeva, store::kUsd, store::kEur}) {
        const double amount = roundMoney(stock.byCurrency[currency]);
        if (amount != 0)
            store::postProfit(db, store::ProfitSource::PartsInOrders, currency, amount, today);
    }
    if (const auto external = externalPartsProfit(db, in.idPor, in.externalDatabases)) {
        const double amount = roundMoney(*external);
        store::postProfit(db, store::ProfitSource::PartsInOrders, national, amount, today);
        total += amount;
    }

    postMoney(db, in, national, now, step);

    step("Запис печалбата за поръчката");
    // For example, labour 20, fee 5, stock parts 12.5 and external parts 10 give 47.5. A discount
    // of 7.5 then stores a profit of 40.
    result.profit = roundMoney(total - in.discount);
    db.exec(QStringLiteral("UPDATE porychka SET Pech = :p WHERE idPor = :id"),
            {{QStringLiteral("p"), result.profit}, {QStringLiteral("id"), in.idPor}});
    tx.commit();
    return result;
}

QString alreadyPaidText(qint64 idPor) {
    return QStringLiteral("Поръчка  №%1 вече е платена!").arg(idPor);
}

QString notReadyText(qint64 idPor) {
    return QStringLiteral("Поръчка  №%1 не е готова!").arg(idPor);
}

} // namespace orders
