/*
 * Tests salary payment and the amounts booked between salaries. It covers working out a month's
 * figures, paying them, adding advances, deductions and bonuses, and the consistency check over
 * what was paid. A payment must write a salary row, a till row, a salaries expense and the paid
 * flags of exactly that month's records, all in one transaction. Refusals and failures partway
 * through must leave all five tables as they were. A second workstation from the same environment
 * makes the concurrent changes the code must see inside its transaction, and each test builds
 * fresh Books.
 */
#include "staff/earnings.h"
#include "staff/salaries.h"
#include "store/database.h"
#include "store/ledger.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "store/sql_values.h"
#include "support/builders.h"
#include "support/table_reading.h"
#include "support/test_environment.h"

#include <QTest>
#include <cmath>
#include <limits>

using namespace staff;
using store::DbError;
using testing::count;
using testing::rowCount;
using testing::rows;
using testing::TestEnvironment;

// Registers the payment kind and salary month so that data-driven tests can pass them through
// QTest columns.
Q_DECLARE_METATYPE(staff::PaymentKind)
Q_DECLARE_METATYPE(staff::SalaryMonth)

namespace {

// Paid on the 15th of March for February.
const QDateTime kNow(QDate(2024, 3, 15), QTime(10, 30, 5));
// The month paid in most tests. With kNow in March, February has ended and can be paid.
const SalaryMonth kFebruary{2024, 2};
// User id written into till rows. Payments made on the other workstation use 2.
constexpr int kUser = 1;

// 9:00 on a February day, for entries that must fall in February.
QDateTime inFebruary(int day) {
    return QDateTime(QDate(2024, 2, day), QTime(9, 0));
}

// Members are initialised in order, so db exists before the two employees, on fixed pay of 800 and
// 700, are built in it.
struct Books {
    TestEnvironment env;
    std::unique_ptr<store::Database> db = env.newDatabase();
    qint64 ivan = builders::employee(*db, {.name = "Иван Техник", .pay = 800});
    qint64 maria = builders::employee(*db, {.name = "Мария Петрова", .pay = 700});

    void earning(qint64 clerk, double amount, const QDate& day,
                 std::optional<qint64> order = std::nullopt) {
        // Posts an earning through the ledger, dated by day only and optionally tied to an order.
        // The clerk id is narrowed to int.
        store::postEarning(*db, {int(clerk), amount, "От поръчка", order}, day);
    }
    void entry(PaymentKind kind, qint64 clerk, double amount, const QDateTime& at,
               const QString& note = "бележка") {
        // Goes through addPayment, so each entry is checked and booked as the program books it. A
        // refusal aborts the run, since every setup assumes its entries land.
        if (auto refused = addPayment(*db, {kind, clerk, amount, note, kUser}, at))
            qFatal("amount refused: %s", qPrintable(refused->text));
    }
    // Pay 800, earnings 250.60 and 120.00, an advance of 100, all in February; beside them a
    // record of March and one of another employee that the payment must leave alone.
    void example() {
        // This employee's records get ids in call order: earning, bonus, advance, then the March
        // earning. paidFlags lists them in that order.
        earning(ivan, 250.60, QDate(2024, 2, 10), 7);
        entry(PaymentKind::Bonus, ivan, 120, inFebruary(12), "Награда");
        entry(PaymentKind::Advance, ivan, 100, inFebruary(20));
        earning(ivan, 30, QDate(2024, 3, 2), 9);
        earning(maria, 44, QDate(2024, 2, 11), 8);
    }
    // Everything a payment writes, to show that a refusal wrote nothing.
    QList<QList<QVariantList>> snapshot() {
        // Each table is ordered by id so that two snapshots compare row for row.
        return {rows(*db, "SELECT * FROM kasa ORDER BY id"),
                rows(*db, "SELECT * FROM expenses ORDER BY id"),
                rows(*db, "SELECT * FROM typeexpenses ORDER BY id"),
                rows(*db, "SELECT * FROM zaplati ORDER BY id"),
                rows(*db, "SELECT * FROM paymClerks ORDER BY id")};
    }
    QList<bool> paidFlags(qint64 clerk) {
        QList<bool> flags;
        // The paid flags of one employee's records, in id order.
        for (const auto& row : rows(*db, QString("SELECT payed FROM paymClerks WHERE idClerk = %1 "
                                                 "ORDER BY id")
                                             .arg(clerk)))
            flags << store::boolFromDb(row[0]);
        return flags;
    }
};

} // namespace

