/*
 * Builds the program's main window: a table of named commands, the menus, toolbar and shortcuts
 * that trigger them, a link panel, the workshop's identity, a server notice and a hidden
 * maintenance panel. Every menu item, toolbar button, panel link and shortcut goes through
 * runCommand. It looks the handler name up in commands_, checks the user's right and an optional
 * allowed test, emits commandRan and then runs the command. Some windows disable chosen menus
 * until they finish. The window opens the workstation presence and reopens it when switchDatabase
 * swaps the connection.
 */
#include "app/main_window.h"

#include "app/about_box.h"
#include "app/database_start.h"
#include "app/version.h"
#include "finance/euro_changeover_commands.h"
#include "finance/finance_commands.h"
#include "invoicing/invoicing_commands.h"
#include "orders/order_commands.h"
#include "orders/order_documents_commands.h"
#include "orders/order_registration.h"
#include "orders/visit_commands.h"
#include "orders/warranty_commands.h"
#include "sales/counter_sale_commands.h"
#include "sales/counter_sale_window.h"
#include "sales/goods_receipt_commands.h"
#include "sales/sales_report_commands.h"
#include "secondhand/secondhand_commands.h"
#include "shell/archive_commands.h"
#include "shell/help_pages.h"
#include "shell/help_window.h"
#include "shell/own_data.h"
#include "shell/own_data_dialog.h"
#include "shell/session.h"
#include "shell/settings_dialog.h"
#include "shell/shipped_files.h"
#include "shell/user_settings.h"
#include "shell/workstation_presence.h"
#include "staff/employees.h"
#include "staff/payments_window.h"
#include "staff/quick_service_commands.h"
#include "staff/salary_commands.h"
#include "staff/salary_report_window.h"
#include "staff/salary_window.h"
#include "staff/staff_commands.h"
#include "staff/tools_commands.h"
#include "store/database.h"
#include "store/schema_upgrade.h"
#include "ui/message_box.h"
#include "vehicles/vehicle_commands.h"
#include "warehouse/warehouse_commands.h"
#include "warehouse/warehouse_settings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QShowEvent>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The maintenance panel opens only with this code.
const QString kMaintenanceCode = QStringLiteral("640372058");

// The links of the command panel and the commands they run; names match exactly.
struct PanelLink {
    // Used as the href in the panel's HTML; anchorClick compares the activated href against it.
    const char* link;
    // A key of commands_; a name not registered in buildCommands makes the link do nothing.
    const char* handler;
    const char* text;
};

// Order matters: kPanelGroups refers to these entries by their index.
constexpr PanelLink kPanelLinks[] = {
    {"dost", "btInpPartsClick", "Доставка на части"},
    {"sale", "btSalePartsClick", "Продажба на части"},
    {"saleCl", "mnPackSalesClick", "Продажба със стокова разписка"},
    {"nal", "mnPartsClick", "Наличност на части"},
    {"new_por", "btPorClick", "Нова поръчка"},
    {"ot_por", "bOtClick", "Отчет по поръчка"},
    {"pay_por", "bPayClick", "Плащане на поръчка"},
    {"parts_por", "bPPorClick", "Части към поръчка"},
    {"spr_por", "mnPorClick", "Справка поръчки"},
    {"gtp", "bGtpClick", "Технически преглед"},
    {"shorts", "bUslClick", "Бързи услуги"},
    {"home", "bAdrClick", "Посещения по адрес"},
    {"razh", "btRazhClick", "Разходи"},
    {"prih", "bPrihClick", "Допълнителни приходи"},
    {"kasa", "bKasaClick", "Касова книга"},
};

// Groups of the panel: heading and the links under it, by their position in kPanelLinks.
struct PanelGroup {
    const char* heading;
    int first;
    int count;
};

// Each group covers indexes first to first+count-1: 0 to 3, 4 to 11 and 12 to 14. Together they
// span all 15 links, so inserting a link means shifting the later first values.
constexpr PanelGroup kPanelGroups[] = {
    {"Склад", 0, 4},
    {"Ремонтни поръчки", 4, 8},
    {"Финанси", 12, 3},
};

// The tables hold UTF-8 Cyrillic text. Handler and object names are plain ASCII and use fromLatin1
// instead.
QString u(const char* text) {
    return QString::fromUtf8(text);
}

// "mnKasaClick" -> "mnKasa": the action carries the control's name.
QString actionName(const QString& handler) {
    // chopped(5) removes the five letters of "Click". A name such as "Action1Execute" keeps its
    // full name.
    return handler.endsWith(QLatin1String("Click")) ? handler.chopped(5) : handler;
}

} // namespace

TsrMain::TsrMain(store::Database& db, shell::Session& session, QWidget* parent)
    : QMainWindow(parent), db_(db), session_(session),
      presence_(db, shell::kProgramWindow, session.workstationKey()) {
    setObjectName(QStringLiteral("TsrMain"));
    setWindowTitle(captionText());
    // commandAction only wraps handler names, and runCommand looks them up at trigger time, so a
    // menu item whose handler is missing here simply does nothing.
    buildCommands();
    buildMenusAndToolbar();
    setCentralWidget(buildCentralArea());

    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    userPanel_ = new QLabel(statusBar());
    userPanel_->setObjectName(QStringLiteral("pnlUser"));
    statusBar()->addWidget(userPanel_, 1);
    // Shows the current database's path; switchDatabase updates it after a switch.
    fileLabel_ = new QLabel(QDir::toNativeSeparators(db_.filePath()), statusBar());
    fileLabel_->setObjectName(QStringLiteral("pnlDatabase"));
    statusBar()->addPermanentWidget(fileLabel_);
    // This must follow buildMenusAndToolbar, because it hides the mnValClick action that the menus
    // create.
    showCurrencyCommand(session_.settings().foreignCurrencies());
    userPanel_->setText(QStringLiteral("Потребител: ") + session_.userName());

    // Needs identity_, which buildCentralArea created above.
    refreshIdentity();
    resize(1024, 720);

    // The presence record opens after the widgets exist. The server advice is filled once now and
    // again on every tick of the presence timer.
    presence_.open();
    connect(&presence_.timer(), &QTimer::timeout, this, &TsrMain::refreshServerAdvice);
    refreshServerAdvice();
}

