/*
 * Exercises the invoicing module against a fresh test database per slot: totals and VAT
 * conversion, number padding and allocation, refusals that must leave no rows, invoicing of
 * unbilled payments (payNoFact), cancellation, the register, reprints and bank accounts. Helpers
 * in the anonymous namespace build a fully valid header, a single line, raw unbilled payments and
 * a goods receipt of 120 on a client's debt. Tests that need two workstations open a second
 * connection with otherWorkstation, so one side can change data between the other's listing and
 * storing. Results are checked by counting rows in FactData, factopis, payNoFact and
 * invoicedPayments.
 */
#include "invoicing/invoices.h"
#include "sales/goods_receipt.h"
#include "sales/sale_return.h"
#include "shell/own_data.h"
#include "store/database.h"
#include "support/builders.h"
#include "support/table_reading.h"
#include "support/test_environment.h"

#include <QTest>

using namespace invoicing;
using testing::TestEnvironment;

namespace {

// Fixed day that every stored invoice, receipt and cancellation uses, so the cancellation text and
// the 25-day window give the same result on every run.
const QDate kToday(2024, 3, 5);

// storeInvoice refuses an invoice while the issuer's own data is missing (see
// missingOwnDataRefusesTheInvoice), so nearly every database test calls this first.
void ownData(store::Database& db) {
    shell::saveOwnData(db,
                       {"Автосервиз Бренвик ЕООД", "1234567890", "123456789", "София, ул. Искър 12",
                        "Петър Петров", "Сервиз Бренвик", "София, ул. Искър 12", "02 123 456"});
}

// Every client field is filled so the header passes validation; the refusal tests then blank a
// single field. clientId 0 ties the invoice to no client, and tests that invoice payments pass the
// real id because another client's payments are refused.
InvoiceHeader header(const QString& number = "0000000001", qint64 clientId = 0) {
    InvoiceHeader h;
    h.number = number;
    h.date = kToday;
    h.receivedDate = kToday;
    h.clientId = clientId;
    h.clientName = "Транс ООД";
    h.clientTaxNo = "2222222222";
    h.clientBul = "222222222";
    h.clientAdres = "Пловдив, ул. Гладстон 3";
    h.clientMol = "Иван Иванов";
    h.receiver = "Иван Иванов";
    h.clientResponsible = "Иван Иванов";
    h.place = "София";
    return h;
}

// gross is the unit price with VAT and is divided by kVatFactor to get the net price. With the
// defaults, 2 pieces at 12 gross store a net price of 10 (the stored EUPrice check expects that)
// and a total of 24. The discount lines in this file set the last field to true.
QList<InvoiceLine> oneLine(double gross = 12, double amount = 2) {
    return {{"Смяна на масло", amount, gross / kVatFactor, "бр.", false}};
}

// Writes the payment row directly, bypassing sales. Taking max(id) as the new id works because
// nothing else inserts into payNoFact during the test.
qint64 unbilled(store::Database& db, qint64 client, const QString& opis, double suma) {
    db.exec("INSERT INTO payNoFact (idClient, data, opis, suma) VALUES (:c, :d, :o, :s)",
            {{"c", client}, {"d", kToday}, {"o", opis}, {"s", suma}});
    return db.scalar("SELECT max(id) FROM payNoFact").toLongLong();
}

int count(store::Database& db, const QString& sql) {
    return db.scalar(sql).toInt();
}

// Goods receipt 7 of Транс ООД on its debt: a battery at 100 and a filter at 20, waiting for its
// invoice at 120.
struct Receipt {
    // Ids the receipt created: the client, one sprSales line per part (giveBack returns one part
    // at a time through them) and its single payNoFact row.
    qint64 client = 0;
    qint64 batteryLine = 0;
    qint64 filterLine = 0;
    // Cancellation is expected to give back this same payNoFact id, whatever amount is left on it.
    qint64 payment = 0;
};

// Each part has a stock of 1 and is queued at its out price on one station, so the receipt totals
// 100 + 20 = 120. It is recorded with payNow false, so it becomes one unbilled payment of 120.
// qFatal is used here because QVERIFY returns from the enclosing function and only works in void
// functions.
Receipt receiptOf120(store::Database& db) {
    Receipt r;
    r.client = builders::client(db);
    const qint64 battery =
        builders::part(db, {.name = "Акумулатор", .amount = 1, .inPrice = 80, .outPrice = 100});
    const qint64 filter =
        builders::part(db, {.name = "Маслен филтър", .amount = 1, .inPrice = 10, .outPrice = 20});
    const QString station = QStringLiteral("station-A");
    for (const auto& [part, price] : {std::pair{battery, 100.0}, std::pair{filter, 20.0}}) {
        // A non-empty result from addPendingLine is treated as a refusal.
        if (sales::addPendingLine(db, station, {.partId = part, .price = price}))
            qFatal("the receipt line was refused");
    }
    // Recorded at 10:00 on kToday, so the returns made at 12:00 the same day come after it.
    const auto recorded = sales::recordReceipt(
        db, station,
        {.clientId = r.client, .clientName = "Транс ООД", .payNow = false, .userId = 1},
        QDateTime(kToday, QTime(10, 0)));
    if (!recorded.receipt)
        qFatal("the receipt was refused");
    // Each part is sold once, so its id picks out exactly one sprSales line.
    auto lineOf = [&](qint64 part) {
        return db.scalar("SELECT id FROM sprSales WHERE idPart = :p", {{"p", part}}).toLongLong();
    };
    r.batteryLine = lineOf(battery);
    r.filterLine = lineOf(filter);
    // The fresh database holds only this receipt's payment, so the query needs no filter.
    r.payment = db.scalar("SELECT id FROM payNoFact").toLongLong();
    return r;
}

// A workstation takes a receipt line back onto the client's debt.
void giveBack(store::Database& db, qint64 line) {
    // Gives one piece of the line back onto the client's debt, which lowers the receipt's
    // payNoFact amount; an empty result means the return went through. The line must exist because
    // loadSaleLine's result is dereferenced unchecked.
    QVERIFY(!sales::returnSale(db, *sales::loadSaleLine(db, line), 1, sales::Settlement::ClientDebt,
                               1, std::nullopt, QDateTime(kToday, QTime(12, 0))));
}

} // namespace

