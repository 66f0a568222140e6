/*
 * Tests the quick-services module against a fresh database in each test. Recording performed
 * services books the till, income, technician earnings and one register row per line in a single
 * transaction. The catalogue is checked for validation, editing, deleting and bulk filling, and
 * the period reports for performed services and work times. A second workstation opened from the
 * same environment makes the concurrent changes that the code must see when it runs. Each refusal
 * is checked by its reason or message, and also by showing that the tables it would touch are
 * unchanged.
 */
#include "staff/quick_services.h"
#include "store/currency.h"
#include "store/database.h"
#include "store/money.h"
#include "store/sql_values.h"
#include "support/builders.h"
#include "support/table_reading.h"
#include "support/test_environment.h"

#include <QTest>
#include <limits>

using namespace staff;
using testing::count;
using testing::rowCount;
using testing::rows;
using testing::TestEnvironment;

// Registers the refusal's field enum with Qt's meta-type system so that QTest::addColumn and
// QFETCH in catalogueRefusals can carry it.
Q_DECLARE_METATYPE(staff::ServiceRefusal::Field)

namespace {

// Fixed moment for the recordings. Its month 3 and year 2024 are what earnings rows must carry,
// and its date and time are what the till row must show.
const QDateTime kAt(QDate(2024, 3, 15), QTime(10, 30, 5));
// Quiet NaN, used to show that a total or price that is no number is refused rather than compared.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Two technicians and the catalogue's two services of the workshop's everyday example.
struct Shop {
    TestEnvironment env;
    // Members are initialised in declaration order, so db exists before the two employees are
    // built in it.
    std::unique_ptr<store::Database> db = env.newDatabase();
    qint64 t1 = builders::employee(*db, {.name = QStringLiteral("Петър Техник")});
    qint64 t2 = builders::employee(*db, {.name = QStringLiteral("Георги Техник")});

    // Line one gives the technician 8 of its 20. Line two gives nothing of its 10. The lines total
    // 30, and only the first technician earns anything.
    QList<PerformedService> twoLines() const {
        return {{t1, QStringLiteral("Петър Техник"), QStringLiteral("Смяна на гуми"), 20, 8},
                {t2, QStringLiteral("Георги Техник"), QStringLiteral("Смяна на крушка"), 10, 0}};
    }
    // Every table recording writes to, to show that nothing was written.
    int written() {
        int n = 0;
        // Adds up the row counts of the five tables. Zero means the recording left no trace
        // anywhere.
        for (const char* table : {"kasa", "prihodi", "typepr", "paymClerks", "spr_shorts"})
            n += rowCount(*db, QString::fromLatin1(table));
        return n;
    }
};

// Saves a catalogue entry and returns the id that saveQuickService filled in. A non-empty result
// is a refusal and aborts the whole run, because the callers rely on the service existing.
qint64 addService(store::Database& db, const QString& name, double p1, double p2) {
    QuickService s{0, name, p1, p2};
    if (saveQuickService(db, s))
        qFatal("service not saved");
    return s.id;
}

void workTime(store::Database& db, qint64 clerk, const QDate& day, qint64 order, double amount) {
    // As the order report writes it: the day at midnight.
    db.exec("INSERT INTO clerks_hours (Data, h1, idPor, idOp, Suma, idClerk) "
            "VALUES (:d, 1.5, :o, 7, :s, :c)",
            {{"d", QDateTime(day, QTime(0, 0))}, {"o", order}, {"s", amount}, {"c", clerk}});
}

// Drains the query and collects one column as 64-bit ids, in the order the query returned them. An
// empty result gives an empty list.
QList<qint64> orderColumn(QSqlQuery q, int column) {
    QList<qint64> values;
    while (q.next())
        values << q.value(column).toLongLong();
    return values;
}

} // namespace

