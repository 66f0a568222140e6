/*
 * Tests the staff salary windows: the advance, deduction and bonus entry, the monthly salary
 * window, the paid-salaries report and the commands that open them. Each test builds a Workshop,
 * which is a fresh database with two employees, first-use settings and a session, and then drives
 * real widgets by object name. Modal dialogs and message boxes go through the environment's
 * scripted responder, which runs dialogs through modalRunner, answers questions from queued
 * answers and records every message shown. Before/after snapshots of the booking tables prove that
 * refused or declined actions write nothing, and a second workstation on the same data simulates
 * concurrent changes.
 */
#include "finance/euro_changeover.h"
#include "finance/euro_changeover_commands.h"
#include "shell/business_settings.h"
#include "shell/help_pages.h"
#include "shell/open_windows.h"
#include "shell/session.h"
#include "staff/earnings.h"
#include "staff/earnings_controls.h"
#include "staff/payments_window.h"
#include "staff/salaries.h"
#include "staff/salary_commands.h"
#include "staff/salary_report_window.h"
#include "staff/salary_window.h"
#include "store/database.h"
#include "store/ledger.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "store/proposed_amounts.h"
#include "store/sql_values.h"
#include "support/builders.h"
#include "support/pdf_reading.h"
#include "support/table_reading.h"
#include "support/test_environment.h"
#include "support/widget_access.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

using namespace staff;
using testing::child;
using testing::click;
using testing::ModalAnswer;
using testing::rowCount;
using testing::rows;
using testing::TestEnvironment;

// Registers PaymentKind with the meta-type system so QTest::addColumn and QFETCH can carry it as a
// data column.
Q_DECLARE_METATYPE(staff::PaymentKind)

namespace {

// The fixed clock that most windows are given: 15 March 2024, so the salary window's default month
// is the one before it, February, and the entry's month is March.
const QDateTime kNow(QDate(2024, 3, 15), QTime(10, 30, 5));
// The month the salary window opens on under kNow, and the month the example() records fall in.
const SalaryMonth kFebruary{2024, 2};

// Fixture shared by every test: a database holding two employees (Иван with pay 800, Мария with
// pay 700), the first-use month, and a session built from that database. Members are initialised
// in declaration order, so the database exists before the employees are added to it.
struct Workshop {
    TestEnvironment env;
    std::unique_ptr<store::Database> db = env.newDatabase();
    qint64 ivan = builders::employee(*db, {.name = "Иван Техник", .pay = 800});
    qint64 maria = builders::employee(*db, {.name = "Мария Петрова", .pay = 700});
    shell::Session session;

    // Defaults to first use in January 2024, so under kNow both January and February can be shown.
    explicit Workshop(SalaryMonth firstMonth = {2024, 1}) { useFrom(firstMonth); }
    // Writes the first-use month and year into the business settings and only then rebuilds the
    // session, so the session is built from the new settings; tests call this again to move the
    // first-use month after construction.
    void useFrom(SalaryMonth first) {
        auto settings = shell::BusinessSettings::load(*db);
        settings.setInt(*db, shell::settingKeys::firstTimeMonth, first.month);
        settings.setInt(*db, shell::settingKeys::firstTimeYear, first.year);
        session = builders::session(*db);
    }
    // Changes an employee's fixed monthly pay directly in the clerks table, for example to 0 so
    // that a month has no salary to pay unless it has records.
    void setPay(qint64 clerk, double pay) {
        db->exec("UPDATE clerks SET Pay = :p WHERE id = :id", {{"p", pay}, {"id", clerk}});
    }
    // Books an advance, deduction or bonus at 09:00 on the given day. addPayment returns a refusal
    // that is truthy when the booking is refused, and the test aborts in that case.
    void amount(PaymentKind kind, qint64 clerk, double sum, const QDate& day,
                const QString& note = "Награда") {
        if (addPayment(*db, {kind, clerk, sum, note, 1}, QDateTime(day, QTime(9, 0))))
            qFatal("amount refused");
    }
    // Pay 800, earnings 250.60 and 120.00, an advance of 100 in February.
    void example() {
        // 250.60 earned from an order, 120 bonus and 100 advance give February earnings of 370.60,
        // which is the figure the salary tests look for.
        store::postEarning(*db, {int(ivan), 250.60, "От поръчка", 7}, QDate(2024, 2, 10));
        amount(PaymentKind::Bonus, ivan, 120, QDate(2024, 2, 12));
        amount(PaymentKind::Advance, ivan, 100, QDate(2024, 2, 20));
    }
    // Captures the cash, expense, salary and per-employee payment tables, each ordered by id, so
    // that a later comparison shows whether an action wrote anything at all.
    QList<QList<QVariantList>> snapshot() {
        return {rows(*db, "SELECT * FROM kasa ORDER BY id"),
                rows(*db, "SELECT * FROM expenses ORDER BY id"),
                rows(*db, "SELECT * FROM zaplati ORDER BY id"),
                rows(*db, "SELECT * FROM paymClerks ORDER BY id")};
    }

