/*
 * Keeps subscription service contracts in the database: it creates one with its home visits and
 * monthly instalments, changes or cancels its terms, pays instalments into the books, lists
 * contracts, visits and instalments, and checks that paid instalments agree with the income, cash,
 * profit and unbilled-payment records. createContract and changeContractTerms both build their
 * dates with contractVisitDates and instalmentDueDates. The terms offered for a change are rebuilt
 * by currentTerms, either from the stored payDay and visitDays or, when payDay is NULL, from the
 * existing visits and instalments. Each writing function opens a store::Transaction, rereads the
 * rows it depends on inside it and reaches commit only at its end. payInstalment writes note texts
 * that contractConsistencyProblems later parses with regular expressions, so those texts and
 * patterns must change together.
 */
#include "orders/service_contracts.h"

#include "store/currency.h"
#include "store/ledger.h"
#include "store/list_query.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "store/sql_values.h"
#include "store/transaction.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace orders {

namespace {

// The income type name is used both when payInstalment posts income and as the filter on
// typepr.Type in the consistency check, so the two always agree.
const QString kIncomeType = QStringLiteral("Абонаменти");

// The day as shown in user messages: two-digit day, two-digit month, four-digit year, separated by
// dots.
QString shownDate(const QDate& day) {
    return day.toString(QStringLiteral("dd.MM.yyyy"));
}

// paycontracts.data keeps a date and time; a due date is its day at midnight, so that "due
// after today" and "due today or later" compare the same way in every engine.
QDateTime dueStamp(const QDate& day) {
    return QDateTime(day, QTime(0, 0));
}

// The same day of the month after, or that month's last day.
QDate nextMonthDay(const QDate& date, int day) {
    // Passing the plan's own day rather than date.day() stops a clamp from carrying over. With day
    // 31, the 31st of January goes to February's last day. The next call goes from there to the
    // 31st of March, not to the 28th, because addMonths lands on March 28 and dayOfMonth then
    // raises it to 31.
    const QDate next = date.addMonths(1);
    return dayOfMonth(next.year(), next.month(), day);
}

// A Saturday moves forward two days and a Sunday one, both to the following Monday. Only monthly
// visits pass through here; weekly visits fall on Monday–Friday by construction, and instalment
// due dates are never moved.
QDate weekendToMonday(const QDate& date) {
    switch (date.dayOfWeek()) {
    case Qt::Saturday:
        return date.addDays(2);
    case Qt::Sunday:
        return date.addDays(1);
    default:
        return date;
    }
}

QString noVisitsText() {
    return QStringLiteral("В срока на договора не се пада нито едно посещение!\n"
                          "Проверете датите и дните за посещения.");
}

QString noInstalmentsText() {
    return QStringLiteral("В срока на договора не се пада нито една вноска!\n"
                          "Проверете датите на договора.");
}

QString clientGoneText() {
    return QStringLiteral("Клиентът на договора вече не е в регистъра на клиентите!");
}

QString contractGoneText() {
    return QStringLiteral("Договорът вече не съществува!");
}

// The client's name and address, copied into every homevisit row that is inserted for the
// contract.
struct Firm {
    QString name;
    QString adres;
};

// Returns nullopt when no firms row has the id; the callers turn that into clientGoneText.
std::optional<Firm> loadFirm(store::Database& db, qint64 id) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT Name, Adres FROM firms WHERE ID = :id"),
                          {{QStringLiteral("id"), id}});
    if (!q.next())
        return std::nullopt;
    return Firm{q.value(0).toString(), q.value(1).toString()};
}

// Inserts one unvisited row per date with idClerk 0. It does not skip dates that already have a
// row, so replaceComingVisits removes those from the list first.
void insertVisits(store::Database& db, qint64 number, const Firm& firm, const QList<QDate>& dates) {
    for (const QDate& day : dates) {
        db.exec(QStringLiteral("INSERT INTO homevisit (DateVisit, ClientName, ClientAdres, "
                               "idContract, visited, idClerk) VALUES (:d, :name, :adres, :n, "
                               ":no, 0)"),
                {{QStringLiteral("d"), day},
                 {QStringLiteral("name"), firm.name},
                 {QStringLiteral("adres"), firm.adres},
                 {QStringLiteral("n"), number},
                 {QStringLiteral("no"), false}});
    }
}

// Every instalment gets the same fee. The natVal mark is worked out separately for each due date
// from entryCurrency with that date and today.
void insertInstalments(store::Database& db, qint64 number, double fee, const QList<QDate>& dues,
                       const QDate& today) {
    for (const QDate& due : dues) {
        db.exec(QStringLiteral("INSERT INTO paycontracts (DogNo, data, suma, payed, natVal) "
                               "VALUES (:n, :d, :s, :no, :mark)"),
                {{QStringLiteral("n"), number},
                 {QStringLiteral("d"), dueStamp(due)},
                 {QStringLiteral("s"), fee},
                 {QStringLiteral("no"), false},
                 {QStringLiteral("mark"), store::entryCurrency(db, due, today).markValue()}});
    }
}

// Maps contracts.freqVisit as 0 to weekly, 2 to a list of dates, and every other value, including
// 1 and unknown ones, to monthly. createContract stores static_cast<int>(pattern), so the round
// trip holds only while Weekly is 0 and Dates is 2.
VisitPattern patternOf(int freqVisit) {
    switch (freqVisit) {
    case 0:
        return VisitPattern::Weekly;
    case 2:
        return VisitPattern::Dates;
    default:
        return VisitPattern::Monthly;
    }
}

// Collects the first column of every row as a date, in the order the query returns them.
QList<QDate> datesOf(QSqlQuery&& q) {
    QList<QDate> dates;
    while (q.next())
        dates << store::dateFromDb(q.value(0));
    return dates;
}

// contracts.visitDays: the weekdays of a weekly plan or the days of a monthly one, "1,4".
QString visitDaysText(const VisitPlan& plan) {
    // Example: weekdays {5,1,3} give "1,3,5", and monthly days 10 and 25 give "10,25". A list of
    // dates gives an empty string, because those dates live only as homevisit rows.
    QList<int> days;
    switch (plan.pattern) {
    case VisitPattern::Weekly:
        days = plan.weekdays;
        std::sort(days.begin(), days.end());
        break;
    case VisitPattern::Monthly:
        days << plan.firstDay;
        if (plan.secondDay)
            days << *plan.secondDay;
        break;
    case VisitPattern::Dates:
        break;
    }
    QStringList parts;
    for (const int day : days)
        parts << QString::number(day);
    return parts.join(QLatin1Char(','));
}

