/*
 * Tests the discounts table, in which each row pairs a part maker with a part type and holds a
 * supplier percentage and a goods percentage. rowIsChecked calls checkDiscount directly, one case
 * per data row. The other tests drive the TfrmDiscounts grid through DiscountGrid as a user would,
 * then read back what was stored through supplierDiscount, goodsDiscount and row counts. init
 * builds a fresh database with two makers and two types before every test. The environment's
 * responder records each warning and question and gives queued answers; where none is queued, the
 * tests treat the question as answered No.
 */
#include "store/schema.h"
#include "support/builders.h"
#include "support/table_reading.h"
#include "support/test_environment.h"
#include "support/widget_access.h"
#include "warehouse/delivery.h"
#include "warehouse/delivery_line_dialog.h"
#include "warehouse/discounts.h"
#include "warehouse/discounts_window.h"
#include "warehouse/name_register_window.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>

using namespace testing;
using warehouse::DiscountProblem;
using warehouse::DiscountRow;

// Registers the optional problem type so QTest data columns can hold it and QFETCH can read it
// back; an empty optional means the row is accepted.
Q_DECLARE_METATYPE(std::optional<DiscountProblem>)

namespace {

// Scans the viewport's direct children, where the view places open cell editors, and returns the
// first visible one of type T. Hidden children are skipped, so only an editor on screen counts;
// null means no such editor is open.
template <typename T> T* openEditor(QTableView* grid) {
    for (T* editor : grid->viewport()->findChildren<T*>(Qt::FindDirectChildrenOnly)) {
        if (editor->isVisible())
            return editor;
    }
    return nullptr;
}

// The grid as a user drives it: focus a cell, open its editor, choose or type.
class DiscountGrid {
public:
    // The view is found by its object name, and the static_cast assumes its model is a
    // QSqlTableModel without checking.
    explicit DiscountGrid(TfrmDiscounts& w)
        : grid(child<QTableView>(w, "grid")), model(static_cast<QSqlTableModel*>(grid->model())) {}

    // fieldIndex gives -1 for an unknown name, which yields an invalid index.
    QModelIndex cell(int row, const char* field) const {
        return model->index(row, model->fieldIndex(QString::fromLatin1(field)));
    }
    // The cell's editor may already be open (a new row opens the maker's).
    void edit(int row, const char* field) const {
        // When the editor for this cell is already open, it is kept as it is, so the maker's pick
        // list that Insert opens is used rather than edited afresh.
        if (grid->currentIndex() == cell(row, field) && openEditor<QWidget>(grid))
            return;
        grid->setCurrentIndex(cell(row, field));
        grid->edit(cell(row, field));
    }
    void pick(int row, const char* field, const QString& name) const {
        edit(row, field);
        auto* combo = openEditor<QComboBox>(grid);
        // A failed QVERIFY records the failure and returns from this helper only, so the calling
        // test goes on after it.
        QVERIFY(combo);
        // findText gives -1 when the name is not in the list, and the check below then fails.
        combo->setCurrentIndex(combo->findText(name));
        QVERIFY(combo->currentIndex() >= 0);
    }
    void type(int row, const char* field, const QString& keys) const {
        edit(row, field);
        auto* spin = openEditor<QDoubleSpinBox>(grid);
        QVERIFY(spin);
        // Selecting first makes the typed keys replace the current value rather than add to it.
        spin->selectAll();
        QTest::keyClicks(spin, keys);
    }
    // The column's name as the program spells it; the server keeps names in lower case.
    QString field() const {
        // The record holds the server's spelling, for example "idmarka". The loop maps it to the
        // schema's spelling, "idMarka", so tests can compare it with the names they pass in; the
        // stored name is returned when no column matches.
        const QString stored = model->record().fieldName(grid->currentIndex().column());
        for (const store::ColumnDef& column : store::findTable("discounts")->columns) {
            if (column.name.compare(stored, Qt::CaseInsensitive) == 0)
                return column.name;
        }
        return stored;
    }

    QTableView* grid;
    QSqlTableModel* model;
};

} // namespace

