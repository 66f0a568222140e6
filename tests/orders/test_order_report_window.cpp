/*
 * Drives the order report window and the commands that open it against a fresh database in each
 * test, checking both the fields the user sees and the rows each step writes. Each test seeds rows
 * with the builders, opens order 5 (or a number registered in the test) in a mode, and works the
 * widgets by object name. A ModalAnswer must exist before the click that opens its dialog; its
 * callback answers the dialog and its `seen` counts openings. Messages go to the environment's
 * responder, which tests clear between phases. Some tests change the database from
 * `otherWorkstation()` while a window stays open.
 */
#include "orders/new_order_window.h"
#include "orders/operations_catalogue_window.h"
#include "orders/operations_tree.h"
#include "orders/order_commands.h"
#include "orders/order_parts_dialog.h"
#include "orders/order_register.h"
#include "orders/order_registration.h"
#include "orders/order_report_window.h"
#include "orders/repair_card_window.h"
#include "orders/start_number_dialog.h"
#include "shell/business_settings.h"
#include "shell/document_templates.h"
#include "shell/session.h"
#include "staff/employees_window.h"
#include "store/currency.h"
#include "store/proposed_amounts.h"
#include "store/sql_values.h"
#include "support/builders.h"
#include "support/table_reading.h"
#include "support/test_environment.h"
#include "support/widget_access.h"
#include "warehouse/parts_list_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>

using namespace orders;
using testing::child;
using testing::click;
using testing::ModalAnswer;
using testing::TestEnvironment;

namespace {

// Money fields show two decimals with a comma, so callers compare with strings such as "150,00".
QString text(QWidget& w, const char* name) {
    return child<QLineEdit>(w, name)->text();
}

// Types into a money field as the user does (select all, type).
void type(QWidget& w, const char* name, const QString& value) {
    // Sends real key events rather than calling setText, so per-keystroke handlers (filtering,
    // recalculation of linked fields) run; selecting all first makes the typed text replace the
    // old value.
    QLineEdit* e = child<QLineEdit>(w, name);
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, value);
}

// Answers the parts picker: the part in the list with this designation, quantity as given.
void pickPart(TfrmPorParts* d, const QString& part, const QString& quantity) {
    // Selects every row whose first column equals the designation; the loop does not stop at a
    // match, and if nothing matches no row is selected and the choose click acts on no selection.
    QTableView* grid = d->list()->grid();
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        if (grid->model()->index(row, 0).data().toString() == part)
            grid->selectRow(row);
    }
    // The quantity field is filled only after choosing, then the record button books the line.
    click(*d, "btnChoose");
    child<QLineEdit>(*d, "eAmnt")->setText(quantity);
    click(*d, "btnRec");
}

} // namespace

// Lets OrderMode serve as a QTest data column and be read back with QFETCH in the changeover test.
Q_DECLARE_METATYPE(orders::OrderMode)

class TestOrderReportWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each slot builds its own TestEnvironment and database, so no test relies on what an earlier
    // one wrote; every `_data` slot feeds the slot of the same name without the suffix.
    void reportOpensWithTheClientDiscount();
    void unpaidOrderZeroesTheMoneyFields();
    void repairCardIsOfferedOnlyWhereItPrints();
    void aMinusInTheFeeIsRefusedVisibly();
    void euroPartPricedWithTodaysRate();
    void commandRefusals_data();
    void commandRefusals();
    void noTechniciansOpensTheEmployees();
    void orderFromNewToPaid();
    void aWindowLeftOpenThroughTheChangeoverShowsTheEuroFirst_data();
    void aWindowLeftOpenThroughTheChangeoverShowsTheEuroFirst();
    void theReportTakesTheFeeAsTheSettingsHoldIt();
    void anotherWorkstationChangesTheOrderUnderTheWindow();
};

