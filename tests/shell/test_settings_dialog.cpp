/*
 * Tests the settings dialog TsrNastr by driving its child widgets by object name. Each test builds
 * its own TestEnvironment and database, loads BusinessSettings from that database, and constructs
 * the dialog over both. It then shows the dialog before touching any widget. Results are checked
 * in three places: the in-memory settings object, a fresh BusinessSettings::load from the
 * database, and the per-user values in shell::userSettings(). Messages the dialog raises and the
 * file names it asks for go through env.responder(), which records the texts and hands out queued
 * answers.
 */
#include "shell/business_settings.h"
#include "shell/serial_port_dialog.h"
#include "shell/serial_port_settings.h"
#include "shell/server_database_dialog.h"
#include "shell/settings_dialog.h"
#include "shell/user_settings.h"
#include "store/database.h"
#include "store/national_currency.h"
#include "support/builders.h"
#include "support/fake_scanner.h"
#include "support/test_environment.h"
#include "support/widget_access.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>

using shell::BusinessSettings;
using testing::child;
using testing::click;
using testing::ModalAnswer;
using testing::TestEnvironment;
namespace settingKeys = shell::settingKeys;

namespace {

// Looks the page up by object name inside PageControl1 and asks the tab widget whether that page's
// tab is visible, so a page that exists but is hidden counts as not shown.
bool tabShown(TsrNastr& w, const char* page) {
    auto* pages = child<QTabWidget>(w, "PageControl1");
    return pages->isTabVisible(pages->indexOf(child<QWidget>(w, page)));
}

// The state after opening, saving or cancelling: BitBtn1 and BitBtn2 disabled, BitBtn3 enabled and
// TabSheet2 visible. The tests below show that any unsaved edit disables BitBtn3 and hides
// TabSheet2, so this returns false while an edit is pending.
bool cleanState(TsrNastr& w) {
    return !child<QPushButton>(w, "BitBtn1")->isEnabled() &&
           !child<QPushButton>(w, "BitBtn2")->isEnabled() &&
           child<QPushButton>(w, "BitBtn3")->isEnabled() && tabShown(w, "TabSheet2");
}

} // namespace

// Each private slot is one Qt Test case. The two _data slots supply the row tables that
// storeChoice and databaseSwitch run once per row.
class TestSettingsDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void openingAddsItsDefaults();
    void openingShowsStoredValues();
    void saveWritesEveryValueForTheNextWindow();
    void changeBlocksClosingUntilSavedOrCancelled();
    void payShareOnlyWithOperationPrices();
    void leavaOnlyIsRefusedWhileForeignPartsExist();
    void inspectionFeeSwallowsMinus();
    void feesStayWithinWhatAWorkshopCharges();
    void automaticArchiveIsWrittenAtOnce();
    void storeChoice_data();
    void storeChoice();
    void externalListIgnoresTheSamePathInOtherCase();
    void pendingStoreChoiceBlocksClosing();
    void readerShowsReceivedCharacters();
    void portParametersAreStoredAndCheckedByOpening();
    void portSettingsReadBackWithDefaults();
    void databaseSwitch_data();
    void databaseSwitch();
    void switchToAServerDatabase();
    void nationalCurrencyAndTheChangeover();
    void euroFromTheStartShowsNoDate();
};

// On a fresh database, opening the dialog must write the eleven default keys in exactly this
// order. It must write them both into the passed settings object and into the database.
void TestSettingsDialog::openingAddsItsDefaults() {
    TestEnvironment env;
    auto db = env.newDatabase();
    BusinessSettings settings = BusinessSettings::load(*db);
    TsrNastr w(*db, settings);
    w.show();
    const BusinessSettings stored = BusinessSettings::load(*db);
    const BusinessSettings* both[] = {&settings, &stored}; // in memory and in the database
    for (const BusinessSettings* s : both) {
        QStringList keys;
        for (const shell::SettingRow& row : s->rows())
            keys << row.key;
        QCOMPARE(keys, QStringList({"FirstTimeMonth", "FirstTimeYear", "Taksa", "Prices",
                                    "Currency", "TaksaGTP", "ClerkGTP", "UseSN", "Store",
                                    "WorkByTime", "WorkByPercent"}));
        // The -1 fallback makes a missing key fail the comparison instead of passing as a zero.
        QCOMPARE(s->numValue("TaksaGTP", -1), 20.0);
        QCOMPARE(s->numValue("ClerkGTP", -1), 0.0);
        for (const char* key : {"UseSN", "Store", "WorkByTime", "WorkByPercent"})
            QCOMPARE(s->intValue(key, -1), 0);
    }
    QVERIFY(cleanState(w));
    QVERIFY(!tabShown(w, "TabSheet5"));
    // Fees are shown with two decimals and a comma, so the default 20 reads "20,00".
    QCOMPARE(child<QLineEdit>(w, "eTaksaGTP")->text(), QString("20,00"));
    QVERIFY(child<QRadioButton>(w, "Radio2")->isChecked());
    QVERIFY(child<QRadioButton>(w, "rb1")->isChecked());
    QVERIFY(child<QRadioButton>(w, "rbPerc")->isChecked());
    // btnDeff stays disabled while the barcode scanner is off; readerShowsReceivedCharacters shows
    // it enabled once chkBarcode is checked.
    QVERIFY(!child<QPushButton>(w, "btnDeff")->isEnabled());
    // The per-user values are written when missing.
    QSettings reg = shell::userSettings();
    // The per-user values are compared as strings, so the booleans must be stored in the "false"
    // text form.
    QCOMPARE(reg.value("Printer").toString(), QString("Windows"));
    QCOMPARE(reg.value("AutoArchive").toString(), QString("false"));
    QCOMPARE(reg.value("Use barcode scanner").toString(), QString("false"));
    // Writing the defaults raises no message.
    QVERIFY(env.responder().messages.isEmpty());
}

