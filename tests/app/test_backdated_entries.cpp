/*
 * Checks that an entry dated before the books went over to the euro is written in the books'
 * currency. For each Operation, the test builds three fresh workshops: one in leva and two in euro
 * since kFirstDayInEuro. It posts the entry dated kDayBefore or the first euro day. It then reads
 * every table in national currency through rowCurrencySql, the idVal codes of the tills and
 * accounts the operation writes, and the consistency checks. A second test opens the delivery
 * window for a backdated delivery and checks the currencies it offers and the rates it converts
 * with.
 */
#include "finance/income_expense.h"
#include "invoicing/invoices.h"
#include "orders/order_registration.h"
#include "orders/order_work.h"
#include "orders/service_contracts.h"
#include "orders/warranty_settlements.h"
#include "sales/goods_receipt.h"
#include "secondhand/consignment.h"
#include "secondhand/consignment_check.h"
#include "shell/business_settings.h"
#include "shell/own_data.h"
#include "staff/earnings.h"
#include "staff/quick_services.h"
#include "staff/salaries.h"
#include "staff/tools_register.h"
#include "store/currency.h"
#include "store/database.h"
#include "store/ledger.h"
#include "store/national_currency.h"
#include "store/registration_number.h"
#include "store/sql_values.h"
#include "support/builders.h"
#include "support/table_reading.h"
#include "support/test_environment.h"
#include "tools/demo_check.h"
#include "vehicles/inspections.h"
#include "warehouse/delivery.h"
#include "warehouse/delivery_line_dialog.h"
#include "warehouse/delivery_window.h"
#include "warehouse/part_catalogue.h"
#include "warehouse/warehouse_settings.h"

#include <QApplication>
#include <QComboBox>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

using store::kEur;
using store::kLeva;
using testing::TestEnvironment;

namespace {

const QDate kToday = QDate::currentDate();
// The books went over to the euro five days ago; an entry dated back is of three days before.
const QDate kFirstDayInEuro = kToday.addDays(-5);
// All dates follow today. If today is the 20th, the first euro day is the 15th and an entry dated
// back is of the 12th, while everything else in the workshop is written on the 20th.
const QDate kDayBefore = kFirstDayInEuro.addDays(-3);

// Its int value, 0 to 2, names the workshop in failure messages.
enum class Books {
    InLeva,          // never went over: an entry dated back is in leva, as before
    EntryDatedBack,  // in euro, the entry dated before the first day in euro
    EntryOnFirstDay, // in euro, the entry dated the first day in euro
};

// A workshop with a technician paid by the month, a client firm, a supplier, its own data and a
// part on the shelf; in euro from kFirstDayInEuro unless its books stay in leva. Everything but
// the entry under test is written today.
struct Workshop {
    TestEnvironment env;
    std::unique_ptr<store::Database> db;
    qint64 technician = 0;
    qint64 firm = 0;
    qint64 supplier = 0;
    qint64 part = 0;
    // The code every till and ledger row must carry: kEur once setEuroSince has been called, else
    // kLeva.
    int currency = kLeva;

    explicit Workshop(Books books) : db(env.newDatabase()) {
        shell::saveOwnData(*db, {"Автосервиз Бренвик ЕООД", "1234567890", "123456789",
                                 "София, ул. Искър 12", "Петър Петров", "Сервиз Бренвик",
                                 "София, ул. Искър 12", "02 123 456"});
        // Both euro variants get the same changeover; they differ only in the day post is given.
        if (books != Books::InLeva) {
            store::setEuroSince(*db, kFirstDayInEuro);
            currency = kEur;
        }
        technician = builders::employee(*db, {.pay = 1000});
        firm = builders::client(*db, {.name = QStringLiteral("Транс ООД")});
        supplier = builders::supplier(*db);
        part = builders::part(*db);
    }

    // Ten o'clock on the day: the time stamp of every entry that post records with `at`.
    QDateTime at(const QDate& day) const { return QDateTime(day, QTime(10, 0)); }

