/*
 * Drives the TsrPor new-order window through its widgets, each test on a fresh database. It covers
 * the start-number prompt, due dates per order type, lookup by registration number, validation,
 * number allocation, home visits, symptom codes and registering a typed client. A modal dialog
 * blocks inside the click that opens it, so whenModal first schedules timers that act on the
 * dialog once it is the active modal widget. The Window helper shows and activates the form so
 * focus checks can succeed, and fill copies a NewOrder into the form's fields.
 */
#include "invoicing/clients_window.h"
#include "invoicing/firm_chooser_dialog.h"
#include "orders/new_order_window.h"
#include "orders/start_number_dialog.h"
#include "orders/symptom_codes_window.h"
#include "store/sql_values.h"
#include "support/builders.h"
#include "support/table_reading.h"
#include "support/test_environment.h"
#include "support/widget_access.h"
#include "ui/date_limits.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>

using builders::completeOrder;
using builders::order;
using testing::child;
using testing::rowCount;
using testing::TestEnvironment;

namespace {

// Runs the step on the next modal dialog of type T once it is open.
template <typename T> void whenModal(std::function<void(T&)> step) {
    // The function is held in a shared_ptr so the lambda can capture it and schedule itself again.
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [step, poll] {
        // Every check looks at the active modal widget. The step runs once, on the first dialog of
        // type T it sees, and polling then stops.
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            step(*dialog);
            return;
        }
        // There is no time limit: polling goes on every 10 ms until a matching dialog opens.
        QTimer::singleShot(10, *poll);
    };
    // With zero delay the first check runs once the event loop turns, which is inside the modal
    // loop the caller is about to start.
    QTimer::singleShot(0, *poll);
}

// Opening the window in the constructor means the start-number dialog, if any, appears while
// Window is being built, so whenModal must be set up before that.
struct Window {
    TsrPor w;
    explicit Window(store::Database& db, orders::RepairPlace place = orders::RepairPlace::Workshop)
        : w(db, place) {
        w.show();
        // Focus checks such as QTRY_VERIFY on hasFocus only pass once the window is exposed and
        // active.
        if (!QTest::qWaitForWindowExposed(&w))
            qFatal("window not shown");
        QApplication::setActiveWindow(&w);
    }
    QLineEdit* line(const char* name) { return child<QLineEdit>(w, name); }
    QComboBox* combo(const char* name) { return child<QComboBox>(w, name); }
    // The make and model are editable combo boxes, so their text is set as edit text rather than
    // picked from a list.
    void fill(const orders::NewOrder& o) {
        line("eClientName")->setText(o.clientName);
        line("eClientAdres")->setText(o.clientAdres);
        line("eClientPhone")->setText(o.clientPhone);
        combo("eMarka")->setEditText(o.marka);
        combo("eModels")->setEditText(o.model);
        line("eYear")->setText(o.year);
        line("eRegNo")->setText(o.regNo);
        line("eKM")->setText(o.km);
        child<QPlainTextEdit>(w, "eDefect")->setPlainText(o.defect);
    }
    void save() { child<QPushButton>(w, "btnRec")->click(); }
};

} // namespace

class TestNewOrderWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyTableAsksForTheStartNumberFirst();
    void dueDateFollowsTheTypeAndNeverLiesBeforeToday();
    void knownRegistrationNumberFillsTheForm();
    void blankNameStopsSaving();
    void typedNumbersAndTakenNumbers_data();
    void typedNumbersAndTakenNumbers();
    void homeVisitIsSavedWithItsVisit();
    void noPreviousRepairs();
    void symptomCodeAddsAComplaintLine();
    void typedClientIsStartedInTheRegister();
};

void TestNewOrderWindow::emptyTableAsksForTheStartNumberFirst() {
    TestEnvironment env;
    auto db = env.newDatabase();
    bool refusedToClose = false;
    // With no orders stored, the window asks for a start number before it shows.
    whenModal<TfrmStartNum>([&](TfrmStartNum& ask) {
        QCOMPARE(child<QLabel>(ask, "lbMess")->text(),
                 QString("Въведете стартов номер на поръчка"));
        child<QPushButton>(ask, "btnNum")->click(); // empty: stays open
        // Neither close nor reject may dismiss the prompt. refusedToClose records whether it was
        // still visible afterwards.
        ask.close();
        ask.reject();
        refusedToClose = ask.isVisible();
        // The letter in "5x00" does not count, and the proposed number becomes 500.
        QTest::keyClicks(child<QLineEdit>(ask, "eStartNo"), "5x00");
        child<QPushButton>(ask, "btnNum")->click();
    });
    Window win(*db);
    QVERIFY(refusedToClose);
    QCOMPARE(win.line("eNomer")->text(), QString("500"));
    win.fill(completeOrder());
    win.save();
    QVERIFY(env.responder().messages.isEmpty());
    QCOMPARE(win.w.savedNumber(), std::optional<qint64>(500));
    QCOMPARE(db->scalar("SELECT idPor FROM porychka").toInt(), 500);
    // The next window proposes one more than the number just saved.
    Window next(*db);
    QCOMPARE(next.line("eNomer")->text(), QString("501"));
}

