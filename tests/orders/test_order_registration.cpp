/*
 * Covers the functions used when registering a new order: proposing and choosing order numbers,
 * writing the porychka row and, for home visits, a homevisit row in the same step, checking and
 * trimming the typed fields, due dates by repair type, finding the latest order and the earlier
 * repairs of a car by registration number, and composing symptom lines. Database tests each start
 * from a fresh TestEnvironment database seeded by the builders. completeOrder gives a NewOrder
 * that checkNewOrder accepts, and each test changes only the fields it is about.
 */
#include "orders/order_registration.h"
#include "store/sql_values.h"
#include "support/builders.h"
#include "support/test_environment.h"

#include <QTest>

using namespace orders;
using builders::completeOrder;
using builders::order;
using testing::TestEnvironment;

// Registers OrderField as a metatype so it can be a QTest data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(orders::OrderField)

class TestOrderRegistration : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dueDateWithinAYear();
    void firstOrderTakesTheStartNumber();
    void numberRule_data();
    void numberRule();
    void storesEveryColumnAsTyped();
    void requiredFields_data();
    void requiredFields();
    void trimsOnlyTheFieldsThatAreTrimmed();
    void dueDateByType_data();
    void dueDateByType();
    void homeVisitIsBookedWithTheOrder();
    void failedVisitLeavesNoOrder();
    void failedOrderLeavesNoVisit();
    void latestOrderOfTheSameCar();
    void previousRepairsOfTheCar();
    void previousRepairsTakeAStarAsAPlainCharacter_data();
    void previousRepairsTakeAStarAsAPlainCharacter();
    void symptomLines_data();
    void symptomLines();
};

// An empty register proposes no number; the first order takes the number typed, 500, and the next
// proposal is 501.
void TestOrderRegistration::firstOrderTakesTheStartNumber() {
    TestEnvironment env;
    auto db = env.newDatabase();
    QVERIFY(!proposedOrderNumber(*db));
    const auto first = registerOrder(*db, completeOrder(), 500, QDate::currentDate());
    QCOMPARE(first.number, qint64(500));
    QCOMPARE(proposedOrderNumber(*db), std::optional<qint64>(501));
}

// A free number is stored as typed, even inside a gap; a taken one becomes the largest number + 1,
// so with 1, 57 and 1000 stored, asking for 1 gives 1001. The next proposal is the largest stored
// number + 1, so storing 30 in a gap still leaves 58 as the proposal.
void TestOrderRegistration::numberRule_data() {
    QTest::addColumn<QList<qint64>>("existing");
    QTest::addColumn<qint64>("wanted");
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<qint64>("proposedNext");
    QTest::newRow("typed free number far ahead")
        << QList<qint64>{1, 57} << qint64(1000) << qint64(1000) << qint64(1001);
    QTest::newRow("proposed number")
        << QList<qint64>{1, 57} << qint64(58) << qint64(58) << qint64(59);
    QTest::newRow("taken number becomes largest + 1")
        << QList<qint64>{1, 57} << qint64(57) << qint64(58) << qint64(59);
    QTest::newRow("taken gap number becomes largest + 1")
        << QList<qint64>{1, 57, 1000} << qint64(1) << qint64(1001) << qint64(1002);
    QTest::newRow("free gap number is used as typed")
        << QList<qint64>{1, 57} << qint64(30) << qint64(30) << qint64(58);
}

void TestOrderRegistration::numberRule() {
    QFETCH(QList<qint64>, existing);
    QFETCH(qint64, wanted);
    QFETCH(qint64, stored);
    QFETCH(qint64, proposedNext);
    TestEnvironment env;
    auto db = env.newDatabase();
    for (qint64 id : existing)
        order(*db, {.id = id});
    QCOMPARE(registerOrder(*db, completeOrder(), wanted, QDate::currentDate()).number, stored);
    // Exactly one row is added, and the row at the stored number, not the one asked for, carries
    // the new client's name.
    QCOMPARE(db->scalar("SELECT count(*) FROM porychka").toInt(), existing.size() + 1);
    QCOMPARE(
        db->scalar("SELECT clientnames FROM porychka WHERE idPor = :n", {{"n", stored}}).toString(),
        completeOrder().clientName);
    QCOMPARE(proposedOrderNumber(*db), std::optional<qint64>(proposedNext));
}

