#pragma once

#include <QString>

// Amounts a window proposed before an operation books them. A window left open while another
// workstation moved the books to the euro still holds leva: the operation refuses them inside its
// transaction, and the window shows them converted before anything is booked.
namespace store {

// Said once the window shows its amounts converted from `proposed` into `current`, the currency
// the books are kept in now: why nothing was written and what to do.
QString proposedAmountsConvertedMessage(int proposed, int current);

} // namespace store
