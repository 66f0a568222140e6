/*
 * Tests returning sold lines through the core returnSale call, the TfrmBackSale dialog and the
 * TsrSprSales report window. Each test builds a fresh Shop (an environment, its database, one
 * client and two parts) and records sales through sold. It then checks the cash (kasa), client
 * debt (payClient), profit (pech), uninvoiced-receipt (payNoFact), stock and serial tables. A
 * return yields an empty optional when it goes through and a ReturnRefusal when it does not.
 * Refusal tests snapshot ledgerState before the call and compare it afterwards, which shows that
 * nothing was written.
 */
#include "finance/rate_dialog.h"
#include "sales/counter_sale.h"
#include "sales/sale_return.h"
#include "sales/sale_return_dialog.h"
#include "sales/sales_report.h"
#include "sales/sales_report_window.h"
#include "shell/session.h"
#include "store/currency.h"
#include "store/database.h"
#include "store/sql_values.h"
#include "support/builders.h"
#include "support/table_reading.h"
#include "support/test_environment.h"
#include "support/widget_access.h"
#include "ui/row_list.h"
#include "warehouse/stock.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTest>

using namespace sales;
using store::kEur;
using store::kLeva;
using testing::child;
using testing::click;
using testing::count;
using testing::rows;
using testing::stockOf;
using testing::TestEnvironment;
using Kind = ReturnRefusal::Kind;

namespace {

// Returns are stamped on kToday while the sales below default to kSaleDay, so a check can tell
// rows written by the return, dated today, from notes and rates that describe the sale's own day.
const QDate kToday(2025, 5, 20);
const QDate kSaleDay(2025, 5, 12);
// Every return made through giveBack carries this moment; the first test reads both its date and
// its time back from kasa.
const QDateTime kNow(kToday, QTime(11, 15));

using Sold = builders::SaleLine;

// This file's sales fall on its own day unless told otherwise.
qint64 sold(store::Database& db, Sold s) {
    // Fills in only what the caller left empty, so an explicit date or price in s still wins; the
    // new line id comes back so a test can reload the line.
    s.date = s.date.value_or(kSaleDay);
    s.price = s.price.value_or(15);
    return builders::saleLine(db, s);
}

// The record a recorded goods receipt leaves for invoicing.
void uninvoiced(store::Database& db, qint64 client, qint64 receipt, double leva,
                const QDate& day = kSaleDay) {
    // The opis text comes from receiptInvoicingText for the same receipt and day, which lets a
    // return find this row by text and client; a row for another receipt or client stays
    // untouched, as the goods-receipt test checks.
    db.exec("INSERT INTO payNoFact (idClient, data, opis, suma) VALUES (:c, :d, :o, :s)",
            {{"c", client}, {"d", day}, {"o", receiptInvoicingText(receipt, day)}, {"s", leva}});
}

// Everything a return may write, to show that a refused one wrote nothing.
QList<QVariantList> ledgerState(store::Database& db) {
    // Seven queries, each ordered by id and always run in the same order, so two snapshots compare
    // equal only if no row in these tables was added, removed or changed; parts is read for id and
    // amnt only, so only its stock counts take part.
    QList<QVariantList> all;
    for (const char* sql :
         {"SELECT id, amnt FROM parts ORDER BY id", "SELECT idPart, SN FROM PartSN ORDER BY id",
          "SELECT * FROM sprSales ORDER BY id", "SELECT * FROM kasa ORDER BY id",
          "SELECT * FROM payClient ORDER BY id", "SELECT * FROM pech ORDER BY id",
          "SELECT * FROM payNoFact ORDER BY id"})
        all << rows(db, sql);
    return all;
}

double pechOf(store::Database& db, int currency, const QDate& day = kToday) {
    return db
        .scalar("SELECT sum(Pech) FROM pech WHERE Data = :d AND idNote = 0 AND idVal = :v",
                {{"d", day}, {"v", currency}})
        .toDouble();
}

// Members are initialised in declaration order: the environment, then the database it creates,
// then the client and parts inside that database; moving db below them would use it before it
// exists.
struct Shop {
    TestEnvironment env;
    std::unique_ptr<store::Database> db = env.newDatabase();
    qint64 trans = builders::client(*db, {.name = "Транс ООД"});
    // Bought at 10 leva; 2 left after the sales below.
    qint64 oil =
        builders::part(*db, {.name = "Маслен филтър", .amount = 2, .inPrice = 10, .outPrice = 15});
    // The battery starts as one unit with serial SN-B, so a test can sell a different serial or
    // the very one still in stock.
    qint64 battery = builders::part(
        *db,
        {.name = "Акумулатор", .amount = 1, .inPrice = 100, .outPrice = 150, .serials = {"SN-B"}});