class TestSalaries : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theMonthIsPaidWithItsCashAndExpense();
    void theSalaryAddsUpTheMonth_data();
    void theSalaryAddsUpTheMonth();
    void aMonthIsPaidOnce();
    void aPaymentElsewhereIsSeenInsideTheTransaction();
    void unendedMonthsAreNotPaid_data();
    void unendedMonthsAreNotPaid();
    void nothingToPayIsRefused();
    void figuresChangedSinceTheQuestionAreRefused();
    void aFailureMidPaymentWritesNothing_data();
    void aFailureMidPaymentWritesNothing();
    void eachKindOfAmountIsBookedAsItShould_data();
    void eachKindOfAmountIsBookedAsItShould();
    void badAmountsWriteNothing_data();
    void badAmountsWriteNothing();
    void anAmountForAPaidMonthIsRefused();
    void anAmountTypedInLevaIsRefusedOnceTheBooksAreInEuro();
    void aRecordStillInLevaCountsAtTheFixedRate();
    void theCheckFindsWhatDoesNotAddUp_data();
    void theCheckFindsWhatDoesNotAddUp();
};

void TestSalaries::theMonthIsPaidWithItsCashAndExpense() {
    Books b;
    b.example();
    // Earnings include the bonus: 250.60 + 120 = 370.60, or 371 whole. The advance gives
    // deductions of 100. The total is 800 + 371 − 100 = 1071, over 3 February records.
    const SalaryFigures figures = workOutSalary(*b.db, b.ivan, kFebruary);
    QCOMPARE(figures.earnings, 370.60);
    QCOMPARE(figures.earningsWhole, 371);
    QCOMPARE(figures.deductions, 100.0);
    QCOMPARE(figures.pay, 800.0);
    QCOMPARE(figures.records, 3);
    QCOMPARE(figures.total(), 1071.0);
    QVERIFY(salaryPayable(*b.db, b.ivan, kFebruary));

    // The figures are passed back so that the payment can refuse if they have changed. A null
    // refusal means the month was paid.
    const SalaryPayment paid = paySalary(*b.db, b.ivan, kFebruary, kUser, kNow, figures);
    QVERIFY2(!paid.refusal, qPrintable(paid.refusal.value_or("")));
    QVERIFY(paid.salaryId > 0);

    const auto salary =
        rows(*b.db, "SELECT idClerk, data, mesec, godina, minus, percent, zaplata FROM zaplati");
    QCOMPARE(salary.size(), 1);
    QCOMPARE(salary[0][0].toLongLong(), b.ivan);
    QCOMPARE(store::dateFromDb(salary[0][1]), kNow.date());
    QCOMPARE(salary[0][2].toInt(), 2);
    QCOMPARE(salary[0][3].toInt(), 2024);
    QCOMPARE(salary[0][4].toDouble(), 100.0);
    // percent holds the earnings in whole units, while minus keeps the deductions to the stotinka.
    QCOMPARE(salary[0][5].toInt(), 371);
    QCOMPARE(salary[0][6].toDouble(), 800.0);

    // The advance's pay-out of February, then the salary.
    const auto till = rows(*b.db, "SELECT Suma, idVal, Notes, UserID, Data, Chas FROM kasa "
                                  "ORDER BY id");
    QCOMPARE(till.size(), 2);
    QCOMPARE(till[0][0].toDouble(), -100.0);
    // The salary leaves the till as the negative of the total.
    QCOMPARE(till[1][0].toDouble(), -1071.0);
    QCOMPARE(till[1][1].toInt(), 1);
    QCOMPARE(till[1][2].toString(), QString("Заплата - Иван Техник - Февруари 2024"));
    QCOMPARE(till[1][3].toInt(), kUser);
    QCOMPARE(store::dateFromDb(till[1][4]), kNow.date());
    QCOMPARE(store::timeFromDb(till[1][5]), kNow.time());
    const auto expense = rows(*b.db, "SELECT t.Type, e.Suma, e.Notes, e.Data FROM expenses e "
                                     "JOIN typeexpenses t ON t.id = e.TypeID ORDER BY e.id");
    // The first expense is the advance's, and the salary's comes second. Both share one expense
    // type row.
    QCOMPARE(expense.size(), 2);
    QCOMPARE(expense[1][0].toString(), QString("Заплати"));
    QCOMPARE(expense[1][1].toDouble(), 1071.0);
    QCOMPARE(expense[1][2].toString(), QString("Иван Техник - Февруари 2024"));
    QCOMPARE(store::dateFromDb(expense[1][3]), kNow.date());
    QCOMPARE(rowCount(*b.db, "typeexpenses"), 1);

    // Exactly February's records of this employee are paid.
    QCOMPARE(b.paidFlags(b.ivan), (QList<bool>{true, true, true, false}));
    QCOMPARE(b.paidFlags(b.maria), (QList<bool>{false}));
    QVERIFY(salaryPaid(*b.db, b.ivan, kFebruary));
    QVERIFY(!salaryPayable(*b.db, b.ivan, kFebruary));
    QVERIFY(!salaryPaid(*b.db, b.maria, kFebruary));
    // The check finds nothing wrong in a payment the code made itself.
    QCOMPARE(salaryProblems(*b.db), QStringList());

    // The report lists the single salary with the employee's name and the same total.
    const auto report = allSalaryRecords(*b.db);
    QCOMPARE(report.size(), 1);
    QCOMPARE(report[0].clerkName, QString("Иван Техник"));
    QCOMPARE(report[0].total(), 1071.0);
    QCOMPARE(report[0].month, kFebruary);
}

