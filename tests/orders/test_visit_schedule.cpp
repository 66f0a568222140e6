/*
 * Tests the visit schedule: the weeks it offers, the label and SQL each filter choice builds,
 * which homevisit rows each selection lists, and how reporting a visit is routed by its date,
 * state and order. It also tests cancelling and reporting against a second workstation's changes,
 * and the window itself driven through its radio buttons, date edits and menu actions. Message
 * boxes, questions and modal dialogs go to the test environment's responder, which either holds
 * queued answers or runs a given callback. The helper visit() writes homevisit rows directly, and
 * Schedule wraps the window with a fixed today and callbacks that record order ids. The last test
 * times a one-month query over ten years of rows.
 */
#include "orders/service_contracts.h"
#include "orders/visit_commands.h"
#include "orders/visit_schedule.h"
#include "orders/visit_schedule_window.h"
#include "orders/visits.h"
#include "store/sql_values.h"
#include "store/transaction.h"
#include "support/builders.h"
#include "support/pdf_reading.h"
#include "support/table_reading.h"
#include "support/test_environment.h"
#include "support/widget_access.h"
#include "ui/optional_date_edit.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

using orders::ScheduleChoice;
using testing::child;
using testing::TestEnvironment;

namespace {

// Shorthand for building the many dates the rows compare.
QDate d(int y, int m, int day) {
    return QDate(y, m, day);
}

// Defaults describe an unreported visit with no contract (0), no order number and a generic client
// name.
struct VisitRow {
    QDate date;
    bool visited = false;
    qint64 contract = 0;
    QString order{}; // empty: no order number
    QString client = QStringLiteral("Клиент");
};

// Inserts one homevisit row: the order number goes to field1, or NULL when empty, and a visited
// row gets its report date text in field2, as a real report writes it. It returns max(id), taken
// as the id of the row just inserted.
qint64 visit(store::Database& db, const VisitRow& v) {
    db.exec("INSERT INTO homevisit (DateVisit, ClientName, ClientAdres, idContract, visited, "
            "idClerk, field1, field2) VALUES (:d, :c, 'София', :k, :v, 0, :o, :f)",
            {{"d", v.date},
             {"c", v.client},
             {"k", v.contract},
             {"v", v.visited},
             {"o", v.order.isEmpty() ? QVariant() : QVariant(v.order)},
             {"f", v.visited ? QVariant(orders::reportDateText(v.date)) : QVariant()}});
    return db.scalar("SELECT max(id) FROM homevisit").toLongLong();
}

// Runs the selection through scheduleRows and collects the client column in row order. It
// dereferences scheduleQuery's result, so the selection must be one that builds a query;
// UnreportedUpTo without its day does not.
QStringList clientsListed(store::Database& db, const orders::ScheduleSelection& selection) {
    QStringList clients;
    QSqlQuery q = orders::scheduleRows(db, *orders::scheduleQuery(selection));
    while (q.next())
        clients << q.value(orders::ScheduleClient).toString();
    return clients;
}

// Shows the schedule window with a fixed today, and turns the order report and service order print
// into recorded order ids, so order visits open nothing.
struct Schedule {
    TfrmShedule w;
    QList<qint64> reported;
    QList<qint64> printed;
    Schedule(store::Database& db, const QDate& today) : w(db) {
        w.setToday(today);
        w.setOrderReportCommand([this](qint64 id) { reported << id; });
        w.setPrintServiceOrder([this](qint64 id) { printed << id; });
        w.show();
        // qFatal stops the whole test run, since no later check means anything without a shown
        // window.
        if (!QTest::qWaitForWindowExposed(&w))
            qFatal("window not shown");
    }
    // Children are found by their object names, the same names the window's own code uses.
    void choose(const char* rb) { child<QRadioButton>(w, rb)->click(); }
    void run() { child<QPushButton>(w, "btnSpr")->click(); }
    void trigger(const char* action) { child<QAction>(w, action)->trigger(); }
    ui::OptionalDateEdit* date(const char* name) { return child<ui::OptionalDateEdit>(w, name); }
    QString label() { return child<QLabel>(w, "Label1")->text(); }
};

} // namespace

