/*
 * Tests the client firm register (TsmPeoples) and its edit panel, the firm chooser (TfrmIzbFirm),
 * the store functions that find, save and delete firms, and the invoice header that opens them. In
 * the register, btnNew or btnEdit opens the panel, btnRec validates and saves, and BtnCancel
 * leaves. While the panel is open, isEditing() is true and the list's buttons are disabled.
 * env.responder() records messages and questions and answers from the queued `answers`. Its
 * modalRunner plays nested modal dialogs, and each test uses a new database.
 */
#include "invoicing/client_firms.h"
#include "invoicing/clients_window.h"
#include "invoicing/firm_chooser_dialog.h"
#include "invoicing/invoice_header_dialog.h"
#include "invoicing/invoices.h"
#include "shell/own_data.h"
#include "shell/session.h"
#include "store/ledger.h"
#include "support/builders.h"
#include "support/test_environment.h"
#include "support/widget_access.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFont>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>

using namespace invoicing;
using testing::child;
using testing::click;
using testing::TestEnvironment;

class TestClients : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void numbersAreChecked_data();
    void numbersAreChecked();
    void savedFirmIsTrimmedAndOfferedForOrders();
    void duplicateNameIsRefusedAndPanelStays();
    void onlyDigitsGetIntoTheNumberFields();
    void firmWithLedgerRecordsIsNotDeleted();
    void firmWithoutRecordsIsDeletedAfterAsking();
    void unknownNameFromAnOrderStartsANewFirm();
    void chooserReturnsTheSelectedFirm();
    void firmInUseIsNotDeleted_data();
    void firmInUseIsNotDeleted();
    void useWrittenWhileTheQuestionIsOpenKeepsTheFirm();
    void namesDifferingOnlyInCaseAreOneFirm_data();
    void namesDifferingOnlyInCaseAreOneFirm();
    void firmsKeptFromBeforeStillSave();
    void listIsRefittedAndLockedWhileEditing();
    void mailAndWebAreLinks();
    void invoiceHeaderOpensTheRegisterOnItsClient();
};

// The tax number must be exactly 10 characters and BULSTAT 9 or 13; either may be left empty. An
// empty `message` means the save is expected to pass.
void TestClients::numbersAreChecked_data() {
    QTest::addColumn<QString>("dn");
    QTest::addColumn<QString>("bstat");
    QTest::addColumn<QString>("message");
    QTest::newRow("both empty") << ""
                                << ""
                                << "";
    QTest::newRow("tax number of 10") << "1234567890"
                                      << ""
                                      << "";
    QTest::newRow("tax number of 9") << "123456789"
                                     << ""
                                     << "Данъчният номер трябва да е с дължина 10 символа";
    QTest::newRow("bulstat of 9") << ""
                                  << "123456789"
                                  << "";
    QTest::newRow("bulstat of 13") << ""
                                   << "1234567890123"
                                   << "";
    QTest::newRow("bulstat of 10") << ""
                                   << "1234567890"
                                   << "БУЛСТАТ трябва да е с дължина 9 или 13 символа";
}

// A refusal must give exactly that one warning under the caption "Внимание", keep the panel open
// and store nothing. A pass gives no message, closes the panel and leaves exactly one firm.
void TestClients::numbersAreChecked() {
    QFETCH(QString, dn);
    QFETCH(QString, bstat);
    QFETCH(QString, message);
    TestEnvironment env;
    auto db = env.newDatabase();
    TsmPeoples w(*db);
    click(w, "btnNew");
    child<QLineEdit>(w, "eName")->setText("Авто ООД");
    child<QLineEdit>(w, "eDN")->setText(dn);
    child<QLineEdit>(w, "eBStat")->setText(bstat);
    click(w, "btnRec");
    if (message.isEmpty()) {
        QVERIFY(env.responder().messages.isEmpty());
        QVERIFY(!w.isEditing());
        QCOMPARE(db->scalar("SELECT count(*) FROM firms").toInt(), 1);
    } else {
        QCOMPARE(env.responder().texts(), QStringList{message});
        QCOMPARE(env.responder().messages.first().caption, QString("Внимание"));
        QVERIFY(w.isEditing());
        QCOMPARE(db->scalar("SELECT count(*) FROM firms").toInt(), 0);
    }
}

