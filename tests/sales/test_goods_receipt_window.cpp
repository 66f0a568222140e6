/*
 * Tests the goods-receipt sale window TfrmPackSale with QtTest. Each test starts from a fresh
 * database of two clients and two stocked parts, opens the window for a session and drives it
 * through widgets found by object name. It then checks the lines grid and labels, and the tables
 * tmpSales, sprSales, kasa, payClient, payNoFact, pech and saleReceipts. Adding a line holds stock
 * at once in tmpSales under the window's station. Recording through the closing dialog
 * TendPackSale moves the lines into sprSales, while deleting a line or leaving gives the stock
 * back. Modal dialogs are answered by the responder's modalRunner, ModalAnswer and PdfPrinting,
 * and connections from otherWorkstation change the database while a dialog is open.
 */
#include "finance/rate_dialog.h"
#include "invoicing/firm_chooser_dialog.h"
#include "sales/goods_receipt.h"
#include "sales/goods_receipt_commands.h"
#include "sales/goods_receipt_window.h"
#include "sales/receipt_closing_dialog.h"
#include "shell/business_settings.h"
#include "shell/own_data.h"
#include "shell/session.h"
#include "support/builders.h"
#include "support/pdf_reading.h"
#include "support/table_reading.h"
#include "support/test_environment.h"
#include "support/widget_access.h"
#include "ui/grid_printer.h"
#include "warehouse/parts_list_panel.h"
#include "warehouse/stock.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

using namespace testing;

namespace {

const QString kStation = QStringLiteral("ws");

// Today's date in the day.month.year form that the printed receipt number and the payNoFact
// description carry, as in "7/" followed by this text.
QString today() {
    return QDate::currentDate().toString("dd.MM.yyyy");
}

// The text of a cell of the lines grid, as shown.
QVariant lineValue(TfrmPackSale& w, int row, const QString& header) {
    // Looks up the column by its header text, so the checks hold whatever the column order. A row
    // beyond the model gives an invalid index and so an empty QVariant.
    const QAbstractItemModel* model = w.linesGrid()->model();
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == header)
            return model->index(row, c).data();
    // A missing header ends the whole run, not only the current test, and qFatal does not return,
    // so no value is needed after it.
    qFatal("no column %s", qPrintable(header));
}

// Prints whatever print preview opens into a PDF, and can look at the database meanwhile.
struct PdfPrinting {
    // atPrint runs first, while the preview is open and before the sale is recorded. A test can
    // use it to read or change the database at the very moment of printing.
    explicit PdfPrinting(QString pdf, std::function<void()> atPrint = {})
        : path(std::move(pdf)), answer([this, atPrint](QPrintPreviewDialog* d) {
              if (atPrint)
                  atPrint();
              // Sends the preview's own printer to a PDF file, then emits paintRequested on it, so
              // the window's painting code draws the receipt into the file that pdfText reads
              // afterwards.
              d->printer()->setOutputFormat(QPrinter::PdfFormat);
              d->printer()->setOutputFileName(path);
              emit d->paintRequested(d->printer());
              // Rejecting closes the preview. receiptIsPrintedBeforeItIsRecorded shows that the
              // sale is still recorded after this, so rejecting the preview does not cancel the
              // sale.
              d->reject();
          }) {}
    // PDF output file, read back with pdfText once btnRec has finished.
    QString path;
    // Answers print previews that open while this object exists; tests compare its seen count with
    // 0 or 1 to tell whether printing happened.
    ModalAnswer<QPrintPreviewDialog> answer;
};

} // namespace

// QtTest runs each private slot as a test, calling init before it and cleanup after it, so every
// test gets its own database. Each _data slot supplies rows to the slot of the same name without
// the suffix, which then reads them with QFETCH.
class TestGoodsReceiptWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void aLineIsPricedWithBothDiscountsAndHoldsItsStock();
    void partsWithSerialNumbersTakeOneLinePerUnit();
    void priceAndGoodsDiscountNeedThePriceRight_data();
    void priceAndGoodsDiscountNeedThePriceRight();
    void currencyConvertsThroughLevaWithTheDaysRates();
    void addingRefusesWithoutMessage();
    void removingALineAndLeavingReturnTheStock();
    void recordingThroughTheClosingDialog_data();
    void recordingThroughTheClosingDialog();
    void closingDialogExplainsThePayment();
    void recordingWithoutConfirmedRatesRecordsNothing();
    void aLevaOnlyWorkshopValuesForeignPartsAtTheLatestRates();
    void receiptIsPrintedBeforeItIsRecorded();
    void aNumberTakenWhileItPrintsIsReported();
    void unfinishedSaleIsResumedAfterARestart();
    void commandChoosesTheClientFirst();
    void searchNarrowsThePartsInStock();
    void barcodes();
    void otherWorkstationsLinesAreReleasedOnlyAfterTheQuestion();
    void partsDeletedElsewhereDoNotEndTheSale();
    void linesReleasedElsewhereAreNeitherPrintedNorRecorded_data();
    void linesReleasedElsewhereAreNeitherPrintedNorRecorded();

private:
    // Opens the window on the client made in init, passing that client's 5 % parts discount.
    std::unique_ptr<TfrmPackSale> window(shell::Session& session);
    // Through the parts list and the sale panel, as the user does it.
    void sell(TfrmPackSale& w, qint64 part, int count = 1);

    // Owns the databases, the message responder, file paths and the extra workstation connections;
    // rebuilt for every test.
    std::unique_ptr<TestEnvironment> env_;
    // Connection the window under test works on. Connections from otherWorkstation act as separate
    // stations changing the same data.
    std::unique_ptr<store::Database> db_;
    // Ids filled by init; they stay 0 only until init runs.
    qint64 client_ = 0;
    qint64 otherClient_ = 0;
    qint64 filter_ = 0;
    qint64 battery_ = 0;
};

// Builds the fixture. The two clients carry parts discounts of 5 % and 10 %. The oil filter has 5
// in stock, bought at 6.00 and sold at 9.99. The battery has two units with serial numbers B-1 and
// B-2, bought at 100 and sold at 150. These numbers are behind every price, stock and profit the
// tests check.
void TestGoodsReceiptWindow::init() {
    env_ = std::make_unique<TestEnvironment>();
    db_ = env_->newDatabase();
    client_ = builders::client(*db_, {.name = "Транс ООД", .partsDiscount = 5});
    otherClient_ = builders::client(*db_, {.name = "Бус Експрес ЕООД", .partsDiscount = 10});
    filter_ = builders::part(*db_, {.name = "Филтър масло",
                                    .partNo = "OC-90",
                                    .barcode = "3800111",
                                    .amount = 5,
                                    .inPrice = 6.0,
                                    .outPrice = 9.99});
    // The battery's type and maker match no discounts row, so it gets the client's discount only.
    // Its serial numbers are sold one unit per line.
    battery_ = builders::part(*db_, {.name = "Акумулатор 60Ah",
                                     .type = "Акумулатори",
                                     .maker = "Varta",
                                     .barcode = "3800222",
                                     .amount = 2,
                                     .inPrice = 100.0,
                                     .outPrice = 150.0,
                                     .serials = {"B-1", "B-2"}});
    // Oil filters of Bosch sell with 2.5 % off on goods receipts.
    db_->exec("INSERT INTO discounts (idMarka, idType, discDlvr, discSale) VALUES "
              "((SELECT id FROM partMarka WHERE Marka = 'Bosch'), "
              "(SELECT id FROM typeParts WHERE Type = 'Филтри'), 0, 2.5)");
}