    // Opens the entry window for one payment kind. The clock is set before start() so that the
    // month the window books into comes from the given time and not from the real date.
    std::unique_ptr<TsrPaym> payments(PaymentKind kind, const QDateTime& now = kNow) {
        auto w = std::make_unique<TsrPaym>(*db, session, kind);
        w->setNow(now);
        w->start();
        w->show();
        return w;
    }
    // Opens the salary window on the given clock. It returns nullptr when start() refuses, for
    // example when the month before the clock lies before first use, and tests check for that
    // instead of for a window.
    std::unique_ptr<TsrZaplati> salaries(const QDateTime& now = kNow) {
        auto w = std::make_unique<TsrZaplati>(*db, session);
        w->setNow(now);
        if (!w->start())
            return nullptr;
        w->show();
        return w;
    }
};

// Selects an employee in the window's "Combo" box by its visible text; a missing name stops the
// test at once instead of leaving the box on the wrong person.
void choose(QWidget& window, const QString& name) {
    auto* combo = child<QComboBox>(window, "Combo");
    const int index = combo->findText(name);
    if (index < 0)
        qFatal("no %s to choose", qPrintable(name));
    combo->setCurrentIndex(index);
}

// Reads every item text of a named combo box in order, so a test can compare the whole list at
// once.
QStringList comboItems(QWidget& window, const char* name) {
    auto* combo = child<QComboBox>(window, name);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Reads the display data of one cell of a window's list model.
QVariant cell(const QStandardItemModel& model, int row, int column) {
    return model.index(row, column).data();
}

// The column of a list under this header; -1 when it has none.
int columnOf(const QStandardItemModel& model, const QString& header) {
    // Compares each horizontal header text exactly; the first matching column wins.
    for (int column = 0; column < model.columnCount(); ++column) {
        if (model.headerData(column, Qt::Horizontal).toString() == header)
            return column;
    }
    return -1;
}

// The text of the first label of a window that begins so.
QString labelText(QWidget& window, const QString& beginning) {
    // Searches every QLabel under the window, nested ones included, and returns the first whose
    // text starts with the given prefix, or an empty string when none does.
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (label->text().startsWith(beginning))
            return label->text();
    }
    return {};
}

// Prints through the preview into a PDF and returns its text.
struct PrintCatcher {
    // The PDF file that the preview's printer is pointed at; tests read its text afterwards.
    QString pdf;
    // Intercepts the next print preview dialog. Its seen count tells how many previews were
    // opened.
    ModalAnswer<QPrintPreviewDialog> answer;
    explicit PrintCatcher(QString path)
        : pdf(std::move(path)), answer([this](QPrintPreviewDialog* dialog) {
              dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
              dialog->printer()->setOutputFileName(pdf);
              emit dialog->paintRequested(dialog->printer());
              dialog->reject();
          }) {}
};

} // namespace

// Each slot is one test. A slot ending in _data supplies rows to the slot of the same name, which
// QtTest runs once per row.
class TestSalaryWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theEntryBooksEachKind_data();
    void theEntryBooksEachKind();
    void theEntryRefusesBadInput_data();
    void theEntryRefusesBadInput();
    void aPaidMonthTakesNoAmounts();
    void anAdvanceTypedInLevaIsShownInEuroFirst();
    void theSalaryWindowPaysTheMonth();
    void noToThePaymentLeavesNoTrace();
    void aChangeSinceLoadingIsShownBeforeTheQuestion();
    void theWholeEuroPaidStandsBesideTheEarnings();
    void thePayButtonRules_data();
    void thePayButtonRules();
    void everybodyIsListedButNeverPaid();
    void monthsBeforeTheFirstUse();
    void printAndExportTheMonth();
    void theReportListsEverySalary();
    void theReportTotalsLevaAndEuroSalariesInEuro();
    void commandsOpenTheirWindows();
    void otherWorkstationsSeeTheWindowOpen();
};

// One row per kind. Advances and deductions are stored negative and bonuses positive; only an
// advance moves cash, which shows as one kasa row and one expenses row.
void TestSalaryWindows::theEntryBooksEachKind_data() {
    QTest::addColumn<PaymentKind>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("note");
    QTest::addColumn<int>("cash");
    QTest::newRow("advance") << PaymentKind::Advance << "Изплащане на аванси" << -100.0 << "Аванс"
                             << 1;
    QTest::newRow("deduction") << PaymentKind::Deduction << "Въвеждане на удръжки" << -100.0
                               << "Повредена гума" << 0;
    QTest::newRow("bonus") << PaymentKind::Bonus << "Въвеждане на надбавки и награди" << 100.0
                           << "Повредена гума" << 0;
}

// Checks the entry window's captions and defaults for each kind, which employees it lists, that
// one booking lands in paymClerks (and in the cash tables for an advance), and that Cancel writes
// nothing.
void TestSalaryWindows::theEntryBooksEachKind() {
    QFETCH(PaymentKind, kind);
    QFETCH(QString, caption);
    QFETCH(double, stored);
    QFETCH(QString, note);
    QFETCH(int, cash);
    Workshop w;
    auto window = w.payments(kind);
    QCOMPARE(window->windowTitle(), caption);
    QCOMPARE(child<QPushButton>(*window, "btnAdd")->text(), caption);
    // The advance check box mirrors whether the kind is stored as a negative amount.
    QCOMPARE(child<QCheckBox>(*window, "chkAvans")->isChecked(), stored < 0);
    QCOMPARE(child<QCheckBox>(*window, "chkKasa")->isChecked(), cash == 1);
    // The month is the month of kNow: March.
    QCOMPARE(child<QLineEdit>(*window, "eMonth")->text(), QString("Март"));
    // The working employees in the order they were entered.
    w.db->exec("UPDATE clerks SET Active = :f WHERE id = :id", {{"f", false}, {"id", w.maria}});
    window = w.payments(kind);
    QCOMPARE(comboItems(*window, "Combo"), (QStringList{"Administrator", "Иван Техник"}));
    choose(*window, "Иван Техник");

    int shown = 0;
    // Runs the add dialog in place of a modal loop. A wrong caption, or a note field whose
    // read-only state does not fit the kind, makes it return Rejected without booking, so the row
    // checks below fail.
    w.env.responder().modalRunner = [&](QDialog& d) {
        ++shown;
        if (d.objectName() != "TsrAddPaym")
            qFatal("unexpected dialog");
        auto* noteEdit = child<QLineEdit>(d, "eNote");
        if (d.windowTitle() != caption || noteEdit->isReadOnly() != (kind == PaymentKind::Advance))
            return int(QDialog::Rejected);
        QLineEdit* sum = child<QLineEdit>(d, "eSuma");
        QTest::keyClicks(sum, "1a0-0x"); // only the digits get in
        if (!noteEdit->isReadOnly())
            noteEdit->setText(" " + note + " ");
        click(d, "btnRec");
        return d.result();
    };
    click(*window, "btnAdd");
    QCOMPARE(shown, 1);
    QVERIFY(w.env.responder().messages.isEmpty());
    // "1a0-0x" typed keeps only "100", stored with the kind's sign, under month 3 and year 2024
    // taken from kNow.
    QCOMPARE(rows(*w.db, "SELECT idClerk, suma, notes, mesec, godina FROM paymClerks"),
             (QList<QVariantList>{{w.ivan, stored, note, 3, 2024}}));
    QCOMPARE(rowCount(*w.db, "kasa"), cash);
    QCOMPARE(rowCount(*w.db, "expenses"), cash);
    // The list shows the new record in its column.
    const auto& list = window->records();
    QCOMPARE(list.rowCount(), 1);
    QCOMPARE(cell(list, 0, EarningNote).toString(), note);
    // The list puts a negative booking's 100 in the deducted column and leaves the earned column
    // empty, and a positive one the other way round.
    QCOMPARE(cell(list, 0, stored < 0 ? EarningDeducted : EarningEarned).toDouble(), 100.0);
    QVERIFY(cell(list, 0, stored < 0 ? EarningEarned : EarningDeducted).isNull());
    QVERIFY(child<QPushButton>(*window, "btnAdd")->isEnabled());

    // Cancel writes nothing.
    w.env.responder().modalRunner = [](QDialog& d) {
        child<QLineEdit>(d, "eSuma")->setText("55");
        click(d, "btnCancel");
        return d.result();
    };
    click(*window, "btnAdd");
    QCOMPARE(rowCount(*w.db, "paymClerks"), 1);
}

