// A whole database copied into a new one: from a file to a file, and, when the tests are given
// a server, from the file to the server and back.
#include "orders/order_registration.h"
#include "sales/counter_sale.h"
#include "secondhand/consignment_list.h"
#include "store/database_copy.h"
#include "store/ledger_balances.h"
#include "store/schema.h"
#include "store/text_search.h"
#include "support/builders.h"
#include "support/table_reading.h"
#include "support/test_environment.h"
#include "vehicles/inspections.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QUuid>

using testing::TestEnvironment;

namespace {

// A workshop with orders in every stage, a sale, money in two currencies and a user, and a
// workstation at work on it with its salary window open.
void fillWorkshop(store::Database& db) {
    db.exec("INSERT INTO open_windows (station, windowName, stationName, openedAt, seenAt) "
            "VALUES ('Каса 2', 'salaries', 'Каса-2', :since, :seen)",
            {{"since", QDateTime::currentDateTime()}, {"seen", QDateTime::currentDateTime()}});
    const qint64 technician = builders::employee(db);
    const qint64 part = builders::part(db, {.amount = 5, .inPrice = 12.5});
    for (int i = 1; i <= 3; ++i) {
        const qint64 number = builders::registeredOrder(db, builders::completeOrder(), i);
        builders::partLine(db, number, {.part = part, .amount = 1, .price = 19.99});
        builders::labourLine(db, number, {.clientPrice = 40.10, .technician = technician});
        if (i >= 2)
            builders::makeReady(db, number);
        if (i == 3)
            builders::makePaid(db, number);
    }
    sales::recordCounterSale(db, {.partId = part, .price = 15.0, .count = 2}, 1, std::nullopt);
    db.exec("INSERT INTO kasa (Data, Chas, Suma, idVal, Notes) VALUES (:d, :t, 7.35, 3, 'евро')",
            {{"d", QDate(2026, 12, 1)}, {"t", QTime(9, 30, 15)}});
    db.exec("INSERT INTO carsGTP (dateGTP, RegNo, Engine, Couppe, Taksa) VALUES (:d, 'СА1234ВР', "
            "'CAYC', 'WVWZZZ1KZ6W000001', 60)",
            {{"d", QDate(2026, 11, 30)}});
    db.exec("INSERT INTO sndhand (DogNo, art, DlvNames, dlvPrice) VALUES (4, 'Алуминиеви "
            "джанти 16\"', 'Петър Петров', 120)");
}

// The copy's text indexes are there as this version makes them, and the searches they serve
// find the copied rows (through them, where the program looks them up itself).
void checkTextIndexes(store::Database& db) {
    QCOMPARE(store::textIndexProblems(db), QStringList{});
    QSqlQuery inspection = vehicles::inspectionRows(db, {.text = "*1234*"});
    QCOMPARE(inspection.lastQuery().contains("MATCH"), !db.isOnServer());
    QVERIFY(inspection.next());
    QCOMPARE(inspection.value(vehicles::GridEngine).toString(), QString("CAYC"));
    QVERIFY(!inspection.next());
    QSqlQuery article = secondhand::searchRows(
        db, {secondhand::SearchField::Article, secondhand::Match::Contains, "ДЖАНТИ"});
    QCOMPARE(article.lastQuery().contains("MATCH"), !db.isOnServer());
    QVERIFY(article.next());
    QCOMPARE(article.value(secondhand::ColContract).toLongLong(), 4);
    QVERIFY(!article.next());
}

// Every row of every table as text, with values read through the engine-neutral helpers; the
// tables of workstation state aside, which a copy leaves empty.
QStringList contents(store::Database& db) {
    QStringList all;
    for (const store::TableDef& table : store::schemaTables()) {
        if (table.workstationState)
            continue;
        const QString key = table.columns.front().name;
        for (const QVariantList& row :
             testing::rows(db, QString("SELECT * FROM %1 ORDER BY %2").arg(table.name, key))) {
            QStringList cells;
            for (const QVariant& v : row)
                cells << (v.isNull() ? QString("∅") : v.toString());
            all << table.name + ": " + cells.join('|');
        }
    }
    return all;
}

std::optional<store::ServerLocation> newServerDatabase() {
    auto server = TestEnvironment::testServer();
    if (server)
        server->database = "copy_" + QUuid::createUuid().toString(QUuid::Id128);
    return server;
}

} // namespace

