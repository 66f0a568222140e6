/*
 * Tests the employee record dialog `TsrAddClerk`, the employee list window `TsrClerks`, and the
 * functions under them: `withRightSet`, `saveEmployee` and `loadEmployee`. Rights are kept as one
 * character per position, checked against the tree. '1' is granted and shown checked, '2' is
 * withheld and shown unchecked, and '3' marks a group with only some items granted, shown partly
 * checked. The tests drive the widgets by their object names through `child` and `click`. Message
 * boxes go to `env.responder()`, which records each text and answers questions from a queue.
 */
#include "shell/login.h"
#include "shell/password_hash.h"
#include "staff/employee_dialog.h"
#include "staff/employees.h"
#include "staff/employees_window.h"
#include "store/database.h"
#include "store/rights.h"
#include "support/builders.h"
#include "support/test_environment.h"
#include "support/widget_access.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <functional>

using namespace staff;
using testing::child;
using testing::click;
using testing::ModalAnswer;
using testing::TestEnvironment;

namespace {

// Every rate the same, so that a changed one stands out.
qint64 addEmployee(store::Database& db, const QString& name, std::optional<int> worker, bool active,
                   double rate = 10) {
    // Normal rate, warranty rate and percent all come from one number, so a bulk change that
    // touches the wrong field or the wrong employee differs from 10.
    return builders::employee(db, {.name = name,
                                   .active = active,
                                   .kind = worker,
                                   .percent = int(rate),
                                   .normalRate = rate,
                                   .warrantyRate = rate});
}

// Dereferences the preset without checking; the tests call it only with levels 0, 1 and 2.
QString preset(int level) {
    return *store::rightsPresetForLevel(level);
}

// Finds a row by its name column with a linear scan. It returns null when no row has that name,
// which `newEmployeeFromTheWindow` relies on.
QTreeWidgetItem* rowOf(TsrClerks& w, const QString& name) {
    auto* grid = child<QTreeWidget>(w, "grNames");
    for (int i = 0; i < grid->topLevelItemCount(); ++i) {
        if (grid->topLevelItem(i)->text(TsrClerks::grNamesName) == name)
            return grid->topLevelItem(i);
    }
    return nullptr;
}

} // namespace

class TestEmployees : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void clickOnANodeSpreadsDownAndUp_data();
    void clickOnANodeSpreadsDownAndUp();
    void treeFollowsClicksAndPresets();
    void newEmployeeOpensWorkingAtLevelTwo();
    void savedEmployeeCanLogInWithTheHashedPassword();
    void emptyPasswordKeepsTheStoredOne();
    void duplicateName_data();
    void duplicateName();
    void duplicateNameKeepsTheDialogOpen();
    void protectedEmployeeKeepsStatusKindAndRights();
    void kindRuleDisablesRatesButKeepsThem();
    void payFieldRefusesMinus();
    void payRatesAndPercentStayWithinWhatAWorkshopPays_data();
    void payRatesAndPercentStayWithinWhatAWorkshopPays();
    void shortRightsStringIsRebuiltToTheFullTree();
    void emptyRightsStillOfferEveryBox_data();
    void emptyRightsStillOfferEveryBox();
    void gridShowsStatusKindAndPreviewLines();
    void bulkRatesTouchOnlyWorkingTechnicians_data();
    void bulkRatesTouchOnlyWorkingTechnicians();
    void ratePanelBlocksTheWindow();
    void newEmployeeFromTheWindow();
};

