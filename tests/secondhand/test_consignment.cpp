/*
 * Tests the second-hand consignment operations: taking articles in from a consignor, selling them
 * to a buyer with a discount, cancelling a sale, giving an article back, paying the consignor,
 * changing prices, correcting texts, the consistency check, and the listing views and search.
 * Helpers build intakes and sales with fixed people and kUser, and read the till (kasa), expenses
 * and incomes back as compact strings. snapshot() copies every table these operations write, so
 * comparing it before and after shows that a refused or failing operation wrote nothing. A second
 * workstation on the same database shows how contract numbers and one-off state changes behave
 * across workstations, and consignmentProblems() is expected to report nothing after each run of
 * valid operations.
 */
#include "finance/euro_changeover.h"
#include "secondhand/consignment.h"
#include "secondhand/consignment_check.h"
#include "secondhand/consignment_list.h"
#include "shell/own_data.h"
#include "store/currency.h"
#include "store/database.h"
#include "store/sql_values.h"
#include "support/table_reading.h"
#include "support/test_environment.h"

#include <QTest>
#include <cmath>
#include <limits>

using namespace secondhand;
using Reason = Refusal::Reason;
using testing::count;
using testing::rows;
using testing::TestEnvironment;

namespace {

// The fixed moment of every operation unless a test passes another; cash() and typed() mark
// records of any other moment with "(when?)".
const QDateTime kNow(QDate(2024, 3, 6), QTime(10, 30, 0));
const QDate kToday = kNow.date();
// The user id stored with till records, seen as the trailing "|7" in the expected till strings.
constexpr int kUser = 7;

Consignor owner() {
    return {QStringLiteral("Иван Петров Иванов"), QStringLiteral("София, ул. Шипка 5"),
            QStringLiteral("645123987"), QStringLiteral("7501011234")};
}

// An intake from the same consignor every time; payNow asks for the consignor to be paid in full
// at intake.
Intake intake(QList<IntakeLine> lines, bool payNow = false) {
    return {owner(), std::move(lines), payNow, kUser};
}

// Puts the arguments into IntakeLine's field order: name, note, consignor price, sale price.
IntakeLine article(const QString& name, double consignor, double sale, const QString& note = {}) {
    return {name, note, consignor, sale};
}

// Takes the articles in and returns their ids.
QList<qint64> takeIn(store::Database& db, QList<IntakeLine> lines, bool payNow = false,
                     const QDateTime& at = kNow) {
    const auto outcome = takeOnConsignment(db, intake(std::move(lines), payNow), at);
    // A refused intake ends the whole run through qFatal, so callers never have to check the
    // outcome.
    if (!outcome.done)
        qFatal("intake refused: %s", qPrintable(outcome.refusal->text));
    return outcome.done->articles;
}

// A fixed buyer and sale note for kUser. The discount is an amount taken off the total, so 150
// with a discount of 10 leaves 140 due.
Sale sale(QList<SaleLine> lines, double discount = 0) {
    return {std::move(lines),
            {QStringLiteral("Георги Колев"), QStringLiteral("Пловдив, ул. Гладстон 3"),
             QStringLiteral("0888 123 456")},
            QStringLiteral("с гаранция 1 месец"),
            discount,
            kUser};
}

// Returns the sale contract number and ends the run through qFatal on any refusal.
qint64 sell(store::Database& db, QList<SaleLine> lines, double discount = 0) {
    const auto outcome = sellArticles(db, sale(std::move(lines), discount), kNow);
    if (!outcome.done)
        qFatal("sale refused: %s", qPrintable(outcome.refusal->text));
    return outcome.done->contract;
}

// Every table an operation of this subsystem writes, to show that a refused one wrote nothing.
QList<QList<QVariantList>> snapshot(store::Database& db) {
    QList<QList<QVariantList>> all;
    // Each table is read in id order, so two snapshots are equal only when every row of every
    // table matches.
    for (const char* table : {"sndhand", "sndContracts", "sndSales", "kasa", "expenses",
                              "typeexpenses", "prihodi", "typepr"})
        all << rows(db, QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table));
    return all;
}

// "amount|notes|user" of each till record, in order; "(when?)" marks a record in leva of
// another moment than the operation's.
QStringList cash(store::Database& db) {
    QStringList out;
    for (const QVariantList& row :
         rows(db, "SELECT Suma, Notes, UserID, Data, Chas, idVal FROM kasa ORDER BY id")) {
        // A record counts as "now" only when its date and time both equal kNow and its idVal is 1;
        // any other record gets the "(when?)" suffix.
        const bool now = store::dateFromDb(row[3]) == kToday &&
                         store::timeFromDb(row[4]) == kNow.time() && row[5].toInt() == 1;
        // The amount has two decimals, so -130.5 reads "-130.50".
        out << QStringLiteral("%1|%2|%3%4")
                   .arg(row[0].toDouble(), 0, 'f', 2)
                   .arg(row[1].toString())
                   .arg(row[2].toInt())
                   .arg(now ? QString() : QStringLiteral("(when?)"));
    }
    return out;
}

// "type|amount|notes" of each expense / income, in order.
QStringList typed(store::Database& db, const char* table, const char* types) {
    QStringList out;
    for (const QVariantList& row :
         rows(db, QStringLiteral("SELECT t.Type, e.Suma, e.Notes, e.Data FROM %1 e JOIN %2 t ON "
                                 "t.id = e.TypeID ORDER BY e.id")
                      .arg(table, types))) {
        // Each row is joined to its type by TypeID; a record dated on any day other than kToday
        // gets the "(when?)" suffix.
        out << QStringLiteral("%1|%2|%3%4")
                   .arg(row[0].toString())
                   .arg(row[1].toDouble(), 0, 'f', 2)
                   .arg(row[2].toString())
                   .arg(store::dateFromDb(row[3]) == kToday ? QString()
                                                            : QStringLiteral("(when?)"));
    }
    return out;
}
QStringList expenses(store::Database& db) {
    return typed(db, "expenses", "typeexpenses");
}
QStringList incomes(store::Database& db) {
    return typed(db, "prihodi", "typepr");
}

// Loads an article and ends the run if it is missing, so tests can read its fields directly.
Article stored(store::Database& db, qint64 id) {
    const auto a = loadArticle(db, id);
    if (!a)
        qFatal("article %lld not stored", id);
    return *a;
}

} // namespace

