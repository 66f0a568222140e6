/*
 * Drives the cash book window (TsrKasa) through its widgets, found by object name, and checks what
 * it writes to the kasa table and what balances and rows it shows. Each test builds a CashWindow
 * fixture. The fixture creates a fresh database from the test environment, stores the
 * foreign-currency setting and builds a session, and only then does open() construct the window,
 * so settings and movements must be in place before open(). The environment's responder collects
 * the message boxes: answers queued before a click answer the confirmation question, and the
 * recorded messages and questions are compared afterwards. Some tests call the finance checking
 * and recording functions directly, without the window.
 */
#include "finance/cash_book.h"
#include "finance/cash_book_window.h"
#include "shell/business_settings.h"
#include "shell/own_data.h"
#include "shell/session.h"
#include "store/currency.h"
#include "store/ledger.h"
#include "store/money.h"
#include "store/sql_values.h"
#include "support/builders.h"
#include "support/pdf_reading.h"
#include "support/table_reading.h"
#include "support/test_environment.h"
#include "support/widget_access.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTest>
#include <QToolTip>

using namespace store;
using testing::child;
using testing::click;
using testing::TestEnvironment;

namespace {

// Expected texts of the two validation refusals. badEntriesWriteNothing compares the responder's
// collected texts to exactly one of these, so any change to the wording in the window must be
// repeated here.
const QString kAmountMessage = QStringLiteral("Моля въведете положително число");
const QString kReasonMessage = QStringLiteral("Моля въведете основание за транзакцията! ");

// Posts a till movement straight through postCash at 10:00 on the given day, without the window. A
// positive amount is money in and a negative one money out, as the CashIn and CashOut checks below
// show. The user defaults to id 1.
void cashAt(Database& db, double amount, int currency, const QString& notes, const QDate& day,
            int userId = 1) {
    postCash(db, {amount, currency, notes, userId}, QDateTime(day, QTime(10, 0)));
}

// Members are declared in this order so that env exists before db is created from it; reordering
// them would use env before construction.
struct CashWindow {
    TestEnvironment env;
    std::unique_ptr<Database> db = env.newDatabase();
    shell::Session session;
    std::unique_ptr<TsrKasa> window;

    // Stores 1 to allow foreign currencies or 0 for leva only, and builds the session after that.
    // periodsAcrossTheSwitchToLevaOnly rebuilds the session in the same way after changing the
    // setting.
    explicit CashWindow(bool foreignCurrencies = true) {
        shell::BusinessSettings settings = shell::BusinessSettings::load(*db);
        settings.setInt(*db, shell::settingKeys::currency, foreignCurrencies ? 1 : 0);
        session = builders::session(*db);
    }
    // Creates the window only when called, so a test can post movements or change settings first.
    // Calling it again replaces the previous window.
    TsrKasa& open() {
        window = std::make_unique<TsrKasa>(*db, session);
        return *window;
    }
    // Opens a new entry with btnTransact and fills it in. The amount is typed key by key after
    // selecting the old text, so the input filtering on editSum applies just as it does for a
    // user, while the other fields are set directly. The currency is picked by its item data, not
    // its position; if findData finds nothing, index -1 leaves the combo empty.
    void enter(const QString& amount, int payType, int currency, const QString& reason) {
        click(*window, "btnTransact");
        auto* sum = child<QLineEdit>(*window, "editSum");
        sum->selectAll();
        QTest::keyClicks(sum, amount);
        child<QComboBox>(*window, "PayType")->setCurrentIndex(payType);
        auto* val = child<QComboBox>(*window, "eVal");
        val->setCurrentIndex(val->findData(currency));
        child<QLineEdit>(*window, "EditNote")->setText(reason);
    }
    // Returns the balance field's text as displayed, with the window's grouping and decimal comma,
    // for example 1 234,50.
    QString balance(const char* field) { return child<QLineEdit>(*window, field)->text(); }
    QVariant cell(int row, int column) {
        return window->rows().data(window->rows().index(row, column));
    }
};

} // namespace