class TestVisitSchedule : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void weeks_data();
    void weeks();
    void labels_data();
    void labels();
    void selectionsListTheirVisits();
    void reportRoute_data();
    void reportRoute();
    void cancelledOrReportedElsewhere();
    void windowSetsTheWeekAndRunsEmptyPeriod();
    void windowReportsAContractVisit();
    void windowHandsOrderVisitsToTheirOrder();
    void orderVisitWithoutTheReportRightSaysWhy();
    void windowCancelsAVisitAndPrintsTheList();
    void monthOfALongHistoryIsQuick();
};

// A week runs Monday to Sunday. On Wednesday 6 March the current week is 4–10 March and the coming
// one 11–17 March. On a Monday both are the week that starts that day.
void TestVisitSchedule::weeks_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("thisFrom");
    QTest::addColumn<QDate>("thisTo");
    QTest::addColumn<QDate>("nextFrom");
    QTest::addColumn<QDate>("nextTo");
    QTest::newRow("Monday: both the current week")
        << d(2024, 3, 4) << d(2024, 3, 4) << d(2024, 3, 10) << d(2024, 3, 4) << d(2024, 3, 10);
    QTest::newRow("Wednesday") << d(2024, 3, 6) << d(2024, 3, 4) << d(2024, 3, 10) << d(2024, 3, 11)
                               << d(2024, 3, 17);
    QTest::newRow("Sunday: the week ending today, the one starting tomorrow")
        << d(2024, 3, 10) << d(2024, 3, 4) << d(2024, 3, 10) << d(2024, 3, 11) << d(2024, 3, 17);
    // Tuesday 31 December 2024 lies in the week of 30 December to 5 January, so the next week
    // starts on 6 January 2025.
    QTest::newRow("across the new year")
        << d(2024, 12, 31) << d(2024, 12, 30) << d(2025, 1, 5) << d(2025, 1, 6) << d(2025, 1, 12);
}

void TestVisitSchedule::weeks() {
    QFETCH(QDate, today);
    QFETCH(QDate, thisFrom);
    QFETCH(QDate, thisTo);
    QFETCH(QDate, nextFrom);
    QFETCH(QDate, nextTo);
    QCOMPARE(orders::currentWeek(today), (store::Period{thisFrom, thisTo}));
    QCOMPARE(orders::comingWeek(today), (store::Period{nextFrom, nextTo}));
}

// The choice number is cast to ScheduleChoice. The rows use 1 (unreported up to a day), 2
// (unreported in a period), 3 (this week) and 5 (all in a period). A missing bound drops its
// condition from both the label and the SQL, and dates appear as dd.MM.yyyy in labels and
// yyyy-MM-dd in SQL.
void TestVisitSchedule::labels_data() {
    QTest::addColumn<int>("choice");
    QTest::addColumn<std::optional<QDate>>("from");
    QTest::addColumn<std::optional<QDate>>("to");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("statement");
    const std::optional<QDate> none;
    QTest::newRow("rb1") << 1 << std::optional(d(2024, 3, 5)) << none
                         << "Неотчетени посещения до 05.03.2024"
                         << "select * from HomeVisit\nwhere datevisit<='2024-03-05' and "
                            "visited=false";
    QTest::newRow("rb2 both") << 2 << std::optional(d(2024, 3, 1)) << std::optional(d(2024, 3, 31))
                              << "Неотчетени посещения за период от 01.03.2024 до 31.03.2024"
                              << "select * from HomeVisit\nwhere datevisit>='2024-03-01' and "
                                 "datevisit<='2024-03-31' and visited=false";
    QTest::newRow("rb2 end only") << 2 << none << std::optional(d(2024, 3, 31))
                                  << "Неотчетени посещения за период до 31.03.2024"
                                  << "select * from HomeVisit\nwhere datevisit<='2024-03-31' "
                                     "and visited=false";
    QTest::newRow("rb2 empty") << 2 << none << none << "Неотчетени посещения"
                               << "select * from HomeVisit\nwhere visited=false";
    QTest::newRow("rb3") << 3 << std::optional(d(2024, 3, 4)) << std::optional(d(2024, 3, 10))
                         << "Посещения през тази седмица от 04.03.2024 до 10.03.2024"
                         << "select * from HomeVisit\nwhere datevisit>='2024-03-04' and "
                            "datevisit<='2024-03-10'";
    QTest::newRow("rb5 empty") << 5 << none << none << "Всички посещения"
                               << "select * from HomeVisit";
}