QString TsrMain::captionText() {
    return QStringLiteral("Управление на автосервиз - версия ") + app::versionText();
}

bool TsrMain::holdsRight(store::Right right) const {
    return session_.holdsRight(right);
}

QString TsrMain::userStatusText() const {
    return userPanel_->text();
}

// Returns false without any message when the handler is unknown, the user lacks its right or its
// allowed test fails. commandRan is emitted only for a command that passes, before its run is
// called.
bool TsrMain::runCommand(const QString& handler) {
    const auto it = commands_.constFind(handler);
    if (it == commands_.constEnd())
        return false;
    const Command& command = *it;
    // A command registered with an empty optional right is open to every logged-in user.
    if (command.right && !holdsRight(*command.right))
        return false;
    if (command.allowed && !command.allowed())
        return false;
    emit commandRan(handler);
    if (command.run)
        command.run();
    return true;
}

void TsrMain::openCounterSale() {
    // While the sale is open, what could change the books or the settings under it waits.
    TsrSale* sale = sales::openCounterSale(this, db_, session_, warehouseSettings());
    // Holding mnZapl also stops a second counter sale, because btSalePartsClick is allowed only
    // while that menu is enabled.
    holdMenusWhileOpen(
        sale, {QStringLiteral("mnZapl"), QStringLiteral("mnArchiv"), QStringLiteral("mnPrefs")});
}

// A null window (nothing was opened) leaves every menu as it was.
void TsrMain::holdMenusWhileOpen(QDialog* window, const QStringList& menus) {
    if (!window)
        return;
    for (const QString& menu : menus)
        setMenuEnabled(menu, false);
    // Not on destruction: the window also goes when the main window is torn down.
    connect(window, &QDialog::finished, this, [this, menus] {
        for (const QString& menu : menus)
            setMenuEnabled(menu, true);
    });
}

// Unknown links are ignored. A matched link still goes through runCommand, so rights and allowed
// tests apply exactly as for the menu item.
void TsrMain::anchorClick(const QString& link) {
    for (const PanelLink& panelLink : kPanelLinks) {
        if (link == QLatin1String(panelLink.link)) {
            runCommand(QString::fromLatin1(panelLink.handler));
            return;
        }
    }
}

bool TsrMain::noSaleOpen() const {
    return !session_.saleVisible();
}

bool TsrMain::ownWarehouse() const {
    // Any store mode other than 0 makes this false, which refuses delivery, counter sale and
    // receipt sale.
    return session_.settings().storeMode(db_) == 0;
}

void TsrMain::addCommand(const QString& handler, std::optional<store::Right> right,
                         std::function<void()> run, std::function<bool()> allowed) {
    // insert replaces an earlier entry under the same name, so each handler keeps its last
    // registration.
    commands_.insert(handler, Command{right, std::move(allowed), std::move(run)});
}

