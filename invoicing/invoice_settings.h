#pragma once

#include <QString>
#include <optional>

// The invoice values each user keeps for themself.
namespace invoicing {

// Whether the workshop is registered for VAT; none until the user has been asked. The value's
// name is matched without regard to letter case, as older settings may spell it otherwise.
std::optional<bool> storedVatRegistration();
void storeVatRegistration(bool registered);

// The place of issue remembered from the last invoice.
QString storedFactPlace();
void storeFactPlace(const QString& place);

} // namespace invoicing