// Releases the connection before the environment that created it, the reverse of init.
void TestGoodsReceiptWindow::cleanup() {
    db_.reset();
    env_.reset();
}

std::unique_ptr<TfrmPackSale> TestGoodsReceiptWindow::window(shell::Session& session) {
    // The discount passed here is the one the window prices with.
    // currencyConvertsThroughLevaWithTheDaysRates passes 0 for the same client and gets the full
    // 40.
    return std::make_unique<TfrmPackSale>(*db_, session,
                                          TfrmPackSale::Client{client_, "Транс ООД", 5});
}

// Adds one line as a user does: show the parts list, pick the part, open the sale panel with
// btnAdd, set the quantity and confirm with CorelButton1. A failed QVERIFY returns from this
// helper only, though the test is still marked failed.
void TestGoodsReceiptWindow::sell(TfrmPackSale& w, qint64 part, int count) {
    w.showNomenclature();
    QVERIFY(w.partsList()->selectPart(part));
    click(w, "btnAdd");
    QVERIFY(w.salePanelShown());
    child<QSpinBox>(w, "eAmnt")->setValue(count);
    click(w, "CorelButton1");
}

// The two discounts add rather than compound: 5 % + 2.5 % = 7.5 %, so 9.99 × 0.925 = 9.24075 shows
// as 9.24. Applying them one after the other would give 9.25.
void TestGoodsReceiptWindow::aLineIsPricedWithBothDiscountsAndHoldsItsStock() {
    // All rights, so price and discount stay editable; id 5 is the user id of the session.
    shell::Session session = builders::session(*db_, builders::allRights(), {.id = 5});
    auto w = window(session);
    // The window opens on the parts in stock, the lines out of reach beneath them.
    QVERIFY(w->nomenclatureShown());
    QVERIFY(!child<QWidget>(*w, "grSale")->isEnabled());
    QCOMPARE(child<QLabel>(*w, "lbClient")->text(), QString("Транс ООД"));

    QVERIFY(w->partsList()->selectPart(filter_));
    click(*w, "btnAdd");
    QVERIFY(w->salePanelShown());
    // Everything else waits while the panel is open.
    QVERIFY(!child<QWidget>(*w, "toolbar")->isEnabled());
    QVERIFY(!child<QWidget>(*w, "pNom")->isEnabled());
    QVERIFY(!child<QWidget>(*w, "grSale")->isEnabled());
    QCOMPARE(child<QDoubleSpinBox>(*w, "eProc1")->value(), 2.5);
    // 9.99 less 5 % and 2.5 %.
    QCOMPARE(child<QDoubleSpinBox>(*w, "ePrice")->value(), 9.24);
    QCOMPARE(child<QComboBox>(*w, "eVal")->currentText(), QString("лв."));
    QVERIFY(!child<QComboBox>(*w, "eVal")->isEnabled()); // leva only
    QVERIFY(!child<QComboBox>(*w, "listSN")->isEnabled());
    // The quantity cannot go above the 5 filters in stock.
    QCOMPARE(child<QSpinBox>(*w, "eAmnt")->maximum(), 5);
    child<QSpinBox>(*w, "eAmnt")->setValue(2);
    // 2 × 9.24 = 18.48, shown with a decimal comma.
    QCOMPARE(child<QLineEdit>(*w, "tmpPrice")->text(), QString("18,48"));
    // The goods discount changed by hand prices the part again from its counter price.
    child<QDoubleSpinBox>(*w, "eProc1")->setValue(10);
    // 10 % + 5 % = 15 % off 9.99 gives 8.4915, shown as 8.49, and 2 × 8.49 = 16.98. The price
    // starts again from 9.99, not from the earlier 9.24.
    QCOMPARE(child<QDoubleSpinBox>(*w, "ePrice")->value(), 8.49);
    QCOMPARE(child<QLineEdit>(*w, "tmpPrice")->text(), QString("16,98"));
    // Back to 2.5 %, so the line is stored at 9.24.
    child<QDoubleSpinBox>(*w, "eProc1")->setValue(2.5);
    click(*w, "CorelButton1");

    QVERIFY(!w->salePanelShown());
    QVERIFY(!w->nomenclatureShown());
    QVERIFY(child<QWidget>(*w, "grSale")->isEnabled());
    QCOMPARE(w->lineCount(), 1);
    QCOMPARE(lineValue(*w, 0, "Означение").toString(), QString("Филтър масло"));
    QCOMPARE(lineValue(*w, 0, "Количество").toInt(), 2);
    QCOMPARE(lineValue(*w, 0, "Цена").toDouble(), 9.24);
    QCOMPARE(lineValue(*w, 0, "Сума").toDouble(), 18.48);
    QCOMPARE(child<QLabel>(*w, "lbTotal")->text(), QString("Общо: 18,48 лв."));
    // Stock is taken when the line is added, not when the sale is recorded: 5 − 2 = 3.
    QCOMPARE(stockOf(*db_, filter_), 3);
    // idVal 1 is the leva currency shown in eVal. The row keeps the client and the station, which
    // is how resumeReceiptSale can find it later.
    QCOMPARE(rows(*db_, "SELECT station, idPart, Price, idVal, amnt, idClient FROM tmpSales"),
             (QList<QVariantList>{{kStation, filter_, 9.24, 1, 2, client_}}));

    // The same part once more is refused with the message, and the panel stays closed.
    w->showNomenclature();
    QVERIFY(w->partsList()->selectPart(filter_));
    // A part already in the sale cannot be added again, and the sale panel stays closed.
    click(*w, "btnAdd");
    QVERIFY(!w->salePanelShown());
    QCOMPARE(env_->responder().texts(),
             QStringList{"Тази част вече е въведена в описа на продажбата!"});
    QCOMPARE(env_->responder().messages.first().caption, QString("Съобщение"));
    QCOMPARE(env_->responder().messages.first().icon, ui::MessageIcon::Warning);
}

void TestGoodsReceiptWindow::partsWithSerialNumbersTakeOneLinePerUnit() {
    shell::Session session = builders::session(*db_);
    auto w = window(session);
    w->showNomenclature();
    QVERIFY(w->partsList()->selectPart(battery_));
    click(*w, "btnAdd");
    // The serial list offers only the numbers still free; the quantity box is locked because one
    // line is one unit.
    auto* listSN = child<QComboBox>(*w, "listSN");
    QVERIFY(listSN->isEnabled());
    QCOMPARE(listSN->currentText(), QString("B-1"));
    QVERIFY(!child<QSpinBox>(*w, "eAmnt")->isEnabled());
    QCOMPARE(child<QDoubleSpinBox>(*w, "eProc1")->value(), 0.0); // no discount for Varta
    // 150 × 0.95 = 142.50, the client's discount alone.
    QCOMPARE(child<QDoubleSpinBox>(*w, "ePrice")->value(), 142.5);
    listSN->setCurrentText("B-2");
    click(*w, "CorelButton1");
    // Confirming with B-2 takes that number out of the part's free serial numbers, leaving only
    // B-1.
    QCOMPARE(warehouse::serialNumbersOf(*db_, battery_), QStringList{"B-1"});
    // The second unit gets a line of its own, with the number that is left.
    sell(*w, battery_);
    // Lines keep the order they were added. The second line got B-1 because sell took the only
    // number left.
    QCOMPARE(w->lineCount(), 2);
    QCOMPARE(lineValue(*w, 0, "Сериен №").toString(), QString("B-2"));
    QCOMPARE(lineValue(*w, 1, "Сериен №").toString(), QString("B-1"));
    QVERIFY(warehouse::serialNumbersOf(*db_, battery_).isEmpty());
    // Both units are held, so stock is 0 and the part leaves the in-stock list.
    QCOMPARE(stockOf(*db_, battery_), 0);
    // The part sold out is gone from the list of parts in stock.
    w->showNomenclature();
    QVERIFY(!w->partsList()->selectPart(battery_));
    QVERIFY(env_->responder().messages.isEmpty());
}

