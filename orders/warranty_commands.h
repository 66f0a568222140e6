#pragma once

class QWidget;

namespace store {
class Database;
}
namespace shell {
class Session;
}

namespace orders {

// The main window's warranty settlements command: the claims of the warranty givers, modally.
void openWarrantySettlements(QWidget* parent, store::Database& db, shell::Session& session);

} // namespace orders
