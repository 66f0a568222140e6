/*
 * Tests the delivery window TsrDostParts and the dialogs it works with. Each test gets a fresh
 * environment and database from init, with one supplier and two parts ("Диск" with 10 in stock at
 * purchase price 2.0, and "Свещ" with no stock). Lines are filled through a LineEditor set with
 * setLineEditor, which takes the place of the line dialog. Questions are answered from the
 * responder's queued answers in the order they are asked. The tests then check stock, prices and
 * the rows written to sprDost, payments and kasa. Other tests drive the line, serial-number,
 * return, supplier-register and earlier-deliveries windows, and the behaviour of a window left
 * open while another workstation moves the books to the euro.
 */
#include "shell/session.h"
#include "store/currency.h"
#include "store/proposed_amounts.h"
#include "support/builders.h"
#include "support/table_reading.h"
#include "support/test_environment.h"
#include "support/widget_access.h"
#include "warehouse/delivery_line_dialog.h"
#include "warehouse/delivery_return_window.h"
#include "warehouse/delivery_window.h"
#include "warehouse/earlier_deliveries.h"
#include "warehouse/earlier_deliveries_window.h"
#include "warehouse/parts_list_panel.h"
#include "warehouse/serial_numbers_dialog.h"
#include "warehouse/stock.h"
#include "warehouse/suppliers.h"
#include "warehouse/suppliers_window.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

using namespace testing;
using warehouse::Delivery;
using warehouse::DeliveryLine;
using warehouse::WarehouseSettings;

namespace {

// The till's records name the user 5.
shell::Session sessionWithRights(const QString& rights) {
    // Id 5 is what the tests expect in the UserID column of the kasa rows that the windows write.
    return builders::session(rights, {.id = 5, .nick = "test", .name = "Тест"});
}

Delivery deliveryFrom(qint64 supplier, const QString& name) {
    Delivery d;
    d.date = QDate::currentDate();
    d.supplierId = supplier;
    d.supplierName = name;
    return d;
}

// Fills the proposed line as a user would type it.
TsrDostParts::LineEditor typing(int count, double in, double out, double sale) {
    // Keeps the proposed line, with its part and currencies, and replaces only the quantity and
    // the three prices, as if they had been typed into the line dialog.
    return [=](TsrDostParts*, const DeliveryLine& proposed) -> std::optional<DeliveryLine> {
        DeliveryLine l = proposed;
        l.count = count;
        l.inPrice = in;
        l.outPrice = out;
        l.salePrice = sale;
        return l;
    };
}

} // namespace

class TestDeliveryWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void deliveryIsAssembledAndRecorded_data();
    void deliveryIsAssembledAndRecorded();
    void linesAreDeletedAndClosingAsks();
    void aButtonAddsALineAndTheSavedDeliveryIsAnnounced();
    void scannedCodeAddsThePart();
    void lineDialogRefusesBadValues();
    void lineDialogShowsItsWholeTitle();
    void serialNumbersAreRefusedWhenEmptyRepeatedOrInStock();
    void stockReportListsPartsInStockAndChangesPrices();
    void returnToSupplier_data();
    void returnToSupplier();
    void suppliersRegisterRefusesADuplicateName();
    void suppliersRegisterMarksAWarrantyGiver();
    void earlierDeliveriesFollowTheFocusedPart();
    void aWindowLeftOpenThroughTheChangeoverShowsTheEuroFirst_data();
    void aWindowLeftOpenThroughTheChangeoverShowsTheEuroFirst();

private:
    // Created in init and released in cleanup, so no test sees another test's data.
    std::unique_ptr<TestEnvironment> env_;
    std::unique_ptr<store::Database> db_;
    qint64 supplier_ = 0;
    // The "Диск" part, made in init with barcode 3800, 10 in stock and purchase price 2.0.
    qint64 disk_ = 0;
    // The "Свещ" part, made in init with barcode 4000 and no stock given, so the tests start it at
    // 0.
    qint64 plug_ = 0;
};

