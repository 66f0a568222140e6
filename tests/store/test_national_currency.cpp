#include "store/currency.h"
#include "store/database.h"
#include "store/national_currency.h"
#include "support/test_environment.h"

#include <QSqlQuery>
#include <QTest>

using namespace store;
using testing::TestEnvironment;

class TestNationalCurrency : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void levaBecomeEuroAtTheFixedRate_data();
    void levaBecomeEuroAtTheFixedRate();
    void theFirstDayInEuroDecidesAndIsReadAfresh();
    void rowsWithoutCodeTakeTheirMarkOrTheirDate();
    void entriesTakeTodaysCurrencyAndTheMarkTheirDateNeeds_data();
    void entriesTakeTodaysCurrencyAndTheMarkTheirDateNeeds();
    void editedRowsKeepTheirCurrencyWhateverTheirNewDate();
    void amountsAsDocumentsPrintThem_data();
    void amountsAsDocumentsPrintThem();
    void totalsOfAListTakeTheCurrencyItsRowsShare();
};

void TestNationalCurrency::levaBecomeEuroAtTheFixedRate_data() {
    QTest::addColumn<double>("leva");
    QTest::addColumn<double>("euro");
    QTest::addColumn<double>("owed");
    QTest::newRow("100 лв.") << 100.0 << 51.13 << 51.13;
    QTest::newRow("one euro") << 1.95583 << 1.0 << 1.0;
    // 0,5113 EUR: half-up keeps 0,51; owed to an employee it is raised for the third decimal.
    QTest::newRow("1 лв.") << 1.0 << 0.51 << 0.52;
    // 10,2207: the third decimal is 0, so nothing is raised.
    QTest::newRow("19,99 лв.") << 19.99 << 10.22 << 10.22;
    // An exact quotient must not be raised by the float's last digit.
    QTest::newRow("exactly 10,22 EUR") << 1.95583 * 10.22 << 10.22 << 10.22;
    QTest::newRow("half a cent rounds up") << 0.00978 << 0.01 << 0.01;
    QTest::newRow("zero") << 0.0 << 0.0 << 0.0;
    // What an employee owes back is rounded half-up, not raised.
    QTest::newRow("advance") << -1.0 << -0.51 << -0.51;
    QTest::newRow("-100 лв.") << -100.0 << -51.13 << -51.13;
}

void TestNationalCurrency::levaBecomeEuroAtTheFixedRate() {
    QFETCH(double, leva);
    QFETCH(double, euro);
    QFETCH(double, owed);
    QCOMPARE(levaToEuro(leva), euro);
    QCOMPARE(levaToEuroOwed(leva), owed);
}

void TestNationalCurrency::theFirstDayInEuroDecidesAndIsReadAfresh() {
    TestEnvironment env;
    auto db = env.newDatabase();
    auto other = env.otherWorkstation();
    const QDate first(2026, 3, 2);
    QCOMPARE(euroSince(*db), std::nullopt);
    QCOMPARE(nationalCurrency(*db, first.addYears(5)), kLeva);

    setEuroSince(*db, first);
    // The other workstation sees it at its next question, without a restart.
    QCOMPARE(euroSince(*other), std::optional<QDate>(first));
    QCOMPARE(nationalCurrency(*other, first.addDays(-1)), kLeva);
    QCOMPARE(nationalCurrency(*other, first), kEur);
    QCOMPARE(nationalCurrency(*other, first.addYears(1)), kEur);
    // Written again, the one row holds the new day.
    setEuroSince(*db, first.addDays(1));
    QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM connect WHERE id = :id"),
                        {{QStringLiteral("id"), kEuroSinceRow}})
                 .toInt(),
             1);
    QCOMPARE(nationalCurrency(*db, first), kLeva);
    QVERIFY_THROWS_EXCEPTION(DbError, setEuroSince(*db, QDate()));
}

