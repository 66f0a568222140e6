#pragma once

class QWidget;
class TsrSale;

namespace shell {
class Session;
}
namespace store {
class Database;
}
namespace warehouse {
struct WarehouseSettings;
}

namespace sales {

// The counter-sale command: the sale window opens beside the main window and goes away when it
// closes (after the sale, or given up).
TsrSale* openCounterSale(QWidget* parent, store::Database& db, shell::Session& session,
                         const warehouse::WarehouseSettings& settings);

} // namespace sales
