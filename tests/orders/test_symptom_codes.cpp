/*
 * Tests the symptom code window, which shows Sympt_Codes rows in a tree grouped by marka. Each
 * group row is labelled with the group name and its count, and the symptoms are listed beneath it.
 * Tests insert rows straight into the table, open the window in Pick or Browse mode, and read the
 * tree back through shown(). They check grouping, expansion through the context menu, which
 * symptom is chosen, and how a stored row is placed after the list is reloaded.
 */
#include "orders/symptom_codes_window.h"
#include "support/test_environment.h"
#include "support/widget_access.h"

#include <QAction>
#include <QHeaderView>
#include <QPushButton>
#include <QSqlTableModel>
#include <QTest>
#include <QTreeView>

using testing::child;
using testing::TestEnvironment;

namespace {

void symptom(store::Database& db, const QString& group, const QString& code,
             const QString& description) {
    // Inserts with value 0 and no other columns, using named bindings.
    db.exec("INSERT INTO Sympt_Codes (description, marka, code_add, value) VALUES (:d, :g, :c, 0)",
            {{"d", description}, {"g", group}, {"c", code}});
}

// The group rows of the list and the descriptions under each, as the list shows them.
QStringList shown(const QTreeView& grid) {
    // Reads the top-level rows' labels from column 2 and each child's description from column 1.
    // Children are indented by two spaces so the layout is visible in the comparison.
    const QAbstractItemModel* m = grid.model();
    QStringList lines;
    for (int g = 0; g < m->rowCount(); ++g) {
        const QModelIndex group = m->index(g, 0);
        lines << group.siblingAtColumn(2).data().toString();
        for (int r = 0; r < m->rowCount(group); ++r)
            lines << "  " + m->index(r, 1, group).data().toString();
    }
    return lines;
}

} // namespace

class TestSymptomCodes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listIsGroupedByBrand();
    void popUpMenuOpensAndClosesGroups();
    void storedRowJoinsItsGroup();
};

void TestSymptomCodes::listIsGroupedByBrand() {
    TestEnvironment env;
    auto db = env.newDatabase();
    symptom(*db, "VW", "P0301", "Прекъсва на празен ход");
    symptom(*db, "Опел", "P0420", "Катализатор");
    symptom(*db, "VW", "P0171", "Беден смес");
    TfrmSymp w(*db, TfrmSymp::Mode::Pick);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* grid = w.findChild<QTreeView*>("grid");
    QVERIFY(grid);
    // Within VW the rows appear in insertion order: Прекъсва is listed before Беден.
    QCOMPARE(shown(*grid), (QStringList{"VW (2)", "  Прекъсва на празен ход", "  Беден смес",
                                        "Опел (1)", "  Катализатор"}));
    // Every group opens expanded, its marker and rows drawn beside the group column.
    const QModelIndex vw = grid->model()->index(0, 0);
    QVERIFY(grid->isExpanded(vw));
    const QModelIndex row = grid->model()->index(0, 2, vw);
    // Child rows are drawn to the right of the group label column.
    QVERIFY(grid->visualRect(row).left() > grid->visualRect(vw.siblingAtColumn(2)).left());
    // The first symptom is current; a group row is nothing to pick.
    QCOMPARE(w.chosenSymptom()->description, QString("Прекъсва на празен ход"));
    grid->setCurrentIndex(vw);
    QVERIFY(!w.chosenSymptom());
    grid->setCurrentIndex(grid->model()->index(0, 1, grid->model()->index(1, 0)));
    QCOMPARE(w.chosenSymptom()->description, QString("Катализатор"));
    // The code is returned as a variant. Here it holds the inserted text.
    QCOMPARE(w.chosenSymptom()->code.toString(), QString("P0420"));
}

void TestSymptomCodes::popUpMenuOpensAndClosesGroups() {
    TestEnvironment env;
    auto db = env.newDatabase();
    symptom(*db, "VW", "P0301", "Прекъсва на празен ход");
    symptom(*db, "Опел", "P0420", "Катализатор");
    TfrmSymp w(*db, TfrmSymp::Mode::Browse);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* grid = w.findChild<QTreeView*>("grid");
    QVERIFY(grid);
    QCOMPARE(grid->contextMenuPolicy(), Qt::ActionsContextMenu);
    // Finds a context menu action by object name. qFatal ends the run if it is missing, so the
    // lambda never falls off its end.
    const auto menu = [grid](const char* name) {
        for (QAction* a : grid->actions()) {
            if (a->objectName() == QLatin1String(name))
                return a;
        }
        qFatal("no menu item %s", name);
    };
    const QModelIndex vw = grid->model()->index(0, 0);
    const QModelIndex opel = grid->model()->index(1, 0);
    // The focused symptom's group closes, the other stays open.
    grid->setCurrentIndex(grid->model()->index(0, 1, vw));
    // N2 collapses the current symptom's group and N1 expands it. N5 collapses every group and N4
    // expands every group.
    menu("N2")->trigger();
    QVERIFY(!grid->isExpanded(vw));
    QVERIFY(grid->isExpanded(opel));
    menu("N1")->trigger();
    QVERIFY(grid->isExpanded(vw));
    menu("N5")->trigger();
    QVERIFY(!grid->isExpanded(vw) && !grid->isExpanded(opel));
    menu("N4")->trigger();
    QVERIFY(grid->isExpanded(vw) && grid->isExpanded(opel));
}

// Adding a symptom reloads the tree. The reload must keep each group's expanded state, update the
// counts, place the row in its group and make it current.
void TestSymptomCodes::storedRowJoinsItsGroup() {
    TestEnvironment env;
    auto db = env.newDatabase();
    symptom(*db, "VW", "P0301", "Прекъсва на празен ход");
    symptom(*db, "Опел", "P0420", "Катализатор");
    TfrmSymp w(*db, TfrmSymp::Mode::Browse);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* grid = w.findChild<QTreeView*>("grid");
    QVERIFY(grid);
    // A group the user closed stays closed while the list is read again.
    grid->collapse(grid->model()->index(0, 0));
    child<QPushButton>(w, "btnAdd")->click();
    auto* model = w.findChild<QSqlTableModel*>();
    const int added = model->rowCount() - 1;
    // Column 1 is the description and column 2 the group. The padding is trimmed before the row is
    // stored and shown.
    model->setData(model->index(added, 1), " Свири ремък ");
    model->setData(model->index(added, 2), "Опел");
    child<QPushButton>(w, "btnPost")->click();
    QVERIFY(env.responder().messages.isEmpty());
    QVERIFY(!w.isEditing());
    QCOMPARE(shown(*grid), (QStringList{"VW (1)", "  Прекъсва на празен ход", "Опел (2)",
                                        "  Катализатор", "  Свири ремък"}));
    QVERIFY(!grid->isExpanded(grid->model()->index(0, 0)));
    QVERIFY(grid->isExpanded(grid->model()->index(1, 0)));
    // The stored symptom keeps the cursor, in its group.
    QCOMPARE(w.chosenSymptom()->description, QString("Свири ремък"));
    QCOMPARE(db->scalar("SELECT count(*) FROM Sympt_Codes WHERE marka = 'Опел'").toInt(), 2);
}

QTEST_MAIN(TestSymptomCodes)
#include "test_symptom_codes.moc"