void TsrMain::buildCommands() {
    using store::Right;
    // These tests run each time a command is attempted, so they follow the current sale and
    // settings, not their state at start.
    auto noSale = [this] { return noSaleOpen(); };
    auto store = [this] { return ownWarehouse(); };
    auto storeNoSale = [this] { return ownWarehouse() && noSaleOpen(); };

    // Warehouse and sales.
    addCommand(
        QStringLiteral("btPartsClick"), Right::Nomenclature,
        [this] { warehouse::openNomenclature(this, db_, warehouseSettings()); }, noSale);
    addCommand(
        QStringLiteral("btInpPartsClick"), Right::DeliveryAndDiscounts,
        [this] { warehouse::startDelivery(this, db_, session_, warehouseSettings()); },
        storeNoSale);
    addCommand(
        QStringLiteral("mnPartsClick"), Right::Stock,
        [this] { warehouse::openStockReport(this, db_, session_, warehouseSettings()); }, noSale);
    // A counter sale needs the user's own warehouse and a free salary menu. That covers both a
    // sale already open and an open salary window.
    addCommand(
        QStringLiteral("btSalePartsClick"), Right::Sales, [this] { openCounterSale(); },
        [this] { return ownWarehouse() && isMenuEnabled(QStringLiteral("mnZapl")); });
    addCommand(
        QStringLiteral("mnPackSalesClick"), Right::Sales,
        [this] { sales::startReceiptSale(this, db_, session_); }, store);
    addCommand(QStringLiteral("mnCorespondClick"), Right::DeliveryAndDiscounts,
               [this] { warehouse::openDiscounts(this, db_); });
    addCommand(QStringLiteral("mnDostavClick"), Right::Suppliers,
               [this] { warehouse::openSuppliers(this, db_); });
    addCommand(QStringLiteral("TBItem18Click"), Right::Stock,
               [this] { warehouse::openPartMoves(this, db_); });
    addCommand(QStringLiteral("TBItem19Click"), Right::Stock,
               [this] { warehouse::openSerialStock(this, db_); });
    // Orders.
    addCommand(QStringLiteral("btPorClick"), Right::NewOrder,
               [this] { orders::openNewOrder(this, db_, session_); });
    // No right is needed for the order register, but it refuses while a sale is open.
    addCommand(
        QStringLiteral("mnPorClick"), {},
        [this] { orders::openOrderRegister(this, db_, session_); }, noSale);
    // The three order commands share one runner; the right each one needs comes from
    // orderCommandRight for its mode.
    for (const auto& [handler, mode] : {std::pair{"bOtClick", orders::OrderMode::Report},
                                        std::pair{"bPayClick", orders::OrderMode::Payment},
                                        std::pair{"bPPorClick", orders::OrderMode::Parts}}) {
        addCommand(
            QString::fromLatin1(handler), orders::orderCommandRight(mode),
            [this, mode] { orders::runOrderCommand(this, db_, session_, mode); }, noSale);
    }
    addCommand(QStringLiteral("bUslClick"), Right::NewOrder,
               [this] { staff::openQuickServices(this, db_, session_); });
    addCommand(QStringLiteral("mnShortsClick"), {},
               [this] { staff::openQuickServiceCatalogue(this, db_); });
    addCommand(QStringLiteral("TBItem6Click"), {},
               [this] { staff::openPerformedServicesReport(this, db_); });
    addCommand(QStringLiteral("TBItem13Click"), {},
               [this] { staff::openWorkTimesReport(this, db_); });
    // The inspection window is given a way to open the order register filtered to one registration
    // number.
    addCommand(QStringLiteral("bGtpClick"), Right::NewOrder, [this] {
        vehicles::openNewInspection(this, db_, session_, [this](const QString& regNo) {
            orders::openOrderRegister(this, db_, session_, regNo);
        });
    });
    addCommand(QStringLiteral("mnSprGtpClick"), {},
               [this] { vehicles::openInspectionRegister(this, db_); });
    addCommand(QStringLiteral("bAdrClick"), Right::VisitSchedule,
               [this] { orders::openVisitSchedule(this, db_, session_); });
    addCommand(QStringLiteral("TBItem16Click"), Right::ServiceContracts,
               [this] { orders::openServiceContracts(this, db_, session_); });
    addCommand(QStringLiteral("mnOtchWarrClick"), {},
               [this] { orders::openWarrantySettlements(this, db_, session_); });
    addCommand(QStringLiteral("TBItem5Click"), Right::PartsInOrders,
               [this] { orders::openPartsInOrders(this, db_); });
    addCommand(QStringLiteral("TBItem11Click"), {},
               [this] { orders::openOperationsCatalogue(this, db_, session_); });
    addCommand(QStringLiteral("TBItem14Click"), {},
               [this] { orders::openSymptomCodes(this, db_); });
    // Finance.
    addCommand(QStringLiteral("btRazhClick"), Right::ExpensesAndIncome,
               [this] { finance::openExpenses(this, db_, session_); });
    addCommand(QStringLiteral("bPrihClick"), Right::ExpensesAndIncome,
               [this] { finance::openIncomes(this, db_, session_); });
    // The menu's cash book needs Right::CashBook, while the panel link bKasaClick below opens the
    // same book with no right required.
    addCommand(QStringLiteral("mnKasaClick"), Right::CashBook,
               [this] { finance::openCashBook(this, db_, session_); });
    addCommand(QStringLiteral("bKasaClick"), {},
               [this] { finance::openCashBook(this, db_, session_); });
    addCommand(QStringLiteral("mnPechClick"), Right::Profit,
               [this] { finance::openProfitReport(this, db_); });
    addCommand(QStringLiteral("TBItem20Click"), Right::FinancialSummary,
               [this] { finance::openFinancialSummary(this, db_, session_); });
    addCommand(QStringLiteral("N8Click"), Right::SupplierAccounts,
               [this] { finance::openSupplierAccounts(this, db_, session_); });
    addCommand(QStringLiteral("mnClientsDebtClick"), Right::ClientAccounts,
               [this] { finance::openClientAccounts(this, db_, session_); });
    addCommand(QStringLiteral("mnDostClick"), Right::DeliveryReportAndPurchasePrices,
               [this] { warehouse::openDeliveryReport(this, db_, session_); });
    addCommand(QStringLiteral("mnSalesClick"), Right::SalesReport,
               [this] { sales::openSalesReport(this, db_, session_); });
    addCommand(QStringLiteral("mnValClick"), {}, [this] { finance::openRateRegister(this, db_); });
    // Registers and invoices.
    addCommand(QStringLiteral("TBItem7Click"), {}, [this] { vehicles::openBrands(this, db_); });
    addCommand(QStringLiteral("mnCarsClick"), Right::ClientsAndCars, [this] {
        vehicles::openCarRegister(this, db_, [this](const QString& regNo) {
            orders::openOrderRegister(this, db_, session_, regNo);
        });
    });
    addCommand(QStringLiteral("TBItem17Click"), {}, [this] { vehicles::openAllCars(this, db_); });
    addCommand(QStringLiteral("TBItem12Click"), Right::ClientsAndCars,
               [this] { invoicing::openClients(this, db_); });
    addCommand(QStringLiteral("mnFactClick"), Right::NewInvoice,
               [this] { invoicing::newInvoice(this, db_, session_); });
    addCommand(QStringLiteral("mnNoFactClick"), Right::UnbilledPayments,
               [this] { invoicing::openUnbilledPayments(this, db_, session_); });
    addCommand(QStringLiteral("mnSprFactClick"), Right::InvoiceRegister,
               [this] { invoicing::openInvoiceRegister(this, db_, session_); });
    addCommand(QStringLiteral("mnClerksClick"), Right::Employees, [this] {
        staff::openEmployees(this, db_);
        // Runs after openEmployees returns, so the status bar picks up any change to the logged-in
        // user's name.
        refreshUserName();
    });
    addCommand(QStringLiteral("mnToolsClick"), Right::Tools,
               [this] { staff::openTools(this, db_); });
    addCommand(QStringLiteral("mnSndHandClick"), {},
               [this] { secondhand::openConsignment(this, db_, session_); });
    // Salaries.
    // One salary window at a time: while one is open the salary menu is held.
    auto salaryMenuFree = [this] { return isMenuEnabled(QStringLiteral("mnZapl")); };
    using staff::SalaryCommand;
    // Each salary window holds the menus staff::heldMenus lists for it. Whenever mnZapl is among
    // them, salaryMenuFree refuses all five salary commands until that window finishes.
    addCommand(
        QStringLiteral("mnPaymentClick"), Right::SalaryPayment,
        [this] {
            holdMenusWhileOpen(staff::openSalaries(this, db_, session_),
                               staff::heldMenus(SalaryCommand::Salaries));
        },
        salaryMenuFree);
    addCommand(
        QStringLiteral("mnSprPayClick"), Right::SalaryReport,
        [this] {
            holdMenusWhileOpen(staff::openSalaryReport(this, db_),
                               staff::heldMenus(SalaryCommand::SalaryReport));
        },
        salaryMenuFree);
    addCommand(
        QStringLiteral("mnAvansClick"), Right::Advances,
        [this] {
            holdMenusWhileOpen(staff::openAdvances(this, db_, session_),
                               staff::heldMenus(SalaryCommand::Advances));
        },
        salaryMenuFree);
    addCommand(
        QStringLiteral("mnGlobaClick"), Right::DeductionsAndBonuses,
        [this] {
            holdMenusWhileOpen(staff::openDeductions(this, db_, session_),
                               staff::heldMenus(SalaryCommand::Deductions));
        },
        salaryMenuFree);
    addCommand(
        QStringLiteral("mnNagradaClick"), Right::DeductionsAndBonuses,
        [this] {
            holdMenusWhileOpen(staff::openBonuses(this, db_, session_),
                               staff::heldMenus(SalaryCommand::Bonuses));
        },
        salaryMenuFree);
    // System and help.
    addCommand(QStringLiteral("mnMyInfoClick"), Right::OwnData, [this] { showOwnData(false); });
    // Settings can also open unasked on the first start, from firstShowing, through this same
    // entry.
    addCommand(QStringLiteral("mnPrefsClick"), Right::Settings, [this] { openSettings(); });
    // The documents carry the workshop's name and terms: whoever may change the settings.
    addCommand(QStringLiteral("mnTemplatesClick"), Right::Settings,
               [this] { orders::openTemplateEditor(this, db_); });
    // Archiving needs no right, while restoring through the menu needs Right::Restore.
    addCommand(QStringLiteral("N6Click"), {}, [this] { shell::archiveNow(this, db_); });
    addCommand(QStringLiteral("mnRestoreClick"), Right::Restore, [this] { restoreFromArchive(); });
    addCommand(QStringLiteral("N11Click"), {}, [this] { showHelp(); });
    addCommand(QStringLiteral("N13Click"), {}, [this] { showAbout(); });
    addCommand(QStringLiteral("TBItem4Click"), {}, [this] { openPresentation(); });
    addCommand(QStringLiteral("mnExitClick"), {}, [this] { close(); });
    // Reached only through the Ctrl+Shift+F12 action made in buildMenusAndToolbar.
    addCommand(QStringLiteral("Action1Execute"), {}, [this] { toggleMaintenancePanel(); });
}