class TestConsignment : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void intakeStoresTheArticlesAndPaysForWhatIsStored_data();
    void intakeStoresTheArticlesAndPaysForWhatIsStored();
    void badIntakeIsRefusedAndWritesNothing_data();
    void badIntakeIsRefusedAndWritesNothing();
    void contractNumbersRunAcrossWorkstations();
    void saleBooksTheAmountDueAndTheDiscount();
    void badSaleIsRefusedAndWritesNothing_data();
    void badSaleIsRefusedAndWritesNothing();
    void twoWorkstationsSellingTheSameArticle();
    void cancellingPaysBackWhatWasReceived();
    void cancellingALevaSaleAfterTheChangeover_data();
    void cancellingALevaSaleAfterTheChangeover();
    void anArticleGivenBackIsNoSale();
    void payoutRules_data();
    void payoutRules();
    void priceChangesOnlyForArticlesInStock_data();
    void priceChangesOnlyForArticlesInStock();
    void failureMidOperationLeavesNothingWritten_data();
    void failureMidOperationLeavesNothingWritten();
    void checkFindsRecordsThatDoNotAddUp();
    void viewsAndSearch();
    void correctionsKeepTheRulesOfTyping();
};

void TestConsignment::intakeStoresTheArticlesAndPaysForWhatIsStored_data() {
    QTest::addColumn<bool>("payNow");
    QTest::newRow("paid at once") << true;
    QTest::newRow("paid later") << false;
}

void TestConsignment::intakeStoresTheArticlesAndPaysForWhatIsStored() {
    QFETCH(bool, payNow);
    TestEnvironment env;
    auto db = env.newDatabase();
    QCOMPARE(nextContractNumber(*db), 1);
    // The name and note carry spaces on both sides, and the checks below show they are stored
    // trimmed.
    const auto outcome = takeOnConsignment(
        *db,
        intake({article("  Телевизор Sony  ", 100, 150, " 42 инча "), article("Радио", 30.5, 45)},
               payNow),
        kNow);
    QVERIFY(outcome.done);
    QCOMPARE(outcome.done->contract, 1);
    QCOMPARE(outcome.done->articles.size(), 2);
    // Paying at once pays the sum of the consignor prices: 100 + 30.5 = 130.5; paying later pays
    // nothing now.
    QCOMPARE(outcome.done->paid, payNow ? 130.5 : 0.0);

    const Article tv = stored(*db, outcome.done->articles[0]);
    QCOMPARE(tv.contract, 1);
    QCOMPARE(tv.article, QString("Телевизор Sony"));
    QCOMPARE(tv.note, QString("42 инча"));
    QCOMPARE(tv.consignor.name, owner().name);
    QCOMPARE(tv.consignor.address, owner().address);
    QCOMPARE(tv.consignor.idCard, owner().idCard);
    QCOMPARE(tv.consignor.personalNo, owner().personalNo);
    QCOMPARE(tv.consignorPrice, 100.0);
    QCOMPARE(tv.salePrice, 150.0);
    QCOMPARE(tv.dateGet, kToday);
    QVERIFY(!tv.sold);
    QCOMPARE(tv.paid, payNow);
    QCOMPARE(tv.datePay, payNow ? kToday : QDate());
    // A line given no note stores an empty one.
    QCOMPARE(stored(*db, outcome.done->articles[1]).note, QString());

    // One till record and one expense for the whole contract.
    QCOMPARE(cash(*db), payNow ? QStringList{"-130.50|Изплащане 2-ра употреба|7"} : QStringList());
    // One expense covers the whole contract, and its note carries the contract number.
    QCOMPARE(expenses(*db),
             payNow ? QStringList{"Части 2-ра употреба|130.50|Изплащане дог. №1"} : QStringList());
    // Contract 1 is used up, so the next intake, paid later or not, gets 2.
    QCOMPARE(nextContractNumber(*db), 2);
    QCOMPARE(takeOnConsignment(*db, intake({article("Фотоапарат", 20, 25)}), kNow).done->contract,
             2);
    QCOMPARE(consignmentProblems(*db), QStringList());
}

// Each row names what to spoil, on the second line or on the consignor, the value to put there,
// and the expected reason and exact message.
void TestConsignment::badIntakeIsRefusedAndWritesNothing_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("reason");
    QTest::addColumn<QString>("text");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("article of blanks") << "article"
                                       << "   " << int(Reason::NoArticle) << "Въведете уред";
    QTest::newRow("purchase price zero")
        << "consignor"
        << "0" << int(Reason::ConsignorPrice) << "Въведете коректна изкупна цена";
    QTest::newRow("purchase price negative")
        << "consignor"
        << "-5" << int(Reason::ConsignorPrice) << "Въведете коректна изкупна цена";
    QTest::newRow("purchase price not a number")
        << "consignor" << QString::number(nan) << int(Reason::ConsignorPrice)
        << "Въведете коректна изкупна цена";
    // A sale price equal to the consignor price of 100 is not above it and is refused.
    QTest::newRow("sale price equal")
        << "sale"
        << "100" << int(Reason::SalePriceNotAbove) << "Въведете по-голяма цена от изкупната";
    QTest::newRow("sale price zero")
        << "sale"
        << "0" << int(Reason::SalePriceNotAbove) << "Въведете по-голяма цена от изкупната";
    QTest::newRow("no name") << "name"
                             << " " << int(Reason::NoName) << "Въведете имена";
    QTest::newRow("no address") << "address"
                                << "" << int(Reason::NoAddress) << "Въведете адрес";
    // One digit short of the consignor's ten-digit personal number, which is accepted elsewhere.
    QTest::newRow("personal number of 9")
        << "egn"
        << "750101123" << int(Reason::PersonalNo) << "Въведете коректен ЕГН";
    QTest::newRow("personal number with a letter")
        << "egn"
        << "75010112a4" << int(Reason::PersonalNo) << "Въведете коректен ЕГН";
    // As the workshop has always read it: a Latin "e" in "коректeн".
    QTest::newRow("identity card of 8")
        << "lk"
        << "64512398" << int(Reason::IdCard) << "Въведете коректeн номер на лична карта";
    // Clearing every line leaves an intake with no article at all.
    QTest::newRow("no lines") << "lines"
                              << "" << int(Reason::NoLines) << "Въведете поне един уред";
}

