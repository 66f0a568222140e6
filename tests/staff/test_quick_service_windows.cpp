/*
 * Drives the quick-service recording window, the service catalogue and the two reports through Qt
 * Test, clicking buttons by object name and checking both the widgets and the rows left in the
 * database. The Shop fixture builds a fresh database with two active technicians, one employee of
 * another kind, one inactive technician and three catalogue services; Catalogue builds only the
 * services. Modal dialogs never block. Each test primes the environment's responder with queued
 * yes/no answers, file names or a modalRunner that acts inside the dialog, and afterwards reads
 * back the questions and messages it collected. The written helper sums four tables so a test can
 * prove that a refused booking wrote nothing.
 */
#include "shell/session.h"
#include "staff/employees.h"
#include "staff/performed_services_report_window.h"
#include "staff/quick_service_catalogue_window.h"
#include "staff/quick_service_commands.h"
#include "staff/quick_services.h"
#include "staff/quick_services_window.h"
#include "staff/work_times_report_window.h"
#include "store/currency.h"
#include "store/database.h"
#include "store/proposed_amounts.h"
#include "support/builders.h"
#include "support/pdf_reading.h"
#include "support/table_reading.h"
#include "support/test_environment.h"
#include "support/widget_access.h"
#include "ui/grid_printer.h"
#include "ui/optional_date_edit.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using testing::child;
using testing::click;
using testing::count;
using testing::rowCount;
using testing::TestEnvironment;

namespace {

// Fixed clock handed to the recording window by Shop::open, so what a booking records does not
// depend on when the test runs.
const QDateTime kNow(QDate(2024, 3, 15), QTime(11, 0));

// Recording-window fixture. Members initialize in declaration order, so the database exists before
// the session and before t1 and t2 are created. The tests expect the catalogue to offer t1 before
// t2.
struct Shop {
    TestEnvironment env;
    std::unique_ptr<store::Database> db = env.newDatabase();
    shell::Session session = builders::session(*db);
    qint64 t1 = builders::employee(*db, {.name = QStringLiteral("Петър Техник")});
    qint64 t2 = builders::employee(*db, {.name = QStringLiteral("Георги Техник")});
    std::unique_ptr<TfrmShort> window;
    // The technician the catalogue offered first, each time it was opened.
    QStringList presets;

    // Adds two employees the catalogue's technician list must leave out, one of another kind and
    // one inactive, and the three services used throughout. The last two numbers of each service
    // are its price to the customer and the technician's share (20/8, 10/0, 24/6), as the payment
    // checks below show.
    Shop() {
        builders::employee(*db,
                           {.name = QStringLiteral("Мария Офис"), .kind = staff::kOtherEmployee});
        builders::employee(*db, {.name = QStringLiteral("Стар Техник"), .active = false});
        staff::fillQuickServiceCatalogue(*db, {{0, QStringLiteral("Смяна на гуми"), 20, 8},
                                               {0, QStringLiteral("Смяна на крушка"), 10, 0},
                                               {0, QStringLiteral("Баланс"), 24, 6}});
    }

    // Each call builds a new window and destroys the previous one through the unique_ptr. The
    // clock is set before the window is shown. If activation times out, only a warning is logged
    // and the test goes on.
    TfrmShort& open() {
        window = std::make_unique<TfrmShort>(*db, session);
        window->setNow(kNow);
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("the recording window did not become active");
        return *window;
    }

