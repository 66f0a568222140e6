/*
 * Keeps ledger_balances, one running total per ledger table, partner and currency, through
 * database triggers that add each new row's Suma and take away each old one, and reads those
 * totals back. kLedgers drives naming, creating, dropping and rebuilding alike, so a ledger added
 * there gets all four. SQLite gets three triggers per table, each an upsert; PostgreSQL gets one
 * plpgsql function and one row trigger calling it. The upserts rely on a unique key over (ledger,
 * partner, idVal).
 */
#include "store/ledger_balances.h"

#include "store/currency.h"
#include "store/database.h"
#include "store/dialect.h"

#include <QSqlQuery>

namespace store {

namespace {

// Both names are pasted into SQL text and into trigger names.
struct BalancedLedger {
    const char* table;
    const char* partnerColumn; // nullptr: the till has no partner
};

constexpr BalancedLedger kLedgers[] = {
    {"kasa", nullptr},
    {"payments", "idDost"},
    {"payClient", "idName"},
};

// Partner value inside a trigger: the till is always 0, and a NULL partner id is merged with 0.
// cashBalances reads partner 0 to match.
QString partnerOf(const BalancedLedger& ledger, const char* row) {
    if (!ledger.partnerColumn)
        return QStringLiteral("0");
    return QStringLiteral("coalesce(%1.%2, 0)")
        .arg(QLatin1String(row), QLatin1String(ledger.partnerColumn));
}

// Adds (sign "+") or takes away (sign "-") the amount of the row NEW or OLD.
QString sqliteChange(const BalancedLedger& ledger, const char* row, const char* sign) {
    return QStringLiteral(
               "INSERT INTO ledger_balances (ledger, partner, idVal, total) "
               "VALUES ('%1', %2, coalesce(%3.idVal, 0), round(%4coalesce(%3.Suma, 0), 2)) "
               "ON CONFLICT (ledger, partner, idVal) "
               "DO UPDATE SET total = round(total + excluded.total, 2);")
        .arg(QLatin1String(ledger.table), partnerOf(ledger, row), QLatin1String(row),
             QLatin1String(sign));
}

QStringList sqliteTriggers(const BalancedLedger& ledger) {
    const QString name = QLatin1String(ledger.table);
    return {
        QStringLiteral("CREATE TRIGGER %1_balance_insert AFTER INSERT ON %1 BEGIN %2 END")
            .arg(name, sqliteChange(ledger, "NEW", "")),
        QStringLiteral("CREATE TRIGGER %1_balance_delete AFTER DELETE ON %1 BEGIN %2 END")
            .arg(name, sqliteChange(ledger, "OLD", "-")),
        QStringLiteral("CREATE TRIGGER %1_balance_update AFTER UPDATE ON %1 BEGIN %2 %3 END")
            .arg(name, sqliteChange(ledger, "OLD", "-"), sqliteChange(ledger, "NEW", "")),
    };
}

// Same upsert for PostgreSQL, where round(value, 2) exists only for numeric, hence the casts; the
// existing row's total is named through its table, beside excluded.
QString postgresChange(const BalancedLedger& ledger, const char* row, const char* sign) {
    return QStringLiteral(
               "INSERT INTO ledger_balances (ledger, partner, idVal, total) "
               "VALUES ('%1', %2, coalesce(%3.idVal, 0), "
               "round((%4coalesce(%3.Suma, 0))::numeric, 2)) "
               "ON CONFLICT (ledger, partner, idVal) "
               "DO UPDATE SET total = round((ledger_balances.total + excluded.total)::numeric, 2);")
        .arg(QLatin1String(ledger.table), partnerOf(ledger, row), QLatin1String(row),
             QLatin1String(sign));
}

// Inside the function OLD is removed before NEW is added, as in SQLite; RETURN NULL suits an AFTER
// trigger. The CREATE TRIGGER here has no OR REPLACE, so an existing trigger must be dropped
// first.
QStringList postgresTriggers(const BalancedLedger& ledger) {
    const QString name = QLatin1String(ledger.table);
    return {
        QStringLiteral("CREATE OR REPLACE FUNCTION %1_balance() RETURNS trigger AS $$ BEGIN "
                       "IF TG_OP IN ('UPDATE', 'DELETE') THEN %2 END IF; "
                       "IF TG_OP IN ('UPDATE', 'INSERT') THEN %3 END IF; "
                       "RETURN NULL; END $$ LANGUAGE plpgsql")
            .arg(name, postgresChange(ledger, "OLD", "-"), postgresChange(ledger, "NEW", "")),
        QStringLiteral("CREATE TRIGGER %1_balance AFTER INSERT OR UPDATE OR DELETE ON %1 "
                       "FOR EACH ROW EXECUTE FUNCTION %1_balance()")
            .arg(name),
    };
}

// Codes other than leva, dollars and euro are passed over, and a currency with no row stays 0.
CurrencyAmounts balancesOf(Database& db, const char* ledger, qint64 partner) {
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT idVal, total FROM ledger_balances "
                       "WHERE ledger = :ledger AND partner = :partner"),
        {{QStringLiteral("ledger"), QLatin1String(ledger)}, {QStringLiteral("partner"), partner}});
    CurrencyAmounts amounts;
    while (q.next()) {
        const double total = q.value(1).toDouble();
        switch (q.value(0).toInt()) {
        case kLeva:
            amounts.leva = total;
            break;
        case kUsd:
            amounts.usd = total;
            break;
        case kEur:
            amounts.eur = total;
            break;
        default:
            break;
        }
    }
    return amounts;
}

} // namespace

