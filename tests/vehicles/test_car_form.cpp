/*
 * Drives the car register window, TsrCar, and the engine field of the order and inspection windows
 * with simulated keys against a fresh database from TestEnvironment. Each widget test shows the
 * window, waits until it is exposed and makes it active so that focus and Tab work, presses Add or
 * Edit, and looks up fields by object name through testing::child. typeAndLeave is the common way
 * into a pick field: it replaces the combo's text and leaves it with Tab, which is when the form
 * reacts by filling the dependent picks or asking a question. Questions go to the environment's
 * responder, whose record shows whether any were asked. Direct calls to productionYearProblem,
 * checkCar and checkNewOrder check that the car and order forms refuse the same years.
 */
#include "orders/new_order_window.h"
#include "orders/order_registration.h"
#include "support/builders.h"
#include "support/test_environment.h"
#include "support/widget_access.h"
#include "vehicles/car_register.h"
#include "vehicles/car_register_window.h"
#include "vehicles/inspection_dialog.h"
#include "vehicles/vehicle_catalogue.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

using testing::child;
using testing::click;
using testing::TestEnvironment;

// The car register's form as a user works it with the keyboard.
class TestCarForm : public QObject {
    Q_OBJECT

    static void typeAndLeave(QComboBox* field, const QString& text) {
        // The form reacts when a field is left, so the field must really hold focus before Tab;
        // QTRY_VERIFY waits for the focus event to arrive.
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        // Selecting all and then inserting replaces the whole text in one edit, as typing over it
        // would.
        field->lineEdit()->selectAll();
        field->lineEdit()->insert(text);
        QTest::keyClick(field, Qt::Key_Tab);
    }

private Q_SLOTS:
    void tabRunsDownTheForm() {
        TestEnvironment env;
        auto db = env.newDatabase();
        TsrCar w(*db, TsrCar::Mode::Register);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QApplication::setActiveWindow(&w);
        // Add puts the form into entry and puts the cursor in the registration number field.
        click(w, "btnAdd");
        QTRY_VERIFY(child<QLineEdit>(w, "eRegNo")->hasFocus());
        QStringList order;
        // Round the whole panel: after the buttons Tab comes back to the first field.
        for (int i = 0; i < 17; ++i) {
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(focus);
            // A pick field's line edit stands for its field.
            if (qobject_cast<QComboBox*>(focus->parentWidget()))
                focus = focus->parentWidget();
            order << focus->objectName();
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        QCOMPARE(order,
                 QStringList({"eRegNo", "eClientName", "btnFirms", "eClientAdres", "eClientPhone",
                              "eMarka", "eModels", "eModification", "ePeriod", "eEngine", "eKW",
                              "eCCM", "eYear", "eCouppe", "btnRec", "btnCancel", "eRegNo"}));
    }

    void tabbingRoundAFilledFormKeepsEveryField_data() {
        QTest::addColumn<bool>("registered");
        QTest::newRow("a new car typed in") << false;
        QTest::newRow("a registered car edited") << true;
    }
    void tabbingRoundAFilledFormKeepsEveryField() {
        // One row loads a saved car through Edit and the other types the same car in by hand; both
        // must end with the same texts.
        QFETCH(bool, registered);
        TestEnvironment env;
        auto db = env.newDatabase();
        builders::catalogueEntry(*db);
        vehicles::Car car = builders::completeCar();
        // These values give the modification, period, power and volume fields something to hold,
        // checked below against the picks.
        car.modify = "1.9 TDI";
        car.period = "1997-2003";
        car.kw = "66";
        car.ccm = "1896";
        if (registered)
            builders::car(*db, car);
        TsrCar w(*db, TsrCar::Mode::Register);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QApplication::setActiveWindow(&w);
        if (registered) {
            auto* grid = child<QTableView>(w, "Grid");
            grid->setCurrentIndex(grid->model()->index(0, 0));
            click(w, "btnEdit");
        } else {
            click(w, "btnAdd");
            typeAndLeave(child<QComboBox>(w, "eMarka"), car.marka);
            typeAndLeave(child<QComboBox>(w, "eModels"), car.model);
            typeAndLeave(child<QComboBox>(w, "eModification"), car.modify);
            typeAndLeave(child<QComboBox>(w, "ePeriod"), car.period);
            // The kW and ccm fields are filled by leaving the engine field, so they are not set by
            // hand.
            typeAndLeave(child<QComboBox>(w, "eEngine"), car.engine); // fills kW and ccm
            const std::pair<const char*, QString> typed[] = {{"eRegNo", car.regNo},
                                                             {"eClientName", car.ownerName},
                                                             {"eClientAdres", car.ownerAddress},
                                                             {"eClientPhone", car.ownerPhone},
                                                             {"eYear", car.yearMade},
                                                             {"eCouppe", car.couppe}};
            // Plain line edits are set directly, because no reaction depends on leaving them.
            for (const auto& [name, text] : typed)
                child<QLineEdit>(w, name)->setText(text);
        }
        const char* const fields[] = {"eRegNo",  "eClientName", "eClientAdres",  "eClientPhone",
                                      "eMarka",  "eModels",     "eModification", "ePeriod",
                                      "eEngine", "eKW",         "eCCM",          "eYear",
                                      "eCouppe"};
        auto formTexts = [&] {
            QStringList texts;
            for (const char* name : fields) {
                QWidget* field = child<QWidget>(w, name);
                if (auto* pick = qobject_cast<QComboBox*>(field))
                    texts << pick->currentText();
                else
                    texts << static_cast<QLineEdit*>(field)->text();
            }
            return texts;
        };
        const QStringList filled = formTexts();
        // Each field must be filled, and a failure names the empty one.
        for (int i = 0; i < filled.size(); ++i)
            QVERIFY2(!filled[i].isEmpty(), fields[i]);
        // Positions 4 to 10 run from the brand to the volume, the chain of fields that feed one
        // another.
        QCOMPARE(filled.mid(4, 7), QStringList({car.marka, car.model, car.modify, car.period,
                                                car.engine, car.kw, car.ccm}));

        auto* first = child<QLineEdit>(w, "eRegNo");
        first->setFocus();
        QTRY_VERIFY(first->hasFocus());
        // Twice round the panel, every field left with Tab as it was found.
        for (int i = 0; i < 32; ++i) {
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(focus);
            // Names the widget for the failure message; the unnamed inner line edit of a combo is
            // reported under its combo's name.
            const QString at = focus->objectName().isEmpty() && focus->parentWidget()
                                   ? focus->parentWidget()->objectName()
                                   : focus->objectName();
            QTest::keyClick(focus, Qt::Key_Tab);
            QVERIFY2(formTexts() == filled,
                     qPrintable("after leaving " + at + ": " + formTexts().join(" | ")));
        }
        // Passing over a filled form must not raise any question, such as one about adding an
        // unknown entry.
        QCOMPARE(env.responder().questions, QStringList());
    }

    void passingThroughThePeriodKeepsEngineAndPower() {
        TestEnvironment env;
        auto db = env.newDatabase();
        const qint64 vw = vehicles::addBrand(*db, "VW");
        const qint64 golf = vehicles::addModel(*db, vw, "Golf");
        // A catalogue row with engine, power and volume lets the chosen period fill them.
        db->exec("INSERT INTO car_modifications (idMarka, idModel, Modification, period, engine, "
                 "kw, ccm) VALUES (:b, :m, '1.9 TDI', '1997-2003', 'AGR', '66', '1896')",
                 {{"b", vw}, {"m", golf}});
        TsrCar w(*db, TsrCar::Mode::Register);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QApplication::setActiveWindow(&w);
        click(w, "btnAdd");
        auto* period = child<QComboBox>(w, "ePeriod");
        auto* engine = child<QComboBox>(w, "eEngine");
        typeAndLeave(child<QComboBox>(w, "eMarka"), "VW");
        typeAndLeave(child<QComboBox>(w, "eModels"), "Golf");
        typeAndLeave(child<QComboBox>(w, "eModification"), "1.9 TDI");
        typeAndLeave(period, "1997-2003");
        // Leaving the period has put the one engine of that row into the engine field.
        QCOMPARE(engine->currentText(), QString("AGR"));
        engine->setFocus();
        QTRY_VERIFY(engine->hasFocus());
        // Leaving the engine fills the power field.
        QTest::keyClick(engine, Qt::Key_Tab);
        QCOMPARE(child<QLineEdit>(w, "eKW")->text(), QString("66"));
        // The user corrects the engine by hand, then passes back through the period.
        engine->setEditText("AGR-X");
        period->setFocus();
        QTRY_VERIFY(period->hasFocus());
        QTest::keyClick(period, Qt::Key_Tab);
        QCOMPARE(engine->currentText(), QString("AGR-X"));
        QCOMPARE(child<QLineEdit>(w, "eKW")->text(), QString("66"));
        QCOMPARE(child<QLineEdit>(w, "eCCM")->text(), QString("1896"));

        // A changed period still offers its own engines.
        typeAndLeave(period, "2004-2008");
        QCOMPARE(child<QLineEdit>(w, "eKW")->text(), QString());
    }

    // An engine is called as the maker calls it: "1.6 TDI" once became "16TDI".
    void engineFieldKeepsWhatAnEngineIsCalled_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // Every case runs in all three windows, so the engine field is held to the same rule in
        // each.
        for (const char* window : {"car", "order", "inspection"}) {
            QTest::addRow("%s: dot and blank", window) << window << "1.6 TDI"
                                                       << "1.6 TDI";
            QTest::addRow("%s: small letters", window) << window << "2.0 HDi"
                                                       << "2.0 HDi";
            QTest::addRow("%s: code in brackets", window) << window << "1.9 TDI (AXR)"
                                                          << "1.9 TDI (AXR)";
            QTest::addRow("%s: engine number", window) << window << "AGR-123456"
                                                       << "AGR-123456";
            // The semicolon and asterisk are refused as they are typed; letters, digits, dots,
            // blanks, brackets and dashes stay.
            QTest::addRow("%s: no stray marks", window) << window << "1.6;TDI*"
                                                        << "1.6TDI";
        }
    }

