/*
 * Checks how order documents are filled from templates: plain placeholder substitution in text and
 * in a formatted QTextDocument, the service order window TfrmRTF, and the repair card TfrmPrnCard
 * with and without prices and in leva or euro. Most tests build a Workshop, which holds a test
 * database with the workshop's own data, the shipped templates copied into its template folder and
 * order 57 with two part lines and two labour lines, printed in rich ("Windows") mode. The test
 * environment's responder records every message box and runs modal dialogs through its
 * modalRunner, so a test can read what was shown and decide how each dialog ends. Further tests
 * cover copying shipped templates beside a newly created database, converting a workshop's RTF
 * template once, and the order register opening a repair card.
 */
#include "app/database_start.h"
#include "finance/euro_changeover.h"
#include "orders/order_commands.h"
#include "orders/order_documents.h"
#include "orders/order_register_window.h"
#include "orders/repair_card_window.h"
#include "orders/service_order_window.h"
#include "shell/document_templates.h"
#include "shell/own_data.h"
#include "shell/user_settings.h"
#include "support/builders.h"
#include "support/pdf_reading.h"
#include "support/test_environment.h"
#include "support/widget_access.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using testing::child;
using testing::TestEnvironment;

namespace {

// Every placeholder of the document, one per line, so that a test reads each value alone.
QString allPlaceholders(const QList<orders::PlaceholderInfo>& fields) {
    // Each entry becomes "name=" followed by its placeholder and a <br>, so once filled every line
    // reads name=value and the plain text of the document has one value per line, in the order the
    // list gives.
    QString text;
    for (const auto& field : fields)
        text += field.name + QLatin1Char('=') + shell::placeholder(field.name) + "<br>";
    return text;
}

// QMap::insert replaces an earlier entry, so if a name repeated, the last value would win.
QMap<QString, QString> valueMap(const shell::TemplateValues& values) {
    QMap<QString, QString> map;
    for (const auto& value : values)
        map.insert(value.name, value.value);
    return map;
}

// Truncate replaces any earlier content; a QVERIFY failure here returns from this helper only,
// with the failure already recorded for the running test.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The tests show that "Windows" selects the rich HTML templates and "Matrix" the text ones.
void setPrintMode(const QString& value) {
    shell::userSettings().setValue(orders::kPrinterKey, value);
}

// A workshop with its own data, the default templates and an order with two parts and two
// labour lines.
struct Workshop {
    // Declared first because the members below are initialised in declaration order and the
    // database comes from this environment.
    TestEnvironment env;
    std::unique_ptr<store::Database> db = env.newDatabase();
    // The template folder belongs to the database, which is why it is computed after db.
    QString folder = shell::templateFolder(*db);
    // Id of the oil filter part, kept for tests that refer to it; idPor is the order's id,
    // returned by registeredOrder.
    qint64 filter = 0;
    qint64 idPor = 0;

    Workshop() {
        shell::saveOwnData(*db, {.name = QStringLiteral("Бренвик ООД"),
                                 .taxNumber = QStringLiteral("1234567890"),
                                 .bulstat = QStringLiteral("123456789"),
                                 .address = QStringLiteral("София"),
                                 .representative = QStringLiteral("Петър Бренов"),
                                 .serviceName = QStringLiteral("Автосервиз Бренвик"),
                                 .serviceAddress = QStringLiteral("София, бул. Ботевградско 12"),
                                 .servicePhones = QStringLiteral("02 945 11 22, 0888 111 222")});
        // Puts the default templates in the folder, so a test removes or overwrites a file when it
        // needs another case.
        shell::copyShippedTemplates(folder);
        // The order is registered as number 57 with a fixed date, both of which the printed
        // documents are expected to show.
        idPor = builders::registeredOrder(*db, builders::completeOrder(), 57, QDate(2024, 3, 5));
        builders::employee(*db, {.name = QStringLiteral("Георги Колев")});
        // Part lines come to 1 x 18.5 + 2 x 64.9 = 148.3, the parts sum that setMoney is later
        // given.
        filter = builders::part(*db, {.name = QStringLiteral("Маслен филтър W712"),
                                      .type = QStringLiteral("Филтри"),
                                      .maker = QStringLiteral("MANN"),
                                      .amount = 5,
                                      .outPrice = 18.5});
        const qint64 pads = builders::part(*db, {.name = QStringLiteral("Накладки предни"),
                                                 .type = QStringLiteral("Спирачки"),
                                                 .maker = QStringLiteral("Bosch"),
                                                 .amount = 3,
                                                 .outPrice = 64.9});
        builders::partLine(*db, idPor, {.part = filter, .amount = 1, .price = 18.5});
        builders::partLine(*db, idPor, {.part = pads, .amount = 2, .price = 64.9});
        // The technician's id is looked up by name in clerks, since the employee builder's return
        // value is not kept.
        const qint64 clerk = db->scalar(QStringLiteral("SELECT id FROM clerks WHERE Name = :n"),
                                        {{QStringLiteral("n"), QStringLiteral("Георги Колев")}})
                                 .toLongLong();
        // The two labour lines come to 25 + 40 = 65, the labour sum used with setMoney.
        builders::labourLine(*db, idPor,
                             {.work = QStringLiteral("Смяна на масло и филтър"),
                              .clientPrice = 25,
                              .technician = clerk});
        builders::labourLine(*db, idPor,
                             {.work = QStringLiteral("Смяна на предни накладки"),
                              .clientPrice = 40,
                              .technician = clerk});
        setPrintMode(QStringLiteral("Windows"));
    }

