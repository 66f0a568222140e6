#pragma once

#include <QStringList>

namespace store {
class Database;
}

namespace secondhand {

// What does not add up in the second-hand records, one text per problem (empty when all is
// well): every article's state is whole (a sold one has its date, buyer and sale contract, a
// paid one its date); every paid owner was paid exactly the article's consignor price by one
// payout (at intake for the whole contract, or later for the article) and an unpaid one is
// owed a positive price; each intake payout, sale, discount and cancellation has its till
// record and its expense or income exactly once. For a demo database and for support.
QStringList consignmentProblems(store::Database& db);

} // namespace secondhand
