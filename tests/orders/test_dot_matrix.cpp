/*
 * Checks dot-matrix printing: how text becomes printer bytes, how typed sheet sizes are read, how
 * lines are split into sheets and width-limited fragments with a prompt before each, the window
 * that wraps this, and the service-order path that reaches it. Every printer here is a plain file
 * under the test environment. After a print, received reads that file back and splits it on CR LF,
 * so tests compare one entry per printed line. Each test builds its own TestEnvironment. The
 * window test counts on the sizes and printer typed in one TLX300 showing up in the next one.
 */
#include "orders/dot_matrix.h"
#include "orders/dot_matrix_window.h"
#include "orders/order_documents.h"
#include "orders/order_documents_commands.h"
#include "shell/document_templates.h"
#include "shell/own_data.h"
#include "shell/user_settings.h"
#include "support/builders.h"
#include "support/test_environment.h"
#include "support/widget_access.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

using testing::child;
using testing::TestEnvironment;

namespace {

// What a printer that is a plain file received, one printed line per entry (bytes as sent).
QList<QByteArray> received(const QString& printer) {
    // Splitting on '\n' leaves an empty last entry when the file ends with a newline, and that
    // entry is dropped so the count equals the printed lines. For example, "a\r\nb\r\n" splits
    // into "a\r", "b\r" and "", which gives two lines.
    QList<QByteArray> lines = testing::fileBytes(printer).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray& line : lines) {
        // A line ending in a bare LF stops the whole run through qFatal, so a wrong line ending
        // cannot pass as a mere content mismatch.
        if (!line.endsWith('\r'))
            qFatal("a printed line without CR LF");
        // Dropping the CR leaves bytes that compare directly with converted text.
        line.chop(1);
    }
    return lines;
}

// The expected lines in the sheet rows are plain ASCII, which toLatin1 leaves byte for byte, as
// printerBytes does for such characters.
QList<QByteArray> latin(const QStringList& lines) {
    QList<QByteArray> bytes;
    for (const QString& line : lines)
        bytes << line.toLatin1();
    return bytes;
}

} // namespace

