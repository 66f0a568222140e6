/*
 * Drives the main window TsrMain against a test environment whose responder records messages,
 * questions, answers and dialogs instead of showing them. The tests check that rights presets,
 * open windows and stored settings decide which commands run. A command counts as run when the
 * window emits commandRan exactly once. Actions are triggered by object name, and panel links by
 * emitting the panel label's linkActivated. Modal dialogs are handled in one of three ways:
 * recorded and rejected by the runner that quiet installs, rejected by polling in RejectModals, or
 * handed once to a callback by onNextModal.
 */
#include "app/main_window.h"
#include "sales/counter_sale_window.h"
#include "shell/business_settings.h"
#include "shell/help_window.h"
#include "shell/login_dialog.h"
#include "shell/open_windows.h"
#include "shell/own_data.h"
#include "shell/session.h"
#include "shell/user_settings.h"
#include "shell/workstation_presence.h"
#include "store/database.h"
#include "store/rights.h"
#include "support/builders.h"
#include "support/test_environment.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

using testing::TestEnvironment;

namespace {

QString rightsOfLevel(int level) {
    // Gives the rights text of a preset level; the tests use levels 0, 1 and 2.
    return *store::rightsPresetForLevel(level);
}

// The workstation is named: unfinished sales are told apart by it.
shell::Session sessionWith(const QString& rights, const QString& name = "Иван Петров") {
    // station-A is what the unfinished-sale and presence tests compare against station-B.
    return builders::session(rights, {.nick = "ivan", .name = name, .workstation = "station-A"});
}

shell::OwnData someOwnData() {
    // Tests that store these before building the window keep the own-data dialog from being
    // demanded at the first showing.
    return {"Фирма ООД", "1234567890",  "123456789",    "София",
            "Иван",      "Сервиз Иван", "София, ул. 1", "02 111"};
}

// Runs the action with the control's name and tells whether its command ran.
bool trigger(TsrMain& window, const QString& actionName) {
    // A wrong action name aborts the whole test binary, not just the current test.
    auto* action = window.findChild<QAction*>(actionName);
    if (!action)
        qFatal("no action %s", qPrintable(actionName));
    QSignalSpy ran(&window, &TsrMain::commandRan);
    action->trigger();
    // Any count other than one, including a refused command, gives false.
    return ran.count() == 1;
}

bool clickLink(TsrMain& window, const QString& link, QString* handler = nullptr) {
    QSignalSpy ran(&window, &TsrMain::commandRan);
    // Emitting the signal directly skips clicking rich text, so any string can be tried, even one
    // no link holds.
    emit window.findChild<QLabel*>("AdvPanel1")->linkActivated(link);
    if (handler && ran.count() == 1)
        *handler = ran.at(0).at(0).toString();
    return ran.count() == 1;
}

// Acts on the next modal dialog as soon as it is shown.
void onNextModal(std::function<void(QWidget*)> act) {
    // Polls because a modal dialog's exec blocks the caller; the timer fires inside that nested
    // event loop and acts on the first modal widget it finds.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            // deleteLater rather than delete, because this lambda runs inside the timer's own
            // timeout.
            timer->deleteLater();
            act(modal);
        }
    });
    timer->start();
}

// Records which windows the commands open instead of running their modal loops.
std::shared_ptr<QStringList> quiet(TestEnvironment& env) {
    auto opened = std::make_shared<QStringList>();
    // Records each dialog's object name and returns Rejected at once, so no dialog enters an event
    // loop. The shared list outlives the call, so the test can read it afterwards.
    env.responder().modalRunner = [opened](QDialog& dialog) {
        *opened << dialog.objectName();
        return int(QDialog::Rejected);
    };
    return opened;
}

// Rejects every modal dialog that a command opens on its own while this lives, so that a
// command can be run to its end without a user.
class RejectModals {
public:
    RejectModals() {
        timer_.setInterval(20);
        // Unlike onNextModal, this keeps rejecting every 20 ms for as long as the object lives. A
        // modal widget that is not a QDialog is left alone.
        QObject::connect(&timer_, &QTimer::timeout, [] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        timer_.start();
    }

private:
    // Held by value, so polling stops when the object leaves scope.
    QTimer timer_;
};

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void captionAndUser();
    void presetsGovernTheCommands_data();
    void presetsGovernTheCommands();
    void cashBookLinkIsForEveryoneTheMenuNeedsItsRight();
    void templatesAreEditedByWhoeverMayChangeTheSettings();
    void panelLinksMatchOnlyExactly_data();
    void panelLinksMatchOnlyExactly();
    void openCounterSaleBlocksTheWarehouseAndOrderCommands_data();
    void openCounterSaleBlocksTheWarehouseAndOrderCommands();
    void counterSaleWaitsForTheSalaryWindows();
    void salaryWindowHoldsItsMenusUntilClosed_data();
    void salaryWindowHoldsItsMenusUntilClosed();
    void everyCommandIsPresent();
    void emptyRegistersAreReported_data();
    void emptyRegistersAreReported();
    void deliveryWithoutSuppliersOffersThem();
    void closingAsksUnlessTheStartFailed();
    void maintenancePanelOpensOnlyWithTheCode();
    void firstShowingDemandsOwnDataAndMarksTheFirstStart();
    void firstShowingReportsAnUnfinishedSaleOfThisWorkstation();
    void aboutBoxShowsTheVersion();
    void missingPresentationSaysWhereItWasLookedFor();
    void employeesRegisterRefreshesTheUsersName();
    void rateRegisterOpensFromTheMenu();
    void ownWarehouseCommandsWaitForIt_data();
    void ownWarehouseCommandsWaitForIt();
    void settingsSwitchTheDatabaseWithoutANewLogin();
    void theMainWindowComesToTheFrontAfterTheLogin();
    void aRunningWorkstationKeepsItsMarkUntilItsExit();
    void aFileOtherWorkstationsUseRecommendsAServer();
};

