/*
 * Stores client firms in table firms. Rows are read through one column list and one mapper. A firm
 * is trimmed and checked before saving, and a name another firm holds in any letter case is
 * refused. A firm is deleted only when no known table still refers to it. saveFirm does its
 * duplicate check, its insert or update and the clients entry in one transaction that commits only
 * at its end. deleteFirm repeats the use check inside its own transaction before deleting.
 */
#include "invoicing/client_firms.h"

#include "store/database.h"
#include "store/sql_helpers.h"
#include "store/sql_values.h"
#include "store/transaction.h"

#include <QSqlQuery>

namespace invoicing {

namespace {

// The order here fixes the indexes firmFrom reads: 0 is ID and 12 is ReductJobs.
const QString kColumns = QStringLiteral("ID, Name, DN, BStat, Adres, MOL, Contact, phones, email, "
                                        "web, MoreInfo, Reduction, ReductJobs");

// Expects a query positioned on a row selected with kColumns.
ClientFirm firmFrom(const QSqlQuery& q) {
    ClientFirm f;
    f.id = q.value(0).toLongLong();
    f.name = q.value(1).toString();
    f.dn = q.value(2).toString();
    f.bstat = q.value(3).toString();
    f.adres = q.value(4).toString();
    f.mol = q.value(5).toString();
    f.contact = q.value(6).toString();
    f.phones = q.value(7).toString();
    f.email = q.value(8).toString();
    f.web = q.value(9).toString();
    f.moreInfo = q.value(10).toString();
    f.reduction = store::amountFromDb(q.value(11));
    f.reductJobs = store::amountFromDb(q.value(12));
    return f;
}

// Keys match the placeholders of both the INSERT and the UPDATE in saveFirm; id is added only for
// the UPDATE.
store::Binds firmBinds(const ClientFirm& f) {
    return {{QStringLiteral("name"), f.name},     {QStringLiteral("dn"), f.dn},
            {QStringLiteral("bstat"), f.bstat},   {QStringLiteral("adres"), f.adres},
            {QStringLiteral("mol"), f.mol},       {QStringLiteral("contact"), f.contact},
            {QStringLiteral("phones"), f.phones}, {QStringLiteral("email"), f.email},
            {QStringLiteral("web"), f.web},       {QStringLiteral("more"), f.moreInfo},
            {QStringLiteral("red"), f.reduction}, {QStringLiteral("redJobs"), f.reductJobs}};
}

// Example: firm 7 stored as Acme and saved as ACME fails the exact comparison. It then reaches the
// count, which excludes ID 7, so it is refused only if another firm has that name in some case. A
// new firm (id 0) skips the first test entirely.
bool nameTaken(store::Database& db, const ClientFirm& f) {
    // A firm keeps the name it has: an older database may hold two names that differ only in
    // letter case, and each of them must still be editable.
    if (f.id != 0 && db.scalar(QStringLiteral("SELECT Name FROM firms WHERE ID = :id"),
                               {{QStringLiteral("id"), f.id}})
                             .toString() == f.name)
        return false;
    // A name that differs only in letter case would be a second account of the same client.
    return db.scalar(QStringLiteral("SELECT count(*) FROM firms WHERE %1 AND ID <> :id")
                         .arg(db.dialect().equalsIgnoringCase(QStringLiteral("Name"),
                                                              QStringLiteral(":n"))),
                     {{QStringLiteral("n"), f.name}, {QStringLiteral("id"), f.id}})
               .toInt() > 0;
}

// Adds the name to table clients only when no row has exactly that spelling; unlike nameTaken,
// this comparison is case-sensitive.
void offerNameForOrders(store::Database& db, const QString& name) {
    const bool known = db.scalar(QStringLiteral("SELECT count(*) FROM clients WHERE Name = :n"),
                                 {{QStringLiteral("n"), name}})
                           .toInt() > 0;
    if (!known)
        db.exec(QStringLiteral("INSERT INTO clients (Name) VALUES (:n)"),
                {{QStringLiteral("n"), name}});
}

} // namespace

// Only these three fields are trimmed; the others are kept as typed.
ClientFirm trimmed(ClientFirm firm) {
    firm.name = firm.name.trimmed();
    firm.adres = firm.adres.trimmed();
    firm.mol = firm.mol.trimmed();
    return firm;
}

// Checks run in this order and only the first problem is returned. Example: dn of 5 digits with an
// empty name yields TaxNumber. An empty dn or bstat passes.
std::optional<FirmProblem> checkFirm(const ClientFirm& firm) {
    if (!firm.dn.isEmpty() && firm.dn.size() != 10)
        return FirmProblem{FirmField::TaxNumber,
                           QStringLiteral("Данъчният номер трябва да е с дължина 10 символа")};
    // A BULSTAT of length 12 is refused, while 9 or 13 passes.
    if (!firm.bstat.isEmpty() && firm.bstat.size() != 9 && firm.bstat.size() != 13)
        return FirmProblem{FirmField::Bulstat,
                           QStringLiteral("БУЛСТАТ трябва да е с дължина 9 или 13 символа")};
    if (firm.name.trimmed().isEmpty())
        return FirmProblem{FirmField::Name, QStringLiteral("Въведете име на клиента!")};
    return std::nullopt;
}

std::optional<FirmProblem> saveFirm(store::Database& db, ClientFirm& input) {
    // Checks and writes use the trimmed copy; the caller's firm is changed only on success.
    ClientFirm firm = trimmed(input);
    if (auto problem = checkFirm(firm))
        return problem;
    const FirmProblem duplicate{FirmField::Name, QStringLiteral("Вече е въведено такова име!")};
    // Returning a problem before commit() leaves this transaction uncommitted.
    store::Transaction tx(db);
    if (nameTaken(db, firm))
        return duplicate;
    store::Binds binds = firmBinds(firm);
    if (firm.id == 0) {
        // The new id goes into firm.id, and the caller receives it through input below.
        firm.id = store::insertAndGetId(
            db, QStringLiteral("firms"), QStringLiteral("ID"),
            QStringLiteral("INSERT INTO firms (Name, DN, BStat, Adres, MOL, Contact, phones, "
                           "email, web, MoreInfo, Reduction, ReductJobs) VALUES (:name, :dn, "
                           ":bstat, :adres, :mol, :contact, :phones, :email, :web, :more, :red, "
                           ":redJobs)"),
            binds);
    } else {
        binds.insert(QStringLiteral("id"), firm.id);
        db.exec(QStringLiteral("UPDATE firms SET Name = :name, DN = :dn, BStat = :bstat, "
                               "Adres = :adres, MOL = :mol, Contact = :contact, phones = :phones, "
                               "email = :email, web = :web, MoreInfo = :more, Reduction = :red, "
                               "ReductJobs = :redJobs WHERE ID = :id"),
                binds);
    }
    // Inside the same transaction, so the clients entry is committed only together with the firm.
    offerNameForOrders(db, firm.name);
    tx.commit();
    // The caller gets the trimmed values and, for a new firm, its id.
    input = firm;
    return std::nullopt;
}

QList<FirmUse> firmUses(store::Database& db, qint64 id) {
    struct Reference {
        const char* table;
        const char* column;
        FirmUse use;
    };
    // GoodsReceipts appears twice, so a firm found in saleReceipts is not probed in sprSales.
    static const Reference references[] = {
        {"payClient", "idName", FirmUse::LedgerRecords},
        {"payNoFact", "idClient", FirmUse::UnbilledPayments},
        {"invoicedPayments", "idClient", FirmUse::InvoicedPayments},
        {"contracts", "idClient", FirmUse::ServiceContracts},
        {"saleReceipts", "idClient", FirmUse::GoodsReceipts},
        // Receipt lines recorded before the receipts themselves were kept.
        {"sprSales", "idClient", FirmUse::GoodsReceipts},
        {"tmpSales", "idClient", FirmUse::PendingReceiptLines},
    };
    // Each use is listed at most once, in the order of references.
    QList<FirmUse> uses;
    for (const Reference& r : references) {
        if (uses.contains(r.use))
            continue;
        // The table and column names are the program's own.
        const QString sql = QStringLiteral("SELECT min(id) FROM %1 WHERE %2 = :id")
                                .arg(QLatin1String(r.table), QLatin1String(r.column));
        // min(id) over no matching rows is NULL, so a non-null value means at least one row refers
        // to the firm.
        if (!db.scalar(sql, {{QStringLiteral("id"), id}}).isNull())
            uses << r.use;
    }
    return uses;
}

QString firmInUseMessage(const QList<FirmUse>& uses) {
    const QString refused = QStringLiteral("Не можете да изтриете този клиент,\n");
    // Exactly the ledger use alone gets its own sentence; any other set names its uses joined by
    // commas.
    if (uses == QList<FirmUse>{FirmUse::LedgerRecords})
        return refused + QStringLiteral("защото има данни за него в справките!");
    QStringList named;
    for (const FirmUse use : uses) {
        switch (use) {
        case FirmUse::LedgerRecords:
            named << QStringLiteral("данни в справките");
            break;
        case FirmUse::UnbilledPayments:
            named << QStringLiteral("нефактурирани плащания");
            break;
        case FirmUse::InvoicedPayments:
            named << QStringLiteral("фактурирани плащания");
            break;
        case FirmUse::ServiceContracts:
            named << QStringLiteral("договори за абонаментно обслужване");
            break;
        case FirmUse::GoodsReceipts:
            named << QStringLiteral("стокови разписки");
            break;
        case FirmUse::PendingReceiptLines:
            named << QStringLiteral("незаписана стокова разписка");
            break;
        }
    }
    return refused + QStringLiteral("защото за него има ") + named.join(QStringLiteral(", ")) +
           QLatin1Char('!');
}

// An empty result means the firm was deleted; otherwise nothing was deleted and the returned uses
// are the reason.
QList<FirmUse> deleteFirm(store::Database& db, qint64 id) {
    // Checked again under the write lock: another workstation may have written a debt or a
    // payment of the firm since the user was asked.
    store::Transaction tx(db);
    const QList<FirmUse> uses = firmUses(db, id);
    if (!uses.isEmpty())
        return uses;
    db.exec(QStringLiteral("DELETE FROM firms WHERE ID = :id"), {{QStringLiteral("id"), id}});
    tx.commit();
    return {};
}

std::optional<ClientFirm> loadFirm(store::Database& db, qint64 id) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT %1 FROM firms WHERE ID = :id").arg(kColumns),
                          {{QStringLiteral("id"), id}});
    // No row with this id gives nothing.
    if (!q.next())
        return std::nullopt;
    return firmFrom(q);
}