// Each private slot is a QtTest test function; a slot ending in _data supplies the rows for the
// function of the same name.
class TestCashBook : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opensOnYesterdayAndTodayWithTheTillsBalances();
    void manualEntriesAreSignedByDirection_data();
    void manualEntriesAreSignedByDirection();
    void leavaOnlyWorkshopsEnterLeva();
    void badEntriesWriteNothing_data();
    void badEntriesWriteNothing();
    void finerThanHundredthsIsRefused();
    void aMinusInTheAmountIsRefusedVisibly();
    void answeringNoKeepsTheEntryOpen();
    void aClockBehindTheLastMovementRefusesTheEntry();
    void balancesIgnoreThePeriod();
    void periodsAcrossTheSwitchToLevaOnly();
    void theListShowsEveryEmployeeAndZeroAsOut();
    void printoutCarriesPeriodAndBalances();
    void anOpenEntryKeepsTheWindowOpen();
};

void TestCashBook::opensOnYesterdayAndTodayWithTheTillsBalances() {
    CashWindow w;
    const QDate today = QDate::currentDate();
    // Thirty days back is outside the default period of yesterday to today. It still counts in the
    // balance but is not listed: 100 + 40 gives 140,00 leva, while only two rows show.
    cashAt(*w.db, 100, kLeva, "стар приход", today.addDays(-30));
    cashAt(*w.db, 40, kLeva, "вчера", today.addDays(-1));
    cashAt(*w.db, -15.5, kUsd, "днес", today);
    TsrKasa& window = w.open();
    QCOMPARE(child<QDateEdit>(window, "Picker2")->date(), today.addDays(-1));
    QCOMPARE(child<QDateEdit>(window, "Picker3")->date(), today);
    QCOMPARE(window.rows().rowCount(), 2);
    // Latest first.
    QCOMPARE(w.cell(0, finance::CashNote).toString(), QStringLiteral("днес"));
    QCOMPARE(w.cell(1, finance::CashNote).toString(), QStringLiteral("вчера"));
    QCOMPARE(w.balance("eBGN"), QStringLiteral("140,00"));
    QCOMPARE(w.balance("eUSD"), QStringLiteral("-15,50"));
    QCOMPARE(w.balance("eEUR"), QStringLiteral("0,00"));
    // With the period left as opened, btnSpr is disabled; balancesIgnoreThePeriod shows that
    // changing Picker2 enables it.
    QVERIFY(!child<QWidget>(window, "btnSpr")->isEnabled());
}

// Each row gives the typed text, the PayType index (0 for money out and 1 for money in, going by
// the stored sign), the currency, the signed amount expected in kasa, and the balance field with
// its text. Both comma and dot are taken as the decimal sign: 1234,5 is stored as 1234.5 and shows
// as 1 234,50.
void TestCashBook::manualEntriesAreSignedByDirection_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("payType");
    QTest::addColumn<int>("currency");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("balanceField");
    QTest::addColumn<QString>("balance");
    QTest::newRow("withdrawal of 50 leva") << "50" << 0 << kLeva << -50.0 << "eBGN"
                                           << "-50,00";
    QTest::newRow("deposit in dollars") << "1234,5" << 1 << kUsd << 1234.5 << "eUSD"
                                        << "1 234,50";
    QTest::newRow("withdrawal in euros") << "0.05" << 0 << kEur << -0.05 << "eEUR"
                                         << "-0,05";
}