// Each row gives the rights string before a click, the clicked position counted from 1, whether it
// was granted, and the full string expected afterwards.
void TestEmployees::clickOnANodeSpreadsDownAndUp_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("granted");
    QTest::addColumn<QString>("after");
    // Forty-three positions, the full length also reached in
    // `shortRightsStringIsRebuiltToTheFullTree`.
    const QString none(43, '2');
    const QString all(43, '1');
    // Turns positions counted from 1 into string indexes counted from 0: position 12 sets `s[11]`.
    auto with = [](QString s, std::initializer_list<std::pair<int, char>> changes) {
        for (auto [position, state] : changes)
            s[position - 1] = QLatin1Char(state);
        return s;
    };
    // Granting item 12 turns its group, position 11, to '3', because the group's other items stay
    // withheld.
    QTest::newRow("one item of a group")
        << none << 12 << true << with(none, {{11, '3'}, {12, '1'}});
    // Group 1 holds items 2 and 3. With 2 already granted, granting 3 lifts the group from '3' to
    // '1'.
    QTest::newRow("the last missing item completes the group")
        << with(none, {{1, '3'}, {2, '1'}}) << 3 << true
        << with(none, {{1, '1'}, {2, '1'}, {3, '1'}});
    // Position 43 is the last granted item of group 39. Withdrawing it turns the whole string back
    // to withheld.
    QTest::newRow("withdrawing the last item empties the group")
        << with(none, {{39, '3'}, {43, '1'}}) << 43 << false << none;
    QTest::newRow("withdrawing one item of a full group")
        << all << 20 << false << with(all, {{16, '3'}, {20, '2'}});
    // Clicking group 28 sets it and items 29 to 38 to '1', whatever the items held before.
    QTest::newRow("a group grants all its items")
        << with(none, {{28, '3'}, {30, '1'}}) << 28 << true
        << with(none, {{28, '1'},
                       {29, '1'},
                       {30, '1'},
                       {31, '1'},
                       {32, '1'},
                       {33, '1'},
                       {34, '1'},
                       {35, '1'},
                       {36, '1'},
                       {37, '1'},
                       {38, '1'}});
    QTest::newRow("a group withdraws all its items")
        << all << 4 << false
        << with(all, {{4, '2'}, {5, '2'}, {6, '2'}, {7, '2'}, {8, '2'}, {9, '2'}, {10, '2'}});
    // "1" is first padded with '2' to full length. Granting item 2 then leaves group 1 with item 3
    // withheld, so the group becomes '3' even though it was stored as '1'.
    QTest::newRow("a short string is completed first")
        << QString("1") << 2 << true << with(none, {{1, '3'}, {2, '1'}});
}

void TestEmployees::clickOnANodeSpreadsDownAndUp() {
    QFETCH(QString, before);
    QFETCH(int, position);
    QFETCH(bool, granted);
    QFETCH(QString, after);
    QCOMPARE(withRightSet(before, position, granted), after);
}

// Six groups plus their children add up to `kRightsCount`, so each position has exactly one node.
void TestEmployees::treeFollowsClicksAndPresets() {
    TestEnvironment env;
    auto db = env.newDatabase();
    TsrAddClerk d(*db, std::nullopt);
    d.show();
    auto* tree = child<QTreeWidget>(d, "chkTree");
    QCOMPARE(tree->topLevelItemCount(), 6);
    int nodes = 0;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        nodes += 1 + tree->topLevelItem(i)->childCount();
    QCOMPARE(nodes, store::kRightsCount);
    // The reserved positions are neither shown nor tickable.
    for (const store::Right reserved : {store::Right::Reserved23, store::Right::Reserved24}) {
        // `rightsNode` takes the position counted from 1, the same numbering as `withRightSet`.
        QTreeWidgetItem* node = d.rightsNode(store::position(reserved));
        QVERIFY(node->isHidden());
        QVERIFY(!node->flags().testFlag(Qt::ItemIsUserCheckable));
    }

    // The preset combo's index is the level, and choosing it rewrites the whole tree.
    for (int level : {0, 1, 2}) {
        child<QComboBox>(d, "cmbPrefs")->setCurrentIndex(level);
        QCOMPARE(d.treeRights(), preset(level));
    }
    // A user's click on a group and on an item, as the check box itself changes state.
    d.rightsNode(39)->setCheckState(0, Qt::Checked);
    QCOMPARE(d.treeRights().mid(38, 5), QString("11111"));
    d.rightsNode(41)->setCheckState(0, Qt::Unchecked);
    // Unchecking item 41 gives "31211": the group drops to '3' and only position 41 reads '2'.
    QCOMPARE(d.treeRights().mid(38, 5), QString("31211"));
    QCOMPARE(d.rightsNode(39)->checkState(0), Qt::PartiallyChecked);
}

