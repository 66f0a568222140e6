/*
 * Keeps a repair order's booked work and money in step in the database: part lines from own stock
 * or from an external goods database, labour lines, and the order's stored totals. Every line
 * change runs in one transaction that first claims the order row with claimOrder, then checks that
 * the currency and order type the window priced with still hold, changes lines and stock, and
 * rewrites the totals through storeTotals before committing. OrderMoney derives discount and
 * amount from parts, labour, fee and the client's percentages, and currentMoney rebuilds it from
 * the stored lines. The external goods database is written after this database's rows, and its
 * change is undone when the commit throws.
 */
#include "orders/order_work.h"

#include "invoicing/client_firms.h"
#include "orders/external_store.h"
#include "orders/order_payment.h"
#include "orders/order_ready.h"
#include "orders/order_texts.h"
#include "shell/business_settings.h"
#include "store/database.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "store/proposed_amounts.h"
#include "store/sql_helpers.h"
#include "store/sql_values.h"
#include "store/transaction.h"
#include "warehouse/part_catalogue.h"
#include "warehouse/stock.h"

#include <cmath>

namespace orders {

using store::roundMoney;

// Returns nullopt when no row has the id. The currency column is computed by rowCurrencySql from
// the order's PorDate and the euro switch date, so an order keeps the currency of its own date;
// the value indexes below follow the SELECT's column order.
std::optional<OrderHead> loadOrderHead(store::Database& db, qint64 idPor) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT idPor, typeWarr, clientnames, idClerk, taksa, "
                                         "sumall, ready, payed, porState, %1 FROM porychka "
                                         "WHERE idPor = :id")
                              .arg(store::rowCurrencySql(store::euroSince(db), store::kNationalMark,
                                                         QStringLiteral("PorDate"))),
                          {{QStringLiteral("id"), idPor}});
    if (!q.next())
        return std::nullopt;
    OrderHead h;
    h.id = q.value(0).toLongLong();
    h.type = q.value(1).toInt(); // null reads as 0
    h.clientNames = q.value(2).toString();
    h.idClerk = q.value(3).toLongLong();
    h.taksa = store::amountFromDb(q.value(4));
    h.sumAll = store::amountFromDb(q.value(5));
    h.ready = store::boolFromDb(q.value(6));
    h.payed = store::boolFromDb(q.value(7));
    h.porState = q.value(8).toInt();
    h.currency = q.value(9).toInt();
    return h;
}

// Keeps both currency codes so that a caller can tell what the window assumed and what the order
// holds now.
OrderCurrencyChanged::OrderCurrencyChanged(int proposed, int current)
    : store::DbError(store::proposedAmountsConvertedMessage(proposed, current)),
      proposed_(proposed), current_(current) {}

// An empty proposal skips the check. A missing order passes here; every caller shown claims the
// order first, which already refuses a missing one.
void requireOrderCurrency(store::Database& db, qint64 idPor, const std::optional<int>& proposed) {
    if (!proposed)
        return;
    const auto head = loadOrderHead(db, idPor);
    if (head && head->currency != *proposed)
        throw OrderCurrencyChanged(*proposed, head->currency);
}

OrderTypeChanged::OrderTypeChanged(qint64 idPor, int proposed, int current)
    : store::DbError(
          QStringLiteral("Междувременно видът на поръчка №%1 е променен от „%2“ на „%3“ (на друго "
                         "работно място). Нищо не е записано: сумите в прозореца бяха за "
                         "предишния вид.\nПрегледайте поръчката и опитайте отново.")
              .arg(idPor)
              .arg(registerTypeText(proposed), registerTypeText(current))),
      proposed_(proposed), current_(current) {}

// Same pattern as requireOrderCurrency, for the order type; a type change matters because only
// type 0 orders charge a fee and price their parts.
void requireOrderType(store::Database& db, qint64 idPor, const std::optional<int>& proposed) {
    if (!proposed)
        return;
    const auto head = loadOrderHead(db, idPor);
    if (head && head->type != *proposed)
        throw OrderTypeChanged(idPor, *proposed, head->type);
}