void TestCashBook::manualEntriesAreSignedByDirection() {
    QFETCH(QString, typed);
    QFETCH(int, payType);
    QFETCH(int, currency);
    QFETCH(double, stored);
    QFETCH(QString, balanceField);
    QFETCH(QString, balance);
    CashWindow w;
    TsrKasa& window = w.open();
    // The reason has blanks around it; the note stored in kasa is trimmed, as checked below.
    w.enter(typed, payType, currency, "  Ресто за доставчика ");
    // Yes is queued ahead of the click. A successful record asks exactly one question and shows no
    // message.
    w.env.responder().answers.enqueue(true);
    click(window, "btnRec");
    QCOMPARE(w.env.responder().messages.size(), 0);
    QCOMPARE(w.env.responder().questions.size(), 1);
    QVERIFY(!window.entering());
    const auto kasa = testing::rows(*w.db, "SELECT Data, Suma, idVal, Notes, UserID FROM kasa");
    QCOMPARE(kasa.size(), 1);
    // The entry takes the current date, so Data read back through dateFromDb must be today.
    QCOMPARE(dateFromDb(kasa[0][0]), QDate::currentDate());
    QCOMPARE(kasa[0][1].toDouble(), stored);
    QCOMPARE(kasa[0][2].toInt(), currency);
    QCOMPARE(kasa[0][3].toString(), QStringLiteral("Ресто за доставчика"));
    // The row is signed by the session's user, not by the default user 1 that cashAt uses.
    QCOMPARE(kasa[0][4].toInt(), w.session.userId());
    QCOMPARE(w.balance(balanceField.toLatin1()), balance);
    // Today is in the loaded period: the movement shows at once, in its column.
    QCOMPARE(window.rows().rowCount(), 1);
    // A positive stored amount lands in CashIn with CashOut null; a negative one shows as its
    // absolute value under CashOut. For example, -50 shows as 50 under CashOut.
    const int column = stored > 0 ? finance::CashIn : finance::CashOut;
    QCOMPARE(w.cell(0, column).toDouble(), qAbs(stored));
    QVERIFY(w.cell(0, stored > 0 ? finance::CashOut : finance::CashIn).isNull());
}

// With foreign currencies off, the currency combo is disabled. The row is stored in leva although
// enter asked for euro.
void TestCashBook::leavaOnlyWorkshopsEnterLeva() {
    CashWindow w(false);
    TsrKasa& window = w.open();
    w.enter("20", 1, kEur, "Внесени");
    QVERIFY(!child<QComboBox>(window, "eVal")->isEnabled());
    w.env.responder().answers.enqueue(true);
    click(window, "btnRec");
    QCOMPARE(w.db->scalar("SELECT idVal FROM kasa").toInt(), kLeva);
}

// Each row pairs an invalid amount or reason with the single message expected and the widget that
// must hold focus afterwards. A lone minus is refused like letters, and a reason made only of
// blanks counts as none.
void TestCashBook::badEntriesWriteNothing_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focused");
    QTest::newRow("zero") << "0"
                          << "Основание" << kAmountMessage << "editSum";
    QTest::newRow("empty amount") << ""
                                  << "Основание" << kAmountMessage << "editSum";
    QTest::newRow("letters are not taken") << "abc"
                                           << "Основание" << kAmountMessage << "editSum";
    QTest::newRow("a minus is not taken") << "-"
                                          << "Основание" << kAmountMessage << "editSum";
    QTest::newRow("no reason") << "10"
                               << "" << kReasonMessage << "EditNote";
    QTest::newRow("only blanks") << "10"
                                 << "   " << kReasonMessage << "EditNote";
}

void TestCashBook::badEntriesWriteNothing() {
    QFETCH(QString, typed);
    QFETCH(QString, reason);
    QFETCH(QString, message);
    QFETCH(QString, focused);
    CashWindow w;
    TsrKasa& window = w.open();
    // The window is shown and exposed so that QApplication::focusWidget can report where focus
    // went.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    w.enter(typed, 0, kLeva, reason);
    // No answer is queued: validation refuses before any question, which the empty questions list
    // confirms.
    click(window, "btnRec");
    QCOMPARE(w.env.responder().texts(), QStringList{message});
    QVERIFY(w.env.responder().questions.isEmpty());
    QCOMPARE(testing::rowCount(*w.db, "kasa"), 0);
    QVERIFY(window.entering());
    QCOMPARE(QApplication::focusWidget()->objectName(), focused);
}

