/*
 * Tests how vehicle inspections are recorded, checked and looked up, and the two windows built on
 * them: the inspection dialog TfrmAddGTP and the inspection register TfrmSprGTP. recordInspection
 * is called with a fixed clock, and what it writes across the inspection, technician, income, till
 * and income-type tables is read back through writtenRows and SQL row lists. BusinessSettings
 * provide the usual fee and the technician's share, and a second workstation from
 * env.otherWorkstation changes settings, clerks or currency behind the first one's back. Dialog
 * and Register open the windows, wait until they are shown and reach their widgets by object name.
 */
#include "shell/business_settings.h"
#include "store/currency.h"
#include "store/money.h"
#include "store/proposed_amounts.h"
#include "store/registration_number.h"
#include "store/sql_values.h"
#include "support/builders.h"
#include "support/table_reading.h"
#include "support/test_environment.h"
#include "support/widget_access.h"
#include "vehicles/inspection_dialog.h"
#include "vehicles/inspection_register_window.h"
#include "vehicles/inspections.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

using namespace vehicles;
using testing::child;
using testing::count;
using testing::rowCount;
using testing::TestEnvironment;

namespace {

// The stored form of the plate, in Cyrillic capitals with no blanks; tests that type it in Latin
// letters, small or padded, expect this form back.
const QString kPlate = QStringLiteral("СА1234АВ");

// Fills every field checkInspection looks at with a value it accepts, for a date that is not after
// the checking day; notes and currency keep their defaults, and the clerk id is taken as given
// even if no such clerk exists.
Inspection completeInspection(qint64 clerk, const QDate& date = QDate::currentDate()) {
    Inspection i;
    i.date = date;
    i.marka = QStringLiteral("VW");
    i.model = QStringLiteral("Golf");
    i.modify = QStringLiteral("1.9 TDI");
    i.regNo = kPlate;
    i.couppe = QStringLiteral("WVWZZZ1JZ1W000001");
    i.engine = QStringLiteral("AGR");
    i.yearMade = QStringLiteral("2001");
    i.ownerName = QStringLiteral("Иван Петров");
    i.ownerAddress = QStringLiteral("София, ул. Шипка 5");
    i.ownerPhone = QStringLiteral("0888123456");
    i.fee = 25;
    i.clerkId = clerk;
    return i;
}

// Rows of every table an inspection writes, in one line for comparing.
QList<int> writtenRows(store::Database& db) {
    // The order carsGTP, paymClerks, prihodi, kasa, typepr matches the rows column of
    // postingsFollowFeeAndTechnicianAmount_data.
    return {rowCount(db, "carsGTP"), rowCount(db, "paymClerks"), rowCount(db, "prihodi"),
            rowCount(db, "kasa"), rowCount(db, "typepr")};
}

// Fixed clock handed to recordInspection as 'now'; till and income rows take their date and time
// from it, while the inspection keeps its own date.
const QDateTime kNow(QDate(2024, 5, 20), QTime(10, 30, 0));

// The amount the settings credit the technician of each inspection.
void setTechnicianShare(store::Database& db, double amount) {
    // Loads the settings and writes the clerkGtp key through them, so the change reaches the
    // database this connection uses.
    shell::BusinessSettings::load(db).setNum(db, shell::settingKeys::clerkGtp, amount);
}

// Opens TfrmAddGTP for a session and makes it the active window, because the focus and Tab steps
// need it; qFatal ends the run if it never shows.
struct Dialog {
    TfrmAddGTP w;
    Dialog(store::Database& db, const shell::Session& session) : w(db, session) {
        w.show();
        if (!QTest::qWaitForWindowExposed(&w))
            qFatal("dialog not shown");
        QApplication::setActiveWindow(&w);
    }
    QLineEdit* line(const char* name) { return child<QLineEdit>(w, name); }
    QComboBox* combo(const char* name) { return child<QComboBox>(w, name); }
    QDateEdit* date() { return child<QDateEdit>(w, "backDate"); }
    // Engine, modification and fee are left out, so the dialog's own fee default stays; text is
    // set directly, with no focus changes, so the number look-up is not triggered.
    void fill(const Inspection& i) {
        line("eClientName")->setText(i.ownerName);
        line("eClientAdres")->setText(i.ownerAddress);
        line("eClientPhone")->setText(i.ownerPhone);
        combo("eMarka")->setEditText(i.marka);
        combo("eModels")->setEditText(i.model);
        line("eYear")->setText(i.yearMade);
        line("eRegNo")->setText(i.regNo);
        line("eCouppe")->setText(i.couppe);
    }
    void record() { child<QPushButton>(w, "btnRec")->click(); }
};

// The text of the label beside the fee, which names its currency.
QString feeLabel(QWidget& dialog) {
    // Matched by prefix only, because the currency named inside the parentheses changes with the
    // books.
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->text().startsWith(QStringLiteral("Такса (")))
            return label->text();
    }
    return {};
}