class TestDiscounts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void rowIsChecked_data();
    void rowIsChecked();
    void newRowIsStoredAndLookedUp();
    void refusedRowIsNeverStored_data();
    void refusedRowIsNeverStored();
    void leavingARefusedRowKeepsTheCursor();
    void minusKeyIsDiscarded();
    void newMakerAppearsInThePickList();
    void deliveryLineTakesTheChangedDiscount();
    void deletingAndGivingUpARowAskFirst();

private:
    // Writes straight to the table and bypasses every check the window makes, to set up existing
    // rows.
    void addRow(qint64 maker, qint64 type, double supplier, double goods);

    std::unique_ptr<TestEnvironment> env_;
    std::unique_ptr<store::Database> db_;
    // Ids made by init; they are replaced for each test.
    qint64 bosch_ = 0;
    qint64 mann_ = 0;
    qint64 filters_ = 0;
    qint64 plugs_ = 0;
};

void TestDiscounts::init() {
    env_ = std::make_unique<TestEnvironment>();
    db_ = env_->newDatabase();
    bosch_ = builders::partMaker(*db_, "Bosch");
    mann_ = builders::partMaker(*db_, "Mann");
    filters_ = builders::partType(*db_, "Филтри");
    plugs_ = builders::partType(*db_, "Свещи");
}

void TestDiscounts::cleanup() {
    // The database is released before the environment that created it.
    db_.reset();
    env_.reset();
}

void TestDiscounts::addRow(qint64 maker, qint64 type, double supplier, double goods) {
    db_->exec("INSERT INTO discounts (idMarka, idType, discDlvr, discSale) VALUES (:m, :t, :d, :s)",
              {{"m", maker}, {"t", type}, {"d", supplier}, {"s", goods}});
}

// The table always holds one row, Bosch with filters. ownRow gives the checked row that row's id;
// withMaker and withType set the ids; otherType picks plugs instead of filters. For example, "pair
// taken" checks Bosch with filters as a new row and gets Duplicate, while the same pair carrying
// the stored id passes.
void TestDiscounts::rowIsChecked_data() {
    QTest::addColumn<bool>("ownRow");
    QTest::addColumn<bool>("withMaker");
    QTest::addColumn<bool>("withType");
    QTest::addColumn<bool>("otherType");
    QTest::addColumn<std::optional<DiscountProblem>>("problem");
    const std::optional<DiscountProblem> none;
    QTest::newRow("new pair") << false << true << true << true << none;
    QTest::newRow("pair taken") << false << true << true << false
                                << std::optional(DiscountProblem::Duplicate);
    QTest::newRow("own row keeps its pair") << true << true << true << false << none;
    QTest::newRow("no maker") << false << false << true << true
                              << std::optional(DiscountProblem::NoMaker);
    QTest::newRow("no type") << false << true << false << true
                             << std::optional(DiscountProblem::NoType);
}

void TestDiscounts::rowIsChecked() {
    QFETCH(bool, ownRow);
    QFETCH(bool, withMaker);
    QFETCH(bool, withType);
    QFETCH(bool, otherType);
    QFETCH(std::optional<DiscountProblem>, problem);
    addRow(bosch_, filters_, 10, 5);
    DiscountRow row;
    // An id of 0 marks a row that has not been stored.
    row.id = ownRow ? db_->scalar("SELECT id FROM discounts").toLongLong() : 0;
    if (withMaker)
        row.makerId = bosch_;
    if (withType)
        row.typeId = otherType ? plugs_ : filters_;
    QCOMPARE(warehouse::checkDiscount(*db_, row), problem);
}