// The checks run in a fixed order: missing, then paid, then the stage's own rule. For example, an
// order that is both ready and paid, asked about for InWork, gets the paid text rather than the
// already-reported one. Returns nullopt when the head fits the stage.
std::optional<QString> stageRefusal(const std::optional<OrderHead>& head, qint64 idPor,
                                    OrderStage stage) {
    if (!head)
        return QStringLiteral("Няма поръчка с номер %1!").arg(idPor);
    if (head->payed) // the last stage, and the one the user most needs to hear of
        return alreadyPaidText(idPor);
    if (stage == OrderStage::InWork && head->ready)
        return alreadyReportedText(idPor);
    if (stage == OrderStage::ReadyUnpaid && !head->ready)
        return notReadyText(idPor);
    return std::nullopt;
}

// Claims by a no-op UPDATE whose WHERE holds the stage rule: InWork needs ready null or false,
// ReadyUnpaid needs ready true, and both need payed null or false. A non-empty consequence is
// appended to the refusal text on its own line.
void claimOrder(store::Database& db, qint64 idPor, OrderStage stage, const QString& consequence) {
    // The :no bind serves both the ready and the payed clauses; :yes is added only for
    // ReadyUnpaid, because the InWork text has no :yes placeholder.
    store::Binds binds{{QStringLiteral("id"), idPor}, {QStringLiteral("no"), false}};
    QString ready = QStringLiteral("(ready IS NULL OR ready = :no)");
    if (stage == OrderStage::ReadyUnpaid) {
        ready = QStringLiteral("ready = :yes");
        binds.insert(QStringLiteral("yes"), true);
    }
    // Writing the row, even with its own value, makes another workstation's ready, payment or
    // restore of this order wait until our transaction ends.
    QSqlQuery held = db.exec(QStringLiteral("UPDATE porychka SET porState = porState "
                                            "WHERE idPor = :id AND ") +
                                 ready + QStringLiteral(" AND (payed IS NULL OR payed = :no)"),
                             binds);
    // Any count other than one row is treated as a refusal.
    if (held.numRowsAffected() == 1)
        return;
    // The order is reloaded only to explain the refusal; if the reloaded head fits the stage after
    // all, the generic changed-order text is used.
    const QString why = stageRefusal(loadOrderHead(db, idPor), idPor, stage)
                            .value_or(QStringLiteral("Поръчка  №%1 е променена!").arg(idPor));
    throw OrderStateRefused(consequence.isEmpty() ? why : why + QLatin1Char('\n') + consequence);
}

QString changeNotStoredText() {
    return QStringLiteral("Промяната не е записана.");
}

// min(id) is null only when no externals row for the order is still out (back null or false), so
// any such row makes this true.
bool sentToOutsideService(store::Database& db, qint64 idPor) {
    return !db.scalar(QStringLiteral("SELECT min(id) FROM externals "
                                     "WHERE idPor = :id AND (back IS NULL OR back = :no)"),
                      {{QStringLiteral("id"), idPor}, {QStringLiteral("no"), false}})
                .isNull();
}

// A client with no matching firm gets default-constructed discounts; negative firm reductions are
// raised to 0, so a discount never raises the price.
ClientDiscounts clientDiscounts(store::Database& db, const QString& clientName) {
    ClientDiscounts d;
    const auto firm = invoicing::findFirmByName(db, clientName);
    if (!firm)
        return d;
    d.firmId = firm->id;
    d.parts = std::max(0.0, firm->reduction);
    d.jobs = std::max(0.0, firm->reductJobs);
    return d;
}

// amount is first set to gross() only to test it: with zero or negative gross, or in parts-only
// mode, the discount is cleared and disabled. Otherwise the discount is taken from parts and
// client labour only, never from the fee. Example: parts 100 at 10% and labour 50 at 20% give
// discount 10 + 10 = 20, and amount = gross() - 20.
void OrderMoney::feeChanged(bool partsOnly) {
    amount = gross();
    if (amount <= 0 || partsOnly) {
        discount = 0;
        discountEnabled = false;
    } else {
        discountEnabled = true;
        discount = roundMoney(parts * discParts / 100 + labourClient * discJobs / 100);
    }
    amount = roundMoney(gross() - discount);
}

