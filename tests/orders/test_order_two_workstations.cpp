/*
 * Qt test cases for two workstations working on one order through two connections to the same
 * database file. One connection books order 5. The other then moves it on: it reports it, pays it,
 * sends it back to work, converts the books to the euro or changes its type. The first then hands
 * over a change built from what its window had loaded. Each stale change must throw the matching
 * exception and leave the goods file and the snapshot of stock, serials, moves, lines, hours,
 * earnings, till and order rows as they were. The same change rebuilt from current data must go
 * through.
 */
#include "orders/external_store.h"
#include "orders/order_payment.h"
#include "orders/order_ready.h"
#include "orders/order_register.h"
#include "orders/order_work.h"
#include "store/currency.h"
#include "store/sql_helpers.h"
#include "support/builders.h"
#include "support/table_reading.h"
#include "support/test_environment.h"

#include <QTest>

using namespace orders;
using testing::count;
using testing::rows;
using testing::stockOf;
using testing::TestEnvironment;

namespace {

// Two workstations on one database file, each with its own connection.
struct Workstations {
    // Declared first because members are built in declaration order and a and b are made by env.
    // This way env exists before them and is destroyed after them.
    TestEnvironment env;
    std::unique_ptr<store::Database> a = env.newDatabase();
    // A second connection to the same file, as another workstation would hold it.
    std::unique_ptr<store::Database> b = env.otherWorkstation();
};

// Order 5 in work as one workstation booked it: two filters, one battery with its serial
// number, one labour line paid by time.
struct Booked {
    qint64 technician = 0;
    qint64 filter = 0;
    qint64 battery = 0;
    // The filter's line in PartsInPor, which Change::RemovePart takes from.
    qint64 filterLine = 0;
    // The labour line in Jobs_In_Por, which Change::RemoveLabour removes.
    qint64 labourLine = 0;
};

// Order 5 in work without lines yet, and the technician and parts to book into it.
Booked emptyOrder(store::Database& db) {
    Booked w;
    builders::registeredOrder(db, builders::completeOrder(), 5);
    w.technician = builders::employee(db);
    // Five filters in stock, at 50 each.
    w.filter = builders::part(db, {.amount = 5, .outPrice = 50});
    // Two batteries, each with its own serial number, so a unit is booked by serial.
    w.battery = builders::part(
        db, {.name = "Акумулатор", .amount = 2, .outPrice = 120, .serials = {"SN-A", "SN-B"}});
    return w;
}

Booked bookWork(store::Database& db) {
    Booked w = emptyOrder(db);
    // Two filters at 50: parts come to 100, and stock drops from 5 to 3.
    addStockPart(db, {.idPor = 5, .partId = w.filter, .quantity = 2, .unitPrice = 50, .userId = 1},
                 {});
    // Battery SN-A at 120 brings parts to 220 and leaves SN-B for Change::AddSerialUnit.
    addStockPart(db,
                 {.idPor = 5,
                  .partId = w.battery,
                  .quantity = 1,
                  .serial = "SN-A",
                  .unitPrice = 120,
                  .userId = 1},
                 {});
    // Labour is 60 to the client and 24 to the technician, one hour by time. With fee 10 the order
    // totals 220 + 60 + 10 = 290.
    addLabourLine(db,
                  {.idPor = 5,
                   .description = "Смяна на масло",
                   .clientPrice = 60,
                   .technicianAmount = 24,
                   .technicianId = w.technician,
                   .hours = 1,
                   .byTime = true},
                  {});
    // Found by part, since the battery has a line of its own.
    w.filterLine =
        db.scalar("SELECT id FROM PartsInPor WHERE idPart = :p", {{"p", w.filter}}).toLongLong();
    // The only labour line so far.
    w.labourLine = db.scalar("SELECT id FROM Jobs_In_Por").toLongLong();
    return w;
}

// Every table a change of the order's work or money touches, to show that a refused one
// wrote nothing.
QList<QList<QVariantList>> snapshot(store::Database& db) {
    // Stock amounts and serials are included, so a refused part change must also leave stock
    // untouched.
    return {rows(db, "SELECT id, amnt FROM parts ORDER BY id"),
            rows(db, "SELECT idPart, SN FROM PartSN ORDER BY id"),
            rows(db, "SELECT * FROM Part_Moves ORDER BY id"),
            rows(db, "SELECT * FROM PartsInPor ORDER BY id"),
            rows(db, "SELECT * FROM Jobs_In_Por ORDER BY id"),
            rows(db, "SELECT * FROM clerks_hours ORDER BY id"),
            rows(db, "SELECT * FROM paymClerks ORDER BY id"),
            rows(db, "SELECT * FROM kasa ORDER BY id"),
            rows(db, "SELECT * FROM porychka")};
}

// Every change a window can hand over for order 5. Data rows store it as an int and cast it back.
enum class Change {
    AddPart,
    AddSerialUnit,
    RemovePart,
    AddExternalPart,
    AddLabour,
    RemoveLabour,
    ReportOpening,
    Ready,
    Payment
};

// The change as a window hands it over, its amounts in the context's currency when it says.
void makeChange(Change c, store::Database& db, const Booked& w, const QString& goodsPath,
                const MoneyContext& context = {}) {
    // Each case builds its change from Booked and the context, so the same change can be run once
    // with a stale context and once with a current one.
    switch (c) {
    case Change::AddPart:
        // One more filter at 50.
        addStockPart(db, {.idPor = 5, .partId = w.filter, .quantity = 1, .unitPrice = 50}, context);
        return;
    case Change::AddSerialUnit:
        // The second battery, by its serial SN-B.
        addStockPart(
            db,
            {.idPor = 5, .partId = w.battery, .quantity = 1, .serial = "SN-B", .unitPrice = 120},
            context);
        return;
    case Change::RemovePart:
        // Takes 1 off the filter line.
        removePartLine(db, w.filterLine, 1, {}, context);
        return;
    case Change::AddExternalPart:
        // One G1 from the goods file at 9, which would lower the file's quantity if accepted.
        addExternalPart(
            db,
            {.idPor = 5, .databasePath = goodsPath, .good = "G1", .quantity = 1, .unitPrice = 9},
            context);
        return;
    case Change::AddLabour:
        addLabourLine(db,
                      {.idPor = 5,
                       .description = "Диагностика",
                       .clientPrice = 30,
                       .technicianAmount = 12,
                       .technicianId = w.technician},
                      context);
        return;
    case Change::RemoveLabour:
        removeLabourLine(db, w.labourLine, context);
        return;
    case Change::ReportOpening:
        // Report opening with an empty context.
        storeReportOpening(db, 5, {});
        return;
    case Change::Ready:
        // Totals as bookWork leaves them, parts 220 and labour 60, plus the context's fee.
        markReady(db, {.idPor = 5,
                       .fee = context.fee,
                       .labourClient = 60,
                       .parts = 220,
                       .amount = 280 + context.fee,
                       .currency = context.currency,
                       .orderType = context.orderType});
        return;
    case Change::Payment:
        // The same totals as Ready, so payment is checked against the booked lines as well.
        payOrder(db, {.idPor = 5,
                      .fee = context.fee,
                      .labourClient = 60,
                      .parts = 220,
                      .amount = 280 + context.fee,
                      .currency = context.currency,
                      .orderType = context.orderType});
        return;
    }
}

} // namespace

