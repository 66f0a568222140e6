/*
 * Drives the consignment register window and its dialogs through their widgets with Qt Test, then
 * checks the rows left in the sndhand, kasa and sndSales tables and what the test environment's
 * responder recorded as messages, questions, print previews and proposed paths. Each test builds a
 * fresh Workshop, which holds the environment, a new database, a session, saved own data and
 * copied templates. Most tests put articles in with takeIn and sell before opening a window, so
 * the window reads a state that already exists. Modal dialogs do not block: the responder's
 * modalRunner is called instead, and a test scripts the dialog inside it and returns its result.
 * Questions take their answers from a queue, which must be filled before the action that asks.
 */
#include "secondhand/consignment.h"
#include "secondhand/consignment_window.h"
#include "secondhand/intake_dialog.h"
#include "secondhand/payout_dialog.h"
#include "secondhand/prices_dialog.h"
#include "secondhand/sale_window.h"
#include "secondhand/search_dialog.h"
#include "secondhand/secondhand_commands.h"
#include "shell/document_templates.h"
#include "shell/help_pages.h"
#include "shell/own_data.h"
#include "support/builders.h"
#include "support/table_reading.h"
#include "support/test_environment.h"
#include "support/widget_access.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

using namespace secondhand;
using testing::child;
using testing::click;
using testing::count;
using testing::TestEnvironment;

namespace {

// The confirmation text that both the intake dialog and the sale window show when they are left
// with lines typed. Keeping it in one place means both tests compare exactly the same text, line
// break included.
QString exitQuestion() {
    return QStringLiteral("Внимание: Има въведени данни, които ще бъдате изтрити! \nМоля "
                          "потвърдете изхода без запис на данните");
}

// Menu and toolbar items are QActions found by object name, so an item's availability in these
// tests is its action's enabled state.
bool enabled(QWidget& w, const char* action) {
    return child<QAction>(w, action)->isEnabled();
}

// Typed key by key where the test's keyboard can (so that a field refuses what it should);
// Cyrillic is put in as the user's keyboard would.
void type(QWidget& w, const char* edit, const QString& text) {
    // Clearing first makes the typed text replace what the field held rather than extend it.
    auto* field = child<QLineEdit>(w, edit);
    field->clear();
    const bool ascii =
        std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 128; });
    // Only ASCII goes through key events. That is how "75ab0101" typed into eEGN ends as "750101":
    // the letters are refused key by key. Any other text is inserted in one call.
    if (ascii)
        QTest::keyClicks(field, text);
    else
        field->insert(text);
}

// A workshop with its own data and templates, and the register's user.
struct Workshop {
    // The members are initialised in declaration order. env must come before db, which it creates,
    // and db before session, which is built from it; reordering them would use objects that do not
    // exist yet.
    TestEnvironment env;
    std::unique_ptr<store::Database> db = env.newDatabase();
    shell::Session session = builders::session(*db);

    Workshop() {
        // The service name saved here is what the register's captions begin with, as the caption
        // checks in the tests show.
        shell::saveOwnData(*db, {.name = QStringLiteral("Бренвик ООД"),
                                 .taxNumber = QStringLiteral("1234567890"),
                                 .bulstat = QStringLiteral("123456789"),
                                 .address = QStringLiteral("София"),
                                 .representative = QStringLiteral("Петър Бренов"),
                                 .serviceName = QStringLiteral("Автосервиз Бренвик"),
                                 .serviceAddress = QStringLiteral("София, бул. Ботевградско 12"),
                                 .servicePhones = QStringLiteral("02 945 11 22")});
        // The contract templates must be in the database's template folder for printing to work;
        // contractsPrintFromTheRegister deletes one of them from here to test the missing-file
        // case.
        shell::copyShippedTemplates(shell::templateFolder(*db));
    }

    // Takes in the given lines for one fixed consignor and returns the ids of the new articles,
    // which the tests index by line position. outcome.done is dereferenced without a check, so the
    // intake must succeed. Each call makes a new contract: the first is contract 1 and the second
    // is contract 2, which is how searchFromTheFindDialog finds second[0] by contract number.
    QList<qint64> takeIn(QList<IntakeLine> lines, bool payNow = false) {
        const auto outcome = takeOnConsignment(
            *db, {{QStringLiteral("Иван Петров"), QStringLiteral("София, ул. Шипка 5"),
                   QStringLiteral("645123987"), QStringLiteral("7501011234")},
                  std::move(lines),
                  payNow,
                  1});
        return outcome.done->articles;
    }

