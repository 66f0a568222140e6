/*
 * Drives the TsrParts window and the two name-register windows, TsrType and TsrPartMarka, by
 * finding their widgets through object names. Each test checks saved rows in the database, message
 * texts and questions caught by the environment's responder, focus, and whether an edit panel is
 * open. init seeds one type, one maker and two parts: Диск with stock 2 and barcode 3800, and
 * Накладки with barcode 4000. Modal windows are handled by ModalAnswer callbacks that act inside
 * the window while it is open, and answer.seen counts how often that happened.
 */
#include "support/builders.h"
#include "support/table_reading.h"
#include "support/test_environment.h"
#include "support/widget_access.h"
#include "warehouse/name_register_window.h"
#include "warehouse/parts_list_panel.h"
#include "warehouse/parts_window.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace testing;
using warehouse::WarehouseSettings;

namespace {

// Selects a combo entry by its visible text; qFatal aborts the whole run when the text is absent,
// so data rows may only name entries that exist.
void choose(QComboBox* box, const QString& text) {
    const int index = box->findText(text);
    if (index < 0)
        qFatal("no such item");
    box->setCurrentIndex(index);
}

// Counts the rows in the grid's model, that is, what the list currently shows, which can be fewer
// than the rows in the parts table.
int rowsShown(TsrParts& w) {
    return w.partsList()->grid()->model()->rowCount();
}

} // namespace

class TestPartsWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void newPartIsCheckedAndSaved_data();
    void newPartIsCheckedAndSaved();
    void editedPartKeepsItsStock();
    void keyFiltersDropOtherCharacters();
    void searchPanel();
    void scannedCodeOfPartNotInListAsksToCreate();
    void scannedCodeInRestrictedListFindsThePart();
    void scannedCodeFillsTheBarcodeWhileEditing();
    void typesWindowSavesUniqueNamesAndHandsOverTheChoice();
    void namesWindowsLeaveThePartAsItWasUnlessAnEntryIsChosen_data();
    void namesWindowsLeaveThePartAsItWasUnlessAnEntryIsChosen();
    void savedNameClosesThePanelOnItsRow();
    void escapeClosesTheNamePanel_data();
    void escapeClosesTheNamePanel();

private:
    std::unique_ptr<TestEnvironment> env_;
    std::unique_ptr<store::Database> db_;
    // Id of the seeded "Спирачки" type, used by escapeClosesTheNamePanel to put that entry under
    // edit.
    qint64 type_ = 0;
    qint64 maker_ = 0;
};

void TestPartsWindow::init() {
    env_ = std::make_unique<TestEnvironment>();
    db_ = env_->newDatabase();
    type_ = builders::partType(*db_, "Спирачки");
    maker_ = builders::partMaker(*db_, "Bosch");
    builders::part(
        *db_,
        {.name = "Диск", .type = "Спирачки", .maker = "Bosch", .barcode = "3800", .amount = 2});
    builders::part(*db_,
                   {.name = "Накладки", .type = "Спирачки", .maker = "Bosch", .barcode = "4000"});
}

void TestPartsWindow::cleanup() {
    db_.reset();
    env_.reset();
}

void TestPartsWindow::newPartIsCheckedAndSaved_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("maker");
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // Blanks around the name must be trimmed before saving, because the success branch looks up
    // the stored name as "Барабан"; after a successful save, focus returns to btnIns.
    QTest::newRow("saved") << " Барабан "
                           << "Спирачки"
                           << "Bosch"
                           << "5000"
                           << ""
                           << "btnIns";
    // In each failing row the last column names the field that should hold focus after the
    // warning, so the user lands on the value to correct.
    QTest::newRow("no designation") << ""
                                    << "Спирачки"
                                    << "Bosch"
                                    << ""
                                    << "Моля въведете обозначение за частта!"
                                    << "dbPart";
    QTest::newRow("no type") << "Барабан"
                             << ""
                             << "Bosch"
                             << ""
                             << "Моля въведете тип за частта!"
                             << "LookType";
    QTest::newRow("no maker") << "Барабан"
                              << "Спирачки"
                              << ""
                              << ""
                              << "Моля въведете марка (производител) за частта!"
                              << "lookMarka";
    // 4000 is the barcode of Накладки, so the new part is refused for reusing it.
    QTest::newRow("barcode of another part") << "Барабан"
                                             << "Спирачки"
                                             << "Bosch"
                                             << "4000"
                                             << "Такъв баркод вече е въведен!"
                                             << "dbBarcode";
    // Same maker, type and name as the seeded Диск; the warning text puts maker, type and name in
    // that order.
    QTest::newRow("same part") << "Диск"
                               << "Спирачки"
                               << "Bosch"
                               << ""
                               << "Bosch Спирачки Диск вече е въведен!"
                               << "dbPart";
}