// Each private slot is one test. A slot ending in _data supplies the rows for the slot of the same
// name.
class TestInvoices : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void totals_data();
    void totals();
    void vatSwitchConvertsPrices();
    void numbersContinueFromTheLargestAndArePadded();
    void takenNumberGetsTheNextFreeOne();
    void clashWithAnotherWorkstationTakesTheNextNumber();
    void badInvoicesAreRefusedAndNothingIsStored_data();
    void badInvoicesAreRefusedAndNothingIsStored();
    void missingOwnDataRefusesTheInvoice();
    void unbilledPaymentsAreInvoicedOnceOnly();
    void failedLineLeavesPaymentsAndNumberUntouched();
    void cancellingGivesThePaymentsBack();
    void cancelWindowIsTwentyFiveDays();
    void aPaymentLoweredMeanwhileRefusesTheInvoice();
    void linesPricedInLevaAreNotStoredOnceTheBooksAreInEuro();
    void cancellingGivesBackWhatTheReturnsLeft_data();
    void cancellingGivesBackWhatTheReturnsLeft();
    void registerReadsThePeriodWithLines();
    void reprintChangesOnlyClientAndBankPart();
    void bankAccounts();
};

// Without VAT, net and tax are expected to be 0 and the total is the plain gross sum. In the
// discount row, gross 5 becomes net 5/1.2 ≈ 4.1667, so net is ≈ 15.8333, the total is 24 − 5 = 19
// and tax is the difference, ≈ 3.1667.
void TestInvoices::totals_data() {
    QTest::addColumn<bool>("vat");
    QTest::addColumn<double>("discountGross");
    QTest::addColumn<double>("net");
    QTest::addColumn<double>("tax");
    QTest::addColumn<double>("total");
    // Two pieces at 12.00 with VAT: net 20, tax 4, total 24.
    QTest::newRow("VAT") << true << 0.0 << 20.0 << 4.0 << 24.0;
    QTest::newRow("VAT, discount 5")
        << true << 5.0 << 20.0 - 5 / 1.2 << 19.0 - (20.0 - 5 / 1.2) << 19.0;
    QTest::newRow("no VAT") << false << 0.0 << 0.0 << 0.0 << 24.0;
    QTest::newRow("no VAT, discount 5") << false << 5.0 << 0.0 << 0.0 << 19.0;
}