void TestSalaries::theSalaryAddsUpTheMonth_data() {
    QTest::addColumn<QList<double>>("earned");
    QTest::addColumn<QList<double>>("deducted");
    QTest::addColumn<double>("pay");
    QTest::addColumn<double>("minus");
    QTest::addColumn<int>("percent");
    QTest::addColumn<double>("cash");
    using L = QList<double>;
    // cash is −(pay + whole earnings − deductions): −(800 + 371 − 100) = −1071.
    QTest::newRow("the example") << L{250.60, 120.00} << L{100} << 800.0 << 100.0 << 371 << -1071.0;
    // Whole leva by the rounding of all money: exact halves to the even neighbour.
    QTest::newRow("half goes down to even")
        << L{250.25, 120.25} << L{} << 0.0 << 0.0 << 370 << -370.0;
    // 250.25 + 120.25 = 370.50 goes down to 370 in the row above, while 371.50 goes up to 372.
    QTest::newRow("half goes up to even") << L{371.50} << L{} << 0.0 << 0.0 << 372 << -372.0;
    QTest::newRow("below the half") << L{370.49} << L{} << 0.0 << 0.0 << 370 << -370.0;
    // The earnings add up to exactly 1000.70 and round to 1001. Less 0.70 this gives −1000.30.
    QTest::newRow("stotinki that drift as doubles")
        << L{0.10, 0.20, 0.30, 1000.10} << L{0.70} << 0.0 << 0.7 << 1001 << -1000.30;
    // With no records, percent is 0 and the pay's stotinki stay in the cash.
    QTest::newRow("only the fixed pay") << L{} << L{} << 800.50 << 0.0 << 0 << -800.50;
    // 12.34 + 0.01 = 12.35 is kept to the stotinka: 500 + 100 − 12.35 = 587.65.
    QTest::newRow("deductions keep their stotinki")
        << L{100} << L{12.34, 0.01} << 500.0 << 12.35 << 100 << -587.65;
    // More paid out in advances than earned: the difference comes back into the till.
    QTest::newRow("advances above the salary") << L{} << L{1000} << 800.0 << 1000.0 << 0 << 200.0;
}