void TestVisitSchedule::labels() {
    QFETCH(int, choice);
    QFETCH(std::optional<QDate>, from);
    QFETCH(std::optional<QDate>, to);
    QFETCH(QString, label);
    QFETCH(QString, statement);
    const auto c = static_cast<ScheduleChoice>(choice);
    // UnreportedUpTo reads its day from the second field of the selection; the period choices read
    // from and to from the third and fourth.
    const auto query = c == ScheduleChoice::UnreportedUpTo
                           ? orders::scheduleQuery({c, from, {}, {}})
                           : orders::scheduleQuery({c, {}, from, to});
    QVERIFY(query);
    QCOMPARE(query->label, label);
    QCOMPARE(query->statement, statement);
    // The day of rb1 is needed.
    QVERIFY(!orders::scheduleQuery({ScheduleChoice::UnreportedUpTo, {}, from, to}));
}

// Data: Стар, unreported on an order, 20 Feb; Днес, unreported on contract 3, 5 Mar; Отчетен,
// reported, 5 Mar; Следващ, unreported on an order, 12 Mar.
void TestVisitSchedule::selectionsListTheirVisits() {
    TestEnvironment env;
    auto db = env.newDatabase();
    visit(*db, {.date = d(2024, 2, 20), .order = "5", .client = "Стар"});
    visit(*db, {.date = d(2024, 3, 5), .contract = 3, .client = "Днес"});
    visit(*db, {.date = d(2024, 3, 5), .visited = true, .contract = 3, .client = "Отчетен"});
    visit(*db, {.date = d(2024, 3, 12), .order = "6", .client = "Следващ"});
    const auto unreportedTo = [](const QDate& day) {
        return orders::ScheduleSelection{ScheduleChoice::UnreportedUpTo, day, {}, {}};
    };
    // "Up to" includes the day itself, so Днес on 5 March is listed while Отчетен, reported, is
    // not.
    QCOMPARE(clientsListed(*db, unreportedTo(d(2024, 3, 5))), (QStringList{"Стар", "Днес"}));
    QCOMPARE(clientsListed(*db, unreportedTo(d(2024, 3, 1))), QStringList{"Стар"});
    // An unreported period with no bounds lists every unreported visit.
    QCOMPARE(clientsListed(*db, {ScheduleChoice::UnreportedInPeriod, {}, {}, {}}),
             (QStringList{"Стар", "Днес", "Следващ"}));
    QCOMPARE(
        clientsListed(*db, {ScheduleChoice::UnreportedInPeriod, {}, d(2024, 3, 5), d(2024, 3, 12)}),
        (QStringList{"Днес", "Следващ"}));
    // All visits in a period include the reported one, and both ends of 5–12 March count.
    QCOMPARE(clientsListed(*db, {ScheduleChoice::AllInPeriod, {}, d(2024, 3, 5), d(2024, 3, 12)}),
             (QStringList{"Днес", "Отчетен", "Следващ"}));
    // The columns as the list shows them.
    QSqlQuery q = orders::scheduleRows(
        *db, *orders::scheduleQuery({ScheduleChoice::AllInPeriod, {}, d(2024, 3, 5), {}}));
    // From 5 March with no end, the rows are Днес, Отчетен and Следващ, so the second next()
    // stands on Отчетен.
    QVERIFY(q.next() && q.next());
    QCOMPARE(q.value(orders::ScheduleType).toString(), QString("Абонаментен договор"));
    // The report date column comes from field2, written for visited rows, and is shown as text.
    QCOMPARE(q.value(orders::ScheduleReportDate).toString(), QString("05.03.2024"));
    QCOMPARE(q.value(orders::ScheduleContract).toInt(), 3);
    QVERIFY(q.next());
    QCOMPARE(q.value(orders::ScheduleType).toString(), QString("Поръчка"));
    QCOMPARE(q.value(orders::ScheduleOrder).toString(), QString("6"));
    // An unreported order visit has no report date.
    QVERIFY(q.value(orders::ScheduleReportDate).isNull());
}