class TestQuickServices : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void recordingBooksTillIncomeEarningsAndRegister_data();
    void recordingBooksTillIncomeEarningsAndRegister();
    void aZeroTotalWritesNoMoneyButCreditsAndRegisters();
    void refusedRecordingsWriteNothing_data();
    void refusedRecordingsWriteNothing();
    void aTechnicianWhoLeftMeanwhileIsRefused();
    void pricesTakenInLevaAreRefusedOnceTheBooksAreInEuro();
    void aFailureHalfwayLeavesNothing();
    void catalogueRefusals_data();
    void catalogueRefusals();
    void editingKeepsItsOwnNameAndTrims();
    void aServiceDeletedElsewhereCannotBeSaved();
    void deletingKeepsTheRegister();
    void fillingTheCatalogueAddsOnlyNewNames();
    void performedServicesOfAPeriod();
    void workTimesByPeriodAndTechnician_data();
    void workTimesByPeriodAndTechnician();
};

// Runs the recording twice: once with the lines' own sum as the total, and once with a lower
// total.
void TestQuickServices::recordingBooksTillIncomeEarningsAndRegister_data() {
    QTest::addColumn<double>("total");
    QTest::newRow("the lines' prices") << 30.0;
    // The window's total may have been lowered by hand: the till takes what it says.
    QTest::newRow("a discount typed into the total") << 25.5;
}

void TestQuickServices::recordingBooksTillIncomeEarningsAndRegister() {
    QFETCH(double, total);
    Shop s;
    // The lines total 20 + 10 = 30. The total passed to the recording need not equal this.
    QCOMPARE(servicesTotal(s.twoLines()), 30.0);
    // A null refusal means the recording went through. User 3 is checked below in the till row's
    // UserID.
    QVERIFY(!recordPerformedServices(*s.db, s.twoLines(), total, 3, kAt));

    const auto till = rows(*s.db, "SELECT Suma, idVal, Notes, UserID, Data, Chas FROM kasa");
    QCOMPARE(till.size(), 1);
    QCOMPARE(till[0][0].toDouble(), total);
    QCOMPARE(till[0][1].toInt(), 1);
    QCOMPARE(till[0][2].toString(), QString("от извършени услуги"));
    QCOMPARE(till[0][3].toInt(), 3);
    QCOMPARE(store::dateFromDb(till[0][4]), kAt.date());
    QCOMPARE(store::timeFromDb(till[0][5]), kAt.time());

    // Income is matched to its type through typepr. The recording writes that type row itself,
    // which is why written() counts typepr too.
    const auto income = rows(*s.db, "SELECT p.Suma, t.Type, p.Notes, p.Data FROM prihodi p "
                                    "JOIN typepr t ON t.id = p.TypeID");
    QCOMPARE(income.size(), 1);
    QCOMPARE(income[0][0].toDouble(), total);
    QCOMPARE(income[0][1].toString(), QString("Услуги"));
    QVERIFY(income[0][2].toString().isEmpty());
    QCOMPARE(store::dateFromDb(income[0][3]), kAt.date());

    // T2's service credits nothing.
    const auto earned =
        rows(*s.db, "SELECT idClerk, suma, notes, noPor, payed, mesec, godina, data "
                    "FROM paymClerks");
    // The row is unpaid, tied to no order, and takes its month and year from kAt.
    QCOMPARE(earned.size(), 1);
    QCOMPARE(earned[0][0].toLongLong(), s.t1);
    QCOMPARE(earned[0][1].toDouble(), 8.0);
    QCOMPARE(earned[0][2].toString(), QString("От услуги"));
    QVERIFY(earned[0][3].isNull());
    QCOMPARE(store::boolFromDb(earned[0][4]), false);
    QCOMPARE(earned[0][5].toInt(), 3);
    QCOMPARE(earned[0][6].toInt(), 2024);
    QCOMPARE(store::dateFromDb(earned[0][7]), kAt.date());

    // The register keeps one row per line, in the order of the lines, with the service name as
    // text and the line's technician.
    const auto done = rows(*s.db, "SELECT Service, idClerk, servDate FROM spr_shorts ORDER BY id");
    QCOMPARE(done.size(), 2);
    QCOMPARE(done[0][0].toString(), QString("Смяна на гуми"));
    QCOMPARE(done[0][1].toLongLong(), s.t1);
    QCOMPARE(done[1][0].toString(), QString("Смяна на крушка"));
    QCOMPARE(done[1][1].toLongLong(), s.t2);
    QCOMPARE(store::dateFromDb(done[1][2]), kAt.date());
}