struct Register {
    TfrmSprGTP w;
    // setToday runs before show so the opening period is worked out from the given day, not from
    // the real clock.
    Register(store::Database& db, const QDate& today = QDate::currentDate()) : w(db) {
        w.setToday(today);
        w.show();
        if (!QTest::qWaitForWindowExposed(&w))
            qFatal("register not shown");
    }
    // Turns on text search, picks the radio for the searched field (chk1 number, chk2 engine, chk3
    // chassis, as the cases below use them) and runs the search.
    void searchText(const QString& text, const char* radio = "chk1") {
        child<QCheckBox>(w, "chkString")->setChecked(true);
        child<QLineEdit>(w, "searchStr")->setText(text);
        child<QRadioButton>(w, radio)->setChecked(true);
        child<QPushButton>(w, "btnSpr")->click();
    }
    QString cell(int row, int column) {
        auto* grid = child<QTableView>(w, "Grid");
        return grid->model()->index(row, column).data().toString();
    }
};

} // namespace

// Needed for QTest::addColumn<Inspection> and QFETCH to carry whole inspections through data rows.
Q_DECLARE_METATYPE(vehicles::Inspection)

class TestInspections : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void postingsFollowFeeAndTechnicianAmount_data();
    void postingsFollowFeeAndTechnicianAmount();
    void pastDayCreditsItsMonthAndTheTillToday();
    void paidMonthPassesTheAmountToTheCurrentMonth();
    void firstInspectionCreatesTheIncomeType();
    void failureLeavesNothingBehind();
    void technicianWhoLeftMeanwhileIsRefused();
    void recordingBooksWithWhatHoldsNow();
    void checks_data();
    void checks();
    void lookUpPrefersTheLastOrderThenTheLastInspection();
    void dialogRecordsWithItsDefaults();
    void dialogFollowsTheBooksIntoEuro_data();
    void dialogFollowsTheBooksIntoEuro();
    void dialogRequiredFields_data();
    void dialogRequiredFields();
    void dialogFeeAndDateLimits();
    void dialogFillsFromAKnownNumber();
    void statementViewerOnlyShows();
    void registerOpeningPeriod_data();
    void registerOpeningPeriod();
    void registerSearchTakesFourCharactersAndTypedPatterns();
};

void TestInspections::postingsFollowFeeAndTechnicianAmount_data() {
    // The fee decides the income postings in prihodi and kasa and the income type in typepr; only
    // a positive technician amount writes a paymClerks row; the inspection row is written in every
    // case. With fee 25 and share -3 the counts are 1,0,1,1,1, the same as with a zero share.
    QTest::addColumn<double>("fee");
    QTest::addColumn<double>("clerkAmount");
    QTest::addColumn<QList<int>>("rows"); // carsGTP, paymClerks, prihodi, kasa, typepr
    QTest::newRow("free, technician credited") << 0.0 << 5.0 << QList<int>{1, 1, 0, 0, 0};
    QTest::newRow("fee, nothing for the technician") << 25.0 << 0.0 << QList<int>{1, 0, 1, 1, 1};
    QTest::newRow("negative technician amount") << 25.0 << -3.0 << QList<int>{1, 0, 1, 1, 1};
    QTest::newRow("free, nothing for the technician") << 0.0 << 0.0 << QList<int>{1, 0, 0, 0, 0};
}

void TestInspections::postingsFollowFeeAndTechnicianAmount() {
    QFETCH(double, fee);
    QFETCH(double, clerkAmount);
    QFETCH(QList<int>, rows);
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 clerk = builders::employee(*db);
    Inspection i = completeInspection(clerk, kNow.date());
    i.fee = fee;
    setTechnicianShare(*db, clerkAmount);
    // An empty result means the inspection was recorded; a refusal carries the offending field.
    QVERIFY(!recordInspection(*db, i, 1, kNow));
    QCOMPARE(writtenRows(*db), rows);
    QCOMPARE(db->scalar("SELECT Taksa FROM carsGTP").toDouble(), fee);
    // The share row is checked only when one is expected: it carries the clerk, the amount, the
    // note 'ГТП' and payed 0.
    if (rows[1] == 1)
        QCOMPARE(testing::rows(*db, "SELECT idClerk, suma, notes, payed FROM paymClerks"),
                 (QList<QVariantList>{{clerk, clerkAmount, "ГТП", 0}}));
}