    // Sells the given lines to a fixed buyer, with an optional discount. On failure QVERIFY
    // returns only from this helper.
    void sell(QList<SaleLine> lines, double discount = 0) {
        QVERIFY(sellArticles(*db, {std::move(lines),
                                   {QStringLiteral("Георги Колев"), QStringLiteral("Пловдив"), {}},
                                   {},
                                   discount,
                                   1})
                    .done);
    }

    // Modal windows the register opens are answered by the given function; previews are
    // counted and closed.
    int previews = 0;
    // Replaces any earlier runner. Print previews are counted and rejected before the answer
    // function sees them, so a test can count them whatever else it scripts. An empty function, as
    // in contractsPrintFromTheRegister, rejects every other dialog.
    void answerDialogs(std::function<int(QDialog&)> answer) {
        env.responder().modalRunner = [this, answer](QDialog& dialog) {
            if (qobject_cast<QPrintPreviewDialog*>(&dialog)) {
                ++previews;
                return int(QDialog::Rejected);
            }
            return answer ? answer(dialog) : int(QDialog::Rejected);
        };
    }
};

void showView(TfrmSndHand& w, View view) {
    // The combo index is taken straight from View's numeric value, so the combo's item order must
    // follow the enum's order.
    child<QComboBox>(w, "cmbFilter")->setCurrentIndex(int(view));
    w.refresh(); // also when the view was chosen already (btnRefresh is then disabled)
}

} // namespace

// QTEST_MAIN runs each private slot as a separate test. The _data slot supplies rows to the slot
// of the same name, and that slot then runs once per row.
class TestConsignmentWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void intakeThroughTheDialog();
    void leavingTheIntakeWithLinesAsksFirst();
    void operationsFollowTheFocusedArticle_data();
    void operationsFollowTheFocusedArticle();
    void saleThroughTheSaleWindow();
    void saleRefusedWhenAnotherWorkstationSoldFirst();
    void cancellingAndGivingBackAskFirst();
    void payingTheOwner();
    void pricesOfAPaidArticleAskBeforeGoingBelow();
    void searchFromTheFindDialog();
    void contractsPrintFromTheRegister();
    void theFirstUserCorrectsTexts();
    void theCommandOpensTheRegisterAtTheMainWindowsSize();
};

