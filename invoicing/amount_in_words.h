#pragma once

#include "store/currency.h"

#include <QString>

namespace invoicing {

// Words of a whole number from -999 to 999, every word followed by a blank ("сто и пет ").
QString groupWords(int n);

// "Хиляда двеста тридесет и четири лв. 56 ст.", or in euro (currency 3) "Хиляда двеста тридесет и
// четири евро и 56 евроцента": the cents rounded from the third decimal (invoices).
QString amountInWordsRounded(double amount, int currency = store::kLeva);
// The same with the cents cut after two decimals (sale contracts).
QString amountInWordsTruncated(double amount, int currency = store::kLeva);

} // namespace invoicing
