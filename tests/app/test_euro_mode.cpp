/*
 * Checks how the program behaves when the national currency changes from leva to euro from a given
 * day, set with store::setEuroSince. Workshop builds a fresh database with a technician, a client
 * firm and a session, switched to euro from today when asked. Its helpers drive orders, warranty
 * claims, consignment intake and second-hand sales through the domain functions. The tests then
 * read the Suma and idVal columns of the ledgers directly, run the consistency checks, compute
 * line prices, or open windows and scan their texts and currency combo boxes. In the mixed test,
 * setEuroSince is called only after yesterday's operations, so those stay in leva while today's
 * are in euro.
 */
#include "finance/accounts_window.h"
#include "finance/cash_book_window.h"
#include "finance/income_expense.h"
#include "finance/income_expense_window.h"
#include "orders/contract_dialog.h"
#include "orders/order_report_window.h"
#include "orders/service_contracts.h"
#include "orders/warranty_claim_dialog.h"
#include "orders/warranty_settlement_dialog.h"
#include "orders/warranty_settlements.h"
#include "sales/counter_sale_window.h"
#include "sales/goods_receipt_window.h"
#include "sales/sale_return.h"
#include "secondhand/consignment.h"
#include "secondhand/consignment_check.h"
#include "secondhand/consignment_list.h"
#include "secondhand/intake_dialog.h"
#include "secondhand/payout_dialog.h"
#include "secondhand/prices_dialog.h"
#include "secondhand/sale_window.h"
#include "shell/business_settings.h"
#include "shell/settings_dialog.h"
#include "staff/earnings.h"
#include "staff/employee_dialog.h"
#include "staff/employees_window.h"
#include "staff/payment_entry_dialog.h"
#include "staff/quick_service_catalogue_window.h"
#include "staff/quick_services.h"
#include "staff/quick_services_window.h"
#include "staff/salaries.h"
#include "staff/salary_window.h"
#include "staff/tools_window.h"
#include "store/currency.h"
#include "store/database.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "support/builders.h"
#include "support/table_reading.h"
#include "support/test_environment.h"
#include "vehicles/inspection_dialog.h"
#include "vehicles/inspections.h"
#include "warehouse/delivery.h"
#include "warehouse/delivery_line_dialog.h"
#include "warehouse/delivery_return_window.h"
#include "warehouse/delivery_window.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTest>
#include <functional>
#include <memory>

using store::kEur;
using store::kLeva;
using testing::TestEnvironment;

namespace {

// Fixed once when the program starts, so every posting in a run shares one instant and one day,
// and setEuroSince(kToday) matches the day of the postings.
const QDateTime kNow = QDateTime::currentDateTime();
const QDate kToday = kNow.date();

// A workshop with a technician paid by the month, a client firm and the owner's data; in euro
// from today when asked, as right after a changeover or on a file made in euro.
struct Workshop {
    // Declared before db so it is constructed first, since db's initialiser calls
    // env.newDatabase(). It is destroyed after db for the same reason.
    TestEnvironment env;
    std::unique_ptr<store::Database> db;
    shell::Session session;
    bool inEuro;
    qint64 technician = 0;
    qint64 firm = 0;

    // The euro switch comes before the session is built, so the session is taken from a database
    // that is already in euro.
    explicit Workshop(bool euro) : db(env.newDatabase()), inEuro(euro) {
        technician = builders::employee(*db, {.pay = 1000});
        firm = builders::client(*db, {.name = QStringLiteral("Транс ООД")});
        if (inEuro)
            store::setEuroSince(*db, kToday);
        session = builders::session(*db);
    }

    // The idVal that every record of this workshop is expected to carry.
    int national() const { return inEuro ? kEur : kLeva; }

