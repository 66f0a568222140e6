/*
 * Reads and writes the delivers table, where each supplier is one row of id, Name, Info and
 * Garant, always read back through readSuppliers. It also records returns of delivered units.
 * saveSupplier keeps names unique itself, inside its transaction. recordReturn first takes the
 * units out through the stock functions and posts the money only after that succeeds, all in one
 * transaction that commits at its end.
 */
#include "warehouse/suppliers.h"

#include "store/database.h"
#include "store/ledger.h"
#include "store/sql_helpers.h"
#include "store/sql_values.h"
#include "store/transaction.h"
#include "warehouse/delivery.h"
#include "warehouse/stock.h"

#include <QSqlQuery>

namespace warehouse {

namespace {

// Expects the columns in the order id, Name, Info, Garant, as every query here selects them.
// Garant is converted through store::boolFromDb.
QList<Supplier> readSuppliers(QSqlQuery q) {
    QList<Supplier> list;
    while (q.next())
        list.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                     store::boolFromDb(q.value(3))});
    return list;
}

} // namespace

QList<Supplier> suppliers(store::Database& db) {
    // Ordering by id after Name keeps the order fixed when names are equal.
    return readSuppliers(
        db.exec(QStringLiteral("SELECT id, Name, Info, Garant FROM delivers ORDER BY Name, id")));
}

std::optional<Supplier> loadSupplier(store::Database& db, qint64 id) {
    const auto list = readSuppliers(
        db.exec(QStringLiteral("SELECT id, Name, Info, Garant FROM delivers WHERE id = :id"),
                {{QStringLiteral("id"), id}}));
    if (list.isEmpty())
        return std::nullopt;
    return list.first();
}

bool saveSupplier(store::Database& db, Supplier& supplier) {
    // The name is trimmed in place, so the caller sees the trimmed name even when false is
    // returned.
    supplier.name = supplier.name.trimmed();
    if (supplier.name.isEmpty())
        return false;
    // The duplicate check and the write share this transaction. The condition id <> :id leaves out
    // the supplier itself, so a new supplier with id 0 is compared with every row.
    store::Transaction tx(db);
    // The table has no unique key on the name; the name is the supplier's identity.
    if (!db.scalar(QStringLiteral("SELECT min(id) FROM delivers WHERE Name = :n AND id <> :id"),
                   {{QStringLiteral("n"), supplier.name}, {QStringLiteral("id"), supplier.id}})
             .isNull())
        return false;
    // An id of 0 means a new row. insertAndGetId returns the new id, and the caller reads it back
    // from supplier.
    if (supplier.id == 0)
        supplier.id = store::insertAndGetId(
            db, QStringLiteral("delivers"), QStringLiteral("id"),
            QStringLiteral("INSERT INTO delivers (Name, Info, Garant) VALUES (:n, :i, :g)"),
            {{QStringLiteral("n"), supplier.name},
             {QStringLiteral("i"), supplier.info},
             {QStringLiteral("g"), supplier.garant}});
    else
        db.exec(
            QStringLiteral("UPDATE delivers SET Name = :n, Info = :i, Garant = :g WHERE id = :id"),
            {{QStringLiteral("n"), supplier.name},
             {QStringLiteral("i"), supplier.info},
             {QStringLiteral("g"), supplier.garant},
             {QStringLiteral("id"), supplier.id}});
    tx.commit();
    return true;
}

QList<Supplier> suppliersOfPart(store::Database& db, qint64 partId) {
    return readSuppliers(
        db.exec(QStringLiteral("SELECT id, Name, Info, Garant FROM delivers WHERE id IN "
                               "(SELECT idDost FROM sprDost WHERE partID = :p) "
                               "ORDER BY Name, id"),
                {{QStringLiteral("p"), partId}}));
}

void recordReturn(store::Database& db, const DeliveryReturn& back, int userId,
                  const QDateTime& now) {
    store::Transaction tx(db);
    // A window opened before the books moved to the euro still proposes leva.
    requireCurrencyTaken(db, back.currency, now.date(), now.date());
    if (back.serial.trimmed().isEmpty()) {
        // A unit without a number: the serial-numbered units of the part stay in stock.
        takePlainUnits(db, back.partId, back.count);
    } else {
        // A numbered unit is one unit, so any other count is refused before the stock changes. The
        // refusal is NotPositive with its own text.
        if (back.count != 1)
            throw StockError(StockRefusal::NotPositive,
                             QStringLiteral("Единиците със сериен номер се връщат по една!"));
        takeSerialUnit(db, back.partId, back.serial);
    }
    // For example, 3 units at 12.50 give 37.50.
    const double amount = back.count * back.price;
    // A cash refund comes into the till as a positive amount; otherwise the same amount is posted
    // negative against the supplier's debt.
    if (back.refundInCash)
        store::postCash(db,
                        {amount, back.currency,
                         QStringLiteral("Анулирана доставка от ") + back.supplierName, userId},
                        now);
    else
        store::postSupplierDebt(db,
                                {-amount, back.currency, QStringLiteral("Анулирана доставка"),
                                 static_cast<int>(back.supplierId)},
                                now);
    tx.commit();
}

bool hasSuppliers(store::Database& db) {
    // min(id) is null only when the table is empty.
    return !db.scalar(QStringLiteral("SELECT min(id) FROM delivers")).isNull();
}

} // namespace warehouse
