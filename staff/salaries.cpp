/*
 * Works out, pays and audits monthly salaries. monthTotals adds up an employee's paymClerks
 * records for a year and month in cents, positives as earnings and negatives as deductions, and
 * reads the fixed Pay from clerks; workOutSalary, salaryPayable, paySalary and salaryRecords all
 * rely on it. paySalary, in one transaction, refuses a gone employee, a current or future month, a
 * month already paid, nothing to pay or figures changed since they were confirmed; otherwise it
 * posts the salary as cash out and as an expense, inserts a zaplati row and marks the counted
 * records payed. salaryProblems matches zaplati against kasa, expenses and paymClerks by date,
 * note and amount in cents and lists each mismatch as text.
 */
#include "staff/salaries.h"

#include "store/currency.h"
#include "store/database.h"
#include "store/ledger.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "store/sql_helpers.h"
#include "store/sql_values.h"
#include "store/transaction.h"

#include <QHash>
#include <QSqlQuery>
#include <cmath>

namespace staff {

namespace {

// llround rather than a cast, so a product like 1998.9999… becomes 1999 and not 1998.
qint64 cents(double amount) {
    return std::llround(store::roundMoney(amount) * 100.0);
}

double fromCents(qint64 value) {
    return store::roundMoney(double(value) / 100.0);
}

// The :c, :y and :m binds shared by the queries that pick one employee's month.
store::Binds keyBinds(qint64 clerkId, const SalaryMonth& month) {
    return {{QStringLiteral("c"), clerkId},
            {QStringLiteral("y"), month.year},
            {QStringLiteral("m"), month.month}};
}

// recordIds keeps exactly the records that were summed, so paySalary marks those and no others.
struct MonthTotals {
    SalaryFigures figures;
    QList<qint64> recordIds;
};

// Added up in cents, so that many small amounts do not drift; each record in `currency`.
MonthTotals monthTotals(store::Database& db, qint64 clerkId, const SalaryMonth& month,
                        int currency) {
    MonthTotals totals;
    // Besides suma, the query yields a currency value worked out from the record's mark and date;
    // moneyFromDb combines them.
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT id, %1 FROM paymClerks "
                               "WHERE idClerk = :c AND godina = :y AND mesec = :m")
                    .arg(store::withCurrencySql(store::euroSince(db), QStringLiteral("suma"),
                                                store::kNationalMark, QStringLiteral("data"))),
                keyBinds(clerkId, month));
    qint64 earned = 0;
    qint64 deducted = 0;
    while (q.next()) {
        totals.recordIds.append(q.value(0).toLongLong());
        // Each record is converted into the target currency before rounding to cents, so records
        // on both sides of a currency change add up in one currency.
        const qint64 amount = cents(store::moneyFromDb(q.value(1), q.value(2)).in(currency));
        // The sign decides the bucket: records 100, 50.50 and -20 give earned 15050 and deducted
        // 2000 cents.
        if (amount >= 0)
            earned += amount;
        else
            deducted -= amount;
    }
    SalaryFigures& f = totals.figures;
    f.currency = currency;
    f.records = int(totals.recordIds.size());
    f.earnings = fromCents(earned);
    f.earningsWhole = wholeLeva(f.earnings);
    f.deductions = fromCents(deducted);
    f.pay = store::roundMoney(store::amountFromDb(db.scalar(
        QStringLiteral("SELECT Pay FROM clerks WHERE id = :c"), {{QStringLiteral("c"), clerkId}})));
    return totals;
}

QString employeeNameOf(store::Database& db, qint64 clerkId) {
    return db
        .scalar(QStringLiteral("SELECT Name FROM clerks WHERE id = :c"),
                {{QStringLiteral("c"), clerkId}})
        .toString();
}

QString cashNote(const QString& name, const SalaryMonth& month) {
    return QStringLiteral("Заплата - %1 - %2").arg(name, monthText(month));
}

QString expenseNote(const QString& name, const SalaryMonth& month) {
    return QStringLiteral("%1 - %2").arg(name, monthText(month));
}

SalaryRecord recordFrom(const QSqlQuery& q) {
    SalaryRecord r;
    r.id = q.value(0).toLongLong();
    r.clerkId = q.value(1).toLongLong();
    r.clerkName = q.value(2).toString();
    r.date = store::dateFromDb(q.value(3));
    r.month = {q.value(4).toInt(), q.value(5).toInt()};
    r.deductions = store::amountFromDb(q.value(6));
    r.earnings = q.value(7).toInt();
    r.pay = store::amountFromDb(q.value(8));
    r.currency = q.value(9).toInt();
    return r;
}