// Totals are parts 2 × 50 = 100 plus labour 50 plus fee 10, less the client's 10 discount: 150.
// Editing the sum recomputes the discount, editing the discount recomputes the sum, and editing
// the fee restores the client's discount.
void TestOrderReportWindow::reportOpensWithTheClientDiscount() {
    TestEnvironment env;
    auto db = env.newDatabase();
    shell::Session session = builders::session(*db);
    session.settings().setNum(*db, shell::settingKeys::taksa, 10);
    builders::employee(*db, {.name = "Иван"});
    builders::client(*db, {.name = "Транс ООД", .partsDiscount = 10});
    builders::order(*db, {.id = 5, .client = "Транс ООД"});
    builders::partLine(*db, 5, {.part = 1, .amount = 2, .price = 50});
    builders::labourLine(*db, 5,
                         {.work = "x", .clientPrice = 50, .technicianAmount = 20, .technician = 2});
    TfrmOtchet w(*db, session);
    QVERIFY(w.openOrder(5, OrderMode::Report));
    w.show();
    QCOMPARE(w.windowTitle(), QString("Отчет на поръчка - нормален ремонт"));
    // The stored total already agrees with the window before any field is edited.
    QCOMPARE(db->scalar("SELECT sumall FROM porychka").toDouble(), 150.0);
    QCOMPARE(text(w, "eOtst"), QString("10,00"));
    QCOMPARE(text(w, "eSuma"), QString("150,00"));
    // The client's parts discount of 10 is shown beside the parts sum of 100.
    QCOMPARE(text(w, "eDiscParts"), QString("10,00"));
    // Gross is 160, so a sum of 140 leaves a discount of 20.
    type(w, "eSuma", "140");
    QCOMPARE(text(w, "eOtst"), QString("20,00"));
    // A negative discount raises the sum: 160 + 5 = 165.
    type(w, "eOtst", "-5");
    QCOMPARE(text(w, "eSuma"), QString("165,00"));
    // New gross 100 + 50 + 12 = 162, less the client's 10, gives 152.
    type(w, "eTaksa", "12");
    QCOMPARE(text(w, "eOtst"), QString("10,00")); // the client's discount applies again
    QCOMPARE(text(w, "eSuma"), QString("152,00"));
    // In report mode only the ready button is offered; payment comes after.
    QVERIFY(child<QPushButton>(w, "btnReady")->isVisibleTo(&w));
    QVERIFY(!child<QPushButton>(w, "btnPay")->isVisibleTo(&w));
}

// The repair-card box depends on a repair-card command being set before openOrder; the first
// window is scoped so it is destroyed before the second opens the same order.
void TestOrderReportWindow::repairCardIsOfferedOnlyWhereItPrints() {
    TestEnvironment env;
    auto db = env.newDatabase();
    shell::Session session = builders::session(*db);
    builders::employee(*db, {.name = "Иван"});
    builders::order(*db, {.id = 5});
    {
        TfrmOtchet w(*db, session);
        QVERIFY(w.openOrder(5, OrderMode::Report));
        w.show();
        QVERIFY(!child<QCheckBox>(w, "chkPrnCard")->isVisible());
    }
    TfrmOtchet w(*db, session);
    w.setRepairCardCommand([](qint64) {});
    QVERIFY(w.openOrder(5, OrderMode::Report));
    w.show();
    QVERIFY(child<QCheckBox>(w, "chkPrnCard")->isVisible());
}

void TestOrderReportWindow::aMinusInTheFeeIsRefusedVisibly() {
    TestEnvironment env;
    auto db = env.newDatabase();
    shell::Session session = builders::session(*db);
    builders::employee(*db, {.name = "Иван"});
    builders::order(*db, {.id = 5});
    TfrmOtchet w(*db, session);
    QVERIFY(w.openOrder(5, OrderMode::Report));
    w.show();
    // Keys are sent only once the window is exposed, as the check needs a shown window with focus
    // and a visible tooltip.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* fee = child<QLineEdit>(w, "eTaksa");
    fee->setFocus();
    fee->selectAll();
    QTest::keyClicks(fee, "-10");
    // The minus is dropped rather than the whole entry refused, leaving "10", and the tooltip
    // explains why.
    QCOMPARE(fee->text(), QString("10"));
    QVERIFY2(QToolTip::isVisible() && QToolTip::text().contains("отрицателна"),
             qPrintable(QToolTip::text()));
}

// Order type 2 is shown as a warranty repair: fee, discount and sum read 0,00 and cannot be
// edited.
void TestOrderReportWindow::unpaidOrderZeroesTheMoneyFields() {
    TestEnvironment env;
    auto db = env.newDatabase();
    shell::Session session = builders::session(*db);
    session.settings().setNum(*db, shell::settingKeys::taksa, 10);
    builders::employee(*db, {.name = "Иван"});
    builders::order(*db, {.id = 5, .type = 2});
    builders::part(*db, {.amount = 3, .inPrice = 30, .outPrice = 50});
    TfrmOtchet w(*db, session);
    QVERIFY(w.openOrder(5, OrderMode::Report));
    w.show();
    QVERIFY(w.windowTitle().endsWith(" - гаранционен ремонт"));
    for (const char* f : {"eTaksa", "eOtst", "eSuma"}) {
        QCOMPARE(text(w, f), QString("0,00"));
        QVERIFY(!child<QLineEdit>(w, f)->isEnabled());
    }
    ModalAnswer<TfrmPorParts> answer([](TfrmPorParts* d) { pickPart(d, "Филтър масло", "2"); });
    click(w, "btnAddPart");
    QCOMPARE(answer.seen, 1);
    // The part is booked at price 0 with its quantity of 2, the total stays 0, and stock still
    // falls from 3 to 1.
    QCOMPARE(db->scalar("SELECT priceLV FROM PartsInPor").toDouble(), 0.0);
    QCOMPARE(db->scalar("SELECT amnt FROM PartsInPor").toInt(), 2);
    QCOMPARE(db->scalar("SELECT sumall FROM porychka").toDouble(), 0.0);
    QCOMPARE(db->scalar("SELECT amnt FROM parts").toInt(), 1);
}

