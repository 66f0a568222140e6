/*
 * Tests the labour catalogue. The pricing functions for catalogue and free-text labour are checked
 * under three pay modes and three order types. The other tests cover the path strings kept for
 * tree nodes and operations, the refusals of tree and operation edits, and the TfrmWorkOp window's
 * search, order-mode entry, price ceiling, tree display, remembered node and brand adding. The
 * helpers node and operation stop the run on any refusal, so later steps may count on their rows
 * existing. Each test works on its own new database.
 */
#include "orders/labour_pricing.h"
#include "orders/operations_catalogue_window.h"
#include "orders/operations_tree.h"
#include "shell/business_settings.h"
#include "shell/session.h"
#include "store/operation_paths.h"
#include "support/builders.h"
#include "support/test_environment.h"
#include "support/widget_access.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>

using namespace orders;
using testing::child;
using testing::click;
using testing::TestEnvironment;

namespace {

qint64 node(store::Database& db, qint64 parent, const QString& name) {
    const NodeResult r = addNode(db, parent, name);
    // A refused node has no id, so the test stops here instead of reading an empty result.
    if (!r.ok())
        qFatal("node refused");
    return *r.id;
}

qint64 operation(store::Database& db, qint64 at, const QString& code, const QString& name) {
    // These prices and the 1.5 hours match the operation in the pricing rows, so worked amounts
    // carry over.
    Operation op{.code = code,
                 .name = name,
                 .clientPrice = 60,
                 .workerPrice = 20,
                 .warrantyPrice = 15,
                 .hours = 1.5};
    // saveOperation returns a refusal only on failure. On success it fills op.id, which is
    // returned.
    if (saveOperation(db, op, at))
        qFatal("operation refused");
    return op.id;
}

QString pathOf(store::Database& db, qint64 op) {
    return db.scalar("SELECT tree_path FROM operations WHERE id = :id", {{"id", op}}).toString();
}

} // namespace

class TestOperationsCatalogue : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pricing_data();
    void pricing();
    void hoursAndCoefficientScaleBothPrices();
    void pathsOfLongIds();
    void movingASubtreeCarriesItsOperations();
    void treeEditingRules();
    void operationRules();
    void codeSearch();
    void orderModeEntry();
    void pricesBeyondTheCeilingAreRefused();
    void codesDifferingOnlyInCaseAreOneCode();
    void treeShowsItsHierarchy();
    void windowReopensOnItsNode();
    void newBrandTakesOneSave();
};

void TestOperationsCatalogue::pricing_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("orderType");
    QTest::addColumn<bool>("catalogue");
    QTest::addColumn<double>("clientPrice");
    QTest::addColumn<double>("technician");
    QTest::addColumn<double>("hours");
    // The technician: 40 %, 20.00 an hour normal, 10.00 an hour unpaid; the operation: client
    // 60.00, technician 20.00, warranty 15.00, 1.5 hours.
    const int pct = int(PayMode::ByPercent), fixed = int(PayMode::ByFixedAmount),
              time = int(PayMode::ByTime);
    // Percentage gives the technician 40 % of the 60.00 client price, which is 24.00.
    QTest::newRow("percentage") << pct << 0 << true << 60.0 << 24.0 << 0.0;
    // Fixed amount pays the operation's own technician price, 20.00.
    QTest::newRow("fixed amount") << fixed << 0 << true << 60.0 << 20.0 << 0.0;
    // Order types 1 and 2 charge the client nothing and pay the technician the 15.00 warranty
    // price.
    QTest::newRow("own warranty") << pct << 1 << true << 0.0 << 15.0 << 0.0;
    QTest::newRow("outside warranty, fixed") << fixed << 2 << true << 0.0 << 15.0 << 0.0;
    // By time the client pays 1.5 hours at 20.00, which is 30.00, not the catalogue price, and the
    // technician gets 40 % of that, 12.00.
    QTest::newRow("by time") << time << 0 << true << 30.0 << 12.0 << 1.5;
    // Warranty time is paid at the unpaid rate: 1.5 hours at 10.00 is 15.00.
    QTest::newRow("by time, warranty") << time << 1 << true << 0.0 << 15.0 << 1.5;
    // Free text outside time mode starts at zero, with no hours.
    QTest::newRow("free text") << pct << 0 << false << 0.0 << 0.0 << 0.0;
    // Free text by time assumes one hour: client 20.00, technician 8.00. Under warranty it is one
    // hour at 10.00.
    QTest::newRow("free text by time") << time << 0 << false << 20.0 << 8.0 << 1.0;
    QTest::newRow("free text by time, warranty") << time << 2 << false << 0.0 << 10.0 << 1.0;
}

