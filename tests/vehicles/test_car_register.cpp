/*
 * Exercises the car register window TsrCar through its real widgets, with a fresh database for
 * each test. Catalogue seeds a small brand and model list, Window opens the window and waits until
 * it is exposed and active, and typeAndLeave drives a pick field so the window's leave-field
 * handling runs. Answers to the window's yes/no questions are queued on env.responder() before the
 * step that asks, and the questions and messages it collected are compared afterwards. Stored
 * results are read back with plain SQL. Further tests call checkCar and loadCar directly and cover
 * picker mode, the all-cars tree and the brands list.
 */
#include "support/builders.h"
#include "support/test_environment.h"
#include "support/widget_access.h"
#include "vehicles/all_cars_window.h"
#include "vehicles/brands_window.h"
#include "vehicles/car_register.h"
#include "vehicles/car_register_window.h"
#include "vehicles/vehicle_catalogue.h"
#include "vehicles/vehicle_pick_chain_controls.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlTableModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTreeView>

using namespace vehicles;
using builders::completeCar;
using testing::child;
using testing::click;
using testing::TestEnvironment;

namespace {

// Types into a pick field the way a user does and leaves it with Tab.
void typeAndLeave(QComboBox* field, const QString& text) {
    // Focus must really arrive before typing; QTRY_VERIFY spins the event loop until it does, so
    // the Tab below is a genuine leave from this field and its handler fires.
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    // Selecting everything first makes insert replace whatever an earlier step left in the field
    // rather than append to it.
    field->lineEdit()->selectAll();
    field->lineEdit()->insert(text);
    QTest::keyClick(field, Qt::Key_Tab);
}

// A small catalogue: VW Golf with two periods of one modification, each with an engine.
struct Catalogue {
    // Row ids of the seeded brand and its first model; the second model's id is not kept.
    qint64 vw, golf;
    // Only Golf gets catalogue rows, so Passat stays a model without modifications; the all-cars
    // test counts on that when it finds a single model under VW.
    explicit Catalogue(store::Database& db) {
        vw = addBrand(db, "VW");
        golf = addModel(db, vw, "Golf");
        addModel(db, vw, "Passat");
        builders::catalogueEntry(db);
        builders::catalogueEntry(db, {.period = "2003-2008", .engine = "BKC", .kw = "77"});
    }
};

// Opens TsrCar in the given mode and makes it the active window, because the focus-driven steps in
// these tests only work in an exposed, active window; qFatal ends the run if it never shows.
struct Window {
    TsrCar w;
    QComboBox* marka;
    QComboBox* model;
    QComboBox* modification;
    QComboBox* period;
    QComboBox* engine;
    Window(store::Database& db, TsrCar::Mode mode = TsrCar::Mode::Register) : w(db, mode) {
        w.show();
        if (!QTest::qWaitForWindowExposed(&w))
            qFatal("window not shown");
        QApplication::setActiveWindow(&w);
        // The five pick-chain combos are looked up once by object name and reused by every step.
        marka = child<QComboBox>(w, "eMarka");
        model = child<QComboBox>(w, "eModels");
        modification = child<QComboBox>(w, "eModification");
        period = child<QComboBox>(w, "ePeriod");
        engine = child<QComboBox>(w, "eEngine");
    }
    // Writes the combos' edit text directly instead of typing and leaving, so no leave handler
    // runs and no catalogue question is asked; modification and period are left as they are.
    void fill(const Car& car) {
        child<QLineEdit>(w, "eRegNo")->setText(car.regNo);
        child<QLineEdit>(w, "eClientName")->setText(car.ownerName);
        child<QLineEdit>(w, "eClientAdres")->setText(car.ownerAddress);
        child<QLineEdit>(w, "eClientPhone")->setText(car.ownerPhone);
        marka->setEditText(car.marka);
        model->setEditText(car.model);
        engine->setEditText(car.engine);
        child<QLineEdit>(w, "eYear")->setText(car.yearMade);
        child<QLineEdit>(w, "eCouppe")->setText(car.couppe);
    }
};

} // namespace

