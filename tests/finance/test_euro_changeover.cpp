/*
 * Tests the switch of a workshop's books from leva to euro made by finance::changeOverToEuro. Each
 * test builds a Workshop, a database in leva holding till money, supplier and client debts, parts,
 * orders, earnings, an unbilled payment, second-hand items, tools, income and a service fee. It
 * then runs the changeover on today's date and reads the tables back. Refusals are checked twice,
 * through changeoverRefusal asked beforehand and through the ChangeoverRefused exception thrown by
 * the changeover itself, while snapshot proves that fourteen tables were left unchanged. Further
 * connections from the environment act as other workstations that change the data between the
 * question and the run.
 */
#include "finance/euro_changeover.h"
#include "invoicing/invoices.h"
#include "shell/business_settings.h"
#include "shell/open_windows.h"
#include "shell/own_data.h"
#include "staff/tools_register.h"
#include "store/currency.h"
#include "store/database.h"
#include "store/ledger.h"
#include "store/ledger_balances.h"
#include "store/national_currency.h"
#include "support/builders.h"
#include "support/table_reading.h"
#include "support/test_environment.h"

#include <QSqlQuery>
#include <QTest>
#include <utility>

using testing::TestEnvironment;

namespace {

// A workshop in leva on the morning of its changeover: money in the till and on the accounts,
// stock priced in leva and in euro, an order in work, an old and a fresh paid order, earnings
// owed, a payment waiting for its invoice, an open contract and the settings' fees.
struct Workshop {
    std::unique_ptr<store::Database> db;
    // The date of construction is the changeover day in every test and the base of all relative
    // dates.
    QDate day = QDate::currentDate();
    // Ids of the rows the constructor creates, kept so tests can find them after the changeover.
    qint64 supplier = 0;
    qint64 client = 0;
    qint64 levaPart = 0;
    qint64 euroPart = 0;
    qint64 openOrder = 0;
    qint64 oldPaidOrder = 0;
    qint64 todaysPaidOrder = 0;
    qint64 technician = 0;