void TestDiscounts::newRowIsStoredAndLookedUp() {
    addRow(bosch_, filters_, 10, 5);
    TfrmDiscounts w(*db_);
    w.show();
    DiscountGrid g(w);
    auto* exit = child<QAction>(w, "mnExit");
    QCOMPARE(g.model->rowCount(), 1);
    QVERIFY(exit->isEnabled());

    // Insert adds a second row with zero percentages, puts the cursor on its maker and opens that
    // pick list. While the row is being edited, the exit action is disabled and closing is
    // refused.
    click(w, "nbInsert");
    QCOMPARE(g.model->rowCount(), 2);
    QCOMPARE(g.field(), QString("idMarka"));
    QVERIFY(openEditor<QComboBox>(g.grid)); // the maker's pick list is open
    QCOMPARE(g.cell(1, "discDlvr").data().toDouble(), 0.0);
    QCOMPARE(g.cell(1, "discSale").data().toDouble(), 0.0);
    QVERIFY(w.isEditing());
    QVERIFY(!exit->isEnabled());
    QVERIFY(!w.close()); // a row in edit keeps the window open

    g.pick(1, "idMarka", "Mann");
    g.pick(1, "idType", "Свещи");
    // The separator comes from the current locale, so the spin box reads the keys as twelve and a
    // half in any locale.
    g.type(1, "discDlvr", QStringLiteral("12") + QLocale().decimalPoint() + QStringLiteral("5"));
    g.type(1, "discSale", "3");
    click(w, "nbPost");
    QVERIFY(!w.isEditing());
    QVERIFY(exit->isEnabled());
    // Posting a complete new pair shows no warning.
    QVERIFY(env_->responder().messages.isEmpty());
    QCOMPARE(warehouse::supplierDiscount(*db_, mann_, plugs_), 12.5);
    QCOMPARE(warehouse::goodsDiscount(*db_, mann_, plugs_), 3.0);
    QCOMPARE(g.grid->currentIndex().row(), 1);
    // The maker cell holds the id; the name is shown by the column's delegate.
    QCOMPARE(g.cell(1, "idMarka").data(Qt::DisplayRole).toLongLong(), mann_);

    // An existing row may keep its own pair when its percentages change.
    g.type(0, "discDlvr", "15");
    click(w, "nbPost");
    QCOMPARE(warehouse::supplierDiscount(*db_, bosch_, filters_), 15.0);
    // Still two rows, because the changed row was updated in place.
    QCOMPARE(rowCount(*db_, "discounts"), 2);
    exit->trigger();
    QVERIFY(!w.isVisible());
}

// The maker and type to pick, where empty means skipped; the column expected to hold the cursor
// after the refusal; and the warnings expected. Only a taken pair produces a message. Missing
// choices just move the cursor, and the maker comes first when both are missing.
void TestDiscounts::refusedRowIsNeverStored_data() {
    QTest::addColumn<QString>("maker");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("pair taken") << "Bosch"
                                << "Филтри"
                                << "idMarka" << QStringList{"Тази комбинация вече е въведена!"};
    QTest::newRow("no type") << "Mann"
                             << ""
                             << "idType" << QStringList{};
    QTest::newRow("no maker") << ""
                              << "Свещи"
                              << "idMarka" << QStringList{};
    QTest::newRow("nothing chosen") << ""
                                    << ""
                                    << "idMarka" << QStringList{};
}

void TestDiscounts::refusedRowIsNeverStored() {
    QFETCH(QString, maker);
    QFETCH(QString, type);
    QFETCH(QString, focused);
    QFETCH(QStringList, messages);
    addRow(bosch_, filters_, 10, 5);
    // A snapshot of every stored row, compared later to show that nothing was written.
    const auto before = rows(*db_, "SELECT * FROM discounts");
    TfrmDiscounts w(*db_);
    w.show();
    DiscountGrid g(w);
    click(w, "nbInsert");
    if (!maker.isEmpty())
        g.pick(1, "idMarka", maker);
    if (!type.isEmpty())
        g.pick(1, "idType", type);
    g.type(1, "discDlvr", "7");
    click(w, "nbPost");

    QCOMPARE(env_->responder().texts(), messages);
    if (!messages.isEmpty()) {
        QCOMPARE(env_->responder().messages.first().caption, QString("Съобщение"));
        QCOMPARE(env_->responder().messages.first().icon, ui::MessageIcon::Warning);
    }
    QCOMPARE(rows(*db_, "SELECT * FROM discounts"), before);
    QVERIFY(w.isEditing());
    QCOMPARE(g.grid->currentIndex().row(), 1);
    QCOMPARE(g.field(), focused);
    QVERIFY(openEditor<QComboBox>(g.grid)); // reopened for the missing choice
    QVERIFY(!child<QAction>(w, "mnExit")->isEnabled());

    // Escape gives the edit up once confirmed: nothing was stored, and the window may close again.
    env_->responder().answers << true;
    QTest::keyClick(&w, Qt::Key_Escape);
    QCOMPARE(env_->responder().questions.size(), 1);
    QVERIFY(w.isVisible());
    QVERIFY(!w.isEditing());
    // The unstored row is dropped, which leaves only the original row.
    QCOMPARE(g.model->rowCount(), 1);
    QVERIFY(child<QAction>(w, "mnExit")->isEnabled());
    QCOMPARE(rows(*db_, "SELECT * FROM discounts"), before);
    QCOMPARE(warehouse::supplierDiscount(*db_, bosch_, filters_), 10.0);
}