// Each slot builds its own TestEnvironment and database, so no test sees another's rows or queued
// answers.
class TestCarRegister : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void unknownBrandAndModelAreAddedOnYes();
    void answeringNoLeavesTheCatalogueAlone();
    void sameBrandKeepsTheDependentFields();
    void chainOffersPeriodsEnginesAndPower();
    void newPeriodFillsAnEmptyRowOrAppendsOne();
    void saveChecks_data();
    void saveChecks();
    void registrationNumberIsUniqueButAnEditKeepsItsOwn();
    void editingKeepsAModificationUnknownToTheCatalogue();
    void pickerFillsOnlyWhenACarIsTaken();
    void allCarsGroupsAndSavesEngineData();
    void brandsListDiscardsAnEditLeftOpen();
};

void TestCarRegister::unknownBrandAndModelAreAddedOnYes() {
    TestEnvironment env;
    auto db = env.newDatabase();
    Catalogue catalogue(*db);
    Window win(*db);
    click(win.w, "btnAdd");
    // Both Yes answers are queued before typing: the first goes to the brand question here, the
    // second to the model question asked at the next step.
    env.responder().answers << true << true;
    typeAndLeave(win.marka, "Лада");
    QCOMPARE(
        env.responder().questions,
        QStringList{"Не е намерена марка \"Лада\"\n\nЖелаете ли да бъде добавена в базата данни?"});
    const auto lada = findBrand(*db, "Лада");
    QVERIFY(lada);
    QCOMPARE(win.marka->currentText(), QString("Лада"));
    // Two entries: the seeded VW plus the brand just added.
    QCOMPARE(win.marka->count(), 2);
    QCOMPARE(win.model->count(), 0); // the new brand has no models

    typeAndLeave(win.model, "Нива");
    QCOMPARE(
        env.responder().questions.last(),
        QString("Не е намерен модел \"Лада Нива\"\n\nЖелаете ли да бъде добавен в базата данни?"));
    QCOMPARE(findModel(*db, *lada, "Нива").has_value(), true);
    // Golf, Passat and the model added here make three; btnCancel throws away the car only, not
    // what was added to the catalogue on the way.
    QCOMPARE(win.model->currentText(), QString("Нива"));
    // Catalogue entries stay even when the car itself is cancelled.
    click(win.w, "btnCancel");
    QCOMPARE(db->scalar("SELECT count(*) FROM models").toInt(), 3);
    QCOMPARE(db->scalar("SELECT count(*) FROM cars").toInt(), 0);
}

void TestCarRegister::answeringNoLeavesTheCatalogueAlone() {
    TestEnvironment env;
    auto db = env.newDatabase();
    Catalogue catalogue(*db);
    Window win(*db);
    click(win.w, "btnAdd");
    // A single No, for the one question the unknown brand raises.
    env.responder().answers << false;
    typeAndLeave(win.marka, "Москвич");
    QCOMPARE(env.responder().questions.size(), 1);
    QCOMPARE(db->scalar("SELECT count(*) FROM marka").toInt(), 1);
    // A refused brand is cleared and focus is sent back to the field so the user can type another.
    QCOMPARE(win.marka->currentText(), QString());
    QTRY_VERIFY(win.marka->hasFocus());

    // A model under a known brand, refused likewise.
    env.responder().answers << false;
    // VW is in the catalogue and asks nothing, so the queued No is left for the model question.
    typeAndLeave(win.marka, "VW");
    typeAndLeave(win.model, "Туарег");
    QCOMPARE(env.responder().questions.size(), 2);
    // Still the two seeded models: the refused one was not stored.
    QCOMPARE(db->scalar("SELECT count(*) FROM models").toInt(), 2);
    QCOMPARE(win.model->currentText(), QString());
}

