/*
 * Keeps the lines of a goods-receipt sale in tmpSales, keyed by workstation, and turns them into
 * one recorded receipt. Adding a line takes its units out of stock before the row is inserted.
 * Removing or releasing lines goes through returnLine, which puts the units back and tolerates a
 * part deleted meanwhile. recordReceipt reads the lines again inside its own transaction and
 * checks them against the ids the user confirmed. It then takes a receipt number and writes a sale
 * row and a profit posting per line. Last, it deletes the pending rows and posts per-currency
 * totals to the till or the client's debt, plus one payNoFact entry.
 */
#include "sales/goods_receipt.h"

#include "sales/sale_profit.h"
#include "store/database.h"
#include "store/ledger.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "store/sql_helpers.h"
#include "store/transaction.h"
#include "warehouse/part_catalogue.h"
#include "warehouse/stock.h"

#include <QSqlQuery>
#include <stdexcept>

namespace sales {

// The product is passed through store::roundMoney, so each line total is already at money
// precision; totalsText sums these rounded values.
double PendingLine::total() const {
    return store::roundMoney(count * price);
}

QString alreadyEnteredText() {
    return QStringLiteral("Тази част вече е въведена в описа на продажбата!");
}

namespace {

// lineFrom reads these columns by position (0 is the tmpSales id, 12 is p.Opis), so reordering the
// SELECT means renumbering lineFrom. The LEFT JOINs keep a line whose part, type or maker row is
// gone, with its display fields empty. ORDER BY t.id gives the order in which lines were added,
// which the id-list comparisons rely on.
const QString kLinesQuery = QStringLiteral(
    "SELECT t.id, t.idPart, t.Price, t.idVal, t.amnt, t.notes, t.idClient, p.Part, p.PartNo, "
    "tp.Type, pm.Marka, p.barcode, p.Opis FROM tmpSales t "
    "LEFT JOIN parts p ON p.id = t.idPart "
    "LEFT JOIN typeParts tp ON tp.id = p.TypeID "
    "LEFT JOIN partMarka pm ON pm.id = p.idMarka "
    "WHERE t.station = :station ORDER BY t.id");

// A line without a currency is in the national one.
PendingLine lineFrom(const QSqlQuery& q, int national) {
    PendingLine line;
    line.id = q.value(0).toLongLong();
    line.partId = q.value(1).toLongLong();
    line.price = q.value(2).toDouble();
    // The national code is passed in by the caller, so it is looked up once per query rather than
    // once per row.
    line.currency = q.value(3).isNull() ? national : q.value(3).toInt();
    line.count = q.value(4).toInt();
    line.serial = q.value(5).toString();
    // A NULL client leaves clientId empty instead of turning it into 0.
    if (!q.value(6).isNull())
        line.clientId = q.value(6).toLongLong();
    line.part = q.value(7).toString();
    line.partNo = q.value(8).toString();
    line.type = q.value(9).toString();
    line.maker = q.value(10).toString();
    line.barcode = q.value(11).toString();
    line.opis = q.value(12).toString();
    return line;
}

// Puts a line's units back where they came from and deletes it. A part deleted meanwhile (on
// another workstation) has no stock left to take them: its line just goes, or the sale could
// never be left.
void returnLine(store::Database& db, qint64 id, qint64 partId, int count, const QString& serial) {
    // A serial-numbered line returns its single unit by serial number. A plain line returns its
    // count, and a count of zero or less makes no stock call at all.
    try {
        if (serial.isEmpty()) {
            if (count > 0)
                warehouse::addUnits(db, partId, count);
        } else {
            warehouse::addSerialUnit(db, partId, serial);
        }
    } catch (const warehouse::StockError& e) {
        // Only UnknownPart is swallowed. Any other stock refusal propagates before the DELETE, so
        // the row stays and the caller's transaction is not committed.
        if (e.refusal() != warehouse::StockRefusal::UnknownPart)
            throw;
    }
    // The row is deleted only after its units are back, so a failing stock call leaves both the
    // stock and the line as they were.
    db.exec(QStringLiteral("DELETE FROM tmpSales WHERE id = :id"), {{QStringLiteral("id"), id}});
}

// The condition is spliced into the SQL text, and both callers pass fixed conditions that bind
// :station. All matching rows are read into held first, so no other statement runs while q is
// still being read.
int releaseWhere(store::Database& db, const QString& condition, const QString& station) {
    store::Transaction tx(db);
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT id, idPart, amnt, notes FROM tmpSales WHERE %1").arg(condition),
        {{QStringLiteral("station"), station}});
    struct Held {
        qint64 id;
        qint64 partId;
        int count;
        QString serial;
    };
    QList<Held> held;
    while (q.next())
        held.append({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toInt(),
                     q.value(3).toString()});
    for (const Held& h : held)
        returnLine(db, h.id, h.partId, h.count, h.serial);
    // Every line is released in one commit; a throw from returnLine skips it.
    tx.commit();
    // Counts every row found, including lines whose part had been deleted.
    return int(held.size());
}

// max() over an empty sprSales is NULL, which toLongLong turns into 0, so the fallback receipt
// number is then 1; with a largest of 41 it is 42.
qint64 largestOldReceipt(store::Database& db) {
    return db.scalar(QStringLiteral("SELECT max(RazpNo) FROM sprSales")).toLongLong();
}

} // namespace