// Values written before construction must come back in the widgets. Currency 1 selects cmbVal
// index 1, Taksa 12.5 shows as "12,50", Printer "Matrix" checks Radio1, and WorkByPercent 1 checks
// rbLv.
void TestSettingsDialog::openingShowsStoredValues() {
    TestEnvironment env;
    auto db = env.newDatabase();
    BusinessSettings settings = BusinessSettings::load(*db);
    settings.setInt(*db, settingKeys::currency, 1);
    settings.setInt(*db, settingKeys::prices, 1);
    settings.setNum(*db, settingKeys::taksa, 12.5);
    settings.setInt(*db, settingKeys::useSn, 1);
    settings.setInt(*db, settingKeys::workByTime, 1);
    settings.setInt(*db, settingKeys::workByPercent, 1);
    settings.setNum(*db, settingKeys::clerkGtp, 7);
    {
        // The QSettings object is scoped so it is destroyed, and its writes synced, before the
        // dialog reads the per-user values.
        QSettings reg = shell::userSettings();
        reg.setValue("Printer", "Matrix");
        reg.setValue("AutoArchive", true);
        reg.setValue("BaseFile", db->filePath());
    }
    TsrNastr w(*db, settings);
    w.show();
    QCOMPARE(child<QComboBox>(w, "cmbVal")->currentIndex(), 1);
    QCOMPARE(child<QComboBox>(w, "cmbPrices")->currentIndex(), 1);
    QCOMPARE(child<QLineEdit>(w, "eTaksa")->text(), QString("12,50"));
    QCOMPARE(child<QLineEdit>(w, "eClerkGTP")->text(), QString("7,00"));
    QVERIFY(child<QCheckBox>(w, "chkSN")->isChecked());
    QVERIFY(child<QRadioButton>(w, "Radio1")->isChecked());
    QVERIFY(child<QCheckBox>(w, "chkArhive")->isChecked());
    QVERIFY(child<QRadioButton>(w, "rb2")->isChecked());
    QVERIFY(child<QRadioButton>(w, "rbLv")->isChecked());
    // WorkByTime 1 checks rb2, and with rb2 checked the share choice is disabled, as
    // payShareOnlyWithOperationPrices also shows.
    QVERIFY(!child<QRadioButton>(w, "rbLv")->isEnabled());
    // The stored BaseFile path is displayed with the platform's native separators.
    QCOMPARE(child<QLineEdit>(w, "eDatabase")->text(), QDir::toNativeSeparators(db->filePath()));
    QVERIFY(cleanState(w));
}

// A save through BitBtn1 must reach both the in-memory settings and the database, and must return
// the dialog to its clean state.
void TestSettingsDialog::saveWritesEveryValueForTheNextWindow() {
    TestEnvironment env;
    auto db = env.newDatabase();
    BusinessSettings settings = BusinessSettings::load(*db);
    TsrNastr w(*db, settings);
    w.show();
    // Comma and dot decimals are both accepted: "15,5" saves as 15.5 and "35.20" as 35.2.
    child<QLineEdit>(w, "eTaksa")->setText("15,5");
    child<QCheckBox>(w, "chkSN")->setChecked(true);
    child<QComboBox>(w, "cmbVal")->setCurrentIndex(1);
    child<QLineEdit>(w, "eTaksaGTP")->setText("35.20");
    child<QLineEdit>(w, "eClerkGTP")->setText("8");
    child<QComboBox>(w, "cmbPrices")->setCurrentIndex(1);
    // rbLv is what makes workByFixedAmount true, and Radio1 is what stores Printer as "Matrix" per
    // user.
    child<QRadioButton>(w, "rbLv")->click();
    child<QRadioButton>(w, "Radio1")->click();
    QVERIFY(!cleanState(w));
    click(w, "BitBtn1");
    QVERIFY(cleanState(w));
    QVERIFY(env.responder().messages.isEmpty());

    const BusinessSettings stored = BusinessSettings::load(*db);
    const BusinessSettings* both[] = {&settings, &stored}; // in memory and in the database
    for (const BusinessSettings* s : both) {
        QCOMPARE(s->serviceFee(), 15.5);
        QVERIFY(s->useSerialNumbers());
        QVERIFY(s->foreignCurrencies());
        QCOMPARE(s->inspectionFee(), 35.2);
        QCOMPARE(s->inspectionClerkAmount(), 8.0);
        QVERIFY(s->singleSalePrice());
        QVERIFY(!s->workByTime());
        QVERIFY(s->workByFixedAmount());
    }
    QCOMPARE(shell::userSettings().value("Printer").toString(), QString("Matrix"));

    // Pay by time: the share choice is stored as it stands.
    child<QRadioButton>(w, "rb2")->click();
    child<QLineEdit>(w, "eTaksa")->clear(); // an empty fee is no fee
    click(w, "BitBtn1");
    // rb2 is what turns workByTime on, even though it disables rbLv and rbPerc.
    QVERIFY(BusinessSettings::load(*db).workByTime());
    QCOMPARE(BusinessSettings::load(*db).serviceFee(), 0.0);
}

