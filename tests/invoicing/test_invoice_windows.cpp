/*
 * Drives the invoicing windows the way a user would: the header dialog (TfmFactData), the body
 * dialog (TfmFactSt) with its line dialog, the register (TfmSprFact) and the list of unbilled
 * payments (TfrmNoFactured). Each test builds a Fixture, whose constructor points the
 * environment's modal runner at Fixture::answer, so dialogs opened from a window are answered by
 * script while the window under test keeps running. A header must be accepted before a body is
 * built on it, and the body needs a line before btnOk stores and prints. Results are checked
 * twice: in the database rows and in the text read back from the PDF that the print dialog was
 * sent to.
 */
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
#include "support/table_reading.h"
#include "support/test_environment.h"
#include "support/widget_access.h"
#include "ui/optional_date_edit.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <QTreeView>

using namespace invoicing;
using testing::child;
using testing::click;
using testing::TestEnvironment;

namespace {

// Evaluated once when the program starts, so every test and every window given a date shares the
// same day; stored invoices are dated as offsets from it.
const QDate kToday = QDate::currentDate();

// Members are built in declaration order: env comes first because db is made by it and is
// destroyed before it.
struct Fixture {
    TestEnvironment env;
    std::unique_ptr<store::Database> db = env.newDatabase();
    // User id 1 at workstation "ws"; the full name given here is what prepareNew writes into
    // eSystavil, as the first test checks.
    shell::Session session{{1, "admin", "Мария Иванова", QString(60, '1')}, "ws"};
    // printerFile starts equal to pdf, so an unchanged fixture prints into pdf. Clearing
    // printerFile cancels the print dialog, and pointing it at a missing folder makes the print
    // fail.
    QString pdf = env.path("invoice.pdf");
    QString printerFile = pdf; // where the print dialog sends the invoice; empty: cancelled
    // Counted on every print dialog, including cancelled ones, so a test can prove that no print
    // was even attempted.
    int printDialogs = 0;
    QString printedDocName; // the name the print dialog was given, proposed for a print to file

    // Own company data, VAT registration and the place are stored before any dialog opens. The
    // person in the fifth field comes back in the header's eOtgIzdal.
    Fixture() {
        shell::saveOwnData(*db, {"Автосервиз Бренвик ЕООД", "1234567890", "123456789",
                                 "София, ул. Искър 12", "Петър Петров", "Сервиз Бренвик",
                                 "София, ул. Искър 12", "02 123 456"});
        // Registered for VAT by default, so a typed gross amount is split into net and 20 % unless
        // a test stores another answer.
        shell::saveVatRegistration(*db, true);
        storeFactPlace("София");
        // The runner keeps this pointer, so the Fixture must stay where it was built for as long
        // as any window can open a dialog.
        env.responder().modalRunner = [this](QDialog& d) { return answer(d); };
    }

    // The default rejects, so an unexpected line dialog adds nothing; tests set their own handler
    // before clicking btnAdd.
    std::function<int(QDialog&)> onLine = [](QDialog&) { return int(QDialog::Rejected); };
    // The header reopened from the body; confirmed as it is unless a test says otherwise.
    std::function<void(TfmFactData&)> onHeader = [](TfmFactData& h) { h.accept(); };
    // The checks run in order: print dialog, line dialog by object name, body, header, account
    // chooser, and anything else is rejected. A nested dialog gets the answer of the first branch
    // that matches it.
    int answer(QDialog& d) {
        if (auto* print = qobject_cast<QPrintDialog*>(&d)) {
            ++printDialogs;
            // The document name is recorded before deciding, so a cancelled print still shows what
            // name the window proposed.
            printedDocName = print->printer()->docName();
            if (printerFile.isEmpty())
                return QDialog::Rejected;
            // Output goes to a PDF file rather than to a printer, so testing::pdfText can read
            // back exactly what was printed.
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(printerFile);
            return QDialog::Accepted;
        }
        // The line dialog is found by its object name and left entirely to onLine, which fills it
        // and returns its result.
        if (d.objectName() == "TfmFactAdd")
            return onLine(d);
        // The body shown by a register or a list prints at once.
        if (auto* body = qobject_cast<TfmFactSt*>(&d)) {
            click(*body, "btnOk");
            return body->result();
        }
        // onHeader decides whether the header is accepted; the result it leaves on the dialog is
        // what the caller gets back.
        if (auto* header = qobject_cast<TfmFactData*>(&d)) {
            onHeader(*header);
            return d.result();
        }
        // The first own bank account is taken.
        if (d.objectName() == "TfmIzbSmetka") {
            click(d, "btnRec");
            return d.result();
        }
        // Anything not scripted above counts as cancelled.
        return QDialog::Rejected;
    }