QList<PendingLine> pendingLines(store::Database& db, const QString& station) {
    QList<PendingLine> lines;
    // Looked up once here and handed to lineFrom for every row.
    const int national = store::nationalCurrency(db);
    QSqlQuery q = db.exec(kLinesQuery, {{QStringLiteral("station"), station}});
    while (q.next())
        lines.append(lineFrom(q, national));
    return lines;
}

std::optional<qint64> pendingClient(store::Database& db, const QString& station) {
    // Ordered by id, so the client of the first line added decides. No rows, or a NULL client on
    // that line, gives nullopt.
    const QVariant client = db.scalar(
        QStringLiteral("SELECT idClient FROM tmpSales WHERE station = :station ORDER BY id"),
        {{QStringLiteral("station"), station}});
    if (client.isNull())
        return std::nullopt;
    return client.toLongLong();
}

QList<qint64> lineIdsOf(const QList<PendingLine>& lines) {
    QList<qint64> ids;
    ids.reserve(lines.size());
    // Keeps the lines' order, so two lists compare equal only when they hold the same ids in the
    // same order.
    for (const PendingLine& line : lines)
        ids.append(line.id);
    return ids;
}

bool hasPendingLines(store::Database& db, const QString& station) {
    return db.scalar(QStringLiteral("SELECT count(*) FROM tmpSales WHERE station = :station"),
                     {{QStringLiteral("station"), station}})
               .toInt() > 0;
}

std::optional<LineRefusal> addPendingLine(store::Database& db, const QString& station,
                                          const NewLine& line) {
    // Checked before any transaction, so nothing is read or written. !(price > 0) also refuses a
    // NaN price.
    if (line.count <= 0 || !(line.price > 0))
        return LineRefusal::NotPositive;
    store::Transaction tx(db);
    // A part without serial numbers may have only one line per workstation. Serial-numbered lines
    // are exempt, so a part can appear once per serial number. coalesce treats NULL and empty
    // notes alike. Returning here leaves the transaction uncommitted with nothing written.
    if (line.serial.isEmpty() &&
        db.scalar(QStringLiteral("SELECT count(*) FROM tmpSales WHERE station = :station AND "
                                 "idPart = :part AND coalesce(notes, '') = ''"),
                  {{QStringLiteral("station"), station}, {QStringLiteral("part"), line.partId}})
                .toInt() > 0)
        return LineRefusal::AlreadyEntered;
    try {
        // Stock is taken before the row is inserted; a StockError ends the call as NotInStock with
        // no row written.
        if (line.serial.isEmpty()) // never a serial-numbered unit's share of the count
            warehouse::takePlainUnits(db, line.partId, line.count);
        else
            warehouse::takeSerialUnit(db, line.partId, line.serial);
    } catch (const warehouse::StockError&) {
        return LineRefusal::NotInStock;
    }
    // A serial line is always stored with amnt 1, whatever count was passed. The price is stored
    // rounded, and a missing client or serial becomes NULL.
    db.exec(QStringLiteral("INSERT INTO tmpSales (station, idPart, Price, idVal, amnt, notes, "
                           "idClient) VALUES (:station, :part, :price, :val, :amnt, :sn, :client)"),
            {{QStringLiteral("station"), station},
             {QStringLiteral("part"), line.partId},
             {QStringLiteral("price"), store::roundMoney(line.price)},
             {QStringLiteral("val"), line.currency},
             {QStringLiteral("amnt"), line.serial.isEmpty() ? line.count : 1},
             {QStringLiteral("sn"), line.serial.isEmpty() ? QVariant() : QVariant(line.serial)},
             {QStringLiteral("client"), line.clientId ? QVariant(*line.clientId) : QVariant()}});
    tx.commit();
    return std::nullopt;
}

