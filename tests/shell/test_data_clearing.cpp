/*
 * Exercises the clearing of workshop data in groups, both through shell::clearData directly and
 * through the clearing page of the settings dialog. A filled database is cleared by the ticked
 * groups, and each test compares row counts or a dump of every table before and after. The tests
 * cover how ticking a group forces and locks others and which tables each group empties or keeps.
 * They also cover the one employee kept, progress reports within a large table, refusals caused by
 * pending goods-receipt lines or by other workstations that are present, and full rollback when a
 * delete fails. The dialog's questions, its archive step, the database restart and the page's
 * reset for a next run are checked as well.
 */
#include "app/database_start.h"
#include "sales/goods_receipt.h"
#include "shell/archive.h"
#include "shell/business_settings.h"
#include "shell/data_clearing.h"
#include "shell/data_clearing_panel.h"
#include "shell/open_windows.h"
#include "shell/session.h"
#include "shell/settings_dialog.h"
#include "shell/user_settings.h"
#include "shell/workstation_presence.h"
#include "store/database.h"
#include "store/transaction.h"
#include "support/builders.h"
#include "support/table_reading.h"
#include "support/test_environment.h"
#include "support/widget_access.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QSqlRecord>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using testing::child;
using testing::click;
using testing::TestEnvironment;

namespace {

// The tables the twenty groups clear, and some that no group touches.
const QStringList kClearedTables = {"typeParts",
                                    "parts",
                                    "PartSN",
                                    "art",
                                    "marka",
                                    "models",
                                    "car_modifications",
                                    "sprDost",
                                    "payments",
                                    "sprSales",
                                    "porychka",
                                    "PartsInPor",
                                    "Jobs_In_Por",
                                    "clients",
                                    "expenses",
                                    "typeexpenses",
                                    "kasa",
                                    "pech",
                                    "valcourse",
                                    "paymClerks",
                                    "zaplati",
                                    "prihodi",
                                    "typepr",
                                    "externals",
                                    "replaceSN",
                                    "opTree",
                                    "operations",
                                    "Sympt_Codes",
                                    "homevisit",
                                    "contracts",
                                    "paycontracts",
                                    "saleReceipts",
                                    "Part_Moves",
                                    "clerks_hours",
                                    "otchet_warranties"};
// Tables outside every group; a full clearing must leave each of them with rows.
const QStringList kKeptTables = {"firms",  "delivers", "currencies", "cars",    "partMarka",
                                 "myinfo", "connect",  "payClient",  "FactData"};

// Row count of a table, the measure most checks use.
qint64 rows(store::Database& db, const QString& table) {
    return db.scalar("SELECT count(*) FROM " + table).toLongLong();
}

// Employee ids in ascending order, to show which one a clearing kept.
QList<qint64> clerkIds(store::Database& db) {
    QList<qint64> ids;
    QSqlQuery q = db.exec("SELECT id FROM clerks ORDER BY id");
    while (q.next())
        ids << q.value(0).toLongLong();
    return ids;
}

// A workshop that has used everything: rows in every table a group clears and in the
// tables none does.
void fillWorkshop(store::Database& db) {
    builders::client(db, {.name = "Транс ООД"});
    builders::supplier(db);
    builders::car(db);
    builders::catalogueEntry(db);
    builders::part(db, {.amount = 3, .inPrice = 5, .outPrice = 9, .serials = {"S1", "S2"}});
    builders::employee(db, {.name = "Иван Техник"});
    builders::employee(db, {.name = "Петър Техник"});
    db.exec("INSERT INTO myinfo (Name) VALUES ('Сервиз ООД')");
    // Gives the kept connect table a row of its own, whatever the settings row holds.
    db.exec("INSERT INTO connect (id, Special) VALUES (10, 'x')");
    db.exec("INSERT INTO payClient (Suma, idVal, idName) VALUES (5, 1, 1)");
    db.exec("INSERT INTO FactData (FactNo) VALUES ('0000000001')");
    db.exec("INSERT INTO kasa (Suma, idVal) VALUES (100, 1)");
    // A negative delivery payment, so the payments ledger has a balance that the full clearing
    // must bring back to zero.
    db.exec("INSERT INTO payments (Suma, idVal, idDost) VALUES (-40, 1, 1)");
    // Any cleared table the builders left empty gets one row, so every group has something to
    // delete.
    for (const QString& table : kClearedTables) {
        if (rows(db, table) != 0)
            continue;
        if (table == "porychka") // the order number is given, never drawn by the engine
            db.exec("INSERT INTO porychka (idPor) VALUES (1)");
        else
            db.exec("INSERT INTO " + table + " DEFAULT VALUES");
    }
}

// Every row of every table, to show that nothing changed.
QString dump(store::Database& db) {
    // Sorting without regard to case keeps the table order stable, and ORDER BY 1 keeps the row
    // order stable, so two dumps are equal only when the data is.
    QStringList tables = db.tables();
    tables.sort(Qt::CaseInsensitive);
    QString text;
    for (const QString& table : tables) {
        QSqlQuery q = db.exec("SELECT * FROM " + table + " ORDER BY 1");
        text += table + '\n';
        while (q.next()) {
            for (int i = 0; i < q.record().count(); ++i)
                text += q.value(i).toString() + '|';
            text += '\n';
        }
    }
    return text;
}

// n rows of the statement, in one transaction; "%1" in it is the row's number.
void insertRows(store::Database& db, const QString& insert, int n) {
    store::Transaction tx(db);
    for (int i = 0; i < n; ++i)
        db.exec(insert.contains("%1") ? insert.arg(i) : insert);
    tx.commit();
}

// The key the settings dialog's clearing knows this workstation by.
QString thisStation() {
    // Reads the key the same way the dialog does, so presence marks made under it count as this
    // workstation's own.
    QSettings user = shell::userSettings();
    return shell::workstationKey(user);
}

void markPresent(store::Database& db, const QString& station, const QString& name, int secondsAgo) {
    const QDateTime seen = QDateTime::currentDateTime().addSecs(-secondsAgo);
    // The program window is marked open from an hour before the given moment until that moment;
    // secondsAgo sets how recent the presence looks.
    shell::markWindowOpen(db, shell::kProgramWindow, {station, name, seen.addSecs(-3600), seen});
}

// The question the dialog asks when pending lines hold stock; its count of 2 matches the two lines
// the dialog test adds.
const QString kPendingQuestion = QStringLiteral(
    "2 реда на незавършени продажби със стокова разписка държат части от наличността, която ще "
    "бъде изчистена. Ако продължите, тези продажби ще загубят редовете си, а частите им няма да "
    "се върнат в наличност.\n\nЖелаете ли да продължите?");

shell::ClearingTicks ticksOf(std::initializer_list<int> groups) {
    // Value-initialised, so every group not listed stays unticked.
    shell::ClearingTicks ticks{};
    for (int g : groups)
        ticks[g] = true;
    return ticks;
}

// Indices of the ticked groups, for comparison regardless of order.
QSet<int> setOf(const shell::ClearingTicks& ticks) {
    QSet<int> set;
    for (int i = 0; i < shell::kClearingGroupCount; ++i) {
        if (ticks[i])
            set.insert(i);
    }
    return set;
}

// The settings dialog with its database start counted, as the main window gives it.
struct Settings {
    // Declared first, so the database and dialog built on it are destroyed before it.
    TestEnvironment env;
    std::unique_ptr<store::Database> db = env.newDatabase();
    // Loaded before fillWorkshop runs, so the settings come from the empty database.
    shell::BusinessSettings settings = shell::BusinessSettings::load(*db);
    QStringList restarts;
    std::unique_ptr<TsrNastr> dialog;