    // A firm is created by the builder and then given the tax numbers, address and responsible
    // person that fillClient types and storedHeader holds, so printed and stored client data match
    // across tests.
    qint64 client() {
        const qint64 id = builders::client(*db);
        db->exec("UPDATE firms SET DN = '2222222222', BStat = '222222222', Adres = 'Пловдив', "
                 "MOL = 'Иван Иванов' WHERE ID = :id",
                 {{"id", id}});
        return id;
    }
};

// Fills a line dialog the way a user would: description, unit "бр.", quantity and gross amount,
// then accepts it.
void typeLine(QDialog& d, const QString& opis, const QString& qty, const QString& gross) {
    child<QLineEdit>(d, "eOpis")->setText(opis);
    child<QLineEdit>(d, "eMerka")->setText("бр.");
    child<QLineEdit>(d, "eBr")->setText(qty);
    child<QLineEdit>(d, "eSumDDS")->setText(gross);
    // setText does not emit textEdited, so the signal is raised by hand, and whatever the dialog
    // hangs on it runs as if the amount had been typed. In the first test a gross of 12 for 2
    // pieces then gives a unit price of 10.
    child<QLineEdit>(d, "eSumDDS")->textEdited(gross);
    static_cast<TfmFactAdd&>(d).accept();
}

// A header of Транс ООД, paid in cash, as the register's stored invoices have it.
InvoiceHeader storedHeader(const QString& number, const QDate& date) {
    // receivedDate equals the issue date, and the responsible person, receiver and client contact
    // are one and the same.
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

// Fills every client field of the header; without them accept() refuses with "Непълно въведени
// данни!", as headerRefusesTakenNumberAndIncompleteData shows.
void fillClient(TfmFactData& h) {
    child<QLineEdit>(h, "eClient")->setText("Транс ООД");
    child<QLineEdit>(h, "eDN")->setText("2222222222");
    child<QLineEdit>(h, "eBSt")->setText("222222222");
    child<QLineEdit>(h, "eAdres")->setText("Пловдив, ул. Гладстон 3");
    child<QLineEdit>(h, "eMol")->setText("Иван Иванов");
    child<QLineEdit>(h, "eName")->setText("Иван Иванов");
    child<QLineEdit>(h, "eOtgClient")->setText("Иван Иванов");
}

// The workshop's answer to whether it is registered for VAT, as it stands today.
void answerVat(Fixture& f, bool registered) {
    // The answer is stored in the database, so a window reads it when it issues or prints;
    // flipping it after issuing shows whether a reprint consults it.
    shell::saveVatRegistration(*f.db, registered);
}

// A typed invoice of one line, confirmed through the header and the body; the header can be
// changed before it is confirmed.
void issueTyped(Fixture& f, const QString& gross,
                const std::function<void(TfmFactData&)>& change = {}) {
    // Number 1 is stored as 0000000001, the number the reprint helpers look up.
    TfmFactData header(*f.db, f.session);
    header.prepareNew();
    child<QLineEdit>(header, "eFNo")->setText("1");
    fillClient(header);
    // The change runs after the client is filled and before accept, so it can also alter payment
    // checkboxes or client fields.
    if (change)
        change(header);
    header.accept();
    // QCOMPARE returns only from this helper on failure; the test is marked failed, but its caller
    // goes on.
    QCOMPARE(header.result(), int(QDialog::Accepted));
    TfmFactSt body(*f.db, header);
    body.startNew();
    // gross is captured by value because f.onLine outlives this call and the reference parameter.
    f.onLine = [gross](QDialog& d) {
        typeLine(d, "Ремонт на спирачки", "1", gross);
        return d.result();
    };
    // btnAdd opens the line dialog through Fixture::answer; btnOk then stores the invoice and
    // prints it into f.printerFile.
    click(body, "btnAdd");
    click(body, "btnOk");
}

// Prints the invoice again from the register, into a file of its own; its text.
QString reprinted(Fixture& f, const QString& number, const QString& file) {
    // A new register each call; the new file keeps the first printout, so the two texts can be
    // compared.
    TfmSprFact reg(*f.db, f.session, nullptr, kToday);
    // The date field is emptied before load(), as every test here does when it lists invoices
    // dated before today.
    child<ui::OptionalDateEdit>(reg, "frDate")->clearValue();
    reg.load();
    reg.selectNumber(number);
    f.printerFile = f.env.path(file);
    click(reg, "Button1");
    // Only page 1, the original, is read back.
    return testing::pdfText(f.printerFile, 1, 1);
}

// Written through the session's settings as 1 or 0; the register in
// invoiceFromBeforeTheEuroReprintsAsIssued picks it up at the next print without being rebuilt.
void showLevaBeside(Fixture& f, bool shown) {
    f.session.settings().setInt(*f.db, shell::settingKeys::showLeva, shown ? 1 : 0);
}

} // namespace

// Each private slot is one test; a slot ending in _data supplies the rows for the test of the same
// name.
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
    void reprintIsTheInvoiceAsIssued_data();
    void reprintIsTheInvoiceAsIssued();
    void invoiceStoredBeforeItsTreatmentWasKeptReprintsAsIssued_data();
    void invoiceStoredBeforeItsTreatmentWasKeptReprintsAsIssued();
    void bankPaidInvoiceReprintsItsAccount();
    void invoiceCancelledElsewhereIsNotPrintedAgain();
    void correctionsTypedForThePrintAreStored();
    void levaPaymentsGivenBackAfterTheChangeoverAreBilledInEuro();
    void paymentChangedWhileTheInvoiceIsMadeIsNotBilled();
};

