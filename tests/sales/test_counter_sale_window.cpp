/*
 * Drives the TsrSale counter-sale window, and TsrMain's handling of it, through widgets found by
 * object name. A responder from TestEnvironment records the questions and messages shown and plays
 * back queued answers. A sale starts with btnSale, which fills the price, quantity and serial
 * fields from the current part, and ends with btnRec or btnCancel; the tests check both the
 * widgets and the rows written. Windows made with WA_DeleteOnClose are held in a QPointer, so a
 * test can wait for the window to close and delete itself after recording, refusing or timing out.
 * session.saleVisible reports whether a sale window is open.
 */
#include "app/main_window.h"
#include "sales/counter_sale_window.h"
#include "shell/session.h"
#include "store/database.h"
#include "support/builders.h"
#include "support/table_reading.h"
#include "support/test_environment.h"
#include "support/widget_access.h"
#include "warehouse/parts_list_panel.h"
#include "warehouse/stock.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>

using testing::child;
using testing::click;
using testing::rowCount;
using testing::rows;
using testing::TestEnvironment;

namespace {

// The confirmation asked when the typed price differs from the part's listed sale price.
const QString kQuestion =
    QStringLiteral("Въвели сте различна цена от обявената!\nЖелаете ли да продължите?");

// A user with every right, the price right among them; id 5 is what kasa.UserID shows after a
// sale.
shell::Session seller(store::Database& db) {
    return builders::session(db, builders::allRights(), {.id = 5, .nick = "t", .name = "Тест"});
}

} // namespace

class TestCounterSaleWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void saleAtTheListedPriceAsksNothing();
    void recordedSaleIsAnnounced();
    void anotherPriceIsAskedAbout_data();
    void anotherPriceIsAskedAbout();
    void badQuantitiesAreCorrected_data();
    void badQuantitiesAreCorrected();
    void serialNumberedPartSellsOneUnitByNumber();
    void stockSoldMeanwhileClosesWithoutRecording();
    void unfinishedSaleIsGivenUp();
    void scannedCodes();
    void mainWindowWaitsForTheSale();
};

void TestCounterSaleWindow::saleAtTheListedPriceAsksNothing() {
    TestEnvironment env;
    auto db = env.newDatabase();
    shell::Session session = seller(*db);
    const qint64 part = builders::part(*db, {.amount = 3, .inPrice = 10.0, .salePrice = 15.0});
    // Created without a parent, so the window is deleted through WA_DeleteOnClose once it closes
    // itself.
    QPointer<TsrSale> w = new TsrSale(*db, session, {});
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    QVERIFY(session.saleVisible());
    click(*w, "btnSale");
    QVERIFY(w->isSelling());
    // The price comes from the part's listed sale price, and the quantity starts at 1.
    QCOMPARE(child<QDoubleSpinBox>(*w, "ePrice")->value(), 15.0);
    QCOMPARE(child<QSpinBox>(*w, "eAmnt")->value(), 1);
    QVERIFY(!child<QComboBox>(*w, "listSN")->isVisible());
    QVERIFY(!child<QComboBox>(*w, "eVal")->isEnabled()); // leva only
    QVERIFY(!w->partsList()->isEnabled());               // the list waits for the sale
    child<QSpinBox>(*w, "eAmnt")->setValue(2);
    // The running total uses a comma as the decimal separator: 2 x 15.00 = 30,00.
    QCOMPARE(child<QLineEdit>(*w, "tmpPrice")->text(), QString("30,00"));
    click(*w, "btnRec");
    // Selling at the listed price needs no confirmation and shows no message.
    QVERIFY(env.responder().questions.isEmpty());
    QVERIFY(env.responder().messages.isEmpty());
    QCOMPARE(rows(*db, "SELECT Suma, idVal, Notes, UserID FROM kasa"),
             (QList<QVariantList>{{30.0, 1, "Продажба", 5}}));
    QCOMPARE(warehouse::unitsInStock(*db, part), 1);
    // Deletion happens in the event loop, which QTRY_VERIFY keeps running until the pointer
    // clears.
    QTRY_VERIFY(w.isNull()); // one window, one sale
    QVERIFY(!session.saleVisible());
}

void TestCounterSaleWindow::recordedSaleIsAnnounced() {
    TestEnvironment env;
    auto db = env.newDatabase();
    shell::Session session = seller(*db);
    builders::part(*db, {.amount = 3, .inPrice = 10.0, .salePrice = 15.0});
    QMainWindow program;
    // With a QMainWindow as parent, the window announces the sale in that window's status bar.
    QPointer<TsrSale> w = new TsrSale(*db, session, {}, &program);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    click(*w, "btnSale");
    QVERIFY(w->isSelling());
    QCOMPARE(program.statusBar()->currentMessage(), QString());
    click(*w, "btnRec");
    QCOMPARE(rowCount(*db, "kasa"), 1);
    QCOMPARE(program.statusBar()->currentMessage(), QStringLiteral("Продажбата е записана."));
    QTRY_VERIFY(w.isNull());
}