// The intake dialog is modal, so the whole intake is typed inside the modal runner. It runs
// against a fresh database, so the contract number offered is 1.
void TestConsignmentWindow::intakeThroughTheDialog() {
    Workshop w;
    TfrmSndHand window(*w.db, w.session);
    window.show();
    auto& messages = w.env.responder().messages;
    w.answerDialogs([&](QDialog& dialog) {
        auto* get = qobject_cast<TfrmGet*>(&dialog);
        if (!get)
            return int(QDialog::Rejected);
        // The checks sit in an immediately called void lambda because a failing QCOMPARE or
        // QVERIFY executes a bare return. That compiles only in a void function. The outer lambda
        // must still return the dialog's result.
        [&] {
            dialog.show();
            QCOMPARE(child<QLineEdit>(dialog, "eDogNo")->text(), QString("1"));
            QVERIFY(!child<QPushButton>(dialog, "btnOk")->isEnabled());
            // The names are typed with spaces before and after; the stored row checked later holds
            // them without those spaces.
            type(dialog, "eNames", "  Иван Петров Иванов ");
            type(dialog, "eAdres", "София, ул. Шипка 5");
            type(dialog, "eEGN", "75ab0101");
            QCOMPARE(child<QLineEdit>(dialog, "eEGN")->text(), QString("750101")); // digits only
            type(dialog, "eLK", "645123987");

            // A line: the article, then a purchase price, then a sale price above it.
            click(dialog, "lbAdd1");
            // The line panel opens and pMain is disabled while it is shown, so the header cannot
            // be changed while a line is half typed.
            QVERIFY(get->linePanelShown());
            QVERIFY(!child<QWidget>(dialog, "pMain")->isEnabled());
            // Each refused btnRec below yields one error, in this order: a line with no article, a
            // purchase price of 0, and a sale price of 90 below the purchase price of 100. A sale
            // price of 150 is then accepted.
            type(dialog, "eGetPrice", "100");
            click(dialog, "btnRec");
            type(dialog, "eArt", "Телевизор");
            type(dialog, "eGetPrice", "0");
            click(dialog, "btnRec");
            type(dialog, "eGetPrice", "100");
            type(dialog, "eSalePrice", "90");
            click(dialog, "btnRec");
            type(dialog, "eSalePrice", "150");
            click(dialog, "btnRec");
            QVERIFY(!get->linePanelShown());
            click(dialog, "lbAdd1");
            type(dialog, "eArt", "Радио");
            type(dialog, "eArtNote", "с батерии");
            type(dialog, "eGetPrice", "30,5");
            type(dialog, "eSalePrice", "45");
            click(dialog, "btnRec");
            // Totals after two lines: purchase 100 + 30,5 = 130,50 and sale 150 + 45 = 195,00,
            // written with a decimal comma.
            QCOMPARE(get->lineCount(), 2);
            QCOMPARE(child<QLineEdit>(dialog, "eGetSum")->text(), QString("130,50"));
            QCOMPARE(child<QLineEdit>(dialog, "eSaleSum")->text(), QString("195,00"));
            // Editing a line takes its prices out first.
            child<QTableView>(dialog, "grMem")->selectRow(1);
            click(dialog, "lbAdd");
            type(dialog, "eGetPrice", "35");
            click(dialog, "btnRec");
            QCOMPARE(child<QLineEdit>(dialog, "eGetSum")->text(), QString("135,00"));

            child<QCheckBox>(dialog, "chkPay")->setChecked(true);
            // The print box is checked at this point, which is why storing the intake later
            // produces exactly one contract preview.
            QVERIFY(child<QCheckBox>(dialog, "chkPrn")->isChecked());
            // The ten-digit personal number check fails on "750101". Focus goes back to eEGN and
            // nothing is written.
            click(dialog, "btnOk"); // the personal number is short
            QCOMPARE(dialog.focusWidget(), child<QLineEdit>(dialog, "eEGN"));
            QCOMPARE(count(*w.db, "SELECT count(*) FROM sndhand"), 0);
            type(dialog, "eEGN", "7501011234");
            click(dialog, "btnOk");
        }();
        return dialog.result();
    });
    child<QAction>(window, "mnGet")->trigger();

    // The four errors come in the order the refused steps happened, each with the same caption and
    // error icon.
    QCOMPARE(w.env.responder().texts(),
             (QStringList{"Въведете уред", "Въведете коректна изкупна цена",
                          "Въведете по-голяма цена от изкупната", "Въведете коректен ЕГН"}));
    for (const auto& m : messages) {
        QCOMPARE(m.caption, QString("Грешка"));
        QCOMPARE(m.icon, ui::MessageIcon::Error);
    }
    // Both lines are stored under contract 1, marked paid because chkPay was checked.
    QCOMPARE(count(*w.db, "SELECT count(*) FROM sndhand WHERE DogNo = 1 AND payed = true AND "
                          "DlvNames = 'Иван Петров Иванов'"),
             2);
    // Paying the consignor at intake writes one cash entry of minus the purchase total, -135.
    QCOMPARE(count(*w.db, "SELECT count(*) FROM kasa WHERE Suma = -135"), 1);
    QCOMPARE(w.previews, 1); // the contract, once it was stored
    // The register shows the new articles, the first one focused.
    QCOMPARE(window.rowCount(), 2);
    QCOMPARE(loadArticle(*w.db, *window.currentArticleId())->article, QString("Телевизор"));
}

void TestConsignmentWindow::leavingTheIntakeWithLinesAsksFirst() {
    Workshop w;
    TfrmGet dialog(*w.db, w.session);
    dialog.show();
    // With nothing typed, cancelling closes the dialog at once without a question.
    click(dialog, "btnCancel"); // nothing typed: leaves without a question
    QVERIFY(!dialog.isVisible());
    QVERIFY(w.env.responder().questions.isEmpty());

    dialog.show();
    click(dialog, "lbAdd1");
    // While the line panel is open the dialog ignores reject, so Escape cannot drop a half-typed
    // line.
    dialog.reject(); // refused while a line is being typed
    QVERIFY(dialog.isVisible());
    type(dialog, "eArt", "Радио");
    type(dialog, "eGetPrice", "10");
    type(dialog, "eSalePrice", "20");
    click(dialog, "btnRec");
    // The queue is first in, first out. The false is taken by the question that btnCancel asks, so
    // the dialog stays open; the true is left for a later question.
    w.env.responder().answers.enqueue(false);
    w.env.responder().answers.enqueue(true);
    click(dialog, "btnCancel");
    QVERIFY(dialog.isVisible());
    QCOMPARE(w.env.responder().questions, QStringList{exitQuestion()});
    QCOMPARE(w.env.responder().questionCaptions, QStringList{"Изход"});
    dialog.close();
    QVERIFY(!dialog.isVisible());
    // No article was stored, since the intake was never confirmed.
    QCOMPARE(count(*w.db, "SELECT count(*) FROM sndhand"), 0);
}