void TestInvoiceWindows::typedInvoicePrintsBothCopies() {
    Fixture f;
    TfmFactData header(*f.db, f.session);
    header.prepareNew();
    // With no invoice stored yet, prepareNew asks for a starting number instead of proposing one.
    QCOMPARE(f.env.responder().texts(), QStringList{"Въведете стартoв номер на фактура!"});
    child<QLineEdit>(header, "eFNo")->setText("123");
    // Leaving the field pads it to ten digits: 123 becomes 0000000123.
    header.numberLeft();
    QCOMPARE(child<QLineEdit>(header, "eFNo")->text(), QString("0000000123"));
    QCOMPARE(child<QLineEdit>(header, "eSystavil")->text(), QString("Мария Иванова"));
    QCOMPARE(child<QLineEdit>(header, "eOtgIzdal")->text(), QString("Петър Петров"));
    fillClient(header);
    header.accept();
    QCOMPARE(header.result(), int(QDialog::Accepted));

    TfmFactSt body(*f.db, header);
    body.startNew();
    // Gross 12 for 2 pieces: 12 / 1,2 gives a net unit price of 10, net total 20, VAT 4 and total
    // 24.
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

    // Two pages are printed, the original and a copy, and both must carry the same data; only the
    // first is marked ОРИГИНАЛ.
    QCOMPARE(testing::pdfPages(f.pdf), 2);
    QCOMPARE(f.printedDocName, QStringLiteral("Фактура 0000000123"));
    const QString original = testing::pdfText(f.pdf, 1, 1);
    const QString copy = testing::pdfText(f.pdf, 2, 2);
    for (const QString& page : {original, copy}) {
        for (const char* text : {"ФАКТУРА", "№ 0000000123", "Транс ООД", "Автосервиз Бренвик ЕООД",
                                 "Смяна на масло", "10,00", "20,00", "4,00", "24,00", "ДДС 20 %",
                                 "Данъчна основа", "София", "Мария Иванова", "Петър Петров"})
            QVERIFY2(page.contains(QString::fromUtf8(text)), text);
        // The text is simplified because the amount in words may be broken over lines in the PDF
        // text.
        QVERIFY(page.simplified().contains(amountInWordsRounded(24)));
    }
    QVERIFY(original.contains("ОРИГИНАЛ"));
    QVERIFY(!copy.contains("ОРИГИНАЛ"));
}