double CurrencyAmounts::of(int currency) const {
    switch (currency) {
    case kLeva:
        return leva;
    case kUsd:
        return usd;
    case kEur:
        return eur;
    default:
        return 0;
    }
}

CurrencyAmounts cashBalances(Database& db) {
    return balancesOf(db, "kasa", 0);
}

CurrencyAmounts supplierBalances(Database& db, qint64 supplierId) {
    return balancesOf(db, "payments", supplierId);
}

CurrencyAmounts clientBalances(Database& db, qint64 clientId) {
    return balancesOf(db, "payClient", clientId);
}

namespace {

// Must give exactly the names the statements create; on PostgreSQL the trigger and its function
// share the one name.
QStringList triggerNamesOf(const Database& db, const BalancedLedger& ledger) {
    const QString table = QLatin1String(ledger.table);
    if (db.dialect().engine() != Engine::SQLite)
        return {table + QStringLiteral("_balance")};
    return {table + QStringLiteral("_balance_insert"), table + QStringLiteral("_balance_delete"),
            table + QStringLiteral("_balance_update")};
}

} // namespace

QStringList balanceTriggerNames(const Database& db) {
    QStringList names;
    for (const BalancedLedger& ledger : kLedgers)
        names << triggerNamesOf(db, ledger);
    return names;
}

void dropBalanceTriggers(Database& db) {
    for (const BalancedLedger& ledger : kLedgers) {
        for (const QString& name : triggerNamesOf(db, ledger))
            db.exec(db.dialect().dropTrigger(name, QLatin1String(ledger.table)));
    }
}

QStringList balanceTriggerStatements(const Database& db) {
    QStringList statements;
    for (const BalancedLedger& ledger : kLedgers)
        statements << (db.dialect().engine() == Engine::SQLite ? sqliteTriggers(ledger)
                                                               : postgresTriggers(ledger));
    return statements;
}

void installBalanceTriggers(Database& db) {
    for (const QString& statement : balanceTriggerStatements(db))
        db.exec(statement);
}

// Empties the table and sums each ledger from scratch, grouped by partner and currency; the till,
// having no partner column, groups by currency alone and gets partner 0. For example, payments
// rows of 100 and -40 for idDost 7 in currency 1 become one row ('payments', 7, 1, 60).
void rebuildBalances(Database& db) {
    db.exec(QStringLiteral("DELETE FROM ledger_balances"));
    for (const BalancedLedger& ledger : kLedgers) {
        const QString partner =
            ledger.partnerColumn
                ? QStringLiteral("coalesce(%1, 0)").arg(QLatin1String(ledger.partnerColumn))
                : QString();
        db.exec(
            QStringLiteral("INSERT INTO ledger_balances (ledger, partner, idVal, total) "
                           "SELECT '%1', %2, coalesce(idVal, 0), round(sum(coalesce(Suma, 0)), 2) "
                           "FROM %1 GROUP BY %3coalesce(idVal, 0)")
                .arg(QLatin1String(ledger.table), partner.isEmpty() ? QStringLiteral("0") : partner,
                     partner.isEmpty() ? QString() : partner + QStringLiteral(", ")));
    }
}

} // namespace store