// Parts that are not numbers or fall outside 1..31 are dropped. A weekly plan keeps only days up
// to Friday (5), without repeats. A monthly plan takes the first number as firstDay and the second
// only when it is greater, so "25,10" gives firstDay 25 and no secondDay. Weekdays are appended,
// so the caller must pass an empty list.
void readVisitDays(const QString& text, VisitPlan& plan) {
    QList<int> days;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int day = part.trimmed().toInt(&ok);
        if (ok && day >= 1 && day <= 31)
            days << day;
    }
    if (plan.pattern == VisitPattern::Weekly) {
        for (const int day : days) {
            if (day <= Qt::Friday && !plan.weekdays.contains(day))
                plan.weekdays << day;
        }
        std::sort(plan.weekdays.begin(), plan.weekdays.end());
    } else if (plan.pattern == VisitPattern::Monthly && !days.isEmpty()) {
        plan.firstDay = days[0];
        if (days.size() > 1 && days[1] > days[0])
            plan.secondDay = days[1];
    }
}

struct StoredContract {
    qint64 clientId = 0;
    QDate begin;
    QDate end;
    QString covers;
    VisitPattern pattern = VisitPattern::Monthly;
    // Read from Taksa together with its currency mark, so it can be converted later with
    // Money::in.
    store::Money fee;
    // The terms as entered; none on a contract made before they were kept.
    std::optional<int> payDay;
    // The raw visitDays text, parsed by readVisitDays only when payDay is present.
    QString visitDays;
    // This is invalid when the column is NULL; currentTerms then counts the plan from begin.
    QDate planFrom;
};

// The currency expression in %1 must yield two columns, because values 5 and 6 feed moneyFromDb;
// that puts payDay at index 7, visitDays at 8 and planFrom at 9. A stored payDay is clamped into
// 1..31, and a NULL one is left empty to mark the older kind of contract.
std::optional<StoredContract> loadContract(store::Database& db, qint64 number) {
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT idClient, DateDog, endDate, opisUredi, freqVisit, %1, payDay, "
                       "visitDays, planFrom FROM contracts WHERE DogNo = :n")
            .arg(store::withCurrencySql(store::euroSince(db), QStringLiteral("Taksa"),
                                        store::kNationalMark, QStringLiteral("DateDog"))),
        {{QStringLiteral("n"), number}});
    if (!q.next())
        return std::nullopt;
    StoredContract c;
    c.clientId = q.value(0).toLongLong();
    c.begin = store::dateFromDb(q.value(1));
    c.end = store::dateFromDb(q.value(2));
    c.covers = q.value(3).toString();
    c.pattern = patternOf(q.value(4).toInt());
    c.fee = store::moneyFromDb(q.value(5), q.value(6));
    if (!q.value(7).isNull())
        c.payDay = std::clamp(q.value(7).toInt(), 1, 31);
    c.visitDays = q.value(8).toString();
    c.planFrom = store::dateFromDb(q.value(9));
    return c;
}

// Reading back the terms of a contract made before they were kept ---------------------------

// The days of the month a plan's day may have given `date`: its own day, every later day when
// it is the month's last (the 31st falls on the 30th in April), and, for a Monday visit, the
// days of the weekend before it, which move to the Monday.
QSet<int> possiblePlanDays(const QDate& date, bool weekendMovesToMonday) {
    // Example: the 30th of April is that month's last day, so it gives {30, 31}. A Monday the 2nd,
    // with weekend moves allowed, gives 2 for itself, 1 for the Sunday before it, and 31 when the
    // Saturday before it was the last day of a 31-day month.
    QSet<int> days;
    const auto add = [&days](const QDate& day) {
        const int last = day.day() == day.daysInMonth() ? 31 : day.day();
        for (int d = day.day(); d <= last; ++d)
            days.insert(d);
    };
    add(date);
    if (weekendMovesToMonday && date.dayOfWeek() == Qt::Monday) {
        add(date.addDays(-1));
        add(date.addDays(-2));
    }
    return days;
}

// The day that explains most of the dates (the smaller one of equals), if any.
std::optional<int> mostLikelyDay(const QList<QSet<int>>& possible) {
    // Index 0 never gets a vote, because QDate::day() is at least 1. max_element returns the first
    // of equal maxima, so the smallest day wins a tie. For example, the sets {5}, {5,6} and {6}
    // vote 2 for day 5 and 2 for day 6, and the result is 5.
    std::array<int, 32> votes{};
    for (const QSet<int>& days : possible) {
        for (const int day : days)
            ++votes[day];
    }
    const auto best = std::max_element(votes.begin() + 1, votes.end());
    if (*best == 0)
        return std::nullopt;
    return int(best - votes.begin());
}

// Due dates are never moved for weekends, so the days are taken as they are. With no instalments
// at all the pay day falls back to 1.
int derivedPayDay(const QList<QDate>& dues) {
    QList<QSet<int>> possible;
    for (const QDate& due : dues)
        possible << possiblePlanDays(due, false);
    return mostLikelyDay(possible).value_or(1);
}

// One or two days of the month that explain the visits.
void deriveMonthDays(const QList<QDate>& visits, VisitPlan& plan) {
    // Every visit is allowed to be a weekend day moved to Monday, since contractVisitDates moves
    // monthly visits that way.
    QList<QSet<int>> possible;
    for (const QDate& visit : visits)
        possible << possiblePlanDays(visit, true);
    const auto first = mostLikelyDay(possible);
    if (!first)
        return;
    // The visits the first day explains are removed, so the second vote counts only the rest. When
    // all visits fit the first day, secondDay keeps whatever the plan already held.
    possible.removeIf([&](const QSet<int>& days) { return days.contains(*first); });
    const auto second = mostLikelyDay(possible);
    // Ordered so that firstDay is below secondDay, which is what readVisitDays and
    // checkContractTerms require. Example: visits alternating on the 10th and the 25th give first
    // 10, and after the 10ths are removed, second 25.
    plan.firstDay = second ? std::min(*first, *second) : *first;
    if (second)
        plan.secondDay = std::max(*first, *second);
}

// A weekly plan counts from the day it was made, or from the start when it was made in
// advance: each weekday's first visit comes in the second week after that day. The latest day
// that agrees with every weekday's first visit.
QDate derivedWeeklyFrom(const QList<QDate>& visits, const QDate& begin) {
    QDate from = begin;
    QSet<int> seen;
    for (const QDate& visit : visits) { // by date
        if (seen.contains(visit.dayOfWeek()))
            continue;
        seen.insert(visit.dayOfWeek());
        from = std::max(from, visit.addDays(-14));
    }
    return from;
}

// The contract's terms and the day its plan counts from, as kept or, for a contract made
// before they were kept, as its visits and instalments show them.
struct CurrentTerms {
    ContractTerms terms;
    QDate planFrom;
};