// The totals are compared with a tolerance because dividing by 1.2 is not exact in binary floating
// point.
void TestInvoices::totals() {
    QFETCH(bool, vat);
    QFETCH(double, discountGross);
    QFETCH(double, net);
    QFETCH(double, tax);
    QFETCH(double, total);
    // With VAT, linePrice turns 12 gross into net 10. Without VAT the no-VAT rows expect a total
    // of 24 for 2 pieces, so the price stays 12.
    QList<InvoiceLine> lines = {{"Масло", 2, linePrice(12, vat), "бр.", false}};
    if (vat)
        QCOMPARE(lines.first().price, 10.0);
    if (discountGross > 0)
        lines.append({"Отстъпка", 1, -linePrice(discountGross, vat), "", true});
    const InvoiceTotals t = invoiceTotals(lines, vat);
    QVERIFY(qAbs(t.net - net) < 1e-9);
    QVERIFY(qAbs(t.vat - tax) < 1e-9);
    QVERIFY(qAbs(t.total - total) < 1e-9);
    // Deleting a line lowers the total by that line.
    lines.removeFirst();
    // Only the discount line is left, so the total goes below zero. invoiceTotals still computes
    // it; refusing a non-positive invoice is left to storeInvoice.
    if (!lines.isEmpty())
        QVERIFY(invoiceTotals(lines, vat).total < 0);
}

void TestInvoices::vatSwitchConvertsPrices() {
    const QList<InvoiceLine> gross = {{"Масло", 2, 12, "бр.", false}};
    // Switching VAT on divides the gross prices by 1.2 (12 → 10). The total is unchanged, and
    // switching back restores exactly 12.
    const auto net = convertedForVat(gross, true);
    QCOMPARE(net.first().price, 10.0);
    QCOMPARE(invoiceTotals(net, true).total, invoiceTotals(gross, false).total);
    QCOMPARE(convertedForVat(net, false).first().price, 12.0);
}

void TestInvoices::numbersContinueFromTheLargestAndArePadded() {
    TestEnvironment env;
    auto db = env.newDatabase();
    ownData(*db);
    // Numbers are left-padded with zeros to ten digits. More than ten digits, or any non-digit,
    // gives an empty string.
    QCOMPARE(paddedInvoiceNumber("123"), QString("0000000123"));
    QVERIFY(paddedInvoiceNumber("12345678901").isEmpty());
    QVERIFY(paddedInvoiceNumber("12a").isEmpty());
    // With no invoice stored yet, no number is proposed and the user has to give the starting
    // number.
    QVERIFY(!nextInvoiceNumber(*db)); // the first invoice asks for a start number
    storeInvoice(*db, header("0000000123"), oneLine(), 0);
    QCOMPARE(nextInvoiceNumber(*db), std::optional<QString>("0000000124"));
    storeInvoice(*db, header("0000000124"), oneLine(), 0);
    QCOMPARE(nextInvoiceNumber(*db), std::optional<QString>("0000000125"));
    // The header stores the gross total (2 × 12 = 24), while factopis stores the net unit price of
    // 10.
    QCOMPARE(db->scalar("SELECT EndSum FROM FactData WHERE FactNo = '0000000123'").toDouble(),
             24.0);
    QCOMPARE(db->scalar("SELECT EUPrice FROM factopis WHERE FactNo = '0000000123'").toDouble(),
             10.0);
}

void TestInvoices::takenNumberGetsTheNextFreeOne() {
    TestEnvironment env;
    auto db = env.newDatabase();
    ownData(*db);
    storeInvoice(*db, header("0000000007"), oneLine(), 0);
    // The header took 7 while it was free; by storing time it is not. 8 follows, not 9.
    const StoredNumber stored = storeInvoice(*db, header("0000000007"), oneLine(), 0);
    QCOMPARE(stored.number, QString("0000000008"));
    QVERIFY(stored.renumbered);
    QCOMPARE(count(*db, "SELECT count(*) FROM factopis WHERE FactNo = '0000000008'"), 1);
    // Both invoices end up with one line each, under separate numbers.
    QCOMPARE(count(*db, "SELECT count(*) FROM factopis WHERE FactNo = '0000000007'"), 1);
}

void TestInvoices::clashWithAnotherWorkstationTakesTheNextNumber() {
    TestEnvironment env;
    auto db = env.newDatabase();
    auto other = env.otherWorkstation();
    ownData(*db);
    storeInvoice(*db, header("0000000001"), oneLine(), 0);
    // Both workstations opened their header on number 2; the other one stores first.
    const auto mine = header(*nextInvoiceNumber(*db));
    const auto theirs = header(*nextInvoiceNumber(*other));
    QCOMPARE(storeInvoice(*other, theirs, oneLine(30, 1), 0).number, QString("0000000002"));
    const StoredNumber stored = storeInvoice(*db, mine, oneLine(), 0);
    QCOMPARE(stored.number, QString("0000000003"));
    QCOMPARE(count(*db, "SELECT count(*) FROM FactData"), 3);
    // Equal row and distinct-number counts show that no number was stored twice.
    QCOMPARE(count(*db, "SELECT count(DISTINCT FactNo) FROM FactData"), 3);
    // The unique key itself refuses a second row of a number.
    QVERIFY_THROWS_EXCEPTION(store::DbError,
                             db->exec("INSERT INTO FactData (FactNo) VALUES ('0000000002')"));
}