void TestNewOrderWindow::dueDateFollowsTheTypeAndNeverLiesBeforeToday() {
    TestEnvironment env;
    auto db = env.newDatabase();
    order(*db, {.id = 1});
    Window win(*db);
    auto* type = win.combo("cmbType");
    auto* due = child<QDateEdit>(win.w, "backDate");
    const QDate today = QDate::currentDate();
    QCOMPARE(type->currentIndex(), 0);
    // Order type index 0 sets the due date two days ahead, index 1 one day and index 2 today, and
    // switching back restores each offset.
    QCOMPARE(due->date(), today.addDays(2));
    type->setCurrentIndex(2);
    QCOMPARE(due->date(), today);
    type->setCurrentIndex(1);
    QCOMPARE(due->date(), today.addDays(1));
    type->setCurrentIndex(0);
    QCOMPARE(due->date(), today.addDays(2));
    // A date three days back is raised to today, and the date limiter keeps a note that names the
    // date it set.
    due->setDate(today.addDays(-3));
    QCOMPARE(due->date(), today);
    QCOMPARE(due->findChild<ui::DateLimits*>()->note(),
             "Срокът не може да е преди днешната дата. Поставена е " +
                 today.toString("dd.MM.yyyy") + ".");
    auto* place = win.combo("cmbPlace");
    QCOMPARE(child<QLabel>(win.w, "lbBackDate")->text(), QString("Дата на връщане"));
    // Place index 1 relabels the date field from return date to visit date.
    place->setCurrentIndex(1);
    QCOMPARE(child<QLabel>(win.w, "lbBackDate")->text(), QString("Дата на посещение"));
}

void TestNewOrderWindow::knownRegistrationNumberFillsTheForm() {
    TestEnvironment env;
    auto db = env.newDatabase();
    order(*db, {.id = 1, .client = "Стар", .regNo = "СА1234АВ"});
    // Both orders share a registration number, and the form must take its data from the later one,
    // id 2.
    order(*db, {.id = 2,
                .client = "Мария О'Нийл",
                .adres = "Варна",
                .phone = "052111",
                .marka = "Опел",
                .model = "Астра",
                .regNo = "СА1234АВ",
                .couppe = "W0L1",
                .engine = "Z16"});
    Window win(*db);
    auto* regNo = win.line("eRegNo");
    regNo->setFocus();
    QTRY_VERIFY(regNo->hasFocus());
    // The number is typed with blanks and in lower case. It is trimmed but keeps its case, yet
    // still finds the number stored in upper case.
    regNo->insert(" са1234ав ");
    QTest::keyClick(regNo, Qt::Key_Return);
    QCOMPARE(regNo->text(), QString("са1234ав"));
    QCOMPARE(win.line("eClientName")->text(), QString("Мария О'Нийл"));
    QCOMPARE(win.line("eClientAdres")->text(), QString("Варна"));
    QCOMPARE(win.line("eClientPhone")->text(), QString("052111"));
    QCOMPARE(win.combo("eMarka")->currentText(), QString("Опел"));
    QCOMPARE(win.combo("eModels")->currentText(), QString("Астра"));
    // The modification and year are not in this order's fields, so they come from the builder's
    // defaults for stored orders.
    QCOMPARE(win.combo("eModification")->currentText(), QString("1.9 TDI"));
    QCOMPARE(win.combo("eEngine")->currentText(), QString("Z16"));
    QCOMPARE(win.line("eYear")->text(), QString("2001"));
    QCOMPARE(win.line("eCouppe")->text(), QString("W0L1"));
    QCOMPARE(win.line("eKM")->text(), QString()); // the mileage is typed anew
    QTRY_VERIFY(win.line("eKM")->hasFocus());
    QVERIFY(env.responder().questions.isEmpty());
}