bool removePendingLine(store::Database& db, const QString& station, qint64 lineId) {
    store::Transaction tx(db);
    QSqlQuery q = db.exec(QStringLiteral("SELECT idPart, amnt, notes FROM tmpSales "
                                         "WHERE id = :id AND station = :station"),
                          {{QStringLiteral("id"), lineId}, {QStringLiteral("station"), station}});
    if (!q.next())
        return false;
    returnLine(db, lineId, q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toString());
    tx.commit();
    return true;
}

int releasePendingLines(store::Database& db, const QString& station) {
    return releaseWhere(db, QStringLiteral("station = :station"), station);
}

OtherStationsLines otherStationsLines(store::Database& db, const QString& station) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT count(*), count(DISTINCT station) FROM tmpSales "
                                         "WHERE station <> :station OR station IS NULL"),
                          {{QStringLiteral("station"), station}});
    if (!q.next())
        return {};
    return {q.value(0).toInt(), q.value(1).toInt()};
}

int releaseOtherStationsLines(store::Database& db, const QString& station) {
    return releaseWhere(db, QStringLiteral("station <> :station OR station IS NULL"), station);
}

double discountedPrice(double salePrice, double clientDiscount, double goodsDiscount) {
    return store::roundMoney(salePrice - salePrice * (clientDiscount + goodsDiscount) / 100.0);
}

qint64 nextReceiptNumber(store::Database& db) {
    // store::nextNumber gives the next saleReceipts number; when it has none, numbering continues
    // after the largest number already in sprSales.
    return store::nextNumber(db, QStringLiteral("saleReceipts"), QStringLiteral("RazpNo"))
        .value_or(largestOldReceipt(db) + 1);
}

QString unbilledReceiptText(qint64 number, const QDate& day) {
    // The date is written dd.MM.yyyy after the receipt number and a slash.
    return QStringLiteral("Резервни части по стокова разписка %1/%2")
        .arg(number)
        .arg(day.toString(QStringLiteral("dd.MM.yyyy")));
}