void TestOperationsCatalogue::pricing() {
    QFETCH(int, mode);
    QFETCH(int, orderType);
    QFETCH(bool, catalogue);
    // The rates are the percent, the normal hourly rate and the unpaid hourly rate, in that order.
    const TechnicianRates rates{40, 20, 10};
    const CatalogueOperation op{1, QString("M1"), "Смяна на масло", 60, 20, 15, 1.5};
    const LabourEntry e = catalogue ? priceCatalogueOperation(PayMode(mode), orderType, rates, op)
                                    : priceFreeText(PayMode(mode), orderType, rates);
    QTEST(e.clientPrice, "clientPrice");
    QTEST(e.technicianAmount, "technician");
    QTEST(e.hours, "hours");
    // A coded operation's description is "код: code; name", while free text starts with no
    // description.
    QCOMPARE(e.description, catalogue ? QString("код: M1; Смяна на масло") : QString());
}

void TestOperationsCatalogue::hoursAndCoefficientScaleBothPrices() {
    // With no code the description is the bare name. By time, 1.5 hours give client 30.00 and
    // technician 12.00.
    LabourEntry e = priceCatalogueOperation(PayMode::ByTime, 0, {40, 20, 10},
                                            {1, std::nullopt, "Диагностика", 0, 0, 0, 1.5});
    QCOMPARE(e.description, QString("Диагностика"));
    // Going from 1.5 to 3 hours doubles both amounts, to 60.00 and 24.00.
    rescale(e, 1.5, 3);
    QCOMPARE(e.clientPrice, 60.0);
    QCOMPARE(e.technicianAmount, 24.0);
    rescale(e, 0, 5); // nothing remembered: unchanged
    QCOMPARE(e.clientPrice, 60.0);
    // Going from 3 hours to 1 divides both amounts by three, giving 20.00 and 8.00.
    rescale(e, 3, 1);
    QCOMPARE(e.clientPrice, 20.0);
    QCOMPARE(e.technicianAmount, 8.0);
}

void TestOperationsCatalogue::pathsOfLongIds() {
    TestEnvironment env;
    auto db = env.newDatabase();
    // Nodes are inserted directly so that an id longer than five digits can be used.
    db->exec("INSERT INTO opTree (id, parent, Classification) VALUES (3, -1, 'VW'), "
             "(123456, 3, 'Спирачки')");
    // Each id is padded to at least five digits, marked with $ and ended with a backslash, and
    // longer ids are kept whole.
    QCOMPARE(nodeIdentityPath(*db, 123456), QString("$00003\\$123456\\"));
    QCOMPARE(nodeNamePath(*db, 123456), QString("VW\\Спирачки\\"));
    // A node right under a root is at level 1.
    QCOMPARE(nodeLevel(*db, 123456), 1);
}

void TestOperationsCatalogue::movingASubtreeCarriesItsOperations() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 vw = node(*db, kNoParent, "VW");
    const qint64 opel = node(*db, kNoParent, "Opel");
    const qint64 engine = node(*db, vw, "Двигател");
    const qint64 head = node(*db, engine, "Глава");
    const qint64 a = operation(*db, engine, "E1", "Смяна на ремък");
    const qint64 b = operation(*db, head, "E2", "Шлайфане");
    const qint64 other = operation(*db, vw, "V1", "Преглед");

    // Moving a node rewrites the stored path of every operation below it, at any depth, and leaves
    // other branches alone.
    QVERIFY(moveNode(*db, engine, opel).ok());
    QCOMPARE(pathOf(*db, a), store::operationIdentityPath({opel, engine}));
    QCOMPARE(pathOf(*db, b), store::operationIdentityPath({opel, engine, head}));
    QCOMPARE(pathOf(*db, other), store::operationIdentityPath({vw}));

    const QString before = pathOf(*db, b);
    // Moving to the current parent is accepted and leaves paths unchanged.
    QVERIFY(moveNode(*db, engine, opel).ok()); // the same place changes nothing
    QCOMPARE(pathOf(*db, b), before);
    // A node cannot move under its own descendant, and the refusal changes nothing.
    QCOMPARE(*moveNode(*db, engine, head).refusal, NodeRefusal::IntoItself);
    QCOMPARE(pathOf(*db, b), before);

    // Moved operations get the target's path and the target as their idmarka.
    moveOperations(*db, {a, other}, head);
    QCOMPARE(pathOf(*db, a), nodeIdentityPath(*db, head));
    QCOMPARE(
        db->scalar("SELECT idmarka FROM operations WHERE id = :id", {{"id", other}}).toLongLong(),
        head);
}