// All rows are judged against 5 March 2024.
void TestVisitSchedule::reportRoute_data() {
    using Route = orders::VisitReportStep::Route;
    QTest::addColumn<orders::Visit>("visit");
    QTest::addColumn<int>("route");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<qint64>("order");
    const QDate today = d(2024, 3, 5);
    // A contract visit can be reported up to seven days ahead; eight days ahead is refused with
    // visitTooFarText.
    QTest::newRow("contract visit seven days ahead")
        << orders::Visit{1, today.addDays(7), false, 4, {}} << int(Route::ContractVisit)
        << QString() << qint64(0);
    QTest::newRow("contract visit eight days ahead")
        << orders::Visit{1, today.addDays(8), false, 4, {}} << int(Route::Refused)
        << orders::visitTooFarText() << qint64(0);
    // Overdue visits have no lower limit: thirty days late still goes to the contract visit
    // report.
    QTest::newRow("overdue contract visit") << orders::Visit{1, today.addDays(-30), false, 4, {}}
                                            << int(Route::ContractVisit) << QString() << qint64(0);
    QTest::newRow("reported") << orders::Visit{1, today, true, 4, {}} << int(Route::Refused)
                              << "Тази заявка вече е отчетена" << qint64(0);
    // An order visit goes to its order's report whatever its date, and step.order holds the order
    // number read from the text "17".
    QTest::newRow("order visit") << orders::Visit{1, today.addDays(20), false, 0, "17"}
                                 << int(Route::OrderReport) << QString() << qint64(17);
    // A visit with neither a contract nor an order number is refused.
    QTest::newRow("visit without an order")
        << orders::Visit{1, today, false, 0, {}} << int(Route::Refused)
        << "Не можете да направите отчет на заявка, за която няма пусната поръчка!" << qint64(0);
}

void TestVisitSchedule::reportRoute() {
    QFETCH(orders::Visit, visit);
    QFETCH(int, route);
    QFETCH(QString, refusal);
    QFETCH(qint64, order);
    const auto step = orders::visitReportStep(visit, d(2024, 3, 5));
    QCOMPARE(int(step.route), route);
    QCOMPARE(step.refusal, refusal);
    QCOMPARE(step.order, order);
}

// The two connections stand for two workstations. Visit a is reported and b cancelled on the other
// one, then this one tries the opposite on each.
void TestVisitSchedule::cancelledOrReportedElsewhere() {
    TestEnvironment env;
    auto db = env.newDatabase();
    auto other = env.otherWorkstation();
    const qint64 a = visit(*db, {.date = d(2024, 3, 5), .contract = 3});
    const qint64 b = visit(*db, {.date = d(2024, 3, 6), .contract = 3});
    QCOMPARE(orders::reportVisitDone(*other, a, "Administrator", "", d(2024, 3, 5)),
             orders::VisitReport::Reported);
    QCOMPARE(orders::cancelVisit(*other, b), orders::VisitCancel::Cancelled);
    // Cancelling reads the row's current state: a is now reported and b no longer exists.
    QCOMPARE(orders::cancelVisit(*db, a), orders::VisitCancel::AlreadyReported);
    QCOMPARE(orders::cancelVisit(*db, b), orders::VisitCancel::Gone);
    QCOMPARE(orders::reportVisitDone(*db, b, "Administrator", "", d(2024, 3, 5)),
             orders::VisitReport::Gone);
    // Visit a stays reported after the refused cancel.
    QCOMPARE(testing::count(*db,
                            "SELECT count(*) FROM homevisit WHERE id = :a AND visited = "
                            "true",
                            {{"a", a}}),
             1);
}