    // The loaded line is dereferenced without a check, so id must name a line that still exists.
    SaleLine line(qint64 id) { return *loadSaleLine(*db, id); }
    // Returns n units of line id at kNow as user 1; an empty result means the return went through.
    // rates defaults to none, which is enough only for lines that need no conversion.
    std::optional<ReturnRefusal> giveBack(qint64 id, int n, Settlement how = Settlement::Refund,
                                          std::optional<store::Rates> rates = std::nullopt) {
        return returnSale(*db, line(id), n, how, 1, rates, kNow);
    }
};

} // namespace

// Each slot is one Qt Test case; a slot ending in _data supplies the rows for the slot of the same
// name without that suffix.
class TestSaleReturn : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void partOfALineAndThenTheRest();
    void aGoodsReceiptLineComesOffTheClientsDebtAndTheUninvoicedRecord();
    void aForeignCurrencyReturnUsesTheRates();
    void aSerialNumberedUnitGoesBackIntoPartSN();
    void aSerialNumberAlreadyInStockIsRefusedWithNothingWritten();
    void refusals_data();
    void refusals();
    void anotherWorkstationReturnedTheLineMeanwhile();
    void theDialogOffersWhatTheLineAllows();
    void aCounterSaleReturnedFromTheReport();
    void aReceiptLineReturnedOnTheDebtFromTheReport();
    void withoutTodaysRatesNothingIsWritten();
    void aWholeReturnTakesTheSalesProfitBackToNothing_data();
    void aWholeReturnTakesTheSalesProfitBackToNothing();
};

void TestSaleReturn::partOfALineAndThenTheRest() {
    Shop s;
    // Three filters at 15 against a purchase price of 10: the sale leaves stock at 2 and earns 5 a
    // unit.
    const qint64 id = sold(*s.db, {.part = s.oil, .price = 15, .amount = 3});
    // No rates are needed for this line, so giveBack can run without them.
    QVERIFY(!returnNeedsRates(*s.db, s.line(id)));

    // Returning one unit leaves 2 on the line and brings stock back to 3. It books one refund of
    // −15 in kasa with kNow's date and time, a note carrying the sale day, and the user id that
    // giveBack passes.
    QVERIFY(!s.giveBack(id, 1));
    QCOMPARE(count(*s.db, "SELECT amnt FROM sprSales WHERE id = :id", {{"id", id}}), 2);
    QCOMPARE(stockOf(*s.db, s.oil), 3);
    QSqlQuery cash = s.db->exec("SELECT Data, Chas, Suma, idVal, Notes, UserID FROM kasa");
    QVERIFY(cash.next());
    QCOMPARE(store::dateFromDb(cash.value(0)), kToday);
    QCOMPARE(store::timeFromDb(cash.value(1)), QTime(11, 15));
    QCOMPARE(cash.value(2).toDouble(), -15.0);
    QCOMPARE(cash.value(3).toInt(), kLeva);
    QCOMPARE(cash.value(4).toString(), QStringLiteral("Анулирана продажба от 12.05.2025"));
    QCOMPARE(cash.value(5).toInt(), 1);
    // The sale earned 5 a unit over the purchase price; the return takes it off today.
    QCOMPARE(pechOf(*s.db, kLeva), -5.0);

    // Returning the last 2 deletes the line rather than leaving it at zero: cash is −15 − 30 =
    // −45, profit −5 − 10 = −15, and a refund writes nothing to payClient.
    QVERIFY(!s.giveBack(id, 2));
    QCOMPARE(count(*s.db, "SELECT count(*) FROM sprSales"), 0);
    QCOMPARE(stockOf(*s.db, s.oil), 5);
    QCOMPARE(s.db->scalar("SELECT sum(Suma) FROM kasa").toDouble(), -45.0);
    QCOMPARE(pechOf(*s.db, kLeva), -15.0);
    QCOMPARE(count(*s.db, "SELECT count(*) FROM payClient"), 0);
}