void TestOperationsCatalogue::treeEditingRules() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 vw = node(*db, kNoParent, "VW");
    qint64 deepest = vw;
    // Five nested nodes under the root bring the deepest to level 5, the highest allowed.
    for (int level = 1; level <= 5; ++level)
        deepest = node(*db, deepest, QString("Ниво %1").arg(level));
    QCOMPARE(nodeLevel(*db, deepest), 5);
    QVERIFY(!canAddChild(*db, deepest));
    QCOMPARE(*addNode(*db, deepest, "Още").refusal, NodeRefusal::TooDeep);
    QCOMPARE(*addNode(*db, vw, "   ").refusal, NodeRefusal::EmptyName);
    // Names are trimmed and compared with their siblings regardless of case, so " ниво 1 "
    // collides with "Ниво 1".
    QCOMPARE(*addNode(*db, vw, " ниво 1 ").refusal, NodeRefusal::DuplicateName);
    QCOMPARE(*renameNode(*db, deepest, "").refusal, NodeRefusal::EmptyName);

    // A node with either children or operations cannot be deleted, and an empty node can.
    QCOMPARE(*deleteNode(*db, vw).refusal, NodeRefusal::NotEmpty); // children
    operation(*db, deepest, "X1", "Операция");
    QCOMPARE(*deleteNode(*db, deepest).refusal, NodeRefusal::NotEmpty); // operations
    const qint64 empty = node(*db, vw, "Празен");
    QVERIFY(deleteNode(*db, empty).ok());
    QCOMPARE(db->scalar("SELECT count(*) FROM opTree WHERE id = :id", {{"id", empty}}).toInt(), 0);
}

void TestOperationsCatalogue::operationRules() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 vw = node(*db, kNoParent, "VW");
    const qint64 brakes = node(*db, vw, "Спирачки");
    operation(*db, brakes, "B1", "Накладки");
    // The code is trimmed before the uniqueness check, so " B1 " collides with "B1".
    Operation dup{.code = " B1 ", .name = "Дискове"};
    QCOMPARE(saveOperation(*db, dup, brakes), std::optional(OperationRefusal::CodeTaken));
    Operation noName{.code = "B2", .name = "  "};
    QCOMPARE(saveOperation(*db, noName, brakes), std::optional(OperationRefusal::EmptyName));
    Operation negative{.name = "Дискове", .workerPrice = -1};
    QCOMPARE(saveOperation(*db, negative, brakes), std::optional(OperationRefusal::NegativePrice));
    // OperationCheck{false} skips the negative-price check, and the same operation is then saved.
    QVERIFY(!saveOperation(*db, negative, brakes, OperationCheck{false}));
    // Without a code several operations may exist; editing keeps its own code.
    Operation plain{.name = "Обезвъздушаване"};
    QVERIFY(!saveOperation(*db, plain, brakes));
    auto stored = loadOperation(*db, plain.id);
    // An operation without a code is stored with a NULL Code and loads with an empty one, so
    // several may exist side by side.
    QVERIFY(stored && stored->code.isEmpty());
    QVERIFY(db->scalar("SELECT Code FROM operations WHERE id = :id", {{"id", plain.id}}).isNull());
    // Editing an operation listed under a higher node moves it there.
    QVERIFY(!saveOperation(*db, *stored, vw));
    QCOMPARE(pathOf(*db, plain.id), nodeIdentityPath(*db, vw));
}

