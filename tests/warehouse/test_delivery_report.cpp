/*
 * Tests the delivery report by building a warehouse with known deliveries and checking which rows
 * come back for each criterion. The tests cover the period, supplier and text filter, the
 * looked-up columns, the report window's controls, printing, spreadsheet export and the command
 * that opens the window. The Deliveries fixture holds the database and runs the selection for each
 * set of criteria. deliverySelection turns the criteria into a ReportSelection, and deliveryRows,
 * deliveryRowCount and describe() all read that one selection. The window tests drive TsrSprDost
 * through named child widgets, and the environment's responder records the messages the window
 * shows.
 */
#include "shell/business_settings.h"
#include "shell/session.h"
#include "store/currency.h"
#include "store/database.h"
#include "support/builders.h"
#include "support/pdf_reading.h"
#include "support/table_reading.h"
#include "support/test_environment.h"
#include "support/widget_access.h"
#include "warehouse/delivery_report.h"
#include "warehouse/delivery_report_window.h"
#include "warehouse/warehouse_commands.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTest>

using namespace warehouse;
using testing::child;
using testing::click;
using testing::TestEnvironment;

namespace {

// Fixed "today" handed to the window, so the default period and the date clamping don't depend on
// the real date. The default period runs from the first of this month to this day.
const QDate kToday(2025, 5, 20);

// A warehouse with deliveries of this month and one of the month before, from two suppliers.
struct Deliveries {
    // Declared first because members are built in declaration order: db is created by env, and
    // both suppliers are then written into db.
    TestEnvironment env;
    std::unique_ptr<store::Database> db = env.newDatabase();
    // The member names don't follow the stored names: bosch holds "Авто Части ООД" and other holds
    // "Бош Сервиз", and the tests check the stored names.
    qint64 bosch = builders::supplier(*db, "Авто Части ООД");
    qint64 other = builders::supplier(*db, "Бош Сервиз");

    // Eight deliveries, seven of them inside the default period from 1 May to 20 May. The oldest
    // of those is the cabin filter on 15 May, then the oil filter on 18 May, and the rest fall on
    // 20 May. The pairs 10% and 100, W_10 and W-10, and H7* and H75 each differ only by a
    // character that a LIKE or glob pattern would treat as a wildcard.
    Deliveries() {
        const qint64 oil = part("Oil filter", "Филтри", "OF-100", "CAT 7001", "за дизелови мотори");
        const qint64 cabin = part("Филтър купе", "Филтри", "CF-200", "CAT 7002", "");
        const qint64 pads = part("Накладки предни", "Спирачки", "BP-300", "", "керамични");
        const qint64 washer = part("Шайба 10%", "Дребни", "W_10", "", "");
        const qint64 washer2 = part("Шайба 100", "Дребни", "W-10", "", "");
        const qint64 bulb = part("Крушка H7*", "Осветление", "B7", "", "");
        const qint64 bulb2 = part("Крушка H75", "Осветление", "B75", "", "");
        delivery(oil, bosch, kToday.addDays(-2), 12.5, 4);
        delivery(cabin, other, kToday.addDays(-5), 20, 1);
        delivery(pads, bosch, kToday, 45, 2);
        // Dated 28 April, so it drops out of the default period and comes back only when the start
        // is moved to 1 April.
        delivery(oil, bosch, QDate(2025, 4, 28), 11, 10); // last month
        delivery(washer, bosch, kToday, 0.1, 100);
        delivery(washer2, bosch, kToday, 0.1, 50);
        delivery(bulb, other, kToday, 3, 10);
        delivery(bulb2, other, kToday, 3, 10);
    }
    // Builds a part with name, type, part number and catalogue references, then writes the
    // description straight into the Opis column with a separate UPDATE, which the description
    // search reads.
    qint64 part(const QString& name, const QString& type, const QString& partNo,
                const QString& catalogs, const QString& opis) {
        builders::Part p;
        p.name = name;
        p.type = type;
        p.partNo = partNo;
        p.catalogs = catalogs;
        const qint64 id = builders::part(*db, p);
        db->exec("UPDATE parts SET Opis = :o WHERE id = :id", {{"o", opis}, {"id", id}});
        return id;
    }
    // Records a past delivery in leva for a part from a supplier on a day, at a unit price and
    // quantity.
    void delivery(qint64 part, qint64 supplier, const QDate& day, double price, int amount) {
        builders::pastDelivery(*db, {part, supplier, day, price, store::kLeva, amount});
    }
    // Part names of the report's rows, in the report's order.
    QStringList names(const DeliveryCriteria& c) {
        // Runs the same selection and row query the report uses, so the tests check the order the
        // report itself shows.
        QSqlQuery q = deliveryRows(*db, deliverySelection(*db, c));
        QStringList result;
        while (q.next())
            result << q.value(DeliveryPart).toString();
        return result;
    }
};

// Criteria for the default period from 1 May to 20 May, with an optional search text and the field
// to search. A blank text leaves the text condition out.
DeliveryCriteria month(const QString& text = {}, PartsTextField field = PartsTextField::Name) {
    DeliveryCriteria c;
    c.from = QDate(2025, 5, 1);
    c.to = kToday;
    c.text = text;
    c.field = field;
    return c;
}

} // namespace