void TestCounterSaleWindow::anotherPriceIsAskedAbout_data() {
    QTest::addColumn<bool>("yes");
    QTest::addColumn<double>("price");
    QTest::newRow("yes keeps the typed price") << true << 12.5;
    QTest::newRow("no puts the listed price back") << false << 15.0;
}

void TestCounterSaleWindow::anotherPriceIsAskedAbout() {
    QFETCH(bool, yes);
    QFETCH(double, price);
    TestEnvironment env;
    auto db = env.newDatabase();
    shell::Session session = seller(*db);
    builders::part(*db, {.amount = 3, .inPrice = 10.0, .salePrice = 15.0});
    TsrSale w(*db, session, {});
    w.show();
    click(w, "btnSale");
    auto* priceField = child<QDoubleSpinBox>(w, "ePrice");
    QVERIFY(priceField->isEnabled()); // the price right is held
    priceField->setValue(12.5);
    // The responder hands out this answer to the next question asked.
    env.responder().answers.enqueue(yes);
    click(w, "btnRec");
    QCOMPARE(env.responder().questions, QStringList{kQuestion});
    // Answering no restores the listed 15.0 and leaves the sale open; answering yes records 12.5
    // and ends selling.
    QCOMPARE(priceField->value(), price);
    QCOMPARE(rowCount(*db, "sprSales"), yes ? 1 : 0);
    QCOMPARE(w.isSelling(), !yes);
    if (yes)
        QCOMPARE(rows(*db, "SELECT Price FROM sprSales"), (QList<QVariantList>{{12.5}}));
}

// Above stock, the quantity is cut to the 3 in stock; zero is raised to 1. Either way nothing is
// recorded and the sale stays open.
void TestCounterSaleWindow::badQuantitiesAreCorrected_data() {
    QTest::addColumn<int>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("corrected");
    QTest::newRow("above stock") << 5 << "Въвели сте по-голямо количество от наличността!" << 3;
    QTest::newRow("none") << 0 << "Въведете положително количество!" << 1;
}

void TestCounterSaleWindow::badQuantitiesAreCorrected() {
    QFETCH(int, typed);
    QFETCH(QString, message);
    QFETCH(int, corrected);
    TestEnvironment env;
    auto db = env.newDatabase();
    shell::Session session = seller(*db);
    builders::part(*db, {.amount = 3, .inPrice = 10.0, .salePrice = 15.0});
    TsrSale w(*db, session, {});
    w.show();
    click(w, "btnSale");
    child<QSpinBox>(w, "eAmnt")->setValue(typed);
    click(w, "btnRec");
    QCOMPARE(env.responder().texts(), QStringList{message});
    QCOMPARE(child<QSpinBox>(w, "eAmnt")->value(), corrected);
    QCOMPARE(rowCount(*db, "sprSales"), 0);
    QVERIFY(w.isSelling());
}

void TestCounterSaleWindow::serialNumberedPartSellsOneUnitByNumber() {
    TestEnvironment env;
    auto db = env.newDatabase();
    shell::Session session = seller(*db);
    const qint64 part = builders::part(
        *db, {.amount = 2, .inPrice = 100.0, .salePrice = 150.0, .serials = {"AK-1", "AK-2"}});
    TsrSale w(*db, session, {});
    w.show();
    click(w, "btnSale");
    auto* serials = child<QComboBox>(w, "listSN");
    QVERIFY(serials->isVisible());
    QCOMPARE(serials->count(), 2);
    // A numbered part sells one unit at a time, so the quantity is fixed and a serial is chosen
    // instead.
    QVERIFY(!child<QSpinBox>(w, "eAmnt")->isEnabled());
    serials->setCurrentText("AK-2");
    click(w, "btnRec");
    QCOMPARE(warehouse::serialNumbersOf(*db, part), QStringList{"AK-1"});
    // As at the record level, the sold number goes into notes and leaves stock.
    QCOMPARE(rows(*db, "SELECT amnt, notes FROM sprSales"), (QList<QVariantList>{{1, "AK-2"}}));
}

void TestCounterSaleWindow::stockSoldMeanwhileClosesWithoutRecording() {
    TestEnvironment env;
    auto db = env.newDatabase();
    auto other = env.otherWorkstation();
    shell::Session session = seller(*db);
    const qint64 part = builders::part(*db, {.amount = 2, .inPrice = 10.0, .salePrice = 15.0});
    QPointer<TsrSale> w = new TsrSale(*db, session, {});
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    click(*w, "btnSale");
    child<QSpinBox>(*w, "eAmnt")->setValue(2);
    // This leaves 1 unit against the 2 the window offers, so recording must be refused.
    warehouse::takeUnits(*other, part, 1); // sold at the other counter meanwhile
    click(*w, "btnRec");
    QCOMPARE(env.responder().texts(), QStringList{"Артикулът не е намерен в наличността!"});
    QCOMPARE(rowCount(*db, "kasa"), 0);
    QCOMPARE(rowCount(*db, "sprSales"), 0);
    QCOMPARE(warehouse::unitsInStock(*db, part), 1);
    // After the message, the window closes itself rather than staying open for another try.
    QTRY_VERIFY(w.isNull());
}