void TestSaleReturn::aGoodsReceiptLineComesOffTheClientsDebtAndTheUninvoicedRecord() {
    Shop s;
    const qint64 other = builders::client(*s.db, {.name = "Друг ООД"});
    // Two units at 13.5 on receipt 7 of trans, so the uninvoiced record for that receipt holds 27.
    const qint64 id =
        sold(*s.db, {.part = s.oil, .price = 13.5, .amount = 2, .client = s.trans, .receipt = 7});
    uninvoiced(*s.db, s.trans, 7, 27);
    uninvoiced(*s.db, s.trans, 8, 40);       // another receipt
    uninvoiced(*s.db, other, 7, 27, kToday); // another client's text

    // On ClientDebt the refund goes to payClient against the client instead of kasa. The receipt's
    // uninvoiced sum drops from 27 to 13.5, and profit falls by 13.5 − 10 = 3.5.
    QVERIFY(!s.giveBack(id, 1, Settlement::ClientDebt));
    QSqlQuery debt = s.db->exec("SELECT Suma, idVal, Notes, idName FROM payClient");
    QVERIFY(debt.next());
    QCOMPARE(debt.value(0).toDouble(), -13.5);
    QCOMPARE(debt.value(1).toInt(), kLeva);
    QCOMPARE(debt.value(2).toString(), QStringLiteral("Анулирана продажба от 12.05.2025"));
    QCOMPARE(debt.value(3).toLongLong(), s.trans);
    QCOMPARE(count(*s.db, "SELECT count(*) FROM kasa"), 0);
    QCOMPARE(s.db->scalar("SELECT suma FROM payNoFact WHERE opis = :o AND idClient = :c",
                          {{"o", receiptInvoicingText(7, kSaleDay)}, {"c", s.trans}})
                 .toDouble(),
             13.5);
    QCOMPARE(pechOf(*s.db, kLeva), -3.5);

    // The rest of the receipt goes back: its record for invoicing goes with it.
    QVERIFY(!s.giveBack(id, 1, Settlement::ClientDebt));
    // Only trans's row for receipt 7 goes; the receipt-8 row and the other client's row with the
    // same text stay, and the client's debt totals −27.
    QCOMPARE(count(*s.db, "SELECT count(*) FROM payNoFact WHERE opis = :o AND idClient = :c",
                   {{"o", receiptInvoicingText(7, kSaleDay)}, {"c", s.trans}}),
             0);
    QCOMPARE(rows(*s.db, "SELECT idClient, suma FROM payNoFact ORDER BY id"),
             (QList<QVariantList>{{s.trans, 40.0}, {other, 27.0}}));
    QCOMPARE(s.db->scalar("SELECT sum(Suma) FROM payClient").toDouble(), -27.0);
}

void TestSaleReturn::aForeignCurrencyReturnUsesTheRates() {
    Shop s;
    // Bought in euros, sold in leva and in euros on one receipt.
    const qint64 pads = builders::part(
        *s.db, {.name = "Накладки", .amount = 0, .inPrice = 5, .inCurrency = kEur, .outPrice = 10});
    // Sale-day rate 2.0 leva a euro, today's 1.95583; the part was bought at 5 euros.
    builders::rates(*s.db, {.usd = 1.8, .eur = 2.0, .day = kSaleDay});
    const store::Rates today = builders::rates(*s.db, {.usd = 1.7, .eur = 1.95583, .day = kToday});
    const qint64 inLeva = sold(*s.db, {.part = pads, .price = 15, .client = s.trans, .receipt = 2});
    const qint64 inEuro =
        sold(*s.db, {.part = pads, .price = 8, .currency = kEur, .client = s.trans, .receipt = 2});
    uninvoiced(*s.db, s.trans, 2, 31); // 15 + 8 × 2.00
    // The line is priced in leva but the part was bought in euros, so working out its profit needs
    // rates.
    QVERIFY(returnNeedsRates(*s.db, s.line(inLeva)));

    // Without rates the euro line is refused as RatesMissing; the same return then goes through
    // once today's rates are passed.
    QCOMPARE(s.giveBack(inEuro, 1, Settlement::Refund)->kind, Kind::RatesMissing);
    QVERIFY(!s.giveBack(inEuro, 1, Settlement::Refund, today));
    QCOMPARE(s.db->scalar("SELECT Suma FROM kasa WHERE idVal = :v", {{"v", kEur}}).toDouble(),
             -8.0);
    // Profit in the purchase currency: 8 − 5 euros.
    QCOMPARE(pechOf(*s.db, kEur), -3.0);
    // The record holds the receipt at the sale day's rate: 8 euros were 16 leva then.
    QCOMPARE(s.db->scalar("SELECT suma FROM payNoFact").toDouble(), 15.0);

    QVERIFY(!s.giveBack(inLeva, 1, Settlement::ClientDebt, today));
    // (15 − 5 × 1.95583) leva = 5.22085 leva = 2.67 euros at today's rate.
    QCOMPARE(pechOf(*s.db, kEur), -5.67);
    // The leva line takes its 15 off the 15 left on the record, which empties it, and both
    // returned pads are back in stock.
    QCOMPARE(count(*s.db, "SELECT count(*) FROM payNoFact"), 0);
    QCOMPARE(stockOf(*s.db, pads), 2);
}