void TestInvoices::badInvoicesAreRefusedAndNothingIsStored_data() {
    // kind selects one case of the switch in the test below. The message must match exactly,
    // including the line break in the two-ways row.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("no lines") << 0 << "Фактурата няма нито една позиция!";
    QTest::newRow("zero quantity")
        << 1 << "Позиция \"Смяна на масло\": количеството и цената трябва да са положителни числа!";
    QTest::newRow("negative price")
        << 2 << "Позиция \"Смяна на масло\": количеството и цената трябва да са положителни числа!";
    QTest::newRow("discount eats the total")
        << 3 << "Не може стойността на фактурата да е отрицателно число или нула!";
    QTest::newRow("client without address") << 4 << "Непълно въведени данни!";
    QTest::newRow("client without tax number") << 5 << "Непълно въведени данни!";
    QTest::newRow("no payment way") << 6 << "Изберете начин на плащане!";
    QTest::newRow("bank without account")
        << 7 << "Изберете банковата сметка, по която се плаща фактурата!";
    QTest::newRow("both ways, zero bank part")
        << 8
        << "Отбелязали сте, че фактурата е платена едновременно и по сметка, и в брой,\n а "
           "едната от сумите е 0";
    QTest::newRow("16 lines") << 9 << "Можете да въвеждате най-много 15 позиции във фактурата!";
}

// Every case damages one part of a header, lines and payment list that would otherwise store. A
// payment is listed and passed so the test can also check that a refusal leaves that payment
// unbilled.
void TestInvoices::badInvoicesAreRefusedAndNothingIsStored() {
    QFETCH(int, kind);
    QFETCH(QString, message);
    TestEnvironment env;
    auto db = env.newDatabase();
    ownData(*db);
    const qint64 client = builders::client(*db);
    unbilled(*db, client, "Ремонт", 24);
    const auto payments = unbilledPayments(*db, client);
    InvoiceHeader h = header("0000000001", client);
    QList<InvoiceLine> lines = oneLine();
    switch (kind) {
    case 0:
        lines.clear();
        break;
    case 1:
        lines.first().amnt = 0;
        break;
    case 2:
        lines.first().price = -1;
        break;
    case 3:
        // The line's net is 2 × 10 = 20 and the discount's is −20, so the invoice value is 0,
        // which is refused together with negative values.
        lines.append({"Отстъпка", 1, -20, "", true});
        break;
    case 4:
        h.clientAdres = "  ";
        break;
    case 5:
        h.clientTaxNo.clear();
        break;
    case 6:
        // header() leaves bank unset, so turning cash off leaves no way of payment.
        h.cash = false;
        break;
    case 7:
        h.bank = true;
        break;
    case 8:
        h.bank = true;
        // The account is given, but the bank part passed to storeInvoice below is 0 while cash is
        // still on, which the both-ways check refuses.
        h.account = {0, "Банка", "12345678", "1234567890", ""};
        break;
    case 9:
        // The single line plus 15 copies makes 16, one over the limit named in the message.
        for (int i = 0; i < 15; ++i)
            lines.append(lines.first());
        break;
    }
    try {
        storeInvoice(*db, h, lines, 0, payments);
        QFAIL("stored");
    } catch (const InvoiceRefused& refused) {
        QCOMPARE(refused.message(), message);
    }
    // A refusal stores no header and no lines and leaves the one payment in payNoFact.
    QCOMPARE(count(*db, "SELECT count(*) FROM FactData"), 0);
    QCOMPARE(count(*db, "SELECT count(*) FROM factopis"), 0);
    QCOMPARE(count(*db, "SELECT count(*) FROM payNoFact"), 1);
}

void TestInvoices::missingOwnDataRefusesTheInvoice() {
    TestEnvironment env;
    auto db = env.newDatabase();
    // Without own data, not even a valid invoice is stored.
    QVERIFY_THROWS_EXCEPTION(InvoiceRefused, storeInvoice(*db, header(), oneLine(), 0));
    QCOMPARE(count(*db, "SELECT count(*) FROM FactData"), 0);
}