void TestInspections::pastDayCreditsItsMonthAndTheTillToday() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 clerk = builders::employee(*db);
    const QDate inspected(2024, 3, 28);
    Inspection i = completeInspection(clerk, inspected);
    // Small Latin letters with blanks are stored in the normal form kPlate.
    i.regNo = QStringLiteral(" ca 1234 ab ");
    i.notes = QStringLiteral("Годен");
    setTechnicianShare(*db, 5);
    // User 7 is the one recording, and it lands in kasa's UserID.
    QVERIFY(!recordInspection(*db, i, 7, kNow));
    QCOMPARE(testing::rows(*db, "SELECT dateGTP, RegNo, Taksa, Notes, idClerk FROM carsGTP"),
             (QList<QVariantList>{{"2024-03-28", kPlate, 25.0, "Годен", clerk}}));
    // The technician's share is booked to the month and year of the inspection date, not of the
    // recording.
    QCOMPARE(testing::rows(*db, "SELECT data, mesec, godina, suma FROM paymClerks"),
             (QList<QVariantList>{{"2024-03-28", 3, 2024, 5.0}}));
    // The money enters the till on the day it is recorded.
    QCOMPARE(testing::rows(*db, "SELECT Data, Chas, Suma, idVal, Notes, UserID FROM kasa"),
             (QList<QVariantList>{{"2024-05-20", "10:30:00", 25.0, 1, "ГТП", 7}}));
    // The income row is dated at recording, points at the 'ГТП' income type and has empty notes.
    QCOMPARE(testing::rows(*db, "SELECT p.Data, p.Suma, t.Type, p.Notes FROM prihodi p "
                                "JOIN typepr t ON t.id = p.TypeID"),
             (QList<QVariantList>{{"2024-05-20", 25.0, "ГТП", ""}}));
}

void TestInspections::paidMonthPassesTheAmountToTheCurrentMonth() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 clerk = builders::employee(*db);
    const qint64 other = builders::employee(*db, {.name = "Петър Техник"});
    // March is paid for the first technician only.
    db->exec("INSERT INTO zaplati (idClerk, data, mesec, godina, minus, percent, zaplata) "
             "VALUES (:c, '2024-04-02', 3, 2024, 0, 0, 800)",
             {{"c", clerk}});
    setTechnicianShare(*db, 5);
    // For the technician whose month is paid, the share moves to the recording's day and month, 5
    // instead of 3; the other technician keeps the inspection's day and month.
    QVERIFY(!recordInspection(*db, completeInspection(clerk, {2024, 3, 28}), 1, kNow));
    QVERIFY(!recordInspection(*db, completeInspection(other, {2024, 3, 28}), 1, kNow));
    QCOMPARE(testing::rows(*db, "SELECT idClerk, data, mesec, godina FROM paymClerks ORDER BY id"),
             (QList<QVariantList>{{clerk, "2024-05-20", 5, 2024}, {other, "2024-03-28", 3, 2024}}));
}

void TestInspections::firstInspectionCreatesTheIncomeType() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 clerk = builders::employee(*db);
    // No income type exists in a fresh database; the first recording creates it, the second reuses
    // it, and both incomes point at that one row.
    QCOMPARE(count(*db, "SELECT count(*) FROM typepr WHERE Type = 'ГТП'"), 0);
    QVERIFY(!recordInspection(*db, completeInspection(clerk, kNow.date()), 1, kNow));
    QCOMPARE(count(*db, "SELECT count(*) FROM typepr WHERE Type = 'ГТП'"), 1);
    QVERIFY(!recordInspection(*db, completeInspection(clerk, kNow.date()), 1, kNow));
    QCOMPARE(count(*db, "SELECT count(*) FROM typepr"), 1);
    QCOMPARE(count(*db, "SELECT count(*) FROM prihodi p JOIN typepr t ON t.id = p.TypeID "
                        "WHERE t.Type = 'ГТП'"),
             2);
}

void TestInspections::failureLeavesNothingBehind() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 clerk = builders::employee(*db);
    setTechnicianShare(*db, 5);
    // A trigger refuses every insert into kasa, so recording fails part-way through.
    testing::refuseWrites(*db, "till_closed", "BEFORE INSERT ON kasa", "till closed");
    const QList<int> before = writtenRows(*db);
    QVERIFY_THROWS_EXCEPTION(
        store::DbError, recordInspection(*db, completeInspection(clerk, kNow.date()), 1, kNow));
    // Every table has the same row count as before, the inspection and share rows included, so the
    // failed recording left nothing behind.
    QCOMPARE(writtenRows(*db), before);
    QCOMPARE(rowCount(*db, "carsGTP"), 0);
    QCOMPARE(rowCount(*db, "paymClerks"), 0);
}

void TestInspections::technicianWhoLeftMeanwhileIsRefused() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 clerk = builders::employee(*db);
    auto other = env.otherWorkstation();
    // The clerk is deactivated through another connection after this one was opened, so the
    // refusal shows that the clerk's state is read again when recording.
    other->exec("UPDATE clerks SET Active = false WHERE id = :id", {{"id", clerk}});
    setTechnicianShare(*db, 5);
    const auto refusal = recordInspection(*db, completeInspection(clerk, kNow.date()), 1, kNow);
    QVERIFY(refusal);
    QCOMPARE(refusal->field, InspectionField::Clerk);
    // Nothing is written when the clerk is refused.
    QCOMPARE(writtenRows(*db), (QList<int>{0, 0, 0, 0, 0}));
}

