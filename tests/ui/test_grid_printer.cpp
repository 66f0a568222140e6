/*
 * Checks the grid printer in several ways: its header lines, and the PDF output of title, rows,
 * hidden columns, footer and page numbers. It also covers page breaks on long and wide lists,
 * totals on the last page, and the print-preview path. Data is built from standard item models,
 * turned into grid data from a view or straight from the model, and written to PDF. The tests then
 * read each page's text through the support helpers and the page size through pdfinfo. Preview
 * tests close the modal dialog from a timer, since it would otherwise block.
 */
#include "support/pdf_reading.h"
#include "support/test_environment.h"
#include "ui/grid_printer.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>

using testing::pdfPages;
using testing::pdfText;
using testing::TestEnvironment;

namespace {

// Row r holds a date cycling over 28 days from 2024-03-01, an order text numbered 1000 + r, the
// amount 1234.5 + r, and a currency text. Row 1 gives 02.03.2024, order 1001 and 1235.5.
void fill(QStandardItemModel& model, int rows) {
    model.setColumnCount(4);
    model.setHorizontalHeaderLabels({"Дата", "Основание", "Сума", "Валута"});
    for (int r = 0; r < rows; ++r) {
        QList<QStandardItem*> items;
        for (const QVariant& v : {QVariant(QDate(2024, 3, 1).addDays(r % 28)),
                                  QVariant(QString("Плащане по поръчка %1").arg(1000 + r)),
                                  QVariant(1234.5 + r), QVariant("лв.")}) {
            auto* item = new QStandardItem;
            item->setData(v, Qt::DisplayRole);
            items << item;
        }
        model.appendRow(items);
    }
}

// Reads the page size in points from pdfinfo's "Page size:" line. Returns an empty size if no such
// line appears, which makes width and height both zero.
QSizeF pdfPageSize(const QString& pdf) {
    QProcess process;
    process.start("pdfinfo", {pdf});
    process.waitForFinished(20000);
    const QString info = QString::fromUtf8(process.readAllStandardOutput());
    static const QRegularExpression size("Page size:\\s+([0-9.]+) x ([0-9.]+)");
    const QRegularExpressionMatch m = size.match(info);
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

// A list as wide as the workshop's widest: each set of columns holds a date, an order number,
// a registration and a catalogue number, a long description, amounts, a rate, a time and a
// yes/no.
const QStringList kWideHeaders = {"Дата",     "Поръчка", "Рег. номер", "Каталожен номер",
                                  "Описание", "Брой",    "Ед. цена",   "Сума",
                                  "Курс",     "Приета",  "Платена"};

// A long text that must wrap. It ends with the order number 1000 + row, which marks the row's last
// printed line.
QString description(int row) {
    return QString("Смяна на масло и филтри, проверка на спирачната система и окачването, "
                   "поръчка №%1")
        .arg(1000 + row);
}

// Eleven values in header order, mixing ints, doubles, a date, a date-time and a bool so every
// kind of cell is printed.
QList<QVariant> wideValues(int row) {
    return {QDate(2026, 11, 1).addDays(row % 30),
            10000 + row,
            QString("СА %1 ВР").arg(1000 + row),
            QString("06A-115-%1-B").arg(100 + row),
            description(row),
            row % 7 + 1,
            826.89 + row,
            1234567.89 + row * 1111.11,
            1.95583,
            QDateTime(QDate(2026, 11, 24), QTime(8, row % 60)),
            row % 2 == 0};
}

// Repeats the eleven columns sets times. Later sets append their number to each header, e.g.
// "Дата2", so headers stay distinct. Each set of a row holds the same values.
void fillWide(QStandardItemModel& model, int rows, int sets) {
    QStringList headers;
    for (int s = 0; s < sets; ++s)
        for (const QString& h : kWideHeaders)
            headers << (s == 0 ? h : h + QString::number(s + 1));
    model.setColumnCount(int(headers.size()));
    model.setHorizontalHeaderLabels(headers);
    for (int r = 0; r < rows; ++r) {
        QList<QStandardItem*> items;
        for (int s = 0; s < sets; ++s) {
            for (const QVariant& v : wideValues(r)) {
                auto* item = new QStandardItem;
                item->setData(v, Qt::DisplayRole);
                items << item;
            }
        }
        model.appendRow(items);
    }
}

} // namespace

// Private slots are the tests QTest runs; the _data slot supplies rows for the test of the same
// name.
class TestGridPrinter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void headerCarriesTitleAndPeriod();
    void printedGridShowsTitleRowsAndFooter();
    void longListRepeatsHeaderOnEveryPage();
    void wideListKeepsEveryValueWholeAndEveryRowOnOnePage_data();
    void wideListKeepsEveryValueWholeAndEveryRowOnOnePage();
    void totalsFollowTheLastRowOnly();
    void emptyListPrintsNothing();
    void previewOpensOnAList();
};

