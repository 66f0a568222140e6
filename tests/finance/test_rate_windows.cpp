/*
 * Drives the date dialog (TsrDate), the rate dialog (TsrCurrency) and the rate register
 * (TsrCourse) against a new database per test. TsrDate keeps the chosen day within the last ten
 * days. In ThreeCurrencies mode it opens TsrCurrency only when that day has no rate row, and a
 * cancelled rate dialog cancels the date dialog too. ModalAnswer catches each modal TsrCurrency,
 * runs the scripted buttons and counts it in `seen`. Messages the code raises go to
 * env.responder() instead of the screen, so tests can count and read them.
 */
#include "finance/date_dialog.h"
#include "finance/finance_commands.h"
#include "finance/rate_dialog.h"
#include "finance/rate_register_window.h"
#include "store/currency.h"
#include "store/national_currency.h"
#include "store/sql_values.h"
#include "support/test_environment.h"
#include "support/widget_access.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace store;
using testing::ModalAnswer;
using testing::TestEnvironment;

namespace {

// Finds a push button by object name and clicks it. A failed lookup records the failure and
// returns from this helper only, so the calling test goes on and usually fails on its next check.
void click(QWidget* window, const char* button) {
    auto* b = window->findChild<QPushButton*>(button);
    QVERIFY2(b, button);
    b->click();
}

// Counts every row in valcourse whatever its day, so tests use it to show that nothing, or exactly
// one row, was written.
int rateRows(Database& db) {
    return db.scalar("SELECT count(*) FROM valcourse").toInt();
}

} // namespace

// Each `_data` slot supplies the rows for the test slot of the same name; every test builds its
// own TestEnvironment and database, so no state carries over between slots.
class TestRateWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dateDialogOpensOnTodayWithFocus();
    void dateIsKeptWithinTheLastTenDays_data();
    void dateIsKeptWithinTheLastTenDays();
    void levaOnlyAsksForNoRate();
    void knownRatesAreNotAskedAgain();
    void cancelledRatesCancelTheDateDialog();
    void confirmedRatesAreSavedForTheChosenDate();
    void rateDialogProposesDefaultsThenTheLatestRow();
    void zeroOrNegativeRatesAreRefused_data();
    void zeroOrNegativeRatesAreRefused();
    void pendingRateRowKeepsTheDialogOpen();
    void ensureRatesAsksOnlyForAMissingDay();
    void registerListsEveryRowNewestFirst();
    void aMovedDateIsConfirmedBeforeItIsUsed();
    void inEuroTheDialogAsksOnlyTheDollar();
    void inEuroTheRegisterSaysEachRowsCurrency();
};

// The date set before showing is three days back, yet the box is expected to show today once the
// dialog opens. Focus arrives only after the window is activated, hence QTRY_COMPARE instead of a
// single check.
void TestRateWindows::dateDialogOpensOnTodayWithFocus() {
    TestEnvironment env;
    auto db = env.newDatabase();
    TsrDate dialog(*db);
    auto* box = dialog.findChild<QDateEdit*>("DateBox");
    QVERIFY(box);
    dialog.setDate(QDate::currentDate().addDays(-3));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    QCOMPARE(box->date(), QDate::currentDate());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(box));
}

// The allowed range is today-10 through today. A date outside it moves to the nearer end: -11 and
// -365 become -10, +1 becomes 0, and -10, -3 and 0 stay as they are.
void TestRateWindows::dateIsKeptWithinTheLastTenDays_data() {
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("expected");
    QTest::newRow("11 days back becomes 10 back") << -11 << -10;
    QTest::newRow("a year back becomes 10 back") << -365 << -10;
    QTest::newRow("10 days back stays") << -10 << -10;
    QTest::newRow("3 days back stays") << -3 << -3;
    QTest::newRow("today stays") << 0 << 0;
    QTest::newRow("tomorrow becomes today") << 1 << 0;
}