    void engineFieldKeepsWhatAnEngineIsCalled() {
        QFETCH(QString, window);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        TestEnvironment env;
        auto db = env.newDatabase();
        const shell::Session session = builders::session(*db);
        std::unique_ptr<QWidget> w;
        if (window == "car")
            w = std::make_unique<TsrCar>(*db, TsrCar::Mode::Register);
        else if (window == "order") {
            // With an order already present, the new order window opens without asking for a start
            // number.
            builders::order(*db, {.id = 1}); // no start number to ask for
            w = std::make_unique<TsrPor>(*db);
        } else
            w = std::make_unique<TfrmAddGTP>(*db, session);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QApplication::setActiveWindow(w.get());
        // Only the car register needs Add; the other windows open ready for entry.
        if (window == "car")
            click(*w, "btnAdd");
        auto* engine = child<QComboBox>(*w, "eEngine");
        engine->setFocus();
        QTRY_VERIFY(engine->hasFocus());
        // Keys go to the inner line edit one at a time, so each passes through the field's filter
        // as a user's would.
        QTest::keyClicks(engine->lineEdit(), typed);
        QCOMPARE(engine->currentText(), kept);
    }

    void refusedBrandKeepsTheModelsOfTheBrandBefore() {
        TestEnvironment env;
        auto db = env.newDatabase();
        const qint64 vw = vehicles::addBrand(*db, "VW");
        vehicles::addModel(*db, vw, "Golf");
        vehicles::addModel(*db, vw, "Passat");
        TsrCar w(*db, TsrCar::Mode::Register);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QApplication::setActiveWindow(&w);
        click(w, "btnAdd");
        auto* brand = child<QComboBox>(w, "eMarka");
        auto* model = child<QComboBox>(w, "eModels");
        typeAndLeave(brand, "VW");
        QCOMPARE(model->count(), 2);
        // An unknown brand raises one question; the responder answers No, so the brand field is
        // emptied.
        typeAndLeave(brand, "Фолксваген"); // unknown: the question is answered No
        QCOMPARE(env.responder().questions.size(), 1);
        QVERIFY(brand->currentText().isEmpty());
        // The models of the brand chosen before stay offered, and no brand was added to the
        // catalogue.
        QCOMPARE(model->count(), 2);
        QCOMPARE(vehicles::brands(*db).size(), 1);
    }