// Each row gives an amount and a note that are refused, and the warning text expected for them.
// Advances have no editable note, so their note is left empty.
void TestSalaryWindows::theEntryRefusesBadInput_data() {
    QTest::addColumn<PaymentKind>("kind");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("message");
    const QString positive = positiveAmountMessage();
    QTest::newRow("no amount") << PaymentKind::Advance << ""
                               << "" << positive;
    QTest::newRow("zero") << PaymentKind::Advance << "0"
                          << "" << positive;
    QTest::newRow("zero with decimals") << PaymentKind::Bonus << "0,00"
                                        << "x" << positive;
    QTest::newRow("pasted letters") << PaymentKind::Deduction << "сто"
                                    << "x" << positive;
    QTest::newRow("beyond the ceiling")
        << PaymentKind::Advance << "1000001"
        << "" << store::amountRangeMessage(0.01, store::kPriceCeiling, store::kLeva);
    QTest::newRow("no reason") << PaymentKind::Deduction << "10"
                               << "   " << reasonMessage();
    QTest::newRow("no reason for a bonus") << PaymentKind::Bonus << "10"
                                           << "" << reasonMessage();
}

// A refused entry shows exactly one warning, leaves the dialog open, and then accepts a corrected
// amount in comma-decimal form.
void TestSalaryWindows::theEntryRefusesBadInput() {
    QFETCH(PaymentKind, kind);
    QFETCH(QString, amount);
    QFETCH(QString, note);
    QFETCH(QString, message);
    Workshop w;
    auto window = w.payments(kind);
    choose(*window, "Мария Петрова");
    QList<testing::ScriptedResponder::Message> said;
    int resultAfterRefusal = -1;
    w.env.responder().modalRunner = [&](QDialog& d) {
        child<QLineEdit>(d, "eSuma")->setText(amount);
        if (kind != PaymentKind::Advance)
            child<QLineEdit>(d, "eNote")->setText(note);
        click(d, "btnRec");
        // The responder's messages are copied right after the first click, before the correction,
        // so that only the refusal is counted.
        said = w.env.responder().messages;
        resultAfterRefusal = d.result();
        // The dialog stays for a correction, and takes it.
        child<QLineEdit>(d, "eSuma")->setText("12,50");
        if (kind != PaymentKind::Advance)
            child<QLineEdit>(d, "eNote")->setText("Нощен труд");
        click(d, "btnRec");
        return d.result();
    };
    click(*window, "btnAdd");
    QCOMPARE(said.size(), 1);
    QCOMPARE(said[0].text, message);
    QCOMPARE(said[0].caption, QString("Внимание"));
    QCOMPARE(said[0].icon, ui::MessageIcon::Warning);
    QCOMPARE(resultAfterRefusal, int(QDialog::Rejected)); // not accepted: still open
    QCOMPARE(rowCount(*w.db, "paymClerks"), 1);
    // The sign depends on the kind, so only the size 12.50 is compared.
    QCOMPARE(std::abs(rows(*w.db, "SELECT suma FROM paymClerks")[0][0].toDouble()), 12.5);
    // Only an advance writes a cash row.
    QCOMPARE(rowCount(*w.db, "kasa"), kind == PaymentKind::Advance ? 1 : 0);
}

// Once an employee's month is paid, no more amounts can be booked for it: the window checks when
// the employee is chosen and again when the amount is recorded.
void TestSalaryWindows::aPaidMonthTakesNoAmounts() {
    Workshop w;
    // March of Иван paid on a workstation whose calendar is already in April.
    auto other = w.env.otherWorkstation();
    const QDateTime april(QDate(2024, 4, 1), QTime(8, 0));
    // The other workstation's clock is 1 April, so it can pay March, the month the entry window
    // (on kNow) books into.
    QVERIFY(!paySalary(*other, w.ivan, {2024, 3}, 1, april).refusal);

    auto window = w.payments(PaymentKind::Advance);
    QVERIFY(w.env.responder().messages.isEmpty()); // the administrator's month is open
    choose(*window, "Иван Техник");
    QCOMPARE(w.env.responder().texts(), QStringList{monthAlreadyPaidMessage()});
    QCOMPARE(w.env.responder().messages[0].caption, QString("Грешка"));
    QCOMPARE(w.env.responder().messages[0].icon, ui::MessageIcon::Error);
    auto* add = child<QPushButton>(*window, "btnAdd");
    QVERIFY(!add->isEnabled());
    choose(*window, "Мария Петрова");
    QVERIFY(add->isEnabled());
    // Going back to Мария, whose month is still open, adds no new message; the count stays at
    // Иван's one.
    QCOMPARE(w.env.responder().messages.size(), 1);

    // Мария's March is paid elsewhere while her advance is being typed.
    w.env.responder().clear();
    const auto before = w.snapshot();
    // Мария's March is paid between typing and recording, so the record-time check must refuse
    // even though the employee check passed when she was chosen.
    w.env.responder().modalRunner = [&](QDialog& d) {
        child<QLineEdit>(d, "eSuma")->setText("30");
        if (paySalary(*other, w.maria, {2024, 3}, 1, april).refusal)
            qFatal("the other workstation could not pay");
        click(d, "btnRec");
        return d.result();
    };
    click(*window, "btnAdd");
    QCOMPARE(w.env.responder().texts(), QStringList{monthAlreadyPaidMessage()});
    QVERIFY(!add->isEnabled());
    // Only what the other workstation wrote: the salary, its cash and expense, no advance.
    const auto after = w.snapshot();
    // kasa grew by exactly one row, the other workstation's salary, and paymClerks is unchanged,
    // so the 30 advance was not booked.
    QCOMPARE(after[0].size(), before[0].size() + 1);
    QCOMPARE(after[3], before[3]);
    QCOMPARE(rows(*w.db, "SELECT Notes FROM kasa ORDER BY id").last(),
             (QVariantList{QString("Заплата - Мария Петрова - Март 2024")}));
}