void TestConsignmentWindow::operationsFollowTheFocusedArticle_data() {
    // Each row gives an article state and the operation items expected to be enabled, written in
    // the fixed order in which the test below collects them. The joined string must match that
    // order exactly.
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("enabled"); // the operation items that are
    QTest::newRow("in stock, unpaid") << "unpaid"
                                      << "mnPay mnBack mnSale mnPrices mnPrint";
    QTest::newRow("in stock, paid") << "paid"
                                    << "mnSale mnPrices mnPrint";
    QTest::newRow("sold, unpaid") << "sold"
                                  << "mnPay mnAnul mnPrint mnPrnSale";
    QTest::newRow("sold, then cancelled") << "cancelled"
                                          << "mnPay mnBack mnSale mnPrices mnPrint "
                                             "mnPrnSale";
    QTest::newRow("given back") << "given back"
                                << "mnPrint";
}

void TestConsignmentWindow::operationsFollowTheFocusedArticle() {
    QFETCH(QString, state);
    QFETCH(QString, enabled);
    Workshop w;
    // The article costs 80 and sells for 100. It is paid at intake only in the "paid" row.
    const auto ids = w.takeIn({{"Телевизор", {}, 80, 100}}, state == "paid");
    if (state == "sold" || state == "cancelled")
        w.sell({{ids[0], 100}});
    if (state == "cancelled")
        QVERIFY(cancelSale(*w.db, ids[0], 1).done);
    if (state == "given back")
        QVERIFY(!giveBack(*w.db, ids[0]));
    TfrmSndHand window(*w.db, w.session);
    // The TakenIn view lists articles in every state, so sold and given-back articles can still be
    // selected.
    showView(window, View::TakenIn);
    QVERIFY(window.selectArticle(ids[0]));
    QStringList on;
    for (const char* item :
         {"mnPay", "mnBack", "mnSale", "mnPrices", "mnAnul", "mnPrint", "mnPrnSale"})
        if (::enabled(window, item))
            on << item;
    QCOMPARE(on.join(' '), enabled);
    QVERIFY(child<QLabel>(window, "lbCaption")
                ->text()
                .startsWith("Автосервиз Бренвик - Приети уреди за периода "));

    // An empty list offers none of them.
    showView(window, View::PaidIn);
    // A date range in 2000 leaves the PaidIn list empty, and clicking btnRefresh applies it. Every
    // operation is then disabled, and so are the list items TBItem1 and TBItem2.
    child<QDateEdit>(window, "FromDate")->setDate(QDate(2000, 1, 1));
    child<QDateEdit>(window, "ToDate")->setDate(QDate(2000, 1, 2));
    click(window, "btnRefresh");
    QCOMPARE(window.rowCount(), 0);
    for (const char* item : {"mnPay", "mnBack", "mnSale", "mnPrices", "mnAnul", "mnPrint",
                             "mnPrnSale", "TBItem1", "TBItem2"})
        QVERIFY2(!::enabled(window, item), item);
}