ReceiptOutcome recordReceipt(store::Database& db, const QString& station,
                             const ReceiptRecording& recording, const QDateTime& at) {
    // Every step below shares this transaction; each early return skips the commit.
    store::Transaction tx(db);
    const QList<PendingLine> lines = pendingLines(db, station);
    // An empty lineIds skips this check. Because the check runs first, a confirmed list against no
    // remaining lines gives LinesChanged, and NoLines arises only when no ids were given.
    if (!recording.lineIds.isEmpty() && lineIdsOf(lines) != recording.lineIds)
        return {std::nullopt, ReceiptRefusal::LinesChanged};
    if (lines.isEmpty())
        return {std::nullopt, ReceiptRefusal::NoLines};
    // The receipt, the sale rows and the payNoFact entry all carry only the date part of at, while
    // the cash and debt postings get the full QDateTime.
    const QDate day = at.date();
    // Valued in the currency the receipt is made in: euro once the books are, whatever its day.
    const store::Rates rates = recording.rates.value_or(store::entryFixedRates(db, day));

    RecordedReceipt receipt;
    // insertWithNextNumber picks the number and runs the lambda to insert the saleReceipts row
    // under it, falling back to the largest old sprSales number plus one.
    receipt.number = store::insertWithNextNumber(
        db, QStringLiteral("saleReceipts"), QStringLiteral("RazpNo"), largestOldReceipt(db) + 1,
        [&](qint64 number) {
            db.exec(QStringLiteral("INSERT INTO saleReceipts (RazpNo, Data, idClient) "
                                   "VALUES (:n, :d, :c)"),
                    {{QStringLiteral("n"), number},
                     {QStringLiteral("d"), day},
                     {QStringLiteral("c"), recording.clientId}});
        });
    // A std::invalid_argument from the valuation calls in this block ends the call as NoRates
    // before the pending rows are deleted.
    try {
        for (const PendingLine& line : lines) {
            const std::optional<warehouse::Part> part = warehouse::loadPart(db, line.partId);
            // A part no longer in the catalogue is valued as bought for 0 in the national currency
            // of the rates.
            const double inPrice = part ? part->inPrice : 0;
            const int ipVal = part ? part->ipVal : rates.national;
            const double profit =
                saleProfit(inPrice, ipVal, line.price, line.currency, line.count, rates);
            // Profit is posted and stored in the part's purchase currency, and profitVal below
            // records that same code.
            store::postProfit(db, store::ProfitSource::PartsSale, ipVal, profit, day);
            db.exec(QStringLiteral("INSERT INTO sprSales (idPart, Data, Price, idVal, amnt, "
                                   "idClient, RazpNo, notes, profit, profitVal) VALUES (:part, "
                                   ":d, :price, :val, :amnt, :client, :no, :sn, :profit, "
                                   ":profitVal)"),
                    {{QStringLiteral("part"), line.partId},
                     {QStringLiteral("d"), day},
                     {QStringLiteral("price"), line.price},
                     {QStringLiteral("val"), line.currency},
                     {QStringLiteral("amnt"), line.count},
                     {QStringLiteral("client"), recording.clientId},
                     {QStringLiteral("no"), receipt.number},
                     {QStringLiteral("sn"), line.serial},
                     {QStringLiteral("profit"), profit},
                     {QStringLiteral("profitVal"), ipVal}});
            // An unknown currency code throws (out_of_range) and nothing is recorded.
            receipt.totals.at(line.currency - 1) += line.count * line.price;
        }
        // Totals are rounded in place, so the postings further down use the rounded amounts. For
        // example, 2 × 1.10 lev and 1 × 5.00 in euro give totals of 2.20 and 5.00, and national is
        // 2.20 plus toNational(5.00, euro).
        double national = 0;
        for (int currency = store::kLeva; currency <= store::kEur; ++currency) {
            double& total = receipt.totals[currency - 1];
            total = store::roundMoney(total);
            if (total <= 0)
                continue;
            national += store::toNational(total, currency, rates);
        }
        receipt.valueInNational = store::roundMoney(national);
    } catch (const std::invalid_argument&) {
        return {std::nullopt, ReceiptRefusal::NoRates};
    }
    // The pending rows go only after every line was written and valued.
    db.exec(QStringLiteral("DELETE FROM tmpSales WHERE station = :station"),
            {{QStringLiteral("station"), station}});
    // One posting per currency with a positive total. payNow chooses the till, with the client's
    // name in the text, over the client's debt.
    for (int currency = store::kLeva; currency <= store::kEur; ++currency) {
        const double total = receipt.totals[currency - 1];
        if (total <= 0)
            continue;
        if (recording.payNow)
            store::postCash(db,
                            {total, currency,
                             QStringLiteral("Продажба към ") + recording.clientName,
                             recording.userId},
                            at);
        else
            store::postClientDebt(db,
                                  {total, currency, QStringLiteral("От продажба рез. части "),
                                   int(recording.clientId)},
                                  at);
    }
    // One payNoFact row stands for the whole receipt, valued in the national currency and marked
    // with the entry currency of the day.
    db.exec(QStringLiteral("INSERT INTO payNoFact (idClient, data, opis, suma, natVal) "
                           "VALUES (:c, :d, :o, :s, :mark)"),
            {{QStringLiteral("c"), recording.clientId},
             {QStringLiteral("d"), day},
             {QStringLiteral("o"), unbilledReceiptText(receipt.number, day)},
             {QStringLiteral("s"), receipt.valueInNational},
             {QStringLiteral("mark"), store::entryCurrency(db, day).markValue()}});
    tx.commit();
    return {receipt, std::nullopt};
}

} // namespace sales
