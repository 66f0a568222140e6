#pragma once

#include <QDate>

namespace store {

// A span of days, both ends included.
struct Period {
    QDate from;
    QDate to;
    bool operator==(const Period&) const = default;
};

// From the first of the month to today; on the first of a month from the first of the month
// before, so that the list opened on the 1st still shows the month just ended.
Period monthToDate(const QDate& today);
// Yesterday and today.
Period lastTwoDays(const QDate& today);

} // namespace store