void TestSaleReturn::aSerialNumberedUnitGoesBackIntoPartSN() {
    Shop s;
    // Sold as SN-A, a serial not in stock, so the return can add it beside SN-B.
    const qint64 id = sold(*s.db, {.part = s.battery, .price = 150, .serial = "SN-A"});
    QVERIFY(!s.giveBack(id, 1));
    // SN-A comes after SN-B, stock rises from 1 to 2, the line is gone and profit falls by 150 −
    // 100.
    QCOMPARE(warehouse::serialNumbersOf(*s.db, s.battery), (QStringList{"SN-B", "SN-A"}));
    QCOMPARE(stockOf(*s.db, s.battery), 2);
    QCOMPARE(count(*s.db, "SELECT count(*) FROM sprSales"), 0);
    QCOMPARE(s.db->scalar("SELECT Suma FROM kasa").toDouble(), -150.0);
    QCOMPARE(pechOf(*s.db, kLeva), -50.0);
}

void TestSaleReturn::aSerialNumberAlreadyInStockIsRefusedWithNothingWritten() {
    Shop s;
    // The unit sold as SN-B, yet SN-B is in stock (delivered again meanwhile).
    const qint64 id = sold(*s.db, {.part = s.battery, .price = 150, .serial = "SN-B"});
    // The snapshot is taken after the sale, so only a write made by the return could change it.
    const auto before = ledgerState(*s.db);
    const auto refusal = s.giveBack(id, 1);
    QVERIFY(refusal);
    // The refusal carries its own caption and text, which the report window shows as its error
    // message.
    QCOMPARE(refusal->kind, Kind::SerialInStock);
    QCOMPARE(refusal->caption, QStringLiteral("Грешка"));
    QCOMPARE(refusal->text, QStringLiteral("Такъв сериен номер съществува!"));
    QCOMPARE(ledgerState(*s.db), before);
}

void TestSaleReturn::refusals_data() {
    QTest::addColumn<int>("returned");
    QTest::addColumn<int>("settlement");
    QTest::addColumn<int>("kind");
    // Both 0 and −1 are NotPositive, 3 exceeds the 2 sold, and a ClientDebt return of a line sold
    // to no client is NoClient.
    QTest::newRow("nothing") << 0 << int(Settlement::Refund) << int(Kind::NotPositive);
    QTest::newRow("a negative count") << -1 << int(Settlement::Refund) << int(Kind::NotPositive);
    QTest::newRow("more than was sold") << 3 << int(Settlement::Refund) << int(Kind::MoreThanSold);
    QTest::newRow("a counter sale on a client's debt")
        << 1 << int(Settlement::ClientDebt) << int(Kind::NoClient);
}

void TestSaleReturn::refusals() {
    QFETCH(int, returned);
    QFETCH(int, settlement);
    QFETCH(int, kind);
    Shop s;
    // Two filters at the default price on no client, so ClientDebt has nobody to charge.
    const qint64 id = sold(*s.db, {.part = s.oil, .amount = 2});
    const auto before = ledgerState(*s.db);
    const auto refusal = s.giveBack(id, returned, Settlement(settlement));
    QVERIFY(refusal);
    QCOMPARE(int(refusal->kind), kind);
    // Every kind of refusal brings text to show.
    QVERIFY(!refusal->text.isEmpty());
    QCOMPARE(ledgerState(*s.db), before);
}

