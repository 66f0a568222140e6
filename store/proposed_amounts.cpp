/*
 * Builds the notice shown after a window's amounts were converted into the books' new currency. %1
 * names the proposed currency, %2 the current one, and %3 is the fixed rate.
 */
#include "store/proposed_amounts.h"

#include "store/currency_codes.h"
#include "store/national_currency.h"

namespace store {

QString proposedAmountsConvertedMessage(int proposed, int current) {
    return QStringLiteral("Междувременно сметките преминаха към %2 (на друго работно място). "
                          "Нищо не е записано: сумите в прозореца бяха в %1 и са превърнати в %2 "
                          "по курс %3.\nПрегледайте ги и потвърдете отново.")
        .arg(currencyName(proposed), currencyName(current), fixedRateText());
}

} // namespace store
