#include "sales/sale_return.h"

#include "sales/goods_receipt.h"
#include "sales/sale_profit.h"
#include "store/currency.h"
#include "store/database.h"
#include "store/ledger.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "store/sql_values.h"
#include "store/transaction.h"
#include "warehouse/stock.h"

#include <QSqlQuery>

namespace sales {

namespace {

using Kind = ReturnRefusal::Kind;

QString dateText(const QDate& date) {
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

ReturnRefusal refusal(Kind kind) {
    const QString message = QStringLiteral("Съобщение");
    switch (kind) {
    case Kind::NotPositive:
        return {kind, message, QStringLiteral("Въведете положително количество!")};
    case Kind::MoreThanSold:
        return {kind, message,
                QStringLiteral("Не могат да се върнат повече бройки от продадените!")};
    case Kind::LineChanged:
        return {kind, message,
                QStringLiteral("Продажбата вече е върната или променена от друго работно място."
                               "\nВръщането не е записано; справката ще бъде обновена.")};
    case Kind::SerialInStock:
        return {kind, QStringLiteral("Грешка"), QStringLiteral("Такъв сериен номер съществува!")};
    case Kind::NoClient:
        return {kind, message,
                QStringLiteral("Продажбата няма клиент, чието задължение да бъде намалено.")};
    case Kind::RatesMissing:
        return {kind, message,
                QStringLiteral("Няма въведени курсове на валутите за днес: връщането не е "
                               "записано.")};
    case Kind::PartMissing:
        return {kind, message,
                QStringLiteral("Частта вече не е в номенклатурата: връщането не е записано.")};
    }
    return {kind, message, {}};
}

struct PurchasePrice {
    double inPrice = 0;
    int currency = 0;
};

// The part's average purchase price, in the national currency when its currency was never
// recorded.
std::optional<PurchasePrice> purchasePrice(store::Database& db, qint64 partId) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT inPrice, ipVal FROM parts WHERE id = :id"),
                          {{QStringLiteral("id"), partId}});
    if (!q.next())
        return std::nullopt;
    const int currency = q.value(1).toInt();
    return PurchasePrice{store::amountFromDb(q.value(0)),
                         store::isCurrencyCode(currency) ? currency : store::nationalCurrency(db)};
}

// A goods receipt not yet invoiced waits among the payments to be invoiced with its value in
// the national currency; the returned value comes off it, and a record that reaches nothing
// goes.
void lowerUninvoicedReceipt(store::Database& db, const SaleLine& line, double value) {
    if (!line.receiptNo || !line.hasClient())
        return;
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT id, suma FROM payNoFact "
                               "WHERE idClient = :c AND opis = :o ORDER BY id"),
                {{QStringLiteral("c"), *line.clientId},
                 {QStringLiteral("o"), receiptInvoicingText(*line.receiptNo, line.date)}});
    if (!q.next())
        return; // invoiced already: the invoice is corrected by its own means
    const QVariant id = q.value(0);
    const double rest = store::roundMoney(store::amountFromDb(q.value(1)) - value);
    if (rest <= 0)
        db.exec(QStringLiteral("DELETE FROM payNoFact WHERE id = :id"),
                {{QStringLiteral("id"), id}});
    else
        db.exec(QStringLiteral("UPDATE payNoFact SET suma = :s WHERE id = :id"),
                {{QStringLiteral("s"), rest}, {QStringLiteral("id"), id}});
}

// The profit the returned units posted when sold: their share of the line's stored profit, the
// line's last units taking what is left of it, so that a whole return takes the sale's profit
// back to nothing. The line keeps the share of the units it still holds. Lines sold before the
// profit was kept work it out as the sale did, from the part's average price today.
store::Money returnedProfit(store::Database& db, const SaleLine& line, int held, int count,
                            const PurchasePrice& purchase, const store::Rates& rates) {
    if (!line.profit)
        return {saleProfit(purchase.inPrice, purchase.currency, line.price, line.currency, count,
                           rates),
                purchase.currency};
    const double whole = line.profit->amount;
    const double share = count >= held ? whole : store::roundMoney(whole * count / held);
    if (count < held)
        db.exec(QStringLiteral("UPDATE sprSales SET profit = :p WHERE id = :id"),
                {{QStringLiteral("p"), store::roundMoney(whole - share)},
                 {QStringLiteral("id"), line.id}});
    return {share, line.profit->currency};
}

} // namespace

std::optional<SaleLine> loadSaleLine(store::Database& db, qint64 id) {
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT s.id, s.idPart, s.Data, s.Price, s.idVal, s.amnt, s.notes, "
                       "s.idClient, f.Name, s.RazpNo, s.profit, s.profitVal FROM sprSales s "
                       "LEFT JOIN firms f ON f.ID = s.idClient WHERE s.id = :id"),
        {{QStringLiteral("id"), id}});
    if (!q.next())
        return std::nullopt;
    SaleLine line;
    line.id = q.value(0).toLongLong();
    line.partId = q.value(1).toLongLong();
    line.date = store::dateFromDb(q.value(2));
    line.price = store::amountFromDb(q.value(3));
    line.currency = q.value(4).toInt();
    line.amount = q.value(5).toInt();
    line.serial = q.value(6).toString().trimmed();
    if (!q.value(7).isNull())
        line.clientId = q.value(7).toLongLong();
    line.clientName = q.value(8).toString();
    if (!q.value(9).isNull())
        line.receiptNo = q.value(9).toLongLong();
    if (!q.value(10).isNull() && store::isCurrencyCode(q.value(11).toInt()))
        line.profit = store::moneyFromDb(q.value(10), q.value(11));
    return line;
}

