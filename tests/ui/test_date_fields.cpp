/*
 * Drives date fields with real key events in a shown window. typeOver focuses a QDateEdit, selects
 * its whole text, types over it and presses Tab. The tests then check either the date taken, or
 * that a malformed date was refused with a tooltip note while the field kept its old date and the
 * focus. The TsrDate tests do the same inside the date dialog, on a database from TestEnvironment,
 * and check that Return or OK books only a readable date.
 */
#include "finance/date_dialog.h"
#include "support/test_environment.h"
#include "ui/named_widgets.h"
#include "ui/optional_date_edit.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

// Typing a whole date over the date a field shows, as people do: select it, type the new one.
class TestDateFields : public QObject {
    Q_OBJECT
private slots:
    void aWholeDateTypedOverASelectionIsTaken_data();
    void aWholeDateTypedOverASelectionIsTaken();
    void theDateDialogBooksTheTypedDate();
    void aTextThatIsNoDateIsRefusedAtTheField_data();
    void aTextThatIsNoDateIsRefusedAtTheField();
    void theDateDialogRefusesAnUnreadableDate();
    void aDateIsTypedIntoABlankOptionalField();
    void aClickOnOkAfterARefusedDateBooksNothing();

private:
    // Follows the user's order of focus, select all, type and Tab; the caller must have shown the
    // window first.
    static void typeOver(QDateEdit* edit, const QString& text);
};

void TestDateFields::typeOver(QDateEdit* edit, const QString& text) {
    // Focus and key events reach only the active window, so the edit's window is activated first;
    // QTRY_VERIFY then waits, because focus arrives through the event loop.
    QApplication::setActiveWindow(edit->window());
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    // Selecting the whole text of the inner line edit makes the typed characters replace the shown
    // date as a whole.
    edit->findChild<QLineEdit*>()->selectAll();
    QTest::keyClicks(edit, text);
    QCOMPARE(edit->findChild<QLineEdit*>()->text(), text); // the user sees what he types
    // Leaving by Tab is when the field takes or refuses the text, so the window needs a second
    // widget to take the focus.
    QTest::keyClick(edit, Qt::Key_Tab);
}

void TestDateFields::aWholeDateTypedOverASelectionIsTaken_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QDate>("shown");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("expected");
    const QDate dec13(2026, 12, 13);
    // Each of the four cases is added once per kind, giving eight rows named like "plain: another
    // month".
    for (const QString kind : {QStringLiteral("plain"), QStringLiteral("optional")}) {
        // The lambda returns a pointer because a lambda's deduced return type would drop the
        // reference that newRow returns, and the rows below then stream into *row(...).
        const auto row = [&](const char* name) {
            return &QTest::newRow(qPrintable(kind + QLatin1String(": ") + QLatin1String(name)));
        };
        *row("a day with a leading zero")
            << kind << dec13 << QStringLiteral("05.12.2026") << QDate(2026, 12, 5);
        *row("another month") << kind << dec13 << QStringLiteral("01.11.2026")
                              << QDate(2026, 11, 1);
        *row("another year") << kind << dec13 << QStringLiteral("31.01.2025") << QDate(2025, 1, 31);
        *row("a day without a zero")
            << kind << dec13 << QStringLiteral("27.10.2026") << QDate(2026, 10, 27);
    }
}

void TestDateFields::aWholeDateTypedOverASelectionIsTaken() {
    QFETCH(QString, kind);
    QFETCH(QDate, shown);
    QFETCH(QString, typed);
    QFETCH(QDate, expected);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    QDateEdit* edit = kind == QLatin1String("plain") ? ui::namedDateEdit(&window, "Date")
                                                     : new ui::OptionalDateEdit(&window);
    layout->addWidget(edit);
    layout->addWidget(new QLineEdit(&window)); // where Tab goes
    // Every typed date differs from 13.12.2026 in at least one part, so a field that kept its old
    // date fails each row.
    edit->setDate(shown);
    window.show();
    // Waiting until the window is exposed ensures it can take focus before typing starts.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    typeOver(edit, typed);
    QCOMPARE(edit->date(), expected);
}

void TestDateFields::theDateDialogBooksTheTypedDate() {
    // Found broken: "13.12.2026" selected and "05.12.2026" typed left today's date.
    testing::TestEnvironment env;
    auto db = env.newDatabase();
    TsrDate dialog(*db);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* box = dialog.findChild<QDateEdit*>(QStringLiteral("DateBox"));
    QVERIFY(box);
    const QDate today = QDate::currentDate();
    // Nine days back when that day of the month is single-digit, so the typed text starts with a
    // zero; otherwise yesterday. On the 13th, for example, nine days back is the 4th, but on the
    // 20th it is the 11th, so the 19th is used; either way the date differs from today's.
    const QDate wanted = today.addDays(-9).day() < 10 ? today.addDays(-9) : today.addDays(-1);
    QApplication::setActiveWindow(&dialog);
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    box->findChild<QLineEdit*>()->selectAll();
    QTest::keyClicks(box, wanted.toString(QStringLiteral("dd.MM.yyyy")));
    // Return triggers the dialog's default button; Accepted means it closed on the typed date.
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.date(), wanted);
    // No message box was raised along the way.
    QVERIFY(env.responder().messages.isEmpty());
}

