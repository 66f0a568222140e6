/*
 * Opens the counter-sale window without blocking the main window and lets Qt delete it when it
 * closes, returning it while it is open.
 */
#include "sales/counter_sale_commands.h"

#include "sales/counter_sale_window.h"

namespace sales {

TsrSale* openCounterSale(QWidget* parent, store::Database& db, shell::Session& session,
                         const warehouse::WarehouseSettings& settings) {
    auto* window = new TsrSale(db, session, settings, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setModal(false);
    window->show();
    return window;
}

} // namespace sales