class TestOrderTwoWorkstations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void changeRefusedOnceTheOtherMovedTheOrderOn_data();
    void changeRefusedOnceTheOtherMovedTheOrderOn();
    void backToWorkRefused_data();
    void backToWorkRefused();
    void readyAndPaymentRecheckTheOrder();
    void workGoesOnOnceBackInWork();
    void amountsLoadedInLevaAreRefusedOnceInEuro_data();
    void amountsLoadedInLevaAreRefusedOnceInEuro();
    void readyAndPaymentBillWhatTheyCredit_data();
    void readyAndPaymentBillWhatTheyCredit();
    void linesPricedForTheTypeTheWindowLoaded_data();
    void linesPricedForTheTypeTheWindowLoaded();
};

void TestOrderTwoWorkstations::changeRefusedOnceTheOtherMovedTheOrderOn_data() {
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("paid");
    QTest::addColumn<QString>("message");
    // Six line changes, each tried against a ready order and against a paid one.
    const std::pair<const char*, Change> changes[] = {
        {"part", Change::AddPart},
        {"serial unit", Change::AddSerialUnit},
        {"part removed", Change::RemovePart},
        {"external part", Change::AddExternalPart},
        {"labour", Change::AddLabour},
        {"labour removed", Change::RemoveLabour},
    };
    // Line changes append this to the state message; the report opening does not.
    const QString notStored = QStringLiteral("\nПромяната не е записана.");
    for (const auto& [name, c] : changes) {
        QTest::addRow("%s, ready", name)
            << int(c) << false << QStringLiteral("Поръчка  №5 вече е отчетена!") + notStored;
        QTest::addRow("%s, paid", name)
            << int(c) << true << QStringLiteral("Поръчка  №5 вече е платена!") + notStored;
    }
    QTest::newRow("report opening, ready")
        << int(Change::ReportOpening) << false << QStringLiteral("Поръчка  №5 вече е отчетена!");
    QTest::newRow("report opening, paid")
        << int(Change::ReportOpening) << true << QStringLiteral("Поръчка  №5 вече е платена!");
}

