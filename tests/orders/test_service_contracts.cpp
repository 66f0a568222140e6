/*
 * Tests the service-contract rules in orders in two groups: date calculations for visits and
 * instalments, and database scenarios that create, pay, change and cancel contracts. The database
 * tests check the rows left in contracts, homevisit, paycontracts and the posting tables. Each
 * database test makes a TestEnvironment and a database from it, seeds it with builders, acts
 * through orders functions, and reads back with the helpers in the anonymous namespace.
 * Two-workstation cases open a second connection with otherWorkstation and act on it between a
 * read and a write on the first. Each data-driven slot has a matching _data slot that fills its
 * rows.
 */
#include "orders/service_contracts.h"
#include "orders/visits.h"
#include "store/database.h"
#include "store/money.h"
#include "store/schema_upgrade.h"
#include "store/sql_values.h"
#include "support/builders.h"
#include "support/table_reading.h"
#include "support/test_environment.h"

#include <QElapsedTimer>
#include <QTest>

using orders::VisitPattern;
using orders::VisitPlan;
using testing::TestEnvironment;

namespace {

using Dates = QList<QDate>;

QDate d(int y, int m, int day) {
    return QDate(y, m, day);
}

// Weekday numbers follow QDate::dayOfWeek, 1 for Monday to 7 for Sunday; the rows below use 1 for
// the Mondays of March 2021.
VisitPlan weekly(QList<int> weekdays) {
    return {VisitPattern::Weekly, std::move(weekdays)};
}

// The braces fill VisitPlan in member order: pattern, weekdays (left empty), firstDay, then the
// optional secondDay.
VisitPlan monthly(int first, std::optional<int> second = std::nullopt) {
    return {VisitPattern::Monthly, {}, first, second};
}

VisitPlan onDates(QList<QDate> days) {
    // firstDay is set to 1 as in the Dates row of visitDates_data; samePlan ignores it for this
    // pattern.
    return {VisitPattern::Dates, {}, 1, {}, std::move(days)};
}

// Row counts of the three tables a contract writes to; the defaulted == lets QCOMPARE check that a
// refused action added or removed nothing.
struct Counts {
    int contracts, visits, instalments;
    bool operator==(const Counts&) const = default;
};

Counts counts(store::Database& db) {
    return {testing::rowCount(db, "contracts"), testing::rowCount(db, "homevisit"),
            testing::rowCount(db, "paycontracts")};
}

// Formats as contracts/visits/instalments, for example "0/0/0"; qstrdup allocates with new[], so
// the receiver must free it with delete[].
char* toString(const Counts& c) {
    return qstrdup(QByteArray::number(c.contracts) + "/" + QByteArray::number(c.visits) + "/" +
                   QByteArray::number(c.instalments));
}

// homevisit links to a contract through idContract, which holds the contract number (DogNo), not a
// row id. Sorting by date means expected lists here are in calendar order, unlike
// contractVisitDates, which returns its own generation order.
Dates visitsOf(store::Database& db, qint64 number) {
    Dates dates;
    QSqlQuery q = db.exec("SELECT DateVisit FROM homevisit WHERE idContract = :n "
                          "ORDER BY DateVisit",
                          {{"n", number}});
    while (q.next())
        dates << store::dateFromDb(q.value(0));
    return dates;
}

// A paycontracts row as the tests see it; amounts compare exactly as doubles, which holds for the
// fees used here (150, 150.5, 200).
struct Due {
    QDate date;
    double amount;
    bool paid;
    bool operator==(const Due&) const = default;
};

// Rows are ordered by due date, so index 0 is the earliest instalment;
// olderFileGetsTheTermsAndKeepsItsContracts relies on this when it picks [1] and [3].
QList<Due> instalmentsOf(store::Database& db, qint64 number) {
    QList<Due> dues;
    QSqlQuery q =
        db.exec("SELECT data, suma, payed FROM paycontracts WHERE DogNo = :n ORDER BY data",
                {{"n", number}});
    while (q.next())
        dues << Due{store::dateFromDb(q.value(0)), q.value(1).toDouble(),
                    store::boolFromDb(q.value(2))};
    return dues;
}

// What a change of terms alters; the rest stays as the contract has it.
struct TermsChange {
    // A field left as nullopt keeps the loaded value; changeRebuildsThePlanFromTheContractsTerms
    // applies each field with value_or.
    std::optional<double> fee{};
    std::optional<QDate> end{};
    std::optional<int> payDay{};
    std::optional<VisitPlan> plan{};
};

// The parts of a plan its pattern uses.
bool samePlan(const VisitPlan& a, const VisitPlan& b) {
    // Fields the pattern does not use are not compared; a Dates plan built by onDates has firstDay
    // 1, and a loaded plan may hold something else there.
    if (a.pattern != b.pattern)
        return false;
    switch (a.pattern) {
    case VisitPattern::Weekly:
        return a.weekdays == b.weekdays;
    case VisitPattern::Monthly:
        return a.firstDay == b.firstDay && a.secondDay == b.secondDay;
    case VisitPattern::Dates:
        return a.dates == b.dates;
    }
    // Reached only when pattern holds a value outside the three enumerators handled above.
    return false;
}

// Builds a failure message for samePlan checks: the pattern's number, then w plus each weekday, d
// plus firstDay and any secondDay, then ISO dates. monthly(5, 20) gives the pattern number
// followed by "d5 d20".
QString planText(const VisitPlan& plan) {
    QStringList parts{QString::number(int(plan.pattern))};
    for (const int day : plan.weekdays)
        parts << QStringLiteral("w%1").arg(day);
    parts << QStringLiteral("d%1").arg(plan.firstDay);
    if (plan.secondDay)
        parts << QStringLiteral("d%1").arg(*plan.secondDay);
    for (const QDate& day : plan.dates)
        parts << day.toString(Qt::ISODate);
    return parts.join(' ');
}

// loaded is the set of terms as read when the change was opened, and terms is the edited copy; the
// conflict tests show the pair is used to refuse a save when the contract has changed since loaded
// was read.
std::optional<orders::ContractRefusal> changeTerms(store::Database& db,
                                                   const orders::ContractTerms& loaded,
                                                   const orders::ContractTerms& terms,
                                                   const QDate& today) {
    return orders::changeContractTerms(db, loaded, terms, today);
}

// Returns the homevisit id of the contract's visit on that day; when there is no such row the
// scalar is an invalid QVariant and toLongLong gives 0.
qint64 visitOn(store::Database& db, qint64 number, const QDate& day) {
    return db
        .scalar("SELECT id FROM homevisit WHERE idContract = :n AND DateVisit = :d",
                {{"n", number}, {"d", day}})
        .toLongLong();
}

} // namespace