    // A delivery of the part: two units at 10, sold at 20, in the books' currency today.
    void deliver(const QDate& day, const QDateTime& now = QDateTime::currentDateTime()) {
        warehouse::Delivery delivery;
        delivery.date = day;
        delivery.supplierId = supplier;
        delivery.supplierName = QStringLiteral("Авто Части ООД");
        // The rates of the delivery's own day. For a day without a rates row these are nothing, as
        // aDeliveryDatedBackIsPricedInEuro checks.
        delivery.rates = store::entryRatesOf(*db, day);
        warehouse::DeliveryLine line =
            warehouse::proposeLine(*db, *warehouse::loadPart(*db, part), supplier, {});
        line.count = 2;
        line.inPrice = 10;
        line.outPrice = 20;
        line.salePrice = 20;
        delivery.lines = {line};
        warehouse::recordDelivery(*db, delivery, warehouse::Payment::PaidNow, 1, now);
    }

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

    invoicing::InvoiceHeader invoiceHeader(const QDate& day) const {
        invoicing::InvoiceHeader h;
        h.number = QStringLiteral("0000000001");
        h.date = day;
        h.receivedDate = day;
        h.clientId = firm;
        h.clientName = QStringLiteral("Транс ООД");
        h.clientTaxNo = QStringLiteral("2222222222");
        h.clientBul = QStringLiteral("222222222");
        h.clientAdres = QStringLiteral("Пловдив, ул. Гладстон 3");
        h.clientMol = QStringLiteral("Иван Иванов");
        h.receiver = QStringLiteral("Иван Иванов");
        h.clientResponsible = QStringLiteral("Иван Иванов");
        h.place = QStringLiteral("София");
        return h;
    }

    // An invoice of the day for the firm's open payments; returns its id.
    qint64 invoice(const QDate& day) {
        // The firm's payments not yet invoiced become lines in the currency of that day's entries.
        // The largest id in FactData is taken as the new invoice's, since no other invoice is
        // written in between.
        const QList<invoicing::UnbilledPayment> open = invoicing::unbilledPayments(*db, firm);
        invoicing::storeInvoice(
            *db, invoiceHeader(day),
            invoicing::linesOfPayments(open, true, store::entryCurrency(*db, day).code), 0, open);
        return db->scalar(QStringLiteral("SELECT max(id) FROM FactData")).toLongLong();
    }

    // A repair under a supplier's warranty, reported ready today, put up for settlement.
    qint64 claim(const QDateTime& at) {
        // Builds order 7 of warranty type, with one labour line that pays the technician 20 and
        // charges the client nothing, and makes it ready. It is then put up for settlement with
        // the giver at `at`, and the call returns the claim id that settleClaim takes.
        const qint64 giver = builders::warrantyGiver(*db);
        builders::order(*db, {.id = 7,
                              .regNo = store::normalRegistrationNumber(QStringLiteral("CA1234AB")),
                              .type = orders::kWarrantyOrderType});
        builders::labourLine(*db, 7,
                             {.clientPrice = 0, .technicianAmount = 20, .technician = technician});
        builders::makeReady(*db, 7);
        return orders::putUpForSettlement(*db, {7, giver, 30, 20}, at);
    }

    QList<qint64> articles(bool payNow, const QDateTime& at) {
        const secondhand::Consignor owner{
            QStringLiteral("Иван Петров Иванов"), QStringLiteral("София, ул. Шипка 5"),
            QStringLiteral("645123987"), QStringLiteral("7501011234")};
        // Takes one television on consignment; payNow decides whether the owner is paid at intake.
        // A refusal ends the whole run with qFatal, since every later step needs the article ids.
        const auto outcome = secondhand::takeOnConsignment(
            *db, {owner, {{QStringLiteral("Телевизор"), {}, 80, 110}}, payNow, 1}, at);
        if (!outcome.done)
            qFatal("intake refused: %s", qPrintable(outcome.refusal->text));
        return outcome.done->articles;
    }