void TestInvoices::unbilledPaymentsAreInvoicedOnceOnly() {
    TestEnvironment env;
    auto db = env.newDatabase();
    auto other = env.otherWorkstation();
    ownData(*db);
    const qint64 client = builders::client(*db);
    // Payments a, b and c of 120, 60 and 30 gross.
    unbilled(*db, client, "Ремонт - сервизна поръчка No 1", 120);
    unbilled(*db, client, "Ремонт - сервизна поръчка No 2", 60);
    unbilled(*db, client, "Ремонт - сервизна поръчка No 3", 30);
    // Both workstations list the same payments and invoice a and b.
    const auto mine = unbilledPayments(*db, client);
    const auto theirs = unbilledPayments(*other, client);
    QCOMPARE(mine.size(), 3);
    const QList<UnbilledPayment> chosen = {mine.at(0), mine.at(1)};
    // linesOfPayments with VAT in leva turns each payment into one line of one piece: 120 gross
    // becomes net 100.
    const auto lines = linesOfPayments(chosen, true, store::kLeva);
    QCOMPARE(lines.first().merka, QString("бр."));
    QCOMPARE(lines.first().price, 100.0);
    // The other workstation invoices a alone, so payment a is already gone when this workstation
    // stores a and b.
    storeInvoice(*other, header("0000000001", client),
                 linesOfPayments({theirs.at(0)}, true, store::kLeva), 0, {theirs.at(0)});
    try {
        // The whole invoice is refused, so b is not invoiced alone on the strength of a stale
        // listing.
        storeInvoice(*db, header("0000000002", client), lines, 0, chosen);
        QFAIL("payment a was invoiced twice");
    } catch (const InvoiceRefused& refused) {
        QCOMPARE(refused.message(), unbilledGoneMessage());
    }
    // Nothing of the refused invoice stayed; b is still open.
    QCOMPARE(count(*db, "SELECT count(*) FROM FactData"), 1);
    QCOMPARE(count(*db, "SELECT count(*) FROM factopis"), 1);
    QCOMPARE(unbilledPayments(*db, client).size(), 2);
    // b and c invoiced together: 90 with VAT.
    const auto left = unbilledPayments(*db, client);
    // Number 2 is free again because the refused invoice never took it. b and c together give 60 +
    // 30 = 90 gross.
    const auto stored = storeInvoice(*db, header("0000000002", client),
                                     linesOfPayments(left, true, store::kLeva), 0, left);
    QCOMPARE(db->scalar("SELECT EndSum FROM FactData WHERE FactNo = :n", {{"n", stored.number}})
                 .toDouble(),
             90.0);
    QVERIFY(unbilledPayments(*db, client).isEmpty());
    // A payment of another client is not this client's to invoice.
    const qint64 stranger = builders::client(*db, {"Друга ООД"});
    unbilled(*db, stranger, "Чужда", 10);
    // Passing a payment that belongs to another client is refused, even though the lines are
    // valid.
    QVERIFY_THROWS_EXCEPTION(InvoiceRefused,
                             storeInvoice(*db, header("0000000009", client), oneLine(), 0,
                                          unbilledPayments(*db, stranger)));
}

void TestInvoices::failedLineLeavesPaymentsAndNumberUntouched() {
    TestEnvironment env;
    auto db = env.newDatabase();
    ownData(*db);
    const qint64 client = builders::client(*db);
    unbilled(*db, client, "Ремонт", 24);
    const auto payments = unbilledPayments(*db, client);
    // A trigger makes every insert into factopis fail. The header written before it, the payment's
    // removal and the invoicedPayments link must all roll back with it.
    testing::refuseWrites(*db, "refuse", "BEFORE INSERT ON factopis", "disk full");
    QVERIFY_THROWS_EXCEPTION(
        store::DbError, storeInvoice(*db, header("0000000001", client), oneLine(), 0, payments));
    QCOMPARE(count(*db, "SELECT count(*) FROM FactData"), 0);
    QCOMPARE(count(*db, "SELECT count(*) FROM payNoFact"), 1);
    QCOMPARE(count(*db, "SELECT count(*) FROM invoicedPayments"), 0);
}