class TestDeliveryReport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void criteriaSelectTheRows_data();
    void criteriaSelectTheRows();
    void periodAndSupplierRestrict();
    void rowsCarryTheLookedUpValues();
    void aShortTextIsIgnoredWithAMessage();
    void theWindowsControlsFollowTheCriteria();
    void serialColumnOnlyWhereSerialNumbersAreKept();
    void printCarriesTitlePeriodAndCriteria();
    void exportProposesDostavki();
    void theCommandOpensTheReport();
};

// Each row gives a search text, the field to search and the part names expected in report order.
// Wildcard characters, a quote and surrounding blanks are matched as ordinary text.
void TestDeliveryReport::criteriaSelectTheRows_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("field");
    QTest::addColumn<QStringList>("names");
    using F = PartsTextField;
    QTest::newRow("designation, Latin, any case")
        << "FIL" << int(F::Name) << QStringList{"Oil filter"};
    QTest::newRow("designation, Cyrillic, any case")
        << "филтър" << int(F::Name) << QStringList{"Филтър купе"};
    QTest::newRow("part number") << "cf-2" << int(F::PartNo) << QStringList{"Филтър купе"};
    // Both filters have "CAT 700…" references. The cabin filter comes first because it was
    // delivered on 15 May, before the oil filter on 18 May.
    QTest::newRow("catalogue references")
        << "cat 700" << int(F::Catalogs) << QStringList{"Филтър купе", "Oil filter"};
    QTest::newRow("type") << "СПИРАЧ" << int(F::Type) << QStringList{"Накладки предни"};
    QTest::newRow("fifth choice reads the description")
        << "дизел" << int(F::Description) << QStringList{"Oil filter"};
    QTest::newRow("description, not the designation")
        << "Накладки" << int(F::Description) << QStringList{};
    // If % were a wildcard, "10%" would also match "Шайба 100".
    QTest::newRow("percent is a plain character")
        << "10%" << int(F::Name) << QStringList{"Шайба 10%"};
    // If _ were a single-character wildcard, "W_10" would also match part number "W-10".
    QTest::newRow("underscore is a plain character")
        << "W_10" << int(F::PartNo) << QStringList{"Шайба 10%"};
    // If * were a glob wildcard, "H7*" would also match "Крушка H75".
    QTest::newRow("star is a plain character")
        << "H7*" << int(F::Name) << QStringList{"Крушка H7*"};
    // The quote and the comment marker are compared as text, so no part matches and the query
    // still returns an empty list instead of failing.
    QTest::newRow("an apostrophe changes no statement")
        << "x' OR 1=1 --" << int(F::Name) << QStringList{};
    // The blanks are trimmed before matching, so "купе" alone is searched.
    QTest::newRow("blanks around the text")
        << "  купе  " << int(F::Name) << QStringList{"Филтър купе"};
}

// The field column holds the enum as an int, because that is the type the data table declares, and
// it is cast back here.
void TestDeliveryReport::criteriaSelectTheRows() {
    QFETCH(QString, text);
    QFETCH(int, field);
    QFETCH(QStringList, names);
    Deliveries d;
    QCOMPARE(d.names(month(text, PartsTextField(field))), names);
}