void TestMainWindow::captionAndUser() {
    TestEnvironment env;
    auto db = env.newDatabase();
    shell::Session session = sessionWith(rightsOfLevel(2));
    TsrMain window(*db, session);
    QCOMPARE(window.windowTitle(), QString("Управление на автосервиз - версия 1.00"));
    QCOMPARE(window.userStatusText(), QString("Потребител: Иван Петров"));
    QVERIFY(window.findChild<QStatusBar*>("StatusBar1"));
}

void TestMainWindow::presetsGovernTheCommands_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("runs");
    // Each row pairs a preset level with an action and whether its command may run under that
    // preset.
    QTest::newRow("L1 order report (20)") << 1 << "bOt" << true;
    QTest::newRow("L1 salaries (42)") << 1 << "mnPayment" << false;
    QTest::newRow("L1 order payment (21)") << 1 << "bPay" << true;
    QTest::newRow("L2 counter sale (14)") << 2 << "btSaleParts" << true;
    QTest::newRow("L2 new order (17)") << 2 << "btPor" << true;
    QTest::newRow("L2 order payment (21)") << 2 << "bPay" << false;
    QTest::newRow("L2 order report (20)") << 2 << "bOt" << false;
    QTest::newRow("L2 own data (10)") << 2 << "mnMyInfo" << false;
    QTest::newRow("L0 salaries (42)") << 0 << "mnPayment" << true;
    QTest::newRow("L2 order register (none)") << 2 << "mnPor" << true;
}

void TestMainWindow::presetsGovernTheCommands() {
    QFETCH(int, level);
    QFETCH(QString, action);
    QFETCH(bool, runs);
    TestEnvironment env;
    auto db = env.newDatabase();
    shell::Session session = sessionWith(rightsOfLevel(level));
    TsrMain window(*db, session);
    // The returned list is not needed here. quiet only keeps runner dialogs from blocking, and
    // RejectModals closes dialogs the commands run on their own.
    quiet(env);
    RejectModals closer;
    QCOMPARE(trigger(window, action), runs);
    // A refused command says nothing.
    QVERIFY(env.responder().messages.isEmpty());
}

void TestMainWindow::templatesAreEditedByWhoeverMayChangeTheSettings() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const auto opened = quiet(env);
    shell::Session receptionist = sessionWith(rightsOfLevel(2));
    TsrMain refused(*db, receptionist);
    // Level 2 is refused, and only the level 0 window opens the templates dialog.
    QVERIFY(!trigger(refused, "mnTemplates"));
    shell::Session administrator = sessionWith(rightsOfLevel(0));
    TsrMain window(*db, administrator);
    QVERIFY(trigger(window, "mnTemplates"));
    QCOMPARE(*opened, QStringList{"TfrmTemplates"});
}

void TestMainWindow::cashBookLinkIsForEveryoneTheMenuNeedsItsRight() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const auto opened = quiet(env);
    shell::Session level2 = sessionWith(rightsOfLevel(2));
    TsrMain window(*db, level2);
    QString handler;
    // For level 2 the link runs while the menu item is refused, so only the link adds to the
    // opened list.
    QVERIFY(clickLink(window, "kasa", &handler));
    QCOMPARE(handler, QString("bKasaClick"));
    QCOMPARE(*opened, QStringList{"TsrKasa"});
    QVERIFY(!trigger(window, "mnKasa"));
    QCOMPARE(opened->size(), 1);

    shell::Session level1 = sessionWith(rightsOfLevel(1));
    TsrMain other(*db, level1);
    QVERIFY(trigger(other, "mnKasa"));
    QVERIFY(clickLink(other, "kasa"));
    // Three openings: the level 2 link, then the level 1 menu item and the level 1 link.
    QCOMPARE(*opened, (QStringList{"TsrKasa", "TsrKasa", "TsrKasa"}));
}