// An unsaved edit disables BitBtn3 and hides TabSheet2. While the edit is pending, close() is
// refused and emits nothing.
void TestSettingsDialog::changeBlocksClosingUntilSavedOrCancelled() {
    TestEnvironment env;
    auto db = env.newDatabase();
    BusinessSettings settings = BusinessSettings::load(*db);
    TsrNastr w(*db, settings);
    QSignalSpy currency(&w, &TsrNastr::currencyModeChosen);
    w.show();
    // Moving off the first page makes the jump back to TabSheet1, the page holding eTaksa,
    // observable when the close is refused.
    child<QTabWidget>(w, "PageControl1")->setCurrentIndex(1);
    child<QLineEdit>(w, "eTaksa")->setText("99");
    QVERIFY(w.isChanged());
    QVERIFY(!child<QPushButton>(w, "BitBtn3")->isEnabled());
    QVERIFY(!tabShown(w, "TabSheet2"));
    w.close();
    QVERIFY(w.isVisible());
    QCOMPARE(child<QTabWidget>(w, "PageControl1")->currentWidget(), child<QWidget>(w, "TabSheet1"));
    QCOMPARE(currency.count(), 0);

    // BitBtn2 cancels: the field reverts to the stored 0 and nothing is written.
    click(w, "BitBtn2");
    QVERIFY(cleanState(w));
    QCOMPARE(child<QLineEdit>(w, "eTaksa")->text(), QString("0,00"));
    QCOMPARE(BusinessSettings::load(*db).serviceFee(), 0.0);
    // Only a close that succeeds emits currencyModeChosen, once, carrying false to match the
    // default Currency 0.
    click(w, "BitBtn3");
    QVERIFY(!w.isVisible());
    QCOMPARE(currency.count(), 1);
    QCOMPARE(currency.first().first().toBool(), false);
}

// rb2 disables both rbPerc and rbLv, rb1 enables them again, and the click alone counts as a
// change.
void TestSettingsDialog::payShareOnlyWithOperationPrices() {
    TestEnvironment env;
    auto db = env.newDatabase();
    BusinessSettings settings = BusinessSettings::load(*db);
    TsrNastr w(*db, settings);
    w.show();
    child<QRadioButton>(w, "rb2")->click();
    QVERIFY(!child<QRadioButton>(w, "rbPerc")->isEnabled());
    QVERIFY(!child<QRadioButton>(w, "rbLv")->isEnabled());
    QVERIFY(w.isChanged());
    child<QRadioButton>(w, "rb1")->click();
    QVERIFY(child<QRadioButton>(w, "rbPerc")->isEnabled());
    QVERIFY(child<QRadioButton>(w, "rbLv")->isEnabled());
}

// Turning foreign currencies off is checked against the parts in the database. The check runs at
// once when cmbVal changes and again at save, so a part added by another workstation after the
// first check is still caught.
void TestSettingsDialog::leavaOnlyIsRefusedWhileForeignPartsExist() {
    TestEnvironment env;
    auto db = env.newDatabase();
    BusinessSettings settings = BusinessSettings::load(*db);
    settings.setInt(*db, settingKeys::currency, 1);
    // Fields left out of the designated initializer take the builder's defaults.
    builders::part(*db, {.amount = 1, .inPrice = 10, .inCurrency = store::kLeva});
    TsrNastr w(*db, settings);
    w.show();
    auto* cmbVal = child<QComboBox>(w, "cmbVal");

    // Parts bought in leva only: leva only is allowed.
    cmbVal->setCurrentIndex(0);
    QVERIFY(env.responder().messages.isEmpty());
    QCOMPARE(cmbVal->currentIndex(), 0);

    // Another workstation delivers a part in euros before the save: refused at saving.
    builders::part(*db, {.name = "Свещ", .amount = 1, .inPrice = 10, .inCurrency = store::kEur});
    // The save re-runs the check, shows the warning, puts cmbVal back to 1 and leaves the stored
    // value untouched.
    click(w, "BitBtn1");
    QCOMPARE(env.responder().texts(),
             QStringList{"Не можете да изключите работата с валути USD и EUR,\nзащото имате "
                         "доставени резервни части в тези валути!"});
    QCOMPARE(env.responder().messages.first().caption, QString("Внимание"));
    QCOMPARE(env.responder().messages.first().icon, ui::MessageIcon::Warning);
    QCOMPARE(cmbVal->currentIndex(), 1);
    QVERIFY(BusinessSettings::load(*db).foreignCurrencies());

    // And at once when chosen again.
    env.responder().clear();
    // With a euro part present, the change is refused immediately and the combo snaps back to 1.
    cmbVal->setCurrentIndex(0);
    QCOMPARE(env.responder().messages.size(), 1);
    QCOMPARE(cmbVal->currentIndex(), 1);
    click(w, "Button1");
    QCOMPARE(env.responder().messages.size(), 1); // item 1 needs no check
    QVERIFY(BusinessSettings::load(*db).foreignCurrencies());
}