void TestDateFields::aTextThatIsNoDateIsRefusedAtTheField_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("note");
    // Three refusals: a day the month lacks, a text with too few parts, and a real date below the
    // range set on the field.
    QTest::newRow("no such day") << QStringLiteral("31.02.2026")
                                 << QStringLiteral("„Падеж“: „31.02.2026“ не е дата. "
                                                   "Въведете датата като дд.мм.гггг.");
    QTest::newRow("no month") << QStringLiteral("05.2026")
                              << QStringLiteral("„Падеж“: „05.2026“ не е дата. "
                                                "Въведете датата като дд.мм.гггг.");
    // This is a real date, so the expected note names the field's range instead of calling the
    // text no date.
    QTest::newRow("before the field's first date")
        << QStringLiteral("01.01.1899")
        << QStringLiteral("„Падеж“: датата трябва да е от 01.01.1900 до 31.12.2099.");
}

void TestDateFields::aTextThatIsNoDateIsRefusedAtTheField() {
    QFETCH(QString, typed);
    QFETCH(QString, note);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // The label is the edit's buddy, and each expected note quotes the label's text without its
    // colon.
    auto* label = new QLabel(QStringLiteral("Падеж:"), &window);
    QDateEdit* edit = ui::namedDateEdit(&window, "Due");
    // This range is what the third data row falls below.
    edit->setDateRange(QDate(1900, 1, 1), QDate(2099, 12, 31));
    label->setBuddy(edit);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(new QLineEdit(&window));
    edit->setDate(QDate(2026, 12, 13));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    typeOver(edit, typed);
    // After the refusal, the date is unchanged, the focus stays on the field and the old date is
    // shown again.
    QCOMPARE(edit->date(), QDate(2026, 12, 13));
    QVERIFY(edit->hasFocus()); // Tab did not take the user past the refused date
    QCOMPARE(edit->findChild<QLineEdit*>()->text(), QStringLiteral("13.12.2026"));
    // The refusal appears as a tooltip; it is hidden at the end so the next test starts without
    // one.
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), note);
    QToolTip::hideText();
}

void TestDateFields::theDateDialogRefusesAnUnreadableDate() {
    testing::TestEnvironment env;
    auto db = env.newDatabase();
    TsrDate dialog(*db);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* box = dialog.findChild<QDateEdit*>(QStringLiteral("DateBox"));
    QApplication::setActiveWindow(&dialog);
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    box->findChild<QLineEdit*>()->selectAll();
    // No month has a 32nd day, so Return must not accept.
    QTest::keyClicks(box, QStringLiteral("32.12.2026"));
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(dialog.isVisible()); // Enter did not book on the date shown before
    // result() still holds its initial Rejected value, because the dialog never closed.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(QToolTip::isVisible());
    // Only the first sentence of the note is compared.
    QVERIFY(QToolTip::text().startsWith(QStringLiteral("„Дата“: „32.12.2026“ не е дата.")));
    QToolTip::hideText();
}

void TestDateFields::aDateIsTypedIntoABlankOptionalField() {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new ui::OptionalDateEdit(&window);
    layout->addWidget(edit);
    layout->addWidget(new QLineEdit(&window));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The optional field starts blank, with no value.
    QVERIFY(!edit->value());
    QApplication::setActiveWindow(&window);
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    // A short form, one-digit day and month with a two-digit year, is expected to read as 5
    // January 2027.
    QTest::keyClicks(edit, QStringLiteral("5.1.27"));
    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(edit->value(), std::optional<QDate>(QDate(2027, 1, 5)));
}

// The click on OK that takes the focus from a refused date does not book the date kept; the
// user sees the note and confirms the kept date with a second OK.
void TestDateFields::aClickOnOkAfterARefusedDateBooksNothing() {
    testing::TestEnvironment env;
    auto db = env.newDatabase();
    TsrDate dialog(*db);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* box = dialog.findChild<QDateEdit*>(QStringLiteral("DateBox"));
    // BitBtn1 is the dialog's OK button.
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("BitBtn1"));
    QApplication::setActiveWindow(&dialog);
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    box->findChild<QLineEdit*>()->selectAll();
    QTest::keyClicks(box, QStringLiteral("31.02.2026"));
    // The click takes the focus from the field, which refuses 31.02.2026, and the dialog stays
    // open instead of accepting the date it still holds.
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // The note is hidden before the second click.
    QToolTip::hideText();
    // The field now holds its kept date, and this OK accepts it.
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The kept date is today's, the date the dialog started with.
    QCOMPARE(dialog.date(), QDate::currentDate());
}

QTEST_MAIN(TestDateFields)
#include "test_date_fields.moc"
