#include "store/currency.h"
#include "store/national_currency.h"
#include "store/sql_values.h"
#include "support/test_environment.h"

#include <QTest>
#include <limits>

using namespace store;
using testing::TestEnvironment;

class TestCurrency : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void codesHaveTheirTexts_data();
    void codesHaveTheirTexts();
    void conversionGoesThroughLeva_data();
    void conversionGoesThroughLeva();
    void conversionRefusesUnknownCodesAndMissingRates();
    void rateRowsAreFoundByDate();
    void proposalsAreDefaultsThenTheLatestRow();
    void rowsWithoutPositiveRatesAreRefused_data();
    void rowsWithoutPositiveRatesAreRefused();
    void aDateHasOneRateRow();
    void onceTheEuroIsNationalTheRatesAreInEuro_data();
    void onceTheEuroIsNationalTheRatesAreInEuro();
    void rateRowsKnowTheNationalCurrencyOfTheirDate();
    void theNationalCurrencyIsOfferedFirst();
};

void TestCurrency::codesHaveTheirTexts_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("leva") << 1 << "лв.";
    QTest::newRow("dollars") << 2 << "USD";
    QTest::newRow("euros") << 3 << "EUR";
    QTest::newRow("none") << 0 << "";
    QTest::newRow("four") << 4 << "";
}

void TestCurrency::codesHaveTheirTexts() {
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(currencyText(code), text);
    QCOMPARE(isCurrencyCode(code), !text.isEmpty());
}

void TestCurrency::conversionGoesThroughLeva_data() {
    QTest::addColumn<double>("amount");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<double>("expected");
    // 1 USD = 1.8 leva, 1 EUR = 1.95583 leva.
    QTest::newRow("leva stay") << 12.5 << 1 << 1 << 12.5;
    QTest::newRow("dollars to leva") << 10.0 << 2 << 1 << 18.0;
    QTest::newRow("euros to leva") << 100.0 << 3 << 1 << 195.583;
    QTest::newRow("leva to dollars") << 18.0 << 1 << 2 << 10.0;
    QTest::newRow("leva to euros") << 195.583 << 1 << 3 << 100.0;
    QTest::newRow("dollars to euros") << 195.583 << 2 << 3 << 180.0;
    QTest::newRow("negative amount") << -9.0 << 2 << 1 << -16.2;
}

void TestCurrency::conversionGoesThroughLeva() {
    QFETCH(double, amount);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(double, expected);
    const Rates rates{QDate(2024, 3, 5), 1.8, 1.95583};
    QVERIFY(qAbs(convert(amount, from, to, rates) - expected) < 1e-9);
    if (to == kLeva)
        QVERIFY(qAbs(toNational(amount, from, rates) - expected) < 1e-9);
    if (from == kLeva)
        QVERIFY(qAbs(fromNational(amount, to, rates) - expected) < 1e-9);
    // And back again.
    QVERIFY(qAbs(convert(expected, to, from, rates) - amount) < 1e-9);
}

void TestCurrency::conversionRefusesUnknownCodesAndMissingRates() {
    const Rates rates{QDate(2024, 3, 5), 1.8, 1.95583};
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, toNational(1, 4, rates));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, fromNational(1, 0, rates));
    // No rate row read yet: leva still work, foreign amounts are not divided by zero.
    const Rates none{};
    QCOMPARE(toNational(5, kLeva, none), 5.0);
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, fromNational(5, kUsd, none));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, toNational(5, kEur, none));
}

void TestCurrency::rateRowsAreFoundByDate() {
    TestEnvironment env;
    auto db = env.newDatabase();
    QVERIFY(!ratesOf(*db, QDate(2024, 3, 5)));
    QVERIFY(!latestRates(*db));
    addRates(*db, {QDate(2024, 3, 6), 1.81, 1.95583});
    addRates(*db, {QDate(2024, 3, 4), 1.79, 1.95583});
    addRates(*db, {QDate(2024, 3, 5), 1.8, 1.96});
    const auto row = ratesOf(*db, QDate(2024, 3, 5));
    QVERIFY(row);
    QCOMPARE(row->date, QDate(2024, 3, 5));
    QCOMPARE(row->usd, 1.8);
    QCOMPARE(row->eur, 1.96);
    QVERIFY(!ratesOf(*db, QDate(2024, 3, 7)));
    QCOMPARE(latestRates(*db)->date, QDate(2024, 3, 6));
}