void TestInvoiceWindows::cancelledPrinterLeavesItStoredAndPrintsLater() {
    Fixture f;
    const QString wanted = f.pdf;
    // An empty printerFile makes answer() cancel the print dialog.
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
    // Cleared so only the messages raised by btnOk are compared.
    f.env.responder().clear();
    click(body, "btnOk");
    QCOMPARE(f.env.responder().texts(),
             QStringList{"Фактурата е записана, но не е отпечатана!\nТрябва задължително да "
                         "отпечaтате фактурата"});
    // Once stored but unprinted, btnOk becomes the print button and btnAdd is hidden, so the
    // stored lines can no longer grow.
    QCOMPARE(child<QPushButton>(body, "btnOk")->text(), QString("Печат"));
    QVERIFY(child<QPushButton>(body, "btnAdd")->isHidden());
    QCOMPARE(f.db->scalar("SELECT count(*) FROM FactData").toInt(), 1);
    f.printerFile = wanted;
    click(body, "btnOk");
    QCOMPARE(body.result(), int(QDialog::Accepted));
    // The second click prints without storing again: still one header row and one line row.
    QCOMPARE(f.db->scalar("SELECT count(*) FROM FactData").toInt(), 1);
    QCOMPARE(f.db->scalar("SELECT count(*) FROM factopis").toInt(), 1);
    QCOMPARE(testing::pdfPages(f.pdf), 2);
}

void TestInvoiceWindows::failingPrinterIsReported() {
    Fixture f;
    // The folder does not exist, so writing the PDF fails.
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
    // The body stays open after a failed print, yet the stored invoice is kept.
    QVERIFY(body.result() != QDialog::Accepted);
}

void TestInvoiceWindows::headerRefusesTakenNumberAndIncompleteData() {
    Fixture f;
    InvoiceHeader h;
    h.number = "0000000005";
    h.date = kToday;
    h.clientName = h.clientTaxNo = h.clientBul = h.clientAdres = h.clientMol = h.receiver =
        h.clientResponsible = h.place = "x";
    // Stored directly, so the header proposes one past it.
    storeInvoice(*f.db, h, {{"Труд", 1, 10, "ч.", false}}, 0);
    TfmFactData header(*f.db, f.session);
    header.prepareNew();
    QCOMPARE(child<QLineEdit>(header, "eFNo")->text(), QString("0000000006"));
    // Accepting with the client fields still empty is refused.
    header.accept();
    QCOMPARE(f.env.responder().texts(), QStringList{"Непълно въведени данни!"});
    fillClient(header);
    // Made editable so that an already taken number can be typed; "5" meets the stored 0000000005.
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
    // One unbilled payment of 60 is billed by invoice 1, today; invoice 2, with a 100 line, is
    // dated 26 days back.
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
    storeInvoice(*f.db, h, linesOfPayments(payments, true, store::kLeva), 0, payments);
    h.number = "0000000002";
    h.date = kToday.addDays(-26);
    storeInvoice(*f.db, h, {{"Труд", 1, 100, "ч.", false}}, 0);

    TfmSprFact reg(*f.db, f.session, nullptr, kToday);
    child<ui::OptionalDateEdit>(reg, "frDate")->clearValue();
    reg.load();
    QCOMPARE(reg.invoices().size(), 2);
    reg.selectNumber("0000000002");
    QVERIFY(child<QPushButton>(reg, "Button1")->isEnabled());
    // The cancel button is off for the 26-day-old invoice and on for today's.
    QVERIFY(!child<QPushButton>(reg, "BitBtn3")->isEnabled()); // 26 days old

    reg.selectNumber("0000000001");
    QVERIFY(child<QPushButton>(reg, "BitBtn3")->isEnabled());
    // The queued true answers the confirmation question that BitBtn3 asks.
    f.env.responder().answers.enqueue(true);
    click(reg, "BitBtn3");
    QCOMPARE(f.env.responder().questions, QStringList{"Моля потвърдете анулирането на фактурата!"});
    // The cancellation is stored in Deleted as cancellationText of the day.
    QCOMPARE(f.db->scalar("SELECT Deleted FROM FactData WHERE FactNo = '0000000001'").toString(),
             cancellationText(kToday));
    QCOMPARE(unbilledPayments(*f.db, client).size(), 1); // given back
    // The selection stays on the cancelled invoice, and it can be neither printed nor cancelled
    // again.
    QCOMPARE(reg.current()->number, QString("0000000001"));
    QVERIFY(!child<QPushButton>(reg, "Button1")->isEnabled());
    QVERIFY(!child<QPushButton>(reg, "BitBtn3")->isEnabled());

    // The old one prints again with its stored lines, number and date.
    reg.selectNumber("0000000002");
    click(reg, "Button1");
    // Reprinting adds no row.
    QCOMPARE(f.db->scalar("SELECT count(*) FROM FactData").toInt(), 2);
    const QString text = testing::pdfText(f.pdf, 1, 1);
    QVERIFY(text.contains("№ 0000000002"));
    QVERIFY(text.contains(kToday.addDays(-26).toString("dd.MM.yyyy")));
    // 120,00 is the 100 net line plus 20 % VAT.
    QVERIFY(text.contains("120,00"));
    QCOMPARE(reg.current()->number, QString("0000000002"));
}