// An advance typed in leva while another workstation moves the books to the euro: the entry
// shows it in euro before booking it, and books that.
void TestSalaryWindows::anAdvanceTypedInLevaIsShownInEuroFirst() {
    // The window gets the real current time instead of kNow.
    Workshop w;
    auto window = w.payments(PaymentKind::Advance, QDateTime::currentDateTime());
    choose(*window, "Иван Техник");
    auto other = w.env.otherWorkstation();
    QStringList said;
    int resultAfterRefusal = -1;
    QString shown;
    QStringList labels;
    // The first click comes after the other workstation's changeover, so it must refuse with the
    // conversion message, rewrite the amount in euro and relabel the field; the second click books
    // what is now shown.
    w.env.responder().modalRunner = [&](QDialog& d) {
        child<QLineEdit>(d, "eSuma")->setText("50");
        labels << labelText(d, "Сума (");
        builders::euroChangeover(*other);
        click(d, "btnRec");
        said = w.env.responder().texts();
        resultAfterRefusal = d.result();
        shown = child<QLineEdit>(d, "eSuma")->text();
        labels << labelText(d, "Сума (");
        click(d, "btnRec");
        return d.result();
    };
    click(*window, "btnAdd");
    QCOMPARE(said, QStringList{store::proposedAmountsConvertedMessage(store::kLeva, store::kEur)});
    QCOMPARE(resultAfterRefusal, int(QDialog::Rejected)); // still open, nothing booked
    // 50 лв. at 1.95583 лв. per euro is 25.5646, shown as 25,56.
    QCOMPARE(shown, QString("25,56"));
    QCOMPARE(labels, (QStringList{"Сума (лв.):", "Сума (EUR):"}));
    // Booked negative as an advance, in euro, and the cash row carries the euro currency id.
    QCOMPARE(rows(*w.db, "SELECT suma FROM paymClerks"), (QList<QVariantList>{{-25.56}}));
    QCOMPARE(rows(*w.db, "SELECT Suma, idVal FROM kasa WHERE Notes LIKE 'Аванс%'"),
             (QList<QVariantList>{{-25.56, store::kEur}}));
}

// Pays Иван's February from example(): fixed pay 800, earnings 370.60 paid as whole 371, and the
// 100 advance taken off.
void TestSalaryWindows::theSalaryWindowPaysTheMonth() {
    Workshop w;
    w.example();
    auto window = w.salaries();
    QVERIFY(window);
    // The employee list ends with an entry for all employees, which no payment is allowed for.
    QCOMPARE(comboItems(*window, "Combo"),
             (QStringList{"Administrator", "Иван Техник", "Мария Петрова", "Всички служители"}));
    QCOMPARE(comboItems(*window, "cmbMonth").size(), 12);
    QCOMPARE(window->chosenMonth(), kFebruary);
    // First use is January 2024, in the same year as the clock, so there is no other year to
    // choose.
    QVERIFY(!child<QSpinBox>(*window, "spYear")->isEnabled()); // in use since this year
    choose(*window, "Иван Техник");
    QVERIFY(child<QPushButton>(*window, "btnSearch")->isEnabled()); // it loads the month again
    // Three records: the order earning, the bonus and the advance; no salary has been paid yet.
    QCOMPARE(window->records().rowCount(), 3);
    QCOMPARE(window->salary().rowCount(), 0);
    auto* pay = child<QPushButton>(*window, "btnPay");
    QVERIFY(!pay->isHidden());
    QVERIFY(child<QLabel>(*window, "lTotals")->text().contains("370,60"));

    w.env.responder().answers << true;
    click(*window, "btnPay");
    QCOMPARE(w.env.responder().questions, QStringList{payQuestion()});
    QVERIFY(w.env.responder().messages.isEmpty());
    // minus 100, earnings 370.60 rounded to 371, pay 800; the cash row is -(800 + 371 - 100) =
    // -1071.
    QCOMPARE(rows(*w.db, "SELECT minus, percent, zaplata FROM zaplati"),
             (QList<QVariantList>{{100.0, 371, 800.0}}));
    QCOMPARE(rows(*w.db, "SELECT Suma, Notes FROM kasa ORDER BY id").last(),
             (QVariantList{-1071.0, QString("Заплата - Иван Техник - Февруари 2024")}));
    // Loaded again: paid, the salary in its list, no pay button.
    QVERIFY(pay->isHidden());
    QCOMPARE(window->salary().rowCount(), 1);
    QCOMPARE(cell(window->salary(), 0, SalaryTotal).toDouble(), 1071.0);
    QCOMPARE(cell(window->salary(), 0, SalaryEarnings).toDouble(), 371.0);
    for (int row = 0; row < 3; ++row)
        QCOMPARE(cell(window->records(), row, EarningPaid).toBool(), true);
    // The month of another employee is still to be paid.
    choose(*window, "Мария Петрова");
    QVERIFY(!pay->isHidden());
    QCOMPARE(window->salary().rowCount(), 0);
}

// Answering no to the payment question writes nothing to any booking table and adds no expense
// type.
void TestSalaryWindows::noToThePaymentLeavesNoTrace() {
    Workshop w;
    w.example();
    auto window = w.salaries();
    choose(*window, "Иван Техник");
    const auto before = w.snapshot();
    // Expense types are counted separately, since the payment path could add one even when it does
    // not book.
    const int types = rowCount(*w.db, "typeexpenses");
    w.env.responder().answers << false;
    click(*window, "btnPay");
    QCOMPARE(w.env.responder().questions, QStringList{payQuestion()});
    QCOMPARE(w.snapshot(), before);
    QCOMPARE(rowCount(*w.db, "typeexpenses"), types);
    QVERIFY(!child<QPushButton>(*window, "btnPay")->isHidden());
    // The salary row shown while the question is asked is removed after a no.
    QCOMPARE(window->salary().rowCount(), 0); // the salary shown with the question is gone
}