// The supplier's name has an apostrophe, so the titles, lookups and SQL the windows build are
// tested with a quote in the text.
void TestDeliveryWindow::init() {
    env_ = std::make_unique<TestEnvironment>();
    db_ = env_->newDatabase();
    supplier_ = builders::supplier(*db_, "Д'Артанян ООД");
    disk_ = builders::part(*db_, {.name = "Диск", .barcode = "3800", .amount = 10, .inPrice = 2.0});
    plug_ = builders::part(*db_, {.name = "Свещ", .barcode = "4000"});
}

void TestDeliveryWindow::cleanup() {
    // The database is released before the environment that created it.
    db_.reset();
    env_.reset();
}

void TestDeliveryWindow::deliveryIsAssembledAndRecorded_data() {
    QTest::addColumn<bool>("finish");
    QTest::addColumn<bool>("paidNow");
    QTest::newRow("not finished") << false << false;
    QTest::newRow("left as debt") << true << false;
    QTest::newRow("paid from the till") << true << true;
}

void TestDeliveryWindow::deliveryIsAssembledAndRecorded() {
    QFETCH(bool, finish);
    QFETCH(bool, paidNow);
    const auto session = sessionWithRights(builders::allRights());
    // Opened with a delivery, the window takes a supplier's goods in. Opened without one, it shows
    // stock.
    TsrDostParts w(*db_, session, WarehouseSettings{}, deliveryFrom(supplier_, "Д'Артанян ООД"));
    QCOMPARE(w.windowTitle(),
             "Доставка от Д'Артанян ООД на " + QDate::currentDate().toString("dd.MM.yyyy"));
    // 10 units at 3.0 in, 5.0 out and 6.0 sale for the first line.
    w.setLineEditor(typing(10, 3.0, 5.0, 6.0));
    w.showNomenclature();
    QVERIFY(w.nomenclatureShown());
    QVERIFY(w.partsList()->selectPart(disk_));
    click(w, "btnAdd");
    QVERIFY(!w.nomenclatureShown());
    QCOMPARE(w.delivery().lines.size(), 1);
    // The same part again is refused.
    w.showNomenclature();
    QVERIFY(w.partsList()->selectPart(disk_));
    // The second add of the same part is refused with a message, and the line count stays at 1.
    click(w, "btnAdd");
    QCOMPARE(env_->responder().texts(),
             QStringList{"Тази част вече е въведена в описа на доставката!"});
    QCOMPARE(env_->responder().messages.first().caption, QString("Съобение"));
    w.setLineEditor(typing(4, 1.5, 2.5, 3.0));
    QVERIFY(w.partsList()->selectPart(plug_));
    click(w, "btnAdd");
    QCOMPARE(w.delivery().lines.size(), 2);
    QCOMPARE(child<QTableView>(w, "dxDBGrid2")->model()->rowCount(), 2);

    // The first answer is for "finish the delivery?" and the second for "paid now?". When the
    // first is no, the second question is never asked.
    env_->responder().answers << finish << paidNow;
    click(w, "btnRec");
    if (!finish) {
        QCOMPARE(env_->responder().questions, QStringList{"Желаете ли да приключите доставката?"});
        // Without finishing, nothing is written and the lines stay in the window.
        QCOMPARE(stockOf(*db_, disk_), 10);
        QCOMPARE(rowCount(*db_, "sprDost"), 0);
        QCOMPARE(w.delivery().lines.size(), 2);
        return;
    }
    QCOMPARE(env_->responder().questions.size(), 2);
    QCOMPARE(env_->responder().questions[1],
             QString("Веднага ли са платени сумите по доставката?\n\n"
                     "   Yes - сумите се отразяват директно в касата\n"
                     "   No  - сумите се записват като задължение към доставчика"));
    // Stock goes from 10 to 10 + 10 = 20. The purchase price becomes the weighted average (10 ×
    // 2.0 + 10 × 3.0) / 20 = 2.5.
    QCOMPARE(stockOf(*db_, disk_), 20);
    QCOMPARE(db_->scalar("SELECT inPrice FROM parts WHERE id = :id", {{"id", disk_}}).toDouble(),
             2.5);
    QCOMPARE(stockOf(*db_, plug_), 4);
    QCOMPARE(rowCount(*db_, "sprDost"), 2);
    // The delivery total is 10 × 3.0 + 4 × 1.5 = 36. As debt, one payment of 36 is owed. Paid at
    // once, a −36 payment settles it and the till records −36 under user 5.
    const QList<QVariantList> payments =
        paidNow ? QList<QVariantList>{{-36.0}, {36.0}} : QList<QVariantList>{{36.0}};
    const QList<QVariantList> kasa =
        paidNow ? QList<QVariantList>{{-36.0, 5}} : QList<QVariantList>{};
    QCOMPARE(rows(*db_, "SELECT Suma FROM payments ORDER BY id"), payments);
    QCOMPARE(rows(*db_, "SELECT Suma, UserID FROM kasa"), kasa);
    QCOMPARE(w.result(), int(QDialog::Rejected)); // closed
    QVERIFY(w.delivery().lines.isEmpty());
}