// A new employee starts with status index 0 and level 2, with the level-2 preset ticked and the
// name field focused.
void TestEmployees::newEmployeeOpensWorkingAtLevelTwo() {
    TestEnvironment env;
    auto db = env.newDatabase();
    TsrAddClerk d(*db, std::nullopt);
    d.show();
    QCOMPARE(child<QComboBox>(d, "cmbStatus")->currentIndex(), 0);
    QCOMPARE(child<QComboBox>(d, "cmbPrefs")->currentIndex(), 2);
    QCOMPARE(d.treeRights(), preset(2));
    QVERIFY(child<QTreeWidget>(d, "chkTree")->isEnabled());
    QCOMPARE(d.focusWidget(), child<QWidget>(d, "eName"));

    // Blanks around the name are trimmed. The pay accepts a blank as thousands separator and a
    // comma as decimal mark, so "1 200,50" becomes 1200.5; "12.5" shows that a dot is accepted as
    // well.
    child<QLineEdit>(d, "eName")->setText("  Петър Петров ");
    child<QComboBox>(d, "cmbWorker")->setCurrentIndex(kTechnician);
    child<QLineEdit>(d, "ePay")->setText("1 200,50");
    child<QLineEdit>(d, "eNorm")->setText("30");
    child<QLineEdit>(d, "eWarr")->setText("12.5");
    child<QLineEdit>(d, "eProc")->setText("40");
    child<QPlainTextEdit>(d, "dxDBMemo1")->setPlainText("Специалист по ходова част");
    click(d, "btnRec");
    QVERIFY(env.responder().messages.isEmpty());
    QCOMPARE(d.result(), int(QDialog::Accepted));

    const auto saved = loadEmployee(*db, d.employee().id);
    QVERIFY(saved);
    QCOMPARE(saved->name, QString("Петър Петров"));
    QCOMPARE(saved->pay, 1200.5);
    QCOMPARE(saved->worker, std::optional<int>(kTechnician));
    QCOMPARE(saved->rateNormal, 30.0);
    QCOMPARE(saved->rateWarranty, 12.5);
    QCOMPARE(saved->percent, 40);
    QCOMPARE(saved->info, QString("Специалист по ходова част"));
    QVERIFY(saved->active);
    QCOMPARE(saved->level, 2);
    QCOMPARE(saved->rights, preset(2));
    // No password was typed, so none is stored.
    QVERIFY(!saved->hasPassword);
}

// Nick and password are trimmed before use, which is why the login works with both typed without
// their blanks. Only a hash is stored, never the plain text.
void TestEmployees::savedEmployeeCanLogInWithTheHashedPassword() {
    TestEnvironment env;
    auto db = env.newDatabase();
    TsrAddClerk d(*db, std::nullopt);
    d.show();
    child<QLineEdit>(d, "eName")->setText("Мария Иванова");
    child<QLineEdit>(d, "eNick")->setText(" maria ");
    child<QLineEdit>(d, "ePass")->setText(" тайна1 ");
    child<QComboBox>(d, "cmbPrefs")->setCurrentIndex(1);
    click(d, "btnRec");
    QCOMPARE(d.result(), int(QDialog::Accepted));
    const QString stored =
        db->scalar("SELECT Password FROM clerks WHERE Name = 'Мария Иванова'").toString();
    QVERIFY(shell::isPasswordHash(stored));
    QVERIFY(!stored.contains("тайна1"));
    const auto user = shell::findLogin(*db, "maria", "тайна1");
    QVERIFY(user);
    QCOMPARE(user->rights, preset(1));
}

