#pragma once

#include <QStringList>

namespace store {

class Database;

// What the till, or the account with one partner, holds in each currency.
struct CurrencyAmounts {
    double leva = 0;
    double usd = 0;
    double eur = 0;

    // The amount of a currency code; 0 for a code that is no currency.
    double of(int currency) const;
};

// The balances are kept up to date by the database itself as records of `kasa`, `payments`
// and `payClient` are written, changed or removed, so that reading one never sums years of
// history. Each balance is the sum of every record of its ledger, partner and currency.
CurrencyAmounts cashBalances(Database& db);
CurrencyAmounts supplierBalances(Database& db, qint64 supplierId);
CurrencyAmounts clientBalances(Database& db, qint64 clientId);

// The triggers that keep `ledger_balances` up to date, in the engine's own form.
QStringList balanceTriggerNames(const Database& db);
QStringList balanceTriggerStatements(const Database& db);
// Drops those of the triggers that exist, before they are made afresh.
void dropBalanceTriggers(Database& db);
// Creates the triggers of a new or an upgraded database.
void installBalanceTriggers(Database& db);
// Sums every ledger afresh into `ledger_balances`: once, when a file that had no triggers is
// upgraded.
void rebuildBalances(Database& db);

} // namespace store
