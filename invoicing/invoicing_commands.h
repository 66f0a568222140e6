#pragma once

class QWidget;

namespace store {
class Database;
}
namespace shell {
class Session;
}

// The invoicing commands of the main window, one entry each.
namespace invoicing {

void openClients(QWidget* parent, store::Database& db);
// Without client firms there is nobody to invoice: says so and opens nothing.
void openUnbilledPayments(QWidget* parent, store::Database& db, const shell::Session& session);
// A typed invoice: the header, then, when it is confirmed, the lines.
void newInvoice(QWidget* parent, store::Database& db, const shell::Session& session);
// The invoices of this month so far, to cancel or print again.
void openInvoiceRegister(QWidget* parent, store::Database& db, const shell::Session& session);

} // namespace invoicing