void TestSaleReturn::anotherWorkstationReturnedTheLineMeanwhile() {
    Shop s;
    // other is a second connection to the same store: sums read through s.db below include the
    // rows it writes.
    auto other = s.env.otherWorkstation();
    const qint64 id = sold(*s.db, {.part = s.oil, .amount = 3});
    const SaleLine seen = s.line(id); // this workstation shows 3 units

    // The other returns 2 of them; returning 2 more here would give back units never sold.
    QVERIFY(!returnSale(*other, *loadSaleLine(*other, id), 2, Settlement::Refund, 1, {}, kNow));
    // The stale copy still claims 3 units while only 1 remains, so asking for 2 is refused as
    // LineChanged and nothing is written.
    auto before = ledgerState(*s.db);
    auto refusal = returnSale(*s.db, seen, 2, Settlement::Refund, 1, {}, kNow);
    QVERIFY(refusal);
    QCOMPARE(refusal->kind, Kind::LineChanged);
    QCOMPARE(ledgerState(*s.db), before);
    // The one unit still sold can still come back.
    QVERIFY(!returnSale(*s.db, seen, 1, Settlement::Refund, 1, {}, kNow));
    QCOMPARE(count(*s.db, "SELECT count(*) FROM sprSales"), 0);
    QCOMPARE(stockOf(*s.db, s.oil), 5);

    // A line that is gone altogether.
    const qint64 second = sold(*s.db, {.part = s.oil, .amount = 1});
    const SaleLine again = s.line(second);
    // The other connection returns the only unit, deleting the line, so the copy held here refers
    // to nothing.
    QVERIFY(!returnSale(*other, again, 1, Settlement::Refund, 1, {}, kNow));
    before = ledgerState(*s.db);
    refusal = returnSale(*s.db, again, 1, Settlement::Refund, 1, {}, kNow);
    QCOMPARE(refusal->kind, Kind::LineChanged);
    QCOMPARE(ledgerState(*s.db), before);
    // Cash: −30 and −15 for the first line, −15 for the second, all refunds.
    QCOMPARE(s.db->scalar("SELECT sum(Suma) FROM kasa").toDouble(), -60.0);
}

void TestSaleReturn::theDialogOffersWhatTheLineAllows() {
    Shop s;
    // 1234.5 shows the digit grouping and decimal comma of amountText; with 3 units the spin box
    // starts at 1 and goes up to 3.
    const qint64 counter = sold(*s.db, {.part = s.oil, .price = 1234.5, .amount = 3});
    TfrmBackSale one(s.line(counter));
    auto* amount = child<QSpinBox>(one, "eAmnt");
    QVERIFY(amount->isEnabled());
    QCOMPARE(amount->value(), 1);
    QCOMPARE(amount->maximum(), 3);
    QCOMPARE(one.amountText(), QStringLiteral("1 234,50 лв"));
    amount->setValue(2);
    QCOMPARE(one.amountText(), QStringLiteral("2 469,00 лв"));
    QTest::keyClicks(amount, "-");
    QCOMPARE(amount->value(), 2); // a minus is no quantity
    // A counter sale has no client, so only the refund is offered and the combo is disabled.
    auto* settlement = child<QComboBox>(one, "cmbKasa");
    QCOMPARE(settlement->count(), 1);
    QCOMPARE(settlement->itemText(0), QStringLiteral("Връщане на сумата на клиента"));
    QVERIFY(!settlement->isEnabled());

    // One unit in USD on a client's receipt: the spin box is fixed and both settlements are
    // offered, refund first.
    const qint64 receipt = sold(
        *s.db,
        {.part = s.oil, .price = 12, .currency = store::kUsd, .client = s.trans, .receipt = 1});
    TfrmBackSale two(s.line(receipt));
    QVERIFY(!child<QSpinBox>(two, "eAmnt")->isEnabled()); // one unit: nothing to choose
    QCOMPARE(two.amountText(), QStringLiteral("12,00 USD"));
    auto* both = child<QComboBox>(two, "cmbKasa");
    QVERIFY(both->isEnabled());
    QCOMPARE(both->count(), 2);
    QCOMPARE(both->itemText(1), QStringLiteral("Корекция на задължението на Транс ООД"));
    // Combo index 0 maps to Refund and index 1 to ClientDebt.
    QCOMPARE(two.settlement(), Settlement::Refund);
    both->setCurrentIndex(1);
    QCOMPARE(two.settlement(), Settlement::ClientDebt);
}

