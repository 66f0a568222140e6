/*
 * Exercises the order register: search criteria and fixed reports become a Selection whose SQL,
 * built by registerQuery, must return the expected orders in the expected order, together with the
 * expected headline text, grid columns and running totals. The same file checks the technician
 * list, changes of order type, header edits, returning an order to work, the waiting-for-parts
 * state, the parts-in-orders summary and the cleanup of a symptom record. Each test opens its own
 * database from TestEnvironment. Most register tests fill it through RegisterData, which builds
 * five orders in different states.
 */
#include "orders/order_register.h"
#include "orders/parts_in_orders.h"
#include "orders/symptom_codes.h"
#include "store/sql_values.h"
#include "support/builders.h"
#include "support/test_environment.h"

#include <QSqlField>
#include <QSqlRecord>
#include <QTest>

using namespace orders;
using builders::order;
using testing::TestEnvironment;

// These declarations let QTest data columns and QFETCH carry the register's criteria, report and
// filter types.
Q_DECLARE_METATYPE(orders::FixedReport)
Q_DECLARE_METATYPE(orders::RegisterCriteria)
Q_DECLARE_METATYPE(orders::PartsInOrdersFilter)

namespace {

using Numbers = QList<qint64>;

// Runs the selection with its own bound values and collects the order numbers in the order the
// query returns them. Because lists are compared element by element and every expected list is
// ascending, this also checks the register's row order.
Numbers selectedNumbers(store::Database& db, const Selection& s) {
    QSqlQuery q = db.exec(registerQuery(s), s.binds);
    Numbers numbers;
    while (q.next())
        numbers << q.value(ColIdPor).toLongLong();
    return numbers;
}

// Taken once, so the dates seeded into orders and the reference day given to fixedReportSelection
// refer to the same day.
const QDate kToday = QDate::currentDate();

// Orders of every kind the register tells apart.
struct RegisterData {
    // Id of the active technician; order 1 is assigned to him.
    qint64 ivan = 0;
    // Id of the technician marked inactive; order 2 is assigned to him, and technicianId must map
    // his marked name back to this id.
    qint64 left = 0;
    // Seeds three employees: one active technician, one inactive, and one of another kind who must
    // not appear among technician choices. It then seeds orders 1 to 5. Only order 3 sets no
    // technician, and order 2 sets every text field.
    explicit RegisterData(store::Database& db) {
        ivan = builders::employee(db, {.name = "Иван Техник"});
        left = builders::employee(db, {.name = "Петър Стар", .active = false});
        builders::employee(db, {.name = "Мария Касиер", .kind = staff::kOtherEmployee});
        // 1: open, due tomorrow; 2: open, due today; 3: open, overdue.
        order(db, {.id = 1,
                   .client = "Иван Петров",
                   .porDate = kToday.addDays(-40),
                   .endDate = kToday.addDays(1),
                   .idClerk = ivan});
        // Order 2 is the only order with an address, phone, brand, model and its own engine. The
        // joined brand, model and registration criteria therefore match only it. Its engine Z16
        // also keeps it out of the engine search.
        order(db, {.id = 2,
                   .client = "Георги Иванов",
                   .adres = "Пловдив",
                   .phone = "032111",
                   .marka = "Опел",
                   .model = "Астра",
                   .regNo = "РВ1111АК",
                   .engine = "Z16",
                   .porDate = kToday.addDays(-3),
                   .endDate = kToday,
                   .idClerk = left});
        // Order 3 carries an apostrophe in the client and no technician, so its clerk column reads
        // as null. It was due two days ago, which makes it overdue.
        order(db, {.id = 3,
                   .client = "Шон О'Брайън",
                   .regNo = "СА5555ВВ",
                   .porDate = kToday.addDays(-10),
                   .endDate = kToday.addDays(-2)});
        // 4: ready, not paid; 5: ready and paid.
        order(db, {.id = 4,
                   .client = "ИВАН ДРАГАНОВ",
                   .porDate = kToday.addDays(-20),
                   .ready = true,
                   .readyDate = kToday.addDays(-5),
                   .sumAll = 100,
                   .pech = 30});
        // The amounts of orders 4 and 5 add up to the totals checked later: sumAll 100 + 105 =
        // 205, pech 30 + 45.5 = 75.5, and taksa 5, sumTrud 40 and sumParts 60 from order 5 alone.
        order(db, {.id = 5,
                   .client = "Анна",
                   .porDate = kToday.addDays(-30),
                   .ready = true,
                   .readyDate = kToday.addDays(-25),
                   .payed = true,
                   .payDate = kToday.addDays(-1),
                   .taksa = 5,
                   .sumTrud = 40,
                   .sumParts = 60,
                   .sumAll = 105,
                   .pech = 45.5});
    }
};

} // namespace