// Rows for the rights check: all rights, and all rights without store::Right::Prices.
void TestGoodsReceiptWindow::priceAndGoodsDiscountNeedThePriceRight_data() {
    QTest::addColumn<bool>("mayChangePrices");
    QTest::newRow("price right") << true;
    QTest::newRow("without it") << false;
}

void TestGoodsReceiptWindow::priceAndGoodsDiscountNeedThePriceRight() {
    QFETCH(bool, mayChangePrices);
    shell::Session session =
        builders::session(*db_, mayChangePrices ? builders::allRights()
                                                : builders::allRightsBut({store::Right::Prices}));
    auto w = window(session);
    // The window opens with the parts list shown, so no showNomenclature call is needed before
    // picking.
    QVERIFY(w->partsList()->selectPart(filter_));
    click(*w, "btnAdd");
    // Without the Prices right, both the price and the goods discount are locked. The price still
    // shows 9.24, worked out the same way as with the right.
    QCOMPARE(child<QDoubleSpinBox>(*w, "ePrice")->isEnabled(), mayChangePrices);
    QCOMPARE(child<QDoubleSpinBox>(*w, "eProc1")->isEnabled(), mayChangePrices);
    // The quantity stays the user's either way.
    QVERIFY(child<QSpinBox>(*w, "eAmnt")->isEnabled());
    QCOMPARE(child<QDoubleSpinBox>(*w, "ePrice")->value(), 9.24);
}

void TestGoodsReceiptWindow::currencyConvertsThroughLevaWithTheDaysRates() {
    shell::Session session = builders::session(*db_);
    // With the currency setting at 1, adding a part priced in a foreign currency asks for the
    // day's rates first.
    session.settings().setInt(*db_, shell::settingKeys::currency, 1);
    const qint64 pump = builders::part(*db_, {.name = "Водна помпа",
                                              .type = "Помпи",
                                              .amount = 3,
                                              .inPrice = 30.0,
                                              .outPrice = 40.0,
                                              .outCurrency = store::kEur});
    TfrmPackSale w(*db_, session, {client_, "Транс ООД", 0});
    auto* eVal = child<QComboBox>(w, "eVal");
    auto* ePrice = child<QDoubleSpinBox>(w, "ePrice");
    {
        // Without the day's rates the part keeps its own price and currency.
        ModalAnswer<TsrCurrency> noRates([](TsrCurrency* d) { d->reject(); });
        QVERIFY(w.partsList()->selectPart(pump));
        click(w, "btnAdd");
        QCOMPARE(noRates.seen, 1);
        QVERIFY(w.salePanelShown());
        QCOMPARE(eVal->currentText(), QString("EUR"));
        QVERIFY(!eVal->isEnabled());
        QCOMPARE(ePrice->value(), 40.0);
        click(w, "btnCancel");
    }
    // Today's rates: 1 USD = 1.8 leva and 1 EUR = 2.0 leva. With them the currency box opens for
    // the same part.
    builders::rates(*db_, {.usd = 1.8, .eur = 2.0});
    QVERIFY(w.partsList()->selectPart(pump));
    click(w, "btnAdd");
    QVERIFY(eVal->isEnabled());
    QCOMPARE(eVal->currentText(), QString("EUR"));
    QCOMPARE(ePrice->value(), 40.0);
    eVal->setCurrentIndex(eVal->findText("лв."));
    // 40 EUR × 2.0 = 80 leva. Every change of currency goes through leva, so USD is 80 / 1.8.
    QCOMPARE(ePrice->value(), 80.0);
    eVal->setCurrentIndex(eVal->findText("USD"));
    QCOMPARE(ePrice->value(), 44.44); // 80 / 1.8, to hundredths
    // The goods discount starts again from the counter price in euros: 36 EUR = 72 лв. = 40 USD.
    child<QDoubleSpinBox>(w, "eProc1")->setValue(10);
    QCOMPARE(ePrice->value(), 40.0);
    // The line is stored in the currency chosen, USD, not in the part's own EUR.
    click(w, "CorelButton1");
    QCOMPARE(rows(*db_, "SELECT Price, idVal FROM tmpSales"),
             (QList<QVariantList>{{40.0, store::kUsd}}));
    // The total uses the line's currency.
    QCOMPARE(w.totalsText(), QString("Общо: 40,00 USD"));
}

void TestGoodsReceiptWindow::addingRefusesWithoutMessage() {
    shell::Session session = builders::session(*db_);
    auto w = window(session);
    // Shown and activated so that hasFocus can be true; widgets in an inactive window do not
    // report focus.
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QVERIFY(w->partsList()->selectPart(filter_));
    click(*w, "btnAdd");
    auto* eAmnt = child<QSpinBox>(*w, "eAmnt");
    auto* ePrice = child<QDoubleSpinBox>(*w, "ePrice");
    eAmnt->setValue(5);
    // Another workstation sells two of the five meanwhile: the quantity comes down to what is
    // left and nothing is added.
    auto other = env_->otherWorkstation();
    // The other station takes 2 of the 5 filters after the panel opened with quantity 5.
    warehouse::takeUnits(*other, filter_, 2);
    click(*w, "CorelButton1");
    // Confirming checks stock again: the quantity drops to the 3 left and gets focus, and no line
    // is stored.
    QCOMPARE(eAmnt->value(), 3);
    QVERIFY(eAmnt->hasFocus());
    QVERIFY(w->salePanelShown());
    QCOMPARE(rowCount(*db_, "tmpSales"), 0);
    // A price of nothing is not sold.
    ePrice->setValue(0);
    click(*w, "CorelButton1");
    // A zero price sends focus to the price box and stores nothing.
    QVERIFY(ePrice->hasFocus());
    QCOMPARE(rowCount(*db_, "tmpSales"), 0);
    // 3 because the other station holds 2; this window holds none yet.
    QCOMPARE(stockOf(*db_, filter_), 3);
    // While the panel is open the window cannot be left.
    w->close();
    QVERIFY(w->isVisible());
    QVERIFY(env_->responder().messages.isEmpty());
    click(*w, "btnCancel");
    // Cancel goes back to the parts list, not to the lines.
    QVERIFY(!w->salePanelShown());
    QVERIFY(w->nomenclatureShown());
    QCOMPARE(rowCount(*db_, "tmpSales"), 0);
}