// What is paid is what the window shows: "Покажи" loads the month again at any time, and an
// earning entered on another workstation after loading is shown, the list and its totals loaded
// again, before the question is asked.
void TestSalaryWindows::aChangeSinceLoadingIsShownBeforeTheQuestion() {
    // Both changes come from the other workstation after loading. The first is found when paying;
    // the second is picked up by an explicit reload.
    Workshop w;
    w.example();
    auto window = w.salaries();
    choose(*window, "Иван Техник");
    auto* totals = child<QLabel>(*window, "lTotals");
    QVERIFY(totals->text().contains("370,60"));
    auto other = w.env.otherWorkstation();
    store::postEarning(*other, {int(w.ivan), 40, "ГТП"}, QDate(2024, 2, 25));
    w.env.responder().answers << true;
    // An answer is queued, but the changed salary must stop the payment before any question:
    // 370.60 + 40 = 410.60 is reloaded and shown, and nothing is paid.
    click(*window, "btnPay");
    QVERIFY(w.env.responder().questions.isEmpty());
    QCOMPARE(w.env.responder().texts(), QStringList{salaryChangedMessage()});
    QCOMPARE(rowCount(*w.db, "zaplati"), 0);
    QCOMPARE(window->records().rowCount(), 4);
    QVERIFY2(totals->text().contains("410,60"), qPrintable(totals->text()));
    QVERIFY(!child<QPushButton>(*window, "btnPay")->isHidden());

    store::postEarning(*other, {int(w.ivan), 20, "ГТП"}, QDate(2024, 2, 26));
    // 410.60 + 20 = 430.60, picked up by "Покажи" (btnSearch) without any message.
    click(*window, "btnSearch");
    QCOMPARE(window->records().rowCount(), 5);
    QVERIFY(totals->text().contains("430,60"));

    // Now it asks, showing what it pays, and pays that.
    w.env.responder().clear();
    w.env.responder().answers << true;
    click(*window, "btnPay");
    QCOMPARE(w.env.responder().questions, QStringList{payQuestion()});
    QVERIFY(w.env.responder().messages.isEmpty());
    // Pays what was last shown: 430.60 rounded to 431, with the 100 advance and the 800 pay.
    QCOMPARE(rows(*w.db, "SELECT minus, percent, zaplata FROM zaplati"),
             (QList<QVariantList>{{100.0, 431, 800.0}}));
}

// The changeover rounds unpaid earnings up to the cent; the first salary in euro pays the
// month's earnings in whole euro, as salaries paid whole leva before, and so can take that back.
// The window shows the earnings to the cent beside the whole figure it pays, and the changeover's
// question and the help page say so.
void TestSalaryWindows::theWholeEuroPaidStandsBesideTheEarnings() {
    // First use is last month, so the window opens on today's clock with last month as its default
    // month.
    const QDate today = QDate::currentDate();
    const SalaryMonth last = SalaryMonth::of(today).previous();
    Workshop w(last);
    // Builds a date in last month from a day number.
    const auto day = [&last](int d) { return QDate(last.year, last.month, d); };
    store::postEarning(*w.db, {int(w.ivan), 250.60, "От поръчка", 7}, day(10));
    store::postEarning(*w.db, {int(w.ivan), 120, "Награда"}, day(12));
    store::postEarning(*w.db, {int(w.ivan), -100, "Аванс"}, day(20));
    const QString question =
        finance::changeoverQuestion(today, finance::changeoverCounts(*w.db, today));
    QVERIFY2(question.contains("цели евро") && question.contains("0,50 EUR"), qPrintable(question));
    // 250,60 лв. owed = 128,13 EUR, 120 лв. = 61,36 EUR; the advance 51,13 EUR; pay 409,03 EUR.
    builders::euroChangeover(*w.db);
    w.session = builders::session(*w.db);

    // The window is opened again after the changeover with a new session.
    auto window = w.salaries(QDateTime::currentDateTime());
    QVERIFY(window);
    choose(*window, "Иван Техник");
    // 128.13 + 61.36 = 189.49 EUR of earnings, shown to the cent.
    QVERIFY(child<QLabel>(*window, "lTotals")->text().contains("189,49 EUR"));
    const int earned = columnOf(window->salary(), "Заработено");
    QVERIFY(earned >= 0);
    // The to-the-cent earnings column stands right next to the whole-euro earnings column that is
    // paid.
    QVERIFY(std::abs(earned - SalaryEarnings) == 1); // beside the whole figure paid

    // The salary as it will be paid stands in its list while the question is asked.
    const auto& list = window->salary();
    int rowsWithTheQuestion = -1;
    QVariantList shown;
    // Owns the connection below, so the lambda's references to these locals go away with the test.
    QObject guard;
    // Records the salary list the first time a row is added, which is the row shown while the
    // question is asked; later insertions after the reload are ignored.
    QObject::connect(&list, &QStandardItemModel::rowsInserted, &guard, [&] {
        if (rowsWithTheQuestion >= 0)
            return;
        rowsWithTheQuestion = list.rowCount();
        shown = {cell(list, 0, earned), cell(list, 0, SalaryEarnings), cell(list, 0, SalaryTotal)};
    });
    w.env.responder().answers << true;
    click(*window, "btnPay");
    QCOMPARE(rowsWithTheQuestion, 1);
    // 189.49 to the cent, 189 paid, and total 409.03 + 189 - 51.13 = 546.90.
    QCOMPARE(shown, (QVariantList{189.49, 189.0, 546.9}));
    QCOMPARE(rows(*w.db, "SELECT minus, percent, zaplata FROM zaplati"),
             (QList<QVariantList>{{51.13, 189, 409.03}}));
    // Paid: the record in its list, still beside the earnings to the cent.
    QCOMPARE(list.rowCount(), 1);
    QCOMPARE(cell(list, 0, earned).toDouble(), 189.49);
    QCOMPARE(cell(list, 0, SalaryEarnings).toDouble(), 189.0);

    // The help page for this window must explain the same whole-euro rule.
    const QString help = shell::helpPage(QStringLiteral("Заработка_и_изплащане_на_заплати"));
    QVERIFY2(help.contains("цели евро") && help.contains("0,50"), qPrintable(help));
}