    // The user picks these services for the technician in the catalogue and presses cbOk.
    void pick(const QStringList& services, const QString& technician) {
        // Runs when btnAdd opens the catalogue modally. It captures services and technician by
        // value because it runs after pick has returned. It returns the dialog's own result, which
        // is Accepted once cbOk has been pressed.
        env.responder().modalRunner = [this, services, technician](QDialog& dialog) {
            auto& catalogue = dynamic_cast<TfrmShortServ&>(dialog);
            auto* clerks = child<QComboBox>(catalogue, "cbClerks");
            // Recorded before anything is changed, so presets shows the technician the window
            // chose as the default.
            presets << clerks->currentText();
            QStringList offered;
            for (int i = 0; i < clerks->count(); ++i)
                offered << clerks->itemText(i);
            // Only the two active technicians should be offered, t1 first. A mismatch is only
            // logged and the test continues.
            if (offered != QStringList{"Петър Техник", "Георги Техник"})
                qWarning() << "offered" << offered;
            auto* grid = child<QTableView>(catalogue, "grid");
            // Clears the catalogue's starting selection so that only the named services end up
            // picked. Each matching name selects its whole row, and a name that matches nothing
            // selects nothing.
            grid->clearSelection();
            for (const QString& service : services) {
                for (int row = 0; row < grid->model()->rowCount(); ++row) {
                    const QModelIndex cell = grid->model()->index(row, staff::ServiceName);
                    if (cell.data().toString() == service)
                        grid->selectionModel()->select(cell, QItemSelectionModel::Select |
                                                                 QItemSelectionModel::Rows);
                }
            }
            clerks->setCurrentText(technician);
            click(catalogue, "cbOk");
            return catalogue.result();
        };
    }
    // The catalogue answer is armed before btnAdd is clicked, because the click opens the
    // catalogue modally and the runner must already be in place.
    void add(const QStringList& services, const QString& technician) {
        pick(services, technician);
        click(*window, "btnAdd");
    }
    QLineEdit* total() { return child<QLineEdit>(*window, "eSuma"); }
    // Row count over the four tables a booking writes to. A result of 0 shows that a refused or
    // cancelled booking touched none of them.
    int written() {
        int n = 0;
        for (const char* table : {"kasa", "prihodi", "paymClerks", "spr_shorts"})
            n += rowCount(*db, QString::fromLatin1(table));
        return n;
    }
};

// Catalogue-window fixture with the same three services but no employees or session, for tests
// that use the catalogue on its own.
struct Catalogue {
    TestEnvironment env;
    std::unique_ptr<store::Database> db = env.newDatabase();
    std::unique_ptr<TfrmShortServ> window;

    Catalogue() {
        staff::fillQuickServiceCatalogue(*db, {{0, QStringLiteral("Смяна на гуми"), 20, 8},
                                               {0, QStringLiteral("Смяна на крушка"), 10, 0},
                                               {0, QStringLiteral("Баланс"), 24, 6}});
    }
    TfrmShortServ& open() {
        window = std::make_unique<TfrmShortServ>(*db);
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("the catalogue did not become active");
        return *window;
    }
    QLineEdit* edit(const char* name) { return child<QLineEdit>(*window, name); }
    QTableView* grid() { return child<QTableView>(*window, "grid"); }
    // Text of the service-name column in the given row, as the grid shows it.
    QString nameInRow(int row) {
        return grid()->model()->index(row, staff::ServiceName).data().toString();
    }
};

// Inserts one work-time row for the clerk, dated at midnight of day. The order number goes into
// idPor, and the report tests use it to tell rows apart. The other column values are fixed.
void workTime(store::Database& db, qint64 clerk, const QDate& day, qint64 order) {
    db.exec("INSERT INTO clerks_hours (Data, h1, idPor, idOp, Suma, idClerk) "
            "VALUES (:d, 2, :o, 1, 10, :c)",
            {{"d", QDateTime(day, QTime(0, 0))}, {"o", order}, {"c", clerk}});
}

// Reads the order column from top to bottom, so a comparison checks both which rows are shown and
// in what sequence.
QList<qint64> ordersShown(const QTableView& grid) {
    QList<qint64> orders;
    for (int row = 0; row < grid.model()->rowCount(); ++row)
        orders << grid.model()->index(row, staff::WorkTimeOrder).data().toLongLong();
    return orders;
}

} // namespace

// One slot per scenario. Each _data slot feeds rows to the test of the same name, which runs once
// per row.
class TestQuickServiceWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void recordingTwoLines();
    void aZeroTotalIsAskedFirst_data();
    void aZeroTotalIsAskedFirst();
    void aTotalThatIsNoValidAmountIsRefused_data();
    void aTotalThatIsNoValidAmountIsRefused();
    void removingALineTakesItsPriceOff();
    void leavingWithLinesAsksAndTheNextOpeningIsEmpty();
    void aRefusedOrFailedRecordingKeepsTheLines();
    void linesPickedInLevaAreShownInEuroBeforeBooking();
    void theCatalogueFromTheMenuHandsNothingOver();
    void catalogueRefusesBadInput_data();
    void catalogueRefusesBadInput();
    void catalogueAddsEditsAndDeletesSelected();
    void workTimeReportFilters();
    void servicesReportLoadsOnRequest();
    void commandsOpenTheirWindows();
};

