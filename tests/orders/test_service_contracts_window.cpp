/*
 * Tests the service contracts window and the dialog that creates and changes contracts, using a
 * fresh test database for each test. Each test builds its data with the builders, opens the window
 * at a fixed "now" through the Contracts helper, and then triggers actions by object name. Modal
 * dialogs do not block. The environment's responder hands each one to the test's modalRunner,
 * which fills in and submits the dialog and returns its result code. The responder also records
 * the messages and yes/no questions shown, and its answers queue supplies the replies to those
 * questions. Checks compare database rows, counts of shown rows and whether actions are enabled.
 */
#include "orders/contract_dialog.h"
#include "orders/service_contracts.h"
#include "orders/service_contracts_window.h"
#include "orders/visit_commands.h"
#include "shell/session.h"
#include "store/money.h"
#include "store/sql_values.h"
#include "support/builders.h"
#include "support/table_reading.h"
#include "support/test_environment.h"
#include "support/widget_access.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

using testing::child;
using testing::click;
using testing::TestEnvironment;

namespace {

QDate d(int y, int m, int day) {
    return QDate(y, m, day);
}

// Keeps a session and a window together. session is declared before w, so it is constructed first
// and w receives a reference to a live session.
struct Contracts {
    shell::Session session;
    TfrmAbonament w;
    Contracts(store::Database& db, const QDateTime& now)
        : session(builders::session(db)), w(db, session) {
        // Fixes the window's clock before it is shown. The expected due instalments, date defaults
        // and reportable visits in these tests are all computed from this time.
        w.setNow(now);
        w.show();
        // A constructor cannot use QVERIFY, so a window that is never exposed aborts the whole run
        // instead.
        if (!QTest::qWaitForWindowExposed(&w))
            qFatal("window not shown");
    }
    QAction* action(const char* name) { return child<QAction>(w, name); }
};

} // namespace

class TestServiceContractsWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newContractRefusesBadInputThenSaves();
    void dialogKeepsItsRules();
    void instalmentPaidFromThePanel();
    void termsChangedAndContractCancelled();
    void changeMadeMeanwhileOnAnotherWorkstationIsRefused();
    void visitReportableAWeekAhead();
    void commandsOpenTheirWindows();
};