// Checks the same limit three ways: the static clamped() with today passed in, a date set on the
// box as a calendar pick would, and a date typed into the edit and left with Tab.
void TestRateWindows::dateIsKeptWithinTheLastTenDays() {
    QFETCH(int, offset);
    QFETCH(int, expected);
    TestEnvironment env;
    auto db = env.newDatabase();
    const QDate today = QDate::currentDate();
    QCOMPARE(TsrDate::clamped(today.addDays(offset), today), today.addDays(expected));

    TsrDate dialog(*db);
    dialog.show();
    auto* box = dialog.findChild<QDateEdit*>("DateBox");
    box->setDate(today.addDays(offset)); // as the calendar would
    QCOMPARE(dialog.date(), today.addDays(expected));
    // Typed into the edit and left: pulled into the range, shown, and the user is told.
    env.responder().clear();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The dialog must be active and the box focused, or the key clicks and the Tab that leaves the
    // field would not reach the edit.
    QApplication::setActiveWindow(&dialog);
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    // Selecting everything makes the typed text replace the whole date instead of going into a
    // single section of it.
    box->findChild<QLineEdit*>()->selectAll();
    QTest::keyClicks(box, today.addDays(offset).toString("dd.MM.yyyy"));
    QTest::keyClick(box, Qt::Key_Tab);
    QCOMPARE(box->date(), today.addDays(expected));
    QCOMPARE(dialog.date(), today.addDays(expected));
    // An in-range date gives no message. A moved one gives exactly one, naming the date that will
    // be used; for offset -11 it names today-10 in dd.MM.yyyy.
    if (offset == expected) {
        QVERIFY(env.responder().messages.isEmpty());
        return;
    }
    QCOMPARE(env.responder().messages.size(), 1);
    QVERIFY(env.responder().messages.at(0).text.contains(
        "Ще бъде използвана " + today.addDays(expected).toString("dd.MM.yyyy")));
}

// A date 21 days back is still in the box when OK is pressed. The first click only moves it to
// today-10 and shows the single message, leaving the dialog open. The second click accepts that
// date without raising another message.
void TestRateWindows::aMovedDateIsConfirmedBeforeItIsUsed() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const QDate today = QDate::currentDate();
    TsrDate dialog(*db, CurrencyMode::LevaOnly);
    dialog.show();
    auto* box = dialog.findChild<QDateEdit*>("DateBox");
    box->setDate(today.addDays(-21)); // typed, not yet left
    click(&dialog, "BitBtn1");
    QVERIFY(dialog.isVisible()); // not booked yet: the user sees the date first
    QCOMPARE(box->date(), today.addDays(-10));
    QCOMPARE(env.responder().messages.size(), 1);
    click(&dialog, "BitBtn1");
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.date(), today.addDays(-10));
    QCOMPARE(env.responder().messages.size(), 1);
}

// The script would cancel any rate dialog, but `seen` stays 0. LevaOnly therefore accepts without
// asking for rates and writes no row.
void TestRateWindows::levaOnlyAsksForNoRate() {
    TestEnvironment env;
    auto db = env.newDatabase();
    ModalAnswer<TsrCurrency> rates([](TsrCurrency* d) { click(d, "BitBtn2"); });
    TsrDate dialog(*db, CurrencyMode::LevaOnly);
    dialog.show();
    click(&dialog, "BitBtn1");
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(rates.seen, 0);
    QCOMPARE(rateRows(*db), 0);
}

// A row already stored for the chosen day means no rate dialog opens. If one did open, its cancel
// script would have made the date dialog reject.
void TestRateWindows::knownRatesAreNotAskedAgain() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const QDate day = QDate::currentDate().addDays(-2);
    addRates(*db, {day, 1.8, 1.95583});
    ModalAnswer<TsrCurrency> rates([](TsrCurrency* d) { click(d, "BitBtn2"); });
    TsrDate dialog(*db, CurrencyMode::ThreeCurrencies);
    dialog.show();
    dialog.setDate(day);
    click(&dialog, "BitBtn1");
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(rates.seen, 0);
}

// The only stored row is yesterday's, so today's rates are asked for. Cancelling them rejects and
// hides the date dialog, leaves the one older row alone and shows no message.
void TestRateWindows::cancelledRatesCancelTheDateDialog() {
    TestEnvironment env;
    auto db = env.newDatabase();
    addRates(*db, {QDate::currentDate().addDays(-1), 1.8, 1.95583}); // another day's rates
    ModalAnswer<TsrCurrency> rates([](TsrCurrency* d) { click(d, "BitBtn2"); });
    TsrDate dialog(*db, CurrencyMode::ThreeCurrencies);
    dialog.show();
    click(&dialog, "BitBtn1");
    QCOMPARE(rates.seen, 1);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(rateRows(*db), 1);
    QVERIFY(env.responder().messages.isEmpty());
}