void TestOrderReportWindow::euroPartPricedWithTodaysRate() {
    TestEnvironment env;
    auto db = env.newDatabase();
    shell::Session session = builders::session(*db);
    builders::registeredOrder(*db, builders::completeOrder(), 5);
    // The part's selling price is 10 in euro while the order is in leva, so the line is converted
    // with the stored rate.
    builders::part(*db, {.amount = 3, .inPrice = 30, .outPrice = 10, .outCurrency = store::kEur});
    builders::rates(*db, {.usd = 1.7, .eur = 1.95583});
    TfrmOtchet w(*db, session);
    QVERIFY(w.openOrder(5, OrderMode::Parts));
    w.show();
    // In parts mode the fee cannot be edited.
    QVERIFY(!child<QLineEdit>(w, "eTaksa")->isEnabled());
    {
        ModalAnswer<TfrmPorParts> answer([](TfrmPorParts* d) { pickPart(d, "Филтър масло", "1"); });
        click(w, "btnAddPart");
    }
    // 10 × 1.95583 = 19.5583, rounded to 19.56 in the line, the parts field and the order's parts
    // sum.
    QCOMPARE(db->scalar("SELECT priceLV FROM PartsInPor").toDouble(), 19.56);
    QCOMPARE(text(w, "eParts"), QString("19,56"));
    QCOMPARE(db->scalar("SELECT sumparts FROM porychka").toDouble(), 19.56);
    // One stock movement is recorded for the booked line.
    QCOMPARE(db->scalar("SELECT count(*) FROM Part_Moves").toInt(), 1);

    // Above the stock the picker refuses and nothing is booked.
    env.responder().clear();
    // Stock is now 3 − 1 = 2, so 5 is refused; the callback then cancels the amount and closes the
    // picker without a line.
    ModalAnswer<TfrmPorParts> tooMany([](TfrmPorParts* d) {
        pickPart(d, "Филтър масло", "5");
        d->cancelAmount();
        d->reject();
    });
    click(w, "btnAddPart");
    QCOMPARE(env.responder().texts(),
             QStringList{"Не може да въведете по-голямо количество от наличното!"});
    // The first line is untouched at 1; no second line or extra movement is booked.
    QCOMPARE(db->scalar("SELECT amnt FROM PartsInPor").toInt(), 1);
}

void TestOrderReportWindow::commandRefusals_data() {
    // The mode column holds OrderMode values as ints: rows named for parts use 0, report 1,
    // payment 2.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<bool>("payed");
    QTest::addColumn<bool>("outside");
    QTest::addColumn<QString>("message");
    // The expected texts carry two spaces before "№" and must match the produced message exactly.
    QTest::newRow("report of a ready order")
        << 1 << true << false << false << "Поръчка  №5 вече е отчетена!";
    QTest::newRow("parts into a ready order")
        << 0 << true << false << false << "Поръчка  №5 вече е отчетена!";
    QTest::newRow("payment of a paid order")
        << 2 << true << true << false << "Поръчка  №5 вече е платена!";
    QTest::newRow("payment of an order in work")
        << 2 << false << false << false << "Поръчка  №5 не е готова!";
    QTest::newRow("report of an order at an outside service")
        << 1 << false << false << true
        << QString::fromUtf8("Поръчка  №5 e изпратена към външен сервиз и не е върната");
    // An empty message means the command is allowed: parts may still be added while the car is at
    // an outside service.
    QTest::newRow("parts while at an outside service") << 0 << false << false << true << "";
}

// Checks the refusal rule first on its own, then that running the command shows that same refusal
// and opens no window.
void TestOrderReportWindow::commandRefusals() {
    QFETCH(int, mode);
    QFETCH(bool, ready);
    QFETCH(bool, payed);
    QFETCH(bool, outside);
    QFETCH(QString, message);
    TestEnvironment env;
    auto db = env.newDatabase();
    shell::Session session = builders::session(*db);
    builders::employee(*db, {.name = "Иван"});
    builders::order(*db, {.id = 5, .ready = ready, .payed = payed});
    // An externals row with back false marks the order as sent out and not yet returned.
    if (outside)
        db->exec("INSERT INTO externals (idPor, back) VALUES (5, false)");
    const auto refusal = orderCommandRefusal(*db, OrderMode(mode), 5);
    // orderCommandRefusal yields no value when the command may run; value_or turns that into the
    // empty string the allowed row expects.
    QCOMPARE(refusal.value_or(QString()), message);
    // Allowed rows stop here, so the window is never opened for them.
    if (message.isEmpty())
        return;
    ModalAnswer<TfrmOtchet> opened([](TfrmOtchet* w) { w->reject(); });
    runOrderCommand(nullptr, *db, session, OrderMode(mode), 5);
    QCOMPARE(opened.seen, 0);
    QCOMPARE(env.responder().texts(), QStringList{message});
    // The refusal is shown with the caption "Съобщение".
    QCOMPARE(env.responder().messages.first().caption, QString("Съобщение"));
}

