/*
 * Opens the tools register window modally on the given database.
 */
#include "staff/tools_commands.h"

#include "staff/tools_window.h"
#include "ui/message_box.h"

namespace staff {

void openTools(QWidget* parent, store::Database& db) {
    TfrmTools tools(db, parent);
    ui::runModal(tools);
}

} // namespace staff