// The script types the dollar rate with a decimal comma and the euro rate with a decimal point.
// Both are expected to parse, to 1.82 and 1.95583, and be saved as a single row for the chosen
// day. stDate must show that day, not today.
void TestRateWindows::confirmedRatesAreSavedForTheChosenDate() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const QDate day = QDate::currentDate().addDays(-4);
    QString shownDate;
    ModalAnswer<TsrCurrency> rates([&](TsrCurrency* d) {
        shownDate = d->findChild<QLabel*>("stDate")->text();
        d->findChild<QLineEdit*>("DBEdit1")->setText("1,82");
        d->findChild<QLineEdit*>("DBEdit2")->setText("1.95583");
        click(d, "BitBtn1");
    });
    TsrDate dialog(*db, CurrencyMode::ThreeCurrencies);
    dialog.show();
    dialog.setDate(day);
    click(&dialog, "BitBtn1");
    QCOMPARE(rates.seen, 1);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(shownDate, day.toString("dd.MM.yyyy"));
    const auto row = ratesOf(*db, day);
    QVERIFY(row);
    QCOMPARE(row->usd, 1.82);
    QCOMPARE(row->eur, 1.95583);
    QCOMPARE(rateRows(*db), 1);
}

// On an empty table the dialog proposes 1,7 and 1,95583. The dollar field gets focus with all its
// text selected, so typing replaces it, and cancelling stores nothing. The inner block destroys
// that dialog before the second one is built.
void TestRateWindows::rateDialogProposesDefaultsThenTheLatestRow() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const QDate day = QDate::currentDate();
    {
        TsrCurrency dialog(*db, day);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.activateWindow();
        auto* usd = dialog.findChild<QLineEdit*>("DBEdit1");
        QCOMPARE(usd->text(), QString("1,7"));
        QCOMPARE(dialog.findChild<QLineEdit*>("DBEdit2")->text(), QString("1,95583"));
        QCOMPARE(dialog.findChild<QLabel*>("stDate")->text(), day.toString("dd.MM.yyyy"));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(usd));
        QCOMPARE(usd->selectedText(), usd->text());
        click(&dialog, "BitBtn2");
    }
    QCOMPARE(rateRows(*db), 0);
    // Two older rows are added. The second dialog proposes the most recent one (day-5: 1,79), not
    // day-9's 1,5, and accepting it saves 1.79 for today.
    addRates(*db, {day.addDays(-5), 1.79, 1.95583});
    addRates(*db, {day.addDays(-9), 1.5, 1.9});
    TsrCurrency dialog(*db, day);
    dialog.show();
    QCOMPARE(dialog.findChild<QLineEdit*>("DBEdit1")->text(), QString("1,79"));
    QCOMPARE(dialog.findChild<QLineEdit*>("DBEdit2")->text(), QString("1,95583"));
    click(&dialog, "BitBtn1");
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(ratesOf(*db, day)->usd, 1.79);
}

// `focused` names the field expected to take focus after the refusal. An empty value means focus
// stays on OK, as in the negative rows. When both rates are 0, the dollar is checked first. An
// empty dollar is refused like a zero.
void TestRateWindows::zeroOrNegativeRatesAreRefused_data() {
    QTest::addColumn<QString>("usd");
    QTest::addColumn<QString>("eur");
    QTest::addColumn<QString>("focused");
    QTest::newRow("dollar 0") << "0"
                              << "1,95583"
                              << "DBEdit1";
    QTest::newRow("euro 0") << "1,8"
                            << "0,00"
                            << "DBEdit2";
    QTest::newRow("both 0: dollar first") << "0"
                                          << "0"
                                          << "DBEdit1";
    QTest::newRow("dollar empty") << ""
                                  << "1,95583"
                                  << "DBEdit1";
    QTest::newRow("dollar negative") << "-1.8"
                                     << "1,95583"
                                     << "";
    QTest::newRow("euro negative") << "1,8"
                                   << "-2"
                                   << "";
}

