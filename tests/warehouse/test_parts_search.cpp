/*
 * Tests partsSearchCondition and inStockCondition against a new database seeded with four parts
 * before each test. Each test builds a PartsSearch and turns it into a condition, and found runs
 * that condition and returns the matching part names. init runs before every test function and
 * cleanup after it. The data-driven case writes the ticked columns as digits in one string, so a
 * single row can tick several columns at once.
 */
#include "support/builders.h"
#include "support/table_reading.h"
#include "support/test_environment.h"
#include "warehouse/parts_search.h"

#include <QTest>

using namespace warehouse;
using testing::TestEnvironment;

namespace {

// Names of the parts a condition finds, in id order.
QStringList found(store::Database& db, const PartsCondition& condition) {
    // condition.sql is pasted raw between WHERE and ORDER BY, so it must be a complete boolean
    // expression, and condition.binds supplies its parameters; ordering by id makes the names come
    // back in the order init inserts them, which is the order every expected list is written in.
    QSqlQuery q =
        db.exec("SELECT Part FROM parts WHERE " + condition.sql + " ORDER BY id", condition.binds);
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

} // namespace

class TestPartsSearch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void findsInTheTickedColumns_data();
    void findsInTheTickedColumns();
    void noColumnTickedGivesNoCondition();
    void inStockListsOnlyPartsWithUnits();

private:
    std::unique_ptr<TestEnvironment> env_;
    // Created from env_ in init and reset before env_ in cleanup, so the database never outlives
    // the environment that made it.
    std::unique_ptr<store::Database> db_;
};

void TestPartsSearch::init() {
    env_ = std::make_unique<TestEnvironment>();
    db_ = env_->newDatabase();
    // The seed is chosen so each row separates cases: the first two names differ only in letter
    // case, the second part gets no amount, the spark plug's name holds % and _, and its catalogue
    // field holds W712, which matches the part-number pattern of the first two.
    builders::part(*db_, {.name = "Маслен филтър",
                          .partNo = "W712/73",
                          .barcode = "3800001",
                          .catalogs = "OC 90; HU 712",
                          .amount = 4});
    builders::part(
        *db_,
        {.name = "маслен филтър", .partNo = "W712", .barcode = "3800002", .catalogs = "OC 90"});
    builders::part(*db_,
                   {.name = "Въздушен филтър", .partNo = "C2433", .catalogs = "LX 1", .amount = 2});
    builders::part(*db_, {.name = "Свещ 100%_x",
                          .partNo = "BKR6E",
                          .barcode = "4000",
                          .catalogs = "W712",
                          .amount = 1});
}

void TestPartsSearch::cleanup() {
    db_.reset();
    env_.reset();
}

void TestPartsSearch::findsInTheTickedColumns_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("boxes"); // 1 name, 2 part number, 3 catalogues, 4 barcode
    QTest::addColumn<bool>("inStock");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("whole designation, any letter case")
        << "МАСЛЕН ФИЛТЪР"
        << "1" << false << QStringList{"Маслен филтър", "маслен филтър"};
    // A plain word with no star must equal the whole value, so "филтър" alone finds none of the
    // four names.
    QTest::newRow("typed text is the whole value") << "филтър"
                                                   << "1" << false << QStringList{};
    QTest::newRow("star is the wildcard")
        << "*филтър"
        << "1" << false << QStringList{"Маслен филтър", "маслен филтър", "Въздушен филтър"};
    QTest::newRow("surrounding blanks are trimmed")
        << "  въздушен*  "
        << "1" << false << QStringList{"Въздушен филтър"};
    QTest::newRow("percent and underscore are plain characters")
        << "*100%_*"
        << "1" << false << QStringList{"Свещ 100%_x"};
    // Without a star nothing is wildcarded, and % is an ordinary character, so "Свещ%" matches no
    // name.
    QTest::newRow("percent does not match anything") << "Свещ%"
                                                     << "1" << false << QStringList{};
    QTest::newRow("part number") << "w712*"
                                 << "2" << false << QStringList{"Маслен филтър", "маслен филтър"};
    QTest::newRow("catalogue numbers")
        << "*OC 90*"
        << "3" << false << QStringList{"Маслен филтър", "маслен филтър"};
    QTest::newRow("barcode") << "38*"
                             << "4" << false << QStringList{"Маслен филтър", "маслен филтър"};
    QTest::newRow("two boxes, either column")
        << "W712*"
        << "23" << false << QStringList{"Маслен филтър", "маслен филтър", "Свещ 100%_x"};
    // W712* matches the part numbers of the first two parts and the spark plug's catalogue field;
    // in-stock-only then drops the second oil filter, which was built without an amount.
    QTest::newRow("two boxes, in stock only")
        << "W712*"
        << "23" << true << QStringList{"Маслен филтър", "Свещ 100%_x"};
    // Trace for "*1*" over name, catalogues and barcode: the first part has 1 in "HU 712", the air
    // filter has it in "LX 1" and the spark plug has it in "100%_x". The second part's name, "OC
    // 90" and "3800002" hold no 1, so it appears only in the next row, where its part number W712
    // is searched too.
    QTest::newRow("three boxes") << "*1*"
                                 << "134" << false
                                 << QStringList{"Маслен филтър", "Въздушен филтър", "Свещ 100%_x"};
    QTest::newRow("all four boxes")
        << "*1*"
        << "1234" << false
        << QStringList{"Маслен филтър", "маслен филтър", "Въздушен филтър", "Свещ 100%_x"};
    QTest::newRow("all four boxes, in stock only")
        << "*1*"
        << "1234" << true << QStringList{"Маслен филтър", "Въздушен филтър", "Свещ 100%_x"};
}

void TestPartsSearch::findsInTheTickedColumns() {
    QFETCH(QString, text);
    QFETCH(QString, boxes);
    QFETCH(bool, inStock);
    QFETCH(QStringList, parts);
    PartsSearch search;
    search.text = text;
    // Each digit in the row's string turns on one column flag; any digit that is absent leaves its
    // column unticked.
    search.byName = boxes.contains('1');
    search.byPartNo = boxes.contains('2');
    search.byCatalogs = boxes.contains('3');
    search.byBarcode = boxes.contains('4');
    search.inStockOnly = inStock;
    const auto condition = partsSearchCondition(*db_, search);
    // When at least one column is ticked a condition must be produced; dereferencing it below
    // depends on this check.
    QVERIFY(condition);
    QCOMPARE(found(*db_, *condition), parts);
}

void TestPartsSearch::noColumnTickedGivesNoCondition() {
    PartsSearch search;
    search.text = "филтър";
    search.inStockOnly = true;
    // With no column ticked there is no condition at all, even though in-stock-only is set and
    // text is present.
    QVERIFY(!partsSearchCondition(*db_, search));
}

void TestPartsSearch::inStockListsOnlyPartsWithUnits() {
    // Setting the air filter's amount to NULL checks that a NULL amount counts as out of stock,
    // next to the second part, which was built without an amount.
    db_->exec("UPDATE parts SET amnt = NULL WHERE Part = 'Въздушен филтър'");
    QCOMPARE(found(*db_, inStockCondition()), (QStringList{"Маслен филтър", "Свещ 100%_x"}));
}

QTEST_MAIN(TestPartsSearch)
#include "test_parts_search.moc"