// Each refused save must leave the contract, visit and instalment tables untouched. The accepted
// save must then store one weekly contract together with its visits and instalments.
void TestServiceContractsWindow::newContractRefusesBadInputThenSaves() {
    TestEnvironment env;
    auto db = env.newDatabase();
    builders::client(*db, {.name = "Бус ЕООД"});
    builders::client(*db, {.name = "Транс ООД", .adres = "Русе"});
    Contracts c(*db, QDateTime(d(2024, 3, 1), QTime(9, 0)));
    // There are no contracts yet, so nothing is selected and the change command stays disabled.
    QCOMPARE(c.w.contractRowsShown(), 0);
    QVERIFY(!c.action("mnChange")->isEnabled());

    QStringList defaults;
    QList<int> countsAfterRefusals;
    // Runs in place of the modal loop. Any dialog other than the new-contract dialog is rejected
    // at once.
    env.responder().modalRunner = [&](QDialog& dialog) {
        auto* dog = qobject_cast<TfrmNewDog*>(&dialog);
        if (!dog)
            return int(QDialog::Rejected);
        dialog.show();
        auto* number = child<QLineEdit>(dialog, "eNomer");
        auto* fee = child<QLineEdit>(dialog, "eTaksa");
        // Records the dialog's starting values: an empty number, a fee of "0", a begin date of
        // today, an end date at year end, and monthly visits selected.
        defaults << number->text() << fee->text()
                 << child<QDateEdit>(dialog, "beginDate")->date().toString(Qt::ISODate)
                 << child<QDateEdit>(dialog, "endDate")->date().toString(Qt::ISODate)
                 << QString::number(child<QRadioButton>(dialog, "radioMonth")->isChecked());
        // Clicks save, then sums the rows of three tables. A refused save must leave this sum at
        // 0.
        const auto save = [&] {
            click(dialog, "btnRec");
            countsAfterRefusals << testing::rowCount(*db, "contracts") +
                                       testing::rowCount(*db, "homevisit") +
                                       testing::rowCount(*db, "paycontracts");
        };
        save(); // no number
        number->setText("15");
        fee->setText("abc");
        save();
        // The fee uses a comma as the decimal mark. This value is refused with the amount range
        // message built from the price ceiling.
        fee->setText("1000000,01");
        save();
        fee->setText("120,50");
        child<QRadioButton>(dialog, "radioWeek")->click();
        save(); // no weekday
        // Item 0 is the weekday used for the Mondays counted below.
        child<QListWidget>(dialog, "pnWeek")->item(0)->setCheckState(Qt::Checked);
        child<QDateEdit>(dialog, "endDate")->setDate(d(2024, 6, 30));
        // The pay day is the index plus one, so index 9 is the 10th.
        child<QComboBox>(dialog, "pickPay")->setCurrentIndex(9);
        child<QComboBox>(dialog, "eClients")->setCurrentText("Транс ООД");
        // This final save is not counted. Returning the dialog's own result lets the window see
        // whether it was accepted.
        click(dialog, "btnRec");
        return dialog.result();
    };
    c.action("mnNewDog")->trigger();

    QCOMPARE(defaults, (QStringList{"", "0", "2024-03-01", "2024-12-31", "1"}));
    QCOMPARE(env.responder().texts(),
             (QStringList{"Въведете номер на договора!", "Tаксата трябва да е положително число!",
                          store::amountRangeMessage(0, store::kPriceCeiling, store::kLeva),
                          "Отбележете дни от седмицата за посещения при клиента!"}));
    // Four refusals, and no rows were written after any of them.
    QCOMPARE(countsAfterRefusals, (QList<int>{0, 0, 0, 0}));
    // freqVisit 0 is stored for the weekly pattern, and "120,50" is stored as 120.5.
    QCOMPARE(testing::rows(*db, "SELECT c.DogNo, f.Name, c.freqVisit, c.Taksa, c.endDate FROM "
                                "contracts c JOIN firms f ON f.ID = c.idClient"),
             (QList<QVariantList>{{15, "Транс ООД", 0, 120.5, "2024-06-30"}}));
    // The newly saved contract becomes the window's current contract.
    QCOMPARE(c.w.currentContract(), 15);
    // Mondays from 11 March to 24 June; instalments on the 10th, March to June.
    QCOMPARE(c.w.visitRowsShown(), 16);
    // One instalment per month from March to June, each at the new fee: 4 rows.
    QCOMPARE(testing::count(*db, "SELECT count(*) FROM paycontracts WHERE suma = 120.5"), 4);
    QVERIFY(c.action("mnChange")->isEnabled() && c.action("mnPrnDates")->isEnabled());
}

// Exercises the dialog's own consistency rules on its own, with today set to 1 March 2024.
void TestServiceContractsWindow::dialogKeepsItsRules() {
    TestEnvironment env;
    auto db = env.newDatabase();
    builders::client(*db);
    TfrmNewDog dialog(*db, d(2024, 3, 1));
    dialog.startNew();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* pick1 = child<QComboBox>(dialog, "pick1");
    auto* pick2 = child<QComboBox>(dialog, "pick2");
    // The second pay day must fall after the first. Picking the 10th after the 15th resets the
    // second to index 0.
    pick1->setCurrentIndex(14); // the 15th
    pick2->setCurrentIndex(10); // the 10th: not later
    QCOMPARE(pick2->currentIndex(), 0);
    pick2->setCurrentIndex(20);
    QCOMPARE(pick2->currentIndex(), 20);
    // Moving the first day to the 25th passes the second day (the 21st), so the second is reset
    // again.
    pick1->setCurrentIndex(24); // the 25th passes the second day
    QCOMPARE(pick2->currentIndex(), 0);

    auto* begin = child<QDateEdit>(dialog, "beginDate");
    auto* end = child<QDateEdit>(dialog, "endDate");
    // A begin date of 20 May leaves the 31 December end date alone, because it is already more
    // than a month later.
    begin->setDate(d(2024, 5, 20));
    QCOMPARE(end->date(), d(2024, 12, 31));
    // An end date of 25 May is less than a month after the 20 May begin, so it is pushed to 20
    // June.
    end->setDate(d(2024, 5, 25));
    QCOMPARE(end->date(), d(2024, 6, 20));
    // A start in the past: the contract runs at least a month from today.
    begin->setDate(d(2024, 2, 1));
    end->setDate(d(2024, 3, 10));
    // The begin date is 1 February and today is 1 March, so 10 March is pushed to 1 April, one
    // month from today.
    QCOMPARE(end->date(), d(2024, 4, 1));

    // Choosing yearly visits shows only the panel of single dates.
    child<QRadioButton>(dialog, "radioYear")->click();
    QVERIFY(child<QWidget>(dialog, "pnYear")->isVisible());
    QVERIFY(!child<QWidget>(dialog, "pnWeek")->isVisible());
    QVERIFY(!child<QWidget>(dialog, "pnMonth")->isVisible());
    auto* day = child<QDateEdit>(dialog, "eDateIns");
    // 2 April is after the 1 April end date, so it is refused with the message checked below.
    day->setDate(d(2024, 4, 2));
    click(dialog, "lbIns");
    QCOMPARE(env.responder().texts(),
             QStringList{"Въведената дата е след крайния срок на договора!"});
    day->setDate(d(2024, 3, 20));
    // The date is added twice, but only one entry appears, so a duplicate is not added. Dates are
    // listed as dd.MM.yyyy.
    click(dialog, "lbIns");
    click(dialog, "lbIns");
    auto* dates = child<QListWidget>(dialog, "grYear");
    QCOMPARE(dates->count(), 1);
    QCOMPARE(dates->item(0)->text(), QString("20.03.2024"));
    click(dialog, "lbDel");
    QCOMPARE(dates->count(), 0);
    // BitBtn5 is enabled for a new contract. The change test below expects it to be disabled.
    QVERIFY(child<QPushButton>(dialog, "BitBtn5")->isEnabled());
}