void TestMainWindow::panelLinksMatchOnlyExactly_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("handler"); // empty: nothing runs
    const std::pair<const char*, const char*> links[] = {
        {"dost", "btInpPartsClick"}, {"sale", "btSalePartsClick"}, {"saleCl", "mnPackSalesClick"},
        {"nal", "mnPartsClick"},     {"new_por", "btPorClick"},    {"ot_por", "bOtClick"},
        {"pay_por", "bPayClick"},    {"parts_por", "bPPorClick"},  {"spr_por", "mnPorClick"},
        {"gtp", "bGtpClick"},        {"shorts", "bUslClick"},      {"home", "bAdrClick"},
        {"razh", "btRazhClick"},     {"prih", "bPrihClick"},       {"kasa", "bKasaClick"},
    };
    for (const auto& [link, handler] : links)
        QTest::newRow(link) << QString(link) << QString(handler);
    // A different case, a trailing blank and the handler name itself must all run nothing, so
    // links are compared exactly.
    QTest::newRow("Dost") << "Dost"
                          << "";
    QTest::newRow("KASA") << "KASA"
                          << "";
    QTest::newRow("trailing blank") << "kasa "
                                    << "";
    QTest::newRow("handler name") << "bKasaClick"
                                  << "";
}

void TestMainWindow::panelLinksMatchOnlyExactly() {
    QFETCH(QString, link);
    QFETCH(QString, handler);
    TestEnvironment env;
    auto db = env.newDatabase();
    builders::supplier(*db, "Доставчик"); // the delivery asks nothing
    shell::Session session = sessionWith(rightsOfLevel(0));
    TsrMain window(*db, session);
    quiet(env);
    RejectModals closer;
    QString ran;
    // An empty handler column means no command runs and ran stays empty.
    QCOMPARE(clickLink(window, link, &ran), !handler.isEmpty());
    QCOMPARE(ran, handler);
}

void TestMainWindow::openCounterSaleBlocksTheWarehouseAndOrderCommands_data() {
    QTest::addColumn<QString>("handler");
    QTest::addColumn<bool>("blocked");
    for (const char* h : {"mnPartsClick", "btPartsClick", "btInpPartsClick", "mnPorClick",
                          "bOtClick", "bPayClick", "bPPorClick"})
        QTest::newRow(h) << QString(h) << true;
    QTest::newRow("new order") << "btPorClick" << false;
    QTest::newRow("cash book") << "bKasaClick" << false;
}

void TestMainWindow::openCounterSaleBlocksTheWarehouseAndOrderCommands() {
    QFETCH(QString, handler);
    QFETCH(bool, blocked);
    TestEnvironment env;
    auto db = env.newDatabase();
    builders::supplier(*db, "Доставчик");
    shell::Session session = sessionWith(rightsOfLevel(0));
    TsrMain window(*db, session);
    quiet(env);
    RejectModals closer;
    // Each handler runs before the sale is shown. Blocked rows are refused only while the sale is
    // visible, and every handler runs again once it is hidden.
    QVERIFY(window.runCommand(handler));
    session.setSaleVisible(true);
    QCOMPARE(window.runCommand(handler), !blocked);
    session.setSaleVisible(false);
    QVERIFY(window.runCommand(handler));
}

void TestMainWindow::counterSaleWaitsForTheSalaryWindows() {
    TestEnvironment env;
    auto db = env.newDatabase();
    shell::Session session = sessionWith(rightsOfLevel(2));
    TsrMain window(*db, session);
    // Both Sale_F2 and btSaleParts are refused while the mnZapl menu is disabled.
    QVERIFY(trigger(window, "Sale_F2"));
    window.setMenuEnabled("mnZapl", false);
    QVERIFY(!window.findChild<QMenu*>("mnZapl")->menuAction()->isEnabled());
    QVERIFY(!trigger(window, "Sale_F2"));
    QVERIFY(!trigger(window, "btSaleParts"));
    window.setMenuEnabled("mnZapl", true);
    QVERIFY(trigger(window, "btSaleParts"));
}

void TestMainWindow::salaryWindowHoldsItsMenusUntilClosed_data() {
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<QStringList>("held");
    QTest::addColumn<QStringList>("free");
    // Advances hold all four menus; deductions and the salary report hold only mnZapl and leave
    // all.mid(1) enabled.
    const QStringList all{"mnZapl", "mnArchiv", "mnPrefs", "mnClerks"};
    QTest::newRow("advances") << "mnAvansClick"
                              << "TsrPaym" << all << QStringList{};
    QTest::newRow("deductions") << "mnGlobaClick"
                                << "TsrPaym" << QStringList{"mnZapl"} << all.mid(1);
    QTest::newRow("salary report") << "mnSprPayClick"
                                   << "TsrSprZaplati" << QStringList{"mnZapl"} << all.mid(1);
}

void TestMainWindow::salaryWindowHoldsItsMenusUntilClosed() {
    QFETCH(QString, handler);
    QFETCH(QString, windowClass);
    QFETCH(QStringList, held);
    QFETCH(QStringList, free);
    TestEnvironment env;
    auto db = env.newDatabase();
    shell::Session session = sessionWith(rightsOfLevel(0));
    TsrMain window(*db, session);
    quiet(env);
    QVERIFY(window.runCommand(handler));
    QDialog* opened = nullptr;
    // The dialog is still visible after runCommand returns, so these windows do not go through the
    // runner that quiet replaced. It is found by class name among the window's children.
    for (QDialog* dialog : window.findChildren<QDialog*>()) {
        if (windowClass == QLatin1String(dialog->metaObject()->className()) && dialog->isVisible())
            opened = dialog;
    }
    QVERIFY(opened);
    for (const QString& menu : held)
        QVERIFY2(!window.isMenuEnabled(menu), qPrintable(menu));
    for (const QString& menu : free)
        QVERIFY2(window.isMenuEnabled(menu), qPrintable(menu));
    // One salary window at a time.
    QVERIFY(!window.runCommand("mnNagradaClick"));
    // Rejecting it must give back the held menus and let the next salary command run.
    opened->reject();
    for (const QString& menu : held)
        QVERIFY2(window.isMenuEnabled(menu), qPrintable(menu));
    QVERIFY(window.runCommand("mnNagradaClick"));
}