void TestQuickServiceWindows::recordingTwoLines() {
    Shop s;
    TfrmShort& w = s.open();
    // An empty window starts at 0,00 with recording disabled.
    QCOMPARE(s.total()->text(), QString("0,00"));
    QVERIFY(!child<QPushButton>(w, "btnRec")->isEnabled());

    s.add({"Смяна на гуми"}, "Петър Техник");
    s.add({"Смяна на крушка"}, "Георги Техник");
    // First the first technician; then the one of the current line.
    QCOMPARE(s.presets, (QStringList{"Петър Техник", "Петър Техник"}));
    QCOMPARE(w.lines().size(), 2);
    // 20 + 10, the catalogue prices of the two picked services.
    QCOMPARE(s.total()->text(), QString("30,00"));
    auto* grid = child<QTableView>(w, "grid");
    QCOMPARE(grid->model()->index(1, 0).data().toString(), QString("Георги Техник"));
    QCOMPARE(grid->model()->index(1, 1).data().toString(), QString("Смяна на крушка"));

    click(w, "btnRec");
    QVERIFY(s.env.responder().messages.isEmpty());
    QVERIFY(s.env.responder().questions.isEmpty());
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QVERIFY(!w.isVisible());
    // The 30 is booked once as the daily entry and once as income of the services type.
    QCOMPARE(count(*s.db, "SELECT count(*) FROM kasa WHERE Suma = 30 AND idVal = 1 AND "
                          "Notes = 'от извършени услуги'"),
             1);
    QCOMPARE(count(*s.db, "SELECT count(*) FROM prihodi p JOIN typepr t ON t.id = p.TypeID "
                          "WHERE p.Suma = 30 AND t.Type = 'Услуги'"),
             1);
    // Only t1 gets a payment, the 8 share of the first service. The test expects no row for t2,
    // whose service carries a share of 0.
    QCOMPARE(count(*s.db,
                   "SELECT count(*) FROM paymClerks WHERE idClerk = :c AND suma = 8 AND "
                   "notes = 'От услуги'",
                   {{"c", s.t1}}),
             1);
    QCOMPARE(count(*s.db, "SELECT count(*) FROM paymClerks WHERE idClerk = :c", {{"c", s.t2}}), 0);
    // One register row per line.
    QCOMPARE(rowCount(*s.db, "spr_shorts"), 2);
}

void TestQuickServiceWindows::aZeroTotalIsAskedFirst_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void TestQuickServiceWindows::aZeroTotalIsAskedFirst() {
    QFETCH(bool, yes);
    Shop s;
    TfrmShort& w = s.open();
    s.add({"Смяна на гуми", "Смяна на крушка"}, "Петър Техник");
    // Overwrites the 30 total with zero. The queued answer then decides which branch runs.
    s.total()->setText("0");
    s.env.responder().answers << yes;
    click(w, "btnRec");
    QCOMPARE(s.env.responder().questions,
             QStringList{"Oбщата сума е нулева, желаете ли да продължите?"});
    if (yes) {
        // Yes books the zero total without a kasa or prihodi row, yet the technician payment and
        // both register lines are still written.
        QCOMPARE(rowCount(*s.db, "kasa"), 0);
        QCOMPARE(rowCount(*s.db, "prihodi"), 0);
        QCOMPARE(rowCount(*s.db, "paymClerks"), 1);
        QCOMPARE(rowCount(*s.db, "spr_shorts"), 2);
        QVERIFY(!w.isVisible());
    } else {
        // No writes nothing, keeps both lines and returns focus to the total so it can be
        // corrected.
        QCOMPARE(s.written(), 0);
        QVERIFY(w.isVisible());
        QCOMPARE(w.lines().size(), 2);
        QCOMPARE(QApplication::focusWidget(), s.total());
    }
}

void TestQuickServiceWindows::aTotalThatIsNoValidAmountIsRefused_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("removeFirstLine");
    QTest::addColumn<QString>("message");
    const QString range = "Сумата трябва да е между 0 и 1 000 000 лв.!";
    QTest::newRow("letters") << "abc" << false << range;
    // One cent above the 1 000 000 ceiling.
    QTest::newRow("beyond the ceiling") << "1000000,01" << false << range;
    // Lowered by hand, then a line taken off: the total runs below zero.
    QTest::newRow("negative after a line is removed") << "5" << true << range;
}

