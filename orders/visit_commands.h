#pragma once

class QWidget;

namespace store {
class Database;
}
namespace shell {
class Session;
}

// The main window's commands of home visits and service contracts, one entry each.
namespace orders {

// The visit schedule; its new order registers a home visit, its work card prints the order's
// service order and reporting an order visit opens the order's report.
void openVisitSchedule(QWidget* parent, store::Database& db, shell::Session& session);
// The service contracts.
void openServiceContracts(QWidget* parent, store::Database& db, const shell::Session& session);

} // namespace orders
