/*
 * Tests the part-movement report: movementText's wording by the sign of the amount, partMoveRows
 * filtered by period and by part, partCaption, the TfrmPartMoves window's dates and search button,
 * printing to PDF, spreadsheet export and openPartMoves. Every test builds a Moves fixture, a
 * fresh database whose movements are made with the order functions addStockPart and
 * removePartLine, so the report reads what order work writes. A fixed today is passed in, so the
 * default period does not depend on the clock.
 */
#include "orders/order_work.h"
#include "store/database.h"
#include "store/sql_values.h"
#include "support/builders.h"
#include "support/pdf_reading.h"
#include "support/table_reading.h"
#include "support/test_environment.h"
#include "support/widget_access.h"
#include "warehouse/part_moves.h"
#include "warehouse/part_moves_window.h"
#include "warehouse/warehouse_commands.h"

#include <QDateEdit>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTest>

using namespace warehouse;
using testing::child;
using testing::click;
using testing::TestEnvironment;

namespace {

const QDate kToday(2025, 5, 20);

// Every movement gets the same time of day, so only the day decides whether it falls inside a
// period.
QDateTime at(const QDate& day) {
    return QDateTime(day, QTime(10, 30));
}

// Two orders that took units of two parts and brought one back, in this month and the last,
// by the program's own order work.
struct Moves {
    // Members are initialised in declaration order, so the environment exists before the database
    // and the database before the builders that fill it.
    TestEnvironment env;
    std::unique_ptr<store::Database> db = env.newDatabase();
    qint64 technician = builders::employee(*db, {.name = "Петър Монтьор"});
    qint64 oil = builders::part(
        *db,
        {.name = "Маслен филтър", .type = "Филтри", .maker = "Mann", .amount = 10, .outPrice = 15});
    qint64 battery = builders::part(*db, {.name = "Акумулатор",
                                          .type = "Електрика",
                                          .maker = "Varta",
                                          .amount = 2,
                                          .outPrice = 120,
                                          .serials = {"SN-1", "SN-2"}});

    // Four movements: oil taken for order 7 in the previous month, oil taken for order 8 in the
    // current month, and battery SN-2 taken and then returned in the current month.
    Moves() {
        builders::registeredOrder(*db, builders::completeOrder(), 7);
        builders::registeredOrder(*db, builders::completeOrder(), 8);
        take(7, oil, 2, {}, QDate(2025, 4, 10));
        take(8, oil, 3, {}, QDate(2025, 5, 2));
        take(8, battery, 1, "SN-2", QDate(2025, 5, 5));
        // The order line holding SN-2 is found by its serial, so the battery can be returned
        // through that line.
        const qint64 line =
            db->scalar("SELECT id FROM PartsInPor WHERE serial = 'SN-2'").toLongLong();
        orders::removePartLine(*db, line, int(technician), {}, {}, at(QDate(2025, 5, 6)));
    }
    // Takes count units of a part for an order on the given day, always at a unit price of 10.
    void take(qint64 order, qint64 part, int count, const QString& serial, const QDate& day) {
        orders::addStockPart(*db,
                             {.idPor = order,
                              .partId = part,
                              .quantity = count,
                              .serial = serial,
                              .unitPrice = 10,
                              .userId = int(technician)},
                             {}, at(day));
    }
    QList<QVariantList> report(const PartMovesCriteria& c) {
        QSqlQuery q = partMoveRows(*db, c);
        QList<QVariantList> rows;
        while (q.next()) {
            QVariantList row;
            // Copies columns from MoveDate up to the last. The date lands at index 0, so the tests
            // read column c at c − 1; the id column before MoveDate is left out.
            for (int col = MoveDate; col < MoveColumnCount; ++col)
                row << q.value(col);
            rows << row;
        }
        return rows;
    }
};

QString shown(const QSqlQueryModel& model, int row, int column) {
    // The text the model gives for display.
    return model.index(row, column).data().toString();
}

} // namespace

class TestPartMoves : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void movementTexts_data();
    void movementTexts();
    void thePeriodsMovementsWithTheirLookups();
    void onePartOverItsWholeHistory();
    void theWindowSearchesTheChosenPeriod();
    void printAndExport();
    void theCommandOpensTheWindowForAPart();
};