void TestCarRegister::sameBrandKeepsTheDependentFields() {
    TestEnvironment env;
    auto db = env.newDatabase();
    Catalogue catalogue(*db);
    Window win(*db);
    click(win.w, "btnAdd");
    typeAndLeave(win.marka, "vw");                  // letter case does not matter for the list
    QVERIFY(env.responder().questions.size() == 1); // but the catalogue look-up is exact
    // Drops the question the lower-case attempt raised, so the isEmpty check at the end only sees
    // questions from the steps that follow.
    env.responder().clear();
    typeAndLeave(win.marka, "VW");
    QCOMPARE(win.model->count(), 2);
    typeAndLeave(win.model, "Golf");
    win.engine->setEditText("XYZ");
    typeAndLeave(win.marka, "VW"); // entered and left without a change
    // Re-entering the same brand leaves model and engine as they were.
    QCOMPARE(win.model->currentText(), QString("Golf"));
    QCOMPARE(win.engine->currentText(), QString("XYZ"));
    QVERIFY(env.responder().questions.isEmpty());
}

void TestCarRegister::chainOffersPeriodsEnginesAndPower() {
    TestEnvironment env;
    auto db = env.newDatabase();
    Catalogue catalogue(*db);
    Window win(*db);
    click(win.w, "btnAdd");
    typeAndLeave(win.marka, "VW");
    typeAndLeave(win.model, "Golf");
    // One modification with two periods is listed once per row.
    QCOMPARE(win.modification->count(), 2);
    typeAndLeave(win.modification, "1.9 TDI");
    // Picking the modification lists its two periods and preselects the first.
    QCOMPARE(win.period->count(), 2);
    QCOMPARE(win.period->currentText(), QString("1997-2003"));
    // The second period is selected before leaving the field, so the leave handler works on that
    // row and fills its engine, BKC.
    win.period->setCurrentIndex(1);
    typeAndLeave(win.period, "2003-2008");
    QCOMPARE(win.engine->currentText(), QString("BKC"));
    // The engine field is left with Tab without typing, so its handler copies kW and ccm from the
    // chosen catalogue row and then moves focus on to the year.
    win.engine->setFocus();
    QTRY_VERIFY(win.engine->hasFocus());
    QTest::keyClick(win.engine, Qt::Key_Tab);
    QCOMPARE(child<QLineEdit>(win.w, "eKW")->text(), QString("77"));
    QCOMPARE(child<QLineEdit>(win.w, "eCCM")->text(), QString("1896"));
    QTRY_VERIFY(child<QLineEdit>(win.w, "eYear")->hasFocus());
    QVERIFY(env.responder().questions.isEmpty());

    // The engine field keeps what an engine is called, stray marks dropped.
    win.engine->lineEdit()->clear();
    // Typed key by key so the field's input filtering applies; the trailing '!' never reaches the
    // text.
    QTest::keyClicks(win.engine->lineEdit(), "1.6 TDi!");
    QCOMPARE(win.engine->currentText(), QString("1.6 TDi"));
}

void TestCarRegister::newPeriodFillsAnEmptyRowOrAppendsOne() {
    TestEnvironment env;
    auto db = env.newDatabase();
    Catalogue catalogue(*db);
    Window win(*db);
    click(win.w, "btnAdd");
    typeAndLeave(win.marka, "VW");
    typeAndLeave(win.model, "Passat");
    // One Yes for the new-modification question, one for the new-period question that follows it.
    env.responder().answers << true << true;
    typeAndLeave(win.modification, "2.0 TDI");
    QCOMPARE(env.responder().questions.first(),
             QString("Не е намеренa модификация \"VW Passat 2.0 TDI\"\n\nЖелаете ли да бъде "
                     "добавенa в базата данни?"));
    typeAndLeave(win.period, "2005-2010");
    QCOMPARE(env.responder().questions.last(),
             QString("За VW Passat 2.0 TDI\nне е намерен период на производство 2005-2010. Да "
                     "бъде ли добавен?"));
    // Counts rows holding the new modification; the period fills the row created for the
    // modification, so after the first period there is one row and it carries 2005-2010.
    const QString count = "SELECT count(*) FROM car_modifications WHERE Modification = '2.0 TDI'";
    QCOMPARE(db->scalar(count).toInt(), 1);
    QCOMPARE(db->scalar("SELECT period FROM car_modifications WHERE Modification = '2.0 TDI'")
                 .toString(),
             QString("2005-2010"));
    // A second period for the same modification becomes a row of its own.
    env.responder().answers << true;
    typeAndLeave(win.period, "2010-2014");
    QCOMPARE(db->scalar(count).toInt(), 2);
    // Answering No stores nothing and keeps the text.
    env.responder().answers << false;
    typeAndLeave(win.period, "2015-2020");
    QCOMPARE(db->scalar(count).toInt(), 2);
    QCOMPARE(win.period->currentText(), QString("2015-2020"));
}