    Settings() {
        fillWorkshop(*db);
        // The restart callback records the path, starts the database again as the program does,
        // swaps the result into the same Database object the dialog and the tests hold, and takes
        // its settings; returning true reports success.
        dialog = std::make_unique<TsrNastr>(*db, settings, [this](const QString& path) {
            restarts << path;
            app::StartedDatabase next = app::startDatabase(path, false);
            db->swap(*next.db);
            settings = std::move(next.settings);
            return true;
        });
        dialog->show();
    }
    QListWidget* list() { return child<QListWidget>(*dialog, "chkList"); }
    void tick(std::initializer_list<int> groups) {
        for (int g : groups)
            list()->item(g)->setCheckState(Qt::Checked);
    }
    bool generalTabShown() {
        auto* pages = child<QTabWidget>(*dialog, "PageControl1");
        return pages->isTabVisible(pages->indexOf(child<QWidget>(*dialog, "TabSheet1")));
    }
    // True when the page is back as before any clearing: nothing ticked, the all box clear, the
    // clear button shown, Label1 and the bar hidden, the general tab visible, tabs and list
    // enabled, BitBtn2 disabled and BitBtn3 enabled.
    bool cleanAgain() {
        auto* panel = child<shell::DataClearingPanel>(*dialog, "TabSheet2");
        return setOf(panel->ticks()).isEmpty() &&
               !child<QCheckBox>(*dialog, "CheckBox1")->isChecked() &&
               !child<QPushButton>(*dialog, "btnClear")->isHidden() &&
               child<QLabel>(*panel, "Label1")->isHidden() &&
               child<QProgressBar>(*dialog, "pBar")->isHidden() && generalTabShown() &&
               child<QTabWidget>(*dialog, "PageControl1")->tabBar()->isEnabled() &&
               child<QListWidget>(*dialog, "chkList")->isEnabled() &&
               !child<QPushButton>(*dialog, "BitBtn2")->isEnabled() &&
               child<QPushButton>(*dialog, "BitBtn3")->isEnabled();
    }
};

} // namespace