// A total of 0 skips the till and income rows, but still credits the first technician's 8 and
// registers both lines.
void TestQuickServices::aZeroTotalWritesNoMoneyButCreditsAndRegisters() {
    Shop s;
    QVERIFY(!recordPerformedServices(*s.db, s.twoLines(), 0, 1, kAt));
    QCOMPARE(rowCount(*s.db, "kasa"), 0);
    QCOMPARE(rowCount(*s.db, "prihodi"), 0);
    QCOMPARE(count(*s.db, "SELECT sum(suma) FROM paymClerks WHERE idClerk = :c", {{"c", s.t1}}), 8);
    QCOMPARE(rowCount(*s.db, "spr_shorts"), 2);
}

// The reason is carried as an int. Expected texts are built with the same message helpers the code
// uses, so the comparison follows any change in wording.
void TestQuickServices::refusedRecordingsWriteNothing_data() {
    QTest::addColumn<bool>("withLines");
    QTest::addColumn<double>("total");
    QTest::addColumn<int>("reason");
    QTest::addColumn<QString>("text");
    const int noLines = int(RecordRefusal::Reason::NoLines);
    const int badTotal = int(RecordRefusal::Reason::Total);
    // The range runs from 0 to the price ceiling in leva, since these recordings pass no currency.
    const QString range = store::amountRangeMessage(0, store::kPriceCeiling, store::kLeva);
    QTest::newRow("no lines") << false << 10.0 << noLines << "Няма въведени услуги.";
    QTest::newRow("negative total") << true << -5.0 << badTotal << range;
    QTest::newRow("beyond the ceiling") << true << store::kPriceCeiling + 1 << badTotal << range;
    // NaN fails the range check and so gets the range message, not a separate one.
    QTest::newRow("no number") << true << kNaN << badTotal << range;
    // 12.345 has a third decimal, and amounts must be in whole hundredths.
    QTest::newRow("finer than a stotinka")
        << true << 12.345 << badTotal << store::hundredthsMessage();
}

void TestQuickServices::refusedRecordingsWriteNothing() {
    QFETCH(bool, withLines);
    QFETCH(double, total);
    QFETCH(int, reason);
    QFETCH(QString, text);
    Shop s;
    // With withLines false an empty list is passed. It is refused on that alone, even though the
    // row's total of 10 is valid.
    const auto refusal = recordPerformedServices(
        *s.db, withLines ? s.twoLines() : QList<PerformedService>{}, total, 1, kAt);
    QVERIFY(refusal);
    QCOMPARE(int(refusal->reason), reason);
    QCOMPARE(refusal->text, text);
    // No refusal may write to any of the five tables.
    QCOMPARE(s.written(), 0);
}

void TestQuickServices::aTechnicianWhoLeftMeanwhileIsRefused() {
    Shop s;
    // Another workstation marks T2 as left while the lines are on this one's screen.
    auto other = s.env.otherWorkstation();
    // The employee is saved as inactive through the other connection, so the recording on s.db can
    // only learn of it by reading the register when it runs.
    auto t2 = loadEmployee(*other, s.t2);
    QVERIFY(t2);
    t2->active = false;
    QCOMPARE(saveEmployee(*other, *t2, {}), SaveOutcome::Saved);

    const auto refusal = recordPerformedServices(*s.db, s.twoLines(), 30, 1, kAt);
    QVERIFY(refusal);
    QCOMPARE(refusal->reason, RecordRefusal::Reason::TechnicianGone);
    // The text must name the technician of the refused line and say he left. The failure message
    // prints the text.
    QVERIFY2(refusal->text.contains("Георги Техник") && refusal->text.contains("напуснал"),
             qPrintable(refusal->text));
    QCOMPARE(s.written(), 0);

    // One that is not in the register at all.
    QList<PerformedService> ghost{{999, QStringLiteral("Никой"), QStringLiteral("X"), 5, 1}};
    const auto gone = recordPerformedServices(*s.db, ghost, 5, 1, kAt);
    QVERIFY(gone && gone->text.contains("Никой"));
    QCOMPARE(s.written(), 0);
}

