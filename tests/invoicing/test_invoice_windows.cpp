#include "finance/euro_changeover.h"
#include "invoicing/amount_in_words.h"
#include "invoicing/invoice_body_dialog.h"
#include "invoicing/invoice_document.h"
#include "invoicing/invoice_header_dialog.h"
#include "invoicing/invoice_line_dialog.h"
#include "invoicing/invoice_register_window.h"
#include "invoicing/invoice_settings.h"
#include "invoicing/invoices.h"
#include "invoicing/unbilled_payments_window.h"
#include "shell/business_settings.h"
#include "shell/own_data.h"
#include "shell/session.h"
#include "store/national_currency.h"
#include "support/builders.h"
#include "support/pdf_reading.h"
#include "support/test_environment.h"
#include "support/widget_access.h"
#include "ui/optional_date_edit.h"

#include <QAction>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTextDocument>
#include <QTreeView>

using namespace invoicing;
using testing::child;
using testing::click;
using testing::TestEnvironment;

namespace {

const QDate kToday = QDate::currentDate();

struct Fixture {
    TestEnvironment env;
    std::unique_ptr<store::Database> db = env.newDatabase();
    shell::Session session{{1, "admin", "Мария Иванова", QString(60, '1')}, "ws"};
    QString pdf = env.path("invoice.pdf");
    QString printerFile = pdf; // where the print dialog sends the invoice; empty: cancelled
    int printDialogs = 0;

    Fixture() {
        shell::saveOwnData(*db, {"Автосервиз Бренвик ЕООД", "1234567890", "123456789",
                                 "София, ул. Искър 12", "Петър Петров", "Сервиз Бренвик",
                                 "София, ул. Искър 12", "02 123 456"});
        storeVatRegistration(true);
        storeFactPlace("София");
        env.responder().modalRunner = [this](QDialog& d) { return answer(d); };
    }

    std::function<int(QDialog&)> onLine = [](QDialog&) { return int(QDialog::Rejected); };
    int answer(QDialog& d) {
        if (auto* print = qobject_cast<QPrintDialog*>(&d)) {
            ++printDialogs;
            if (printerFile.isEmpty())
                return QDialog::Rejected;
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(printerFile);
            return QDialog::Accepted;
        }
        if (d.objectName() == "TfmFactAdd")
            return onLine(d);
        // The body shown by a register or a list prints at once.
        if (auto* body = qobject_cast<TfmFactSt*>(&d)) {
            click(*body, "btnOk");
            return body->result();
        }
        if (d.objectName() == "TfmFactData") {
            d.accept();
            return d.result();
        }
        return QDialog::Rejected;
    }

    qint64 client() {
        const qint64 id = builders::client(*db);
        db->exec("UPDATE firms SET DN = '2222222222', BStat = '222222222', Adres = 'Пловдив', "
                 "MOL = 'Иван Иванов' WHERE ID = :id",
                 {{"id", id}});
        return id;
    }
};

void typeLine(QDialog& d, const QString& opis, const QString& qty, const QString& gross) {
    child<QLineEdit>(d, "eOpis")->setText(opis);
    child<QLineEdit>(d, "eMerka")->setText("бр.");
    child<QLineEdit>(d, "eBr")->setText(qty);
    child<QLineEdit>(d, "eSumDDS")->setText(gross);
    child<QLineEdit>(d, "eSumDDS")->textEdited(gross);
    static_cast<TfmFactAdd&>(d).accept();
}

// A header of Транс ООД, paid in cash, as the register's stored invoices have it.
InvoiceHeader storedHeader(const QString& number, const QDate& date) {
    InvoiceHeader h;
    h.number = number;
    h.date = h.receivedDate = date;
    h.clientName = "Транс ООД";
    h.clientTaxNo = "2222222222";
    h.clientBul = "222222222";
    h.clientAdres = "Пловдив";
    h.clientMol = h.receiver = h.clientResponsible = "Иван Иванов";
    h.place = "София";
    return h;
}

void showLevaBeside(Fixture& f, bool shown) {
    f.session.settings().setInt(*f.db, shell::settingKeys::showLeva, shown ? 1 : 0);
}

void fillClient(TfmFactData& h) {
    child<QLineEdit>(h, "eClient")->setText("Транс ООД");
    child<QLineEdit>(h, "eDN")->setText("2222222222");
    child<QLineEdit>(h, "eBSt")->setText("222222222");
    child<QLineEdit>(h, "eAdres")->setText("Пловдив, ул. Гладстон 3");
    child<QLineEdit>(h, "eMol")->setText("Иван Иванов");
    child<QLineEdit>(h, "eName")->setText("Иван Иванов");
    child<QLineEdit>(h, "eOtgClient")->setText("Иван Иванов");
}

} // namespace

class TestInvoiceWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void typedInvoicePrintsBothCopies();
    void cancelledPrinterLeavesItStoredAndPrintsLater();
    void failingPrinterIsReported();
    void headerRefusesTakenNumberAndIncompleteData();
    void registerCancelsAndReprints();
    void invoicingSelectedUnbilledPayments();
    void invoiceFromBeforeTheEuroReprintsAsIssued();
    void typedInvoiceIsInTheBooksCurrency_data();
    void typedInvoiceIsInTheBooksCurrency();
    void bankPartShowsItsLevaBeside();
};

void TestInvoiceWindows::typedInvoicePrintsBothCopies() {
    Fixture f;
    TfmFactData header(*f.db, f.session);
    header.prepareNew();
    QCOMPARE(f.env.responder().texts(), QStringList{"Въведете стартoв номер на фактура!"});
    child<QLineEdit>(header, "eFNo")->setText("123");
    header.numberLeft();
    QCOMPARE(child<QLineEdit>(header, "eFNo")->text(), QString("0000000123"));
    QCOMPARE(child<QLineEdit>(header, "eSystavil")->text(), QString("Мария Иванова"));
    QCOMPARE(child<QLineEdit>(header, "eOtgIzdal")->text(), QString("Петър Петров"));
    fillClient(header);
    header.accept();
    QCOMPARE(header.result(), int(QDialog::Accepted));

    TfmFactSt body(*f.db, header);
    body.startNew();
    f.onLine = [](QDialog& d) {
        typeLine(d, "Смяна на масло", "2", "12");
        return d.result();
    };
    click(body, "btnAdd");
    QCOMPARE(body.lines().size(), 1);
    QCOMPARE(body.lines().first().price, 10.0);
    QCOMPARE(child<QLineEdit>(body, "SumDDS")->text(), QString("24,00"));
    QCOMPARE(child<QLineEdit>(body, "stDDS")->text(), QString("4,00"));
    click(body, "btnOk");
    QCOMPARE(body.result(), int(QDialog::Accepted));
    QCOMPARE(f.db->scalar("SELECT EndSum FROM FactData WHERE FactNo = '0000000123'").toDouble(),
             24.0);

    QCOMPARE(testing::pdfPages(f.pdf), 2);
    const QString original = testing::pdfText(f.pdf, 1, 1);
    const QString copy = testing::pdfText(f.pdf, 2, 2);
    for (const QString& page : {original, copy}) {
        for (const char* text : {"ФАКТУРА", "№ 0000000123", "Транс ООД", "Автосервиз Бренвик ЕООД",
                                 "Смяна на масло", "10,00", "20,00", "4,00", "24,00", "ДДС 20 %",
                                 "Данъчна основа", "София", "Мария Иванова", "Петър Петров"})
            QVERIFY2(page.contains(QString::fromUtf8(text)), text);
        QVERIFY(page.simplified().contains(amountInWordsRounded(24)));
    }
    QVERIFY(original.contains("ОРИГИНАЛ"));
    QVERIFY(!copy.contains("ОРИГИНАЛ"));
}

void TestInvoiceWindows::cancelledPrinterLeavesItStoredAndPrintsLater() {
    Fixture f;
    const QString wanted = f.pdf;
    f.printerFile.clear();
    TfmFactData header(*f.db, f.session);
    header.prepareNew();
    child<QLineEdit>(header, "eFNo")->setText("1");
    fillClient(header);
    header.accept();
    TfmFactSt body(*f.db, header);
    body.startNew();
    f.onLine = [](QDialog& d) {
        typeLine(d, "Диагностика", "1", "30");
        return d.result();
    };
    click(body, "btnAdd");
    f.env.responder().clear();
    click(body, "btnOk");
    QCOMPARE(f.env.responder().texts(),
             QStringList{"Фактурата е записана, но не е отпечатана!\nТрябва задължително да "
                         "отпечaтате фактурата"});
    QCOMPARE(child<QPushButton>(body, "btnOk")->text(), QString("Печат"));
    QVERIFY(child<QPushButton>(body, "btnAdd")->isHidden());
    QCOMPARE(f.db->scalar("SELECT count(*) FROM FactData").toInt(), 1);
    f.printerFile = wanted;
    click(body, "btnOk");
    QCOMPARE(body.result(), int(QDialog::Accepted));
    QCOMPARE(f.db->scalar("SELECT count(*) FROM FactData").toInt(), 1);
    QCOMPARE(f.db->scalar("SELECT count(*) FROM factopis").toInt(), 1);
    QCOMPARE(testing::pdfPages(f.pdf), 2);
}