// The third argument of `saveEmployee` is the plain password. An empty password field in the
// dialog keeps the stored hash unchanged.
void TestEmployees::emptyPasswordKeepsTheStoredOne() {
    TestEnvironment env;
    auto db = env.newDatabase();
    Employee e = newEmployee();
    e.name = "Иван";
    e.nick = "ivan";
    QCOMPARE(saveEmployee(*db, e, "старата"), SaveOutcome::Saved);
    const QString firstHash =
        db->scalar("SELECT Password FROM clerks WHERE id = :id", {{"id", e.id}}).toString();

    TsrAddClerk d(*db, e.id);
    d.show();
    auto* pass = child<QLineEdit>(d, "ePass");
    QVERIFY(pass->text().isEmpty()); // the hash is never shown
    child<QLineEdit>(d, "eName")->setText("Иван Иванов");
    click(d, "btnRec");
    QCOMPARE(db->scalar("SELECT Password FROM clerks WHERE id = :id", {{"id", e.id}}).toString(),
             firstHash);
    QVERIFY(shell::findLogin(*db, "ivan", "старата"));

    // Typing a new password replaces the hash, so the old password no longer logs in.
    TsrAddClerk again(*db, e.id);
    again.show();
    child<QLineEdit>(again, "ePass")->setText("новата");
    click(again, "btnRec");
    QVERIFY(!shell::findLogin(*db, "ivan", "старата"));
    QVERIFY(shell::findLogin(*db, "ivan", "новата"));
}

// Duplicates are matched after trimming and without regard to letter case. A name of blanks only
// is reported as a duplicate too.
void TestEmployees::duplicateName_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("same name") << "Георги Петров";
    QTest::newRow("blanks around") << "  Георги Петров ";
    QTest::newRow("other letter case") << "ГЕОРГИ петров";
    QTest::newRow("empty") << "   ";
}

void TestEmployees::duplicateName() {
    QFETCH(QString, name);
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 first = addEmployee(*db, "Георги Петров", kTechnician, true);
    Employee e = newEmployee();
    e.name = name;
    // A refused save leaves `e.id` at 0, so no record was inserted.
    QCOMPARE(saveEmployee(*db, e, "парола"), SaveOutcome::DuplicateName);
    QCOMPARE(e.id, 0);
    // Two records: the administrator already in a new database, plus `first`.
    QCOMPARE(db->scalar("SELECT count(*) FROM clerks").toInt(), 2);
    // Renaming another employee to the name is refused too; keeping one's own name is not.
    const qint64 second = addEmployee(*db, "Стоян", kTechnician, true);
    Employee other = *loadEmployee(*db, second);
    other.name = name;
    QCOMPARE(saveEmployee(*db, other, {}), SaveOutcome::DuplicateName);
    QCOMPARE(loadEmployee(*db, second)->name, QString("Стоян"));
    Employee self = *loadEmployee(*db, first);
    self.name = "георги петров";
    // Only a clash with another employee is refused, so changing one's own name's letter case is
    // saved.
    QCOMPARE(saveEmployee(*db, self, {}), SaveOutcome::Saved);
}

// The name has an apostrophe and the typed copy a trailing blank; it still has to match the stored
// name.
void TestEmployees::duplicateNameKeepsTheDialogOpen() {
    TestEnvironment env;
    auto db = env.newDatabase();
    addEmployee(*db, "Д'Артанян", kTechnician, true);
    TsrAddClerk d(*db, std::nullopt);
    d.show();
    child<QLineEdit>(d, "eName")->setText("Д'Артанян ");
    click(d, "btnRec");
    QCOMPARE(env.responder().texts(), QStringList{"Служител с такова име вече е въведен!"});
    QCOMPARE(env.responder().messages.first().caption, QString("Грешка"));
    QCOMPARE(env.responder().messages.first().icon, ui::MessageIcon::Error);
    QVERIFY(d.isVisible());
    // The clashing name is selected, without the blank, ready to be typed over.
    QCOMPARE(child<QLineEdit>(d, "eName")->selectedText(), QString("Д'Артанян"));
    // Neither Escape nor the close box end the entry; Cancel does, without a record.
    d.close();
    QVERIFY(d.isVisible());
    click(d, "btnCancel");
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Rejected));
    QCOMPARE(db->scalar("SELECT count(*) FROM clerks").toInt(), 2);
}

