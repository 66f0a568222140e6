/*
 * Gives the main window's finance commands one function each. Every window is built on the stack
 * and run modally, so it is destroyed when the command returns. ensureRates supplies the rates of
 * a date, either stored ones or ones just entered in the rate dialog.
 */
#include "finance/finance_commands.h"

#include "finance/accounts_window.h"
#include "finance/cash_book_window.h"
#include "finance/financial_summary_window.h"
#include "finance/income_expense_window.h"
#include "finance/profit_report_window.h"
#include "finance/rate_dialog.h"
#include "finance/rate_register_window.h"
#include "invoicing/client_firms.h"
#include "store/db_error.h"
#include "ui/message_box.h"
#include "warehouse/suppliers.h"

namespace finance {

void openRateRegister(QWidget* parent, store::Database& db) {
    TsrCourse rates(db, parent);
    ui::runModal(rates);
}

void openSupplierAccounts(QWidget* parent, store::Database& db, const shell::Session& session) {
    // Without suppliers there is nothing to show, so only a warning appears and the window is not
    // built.
    if (!warehouse::hasSuppliers(db)) {
        ui::message(parent, ui::captionMessage(), QStringLiteral("Няма въведени доставчици"),
                    ui::MessageIcon::Warning);
        return;
    }
    TsrTransact window(db, session, parent);
    ui::runModal(window);
}

void openClientAccounts(QWidget* parent, store::Database& db, const shell::Session& session) {
    if (!invoicing::hasClientFirms(db)) {
        ui::message(parent, ui::captionMessage(), QStringLiteral("Няма въведени фирми-клиенти"),
                    ui::MessageIcon::Warning);
        return;
    }
    TsrClientsDebt window(db, session, parent);
    ui::runModal(window);
}

void openCashBook(QWidget* parent, store::Database& db, const shell::Session& session) {
    TsrKasa cashBook(db, session, parent);
    ui::runModal(cashBook);
}

void openProfitReport(QWidget* parent, store::Database& db) {
    TsrSprPech report(db, parent);
    ui::runModal(report);
}

void openFinancialSummary(QWidget* parent, store::Database& db, const shell::Session& session) {
    TfrmFinSum summary(db, session, parent);
    ui::runModal(summary);
}

void openExpenses(QWidget* parent, store::Database& db, const shell::Session& session) {
    TsrRazh window(db, session, parent);
    ui::runModal(window);
}

void openIncomes(QWidget* parent, store::Database& db, const shell::Session& session) {
    TsrPrih window(db, session, parent);
    ui::runModal(window);
}

// Returns the stored rates for the date when they exist. Otherwise it opens the rate dialog.
std::optional<store::Rates> ensureRates(QWidget* parent, store::Database& db, const QDate& date) {
    try {
        if (auto rates = store::ratesOf(db, date))
            return rates;
    } catch (const store::DbError& e) {
        ui::error(parent, e.message());
        return std::nullopt;
    }
    TsrCurrency dialog(db, date, parent);
    // Cancelling the dialog yields nullopt, which callers take as a reason not to go on.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.saved();
}

} // namespace finance