// Inside its transaction the recording takes the technician's share as the settings hold it
// (changed on another workstation after this one loaded them) and refuses a fee typed in leva
// once the books are in euro, writing nothing and naming the currency they are in now.
void TestInspections::recordingBooksWithWhatHoldsNow() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 clerk = builders::employee(*db);
    // This workstation set 4 and the other then set 6; the stored 6.0 shows the share is read at
    // recording, not taken from settings loaded earlier.
    setTechnicianShare(*db, 4);
    auto other = env.otherWorkstation();
    setTechnicianShare(*other, 6);
    const QDateTime now = QDateTime::currentDateTime();
    Inspection i = completeInspection(clerk, now.date());
    i.currency = store::kLeva;
    QVERIFY(!recordInspection(*db, i, 1, now));
    QCOMPARE(testing::rows(*db, "SELECT suma FROM paymClerks"), (QList<QVariantList>{{6.0}}));

    builders::euroChangeover(*other); // the share becomes 3,07 EUR
    const QList<int> before = writtenRows(*db);
    // The same inspection, still marked in leva, is now refused on the fee, with the books'
    // currency reported as EUR and nothing written.
    const auto refusal = recordInspection(*db, i, 1, now);
    QVERIFY(refusal);
    QCOMPARE(refusal->field, InspectionField::Fee);
    QCOMPARE(refusal->booksCurrency, std::optional<int>(store::kEur));
    QCOMPARE(writtenRows(*db), before);

    i.currency = store::kEur;
    // The same inspection in euro is accepted; its share is the converted 3.07 EUR.
    i.fee = 12.78;
    QVERIFY(!recordInspection(*db, i, 1, now));
    QCOMPARE(testing::rows(*db, "SELECT suma FROM paymClerks ORDER BY id DESC").first(),
             (QVariantList{3.07}));
    // The earlier till row keeps its leva currency id; only the new one is in euro.
    QCOMPARE(testing::rows(*db, "SELECT Suma, idVal FROM kasa WHERE Notes = 'ГТП' ORDER BY id"),
             (QList<QVariantList>{{25.0, store::kLeva}, {12.78, store::kEur}}));
}

void TestInspections::checks_data() {
    QTest::addColumn<Inspection>("inspection");
    // -1 marks a row checkInspection must accept; otherwise it is the expected InspectionField as
    // an int.
    QTest::addColumn<int>("field"); // -1: accepted
    QTest::addColumn<QString>("message");
    const QDate today(2024, 5, 20);
    // Clerk 3 need not exist: the checks read no database.
    const Inspection ok = completeInspection(3, today);
    // Copies the accepted inspection and applies one change, so each row differs from it by a
    // single field.
    auto with = [&](auto change) {
        Inspection i = ok;
        change(i);
        return i;
    };
    QTest::newRow("complete") << ok << -1 << QString();
    QTest::newRow("blank address")
        << with([](Inspection& i) { i.ownerAddress = "  "; }) << int(InspectionField::OwnerAddress)
        << "Трябва да въведете адреса на клиента!";
    // Three digits are not a year, so the year range message is expected.
    QTest::newRow("not a year") << with([](Inspection& i) { i.yearMade = "201"; })
                                << int(InspectionField::Year)
                                << "Годината на производство трябва да е между 1900 и 2025!";
    QTest::newRow("tomorrow") << with([&](Inspection& i) { i.date = today.addDays(1); })
                              << int(InspectionField::Date)
                              << "Датата на прегледа не може да е след днешната!";
    // Sixty days back is accepted: only days after today are refused.
    QTest::newRow("earlier day") << with([&](Inspection& i) { i.date = today.addDays(-60); }) << -1
                                 << QString();
    QTest::newRow("negative fee") << with([](Inspection& i) { i.fee = -1; })
                                  << int(InspectionField::Fee)
                                  << store::amountRangeMessage(0, store::kRateCeiling,
                                                               store::kLeva);
    QTest::newRow("fee beyond the ceiling")
        << with([](Inspection& i) { i.fee = store::kRateCeiling + 0.01; })
        << int(InspectionField::Fee)
        << store::amountRangeMessage(0, store::kRateCeiling, store::kLeva);
    // The ceiling itself is accepted, one hundredth above it is refused, so the range is
    // inclusive.
    QTest::newRow("fee at the ceiling")
        << with([](Inspection& i) { i.fee = store::kRateCeiling; }) << -1 << QString();
    // A third decimal place is refused with the hundredths message.
    QTest::newRow("thousandths") << with([](Inspection& i) { i.fee = 20.005; })
                                 << int(InspectionField::Fee) << store::hundredthsMessage();
    // Clerk id 0 means no technician was chosen.
    QTest::newRow("no technician")
        << with([](Inspection& i) { i.clerkId = 0; }) << int(InspectionField::Clerk)
        << "Изберете техника, извършил прегледа!";
}