// Employee 1 is protected: status, level, kind and rights are disabled in the dialog and fixed at
// level 0.
void TestEmployees::protectedEmployeeKeepsStatusKindAndRights() {
    TestEnvironment env;
    auto db = env.newDatabase();
    TsrAddClerk d(*db, qint64(1));
    d.show();
    for (const char* name : {"cmbStatus", "cmbPrefs", "cmbWorker", "chkTree"})
        QVERIFY2(!child<QWidget>(d, name)->isEnabled(), name);
    QCOMPARE(d.treeRights(), preset(0));
    child<QLineEdit>(d, "eName")->setText("Шеф");
    click(d, "btnRec");
    QCOMPARE(d.result(), int(QDialog::Accepted));

    // Even a record that says otherwise cannot change them.
    Employee admin = *loadEmployee(*db, 1);
    QCOMPARE(admin.name, QString("Шеф"));
    admin.active = false;
    admin.level = 2;
    admin.worker = kTechnician;
    admin.rights = preset(2);
    QCOMPARE(saveEmployee(*db, admin, {}), SaveOutcome::Saved);
    const Employee stored = *loadEmployee(*db, 1);
    QVERIFY(stored.active);
    QCOMPARE(stored.level, 0);
    QCOMPARE(stored.worker, std::optional<int>(kOtherEmployee));
    QCOMPARE(stored.rights, preset(0));
}

// Choosing a kind other than technician disables the rate and percent fields. The values already
// saved, 25 each, are kept rather than cleared.
void TestEmployees::kindRuleDisablesRatesButKeepsThem() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 id = addEmployee(*db, "Техник Тодоров", kTechnician, true, 25);
    TsrAddClerk d(*db, id);
    d.show();
    QVERIFY(child<QLineEdit>(d, "eNorm")->isEnabled());
    child<QComboBox>(d, "cmbWorker")->setCurrentIndex(kOtherEmployee);
    for (const char* name : {"eNorm", "eWarr", "eProc"})
        QVERIFY2(!child<QLineEdit>(d, name)->isEnabled(), name);
    click(d, "btnRec");
    const Employee stored = *loadEmployee(*db, id);
    QCOMPARE(stored.worker, std::optional<int>(kOtherEmployee));
    QCOMPARE(stored.rateNormal, 25.0);
    QCOMPARE(stored.rateWarranty, 25.0);
    QCOMPARE(stored.percent, 25);
}

// Each minus typed is dropped, so "-800-,5" leaves "800,5", and a tooltip gives the reason.
void TestEmployees::payFieldRefusesMinus() {
    TestEnvironment env;
    auto db = env.newDatabase();
    TsrAddClerk d(*db, std::nullopt);
    d.show();
    auto* pay = child<QLineEdit>(d, "ePay");
    pay->clear();
    QTest::keyClicks(pay, "-800-,5");
    QCOMPARE(pay->text(), QString("800,5"));
    // ... and says why.
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QString("Стойността не може да бъде отрицателна."));
}

// Pay may go up to 1 000 000, rates up to 10 000 and percent up to 100. Each row types just past
// its limit.
void TestEmployees::payRatesAndPercentStayWithinWhatAWorkshopPays_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("pay") << "ePay"
                         << "1 000 000,01"
                         << "Сумата трябва да е между 0 и 1 000 000 лв.!";
    QTest::newRow("normal rate") << "eNorm"
                                 << "12345"
                                 << "Сумата трябва да е между 0 и 10 000 лв.!";
    QTest::newRow("warranty rate") << "eWarr"
                                   << "10000,5"
                                   << "Сумата трябва да е между 0 и 10 000 лв.!";
    QTest::newRow("percent") << "eProc"
                             << "101"
                             << "Процентът трябва да е между 0 и 100!";
}

void TestEmployees::payRatesAndPercentStayWithinWhatAWorkshopPays() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    TestEnvironment env;
    auto db = env.newDatabase();
    TsrAddClerk d(*db, std::nullopt);
    d.show();
    child<QLineEdit>(d, "eName")->setText("Петър Петров");
    child<QComboBox>(d, "cmbWorker")->setCurrentIndex(kTechnician);
    // `child` looks the widget up by a Latin-1 object name.
    auto* edit = child<QLineEdit>(d, field.toLatin1());
    edit->setText(typed);
    click(d, "btnRec");
    QCOMPARE(env.responder().texts(), QStringList{refusal});
    QVERIFY(d.isVisible());
    // Focus goes back to the field that was refused, and no record with the name is saved.
    QCOMPARE(d.focusWidget(), edit);
    QCOMPARE(db->scalar("SELECT COUNT(*) FROM clerks WHERE Name = 'Петър Петров'").toInt(), 0);
}