void TestCashBook::finerThanHundredthsIsRefused() {
    // The field takes two decimals; an amount from elsewhere is checked all the same, in any
    // currency.
    for (int currency : {kLeva, kUsd, kEur}) {
        // checkManualEntry returns an optional refusal that is empty when the entry passes. 12.345
        // has three decimals and gets the shared hundredths message; 12.34 passes, whatever the
        // currency.
        const auto refusal = finance::checkManualEntry({12.345, true, currency, "Основание"});
        QVERIFY(refusal);
        QCOMPARE(refusal->text, store::hundredthsMessage());
        QVERIFY(!finance::checkManualEntry({12.34, true, currency, "Основание"}));
    }
}

void TestCashBook::aMinusInTheAmountIsRefusedVisibly() {
    CashWindow w;
    TsrKasa& window = w.open();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    w.enter("-50", 0, kLeva, "Гориво");
    // Typing -50 leaves 50 in the field and shows a tooltip, so the direction can only come from
    // PayType.
    QCOMPARE(child<QLineEdit>(window, "editSum")->text(), QStringLiteral("50"));
    QVERIFY(QToolTip::isVisible());
    QVERIFY2(QToolTip::text().startsWith("Сумата се въвежда без знак"),
             qPrintable(QToolTip::text()));
}

void TestCashBook::answeringNoKeepsTheEntryOpen() {
    CashWindow w;
    TsrKasa& window = w.open();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    w.enter("75", 0, kLeva, "Гориво");
    // The entry is today's: both pickers show today, and the list is not reloaded.
    const int listed = window.rows().rowCount();
    QCOMPARE(child<QDateEdit>(window, "Picker2")->date(), QDate::currentDate());
    QCOMPARE(child<QDateEdit>(window, "Picker3")->date(), QDate::currentDate());
    QCOMPARE(window.rows().rowCount(), listed);
    // Answering no writes nothing and keeps the entry open. Focus returns to editSum with 75
    // selected, so the amount can be typed over.
    w.env.responder().answers.enqueue(false);
    click(window, "btnRec");
    QCOMPARE(testing::rowCount(*w.db, "kasa"), 0);
    QVERIFY(window.entering());
    auto* sum = child<QLineEdit>(window, "editSum");
    QCOMPARE(QApplication::focusWidget(), sum);
    QCOMPARE(sum->selectedText(), QStringLiteral("75"));
    // While the entry is open the rest of the window waits.
    for (const char* name : {"btnExit", "btnTransact", "Grid", "btnNal"})
        QVERIFY2(!child<QWidget>(window, name)->isEnabled(), name);
    // Cancel closes the entry and enables the rest of the window again.
    click(window, "btnCancel");
    QVERIFY(!window.entering());
    QVERIFY(child<QWidget>(window, "btnExit")->isEnabled());
}

void TestCashBook::aClockBehindTheLastMovementRefusesTheEntry() {
    CashWindow w;
    TsrKasa& window = w.open();
    w.enter("30", 1, kLeva, "Внесени");
    // Meanwhile a workstation whose clock runs ahead booked a movement for tomorrow.
    auto other = w.env.otherWorkstation();
    // The other workstation posts through its own connection to the same database, dated tomorrow
    // at 10:00, so the latest movement is later than this machine's clock.
    cashAt(*other, 5, kLeva, "утрешен", QDate::currentDate().addDays(1));
    w.env.responder().answers.enqueue(true);
    click(window, "btnRec");
    // Even with yes queued, the record is refused with the clock message under an error caption.
    // Only the other workstation's row is in kasa, and the entry is closed.
    QCOMPARE(w.env.responder().texts(), QStringList{finance::clockBehindMessage()});
    QCOMPARE(w.env.responder().messages[0].caption, QStringLiteral("Грешка"));
    QCOMPARE(testing::rowCount(*w.db, "kasa"), 1);
    QVERIFY(!window.entering());

    // The logic refuses on its own too, whatever the window did before.
    const auto refusal = finance::recordManualEntry(*w.db, {10, true, kLeva, "x"}, 1);
    QVERIFY(refusal && refusal->clockBehind);
    QVERIFY(!finance::recordManualEntry(*w.db, {10, true, kLeva, "x"}, 1,
                                        QDateTime(QDate::currentDate().addDays(1), QTime(9, 0))));
}