    void sell(qint64 article, const QDateTime& at) {
        // Sold for 110 to one buyer; a refusal again ends the run.
        const auto outcome = secondhand::sellArticles(
            *db,
            {{{article, 110}},
             {QStringLiteral("Георги Колев"), QStringLiteral("Пловдив"), QString()},
             QString(),
             0,
             1},
            at);
        if (!outcome.done)
            qFatal("sale refused: %s", qPrintable(outcome.refusal->text));
    }
};

// Every operation the program (or its logic, given a date) lets an entry be dated back with.
enum class Operation {
    Inspection,
    OrderRegistered,
    ContractMade,
    ToolBought,
    Invoice,
    InvoiceCancelled,
    Delivery,
    Income,
    Expense,
    Advance,
    Salary,
    QuickServices,
    ContractInstalment,
    WarrantyClaim,
    WarrantySettlement,
    SecondHandIntakePaid,
    SecondHandSale,
    SecondHandSaleCancelled,
    OrderPaid,
    LabourByTime,
    GoodsReceipt,
};

// Runs the operation with its entry dated `day`.
void post(Workshop& w, Operation operation, const QDate& day) {
    store::Database& db = *w.db;
    const QDateTime at = w.at(day);
    switch (operation) {
    case Operation::Inspection: {
        // The technician's share of an inspection is the settings' own.
        shell::BusinessSettings settings = shell::BusinessSettings::load(db);
        settings.setNum(db, shell::settingKeys::clerkGtp, 10);
        // recordInspection, like recordLedgerEntry, addPayment and recordPerformedServices below,
        // returns nothing on success, so the negation checks that it was not refused. A failing
        // QVERIFY returns from post only; the test checks currentTestFailed after the call.
        QVERIFY(
            !vehicles::recordInspection(db, w.inspection(day), 1, QDateTime::currentDateTime()));
        break;
    }
    case Operation::OrderRegistered:
        // A full order registered with the past day as its date.
        builders::registeredOrder(db, orders::trimmed(builders::completeOrder()), 1, day);
        break;
    case Operation::ContractMade:
        // Begun on the past day and running to a year from today.
        builders::serviceContract(db, {.client = w.firm,
                                       .begin = day,
                                       .end = kToday.addYears(1),
                                       .fee = 150,
                                       .today = kToday});
        break;
    case Operation::ToolBought: {
        staff::Tool tool;
        tool.name = QStringLiteral("Компресор");
        tool.price = 450;
        tool.date = day;
        staff::addTool(db, tool);
        break;
    }
    case Operation::Invoice:
        // An unbilled payment of 120 dated the past day, invoiced the same day.
        store::postUnbilledPayment(db, {w.firm, 120, QStringLiteral("Ремонт")}, day);
        w.invoice(day);
        break;
    case Operation::InvoiceCancelled:
        store::postUnbilledPayment(db, {w.firm, 120, QStringLiteral("Ремонт")}, day);
        // The invoice is dated the past day but cancelled today; the row expected is in payNoFact.
        QVERIFY(invoicing::cancelInvoice(db, w.invoice(day), kToday));
        break;
    case Operation::Delivery:
        w.deliver(day);
        break;
    case Operation::Income:
    case Operation::Expense: {
        const auto kind = operation == Operation::Income ? finance::RegisterKind::Incomes
                                                         : finance::RegisterKind::Expenses;
        // Each run adds a ledger type of its own, and recordLedgerEntry then records 45.5 under it
        // at the past day's hour.
        const qint64 type = finance::addLedgerType(db, kind, QStringLiteral("Разни")).id;
        QVERIFY(!finance::recordLedgerEntry(db, kind, type, 45.5, {}, 1, at));
        break;
    }
    case Operation::Advance:
        QVERIFY(!staff::addPayment(db, {staff::PaymentKind::Advance, w.technician, 50, {}, 1}, at));
        break;
    case Operation::Salary:
        // The salary for the month before the entry's month, paid on the past day.
        QVERIFY(!staff::paySalary(db, w.technician, staff::SalaryMonth::of(day).previous(), 1, at)
                     .refusal);
        break;
    case Operation::QuickServices:
        QVERIFY(!staff::recordPerformedServices(
            db, {{w.technician, QStringLiteral("Иван Техник"), QStringLiteral("Гуми"), 40, 15}}, 40,
            1, at));
        break;
    case Operation::ContractInstalment: {
        // The contract begins today, so only the payment of its instalment is dated back.
        builders::serviceContract(db, {.client = w.firm,
                                       .begin = kToday,
                                       .end = kToday.addYears(1),
                                       .fee = 150,
                                       .today = kToday});
        const auto due = orders::nextUnpaidInstalment(db, 1);
        QVERIFY(due);
        QCOMPARE(orders::payInstalment(db, due->id, at, 1), std::nullopt);
        break;
    }
    case Operation::WarrantyClaim:
        w.claim(at);
        break;
    case Operation::WarrantySettlement:
        // The claim is put up and settled at the same past time.
        orders::settleClaim(db, {w.claim(at), 25, 15, 1}, at);
        break;
    case Operation::SecondHandIntakePaid:
        w.articles(true, at);
        break;
    case Operation::SecondHandSale:
        // Taken in unpaid, so the sale is the entry under test.
        w.sell(w.articles(false, at).first(), at);
        break;
    case Operation::SecondHandSaleCancelled: {
        const qint64 tv = w.articles(false, at).first();
        w.sell(tv, at);
        // Sold, and the sale cancelled, both at the past time.
        QVERIFY(secondhand::cancelSale(db, tv, 1, at).done);
        break;
    }
    case Operation::OrderPaid: {
        // The day's rates, which the demo's profit check values each day's profit with.
        store::addRates(db, {day, 1.8, store::kLevaPerEuro});
        const qint64 id =
            builders::registeredOrder(db, orders::trimmed(builders::completeOrder()), 1, day);
        builders::labourLine(
            db, id, {.clientPrice = 60, .technicianAmount = 24, .technician = w.technician});
        // Made ready with a fee of 10 on the past day and paid at its ten o'clock.
        builders::makeReady(db, id, {.fee = 10, .day = day});
        builders::makePaid(db, id, {.at = at});
        break;
    }
    case Operation::LabourByTime: {
        const qint64 id =
            builders::registeredOrder(db, orders::trimmed(builders::completeOrder()), 1, day);
        orders::addLabourLine(
            db,
            {id, std::nullopt, QStringLiteral("Диагностика"), 30, 12, w.technician, 1.5, 1, true},
            {}, at);
        break;
    }
    case Operation::GoodsReceipt: {
        // Delivered today so the part is in stock; only the receipt is dated back. Its pending
        // line at station ws is priced 20 in the books' currency for the firm.
        w.deliver(kToday);
        const QString station = QStringLiteral("ws");
        QCOMPARE(sales::addPendingLine(db, station, {w.part, 20, w.currency, 1, {}, w.firm}),
                 std::nullopt);
        const auto outcome =
            sales::recordReceipt(db, station, {w.firm, QStringLiteral("Транс ООД"), true, 1}, at);
        QVERIFY(outcome.receipt);
        break;
    }
    }
}

// A row of a table without a currency code: its date, its mark and the currency it reads in.
struct MarkedRow {
    QString table;
    QDate day;
    QVariant mark;
    // The code rowCurrencySql gives the row from euroSince and its date.
    int currency;
};

// For each table in national currency, one query reads every row's date, its natVal mark, and the
// currency rowCurrencySql derives from the changeover, the mark column and that date.
QList<MarkedRow> rowsWithoutCode(store::Database& db) {
    QList<MarkedRow> rows;
    const auto since = store::euroSince(db);
    for (const store::NationalAmountsTable& t : store::tablesInNationalCurrency()) {
        const QString date = QLatin1String(t.dateColumn);
        QSqlQuery q =
            db.exec(QStringLiteral("SELECT %1, natVal, %2 FROM %3")
                        .arg(date, store::rowCurrencySql(since, store::kNationalMark, date),
                             QLatin1String(t.table)));
        while (q.next())
            rows.append({QLatin1String(t.table), store::dateFromDb(q.value(0)), q.value(1),
                         q.value(2).toInt()});
    }
    return rows;
}

} // namespace