// Inside its transaction the recording refuses prices and a total taken in leva once another
// workstation has moved the books to the euro, writing nothing; converted at the fixed rate, as
// the catalogue is, they are recorded.
void TestQuickServices::pricesTakenInLevaAreRefusedOnceTheBooksAreInEuro() {
    // A bare environment is used here, as the test needs its own technician and no Shop lines.
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 technician = builders::employee(*db);
    auto other = env.otherWorkstation();
    // The changeover happens on the other workstation, so this connection still holds lines priced
    // in leva when it records them.
    builders::euroChangeover(*other);
    const QDateTime now = QDateTime::currentDateTime();
    const QList<PerformedService> lines{{technician, "Иван Техник", "Гуми", 40, 15}};
    // kLeva is the currency of the prices and the total. The recording compares it with the books'
    // currency inside its transaction.
    const auto refusal = recordPerformedServices(*db, lines, 40, 1, now, store::kLeva);
    QVERIFY(refusal);
    QCOMPARE(refusal->reason, RecordRefusal::Reason::CurrencyChanged);
    // The refusal reports the currency the books are now in.
    QCOMPARE(refusal->booksCurrency, std::optional<int>(store::kEur));
    for (const char* table : {"kasa", "prihodi", "paymClerks", "spr_shorts"})
        QCOMPARE(rowCount(*db, table), 0);

    // linesIn converts client prices and technician amounts from leva to euro and rounds them to
    // the stotinka: 40 becomes 20.45 and 15 becomes 7.67.
    const QList<PerformedService> inEuro = linesIn(lines, store::kLeva, store::kEur);
    QCOMPARE(inEuro[0].clientPrice, 20.45);
    QCOMPARE(inEuro[0].technicianAmount, 7.67);
    // The total is recomputed from the converted lines, so it equals the sum the till then holds.
    QVERIFY(!recordPerformedServices(*db, inEuro, servicesTotal(inEuro), 1, now, store::kEur));
    QCOMPARE(rows(*db, "SELECT Suma, idVal FROM kasa"),
             (QList<QVariantList>{{20.45, store::kEur}}));
    QCOMPARE(rows(*db, "SELECT suma FROM paymClerks"), (QList<QVariantList>{{7.67}}));
}

void TestQuickServices::aFailureHalfwayLeavesNothing() {
    Shop s;
    // The register row is written last: till, income and earnings are already in when it fails.
    testing::refuseWrites(*s.db, "fail", "BEFORE INSERT ON spr_shorts", "disk full");
    try {
        // The recording must throw store::DbError. Returning normally fails the test.
        recordPerformedServices(*s.db, s.twoLines(), 30, 1, kAt);
        QFAIL("the failure did not reach the caller");
    } catch (const store::DbError& e) {
        QVERIFY(QString::fromUtf8(e.what()).contains("disk full"));
    }
    // The till, income and earnings rows written before the failing insert are gone too, so all
    // the writes were undone together.
    QCOMPARE(s.written(), 0);
    // The connection is usable again: no transaction was left open.
    testing::dropRefusal(*s.db, "fail", "spr_shorts");
    QVERIFY(!recordPerformedServices(*s.db, s.twoLines(), 30, 1, kAt));
    QCOMPARE(rowCount(*s.db, "spr_shorts"), 2);
}