QString salarySelect(store::Database& db) {
    return QStringLiteral("SELECT z.id, z.idClerk, c.Name, z.data, z.godina, z.mesec, z.minus, "
                          "z.percent, z.zaplata, %1 "
                          "FROM zaplati z LEFT JOIN clerks c ON c.id = z.idClerk ")
        .arg(store::rowCurrencySql(store::euroSince(db), QStringLiteral("z.natVal"),
                                   QStringLiteral("z.data")));
}

} // namespace

// Rounds to whole units, half to even on the magnitude, then restores the sign: 12.50 gives 12,
// 13.50 gives 14, 12.51 gives 13, -13.50 gives -14.
int wholeLeva(double amount) {
    const qint64 all = cents(amount);
    const qint64 magnitude = all < 0 ? -all : all;
    qint64 whole = magnitude / 100;
    const qint64 rest = magnitude % 100;
    if (rest > 50 || (rest == 50 && whole % 2 == 1))
        ++whole;
    return int(all < 0 ? -whole : whole);
}

// Uses the rounded earningsWhole: earnings 150.50 become 150, so with pay 800 and deductions 20
// the total is 930.
double SalaryFigures::total() const {
    return store::roundMoney(earningsWhole + pay - deductions);
}

// Uses the stored earnings, which paySalary writes from earningsWhole, so it gives the amount that
// was paid.
double SalaryRecord::total() const {
    return store::roundMoney(earnings + pay - deductions);
}

SalaryFigures workOutSalary(store::Database& db, qint64 clerkId, const SalaryMonth& month) {
    // Figures in the national currency; paySalary recomputes them in the entry currency of the
    // payment day.
    return monthTotals(db, clerkId, month, store::nationalCurrency(db)).figures;
}

QString currentMonthMessage() {
    return QStringLiteral("Не можете да плащате преди да е приключил текущия месец");
}

QString futureMonthMessage() {
    return QStringLiteral("Не можете да плащате за бъдещ период");
}

// Only a month before the one holding today can be paid; today's month and any later month are
// refused with their own messages.
std::optional<QString> unpayableMonth(const SalaryMonth& month, const QDate& today) {
    const SalaryMonth current = SalaryMonth::of(today);
    if (month == current)
        return currentMonthMessage();
    if (month > current)
        return futureMonthMessage();
    return std::nullopt;
}

QString notInstalledPreviousMonthMessage() {
    return QStringLiteral("Програмата не е била нсталирана предния месец");
}

QString notInstalledChosenMonthMessage() {
    return QStringLiteral("Програмата не е била нсталирана за избрания месец");
}

// The first month itself is not before it, so it passes.
bool beforeFirstMonth(const SalaryMonth& month, const SalaryMonth& firstMonth) {
    return month < firstMonth;
}

QString salaryAlreadyPaidMessage(const QString& name, const SalaryMonth& month) {
    return QStringLiteral("Заплатата на %1 за %2 вече е изплатена!").arg(name, monthText(month));
}

QString nothingToPayMessage() {
    return QStringLiteral("За избрания месец служителят няма нито заработки, нито заплата.");
}

QString salaryChangedMessage() {
    return QStringLiteral("Сумите на служителя за месеца междувременно са променени (на друго "
                          "работно място).\nПрегледайте ги и платете отново.");
}

QString payQuestion() {
    return QStringLiteral("Желаете ли да изплатите заплатата сега?");
}

// The same paid and nothing-to-pay conditions paySalary refuses on, checked outside a transaction.
bool salaryPayable(store::Database& db, qint64 clerkId, const SalaryMonth& month) {
    if (salaryPaid(db, clerkId, month))
        return false;
    const SalaryFigures figures = workOutSalary(db, clerkId, month);
    return figures.records > 0 || figures.pay != 0;
}

