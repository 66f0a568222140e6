/*
 * Tests that the consignment and sale contract windows fill their HTML templates from the database
 * and print them, in leva and across the euro changeover. Each test builds a fresh Workshop: a
 * database with the firm's own data, the shipped templates, one three-article consignment contract
 * and one sale of two of its articles. Most tests then overwrite a template with lines of the form
 * name=placeholder, open TfrmDogKons or TfrmRTF_2nd, and read the values back from the document's
 * plain text with filledLines. The euro tests call consignmentContractValues and
 * saleContractValues directly. The test environment's responder records messages and answers modal
 * dialogs in place of a user.
 */
#include "finance/euro_changeover.h"
#include "invoicing/amount_in_words.h"
#include "secondhand/consignment.h"
#include "secondhand/consignment_contracts.h"
#include "secondhand/contract_window.h"
#include "shell/document_templates.h"
#include "shell/own_data.h"
#include "store/database.h"
#include "support/pdf_reading.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStandardPaths>
#include <QTest>
#include <QTextDocument>

using namespace secondhand;
using testing::TestEnvironment;

namespace {

// Intake time; its date must come back as dogDate in dd.MM.yyyy form, here 06.03.2024.
const QDateTime kGot(QDate(2024, 3, 6), QTime(10, 0));
// Sale time; the sale contract's date placeholder must read 09.03.2024.
const QDateTime kSold(QDate(2024, 3, 9), QTime(16, 45));
// Passed to every window and expected back unchanged as the username value.
const QString kUserName = QStringLiteral("Мария Иванова");

// QVERIFY in a void helper only returns from the helper on failure; the calling test still records
// the failure. Truncate matters because this overwrites a shipped template already copied into the
// folder.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// "name=value" lines of a template holding every placeholder once.
QString everyPlaceholder(const QStringList& names, QChar mark) {
    QString html;
    for (const QString& name : names)
        html += name + QLatin1Char('=') + shell::placeholder(name, mark) + "<br>";
    return "<html><body><p>" + html + "</p></body></html>";
}

// Turns the filled document's text back into a map. A line whose first '=' is past position 0 and
// that does not start with a tab opens a new key. Other lines are appended to the last key,
// because multi-line values such as sets continue on tab-indented lines that may themselves
// contain '='. Lines before any key are dropped.
QMap<QString, QString> filledLines(const QString& text) {
    QMap<QString, QString> map;
    QString key;
    for (const QString& line : text.split('\n', Qt::SkipEmptyParts)) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0 && !line.startsWith('\t')) {
            key = line.left(eq);
            map[key] = line.mid(eq + 1);
        } else if (!key.isEmpty()) {
            map[key] += '\n' + line; // a value of several lines
        }
    }
    return map;
}

// A workshop with its own data and templates, a contract of three articles (one without a
// note) and a sale of two of them with a discount of 10.00 on 150.00.
struct Workshop {
    // Member order matters: db is made from env, and folder is read from db, so the declarations
    // must stay in this order.
    TestEnvironment env;
    std::unique_ptr<store::Database> db = env.newDatabase();
    QString folder = shell::templateFolder(*db);
    QList<qint64> articles;
    qint64 contract = 0;
    qint64 saleContract = 0;