void TestSalaries::theSalaryAddsUpTheMonth() {
    QFETCH(QList<double>, earned);
    QFETCH(QList<double>, deducted);
    QFETCH(double, pay);
    QFETCH(double, minus);
    QFETCH(int, percent);
    QFETCH(double, cash);
    Books b;
    // Each row sets its own fixed pay directly in the register.
    b.db->exec("UPDATE clerks SET Pay = :p WHERE id = :id", {{"p", pay}, {"id", b.ivan}});
    for (double amount : earned)
        b.earning(b.ivan, amount, QDate(2024, 2, 3));
    // These are deductions, not advances, so nothing reaches the till before the salary and kasa
    // holds only the salary row.
    for (double amount : deducted)
        b.entry(PaymentKind::Deduction, b.ivan, amount, inFebruary(4));

    // No figures are passed, so the payment works them out itself.
    const SalaryPayment paid = paySalary(*b.db, b.ivan, kFebruary, kUser, kNow);
    QVERIFY2(!paid.refusal, qPrintable(paid.refusal.value_or("")));
    const auto salary = rows(*b.db, "SELECT minus, percent, zaplata FROM zaplati");
    QCOMPARE(salary.size(), 1);
    // minus is rounded to the stotinka before comparing, as it is a sum of doubles.
    QCOMPARE(store::roundMoney(salary[0][0].toDouble()), minus);
    QCOMPARE(salary[0][1].toInt(), percent);
    QCOMPARE(salary[0][2].toDouble(), pay);
    QCOMPARE(rows(*b.db, "SELECT Suma FROM kasa"), (QList<QVariantList>{{cash}}));
    // The expense is the till amount with its sign reversed. When advances exceed the salary, that
    // is −200 against a till of +200.
    QCOMPARE(rows(*b.db, "SELECT Suma FROM expenses"), (QList<QVariantList>{{-cash}}));
    QCOMPARE(salaryProblems(*b.db), QStringList());
}

void TestSalaries::aMonthIsPaidOnce() {
    Books b;
    b.example();
    QVERIFY(!paySalary(*b.db, b.ivan, kFebruary, kUser, kNow).refusal);
    // The state after the first payment. Every refused attempt must leave it exactly so.
    const auto after = b.snapshot();

    // A second click on this workstation.
    const SalaryPayment again = paySalary(*b.db, b.ivan, kFebruary, kUser, kNow.addSecs(5));
    QCOMPARE(again.refusal, salaryAlreadyPaidMessage("Иван Техник", kFebruary));
    // Another workstation, also a day later.
    auto other = b.env.otherWorkstation();
    // User 2, a day later, on a separate connection.
    const SalaryPayment elsewhere = paySalary(*other, b.ivan, kFebruary, 2, kNow.addDays(1));
    QCOMPARE(elsewhere.refusal, salaryAlreadyPaidMessage("Иван Техник", kFebruary));
    QCOMPARE(b.snapshot(), after);

    // The other employee's month is still open to payment.
    QVERIFY(!paySalary(*other, b.maria, kFebruary, 2, kNow).refusal);
    QCOMPARE(rowCount(*b.db, "zaplati"), 2);
}

void TestSalaries::aPaymentElsewhereIsSeenInsideTheTransaction() {
    Books b;
    b.example();
    // This workstation worked out the salary and asked; the other paid meanwhile.
    const SalaryFigures shown = workOutSalary(*b.db, b.ivan, kFebruary);
    auto other = b.env.otherWorkstation();
    QVERIFY(!paySalary(*other, b.ivan, kFebruary, 2, kNow).refusal);
    const auto after = b.snapshot();
    // The stale figures are passed. The refusal reports the month as already paid, and nothing
    // more is written.
    const SalaryPayment late = paySalary(*b.db, b.ivan, kFebruary, kUser, kNow, shown);
    QCOMPARE(late.refusal, salaryAlreadyPaidMessage("Иван Техник", kFebruary));
    QCOMPARE(b.snapshot(), after);
    // Exactly one salary left the till. The filter excludes the advance's −100.
    QCOMPARE(rows(*b.db, "SELECT Suma FROM kasa WHERE Suma < -100"),
             (QList<QVariantList>{{-1071.0}}));
}

void TestSalaries::unendedMonthsAreNotPaid_data() {
    QTest::addColumn<SalaryMonth>("month");
    QTest::addColumn<QString>("message");
    // kNow is 15 March 2024, so March is current, and April and next January are future months.
    QTest::newRow("the current month") << SalaryMonth{2024, 3} << currentMonthMessage();
    QTest::newRow("a later month of the year") << SalaryMonth{2024, 4} << futureMonthMessage();
    QTest::newRow("a month of next year") << SalaryMonth{2025, 1} << futureMonthMessage();
}