// The only employee is inactive, so the report command finds no technician: it shows the notice
// and opens the employees window instead of the report.
void TestOrderReportWindow::noTechniciansOpensTheEmployees() {
    TestEnvironment env;
    auto db = env.newDatabase();
    shell::Session session = builders::session(*db);
    builders::registeredOrder(*db, builders::completeOrder(), 5);
    builders::employee(*db, {.name = "Стоян", .active = false});
    {
        ModalAnswer<TfrmOtchet> report([](TfrmOtchet* w) { w->reject(); });
        ModalAnswer<TsrClerks> employees([](TsrClerks* w) { w->reject(); });
        runOrderCommand(nullptr, *db, session, OrderMode::Report, 5);
        QCOMPARE(report.seen, 0);
        QCOMPARE(employees.seen, 1);
    }
    QCOMPARE(env.responder().texts(), QStringList{noTechniciansText()});
    // Parts need no technician; without the right nothing happens at all.
    ModalAnswer<TfrmOtchet> parts([](TfrmOtchet* w) { w->reject(); });
    runOrderCommand(nullptr, *db, session, OrderMode::Parts, 5);
    QCOMPARE(parts.seen, 1);
    // A session built with no rights runs the parts command without opening anything or showing a
    // message.
    shell::Session noRight = builders::session(builders::rightsWith({}));
    runOrderCommand(nullptr, *db, noRight, OrderMode::Parts, 5);
    QCOMPARE(parts.seen, 1);
}