    Workshop() {
        shell::saveOwnData(*db, {.name = QStringLiteral("Бренвик ООД"),
                                 .taxNumber = QStringLiteral("1234567890"),
                                 .bulstat = QStringLiteral("123456789"),
                                 .address = QStringLiteral("София, ул. Оборище 8"),
                                 .representative = QStringLiteral("Петър Бренов"),
                                 .serviceName = QStringLiteral("Автосервиз Бренвик"),
                                 .serviceAddress = QStringLiteral("София, бул. Ботевградско 12"),
                                 .servicePhones = QStringLiteral("02 945 11 22")});
        // Shipped templates are copied first so that tests can overwrite just one of them, or
        // delete it.
        shell::copyShippedTemplates(folder);
        const auto intake = takeOnConsignment(
            *db,
            {{QStringLiteral("Иван Петров Иванов"), QStringLiteral("София, ул. Шипка 5"),
              QStringLiteral("645123987"), QStringLiteral("7501011234")},
             {{QStringLiteral("Телевизор Sony"), QStringLiteral("42 инча"), 80, 100},
              {QStringLiteral("Радио"), QString(), 30.5, 50},
              {QStringLiteral("Усилвател"), QStringLiteral("с дистанционно"), 1000, 1234.56}},
             false,
             1},
            kGot);
        // The three article ids come back in the order listed, which the sale below and the
        // cancellation test rely on.
        articles = intake.done->articles;
        contract = intake.done->contract;
        // Sells article 0 at 100 and article 1 at 50 with a discount of 10, so the sale totals
        // 150.00 and the amount due is 140.00.
        saleContract = sellArticles(*db,
                                    {{{articles[0], 100}, {articles[1], 50}},
                                     {QStringLiteral("Георги Колев"),
                                      QStringLiteral("Пловдив, ул. Гладстон 3"),
                                      QStringLiteral("л.к. 612345678")},
                                     QStringLiteral("гаранция 1 месец"),
                                     10,
                                     1},
                                    kSold)
                           .done->contract;
    }
};

// The consignment template's placeholder names; the tests compare the count of filled lines with
// this list's size, so every name must be filled exactly once.
const QStringList kConsignmentNames = {"FirmName", "FirmData", "ServName",  "ServAddress",
                                       "DogNo",    "dogDate",  "SalorName", "SalorAddress",
                                       "SalorLK",  "SalorEGN", "sets",      "sumSale",
                                       "sumGet",   "txtSale",  "txtGet",    "username"};
// The sale template's placeholder names, checked the same way against the filled line count.
const QStringList kSaleNames = {"date",    "firmname", "firmaddress", "mol",           "ndr",
                                "bulstat", "shop",     "clientname",  "clientaddress", "clientinfo",
                                "units",   "more",     "price",       "pricetext",     "reduction",
                                "suma",    "dogNo",    "username"};

} // namespace

// QtTest runs these private slots in declaration order. Each slot builds its own Workshop, so no
// state passes between tests. A slot ending in _data supplies rows, and its partner slot runs once
// per row.
class TestConsignmentContracts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void consignmentContractFillsEveryPlaceholder();
    void saleContractFillsEveryPlaceholder();
    void aCancelledLineStaysInItsSaleContract();
    void placeholdersAreReplacedWhereverTheyStand_data();
    void placeholdersAreReplacedWhereverTheyStand();
    void missingTemplateOrArticlesPrintNothing_data();
    void missingTemplateOrArticlesPrintNothing();
    void shippedTemplatesPrintFromThePreview();
    void workshopRtfTemplateIsConverted();
    void contractsAcrossTheEuro();
    void contractsInEuroShowTheLevaWhenAsked();
};

