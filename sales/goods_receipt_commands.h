#pragma once

class QWidget;

namespace shell {
class Session;
}
namespace store {
class Database;
}

// The goods-receipt commands of the main window.
namespace sales {

// The sale by goods receipt: the client is chosen first (without client firms the user is told
// and nothing opens), then the sale window opens for that client. Returns whether it opened.
bool startReceiptSale(QWidget* parent, store::Database& db, shell::Session& session);

// At program start, when this workstation has lines of an unfinished sale: the sale window
// opens again for the client of those lines, without asking. Does nothing when there are none.
void resumeReceiptSale(QWidget* parent, store::Database& db, shell::Session& session);

} // namespace sales