void TestSaleReturn::aCounterSaleReturnedFromTheReport() {
    Shop s;
    sold(*s.db, {.part = s.oil, .price = 15, .amount = 3});
    const shell::Session session = builders::session(*s.db);
    // btnSpr fills the list for the session and kToday; btnBack opens the return dialog for the
    // current row.
    TsrSprSales w(*s.db, session, nullptr, kToday);
    click(w, "btnSpr");
    QCOMPARE(w.rows().rowCount(), 1);
    int offered = -1;
    // modalRunner answers the dialog: it records how many settlements were offered, asks for 2
    // units and accepts.
    s.env.responder().modalRunner = [&](QDialog& dialog) {
        offered = child<QComboBox>(dialog, "cmbKasa")->count();
        child<QSpinBox>(dialog, "eAmnt")->setValue(2);
        return int(QDialog::Accepted);
    };
    click(w, "btnBack");
    QCOMPARE(offered, 1);
    QVERIFY(s.env.responder().messages.isEmpty());
    QCOMPARE(rows(*s.db, "SELECT Suma, Notes FROM kasa"),
             (QList<QVariantList>{{-30.0, "Анулирана продажба от 12.05.2025"}}));
    // Stock: 2 left after the sale, plus the 2 returned.
    QCOMPARE(stockOf(*s.db, s.oil), 4);
    // The list shows the line as it is now.
    QCOMPARE(w.rows().index(0, SaleAmount).data().toInt(), 1);

    // Cancelled: nothing changes.
    s.env.responder().modalRunner = [](QDialog&) { return int(QDialog::Rejected); };
    // After a rejected dialog kasa still holds just the one row.
    click(w, "btnBack");
    QCOMPARE(count(*s.db, "SELECT count(*) FROM kasa"), 1);
}

void TestSaleReturn::aReceiptLineReturnedOnTheDebtFromTheReport() {
    Shop s;
    sold(*s.db, {.part = s.oil, .price = 20, .client = s.trans, .receipt = 3});
    uninvoiced(*s.db, s.trans, 3, 20);
    const qint64 serial =
        sold(*s.db,
             {.part = s.battery, .price = 150, .serial = "SN-B", .client = s.trans, .receipt = 3});
    const shell::Session session = builders::session(*s.db);
    TsrSprSales w(*s.db, session, nullptr, kToday);
    // With "3" in eSklad, btnSpr lists both lines, which share receipt 3.
    child<QLineEdit>(w, "eSklad")->setText("3");
    click(w, "btnSpr");
    QCOMPARE(w.rows().rowCount(), 2);
    // Index 1 picks ClientDebt in every dialog opened below.
    s.env.responder().modalRunner = [&](QDialog& dialog) {
        child<QComboBox>(dialog, "cmbKasa")->setCurrentIndex(1);
        return int(QDialog::Accepted);
    };
    click(w, "btnBack"); // the first line: the oil filter
    // The 20 on receipt 3 is exactly the 20 returned, so the uninvoiced row goes and the list
    // drops the line.
    QCOMPARE(rows(*s.db, "SELECT Suma, Notes, idName FROM payClient"),
             (QList<QVariantList>{{-20.0, "Анулирана продажба от 12.05.2025", s.trans}}));
    QCOMPARE(count(*s.db, "SELECT count(*) FROM payNoFact"), 0);
    QCOMPARE(w.rows().rowCount(), 1);

    // The battery's number is in stock again: refused, said, nothing written.
    QVERIFY(ui::selectRowWithId(w.grid(), SaleId, serial));
    // The battery was sold as SN-B, which is still in stock, so the refusal appears as one error
    // message and the snapshot is unchanged.
    const auto before = ledgerState(*s.db);
    click(w, "btnBack");
    QCOMPARE(s.env.responder().messages.size(), 1);
    QCOMPARE(s.env.responder().messages[0].caption, QStringLiteral("Грешка"));
    QCOMPARE(s.env.responder().messages[0].text, QStringLiteral("Такъв сериен номер съществува!"));
    QCOMPARE(s.env.responder().messages[0].icon, ui::MessageIcon::Error);
    QCOMPARE(ledgerState(*s.db), before);
}