void TestVisitSchedule::windowSetsTheWeekAndRunsEmptyPeriod() {
    TestEnvironment env;
    auto db = env.newDatabase();
    visit(*db, {.date = d(2024, 1, 10), .order = "1", .client = "Стар"});
    visit(*db, {.date = d(2024, 3, 12), .visited = true, .contract = 2, .client = "Отчетен"});
    visit(*db, {.date = d(2024, 3, 14), .contract = 2, .client = "Нов"});
    // 10 March 2024 is a Sunday; date0 starts at today and date2 at 31 March, the last day of that
    // month.
    Schedule s(*db, d(2024, 3, 10)); // a Sunday
    QCOMPARE(s.date("date0")->value(), d(2024, 3, 10));
    QCOMPARE(s.date("date2")->value(), d(2024, 3, 31));
    QVERIFY(s.date("date0")->isEnabled() && !s.date("date1")->isEnabled());
    // Opening the window runs no query: the list and the label start empty.
    QCOMPARE(s.w.listedRows(), 0);
    QVERIFY(s.label().isEmpty());

    // rb3 fills this week's dates and disables date1, since the week fixes them.
    s.choose("rb3");
    QCOMPARE(s.date("date1")->value(), d(2024, 3, 4));
    QCOMPARE(s.date("date2")->value(), d(2024, 3, 10));
    QVERIFY(!s.date("date1")->isEnabled());
    // On a Sunday the next week starts tomorrow, 11 March.
    s.choose("rb4");
    QCOMPARE(s.date("date1")->value(), d(2024, 3, 11));
    QCOMPARE(s.date("date2")->value(), d(2024, 3, 17));
    // The next week lists Отчетен (12 Mar) and Нов (14 Mar); this choice includes reported visits.
    // Running also collapses the filter panel.
    s.run();
    QCOMPARE(s.w.listedRows(), 2);
    QCOMPARE(s.label(), QString("Посещения през следващата седмица от 11.03.2024 до 17.03.2024"));
    QVERIFY(!s.w.filterExpanded());

    // btnFilt expands the filter panel again.
    child<QAbstractButton>(s.w, "btnFilt")->click();
    QVERIFY(s.w.filterExpanded());
    s.choose("rb2");
    QVERIFY(s.date("date1")->isEnabled());
    // A start after the end moves the end a day after it.
    s.date("date1")->setValue(d(2024, 3, 20));
    QCOMPARE(s.date("date2")->value(), d(2024, 3, 21));
    // With both dates cleared, rb2 lists every unreported visit, Стар and Нов, and its label has
    // no period.
    s.date("date1")->clearValue();
    s.date("date2")->clearValue();
    s.run();
    QCOMPARE(s.label(), QString("Неотчетени посещения"));
    QCOMPARE(s.w.listedRows(), 2);
    auto* grid = child<QTableView>(s.w, "grid");
    QCOMPARE(grid->model()->index(0, orders::ScheduleClient).data().toString(), QString("Стар"));
    // The visited column gives a bool, not a number.
    QCOMPARE(grid->model()->index(0, orders::ScheduleVisited).data(), QVariant(false));
    auto* memo = child<QPlainTextEdit>(s.w, "mSQL");
    QVERIFY(memo->isReadOnly());
    QCOMPARE(memo->toPlainText(), QString("select * from HomeVisit\nwhere visited=false"));
    QVERIFY(env.responder().messages.isEmpty());

    // rb1 without its day runs nothing.
    child<QAbstractButton>(s.w, "btnFilt")->click();
    // rb1 without its day runs nothing: the label stays from the last run and the filter panel
    // stays open.
    s.choose("rb1");
    s.date("date0")->clearValue();
    s.run();
    QCOMPARE(s.label(), QString("Неотчетени посещения"));
    QVERIFY(s.w.filterExpanded());
}