void TestMainWindow::everyCommandIsPresent() {
    TestEnvironment env;
    auto db = env.newDatabase();
    shell::Session session = sessionWith(rightsOfLevel(0));
    TsrMain window(*db, session);
    // Each action must exist by object name and have a text or a shortcut.
    const QStringList actions = {
        "btInpParts",  "mnParts",    "btParts",   "btSaleParts", "Sale_F2",     "mnPackSales",
        "btPor",       "mnPor",      "bOt",       "bPay",        "bPPor",       "bUsl",
        "mnShorts",    "TBItem6",    "TBItem13",  "bGtp",        "mnSprGtp",    "bAdr",
        "TBItem16",    "mnOtchWarr", "TBItem5",   "TBItem11",    "TBItem14",    "btRazh",
        "bPrih",       "mnKasa",     "mnPech",    "TBItem20",    "N8",          "mnClientsDebt",
        "mnDost",      "mnSales",    "TBItem18",  "TBItem19",    "mnCorespond", "mnDostav",
        "TBItem7",     "mnCars",     "TBItem17",  "TBItem12",    "mnFact",      "mnNoFact",
        "mnSprFact",   "mnClerks",   "mnPayment", "mnSprPay",    "mnAvans",     "mnGloba",
        "mnNagrada",   "mnTools",    "mnSndHand", "mnMyInfo",    "mnPrefs",     "mnVal",
        "mnTemplates", "N6",         "mnRestore", "N11",         "N13",         "TBItem4",
        "mnExit",      "Action1"};
    for (const QString& name : actions) {
        auto* action = window.findChild<QAction*>(name);
        QVERIFY2(action, qPrintable(name));
        QVERIFY2(!action->text().isEmpty() || !action->shortcut().isEmpty(), qPrintable(name));
    }
    for (const char* menu : {"mnSpr", "mnArchiv", "mnZapl"})
        QVERIFY2(window.findChild<QMenu*>(menu), menu);
}

void TestMainWindow::missingPresentationSaysWhereItWasLookedFor() {
    TestEnvironment env;
    auto db = env.newDatabase();
    shell::Session session = sessionWith(rightsOfLevel(2));
    TsrMain window(*db, session);
    const QString folder = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    // Relies on there being no presentation.doc beside the test binary. The message must name both
    // the file and that folder, in native separators.
    QVERIFY(!QFileInfo::exists(QCoreApplication::applicationDirPath() + "/presentation.doc"));
    QVERIFY(trigger(window, "TBItem4"));
    QCOMPARE(env.responder().messages.size(), 1);
    const QString text = env.responder().messages.at(0).text;
    QVERIFY2(text.contains("presentation.doc") && text.contains(folder), qPrintable(text));
}

void TestMainWindow::emptyRegistersAreReported_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("fill"); // the register to fill
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("opens"); // once the register has a row
    // fill picks what the second half adds: a supplier, or a client for both client rows.
    QTest::newRow("supplier accounts") << "N8"
                                       << "suppliers"
                                       << "Няма въведени доставчици" << QStringList{"TsrTransact"};
    QTest::newRow("client accounts")
        << "mnClientsDebt"
        << "clients"
        << "Няма въведени фирми-клиенти" << QStringList{"TsrClientsDebt"};
    QTest::newRow("unbilled payments") << "mnNoFact"
                                       << "clients"
                                       << "Няма въведени клиенти!" << QStringList{"TfrmNoFactured"};
}

void TestMainWindow::emptyRegistersAreReported() {
    QFETCH(QString, action);
    QFETCH(QString, fill);
    QFETCH(QString, message);
    QFETCH(QStringList, opens);
    TestEnvironment env;
    auto db = env.newDatabase();
    const auto opened = quiet(env);
    shell::Session session = sessionWith(rightsOfLevel(0));
    TsrMain window(*db, session);
    // With the register empty, the command still counts as run, shows one warning and opens
    // nothing.
    QVERIFY(trigger(window, action));
    QVERIFY(opened->isEmpty());
    QCOMPARE(env.responder().texts(), QStringList{message});
    QCOMPARE(env.responder().messages.at(0).caption, QString("Съобщение"));
    QCOMPARE(env.responder().messages.at(0).icon, ui::MessageIcon::Warning);
    // Cleared so the second run can be checked for no messages at all.
    env.responder().clear();
    if (fill == "suppliers")
        builders::supplier(*db, "Д");
    else
        builders::client(*db, {.name = "Ф"});
    QVERIFY(trigger(window, action));
    QVERIFY(env.responder().messages.isEmpty());
    QCOMPARE(*opened, opens);
}