// Each slot ending in _data supplies the rows for the slot of the same name without that suffix.
class TestOrderRegisterLogic : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void criteria_data();
    void criteria();
    void noUsableCriterion();
    void fixedReports_data();
    void fixedReports();
    void stateReportsReadOnlyTheirOrders_data();
    void stateReportsReadOnlyTheirOrders();
    void gridColumnsAndTotals();
    void technicianChoicesMarkThoseWhoLeft();
    void typeChangeIsRefusedWhileTheOrderHasWork_data();
    void typeChangeIsRefusedWhileTheOrderHasWork();
    void headerEditKeepsColumnsLeftEmpty();
    void restoreWithdrawsEveryEarningOfTheOrder();
    void waitingForParts();
    void partsInOrders_data();
    void partsInOrders();
    void symptomRecordIsTrimmed();
};

// Each row gives the criteria, the headline text the selection must show, and the order numbers it
// must return. For example, " иван " is trimmed and matched in any letter case, so it finds Иван
// Петров, Георги Иванов and ИВАН ДРАГАНОВ: orders 1, 2 and 4.
void TestOrderRegisterLogic::criteria_data() {
    QTest::addColumn<RegisterCriteria>("criteria");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Numbers>("numbers");
    // Period bounds appear in the headline as day.month.year.
    const QString from = kToday.addDays(-15).toString("dd.MM.yyyy");
    const QString to = kToday.addDays(-3).toString("dd.MM.yyyy");

    QTest::newRow("client in any letter case")
        << RegisterCriteria{.names = " иван "} << "Kлиент съдържа \"иван\"" << Numbers{1, 2, 4};
    QTest::newRow("three letters are ignored beside a real criterion")
        << RegisterCriteria{.names = "Ива", .adres = "Пловдив"} << "Адрес съдържа \"Пловдив\""
        << Numbers{2};
    // A usable order number replaces every other criterion, so "Георги" neither narrows the result
    // nor appears in the headline.
    QTest::newRow("order number beats every other criterion")
        << RegisterCriteria{.porNo = "3", .names = "Георги"} << "Номер на поръчка: 3" << Numbers{3};
    QTest::newRow("apostrophe in the client")
        << RegisterCriteria{.names = "О'Брайън"} << "Kлиент съдържа \"О'Брайън\"" << Numbers{3};
    QTest::newRow("brand, model and registration joined")
        << RegisterCriteria{.marka = "опел", .model = "астр", .regNo = "рв11"}
        << "Марка = \"опел\" и Модел съдържа \"астр\" и Рег. номер съдържа \"рв11\"" << Numbers{2};
    // The headline keeps the text as typed, while the search still finds the Cyrillic plate
    // РВ1111АК of order 2.
    QTest::newRow("Latin look-alikes in lower case find a Cyrillic plate")
        << RegisterCriteria{.regNo = "pb11"} << "Рег. номер съдържа \"pb11\"" << Numbers{2};
    QTest::newRow("Latin look-alikes with spaces and a wildcard")
        << RegisterCriteria{.regNo = "ca *bb"} << "Рег. номер съдържа \"ca *bb\"" << Numbers{3};
    // The brand is compared for equality, not containment, so "*" and "Оп*" find nothing. A star
    // acts as a wildcard only in the contains-style fields, such as the plate in the next row.
    QTest::newRow("a star alone is no brand")
        << RegisterCriteria{.marka = "*"} << "Марка = \"*\"" << Numbers{};
    QTest::newRow("a star in the brand is a plain letter")
        << RegisterCriteria{.marka = "Оп*"} << "Марка = \"Оп*\"" << Numbers{};
    QTest::newRow("a star is the wildcard")
        << RegisterCriteria{.regNo = "СА*ВВ"} << "Рег. номер съдържа \"СА*ВВ\"" << Numbers{3};
    QTest::newRow("percent is a plain letter")
        << RegisterCriteria{.phone = "08%8"} << "Телефон съдържа \"08%8\"" << Numbers{};
    QTest::newRow("technician") << RegisterCriteria{.clerk = "Иван Техник"} << "Техник: Иван Техник"
                                << Numbers{1};
    // The " - напуснал" suffix of the choice list is dropped from the headline but still selects
    // the inactive technician's order 2.
    QTest::newRow("technician who left")
        << RegisterCriteria{.clerk = "Петър Стар - напуснал"} << "Техник: Петър Стар" << Numbers{2};
    QTest::newRow("chassis and engine")
        << RegisterCriteria{.couppe = "wvwzzz", .engine = "AGR*"}
        << "№ на шаси съдържа \"wvwzzz\" и No на двигател съдържа \"AGR*\"" << Numbers{1, 3, 4, 5};
    // Both bounds are inclusive: order 2, received 3 days ago, and order 3, received 10 days ago,
    // fall between −15 and −3, while order 4 at −20 does not.
    QTest::newRow("registration period")
        << RegisterCriteria{.from = kToday.addDays(-15), .to = kToday.addDays(-3)}
        << "след дата " + from + " и преди дата " + to << Numbers{2, 3};
}