// Needed for Operation to serve as a QTest data column.
Q_DECLARE_METATYPE(Operation)

class TestBackdatedEntries : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void anEntryDatedBackIsInTheBooksCurrency_data();
    void anEntryDatedBackIsInTheBooksCurrency();
    void aDeliveryDatedBackIsPricedInEuro();
};

// An empty table means no row bearing the entry's date is looked for. The ledgers listed must each
// hold rows of exactly the books' currency.
void TestBackdatedEntries::anEntryDatedBackIsInTheBooksCurrency_data() {
    QTest::addColumn<Operation>("operation");
    // The table whose row bears the entry's date (none: the delivery, whose lines carry codes).
    QTest::addColumn<QString>("table");
    // The records with a code of their own it writes.
    QTest::addColumn<QStringList>("ledgers");
    using O = Operation;
    const QStringList till{"kasa"};
    QTest::newRow("inspection of a past day") << O::Inspection << "carsGTP" << till;
    QTest::newRow("order registered") << O::OrderRegistered << "porychka" << QStringList{};
    QTest::newRow("service contract begun earlier")
        << O::ContractMade << "contracts" << QStringList{};
    QTest::newRow("tool bought earlier") << O::ToolBought << "Instruments" << QStringList{};
    QTest::newRow("invoice") << O::Invoice << "FactData" << QStringList{};
    QTest::newRow("invoice cancelled") << O::InvoiceCancelled << "payNoFact" << QStringList{};
    QTest::newRow("delivery days back") << O::Delivery << "" << QStringList{"kasa", "payments"};
    QTest::newRow("income") << O::Income << "prihodi" << till;
    QTest::newRow("expense") << O::Expense << "expenses" << till;
    QTest::newRow("advance") << O::Advance << "paymClerks" << till;
    QTest::newRow("salary") << O::Salary << "zaplati" << till;
    QTest::newRow("quick services") << O::QuickServices << "paymClerks" << till;
    QTest::newRow("contract instalment")
        << O::ContractInstalment << "payNoFact" << QStringList{"kasa", "pech"};
    QTest::newRow("warranty claim") << O::WarrantyClaim << "" << QStringList{"payments", "pech"};
    QTest::newRow("warranty settled")
        << O::WarrantySettlement << "otchet_warranties" << QStringList{"kasa", "payments", "pech"};
    QTest::newRow("second hand paid at intake") << O::SecondHandIntakePaid << "sndhand" << till;
    QTest::newRow("second-hand sale") << O::SecondHandSale << "sndSales" << till;
    QTest::newRow("second-hand sale cancelled") << O::SecondHandSaleCancelled << "sndSales" << till;
    QTest::newRow("order paid") << O::OrderPaid << "porychka" << QStringList{"kasa", "pech"};
    QTest::newRow("labour by time") << O::LabourByTime << "clerks_hours" << QStringList{};
    QTest::newRow("goods receipt") << O::GoodsReceipt << "payNoFact" << QStringList{"kasa", "pech"};
}