// The near visit is seven days ahead and the far one eight, both on contract 8. The period today
// to today+10 lists both.
void TestVisitSchedule::windowReportsAContractVisit() {
    TestEnvironment env;
    auto db = env.newDatabase();
    builders::employee(*db, {.name = "Иван Техник"});
    const QDate today = d(2024, 3, 5);
    const qint64 near = visit(*db, {.date = today.addDays(7), .contract = 8, .client = "Близо"});
    const qint64 far = visit(*db, {.date = today.addDays(8), .contract = 8, .client = "Далече"});
    Schedule s(*db, today);
    s.choose("rb5");
    s.date("date1")->setValue(today);
    s.date("date2")->setValue(today.addDays(10));
    s.run();
    QCOMPARE(s.w.listedRows(), 2);

    int dialogs = 0;
    // Called with each modal dialog the window opens: it picks the clerk and a note and accepts,
    // and counting the calls shows whether the report dialog opened.
    env.responder().modalRunner = [&](QDialog& dialog) {
        ++dialogs;
        child<QComboBox>(dialog, "cmbClerk")->setCurrentText("Иван Техник");
        child<QLineEdit>(dialog, "eNote")->setText("Сменени филтри");
        return int(QDialog::Accepted);
    };
    // The far visit is refused before any dialog opens.
    QVERIFY(s.w.selectVisit(far));
    s.trigger("mnOtchet");
    QCOMPARE(env.responder().texts(), QStringList{orders::visitTooFarText()});
    QCOMPARE(dialogs, 0);
    // Work cards are not issued for contract visits at all.
    s.trigger("mnWorkCard");
    QCOMPARE(env.responder().texts().last(),
             QString("Програмата не предвижда издаване на документ\nза посещение по абонаментни "
                     "договори"));

    env.responder().clear();
    QVERIFY(s.w.selectVisit(near));
    s.trigger("mnOtchet");
    QCOMPARE(dialogs, 1);
    QVERIFY(env.responder().messages.isEmpty());
    // The join checks that the chosen clerk's id was stored in idClerk. field2 gets today's date
    // as report text, and Notes gets the note typed in the dialog.
    QSqlQuery q = db->exec("SELECT visited, Notes, field2, c.Name FROM homevisit h JOIN clerks c "
                           "ON c.id = h.idClerk WHERE h.id = :id",
                           {{"id", near}});
    QVERIFY(q.next());
    QVERIFY(store::boolFromDb(q.value(0)));
    QCOMPARE(q.value(1).toString(), QString("Сменени филтри"));
    QCOMPARE(q.value(2).toString(), QString("05.03.2024"));
    QCOMPARE(q.value(3).toString(), QString("Иван Техник"));
    // The list shows the report; a reported visit is neither reported again nor cancelled.
    QCOMPARE(s.w.currentVisit(), near);
    // Each action on the now reported visit gives its own refusal, and none of them opens a
    // dialog.
    s.trigger("mnOtchet");
    s.trigger("mnDelete");
    s.trigger("mnWorkCard");
    QCOMPARE(env.responder().texts(),
             (QStringList{"Тази заявка вече е отчетена",
                          "Не може да анулирате заявка, която вече е отчетена!",
                          "Не може да издавате работна карта за вече отчетена поръчка!"}));
    QCOMPARE(dialogs, 1);
}