// The builder's contract has a fee of 150 and the client Транс ООД. At 12 March the 10 March
// instalment is the first one due.
void TestServiceContractsWindow::instalmentPaidFromThePanel() {
    TestEnvironment env;
    auto db = env.newDatabase();
    builders::serviceContract(*db, {.number = 12,
                                    .begin = d(2024, 3, 1),
                                    .end = d(2024, 6, 30),
                                    .payDay = 10,
                                    .today = d(2024, 2, 20)});
    Contracts c(*db, QDateTime(d(2024, 3, 12), QTime(10, 30)));
    QCOMPARE(c.w.currentContract(), 12);
    // mnPay toggles the payment panel, and its checked state follows the panel's visibility.
    c.action("mnPay")->trigger();
    auto* panel = child<QFrame>(c.w, "pnPay");
    QVERIFY(panel->isVisible());
    QVERIFY(c.action("mnPay")->isChecked());
    QCOMPARE(panel->findChild<QLabel*>()->text(), QString("Плащания по договор 12 - Транс ООД"));
    QCOMPARE(c.w.instalmentRowsShown(), 4);

    // Answering no to the confirmation must leave the cash table empty.
    env.responder().answers.enqueue(false);
    click(c.w, "btnPay");
    QCOMPARE(env.responder().questions,
             QStringList{"Ще се извърши плащане за 10.03.2024\nЖелаете ли да продължите?"});
    QCOMPARE(testing::rowCount(*db, "kasa"), 0);
    env.responder().answers.enqueue(true);
    click(c.w, "btnPay");
    // The payment writes a cash row dated with the window's clock, for the fee amount, with a note
    // naming the contract and client. It also writes one payNoFact row.
    QCOMPARE(testing::rows(*db, "SELECT Data, Chas, Suma, Notes FROM kasa"),
             (QList<QVariantList>{
                 {"2024-03-12", "10:30:00", 150.0, "По абонаментен договор No12, Транс ООД"}}));
    QCOMPARE(testing::rowCount(*db, "payNoFact"), 1);
    auto* list = child<QTableView>(c.w, "payDog");
    // Only the earliest instalment, March, becomes paid.
    QCOMPARE(list->model()->index(0, orders::InstalmentPaid).data(), QVariant(true));
    QCOMPARE(list->model()->index(1, orders::InstalmentPaid).data(), QVariant(false));
    QVERIFY(env.responder().messages.isEmpty());

    // Closing the panel also unchecks its action.
    click(c.w, "btnClosePay");
    QVERIFY(!panel->isVisible());
    QVERIFY(!c.action("mnPay")->isChecked());
}

