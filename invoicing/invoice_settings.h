#pragma once

#include <QString>

// The invoice values each user keeps for themself. Whether the workshop charges VAT is not one
// of them: it is a fact of the business, kept with its own data (shell/own_data.h).
namespace invoicing {

// The place of issue remembered from the last invoice.
QString storedFactPlace();
void storeFactPlace(const QString& place);

} // namespace invoicing