// "1x13" is shorter than the tree, and 'x' is not a state. Position 2 therefore loads unchecked,
// and 5 onward are padded as withheld.
void TestEmployees::shortRightsStringIsRebuiltToTheFullTree() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 id = addEmployee(*db, "Стар запис", kOtherEmployee, true);
    db->exec("UPDATE clerks SET preferences = '1x13' WHERE id = :id", {{"id", id}});
    TsrAddClerk d(*db, id);
    d.show();
    QCOMPARE(d.rightsNode(1)->checkState(0), Qt::Checked);
    QCOMPARE(d.rightsNode(2)->checkState(0), Qt::Unchecked); // not a state at all
    QCOMPARE(d.rightsNode(3)->checkState(0), Qt::Checked);
    QCOMPARE(d.rightsNode(4)->checkState(0), Qt::PartiallyChecked);
    QCOMPARE(d.rightsNode(5)->checkState(0), Qt::Unchecked);
    // Every position has its box to tick, also beyond the stored string.
    for (int position = 1; position <= store::kRightsCount; ++position)
        QVERIFY2(d.rightsNode(position)->data(0, Qt::CheckStateRole).isValid(),
                 qPrintable(QString::number(position)));
    click(d, "btnRec");
    const QString rights = loadEmployee(*db, id)->rights;
    QCOMPARE(rights.size(), store::kRightsCount);
    // Saving writes the states as loaded: 'x' becomes '2', the other three stay as stored, and 39
    // '2' fill up to 43.
    QCOMPARE(rights, QString("1213") + QString(39, '2'));
}

// Both an empty string and NULL in the preferences column must give a full tree of unchecked
// boxes.
void TestEmployees::emptyRightsStillOfferEveryBox_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("an empty string") << QVariant(QString(""));
    QTest::newRow("no value at all") << QVariant();
}

void TestEmployees::emptyRightsStillOfferEveryBox() {
    QFETCH(QVariant, stored);
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 id = addEmployee(*db, "Без права", kOtherEmployee, true);
    db->exec("UPDATE clerks SET preferences = :rights WHERE id = :id",
             {{"rights", stored}, {"id", id}});
    TsrAddClerk d(*db, id);
    d.show();
    // The window must be exposed before the keyboard clicks below reach the tree.
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    for (int position = 1; position <= store::kRightsCount; ++position) {
        QTreeWidgetItem* node = d.rightsNode(position);
        QVERIFY2(node->data(0, Qt::CheckStateRole).isValid(),
                 qPrintable(QString::number(position)));
        QCOMPARE(node->checkState(0), Qt::Unchecked);
    }
    // The user ticks one item with the keyboard, as on its box, without choosing a level.
    auto* tree = child<QTreeWidget>(d, "chkTree");
    tree->setFocus();
    tree->setCurrentItem(d.rightsNode(12));
    // Space on the current item toggles its box, just as a mouse click does.
    QTest::keyClick(tree, Qt::Key_Space);
    QCOMPARE(d.rightsNode(12)->checkState(0), Qt::Checked);
    QCOMPARE(d.rightsNode(11)->checkState(0), Qt::PartiallyChecked); // its group
    click(d, "btnRec");
    QCOMPARE(d.result(), int(QDialog::Accepted));
    // Indexes 10 and 11 are positions 11 and 12: the partly granted group and its item.
    QString expected(store::kRightsCount, '2');
    expected[10] = '3';
    expected[11] = '1';
    QCOMPARE(loadEmployee(*db, id)->rights, expected);
}