void TestSalaries::unendedMonthsAreNotPaid() {
    QFETCH(SalaryMonth, month);
    QFETCH(QString, message);
    Books b;
    // A March record gives the month something to pay, so only the month itself can cause the
    // refusal.
    b.earning(b.ivan, 50, QDate(2024, 3, 1));
    const auto before = b.snapshot();
    // unpayableMonth gives the same answer and message without the database.
    QCOMPARE(unpayableMonth(month, kNow.date()), std::optional<QString>(message));
    QCOMPARE(paySalary(*b.db, b.ivan, month, kUser, kNow).refusal, std::optional<QString>(message));
    QCOMPARE(b.snapshot(), before);
    QVERIFY(!unpayableMonth(kFebruary, kNow.date()));
    // The last month of the year before is paid in January.
    QVERIFY(!unpayableMonth({2023, 12}, QDate(2024, 1, 1)));
}

void TestSalaries::nothingToPayIsRefused() {
    Books b;
    // With no fixed pay and no records, the month has nothing in it.
    b.db->exec("UPDATE clerks SET Pay = 0 WHERE id = :id", {{"id", b.ivan}});
    QVERIFY(!salaryPayable(*b.db, b.ivan, kFebruary));
    const auto before = b.snapshot();
    QCOMPARE(paySalary(*b.db, b.ivan, kFebruary, kUser, kNow).refusal,
             std::optional<QString>(nothingToPayMessage()));
    QCOMPARE(b.snapshot(), before);
    // A record of the month, even without a fixed pay, is something to pay.
    b.earning(b.ivan, 12.5, QDate(2024, 2, 5));
    QVERIFY(salaryPayable(*b.db, b.ivan, kFebruary));
    QVERIFY(!paySalary(*b.db, b.ivan, kFebruary, kUser, kNow).refusal);
    // 12.5 is an exact half and goes down to the even 12.
    QCOMPARE(rows(*b.db, "SELECT percent FROM zaplati"), (QList<QVariantList>{{12}}));
    // An employee who is not in the register.
    QCOMPARE(paySalary(*b.db, 999, kFebruary, kUser, kNow).refusal,
             std::optional<QString>(employeeGoneMessage()));
}

void TestSalaries::figuresChangedSinceTheQuestionAreRefused() {
    Books b;
    b.example();
    // Figures worked out before the change, with earnings of 370.60.
    const SalaryFigures shown = workOutSalary(*b.db, b.ivan, kFebruary);
    // An inspection credited on another workstation before the user answered.
    auto other = b.env.otherWorkstation();
    // An extra 15, dated 28 February and posted through the other connection.
    store::postEarning(*other, {int(b.ivan), 15, "ГТП"}, QDate(2024, 2, 28));
    const auto before = b.snapshot();
    QCOMPARE(paySalary(*b.db, b.ivan, kFebruary, kUser, kNow, shown).refusal,
             std::optional<QString>(salaryChangedMessage()));
    QCOMPARE(b.snapshot(), before);
    // Shown again, the new figures are paid, the new record with them.
    const SalaryFigures now = workOutSalary(*b.db, b.ivan, kFebruary);
    // 370.60 + 15 = 385.60, rounded to 386.
    QCOMPARE(now.earningsWhole, 386);
    QVERIFY(!paySalary(*b.db, b.ivan, kFebruary, kUser, kNow, now).refusal);
    // The new record comes after the other employee's and is paid with the rest of February.
    // March's record stays unpaid.
    QCOMPARE(b.paidFlags(b.ivan), (QList<bool>{true, true, true, false, true}));
}

void TestSalaries::aFailureMidPaymentWritesNothing_data() {
    QTest::addColumn<QString>("trigger");
    // Each row makes a different step of the payment fail: the expense insert, the salary insert,
    // or the update of the paid flags.
    QTest::newRow("the expense") << "BEFORE INSERT ON expenses";
    QTest::newRow("the salary record") << "BEFORE INSERT ON zaplati";
    QTest::newRow("the paid flags") << "BEFORE UPDATE ON paymClerks";
}

