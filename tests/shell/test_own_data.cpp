/*
 * Qt Test cases for the business's own data: the order and trimming of checkOwnData, storage as
 * one row in myinfo, and the TfrmMyInfo dialog. The dialog tests cover error messages and focus,
 * digit-only tax numbers, the close and cancel rules, and the VAT registration answer, which is
 * shared between workstations and carried over once from per-user settings. The helpers map each
 * OwnDataField to its struct member and to its line edit's object name, so the same data rows
 * drive both the pure checks and the dialog. Fields are walked as integers from 0 to
 * ServicePhones, so the enum order is the check order and the order of the helper table.
 */
#include "shell/own_data.h"
#include "shell/own_data_dialog.h"
#include "shell/user_settings.h"
#include "store/database.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using shell::OwnData;
using shell::OwnDataField;
using testing::TestEnvironment;

// This lets OwnDataField be a QTest data column.
Q_DECLARE_METATYPE(shell::OwnDataField)

namespace {

// These values pass every check: a 10-digit tax number and a 9-digit BULSTAT. The quotes in the
// address and service name make sure they are stored as text.
OwnData validData() {
    return {"Автосервиз Иванов ЕООД",   "1234567890",  "123456789",
            "гр. София, ул. \"Цар\" 1", "Иван Иванов", "Сервиз 'Иванов'",
            "гр. София, кв. Лозенец",   "02 123 456"};
}

// Returns a reference, so callers can set or clear a field in place. A value outside the enum
// falls back to the name.
QString& fieldOf(OwnData& d, OwnDataField field) {
    switch (field) {
    case OwnDataField::Name:
        return d.name;
    case OwnDataField::TaxNumber:
        return d.taxNumber;
    case OwnDataField::Bulstat:
        return d.bulstat;
    case OwnDataField::Address:
        return d.address;
    case OwnDataField::Representative:
        return d.representative;
    case OwnDataField::ServiceName:
        return d.serviceName;
    case OwnDataField::ServiceAddress:
        return d.serviceAddress;
    case OwnDataField::ServicePhones:
        return d.servicePhones;
    }
    return d.name;
}

// The table is indexed by the enum's integer value, so its order must follow OwnDataField, and
// only values 0 to 7 are valid.
const char* editName(OwnDataField field) {
    constexpr const char* names[] = {"eName", "eNDR",      "eBul",       "eAdres",
                                     "eMol",  "eServName", "eServAdres", "eServPhones"};
    return names[int(field)];
}

QLineEdit* edit(QWidget& w, const char* name) {
    auto* e = w.findChild<QLineEdit*>(name);
    // A missing edit stops the run with its name, instead of failing later on a null pointer.
    if (!e)
        qFatal("no edit %s", name);
    return e;
}

void fill(TfrmMyInfo& dialog, const OwnData& d) {
    // A copy is taken because fieldOf needs a non-const struct.
    OwnData copy = d;
    for (int f = 0; f <= int(OwnDataField::ServicePhones); ++f)
        edit(dialog, editName(OwnDataField(f)))->setText(fieldOf(copy, OwnDataField(f)));
}

int rows(store::Database& db) {
    return db.scalar("SELECT count(*) FROM myinfo").toInt();
}

} // namespace

class TestOwnData : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void checksStopAtTheFirstProblem_data();
    void checksStopAtTheFirstProblem();
    void validDataIsTrimmedAndAccepted_data();
    void validDataIsTrimmedAndAccepted();
    void savingKeepsOneRow();
    void dialogRefusesWithMessageAndFocus_data();
    void dialogRefusesWithMessageAndFocus();
    void taxNumberTakesOnlyDigits();
    void firstStartCannotBeLeftWithoutAValidSave();
    void cancelDiscardsTheEdits();
    void vatRegistrationIsAFactOfTheDatabase();
    void theAnswerKeptPerUserIsCarriedOverOnce();
    void theDialogShowsAndSavesTheVatRegistration();
};