// Contract 6 is paid ahead, so both change and cancel are refused. Contract 5 can have its fee
// changed and then be cancelled, ending on today.
void TestServiceContractsWindow::termsChangedAndContractCancelled() {
    TestEnvironment env;
    auto db = env.newDatabase();
    builders::serviceContract(*db, {.number = 5,
                                    .begin = d(2024, 1, 1),
                                    .end = d(2024, 12, 31),
                                    .payDay = 1,
                                    .today = d(2023, 12, 20)});
    builders::serviceContract(*db, {.number = 6,
                                    .begin = d(2024, 1, 1),
                                    .end = d(2024, 12, 31),
                                    .payDay = 1,
                                    .today = d(2023, 12, 20)});
    const QDate today = d(2024, 3, 5);
    for (int i = 0; i < 4; ++i) // contract 6 paid up to April
        orders::payNextInstalment(*db, 6, QDateTime(today, QTime(9, i)), 1);
    Contracts c(*db, QDateTime(today, QTime(11, 0)));
    QCOMPARE(c.w.contractRowsShown(), 2);

    QVERIFY(c.w.selectContract(6));
    c.action("mnChange")->trigger();
    env.responder().answers.enqueue(true);
    // A yes is queued, but the refusal comes before any question is asked. The check below
    // confirms that no question was shown.
    c.action("mnClose")->trigger();
    QCOMPARE(env.responder().texts(),
             (QStringList{orders::changeRefusedText(), orders::cancelRefusedText()}));
    QVERIFY(env.responder().questions.isEmpty());

    // Clears the refusal texts so the following checks see only new messages.
    env.responder().clear();
    QStringList disabled;
    env.responder().modalRunner = [&](QDialog& dialog) {
        // In change mode the number, client, begin date and BitBtn5 are disabled. The fee text is
        // appended too, to check it is shown with a comma and two decimals.
        for (const char* name : {"eNomer", "eClients", "beginDate", "BitBtn5"}) {
            if (!child<QWidget>(dialog, name)->isEnabled())
                disabled << QString::fromLatin1(name);
        }
        auto* fee = child<QLineEdit>(dialog, "eTaksa");
        disabled << fee->text();
        fee->setText("180");
        click(dialog, "btnRec");
        return dialog.result();
    };
    QVERIFY(c.w.selectContract(5));
    c.action("mnChange")->trigger();
    QCOMPARE(disabled, (QStringList{"eNomer", "eClients", "beginDate", "BitBtn5", "150,00"}));
    QCOMPARE(db->scalar("SELECT Taksa FROM contracts WHERE DogNo = 5").toDouble(), 180.0);
    QCOMPARE(testing::count(*db, "SELECT count(*) FROM paycontracts WHERE DogNo = 5 AND "
                                 "suma = 180"),
             9); // April to December; January to March, owed from before today, stay at 150
    QVERIFY(env.responder().messages.isEmpty());

    // Cancelling asks one question and sets the end date to today. The contract stays current but
    // can then only receive payments.
    env.responder().answers.enqueue(true);
    c.action("mnClose")->trigger();
    QCOMPARE(env.responder().questions, QStringList{orders::cancelQuestion()});
    QCOMPARE(store::dateFromDb(db->scalar("SELECT endDate FROM contracts WHERE DogNo = 5")), today);
    QCOMPARE(c.w.currentContract(), 5);
    QVERIFY(!c.action("mnChange")->isEnabled());
    QVERIFY(!c.action("mnClose")->isEnabled());
    QVERIFY(c.action("mnPay")->isEnabled());
}

