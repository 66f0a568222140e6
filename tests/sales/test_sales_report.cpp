/*
 * Exercises the sales report over a small seeded database. Sales holds the environment, the
 * database, two clients, three parts and five sale lines, and its lines() runs salesSelection and
 * then salesRows to list each matching line as "part/receipt" in report order. The data-driven
 * case shows how text, field and client criteria narrow the month's lines. Other cases show that a
 * receipt number overrides every other criterion, which looked-up columns a row carries, and how
 * the WHERE clause is shaped for many or few matching parts. The window cases drive TsrSprSales
 * through its named child widgets: enabling and disabling, the short-text message, memo and rerun,
 * printing, export, and opening through the command.
 */
#include "sales/sales_report.h"
#include "sales/sales_report_commands.h"
#include "sales/sales_report_window.h"
#include "shell/session.h"
#include "store/currency.h"
#include "store/database.h"
#include "store/sql_helpers.h"
#include "support/builders.h"
#include "support/pdf_reading.h"
#include "support/table_reading.h"
#include "support/test_environment.h"
#include "support/widget_access.h"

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

using namespace sales;
using testing::child;
using testing::click;
using testing::TestEnvironment;
using warehouse::PartsTextField;

namespace {

// A fixed "today" passed to every window and used as the default sale date and period end, so no
// result depends on the clock.
const QDate kToday(2025, 5, 20);

using Sold = builders::SaleLine;

// This file's sales fall on its own day unless told otherwise.
qint64 sold(store::Database& db, Sold s) {
    // A sale built with no date gets kToday; a date the caller set is kept as it is.
    s.date = s.date.value_or(kToday);
    return builders::saleLine(db, s);
}

// Counter sales and two goods receipts of this month, and one receipt of the month before.
struct Sales {
    // Declared first on purpose: members are built in declaration order, and db, the clients and
    // the parts below all need the environment and then the database to exist already.
    TestEnvironment env;
    std::unique_ptr<store::Database> db = env.newDatabase();
    qint64 trans = builders::client(*db, {.name = "Транс ООД"});
    qint64 auto1 = builders::client(*db, {.name = "Авто Едно ЕООД"});
    // part() runs while the members are being built and writes through db, so these parts must
    // stay declared after db.
    qint64 oil = part("Маслен филтър", "Филтри", "OF-1", "CAT 55", "за бензинови мотори");
    qint64 pads = part("Накладки", "Спирачки", "BP-7", "CAT 99", "керамични");
    qint64 bulb = part("Крушка H7", "Осветление", "H7-12V", "", "халогенна");