// The header is the title alone, or the title plus an "от ... до ..." line with dates as
// dd.MM.yyyy when a period is given. The data is empty because only the header is checked.
void TestGridPrinter::headerCarriesTitleAndPeriod() {
    ui::GridPrinter plain({}, {.title = "Справка продажби"});
    QCOMPARE(plain.headerLines(), QStringList({"Справка продажби"}));
    ui::GridPrinter period({}, {.title = "Справка доставки за периода",
                                .from = QDate(2024, 3, 1),
                                .to = QDate(2024, 3, 31)});
    QCOMPARE(period.headerLines(),
             QStringList({"Справка доставки за периода", "от 01.03.2024 до 31.03.2024"}));
}

void TestGridPrinter::printedGridShowsTitleRowsAndFooter() {
    TestEnvironment env;
    QStandardItemModel model;
    fill(model, 3);
    QTableView view;
    view.setModel(&model);
    // The currency column is hidden, so its header must not print.
    view.setColumnHidden(3, true);
    const ui::GridPrinter printer(ui::GridData::fromView(view), {.title = "Справка каса",
                                                                 .from = QDate(2024, 3, 1),
                                                                 .to = QDate(2024, 3, 31),
                                                                 .footer = "Автосервиз Тест"});
    const QString pdf = env.path("kasa.pdf");
    QVERIFY(printer.writePdf(pdf));
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains("Справка каса"), qPrintable(text));
    QVERIFY(text.contains("от 01.03.2024 до 31.03.2024"));
    QVERIFY(text.contains("Основание"));
    QVERIFY(text.contains("Плащане по поръчка 1001"));
    QVERIFY(text.contains("02.03.2024"));
    // Row 1's amount 1235.5 printed as "1 235,50".
    QVERIFY(text.contains("1 235,50"));
    QVERIFY(text.contains("Автосервиз Тест"));
    // Three rows fit on one page.
    QVERIFY(text.contains("Стр. 1 от 1"));
    QVERIFY(!text.contains("Валута")); // hidden column
    QCOMPARE(pdfPages(pdf), 1);
}

void TestGridPrinter::longListRepeatsHeaderOnEveryPage() {
    TestEnvironment env;
    QStandardItemModel model;
    fill(model, 150);
    // Built from the model, so all 150 rows print, across several pages.
    const ui::GridPrinter printer(ui::GridData::fromModel(model), {.title = "Справка каса"});
    const QString pdf = env.path("long.pdf");
    QVERIFY(printer.writePdf(pdf));
    const int pages = pdfPages(pdf);
    QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
    const QString all = pdfText(pdf);
    for (int r = 0; r < 150; ++r)
        QVERIFY2(all.contains(QString("Плащане по поръчка %1").arg(1000 + r)),
                 qPrintable(QString::number(r)));
    // Reads only page 2, proving that the title, column header and footer repeat on later pages.
    // The common footer is printed when none is given.
    const QString second = pdfText(pdf, 2, 2);
    QVERIFY(second.contains("Справка каса"));
    QVERIFY(second.contains("Основание"));
    QVERIFY(second.contains(ui::commonPrintFooter()));
    QVERIFY(second.contains(QString("Стр. 2 от %1").arg(pages)));
}

void TestGridPrinter::wideListKeepsEveryValueWholeAndEveryRowOnOnePage_data() {
    QTest::addColumn<int>("sets");
    QTest::addColumn<bool>("landscape");
    // With no wide sets, the four-column list stays portrait; eleven and twenty-two columns turn
    // the page to landscape.
    QTest::newRow("four columns") << 0 << false;
    QTest::newRow("eleven columns") << 1 << true;
    QTest::newRow("twenty-two columns") << 2 << true;
}