void TestCurrency::proposalsAreDefaultsThenTheLatestRow() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const QDate day(2024, 3, 8);
    Rates proposal = proposedRates(*db, day);
    QCOMPARE(proposal.date, day);
    QCOMPARE(proposal.usd, 1.7);
    QCOMPARE(proposal.eur, 1.95583); // fixed by law
    addRates(*db, {QDate(2024, 3, 6), 1.85, 1.95583});
    addRates(*db, {QDate(2024, 3, 1), 1.6, 1.9}); // added later, but an older date
    proposal = proposedRates(*db, day);
    QCOMPARE(proposal.date, day);
    QCOMPARE(proposal.usd, 1.85);
    QCOMPARE(proposal.eur, 1.95583);
}

void TestCurrency::rowsWithoutPositiveRatesAreRefused_data() {
    QTest::addColumn<double>("usd");
    QTest::addColumn<double>("eur");
    QTest::newRow("dollar 0") << 0.0 << 1.95583;
    QTest::newRow("euro 0") << 1.8 << 0.0;
    QTest::newRow("dollar negative") << -1.8 << 1.95583;
    QTest::newRow("euro negative") << 1.8 << -0.01;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 1.9;
    QTest::newRow("infinite") << 1.8 << std::numeric_limits<double>::infinity();
}

void TestCurrency::rowsWithoutPositiveRatesAreRefused() {
    QFETCH(double, usd);
    QFETCH(double, eur);
    TestEnvironment env;
    auto db = env.newDatabase();
    QVERIFY_THROWS_EXCEPTION(RateError, addRates(*db, {QDate(2024, 3, 5), usd, eur}));
    QCOMPARE(db->scalar("SELECT count(*) FROM valcourse").toInt(), 0);
}

void TestCurrency::aDateHasOneRateRow() {
    TestEnvironment env;
    auto db = env.newDatabase();
    addRates(*db, {QDate(2024, 3, 5), 1.8, 1.95583});
    QVERIFY_THROWS_EXCEPTION(DbError, addRates(*db, {QDate(2024, 3, 5), 1.9, 2.0}));
    QCOMPARE(db->scalar("SELECT count(*) FROM valcourse").toInt(), 1);
    QCOMPARE(ratesOf(*db, QDate(2024, 3, 5))->usd, 1.8);
}

void TestCurrency::onceTheEuroIsNationalTheRatesAreInEuro_data() {
    QTest::addColumn<double>("amount");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<double>("expected");
    // 1 USD = 0.9 EUR; the lev is fixed at 1.95583 for one euro.
    QTest::newRow("euro stay") << 12.5 << 3 << 3 << 12.5;
    QTest::newRow("dollars to euro") << 10.0 << 2 << 3 << 9.0;
    QTest::newRow("leva to euro") << 195.583 << 1 << 3 << 100.0;
    QTest::newRow("euro to leva") << 100.0 << 3 << 1 << 195.583;
    QTest::newRow("dollars to leva") << 10.0 << 2 << 1 << 17.60247;
}

void TestCurrency::onceTheEuroIsNationalTheRatesAreInEuro() {
    QFETCH(double, amount);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(double, expected);
    // The euro column of such a row is 1, but even another number is not read: the euro is 1.
    const Rates rates{QDate(2026, 3, 5), 0.9, 7.0, kEur};
    QCOMPARE(rates.rate(kEur), 1.0);
    QCOMPARE(rates.rate(kLeva), 1 / kLevaPerEuro);
    QCOMPARE(rates.rate(kUsd), 0.9);
    QVERIFY(qAbs(convert(amount, from, to, rates) - expected) < 1e-9);
    QVERIFY(qAbs(fromNational(toNational(amount, from, rates), to, rates) - expected) < 1e-9);
    // Without a row the lev and the euro still convert; the dollar does not.
    const Rates fixed{QDate(2026, 3, 5), 0, 0, kEur};
    QVERIFY(qAbs(convert(195.583, kLeva, kEur, fixed) - 100.0) < 1e-9);
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, convert(1, kUsd, kEur, fixed));
    QVERIFY(!needsRateRow(kLeva, kEur));
    QVERIFY(!needsRateRow(kEur, kEur));
    QVERIFY(needsRateRow(kUsd, kEur));
    QVERIFY(needsRateRow(kEur, kLeva));
}