    explicit Workshop(TestEnvironment& env) : db(env.newDatabase()) {
        shell::saveOwnData(*db, {"Фирма ООД", "1234567890", "123456789", "София", "Иван",
                                 "Сервиз Иван", "София, ул. 1", "02 111"});
        // Opening balances are posted twenty days back, as movements before the changeover day.
        const QDateTime earlier(day.addDays(-20), QTime(10, 0));
        store::postCash(*db, {1000, store::kLeva, QStringLiteral("Начално салдо"), 1}, earlier);
        store::postCash(*db, {50, store::kEur, QStringLiteral("Начално салдо"), 1}, earlier);
        supplier = builders::supplier(*db);
        // 300 leva owed to the supplier, which becomes 153.39 euros (300 / 1,95583 = 153,387).
        store::postSupplierDebt(*db, {300, store::kLeva, QStringLiteral("Доставка"), int(supplier)},
                                earlier);
        client = builders::client(*db);
        // 100 leva owed by the client, which becomes 51.13 euros.
        store::postClientDebt(*db, {100, store::kLeva, QStringLiteral("Поръчка"), int(client)},
                              earlier);
        // 19.56 and 39.12 leva round to exactly 10.00 and 20.00 euros, so the converted leva part
        // matches the euro part's prices.
        levaPart = builders::part(*db, {.amount = 5, .inPrice = 19.56, .outPrice = 39.12});
        euroPart = builders::part(*db, {.name = QStringLiteral("Накладки"),
                                        .amount = 2,
                                        .inPrice = 10,
                                        .inCurrency = store::kEur,
                                        .outPrice = 20,
                                        .outCurrency = store::kEur});
        // A pay of 1955.83 leva, which converts to exactly 1000.00 euros.
        technician = builders::employee(*db, {.pay = 1955.83});

        // The order still in work: fee 10, labour 50 and parts 39.12, for a total of 99.12 leva.
        openOrder = builders::order(*db, {.id = 1,
                                          .porDate = day.addDays(-3),
                                          .taksa = 10,
                                          .sumTrud = 50,
                                          .sumParts = 39.12,
                                          .sumAll = 99.12});
        builders::partLine(*db, openOrder, {levaPart, 1, 39.12});
        builders::labourLine(*db, openOrder,
                             {.clientPrice = 50, .technicianAmount = 20, .technician = technician});
        // Paid long before the changeover day; its amounts are expected to stay in leva.
        oldPaidOrder = builders::order(*db, {.id = 2,
                                             .porDate = day.addDays(-30),
                                             .ready = true,
                                             .readyDate = day.addDays(-29),
                                             .payed = true,
                                             .payDate = day.addDays(-29),
                                             .sumAll = 80});
        // Paid on the changeover day itself; it keeps its leva but gets a leva mark.
        todaysPaidOrder = builders::order(*db, {.id = 3,
                                                .porDate = day,
                                                .ready = true,
                                                .readyDate = day,
                                                .payed = true,
                                                .payDate = day,
                                                .sumAll = 40});
        // An earning of 1 leva owed to the technician for order 1.
        store::postEarning(*db, {int(technician), 1, QStringLiteral("Поръчка 1")}, day.addDays(-3));
        // A payment of 100 leva still waiting for its invoice, dated five days back.
        store::postUnbilledPayment(*db, {client, 100, QStringLiteral("Поръчка 9")},
                                   day.addDays(-5));
        // Second hand: one on the shelf though its owner is paid, one sold but its owner not
        // yet paid, one done with (sold and paid out).
        for (const auto& [saled, payed] : {std::pair{false, true}, {true, false}, {true, true}})
            db->exec(QStringLiteral("INSERT INTO sndhand (art, dateGet, dlvPrice, salePrice, "
                                    "saled, payed) VALUES ('Гуми', :d, 100, 150, :s, :p)"),
                     {{QStringLiteral("d"), day.addDays(-10)},
                      {QStringLiteral("s"), saled},
                      {QStringLiteral("p"), payed}});
        // Tools bought in leva: one on a day given, one on none.
        for (const auto& [name, price, bought] :
             {std::tuple{"Компресор", 450.0, std::optional(day.addDays(-2))},
              {"Крик", 80.0, std::optional<QDate>()}}) {
            // The first tool gets the date two days back and the second none; the date is passed
            // on as it is.
            staff::Tool tool;
            tool.name = QString::fromUtf8(name);
            tool.price = price;
            tool.date = bought;
            staff::addTool(*db, tool);
        }
        // Income of 200 forty days back and 100 on the changeover day.
        store::postIncome(*db, QStringLiteral("Наем"), 200, {}, day.addDays(-40));
        store::postIncome(*db, QStringLiteral("Наем"), 100, {}, day);
        shell::BusinessSettings settings = shell::BusinessSettings::load(*db);
        // Service fee of 10 leva, expected as 5.11 euros afterwards.
        settings.setNum(*db, shell::settingKeys::taksa, 10);
    }

    double amount(const QString& sql, const store::Binds& binds = {}) {
        return db->scalar(sql, binds).toDouble();
    }
    QVariant mark(const QString& table, const QString& key, qint64 id) {
        return db->scalar(QStringLiteral("SELECT natVal FROM %1 WHERE %2 = :id").arg(table, key),
                          {{QStringLiteral("id"), id}});
    }
};

// What a failed changeover must leave as it was.
QList<QList<QVariantList>> snapshot(store::Database& db) {
    // Reads every row of each listed table as SELECT * returns it, so equal snapshots mean equal
    // contents in these tables.
    QList<QList<QVariantList>> all;
    for (const char* table :
         {"kasa", "payments", "payClient", "ledger_balances", "parts", "porychka", "PartsInPor",
          "Jobs_In_Por", "paymClerks", "payNoFact", "prihodi", "clerks", "connect", "valcourse"})
        all << testing::rows(db, QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table)));
    return all;
}

} // namespace