// A typed discount is taken as it stands and the amount follows it; the percentages are not
// recomputed.
void OrderMoney::discountTyped(double value) {
    discount = value;
    amount = roundMoney(gross() - discount);
}

// The inverse of discountTyped: if gross() is 150 and 140 is typed, discount becomes 10.
void OrderMoney::amountTyped(double value) {
    amount = value;
    discount = roundMoney(gross() - amount);
}

// Each discount is rounded before it is subtracted, and the fee is never discounted. Example: fee
// 5, parts 100 at 10% and labour 50 at 20% give 5 + 90 + 40 = 135.
double OrderMoney::discountedTotal() const {
    return fee + (parts - roundMoney(parts * discParts / 100)) +
           (labourClient - roundMoney(labourClient * discJobs / 100));
}

// The sum of price times quantity over the order's part lines; sumOrZero gives the value for an
// order without lines.
double partsTotal(store::Database& db, qint64 idPor) {
    return roundMoney(store::sumOrZero(
        db, QStringLiteral("SELECT sum(priceLV * amnt) FROM PartsInPor WHERE idPor = :id"),
        {{QStringLiteral("id"), idPor}}));
}

// Labour is read first and the parts total is then filled into the same struct.
WorkTotals workTotals(store::Database& db, qint64 idPor) {
    WorkTotals t = labourTotals(db, idPor);
    t.parts = partsTotal(db, idPor);
    return t;
}

// Pr1 holds the client's price and Pr2 the technician's amount, as addLabourLine writes them. A
// sum query always yields one row, so an order without lines reaches amountFromDb with null sums.
WorkTotals labourTotals(store::Database& db, qint64 idPor) {
    const store::Binds id{{QStringLiteral("id"), idPor}};
    WorkTotals t;
    QSqlQuery q = db.exec(QStringLiteral("SELECT sum(Pr1), sum(Pr2) FROM Jobs_In_Por "
                                         "WHERE idPor = :id"),
                          id);
    if (q.next()) {
        t.labourClient = roundMoney(store::amountFromDb(q.value(0)));
        t.labourClerk = roundMoney(store::amountFromDb(q.value(1)));
    }
    return t;
}

OrderLinesChanged::OrderLinesChanged(qint64 idPor)
    : store::DbError(QStringLiteral("Междувременно редовете на поръчка №%1 са променени (на друго "
                                    "работно място). Нищо не е записано: прозорецът показва "
                                    "редовете и сумите, както са сега.\nПрегледайте ги и "
                                    "потвърдете отново.")
                         .arg(idPor)) {}

// Compares the totals the window showed with the stored lines, allowing a difference below 0.005.
// For example, 0.004 passes and 0.01 throws. An empty shown value skips the check.
void requireOrderLines(store::Database& db, qint64 idPor, const std::optional<WorkTotals>& shown) {
    if (!shown)
        return;
    const WorkTotals now = workTotals(db, idPor);
    const auto differs = [](double a, double b) { return std::abs(a - b) >= 0.005; };
    if (differs(now.parts, shown->parts) || differs(now.labourClient, shown->labourClient) ||
        differs(now.labourClerk, shown->labourClerk))
        throw OrderLinesChanged(idPor);
}

// feeChanged sets discount and amount from the stored lines and the context; labourClerk is
// carried along, although it does not enter the discount.
OrderMoney currentMoney(store::Database& db, qint64 idPor, const MoneyContext& context) {
    const WorkTotals t = workTotals(db, idPor);
    OrderMoney m;
    m.parts = t.parts;
    m.labourClient = t.labourClient;
    m.labourClerk = t.labourClerk;
    m.fee = context.fee;
    m.discParts = context.discParts;
    m.discJobs = context.discJobs;
    m.feeChanged(context.partsOnly);
    return m;
}

