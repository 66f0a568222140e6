#pragma once

class QWidget;

namespace shell {
class Session;
}
namespace store {
class Database;
}

// The sales commands of the main window, one entry each.
namespace sales {

// The sales report, from which sold lines are taken back.
void openSalesReport(QWidget* parent, store::Database& db, const shell::Session& session);

} // namespace sales