// Typed keys pass through the field's input filtering, unlike setText, so both minus signs are
// dropped: "-2-5,5" becomes "25,5" and saves as 25.5.
void TestSettingsDialog::inspectionFeeSwallowsMinus() {
    TestEnvironment env;
    auto db = env.newDatabase();
    BusinessSettings settings = BusinessSettings::load(*db);
    TsrNastr w(*db, settings);
    w.show();
    auto* fee = child<QLineEdit>(w, "eTaksaGTP");
    fee->clear();
    QTest::keyClicks(fee, "-2-5,5");
    QCOMPARE(fee->text(), QString("25,5"));
    click(w, "BitBtn1");
    QCOMPARE(BusinessSettings::load(*db).inspectionFee(), 25.5);
}

// The service fee field drops a typed minus like the inspection fee does. The range is enforced
// only at save: setText bypasses key filtering, so a 14-digit value reaches BitBtn1, which refuses
// it with a message and writes nothing.
void TestSettingsDialog::feesStayWithinWhatAWorkshopCharges() {
    TestEnvironment env;
    auto db = env.newDatabase();
    BusinessSettings settings = BusinessSettings::load(*db);
    TsrNastr w(*db, settings);
    w.show();
    auto* fee = child<QLineEdit>(w, "eTaksa");
    fee->clear();
    QTest::keyClicks(fee, "-12"); // the service fee is never negative either
    QCOMPARE(fee->text(), QString("12"));
    fee->setText("12345678901234");
    click(w, "BitBtn1");
    QCOMPARE(env.responder().texts(), QStringList{"Сумата трябва да е между 0 и 10 000 лв.!"});
    QCOMPARE(BusinessSettings::load(*db).serviceFee(), 0.0); // nothing saved
    fee->setText("25");
    click(w, "BitBtn1");
    QCOMPARE(BusinessSettings::load(*db).serviceFee(), 25.0);
}

// chkArhive writes AutoArchive the moment it is clicked, outside the save. The dialog therefore
// stays clean and BitBtn3 closes it at once.
void TestSettingsDialog::automaticArchiveIsWrittenAtOnce() {
    TestEnvironment env;
    auto db = env.newDatabase();
    BusinessSettings settings = BusinessSettings::load(*db);
    TsrNastr w(*db, settings);
    w.show();
    child<QCheckBox>(w, "chkArhive")->click();
    QCOMPARE(shell::userSettings().value("AutoArchive").toBool(), true);
    QVERIFY(cleanState(w)); // not a value the save button waits for
    click(w, "BitBtn3");
    QVERIFY(!w.isVisible());
}

// Columns: stored and list are the initial Store value and external list, choose is the cmbStore
// index to pick (-1 leaves it alone), addPaths are fed one by one to btnOpen, and the last three
// columns are the expected results after btnStore. Index 2 with nothing added saves 0, and index 1
// is refused with a message and also saves 0.
void TestSettingsDialog::storeChoice_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<int>("choose");
    QTest::addColumn<QStringList>("addPaths");
    QTest::addColumn<int>("savedStore");
    QTest::addColumn<QStringList>("savedList");
    QTest::addColumn<QStringList>("messages");
    const QStringList none;
    QTest::newRow("external with an empty list saves own")
        << 0 << none << 2 << none << 0 << none << none;
    QTest::newRow("external with a list")
        << 0 << none << 2 << QStringList{"/data/a.mdb"} << 2 << QStringList{"/data/a.mdb"} << none;
    QTest::newRow("the choice that does not work yet")
        << 0 << none << 1 << none << 0 << none << QStringList{"Тази функция още не работи"};
    // Shown as own store; the stored value waits for a save of the choice.
    QTest::newRow("stored external without a list opens as own")
        << 2 << none << -1 << none << 2 << none << none;
    QTest::newRow("back to own keeps the stored list")
        << 2 << QStringList{"/data/a.mdb"} << 0 << none << 0 << QStringList{"/data/a.mdb"} << none;
}