// Order 17 exists and order 18 does not. The third visit has neither an order nor a contract.
void TestVisitSchedule::windowHandsOrderVisitsToTheirOrder() {
    TestEnvironment env;
    auto db = env.newDatabase();
    builders::order(*db, {.id = 17});
    const qint64 withOrder = visit(*db, {.date = d(2024, 3, 6), .order = "17"});
    const qint64 missing = visit(*db, {.date = d(2024, 3, 6), .order = "18"});
    const qint64 without = visit(*db, {.date = d(2024, 3, 6)});
    Schedule s(*db, d(2024, 3, 5));
    s.choose("rb3");
    s.run();
    QCOMPARE(s.w.listedRows(), 3);
    QVERIFY(s.w.selectVisit(withOrder));
    // For an order visit both actions go to the recorded callbacks with the order id, not to
    // dialogs.
    s.trigger("mnWorkCard");
    s.trigger("mnOtchet");
    QCOMPARE(s.printed, QList<qint64>{17});
    QCOMPARE(s.reported, QList<qint64>{17});
    QVERIFY(s.w.selectVisit(missing));
    // The missing order 18 is reported by message, and nothing is printed.
    s.trigger("mnWorkCard");
    QVERIFY(s.w.selectVisit(without));
    s.trigger("mnWorkCard"); // nothing at all
    // Without an order the report is refused with the same text as visitReportStep's refusal.
    s.trigger("mnOtchet");
    QCOMPARE(env.responder().texts(),
             (QStringList{"Няма поръчка с номер 18!",
                          "Не можете да направите отчет на заявка, за която няма пусната "
                          "поръчка!"}));
    QCOMPARE(s.printed, QList<qint64>{17});
}

// Order visit 17 is reported through the order's report, which this session's rights do not allow.
void TestVisitSchedule::orderVisitWithoutTheReportRightSaysWhy() {
    TestEnvironment env;
    auto db = env.newDatabase();
    builders::order(*db, {.id = 17});
    const qint64 withOrder = visit(*db, {.date = d(2024, 3, 6), .order = "17"});
    // The schedule is open to this user, the order report is not.
    shell::Session session =
        builders::session(*db, builders::allRightsBut({store::Right::OrderReport}), {.id = 1});
    QStringList opened;
    // openVisitSchedule runs the window modally, so the callback drives it. It sets today, lists
    // this week, selects the visit, asks for its report, then closes it; any other dialog is
    // rejected.
    env.responder().modalRunner = [&](QDialog& dialog) {
        opened << dialog.objectName();
        auto* schedule = qobject_cast<TfrmShedule*>(&dialog);
        if (!schedule)
            return int(QDialog::Rejected);
        schedule->setToday(d(2024, 3, 5));
        schedule->show();
        child<QRadioButton>(*schedule, "rb3")->click();
        child<QPushButton>(*schedule, "btnSpr")->click();
        // qFatal stops the run, since the rest checks the report of this very visit.
        if (!schedule->selectVisit(withOrder))
            qFatal("visit not listed");
        child<QAction>(*schedule, "mnOtchet")->trigger();
        return int(QDialog::Rejected);
    };
    orders::openVisitSchedule(nullptr, *db, session);
    QCOMPARE(opened, QStringList{"TfrmShedule"});
    QCOMPARE(env.responder().messages.size(), 1);
    // One warning names both the order and the missing right, and the visit stays unreported.
    QCOMPARE(env.responder().messages.at(0).icon, ui::MessageIcon::Warning);
    QCOMPARE(env.responder().texts(),
             QStringList{"Посещението се отчита с отчета на поръчка 17, а нямате правото "
                         "„Отчет на поръчка“. Обърнете се към администратора на програмата."});
    QCOMPARE(db->scalar("SELECT visited FROM homevisit").toBool(), false);
}