void TestInspections::checks() {
    QFETCH(Inspection, inspection);
    QFETCH(int, field);
    QFETCH(QString, message);
    // Checked with the books in leva and a fixed today, so the date and year rows do not depend on
    // the real clock.
    const auto problem = checkInspection(inspection, store::kLeva, QDate(2024, 5, 20));
    if (field < 0) {
        // On an unexpected refusal the failure prints the refusal's message.
        QVERIFY2(!problem, problem ? qPrintable(problem->message) : "");
        return;
    }
    QVERIFY(problem);
    QCOMPARE(int(problem->field), field);
    QCOMPARE(problem->message, message);
}

void TestInspections::lookUpPrefersTheLastOrderThenTheLastInspection() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 clerk = builders::employee(*db);
    // An unknown number gives no car.
    QVERIFY(!knownCar(*db, kPlate));

    // Known only from inspections: the last one tells.
    Inspection first = completeInspection(clerk, kNow.date().addYears(-2));
    first.ownerName = QStringLiteral("Стар Собственик");
    Inspection second = completeInspection(clerk, kNow.date().addYears(-1));
    second.ownerName = QStringLiteral("Нов Собственик");
    // The chassis of the latest inspection is empty and comes back empty; it is not filled from
    // the older inspection.
    second.couppe.clear();
    QVERIFY(!recordInspection(*db, first, 1, kNow));
    QVERIFY(!recordInspection(*db, second, 1, kNow));
    auto car = knownCar(*db, "ca 1234 ab"); // typed in Latin letters, small and with blanks
    QVERIFY(car);
    QCOMPARE(car->ownerName, QString("Нов Собственик"));
    QCOMPARE(car->couppe, QString());
    QCOMPARE(car->engine, QString("AGR"));

    // An order of the car wins over any inspection, and of two orders the last one.
    builders::order(*db, {.id = 1, .client = "Първа Поръчка", .regNo = kPlate});
    builders::order(*db, {.id = 2, .client = "Друга Кола", .regNo = "РВ0001АА"});
    builders::order(*db, {.id = 3,
                          .client = "Последна Поръчка",
                          .marka = "Opel",
                          .model = "Astra",
                          .regNo = kPlate,
                          .couppe = "W0L000051T2123456",
                          .engine = "X16XEL"});
    // Order 3 is the latest order with this number; order 2 is for another number and is ignored.
    car = knownCar(*db, kPlate);
    QVERIFY(car);
    QCOMPARE(car->ownerName, QString("Последна Поръчка"));
    QCOMPARE(car->marka, QString("Opel"));
    QCOMPARE(car->model, QString("Astra"));
    QCOMPARE(car->engine, QString("X16XEL"));
    QCOMPARE(car->couppe, QString("W0L000051T2123456"));
    QCOMPARE(car->yearMade, QString("2001"));
    QVERIFY(!knownCar(*db, "СА1234")); // a part of the number is no match
}

void TestInspections::dialogRecordsWithItsDefaults() {
    TestEnvironment env;
    auto db = env.newDatabase();
    builders::employee(*db, {.name = "Анна Техник"});
    const qint64 me = builders::employee(*db, {.name = "Борис Техник"});
    builders::employee(*db, {.name = "Напуснал Техник", .active = false});
    auto settings = shell::BusinessSettings::load(*db);
    settings.setNum(*db, shell::settingKeys::taksaGtp, 30);
    settings.setNum(*db, shell::settingKeys::clerkGtp, 4);
    const auto session =
        builders::session(*db, builders::allRights(), {.id = int(me), .name = "Борис Техник"});
    Dialog d(*db, session);
    auto* clerks = d.combo("cmbClerks");
    QCOMPARE(clerks->currentText(), QString("Борис Техник"));
    QCOMPARE(clerks->findText("Напуснал Техник"), -1);
    QCOMPARE(d.line("eTaksa")->text(), QString("30,00"));
    // The dialog opens on today, with the session's technician preselected, inactive ones left out
    // and the fee from the taksaGtp setting written with a comma and two decimals.
    QCOMPARE(d.date()->date(), QDate::currentDate());

    const QDate lastMonth = QDate::currentDate().addMonths(-1);
    d.fill(completeInspection(me));
    // Back-dated a month and credited to another technician.
    d.date()->setDate(lastMonth);
    clerks->setCurrentIndex(clerks->findText("Анна Техник"));
    d.record();
    QCOMPARE(env.responder().texts(), QStringList());
    QVERIFY(d.w.recorded());
    QCOMPARE(d.w.result(), int(QDialog::Accepted));
    // The inspection and the share follow the chosen date and technician.
    QCOMPARE(testing::rows(*db, "SELECT dateGTP, Taksa, c.Name FROM carsGTP g "
                                "JOIN clerks c ON c.id = g.idClerk"),
             (QList<QVariantList>{{store::storageDate(lastMonth), 30.0, "Анна Техник"}}));
    QCOMPARE(testing::rows(*db, "SELECT mesec, godina, suma FROM paymClerks"),
             (QList<QVariantList>{{lastMonth.month(), lastMonth.year(), 4.0}}));
    // The till row is dated today and carries the session user, not the technician picked in the
    // dialog.
    QCOMPARE(testing::rows(*db, "SELECT Data, Suma, UserID FROM kasa"),
             (QList<QVariantList>{{store::storageDate(QDate::currentDate()), 30.0, me}}));
}