// The same entry in a workshop in leva, and in one in euro dated back before the changeover and
// on its first day: every row without a code of its own reads in the books' currency, marked
// exactly where its date would say another; every till, account and profit record is in that
// currency; and the checks that match them find nothing amiss.
void TestBackdatedEntries::anEntryDatedBackIsInTheBooksCurrency() {
    QFETCH(Operation, operation);
    QFETCH(QString, table);
    QFETCH(QStringList, ledgers);
    // Each data row runs through all three workshops, each built fresh so one entry's rows never
    // meet another's.
    for (const Books books : {Books::InLeva, Books::EntryDatedBack, Books::EntryOnFirstDay}) {
        // Only the first-day variant dates the entry on kFirstDayInEuro; the leva and backdated
        // variants both use kDayBefore.
        const QDate day = books == Books::EntryOnFirstDay ? kFirstDayInEuro : kDayBefore;
        const QString where = QStringLiteral("books %1, entry of %2")
                                  .arg(int(books))
                                  .arg(day.toString(QStringLiteral("dd.MM.yyyy")));
        Workshop w(books);
        store::Database& db = *w.db;
        post(w, operation, day);
        // A failed check inside post only returned from post, so this stops the row before its
        // tables are read.
        if (QTest::currentTestFailed())
            return;

        const QList<MarkedRow> rows = rowsWithoutCode(db);
        bool entryFound = table.isEmpty();
        for (const MarkedRow& r : rows) {
            // Only the backdated euro workshop has rows before the changeover; a row with an
            // invalid date never counts as one.
            const bool datedBack =
                books == Books::EntryDatedBack && r.day.isValid() && r.day < kFirstDayInEuro;
            const QString row =
                QStringLiteral("%1: %2 of %3, mark %4")
                    .arg(where, r.table, r.day.toString(Qt::ISODate), r.mark.toString());
            QVERIFY2(r.currency == w.currency, qPrintable(row));
            // Worked case: in the backdated workshop, a row of the 12th with the changeover on the
            // 15th must carry mark kEur and read as euro. A row of today has a null mark and reads
            // as euro by its date. In leva every mark is null.
            QVERIFY2(datedBack ? r.mark.toInt() == kEur : r.mark.isNull(), qPrintable(row));
            // Rows written today do not count; a row of the named table must bear the entry's own
            // day.
            entryFound = entryFound || (r.table == table && r.day == day);
        }
        QVERIFY2(entryFound, qPrintable(where + QStringLiteral(": no row of ") + table));

        for (const QString& ledger : ledgers) {
            const auto codes =
                testing::rows(db, QStringLiteral("SELECT DISTINCT idVal FROM %1").arg(ledger));
            // Exactly one distinct code, equal to the books' currency, so an empty ledger fails
            // here too.
            QVERIFY2(codes == (QList<QVariantList>{{w.currency}}),
                     qPrintable(QStringLiteral("%1: %2 in %3 currencies")
                                    .arg(where, ledger)
                                    .arg(codes.size())));
        }
        // These four are checked in every case, but an empty table passes, unlike the listed
        // ledgers above.
        for (const char* ledger : {"kasa", "payments", "payClient", "pech"}) {
            QVERIFY2(db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE idVal <> :v")
                                   .arg(QLatin1String(ledger)),
                               {{QStringLiteral("v"), w.currency}})
                             .toInt() == 0,
                     qPrintable(where + QStringLiteral(": ") + QLatin1String(ledger)));
        }

        QCOMPARE(orders::contractConsistencyProblems(db), QStringList());
        QCOMPARE(orders::warrantyProblems(db), QStringList());
        QCOMPARE(staff::salaryProblems(db), QStringList());
        QCOMPARE(secondhand::consignmentProblems(db), QStringList());
        if (db.dialect().engine() != store::Engine::SQLite)
            continue; // the demo's check asks the engine's own integrity check
        const QStringList problems = demo::checkConsistency(db);
        QVERIFY2(problems.isEmpty(),
                 qPrintable(where + QStringLiteral(": ") + problems.join(QStringLiteral("; "))));
    }
}

