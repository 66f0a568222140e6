/*
 * Tests the TfrmSN dialog, which gathers serial numbers from the keyboard and from a scanner on a
 * serial port. Typed codes are added when Enter or the number-pad Enter is pressed, while scanned
 * codes arrive as lines ending in CR LF from a FakeScanner whose port is written into the user
 * settings. Both tests read the result through serialNumbers() and check that refusals show up
 * only as responder messages.
 */
#include "shell/serial_port_settings.h"
#include "shell/user_settings.h"
#include "support/builders.h"
#include "support/fake_scanner.h"
#include "support/test_environment.h"
#include "support/widget_access.h"
#include "warehouse/delivery.h"
#include "warehouse/serial_numbers_dialog.h"
#include "warehouse/stock.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

using testing::child;
using testing::TestEnvironment;

namespace {

// Compared exactly with what the responder records, so it must match the dialog's refusal text
// character for character, including the line break.
const QString kInvalidSerial =
    "Невалиден сериен номер!\nвече е въведен в таблицата или не сте въвели нищо в полето!";

// Key events are only checked against an active window, so the run is aborted outright if the
// dialog never becomes active.
void showActive(QDialog& dialog) {
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    if (!QTest::qWaitForWindowActive(&dialog))
        qFatal("the window did not become active");
}

} // namespace

class TestSerialNumbersWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void enterAddsTheNumberOnceAndSilently_data();
    void enterAddsTheNumberOnceAndSilently();
    void scannerOnTheSerialPortAddsEachUnit();
};

void TestSerialNumbersWindow::enterAddsTheNumberOnceAndSilently_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Enter of the number pad") << int(Qt::Key_Enter);
}

void TestSerialNumbersWindow::enterAddsTheNumberOnceAndSilently() {
    QFETCH(int, key);
    TestEnvironment env;
    auto db = env.newDatabase();
    const warehouse::Delivery others;
    // Starts with an empty list of numbers and an empty delivery.
    TfrmSN dialog(*db, {}, others);
    showActive(dialog);
    auto* entry = child<QLineEdit>(dialog, "eSN");
    entry->setFocus();
    // Focus can arrive only after events are processed, so the check retries until it does.
    QTRY_VERIFY(entry->hasFocus());
    // A keyboard scanner types each code and presses Enter after it.
    for (const char* code : {"SN-1", "SN-2"}) {
        QTest::keyClicks(entry, code);
        QTest::keyClick(entry, Qt::Key(key));
    }
    QCOMPARE(dialog.serialNumbers(), (QStringList{"SN-1", "SN-2"}));
    QCOMPARE(env.responder().texts(), QStringList{});
    QVERIFY(dialog.isVisible());
    // After each number the entry is emptied and keeps focus, so the next code goes into a clean
    // field.
    QCOMPARE(entry->text(), QString());
    QVERIFY(entry->hasFocus());
    // A number typed twice is still refused, once.
    QTest::keyClicks(entry, "SN-2");
    QTest::keyClick(entry, Qt::Key(key));
    QCOMPARE(env.responder().texts(), QStringList{kInvalidSerial});
    QCOMPARE(dialog.serialNumbers(), (QStringList{"SN-1", "SN-2"}));
}

void TestSerialNumbersWindow::scannerOnTheSerialPortAddsEachUnit() {
    TestEnvironment env;
    auto db = env.newDatabase();
    // A unit with serial number "IN-STOCK" is already in the database, so the dialog must refuse
    // it later.
    warehouse::addSerialUnit(*db, builders::part(*db), "IN-STOCK");
    testing::FakeScanner scanner;
    {
        QSettings user = shell::userSettings();
        ui::ScannerSettings port;
        port.portName = scanner.portName();
        shell::saveScannerPort(user, port);
        shell::setScannerEnabled(user, true);
    }
    const warehouse::Delivery others;
    TfrmSN dialog(*db, {"A-1"}, others);
    showActive(dialog);
    scanner.send("SN-10\r\n");
    QTRY_COMPARE(dialog.serialNumbers(), (QStringList{"A-1", "SN-10"}));
    // One code sent in two pieces, 60 ms apart, must still come out as a single number "SN-11"
    // once its CR LF arrives.
    scanner.send("SN-");
    QTest::qWait(60);
    scanner.send("11\r\n");
    QTRY_COMPARE(dialog.serialNumbers(), (QStringList{"A-1", "SN-10", "SN-11"}));
    QCOMPARE(env.responder().texts(), QStringList{});
    // The list widget shows the starting "A-1" and both scanned numbers, so the grid matches
    // serialNumbers().
    QCOMPARE(child<QListWidget>(dialog, "gridSN")->count(), 3);
    // A unit already in stock is refused as a typed one is.
    scanner.send("IN-STOCK\r\n");
    QTRY_COMPARE(env.responder().texts(),
                 QStringList{"Такъв сериен номер вече съществува в базата данни!"});
    QCOMPARE(dialog.serialNumbers(), (QStringList{"A-1", "SN-10", "SN-11"}));
}

QTEST_MAIN(TestSerialNumbersWindow)
#include "test_serial_numbers_window.moc"