void TestOrderRegisterLogic::criteria() {
    QFETCH(RegisterCriteria, criteria);
    QFETCH(QString, text);
    QFETCH(Numbers, numbers);
    TestEnvironment env;
    auto db = env.newDatabase();
    RegisterData data(*db);
    // criteriaSelection returns an empty optional when no criterion is usable, so the row fails
    // here rather than on the dereference below.
    const auto selection = criteriaSelection(*db, criteria);
    QVERIFY(selection);
    QCOMPARE(selection->text, text);
    QCOMPARE(selectedNumbers(*db, *selection), numbers);
}

// An empty criteria set gives no selection. So does a set whose only values are three-letter,
// blank or whitespace texts. A blank order number counts as absent.
void TestOrderRegisterLogic::noUsableCriterion() {
    TestEnvironment env;
    auto db = env.newDatabase();
    QVERIFY(!criteriaSelection(*db, {}));
    QVERIFY(!criteriaSelection(*db, {.names = "Ива", .adres = "   ", .model = "Гол"}));
    QVERIFY(!criteriaSelection(*db, {.porNo = "  ", .regNo = "CA1"}));
}

// An invalid QDate (none) stands for a missing bound; fixedReports turns it into nullopt.
void TestOrderRegisterLogic::fixedReports_data() {
    QTest::addColumn<FixedReport>("report");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Numbers>("numbers");
    const QDate none;
    const auto d = [](int days) { return kToday.addDays(days); };
    const auto t = [](int days) { return kToday.addDays(days).toString("dd.MM.yyyy"); };
    QTest::newRow("unfinished") << FixedReport::Unfinished << none << none
                                << "Неотчетени (неизпълнени) ремонти" << Numbers{1, 2, 3};
    // Order 2, due today, counts as overdue along with order 3; order 1, due tomorrow, does not.
    QTest::newRow("overdue includes today")
        << FixedReport::Overdue << none << none
        << "Всички неотчетени поръчки с изтекъл срок на ремонт" << Numbers{2, 3};
    QTest::newRow("ready, not collected") << FixedReport::ReadyNotCollected << none << none
                                          << "Всички готови, но непредадени поръчки" << Numbers{4};
    QTest::newRow("received in a period")
        << FixedReport::Received << d(-20) << d(-3)
        << "Приети уреди през периода " + t(-20) + " - " + t(-3) << Numbers{2, 3, 4};
    // With only an end date, the report takes every order received up to and including it: order 1
    // (−40) and order 5 (−30).
    QTest::newRow("received until") << FixedReport::Received << none << d(-30)
                                    << "Приети уреди до дата " + t(-30) << Numbers{1, 5};
    QTest::newRow("repaired after") << FixedReport::Repaired << d(-10) << none
                                    << "Извършени ремонти след " + t(-10) << Numbers{4};
    // A period report without dates applies no condition, so all five orders are returned.
    QTest::newRow("paid without dates")
        << FixedReport::Paid << none << none << "Платени ремонти" << Numbers{1, 2, 3, 4, 5};
    QTest::newRow("paid in a period")
        << FixedReport::Paid << d(-1) << d(0)
        << "Платени ремонти през периода " + t(-1) + " - " + t(0) << Numbers{5};
}