// A new order through parts, labour, ready and payment; then every table it touched.
void TestOrderReportWindow::orderFromNewToPaid() {
    // Templates are copied so the repair card shown on ready can be printed.
    TestEnvironment env;
    auto db = env.newDatabase();
    shell::copyShippedTemplates(shell::templateFolder(*db));
    shell::Session session = builders::session(*db);
    session.settings().setNum(*db, shell::settingKeys::taksa, 10);
    // Иван's 40% later sets the technician's pay for the operation at 60 × 40% = 24.
    const qint64 ivan = builders::employee(*db, {.name = "Иван", .percent = 40});
    builders::employee(*db, {.name = "Петър", .percent = 50});
    const qint64 part = builders::part(*db, {.amount = 5, .inPrice = 30, .outPrice = 50});
    const qint64 brand = *addNode(*db, kNoParent, "VW").id;
    const qint64 engine = *addNode(*db, brand, "Двигател").id;
    Operation op{.code = "M1", .name = "Смяна на масло", .clientPrice = 60, .workerPrice = 20};
    // saveOperation yields nothing when the save succeeds.
    QVERIFY(!saveOperation(*db, op, engine));
    qint64 no = 0;
    { // the order is registered in its window, as a home visit, under the start number 100
        // The first order asks for a start number; typing 100 makes that the order's number.
        ModalAnswer<TfrmStartNum> start([](TfrmStartNum* ask) {
            QTest::keyClicks(child<QLineEdit>(*ask, "eStartNo"), "100");
            child<QPushButton>(*ask, "btnNum")->click();
        });
        // Registered as a home visit, so a homevisit row for number 100 is written, not yet
        // visited.
        TsrPor registration(*db, RepairPlace::HomeVisit);
        registration.show();
        QVERIFY(QTest::qWaitForWindowExposed(&registration));
        const NewOrder o = builders::completeOrder();
        child<QLineEdit>(registration, "eClientName")->setText(o.clientName);
        child<QLineEdit>(registration, "eClientAdres")->setText(o.clientAdres);
        child<QLineEdit>(registration, "eClientPhone")->setText(o.clientPhone);
        child<QComboBox>(registration, "eMarka")->setEditText(o.marka);
        child<QComboBox>(registration, "eModels")->setEditText(o.model);
        child<QLineEdit>(registration, "eYear")->setText(o.year);
        child<QLineEdit>(registration, "eRegNo")->setText(o.regNo);
        child<QLineEdit>(registration, "eKM")->setText(o.km);
        child<QPlainTextEdit>(registration, "eDefect")->setPlainText(o.defect);
        click(registration, "btnRec");
        QCOMPARE(start.seen, 1);
        // savedNumber holds a value only after a successful save.
        QVERIFY(registration.savedNumber());
        no = *registration.savedNumber();
    }
    QCOMPARE(no, 100);
    QCOMPARE(db->scalar("SELECT count(*) FROM homevisit WHERE field1 = '100' AND visited = false")
                 .toInt(),
             1);

    { // parts into the order
        ModalAnswer<TfrmPorParts> picker([](TfrmPorParts* d) { pickPart(d, "Филтър масло", "2"); });
        // The command opens the window in parts mode; the picker answer above books 2 filters,
        // then the window is closed.
        ModalAnswer<TfrmOtchet> window([](TfrmOtchet* w) {
            QCOMPARE(w->mode(), OrderMode::Parts);
            click(*w, "btnAddPart");
            w->reject();
        });
        runOrderCommand(nullptr, *db, session, OrderMode::Parts, no);
        QCOMPARE(window.seen, 1);
        QCOMPARE(picker.seen, 1);
    }
    { // report: labour, then ready, which turns the window to payment; then pay
        // The catalogue opens in order mode; the one operation under the engine node is chosen
        // with Иван as technician.
        ModalAnswer<TfrmWorkOp> catalogue([&](TfrmWorkOp* w) {
            QVERIFY(w->inOrderMode());
            w->selectNode(engine);
            QCOMPARE(w->listedOperations(), 1);
            click(*w, "btnGo");
            child<QComboBox>(*w, "cmbClerks")->setCurrentText("Иван");
            QCOMPARE(child<QLineEdit>(*w, "eInsOp")->text(), QString("код: M1; Смяна на масло"));
            // Technician pay 60 × 40% = 24,00 is proposed from Иван's percent.
            QCOMPARE(child<QLineEdit>(*w, "payClerk")->text(), QString("24,00"));
            click(*w, "btnOk");
        });
        ModalAnswer<TfrmOtchet> window([&](TfrmOtchet* w) {
            // Only one window opens: ready switches it to payment in place, so the callback acts
            // once in report mode and pays from there.
            if (w->mode() == OrderMode::Report) {
                click(*w, "addWorkOp");
                // Parts 100 + labour 60 + fee 10 = 170.
                QCOMPARE(text(*w, "eSuma"), QString("170,00"));
                child<QComboBox>(*w, "cmbState")->setCurrentIndex(1);
                click(*w, "btnReady");
                QCOMPARE(w->mode(), OrderMode::Payment);
                QVERIFY(child<QPushButton>(*w, "btnPay")->isVisibleTo(w));
                click(*w, "btnPay");
            }
        });
        // Marking ready shows the repair card: its box is ticked at a user's first start.
        ModalAnswer<TfrmPrnCard> card([](TfrmPrnCard* w) {
            QVERIFY(w->printedText().contains("Смяна на масло"));
            w->reject();
        });
        runOrderCommand(nullptr, *db, session, OrderMode::Report, no);
        QCOMPARE(catalogue.seen, 1);
        QCOMPARE(window.seen, 1);
        QCOMPARE(card.seen, 1);
    }
    // The whole path ran without a message or a question.
    QCOMPARE(env.responder().messages.size(), 0);
    QCOMPARE(env.responder().questions.size(), 0);

    QSqlQuery order = db->exec("SELECT ready, payed, porState, taksa, sumparts, sumtrud, sumall, "
                               "Pech, readyDate, payDate, idClerk FROM porychka WHERE idPor = :n",
                               {{"n", no}});
    QVERIFY(order.next());
    // Both ready and paid are stored as booleans and read through boolFromDb.
    QVERIFY(store::boolFromDb(order.value(0)));
    QVERIFY(store::boolFromDb(order.value(1)));
    QCOMPARE(order.value(2).toInt(), 4);
    QCOMPARE(order.value(3).toDouble(), 10.0);
    QCOMPARE(order.value(4).toDouble(), 100.0);
    QCOMPARE(order.value(5).toDouble(), 60.0);
    QCOMPARE(order.value(6).toDouble(), 170.0);
    // 86 is the margin: parts 100 − cost 2 × 30 = 40, labour 60 − technician 24 = 36, plus the fee
    // 10.
    QCOMPARE(order.value(7).toDouble(), 86.0);
    QCOMPARE(store::dateFromDb(order.value(8)), QDate::currentDate());
    QCOMPARE(store::dateFromDb(order.value(9)), QDate::currentDate());
    // The order row keeps idClerk 0 while the labour line holds Иван.
    QCOMPARE(order.value(10).toInt(), 0);
    // Stock of 5 falls by the 2 booked; the movement is recorded as −2 against the order.
    QCOMPARE(db->scalar("SELECT amnt FROM parts WHERE id = :p", {{"p", part}}).toInt(), 3);
    QCOMPARE(
        db->scalar("SELECT count(*) FROM Part_Moves WHERE amnt = -2 AND idPor = :n", {{"n", no}})
            .toInt(),
        1);
    QSqlQuery labour = db->exec("SELECT idOp, Trud, Pr1, Pr2, idClerk FROM Jobs_In_Por");
    QVERIFY(labour.next());
    QCOMPARE(labour.value(0).toLongLong(), op.id);
    QCOMPARE(labour.value(2).toDouble(), 60.0);
    QCOMPARE(labour.value(3).toDouble(), 24.0);
    QCOMPARE(labour.value(4).toLongLong(), ivan);
    // Exactly one earning is credited: Иван's 24 for this order.
    QSqlQuery earning = db->exec("SELECT idClerk, suma, noPor, notes FROM paymClerks");
    QVERIFY(earning.next());
    QCOMPARE(earning.value(0).toLongLong(), ivan);
    QCOMPARE(earning.value(1).toDouble(), 24.0);
    QCOMPARE(earning.value(2).toLongLong(), no);
    QVERIFY(!earning.next());
    // Paying marks the home visit as visited.
    QVERIFY(store::boolFromDb(db->scalar("SELECT visited FROM homevisit")));
    // The margin is split across pech rows: parts 40 and labour 36 are checked here, and three
    // rows exist in all.
    QCOMPARE(db->scalar("SELECT Pech FROM pech WHERE idNote = 1 AND idVal = 1").toDouble(), 40.0);
    QCOMPARE(db->scalar("SELECT Pech FROM pech WHERE idNote = 2").toDouble(), 36.0);
    // The cash book gets the full 170 with a note naming the order.
    QCOMPARE(db->scalar("SELECT Suma FROM kasa").toDouble(), 170.0);
    QCOMPARE(db->scalar("SELECT Notes FROM kasa").toString(),
             QString("Плащане поръчка №%1").arg(no));
    QCOMPARE(db->scalar("SELECT count(*) FROM pech").toInt(), 3);
    // No payment without invoice and no hours are recorded on this path.
    QCOMPARE(db->scalar("SELECT count(*) FROM payNoFact").toInt(), 0);
    QCOMPARE(db->scalar("SELECT count(*) FROM clerks_hours").toInt(), 0);
}