void TestGoodsReceiptWindow::removingALineAndLeavingReturnTheStock() {
    shell::Session session = builders::session(*db_);
    auto w = window(session);
    w->show();
    // Three filters held, so filter stock is 5 − 3 = 2.
    sell(*w, filter_, 3);
    // Enter sells the focused part and adds the line.
    w->showNomenclature();
    QVERIFY(w->partsList()->selectPart(battery_));
    // Return in the parts grid opens the sale panel, and Return in the price box confirms it just
    // as CorelButton1 does.
    QTest::keyClick(w->partsList()->grid(), Qt::Key_Return);
    QVERIFY(w->salePanelShown());
    QTest::keyClick(child<QDoubleSpinBox>(*w, "ePrice"), Qt::Key_Return);
    QVERIFY(!w->salePanelShown());
    QCOMPARE(w->lineCount(), 2);
    QCOMPARE(stockOf(*db_, filter_), 2);
    QCOMPARE(stockOf(*db_, battery_), 1);
    // The battery line is the focused one.
    w->linesGrid()->selectRow(1);
    click(*w, "btnDel");
    QCOMPARE(w->lineCount(), 1);
    QCOMPARE(stockOf(*db_, battery_), 2);
    // The number sold, B-1, is free again and listed after B-2, which was never sold.
    QCOMPARE(warehouse::serialNumbersOf(*db_, battery_), (QStringList{"B-2", "B-1"}));
    // The part is back in the list.
    w->showNomenclature();
    QVERIFY(w->partsList()->selectPart(battery_));
    // Puts the list away again; the lines and their buttons can only be used below a hidden list,
    // as btnRec shows in recordingWithoutConfirmedRatesRecordsNothing.
    w->hideNomenclature();

    // No keeps the window and its lines.
    env_->responder().answers << false;
    click(*w, "btnClose");
    QCOMPARE(env_->responder().questions,
             QStringList{"Желаете ли да излезете без запис на продажбата?"});
    QVERIFY(w->isVisible());
    QCOMPARE(rowCount(*db_, "tmpSales"), 1);
    QCOMPARE(stockOf(*db_, filter_), 2);
    // Yes leaves and returns what the lines held.
    env_->responder().answers << true;
    // close asks the same question as btnClose. The queued true lets the window go, deletes its
    // pending lines and returns the 3 filters (2 + 3 = 5), with nothing written to sprSales.
    w->close();
    QVERIFY(!w->isVisible());
    QCOMPARE(rowCount(*db_, "tmpSales"), 0);
    QCOMPARE(stockOf(*db_, filter_), 5);
    QCOMPARE(rowCount(*db_, "sprSales"), 0);

    // A window without lines is left without a question.
    env_->responder().clear();
    // With no lines, closing asks nothing.
    auto empty = window(session);
    empty->show();
    empty->close();
    QVERIFY(!empty->isVisible());
    QVERIFY(env_->responder().questions.isEmpty());
}

// Each row picks what the closing dialog does: pay now, leave a debt, switch client, or cancel.
void TestGoodsReceiptWindow::recordingThroughTheClosingDialog_data() {
    QTest::addColumn<QString>("choice"); // "paid", "debt", "other client", "cancel"
    QTest::newRow("paid at once") << "paid";
    QTest::newRow("on the client's account") << "debt";
    QTest::newRow("another client chosen") << "other client";
    QTest::newRow("cancelled") << "cancel";
}

void TestGoodsReceiptWindow::recordingThroughTheClosingDialog() {
    QFETCH(QString, choice);
    shell::Session session = builders::session(*db_, builders::allRights(), {.id = 5});
    auto w = window(session);
    w->show();
    // Total 18.48 + 142.50 = 160.98; every money check below uses it.
    sell(*w, filter_, 2); // 2 x 9.24
    sell(*w, battery_);   // 142.50
    qint64 preselected = 0;
    // modalRunner receives every modal dialog. Only the closing dialog is handled here; any other
    // is rejected. preselected records which firm the dialog opened on, which should be the
    // window's client.
    env_->responder().modalRunner = [&](QDialog& d) {
        auto* closing = qobject_cast<TendPackSale*>(&d);
        if (!closing)
            return int(QDialog::Rejected);
        auto* list = child<QComboBox>(d, "listFirms");
        preselected = list->currentData().toLongLong();
        if (choice == "cancel")
            return int(QDialog::Rejected);
        if (choice == "other client")
            list->setCurrentIndex(list->findText("Бус Експрес ЕООД"));
        // Pay now unless the row is the debt case. Printing is turned off so that no print preview
        // opens.
        child<QCheckBox>(d, "chkPayNow")->setChecked(choice != "debt");
        child<QCheckBox>(d, "chkPrint")->setChecked(false);
        // btnOK sets the dialog's result, and the runner returns it as the value of exec for the
        // window.
        click(d, "btnOK");
        return d.result();
    };
    click(*w, "btnRec");
    QCOMPARE(preselected, client_);

    if (choice == "cancel") {
        QVERIFY(w->isVisible());
        QCOMPARE(w->lineCount(), 2);
        QCOMPARE(rowCount(*db_, "tmpSales"), 2);
        // A cancelled closing dialog writes nothing anywhere and the lines stay held.
        for (const char* table : {"sprSales", "kasa", "payClient", "payNoFact", "pech"})
            QCOMPARE(rowCount(*db_, table), 0);
        return;
    }
    // When another client is chosen, every row is recorded on that client and the window's label
    // shows its name.
    const qint64 client = choice == "other client" ? otherClient_ : client_;
    const QString name = choice == "other client" ? "Бус Експрес ЕООД" : "Транс ООД";
    QVERIFY(!w->isVisible());
    QCOMPARE(w->result(), int(QDialog::Accepted));
    QCOMPARE(child<QLabel>(*w, "lbClient")->text(), name);
    QCOMPARE(rowCount(*db_, "tmpSales"), 0);
    // RazpNo 1 is the first number when sprSales is empty. Both lines share it, and the battery
    // line keeps its serial number in notes.
    QCOMPARE(rows(*db_, "SELECT idPart, Price, amnt, idClient, RazpNo, notes FROM sprSales "
                        "ORDER BY id"),
             (QList<QVariantList>{{filter_, 9.24, 2, client, 1, ""},
                                  {battery_, 142.5, 1, client, 1, "B-1"}}));
    // On credit the total becomes a payClient debt row and no cash row. Paid at once, it becomes a
    // kasa row carrying the session's user id 5.
    if (choice == "debt") {
        QCOMPARE(rowCount(*db_, "kasa"), 0);
        QCOMPARE(rows(*db_, "SELECT Suma, idVal, Notes, idName FROM payClient"),
                 (QList<QVariantList>{{160.98, 1, "От продажба рез. части ", client}}));
    } else {
        QCOMPARE(rowCount(*db_, "payClient"), 0);
        QCOMPARE(rows(*db_, "SELECT Suma, idVal, Notes, UserID FROM kasa"),
                 (QList<QVariantList>{{160.98, 1, "Продажба към " + name, 5}}));
    }
    // Either way, one payNoFact row gives the receipt number, today's date and the full 160.98.
    QCOMPARE(
        rows(*db_, "SELECT idClient, opis, suma FROM payNoFact"),
        (QList<QVariantList>{{client, "Резервни части по стокова разписка 1/" + today(), 160.98}}));
    // 2 x (9.24 - 6.00) + (142.50 - 100.00)
    QCOMPARE(rows(*db_, "SELECT idNote, idVal, round(Pech, 2) FROM pech"),
             (QList<QVariantList>{{0, 1, 48.98}}));
    // The stock was taken when the lines were added, not again.
    QCOMPARE(stockOf(*db_, filter_), 3);
    // Battery stock is 2 − 1 = 1. Like the filter's 3, it does not change when the sale is
    // recorded.
    QCOMPARE(stockOf(*db_, battery_), 1);
}