void TestConsignment::badIntakeIsRefusedAndWritesNothing() {
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(int, reason);
    QFETCH(QString, text);
    TestEnvironment env;
    auto db = env.newDatabase();
    // An earlier paid intake puts rows into the till and expense tables, so the snapshot also
    // shows that those rows were left untouched.
    takeIn(*db, {article("Радио", 30, 45)}, true);
    const auto before = snapshot(*db);

    Intake bad = intake({article("Грамофон", 50, 70), article("Телевизор", 100, 150)}, true);
    // The second line, index 1, is the one spoiled, so line faults must report that index.
    IntakeLine& line = bad.lines[1];
    if (field == "article")
        line.article = value;
    else if (field == "consignor")
        line.consignorPrice = value.toDouble();
    else if (field == "sale")
        line.salePrice = value.toDouble();
    else if (field == "name")
        bad.consignor.name = value;
    else if (field == "address")
        bad.consignor.address = value;
    else if (field == "egn")
        bad.consignor.personalNo = value;
    else if (field == "lk")
        bad.consignor.idCard = value;
    else if (field == "lines")
        bad.lines.clear();
    const auto outcome = takeOnConsignment(*db, bad, kNow);
    QVERIFY(!outcome.done);
    QCOMPARE(int(outcome.refusal->reason), reason);
    QCOMPARE(outcome.refusal->text, text);
    // Only faults on a line report the line; consignor faults and an empty intake do not.
    if (field == "article" || field == "consignor" || field == "sale")
        QCOMPARE(outcome.refusal->line, 1);
    QCOMPARE(snapshot(*db), before);
}

void TestConsignment::contractNumbersRunAcrossWorkstations() {
    TestEnvironment env;
    auto db = env.newDatabase();
    auto other = env.otherWorkstation();
    // Articles taken in before contracts had rows of their own keep their numbers.
    db->exec("INSERT INTO sndhand (DogNo, art, dlvPrice, salePrice, saled, payed, saleDog) "
             "VALUES (41, 'Старо радио', 10, 20, true, false, 17)");
    // Numbering continues after the 41 stored in sndhand, though sndContracts has no row for it
    // yet.
    QCOMPARE(nextContractNumber(*db), 42);
    // Both workstations show 42; the one that stores second gets the next number.
    QCOMPARE(nextContractNumber(*other), 42);
    // The workstation that stores first takes 42, and the other one, which also showed 42, is
    // given 43 rather than a duplicate.
    QCOMPARE(takeOnConsignment(*other, intake({article("Лаптоп", 200, 260)}), kNow).done->contract,
             42);
    QCOMPARE(takeOnConsignment(*db, intake({article("Принтер", 40, 60)}), kNow).done->contract, 43);
    QCOMPARE(nextContractNumber(*other), 44);
    // Each intake has its own contract number recorded in sndContracts.
    QCOMPARE(count(*db, "SELECT count(DISTINCT DogNo) FROM sndContracts"), 2);

    // Sale contracts too, after the old ones.
    const auto ours = rows(*db, "SELECT id FROM sndhand WHERE DogNo = 43");
    const auto theirs = rows(*db, "SELECT id FROM sndhand WHERE DogNo = 42");
    // Sale contracts continue after the old article's saleDog of 17: 18 for the other workstation,
    // then 19.
    QCOMPARE(sell(*other, {{theirs[0][0].toLongLong(), 260}}), 18);
    QCOMPARE(sell(*db, {{ours[0][0].toLongLong(), 60}}), 19);
    // A number taken by hand meanwhile is skipped, not doubled.
    other->exec("INSERT INTO sndContracts (DogNo) VALUES (44)");
    // 44 was inserted by hand on the other workstation, so this intake skips to 45.
    QCOMPARE(takeOnConsignment(*db, intake({article("Скенер", 20, 30)}), kNow).done->contract, 45);
}

void TestConsignment::saleBooksTheAmountDueAndTheDiscount() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const auto ids = takeIn(*db, {article("Телевизор", 80, 100), article("Радио", 30, 50),
                                  article("Грамофон", 20, 35)});
    // Two of the three articles are sold together with a discount of 10; the third stays in stock.
    const auto outcome = sellArticles(*db, sale({{ids[0], 100}, {ids[1], 50}}, 10), kNow);
    QVERIFY(outcome.done);
    QCOMPARE(outcome.done->contract, 1);
    QCOMPARE(outcome.done->total, 150.0);
    // The amount due is the total less the discount: 150 − 10 = 140. The till and the income get
    // 140, and the 10 is booked as an expense.
    QCOMPARE(outcome.done->amountDue, 140.0);
    QCOMPARE(cash(*db), QStringList{"140.00|Продажба части 2-ра употреба|7"});
    QCOMPARE(incomes(*db), QStringList{"Части 2-ра употреба|140.00|"});
    QCOMPARE(expenses(*db), QStringList{"Отстъпка в продажба|10.00|2-ра употреба по дог. №1"});
    for (qint64 id : {ids[0], ids[1]}) {
        const Article a = stored(*db, id);
        QVERIFY(a.sold);
        QVERIFY(!a.givenBack());
        QCOMPARE(a.dateSale, kToday);
        QCOMPARE(a.saleContract, std::optional<qint64>(1));
        QCOMPARE(a.buyer.name, QString("Георги Колев"));
        QCOMPARE(a.buyer.address, QString("Пловдив, ул. Гладстон 3"));
        QCOMPARE(a.buyer.info, QString("0888 123 456"));
        QCOMPARE(a.saleInfo, QString("с гаранция 1 месец"));
        QVERIFY(!a.paid); // the owner is paid on its own
    }
    QVERIFY(!stored(*db, ids[2]).sold);

    // A sale at another price than asked and without discount: no discount expense.
    QCOMPARE(sell(*db, {{ids[2], 32.5}}), 2);
    QCOMPARE(stored(*db, ids[2]).salePrice, 32.5);
    QCOMPARE(expenses(*db).size(), 1);
    QCOMPARE(consignmentProblems(*db), QStringList());
}