    // Of the five lines, four fall inside the period month() uses and one, the bulb sold on
    // receipt 3, falls in the month before. The first oil line has no client and no receipt, so it
    // lists as "Маслен филтър/" with nothing after the slash.
    Sales() {
        sold(*db, {.part = oil, .date = QDate(2025, 5, 3), .price = 15, .amount = 2});
        // Receipt 4 holds two lines for the first client, the pads and then the bulbs, and both
        // are read back in that order below.
        sold(*db,
             {.part = pads, .date = QDate(2025, 5, 4), .price = 60, .client = trans, .receipt = 4});
        sold(*db, {.part = bulb,
                   .date = QDate(2025, 5, 4),
                   .price = 5,
                   .amount = 10,
                   .client = trans,
                   .receipt = 4});
        // The only line in the period for the second client, on receipt 5; the "client and text"
        // row and the export check depend on it.
        sold(*db,
             {.part = oil, .date = QDate(2025, 5, 10), .price = 16, .client = auto1, .receipt = 5});
        // Dated before month()'s start, so a period search never reaches it; only the
        // receipt-number search for 3 lists it.
        sold(*db,
             {.part = bulb, .date = QDate(2025, 4, 30), .price = 5, .client = auto1, .receipt = 3});
    }
    // Creates a part with a stock of 5 through the builder, then writes the description into the
    // Opis column with its own UPDATE; the Description field criterion searches that column.
    qint64 part(const QString& name, const QString& type, const QString& partNo,
                const QString& catalogs, const QString& opis) {
        const qint64 id = builders::part(
            *db, {.name = name, .type = type, .partNo = partNo, .catalogs = catalogs, .amount = 5});
        db->exec("UPDATE parts SET Opis = :o WHERE id = :id", {{"o", opis}, {"id", id}});
        return id;
    }
    // "part/receipt" of every listed line, in the report's order.
    QStringList lines(const SalesCriteria& c) {
        // Turns the criteria into a selection and runs it, so the order of the result is the
        // report's own order.
        QSqlQuery q = salesRows(*db, salesSelection(*db, c));
        QStringList result;
        // A null receipt number gives an empty string, which makes a counter sale read as "name/".
        while (q.next())
            result << q.value(SalePart).toString() + "/" +
                          (q.value(SaleReceiptNo).isNull() ? QString()
                                                           : q.value(SaleReceiptNo).toString());
        return result;
    }
};

// Criteria for the period from the first day of kToday's month up to kToday, with the text matched
// in the chosen field; the client and receipt number stay unset.
SalesCriteria month(const QString& text = {}, PartsTextField field = PartsTextField::Name) {
    SalesCriteria c;
    c.from = QDate(2025, 5, 1);
    c.to = kToday;
    c.text = text;
    c.field = field;
    return c;
}

} // namespace

// QtTest runs each private slot below as a test, and every test builds its own Sales fixture, so
// no test sees another's writes.
class TestSalesReport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void criteriaSelectTheLines_data();
    void criteriaSelectTheLines();
    void aReceiptNumberOverridesEveryOtherCriterion();
    void linesCarryTheLookedUpValues();
    void manyMatchingPartsListTheSameLinesWhicheverWayTheyAreRead();
    void theReceiptNumberDisablesTheOtherCriteria();
    void aShortTextShowsTheMessageAndListsThePeriod();
    void theMemoDescribesAndTheRerunReadsItAgain();
    void printCarriesTitleAndCriteria();
    void exportProposesASalesFileName();
    void theCommandOpensTheReport();
};

// Each row gives the text, the PartsTextField as an int, a client name and the expected lines.
// Matching ignores letter case ("ФИЛТ", "bp-" and "cat 9" all match), "%" is taken literally, and
// a text under three characters adds no condition while the client still does.
void TestSalesReport::criteriaSelectTheLines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("client"); // empty: no choice
    QTest::addColumn<QStringList>("lines");
    using F = PartsTextField;
    QTest::newRow("the month") << "" << int(F::Name) << ""
                               << QStringList{"Маслен филтър/", "Накладки/4", "Крушка H7/4",
                                              "Маслен филтър/5"};
    QTest::newRow("designation") << "ФИЛТ" << int(F::Name) << ""
                                 << QStringList{"Маслен филтър/", "Маслен филтър/5"};
    QTest::newRow("part number") << "bp-" << int(F::PartNo) << "" << QStringList{"Накладки/4"};
    QTest::newRow("catalogue references")
        << "cat 9" << int(F::Catalogs) << "" << QStringList{"Накладки/4"};
    QTest::newRow("type") << "освет" << int(F::Type) << "" << QStringList{"Крушка H7/4"};
    // Description is the fifth field choice, and it reads the Opis column that Sales::part writes.
    QTest::newRow("fifth choice reads the description")
        << "халоген" << int(F::Description) << "" << QStringList{"Крушка H7/4"};
    QTest::newRow("client") << "" << int(F::Name) << "Транс ООД"
                            << QStringList{"Накладки/4", "Крушка H7/4"};
    QTest::newRow("client and text")
        << "маслен" << int(F::Name) << "Авто Едно ЕООД" << QStringList{"Маслен филтър/5"};
    // Read as a wildcard, "%" would let "Н%ки" match "Накладки"; the empty result shows the
    // character is matched as it is.
    QTest::newRow("a wildcard typed is a plain character")
        << "Н%ки" << int(F::Name) << "" << QStringList{};
    // "H7" alone would keep only the bulb line. It has two characters and is dropped, so the first
    // client's two receipt-4 lines remain.
    QTest::newRow("a short text is no condition")
        << "H7" << int(F::Name) << "Транс ООД" << QStringList{"Накладки/4", "Крушка H7/4"};
}