void TestDeliveryReport::periodAndSupplierRestrict() {
    Deliveries d;
    // "fil" in the designation this month: the filter delivered last month stays out.
    QCOMPARE(d.names(month("fil")), QStringList{"Oil filter"});
    // Moving the start to 1 April brings in the 28 April oil filter delivery, so the same text now
    // finds two rows.
    DeliveryCriteria april = month("fil");
    april.from = QDate(2025, 4, 1);
    QCOMPARE(d.names(april), (QStringList{"Oil filter", "Oil filter"}));
    // By date, oldest first.
    QCOMPARE(d.names(month()).first(), QStringLiteral("Филтър купе"));
    // All eight deliveries except the April one.
    QCOMPARE(d.names(month()).size(), 7);

    // The supplier condition uses supplierId for the query, and supplierName supplies the text for
    // the description line.
    DeliveryCriteria fromOther = month();
    fromOther.supplierId = d.other;
    fromOther.supplierName = "Бош Сервиз";
    QCOMPARE(d.names(fromOther), (QStringList{"Филтър купе", "Крушка H7*", "Крушка H75"}));
    fromOther.text = "филт";
    QCOMPARE(d.names(fromOther), QStringList{"Филтър купе"});
    // describe() gives one line for the period, one for the text condition and one for the
    // supplier, in that order. deliveryRowCount counts the same selection that deliveryRows lists.
    const ReportSelection s = deliverySelection(*d.db, fromOther);
    QCOMPARE(s.describe(), QStringLiteral("Период: от 01.05.2025 до 20.05.2025\n"
                                          "Наименование съдържа „филт“\n"
                                          "Доставчик: Бош Сервиз"));
    QCOMPARE(deliveryRowCount(*d.db, s), 1);
}

void TestDeliveryReport::rowsCarryTheLookedUpValues() {
    Deliveries d;
    // Brake pads: one delivery of 2 at 45 leva from "Авто Части ООД". The sum column is price
    // times quantity, so 45 × 2 = 90.
    QSqlQuery q = deliveryRows(*d.db, deliverySelection(*d.db, month("Накладки")));
    QVERIFY(q.next());
    QCOMPARE(q.value(DeliverySupplier).toString(), QStringLiteral("Авто Части ООД"));
    QCOMPARE(q.value(DeliveryType).toString(), QStringLiteral("Спирачки"));
    QCOMPARE(q.value(DeliveryPartNo).toString(), QStringLiteral("BP-300"));
    QCOMPARE(q.value(DeliveryMaker).toString(), QStringLiteral("Bosch"));
    QCOMPARE(q.value(DeliveryCurrency).toString(), QStringLiteral("лв."));
    QCOMPARE(q.value(DeliveryAmount).toInt(), 2);
    QCOMPARE(q.value(DeliverySum).toDouble(), 90.0);
    QVERIFY(!q.next());
}

void TestDeliveryReport::aShortTextIsIgnoredWithAMessage() {
    Deliveries d;
    const shell::Session session = builders::session(*d.db);
    // The window is given kToday, so its default period is 1 May to 20 May.
    TsrSprDost w(*d.db, session, nullptr, kToday);
    // Trimmed to "fi", two characters, which is under the three-character minimum.
    child<QLineEdit>(w, "searchStr")->setText(" fi ");
    click(w, "btnSpr");
    const auto& messages = d.env.responder().messages;
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].caption, QStringLiteral("Съобщение"));
    QCOMPARE(messages[0].text, QStringLiteral("Въведете поне 3 символа за търсене!"));
    QCOMPARE(messages[0].icon, ui::MessageIcon::Warning);
    // The period's deliveries without a text condition, the text ready to be made longer.
    QCOMPARE(w.rows().rowCount(), 7);
    QVERIFY(!w.filter()->collapsed());
    QCOMPARE(child<QPlainTextEdit>(w, "Memo1")->toPlainText(),
             QStringLiteral("Период: от 01.05.2025 до 20.05.2025"));
    // The selection itself marks a too-short text as ignored, so the check does not depend on the
    // window alone.
    QVERIFY(deliverySelection(*d.db, month("fi")).textIgnored);
}