void TestGoodsReceiptWindow::closingDialogExplainsThePayment() {
    // Built directly with a client id; it opens with pay now and print both ticked, and lbMess
    // follows chkPayNow.
    TendPackSale d(*db_, otherClient_);
    QCOMPARE(child<QComboBox>(d, "listFirms")->currentText(), QString("Бус Експрес ЕООД"));
    QVERIFY(child<QCheckBox>(d, "chkPayNow")->isChecked());
    QVERIFY(child<QCheckBox>(d, "chkPrint")->isChecked());
    auto* lbMess = child<QLabel>(d, "lbMess");
    QCOMPARE(lbMess->text(), QString("Сумите по описа на продажбата ще бъдат записани в касата"));
    child<QCheckBox>(d, "chkPayNow")->setChecked(false);
    QCOMPARE(lbMess->text(), QString("Сумите по описа на продажбата ще бъдат записани като "
                                     "задължение на клиента"));
    // payNow() reflects the checkbox, so the caller reads the choice from the dialog.
    QVERIFY(!d.payNow());
    // A client no longer among the firms: the first firm is offered.
    TendPackSale unknown(*db_, 999);
    QCOMPARE(unknown.chosenClient()->name, QString("Бус Експрес ЕООД"));
    // The clients register opens from here; the list follows the firm it was left on.
    env_->responder().modalRunner = [&](QDialog& reg) {
        if (reg.objectName() != "TsmPeoples")
            return int(QDialog::Rejected);
        builders::client(*db_, {.name = "Авто Нова АД"});
        return int(QDialog::Rejected);
    };
    click(d, "BitBtn5");
    QVERIFY(child<QComboBox>(d, "listFirms")->findText("Авто Нова АД") >= 0);
}

void TestGoodsReceiptWindow::recordingWithoutConfirmedRatesRecordsNothing() {
    shell::Session session = builders::session(*db_);
    session.settings().setInt(*db_, shell::settingKeys::currency, 1);
    // A line in euros from before today (no rates of today yet).
    QVERIFY(!sales::addPendingLine(*db_, kStation,
                                   {.partId = filter_,
                                    .price = 5.0,
                                    .currency = store::kEur,
                                    .count = 1,
                                    .serial = {},
                                    .clientId = client_}));
    auto w = window(session);
    w->show();
    QCOMPARE(w->lineCount(), 1);
    // The lines wait under the parts list until it is put away.
    QVERIFY(!child<QPushButton>(*w, "btnRec")->isEnabled());
    click(*w, "btnHide");
    QVERIFY(child<QPushButton>(*w, "btnRec")->isEnabled());
    env_->responder().modalRunner = [&](QDialog& d) {
        if (!qobject_cast<TendPackSale*>(&d))
            return int(QDialog::Rejected);
        click(d, "btnOK");
        return d.result();
    };
    // The rates dialog that recording asks for is rejected.
    ModalAnswer<TsrCurrency> rates([](TsrCurrency* d) { d->reject(); });
    ModalAnswer<QPrintPreviewDialog> preview([](QPrintPreviewDialog* d) { d->reject(); });
    click(*w, "btnRec");
    QCOMPARE(rates.seen, 1);
    QCOMPARE(preview.seen, 0); // not printed either
    // Refusing the rates stops everything before printing: the window stays open and enabled, the
    // line is still held, and no row is written, not even in valcourse.
    QVERIFY(w->isVisible());
    QVERIFY(w->isEnabled());
    QCOMPARE(w->lineCount(), 1);
    QCOMPARE(rowCount(*db_, "tmpSales"), 1);
    for (const char* table : {"sprSales", "kasa", "payNoFact", "pech", "valcourse"})
        QCOMPARE(rowCount(*db_, table), 0);
}

// A workshop keeping leva only has no rates to type: a part it bought in dollars is valued at
// the latest rates known, as at the counter; with none known at all it is refused before anything
// is printed.
void TestGoodsReceiptWindow::aLevaOnlyWorkshopValuesForeignPartsAtTheLatestRates() {
    shell::Session session = builders::session(*db_);
    // Without foreign currencies the window never asks for rates, so the plug's dollar purchase
    // price must be valued from rates already stored.
    QVERIFY(!session.settings().foreignCurrencies());
    const qint64 plug = builders::part(
        *db_,
        {.name = "Свещ", .amount = 4, .inPrice = 10, .inCurrency = store::kUsd, .outPrice = 30});
    // Two plugs held at 30 leva each, the out price; their purchase price of 10 is in USD.
    QVERIFY(!sales::addPendingLine(*db_, kStation,
                                   {.partId = plug, .price = 30, .count = 2, .clientId = client_}));
    env_->responder().modalRunner = [&](QDialog& d) {
        if (!qobject_cast<TendPackSale*>(&d))
            return int(QDialog::Rejected);
        click(d, "btnOK"); // printing is ticked
        return d.result();
    };
    {
        auto w = window(session);
        w->show();
        click(*w, "btnHide");
        ModalAnswer<QPrintPreviewDialog> preview([](QPrintPreviewDialog* d) { d->reject(); });
        // With no rates stored at all, the receipt is refused before the preview opens, and the
        // line is kept.
        click(*w, "btnRec");
        QCOMPARE(preview.seen, 0);
        QCOMPARE(env_->responder().texts(),
                 QStringList{"Разписката съдържа части, купени във валута, а в програмата няма "
                             "въведени валутни курсове. Включете работата с валути в "
                             "настройките, въведете курсовете и опитайте отново."});
        QCOMPARE(rowCount(*db_, "sprSales"), 0);
        QCOMPARE(rowCount(*db_, "tmpSales"), 1);
    }
    env_->responder().messages.clear();
    // The only rates are 40 days old; they are used because they are the latest known.
    builders::rates(*db_, {.usd = 1.8, .day = QDate::currentDate().addDays(-40)});
    auto w = window(session);
    w->show();
    click(*w, "btnHide");
    PdfPrinting printing(env_->path("receipt.pdf"));
    click(*w, "btnRec");
    QCOMPARE(printing.answer.seen, 1);
    QCOMPARE(env_->responder().texts(), QStringList());
    // The profit is 24 leva, kept in the purchase currency at those rates: 24 / 1.8 = 13.33.
    QCOMPARE(rowCount(*db_, "tmpSales"), 0);
    // 2 x (30 - 10 x 1,80) лв. = 24 лв., in the dollars the part was bought in.
    QCOMPARE(rows(*db_, "SELECT amnt, profit, profitVal FROM sprSales"),
             (QList<QVariantList>{{2, 13.33, int(store::kUsd)}}));
}