void TestQuickServiceWindows::aTotalThatIsNoValidAmountIsRefused() {
    QFETCH(QString, typed);
    QFETCH(bool, removeFirstLine);
    QFETCH(QString, message);
    Shop s;
    TfrmShort& w = s.open();
    s.add({"Смяна на гуми", "Смяна на крушка"}, "Петър Техник");
    s.total()->setText(typed);
    if (removeFirstLine) {
        child<QTableView>(w, "grid")->selectRow(0);
        click(w, "btnDel");
        // The typed 5 minus the first line's 20 gives -15. Removing a line therefore subtracts its
        // price from the current total; recomputing from the remaining line would give 10.
        QCOMPARE(s.total()->text(), QString("-15,00"));
    }
    click(w, "btnRec");
    // Every case gets the same range message under an error caption, with no question, no writes
    // and focus back on the total.
    QCOMPARE(s.env.responder().texts(), QStringList{message});
    QCOMPARE(s.env.responder().messages[0].caption, QString("Грешка"));
    QVERIFY(s.env.responder().questions.isEmpty());
    QCOMPARE(s.written(), 0);
    QVERIFY(w.isVisible());
    QCOMPARE(QApplication::focusWidget(), s.total());
}

void TestQuickServiceWindows::removingALineTakesItsPriceOff() {
    Shop s;
    TfrmShort& w = s.open();
    s.add({"Смяна на гуми", "Баланс"}, "Георги Техник");
    // 20 + 24.
    QCOMPARE(s.total()->text(), QString("44,00"));
    auto* grid = child<QTableView>(w, "grid");
    grid->selectRow(1);
    click(w, "btnDel");
    // 44 - 24 once the second line is removed.
    QCOMPARE(s.total()->text(), QString("20,00"));
    QCOMPARE(w.lines().size(), 1);
    QCOMPARE(w.lines()[0].service, QString("Смяна на гуми"));
    // Pressed again without a new selection, it still removes the remaining line.
    click(w, "btnDel");
    QVERIFY(w.lines().isEmpty());
    QCOMPARE(s.total()->text(), QString("0,00"));
    // With no lines left, both recording and deleting are disabled.
    QVERIFY(!child<QPushButton>(w, "btnRec")->isEnabled());
    QVERIFY(!child<QPushButton>(w, "btnDel")->isEnabled());
}

void TestQuickServiceWindows::leavingWithLinesAsksAndTheNextOpeningIsEmpty() {
    Shop s;
    TfrmShort& w = s.open();
    click(w, "btnCancel"); // no lines: no question
    QVERIFY(s.env.responder().questions.isEmpty());
    QVERIFY(!w.isVisible());

    // A fresh window replaces the closed one.
    s.open();
    s.add({"Баланс"}, "Петър Техник");
    // Answering no keeps the window open with its line.
    s.env.responder().answers << false;
    click(*s.window, "btnCancel");
    QCOMPARE(s.env.responder().questions, QStringList{"Желаете ли изход без запис?"});
    QVERIFY(s.window->isVisible());
    QCOMPARE(s.window->lines().size(), 1);
    // Closing through the window itself also asks; answering yes lets it close without writing.
    s.env.responder().answers << true;
    s.window->close();
    QVERIFY(!s.window->isVisible());
    QCOMPARE(s.written(), 0);

    // Opened again from the main window: no lines, total 0.
    int lines = -1;
    QString total;
    s.env.responder().modalRunner = [&](QDialog& dialog) {
        auto& recording = dynamic_cast<TfrmShort&>(dialog);
        lines = recording.lines().size();
        total = child<QLineEdit>(recording, "eSuma")->text();
        return int(QDialog::Rejected);
    };
    // Opened through the menu command with a null parent. The runner only inspects and rejects, so
    // the checks show the command starts with no lines and a zero total.
    staff::openQuickServices(nullptr, *s.db, s.session);
    QCOMPARE(lines, 0);
    QCOMPARE(total, QString("0,00"));
}