void TestOrderRegisterLogic::fixedReports() {
    QFETCH(FixedReport, report);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, text);
    QFETCH(Numbers, numbers);
    TestEnvironment env;
    auto db = env.newDatabase();
    RegisterData data(*db);
    // Turns the invalid-date marker of the data table into a missing bound.
    const auto optional = [](const QDate& d) {
        return d.isValid() ? std::optional(d) : std::nullopt;
    };
    const Selection s = fixedReportSelection(report, optional(from), optional(to), kToday);
    QCOMPARE(s.text, text);
    // Only period reports with neither bound leave the condition empty; state reports, and period
    // reports with any bound, must add one.
    QCOMPARE(s.condition.isEmpty(), usesPeriod(report) && !from.isValid() && !to.isValid());
    QCOMPARE(selectedNumbers(*db, s), numbers);
}

// Names the index each report's plan must use. State reports need no period, while period reports
// are run over the last year.
void TestOrderRegisterLogic::stateReportsReadOnlyTheirOrders_data() {
    QTest::addColumn<FixedReport>("report");
    QTest::addColumn<bool>("period");
    QTest::addColumn<QString>("index");
    QTest::newRow("unfinished") << FixedReport::Unfinished << false << "ix_porychka_unfinished";
    QTest::newRow("overdue") << FixedReport::Overdue << false << "ix_porychka_unfinished";
    QTest::newRow("ready, not collected")
        << FixedReport::ReadyNotCollected << false << "ix_porychka_payed_ready";
    // The orders of a period, and their amounts, come from the index of the date alone.
    QTest::newRow("received in a period")
        << FixedReport::Received << true << "COVERING INDEX ix_porychka_pordate_sums";
    QTest::newRow("repaired in a period")
        << FixedReport::Repaired << true << "COVERING INDEX ix_porychka_readydate_sums";
    QTest::newRow("paid in a period")
        << FixedReport::Paid << true << "COVERING INDEX ix_porychka_paydate_sums";
}

// The state reports go through an index of the orders in that state, not through every order
// of the years behind them.
void TestOrderRegisterLogic::stateReportsReadOnlyTheirOrders() {
    QFETCH(FixedReport, report);
    QFETCH(bool, period);
    QFETCH(QString, index);
    TestEnvironment env;
    auto db = env.newDatabase();
    // EXPLAIN QUERY PLAN and its wording are those of SQLite, so the check is skipped on a server
    // database.
    if (db->isOnServer())
        QSKIP("the plan is read in the file engine's own words");
    RegisterData data(*db);
    const auto from = period ? std::optional(kToday.addYears(-1)) : std::nullopt;
    const auto to = period ? std::optional(kToday) : std::nullopt;
    const Selection s = fixedReportSelection(report, from, to, kToday);
    // Column 3 of SQLite's EXPLAIN QUERY PLAN output is the text of each step. Only the steps that
    // read porychka are kept.
    QSqlQuery plan = db->exec("EXPLAIN QUERY PLAN " + registerQuery(s), s.binds);
    QString mainTable;
    while (plan.next()) {
        const QString step = plan.value(3).toString();
        if (step.startsWith("SCAN porychka") || step.startsWith("SEARCH porychka"))
            mainTable += step + "\n";
    }
    // The test passes when the expected index is named and no line reads a plain full scan of
    // porychka. The collected steps are printed if it fails.
    QVERIFY2(mainTable.contains(index) && !mainTable.contains("SCAN porychka\n"),
             qPrintable(mainTable));
}