// Every row must give exactly one error message with the fixed caption and text. The dialog must
// stay open, store nothing and move focus as the data row says. The same dialog then takes
// corrected values.
void TestRateWindows::zeroOrNegativeRatesAreRefused() {
    QFETCH(QString, usd);
    QFETCH(QString, eur);
    QFETCH(QString, focused);
    TestEnvironment env;
    auto db = env.newDatabase();
    TsrCurrency dialog(*db, QDate::currentDate());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    auto* ok = dialog.findChild<QPushButton*>("BitBtn1");
    // QPushButton::click() does not move focus, so the focus a real mouse click would give is set
    // by hand.
    ok->setFocus(); // as after clicking it
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ok));
    dialog.findChild<QLineEdit*>("DBEdit1")->setText(usd);
    dialog.findChild<QLineEdit*>("DBEdit2")->setText(eur);
    ok->click();

    QCOMPARE(env.responder().messages.size(), 1);
    const auto& message = env.responder().messages.first();
    QCOMPARE(message.caption, QString("Внимание"));
    QCOMPARE(message.text,
             QString("Не можете да въвеждате нулеви или отрицателни стойност за валутния курс!"));
    QCOMPARE(message.icon, ui::MessageIcon::Error);
    QVERIFY(dialog.isVisible());
    QCOMPARE(rateRows(*db), 0);
    QWidget* expectedFocus =
        focused.isEmpty() ? static_cast<QWidget*>(ok) : dialog.findChild<QLineEdit*>(focused);
    QTRY_COMPARE(QApplication::focusWidget(), expectedFocus);

    // Corrected, the same row is saved once.
    dialog.findChild<QLineEdit*>("DBEdit1")->setText("1,8");
    dialog.findChild<QLineEdit*>("DBEdit2")->setText("1,95583");
    ok->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(rateRows(*db), 1);
    QCOMPARE(env.responder().messages.size(), 1);
}

// While the new row is pending, a plain close() is refused and the dialog stays visible. Escape
// goes the Cancel way, rejecting without saving.
void TestRateWindows::pendingRateRowKeepsTheDialogOpen() {
    TestEnvironment env;
    auto db = env.newDatabase();
    TsrCurrency dialog(*db, QDate::currentDate());
    dialog.show();
    QVERIFY(!dialog.close());
    QVERIFY(dialog.isVisible());
    QTest::keyClick(&dialog, Qt::Key_Escape); // the same as Cancel
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.saved());
    QCOMPARE(rateRows(*db), 0);
}

// With a null parent, the first call finds no row for today, opens the rate dialog (the script
// accepts the defaults 1.7 and 1.95583) and returns the saved row. The second call returns the
// stored row without asking again, so `seen` stays 1 and only one row exists.
void TestRateWindows::ensureRatesAsksOnlyForAMissingDay() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const QDate today = QDate::currentDate();
    ModalAnswer<TsrCurrency> confirm([](TsrCurrency* d) { click(d, "BitBtn1"); });
    const auto first = finance::ensureRates(nullptr, *db, today);
    QCOMPARE(confirm.seen, 1);
    QVERIFY(first);
    QCOMPARE(first->usd, 1.7);
    QCOMPARE(first->eur, 1.95583);
    const auto again = finance::ensureRates(nullptr, *db, today);
    QCOMPARE(confirm.seen, 1);
    QCOMPARE(again->usd, 1.7);
    QCOMPARE(rateRows(*db), 1);
}

// Fixed past dates are used because the register, unlike the date dialog, does not limit them.
// Rows are expected newest first, with dates as dd.MM.yyyy and numbers with a decimal comma and no
// trailing zeros (1.8 shows as "1,8").
void TestRateWindows::registerListsEveryRowNewestFirst() {
    TestEnvironment env;
    auto db = env.newDatabase();
    addRates(*db, {QDate(2024, 3, 4), 1.79, 1.95583});
    addRates(*db, {QDate(2024, 3, 6), 1.8, 1.96});
    TsrCourse window(*db);
    window.show();
    // The reference stays valid across hide() and show(): the same model is refilled when the
    // window opens again, which the three-row check below relies on.
    const QStandardItemModel& model = window.model();
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.index(0, TsrCourse::gridDate).data().toString(), QString("06.03.2024"));
    QCOMPARE(model.index(0, TsrCourse::grid2).data().toString(), QString("1,8"));
    QCOMPARE(model.index(0, TsrCourse::grid3).data().toString(), QString("1,96"));
    QCOMPARE(model.index(1, TsrCourse::gridDate).data().toString(), QString("04.03.2024"));
    QCOMPARE(model.index(1, TsrCourse::grid3).data().toString(), QString("1,95583"));
    // A row added meanwhile shows the next time the window opens.
    window.hide();
    addRates(*db, {QDate(2024, 3, 7), 1.81, 1.96});
    window.show();
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.index(0, TsrCourse::gridDate).data().toString(), QString("07.03.2024"));
}