void TestDeliveryWindow::aButtonAddsALineAndTheSavedDeliveryIsAnnounced() {
    const auto session = sessionWithRights(builders::allRights());
    // Parent main window, whose status bar gets the message once the delivery is saved.
    QMainWindow program;
    TsrDostParts w(*db_, session, WarehouseSettings{}, deliveryFrom(supplier_, "Доставчик"),
                   &program);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* button = child<QPushButton>(w, "btnAddLine");
    QVERIFY(button->isVisible());
    // The button names the key of the toolbar's command.
    const QKeySequence key = child<QAction>(w, "tbNom")->shortcut();
    QCOMPARE(key, QKeySequence(Qt::Key_F2));
    // The key is compared in native text, the same form used on the button.
    QVERIFY2(button->text().contains(key.toString(QKeySequence::NativeText)),
             qPrintable(button->text()));
    QVERIFY(!w.nomenclatureShown());
    button->click();
    QVERIFY(w.nomenclatureShown());
    w.setLineEditor(typing(2, 3.0, 5.0, 6.0));
    QVERIFY(w.partsList()->selectPart(disk_));
    click(w, "btnAdd");
    QCOMPARE(w.delivery().lines.size(), 1);

    QCOMPARE(program.statusBar()->currentMessage(), QString());
    // Finish, then leave it as debt.
    env_->responder().answers << true << false;
    click(w, "btnRec");
    QCOMPARE(rowCount(*db_, "sprDost"), 1);
    QCOMPARE(program.statusBar()->currentMessage(), QStringLiteral("Доставката е записана."));
}

void TestDeliveryWindow::linesAreDeletedAndClosingAsks() {
    const auto session = sessionWithRights(builders::allRights());
    TsrDostParts w(*db_, session, WarehouseSettings{}, deliveryFrom(supplier_, "Доставчик"));
    w.show();
    w.setLineEditor(typing(1, 1.0, 2.0, 2.0));
    QVERIFY(w.partsList()->selectPart(disk_));
    w.addFocusedPart();
    QVERIFY(w.partsList()->selectPart(plug_));
    w.addFocusedPart();
    // Row 0 is the disk line, the first one added.
    child<QTableView>(w, "dxDBGrid2")->selectRow(0);
    env_->responder().answers << false;
    // The first "no" keeps both lines. The next "yes" deletes the selected disk line, leaving only
    // the plug.
    click(w, "btnDel");
    QCOMPARE(env_->responder().questions,
             QStringList{"Желаете ли да изтриете избраниия запис от описа на доставката?"});
    QCOMPARE(w.delivery().lines.size(), 2);
    env_->responder().answers << true;
    click(w, "btnDel");
    QCOMPARE(w.delivery().lines.size(), 1);
    QCOMPARE(w.delivery().lines.first().partId, plug_);
    env_->responder().clear();
    env_->responder().answers << false;
    // Closing with unsaved lines asks first. "No" keeps the window open, and "yes" closes it
    // without writing any delivery rows.
    click(w, "btnClose");
    QCOMPARE(env_->responder().questions,
             QStringList{"Желаете ли да излезете без запис на данните за доставка?"});
    QVERIFY(w.isVisible());
    env_->responder().answers << true;
    click(w, "btnClose");
    QVERIFY(!w.isVisible());
    QCOMPARE(rowCount(*db_, "sprDost"), 0);
}

