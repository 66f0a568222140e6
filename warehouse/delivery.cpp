/*
 * Prepares and records deliveries of parts from a supplier. Helpers for the delivery window
 * propose a line from the last price, apply markup or supplier discount, convert currencies and
 * check each line. recordDelivery first checks the whole delivery. Then, inside one transaction,
 * it confirms every line's currencies are still taken by the books, adds units or serial units,
 * re-averages each part's purchase price, logs the delivery rows, and posts the supplier debt and
 * any cash payment. Totals are kept per currency in a three-slot array indexed by currency code
 * minus one.
 */
#include "warehouse/delivery.h"

#include "store/database.h"
#include "store/ledger.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "store/proposed_amounts.h"
#include "store/sql_values.h"
#include "store/transaction.h"
#include "warehouse/part_catalogue.h"
#include "warehouse/stock.h"
#include "warehouse/warehouse_settings.h"

#include <QSet>
#include <QSqlQuery>

namespace warehouse {

namespace {

using store::roundMoney;

QString shortDate(const QDate& date) {
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

// Reads one column of the lowest-id discount row for the maker and type, and a missing maker or
// type gives 0. The column name is spliced into the SQL; only the two literal names passed below
// reach it.
double discountColumn(store::Database& db, const char* column, std::optional<qint64> makerId,
                      std::optional<qint64> typeId) {
    if (!makerId || !typeId)
        return 0;
    return store::amountFromDb(db.scalar(
        QStringLiteral("SELECT %1 FROM discounts WHERE idMarka = :m AND idType = :t ORDER BY id")
            .arg(QString::fromLatin1(column)),
        {{QStringLiteral("m"), *makerId}, {QStringLiteral("t"), *typeId}}));
}

// A rate table is needed only when two currencies meet.
const store::Rates& needRates(const std::optional<store::Rates>& rates) {
    // Throws std::invalid_argument rather than DeliveryError, so a handler for DeliveryError alone
    // does not catch it.
    if (!rates)
        throw std::invalid_argument(
            QStringLiteral("Няма въведени курсове на валутите за датата на доставката!")
                .toStdString());
    return *rates;
}

// Serial numbers are one unit whatever their letter case.
QString serialKey(const QString& serial) {
    // " AB12 " and "ab12" give the same key.
    return serial.trimmed().toCaseFolded();
}

void checkLinesOfDelivery(const Delivery& delivery) {
    // Checks run in order and the first failure throws, naming the part. A delivery fails for
    // having no lines, a part entered twice, a count or purchase price not above zero, an unknown
    // currency code, a serial count unlike the count, or a serial repeated anywhere in the
    // delivery.
    if (delivery.lines.isEmpty())
        throw DeliveryError(QStringLiteral("Доставката няма редове!"));
    QSet<qint64> parts;
    QSet<QString> serials;
    for (const DeliveryLine& line : delivery.lines) {
        if (parts.contains(line.partId))
            throw DeliveryError(QStringLiteral("Частта „%1“ е въведена два пъти в описа на "
                                               "доставката!")
                                    .arg(line.part));
        parts.insert(line.partId);
        // !(inPrice > 0) also rejects NaN, which inPrice <= 0 would let through.
        if (line.count <= 0 || !(line.inPrice > 0))
            throw DeliveryError(QStringLiteral("Редът на „%1“ трябва да има положително "
                                               "количество и доставна цена!")
                                    .arg(line.part));
        if (!store::isCurrencyCode(line.ipId) || !store::isCurrencyCode(line.opId))
            throw DeliveryError(
                QStringLiteral("Редът на „%1“ е с непозната валута!").arg(line.part));
        // A line without serials may have any positive count. With serials the counts must match:
        // a count of 3 needs exactly 3 serials.
        if (!line.serials.isEmpty() && line.serials.size() != line.count)
            throw DeliveryError(QStringLiteral("Количеството на „%1“ се различава от броя на "
                                               "серийните му номера!")
                                    .arg(line.part));
        for (const QString& serial : line.serials) {
            if (serials.contains(serialKey(serial)))
                throw DeliveryError(
                    QStringLiteral("Сериен номер %1 е въведен два пъти в доставката!")
                        .arg(serial.trimmed()));
            serials.insert(serialKey(serial));
        }
    }
}

void recordLine(store::Database& db, const Delivery& delivery, const DeliveryLine& line) {
    const store::Binds partKey{{QStringLiteral("id"), line.partId}};
    // coalesce makes a NULL stock read as 0.
    QSqlQuery before = db.exec(
        QStringLiteral("SELECT coalesce(amnt, 0), inPrice, ipVal FROM parts WHERE id = :id"),
        partKey);
    if (!before.next())
        throw StockError(StockRefusal::UnknownPart);
    const int stock = before.value(0).toInt();
    const double stockPrice = store::amountFromDb(before.value(1));
    // Stock never delivered yet has its price in the national currency.
    const int stockCurrency =
        before.value(2).isNull() ? store::nationalCurrency(db) : before.value(2).toInt();
    // The average uses the stock held before this line's units are added, which is why it is
    // computed first.
    const double price = averagePurchasePrice(stock, stockPrice, stockCurrency, line.count,
                                              line.inPrice, line.ipId, delivery.rates);
    if (line.serials.isEmpty()) {
        addUnits(db, line.partId, line.count);
    } else {
        for (const QString& serial : line.serials) {
            // Each serial is checked against stock before it is added. A throw here ends
            // recordDelivery before its commit.
            if (serialNumberInStock(db, serial))
                throw DeliveryError(
                    QStringLiteral("Такъв сериен номер вече съществува в базата данни: %1")
                        .arg(serial.trimmed()));
            addSerialUnit(db, line.partId, serial);
        }
    }
    // The part takes the averaged purchase price in the line's currency. Its selling prices and
    // selling currency are overwritten by the line's.
    db.exec(QStringLiteral("UPDATE parts SET inPrice = :price, ipVal = :ipVal, "
                           "outPrice = :outPrice, salePrice = :salePrice, opVal = :opVal "
                           "WHERE id = :id"),
            {{QStringLiteral("price"), price},
             {QStringLiteral("ipVal"), line.ipId},
             {QStringLiteral("outPrice"), line.outPrice},
             {QStringLiteral("salePrice"), line.salePrice},
             {QStringLiteral("opVal"), line.opId},
             {QStringLiteral("id"), line.partId}});

    const QString insert =
        QStringLiteral("INSERT INTO sprDost (partID, Data, Price, idVal, amnt, serial, idDost) "
                       "VALUES (:part, :d, :price, :val, :amnt, :serial, :dost)");
    // The log keeps the line's own delivered price, rounded, not the averaged one.
    store::Binds record{{QStringLiteral("part"), line.partId},
                        {QStringLiteral("d"), delivery.date},
                        {QStringLiteral("price"), roundMoney(line.inPrice)},
                        {QStringLiteral("val"), line.ipId},
                        {QStringLiteral("amnt"), line.count},
                        // A line without serial numbers stores an empty text, not NULL.
                        {QStringLiteral("serial"), QStringLiteral("")},
                        {QStringLiteral("dost"), delivery.supplierId}};
    if (line.serials.isEmpty()) {
        db.exec(insert, record);
        return;
    }
    // With serials each unit gets its own row with amount 1 and its trimmed serial, and the other
    // binds are reused.
    record.insert(QStringLiteral("amnt"), 1);
    for (const QString& serial : line.serials) {
        record.insert(QStringLiteral("serial"), serial.trimmed());
        db.exec(insert, record);
    }
}

void postMoney(store::Database& db, const Delivery& delivery, const std::array<double, 3>& totals,
               Payment payment, int userId, const QDateTime& now) {
    // The debt arises on the delivery's date, also when the delivery is entered days later;
    // money paid now leaves the till today.
    const QString delivered = shortDate(delivery.date);
    // An invalid delivery date falls back to today. The time of entry is kept either way.
    const QDateTime deliveredAt(delivery.date.isValid() ? delivery.date : now.date(), now.time());
    // totals is indexed by code minus one, as recordDelivery fills it. A currency with a zero
    // total posts nothing.
    for (int currency = store::kLeva; currency <= store::kEur; ++currency) {
        const double sum = totals[currency - 1];
        if (sum == 0)
            continue;
        // Paying now posts the money out of the till and a payment against the debt, both dated
        // now. The delivery's debt is posted in every case. With a sum of 100, the debt gets +100
        // on the delivery date and -100 now, so the supplier nets to zero in that currency.
        if (payment == Payment::PaidNow) {
            store::postCash(db, {-sum, currency, delivery.caption(), userId}, now);
            store::postSupplierDebt(db,
                                    {-sum, currency,
                                     QStringLiteral("Плащане доставка от ") + delivered,
                                     static_cast<int>(delivery.supplierId)},
                                    now);
        }
        store::postSupplierDebt(db,
                                {sum, currency, QStringLiteral("Доставка от ") + delivered,
                                 static_cast<int>(delivery.supplierId)},
                                deliveredAt);
    }
}

} // namespace

QString Delivery::caption() const {
    return QStringLiteral("Доставка от ") + supplierName + QStringLiteral(" на ") + shortDate(date);
}

bool Delivery::hasPart(qint64 partId) const {
    return std::any_of(lines.cbegin(), lines.cend(),
                       [partId](const DeliveryLine& l) { return l.partId == partId; });
}

bool Delivery::hasSerial(const QString& serial) const {
    // The serial looked for is trimmed and matched against each line's serials without regard to
    // letter case.
    const QString wanted = serial.trimmed();
    return std::any_of(lines.cbegin(), lines.cend(), [&wanted](const DeliveryLine& l) {
        return l.serials.contains(wanted, Qt::CaseInsensitive);
    });
}

DeliveryError::DeliveryError(const QString& message) : std::runtime_error(message.toStdString()) {}

// Keeps the refused code and the code the books take, and builds the message from both.
DeliveryCurrencyChanged::DeliveryCurrencyChanged(int proposed, int current)
    : DeliveryError(store::proposedAmountsConvertedMessage(proposed, current)), proposed_(proposed),
      current_(current) {}

void requireCurrencyTaken(store::Database& db, int currency, const QDate& day, const QDate& today) {
    // The code the books take for that day decides which codes are offered. A line in any other
    // code throws.
    const int national = store::entryCurrency(db, day, today).code;
    if (!store::currenciesOfferedWith(national).contains(currency))
        throw DeliveryCurrencyChanged(currency, national);
}

// Only prices in the from code are converted at the fixed rate: the purchase price by ipId, the
// order and sale prices by opId. Other codes stay as they are.
void convertLines(Delivery& delivery, int from, int to) {
    for (DeliveryLine& line : delivery.lines) {
        if (line.ipId == from) {
            line.inPrice = store::atFixedRate(line.inPrice, from, to);
            line.ipId = to;
        }
        if (line.opId == from) {
            line.outPrice = store::atFixedRate(line.outPrice, from, to);
            line.salePrice = store::atFixedRate(line.salePrice, from, to);
            line.opId = to;
        }
    }
}

LastPrice lastPrice(store::Database& db, qint64 partId, qint64 supplierId) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT Price, idVal FROM sprDost "
                                         "WHERE partID = :p AND idDost = :d "
                                         "ORDER BY Data DESC, id DESC LIMIT 1"),
                          {{QStringLiteral("p"), partId}, {QStringLiteral("d"), supplierId}});
    // A part this supplier never delivered proposes 0 in the national currency.
    if (!q.next())
        return {0, store::nationalCurrency(db)};
    const store::OfferedAmount offered =
        store::offeredAmount(db, store::amountFromDb(q.value(0)), q.value(1).toInt());
    return {offered.amount, offered.currency};
}