// The existing clients name contains an apostrophe, written as a doubled quote in the SQL literal.
// The saved firm is found under the trimmed name, and since that name is already offered for
// orders, no second clients row is added.
void TestClients::savedFirmIsTrimmedAndOfferedForOrders() {
    TestEnvironment env;
    auto db = env.newDatabase();
    db->exec("INSERT INTO clients (Name) VALUES ('Д''Артанян ООД')");
    TsmPeoples w(*db);
    click(w, "btnNew");
    child<QLineEdit>(w, "eName")->setText("  Д'Артанян ООД ");
    child<QLineEdit>(w, "eAdres")->setText(" София, ул. Витоша 1 ");
    child<QLineEdit>(w, "eMOL")->setText(" Иван Петров");
    child<QLineEdit>(w, "ePhone")->setText(" 0888 ");
    click(w, "btnRec");
    QVERIFY(env.responder().messages.isEmpty());
    const auto firm = findFirmByName(*db, "Д'Артанян ООД");
    QVERIFY(firm);
    QCOMPARE(firm->adres, QString("София, ул. Витоша 1"));
    QCOMPARE(firm->mol, QString("Иван Петров"));
    QCOMPARE(firm->phones, QString(" 0888 ")); // only name, address and representative trimmed
    QCOMPARE(db->scalar("SELECT count(*) FROM clients").toInt(), 1); // already offered
    QCOMPARE(w.currentFirmId(), std::optional<qint64>(firm->id));

    // Editing keeps the firm's own name and offers a new one.
    click(w, "btnEdit");
    child<QLineEdit>(w, "eName")->setText("Портос ЕООД");
    click(w, "btnRec");
    QCOMPARE(db->scalar("SELECT Name FROM firms").toString(), QString("Портос ЕООД"));
    QCOMPARE(db->scalar("SELECT count(*) FROM clients").toInt(), 2);
}

// The trailing space is trimmed before the duplicate check, so "Авто ООД " collides with the
// existing firm. The panel stays open and the firms table is untouched.
void TestClients::duplicateNameIsRefusedAndPanelStays() {
    TestEnvironment env;
    auto db = env.newDatabase();
    builders::client(*db, {.name = "Авто ООД"});
    TsmPeoples w(*db);
    click(w, "btnNew");
    child<QLineEdit>(w, "eName")->setText("Авто ООД ");
    click(w, "btnRec");
    QCOMPARE(env.responder().texts(), QStringList{"Вече е въведено такова име!"});
    QVERIFY(w.isEditing());
    QCOMPARE(db->scalar("SELECT count(*) FROM firms").toInt(), 1);
    // An empty name is refused too, before the database sees it.
    env.responder().clear();
    child<QLineEdit>(w, "eName")->setText("   ");
    click(w, "btnRec");
    QCOMPARE(env.responder().texts(), QStringList{"Въведете име на клиента!"});
    click(w, "BtnCancel");
    QVERIFY(!w.isEditing());
}

// Keys are typed one at a time, as a user would, and only the digits "1234" are expected to remain
// in both fields.
void TestClients::onlyDigitsGetIntoTheNumberFields() {
    TestEnvironment env;
    auto db = env.newDatabase();
    TsmPeoples w(*db);
    click(w, "btnNew");
    for (const char* name : {"eDN", "eBStat"}) {
        auto* edit = child<QLineEdit>(w, name);
        QTest::keyClicks(edit, "12ab3-x4");
        QCOMPARE(edit->text(), QString("1234"));
    }
}

// A payClient row for the firm makes btnDel refuse at once with one message and no yes/no
// question, and the firm stays.
void TestClients::firmWithLedgerRecordsIsNotDeleted() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 id = builders::client(*db, {.name = "Длъжник ООД"});
    db->exec("INSERT INTO payClient (idName, Suma, idVal) VALUES (:id, 10, 1)", {{"id", id}});
    TsmPeoples w(*db);
    click(w, "btnDel");
    QCOMPARE(env.responder().messages.size(), 1);
    QCOMPARE(env.responder().messages.first().caption, QString(" Изтриване"));
    QCOMPARE(env.responder().messages.first().text,
             QString("Не можете да изтриете този клиент,\nзащото има данни за него в справките!"));
    QVERIFY(env.responder().questions.isEmpty());
    QCOMPARE(db->scalar("SELECT count(*) FROM firms").toInt(), 1);
}