void TestConsignmentContracts::consignmentContractFillsEveryPlaceholder() {
    Workshop w;
    // The consignment template uses '%' around names, as the data rows below show with %DogNo%.
    writeFile(w.folder + "dog_kons.html", everyPlaceholder(kConsignmentNames, '%').toUtf8());
    TfrmDogKons document(*w.db, w.contract, kUserName);
    QVERIFY(document.ok());
    // A filled template must raise no message at all.
    QVERIFY(w.env.responder().messages.isEmpty());
    const auto v = filledLines(document.document()->toPlainText());
    // Equal sizes show that no placeholder was left out and that filledLines split no value into
    // extra keys.
    QCOMPARE(v.size(), kConsignmentNames.size());
    QCOMPARE(v["FirmName"], QString("Бренвик ООД"));
    QCOMPARE(v["FirmData"], QString("София, ул. Оборище 8, МОЛ: Петър Бренов, Булстат: 123456789, "
                                    "номер по НДР: 1234567890"));
    QCOMPARE(v["ServName"], QString("Автосервиз Бренвик"));
    QCOMPARE(v["ServAddress"], QString("София, бул. Ботевградско 12"));
    // The contract is expected to be number 1 in the fresh database.
    QCOMPARE(v["DogNo"], QString("1"));
    QCOMPARE(v["dogDate"], QString("06.03.2024"));
    QCOMPARE(v["SalorName"], QString("Иван Петров Иванов"));
    QCOMPARE(v["SalorAddress"], QString("София, ул. Шипка 5"));
    QCOMPARE(v["SalorLK"], QString("645123987"));
    QCOMPARE(v["SalorEGN"], QString("7501011234"));
    // Numbered, the note only where there is one, separated by a line break and a tab.
    QCOMPARE(v["sets"],
             QString("1. Телевизор Sony; 42 инча; изк.цена: 80,00 лв.; прод.цена: 100,00 лв.\n"
                     "\t2. Радио; изк.цена: 30,50 лв.; прод.цена: 50,00 лв.\n"
                     "\t3. Усилвател; с дистанционно; изк.цена: 1 000,00 лв.; прод.цена: "
                     "1 234,56 лв."));
    // The sale prices 100 + 50 + 1 234,56 give 1 384,56; the cost prices 80 + 30,50 + 1 000 give 1
    // 110,50 for sumGet.
    QCOMPARE(v["sumSale"], QString("1 384,56 лв."));
    QCOMPARE(v["sumGet"], QString("1 110,50 лв."));
    QCOMPARE(v["txtSale"], QString("Хиляда триста осемдесет и четири лв. 56 ст."));
    QCOMPARE(v["txtGet"], QString("Хиляда сто и десет лв. 50 ст."));
    QCOMPARE(v["username"], kUserName);
}

void TestConsignmentContracts::saleContractFillsEveryPlaceholder() {
    Workshop w;
    // The sale template uses '$' around names instead.
    writeFile(w.folder + "salecontract.html", everyPlaceholder(kSaleNames, '$').toUtf8());
    TfrmRTF_2nd document(*w.db, w.saleContract, kUserName);
    QVERIFY(document.ok());
    const auto v = filledLines(document.document()->toPlainText());
    QCOMPARE(v.size(), kSaleNames.size());
    QCOMPARE(v["date"], QString("09.03.2024"));
    QCOMPARE(v["firmname"], QString("Бренвик ООД"));
    QCOMPARE(v["firmaddress"], QString("София, ул. Оборище 8"));
    QCOMPARE(v["mol"], QString("Петър Бренов"));
    QCOMPARE(v["ndr"], QString("1234567890"));
    QCOMPARE(v["bulstat"], QString("123456789"));
    // shop joins the service name and address with "; ".
    QCOMPARE(v["shop"], QString("Автосервиз Бренвик; София, бул. Ботевградско 12"));
    QCOMPARE(v["clientname"], QString("Георги Колев"));
    QCOMPARE(v["clientaddress"], QString("Пловдив, ул. Гладстон 3"));
    QCOMPARE(v["clientinfo"], QString("л.к. 612345678"));
    // Unlike the consignment list, sale lines carry only the selling price, and following lines
    // are indented by two tabs.
    QCOMPARE(v["units"], QString("1. Телевизор Sony; 42 инча; цена: 100,00 лв.\n"
                                 "\t\t2. Радио; цена: 50,00 лв."));
    QCOMPARE(v["more"], QString("гаранция 1 месец"));
    // price is the sum before the discount; suma is 150,00 − 10,00 = 140,00.
    QCOMPARE(v["price"], QString("150,00 лв."));
    QCOMPARE(v["pricetext"], QString("Сто и петдесет лв. 00 ст."));
    QCOMPARE(v["reduction"], QString("10,00 лв."));
    QCOMPARE(v["suma"], QString("140,00 лв."));
    QCOMPARE(v["dogNo"], QString("1"));
    QCOMPARE(v["username"], kUserName);
    // The words cut the stotinki, never round them.
    QCOMPARE(invoicing::amountInWordsTruncated(1.995), QString("Един лв. 99 ст."));
}