// The rows of a table without a currency code: the mark wins, else the date says.
void TestNationalCurrency::rowsWithoutCodeTakeTheirMarkOrTheirDate() {
    TestEnvironment env;
    auto db = env.newDatabase();
    db->exec(QStringLiteral(
        "CREATE TABLE amounts (id INTEGER, Data DATE, Suma DOUBLE PRECISION, natVal INTEGER)"));
    struct Row {
        int id;
        QVariant day;
        double amount;
        QVariant mark;
        int currency; // once the euro came on 1.1.2026
    };
    const QVariant none;
    const QList<Row> rows = {
        {1, QDate(2025, 12, 31), 195.583, none, kLeva}, // the last day in leva
        {2, QDate(2026, 1, 1), 10, none, kEur},         // the first in euro
        {3, QDate(2025, 12, 20), 20, kEur, kEur},       // converted while open
        {4, QDate(2026, 1, 1), 19.5583, kLeva, kLeva},  // written that morning, before it
        {5, none, 5, none, kEur},                       // no date yet: today's
    };
    for (const Row& r : rows)
        db->exec(QStringLiteral("INSERT INTO amounts VALUES (:id, :d, :s, :m)"),
                 {{QStringLiteral("id"), r.id},
                  {QStringLiteral("d"), r.day},
                  {QStringLiteral("s"), r.amount},
                  {QStringLiteral("m"), r.mark}});

    const auto currencies = [&](const std::optional<QDate>& since) {
        QList<int> codes;
        QSqlQuery q = db->exec(QStringLiteral("SELECT %1 FROM amounts ORDER BY id")
                                   .arg(rowCurrencySql(since, "natVal", "Data")));
        while (q.next())
            codes << q.value(0).toInt();
        return codes;
    };
    const auto total = [&](const std::optional<QDate>& since) {
        return db
            ->scalar(QStringLiteral("SELECT round(sum(%1), 2) FROM amounts")
                         .arg(inNationalSql(since, "Suma", "natVal", "Data")))
            .toDouble();
    };
    QList<int> expected;
    for (const Row& r : rows)
        expected << r.currency;
    QCOMPARE(currencies(QDate(2026, 1, 1)), expected);
    // 100 + 10 + 20 + 10 + 5, the leva at the fixed rate.
    QCOMPARE(total(QDate(2026, 1, 1)), 145.0);
    // In leva mode every row is in leva and the total is the plain sum.
    QCOMPARE(currencies(std::nullopt), QList<int>(rows.size(), kLeva));
    QCOMPARE(total(std::nullopt), 250.14);

    // How many rows are in leva, in the same pass.
    const auto inLeva = [&](const std::optional<QDate>& since) {
        return db
            ->scalar(QStringLiteral("SELECT sum(%1) FROM amounts")
                         .arg(inLevaSql(since, "natVal", "Data")))
            .toInt();
    };
    QCOMPARE(inLeva(QDate(2026, 1, 1)), 2);
    QCOMPARE(inLeva(std::nullopt), 5);
}

void TestNationalCurrency::entriesTakeTodaysCurrencyAndTheMarkTheirDateNeeds_data() {
    const QDate first(2026, 3, 2);
    QTest::addColumn<std::optional<QDate>>("since");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("currency");
    QTest::addColumn<std::optional<int>>("mark");
    const std::optional<int> none;
    const std::optional<QDate> levMode;
    QTest::newRow("lev mode, dated back") << levMode << first << first.addDays(5) << kLeva << none;
    QTest::newRow("lev mode, no date") << levMode << QDate() << first << kLeva << none;
    // After the changeover: euro whatever the date, marked where the date says leva.
    QTest::newRow("dated the day before") << std::optional(first) << first.addDays(-1)
                                          << first.addDays(3) << kEur << std::optional(kEur);
    QTest::newRow("dated back on the first day")
        << std::optional(first) << first.addDays(-10) << first << kEur << std::optional(kEur);
    QTest::newRow("dated the first day")
        << std::optional(first) << first << first.addDays(3) << kEur << none;
    QTest::newRow("dated today") << std::optional(first) << first.addDays(3) << first.addDays(3)
                                 << kEur << none;
    QTest::newRow("no date") << std::optional(first) << QDate() << first << kEur << none;
    // A first day still to come: the books are in leva until it, and the date says.
    QTest::newRow("before a coming changeover")
        << std::optional(first) << first.addDays(-3) << first.addDays(-1) << kLeva << none;
    QTest::newRow("dated ahead to a coming changeover")
        << std::optional(first) << first.addDays(1) << first.addDays(-1) << kEur << none;
}

// The one decision every operation that writes such a row asks: the currency of what it enters
// today, and the mark that makes its row read so whatever date it bears.
void TestNationalCurrency::entriesTakeTodaysCurrencyAndTheMarkTheirDateNeeds() {
    QFETCH(std::optional<QDate>, since);
    QFETCH(QDate, day);
    QFETCH(QDate, today);
    QFETCH(int, currency);
    QFETCH(std::optional<int>, mark);
    const EntryCurrency entry = entryCurrency(since, day, today);
    QCOMPARE(entry.code, currency);
    QCOMPARE(entry.mark, mark);
    QCOMPARE(entry.markValue().isNull(), !mark.has_value());

    // Written with its mark, the row reads in the entry's currency, as every reader reads it.
    TestEnvironment env;
    auto db = env.newDatabase();
    if (since)
        setEuroSince(*db, *since);
    db->exec(QStringLiteral("INSERT INTO prihodi (TypeID, Data, Suma, natVal) "
                            "VALUES (1, :d, 10, :mark)"),
             {{QStringLiteral("d"), day.isValid() ? QVariant(day) : QVariant()},
              {QStringLiteral("mark"), entry.markValue()}});
    QCOMPARE(db->scalar(QStringLiteral("SELECT %1 FROM prihodi")
                            .arg(rowCurrencySql(euroSince(*db), "natVal", "Data")))
                 .toInt(),
             currency);
    QCOMPARE(entryCurrency(*db, day, today).mark, mark);
}