    // The last record of a ledger: its amount and currency.
    QVariantList lastRecord(const QString& table) {
        // Ordered by id, newest first, so the first row is the latest record. An empty ledger
        // gives an empty list, which then fails any comparison with an expected record.
        const auto all = testing::rows(
            *db, QStringLiteral("SELECT Suma, idVal FROM %1 ORDER BY id DESC").arg(table));
        return all.isEmpty() ? QVariantList{} : all.first();
    }
    // Counts pech rows whose idVal differs from the given currency. The postings test requires
    // zero.
    int profitRowsNotIn(int currency) {
        return db
            ->scalar(QStringLiteral("SELECT count(*) FROM pech WHERE idVal <> :v"),
                     {{QStringLiteral("v"), currency}})
            .toInt();
    }

    // A repair reported ready: labour 60 (24 of it the technician's) and a fee of 10.
    qint64 readyOrder(qint64 id, const QString& client = QStringLiteral("Иван Петров")) {
        builders::order(*db, {.id = id, .client = client});
        builders::labourLine(*db, id,
                             {.clientPrice = 60, .technicianAmount = 24, .technician = technician});
        // Labour at 60 plus a fee of 10 makes the 70 that the cash and on-account order rows
        // expect.
        builders::makeReady(*db, id, {.fee = 10});
        return id;
    }

    // A repair under a supplier's warranty, reported ready, with its claim put up at `at`.
    qint64 claim(qint64 idPor, const QDateTime& at) {
        // Each order id gets a giver of its own, so claims 7 and 8 in the mixed test do not share
        // a giver.
        const qint64 giver = builders::warrantyGiver(*db, QStringLiteral("Гарант %1").arg(idPor));
        builders::order(*db, {.id = idPor, .type = orders::kWarrantyOrderType});
        builders::labourLine(*db, idPor,
                             {.clientPrice = 0, .technicianAmount = 20, .technician = technician});
        builders::makeReady(*db, idPor);
        // Returns the claim's id, which settleClaim takes.
        return orders::putUpForSettlement(*db, {idPor, giver, 30, 20}, at);
    }

    QList<qint64> articles(const QList<secondhand::IntakeLine>& lines, bool payNow,
                           const QDateTime& at) {
        const secondhand::Consignor owner{
            QStringLiteral("Иван Петров Иванов"), QStringLiteral("София, ул. Шипка 5"),
            QStringLiteral("645123987"), QStringLiteral("7501011234")};
        // A refusal stops the whole test program with the refusal's text, because none of the
        // later steps can run without the articles.
        const auto outcome = secondhand::takeOnConsignment(*db, {owner, lines, payNow, 1}, at);
        if (!outcome.done)
            qFatal("intake refused: %s", qPrintable(outcome.refusal->text));
        return outcome.done->articles;
    }

    void sell(qint64 article, double price, const QDateTime& at) {
        const auto outcome = secondhand::sellArticles(
            *db,
            {{{article, price}},
             {QStringLiteral("Георги Колев"), QStringLiteral("Пловдив"), QString()},
             QString(),
             0,
             1},
            at);
        // The sale always goes to the same buyer with one article. A refusal stops the test
        // program like a refused intake does.
        if (!outcome.done)
            qFatal("sale refused: %s", qPrintable(outcome.refusal->text));
    }

