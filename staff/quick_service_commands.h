#pragma once

class QWidget;

namespace shell {
class Session;
}
namespace store {
class Database;
}

// The main window's commands of quick services and work times, one entry each.
namespace staff {

// bUslClick: recording performed quick services (the main window checks the right).
void openQuickServices(QWidget* parent, store::Database& db, const shell::Session& session);
// mnShortsClick: the catalogue, without the technician panel.
void openQuickServiceCatalogue(QWidget* parent, store::Database& db);
// TBItem6Click: the report of performed services.
void openPerformedServicesReport(QWidget* parent, store::Database& db);
// TBItem13Click: the technicians' work times.
void openWorkTimesReport(QWidget* parent, store::Database& db);

} // namespace staff