void TestCounterSaleWindow::unfinishedSaleIsGivenUp() {
    TestEnvironment env;
    auto db = env.newDatabase();
    shell::Session session = seller(*db);
    builders::part(*db, {.amount = 2, .inPrice = 10.0, .salePrice = 15.0});
    QPointer<TsrSale> w = new TsrSale(*db, session, {});
    w->setAttribute(Qt::WA_DeleteOnClose);
    // Two seconds keep the test short; the label and secondsLeft count down from this value.
    w->setAutoCancelSeconds(2);
    w->show();
    click(*w, "btnSale");
    QCOMPARE(child<QLabel>(*w, "autoCancel")->text(), QString("Автоматичен отказ след 2 сек."));
    // A key in the panel starts the count again.
    QTest::qWait(1100);
    // At about 1.1 s, a key press puts secondsLeft back to the full 2.
    QTest::keyClick(child<QSpinBox>(*w, "eAmnt"), Qt::Key_Up);
    QCOMPARE(w->secondsLeft(), 2);
    // With no further input, the window gives up the sale after about 2 s and deletes itself; the
    // 4 s limit leaves room for that.
    QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 4000);
    QCOMPARE(rowCount(*db, "sprSales"), 0);
    QVERIFY(!session.saleVisible());
}

void TestCounterSaleWindow::scannedCodes() {
    TestEnvironment env;
    auto db = env.newDatabase();
    shell::Session session = seller(*db);
    // Three parts with stock 2, 1 and 0; the last has a code but nothing to sell.
    builders::part(*db, {.name = "Диск", .barcode = "3800", .amount = 2, .salePrice = 15.0});
    const qint64 pad =
        builders::part(*db, {.name = "Накладки", .barcode = "4000", .amount = 1, .salePrice = 9.0});
    builders::part(*db, {.name = "Свещ", .barcode = "5000", .amount = 0, .salePrice = 3.0});
    TsrSale w(*db, session, {});
    w.show();
    // In the list: focused and offered for sale.
    w.handleBarcode("4000");
    QVERIFY(w.isSelling());
    // The scanned part becomes the list's current part, and a sale opens for it.
    QCOMPARE(w.partsList()->currentPartId(), std::optional(pad));
    // While a sale is open, a code changes nothing.
    w.handleBarcode("3800");
    QCOMPARE(w.partsList()->currentPartId(), std::optional(pad));
    click(w, "btnCancel");
    // The broad list holds every part in stock: an unknown code there changes nothing.
    w.handleBarcode("9999");
    QVERIFY(env.responder().messages.isEmpty());
    // In a restricted list, a code of a part in stock outside it loads that part; one of no
    // part in stock says so.
    w.partsList()->loadRestricted({"id = :p", {{"p", pad}}});
    w.handleBarcode("5000");
    QCOMPARE(env.responder().texts(), QStringList{"Този баркод не е намерен в наличните части!"});
    w.handleBarcode("3800");
    // 3800 is in stock but outside the restricted list, so it is loaded and offered at its 15.0
    // price.
    QVERIFY(w.isSelling());
    QCOMPARE(child<QDoubleSpinBox>(w, "ePrice")->value(), 15.0);
}

void TestCounterSaleWindow::mainWindowWaitsForTheSale() {
    TestEnvironment env;
    auto db = env.newDatabase();
    shell::Session session = seller(*db);
    builders::part(*db, {.amount = 2, .salePrice = 15.0});
    TsrMain main(*db, session);
    // runCommand reports whether the command ran; here it opens the sale window as a child of
    // main.
    QVERIFY(main.runCommand("btSalePartsClick"));
    auto* sale = main.findChild<TsrSale*>();
    QVERIFY(sale);
    // These menus stay disabled for as long as the sale window exists.
    for (const char* menu : {"mnZapl", "mnArchiv", "mnPrefs"})
        QVERIFY2(!main.isMenuEnabled(menu), menu);
    QVERIFY(!main.runCommand("btSalePartsClick")); // one sale at a time
    QVERIFY(!main.runCommand("btPartsClick"));     // the nomenclature waits
    sale->close();
    // Closing deletes the window in the event loop, and the menus come back only once it is gone.
    QTRY_VERIFY(!main.findChild<TsrSale*>());
    for (const char* menu : {"mnZapl", "mnArchiv", "mnPrefs"})
        QVERIFY2(main.isMenuEnabled(menu), menu);
    QVERIFY(!session.saleVisible());
}

QTEST_MAIN(TestCounterSaleWindow)
#include "test_counter_sale_window.moc"