void TestMainWindow::deliveryWithoutSuppliersOffersThem() {
    TestEnvironment env;
    auto db = env.newDatabase();
    shell::Session session = sessionWith(rightsOfLevel(0));
    TsrMain window(*db, session);
    const auto opened = quiet(env);
    QSignalSpy ran(&window, &TsrMain::commandRan);
    // Exactly one question is recorded, and the command counts as run even though no delivery
    // dialog opened.
    QVERIFY(window.runCommand("btInpPartsClick"));
    QCOMPARE(env.responder().questions,
             QStringList{"Няма въведени доставчици. Желаете ли да въведете доставчици?"});
    QCOMPARE(ran.count(), 1); // No: the suppliers register is not opened

    // Yes opens the suppliers register itself (not through its command) and asks again while
    // there are still none.
    env.responder().clear();
    // True answers the first question, and false answers the repeat asked after the suppliers
    // register closes still empty.
    env.responder().answers << true << false;
    window.runCommand("btInpPartsClick");
    QCOMPARE(env.responder().questions.size(), 2);
    QCOMPARE(ran.count(), 2);
    QCOMPARE(ran.at(1).at(0).toString(), QString("btInpPartsClick"));
    // The suppliers register is the only dialog recorded, so the delivery dialog itself never
    // opened.
    QCOMPARE(*opened, QStringList{"TsrDost"});
}

void TestMainWindow::closingAsksUnlessTheStartFailed() {
    TestEnvironment env;
    auto db = env.newDatabase();
    // Own data and a FirstStart date are stored first, so the only thing the responder records is
    // the closing question.
    shell::saveOwnData(*db, someOwnData());
    QSettings("Brenvik", "Motrela").setValue("FirstStart", QDate::currentDate());
    shell::Session session = sessionWith(rightsOfLevel(2));
    TsrMain window(*db, session);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();

    // No answer is queued, so the question blocks the close and the window stays up.
    QVERIFY(!window.close());
    QVERIFY(window.isVisible());
    QCOMPARE(env.responder().questions, QStringList{"Желаете ли да излезете от програмата?"});
    env.responder().answers << true;
    QVERIFY(trigger(window, "mnExit"));
    QVERIFY(!window.isVisible());

    env.responder().clear();
    window.show();
    // With setExitWithoutAsking, the same close goes through without a question, as after a failed
    // start.
    window.setExitWithoutAsking(true);
    QVERIFY(window.close());
    QVERIFY(env.responder().questions.isEmpty());
}

void TestMainWindow::maintenancePanelOpensOnlyWithTheCode() {
    TestEnvironment env;
    auto db = env.newDatabase();
    builders::order(*db, {.id = 1, .engine = "K9K"});
    shell::Session session = sessionWith(rightsOfLevel(2));
    TsrMain window(*db, session);
    window.show();
    QWidget* panel = window.findChild<QWidget*>("pHidden");
    QVERIFY(panel && !panel->isVisible());

    // Three inputs are queued: the first is refused, the cancelled one (nullopt) leaves the panel
    // hidden, and only the third opens it.
    env.responder().inputs << QString("640372057") << std::nullopt << QString("640372058");
    QVERIFY(trigger(window, "Action1"));
    QVERIFY(!panel->isVisible());
    trigger(window, "Action1");
    QVERIFY(!panel->isVisible());
    trigger(window, "Action1");
    QVERIFY(panel->isVisible());
    QVERIFY(window.findChild<QLabel*>("lbState")->text().contains(rightsOfLevel(2)));

    // Clearing the engine numbers asks first; No keeps them.
    QTest::mouseClick(panel->findChild<QPushButton*>("Button1"), Qt::LeftButton);
    QCOMPARE(env.responder().questions.size(), 1);
    // The first click had no queued answer, so the engine number stays; the true answer on the
    // second click clears it.
    QCOMPARE(db->scalar("SELECT warName FROM porychka").toString(), QString("K9K"));
    env.responder().answers << true;
    QTest::mouseClick(panel->findChild<QPushButton*>("Button1"), Qt::LeftButton);
    QCOMPARE(db->scalar("SELECT warName FROM porychka").toString(), QString());

    // The settings defaults fill in only what is missing, and the stored table is shown.
    session.settings().setNum(*db, "Taksa", 7.5);
    env.responder().clear();
    QTest::mouseClick(panel->findChild<QPushButton*>("btnDefaults"), Qt::LeftButton);
    QCOMPARE(env.responder().texts(), QStringList{"Добавени стойности по подразбиране: 4."});
    const shell::BusinessSettings stored = shell::BusinessSettings::load(*db);
    QCOMPARE(stored.serviceFee(), 7.5);
    QVERIFY(stored.has("Currency") && stored.has("FirstTimeYear"));
    QCOMPARE(window.findChild<QPlainTextEdit*>("MemoTables")->toPlainText(),
             session.settings().toText());
    QVERIFY(window.findChild<QPlainTextEdit*>("MemoTables")->toPlainText().contains("Taksa"));
    env.responder().clear();
    // A second run finds nothing missing and says so.
    QTest::mouseClick(panel->findChild<QPushButton*>("btnDefaults"), Qt::LeftButton);
    QCOMPARE(env.responder().texts(), QStringList{"Всички стойности по подразбиране са налице."});

    trigger(window, "Action1"); // hides without asking
    QVERIFY(!panel->isVisible());
    // The three queued inputs went to the first three triggers, and none was taken by the fourth.
    QVERIFY(env.responder().inputs.isEmpty());
    // Keeps any later close of the shown window from asking.
    window.setExitWithoutAsking(true);
}

