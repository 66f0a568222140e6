/*
 * Implements the stock rules over two tables. parts.amnt is the count of units, and each PartSN
 * row is one of those units carrying a serial number, so numbered units are inside amnt, not added
 * to it. Every change opens a store::Transaction and commits only at its end, so a StockError
 * thrown before that skips the commit. Taking units checks and changes in one conditional UPDATE;
 * only when no row changed does aboveStock find out why. The serial functions call takeUnits or
 * addUnits inside their own transaction, so the count and the PartSN row change together.
 */
#include "warehouse/stock.h"

#include "store/database.h"
#include "store/sql_helpers.h"
#include "store/transaction.h"

#include <QSqlQuery>
#include <algorithm>
#include <optional>

namespace warehouse {

namespace {

using store::Binds;

// The switch names every StockRefusal; the empty text after it is reached only by a value outside
// them.
QString refusalText(StockRefusal refusal) {
    switch (refusal) {
    case StockRefusal::NotPositive:
        return QStringLiteral("Количеството трябва да е положително число!");
    case StockRefusal::AboveStock:
        return QStringLiteral("Наличността не стига!");
    case StockRefusal::UnknownPart:
        return QStringLiteral("Частта не е намерена в номенклатурата!");
    case StockRefusal::UnknownSerial:
        return QStringLiteral("Няма в наличност единица с този сериен номер!");
    case StockRefusal::EmptySerial:
        return QStringLiteral("Не е въведен сериен номер!");
    }
    return {};
}

// The part's designation as the messages name it; nothing for a part that does not exist.
std::optional<QString> partName(store::Database& db, qint64 partId) {
    // A null result is read as no such part.
    const QVariant name = db.scalar(QStringLiteral("SELECT Part FROM parts WHERE id = :id"),
                                    {{QStringLiteral("id"), partId}});
    if (name.isNull())
        return std::nullopt;
    return name.toString();
}

// Why count units (of those without a serial number, when plain) could not be taken.
StockError aboveStock(store::Database& db, qint64 partId, int count, bool plain) {
    // Runs after an UPDATE changed no row. A missing part explains that first; otherwise the stock
    // is read again for the message. For example, with 3 in stock and 5 asked, the message names
    // the part, 3 and 5.
    const auto name = partName(db, partId);
    if (!name)
        return StockError(StockRefusal::UnknownPart);
    const int held = plain ? plainUnitsInStock(db, partId) : unitsInStock(db, partId);
    const QString what = plain ? QStringLiteral("Наличността на „%1“ без сериен номер")
                               : QStringLiteral("Наличността на „%1“");
    return StockError(StockRefusal::AboveStock,
                      (what + QStringLiteral(" не стига: в склада има %2 бр., търсени са %3 бр."))
                          .arg(*name)
                          .arg(held)
                          .arg(count));
}

// PartSN rows that name a unit; NULL and empty text alike name none.
const QString kNamedSerial = QStringLiteral("SN IS NOT NULL AND SN <> ''");

// "SN matches :sn" without regard to letter case (the pattern from store::literalPattern).
QString sameSerial(store::Database& db) {
    return db.dialect().caseInsensitiveLike(QStringLiteral("SN"), QStringLiteral(":sn"));
}

void requirePositive(int count) {
    // This is checked before any transaction opens, so a bad count never touches the database.
    if (count <= 0)
        throw StockError(StockRefusal::NotPositive);
}

void requireSerial(const QString& serial) {
    if (serial.trimmed().isEmpty())
        throw StockError(StockRefusal::EmptySerial);
}

} // namespace

StockError::StockError(StockRefusal refusal) : StockError(refusal, refusalText(refusal)) {}

StockError::StockError(StockRefusal refusal, const QString& message)
    : std::runtime_error(message.toStdString()), refusal_(refusal) {}

int unitsInStock(store::Database& db, qint64 partId) {
    // coalesce turns a NULL amnt into 0, so a null result can only mean the id matched no row.
    const QVariant amnt =
        db.scalar(QStringLiteral("SELECT coalesce(amnt, 0) FROM parts WHERE id = :id"),
                  {{QStringLiteral("id"), partId}});
    if (amnt.isNull())
        throw StockError(StockRefusal::UnknownPart);
    return amnt.toInt();
}

void takeUnits(store::Database& db, qint64 partId, int count) {
    requirePositive(count);
    store::Transaction tx(db);
    // The check lives in the WHERE clause. With amnt 3 and count 5 no row matches and amnt stays
    // 3; with count 3 it becomes 0. n and atLeast carry the same count.
    QSqlQuery changed = db.exec(QStringLiteral("UPDATE parts SET amnt = coalesce(amnt, 0) - :n "
                                               "WHERE id = :id AND coalesce(amnt, 0) >= :atLeast"),
                                {{QStringLiteral("n"), count},
                                 {QStringLiteral("id"), partId},
                                 {QStringLiteral("atLeast"), count}});
    // No row changed means either a missing part or too few units; aboveStock tells which.
    if (changed.numRowsAffected() != 1)
        throw aboveStock(db, partId, count, false);
    tx.commit();
}

void addUnits(store::Database& db, qint64 partId, int count) {
    requirePositive(count);
    store::Transaction tx(db);
    // There is no upper bound here; only an unknown id leaves the row count at zero.
    QSqlQuery changed =
        db.exec(QStringLiteral("UPDATE parts SET amnt = coalesce(amnt, 0) + :n WHERE id = :id"),
                {{QStringLiteral("n"), count}, {QStringLiteral("id"), partId}});
    if (changed.numRowsAffected() != 1)
        throw StockError(StockRefusal::UnknownPart);
    tx.commit();
}

void takeSerialUnit(store::Database& db, qint64 partId, const QString& serial) {
    requireSerial(serial);
    store::Transaction tx(db);
    const Binds key{{QStringLiteral("p"), partId},
                    {QStringLiteral("sn"), store::literalPattern(serial.trimmed())}};
    // min(id) picks the oldest matching unit when several rows match, and is null when none does.
    const QVariant row = db.scalar(
        QStringLiteral("SELECT min(id) FROM PartSN WHERE idPart = :p AND ") + sameSerial(db), key);
    if (row.isNull()) {
        const auto name = partName(db, partId);
        if (!name)
            throw StockError(StockRefusal::UnknownPart);
        throw StockError(StockRefusal::UnknownSerial,
                         QStringLiteral("Няма в наличност „%1“ със сериен номер %2!")
                             .arg(*name, serial.trimmed()));
    }
    // The count drops before the row is deleted, inside this transaction. If takeUnits refuses,
    // its throw skips both the delete and the commit.
    takeUnits(db, partId, 1);
    db.exec(QStringLiteral("DELETE FROM PartSN WHERE id = :id"), {{QStringLiteral("id"), row}});
    tx.commit();
}

void addSerialUnit(store::Database& db, qint64 partId, const QString& serial,
                   const QString& serial2) {
    requireSerial(serial);
    store::Transaction tx(db);
    // addUnits runs first, so an unknown part throws before any PartSN row is written.
    addUnits(db, partId, 1);
    // The number is stored trimmed, as it is searched for; an empty serial2 is stored as NULL.
    db.exec(QStringLiteral("INSERT INTO PartSN (idPart, SN, SN2) VALUES (:p, :sn, :sn2)"),
            {{QStringLiteral("p"), partId},
             {QStringLiteral("sn"), serial.trimmed()},
             {QStringLiteral("sn2"), serial2.isEmpty() ? QVariant() : QVariant(serial2)}});
    tx.commit();
}

int plainUnitsInStock(store::Database& db, qint64 partId) {
    const int serialUnits =
        db.scalar(QStringLiteral("SELECT count(*) FROM PartSN WHERE idPart = :p AND ") +
                      kNamedSerial,
                  {{QStringLiteral("p"), partId}})
            .toInt();
    // max keeps the result at 0 when named rows outnumber amnt: amnt 2 with 3 named rows gives 0,
    // not -1.
    return std::max(0, unitsInStock(db, partId) - serialUnits);
}

void takePlainUnits(store::Database& db, qint64 partId, int count) {
    requirePositive(count);
    store::Transaction tx(db);
    // One statement, as in takeUnits, so that two workstations cannot both take the last one.
    QSqlQuery changed = db.exec(
        QStringLiteral("UPDATE parts SET amnt = coalesce(amnt, 0) - :n WHERE id = :id AND "
                       "coalesce(amnt, 0) - (SELECT count(*) FROM PartSN WHERE idPart = :sp AND ") +
            kNamedSerial + QStringLiteral(") >= :atLeast"),
        {{QStringLiteral("n"), count},
         {QStringLiteral("id"), partId},
         {QStringLiteral("sp"), partId},
         {QStringLiteral("atLeast"), count}});
    // For example, with amnt 5 and 3 named units, count 2 leaves 3, one per numbered unit. Count 3
    // would leave 2, so no row changes and aboveStock reports 2 plain units against 3 asked.
    if (changed.numRowsAffected() != 1)
        throw aboveStock(db, partId, count, true);
    tx.commit();
}

QStringList serialNumbersOf(store::Database& db, qint64 partId) {
    // kNamedSerial leaves out blank rows, and the rows come ordered by id.
    QSqlQuery q = db.exec(QStringLiteral("SELECT SN FROM PartSN WHERE idPart = :p AND ") +
                              kNamedSerial + QStringLiteral(" ORDER BY id"),
                          {{QStringLiteral("p"), partId}});
    QStringList serials;
    while (q.next())
        serials << q.value(0).toString();
    return serials;
}

bool hasSerialNumbers(store::Database& db, qint64 partId) {
    // min(id) is null exactly when the part has no named row, so no count is needed.
    return !db.scalar(QStringLiteral("SELECT min(id) FROM PartSN WHERE idPart = :p AND ") +
                          kNamedSerial,
                      {{QStringLiteral("p"), partId}})
                .isNull();
}

bool serialNumberInStock(store::Database& db, const QString& serial) {
    // No part is named in the query, so a number in stock under any part counts.
    return !db.scalar(QStringLiteral("SELECT min(id) FROM PartSN WHERE ") + sameSerial(db),
                      {{QStringLiteral("sn"), store::literalPattern(serial.trimmed())}})
                .isNull();
}

} // namespace warehouse
