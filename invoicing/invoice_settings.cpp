/*
 * Reads and writes the remembered place of issue in the per-user settings, trimmed when stored.
 */
#include "invoicing/invoice_settings.h"

#include "shell/user_settings.h"

namespace invoicing {

QString storedFactPlace() {
    QSettings settings = shell::userSettings();
    return settings.value(shell::keys::factPlace).toString();
}

void storeFactPlace(const QString& place) {
    QSettings settings = shell::userSettings();
    settings.setValue(shell::keys::factPlace, place.trimmed());
}

} // namespace invoicing