// The new database already holds the administrator, so two additions make three rows. The first
// row's columns are name, pay, kind and status.
void TestEmployees::gridShowsStatusKindAndPreviewLines() {
    TestEnvironment env;
    auto db = env.newDatabase();
    addEmployee(*db, "Работещ техник", kTechnician, true);
    const qint64 left = addEmployee(*db, "Напуснал служител", kOtherEmployee, false);
    db->exec("UPDATE clerks SET Info = 'Напусна през март' WHERE id = :id", {{"id", left}});
    TsrClerks w(*db);
    w.show();
    auto* grid = child<QTreeWidget>(w, "grNames");
    QCOMPARE(grid->topLevelItemCount(), 3);
    const QStringList first = {"Administrator", "0,00", "Служител", "Работещ"};
    for (int c = 0; c < first.size(); ++c)
        QCOMPARE(grid->topLevelItem(0)->text(c), first[c]);
    QCOMPARE(rowOf(w, "Работещ техник")->text(TsrClerks::grNamesworker), QString("Техник"));
    QCOMPARE(rowOf(w, "Работещ техник")->text(TsrClerks::grNamesH1), QString("10,00"));
    QCOMPARE(rowOf(w, "Напуснал служител")->text(TsrClerks::grNamesStatus), QString("Напуснал"));
    // After `worker` is set to NULL, the `chkInfo` click reloads the grid, so the kind column
    // shows empty.
    db->exec("UPDATE clerks SET worker = NULL WHERE id = :id", {{"id", left}});
    // `chkInfo` adds each non-empty Info text as a child line under its employee. Clicking it
    // again removes them.
    child<QCheckBox>(w, "chkInfo")->click();
    QTreeWidgetItem* row = rowOf(w, "Напуснал служител");
    QCOMPARE(row->text(TsrClerks::grNamesworker), QString());
    QCOMPARE(row->childCount(), 1);
    QCOMPARE(row->child(0)->text(0), QString("Напусна през март"));
    QCOMPARE(rowOf(w, "Работещ техник")->childCount(), 0);
    child<QCheckBox>(w, "chkInfo")->click();
    QCOMPARE(rowOf(w, "Напуснал служител")->childCount(), 0);
    // Best fit leaves every name readable.
    grid->setColumnWidth(TsrClerks::grNamesName, 5);
    click(w, "btnBestFit");
    QVERIFY(grid->columnWidth(TsrClerks::grNamesName) >=
            grid->fontMetrics().horizontalAdvance("Напуснал служител"));
}

// Each row gives the button, its field, the `clerks` column it writes, the typed text and its
// value, the question asked, an out-of-range text and its refusal.
void TestEmployees::bulkRatesTouchOnlyWorkingTechnicians_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("excessive");
    QTest::addColumn<QString>("refusal");
    const QString rateRange = "Сумата трябва да е между 0 и 10 000 лв.!";
    const QString rates = "Разценките за труд на всички техници ще бъдат заменени!\nЖелаете ли "
                          "да продължите?";
    QTest::newRow("normal rate") << "b1"
                                 << "e1"
                                 << "pr_n"
                                 << "27,50" << 27.5 << rates << "10 000,50" << rateRange;
    QTest::newRow("warranty rate") << "b2"
                                   << "e2"
                                   << "pr_w"
                                   << "14.25" << 14.25 << rates << "25000" << rateRange;
    QTest::newRow("percent") << "b3"
                             << "e3"
                             << "Percent"
                             << "35" << 35.0
                             << "Личните проценти на всички техници ще бъдат заменени!\nЖелаете "
                                "ли да продължите?"
                             << "101"
                             << "Процентът трябва да е между 0 и 100!";
}