void TestOperationsCatalogue::codeSearch() {
    TestEnvironment env;
    auto db = env.newDatabase();
    shell::Session session = builders::session(*db);
    const qint64 vw = node(*db, kNoParent, "VW");
    for (const QString code : {"AB1", "AB2", "XAB", "CD1"})
        operation(*db, vw, code, "Операция " + code);
    TfrmWorkOp w(*db, session);
    w.show();
    QCOMPARE(w.listedOperations(), 4);
    QCOMPARE(w.statusText(), QString("VW\\"));
    // Fewer than three characters is refused with a message, and the list stays as it was.
    child<QLineEdit>(w, "eSearch")->setText("AB");
    click(w, "btnGo");
    QCOMPARE(env.responder().texts(), QStringList{"Въведете поне 3 символа за търсене"});
    QCOMPARE(w.listedOperations(), 4);
    // "AB*" matches codes starting with AB (AB1 and AB2) and clears the search field afterwards.
    child<QLineEdit>(w, "eSearch")->setText("AB*");
    click(w, "btnGo");
    QCOMPARE(w.listedOperations(), 2);
    QCOMPARE(child<QLineEdit>(w, "eSearch")->text(), QString());
    // "*AB*" matches AB anywhere, which adds XAB.
    child<QLineEdit>(w, "eSearch")->setText("*AB*");
    click(w, "btnGo");
    QCOMPARE(w.listedOperations(), 3);
}

void TestOperationsCatalogue::orderModeEntry() {
    TestEnvironment env;
    auto db = env.newDatabase();
    shell::Session session = builders::session(*db);
    // Time mode makes catalogue entries priced by time, at the chosen technician's rates.
    session.settings().setInt(*db, shell::settingKeys::workByTime, 1);
    builders::employee(*db, {.name = "Иван", .percent = 40, .normalRate = 20, .warrantyRate = 10});
    builders::employee(*db, {.name = "Петър", .percent = 50, .normalRate = 30, .warrantyRate = 10});
    const qint64 vw = node(*db, kNoParent, "VW");
    operation(*db, vw, "D1", "Диагностика");
    TfrmWorkOp w(*db, session);
    w.setOrderMode(0, {"Иван", "Петър"});
    w.show();
    click(w, "btnGo");
    // For the first technician 1.5 hours at 20.00 give 30,00, and his 40 % gives 12,00. Amounts
    // are shown with a decimal comma.
    QCOMPARE(child<QLineEdit>(w, "clPrice")->text(), QString("30,00"));
    QCOMPARE(child<QLineEdit>(w, "payClerk")->text(), QString("12,00"));
    // The norm time and the factor read as the amounts do.
    QCOMPARE(child<QLineEdit>(w, "wTime")->text(), QString("1,50"));
    QCOMPARE(child<QLineEdit>(w, "eCoef")->text(), QString("1,00"));
    // Three hours instead of one and a half double both prices.
    QLineEdit* hours = child<QLineEdit>(w, "wTime");
    // A focus-in comes before the edit, as it would when a user clicks into the field.
    QFocusEvent focusIn(QEvent::FocusIn);
    QApplication::sendEvent(hours, &focusIn);
    hours->setText("3");
    Q_EMIT hours->editingFinished();
    QCOMPARE(child<QLineEdit>(w, "clPrice")->text(), QString("60,00"));
    QCOMPARE(child<QLineEdit>(w, "payClerk")->text(), QString("24,00"));
    // Another technician: his own rates.
    child<QComboBox>(w, "cmbClerks")->setCurrentText("Петър");
    // The second technician's 30.00 an hour over the operation's 1.5 hours gives 45,00.
    QCOMPARE(child<QLineEdit>(w, "clPrice")->text(), QString("45,00"));
    // Free text needs a description.
    child<QRadioButton>(w, "rb2")->setChecked(true);
    // Free text with no description is refused with a message, and the choice stays empty.
    click(w, "btnOk");
    QCOMPARE(env.responder().texts(), QStringList{"Въведете описание на труда"});
    child<QLineEdit>(w, "eInsOp")->setText("Пробно каране");
    click(w, "btnOk");
    QVERIFY(w.choice());
    QCOMPARE(w.choice()->technician, QString("Петър"));
    QCOMPARE(w.choice()->entry.description, QString("Пробно каране"));
    // Free text by time is one hour at this technician's 30.00.
    QCOMPARE(w.choice()->entry.clientPrice, 30.0);
    // Free text carries no operation id, and a finished choice ends order mode.
    QVERIFY(!w.choice()->operationId);
    QVERIFY(!w.inOrderMode());
}