void TestInvoiceWindows::invoicingSelectedUnbilledPayments() {
    Fixture f;
    const qint64 client = f.client();
    // Inserted in this order, the list holds 120, 60 and 30 in rows 0, 1 and 2.
    for (double s : {120.0, 60.0, 30.0})
        f.db->exec("INSERT INTO payNoFact (idClient, data, opis, suma) VALUES (:c, :d, :o, :s)",
                   {{"c", client}, {"d", kToday}, {"o", QString("Плащане %1").arg(s)}, {"s", s}});
    // Invoice 0000000010 already exists, so the new invoice gets 0000000011.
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
    // Rows 0 and 2 are 120 and 30: the invoice totals 150 and only the 60 payment stays unbilled.
    w.selectRows({0, 2});
    // The queued true answers the question that mnNewDog asks.
    f.env.responder().answers.enqueue(true);
    w.findChild<QAction*>("mnNewDog")->trigger();
    QCOMPARE(w.payments().size(), 1);
    QCOMPARE(w.payments().first().suma.amount, 60.0);
    QCOMPARE(f.db->scalar("SELECT EndSum FROM FactData WHERE FactNo = '0000000011'").toDouble(),
             150.0);
    // One invoice line per billed payment.
    QCOMPARE(f.db->scalar("SELECT count(*) FROM factopis WHERE FactNo = '0000000011'").toInt(), 2);
    // The responsible person written by client() reaches the print.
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
    // The whole file is read, so the later reprint must match every page.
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
    // The stored currency of the invoice stays leva after the changeover.
    QCOMPARE(reg.current()->currency, store::kLeva);
    click(reg, "Button1");
    QCOMPARE(testing::pdfText(f.printerFile), issued);

    // A list of invoices in both currencies says which is which.
    storeInvoice(*f.db, storedHeader("0000000002", kToday), {{"Ремонт", 1, 50, "бр.", false}}, 0);
    reg.load();
    const auto* model =
        qobject_cast<const QStandardItemModel*>(child<QTreeView>(reg, "mView")->model());
    // The register has a twelfth column for currency: invoice 1 in leva and invoice 2, stored
    // after the changeover, in euro.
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
    // 241,52 gross / 1,2 gives 201,27 net and 40,25 VAT. With the leva beside, each euro amount is
    // multiplied by 1,95583: 472,37, 393,65 and 78,72.
    const QString euroWords = "Двеста четиридесет и едно евро и 52 евроцента";
    const QStringList euroWithLeva{
        "Данъчна основа: 201,27 EUR (393,65 лв.)", "ДДС 20 %: 40,25 EUR (78,72 лв.)",
        "Сума за плащане: 241,52 EUR (472,37 лв.)", "Словом: " + euroWords,
        "В брой: 241,52 EUR (472,37 лв.) - " + euroWords};
    // Euro only: no "лв." may appear anywhere on the page.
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
    // The books are in euro from today; daysBack moves the invoice date one day before that.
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
    // btnSlovom writes the amount in words into lbBroy, which must end with the words of the row.
    click(body, "btnSlovom");
    QVERIFY2(child<QLabel>(body, "lbBroy")->text().endsWith(cashWords),
             qPrintable(child<QLabel>(body, "lbBroy")->text()));
    click(body, "btnOk");
    QCOMPARE(body.result(), int(QDialog::Accepted));
    // The original and the copy are each checked against both lists.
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
    // Read back through invoiceRegister with no date bounds, the invoice counts as euro in every
    // row.
    QCOMPARE(invoiceRegister(*f.db, std::nullopt, std::nullopt).first().currency, store::kEur);
}

void TestInvoiceWindows::bankPartShowsItsLevaBeside() {
    // No database or window: invoiceHtml renders the invoice straight from this structure.
    PrintedInvoice invoice;
    invoice.header = storedHeader("0000000003", kToday);
    invoice.header.bank = true;
    invoice.header.account = {1, "Банка ДСК", "12345678", "1234567890", {}};
    invoice.lines = {{"Ремонт", 1, 250, "бр.", false}};
    // The 250 net line with 20 % VAT is 300; 100 of it by bank leaves 200 in cash. In leva: 200 ×
    // 1,95583 = 391,17 and 100 × 1,95583 = 195,58.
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
    // With the setting off, no leva amount appears at all.
    QVERIFY(!page.toPlainText().contains("лв."));
}