// Each private slot is a QtTest test function; a slot ending in _data supplies its rows.
class TestEuroChangeover : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void convertsWhatIsOpenAndKeepsHistory();
    void theCountsAreWhatItConverts();
    void refusesASecondChangeoverAndUnfinishedWork_data();
    void refusesASecondChangeoverAndUnfinishedWork();
    void anotherWorkstationsPendingReceiptStopsItInsideItsTransaction();
    void aSalaryWindowOpenElsewhereStopsIt_data();
    void aSalaryWindowOpenElsewhereStopsIt();
    void aSalaryWindowOpenedMeanwhileStopsItInsideItsTransaction();
    void aFailureLeavesEverythingAsItWas();
    void aPaymentConvertedWhileWaitingStaysInEuroOnItsInvoiceAndBack();
};

void TestEuroChangeover::convertsWhatIsOpenAndKeepsHistory() {
    TestEnvironment env;
    Workshop w(env);
    finance::changeOverToEuro(*w.db, w.day, 1);

    // The changeover day is recorded, and from that day the national currency is kEur.
    QCOMPARE(store::euroSince(*w.db), std::optional<QDate>(w.day));
    QCOMPARE(store::nationalCurrency(*w.db, w.day), store::kEur);

    // The till holds what it physically holds, in euro, and says how it got there.
    const store::CurrencyAmounts till = store::cashBalances(*w.db);
    QCOMPARE(till.leva, 0.0);
    QCOMPARE(till.eur, 50 + 511.29); // 1000 лв. / 1,95583 = 511,2918
    // The till's leva leave by a pair of movements with the same note: -1000 in currency 1, then
    // 511.29 in currency 3. The old leva rows stay as they were.
    QCOMPARE(testing::rows(*w.db, QStringLiteral("SELECT Suma, idVal FROM kasa WHERE Notes = "
                                                 "'Преминаване към евро' ORDER BY id")),
             (QList<QVariantList>{{-1000.0, 1}, {511.29, 3}}));
    QCOMPARE(store::supplierBalances(*w.db, w.supplier).leva, 0.0);
    // 300 / 1,95583 rounds to 153.39; no leva remain on the account.
    QCOMPARE(store::supplierBalances(*w.db, w.supplier).eur, 153.39);
    QCOMPARE(store::clientBalances(*w.db, w.client).leva, 0.0);
    QCOMPARE(store::clientBalances(*w.db, w.client).eur, 51.13);

    // Stock priced in leva is priced in euro; the euro part is as it was.
    QCOMPARE(testing::rows(*w.db, QStringLiteral("SELECT inPrice, ipVal, outPrice, salePrice, "
                                                 "opVal, amnt FROM parts ORDER BY id")),
             (QList<QVariantList>{{10.0, 3, 20.0, 20.0, 3, 5}, {10.0, 3, 20.0, 20.0, 3, 2}}));

    // The order in work and its lines are in euro; paid orders stay in leva (unmarked: their date
    // says so), today's marked so.
    QCOMPARE(testing::rows(
                 *w.db,
                 QStringLiteral("SELECT taksa, sumtrud, sumparts, sumall, COALESCE(natVal, 0) FROM "
                                "porychka ORDER BY idPor")),
             // 5,11 + 25,56 + 20,00: the parts of the total add up to it (99,12 лв. alone would
             // be 50,68).
             (QList<QVariantList>{{5.11, 25.56, 20.0, 50.67, 3},
                                  {0.0, 0.0, 0.0, 80.0, 0},
                                  {0.0, 0.0, 0.0, 40.0, 1}}));
    // The part line's 39.12 leva becomes 20.00. The labour line's client price 50 and technician
    // amount 20 become 25.56 and 10.23 (50 / 1,95583 = 25,565 and 20 / 1,95583 = 10,226).
    QCOMPARE(w.amount(QStringLiteral("SELECT priceLV FROM PartsInPor")), 20.0);
    QCOMPARE(testing::rows(*w.db, QStringLiteral("SELECT Pr1, Pr2 FROM Jobs_In_Por")),
             (QList<QVariantList>{{25.56, 10.23}}));

    // What is owed to the technician is raised to the cent: 1 лв. = 0,5113 EUR = 0,52 EUR.
    QCOMPARE(testing::rows(*w.db, QStringLiteral("SELECT suma, natVal FROM paymClerks")),
             (QList<QVariantList>{{0.52, 3}}));
    // The technician's pay is converted: 1955.83 / 1,95583 = 1000.00.
    QCOMPARE(w.amount(QStringLiteral("SELECT Pay FROM clerks WHERE id = :id"),
                      {{QStringLiteral("id"), w.technician}}),
             1000.0);
    // The waiting payment is converted, 100 leva to 51.13, and marked as euro.
    QCOMPARE(testing::rows(*w.db, QStringLiteral("SELECT suma, natVal FROM payNoFact")),
             (QList<QVariantList>{{51.13, 3}}));
    // Income of earlier days is history in leva; today's, written before, is marked leva.
    QCOMPARE(testing::rows(*w.db, QStringLiteral(
                                      "SELECT Suma, COALESCE(natVal, 0) FROM prihodi ORDER BY id")),
             (QList<QVariantList>{{200.0, 0}, {100.0, 1}}));
    // 10 / 1,95583 = 5,1129, stored as 5.11.
    QCOMPARE(shell::BusinessSettings::load(*w.db).serviceFee(), 5.11);
    // Items not done with (on the shelf, or sold with the owner unpaid) are converted, 100 and 150
    // becoming 51.13 and 76.69 with the euro mark. The item sold and paid out keeps 100 and 150
    // unmarked.
    QCOMPARE(testing::rows(*w.db, QStringLiteral("SELECT dlvPrice, salePrice, COALESCE(natVal, 0) "
                                                 "FROM sndhand ORDER BY id")),
             (QList<QVariantList>{{51.13, 76.69, 3}, {51.13, 76.69, 3}, {100.0, 150.0, 0}}));
    // Tools keep the leva they were bought for; one without a date, which would now read as
    // euro, is marked leva.
    QCOMPARE(testing::rows(*w.db, QStringLiteral("SELECT Price, %1 FROM Instruments ORDER BY id")
                                      .arg(store::rowCurrencySql(w.day, "natVal", "Data"))),
             (QList<QVariantList>{{450.0, 1}, {80.0, 1}}));
}