// The window of a delivery entered days back offers the currencies of the books, not of the
// delivery's day, and converts with that day's dollar brought into euro.
void TestBackdatedEntries::aDeliveryDatedBackIsPricedInEuro() {
    Workshop w(Books::EntryDatedBack);
    store::Database& db = *w.db;
    // The barcode lets handleBarcode find the constructor's part and open its line dialog.
    const QString barcode = QStringLiteral("3800000000012");
    db.exec(QStringLiteral("UPDATE parts SET barcode = :b WHERE id = :id"),
            {{QStringLiteral("b"), barcode}, {QStringLiteral("id"), w.part}});
    warehouse::WarehouseSettings three;
    // Three currencies, so the line dialog offers a choice of input currency.
    three.currency = store::CurrencyMode::ThreeCurrencies;
    warehouse::Delivery delivery;
    delivery.date = kDayBefore;
    delivery.supplierId = w.supplier;
    delivery.supplierName = QStringLiteral("Авто Части ООД");
    TsrDostParts window(db, builders::session(db), three, delivery);
    QStringList offered;
    // Runs once handleBarcode's modal line dialog is up: it reads the eInpVal choices and rejects
    // the dialog so that handleBarcode returns. Without a modal TsrDostData nothing is read, and
    // the comparison after it fails.
    QTimer::singleShot(0, [&] {
        auto* line = qobject_cast<TsrDostData*>(QApplication::activeModalWidget());
        if (!line)
            return;
        const auto* picker = line->findChild<QComboBox*>(QStringLiteral("eInpVal"));
        for (int i = 0; picker && i < picker->count(); ++i)
            offered << picker->itemText(i);
        line->reject();
    });
    window.handleBarcode(barcode);
    // Euro and dollar, and no leva, although the delivery's day is before the changeover.
    QCOMPARE(offered, (QStringList{"EUR", "USD"}));

    // The fixed rates of the past day: national currency euro, and a lev worth 1 / kLevaPerEuro
    // euro. The day's own rates are nothing until a row for that day is added.
    QCOMPARE(store::entryFixedRates(db, kDayBefore).national, kEur);
    QCOMPARE(store::entryFixedRates(db, kDayBefore).rate(kLeva), 1 / store::kLevaPerEuro);
    QCOMPARE(store::entryRatesOf(db, kDayBefore), std::nullopt);
    store::addRates(db, {kDayBefore, 1.8, store::kLevaPerEuro});
    const auto rates = store::entryRatesOf(db, kDayBefore);
    QVERIFY(rates);
    QCOMPARE(rates->national, kEur);
    QCOMPARE(rates->rate(kEur), 1.0);
    QCOMPARE(rates->rate(store::kUsd), 0.920325); // 1,80 лв. at 1,95583
    // In leva the day's row is as typed.
    Workshop leva(Books::InLeva);
    store::addRates(*leva.db, {kDayBefore, 1.8, store::kLevaPerEuro});
    QCOMPARE(store::entryRatesOf(*leva.db, kDayBefore)->rate(store::kUsd), 1.8);
    // The fixed rates of a leva workshop stay in national leva on the same day.
    QCOMPARE(store::entryFixedRates(*leva.db, kDayBefore).national, kLeva);
}

QTEST_MAIN(TestBackdatedEntries)
#include "test_backdated_entries.moc"