// Tests of the group rules, clearData and the dialog's clearing page.
class TestDataClearing : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void groupsForceOthers_data();
    void groupsForceOthers();
    void clearingEveryGroupLeavesTheAdministratorAndTheRest();
    void oneGroupClearsItsOwnTables_data();
    void oneGroupClearsItsOwnTables();
    void employeesKeepOne_data();
    void employeesKeepOne();
    void progressMovesWithinATable_data();
    void progressMovesWithinATable();
    void pendingSalesGoWithTheStockOnlyWhenAgreed_data();
    void pendingSalesGoWithTheStockOnlyWhenAgreed();
    void pendingSalesAreReleasedOnlyAfterTheQuestion();
    void anotherWorkstationPresentStopsTheClearing_data();
    void anotherWorkstationPresentStopsTheClearing();
    void theDialogRefusesWhileAnotherWorkstationIsPresent();
    void failureMidClearingClearsNothing();
    void nothingIsDeletedWithoutTicksOrConfirmation();
    void archiveAskedForComesFirst();
};

void TestDataClearing::groupsForceOthers_data() {
    QTest::addColumn<QStringList>("clicks"); // "+n" ticks group n, "-n" unticks it
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<QList<int>>("locked");
    // Ticking group 0 ticks and locks groups 1, 3, 4, 5 and 13.
    QTest::newRow("types of parts")
        << QStringList{"+0"} << QList<int>{0, 1, 3, 4, 5, 13} << QList<int>{1, 3, 4, 5, 13};
    // Unticking the forcing group frees the forced groups but leaves their ticks.
    QTest::newRow("types of parts taken back")
        << QStringList{"+0", "-0"} << QList<int>{1, 3, 4, 5, 13} << QList<int>{};
    // Trying to untick the locked groups 5 and 13 changes nothing while 0 is ticked.
    QTest::newRow("a locked group keeps its tick")
        << QStringList{"+0", "-5", "-13"} << QList<int>{0, 1, 3, 4, 5, 13}
        << QList<int>{1, 3, 4, 5, 13};
    // Group 7 forces groups 5 and 12.
    QTest::newRow("employees") << QStringList{"+7"} << QList<int>{5, 7, 12} << QList<int>{5, 12};
    // Once 7 goes, 12 stays ticked but is freed, while 5 stays locked because 0 still forces it.
    QTest::newRow("employees taken back, types of parts stay")
        << QStringList{"+7", "+0", "-7"} << QList<int>{0, 1, 3, 4, 5, 12, 13}
        << QList<int>{1, 3, 4, 5, 13};
    // Groups 6 and 2 both force 5; after 6 goes, 2 still locks it.
    QTest::newRow("clients and brands")
        << QStringList{"+6", "+2", "-6"} << QList<int>{2, 5} << QList<int>{5};
    // Once 2 is also gone, 5 is free and can be unticked.
    QTest::newRow("orders free once nothing forces them")
        << QStringList{"+6", "+2", "-6", "-2", "-5"} << QList<int>{} << QList<int>{};
    QTest::newRow("a group that forces nothing")
        << QStringList{"+9"} << QList<int>{9} << QList<int>{};
    // The all box ticks all twenty groups; the locked set is the union of what 0, 2, 6 and 7
    // force.
    QTest::newRow("all") << QStringList{"all"} << [] {
        QList<int> all;
        for (int i = 0; i < 20; ++i)
            all << i;
        return all;
    }() << QList<int>{1, 3, 4, 5, 12, 13};
    // A second click on the all box clears every tick, the locked ones included.
    QTest::newRow("all, then none") << QStringList{"all", "none"} << QList<int>{} << QList<int>{};
}