void TestPartsWindow::newPartIsCheckedAndSaved() {
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QString, maker);
    QFETCH(QString, barcode);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TsrParts w(*db_, WarehouseSettings{});
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    click(w, "btnIns");
    QVERIFY(w.isEditing());
    QVERIFY(!child<QPushButton>(w, "btnIns")->isEnabled());
    QVERIFY(!child<QAction>(w, "mnExit")->isEnabled());
    child<QLineEdit>(w, "dbPart")->setText(name);
    choose(child<QComboBox>(w, "LookType"), type);
    choose(child<QComboBox>(w, "lookMarka"), maker);
    child<QLineEdit>(w, "dbBarcode")->setText(barcode);
    click(w, "btnRec");
    // An empty expected message selects the success branch: no message at all, edit mode left, a
    // third row stored and shown.
    if (message.isEmpty()) {
        QVERIFY(env_->responder().messages.isEmpty());
        QVERIFY(!w.isEditing());
        QCOMPARE(rowCount(*db_, "parts"), 3);
        QCOMPARE(db_->scalar("SELECT Part FROM parts WHERE barcode = '5000'").toString(),
                 QString("Барабан"));
        QCOMPARE(rowsShown(w), 3);
    } else {
        QCOMPARE(env_->responder().texts(), QStringList{message});
        QCOMPARE(env_->responder().messages.first().caption, QString("Внимание"));
        QVERIFY(w.isEditing());
        QCOMPARE(rowCount(*db_, "parts"), 2);
        click(w, "btnExit"); // refused while the panel is open (the button is disabled, too)
        // Closing the window is refused too while the edit panel is open, so the window must stay
        // visible.
        w.close();
        QVERIFY(w.isVisible());
    }
    // Checked in both branches: after a save or after a warning, focus ends on the widget named in
    // the row.
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
}

void TestPartsWindow::editedPartKeepsItsStock() {
    TsrParts w(*db_, WarehouseSettings{});
    // Id 1 is Диск, the first part init creates; it has stock 2, which must survive the edit.
    QVERIFY(w.partsList()->selectPart(1));
    click(w, "btnEdit");
    QCOMPARE(child<QLineEdit>(w, "dbPart")->text(), QString("Диск"));
    click(w, "btnRec"); // unchanged: its own barcode and name do not count against it
    QVERIFY(env_->responder().messages.isEmpty());
    QVERIFY(!w.isEditing());
    click(w, "btnEdit");
    child<QLineEdit>(w, "dbPart")->setText("Диск вентилиран");
    // After renaming, the row keeps its id and amount, and no new row appears, so the edit updates
    // the part in place.
    click(w, "btnRec");
    QCOMPARE(db_->scalar("SELECT Part FROM parts WHERE id = 1").toString(),
             QString("Диск вентилиран"));
    QCOMPARE(stockOf(*db_, 1), 2);
    QCOMPARE(rowCount(*db_, "parts"), 2);
}

void TestPartsWindow::keyFiltersDropOtherCharacters() {
    TsrParts w(*db_, WarehouseSettings{});
    click(w, "btnIns");
    auto* partNo = child<QLineEdit>(w, "ePartNo");
    // The part-number field keeps digits, capital letters, '-', '.', '/' and blanks, and drops
    // lower-case letters and '_': "ab-12.3/X _Z" becomes "-12.3/X Z".
    QTest::keyClicks(partNo, "ab-12.3/X _Z");
    QCOMPARE(partNo->text(), QString("-12.3/X Z"));
    auto* barcode = child<QLineEdit>(w, "dbBarcode");
    // The barcode field keeps digits, capital letters and '-', drops blanks, lower case, '.' and
    // '/', and stops taking input at 13 characters: "38-00B" plus "1234567" makes 13, so "890" is
    // lost.
    QTest::keyClicks(barcode, "38-00 a.B/1234567890");
    QCOMPARE(barcode->text(), QString("38-00B1234567")); // 13 at most
}