void TestMainWindow::firstShowingDemandsOwnDataAndMarksTheFirstStart() {
    TestEnvironment env;
    auto db = env.newDatabase();
    shell::Session session = sessionWith(rightsOfLevel(0));
    TsrMain window(*db, session);
    const auto opened = quiet(env);
    QSignalSpy ran(&window, &TsrMain::commandRan);
    bool cancelWasDisabled = false;
    bool stayedOpen = false;
    // The own-data dialog runs its own exec, so the polling callback handles it; the runner from
    // quiet only records the settings dialog opened afterwards.
    onNextModal([&](QWidget* dialog) {
        QCOMPARE(dialog->objectName(), QString("TfrmMyInfo"));
        cancelWasDisabled = !dialog->findChild<QPushButton*>("btnCancel")->isEnabled();
        // Closing is tried while Cancel is disabled: the dialog must refuse and stay visible until
        // the data is recorded.
        dialog->close();
        stayedOpen = dialog->isVisible();
        const shell::OwnData d = someOwnData();
        const QStringList values = {d.name,           d.taxNumber,      d.bulstat,
                                    d.address,        d.representative, d.serviceName,
                                    d.serviceAddress, d.servicePhones};
        const char* names[] = {"eName", "eNDR",      "eBul",       "eAdres",
                               "eMol",  "eServName", "eServAdres", "eServPhones"};
        for (int i = 0; i < 8; ++i)
            dialog->findChild<QLineEdit*>(names[i])->setText(values[i]);
        dialog->findChild<QPushButton*>("btnRec")->click();
    });
    window.firstShowing();
    QVERIFY(cancelWasDisabled);
    QVERIFY(stayedOpen);
    QVERIFY(shell::hasOwnData(*db));
    QVERIFY(window.findChild<QLabel*>("lbIdentity")->text().contains("Сервиз Иван"));
    // The settings are opened once at the user's first start, and the date is kept.
    QCOMPARE(ran.count(), 1);
    QCOMPARE(ran.at(0).at(0).toString(), QString("mnPrefsClick"));
    QCOMPARE(*opened, QStringList{"TsrNastr"});
    // The FirstStart value in the user settings is set to today.
    QCOMPARE(QSettings("Brenvik", "Motrela").value("FirstStart").toDate(), QDate::currentDate());
    QVERIFY(env.responder().messages.isEmpty());

    // The next start asks for neither.
    TsrMain next(*db, session);
    QSignalSpy nextRan(&next, &TsrMain::commandRan);
    next.firstShowing();
    // A second window on the same database and settings runs no command at its first showing.
    QCOMPARE(nextRan.count(), 0);
}

void TestMainWindow::firstShowingReportsAnUnfinishedSaleOfThisWorkstation() {
    TestEnvironment env;
    auto db = env.newDatabase();
    shell::saveOwnData(*db, someOwnData());
    QSettings("Brenvik", "Motrela").setValue("FirstStart", QDate::currentDate());
    // A sale left by station-B must not be reported to station-A.
    db->exec("INSERT INTO tmpSales (station, idPart, amnt) VALUES ('station-B', 1, 1)");
    shell::Session session = sessionWith(rightsOfLevel(2));
    {
        TsrMain window(*db, session);
        window.firstShowing();
        QVERIFY(env.responder().messages.isEmpty()); // another workstation's sale
    }
    const qint64 client = builders::client(*db, {.name = "Бус Експрес ЕООД"});
    const qint64 part = builders::part(*db, {.amount = 3});
    // One unfinished row for station-A, so the resumed sale must show exactly one line, for that
    // client.
    db->exec("INSERT INTO tmpSales (station, idPart, amnt, Price, idVal, idClient) "
             "VALUES ('station-A', :p, 2, 9.5, 1, :c)",
             {{"p", part}, {"c", client}});
    // After the message, the sale opens again for its client with its lines.
    QString resumedFor;
    int lines = -1;
    // The resumed sale comes through the runner, where its client label and grid are read before
    // it is rejected.
    env.responder().modalRunner = [&](QDialog& dialog) {
        resumedFor = dialog.findChild<QLabel*>("lbClient")->text();
        lines = dialog.findChild<QAbstractItemView*>("gridSale")->model()->rowCount();
        return int(QDialog::Rejected);
    };
    TsrMain window(*db, session);
    window.firstShowing();
    QCOMPARE(env.responder().texts(), QStringList{"Има незавършена продажба към клиент!"});
    QCOMPARE(env.responder().messages.at(0).caption, QString("Съобщение"));
    QCOMPARE(env.responder().messages.at(0).icon, ui::MessageIcon::Exclamation);
    QCOMPARE(resumedFor, QString("Бус Експрес ЕООД"));
    QCOMPARE(lines, 1);
}