// A name made only of spaces counts as blank. Saving shows one error, clears the field and focuses
// it, and the window stays open with the save button still enabled.
void TestNewOrderWindow::blankNameStopsSaving() {
    TestEnvironment env;
    auto db = env.newDatabase();
    order(*db, {.id = 1, .regNo = "CB0000AA"});
    Window win(*db);
    orders::NewOrder o = completeOrder();
    o.clientName = "   ";
    win.fill(o);
    win.save();
    QCOMPARE(env.responder().messages.size(), 1);
    QCOMPARE(env.responder().messages[0].caption, QString("Грешка"));
    QCOMPARE(env.responder().messages[0].text, QString("Трябва да въведете имената на клиента!"));
    QCOMPARE(env.responder().messages[0].icon, ui::MessageIcon::Error);
    QCOMPARE(win.line("eClientName")->text(), QString());
    QTRY_VERIFY(win.line("eClientName")->hasFocus());
    QVERIFY(win.w.isVisible());
    // Only the fixture order exists, so nothing was written.
    QCOMPARE(rowCount(*db, "porychka"), 1);
    QVERIFY(child<QPushButton>(win.w, "btnRec")->isEnabled());
}

void TestNewOrderWindow::typedNumbersAndTakenNumbers_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("proposedNext");
    // With orders 12 and 57 stored, the proposal is 58, one above the highest.
    QTest::newRow("proposed") << QString() << 58 << 59;
    // A free typed number is used as given, and the next proposal is then 1001, one above the new
    // highest.
    QTest::newRow("typed free number") << "1000" << 1000 << 1001;
    // A typed number that is taken is silently replaced by the proposal 58, with no message.
    QTest::newRow("typed taken number") << "12" << 58 << 59;
}

void TestNewOrderWindow::typedNumbersAndTakenNumbers() {
    QFETCH(QString, typed);
    QFETCH(int, stored);
    QFETCH(int, proposedNext);
    TestEnvironment env;
    auto db = env.newDatabase();
    order(*db, {.id = 12});
    order(*db, {.id = 57});
    {
        // The inner scope destroys this window before the next one opens and reads the new
        // proposal.
        Window win(*db);
        QCOMPARE(win.line("eNomer")->text(), QString("58"));
        if (!typed.isEmpty())
            win.line("eNomer")->setText(typed);
        win.fill(completeOrder());
        win.save();
        QVERIFY(env.responder().messages.isEmpty());
        QVERIFY(!win.w.isVisible());
        QCOMPARE(win.w.savedNumber(), std::optional<qint64>(stored));
    }
    QCOMPARE(rowCount(*db, "porychka"), 3);
    Window next(*db);
    QCOMPARE(next.line("eNomer")->text(), QString::number(proposedNext));
}

void TestNewOrderWindow::homeVisitIsSavedWithItsVisit() {
    TestEnvironment env;
    auto db = env.newDatabase();
    order(*db, {.id = 7});
    // Opening in HomeVisit place presets the place combo to index 1.
    Window win(*db, orders::RepairPlace::HomeVisit);
    QCOMPARE(win.combo("cmbPlace")->currentIndex(), 1);
    win.fill(completeOrder());
    const QDate visitDay = QDate::currentDate().addDays(4);
    child<QDateEdit>(win.w, "backDate")->setDate(visitDay);
    win.save();
    QCOMPARE(rowCount(*db, "homevisit"), 1);
    QSqlQuery q = db->exec("SELECT field1, DateVisit, ClientName FROM homevisit");
    QVERIFY(q.next());
    // The new order gets number 8, after the stored 7, and the visit row keeps it in field1 as
    // text.
    QCOMPARE(q.value(0).toString(), QString("8"));
    QCOMPARE(store::dateFromDb(q.value(1)), visitDay);
    QCOMPARE(q.value(2).toString(), completeOrder().clientName);
    // The chosen date is stored both as the visit date and as the order's end date.
    QCOMPARE(store::dateFromDb(db->scalar("SELECT endDate FROM porychka WHERE idPor = 8")),
             visitDay);

    // The visit command only marks the order as a home visit; cancelling books nothing.
    Window cancelled(*db);
    // The visit button only switches the place to the visit entry. Cancelling afterwards must add
    // neither a visit nor an order.
    child<QPushButton>(cancelled.w, "btnHome")->click();
    QCOMPARE(cancelled.combo("cmbPlace")->currentIndex(), 1);
    child<QPushButton>(cancelled.w, "btnCancel")->click();
    QCOMPARE(rowCount(*db, "homevisit"), 1);
    QCOMPARE(rowCount(*db, "porychka"), 2);
}

