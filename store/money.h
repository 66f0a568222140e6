#pragma once

#include <QString>
#include <optional>

namespace store {

// Hundredths, exact halves to the even neighbour (12.345 stored as 12.345 exactly would give
// 12.34; binary doubles usually sit just above or below the half and round accordingly).
double roundMoney(double amount);

// True when the amount has nothing finer than hundredths (12.34, not 12.345).
bool hasAtMostHundredths(double amount);
// "Сумата се въвежда с най-много два знака след десетичната запетая!"
QString hundredthsMessage();

// "1 234,50": blank as thousands separator, decimal comma, always two decimals.
QString formatMoney(double amount);

// Reads an amount typed with "." or "," as decimal mark, blanks allowed as thousands separator.
std::optional<double> parseMoney(const QString& text);

} // namespace store