void TestQuickServiceWindows::aRefusedOrFailedRecordingKeepsTheLines() {
    Shop s;
    TfrmShort& w = s.open();
    s.add({"Смяна на гуми"}, "Петър Техник");
    s.add({"Баланс"}, "Георги Техник");

    // Георги left meanwhile, marked on another workstation.
    auto other = s.env.otherWorkstation();
    auto t2 = staff::loadEmployee(*other, s.t2);
    t2->active = false;
    staff::saveEmployee(*other, *t2, {});
    // Recording checks each line's technician against the current database, so the change made on
    // the other workstation is caught. The refusal names that technician and nothing is written.
    click(w, "btnRec");
    QCOMPARE(s.env.responder().messages.size(), 1);
    QVERIFY(s.env.responder().messages[0].text.contains("Георги Техник"));
    QCOMPARE(s.written(), 0);
    QCOMPARE(w.lines().size(), 2);

    // His line goes; then the database refuses the register row.
    child<QTableView>(w, "grid")->selectRow(1);
    click(w, "btnDel");
    // A trigger makes the spr_shorts insert fail. Because kasa, prihodi and paymClerks also stay
    // empty, the whole booking is written all or nothing.
    testing::refuseWrites(*s.db, "fail", "BEFORE INSERT ON spr_shorts", "disk full");
    // Clears the earlier message so the next checks count only this attempt.
    s.env.responder().clear();
    click(w, "btnRec");
    QCOMPARE(s.env.responder().messages.size(), 1);
    QCOMPARE(s.env.responder().messages[0].caption, QString("Грешка"));
    QVERIFY(s.env.responder().messages[0].text.contains("disk full"));
    QCOMPARE(s.written(), 0);
    QCOMPARE(w.lines().size(), 1);
    QVERIFY(w.isVisible());

    // With the trigger gone the same line books: one register row, and 20 in kasa, the price of
    // the line that remains.
    testing::dropRefusal(*s.db, "fail", "spr_shorts");
    click(w, "btnRec");
    QCOMPARE(rowCount(*s.db, "spr_shorts"), 1);
    QCOMPARE(count(*s.db, "SELECT sum(Suma) FROM kasa"), 20);
}

// Lines picked in leva and a total lowered by hand, when another workstation moves the books to
// the euro: the window shows the lines and the total converted before anything is booked, and
// books what it then shows.
void TestQuickServiceWindows::linesPickedInLevaAreShownInEuroBeforeBooking() {
    Shop s;
    TfrmShort& w = s.open();
    s.add({"Смяна на гуми"}, "Петър Техник"); // 20 лв., 8 лв. to the technician
    s.add({"Баланс"}, "Георги Техник");       // 24 лв., 6 лв.
    // Lowers the 44 total to 40 by hand.
    s.total()->setText("40,00");
    const auto totalLabel = [&w] {
        for (const QLabel* label : w.findChildren<QLabel*>()) {
            if (label->text().startsWith(QStringLiteral("Обща сума")))
                return label->text();
        }
        return QString();
    };
    // The label names the currency the window currently works in.
    QCOMPARE(totalLabel(), QString("Обща сума (лв.):"));

    auto other = s.env.otherWorkstation();
    // The changeover is made on another workstation, so this window still holds leva values.
    builders::euroChangeover(*other);
    // The first attempt only converts and reports the change. Nothing is booked.
    click(w, "btnRec");
    QCOMPARE(s.env.responder().texts(),
             QStringList{store::proposedAmountsConvertedMessage(store::kLeva, store::kEur)});
    QCOMPARE(s.written(), 0);
    QVERIFY(w.isVisible());
    QCOMPARE(totalLabel(), QString("Обща сума (EUR):"));
    // Each figure is the leva amount divided by 1.95583 and rounded to cents: 40 → 20,45, and line
    // prices 20 → 10.23 and 24 → 12.27.
    QCOMPARE(s.total()->text(), QString("20,45"));
    auto* grid = child<QTableView>(w, "grid");
    QCOMPARE(grid->model()->index(0, 2).data().toDouble(), 10.23);
    QCOMPARE(grid->model()->index(1, 2).data().toDouble(), 12.27);

    s.env.responder().clear();
    // The second attempt books exactly the converted values, in euro.
    click(w, "btnRec");
    QVERIFY(s.env.responder().messages.isEmpty());
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(testing::rows(*s.db, "SELECT Suma, idVal FROM kasa WHERE Notes = 'от извършени "
                                  "услуги'"),
             (QList<QVariantList>{{20.45, store::kEur}}));
    // Technician shares are converted the same way: 8 → 4.09 and 6 → 3.07.
    QCOMPARE(testing::rows(*s.db, "SELECT idClerk, suma FROM paymClerks ORDER BY idClerk"),
             (QList<QVariantList>{{s.t1, 4.09}, {s.t2, 3.07}}));
}