void TestDeliveryWindow::scannedCodeAddsThePart() {
    const auto session = sessionWithRights(builders::allRights());
    TsrDostParts w(*db_, session, WarehouseSettings{}, deliveryFrom(supplier_, "Доставчик"));
    w.setLineEditor(typing(1, 1.0, 2.0, 2.0));
    // 4000 is the plug's barcode, so the scan adds its line through the line editor without
    // showing the nomenclature.
    w.handleBarcode("4000");
    QCOMPARE(w.delivery().lines.size(), 1);
    QCOMPARE(w.delivery().lines.first().partId, plug_);
    env_->responder().answers << true;
    // An unknown code asks whether to create a new part. After "yes", the code is put into the new
    // part's barcode field.
    w.handleBarcode("5555");
    QCOMPARE(
        env_->responder().questions,
        QStringList{"Този баркод не е намерен, желаете ли\nда създадете нов артикул с този код?"});
    QCOMPARE(child<QLineEdit>(w, "dbBarcode")->text(), QString("5555"));
    // The delivery asks for the designation in its own words.
    click(w, "btnRecNewPart");
    // The new part's designation is still empty, so saving it is refused.
    QCOMPARE(env_->responder().texts(), QStringList{"Моля въведете означение за частта!"});
}

void TestDeliveryWindow::lineDialogShowsItsWholeTitle() {
    DeliveryLine line;
    line.partId = disk_;
    line.part = "Маслен филтър MANN-FILTER W 712/75 за VW Golf IV 1.6";
    // Neither extra currency is given and an empty delivery is passed, so only the title's width
    // is tested.
    TsrDostData dialog(*db_, WarehouseSettings{}, line, store::Rates{}, std::nullopt, std::nullopt,
                       Delivery{});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.windowTitle().endsWith(line.part));
    // The title bar also holds the window's icon and its buttons.
    const int titleWidth = dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()) + 100;
    QVERIFY2(dialog.width() >= titleWidth,
             qPrintable(QStringLiteral("%1 < %2").arg(dialog.width()).arg(titleWidth)));
}

void TestDeliveryWindow::lineDialogRefusesBadValues() {
    WarehouseSettings settings;
    settings.useSerialNumbers = true;
    Delivery others;
    DeliveryLine line;
    line.partId = disk_;
    line.part = "Диск";
    TsrDostData dialog(*db_, settings, line, store::Rates{}, std::nullopt, std::nullopt, others);
    // A purchase price of 10 above an out price of 9 is refused, and the dialog is not accepted.
    child<QDoubleSpinBox>(dialog, "dbInpPrice")->setValue(10);
    child<QDoubleSpinBox>(dialog, "dbOutPrice")->setValue(9);
    child<QDoubleSpinBox>(dialog, "dbSalePrice")->setValue(12);
    click(dialog, "BitBtn1");
    QCOMPARE(env_->responder().texts(),
             QStringList{"Грешно въведени данни - доставната цена е по-голяма или равна на "
                         "продажната или цената в поръчка!"});
    QCOMPARE(env_->responder().messages.first().caption, QString("Грешка"));
    QCOMPARE(dialog.result(), 0);
    // Markup of 20 % on 10.00 gives 12.00 for both selling prices.
    child<QDoubleSpinBox>(dialog, "eNad")->setValue(20);
    click(dialog, "btnCalc1");
    QCOMPARE(child<QDoubleSpinBox>(dialog, "dbOutPrice")->value(), 12.0);
    QCOMPARE(child<QDoubleSpinBox>(dialog, "dbSalePrice")->value(), 12.0);
    QVERIFY(!child<QComboBox>(dialog, "eInpVal")->isEnabled()); // leva only
    click(dialog, "BitBtn1");
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.line().outPrice, 12.0);
}