void TestSalesReport::criteriaSelectTheLines() {
    QFETCH(QString, text);
    QFETCH(int, field);
    QFETCH(QString, client);
    QFETCH(QStringList, lines);
    Sales s;
    SalesCriteria c = month(text, PartsTextField(field));
    if (!client.isEmpty()) {
        // Only the two Sales clients appear in the data rows, so any other non-empty name maps to
        // the second client.
        c.clientId = client == "Транс ООД" ? s.trans : s.auto1;
        c.clientName = client;
    }
    QCOMPARE(s.lines(c), lines);
}

void TestSalesReport::aReceiptNumberOverridesEveryOtherCriterion() {
    Sales s;
    // Last month's receipt, another client, a text that matches nothing of it.
    SalesCriteria c = month("накладки");
    c.clientId = s.trans;
    c.clientName = "Транс ООД";
    // Receipt 3 is last month's bulb sale to the second client and does not match "накладки", yet
    // it is the only line listed, so period, client and text are all ignored.
    c.receiptNo = 3;
    QCOMPARE(s.lines(c), QStringList{"Крушка H7/3"});
    c.receiptNo = 4;
    QCOMPARE(s.lines(c), (QStringList{"Накладки/4", "Крушка H7/4"}));
    const warehouse::ReportSelection selection = salesSelection(*s.db, c);
    // With a receipt number set, the description names only the receipt, not the period, client or
    // text.
    QCOMPARE(selection.describe(), QStringLiteral("Стокова разписка № 4"));
    QCOMPARE(salesRowCount(*s.db, selection), 2);
    // An unknown receipt number lists nothing; the search does not fall back to the other
    // criteria.
    c.receiptNo = 99;
    QCOMPARE(s.lines(c), QStringList{});
}

void TestSalesReport::linesCarryTheLookedUpValues() {
    Sales s;
    SalesCriteria c;
    // Only the receipt number is set: there is no period, text or client to narrow it.
    c.receiptNo = 4;
    QSqlQuery q = salesRows(*s.db, salesSelection(*s.db, c));
    QVERIFY(q.next());
    // The first row is the pads and the second the bulbs, as the fixture stored them on receipt 4.
    QVERIFY(q.next()); // the bulbs
    QCOMPARE(q.value(SaleType).toString(), QStringLiteral("Осветление"));
    QCOMPARE(q.value(SalePartNo).toString(), QStringLiteral("H7-12V"));
    QCOMPARE(q.value(SaleDescription).toString(), QStringLiteral("халогенна"));
    // Sales::part passes no maker to the builder, so this value comes from the builders and not
    // from the fixture.
    QCOMPARE(q.value(SaleMaker).toString(), QStringLiteral("Bosch"));
    QCOMPARE(q.value(SaleAmount).toInt(), 10);
    QCOMPARE(q.value(SaleCurrency).toString(), QStringLiteral("лв."));
    // The sum is the amount times the price: 10 × 5 = 50.
    QCOMPARE(q.value(SaleSum).toDouble(), 50.0);
    QCOMPARE(q.value(SaleClient).toString(), QStringLiteral("Транс ООД"));
}

