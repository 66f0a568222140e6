/*
 * Writes the workshop's money records: till, supplier and client movements through one shared
 * insert, daily profit totals added up per source and currency, typed expenses and incomes whose
 * type row is found or created, employee earnings and unbilled payments. Each public posting
 * checks its amount (and currency where it has one) before opening a Transaction, runs its
 * statements and commits last, so an exception from db.exec never reaches the commit. Expense,
 * income, earning and unbilled rows also store entryCurrency(db, day).markValue(), read inside the
 * same transaction.
 */
#include "store/ledger.h"

#include "store/currency.h"
#include "store/database.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "store/transaction.h"

#include <QSqlQuery>
#include <array>
#include <cmath>

namespace store {

namespace {

// Codes and report texts of ProfitSource, with 5 left out as in the enum; a code missing here
// reads back empty from profitSourceText.
constexpr std::array<ProfitSourceText, 6> kProfitSources{{
    {0, "От продажба части"},
    {1, "От части в поръчка"},
    {2, "От труд в поръчка"},
    {3, "От такса в поръчка"},
    {4, "От гаранционни поръчки"},
    {6, "От абонаментни договори"},
}};

// Refused here rather than stored: a NaN or a stray code would spoil every later balance.
void checkAmount(double amount) {
    // Zero and negative amounts pass; only NaN and the infinities are refused.
    if (!std::isfinite(amount))
        throw DbError(QStringLiteral("Invalid amount in a ledger posting"));
}

void checkCurrency(int currency) {
    if (!isCurrencyCode(currency))
        throw DbError(QStringLiteral("Invalid currency code %1 in a ledger posting").arg(currency));
}

// kasa, payments and payClient share one form; only the table and the party column differ.
void postMovement(Database& db, const QString& table, const QString& partyColumn,
                  const QVariant& party, double amount, int currency, const QString& notes,
                  const QDateTime& at) {
    // Both checks run before the Transaction opens, so a refused posting starts nothing. table and
    // partyColumn are pasted into the SQL text, so only the fixed names of the three callers reach
    // here.
    checkAmount(amount);
    checkCurrency(currency);
    Transaction tx(db);
    // Data and Chas split one moment into its date and its time. The amount is rounded to
    // hundredths first, so -0.004 goes in as 0, not -0.
    db.exec(QStringLiteral("INSERT INTO %1 (Data, Chas, Suma, idVal, Notes, %2) "
                           "VALUES (:d, :t, :s, :v, :n, :p)")
                .arg(table, partyColumn),
            {{QStringLiteral("d"), at.date()},
             {QStringLiteral("t"), at.time()},
             {QStringLiteral("s"), roundMoney(amount)},
             {QStringLiteral("v"), currency},
             {QStringLiteral("n"), notes},
             {QStringLiteral("p"), party}});
    tx.commit();
}

// Finds the lowest id with exactly this text, inserting the type and reading it back when none
// exists (min over no rows is NULL). Opens no transaction of its own; its callers wrap it.
int typeId(Database& db, const QString& typeTable, const QString& type) {
    if (type.isEmpty())
        throw DbError(QStringLiteral("A ledger posting needs a type"));
    const QString find = QStringLiteral("SELECT min(id) FROM %1 WHERE Type = :type").arg(typeTable);
    const Binds binds{{QStringLiteral("type"), type}};
    QVariant id = db.scalar(find, binds);
    if (id.isNull()) {
        db.exec(QStringLiteral("INSERT INTO %1 (Type) VALUES (:type)").arg(typeTable), binds);
        id = db.scalar(find, binds);
    }
    return id.toInt();
}

// Shared by postExpense and postIncome: the type lookup or creation runs in the same transaction
// as the row that refers to it, and the type id is returned.
int postTyped(Database& db, const QString& typeTable, const QString& table, const QString& type,
              double amount, const QString& notes, const QDate& day) {
    checkAmount(amount);
    Transaction tx(db);
    const int id = typeId(db, typeTable, type);
    db.exec(QStringLiteral("INSERT INTO %1 (TypeID, Data, Suma, Notes, natVal) "
                           "VALUES (:id, :d, :s, :n, :mark)")
                .arg(table),
            {{QStringLiteral("id"), id},
             {QStringLiteral("d"), day},
             {QStringLiteral("s"), amount},
             {QStringLiteral("n"), notes},
             {QStringLiteral("mark"), entryCurrency(db, day).markValue()}});
    tx.commit();
    return id;
}

} // namespace

void postCash(Database& db, const CashMovement& m, const QDateTime& at) {
    postMovement(db, QStringLiteral("kasa"), QStringLiteral("UserID"), m.userId, m.amount,
                 m.currency, m.notes, at);
}

void postSupplierDebt(Database& db, const SupplierDebt& d, const QDateTime& at) {
    postMovement(db, QStringLiteral("payments"), QStringLiteral("idDost"), d.supplierId, d.amount,
                 d.currency, d.notes, at);
}

void postClientDebt(Database& db, const ClientDebt& d, const QDateTime& at) {
    postMovement(db, QStringLiteral("payClient"), QStringLiteral("idName"), d.clientId, d.amount,
                 d.currency, d.notes, at);
}

std::span<const ProfitSourceText> profitSourceTexts() {
    return kProfitSources;
}

// Linear scan of kProfitSources; 5 or any unknown code gives an empty string.
QString profitSourceText(int idNote) {
    for (const ProfitSourceText& source : kProfitSources) {
        if (source.idNote == idNote)
            return QString::fromUtf8(source.text);
    }
    return {};
}

// Adds to the day's row for this source and currency instead of inserting one per posting: posting
// 10.50 and then -3 on one day leaves a single row with Pech 7.5.
void postProfit(Database& db, ProfitSource source, int currency, double amount, const QDate& day) {
    checkAmount(amount);
    checkCurrency(currency);
    const Binds key{{QStringLiteral("d"), day},
                    {QStringLiteral("note"), static_cast<int>(source)},
                    {QStringLiteral("v"), currency}};
    Transaction tx(db);
    // min picks the lowest id should duplicate rows for one key exist.
    const QVariant id =
        db.scalar(QStringLiteral("SELECT min(id) FROM pech "
                                 "WHERE Data = :d AND idNote = :note AND idVal = :v"),
                  key);
    if (id.isNull()) {
        // The insert reuses the lookup's binds, so the new row has exactly the key just searched
        // for.
        Binds row = key;
        row.insert(QStringLiteral("a"), amount);
        db.exec(QStringLiteral("INSERT INTO pech (Data, idNote, idVal, Pech) "
                               "VALUES (:d, :note, :v, :a)"),
                row);
    } else {
        db.exec(QStringLiteral("UPDATE pech SET Pech = coalesce(Pech, 0) + :a WHERE id = :id"),
                {{QStringLiteral("a"), amount}, {QStringLiteral("id"), id}});
    }
    tx.commit();
}

// A transaction of its own, for callers that need only the id.
int expenseTypeId(Database& db, const QString& type) {
    Transaction tx(db);
    const int id = typeId(db, QStringLiteral("typeexpenses"), type);
    tx.commit();
    return id;
}

int incomeTypeId(Database& db, const QString& type) {
    Transaction tx(db);
    const int id = typeId(db, QStringLiteral("typepr"), type);
    tx.commit();
    return id;
}

int postExpense(Database& db, const QString& type, double amount, const QString& notes,
                const QDate& day) {
    return postTyped(db, QStringLiteral("typeexpenses"), QStringLiteral("expenses"), type, amount,
                     notes, day);
}

int postIncome(Database& db, const QString& type, double amount, const QString& notes,
               const QDate& day) {
    return postTyped(db, QStringLiteral("typepr"), QStringLiteral("prihodi"), type, amount, notes,
                     day);
}

// Month and year are stored beside the date, both taken from day; payed starts false.
void postEarning(Database& db, const Earning& e, const QDate& day) {
    checkAmount(e.amount);
    Binds binds{{QStringLiteral("clerk"), e.clerkId},
                {QStringLiteral("d"), day},
                {QStringLiteral("m"), day.month()},
                {QStringLiteral("y"), day.year()},
                {QStringLiteral("s"), roundMoney(e.amount)},
                {QStringLiteral("paid"), false},
                {QStringLiteral("n"), e.notes}};
    QString columns = QStringLiteral("idClerk, data, mesec, godina, suma, payed, notes, natVal");
    QString values = QStringLiteral(":clerk, :d, :m, :y, :s, :paid, :n, :mark");
    // noPor is named only when the earning comes from an order; otherwise the column is left out
    // of the insert entirely.
    if (e.orderNo) {
        columns += QStringLiteral(", noPor");
        values += QStringLiteral(", :order");
        binds.insert(QStringLiteral("order"), *e.orderNo);
    }
    Transaction tx(db);
    // The currency mark reads the database, so it is bound after the Transaction opens.
    binds.insert(QStringLiteral("mark"), entryCurrency(db, day).markValue());
    db.exec(QStringLiteral("INSERT INTO paymClerks (%1) VALUES (%2)").arg(columns, values), binds);
    tx.commit();
}

void postUnbilledPayment(Database& db, const UnbilledPayment& p, const QDate& day) {
    checkAmount(p.amount);
    Transaction tx(db);
    db.exec(QStringLiteral("INSERT INTO payNoFact (idClient, data, opis, suma, natVal) "
                           "VALUES (:c, :d, :o, :s, :mark)"),
            {{QStringLiteral("c"), p.clientId},
             {QStringLiteral("d"), day},
             {QStringLiteral("o"), p.description},
             {QStringLiteral("s"), roundMoney(p.amount)},
             {QStringLiteral("mark"), entryCurrency(db, day).markValue()}});
    tx.commit();
}

} // namespace store