void TestMainWindow::aboutBoxShowsTheVersion() {
    TestEnvironment env;
    auto db = env.newDatabase();
    shell::Session session = sessionWith(rightsOfLevel(2));
    TsrMain window(*db, session);
    QString shown;
    bool closeVisible = false;
    // The about box's exec really runs, so the close button is visible when the callback checks
    // it.
    onNextModal([&](QWidget* about) {
        shown = about->findChild<QLabel*>("lbVersion")->text();
        auto* close = about->findChild<QPushButton*>("btnClose");
        closeVisible = close->isVisible();
        close->click();
    });
    QVERIFY(trigger(window, "N13"));
    QCOMPARE(shown, QString("вeрсия 1.00"));
    QVERIFY(closeVisible);
}

void TestMainWindow::employeesRegisterRefreshesTheUsersName() {
    TestEnvironment env;
    auto db = env.newDatabase();
    shell::Session session = builders::session(rightsOfLevel(0));
    TsrMain window(*db, session);
    const auto opened = quiet(env);
    QCOMPARE(window.userStatusText(), QString("Потребител: Administrator"));
    // The name changes in the database behind the window; only running the employees register
    // makes the window and the session read it again.
    db->exec("UPDATE clerks SET Name = 'Главен администратор' WHERE id = 1");
    QVERIFY(trigger(window, "mnClerks"));
    QCOMPARE(*opened, QStringList{"TsrClerks"});
    QCOMPARE(window.userStatusText(), QString("Потребител: Главен администратор"));
    QCOMPARE(session.userName(), QString("Главен администратор"));
}

void TestMainWindow::rateRegisterOpensFromTheMenu() {
    TestEnvironment env;
    auto db = env.newDatabase();
    shell::Session session = sessionWith(rightsOfLevel(2));
    TsrMain window(*db, session);
    QString opened;
    // No runner is set here, so the register's own exec shows it and the callback closes it.
    onNextModal([&](QWidget* dialog) {
        opened = dialog->objectName();
        dialog->close();
    });
    QVERIFY(trigger(window, "mnVal"));
    QCOMPARE(opened, QString("TsrCourse"));
}

void TestMainWindow::ownWarehouseCommandsWaitForIt_data() {
    QTest::addColumn<int>("store");
    QTest::addColumn<bool>("listStored");
    QTest::addColumn<bool>("runs");
    // Store 0 runs the three warehouse commands. Store 2 with a stored list of external databases
    // refuses them, and store 2 without a list runs them.
    QTest::newRow("own warehouse") << 0 << false << true;
    QTest::newRow("external warehouses") << 2 << true << false;
    QTest::newRow("external without a list") << 2 << false << true;
}

void TestMainWindow::ownWarehouseCommandsWaitForIt() {
    QFETCH(int, store);
    QFETCH(bool, listStored);
    QFETCH(bool, runs);
    TestEnvironment env;
    auto db = env.newDatabase();
    builders::supplier(*db, "Доставчик");
    shell::BusinessSettings settings = shell::BusinessSettings::load(*db);
    settings.setInt(*db, "Store", store);
    if (listStored)
        shell::saveExternalDatabases(*db, {env.path("warehouse.mdb")});
    // Built with the changed settings, so the window sees the Store value set above.
    shell::Session session({1, "ivan", "Иван", rightsOfLevel(0)}, "ws", settings);
    TsrMain window(*db, session);
    quiet(env);
    RejectModals closer;
    for (const char* handler : {"btInpPartsClick", "btSalePartsClick", "mnPackSalesClick"})
        QVERIFY2(window.runCommand(handler) == runs, handler);
    if (auto* sale = window.findChild<TsrSale*>())
        sale->close();                        // the counter sale stays open beside the main window
    QVERIFY(window.runCommand("mnPorClick")); // the orders do not depend on it
}

void TestMainWindow::settingsSwitchTheDatabaseWithoutANewLogin() {
    TestEnvironment env;
    // A file database, because the switch is checked by comparing file paths.
    auto db = env.newFileDatabase();
    shell::saveOwnData(*db, someOwnData());
    QDir().mkpath(env.path("other"));
    const QString otherPath = env.path("other/Drumvel.mdz");
    {
        auto other = env.newFileDatabase("other/Drumvel.mdz");
        shell::saveOwnData(*other, someOwnData());
        builders::client(*other, {.name = "Само в другата база"});
        shell::BusinessSettings otherSettings = shell::BusinessSettings::load(*other);
        // Currency 1 in the other file is what makes mnVal visible after the switch.
        otherSettings.setInt(*other, "Currency", 1);
    }
    shell::userSettings().setValue("BaseFile", db->filePath());
    shell::Session session = builders::session(*db, rightsOfLevel(0));
    TsrMain window(*db, session);
    QVERIFY(!window.findChild<QAction*>("mnVal")->isVisible());
    // When the settings dialog runs, a file name is queued for the chooser and the database button
    // is pressed; then the dialog is accepted.
    env.responder().modalRunner = [&](QDialog& dialog) {
        if (dialog.objectName() == "TsrNastr") {
            env.responder().fileNames.enqueue(otherPath);
            dialog.findChild<QPushButton*>("eDatabaseButton")->click();
        }
        return int(QDialog::Accepted);
    };
    QVERIFY(window.runCommand("mnPrefsClick"));

    // The one connection every window holds now works on the other file, with its settings.
    QCOMPARE(QFileInfo(db->filePath()).canonicalFilePath(),
             QFileInfo(otherPath).canonicalFilePath());
    // The one client built in the other file is the only row, which shows db now reads that file.
    QCOMPARE(db->scalar("SELECT count(*) FROM firms").toInt(), 1);
    QVERIFY(session.settings().foreignCurrencies());
    QVERIFY(window.findChild<QAction*>("mnVal")->isVisible());
    QVERIFY(window.findChild<QLabel*>("pnlDatabase")->text().endsWith("Drumvel.mdz"));
    // The user name stays, so no new login took place.
    QCOMPARE(window.userStatusText(), QString("Потребител: Administrator"));
    QVERIFY(env.responder().messages.isEmpty());
}