DeliveryLine proposeLine(store::Database& db, const Part& part, qint64 supplierId,
                         const WarehouseSettings& settings) {
    // Only in three-currency mode do the line's currencies follow the last delivery and the part;
    // otherwise both are national.
    const bool threeCurrencies = settings.currency == store::CurrencyMode::ThreeCurrencies;
    const LastPrice last = lastPrice(db, part.id, supplierId);
    DeliveryLine line;
    line.partId = part.id;
    line.part = part.part;
    line.type = part.type;
    line.opis = part.opis;
    line.marka = part.maker;
    line.barcode = part.barcode;
    line.partNo = part.partNo;
    line.count = 1;
    const int national = store::nationalCurrency(db);
    line.inPrice = last.price;
    line.ipId = threeCurrencies ? last.currency : national;
    // A part with no order price takes the purchase currency for selling, and its order price
    // stays 0 to be entered.
    if (part.outPrice != 0) {
        line.outPrice = part.outPrice;
        // A stored selling code that is not a currency code falls back to the national one.
        line.opId = threeCurrencies && store::isCurrencyCode(part.opVal) ? part.opVal : national;
    } else {
        line.outPrice = 0;
        line.opId = line.ipId;
    }
    line.salePrice = part.salePrice;
    return line;
}

double supplierDiscount(store::Database& db, std::optional<qint64> makerId,
                        std::optional<qint64> typeId) {
    return discountColumn(db, "discDlvr", makerId, typeId);
}