void TestCashBook::balancesIgnoreThePeriod() {
    CashWindow w;
    const QDate today = QDate::currentDate();
    // Three years back still counts: balances use every movement, 500 - 20 = 480,00.
    cashAt(*w.db, 500, kLeva, "преди години", today.addYears(-3));
    cashAt(*w.db, -20, kLeva, "днес", today);
    TsrKasa& window = w.open();
    QCOMPARE(w.balance("eBGN"), QStringLiteral("480,00"));
    // Moving the start to today enables btnSpr. After the reload only today's row is listed, yet
    // the balance stays 480,00.
    child<QDateEdit>(window, "Picker2")->setDate(today);
    QVERIFY(child<QWidget>(window, "btnSpr")->isEnabled());
    click(window, "btnSpr");
    click(window, "btnNal");
    QCOMPARE(window.rows().rowCount(), 1);
    QCOMPARE(w.balance("eBGN"), QStringLiteral("480,00"));
    // Another workstation's movement shows on the next look at the balances.
    auto other = w.env.otherWorkstation();
    cashAt(*other, 19.99, kLeva, "другаде", today);
    // btnNal reads the balances again and picks up the other connection's 19,99: 480 + 19,99 =
    // 499,99.
    click(window, "btnNal");
    QCOMPARE(w.balance("eBGN"), QStringLiteral("499,99"));
}

void TestCashBook::periodsAcrossTheSwitchToLevaOnly() {
    // The workshop took dollars and euros, then went over to leva only.
    CashWindow w(true);
    const QDate today = QDate::currentDate();
    cashAt(*w.db, 100, kUsd, "в долари", today.addDays(-20));
    cashAt(*w.db, 50, kEur, "в евро", today.addDays(-19));
    cashAt(*w.db, -10, kUsd, "върнати долари", today.addDays(-18));
    shell::BusinessSettings settings = shell::BusinessSettings::load(*w.db);
    settings.setInt(*w.db, shell::settingKeys::currency, 0);
    // The session is rebuilt after the setting switches to leva only and before the window opens.
    w.session = builders::session(*w.db);
    cashAt(*w.db, 200, kLeva, "след преминаването", today.addDays(-5));
    cashAt(*w.db, -30, kLeva, "днес", today);

    TsrKasa& window = w.open();
    struct Case {
        int fromDaysAgo;
        int rows;
    };
    // Each case moves the start back by some days and expects the rows dated in the period. 25
    // days lists all five, 19 drops the dollar row of day -20, 5 keeps day -5 and today, and 0
    // keeps only today. Balances stay 200 - 30 = 170 leva, 100 - 10 = 90 dollars and 50 euros.
    for (const Case c : {Case{25, 5}, Case{19, 4}, Case{5, 2}, Case{0, 1}}) {
        child<QDateEdit>(window, "Picker2")->setDate(today.addDays(-c.fromDaysAgo));
        click(window, "btnSpr");
        QCOMPARE(window.rows().rowCount(), c.rows);
        // Whatever the period, the till holds what all its movements leave in it.
        QCOMPARE(w.balance("eBGN"), QStringLiteral("170,00"));
        QCOMPARE(w.balance("eUSD"), QStringLiteral("90,00"));
        QCOMPARE(w.balance("eEUR"), QStringLiteral("50,00"));
    }
    child<QDateEdit>(window, "Picker2")->setDate(today.addDays(-25));
    click(window, "btnSpr");
    QStringList currencies;
    for (int r = 0; r < window.rows().rowCount(); ++r)
        currencies << w.cell(r, finance::CashCurrency).toString();
    // Latest first: today's and day -5's leva, then the dollars of day -18, the euros of day -19
    // and the dollars of day -20.
    QCOMPARE(currencies, (QStringList{currencyText(kLeva), currencyText(kLeva), currencyText(kUsd),
                                      currencyText(kEur), currencyText(kUsd)}));

    // New entries are in leva only now; the foreign balances stay as they were.
    w.enter("20", 0, kUsd, "Гориво");
    QVERIFY(!child<QComboBox>(window, "eVal")->isEnabled());
    w.env.responder().answers.enqueue(true);
    click(window, "btnRec");
    QCOMPARE(w.balance("eBGN"), QStringLiteral("150,00"));
    QCOMPARE(w.balance("eUSD"), QStringLiteral("90,00"));
}

