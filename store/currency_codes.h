#pragma once

#include <QString>

// The currencies by their codes: plain values, no database.
namespace store {

// Currency codes (`idVal`) as stored with every amount.
inline constexpr int kLeva = 1;
inline constexpr int kUsd = 2;
inline constexpr int kEur = 3;

bool isCurrencyCode(int code);
// "лв.", "USD", "EUR"; empty for any other code.
QString currencyText(int code);
// The currency's name as a sentence says it ("в лева", "в евро"): "лева", "долари", "евро".
QString currencyName(int code);

} // namespace store