void TestInvoiceWindows::failingPrinterIsReported() {
    Fixture f;
    f.printerFile = f.env.path("no/such/folder/invoice.pdf");
    TfmFactData header(*f.db, f.session);
    header.prepareNew();
    child<QLineEdit>(header, "eFNo")->setText("1");
    fillClient(header);
    header.accept();
    TfmFactSt body(*f.db, header);
    body.startNew();
    f.onLine = [](QDialog& d) {
        typeLine(d, "Диагностика", "1", "30");
        return d.result();
    };
    click(body, "btnAdd");
    f.env.responder().clear();
    click(body, "btnOk");
    QVERIFY(f.env.responder().texts().contains("Проверете дали имате инсталиран принтер!"));
    QCOMPARE(f.env.responder().messages.first().caption, QString("Грешка при печат"));
    QCOMPARE(f.db->scalar("SELECT count(*) FROM FactData").toInt(), 1); // the invoice stays
    QVERIFY(body.result() != QDialog::Accepted);
}

void TestInvoiceWindows::headerRefusesTakenNumberAndIncompleteData() {
    Fixture f;
    InvoiceHeader h;
    h.number = "0000000005";
    h.date = kToday;
    h.clientName = h.clientTaxNo = h.clientBul = h.clientAdres = h.clientMol = h.receiver =
        h.clientResponsible = h.place = "x";
    storeInvoice(*f.db, h, {{"Труд", 1, 10, "ч.", false}}, 0);
    TfmFactData header(*f.db, f.session);
    header.prepareNew();
    QCOMPARE(child<QLineEdit>(header, "eFNo")->text(), QString("0000000006"));
    header.accept();
    QCOMPARE(f.env.responder().texts(), QStringList{"Непълно въведени данни!"});
    fillClient(header);
    child<QLineEdit>(header, "eFNo")->setReadOnly(false);
    child<QLineEdit>(header, "eFNo")->setText("5");
    f.env.responder().clear();
    header.accept();
    QCOMPARE(f.env.responder().texts(), QStringList{"Вече съществува фактура с такъв номер!"});
    QVERIFY(header.result() != QDialog::Accepted);
}

void TestInvoiceWindows::registerCancelsAndReprints() {
    Fixture f;
    const qint64 client = f.client();
    f.db->exec("INSERT INTO payNoFact (idClient, data, opis, suma) VALUES (:c, :d, 'Ремонт', 60)",
               {{"c", client}, {"d", kToday}});
    const auto payments = unbilledPayments(*f.db, client);
    InvoiceHeader h;
    h.date = kToday;
    h.clientId = client;
    h.clientName = "Транс ООД";
    h.clientTaxNo = "2222222222";
    h.clientBul = "222222222";
    h.clientAdres = "Пловдив";
    h.clientMol = h.receiver = h.clientResponsible = "Иван Иванов";
    h.place = "София";
    h.number = "0000000001";
    storeInvoice(*f.db, h, linesOfPayments(payments, true), 0, {payments.first().id});
    h.number = "0000000002";
    h.date = kToday.addDays(-26);
    storeInvoice(*f.db, h, {{"Труд", 1, 100, "ч.", false}}, 0);

    TfmSprFact reg(*f.db, f.session, nullptr, kToday);
    child<ui::OptionalDateEdit>(reg, "frDate")->clearValue();
    reg.load();
    QCOMPARE(reg.invoices().size(), 2);
    reg.selectNumber("0000000002");
    QVERIFY(child<QPushButton>(reg, "Button1")->isEnabled());
    QVERIFY(!child<QPushButton>(reg, "BitBtn3")->isEnabled()); // 26 days old

    reg.selectNumber("0000000001");
    QVERIFY(child<QPushButton>(reg, "BitBtn3")->isEnabled());
    f.env.responder().answers.enqueue(true);
    click(reg, "BitBtn3");
    QCOMPARE(f.env.responder().questions, QStringList{"Моля потвърдете анулирането на фактурата!"});
    QCOMPARE(f.db->scalar("SELECT Deleted FROM FactData WHERE FactNo = '0000000001'").toString(),
             cancellationText(kToday));
    QCOMPARE(unbilledPayments(*f.db, client).size(), 1); // given back
    QCOMPARE(reg.current()->number, QString("0000000001"));
    QVERIFY(!child<QPushButton>(reg, "Button1")->isEnabled());
    QVERIFY(!child<QPushButton>(reg, "BitBtn3")->isEnabled());

    // The old one prints again with its stored lines, number and date.
    reg.selectNumber("0000000002");
    click(reg, "Button1");
    QCOMPARE(f.db->scalar("SELECT count(*) FROM FactData").toInt(), 2);
    const QString text = testing::pdfText(f.pdf, 1, 1);
    QVERIFY(text.contains("№ 0000000002"));
    QVERIFY(text.contains(kToday.addDays(-26).toString("dd.MM.yyyy")));
    QVERIFY(text.contains("120,00"));
    QCOMPARE(reg.current()->number, QString("0000000002"));
}