// Each slot is a QTest case; QTest calls a slot named X_data before X and runs X once per row it
// adds.
class TestServiceContracts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void visitDates_data();
    void visitDates();
    void instalmentDates_data();
    void instalmentDates();
    void fiveYearsOfWeeklyVisitsAreQuick();
    void contractIsWrittenWholeWithItsVisitsAndInstalments();
    void badTermsWriteNothing_data();
    void badTermsWriteNothing();
    void numberTakenOnAnotherWorkstationIsRefused();
    void instalmentPaymentPostsEveryRecord();
    void payingTwiceTakesTheTwoEarliest();
    void instalmentPaidOnAnotherWorkstationIsNotPaidAgain();
    void failedPostingLeavesNothingWritten();
    void changeOfTermsKeepsVisitsMadeAndPaidMonths();
    void changeRebuildsThePlanFromTheContractsTerms_data();
    void changeRebuildsThePlanFromTheContractsTerms();
    void changeRefusedWhenAnotherWorkstationChangedTheContract_data();
    void changeRefusedWhenAnotherWorkstationChangedTheContract();
    void olderFileGetsTheTermsAndKeepsItsContracts();
    void changeAndCancelRefusedWithFuturePayments();
    void cancellingKeepsPastVisitsAndPaidInstalments();
    void consistencyCheckFindsAMissingRecord();
};

// Columns: the plan, the contract's begin and end, the day the dates are computed, and the
// expected dates in the order contractVisitDates returns them.
void TestServiceContracts::visitDates_data() {
    QTest::addColumn<VisitPlan>("plan");
    QTest::addColumn<QDate>("begin");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<Dates>("expected");

    // 1 March 2021 is a Monday; the first Monday after the start is 8 March, a week later the
    // first visit.
    QTest::newRow("weekly, made in advance")
        << weekly({1}) << d(2021, 3, 1) << d(2021, 3, 31) << d(2021, 2, 20)
        << Dates{d(2021, 3, 15), d(2021, 3, 22), d(2021, 3, 29)};
    // Wednesdays: the first after 1 March is the 3rd, and a week later gives the 10th, 17th and
    // 24th. The expected list shows each weekday's series in full, in the order 1 then 3 rather
    // than the order entered; Wednesday the 31st, the end day, gets no visit.
    QTest::newRow("weekly, Mondays before Wednesdays")
        << weekly({3, 1}) << d(2021, 3, 1) << d(2021, 3, 31) << d(2021, 2, 20)
        << Dates{d(2021, 3, 15), d(2021, 3, 22), d(2021, 3, 29),
                 d(2021, 3, 10), d(2021, 3, 17), d(2021, 3, 24)};
    // Today is Wednesday 10 March: the first Wednesday after it is the 17th, and a week later
    // gives the 24th, the only visit.
    QTest::newRow("weekly, running: counted from today")
        << weekly({3}) << d(2021, 3, 1) << d(2021, 3, 31) << d(2021, 3, 10)
        << Dates{d(2021, 3, 24)};
    // 19 February 2024 is a Monday; the first Thursday after it is the 22nd, and a week later is
    // the 29th, which exists in a leap year, then 7 March. The 14th is past the end of the 12th.
    QTest::newRow("weekly, through 29 February")
        << weekly({4}) << d(2024, 2, 19) << d(2024, 3, 12) << d(2024, 2, 1)
        << Dates{d(2024, 2, 29), d(2024, 3, 7)};
    // The first Monday after 1 March is the 8th and the visit would fall on the 15th, past the end
    // of the 10th, so the list is empty.
    QTest::newRow("weekly, too short for any visit")
        << weekly({1}) << d(2021, 3, 1) << d(2021, 3, 10) << d(2021, 2, 20) << Dates{};
    // 15 June 2024 is a Saturday; no visit in September, the last month.
    QTest::newRow("monthly 15, Saturday to Monday")
        << monthly(15) << d(2024, 6, 1) << d(2024, 9, 30) << d(2024, 5, 1)
        << Dates{d(2024, 6, 17), d(2024, 7, 15), d(2024, 8, 15)};
    // 30 April 2023 is a Sunday.
    QTest::newRow("monthly 31 in shorter months")
        << monthly(31) << d(2023, 1, 1) << d(2023, 6, 30) << d(2022, 12, 1)
        << Dates{d(2023, 1, 31), d(2023, 2, 28), d(2023, 3, 31), d(2023, 5, 1)};
    // February is clamped to the 28th, but March goes back to the 30th. April 30, a Sunday, would
    // move to 1 May; it is not listed with the contract ending on 15 May.
    QTest::newRow("monthly 30 returns to the 30th after February")
        << monthly(30) << d(2023, 1, 10) << d(2023, 5, 15) << d(2023, 1, 1)
        << Dates{d(2023, 1, 30), d(2023, 2, 28), d(2023, 3, 30)};
    // 2024 is a leap year, so February keeps its 29th; 29 March is not listed with the contract
    // ending on 15 April.
    QTest::newRow("monthly 29 in a leap year")
        << monthly(29) << d(2024, 1, 10) << d(2024, 4, 15) << d(2024, 1, 1)
        << Dates{d(2024, 1, 29), d(2024, 2, 29)};
    // 29 January 2023 is a Sunday, so the visit moves to Monday the 30th; February has no 29th and
    // gets the 28th.
    QTest::newRow("monthly 29 in a common year")
        << monthly(29) << d(2023, 1, 10) << d(2023, 4, 15) << d(2023, 1, 1)
        << Dates{d(2023, 1, 30), d(2023, 2, 28)};
    // 20 April 2024 is a Saturday and moves to Monday the 22nd. Every visit for the first day is
    // listed before every visit for the second day.
    QTest::newRow("monthly on two days, the first day's visits first")
        << monthly(5, 20) << d(2024, 3, 1) << d(2024, 6, 1) << d(2024, 2, 1)
        << Dates{d(2024, 3, 5), d(2024, 4, 5), d(2024, 3, 20), d(2024, 4, 22)};
    // The 15th (a Saturday) moves to Monday the 17th, which is also the second day, so June gets a
    // single visit.
    QTest::newRow("monthly, two days falling on one Monday give one visit")
        << monthly(15, 17) << d(2024, 6, 1) << d(2024, 7, 20) << d(2024, 5, 1)
        << Dates{d(2024, 6, 17)};
    // Entered dates keep their order, 3 May before 1 April; the repeated 3 May appears only once.
    QTest::newRow("dates as entered, each once")
        << VisitPlan{VisitPattern::Dates, {}, 1, {}, {d(2024, 5, 3), d(2024, 4, 1), d(2024, 5, 3)}}
        << d(2024, 3, 1) << d(2024, 6, 1) << d(2024, 2, 1) << Dates{d(2024, 5, 3), d(2024, 4, 1)};
}

void TestServiceContracts::visitDates() {
    QFETCH(VisitPlan, plan);
    QFETCH(QDate, begin);
    QFETCH(QDate, end);
    QFETCH(QDate, today);
    QFETCH(Dates, expected);
    QCOMPARE(orders::contractVisitDates(plan, begin, end, today), expected);
}