// Answers are used in order: the first "no" keeps the firm, the second "yes" deletes it. With the
// list then empty, btnEdit is disabled.
void TestClients::firmWithoutRecordsIsDeletedAfterAsking() {
    TestEnvironment env;
    auto db = env.newDatabase();
    builders::client(*db, {.name = "Първа"});
    TsmPeoples w(*db);
    env.responder().answers << false;
    click(w, "btnDel");
    QCOMPARE(env.responder().questions,
             QStringList{"Наистина ли желаете да изтриете избрания клиент?"});
    QCOMPARE(db->scalar("SELECT count(*) FROM firms").toInt(), 1);
    env.responder().answers << true;
    click(w, "btnDel");
    QCOMPARE(db->scalar("SELECT count(*) FROM firms").toInt(), 0);
    QVERIFY(!child<QPushButton>(w, "btnEdit")->isEnabled());
}

// A known name only selects that firm. An unknown one is trimmed and opens the panel for a new
// firm with focus on the tax number. A reject() sent through the meta-object system is refused
// while that firm is pending.
void TestClients::unknownNameFromAnOrderStartsANewFirm() {
    TestEnvironment env;
    auto db = env.newDatabase();
    builders::client(*db, {.name = "Алфа"});
    const qint64 beta = builders::client(*db, {.name = "Бета"});
    TsmPeoples known(*db);
    known.openWithClientName("Бета");
    QVERIFY(!known.isEditing());
    QCOMPARE(known.currentFirmId(), std::optional<qint64>(beta));

    TsmPeoples w(*db);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    w.openWithClientName("  Гама ЕТ ");
    QVERIFY(w.isEditing());
    QCOMPARE(child<QLineEdit>(w, "eName")->text(), QString("Гама ЕТ"));
    QTRY_COMPARE(QApplication::focusWidget(), child<QLineEdit>(w, "eDN"));
    // The register cannot be closed while the firm is pending.
    QMetaObject::invokeMethod(&w, "reject");
    QVERIFY(w.isVisible());
    click(w, "BtnCancel");
}

// preselect() with an unknown name leaves the earlier choice in place. OK returns the chosen firm
// by id, and BitBtn2 rejects.
void TestClients::chooserReturnsTheSelectedFirm() {
    TestEnvironment env;
    auto db = env.newDatabase();
    builders::client(*db, {.name = "Алфа"});
    const qint64 beta = builders::client(*db, {.name = "Бета"});
    TfrmIzbFirm chooser(*db);
    chooser.preselect("Бета");
    chooser.preselect("Няма такава"); // an unknown name keeps the selection
    QCOMPARE(child<QComboBox>(chooser, "listFirms")->currentText(), QString("Бета"));
    click(chooser, "BitBtn1");
    QCOMPARE(chooser.result(), int(QDialog::Accepted));
    QCOMPARE(chooser.chosenFirm()->id, beta);

    TfrmIzbFirm cancelled(*db);
    click(cancelled, "BitBtn2");
    QCOMPARE(cancelled.result(), int(QDialog::Rejected));
}