double goodsDiscount(store::Database& db, std::optional<qint64> makerId,
                     std::optional<qint64> typeId) {
    return discountColumn(db, "discSale", makerId, typeId);
}

void changeSellingCurrency(DeliveryLine& line, int currency, const store::Rates& rates) {
    // Nothing changes when the currency is the same. Otherwise both prices are converted with the
    // rates and rounded.
    if (currency == line.opId)
        return;
    line.salePrice = roundMoney(store::convert(line.salePrice, line.opId, currency, rates));
    line.outPrice = roundMoney(store::convert(line.outPrice, line.opId, currency, rates));
    line.opId = currency;
}

void applyMarkup(DeliveryLine& line, double percent, const store::Rates& rates) {
    if (percent == 0)
        return;
    // The markup applies to the purchase price in its own currency, then converts into the selling
    // currency. A purchase price of 20 with 25 % gives 25, set as both the sale and the order
    // price.
    const double price = roundMoney(line.inPrice * (1 + percent / 100));
    const double selling = line.ipId == line.opId
                               ? price
                               : roundMoney(store::convert(price, line.ipId, line.opId, rates));
    line.salePrice = selling;
    line.outPrice = selling;
}

void applySupplierDiscount(DeliveryLine& line, double percent) {
    if (percent == 0)
        return;
    // Works back from the sale price, and the purchase currency becomes the selling one. A sale
    // price of 50 with 10 % gives a purchase price of 45.
    line.ipId = line.opId;
    line.inPrice = roundMoney(line.salePrice * (1 - percent / 100));
}