void TestEuroChangeover::theCountsAreWhatItConverts() {
    TestEnvironment env;
    Workshop w(env);
    const QList<finance::ChangeoverCount> before = finance::changeoverCounts(*w.db, w.day);
    // Finds a step's record count by its label, returning -1 when the label is absent so that a
    // missing step fails the comparison.
    const auto records = [](const QList<finance::ChangeoverCount>& counts, const QString& what) {
        for (const finance::ChangeoverCount& c : counts) {
            if (c.what == what)
                return c.records;
        }
        return qint64(-1);
    };
    // The till and two accounts; one part of the two priced in leva; one order of three.
    QCOMPARE(records(before, QStringLiteral("Салда в лева на касата и сметките")), 3);
    QCOMPARE(records(before, QStringLiteral("Покупни цени на частите")), 1);
    QCOMPARE(records(before, QStringLiteral("Неплатени поръчки")), 1);
    QCOMPARE(records(before, QStringLiteral("Неизплатени възнаграждения")), 1);
    // The changeover returns the same steps as changeoverCounts predicted, in the same order and
    // with the same record counts.
    const QList<finance::ChangeoverCount> done = finance::changeOverToEuro(*w.db, w.day, 1);
    QCOMPARE(done.size(), before.size());
    for (int i = 0; i < done.size(); ++i) {
        QCOMPARE(done[i].what, before[i].what);
        QCOMPARE(done[i].records, before[i].records);
    }
    // Afterwards nothing is left in leva to convert.
    QCOMPARE(records(finance::changeoverCounts(*w.db, w.day),
                     QStringLiteral("Салда в лева на касата и сметките")),
             0);
}

