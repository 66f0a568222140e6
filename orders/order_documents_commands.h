#pragma once

#include <QtGlobal>

class QWidget;

namespace store {
class Database;
}

// The entries that print an order's documents and edit their templates.
namespace orders {

// Prints the service order of an order: fills its template and sends it to the dot-matrix
// window or the print preview, by the print mode.
void printServiceOrder(QWidget* parent, store::Database& db, qint64 idPor);
// Shows the repair card of an order, from which the user prints.
void showRepairCard(QWidget* parent, store::Database& db, qint64 idPor);
// The editor of the document templates beside the database.
void openTemplateEditor(QWidget* parent, store::Database& db);

} // namespace orders