void TestDeliveryWindow::serialNumbersAreRefusedWhenEmptyRepeatedOrInStock() {
    // A serial unit already stored in the database, which the dialog must refuse.
    warehouse::addSerialUnit(*db_, disk_, "IN-STOCK");
    Delivery others;
    DeliveryLine other;
    other.partId = plug_;
    other.serials = QStringList{"OTHER-1"};
    others.lines << other;
    TfrmSN dialog(*db_, {}, others);
    auto* entry = child<QLineEdit>(dialog, "eSN");
    const QString invalid =
        "Невалиден сериен номер!\nвече е въведен в таблицата или не сте въвели нищо в полето!";
    struct Case {
        const char* typed;
        QString message;
    };
    // The cases run in order on one dialog, so each depends on what was accepted before. " A-1 "
    // is trimmed and accepted. Blanks are refused, a second "A-1" is refused, and "OTHER-1" is
    // refused because another line of the same delivery holds it. "IN-STOCK" is refused with the
    // database message, and "A-2" is accepted.
    for (const Case& c :
         {Case{" A-1 ", ""}, Case{"   ", invalid}, Case{"A-1", invalid}, Case{"OTHER-1", invalid},
          Case{"IN-STOCK", "Такъв сериен номер вече съществува в базата данни!"},
          Case{"A-2", ""}}) {
        env_->responder().clear();
        entry->setText(c.typed);
        // addSerial returns true only when the serial is accepted, which is exactly the cases that
        // show no message.
        QCOMPARE(dialog.addSerial(), c.message.isEmpty());
        QCOMPARE(env_->responder().texts(),
                 c.message.isEmpty() ? QStringList{} : QStringList{c.message});
    }
    // Only the two accepted serials are kept, in the order added, with blanks trimmed.
    QCOMPARE(dialog.serialNumbers(), (QStringList{"A-1", "A-2"}));
}

void TestDeliveryWindow::stockReportListsPartsInStockAndChangesPrices() {
    const auto limited =
        sessionWithRights(builders::allRightsBut({store::Right::DeliveryReportAndPurchasePrices}));
    // Without a delivery the window is the stock report. The session lacks the right to see
    // purchase prices.
    TsrDostParts w(*db_, limited, WarehouseSettings{});
    w.show();
    QCOMPARE(w.windowTitle(), QString("Наличност на резервни части"));
    // Only the disk is in stock. Unchecking mnNal lists all parts, so the plug appears too.
    QCOMPARE(w.partsList()->grid()->model()->rowCount(), 1);
    QVERIFY(w.partsList()->grid()->isColumnHidden(10)); // purchase price needs right 31
    child<QAction>(w, "mnNal")->setChecked(false);
    QCOMPARE(w.partsList()->grid()->model()->rowCount(), 2);
    QVERIFY(w.partsList()->selectPart(plug_));
    w.showPricePanel();
    click(w, "btnEditPrices");
    child<QDoubleSpinBox>(w, "dbEdit1")->setValue(5);
    child<QDoubleSpinBox>(w, "dbEdit2")->setValue(6);
    // The plug has no stock, so its new prices are refused with a message.
    click(w, "btnRecChanges"); // no stock: refused
    QCOMPARE(env_->responder().texts(), QStringList{"Грешно въведени данни!"});
    click(w, "btnCancelChanges");
    QVERIFY(w.partsList()->selectPart(disk_));
    click(w, "btnEditPrices");
    child<QDoubleSpinBox>(w, "dbEdit1")->setValue(5);
    child<QDoubleSpinBox>(w, "dbEdit2")->setValue(6);
    click(w, "btnRecChanges");
    // The one message is still the refusal shown for the plug. Saving the disk's prices shows
    // nothing more, and only the disk gets new prices.
    QCOMPARE(env_->responder().messages.size(), 1);
    QCOMPARE(rows(*db_, "SELECT outPrice, salePrice FROM parts WHERE outPrice IS NOT NULL"),
             (QList<QVariantList>{{5.0, 6.0}}));
}

void TestDeliveryWindow::returnToSupplier_data() {
    QTest::addColumn<int>("settlement"); // 0 debt, 1 cash
    QTest::newRow("debt reduced") << 0;
    QTest::newRow("money into the till") << 1;
}