    // A complete inspection with a fee of 25, the amount the inspection row expects in kasa. The
    // technician is recorded as the clerk.
    vehicles::Inspection inspection(const QDate& day) const {
        vehicles::Inspection i;
        i.date = day;
        i.marka = QStringLiteral("VW");
        i.model = QStringLiteral("Golf");
        i.regNo = QStringLiteral("CA1234AB");
        i.yearMade = QStringLiteral("2001");
        i.ownerName = QStringLiteral("Иван Петров");
        i.ownerAddress = QStringLiteral("София");
        i.fee = 25;
        i.clerkId = technician;
        return i;
    }
};

// Every text a window shows in its labels, titles, buttons and choices.
QStringList shownTexts(const QWidget& window) {
    // QAbstractButton covers push buttons, check boxes and radio buttons. Line edits and table
    // cells are not read.
    QStringList texts;
    for (const QLabel* label : window.findChildren<QLabel*>())
        texts << label->text();
    for (const QGroupBox* box : window.findChildren<QGroupBox*>())
        texts << box->title();
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
        texts << button->text();
    for (const QComboBox* combo : window.findChildren<QComboBox*>()) {
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
    }
    return texts;
}

// Returns the items in order, so a comparison checks both which currencies are offered and their
// order.
QStringList items(const QComboBox* combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// One value for each posting operation. It is used as a data column, which needs the
// Q_DECLARE_METATYPE below.
enum class Operation {
    OrderInCash,
    OrderOnAccount,
    Income,
    Expense,
    Advance,
    Salary,
    Inspection,
    QuickServices,
    ContractInstalment,
    WarrantyClaim,
    WarrantySettlement,
    SecondHandPayout,
    SecondHandSale,
    SecondHandCancel,
};

} // namespace

// Lets Operation travel through QTest::addColumn and QFETCH inside a QVariant.
Q_DECLARE_METATYPE(Operation)

class TestEuroMode : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void postingsAreInTheNationalCurrencyOfTheirDay_data();
    void postingsAreInTheNationalCurrencyOfTheirDay();
    void consistencyChecksTakeEachDaysCurrency();
    void levaOfOldSalesComeBackAsEuro();
    void partsPricedInLevaGoOverAtTheFixedRate();
    void currencyPickersOfferTheNationalCurrencyFirst();
    void windowsNameTheEuro();
};

// Each row names an operation, the table its last record lands in and the signed amount that
// record must hold: money received is positive, money paid out is negative. For example, the
// salary row expects -1000 because the technician is paid 1000 a month.
void TestEuroMode::postingsAreInTheNationalCurrencyOfTheirDay_data() {
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("ledger");
    QTest::addColumn<double>("amount");
    QTest::newRow("order paid in cash") << Operation::OrderInCash << "kasa" << 70.0;
    QTest::newRow("order paid on account") << Operation::OrderOnAccount << "payClient" << 70.0;
    QTest::newRow("income") << Operation::Income << "kasa" << 120.0;
    QTest::newRow("expense") << Operation::Expense << "kasa" << -45.5;
    QTest::newRow("advance") << Operation::Advance << "kasa" << -50.0;
    QTest::newRow("salary") << Operation::Salary << "kasa" << -1000.0;
    QTest::newRow("inspection fee") << Operation::Inspection << "kasa" << 25.0;
    QTest::newRow("quick services") << Operation::QuickServices << "kasa" << 40.0;
    QTest::newRow("contract instalment") << Operation::ContractInstalment << "kasa" << 150.0;
    QTest::newRow("warranty claim") << Operation::WarrantyClaim << "payments" << -50.0;
    QTest::newRow("warranty settled") << Operation::WarrantySettlement << "kasa" << 45.0;
    QTest::newRow("owner paid at intake") << Operation::SecondHandPayout << "kasa" << -80.0;
    QTest::newRow("second-hand sale") << Operation::SecondHandSale << "kasa" << 110.0;
    QTest::newRow("second-hand sale cancelled") << Operation::SecondHandCancel << "kasa" << -110.0;
}