void TestSaleReturn::withoutTodaysRatesNothingIsWritten() {
    Shop s;
    // A counter sale in euros with no rates stored for today, so its return has to ask for them.
    sold(*s.db, {.part = s.oil, .price = 8, .currency = kEur});
    const shell::Session session = builders::session(*s.db);
    TsrSprSales w(*s.db, session, nullptr, kToday);
    click(w, "btnSpr");
    s.env.responder().modalRunner = [](QDialog&) { return int(QDialog::Accepted); };
    const auto before = ledgerState(*s.db);
    // The rate dialog asks for today's rates; the user cancels it.
    testing::ModalAnswer<TsrCurrency> rates([](TsrCurrency* dialog) {
        QCOMPARE(dialog->date(), kToday);
        dialog->reject();
    });
    click(w, "btnBack");
    // The rate dialog opened once; cancelling it wrote nothing and raised no message.
    QCOMPARE(rates.seen, 1);
    QCOMPARE(ledgerState(*s.db), before);
    QVERIFY(s.env.responder().messages.isEmpty());
}

// Each row gives the purchase price and currency, both days' euro rates, the price the part moves
// to after the sale, and today's profit after returning 1 unit and then the other 2.
void TestSaleReturn::aWholeReturnTakesTheSalesProfitBackToNothing_data() {
    QTest::addColumn<double>("inPrice");
    QTest::addColumn<int>("inCurrency");
    QTest::addColumn<double>("saleDayEur"); // leva for a euro
    QTest::addColumn<double>("todayEur");
    QTest::addColumn<double>("inPriceLater");     // after a delivery moved the average
    QTest::addColumn<QList<double>>("takenBack"); // today, after each return; purchase currency

    // Three sold at 15,00 over 10,00: +15,00; a delivery then brings the average to 12,00.
    QTest::newRow("average moved")
        << 10.0 << int(kLeva) << 1.95583 << 1.95583 << 12.0 << QList<double>{-5.0, -15.0};
    // Bought at 5 EUR, three sold at 15,00 лв. when a euro was 2,00 лв.: 2,50 EUR a unit.
    QTest::newRow("rates moved") << 5.0 << int(kEur) << 2.0 << 1.9 << 5.0
                                 << QList<double>{-2.5, -7.5};
}

// What a sale posted is what its return takes back: not worked out again from today's average
// price and rates.
void TestSaleReturn::aWholeReturnTakesTheSalesProfitBackToNothing() {
    QFETCH(double, inPrice);
    QFETCH(int, inCurrency);
    QFETCH(double, saleDayEur);
    QFETCH(double, todayEur);
    QFETCH(double, inPriceLater);
    QFETCH(QList<double>, takenBack);
    Shop s;
    const qint64 part = builders::part(*s.db, {.name = "Свещ",
                                               .amount = 3,
                                               .inPrice = inPrice,
                                               .inCurrency = inCurrency,
                                               .outPrice = 15});
    const store::Rates saleDay = builders::rates(*s.db, {.eur = saleDayEur, .day = kSaleDay});
    const store::Rates today = builders::rates(*s.db, {.eur = todayEur, .day = kToday});
    // Three at 15 leva on the sale day with that day's rates, as user 1; the profit this posts on
    // kSaleDay is read back as posted.
    QVERIFY(!recordCounterSale(*s.db, {part, 15, kLeva, 3}, 1, saleDay,
                               QDateTime(kSaleDay, QTime(9, 0))));
    const double posted = pechOf(*s.db, inCurrency, kSaleDay);
    QVERIFY(posted > 0);
    // Moving the purchase price after the sale is what a fresh calculation from the current
    // average would pick up.
    s.db->exec("UPDATE parts SET inPrice = :p WHERE id = :id", {{"p", inPriceLater}, {"id", part}});

    const qint64 line =
        s.db->scalar("SELECT id FROM sprSales WHERE idPart = :p", {{"p", part}}).toLongLong();
    // First 1 unit goes back, then the remaining 2, each with today's rates.
    QVERIFY(!s.giveBack(line, 1, Settlement::Refund, today));
    QCOMPARE(pechOf(*s.db, inCurrency), takenBack[0]);
    QVERIFY(!s.giveBack(line, 2, Settlement::Refund, today));
    QCOMPARE(pechOf(*s.db, inCurrency), takenBack[1]);
    // Together the two returns cancel exactly what the sale posted.
    QCOMPARE(posted + pechOf(*s.db, inCurrency), 0.0);
}

// QTEST_MAIN creates the application and runs every slot in turn; the moc include supplies the
// Q_OBJECT code for a class declared in a .cpp file.
QTEST_MAIN(TestSaleReturn)
#include "test_sale_return.moc"