void TestGoodsReceiptWindow::receiptIsPrintedBeforeItIsRecorded() {
    // Own firm data supplies the issuer line of the printed receipt.
    shell::saveOwnData(*db_, {.name = "Бренвик ООД",
                              .taxNumber = "1234567890",
                              .bulstat = "123456789",
                              .address = "София",
                              .representative = "Петър Петров",
                              .serviceName = "Автосервиз Бренвик",
                              .serviceAddress = "София, ул. Искър 3",
                              .servicePhones = "02 123 456"});
    // An earlier receipt took number 6.
    db_->exec("INSERT INTO sprSales (idPart, Data, Price, idVal, amnt, RazpNo) "
              "VALUES (:p, '2024-01-01', 1, 1, 1, 6)",
              {{"p", filter_}});
    shell::Session session = builders::session(*db_);
    auto w = window(session);
    w->show();
    // Nothing to print without lines.
    const QString empty = env_->path("empty.pdf");
    {
        PdfPrinting printing(empty);
        // With no lines, mnPrint opens no preview. The short wait gives a queued preview time to
        // show up if one were going to.
        child<QAction>(*w, "mnPrint")->trigger();
        QTest::qWait(60);
        QCOMPARE(printing.answer.seen, 0);
    }
    sell(*w, filter_, 2);
    sell(*w, battery_);

    // Starts at -1 so that a print that never happens cannot pass as 1.
    int salesAtPrinting = -1;
    // Counts sprSales rows at the moment of printing, to show the receipt is drawn before its
    // lines are recorded.
    PdfPrinting printing(env_->path("receipt.pdf"),
                         [&] { salesAtPrinting = rowCount(*db_, "sprSales"); });
    env_->responder().modalRunner = [&](QDialog& d) {
        if (!qobject_cast<TendPackSale*>(&d))
            return int(QDialog::Rejected);
        click(d, "btnOK"); // printing is ticked
        return d.result();
    };
    click(*w, "btnRec");
    QCOMPARE(printing.answer.seen, 1);
    // Only the row inserted above exists while printing. Afterwards the new lines carry 6 + 1 = 7,
    // the next after the highest RazpNo.
    QCOMPARE(salesAtPrinting, 1); // only the earlier receipt's line
    QCOMPARE(rows(*db_, "SELECT DISTINCT RazpNo FROM sprSales WHERE RazpNo > 6"),
             (QList<QVariantList>{{7}}));

    // The text must contain the title, the number with today's date, the issuer with firm and
    // service names, the recipient, both parts, the serial, the line sums and the total of 160.98.
    const QString text = pdfText(printing.path);
    for (const QString& expected :
         {QString("СТОКОВА РАЗПИСКА"), "No: 7/" + today(),
          QString("Издател: Бренвик ООД; Автосервиз Бренвик"), QString("Получател: Транс ООД"),
          QString("Филтър масло"), QString("Акумулатор 60Ah"), QString("B-1"), QString("18,48"),
          QString("142,50"), QString("Общо: 160,98 лв.")})
        QVERIFY2(text.contains(expected), qPrintable(expected + "\n" + text));
    // Issuer and recipient at the left, the title centred above them.
    const auto indent = [&text](const QString& what) {
        return text.split('\n').filter(what).value(0).indexOf(what);
    };
    // The issuer starts at less than half the title's column, so the title sits further right,
    // centred, while issuer and recipient line up at the left.
    QVERIFY2(indent("Издател:") < indent("СТОКОВА РАЗПИСКА") / 2, qPrintable(text));
    QCOMPARE(indent("Получател:"), indent("Издател:"));
}

void TestGoodsReceiptWindow::aNumberTakenWhileItPrintsIsReported() {
    shell::Session session = builders::session(*db_);
    auto w = window(session);
    w->show();
    sell(*w, filter_, 2);
    auto other = env_->otherWorkstation();
    // Another workstation records receipt 1 while this one's preview is open.
    PdfPrinting printing(env_->path("receipt.pdf"), [&] {
        other->exec("INSERT INTO saleReceipts (RazpNo, Data, idClient) VALUES (1, :d, 0)",
                    {{"d", QDate::currentDate()}});
    });
    env_->responder().modalRunner = [&](QDialog& d) {
        if (!qobject_cast<TendPackSale*>(&d))
            return int(QDialog::Rejected);
        click(d, "btnOK");
        return d.result();
    };
    click(*w, "btnRec");
    QCOMPARE(printing.answer.seen, 1);
    QVERIFY(pdfText(printing.path).contains("No: 1/" + today()));
    // All lines are stored under 2, not under the printed 1.
    QCOMPARE(rows(*db_, "SELECT DISTINCT RazpNo FROM sprSales"), (QList<QVariantList>{{2}}));
    // One warning states both numbers, so the paper copy can be corrected by hand.
    QCOMPARE(env_->responder().texts(),
             QStringList{"Стоковата разписка е записана с номер 2, а на отпечатаната стои номер "
                         "1: междувременно друго работно място записа разписка. Поправете "
                         "номера на хартията."});
}

void TestGoodsReceiptWindow::unfinishedSaleIsResumedAfterARestart() {
    {
        shell::Session session = builders::session(*db_);
        auto w = window(session);
        sell(*w, filter_, 2);
        sell(*w, battery_);
        // The program ends without the window being closed.
    }
    // Another workstation's line is not this one's business.
    QVERIFY(!sales::addPendingLine(*db_, "ws-2", {.partId = filter_, .price = 9.0, .count = 1}));
    // The first connection is dropped, and a fresh connection acts as the restarted program.
    db_.reset();

    auto restarted = env_->otherWorkstation();
    shell::Session session = builders::session(*restarted);
    QString client;
    QString discount;
    QStringList shownParts;
    env_->responder().modalRunner = [&](QDialog& d) {
        auto* w = qobject_cast<TfrmPackSale*>(&d);
        if (!w)
            return int(QDialog::Rejected);
        client = child<QLabel>(d, "lbClient")->text();
        discount = child<QLineEdit>(d, "eProc")->text();
        for (int r = 0; r < w->lineCount(); ++r)
            shownParts << lineValue(*w, r, "Означение").toString();
        return int(QDialog::Rejected);
    };
    // resumeReceiptSale finds this station's pending lines and opens the window on them, with the
    // client and discount they were stored with. The ws-2 line is not shown.
    sales::resumeReceiptSale(nullptr, *restarted, session);
    QCOMPARE(client, QString("Транс ООД"));
    QCOMPARE(discount, QString("5,00 %"));
    QCOMPARE(shownParts, (QStringList{"Филтър масло", "Акумулатор 60Ah"}));
    // Still held: 5 - 2 - 1 filters, one battery.
    QCOMPARE(stockOf(*restarted, filter_), 2);
    QCOMPARE(stockOf(*restarted, battery_), 1);

    // Nothing pending: nothing opens.
    sales::releasePendingLines(*restarted, "ws");
    client.clear();
    sales::resumeReceiptSale(nullptr, *restarted, session);
    QVERIFY(client.isEmpty());
}

