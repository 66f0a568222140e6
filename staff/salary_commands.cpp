/*
 * Opens the salary windows for the main window's commands and names the menus each one holds.
 * Every window is made on the heap under the given parent, shown beside it (not modal) and set to
 * delete itself when closed. The three payment windows share one path that differs only in the
 * kind and in whether the window opens maximized. Only the salary window can refuse to open.
 */
#include "staff/salary_commands.h"

#include "staff/payments_window.h"
#include "staff/salary_report_window.h"
#include "staff/salary_window.h"

namespace staff {

namespace {

void showBeside(QDialog* window, bool maximized) {
    // After this the window owns its lifetime: a pointer returned to the caller dangles once the
    // user closes it.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setModal(false);
    if (maximized)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    window->show();
}

TsrPaym* openPayments(QWidget* parent, store::Database& db, const shell::Session& session,
                      PaymentKind kind) {
    auto* window = new TsrPaym(db, session, kind, parent);
    window->start();
    // Only the advances window opens maximized; deductions and bonuses keep their own size.
    showBeside(window, kind == PaymentKind::Advance);
    return window;
}

} // namespace

QStringList heldMenus(SalaryCommand command) {
    QStringList menus{QStringLiteral("mnZapl")};
    // Deductions, Bonuses and SalaryReport hold mnZapl alone.
    if (command == SalaryCommand::Advances || command == SalaryCommand::Salaries)
        menus << QStringLiteral("mnArchiv") << QStringLiteral("mnPrefs")
              << QStringLiteral("mnClerks");
    return menus;
}

TsrPaym* openAdvances(QWidget* parent, store::Database& db, const shell::Session& session) {
    return openPayments(parent, db, session, PaymentKind::Advance);
}

TsrPaym* openDeductions(QWidget* parent, store::Database& db, const shell::Session& session) {
    return openPayments(parent, db, session, PaymentKind::Deduction);
}

TsrPaym* openBonuses(QWidget* parent, store::Database& db, const shell::Session& session) {
    return openPayments(parent, db, session, PaymentKind::Bonus);
}

TsrZaplati* openSalaries(QWidget* parent, store::Database& db, const shell::Session& session) {
    auto* window = new TsrZaplati(db, session, parent);
    // start refuses, after its own warning, when the program was not in use the month before. The
    // window was never shown, so it is deleted here, and the caller must check for null.
    if (!window->start()) {
        delete window;
        return nullptr;
    }
    showBeside(window, true);
    return window;
}

TsrSprZaplati* openSalaryReport(QWidget* parent, store::Database& db) {
    auto* window = new TsrSprZaplati(db, parent);
    showBeside(window, false);
    return window;
}

} // namespace staff