void TestConsignment::badSaleIsRefusedAndWritesNothing_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("reason");
    // The bad sale's total is 100 + 50 = 150, so a discount of 150.01 is above it.
    QTest::newRow("discount above the total")
        << "discount 150.01" << int(Reason::DiscountAboveTotal);
    QTest::newRow("negative discount") << "discount -1" << int(Reason::NegativeDiscount);
    QTest::newRow("no buyer name") << "name" << int(Reason::NoBuyerName);
    QTest::newRow("no buyer address") << "address" << int(Reason::NoBuyerAddress);
    QTest::newRow("price zero") << "price" << int(Reason::NotPositive);
    QTest::newRow("no lines") << "lines" << int(Reason::NoLines);
    QTest::newRow("article sold already") << "sold" << int(Reason::AlreadySold);
    QTest::newRow("article given back") << "given back" << int(Reason::GivenBack);
    // The same article listed twice is refused as already sold.
    QTest::newRow("article twice") << "twice" << int(Reason::AlreadySold);
    QTest::newRow("article not there") << "gone" << int(Reason::Gone);
}

void TestConsignment::badSaleIsRefusedAndWritesNothing() {
    QFETCH(QString, change);
    QFETCH(int, reason);
    TestEnvironment env;
    auto db = env.newDatabase();
    const auto ids = takeIn(
        *db, {article("Телевизор", 80, 100), article("Радио", 30, 50), article("Лампа", 5, 9)});
    // The lamp is sold first so that the "sold" row can add a line for an article that is already
    // sold.
    sell(*db, {{ids[2], 9}});
    Sale bad = sale({{ids[0], 100}, {ids[1], 50}}, 10);
    if (change.startsWith("discount"))
        bad.discount = change.section(' ', 1).toDouble();
    else if (change == "name")
        bad.buyer.name = "  ";
    else if (change == "address")
        bad.buyer.address.clear();
    else if (change == "price")
        bad.lines[1].price = 0;
    else if (change == "lines")
        bad.lines.clear();
    else if (change == "sold")
        bad.lines << SaleLine{ids[2], 9};
    else if (change == "given back")
        QVERIFY(!giveBack(*db, ids[1], kToday));
    else if (change == "twice")
        bad.lines << bad.lines[0];
    else if (change == "gone")
        bad.lines[0].article = 999;
    // The snapshot is taken after the changes, so a give-back done above is part of the state that
    // must stay unchanged.
    const auto before = snapshot(*db);
    const auto outcome = sellArticles(*db, bad, kNow);
    QVERIFY(!outcome.done);
    QCOMPARE(int(outcome.refusal->reason), reason);
    QVERIFY(!outcome.refusal->text.isEmpty());
    QCOMPARE(snapshot(*db), before);
}

void TestConsignment::twoWorkstationsSellingTheSameArticle() {
    TestEnvironment env;
    auto db = env.newDatabase();
    auto other = env.otherWorkstation();
    const auto ids = takeIn(*db, {article("Телевизор", 80, 100), article("Радио", 30, 50)});
    // Both put the television into a sale; the other workstation records first.
    QCOMPARE(sell(*other, {{ids[0], 100}}), 1);
    const auto before = snapshot(*db);
    // The late sale lists the free radio and the sold television; the whole sale is refused,
    // nothing of it is written, and the message names the television.
    const auto late = sellArticles(*db, sale({{ids[1], 50}, {ids[0], 100}}), kNow);
    QVERIFY(!late.done);
    QCOMPARE(late.refusal->reason, Reason::AlreadySold);
    QVERIFY2(late.refusal->text.contains("Телевизор"), qPrintable(late.refusal->text));
    QCOMPARE(snapshot(*db), before);
    // Without it the sale goes through under the next number.
    QCOMPARE(sell(*db, {{ids[1], 50}}), 2);
    // The television keeps the other workstation's sale contract.
    QCOMPARE(stored(*db, ids[0]).saleContract, std::optional<qint64>(1));
    QCOMPARE(consignmentProblems(*db), QStringList());
}

void TestConsignment::cancellingPaysBackWhatWasReceived() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const auto ids = takeIn(
        *db, {article("Телевизор", 80, 100), article("Радио", 30, 50), article("Лампа", 5, 9)});
    const qint64 contract = stored(*db, ids[0]).contract;
    // Sale 1 sells the television and radio for 150 with a discount of 10, so 140 is received;
    // sale 2 sells the lamp for 9 with no discount.
    sell(*db, {{ids[0], 100}, {ids[1], 50}}, 10);
    sell(*db, {{ids[2], 9}});
    // Only the till records that the cancellations add are compared below.
    const int cashBefore = cash(*db).size();

    // 140.00 were received for 150.00 of prices: each article gives back its share, the last
    // one what is left.
    auto first = cancelSale(*db, ids[0], kUser, kNow);
    // The television's share: 100 × 140 / 150 = 93.33 once rounded to cents.
    QCOMPARE(first.done, std::optional(93.33));
    auto second = cancelSale(*db, ids[1], kUser, kNow);
    // The radio is the last article left of its sale and gives back the rest: 140 − 93.33 = 46.67.
    QCOMPARE(second.done, std::optional(46.67));
    // A sale without discount gives back its price.
    QCOMPARE(cancelSale(*db, ids[2], kUser, kNow).done, std::optional(9.0));
    QCOMPARE(cash(*db).mid(cashBefore), (QStringList{"-93.33|Анулиране продажба 2-ра употреба|7",
                                                     "-46.67|Анулиране продажба 2-ра употреба|7",
                                                     "-9.00|Анулиране продажба 2-ра употреба|7"}));
    const QString note =
        QStringLiteral("Анулиране на прод. 2-ра употреба - дог. №%1").arg(contract);
    // The first expense is sale 1's discount; each cancellation then adds one, noted with the
    // intake contract.
    QCOMPARE(expenses(*db).mid(1),
             (QStringList{"Части 2-ра употреба|93.33|" + note, "Части 2-ра употреба|46.67|" + note,
                          "Части 2-ра употреба|9.00|" + note}));
    // Back in stock, in the first view; the sale contract number stays for its contract.
    const Article tv = stored(*db, ids[0]);
    QVERIFY(!tv.sold);
    QVERIFY(!tv.dateSale.isValid());
    QVERIFY(tv.buyer.name.isEmpty() && tv.buyer.address.isEmpty() && tv.buyer.info.isEmpty());
    QVERIFY(tv.saleInfo.isEmpty());
    QCOMPARE(tv.saleContract, std::optional<qint64>(1));
    // All three articles are unsold again.
    QCOMPARE(count(*db, "SELECT count(*) FROM sndhand WHERE saled = false"), 3);

    // Nothing to cancel twice.
    const auto before = snapshot(*db);
    // Cancelling an article that is no longer sold is refused and writes nothing.
    const auto again = cancelSale(*db, ids[0], kUser, kNow);
    QCOMPARE(again.refusal->reason, Reason::NotSold);
    QCOMPARE(snapshot(*db), before);
    QCOMPARE(consignmentProblems(*db), QStringList());

    // Sold again: a new sale, cancelled on its own.
    QCOMPARE(sell(*db, {{ids[0], 95}}), 3);
    QCOMPARE(cancelSale(*db, ids[0], kUser, kNow).done, std::optional(95.0));
}

