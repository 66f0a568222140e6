/*
 * Exercises the expense and income registers, each a LedgerRegisterWindow opened for one
 * RegisterKind, together with the finance calls behind them. Register builds a fresh database and
 * session from a TestEnvironment, opens the window on a fixed clock and reaches its widgets by
 * object name; entries and types are also seeded directly through finance and store calls. Tests
 * check what reaches the register's table, its type table and the kasa till, what the list and
 * total label show, which panels and buttons are enabled, and the messages the responder records
 * in place of dialogs. Failures are forced with database triggers or through a second
 * workstation's connection.
 */
#include "finance/euro_changeover.h"
#include "finance/finance_commands.h"
#include "finance/income_expense.h"
#include "finance/income_expense_window.h"
#include "shell/own_data.h"
#include "shell/session.h"
#include "store/ledger.h"
#include "store/money.h"
#include "store/sql_values.h"
#include "support/builders.h"
#include "support/table_reading.h"
#include "support/test_environment.h"
#include "support/widget_access.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTest>
#include <algorithm>

using namespace store;
using finance::LedgerRegisterWindow;
using finance::RegisterKind;
using testing::child;
using testing::click;
using testing::count;
using testing::rowCount;
using testing::rows;
using testing::TestEnvironment;

// Lets RegisterKind travel through QTest data columns and QFETCH.
Q_DECLARE_METATYPE(finance::RegisterKind)

namespace {

// Fixed clock handed to the window through setNow, so entry dates and till times can be compared
// exactly.
const QDateTime kNow(QDate(2024, 3, 15), QTime(10, 30, 5));

// Message texts the window shows for a missing type, a missing or unusable amount, and a type text
// already taken.
const QString kNoType = QStringLiteral("Въведете вида на разхода!");
const QString kAmount = QStringLiteral("Въведете сума, по-голяма от нула");
const QString kDuplicate = QStringLiteral("Вече е въведен такъв вид разход");

// Table each kind writes its entries to; the till rows of both kinds go to kasa.
QString recordTable(RegisterKind kind) {
    return kind == RegisterKind::Expenses ? "expenses" : "prihodi";
}

// Adds a type through the same call the window uses and aborts the whole run if it is not saved,
// because later steps depend on its id.
qint64 addType(Database& db, RegisterKind kind, const QString& text) {
    const auto saved = finance::addLedgerType(db, kind, text);
    if (saved.outcome != finance::TypeSave::Outcome::Saved)
        qFatal("type not added");
    return saved.id;
}

// An entry as another part of the program books it, on a day of its own.
void entryOn(Database& db, RegisterKind kind, const QString& type, double amount,
             const QDate& day) {
    if (kind == RegisterKind::Expenses)
        postExpense(db, type, amount, {}, day);
    else
        postIncome(db, type, amount, {}, day);
}

// Members are built in declaration order, so the environment exists before the database it creates
// and the session built on that database; the window, declared last, is destroyed first, while the
// database it reads is still alive.
struct Register {
    TestEnvironment env;
    std::unique_ptr<Database> db = env.newDatabase();
    shell::Session session = builders::session(*db);
    std::unique_ptr<LedgerRegisterWindow> window;

    // Replaces any earlier window and fixes its clock before showing it, so the opening period and
    // every recorded time follow now. It waits for activation because the focus checks need an
    // active window; a window that never activates only logs a warning.
    LedgerRegisterWindow& open(RegisterKind kind, const QDateTime& now = kNow) {
        if (kind == RegisterKind::Expenses)
            window = std::make_unique<TsrRazh>(*db, session);
        else
            window = std::make_unique<TsrPrih>(*db, session);
        window->setNow(now);
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("the register did not become active");
        return *window;
    }
    QWidget* panel(const char* name) { return child<QFrame>(*window, name); }
    QLineEdit* edit(const char* name) { return child<QLineEdit>(*window, name); }
    QPushButton* button(const char* name) { return child<QPushButton>(*window, name); }
    QComboBox* typeChoice() { return child<QComboBox>(*window, "LookType"); }
    // Starts an entry and fills it as the user would; an empty type leaves the choice alone.
    void enter(const QString& amount, const QString& type, const QString& note = {}) {
        click(*window, "btnNew");
        edit("EditSum")->setText(amount);
        if (!type.isEmpty())
            typeChoice()->setCurrentIndex(typeChoice()->findText(type));
        edit("eNote")->setText(note);
    }
    // Model behind the Grid table; tests read its cells by the finance::Ledger* column constants.
    const QAbstractItemModel& list() { return *child<QTableView>(*window, "Grid")->model(); }
    QString cell(int row, int column) {
        return list().index(row, column).data(Qt::DisplayRole).toString();
    }
};

} // namespace