void TestEuroChangeover::refusesASecondChangeoverAndUnfinishedWork_data() {
    // prepare names the state set up before the attempt, and said is a fragment of the refusal
    // text expected for it.
    QTest::addColumn<QString>("prepare");
    QTest::addColumn<QString>("said");
    QTest::newRow("a second changeover") << "second"
                                         << "вече се води в евро";
    QTest::newRow("a pending receipt") << "receipt"
                                       << "незавършени стокови разписки";
    QTest::newRow("no own data") << "ownData"
                                 << "Липсват данните на фирмата";
    QTest::newRow("no rates of the day") << "rates"
                                         << "Няма валутни курсове";
}

void TestEuroChangeover::refusesASecondChangeoverAndUnfinishedWork() {
    QFETCH(QString, prepare);
    QFETCH(QString, said);
    TestEnvironment env;
    Workshop w(env);
    // "second" runs one changeover first, "receipt" leaves a pending sale row of another station
    // in tmpSales, "ownData" empties myinfo, and "rates" turns foreign currencies on, with no
    // rates for the day.
    if (prepare == QLatin1String("second"))
        finance::changeOverToEuro(*w.db, w.day, 1);
    else if (prepare == QLatin1String("receipt"))
        w.db->exec(QStringLiteral("INSERT INTO tmpSales (station, idPart, Price, idVal, amnt) "
                                  "VALUES ('Каса 2', :p, 5, 1, 1)"),
                   {{QStringLiteral("p"), w.levaPart}});
    else if (prepare == QLatin1String("ownData"))
        w.db->exec(QStringLiteral("DELETE FROM myinfo"));
    else if (prepare == QLatin1String("rates"))
        shell::BusinessSettings::load(*w.db).setInt(*w.db, shell::settingKeys::currency, 1);
    const auto before = snapshot(*w.db);
    const auto refusal = finance::changeoverRefusal(*w.db, w.day);
    QVERIFY(refusal);
    QVERIFY2(refusal->contains(said), qPrintable(*refusal));
    // The changeover must throw ChangeoverRefused with exactly the reason changeoverRefusal gave,
    // and the tables must be unchanged.
    try {
        finance::changeOverToEuro(*w.db, w.day, 1);
        QFAIL("the changeover ran");
    } catch (const finance::ChangeoverRefused& e) {
        QCOMPARE(e.reason(), *refusal);
    }
    QCOMPARE(snapshot(*w.db), before);
}

// The question was answered while nothing was pending; meanwhile another workstation began a
// receipt. The changeover looks again inside its transaction and refuses.
void TestEuroChangeover::anotherWorkstationsPendingReceiptStopsItInsideItsTransaction() {
    TestEnvironment env;
    Workshop w(env);
    // Nothing is pending when asked; the receipt is inserted afterwards through a second
    // connection.
    QCOMPARE(finance::changeoverRefusal(*w.db, w.day), std::nullopt);
    auto other = env.otherWorkstation();
    other->exec(QStringLiteral("INSERT INTO tmpSales (station, idPart, Price, idVal, amnt) "
                               "VALUES ('Каса 2', :p, 5, 1, 1)"),
                {{QStringLiteral("p"), w.levaPart}});
    QVERIFY_THROWS_EXCEPTION(finance::ChangeoverRefused,
                             finance::changeOverToEuro(*w.db, w.day, 1));
    // Read through the other connection: there is no changeover date and the till still holds 1000
    // leva, so nothing of the refused run is visible there.
    QCOMPARE(store::euroSince(*other), std::nullopt);
    QCOMPARE(store::cashBalances(*other).leva, 1000.0);
}

void TestEuroChangeover::aSalaryWindowOpenElsewhereStopsIt_data() {
    // A mark last seen more than kMarkStaleSeconds ago is ignored, as is a mark left by the
    // running workstation itself. With no workstation named, every fresh mark refuses.
    QTest::addColumn<QString>("markedAt"); // the workstation whose salary window is marked open
    QTest::addColumn<QString>("runAt");    // the workstation that runs the changeover
    QTest::addColumn<int>("seenSecondsAgo");
    QTest::addColumn<bool>("refused");
    QTest::newRow("open on another workstation") << "Каса 2"
                                                 << "Офис" << 30 << true;
    QTest::newRow("refreshed a minute before it would count for nothing")
        << "Каса 2"
        << "Офис" << shell::kMarkStaleSeconds - 60 << true;
    QTest::newRow("stale: that workstation stopped with it open")
        << "Каса 2"
        << "Офис" << shell::kMarkStaleSeconds + 60 << false;
    QTest::newRow("this workstation's own leftover") << "Офис"
                                                     << "Офис" << 30 << false;
    QTest::newRow("no workstation named: every mark counts") << "Офис"
                                                             << "" << 30 << true;
}