// The first visit is on order 3 and the second on contract 2.
void TestVisitSchedule::windowCancelsAVisitAndPrintsTheList() {
    TestEnvironment env;
    auto db = env.newDatabase();
    auto other = env.otherWorkstation();
    builders::order(*db, {.id = 3});
    const qint64 first = visit(*db, {.date = d(2024, 3, 5), .order = "3", .client = "Първи"});
    const qint64 second = visit(*db, {.date = d(2024, 3, 6), .contract = 2, .client = "Втори"});
    Schedule s(*db, d(2024, 3, 5));
    s.choose("rb3");
    s.run();
    QCOMPARE(s.w.listedRows(), 2);

    QVERIFY(s.w.selectVisit(first));
    // A no to the cancel question leaves the row; a yes deletes it, keeps order 3 and refreshes
    // the list to one row.
    env.responder().answers.enqueue(false);
    s.trigger("mnDelete");
    QCOMPARE(env.responder().questions, QStringList{orders::cancelVisitQuestion()});
    QCOMPARE(testing::rowCount(*db, "homevisit"), 2);
    env.responder().answers.enqueue(true);
    s.trigger("mnDelete");
    QCOMPARE(testing::rowCount(*db, "homevisit"), 1);
    QCOMPARE(testing::rowCount(*db, "porychka"), 1); // the order stays
    QCOMPARE(s.w.listedRows(), 1);

    // Reported on another workstation after the list was shown.
    QCOMPARE(orders::reportVisitDone(*other, second, "Administrator", "", d(2024, 3, 5)),
             orders::VisitReport::Reported);
    env.responder().clear();
    // The list still shows the second visit as unreported, yet cancelling reads the database,
    // refuses with cancelReportedText and deletes nothing.
    s.trigger("mnDelete");
    QCOMPARE(env.responder().texts(), QStringList{orders::cancelReportedText()});
    QCOMPARE(testing::rowCount(*db, "homevisit"), 1);

    const QString pdf = env.path("schedule.pdf");
    // Answers the print preview: it sends the printer's output to a PDF file, emits paintRequested
    // so the list is drawn into it, and rejects the preview.
    testing::ModalAnswer<QPrintPreviewDialog> preview([&](QPrintPreviewDialog* dialog) {
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(pdf);
        emit dialog->paintRequested(dialog->printer());
        dialog->reject();
    });
    s.trigger("mnPrnGrid");
    QCOMPARE(preview.seen, 1);
    const QString printed = testing::pdfText(pdf).simplified();
    QVERIFY2(printed.contains("График на посещенията"), qPrintable(printed));
    QVERIFY2(printed.contains("Посещения през тази седмица от 04.03.2024 до 10.03.2024"),
             qPrintable(printed));
    // The printout follows the current list: the cancelled first visit is gone.
    QVERIFY2(printed.contains("Втори") && !printed.contains("Първи"), qPrintable(printed));
}

void TestVisitSchedule::monthOfALongHistoryIsQuick() {
    TestEnvironment env;
    auto db = env.newDatabase();
    // Ten years of visits, six a working day.
    {
        store::Transaction tx(*db);
        for (QDate day = d(2015, 1, 1); day < d(2025, 1, 1); day = day.addDays(1)) {
            if (day.dayOfWeek() > 5)
                continue;
            for (int i = 0; i < 6; ++i)
                visit(*db, {.date = day,
                            .visited = day < d(2024, 6, 1),
                            .contract = i % 2,
                            .order = i % 2 ? QString() : QString::number(i)});
        }
        tx.commit();
    }
    QElapsedTimer timer;
    timer.start();
    // The timer includes building and showing the window, not only the query.
    Schedule s(*db, d(2024, 6, 3));
    s.choose("rb5");
    s.date("date1")->setValue(d(2024, 6, 1));
    s.date("date2")->setValue(d(2024, 6, 30));
    s.run();
    const qint64 elapsed = timer.elapsed();
    qInfo("a month of ten years of visits: %lld ms", elapsed);
    // June 2024 has 20 weekdays (3–7, 10–14, 17–21 and 24–28), so 120 rows.
    QCOMPARE(s.w.listedRows(), 20 * 6);
    // The bench holds the 200 ms goal on an optimised build; a debug build on a busy test
    // machine gets room, while a scan per row or of every year would still go far past this.
    QVERIFY2(elapsed < 500, qPrintable(QString::number(elapsed)));
}

QTEST_MAIN(TestVisitSchedule)
#include "test_visit_schedule.moc"