// The result must come out the same when changeContractTerms rebuilds it to compare with the terms
// the user loaded, so both calls must use the same today. The fee is converted into the currency
// nationalCurrency gives for today, so an old contract's fee is offered in today's money.
CurrentTerms currentTerms(store::Database& db, qint64 number, const StoredContract& stored,
                          const QDate& today) {
    CurrentTerms c;
    ContractTerms& t = c.terms;
    t.number = number;
    t.clientId = stored.clientId;
    t.begin = stored.begin;
    t.end = stored.end;
    t.covers = stored.covers;
    t.fee = stored.fee.in(store::nationalCurrency(db, today));
    t.plan.pattern = stored.pattern;
    // The same bind holds the contract number for the visit and instalment queries below.
    const store::Binds contract{{QStringLiteral("n"), number}};
    if (stored.payDay) {
        t.payDay = *stored.payDay;
        readVisitDays(stored.visitDays, t.plan);
        c.planFrom = stored.planFrom.isValid() ? stored.planFrom : stored.begin;
    } else {
        // The ordering by date matters: derivedWeeklyFrom counts only the first visit of each
        // weekday.
        const QList<QDate> visits =
            datesOf(db.exec(QStringLiteral("SELECT DateVisit FROM homevisit WHERE idContract = :n "
                                           "ORDER BY DateVisit, id"),
                            contract));
        t.payDay = derivedPayDay(datesOf(db.exec(
            QStringLiteral("SELECT data FROM paycontracts WHERE DogNo = :n ORDER BY data, id"),
            contract)));
        c.planFrom = stored.begin;
        if (stored.pattern == VisitPattern::Weekly) {
            for (const QDate& visit : visits) {
                // Only weekdays Monday–Friday count, the same range readVisitDays and
                // checkContractTerms accept.
                if (visit.dayOfWeek() <= Qt::Friday && !t.plan.weekdays.contains(visit.dayOfWeek()))
                    t.plan.weekdays << visit.dayOfWeek();
            }
            std::sort(t.plan.weekdays.begin(), t.plan.weekdays.end());
            c.planFrom = derivedWeeklyFrom(visits, stored.begin);
        } else if (stored.pattern == VisitPattern::Monthly) {
            deriveMonthDays(visits, t.plan);
        }
    }
    // A list of dates is the contract's visits from today on.
    if (stored.pattern == VisitPattern::Dates)
        t.plan.dates = datesOf(
            db.exec(QStringLiteral("SELECT DateVisit FROM homevisit WHERE idContract = :n AND "
                                   "DateVisit >= :today ORDER BY DateVisit, id"),
                    {{QStringLiteral("n"), number}, {QStringLiteral("today"), today}}));
    return c;
}

// The amount in whole hundredths, rounded to nearest, so amounts can be compared exactly. For
// example, 0.1 + 0.2 and 0.3 both give 30.
qint64 cents(double amount) {
    return std::llround(amount * 100.0);
}

// The parts of two plans that their pattern uses are equal.
bool samePlan(const VisitPlan& a, const VisitPlan& b) {
    if (a.pattern != b.pattern)
        return false;
    switch (a.pattern) {
    case VisitPattern::Weekly:
        return visitDaysText(a) == visitDaysText(b);
    case VisitPattern::Monthly:
        return a.firstDay == b.firstDay && a.secondDay == b.secondDay;
    case VisitPattern::Dates: {
        QList<QDate> left = a.dates;
        QList<QDate> right = b.dates;
        std::sort(left.begin(), left.end());
        std::sort(right.begin(), right.end());
        left.erase(std::unique(left.begin(), left.end()), left.end());
        right.erase(std::unique(right.begin(), right.end()), right.end());
        return left == right;
    }
    }
    // Reached only with a pattern value outside the three cases.
    return false;
}

// The contract number is not compared. The fee is compared in cents, so amounts that differ only
// by floating-point noise count as the same.
bool sameTerms(const ContractTerms& a, const ContractTerms& b) {
    return a.clientId == b.clientId && a.begin == b.begin && a.end == b.end &&
           a.covers == b.covers && cents(a.fee) == cents(b.fee) && a.payDay == b.payDay &&
           samePlan(a.plan, b.plan);
}

// A NULL flag counts as unpaid. Every query that appends this must bind :no to false.
const QString kUnpaid = QStringLiteral("(payed IS NULL OR payed = :no)");
// A NULL flag counts as unreported. Every query that appends this must bind :no to false.
const QString kUnreported = QStringLiteral("(visited IS NULL OR visited = :no)");

// The Bulgarian month names, indexed by month - 1. Through instalmentPeriodText they become part
// of the texts that the consistency check parses.
const std::array<const char*, 12> kMonths = {"януари",    "февруари", "март",    "април",
                                             "май",       "юни",      "юли",     "август",
                                             "септември", "октомври", "ноември", "декември"};

// Parsed back by the pattern "^По договор No(\d+), .* за (.+)$". The greedy .* takes the last " за
// ", and a period (a month name and a year) never contains " за ", so a client name that does
// still leaves the period intact.
QString incomeNotes(qint64 number, const QString& client, const QString& period) {
    return QStringLiteral("По договор No%1, %2 за %3").arg(number).arg(client, period);
}

// The consistency check reads the contract number from this text up to the first ", ".
QString cashNotes(qint64 number, const QString& client) {
    return QStringLiteral("По абонаментен договор No%1, %2").arg(number).arg(client);
}

// Must match UnbilledPayments' pattern exactly, from the first character to the last.
QString unbilledText(qint64 number, const QString& period) {
    return QStringLiteral("Плащане по договор No%1 - за %2").arg(number).arg(period);
}

} // namespace

bool contractNumberTaken(store::Database& db, qint64 number) {
    return db.scalar(QStringLiteral("SELECT count(*) FROM contracts WHERE DogNo = :n"),
                     {{QStringLiteral("n"), number}})
               .toInt() > 0;
}

QString duplicateContractText() {
    return QStringLiteral("Toзи номер на договор вече съществува!");
}

// Clamps the day into the month. Day 31 in February gives the 28th or 29th, and day 0 gives the
// 1st. The month must be valid, or `first` is invalid.
QDate dayOfMonth(int year, int month, int day) {
    const QDate first(year, month, 1);
    return QDate(year, month, std::clamp(day, 1, first.daysInMonth()));
}

