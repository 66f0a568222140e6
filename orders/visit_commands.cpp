#include "orders/visit_commands.h"

#include "orders/order_commands.h"
#include "orders/order_documents_commands.h"
#include "orders/service_contracts_window.h"
#include "orders/visit_schedule_window.h"
#include "shell/session.h"
#include "ui/message_box.h"

namespace orders {

void openVisitSchedule(QWidget* parent, store::Database& db, shell::Session& session) {
    TfrmShedule schedule(db, parent);
    schedule.setNewOrderCommand(
        [&] { openNewOrder(&schedule, db, session, RepairPlace::HomeVisit); });
    schedule.setPrintServiceOrder([&](qint64 idPor) { printServiceOrder(&schedule, db, idPor); });
    schedule.setOrderReportCommand(
        [&](qint64 idPor) { runOrderCommand(&schedule, db, session, OrderMode::Report, idPor); });
    ui::runModal(schedule);
}

void openServiceContracts(QWidget* parent, store::Database& db, const shell::Session& session) {
    TfrmAbonament contracts(db, session, parent);
    ui::runModal(contracts);
}

} // namespace orders