namespace {

QString lineGoneText() {
    return QStringLiteral("Този ред вече е премахнат от поръчката!");
}

// A unit without a serial number is written with an empty text, never null (a null QString
// would be bound as null).
QVariant serialText(const QString& serial) {
    return serial.isEmpty() ? QVariant(QStringLiteral("")) : QVariant(serial);
}

// The order's totals follow its lines in the same transaction as the line change.
OrderMoney storeTotals(store::Database& db, qint64 idPor, const MoneyContext& context) {
    // sumtrud receives the client labour total and sumall the amount after the discount. Because
    // it runs inside the caller's transaction, the totals commit or roll back together with the
    // line change.
    const OrderMoney m = currentMoney(db, idPor, context);
    db.exec(QStringLiteral("UPDATE porychka SET sumparts = :p, sumtrud = :t, sumall = :a "
                           "WHERE idPor = :id"),
            {{QStringLiteral("p"), m.parts},
             {QStringLiteral("t"), m.labourClient},
             {QStringLiteral("a"), m.amount},
             {QStringLiteral("id"), idPor}});
    return m;
}

// The amount is negative when units go into an order and positive when they come back. date and
// chas both come from the same now.
void recordMove(store::Database& db, qint64 partId, int userId, int amount, const QString& serial,
                qint64 idPor, const QDateTime& now) {
    db.exec(
        QStringLiteral("INSERT INTO Part_Moves (idPart, idClerk, amnt, serial, data, chas, idPor) "
                       "VALUES (:p, :u, :a, :s, :d, :c, :o)"),
        {{QStringLiteral("p"), partId},
         {QStringLiteral("u"), userId},
         {QStringLiteral("a"), amount},
         {QStringLiteral("s"), serialText(serial)},
         {QStringLiteral("d"), now.date()},
         {QStringLiteral("c"), now},
         {QStringLiteral("o"), idPor}});
}

// An own-stock line stores its serial number, an empty text for a part without; a line of
// the external warehouse has none (null).
void insertPartLine(store::Database& db, qint64 idPor, const QVariant& partId, int quantity,
                    double price, const QVariant& serial, const QVariant& base,
                    const QVariant& good) {
    // New lines start with closed false. The own-stock and external callers fill opposite columns:
    // idPart and serial, or microBase and microPart.
    db.exec(QStringLiteral("INSERT INTO PartsInPor (idPor, idPart, amnt, priceLV, closed, serial, "
                           "microBase, microPart) VALUES (:o, :p, :a, :pr, :c, :s, :b, :g)"),
            {{QStringLiteral("o"), idPor},
             {QStringLiteral("p"), partId},
             {QStringLiteral("a"), quantity},
             {QStringLiteral("pr"), price},
             {QStringLiteral("c"), false},
             {QStringLiteral("s"), serial},
             {QStringLiteral("b"), base},
             {QStringLiteral("g"), good}});
}

} // namespace

// Claims the order for InWork inside its own transaction. The stored total comes from
// discountedTotal rather than feeChanged, so no discount-enabling rule applies and labourClerk is
// left out. Returns the same rounded total that is written to sumall.
double storeReportOpening(store::Database& db, qint64 idPor, const ClientDiscounts& discounts) {
    store::Transaction tx(db);
    claimOrder(db, idPor, OrderStage::InWork);
    const auto head = loadOrderHead(db, idPor);
    // An unpaid order charges no fee; storing the default one would show an amount nobody pays.
    // The fee as the settings hold it now: a copy loaded before the books moved to the euro
    // holds leva.
    const double fee = head && head->type != 0 ? 0 : shell::BusinessSettings::load(db).serviceFee();
    const WorkTotals t = workTotals(db, idPor);
    OrderMoney m;
    m.parts = t.parts;
    m.labourClient = t.labourClient;
    m.fee = fee;
    m.discParts = discounts.parts;
    m.discJobs = discounts.jobs;
    // Example: fee 0 on a non-zero type order, with parts 40 at 5% and labour 60 at 0%, gives 38 +
    // 60 = 98.
    const double total = roundMoney(m.discountedTotal());
    db.exec(
        QStringLiteral("UPDATE porychka SET taksa = :f, sumall = :a WHERE idPor = :id"),
        {{QStringLiteral("f"), fee}, {QStringLiteral("a"), total}, {QStringLiteral("id"), idPor}});
    tx.commit();
    return total;
}