// Each row inserts one record bound to the firm through :id. All messages but the client account
// one share the `refused` prefix. The tmpSales row belongs to the station 'ws2', so an unsaved
// receipt line also blocks the delete.
void TestClients::firmInUseIsNotDeleted_data() {
    QTest::addColumn<QString>("use");
    QTest::addColumn<QString>("message");
    const QString refused = "Не можете да изтриете този клиент,\nзащото за него има ";
    QTest::newRow("client account")
        << "INSERT INTO payClient (idName, Suma, idVal) VALUES (:id, 10, 1)"
        << "Не можете да изтриете този клиент,\nзащото има данни за него в справките!";
    QTest::newRow("unbilled payment")
        << "INSERT INTO payNoFact (idClient, opis, suma) VALUES (:id, 'Ремонт', 120)"
        << refused + "нефактурирани плащания!";
    QTest::newRow("invoiced payment") << "INSERT INTO invoicedPayments (FactNo, payId, idClient, "
                                         "opis, suma) VALUES ('0000000001', 1, :id, 'Ремонт', 120)"
                                      << refused + "фактурирани плащания!";
    QTest::newRow("service contract")
        << "INSERT INTO contracts (DogNo, idClient, opisUredi, Taksa) VALUES (1, :id, 'Коли', 150)"
        << refused + "договори за абонаментно обслужване!";
    QTest::newRow("goods receipt") << "INSERT INTO saleReceipts (RazpNo, idClient) VALUES (1, :id)"
                                   << refused + "стокови разписки!";
    QTest::newRow("goods receipt line")
        << "INSERT INTO sprSales (idPart, Price, idVal, amnt, idClient, RazpNo) "
           "VALUES (1, 10, 1, 1, :id, 1)"
        << refused + "стокови разписки!";
    QTest::newRow("pending receipt line")
        << "INSERT INTO tmpSales (station, idPart, Price, idVal, amnt, idClient) "
           "VALUES ('ws2', 1, 10, 1, 1, :id)"
        << refused + "незаписана стокова разписка!";
}

// Both the window and deleteFirm() must refuse. firmInUseMessage() turns deleteFirm's result into
// the same text the window shows, and the firm count stays at 1 after each attempt.
void TestClients::firmInUseIsNotDeleted() {
    QFETCH(QString, use);
    QFETCH(QString, message);
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 id = builders::client(*db, {.name = "Ползвана ООД"});
    db->exec(use, {{"id", id}});
    TsmPeoples w(*db);
    click(w, "btnDel");
    QCOMPARE(env.responder().texts(), QStringList{message});
    QCOMPARE(env.responder().messages.first().caption, QString(" Изтриване"));
    QVERIFY(env.responder().questions.isEmpty());
    QCOMPARE(db->scalar("SELECT count(*) FROM firms").toInt(), 1);
    // The logic refuses on its own too, naming the same.
    QCOMPARE(firmInUseMessage(deleteFirm(*db, id)), message);
    QCOMPARE(db->scalar("SELECT count(*) FROM firms").toInt(), 1);
}

namespace {

// Answers as scripted, letting another workstation act while a question is open.
class ActingWhileAsked : public testing::ScriptedResponder {
public:
    // Called, if set, before the scripted answer, so a write can happen between the question and
    // the delete it confirms.
    std::function<void()> whileAsked;
    bool ask(QWidget* parent, const QString& caption, const QString& text) override {
        if (whileAsked)
            whileAsked();
        return ScriptedResponder::ask(parent, caption, text);
    }
};

} // namespace

// The other workstation posts an unbilled payment while the delete question is open. The answer is
// "yes", yet the delete is expected to check again and refuse with the unbilled-payment message.
// The firm and its payment remain, and the selection stays on the firm.
void TestClients::useWrittenWhileTheQuestionIsOpenKeepsTheFirm() {
    TestEnvironment env;
    auto db = env.newDatabase();
    auto other = env.otherWorkstation();
    const qint64 id = builders::client(*db, {.name = "Длъжник ООД"});
    ActingWhileAsked responder;
    ui::setResponder(&responder);
    responder.whileAsked = [&] { store::postUnbilledPayment(*other, {id, 120, "Ремонт"}); };
    responder.answers << true;
    TsmPeoples w(*db);
    click(w, "btnDel");
    QCOMPARE(responder.questions, QStringList{"Наистина ли желаете да изтриете избрания клиент?"});
    QCOMPARE(responder.texts(),
             QStringList{"Не можете да изтриете този клиент,\nзащото за него има нефактурирани "
                         "плащания!"});
    // The payment of 120,00 keeps its firm and can still be invoiced.
    QCOMPARE(db->scalar("SELECT count(*) FROM firms WHERE ID = :id", {{"id", id}}).toInt(), 1);
    QCOMPARE(unbilledPayments(*db, id).size(), 1);
    QCOMPARE(w.currentFirmId(), std::optional<qint64>(id));
    // Puts back the environment's responder, so the local one, destroyed when this test returns,
    // does not stay installed.
    ui::setResponder(&env.responder());
}

