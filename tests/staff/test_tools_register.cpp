/*
 * A Qt Test suite for the staff tool register. It covers saveTool's checks and refusals, the
 * TfrmTools window's add, edit, write-off and export flows, and how a price keeps its currency
 * around the euro changeover. Each test builds a fresh database through TestEnvironment. Window
 * tests drive TfrmTools by widget object names and read results back with SQL and through the
 * environment's responder, which records messages, questions and proposed paths and hands out
 * queued answers and file names. otherWorkstation opens a second connection that changes rows
 * behind an open window or a Tool the test still holds.
 */
#include "staff/tools_register.h"
#include "staff/tools_window.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "support/builders.h"
#include "support/table_reading.h"
#include "support/test_environment.h"
#include "support/widget_access.h"
#include "ui/optional_date_edit.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

using namespace staff;
using testing::child;
using testing::click;
using testing::rowCount;
using testing::TestEnvironment;

namespace {

// Builds a complete tool that every checks row starts from. Its two-decimal price and 2023 date
// pass validation, and the default holder 0 is stored as idClerk 0, as
// newToolIsSavedInUseAndTrimmed reads back.
Tool drill(qint64 holder = 0) {
    Tool t;
    t.name = QStringLiteral("Бормашина");
    t.serial = QStringLiteral("BM-2041/7");
    t.price = 189.9;
    t.holderId = holder;
    t.date = QDate(2023, 4, 12);
    t.notes = QStringLiteral("Ударна");
    return t;
}

// The currency the tool's price reads in, and its mark (0 for none).
QList<int> currencyOf(store::Database& db, qint64 id) {
    // The first column is the currency expression that rowCurrencySql builds from the current
    // euroSince date and the natVal and Data columns. COALESCE turns a missing mark into 0.
    QSqlQuery q = db.exec(QStringLiteral("SELECT %1, COALESCE(natVal, 0) FROM Instruments "
                                         "WHERE id = :id")
                              .arg(store::rowCurrencySql(store::euroSince(db), "natVal", "Data")),
                          {{"id", id}});
    // With no such row the result is an empty list, so any comparison with a two-element list
    // fails.
    if (!q.next())
        return {};
    return {q.value(0).toInt(), q.value(1).toInt()};
}

// The label beside the price field.
QString priceLabel(TfrmTools& w) {
    // The label is matched by its prefix because its currency suffix changes, for example "Цена
    // (лв.):" or "Цена (EUR):". The first match in findChildren order wins.
    for (const QLabel* label : w.findChildren<QLabel*>()) {
        if (label->text().startsWith(QStringLiteral("Цена")))
            return label->text();
    }
    return {};
}

// Reads the stored state (OnStock) so tests can compare it with kToolInUse or kToolWrittenOff.
int stateOf(store::Database& db, qint64 id) {
    return db.scalar("SELECT OnStock FROM Instruments WHERE id = :id", {{"id", id}}).toInt();
}

// Wraps TfrmTools so each test gets a window that is shown, exposed and active. This lets focus
// checks and simulated key clicks reach its widgets. The helpers look children up by object name.
struct Window {
    TfrmTools w;
    explicit Window(store::Database& db) : w(db) {
        w.show();
        if (!QTest::qWaitForWindowExposed(&w))
            qFatal("window not shown");
        QApplication::setActiveWindow(&w);
    }
    QLineEdit* line(const char* name) { return child<QLineEdit>(w, name); }
    QComboBox* combo(const char* name) { return child<QComboBox>(w, name); }
    bool panelShown() { return child<QFrame>(w, "pEdit")->isVisible(); }
};

} // namespace

// Registers Tool with the meta-type system so it can be a QTest data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(staff::Tool)

class TestToolsRegister : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void checks_data();
    void checks();
    void newToolIsSavedInUseAndTrimmed();
    void windowAddsAToolForAHolder();
    void blankNameKeepsThePanelOpen();
    void departedHolderHandsTheToolToTheWorkshop();
    void holderWhoLeavesMeanwhileIsRefused();
    void writeOffAsksOnceAndNeverTwice();
    void stateChangedElsewhereIsNotOverwritten();
    void serialNumberKeys();
    void aLevaPriceStaysLevaAfterTheChangeover();
    void aToolDatedBeforeTheChangeoverIsBoughtInEuro();
    void exportProposesServiceTools();
};