void TestGridPrinter::wideListKeepsEveryValueWholeAndEveryRowOnOnePage() {
    QFETCH(int, sets);
    QFETCH(bool, landscape);
    TestEnvironment env;
    QStandardItemModel model;
    if (sets == 0)
        fill(model, 100);
    else
        fillWide(model, 100, sets);
    const ui::GridData data = ui::GridData::fromModel(model);
    const ui::GridPrinter printer(data, {.title = "Справка за ремонтите"});
    const QString pdf = env.path("wide.pdf");
    QVERIFY(printer.writePdf(pdf));
    // Landscape means the page is wider than tall.
    const QSizeF size = pdfPageSize(pdf);
    QCOMPARE(size.width() > size.height(), landscape);

    const int pages = pdfPages(pdf);
    QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
    QStringList pageTexts;
    for (int p = 1; p <= pages; ++p)
        pageTexts << pdfText(pdf, p, p);

    // Every page repeats the title, the column headers (which may wrap between words) and its
    // number.
    for (int p = 0; p < pages; ++p) {
        const QString& text = pageTexts[p];
        QVERIFY2(text.contains("Справка за ремонтите"), qPrintable(text));
        for (const QString& header : data.headers)
            for (const QString& word : header.split(' '))
                QVERIFY2(text.contains(word),
                         qPrintable(QString("page %1: %2").arg(p + 1).arg(word)));
        QVERIFY(text.contains(QString("Стр. %1 от %2").arg(p + 1).arg(pages)));
    }

    // Each row: one line holds all of its values whole, in their order, and the rest of its
    // wrapped description is on the same page.
    for (int r = 0; r < data.rows.size(); ++r) {
        QStringList pattern;
        for (const ui::GridCell& cell : data.rows[r]) {
            // The long description may wrap between its words: it begins on the line.
            if (cell.text == description(r)) {
                // Only the description's first word must begin on the row's line; the rest of that
                // line may hold anything.
                pattern << QRegularExpression::escape(cell.text.section(' ', 0, 0)) + "[^\\n]*";
                continue;
            }
            QStringList words;
            for (const QString& word : cell.text.split(' '))
                words << QRegularExpression::escape(word);
            // A value's words are joined by one or more blanks, since the PDF text may widen gaps.
            // Each word is escaped as literal text.
            pattern << words.join(" +");
        }
        // Requires a blank or line edge on both sides, so a value isn't matched inside a longer
        // one. Multiline lets ^ and $ match at each line.
        const QRegularExpression line("(^| )" + pattern.join(" +") + "( |$)",
                                      QRegularExpression::MultilineOption);
        int page = -1;
        // Finds the first page holding the row's line.
        for (int p = 0; p < pages && page < 0; ++p) {
            if (line.match(pageTexts[p]).hasMatch())
                page = p;
        }
        QVERIFY2(page >= 0, qPrintable(QString("row %1: %2").arg(r).arg(pattern.join(" "))));
        // The order number closes the description, so finding it on the same page shows the
        // wrapped rest didn't run onto the next page. Only wide lists have descriptions.
        if (sets > 0)
            QVERIFY2(pageTexts[page].contains(QString("№%1").arg(1000 + r)),
                     qPrintable(QString("row %1 runs onto the next page").arg(r)));
    }
}

void TestGridPrinter::totalsFollowTheLastRowOnly() {
    TestEnvironment env;
    QStandardItemModel model;
    fillWide(model, 100, 1);
    // The totals text is given as a single line in the totals option.
    const QString totals =
        "Общо: 100 поръчки; труд 12 345,60; части 123 456 789,01; печалба 9 876,54";
    const ui::GridPrinter printer(ui::GridData::fromModel(model),
                                  {.title = "Справка за ремонтите", .totals = {totals}});
    const QString pdf = env.path("totals.pdf");
    QVERIFY(printer.writePdf(pdf));
    const int pages = pdfPages(pdf);
    QVERIFY(pages >= 2);
    // No page before the last may hold the totals.
    for (int p = 1; p < pages; ++p)
        QVERIFY2(!pdfText(pdf, p, p).contains("Общо:"), qPrintable(QString::number(p)));
    const QString last = pdfText(pdf, pages, pages);
    QVERIFY2(last.contains(totals), qPrintable(last));
    // Under the last row.
    QVERIFY(last.indexOf(description(99).section(' ', 0, 0)) < last.indexOf(totals));
    // 10099 is row 99's order number, so the last row is on the last page.
    QVERIFY(last.contains(QString("10099")));
}

// An empty list must make printGrid return false without opening a preview.
void TestGridPrinter::emptyListPrintsNothing() {
    TestEnvironment env;
    QStandardItemModel model(0, 3);
    QTableView view;
    view.setModel(&model);
    bool previewShown = false;
    QTimer watch;
    // Polls every 20 ms for a modal preview and rejects it, so a preview opened by mistake can't
    // block the test.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget())) {
            previewShown = true;
            d->reject();
        }
    });
    watch.start(20);
    QVERIFY(!ui::printGrid(nullptr, view, {.title = "Справка"}));
    QVERIFY(!previewShown);
}

void TestGridPrinter::previewOpensOnAList() {
    TestEnvironment env;
    QStandardItemModel model;
    fill(model, 2);
    QTableView view;
    view.setModel(&model);
    QString title;
    QTimer watch;
    // The preview runs modally inside printGrid. The timer records its title and rejects it so
    // that the call returns.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget())) {
            title = d->windowTitle();
            d->reject();
        }
    });
    watch.start(20);
    // printGrid returns true when a non-empty list got a preview.
    QVERIFY(ui::printGrid(nullptr, view, {.title = "Справка продажби"}));
    QVERIFY2(title.contains("Справка продажби"), qPrintable(title));
}

QTEST_MAIN(TestGridPrinter)
#include "test_grid_printer.moc"