// btnOpen is enabled exactly when cmbStore shows index 2. Each added path is queued as the file
// dialog's answer before btnOpen is clicked. The Store value is read both from the database and
// from the in-memory settings, so btnStore must update both.
void TestSettingsDialog::storeChoice() {
    QFETCH(int, stored);
    QFETCH(QStringList, list);
    QFETCH(int, choose);
    QFETCH(QStringList, addPaths);
    QFETCH(int, savedStore);
    QFETCH(QStringList, savedList);
    QFETCH(QStringList, messages);
    TestEnvironment env;
    auto db = env.newDatabase();
    BusinessSettings settings = BusinessSettings::load(*db);
    settings.setInt(*db, settingKeys::store, stored);
    if (!list.isEmpty())
        shell::saveExternalDatabases(*db, list);
    TsrNastr w(*db, settings);
    w.show();
    auto* cmbStore = child<QComboBox>(w, "cmbStore");
    // Right after opening nothing is pending, even when the stored Store differs from the index
    // shown.
    QVERIFY(!w.isStorePending());
    if (choose >= 0)
        cmbStore->setCurrentIndex(choose);
    QCOMPARE(child<QPushButton>(w, "btnOpen")->isEnabled(), cmbStore->currentIndex() == 2);
    for (const QString& path : addPaths) {
        env.responder().fileNames.enqueue(path);
        click(w, "btnOpen");
    }
    click(w, "btnStore");
    QVERIFY(!w.isStorePending());
    QCOMPARE(env.responder().texts(), messages);
    QCOMPARE(BusinessSettings::load(*db).intValue("Store", -1), savedStore);
    QCOMPARE(settings.intValue("Store", -1), savedStore);
    QCOMPARE(shell::externalDatabases(*db), savedList);
}

// memoMicro lists the external paths one per line. A chosen path that differs from a listed one
// only in letter case is neither added nor makes the store choice pending, while a new path is
// appended and does.
void TestSettingsDialog::externalListIgnoresTheSamePathInOtherCase() {
    TestEnvironment env;
    auto db = env.newDatabase();
    BusinessSettings settings = BusinessSettings::load(*db);
    settings.setInt(*db, settingKeys::store, 2);
    shell::saveExternalDatabases(*db, {"/data/Sklad.mdb"});
    TsrNastr w(*db, settings);
    w.show();
    auto* memo = child<QPlainTextEdit>(w, "memoMicro");
    QCOMPARE(memo->toPlainText(), QString("/data/Sklad.mdb"));
    env.responder().fileNames.enqueue("/data/SKLAD.MDB");
    click(w, "btnOpen");
    QCOMPARE(memo->toPlainText(), QString("/data/Sklad.mdb"));
    QVERIFY(!w.isStorePending());
    env.responder().fileNames.enqueue("/data/second.mdb");
    click(w, "btnOpen");
    QCOMPARE(memo->toPlainText(), QString("/data/Sklad.mdb\n/data/second.mdb"));
    QVERIFY(w.isStorePending());
    click(w, "btnStore");
    QCOMPARE(shell::externalDatabases(*db), QStringList({"/data/Sklad.mdb", "/data/second.mdb"}));
}

// Choosing index 2 leaves the store choice pending. While it is pending, BitBtn3 is refused and
// TabSheet5 is shown and made current; only after btnStore does BitBtn3 close the dialog.
void TestSettingsDialog::pendingStoreChoiceBlocksClosing() {
    TestEnvironment env;
    auto db = env.newDatabase();
    BusinessSettings settings = BusinessSettings::load(*db);
    TsrNastr w(*db, settings);
    w.show();
    child<QComboBox>(w, "cmbStore")->setCurrentIndex(2);
    QVERIFY(w.isStorePending());
    click(w, "BitBtn3");
    QVERIFY(w.isVisible());
    QVERIFY(tabShown(w, "TabSheet5"));
    QCOMPARE(child<QTabWidget>(w, "PageControl1")->currentWidget(), child<QWidget>(w, "TabSheet5"));
    click(w, "btnStore");
    click(w, "BitBtn3");
    QVERIFY(!w.isVisible());
    // Hidden again at the next opening.
    w.show();
    // TabSheet5 is hidden again each time the dialog opens, as it is on the first opening.
    QVERIFY(!tabShown(w, "TabSheet5"));
}

// FakeScanner supplies a port that the dialog can open. Its settings are saved at 19200 baud
// before construction, so the dialog must pick them up when chkBarcode is checked.
void TestSettingsDialog::readerShowsReceivedCharacters() {
    TestEnvironment env;
    auto db = env.newDatabase();
    BusinessSettings settings = BusinessSettings::load(*db);
    testing::FakeScanner reader;
    {
        QSettings reg = shell::userSettings();
        ui::ScannerSettings port;
        port.portName = reader.portName();
        port.baudRate = 19200;
        shell::saveScannerPort(reg, port);
    }
    TsrNastr w(*db, settings);
    w.show();
    // Opening the dialog alone does not open the port; only checking chkBarcode does.
    QVERIFY(!w.port().isOpen());
    child<QCheckBox>(w, "chkBarcode")->click();
    QVERIFY(shell::userSettings().value("Use barcode scanner").toBool());
    QVERIFY(child<QPushButton>(w, "btnDeff")->isEnabled());
    QVERIFY(w.port().isOpen());
    QCOMPARE(w.port().baudRate(), 19200);
    // The code arrives in two pieces and must appear joined in Memo2. QTRY_VERIFY spins the event
    // loop until the serial data has been delivered.
    reader.send("3800123");
    reader.send("456789\r\n");
    auto* memo = child<QPlainTextEdit>(w, "Memo2");
    QTRY_VERIFY(memo->toPlainText().contains("3800123456789"));

    // Unchecking closes the port, disables btnDeff again and stores false.
    child<QCheckBox>(w, "chkBarcode")->click();
    QVERIFY(!w.port().isOpen());
    QVERIFY(!child<QPushButton>(w, "btnDeff")->isEnabled());
    QCOMPARE(shell::userSettings().value("Use barcode scanner").toBool(), false);

    // Switching on with a port that is not there says nothing; the setting is still written.
    {
        QSettings reg = shell::userSettings();
        ui::ScannerSettings port;
        port.portName = "/dev/no-such-port";
        shell::saveScannerPort(reg, port);
    }
    // Opening the missing port fails silently, but the checkbox value is still saved.
    child<QCheckBox>(w, "chkBarcode")->click();
    QVERIFY(!w.port().isOpen());
    QVERIFY(shell::userSettings().value("Use barcode scanner").toBool());
    QVERIFY(env.responder().messages.isEmpty());
    // Closing the dialog closes the port.
    w.close();
    QVERIFY(!w.isVisible());
}