// The month column is a number from 1 to 12 in 2024. offered says whether the pay button is shown
// and enabled; a refusal is expected only for the current month (March under kNow) and a later
// one, where the button is offered but clicking it must refuse.
void TestSalaryWindows::thePayButtonRules_data() {
    QTest::addColumn<int>("month");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<QString>("refusal"); // shown when the offered button is clicked
    QTest::newRow("records of an ended month") << 2 << true << "";
    // No setup: Иван keeps his 800 pay and has no records, so the fixed pay alone makes the month
    // payable.
    QTest::newRow("only the fixed pay") << 2 << true << "";
    QTest::newRow("no records and no pay") << 2 << false << "";
    QTest::newRow("paid") << 2 << false << "";
    QTest::newRow("the current month") << 3 << true << currentMonthMessage();
    QTest::newRow("a later month") << 5 << true << futureMonthMessage();
}

// The row name picks the setup: zero pay with a 40 record, zero pay and nothing, or February
// already paid.
void TestSalaryWindows::thePayButtonRules() {
    QFETCH(int, month);
    QFETCH(bool, offered);
    QFETCH(QString, refusal);
    const QByteArray tag = QTest::currentDataTag();
    Workshop w;
    if (tag == "records of an ended month" || tag == "the current month") {
        w.setPay(w.ivan, 0);
        store::postEarning(*w.db, {int(w.ivan), 40, "ГТП"}, QDate(2024, month, 1));
    } else if (tag == "no records and no pay") {
        w.setPay(w.ivan, 0);
    } else if (tag == "paid") {
        QVERIFY(!paySalary(*w.db, w.ivan, kFebruary, 1, kNow).refusal);
    }
    auto window = w.salaries();
    choose(*window, "Иван Техник");
    // The month combo's indices run from 0 for January, so month 2 is index 1.
    child<QComboBox>(*window, "cmbMonth")->setCurrentIndex(month - 1);
    auto* pay = child<QPushButton>(*window, "btnPay");
    QCOMPARE(!pay->isHidden(), offered);
    QCOMPARE(pay->isEnabled(), offered);
    QVERIFY(w.env.responder().messages.isEmpty());
    if (refusal.isEmpty())
        return;
    const auto before = w.snapshot();
    w.env.responder().answers << true;
    click(*window, "btnPay");
    // The refusal is a warning captioned "Съобщение"; no question is asked and the snapshot is
    // unchanged.
    QCOMPARE(w.env.responder().texts(), QStringList{refusal});
    QCOMPARE(w.env.responder().messages[0].caption, QString("Съобщение"));
    QCOMPARE(w.env.responder().messages[0].icon, ui::MessageIcon::Warning);
    QVERIFY(w.env.responder().questions.isEmpty());
    QCOMPARE(w.snapshot(), before);
}

// With all employees chosen the list shows everyone's records in the month with an employee
// column, and the salary panel and pay button are hidden.
void TestSalaryWindows::everybodyIsListedButNeverPaid() {
    Workshop w;
    w.example();
    store::postEarning(*w.db, {int(w.maria), 44, "ГТП"}, QDate(2024, 2, 11));
    // This record is in March, so February shows Иван's three records plus Мария's 44: four rows,
    // Иван's first and Мария's last.
    store::postEarning(*w.db, {int(w.maria), 10, "ГТП"}, QDate(2024, 3, 1));
    auto window = w.salaries();
    choose(*window, "Всички служители");
    QVERIFY(!window->chosenEmployee());
    const auto& list = window->records();
    QCOMPARE(list.rowCount(), 4);
    QCOMPARE(cell(list, 0, EarningClerk).toString(), QString("Иван Техник"));
    QCOMPARE(cell(list, 3, EarningClerk).toString(), QString("Мария Петрова"));
    QVERIFY(!child<QTableView>(*window, "grPaym")->isColumnHidden(EarningClerk));
    QVERIFY(child<QFrame>(*window, "pnZapl")->isHidden());
    QVERIFY(child<QPushButton>(*window, "btnPay")->isHidden());
    const auto before = w.snapshot();
    w.env.responder().answers << true;
    // pay() is called directly because the button is hidden; it must neither ask nor book.
    window->pay();
    QVERIFY(w.env.responder().questions.isEmpty());
    QCOMPARE(w.snapshot(), before);
    // One employee again: the salary list and the button come back.
    choose(*window, "Мария Петрова");
    QVERIFY(!child<QFrame>(*window, "pnZapl")->isHidden());
    QVERIFY(!child<QPushButton>(*window, "btnPay")->isHidden());
    QVERIFY(child<QTableView>(*window, "grPaym")->isColumnHidden(EarningClerk));
}

// The first-use month limits which months the salary window shows and whether it opens at all.
void TestSalaryWindows::monthsBeforeTheFirstUse() {
    // In use since this month: last month cannot be shown, the window does not open.
    {
        // First use March 2024 and clock in March: the default month, February, comes before first
        // use, so start() refuses with a warning.
        Workshop w({2024, 3});
        QVERIFY(!w.salaries());
        QCOMPARE(w.env.responder().texts(), QStringList{notInstalledPreviousMonthMessage()});
        QCOMPARE(w.env.responder().messages[0].caption, QString("Съобщение"));
        QCOMPARE(w.env.responder().messages[0].icon, ui::MessageIcon::Warning);
    }
    // In use since February: January shows nothing and offers no payment.
    {
        Workshop w({2024, 2});
        w.setPay(w.ivan, 800);
        store::postEarning(*w.db, {int(w.ivan), 40, "ГТП"}, QDate(2024, 1, 20));
        auto window = w.salaries();
        QVERIFY(window);
        choose(*window, "Иван Техник");
        QVERIFY(!child<QPushButton>(*window, "btnPay")->isHidden());
        // Index 0 is January, before the February first use: a message appears, no records are
        // listed and no payment is offered, although a January earning exists.
        child<QComboBox>(*window, "cmbMonth")->setCurrentIndex(0);
        QCOMPARE(w.env.responder().texts(), QStringList{notInstalledChosenMonthMessage()});
        QVERIFY(child<QPushButton>(*window, "btnPay")->isHidden());
        QCOMPARE(window->records().rowCount(), 0);
    }
    // In use since June of last year: the year can be chosen, May of that year cannot.
    {
        Workshop w({2023, 6});
        auto window = w.salaries();
        auto* year = child<QSpinBox>(*window, "spYear");
        QVERIFY(year->isEnabled());
        // The year runs from the first-use year up to the clock's year.
        QCOMPARE(year->minimum(), 2023);
        QCOMPARE(year->maximum(), 2024);
        auto* month = child<QComboBox>(*window, "cmbMonth");
        // Index 5 is June, index 4 is May; only May 2023 is before first use.
        month->setCurrentIndex(5);
        year->setValue(2023); // June 2023, the first month
        QVERIFY(w.env.responder().messages.isEmpty());
        QVERIFY(child<QPushButton>(*window, "btnSearch")->isEnabled()); // loads it again at will
        month->setCurrentIndex(4);
        QCOMPARE(w.env.responder().texts(), QStringList{notInstalledChosenMonthMessage()});
    }
}