// Returns the price of the earliest line of that part in the order, or nullopt when the order has
// none. addStockPart merges plain units into the earliest serial-less line without changing its
// price.
std::optional<double> existingLinePrice(store::Database& db, qint64 idPor, qint64 partId) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT priceLV FROM PartsInPor "
                                         "WHERE idPor = :o AND idPart = :p ORDER BY id"),
                          {{QStringLiteral("o"), idPor}, {QStringLiteral("p"), partId}});
    if (!q.next())
        return std::nullopt;
    return store::amountFromDb(q.value(0));
}

namespace {

// A price without a currency of its own is in the national currency.
int sellingCurrency(const warehouse::Part& part, int national) {
    // Any opVal that isCurrencyCode rejects falls back to the national currency.
    return store::isCurrencyCode(part.opVal) ? part.opVal : national;
}

} // namespace

// Only type 0 orders price their parts, so other types never need the day's rates.
bool priceNeedsRates(const warehouse::Part& part, int orderType, int national) {
    return orderType == 0 && store::needsRateRow(sellingCurrency(part, national), national);
}

// A non-zero type prices the line at 0. A national price is only rounded. Any other currency is
// converted through toNational; the call throws invalid_argument when the day's rates are required
// but absent.
double newLinePrice(const warehouse::Part& part, int orderType, int national,
                    const std::optional<store::Rates>& rates) {
    if (orderType != 0)
        return 0;
    const int currency = sellingCurrency(part, national);
    if (currency == national)
        return roundMoney(part.outPrice);
    if (store::needsRateRow(currency, national) && !rates)
        throw std::invalid_argument(
            QStringLiteral("Няма въведени курсове на валутите за днес!").toStdString());
    // A price still in leva once the euro is national goes over at the fixed rate.
    const store::Rates fixed{QDate(), 0, 0, national};
    return roundMoney(store::toNational(part.outPrice, currency, rates.value_or(fixed)));
}

// Step order: claim, currency and type checks, stock take, move record, line write, totals,
// commit. Any throw before the commit leaves nothing stored.
OrderMoney addStockPart(store::Database& db, const PartTaking& t, const MoneyContext& context,
                        const QDateTime& now) {
    store::Transaction tx(db);
    claimOrder(db, t.idPor, OrderStage::InWork, changeNotStoredText());
    requireOrderCurrency(db, t.idPor, context.currency);
    requireOrderType(db, t.idPor, context.orderType);
    // A serial unit must be taken alone: a quantity other than 1 throws before stock is touched.
    if (!t.serial.isEmpty()) {
        if (t.quantity != 1)
            throw warehouse::StockError(
                warehouse::StockRefusal::NotPositive,
                QStringLiteral("Единиците със сериен номер се изписват по една!"));
        warehouse::takeSerialUnit(db, t.partId, t.serial);
    } else {
        // Only the units without a serial number can be taken without naming one.
        warehouse::takePlainUnits(db, t.partId, t.quantity);
    }
    // The move is recorded with a negative amount because units leave stock for the order.
    recordMove(db, t.partId, t.userId, -t.quantity, t.serial, t.idPor, now);
    // Units with serial numbers keep a line each, so that each goes back with its own number.
    const QVariant mergeInto =
        t.serial.isEmpty()
            ? db.scalar(QStringLiteral("SELECT min(id) FROM PartsInPor WHERE idPor = :o AND "
                                       "idPart = :p AND (serial IS NULL OR serial = '')"),
                        {{QStringLiteral("o"), t.idPor}, {QStringLiteral("p"), t.partId}})
            : QVariant();
    // Merged units only raise amnt, so they take the existing line's price rather than
    // t.unitPrice.
    if (!mergeInto.isNull())
        db.exec(
            QStringLiteral("UPDATE PartsInPor SET amnt = coalesce(amnt, 0) + :q WHERE id = :id"),
            {{QStringLiteral("q"), t.quantity}, {QStringLiteral("id"), mergeInto}});
    else
        insertPartLine(db, t.idPor, t.partId, t.quantity, t.unitPrice, serialText(t.serial),
                       QVariant(), QVariant());
    const OrderMoney m = storeTotals(db, t.idPor, context);
    tx.commit();
    return m;
}