void TestOrderRegisterLogic::gridColumnsAndTotals() {
    TestEnvironment env;
    auto db = env.newDatabase();
    RegisterData data(*db);
    // Makes order 3 untyped and puts order 2 into state 2 with warranty type 2. Order 2 then gets
    // an external repair not yet back, and order 1 one that has come back.
    db->exec("UPDATE porychka SET typeWarr = NULL WHERE idPor = 3");
    db->exec("UPDATE porychka SET porState = 2, typeWarr = 2 WHERE idPor = 2");
    db->exec("INSERT INTO externals (idPor, back) VALUES (2, false)");
    db->exec("INSERT INTO externals (idPor, back) VALUES (1, true)");
    // The paid report without dates covers all five orders, so every row and the totals of the
    // whole register can be checked.
    const Selection all = fixedReportSelection(FixedReport::Paid, {}, {}, kToday);
    QSqlQuery q = db->exec(registerQuery(all));
    QMap<qint64, QSqlRecord> rows;
    // Rows are keyed by order number so the checks below do not depend on row order.
    while (q.next())
        rows.insert(q.value(ColIdPor).toLongLong(), q.record());
    QCOMPARE(rows.size(), 5);
    QCOMPARE(rows[1].count(), int(ColumnCount));
    QCOMPARE(registerHeaders().size(), int(ColumnCount));
    QCOMPARE(rows[1].value(ColWarranty).toString(), QString("Негаранционен ремонт"));
    QCOMPARE(rows[2].value(ColWarranty).toString(), QString("Външна гаранция"));
    // A null warranty type leaves both the warranty and the order-type columns empty.
    QCOMPARE(rows[3].value(ColWarranty).toString(), QString());
    QCOMPARE(rows[1].value(ColTypePor).toString(), QString("Ремонт"));
    QCOMPARE(rows[3].value(ColTypePor).toString(), QString()); // no type, no kind
    QCOMPARE(rows[1].value(ColState).toString(), QString("Регистрирана"));
    QCOMPARE(rows[2].value(ColState).toString(), QString("Чака за части"));
    QCOMPARE(rows[1].value(ColClerk).toString(), QString("Иван Техник"));
    QVERIFY(rows[3].value(ColClerk).isNull());
    // The external flag is set only for a repair that has not come back; order 1's returned repair
    // reads as false.
    QCOMPARE(store::boolFromDb(rows[2].value(ColExternal)), true);
    QCOMPARE(store::boolFromDb(rows[1].value(ColExternal)), false); // came back
    QCOMPARE(store::dateFromDb(rows[5].value(ColPayDate)), kToday.addDays(-1));

    // Every row carries the totals of the whole selection.
    for (const qint64 id : {1, 5}) {
        // Orders 1 and 5 carry no amounts and the amounts respectively, yet both rows hold the
        // same totals of all five orders.
        const RegisterTotals totals = registerTotals(rows[id]);
        QCOMPARE(totals.taksa, 5.0);
        QCOMPARE(totals.sumTrud, 40.0);
        QCOMPARE(totals.sumParts, 60.0);
        QCOMPARE(totals.sumAll, 205.0);
        QCOMPARE(totals.pech, 75.5);
        QCOMPARE(totals.orders, 5);
    }
    // A selection by order number 4 alone shows totals of that order only: pech 30, one order. An
    // empty record gives zero orders.
    const auto one = criteriaSelection(*db, {.porNo = "4"});
    QSqlQuery single = db->exec(registerQuery(*one), one->binds);
    QVERIFY(single.next());
    QCOMPARE(registerTotals(single.record()).pech, 30.0);
    QCOMPARE(registerTotals(single.record()).orders, 1);
    QCOMPARE(registerTotals(QSqlRecord()).orders, 0);
}

// The list starts with "Без избор", then the active technician, then the inactive one with his
// suffix. The employee of another kind is left out. An unknown name gives no id.
void TestOrderRegisterLogic::technicianChoicesMarkThoseWhoLeft() {
    TestEnvironment env;
    auto db = env.newDatabase();
    RegisterData data(*db);
    QCOMPARE(technicianChoices(*db),
             QStringList({"Без избор", "Иван Техник", "Петър Стар - напуснал"}));
    QCOMPARE(technicianId(*db, "Петър Стар - напуснал"), std::optional<qint64>(data.left));
    QVERIFY(!technicianId(*db, "Никой"));
}

void TestOrderRegisterLogic::typeChangeIsRefusedWhileTheOrderHasWork_data() {
    QTest::addColumn<bool>("parts");
    QTest::addColumn<bool>("labour");
    QTest::newRow("nothing booked") << false << false;
    QTest::newRow("a part") << true << false;
    QTest::newRow("a labour line") << false << true;
}

// Order 9 always has a part and a labour line, so only order 8's own lines may count. With any
// line booked, changeOrderType returns false and typeWarr stays 0. Otherwise it returns true and
// stores 2.
void TestOrderRegisterLogic::typeChangeIsRefusedWhileTheOrderHasWork() {
    QFETCH(bool, parts);
    QFETCH(bool, labour);
    TestEnvironment env;
    auto db = env.newDatabase();
    order(*db, {.id = 8});
    order(*db, {.id = 9});
    builders::partLine(*db, 9, {.part = 1, .amount = 1});
    builders::labourLine(*db, 9); // another order's work does not count
    if (parts)
        builders::partLine(*db, 8, {.part = 1, .amount = 2});
    if (labour)
        builders::labourLine(*db, 8);
    const bool booked = parts || labour;
    QCOMPARE(orderHasWork(*db, 8), booked);
    QCOMPARE(changeOrderType(*db, 8, 2), !booked);
    QCOMPARE(db->scalar("SELECT typeWarr FROM porychka WHERE idPor = 8").toInt(), booked ? 0 : 2);
}