// Unlike visits, instalments are not moved off weekends: 30 April 2023, a Sunday, stays as a due
// date in the day-31 row.
void TestServiceContracts::instalmentDates_data() {
    QTest::addColumn<int>("payDay");
    QTest::addColumn<QDate>("begin");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<Dates>("expected");
    // 10 May is before the 20 May start, so the first instalment is 10 June, the last 10 August
    // within the 31 August end.
    QTest::newRow("day 10, starting on the 20th in the future")
        << 10 << d(2024, 5, 20) << d(2024, 8, 31) << d(2024, 4, 1)
        << Dates{d(2024, 6, 10), d(2024, 7, 10), d(2024, 8, 10)};
    // Today is 12 February, past the 10th, so February is skipped and the list starts at 10 March.
    QTest::newRow("running, the day already past")
        << 10 << d(2024, 1, 1) << d(2024, 4, 15) << d(2024, 2, 12)
        << Dates{d(2024, 3, 10), d(2024, 4, 10)};
    // A due day equal to today still counts, so 10 February is kept.
    QTest::newRow("running, the day is today")
        << 10 << d(2024, 1, 1) << d(2024, 4, 15) << d(2024, 2, 10)
        << Dates{d(2024, 2, 10), d(2024, 3, 10), d(2024, 4, 10)};
    // The 31st is clamped to each month's last day: 28 February, 30 April. Nothing is due in May,
    // whose 31st lies past the 1 May end.
    QTest::newRow("day 31 in shorter months")
        << 31 << d(2023, 1, 1) << d(2023, 5, 1) << d(2022, 12, 1)
        << Dates{d(2023, 1, 31), d(2023, 2, 28), d(2023, 3, 31), d(2023, 4, 30)};
    QTest::newRow("day 30 through a leap February")
        << 30 << d(2024, 1, 15) << d(2024, 4, 1) << d(2024, 1, 1)
        << Dates{d(2024, 1, 30), d(2024, 2, 29), d(2024, 3, 30)};
}

void TestServiceContracts::instalmentDates() {
    QFETCH(int, payDay);
    QFETCH(QDate, begin);
    QFETCH(QDate, end);
    QFETCH(QDate, today);
    QFETCH(Dates, expected);
    QCOMPARE(orders::instalmentDueDates(payDay, begin, end, today), expected);
}

// Monday to Friday over 2024–2028 gives about 5 × 52 × 5 = 1300 visits, so more than 1250 checks
// the range was covered. The 100 ms bound is measured on the calling machine.
void TestServiceContracts::fiveYearsOfWeeklyVisitsAreQuick() {
    QElapsedTimer timer;
    timer.start();
    const Dates dates = orders::contractVisitDates(weekly({1, 2, 3, 4, 5}), d(2024, 1, 1),
                                                   d(2028, 12, 31), d(2023, 12, 1));
    const qint64 elapsed = timer.elapsed();
    qInfo("five years of weekday visits: %lld ms", elapsed);
    QVERIFY(dates.size() > 1250);
    QVERIFY2(elapsed < 100, qPrintable(QString::number(elapsed)));
}

// Creates a monthly contract on the 15th for March to June, made on 20 February, then checks the
// contract row, its visits and its instalments.
void TestServiceContracts::contractIsWrittenWholeWithItsVisitsAndInstalments() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 client =
        builders::client(*db, {.name = "Транс ООД", .adres = "Русе, ул. Олтен 3"});
    builders::serviceContract(*db, {.number = 12,
                                    .client = client,
                                    .begin = d(2024, 3, 1),
                                    .end = d(2024, 6, 30),
                                    .fee = 150,
                                    .payDay = 10,
                                    .plan = monthly(15),
                                    .today = d(2024, 2, 20)});
    // Column 2, opisUredi, is read but not checked here; changeOfTermsKeepsVisitsMadeAndPaidMonths
    // checks it after a change.
    QSqlQuery c = db->exec("SELECT DateDog, idClient, opisUredi, freqVisit, endDate, Taksa "
                           "FROM contracts WHERE DogNo = 12");
    QVERIFY(c.next());
    QCOMPARE(store::dateFromDb(c.value(0)), d(2024, 3, 1));
    QCOMPARE(c.value(1).toLongLong(), client);
    // The monthly plan is stored with freqVisit 1; the monthly plan of the change test also reads
    // back as 1.
    QCOMPARE(c.value(3).toInt(), 1);
    QCOMPARE(store::dateFromDb(c.value(4)), d(2024, 6, 30));
    QCOMPARE(c.value(5).toDouble(), 150.0);
    // 15 June is a Saturday, and less than a month remains after it.
    QCOMPARE(visitsOf(*db, 12), (Dates{d(2024, 3, 15), d(2024, 4, 15), d(2024, 5, 15)}));
    // Each visit row copies the client's name and address and starts not visited, with field1 NULL
    // and idClerk 0; all 3 visits must match.
    QCOMPARE(testing::count(*db, "SELECT count(*) FROM homevisit WHERE ClientName = 'Транс ООД' "
                                 "AND ClientAdres = 'Русе, ул. Олтен 3' AND visited = false "
                                 "AND field1 IS NULL AND idClerk = 0"),
             3);
    // Pay day 10 from 1 March to 30 June gives four instalments at the full fee, all unpaid.
    QCOMPARE(instalmentsOf(*db, 12), (QList<Due>{{d(2024, 3, 10), 150, false},
                                                 {d(2024, 4, 10), 150, false},
                                                 {d(2024, 5, 10), 150, false},
                                                 {d(2024, 6, 10), 150, false}}));
}

// Each row breaks one rule of otherwise valid terms and gives the refusal text expected. The begin
// date is 1 March 2024, and today is 20 February.
void TestServiceContracts::badTermsWriteNothing_data() {
    QTest::addColumn<qint64>("number");
    QTest::addColumn<double>("fee");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<VisitPlan>("plan");
    QTest::addColumn<QString>("message");
    const QDate end = d(2024, 6, 30);
    QTest::newRow("no number") << qint64(0) << 150.0 << end << monthly(15)
                               << "Въведете номер на договора!";
    QTest::newRow("end before start") << qint64(5) << 150.0 << d(2024, 2, 28) << monthly(15)
                                      << "Крайният срок на договора трябва да е след началната му "
                                         "дата!";
    QTest::newRow("zero fee") << qint64(5) << 0.0 << end << monthly(15)
                              << "Tаксата трябва да е положително число!";
    QTest::newRow("negative fee") << qint64(5) << -20.0 << end << monthly(15)
                                  << "Tаксата трябва да е положително число!";
    QTest::newRow("fee beyond the ceiling")
        << qint64(5) << 1'000'000.01 << end << monthly(15)
        << store::amountRangeMessage(0, store::kPriceCeiling, store::kLeva);
    QTest::newRow("no weekday ticked") << qint64(5) << 150.0 << end << weekly({})
                                       << "Отбележете дни от седмицата за посещения при клиента!";
    QTest::newRow("no dates") << qint64(5) << 150.0 << end << VisitPlan{VisitPattern::Dates}
                              << "Въведете дати за посещения при клиента!";
    QTest::newRow("a date after the end")
        << qint64(5) << 150.0 << end
        << VisitPlan{VisitPattern::Dates, {}, 1, {}, {d(2024, 4, 2), d(2024, 7, 1)}}
        << "Въведената дата е след крайния срок на договора!";
    // 1 March 2024 is a Friday; the first Monday after it is the 4th, and the visit a week later
    // would be the 11th, past the 10 March end.
    QTest::newRow("weekly, too short for a visit")
        << qint64(5) << 150.0 << d(2024, 3, 10) << weekly({1})
        << "В срока на договора не се пада нито едно посещение!\n"
           "Проверете датите и дните за посещения.";
}

