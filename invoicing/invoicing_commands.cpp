/*
 * Each command builds its window on the stack with the given parent, runs it modally and returns
 * once it closes, so no window outlives the call.
 */
#include "invoicing/invoicing_commands.h"

#include "invoicing/client_firms.h"
#include "invoicing/clients_window.h"
#include "invoicing/invoice_body_dialog.h"
#include "invoicing/invoice_header_dialog.h"
#include "invoicing/invoice_register_window.h"
#include "invoicing/unbilled_payments_window.h"
#include "shell/session.h"
#include "store/db_error.h"
#include "ui/message_box.h"

namespace invoicing {

void openClients(QWidget* parent, store::Database& db) {
    TsmPeoples clients(db, parent);
    ui::runModal(clients);
}

void openUnbilledPayments(QWidget* parent, store::Database& db, const shell::Session& session) {
    if (!hasClientFirms(db)) {
        ui::message(parent, ui::captionMessage(), QStringLiteral("Няма въведени клиенти!"),
                    ui::MessageIcon::Warning);
        return;
    }
    TfrmNoFactured window(db, session, parent);
    ui::runModal(window);
}

void newInvoice(QWidget* parent, store::Database& db, const shell::Session& session) {
    try {
        TfmFactData header(db, session, parent);
        header.prepareNew();
        if (ui::runModal(header) != QDialog::Accepted)
            return;
        // The body is built from the accepted header, so its lines belong to the invoice the
        // header just described.
        TfmFactSt body(db, header, parent);
        body.startNew();
        ui::runModal(body);
    } catch (const store::DbError& e) {
        ui::error(parent, e.message());
    }
}

void openInvoiceRegister(QWidget* parent, store::Database& db, const shell::Session& session) {
    TfmSprFact window(db, session, parent);
    ui::runModal(window);
}

} // namespace invoicing