void TestPartMoves::movementTexts_data() {
    // A negative amount reads as taken from stock. Zero or a positive amount reads as returned.
    QTest::addColumn<int>("amount");
    QTest::addColumn<QString>("text");
    QTest::newRow("one unit taken") << -1 << "Изтеглена от склада";
    QTest::newRow("three units taken") << -3 << "Изтеглена от склада";
    QTest::newRow("one unit back") << 1 << "Върната в склада";
    QTest::newRow("nothing (old data)") << 0 << "Върната в склада";
}

void TestPartMoves::movementTexts() {
    QFETCH(int, amount);
    QFETCH(QString, text);
    QCOMPARE(movementText(amount), text);
}

void TestPartMoves::thePeriodsMovementsWithTheirLookups() {
    Moves m;
    // From the first of the month to today: the two battery moves and the second oil take, sorted
    // oldest first, with the battery return last at +1.
    const auto rows = m.report({QDate(2025, 5, 1), kToday, std::nullopt});
    // Oldest first; April's movement stays out.
    QCOMPARE(rows.size(), 3);
    const QVariantList taken = rows[0];
    QCOMPARE(store::dateFromDb(taken[0]), QDate(2025, 5, 2));
    QCOMPARE(taken[MoveAmount - 1].toInt(), -3);
    QCOMPARE(taken[MoveOrder - 1].toInt(), 8);
    QCOMPARE(taken[MoveText - 1].toString(), QStringLiteral("Изтеглена от склада"));
    QCOMPARE(taken[MoveMaker - 1].toString(), QStringLiteral("Mann"));
    QCOMPARE(taken[MoveType - 1].toString(), QStringLiteral("Филтри"));
    QCOMPARE(taken[MovePart - 1].toString(), QStringLiteral("Маслен филтър"));
    QCOMPARE(taken[MoveClerk - 1].toString(), QStringLiteral("Петър Монтьор"));
    QCOMPARE(rows[1][MoveSerial - 1].toString(), QStringLiteral("SN-2"));
    QCOMPARE(rows[1][MoveText - 1].toString(), QStringLiteral("Изтеглена от склада"));
    QCOMPARE(rows[2][MoveAmount - 1].toInt(), 1);
    QCOMPARE(rows[2][MoveSerial - 1].toString(), QStringLiteral("SN-2"));
    QCOMPARE(rows[2][MoveText - 1].toString(), QStringLiteral("Върната в склада"));
    // Either end alone still restricts.
    QCOMPARE(m.report({std::nullopt, QDate(2025, 5, 2), std::nullopt}).size(), 2);
    QCOMPARE(m.report({QDate(2025, 5, 3), std::nullopt, std::nullopt}).size(), 2);
    QCOMPARE(m.report({}).size(), 4);
}

void TestPartMoves::onePartOverItsWholeHistory() {
    Moves m;
    // The early start reaches back past every movement, so only the part filter narrows the
    // result.
    const auto oil = m.report({QDate(2015, 1, 1), kToday, m.oil});
    QCOMPARE(oil.size(), 2);
    for (const QVariantList& row : oil)
        QCOMPARE(row[MovePart - 1].toString(), QStringLiteral("Маслен филтър"));
    QCOMPARE(m.report({QDate(2015, 1, 1), kToday, m.battery}).size(), 2);
    QCOMPARE(partCaption(*m.db, m.battery), QStringLiteral("Акумулатор (Varta)"));
    // An unknown part id gives an empty caption.
    QCOMPARE(partCaption(*m.db, 9999), QString());
}