void TestInvoices::cancellingGivesThePaymentsBack() {
    TestEnvironment env;
    auto db = env.newDatabase();
    ownData(*db);
    const qint64 client = builders::client(*db);
    unbilled(*db, client, "Ремонт - сервизна поръчка No 1", 120);
    // A receipt whose record is gone (cleared with the sales) goes back as it was billed.
    unbilled(*db, client, "Резервни части по стокова разписка 5/05.03.2024", 60);
    const auto before = unbilledPayments(*db, client);
    storeInvoice(*db, header("0000000001", client), linesOfPayments(before, true, store::kLeva), 0,
                 before);
    QVERIFY(unbilledPayments(*db, client).isEmpty());
    const qint64 id = db->scalar("SELECT id FROM FactData").toLongLong();
    // Cancelling marks the header through the Deleted text instead of deleting the row.
    QVERIFY(cancelInvoice(*db, id, kToday));
    QCOMPARE(db->scalar("SELECT Deleted FROM FactData").toString(),
             QString("Анулирана на 05.03.2024"));
    const auto back = unbilledPayments(*db, client);
    QCOMPARE(back.size(), 2);
    for (int i = 0; i < 2; ++i) {
        // Each payment comes back under its old id, with its text, amount, currency and date
        // unchanged, in the order it was listed before.
        QCOMPARE(back.at(i).id, before.at(i).id);
        QCOMPARE(back.at(i).opis, before.at(i).opis);
        QCOMPARE(back.at(i).suma.amount, before.at(i).suma.amount);
        QCOMPARE(back.at(i).suma.currency, store::kLeva);
        QCOMPARE(back.at(i).data, before.at(i).data);
    }
    // A second cancellation (another workstation) changes nothing and gives nothing twice.
    QVERIFY(!cancelInvoice(*db, id, kToday.addDays(1)));
    QCOMPARE(unbilledPayments(*db, client).size(), 2);
    QCOMPARE(db->scalar("SELECT Deleted FROM FactData").toString(),
             QString("Анулирана на 05.03.2024"));
    // The lines stay with the cancelled invoice.
    QCOMPARE(count(*db, "SELECT count(*) FROM factopis"), 2);
}

void TestInvoices::cancelWindowIsTwentyFiveDays() {
    StoredInvoice inv;
    inv.date = kToday.addDays(-25);
    // The window includes its end: an invoice 25 days old can still be cancelled, and one 26 days
    // old cannot.
    QVERIFY(canCancel(inv, kToday));
    inv.date = kToday.addDays(-26);
    QVERIFY(!canCancel(inv, kToday));
    inv.date = kToday;
    // An invoice that already carries a cancellation text cannot be cancelled, even on the day it
    // was issued.
    inv.deleted = cancellationText(kToday);
    QVERIFY(!canCancel(inv, kToday));
    // The prefix of the expected cancellation text is 13 characters and the dd.MM.yyyy date adds
    // 10, which makes 23.
    QCOMPARE(cancellationText(QDate(2007, 3, 5)).size(), 23);
}

void TestInvoices::aPaymentLoweredMeanwhileRefusesTheInvoice() {
    TestEnvironment env;
    auto db = env.newDatabase();
    auto other = env.otherWorkstation();
    ownData(*db);
    const Receipt r = receiptOf120(*db);
    const auto listed = unbilledPayments(*db, r.client);
    QCOMPARE(listed.size(), 1);
    // Between the listing and the storing, the battery goes back on another workstation.
    giveBack(*other, r.batteryLine);
    QCOMPARE(db->scalar("SELECT suma FROM payNoFact").toDouble(), 20.0);
    try {
        storeInvoice(*db, header("0000000001", r.client),
                     linesOfPayments(listed, true, store::kLeva), 0, listed);
        QFAIL("billed at the amount listed");
    } catch (const InvoiceRefused& refused) {
        // The refusal names both the listed amount and the current amount, written with a decimal
        // comma and the leva sign.
        QVERIFY2(refused.message().contains("120,00 лв.") &&
                     refused.message().contains("20,00 лв."),
                 qPrintable(refused.message()));
    }
    QCOMPARE(count(*db, "SELECT count(*) FROM FactData"), 0);
    QCOMPARE(count(*db, "SELECT count(*) FROM factopis"), 0);
    QCOMPARE(count(*db, "SELECT count(*) FROM invoicedPayments"), 0);
    // The refusal leaves the lowered payment as the return left it.
    QCOMPARE(db->scalar("SELECT suma FROM payNoFact").toDouble(), 20.0);
    // Listed again, it is billed at what is left.
    const auto again = unbilledPayments(*db, r.client);
    storeInvoice(*db, header("0000000001", r.client), linesOfPayments(again, true, store::kLeva), 0,
                 again);
    // After listing again, the invoice is made for the 20 that is left.
    QCOMPARE(db->scalar("SELECT EndSum FROM FactData").toDouble(), 20.0);
}