// ModalAnswer fills in the SerialPortDialog every time it is shown. portToChoose is captured by
// reference, so the second opening picks the scanner's port instead of the missing one.
void TestSettingsDialog::portParametersAreStoredAndCheckedByOpening() {
    TestEnvironment env;
    auto db = env.newDatabase();
    BusinessSettings settings = BusinessSettings::load(*db);
    testing::FakeScanner reader;
    TsrNastr w(*db, settings);
    w.show();
    child<QCheckBox>(w, "chkBarcode")->click(); // no port yet: nothing said
    QVERIFY(env.responder().messages.isEmpty());
    // Seeded text makes visible that Memo2 is cleared when new port parameters are applied, even
    // if the port then fails to open.
    child<QPlainTextEdit>(w, "Memo2")->setPlainText("old text");

    QString portToChoose = "/dev/no-such-port";
    ModalAnswer<shell::SerialPortDialog> answer([&](shell::SerialPortDialog* d) {
        child<QComboBox>(*d, "cmbPort")->setCurrentText(portToChoose);
        child<QComboBox>(*d, "cmbBaud")->setCurrentText("4800");
        auto* parity = child<QComboBox>(*d, "cmbParity");
        // The parity and data-bit combos carry the QSerialPort enum values as item data, which
        // findData looks up.
        parity->setCurrentIndex(parity->findData(int(QSerialPort::EvenParity)));
        auto* bits = child<QComboBox>(*d, "cmbDataBits");
        bits->setCurrentIndex(bits->findData(int(QSerialPort::Data7)));
        click(*d, "btnOk");
    });
    click(w, "btnDeff");
    QCOMPARE(answer.seen, 1);
    // The first, missing port is reported as in use by another program, with a warning caption and
    // icon.
    QCOMPARE(env.responder().texts(), QStringList{"Този COM-порт се използва от друга програма!"});
    QCOMPARE(env.responder().messages.first().caption, QString("Съобщение"));
    QCOMPARE(env.responder().messages.first().icon, ui::MessageIcon::Warning);
    QVERIFY(!w.port().isOpen());
    QVERIFY(child<QPlainTextEdit>(w, "Memo2")->toPlainText().isEmpty());

    env.responder().clear();
    portToChoose = reader.portName();
    click(w, "btnDeff");
    QCOMPARE(answer.seen, 2);
    QVERIFY(env.responder().messages.isEmpty());
    QVERIFY(w.port().isOpen());
    QSettings reg = shell::userSettings();
    const ui::ScannerSettings stored = shell::loadScannerSettings(reg);
    QVERIFY(stored.enabled);
    QCOMPARE(stored.portName, reader.portName());
    QCOMPARE(stored.baudRate, 4800);
    QCOMPARE(stored.parity, QSerialPort::EvenParity);
    QCOMPARE(stored.dataBits, QSerialPort::Data7);
    // Stop bits were not touched in the dialog, so they keep the OneStop default.
    QCOMPARE(stored.stopBits, QSerialPort::OneStop);
    reader.send("AB12\r\n");
    // The memo shows the carriage return and line feed as one line break.
    QTRY_COMPARE(child<QPlainTextEdit>(w, "Memo2")->toPlainText(), QString("AB12\n"));
}

// loadScannerSettings falls back per field. With nothing stored it gives disabled, no port and
// 9600 baud. Any stored value it cannot use is replaced by that field's default, while the port
// name is kept as written.
void TestSettingsDialog::portSettingsReadBackWithDefaults() {
    TestEnvironment env;
    QSettings reg = shell::userSettings();
    const ui::ScannerSettings defaults = shell::loadScannerSettings(reg);
    QVERIFY(!defaults.enabled);
    QVERIFY(defaults.portName.isEmpty());
    QCOMPARE(defaults.baudRate, 9600);
    // Values edited by hand into nonsense fall back to the defaults, not onto the port.
    reg.setValue("BarcodePort/Port", "/dev/ttyS1");
    reg.setValue("BarcodePort/BaudRate", "fast");
    reg.setValue("BarcodePort/DataBits", 12);
    reg.setValue("BarcodePort/Parity", 77);
    reg.setValue("BarcodePort/StopBits", "x");
    const ui::ScannerSettings read = shell::loadScannerSettings(reg);
    QCOMPARE(read.portName, QString("/dev/ttyS1"));
    QCOMPARE(read.baudRate, 9600);
    QCOMPARE(read.dataBits, QSerialPort::Data8);
    QCOMPARE(read.parity, QSerialPort::NoParity);
    QCOMPARE(read.stopBits, QSerialPort::OneStop);
}