// Quotes, semicolons, SQL text and line breaks must all come back exactly as typed; the returned
// statement text shows the name's apostrophe doubled.
void TestOrderRegistration::storesEveryColumnAsTyped() {
    TestEnvironment env;
    auto db = env.newDatabase();
    NewOrder o = completeOrder();
    o.clientName = "Шон О'Брайън";
    o.model = "Golf'; DROP TABLE porychka; --";
    o.defect = "Тракане отпред;\nСвети лампа;";
    o.type = 2;
    const QDate today(2024, 3, 5);
    o.dueDate = today;
    const auto done = registerOrder(*db, o, 7, today);
    // The column order fixes the indexes below: 1–6 are the car texts, 9–15 pair fiscal, SaveCode,
    // YearMade, por_note and the client columns with couppe, km, year, note and the client fields,
    // warName holds the engine, and typeWarr the repair type.
    QSqlQuery q = db->exec("SELECT PorDate, marka, model, Modify, serial, aks, defect, ready, "
                           "payed, fiscal, SaveCode, YearMade, por_note, clientnames, "
                           "clientadres, clientphones, endDate, warName, codeGet, porState, "
                           "typeWarr FROM porychka WHERE idPor = 7");
    QVERIFY(q.next());
    QCOMPARE(store::dateFromDb(q.value(0)), today);
    const QStringList texts = {o.marka, o.model, o.modify, o.regNo, o.aks, o.defect};
    for (int i = 0; i < texts.size(); ++i)
        QCOMPARE(q.value(1 + i).toString(), texts[i]);
    QCOMPARE(store::boolFromDb(q.value(7)), false);
    QCOMPARE(store::boolFromDb(q.value(8)), false);
    const QStringList more = {o.couppe,     o.km,          o.year,       o.note,
                              o.clientName, o.clientAdres, o.clientPhone};
    for (int i = 0; i < more.size(); ++i)
        QCOMPARE(q.value(9 + i).toString(), more[i]);
    QCOMPARE(store::dateFromDb(q.value(16)), today);
    QCOMPARE(q.value(17).toString(), o.engine);
    // A new order is stored with codeGet REP and porState 1, and neither ready nor paid.
    QCOMPARE(q.value(18).toString(), QString("REP"));
    QCOMPARE(q.value(19).toInt(), 1);
    QCOMPARE(q.value(20).toInt(), 2);
    QVERIFY(done.statement.startsWith("insert into porychka\n(idPor, PorDate, marka"));
    QVERIFY(done.statement.contains("'Шон О''Брайън'"));
}

// Each row names the fields to blank, by their names in the test's own table, with the field and
// message expected from the check.
void TestOrderRegistration::requiredFields_data() {
    QTest::addColumn<QString>("blank");
    QTest::addColumn<OrderField>("field");
    QTest::addColumn<QString>("message");
    QTest::newRow("name") << "clientName" << OrderField::ClientName
                          << "Трябва да въведете имената на клиента!";
    QTest::newRow("address") << "clientAdres" << OrderField::ClientAdres
                             << "Трябва да въведете адреса на клиента!";
    QTest::newRow("phone") << "clientPhone" << OrderField::ClientPhone
                           << "Трябва да въведете телефон на клиента!";
    QTest::newRow("brand") << "marka" << OrderField::Marka << "Трябва да въведете марка!";
    QTest::newRow("model") << "model" << OrderField::Model << "Трябва да въведете модела!";
    QTest::newRow("year") << "year" << OrderField::Year
                          << "Трябва да въведете годината на производство!";
    QTest::newRow("registration") << "regNo" << OrderField::RegNo
                                  << "Трябва да въведете регистрационния номер на автомобила!";
    QTest::newRow("km") << "km" << OrderField::Km << "Трябва да въведете километрите!";
    // Several empty: the first in the window's order wins.
    QTest::newRow("phone and km") << "clientPhone km" << OrderField::ClientPhone
                                  << "Трябва да въведете телефон на клиента!";
}