void TestInvoices::linesPricedInLevaAreNotStoredOnceTheBooksAreInEuro() {
    TestEnvironment env;
    auto db = env.newDatabase();
    auto other = env.otherWorkstation();
    ownData(*db);
    InvoiceHeader h = header();
    // The window takes its currency from the books at kToday, which are still in leva here.
    h.currency = store::nationalCurrency(*db, kToday);
    QCOMPARE(*h.currency, store::kLeva);
    // The window priced the lines in leva; another workstation moves the books to the euro.
    store::setEuroSince(*other, kToday.addDays(-10));
    try {
        storeInvoice(*db, h, oneLine(), 0);
        QFAIL("leva stored as euro");
    } catch (const InvoiceRefused& refused) {
        // staleWindow marks a refusal caused by data that changed under the open window, as
        // opposed to bad input.
        QVERIFY(refused.staleWindow());
        QVERIFY2(refused.message().contains("EUR"), qPrintable(refused.message()));
    }
    QCOMPARE(count(*db, "SELECT count(*) FROM FactData"), 0);
    h.currency = store::kEur;
    storeInvoice(*db, h, oneLine(), 0);
    // Re-priced in euro, the invoice stores, and the register reports its currency.
    QCOMPARE(invoiceRegister(*db, std::nullopt, std::nullopt).first().currency, store::kEur);
}

void TestInvoices::cancellingGivesBackWhatTheReturnsLeft_data() {
    QTest::addColumn<bool>("batteryBack");
    QTest::addColumn<bool>("filterBack");
    // Lists the amounts expected back as unbilled after cancellation: 120 with no return, 20 once
    // the 100 battery is back, and nothing when both parts are back.
    QTest::addColumn<QVariantList>("givenBack"); // the amount of the payment, or nothing
    QTest::newRow("nothing returned") << false << false << QVariantList{120.0};
    QTest::newRow("the battery returned") << true << false << QVariantList{20.0};
    QTest::newRow("all returned") << true << true << QVariantList{};
}

void TestInvoices::cancellingGivesBackWhatTheReturnsLeft() {
    QFETCH(bool, batteryBack);
    QFETCH(bool, filterBack);
    QFETCH(QVariantList, givenBack);
    TestEnvironment env;
    auto db = env.newDatabase();
    auto other = env.otherWorkstation();
    ownData(*db);
    const Receipt r = receiptOf120(*db);
    const auto listed = unbilledPayments(*db, r.client);
    // Invoicing takes the whole 120 payment, and the returns made afterwards lower what a
    // cancellation can give back.
    storeInvoice(*db, header("0000000001", r.client), linesOfPayments(listed, true, store::kLeva),
                 0, listed);
    // The invoiced goods come back on another workstation.
    if (batteryBack)
        giveBack(*other, r.batteryLine);
    if (filterBack)
        giveBack(*other, r.filterLine);
    // The expected amount is what the receipt is still worth after its returns, never the 120 that
    // was invoiced.
    QVERIFY(cancelInvoice(*db, db->scalar("SELECT id FROM FactData").toLongLong(), kToday));
    QVariantList back;
    for (const auto& p : unbilledPayments(*db, r.client)) {
        // Whatever comes back comes back under the receipt's original payNoFact id.
        QCOMPARE(p.id, r.payment);
        back << p.suma.amount;
    }
    QCOMPARE(back, givenBack);
    // After cancellation no link between the invoice and the payment is left in any of the three
    // cases.
    QCOMPARE(count(*db, "SELECT count(*) FROM invoicedPayments"), 0);
}

void TestInvoices::registerReadsThePeriodWithLines() {
    TestEnvironment env;
    auto db = env.newDatabase();
    ownData(*db);
    auto h = header("0000000001");
    // Invoice 1 is dated the day before the period, so the March register leaves it out.
    h.date = QDate(2024, 2, 29);
    storeInvoice(*db, h, oneLine(), 0);
    h.number = "0000000002";
    h.date = QDate(2024, 3, 1);
    // One piece each at 6 and 12 gross gives a gross total of 18 and a net of 5 + 10 = 15.
    storeInvoice(*db, h, oneLine(6, 1) + oneLine(12, 1), 0);
    // Written by an older program with a time of day on the last day of the period.
    db->exec("INSERT INTO FactData (FactNo, data, EndSum, sumBank) VALUES ('0000000003', "
             "'2024-03-05 10:30:00', 50, 0)");
    // The raw row falls on the period's last day but carries a time of day; it is still listed, so
    // the end date covers the whole day.
    const auto march = invoiceRegister(*db, QDate(2024, 3, 1), QDate(2024, 3, 5));
    QCOMPARE(march.size(), 2);
    QCOMPARE(march.at(0).number, QString("0000000002"));
    QCOMPARE(march.at(0).lines.size(), 2);
    QCOMPARE(march.at(0).endSum, 18.0);
    QCOMPARE(march.at(0).net(), 15.0);
    QCOMPARE(march.at(1).number, QString("0000000003"));
    // Open bounds on both sides return every invoice, and an upper bound alone cuts off at that
    // day.
    QCOMPARE(invoiceRegister(*db, std::nullopt, std::nullopt).size(), 3);
    QCOMPARE(invoiceRegister(*db, std::nullopt, QDate(2024, 2, 29)).size(), 1);
}