// Prints February's records through the preview into a PDF and exports them to an xlsx, then
// checks that an empty month does neither.
void TestSalaryWindows::printAndExportTheMonth() {
    Workshop w;
    w.example();
    auto window = w.salaries();
    choose(*window, "Иван Техник");
    PrintCatcher print(w.env.path("payments.pdf"));
    click(*window, "btnPrn");
    QCOMPARE(print.answer.seen, 1);
    const QString text = testing::pdfText(print.pdf);
    for (const char* expected :
         {"Заработки на служители", "Служител: Иван Техник", "Месец: Февруари 2024", "250,60",
          "Награда", "Аванс", "Заработка: 370,60 лв."})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(text));

    const QString path = w.env.path("payments.xlsx");
    // Queues the path that the save dialog will return; the proposed default file name is also
    // recorded.
    w.env.responder().fileNames << path;
    click(*window, "btnExp");
    QCOMPARE(w.env.responder().proposedPaths.size(), 1);
    QCOMPARE(QFileInfo(w.env.responder().proposedPaths[0]).fileName(), QString("Payments.xlsx"));
    // An xlsx is a zip archive; the texts of the cells sit in its shared strings part.
    const QString strings = QString::fromUtf8(testing::unzipped(path, "xl/sharedStrings.xml"));
    QVERIFY2(strings.contains("Награда") && strings.contains("От поръчка"), qPrintable(strings));

    // A month without records prints and exports nothing.
    child<QComboBox>(*window, "cmbMonth")->setCurrentIndex(0);
    click(*window, "btnPrn");
    window->printList();
    window->exportList();
    // Gives time for anything queued to appear before the counts are checked.
    QTest::qWait(60);
    QCOMPARE(print.answer.seen, 1);
    QCOMPARE(w.env.responder().proposedPaths.size(), 1);
}

// The paid-salaries report lists every paid salary by month and can print, export and close.
void TestSalaryWindows::theReportListsEverySalary() {
    Workshop w;
    PrintCatcher print(w.env.path("report.pdf"));
    {
        // With no salaries paid, printing and exporting open nothing.
        TsrSprZaplati empty(*w.db);
        click(empty, "BitBtn1");
        click(empty, "BitBtn2");
        QTest::qWait(60);
        QCOMPARE(print.answer.seen, 0);
        QVERIFY(w.env.responder().proposedPaths.isEmpty());
    }
    w.example();
    QVERIFY(!paySalary(*w.db, w.ivan, kFebruary, 1, kNow).refusal);
    QVERIFY(!paySalary(*w.db, w.maria, {2024, 1}, 1, kNow).refusal);
    TsrSprZaplati report(*w.db);
    report.show();
    const auto& list = report.salaries();
    // Two salaries: Мария's January 700 first, then Иван's February 1071; total 700 + 1071 = 1
    // 771,00.
    QCOMPARE(list.rowCount(), 2);
    // By month: January's salary of Мария first.
    QCOMPARE(cell(list, 0, SalaryClerk).toString(), QString("Мария Петрова"));
    QCOMPARE(cell(list, 0, SalaryTotal).toDouble(), 700.0);
    QCOMPARE(cell(list, 1, SalaryTotal).toDouble(), 1071.0);
    QCOMPARE(cell(list, 1, SalaryMonthColumn).toString(), QString("Февруари 2024"));
    QVERIFY(child<QLabel>(report, "lTotal")->text().contains("1 771,00"));

    click(report, "BitBtn1");
    QCOMPARE(print.answer.seen, 1);
    const QString text = testing::pdfText(print.pdf);
    QVERIFY2(text.contains("Справка изплатени заплати") && text.contains("1 071,00") &&
                 text.contains("Мария Петрова"),
             qPrintable(text));
    // The export's default name is Spravka_Zaplati.xlsx; the sheet holds the raw 1071.
    const QString path = w.env.path("zaplati.xlsx");
    w.env.responder().fileNames << path;
    click(report, "BitBtn2");
    QCOMPARE(QFileInfo(w.env.responder().proposedPaths.value(0)).fileName(),
             QString("Spravka_Zaplati.xlsx"));
    QVERIFY(testing::unzipped(path, "xl/worksheets/sheet1.xml").contains("1071"));
    // BitBtn3 closes the report.
    click(report, "BitBtn3");
    QVERIFY(!report.isVisible());
}