// Returns nothing when either bound is invalid. The result is deduplicated but not sorted: weekly
// visits come weekday by weekday, and monthly ones come first day first.
QList<QDate> contractVisitDates(const VisitPlan& plan, const QDate& begin, const QDate& end,
                                const QDate& today) {
    QList<QDate> dates;
    if (!begin.isValid() || !end.isValid())
        return dates;
    QSet<QDate> taken;
    const auto take = [&](const QDate& day) {
        if (day.isValid() && !taken.contains(day)) {
            taken.insert(day);
            dates << day;
        }
    };
    // Visits are planned from the later of today and begin.
    const QDate start = today > begin ? today : begin;
    switch (plan.pattern) {
    case VisitPattern::Weekly:
        for (int weekday = Qt::Monday; weekday <= Qt::Friday; ++weekday) {
            if (!plan.weekdays.contains(weekday))
                continue;
            // For a weekday equal to the start's own weekday, ahead is 0 and becomes 7. The loop
            // then adds another 7 before the first take, so the first visit comes 8 to 14 days
            // after start and every visit falls before end. Example: starting on a Monday with end
            // 30 days later, Wednesday gives ahead 2 and visits on days +9, +16 and +23; day +30
            // is not before end.
            const int ahead = (weekday - start.dayOfWeek() + 7) % 7;
            QDate visit = start.addDays(ahead == 0 ? 7 : ahead);
            while (visit.addDays(7) < end) {
                visit = visit.addDays(7);
                take(visit);
            }
        }
        break;
    case VisitPattern::Monthly: {
        QList<int> days{plan.firstDay};
        if (plan.secondDay)
            days << *plan.secondDay;
        for (const int day : days) {
            if (day < 1 || day > 31)
                continue;
            // The plan's day in the start month, or in the next month when that day has already
            // passed.
            QDate visit = dayOfMonth(start.year(), start.month(), day);
            if (visit < start)
                visit = nextMonthDay(visit, day);
            // A visit is taken only while the same day a month later is still before end. Example:
            // starting on the 5th, with day 10 and end on the 20th three months later, the visits
            // fall in the first three months only. The 10th of the end's own month is left out,
            // even though it comes before end.
            while (visit.addMonths(1) < end) {
                take(weekendToMonday(visit));
                visit = nextMonthDay(visit, day);
            }
        }
        break;
    }
    case VisitPattern::Dates:
        // Given dates are taken as they are, skipping invalid ones and repeats. This function does
        // not compare them with begin or end.
        for (const QDate& day : plan.dates)
            take(day);
        break;
    }
    return dates;
}

// Returns nothing for a payDay outside 1..31 or for an invalid bound. A due date equal to from is
// kept. Example: from the 20th, with payDay 15 and end on the 15th three months later, the
// instalments fall on the 15th of the next two months only, because a due date equal to end is
// excluded.
QList<QDate> instalmentDueDates(int payDay, const QDate& begin, const QDate& end,
                                const QDate& today) {
    QList<QDate> dues;
    if (payDay < 1 || payDay > 31 || !begin.isValid() || !end.isValid())
        return dues;
    const QDate from = today >= begin ? today : begin;
    QDate due = dayOfMonth(from.year(), from.month(), payDay);
    if (due < from)
        due = nextMonthDay(due, payDay);
    while (due < end) {
        dues << due;
        due = nextMonthDay(due, payDay);
    }
    return dues;
}

// The checks run in a fixed order, and only the first failure is returned, together with the field
// to focus. The currency is used only for the fee range message. Dates before begin are not
// refused here, only dates after end; Weekly needs at least one weekday from 1 to 5.
std::optional<ContractRefusal> checkContractTerms(const ContractTerms& t, int currency) {
    if (t.number <= 0)
        return ContractRefusal{ContractField::Number,
                               QStringLiteral("Въведете номер на договора!")};
    if (t.clientId <= 0)
        return ContractRefusal{ContractField::Client, QStringLiteral("Изберете клиент!")};
    if (!t.begin.isValid())
        return ContractRefusal{ContractField::Begin,
                               QStringLiteral("Въведете началната дата на договора!")};
    if (!t.end.isValid() || t.end <= t.begin)
        return ContractRefusal{ContractField::End,
                               QStringLiteral("Крайният срок на договора трябва да е след "
                                              "началната му дата!")};
    if (!std::isfinite(t.fee) || t.fee <= 0)
        return ContractRefusal{ContractField::Fee,
                               QStringLiteral("Tаксата трябва да е положително число!")};
    if (t.fee > store::kPriceCeiling)
        return ContractRefusal{ContractField::Fee,
                               store::amountRangeMessage(0, store::kPriceCeiling, currency)};
    if (!store::hasAtMostHundredths(t.fee))
        return ContractRefusal{ContractField::Fee, store::hundredthsMessage()};
    if (t.payDay < 1 || t.payDay > 31)
        return ContractRefusal{ContractField::PayDay,
                               QStringLiteral("Изберете ден от месеца за плащане!")};
    const VisitPlan& plan = t.plan;
    switch (plan.pattern) {
    case VisitPattern::Dates:
        if (plan.dates.isEmpty())
            return ContractRefusal{ContractField::Visits,
                                   QStringLiteral("Въведете дати за посещения при клиента!")};
        for (const QDate& day : plan.dates) {
            if (!day.isValid() || day > t.end)
                return ContractRefusal{
                    ContractField::Visits,
                    QStringLiteral("Въведената дата е след крайния срок на договора!")};
        }
        break;
    case VisitPattern::Weekly: {
        const bool none = std::none_of(plan.weekdays.begin(), plan.weekdays.end(),
                                       [](int d) { return d >= Qt::Monday && d <= Qt::Friday; });
        if (none)
            return ContractRefusal{
                ContractField::Visits,
                QStringLiteral("Отбележете дни от седмицата за посещения при клиента!")};
        break;
    }
    case VisitPattern::Monthly:
        if (plan.firstDay < 1 || plan.firstDay > 31 ||
            (plan.secondDay && (*plan.secondDay <= plan.firstDay || *plan.secondDay > 31)))
            return ContractRefusal{ContractField::Visits,
                                   QStringLiteral("Изберете ден от месеца за посещения!")};
        break;
    }
    return std::nullopt;
}

// The terms and the date lists are checked before the transaction starts. The number and the
// client are rechecked inside it, because another workstation may have changed them meanwhile.
std::optional<ContractRefusal> createContract(store::Database& db, const ContractTerms& t,
                                              const QDate& today) {
    if (auto refusal = checkContractTerms(t, store::nationalCurrency(db, today)))
        return refusal;
    const QList<QDate> visits = contractVisitDates(t.plan, t.begin, t.end, today);
    if (visits.isEmpty())
        return ContractRefusal{ContractField::Visits, noVisitsText()};
    const QList<QDate> dues = instalmentDueDates(t.payDay, t.begin, t.end, today);
    if (dues.isEmpty())
        return ContractRefusal{ContractField::End, noInstalmentsText()};

    store::Transaction tx(db);
    if (contractNumberTaken(db, t.number))
        return ContractRefusal{ContractField::Number, duplicateContractText()};
    const auto firm = loadFirm(db, t.clientId);
    if (!firm)
        return ContractRefusal{ContractField::Client, clientGoneText()};
    // The insert runs in an inner transaction. When it throws DbError and the number is now taken,
    // the duplicate refusal is returned; every other failure propagates.
    try {
        store::Transaction attempt(db);
        // The fee is typed in today's currency, also for a contract that began before the
        // changeover: such a contract is marked euro.
        db.exec(QStringLiteral("INSERT INTO contracts (DogNo, DateDog, idClient, opisUredi, "
                               "freqVisit, endDate, Taksa, natVal, payDay, visitDays, planFrom) "
                               "VALUES (:n, :b, :c, :o, :f, :e, :t, :mark, :pay, :days, :from)"),
                {{QStringLiteral("n"), t.number},
                 {QStringLiteral("b"), t.begin},
                 {QStringLiteral("c"), t.clientId},
                 {QStringLiteral("o"), t.covers},
                 {QStringLiteral("f"), static_cast<int>(t.plan.pattern)},
                 {QStringLiteral("e"), t.end},
                 {QStringLiteral("t"), t.fee},
                 {QStringLiteral("mark"), store::entryCurrency(db, t.begin, today).markValue()},
                 {QStringLiteral("pay"), t.payDay},
                 {QStringLiteral("days"), visitDaysText(t.plan)},
                 {QStringLiteral("from"), std::max(t.begin, today)}});
        attempt.commit();
    } catch (const store::DbError&) {
        // Another workstation stored the number between the check and the insert.
        if (contractNumberTaken(db, t.number))
            return ContractRefusal{ContractField::Number, duplicateContractText()};
        throw;
    }
    // These are inserted only after the contract row exists, in the outer transaction, so nothing
    // reaches tx.commit() unless every insert succeeded.
    insertVisits(db, t.number, *firm, visits);
    insertInstalments(db, t.number, t.fee, dues, today);
    tx.commit();
    return std::nullopt;
}

