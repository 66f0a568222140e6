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

// The most one price, fee or pay a workshop types; beyond it a slip of the finger is likelier
// than a real amount.
inline constexpr double kPriceCeiling = 1'000'000;
// The most an hourly rate or a fee the workshop sets for itself can be.
inline constexpr double kRateCeiling = 10'000;
// "Сумата трябва да е между 0 и 10 000 лв.!", in the currency of that code.
QString amountRangeMessage(double low, double high, int currency);

// "1 234,50": blank as thousands separator, decimal comma, always two decimals.
QString formatMoney(double amount);

// Reads an amount typed with "." or "," as decimal mark, blanks allowed as thousands separator.
std::optional<double> parseMoney(const QString& text);

} // namespace store