void TestOperationsCatalogue::pricesBeyondTheCeilingAreRefused() {
    TestEnvironment env;
    auto db = env.newDatabase();
    shell::Session session = builders::session(*db);
    builders::employee(*db, {.name = "Иван", .percent = 40});
    node(*db, kNoParent, "VW");
    TfrmWorkOp w(*db, session);
    w.setOrderMode(0, {"Иван"});
    w.show();
    click(w, "btnGo");
    child<QRadioButton>(w, "rb2")->setChecked(true);
    child<QLineEdit>(w, "eInsOp")->setText("Пробно каране");
    auto* price = child<QLineEdit>(w, "clPrice");
    // For free text in the default pay mode the client price can be edited.
    QVERIFY(!price->isReadOnly());
    // The price is typed with space-grouped thousands and a decimal comma.
    price->setText("1 000 000,01");
    // One cent over the ceiling is refused with the range message, and focus goes back to the
    // price field.
    click(w, "btnOk");
    QCOMPARE(env.responder().texts(),
             QStringList{"Сумата трябва да е между -1 000 000 и 1 000 000 лв.!"});
    QVERIFY(!w.choice());
    QCOMPARE(w.focusWidget(), price);
    // Exactly 1 000 000 is accepted, so the ceiling itself is allowed.
    price->setText("1 000 000");
    click(w, "btnOk");
    QVERIFY(w.choice());
    QCOMPARE(w.choice()->entry.clientPrice, 1'000'000.0);
}

void TestOperationsCatalogue::codesDifferingOnlyInCaseAreOneCode() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 vw = node(*db, kNoParent, "VW");
    operation(*db, vw, "AB1", "Ремък");
    operation(*db, vw, "ЩК1", "Щанга");
    // Codes are compared regardless of case, Cyrillic letters included.
    for (const QString code : {"ab1", "Ab1", "щк1"}) {
        Operation variant{.code = code, .name = "Друга"};
        QCOMPARE(saveOperation(*db, variant, vw), std::optional(OperationRefusal::CodeTaken));
    }
    QCOMPARE(db->scalar("SELECT count(*) FROM operations").toInt(), 2);
    // Codes stored before that differ only in case stay editable under their own code.
    db->exec("INSERT INTO operations (Code, operation, idmarka, tree_path) "
             "VALUES ('ab1', 'Стара', :n, :p)",
             {{"n", vw}, {"p", nodeIdentityPath(*db, vw)}});
    auto old =
        loadOperation(*db, db->scalar("SELECT id FROM operations WHERE Code = 'ab1'").toLongLong());
    QVERIFY(old);
    old->clientPrice = 35;
    // Saving under its own unchanged code is allowed despite the clash.
    QVERIFY(!saveOperation(*db, *old, vw));
    // Changing to yet another case variant is refused again.
    old->code = "aB1";
    QCOMPARE(saveOperation(*db, *old, vw), std::optional(OperationRefusal::CodeTaken));
}