std::optional<LineProblem> checkLine(DeliveryLine& line, const store::Rates& rates,
                                     bool oneSellingPrice) {
    // The sale price is copied before any check, so it changes even when a problem is returned.
    if (oneSellingPrice)
        line.salePrice = line.outPrice;
    if (!(line.inPrice > 0))
        return LineProblem{LineField::InPrice,
                           QStringLiteral("Грешно въведени данни - доставната цена трябва да е "
                                          "положително число!")};
    if (line.count <= 0)
        return LineProblem{LineField::Count,
                           QStringLiteral("Грешно въведени данни - количеството трябва да е "
                                          "положително число!")};
    // Serials override the typed count, but only after the typed count has passed its own check.
    if (!line.serials.isEmpty())
        line.count = line.serials.size();
    if (!(line.outPrice > 0))
        return LineProblem{LineField::OutPrice,
                           QStringLiteral("Грешно въведени данни - цената в поръчка трябва да е "
                                          "положително число!")};
    if (!(line.salePrice > 0))
        return LineProblem{LineField::SalePrice,
                           QStringLiteral("Грешно въведени данни - продажната цена трябва да е "
                                          "положително число!")};
    // Prices are compared in the national currency, so codes that differ compare on one scale.
    // Both selling prices must be strictly above the purchase price.
    const double in = store::toNational(line.inPrice, line.ipId, rates);
    const double out = store::toNational(line.outPrice, line.opId, rates);
    const double sale = store::toNational(line.salePrice, line.opId, rates);
    if (!(out > in && sale > in))
        return LineProblem{LineField::InPrice,
                           QStringLiteral("Грешно въведени данни - доставната цена е по-голяма или "
                                          "равна на продажната или цената в поръчка!")};
    return std::nullopt;
}