void TestInspections::dialogFollowsTheBooksIntoEuro_data() {
    QTest::addColumn<bool>("openBefore");
    QTest::newRow("left open through the changeover") << true;
    QTest::newRow("opened after it, the session loaded before") << false;
}

// The settings say 30 лв. for the inspection and 4 лв. to the technician when another
// workstation moves the books to the euro. Nothing is ever booked with the leva figures as euro:
// the fee shown is 15,34 EUR, the technician gets 2,05 EUR.
void TestInspections::dialogFollowsTheBooksIntoEuro() {
    QFETCH(bool, openBefore);
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 clerk = builders::employee(*db);
    auto settings = shell::BusinessSettings::load(*db);
    settings.setNum(*db, shell::settingKeys::taksaGtp, 30);
    settings.setNum(*db, shell::settingKeys::clerkGtp, 4);
    const auto session = builders::session(*db);
    auto other = env.otherWorkstation();
    // Optional so the dialog can be built either before or after the changeover within one test
    // body.
    std::optional<Dialog> d;
    if (openBefore) {
        d.emplace(*db, session);
        // Opened before the changeover, the dialog shows the fee in leva.
        QCOMPARE(d->line("eTaksa")->text(), QString("30,00"));
        QCOMPARE(feeLabel(d->w), QString("Такса (лв.):"));
    }
    builders::euroChangeover(*other);
    if (!openBefore)
        d.emplace(*db, session);
    d->fill(completeInspection(clerk));
    d->record();
    // The first record is refused and converts the fee; a second record then books it.
    if (openBefore) {
        // Refused with nothing written; the fee typed in leva stands converted for a second look.
        QCOMPARE(env.responder().texts(),
                 QStringList{store::proposedAmountsConvertedMessage(store::kLeva, store::kEur)});
        QVERIFY(!d->w.recorded());
        QCOMPARE(rowCount(*db, "carsGTP"), 0);
        QCOMPARE(rowCount(*db, "paymClerks"), 0);
        QCOMPARE(d->line("eTaksa")->text(), QString("15,34"));
        QCOMPARE(feeLabel(d->w), QString("Такса (EUR):"));
        env.responder().clear();
        d->record();
    } else {
        // Opened after the changeover, the dialog already shows the fee in euro.
        QCOMPARE(feeLabel(d->w), QString("Такса (EUR):"));
    }
    QCOMPARE(env.responder().texts(), QStringList());
    QVERIFY(d->w.recorded());
    // Dated today, the first day in euro: its date says so, no mark needed.
    QCOMPARE(testing::rows(*db, "SELECT Taksa, CASE WHEN natVal IS NULL THEN 0 ELSE 1 END "
                                "FROM carsGTP"),
             (QList<QVariantList>{{15.34, 0}}));
    QCOMPARE(testing::rows(*db, "SELECT Suma, idVal FROM kasa WHERE Notes = 'ГТП'"),
             (QList<QVariantList>{{15.34, store::kEur}}));
    QCOMPARE(testing::rows(*db, "SELECT suma FROM paymClerks"), (QList<QVariantList>{{2.05}}));
}

void TestInspections::dialogRequiredFields_data() {
    QTest::addColumn<QString>("blank");
    QTest::addColumn<QString>("message");
    QTest::newRow("name") << "eClientName"
                          << "Трябва да въведете имената на клиента!";
    QTest::newRow("address") << "eClientAdres"
                             << "Трябва да въведете адреса на клиента!";
    QTest::newRow("brand") << "eMarka"
                           << "Трябва да въведете марка!";
    QTest::newRow("model") << "eModels"
                           << "Трябва да въведете модела!";
    QTest::newRow("year") << "eYear"
                          << "Трябва да въведете годината на производство!";
    QTest::newRow("registration number")
        << "eRegNo"
        << "Трябва да въведете регистрационния номер на автомобила!";
}

void TestInspections::dialogRequiredFields() {
    QFETCH(QString, blank);
    QFETCH(QString, message);
    TestEnvironment env;
    auto db = env.newDatabase();
    const auto session = builders::session(*db);
    Dialog d(*db, session);
    d.fill(completeInspection(1));
    // blank is an object name; toLatin1 turns it into the char pointer child() takes.
    QWidget* field = child<QWidget>(d.w, blank.toLatin1().constData());
    // Combos get spaces in their edit text, line edits in their text, so whitespace alone must
    // count as blank for both kinds.
    if (auto* combo = qobject_cast<QComboBox*>(field))
        combo->setEditText("   ");
    else
        static_cast<QLineEdit*>(field)->setText("   ");
    d.record();
    QCOMPARE(env.responder().messages.size(), 1);
    QCOMPARE(env.responder().messages[0].caption, QString("Грешка"));
    QCOMPARE(env.responder().messages[0].text, message);
    QCOMPARE(env.responder().messages[0].icon, ui::MessageIcon::Error);
    // For a combo, focus may land on its inner line edit, hence the ancestor check.
    QTRY_VERIFY(field->hasFocus() || field->isAncestorOf(QApplication::focusWidget()));
    QVERIFY(!d.w.recorded());
    // The dialog stays open with the record button enabled, ready for the user to correct the
    // field.
    QVERIFY(d.w.isVisible());
    QCOMPARE(rowCount(*db, "carsGTP"), 0);
    QVERIFY(child<QPushButton>(d.w, "btnRec")->isEnabled());
}

