/*
 * Drives the order register window end to end, each test against a fresh database from
 * TestEnvironment. Tests seed orders through the builders and open the window through Register,
 * with or without the profit right. They drive buttons, radio buttons, line edits and date edits
 * by object name, then check the filter text, the listed rows, the totals label, which commands
 * are enabled and what was written back to the database. Messages and questions from the window
 * are recorded by the environment's responder, which also hands back any answers queued on it.
 * Print tests catch the preview dialog with ModalAnswer, render it to a PDF and read its text
 * back.
 */
#include "finance/euro_changeover.h"
#include "orders/order_register_window.h"
#include "shell/business_settings.h"
#include "shell/own_data.h"
#include "shell/session.h"
#include "store/transaction.h"
#include "support/builders.h"
#include "support/pdf_reading.h"
#include "support/test_environment.h"
#include "support/widget_access.h"
#include "ui/date_limits.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

using builders::order;
using testing::child;
using testing::TestEnvironment;

namespace {

// Gives a session with every right, or with every right except Profit; the profit tests pass their
// data row's flag through here to decide whether profit may show.
shell::Session sessionWithProfit(bool profit) {
    return builders::session(profit ? builders::allRights()
                                    : builders::allRightsBut({store::Right::Profit}));
}

// Fields are declared session, settings, w, so they are constructed in that order and the window's
// constructor receives a session and settings that are already built; reordering them would hand w
// unconstructed objects.
struct Register {
    shell::Session session;
    shell::BusinessSettings settings;
    TfrmSprPor w;
    Register(store::Database& db, bool profit = true)
        : session(sessionWithProfit(profit)), settings(shell::BusinessSettings::load(db)),
          w(db, session, settings) {
        // The window is shown and exposed before any test runs, because the isVisible checks on
        // panels such as pMess, pFilt and lbTotals only mean something on a shown window; qFatal
        // aborts the whole run if exposure fails.
        w.show();
        if (!QTest::qWaitForWindowExposed(&w))
            qFatal("window not shown");
    }
    // These helpers only wrap child<>, which finds a widget or action by object name.
    void click(const char* name) { child<QPushButton>(w, name)->click(); }
    QLineEdit* line(const char* name) { return child<QLineEdit>(w, name); }
    bool enabled(const char* name) { return child<QPushButton>(w, name)->isEnabled(); }
    bool actionEnabled(const char* name) { return child<QAction>(w, name)->isEnabled(); }
};

// Read once at start-up, so every test and every expected note compares against the same day.
const QDate kToday = QDate::currentDate();

} // namespace

class TestOrderRegisterWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shortCriterionIsRefused();
    void orderNumberIsASelectionOfItsOwn();
    void overdueReportAndCommandEnabling();
    void periodReportWithoutDatesAsksFirst();
    void datesAfterTodayAreMovedWithAWord();
    void emptyResult();
    void kilometresAreRightAligned();
    void waitPanelShowsWhileTheSearchRuns();
    void profitNeedsTheRight_data();
    void profitNeedsTheRight();
    void printedListCarriesTheTotalsShown_data();
    void printedListCarriesTheTotalsShown();
    void typeChangeRefusedWithWork();
    void restoreAndWaitForParts();
    void columnWidthsStayAcrossSearches();
    void totalsCoverOrdersNotReadYet();
    void periodAcrossTheEuroTotalsInEuro();
};

// A three-letter name fragment is refused with a message, and nothing is listed; four letters
// pass, BitBtn2 runs the search on the criterion, and the filter panel pFilt ends hidden.
void TestOrderRegisterWindow::shortCriterionIsRefused() {
    TestEnvironment env;
    auto db = env.newDatabase();
    order(*db, {.id = 1});
    Register r(*db);
    r.line("eNames")->setText("Ива");
    r.click("BitBtn2");
    QCOMPARE(env.responder().texts(), QStringList{"Не сте задали критерий за търсене!"});
    QCOMPARE(env.responder().messages[0].caption, QString("Съобщение"));
    QCOMPARE(r.w.listedRows(), 0);
    r.line("eNames")->setText("Иван");
    r.click("BitBtn2");
    QCOMPARE(r.w.filterText(), QString("Kлиент съдържа \"Иван\""));
    QCOMPARE(r.w.listedRows(), 1);
    QVERIFY(!child<QWidget>(r.w, "pFilt")->isVisible());
}