void TestPartsWindow::searchPanel() {
    TsrParts w(*db_, WarehouseSettings{});
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(rowsShown(w), 2);
    // While the search panel is open, inserting and the grid are disabled, so the list cannot
    // change underneath the search.
    child<QAction>(w, "mnSearch")->trigger();
    QVERIFY(!child<QPushButton>(w, "btnIns")->isEnabled());
    QVERIFY(!w.partsList()->grid()->isEnabled());
    // No box ticked: only the focus moves.
    child<QCheckBox>(w, "chk1")->setChecked(false);
    child<QLineEdit>(w, "searchStr")->setText("Диск");
    click(w, "btnSpr");
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("chk1"));
    QCOMPARE(rowsShown(w), 2);
    // One box: a restricted list, panel hidden, browsing again.
    child<QCheckBox>(w, "chk1")->setChecked(true);
    click(w, "btnSpr");
    QCOMPARE(rowsShown(w), 1);
    QVERIFY(!w.partsList()->isBroad());
    QVERIFY(!w.partsList()->isSearching());
    QVERIFY(child<QPushButton>(w, "btnIns")->isEnabled());
    // Nothing found: the panel stays, keeps the text and says why, with the wildcard's hint.
    child<QAction>(w, "mnSearch")->trigger();
    QCOMPARE(child<QLineEdit>(w, "searchStr")->placeholderText(),
             QString("* замества произволен текст"));
    child<QLineEdit>(w, "searchStr")->setText("дис"); // a plain word is the whole name
    click(w, "btnSpr");
    QVERIFY(w.partsList()->isSearching());
    QCOMPARE(child<QLineEdit>(w, "searchStr")->text(), QString("дис"));
    QVERIFY(child<QLabel>(w, "lbNotFound")->isVisible());
    // The not-found label suggests the typed word wrapped in stars, since a bare word must match a
    // whole name.
    QVERIFY(child<QLabel>(w, "lbNotFound")->text().contains("*дис*"));
    // Empty text: the broad list of parts in stock.
    child<QLineEdit>(w, "searchStr")->clear();
    click(w, "btnSpr");
    QVERIFY(!child<QLabel>(w, "lbNotFound")->isVisible());
    QVERIFY(w.partsList()->isBroad());
    QVERIFY(w.partsList()->broadInStockOnly());
    // The broad list shows only parts in stock, which is Диск alone, because Накладки was built
    // without an amount.
    QCOMPARE(rowsShown(w), 1);
}

void TestPartsWindow::scannedCodeOfPartNotInListAsksToCreate() {
    TsrParts w(*db_, WarehouseSettings{});
    // The broad list of parts in stock does not hold "Накладки".
    child<QAction>(w, "mnSearch")->trigger();
    // An empty search gives the broad in-stock list, which leaves Накладки out, so its barcode
    // 4000 is not in the list.
    click(w, "btnSpr");
    QVERIFY(w.partsList()->broadInStockOnly());
    // Queues a Yes for the question, so the window starts a new part with the scanned code already
    // in the barcode field.
    env_->responder().answers << true;
    w.handleBarcode("4000");
    QCOMPARE(env_->responder().questions,
             QStringList{"Този баркод не е намерен, желаете ли\nда създадете нов артикул с този "
                         "баркод?"});
    QVERIFY(w.isEditing());
    QCOMPARE(child<QLineEdit>(w, "dbBarcode")->text(), QString("4000"));
    child<QLineEdit>(w, "dbPart")->setText("Нова");
    choose(child<QComboBox>(w, "LookType"), "Спирачки");
    choose(child<QComboBox>(w, "lookMarka"), "Bosch");
    click(w, "btnRec");
    // Saving still fails, because 4000 belongs to Накладки in the table even though that part is
    // not in the list.
    QCOMPARE(env_->responder().texts(), QStringList{"Такъв баркод вече е въведен!"});
    // Answering No leaves the list alone.
    click(w, "btnCancel");
    // Clears the messages and questions so far, so the count below covers only the scan of 9999;
    // no answer is queued for it this time.
    env_->responder().clear();
    w.handleBarcode("9999");
    QCOMPARE(env_->responder().questions.size(), 1);
    QVERIFY(!w.isEditing());
}