// Creates each handler's action once. A later call, e.g. for mnDostavClick, which is listed under
// both Склад and Регистри, returns the same action, so the first text given wins and both menus
// share its enabled and visible state.
QAction* TsrMain::commandAction(const QString& handler, const QString& text) {
    if (QAction* existing = actions_.value(handler))
        return existing;
    auto* action = new QAction(text, this);
    action->setObjectName(actionName(handler));
    // The action calls runCommand, not the command itself, so rights and allowed tests are checked
    // on every trigger.
    connect(action, &QAction::triggered, this, [this, handler] { runCommand(handler); });
    actions_.insert(handler, action);
    return action;
}

void TsrMain::buildMenusAndToolbar() {
    struct Item {
        const char* handler; // nullptr: a separator
        const char* text;
    };
    struct MenuDef {
        const char* name;
        const char* title;
        std::initializer_list<Item> items;
    };
    const MenuDef menus[] = {
        {"mnSystem",
         "&Система",
         {{"mnPrefsClick", "Настройки"},
          {"mnMyInfoClick", "Собствени данни"},
          {"mnTemplatesClick", "Шаблони на документите"},
          {"mnClerksClick", "Служители"},
          {"mnValClick", "Валутни курсове"},
          {nullptr, nullptr},
          {"mnExitClick", "Изход"}}},
        {"mnSklad",
         "С&клад",
         {{"btPartsClick", "Номенклатура на резервните части"},
          {"btInpPartsClick", "Доставка на резервни части"},
          {"btSalePartsClick", "Продажба на резервни части"},
          {"mnPackSalesClick", "Продажба със стокова разписка"},
          {nullptr, nullptr},
          {"mnDostavClick", "Доставчици"},
          {"mnCorespondClick", "Отстъпки"}}},
        {"mnPorMenu",
         "&Поръчки",
         {{"btPorClick", "Нова ремонтна поръчка"},
          {"bOtClick", "Отчет по поръчка"},
          {"bPayClick", "Плащане на поръчка"},
          {"bPPorClick", "Части към поръчка"},
          {nullptr, nullptr},
          {"bUslClick", "Бързи услуги"},
          {"mnShortsClick", "Каталог на бързите услуги"},
          {"bGtpClick", "Годишен технически преглед"},
          {"bAdrClick", "График на посещенията"},
          {"TBItem16Click", "Абонаментно обслужване"},
          {nullptr, nullptr},
          {"TBItem11Click", "Каталог на операциите"},
          {"TBItem14Click", "Кодове на симптомите"}}},
        {"mnFinance",
         "&Финанси",
         {{"mnKasaClick", "Касова книга"},
          {"btRazhClick", "Разходи"},
          {"bPrihClick", "Допълнителни приходи"},
          {nullptr, nullptr},
          {"N8Click", "Сметки с доставчици"},
          {"mnClientsDebtClick", "Сметки с клиенти"}}},
        {"mnSpr",
         "Спр&авки",
         {{"mnPorClick", "Справка ремонтни поръчки"},
          {"mnPartsClick", "Наличност на резервни части"},
          {"TBItem19Click", "Наличност по серийни номера"},
          {"TBItem18Click", "Движение на резервни части"},
          {"TBItem5Click", "Части в незавършени поръчки"},
          {"mnDostClick", "Справка доставки"},
          {"mnSalesClick", "Справка продажби"},
          {nullptr, nullptr},
          {"mnPechClick", "Справка печалба"},
          {"TBItem20Click", "Финансово обобщение"},
          {nullptr, nullptr},
          {"TBItem6Click", "Справка бързи услуги"},
          {"TBItem13Click", "Справка работни времена"},
          {"mnSprGtpClick", "Справка технически прегледи"},
          {"mnOtchWarrClick", "Гаранционни отчети"}}},
        {"mnFactMenu",
         "Ф&актури",
         {{"mnFactClick", "Нова фактура"},
          {"mnNoFactClick", "Нефактурирани плащания"},
          {"mnSprFactClick", "Справка фактури"}}},
        {"mnRegisters",
         "&Регистри",
         {{"TBItem12Click", "Клиенти"},
          {"mnCarsClick", "Регистър на автомобилите"},
          {"TBItem17Click", "Всички автомобили"},
          {"TBItem7Click", "Марки автомобили"},
          {"mnDostavClick", "Доставчици"},
          {"mnToolsClick", "Инструменти на сервиза"},
          {nullptr, nullptr},
          {"mnSndHandClick", "Стоки втора ръка"}}},
        {"mnZapl",
         "&Заплати",
         {{"mnPaymentClick", "Заплати"},
          {"mnSprPayClick", "Справка заплати"},
          {nullptr, nullptr},
          {"mnAvansClick", "Изплащане на аванси"},
          {"mnGlobaClick", "Въвеждане на удръжки"},
          {"mnNagradaClick", "Въвеждане на надбавки и награди"}}},
        {"mnArchiv",
         "А&рхив",
         {{"N6Click", "Архивиране на базата данни"},
          {"mnRestoreClick", "Възстановяване от архив"}}},
        {"mnHelp",
         "По&мощ",
         {{"N11Click", "Помощ"},
          {"TBItem4Click", "Представяне на програмата"},
          {nullptr, nullptr},
          {"N13Click", "За програмата"}}},
    };
    // Each menu's object name becomes its key in menus_, which setMenuEnabled and isMenuEnabled
    // look up.
    for (const MenuDef& def : menus) {
        QMenu* menu = menuBar()->addMenu(u(def.title));
        menu->setObjectName(QString::fromLatin1(def.name));
        menus_.insert(menu->objectName(), menu);
        for (const Item& item : def.items) {
            if (!item.handler)
                menu->addSeparator();
            else
                menu->addAction(commandAction(QString::fromLatin1(item.handler), u(item.text)));
        }
    }
    // value returns null for a handler absent from the table above. This line and the toolbar loop
    // depend on every handler they name being listed in a menu.
    actions_.value(QStringLiteral("N11Click"))->setShortcut(QKeySequence::HelpContents);

    // F2 starts a counter sale from anywhere in the window.
    auto* saleKey = new QAction(this);
    saleKey->setObjectName(QStringLiteral("Sale_F2"));
    saleKey->setShortcut(Qt::Key_F2);
    connect(saleKey, &QAction::triggered, this,
            [this] { runCommand(QStringLiteral("btSalePartsClick")); });
    addAction(saleKey);
    // The maintenance panel has no menu entry.
    auto* maintenanceKey = new QAction(this);
    maintenanceKey->setObjectName(QStringLiteral("Action1"));
    maintenanceKey->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F12));
    connect(maintenanceKey, &QAction::triggered, this,
            [this] { runCommand(QStringLiteral("Action1Execute")); });
    addAction(maintenanceKey);

    // Setting an object name on the toolbar lets QMainWindow save and restore its state under that
    // name.
    QToolBar* toolbar = addToolBar(QStringLiteral("Команди"));
    toolbar->setObjectName(QStringLiteral("toolBar"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolbar->setMovable(false);
    // The toolbar reuses the menu actions. setIconText gives the buttons short labels while the
    // menus keep the full text.
    const std::pair<const char*, const char*> tools[] = {
        {"btPorClick", "Нова поръчка"},  {"mnPorClick", "Поръчки"},
        {"btInpPartsClick", "Доставка"}, {"btSalePartsClick", "Продажба"},
        {"mnPartsClick", "Наличност"},   {"mnKasaClick", "Каса"},
        {"btRazhClick", "Разходи"},      {"bPrihClick", "Приходи"},
        {"mnFactClick", "Фактура"},      {"N11Click", "Помощ"},
    };
    for (const auto& [handler, shortText] : tools) {
        QAction* action = actions_.value(QString::fromLatin1(handler));
        action->setIconText(u(shortText));
        toolbar->addAction(action);
    }
}

QWidget* TsrMain::buildCentralArea() {
    auto* central = new QWidget(this);

    // For the first group this builds a bold "Склад" paragraph followed by four indented links,
    // e.g. one with href 'dost' and text "Доставка на части".
    QString html;
    for (const PanelGroup& group : kPanelGroups) {
        html += QStringLiteral("<p style='margin-top:10px'><b>%1</b></p>").arg(u(group.heading));
        for (int i = group.first; i < group.first + group.count; ++i) {
            html += QStringLiteral("<p style='margin-left:12px'><a href='%1'>%2</a></p>")
                        .arg(QString::fromLatin1(kPanelLinks[i].link), u(kPanelLinks[i].text));
        }
    }
    auto* panel = new QLabel(html, central);
    panel->setObjectName(QStringLiteral("AdvPanel1"));
    panel->setTextFormat(Qt::RichText);
    panel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setMargin(8);
    panel->setMinimumWidth(240);
    panel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // linkActivated passes the href, which anchorClick maps back to a handler.
    connect(panel, &QLabel::linkActivated, this, &TsrMain::anchorClick);

    identity_ = new QLabel(central);
    identity_->setObjectName(QStringLiteral("lbIdentity"));
    identity_->setAlignment(Qt::AlignCenter);
    identity_->setWordWrap(true);

    serverAdvice_ = new QLabel(central);
    serverAdvice_->setObjectName(QStringLiteral("lbServerAdvice"));
    serverAdvice_->setWordWrap(true);
    serverAdvice_->setFrameShape(QFrame::StyledPanel);
    serverAdvice_->setMargin(8);
    serverAdvice_->setStyleSheet(QStringLiteral("color: #8a4b00; background: #fff4e0;"));
    // Stays hidden until refreshServerAdvice has a notice to show.
    serverAdvice_->hide();

    // Built here so it sits at the bottom of the right column; it starts hidden.
    maintenance_ = buildMaintenancePanel();

    auto* right = new QVBoxLayout;
    right->addWidget(identity_, 1);
    right->addWidget(serverAdvice_);
    right->addWidget(maintenance_);
    auto* layout = new QHBoxLayout(central);
    layout->addWidget(panel);
    layout->addLayout(right, 1);
    return central;
}

QFrame* TsrMain::buildMaintenancePanel() {
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("pHidden"));
    frame->setFrameShape(QFrame::StyledPanel);
    maintenanceState_ = new QLabel(frame);
    maintenanceState_->setObjectName(QStringLiteral("lbState"));
    maintenanceState_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // Buttons get fixed object names so they can be found by name, the same as the other widgets
    // here.
    auto button = [frame](const char* name, const char* text) {
        auto* b = new QPushButton(u(text), frame);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    QPushButton* upgrade = button("btnUpgrade", "Обновяване на структурата на базата данни");
    QPushButton* defaults = button("btnDefaults", "Стойности по подразбиране на настройките");
    QPushButton* restore = button("btnRestore", "Възстановяване от архив");
    QPushButton* engines = button("Button1", "Изчистване на номерата на двигателите");
    connect(upgrade, &QPushButton::clicked, this, &TsrMain::upgradeStructure);
    // The panel is for whoever knows its code, whatever the rights.
    connect(restore, &QPushButton::clicked, this, &TsrMain::restoreFromArchive);
    connect(engines, &QPushButton::clicked, this, &TsrMain::clearEngineNumbers);
    // Each button calls its slot directly, not through runCommand, so no right is checked.
    connect(defaults, &QPushButton::clicked, this, &TsrMain::addSettingsDefaults);
    memoTables_ = new QPlainTextEdit(frame);
    memoTables_->setObjectName(QStringLiteral("MemoTables"));
    memoTables_->setReadOnly(true);
    memoTables_->setMaximumHeight(120);

    auto* layout = new QGridLayout(frame);
    layout->addWidget(maintenanceState_, 0, 0, 1, 2);
    layout->addWidget(upgrade, 1, 0);
    layout->addWidget(defaults, 1, 1);
    layout->addWidget(restore, 2, 0);
    layout->addWidget(engines, 2, 1);
    layout->addWidget(memoTables_, 3, 0, 1, 2);
    // Only toggleMaintenancePanel shows it, after the right code is entered.
    frame->hide();
    return frame;
}

// A name that is not a menu falls back to a child action with that object name, e.g. "Sale_F2" or
// "Action1"; an unknown name does nothing. Both the menu and its menu-bar action are switched, so
// the title greys out as well.
void TsrMain::setMenuEnabled(const QString& menu, bool enabled) {
    if (QMenu* m = menus_.value(menu)) {
        m->setEnabled(enabled);
        m->menuAction()->setEnabled(enabled);
    } else if (QAction* action = findChild<QAction*>(menu)) {
        action->setEnabled(enabled);
    }
}

// An unknown name counts as disabled, so an allowed test built on it always refuses.
bool TsrMain::isMenuEnabled(const QString& menu) const {
    if (QMenu* m = menus_.value(menu))
        return m->menuAction()->isEnabled();
    if (QAction* action = findChild<QAction*>(menu))
        return action->isEnabled();
    return false;
}

// Only a show that is not spontaneous queues firstShowing. Queuing lets the show finish before any
// dialog opens over the window.
void TsrMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!firstShowingDone_ && !event->spontaneous())
        QMetaObject::invokeMethod(this, &TsrMain::firstShowing, Qt::QueuedConnection);
}