void TestConsignment::cancellingALevaSaleAfterTheChangeover_data() {
    QTest::addColumn<QList<double>>("prices");
    QTest::addColumn<double>("discount");
    QTest::addColumn<bool>("firstOwnerPaid");   // its article then kept its leva
    QTest::addColumn<QList<double>>("refunds"); // in euro, in the order cancelled

    // Both discounted rows expect the same refunds, so paying the first owner out in leva
    // beforehand does not change what the client gets back.
    QTest::newRow("two articles, discount")
        << QList<double>{100, 50} << 10.0 << false << QList<double>{47.72, 23.86};
    QTest::newRow("one article") << QList<double>{100} << 0.0 << false << QList<double>{51.13};
    QTest::newRow("one owner paid out in leva")
        << QList<double>{100, 50} << 10.0 << true << QList<double>{47.72, 23.86};
}

// A sale made in leva and cancelled once the books are in euro pays back what the client paid,
// converted once at the fixed rate, though the changeover converted the articles' prices.
void TestConsignment::cancellingALevaSaleAfterTheChangeover() {
    QFETCH(QList<double>, prices);
    QFETCH(double, discount);
    QFETCH(bool, firstOwnerPaid);
    QFETCH(QList<double>, refunds);
    TestEnvironment env;
    auto db = env.newDatabase();
    shell::saveOwnData(*db, {"Фирма ООД", "1234567890", "123456789", "София", "Иван", "Сервиз Иван",
                             "София, ул. 1", "02 111"});
    // The intake and sale happen yesterday, before the changeover that runs today.
    const QDateTime yesterday(QDate::currentDate().addDays(-1), QTime(11, 0));
    QList<IntakeLine> lines;
    // Each article's consignor price is half its sale price.
    for (const double price : prices)
        lines << article(QStringLiteral("Уред %1").arg(lines.size() + 1), price / 2, price);
    const auto ids = takeIn(*db, lines, false, yesterday);
    QList<SaleLine> sold;
    for (int i = 0; i < ids.size(); ++i)
        sold << SaleLine{ids[i], prices[i]};
    QVERIFY(sellArticles(*db, sale(sold, discount), yesterday).done);
    if (firstOwnerPaid)
        QVERIFY(payConsignor(*db, ids[0], prices[0] / 2, kUser, yesterday).done);
    // The books switch to euro today, after the leva sale.
    finance::changeOverToEuro(*db, QDate::currentDate(), 1);

    const QDateTime now = QDateTime::currentDateTime();
    QStringList paidBack;
    for (int i = 0; i < ids.size(); ++i) {
        const auto cancelled = cancelSale(*db, ids[i], kUser, now);
        QVERIFY(cancelled.done);
        // Refunds are compared as exact doubles, so they must already be rounded to cents.
        QCOMPARE(*cancelled.done, refunds[i]);
    }
    // The cancellations' till records, picked by cancelCashText(), are read with their amount and
    // currency id.
    for (const QVariantList& row : rows(*db, "SELECT Suma, idVal FROM kasa WHERE Notes = '" +
                                                 cancelCashText() + "' ORDER BY id"))
        paidBack << QStringLiteral("%1 %2").arg(row[0].toDouble(), 0, 'f', 2).arg(row[1].toInt());
    QStringList expected;
    for (const double refund : refunds)
        expected << QStringLiteral("%1 %2").arg(-refund, 0, 'f', 2).arg(store::kEur);
    QCOMPARE(paidBack, expected);
    QCOMPARE(consignmentProblems(*db), QStringList());
}

void TestConsignment::anArticleGivenBackIsNoSale() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const auto ids = takeIn(
        *db, {article("Телевизор", 80, 100), article("Радио", 30, 50), article("Лампа", 5, 9)});
    const auto beforeBack = snapshot(*db);
    // giveBack returns no refusal when it succeeds.
    QVERIFY(!giveBack(*db, ids[0], kToday));
    const Article tv = stored(*db, ids[0]);
    // Giving back marks the article sold and paid, writes a fixed buyer text, and sets the sale
    // price to the consignor price of 80 and the sale date to today.
    QVERIFY(tv.sold && tv.paid && tv.givenBack());
    QCOMPARE(tv.buyer.name, QString("Върнат на собственика"));
    QCOMPARE(tv.salePrice, 80.0);
    QCOMPARE(tv.dateSale, kToday);
    // No money moves.
    QCOMPARE(snapshot(*db).mid(1), beforeBack.mid(1));

    const auto before = snapshot(*db);
    // An article given back cannot be cancelled, paid out, or given back again, and none of these
    // attempts writes anything.
    QCOMPARE(cancelSale(*db, ids[0], kUser, kNow).refusal->reason, Reason::GivenBack);
    QCOMPARE(payConsignor(*db, ids[0], 80, kUser, kNow).refusal->reason, Reason::AlreadyPaid);
    QCOMPARE(giveBack(*db, ids[0], kToday)->reason, Reason::GivenBack);
    QCOMPARE(snapshot(*db), before);

    // A sold article or a paid one is not given back.
    sell(*db, {{ids[1], 50}});
    // The lamp's owner is paid 5 while the lamp is still in stock, so giving it back is refused as
    // already paid.
    QVERIFY(payConsignor(*db, ids[2], 5, kUser, kNow).done);
    const auto withSale = snapshot(*db);
    const auto sold = giveBack(*db, ids[1], kToday);
    QCOMPARE(sold->reason, Reason::AlreadySold);
    QCOMPARE(sold->text, QString("Уредът „Радио“ е продаден и не може да бъде върнат на "
                                 "собственика."));
    // A paid article is refused with AlreadyPaid, just as a sold one is refused with AlreadySold.
    QCOMPARE(giveBack(*db, ids[2], kToday)->reason, Reason::AlreadyPaid);
    QCOMPARE(snapshot(*db), withSale);
    QCOMPARE(consignmentProblems(*db), QStringList());
}