// Workstation A still has the order open while B reports (and pays) it.
void TestOrderTwoWorkstations::changeRefusedOnceTheOtherMovedTheOrderOn() {
    QFETCH(int, change);
    QFETCH(bool, paid);
    QFETCH(QString, message);
    Workstations ws;
    const Booked work = bookWork(*ws.a);
    const QString goods = ws.env.path("goods.db");
    builders::goodsFile(goods, {{"G1", "Крушка H7", 4, 5, 9}});

    // B reports order 5 with fee 10, and also pays it in the paid rows.
    builders::makeReady(*ws.b, 5, {.fee = 10});
    if (paid)
        builders::makePaid(*ws.b, 5);
    // Taken on A after B's writes, so it shows only what A's refused change would add.
    const auto before = snapshot(*ws.a);

    try {
        // A's change carries no context, as its window still sees the order in work.
        makeChange(Change(change), *ws.a, work, goods);
        QFAIL("the change was accepted");
    } catch (const OrderStateRefused& e) {
        QCOMPARE(e.message(), message);
    }
    QCOMPARE(snapshot(*ws.a), before);
    // The goods file still holds 4 G1, so a refused external part is not taken from it.
    QCOMPARE(builders::goodsQuantity(goods, "G1"), 4.0);
}

void TestOrderTwoWorkstations::backToWorkRefused_data() {
    QTest::addColumn<bool>("paid");
    QTest::addColumn<QString>("message");
    const QString notRestored = QStringLiteral("\nПоръчката не може да бъде върната в работа.");
    // B pays the ready order, or sends it back to work, before A tries the same return.
    QTest::newRow("paid meanwhile") << true << "Поръчка  №5 вече е платена!" + notRestored;
    QTest::newRow("restored meanwhile") << false << "Поръчка  №5 не е готова!" + notRestored;
}