// The same operation in a workshop in leva and in one in euro: the record lands in the national
// currency of its day, and so does every profit row it adds.
void TestEuroMode::postingsAreInTheNationalCurrencyOfTheirDay() {
    QFETCH(Operation, operation);
    QFETCH(QString, ledger);
    QFETCH(double, amount);
    // Each row runs twice, in a workshop kept in leva and in one in euro, each with a fresh
    // database. The amount expected is the same in both, and only idVal differs.
    for (const bool euro : {false, true}) {
        Workshop w(euro);
        store::Database& db = *w.db;
        switch (operation) {
        case Operation::OrderInCash:
            builders::makePaid(db, w.readyOrder(1), {.at = kNow});
            break;
        case Operation::OrderOnAccount:
            builders::makePaid(db, w.readyOrder(1, QStringLiteral("Транс ООД")),
                               {.method = orders::PayMethod::Account, .at = kNow});
            // On account, payNoFact must hold the 70 owed, while the payClient record is checked
            // after the switch.
            QCOMPARE(testing::rows(db, "SELECT suma FROM payNoFact"),
                     (QList<QVariantList>{{70.0}}));
            break;
        case Operation::Income:
        case Operation::Expense: {
            const auto kind = operation == Operation::Income ? finance::RegisterKind::Incomes
                                                             : finance::RegisterKind::Expenses;
            const qint64 type = finance::addLedgerType(db, kind, QStringLiteral("Разни")).id;
            // The amount is passed without its sign. The expense row expects the register to store
            // it as -45.5. An empty result means the entry was accepted.
            QVERIFY(!finance::recordLedgerEntry(db, kind, type, std::abs(amount), {}, 1, kNow));
            break;
        }
        case Operation::Advance:
            QVERIFY(!staff::addPayment(db, {staff::PaymentKind::Advance, w.technician, 50, {}, 1},
                                       kNow));
            break;
        case Operation::Salary:
            // The month before today's is paid in full at the technician's 1000, and the row
            // expects -1000 in kasa.
            QVERIFY(!staff::paySalary(db, w.technician, staff::SalaryMonth::of(kToday).previous(),
                                      1, kNow)
                         .refusal);
            break;
        case Operation::Inspection:
            QVERIFY(!vehicles::recordInspection(db, w.inspection(kToday), 1, kNow));
            break;
        case Operation::QuickServices:
            QVERIFY(!staff::recordPerformedServices(
                db, {{w.technician, QStringLiteral("Иван Техник"), QStringLiteral("Гуми"), 40, 15}},
                40, 1, kNow));
            break;
        case Operation::ContractInstalment: {
            // The only contract in this fresh database, so its instalments are looked up as
            // contract 1. A nullopt from payInstalment means the payment went through.
            builders::serviceContract(db, {.client = w.firm,
                                           .begin = kToday,
                                           .end = kToday.addYears(1),
                                           .fee = 150,
                                           .today = kToday});
            const auto due = orders::nextUnpaidInstalment(db, 1);
            QVERIFY(due);
            QCOMPARE(orders::payInstalment(db, due->id, kNow, 1), std::nullopt);
            break;
        }
        case Operation::WarrantyClaim:
            w.claim(7, kNow);
            break;
        case Operation::WarrantySettlement:
            orders::settleClaim(db, {w.claim(7, kNow), 25, 20, 1}, kNow);
            break;
        case Operation::SecondHandPayout:
            // Paying the owner at intake must record -80 in kasa.
            w.articles({{QStringLiteral("Телевизор"), {}, 80, 110}}, true, kNow);
            break;
        case Operation::SecondHandSale:
            w.sell(w.articles({{QStringLiteral("Телевизор"), {}, 80, 110}}, false, kNow).first(),
                   110, kNow);
            break;
        case Operation::SecondHandCancel: {
            const qint64 tv =
                w.articles({{QStringLiteral("Телевизор"), {}, 80, 110}}, false, kNow).first();
            w.sell(tv, 110, kNow);
            // Cancelling the sale must record -110 in kasa, the opposite of the sale itself.
            QVERIFY(secondhand::cancelSale(db, tv, 1, kNow).done);
            break;
        }
        }
        // The mode label is attached only to the profit-row failure; the ledger comparison prints
        // both values itself.
        const QString mode = euro ? "in euro" : "in leva";
        QCOMPARE(w.lastRecord(ledger), (QVariantList{amount, w.national()}));
        QVERIFY2(w.profitRowsNotIn(w.national()) == 0, qPrintable(mode));
    }
}