void TestConsignment::payoutRules_data() {
    QTest::addColumn<bool>("sold");
    QTest::addColumn<double>("amount");
    QTest::addColumn<int>("reason"); // -1: paid
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("what is owed") << false << 80.0 << -1;
    QTest::newRow("less than owed") << false << 70.0 << -1;
    // For a sold article the limit is the sale price of 100, which is above the consignor price of
    // 80.
    QTest::newRow("up to the sale price of a sold article") << true << 100.0 << -1;
    QTest::newRow("zero") << false << 0.0 << int(Reason::NotPositive);
    QTest::newRow("negative") << false << -10.0 << int(Reason::NotPositive);
    // An amount below one cent is refused as not positive.
    QTest::newRow("less than a stotinka") << false << 0.004 << int(Reason::NotPositive);
    QTest::newRow("not a number") << false << nan << int(Reason::NotPositive);
    // An unsold article is also limited by its asked sale price of 100, so 100.01 is refused.
    QTest::newRow("above the sale price") << false << 100.01 << int(Reason::AbovePrice);
    QTest::newRow("above what a sold article fetched") << true << 100.01 << int(Reason::AbovePrice);
}

void TestConsignment::payoutRules() {
    QFETCH(bool, sold);
    QFETCH(double, amount);
    QFETCH(int, reason);
    TestEnvironment env;
    auto db = env.newDatabase();
    const auto ids = takeIn(*db, {article("Телевизор", 80, 100)});
    if (sold)
        sell(*db, {{ids[0], 100}});
    const auto before = snapshot(*db);
    const auto outcome = payConsignor(*db, ids[0], amount, kUser, kNow);
    if (reason >= 0) {
        QCOMPARE(int(outcome.refusal->reason), reason);
        QCOMPARE(snapshot(*db), before);
        return;
    }
    // The payout returns the amount paid, and that amount also becomes the article's consignor
    // price.
    QCOMPARE(outcome.done, std::optional(amount));
    const QString paid = QString::number(amount, 'f', 2);
    QCOMPARE(cash(*db).last(), "-" + paid + "|Изплащане 2-ра употреба|7");
    // The payout's expense note names both the contract and the article.
    QCOMPARE(expenses(*db).last(),
             "Части 2-ра употреба|" + paid + "|Изплащане дог. №1 - Телевизор");
    const Article tv = stored(*db, ids[0]);
    QVERIFY(tv.paid);
    QCOMPARE(tv.datePay, kToday);
    QCOMPARE(tv.consignorPrice, amount);
    QCOMPARE(consignmentProblems(*db), QStringList());
    // Paid once only, also when another workstation tries.
    auto other = env.otherWorkstation();
    const auto again = snapshot(*db);
    QCOMPARE(payConsignor(*other, ids[0], amount, kUser, kNow).refusal->reason,
             Reason::AlreadyPaid);
    QCOMPARE(snapshot(*db), again);
}

void TestConsignment::priceChangesOnlyForArticlesInStock_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<double>("consignor"); // < 0: not given
    QTest::addColumn<double>("sale");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<int>("reason"); // -1: stored
    QTest::newRow("both, unpaid") << "unpaid" << 85.0 << 120.0 << false << -1;
    QTest::newRow("consignor zero")
        << "unpaid" << 0.0 << 120.0 << false << int(Reason::NotPositive);
    // A zero sale price is refused as not positive even while the consignor price is valid.
    QTest::newRow("sale zero") << "unpaid" << 50.0 << 0.0 << false << int(Reason::NotPositive);
    // For an unpaid article the sale price must be above the consignor price; equal is refused.
    QTest::newRow("sale not above, unpaid")
        << "unpaid" << 90.0 << 90.0 << false << int(Reason::SaleNotAbove);
    // For an article already paid at 80, a sale price of 70 below it needs confirmation, and once
    // confirmed it is stored.
    QTest::newRow("sale below paid, unconfirmed")
        << "paid" << -1.0 << 70.0 << false << int(Reason::NeedsConfirmation);
    QTest::newRow("sale below paid, confirmed") << "paid" << -1.0 << 70.0 << true << -1;
    // The consignor price of a paid article cannot be changed.
    QTest::newRow("consignor of a paid article")
        << "paid" << 60.0 << 120.0 << false << int(Reason::AlreadyPaid);
    QTest::newRow("sold") << "sold" << 80.0 << 120.0 << false << int(Reason::AlreadySold);
    QTest::newRow("given back") << "given back" << 80.0 << 120.0 << false << int(Reason::GivenBack);
}

void TestConsignment::priceChangesOnlyForArticlesInStock() {
    QFETCH(QString, state);
    QFETCH(double, consignor);
    QFETCH(double, sale);
    QFETCH(bool, confirmed);
    QFETCH(int, reason);
    TestEnvironment env;
    auto db = env.newDatabase();
    // The "paid" state pays the consignor at intake, which the price rules above depend on.
    const auto ids = takeIn(*db, {article("Телевизор", 80, 100)}, state == "paid");
    if (state == "sold")
        sell(*db, {{ids[0], 100}});
    if (state == "given back")
        QVERIFY(!giveBack(*db, ids[0], kToday));
    const auto before = snapshot(*db);
    const auto refusal = changePrices(
        *db, {ids[0], consignor < 0 ? std::nullopt : std::optional(consignor), sale, confirmed});
    if (reason >= 0) {
        QCOMPARE(int(refusal->reason), reason);
        QCOMPARE(snapshot(*db), before);
        return;
    }
    QVERIFY(!refusal);
    QCOMPARE(stored(*db, ids[0]).salePrice, sale);
    // Without a new consignor price the stored 80 stays.
    QCOMPARE(stored(*db, ids[0]).consignorPrice, consignor < 0 ? 80.0 : consignor);
}

void TestConsignment::failureMidOperationLeavesNothingWritten_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("table"); // refuses every insert, or the update of sndhand
    QTest::newRow("intake paid at once, expense refused") << "intake"
                                                          << "expenses";
    // Only the insert of the article named "Второ" is refused, so the first article's insert has
    // to be undone too.
    QTest::newRow("intake, second article refused") << "intake"
                                                    << "sndhand";
    QTest::newRow("sale, discount refused") << "sale"
                                            << "expenses";
    QTest::newRow("sale, article refused") << "sale"
                                           << "sndhand update";
    QTest::newRow("cancel, expense refused") << "cancel"
                                             << "expenses";
    QTest::newRow("cancel, article refused") << "cancel"
                                             << "sndhand update";
    QTest::newRow("payout, article refused") << "pay"
                                             << "sndhand update";
    QTest::newRow("payout, till refused") << "pay"
                                          << "kasa";
}