void TestMainWindow::theMainWindowComesToTheFrontAfterTheLogin() {
    TestEnvironment env;
    auto db = env.newDatabase();
    {
        // The first login opens its help beside the dialog; both go once the user is in.
        TsrPass login(*db);
        login.show();
        QVERIFY(login.findChild<shell::HelpWindow*>());
        login.accept();
    }
    shell::saveOwnData(*db, someOwnData());
    quiet(env); // the settings a user's first start shows
    shell::Session session = sessionWith(rightsOfLevel(0));
    TsrMain window(*db, session);
    window.bringToFront();
    // Polls the event loop until the activation arrives.
    QTRY_COMPARE(QApplication::activeWindow(), &window);
    // Nothing of the login is left to come back in front when later dialogs close.
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY2(!qobject_cast<shell::HelpWindow*>(w) && !qobject_cast<TsrPass*>(w),
                 qPrintable(w->objectName()));
}

// The other workstations see this one from the login to the exit: a restore or a clearing waits
// for it.
void TestMainWindow::aRunningWorkstationKeepsItsMarkUntilItsExit() {
    TestEnvironment env;
    auto db = env.newDatabase();
    shell::saveOwnData(*db, someOwnData());
    // A second connection to the same database, queried below as station-B.
    auto other = env.otherWorkstation();
    shell::Session session = sessionWith(rightsOfLevel(0));
    QVERIFY(shell::otherWorkstationsPresent(*other, "station-B").isEmpty());
    {
        TsrMain window(*db, session);
        const auto present = shell::otherWorkstationsPresent(*other, "station-B");
        QCOMPARE(present.size(), 1);
        QCOMPARE(present.at(0).station, QString("station-A"));
        QCOMPARE(present.at(0).stationName, shell::thisComputerName());
        QVERIFY(shell::refusalWhileOthersPresent(*other, "station-B", "Възстановяването"));
        // Not in its own way.
        QVERIFY(shell::otherWorkstationsPresent(*db, "station-A").isEmpty());

        // Refreshed while it runs, so that it never goes stale.
        db->exec("UPDATE open_windows SET seenAt = :old",
                 {{"old", QDateTime::currentDateTime().addSecs(-(shell::kMarkStaleSeconds + 60))}});
        QVERIFY(shell::otherWorkstationsPresent(*other, "station-B").isEmpty());
        QVERIFY(window.presence().timer().isActive());
        QCOMPARE(window.presence().timer().interval(), shell::kMarkRefreshSeconds * 1000);
        window.presence().refresh();
        QCOMPARE(shell::otherWorkstationsPresent(*other, "station-B").size(), 1);

        window.show();
        env.responder().answers << true; // "Желаете ли да излезете от програмата?"
        // The queued answer lets the close succeed, and closing removes the mark.
        QVERIFY(window.close());
        QVERIFY(shell::otherWorkstationsPresent(*other, "station-B").isEmpty());
    }
}

void TestMainWindow::aFileOtherWorkstationsUseRecommendsAServer() {
    TestEnvironment env;
    auto db = env.newDatabase();
    shell::saveOwnData(*db, someOwnData());
    shell::Session session = sessionWith(rightsOfLevel(0));
    {
        TsrMain alone(*db, session);
        alone.show();
        QVERIFY(!alone.findChild<QLabel*>("lbServerAdvice")->isVisible());
        // Set before the scope ends, so this window goes without the closing question.
        alone.setExitWithoutAsking(true);
    }
    // Another computer started the program on the same database.
    auto other = env.otherWorkstation();
    const QDateTime now = QDateTime::currentDateTime();
    // Marks the program window open for station-B, under the computer name the advice must quote.
    shell::markWindowOpen(*other, shell::kProgramWindow, {"station-B", "Каса-2", now, now});
    TsrMain window(*db, session);
    window.show();
    auto* advice = window.findChild<QLabel*>("lbServerAdvice");
    // Only a database that is not on a server shows the advice, and it names the other computer.
    if (db->isOnServer()) {
        // Already where several workstations belong.
        QVERIFY(!advice->isVisible());
    } else {
        QVERIFY(advice->isVisible());
        QVERIFY2(advice->text().contains("„Каса-2“"), qPrintable(advice->text()));
        QVERIFY2(advice->text().contains("PostgreSQL"), qPrintable(advice->text()));
    }
    window.setExitWithoutAsking(true);
}

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