// The checks that match the till, the profit and the accounts with what the operations recorded
// read each record in the currency of its own day: leva yesterday, euro from today.
void TestEuroMode::consistencyChecksTakeEachDaysCurrency() {
    // Starts in leva and switches only after yesterday's operations, so kasa ends up holding
    // records in both currencies. Every checker must still report an empty list of problems.
    Workshop w(false);
    store::Database& db = *w.db;
    const QDateTime yesterday = kNow.addDays(-1);
    // Paid 800. This employee takes the salary paid today in euro, while the technician's was paid
    // yesterday in leva.
    const qint64 other =
        builders::employee(db, {.name = QStringLiteral("Петър Техник"), .pay = 800});
    // The month is taken from yesterday so that it had already ended on both days. For example, if
    // today is 1 March, yesterday is in February and the month is January. Today's previous month
    // would be February, which had not ended yesterday.
    const staff::SalaryMonth month = staff::SalaryMonth::of(kToday.addDays(-1)).previous();
    const qint64 contract = builders::serviceContract(db, {.client = w.firm,
                                                           .begin = kToday,
                                                           .end = kToday.addYears(1),
                                                           .fee = 150,
                                                           .today = kToday.addDays(-1)});
    // Pays whichever instalment of the contract is next unpaid, once for yesterday and once for
    // today.
    const auto payNext = [&](const QDateTime& at) {
        const auto due = orders::nextUnpaidInstalment(db, contract);
        QVERIFY(due);
        QCOMPARE(orders::payInstalment(db, due->id, at, 1), std::nullopt);
    };
    // Two articles taken in yesterday without paying the owner: the first is sold yesterday, the
    // second today.
    const QList<qint64> tvs = w.articles(
        {{QStringLiteral("Телевизор"), {}, 80, 110}, {QStringLiteral("Радио"), {}, 20, 35}}, false,
        yesterday);

    // Yesterday, in leva.
    payNext(yesterday);
    QVERIFY(!staff::paySalary(db, w.technician, month, 1, yesterday).refusal);
    orders::settleClaim(db, {w.claim(7, yesterday), 25, 20, 1}, yesterday);
    w.sell(tvs[0], 110, yesterday);

    store::setEuroSince(db, kToday);
    // Today, in euro.
    payNext(kNow);
    QVERIFY(!staff::paySalary(db, other, month, 1, kNow).refusal);
    orders::settleClaim(db, {w.claim(8, kNow), 30, 20, 1}, kNow);
    w.sell(tvs[1], 35, kNow);

    // Exactly two distinct currencies, leva and euro, must appear in kasa, showing that both days'
    // records are present.
    QCOMPARE(testing::rows(db, "SELECT DISTINCT idVal FROM kasa ORDER BY idVal"),
             (QList<QVariantList>{{kLeva}, {kEur}}));
    QCOMPARE(orders::contractConsistencyProblems(db), QStringList());
    QCOMPARE(orders::warrantyProblems(db), QStringList());
    QCOMPARE(staff::salaryProblems(db), QStringList());
    QCOMPARE(secondhand::consignmentProblems(db), QStringList());
}