void TestSalesReport::manyMatchingPartsListTheSameLinesWhicheverWayTheyAreRead() {
    Sales s;
    // More bolts than are named one by one, each sold once a month over two years.
    QList<qint64> bolts;
    // The parts are inserted directly with a stock of 1 and named "Болт M0" to "Болт M319", so
    // "болт" matches all 320 of them.
    for (int i = 0; i < 320; ++i)
        bolts << store::insertAndGetId(*s.db, "parts", "id",
                                       "INSERT INTO parts (Part, amnt) VALUES (:p, 1)",
                                       {{"p", QStringLiteral("Болт M%1").arg(i)}});
    // Every 40th bolt, M0, M40 and so on up to M280 (8 parts), is sold on the first day of each of
    // 24 months in a row.
    for (int month = 0; month < 24; ++month)
        for (int i = 0; i < 320; i += 40)
            sold(*s.db, {.part = bolts[i], .date = QDate(2023, 6, 1).addMonths(month)});
    SalesCriteria c;
    c.text = "болт";
    c.from = QDate(2025, 1, 1);
    c.to = QDate(2025, 3, 31);
    // A period of three months with 320 matching parts: only 8 of those parts were ever sold, 8 in
    // each month.
    warehouse::ReportSelection manyInShortPeriod = salesSelection(*s.db, c);
    // Many parts in a short period: the period's rows are walked.
    QVERIFY2(manyInShortPeriod.whereClause().contains(
                 s.db->dialect().withoutIndex("s.idPart IN (SELECT id FROM parts")),
             qPrintable(manyInShortPeriod.whereClause()));
    // 3 months × 8 sold bolts = 24 rows.
    QCOMPARE(salesRowCount(*s.db, manyInShortPeriod), 3 * 8);
    // The listed lines agree with the count, so the index hint changes how rows are read and not
    // which rows come back.
    QCOMPARE(s.lines(c).size(), 24);

    // In names up to M319, "болт m4" matches M4 and M40 to M49, 11 parts, and of these only M40 is
    // among the sold ones.
    c.text = "болт m4";
    // The period now starts before the first bolt sale, so it covers every monthly sale up to its
    // end.
    c.from = QDate(2023, 1, 1);
    warehouse::ReportSelection fewInLongPeriod = salesSelection(*s.db, c);
    // M4, M40..M49, M400.. : a few parts named by their ids, reached through their index.
    QVERIFY2(!fewInLongPeriod.whereClause().contains("SELECT") &&
                 !fewInLongPeriod.whereClause().contains("+"),
             qPrintable(fewInLongPeriod.whereClause()));
    QCOMPARE(salesRowCount(*s.db, fewInLongPeriod), 22); // M40, sold in 22 months up to March
    QCOMPARE(s.lines(c), QStringList(22, "Болт M40/"));

    // "гайка" matches no part, so the count is zero while the description still lists the period
    // and the text.
    c.text = "гайка";
    const warehouse::ReportSelection none = salesSelection(*s.db, c);
    QCOMPARE(salesRowCount(*s.db, none), 0);
    QCOMPARE(none.describe(), QStringLiteral("Период: от 01.01.2023 до 31.03.2025\n"
                                             "Наименование съдържа „гайка“"));
}