// A quantity that is not positive is refused before any transaction starts.
OrderMoney addExternalPart(store::Database& db, const ExternalTaking& t,
                           const MoneyContext& context) {
    if (t.quantity <= 0)
        throw ExternalStoreError(ExternalFailure::NotEnough, t.good);
    store::Transaction tx(db);
    claimOrder(db, t.idPor, OrderStage::InWork, changeNotStoredText());
    requireOrderCurrency(db, t.idPor, context.currency);
    requireOrderType(db, t.idPor, context.orderType);
    insertPartLine(db, t.idPor, QVariant(), t.quantity, t.unitPrice, QVariant(), t.databaseIndex,
                   t.good);
    const OrderMoney m = storeTotals(db, t.idPor, context);
    // The other program's database is written last: our own rows roll back if it refuses.
    ExternalStore goodsDb(t.databasePath);
    goodsDb.take(t.good, t.quantity);
    try {
        tx.commit();
    } catch (...) {
        goodsDb.giveBack(t.good, t.quantity);
        throw;
    }
    return m;
}

// The line is read before the claim because its order id comes from the line itself. A missing
// line throws the line-gone text.
OrderMoney removePartLine(store::Database& db, qint64 lineId, int userId,
                          const QStringList& externalDatabases, const MoneyContext& context,
                          const QDateTime& now) {
    store::Transaction tx(db);
    QSqlQuery q = db.exec(QStringLiteral("SELECT idPor, idPart, amnt, serial, microBase, microPart "
                                         "FROM PartsInPor WHERE id = :id"),
                          {{QStringLiteral("id"), lineId}});
    if (!q.next())
        throw OrderStateRefused(lineGoneText());
    const qint64 idPor = q.value(0).toLongLong();
    const QVariant partId = q.value(1);
    const int quantity = q.value(2).toInt();
    const QString serial = q.value(3).toString().trimmed();
    // A non-empty microPart marks an external line; microBase picks which external database it
    // came from.
    const QString good = q.value(5).toString();
    const bool external = !good.isEmpty();
    const QVariant base = q.value(4);
    // Finishing the read releases the query before the claim and the writes that follow.
    q.finish();
    claimOrder(db, idPor, OrderStage::InWork, changeNotStoredText());
    requireOrderCurrency(db, idPor, context.currency);
    requireOrderType(db, idPor, context.orderType);

    // The external path and goods are checked before anything is deleted, so a refusal there
    // leaves the order unchanged.
    std::optional<ExternalStore> goodsDb;
    if (external) {
        const auto path = externalDatabasePath(externalDatabases, base.toInt());
        if (!path)
            throw ExternalStoreError(ExternalFailure::CannotOpen, base.toString());
        goodsDb.emplace(*path);
        if (!goodsDb->find(good))
            throw ExternalStoreError(ExternalFailure::GoodsNotFound, good);
    }

    db.exec(QStringLiteral("DELETE FROM PartsInPor WHERE id = :id"),
            {{QStringLiteral("id"), lineId}});
    // Stock is returned only for own-stock lines with a part and a positive quantity.
    if (!external && !partId.isNull() && quantity > 0) {
        const qint64 part = partId.toLongLong();
        // Example: a merged line of 3 with serial X not in stock returns one unit under X and 2
        // plain units; if X is already in stock, all 3 return plain.
        int plain = quantity;
        if (!serial.isEmpty()) {
            // A number already in stock (a unit delivered meanwhile under it, in any letter
            // case) is not written twice: the unit comes back without it.
            if (!warehouse::serialNumberInStock(db, serial)) {
                warehouse::addSerialUnit(db, part, serial);
                --plain; // lines merged before serial units had lines of their own
            }
        }
        if (plain > 0)
            warehouse::addUnits(db, part, plain);
        // The move records the full quantity as positive, whichever way the units were split.
        recordMove(db, part, userId, quantity, serial, idPor, now);
    }
    // The external goods are given back only after the totals are stored, and they are taken again
    // when the commit throws.
    const OrderMoney m = storeTotals(db, idPor, context);
    if (external && quantity > 0)
        goodsDb->giveBack(good, quantity);
    try {
        tx.commit();
    } catch (...) {
        if (external && quantity > 0)
            goodsDb->take(good, quantity);
        throw;
    }
    return m;
}