void TestInvoiceWindows::reprintIsTheInvoiceAsIssued_data() {
    QTest::addColumn<bool>("issuedWithVat");
    QTest::addColumn<QStringList>("printed");
    // Each row issues under one VAT answer and reprints under the other.
    QTest::newRow("with VAT, the workshop outside it today")
        << true
        << QStringList{"Доставчикът е регистриран по ЗДДС", "Данъчна основа: 100,00 лв.",
                       "ДДС 20 %: 20,00 лв.", "Сума за плащане: 120,00 лв."};
    QTest::newRow("without VAT, the workshop registered today")
        << false
        << QStringList{"Доставчикът не е регистриран по ЗДДС", "Сума за плащане: 120,00 лв.",
                       "чл. 113, ал. 9"};
}

void TestInvoiceWindows::reprintIsTheInvoiceAsIssued() {
    QFETCH(bool, issuedWithVat);
    QFETCH(QStringList, printed);
    Fixture f;
    // The VAT answer in force when the invoice is issued.
    answerVat(f, issuedWithVat);
    issueTyped(f, "120");
    const QString issued = testing::pdfText(f.pdf, 1, 1);
    for (const QString& text : printed)
        QVERIFY2(issued.simplified().contains(text), qPrintable(text + "\n---\n" + issued));
    // Today the workshop answers otherwise; the invoice it issued stays what it was.
    answerVat(f, !issuedWithVat);
    // The whole reprinted page must equal the first print, character for character.
    QCOMPARE(reprinted(f, "0000000001", "again.pdf"), issued);
}

void TestInvoiceWindows::invoiceStoredBeforeItsTreatmentWasKeptReprintsAsIssued_data() {
    QTest::addColumn<double>("unitPrice");
    QTest::addColumn<bool>("vatToday");
    QTest::addColumn<QStringList>("printed");
    // Its stored total of 120 over a line of 100 says it was issued with VAT.
    QTest::newRow("with VAT") << 100.0 << false
                              << QStringList{"Доставчикът е регистриран по ЗДДС",
                                             "Данъчна основа: 100,00 лв.", "ДДС 20 %: 20,00 лв.",
                                             "Сума за плащане: 120,00 лв.",
                                             "Словом: Сто и двадесет лв. 00 ст."};
    QTest::newRow("without VAT") << 120.0 << true
                                 << QStringList{"Доставчикът не е регистриран по ЗДДС",
                                                "Сума за плащане: 120,00 лв.",
                                                "Словом: Сто и двадесет лв. 00 ст."};
}

void TestInvoiceWindows::invoiceStoredBeforeItsTreatmentWasKeptReprintsAsIssued() {
    QFETCH(double, unitPrice);
    QFETCH(bool, vatToday);
    QFETCH(QStringList, printed);
    Fixture f;
    answerVat(f, vatToday);
    const QDate issuedOn = kToday.addDays(-40);
    // The rows are written by hand with only these columns, so the reprint must work out the VAT
    // from EndSum and the line prices.
    f.db->exec("INSERT INTO FactData (FactNo, data, ClientName, ClientAdres, ClientMOL, "
               "ClientNDR, ClientBul, EndSum, sumBank, sumBroy, Deleted) VALUES ('0000000004', "
               ":d, 'Транс ООД', 'Пловдив', 'Иван Иванов', '2222222222', '222222222', 120, 0, "
               "120, '')",
               {{"d", issuedOn}});
    f.db->exec("INSERT INTO factopis (FactNo, Stooka, Amnt, EUPrice, Merka) VALUES "
               "('0000000004', 'Ремонт', 1, :p, 'бр.')",
               {{"p", unitPrice}});
    const QString text = reprinted(f, "0000000004", "old.pdf").simplified();
    for (const QString& expected : printed)
        QVERIFY2(text.contains(expected), qPrintable(expected + "\n---\n" + text));
    // 144,00 would be the stored 120 taken as net and given 20 % VAT once more.
    QVERIFY(!text.contains("144,00"));
    // Printed once more, it is the same paper.
    QCOMPARE(reprinted(f, "0000000004", "old2.pdf").simplified(), text);
}