double averagePurchasePrice(int stock, double stockPrice, int stockCurrency, int count,
                            double price, int currency, const std::optional<store::Rates>& rates) {
    // Stock is never below zero; were it so in old data, the delivered price alone counts.
    if (stock <= 0)
        return roundMoney(price);
    // Same currency: 4 in stock at 10 and 6 delivered at 15 give (6·15 + 4·10) / 10 = 13.
    if (stockCurrency == currency)
        return roundMoney((count * price + stockPrice * stock) / (count + stock));
    // Only mixed currencies need rates; without them needRates throws.
    const store::Rates& r = needRates(rates);
    const double national = (count * store::toNational(price, currency, r) +
                             stock * store::toNational(stockPrice, stockCurrency, r)) /
                            (count + stock);
    // The mean is formed in the national currency and returned in the delivered currency, which
    // recordLine stores as ipVal.
    return roundMoney(store::fromNational(national, currency, r));
}

bool changeSellingPrices(store::Database& db, qint64 partId, double outPrice, double salePrice,
                         int currency) {
    // Invalid prices or a bad currency code are refused without touching the database.
    if (!(outPrice > 0) || !(salePrice > 0) || !store::isCurrencyCode(currency))
        return false;
    // amnt > 0 limits the change to parts in stock.
    QSqlQuery changed = db.exec(QStringLiteral("UPDATE parts SET outPrice = :o, salePrice = :s, "
                                               "opVal = :v WHERE id = :id AND amnt > 0"),
                                {{QStringLiteral("o"), outPrice},
                                 {QStringLiteral("s"), salePrice},
                                 {QStringLiteral("v"), currency},
                                 {QStringLiteral("id"), partId}});
    // True only when exactly one row changed, so an unknown part or a part out of stock gives
    // false.
    return changed.numRowsAffected() == 1;
}

std::array<double, 3> recordDelivery(store::Database& db, const Delivery& delivery, Payment payment,
                                     int userId, const QDateTime& now,
                                     const std::function<void()>& lineDone) {
    // Validation runs before the transaction opens.
    checkLinesOfDelivery(delivery);
    std::array<double, 3> totals{0, 0, 0};
    // Every write below goes through this transaction and is committed only at the end; a throw
    // skips the commit.
    store::Transaction tx(db);
    // The currencies the books take are read here: a window left open while another workstation
    // moved the books to the euro still holds leva, which would price the parts and post the
    // debt in a currency the books no longer keep.
    for (const DeliveryLine& line : delivery.lines) {
        requireCurrencyTaken(db, line.ipId, delivery.date, now.date());
        requireCurrencyTaken(db, line.opId, delivery.date, now.date());
    }
    // Every line's currencies are checked before the first line is recorded, so a stale currency
    // throws before any stock changes.
    for (const DeliveryLine& line : delivery.lines) {
        recordLine(db, delivery, line);
        // Totals use the typed purchase price times the count, per purchase currency, not the
        // averaged price.
        totals[line.ipId - 1] += line.inPrice * line.count;
        // Called after each recorded line; an empty function is skipped.
        if (lineDone)
            lineDone();
    }
    postMoney(db, delivery, totals, payment, userId, now);
    tx.commit();
    return totals;
}

} // namespace warehouse
