/*
 * Opens the visit schedule and the service contracts as modal windows, handing the schedule
 * callbacks that lead into the order commands with the schedule as their parent. The callbacks
 * capture the schedule, db and session by reference, so they must not run after openVisitSchedule
 * has returned.
 */
#include "orders/visit_commands.h"

#include "orders/order_commands.h"
#include "orders/order_documents_commands.h"
#include "orders/service_contracts_window.h"
#include "orders/visit_schedule_window.h"
#include "shell/session.h"
#include "staff/employees.h"
#include "store/rights.h"
#include "ui/message_box.h"

namespace orders {

namespace {

// The schedule is open to users who may not report orders: they are told why an order visit
// does not open its report, instead of nothing happening.
QString noOrderReportRightText(qint64 idPor) {
    // The order number fills %1 and the caption of the order report right fills %2.
    return QStringLiteral("Посещението се отчита с отчета на поръчка %1, а нямате правото „%2“. "
                          "Обърнете се към администратора на програмата.")
        .arg(idPor)
        .arg(staff::rightCaption(store::position(store::Right::OrderReport)));
}

} // namespace

void openVisitSchedule(QWidget* parent, store::Database& db, shell::Session& session) {
    // Lives on the stack for the whole modal run, which the reference captures below depend on.
    TfrmShedule schedule(db, parent);
    schedule.setNewOrderCommand(
        [&] { openNewOrder(&schedule, db, session, RepairPlace::HomeVisit); });
    schedule.setPrintServiceOrder([&](qint64 idPor) { printServiceOrder(&schedule, db, idPor); });
    schedule.setOrderReportCommand([&](qint64 idPor) {
        // The right is checked on each request, not when the schedule opens, because users without
        // it may still use the schedule.
        if (!session.holdsRight(store::Right::OrderReport)) {
            ui::message(&schedule, ui::captionMessage(), noOrderReportRightText(idPor),
                        ui::MessageIcon::Warning);
            return;
        }
        runOrderCommand(&schedule, db, session, OrderMode::Report, idPor);
    });
    ui::runModal(schedule);
}

void openServiceContracts(QWidget* parent, store::Database& db, const shell::Session& session) {
    TfrmAbonament contracts(db, session, parent);
    ui::runModal(contracts);
}

} // namespace orders
