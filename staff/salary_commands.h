#pragma once

#include <QStringList>

class QWidget;
class TsrPaym;
class TsrSprZaplati;
class TsrZaplati;

namespace shell {
class Session;
}
namespace store {
class Database;
}

// The salary commands of the main window, one entry each. Every window opens beside the main
// window (not modal) and deletes itself when closed; the main window holds the menus that
// heldMenus names disabled until the window's finished() signal.
namespace staff {

enum class SalaryCommand { Advances, Deductions, Bonuses, Salaries, SalaryReport };

// mnZapl for every salary window; the advances and the salary window also hold mnArchiv,
// mnPrefs and mnClerks.
QStringList heldMenus(SalaryCommand command);

TsrPaym* openAdvances(QWidget* parent, store::Database& db, const shell::Session& session);
TsrPaym* openDeductions(QWidget* parent, store::Database& db, const shell::Session& session);
TsrPaym* openBonuses(QWidget* parent, store::Database& db, const shell::Session& session);
// None, after the user was told why, when the program was not in use the month before.
TsrZaplati* openSalaries(QWidget* parent, store::Database& db, const shell::Session& session);
TsrSprZaplati* openSalaryReport(QWidget* parent, store::Database& db);

} // namespace staff