class TestDatabaseCopy : public QObject {
    Q_OBJECT
private slots:
    void copyHoldsEveryRowAndAmount();
    void copyToTheServerAndBack();
    void aRefusedRowLeavesTheTargetAsItWas();
};

void TestDatabaseCopy::copyHoldsEveryRowAndAmount() {
    TestEnvironment env;
    auto source = env.newFileDatabase();
    fillWorkshop(*source);
    auto target = env.newFileDatabase("copy.mdz");
    QStringList told;
    store::copyDatabase(*source, *target, [&](const QString& table, qint64 done, qint64 total) {
        if (done == total && total > 0)
            told << table;
    });
    QVERIFY(told.contains("porychka"));
    QCOMPARE(store::tallyTables(*target), store::tallyTables(*source));
    QCOMPARE(contents(*target), contents(*source));
    // The source's workstations are not at work on the copy.
    QCOMPARE(testing::rowCount(*source, "open_windows"), 1);
    QCOMPARE(testing::rowCount(*target, "open_windows"), 0);
    checkTextIndexes(*target);
    // The copy goes on working: balances follow new postings, keys continue.
    QCOMPARE(store::cashBalances(*target).leva, store::cashBalances(*source).leva);
    builders::makePaid(*target, 2);
    QVERIFY(store::cashBalances(*target).leva > store::cashBalances(*source).leva);
}

void TestDatabaseCopy::copyToTheServerAndBack() {
    const auto server = newServerDatabase();
    if (!server)
        QSKIP("no server given (WORKSHOP_TEST_POSTGRESQL)");
    TestEnvironment env;
    auto source = env.newFileDatabase();
    fillWorkshop(*source);
    {
        auto onServer = store::Database::createServer(*server);
        store::copyDatabase(*source, *onServer);
        QCOMPARE(store::tallyTables(*onServer), store::tallyTables(*source));
        QCOMPARE(contents(*onServer), contents(*source));
        QCOMPARE(testing::rowCount(*onServer, "open_windows"), 0);
        checkTextIndexes(*onServer);
        // A row added on the server after the copy gets a key of its own.
        const qint64 before = onServer->scalar("SELECT max(id) FROM kasa").toLongLong();
        onServer->exec("INSERT INTO kasa (Suma, idVal) VALUES (1, 1)");
        QCOMPARE(onServer->scalar("SELECT max(id) FROM kasa").toLongLong(), before + 1);
        onServer->exec("DELETE FROM kasa WHERE id = :id", {{"id", before + 1}});

        auto back = env.newFileDatabase("back.mdz");
        store::copyDatabase(*onServer, *back);
        QCOMPARE(contents(*back), contents(*source));
        checkTextIndexes(*back);
    }
    store::Database::dropServerDatabase(*server);
}

void TestDatabaseCopy::aRefusedRowLeavesTheTargetAsItWas() {
    TestEnvironment env;
    auto source = env.newDatabase();
    fillWorkshop(*source);
    auto target = env.newFileDatabase("copy.mdz");
    const QStringList before = contents(*target);
    testing::refuseWrites(*target, "refuse", "BEFORE INSERT ON sprSales", "disk full");
    QVERIFY_THROWS_EXCEPTION(store::DbError, store::copyDatabase(*source, *target));
    QCOMPARE(contents(*target), before);
}

QTEST_MAIN(TestDatabaseCopy)
#include "test_database_copy.moc"