// Typing an order number empties and disables the name field, so the number alone decides the
// selection; clearing the number enables the name field again.
void TestOrderRegisterWindow::orderNumberIsASelectionOfItsOwn() {
    TestEnvironment env;
    auto db = env.newDatabase();
    order(*db, {.id = 56});
    order(*db, {.id = 57});
    Register r(*db);
    r.line("eNames")->setText("Иван Петров");
    r.line("ePorNo")->setText("57");
    // The name typed just before is already gone, not merely ignored.
    QCOMPARE(r.line("eNames")->text(), QString());
    QVERIFY(!r.line("eNames")->isEnabled());
    r.click("BitBtn2");
    QCOMPARE(r.w.filterText(), QString("Номер на поръчка: 57"));
    QCOMPARE(r.w.listedRows(), 1);
    QCOMPARE(r.w.currentOrder(), std::optional<qint64>(57));
    r.line("ePorNo")->clear();
    QVERIFY(r.line("eNames")->isEnabled());
}

// Checks that the wait panel pMess is up while the search runs and down again afterwards, with the
// window enabled once more.
void TestOrderRegisterWindow::waitPanelShowsWhileTheSearchRuns() {
    TestEnvironment env;
    auto db = env.newDatabase();
    order(*db, {.id = 1});
    Register r(*db);
    auto* panel = child<QWidget>(r.w, "pMess");
    QVERIFY(!panel->isVisible());
    // Looked at while the list takes the rows of the search.
    bool shownDuringSearch = false;
    // modelAboutToBeReset is emitted while the search hands its rows to the grid, so the lambda
    // samples pMess in mid-search; the lambda captures by reference and reads the panel at that
    // moment.
    QObject::connect(r.w.findChild<QTableView*>("grid")->model(),
                     &QAbstractItemModel::modelAboutToBeReset,
                     [&] { shownDuringSearch = panel->isVisible(); });
    r.click("BitBtn1");
    QCOMPARE(r.w.listedRows(), 1);
    QVERIFY(shownDuringSearch);
    QVERIFY(!panel->isVisible());
    QVERIFY(r.w.isEnabled());
}

// Order 1 is due today and order 2 tomorrow; the overdue report lists only order 1, so a due date
// of today already counts as past.
void TestOrderRegisterWindow::overdueReportAndCommandEnabling() {
    TestEnvironment env;
    auto db = env.newDatabase();
    order(*db, {.id = 1, .endDate = kToday});
    order(*db, {.id = 2, .endDate = kToday.addDays(1)});
    Register r(*db);
    // With no search run there is no current order, so the report button starts disabled.
    QVERIFY(!r.enabled("btnOtchet"));
    QList<qint64> reported;
    // The report command receives the current order's id; both the btnOtchet button and the
    // popOtchet action call it, which is why order 1 is reported twice at the end.
    r.w.setReportCommand([&](qint64 id) { reported << id; });
    child<QRadioButton>(r.w, "rb6")->setChecked(true);
    // The overdue report takes no dates, so choosing rb6 disables the date edits.
    QVERIFY(!child<QWidget>(r.w, "date1")->isEnabled());
    r.click("BitBtn1");
    QCOMPARE(r.w.filterText(), QString("Всички неотчетени поръчки с изтекъл срок на ремонт"));
    QCOMPARE(r.w.listedRows(), 1);
    QVERIFY(r.enabled("btnOtchet"));
    QVERIFY(!r.enabled("btnParts")); // not wired yet
    QVERIFY(!r.enabled("btnPay"));   // not ready
    QVERIFY(!r.enabled("btnRestore"));
    QVERIFY(r.actionEnabled("mnChngType"));
    QVERIFY(r.actionEnabled("mnWaitPart"));
    QVERIFY(r.enabled("prnGrid"));
    r.click("btnOtchet");
    child<QAction>(r.w, "popOtchet")->trigger();
    QCOMPARE(reported, (QList<qint64>{1, 1}));
}