// From the first day in euro a rate is the dollar's price in euro, and the euro has none; a day
// before it is still asked in leva.
void TestRateWindows::inEuroTheDialogAsksOnlyTheDollar() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const QDate today = QDate::currentDate();
    setEuroSince(*db, today);
    // Only labels visible within the dialog are collected, because hidden labels remain children
    // and findChildren would still return them.
    const auto labels = [](QWidget& w) {
        QStringList texts;
        for (const QLabel* l : w.findChildren<QLabel*>())
            if (l->isVisibleTo(&w))
                texts << l->text();
        return texts;
    };
    {
        // The day before the euro date still asks for both rates in leva, with the euro field
        // proposed at 1,95583.
        TsrCurrency dialog(*db, today.addDays(-1));
        dialog.show();
        QVERIFY(labels(dialog).contains("1 USD = (лв.)"));
        QVERIFY(labels(dialog).contains("1 EUR = (лв.)"));
        QCOMPARE(dialog.findChild<QLineEdit*>("DBEdit2")->text(), QString("1,95583"));
        click(&dialog, "BitBtn2");
    }
    // From the euro date on, only the dollar is asked for, in euro, and the euro field is hidden.
    TsrCurrency dialog(*db, today);
    dialog.show();
    QVERIFY(labels(dialog).contains("1 USD = (EUR)"));
    QVERIFY(!labels(dialog).contains("1 EUR = (EUR)"));
    QVERIFY(!dialog.findChild<QLineEdit*>("DBEdit2")->isVisible());
    // The leva default 1,7 is proposed in euro: 1.7 / 1.95583 ≈ 0.869196.
    QCOMPARE(dialog.findChild<QLineEdit*>("DBEdit1")->text(), QString("0,869196")); // 1,70 лв.
    dialog.findChild<QLineEdit*>("DBEdit1")->setText("0,91");
    click(&dialog, "BitBtn1");
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The saved row stores the dollar in euro and the euro as 1.0. Its leva rate is the reciprocal
    // of kLevaPerEuro.
    const auto row = ratesOf(*db, today);
    QVERIFY(row);
    QCOMPARE(row->usd, 0.91);
    QCOMPARE(row->eur, 1.0);
    QCOMPARE(row->rate(kLeva), 1 / kLevaPerEuro);
    QVERIFY(env.responder().messages.isEmpty());
}

// Rows before the euro date keep leva suffixes on both rates. The row on that date shows the
// dollar in EUR and an empty euro cell. The header therefore names no currency, since it differs
// from row to row.
void TestRateWindows::inEuroTheRegisterSaysEachRowsCurrency() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const QDate first(2026, 1, 1);
    addRates(*db, {first.addDays(-1), 1.8, 1.95583});
    setEuroSince(*db, first);
    addRates(*db, {first, 0.92, 1});
    TsrCourse window(*db);
    window.show();
    const QStandardItemModel& model = window.model();
    QCOMPARE(model.rowCount(), 2);
    const auto row = [&](int r) {
        return QStringList{model.index(r, TsrCourse::gridDate).data().toString(),
                           model.index(r, TsrCourse::grid2).data().toString(),
                           model.index(r, TsrCourse::grid3).data().toString()};
    };
    QCOMPARE(row(0), (QStringList{"01.01.2026", "0,92 EUR", ""}));
    QCOMPARE(row(1), (QStringList{"31.12.2025", "1,8 лв.", "1,95583 лв."}));
    QCOMPARE(model.headerData(TsrCourse::grid2, Qt::Horizontal).toString(), QString("1 USD ="));
}

QTEST_MAIN(TestRateWindows)
#include "test_rate_windows.moc"