// Each row pairs a tool with the refusal field it should draw and the message text. with copies
// drill and applies one change, so every refused row differs from a valid tool in exactly one
// field. The price rows probe the range: -0.01 is just below 0, kPriceCeiling + 1 is above the
// top, and 10.005 has a thousandths digit. The "free" row shows that 0 itself is accepted.
void TestToolsRegister::checks_data() {
    QTest::addColumn<Tool>("tool");
    QTest::addColumn<int>("field"); // -1: accepted
    QTest::addColumn<QString>("message");
    auto with = [](auto change) {
        Tool t = drill();
        change(t);
        return t;
    };
    QTest::newRow("complete") << drill() << -1 << QString();
    QTest::newRow("blanks for a name") << with([](Tool& t) { t.name = "   "; })
                                       << int(ToolRefusal::Field::Name) << "Въведете уреда!";
    QTest::newRow("negative price")
        << with([](Tool& t) { t.price = -0.01; }) << int(ToolRefusal::Field::Price)
        << store::amountRangeMessage(0, store::kPriceCeiling, store::kLeva);
    QTest::newRow("beyond the ceiling")
        << with([](Tool& t) { t.price = store::kPriceCeiling + 1; })
        << int(ToolRefusal::Field::Price)
        << store::amountRangeMessage(0, store::kPriceCeiling, store::kLeva);
    QTest::newRow("thousandths") << with([](Tool& t) { t.price = 10.005; })
                                 << int(ToolRefusal::Field::Price) << store::hundredthsMessage();
    QTest::newRow("free") << with([](Tool& t) { t.price = 0; }) << -1 << QString();
}

// Calls saveTool directly, with no window. An accepted tool must add exactly one row. A refused
// one must leave the table empty, so validation runs before anything is written.
void TestToolsRegister::checks() {
    QFETCH(Tool, tool);
    QFETCH(int, field);
    QFETCH(QString, message);
    TestEnvironment env;
    auto db = env.newDatabase();
    const auto refusal = saveTool(*db, tool);
    if (field < 0) {
        // On failure, QVERIFY2 prints the unexpected refusal's text.
        QVERIFY2(!refusal, refusal ? qPrintable(refusal->text) : "");
        QCOMPARE(rowCount(*db, "Instruments"), 1);
        return;
    }
    QVERIFY(refusal);
    QCOMPARE(int(refusal->field), field);
    QCOMPARE(refusal->text, message);
    QCOMPARE(rowCount(*db, "Instruments"), 0);
}

// Checks that saveTool trims the name and assigns an id to the passed Tool. The row is stored with
// OnStock 0 even though t.state asked for written off, and the date is stored as "2023-04-12".
void TestToolsRegister::newToolIsSavedInUseAndTrimmed() {
    TestEnvironment env;
    auto db = env.newDatabase();
    Tool t = drill();
    t.name = QStringLiteral("  Бормашина  ");
    t.state = kToolWrittenOff;
    QVERIFY(!saveTool(*db, t));
    QVERIFY(t.id > 0);
    QCOMPARE(
        testing::rows(*db, "SELECT Ured, serial, Price, idClerk, Data, OnStock, notes "
                           "FROM Instruments"),
        (QList<QVariantList>{{"Бормашина", "BM-2041/7", 189.9, 0, "2023-04-12", 0, "Ударна"}}));
    // The demo's way in takes the same road.
    const qint64 second = addTool(*db, drill());
    QCOMPARE(stateOf(*db, second), kToolInUse);
    // A default Tool makes addTool throw DbError rather than return a refusal.
    QVERIFY_THROWS_EXCEPTION(store::DbError, addTool(*db, Tool{}));
}

