/*
 * Runs the consignment window modally, sized like its parent when there is one.
 */
#include "secondhand/secondhand_commands.h"

#include "secondhand/consignment_window.h"
#include "ui/message_box.h"

namespace secondhand {

void openConsignment(QWidget* parent, store::Database& db, shell::Session& session) {
    TfrmSndHand window(db, session, parent);
    if (parent)
        window.resize(parent->size());
    ui::runModal(window);
}

} // namespace secondhand