// The flag is set before anything else, so a show caused by the dialogs below cannot start this a
// second time.
void TsrMain::firstShowing() {
    if (firstShowingDone_)
        return;
    firstShowingDone_ = true;
    // When a forced exit was requested before the first showing, the window closes and skips every
    // step below.
    if (exitWithoutAsking_) {
        close();
        return;
    }
    if (!shell::hasOwnData(db_))
        showOwnData(true);

    QSettings settings = shell::userSettings();
    // The settings open on the first start for this user's settings store, and the stored date
    // marks that step as done. If the user lacks Right::Settings, runCommand refuses and the date
    // is stored all the same.
    if (!settings.contains(shell::keys::firstStart)) {
        runCommand(QStringLiteral("mnPrefsClick"));
        settings.setValue(shell::keys::firstStart, QDate::currentDate().toString(Qt::ISODate));
    }

    // Counts rows left in tmpSales under this workstation's key. Any count above 0 warns and
    // resumes the receipt sale.
    const int pending =
        db_.scalar(QStringLiteral("SELECT count(*) FROM tmpSales WHERE station = :station"),
                   {{QStringLiteral("station"), session_.workstationKey()}})
            .toInt();
    if (pending > 0) {
        ui::message(this, ui::captionMessage(),
                    QStringLiteral("Има незавършена продажба към клиент!"),
                    ui::MessageIcon::Exclamation);
        sales::resumeReceiptSale(this, db_, session_);
    }
}

