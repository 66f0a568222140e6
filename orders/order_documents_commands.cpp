/*
 * Thin entries that build each document window on the stack for one order and run it: the service
 * order window prints at once without being shown, while the repair card and the template editor
 * run modally.
 */
#include "orders/order_documents_commands.h"

#include "orders/repair_card_window.h"
#include "orders/service_order_window.h"
#include "orders/template_editor_window.h"
#include "shell/document_templates.h"
#include "store/database.h"
#include "ui/message_box.h"

namespace orders {

void printServiceOrder(QWidget* parent, store::Database& db, qint64 idPor) {
    TfrmRTF document(db, idPor, parent);
    document.print();
}

void showRepairCard(QWidget* parent, store::Database& db, qint64 idPor) {
    TfrmPrnCard card(db, idPor, parent);
    ui::runModal(card);
}

void openTemplateEditor(QWidget* parent, store::Database& db) {
    TfrmTemplates editor(shell::templateFolder(db), parent);
    ui::runModal(editor);
}

} // namespace orders