void TestInvoiceWindows::bankPaidInvoiceReprintsItsAccount() {
    Fixture f;
    // Id 0 stands for an account not stored yet.
    BankAccount account{0, "Банка ДСК", "12345678", "1234567890", "0987654321"};
    QVERIFY(!saveBankAccount(*f.db, account));
    // chkBank makes the header open the account chooser, which answer() answers with its first
    // account.
    issueTyped(f, "120", [](TfmFactData& h) {
        child<QCheckBox>(h, "chkBank")->setChecked(true); // the chooser takes the account
        child<QCheckBox>(h, "chkBroy")->setChecked(false);
    });
    const QString issued = testing::pdfText(f.pdf, 1, 1);
    QVERIFY2(issued.simplified().contains("Банка: Банка ДСК, банков код: 12345678, сметка: "
                                          "1234567890, сметка за ДДС: 0987654321"),
             qPrintable(issued));
    // The account is the invoice's, also once the workshop no longer keeps it.
    f.db->exec("DELETE FROM banks");
    QCOMPARE(reprinted(f, "0000000001", "again.pdf"), issued);
}

void TestInvoiceWindows::invoiceCancelledElsewhereIsNotPrintedAgain() {
    Fixture f;
    // A second connection to the same database, standing for another workstation.
    auto other = f.env.otherWorkstation();
    storeInvoice(*f.db, storedHeader("0000000001", kToday), {{"Ремонт", 1, 100, "бр.", false}}, 0);
    TfmSprFact reg(*f.db, f.session, nullptr, kToday);
    reg.load();
    reg.selectNumber("0000000001");
    // Printable while the register still holds the row it loaded.
    QVERIFY(child<QPushButton>(reg, "Button1")->isEnabled());
    // Listed here, cancelled there.
    QVERIFY(cancelInvoice(*other, other->scalar("SELECT id FROM FactData").toLongLong(), kToday));
    // The print click checks the stored state first: no print dialog opens and no file is written.
    click(reg, "Button1");
    QCOMPARE(f.printDialogs, 0);
    QVERIFY(!QFile::exists(f.pdf));
    QCOMPARE(f.env.responder().texts(), QStringList{"Не може да отпечатате анулирана фактура!"});
    // The register shows it cancelled now.
    QCOMPARE(reg.current()->number, QString("0000000001"));
    // The register takes in the cancellation and disables printing.
    QVERIFY(reg.current()->cancelled());
    QVERIFY(!child<QPushButton>(reg, "Button1")->isEnabled());
}

void TestInvoiceWindows::correctionsTypedForThePrintAreStored() {
    Fixture f;
    const QString wanted = f.pdf;
    // The first print is cancelled, so the invoice stays stored but unprinted.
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
    click(body, "btnOk"); // stored, not printed
    QCOMPARE(child<QPushButton>(body, "btnOk")->text(), QString("Печат"));
    // The name is corrected in the header before the print.
    f.onHeader = [](TfmFactData& h) {
        child<QLineEdit>(h, "eClient")->setText("Транс Логистик ООД");
        h.accept();
    };
    f.env.responder().clear();
    // Button2 reopens the header through onHeader, which renames the client and accepts.
    click(body, "Button2");
    QCOMPARE(header.result(), int(QDialog::Accepted));
    // No message at all: reopening the header of an invoice that is already stored raises no
    // complaint.
    QVERIFY2(f.env.responder().texts().isEmpty(), qPrintable(f.env.responder().texts().join('|')));
    f.printerFile = wanted;
    click(body, "btnOk");
    QCOMPARE(body.result(), int(QDialog::Accepted));
    QVERIFY(testing::pdfText(f.pdf, 1, 1).contains("Транс Логистик ООД"));
    // The corrected name is stored on the same row; no second invoice is made.
    QCOMPARE(f.db->scalar("SELECT ClientName FROM FactData").toString(),
             QString("Транс Логистик ООД"));
    QCOMPARE(f.db->scalar("SELECT count(*) FROM FactData").toInt(), 1);
}