void TestCarRegister::saveChecks_data() {
    // Each row names the Car field saveChecks blanks, the only message expected and the object
    // name of the widget that must end up with focus; the last row blanks nothing and expects a
    // clean save.
    QTest::addColumn<QString>("blank");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("brand") << "marka"
                           << "Въведете марка на автомобила!"
                           << "eMarka";
    QTest::newRow("model") << "model"
                           << "Въведете модел на автомобила!"
                           << "eModels";
    QTest::newRow("year") << "year"
                          << "Въведете година на производство!"
                          << "eYear";
    QTest::newRow("registration") << "regNo"
                                  << "Въведете регистрационен номер!"
                                  << "eRegNo";
    QTest::newRow("chassis") << "couppe"
                             << "Въведете номер на шаси!"
                             << "eCouppe";
    QTest::newRow("engine") << "engine"
                            << "Въведете номер на двигателя!"
                            << "eEngine";
    QTest::newRow("owner") << "ownerName"
                           << "Въведете име на собственика!"
                           << "eClientName";
    QTest::newRow("address") << "ownerAddress"
                             << "Въведете адрес на собственика!"
                             << "eClientAdres";
    QTest::newRow("phone") << "ownerPhone"
                           << "Въведете телефон на собственика!"
                           << "eClientPhone";
    // Three spaces in the phone must be refused just like an empty phone.
    QTest::newRow("blanks only count as empty") << "phoneBlanks"
                                                << "Въведете телефон на собственика!"
                                                << "eClientPhone";
    QTest::newRow("nothing missing") << ""
                                     << ""
                                     << "";
}

void TestCarRegister::saveChecks() {
    QFETCH(QString, blank);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TestEnvironment env;
    auto db = env.newDatabase();
    Window win(*db);
    click(win.w, "btnAdd");
    // completeCar passes every check, so the field blanked below is the only fault in each row.
    Car car = completeCar();
    if (blank == "marka")
        car.marka.clear();
    if (blank == "model")
        car.model.clear();
    if (blank == "year")
        car.yearMade.clear();
    if (blank == "regNo")
        car.regNo.clear();
    if (blank == "couppe")
        car.couppe.clear();
    if (blank == "engine")
        car.engine.clear();
    if (blank == "ownerName")
        car.ownerName.clear();
    if (blank == "ownerAddress")
        car.ownerAddress.clear();
    if (blank == "ownerPhone")
        car.ownerPhone.clear();
    if (blank == "phoneBlanks")
        car.ownerPhone = "   ";
    win.fill(car);
    // btnRec saves; with a fault the window must stay in editing mode with nothing stored.
    click(win.w, "btnRec");
    if (message.isEmpty()) {
        QVERIFY(env.responder().messages.isEmpty());
        QVERIFY(!win.w.isEditing());
        // Typed with Latin look-alikes, kept in the one form of registration numbers.
        QCOMPARE(db->scalar("SELECT RegNo FROM cars").toString(), QString("СА1234АВ"));
        return;
    }
    QCOMPARE(env.responder().texts(), QStringList{message});
    QCOMPARE(env.responder().messages.first().caption, QString("Съобщение"));
    QVERIFY(win.w.isEditing());
    // Focus may rest on an unnamed inner widget, such as a combo's line edit, so the parent's
    // object name is compared in that case.
    QTRY_COMPARE(QApplication::focusWidget()->objectName().isEmpty()
                     ? QApplication::focusWidget()->parentWidget()->objectName()
                     : QApplication::focusWidget()->objectName(),
                 focus);
    QCOMPARE(db->scalar("SELECT count(*) FROM cars").toInt(), 0);
}