// Runs the changeover case once with the ready button and once with the pay button.
void TestOrderReportWindow::aWindowLeftOpenThroughTheChangeoverShowsTheEuroFirst_data() {
    QTest::addColumn<OrderMode>("mode");
    QTest::newRow("report") << OrderMode::Report;
    QTest::newRow("payment") << OrderMode::Payment;
}

// An order in leva, in work or ready, has its window open while another workstation moves the
// books to the euro. The button that books shows the order's amounts in euro first, writing
// nothing, and then books what it shows: 99,12 лв. are 50,67 EUR (parts 20,00, labour 25,56,
// fee 5,11), never 99,12 EUR.
void TestOrderReportWindow::aWindowLeftOpenThroughTheChangeoverShowsTheEuroFirst() {
    QFETCH(OrderMode, mode);
    TestEnvironment env;
    auto db = env.newDatabase();
    shell::Session session = builders::session(*db);
    session.settings().setNum(*db, shell::settingKeys::taksa, 10);
    const qint64 ivan = builders::employee(*db, {.name = "Иван"});
    // In leva the order is part 39,12 + labour 50 + fee 10 = 99,12, with 20 due to the technician.
    const qint64 part = builders::part(*db, {.amount = 5, .inPrice = 19.56, .outPrice = 39.12});
    builders::order(*db, {.id = 5});
    builders::partLine(*db, 5, {.part = part, .amount = 1, .price = 39.12});
    builders::labourLine(*db, 5, {.clientPrice = 50, .technicianAmount = 20, .technician = ivan});
    if (mode == OrderMode::Payment)
        builders::makeReady(*db, 5, {.fee = 10});
    TfrmOtchet w(*db, session);
    QVERIFY(w.openOrder(5, mode));
    w.show();
    QCOMPARE(text(w, "eSuma"), QString("99,12"));
    QCOMPARE(child<QGroupBox>(w, "boxSums")->title(), QString("Суми (лв.)"));

    auto other = env.otherWorkstation();
    // The changeover happens elsewhere after the window loaded its leva figures.
    builders::euroChangeover(*other);
    const char* book = mode == OrderMode::Report ? "btnReady" : "btnPay";
    // The first click only converts the shown amounts and reports it; it asks nothing and leaves
    // ready, paid and the cash book unchanged.
    click(w, book);
    QCOMPARE(env.responder().texts(),
             QStringList{store::proposedAmountsConvertedMessage(store::kLeva, store::kEur)});
    QVERIFY(env.responder().questions.isEmpty());
    QCOMPARE(w.mode(), mode);
    QCOMPARE(testing::rows(*db, "SELECT ready, payed FROM porychka"),
             (QList<QVariantList>{{mode == OrderMode::Payment ? 1 : 0, 0}}));
    QCOMPARE(db->scalar("SELECT count(*) FROM kasa").toInt(), 0);
    QCOMPARE(child<QGroupBox>(w, "boxSums")->title(), QString("Суми (EUR)"));
    // Each leva amount divided by 1.95583 and rounded on its own: 20 → 10,23 for the technician.
    // The sum is added from the rounded parts (20,00 + 25,56 + 5,11 = 50,67); 99,12 converted at
    // once would round to 50,68.
    const QList<std::pair<const char*, const char*>> shown{
        {"eParts", "20,00"}, {"eTrudClient", "25,56"}, {"eTrudClerk", "10,23"},
        {"eTaksa", "5,11"},  {"eOtst", "0,00"},        {"eSuma", "50,67"}};
    for (const auto& [field, value] : shown)
        QCOMPARE(text(w, field), QString(value));

    env.responder().clear();
    if (mode == OrderMode::Report) {
        // The second ready click books the converted fee and total and moves to payment.
        click(w, "btnReady");
        QCOMPARE(w.mode(), OrderMode::Payment);
        QCOMPARE(testing::rows(*db, "SELECT taksa, sumall FROM porychka"),
                 (QList<QVariantList>{{5.11, 50.67}}));
    }
    // Payment books 50,67 in euro to the cash book and credits the technician 10,23.
    click(w, "btnPay");
    QVERIFY(env.responder().messages.isEmpty());
    QVERIFY(env.responder().questions.isEmpty());
    QCOMPARE(testing::rows(*db, "SELECT payed, taksa, sumall FROM porychka"),
             (QList<QVariantList>{{1, 5.11, 50.67}}));
    QCOMPARE(testing::rows(*db, "SELECT Suma, idVal FROM kasa"),
             (QList<QVariantList>{{50.67, store::kEur}}));
    QCOMPARE(testing::rows(*db, "SELECT suma FROM paymClerks"), (QList<QVariantList>{{10.23}}));
}