void TestConsignment::failureMidOperationLeavesNothingWritten() {
    QFETCH(QString, operation);
    QFETCH(QString, table);
    TestEnvironment env;
    auto db = env.newDatabase();
    // Both articles are taken in before any refusal is set up, so the setup itself uses contract
    // 1.
    const auto ids = takeIn(*db, {article("Телевизор", 80, 100), article("Радио", 30, 50)});
    if (operation == "cancel")
        sell(*db, {{ids[0], 100}, {ids[1], 50}}, 10);
    // refuseWrites makes every write of the named kind fail with "locked", or only the writes that
    // meet the given condition.
    if (table == "sndhand update")
        testing::refuseWrites(*db, "refuse", "BEFORE UPDATE ON sndhand", "locked");
    else if (table == "sndhand")
        testing::refuseWrites(*db, "refuse", "BEFORE INSERT ON sndhand", "locked",
                              "NEW.art = 'Второ'");
    else
        testing::refuseWrites(*db, "refuse", "BEFORE INSERT ON " + table, "locked");
    // The snapshot is taken after the refusal is in place and before the operation runs.
    const auto before = snapshot(*db);
    if (operation == "intake")
        QVERIFY_THROWS_EXCEPTION(
            store::DbError,
            takeOnConsignment(
                *db, intake({article("Първо", 10, 20), article("Второ", 10, 20)}, true), kNow));
    else if (operation == "sale")
        QVERIFY_THROWS_EXCEPTION(store::DbError,
                                 sellArticles(*db, sale({{ids[0], 100}, {ids[1], 50}}, 10), kNow));
    else if (operation == "cancel")
        QVERIFY_THROWS_EXCEPTION(store::DbError, cancelSale(*db, ids[0], kUser, kNow));
    else
        QVERIFY_THROWS_EXCEPTION(store::DbError, payConsignor(*db, ids[0], 80, kUser, kNow));
    // A DbError partway through leaves every table as it was before the operation.
    QCOMPARE(snapshot(*db), before);
    // The numbers were not used up either.
    QCOMPARE(nextContractNumber(*db), 2);
}

void TestConsignment::checkFindsRecordsThatDoNotAddUp() {
    // Every operation once: an intake paid at once and one paid later, a discounted sale, a
    // payout, a cancellation, a give-back.
    auto operations = [](store::Database& db) {
        // The first intake is paid at once and the second is paid later.
        const auto a = takeIn(db, {article("Телевизор", 80, 100), article("Радио", 30, 50)}, true);
        const auto b = takeIn(
            db, {article("Лампа", 5, 9), article("Грамофон", 40, 70), article("Скенер", 20, 30)});
        // Sells the television and the lamp with a discount of 4; the lamp's owner is then paid,
        // the television's sale cancelled and the gramophone given back.
        sell(db, {{a[0], 100}, {b[0], 9}}, 4);
        QVERIFY(payConsignor(db, b[0], 5, kUser, kNow).done);
        QVERIFY(cancelSale(db, a[0], kUser, kNow).done);
        QVERIFY(!giveBack(db, b[1], kToday));
    };
    {
        // A clean run reports nothing, so whatever the check reports below comes from the fault
        // alone.
        TestEnvironment env;
        auto db = env.newDatabase();
        operations(*db);
        QCOMPARE(consignmentProblems(*db), QStringList());
    }
    struct Fault {
        const char* what;
        const char* sql;
        const char* expected; // words of the problem text
    };
    // Each fault alters one kind of record after a clean run, and the check's text must contain
    // the given words.
    const Fault faults[] = {
        {"a sale's till record lost",
         "DELETE FROM kasa WHERE Notes = 'Продажба части 2-ра употреба'", "second-hand sales"},
        {"a payout changed",
         "UPDATE expenses SET Suma = 6 WHERE Notes LIKE 'Изплащане дог. №2 - %'", "paid owners"},
        {"an owner marked paid without payment",
         "UPDATE sndhand SET payed = true, datePay = '2024-03-06' WHERE art = 'Скенер'",
         "paid owners"},
        {"a discount booked twice",
         "INSERT INTO expenses (TypeID, Data, Suma, Notes) SELECT TypeID, Data, Suma, Notes FROM "
         "expenses WHERE Notes = '2-ра употреба по дог. №1'",
         "discount"},
        {"a cancellation without its expense", "DELETE FROM expenses WHERE Notes LIKE 'Анулиране%'",
         "cancelled"},
        {"a sale without its contract", "UPDATE sndhand SET saleDog = NULL WHERE art = 'Лампа'",
         "sale contract"},
        {"a sold article without a buyer",
         "UPDATE sndhand SET clientNames = NULL WHERE art = 'Лампа'",
         "without a sale date or a buyer"},
    };
    // Each fault gets a fresh database, so one fault never hides or adds to another.
    for (const Fault& fault : faults) {
        TestEnvironment env;
        auto db = env.newDatabase();
        operations(*db);
        db->exec(QString::fromUtf8(fault.sql));
        const QString problems = consignmentProblems(*db).join('\n');
        QVERIFY2(problems.contains(QString::fromUtf8(fault.expected)),
                 qPrintable(QString::fromUtf8(fault.what) + ": " + problems));
    }
}

