/*
 * Starts and resumes the goods-receipt sale from the main window. A new sale first checks that
 * client firms exist and lets the user choose one. A resumed sale takes its client from this
 * workstation's pending lines. Both open TfrmPackSale modally, and database errors are shown to
 * the user.
 */
#include "sales/goods_receipt_commands.h"

#include "invoicing/client_firms.h"
#include "invoicing/firm_chooser_dialog.h"
#include "sales/goods_receipt.h"
#include "sales/goods_receipt_window.h"
#include "shell/session.h"
#include "store/database.h"
#include "store/db_error.h"
#include "ui/message_box.h"

namespace sales {

namespace {

void openSale(QWidget* parent, store::Database& db, shell::Session& session,
              const TfrmPackSale::Client& client) {
    // The window lives on the stack, and ui::runModal returns only after it closes.
    TfrmPackSale window(db, session, client, parent);
    ui::runModal(window);
}

} // namespace

bool startReceiptSale(QWidget* parent, store::Database& db, shell::Session& session) {
    try {
        if (!invoicing::hasClientFirms(db)) {
            ui::message(parent, ui::captionMessage(),
                        QStringLiteral("Няма въведени фирми-клиенти!\nВъведете клиента в "
                                       "регистъра на клиентите и опитайте отново."),
                        ui::MessageIcon::Information);
            return false;
        }
        // Cancelling the chooser, or accepting it with no firm chosen, opens nothing and returns
        // false.
        TfrmIzbFirm chooser(db, parent);
        if (ui::runModal(chooser) != QDialog::Accepted)
            return false;
        const auto firm = chooser.chosenFirm();
        if (!firm)
            return false;
        // The firm's reduction becomes the client discount applied to every price in the window.
        openSale(parent, db, session, {firm->id, firm->name, firm->reduction});
    } catch (const store::DbError& e) {
        ui::error(parent, e.message());
        return false;
    }
    return true;
}

void resumeReceiptSale(QWidget* parent, store::Database& db, shell::Session& session) {
    try {
        const QString station = session.workstationKey();
        // With no pending lines there is nothing to resume and no message is shown.
        if (!hasPendingLines(db, station))
            return;
        TfrmPackSale::Client client;
        if (const auto id = pendingClient(db, station)) {
            // Without a client on the first line the window opens with a default Client, and its
            // closing dialog decides the client.
            client.id = *id;
            // A firm deleted since keeps its id; the closing dialog then asks for a client.
            if (const auto firm = invoicing::loadFirm(db, *id)) {
                client.name = firm->name;
                client.discount = firm->reduction;
            }
        }
        openSale(parent, db, session, client);
    } catch (const store::DbError& e) {
        ui::error(parent, e.message());
    }
}

} // namespace sales