SalaryPayment paySalary(store::Database& db, qint64 clerkId, const SalaryMonth& month, int userId,
                        const QDateTime& now, const std::optional<SalaryFigures>& confirmed) {
    SalaryPayment result;
    store::Transaction tx(db);
    // Checked first, inside the transaction, so the employee cannot be removed elsewhere between
    // the checks and the writes.
    if (!holdEmployee(db, clerkId)) {
        result.refusal = employeeGoneMessage();
        return result;
    }
    if (auto refusal = unpayableMonth(month, now.date())) {
        result.refusal = refusal;
        return result;
    }
    const QString name = employeeNameOf(db, clerkId);
    // Read after taking the employee: a payment a moment ago elsewhere is seen here.
    if (salaryPaid(db, clerkId, month)) {
        result.refusal = salaryAlreadyPaidMessage(name, month);
        return result;
    }
    // The totals are worked out in this currency, so the cash entry, expense and zaplati row all
    // hold amounts in it.
    const store::EntryCurrency entry = store::entryCurrency(db, now.date());
    const MonthTotals totals = monthTotals(db, clerkId, month, entry.code);
    result.figures = totals.figures;
    // No records and no fixed pay leaves nothing to pay; records that cancel out to 0 still count
    // as something.
    if (totals.figures.records == 0 && totals.figures.pay == 0) {
        result.refusal = nothingToPayMessage();
        return result;
    }
    // The user's figures are compared with a fresh count; any difference, such as a record added
    // elsewhere, refuses.
    if (confirmed && *confirmed != totals.figures) {
        result.refusal = salaryChangedMessage();
        return result;
    }

    const double salary = totals.figures.total();
    // Cash goes out as a negative amount; salaryProblems looks the entry up with the sign
    // reversed.
    store::postCash(db, {-salary, entry.code, cashNote(name, month), userId}, now);
    store::postExpense(db, salaryExpenseType(), salary, expenseNote(name, month), now.date());
    store::Binds binds = keyBinds(clerkId, month);
    binds.insert(QStringLiteral("d"), now.date());
    binds.insert(QStringLiteral("minus"), totals.figures.deductions);
    binds.insert(QStringLiteral("percent"), totals.figures.earningsWhole);
    binds.insert(QStringLiteral("pay"), totals.figures.pay);
    // natVal stores the entry currency's mark, which salarySelect turns back into the record's
    // currency.
    binds.insert(QStringLiteral("mark"), entry.markValue());
    result.salaryId = store::insertAndGetId(
        db, QStringLiteral("zaplati"), QStringLiteral("id"),
        QStringLiteral(
            "INSERT INTO zaplati (idClerk, data, mesec, godina, minus, percent, zaplata, natVal) "
            "VALUES (:c, :d, :m, :y, :minus, :percent, :pay, :mark)"),
        binds);
    // Exactly the records counted; one entered elsewhere after the count stays for the check.
    for (const qint64 id : totals.recordIds)
        db.exec(QStringLiteral("UPDATE paymClerks SET payed = :t WHERE id = :id"),
                {{QStringLiteral("t"), true}, {QStringLiteral("id"), id}});
    // Every earlier return leaves the transaction uncommitted, so a refusal writes nothing.
    tx.commit();
    return result;
}

QList<SalaryRecord> salaryRecords(store::Database& db, qint64 clerkId, const SalaryMonth& month) {
    QSqlQuery q =
        db.exec(salarySelect(db) + QStringLiteral("WHERE z.idClerk = :c AND z.godina = :y "
                                                  "AND z.mesec = :m ORDER BY z.id"),
                keyBinds(clerkId, month));
    QList<SalaryRecord> list;
    while (q.next())
        list.append(recordFrom(q));
    // Finished before monthTotals runs its own queries for each record.
    q.finish();
    for (SalaryRecord& r : list)
        r.earnedToTheCent = monthTotals(db, clerkId, month, r.currency).figures.earnings;
    return list;
}

QList<SalaryRecord> allSalaryRecords(store::Database& db) {
    QSqlQuery q =
        db.exec(salarySelect(db) + QStringLiteral("ORDER BY z.godina, z.mesec, c.Name, z.id"));
    QList<SalaryRecord> list;
    while (q.next())
        list.append(recordFrom(q));
    return list;
}