// Name problems share one caption and amount problems another. Each row also names the field the
// refusal points at.
void TestQuickServices::catalogueRefusals_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("p1");
    QTest::addColumn<double>("p2");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<ServiceRefusal::Field>("field");
    using F = ServiceRefusal::Field;
    const QString nameText = serviceNameMessage();
    const QString price = clientPriceMessage();
    const QString tech = technicianAmountMessage();
    const QString range = store::amountRangeMessage(0, store::kPriceCeiling, store::kLeva);
    const QString fine = store::hundredthsMessage();
    QTest::newRow("empty name") << "" << 10.0 << 2.0 << "Грешка" << nameText << F::Name;
    QTest::newRow("blank name") << "   " << 10.0 << 2.0 << "Грешка" << nameText << F::Name;
    // This name is already in the catalogue from the setup in catalogueRefusals.
    QTest::newRow("name in use") << "Баланс" << 10.0 << 2.0 << "Грешка" << nameText << F::Name;
    // Duplicates are found after trimming blanks and regardless of letter case.
    QTest::newRow("name in use, other case and blanks")
        << "  бАЛАНС " << 10.0 << 2.0 << "Грешка" << nameText << F::Name;
    // 61 characters, one more than the limit the message states.
    QTest::newRow("name too long") << QString(61, QChar(u'у')) << 10.0 << 2.0 << "Грешка"
                                   << "Името на услугата може да е най-много 60 знака." << F::Name;
    QTest::newRow("zero price") << "Нова" << 0.0 << 2.0 << "Съобщение" << price << F::ClientPrice;
    // 0.001 gives the price message, not the hundredths message.
    QTest::newRow("price below a stotinka")
        << "Нова" << 0.001 << 0.0 << "Съобщение" << price << F::ClientPrice;
    QTest::newRow("price that is no number")
        << "Нова" << kNaN << 2.0 << "Съобщение" << price << F::ClientPrice;
    // 2e6 is beyond the ceiling and gets the range message rather than the price message.
    QTest::newRow("price beyond the ceiling")
        << "Нова" << 2e6 << 2.0 << "Съобщение" << range << F::ClientPrice;
    // 10.005 has a third decimal.
    QTest::newRow("price finer than a stotinka")
        << "Нова" << 10.005 << 2.0 << "Съобщение" << fine << F::ClientPrice;
    // Negative and NaN technician amounts share one message. Only the beyond-ceiling amount gets
    // the range message.
    QTest::newRow("negative amount to the technician")
        << "Нова" << 10.0 << -1.0 << "Съобщение" << tech << F::TechnicianAmount;
    QTest::newRow("technician's amount that is no number")
        << "Нова" << 10.0 << kNaN << "Съобщение" << tech << F::TechnicianAmount;
    QTest::newRow("technician's amount beyond the ceiling")
        << "Нова" << 10.0 << 2e6 << "Съобщение" << range << F::TechnicianAmount;
}

void TestQuickServices::catalogueRefusals() {
    QFETCH(QString, name);
    QFETCH(double, p1);
    QFETCH(double, p2);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(ServiceRefusal::Field, field);
    TestEnvironment env;
    auto db = env.newDatabase();
    // One existing service gives the duplicate rows something to clash with. The snapshot then
    // shows that the refusal wrote nothing.
    addService(*db, "Баланс", 20, 5);
    const auto before = rows(*db, "SELECT * FROM short_service");

    QuickService s{0, name, p1, p2};
    const auto refusal = saveQuickService(*db, s);
    QVERIFY(refusal);
    QCOMPARE(refusal->caption, caption);
    QCOMPARE(refusal->text, text);
    QCOMPARE(refusal->field, field);
    // A refused new service keeps id 0, because the id is filled in only when the service is
    // saved.
    QCOMPARE(s.id, 0);
    QCOMPARE(rows(*db, "SELECT * FROM short_service"), before);
}

void TestQuickServices::editingKeepsItsOwnNameAndTrims() {
    TestEnvironment env;
    auto db = env.newDatabase();
    // The blanks are trimmed when saved, as the first read-back shows.
    const qint64 balance = addService(*db, "  Баланс  ", 20, 5);
    addService(*db, "Лепене", 10, 4);
    QCOMPARE(quickServices(*db)[0].name, QString("Баланс"));

    // Its own name, with new prices and letter case, is no duplicate.
    QuickService edited{balance, "БАЛАНС", 22.5, 6};
    QVERIFY(!saveQuickService(*db, edited));
    const auto all = quickServices(*db);
    QCOMPARE(all.size(), 2);
    // The edit stores the new letter case as it was typed.
    QCOMPARE(all[0].name, QString("БАЛАНС"));
    QCOMPARE(all[0].clientPrice, 22.5);
    QCOMPARE(all[0].technicianAmount, 6.0);

    // Another service's name is.
    QuickService clash{balance, "лепене", 22.5, 6};
    // Renaming to another service's name, in a different case, is refused and leaves the stored
    // name as it was.
    QVERIFY(saveQuickService(*db, clash));
    QCOMPARE(quickServices(*db)[0].name, QString("БАЛАНС"));
}