// The question is skipped on a forced exit and while the about box is open. If it is declined, the
// close is ignored and the window stays.
void TsrMain::closeEvent(QCloseEvent* event) {
    if (!exitWithoutAsking_ && !aboutVisible_ &&
        !ui::ask(this, QStringLiteral("Желаете ли да излезете от програмата?"),
                 QStringLiteral("Изход"))) {
        event->ignore();
        return;
    }
    // Automatic archiving is skipped on a forced exit, e.g. after a restore left no database to
    // work on.
    if (!exitWithoutAsking_ && shell::autoArchiveOn())
        shell::archiveAtClosing(this, db_); // a failure is shown; the program closes anyway
    // The presence record is closed only once the close goes ahead.
    presence_.close();
    event->accept();
}

// Raises the window and then any modal dialog above it, so a second launch brings the dialog in
// use to the front instead of leaving it behind the main window.
void TsrMain::bringToFront() {
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

void TsrMain::showOwnData(bool firstStart) {
    TfrmMyInfo dialog(db_, this);
    // On the first start Cancel is disabled. In every case the identity text is refreshed after
    // the dialog ends.
    dialog.setCancelEnabled(!firstStart);
    dialog.exec();
    refreshIdentity();
}

void TsrMain::refreshIdentity() {
    const shell::OwnData own = shell::loadOwnData(db_);
    // With neither a service name nor an owner name, a plain title shows. Otherwise every field is
    // HTML-escaped because the label renders rich text, so a name containing < or & shows as
    // typed.
    if (own.serviceName.isEmpty() && own.name.isEmpty()) {
        identity_->setText(QStringLiteral("<h1>Управление на автосервиз</h1>"));
        return;
    }
    identity_->setText(QStringLiteral("<h1>%1</h1><p>%2</p><p>%3</p><p>%4</p>")
                           .arg(own.serviceName.toHtmlEscaped(), own.serviceAddress.toHtmlEscaped(),
                                own.servicePhones.toHtmlEscaped(), own.name.toHtmlEscaped()));
}

void TsrMain::refreshUserName() {
    // The employees register may have renamed the logged-in employee.
    const QString name = staff::employeeName(db_, session_.userId());
    if (!name.isEmpty())
        session_.setUserName(name);
    userPanel_->setText(QStringLiteral("Потребител: ") + session_.userName());
}

void TsrMain::showAbout() {
    TsrAbout about(this);
    // The flag is true only during exec, so closeEvent asks no question while the about box is
    // open.
    aboutVisible_ = true;
    about.exec();
    aboutVisible_ = false;
}

void TsrMain::showHelp() {
    shell::HelpWindow::showTopic(this, shell::kHelpProgram);
}

void TsrMain::openPresentation() {
    // An installed program keeps it with its other shipped files, not among the programs.
    const QString installed = shell::installedDataFolder();
    // An empty installed folder falls back to the folder of the executable.
    const QString folder = installed.isEmpty() ? QCoreApplication::applicationDirPath() : installed;
    const QString path = QDir(folder).filePath(QStringLiteral("presentation.doc"));
    if (!QFileInfo::exists(path)) {
        ui::info(this, QStringLiteral("Представянето на програмата (файлът \"presentation.doc\") "
                                      "не е намерено в папката на програмата:\n%1")
                           .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath())));
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

warehouse::WarehouseSettings TsrMain::warehouseSettings() const {
    // User settings are read on every call, so the next command sees a change made since.
    QSettings user = shell::userSettings();
    return warehouse::warehouseSettingsOf(session_.settings(), user);
}

void TsrMain::showCurrencyCommand(bool foreignCurrencies) {
    // The exchange rates matter only while the workshop works in dollars and euros too.
    if (QAction* rates = actions_.value(QStringLiteral("mnValClick")))
        rates->setVisible(foreignCurrencies);
}

void TsrMain::openSettings() {
    // The dialog can switch the database through switchDatabase, whose result tells the dialog
    // whether the switch worked.
    TsrNastr settings(
        db_, session_.settings(), [this](const QString& path) { return switchDatabase(path); },
        this);
    // The rates command is shown or hidden as soon as a currency mode is chosen, not only when the
    // dialog closes.
    connect(&settings, &TsrNastr::currencyModeChosen, this, &TsrMain::showCurrencyCommand);
    // Moving the books to the euro is the administrator's: settings and restore together.
    if (session_.holdsRight(store::Right::Settings) && session_.holdsRight(store::Right::Restore))
        settings.setEuroChangeover([this, &settings] {
            if (!finance::runEuroChangeover(&settings, db_, session_.userId(),
                                            session_.workstationKey()))
                return false;
            // After a successful changeover the session reloads its settings from the database, so
            // later commands see the new state.
            session_.settings() = shell::BusinessSettings::load(db_);
            return true;
        });
    ui::runModal(settings);
}

// Returns false, with an error shown, when the new database cannot be started. Since startDatabase
// runs first, a failure there leaves the current connection and presence untouched.
bool TsrMain::switchDatabase(const QString& path) {
    app::StartedDatabase next;
    try {
        // false: a missing file is an error here and never creates a new database.
        next = app::startDatabase(path, false);
        presence_.close(); // on the database being left
        // Every window holds the one connection object; it now works on the other file.
        db_.swap(*next.db);
        presence_.open();
    } catch (const store::DbError& e) {
        ui::error(this, QStringLiteral("Грешка при отварянето на базата данни!\n\n") + e.message());
        return false;
    }
    // After the switch these steps repeat what start-up does: settings, upgrade notices, file
    // label, currency command, user name, own data, identity and server advice.
    session_.settings() = std::move(next.settings);
    for (const store::UpgradeNotice& notice : next.notices)
        ui::message(this, notice.caption, notice.text, ui::MessageIcon::Exclamation);
    fileLabel_->setText(QDir::toNativeSeparators(db_.filePath()));
    showCurrencyCommand(session_.settings().foreignCurrencies());
    refreshUserName();
    if (!shell::hasOwnData(db_))
        showOwnData(true);
    refreshIdentity();
    refreshServerAdvice();
    return true;
}

// Returns silently while mnArchiv is held, as it is while a counter sale is open.
void TsrMain::restoreFromArchive() {
    // A window that stays open beside this one (the counter sale) works on the database.
    if (!isMenuEnabled(QStringLiteral("mnArchiv")))
        return;
    const shell::RestoreResult result =
        shell::restoreFromArchive(this, db_, session_.workstationKey(),
                                  [this](const QString& path) { return switchDatabase(path); });
    // Any other result leaves the window open on whichever database the restore left in place.
    if (result == shell::RestoreResult::DatabaseLost) {
        // No database would open again; the messages have said why.
        exitWithoutAsking_ = true;
        close();
    }
}

// A database error leaves advice empty, which hides the label instead of keeping stale text.
void TsrMain::refreshServerAdvice() {
    std::optional<QString> advice;
    try {
        advice = shell::serverAdvice(db_, session_.workstationKey());
    } catch (const store::DbError&) {
        // Asked again at the next refresh of the mark.
    }
    serverAdvice_->setText(advice.value_or(QString()));
    serverAdvice_->setVisible(advice.has_value());
}

void TsrMain::toggleMaintenancePanel() {
    if (maintenance_->isVisible()) {
        maintenance_->hide();
        return;
    }
    const auto code =
        ui::inputText(this, QStringLiteral("Парола"), QStringLiteral("Парола"), {}, true);
    // A cancelled prompt (empty optional) or a different code leaves the panel hidden. The panel's
    // text is refreshed before it is shown.
    if (code && *code == kMaintenanceCode) {
        refreshMaintenancePanel();
        maintenance_->show();
    }
}

// Lists the session's state and the stored settings for whoever uses the panel. It is refreshed
// each time the panel opens and after defaults are added.
void TsrMain::refreshMaintenancePanel() {
    maintenanceState_->setText(
        QStringLiteral("eUserID: %1\nePrefs: %2\nsrSaleVisible: %3\nViewDost: %4\nchkDost: %5\n"
                       "Работно място: %6")
            .arg(session_.userId())
            .arg(session_.rights())
            .arg(session_.saleVisible())
            .arg(session_.deliveryViewOpen())
            .arg(session_.deliveryMode())
            .arg(session_.workstationKey()));
    // The settings table as it is stored.
    memoTables_->setPlainText(session_.settings().toText());
}

void TsrMain::addSettingsDefaults() {
    try {
        // added is the number of settings written, so 0 means none were missing. The panel
        // refreshes afterwards even on error, so the memo shows what is now stored.
        const int added = session_.settings().addMissingDefaults(db_);
        ui::info(this, added == 0
                           ? QStringLiteral("Всички стойности по подразбиране са налице.")
                           : QStringLiteral("Добавени стойности по подразбиране: %1.").arg(added));
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
    refreshMaintenancePanel();
}

void TsrMain::upgradeStructure() {
    try {
        // An empty plan means nothing needed upgrading. Notices from the upgrade are shown before
        // the final message.
        const store::UpgradeResult result = store::upgradeSchema(db_);
        for (const store::UpgradeNotice& notice : result.notices)
            ui::message(this, notice.caption, notice.text, ui::MessageIcon::Exclamation);
        ui::info(this, result.plan.isEmpty()
                           ? QStringLiteral("Структурата на базата данни е актуална.")
                           : QStringLiteral("Структурата на базата данни е обновена."));
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
}

// Asks first, because engine numbers are blanked in every order. A database error is shown and
// nothing is retried.
void TsrMain::clearEngineNumbers() {
    if (!ui::ask(this,
                 QStringLiteral("Номерата на двигателите във всички поръчки ще бъдат изтрити.\n"
                                "Желаете ли да продължите?"),
                 ui::captionWarning()))
        return;
    try {
        orders::blankEngineNumbers(db_);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
}