void TestInvoices::reprintChangesOnlyClientAndBankPart() {
    TestEnvironment env;
    auto db = env.newDatabase();
    ownData(*db);
    storeInvoice(*db, header(), oneLine(), 0);
    const qint64 id = db->scalar("SELECT id FROM FactData").toLongLong();
    // The reprint's header corrects the client and pays a part by bank; what it says of the
    // number, the date and the VAT treatment does not count.
    auto h = header("0000000099");
    h.date = kToday.addDays(-3);
    h.vatRegistered = false;
    h.clientName = "Транс 2 ООД";
    h.bank = true;
    try {
        // The bank part of 10 needs an account, just as for a new invoice.
        storeReprint(*db, id, h, 10);
        QFAIL("printed without the account it is paid to");
    } catch (const InvoiceRefused& refused) {
        QCOMPARE(refused.message(), QString("Изберете банковата сметка, по която се плаща "
                                            "фактурата!"));
    }
    h.account = {0, "Банка ДСК", "12345678", "1234567890", ""};
    const StoredInvoice inv = storeReprint(*db, id, h, 10);
    QCOMPARE(inv.number, QString("0000000001"));
    QCOMPARE(inv.date, kToday);
    QCOMPARE(inv.clientName, QString("Транс 2 ООД"));
    QCOMPARE(inv.endSum, 24.0);
    QCOMPARE(inv.sumBank, 10.0);
    // Cash is what the bank part leaves of the stored total: 24 − 10 = 14.
    QCOMPARE(inv.sumBroy(), 14.0);
    QCOMPARE(inv.lines.size(), 1);
    QVERIFY(inv.vatRegistered);
    QCOMPARE(inv.totals.net, 20.0);
    // issued carries the bank account and the issuer data as they were printed on the invoice.
    QVERIFY(inv.issued);
    QCOMPARE(inv.issued->account.smetka, QString("1234567890"));
    QCOMPARE(inv.issued->issuer.name, QString("Автосервиз Бренвик ЕООД"));
    // What was returned is what a fresh read gives.
    QCOMPARE(loadInvoice(*db, id)->clientName, inv.clientName);
    // A cancelled invoice is not printed again, nor changed.
    QVERIFY(cancelInvoice(*db, id, kToday));
    h.clientName = "Трета ООД";
    // Once the invoice is cancelled the reprint is refused, and the client name stays as the
    // earlier reprint left it.
    QVERIFY_THROWS_EXCEPTION(InvoiceRefused, storeReprint(*db, id, h, 10));
    QCOMPARE(loadInvoice(*db, id)->clientName, QString("Транс 2 ООД"));
}

void TestInvoices::bankAccounts() {
    TestEnvironment env;
    auto db = env.newDatabase();
    BankAccount a{0, "ОББ", "1234567", "1234567890", ""};
    // Validation returns the first problem found: the bank code must have 8 characters and the
    // account 10.
    QCOMPARE(saveBankAccount(*db, a)->message,
             QString("Банковият код трябва да е с дължина 8 символа!"));
    a.kod = "12345678";
    a.smetka = "12345678901";
    QCOMPARE(saveBankAccount(*db, a)->message,
             QString("Банковата сметка трябва да е с дължина 10 символа!"));
    a.smetka = "1234567890";
    a.name = " ";
    // A blank name is reported with the field that needs focus, not only a message.
    QCOMPARE(saveBankAccount(*db, a)->field, BankField::Name);
    a.name = "ОББ";
    // An empty result means the account was saved, and the new id is written back into a.
    QVERIFY(!saveBankAccount(*db, a));
    QVERIFY(a.id != 0);
    BankAccount twin{0, "ДСК", "87654321", "1234567890", ""};
    // An account number already saved under another id is refused, whatever the bank name and code
    // are.
    QCOMPARE(saveBankAccount(*db, twin)->message,
             QString("Такава банкова сметка вече е въведена!"));
    QCOMPARE(invoicing::bankAccounts(*db).size(), 1);
    // Saving the same account again under its own id is a change, not a twin.
    a.ddsSmetka = "1111111111";
    QVERIFY(!saveBankAccount(*db, a));
    QCOMPARE(invoicing::bankAccounts(*db).first().ddsSmetka, QString("1111111111"));
}

// QTEST_MAIN supplies main. The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestInvoices)
#include "test_invoices.moc"