QStringList salaryProblems(store::Database& db) {
    QStringList problems;
    const auto entryKey = [](const QDate& day, const QString& note, qint64 amount) {
        return day.toString(Qt::ISODate) + QLatin1Char('|') + note + QLatin1Char('|') +
               QString::number(amount);
    };

    // The salaries' cash and expense records, by date, note and amount; the cash also by
    // currency, which is the salary's own (that of its day, or its mark).
    QHash<QString, int> cash;
    // Only kasa rows whose note starts with "Заплата - ", compared without regard to letter case.
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT Data, Notes, Suma, idVal FROM kasa WHERE %1")
            .arg(db.dialect().caseInsensitiveLike(QStringLiteral("Notes"), QStringLiteral(":p"))),
        {{QStringLiteral("p"), store::literalPrefixPattern(QStringLiteral("Заплата - "))}});
    while (q.next())
        ++cash[entryKey(store::dateFromDb(q.value(0)), q.value(1).toString(),
                        cents(store::amountFromDb(q.value(2)))) +
               QLatin1Char('|') + q.value(3).toString()];
    QHash<QString, int> expenses;
    q = db.exec(QStringLiteral("SELECT e.Data, e.Notes, e.Suma FROM expenses e "
                               "JOIN typeexpenses t ON t.id = e.TypeID WHERE t.Type = :type"),
                {{QStringLiteral("type"), salaryExpenseType()}});
    while (q.next())
        ++expenses[entryKey(store::dateFromDb(q.value(0)), q.value(1).toString(),
                            cents(store::amountFromDb(q.value(2))))];

    // Every employee's months: earned, deducted, unpaid and paid records.
    struct Month {
        QString name;
        SalaryMonth month;
        qint64 earned = 0;
        qint64 deducted = 0;
        int unpaid = 0;
        int paid = 0;
    };
    QHash<QString, Month> months;
    const auto monthKey = [](qint64 clerk, const SalaryMonth& m) {
        return QStringLiteral("%1|%2|%3").arg(clerk).arg(m.year).arg(m.month);
    };
    // These amounts are read as stored, without conversion into another currency.
    q = db.exec(QStringLiteral("SELECT p.idClerk, p.godina, p.mesec, p.suma, p.payed, c.Name "
                               "FROM paymClerks p LEFT JOIN clerks c ON c.id = p.idClerk"));
    while (q.next()) {
        const SalaryMonth month{q.value(1).toInt(), q.value(2).toInt()};
        Month& m = months[monthKey(q.value(0).toLongLong(), month)];
        m.name = q.value(5).toString();
        m.month = month;
        const qint64 amount = cents(store::amountFromDb(q.value(3)));
        if (amount >= 0)
            m.earned += amount;
        else
            m.deducted -= amount;
        if (store::boolFromDb(q.value(4)))
            ++m.paid;
        else
            ++m.unpaid;
    }

    QHash<QString, int> salariesOfMonth;
    for (const SalaryRecord& s : allSalaryRecords(db)) {
        const QString who =
            QStringLiteral("%1 за %2 (запис %3)").arg(s.clerkName, monthText(s.month)).arg(s.id);
        const QString key = monthKey(s.clerkId, s.month);
        // Reported when a second salary for the same employee and month appears; a third adds no
        // further line.
        if (++salariesOfMonth[key] == 2)
            problems << QStringLiteral("Заплатата на %1 е изплатена повече от веднъж.").arg(who);
        const qint64 paid = cents(s.total());
        // Each salary uses up one matching cash and one matching expense entry, so two identical
        // salaries need two of each.
        const QString cashKey = entryKey(s.date, cashNote(s.clerkName, s.month), -paid) +
                                QLatin1Char('|') + QString::number(s.currency);
        if (cash.value(cashKey) > 0)
            --cash[cashKey];
        else
            problems << QStringLiteral("Заплатата на %1 няма запис в касата.").arg(who);
        const QString expenseKey = entryKey(s.date, expenseNote(s.clerkName, s.month), paid);
        if (expenses.value(expenseKey) > 0)
            --expenses[expenseKey];
        else
            problems << QStringLiteral("Заплатата на %1 няма разход „Заплати“.").arg(who);
        const Month m = months.value(key);
        if (m.unpaid > 0)
            problems << QStringLiteral("Заплатата на %1 е изплатена, но %2 записа от месеца не са "
                                       "отбелязани като изплатени.")
                            .arg(who)
                            .arg(m.unpaid);
        // Compares the whole-unit earnings and the cents of deductions with what the month's
        // records add up to now.
        if (wholeLeva(fromCents(m.earned)) != s.earnings || cents(s.deductions) != m.deducted)
            problems
                << QStringLiteral("Заплатата на %1 не отговаря на записите от месеца.").arg(who);
    }
    // Months with records marked payed but no salary row.
    for (auto it = months.cbegin(); it != months.cend(); ++it) {
        if (it.value().paid > 0 && !salariesOfMonth.contains(it.key()))
            problems << QStringLiteral("%1 записа на %2 за %3 са отбелязани като изплатени, а "
                                       "заплатата за месеца не е изплатена.")
                            .arg(it.value().paid)
                            .arg(it.value().name, monthText(it.value().month));
    }
    return problems;
}

} // namespace staff