// file is created as a database relative to the environment, and chosen is the file dialog's
// answer, empty meaning cancel. restartWorks is what the restart callback returns. The
// "DRUMVEL.mdz" row shows that the file-name check ignores case, and the "missing" row offers a
// path where no database was created.
void TestSettingsDialog::databaseSwitch_data() {
    QTest::addColumn<QString>("file");   // created as a database of this program
    QTest::addColumn<QString>("chosen"); // offered by the file dialog
    QTest::addColumn<bool>("restartWorks");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("switched");
    QTest::newRow("current database elsewhere") << "other/DRUMVEL.mdz"
                                                << "other/DRUMVEL.mdz" << true << "" << true;
    QTest::newRow("restart fails") << "other/Drumvel.mdz"
                                   << "other/Drumvel.mdz" << false << "" << false;
    QTest::newRow("misnamed") << "Copy.mdz"
                              << "Copy.mdz" << true << "Името на файла трябва да е \"Drumvel.mdz\"!"
                              << false;
    QTest::newRow("missing") << ""
                             << "none/Drumvel.mdz" << true << "Тази база данни не е за програмата!"
                             << false;
    QTest::newRow("cancelled") << ""
                               << "" << true << "" << false;
}

// The restart callback records each path it is asked to open and returns the row's restartWorks. A
// switch counts as done, with databaseSwitched emitted and BaseFile rewritten, only when that
// restart succeeds.
void TestSettingsDialog::databaseSwitch() {
    QFETCH(QString, file);
    QFETCH(QString, chosen);
    QFETCH(bool, restartWorks);
    QFETCH(QString, message);
    QFETCH(bool, switched);
    TestEnvironment env;
    auto db = env.newFileDatabase();
    BusinessSettings settings = BusinessSettings::load(*db);
    if (!file.isEmpty()) {
        // The subdirectory must exist before the database file can be created inside it.
        QDir().mkpath(QFileInfo(env.path(file)).absolutePath());
        env.newFileDatabase(file);
    }
    shell::userSettings().setValue("BaseFile", db->filePath());
    QStringList restarted;
    TsrNastr w(*db, settings, [&](const QString& path) {
        restarted << path;
        return restartWorks;
    });
    QSignalSpy done(&w, &TsrNastr::databaseSwitched);
    w.show();
    // A null string as the file dialog's answer stands for the user cancelling.
    env.responder().fileNames.enqueue(chosen.isEmpty() ? QString() : env.path(chosen));
    click(w, "eDatabaseButton");

    QCOMPARE(env.responder().texts(), message.isEmpty() ? QStringList() : QStringList{message});
    if (!message.isEmpty())
        QCOMPARE(env.responder().messages.first().caption, QString("Грешка"));
    // The restart is attempted only when a file was chosen and no error message was raised.
    const bool restartTried = message.isEmpty() && !chosen.isEmpty();
    QCOMPARE(restarted, restartTried ? QStringList{env.path(chosen)} : QStringList());
    QCOMPARE(done.count(), switched ? 1 : 0);
    QCOMPARE(shell::userSettings().value("BaseFile").toString(),
             switched ? env.path(chosen) : db->filePath());
    // Refused: the dialog stays open on the current database; tried: it closes.
    QCOMPARE(w.isVisible(), !restartTried);
    QVERIFY(w.isEnabled());
}

// The test needs a live database server and skips itself otherwise. parseServerUrl splits the test
// database's location into host, port, user, database and password, which are then typed into
// TfrmServerDatabase.
void TestSettingsDialog::switchToAServerDatabase() {
    auto server = TestEnvironment::testServer();
    if (!server)
        QSKIP("no server given (WORKSHOP_TEST_POSTGRESQL)");
    TestEnvironment env;
    auto db = env.newFileDatabase();
    const QString onServer = env.newDatabase("server")->location();
    const auto chosen = store::parseServerUrl(onServer);
    BusinessSettings settings = BusinessSettings::load(*db);
    shell::userSettings().setValue("BaseFile", db->filePath());
    QStringList restarted;
    TsrNastr w(*db, settings, [&](const QString& path) {
        restarted << path;
        return true;
    });
    w.show();
    int shown = 0;
    // modalRunner takes the place of running each modal dialog. Any dialog other than the server
    // chooser is rejected, and shown counts how often the chooser appears.
    env.responder().modalRunner = [&](QDialog& dialog) {
        auto* chooser = qobject_cast<TfrmServerDatabase*>(&dialog);
        if (!chooser)
            return int(QDialog::Rejected);
        ++shown;
        // First a database the server does not have: refused, the dialog stays.
        child<QLineEdit>(*chooser, "eHost")->setText(chosen->host);
        child<QSpinBox>(*chooser, "ePort")->setValue(chosen->port);
        child<QLineEdit>(*chooser, "eBase")->setText("no_such_database");
        child<QLineEdit>(*chooser, "eUser")->setText(chosen->user);
        child<QLineEdit>(*chooser, "ePassword")->setText("тайна");
        click(*chooser, "btnOk");
        // A first attempt that was accepted would end the run here, and the message assertions
        // below would then fail.
        if (chooser->result() == QDialog::Accepted)
            return int(QDialog::Accepted);
        child<QLineEdit>(*chooser, "eBase")->setText(chosen->database);
        click(*chooser, "btnOk");
        return chooser->result();
    };
    click(w, "eServerButton");
    QCOMPARE(shown, 1);
    // The single refused attempt raises exactly one message, and the chooser stayed open for the
    // second try instead of being shown again.
    QCOMPARE(env.responder().messages.size(), 1);
    QVERIFY(env.responder().messages[0].text.startsWith("Няма връзка с базата данни"));
    // The program opens the database with the password typed; the settings keep the address
    // without it, and no password since none was to be remembered.
    QCOMPARE(restarted.size(), 1);
    QCOMPARE(store::parseServerUrl(restarted[0])->password, QString("тайна"));
    QCOMPARE(shell::userSettings().value("BaseFile").toString(), chosen->url());
    QVERIFY(!shell::userSettings().contains(shell::keys::serverPassword(chosen->url())));
    QVERIFY(!w.isVisible());
}