// btnAdd opens the pEdit panel and disables the top bar and the grid until the tool is saved or
// cancelled. For a new tool the state combo is fixed on in use. The holder list starts on the
// workshop-wide entry and leaves out inactive employees. The price text "1 250,50" uses a space
// for grouping and a comma for decimals, and is stored as 1250.5.
void TestToolsRegister::windowAddsAToolForAHolder() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 ivan = builders::employee(*db);
    builders::employee(*db, {.name = "Напуснал Техник", .active = false});
    Window win(*db);
    click(win.w, "btnAdd");
    QVERIFY(win.panelShown());
    QVERIFY(!child<QWidget>(win.w, "pTop")->isEnabled());
    QVERIFY(!child<QTableView>(win.w, "grid")->isEnabled());
    auto* state = win.combo("dbActive");
    QCOMPARE(state->currentIndex(), kToolInUse);
    QVERIFY(!state->isEnabled());
    auto* holders = win.combo("cmbClerks");
    QCOMPARE(holders->currentText(), QString(" --- Общ за сервиза --- "));
    QCOMPARE(holders->findText("Напуснал Техник"), -1);
    win.w.reject(); // an open tool keeps the window open
    QVERIFY(win.w.isVisible());
    win.line("dbUred")->setText("Динамометричен ключ");
    win.line("dbPrice")->setText("1 250,50");
    holders->setCurrentIndex(holders->findText("Иван Техник"));
    click(win.w, "btnRec");
    // A successful save shows no message or question.
    QCOMPARE(env.responder().texts(), QStringList());
    QVERIFY(!win.panelShown());
    QCOMPARE(testing::rows(*db, "SELECT Ured, Price, idClerk, OnStock FROM Instruments"),
             (QList<QVariantList>{{"Динамометричен ключ", 1250.5, ivan, 0}}));
    auto* grid = child<QTableView>(win.w, "grid");
    QCOMPARE(grid->model()->index(0, ToolHolderName).data().toString(), QString("Иван Техник"));
    QCOMPARE(grid->model()->index(0, ToolState).data().toString(), QString("В употреба"));
}

// A blank name draws one warning, keeps the panel open, moves focus back to dbUred and writes
// nothing. Cancel then closes the panel and re-enables the top bar.
void TestToolsRegister::blankNameKeepsThePanelOpen() {
    TestEnvironment env;
    auto db = env.newDatabase();
    Window win(*db);
    click(win.w, "btnAdd");
    win.line("dbUred")->setText("   ");
    click(win.w, "btnRec");
    QCOMPARE(env.responder().messages.size(), 1);
    QCOMPARE(env.responder().messages[0].caption, QString("Съобщение"));
    QCOMPARE(env.responder().messages[0].text, QString("Въведете уреда!"));
    QCOMPARE(env.responder().messages[0].icon, ui::MessageIcon::Warning);
    QVERIFY(win.panelShown());
    QTRY_VERIFY(win.line("dbUred")->hasFocus());
    QCOMPARE(rowCount(*db, "Instruments"), 0);
    click(win.w, "btnCancel");
    QVERIFY(!win.panelShown());
    QVERIFY(child<QWidget>(win.w, "pTop")->isEnabled());
}

// The holder is deactivated after the tool is saved. Opening the tool then warns once and moves
// the holder combo to index 0, the workshop-wide entry. Unlike adding, editing leaves the state
// combo enabled. Saving stores idClerk 0 and leaves the price as it was.
void TestToolsRegister::departedHolderHandsTheToolToTheWorkshop() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 ivan = builders::employee(*db);
    Tool t = drill(ivan);
    QVERIFY(!saveTool(*db, t));
    db->exec("UPDATE clerks SET Active = false WHERE id = :id", {{"id", ivan}});
    Window win(*db);
    child<QTableView>(win.w, "grid")->selectRow(0);
    click(win.w, "btnEdit");
    QCOMPARE(env.responder().messages.size(), 1);
    QCOMPARE(env.responder().messages[0].caption, QString("Съобщение"));
    QCOMPARE(env.responder().messages[0].text,
             QString("Служителят, на който се води уреда е напуснал!"));
    QCOMPARE(env.responder().messages[0].icon, ui::MessageIcon::Warning);
    QCOMPARE(win.combo("cmbClerks")->currentIndex(), 0);
    QVERIFY(win.combo("dbActive")->isEnabled());
    QCOMPARE(win.line("dbUred")->text(), QString("Бормашина"));
    QCOMPARE(child<ui::OptionalDateEdit>(win.w, "dbDate")->value(),
             std::optional(QDate(2023, 4, 12)));
    click(win.w, "btnRec");
    QCOMPARE(db->scalar("SELECT idClerk FROM Instruments").toInt(), 0);
    QCOMPARE(db->scalar("SELECT Price FROM Instruments").toDouble(), 189.9);
}