// With both dates cleared, the received-orders report (rb3) asks a question before searching; with
// no answer queued nothing is searched, and once true is queued it searches without date bounds
// and finds the order received 400 days ago.
void TestOrderRegisterWindow::periodReportWithoutDatesAsksFirst() {
    TestEnvironment env;
    auto db = env.newDatabase();
    order(*db, {.id = 1, .porDate = kToday.addDays(-400)});
    Register r(*db);
    child<QRadioButton>(r.w, "rb3")->setChecked(true);
    QVERIFY(child<QWidget>(r.w, "date1")->isEnabled());
    for (const char* name : {"date1", "date2"}) {
        QWidget* date = child<QWidget>(r.w, name);
        date->setFocus();
        // Delete on a focused date edit clears its date, which is what makes the report undated.
        QTest::keyClick(date, Qt::Key_Delete);
    }
    r.click("BitBtn1");
    QCOMPARE(env.responder().questions.size(), 1);
    QVERIFY(env.responder().questions[0].startsWith("Не сте задали дати за търсене"));
    QCOMPARE(r.w.listedRows(), 0);
    // The queued answer is taken by the next question the window asks.
    env.responder().answers << true;
    r.click("BitBtn1");
    QCOMPARE(r.w.filterText(), QString("Приети уреди"));
    QCOMPARE(r.w.listedRows(), 1);
}

// Each of the four date edits clamps a date after today back to today and leaves a note naming
// today in dd.MM.yyyy on its DateLimits child; setting yesterday afterwards clears that note
// again.
void TestOrderRegisterWindow::datesAfterTodayAreMovedWithAWord() {
    TestEnvironment env;
    auto db = env.newDatabase();
    Register r(*db);
    child<QRadioButton>(r.w, "rb3")->setChecked(true);
    const QString note = "В регистъра няма поръчки след днешната дата. Поставена е " +
                         kToday.toString("dd.MM.yyyy") + ".";
    for (const char* name : {"fdate1", "fdate2", "date1", "date2"}) {
        auto* date = child<QDateEdit>(r.w, name);
        date->setDate(kToday.addYears(1));
        QCOMPARE(date->date(), kToday);
        QCOMPARE(date->findChild<ui::DateLimits*>()->note(), note);
        // An earlier date passes without a word.
        date->setDate(kToday.addDays(-1));
        QVERIFY(date->findChild<ui::DateLimits*>()->note().isEmpty());
    }
}

// The only order is ready, so the default search for unfinished orders finds none; a message is
// shown, and editing and printing stay disabled with no row to act on.
void TestOrderRegisterWindow::emptyResult() {
    TestEnvironment env;
    auto db = env.newDatabase();
    order(*db, {.id = 1, .ready = true, .readyDate = kToday});
    Register r(*db);
    r.click("BitBtn1"); // unfinished orders: none
    QCOMPARE(env.responder().texts(), QStringList{"Няма намерени данни по зададените критерии!"});
    QVERIFY(!r.enabled("btnEditPor"));
    QVERIFY(!r.enabled("prnGrid"));
}

void TestOrderRegisterWindow::kilometresAreRightAligned() {
    TestEnvironment env;
    auto db = env.newDatabase();
    order(*db, {.id = 1});
    // SaveCode is the column that holds kilometres (see the registration test's column list), so
    // the km cell gets a numeric value to align.
    db->exec("UPDATE porychka SET SaveCode = '123456' WHERE idPor = 1");
    Register r(*db);
    r.click("BitBtn1");
    QCOMPARE(r.w.listedRows(), 1);
    const QAbstractItemModel* model = child<QTableView>(r.w, "grid")->model();
    // Reads the alignment the model reports for row 0 in the given column through
    // TextAlignmentRole.
    const auto alignment = [&](int column) {
        return Qt::Alignment(model->index(0, column).data(Qt::TextAlignmentRole).toInt());
    };
    QVERIFY(alignment(orders::ColKm).testFlag(Qt::AlignRight));
    QVERIFY(alignment(orders::ColSumAll).testFlag(Qt::AlignRight));
    QVERIFY(!alignment(orders::ColMarka).testFlag(Qt::AlignRight));
}