void TestOrderRegistration::requiredFields() {
    QFETCH(QString, blank);
    QFETCH(OrderField, field);
    QFETCH(QString, message);
    NewOrder o = completeOrder();
    QHash<QString, QString*> fields = {{"clientName", &o.clientName},
                                       {"clientAdres", &o.clientAdres},
                                       {"clientPhone", &o.clientPhone},
                                       {"marka", &o.marka},
                                       {"model", &o.model},
                                       {"year", &o.year},
                                       {"regNo", &o.regNo},
                                       {"km", &o.km}};
    // Each named field is set to whitespace only, which trimmed turns empty, so checkNewOrder must
    // report the blank field and not pass it as filled.
    for (const QString& name : blank.split(' '))
        *fields.value(name) = "   \t ";
    const auto problem = checkNewOrder(trimmed(o));
    QVERIFY(problem);
    QCOMPARE(problem->field, field);
    QCOMPARE(problem->message, message);
    // Checking the untouched complete order finds no problem.
    QVERIFY(!checkNewOrder(completeOrder()));
}

// The due date may be at most one year after today: with today 11.12.2026, 11.12.2027 passes and
// 13.12.2202 is refused, the message naming the last allowed date.
void TestOrderRegistration::dueDateWithinAYear() {
    const QDate today(2026, 12, 11);
    NewOrder o = completeOrder();
    o.year = "2001";
    o.dueDate = QDate(2027, 12, 11);
    QVERIFY(!checkNewOrder(o, today));
    o.dueDate = QDate(2202, 12, 13); // a slip of the keyboard
    const auto problem = checkNewOrder(o, today);
    QVERIFY(problem);
    QCOMPARE(problem->field, OrderField::DueDate);
    QCOMPARE(problem->message, QString("Датата трябва да е до 11.12.2027!"));
}

// The name, registration number, engine and couppe lose their outer blanks, while the defect text
// keeps them.
void TestOrderRegistration::trimsOnlyTheFieldsThatAreTrimmed() {
    NewOrder o = completeOrder();
    o.clientName = "  Иван  ";
    o.regNo = " CA1234AB ";
    o.engine = " AGR ";
    o.couppe = " W1 ";
    o.defect = "  тракане  ";
    const NewOrder t = trimmed(o);
    QCOMPARE(t.clientName, QString("Иван"));
    QCOMPARE(t.regNo, QString("СА1234АВ")); // and in the one form of registration numbers
    QCOMPARE(t.engine, QString("AGR"));
    QCOMPARE(t.couppe, QString("W1"));
    QCOMPARE(t.defect, o.defect);
}

// The repair type sets how many days ahead the due date lies: type 0 gives two days, type 1 one
// day, type 2 the same day.
void TestOrderRegistration::dueDateByType_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("days");
    QTest::newRow("non-warranty") << 0 << 2;
    QTest::newRow("own warranty") << 1 << 1;
    QTest::newRow("outside warranty") << 2 << 0;
}

void TestOrderRegistration::dueDateByType() {
    QFETCH(int, type);
    QFETCH(int, days);
    // 2024 is a leap year, so from 28 February one day gives 29 February and two days give 1
    // March.
    const QDate today(2024, 2, 28);
    QCOMPARE(dueDateForType(today, type), today.addDays(days));
}

// A workshop order writes no visit; a home-visit order asking for the taken number 42 is stored as
// 43 and books one visit row.
void TestOrderRegistration::homeVisitIsBookedWithTheOrder() {
    TestEnvironment env;
    auto db = env.newDatabase();
    order(*db, {.id = 41});
    NewOrder workshop = completeOrder();
    registerOrder(*db, workshop, 42, QDate::currentDate());
    QCOMPARE(db->scalar("SELECT count(*) FROM homevisit").toInt(), 0);

    NewOrder visit = completeOrder();
    visit.place = RepairPlace::HomeVisit;
    visit.dueDate = QDate::currentDate().addDays(5);
    const qint64 number = registerOrder(*db, visit, 42, QDate::currentDate()).number;
    QCOMPARE(number, qint64(43));
    QSqlQuery q = db->exec("SELECT DateVisit, TimeVisit, Notes, ClientName, ClientAdres, visited, "
                           "idContract, idClerk, field1 FROM homevisit");
    QVERIFY(q.next());
    // The visit is dated on the order's due date, has no time, copies the client's name and
    // address, and keeps the order number as text in field1.
    QCOMPARE(store::dateFromDb(q.value(0)), visit.dueDate);
    QVERIFY(q.value(1).isNull());
    QCOMPARE(q.value(2).toString(), QString());
    QCOMPARE(q.value(3).toString(), visit.clientName);
    QCOMPARE(q.value(4).toString(), visit.clientAdres);
    QCOMPARE(store::boolFromDb(q.value(5)), false);
    QCOMPARE(q.value(6).toInt(), 0);
    QCOMPARE(q.value(7).toInt(), 0);
    QCOMPARE(q.value(8).toString(), QString("43"));
    QVERIFY(!q.next());
}