void TestConsignmentWindow::saleThroughTheSaleWindow() {
    Workshop w;
    const auto ids = w.takeIn({{"Телевизор", {}, 80, 100}, {"Радио", {}, 30, 50}});
    TfrmSndHand window(*w.db, w.session);
    window.show();
    QVERIFY(window.selectArticle(ids[0]));
    // The sale window is not modal. It opens holding the focused article, and while it is open the
    // register disables its filter and shows pMess.
    child<QAction>(window, "mnSale")->trigger();
    TfrmSale2nd* sale = window.saleWindow();
    QVERIFY(sale && sale->isVisible());
    QCOMPARE(sale->articles(), QList<qint64>{ids[0]});
    QVERIFY(!child<QFrame>(window, "pFilter")->isEnabled());
    QVERIFY(child<QLabel>(window, "pMess")->isVisible());
    // The register stays open while the sale is.
    window.reject();
    QVERIFY(window.isVisible());

    // A double click adds an article, once.
    QTableView* grid = window.grid();
    QVERIFY(window.selectArticle(ids[1]));
    const QRect cell = grid->visualRect(grid->currentIndex());
    // The second double click on the same article does not add it again.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(sale->articles(), (QList<qint64>{ids[0], ids[1]}));

    // The sale total is 100 + 50 = 150, so a discount of 200 gives -50,00. On btnOk the discount
    // is reset to 0,00 and the sale is not stored.
    type(*sale, "eDown", "200");
    QCOMPARE(child<QLineEdit>(*sale, "eSuma")->text(), QString("-50,00"));
    child<QCheckBox>(*sale, "chkPrn")->setChecked(false);
    click(*sale, "btnOk"); // more discount than the sale: the discount goes
    QCOMPARE(child<QLineEdit>(*sale, "eDown")->text(), QString("0,00"));
    type(*sale, "eDown", "10");
    // 150 - 10 = 140,00, which becomes the single cash entry of 140 once the sale is stored.
    QCOMPARE(child<QLineEdit>(*sale, "eSuma")->text(), QString("140,00"));
    click(*sale, "btnOk"); // no buyer yet
    QCOMPARE(sale->focusWidget(), child<QLineEdit>(*sale, "eNames"));
    type(*sale, "eNames", "Георги Колев");
    click(*sale, "btnOk"); // no address yet
    QCOMPARE(sale->focusWidget(), child<QLineEdit>(*sale, "eAdres"));
    // A missing buyer name or address only moves the focus to that field. It writes nothing and
    // shows no message.
    QCOMPARE(count(*w.db, "SELECT count(*) FROM sndhand WHERE saled = true"), 0);
    QVERIFY(w.env.responder().messages.isEmpty());
    type(*sale, "eAdres", "Пловдив");
    type(*sale, "eSaleInfo", "гаранция");
    click(*sale, "btnOk");

    QVERIFY(!sale->isVisible());
    // Both articles share sale contract 1, the buyer and the sale info.
    QCOMPARE(count(*w.db, "SELECT count(*) FROM sndhand WHERE saled = true AND saleDog = 1 AND "
                          "clientNames = 'Георги Колев' AND saleInfo = 'гаранция'"),
             2);
    QCOMPARE(count(*w.db, "SELECT count(*) FROM kasa WHERE Suma = 140"), 1);
    QVERIFY(child<QFrame>(window, "pFilter")->isEnabled());
    QVERIFY(!child<QLabel>(window, "pMess")->isVisible());
    // After the sale the register is enabled again, and with no unsold article left its list is
    // empty.
    QCOMPARE(window.rowCount(), 0); // nothing left unsold

    // Giving a sale up with lines asks first.
    const auto more = w.takeIn({{"Лампа", {}, 5, 9}});
    showView(window, View::InStock);
    QVERIFY(window.selectArticle(more[0]));
    child<QAction>(window, "mnSale")->trigger();
    // The answer is queued before the click because the question is asked during the click.
    w.env.responder().answers.enqueue(true);
    click(*sale, "btnCancel");
    QCOMPARE(w.env.responder().questions, QStringList{exitQuestion()});
    QCOMPARE(w.env.responder().questionCaptions, QStringList{"Изход"});
    QVERIFY(!sale->isVisible());
    QVERIFY(child<QFrame>(window, "pFilter")->isEnabled());
}

void TestConsignmentWindow::saleRefusedWhenAnotherWorkstationSoldFirst() {
    Workshop w;
    const auto ids = w.takeIn({{"Телевизор", {}, 80, 100}});
    TfrmSndHand window(*w.db, w.session);
    window.show();
    // No article is selected here; the sale takes the row the register focused when it was shown.
    child<QAction>(window, "mnSale")->trigger();
    TfrmSale2nd* sale = window.saleWindow();
    type(*sale, "eNames", "Георги Колев");
    type(*sale, "eAdres", "Пловдив");
    child<QCheckBox>(*sale, "chkPrn")->setChecked(false);

    auto other = w.env.otherWorkstation();
    // A second database connection stands for another workstation; its sale is made under 2 in
    // place of the register's 1.
    QVERIFY(sellArticles(*other, {{{ids[0], 100}}, {"Друг купувач", "Варна", {}}, {}, 0, 2}).done);
    click(*sale, "btnOk");
    // The refused sale shows one error naming the article as already sold. It leaves the sale
    // window open and writes nothing of its own: the one kasa row and the one sndSales row belong
    // to the other workstation's sale.
    QCOMPARE(w.env.responder().messages.size(), 1);
    QVERIFY2(w.env.responder().messages[0].text.contains("вече е продаден"),
             qPrintable(w.env.responder().messages[0].text));
    QVERIFY(sale->isVisible()); // the user sees the line and takes it out
    QCOMPARE(count(*w.db, "SELECT count(*) FROM kasa"), 1);
    QCOMPARE(count(*w.db, "SELECT count(*) FROM sndSales"), 1);
    QCOMPARE(count(*w.db, "SELECT count(*) FROM sndhand WHERE clientNames = 'Друг купувач'"), 1);
}