class TestIncomeExpense : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void anEntryMovesItsAmountThroughTheTill_data();
    void anEntryMovesItsAmountThroughTheTill();
    void withoutTypesTheTypePanelStartsANewType();
    void aTypeAddedFromTheEntryIsChosenForIt();
    void opensOnTheMonthToDate_data();
    void opensOnTheMonthToDate();
    void typeTexts_data();
    void typeTexts();
    void renamedTypeShowsInTheList();
    void refusesToCloseWhileARowIsOpen_data();
    void refusesToCloseWhileARowIsOpen();
    void aClockBehindTheTillCancelsTheEntry();
    void aFailedRecordWritesNeither_data();
    void aFailedRecordWritesNeither();
    void badInputWritesNothing_data();
    void badInputWritesNothing();
    void theAmountFieldTakesOnlyAnAmount();
    void aTypeChangedElsewhereIsRefused();
    void commandsOpenTheRegisters();
    void aPeriodAcrossTheEuroTotalsInEuro_data();
    void aPeriodAcrossTheEuroTotalsInEuro();
};

// The same 120 goes into each register: an expense takes 120 out of the till and an income puts
// 120 in, and the till note joins the register's wording with the type text.
void TestIncomeExpense::anEntryMovesItsAmountThroughTheTill_data() {
    QTest::addColumn<RegisterKind>("kind");
    QTest::addColumn<double>("cash");
    QTest::addColumn<QString>("cashNote");
    QTest::newRow("expense") << RegisterKind::Expenses << -120.0 << "Разход за T";
    QTest::newRow("income") << RegisterKind::Incomes << 120.0 << "Приход от T";
}

void TestIncomeExpense::anEntryMovesItsAmountThroughTheTill() {
    QFETCH(RegisterKind, kind);
    QFETCH(double, cash);
    QFETCH(QString, cashNote);
    Register r;
    // A second type makes the choice meaningful, so the stored entry must carry T's id rather than
    // the first type's.
    addType(*r.db, kind, "Друг");
    const qint64 t = addType(*r.db, kind, "T");
    r.open(kind);
    r.enter("120", "T", "за март");
    click(*r.window, "btnRec");

    QVERIFY(r.env.responder().messages.isEmpty());
    QVERIFY(!r.window->entryOpen());
    QVERIFY(!r.panel("grRazh")->isVisible());
    const auto entry = rows(*r.db, "SELECT TypeID, Suma, Notes, Data FROM " + recordTable(kind));
    QCOMPARE(entry.size(), 1);
    QCOMPARE(entry[0][0].toLongLong(), t);
    QCOMPARE(entry[0][1].toDouble(), 120.0);
    QCOMPARE(entry[0][2].toString(), QString("за март"));
    QCOMPARE(dateFromDb(entry[0][3]), kNow.date());
    // The till row carries currency id 1, the session's user, and the clock's date and time to the
    // second.
    const auto till = rows(*r.db, "SELECT Suma, idVal, Notes, UserID, Data, Chas FROM kasa");
    QCOMPARE(till.size(), 1);
    QCOMPARE(till[0][0].toDouble(), cash);
    QCOMPARE(till[0][1].toInt(), 1);
    QCOMPARE(till[0][2].toString(), cashNote); // the user's note stays with the entry
    QCOMPARE(till[0][3].toInt(), r.session.userId());
    QCOMPARE(dateFromDb(till[0][4]), kNow.date());
    QCOMPARE(timeFromDb(till[0][5]), kNow.time());
    // The other register is untouched.
    const RegisterKind other =
        kind == RegisterKind::Expenses ? RegisterKind::Incomes : RegisterKind::Expenses;
    QCOMPARE(rowCount(*r.db, recordTable(other)), 0);

    // The list shows the new entry with its type's text, and the period's total.
    QCOMPARE(r.list().rowCount(), 1);
    QCOMPARE(r.cell(0, finance::LedgerTypeName), QString("T"));
    QCOMPARE(r.cell(0, finance::LedgerNote), QString("за март"));
    QVERIFY(child<QLabel>(*r.window, "lTotal")->text().contains("120,00"));
    QCOMPARE(r.window->periodTotal(), 120.0);
    QVERIFY(child<QWidget>(*r.window, "Gr3")->isEnabled());
    QVERIFY(child<QTableView>(*r.window, "Grid")->isEnabled());
}