    void productionYearHasASensibleRange_data() {
        QTest::addColumn<QString>("year");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("an old car") << "1965" << true;
        QTest::newRow("this year") << "2026" << true;
        QTest::newRow("next year's model") << "2027" << true;
        QTest::newRow("five years ahead") << "2031" << false;
        QTest::newRow("before cars were common") << "1899" << false;
        QTest::newRow("not a year") << "20a1" << false;
        QTest::newRow("two digits") << "01" << false;
    }
    void productionYearHasASensibleRange() {
        QFETCH(QString, year);
        QFETCH(bool, accepted);
        // The current year is passed in as 2026, so years from 1900 to 2027 pass. Five years
        // ahead, 1899, a year with a letter and a two-digit year are all refused with the same
        // message.
        const auto problem = vehicles::productionYearProblem(year, 2026);
        QCOMPARE(!problem.has_value(), accepted);
        if (problem)
            QCOMPARE(*problem, QString("Годината на производство трябва да е между 1900 и 2027!"));
    }

    void carAndOrderRefuseTheSameYears() {
        TestEnvironment env;
        auto db = env.newDatabase();
        // checkCar and checkNewOrder are not given a year, so the cases are set relative to the
        // real current year.
        const int thisYear = QDate::currentDate().year();
        for (const auto& [year, accepted] :
             {std::pair{thisYear, true}, {thisYear + 1, true}, {thisYear + 5, false}}) {
            vehicles::Car car = builders::completeCar();
            car.yearMade = QString::number(year);
            orders::NewOrder order = builders::completeOrder();
            order.year = QString::number(year);
            if (accepted) {
                // No result means no problem in either form.
                QVERIFY(!vehicles::checkCar(*db, car));
                QVERIFY(!orders::checkNewOrder(order));
                continue;
            }
            // A refused year points at the year field in each form's own field list.
            QCOMPARE(vehicles::checkCar(*db, car)->field, vehicles::CarField::Year);
            QCOMPARE(orders::checkNewOrder(order)->field, orders::OrderField::Year);
        }
    }
};

QTEST_MAIN(TestCarForm)
#include "test_car_form.moc"