void TestDeliveryWindow::returnToSupplier() {
    QFETCH(int, settlement);
    const qint64 second = builders::supplier(*db_, "Втори");
    // Two deliveries from the first supplier and one from "Втори", each with its own date, price
    // and currency id.
    for (const auto& [date, price, val, dost] : {std::tuple{QDate(2024, 1, 10), 4.0, 1, supplier_},
                                                 std::tuple{QDate(2024, 2, 10), 5.0, 3, supplier_},
                                                 std::tuple{QDate(2024, 3, 1), 9.0, 1, second}})
        builders::pastDelivery(
            *db_, {.part = disk_, .supplier = dost, .date = date, .price = price, .currency = val});
    const auto session = sessionWithRights(builders::allRights());
    TfrmBackDlvr w(*db_, session, disk_);
    auto* suppliers = child<QComboBox>(w, "cmbDost");
    // Two entries, one for each supplier listed.
    QCOMPARE(suppliers->count(), 2);
    suppliers->setCurrentIndex(suppliers->findText("Д'Артанян ООД"));
    click(w, "getPrices");
    // getPrices takes the chosen supplier's latest delivery of the part, from 10 February at 5.0
    // with currency id 3, not the one from 10 January.
    QCOMPARE(child<QDoubleSpinBox>(w, "eLastPrice")->value(), 5.0);
    QCOMPARE(child<QComboBox>(w, "eInpVal")->currentData().toInt(), 3);
    auto* amount = child<QSpinBox>(w, "eAmnt");
    QCOMPARE(amount->maximum(), 10); // never more than the stock
    // 2 units at 5.0 is 10. Stock goes from 10 to 8.
    amount->setValue(2);
    child<QComboBox>(w, "cmbKasa")->setCurrentIndex(settlement);
    click(w, "btnRec");
    QVERIFY(env_->responder().messages.isEmpty());
    QCOMPARE(stockOf(*db_, disk_), 8);
    // Index 0 lowers the debt to the supplier with a −10 payment. Index 1 puts 10 into the till
    // under user 5, with the supplier named in the note.
    if (settlement == 0) {
        QCOMPARE(rows(*db_, "SELECT Suma, idVal, Notes, idDost FROM payments"),
                 (QList<QVariantList>{{-10.0, 3, "Анулирана доставка", supplier_}}));
        QCOMPARE(rowCount(*db_, "kasa"), 0);
    } else {
        QCOMPARE(rows(*db_, "SELECT Suma, idVal, Notes, UserID FROM kasa"),
                 (QList<QVariantList>{{10.0, 3, "Анулирана доставка от Д'Артанян ООД", 5}}));
        QCOMPARE(rowCount(*db_, "payments"), 0);
    }
}

void TestDeliveryWindow::suppliersRegisterRefusesADuplicateName() {
    TsrDost w(*db_);
    click(w, "btnIns");
    QVERIFY(w.isEditing());
    // The name is trimmed before the duplicate check, so the blanks don't hide the match. The
    // refusal keeps the form in editing.
    child<QLineEdit>(w, "dbPart")->setText(" Д'Артанян ООД ");
    click(w, "btnRec");
    QCOMPARE(env_->responder().texts(), QStringList{"Такъв доставчик вече е въведен!"});
    QCOMPARE(env_->responder().messages.first().caption, QString("Грешка"));
    QVERIFY(w.isEditing());
    child<QLineEdit>(w, "dbPart")->setText(" Нов доставчик ");
    click(w, "btnRec");
    QVERIFY(!w.isEditing());
    // The new supplier is stored trimmed and is not marked as a warranty giver.
    QCOMPARE(db_->scalar("SELECT count(*) FROM delivers WHERE Name = 'Нов доставчик' AND "
                         "Garant = false")
                 .toInt(),
             1);
}

void TestDeliveryWindow::suppliersRegisterMarksAWarrantyGiver() {
    TsrDost w(*db_);
    // Reads the warranty mark straight from the database after each save.
    auto garant = [this] {
        return db_->scalar("SELECT Garant FROM delivers WHERE id = :id", {{"id", supplier_}})
            .toBool();
    };
    click(w, "btnEdit");
    QVERIFY(!child<QCheckBox>(w, "chkGarant")->isChecked());
    child<QCheckBox>(w, "chkGarant")->setChecked(true);
    click(w, "btnRec");
    QVERIFY(garant());
    // Editing the name keeps the mark the register shows.
    click(w, "btnEdit");
    QVERIFY(child<QCheckBox>(w, "chkGarant")->isChecked());
    child<QLineEdit>(w, "dbPart")->setText("Д'Артанян АД");
    click(w, "btnRec");
    QVERIFY(garant());
    click(w, "btnEdit");
    child<QCheckBox>(w, "chkGarant")->setChecked(false);
    click(w, "btnRec");
    QVERIFY(!garant());
}

