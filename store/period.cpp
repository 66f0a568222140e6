/*
 * Builds default date spans from today; on a month's first day, monthToDate reaches back to the
 * start of the previous month.
 */
#include "store/period.h"

namespace store {

Period monthToDate(const QDate& today) {
    const QDate first(today.year(), today.month(), 1);
    return {today.day() == 1 ? first.addMonths(-1) : first, today};
}

Period lastTwoDays(const QDate& today) {
    return {today.addDays(-1), today};
}

} // namespace store