void TestInspections::dialogFeeAndDateLimits() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const auto session = builders::session(*db);
    Dialog d(*db, session);
    d.fill(completeInspection(1));
    auto* fee = d.line("eTaksa");
    // No future day, no letters, no minus.
    d.date()->setDate(QDate::currentDate().addDays(1));
    // The day after today is not taken; the edit stays on today.
    QCOMPARE(d.date()->date(), QDate::currentDate());
    fee->clear();
    fee->setFocus();
    // From the keys '-1a5,5x' only digits and the comma get through, leaving 15,5.
    QTest::keyClicks(fee, "-1a5,5x");
    QCOMPARE(fee->text(), QString("15,5"));
    // Beyond the ceiling: refused, nothing written.
    fee->setText("10000,01");
    d.record();
    QCOMPARE(env.responder().texts(),
             QStringList{store::amountRangeMessage(0, store::kRateCeiling, store::kLeva)});
    QCOMPARE(rowCount(*db, "carsGTP"), 0);
    // Emptied: the usual fee comes back for the user to confirm.
    fee->clear();
    d.record();
    // The first record after emptying only puts the usual fee back and writes nothing; the second
    // record saves it.
    QCOMPARE(fee->text(), QString("20,00"));
    QCOMPARE(rowCount(*db, "carsGTP"), 0);
    d.record();
    QCOMPARE(db->scalar("SELECT Taksa FROM carsGTP").toDouble(), 20.0);
}

void TestInspections::dialogFillsFromAKnownNumber() {
    TestEnvironment env;
    auto db = env.newDatabase();
    builders::order(*db, {.id = 1,
                          .client = "Мария Иванова",
                          .adres = "Пловдив",
                          .phone = "032123456",
                          .regNo = kPlate,
                          .couppe = "W0L000051T2123456"});
    const auto session = builders::session(*db);
    Dialog d(*db, session);
    auto* regNo = d.line("eRegNo");
    regNo->setFocus();
    QTRY_VERIFY(regNo->hasFocus());
    // Typed in small Latin letters; the Tab that follows runs the look-up.
    QTest::keyClicks(regNo, "ca1234ab");
    QTest::keyClick(regNo, Qt::Key_Tab);
    // Every field is filled from the order with this number, including brand, model, engine and
    // year, which this call of builders::order does not set itself.
    QCOMPARE(d.line("eClientName")->text(), QString("Мария Иванова"));
    QCOMPARE(d.line("eClientAdres")->text(), QString("Пловдив"));
    QCOMPARE(d.line("eClientPhone")->text(), QString("032123456"));
    QCOMPARE(d.combo("eMarka")->currentText(), QString("VW"));
    QCOMPARE(d.combo("eModels")->currentText(), QString("Golf"));
    QCOMPARE(d.combo("eEngine")->currentText(), QString("AGR"));
    QCOMPARE(d.line("eYear")->text(), QString("2001"));
    QCOMPARE(d.line("eCouppe")->text(), QString("W0L000051T2123456"));
    // After filling, focus moves on to the inspection date.
    QTRY_VERIFY(d.date()->hasFocus());
}

void TestInspections::statementViewerOnlyShows() {
    TestEnvironment env;
    auto db = env.newDatabase();
    Inspection last = completeInspection(1, kNow.date());
    // An owner name with quotes and SQL text, to see how the dialog shows the last statement.
    last.ownerName = QStringLiteral("О'Брайън'); DROP TABLE carsGTP; --");
    QVERIFY(!recordInspection(*db, last, 1, kNow));
    const auto session = builders::session(*db);
    Dialog d(*db, session);
    auto* statement = child<QPlainTextEdit>(d.w, "mSQL");
    QVERIFY(statement->isReadOnly());
    // mSQL shows the last insert as text, with each single quote doubled as an SQL string literal
    // needs.
    QVERIFY(statement->toPlainText().startsWith("insert into carsGTP"));
    QVERIFY(statement->toPlainText().contains("'О''Брайън''); DROP TABLE carsGTP; --'"));
    // Nothing in the dialog runs a statement typed by the user.
    QCOMPARE(d.w.findChild<QWidget*>("CorelButton1"), nullptr);
    // The name was stored exactly as given.
    QCOMPARE(db->scalar("SELECT OwnerName FROM carsGTP").toString(), last.ownerName);
}