void TestDeliveryReport::theWindowsControlsFollowTheCriteria() {
    Deliveries d;
    const shell::Session session = builders::session(*d.db);
    TsrSprDost w(*d.db, session, nullptr, kToday);
    QCOMPARE(child<QDateEdit>(w, "date1")->date(), QDate(2025, 5, 1));
    QCOMPARE(child<QDateEdit>(w, "date2")->date(), kToday);
    auto* supplier = child<QComboBox>(w, "eClient");
    // Index 0 is the "no choice" entry, followed by the two suppliers, for three items.
    QCOMPARE(supplier->itemText(0), QStringLiteral("--- без избор ---"));
    QCOMPARE(supplier->count(), 3);
    // The window reads no rows until the search button is clicked.
    QCOMPARE(w.rows().rowCount(), 0); // nothing is read until asked
    auto* rb5 = child<QRadioButton>(w, "rb5");
    QVERIFY(child<QRadioButton>(w, "rb1")->isChecked());
    QVERIFY(!rb5->isEnabled());
    // The description choice rb5 becomes available only once there is search text.
    child<QLineEdit>(w, "searchStr")->setText("дизел");
    QVERIFY(rb5->isEnabled());
    rb5->setChecked(true);
    supplier->setCurrentIndex(supplier->findText("Авто Части ООД"));
    click(w, "btnSpr");
    QVERIFY(d.env.responder().messages.isEmpty());
    QCOMPARE(w.rows().rowCount(), 1);
    // After a search the filter panel collapses and the search button is disabled until some
    // criterion changes. Only the oil filter from "Авто Части ООД" mentions "дизел" in its
    // description.
    QVERIFY(w.filter()->collapsed());
    QVERIFY(!child<QPushButton>(w, "btnSpr")->isEnabled());
    QCOMPARE(child<QPlainTextEdit>(w, "Memo1")->toPlainText(),
             QStringLiteral("Период: от 01.05.2025 до 20.05.2025\nОписание съдържа „дизел“\n"
                            "Доставчик: Авто Части ООД"));
    QVERIFY(child<QPlainTextEdit>(w, "Memo1")->isReadOnly());
    // A date after today goes back to today; any change offers the search again.
    child<QDateEdit>(w, "date2")->setDate(kToday.addDays(3));
    QCOMPARE(child<QDateEdit>(w, "date2")->date(), kToday);
    QVERIFY(child<QPushButton>(w, "btnSpr")->isEnabled());
    // An end before the start takes the start along.
    child<QDateEdit>(w, "date2")->setDate(QDate(2025, 4, 15));
    QCOMPARE(child<QDateEdit>(w, "date1")->date(), QDate(2025, 4, 15));
    // A new supplier list keeps "no choice" first.
    builders::supplier(*d.db, "Нов Доставчик");
    click(w, "addClients");
    QCOMPARE(supplier->count(), 4);
    QCOMPARE(supplier->currentIndex(), 0);
}

void TestDeliveryReport::serialColumnOnlyWhereSerialNumbersAreKept() {
    // Each pass builds a fresh fixture, so the setting written in one pass can't affect the other.
    for (const bool useSn : {false, true}) {
        Deliveries d;
        shell::BusinessSettings::load(*d.db).setInt(*d.db, shell::settingKeys::useSn, useSn);
        const shell::Session session = builders::session(*d.db);
        TsrSprDost w(*d.db, session, nullptr, kToday);
        click(w, "btnSpr");
        // The serial column follows the useSn setting, and the id column is always hidden.
        QCOMPARE(w.grid()->isColumnHidden(DeliverySerial), !useSn);
        QVERIFY(w.grid()->isColumnHidden(DeliveryId));
    }
}