void TestCashBook::theListShowsEveryEmployeeAndZeroAsOut() {
    CashWindow w;
    const qint64 left = builders::employee(*w.db, {.name = "Петър Колев", .active = false});
    // The movement is booked to an inactive employee, who is still named in the list. A zero
    // amount is shown under CashOut with CashIn null.
    cashAt(*w.db, 0, kLeva, "нулево плащане", QDate::currentDate(), int(left));
    w.open();
    QCOMPARE(w.cell(0, finance::CashUser).toString(), QStringLiteral("Петър Колев"));
    QVERIFY(w.cell(0, finance::CashIn).isNull());
    QCOMPARE(w.cell(0, finance::CashOut).toDouble(), 0.0);
    QCOMPARE(w.cell(0, finance::CashCurrency).toString(), QStringLiteral("лв."));
}

void TestCashBook::printoutCarriesPeriodAndBalances() {
    CashWindow w;
    shell::OwnData own;
    own.name = QStringLiteral("Автосервиз Бренвик ЕООД");
    // The stored company name must appear in the printout's header.
    shell::saveOwnData(*w.db, own);
    const QDate today = QDate::currentDate();
    cashAt(*w.db, 1234.5, kLeva, "Плащане по поръчка 17", today);
    cashAt(*w.db, 10, kEur, "Обмяна", today.addDays(-1));
    TsrKasa& window = w.open();
    // printedText prints the Grid table with the window's header to a PDF in the environment's
    // directory and returns the text read back from it.
    const QString text = testing::printedText(*window.findChild<QTableView*>("Grid"),
                                              window.printHeader(), w.env.path("kasa.pdf"));
    QVERIFY2(text.contains(QStringLiteral("Касови операции за периода")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Автосервиз Бренвик ЕООД")), qPrintable(text));
    QVERIFY(text.contains(
        QStringLiteral("от %1 до %2")
            .arg(today.addDays(-1).toString("dd.MM.yyyy"), today.toString("dd.MM.yyyy"))));
    QVERIFY(text.contains(QStringLiteral("Плащане по поръчка 17")));
    QVERIFY(text.contains(QStringLiteral("1 234,50")));
    // Both movements were posted as user 1, and the printout names that user Administrator.
    QVERIFY(text.contains(QStringLiteral("Administrator")));
    // The balance line covers all three currencies: 1 234,50 leva from today, no dollars, and
    // 10,00 euros from yesterday.
    QVERIFY(text.contains(QStringLiteral("Наличност в касата: 1 234,50 лв.; 0,00 USD; 10,00 EUR")));
}

void TestCashBook::anOpenEntryKeepsTheWindowOpen() {
    CashWindow w;
    TsrKasa& window = w.open();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // While an entry is open, neither Escape nor close() hides the window; after btnCancel,
    // close() does.
    click(window, "btnTransact");
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(window.isVisible());
    window.close();
    QVERIFY(window.isVisible());
    click(window, "btnCancel");
    window.close();
    QVERIFY(!window.isVisible());
}

QTEST_MAIN(TestCashBook)
#include "test_cash_book.moc"