void TestInvoiceWindows::invoicingSelectedUnbilledPayments() {
    Fixture f;
    const qint64 client = f.client();
    for (double s : {120.0, 60.0, 30.0})
        f.db->exec("INSERT INTO payNoFact (idClient, data, opis, suma) VALUES (:c, :d, :o, :s)",
                   {{"c", client}, {"d", kToday}, {"o", QString("Плащане %1").arg(s)}, {"s", s}});
    storeInvoice(
        *f.db,
        [&] {
            InvoiceHeader h;
            h.number = "0000000010";
            h.date = kToday;
            h.clientName = h.clientTaxNo = h.clientBul = h.clientAdres = h.clientMol = h.receiver =
                h.clientResponsible = h.place = "x";
            return h;
        }(),
        {{"Труд", 1, 10, "ч.", false}}, 0);
    TfrmNoFactured w(*f.db, f.session, nullptr, kToday);
    QCOMPARE(w.payments().size(), 3);
    w.selectRows({0, 2});
    f.env.responder().answers.enqueue(true);
    w.findChild<QAction*>("mnNewDog")->trigger();
    QCOMPARE(w.payments().size(), 1);
    QCOMPARE(w.payments().first().suma, 60.0);
    QCOMPARE(f.db->scalar("SELECT EndSum FROM FactData WHERE FactNo = '0000000011'").toDouble(),
             150.0);
    QCOMPARE(f.db->scalar("SELECT count(*) FROM factopis WHERE FactNo = '0000000011'").toInt(), 2);
    QVERIFY(testing::pdfText(f.pdf, 1, 1).contains("Иван Иванов"));
}

void TestInvoiceWindows::invoiceFromBeforeTheEuroReprintsAsIssued() {
    Fixture f;
    const QDate yesterday = kToday.addDays(-1);
    // 102,875 net + 20 % = 123,45
    storeInvoice(*f.db, storedHeader("0000000001", yesterday),
                 {{"Ремонт", 1, 102.875, "бр.", false}}, 0);
    TfmSprFact reg(*f.db, f.session, nullptr, kToday);
    child<ui::OptionalDateEdit>(reg, "frDate")->clearValue();
    reg.load();
    reg.selectNumber("0000000001");
    click(reg, "Button1");
    const QString issued = testing::pdfText(f.pdf);
    QVERIFY2(issued.simplified().contains("Сума за плащане: 123,45 лв."), qPrintable(issued));
    QVERIFY(issued.simplified().contains("Словом: Сто двадесет и три лв. 45 ст."));
    QVERIFY(issued.simplified().contains("В брой: 123,45 лв. - Сто двадесет и три лв. 45 ст."));

    // The books move to the euro today, and the workshop shows the leva beside euro amounts:
    // the leva invoice of yesterday still reprints word for word.
    finance::changeOverToEuro(*f.db, kToday, 1);
    showLevaBeside(f, true);
    f.printerFile = f.env.path("again.pdf");
    reg.load();
    reg.selectNumber("0000000001");
    QCOMPARE(reg.current()->currency, store::kLeva);
    click(reg, "Button1");
    QCOMPARE(testing::pdfText(f.printerFile), issued);

    // A list of invoices in both currencies says which is which.
    storeInvoice(*f.db, storedHeader("0000000002", kToday), {{"Ремонт", 1, 50, "бр.", false}}, 0);
    reg.load();
    const auto* model =
        qobject_cast<const QStandardItemModel*>(child<QTreeView>(reg, "mView")->model());
    QCOMPARE(model->columnCount(), 12);
    QCOMPARE(model->horizontalHeaderItem(11)->text(), QString("Валута"));
    QCOMPARE(model->item(0, 11)->text(), QString("лв."));
    QCOMPARE(model->item(1, 11)->text(), QString("EUR"));
}