void TestInspections::registerOpeningPeriod_data() {
    // A mid-month day opens the register from the first of its month; the first of a month opens
    // from the first of the month before, which crosses into the previous year in January.
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("from");
    QTest::newRow("mid-month") << QDate(2024, 3, 15) << QDate(2024, 3, 1);
    QTest::newRow("first of a month") << QDate(2024, 3, 1) << QDate(2024, 2, 1);
    QTest::newRow("first of January") << QDate(2024, 1, 1) << QDate(2023, 12, 1);
}

void TestInspections::registerOpeningPeriod() {
    QFETCH(QDate, today);
    QFETCH(QDate, from);
    TestEnvironment env;
    auto db = env.newDatabase();
    // Inspections just before, on both ends of and after the proposed period.
    for (const QDate& day : {from.addDays(-1), from, today, today.addDays(1)})
        QVERIFY(!recordInspection(*db, completeInspection(1, day), 1,
                                  QDateTime(today.addDays(1), QTime(9, 0))));
    Register r(*db, today);
    QCOMPARE(child<QDateEdit>(r.w, "date1")->date(), from);
    QCOMPARE(child<QDateEdit>(r.w, "date2")->date(), today);
    QCOMPARE(r.w.rowCount(), 0); // opening reads nothing
    child<QPushButton>(r.w, "btnSpr")->click();
    // Only the two days inside the period are found, so both ends are included and the days just
    // outside are not.
    QCOMPARE(r.w.rowCount(), 2);
    QCOMPARE(r.cell(0, GriddateGTP), from.toString("yyyy-MM-dd"));
    QCOMPARE(r.cell(1, GriddateGTP), today.toString("yyyy-MM-dd"));
}

void TestInspections::registerSearchTakesFourCharactersAndTypedPatterns() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 clerk = builders::employee(*db);
    Inspection a = completeInspection(clerk, kNow.date());
    Inspection b = completeInspection(clerk, kNow.date());
    b.regNo = QStringLiteral("РВ5678ВН");
    // Stored values with '%', '?' and '[...]' show whether those characters are matched as plain
    // text.
    b.couppe = QStringLiteral("ТМБЖЖЖ100%");
    b.engine = QStringLiteral("BXE");
    Inspection c = completeInspection(clerk, kNow.date());
    c.regNo = QStringLiteral("ТЕСТ?[1]");
    c.couppe = QStringLiteral("ТЕСТ");
    c.engine = QStringLiteral("CAYC");
    for (const Inspection& i : {a, b, c})
        QVERIFY(!recordInspection(*db, i, 1, kNow));
    Register r(*db);
    // With the period filter off, all three inspections can be found.
    child<QCheckBox>(r.w, "chkPeriod")->setChecked(false);

    // Three characters are refused with a message and no rows are read.
    r.searchText("СА1");
    QCOMPARE(env.responder().texts(), QStringList{"Въведете поне 4 символа за търсене"});
    QCOMPARE(env.responder().messages[0].caption, QString("Съобщение"));
    QCOMPARE(r.w.rowCount(), 0);
    env.responder().clear();

    struct Case {
        QString text;
        const char* radio;
        QStringList plates;
    };
    const QList<Case> cases = {
        {"СА12", "chk1", {}},             // as typed: the whole number, not a part
        {"ca1234ab", "chk1", {kPlate}},   // letter case and Latin letters aside
        {"*5678*", "chk1", {"РВ5678ВН"}}, // the user's own wildcards
        {"*?1*", "chk1", {}},             // "?" and "[...]" are plain characters
        {"*[1]", "chk1", {"ТЕСТ?[1]"}},
        {"wvwzzz1jz1w000001", "chk3", {kPlate}}, // the chassis, letter case aside
        {"тмбжжж1*", "chk3", {"РВ5678ВН"}},      // Cyrillic letter case too
        {"ТМБЖЖЖ1_0%", "chk3", {}},              // "%" and "_" are plain characters
        {"ТМБЖЖЖ100%", "chk3", {"РВ5678ВН"}},
        {"*' OR '1'='1", "chk2", {}}, // a quote is a character, not SQL
        {"AGR*", "chk2", {kPlate}},
    };
    // Each case must find exactly its listed plates, in that order.
    for (const Case& c : cases) {
        r.searchText(c.text, c.radio);
        QStringList plates;
        for (int row = 0; row < r.w.rowCount(); ++row)
            plates << r.cell(row, GridRegNo);
        QVERIFY2(plates == c.plates, qPrintable(c.text));
    }
    QCOMPARE(env.responder().texts(), QStringList());
    // The last case left one row, whose clerk column shows the technician's name rather than an
    // id.
    QCOMPARE(r.cell(0, GridClerk), QString("Иван Техник"));
    // Searching wrote nothing: all three inspections are still there.
    QCOMPARE(rowCount(*db, "carsGTP"), 3);
}

// QTEST_MAIN supplies main() for this test class; the .moc include is needed because a Q_OBJECT
// class is defined in this .cpp file.
QTEST_MAIN(TestInspections)
#include "test_inspections.moc"