void TestSalesReport::theReceiptNumberDisablesTheOtherCriteria() {
    Sales s;
    const shell::Session session = builders::session(*s.db);
    // The window is given kToday, so its start date is the first day of that month.
    TsrSprSales w(*s.db, session, nullptr, kToday);
    QCOMPARE(child<QDateEdit>(w, "date1")->date(), QDate(2025, 5, 1));
    auto* clients = child<QComboBox>(w, "eClient");
    QCOMPARE(clients->itemText(0), QStringLiteral("--- без избор ---"));
    // Three entries: the no-choice entry followed by the two clients.
    QCOMPARE(clients->count(), 3);
    child<QLineEdit>(w, "searchStr")->setText("накладки");
    clients->setCurrentIndex(clients->findText("Транс ООД"));
    auto* receipt = child<QLineEdit>(w, "eSklad");
    QTest::keyClicks(receipt, "3a-");
    QCOMPARE(receipt->text(), QStringLiteral("3")); // digits only
    // Any receipt number disables both dates, the text, the client and all five field radio
    // buttons.
    for (const char* name :
         {"date1", "date2", "searchStr", "eClient", "rb1", "rb2", "rb3", "rb4", "rb5"})
        QVERIFY2(!child<QWidget>(w, name)->isEnabled(), name);
    click(w, "btnSpr");
    // Running the report collapses the filter panel. The single row is receipt 3, though the
    // disabled dates, text and client would have excluded it.
    QVERIFY(w.filter()->collapsed());
    QCOMPARE(w.rows().rowCount(), 1);
    QCOMPARE(w.rows().index(0, SaleReceiptNo).data().toInt(), 3);
    // Clearing the receipt number enables the criteria and the run button again.
    receipt->clear();
    for (const char* name : {"date1", "date2", "searchStr", "eClient", "rb4"})
        QVERIFY2(child<QWidget>(w, name)->isEnabled(), name);
    QVERIFY(child<QPushButton>(w, "btnSpr")->isEnabled());
}

void TestSalesReport::aShortTextShowsTheMessageAndListsThePeriod() {
    Sales s;
    const shell::Session session = builders::session(*s.db);
    TsrSprSales w(*s.db, session, nullptr, kToday);
    child<QLineEdit>(w, "searchStr")->setText("фи");
    // "фи" has two characters: the run shows the three-character message and still lists the whole
    // month, 4 lines, with no text condition.
    click(w, "btnSpr");
    QCOMPARE(s.env.responder().texts(),
             QStringList{QStringLiteral("Въведете поне 3 символа за търсене!")});
    QCOMPARE(s.env.responder().messages[0].caption, QStringLiteral("Съобщение"));
    QCOMPARE(w.rows().rowCount(), 4);
    // The search field is still visible to the window after the message.
    QVERIFY(child<QLineEdit>(w, "searchStr")->isVisibleTo(&w));
}

void TestSalesReport::theMemoDescribesAndTheRerunReadsItAgain() {
    Sales s;
    const shell::Session session = builders::session(*s.db);
    TsrSprSales w(*s.db, session, nullptr, kToday);
    auto* rerun = child<QPushButton>(w, "CorelButton1");
    QVERIFY(!rerun->isEnabled()); // nothing described yet
    child<QLineEdit>(w, "searchStr")->setText("маслен");
    click(w, "btnSpr");
    // "маслен" matches the oil filter's two lines in the period, with and without a client.
    QCOMPARE(w.rows().rowCount(), 2);
    auto* memo = child<QPlainTextEdit>(w, "Memo1");
    QVERIFY(memo->isReadOnly());
    // The read-only memo describes the search that was run: the period and the text condition on
    // the name.
    QCOMPARE(memo->toPlainText(), QStringLiteral("Период: от 01.05.2025 до 20.05.2025\n"
                                                 "Наименование съдържа „маслен“"));
    QVERIFY(rerun->isEnabled());
    // Another workstation sells meanwhile, also a part new to the nomenclature that the text
    // finds; the fields move on; the rerun reads the described search again, not the fields.
    sold(*s.db, {.part = s.oil, .date = kToday, .price = 15});
    // A new part whose name also contains "маслен" is sold today, so the rerun must search again
    // rather than reuse the earlier rows.
    sold(*s.db, {.part = s.part("Маслен радиатор", "Охлаждане", "R-1", "", ""), .date = kToday});
    child<QLineEdit>(w, "searchStr")->setText("накладки");
    // CorelButton1 reruns the described search and not the fields: the 2 earlier oil lines, the
    // new oil sale and the new part's sale make 4 rows, and the memo keeps its old text though the
    // field now reads "накладки".
    click(w, "CorelButton1");
    QCOMPARE(w.rows().rowCount(), 4);
    QCOMPARE(memo->toPlainText(), QStringLiteral("Период: от 01.05.2025 до 20.05.2025\n"
                                                 "Наименование съдържа „маслен“"));
}