// The client is trimmed with its quotes kept. A blank second value leaves the stored default
// chassis unchanged. The serial is trimmed, and its letters are brought to the single stored form.
void TestOrderRegisterLogic::headerEditKeepsColumnsLeftEmpty() {
    TestEnvironment env;
    auto db = env.newDatabase();
    order(*db, {.id = 8});
    editOrderHeader(*db, 8, "  Фирма 'Слънце' ООД ", "   ", " CB0001AA ");
    QSqlQuery q = db->exec("SELECT clientnames, fiscal, serial FROM porychka WHERE idPor = 8");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString("Фирма 'Слънце' ООД"));
    QCOMPARE(q.value(1).toString(), QString("WVWZZZ1JZ1W000001"));
    QCOMPARE(q.value(2).toString(), QString("СВ0001АА")); // the one form of the numbers
}

// makeReady books one unpaid earning per labour line, 2 + 1 = 3. restoreToWork(8) removes both of
// order 8's earnings and reopens it: not ready, no ready date, state 1. Order 9 keeps its earning
// and its state 3.
void TestOrderRegisterLogic::restoreWithdrawsEveryEarningOfTheOrder() {
    TestEnvironment env;
    auto db = env.newDatabase();
    // Reported ready: two earnings of order 8 and one of order 9, none paid out yet.
    for (const auto& [por, lines] : {std::pair{8, 2}, {9, 1}}) {
        order(*db, {.id = por});
        for (int i = 0; i < lines; ++i)
            builders::labourLine(*db, por);
        builders::makeReady(*db, por);
    }
    QCOMPARE(db->scalar("SELECT count(*) FROM paymClerks WHERE payed = false").toInt(), 3);
    restoreToWork(*db, 8);
    QCOMPARE(db->scalar("SELECT count(*) FROM paymClerks WHERE noPor = 8").toInt(), 0);
    QCOMPARE(db->scalar("SELECT count(*) FROM paymClerks WHERE noPor = 9").toInt(), 1);
    QSqlQuery q = db->exec("SELECT ready, readyDate, porState FROM porychka WHERE idPor = 8");
    QVERIFY(q.next());
    QCOMPARE(store::boolFromDb(q.value(0)), false);
    QVERIFY(q.value(1).isNull());
    QCOMPARE(q.value(2).toInt(), 1);
    QCOMPARE(db->scalar("SELECT porState FROM porychka WHERE idPor = 9").toInt(), 3);
}

// Only the named order moves to state 2; order 9 keeps state 1.
void TestOrderRegisterLogic::waitingForParts() {
    TestEnvironment env;
    auto db = env.newDatabase();
    order(*db, {.id = 8});
    order(*db, {.id = 9});
    setWaitingForParts(*db, 8);
    QCOMPARE(db->scalar("SELECT porState FROM porychka WHERE idPor = 8").toInt(), 2);
    QCOMPARE(db->scalar("SELECT porState FROM porychka WHERE idPor = 9").toInt(), 1);
}

// Seed in partsInOrders: order 1 (−1 day) has 3 filters and 1 plug; order 2 (−10) has 2 filters;
// order 3 (−20, ready and paid) has 4 filters and 4 ABC123; order 4 (−2, ready, unpaid) has 2
// filters and 0 plugs. Not ready covers orders 1 and 2: 3 + 2 = 5 filters. Not paid adds order 4:
// 7 filters.
void TestOrderRegisterLogic::partsInOrders_data() {
    QTest::addColumn<PartsInOrdersFilter>("filter");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("not ready") << PartsInOrdersFilter::NotReady << QDate() << QDate()
                               << QStringList{"Филтър масло=5", "Свещ=1"};
    QTest::newRow("not paid") << PartsInOrdersFilter::NotPaid << QDate() << QDate()
                              << QStringList{"Филтър масло=7", "Свещ=1"};
    QTest::newRow("period from") << PartsInOrdersFilter::Period << kToday.addDays(-5) << QDate()
                                 << QStringList{"Филтър масло=5", "Свещ=1"};
    // Up to −6 covers orders 2 and 3: 2 + 4 = 6 filters, plus the external line's 4. The zero-plug
    // line of order 4 never adds a plug row.
    QTest::newRow("period until") << PartsInOrdersFilter::Period << QDate() << kToday.addDays(-6)
                                  << QStringList{"Филтър масло=6", "ABC123=4"};
    QTest::newRow("period without dates covers every order")
        << PartsInOrdersFilter::Period << QDate() << QDate()
        << QStringList{"Филтър масло=11", "Свещ=1", "ABC123=4"};
}