void TestEuroChangeover::aSalaryWindowOpenElsewhereStopsIt() {
    QFETCH(QString, markedAt);
    QFETCH(QString, runAt);
    QFETCH(int, seenSecondsAgo);
    QFETCH(bool, refused);
    TestEnvironment env;
    Workshop w(env);
    auto other = env.otherWorkstation();
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime since = now.addSecs(-3 * 3600);
    // The mark is written through the other connection with the marked workstation, the display
    // name Каса-2, the time opened three hours ago and the time last seen.
    shell::markWindowOpen(
        *other, shell::kSalaryWindow,
        {markedAt, QStringLiteral("Каса-2"), since, now.addSecs(-seenSecondsAgo)});
    const auto before = snapshot(*w.db);
    const auto refusal = finance::changeoverRefusal(*w.db, w.day, runAt);
    QCOMPARE(refusal.has_value(), refused);
    // When not refused, the changeover runs with no progress callback under the given workstation,
    // and the other connection sees the changeover date.
    if (!refused) {
        finance::changeOverToEuro(*w.db, w.day, 1, {}, runAt);
        QCOMPARE(store::euroSince(*other), std::optional<QDate>(w.day));
        return;
    }
    // The refusal names the display name and the time the window was opened, not the time it was
    // last seen.
    const QString expected =
        QStringLiteral("Прозорецът за заплати е отворен на работно място „Каса-2“ от %1.\n"
                       "Затворете го там и опитайте отново. Ако програмата на това място е "
                       "спряла, без да го затвори, опитайте отново след 5 минути.")
            .arg(since.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
    QCOMPARE(*refusal, expected);
    try {
        finance::changeOverToEuro(*w.db, w.day, 1, {}, runAt);
        QFAIL("the changeover ran");
    } catch (const finance::ChangeoverRefused& e) {
        QCOMPARE(e.reason(), expected);
    }
    QCOMPARE(snapshot(*w.db), before);
    QCOMPARE(store::euroSince(*other), std::nullopt);
}

// The question was answered while no salary window was open elsewhere; meanwhile another
// workstation opened one. The changeover looks again inside its transaction and refuses; once
// the window is closed there, it runs.
void TestEuroChangeover::aSalaryWindowOpenedMeanwhileStopsItInsideItsTransaction() {
    TestEnvironment env;
    Workshop w(env);
    const QString here = QStringLiteral("Офис");
    QCOMPARE(finance::changeoverRefusal(*w.db, w.day, here), std::nullopt);
    auto other = env.otherWorkstation();
    // Marks the salary window open through the other connection under the workstation Каса 2.
    shell::WindowPresence salaries(*other, shell::kSalaryWindow, QStringLiteral("Каса 2"));
    salaries.open();
    // The refusal names this computer, or Каса 2 when the computer's name is empty.
    const QString name =
        shell::thisComputerName().isEmpty() ? QStringLiteral("Каса 2") : shell::thisComputerName();
    try {
        finance::changeOverToEuro(*w.db, w.day, 1, {}, here);
        QFAIL("the changeover ran");
    } catch (const finance::ChangeoverRefused& e) {
        QVERIFY2(e.reason().startsWith(QStringLiteral("Прозорецът за заплати е отворен на "
                                                      "работно място „%1“ от ")
                                           .arg(name)),
                 qPrintable(e.reason()));
    }
    QCOMPARE(store::euroSince(*other), std::nullopt);
    QCOMPARE(store::cashBalances(*other).leva, 1000.0);
    // Once the mark is closed, the same call runs.
    salaries.close();
    finance::changeOverToEuro(*w.db, w.day, 1, {}, here);
    QCOMPARE(store::euroSince(*other), std::optional<QDate>(w.day));
}

// A record refused halfway (after the till's pair and the prices, at the unbilled payments):
// nothing of the changeover stays.
void TestEuroChangeover::aFailureLeavesEverythingAsItWas() {
    TestEnvironment env;
    Workshop w(env);
    const auto before = snapshot(*w.db);
    // Installs a trigger named no_unbilled that stops any update of payNoFact, so the changeover
    // fails with DbError at that step.
    testing::refuseWrites(*w.db, QStringLiteral("no_unbilled"),
                          QStringLiteral("BEFORE UPDATE ON payNoFact"));
    // The progress callback records each step as it starts. Earlier steps such as unpaid orders
    // ran, and the last one begun is the unbilled payments.
    QStringList steps;
    QVERIFY_THROWS_EXCEPTION(
        store::DbError,
        finance::changeOverToEuro(*w.db, w.day, 1, [&](const QString& step) { steps << step; }));
    QVERIFY(steps.contains(QStringLiteral("Неплатени поръчки")));
    QCOMPARE(steps.constLast(), QStringLiteral("Нефактурирани плащания"));
    // The trigger is dropped before comparing, so the retry below can write to payNoFact.
    testing::dropRefusal(*w.db, QStringLiteral("no_unbilled"), QStringLiteral("payNoFact"));
    QCOMPARE(snapshot(*w.db), before);
    QCOMPARE(store::euroSince(*w.db), std::nullopt);
    // And once the fault is gone it runs.
    finance::changeOverToEuro(*w.db, w.day, 1);
    QCOMPARE(store::cashBalances(*w.db).leva, 0.0);
}

// The payment waiting for its invoice went over to euro though dated before; invoiced after the
// changeover, and the invoice cancelled, it is read in euro all the way, not in leva by its date.
void TestEuroChangeover::aPaymentConvertedWhileWaitingStaysInEuroOnItsInvoiceAndBack() {
    TestEnvironment env;
    Workshop w(env);
    finance::changeOverToEuro(*w.db, w.day, 1);
    // The id of the waiting payment, used to check that it comes back as the same row.
    const qint64 payment = w.db->scalar(QStringLiteral("SELECT id FROM payNoFact")).toLongLong();

    invoicing::InvoiceHeader header;
    header.number = QStringLiteral("0000000001");
    header.date = w.day;
    header.receivedDate = w.day;
    header.clientId = w.client;
    header.clientName = QStringLiteral("Клиент ООД");
    header.clientTaxNo = QStringLiteral("2222222222");
    header.clientBul = QStringLiteral("222222222");
    header.clientAdres = QStringLiteral("Пловдив");
    header.clientMol = QStringLiteral("Иван Иванов");
    header.receiver = header.clientMol;
    header.clientResponsible = header.clientMol;
    header.place = QStringLiteral("София");
    const QList<invoicing::UnbilledPayment> open = invoicing::unbilledPayments(*w.db, w.client);
    QCOMPARE(open.size(), 1);
    // The open payment is invoiced in euro. The stored invoiced payment keeps 51.13 with the euro
    // mark instead of being read as leva by its earlier date.
    invoicing::storeInvoice(*w.db, header, invoicing::linesOfPayments(open, true, store::kEur), 0,
                            open);
    QCOMPARE(testing::rows(*w.db, QStringLiteral("SELECT suma, natVal FROM invoicedPayments")),
             (QList<QVariantList>{{51.13, 3}}));

    const qint64 invoice = w.db->scalar(QStringLiteral("SELECT id FROM FactData")).toLongLong();
    // Cancelling on the changeover day brings the payment back into payNoFact with the same id,
    // amount and euro mark.
    QVERIFY(invoicing::cancelInvoice(*w.db, invoice, w.day));
    QCOMPARE(testing::rows(*w.db, QStringLiteral("SELECT id, suma, natVal FROM payNoFact")),
             (QList<QVariantList>{{payment, 51.13, 3}}));
}

QTEST_MAIN(TestEuroChangeover)
#include "test_euro_changeover.moc"