void TestConsignmentWindow::cancellingAndGivingBackAskFirst() {
    Workshop w;
    const auto ids = w.takeIn({{"Телевизор", {}, 80, 100}, {"Радио", {}, 30, 50}});
    w.sell({{ids[0], 100}});
    TfrmSndHand window(*w.db, w.session);
    showView(window, View::TakenIn);
    auto& r = w.env.responder();

    QVERIFY(window.selectArticle(ids[0]));
    // A refused question leaves the article sold. The accepted one reverses the 100 sale with a
    // cash entry of -100, keeps the focus on the article and disables mnAnul.
    r.answers.enqueue(false);
    child<QAction>(window, "mnAnul")->trigger();
    QCOMPARE(r.questions.last(),
             QString("Продажбата ще бъде анулирана!\nЖелаете ли да продължите?"));
    QCOMPARE(r.questionCaptions.last(), QString("Анулиране"));
    QVERIFY(loadArticle(*w.db, ids[0])->sold);
    r.answers.enqueue(true);
    child<QAction>(window, "mnAnul")->trigger();
    QVERIFY(!loadArticle(*w.db, ids[0])->sold);
    QCOMPARE(count(*w.db, "SELECT count(*) FROM kasa WHERE Suma = -100"), 1);
    QCOMPARE(*window.currentArticleId(), ids[0]); // still on it
    QVERIFY(!enabled(window, "mnAnul"));

    QVERIFY(window.selectArticle(ids[1]));
    r.answers.enqueue(false);
    // mnBack asks before returning an unsold article to its owner. Refusing leaves the article as
    // it was.
    child<QAction>(window, "mnBack")->trigger();
    QCOMPARE(r.questions.last(), QString("Моля потвърдете връщането на уреда."));
    QCOMPARE(r.questionCaptions.last(), QString("Връщане на уред"));
    QVERIFY(!loadArticle(*w.db, ids[1])->sold);
    r.answers.enqueue(true);
    child<QAction>(window, "mnBack")->trigger();
    QVERIFY(loadArticle(*w.db, ids[1])->givenBack());
    // Given back: no sale to cancel, even when asked.
    QVERIFY(!enabled(window, "mnAnul"));
    // Calling cancelSale directly on a given-back article changes nothing and shows no message.
    window.cancelSale();
    QVERIFY(loadArticle(*w.db, ids[1])->givenBack());
    QVERIFY(r.messages.isEmpty());
}

void TestConsignmentWindow::payingTheOwner() {
    Workshop w;
    const auto ids = w.takeIn({{"Телевизор", {}, 80, 100}, {"Радио", {}, 30, 50}});
    TfrmSndHand window(*w.db, w.session);
    QVERIFY(window.selectArticle(ids[1]));
    w.answerDialogs([&](QDialog& dialog) {
        if (!qobject_cast<TfrmPay*>(&dialog))
            return int(QDialog::Rejected);
        [&] {
            auto* price = child<QLineEdit>(dialog, "ePrice");
            // The amount offered is the purchase price the article was taken in at, 30.
            QCOMPARE(price->text(), QString("30,00")); // what the owner is to receive
            QTest::keyClicks(price, "abc");            // no letters in an amount
            QCOMPARE(price->text().contains('a'), false);
            // A refused amount is reset to 30,00. 0 fails the positive check, and 50,01 exceeds
            // the sale price of 50,00, which the second error quotes.
            type(dialog, "ePrice", "0");
            click(dialog, "btnOk");
            QCOMPARE(price->text(), QString("30,00")); // put back
            type(dialog, "ePrice", "50,01");
            click(dialog, "btnOk");
            QCOMPARE(price->text(), QString("30,00"));
            type(dialog, "ePrice", "28");
            click(dialog, "btnOk");
        }();
        return dialog.result();
    });
    child<QAction>(window, "mnPay")->trigger();
    QCOMPARE(w.env.responder().texts(),
             (QStringList{"Въведете положителна цена!",
                          "Сумата за изплащане не може да е по-голяма от продажната цена на уреда "
                          "(50,00 лв.)!"}));
    QCOMPARE(w.env.responder().messages[0].caption, QString("Грешка"));
    const Article paid = *loadArticle(*w.db, ids[1]);
    // The accepted 28 becomes the consignor price and a cash entry of -28. mnPay is then disabled,
    // because the article is paid.
    QVERIFY(paid.paid);
    QCOMPARE(paid.consignorPrice, 28.0);
    QCOMPARE(count(*w.db, "SELECT count(*) FROM kasa WHERE Suma = -28"), 1);
    QCOMPARE(*window.currentArticleId(), ids[1]);
    QVERIFY(!enabled(window, "mnPay"));
}

