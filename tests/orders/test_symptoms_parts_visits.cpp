/*
 * Tests the symptom editor's rules for an empty description and trimmed values, the
 * parts-in-orders report, and the recording of a done home visit. ShowWatcher filters Show events
 * across the whole application, so the test can capture the progress window that the report opens
 * while it runs. Visit reporting is called directly through orders::reportVisitDone, and its
 * outcome codes and stored columns are checked.
 */
#include "orders/parts_in_orders_window.h"
#include "orders/symptom_codes_window.h"
#include "orders/visit_dialog.h"
#include "orders/visits.h"
#include "staff/employees.h"
#include "store/sql_values.h"
#include "support/builders.h"
#include "support/test_environment.h"
#include "support/widget_access.h"
#include "ui/progress_window.h"

#include <QLabel>
#include <QPushButton>
#include <QSqlTableModel>
#include <QTableView>
#include <QTest>
#include <functional>

using testing::child;
using testing::TestEnvironment;

namespace {} // namespace

// Calls back for every window that is shown while it lives.
class ShowWatcher : public QObject {
public:
    // Installed on the application object, so the Show event of every object passes through this
    // filter while the watcher lives.
    explicit ShowWatcher(std::function<void(QObject*)> shown) : shown_(std::move(shown)) {
        qApp->installEventFilter(this);
    }
    // Removed in the destructor so that the callback, which captures locals by reference, is not
    // called after it goes out of scope.
    ~ShowWatcher() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            shown_(watched);
        // Returning false lets each event continue to its target unchanged.
        return false;
    }

private:
    std::function<void(QObject*)> shown_;
};

class TestSymptomsPartsVisits : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void symptomWithoutDescriptionStaysInEditing();
    void symptomIsStoredTrimmed();
    void partsReportStartsAfreshOnEveryRun();
    void visitReportedByAnEmployee();
};

void TestSymptomsPartsVisits::symptomWithoutDescriptionStaysInEditing() {
    TestEnvironment env;
    auto db = env.newDatabase();
    TfrmSymp w(*db, TfrmSymp::Mode::Browse);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Browse mode hides the OK button.
    QVERIFY(!child<QPushButton>(w, "btnOk")->isVisible());
    child<QPushButton>(w, "btnAdd")->click();
    auto* model = w.findChild<QSqlTableModel*>();
    // A description made only of spaces counts as empty once trimmed.
    model->setData(model->index(0, 1), "   ");
    child<QPushButton>(w, "btnPost")->click();
    QCOMPARE(env.responder().texts(),
             QStringList{"Полето за описание на симптома не може да бъде празно!"});
    // After a refused save, the editor stays in editing mode and Exit is disabled. reject() does
    // not close the window, and nothing is stored until the edit is cancelled.
    QVERIFY(w.isEditing());
    QVERIFY(!child<QPushButton>(w, "btnExit")->isEnabled());
    w.reject();
    QVERIFY(w.isVisible());
    QCOMPARE(db->scalar("SELECT count(*) FROM Sympt_Codes").toInt(), 0);
    child<QPushButton>(w, "btnCancelEdit")->click();
    QVERIFY(!w.isEditing());
}

void TestSymptomsPartsVisits::symptomIsStoredTrimmed() {
    TestEnvironment env;
    auto db = env.newDatabase();
    TfrmSymp w(*db, TfrmSymp::Mode::Pick);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    child<QPushButton>(w, "btnAdd")->click();
    auto* model = w.findChild<QSqlTableModel*>();
    model->setData(model->index(0, 1), "  Тракане отпред  ");
    model->setData(model->index(0, 2), " VW ");
    // A code made only of spaces is stored as NULL, and value defaults to 0.
    model->setData(model->index(0, 3), "  ");
    child<QPushButton>(w, "btnPost")->click();
    QVERIFY(env.responder().messages.isEmpty());
    QSqlQuery q = db->exec("SELECT description, marka, code_add, value FROM Sympt_Codes");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString("Тракане отпред"));
    QCOMPARE(q.value(1).toString(), QString("VW"));
    QVERIFY(q.value(2).isNull());
    QCOMPARE(q.value(3).toDouble(), 0.0);
    // In Pick mode the stored row becomes the chosen symptom.
    const auto chosen = w.chosenSymptom();
    QVERIFY(chosen);
    QCOMPARE(chosen->description, QString("Тракане отпред"));
    QVERIFY(chosen->code.isNull());
}