void TestDataClearing::groupsForceOthers() {
    QFETCH(QStringList, clicks);
    QFETCH(QList<int>, ticked);
    QFETCH(QList<int>, locked);
    TestEnvironment env;
    auto db = env.newDatabase();
    shell::DataClearingPanel panel(*db, {});
    auto* list = child<QListWidget>(panel, "chkList");
    auto* all = child<QCheckBox>(panel, "CheckBox1");
    QCOMPARE(list->count(), 20);
    for (const QString& c : clicks) {
        if (c == "all" || c == "none") {
            // The all box follows its click: checked after all, clear after none.
            all->click();
            QCOMPARE(all->isChecked(), c == "all");
            continue;
        }
        // A user clicks an enabled item only; a locked one is tried anyway.
        list->item(c.mid(1).toInt())
            ->setCheckState(c.startsWith('+') ? Qt::Checked : Qt::Unchecked);
    }
    QSet<int> shownTicked;
    QSet<int> shownLocked;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->checkState() == Qt::Checked)
            shownTicked.insert(i);
        if (!(list->item(i)->flags() & Qt::ItemIsEnabled))
            shownLocked.insert(i);
    }
    const QSet<int> expectTicked(ticked.cbegin(), ticked.cend());
    const QSet<int> expectLocked(locked.cbegin(), locked.cend());
    QCOMPARE(shownTicked, expectTicked);
    // The list's check marks, the panel's ticks and lockedGroups applied to those ticks must all
    // agree.
    QCOMPARE(setOf(panel.ticks()), expectTicked);
    QCOMPARE(shownLocked, expectLocked);
    QCOMPARE(setOf(shell::lockedGroups(panel.ticks())), expectLocked);
}

void TestDataClearing::clearingEveryGroupLeavesTheAdministratorAndTheRest() {
    Settings s;
    QVERIFY(s.generalTabShown());
    QList<int> progress;
    // Records every value the progress bar takes during the run.
    connect(child<QProgressBar>(*s.dialog, "pBar"), &QProgressBar::valueChanged,
            [&](int value) { progress << value; });
    // While it runs, the dialog stays on its page and cannot be closed.
    bool closedWhileRunning = false;
    bool otherPagesWhileRunning = true;
    bool closeButtonWhileRunning = true;
    // When the run starts, this records whether the tabs and BitBtn3 are enabled, then tries to
    // close the dialog.
    connect(child<shell::DataClearingPanel>(*s.dialog, "TabSheet2"),
            &shell::DataClearingPanel::runningChanged, [&](bool running) {
                if (!running)
                    return;
                otherPagesWhileRunning =
                    child<QTabWidget>(*s.dialog, "PageControl1")->tabBar()->isEnabled();
                closeButtonWhileRunning = child<QPushButton>(*s.dialog, "BitBtn3")->isEnabled();
                s.dialog->reject();
                closedWhileRunning = !s.dialog->isVisible();
            });
    click(*s.dialog, "CheckBox1");
    // The responder answers the dialog's questions in the order they are asked.
    s.env.responder().answers << true << false; // delete: yes; archive first: no
    click(*s.dialog, "btnClear");
    QVERIFY(!closedWhileRunning);
    QVERIFY(!otherPagesWhileRunning);
    QVERIFY(!closeButtonWhileRunning);

    QCOMPARE(s.env.responder().questions,
             (QStringList{"ВНИМАНИЕ! Наистина ли желаете да изтриете данните?",
                          "Желаете ли да направите архив на базите данни?"}));
    QVERIFY(s.env.responder().messages.isEmpty());
    for (const QString& table : kClearedTables)
        QVERIFY2(rows(*s.db, table) == 0, qPrintable(table));
    // Clearing the employees keeps only the administrator, id 1.
    QCOMPARE(clerkIds(*s.db), QList<qint64>{1});
    for (const QString& table : kKeptTables)
        QVERIFY2(rows(*s.db, table) > 0, qPrintable(table));
    // The ledgers' running balances follow the deleted rows.
    QCOMPARE(s.db->scalar("SELECT count(*) FROM ledger_balances WHERE ledger IN "
                          "('kasa', 'payments') AND abs(total) > 0.001")
                 .toInt(),
             0);
    // The progress moved from the first table to the last.
    QVERIFY(progress.size() > 3);
    QCOMPARE(progress.last(), 0); // reset for the next run, after reaching the end
    QVERIFY(progress.contains(1000));
    // The database was opened again, and the page is ready for another clearing.
    QCOMPARE(s.restarts, QStringList{s.db->location()});
    QVERIFY(s.cleanAgain());
}