std::optional<ContractTerms> contractTermsForChange(store::Database& db, qint64 number,
                                                    const QDate& today) {
    // Returns nullopt when the contract is gone. The terms returned are the ones
    // changeContractTerms expects back as `loaded`.
    const auto stored = loadContract(db, number);
    if (!stored)
        return std::nullopt;
    return currentTerms(db, number, *stored, today).terms;
}

// Counts paid instalments due strictly after today's midnight, so an instalment due today does not
// block a change or a cancellation.
bool hasFuturePaidInstalment(store::Database& db, qint64 number, const QDate& today) {
    return db.scalar(QStringLiteral("SELECT count(*) FROM paycontracts WHERE DogNo = :n AND "
                                    "data > :today AND payed = :yes"),
                     {{QStringLiteral("n"), number},
                      {QStringLiteral("today"), dueStamp(today)},
                      {QStringLiteral("yes"), true}})
               .toInt() > 0;
}

namespace {

// The unreported visits from today on become the plan's: those the plan no longer has go,
// the plan's days without a visit get one. Visits already reported stay, whatever their date.
void replaceComingVisits(store::Database& db, qint64 number, const Firm& firm,
                         const QList<QDate>& planned, const QDate& today) {
    // Past visits and reported visits are added to present, so a planned day that already has any
    // visit gets no second one. Example: planned days 10 and 17, with unreported future visits on
    // 10 and 24, keep 10, delete 24 and add 17.
    QSqlQuery q = db.exec(QStringLiteral("SELECT id, DateVisit, visited FROM homevisit "
                                         "WHERE idContract = :n"),
                          {{QStringLiteral("n"), number}});
    const QSet<QDate> plan(planned.begin(), planned.end());
    QSet<QDate> present;
    QList<qint64> dropped;
    while (q.next()) {
        const QDate day = store::dateFromDb(q.value(1));
        if (day >= today && !store::boolFromDb(q.value(2)) && !plan.contains(day))
            dropped << q.value(0).toLongLong();
        else
            present.insert(day);
    }
    // The delete repeats the unreported condition, so a visit reported after the SELECT is not
    // removed.
    for (const qint64 id : dropped)
        db.exec(QStringLiteral("DELETE FROM homevisit WHERE id = :id AND ") + kUnreported,
                {{QStringLiteral("id"), id}, {QStringLiteral("no"), false}});
    QList<QDate> added = planned;
    added.removeIf([&](const QDate& day) { return present.contains(day); });
    insertVisits(db, number, firm, added);
}

// The unpaid instalments due from today on are made again; a month that holds a paid one, or
// one still owed from before today, gets no other.
void replaceComingInstalments(store::Database& db, const ContractTerms& t, const QDate& today) {
    const store::Binds contract{{QStringLiteral("n"), t.number}};
    // Only unpaid instalments due today or later go. Paid ones and unpaid ones from before today
    // stay, and they block their month below.
    db.exec(QStringLiteral("DELETE FROM paycontracts WHERE DogNo = :n AND data >= :today AND ") +
                kUnpaid,
            {{QStringLiteral("n"), t.number},
             {QStringLiteral("today"), dueStamp(today)},
             {QStringLiteral("no"), false}});
    QSet<int> months;
    for (const QDate& due : datesOf(
             db.exec(QStringLiteral("SELECT data FROM paycontracts WHERE DogNo = :n"), contract)))
        months.insert(due.year() * 12 + due.month());
    QList<QDate> dues = instalmentDueDates(t.payDay, t.begin, t.end, today);
    // Example: an instalment paid on the 5th of a month stays, and a new pay day of the 20th adds
    // nothing in that month.
    dues.removeIf([&](const QDate& due) { return months.contains(due.year() * 12 + due.month()); });
    insertInstalments(db, t.number, t.fee, dues, today);
}

} // namespace

QString contractChangedElsewhereText() {
    return QStringLiteral("Договорът е променен от друго работно място, докато условията му "
                          "бяха отворени тук!\nОтворете промяната отново.");
}