// Letter case is ignored for Cyrillic and Latin letters alike: "bg МОТОРС" collides with "BG
// Моторс".
void TestClients::namesDifferingOnlyInCaseAreOneFirm_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    QTest::newRow("Cyrillic capitals") << "АВТО КЛИЕНТ ЕООД" << true;
    QTest::newRow("Cyrillic small letters") << "авто клиент еоод" << true;
    QTest::newRow("Latin letters") << "bg МОТОРС" << true;
    QTest::newRow("another name") << "Авто Клиент 2 ЕООД" << false;
}

// A refused name leaves two firms and the panel open. An accepted one adds a third. Either way,
// the lowercased name still finds a firm: the existing one or the new one.
void TestClients::namesDifferingOnlyInCaseAreOneFirm() {
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    TestEnvironment env;
    auto db = env.newDatabase();
    builders::client(*db, {.name = "Авто Клиент ЕООД"});
    builders::client(*db, {.name = "BG Моторс"});
    TsmPeoples w(*db);
    click(w, "btnNew");
    child<QLineEdit>(w, "eName")->setText(typed);
    click(w, "btnRec");
    QCOMPARE(env.responder().texts(),
             refused ? QStringList{"Вече е въведено такова име!"} : QStringList{});
    QCOMPARE(w.isEditing(), refused);
    QCOMPARE(db->scalar("SELECT count(*) FROM firms").toInt(), refused ? 2 : 3);
    // The typed name finds its firm whatever the letter case.
    QCOMPARE(findFirmByName(*db, typed.toLower()).has_value(), true);
}

// When two firms differ only in case, the exact spelling wins. Saving such a firm under its own
// name passes (saveFirm returns no refusal) and stores the new address. Changing to a third
// spelling that matches another firm regardless of case is refused.
void TestClients::firmsKeptFromBeforeStillSave() {
    TestEnvironment env;
    auto db = env.newDatabase();
    // Two firms that differ only in letter case, as an older database may hold them.
    db->exec("INSERT INTO firms (Name) VALUES ('Авто ООД')");
    db->exec("INSERT INTO firms (Name) VALUES ('АВТО ООД')");
    auto firm = findFirmByName(*db, "АВТО ООД");
    QVERIFY(firm);
    QCOMPARE(firm->name, QString("АВТО ООД")); // the exact name is found first
    firm->adres = "Русе";
    QVERIFY(!saveFirm(*db, *firm));
    QCOMPARE(loadFirm(*db, firm->id)->adres, QString("Русе"));
    // A new spelling is a new name, and it is taken.
    firm->name = "Авто оод";
    const auto refusal = saveFirm(*db, *firm);
    QVERIFY(refusal);
    QCOMPARE(refusal->message, QString("Вече е въведено такова име!"));
}

// While a firm is being entered, every list button is disabled. After saving they are enabled
// again, and the first column widens to at least the width its contents ask for.
void TestClients::listIsRefittedAndLockedWhileEditing() {
    TestEnvironment env;
    auto db = env.newDatabase();
    builders::client(*db, {.name = "Ко"});
    TsmPeoples w(*db);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* grid = child<QTableView>(w, "Grid");
    const int narrow = grid->columnWidth(0);
    click(w, "btnNew");
    // Nothing but the panel works while a firm is being entered.
    for (const char* name : {"btnNew", "btnEdit", "btnDel", "btnPrn", "btnExp"})
        QVERIFY2(!child<QPushButton>(w, name)->isEnabled(), name);
    child<QLineEdit>(w, "eName")->setText("Дружество с много дълго наименование ООД");
    click(w, "btnRec");
    QVERIFY(!w.isEditing());
    for (const char* name : {"btnNew", "btnEdit", "btnDel", "btnPrn", "btnExp"})
        QVERIFY2(child<QPushButton>(w, name)->isEnabled(), name);
    // The saved name fits its column.
    QVERIFY(grid->columnWidth(0) > narrow);
    // sizeHintForColumn is protected in QTableView, so it is called through the public
    // QAbstractItemView declaration.
    QVERIFY(grid->columnWidth(0) >= static_cast<QAbstractItemView*>(grid)->sizeHintForColumn(0));
}