// Orders 1 and 2 use 2 and 3 of the part. Every run of the report must show one row totalling 5,
// not a total that adds up across runs.
void TestSymptomsPartsVisits::partsReportStartsAfreshOnEveryRun() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 part = builders::part(
        *db, {.name = "Маслен филтър", .type = "Филтри", .partNo = "W712", .amount = 5});
    for (const auto& [por, amount] : {std::pair{1, 2}, {2, 3}}) {
        builders::registeredOrder(*db, builders::completeOrder(), por);
        builders::partLine(*db, por, {.part = part, .amount = amount});
    }
    TsrPartsPor w(*db);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The progress window says what is going on while the orders are added up.
    QStringList shown;
    // Created after the report window is shown. Only Show events from progress windows are
    // recorded.
    ShowWatcher watcher([&](QObject* o) {
        if (auto* bar = qobject_cast<TfrmBar*>(o))
            shown << bar->findChild<QLabel*>("Label1")->text();
    });
    auto* grid = child<QTableView>(w, "grid");
    for (int run = 0; run < 2; ++run) {
        child<QPushButton>(w, "btnSpr")->click();
        QCOMPARE(w.resultRows(), 1);
        QCOMPARE(grid->model()->index(0, 4).data().toInt(), 5);
    }
    // One progress window is shown per run, each carrying the loading text.
    QCOMPARE(shown, QStringList(2, "Зареждане на данни, моля изчакайте ..."));
}

void TestSymptomsPartsVisits::visitReportedByAnEmployee() {
    TestEnvironment env;
    auto db = env.newDatabase();
    builders::employee(*db, {.name = "Иван Техник"});
    builders::employee(*db, {.name = "Напуснал", .active = false});
    // The inactive employee is left out. Administrator is listed along with the added employee.
    QCOMPARE(staff::activeEmployeeNames(*db), QStringList({"Administrator", "Иван Техник"}));
    // The visit is inserted unreported and not assigned to anyone.
    db->exec("INSERT INTO homevisit (DateVisit, ClientName, visited, idContract, idClerk) VALUES "
             "(:d, 'Клиент', false, 3, 0)",
             {{"d", QDate::currentDate()}});
    const qint64 visit = db->scalar("SELECT max(id) FROM homevisit").toLongLong();
    // An unknown name is refused with NoEmployee and changes nothing, as the final checks confirm.
    QCOMPARE(orders::reportVisitDone(*db, visit, "Никой", "x", QDate(2024, 3, 5)),
             orders::VisitReport::NoEmployee);
    QCOMPARE(orders::reportVisitDone(*db, visit, "Иван Техник", "сменен филтър", QDate(2024, 3, 5)),
             orders::VisitReport::Reported);
    // A second report keeps the first one.
    QCOMPARE(orders::reportVisitDone(*db, visit, "Administrator", "друго", QDate(2024, 3, 6)),
             orders::VisitReport::AlreadyReported);
    QSqlQuery q = db->exec("SELECT visited, Notes, idClerk, field2 FROM homevisit");
    QVERIFY(q.next());
    QCOMPARE(store::boolFromDb(q.value(0)), true);
    QCOMPARE(q.value(1).toString(), QString("сменен филтър"));
    QCOMPARE(q.value(2).toLongLong(),
             db->scalar("SELECT id FROM clerks WHERE Name = 'Иван Техник'").toLongLong());
    // field2 holds the first report's date as dd.MM.yyyy, not the date of the later refused
    // report.
    QCOMPARE(q.value(3).toString(), QString("05.03.2024"));
}

QTEST_MAIN(TestSymptomsPartsVisits)
#include "test_symptoms_parts_visits.moc"
