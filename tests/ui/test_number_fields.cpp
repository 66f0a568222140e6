/*
 * Checks that the ui helpers' number fields filter what is typed and explain each refusal in a
 * tooltip at the field. Each data-driven test pairs a _data method that builds rows with a body
 * that fetches one row, builds the field inside a throwaway window, shows it and waits until it is
 * exposed so tooltips can appear, and types with simulated keys. The body then compares the
 * field's text or value and the tooltip. Line-edit factories travel through the data table as
 * std::function values. The last test sends message boxes to a scripted responder and checks range
 * refusals by the texts it recorded.
 */
#include "store/currency.h"
#include "support/scripted_responder.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"

#include <QDoubleSpinBox>

#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>
#include <QToolTip>
#include <functional>

using MakeField = std::function<QLineEdit*(QWidget*)>;
// Registers the factory type with Qt's meta-type system; without it QTest::addColumn and QFETCH
// could not carry the factories in a data column.
Q_DECLARE_METATYPE(MakeField)

// Number fields take what their pattern allows; where no minus is allowed, typing one shows
// why instead of turning "-10" into 10 without a word.
class TestNumberFields : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a factory, the keys typed, the text the field must end with and the tooltip
    // expected. amountEdit rows expect the amount message and numberEdit rows the general value
    // message.
    void minusIsTakenOrRefusedVisibly_data() {
        QTest::addColumn<MakeField>("make");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("note"); // empty: no note may show
        const QString amountNote = QStringLiteral("Сумата не може да бъде отрицателна.");
        const QString valueNote = QStringLiteral("Стойността не може да бъде отрицателна.");
        QTest::newRow("amount without sign")
            << MakeField([](QWidget* p) { return ui::amountEdit(p, "a", false); }) << "-10,5"
            << "10,5" << amountNote;
        QTest::newRow("amount with sign")
            << MakeField([](QWidget* p) { return ui::amountEdit(p, "a", true); }) << "-10,5"
            << "-10,5" << QString();
        // The blank is taken as a thousands separator, while the third decimal digit is refused,
        // so the text stops at two decimals.
        QTest::newRow("amount keeps two decimals")
            << MakeField([](QWidget* p) { return ui::amountEdit(p, "a", true); }) << "1 234,567"
            << "1 234,56" << QString();
        // The pattern has no minus, so the minus key is refused with a note while the digits after
        // it are still taken.
        QTest::newRow("number without sign")
            << MakeField([](QWidget* p) { return ui::numberEdit(p, "n", "[0-9]{0,3}"); }) << "-12"
            << "12" << valueNote;
        QTest::newRow("number with sign")
            << MakeField([](QWidget* p) { return ui::numberEdit(p, "n", "-?[0-9]{0,3}"); }) << "-12"
            << "-12" << QString();
        // refuseMinus is applied after amountEdit has already set up its own refusal, so the
        // expected tooltip is the replacement text, not the amount message.
        QTest::newRow("a precise note replaces the general one")
            << MakeField([](QWidget* p) {
                   QLineEdit* e = ui::amountEdit(p, "a", false);
                   ui::refuseMinus(e, QStringLiteral("Таксата не може да бъде отрицателна."));
                   return e;
               })
            << "-3"
            << "3"
            << "Таксата не може да бъде отрицателна.";
    }

    void minusIsTakenOrRefusedVisibly() {
        QFETCH(MakeField, make);
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(QString, note);
        // The field needs a shown, exposed top-level window; a tooltip cannot become visible over
        // a hidden widget.
        QWidget window;
        QLineEdit* edit = make(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Clears any tooltip left over from an earlier row, so the visibility check below reflects
        // only this row's typing.
        QToolTip::hideText();
        edit->setFocus();
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), text);
        if (note.isEmpty()) {
            // On failure the message shows the text of the tooltip that should not be there.
            QVERIFY2(!QToolTip::isVisible(), qPrintable(QToolTip::text()));
        } else {
            QVERIFY(QToolTip::isVisible());
            QCOMPARE(QToolTip::text(), note);
        }
        // A refusal is also kept as exactly one child named "minusNote". In the precise-note row a
        // count of one means refuseMinus replaced the note rather than adding a second.
        QCOMPARE(edit->findChildren<QObject*>("minusNote").size(), note.isEmpty() ? 0 : 1);
    }

    // An amount in a spin box reads as every other amount and takes nothing beyond its range;
    // what it refuses it says at the field.
    void spinBoxAmountsReadAlikeAndStayInRange_data() {
        // Rows give the keys typed into the box, the value it must hold afterwards and the tooltip
        // expected.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("note");
        // The bounds are printed with a blank thousands separator and must match the range passed
        // to moneySpinBox below.
        const QString range = QStringLiteral("Сумата трябва да е между 0 и 1 000 000 лв.!");
        // Both a point and a comma are read as the decimal separator.
        QTest::newRow("decimal point") << "1234.5" << 1234.5 << QString();
        QTest::newRow("decimal comma, blanks") << "12 345,25" << 12345.25 << QString();
        QTest::newRow("minus refused")
            << "-15" << 15.0 << QStringLiteral("Сумата не може да бъде отрицателна.");
        // After 123456, a seventh digit would make 1234567, beyond 1 000 000, so it and the eighth
        // are refused and the range note shows.
        QTest::newRow("no digit beyond the ceiling") << "12345678" << 123456.0 << range;
        // The third decimal is dropped, not rounded: 2,505 gives 2.5, not 2.51.
        QTest::newRow("third decimal dropped") << "2,505" << 2.5 << QString();
    }

    void spinBoxAmountsReadAlikeAndStayInRange() {
        QFETCH(QString, typed);
        QFETCH(double, value);
        QFETCH(QString, note);
        QWidget window;
        QDoubleSpinBox* box = ui::moneySpinBox(&window, "price", 0, 1'000'000, store::kLeva);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QToolTip::hideText();
        box->setFocus();
        // Selecting first makes the typed text replace the box's starting value instead of being
        // inserted into it.
        box->selectAll();
        QTest::keyClicks(box, typed);
        QCOMPARE(box->value(), value);
        if (note.isEmpty()) {
            QVERIFY2(!QToolTip::isVisible(), qPrintable(QToolTip::text()));
        } else {
            QVERIFY(QToolTip::isVisible());
            QCOMPARE(QToolTip::text(), note);
        }
    }

    void spinBoxShowsThousandsAndTheSuffix() {
        QWidget window;
        // The minimum of -100 lets the box show negative values for the second check.
        QDoubleSpinBox* box = ui::moneySpinBox(&window, "p", -100, 10000, store::kLeva);
        // setSuffix replaces whatever suffix moneySpinBox set, so the expected texts end in " %".
        box->setSuffix(QStringLiteral(" %"));
        box->setValue(1234.5);
        // 1234.5 is shown with a blank between thousands, a comma and two decimals.
        QCOMPARE(box->text(), QStringLiteral("1 234,50 %"));
        box->setValue(-12.25);
        QCOMPARE(box->text(), QStringLiteral("-12,25 %"));
    }

    // Fees, pay and prices are refused beyond what a workshop has, with the range in the
    // message and the cursor back in the field.
    void amountsBeyondTheirRangeAreRefusedWithTheRange() {
        // The responder records message texts instead of opening modal boxes. The scope guard
        // clears the global hook even when a failed check returns early, so later tests never
        // reach the destroyed responder.
        testing::ScriptedResponder responder;
        ui::setResponder(&responder);
        const auto restore = qScopeGuard([] { ui::setResponder(nullptr); });
        QWidget window;
        QLineEdit* edit = ui::amountEdit(&window, "fee", true);
        window.show();
        // One hundredth above the upper bound must already be refused.
        edit->setText("10 000,01");
        QVERIFY(!ui::amountWithin(&window, edit, 0, 10000, store::kLeva));
        edit->setText("-0,5");
        // The lower bound here is negative, and the message prints both bounds with the same
        // formatting: -0,25 and 12,50.
        QVERIFY(!ui::amountWithin(&window, edit, -0.25, 12.5, store::kLeva));
        QCOMPARE(responder.texts(), QStringList({"Сумата трябва да е между 0 и 10 000 лв.!",
                                                 "Сумата трябва да е между -0,25 и 12,50 лв.!"}));
        // After a refusal the whole text is selected, so the user can retype it at once.
        QCOMPARE(edit->selectedText(), QStringLiteral("-0,5"));
        edit->setText("10 000");
        // The bounds are inclusive: a value equal to the upper bound passes without a message.
        QVERIFY(ui::amountWithin(&window, edit, 0, 10000, store::kLeva));
        edit->clear(); // nothing typed is nothing charged
        QVERIFY(ui::amountWithin(&window, edit, 0, 10000, store::kLeva));
        // Accepted values add no message, so only the two refusals were recorded.
        QCOMPARE(responder.texts().size(), 2);
    }
};

QTEST_MAIN(TestNumberFields)
#include "test_number_fields.moc"