void TestDataClearing::oneGroupClearsItsOwnTables_data() {
    QTest::addColumn<int>("group");
    QTest::addColumn<QStringList>("emptied");
    QTest::addColumn<QStringList>("kept");
    // Clearing stock removes the serial numbers but keeps the parts and their types; the check
    // below adds that the amounts are zeroed.
    QTest::newRow("stock") << 1 << QStringList{"PartSN"} << QStringList{"parts", "typeParts"};
    // The vehicle catalogue is made of the brands and models: it goes with them.
    QTest::newRow("brands and models")
        << 2 << QStringList{"art", "marka", "models", "car_modifications"}
        << QStringList{"cars", "porychka"};
    // Clearing deliveries takes their payments too, but keeps the suppliers and the parts.
    QTest::newRow("deliveries") << 3 << QStringList{"sprDost", "payments"}
                                << QStringList{"delivers", "parts"};
    QTest::newRow("contracts") << 19 << QStringList{"contracts", "paycontracts"}
                               << QStringList{"homevisit"};
    // What describes the sales and orders goes with them.
    QTest::newRow("sales") << 4 << QStringList{"sprSales", "saleReceipts"}
                           << QStringList{"parts", "kasa"};
    // Clearing orders takes their parts, jobs, moves, hours and warranty records, but leaves the
    // parts, home visits and employee payments.
    QTest::newRow("orders") << 5 << QStringList{"porychka",   "PartsInPor",   "Jobs_In_Por",
                                                "Part_Moves", "clerks_hours", "otchet_warranties"}
                            << QStringList{"parts", "homevisit", "paymClerks"};
}

void TestDataClearing::oneGroupClearsItsOwnTables() {
    QFETCH(int, group);
    QFETCH(QStringList, emptied);
    QFETCH(QStringList, kept);
    TestEnvironment env;
    auto db = env.newDatabase();
    fillWorkshop(*db);
    const qint64 parts = rows(*db, "parts");
    // clearData returns no refusal text when it clears.
    QCOMPARE(shell::clearData(*db, ticksOf({group})), std::nullopt);
    for (const QString& table : emptied)
        QVERIFY2(rows(*db, table) == 0, qPrintable(table));
    for (const QString& table : kept)
        QVERIFY2(rows(*db, table) > 0, qPrintable(table));
    if (group == 1) {
        QCOMPARE(rows(*db, "parts"), parts);
        // Amounts are zeroed rather than rows deleted: every amount is exactly 0 and none is NULL.
        QCOMPARE(db->scalar("SELECT count(*) FROM parts WHERE amnt <> 0 OR amnt IS NULL").toInt(),
                 0);
    }
}

void TestDataClearing::employeesKeepOne_data() {
    QTest::addColumn<QList<qint64>>("ids");
    QTest::addColumn<QList<qint64>>("left");
    QTest::newRow("administrator and two") << QList<qint64>{1, 2, 3} << QList<qint64>{1};
    // The only row is kept.
    QTest::newRow("administrator alone") << QList<qint64>{1} << QList<qint64>{1};
    // Deleting from the first row until one is left keeps the last.
    QTest::newRow("without the administrator") << QList<qint64>{2, 3, 5} << QList<qint64>{5};
    // An empty table stays empty; nothing is added.
    QTest::newRow("nobody") << QList<qint64>{} << QList<qint64>{};
}

void TestDataClearing::employeesKeepOne() {
    QFETCH(QList<qint64>, ids);
    QFETCH(QList<qint64>, left);
    TestEnvironment env;
    auto db = env.newDatabase();
    // Starts from exactly the listed employees.
    db->exec("DELETE FROM clerks");
    for (qint64 id : ids)
        db->exec("INSERT INTO clerks (id, Name) VALUES (:id, :name)",
                 {{"id", id}, {"name", QString("Служител %1").arg(id)}});
    QCOMPARE(shell::clearData(*db, ticksOf({7})), std::nullopt);
    QCOMPARE(clerkIds(*db), left);
}

void TestDataClearing::progressMovesWithinATable_data() {
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("insert");
    QTest::newRow("rows deleted") << 9 << "INSERT INTO kasa (Suma, idVal) VALUES (1, 1)";
    QTest::newRow("stock set to zero") << 1 << "INSERT INTO parts (Part, amnt) VALUES ('Част', 3)";
    QTest::newRow("employees but one") << 7 << "INSERT INTO clerks (Name) VALUES ('Техник %1')";
}