void TestConsignmentContracts::aCancelledLineStaysInItsSaleContract() {
    Workshop w;
    // Cancels the sale of the first article only; its line must stay on the contract, marked as
    // cancelled.
    QVERIFY(cancelSale(*w.db, w.articles[0], 1, kSold).done);
    writeFile(w.folder + "salecontract.html", everyPlaceholder(kSaleNames, '$').toUtf8());
    TfrmRTF_2nd document(*w.db, w.saleContract, kUserName);
    QVERIFY(document.ok());
    const auto v = filledLines(document.document()->toPlainText());
    QCOMPARE(v["units"],
             QString("1. Телевизор Sony; 42 инча; цена: 100,00 лв.(анулирана продажба)\n"
                     "\t\t2. Радио; цена: 50,00 лв."));
    // The cancellation emptied the buyer on the article, not on the contract.
    QCOMPARE(v["clientname"], QString("Георги Колев"));
    QCOMPARE(v["date"], QString("09.03.2024"));
    QCOMPARE(v["reduction"], QString("10,00 лв."));

    // A sale stored before sales had a row of their own: read from its articles and the
    // discount expense noted with its number.
    w.db->exec("DELETE FROM sndSales");
    // With the sales rows gone, the values must still be rebuilt for the same contract number.
    const auto old = saleContractValues(*w.db, w.saleContract, kUserName);
    QVERIFY(old);
    QMap<QString, QString> values;
    for (const auto& value : *old)
        values[value.name] = value.value;
    QCOMPARE(values["clientname"], QString("Георги Колев")); // of the line still sold
    // The expected amount goes through the same formatter, so the check does not depend on the
    // exact amount text.
    QCOMPARE(values["reduction"], contractAmount(10));
    QCOMPARE(values["date"], QString("09.03.2024"));
}

void TestConsignmentContracts::placeholdersAreReplacedWhereverTheyStand_data() {
    QTest::addColumn<bool>("sale");
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("printed");
    // A placeholder standing twice is replaced at each place.
    QTest::newRow("twice") << false << "<p>№ %DogNo% / %DogNo%</p>"
                           << "№ 1 / 1";
    // A lone percent sign is not a placeholder. The sale convention $price$ is left as is in a
    // consignment template.
    QTest::newRow("no placeholder") << false << "<p>Само текст 100% и $price$</p>"
                                    << "Само текст 100% и $price$";
    // In a sale template, %DogNo% and the unknown $nothing$ both stay as written; only known $
    // names are replaced.
    QTest::newRow("the other convention stays") << true << "<p>$dogNo$ %DogNo% $nothing$</p>"
                                                << "1 %DogNo% $nothing$";
    // Names are matched with case: $DOGNO$ stays and $dogNo$ becomes 1.
    QTest::newRow("letter case counts") << true << "<p>$DOGNO$ $dogNo$</p>"
                                        << "$DOGNO$ 1";
}

void TestConsignmentContracts::placeholdersAreReplacedWhereverTheyStand() {
    QFETCH(bool, sale);
    QFETCH(QString, html);
    QFETCH(QString, printed);
    Workshop w;
    writeFile(w.folder + (sale ? "salecontract.html" : "dog_kons.html"), html.toUtf8());
    std::unique_ptr<ContractWindow> document;
    if (sale)
        document = std::make_unique<TfrmRTF_2nd>(*w.db, w.saleContract, kUserName);
    else
        document = std::make_unique<TfrmDogKons>(*w.db, w.contract, kUserName);
    QVERIFY(document->ok());
    // The whole plain text is compared, so no other text may be added around the template.
    QCOMPARE(document->document()->toPlainText(), printed);
}

void TestConsignmentContracts::missingTemplateOrArticlesPrintNothing_data() {
    QTest::addColumn<bool>("sale");
    QTest::addColumn<bool>("withTemplate");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::newRow("consignment template missing")
        << false << false << "Грешка"
        << "Не е намерен файлът с консигнационния договор!";
    QTest::newRow("sale template missing") << true << false << "Съобщение"
                                           << "Не е намерен RTF-файла с договора за продажба.";
    QTest::newRow("no such contract") << false << true << "Грешка"
                                      << "Няма уреди по консигнационен договор № 77.";
    QTest::newRow("no such sale") << true << true << "Съобщение"
                                  << "Няма уреди по договор за продажба № 77.";
}