// Row 1 (Mann with filters) is changed to Bosch, the same pair as row 0. Moving the cursor away
// triggers the check, which warns and keeps the cursor on row 1's maker column, and the stored
// value stays at 20. Choosing Mann with plugs lets the cursor leave, and the row is stored on
// leaving. The old pair then looks up as 0, which is what the lookup gives for a pair with no row.
void TestDiscounts::leavingARefusedRowKeepsTheCursor() {
    addRow(bosch_, filters_, 10, 5);
    addRow(mann_, filters_, 20, 5);
    TfrmDiscounts w(*db_);
    w.show();
    DiscountGrid g(w);
    g.pick(1, "idMarka", "Bosch"); // now the same pair as the first row
    g.grid->setCurrentIndex(g.cell(0, "discSale"));
    QCOMPARE(env_->responder().texts(), QStringList{"Тази комбинация вече е въведена!"});
    QCOMPARE(g.grid->currentIndex().row(), 1);
    QCOMPARE(g.field(), QString("idMarka"));
    QCOMPARE(warehouse::supplierDiscount(*db_, mann_, filters_), 20.0);
    // A maker that completes a new pair lets the cursor go.
    g.pick(1, "idMarka", "Mann");
    g.pick(1, "idType", "Свещи");
    g.grid->setCurrentIndex(g.cell(0, "discSale"));
    QCOMPARE(g.grid->currentIndex().row(), 0);
    QVERIFY(!w.isEditing());
    QCOMPARE(warehouse::supplierDiscount(*db_, mann_, plugs_), 20.0);
    QCOMPARE(warehouse::supplierDiscount(*db_, mann_, filters_), 0.0);
}

void TestDiscounts::minusKeyIsDiscarded() {
    addRow(bosch_, filters_, 10, 5);
    TfrmDiscounts w(*db_);
    w.show();
    DiscountGrid g(w);
    // The minus sign is dropped wherever it is typed: "-8" stores 8, and "4-" below stores 4.
    g.type(0, "discDlvr", "-8");
    g.type(0, "discSale", "4-");
    click(w, "nbPost");
    QCOMPARE(warehouse::supplierDiscount(*db_, bosch_, filters_), 8.0);
    QCOMPARE(warehouse::goodsDiscount(*db_, bosch_, filters_), 4.0);
}

void TestDiscounts::newMakerAppearsInThePickList() {
    TfrmDiscounts w(*db_);
    w.show();
    DiscountGrid g(w);
    // Runs when the makers window is shown modally. It types a new maker, saves it and closes the
    // window; seen counts how many times it ran.
    ModalAnswer<TsrPartMarka> answer([](TsrPartMarka* makers) {
        child<QLineEdit>(*makers, "dbType")->setText("NGK");
        click(*makers, "btnRec");
        click(*makers, "btnExit");
    });
    child<QAction>(w, "btnMarka")->trigger();
    QCOMPARE(answer.seen, 1);
    click(w, "nbInsert");
    // The new maker is offered in the open window's pick list without reopening the window.
    g.pick(0, "idMarka", "NGK");
    g.pick(0, "idType", "Свещи");
    click(w, "nbPost");
    const QModelIndex maker = g.cell(0, "idMarka");
    // The maker column's delegate turns the stored id into the maker's name.
    const auto* names = static_cast<QStyledItemDelegate*>(g.grid->itemDelegateForIndex(maker));
    QCOMPARE(names->displayText(maker.data(), QLocale()), QString("NGK")); // shown by name
    QCOMPARE(rowCount(*db_, "discounts"), 1);
}