// The holder is deactivated from another connection after the test has picked them. saveTool then
// refuses with the Holder field and holderLeftMessage, and the stored tool keeps idClerk 0.
void TestToolsRegister::holderWhoLeavesMeanwhileIsRefused() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 ivan = builders::employee(*db);
    Tool t = drill();
    QVERIFY(!saveTool(*db, t));
    auto other = env.otherWorkstation();
    other->exec("UPDATE clerks SET Active = false WHERE id = :id", {{"id", ivan}});
    t.holderId = ivan;
    const auto refusal = saveTool(*db, t, kToolInUse);
    QVERIFY(refusal);
    QCOMPARE(refusal->field, ToolRefusal::Field::Holder);
    QCOMPARE(refusal->text, holderLeftMessage());
    QCOMPARE(db->scalar("SELECT idClerk FROM Instruments").toInt(), 0);
    Tool fresh = drill(ivan);
    // A brand-new tool for the departed holder is refused as well, so the table still holds one
    // row.
    QVERIFY(saveTool(*db, fresh));
    QCOMPARE(rowCount(*db, "Instruments"), 1);
}

// Each queued answer is used by one confirmation. false leaves the tool in use and true writes it
// off. A third click on a tool already written off asks nothing and shows nothing.
void TestToolsRegister::writeOffAsksOnceAndNeverTwice() {
    TestEnvironment env;
    auto db = env.newDatabase();
    Tool t = drill();
    QVERIFY(!saveTool(*db, t));
    Window win(*db);
    auto* grid = child<QTableView>(win.w, "grid");
    grid->selectRow(0);
    env.responder().answers << false;
    click(win.w, "btnBrak");
    QCOMPARE(env.responder().questions, QStringList{"Потвърдете бракуването на уреда!"});
    QCOMPARE(stateOf(*db, t.id), kToolInUse);
    env.responder().answers << true;
    click(win.w, "btnBrak");
    QCOMPARE(stateOf(*db, t.id), kToolWrittenOff);
    QCOMPARE(grid->model()->index(0, ToolState).data().toString(), QString("Бракуван"));
    env.responder().clear();
    click(win.w, "btnBrak");
    QCOMPARE(env.responder().questions, QStringList());
    QCOMPARE(env.responder().texts(), QStringList());

    // Written off on another workstation while this list still shows it in use.
    Tool saw = drill();
    saw.name = QStringLiteral("Ъглошлайф");
    QVERIFY(!saveTool(*db, saw));
    win.w.close();
    Window second(*db);
    auto* list = child<QTableView>(second.w, "grid");
    // selectTool picks the row by id, and the test finds it through the grid's current index.
    second.w.selectTool(saw.id);
    QCOMPARE(list->model()->index(list->currentIndex().row(), ToolState).data().toString(),
             QString("В употреба"));
    auto other = env.otherWorkstation();
    // The other workstation writes the tool off while this list still shows it in use. btnBrak
    // must then skip the question and refresh the row to "Бракуван".
    QCOMPARE(writeOffTool(*other, saw.id), WriteOff::Done);
    click(second.w, "btnBrak");
    QCOMPARE(env.responder().questions, QStringList());
    QCOMPARE(list->model()->index(list->currentIndex().row(), ToolState).data().toString(),
             QString("Бракуван"));
    // writeOffTool reports the tool already written off and an id with no row (999 in a fresh
    // database) as separate outcomes.
    QCOMPARE(writeOffTool(*db, saw.id), WriteOff::AlreadyWrittenOff);
    QCOMPARE(writeOffTool(*db, 999), WriteOff::NoSuchTool);
}