void TestServiceContracts::badTermsWriteNothing() {
    QFETCH(qint64, number);
    QFETCH(double, fee);
    QFETCH(QDate, end);
    QFETCH(VisitPlan, plan);
    QFETCH(QString, message);
    TestEnvironment env;
    auto db = env.newDatabase();
    // ContractTerms in member order: number, client, begin, end, covers (empty), fee, pay day 1,
    // plan.
    orders::ContractTerms terms{number, builders::client(*db), d(2024, 3, 1), end, "", fee, 1,
                                plan};
    const auto refusal = orders::createContract(*db, terms, d(2024, 2, 20));
    QVERIFY(refusal);
    QCOMPARE(refusal->text, message);
    // A refusal must leave all three tables empty, not just the contract row.
    QCOMPARE(counts(*db), (Counts{0, 0, 0}));
}

// A number that was free when checked is taken by the other connection before this one saves; the
// save must be refused on the Number field.
void TestServiceContracts::numberTakenOnAnotherWorkstationIsRefused() {
    TestEnvironment env;
    auto db = env.newDatabase();
    auto other = env.otherWorkstation();
    const qint64 client = builders::client(*db);
    orders::ContractTerms terms{7, client, d(2024, 3, 1), d(2024, 12, 31), "", 90, 1, weekly({2})};
    // The number was free when the user typed it; the other workstation saved it first.
    QVERIFY(!orders::contractNumberTaken(*db, 7));
    QVERIFY(!orders::createContract(*other, terms, d(2024, 2, 20)));
    const Counts before = counts(*db);
    // Changing the plan makes the second attempt differ from the saved contract, so only the
    // number clashes.
    terms.plan = monthly(3);
    const auto refusal = orders::createContract(*db, terms, d(2024, 2, 20));
    QVERIFY(refusal);
    QCOMPARE(refusal->text, orders::duplicateContractText());
    QCOMPARE(refusal->field, orders::ContractField::Number);
    QCOMPARE(counts(*db), before);
    // Exactly one contract 7 remains, the one the other workstation wrote.
    QCOMPARE(testing::count(*db, "SELECT count(*) FROM contracts WHERE DogNo = 7"), 1);
}

// One payment writes to five tables: the instalment is marked paid, and rows go to prihodi (with
// its type), kasa, pech and payNoFact. The amount 150.5 checks that fractions carry through
// unchanged.
void TestServiceContracts::instalmentPaymentPostsEveryRecord() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 client = builders::client(*db, {.name = "Транс ООД"});
    builders::serviceContract(*db, {.number = 12,
                                    .client = client,
                                    .begin = d(2024, 3, 1),
                                    .end = d(2024, 6, 30),
                                    .fee = 150.5,
                                    .payDay = 10,
                                    .today = d(2024, 2, 20)});
    const auto next = orders::nextUnpaidInstalment(*db, 12);
    QVERIFY(next);
    QCOMPARE(next->due, d(2024, 3, 10));
    // The question shows the due date as dd.MM.yyyy, not the payment date.
    QCOMPARE(orders::payQuestion(*next),
             QString("Ще се извърши плащане за 10.03.2024\nЖелаете ли да продължите?"));
    const QDateTime at(d(2024, 3, 12), QTime(10, 30));
    // A successful payment returns no message; the 10:30 time and the user id 1 reappear in the
    // kasa row.
    QCOMPARE(orders::payInstalment(*db, next->id, at, 1), std::nullopt);

    QCOMPARE(instalmentsOf(*db, 12).first(), (Due{d(2024, 3, 10), 150.5, true}));
    // Row dates are the payment day, 12 March; the month named in the notes is the due month,
    // March.
    QCOMPARE(testing::rows(*db, "SELECT p.Data, t.Type, p.Suma, p.Notes FROM prihodi p "
                                "JOIN typepr t ON t.id = p.TypeID"),
             (QList<QVariantList>{
                 {"2024-03-12", "Абонаменти", 150.5, "По договор No12, Транс ООД за март 2024"}}));
    QCOMPARE(testing::rows(*db, "SELECT Data, Chas, Suma, idVal, Notes, UserID FROM kasa"),
             (QList<QVariantList>{{"2024-03-12", "10:30:00", 150.5, 1,
                                   "По абонаментен договор No12, Транс ООД", 1}}));
    QCOMPARE(testing::rows(*db, "SELECT Data, idNote, idVal, Pech FROM pech"),
             (QList<QVariantList>{{"2024-03-12", 6, 1, 150.5}}));
    QCOMPARE(testing::rows(*db, "SELECT idClient, data, opis, suma FROM payNoFact"),
             (QList<QVariantList>{
                 {client, "2024-03-12", "Плащане по договор No12 - за март 2024", 150.5}}));
    // An empty list means the check found every record of the payment.
    QCOMPARE(orders::contractConsistencyProblems(*db), QStringList());
}

// Two calls to payNextInstalment take the two earliest unpaid instalments in due order, a minute
// apart on the same day.
void TestServiceContracts::payingTwiceTakesTheTwoEarliest() {
    TestEnvironment env;
    auto db = env.newDatabase();
    builders::serviceContract(*db, {.number = 3,
                                    .begin = d(2024, 1, 1),
                                    .end = d(2024, 12, 31),
                                    .fee = 100,
                                    .payDay = 5,
                                    .today = d(2023, 12, 20)});
    const QDateTime at(d(2024, 1, 8), QTime(9, 0));
    const auto first = orders::payNextInstalment(*db, 3, at, 1);
    const auto second = orders::payNextInstalment(*db, 3, at.addSecs(60), 1);
    QVERIFY(first && second);
    QCOMPARE(first->due, d(2024, 1, 5));
    QCOMPARE(second->due, d(2024, 2, 5));
    QCOMPARE(testing::count(*db, "SELECT count(*) FROM paycontracts WHERE payed = true"), 2);
    QCOMPARE(testing::count(*db, "SELECT count(*) FROM payNoFact WHERE opis IN "
                                 "('Плащане по договор No3 - за януари 2024', "
                                 "'Плащане по договор No3 - за февруари 2024')"),
             2);
    // One row of the day's profit of the contracts, holding both.
    QCOMPARE(testing::rows(*db, "SELECT Data, idNote, Pech FROM pech"),
             (QList<QVariantList>{{"2024-01-08", 6, 200.0}}));
    QCOMPARE(orders::nextUnpaidInstalment(*db, 3)->due, d(2024, 3, 5));
    QCOMPARE(orders::contractConsistencyProblems(*db), QStringList());
}

