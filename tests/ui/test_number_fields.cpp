#include "ui/named_widgets.h"

#include <QLineEdit>
#include <QTest>
#include <QToolTip>
#include <functional>

using MakeField = std::function<QLineEdit*(QWidget*)>;
Q_DECLARE_METATYPE(MakeField)

// Number fields take what their pattern allows; where no minus is allowed, typing one shows
// why instead of turning "-10" into 10 without a word.
class TestNumberFields : public QObject {
    Q_OBJECT

private Q_SLOTS:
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
        QTest::newRow("amount keeps two decimals")
            << MakeField([](QWidget* p) { return ui::amountEdit(p, "a", true); }) << "1 234,567"
            << "1 234,56" << QString();
        QTest::newRow("number without sign")
            << MakeField([](QWidget* p) { return ui::numberEdit(p, "n", "[0-9]{0,3}"); }) << "-12"
            << "12" << valueNote;
        QTest::newRow("number with sign")
            << MakeField([](QWidget* p) { return ui::numberEdit(p, "n", "-?[0-9]{0,3}"); }) << "-12"
            << "-12" << QString();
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
        QWidget window;
        QLineEdit* edit = make(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QToolTip::hideText();
        edit->setFocus();
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), text);
        if (note.isEmpty()) {
            QVERIFY2(!QToolTip::isVisible(), qPrintable(QToolTip::text()));
        } else {
            QVERIFY(QToolTip::isVisible());
            QCOMPARE(QToolTip::text(), note);
        }
        QCOMPARE(edit->findChildren<QObject*>("minusNote").size(), note.isEmpty() ? 0 : 1);
    }
};

QTEST_MAIN(TestNumberFields)
#include "test_number_fields.moc"