void TestOperationsCatalogue::treeShowsItsHierarchy() {
    TestEnvironment env;
    auto db = env.newDatabase();
    shell::Session session = builders::session(*db);
    const qint64 vw = node(*db, kNoParent, "VW");
    const qint64 engine = node(*db, vw, "Двигател");
    node(*db, engine, "Ремъци");
    TfrmWorkOp w(*db, session);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* tree = child<QTreeView>(w, "DBTreeList");
    click(w, "btnExpand");
    const QModelIndex top = tree->model()->index(0, 0);
    // Node names are shown in column 2 of the tree.
    const auto nameOf = [tree](const QModelIndex& row) { return row.siblingAtColumn(2); };
    const QModelIndex second = tree->model()->index(0, 0, top);
    const QModelIndex third = tree->model()->index(0, 0, second);
    QCOMPARE(nameOf(third).data().toString(), QString("Ремъци"));
    // Each level is drawn further in than the one above it.
    QVERIFY(tree->visualRect(nameOf(second)).left() > tree->visualRect(nameOf(top)).left());
    QVERIFY(tree->visualRect(nameOf(third)).left() > tree->visualRect(nameOf(second)).left());
    // Collapsed, the brand alone is left, with room for the marker of its children; a node
    // the collapse hid gives its place to its brand.
    QVERIFY(w.selectNode(engine));
    // Collapsing after selecting a node below the root moves the current node to that root.
    click(w, "btnCollapse");
    QVERIFY(!tree->isExpanded(top));
    QCOMPARE(w.currentNode(), std::optional<qint64>(vw));
    QVERIFY(tree->model()->hasChildren(top));
    // The name cell of the collapsed root starts at least one indentation in from column 2,
    // leaving room for the marker of its children.
    QVERIFY(tree->visualRect(nameOf(top)).left() >=
            tree->header()->sectionViewportPosition(2) + tree->indentation());
}

void TestOperationsCatalogue::windowReopensOnItsNode() {
    TestEnvironment env;
    auto db = env.newDatabase();
    shell::Session session = builders::session(*db);
    const qint64 vw = node(*db, kNoParent, "VW");
    const qint64 engine = node(*db, vw, "Двигател");
    const qint64 belts = node(*db, engine, "Ремъци");
    operation(*db, belts, "R1", "Смяна на ремък");
    {
        TfrmWorkOp w(*db, session);
        w.show();
        QCOMPARE(w.currentNode(), std::optional<qint64>(vw));
        QVERIFY(w.selectNode(belts));
        // The node selected when the window closes, even through reject, is where the next window
        // opens.
        w.reject();
    }
    TfrmWorkOp again(*db, session);
    again.show();
    QCOMPARE(again.currentNode(), std::optional<qint64>(belts));
    // The status shows the names of the node's ancestors, each ended with a backslash.
    QCOMPARE(again.statusText(), QString("VW\\Двигател\\Ремъци\\"));
    QCOMPARE(again.listedOperations(), 1);
}

void TestOperationsCatalogue::newBrandTakesOneSave() {
    TestEnvironment env;
    auto db = env.newDatabase();
    shell::Session session = builders::session(*db);
    TfrmWorkOp w(*db, session);
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Add opens the addRoot panel and puts focus on the brand combo.
    click(w, "btnAdd");
    auto* brand = child<QComboBox>(w, "eMarka");
    QTRY_VERIFY(brand->hasFocus());
    brand->setEditText("Лада");
    // The queued yes answers the question about the unknown brand.
    env.responder().answers << true;
    // A question that opened while the button is held down would swallow its release, and the
    // user would have to press the button again.
    auto* save = child<QPushButton>(w, "bRecExp");
    QTest::mousePress(save, Qt::LeftButton);
    QVERIFY(env.responder().questions.isEmpty());
    // The question comes on release, and one save then adds the brand both as a tree root and as a
    // marka row, and hides the panel.
    QTest::mouseRelease(save, Qt::LeftButton);
    QCOMPARE(env.responder().questions,
             QStringList{"Не е намерена марка \"Лада\"\n\nЖелаете ли да бъде добавена в базата "
                         "данни?"});
    QVERIFY(!child<QWidget>(w, "addRoot")->isVisible());
    QCOMPARE(db->scalar("SELECT Classification FROM opTree").toString(), QString("Лада"));
    QCOMPARE(db->scalar("SELECT count(*) FROM marka WHERE Marka = 'Лада'").toInt(), 1);
    // Cancelling a brand typed in the panel asks nothing.
    env.responder().clear();
    click(w, "btnAdd");
    QTRY_VERIFY(brand->hasFocus());
    brand->setEditText("Москвич");
    // Cancelling hides the panel without a question and adds no marka row.
    QTest::mouseClick(child<QPushButton>(w, "bCancel"), Qt::LeftButton);
    QVERIFY(!child<QWidget>(w, "addRoot")->isVisible());
    QVERIFY(env.responder().questions.isEmpty());
    QCOMPARE(db->scalar("SELECT count(*) FROM marka").toInt(), 1);
}

QTEST_MAIN(TestOperationsCatalogue)
#include "test_operations_catalogue.moc"