void TestIncomeExpense::withoutTypesTheTypePanelStartsANewType() {
    Register r;
    r.open(RegisterKind::Expenses);
    QVERIFY(!r.button("bEditType")->isEnabled());
    // BitBtn4 opens the type panel. With no types it opens straight onto a new type row, which
    // locks close, new and the list area until the row is saved or cancelled.
    click(*r.window, "BitBtn4");
    QVERIFY(r.panel("grType")->isVisible());
    QVERIFY(r.window->typeRowOpen());
    QVERIFY(r.edit("EditType")->isEnabled());
    QVERIFY(r.button("bRecType")->isEnabled());
    QVERIFY(!r.button("tpClose")->isEnabled());
    QVERIFY(!r.button("bNewType")->isEnabled());
    QVERIFY(!child<QWidget>(*r.window, "Gr3")->isEnabled());
    click(*r.window, "bCancelType");
    QVERIFY(!r.window->typeRowOpen());
    QVERIFY(!r.edit("EditType")->isEnabled());
    click(*r.window, "tpClose");
    QVERIFY(!r.panel("grType")->isVisible());
    QVERIFY(child<QWidget>(*r.window, "Gr3")->isEnabled());

    // An entry cannot be recorded without a type.
    r.enter("50", {});
    // The choice stays at -1, so recording must be refused with an error, focus must move to the
    // choice and the entry must stay open.
    QCOMPARE(r.typeChoice()->currentIndex(), -1);
    click(*r.window, "btnRec");
    QCOMPARE(r.env.responder().messages.size(), 1);
    QCOMPARE(r.env.responder().messages[0].text, kNoType);
    QCOMPARE(r.env.responder().messages[0].caption, QString("Съобщение"));
    QCOMPARE(r.env.responder().messages[0].icon, ui::MessageIcon::Error);
    QVERIFY(r.window->entryOpen());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(r.typeChoice()));
    QCOMPARE(rowCount(*r.db, "expenses"), 0);
    QCOMPARE(rowCount(*r.db, "kasa"), 0);
}

void TestIncomeExpense::aTypeAddedFromTheEntryIsChosenForIt() {
    Register r;
    addType(*r.db, RegisterKind::Incomes, "Услуги");
    r.open(RegisterKind::Incomes);
    // The decimal comma is accepted, and 35,50 is stored as 35.5.
    r.enter("35,50", "Услуги", "бележка");
    // From the type field: over an open entry the panel starts a new type at once.
    r.typeChoice()->setFocus();
    QTRY_VERIFY(r.typeChoice()->hasFocus());
    // Insert on the type choice opens the panel over the entry and disables the entry panel until
    // the panel is closed.
    QTest::keyClick(r.typeChoice(), Qt::Key_Insert);
    QVERIFY(r.panel("grType")->isVisible());
    QVERIFY(r.window->typeRowOpen());
    QVERIFY(!r.panel("grRazh")->isEnabled());
    r.edit("EditType")->setText("  Наем  ");
    // Surrounding blanks are trimmed before saving, and after closing the panel the new type
    // becomes the entry's choice with focus on the note.
    click(*r.window, "bRecType");
    QVERIFY(!r.window->typeRowOpen());
    QVERIFY(r.button("tpClose")->isEnabled());
    click(*r.window, "tpClose");
    QVERIFY(r.panel("grRazh")->isEnabled());
    QCOMPARE(r.typeChoice()->currentText(), QString("Наем")); // trimmed
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(r.edit("eNote")));
    QCOMPARE(r.edit("EditSum")->text(), QString("35,50")); // the entry kept what was typed
    click(*r.window, "btnRec");
    QVERIFY(r.env.responder().messages.isEmpty());
    QCOMPARE(count(*r.db, "SELECT count(*) FROM prihodi p JOIN typepr t ON t.id = p.TypeID "
                          "WHERE t.Type = 'Наем' AND p.Suma = 35.5"),
             1);
    QCOMPARE(rows(*r.db, "SELECT Notes, Suma FROM kasa"),
             (QList<QVariantList>{{QString("Приход от Наем"), 35.5}}));
}