void TestNewOrderWindow::noPreviousRepairs() {
    TestEnvironment env;
    auto db = env.newDatabase();
    order(*db, {.id = 1, .regNo = "CA0000AA"});
    Window win(*db);
    win.fill(completeOrder());
    // The stored order has another registration number, so the history check finds nothing and
    // shows a warning rather than an error.
    child<QPushButton>(win.w, "btnCheck")->click();
    QCOMPARE(env.responder().messages.size(), 1);
    QCOMPARE(env.responder().messages[0].caption, QString("Съобщение"));
    QCOMPARE(env.responder().messages[0].text, QString("Няма предишни ремонти"));
    QCOMPARE(env.responder().messages[0].icon, ui::MessageIcon::Warning);
}

void TestNewOrderWindow::symptomCodeAddsAComplaintLine() {
    TestEnvironment env;
    auto db = env.newDatabase();
    order(*db, {.id = 1});
    db->exec("INSERT INTO Sympt_Codes (description, marka, code_add, value) VALUES "
             "('Прекъсва на празен ход', 'VW', 'P0301', 0)");
    Window win(*db);
    child<QPlainTextEdit>(win.w, "eDefect")->setPlainText("Тракане;");
    whenModal<TfrmSymp>([](TfrmSymp& symptoms) {
        QVERIFY(child<QPushButton>(symptoms, "btnOk")->isVisible());
        child<QPushButton>(symptoms, "btnOk")->click();
    });
    // Choosing a symptom appends "description, група: marka, код: code;" on a new line after the
    // existing complaint text.
    child<QPushButton>(win.w, "addDefect")->click();
    QCOMPARE(child<QPlainTextEdit>(win.w, "eDefect")->toPlainText(),
             QString("Тракане;\nПрекъсва на празен ход, група: VW, код: P0301;"));
}

void TestNewOrderWindow::typedClientIsStartedInTheRegister() {
    TestEnvironment env;
    auto db = env.newDatabase();
    order(*db, {.id = 1});
    builders::client(*db, {.name = "Алфа"});
    Window win(*db);
    // The name is typed with outer blanks, and these are trimmed everywhere it is passed on.
    win.line("eClientName")->setText(" Нова Фирма ООД ");
    // What the register showed when the chooser opened it, and what the chooser then offered.
    bool editing = false;
    QString name;
    QString focused;
    QString offered;
    whenModal<TfrmIzbFirm>([&](TfrmIzbFirm& chooser) {
        // The register is awaited only after the chooser is open, because this inner poll starts
        // from the chooser's step.
        whenModal<TsmPeoples>([&](TsmPeoples& reg) {
            // The register opens in editing mode with the typed name filled in and focus on eDN.
            // Address and phone typed there are saved and later fill the order form.
            editing = reg.isEditing();
            name = child<QLineEdit>(reg, "eName")->text();
            focused = reg.focusWidget() ? reg.focusWidget()->objectName() : QString();
            child<QLineEdit>(reg, "eAdres")->setText("Бургас");
            child<QLineEdit>(reg, "ePhone")->setText("056 123");
            child<QPushButton>(reg, "btnRec")->click();
            child<QPushButton>(reg, "btnExit")->click();
        });
        // BitBtn5 opens the register from the chooser, and after it closes the chooser offers the
        // new firm, which BitBtn1 accepts.
        child<QPushButton>(chooser, "BitBtn5")->click();
        offered = child<QComboBox>(chooser, "listFirms")->currentText();
        child<QPushButton>(chooser, "BitBtn1")->click();
    });
    child<QPushButton>(win.w, "btnFirms")->click();
    QVERIFY(editing);
    QCOMPARE(name, QString("Нова Фирма ООД"));
    QCOMPARE(focused, QString("eDN"));
    QCOMPARE(offered, QString("Нова Фирма ООД"));
    QCOMPARE(win.line("eClientName")->text(), QString("Нова Фирма ООД"));
    QCOMPARE(win.line("eClientAdres")->text(), QString("Бургас"));
    QCOMPARE(win.line("eClientPhone")->text(), QString("056 123"));
    // The existing client plus the one just registered.
    QCOMPARE(rowCount(*db, "firms"), 2);
}

QTEST_MAIN(TestNewOrderWindow)
#include "test_new_order_window.moc"
