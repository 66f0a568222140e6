#pragma once

class QWidget;

namespace store {
class Database;
}

// The tools register command of the main window.
namespace staff {

void openTools(QWidget* parent, store::Database& db);

} // namespace staff