// The payment is refused when this connection acts on an instalment id it read before the other
// connection paid it. It is also refused when an earlier instalment is still unpaid.
void TestServiceContracts::instalmentPaidOnAnotherWorkstationIsNotPaidAgain() {
    TestEnvironment env;
    auto db = env.newDatabase();
    auto other = env.otherWorkstation();
    builders::serviceContract(*db, {.number = 4,
                                    .begin = d(2024, 1, 1),
                                    .end = d(2024, 12, 31),
                                    .payDay = 1,
                                    .today = d(2023, 12, 20)});
    // Both workstations asked about the January instalment; the other one paid it first.
    const auto asked = orders::nextUnpaidInstalment(*db, 4);
    QVERIFY(orders::payNextInstalment(*other, 4, QDateTime(d(2024, 1, 2), QTime(9, 0)), 1));
    const auto refusal =
        orders::payInstalment(*db, asked->id, QDateTime(d(2024, 1, 2), QTime(9, 1)), 1);
    QCOMPARE(refusal, QString("Вноската за 01.01.2024 вече е платена от друго работно място!"));
    // Each table keeps only the other workstation's records; the refused call wrote nothing.
    QCOMPARE(testing::rowCount(*db, "kasa"), 1);
    QCOMPARE(testing::rowCount(*db, "prihodi"), 1);
    QCOMPARE(testing::rowCount(*db, "payNoFact"), 1);
    QCOMPARE(testing::count(*db, "SELECT count(*) FROM paycontracts WHERE payed = true"), 1);
    // The single pech row holds only one instalment's amount.
    QCOMPARE(db->scalar("SELECT Pech FROM pech").toDouble(), 150.0);
    // A later instalment waits for the earlier ones.
    const qint64 march =
        db->scalar("SELECT id FROM paycontracts WHERE DogNo = 4 AND data >= :from AND data < :to",
                   {{"from", QDateTime(d(2024, 3, 1), QTime(0, 0))},
                    {"to", QDateTime(d(2024, 4, 1), QTime(0, 0))}})
            .toLongLong();
    // February is unpaid, so March is refused and the message names the earliest unpaid due date,
    // 01.02.2024.
    QCOMPARE(orders::payInstalment(*db, march, QDateTime(d(2024, 1, 2), QTime(9, 2)), 1),
             QString("Първо трябва да бъде платена вноската за 01.02.2024!"));
    QCOMPARE(testing::rowCount(*db, "kasa"), 1);
}

void TestServiceContracts::failedPostingLeavesNothingWritten() {
    TestEnvironment env;
    auto db = env.newDatabase();
    builders::serviceContract(
        *db,
        {.number = 9, .begin = d(2024, 1, 1), .end = d(2024, 6, 30), .today = d(2023, 12, 20)});
    // A trigger makes the payNoFact insert fail, one of the last writes of a payment, to show the
    // earlier writes are undone too.
    testing::refuseWrites(*db, "no_unbilled", "BEFORE INSERT ON payNoFact",
                          "unbilled payments refused");
    const auto next = orders::nextUnpaidInstalment(*db, 9);
    // The failure reaches the caller as store::DbError instead of a returned message.
    QVERIFY_THROWS_EXCEPTION(
        store::DbError,
        orders::payInstalment(*db, next->id, QDateTime(d(2024, 1, 3), QTime(8, 0)), 1));
    QCOMPARE(testing::count(*db, "SELECT count(*) FROM paycontracts WHERE payed = true"), 0);
    // typepr is included: a payment type created during the failed payment must be undone as well.
    for (const char* table : {"prihodi", "typepr", "kasa", "pech", "payNoFact"})
        QVERIFY2(testing::rowCount(*db, table) == 0, table);
}

// Weekly Mondays from Monday 4 March: the first Monday after it is the 11th, so visits start on
// the 18th. The change on 27 March must keep past and already-reported visits and the paid March
// instalment, and rebuild the rest.
void TestServiceContracts::changeOfTermsKeepsVisitsMadeAndPaidMonths() {
    TestEnvironment env;
    auto db = env.newDatabase();
    builders::employee(*db, {.name = "Иван Техник"});
    // Weekly on Mondays from Monday 4 March, paid on the 5th; made on 1 March.
    builders::serviceContract(*db, {.number = 21,
                                    .begin = d(2024, 3, 4),
                                    .end = d(2024, 5, 31),
                                    .fee = 150,
                                    .payDay = 5,
                                    .plan = weekly({1}),
                                    .today = d(2024, 3, 1)});
    QCOMPARE(visitsOf(*db, 21).first(), d(2024, 3, 18));
    QCOMPARE(visitsOf(*db, 21).last(), d(2024, 5, 27));
    const QDate today = d(2024, 3, 27);
    // The visit of 18 March was made, that of 1 April reported ahead; March is paid.
    for (const QDate& day : {d(2024, 3, 18), d(2024, 4, 1)})
        QCOMPARE(
            orders::reportVisitDone(*db, visitOn(*db, 21, day), "Иван Техник", "готово", today),
            orders::VisitReport::Reported);
    QVERIFY(orders::payNextInstalment(*db, 21, QDateTime(today, QTime(12, 0)), 1));

    // loaded stays untouched as the state the change was opened from; terms is a separate copy to
    // edit.
    const auto loaded = orders::contractTermsForChange(*db, 21, today);
    QVERIFY(loaded);
    auto terms = loaded;
    QCOMPARE(terms->plan.pattern, VisitPattern::Weekly);
    QCOMPARE(terms->plan.weekdays, QList<int>{1});
    QCOMPARE(terms->payDay, 5);
    terms->plan = monthly(10);
    terms->fee = 200;
    terms->end = d(2024, 6, 30);
    terms->payDay = 28;
    terms->covers = "Два буса";
    QCOMPARE(changeTerms(*db, *loaded, *terms, today), std::nullopt);

    // Past visits and the reported one of 1 April stay; the new ones follow the new terms.
    QCOMPARE(visitsOf(*db, 21), (Dates{d(2024, 3, 18), d(2024, 3, 25), d(2024, 4, 1),
                                       d(2024, 4, 10), d(2024, 5, 10)}));
    // Both reported visits keep their visited flag and note through the rebuild.
    QCOMPARE(testing::count(*db, "SELECT count(*) FROM homevisit WHERE idContract = 21 AND "
                                 "visited = true AND Notes = 'готово'"),
             2);
    // March is paid already: no second instalment for it.
    QCOMPARE(instalmentsOf(*db, 21), (QList<Due>{{d(2024, 3, 5), 150, true},
                                                 {d(2024, 4, 28), 200, false},
                                                 {d(2024, 5, 28), 200, false},
                                                 {d(2024, 6, 28), 200, false}}));
    // DateDog keeps the original begin, 4 March, while covers, end and fee take the new values.
    QCOMPARE(testing::rows(*db, "SELECT opisUredi, freqVisit, endDate, Taksa, DateDog "
                                "FROM contracts"),
             (QList<QVariantList>{{"Два буса", 1, "2024-06-30", 200.0, "2024-03-04"}}));
}

