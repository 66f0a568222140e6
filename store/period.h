#pragma once

#include <QDate>
#include <optional>

namespace store {

// A span of days, both ends included.
struct Period {
    QDate from;
    QDate to;
    bool operator==(const Period&) const = default;
};

// A span of days that may be open at either end: no start reaches back to the first record,
// no end runs up to the last one.
struct OpenPeriod {
    std::optional<QDate> from{};
    std::optional<QDate> to{};
    bool operator==(const OpenPeriod&) const = default;
};

// From the first of the month to today; on the first of a month from the first of the month
// before, so that the list opened on the 1st still shows the month just ended.
Period monthToDate(const QDate& today);
// Yesterday and today.
Period lastTwoDays(const QDate& today);

} // namespace store