void TestPartsWindow::scannedCodeInRestrictedListFindsThePart() {
    TsrParts w(*db_, WarehouseSettings{});
    // Both parts are in the starting list, so scanning 4000 only moves the current row to part 2
    // and asks nothing.
    w.handleBarcode("4000"); // in the broad list: focused
    QCOMPARE(w.partsList()->currentPartId(), std::optional<qint64>(2));
    child<QAction>(w, "mnSearch")->trigger();
    child<QLineEdit>(w, "searchStr")->setText("Диск");
    click(w, "btnSpr");
    QCOMPARE(rowsShown(w), 1);
    w.handleBarcode("4000"); // not in the search result: the whole table is asked
    QVERIFY(env_->responder().questions.isEmpty());
    QCOMPARE(rowsShown(w), 1);
    // The list still shows one row, yet part 2 becomes current, and no question is asked, because
    // the code was found in the table.
    QCOMPARE(w.partsList()->currentPartId(), std::optional<qint64>(2));
    w.handleBarcode("7777"); // nowhere
    QCOMPARE(env_->responder().questions.size(), 1);
}

void TestPartsWindow::scannedCodeFillsTheBarcodeWhileEditing() {
    TsrParts w(*db_, WarehouseSettings{});
    click(w, "btnEdit");
    // While a part is being edited, a scanned code fills the barcode field in full, 13 digits
    // here, and no question is asked.
    w.handleBarcode("1234567890123");
    QCOMPARE(child<QLineEdit>(w, "dbBarcode")->text(), QString("1234567890123"));
    QVERIFY(env_->responder().questions.isEmpty());
}

void TestPartsWindow::typesWindowSavesUniqueNamesAndHandsOverTheChoice() {
    TsrParts w(*db_, WarehouseSettings{});
    click(w, "btnIns");
    // Runs inside the types window that Button1 opens. It enters the seeded type again with blanks
    // around it, which must be refused as a duplicate after trimming, then saves a new type and
    // exits, which passes that type back to the part.
    ModalAnswer<TsrType> answer([this](TsrType* types) {
        QVERIFY(types->isEditing()); // opens with a new entry started
        child<QLineEdit>(*types, "dbType")->setText(" Спирачки ");
        click(*types, "btnRec");
        if (env_->responder().texts() != QStringList{"Такъв вид вече е въведен!"})
            qWarning("duplicate type accepted");
        child<QLineEdit>(*types, "dbType")->setText(" Ходова ");
        click(*types, "btnRec");
        click(*types, "btnExit");
    });
    click(w, "Button1");
    QCOMPARE(answer.seen, 1);
    QCOMPARE(env_->responder().texts(), QStringList{"Такъв вид вече е въведен!"});
    QCOMPARE(env_->responder().messages.first().caption, QString("Грешка"));
    // Two type rows: the seeded "Спирачки" and the new "Ходова"; the refused duplicate added
    // nothing.
    QCOMPARE(rowCount(*db_, "typeParts"), 2);
    QCOMPARE(child<QComboBox>(w, "LookType")->currentText(), QString("Ходова"));
}

void TestPartsWindow::namesWindowsLeaveThePartAsItWasUnlessAnEntryIsChosen_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("newPart");
    QTest::addColumn<QString>("chosen"); // the entry clicked in the window; none: cancelled
    QTest::addColumn<QString>("kept");
    QTest::newRow("types cancelled") << "Button1"
                                     << "LookType" << false << ""
                                     << "Спирачки";
    QTest::newRow("makers cancelled") << "btnAddMarka"
                                      << "lookMarka" << false << ""
                                      << "Bosch";
    QTest::newRow("types of a new part cancelled") << "Button1"
                                                   << "LookType" << true << ""
                                                   << "";
    QTest::newRow("makers of a new part cancelled") << "btnAddMarka"
                                                    << "lookMarka" << true << ""
                                                    << "";
    QTest::newRow("another type chosen") << "Button1"
                                         << "LookType" << false << "Ходова"
                                         << "Ходова";
    QTest::newRow("another maker chosen") << "btnAddMarka"
                                          << "lookMarka" << false << "Valeo"
                                          << "Valeo";
}