// The edit panel was loaded while the tool was in use, and another workstation writes it off
// before the save. The save is refused with toolStateChangedMessage, and the stored written-off
// state is not overwritten. dbOpis is the field stored in the notes column.
void TestToolsRegister::stateChangedElsewhereIsNotOverwritten() {
    TestEnvironment env;
    auto db = env.newDatabase();
    Tool t = drill();
    QVERIFY(!saveTool(*db, t));
    Window win(*db);
    child<QTableView>(win.w, "grid")->selectRow(0);
    click(win.w, "btnEdit");
    QCOMPARE(win.combo("dbActive")->currentIndex(), kToolInUse);
    auto other = env.otherWorkstation();
    QCOMPARE(writeOffTool(*other, t.id), WriteOff::Done);
    win.line("dbOpis")->setText("Сменен патронник");
    click(win.w, "btnRec");
    QCOMPARE(env.responder().texts(), QStringList{toolStateChangedMessage()});
    QCOMPARE(stateOf(*db, t.id), kToolWrittenOff);
    QVERIFY(win.panelShown());
    // The panel now shows the stored state; saving again keeps it and the new note.
    QCOMPARE(win.combo("dbActive")->currentIndex(), kToolWrittenOff);
    click(win.w, "btnRec");
    QVERIFY(!win.panelShown());
    QCOMPARE(testing::rows(*db, "SELECT OnStock, notes FROM Instruments"),
             (QList<QVariantList>{{kToolWrittenOff, "Сменен патронник"}}));
}

// A tool bought in leva is opened for a change on one workstation while another goes over to
// the euro: its price stays leva, and a new amount for it is refused rather than read as euro.
void TestToolsRegister::aLevaPriceStaysLevaAfterTheChangeover() {
    // The tool is saved before any changeover date is set, so its price reads in leva and the
    // label shows "лв.". The changeover is then set to today from another connection while the
    // edit panel is open. The price change to 200 is refused with the date formatted as
    // dd.MM.yyyy, the panel stays open and 189.9 is kept.
    TestEnvironment env;
    auto db = env.newDatabase();
    const QDate today = QDate::currentDate();
    Tool t = drill(); // 189,90 лв. on 12.04.2023
    QVERIFY(!saveTool(*db, t));
    Window win(*db);
    child<QTableView>(win.w, "grid")->selectRow(0);
    click(win.w, "btnEdit");
    QCOMPARE(priceLabel(win.w), QString("Цена (лв.):"));

    store::setEuroSince(*env.otherWorkstation(), today);
    win.line("dbPrice")->setText("200");
    click(win.w, "btnRec");
    QCOMPARE(env.responder().texts(), QStringList{levaPriceKeptMessage(today)});
    QCOMPARE(env.responder().texts().first(),
             QString("Цената на уреда е в лева: той е заведен преди %1. След преминаването към "
                     "евро тя не може да се променя.")
                 .arg(today.toString("dd.MM.yyyy")));
    QVERIFY(win.panelShown());
    QCOMPARE(db->scalar("SELECT Price FROM Instruments").toDouble(), 189.9);

    // Anything else may change; the price stays in leva, whatever date it is given.
    Tool moved = *loadTool(*db, t.id);
    QCOMPARE(moved.currency, store::kLeva);
    moved.notes = QStringLiteral("Сменен патронник");
    moved.date = today;
    QVERIFY(!saveTool(*db, moved, kToolInUse));
    // Once the date moves to today, on the changeover, the row is marked leva so that it still
    // reads as leva.
    QCOMPARE(currencyOf(*db, t.id), (QList<int>{store::kLeva, store::kLeva}));
    moved.date = QDate(2023, 5, 2);
    QVERIFY(!saveTool(*db, moved, kToolInUse));
    // Moved back to a 2023 date, before the changeover, the row reads as leva with the mark
    // cleared to 0. The price is still unchanged.
    QCOMPARE(currencyOf(*db, t.id), (QList<int>{store::kLeva, 0}));
    QCOMPARE(db->scalar("SELECT Price FROM Instruments").toDouble(), 189.9);

    // Opened now, the window names the price's own currency, and a new tool's is the euro.
    win.w.close();
    Window again(*db);
    child<QTableView>(again.w, "grid")->selectRow(0);
    click(again.w, "btnEdit");
    QCOMPARE(priceLabel(again.w), QString("Цена (лв.):"));
    click(again.w, "btnCancel");
    click(again.w, "btnAdd");
    // A new tool added after the changeover shows the euro label.
    QCOMPARE(priceLabel(again.w), QString("Цена (EUR):"));
}