void TestConsignmentContracts::missingTemplateOrArticlesPrintNothing() {
    QFETCH(bool, sale);
    QFETCH(bool, withTemplate);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    Workshop w;
    if (!withTemplate)
        QVERIFY(QFile::remove(w.folder + (sale ? "salecontract.html" : "dog_kons.html")));
    // With the template present, contract 77, which has no articles, is the only cause of failure.
    // Without it, the real contract is used, so only the missing file fails.
    const qint64 number = withTemplate ? 77 : (sale ? w.saleContract : w.contract);
    int previews = 0;
    // Counts any dialog the window tries to run modally; a failed window must open none.
    w.env.responder().modalRunner = [&](QDialog&) {
        ++previews;
        return int(QDialog::Rejected);
    };
    std::unique_ptr<ContractWindow> document;
    if (sale)
        document = std::make_unique<TfrmRTF_2nd>(*w.db, number, kUserName);
    else
        document = std::make_unique<TfrmDogKons>(*w.db, number, kUserName);
    QVERIFY(!document->ok());
    const auto& messages = w.env.responder().messages;
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].caption, caption);
    QCOMPARE(messages[0].text, text);
    // The icon is Error even where the caption is Съобщение.
    QCOMPARE(messages[0].icon, ui::MessageIcon::Error);
    document->preview();
    QCOMPARE(previews, 0);
    // A window that failed to load writes no PDF and reports false.
    QVERIFY(!document->writePdf(w.env.path("none.pdf")));
}

void TestConsignmentContracts::shippedTemplatesPrintFromThePreview() {
    Workshop w;
    // The user prints from the preview to a PDF file.
    QString pdf;
    // Stands in for the user: on a print preview it switches the printer to PDF output into the
    // current pdf path and prints. Any other dialog is rejected.
    w.env.responder().modalRunner = [&](QDialog& dialog) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(&dialog);
        if (!preview)
            return int(QDialog::Rejected);
        preview->printer()->setOutputFormat(QPrinter::PdfFormat);
        preview->printer()->setOutputFileName(pdf);
        // The preview widget inside the dialog does the printing with the printer set up above.
        preview->findChild<QPrintPreviewWidget*>()->print();
        return int(QDialog::Accepted);
    };
    // pdf is captured by reference, so setting it at the top of each pass redirects that pass's
    // print.
    for (const bool sale : {false, true}) {
        pdf = w.env.path(sale ? "sale.pdf" : "consignment.pdf");
        std::unique_ptr<ContractWindow> document;
        if (sale)
            document = std::make_unique<TfrmRTF_2nd>(*w.db, w.saleContract, kUserName);
        else
            document = std::make_unique<TfrmDogKons>(*w.db, w.contract, kUserName);
        QVERIFY(document->ok());
        // The shipped templates know every value: none is left behind.
        const QString plain = document->document()->toPlainText();
        // Any word still between the template's own marks would be a placeholder the window did
        // not know.
        QVERIFY2(!plain.contains(QRegularExpression(sale ? "\\$\\w+\\$" : "%\\w+%")),
                 qPrintable(plain));
        document->preview();
        // The file exists only if the preview actually ran and printed.
        QVERIFY(QFile::exists(pdf));
        const QString printed = testing::pdfText(pdf).simplified();
        if (sale) {
            QVERIFY2(printed.contains("ДОГОВОР ЗА ПОКУПКО-ПРОДАЖБА № 1"), qPrintable(printed));
            QVERIFY(printed.contains("Георги Колев"));
            QVERIFY(printed.contains("140,00 лв."));
            QVERIFY(printed.contains("Сто и петдесет лв. 00 ст."));
        } else {
            QVERIFY2(printed.contains("ДОГОВОР ЗА КОНСИГНАЦИЯ № 1"), qPrintable(printed));
            QVERIFY(printed.contains("Иван Петров Иванов"));
            QVERIFY(printed.contains("1 234,56 лв."));
            QVERIFY(printed.contains("Хиляда сто и десет лв. 50 ст."));
        }
        QVERIFY(printed.contains(kUserName));
    }
}