// The dialog says which currency the books are in, offers the changeover only where the caller
// runs one (the administrator's), never over unsaved values, and shows the fees in euro after.
void TestSettingsDialog::nationalCurrencyAndTheChangeover() {
    TestEnvironment env;
    auto db = env.newDatabase();
    BusinessSettings settings = BusinessSettings::load(*db);
    TsrNastr w(*db, settings);
    w.show();
    // A fresh database keeps its books in leva. btnEuro stays hidden until setEuroChangeover
    // supplies a callback, and chkLevaBeside stays disabled before the changeover.
    QCOMPARE(child<QLabel>(w, "lblNational")->text(), QString("лев (лв.)"));
    QVERIFY(child<QPushButton>(w, "btnEuro")->isHidden());
    QVERIFY(!child<QCheckBox>(w, "chkLevaBeside")->isEnabled());

    int runs = 0;
    // The callback counts its runs, records today as the euro date and reports success.
    w.setEuroChangeover([&] {
        ++runs;
        store::setEuroSince(*db, QDate::currentDate());
        return true;
    });
    QVERIFY(!child<QPushButton>(w, "btnEuro")->isHidden());
    // With an unsaved fee edit, btnEuro refuses and the callback is not run; BitBtn2 cancels the
    // edit before the second attempt.
    child<QLineEdit>(w, "eTaksa")->setText("12");
    click(w, "btnEuro");
    QCOMPARE(runs, 0);
    QCOMPARE(env.responder().texts(),
             QStringList{"Запишете или откажете промените в настройките преди преминаването към "
                         "евро."});
    click(w, "BitBtn2");

    click(w, "btnEuro");
    QCOMPARE(runs, 1);
    // After the changeover the label carries the day in dd.MM.yyyy form, btnEuro hides again and
    // the dialog is clean.
    QCOMPARE(child<QLabel>(w, "lblNational")->text(),
             QString("евро (EUR) от %1").arg(QDate::currentDate().toString("dd.MM.yyyy")));
    QVERIFY(child<QPushButton>(w, "btnEuro")->isHidden());
    QVERIFY(cleanState(w));
    // The fee's caption is found as the QFormLayout label for eTaksa on TabSheet1, and it must now
    // name EUR.
    const auto* fee = qobject_cast<QLabel*>(child<QWidget>(w, "TabSheet1")
                                                ->findChild<QFormLayout*>()
                                                ->labelForField(child<QLineEdit>(w, "eTaksa")));
    QVERIFY(fee);
    QCOMPARE(fee->text(), QString("Такса обслужване на поръчка (EUR):"));

    // The leva beside the euro in documents is a setting of the business.
    QVERIFY(child<QCheckBox>(w, "chkLevaBeside")->isEnabled());
    // chkLevaBeside is saved with the other business values through BitBtn1.
    child<QCheckBox>(w, "chkLevaBeside")->setChecked(true);
    click(w, "BitBtn1");
    QVERIFY(BusinessSettings::load(*db).showLevaBeside());
}

// Books kept in euro since the database was made have no changeover day to show: the day they
// were made would read as one.
void TestSettingsDialog::euroFromTheStartShowsNoDate() {
    TestEnvironment env;
    auto db = env.newDatabase();
    BusinessSettings settings = BusinessSettings::load(*db);
    // The euro date is set three days back, and the label must still show no date.
    store::setEuroSince(*db, QDate::currentDate().addDays(-3));
    settings.startInEuro(*db);
    TsrNastr w(*db, settings);
    w.show();
    QCOMPARE(child<QLabel>(w, "lblNational")->text(), QString("евро (EUR)"));
    QVERIFY(child<QPushButton>(w, "btnEuro")->isHidden());
    // After startInEuro the inspection fee shows "10,23", not the "20,00" a fresh database opens
    // with.
    QCOMPARE(child<QLineEdit>(w, "eTaksaGTP")->text(), QString("10,23"));
}

// QTEST_MAIN creates the QApplication that the widgets need and runs every slot in turn. The moc
// include is required because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestSettingsDialog)
#include "test_settings_dialog.moc"