// A large table does not hold the bar still until it is done.
void TestDataClearing::progressMovesWithinATable() {
    QFETCH(int, group);
    QFETCH(QString, insert);
    TestEnvironment env;
    auto db = env.newDatabase();
    // Large enough that progress is reported several times while one table is worked through.
    constexpr int kRows = 1200;
    insertRows(*db, insert, kRows);
    QList<qint64> done;
    QList<qint64> totals;
    // The progress callback receives the table, the rows done and the total.
    QCOMPARE(shell::clearData(*db, ticksOf({group}), {},
                              [&](const QString&, qint64 d, qint64 total) {
                                  done << d;
                                  totals << total;
                              }),
             std::nullopt);
    // Every report carries 1200 as its total.
    QCOMPARE(QSet<qint64>(totals.cbegin(), totals.cend()), QSet<qint64>{kRows});
    QCOMPARE(done.first(), 0);
    QCOMPARE(done.last(), kRows);
    // Reports start at 0, end at 1200 and never go back.
    QVERIFY(std::is_sorted(done.cbegin(), done.cend()));
    const auto between =
        std::count_if(done.cbegin(), done.cend(), [](qint64 d) { return d > 0 && d < kRows; });
    // At least two reports fall strictly inside the table, so the bar moves before the table is
    // done.
    QVERIFY2(between >= 2, qPrintable(QString::number(between)));
    // Each of these checks aims at one row's table, and each must hold for the other rows as well.
    QCOMPARE(db->scalar("SELECT count(*) FROM kasa").toInt(), 0);
    QCOMPARE(db->scalar("SELECT count(*) FROM parts WHERE amnt <> 0").toInt(), 0);
    QCOMPARE(db->scalar("SELECT count(*) FROM clerks").toInt(), 1);
}

void TestDataClearing::pendingSalesGoWithTheStockOnlyWhenAgreed_data() {
    QTest::addColumn<int>("group");
    QTest::addColumn<bool>("agreed");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<int>("linesLeft");
    // Stock with pending lines and no consent: the clearing is refused and both lines remain.
    QTest::newRow("stock, not agreed") << 1 << false << true << 2;
    // With consent, the pending lines are removed along with the stock.
    QTest::newRow("stock, agreed") << 1 << true << false << 0;
    QTest::newRow("parts and their types, not agreed") << 0 << false << true << 2;
    QTest::newRow("parts and their types, agreed") << 0 << true << false << 0;
    // The sale's lines hold no client: another group leaves them alone.
    QTest::newRow("clients") << 6 << false << false << 2;
}

void TestDataClearing::pendingSalesGoWithTheStockOnlyWhenAgreed() {
    QFETCH(int, group);
    QFETCH(bool, agreed);
    QFETCH(bool, refused);
    QFETCH(int, linesLeft);
    TestEnvironment env;
    auto db = env.newDatabase();
    auto other = env.otherWorkstation();
    // Two parts, one counted and one with serial numbers, both referenced by the pending lines
    // below.
    const qint64 filter = builders::part(*db, {.name = "Филтър", .amount = 5, .outPrice = 9});
    const qint64 battery =
        builders::part(*db, {.name = "Акумулатор", .amount = 2, .serials = {"B-1", "B-2"}});
    // Another workstation is in the middle of a goods receipt.
    QVERIFY(!sales::addPendingLine(*other, "ws-2", {.partId = filter, .price = 9, .count = 2}));
    QVERIFY(
        !sales::addPendingLine(*other, "ws-2", {.partId = battery, .price = 150, .serial = "B-1"}));
    // Taken after the lines are added, to show that a refusal changes nothing.
    const QString before = dump(*db);

    const auto refusal =
        shell::clearData(*db, ticksOf({group}), {.station = "ws-1", .releasePendingSales = agreed});
    QCOMPARE(testing::rowCount(*db, "tmpSales"), linesLeft);
    if (refused) {
        QCOMPARE(refusal,
                 QString("Изчистването на данни не може да започне: 2 реда на незавършени продажби "
                         "със стокова разписка държат части от наличността. Приключете или "
                         "освободете тези продажби и опитайте отново."));
        QCOMPARE(dump(*db), before);
        return;
    }
    QCOMPARE(refusal, std::nullopt);
    // The other workstation leaves its sale: nothing comes back into a cleared stock.
    sales::releasePendingLines(*other, "ws-2");
    // Clients only: the lines stayed, and after they are released the stock reads its first 5 and
    // 2 again.
    if (group == 6) {
        QCOMPARE(testing::stockOf(*db, filter), 5);
        QCOMPARE(testing::stockOf(*db, battery), 2);
        return;
    }
    // For the stock groups, releasing lines that are already gone puts no amount and no serial
    // number back.
    QCOMPARE(db->scalar("SELECT count(*) FROM parts WHERE amnt <> 0").toInt(), 0);
    QCOMPARE(testing::rowCount(*db, "PartSN"), 0);
}