// On the first day of a month the period starts on the previous month's first day, otherwise on
// the current month's. So 1 March lists 1 Feb, 29 Feb and 1 Mar (3), 15 March lists 1 and 15 Mar
// (2), and 1 January reaches back for 31 Dec and 1 Jan (2).
void TestIncomeExpense::opensOnTheMonthToDate_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<int>("listed");
    // Entries sit on 31 Dec 2023, and 1 Jan, 1 Feb, 29 Feb, 1 Mar and 15 Mar 2024.
    QTest::newRow("1 March: from 1 February") << QDate(2024, 3, 1) << QDate(2024, 2, 1) << 3;
    QTest::newRow("15 March: from 1 March") << QDate(2024, 3, 15) << QDate(2024, 3, 1) << 2;
    QTest::newRow("1 January: from 1 December") << QDate(2024, 1, 1) << QDate(2023, 12, 1) << 2;
}

void TestIncomeExpense::opensOnTheMonthToDate() {
    QFETCH(QDate, today);
    QFETCH(QDate, from);
    QFETCH(int, listed);
    Register r;
    const QList<QDate> days{QDate(2023, 12, 31), QDate(2024, 1, 1), QDate(2024, 2, 1),
                            QDate(2024, 2, 29),  QDate(2024, 3, 1), QDate(2024, 3, 15)};
    for (const QDate& day : days)
        entryOn(*r.db, RegisterKind::Expenses, "Наем", day.day(), day);
    r.open(RegisterKind::Expenses, QDateTime(today, QTime(9, 0)));
    QCOMPARE(child<QDateEdit>(*r.window, "FromDate")->date(), from);
    QCOMPARE(child<QDateEdit>(*r.window, "ToDate")->date(), today);
    QCOMPARE(r.window->loadedPeriod(), (store::Period{from, today}));
    QVERIFY(!r.button("Button1")->isEnabled()); // setting the dates is no change
    QCOMPARE(r.list().rowCount(), listed);
    // Latest first.
    QCOMPARE(r.cell(0, finance::LedgerDate), today.toString("yyyy-MM-dd"));
    // The expected total is summed from the listed rows; on 15 March it is 1 + 15 = 16.
    double total = 0;
    for (int row = 0; row < listed; ++row)
        total += r.list().index(row, finance::LedgerAmount).data().toDouble();
    QCOMPARE(r.window->periodTotal(), total);

    // A changed date is loaded only on Button1.
    child<QDateEdit>(*r.window, "FromDate")->setDate(QDate(2023, 11, 1));
    QVERIFY(r.button("Button1")->isEnabled());
    QCOMPARE(r.list().rowCount(), listed);
    click(*r.window, "Button1");
    // With the start moved to 1 Nov 2023, every seeded day up to today is listed: six on 15 March,
    // five on 1 March, two on 1 January.
    const auto upToToday =
        std::count_if(days.begin(), days.end(), [&](const QDate& day) { return day <= today; });
    QCOMPARE(r.list().rowCount(), int(upToToday));
    QVERIFY(!r.button("Button1")->isEnabled());
}

// Duplicates are found on the trimmed text regardless of case, while a rename may change just the
// case of its own text; a text that trims to empty saves nothing and shows nothing.
void TestIncomeExpense::typeTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("rename"); // of "Ток" rather than a new type
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("types");
    const QStringList before{"Наем", "Ток"};
    QTest::newRow("new: empty does nothing") << "" << false << "" << before;
    QTest::newRow("new: only blanks do nothing") << "   " << false << "" << before;
    QTest::newRow("new: existing text") << "Наем" << false << kDuplicate << before;
    QTest::newRow("new: existing text, other case and blanks")
        << " наем " << false << kDuplicate << before;
    QTest::newRow("new: trimmed") << " Вода " << false << "" << QStringList{"Вода", "Наем", "Ток"};
    QTest::newRow("rename: blanks do nothing") << " " << true << "" << before;
    QTest::newRow("rename: onto another type") << "НАЕМ" << true << kDuplicate << before;
    QTest::newRow("rename: own text in other case")
        << "ток" << true << "" << QStringList{"Наем", "ток"};
}