void TestConsignment::viewsAndSearch() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const QDateTime march(QDate(2024, 3, 6), QTime(9, 0));
    const QDateTime april(QDate(2024, 4, 2), QTime(9, 0));
    // The March intake is paid later and the April one is paid at once.
    const auto a =
        takeIn(*db, {article("Телевизор SONY", 80, 100, "50% повреден"), article("Радио", 30, 50)},
               false, march);
    const auto b =
        takeIn(*db, {article("телевизор LG", 90, 120), article("Лампа", 5, 9)}, true, april);
    // The television is sold at kNow, which falls in March.
    sell(*db, {{a[0], 100}});
    QVERIFY(!giveBack(*db, a[1], kToday));

    auto ids = [&](QSqlQuery q) {
        QList<qint64> found;
        while (q.next())
            found << q.value(ColId).toLongLong();
        return found;
    };
    const store::Period ofMarch{QDate(2024, 3, 1), QDate(2024, 3, 31)};
    const store::Period ofApril{QDate(2024, 4, 1), QDate(2024, 4, 30)};
    // The stock view ignores the period: April's unsold articles appear under March too.
    QCOMPARE(ids(articleRows(*db, View::InStock, ofMarch)), (QList<qint64>{b[0], b[1]}));
    QCOMPARE(ids(articleRows(*db, View::TakenIn, ofMarch)), (QList<qint64>{a[0], a[1]}));
    QCOMPARE(ids(articleRows(*db, View::TakenIn, ofApril)), (QList<qint64>{b[0], b[1]}));
    // Sold in March includes the radio given back, because giving back marks an article sold.
    QCOMPARE(ids(articleRows(*db, View::SoldIn, ofMarch)), (QList<qint64>{a[0], a[1]}));
    QCOMPARE(ids(articleRows(*db, View::SoldIn, ofApril)), QList<qint64>{});
    // Only the television is sold and unpaid, since giving back marks the radio paid.
    QCOMPARE(ids(articleRows(*db, View::SoldUnpaid, ofMarch)), QList<qint64>{a[0]});
    // April's articles were paid at their intake in April.
    QCOMPARE(ids(articleRows(*db, View::PaidIn, ofApril)), (QList<qint64>{b[0], b[1]}));
    // Only the television is unpaid: the radio was marked paid when given back, and April's
    // articles were paid at intake.
    QCOMPARE(ids(articleRows(*db, View::Unpaid, ofMarch)), QList<qint64>{a[0]});
    QCOMPARE(viewCaption("Сервиз", View::SoldIn, ofMarch),
             QString("Сервиз - Продадени уреди за периода 01.03.2024 - 31.03.2024"));
    // The stock view's caption carries no period.
    QCOMPARE(viewCaption("Сервиз", View::InStock, ofMarch), QString("Сервиз - Непродадени уреди"));

    // Texts from their beginning or anywhere, letter case aside (Cyrillic too); "%" typed is a
    // plain character; numbers exactly.
    auto search = [&](SearchField field, Match match, const QString& text) {
        return ids(searchRows(*db, {field, match, text}));
    };
    QCOMPARE(search(SearchField::Article, Match::BeginsWith, "ТЕЛЕВИЗОР"),
             (QList<qint64>{a[0], b[0]}));
    QCOMPARE(search(SearchField::Article, Match::Contains, "lg"), QList<qint64>{b[0]});
    QCOMPARE(search(SearchField::Article, Match::BeginsWith, "lg"), QList<qint64>{});
    QCOMPARE(search(SearchField::Note, Match::Contains, "50%"), QList<qint64>{a[0]});
    // "_" is plain too, so "5_%" does not match "50%".
    QCOMPARE(search(SearchField::Note, Match::Contains, "5_%"), QList<qint64>{});
    // The contract number is compared exactly, so "2" finds only contract 2's articles.
    QCOMPARE(search(SearchField::Contract, Match::Contains, "2"), (QList<qint64>{b[0], b[1]}));
    QCOMPARE(search(SearchField::SaleContract, Match::Contains, "1"), QList<qint64>{a[0]});
    // Extra text after a number yields no match rather than widening the search.
    QCOMPARE(search(SearchField::Contract, Match::Contains, "2 OR 1=1"), QList<qint64>{});
    QCOMPARE(search(SearchField::Consignor, Match::Contains, "петров"),
             (QList<qint64>{a[0], a[1], b[0], b[1]}));
    QCOMPARE(search(SearchField::PersonalNo, Match::BeginsWith, "7501"),
             (QList<qint64>{a[0], a[1], b[0], b[1]}));
    QCOMPARE(search(SearchField::Buyer, Match::Contains, "колев"), QList<qint64>{a[0]});
    // The fixed buyer text that giveBack writes is searchable like any buyer name.
    QCOMPARE(search(SearchField::Buyer, Match::Contains, "върнат"), QList<qint64>{a[1]});
    QCOMPARE(search(SearchField::BuyerInfo, Match::Contains, "0888"), QList<qint64>{a[0]});
    QCOMPARE(search(SearchField::Article, Match::Contains, "' OR ''='"), QList<qint64>{});
    // The text is trimmed in the caption, and the condition text is shown with "*" as its
    // wildcard.
    const Search s{SearchField::Article, Match::Contains, " lg "};
    QCOMPARE(searchCaption("Сервиз", s), QString("Сервиз - Уред съдържа \"lg\""));
    QCOMPARE(searchConditionText(s), QString("art like '*lg*'"));
    QCOMPARE(searchCaption("Сервиз", {SearchField::Contract, Match::Contains, "2"}),
             QString("Сервиз - Договор № \"2\""));
}

void TestConsignment::correctionsKeepTheRulesOfTyping() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const auto ids = takeIn(*db, {article("Телевизор", 80, 100), article("Радио", 30, 50)});
    sell(*db, {{ids[0], 100}});
    // A correction returns no refusal when it succeeds and stores the text trimmed.
    QVERIFY(!correctArticleText(*db, ids[1], ArticleText::Article, "  Радио Philips "));
    QCOMPARE(stored(*db, ids[1]).article, QString("Радио Philips"));
    // The buyer info of a sold article can be corrected.
    QVERIFY(!correctArticleText(*db, ids[0], ArticleText::BuyerInfo, "тел. 02 111"));
    QCOMPARE(stored(*db, ids[0]).buyer.info, QString("тел. 02 111"));
    const auto before = snapshot(*db);
    QCOMPARE(correctArticleText(*db, ids[1], ArticleText::Article, " ")->reason, Reason::NoArticle);
    QCOMPARE(correctArticleText(*db, ids[1], ArticleText::PersonalNo, "12345")->reason,
             Reason::PersonalNo);
    QCOMPARE(correctArticleText(*db, ids[1], ArticleText::IdCard, "1")->reason, Reason::IdCard);
    // Buyer fields of an unsold article are refused as NotSold.
    QCOMPARE(correctArticleText(*db, ids[1], ArticleText::BuyerAddress, "София")->reason,
             Reason::NotSold);
    // An empty buyer address on a sold article is refused, and none of the refused corrections
    // writes anything.
    QCOMPARE(correctArticleText(*db, ids[0], ArticleText::BuyerAddress, "")->reason,
             Reason::NoBuyerAddress);
    QCOMPARE(snapshot(*db), before);
}

QTEST_MAIN(TestConsignment)
#include "test_consignment.moc"