void TestDataClearing::pendingSalesAreReleasedOnlyAfterTheQuestion() {
    Settings s;
    // A part made by fillWorkshop, which has serials S1 and S2.
    const qint64 part = s.db->scalar("SELECT min(id) FROM parts").toLongLong();
    // Pending lines written on this database under another station's name.
    QVERIFY(!sales::addPendingLine(*s.db, "ws-2", {.partId = part, .price = 9, .count = 1}));
    QVERIFY(!sales::addPendingLine(*s.db, "ws-2", {.partId = part, .price = 9, .serial = "S1"}));
    const QString before = dump(*s.db);
    s.tick({1});
    // Yes to the delete question, then no to the pending-sales question.
    s.env.responder().answers << true << false;
    click(*s.dialog, "btnClear");
    QCOMPARE(s.env.responder().questions,
             (QStringList{"ВНИМАНИЕ! Наистина ли желаете да изтриете данните?", kPendingQuestion}));
    // Refusing the second question changes no data, restarts nothing and keeps the ticks.
    QCOMPARE(dump(*s.db), before);
    QVERIFY(s.restarts.isEmpty());
    QCOMPARE(setOf(child<shell::DataClearingPanel>(*s.dialog, "TabSheet2")->ticks()), QSet<int>{1});

    s.env.responder().clear();
    // This time yes to both questions, so the lines are released and the clearing runs.
    s.env.responder().answers << true << true << false; // no archive first
    click(*s.dialog, "btnClear");
    QCOMPARE(s.env.responder().questions.size(), 3);
    QCOMPARE(s.env.responder().questions.at(1), kPendingQuestion);
    QVERIFY(s.env.responder().messages.isEmpty());
    QCOMPARE(rows(*s.db, "tmpSales"), 0);
    QCOMPARE(rows(*s.db, "PartSN"), 0);
    QCOMPARE(s.db->scalar("SELECT count(*) FROM parts WHERE amnt <> 0").toInt(), 0);
    QVERIFY(s.cleanAgain());
}

void TestDataClearing::anotherWorkstationPresentStopsTheClearing_data() {
    QTest::addColumn<QString>("station");
    QTest::addColumn<int>("secondsAgo");
    QTest::addColumn<bool>("refused");
    // A mark from another station 30 seconds old refuses the clearing.
    QTest::newRow("another workstation at work") << "ws-2" << 30 << true;
    // A mark ten minutes old no longer counts as present.
    QTest::newRow("its mark expired") << "ws-2" << 10 * 60 << false;
    // The clearing station's own mark never refuses it.
    QTest::newRow("this workstation's own mark") << "ws-1" << 30 << false;
}

void TestDataClearing::anotherWorkstationPresentStopsTheClearing() {
    QFETCH(QString, station);
    QFETCH(int, secondsAgo);
    QFETCH(bool, refused);
    TestEnvironment env;
    auto db = env.newDatabase();
    auto other = env.otherWorkstation();
    fillWorkshop(*db);
    // The mark is written through the other connection, as another workstation would write it.
    markPresent(*other, station, "Касата", secondsAgo);
    const QString before = dump(*db);
    // Groups 6 and 9, cleared under this station's key ws-1.
    const auto refusal = shell::clearData(*db, ticksOf({6, 9}), {.station = "ws-1"});
    if (!refused) {
        QCOMPARE(refusal, std::nullopt);
        QCOMPARE(rows(*db, "clients"), 0);
        return;
    }
    QVERIFY(refusal);
    // The refusal names the window that is present, inside the message's quotation marks.
    QVERIFY2(refusal->startsWith("Изчистването на данни не може да започне") &&
                 refusal->contains("„Касата“"),
             qPrintable(*refusal));
    QCOMPARE(dump(*db), before);
}

void TestDataClearing::theDialogRefusesWhileAnotherWorkstationIsPresent() {
    Settings s;
    auto other = s.env.otherWorkstation();
    markPresent(*other, "ws-2", "Касата", 30);
    // This station's own mark, under the key the dialog uses, must not count.
    markPresent(*s.db, thisStation(), "Сервиз", 30);
    const QString before = dump(*s.db);
    s.tick({6});
    click(*s.dialog, "btnClear");
    // Said before anything is asked.
    QVERIFY(s.env.responder().questions.isEmpty());
    // The dialog shows exactly the text that refusalWhileOthersPresent builds for this action
    // name.
    QCOMPARE(s.env.responder().texts(), QStringList{*shell::refusalWhileOthersPresent(
                                            *s.db, thisStation(), "Изчистването на данни")});
    QVERIFY(s.env.responder().texts().at(0).contains("„Касата“"));
    QCOMPARE(dump(*s.db), before);
    QVERIFY(s.restarts.isEmpty());
    // No restart happens, and the page is left as it was.
    QVERIFY(s.generalTabShown());
}

