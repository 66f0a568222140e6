/*
 * Implements the warehouse commands as free functions that each build a window on the stack and
 * run it modally through ui::runModal, so every window lives only for the call that opens it.
 * startDelivery chains several dialogs. It keeps offering the suppliers register until suppliers
 * exist, then asks for a date, then for a supplier. Only then does it build a Delivery and open
 * the delivery window, and it returns false as soon as any step is cancelled.
 */
#include "warehouse/warehouse_commands.h"

#include "finance/date_dialog.h"
#include "store/currency.h"
#include "ui/message_box.h"
#include "ui/wait_message.h"
#include "warehouse/delivery_report_window.h"
#include "warehouse/delivery_window.h"
#include "warehouse/discounts_window.h"
#include "warehouse/part_moves_window.h"
#include "warehouse/parts_window.h"
#include "warehouse/serial_stock_window.h"
#include "warehouse/supplier_pick_dialog.h"
#include "warehouse/suppliers.h"
#include "warehouse/suppliers_window.h"
#include "warehouse/warehouse_settings.h"

#include <optional>

namespace warehouse {

void openNomenclature(QWidget* parent, store::Database& db, const WarehouseSettings& settings) {
    // Held in an optional so the window is constructed inside the inner scope while the wait
    // message is up. It still outlives that scope and is run modally after the message closes.
    std::optional<TsrParts> parts;
    {
        // Loading the whole nomenclature can take a moment on a large warehouse.
        TfmMess wait(parent);
        ui::WaitMessage message(wait,
                                QStringLiteral("Зареждане на номенклатурата, моля изчакайте ..."));
        parts.emplace(db, settings, parent);
    }
    ui::runModal(*parts);
}

void openStockReport(QWidget* parent, store::Database& db, const shell::Session& session,
                     const WarehouseSettings& settings) {
    TsrDostParts stock(db, session, settings, parent);
    ui::runModal(stock);
}

void openDiscounts(QWidget* parent, store::Database& db) {
    TfrmDiscounts discounts(db, parent);
    ui::runModal(discounts);
}

void openSuppliers(QWidget* parent, store::Database& db) {
    TsrDost suppliers(db, parent);
    ui::runModal(suppliers);
}

void openSerialStock(QWidget* parent, store::Database& db) {
    TfrmNalSN stock(db, parent);
    ui::runModal(stock);
}

void openDeliveryReport(QWidget* parent, store::Database& db, const shell::Session& session) {
    TsrSprDost report(db, session, parent);
    ui::runModal(report);
}

void openPartMoves(QWidget* parent, store::Database& db, std::optional<qint64> partId) {
    TfrmPartMoves moves(db, parent, partId);
    ui::runModal(moves);
}

bool startDelivery(QWidget* parent, store::Database& db, const shell::Session& session,
                   const WarehouseSettings& settings) {
    // The register opens here rather than through its own command, so that the delivery right
    // alone is enough to enter the first supplier.
    while (!hasSuppliers(db)) {
        // Each pass re-checks hasSuppliers after the register closes, so closing it without adding
        // a supplier asks again. Declining returns false.
        if (!ui::ask(parent,
                     QStringLiteral("Няма въведени доставчици. Желаете ли да въведете доставчици?"),
                     ui::captionMessage()))
            return false;
        openSuppliers(parent, db);
    }
    TsrDate dateDialog(db, settings.currency, parent);
    if (ui::runModal(dateDialog) != QDialog::Accepted)
        return false;
    TsrIzbDost picker(db, parent);
    // Being accepted with no supplier chosen also counts as cancelled, because supplierId is
    // dereferenced below.
    if (ui::runModal(picker) != QDialog::Accepted || !picker.supplierId())
        return false;
    Delivery delivery;
    delivery.date = dateDialog.date();
    delivery.supplierId = *picker.supplierId();
    delivery.supplierName = picker.supplierName();
    // Priced in the currency it is entered in: euro once the books are, also days back.
    delivery.rates = store::entryRatesOf(db, delivery.date);
    // The delivery is moved into the window, so the local is not used after this line.
    TsrDostParts window(db, session, settings, std::move(delivery), parent);
    ui::runModal(window);
    return true;
}

} // namespace warehouse