void TestSalaries::aFailureMidPaymentWritesNothing() {
    QFETCH(QString, trigger);
    Books b;
    b.example();
    const auto before = b.snapshot();
    testing::refuseWrites(*b.db, "fail", trigger, "disk full");
    try {
        paySalary(*b.db, b.ivan, kFebruary, kUser, kNow);
        QFAIL("the failure did not reach the caller");
    } catch (const DbError& e) {
        QVERIFY2(e.message().contains("disk full"), qPrintable(e.message()));
    }
    // All five tables match the snapshot taken before the payment, whichever step failed, and the
    // month still counts as unpaid.
    QCOMPARE(b.snapshot(), before);
    QVERIFY(!salaryPaid(*b.db, b.ivan, kFebruary));
    // Once the fault is gone the month is paid as a whole.
    testing::dropRefusal(*b.db, "fail", trigger.section(' ', -1));
    QVERIFY(!paySalary(*b.db, b.ivan, kFebruary, kUser, kNow).refusal);
    QCOMPARE(salaryProblems(*b.db), QStringList());
}

void TestSalaries::eachKindOfAmountIsBookedAsItShould_data() {
    QTest::addColumn<PaymentKind>("kind");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("fromTill");
    // Only the advance passes through the till: it is stored negative with a fixed note. A
    // deduction is stored negative and a bonus positive, both with the trimmed typed note.
    QTest::newRow("advance") << PaymentKind::Advance << -100.0 << "Аванс" << true;
    QTest::newRow("deduction") << PaymentKind::Deduction << -100.0 << "Щета" << false;
    QTest::newRow("bonus") << PaymentKind::Bonus << 100.0 << "Щета" << false;
}

void TestSalaries::eachKindOfAmountIsBookedAsItShould() {
    QFETCH(PaymentKind, kind);
    QFETCH(double, stored);
    QFETCH(QString, note);
    QFETCH(bool, fromTill);
    Books b;
    // The advance keeps its own note whatever is typed; the others are trimmed.
    QVERIFY(!addPayment(*b.db, {kind, b.ivan, 100, "  Щета ", kUser}, kNow));
    const auto record =
        rows(*b.db, "SELECT idClerk, data, mesec, godina, suma, notes, noPor, payed "
                    "FROM paymClerks");
    QCOMPARE(record.size(), 1);
    QCOMPARE(record[0][0].toLongLong(), b.ivan);
    QCOMPARE(store::dateFromDb(record[0][1]), kNow.date());
    QCOMPARE(record[0][2].toInt(), 3);
    QCOMPARE(record[0][3].toInt(), 2024);
    QCOMPARE(record[0][4].toDouble(), stored);
    QCOMPARE(record[0][5].toString(), note);
    // A manual amount is tied to no order and starts unpaid.
    QVERIFY(record[0][6].isNull());
    QVERIFY(!store::boolFromDb(record[0][7]));
    if (fromTill) {
        // The advance's till row and expense both name the employee and the month of the entry.
        QCOMPARE(rows(*b.db, "SELECT Suma, idVal, Notes, UserID, Chas FROM kasa"),
                 (QList<QVariantList>{{-100.0, 1, QString("Аванс за Иван Техник - Март 2024"),
                                       kUser, kNow.time().toString("HH:mm:ss")}}));
        QCOMPARE(rows(*b.db, "SELECT t.Type, e.Suma, e.Notes, e.Data FROM expenses e "
                             "JOIN typeexpenses t ON t.id = e.TypeID"),
                 (QList<QVariantList>{{QString("Заплати"), 100.0,
                                       QString("Аванс за Иван Техник - Март 2024"),
                                       QString("2024-03-15")}}));
    } else {
        QCOMPARE(rowCount(*b.db, "kasa"), 0);
        QCOMPARE(rowCount(*b.db, "expenses"), 0);
    }
}

void TestSalaries::badAmountsWriteNothing_data() {
    QTest::addColumn<PaymentKind>("kind");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("field");
    const int amount = int(PaymentRefusal::Field::Amount);
    const int noteField = int(PaymentRefusal::Field::Note);
    // Zero, negative, NaN and amounts under a stotinka all share the positive-amount message.
    QTest::newRow("zero") << PaymentKind::Advance << 0.0 << "" << positiveAmountMessage() << amount;
    QTest::newRow("negative") << PaymentKind::Bonus << -5.0 << "x" << positiveAmountMessage()
                              << amount;
    QTest::newRow("less than a stotinka")
        << PaymentKind::Deduction << 0.004 << "x" << positiveAmountMessage() << amount;
    QTest::newRow("not a number") << PaymentKind::Advance
                                  << std::numeric_limits<double>::quiet_NaN() << ""
                                  << positiveAmountMessage() << amount;
    // 12.345 has a third decimal.
    QTest::newRow("three decimals")
        << PaymentKind::Advance << 12.345 << "" << store::hundredthsMessage() << amount;
    // The range for these amounts starts at 0.01, where a recording's total starts at 0.
    QTest::newRow("beyond the ceiling")
        << PaymentKind::Advance << store::kPriceCeiling + 1 << ""
        << store::amountRangeMessage(0.01, store::kPriceCeiling, store::kLeva) << amount;
    // A deduction or bonus needs a reason, and a note that is blank after trimming counts as none.
    QTest::newRow("deduction without a reason")
        << PaymentKind::Deduction << 10.0 << "   " << reasonMessage() << noteField;
    QTest::newRow("bonus without a reason")
        << PaymentKind::Bonus << 10.0 << "" << reasonMessage() << noteField;
}

