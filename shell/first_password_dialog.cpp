/*
 * Asks for the administrator's first password with two prompts, repeating the pair until
 * firstPasswordProblem accepts them, then stores it with setFirstPassword and returns the
 * resulting administrator.
 */
#include "shell/first_password_dialog.h"

#include "shell/login.h"
#include "ui/message_box.h"

namespace shell {

namespace {

const QString kCaption = QStringLiteral("Парола на администратора");

} // namespace

FirstPassword askFirstPassword(QWidget* parent, store::Database& db) {
    for (;;) {
        const std::optional<QString> first =
            ui::inputText(parent, kCaption,
                          QStringLiteral("Базата данни е нова и администраторът още няма парола.\n"
                                         "Въведете паролата на потребителя \"%1\":")
                              .arg(kFirstLoginName),
                          {}, true);
        // Cancelling either prompt ends the question at once.
        if (!first)
            return {.cancelled = true, .administrator = std::nullopt};
        std::optional<QString> repeated;
        // A blank first entry skips the second prompt; firstPasswordProblem then gets an empty
        // repeat.
        if (!first->trimmed().isEmpty()) {
            repeated = ui::inputText(parent, kCaption,
                                     QStringLiteral("Въведете паролата още веднъж:"), {}, true);
            if (!repeated)
                return {.cancelled = true, .administrator = std::nullopt};
        }
        if (const auto problem = firstPasswordProblem(*first, repeated.value_or(QString()))) {
            ui::error(parent, *problem);
            continue;
        }
        // Someone else may have set it meanwhile; the login then asks for that password.
        return {.cancelled = false, .administrator = setFirstPassword(db, *first)};
    }
}

} // namespace shell