void TestConsignmentWindow::pricesOfAPaidArticleAskBeforeGoingBelow() {
    Workshop w;
    const auto ids = w.takeIn({{"Телевизор", {}, 80, 100}}, true);
    TfrmSndHand window(*w.db, w.session);
    QVERIFY(window.selectArticle(ids[0]));
    auto& r = w.env.responder();
    w.answerDialogs([&](QDialog& dialog) {
        if (!qobject_cast<TfrmChPrices*>(&dialog))
            return int(QDialog::Rejected);
        [&] {
            // The article was paid at intake, so its purchase price cannot be changed here.
            QVERIFY(!child<QLineEdit>(dialog, "eDlvPrice")->isEnabled());
            // 70 is below the purchase price of 80, so btnOk asks. Refusing resets the field to
            // 100,00. Accepting stores 70 and leaves the purchase price at 80, which is why the
            // same question appears twice.
            type(dialog, "eSalePrice", "70");
            r.answers.enqueue(false);
            click(dialog, "btnOk");
            QCOMPARE(child<QLineEdit>(dialog, "eSalePrice")->text(), QString("100,00"));
            type(dialog, "eSalePrice", "70");
            r.answers.enqueue(true);
            click(dialog, "btnOk");
        }();
        return dialog.result();
    });
    child<QAction>(window, "mnPrices")->trigger();
    // Two blanks before "е", as the question has always read.
    QCOMPARE(r.questions, (QStringList(2, "Продажната цена  е по-малка от изкупната!\nЖелаете ли "
                                          "да продължите?")));
    QCOMPARE(r.questionCaptions.first(), QString("Съобщение"));
    QCOMPARE(loadArticle(*w.db, ids[0])->salePrice, 70.0);
    QCOMPARE(loadArticle(*w.db, ids[0])->consignorPrice, 80.0);
}

void TestConsignmentWindow::searchFromTheFindDialog() {
    Workshop w;
    const auto first = w.takeIn({{"Телевизор Sony", {}, 80, 100}, {"Радио", {}, 30, 50}});
    const auto second = w.takeIn({{"Телевизор LG", {}, 90, 120}});
    TfrmSndHand window(*w.db, w.session);
    window.show();
    // The find dialog is not modal. While it is open the register disables its view combo and
    // mnGet.
    child<QAction>(window, "mnFind")->trigger();
    TfrmFind* find = window.findDialog();
    QVERIFY(find && find->isVisible());
    QVERIFY(!child<QComboBox>(window, "cmbFilter")->isEnabled());
    QVERIFY(!enabled(window, "mnGet"));

    // Lower-case "телевизор" finds both articles whose names start with a capital, so two rows are
    // listed. qStr shows the condition with * wildcards.
    type(*find, "eText", "телевизор");
    click(*find, "btnFind");
    QCOMPARE(window.rowCount(), 2);
    QCOMPARE(window.caption(), QString("Автосервиз Бренвик - Уред съдържа \"телевизор\""));
    QCOMPARE(child<QLineEdit>(window, "qStr")->text(), QString("art like '*телевизор*'"));

    // Searching by contract disables the match combo and accepts digits only, so "2x" becomes "2".
    // That finds the one article from the second takeIn, which is contract 2.
    child<QComboBox>(*find, "cmbField")->setCurrentIndex(int(SearchField::Contract));
    QVERIFY(!child<QComboBox>(*find, "cmbMatch")->isEnabled());
    type(*find, "eText", "2x");
    QCOMPARE(child<QLineEdit>(*find, "eText")->text(), QString("2"));
    click(*find, "btnFind");
    QCOMPARE(window.rowCount(), 1);
    QCOMPARE(*window.currentArticleId(), second[0]);

    // With the query panel open the search waits for bExec.
    child<QAction>(window, "Action1")->trigger();
    child<QComboBox>(*find, "cmbField")->setCurrentIndex(int(SearchField::Article));
    type(*find, "eText", "радио");
    click(*find, "btnFind");
    QCOMPARE(window.rowCount(), 1);
    click(window, "bExec");
    QCOMPARE(*window.currentArticleId(), first[1]);

    // Closing the find dialog restores the view combo, mnGet and the unchecked mnFind, and lists
    // the view's three articles again.
    find->close();
    QVERIFY(child<QComboBox>(window, "cmbFilter")->isEnabled());
    QVERIFY(enabled(window, "mnGet"));
    QVERIFY(!child<QAction>(window, "mnFind")->isChecked());
    QCOMPARE(window.rowCount(), 3); // the view again
}