void TestOwnData::checksStopAtTheFirstProblem_data() {
    QTest::addColumn<OwnDataField>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    using F = OwnDataField;
    // The name is trimmed before it is checked, so blanks alone count as no name.
    QTest::newRow("name of spaces") << F::Name << "   "
                                    << "Внимание - не сте въвели име на фирмата!";
    // Tax numbers of 9 and 11 digits are both refused; validData's 10 digits pass.
    QTest::newRow("tax number of 9") << F::TaxNumber << "123456789"
                                     << "Внимание - грешно въведен данъчен номер на фирмата!";
    QTest::newRow("tax number of 11") << F::TaxNumber << "12345678901"
                                      << "Внимание - грешно въведен данъчен номер на фирмата!";
    // A 10-digit or empty BULSTAT is refused, while the 9- and 13-digit values in
    // validDataIsTrimmedAndAccepted pass.
    QTest::newRow("bulstat of 10") << F::Bulstat << "1234567890"
                                   << "Внимание - грешно въведен БУЛСТАТ на фирмата!";
    QTest::newRow("bulstat empty") << F::Bulstat << ""
                                   << "Внимание - грешно въведен БУЛСТАТ на фирмата!";
    QTest::newRow("address") << F::Address << " "
                             << "Внимание - не сте въвели адрес на фирмата!";
    QTest::newRow("representative")
        << F::Representative << ""
        << "Внимание - не сте въвели материално отговорно лице на фирмата!";
    // A tab counts as a blank, like spaces.
    QTest::newRow("workshop name") << F::ServiceName << "\t"
                                   << "Внимание - не сте име на сервиза!";
    QTest::newRow("workshop address") << F::ServiceAddress << ""
                                      << "Внимание - не сте адрес на сервиза!";
    QTest::newRow("phones") << F::ServicePhones << "  "
                            << "Внимание - не сте телефоните на сервиза!";
}