// A row changed later keeps the currency its amounts are in: only where its new date would say
// another does it need a mark.
void TestNationalCurrency::editedRowsKeepTheirCurrencyWhateverTheirNewDate() {
    const QDate first(2026, 3, 2);
    QCOMPARE(nationalMarkFor(first, first.addDays(-1), kLeva), std::nullopt);
    QCOMPARE(nationalMarkFor(first, first, kLeva), std::optional(kLeva));
    QCOMPARE(nationalMarkFor(first, QDate(), kLeva), std::optional(kLeva));
    QCOMPARE(nationalMarkFor(first, first.addDays(-1), kEur), std::optional(kEur));
    QCOMPARE(nationalMarkFor(first, first.addDays(1), kEur), std::nullopt);
    QCOMPARE(nationalMarkFor(std::nullopt, first, kLeva), std::nullopt);
}

void TestNationalCurrency::amountsAsDocumentsPrintThem_data() {
    QTest::addColumn<double>("amount");
    QTest::addColumn<int>("currency");
    QTest::addColumn<bool>("levaBeside");
    QTest::addColumn<QString>("printed");
    QTest::newRow("leva") << 472.37 << kLeva << false << "472,37 лв.";
    QTest::newRow("no leva beside leva") << 472.37 << kLeva << true << "472,37 лв.";
    QTest::newRow("euro") << 241.52 << kEur << false << "241,52 EUR";
    QTest::newRow("euro with leva") << 241.52 << kEur << true << "241,52 EUR (472,37 лв.)";
    // The leva of the amount as printed (201,27), not of 201,26666...
    QTest::newRow("leva of the rounded euro")
        << 241.52 / 1.2 << kEur << true << "201,27 EUR (393,65 лв.)";
    QTest::newRow("thousands") << 1234.5 << kEur << true << "1 234,50 EUR (2 414,47 лв.)";
    QTest::newRow("a refund") << -10.0 << kEur << true << "-10,00 EUR (-19,56 лв.)";
    QTest::newRow("dollars stay alone") << 5.0 << kUsd << true << "5,00 USD";
}

void TestNationalCurrency::amountsAsDocumentsPrintThem() {
    QFETCH(double, amount);
    QFETCH(int, currency);
    QFETCH(bool, levaBeside);
    QFETCH(QString, printed);
    QCOMPARE(amountWithCurrency(amount, currency, levaBeside), printed);
}

void TestNationalCurrency::totalsOfAListTakeTheCurrencyItsRowsShare() {
    // All in leva, all in euro, mixed, empty.
    QCOMPARE(totalsCurrency(3, 3, kEur).code, kLeva);
    QVERIFY(!totalsCurrency(3, 3, kEur).mixed);
    QCOMPARE(totalsCurrency(0, 3, kLeva).code, kEur);
    QVERIFY(!totalsCurrency(0, 3, kLeva).mixed);
    QCOMPARE(totalsCurrency(1, 3, kLeva).code, kEur);
    QVERIFY(totalsCurrency(1, 3, kLeva).mixed);
    QCOMPARE(totalsCurrency(0, 0, kEur).code, kEur);
    QCOMPARE(totalsCurrency(0, 0, kLeva).code, kLeva);
    QVERIFY(!totalsCurrency(0, 0, kEur).mixed);
    QCOMPARE(mixedTotalsNote(QDate(2026, 1, 1)),
             QString("Сумите преди 01.01.2026 са в лева; общо в евро по курс 1,95583."));
    // Between the two at the fixed rate, to the cent.
    QCOMPARE(atFixedRate(100, kLeva, kEur), 51.13);
    QCOMPARE(atFixedRate(51.13, kEur, kLeva), 100.0);
    QCOMPARE(atFixedRate(12.345, kEur, kEur), 12.345);
    QCOMPARE(euroToLeva(1), 1.96);
}

QTEST_MAIN(TestNationalCurrency)
#include "test_national_currency.moc"