// A sale made in leva and taken back once the books are in euro: the money goes back in euro at
// the fixed rate, and so does the cancelled second-hand sale of yesterday.
void TestEuroMode::levaOfOldSalesComeBackAsEuro() {
    // A part sold at 97.79 and a television sold at 195.58, both yesterday in leva, are taken back
    // after the switch. At the fixed 1.95583 leva per euro, 97.79 is 49.9992 and 195.58 is
    // 99.9985, which round to the 50 and 100 euro expected as refunds.
    Workshop w(false);
    store::Database& db = *w.db;
    const QDate yesterday = kToday.addDays(-1);
    const qint64 part = builders::part(db, {.amount = 3, .inPrice = 50, .outPrice = 97.79});
    const qint64 line = builders::saleLine(db, {.part = part, .date = yesterday, .price = 97.79});
    const qint64 tv =
        w.articles({{QStringLiteral("Телевизор"), {}, 80, 195.58}}, false, kNow.addDays(-1))
            .first();
    w.sell(tv, 195.58, kNow.addDays(-1));

    store::setEuroSince(db, kToday);
    const auto sold = sales::loadSaleLine(db, line);
    QVERIFY(sold);
    QCOMPARE(sales::returnSale(db, *sold, 1, sales::Settlement::Refund, 1, std::nullopt, kNow),
             std::nullopt);
    QCOMPARE(w.lastRecord("kasa"), (QVariantList{-50.0, kEur})); // 97,79 лв.
    QVERIFY(secondhand::cancelSale(db, tv, 1, kNow).done);
    QCOMPARE(w.lastRecord("kasa"), (QVariantList{-100.0, kEur})); // 195,58 лв.
    // The cancellation's row in expenses carries the positive 100.
    QCOMPARE(testing::rows(db, "SELECT Suma FROM expenses ORDER BY id DESC LIMIT 1"),
             (QList<QVariantList>{{100.0}}));
    // The check of the consignment books agrees with a refund in another currency than the sale.
    QCOMPARE(secondhand::consignmentProblems(db).join(QLatin1Char('\n')), QString());
}

// An order line of a part still priced in leva, or a sale of it, needs no rate typed: the lev
// is fixed to the euro. A dollar price still does.
void TestEuroMode::partsPricedInLevaGoOverAtTheFixedRate() {
    // 195.583 leva at the fixed rate is exactly 100 euro, so no rate is needed. A euro price of
    // 12.346 is only rounded, to 12.35. A USD price needs rates: without them newLinePrice throws,
    // and with euroRates it gives 11.11, which equals 12.346 times 0.9 rounded to the cent.
    warehouse::Part part;
    part.outPrice = 195.583;
    part.opVal = kLeva;
    QVERIFY(!orders::priceNeedsRates(part, 0, kEur));
    QCOMPARE(orders::newLinePrice(part, 0, kEur, std::nullopt), 100.0);
    part.opVal = kEur;
    part.outPrice = 12.346;
    QVERIFY(!orders::priceNeedsRates(part, 0, kEur));
    QCOMPARE(orders::newLinePrice(part, 0, kEur, std::nullopt), 12.35);
    part.opVal = store::kUsd;
    QVERIFY(orders::priceNeedsRates(part, 0, kEur));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                             orders::newLinePrice(part, 0, kEur, std::nullopt));
    const store::Rates euroRates{kToday, 0.9, 1, kEur};
    QCOMPARE(orders::newLinePrice(part, 0, kEur, euroRates), 11.11);

    // An order paid in euro with a part bought in leva: its profit without any rate row.
    Workshop w(true);
    const qint64 stocked = builders::part(*w.db, {.amount = 2, .inPrice = 19.56, .outPrice = 20});
    // The buying price of 19.56 leva is about 10.0009 euro at the fixed rate. The order paid at 20
    // euro therefore has a profit of 10.
    w.db->exec("UPDATE parts SET ipVal = 1"); // left in leva, as a file could hold it
    builders::order(*w.db, {.id = 3});
    builders::partLine(*w.db, 3, {.part = stocked, .amount = 1, .price = 20});
    builders::makeReady(*w.db, 3);
    // false is passed here, and no rate may be required for this payment.
    QVERIFY(!orders::paymentNeedsRates(*w.db, 3, false));
    QCOMPARE(builders::makePaid(*w.db, 3, {.at = kNow}).profit, 10.0); // 20 EUR - 10 EUR
    QCOMPARE(w.lastRecord("kasa"), (QVariantList{20.0, kEur}));
}