void TestOwnData::checksStopAtTheFirstProblem() {
    QFETCH(OwnDataField, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    OwnData data = validData();
    fieldOf(data, field) = value;
    // Every later field is wrong as well: only the first problem is reported.
    for (int f = int(field) + 1; f <= int(OwnDataField::ServicePhones); ++f)
        fieldOf(data, OwnDataField(f)).clear();
    const auto problem = shell::checkOwnData(data);
    QVERIFY(problem);
    QCOMPARE(problem->field, field);
    QCOMPARE(problem->message, message);
}

void TestOwnData::validDataIsTrimmedAndAccepted_data() {
    QTest::addColumn<QString>("bulstat");
    QTest::newRow("bulstat of 9") << "123456789";
    QTest::newRow("bulstat of 13") << "1234567890123";
}

void TestOwnData::validDataIsTrimmedAndAccepted() {
    QFETCH(QString, bulstat);
    OwnData data = validData();
    data.bulstat = bulstat;
    data.name = "  " + data.name + " ";
    data.servicePhones = data.servicePhones + "  ";
    // checkOwnData trims the struct in place as well as checking it, as the two comparisons after
    // it show.
    QVERIFY(!shell::checkOwnData(data));
    QCOMPARE(data.name, validData().name);
    QCOMPARE(data.servicePhones, validData().servicePhones);
}

void TestOwnData::savingKeepsOneRow() {
    TestEnvironment env;
    auto db = env.newDatabase();
    QVERIFY(!shell::hasOwnData(*db));
    // Loading from a database without own data gives empty fields rather than failing.
    QCOMPARE(shell::loadOwnData(*db).name, QString());
    shell::saveOwnData(*db, validData());
    QVERIFY(shell::hasOwnData(*db));
    OwnData changed = validData();
    changed.serviceName = "Нов сервиз \"Х\"";
    shell::saveOwnData(*db, changed);
    // The second save updates the existing row instead of adding one.
    QCOMPARE(rows(*db), 1);
    const OwnData back = shell::loadOwnData(*db);
    QCOMPARE(back.serviceName, changed.serviceName);
    QCOMPARE(back.address, validData().address);
    QCOMPARE(back.taxNumber, validData().taxNumber);
}

void TestOwnData::dialogRefusesWithMessageAndFocus_data() {
    // The dialog must refuse the same bad values, with the same messages, as the pure check.
    checksStopAtTheFirstProblem_data();
}

void TestOwnData::dialogRefusesWithMessageAndFocus() {
    QFETCH(OwnDataField, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    TestEnvironment env;
    auto db = env.newDatabase();
    TfrmMyInfo dialog(*db);
    dialog.show();
    // The window is made active so that focusWidget reports the edit the dialog focuses after
    // refusing.
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    OwnData data = validData();
    fieldOf(data, field) = value;
    fill(dialog, data);
    QTest::mouseClick(dialog.findChild<QPushButton*>("btnRec"), Qt::LeftButton);

    QCOMPARE(env.responder().texts(), QStringList{message});
    QCOMPARE(env.responder().messages.at(0).caption, QString("Грешка"));
    QCOMPARE(env.responder().messages.at(0).icon, ui::MessageIcon::Error);
    QLineEdit* focused = edit(dialog, editName(field));
    QCOMPARE(QApplication::focusWidget(), focused);
    // For the tax number and BULSTAT, the whole text is also selected so that it can be typed
    // over.
    if (field == OwnDataField::TaxNumber || field == OwnDataField::Bulstat)
        QCOMPARE(focused->selectedText(), focused->text());
    QVERIFY(dialog.isVisible());
    // A refused save writes nothing.
    QCOMPARE(rows(*db), 0);
}

void TestOwnData::taxNumberTakesOnlyDigits() {
    TestEnvironment env;
    auto db = env.newDatabase();
    TfrmMyInfo dialog(*db);
    dialog.show();
    QLineEdit* ndr = edit(dialog, "eNDR");
    // Letters, the dash and the blank are dropped as they are typed, leaving "12345".
    QTest::keyClicks(ndr, "12a3-4 x5");
    QCOMPARE(ndr->text(), QString("12345"));
    // Editing keys still work on the digits-only edit.
    QTest::keyClick(ndr, Qt::Key_Backspace);
    QCOMPARE(ndr->text(), QString("1234"));
}

void TestOwnData::firstStartCannotBeLeftWithoutAValidSave() {
    TestEnvironment env;
    auto db = env.newDatabase();
    TfrmMyInfo dialog(*db);
    // Without Cancel, as on a first start, the window can be left only by a valid save.
    dialog.setCancelEnabled(false);
    dialog.show();
    QVERIFY(!dialog.findChild<QPushButton*>("btnCancel")->isEnabled());

    // Neither close() nor Escape hides the window.
    dialog.close();
    QVERIFY(dialog.isVisible());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
    QTest::mouseClick(dialog.findChild<QPushButton*>("btnRec"), Qt::LeftButton);
    QVERIFY(dialog.isVisible()); // empty data refused
    QCOMPARE(rows(*db), 0);

    OwnData data = validData();
    // The padded address is trimmed before saving, as the last check shows.
    data.address = "  " + data.address + "  ";
    fill(dialog, data);
    QTest::mouseClick(dialog.findChild<QPushButton*>("btnRec"), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // After a valid save, Cancel becomes enabled again.
    QVERIFY(dialog.findChild<QPushButton*>("btnCancel")->isEnabled());
    QCOMPARE(rows(*db), 1);
    QCOMPARE(shell::loadOwnData(*db).address, validData().address);
}

void TestOwnData::cancelDiscardsTheEdits() {
    TestEnvironment env;
    auto db = env.newDatabase();
    shell::saveOwnData(*db, validData());
    TfrmMyInfo dialog(*db);
    dialog.setCancelEnabled(true);
    dialog.show();
    QCOMPARE(edit(dialog, "eName")->text(), validData().name);
    QTest::keyClicks(edit(dialog, "eName"), " Ltd");
    // A pending edit keeps the window open until it is saved or cancelled.
    dialog.close();
    QVERIFY(dialog.isVisible());
    QTest::mouseClick(dialog.findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    // Cancel leaves the stored name unchanged.
    QCOMPARE(shell::loadOwnData(*db).name, validData().name);
    // Without edits the window closes freely.
    dialog.show();
    dialog.close();
    QVERIFY(!dialog.isVisible());
}

void TestOwnData::vatRegistrationIsAFactOfTheDatabase() {
    TestEnvironment env;
    auto db = env.newDatabase();
    // A second connection to the same database stands for another workstation.
    auto other = env.otherWorkstation();
    // With no answer stored, the result is nullopt, which stands for a question not yet answered.
    QCOMPARE(shell::vatRegistration(*db), std::nullopt);
    // Said before the rest of the own data: it waits in a row that is not yet own data.
    shell::saveVatRegistration(*db, true);
    QVERIFY(!shell::hasOwnData(*db));
    // The answer is stored in the database, so the other workstation reads it too.
    QCOMPARE(shell::vatRegistration(*other), std::optional<bool>(true));
    shell::saveOwnData(*db, validData());
    // Saving own data takes over the row that held the waiting answer instead of adding a second
    // one.
    QCOMPARE(rows(*db), 1);
    QVERIFY(shell::hasOwnData(*db));
    // Own data saved without an answer keeps the stored one; with one, changes it.
    QCOMPARE(shell::vatRegistration(*other), std::optional<bool>(true));
    OwnData outside = validData();
    // The explicit false is an answer, so saving from the other workstation replaces the stored
    // true.
    outside.vatRegistered = false;
    shell::saveOwnData(*other, outside);
    QCOMPARE(shell::vatRegistration(*db), std::optional<bool>(false));
    QCOMPARE(shell::loadOwnData(*db).vatRegistered, std::optional<bool>(false));
}

void TestOwnData::theAnswerKeptPerUserIsCarriedOverOnce() {
    TestEnvironment env;
    auto db = env.newDatabase();
    auto other = env.otherWorkstation();
    // A database whose answer was looked for before this user had one.
    auto unanswered = env.newDatabase("Other.mdz");
    // This database is looked up before any per-user answer exists, which records it as looked
    // for.
    QCOMPARE(shell::vatRegistration(*unanswered), std::nullopt);

    shell::saveOwnData(*db, validData());
    // Earlier versions kept it per user, the value's name in any letter case.
    shell::userSettings().setValue("dds Registration", true);
    // The user's true is copied into the database, and the marker row records that the copy has
    // been made.
    QCOMPARE(shell::vatRegistration(*db), std::optional<bool>(true));
    QCOMPARE(db->scalar("SELECT count(*) FROM connect WHERE id = :id",
                        {{"id", shell::kVatAnswerCarriedOverMarker}})
                 .toInt(),
             1);
    // Another user's different answer does not override the business's.
    shell::userSettings().setValue("dds Registration", false);
    // The database already holds an answer, so the user's new false is ignored.
    QCOMPARE(shell::vatRegistration(*other), std::optional<bool>(true));
    // Looked for once, it is not taken over later: the question is asked instead.
    QCOMPARE(shell::vatRegistration(*unanswered), std::nullopt);
}

void TestOwnData::theDialogShowsAndSavesTheVatRegistration() {
    TestEnvironment env;
    auto db = env.newDatabase();
    OwnData data = validData();
    data.vatRegistered = true;
    shell::saveOwnData(*db, data);
    TfrmMyInfo dialog(*db);
    dialog.setCancelEnabled(true);
    dialog.show();
    auto* vat = dialog.findChild<QCheckBox*>("chkDDS");
    QVERIFY(vat);
    // The checkbox starts from the stored answer, true.
    QVERIFY(vat->isChecked());
    vat->click();
    // A pending change keeps the window open until it is saved or cancelled.
    dialog.close();
    QVERIFY(dialog.isVisible());
    QTest::mouseClick(dialog.findChild<QPushButton*>("btnRec"), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    // Saving stores the unchecked box as false and leaves the other fields as they were.
    QCOMPARE(shell::vatRegistration(*db), std::optional<bool>(false));
    QCOMPARE(shell::loadOwnData(*db).name, validData().name);
}

QTEST_MAIN(TestOwnData)
#include "test_own_data.moc"