    void writeTemplate(const QString& name, const QString& text) {
        writeFile(folder + name, text.toUtf8());
    }
    // Writes the sums directly and marks the order ready with porState 3, so a test chooses the
    // total, and with it any discount, instead of having it computed from the lines.
    void setMoney(double fee, double parts, double labour, double total) {
        db->exec(QStringLiteral("UPDATE porychka SET taksa = :f, sumparts = :p, sumtrud = :l, "
                                "sumall = :a, ready = :t, porState = 3 WHERE idPor = :id"),
                 {{QStringLiteral("f"), fee},
                  {QStringLiteral("p"), parts},
                  {QStringLiteral("l"), labour},
                  {QStringLiteral("a"), total},
                  {QStringLiteral("t"), true},
                  {QStringLiteral("id"), idPor}});
    }
};

} // namespace

class TestOrderDocuments : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Filling --------------------------------------------------------------------------------

    void fillText_data() {
        // Each row is a template text and the result fillText must give with the fixed values in
        // fillText below.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("every occurrence") << "%nomer%, again %nomer% and %nomer%"
                                          << "57, again 57 and 57";
        QTest::newRow("unknown and upper-case names stay") << "%nomer% %other% %NOMER% 100%"
                                                           << "57 %other% %NOMER% 100%";
        // The value inserted for %loop% contains %loop% itself; it is left as inserted, so filling
        // is one pass and never recurses.
        QTest::newRow("a value holding its own placeholder is not filled again")
            << "[%loop%]"
            << "[x%loop%y%loop%]";
        QTest::newRow("a value holding a later placeholder is not filled by it")
            << "%first%|%nomer%"
            << "%nomer%|57";
        // "%nomer%%nomer%%first%" gives "57", "57" and then the inserted "%nomer%", which again
        // stays unfilled.
        QTest::newRow("adjacent placeholders") << "%nomer%%nomer%%first%"
                                               << "5757%nomer%";
        // "%half%" inserts "%nom", and together with the following "er%" this spells "%nomer%",
        // which is still not filled because inserted text is never searched again.
        QTest::newRow("a placeholder made of inserted and template text stays") << "%half%er%"
                                                                                << "%nomer%";
    }
    void fillText() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // Together the rows show that names match case-sensitively, unknown names and lone percent
        // signs stay, and substitution runs left to right over the template text only.
        const shell::TemplateValues values = {
            {"loop", "x%loop%y%loop%"}, {"first", "%nomer%"}, {"half", "%nom"}, {"nomer", "57"}};
        QCOMPARE(shell::fillText(text, values), expected);
    }

    // fillDocument must put each value in the character format of the placeholder it replaces, and
    // a CR LF in a value must become a line break inside the same paragraph.
    void documentValuesKeepTheFormatOfTheirPlaceholders() {
        QTextDocument doc;
        doc.setHtml(QStringLiteral("<p><b>%nomer%</b> и <i>%nomer%</i> %loop%</p>"
                                   "<p><span style=\"font-size:20pt\">%lines%</span></p>"));
        const int blocks = doc.blockCount();
        shell::fillDocument(doc, {{"loop", "A%loop%B"}, {"nomer", "57"}, {"lines", "a\r\nb"}});
        QCOMPARE(doc.toPlainText(), QStringLiteral("57 и 57 A%loop%B\na\nb"));
        QCOMPARE(doc.blockCount(), blocks); // line breaks stay inside the paragraph
        // QTextCursor::charFormat gives the format of the character before the cursor, so a cursor
        // placed at the end of a match reads the format of the match's last character; the end
        // position is returned so a second search can start after the first match.
        auto formatAt = [&](const QString& what, int from = 0) {
            const QTextCursor found = doc.find(what, from, QTextDocument::FindCaseSensitively);
            QTextCursor at(&doc);
            at.setPosition(found.selectionEnd());
            return std::pair{at.charFormat(), found.selectionEnd()};
        };
        const auto [first, end] = formatAt(QStringLiteral("57"));
        QCOMPARE(first.fontWeight(), int(QFont::Bold));
        QVERIFY(!first.fontItalic());
        // Searching from the end of the first "57" finds the one that replaced the italic
        // placeholder.
        const auto [second, unused] = formatAt(QStringLiteral("57"), end);
        QVERIFY(second.fontItalic());
        QCOMPARE(second.fontWeight(), int(QFont::Normal));
        // The search is case-sensitive, so "b" skips the "B" of the first paragraph and finds the
        // letter from the second line of %lines%, which must keep the 20 pt size of its span.
        QCOMPARE(formatAt(QStringLiteral("b")).first.fontPointSize(), 20.0);
    }

    // Service order --------------------------------------------------------------------------

    void serviceOrderFillsEveryPlaceholderFromTheOrder() {
        Workshop w;
        // Writes a template that lists every service order placeholder, so the whole set of values
        // is compared in one string.
        w.writeTemplate("serv_order.html", allPlaceholders(orders::serviceOrderPlaceholders()));
        // The window fills the document as it is constructed; state "Replace" is what a successful
        // fill reports.
        TfrmRTF doc(*w.db, w.idPor);
        QCOMPARE(doc.state(), QStringLiteral("Replace"));
        QVERIFY(w.env.responder().messages.isEmpty());
        QCOMPARE(doc.printedText(), QStringLiteral("servicename=Автосервиз Бренвик\n"
                                                   "serviceaddress=София, бул. Ботевградско 12\n"
                                                   "servicephone=02 945 11 22, 0888 111 222\n"
                                                   "nomer=57\n"
                                                   "date=05.03.2024\n"
                                                   "car=VW Golf 1.9 TDI - 2001 година\n"
                                                   "regno=CA1234AB\n"
                                                   "couppe=WVWZZZ1JZ1W000001\n"
                                                   "engine=AGR\n"
                                                   "probeg=150000\n"
                                                   "defect=Тракане отпред;\n"
                                                   "accesories=резервна гума\n"
                                                   "clientname=Иван Петров\n"
                                                   "clientaddress=София\n"
                                                   "clientphone=0888123456\n"));
        // Nothing else was changed.
        QCOMPARE(doc.document()->blockCount(), 1);
    }

    // Clearing Modify drops the model part from "car", and the 300-character defect shows that the
    // service order keeps only its first 255 characters.
    void serviceOrderEdgeCases() {
        Workshop w;
        const QString longDefect = QString(300, QChar(u'ж'));
        // No WHERE clause is needed because the workshop has a single order.
        w.db->exec(QStringLiteral("UPDATE porychka SET Modify = NULL, defect = :d"),
                   {{QStringLiteral("d"), longDefect}});
        auto values = valueMap(orders::serviceOrderValues(*w.db, w.idPor, orders::PrintMode::Rich));
        QCOMPARE(values["car"], QStringLiteral("VW Golf - 2001 година"));
        QCOMPARE(values["defect"], longDefect.left(255));
        QCOMPARE(values["servicename"], QStringLiteral("Автосервиз Бренвик"));
        // In text mode the service name is wrapped in the two control characters 0x0E and 0x14,
        // which rich mode leaves out.
        values = valueMap(orders::serviceOrderValues(*w.db, w.idPor, orders::PrintMode::Text));
        QCOMPARE(values["servicename"],
                 QChar(0x0E) + QStringLiteral("Автосервиз Бренвик") + QChar(0x14));
        // The repair card's values are never cut, and its name has no control bytes.
        const auto card = valueMap(orders::repairCardValues(*w.db, w.idPor, true));
        QCOMPARE(card["defect"], longDefect);
        QCOMPARE(card["servicename"], QStringLiteral("Автосервиз Бренвик"));
        QCOMPARE(card["ured"], QStringLiteral("VW Golf ")); // the second space stays
    }

    // Two failures are checked in turn: a missing template file, then a template whose service
    // name placeholder has no closing percent sign.
    void serviceOrderRefusesWhatItCannotPrint() {
        Workshop w;
        QFile::remove(w.folder + "serv_order.html");
        {
            // Scoped so that this window is destroyed before the second one is built.
            TfrmRTF doc(*w.db, w.idPor);
            QCOMPARE(doc.state(), QStringLiteral("Error"));
            const auto& m = w.env.responder().messages;
            QCOMPARE(m.size(), 1);
            QCOMPARE(m[0].caption, QStringLiteral("Грешка"));
            QCOMPARE(m[0].text, QStringLiteral("Не е намерен файла за печат на сервизната "
                                               "карта!\nФалът трябва да е ") +
                                    QDir::toNativeSeparators(w.folder + "serv_order.html"));
            // Any dialog opened after the error fails the test, so print must do nothing once the
            // state is "Error".
            w.env.responder().modalRunner = [](QDialog&) {
                QTest::qFail("nothing is printed after an error", __FILE__, __LINE__);
                return 0;
            };
            doc.print();
        }
        // Clears the recorded messages so that the next check counts only the second window's
        // message.
        w.env.responder().clear();
        w.writeTemplate("serv_order.html", "<p>%nomer% %servicename</p>");
        TfrmRTF doc(*w.db, w.idPor);
        QCOMPARE(doc.state(), QStringLiteral("Error"));
        const auto& m = w.env.responder().messages;
        QCOMPARE(m.size(), 1);
        QCOMPARE(m[0].caption, QStringLiteral("Съобщение"));
        QCOMPARE(m[0].icon, ui::MessageIcon::Warning);
        QCOMPARE(m[0].text, QStringLiteral("Не е намерена променливата за името на сервиза!\nНе "
                                           "можете да отпечатате сервизна карта"));
        // The warning stops the fill completely, so even the well-formed %nomer% stays as written.
        QVERIFY(doc.printedText().contains("%nomer%")); // not filled
    }

    void serviceOrderPrintsThroughThePreviewAndToPdf() {
        Workshop w;
        QStringList opened;
        // Records the object name of every modal dialog and closes it at once with result 0.
        w.env.responder().modalRunner = [&](QDialog& dialog) {
            opened << dialog.objectName();
            return 0;
        };
        TfrmRTF doc(*w.db, w.idPor);
        doc.print();
        QCOMPARE(opened, QStringList{"printPreview"});
        const QString pdf = w.env.path("order.pdf");
        QVERIFY(doc.writePdf(pdf));
        // simplified collapses the PDF text's line breaks and runs of spaces, so expected phrases
        // match even where layout splits them.
        const QString text = testing::pdfText(pdf).simplified();
        for (const char* expected :
             {"Автосервиз Бренвик", "СЕРВИЗНА ПОРЪЧКА № 57", "от 05.03.2024 г.",
              "VW Golf 1.9 TDI - 2001 година", "CA1234AB", "Тракане отпред;", "резервна гума",
              "Иван Петров", "150000 км", "Приел автомобила", "Стр. 1 от 1"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        // No percent sign left means every placeholder of the shipped template was filled; the
        // page count checks the order fits on one page.
        QVERIFY(!text.contains('%'));
        QCOMPARE(testing::pdfPages(pdf), 1);
    }

    // Repair card ----------------------------------------------------------------------------

    void repairCardLinesWithAndWithoutPrices() {
        Workshop w;
        // Fee 10 + parts 148.3 + labour 65 = 223.3, the given total, so no discount appears.
        w.setMoney(10, 148.3, 65, 223.3);
        const auto priced = valueMap(orders::repairCardValues(*w.db, w.idPor, true));
        // A part line is the maker, type and name padded to 64 characters, then the quantity with
        // "бр." and the unit price, each right-aligned, with a decimal comma and CR LF at the end.
        const QString filterLine =
            QStringLiteral("MANN Филтри Маслен филтър W712").leftJustified(64, ' ') +
            "   1 бр.   18,50\r\n";
        const QString padsLine =
            QStringLiteral("Bosch Спирачки Накладки предни").leftJustified(64, ' ') +
            "   2 бр.   64,90\r\n";
        QCOMPARE(priced["parts"], filterLine + padsLine);
        // A labour line is the technician and the work padded to 72 characters followed by an
        // 8-character price column such as "   25,00".
        QCOMPARE(
            priced["operations"],
            QStringLiteral("Георги Колев - Смяна на масло и филтър").leftJustified(72, ' ') +
                "   25,00\r\n" +
                QStringLiteral("Георги Колев - Смяна на предни накладки").leftJustified(72, ' ') +
                "   40,00\r\n");
        QCOMPARE(priced["taksa"], QStringLiteral("Сервизна такса:    10,00 лв."));
        QCOMPARE(priced["price"], QStringLiteral("  223,30"));
        QCOMPARE(priced["type"], QStringLiteral("Поправена"));
        QCOMPARE(priced["clerk"], QString());
        QCOMPARE(priced["discount"], QString());
        QCOMPARE(priced["ured"], QStringLiteral("VW Golf 1.9 TDI"));

        // Without prices the quantity stays but the unit prices, the price column of the labour
        // lines and the fee line are dropped, while the amount to pay is still shown.
        const auto plain = valueMap(orders::repairCardValues(*w.db, w.idPor, false));
        QCOMPARE(plain["parts"].split("\r\n")[0],
                 QStringLiteral("MANN Филтри Маслен филтър W712").leftJustified(64, ' ') +
                     "   1 бр.");
        QCOMPARE(plain["operations"].split("\r\n")[1],
                 QStringLiteral("Георги Колев - Смяна на предни накладки").leftJustified(72, ' '));
        QCOMPARE(plain["taksa"], QString());
        QCOMPARE(plain["price"], QStringLiteral("  223,30")); // shown without prices too

        // A long name is cut to its column; an order without lines lists nothing.
        w.db->exec(QStringLiteral("UPDATE Jobs_In_Por SET Trud = :t"),
                   {{QStringLiteral("t"), QString(100, QChar(u'р'))}});
        const auto cut = valueMap(orders::repairCardValues(*w.db, w.idPor, true));
        QCOMPARE(cut["operations"].split("\r\n")[0].size(), 72 + 8);
        // With every part line removed the parts value is an empty string rather than a blank
        // line.
        w.db->exec(QStringLiteral("DELETE FROM PartsInPor"));
        QCOMPARE(valueMap(orders::repairCardValues(*w.db, w.idPor, true))["parts"], QString());
    }

    void repairCardDiscount_data() {
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("discount");
        // fee 10 + parts 148.30 + labour 65 = 223.30
        QTest::newRow("amount equals the sum") << 223.3 << QString();
        QTest::newRow("a discount") << 213.3 << QStringLiteral("Отстъпка:    10,00 лв.");
        QTest::newRow("amount above the sum") << 228.3 << QStringLiteral("Отстъпка:    -5,00 лв.");
        // Differences of 0.004 round to zero cents, so the comparison is made after rounding to
        // the cent.
        QTest::newRow("a fraction of a stotinka is no discount") << 223.304 << QString();
        QTest::newRow("nor below") << 223.296 << QString();
    }
    void repairCardDiscount() {
        QFETCH(double, total);
        QFETCH(QString, discount);
        Workshop w;
        w.setMoney(10, 148.3, 65, total);
        QCOMPARE(valueMap(orders::repairCardValues(*w.db, w.idPor, true))["discount"], discount);
    }

    void repairCardWindowFillsAndPrintsToPdf() {
        Workshop w;
        // The order is made ready through the builder with a fee of 10 and a discount of 3.3, so
        // the card must show 223.30 - 3.30 = 220.00 to pay.
        builders::makeReady(*w.db, w.idPor, {.fee = 10, .discount = 3.3});
        TfrmPrnCard card(*w.db, w.idPor);
        QVERIFY(w.env.responder().messages.isEmpty());
        // BitBtn1 is enabled only when the card's template was found, as the missing-template test
        // shows.
        QVERIFY(child<QPushButton>(card, "BitBtn1")->isEnabled());
        const QString pdf = w.env.path("card.pdf");
        QVERIFY(card.writePdf(pdf));
        const QString text = testing::pdfText(pdf);
        for (const char* expected :
             {"РЕМОНТНА КАРТА", "към сервизна поръчка № 57", "VW Golf 1.9 TDI", "Поправена",
              "MANN Филтри Маслен филтър W712", "64,90", "Георги Колев - Смяна на масло",
              "Сервизна такса: 10,00 лв.", "Отстъпка: 3,30 лв.", "Сума за плащане: 220,00 лв."})
            QVERIFY2(text.simplified().contains(QString::fromUtf8(expected)), expected);
        // The two parts lines stay one under the other, their prices in one column.
        const QStringList lines = text.split('\n');
        int filter = -1;
        int pads = -1;
        for (int i = 0; i < lines.size(); ++i) {
            if (lines[i].contains("Маслен филтър"))
                filter = i;
            if (lines[i].contains("Накладки предни"))
                pads = i;
        }
        QCOMPARE(pads, filter + 1);
        // Adding 5 to both sides does not change the comparison: it checks that both prices start,
        // and being five characters each also end, in the same column.
        QCOMPARE(lines[filter].indexOf("18,50") + 5, lines[pads].indexOf("64,90") + 5);

        // Without prices: rebuilt from the template, no fee and no unit prices.
        child<QCheckBox>(card, "Check1")->setChecked(false);
        QVERIFY(!card.printedText().contains("Сервизна такса"));
        QVERIFY(!card.printedText().contains("18,50"));
        QVERIFY(card.printedText().contains("220,00"));
    }

    void repairCardWithoutItsTemplate_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("named");
        // Each row gives a print mode, the template file it loads, and the upper-case file name
        // the error message uses.
        QTest::newRow("text") << "Matrix"
                              << "ready_card.txt"
                              << "READY_CARD.TXT";
        QTest::newRow("rich") << "Windows"
                              << "ready_card.html"
                              << "READY_CARD.HTML";
    }
    void repairCardWithoutItsTemplate() {
        QFETCH(QString, mode);
        QFETCH(QString, file);
        QFETCH(QString, named);
        Workshop w;
        setPrintMode(mode);
        // Verifying the removal proves the shipped template existed, so the error really comes
        // from its absence.
        QVERIFY(QFile::remove(w.folder + file));
        TfrmPrnCard card(*w.db, w.idPor);
        const auto& m = w.env.responder().messages;
        QCOMPARE(m.size(), 1);
        QCOMPARE(m[0].caption, QStringLiteral("Грешка"));
        QCOMPARE(m[0].text, QStringLiteral("Не е намерен файлът за печат на ремонтната карта!\n"
                                           "Този файл е ") +
                                named + " и трябва да се намира в директория \n" +
                                QDir::toNativeSeparators(w.folder));
        // Without a template printing is disabled and the document stays empty.
        QVERIFY(!child<QPushButton>(card, "BitBtn1")->isEnabled());
        QVERIFY(card.printedText().isEmpty());
    }

    void textModeCardLoadsTheTextTemplate() {
        Workshop w;
        setPrintMode("Matrix");
        // An older template in Windows-1251 with CR LF line ends.
        writeFile(w.folder + "ready_card.txt",
                  shell::toWindows1251("Карта %nomer%\r\n%parts%Край %clerk%|\r\n"));
        TfrmPrnCard card(*w.db, w.idPor);
        QCOMPARE(card.mode(), orders::PrintMode::Text);
        // The split by LF gives lines without a trailing CR, so the template's CR LF line ends are
        // read as single line breaks.
        const QStringList lines = card.printedText().split('\n');
        QCOMPARE(lines[0], QStringLiteral("Карта 57"));
        QVERIFY(lines[1].startsWith("MANN Филтри Маслен филтър W712"));
        QVERIFY(lines[2].startsWith("Bosch Спирачки"));
        QCOMPARE(lines[3], QStringLiteral("Край |"));
    }

    // The order's currency ----------------------------------------------------------------

    void repairCardValuesInEuro_data() {
        QTest::addColumn<double>("total"); // in leva, of 10,00 + 148,30 + 65,00
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("discount");
        // Each converted alone, the parts make 114,16 and the total 114,17: no cent of discount
        // may appear that nobody gave.
        QTest::newRow("no discount") << 223.3 << "  114,16" << QString();
        QTest::newRow("10,00 лв. discount")
            << 213.3 << "  109,05" << QStringLiteral("Отстъпка:     5,11 EUR");
    }
    void repairCardValuesInEuro() {
        QFETCH(double, total);
        QFETCH(QString, price);
        QFETCH(QString, discount);
        Workshop w;
        w.setMoney(10, 148.3, 65, total);
        // Ready but unpaid at the changeover: the order is converted to euro.
        finance::changeOverToEuro(*w.db, QDate::currentDate(), 1);
        const auto card = valueMap(orders::repairCardValues(*w.db, w.idPor, true));
        QCOMPARE(card["currency"], QStringLiteral("EUR"));
        QCOMPARE(card["taksa"], QStringLiteral("Сервизна такса:     5,11 EUR"));
        QVERIFY(card["parts"].contains("   33,18\r\n")); // 64,90 лв.
        // The lines: 9,46 + 2 x 33,18 and 12,78 + 20,45.
        QCOMPARE(w.db->scalar("SELECT sumparts FROM porychka").toDouble(), 75.82);
        QCOMPARE(w.db->scalar("SELECT sumtrud FROM porychka").toDouble(), 33.23);
        QCOMPARE(card["price"], price);
        QCOMPARE(card["discount"], discount);
    }

    void repairCardSaysTheOrdersCurrency_data() {
        QTest::addColumn<bool>("euro");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("ownTemplate"); // empty: the shipped one
        QTest::addColumn<QString>("printed");
        // Templates written for leva before the euro, in rich and text form, with the currency
        // word after %price%.
        const QString oldRich = "<p>Сума за плащане: <b>%price%</b> лв.</p>";
        const QString oldText = "Сума за плащане: %price% лв.\r\n";
        QTest::newRow("shipped, leva")
            << false << "Windows" << QString() << "Сума за плащане: 213,30 лв.";
        QTest::newRow("shipped, euro")
            << true << "Windows" << QString() << "Сума за плащане: 109,05 EUR";
        QTest::newRow("shipped text, euro")
            << true << "Matrix" << QString() << "Сума за плащане: 109,05 EUR";
        // A workshop's own template from before the euro: its leva after the amount follow
        // the order's currency.
        QTest::newRow("old template, leva")
            << false << "Windows" << oldRich << "Сума за плащане: 213,30 лв.";
        QTest::newRow("old template, euro")
            << true << "Windows" << oldRich << "Сума за плащане: 109,05 EUR";
        QTest::newRow("old text template, euro")
            << true << "Matrix" << oldText << "Сума за плащане: 109,05 EUR";
        // The currency word is still replaced when it has no space before it and no dot after it.
        QTest::newRow("no blank, no dot") << true << "Matrix"
                                          << "Сума: %price%лв\r\n"
                                          << "Сума: 109,05EUR";
        // One that names the currency itself is its author's to word.
        QTest::newRow("own currency placeholder") << true << "Windows"
                                                  << "<p>%price% лв. (%currency%)</p>"
                                                  << "109,05 лв. (EUR)";
    }
    void repairCardSaysTheOrdersCurrency() {
        QFETCH(bool, euro);
        QFETCH(QString, mode);
        QFETCH(QString, ownTemplate);
        QFETCH(QString, printed);
        Workshop w;
        setPrintMode(mode);
        w.setMoney(10, 148.3, 65, 213.3);
        if (euro)
            finance::changeOverToEuro(*w.db, QDate::currentDate(), 1);
        // The own template goes to the file that the chosen print mode loads; otherwise the
        // shipped one prints.
        if (!ownTemplate.isEmpty())
            w.writeTemplate(mode == "Matrix" ? "ready_card.txt" : "ready_card.html", ownTemplate);
        TfrmPrnCard card(*w.db, w.idPor);
        QVERIFY(w.env.responder().messages.isEmpty());
        const QString text = card.printedText().simplified();
        QVERIFY2(text.contains(printed), qPrintable(text));
        QVERIFY2(!text.contains('%'), qPrintable(text));
        // "лв." may remain only for an order in leva, or when the template names %currency%
        // itself, since then its own currency word is left as written.
        QCOMPARE(text.contains("лв."), !euro || ownTemplate.contains("%currency%"));
    }

    // Templates beside the database ----------------------------------------------------------

    void shippedTemplatesAreCopiedBesideANewDatabaseOnly() {
        TestEnvironment env;
        const QString folder = env.path("new/");
        QDir().mkpath(folder);
        // A workshop's own template is written before the database exists, to check that copying
        // never overwrites it.
        writeFile(folder + "ready_card.html", "<p>our own %servicename%</p>");
        const QByteArray own = testing::fileBytes(folder + "ready_card.html");
        // created tells that a new database file was made, the only case in which shipped
        // templates are copied.
        const auto started = app::startDatabase(folder + "Drumvel.mdz", true);
        QVERIFY(started.created);
        for (const QString& name : shell::shippedTemplateNames())
            QVERIFY2(QFile::exists(folder + name), qPrintable(name));
        QCOMPARE(testing::fileBytes(folder + "ready_card.html"), own);
        QVERIFY(testing::fileBytes(folder + "serv_order.html").contains("%servicename%"));
        // The copied template must be writable so the workshop can edit it.
        QVERIFY(QFileInfo(folder + "serv_order.html").isWritable());

        // Opening an existing database adds nothing.
        const QString other = env.path("old/");
        QDir().mkpath(other);
        // The database file is created first, so startDatabase treats it as existing and the
        // folder must afterwards hold nothing else.
        store::Database::createFile(other + "Drumvel.mdz");
        app::startDatabase(other + "Drumvel.mdz", true);
        QCOMPARE(QDir(other).entryList(QDir::Files), QStringList{"Drumvel.mdz"});
    }

    // Without the unrtf program no conversion can run, so the test is skipped rather than failed.
    void workshopRtfTemplateIsConvertedOnce() {
        if (QStandardPaths::findExecutable("unrtf").isEmpty())
            QSKIP("unrtf is not installed");
        Workshop w;
        // With the HTML template removed, only the RTF one is there to be found and converted.
        QFile::remove(w.folder + "ready_card.html");
        writeFile(w.folder + "ready_card.rtf",
                  "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fcharset204 Arial;}}"
                  "\\f0 {\\b \\'d0\\'e5\\'ec\\'ee\\'ed\\'f2 %nomer%}\\par %clientname%\\par}");
        {
            // The first window converts the RTF file, tells about it in one message naming both
            // files, and prints from the new HTML file with the bold kept.
            TfrmPrnCard card(*w.db, w.idPor);
            const auto& m = w.env.responder().messages;
            QCOMPARE(m.size(), 1);
            QCOMPARE(m[0].caption, QStringLiteral("Съобщение"));
            QVERIFY(m[0].text.contains("ready_card.rtf"));
            QVERIFY(m[0].text.contains("ready_card.html"));
            QVERIFY(QFile::exists(w.folder + "ready_card.html"));
            QCOMPARE(card.printedText().trimmed(), QStringLiteral("Ремонт 57\nИван Петров"));
            QTextCursor at = card.document().find("57");
            QVERIFY(!at.isNull());
            QCOMPARE(at.charFormat().fontWeight(), int(QFont::Bold));
        }
        // From then on the converted file prints, without a word.
        w.env.responder().clear();
        writeFile(w.folder + "ready_card.html", "<p>converted %nomer%</p>");
        TfrmPrnCard again(*w.db, w.idPor);
        QVERIFY(w.env.responder().messages.isEmpty());
        QCOMPARE(again.printedText(), QStringLiteral("converted 57"));
    }

    void missingConverterIsNamed() {
        TestEnvironment env;
        writeFile(env.path("serv_order.rtf"), "{\\rtf1 %servicename%}");
        // A converter name that cannot be found gives ConverterMissing and writes no HTML file;
        // the message then names both the RTF file and the HTML file to create.
        const auto found =
            shell::findRichTemplate(env.path(""), "serv_order", "no-such-unrtf-program");
        QCOMPARE(found.status, shell::RichTemplate::Status::ConverterMissing);
        QVERIFY(!QFile::exists(env.path("serv_order.html")));
        QCOMPARE(shell::conversionFailedText(found),
                 QStringLiteral("Шаблонът %1 не може да бъде преобразуван, защото програмата "
                                "unrtf не е инсталирана.\nИнсталирайте пакета unrtf или "
                                "създайте шаблона %2.")
                     .arg(env.path("serv_order.rtf"), env.path("serv_order.html")));
    }

    // The order commands ---------------------------------------------------------------------

    void orderRegisterShowsTheRepairCardOfAReadyOrder() {
        Workshop w;
        builders::makeReady(*w.db, w.idPor, {.fee = 10});
        // Modal dialogs are nested here: the register dialog's answer prints the repair card,
        // whose own modal run reaches this same runner before the register returns.
        shell::Session session = builders::session(*w.db);
        QStringList opened;
        QString card;
        w.env.responder().modalRunner = [&](QDialog& dialog) {
            opened << dialog.objectName();
            // The register is answered by searching for order 57, selecting it and printing its
            // repair card; the card's text is saved when that dialog opens.
            if (auto* orders = qobject_cast<TfrmSprPor*>(&dialog)) {
                child<QLineEdit>(*orders, "ePorNo")->setText("57");
                orders->search();
                if (orders->selectOrder(57))
                    orders->printRepairCard();
            } else if (auto* shown = qobject_cast<TfrmPrnCard*>(&dialog)) {
                card = shown->printedText();
            }
            return 0;
        };
        // The register opens with no parent window; opened then lists the register first and the
        // card second.
        orders::openOrderRegister(nullptr, *w.db, session);
        QCOMPARE(opened, (QStringList{"TfrmSprPor", "TfrmPrnCard"}));
        QVERIFY(card.contains("Маслен филтър W712"));
    }
};

QTEST_MAIN(TestOrderDocuments)
#include "test_order_documents.moc"
