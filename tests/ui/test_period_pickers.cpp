/*
 * Checks PeriodPickers, which couples a from-date and a to-date editor into one store::Period,
 * together with the store helpers that compute opening periods. Each test builds the pickers over
 * editors owned by a window, fixes today with setToday and seeds a period with setPeriod. It then
 * changes one editor as a user would and reads period(), both editors, the count of changed
 * signals and note(). The pair of Yield rules decides which date gives way when the start passes
 * the end or the end passes the start. Clamping to today happens before that rule. With
 * OptionalDateEdit editors either end may be empty, and the result is read through openPeriod().
 */
#include "ui/optional_date_edit.h"
#include "ui/period_pickers.h"

#include <QApplication>
#include <QDateEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

using store::Period;
using ui::PeriodPickers;
using Yield = ui::PeriodPickers::Yield;

namespace {

// A fixed today keeps the clamping cases independent of the clock; every data row is placed around
// it.
const QDate kToday(2026, 12, 11);

} // namespace

class TestPeriodPickers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void openingPeriods_data();
    void openingPeriods();
    void datesSnapByTheWindowsRules_data();
    void datesSnapByTheWindowsRules();
    void settingFromCodeIsNoChange();
    void anEmptyDateLeavesThePeriodOpen();
};

void TestPeriodPickers::openingPeriods_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    // monthToDate runs from the first of today's month up to today.
    QTest::newRow("mid month") << QDate(2026, 3, 15) << QDate(2026, 3, 1) << QDate(2026, 3, 15);
    // On the first of a month the period reaches back to the start of the month before, so it is
    // not a single day.
    QTest::newRow("the 1st shows the month just ended")
        << QDate(2026, 3, 1) << QDate(2026, 2, 1) << QDate(2026, 3, 1);
    // The month before January belongs to the year before.
    QTest::newRow("1 January") << QDate(2027, 1, 1) << QDate(2026, 12, 1) << QDate(2027, 1, 1);
    QTest::newRow("last day") << QDate(2026, 2, 28) << QDate(2026, 2, 1) << QDate(2026, 2, 28);
}

void TestPeriodPickers::openingPeriods() {
    QFETCH(QDate, today);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QCOMPARE(store::monthToDate(today), (Period{from, to}));
    // lastTwoDays is the day before and today; from the first of a month it reaches back to the
    // last day of the previous month.
    QCOMPARE(store::lastTwoDays(QDate(2026, 3, 1)),
             (Period{QDate(2026, 2, 28), QDate(2026, 3, 1)}));
}

void TestPeriodPickers::datesSnapByTheWindowsRules_data() {
    QTest::addColumn<int>("startYields"); // the rule when the start passes the end
    QTest::addColumn<int>("endYields");   // the rule when the end passes the start
    QTest::addColumn<bool>("changeStart");
    QTest::addColumn<QDate>("typed");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("note"); // why a date moved, shown at the field
    // The rules travel as ints so the column needs no extra meta-type registration; they are cast
    // back to Yield when the pickers are built.
    const int start = int(Yield::Start), end = int(Yield::End);
    // The period before each change: 01.12.2026 - 10.12.2026.
    QTest::newRow("start within the period stays")
        << start << start << true << QDate(2026, 12, 5) << QDate(2026, 12, 5) << QDate(2026, 12, 10)
        << QString();
    // With the start yielding, a start typed after the end is set to the end, and the end stays.
    QTest::newRow("start past the end moves back")
        << start << start << true << QDate(2026, 12, 11) << QDate(2026, 12, 10)
        << QDate(2026, 12, 10)
        << QString("Началната дата не може да е след крайната: поставена е крайната.");
    // With the end yielding instead, the end follows the start forward to the typed day.
    QTest::newRow("start past the end takes the end along")
        << end << start << true << QDate(2026, 12, 11) << QDate(2026, 12, 11) << QDate(2026, 12, 11)
        << QString("Крайната дата е преместена на началната, за да не е преди нея.");
    // The typed start lies after today, so it first becomes today; today is still after the end,
    // so the End rule then moves the end too. The note joins both reasons, in that order, with a
    // newline.
    QTest::newRow("start after today becomes today first")
        << end << start << true << QDate(2027, 1, 5) << kToday << kToday
        << QString("Началната дата не може да е след днешната: поставена е днешната.\nКрайната "
                   "дата е преместена на началната, за да не е преди нея.");
    // An end after today becomes today, which is still after the start, so the start is untouched.
    QTest::newRow("end after today becomes today")
        << start << start << false << QDate(2026, 12, 24) << QDate(2026, 12, 1) << kToday
        << QString("Крайната дата не може да е след днешната: поставена е днешната.");
    // With the start yielding to the end, an end typed before the start pulls the start back to
    // the same day.
    QTest::newRow("end before the start pulls the start back")
        << start << start << false << QDate(2026, 11, 20) << QDate(2026, 11, 20)
        << QDate(2026, 11, 20)
        << QString("Началната дата е преместена на крайната, за да не е след нея.");
    // With the end yielding, the end is refused its typed day and set to the start, and the start
    // stays.
    QTest::newRow("end before the start moves up to it")
        << start << end << false << QDate(2026, 11, 20) << QDate(2026, 12, 1) << QDate(2026, 12, 1)
        << QString("Крайната дата не може да е преди началната: поставена е началната.");
}

