/*
 * Opens the sales report as a modal window that lives only for the call.
 */
#include "sales/sales_report_commands.h"

#include "sales/sales_report_window.h"
#include "ui/message_box.h"

namespace sales {

void openSalesReport(QWidget* parent, store::Database& db, const shell::Session& session) {
    TsrSprSales report(db, session, parent);
    ui::runModal(report);
}

} // namespace sales