void TestInvoiceWindows::levaPaymentsGivenBackAfterTheChangeoverAreBilledInEuro() {
    Fixture f;
    const qint64 client = f.client();
    // Payments taken five days ago, in leva, before the changeover.
    const QDate before = kToday.addDays(-5);
    for (double s : {120.0, 30.0})
        f.db->exec("INSERT INTO payNoFact (idClient, data, opis, suma) VALUES (:c, :d, :o, :s)",
                   {{"c", client}, {"d", before}, {"o", QString("Ремонт за %1").arg(s)}, {"s", s}});
    // Invoiced in leva, then the books move to the euro, then the invoice is cancelled.
    const auto open = unbilledPayments(*f.db, client);
    InvoiceHeader h = storedHeader("0000000001", before);
    h.clientId = client;
    // Invoice 1 bills both in leva, then the books move to the euro, then invoice 1 is cancelled
    // and the payments come back unbilled.
    storeInvoice(*f.db, h, linesOfPayments(open, true, store::kLeva), 0, open);
    finance::changeOverToEuro(*f.db, kToday, 1);
    QVERIFY(cancelInvoice(*f.db, f.db->scalar("SELECT id FROM FactData").toLongLong(), kToday));

    TfrmNoFactured w(*f.db, f.session, nullptr, kToday);
    QCOMPARE(w.payments().size(), 2);
    // The list says each payment's currency.
    const auto* model = child<QTableView>(w, "grid")->model();
    // Each row's cells are joined into one string, so the currency can be found whatever column
    // shows it.
    QStringList shown;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->index(row, column).data(Qt::DisplayRole).toString();
        shown << cells.join(' ');
    }
    QVERIFY2(shown.join('\n').contains("лв."), qPrintable(shown.join('\n')));
    // Both payments are billed in one new invoice, 0000000002.
    w.selectRows({0, 1});
    f.env.responder().answers.enqueue(true);
    w.findChild<QAction*>("mnNewDog")->trigger();
    QVERIFY(w.payments().isEmpty());
    // 120 лв. and 30 лв. are 61,36 and 15,34 euro.
    QCOMPARE(f.db->scalar("SELECT EndSum FROM FactData WHERE FactNo = '0000000002'").toDouble(),
             76.70);
    const QString text = testing::pdfText(f.pdf, 1, 1).simplified();
    QVERIFY2(text.contains("Сума за плащане: 76,70 EUR"), qPrintable(text));
    // Each line says what it was paid in.
    QCOMPARE(testing::rows(*f.db, "SELECT Stooka FROM factopis WHERE FactNo = '0000000002' "
                                  "ORDER BY id"),
             (QList<QVariantList>{{"Ремонт за 120 (120,00 лв. по курс 1,95583)"},
                                  {"Ремонт за 30 (30,00 лв. по курс 1,95583)"}}));
}

void TestInvoiceWindows::paymentChangedWhileTheInvoiceIsMadeIsNotBilled() {
    Fixture f;
    auto other = f.env.otherWorkstation();
    const qint64 client = f.client();
    f.db->exec("INSERT INTO payNoFact (idClient, data, opis, suma) VALUES (:c, :d, 'Ремонт', 120)",
               {{"c", client}, {"d", kToday}});
    TfrmNoFactured w(*f.db, f.session, nullptr, kToday);
    // The one payment, 120 when the list was loaded.
    w.selectRows({0});
    // While its header is open, another workstation takes goods back off the payment.
    f.onHeader = [&other](TfmFactData& h) {
        // No invoice exists, so a number is typed in full after the prompt for a starting number.
        child<QLineEdit>(h, "eFNo")->setText("0000000001"); // the first invoice
        // The change lands between the list being read and the invoice being stored.
        other->exec("UPDATE payNoFact SET suma = 20");
        h.accept();
    };
    f.env.responder().answers.enqueue(true);
    w.findChild<QAction*>("mnNewDog")->trigger();
    QCOMPARE(f.printDialogs, 0);
    // Nothing is stored or printed: the payment no longer matches the amount the list showed.
    QCOMPARE(f.db->scalar("SELECT count(*) FROM FactData").toInt(), 0);
    // Two messages: the prompt for a starting number and the report of the changed payment.
    QCOMPARE(f.env.responder().messages.size(), 2);
    QCOMPARE(f.env.responder().texts().first(), QString("Въведете стартoв номер на фактура!"));
    QCOMPARE(f.env.responder().texts().last(),
             QString("Плащането „Ремонт“ е променено от друго работно място (беше 120,00 лв., "
                     "а сега е 20,00 лв.).\nФактурата не е записана; списъкът с плащанията ще "
                     "бъде обновен."));
    // The list shows it as it is now.
    QCOMPARE(w.payments().size(), 1);
    QCOMPARE(w.payments().first().suma.amount, 20.0);
}

// QTEST_MAIN supplies main(), creating the application object the dialogs need, and runs each
// private slot in declaration order, once per _data row where there is one.
QTEST_MAIN(TestInvoiceWindows)
#include "test_invoice_windows.moc"