class TestDotMatrix : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a text with the exact bytes printerBytes must return. The last row shows that
    // a character the table lacks comes out as '?'.
    void codePage_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("Cyrillic letters")
            << QStringLiteral("АБЯабя") << QByteArray("\x80\x81\x9F\xA0\xA1\xBF");
        QTest::newRow("numero sign") << QStringLiteral("№5")
                                     << QByteArray("\xD5"
                                                   "5");
        // Control characters such as 0x0E and 0x14 and ASCII letters, digits and punctuation pass
        // through unchanged.
        QTest::newRow("other bytes as they are")
            << QStringLiteral("Ab 1.,\x0E\x14") + QChar(0x0401) << QByteArray("Ab 1.,\x0E\x14\xA8");
        QTest::newRow("not in the code page") << QStringLiteral("€x☺") << QByteArray("\x88x?");
    }
    void codePage() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(orders::printerBytes(text), bytes);
    }

    // sheetDimension ignores surrounding blanks and returns 0 for anything that is not a
    // non-negative whole number: a minus sign, a trailing letter or empty text. The sheet tests
    // then treat 0 as no limit.
    void sheetDimensions_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("value");
        QTest::newRow("number") << "66" << 66;
        QTest::newRow("blanks") << " 12 " << 12;
        QTest::newRow("negative") << "-5" << 0;
        QTest::newRow("not a number") << "12a" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void sheetDimensions() {
        QFETCH(QString, typed);
        QFETCH(int, value);
        QCOMPARE(orders::sheetDimension(typed), value);
    }

    // Sheets and fragments printed through files: the prompts asked and what the printer got.
    void sheetsAndFragments_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("cancelAt"); // the prompt answered Cancel, from 1; 0 none
        QTest::addColumn<QStringList>("prompts");
        QTest::addColumn<QStringList>("printed");
        // The same five short lines serve several rows, so only height and width change between
        // them.
        const QStringList five = {"one", "two", "three", "four", "five"};
        QTest::newRow("H 0, W 0: one sheet, no prompt")
            << five << 0 << 0 << 0 << QStringList{} << five;
        QTest::newRow("H 0, no line longer than W") << five << 0 << 5 << 0 << QStringList{} << five;
        QTest::newRow("H above the number of lines")
            << five << 10 << 0 << 0 << QStringList{} << five;
        // Height 2 turns five lines into sheets of 2, 2 and 1 lines. Sheet 1 starts without a
        // question, and sheets 2 and 3 each get one.
        QTest::newRow("sheets of two lines")
            << five << 2 << 0 << 0
            << QStringList{"Поставете лист 2. Продължение?", "Поставете лист 3. Продължение?"}
            << five;
        // Width 4 cuts "abcdefgh" into "abcd" and "efgh", and "12345" into "1234" and "5". Sheet 1
        // prints the first fragment of both its lines, then the second, with a question before
        // each fragment. Sheet 2 holds only "xy", which fits in one fragment, so it gets the plain
        // sheet question.
        QTest::newRow("fragments: every one asked, sheet 1 too")
            << QStringList{"abcdefgh", "12345", "xy"} << 2 << 4 << 0
            << QStringList{"Поставете лист 1 фрагмент 1. Продължение?",
                           "Поставете лист 1 фрагмент 2. Продължение?",
                           "Поставете лист 2. Продължение?"} // one fragment on sheet 2
            << QStringList{"abcd", "1234", "efgh", "5", "xy"};
        // At width 10 the second sheet holds only empty lines, so it is skipped with no question
        // and no output.
        QTest::newRow("a sheet of empty lines prints nothing when W is set")
            << QStringList{"ab", "cd", "", ""} << 2 << 10 << 0 << QStringList{}
            << QStringList{"ab", "cd"};
        // Refusing the first question ends printing before sheet 2, so only sheet 1 reaches the
        // printer.
        QTest::newRow("cancel at a sheet prompt stops at once")
            << five << 2 << 0 << 1 << QStringList{"Поставете лист 2. Продължение?"}
            << QStringList{"one", "two"};
    }
    void sheetsAndFragments() {
        QFETCH(QStringList, lines);
        QFETCH(int, height);
        QFETCH(int, width);
        QFETCH(int, cancelAt);
        QFETCH(QStringList, prompts);
        QFETCH(QStringList, printed);
        TestEnvironment env;
        const QString printer = env.path("printer");
        QStringList asked;
        // The callback logs each question and answers false only at the cancelAt-th one. Since the
        // count starts at 1, a cancelAt of 0 never refuses.
        const auto result = orders::printMatrixText(lines, height, width, env.path("order.prn"),
                                                    printer, [&](const QString& prompt) {
                                                        asked << prompt;
                                                        return asked.size() != cancelAt;
                                                    });
        QCOMPARE(asked, prompts);
        QCOMPARE(received(printer), latin(printed));
        // cancelled must be set exactly when some question was refused, and no row expects an
        // error.
        QCOMPARE(result.cancelled, cancelAt > 0);
        QVERIFY(!result.error);
    }

    // Width 3 and no height give one sheet of two fragments. "е" fits whole in the first fragment,
    // so the second holds the rest of the first line and an empty second line.
    void eachFragmentEmptiesThePrintFile() {
        TestEnvironment env;
        const auto result = orders::printMatrixText({"абвгд", "е"}, 0, 3, env.path("order.prn"),
                                                    QString(), [](const QString&) { return true; });
        // printed counts fragments, not lines or sheets. An empty printer path leaves only the
        // print file written.
        QCOMPARE(result.printed, 2);
        // Without a printer the file holds the last fragment, in the printer's code page.
        QCOMPARE(testing::fileBytes(env.path("order.prn")), QByteArray("\xA3\xA4\r\n\r\n"));
    }

    // The printer path lies in a folder that does not exist, so nothing counts as printed and the
    // error text names the printer.
    void aPrinterThatCannotBeWrittenIsReported() {
        TestEnvironment env;
        const auto result =
            orders::printMatrixText({"x"}, 0, 0, env.path("order.prn"), env.path("no/such/dir/lp0"),
                                    [](const QString&) { return true; });
        QCOMPARE(result.printed, 0);
        QVERIFY(result.error);
        QVERIFY(result.error->startsWith("Принтерът "));
    }

    void windowPrintsWhatTheUserLeavesInIt() {
        TestEnvironment env;
        TLX300 w;
        w.setDocument(env.path("readycard.prn"), {"Ремонтна карта", "ред 2", "ред 3"});
        // Only the file name of the document path is shown, not its folder.
        QCOMPARE(child<QLineEdit>(w, "dosFile")->text(), QStringLiteral("readycard.prn"));
        // The window reads its size fields by the same rule as sheetDimension, so a negative
        // height reads as 0.
        child<QLineEdit>(w, "PprHeight")->setText("-3");
        QCOMPARE(w.sheetHeight(), 0);
        child<QLineEdit>(w, "PprHeight")->setText("2");
        child<QLineEdit>(w, "PprWidth")->setText("x");
        QCOMPARE(w.sheetHeight(), 2);
        QCOMPARE(w.sheetWidth(), 0);
        child<QLineEdit>(w, "ePrinter")->setText(env.path("lp0"));
        child<QPlainTextEdit>(w, "Edit")->setPlainText("Карта № 1\nред 2\nред 3");
        // One queued yes answers the single question: three lines at height 2 make two sheets.
        env.responder().answers.enqueue(true);
        testing::click(w, "BitBtn1");
        QCOMPARE(env.responder().questions, QStringList{"Поставете лист 2. Продължение?"});
        // The printer gets the edited text from the window, not the lines given to setDocument.
        QCOMPARE(received(env.path("lp0")),
                 (QList<QByteArray>{orders::printerBytes("Карта № 1"),
                                    orders::printerBytes("ред 2"), orders::printerBytes("ред 3")}));
        QVERIFY(env.responder().messages.isEmpty());
        // The sizes and the printer are kept for the next document.
        TLX300 next;
        // A new window starts with the height and printer typed into the previous one.
        QCOMPARE(next.sheetHeight(), 2);
        QCOMPARE(child<QLineEdit>(next, "ePrinter")->text(), env.path("lp0"));
    }

    void serviceOrderInTextModeGoesToTheDotMatrixPrinter() {
        TestEnvironment env;
        auto db = env.newDatabase();
        // The service name saved here is what the first printed line must show.
        shell::saveOwnData(*db, {.name = QStringLiteral("Бренвик ООД"),
                                 .taxNumber = QStringLiteral("1234567890"),
                                 .bulstat = QStringLiteral("123456789"),
                                 .address = QStringLiteral("София"),
                                 .representative = QStringLiteral("Петър Бренов"),
                                 .serviceName = QStringLiteral("Сервиз №1"),
                                 .serviceAddress = QStringLiteral("София"),
                                 .servicePhones = QStringLiteral("02 111")});
        const QString folder = shell::templateFolder(*db);
        // order.prn is later expected in this same template folder.
        shell::copyShippedTemplates(folder);
        const qint64 id = builders::registeredOrder(*db);
        // These settings pick the matrix printer and its path. A height of 0 means no sheet
        // questions, so no answers need to be queued.
        shell::userSettings().setValue(orders::kPrinterKey, "Matrix");
        shell::userSettings().setValue(orders::kMatrixPrinterKey, env.path("lp0"));
        shell::userSettings().setValue(orders::kMatrixHeightKey, "0");
        QStringList shown;
        // Each modal dialog is recorded by object name and printed through BitBtn1 instead of
        // waiting for a user. The service order must open exactly one dialog, the TLX300 window.
        env.responder().modalRunner = [&](QDialog& dialog) {
            shown << dialog.objectName();
            testing::click(dialog, "BitBtn1");
            return 0;
        };
        orders::printServiceOrder(nullptr, *db, id);
        QCOMPARE(shown, QStringList{"TLX300"});
        const QList<QByteArray> lines = received(env.path("lp0"));
        // The service name comes first, wrapped between the control bytes 0x0E and 0x14.
        QCOMPARE(lines.value(0), "\x0E" + orders::printerBytes("Сервиз №1") + "\x14");
        // The field labels are padded with blanks to a fixed column, and the whole line is
        // converted as one.
        QVERIFY(lines.contains(
            orders::printerBytes("Автомобил:            VW Golf 1.9 TDI - 2001 година")));
        // The print file is written into the template folder as well as being sent to the printer.
        QVERIFY(QFile::exists(folder + "order.prn"));
        QVERIFY(env.responder().messages.isEmpty());
    }
};

QTEST_MAIN(TestDotMatrix)
#include "test_dot_matrix.moc"