// The seven pickers of a currency: the national one first, then the foreign ones; once the
// euro is national the lev is offered nowhere.
void TestEuroMode::currencyPickersOfferTheNationalCurrencyFirst() {
    // In each mode, seven windows are opened, and each named combo box must list exactly the
    // expected currencies in that order.
    for (const bool euro : {false, true}) {
        Workshop w(euro);
        store::Database& db = *w.db;
        const QStringList expected =
            euro ? QStringList{"EUR", "USD"} : QStringList{"лв.", "USD", "EUR"};
        // Three-currency mode is passed to the windows that take warehouse settings, so that in
        // leva every currency can be offered.
        warehouse::WarehouseSettings three;
        three.currency = store::CurrencyMode::ThreeCurrencies;
        const qint64 supplier = builders::supplier(db);
        const qint64 part = builders::part(db, {.amount = 2, .inPrice = 5, .outPrice = 9});
        // A past delivery from the supplier in the workshop's national currency, recorded before
        // the line is proposed.
        builders::pastDelivery(
            db, {.part = part, .supplier = supplier, .price = 5, .currency = w.national()});
        warehouse::Delivery delivery{
            kToday, supplier, QStringLiteral("Доставчик"), store::fixedRates(db, kToday), {}};
        const warehouse::DeliveryLine line =
            warehouse::proposeLine(db, *warehouse::loadPart(db, part), supplier, three);

        // The window's label for failure messages, a factory that opens it, and the object names
        // of its currency combo boxes.
        struct Picker {
            const char* window;
            std::function<std::unique_ptr<QWidget>()> open;
            QStringList names;
        };
        const QList<Picker> pickers = {
            {"cash book", [&] { return std::make_unique<TsrKasa>(db, w.session); }, {"eVal"}},
            {"accounts",
             [&] {
                 return std::make_unique<AccountsWindow>(finance::AccountKind::Clients, db,
                                                         w.session);
             },
             {"eVal"}},
            {"counter sale",
             [&] { return std::make_unique<TsrSale>(db, w.session, three); },
             {"eVal"}},
            {"goods receipt",
             [&] {
                 return std::make_unique<TfrmPackSale>(db, w.session,
                                                       TfrmPackSale::Client{w.firm, "Транс ООД"});
             },
             {"eVal"}},
            {"delivery line",
             [&] {
                 return std::make_unique<TsrDostData>(db, three, line,
                                                      store::fixedRates(db, kToday), std::nullopt,
                                                      std::nullopt, delivery);
             },
             {"eInpVal", "eOutVal"}},
            {"selling prices",
             [&] { return std::make_unique<TsrDostParts>(db, w.session, three); },
             {"LookVal"}},
            {"delivery return",
             [&] { return std::make_unique<TfrmBackDlvr>(db, w.session, part); },
             {"eInpVal"}},
        };
        for (const Picker& p : pickers) {
            // Each window is created inside the loop and destroyed at the end of its turn, so only
            // one window is open at a time.
            const std::unique_ptr<QWidget> window = p.open();
            for (const QString& name : p.names) {
                const auto* combo = window->findChild<QComboBox*>(name);
                QVERIFY2(combo, p.window);
                // On failure the message shows the window, the combo box and the items it actually
                // offers.
                QVERIFY2(items(combo) == expected,
                         qPrintable(QStringLiteral("%1 %2: %3")
                                        .arg(QLatin1String(p.window), name,
                                             items(combo).join(QLatin1Char(' ')))));
            }
        }
    }
}