// Rows before the euro are in leva, rows from its first day in euro; proposals bring the
// latest dollar across the changeover at the fixed rate.
void TestCurrency::rateRowsKnowTheNationalCurrencyOfTheirDate() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const QDate first(2026, 3, 2);
    setEuroSince(*db, first);
    QCOMPARE(proposedRates(*db, first).usd, 0.869196); // 1,70 лв. on an empty table
    QCOMPARE(proposedRates(*db, first).eur, 1.0);
    QCOMPARE(proposedRates(*db, first.addDays(-1)).usd, 1.7);
    QCOMPARE(proposedRates(*db, first.addDays(-1)).eur, kLevaPerEuro);

    addRates(*db, {first.addDays(-1), 1.8, 1.95583});
    addRates(*db, {first, 0.92, 1.95583}); // the euro of a day in euro is stored as 1
    const auto before = ratesOf(*db, first.addDays(-1));
    const auto from = ratesOf(*db, first);
    QVERIFY(before && from);
    QCOMPARE(before->national, kLeva);
    QCOMPARE(before->eur, 1.95583);
    QCOMPARE(from->national, kEur);
    QCOMPARE(from->eur, 1.0);
    QCOMPARE(from->rate(kLeva), 1 / kLevaPerEuro);
    QCOMPARE(latestRates(*db)->national, kEur);
    // A day in euro has no euro rate to get wrong: only the dollar is checked.
    QVERIFY_THROWS_EXCEPTION(RateError, addRates(*db, {first.addDays(1), 0, 1}));
    addRates(*db, {first.addDays(1), 0.93, 0});
    QCOMPARE(ratesOf(*db, first.addDays(1))->eur, 1.0);

    const Rates after = proposedRates(*db, first.addDays(5));
    QCOMPARE(after.usd, 0.93);
    QCOMPARE(after.eur, 1.0);
    QCOMPARE(after.national, kEur);
    // A rate asked for a day before the euro (a delivery dated back) is proposed in leva.
    const Rates back = proposedRates(*db, first.addDays(-3));
    QCOMPARE(back.usd, 1.818922); // 0,93 EUR
    QCOMPARE(back.eur, kLevaPerEuro);
    QCOMPARE(back.national, kLeva);
    QCOMPARE(fixedRates(*db, first).national, kEur);
    QCOMPARE(fixedRates(*db, first.addDays(-1)).national, kLeva);
}

void TestCurrency::theNationalCurrencyIsOfferedFirst() {
    QCOMPARE(currenciesOfferedWith(kLeva), (QList<int>{kLeva, kUsd, kEur}));
    QCOMPARE(currenciesOfferedWith(kEur), (QList<int>{kEur, kUsd}));
    TestEnvironment env;
    auto db = env.newDatabase();
    const QDate first(2026, 3, 2);
    QCOMPARE(currenciesOffered(*db, first), (QList<int>{kLeva, kUsd, kEur}));
    setEuroSince(*db, first);
    QCOMPARE(currenciesOffered(*db, first.addDays(-1)), (QList<int>{kLeva, kUsd, kEur}));
    QCOMPARE(currenciesOffered(*db, first), (QList<int>{kEur, kUsd}));

    // What is offered keeps its amount; leva, no longer offered, become euro to the cent.
    struct Case {
        double amount;
        int currency;
        QDate day;
        double offered;
        int offeredCurrency;
    };
    const QList<Case> cases = {
        {195.58, kLeva, first, 100.0, kEur},
        {10, kUsd, first, 10, kUsd},
        {10, kEur, first, 10, kEur},
        {10, 0, first, 10, kEur}, // no currency of its own
        {10, kLeva, first.addDays(-1), 10, kLeva},
        {10, 0, first.addDays(-1), 10, kLeva},
    };
    for (const Case& c : cases) {
        const OfferedAmount offered = offeredAmount(*db, c.amount, c.currency, c.day);
        QCOMPARE(offered.amount, c.offered);
        QCOMPARE(offered.currency, c.offeredCurrency);
    }
}

QTEST_MAIN(TestCurrency)
#include "test_currency.moc"