// Runs the profit test once with the Profit right and once without it.
void TestOrderRegisterWindow::profitNeedsTheRight_data() {
    QTest::addColumn<bool>("right");
    QTest::newRow("with right 37") << true;
    QTest::newRow("without right 37") << false;
}

// Totals sum the listed orders: 100 + 50.5 = 150,50 and 30 + 12.25 = 42,25, written with a decimal
// comma.
void TestOrderRegisterWindow::profitNeedsTheRight() {
    QFETCH(bool, right);
    TestEnvironment env;
    auto db = env.newDatabase();
    order(*db, {.id = 1, .sumAll = 100, .pech = 30});
    order(*db, {.id = 2, .sumAll = 50.5, .pech = 12.25});
    Register r(*db, right);
    r.click("BitBtn1");
    QCOMPARE(r.w.listedRows(), 2);
    auto* grid = child<QTableView>(r.w, "grid");
    // Without the right, the profit column is hidden and the totals label is empty and hidden; the
    // total sum column shows in both cases.
    QCOMPARE(grid->isColumnHidden(orders::ColPech), !right);
    QCOMPARE(grid->isColumnHidden(orders::ColSumAll), false);
    auto* totals = child<QLabel>(r.w, "lbTotals");
    QCOMPARE(totals->isVisible(), right);
    if (right)
        QVERIFY(totals->text().contains("сума 150,50; печалба 42,25"));
    else
        QCOMPARE(totals->text(), QString());
    // A layout saved by another user with the profit shown does not bring it back.
    r.w.saveLayout();
    // A second window on the same database reads the layout saved just before, and its profit
    // column must still follow the session's right.
    Register again(*db, right);
    again.click("BitBtn1");
    QCOMPARE(child<QTableView>(again.w, "grid")->isColumnHidden(orders::ColPech), !right);
}

void TestOrderRegisterWindow::printedListCarriesTheTotalsShown_data() {
    QTest::addColumn<bool>("right");
    QTest::newRow("with right 37") << true;
    QTest::newRow("without right 37") << false;
}

// The two unfinished orders give 1234.5 + 50.5 = 1285, shown as 1 285,00 with a space between
// thousands, and profit 30 + 12.25 = 42,25; order 3 is ready, so neither its row nor its 999
// reaches the list or the totals.
void TestOrderRegisterWindow::printedListCarriesTheTotalsShown() {
    QFETCH(bool, right);
    TestEnvironment env;
    auto db = env.newDatabase();
    order(*db, {.id = 1,
                .client = "Иван Петров",
                .taksa = 5,
                .sumTrud = 40,
                .sumParts = 1189.5,
                .sumAll = 1234.5,
                .pech = 30});
    order(*db, {.id = 2, .client = "Георги Иванов", .sumAll = 50.5, .pech = 12.25});
    order(*db, {.id = 3,
                .client = "Анна Стоянова",
                .ready = true,
                .readyDate = kToday,
                .sumAll = 999,
                .pech = 99}); // not in the list
    Register r(*db, right);
    r.click("BitBtn1");
    QCOMPARE(r.w.listedRows(), 2);
    const QString shown = child<QLabel>(r.w, "lbTotals")->text();
    if (right)
        QVERIFY2(shown.contains("сума 1 285,00; печалба 42,25"), qPrintable(shown));

    const QString pdf = env.path("register.pdf");
    // When the preview dialog opens, this points its printer at a PDF file in the test directory,
    // emits paintRequested so the window draws the list into it, and rejects the dialog; seen
    // counts how many times a preview opened.
    testing::ModalAnswer<QPrintPreviewDialog> preview([&](QPrintPreviewDialog* d) {
        d->printer()->setOutputFormat(QPrinter::PdfFormat);
        d->printer()->setOutputFileName(pdf);
        emit d->paintRequested(d->printer());
        d->reject();
    });
    r.click("prnGrid");
    QCOMPARE(preview.seen, 1);
    // Blanks as pdftotext lays them out; the thousands separator is one of them.
    const QString printed = testing::pdfText(pdf).simplified();
    QVERIFY2(printed.contains("Неотчетени (неизпълнени) ремонти"), qPrintable(printed));
    QVERIFY2(printed.contains("Георги Иванов"), qPrintable(printed));
    QVERIFY2(!printed.contains("Анна Стоянова"), qPrintable(printed));
    if (right)
        QVERIFY2(printed.contains(shown.simplified()), qPrintable(printed));
    else
        QVERIFY2(!printed.contains("Общо"), qPrintable(printed));
}

