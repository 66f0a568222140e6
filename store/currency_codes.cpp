/*
 * Maps the three stored currency codes to a validity check, a short label and the word used in
 * sentences; any other code gets an empty result.
 */
#include "store/currency_codes.h"

namespace store {

// Only these three codes count as currencies; other values, such as 0, do not.
bool isCurrencyCode(int code) {
    return code == kLeva || code == kUsd || code == kEur;
}

QString currencyText(int code) {
    switch (code) {
    case kLeva:
        return QStringLiteral("лв.");
    case kUsd:
        return QStringLiteral("USD");
    case kEur:
        return QStringLiteral("EUR");
    default:
        return {};
    }
}

QString currencyName(int code) {
    switch (code) {
    case kLeva:
        return QStringLiteral("лева");
    case kUsd:
        return QStringLiteral("долари");
    case kEur:
        return QStringLiteral("евро");
    default:
        return {};
    }
}

} // namespace store