void TestQuickServiceWindows::theCatalogueFromTheMenuHandsNothingOver() {
    Catalogue c;
    bool bottomShown = true;
    int rows = 0;
    int result = -1;
    c.env.responder().modalRunner = [&](QDialog& dialog) {
        auto& catalogue = dynamic_cast<TfrmShortServ&>(dialog);
        // Opened from the menu, the catalogue hides its bottom panel.
        bottomShown = !child<QFrame>(catalogue, "pBottom")->isHidden();
        rows = catalogue.serviceCount();
        child<QTableView>(catalogue, "grid")->selectAll();
        // Even with every row selected, taking the services leaves the dialog rejected, so nothing
        // is handed over.
        catalogue.takeServices();
        result = catalogue.result();
        return result;
    };
    staff::openQuickServiceCatalogue(nullptr, *c.db);
    QVERIFY(!bottomShown);
    QCOMPARE(rows, 3);
    QCOMPARE(result, int(QDialog::Rejected));
}

void TestQuickServiceWindows::catalogueRefusesBadInput_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("technician");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("field");
    const QString price = "Цената към клиент трябва да е положително число!";
    const QString name = "Не сте въвели име на услугата или така услуга вече е въведена!";
    // Each row gives the input for the three fields, then the expected caption, message and the
    // field that should receive focus.
    QTest::newRow("letters in the price") << "Нова"
                                          << "12a"
                                          << "2"
                                          << "Съобщение" << price << "ePr1";
    QTest::newRow("no price") << "Нова"
                              << ""
                              << "2"
                              << "Съобщение" << price << "ePr1";
    QTest::newRow("zero price") << "Нова"
                                << "0,00"
                                << "2"
                                << "Съобщение" << price << "ePr1";
    QTest::newRow("price beyond the ceiling") << "Нова"
                                              << "1 000 001"
                                              << "2"
                                              << "Съобщение"
                                              << "Сумата трябва да е между 0 и 1 000 000 лв.!"
                                              << "ePr1";
    QTest::newRow("negative amount to the technician")
        << "Нова"
        << "12"
        << "-3"
        << "Съобщение"
        << "Сумата за техника трябва да е число, не по-малко от нула!"
        << "ePr2";
    QTest::newRow("letters in the technician's amount")
        << "Нова"
        << "12"
        << "x"
        << "Съобщение"
        << "Сумата за техника трябва да е число, не по-малко от нула!"
        << "ePr2";
    // A name made only of a space counts as no name.
    QTest::newRow("no name") << " "
                             << "12"
                             << "2"
                             << "Грешка" << name << "eShort";
    // Differs from an existing service only in letter case and a trailing space, yet it counts as
    // already in use.
    QTest::newRow("a name in use") << "баланс "
                                   << "12"
                                   << "2"
                                   << "Грешка" << name << "eShort";
}

void TestQuickServiceWindows::catalogueRefusesBadInput() {
    QFETCH(QString, name);
    QFETCH(QString, price);
    QFETCH(QString, technician);
    QFETCH(QString, caption);
    QFETCH(QString, message);
    QFETCH(QString, field);
    Catalogue c;
    TfrmShortServ& w = c.open();
    // Snapshot of the whole table, compared at the end to show that nothing changed.
    const auto before = testing::rows(*c.db, "SELECT * FROM short_service");
    click(w, "opNew");
    // opNew shows the add panel with focus on the name field.
    QVERIFY(child<QFrame>(w, "pAdd")->isVisible());
    QCOMPARE(QApplication::focusWidget(), c.edit("eShort"));
    // Typed past the fields' own guards (pasted, say).
    c.edit("eShort")->setText(name);
    c.edit("ePr1")->setText(price);
    c.edit("ePr2")->setText(technician);
    click(w, "btnRec");
    QCOMPARE(c.env.responder().texts(), QStringList{message});
    QCOMPARE(c.env.responder().messages[0].caption, caption);
    QCOMPARE(c.env.responder().messages[0].icon, ui::MessageIcon::Warning);
    // Focus goes to the field named in the row, so the user can correct it.
    QCOMPARE(QApplication::focusWidget(), c.edit(field.toLatin1().constData()));
    // The window stays in edit mode with the panel open.
    QVERIFY(w.editing());
    QVERIFY(child<QFrame>(w, "pAdd")->isVisible());
    QCOMPARE(testing::rows(*c.db, "SELECT * FROM short_service"), before);
    // The open row keeps the window from closing.
    w.close();
    QVERIFY(w.isVisible());
}

