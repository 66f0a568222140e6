#include "invoicing/invoice_settings.h"

#include "shell/user_settings.h"

namespace invoicing {

namespace {

QString existingKey(QSettings& settings, const QString& key) {
    for (const QString& k : settings.childKeys()) {
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return k;
    }
    return {};
}

} // namespace

std::optional<bool> storedVatRegistration() {
    QSettings settings = shell::userSettings();
    const QString key = existingKey(settings, shell::keys::vatRegistration);
    if (key.isEmpty())
        return std::nullopt;
    return settings.value(key).toBool();
}

void storeVatRegistration(bool registered) {
    QSettings settings = shell::userSettings();
    const QString key = existingKey(settings, shell::keys::vatRegistration);
    settings.setValue(key.isEmpty() ? shell::keys::vatRegistration : key, registered);
}

QString storedFactPlace() {
    QSettings settings = shell::userSettings();
    return settings.value(shell::keys::factPlace).toString();
}

void storeFactPlace(const QString& place) {
    QSettings settings = shell::userSettings();
    settings.setValue(shell::keys::factPlace, place.trimmed());
}

} // namespace invoicing