// The windows where amounts in the national currency are typed or shown say "EUR" once the
// books are in euro, and nowhere "лв.".
void TestEuroMode::windowsNameTheEuro() {
    // Each window is opened in a euro workshop. No shown text may contain "лв", and unless
    // namesTheCurrency is false, some text must contain "EUR" or "евро".
    Workshop w(true);
    store::Database& db = *w.db;
    // The article, order 5 and the settings are the data that the payout, prices, order report and
    // settings windows are opened on.
    const qint64 article =
        w.articles({{QStringLiteral("Телевизор"), {}, 80, 110}}, false, kNow).first();
    const secondhand::Article tv = *secondhand::loadArticle(db, article);
    builders::order(db, {.id = 5});
    shell::BusinessSettings settings = shell::BusinessSettings::load(db);

    struct Window {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> open;
        bool namesTheCurrency = true; // the salaries name it only in print
        // A total over a period is a report's, which says its own currency or currencies.
        QString periodTotal{};
    };
    const QList<Window> windows = {
        {"salaries", [&] { return std::make_unique<TsrZaplati>(db, w.session); }, false},
        {"quick services", [&] { return std::make_unique<TfrmShort>(db, w.session); }},
        {"quick service catalogue", [&] { return std::make_unique<TfrmShortServ>(db); }},
        {"tools", [&] { return std::make_unique<TfrmTools>(db); }},
        {"employees", [&] { return std::make_unique<TsrClerks>(db); }},
        {"employee", [&] { return std::make_unique<TsrAddClerk>(db, w.technician); }},
        {"advance",
         [&] {
             return std::make_unique<TsrAddPaym>(db, w.session, staff::PaymentKind::Advance,
                                                 w.technician, "Иван Техник", kNow);
         }},
        {"inspection", [&] { return std::make_unique<TfrmAddGTP>(db, w.session); }},
        {"intake", [&] { return std::make_unique<TfrmGet>(db, w.session); }},
        {"second-hand sale", [&] { return std::make_unique<TfrmSale2nd>(db, w.session); }},
        {"payout", [&] { return std::make_unique<TfrmPay>(db, w.session, tv); }},
        {"prices", [&] { return std::make_unique<TfrmChPrices>(db, tv); }},
        {"warranty settlement", [&] { return std::make_unique<TfrmAddWarr>(50, 20, kEur); }},
        {"warranty claim",
         [&] {
             return std::make_unique<TfrmNewWarr>(db, 5, QList<orders::WarrantyGiver>{},
                                                  orders::ClaimProposal{});
         }},
        {"service contract", [&] { return std::make_unique<TfrmNewDog>(db, kToday); }},
        {"income", [&] { return std::make_unique<TsrPrih>(db, w.session); }, true,
         "Общо за периода"},
        {"settings", [&] { return std::make_unique<TsrNastr>(db, settings); }},
        {"order report",
         [&] {
             auto report = std::make_unique<TfrmOtchet>(db, w.session);
             report->openOrder(5, orders::OrderMode::Parts);
             return report;
         }},
    };
    for (const Window& window : windows) {
        const std::unique_ptr<QWidget> opened = window.open();
        QStringList texts = shownTexts(*opened);
        if (!window.periodTotal.isEmpty())
            texts.removeIf([&](const QString& t) { return t.startsWith(window.periodTotal); });
        // filter matches substrings case-sensitively, so "лв" also catches "лв." and any longer
        // word that contains it.
        const QStringList leva = texts.filter(QStringLiteral("лв"));
        QVERIFY2(leva.isEmpty(), qPrintable(QLatin1String(window.name) + QStringLiteral(": ") +
                                            leva.join(QStringLiteral(" | "))));
        QVERIFY2(!window.namesTheCurrency || !texts.filter(QStringLiteral("EUR")).isEmpty() ||
                     !texts.filter(QStringLiteral("евро")).isEmpty(),
                 window.name);
    }
    // The texts of the currency-mode choices follow the national currency passed in.
    QCOMPARE(shell::currencyModeTexts(kEur), (QStringList{"Само в евро", "В евро и USD"}));
    QCOMPARE(shell::currencyModeTexts(kLeva), (QStringList{"Само в лева", "В лева, USD и EUR"}));
    // The message writes 10000 with a space as the thousands separator and ends with the
    // currency's name.
    QCOMPARE(store::amountRangeMessage(0, 10000, kEur),
             QString("Сумата трябва да е между 0 и 10 000 EUR!"));
}

// The windows need a widget application object, which QTEST_MAIN creates when the test is linked
// with QtWidgets.
QTEST_MAIN(TestEuroMode)
#include "test_euro_mode.moc"