// Both workstations show the order ready; B pays it or sends it back to work first.
void TestOrderTwoWorkstations::backToWorkRefused() {
    QFETCH(bool, paid);
    QFETCH(QString, message);
    Workstations ws;
    bookWork(*ws.a);
    // A reports the order, crediting the labour line's technician with one earning.
    builders::makeReady(*ws.a, 5, {.fee = 10});
    if (paid)
        builders::makePaid(*ws.b, 5);
    else
        restoreToWork(*ws.b, 5);
    const auto before = snapshot(*ws.a);

    try {
        // Either way, A's return is refused with nothing written.
        restoreToWork(*ws.a, 5);
        QFAIL("restored");
    } catch (const OrderStateRefused& e) {
        QCOMPARE(e.message(), message);
    }
    QCOMPARE(snapshot(*ws.a), before);
    // A paid order keeps its technicians' earnings.
    QCOMPARE(count(*ws.a, "SELECT count(*) FROM paymClerks WHERE noPor = 5"), paid ? 1 : 0);
}

void TestOrderTwoWorkstations::readyAndPaymentRecheckTheOrder() {
    Workstations ws;
    const Booked work = bookWork(*ws.a);
    const ReadyValues values{
        .idPor = 5, .fee = 10, .labourClient = 60, .parts = 220, .amount = 290};
    // The same values are used on both workstations, and B reports first.
    QCOMPARE(markReady(*ws.b, values), ReadyOutcome::Ready);
    // A's report finds the order already ready and credits nothing more.
    QCOMPARE(markReady(*ws.a, values), ReadyOutcome::AlreadyReady);
    QCOMPARE(count(*ws.a, "SELECT count(*) FROM paymClerks"), 1); // credited once

    // B sends the order back to work, which removes the unpaid earning.
    restoreToWork(*ws.b, 5);
    const auto before = snapshot(*ws.a);
    // A's payment finds the order no longer ready: it is not paid and nothing is written.
    const PaymentResult r = payOrder(*ws.a, {.idPor = 5, .fee = 10, .amount = 290});
    QVERIFY(!r.paid);
    QCOMPARE(snapshot(*ws.a), before);
    // Filter stock is still 5 − 2 = 3, so reporting, returning and the refused payment moved no
    // stock.
    QCOMPARE(stockOf(*ws.a, work.filter), 3);
}

// Ready on one workstation, back to work on the other: both may book work again, and the
// order is then reported and paid as usual.
void TestOrderTwoWorkstations::workGoesOnOnceBackInWork() {
    Workstations ws;
    const Booked work = bookWork(*ws.a);
    builders::makeReady(*ws.b, 5, {.fee = 10});
    // A sends back the order that B reported, which leaves no earnings.
    restoreToWork(*ws.a, 5);
    QCOMPARE(count(*ws.b, "SELECT count(*) FROM paymClerks"), 0);

    // B books one more filter; the result holds the order's new totals with fee 10.
    const OrderMoney added = addStockPart(
        *ws.b, {.idPor = 5, .partId = work.filter, .quantity = 1, .unitPrice = 50, .userId = 2},
        {.fee = 10});
    // Parts are 220 + 50 = 270, which A sees at once in sumparts and in stock (3 − 1 = 2).
    QCOMPARE(added.parts, 270.0);
    QCOMPARE(stockOf(*ws.a, work.filter), 2);
    QCOMPARE(ws.a->scalar("SELECT sumparts FROM porychka").toDouble(), 270.0);
    // A removes the by-time labour line, leaving 10 + 270 + 0 = 280; its hours row goes with it.
    const OrderMoney removed = removeLabourLine(*ws.a, work.labourLine, {.fee = 10});
    QCOMPARE(removed.amount, 280.0);
    QCOMPARE(count(*ws.b, "SELECT count(*) FROM clerks_hours"), 0);
    // The fee as the settings hold it, set on the other workstation after A started.
    shell::BusinessSettings::load(*ws.b).setNum(*ws.b, shell::settingKeys::taksa, 10);
    // The report opening returns the current total of 280 and stores the fee 10 in the order row.
    QCOMPARE(storeReportOpening(*ws.a, 5, {}), 280.0);
    QCOMPARE(ws.b->scalar("SELECT taksa FROM porychka").toDouble(), 10.0);

    // Reported on B and paid on A: the till gets 280.
    builders::makeReady(*ws.b, 5, {.fee = 10});
    QVERIFY(builders::makePaid(*ws.a, 5).paid);
    QCOMPARE(ws.b->scalar("SELECT Suma FROM kasa").toDouble(), 280.0);
}