void TestPartMoves::theWindowSearchesTheChosenPeriod() {
    Moves m;
    TfrmPartMoves w(*m.db, nullptr, std::nullopt, kToday);
    // The window opens on the first day of today's month through today.
    QCOMPARE(child<QDateEdit>(w, "date1")->date(), QDate(2025, 5, 1));
    QCOMPARE(child<QDateEdit>(w, "date2")->date(), kToday);
    click(w, "btnSpr");
    QCOMPARE(w.rows().rowCount(), 3);
    QCOMPARE(shown(w.rows(), 0, MoveText), QStringLiteral("Изтеглена от склада"));
    QCOMPARE(shown(w.rows(), 2, MoveText), QStringLiteral("Върната в склада"));
    QVERIFY(w.grid()->isColumnHidden(MoveId));
    // After a search, the button stays disabled until a date changes.
    QVERIFY(!child<QPushButton>(w, "btnSpr")->isEnabled());
    // A start after the end takes the end along; the search is offered again.
    child<QDateEdit>(w, "date1")->setDate(QDate(2025, 4, 1));
    QVERIFY(child<QPushButton>(w, "btnSpr")->isEnabled());
    click(w, "btnSpr");
    QCOMPARE(w.rows().rowCount(), 4);
    // A start past today ends up at today, and so does the end. Nothing moved today, so the search
    // finds no rows.
    child<QDateEdit>(w, "date1")->setDate(kToday.addDays(5));
    QCOMPARE(child<QDateEdit>(w, "date1")->date(), kToday);
    QCOMPARE(child<QDateEdit>(w, "date2")->date(), kToday);
    click(w, "btnSpr");
    QCOMPARE(w.rows().rowCount(), 0);
}

void TestPartMoves::printAndExport() {
    Moves m;
    testing::ScriptedResponder recorder;
    // The recorder answers file dialogs with queued names and records the paths offered; the
    // environment's responder is put back after the export.
    ui::setResponder(&recorder);
    TfrmPartMoves w(*m.db, nullptr, std::nullopt, kToday);
    const QString pdf = m.env.path("moves.pdf");
    // Prints the preview's pages into the PDF by emitting paintRequested itself, then dismisses
    // the dialog.
    testing::ModalAnswer<QPrintPreviewDialog> preview([&](QPrintPreviewDialog* dialog) {
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(pdf);
        emit dialog->paintRequested(dialog->printer());
        dialog->reject();
    });
    click(w, "BitBtn3"); // nothing loaded, nothing printed or exported
    click(w, "BitBtn2");
    // Gives any deferred dialog time to appear before the counts are checked.
    QTest::qWait(100);
    QCOMPARE(preview.seen, 0);
    QVERIFY(recorder.proposedPaths.isEmpty());

    click(w, "btnSpr");
    click(w, "BitBtn3");
    QCOMPARE(preview.seen, 1);
    const QString text = testing::pdfText(pdf);
    QVERIFY2(text.contains("Справка части в поръчки"), qPrintable(text));
    QVERIFY2(text.contains("от 01.05.2025 до 20.05.2025"), qPrintable(text));
    QVERIFY2(text.contains("Изтеглена от склада") && text.contains("Върната в склада"),
             qPrintable(text));
    QVERIFY2(text.contains("Петър Монтьор"), qPrintable(text));

    const QString path = m.env.path("moves.xlsx");
    recorder.fileNames << path;
    click(w, "BitBtn2");
    ui::setResponder(&m.env.responder());
    QCOMPARE(recorder.proposedPaths.size(), 1);
    QCOMPARE(QFileInfo(recorder.proposedPaths[0]).fileName(), QStringLiteral("spr_parts.xlsx"));
    // The spreadsheet is a zip archive, and its shared strings part holds the cells' texts.
    const QString strings = QString::fromUtf8(testing::unzipped(path, "xl/sharedStrings.xml"));
    QVERIFY2(strings.contains("Върната в склада") && strings.contains("Акумулатор"),
             qPrintable(strings));
}

void TestPartMoves::theCommandOpensTheWindowForAPart() {
    Moves m;
    QString title;
    int rows = -1;
    // Replaces the running of the dialog: it records the title and the loaded row count, then
    // returns Rejected at once.
    m.env.responder().modalRunner = [&](QDialog& dialog) {
        auto& moves = dynamic_cast<TfrmPartMoves&>(dialog);
        title = moves.windowTitle();
        rows = moves.rows().rowCount();
        return int(QDialog::Rejected);
    };
    warehouse::openPartMoves(nullptr, *m.db, m.oil);
    QVERIFY2(title.contains("Маслен филтър (Mann)"), qPrintable(title));
    // Its whole history, April included.
    QCOMPARE(rows, 2);
    // Without a part, the window opens with the general title and loads no rows.
    warehouse::openPartMoves(nullptr, *m.db);
    QCOMPARE(title, QStringLiteral("Движение на резервни части"));
    QCOMPARE(rows, 0);
}

QTEST_MAIN(TestPartMoves)
#include "test_part_moves.moc"