void TestSalaries::badAmountsWriteNothing() {
    QFETCH(PaymentKind, kind);
    QFETCH(double, amount);
    QFETCH(QString, note);
    QFETCH(QString, message);
    QFETCH(int, field);
    Books b;
    const auto refusal = addPayment(*b.db, {kind, b.ivan, amount, note, kUser}, kNow);
    QVERIFY(refusal);
    QCOMPARE(refusal->text, message);
    QCOMPARE(int(refusal->field), field);
    // None of the three tables an entry writes to gained a row.
    QCOMPARE(rowCount(*b.db, "paymClerks"), 0);
    QCOMPARE(rowCount(*b.db, "kasa"), 0);
    QCOMPARE(rowCount(*b.db, "expenses"), 0);
}

void TestSalaries::anAmountForAPaidMonthIsRefused() {
    Books b;
    // An advance of 50 on 10 March gives March something to pay.
    b.entry(PaymentKind::Advance, b.ivan, 50, QDateTime(QDate(2024, 3, 10), QTime(8, 0)));
    // March paid on another workstation whose calendar is already in April.
    auto other = b.env.otherWorkstation();
    // March is paid at 8:00 on 1 April, after the month has ended.
    QVERIFY(!paySalary(*other, b.ivan, {2024, 3}, 2, QDateTime(QDate(2024, 4, 1), QTime(8, 0)))
                 .refusal);
    const auto before = b.snapshot();
    for (const PaymentKind kind :
         {PaymentKind::Advance, PaymentKind::Deduction, PaymentKind::Bonus}) {
        // Every kind dated 31 March is refused with the month-paid message and with monthPaid set.
        const auto refusal = addPayment(*b.db, {kind, b.ivan, 20, "x", kUser},
                                        QDateTime(QDate(2024, 3, 31), QTime(23, 0)));
        QVERIFY(refusal);
        QCOMPARE(refusal->text, monthAlreadyPaidMessage());
        QVERIFY(refusal->monthPaid);
    }
    QCOMPARE(b.snapshot(), before);
    // April is open, and so is March of the other employee.
    QVERIFY(!addPayment(*b.db, {PaymentKind::Bonus, b.ivan, 20, "x", kUser},
                        QDateTime(QDate(2024, 4, 2), QTime(8, 0))));
    // The other employee's March is unpaid, so an entry dated kNow is accepted.
    QVERIFY(!addPayment(*b.db, {PaymentKind::Bonus, b.maria, 20, "x", kUser}, kNow));
    // An id that is not in the register is refused with the employee-gone message.
    QCOMPARE(addPayment(*b.db, {PaymentKind::Bonus, 999, 20, "x", kUser}, kNow)->text,
             employeeGoneMessage());
}

// Inside its transaction the entry refuses an amount typed in leva once another workstation has
// moved the books to the euro, writing nothing and naming the currency they are in; typed in
// euro, it is entered.
void TestSalaries::anAmountTypedInLevaIsRefusedOnceTheBooksAreInEuro() {
    Books b;
    auto other = b.env.otherWorkstation();
    // The changeover is made through the other connection, after this one opened.
    builders::euroChangeover(*other);
    const QDateTime now = QDateTime::currentDateTime();
    const auto before = b.snapshot();
    for (const PaymentKind kind :
         {PaymentKind::Advance, PaymentKind::Deduction, PaymentKind::Bonus}) {
        // Every kind tagged with kLeva is refused on the amount field, naming the books' currency.
        const auto refusal = addPayment(*b.db, {kind, b.ivan, 50, "x", kUser, store::kLeva}, now);
        QVERIFY(refusal);
        QCOMPARE(refusal->booksCurrency, std::optional<int>(store::kEur));
        QCOMPARE(refusal->field, PaymentRefusal::Field::Amount);
    }
    QCOMPARE(b.snapshot(), before);
    // 25.56 typed in euro is accepted without a note, and its till row carries the euro currency
    // id.
    QVERIFY(!addPayment(*b.db, {PaymentKind::Advance, b.ivan, 25.56, {}, kUser, store::kEur}, now));
    QCOMPARE(rows(*b.db, "SELECT Suma, idVal FROM kasa"),
             (QList<QVariantList>{{-25.56, store::kEur}}));
}