void TestIncomeExpense::typeTexts() {
    QFETCH(QString, text);
    QFETCH(bool, rename);
    QFETCH(QString, message);
    QFETCH(QStringList, types);
    Register r;
    addType(*r.db, RegisterKind::Expenses, "Наем");
    addType(*r.db, RegisterKind::Expenses, "Ток");
    r.open(RegisterKind::Expenses);
    click(*r.window, "BitBtn4");
    QVERIFY(!r.window->typeRowOpen()); // types exist: the panel waits
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(r.button("bNewType")));
    if (rename) {
        child<QTableView>(*r.window, "GridType")->selectRow(1);
        click(*r.window, "bEditType");
        QCOMPARE(r.edit("EditType")->text(), QString("Ток"));
    } else {
        click(*r.window, "bNewType");
    }
    QVERIFY(r.window->typeRowOpen());
    r.edit("EditType")->setText(text);
    click(*r.window, "bRecType");

    QStringList stored;
    for (const auto& row : rows(*r.db, "SELECT Type FROM typeexpenses ORDER BY Type"))
        stored << row[0].toString();
    QCOMPARE(stored, types);
    // Whether a save happened is read from the stored list. Unchanged means the row must still be
    // open, with record enabled and close disabled; any change means the reverse.
    const bool saved = types != QStringList{"Наем", "Ток"};
    QCOMPARE(r.window->typeRowOpen(), !saved);
    QCOMPARE(r.button("bRecType")->isEnabled(), !saved);
    QCOMPARE(r.button("tpClose")->isEnabled(), saved);
    if (message.isEmpty()) {
        QVERIFY(r.env.responder().messages.isEmpty());
    } else {
        QCOMPARE(r.env.responder().messages.size(), 1);
        QCOMPARE(r.env.responder().messages[0].text, message);
        QCOMPARE(r.env.responder().messages[0].caption, QString("Съобщение"));
        QCOMPARE(r.env.responder().messages[0].icon, ui::MessageIcon::Warning);
        // The row stays open for correction and takes a text that is free.
        r.edit("EditType")->setText("Газ");
        click(*r.window, "bRecType");
        QVERIFY(!r.window->typeRowOpen());
        QCOMPARE(count(*r.db, "SELECT count(*) FROM typeexpenses WHERE Type = 'Газ'"), 1);
    }
}

void TestIncomeExpense::renamedTypeShowsInTheList() {
    Register r;
    // entryOn books under the text Нам, which becomes the only expense type; the rename changes
    // that type rather than adding one, and the reloaded list shows the new text on the existing
    // entry.
    entryOn(*r.db, RegisterKind::Expenses, "Нам", 40, kNow.date());
    r.open(RegisterKind::Expenses);
    QCOMPARE(r.cell(0, finance::LedgerTypeName), QString("Нам"));
    click(*r.window, "BitBtn4");
    click(*r.window, "bEditType");
    r.edit("EditType")->setText("Наем");
    click(*r.window, "bRecType");
    QCOMPARE(r.cell(0, finance::LedgerTypeName), QString("Наем"));
    QCOMPARE(count(*r.db, "SELECT count(*) FROM typeexpenses"), 1);
}

void TestIncomeExpense::refusesToCloseWhileARowIsOpen_data() {
    QTest::addColumn<bool>("entry");
    QTest::addColumn<bool>("typeRow");
    QTest::newRow("entry open") << true << false;
    QTest::newRow("type row open") << false << true;
    QTest::newRow("type row over an entry") << true << true;
}

// Neither close(), Escape nor reject() may close the window while an entry or type row is open;
// close() succeeds only after each open row is cancelled, and cancelling writes no expense.
void TestIncomeExpense::refusesToCloseWhileARowIsOpen() {
    QFETCH(bool, entry);
    QFETCH(bool, typeRow);
    Register r;
    addType(*r.db, RegisterKind::Expenses, "Наем");
    r.open(RegisterKind::Expenses);
    if (entry)
        click(*r.window, "btnNew");
    if (typeRow) {
        // Over an open entry the panel starts a type row at once; otherwise it waits, and bNewType
        // starts one.
        r.window->openTypePanel();
        if (!r.window->typeRowOpen())
            click(*r.window, "bNewType");
    }
    QVERIFY(!r.window->close());
    QVERIFY(r.window->isVisible());
    QTest::keyClick(r.window.get(), Qt::Key_Escape);
    QVERIFY(r.window->isVisible());
    r.window->reject();
    QVERIFY(r.window->isVisible());

    if (typeRow) {
        click(*r.window, "bCancelType");
        click(*r.window, "tpClose");
    }
    if (entry)
        click(*r.window, "btnCancel");
    QVERIFY(!r.window->entryOpen());
    QVERIFY(r.window->close());
    QVERIFY(!r.window->isVisible());
    QCOMPARE(rowCount(*r.db, "expenses"), 0);
}