// The contract is reread inside the transaction and rebuilt the same way contractTermsForChange
// built `loaded`. Any difference means another workstation changed it in between. The number comes
// from `loaded`; terms.number is ignored.
std::optional<ContractRefusal> changeContractTerms(store::Database& db, const ContractTerms& loaded,
                                                   const ContractTerms& terms, const QDate& today) {
    const qint64 number = loaded.number;
    store::Transaction tx(db);
    const auto stored = loadContract(db, number);
    if (!stored)
        return ContractRefusal{ContractField::Contract, contractGoneText()};
    const CurrentTerms current = currentTerms(db, number, *stored, today);
    if (!sameTerms(current.terms, loaded))
        return ContractRefusal{ContractField::Contract, contractChangedElsewhereText()};
    if (stored->end <= today)
        return ContractRefusal{ContractField::Contract,
                               QStringLiteral("Договорът е приключил и условията му не могат "
                                              "да се променят!")};
    // Number, client and start stay as the contract was made.
    ContractTerms t = terms;
    t.number = number;
    t.clientId = stored->clientId;
    t.begin = stored->begin;
    if (auto refusal = checkContractTerms(t, store::nationalCurrency(db, today)))
        return refusal;
    if (hasFuturePaidInstalment(db, number, today))
        return ContractRefusal{ContractField::Fee, changeRefusedText()};
    // The firm is needed for the name and address of any visit rows that are added.
    const auto firm = loadFirm(db, t.clientId);
    if (!firm)
        return ContractRefusal{ContractField::Client, clientGoneText()};

    // The fee is typed in today's currency; the plan keeps counting from where it began.
    db.exec(QStringLiteral("UPDATE contracts SET opisUredi = :o, freqVisit = :f, endDate = :e, "
                           "Taksa = :t, natVal = :mark, payDay = :pay, visitDays = :days, "
                           "planFrom = :from WHERE DogNo = :n"),
            {{QStringLiteral("o"), t.covers},
             {QStringLiteral("f"), static_cast<int>(t.plan.pattern)},
             {QStringLiteral("e"), t.end},
             {QStringLiteral("t"), t.fee},
             {QStringLiteral("mark"), store::entryCurrency(db, t.begin, today).markValue()},
             {QStringLiteral("pay"), t.payDay},
             {QStringLiteral("days"), visitDaysText(t.plan)},
             {QStringLiteral("from"), current.planFrom},
             {QStringLiteral("n"), number}});

    // While neither the visit terms nor the end change, the visits stay as they are: a visit
    // the schedule cancelled is not made again by a new fee.
    if (!samePlan(current.terms.plan, t.plan) || current.terms.end != t.end) {
        // A list of dates holds absolute days, so it is planned from today. The other patterns are
        // replayed from planFrom, which is passed as both begin and today, so the weekly
        // first-visit offset and the monthly days keep the contract's original schedule; the days
        // before today are then dropped.
        QList<QDate> planned =
            t.plan.pattern == VisitPattern::Dates
                ? contractVisitDates(t.plan, t.begin, t.end, today)
                : contractVisitDates(t.plan, current.planFrom, t.end, current.planFrom);
        if (t.plan.pattern != VisitPattern::Dates)
            planned.removeIf([&](const QDate& day) { return day < today; });
        replaceComingVisits(db, number, *firm, planned, today);
    }
    // Instalments are rebuilt only when the fee (compared in cents), the pay day or the end
    // changed.
    if (cents(current.terms.fee) != cents(t.fee) || current.terms.payDay != t.payDay ||
        current.terms.end != t.end)
        replaceComingInstalments(db, t, today);

    const store::Binds contract{{QStringLiteral("n"), number}};
    // These checks run after the rebuild; a change that leaves no visit or no instalment is
    // refused before tx.commit().
    if (db.scalar(QStringLiteral("SELECT count(*) FROM homevisit WHERE idContract = :n"), contract)
            .toInt() == 0)
        return ContractRefusal{ContractField::Visits, noVisitsText()};
    if (db.scalar(QStringLiteral("SELECT count(*) FROM paycontracts WHERE DogNo = :n"), contract)
            .toInt() == 0)
        return ContractRefusal{ContractField::End, noInstalmentsText()};
    tx.commit();
    return std::nullopt;
}

// Returns the message to show, or nullopt when the contract was cancelled. The end becomes today.
std::optional<QString> cancelContract(store::Database& db, qint64 number, const QDate& today) {
    store::Transaction tx(db);
    const auto stored = loadContract(db, number);
    if (!stored)
        return contractGoneText();
    if (stored->end <= today)
        return QStringLiteral("Договорът вече е приключил!");
    if (hasFuturePaidInstalment(db, number, today))
        return cancelRefusedText();
    db.exec(QStringLiteral("UPDATE contracts SET endDate = :today WHERE DogNo = :n"),
            {{QStringLiteral("today"), today}, {QStringLiteral("n"), number}});
    // A visit on today itself stays (> today), and reported visits stay whatever their date.
    db.exec(QStringLiteral("DELETE FROM homevisit WHERE idContract = :n AND DateVisit > :today "
                           "AND ") +
                kUnreported,
            {{QStringLiteral("n"), number},
             {QStringLiteral("today"), today},
             {QStringLiteral("no"), false}});
    // Unpaid instalments due today or later are removed (>= today's midnight); paid ones stay.
    db.exec(QStringLiteral("DELETE FROM paycontracts WHERE DogNo = :n AND data >= :today AND ") +
                kUnpaid,
            {{QStringLiteral("n"), number},
             {QStringLiteral("today"), dueStamp(today)},
             {QStringLiteral("no"), false}});
    tx.commit();
    return std::nullopt;
}

QString changeRefusedText() {
    return QStringLiteral("Не можете да променяте условия по договор, \n"
                          "по който има направени бъдещи плащания!");
}

QString cancelRefusedText() {
    return QStringLiteral("Не можете да анулирате договор, по който\n"
                          "има направени бъдещи плащания!");
}

QString cancelQuestion() {
    return QStringLiteral("При анулиране на договора ще бъдат изтрити\n"
                          "всички дати за посещения след днешна дата и\n"
                          "и всички бъдещи плащания по този договор\n\n"
                          "Желаете ли да анулирате този договор?");
}

// The earliest unpaid instalment by due date, then by id. A NULL payed flag counts as unpaid.
std::optional<Instalment> nextUnpaidInstalment(store::Database& db, qint64 number) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT id, data, suma FROM paycontracts WHERE DogNo = "
                                         ":n AND ") +
                              kUnpaid + QStringLiteral(" ORDER BY data, id"),
                          {{QStringLiteral("n"), number}, {QStringLiteral("no"), false}});
    if (!q.next())
        return std::nullopt;
    return Instalment{q.value(0).toLongLong(), number, store::dateFromDb(q.value(1)),
                      store::amountFromDb(q.value(2))};
}

QString payQuestion(const Instalment& instalment) {
    return QStringLiteral("Ще се извърши плащане за ") + shownDate(instalment.due) +
           QStringLiteral("\nЖелаете ли да продължите?");
}

// The month's Bulgarian name followed by the year. It appears in the income and unbilled texts and
// in the keys of the consistency check.
QString instalmentPeriodText(const QDate& due) {
    return QString::fromUtf8(kMonths[due.month() - 1]) + QLatin1Char(' ') +
           QString::number(due.year());
}