void TestCarRegister::registrationNumberIsUniqueButAnEditKeepsItsOwn() {
    TestEnvironment env;
    auto db = env.newDatabase();
    Catalogue catalogue(*db);
    builders::car(*db);
    const QString taken = "Taкъв регистрационен номер вече е въведен!";
    Car other = completeCar();
    // Padded with spaces and in look-alike letters, the number still clashes with the stored one,
    // so checkCar compares numbers in a normalised form.
    other.regNo = " CA1234AB ";
    QCOMPARE(checkCar(*db, other)->message, taken);
    // Id 1 is the car builders::car stored above.
    Car stored = *loadCar(*db, 1);
    QVERIFY(!checkCar(*db, stored)); // its own number is no clash

    Window win(*db);
    click(win.w, "btnAdd");
    // Saving a new car that carries the stored car's number meets the same refusal as checkCar
    // did.
    win.fill(completeCar());
    click(win.w, "btnRec");
    QCOMPARE(env.responder().texts(), QStringList{taken});
    QVERIFY(win.w.isEditing());
    click(win.w, "btnCancel");

    env.responder().clear();
    // Editing loads the stored car back into the pick chain, which is why brand, model and engine
    // show its values.
    click(win.w, "btnEdit");
    QCOMPARE(win.marka->currentText(), QString("VW"));
    QCOMPARE(win.model->currentText(), QString("Golf"));
    QCOMPARE(win.engine->currentText(), QString("AGR"));
    child<QLineEdit>(win.w, "eClientPhone")->setText("0899000000");
    click(win.w, "btnRec");
    QVERIFY(env.responder().messages.isEmpty());
    QCOMPARE(db->scalar("SELECT count(*) FROM cars").toInt(), 1);
    QCOMPARE(db->scalar("SELECT OwnerPhone FROM cars").toString(), QString("0899000000"));
    // The engine stays as stored: fields the edit did not touch are saved unchanged.
    QCOMPARE(db->scalar("SELECT Engine FROM cars").toString(), QString("AGR"));
}

void TestCarRegister::editingKeepsAModificationUnknownToTheCatalogue() {
    TestEnvironment env;
    auto db = env.newDatabase();
    Catalogue catalogue(*db);
    Car car = completeCar();
    car.marka = "Trabant"; // not in the catalogue
    car.modify = "601 S";
    car.period = "1964-1990";
    builders::car(*db, car);
    Window win(*db);
    click(win.w, "btnEdit");
    QVERIFY(env.responder().questions.isEmpty()); // opening asks nothing
    // The brand unknown to the catalogue is not selected, yet it is kept in the list so the car's
    // own value is still there.
    QCOMPARE(win.marka->currentText(), QString());
    QVERIFY(win.marka->findText("Trabant") >= 0);
    QCOMPARE(win.modification->currentText(), QString("601 S"));
    // Saving is refused on the empty brand, and the stored modification is left as it was.
    click(win.w, "btnRec");
    QCOMPARE(env.responder().texts(), QStringList{"Въведете марка на автомобила!"});
    QCOMPARE(db->scalar("SELECT Modify FROM cars").toString(), QString("601 S"));
}