// A workstation started before the books moved to the euro opens an order's report: the fee
// stored is the settings' fee as it stands, 15,34 EUR, not the 30 лв. of its session, and the
// order is reported ready without a question about a fee that differs.
void TestOrderReportWindow::theReportTakesTheFeeAsTheSettingsHoldIt() {
    TestEnvironment env;
    auto db = env.newDatabase();
    shell::Session session = builders::session(*db);
    // The session's fee is 30 in leva; the changeover below happens after the session was built.
    session.settings().setNum(*db, shell::settingKeys::taksa, 30);
    builders::employee(*db, {.name = "Иван"});
    auto other = env.otherWorkstation();
    builders::euroChangeover(*other);
    builders::order(*db, {.id = 5});
    TfrmOtchet w(*db, session);
    QVERIFY(w.openOrder(5, OrderMode::Report));
    w.show();
    // The window reads the fee from the settings as they now stand: 30 / 1.95583 = 15,3388, shown
    // 15,34, and writes it to the order on opening.
    QCOMPARE(text(w, "eTaksa"), QString("15,34"));
    QCOMPARE(child<QGroupBox>(w, "boxSums")->title(), QString("Суми (EUR)"));
    QCOMPARE(db->scalar("SELECT taksa FROM porychka").toDouble(), 15.34);
    click(w, "btnReady");
    QVERIFY(env.responder().questions.isEmpty());
    QVERIFY(env.responder().messages.isEmpty());
    QCOMPARE(w.mode(), OrderMode::Payment);
    // With no lines the total equals the fee, and ready asks no question about it.
    QCOMPARE(testing::rows(*db, "SELECT ready, taksa, sumall FROM porychka"),
             (QList<QVariantList>{{1, 15.34, 15.34}}));
}

