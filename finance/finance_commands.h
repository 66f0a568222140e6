#pragma once

#include "store/currency.h"

#include <QDate>
#include <optional>

class QWidget;

namespace store {
class Database;
}
namespace shell {
class Session;
}

// The finance commands of the main window, one entry each.
namespace finance {

void openRateRegister(QWidget* parent, store::Database& db);

// The rates of a date, asking for them with the rate dialog when the day has none yet. Empty
// when the user did not confirm the rates (the operation must not go on) or the database could
// not be read (the error has been shown).
std::optional<store::Rates> ensureRates(QWidget* parent, store::Database& db,
                                        const QDate& date = QDate::currentDate());
// The debt accounts need someone to have debts with: without suppliers (clients) they say so
// and open nothing.
void openSupplierAccounts(QWidget* parent, store::Database& db, const shell::Session& session);
void openClientAccounts(QWidget* parent, store::Database& db, const shell::Session& session);

void openCashBook(QWidget* parent, store::Database& db, const shell::Session& session);
void openProfitReport(QWidget* parent, store::Database& db);
void openFinancialSummary(QWidget* parent, store::Database& db, const shell::Session& session);
void openExpenses(QWidget* parent, store::Database& db, const shell::Session& session);
void openIncomes(QWidget* parent, store::Database& db, const shell::Session& session);

} // namespace finance