void TestCarRegister::pickerFillsOnlyWhenACarIsTaken() {
    TestEnvironment env;
    auto db = env.newDatabase();
    builders::car(*db);
    {
        // Scoped so this window is destroyed before the second one is opened.
        Window win(*db, TsrCar::Mode::Picker);
        // Picker mode shows the take button BitBtn4 and hides BitBtn3.
        QVERIFY(child<QPushButton>(win.w, "BitBtn4")->isVisible());
        QVERIFY(!child<QPushButton>(win.w, "BitBtn3")->isVisible());
        // Rejecting closes the dialog without a choice, so chosenCar stays empty.
        QMetaObject::invokeMethod(&win.w, "reject");
        QVERIFY(!win.w.chosenCar());
    }
    Window win(*db, TsrCar::Mode::Picker);
    // Taking the current car accepts the dialog and hands back the stored car with its normalised
    // number.
    click(win.w, "BitBtn4");
    QCOMPARE(win.w.result(), int(QDialog::Accepted));
    QVERIFY(win.w.chosenCar());
    QCOMPARE(win.w.chosenCar()->regNo, QString("СА1234АВ"));
    QCOMPARE(win.w.chosenCar()->ownerName, QString("Иван Петров"));
}

void TestCarRegister::allCarsGroupsAndSavesEngineData() {
    TestEnvironment env;
    auto db = env.newDatabase();
    Catalogue catalogue(*db);
    const qint64 audi = addBrand(*db, "Audi");
    addModification(*db, audi, addModel(*db, audi, "A4"), "1.8 T");
    TfrmAllCars w(*db);
    // The tree's model is a QStandardItemModel: brands at the top, models under them, catalogue
    // rows under each model.
    QStandardItemModel* model = w.model();
    QCOMPARE(model->rowCount(), 2); // Audi, VW
    QCOMPARE(model->item(0)->text(), QString("Audi"));
    QStandardItem* vw = model->item(1);
    QCOMPARE(vw->rowCount(), 1); // Golf; Passat has no catalogue rows
    // A brand's child row carries the model name in column 1, while the column-0 item holds that
    // model's catalogue rows.
    QCOMPARE(vw->child(0, 1)->text(), QString("Golf"));
    QStandardItem* golf = vw->child(0, 0);
    QCOMPARE(golf->rowCount(), 2);
    golf->child(1, 6)->setText("81"); // kW of the second row
    // Changing the item's text writes to car_modifications at once, with no save step.
    QCOMPARE(db->scalar("SELECT kw FROM car_modifications WHERE engine = 'BKC'").toString(),
             QString("81"));
    QVERIFY(!golf->child(1, 2)->isEditable()); // the modification is not changed here
    // expandFocused opens the current brand and its model beneath; collapseFocused closes the
    // brand again.
    w.tree()->setCurrentIndex(vw->index());
    w.expandFocused();
    QVERIFY(w.tree()->isExpanded(golf->index()));
    w.collapseFocused();
    QVERIFY(!w.tree()->isExpanded(vw->index()));
}

void TestCarRegister::brandsListDiscardsAnEditLeftOpen() {
    TestEnvironment env;
    auto db = env.newDatabase();
    addBrand(*db, "VW");
    addBrand(*db, "Audi");
    TfrmArtsMarks w(*db);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* grid = child<QTableView>(w, "grMarka");
    // Audi is current although VW was added first, so the grid lists brands by name.
    QCOMPARE(grid->currentIndex().data().toString(), QString("Audi"));
    // setData only leaves an edit pending in the SQL model; closing the window has to discard it.
    grid->model()->setData(grid->currentIndex(), "Ауди");
    QMetaObject::invokeMethod(&w, "reject");
    // Nothing is left pending that a later submit could still write.
    QVERIFY(qobject_cast<QSqlTableModel*>(grid->model())->submitAll());
    // Still the two original brands, and the old name survives.
    QCOMPARE(db->scalar("SELECT count(*) FROM marka WHERE Marka = 'Audi'").toInt(), 1);
    QCOMPARE(db->scalar("SELECT count(*) FROM marka").toInt(), 2);
}

// QTEST_MAIN supplies main() for this test class; the .moc include is needed because a Q_OBJECT
// class is defined in this .cpp file.
QTEST_MAIN(TestCarRegister)
#include "test_car_register.moc"