void TestDeliveryWindow::earlierDeliveriesFollowTheFocusedPart() {
    // Deliveries of the disk from two suppliers, the later one in USD, to check order, currency
    // and supplier name.
    const qint64 other = builders::supplier(*db_, "Втори доставчик");
    builders::pastDelivery(*db_, {.part = disk_,
                                  .supplier = supplier_,
                                  .date = QDate(2026, 1, 5),
                                  .price = 2.5,
                                  .amount = 4});
    builders::pastDelivery(*db_, {.part = disk_,
                                  .supplier = other,
                                  .date = QDate(2026, 3, 1),
                                  .price = 3,
                                  .currency = store::kUsd});
    const auto rows = warehouse::earlierDeliveries(*db_, disk_);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].date, QDate(2026, 3, 1)); // newest first
    QCOMPARE(rows[0].currency, QString("USD"));
    QCOMPARE(rows[0].supplier, QString("Втори доставчик"));
    // The older row is the 5 January delivery at 2.5.
    QCOMPARE(rows[1].price, 2.5);
    QVERIFY(warehouse::earlierDeliveries(*db_, plug_).isEmpty());

    const auto session = sessionWithRights(builders::allRights());
    TsrDostParts w(*db_, session, WarehouseSettings{}, deliveryFrom(supplier_, "Доставчик"));
    w.show();
    w.showNomenclature();
    // The action that opens the earlier-deliveries window for the focused part.
    auto* n8 = w.findChild<QAction*>("N8");
    QVERIFY(n8);
    QVERIFY(w.partsList()->selectPart(disk_));
    n8->trigger();
    // While that window is open the action stays disabled. Closing the window enables it again.
    QVERIFY(!n8->isEnabled()); // one window at a time
    auto* earlier = w.findChild<TfrmEarlierDeliveries*>();
    QVERIFY(earlier && earlier->isVisible());
    auto* grid = earlier->findChild<QTableWidget*>("grid");
    QCOMPARE(grid->rowCount(), 2);
    // Column 3 shows the supplier, and the newest delivery is in the first row.
    QCOMPARE(grid->item(0, 3)->text(), QString("Втори доставчик"));
    QVERIFY(w.partsList()->selectPart(plug_));
    // Focusing the plug, which has no deliveries, empties the grid.
    QCOMPARE(grid->rowCount(), 0); // follows the focused part
    earlier->close();
    QVERIFY(n8->isEnabled());
}

void TestDeliveryWindow::aWindowLeftOpenThroughTheChangeoverShowsTheEuroFirst_data() {
    QTest::addColumn<bool>("delivery");
    QTest::newRow("delivery") << true;
    QTest::newRow("return to the supplier") << false;
}