// Each case runs twice, once as made and once with the stored terms cleared, so the change must
// reach the same result either way.
void TestServiceContracts::changeRebuildsThePlanFromTheContractsTerms_data() {
    QTest::addColumn<VisitPlan>("plan");
    QTest::addColumn<int>("payDay");
    QTest::addColumn<QDate>("begin");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QDate>("made");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<TermsChange>("change");
    QTest::addColumn<Dates>("visits"); // after the change
    QTest::addColumn<Dates>("dues");   // after the change
    // Made before contracts kept their terms: the change reads them back from the plan.
    QTest::addColumn<bool>("older");

    // A case lists visits and dues as they must be after the change, in date order, and dues
    // without amounts; the test derives each amount from today.
    struct Case {
        const char* name;
        VisitPlan plan;
        int payDay;
        QDate begin, end, made, today;
        TermsChange change;
        Dates visits, dues;
    };
    const Case cases[] = {
        // 15 June 2024 is a Saturday: its visit is on Monday the 17th, still one visit a month.
        {"monthly 15, fee only", monthly(15), 10, d(2024, 6, 1), d(2024, 12, 31), d(2024, 5, 20),
         d(2024, 6, 10), TermsChange{.fee = 180},
         Dates{d(2024, 6, 17), d(2024, 7, 15), d(2024, 8, 15), d(2024, 9, 16), d(2024, 10, 15),
               d(2024, 11, 15)},
         Dates{d(2024, 6, 10), d(2024, 7, 10), d(2024, 8, 10), d(2024, 9, 10), d(2024, 10, 10),
               d(2024, 11, 10), d(2024, 12, 10)}},
        // Changed in February, the visits and instalments of the 31st stay on the month's last
        // day; 30 April 2023 is a Sunday, 30 September a Saturday.
        {"monthly and pay day 31, fee and end in February", monthly(31), 31, d(2023, 1, 1),
         d(2023, 8, 31), d(2022, 12, 20), d(2023, 2, 20),
         TermsChange{.fee = 200, .end = d(2023, 10, 31)},
         Dates{d(2023, 1, 31), d(2023, 2, 28), d(2023, 3, 31), d(2023, 5, 1), d(2023, 5, 31),
               d(2023, 6, 30), d(2023, 7, 31), d(2023, 8, 31), d(2023, 10, 2)},
         Dates{d(2023, 1, 31), d(2023, 2, 28), d(2023, 3, 31), d(2023, 4, 30), d(2023, 5, 31),
               d(2023, 6, 30), d(2023, 7, 31), d(2023, 8, 31), d(2023, 9, 30)}},
        // Changed on Wednesday 28 February: Thursday the 29th and Monday 4 March stay.
        {"weekly Monday and Thursday, fee only", weekly({1, 4}), 1, d(2024, 2, 5), d(2024, 3, 25),
         d(2024, 2, 1), d(2024, 2, 28), TermsChange{.fee = 120},
         Dates{d(2024, 2, 15), d(2024, 2, 19), d(2024, 2, 22), d(2024, 2, 26), d(2024, 2, 29),
               d(2024, 3, 4), d(2024, 3, 7), d(2024, 3, 11), d(2024, 3, 14), d(2024, 3, 18),
               d(2024, 3, 21)},
         Dates{d(2024, 3, 1)}},
        {"weekly Monday, Thursday added", weekly({1}), 1, d(2024, 2, 5), d(2024, 3, 25),
         d(2024, 2, 1), d(2024, 2, 28), TermsChange{.plan = weekly({1, 4})},
         Dates{d(2024, 2, 19), d(2024, 2, 26), d(2024, 2, 29), d(2024, 3, 4), d(2024, 3, 7),
               d(2024, 3, 11), d(2024, 3, 14), d(2024, 3, 18), d(2024, 3, 21)},
         Dates{d(2024, 3, 1)}},
        // Every visit is made; the last months still get their new fee.
        {"monthly 15 near the end, fee only", monthly(15), 20, d(2024, 1, 1), d(2024, 7, 31),
         d(2023, 12, 20), d(2024, 6, 20), TermsChange{.fee = 170},
         Dates{d(2024, 1, 15), d(2024, 2, 15), d(2024, 3, 15), d(2024, 4, 15), d(2024, 5, 15),
               d(2024, 6, 17)},
         Dates{d(2024, 1, 20), d(2024, 2, 20), d(2024, 3, 20), d(2024, 4, 20), d(2024, 5, 20),
               d(2024, 6, 20), d(2024, 7, 20)}},
        // January is owed already; from February on the instalments fall on the month's last
        // day.
        {"monthly 5 and 20, pay day 30 moved to 31", monthly(5, 20), 30, d(2024, 1, 1),
         d(2024, 5, 31), d(2023, 12, 20), d(2024, 2, 10), TermsChange{.payDay = 31},
         Dates{d(2024, 1, 5), d(2024, 1, 22), d(2024, 2, 5), d(2024, 2, 20), d(2024, 3, 5),
               d(2024, 3, 20), d(2024, 4, 5), d(2024, 4, 22)},
         Dates{d(2024, 1, 30), d(2024, 2, 29), d(2024, 3, 31), d(2024, 4, 30)}},
        // 31 March 2024 is a Sunday.
        {"monthly 15 moved to the 31st", monthly(15), 1, d(2024, 1, 1), d(2024, 6, 30),
         d(2023, 12, 20), d(2024, 1, 20), TermsChange{.plan = monthly(31)},
         Dates{d(2024, 1, 15), d(2024, 1, 31), d(2024, 2, 29), d(2024, 4, 1), d(2024, 4, 30)},
         Dates{d(2024, 1, 1), d(2024, 2, 1), d(2024, 3, 1), d(2024, 4, 1), d(2024, 5, 1),
               d(2024, 6, 1)}},
        // The list shows the dates from today on; 29 February takes the place of the 27th.
        {"dates, one replaced",
         onDates({d(2024, 1, 29), d(2024, 2, 2), d(2024, 2, 27), d(2024, 3, 1)}), 15,
         d(2024, 1, 15), d(2024, 3, 31), d(2024, 1, 10), d(2024, 2, 1),
         TermsChange{.plan = onDates({d(2024, 2, 2), d(2024, 2, 29), d(2024, 3, 1)})},
         Dates{d(2024, 1, 29), d(2024, 2, 2), d(2024, 2, 29), d(2024, 3, 1)},
         Dates{d(2024, 1, 15), d(2024, 2, 15), d(2024, 3, 15)}},
    };
    // The older variant's row name gets a suffix so every row tag is distinct.
    for (const Case& c : cases) {
        for (const bool older : {false, true}) {
            const QByteArray name = QByteArray(c.name) + (older ? ", older contract" : "");
            QTest::newRow(name.constData()) << c.plan << c.payDay << c.begin << c.end << c.made
                                            << c.today << c.change << c.visits << c.dues << older;
        }
    }
}