// An order with a part line refuses a change of repair type, showing the long instruction as a
// warning.
void TestOrderRegisterWindow::typeChangeRefusedWithWork() {
    TestEnvironment env;
    auto db = env.newDatabase();
    order(*db, {.id = 1});
    builders::partLine(*db, 1, {.part = 1});
    Register r(*db);
    r.click("BitBtn1");
    child<QAction>(r.w, "mnChngType")->trigger();
    QCOMPARE(env.responder().texts(),
             QStringList{"Не можете да смените типа на ремонта, ако имат въведени труд или "
                         "части!\nЗа целта изберете \"Отчет\" и изтрийте всички вложени части и "
                         "сервизни операции по поръчката!\nСлед това излезте от там, като "
                         "натиснете бутона \"Изход\". След това можете да смените типа на "
                         "ремонта"});
    QCOMPARE(env.responder().messages[0].icon, ui::MessageIcon::Warning);
}

// Order 1 gets a labour line and is made ready; the rb2 list shows it as current, where it can be
// restored but neither retyped nor put to wait for parts.
void TestOrderRegisterWindow::restoreAndWaitForParts() {
    TestEnvironment env;
    auto db = env.newDatabase();
    order(*db, {.id = 1});
    builders::labourLine(*db, 1);
    builders::makeReady(*db, 1); // credits the technician once
    order(*db, {.id = 2});
    Register r(*db);
    child<QRadioButton>(r.w, "rb2")->setChecked(true);
    r.click("BitBtn1");
    QCOMPARE(r.w.currentOrder(), std::optional<qint64>(1));
    QVERIFY(r.enabled("btnRestore"));
    QVERIFY(!r.actionEnabled("mnChngType"));
    QVERIFY(!r.actionEnabled("mnWaitPart")); // state 3
    r.click("btnRestore");
    // Restoring puts the order back to state 1 and takes back the technician's credit that
    // makeReady wrote, leaving paymClerks empty.
    QCOMPARE(db->scalar("SELECT porState FROM porychka WHERE idPor = 1").toInt(), 1);
    QCOMPARE(db->scalar("SELECT count(*) FROM paymClerks").toInt(), 0);

    // The second half selects order 2 by its number and puts it to wait for parts, which sets
    // state 2 and disables the action for that order.
    r.line("ePorNo")->setText("2");
    child<QPushButton>(r.w, "btnFilt")->click();
    r.click("BitBtn2");
    child<QAction>(r.w, "mnWaitPart")->trigger();
    QCOMPARE(db->scalar("SELECT porState FROM porychka WHERE idPor = 2").toInt(), 2);
    QVERIFY(!r.actionEnabled("mnWaitPart"));
}