void TestIncomeExpense::aClockBehindTheTillCancelsTheEntry() {
    Register r;
    addType(*r.db, RegisterKind::Expenses, "Наем");
    // Booked on a computer whose clock was a day ahead.
    postCash(*r.db, {10, 1, "вноска", 1}, kNow.addDays(1));
    r.open(RegisterKind::Expenses);
    r.enter("120", "Наем");
    // A till record dated after the window's clock makes recording fail with an error and cancels
    // the entry outright, unlike the refusals that leave it open for correction.
    click(*r.window, "btnRec");
    QCOMPARE(r.env.responder().messages.size(), 1);
    const auto& m = r.env.responder().messages[0];
    QVERIFY(m.text.startsWith("Днешната дата е предишна спрямо датата на последния запис"));
    QCOMPARE(m.caption, QString("Грешка"));
    QCOMPARE(m.icon, ui::MessageIcon::Error);
    QVERIFY(!r.window->entryOpen());
    QVERIFY(!r.panel("grRazh")->isVisible());
    QCOMPARE(rowCount(*r.db, "expenses"), 0);
    QCOMPARE(rowCount(*r.db, "kasa"), 1);

    // A latest record of today (or earlier) lets the entry through.
    r.db->exec("DELETE FROM kasa");
    // A latest till record later on the same day (23:00 against the clock's 10:30) is accepted, so
    // only the dates are compared.
    postCash(*r.db, {10, 1, "вноска", 1}, QDateTime(kNow.date(), QTime(23, 0)));
    const auto t = finance::ledgerTypes(*r.db, RegisterKind::Expenses).at(0).id;
    // recordLedgerEntry returns an empty result when it records; a non-empty one is a refusal, as
    // the record helper in the euro test treats it.
    QVERIFY(!finance::recordLedgerEntry(*r.db, RegisterKind::Expenses, t, 120, {}, 1, kNow));
    QCOMPARE(rowCount(*r.db, "expenses"), 1);
}

void TestIncomeExpense::aFailedRecordWritesNeither_data() {
    QTest::addColumn<RegisterKind>("kind");
    QTest::addColumn<QString>("failingTable");
    QTest::newRow("expense: the till fails") << RegisterKind::Expenses << "kasa";
    QTest::newRow("expense: the entry fails") << RegisterKind::Expenses << "expenses";
    QTest::newRow("income: the till fails") << RegisterKind::Incomes << "kasa";
    QTest::newRow("income: the entry fails") << RegisterKind::Incomes << "prihodi";
}

void TestIncomeExpense::aFailedRecordWritesNeither() {
    QFETCH(RegisterKind, kind);
    QFETCH(QString, failingTable);
    Register r;
    const qint64 t = addType(*r.db, kind, "T");
    // The trigger fails either the till insert or the entry insert; either way neither row may
    // remain, so the pair is written all or nothing.
    testing::refuseWrites(*r.db, "fail", "BEFORE INSERT ON " + failingTable, "disk full");
    // The logic: the engine's refusal reaches the caller and nothing stays.
    QVERIFY_THROWS_EXCEPTION(DbError, finance::recordLedgerEntry(*r.db, kind, t, 120, {}, 1, kNow));
    QCOMPARE(rowCount(*r.db, recordTable(kind)), 0);
    QCOMPARE(rowCount(*r.db, "kasa"), 0);

    // The window: the engine's text, the entry stays open to try again.
    r.open(kind);
    r.enter("120", "T");
    click(*r.window, "btnRec");
    QCOMPARE(r.env.responder().messages.size(), 1);
    QVERIFY(r.env.responder().messages[0].text.contains("disk full"));
    QVERIFY(r.window->entryOpen());
    QCOMPARE(rowCount(*r.db, recordTable(kind)), 0);
    QCOMPARE(rowCount(*r.db, "kasa"), 0);
    // With the trigger dropped, the same still-open entry records on the next click, leaving one
    // row in each table.
    testing::dropRefusal(*r.db, "fail", failingTable);
    click(*r.window, "btnRec");
    QCOMPARE(rowCount(*r.db, recordTable(kind)), 1);
    QCOMPARE(rowCount(*r.db, "kasa"), 1);
}