void TestConsignmentContracts::workshopRtfTemplateIsConverted() {
    // The conversion needs the unrtf program, so the test is skipped where it is not on the path.
    if (QStandardPaths::findExecutable("unrtf").isEmpty())
        QSKIP("unrtf is not installed");
    Workshop w;
    // Removing the HTML template leaves only the RTF one for the window to find.
    QFile::remove(w.folder + "dog_kons.html");
    writeFile(w.folder + "dog_kons.rtf",
              "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fcharset204 Arial;}}"
              "\\f0 {\\b \\'c4\\'ee\\'e3\\'ee\\'e2\\'ee\\'f0 %DogNo%}\\par %SalorName%\\par}");
    TfrmDogKons document(*w.db, w.contract, kUserName);
    QVERIFY(document.ok());
    const auto& m = w.env.responder().messages;
    // Converting raises one message, which names the RTF file; an HTML copy is left beside it for
    // later use.
    QCOMPARE(m.size(), 1);
    QVERIFY(m[0].text.contains("dog_kons.rtf"));
    QVERIFY(QFile::exists(w.folder + "dog_kons.html"));
    // trimmed() drops the blank lines the conversion may add around the text.
    QCOMPARE(document.document()->toPlainText().trimmed(),
             QString("Договор 1\nИван Петров Иванов"));
}

namespace {

// An empty optional gives an empty map, so a missing result fails the comparisons rather than
// throwing. Non-breaking spaces in amounts are turned into plain spaces so the expected strings
// can be typed with ordinary spaces.
QMap<QString, QString> valuesOf(const std::optional<shell::TemplateValues>& values) {
    QMap<QString, QString> map;
    for (const auto& value : values.value_or(shell::TemplateValues{}))
        map[value.name] = QString(value.value).replace(QChar::Nbsp, ' ');
    return map;
}

const Consignor kOwner{QStringLiteral("Петър Иванов"), QStringLiteral("Варна"),
                       QStringLiteral("645123988"), QStringLiteral("7501011235")};
const Buyer kBuyer{QStringLiteral("Георги Колев"), QStringLiteral("Пловдив"), QString()};

} // namespace

// Taken in yesterday, in leva; one article sold and paid out before the changeover keeps its
// leva, the two still unpaid became euro.
void TestConsignmentContracts::contractsAcrossTheEuro() {
    Workshop w;
    // The changeover is dated today, so the intake, the sale and the payout all happen yesterday,
    // before it.
    const QDate yesterday = QDate::currentDate().addDays(-1);
    const auto intake =
        takeOnConsignment(*w.db,
                          {kOwner,
                           {{QStringLiteral("Телевизор"), QString(), 80, 100},
                            {QStringLiteral("Радио"), QString(), 30.5, 50},
                            {QStringLiteral("Усилвател"), QString(), 1000, 1234.56}},
                           false,
                           1},
                          QDateTime(yesterday, QTime(10, 0)));
    QVERIFY(intake.done);
    const qint64 radio = intake.done->articles[1];
    const auto sale = sellArticles(*w.db, {{{radio, 50}}, kBuyer, QString(), 0, 1},
                                   QDateTime(yesterday, QTime(12, 0)));
    QVERIFY(sale.done);
    QVERIFY(payConsignor(*w.db, radio, 30.5, 1, QDateTime(yesterday, QTime(13, 0))).done);
    // After this, the unpaid articles are shown in euro at 1.95583 leva per euro: 80 leva becomes
    // 40,90 EUR and 1 000 leva becomes 511,29 EUR. The radio, already sold and paid out, keeps its
    // leva.
    finance::changeOverToEuro(*w.db, QDate::currentDate(), 1);

    auto v = valuesOf(consignmentContractValues(*w.db, intake.done->contract, kUserName));
    // The values returned directly separate articles with "\r\n\t"; the filled document earlier
    // showed them as a line break and a tab.
    QCOMPARE(v["sets"], QString("1. Телевизор; изк.цена: 40,90 EUR; прод.цена: 51,13 EUR\r\n\t"
                                "2. Радио; изк.цена: 30,50 лв.; прод.цена: 50,00 лв.\r\n\t"
                                "3. Усилвател; изк.цена: 511,29 EUR; прод.цена: 631,22 EUR"));
    // The sums in euro, the leva article at the fixed rate.
    QCOMPARE(v["sumGet"], QString("567,78 EUR"));
    QCOMPARE(v["sumSale"], QString("707,91 EUR"));
    QCOMPARE(v["txtGet"], QString("Петстотин шестдесет и седем евро и 78 евроцента"));
    QCOMPARE(v["txtSale"], QString("Седемстотин и седем евро и 91 евроцент"));

    // The radio's sale, made and paid out in leva, reprints in leva.
    v = valuesOf(saleContractValues(*w.db, sale.done->contract, kUserName, true));
    QCOMPARE(v["units"], QString("1. Радио; цена: 50,00 лв."));
    QCOMPARE(v["price"], QString("50,00 лв."));
    QCOMPARE(v["pricetext"], QString("Петдесет лв. 00 ст."));
    QCOMPARE(v["suma"], QString("50,00 лв."));
}