void TestPeriodPickers::datesSnapByTheWindowsRules() {
    QFETCH(int, startYields);
    QFETCH(int, endYields);
    QFETCH(bool, changeStart);
    QFETCH(QDate, typed);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, note);
    QWidget window;
    auto* fromEdit = new QDateEdit(&window);
    auto* toEdit = new QDateEdit(&window);
    // The first rule applies when the start passes the end, the second when the end passes the
    // start.
    PeriodPickers pickers(fromEdit, toEdit, {Yield(startYields), Yield(endYields)}, &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QToolTip::hideText();
    // Today is set before the period so that the seeded period is judged against the fixed day.
    pickers.setToday(kToday);
    pickers.setPeriod({QDate(2026, 12, 1), QDate(2026, 12, 10)});
    // The spy is made after seeding, so setPeriod's own effect is not counted.
    QSignalSpy changed(&pickers, &PeriodPickers::changed);
    (changeStart ? fromEdit : toEdit)->setDate(typed);
    QCOMPARE(pickers.period(), (Period{from, to}));
    QCOMPARE(fromEdit->date(), from);
    QCOMPARE(toEdit->date(), to);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(pickers.note(), note);
    // The tooltip shows exactly when there is a note.
    QCOMPARE(QToolTip::isVisible(), !note.isEmpty());
    if (!note.isEmpty())
        QCOMPARE(QToolTip::text(), note);
}

void TestPeriodPickers::settingFromCodeIsNoChange() {
    QWidget window;
    auto* fromEdit = new QDateEdit(&window);
    auto* toEdit = new QDateEdit(&window);
    // Empty braces give the rules their default values.
    PeriodPickers pickers(fromEdit, toEdit, {}, &window);
    pickers.setToday(kToday);
    QSignalSpy changed(&pickers, &PeriodPickers::changed);
    pickers.setPeriod({QDate(2026, 11, 1), QDate(2026, 11, 30)});
    // Setting the period from code emits no changed signal; only edits in the editors do.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(fromEdit->displayFormat(), QStringLiteral("dd.MM.yyyy"));
    // A date typed digit by digit counts once it is complete.
    QVERIFY(!fromEdit->keyboardTracking());
}

void TestPeriodPickers::anEmptyDateLeavesThePeriodOpen() {
    QWidget window;
    auto* fromEdit = new ui::OptionalDateEdit(&window);
    auto* toEdit = new ui::OptionalDateEdit(&window);
    PeriodPickers pickers(fromEdit, toEdit, {Yield::End, Yield::Start}, &window);
    pickers.setToday(kToday);
    pickers.setPeriod({QDate(2026, 12, 1), QDate(2026, 12, 10)});
    QSignalSpy changed(&pickers, &PeriodPickers::changed);

    // Clearing the end leaves the period open at that end, and that counts as one change.
    toEdit->clearValue();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(pickers.openPeriod(), (store::OpenPeriod{QDate(2026, 12, 1), std::nullopt}));
    // With no end there is nothing to pass; only today still bounds the start.
    fromEdit->setValue(QDate(2026, 12, 5));
    QCOMPARE(pickers.openPeriod(), (store::OpenPeriod{QDate(2026, 12, 5), std::nullopt}));
    QVERIFY(pickers.note().isEmpty());
    // A start after today still becomes today, even with no end.
    fromEdit->setValue(QDate(2027, 2, 1));
    QCOMPARE(pickers.openPeriod(), (store::OpenPeriod{kToday, std::nullopt}));

    fromEdit->clearValue();
    // With no start, an end is bounded only by today, as the next step shows.
    toEdit->setValue(QDate(2026, 11, 3));
    QCOMPARE(pickers.openPeriod(), (store::OpenPeriod{std::nullopt, QDate(2026, 11, 3)}));
    toEdit->setValue(QDate(2027, 1, 1));
    QCOMPARE(pickers.openPeriod(), (store::OpenPeriod{std::nullopt, kToday}));
    // Clearing the end, two starts, clearing the start and two ends make six changes; clamped
    // edits count once each.
    QCOMPARE(changed.count(), 6);
}

QTEST_MAIN(TestPeriodPickers)
#include "test_period_pickers.moc"