void TestOrderTwoWorkstations::amountsLoadedInLevaAreRefusedOnceInEuro_data() {
    QTest::addColumn<int>("change");
    const std::pair<const char*, Change> changes[] = {
        {"part", Change::AddPart},
        {"serial unit", Change::AddSerialUnit},
        {"part removed", Change::RemovePart},
        {"external part", Change::AddExternalPart},
        {"labour", Change::AddLabour},
        {"labour removed", Change::RemoveLabour},
        {"ready", Change::Ready},
        {"payment", Change::Payment},
    };
    for (const auto& [name, c] : changes)
        QTest::newRow(name) << int(c);
}

// A's window loaded the order's amounts in leva; B moves the books to the euro, which converts
// the order. Whatever A hands over with those amounts is refused with nothing written; in euro
// the same change goes through.
void TestOrderTwoWorkstations::amountsLoadedInLevaAreRefusedOnceInEuro() {
    QFETCH(int, change);
    Workstations ws;
    const Booked work = bookWork(*ws.a);
    const QString goods = ws.env.path("goods.db");
    builders::goodsFile(goods, {{"G1", "Крушка H7", 4, 5, 9}});
    // Payment needs a ready order, so the order is reported before the changeover.
    if (Change(change) == Change::Payment)
        builders::makeReady(*ws.a, 5, {.fee = 10});
    builders::euroChangeover(*ws.b);
    const auto before = snapshot(*ws.a);

    try {
        // A's context still says leva. The exception names both the currency proposed and the one
        // the order now has.
        makeChange(Change(change), *ws.a, work, goods, {.fee = 10, .currency = store::kLeva});
        QFAIL("leva taken as euro");
    } catch (const OrderCurrencyChanged& e) {
        QCOMPARE(e.proposed(), store::kLeva);
        QCOMPARE(e.current(), store::kEur);
    }
    // Nothing is written, and no G1 is taken from the goods file.
    QCOMPARE(snapshot(*ws.a), before);
    QCOMPARE(builders::goodsQuantity(goods, "G1"), 4.0);

    try {
        // The same change with a euro context; a store error here fails the test with its message.
        makeChange(Change(change), *ws.a, work, goods, {.fee = 5.11, .currency = store::kEur});
    } catch (const store::DbError& e) {
        QFAIL(qPrintable(e.message()));
    }
    // This time something is written.
    QVERIFY(snapshot(*ws.a) != before);
}

// The three ways B changes order 5's lines while A's window is open.
enum class LinesChange { LabourAdded, LabourRemoved, PartAdded };

void TestOrderTwoWorkstations::readyAndPaymentBillWhatTheyCredit_data() {
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("paying");
    QTest::newRow("ready, labour added") << int(LinesChange::LabourAdded) << false;
    QTest::newRow("ready, labour removed") << int(LinesChange::LabourRemoved) << false;
    QTest::newRow("ready, part added") << int(LinesChange::PartAdded) << false;
    QTest::newRow("payment, labour added") << int(LinesChange::LabourAdded) << true;
    QTest::newRow("payment, part added") << int(LinesChange::PartAdded) << true;
}