void TestConsignmentContracts::contractsInEuroShowTheLevaWhenAsked() {
    Workshop w;
    finance::changeOverToEuro(*w.db, QDate::currentDate(), 1);
    const auto intake = takeOnConsignment(
        *w.db, {kOwner, {{QStringLiteral("Колело"), QString(), 12.34, 21.01}}, false, 1});
    QVERIFY(intake.done);
    // A discount of 1 gives 21,01 − 1,00 = 20,01 EUR for suma.
    const auto sale =
        sellArticles(*w.db, {{{intake.done->articles[0], 21.01}}, kBuyer, QString(), 1, 1});
    QVERIFY(sale.done);

    auto v = valuesOf(consignmentContractValues(*w.db, intake.done->contract, kUserName));
    QCOMPARE(v["sets"], QString("1. Колело; изк.цена: 12,34 EUR; прод.цена: 21,01 EUR"));
    QCOMPARE(v["sumSale"], QString("21,01 EUR"));
    // Cut, not rounded, and the euro is neuter: "едно евро", "01 евроцент".
    QCOMPARE(v["txtSale"], QString("Двадесет и едно евро и 01 евроцент"));
    QCOMPARE(v["txtGet"], QString("Дванадесет евро и 34 евроцента"));
    // With the last argument true, the sums also show leva in brackets: 21,01 × 1.95583 = 41,09
    // and 12,34 × 1.95583 = 24,13.
    v = valuesOf(consignmentContractValues(*w.db, intake.done->contract, kUserName, true));
    QCOMPARE(v["sumSale"], QString("21,01 EUR (41,09 лв.)"));
    QCOMPARE(v["sumGet"], QString("12,34 EUR (24,13 лв.)"));
    // The articles themselves stay in euro alone.
    QCOMPARE(v["sets"], QString("1. Колело; изк.цена: 12,34 EUR; прод.цена: 21,01 EUR"));

    v = valuesOf(saleContractValues(*w.db, sale.done->contract, kUserName));
    QCOMPARE(v["price"], QString("21,01 EUR"));
    QCOMPARE(v["reduction"], QString("1,00 EUR"));
    QCOMPARE(v["suma"], QString("20,01 EUR"));
    QCOMPARE(v["pricetext"], QString("Двадесет и едно евро и 01 евроцент"));

    // The window fills the shipped template so, and prints it.
    TfrmRTF_2nd document(*w.db, sale.done->contract, kUserName, nullptr, true);
    QVERIFY(document.ok());
    const QString pdf = w.env.path("sale.pdf");
    // writePdf prints straight to the file, with no preview dialog.
    QVERIFY(document.writePdf(pdf));
    const QString printed = testing::pdfText(pdf).simplified();
    // 20,01 × 1.95583 = 39,136, shown as 39,14 лв.
    QVERIFY2(printed.contains("20,01 EUR (39,14 лв.)"), qPrintable(printed));
    QVERIFY2(printed.contains("Двадесет и едно евро и 01 евроцент"), qPrintable(printed));
}

// Builds the application object that the windows and print preview need, then runs the slots.
QTEST_MAIN(TestConsignmentContracts)
#include "test_consignment_contracts.moc"