// The window priced its amounts in leva; another workstation moves the books to the euro before
// they are recorded. Recording writes nothing, the window shows the amounts in euro (9,50 лв. are
// 4,86 EUR, 4,75 лв. are 2,43 EUR) and says so; recorded again, the parts are priced and the
// supplier's account is posted in euro.
void TestDeliveryWindow::aWindowLeftOpenThroughTheChangeoverShowsTheEuroFirst() {
    QFETCH(bool, delivery);
    const auto session = sessionWithRights(builders::allRights());
    // Full contents of the five tables a record can write to, so the check shows that a refused
    // record changed nothing.
    const auto snapshot = [this] {
        return QList<QList<QVariantList>>{rows(*db_, "SELECT * FROM parts ORDER BY id"),
                                          rows(*db_, "SELECT * FROM PartSN ORDER BY id"),
                                          rows(*db_, "SELECT * FROM sprDost ORDER BY id"),
                                          rows(*db_, "SELECT * FROM payments ORDER BY id"),
                                          rows(*db_, "SELECT * FROM kasa ORDER BY id")};
    };
    // The text shown when amounts are converted from leva to euro.
    const QString converted = store::proposedAmountsConvertedMessage(store::kLeva, store::kEur);
    // A second workstation on the same data, so the changeover happens outside the open window.
    auto other = env_->otherWorkstation();
    if (delivery) {
        TsrDostParts w(*db_, session, WarehouseSettings{}, deliveryFrom(supplier_, "Доставчик"));
        // 10 units at 9.5 in, 19.56 out and 23.47 sale, all priced in leva.
        w.setLineEditor(typing(10, 9.5, 19.56, 23.47));
        w.showNomenclature();
        QVERIFY(w.partsList()->selectPart(disk_));
        click(w, "btnAdd");
        QCOMPARE(w.delivery().lines.first().ipId, store::kLeva);
        builders::euroChangeover(*other);
        const auto before = snapshot();
        env_->responder().answers << true << false;
        click(w, "btnRec");
        QCOMPARE(env_->responder().texts(), QStringList{converted});
        // The first record only converts the amounts and reports the change. All five tables stay
        // as they were.
        QCOMPARE(snapshot(), before);
        const DeliveryLine shown = w.delivery().lines.first();
        // 19.56 and 23.47 leva become 10.0 and 12.0 euro. The grid then shows 4,86 with a decimal
        // comma and EUR.
        QCOMPARE(QList<double>({shown.inPrice, shown.outPrice, shown.salePrice}),
                 QList<double>({4.86, 10.0, 12.0}));
        QCOMPARE(QList<int>({shown.ipId, shown.opId}), QList<int>({store::kEur, store::kEur}));
        auto* grid = child<QTableView>(w, "dxDBGrid2");
        QCOMPARE(grid->model()->index(0, 6).data().toString(), QString("4,86"));
        QCOMPARE(grid->model()->index(0, 7).data().toString(), QString("EUR"));

        env_->responder().clear();
        env_->responder().answers << true << false;
        click(w, "btnRec");
        QVERIFY(env_->responder().messages.isEmpty());
        // Recorded again, stock goes from 10 to 20 and both selling prices are stored in euro.
        QCOMPARE(rows(*db_, QString("SELECT amnt, ipVal, outPrice, salePrice, opVal FROM parts "
                                    "WHERE id = %1")
                                .arg(disk_)),
                 (QList<QVariantList>{{20, store::kEur, 10.0, 12.0, store::kEur}}));
        // The debt is 10 × 4.86 = 48.6 in euro.
        QCOMPARE(rows(*db_, "SELECT Suma, idVal FROM payments"),
                 (QList<QVariantList>{{48.6, store::kEur}}));
        return;
    }
    // The price was 4.75 in leva, with no currency given. The return window reads it as the last
    // price.
    builders::pastDelivery(*db_, {.part = disk_, .supplier = supplier_, .price = 4.75});
    TfrmBackDlvr w(*db_, session, disk_);
    QCOMPARE(child<QDoubleSpinBox>(w, "eLastPrice")->value(), 4.75);
    QCOMPARE(child<QComboBox>(w, "eInpVal")->currentData().toInt(), store::kLeva);
    builders::euroChangeover(*other);
    const auto before = snapshot();
    click(w, "btnRec");
    QCOMPARE(env_->responder().texts(), QStringList{converted});
    QCOMPARE(snapshot(), before);
    // 4.75 leva shown as 2.43 EUR. Leva is removed from the currency list, so it can't be chosen
    // again.
    QCOMPARE(child<QDoubleSpinBox>(w, "eLastPrice")->value(), 2.43);
    QCOMPARE(child<QComboBox>(w, "eInpVal")->currentData().toInt(), store::kEur);
    QCOMPARE(child<QComboBox>(w, "eInpVal")->findData(store::kLeva), -1);

    env_->responder().clear();
    click(w, "btnRec");
    QVERIFY(env_->responder().messages.isEmpty());
    // The amount is left at its default. Stock goes from 10 to 9, so one unit was returned.
    QCOMPARE(stockOf(*db_, disk_), 9);
    // Left as debt, the return of one unit at 2.43 lowers the supplier's account by 2.43 in euro.
    QCOMPARE(rows(*db_, "SELECT Suma, idVal, Notes FROM payments"),
             (QList<QVariantList>{{-2.43, store::kEur, "Анулирана доставка"}}));
}

QTEST_MAIN(TestDeliveryWindow)
#include "test_delivery_window.moc"