void TestPartsWindow::namesWindowsLeaveThePartAsItWasUnlessAnEntryIsChosen() {
    QFETCH(QString, button);
    QFETCH(QString, field);
    QFETCH(bool, newPart);
    QFETCH(QString, chosen);
    QFETCH(QString, kept);
    // Entries before and after the part's own in the lists' order.
    builders::partType(*db_, "Акумулатор");
    builders::partType(*db_, "Ходова");
    builders::partMaker(*db_, "ATE");
    builders::partMaker(*db_, "Valeo");
    TsrParts w(*db_, WarehouseSettings{});
    QVERIFY(w.partsList()->selectPart(1));
    // A new part starts with empty type and maker fields, so cancelling the window must leave them
    // empty, while editing part 1 keeps "Спирачки" and "Bosch".
    click(w, newPart ? "btnIns" : "btnEdit");
    ModalAnswer<warehouse::NameRegisterWindow> answer([&](warehouse::NameRegisterWindow* names) {
        click(*names, "btnCancel"); // the new entry it opened with
        if (!chosen.isEmpty()) {
            auto* grid = child<QTableView>(*names, "dxDBGrid1");
            // Finds the exact entry text in the first column and clicks the middle of its cell,
            // which is how a choice is made in the window.
            const auto found = grid->model()->match(grid->model()->index(0, 0), Qt::DisplayRole,
                                                    chosen, 1, Qt::MatchExactly);
            if (!found.isEmpty())
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                  grid->visualRect(found.first()).center());
        }
        click(*names, "btnExit");
    });
    // The button and field names come in as QString row data and are turned into char strings to
    // look up the widgets by object name.
    click(w, button.toLatin1().constData());
    QCOMPARE(answer.seen, 1);
    QCOMPARE(child<QComboBox>(w, field.toLatin1().constData())->currentText(), kept);
}

void TestPartsWindow::savedNameClosesThePanelOnItsRow() {
    // The makers window opens with a new entry under edit and shares the types window's field name
    // dbType. After saving, the panel closes, the new row becomes current and the grid is enabled
    // again.
    TsrPartMarka makers(*db_);
    makers.show();
    QVERIFY(makers.isEditing());
    child<QLineEdit>(makers, "dbType")->setText("Valeo");
    click(makers, "btnRec");
    QVERIFY(!makers.isEditing());
    QVERIFY(!child<QWidget>(makers, "pEdit")->isVisible());
    const auto saved = db_->scalar("SELECT id FROM partMarka WHERE Marka = 'Valeo'");
    QVERIFY(saved.isValid());
    QCOMPARE(makers.currentId(), std::optional<qint64>(saved.toLongLong()));
    QVERIFY(child<QTableView>(makers, "dxDBGrid1")->isEnabled());
}

void TestPartsWindow::escapeClosesTheNamePanel_data() {
    QTest::addColumn<bool>("edit");     // the panel edits the row there; otherwise a new entry
    QTest::addColumn<QString>("typed"); // none: left as it opened
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("closed");
    // A name made only of blanks counts as nothing typed, so Escape closes the panel without
    // asking.
    QTest::newRow("new, empty") << false << "" << false << false << true;
    QTest::newRow("new, only blanks") << false << "   " << false << false << true;
    QTest::newRow("new, typed, kept") << false << "Ходова" << true << false << false;
    QTest::newRow("new, typed, given up") << false << "Ходова" << true << true << true;
    QTest::newRow("edit, unchanged") << true << "" << false << false << true;
    QTest::newRow("edit, renamed, kept") << true << "Спирачки 2" << true << false << false;
    QTest::newRow("edit, renamed, given up") << true << "Спирачки 2" << true << true << true;
}

void TestPartsWindow::escapeClosesTheNamePanel() {
    QFETCH(bool, edit);
    QFETCH(QString, typed);
    QFETCH(bool, asked);
    QFETCH(bool, answer);
    QFETCH(bool, closed);
    TsrType types(*db_);
    types.show();
    QVERIFY(QTest::qWaitForWindowExposed(&types));
    if (edit) {
        // Cancels the new entry the window opens with, then puts the seeded type under edit so the
        // field holds its current name.
        click(types, "btnCancel");
        types.setCurrentEntry(type_);
        click(types, "btnEdit");
    }
    auto* field = child<QLineEdit>(types, "dbType");
    if (!typed.isEmpty())
        field->setText(typed);
    // An answer is queued in every row, even when no question should come; true means the typed
    // data is given up and the panel closes.
    env_->responder().answers.enqueue(answer);
    QTest::keyClick(field, Qt::Key_Escape);
    QCOMPARE(env_->responder().questions,
             asked ? QStringList{"Да се откажа ли от въведените данни?"} : QStringList{});
    QCOMPARE(types.isEditing(), !closed);
    QVERIFY(types.isVisible()); // Escape closes the panel, not the window
    // Escape never saves: the table still holds only the seeded type, whatever was typed or
    // answered.
    QCOMPARE(rowCount(*db_, "typeParts"), 1);
    if (!closed)
        QCOMPARE(field->text(), typed);
    // Without the panel, Escape closes the window.
    if (closed) {
        QTest::keyClick(&types, Qt::Key_Escape);
        QVERIFY(!types.isVisible());
    }
}

QTEST_MAIN(TestPartsWindow)
#include "test_parts_window.moc"
