/*
 * Opens the warranty settlements window modally for the given database and session.
 */
#include "orders/warranty_commands.h"

#include "orders/warranty_settlements_window.h"
#include "ui/message_box.h"

namespace orders {

void openWarrantySettlements(QWidget* parent, store::Database& db, shell::Session& session) {
    TfrmOtchWarr window(db, session, parent);
    ui::runModal(window);
}

} // namespace orders