// A's window shows the order's lines (parts 220, labour 60 of which 24 for the technician)
// while B changes them: a labour line of 50,00 added (20,00 for its technician), the labour line
// removed, a filter added. For payment, B sends the ready order back to work, changes it and
// reports it again. A's ready or payment with the totals it showed is refused with nothing
// written; with the lines as they are now it bills exactly what it credits.
void TestOrderTwoWorkstations::readyAndPaymentBillWhatTheyCredit() {
    QFETCH(int, change);
    QFETCH(bool, paying);
    Workstations ws;
    const Booked work = bookWork(*ws.a);
    if (paying)
        builders::makeReady(*ws.a, 5, {.fee = 10});
    // The totals of the lines as A's window shows them: parts 220, labour 60, technicians 24.
    const WorkTotals shown = workTotals(*ws.a, 5);
    QCOMPARE(shown.labourClerk, 24.0);

    // For payment, B first sends the ready order back to work so its lines can change.
    if (paying)
        restoreToWork(*ws.b, 5);
    switch (LinesChange(change)) {
    case LinesChange::LabourAdded:
        addLabourLine(*ws.b,
                      {.idPor = 5,
                       .description = "Диагностика",
                       .clientPrice = 50,
                       .technicianAmount = 20,
                       .technicianId = work.technician},
                      {.fee = 10});
        break;
    case LinesChange::LabourRemoved:
        removeLabourLine(*ws.b, work.labourLine, {.fee = 10});
        break;
    case LinesChange::PartAdded:
        addStockPart(*ws.b, {.idPor = 5, .partId = work.filter, .quantity = 1, .unitPrice = 50},
                     {.fee = 10});
        break;
    }
    // B reports the order again, so it is ready for A's payment.
    if (paying)
        builders::makeReady(*ws.b, 5, {.fee = 10});
    const auto before = snapshot(*ws.a);
    // Books on A with the given lines, billing fee 10 + parts + labour. Passing the lines lets
    // markReady and payOrder compare them with the order's current lines.
    const auto book = [&](const WorkTotals& lines) {
        const double amount = 10 + lines.parts + lines.labourClient;
        if (paying)
            return payOrder(*ws.a, {.idPor = 5,
                                    .fee = 10,
                                    .labourClient = lines.labourClient,
                                    .labourClerk = lines.labourClerk,
                                    .parts = lines.parts,
                                    .amount = amount,
                                    .orderType = 0,
                                    .lines = lines})
                .paid;
        return markReady(*ws.a, {.idPor = 5,
                                 .fee = 10,
                                 .labourClient = lines.labourClient,
                                 .parts = lines.parts,
                                 .amount = amount,
                                 .orderType = 0,
                                 .lines = lines}) == ReadyOutcome::Ready;
    };
    try {
        // With the totals shown before B's change.
        book(shown);
        QFAIL("booked with the lines the window showed before the change");
    } catch (const OrderLinesChanged& e) {
        QCOMPARE(e.message(),
                 QString("Междувременно редовете на поръчка №5 са променени (на друго работно "
                         "място). Нищо не е записано: прозорецът показва редовете и сумите, както "
                         "са сега.\nПрегледайте ги и потвърдете отново."));
    }
    QCOMPARE(snapshot(*ws.a), before);

    // Re-read totals. Added labour gives 110 and 44, so 10 + 220 + 110 = 340. Removed labour gives
    // 0 and 0, so 230. An added part gives parts 270, so 340.
    const WorkTotals now = workTotals(*ws.a, 5);
    QVERIFY(book(now));
    // The client is billed for the very lines the technicians are credited for.
    QCOMPARE(ws.a->scalar("SELECT sumtrud FROM porychka").toDouble(), now.labourClient);
    QCOMPARE(ws.a->scalar("SELECT sumparts FROM porychka").toDouble(), now.parts);
    // Earnings equal the technicians' share of the current lines, for example 24 + 20 = 44 after
    // the added labour.
    QCOMPARE(store::sumOrZero(*ws.a, "SELECT sum(suma) FROM paymClerks"), now.labourClerk);
    if (paying) {
        // The till gets exactly the billed total.
        QCOMPARE(ws.a->scalar("SELECT Suma FROM kasa").toDouble(),
                 10 + now.parts + now.labourClient);
        QCOMPARE(count(*ws.a, "SELECT count(*) FROM expenses"), 0); // no discount booked
    }
}