// Claims and checks the order, inserts the labour line and keeps its generated id for the
// work-time row.
OrderMoney addLabourLine(store::Database& db, const LabourBooking& b, const MoneyContext& context,
                         const QDateTime& now) {
    store::Transaction tx(db);
    claimOrder(db, b.idPor, OrderStage::InWork, changeNotStoredText());
    requireOrderCurrency(db, b.idPor, context.currency);
    requireOrderType(db, b.idPor, context.orderType);
    const qint64 lineId = store::insertAndGetId(
        db, QStringLiteral("Jobs_In_Por"), QStringLiteral("id"),
        QStringLiteral("INSERT INTO Jobs_In_Por (idPor, idOp, Trud, Pr1, Pr2, idClerk) "
                       "VALUES (:o, :op, :t, :p1, :p2, :c)"),
        {{QStringLiteral("o"), b.idPor},
         {QStringLiteral("op"), b.operationId ? QVariant(*b.operationId) : QVariant()},
         {QStringLiteral("t"), b.description},
         {QStringLiteral("p1"), b.clientPrice},
         {QStringLiteral("p2"), b.technicianAmount},
         {QStringLiteral("c"), b.technicianId}});
    // The work-time row is dated at midnight of now's date. h1 is hours times the coefficient,
    // rounded, so 2.5 hours at 1.2 give 3. Its idOp holds the Jobs_In_Por line id, not the
    // operation id, which is the key removeLabourLine deletes by.
    if (b.byTime)
        db.exec(QStringLiteral("INSERT INTO clerks_hours (Data, h1, idPor, idOp, Suma, idClerk, "
                               "natVal) VALUES (:d, :h, :o, :op, :s, :c, :mark)"),
                {{QStringLiteral("d"), QDateTime(now.date(), QTime(0, 0))},
                 {QStringLiteral("h"), roundMoney(b.hours * b.coefficient)},
                 {QStringLiteral("o"), b.idPor},
                 {QStringLiteral("op"), lineId},
                 {QStringLiteral("s"), b.technicianAmount},
                 {QStringLiteral("c"), b.technicianId},
                 {QStringLiteral("mark"), store::entryCurrency(db, now.date()).markValue()}});
    const OrderMoney m = storeTotals(db, b.idPor, context);
    tx.commit();
    return m;
}

// The order id is read from the line first; a null result means the line is gone and the order is
// never claimed.
OrderMoney removeLabourLine(store::Database& db, qint64 lineId, const MoneyContext& context) {
    store::Transaction tx(db);
    const QVariant idPor = db.scalar(QStringLiteral("SELECT idPor FROM Jobs_In_Por WHERE id = :id"),
                                     {{QStringLiteral("id"), lineId}});
    if (idPor.isNull())
        throw OrderStateRefused(lineGoneText());
    claimOrder(db, idPor.toLongLong(), OrderStage::InWork, changeNotStoredText());
    requireOrderCurrency(db, idPor.toLongLong(), context.currency);
    requireOrderType(db, idPor.toLongLong(), context.orderType);
    // Work-time rows exist only while paying by time; deleting them always leaves none behind
    // when the pay mode changed in between.
    db.exec(QStringLiteral("DELETE FROM clerks_hours WHERE idPor = :o AND idOp = :id"),
            {{QStringLiteral("o"), idPor}, {QStringLiteral("id"), lineId}});
    db.exec(QStringLiteral("DELETE FROM Jobs_In_Por WHERE id = :id"),
            {{QStringLiteral("id"), lineId}});
    // The totals are rebuilt from the remaining lines in the same transaction, so sumtrud and
    // sumall drop together with the line.
    const OrderMoney m = storeTotals(db, idPor.toLongLong(), context);
    tx.commit();
    return m;
}

} // namespace orders