void TestGoodsReceiptWindow::commandChoosesTheClientFirst() {
    shell::Session session = builders::session(*db_);
    QStringList opened;
    QString client;
    QString discount;
    // Controls whether the firm chooser is accepted or cancelled in the next run.
    bool chooseFirm = true;
    // Records the object name of each modal dialog. The firm chooser picks the other client; the
    // sale window only has its client and discount read and is then rejected.
    env_->responder().modalRunner = [&](QDialog& d) {
        opened << d.objectName();
        if (qobject_cast<TfrmIzbFirm*>(&d)) {
            if (!chooseFirm)
                return int(QDialog::Rejected);
            auto* list = child<QComboBox>(d, "listFirms");
            list->setCurrentIndex(list->findText("Бус Експрес ЕООД"));
            return int(QDialog::Accepted);
        }
        client = child<QLabel>(d, "lbClient")->text();
        discount = child<QLineEdit>(d, "eProc")->text();
        return int(QDialog::Rejected);
    };
    // The chooser comes first, then the window opens with the chosen client's own 10 % discount.
    QVERIFY(sales::startReceiptSale(nullptr, *db_, session));
    QCOMPARE(opened, (QStringList{"TfrmIzbFirm", "TfrmPackSale"}));
    QCOMPARE(client, QString("Бус Експрес ЕООД"));
    QCOMPARE(discount, QString("10,00 %"));

    // The chooser cancelled: no sale.
    opened.clear();
    chooseFirm = false;
    // A cancelled chooser returns false and opens nothing else.
    QVERIFY(!sales::startReceiptSale(nullptr, *db_, session));
    QCOMPARE(opened, QStringList{"TfrmIzbFirm"});

    // Without client firms the user is told and nothing opens.
    opened.clear();
    db_->exec("DELETE FROM firms");
    // With no firms at all, one message is shown and no dialog opens.
    QVERIFY(!sales::startReceiptSale(nullptr, *db_, session));
    QVERIFY(opened.isEmpty());
    QCOMPARE(env_->responder().messages.size(), 1);
    QVERIFY(env_->responder().messages.first().text.startsWith("Няма въведени фирми-клиенти"));
}

void TestGoodsReceiptWindow::searchNarrowsThePartsInStock() {
    shell::Session session = builders::session(*db_);
    // A battery type with no stock: it matches the search text but must not be listed.
    builders::part(*db_, {.name = "Акумулатор 45Ah", .type = "Акумулатори"}); // none in stock
    auto w = window(session);
    w->hideNomenclature();
    // mnSearch shows the list in search mode. While searching, adding, hiding and the lines are
    // all disabled.
    child<QAction>(*w, "mnSearch")->trigger();
    QVERIFY(w->nomenclatureShown());
    QVERIFY(w->partsList()->isSearching());
    QVERIFY(!child<QPushButton>(*w, "btnAdd")->isEnabled());
    QVERIFY(!child<QPushButton>(*w, "btnHide")->isEnabled());
    QVERIFY(!child<QWidget>(*w, "grSale")->isEnabled());
    // Search text with a trailing asterisk, run with btnSpr.
    child<QLineEdit>(*w, "searchStr")->setText("акумулатор*");
    click(*w, "btnSpr");
    QVERIFY(!w->partsList()->isSearching());
    QVERIFY(w->nomenclatureShown());
    QVERIFY(child<QPushButton>(*w, "btnAdd")->isEnabled());
    // Only the battery in stock.
    QCOMPARE(w->partsList()->grid()->model()->rowCount(), 1);
    QCOMPARE(w->partsList()->currentPartId(), std::optional<qint64>(battery_));
    // The parts list command goes back to every part in stock.
    child<QAction>(*w, "tbNom")->trigger();
    QVERIFY(w->partsList()->isBroad());
    QCOMPARE(w->partsList()->grid()->model()->rowCount(), 2);
}

void TestGoodsReceiptWindow::barcodes() {
    shell::Session session = builders::session(*db_);
    // A barcode that is known but has no stock behind it.
    builders::part(*db_, {.name = "Крушка", .barcode = "3800333"}); // none in stock
    auto w = window(session);
    // Unknown, and known but not in stock.
    for (const QString& code : {QString("9999999"), QString("3800333")}) {
        env_->responder().clear();
        w->handleBarcode(code);
        QVERIFY(!w->salePanelShown());
        QCOMPARE(env_->responder().texts(),
                 QStringList{"Този баркод не е намерен в наличните части!"});
        QCOMPARE(env_->responder().messages.first().caption, QString("Съобщение"));
        QCOMPARE(env_->responder().messages.first().icon, ui::MessageIcon::Warning);
    }
    env_->responder().clear();
    // A part in the list: focused and offered for sale, also with the parts list put away.
    w->hideNomenclature();
    // A code of a listed part focuses it and opens the sale panel, even with the list hidden.
    w->handleBarcode("3800111");
    QVERIFY(w->salePanelShown());
    QCOMPARE(w->partsList()->currentPartId(), std::optional<qint64>(filter_));
    // F2 brings the parts list only while the toolbar can be used.
    child<QAction>(*w, "F2")->trigger();
    QVERIFY(!w->nomenclatureShown());
    // A code while the panel is open changes nothing.
    w->handleBarcode("3800222");
    w->handleBarcode("9999999");
    QCOMPARE(w->partsList()->currentPartId(), std::optional<qint64>(filter_));
    QCOMPARE(child<QDoubleSpinBox>(*w, "ePrice")->value(), 9.24);
    QVERIFY(env_->responder().messages.isEmpty());
    click(*w, "btnCancel");
    // After cancelling, F2 works again and shows the list.
    child<QAction>(*w, "F2")->trigger();
    QVERIFY(w->nomenclatureShown());
    // A part in stock but not in the list shown: the list is narrowed to it.
    w->partsList()->loadRestricted({"id = :only", {{"only", filter_}}});
    w->handleBarcode("3800222");
    QVERIFY(w->salePanelShown());
    QCOMPARE(w->partsList()->currentPartId(), std::optional<qint64>(battery_));
    QVERIFY(!w->partsList()->isBroad());
    QVERIFY(env_->responder().messages.isEmpty());
}

void TestGoodsReceiptWindow::otherWorkstationsLinesAreReleasedOnlyAfterTheQuestion() {
    shell::Session session = builders::session(*db_);
    auto w = window(session);
    // mnRelease frees lines that other stations hold.
    auto* mnRelease = child<QAction>(*w, "mnRelease");
    QVERIFY(!mnRelease->isEnabled()); // nobody else holds anything
    sell(*w, filter_, 1);
    // Lines of this station do not enable it.
    QVERIFY(!mnRelease->isEnabled()); // our own line does not count

    // ws-2 holds 2 filters and ws-3 both battery units, leaving filter stock at 5 − 1 − 2 = 2.
    QVERIFY(!sales::addPendingLine(*db_, "ws-2", {.partId = filter_, .price = 9.0, .count = 2}));
    QVERIFY(
        !sales::addPendingLine(*db_, "ws-3", {.partId = battery_, .price = 150, .serial = "B-2"}));
    QVERIFY(
        !sales::addPendingLine(*db_, "ws-3", {.partId = battery_, .price = 150, .serial = "B-1"}));
    // The menu's enabled state is read again when the list is shown or hidden, not at the moment
    // other stations add lines.
    w->showNomenclature();
    w->hideNomenclature();
    QVERIFY(mnRelease->isEnabled());

    // Answering no leaves all 4 lines and the stock untouched.
    env_->responder().answers << false;
    mnRelease->trigger();
    QCOMPARE(env_->responder().questions.size(), 1);
    const QString question = env_->responder().questions.first();
    // The question counts 3 lines on 2 other workstations.
    QVERIFY2(question.contains("3 реда") && question.contains("2 други работни места") &&
                 question.contains("в момента се продава"),
             qPrintable(question));
    QCOMPARE(rowCount(*db_, "tmpSales"), 4);
    QCOMPARE(stockOf(*db_, filter_), 2);

    env_->responder().answers << true;
    mnRelease->trigger();
    // Answering yes frees only the other stations' lines: filters go back to 2 + 2 = 4, and both
    // serial numbers are free again.
    QCOMPARE(rows(*db_, "SELECT station FROM tmpSales"), (QList<QVariantList>{{kStation}}));
    QCOMPARE(stockOf(*db_, filter_), 4);
    QCOMPARE(warehouse::serialNumbersOf(*db_, battery_).size(), 2);
    QVERIFY(!mnRelease->isEnabled());
    QCOMPARE(w->lineCount(), 1);
}

