/*
 * Opens each quick service and work time window as a modal dialog on the stack; each function
 * returns only when its window closes and reads nothing back from it.
 */
#include "staff/quick_service_commands.h"

#include "staff/performed_services_report_window.h"
#include "staff/quick_service_catalogue_window.h"
#include "staff/quick_services_window.h"
#include "staff/work_times_report_window.h"
#include "ui/message_box.h"

namespace staff {

void openQuickServices(QWidget* parent, store::Database& db, const shell::Session& session) {
    TfrmShort recording(db, session, parent);
    ui::runModal(recording);
}

void openQuickServiceCatalogue(QWidget* parent, store::Database& db) {
    // offerTechnicians is not called here, so the catalogue opens without the technician panel and
    // double-click edits.
    TfrmShortServ catalogue(db, parent);
    ui::runModal(catalogue);
}

void openPerformedServicesReport(QWidget* parent, store::Database& db) {
    TfrmSprShorts report(db, parent);
    ui::runModal(report);
}

void openWorkTimesReport(QWidget* parent, store::Database& db) {
    TfrmSprWorkTimes report(db, parent);
    ui::runModal(report);
}

} // namespace staff