// Returns a message when the payment is refused, nullopt when it was booked. The day of `at` dates
// all four postings, and `at` itself goes to the cash record.
std::optional<QString> payInstalment(store::Database& db, qint64 instalmentId, const QDateTime& at,
                                     int userId) {
    const QDate day = at.date();
    store::Transaction tx(db);
    QSqlQuery row =
        db.exec(QStringLiteral("SELECT DogNo, data, suma, payed FROM paycontracts WHERE id = :id"),
                {{QStringLiteral("id"), instalmentId}});
    if (!row.next())
        return QStringLiteral("Вноската вече не съществува: договорът е променен или анулиран "
                              "от друго работно място!");
    const qint64 number = row.value(0).toLongLong();
    const QDate due = store::dateFromDb(row.value(1));
    const double amount = store::roundMoney(store::amountFromDb(row.value(2)));
    if (store::boolFromDb(row.value(3)))
        return QStringLiteral("Вноската за %1 вече е платена от друго работно място!")
            .arg(shownDate(due));
    // Instalments are paid strictly in the order they fall due.
    if (const auto earliest = nextUnpaidInstalment(db, number);
        earliest && earliest->id != instalmentId && earliest->due <= due)
        return QStringLiteral("Първо трябва да бъде платена вноската за %1!")
            .arg(shownDate(earliest->due));
    // The LEFT JOIN leaves the name empty when the firm row is gone; only a missing contract
    // refuses the payment.
    QSqlQuery client = db.exec(QStringLiteral("SELECT c.idClient, f.Name FROM contracts c "
                                              "LEFT JOIN firms f ON f.ID = c.idClient "
                                              "WHERE c.DogNo = :n"),
                               {{QStringLiteral("n"), number}});
    if (!client.next())
        return contractGoneText();
    const qint64 clientId = client.value(0).toLongLong();
    const QString clientName = client.value(1).toString();

    // The update repeats the unpaid condition, and exactly one changed row proves that this call
    // made the payment. A concurrent payment leaves 0 rows, and the postings are skipped.
    QSqlQuery marked = db.exec(
        QStringLiteral("UPDATE paycontracts SET payed = :yes WHERE id = :id AND ") + kUnpaid,
        {{QStringLiteral("yes"), true},
         {QStringLiteral("no"), false},
         {QStringLiteral("id"), instalmentId}});
    if (marked.numRowsAffected() != 1)
        return QStringLiteral("Вноската за %1 вече е платена от друго работно място!")
            .arg(shownDate(due));
    const QString period = instalmentPeriodText(due);
    // The currency code entryCurrency gives for the payment day is passed to the cash and profit
    // postings.
    const int national = store::entryCurrency(db, day).code;
    // Each posting uses the same rounded amount and a note from the helpers above;
    // contractConsistencyProblems matches them back per instalment.
    store::postIncome(db, kIncomeType, amount, incomeNotes(number, clientName, period), day);
    store::postCash(db, {amount, national, cashNotes(number, clientName), userId}, at);
    store::postProfit(db, store::ProfitSource::ServiceContracts, national, amount, day);
    store::postUnbilledPayment(db, {clientId, amount, unbilledText(number, period)}, day);
    tx.commit();
    return std::nullopt;
}

// Returns the instalment it paid, or nullopt both when none is left and when payInstalment
// refused; the refusal message is dropped.
std::optional<Instalment> payNextInstalment(store::Database& db, qint64 number, const QDateTime& at,
                                            int userId) {
    const auto next = nextUnpaidInstalment(db, number);
    if (!next || payInstalment(db, next->id, at, userId))
        return std::nullopt;
    return next;
}

// Lists ---------------------------------------------------------------------------------

QStringList contractHeaders() {
    // Listed in the order of contractRows' columns, with the client id last.
    return {QStringLiteral("Договор №"), QStringLiteral("Клиент"), QStringLiteral("Начало"),
            QStringLiteral("Край"),      QStringLiteral("Такса"),  QStringLiteral("Предмет"),
            QStringLiteral("idClient")};
}

QSqlQuery contractRows(store::Database& db, bool currentOnly, const QDate& today) {
    // The LEFT JOIN keeps contracts whose client row is gone, with an empty name.
    QString sql = QStringLiteral("SELECT c.DogNo, f.Name, c.DateDog, c.endDate, c.Taksa, "
                                 "c.opisUredi, c.idClient FROM contracts c "
                                 "LEFT JOIN firms f ON f.ID = c.idClient");
    store::Binds binds;
    if (currentOnly) {
        // ">=" keeps contracts that end today in the current list.
        sql += QStringLiteral(" WHERE c.endDate >= :today");
        binds.insert(QStringLiteral("today"), today);
    }
    sql += QStringLiteral(" ORDER BY c.DogNo");
    return store::listQuery(db, sql, binds);
}

QStringList contractVisitHeaders() {
    return {QStringLiteral("№"),          QStringLiteral("Дата"),     QStringLiteral("Посетен"),
            QStringLiteral("Отчетен на"), QStringLiteral("Служител"), QStringLiteral("Бележка")};
}

QSqlQuery contractVisitRows(store::Database& db, qint64 number) {
    // The report date in field2 is shown only for visited rows; other rows get NULL there.
    return store::listQuery(
        db,
        QStringLiteral("SELECT h.id, h.DateVisit, h.visited, "
                       "CASE WHEN h.visited = :yes THEN h.field2 END, k.Name, h.Notes "
                       "FROM homevisit h LEFT JOIN clerks k ON k.id = h.idClerk "
                       "WHERE h.idContract = :n ORDER BY h.DateVisit, h.id"),
        {{QStringLiteral("n"), number}, {QStringLiteral("yes"), true}});
}

QStringList instalmentHeaders() {
    return {QStringLiteral("№"), QStringLiteral("Падеж"), QStringLiteral("Сума"),
            QStringLiteral("Платена")};
}

QSqlQuery instalmentRows(store::Database& db, qint64 number) {
    return store::listQuery(db,
                            QStringLiteral("SELECT id, data, suma, payed FROM paycontracts "
                                           "WHERE DogNo = :n ORDER BY data, id"),
                            {{QStringLiteral("n"), number}});
}

// Consistency ---------------------------------------------------------------------------

namespace {

// Example: contract 7, a period text P and amount 12.5 give "7|P|1250". Amounts are in cents, so
// they match exactly.
QString paymentKey(qint64 number, const QString& period, double amount) {
    return QStringLiteral("%1|%2|%3").arg(number).arg(period).arg(cents(amount));
}

// Texts written by the payment, keyed by contract, period and amount.
QHash<QString, int> paymentTexts(QSqlQuery&& q, const QRegularExpression& form) {
    // Counts how often each key occurs, so two equal payments need two matching texts.
    QHash<QString, int> found;
    while (q.next()) {
        const auto match = form.match(q.value(0).toString());
        if (match.hasMatch())
            ++found[paymentKey(match.captured(1).toLongLong(), match.captured(2),
                               store::amountFromDb(q.value(1)))];
    }
    return found;
}

// The contract payments waiting for their invoice or on one, each findable by its amount as
// stored and by its amount in today's currency, and matched once.
class UnbilledPayments {
public:
    // Rows of text, amount as stored, amount in today's currency.
    void read(QSqlQuery&& q) {
        // Anchored at both ends to match unbilledText exactly; the number and the period are
        // captured.
        static const QRegularExpression form(
            QStringLiteral("^Плащане по договор No(\\d+) - за (.+)$"));
        while (q.next()) {
            const auto match = form.match(q.value(0).toString());
            if (!match.hasMatch())
                continue;
            const qint64 number = match.captured(1).toLongLong();
            // Each matching row gets one index, stored under both keys, so taking it through
            // either key uses it up.
            const int row = rows_++;
            byStored_[paymentKey(number, match.captured(2), store::amountFromDb(q.value(1)))]
                << row;
            byToday_[paymentKey(number, match.captured(2), store::amountFromDb(q.value(2)))] << row;
        }
    }
    // The stored-amount key is tried first, then today's. Each row is used at most once, and false
    // means no unused row fits.
    bool take(const QString& storedKey, const QString& todayKey) {
        for (const auto& [index, key] :
             {std::pair{&byStored_, &storedKey}, {&byToday_, &todayKey}}) {
            for (const int row : index->value(*key)) {
                if (!used_.contains(row)) {
                    used_.insert(row);
                    return true;
                }
            }
        }
        return false;
    }

private:
    int rows_ = 0;
    QHash<QString, QList<int>> byStored_;
    QHash<QString, QList<int>> byToday_;
    QSet<int> used_;
};

// Uses up one occurrence of the key. Returns false when the key is absent or already used up.
bool consume(QHash<QString, int>& found, const QString& key) {
    auto it = found.find(key);
    if (it == found.end() || it.value() == 0)
        return false;
    --it.value();
    return true;
}

} // namespace