QString refundText() {
    return QStringLiteral("Връщане на сумата на клиента");
}

QString clientDebtText(const QString& client) {
    return QStringLiteral("Корекция на задължението на ") + client;
}

QString returnNote(const QDate& saleDate) {
    return QStringLiteral("Анулирана продажба от ") + dateText(saleDate);
}

QString receiptInvoicingText(qint64 receiptNo, const QDate& saleDate) {
    return unbilledReceiptText(receiptNo, saleDate);
}

double returnedAmount(const SaleLine& line, int count) {
    return store::roundMoney(count * line.price);
}

bool returnNeedsRates(store::Database& db, const SaleLine& line) {
    const int national = store::nationalCurrency(db);
    if (store::needsRateRow(line.currency, national))
        return true;
    const auto purchase = purchasePrice(db, line.partId);
    return purchase && store::needsRateRow(purchase->currency, national);
}

std::optional<ReturnRefusal> returnSale(store::Database& db, const SaleLine& seen, int count,
                                        Settlement settlement, int userId,
                                        const std::optional<store::Rates>& rates,
                                        const QDateTime& now) {
    if (count <= 0)
        return refusal(Kind::NotPositive);
    if (count > seen.amount)
        return refusal(Kind::MoreThanSold);
    if (settlement == Settlement::ClientDebt && !seen.hasClient())
        return refusal(Kind::NoClient);

    store::Transaction tx(db);
    // Another workstation may have taken the units back since the user saw the line.
    const QVariant held = db.scalar(QStringLiteral("SELECT amnt FROM sprSales WHERE id = :id"),
                                    {{QStringLiteral("id"), seen.id}});
    if (held.isNull() || held.toInt() < count)
        return refusal(Kind::LineChanged);
    const std::optional<SaleLine> line = loadSaleLine(db, seen.id);
    if (!line)
        return refusal(Kind::LineChanged);
    if (settlement == Settlement::ClientDebt && !line->hasClient())
        return refusal(Kind::NoClient);
    if (!line->serial.isEmpty() && warehouse::serialNumberInStock(db, line->serial))
        return refusal(Kind::SerialInStock);
    const std::optional<PurchasePrice> purchase = purchasePrice(db, line->partId);
    if (!purchase)
        return refusal(Kind::PartMissing);
    const int national = store::entryCurrency(db, now.date()).code;
    const bool converts = store::needsRateRow(line->currency, national) ||
                          store::needsRateRow(purchase->currency, national);
    if (converts && !(rates && rates->isValid()))
        return refusal(Kind::RatesMissing);
    if (!store::isCurrencyCode(line->currency))
        throw store::DbError(QStringLiteral("sale line %1 has no valid currency").arg(line->id));

    try {
        if (line->serial.isEmpty()) {
            warehouse::addUnits(db, line->partId, count);
        } else {
            warehouse::addSerialUnit(db, line->partId, line->serial);
            if (count > 1) // old lines may hold more than the one numbered unit
                warehouse::addUnits(db, line->partId, count - 1);
        }
    } catch (const warehouse::StockError&) {
        return refusal(Kind::PartMissing);
    }

    const double amount = returnedAmount(*line, count);
    const QString note = returnNote(line->date);
    // Paid back in the sale's currency; a sale in leva, once the books are in euro, in euro at
    // the fixed rate (the till and the accounts hold no leva any more).
    const bool levaIntoEuro = national == store::kEur && line->currency == store::kLeva;
    const double back = levaIntoEuro ? store::levaToEuro(amount) : amount;
    const int backCurrency = levaIntoEuro ? national : line->currency;
    if (settlement == Settlement::Refund)
        store::postCash(db, {-back, backCurrency, note, userId}, now);
    else
        store::postClientDebt(db, {-back, backCurrency, note, int(*line->clientId)}, now);

    if (held.toInt() == count)
        db.exec(QStringLiteral("DELETE FROM sprSales WHERE id = :id"),
                {{QStringLiteral("id"), line->id}});
    else
        db.exec(QStringLiteral("UPDATE sprSales SET amnt = amnt - :n WHERE id = :id"),
                {{QStringLiteral("n"), count}, {QStringLiteral("id"), line->id}});

    // The sale added its profit to the day it was made; the return takes it off today.
    const store::Rates today = rates.value_or(store::entryFixedRates(db, now.date()));
    const store::Money profit = returnedProfit(db, *line, held.toInt(), count, *purchase, today);
    // A profit posted in leva before the changeover comes off in euro at the fixed rate: the
    // profit book holds no leva after it.
    const int profitCurrency = profit.currency == store::kLeva ? national : profit.currency;
    const double taken = profit.in(profitCurrency);
    if (taken != 0)
        store::postProfit(db, store::ProfitSource::PartsSale, profitCurrency, -taken, now.date());

    // The receipt's record for invoicing holds its value at the sale day's rates, in euro once
    // the books are (the changeover converted every such record).
    const store::Rates saleDay = store::ratesOf(db, line->date).value_or(today);
    const store::Rates& valued = saleDay.isValid() ? saleDay : today;
    double value = store::toNational(amount, line->currency, valued);
    if (valued.national == store::kLeva && national == store::kEur)
        value = store::levaToEuro(value);
    lowerUninvoicedReceipt(db, *line, value);

    tx.commit();
    return std::nullopt;
}

} // namespace sales