void TestDataClearing::failureMidClearingClearsNothing() {
    Settings s;
    // The cash book refuses to lose a row; its group comes after the parts and orders.
    testing::refuseWrites(*s.db, "keep_cash", "BEFORE DELETE ON kasa", "касата е заключена");
    const QString before = dump(*s.db);
    // Earlier groups delete before the cash book's delete fails, so the dump stays equal only if
    // all of it is rolled back.
    s.tick({0, 9});
    s.env.responder().answers << true << false;
    click(*s.dialog, "btnClear");

    // One error message, saying that nothing was deleted and carrying the trigger's text.
    QCOMPARE(s.env.responder().messages.size(), 1);
    const auto& said = s.env.responder().messages.at(0);
    QCOMPARE(said.caption, QString("Грешка"));
    QVERIFY(said.text.startsWith("Грешка при изтриването на данните. Нищо не е изтрито."));
    QVERIFY(said.text.contains("касата е заключена"));
    QCOMPARE(dump(*s.db), before);
    // The database is opened again and the dialog can be used and closed.
    QCOMPARE(s.restarts.size(), 1);
    QVERIFY(s.cleanAgain());
    // Once the run is over, the dialog closes normally.
    s.dialog->reject();
    QVERIFY(!s.dialog->isVisible());
}

void TestDataClearing::nothingIsDeletedWithoutTicksOrConfirmation() {
    Settings s;
    const QString before = dump(*s.db);
    click(*s.dialog, "btnClear"); // nothing ticked
    QVERIFY(s.env.responder().questions.isEmpty());

    // Group 6 ticks and locks group 5 as well.
    s.tick({6});
    // No to the delete question.
    s.env.responder().answers << false;
    click(*s.dialog, "btnClear");
    QCOMPARE(s.env.responder().questions.size(), 1);
    QVERIFY(s.generalTabShown());
    // A refused clearing keeps the ticks, the forced group 5 included.
    QCOMPARE(setOf(child<shell::DataClearingPanel>(*s.dialog, "TabSheet2")->ticks()),
             (QSet<int>{5, 6}));

    // An archive asked for but not made needs a second yes.
    s.env.responder().clear();
    // Yes to delete and yes to an archive first; the archive is not made, and the third question
    // is answered no.
    s.env.responder().answers << true << true << false;
    click(*s.dialog, "btnClear");
    QCOMPARE(s.env.responder().questions.size(), 3);
    QCOMPARE(s.env.responder().questions.at(2),
             QString("Архивът не е направен.\n\nЖелаете ли все пак да изтриете данните?"));
    // No data is deleted and no restart follows the final no.
    QCOMPARE(dump(*s.db), before);
    QVERIFY(s.restarts.isEmpty());
    QVERIFY(s.generalTabShown());
}

void TestDataClearing::archiveAskedForComesFirst() {
    Settings s;
    // Archives are made from database files, so a database on a server skips this test.
    if (s.db->isOnServer())
        QSKIP("the program archives database files only");
    // The archive folder the dialog starts from.
    shell::userSettings().setValue("Archive dir", s.env.path("data"));
    const QString archive = s.env.path("data/before-clearing.bkz");
    s.tick({6});
    // Yes to delete and yes to an archive first; the queued file name answers the save question.
    s.env.responder().answers << true << true;
    s.env.responder().fileNames << archive;
    click(*s.dialog, "btnClear");
    QCOMPARE(rows(*s.db, "clients"), 0);
    // Orders are cleared too, because group 6 forces group 5.
    QCOMPARE(rows(*s.db, "porychka"), 0);

    // The archive holds the data as it was before the clearing.
    QDir().mkpath(s.env.path("check"));
    // Unpacks the archive beside the test data and opens the database file inside it.
    const shell::UnpackedArchive unpacked =
        shell::unpackArchive(archive, s.env.path("check/Drumvel.mdz"));
    auto copy = store::Database::openFile(unpacked.databaseFile());
    // The copy still holds the one client that fillWorkshop made.
    QCOMPARE(rows(*copy, "clients"), 1);
    QVERIFY(s.cleanAgain());
}

QTEST_MAIN(TestDataClearing)
#include "test_data_clearing.moc"