// Returns readable problem lines; an empty list means every check agreed. Each paid instalment
// must use up one income text and one unbilled payment. Per contract, the count and total of paid
// instalments must equal the cash records. Per day and currency, the profit rows must equal the
// cash paid in. Income texts left unused are not reported.
QStringList contractConsistencyProblems(store::Database& db) {
    QStringList problems;
    const store::Binds yes{{QStringLiteral("yes"), true}};
    QHash<QString, int> incomes =
        paymentTexts(db.exec(QStringLiteral("SELECT p.Notes, p.Suma FROM prihodi p "
                                            "JOIN typepr t ON t.id = p.TypeID WHERE t.Type = :t"),
                             {{QStringLiteral("t"), kIncomeType}}),
                     QRegularExpression(QStringLiteral("^По договор No(\\d+), .* за (.+)$")));
    const auto since = store::euroSince(db);
    // Payments waiting for their invoice all went over to euro with the books, the instalments
    // paid before stayed in leva: those two match in today's currency, the rest as stored.
    const QString inToday = store::inNationalSql(since, QStringLiteral("suma"),
                                                 store::kNationalMark, QStringLiteral("data"));
    UnbilledPayments unbilled;
    // Both tables feed one index, so a payment is found whether or not it is already on an
    // invoice.
    for (const char* table : {"payNoFact", "invoicedPayments"})
        unbilled.read(db.exec(QStringLiteral("SELECT opis, suma, %1 FROM %2 WHERE opis LIKE :p")
                                  .arg(inToday, QLatin1String(table)),
                              {{QStringLiteral("p"), QStringLiteral("Плащане по договор No%")}}));

    // Cash records per contract: how many and how much.
    QHash<qint64, std::pair<int, qint64>> cash;
    // Per day and currency.
    using DayAndCurrency = std::pair<QDate, int>;
    std::map<DayAndCurrency, qint64> cashByDay;
    const QRegularExpression cashForm(QStringLiteral("^По абонаментен договор No(\\d+), "));
    // The till and the profit in the national currency of each record's day, or in euro for a
    // payment dated back after the changeover.
    QSqlQuery kasa = db.exec(
        QStringLiteral("SELECT Notes, Suma, Data, idVal FROM kasa WHERE Notes LIKE :p AND %1")
            .arg(store::enteredCurrencySql(since, QStringLiteral("idVal"), QStringLiteral("Data"))),
        {{QStringLiteral("p"), QStringLiteral("По абонаментен договор No%")}});
    while (kasa.next()) {
        const auto match = cashForm.match(kasa.value(0).toString());
        if (!match.hasMatch())
            continue;
        // The structured binding refers to the hash entry, which is created as {0, 0} on its first
        // use.
        auto& [count, total] = cash[match.captured(1).toLongLong()];
        ++count;
        total += cents(store::amountFromDb(kasa.value(1)));
        // Keyed by the record's day and its idVal, the same key the profit rows use below.
        cashByDay[{store::dateFromDb(kasa.value(2)), kasa.value(3).toInt()}] +=
            cents(store::amountFromDb(kasa.value(1)));
    }

    QHash<qint64, std::pair<int, qint64>> paid;
    QSqlQuery q = db.exec(QStringLiteral("SELECT id, DogNo, data, suma, %1 FROM paycontracts "
                                         "WHERE payed = :yes ORDER BY DogNo, data")
                              .arg(inToday),
                          yes);
    while (q.next()) {
        const qint64 number = q.value(1).toLongLong();
        const QDate due = store::dateFromDb(q.value(2));
        const double amount = store::amountFromDb(q.value(3));
        // The income key uses the amount as stored, and the unbilled lookup tries this key before
        // the one with today's amount.
        const QString key = paymentKey(number, instalmentPeriodText(due), amount);
        const QString which = QStringLiteral("contract %1, instalment due %2")
                                  .arg(number)
                                  .arg(due.toString(Qt::ISODate));
        if (!consume(incomes, key))
            problems << which + QStringLiteral(": paid without its income record");
        if (!unbilled.take(key, paymentKey(number, instalmentPeriodText(due),
                                           store::amountFromDb(q.value(4)))))
            problems << which + QStringLiteral(": paid without its unbilled payment");
        auto& [count, total] = paid[number];
        ++count;
        total += cents(amount);
    }
    for (auto it = paid.begin(); it != paid.end(); ++it) {
        // A contract with paid instalments but no cash records gets {0, 0} here and is reported.
        const auto booked = cash.value(it.key());
        if (booked != it.value())
            problems << QStringLiteral("contract %1: %2 instalments paid for %3, %4 cash records "
                                       "for %5")
                            .arg(it.key())
                            .arg(it.value().first)
                            .arg(store::formatMoney(it.value().second / 100.0))
                            .arg(booked.first)
                            .arg(store::formatMoney(booked.second / 100.0));
    }
    // Cash records for a contract with no paid instalment are reported separately, because the
    // loop above visits only paid contracts.
    for (auto it = cash.begin(); it != cash.end(); ++it) {
        if (!paid.contains(it.key()))
            problems << QStringLiteral("contract %1: cash records without a paid instalment")
                            .arg(it.key());
    }

    // The profit of the contracts is, day by day, what they paid into the till.
    std::map<DayAndCurrency, qint64> profit;
    QSqlQuery pech = db.exec(
        QStringLiteral("SELECT Data, Pech, idVal FROM pech WHERE idNote = :note AND %1")
            .arg(store::enteredCurrencySql(since, QStringLiteral("idVal"), QStringLiteral("Data"))),
        {{QStringLiteral("note"), static_cast<int>(store::ProfitSource::ServiceContracts)}});
    while (pech.next())
        profit[{store::dateFromDb(pech.value(0)), pech.value(2).toInt()}] +=
            cents(store::amountFromDb(pech.value(1)));
    // The union of both maps' days, so a day that appears on only one side is compared with 0.
    std::map<DayAndCurrency, qint64> days = profit;
    for (const auto& [key, amount] : cashByDay)
        days.try_emplace(key, 0);
    for (const auto& [key, unused] : days) {
        const qint64 booked = profit.count(key) ? profit.at(key) : 0;
        const qint64 paidIn = cashByDay.count(key) ? cashByDay.at(key) : 0;
        if (booked != paidIn)
            problems << QStringLiteral("%1: profit of the contracts %2, their cash %3")
                            .arg(key.first.toString(Qt::ISODate),
                                 store::formatMoney(booked / 100.0),
                                 store::formatMoney(paidIn / 100.0));
    }
    return problems;
}

} // namespace orders