// Parts deleted on another workstation (as the clearing of the nomenclature did while a sale was
// open): the window goes on, says what happened, and can still be left.
void TestGoodsReceiptWindow::partsDeletedElsewhereDoNotEndTheSale() {
    shell::Session session = builders::session(*db_);
    auto w = window(session);
    w->show();
    sell(*w, filter_, 2);
    sell(*w, battery_);
    // A part added after the window opened; reload is needed before it can be picked.
    const qint64 oil = builders::part(*db_, {.name = "Масло 5W30", .amount = 4, .outPrice = 20});
    w->showNomenclature();
    w->partsList()->reload();
    QVERIFY(w->partsList()->selectPart(oil));
    click(*w, "btnAdd");
    QVERIFY(w->salePanelShown());
    auto other = env_->otherWorkstation();
    // The other connection deletes every serial number and every part while the panel is open.
    other->exec("DELETE FROM PartSN");
    other->exec("DELETE FROM parts");

    // Confirming finds the part gone: the panel closes with the warning, and the existing lines
    // are left as they were.
    click(*w, "CorelButton1");
    QVERIFY(!w->salePanelShown());
    QCOMPARE(env_->responder().texts(),
             QStringList{"Частта вече я няма в номенклатурата: междувременно е изтрита от друго "
                         "работно място. Нищо не е променено."});
    QCOMPARE(w->lineCount(), 2);
    QCOMPARE(rowCount(*db_, "tmpSales"), 2);

    // A line of a part that is gone is removed: there is no stock to put it back into.
    env_->responder().clear();
    w->hideNomenclature();
    // Deleting the battery line only drops it, because there is no part left to return stock to.
    w->linesGrid()->selectRow(1);
    click(*w, "btnDel");
    QCOMPARE(w->lineCount(), 1);
    QCOMPARE(rowCount(*db_, "tmpSales"), 1);
    // Leaving still works: the lines are deleted without any further message.
    env_->responder().answers << true;
    click(*w, "btnClose");
    QVERIFY(!w->isVisible());
    QCOMPARE(rowCount(*db_, "tmpSales"), 0);
    QVERIFY(env_->responder().messages.isEmpty());
    QCOMPARE(rowCount(*db_, "parts"), 0);
    QCOMPARE(rowCount(*db_, "PartSN"), 0);
}

void TestGoodsReceiptWindow::linesReleasedElsewhereAreNeitherPrintedNorRecorded_data() {
    // Each row sets when another station frees lines, whether it frees all of them or the
    // battery's only, and whether printing is ticked.
    QTest::addColumn<QString>("when"); // "closing" or "printing"
    QTest::addColumn<bool>("all");     // every line, or the battery's only
    QTest::addColumn<bool>("print");
    QTest::newRow("all, during the closing dialog") << "closing" << true << true;
    QTest::newRow("one, during the closing dialog") << "closing" << false << true;
    QTest::newRow("all, during the closing dialog, no printing") << "closing" << true << false;
    QTest::newRow("all, while the receipt prints") << "printing" << true << true;
    QTest::newRow("one, while the receipt prints") << "printing" << false << true;
}

void TestGoodsReceiptWindow::linesReleasedElsewhereAreNeitherPrintedNorRecorded() {
    QFETCH(QString, when);
    QFETCH(bool, all);
    QFETCH(bool, print);
    shell::Session session = builders::session(*db_);
    auto w = window(session);
    w->show();
    sell(*w, filter_, 2);
    sell(*w, battery_);
    auto other = env_->otherWorkstation();
    // When all is set, acting as ws-2 and releasing other stations' lines frees exactly this
    // window's 2 lines. Otherwise only the battery line is removed, by its id, under this station.
    // A failed check inside the lambda returns from it only.
    const auto release = [&] {
        if (all) {
            QCOMPARE(sales::releaseOtherStationsLines(*other, "ws-2"), 2);
            return;
        }
        const qint64 line =
            other->scalar("SELECT id FROM tmpSales WHERE idPart = :p", {{"p", battery_}})
                .toLongLong();
        QVERIFY(sales::removePendingLine(*other, kStation, line));
    };
    // Frees the lines at print time, but only in the printing rows.
    PdfPrinting printing(env_->path("receipt.pdf"), [&] {
        if (when == "printing")
            release();
    });
    // In the closing rows the lines are freed while the closing dialog is still open, before OK is
    // pressed.
    env_->responder().modalRunner = [&](QDialog& d) {
        if (!qobject_cast<TendPackSale*>(&d))
            return int(QDialog::Rejected);
        child<QCheckBox>(d, "chkPrint")->setChecked(print);
        if (when == "closing")
            release();
        click(d, "btnOK");
        return d.result();
    };
    click(*w, "btnRec");

    // The window stays open with one warning. Its text depends on whether the receipt was already
    // printed.
    QVERIFY(w->isVisible());
    QCOMPARE(printing.answer.seen, when == "printing" ? 1 : 0);
    QCOMPARE(env_->responder().messages.size(), 1);
    QCOMPARE(env_->responder().messages.at(0).icon, ui::MessageIcon::Warning);
    QCOMPARE(env_->responder().texts().at(0),
             when == "printing"
                 ? QString("Стоковата разписка е отпечатана, но не е записана: докато се "
                           "печаташе, друго работно място освободи редове от продажбата и върна "
                           "частите им в наличност. Унищожете отпечатаната разписка, прегледайте "
                           "описа на продажбата и опитайте отново.")
                 : QString("Докато продажбата се записваше, друго работно място освободи редове "
                           "от нея и върна частите им в наличност. Стоковата разписка не е "
                           "отпечатана и не е записана. Прегледайте описа на продажбата и "
                           "опитайте отново."));
    // Nothing is recorded, not even the saleReceipts number.
    for (const char* table : {"sprSales", "saleReceipts", "kasa", "payClient", "payNoFact", "pech"})
        QVERIFY2(rowCount(*db_, table) == 0, table);
    // The lines left are shown, still held for this sale.
    QCOMPARE(w->lineCount(), all ? 0 : 1);
    QCOMPARE(rowCount(*db_, "tmpSales"), all ? 0 : 1);
    QCOMPARE(stockOf(*db_, battery_), 2);
    QCOMPARE(stockOf(*db_, filter_), all ? 5 : 3);
}

// Makes main with an application object for the widgets. The moc include follows because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestGoodsReceiptWindow)
#include "test_goods_receipt_window.moc"