void TestIncomeExpense::badInputWritesNothing_data() {
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("typeChosen");
    QTest::addColumn<QString>("message");
    const QString decimals = store::hundredthsMessage();
    // The type is checked before the amount, and 0,004 gets the amount message, not the hundredths
    // message that 12,345 gets.
    QTest::newRow("empty") << "" << true << kAmount;
    QTest::newRow("zero") << "0" << true << kAmount;
    QTest::newRow("zero with decimals") << "0,00" << true << kAmount;
    QTest::newRow("negative") << "-5" << true << kAmount;
    QTest::newRow("letters") << "сто" << true << kAmount;
    QTest::newRow("three decimals") << "12,345" << true << decimals;
    QTest::newRow("less than a stotinka") << "0,004" << true << kAmount;
    QTest::newRow("no type before a bad amount") << "0" << false << kNoType;
}

void TestIncomeExpense::badInputWritesNothing() {
    QFETCH(QString, amount);
    QFETCH(bool, typeChosen);
    QFETCH(QString, message);
    Register r;
    addType(*r.db, RegisterKind::Expenses, "Наем");
    r.open(RegisterKind::Expenses);
    click(*r.window, "btnNew");
    // Typing refuses most of these already; pasted or set text still reaches the check.
    r.edit("EditSum")->setText(amount);
    r.typeChoice()->setCurrentIndex(typeChosen ? 0 : -1);
    click(*r.window, "btnRec");
    QCOMPARE(r.env.responder().texts(), QStringList{message});
    QVERIFY(r.window->entryOpen());
    QCOMPARE(rowCount(*r.db, "expenses"), 0);
    QCOMPARE(rowCount(*r.db, "kasa"), 0);
    // After a bad amount, focus returns to the amount with all of its text selected, ready to be
    // retyped.
    if (typeChosen) {
        QCOMPARE(r.env.responder().messages[0].icon, ui::MessageIcon::Warning);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(r.edit("EditSum")));
        QCOMPARE(r.edit("EditSum")->selectedText(), amount);
    }
}

void TestIncomeExpense::theAmountFieldTakesOnlyAnAmount() {
    Register r;
    r.open(RegisterKind::Expenses);
    click(*r.window, "btnNew");
    QLineEdit* sum = r.edit("EditSum");
    // Typed keys are filtered: the minus sign and letters are refused and digits past the second
    // decimal are dropped, so -1a2b,3456 leaves 12,34.
    QTest::keyClicks(sum, "-1a2b,3456");
    QCOMPARE(sum->text(), QString("12,34"));
}

void TestIncomeExpense::aTypeChangedElsewhereIsRefused() {
    Register r;
    addType(*r.db, RegisterKind::Expenses, "Наем");
    auto other = r.env.otherWorkstation();
    r.open(RegisterKind::Expenses);

    // Renamed on another workstation after the user chose it.
    r.enter("80", "Наем");
    // The other connection renames the only type between choosing it and recording; the window
    // refuses with the rename message, writes nothing and reloads its choice with nothing
    // selected.
    other->exec("UPDATE typeexpenses SET Type = 'Наем офис'");
    click(*r.window, "btnRec");
    QCOMPARE(r.env.responder().texts(), QStringList{finance::typeRenamedMessage("Наем офис")});
    QVERIFY(r.window->entryOpen());
    QCOMPARE(rowCount(*r.db, "kasa"), 0);
    // The choice shows the types as they are now; chosen again, the entry goes through.
    QCOMPARE(r.typeChoice()->currentIndex(), -1);
    r.typeChoice()->setCurrentIndex(r.typeChoice()->findText("Наем офис"));
    click(*r.window, "btnRec");
    QCOMPARE(rows(*r.db, "SELECT Notes FROM kasa"),
             (QList<QVariantList>{{QString("Разход за Наем офис")}}));

    // Removed on another workstation.
    r.env.responder().clear();
    r.enter("15", "Наем офис");
    // Once the type is deleted elsewhere, the choice empties, and the counts stay at the one entry
    // and till row from the earlier successful record.
    other->exec("DELETE FROM typeexpenses");
    click(*r.window, "btnRec");
    QCOMPARE(r.env.responder().texts(), QStringList{finance::typeGoneMessage()});
    QVERIFY(r.window->entryOpen());
    QCOMPARE(r.typeChoice()->count(), 0);
    QCOMPARE(rowCount(*r.db, "kasa"), 1);
    QCOMPARE(rowCount(*r.db, "expenses"), 1);
}