// With the homevisit table gone, registering a visit throws DbError and leaves no order, so the
// order is not kept without its visit.
void TestOrderRegistration::failedVisitLeavesNoOrder() {
    TestEnvironment env;
    auto db = env.newDatabase();
    db->exec("DROP TABLE homevisit");
    NewOrder visit = completeOrder();
    visit.place = RepairPlace::HomeVisit;
    QVERIFY_THROWS_EXCEPTION(store::DbError, registerOrder(*db, visit, 1, QDate::currentDate()));
    QCOMPARE(db->scalar("SELECT count(*) FROM porychka").toInt(), 0);
}

void TestOrderRegistration::failedOrderLeavesNoVisit() {
    TestEnvironment env;
    auto db = env.newDatabase();
    // A column the insert needs is gone: the order fails, and the visit is never written.
    db->exec("ALTER TABLE porychka RENAME COLUMN por_note TO old_note");
    NewOrder visit = completeOrder();
    visit.place = RepairPlace::HomeVisit;
    QVERIFY_THROWS_EXCEPTION(store::DbError, registerOrder(*db, visit, 1, QDate::currentDate()));
    QCOMPARE(db->scalar("SELECT count(*) FROM porychka").toInt(), 0);
    QCOMPARE(db->scalar("SELECT count(*) FROM homevisit").toInt(), 0);
}

// The car's plate matches both order 1 and order 2, and the fields are taken from order 2, the
// later one.
void TestOrderRegistration::latestOrderOfTheSameCar() {
    TestEnvironment env;
    auto db = env.newDatabase();
    order(*db, {.id = 1, .client = "Стар собственик", .regNo = "СА1234АВ"});
    order(*db, {.id = 2,
                .client = "Нов собственик",
                .phone = "0877000000",
                .marka = "Опел",
                .model = "Астра",
                .regNo = "СА1234АВ",
                .couppe = "W0L000",
                .engine = "Z16"});
    order(*db, {.id = 3, .client = "Друг", .regNo = "СА9999АВ"});
    // fiscal is the column that holds couppe, so order 1 is left with a null couppe for the last
    // check.
    db->exec("UPDATE porychka SET fiscal = NULL WHERE idPor = 1");

    const auto found = latestOrderOfCar(*db, "са1234ав"); // Cyrillic, other letter case
    QVERIFY(found);
    QCOMPARE(found->clientName, QString("Нов собственик"));
    QCOMPARE(found->clientPhone, QString("0877000000"));
    QCOMPARE(found->marka, QString("Опел"));
    QCOMPARE(found->model, QString("Астра"));
    // modify and year were not set for order 2, so they come from the builder's defaults.
    QCOMPARE(found->modify, QString("1.9 TDI"));
    QCOMPARE(found->engine, QString("Z16"));
    QCOMPARE(found->year, QString("2001"));
    QCOMPARE(found->couppe, QString("W0L000"));
    QVERIFY(!latestOrderOfCar(*db, "СА0000АВ"));
    QVERIFY(!latestOrderOfCar(*db, "СА1234")); // a part of a number is another car

    db->exec("DELETE FROM porychka WHERE idPor = 2");
    QCOMPARE(latestOrderOfCar(*db, "СА1234АВ")->couppe, QString()); // null empties the field
}