void TestQuickServices::aServiceDeletedElsewhereCannotBeSaved() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 id = addService(*db, "Баланс", 20, 5);
    auto other = env.otherWorkstation();
    // deleteQuickServices returns the number of rows it removed.
    QCOMPARE(deleteQuickServices(*other, {id}), 1);

    QuickService edited{id, "Баланс", 25, 5};
    // An edit of a row that no longer exists is refused rather than inserted again, as the zero
    // row count shows.
    const auto refusal = saveQuickService(*db, edited);
    QVERIFY(refusal);
    QCOMPARE(refusal->text, serviceGoneMessage());
    QCOMPARE(rowCount(*db, "short_service"), 0);
}

void TestQuickServices::deletingKeepsTheRegister() {
    Shop s;
    const qint64 a = addService(*s.db, "А", 10, 1);
    const qint64 b = addService(*s.db, "Б", 10, 1);
    const qint64 c = addService(*s.db, "В", 10, 1);
    // Two recordings by the first technician put А and Б in the register before their catalogue
    // entries are deleted.
    QVERIFY(!recordPerformedServices(
        *s.db, {{s.t1, "Петър Техник", "А", 10, 1}, {s.t1, "Петър Техник", "Б", 10, 1}}, 20, 1,
        kAt));

    // One of the three went meanwhile on another workstation: two are deleted here.
    deleteQuickServices(*s.env.otherWorkstation(), {c});
    // c is already gone, so only two of the three ids are counted. The missing one raises no
    // error.
    QCOMPARE(deleteQuickServices(*s.db, {a, c, b}), 2);
    QCOMPARE(rowCount(*s.db, "short_service"), 0);
    // The register holds service names as text, so both rows survive the deletion of their
    // catalogue entries.
    const auto names = rows(*s.db, "SELECT Service FROM spr_shorts ORDER BY id");
    QCOMPARE(names, (QList<QVariantList>{{"А"}, {"Б"}}));
}

void TestQuickServices::fillingTheCatalogueAddsOnlyNewNames() {
    TestEnvironment env;
    auto db = env.newDatabase();
    addService(*db, "Лепене на гума", 12, 5);
    // The typical set contains the service added just above, so the first fill adds one fewer than
    // its size and the second fill adds nothing.
    const auto typical = typicalQuickServices();
    QCOMPARE(fillQuickServiceCatalogue(*db, typical), typical.size() - 1);
    QCOMPARE(fillQuickServiceCatalogue(*db, typical), 0);
    QCOMPARE(rowCount(*db, "short_service"), typical.size());

    // One invalid service stops the whole set.
    const auto before = rows(*db, "SELECT * FROM short_service");
    // The second service has price 0 and is refused. The fill throws DbError, and the valid first
    // service is not kept either.
    QVERIFY_THROWS_EXCEPTION(
        store::DbError, fillQuickServiceCatalogue(*db, {{0, "Нова", 10, 2}, {0, "Лоша", 0, 0}}));
    QCOMPARE(rows(*db, "SELECT * FROM short_service"), before);
}

void TestQuickServices::performedServicesOfAPeriod() {
    Shop s;
    // Records one line at 9:00 on the given day, priced 10 with nothing for the technician.
    const auto on = [&](const QDate& day, const QString& service) {
        QVERIFY(!recordPerformedServices(*s.db, {{s.t1, "Петър Техник", service, 10, 0}}, 10, 1,
                                         QDateTime(day, QTime(9, 0))));
    };
    on(QDate(2024, 2, 29), "Февруари");
    on(QDate(2024, 3, 1), "Първи март");
    on(QDate(2024, 3, 15), "Средата");
    on(QDate(2024, 3, 31), "Последен ден");

    // Lists each row as service and technician, then strips the expected technician. A row
    // carrying any other technician keeps its suffix and fails the comparison.
    const auto names = [&](const store::OpenPeriod& period) {
        QStringList list;
        QSqlQuery q = performedServiceRows(*s.db, period);
        while (q.next())
            list << q.value(PerformedName).toString() + " / " +
                        q.value(PerformedTechnician).toString();
        return list.replaceInStrings(" / Петър Техник", "");
    };
    // Both bounds are inclusive: 1 and 31 March count, 29 February does not.
    QCOMPARE(names({QDate(2024, 3, 1), QDate(2024, 3, 31)}),
             (QStringList{"Първи март", "Средата", "Последен ден"}));
    // An open start takes everything up to and including the end day.
    QCOMPARE(names({std::nullopt, QDate(2024, 3, 1)}), (QStringList{"Февруари", "Първи март"}));
    QCOMPARE(names({QDate(2024, 3, 15), std::nullopt}), (QStringList{"Средата", "Последен ден"}));
    // A period with neither bound returns all four rows.
    QCOMPARE(names({}).size(), 4);

    // The day reads as a date, without the midnight the column holds.
    QSqlQuery q = performedServiceRows(*s.db, {QDate(2024, 3, 15), QDate(2024, 3, 15)});
    QVERIFY(q.next());
    QCOMPARE(q.value(PerformedDate).toString(), QString("2024-03-15"));
}

