/*
 * Gates and launches the order commands and the other order windows. runOrderCommand passes the
 * session and right checks, the order-number prompt, orderCommandRefusal's state checks and the
 * technician check before opening the report window in the command's mode. The register and
 * new-order windows get callbacks back into runOrderCommand, the register and the document
 * printers. These callbacks capture stack-built windows, the database and the session by
 * reference, so they hold only while the modal window they are given to runs.
 */
#include "orders/order_commands.h"

#include "orders/new_order_window.h"
#include "orders/operations_catalogue_window.h"
#include "orders/order_documents_commands.h"
#include "orders/order_number_dialog.h"
#include "orders/order_payment.h"
#include "orders/order_ready.h"
#include "orders/order_register_window.h"
#include "orders/order_report_window.h"
#include "orders/parts_in_orders_window.h"
#include "orders/symptom_codes_window.h"
#include "shell/session.h"
#include "staff/employees.h"
#include "staff/staff_commands.h"
#include "store/database.h"
#include "ui/message_box.h"
#include "ui/status_announce.h"

namespace orders {

// Payment, and any value the switch does not list, falls through to the payment right.
store::Right orderCommandRight(OrderMode mode) {
    switch (mode) {
    case OrderMode::Parts:
        return store::Right::PartsIntoOrder;
    case OrderMode::Report:
        return store::Right::OrderReport;
    case OrderMode::Payment:
        break;
    }
    return store::Right::OrderPayment;
}

// The checks run in a fixed order and the first one that fails names the message. For Payment a
// paid order is refused before an unready one, so an order that is both paid and unready reads as
// paid. Other modes refuse a ready order before a paid one. Only Report also refuses an order sent
// to an outside service and not returned; Parts never gets that check.
std::optional<QString> orderCommandRefusal(store::Database& db, OrderMode mode, qint64 idPor) {
    const auto head = loadOrderHead(db, idPor);
    if (!head)
        return QStringLiteral("Няма поръчка с номер %1!").arg(idPor);
    if (mode == OrderMode::Payment) {
        if (head->payed)
            return alreadyPaidText(idPor);
        if (!head->ready)
            return notReadyText(idPor);
        return std::nullopt;
    }
    if (head->ready)
        return alreadyReportedText(idPor);
    // A paid order is closed for every command, even one never marked ready.
    if (head->payed)
        return alreadyPaidText(idPor);
    if (mode == OrderMode::Report && sentToOutsideService(db, idPor))
        return QStringLiteral("Поръчка  №%1 e изпратена към външен сервиз и не е върната")
            .arg(idPor);
    return std::nullopt;
}

QString noTechniciansText() {
    return QStringLiteral(
        "Няма въведени сервизни техници!\nЗа да отчетете поръчка, трябва да сте ги въвели!");
}

void runOrderCommand(QWidget* parent, store::Database& db, shell::Session& session, OrderMode mode,
                     std::optional<qint64> idPor, const std::function<void(qint64)>& repairCard) {
    if (session.saleVisible() || !session.holdsRight(orderCommandRight(mode)))
        return;
    if (!idPor) {
        TfrmPorNo prompt(parent);
        // A cancelled prompt, or a number that tests false, ends the command silently.
        if (prompt.exec() != QDialog::Accepted || !prompt.number())
            return;
        idPor = prompt.number();
    }
    // Database errors from the checks or from the window are shown once as an error message
    // instead of propagating.
    try {
        if (const auto refusal = orderCommandRefusal(db, mode, *idPor)) {
            ui::message(parent, ui::captionMessage(), *refusal, ui::MessageIcon::Warning);
            return;
        }
        // After the warning the employees register opens and the command ends; it has to be run
        // again once technicians exist.
        if (mode != OrderMode::Parts && staff::activeTechnicianNames(db).isEmpty()) {
            ui::message(parent, ui::captionMessage(), noTechniciansText(),
                        ui::MessageIcon::Warning);
            staff::openEmployees(parent, db);
            return;
        }
        // Without a given repairCard callback, the card is shown with the report window as parent.
        // That lambda captures the window by reference, so it is valid only while exec runs.
        TfrmOtchet window(db, session, parent);
        if (repairCard)
            window.setRepairCardCommand(repairCard);
        else
            window.setRepairCardCommand([&](qint64 id) { showRepairCard(&window, db, id); });
        // The window closes accepted only when the order was paid (a report marked ready
        // turns into the payment).
        if (window.openOrder(*idPor, mode) && window.exec() == QDialog::Accepted &&
            window.mode() == OrderMode::Payment)
            ui::announce(parent, QStringLiteral("Поръчка № %1 е платена.").arg(*idPor));
    } catch (const store::DbError& e) {
        ui::error(parent, e.message());
    }
}

void openNewOrder(QWidget* parent, store::Database& db, shell::Session& session,
                  RepairPlace place) {
    TsrPor order(db, place, parent);
    order.setPrintServiceOrder([&](qint64 idPor) { printServiceOrder(&order, db, idPor); });
    // The car picker's "orders of the car" shows them in the order register.
    order.setOrdersOfCar(
        [&](const QString& regNo) { openOrderRegister(&order, db, session, regNo); });
    // The save is announced only when the window was accepted and reports a saved number; a
    // cancelled window, or one accepted without a save, says nothing.
    if (ui::runModal(order) == QDialog::Accepted && order.savedNumber())
        ui::announce(parent, QStringLiteral("Поръчка № %1 е записана.").arg(*order.savedNumber()));
}

void openOrderRegister(QWidget* parent, store::Database& db, shell::Session& session,
                       const QString& regNo) {
    TfrmSprPor orders(db, session, session.settings(), parent);
    // command(mode) builds a callback that runs that mode on the register's current order, with
    // the register as parent. The mode is copied, so each of the three callbacks keeps its own.
    auto command = [&](OrderMode mode) {
        return [&, mode](qint64 idPor) { runOrderCommand(&orders, db, session, mode, idPor); };
    };
    orders.setReportCommand(command(OrderMode::Report));
    orders.setPartsCommand(command(OrderMode::Parts));
    orders.setPaymentCommand(command(OrderMode::Payment));
    orders.setPrintServiceOrder([&](qint64 idPor) { printServiceOrder(&orders, db, idPor); });
    orders.setPrintRepairCard([&](qint64 idPor) { showRepairCard(&orders, db, idPor); });
    if (!regNo.isEmpty())
        orders.searchRegistrationNumber(regNo);
    ui::runModal(orders);
}

void openPartsInOrders(QWidget* parent, store::Database& db) {
    TsrPartsPor parts(db, parent);
    ui::runModal(parts);
}

void openOperationsCatalogue(QWidget* parent, store::Database& db, const shell::Session& session) {
    TfrmWorkOp catalogue(db, session, parent);
    ui::runModal(catalogue);
}

void openSymptomCodes(QWidget* parent, store::Database& db) {
    TfrmSymp codes(db, TfrmSymp::Mode::Browse, parent);
    ui::runModal(codes);
}

} // namespace orders