void TestOrderTwoWorkstations::linesPricedForTheTypeTheWindowLoaded_data() {
    QTest::addColumn<int>("change");
    const std::pair<const char*, Change> changes[] = {
        {"part", Change::AddPart},
        {"serial unit", Change::AddSerialUnit},
        {"part removed", Change::RemovePart},
        {"external part", Change::AddExternalPart},
        {"labour", Change::AddLabour},
        {"labour removed", Change::RemoveLabour},
        {"ready", Change::Ready},
        {"payment", Change::Payment},
    };
    for (const auto& [name, c] : changes)
        QTest::newRow(name) << int(c);
}

// A's window loaded order 5 as a paying order; B makes it a warranty order (it has no lines
// yet) and, for a removal, books a line as its warranty window prices it. Whatever A hands
// over priced for a paying order is refused with nothing written; priced for the warranty order
// it goes through.
void TestOrderTwoWorkstations::linesPricedForTheTypeTheWindowLoaded() {
    QFETCH(int, change);
    Workstations ws;
    // No lines yet, only the technician and parts to book.
    Booked work = emptyOrder(*ws.a);
    const QString goods = ws.env.path("goods.db");
    builders::goodsFile(goods, {{"G1", "Крушка H7", 4, 5, 9}});
    // Payment needs a ready order, so it is reported first.
    if (Change(change) == Change::Payment)
        builders::makeReady(*ws.a, 5, {.fee = 10});
    // changeOrderType reports success for the switch to type 2.
    QVERIFY(changeOrderType(*ws.b, 5, 2));
    // Removals need lines booked under type 2: a filter at price 0, and labour with no client
    // price but 30 for the technician.
    if (Change(change) == Change::RemovePart || Change(change) == Change::RemoveLabour) {
        addStockPart(*ws.b, {.idPor = 5, .partId = work.filter, .quantity = 1, .unitPrice = 0},
                     {.orderType = 2});
        addLabourLine(*ws.b,
                      {.idPor = 5,
                       .description = "Смяна на масло",
                       .technicianAmount = 30,
                       .technicianId = work.technician},
                      {.orderType = 2});
        // Booked is pointed at B's lines, the only ones on the order.
        work.filterLine = ws.b->scalar("SELECT id FROM PartsInPor").toLongLong();
        work.labourLine = ws.b->scalar("SELECT id FROM Jobs_In_Por").toLongLong();
    }
    const auto before = snapshot(*ws.a);

    try {
        // A's context still says type 0, with fee 10.
        makeChange(Change(change), *ws.a, work, goods, {.fee = 10, .orderType = 0});
        QFAIL("priced for a paying order");
    } catch (const OrderTypeChanged& e) {
        // The exception names the type A proposed and the type the order has now, and its message
        // spells both out as text.
        QCOMPARE(e.proposed(), 0);
        QCOMPARE(e.current(), 2);
        QCOMPARE(e.message(),
                 QString("Междувременно видът на поръчка №5 е променен от „Негаранционен "
                         "ремонт“ на „Външна гаранция“ (на друго работно място). Нищо не е "
                         "записано: сумите в прозореца бяха за предишния вид.\nПрегледайте "
                         "поръчката и опитайте отново."));
    }
    QCOMPARE(snapshot(*ws.a), before);
    QCOMPARE(builders::goodsQuantity(goods, "G1"), 4.0);

    try {
        // The same change priced for type 2, with no fee given.
        makeChange(Change(change), *ws.a, work, goods, {.orderType = 2});
    } catch (const store::DbError& e) {
        QFAIL(qPrintable(e.message()));
    }
    QVERIFY(snapshot(*ws.a) != before);
}

QTEST_MAIN(TestOrderTwoWorkstations)
#include "test_order_two_workstations.moc"