void TestIncomeExpense::commandsOpenTheRegisters() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const shell::Session session = builders::session(*db);
    QStringList opened;
    // Stands in for running each dialog modally: it records the dialog's object name and title and
    // rejects at once, so both commands return without input.
    env.responder().modalRunner = [&](QDialog& d) {
        opened << d.objectName() + ": " + d.windowTitle();
        return int(QDialog::Rejected);
    };
    finance::openExpenses(nullptr, *db, session);
    finance::openIncomes(nullptr, *db, session);
    QCOMPARE(opened, (QStringList{"TsrRazh: Разходи", "TsrPrih: Допълнителни приходи"}));
}

// Entries are 100 lv two days back, 10 lv just after midnight today before the changeover, and 20
// EUR after it. The changeover's own day totals 10 / 1.95583 = 5.1129 plus 20, giving 25,11 EUR.
void TestIncomeExpense::aPeriodAcrossTheEuroTotalsInEuro_data() {
    QTest::addColumn<int>("fromDaysBack");
    QTest::addColumn<int>("toDaysBack");
    QTest::addColumn<QString>("total");
    QTest::addColumn<bool>("mixed");
    QTest::newRow("wholly before the changeover") << 5 << 1 << "100,00 лв." << false;
    // 100 лв. + 10 лв. = 56,2421 EUR, and 20 EUR
    QTest::newRow("across the changeover") << 5 << 0 << "76,24 EUR" << true;
    // Its own day holds the entry made before it ran, in leva.
    QTest::newRow("the changeover's day") << 0 << 0 << "25,11 EUR" << true;
}

void TestIncomeExpense::aPeriodAcrossTheEuroTotalsInEuro() {
    QFETCH(int, fromDaysBack);
    QFETCH(int, toDaysBack);
    QFETCH(QString, total);
    QFETCH(bool, mixed);
    Register r;
    shell::saveOwnData(*r.db, {.name = "Бренвик ООД"});
    const QDate today = QDate::currentDate();
    const qint64 rent = addType(*r.db, RegisterKind::Expenses, "Наем");
    const auto record = [&](double amount, const QDateTime& at) {
        if (finance::recordLedgerEntry(*r.db, RegisterKind::Expenses, rent, amount, {}, 1, at))
            qFatal("entry refused");
    };
    record(100, QDateTime(today.addDays(-2), QTime(9, 0)));
    record(10, QDateTime(today, QTime(0, 0, 1)));
    // The 10 recorded earlier today stays in leva, and the 20 recorded after this call counts in
    // euro, as the totals show.
    finance::changeOverToEuro(*r.db, today, 1);
    record(20, QDateTime(today, QTime(23, 59)));

    r.open(RegisterKind::Expenses, QDateTime(today, QTime(23, 59, 30)));
    child<QDateEdit>(*r.window, "FromDate")->setDate(today.addDays(-fromDaysBack));
    child<QDateEdit>(*r.window, "ToDate")->setDate(today.addDays(-toDaysBack));
    click(*r.window, "Button1");
    // A period reaching the changeover day totals in euro and adds a note that earlier amounts are
    // leva converted at 1.95583; a period wholly before it totals in leva with no note.
    QString expected = "Общо за периода: " + total;
    if (mixed)
        expected += "\nСумите преди " + today.toString("dd.MM.yyyy") +
                    " са в лева; общо в евро по курс 1,95583.";
    QCOMPARE(child<QLabel>(*r.window, "lTotal")->text(), expected);
}

QTEST_MAIN(TestIncomeExpense)
#include "test_income_expense.moc"