void TestQuickServiceWindows::catalogueAddsEditsAndDeletesSelected() {
    Catalogue c;
    TfrmShortServ& w = c.open();
    // The grid starts on its first row.
    QCOMPARE(c.grid()->currentIndex().row(), 0);

    click(w, "opNew");
    // While a row is being added, the grid and the top panel are disabled.
    QVERIFY(!c.grid()->isEnabled());
    QVERIFY(!child<QFrame>(w, "pTop")->isEnabled());
    QCOMPARE(child<QFrame>(w, "pAdd")->pos(), QPoint(32, 56));
    // The surrounding spaces are trimmed when the row is saved, as the check below shows.
    c.edit("eShort")->setText("  Лепене на гума ");
    c.edit("ePr1")->setText("12,50");
    c.edit("ePr2")->setText("5");
    click(w, "btnRec");
    QVERIFY(c.env.responder().messages.isEmpty());
    QVERIFY(!w.editing());
    QVERIFY(c.grid()->isEnabled());
    QCOMPARE(w.serviceCount(), 4);
    // The new service becomes the current row.
    QCOMPARE(c.nameInRow(c.grid()->currentIndex().row()), QString("Лепене на гума"));

    click(w, "opEdit");
    // opEdit loads the current row. The price is shown with two decimals and a comma.
    QCOMPARE(c.edit("eShort")->text(), QString("Лепене на гума"));
    QCOMPARE(c.edit("ePr1")->text(), QString("12,50"));
    c.edit("ePr1")->setText("14");
    click(w, "btnRec");
    // Only ePr1 changed, so pr2 keeps its 5.
    QCOMPARE(count(*c.db, "SELECT count(*) FROM short_service WHERE Service = 'Лепене на гума' "
                          "AND pr1 = 14 AND pr2 = 5"),
             1);

    // Two of the four selected; No keeps them, Yes deletes both.
    c.grid()->clearSelection();
    for (int row : {0, 2})
        c.grid()->selectionModel()->select(c.grid()->model()->index(row, 1),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The first delete is answered no, the second yes.
    c.env.responder().answers << false << true;
    click(w, "opDelete");
    // Answering no leaves all four services.
    QCOMPARE(w.serviceCount(), 4);
    click(w, "opDelete");
    QCOMPARE(c.env.responder().questions.size(), 2);
    QCOMPARE(c.env.responder().questions[0],
             QString("Ще изтриете всички селектирани редове, \nжелаете ли да продължите?"));
    QCOMPARE(w.serviceCount(), 2);
    QCOMPARE(c.nameInRow(0), QString("Смяна на крушка"));
    QCOMPARE(c.nameInRow(1), QString("Лепене на гума"));
    // After the deletion the current row goes back to the first.
    QCOMPARE(c.grid()->currentIndex().row(), 0);
}

void TestQuickServiceWindows::workTimeReportFilters() {
    Shop s;
    workTime(*s.db, s.t1, QDate(2024, 2, 20), 1);
    workTime(*s.db, s.t2, QDate(2024, 3, 1), 2);
    workTime(*s.db, s.t1, QDate(2024, 3, 20), 3);
    workTime(*s.db, s.t2, QDate(2023, 5, 5), 4);

    // Today is passed in as 20 March 2024.
    TfrmSprWorkTimes w(*s.db, nullptr, QDate(2024, 3, 20));
    w.show();
    auto* clerk = child<QComboBox>(w, "eClerk");
    // The all-technicians entry plus the two active technicians. The employee of another kind and
    // the inactive technician are left out.
    QCOMPARE(clerk->count(), 3);
    QCOMPARE(clerk->itemText(0), QString(" -- всички техници -- "));
    QCOMPARE(clerk->itemText(2), QString("Георги Техник"));
    auto* date1 = child<ui::OptionalDateEdit>(w, "date1");
    auto* date2 = child<ui::OptionalDateEdit>(w, "date2");
    // The period defaults to the first of today's month through today.
    QCOMPARE(date1->value(), std::optional(QDate(2024, 3, 1)));
    QCOMPARE(date2->value(), std::optional(QDate(2024, 3, 20)));
    auto* grid = child<QTableView>(w, "Grid");
    auto* load = child<QPushButton>(w, "btnSpr");
    QVERIFY(load->isEnabled());
    QCOMPARE(w.rowCount(), 0); // nothing before btnSpr

    click(w, "btnSpr");
    // After loading, btnSpr stays disabled until a filter changes.
    QVERIFY(!load->isEnabled());
    // Only orders 2 (1 March) and 3 (20 March) fall within 1–20 March.
    QCOMPARE(ordersShown(*grid), (QList<qint64>{2, 3}));

    // All technicians, no dates: the whole table.
    date1->clearValue();
    date2->clearValue();
    QVERIFY(load->isEnabled());
    click(w, "btnSpr");
    // All four orders, in date order: the 2023 row first, then 20 February, 1 March and 20 March.
    QCOMPARE(ordersShown(*grid), (QList<qint64>{4, 1, 2, 3}));
    QCOMPARE(grid->model()->index(0, staff::WorkTimeTechnician).data().toString(),
             QString("Георги Техник"));

    // Index 1 is t1, whose rows are orders 1 and 3.
    clerk->setCurrentIndex(1);
    QVERIFY(load->isEnabled());
    click(w, "btnSpr");
    QCOMPARE(ordersShown(*grid), (QList<qint64>{1, 3}));

    // Printed under its own title.
    const QString pdf = s.env.path("times.pdf");
    // Printing goes to a PDF, whose text is read back for the checks.
    const QString text = testing::printedText(*grid, w.printHeader(), pdf);
    QVERIFY2(text.contains("Справка работни времена"), qPrintable(text));
    QVERIFY2(!text.contains("Справка услуги"), qPrintable(text));
    QVERIFY2(text.contains("20.03.2024") && text.contains("Петър Техник"), qPrintable(text));

    const QString path = s.env.path("times.xlsx");
    // The queued file name answers the save dialog. The name the window proposed is checked
    // separately from the path actually written.
    s.env.responder().fileNames << path;
    click(w, "BitBtn2");
    QCOMPARE(QFileInfo(s.env.responder().proposedPaths.value(0)).fileName(),
             QString("Spravka_RabotniVremena.xlsx"));
    QVERIFY(QFileInfo::exists(path));
}

void TestQuickServiceWindows::servicesReportLoadsOnRequest() {
    Shop s;
    // Books one line for t2 at 09:00 on the given day.
    const auto on = [&](const QDate& day, const QString& service) {
        staff::recordPerformedServices(*s.db, {{s.t2, "Георги Техник", service, 10, 0}}, 10, 1,
                                       QDateTime(day, QTime(9, 0)));
    };
    on(QDate(2024, 2, 29), "Февруари");
    on(QDate(2024, 3, 1), "Първи март");
    // On the first of a month the report opens on the month just ended.
    TfrmSprShorts w(*s.db, nullptr, QDate(2024, 3, 1));
    w.show();
    // 1 March gives a period that starts on 1 February.
    QCOMPARE(child<ui::OptionalDateEdit>(w, "date1")->value(), std::optional(QDate(2024, 2, 1)));
    QCOMPARE(w.rowCount(), 0);
    click(w, "btnSpr");
    auto* grid = child<QTableView>(w, "Grid");
    // Both rows, from 29 February and 1 March, fall within the default period.
    QCOMPARE(w.rowCount(), 2);
    QCOMPARE(grid->model()->index(0, staff::PerformedName).data().toString(), QString("Февруари"));
    QCOMPARE(grid->model()->index(1, staff::PerformedTechnician).data().toString(),
             QString("Георги Техник"));
    const QString text = testing::printedText(*grid, w.printHeader(), s.env.path("s.pdf"));
    QVERIFY2(text.contains("Справка услуги") && text.contains("01.03.2024"), qPrintable(text));

    // Print through the window: the preview opens on the loaded list.
    testing::ModalAnswer<QPrintPreviewDialog> preview(
        [](QPrintPreviewDialog* dialog) { dialog->reject(); });
    click(w, "BitBtn1");
    QCOMPARE(preview.seen, 1);
}

void TestQuickServiceWindows::commandsOpenTheirWindows() {
    Shop s;
    QStringList opened;
    // Each command's dialog is rejected at once and only its object name is recorded. The sequence
    // then shows that each command opened its own window class.
    s.env.responder().modalRunner = [&](QDialog& dialog) {
        opened << dialog.objectName();
        return int(QDialog::Rejected);
    };
    staff::openQuickServices(nullptr, *s.db, s.session);
    staff::openQuickServiceCatalogue(nullptr, *s.db);
    staff::openPerformedServicesReport(nullptr, *s.db);
    staff::openWorkTimesReport(nullptr, *s.db);
    QCOMPARE(opened,
             (QStringList{"TfrmShort", "TfrmShortServ", "TfrmSprShorts", "TfrmSprWorkTimes"}));
}

// QTEST_MAIN creates the application and runs every private slot. The moc include supplies the
// meta-object code that Q_OBJECT needs in a .cpp file.
QTEST_MAIN(TestQuickServiceWindows)
#include "test_quick_service_windows.moc"
