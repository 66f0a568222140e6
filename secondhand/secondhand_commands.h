#pragma once

class QWidget;

namespace shell {
class Session;
}
namespace store {
class Database;
}

// The second-hand command of the main window.
namespace secondhand {

// The consignment register, as large as the window it opens from, modally.
void openConsignment(QWidget* parent, store::Database& db, shell::Session& session);

} // namespace secondhand