// The order's road while another workstation changes the order under the open report window.
// It becomes a warranty order while the user picks labour in the catalogue: the line priced for a
// paying order (100,00 for the client, 40,00 for the technician) is refused, the window shows the
// warranty order, and the line is then priced 0,00 / 30,00. A labour line is added there while the
// window shows its totals: ready is refused, the window shows the new totals, and ready then
// credits exactly the lines it bills.
void TestOrderReportWindow::anotherWorkstationChangesTheOrderUnderTheWindow() {
    TestEnvironment env;
    auto db = env.newDatabase();
    shell::Session session = builders::session(*db);
    session.settings().setNum(*db, shell::settingKeys::taksa, 10);
    const qint64 ivan = builders::employee(*db, {.name = "Иван", .percent = 40});
    const qint64 brand = *addNode(*db, kNoParent, "VW").id;
    // One operation with three prices: 100 for a paying client, 40 for its technician, 30 for a
    // warranty job.
    Operation op{.code = "M1",
                 .name = "Смяна на масло",
                 .clientPrice = 100,
                 .workerPrice = 40,
                 .warrantyPrice = 30};
    QVERIFY(!saveOperation(*db, op, brand));
    builders::registeredOrder(*db, builders::completeOrder(), 5);
    auto other = env.otherWorkstation();

    TfrmOtchet w(*db, session);
    QVERIFY(w.openOrder(5, OrderMode::Report));
    w.show();
    QCOMPARE(text(w, "eTaksa"), QString("10,00"));
    // The catalogue callback runs twice; this flag makes the first run change the order type from
    // the other workstation while the dialog is open, and the second run check the warranty pay.
    bool typeChangesMeanwhile = true;
    ModalAnswer<TfrmWorkOp> catalogue([&](TfrmWorkOp* c) {
        c->selectNode(brand);
        click(*c, "btnGo");
        child<QComboBox>(*c, "cmbClerks")->setCurrentText("Иван");
        if (typeChangesMeanwhile) {
            QCOMPARE(child<QLineEdit>(*c, "payClerk")->text(), QString("40,00"));
            QVERIFY(changeOrderType(*other, 5, 2));
            typeChangesMeanwhile = false;
        } else {
            QCOMPARE(child<QLineEdit>(*c, "payClerk")->text(), QString("30,00"));
        }
        click(*c, "btnOk");
    });

    // The line priced for a paying order is refused because the type changed under it; nothing is
    // written and the window reloads as a warranty order with fee 0 disabled, also stored as 0.
    click(w, "addWorkOp");
    QCOMPARE(catalogue.seen, 1);
    QCOMPARE(env.responder().texts(), QStringList{OrderTypeChanged(5, 0, 2).message()});
    QCOMPARE(testing::count(*db, "SELECT count(*) FROM Jobs_In_Por"), 0);
    QCOMPARE(w.windowTitle(), TfrmOtchet::titleFor(OrderMode::Report, 2));
    QCOMPARE(text(w, "eTaksa"), QString("0,00"));
    QVERIFY(!child<QLineEdit>(w, "eTaksa")->isEnabled());
    QCOMPARE(db->scalar("SELECT taksa FROM porychka").toDouble(), 0.0);

    env.responder().clear();
    // Reopened on the warranty order, the same operation is priced 0,00 for the client and 30,00
    // for the technician.
    click(w, "addWorkOp");
    QCOMPARE(catalogue.seen, 2);
    QVERIFY(env.responder().messages.isEmpty());
    QCOMPARE(testing::rows(*db, "SELECT Pr1, Pr2 FROM Jobs_In_Por"),
             (QList<QVariantList>{{0.0, 30.0}}));
    QCOMPARE(text(w, "eTrudClerk"), QString("30,00"));

    // Another window books a line while this one shows 30,00 for the technicians.
    addLabourLine(
        *other,
        {.idPor = 5, .description = "Диагностика", .technicianAmount = 15, .technicianId = ivan},
        {.orderType = 2});
    // Ready notices the lines changed since they were shown: it refuses, stays in report mode,
    // credits nothing and refreshes the technician total to 30 + 15 = 45.
    click(w, "btnReady");
    QCOMPARE(env.responder().texts(), QStringList{OrderLinesChanged(5).message()});
    QVERIFY(env.responder().questions.isEmpty());
    QCOMPARE(w.mode(), OrderMode::Report);
    QCOMPARE(testing::rows(*db, "SELECT ready FROM porychka"), (QList<QVariantList>{{0}}));
    QCOMPARE(testing::count(*db, "SELECT count(*) FROM paymClerks"), 0);
    QCOMPARE(text(w, "eTrudClerk"), QString("45,00"));

    env.responder().clear();
    // The second ready credits each billed line separately, 30 then 15.
    click(w, "btnReady");
    QVERIFY(env.responder().messages.isEmpty());
    QCOMPARE(w.mode(), OrderMode::Payment);
    QCOMPARE(testing::rows(*db, "SELECT suma FROM paymClerks ORDER BY id"),
             (QList<QVariantList>{{30.0}, {15.0}}));
    // A warranty order pays 0: paid is stored with zero fee, labour and total, and no cash book
    // row is written.
    click(w, "btnPay");
    QVERIFY(env.responder().messages.isEmpty());
    QVERIFY(env.responder().questions.isEmpty());
    QCOMPARE(testing::rows(*db, "SELECT ready, payed, taksa, sumtrud, sumall FROM porychka"),
             (QList<QVariantList>{{1, 1, 0.0, 0.0, 0.0}}));
    QCOMPARE(testing::count(*db, "SELECT count(*) FROM kasa"), 0);
}

// Creates the application and runs every slot; the moc include is needed because the test class
// with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestOrderReportWindow)
#include "test_order_report_window.moc"
