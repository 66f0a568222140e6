#pragma once

#include "invoicing/client_firms.h"

#include <optional>

class QLineEdit;
class QWidget;

namespace invoicing {

// The name, address and telephone edits in which a window keeps its client.
struct ClientFields {
    QLineEdit* name;
    QLineEdit* address;
    QLineEdit* phone;
};

// Leaving the name: trims it; a client firm of exactly that name fills address and telephone.
// True when one was found.
bool fillFromRegisteredName(store::Database& db, const ClientFields& fields);

// What the clients register opened from the chooser does with the name typed in the window.
enum class TypedNameInRegister {
    Ignored,
    Started, // its firm is shown, or a new firm of that name is started
};

// The client chooser, preselected on the typed name; the chosen firm fills the three fields.
std::optional<ClientFirm>
chooseClientInto(store::Database& db, const ClientFields& fields, QWidget* parent,
                 TypedNameInRegister inRegister = TypedNameInRegister::Ignored);

} // namespace invoicing