// The columns are sized on the first rows found; later searches, and a saved layout, keep the
// widths the user chose.
void TestOrderRegisterWindow::columnWidthsStayAcrossSearches() {
    TestEnvironment env;
    auto db = env.newDatabase();
    order(*db, {.id = 1, .client = "Иван Петров"});
    order(*db, {.id = 2, .client = "Петър Иванов от едно много, много далечно село"});
    {
        Register r(*db);
        r.line("eNames")->setText("Иван");
        r.click("BitBtn2");
        auto* grid = child<QTableView>(r.w, "grid");
        // The first search sized the client column to its content, so it starts wider than the 60
        // pixels set next.
        QVERIFY(grid->columnWidth(orders::ColClientName) > 60);
        grid->setColumnWidth(orders::ColClientName, 60);
        r.line("eNames")->setText("Петър");
        // search() runs directly on the window; the later result has a far longer client name, yet
        // the width stays at 60.
        r.w.search();
        QCOMPARE(r.w.currentOrder(), std::optional<qint64>(2));
        QCOMPARE(grid->columnWidth(orders::ColClientName), 60);
        r.w.saveLayout();
    }
    // A new window on the same database reads the saved layout, so the long name does not widen
    // the column there either.
    Register again(*db);
    again.line("eNames")->setText("Петър");
    again.click("BitBtn2");
    QCOMPARE(child<QTableView>(again.w, "grid")->columnWidth(orders::ColClientName), 60);
}

// The grid reads its rows in batches; the totals are those of every order selected.
void TestOrderRegisterWindow::totalsCoverOrdersNotReadYet() {
    TestEnvironment env;
    auto db = env.newDatabase();
    {
        // One transaction around the 300 inserts; commit writes them all at once.
        store::Transaction tx(*db);
        for (int id = 1; id <= 300; ++id)
            order(*db, {.id = id, .client = "Иван Петров", .sumAll = 1.25, .pech = 0.5});
        tx.commit();
    }
    // Order 301's client does not contain the lower-case search text, so it stays out of the rows
    // and out of the totals.
    order(*db, {.id = 301, .client = "Георги Иванов", .sumAll = 1000, .pech = 100});
    Register r(*db);
    r.line("eNames")->setText("петров");
    r.click("BitBtn2");
    if (db->isOnServer())
        QSKIP("the server hands the whole result at once: no row is held back");
    // Fewer than 300 rows are read into the grid, yet selectedOrders counts all 300, and the
    // totals are 300 × 1.25 = 375,00 and 300 × 0.5 = 150,00.
    QVERIFY(r.w.listedRows() < 300);
    QCOMPARE(r.w.selectedOrders(), 300);
    QVERIFY2(child<QLabel>(r.w, "lbTotals")->text().contains("сума 375,00; печалба 150,00"),
             qPrintable(child<QLabel>(r.w, "lbTotals")->text()));
}