void TestInvoiceWindows::typedInvoiceIsInTheBooksCurrency_data() {
    QTest::addColumn<int>("daysBack");
    QTest::addColumn<bool>("levaBeside");
    QTest::addColumn<QStringList>("printed");
    QTest::addColumn<QStringList>("absent");
    QTest::addColumn<QString>("cashWords");
    const QString euroWords = "Двеста четиридесет и едно евро и 52 евроцента";
    const QStringList euroWithLeva{
        "Данъчна основа: 201,27 EUR (393,65 лв.)", "ДДС 20 %: 40,25 EUR (78,72 лв.)",
        "Сума за плащане: 241,52 EUR (472,37 лв.)", "Словом: " + euroWords,
        "В брой: 241,52 EUR (472,37 лв.) - " + euroWords};
    QTest::newRow("euro") << 0 << false
                          << QStringList{"Данъчна основа: 201,27 EUR", "ДДС 20 %: 40,25 EUR",
                                         "Сума за плащане: 241,52 EUR", "Словом: " + euroWords,
                                         "В брой: 241,52 EUR - " + euroWords}
                          << QStringList{"лв."} << euroWords;
    QTest::newRow("euro with the leva beside")
        << 0 << true << euroWithLeva << QStringList{} << euroWords;
    // Typed after the changeover with the date of a day in leva: in euro all the same, as
    // every amount the workshop now types and bills is.
    QTest::newRow("dated before the changeover")
        << 1 << true << euroWithLeva << QStringList{"лв. 52 ст."} << euroWords;
}

void TestInvoiceWindows::typedInvoiceIsInTheBooksCurrency() {
    QFETCH(int, daysBack);
    QFETCH(bool, levaBeside);
    QFETCH(QStringList, printed);
    QFETCH(QStringList, absent);
    QFETCH(QString, cashWords);
    Fixture f;
    store::setEuroSince(*f.db, kToday);
    showLevaBeside(f, levaBeside);
    TfmFactData header(*f.db, f.session);
    header.prepareNew();
    child<QLineEdit>(header, "eFNo")->setText("7");
    child<QDateEdit>(header, "eDate")->setDate(kToday.addDays(-daysBack));
    fillClient(header);
    header.accept();
    TfmFactSt body(*f.db, header);
    body.startNew();
    f.onLine = [](QDialog& d) {
        typeLine(d, "Ремонт на спирачки", "1", "241,52");
        return d.result();
    };
    click(body, "btnAdd");
    click(body, "btnSlovom");
    QVERIFY2(child<QLabel>(body, "lbBroy")->text().endsWith(cashWords),
             qPrintable(child<QLabel>(body, "lbBroy")->text()));
    click(body, "btnOk");
    QCOMPARE(body.result(), int(QDialog::Accepted));
    for (const QString& page : {testing::pdfText(f.pdf, 1, 1), testing::pdfText(f.pdf, 2, 2)}) {
        const QString text = page.simplified();
        for (const QString& expected : printed)
            QVERIFY2(text.contains(expected), qPrintable(expected + "\n---\n" + text));
        for (const QString& unexpected : absent)
            QVERIFY2(!text.contains(unexpected), qPrintable(unexpected + "\n---\n" + text));
    }
    // Stored so: dated back, its row is marked euro, and it reprints in euro.
    QCOMPARE(f.db->scalar("SELECT COALESCE(natVal, 0) FROM FactData").toInt(),
             daysBack > 0 ? store::kEur : 0);
    QCOMPARE(invoiceRegister(*f.db, std::nullopt, std::nullopt).first().currency, store::kEur);
}

void TestInvoiceWindows::bankPartShowsItsLevaBeside() {
    PrintedInvoice invoice;
    invoice.header = storedHeader("0000000003", kToday);
    invoice.header.bank = true;
    invoice.header.account = {1, "Банка ДСК", "12345678", "1234567890", {}};
    invoice.lines = {{"Ремонт", 1, 250, "бр.", false}};
    invoice.sumBank = 100;
    invoice.currency = store::kEur;
    invoice.levaBeside = true;
    QTextDocument page;
    page.setHtml(invoiceHtml(invoice, QString()));
    const QString text = page.toPlainText().simplified();
    QVERIFY2(text.contains("В брой: 200,00 EUR (391,17 лв.) - Двеста евро и 00 евроцента"),
             qPrintable(text));
    QVERIFY(text.contains("По сметка: 100,00 EUR (195,58 лв.) - Сто евро и 00 евроцента"));
    // Without the setting the euro stand alone.
    invoice.levaBeside = false;
    page.setHtml(invoiceHtml(invoice, QString()));
    QVERIFY(page.toPlainText().simplified().contains(
        "По сметка: 100,00 EUR - Сто евро и 00 евроцента"));
    QVERIFY(!page.toPlainText().contains("лв."));
}

QTEST_MAIN(TestInvoiceWindows)
#include "test_invoice_windows.moc"