void TestSalaryWindows::commandsOpenTheirWindows() {
    // Advances and salaries hold four menus while open; deductions, bonuses and the report hold
    // only mnZapl.
    QCOMPARE(heldMenus(SalaryCommand::Advances),
             (QStringList{"mnZapl", "mnArchiv", "mnPrefs", "mnClerks"}));
    QCOMPARE(heldMenus(SalaryCommand::Salaries), heldMenus(SalaryCommand::Advances));
    for (const auto command :
         {SalaryCommand::Deductions, SalaryCommand::Bonuses, SalaryCommand::SalaryReport})
        QCOMPARE(heldMenus(command), QStringList{"mnZapl"});

    // The commands work with today's date.
    const QDate today = QDate::currentDate();
    // First use is last month, so every window, the salary window included, opens on the real
    // clock.
    Workshop w(SalaryMonth::of(today).previous());
    // QPointer becomes null when its dialog is deleted, which the checks after the deferred
    // deletes rely on.
    QList<QPointer<QDialog>> opened{
        openAdvances(nullptr, *w.db, w.session), openDeductions(nullptr, *w.db, w.session),
        openBonuses(nullptr, *w.db, w.session), openSalaries(nullptr, *w.db, w.session),
        openSalaryReport(nullptr, *w.db)};
    const QStringList titles{"Изплащане на аванси", "Въвеждане на удръжки",
                             "Въвеждане на надбавки и награди", "Заработка и изплащане на заплати",
                             "Справка изплатени заплати"};
    for (int i = 0; i < opened.size(); ++i) {
        QVERIFY(opened[i]);
        QCOMPARE(opened[i]->windowTitle(), titles[i]);
        QVERIFY(opened[i]->isVisible());
        QVERIFY(!opened[i]->isModal());
        bool finished = false;
        // Each window's finished signal must fire on close.
        connect(opened[i].data(), &QDialog::finished, this, [&finished] { finished = true; });
        QVERIFY(opened[i]->close());
        QVERIFY(finished); // the main window gives its menus back on this signal
    }
    // Runs the pending deferred deletes so that closed windows that delete themselves are gone
    // before the pointers are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const auto& window : opened)
        QVERIFY(!window); // gone once closed

    // In use since this month: the salary window does not open.
    w.useFrom(SalaryMonth::of(today));
    // Moving first use to this month means last month is before it, so the salary command opens
    // nothing and shows the warning.
    QVERIFY(!openSalaries(nullptr, *w.db, w.session));
    QCOMPARE(w.env.responder().texts().last(), notInstalledPreviousMonthMessage());
}

// When the books switch to euro, the report totals the salaries paid before the changeover in leva
// after converting them to euro, and explains this under the total.
void TestSalaryWindows::theReportTotalsLevaAndEuroSalariesInEuro() {
    Workshop w;
    w.example();
    // Мария's January is paid on 25 February, in leva; Иван's February is paid on kNow, 15 March.
    QVERIFY(!paySalary(*w.db, w.maria, {2024, 1}, 1, QDateTime(QDate(2024, 2, 25), QTime(9, 0)))
                 .refusal);
    QVERIFY(!paySalary(*w.db, w.ivan, kFebruary, 1, kNow).refusal);
    {
        // All of them paid in one currency: as paid.
        TsrSprZaplati report(*w.db);
        // Before setEuroSince everything is in one currency: 700 + 1071 = 1 771,00 лв.
        QCOMPARE(child<QLabel>(report, "lTotal")->text(), QString("Общо изплатено: 1 771,00 лв."));
    }
    // Books in euro from the 1st of March: Мария's January salary was paid in leva.
    store::setEuroSince(*w.db, QDate(2024, 3, 1));
    TsrSprZaplati report(*w.db);
    // 700 лв. = 357,9043 EUR, and 1 071 EUR
    const QStringList expected = {"Общо изплатено: 1 428,90 EUR",
                                  "Сумите преди 01.03.2024 са в лева; общо в евро по курс "
                                  "1,95583."};
    QCOMPARE(child<QLabel>(report, "lTotal")->text(), expected.join('\n'));
    // The printed header carries the same two total lines.
    QCOMPARE(report.printHeader().totals, expected);
}

// While the window is open the other workstations see it, under this computer's name and
// since its opening, and until it is closed; a mark that went stale or went away (a restore)
// comes back with the next refresh.
void TestSalaryWindows::otherWorkstationsSeeTheWindowOpen() {
    Workshop w;
    auto other = w.env.otherWorkstation();
    // Asks the other workstation which workstations other than the named one have the salary
    // window open right now.
    const auto openFor = [&](const QString& station) {
        return shell::windowOpenElsewhere(*other, shell::kSalaryWindow, station,
                                          QDateTime::currentDateTime());
    };
    QVERIFY(openFor("Каса 2").isEmpty());
    // One second of margin, so the recorded opening time can be checked to fall within the
    // window's start.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    auto window = w.salaries();
    QVERIFY(window);
    const QList<shell::OpenWindow> open = openFor("Каса 2");
    QCOMPARE(open.size(), 1);
    QCOMPARE(open[0].station, QString("ws"));
    QCOMPARE(open[0].stationName, shell::thisComputerName());
    QVERIFY(open[0].since >= before && open[0].since <= QDateTime::currentDateTime());
    // This workstation is "ws", so its own mark is not reported to it.
    QVERIFY(openFor("ws").isEmpty()); // not "elsewhere" for its own workstation

    QVERIFY(window->presence().timer().isActive());
    // The mark is refreshed on a timer every kMarkRefreshSeconds.
    QCOMPARE(window->presence().timer().interval(), shell::kMarkRefreshSeconds * 1000);
    // Ages the mark beyond kMarkStaleSeconds, so it no longer counts as open until the next
    // refresh writes it again.
    other->exec("UPDATE open_windows SET seenAt = :old",
                {{"old", QDateTime::currentDateTime().addSecs(-shell::kMarkStaleSeconds - 60)}});
    QVERIFY(openFor("Каса 2").isEmpty());
    window->presence().refresh();
    QCOMPARE(openFor("Каса 2").size(), 1);
    // Removes the mark completely; the refresh must write it back with the original opening time.
    other->exec("DELETE FROM open_windows");
    window->presence().refresh();
    QCOMPARE(openFor("Каса 2").size(), 1);
    QCOMPARE(openFor("Каса 2")[0].since, open[0].since);

    // Closing removes the mark and stops the timer.
    QVERIFY(window->close());
    QVERIFY(openFor("Каса 2").isEmpty());
    QCOMPARE(rowCount(*other, "open_windows"), 0);
    QVERIFY(!window->presence().timer().isActive());

    // Gone with the window too (the program ending with it open), and never written for a
    // window that does not open.
    window = w.salaries();
    QCOMPARE(openFor("Каса 2").size(), 1);
    // Destroying the window without closing it must remove its mark too.
    window.reset();
    QVERIFY(openFor("Каса 2").isEmpty());
    // With first use moved to this month the window refuses to open and writes no mark.
    w.useFrom({2024, 3});
    QVERIFY(!w.salaries());
    QCOMPARE(rowCount(*other, "open_windows"), 0);
}

// Creates the application object and runs every test slot of the class.
QTEST_MAIN(TestSalaryWindows)
#include "test_salary_windows.moc"