void TestConsignmentWindow::contractsPrintFromTheRegister() {
    Workshop w;
    const auto ids = w.takeIn({{"Телевизор", {}, 80, 100}, {"Радио", {}, 30, 50}});
    w.sell({{ids[0], 100}});
    TfrmSndHand window(*w.db, w.session);
    showView(window, View::TakenIn);
    w.answerDialogs({});
    QVERIFY(window.selectArticle(ids[1]));
    // The article is unsold, so mnPrnSale is disabled; mnPrint still previews its intake contract.
    QVERIFY(!enabled(window, "mnPrnSale"));
    child<QAction>(window, "mnPrint")->trigger();
    QCOMPARE(w.previews, 1);
    QVERIFY(window.selectArticle(ids[0]));
    child<QAction>(window, "mnPrnSale")->trigger();
    QCOMPARE(w.previews, 2);
    QVERIFY(w.env.responder().messages.isEmpty());

    // Without the sale contract template no preview opens, the count stays at 2 and one error is
    // shown.
    QFile::remove(shell::templateFolder(*w.db) + "salecontract.html");
    child<QAction>(window, "mnPrnSale")->trigger();
    QCOMPARE(w.previews, 2);
    QCOMPARE(w.env.responder().texts(),
             QStringList{"Не е намерен RTF-файла с договора за продажба."});

    // The list itself prints and exports under its caption and name.
    child<QAction>(window, "TBItem2")->trigger();
    QCOMPARE(w.env.responder().proposedPaths.size(), 1);
    QVERIFY(w.env.responder().proposedPaths[0].endsWith("snd_hand.xlsx"));
}

void TestConsignmentWindow::theFirstUserCorrectsTexts() {
    Workshop w;
    const auto ids = w.takeIn({{"Телевизор", {}, 80, 100}});
    {
        // A session with all rights but id 2 still gets no mnEditPr and a read-only dbArt, so text
        // editing depends on the session and not on the rights given here.
        shell::Session clerk = builders::session(*w.db, builders::allRights(), {.id = 2});
        TfrmSndHand window(*w.db, clerk);
        QVERIFY(!child<QAction>(window, "mnEditPr")->isVisible());
        QVERIFY(child<QLineEdit>(window, "dbArt")->isReadOnly());
    }
    TfrmSndHand window(*w.db, w.session);
    window.show();
    QVERIFY(window.selectArticle(ids[0]));
    auto* art = child<QLineEdit>(window, "dbArt");
    QVERIFY(art->isReadOnly());
    child<QAction>(window, "mnEditPr")->trigger();
    QVERIFY(!art->isReadOnly());
    // Even in edit mode dbClientNames stays read-only.
    QVERIFY(child<QLineEdit>(window, "dbClientNames")->isReadOnly()); // tells a sale from a return
    art->setText("Телевизор Sony");
    // The edit is stored when editingFinished fires, and the test emits that signal itself.
    Q_EMIT art->editingFinished();
    QCOMPARE(loadArticle(*w.db, ids[0])->article, QString("Телевизор Sony"));
    auto* egn = child<QLineEdit>(window, "dbDlvEGN");
    // A three-digit personal number is refused with the same error as at intake. The field and the
    // stored value both keep the old number.
    egn->setText("123");
    Q_EMIT egn->editingFinished();
    QCOMPARE(w.env.responder().texts(), QStringList{"Въведете коректен ЕГН"});
    QCOMPARE(egn->text(), QString("7501011234"));
    QCOMPARE(loadArticle(*w.db, ids[0])->consignor.personalNo, QString("7501011234"));
}

void TestConsignmentWindow::theCommandOpensTheRegisterAtTheMainWindowsSize() {
    // The help topic for the register must exist.
    QVERIFY(shell::hasHelpTopic("СтокиВтораРъка"));
    Workshop w;
    QWidget main;
    main.resize(1200, 800);
    QString opened;
    QSize size;
    // The runner records the dialog's name and size at the moment it would be run modally, then
    // rejects it so the test goes on.
    w.env.responder().modalRunner = [&](QDialog& dialog) {
        opened = dialog.objectName();
        size = dialog.size();
        return int(QDialog::Rejected);
    };
    // openConsignment opens TfrmSndHand as a modal dialog sized to its parent, 1200 by 800 here.
    openConsignment(&main, *w.db, w.session);
    QCOMPARE(opened, QString("TfrmSndHand"));
    QCOMPARE(size, QSize(1200, 800));
}

// QTEST_MAIN creates the application and runs the slots. The moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestConsignmentWindow)
#include "test_consignment_window.moc"