void TestEmployees::bulkRatesTouchOnlyWorkingTechnicians() {
    QFETCH(QString, button);
    QFETCH(QString, field);
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(double, value);
    QFETCH(QString, question);
    QFETCH(QString, excessive);
    QFETCH(QString, refusal);
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 working = addEmployee(*db, "Работещ техник", kTechnician, true);
    const qint64 left = addEmployee(*db, "Напуснал техник", kTechnician, false);
    const qint64 office = addEmployee(*db, "Служител", kOtherEmployee, true);
    const qint64 unknown = addEmployee(*db, "Без вид", std::nullopt, true);
    // Reads the column straight from the table, with the column name taken from the row data.
    auto valueOf = [&](qint64 id) {
        return db->scalar(QString("SELECT %1 FROM clerks WHERE id = :id").arg(column), {{"id", id}})
            .toDouble();
    };
    TsrClerks w(*db);
    w.show();
    // `BitBtn1` opens the rate panel that holds the fields `e1` to `e3` and their buttons.
    click(w, "BitBtn1");
    child<QLineEdit>(w, field.toLatin1())->setText(typed);

    // The queued "no" declines the question, so the working technician keeps 10.
    env.responder().answers.enqueue(false);
    click(w, button.toLatin1());
    QCOMPARE(env.responder().questions, QStringList{question});
    QCOMPARE(valueOf(working), 10.0);

    env.responder().answers.enqueue(true);
    click(w, button.toLatin1());
    QCOMPARE(valueOf(working), value);
    // Only the active technician changes. The one who left, the office employee and the one
    // without a kind keep 10.
    for (qint64 id : {left, office, unknown})
        QCOMPARE(valueOf(id), 10.0);

    // An empty field asks nothing and changes nothing.
    env.responder().questions.clear();
    child<QLineEdit>(w, field.toLatin1())->clear();
    click(w, button.toLatin1());
    QVERIFY(env.responder().questions.isEmpty());
    QCOMPARE(valueOf(working), value);

    // A value beyond what a workshop pays is refused with the range, before any question.
    child<QLineEdit>(w, field.toLatin1())->setText(excessive);
    click(w, button.toLatin1());
    QVERIFY(env.responder().questions.isEmpty());
    QCOMPARE(env.responder().texts(), QStringList{refusal});
    QCOMPARE(valueOf(working), value);
}

// The rate panel opens at (16, 32) and disables the list and the buttons until `BitBtn5` closes
// it. Until then the window refuses to close.
void TestEmployees::ratePanelBlocksTheWindow() {
    TestEnvironment env;
    auto db = env.newDatabase();
    TsrClerks w(*db);
    w.show();
    auto* e3 = child<QLineEdit>(w, "e3");
    click(w, "BitBtn1");
    QVERIFY(child<QWidget>(w, "p1")->isVisible());
    QCOMPARE(child<QWidget>(w, "p1")->pos(), QPoint(16, 32));
    QVERIFY(!child<QWidget>(w, "pnlList")->isEnabled());
    QVERIFY(!child<QWidget>(w, "pnlButtons")->isEnabled());
    // The percent field drops the minus as the pay field does.
    QTest::keyClicks(e3, "-4");
    QCOMPARE(e3->text(), QString("4"));
    w.close();
    QVERIFY(w.isVisible());
    click(w, "BitBtn5");
    QVERIFY(!child<QWidget>(w, "p1")->isVisible());
    QVERIFY(child<QWidget>(w, "pnlList")->isEnabled());
    click(w, "btnExit");
    QVERIFY(!w.isVisible());
}

// `ModalAnswer` fills in each `TsrAddClerk` the window opens modally. The first attempt, "иван",
// clashes with "Иван" regardless of case. A count of 2 shows the entry was answered a second time,
// with the free name.
void TestEmployees::newEmployeeFromTheWindow() {
    TestEnvironment env;
    auto db = env.newDatabase();
    addEmployee(*db, "Иван", kTechnician, true);
    TsrClerks w(*db);
    w.show();
    int attempts = 0;
    ModalAnswer<TsrAddClerk> answer([&](TsrAddClerk* d) {
        // First a name that is taken, then a free one.
        child<QLineEdit>(*d, "eName")->setText(attempts++ == 0 ? "иван" : "Стефан");
        click(*d, "btnRec");
    });
    click(w, "brnIns");
    QCOMPARE(attempts, 2);
    QCOMPARE(env.responder().texts(), QStringList{"Служител с такова име вече е въведен!"});
    QVERIFY(rowOf(w, "Стефан"));
    QCOMPARE(rowOf(w, "Стефан")->text(TsrClerks::grNamesStatus), QString("Работещ"));
    // The new employee appears as working and becomes the current row.
    QCOMPARE(child<QTreeWidget>(w, "grNames")->currentItem(), rowOf(w, "Стефан"));
}

QTEST_MAIN(TestEmployees)
#include "test_employees.moc"