// Creates contract 60 made on the case's day, optionally clears its stored terms, then loads,
// edits, saves and reloads the terms.
void TestServiceContracts::changeRebuildsThePlanFromTheContractsTerms() {
    QFETCH(VisitPlan, plan);
    QFETCH(int, payDay);
    QFETCH(QDate, begin);
    QFETCH(QDate, end);
    QFETCH(QDate, made);
    QFETCH(QDate, today);
    QFETCH(TermsChange, change);
    QFETCH(Dates, visits);
    QFETCH(Dates, dues);
    QFETCH(bool, older);
    TestEnvironment env;
    auto db = env.newDatabase();
    builders::serviceContract(*db, {.number = 60,
                                    .begin = begin,
                                    .end = end,
                                    .fee = 150,
                                    .payDay = payDay,
                                    .plan = plan,
                                    .today = made});
    // Clearing these three columns leaves a contract with no stored terms, so
    // contractTermsForChange must read them back from the contract's rows.
    if (older)
        db->exec("UPDATE contracts SET payDay = NULL, visitDays = NULL, planFrom = NULL");
    const auto visitRowsBefore = testing::rows(*db, "SELECT * FROM homevisit ORDER BY id");

    // The change starts from the terms as they were entered; a list of dates from today on.
    const auto loaded = orders::contractTermsForChange(*db, 60, today);
    QVERIFY(loaded);
    // The loaded plan of a Dates contract lists only dates from today on. In the dates case, today
    // is 1 February, so 29 January drops from the comparison while its visit row stays.
    plan.dates.removeIf([&](const QDate& day) { return day < today; });
    QVERIFY2(samePlan(loaded->plan, plan), qPrintable(planText(loaded->plan)));
    QCOMPARE(loaded->payDay, payDay);
    QCOMPARE(loaded->fee, 150.0);
    QCOMPARE(loaded->end, end);

    orders::ContractTerms terms = *loaded;
    // Each field the case leaves unset keeps the loaded value.
    terms.fee = change.fee.value_or(terms.fee);
    terms.end = change.end.value_or(terms.end);
    terms.payDay = change.payDay.value_or(terms.payDay);
    terms.plan = change.plan.value_or(terms.plan);
    const auto refusal = changeTerms(*db, *loaded, terms, today);
    QVERIFY2(!refusal, refusal ? qPrintable(refusal->text) : "");

    QCOMPARE(visitsOf(*db, 60), visits);
    // A change that leaves the visits' terms alone leaves every visit row as it was.
    if (!change.plan && !change.end)
        QCOMPARE(testing::rows(*db, "SELECT * FROM homevisit ORDER BY id"), visitRowsBefore);
    QList<Due> expected;
    for (const QDate& due : dues)
        expected << Due{due, due >= today ? change.fee.value_or(150) : 150, false};
    QCOMPARE(instalmentsOf(*db, 60), expected);

    // The next change starts from these terms, now kept with the contract.
    QCOMPARE(testing::count(*db, "SELECT count(*) FROM contracts WHERE payDay IS NOT NULL AND "
                                 "planFrom IS NOT NULL"),
             1);
    // Reloading after the save must give back the terms just saved.
    const auto again = orders::contractTermsForChange(*db, 60, today);
    QVERIFY(again);
    QVERIFY2(samePlan(again->plan, terms.plan), qPrintable(planText(again->plan)));
    QCOMPARE(again->payDay, terms.payDay);
    QCOMPARE(again->fee, terms.fee);
    QCOMPARE(again->end, terms.end);
}

// "pay" is the only action by the other workstation that must not block the change: paying an
// instalment is not a change of the contract.
void TestServiceContracts::changeRefusedWhenAnotherWorkstationChangedTheContract_data() {
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<bool>("refused");
    QTest::newRow("fee changed") << "fee" << true;
    QTest::newRow("visit days changed") << "visits" << true;
    QTest::newRow("cancelled") << "cancel" << true;
    QTest::newRow("an instalment paid") << "pay" << false;
}

// This connection loads the terms, the other connection changes, cancels or pays, and then this
// connection saves. A refused save must leave the three tables as they were after the other
// workstation acted.
void TestServiceContracts::changeRefusedWhenAnotherWorkstationChangedTheContract() {
    QFETCH(QString, meanwhile);
    QFETCH(bool, refused);
    TestEnvironment env;
    auto db = env.newDatabase();
    auto other = env.otherWorkstation();
    builders::serviceContract(*db, {.number = 70,
                                    .begin = d(2024, 1, 1),
                                    .end = d(2024, 12, 31),
                                    .payDay = 31,
                                    .plan = monthly(10),
                                    .today = d(2023, 12, 20)});
    const QDate today = d(2024, 3, 20);
    // This workstation opened the change; the other one acts before it saves.
    const auto loaded = orders::contractTermsForChange(*db, 70, today);
    QVERIFY(loaded);
    const auto theirsLoaded = orders::contractTermsForChange(*other, 70, today);
    auto theirs = *theirsLoaded;
    if (meanwhile == "fee") {
        theirs.fee = 160;
        QVERIFY(!changeTerms(*other, *theirsLoaded, theirs, today));
    } else if (meanwhile == "visits") {
        theirs.plan = monthly(10, 25);
        QVERIFY(!changeTerms(*other, *theirsLoaded, theirs, today));
    } else if (meanwhile == "cancel") {
        QCOMPARE(orders::cancelContract(*other, 70, today), std::nullopt);
    } else {
        QVERIFY(orders::payNextInstalment(*other, 70, QDateTime(today, QTime(9, 0)), 1));
    }
    // Snapshots are taken after the other workstation acted, so a refusal is checked against that
    // state.
    const auto contractBefore = testing::rows(*db, "SELECT * FROM contracts");
    const auto visitsBefore = testing::rows(*db, "SELECT * FROM homevisit ORDER BY id");
    const auto instalmentsBefore = testing::rows(*db, "SELECT * FROM paycontracts ORDER BY id");

    orders::ContractTerms mine = *loaded;
    mine.fee = 175;
    mine.covers = "Три буса";
    const auto refusal = changeTerms(*db, *loaded, mine, today);
    // When the pay case goes through, the new fee is saved despite the instalment paid in between.
    if (!refused) {
        QVERIFY2(!refusal, refusal ? qPrintable(refusal->text) : "");
        QCOMPARE(db->scalar("SELECT Taksa FROM contracts").toDouble(), 175.0);
        return;
    }
    QVERIFY(refusal);
    QCOMPARE(refusal->text, QString("Договорът е променен от друго работно място, докато "
                                    "условията му бяха отворени тук!\n"
                                    "Отворете промяната отново."));
    QCOMPARE(refusal->field, orders::ContractField::Contract);
    QCOMPARE(testing::rows(*db, "SELECT * FROM contracts"), contractBefore);
    QCOMPARE(testing::rows(*db, "SELECT * FROM homevisit ORDER BY id"), visitsBefore);
    QCOMPARE(testing::rows(*db, "SELECT * FROM paycontracts ORDER BY id"), instalmentsBefore);
}

// Simulates a file from before the term columns existed: it drops them, runs the schema upgrade,
// and checks that contracts survive and a change works.
void TestServiceContracts::olderFileGetsTheTermsAndKeepsItsContracts() {
    TestEnvironment env;
    auto db = env.newDatabase();
    builders::serviceContract(*db, {.number = 80,
                                    .begin = d(2024, 1, 1),
                                    .end = d(2024, 12, 31),
                                    .payDay = 31,
                                    .plan = monthly(31),
                                    .today = d(2023, 12, 20)});
    const QStringList kept{"payDay", "visitDays", "planFrom"};
    for (const QString& column : kept)
        db->exec(QString("ALTER TABLE contracts DROP COLUMN %1").arg(column));
    const auto visitsBefore = testing::rows(*db, "SELECT * FROM homevisit ORDER BY id");

    // The upgrade must add the three columns back; the name check ignores case.
    store::upgradeSchema(*db);
    const QStringList columns = db->columns("contracts");
    for (const QString& column : kept)
        QVERIFY2(columns.contains(column, Qt::CaseInsensitive), qPrintable(column));
    // Nothing is guessed at the upgrade; the first change reads the terms back.
    QCOMPARE(testing::count(*db, "SELECT count(*) FROM contracts WHERE payDay IS NULL"), 1);
    const QDate today = d(2024, 2, 10);
    const auto loaded = orders::contractTermsForChange(*db, 80, today);
    QVERIFY(loaded);
    // The pay day and the monthly day 31 are read back from the existing rows, with no second day.
    QCOMPARE(loaded->payDay, 31);
    QCOMPARE(loaded->plan.firstDay, 31);
    QCOMPARE(loaded->plan.secondDay, std::nullopt);
    auto terms = *loaded;
    terms.fee = 190;
    // A fee change alone leaves every visit row as it was.
    QCOMPARE(changeTerms(*db, *loaded, terms, today), std::nullopt);
    QCOMPARE(testing::rows(*db, "SELECT * FROM homevisit ORDER BY id"), visitsBefore);
    // Index 1 is February, clamped to the 29th in 2024, and index 3 is April's 30th. Both are
    // after today, 10 February, so both take 190.
    QCOMPARE(instalmentsOf(*db, 80)[1], (Due{d(2024, 2, 29), 190, false}));
    QCOMPARE(instalmentsOf(*db, 80)[3], (Due{d(2024, 4, 30), 190, false}));
    // The change stores the terms read back: pay day 31, visit day "31", and planFrom at the
    // contract's begin, 1 January 2024.
    QCOMPARE(testing::rows(*db, "SELECT payDay, visitDays, planFrom FROM contracts"),
             (QList<QVariantList>{{31, "31", "2024-01-01"}}));
}