void TestDiscounts::deliveryLineTakesTheChangedDiscount() {
    addRow(bosch_, filters_, 10, 5);
    warehouse::Delivery others;
    warehouse::DeliveryLine line;
    line.part = "Маслен филтър";
    line.inPrice = 50;
    line.outPrice = 100;
    line.salePrice = 100;
    // The dialog starts with the supplier discount stored for Bosch with filters, which is 10.
    TsrDostData dialog(*db_, warehouse::WarehouseSettings{}, line, store::Rates{}, bosch_, filters_,
                       others);
    auto* discount = child<QDoubleSpinBox>(dialog, "eOtst");
    QCOMPARE(discount->value(), 10.0);
    ModalAnswer<TfrmDiscounts> answer([](TfrmDiscounts* w) {
        DiscountGrid g(*w);
        g.type(0, "discDlvr", "30");
        click(*w, "nbPost");
        child<QAction>(*w, "mnExit")->trigger();
    });
    // Opens the discounts window modally. The answer changes the row to 30, posts it and exits,
    // and the dialog then reads the new value.
    click(dialog, "lbTable");
    QCOMPARE(answer.seen, 1);
    QCOMPARE(discount->value(), 30.0);
    // The discount is applied at once: 30 % off the counter price.
    QCOMPARE(child<QDoubleSpinBox>(dialog, "dbInpPrice")->value(), 70.0);
}

// A row goes only after a question, and so does a row being typed when Escape is pressed: a key
// pressed by habit loses nothing.
void TestDiscounts::deletingAndGivingUpARowAskFirst() {
    addRow(bosch_, filters_, 10, 5);
    addRow(mann_, filters_, 20, 5);
    TfrmDiscounts w(*db_);
    w.show();
    DiscountGrid g(w);
    g.grid->setCurrentIndex(g.cell(1, "discDlvr"));
    // No answer is queued, so the question is answered No and both rows stay.
    click(w, "nbDelete"); // answered No
    QCOMPARE(env_->responder().questions,
             QStringList{"Желаете ли да изтриете избраната отстъпка?"});
    QCOMPARE(env_->responder().questionCaptions, QStringList{"Изтриване"});
    QCOMPARE(rowCount(*db_, "discounts"), 2);
    env_->responder().answers << true;
    click(w, "nbDelete");
    QCOMPARE(rowCount(*db_, "discounts"), 1);
    QCOMPARE(warehouse::supplierDiscount(*db_, mann_, filters_), 0.0);
    QCOMPARE(warehouse::supplierDiscount(*db_, bosch_, filters_), 10.0);

    // Clears what was recorded, so the comparison below sees only the question that Escape asks.
    env_->responder().clear();
    click(w, "nbInsert");
    g.pick(1, "idMarka", "Mann");
    g.type(1, "discDlvr", "7");
    // Answering No keeps the row open with its typed values, which the post below stores as 7 once
    // the type is chosen.
    QTest::keyClick(&w, Qt::Key_Escape); // answered No
    QCOMPARE(env_->responder().questions,
             QStringList{"Редът не е записан. Желаете ли да се откажете от въведеното в него?"});
    QVERIFY(w.isVisible());
    QVERIFY(w.isEditing());
    QCOMPARE(g.model->rowCount(), 2);
    g.pick(1, "idType", "Свещи");
    click(w, "nbPost");
    QVERIFY(!w.isEditing());
    QCOMPARE(warehouse::supplierDiscount(*db_, mann_, plugs_), 7.0);
}

QTEST_MAIN(TestDiscounts)
#include "test_discounts.moc"