void TestQuickServices::workTimesByPeriodAndTechnician_data() {
    QTest::addColumn<std::optional<QDate>>("from");
    QTest::addColumn<std::optional<QDate>>("to");
    QTest::addColumn<bool>("onlyT2");
    QTest::addColumn<QList<qint64>>("orders");
    const std::optional<QDate> none;
    QTest::newRow("everything") << none << none << false << QList<qint64>{1, 2, 3, 4, 5};
    // Order 4 is stored at midnight on the 15th and still counts, so the end day is taken whole.
    QTest::newRow("a period, its last day whole")
        << std::optional(QDate(2024, 3, 1)) << std::optional(QDate(2024, 3, 15)) << false
        << QList<qint64>{2, 3, 4};
    QTest::newRow("one technician, all days") << none << none << true << QList<qint64>{3, 5};
    // T2 has no row before 2 March, so the start bound leaves both of its orders.
    QTest::newRow("one technician in a period")
        << std::optional(QDate(2024, 3, 2)) << none << true << QList<qint64>{3, 5};
    // The end bound of 1 March includes order 2, written on that day.
    QTest::newRow("up to a day") << none << std::optional(QDate(2024, 3, 1)) << false
                                 << QList<qint64>{1, 2};
}

void TestQuickServices::workTimesByPeriodAndTechnician() {
    QFETCH(std::optional<QDate>, from);
    QFETCH(std::optional<QDate>, to);
    QFETCH(bool, onlyT2);
    QFETCH(QList<qint64>, orders);
    Shop s;
    // Five rows: orders 1, 2 and 4 belong to the first technician, and orders 3 and 5 to the
    // second, with amounts from 10 to 18.
    workTime(*s.db, s.t1, QDate(2024, 2, 29), 1, 10);
    workTime(*s.db, s.t1, QDate(2024, 3, 1), 2, 12);
    workTime(*s.db, s.t2, QDate(2024, 3, 15), 3, 14);
    workTime(*s.db, s.t1, QDate(2024, 3, 15), 4, 16);
    workTime(*s.db, s.t2, QDate(2024, 4, 2), 5, 18);

    // The technician filter is optional. nullopt lists every technician.
    QCOMPARE(orderColumn(workTimeRows(*s.db, {from, to},
                                      onlyT2 ? std::optional<qint64>(s.t2) : std::nullopt),
                         WorkTimeOrder),
             orders);

    // One T2 row on its day, used to check each column the report exposes, including the
    // technician's name.
    QSqlQuery q = workTimeRows(*s.db, {QDate(2024, 3, 15), QDate(2024, 3, 15)}, s.t2);
    QVERIFY(q.next());
    QCOMPARE(q.value(WorkTimeTechnician).toString(), QString("Георги Техник"));
    QCOMPARE(store::dateFromDb(q.value(WorkTimeDate)), QDate(2024, 3, 15));
    QCOMPARE(q.value(WorkTimeHours1).toDouble(), 1.5);
    QCOMPARE(q.value(WorkTimeLine).toInt(), 7);
    QCOMPARE(q.value(WorkTimeAmount).toDouble(), 14.0);
}

QTEST_MAIN(TestQuickServices)
#include "test_quick_services.moc"