// Order 1 is paid in leva before the changeover, order 2 is still in work at it and is converted,
// and order 3 is entered after it, so the three periods each give a different totals line.
void TestOrderRegisterWindow::periodAcrossTheEuroTotalsInEuro() {
    TestEnvironment env;
    auto db = env.newDatabase();
    shell::saveOwnData(*db, {.name = "Бренвик ООД"});
    // Paid in leva before the changeover.
    order(*db, {.id = 1,
                .porDate = kToday.addDays(-3),
                .ready = true,
                .readyDate = kToday.addDays(-2),
                .payed = true,
                .payDate = kToday.addDays(-2),
                .taksa = 10,
                .sumTrud = 40,
                .sumParts = 50,
                .sumAll = 100,
                .pech = 30});
    // Still in work at the changeover: converted to euro, though received before it.
    order(*db, {.id = 2,
                .porDate = kToday.addDays(-2),
                .taksa = 19.56,
                .sumTrud = 58.67,
                .sumParts = 117.35,
                .sumAll = 195.58});
    // Changes over on today's date; order 3, added after this call, is stored in euro.
    finance::changeOverToEuro(*db, kToday, 1);
    order(*db, {.id = 3, .taksa = 5, .sumTrud = 20, .sumParts = 25, .sumAll = 50, .pech = 10});

    Register r(*db);
    auto* grid = child<QTableView>(r.w, "grid");
    // Chooses a report by its radio button, sets date1 and date2 to the given numbers of days
    // back, and runs the search with BitBtn1.
    const auto runReport = [&](const char* report, int fromDaysBack, int toDaysBack) {
        child<QRadioButton>(r.w, report)->setChecked(true);
        child<QDateEdit>(r.w, "date1")->setDate(kToday.addDays(-fromDaysBack));
        child<QDateEdit>(r.w, "date2")->setDate(kToday.addDays(-toDaysBack));
        r.click("BitBtn1");
    };

    // Paid wholly before the changeover: leva, as always, and no currency column.
    runReport("rb5", 5, 1);
    QCOMPARE(r.w.listedRows(), 1);
    QCOMPARE(child<QLabel>(r.w, "lbTotals")->text(),
             QString("Общо в лева: такса 10,00; труд 40,00; части 50,00; сума 100,00; "
                     "печалба 30,00"));
    // The currency column shows only when the listed orders mix currencies.
    QVERIFY(grid->isColumnHidden(orders::ColCurrency));

    // Received across it: each order as stored, the totals in euro (10 лв. = 5,1129 EUR ...).
    runReport("rb3", 5, 0);
    QCOMPARE(r.w.listedRows(), 3);
    const QString note = "Сумите преди " + kToday.toString("dd.MM.yyyy") +
                         " са в лева; общо в евро по курс 1,95583.";
    // Each leva amount is divided by 1,95583 and added to the euro ones: taksa 10 / 1,95583 = 5,11
    // plus 10 plus 5 = 20,11; sum 51,13 + 100 + 50 = 201,13; profit 15,34 + 0 + 10 = 25,34.
    QCOMPARE(child<QLabel>(r.w, "lbTotals")->text(),
             "Общо в евро: такса 20,11; труд 70,45; части 110,56; сума 201,13; печалба 25,34\n" +
                 note);
    QVERIFY(!grid->isColumnHidden(orders::ColCurrency));
    const QHeaderView* header = grid->horizontalHeader();
    // The currency column is moved to sit just right of the total sum column.
    QCOMPARE(header->visualIndex(orders::ColCurrency), header->visualIndex(orders::ColSumAll) + 1);
    const QAbstractItemModel* model = grid->model();
    const auto shown = [&](int row, int column) { return model->index(row, column).data(); };
    // Row 0 is order 1 with its 100 leva as stored; row 1 is order 2, whose 195,58 leva became
    // 100,00 EUR at the changeover.
    QCOMPARE(shown(0, orders::ColSumAll).toDouble(), 100.0);
    QCOMPARE(shown(0, orders::ColCurrency).toString(), QString("лв."));
    QCOMPARE(shown(1, orders::ColSumAll).toDouble(), 100.0); // 195,58 лв. converted
    QCOMPARE(shown(1, orders::ColCurrency).toString(), QString("EUR"));
    QCOMPARE(shown(2, orders::ColCurrency).toString(), QString("EUR"));

    // The printed list says the same under its rows.
    const QString pdf = env.path("register.pdf");
    testing::ModalAnswer<QPrintPreviewDialog> preview([&](QPrintPreviewDialog* d) {
        d->printer()->setOutputFormat(QPrinter::PdfFormat);
        d->printer()->setOutputFileName(pdf);
        emit d->paintRequested(d->printer());
        d->reject();
    });
    r.click("prnGrid");
    const QString printed = testing::pdfText(pdf).simplified();
    QVERIFY2(printed.contains("Валута"), qPrintable(printed));
    QVERIFY2(printed.contains("сума 201,13; печалба 25,34"), qPrintable(printed));
    QVERIFY2(printed.contains(note), qPrintable(printed));

    // Received after it: euro only, and the totals say so.
    runReport("rb3", 0, 0);
    QCOMPARE(r.w.listedRows(), 1);
    QCOMPARE(child<QLabel>(r.w, "lbTotals")->text(),
             QString("Общо в евро: такса 5,00; труд 20,00; части 25,00; сума 50,00; "
                     "печалба 10,00"));
}

QTEST_MAIN(TestOrderRegisterWindow)
#include "test_order_register_window.moc"