// Both stations load the same contract. The other station saves a fee of 200 while this dialog is
// open, so the stale save of 180 must be refused and the list must refresh.
void TestServiceContractsWindow::changeMadeMeanwhileOnAnotherWorkstationIsRefused() {
    TestEnvironment env;
    auto db = env.newDatabase();
    auto other = env.otherWorkstation();
    builders::serviceContract(*db, {.number = 5,
                                    .begin = d(2024, 1, 1),
                                    .end = d(2024, 12, 31),
                                    .payDay = 1,
                                    .today = d(2023, 12, 20)});
    const QDate today = d(2024, 3, 5);
    Contracts c(*db, QDateTime(today, QTime(11, 0)));
    int result = -1;
    env.responder().modalRunner = [&](QDialog& dialog) {
        dialog.show();
        // The other workstation changes the fee while this dialog is open.
        const auto theirs = orders::contractTermsForChange(*other, 5, today);
        auto changed = *theirs;
        changed.fee = 200;
        // A non-empty result from changeContractTerms means the change was refused, and that would
        // make this test meaningless.
        if (orders::changeContractTerms(*other, *theirs, changed, today))
            qFatal("the other workstation's change was refused");
        child<QLineEdit>(dialog, "eTaksa")->setText("180");
        click(dialog, "btnRec");
        result = dialog.result();
        return result;
    };
    QVERIFY(c.w.selectContract(5));
    c.action("mnChange")->trigger();
    QCOMPARE(env.responder().texts(), QStringList{orders::contractChangedElsewhereText()});
    // The refused save leaves the dialog rejected. Neither the fee of 180 nor any instalment at
    // 180 reaches the database.
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(db->scalar("SELECT Taksa FROM contracts WHERE DogNo = 5").toDouble(), 200.0);
    QCOMPARE(testing::count(*db, "SELECT count(*) FROM paycontracts WHERE DogNo = 5 AND "
                                 "suma = 180"),
             0);
    // The list shows the contract as the other workstation left it.
    auto* list = child<QTableView>(c.w, "dtDog");
    QCOMPARE(
        list->model()->index(list->currentIndex().row(), orders::ContractFee).data().toDouble(),
        200.0);
}

// Two dated visits are planned, 7 and 8 days ahead. Only the one within a week of today can be
// reported.
void TestServiceContractsWindow::visitReportableAWeekAhead() {
    TestEnvironment env;
    auto db = env.newDatabase();
    builders::employee(*db, {.name = "Иван Техник"});
    const QDate today = d(2024, 3, 5);
    builders::serviceContract(
        *db,
        {.number = 8,
         .begin = today,
         .end = d(2024, 6, 30),
         .plan = {orders::VisitPattern::Dates, {}, 1, {}, {today.addDays(7), today.addDays(8)}},
         .today = today});
    Contracts c(*db, QDateTime(today, QTime(8, 0)));
    auto* visits = child<QTableView>(c.w, "dtDates");
    QCOMPARE(c.w.visitRowsShown(), 2);
    visits->selectRow(1);
    QVERIFY(!c.action("mnVisit")->isEnabled());
    visits->selectRow(0);
    QVERIFY(c.action("mnVisit")->isEnabled());
    // The visit dialog is accepted without any click. The window reads the chosen employee and
    // note from the dialog's widgets.
    env.responder().modalRunner = [&](QDialog& dialog) {
        child<QComboBox>(dialog, "cmbClerk")->setCurrentText("Иван Техник");
        child<QLineEdit>(dialog, "eNote")->setText("Профилактика");
        return int(QDialog::Accepted);
    };
    c.action("mnVisit")->trigger();
    // The report stores the visit's date, the visited flag, the note, and today's date as
    // dd.MM.yyyy in field2.
    QCOMPARE(testing::rows(*db, "SELECT DateVisit, visited, Notes, field2 FROM homevisit "
                                "WHERE visited = true"),
             (QList<QVariantList>{{"2024-03-12", 1, "Профилактика", "05.03.2024"}}));
    QCOMPARE(visits->model()->index(0, orders::ContractVisitVisited).data(), QVariant(true));
    // Once the visit is marked visited, it can no longer be reported.
    QVERIFY(!c.action("mnVisit")->isEnabled());
}

// Both entry commands run their window through the modal runner with no parent. The runner records
// each window's object name in the order they are opened.
void TestServiceContractsWindow::commandsOpenTheirWindows() {
    TestEnvironment env;
    auto db = env.newDatabase();
    shell::Session session = builders::session(*db);
    QStringList opened;
    env.responder().modalRunner = [&](QDialog& dialog) {
        opened << dialog.objectName();
        return int(QDialog::Rejected);
    };
    orders::openVisitSchedule(nullptr, *db, session);
    orders::openServiceContracts(nullptr, *db, session);
    QCOMPARE(opened, (QStringList{"TfrmShedule", "TfrmAbonament"}));
}

QTEST_MAIN(TestServiceContractsWindow)
#include "test_service_contracts_window.moc"