void TestDeliveryReport::printCarriesTitlePeriodAndCriteria() {
    Deliveries d;
    const shell::Session session = builders::session(*d.db);
    TsrSprDost w(*d.db, session, nullptr, kToday);
    const QString pdf = d.env.path("deliveries.pdf");
    // Stands in for the print preview. It sends the output to a PDF file, emits paintRequested so
    // the window draws the report into it, and then rejects the dialog. seen counts how many
    // previews were opened.
    testing::ModalAnswer<QPrintPreviewDialog> preview([&](QPrintPreviewDialog* dialog) {
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(pdf);
        emit dialog->paintRequested(dialog->printer());
        dialog->reject();
    });
    // Nothing has been searched yet, so the list is empty. The wait gives a preview time to appear
    // if one were opened.
    click(w, "BitBtn3"); // an empty list prints nothing
    QTest::qWait(100);
    QCOMPARE(preview.seen, 0);

    child<QLineEdit>(w, "searchStr")->setText("филтри");
    child<QRadioButton>(w, "rb4")->setChecked(true);
    click(w, "btnSpr");
    // Two rows have type "Филтри" in the period: the cabin filter and the oil filter.
    QCOMPARE(w.rows().rowCount(), 2);
    // The pickers move on; the printout stays with what the list shows.
    child<QDateEdit>(w, "date1")->setDate(QDate(2025, 3, 1));
    click(w, "BitBtn3");
    QCOMPARE(preview.seen, 1);
    // The header is built from the last search, not from the pickers, so moving date1 to March
    // after the search leaves "01.05.2025" in place.
    QCOMPARE(w.printHeader().lines,
             (QStringList{"от 01.05.2025 до 20.05.2025", "Тип съдържа „филтри“"}));
    const QString text = testing::pdfText(pdf);
    QVERIFY2(text.contains("Справка доставки за периода"), qPrintable(text));
    QVERIFY2(text.contains("от 01.05.2025 до 20.05.2025"), qPrintable(text));
    QVERIFY2(text.contains("Тип съдържа „филтри“"), qPrintable(text));
    QVERIFY2(text.contains("OF-100") && text.contains("Филтър купе"), qPrintable(text));
    // 50,00 is the oil filter's sum, 12.5 × 4, written with a decimal comma.
    QVERIFY2(text.contains("Авто Части ООД") && text.contains("50,00"), qPrintable(text));
}

void TestDeliveryReport::exportProposesDostavki() {
    Deliveries d;
    // A local responder is installed so the test can answer the save dialog with a path and record
    // the file name the window suggests.
    testing::ScriptedResponder recorder;
    ui::setResponder(&recorder);
    const shell::Session session = builders::session(*d.db);
    TsrSprDost w(*d.db, session, nullptr, kToday);
    click(w, "btnSpr");
    const QString path = d.env.path("dost.xlsx");
    // Queued answer for the save dialog: the export is written to this path.
    recorder.fileNames << path;
    click(w, "Button3");
    // The environment's responder is put back right after the export. The local recorder is
    // destroyed when the function returns, including when an early QCOMPARE returns.
    ui::setResponder(&d.env.responder());
    QCOMPARE(recorder.proposedPaths.size(), 1);
    // Only the file name of the suggested path is checked, because the folder can differ.
    QCOMPARE(QFileInfo(recorder.proposedPaths[0]).fileName(), QStringLiteral("Dostavki.xlsx"));
    QVERIFY(recorder.messages.isEmpty());
    const QString strings = QString::fromUtf8(testing::unzipped(path, "xl/sharedStrings.xml"));
    QVERIFY2(strings.contains("Накладки предни") && strings.contains("Бош Сервиз"),
             qPrintable(strings));
    // An .xlsx file is a zip archive. Texts are stored in sharedStrings.xml, and the oil filter's
    // price 12.5 appears as a number in the sheet.
    QVERIFY(testing::unzipped(path, "xl/worksheets/sheet1.xml").contains("12.5"));
}

void TestDeliveryReport::theCommandOpensTheReport() {
    Deliveries d;
    const shell::Session session = builders::session(*d.db);
    QString opened;
    // Replaces running the modal dialog: it records the dialog's object name and returns Rejected
    // straight away, so the test doesn't block.
    d.env.responder().modalRunner = [&](QDialog& dialog) {
        opened = dialog.objectName();
        return int(QDialog::Rejected);
    };
    warehouse::openDeliveryReport(nullptr, *d.db, session);
    QCOMPARE(opened, QStringLiteral("TsrSprDost"));
}

QTEST_MAIN(TestDeliveryReport)
#include "test_delivery_report.moc"