// A record of the month still in leva (never converted) counts in a salary paid in euro at the
// fixed rate: 100 лв. earned are 51,13 EUR, never 100 EUR.
void TestSalaries::aRecordStillInLevaCountsAtTheFixedRate() {
    Books b;
    // 100 is earned in leva on 10 February, then the books are set to euro from 1 March.
    b.earning(b.ivan, 100, QDate(2024, 2, 10));
    store::setEuroSince(*b.db, QDate(2024, 3, 1));
    const SalaryFigures figures = workOutSalary(*b.db, b.ivan, kFebruary);
    // 100 leva at the fixed rate is 51.13, and the figures come out in euro.
    QCOMPARE(figures.earnings, 51.13);
    QCOMPARE(figures.currency, store::kEur);
    const SalaryPayment paid = paySalary(*b.db, b.ivan, kFebruary, kUser, kNow, figures);
    QVERIFY(!paid.refusal);
    // percent holds 51.13 rounded to 51, while the fixed pay is stored as 800.
    QCOMPARE(rows(*b.db, "SELECT percent, zaplata FROM zaplati"),
             (QList<QVariantList>{{51, 800.0}}));
}

void TestSalaries::theCheckFindsWhatDoesNotAddUp_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("finding");
    // Each row breaks one thing that a correct payment leaves in place, and gives a phrase
    // salaryProblems must report for it.
    QTest::newRow("no cash record") << "DELETE FROM kasa WHERE Suma = -1071"
                                    << "няма запис в касата";
    // A till row of a different amount counts as no till row for the salary.
    QTest::newRow("cash of another amount") << "UPDATE kasa SET Suma = -1070 WHERE Suma = -1071"
                                            << "няма запис в касата";
    QTest::newRow("no expense") << "DELETE FROM expenses WHERE Suma = 1071"
                                << "няма разход „Заплати“";
    // Unflagging the 120 bonus leaves one February record unpaid.
    QTest::newRow("a record left unpaid") << "UPDATE paymClerks SET payed = false WHERE suma = 120"
                                          << "1 записа от месеца не са отбелязани като изплатени";
    // Copies every salary row, so February appears paid twice.
    QTest::newRow("paid twice")
        << "INSERT INTO zaplati (idClerk, data, mesec, godina, minus, percent, zaplata) "
           "SELECT idClerk, data, mesec, godina, minus, percent, zaplata FROM zaplati"
        << "повече от веднъж";
    // 370 against the 371 that the records give.
    QTest::newRow("totals that are not the month's") << "UPDATE zaplati SET percent = 370"
                                                     << "не отговаря на записите";
    // Flags the March earning, in a month that has no salary.
    QTest::newRow("paid without a salary")
        << "UPDATE paymClerks SET payed = true WHERE mesec = 3"
        << "1 записа на Иван Техник за Март 2024 са отбелязани като изплатени";
}

void TestSalaries::theCheckFindsWhatDoesNotAddUp() {
    QFETCH(QString, fault);
    QFETCH(QString, finding);
    Books b;
    b.example();
    // A clean payment comes first, so whatever the check then finds comes only from the fault.
    QVERIFY(!paySalary(*b.db, b.ivan, kFebruary, kUser, kNow).refusal);
    QCOMPARE(salaryProblems(*b.db), QStringList());
    b.db->exec(fault);
    const QStringList problems = salaryProblems(*b.db);
    QVERIFY2(!problems.isEmpty(), qPrintable(fault));
    QVERIFY2(problems.join('\n').contains(finding), qPrintable(problems.join('\n')));
}

QTEST_MAIN(TestSalaries)
#include "test_salaries.moc"
