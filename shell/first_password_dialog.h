#pragma once

#include "shell/session.h"

#include <optional>

class QWidget;

namespace store {
class Database;
}

namespace shell {

// What the first start's password question ended in.
struct FirstPassword {
    bool cancelled = false; // the program then ends
    // The administrator, logged in by the password just set; empty when another workstation
    // set one meanwhile and the login asks for that.
    std::optional<LoggedInUser> administrator;
};

// Before the first login on a new database: asks for the administrator's password twice until
// the two agree and are not empty, then stores its hash.
FirstPassword askFirstPassword(QWidget* parent, store::Database& db);

} // namespace shell