// Entered after the changeover with an earlier date, a tool is bought in euro: its row is marked
// so, keeps the mark while its date stays before the changeover, and its price may change.
void TestToolsRegister::aToolDatedBeforeTheChangeoverIsBoughtInEuro() {
    // The changeover is set ten days back. The tool is dated the day before it but entered
    // afterwards, so saveTool sets its currency to euro and marks the row euro. A price change to
    // 210 is then accepted and the mark is kept.
    TestEnvironment env;
    auto db = env.newDatabase();
    const QDate first = QDate::currentDate().addDays(-10);
    store::setEuroSince(*db, first);
    Tool t = drill();
    t.date = first.addDays(-1);
    QVERIFY(!saveTool(*db, t));
    QCOMPARE(t.currency, store::kEur);
    QCOMPARE(currencyOf(*db, t.id), (QList<int>{store::kEur, store::kEur}));
    t.price = 210;
    QVERIFY(!saveTool(*db, t, kToolInUse));
    QCOMPARE(currencyOf(*db, t.id), (QList<int>{store::kEur, store::kEur}));
    t.date = first;
    QVERIFY(!saveTool(*db, t, kToolInUse));
    // Moving the date onto the changeover day clears the mark to 0 while the row still reads as
    // euro.
    QCOMPARE(currencyOf(*db, t.id), (QList<int>{store::kEur, 0}));
    QCOMPARE(db->scalar("SELECT Price FROM Instruments").toDouble(), 210.0);
    // Without a date it reads as euro all the same.
    Tool undated = drill();
    undated.date.reset();
    QVERIFY(!saveTool(*db, undated));
    QCOMPARE(currencyOf(*db, undated.id), (QList<int>{store::kEur, 0}));
}

void TestToolsRegister::serialNumberKeys() {
    TestEnvironment env;
    auto db = env.newDatabase();
    Window win(*db);
    click(win.w, "btnAdd");
    auto* serial = win.line("dbSN");
    serial->setFocus();
    QTRY_VERIFY(serial->hasFocus());
    QTest::keyClicks(serial, "AB-12/x\\ ");
    QTest::sendKeyEvent(QTest::Click, serial, Qt::Key_unknown, QStringLiteral("Я"), Qt::NoModifier);
    QTest::keyClicks(serial, "#.9");
    QCOMPARE(serial->text(), QString("AB-12/x\\9"));
    QTest::keyClick(serial, Qt::Key_Backspace);
    QTest::keyClick(serial, Qt::Key_Backspace);
    QCOMPARE(serial->text(), QString("AB-12/x"));
    QTest::keyClick(serial, Qt::Key_Home);
    QTest::keyClick(serial, Qt::Key_Delete);
    QCOMPARE(serial->text(), QString("B-12/x"));
    auto* price = win.line("dbPrice");
    price->setFocus();
    // The price field drops the minus sign and the letter, so "-12a,5" becomes "12,5".
    QTest::keyClicks(price, "-12a,5");
    QCOMPARE(price->text(), QString("12,5"));
}

// The queued file name is returned as the save dialog's choice. The dialog is offered exactly one
// path, ending in ServiceTools.xlsx. The written file is an xlsx zip whose shared strings hold the
// tool's name.
void TestToolsRegister::exportProposesServiceTools() {
    TestEnvironment env;
    auto db = env.newDatabase();
    Tool t = drill();
    QVERIFY(!saveTool(*db, t));
    Window win(*db);
    const QString path = env.path("tools.xlsx");
    env.responder().fileNames << path;
    click(win.w, "btnExport");
    QCOMPARE(env.responder().proposedPaths.size(), 1);
    QVERIFY(env.responder().proposedPaths[0].endsWith("ServiceTools.xlsx"));
    QVERIFY(QFile::exists(path));
    QVERIFY(testing::unzipped(path, "xl/sharedStrings.xml").contains("Бормашина"));
}

// QTEST_MAIN creates the QApplication that the widget tests need. The .moc include follows because
// TestToolsRegister declares Q_OBJECT inside this .cpp file.
QTEST_MAIN(TestToolsRegister)
#include "test_tools_register.moc"