namespace {

// Takes the addresses the program asks the desktop to open.
class OpenedLinks : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl& url) { urls << url; }
};

} // namespace

void TestClients::mailAndWebAreLinks() {
    TestEnvironment env;
    auto db = env.newDatabase();
    ClientFirm firm;
    firm.name = "Линк ООД";
    firm.email = "office@link.bg";
    firm.web = "www.link.bg";
    QVERIFY(!saveFirm(*db, firm));
    OpenedLinks opened;
    for (const char* scheme : {"mailto", "http", "https"})
        QDesktopServices::setUrlHandler(scheme, &opened, "open");
    const auto unset = qScopeGuard([] {
        for (const char* scheme : {"mailto", "http", "https"})
            QDesktopServices::unsetUrlHandler(scheme);
    });
    TsmPeoples w(*db);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* grid = child<QTableView>(w, "Grid");
    const auto columnOf = [grid](const QString& header) {
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            if (grid->model()->headerData(c, Qt::Horizontal).toString() == header)
                return c;
        }
        return -1;
    };
    for (const QString& header : {QString("E-mail"), QString("Web"), QString("Име")}) {
        const QModelIndex cell = grid->model()->index(0, columnOf(header));
        grid->scrollTo(cell);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        const bool link = header != "Име";
        QCOMPARE(cell.data(Qt::FontRole).value<QFont>().underline(), link);
    }
    QCOMPARE(opened.urls, (QList<QUrl>{QUrl("mailto:office@link.bg"), QUrl("http://www.link.bg")}));
}

// The header's rdClient runs the chooser through modalRunner: BitBtn5 and then BitBtn1. The
// register it opens records the name it started editing, gets the address typed and saves. A typed
// unknown client becomes a new firm and its address fills the header. Picking again opens that
// same firm for editing, so the change to "Варна" reaches both the database and the header without
// adding a firm.
void TestClients::invoiceHeaderOpensTheRegisterOnItsClient() {
    TestEnvironment env;
    auto db = env.newDatabase();
    builders::client(*db, {.name = "Алфа"});
    shell::saveVatRegistration(*db, true);
    const shell::Session session{{1, "admin", "Мария Иванова", QString(60, '1')}, "ws"};
    // The register, as the chooser opens it: what it started with, and the firm's data typed.
    QStringList started;
    QString address = "Пловдив";
    env.responder().modalRunner = [&](QDialog& d) {
        if (auto* chooser = qobject_cast<TfrmIzbFirm*>(&d)) {
            click(*chooser, "BitBtn5");
            click(*chooser, "BitBtn1");
            return chooser->result();
        }
        if (auto* reg = qobject_cast<TsmPeoples*>(&d)) {
            started << (reg->isEditing() ? child<QLineEdit>(*reg, "eName")->text() : "-");
            child<QLineEdit>(*reg, "eAdres")->setText(address);
            click(*reg, "btnRec");
            return int(QDialog::Rejected);
        }
        return int(QDialog::Rejected);
    };
    TfmFactData header(*db, session);
    header.prepareNew();
    child<QLineEdit>(header, "eClient")->setText("Бета Транс ООД");
    click(header, "rdClient");
    const auto firm = findFirmByName(*db, "Бета Транс ООД");
    QVERIFY(firm);
    QCOMPARE(child<QLineEdit>(header, "eAdres")->text(), QString("Пловдив"));
    // Picked again, the invoice's client is the one opened for editing.
    address = "Варна";
    click(header, "rdClient");
    QCOMPARE(started, (QStringList{"Бета Транс ООД", "Бета Транс ООД"}));
    QCOMPARE(db->scalar("SELECT count(*) FROM firms").toInt(), 2);
    QCOMPARE(loadFirm(*db, firm->id)->adres, QString("Варна"));
    QCOMPARE(child<QLineEdit>(header, "eAdres")->text(), QString("Варна"));
}

QTEST_MAIN(TestClients)
#include "test_clients.moc"