// Brand and model match regardless of letter case; the Passat and the other plate are left out,
// and the two matches come back as order 5, then order 9.
void TestOrderRegistration::previousRepairsOfTheCar() {
    TestEnvironment env;
    auto db = env.newDatabase();
    // Stored numbers are in their one form; the one asked for is typed with Latin look-alikes.
    order(*db, {.id = 5, .regNo = "СА1234АВ", .type = 1});
    order(*db, {.id = 9,
                .marka = "vw",
                .model = "GOLF",
                .regNo = "СА1234АВ",
                .ready = true,
                .readyDate = QDate(2024, 1, 10)});
    order(*db, {.id = 6, .model = "Passat", .regNo = "СА1234АВ"});
    order(*db, {.id = 7, .regNo = "СА0000АВ"});
    const auto rows = previousRepairs(*db, "VW", "Golf", "CA1234AB");
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].number, qint64(5));
    // Order 5 is of type 1, shown by its type text.
    QCOMPARE(rows[0].typeText, QString("По собствена гаранция"));
    QCOMPARE(rows[1].number, qint64(9));
    QCOMPARE(rows[1].readyDate, QDate(2024, 1, 10));
    QVERIFY(previousRepairs(*db, "VW", "Golf", "CA9999AB").isEmpty());
}

// A star in the brand or model is matched as the character itself: alone or after a letter it
// finds nothing, and V*W finds only the order stored under that brand.
void TestOrderRegistration::previousRepairsTakeAStarAsAPlainCharacter_data() {
    QTest::addColumn<QString>("marka");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QList<qint64>>("numbers");
    QTest::newRow("the car's own brand and model") << "vw"
                                                   << "golf" << QList<qint64>{5, 9};
    QTest::newRow("a star as the brand") << "*"
                                         << "Golf" << QList<qint64>{};
    QTest::newRow("a star as the model") << "VW"
                                         << "*" << QList<qint64>{};
    QTest::newRow("stars after the first letters") << "V*"
                                                   << "G*" << QList<qint64>{};
    QTest::newRow("a brand that holds a star") << "V*W"
                                               << "Golf" << QList<qint64>{7};
}

void TestOrderRegistration::previousRepairsTakeAStarAsAPlainCharacter() {
    QFETCH(QString, marka);
    QFETCH(QString, model);
    QFETCH(QList<qint64>, numbers);
    TestEnvironment env;
    auto db = env.newDatabase();
    // One plate under three brands: only the brand typed, letter for letter, is the car.
    order(*db, {.id = 5, .regNo = "СА1234АВ"});
    order(*db, {.id = 6, .marka = "Opel", .model = "Astra", .regNo = "СА1234АВ"});
    order(*db, {.id = 7, .marka = "V*W", .regNo = "СА1234АВ"});
    order(*db, {.id = 9, .regNo = "СА1234АВ"});
    QList<qint64> found;
    for (const PreviousRepair& r : previousRepairs(*db, marka, model, "CA1234AB"))
        found << r.number;
    QCOMPARE(found, numbers);
}

// A null group or code leaves out its part of the line; every line ends with a semicolon.
void TestOrderRegistration::symptomLines_data() {
    QTest::addColumn<QVariant>("group");
    QTest::addColumn<QVariant>("code");
    QTest::addColumn<QString>("line");
    QTest::newRow("group and code")
        << QVariant("VW") << QVariant("P0301") << "Прекъсва, група: VW, код: P0301;";
    QTest::newRow("group only") << QVariant("VW") << QVariant() << "Прекъсва, група: VW;";
    QTest::newRow("code only") << QVariant() << QVariant("P0301") << "Прекъсва, код: P0301;";
    QTest::newRow("neither") << QVariant() << QVariant() << "Прекъсва;";
}

void TestOrderRegistration::symptomLines() {
    QFETCH(QVariant, group);
    QFETCH(QVariant, code);
    QFETCH(QString, line);
    QCOMPARE(symptomLine("Прекъсва", group, code), line);
    // appendLine returns the line alone for an empty text and otherwise adds it after a line
    // break.
    QCOMPARE(appendLine(QString(), line), line);
    QCOMPARE(appendLine("Тракане;", line), "Тракане;\n" + line);
}

QTEST_MAIN(TestOrderRegistration)
#include "test_order_registration.moc"