std::optional<ClientFirm> findFirmByName(store::Database& db, const QString& name) {
    // Example: Acme with ID 3 and ACME with ID 5. A search for Acme returns ID 3 because the
    // spelling is exact; a search for acme has no exact match and returns ID 5, the highest.
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT %1 FROM firms WHERE %2 "
                               "ORDER BY CASE WHEN Name = :exact THEN 0 ELSE 1 END, ID DESC")
                    .arg(kColumns, db.dialect().equalsIgnoringCase(QStringLiteral("Name"),
                                                                   QStringLiteral(":n"))),
                {{QStringLiteral("n"), name}, {QStringLiteral("exact"), name}});
    if (!q.next())
        return std::nullopt;
    return firmFrom(q);
}

QList<FirmName> firmNames(store::Database& db) {
    // Firms sharing a name are ordered by ID.
    QSqlQuery q = db.exec(QStringLiteral("SELECT ID, Name FROM firms ORDER BY Name, ID"));
    QList<FirmName> names;
    while (q.next())
        names.append({q.value(0).toLongLong(), q.value(1).toString()});
    return names;
}

bool hasClientFirms(store::Database& db) {
    // min(ID) of an empty table is NULL, so this is false only when no firm exists.
    return !db.scalar(QStringLiteral("SELECT min(ID) FROM firms")).isNull();
}

} // namespace invoicing