void TestSalesReport::printCarriesTitleAndCriteria() {
    Sales s;
    const shell::Session session = builders::session(*s.db);
    TsrSprSales w(*s.db, session, nullptr, kToday);
    auto* clients = child<QComboBox>(w, "eClient");
    clients->setCurrentIndex(clients->findText("Транс ООД"));
    click(w, "btnSpr");
    // The print header comes from the last run: the title, then one line for the period and one
    // for the chosen client.
    QCOMPARE(w.printHeader().title, QStringLiteral("Справка продажби"));
    QCOMPARE(w.printHeader().lines,
             (QStringList{"от 01.05.2025 до 20.05.2025", "Клиент: Транс ООД"}));
    const QString pdf = s.env.path("sales.pdf");
    // Answers the preview dialog when it opens: points its printer at a PDF file, asks for a paint
    // into it, then rejects the dialog so no real printing happens.
    testing::ModalAnswer<QPrintPreviewDialog> preview([&](QPrintPreviewDialog* dialog) {
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(pdf);
        emit dialog->paintRequested(dialog->printer());
        dialog->reject();
    });
    click(w, "BitBtn3");
    QCOMPARE(preview.seen, 1);
    const QString text = testing::pdfText(pdf);
    QVERIFY2(text.contains("Справка продажби"), qPrintable(text));
    QVERIFY2(text.contains("Клиент: Транс ООД"), qPrintable(text));
    // "50,00" is the bulb line's sum, 10 × 5, written with a decimal comma. The oil lines are
    // absent because they have the other client or none.
    QVERIFY2(text.contains("Накладки") && text.contains("50,00"), qPrintable(text));
    QVERIFY2(!text.contains("Маслен"), qPrintable(text));
}

void TestSalesReport::exportProposesASalesFileName() {
    Sales s;
    testing::ScriptedResponder recorder;
    // A scripted responder takes over the dialogs for the export, so it answers the file name and
    // records the proposed path; the environment's responder is put back before the checks.
    ui::setResponder(&recorder);
    const shell::Session session = builders::session(*s.db);
    TsrSprSales w(*s.db, session, nullptr, kToday);
    click(w, "btnSpr");
    const QString path = s.env.path("sales.xlsx");
    // The queued file name is what the save dialog returns, so the export writes to this path.
    recorder.fileNames << path;
    click(w, "BitBtn2");
    ui::setResponder(&s.env.responder());
    QCOMPARE(recorder.proposedPaths.size(), 1);
    // Only the proposed file name is checked, not the folder it sits in.
    QCOMPARE(QFileInfo(recorder.proposedPaths[0]).fileName(), QStringLiteral("Prodazhbi.xlsx"));
    QVERIFY(recorder.messages.isEmpty());
    // An .xlsx file is a zip archive whose shared strings hold the text cells, and here they
    // include the part names and the second client's name.
    const QString strings = QString::fromUtf8(testing::unzipped(path, "xl/sharedStrings.xml"));
    QVERIFY2(strings.contains("Накладки") && strings.contains("Авто Едно ЕООД"),
             qPrintable(strings));
}

void TestSalesReport::theCommandOpensTheReport() {
    Sales s;
    const shell::Session session = builders::session(*s.db);
    QString opened;
    // The modal runner stands in for showing the dialog: it records the dialog's object name and
    // rejects it at once, so the call returns.
    s.env.responder().modalRunner = [&](QDialog& dialog) {
        opened = dialog.objectName();
        return int(QDialog::Rejected);
    };
    sales::openSalesReport(nullptr, *s.db, session);
    QCOMPARE(opened, QStringLiteral("TsrSprSales"));
}

QTEST_MAIN(TestSalesReport)
#include "test_sales_report.moc"