void TestOrderRegisterLogic::partsInOrders() {
    QFETCH(PartsInOrdersFilter, filter);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, rows);
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 filter1 = builders::part(
        *db, {.name = "Филтър масло", .type = "Филтри", .partNo = "W712", .amount = 5});
    const qint64 plug =
        builders::part(*db, {.name = "Свещ", .type = "Запалване", .partNo = "BKR6E", .amount = 5});
    order(*db, {.id = 1, .porDate = kToday.addDays(-1)});
    order(*db, {.id = 2, .porDate = kToday.addDays(-10)});
    order(*db, {.id = 3, .porDate = kToday.addDays(-20)});
    order(*db, {.id = 4, .porDate = kToday.addDays(-2)});
    builders::partLine(*db, 1, {.part = filter1, .amount = 3});
    builders::partLine(*db, 2, {.part = filter1, .amount = 2});
    builders::partLine(*db, 1, {.part = plug, .amount = 1});
    builders::partLine(*db, 3, {.part = filter1, .amount = 4});
    builders::partLine(*db, 4, {.part = filter1, .amount = 2});
    builders::partLine(*db, 4, {.part = plug, .amount = 0});
    // A line from an external warehouse database.
    db->exec(
        "INSERT INTO PartsInPor (idPor, amnt, microPart, microBase) VALUES (3, 4, 'ABC123', 1)");
    // Order 3 is ready and paid, order 4 ready and waiting for its client.
    builders::makeReady(*db, 3);
    builders::makePaid(*db, 3);
    builders::makeReady(*db, 4);
    const auto optional = [](const QDate& d) {
        return d.isValid() ? std::optional(d) : std::nullopt;
    };
    // Both lists are sorted, so row order is not compared. The second pass must give the same
    // result, which shows the first call leaves nothing behind that changes the next.
    for (int run = 0; run < 2; ++run) { // a second run starts afresh
        QStringList got;
        for (const PartInOrders& p :
             orders::partsInOrders(*db, filter, optional(from), optional(to)))
            got << p.part + "=" + QString::number(p.amount);
        got.sort();
        QStringList expected = rows;
        expected.sort();
        QCOMPARE(got, expected);
    }
    // The summed row of the oil filter keeps its type, catalogue number and part id.
    const auto all = orders::partsInOrders(*db, PartsInOrdersFilter::Period, {}, {});
    const auto oil = std::find_if(all.begin(), all.end(),
                                  [](const PartInOrders& p) { return p.part == "Филтър масло"; });
    QCOMPARE(oil->type, QString("Филтри"));
    QCOMPARE(oil->partNo, QString("W712"));
    QCOMPARE(oil->idPart, std::optional<qint64>(filter1));
}

// prepareSymptomRecord trims the description, turns the blank brand into null and leaves the null
// code null, returning true. A description of only spaces and a tab makes it return false.
void TestOrderRegisterLogic::symptomRecordIsTrimmed() {
    QSqlRecord r;
    for (const char* name : {"description", "marka", "code_add"})
        r.append(QSqlField(name, QMetaType(QMetaType::QString)));
    r.setValue("description", "  Тракане отпред  ");
    r.setValue("marka", "   ");
    r.setValue("code_add", QVariant());
    QVERIFY(prepareSymptomRecord(r));
    QCOMPARE(r.value("description").toString(), QString("Тракане отпред"));
    QVERIFY(r.value("marka").isNull());
    QVERIFY(r.value("code_add").isNull());
    r.setValue("description", " \t ");
    QVERIFY(!prepareSymptomRecord(r));
}

QTEST_MAIN(TestOrderRegisterLogic)
#include "test_order_register_logic.moc"