// A paid instalment due after today blocks both a change and a cancellation, leaving every row as
// it was.
void TestServiceContracts::changeAndCancelRefusedWithFuturePayments() {
    TestEnvironment env;
    auto db = env.newDatabase();
    builders::serviceContract(*db, {.number = 30,
                                    .begin = d(2024, 1, 1),
                                    .end = d(2024, 12, 31),
                                    .payDay = 1,
                                    .today = d(2023, 12, 20)});
    const QDate today = d(2024, 2, 15);
    // Paying three times on 15 February takes 1 January, 1 February and 1 March; the March one
    // lies in the future. The minute i keeps the three times distinct.
    for (int i = 0; i < 3; ++i) // January, February and March, ahead of time
        QVERIFY(orders::payNextInstalment(*db, 30, QDateTime(today, QTime(10, i)), 1));
    QVERIFY(orders::hasFuturePaidInstalment(*db, 30, today));
    const auto before = testing::rows(*db, "SELECT * FROM homevisit ORDER BY id");
    const auto instalmentsBefore = testing::rows(*db, "SELECT * FROM paycontracts ORDER BY id");
    const auto loaded = orders::contractTermsForChange(*db, 30, today);
    auto terms = loaded;
    terms->fee = 10;
    const auto changed = changeTerms(*db, *loaded, *terms, today);
    QVERIFY(changed);
    QCOMPARE(changed->text, orders::changeRefusedText());
    QCOMPARE(orders::cancelContract(*db, 30, today), orders::cancelRefusedText());
    QCOMPARE(testing::rows(*db, "SELECT * FROM homevisit ORDER BY id"), before);
    QCOMPARE(testing::rows(*db, "SELECT * FROM paycontracts ORDER BY id"), instalmentsBefore);
    QCOMPARE(db->scalar("SELECT Taksa FROM contracts").toDouble(), 150.0);
    // Paid up to today only, both may go on.
    QVERIFY(!orders::hasFuturePaidInstalment(*db, 30, d(2024, 3, 1)));
}

// Cancelling on 10 April keeps past visits, reported future visits, paid instalments and
// instalments already due, removes the rest, and sets the end date to today.
void TestServiceContracts::cancellingKeepsPastVisitsAndPaidInstalments() {
    TestEnvironment env;
    auto db = env.newDatabase();
    builders::employee(*db, {.name = "Иван Техник"});
    builders::serviceContract(*db, {.number = 40,
                                    .begin = d(2024, 1, 1),
                                    .end = d(2024, 12, 31),
                                    .payDay = 1,
                                    .plan = monthly(15),
                                    .today = d(2023, 12, 20)});
    // Monthly on the 15th over 2024 yields 11 visits with no visit listed in December, while pay
    // day 1 gives one instalment for each of the 12 months.
    QCOMPARE(visitsOf(*db, 40).size(), 11);
    QCOMPARE(instalmentsOf(*db, 40).size(), 12);
    for (int month = 1; month <= 3; ++month)
        QVERIFY(orders::payNextInstalment(*db, 40, QDateTime(d(2024, month, 2), QTime(9, 0)), 1));
    const QDate today = d(2024, 4, 10);
    // 15 February is past; 15 April lies five days after today and is kept only because it was
    // reported.
    for (const QDate& day : {d(2024, 2, 15), d(2024, 4, 15)}) // the second five days ahead
        QCOMPARE(orders::reportVisitDone(*db, visitOn(*db, 40, day), "Иван Техник", "", today),
                 orders::VisitReport::Reported);

    QCOMPARE(orders::cancelContract(*db, 40, today), std::nullopt);
    QCOMPARE(store::dateFromDb(db->scalar("SELECT endDate FROM contracts")), today);
    QCOMPARE(visitsOf(*db, 40),
             (Dates{d(2024, 1, 15), d(2024, 2, 15), d(2024, 3, 15), d(2024, 4, 15)}));
    // 1 April is due before today, so it stays unpaid after cancelling; May onwards is removed.
    QCOMPARE(instalmentsOf(*db, 40), (QList<Due>{{d(2024, 1, 1), 150, true},
                                                 {d(2024, 2, 1), 150, true},
                                                 {d(2024, 3, 1), 150, true},
                                                 {d(2024, 4, 1), 150, false}}));
    // Cancelling a second time is refused with a message, not repeated.
    QCOMPARE(orders::cancelContract(*db, 40, today), QString("Договорът вече е приключил!"));
    QCOMPARE(orders::contractConsistencyProblems(*db), QStringList());
}

// Breaks two posted records by hand after two good payments; the check must report both, the
// instalment problem before the day's profit problem.
void TestServiceContracts::consistencyCheckFindsAMissingRecord() {
    TestEnvironment env;
    auto db = env.newDatabase();
    builders::serviceContract(
        *db,
        {.number = 50, .begin = d(2024, 1, 1), .end = d(2024, 6, 30), .today = d(2023, 12, 20)});
    // The returned values are not checked here; the first consistency check below confirms both
    // payments were posted fully.
    for (int i = 0; i < 2; ++i)
        orders::payNextInstalment(*db, 50, QDateTime(d(2024, 1, 10), QTime(9, i)), 1);
    QCOMPARE(orders::contractConsistencyProblems(*db), QStringList());
    // Removes only February's unbilled row; January's stays, so only one instalment is reported.
    db->exec("DELETE FROM payNoFact WHERE opis LIKE '%февруари%'");
    // The day's pech row no longer matches the sum of the two payments, which gives the profit
    // problem.
    db->exec("UPDATE pech SET Pech = 100");
    const QStringList problems = orders::contractConsistencyProblems(*db);
    QCOMPARE(problems.size(), 2);
    QVERIFY2(problems[0].contains("contract 50, instalment due 2024-02-01") &&
                 problems[0].contains("unbilled"),
             qPrintable(problems.join('\n')));
    QVERIFY2(problems[1].startsWith("2024-01-10: profit"), qPrintable(problems.join('\n')));
}

// Q_OBJECT is declared in this .cpp file, so the generated moc output must be included here for
// the class to link.
QTEST_MAIN(TestServiceContracts)
#include "test_service_contracts.moc"
