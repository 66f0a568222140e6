/*
 * A dialog that lists orders from porychka and runs commands on the current one. Either the
 * criteria panel (search) or the fixed reports panel (runReport) builds a Selection. run stores
 * it, and reload runs registerQuery into RegisterModel, reselects an order, refreshes the totals,
 * enables the commands and fills the parts-and-labour panel. The report, parts, payment and print
 * commands are callbacks handed in through the setters. Each one receives the current order's id
 * and is followed by a reload that keeps that order selected. updateCommands derives every button
 * and action's state from the current row's ready, payed, type and state columns. The grid's
 * column layout is saved to and restored from the user settings under kLayoutKey.
 */
#include "orders/order_register_window.h"

#include "orders/order_header_dialog.h"
#include "orders/order_texts.h"
#include "orders/order_type_dialog.h"
#include "orders/warranty_claim_dialog.h"
#include "orders/warranty_settlements.h"
#include "shell/business_settings.h"
#include "shell/session.h"
#include "shell/user_settings.h"
#include "store/database.h"
#include "store/list_query.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "store/sql_values.h"
#include "ui/date_limits.h"
#include "ui/grid_export.h"
#include "ui/grid_printer.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"
#include "ui/optional_date_edit.h"
#include "ui/row_list.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSplitter>
#include <QSqlError>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace orders;

namespace {

// The user-settings key that stores the grid header's state: column order, widths and hidden
// columns.
const QString kLayoutKey = QStringLiteral("SprPor/grid");

// The list as the grid shows it: flags as flags, dates as dates, amounts as numbers.
class RegisterModel : public QSqlQueryModel {
public:
    using QSqlQueryModel::QSqlQueryModel;

    // Only the display and edit roles are converted. Flags become bools, dates become QDate (or
    // empty when invalid), the order number becomes an integer, the currency code becomes its
    // text, and amounts become doubles (NULL stays empty).
    QVariant data(const QModelIndex& index, int role) const override {
        // Kilometres are a number too: right-aligned, so that their digits line up.
        if (role == Qt::TextAlignmentRole && (isAmount(index.column()) || index.column() == ColKm))
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        const QVariant raw = QSqlQueryModel::data(index, role);
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return raw;
        switch (index.column()) {
        case ColPayed:
        case ColReady:
        case ColExternal:
            return store::boolFromDb(raw);
        case ColPorDate:
        case ColReadyDate:
        case ColPayDate:
        case ColEndDate: {
            const QDate date = store::dateFromDb(raw);
            return date.isValid() ? QVariant(date) : QVariant();
        }
        case ColIdPor:
            return raw.toLongLong();
        case ColCurrency:
            return store::currencyText(raw.toInt());
        default:
            if (isAmount(index.column()))
                return raw.isNull() ? QVariant() : QVariant(raw.toDouble());
            return raw;
        }
    }

    // Fee, labour, parts and amount (ColTaksa to ColSumAll) plus profit. The total columns are
    // hidden, so they are not counted here.
    static bool isAmount(int column) {
        return (column >= ColTaksa && column <= ColSumAll) || column == ColPech;
    }
};

QAction* action(QObject* parent, const char* name, const QString& text) {
    auto* a = new QAction(text, parent);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// A null widget is never within the container, so Enter with no focus widget falls through to
// QDialog.
bool isWithin(const QWidget* widget, const QWidget* container) {
    return widget && (widget == container || container->isAncestorOf(widget));
}

void enableAll(const QList<QAction*>& actions, bool enabled) {
    for (QAction* a : actions)
        a->setEnabled(enabled);
}

// Columns the grid shows only on request, and those it never shows.
bool hiddenByDefault(int column) {
    return column >= ColTypePor && column < ColCodeGet;
}
// From ColCodeGet onward, except ColCurrency, which applyFixedColumns shows or hides according to
// whether the list mixes currencies.
bool neverShown(int column) {
    return column >= ColCodeGet && column != ColCurrency;
}

} // namespace

// The profit right is read once, when the dialog is built. It decides whether the totals line and
// the profit column are ever shown.
TfrmSprPor::TfrmSprPor(store::Database& db, const shell::Session& session,
                       const shell::BusinessSettings& settings, QWidget* parent)
    : QDialog(parent), db_(db), session_(session), settings_(settings),
      seesProfit_(session.holdsRight(store::Right::Profit)) {
    setObjectName(QStringLiteral("TfrmSprPor"));
    setWindowTitle(QStringLiteral("Справка за поръчките"));
    setSizeGripEnabled(true);

    pFilt_ = new QWidget(this);
    pFilt_->setObjectName(QStringLiteral("pFilt"));
    // The criteria and reports panels must exist before the filter layout adds them, and
    // buildReports relies on fdate1_ and fdate2_ from buildCriteria.
    buildCriteria();
    buildReports();
    auto* filtLayout = new QHBoxLayout(pFilt_);
    filtLayout->setContentsMargins(0, 0, 0, 0);
    filtLayout->addWidget(criteria_, 3);
    filtLayout->addWidget(reports_, 2);

    buildList();
    buildCommands();

    auto* layout = new QVBoxLayout(this);
    // The menu bar is created in buildCommands, so that call must come before this lookup.
    layout->setMenuBar(findChild<QMenuBar*>(QStringLiteral("menu")));
    auto* commands = new QHBoxLayout;
    for (QPushButton* b :
         {btnFilt_, btnOtchet_, btnParts_, btnPay_, btnEditPor_, btnRestore_, prnPor_, prnGrid_})
        commands->addWidget(b);
    commands->addStretch();
    layout->addLayout(commands);
    layout->addWidget(pFilt_);
    layout->addWidget(lbFilter_);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    auto* listBox = new QWidget(splitter);
    auto* listLayout = new QVBoxLayout(listBox);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(grid_);
    listLayout->addWidget(lbTotals_);
    splitter->addWidget(listBox);
    splitter->addWidget(pInfo_);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    resize(985, 695);
    // On a screen 800 pixels wide or less, the window opens maximised instead of at its fixed
    // size.
    if (QGuiApplication::primaryScreen() && QGuiApplication::primaryScreen()->size().width() <= 800)
        setWindowState(Qt::WindowMaximized);
}

void TfrmSprPor::buildCriteria() {
    criteria_ = new QGroupBox(QStringLiteral("Търсене по критерии"), pFilt_);
    ePorNo_ = ui::namedEdit(criteria_, "ePorNo");
    // At most nine digits and nothing else, so any non-empty number typed here parses in
    // criteriaSelection.
    ePorNo_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), ePorNo_));
    eNames_ = ui::namedEdit(criteria_, "eNames");
    eAdres_ = ui::namedEdit(criteria_, "eAdres");
    ePhone_ = ui::namedEdit(criteria_, "ePhone");
    eMarka_ = new QComboBox(criteria_);
    eMarka_->setObjectName(QStringLiteral("eMarka"));
    eModel_ = ui::namedEdit(criteria_, "eModel");
    eRegNo_ = ui::namedEdit(criteria_, "eRegNo");
    eClerk_ = new QComboBox(criteria_);
    eClerk_->setObjectName(QStringLiteral("eClerk"));
    eCouppe_ = ui::namedEdit(criteria_, "eCouppe");
    eEngine_ = ui::namedEdit(criteria_, "eEngine");
    fdate1_ = new ui::OptionalDateEdit(criteria_);
    fdate1_->setObjectName(QStringLiteral("fdate1"));
    fdate2_ = new ui::OptionalDateEdit(criteria_);
    fdate2_->setObjectName(QStringLiteral("fdate2"));
    auto* search = ui::namedPlainButton(criteria_, "BitBtn2", QStringLiteral("Търсене"));
    connect(search, &QPushButton::clicked, this, &TfrmSprPor::search);
    connect(ePorNo_, &QLineEdit::textChanged, this, &TfrmSprPor::porNoEdited);
    // Each period keeps its order: when a date edit would put "from" after "to", keepPeriod pulls
    // the edited date back to the other one.
    connect(fdate1_, &QDateEdit::dateChanged, this,
            [this] { keepPeriod(fdate1_, fdate1_, fdate2_); });
    connect(fdate2_, &QDateEdit::dateChanged, this,
            [this] { keepPeriod(fdate2_, fdate1_, fdate2_); });

    auto* grid = new QGridLayout(criteria_);
    const std::pair<const char*, QWidget*> left[] = {
        {"Поръчка №:", ePorNo_}, {"Клиент:", eNames_}, {"Адрес:", eAdres_},
        {"Телефон:", ePhone_},   {"Техник:", eClerk_}, {"Приета от:", fdate1_}};
    const std::pair<const char*, QWidget*> right[] = {
        {"Марка:", eMarka_},      {"Модел:", eModel_},           {"Рег. номер:", eRegNo_},
        {"№ на шаси:", eCouppe_}, {"No на двигател:", eEngine_}, {"до:", fdate2_}};
    // Six label-and-field pairs per side. The search button sits below them in row 6, on the
    // right.
    for (int i = 0; i < 6; ++i) {
        grid->addWidget(new QLabel(QString::fromUtf8(left[i].first), criteria_), i, 0);
        grid->addWidget(left[i].second, i, 1);
        grid->addWidget(new QLabel(QString::fromUtf8(right[i].first), criteria_), i, 2);
        grid->addWidget(right[i].second, i, 3);
    }
    grid->addWidget(search, 6, 3, Qt::AlignRight);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
}

void TfrmSprPor::buildReports() {
    reports_ = new QGroupBox(QStringLiteral("Справки"), pFilt_);
    // The order of these buttons is relied on by reportChosen (index 3 onward uses the period) and
    // by the report table in runReport.
    const std::pair<const char*, const char*> buttons[] = {
        {"rb1", "Неотчетени (неизпълнени) ремонти"}, {"rb6", "Неотчетени с изтекъл срок"},
        {"rb2", "Готови, но непредадени"},           {"rb3", "Приети за периода"},
        {"rb4", "Извършени ремонти за периода"},     {"rb5", "Платени ремонти за периода"}};
    auto* layout = new QVBoxLayout(reports_);
    for (const auto& [name, text] : buttons) {
        auto* rb = new QRadioButton(QString::fromUtf8(text), reports_);
        rb->setObjectName(QString::fromLatin1(name));
        // toggled fires for the button that is switched off as well as the one switched on; only
        // the latter updates the period dates.
        connect(rb, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                reportChosen();
        });
        reportButtons_ << rb;
        layout->addWidget(rb);
    }
    date1_ = new ui::OptionalDateEdit(reports_);
    date1_->setObjectName(QStringLiteral("date1"));
    date2_ = new ui::OptionalDateEdit(reports_);
    date2_->setObjectName(QStringLiteral("date2"));
    // All four date edits refuse dates after today. resetForShowing sets that limit to the current
    // day each time the window opens.
    for (QDateEdit* d : {fdate1_, fdate2_, date1_, date2_})
        notAfterToday_ << new ui::DateLimits(
            d, {}, QStringLiteral("В регистъра няма поръчки след днешната дата."));
    connect(date1_, &QDateEdit::dateChanged, this, [this] { keepPeriod(date1_, date1_, date2_); });
    connect(date2_, &QDateEdit::dateChanged, this, [this] { keepPeriod(date2_, date1_, date2_); });
    auto* period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("от"), reports_));
    period->addWidget(date1_, 1);
    period->addWidget(new QLabel(QStringLiteral("до"), reports_));
    period->addWidget(date2_, 1);
    layout->addLayout(period);
    auto* run = ui::namedPlainButton(reports_, "BitBtn1", QStringLiteral("Справка"));
    connect(run, &QPushButton::clicked, this, &TfrmSprPor::runReport);
    layout->addWidget(run, 0, Qt::AlignRight);
}

void TfrmSprPor::buildList() {
    lbFilter_ = new QLabel(this);
    lbFilter_->setObjectName(QStringLiteral("lbFilter"));
    QFont bold = lbFilter_->font();
    bold.setBold(true);
    lbFilter_->setFont(bold);
    lbFilter_->setWordWrap(true);

    model_ = new RegisterModel(this);
    grid_ = ui::rowList(this, "grid", model_);
    grid_->setAlternatingRowColors(true);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    grid_->horizontalHeader()->setSectionsMovable(true);
    // popup_ is created later in buildCommands. The lambda only runs on a right-click, by which
    // time it exists.
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popup_->popup(grid_->viewport()->mapToGlobal(at)); });

    // Shown in the middle of the window while a search of years of orders runs.
    pMess_ = new QLabel(QStringLiteral("Търсене, моля изчакайте ..."), this);
    // The label is a child of the dialog but in no layout, so reload sizes and centres it by hand.
    pMess_->setObjectName(QStringLiteral("pMess"));
    pMess_->setFrameShape(QFrame::Panel);
    pMess_->setFrameShadow(QFrame::Raised);
    pMess_->setAutoFillBackground(true);
    pMess_->setAlignment(Qt::AlignCenter);
    pMess_->setMargin(16);
    pMess_->hide();

    lbTotals_ = new QLabel(this);
    lbTotals_->setObjectName(QStringLiteral("lbTotals"));
    // Hidden for users without the profit right. updateTotals then never fills it, and printList
    // never prints it.
    lbTotals_->setVisible(seesProfit_);

    pInfo_ = new QWidget(this);
    pInfo_->setObjectName(QStringLiteral("pInfo"));
    // The two detail models feed the parts and labour lists of the info panel; updateInfo fills
    // them only while that panel is visible.
    partsModel_ = new QSqlQueryModel(this);
    labourModel_ = new QSqlQueryModel(this);
    dxDBGrid2_ = ui::rowList(pInfo_, "dxDBGrid2", partsModel_);
    grTrud_ = ui::rowList(pInfo_, "grTrud", labourModel_);
    memoNote_ = ui::namedEdit(pInfo_, "memoNote");
    // The note is saved when editing finishes. saveNote skips unchanged and read-only notes.
    connect(memoNote_, &QLineEdit::editingFinished, this, &TfrmSprPor::saveNote);
    auto* infoLayout = new QGridLayout(pInfo_);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    infoLayout->addWidget(new QLabel(QStringLiteral("Части"), pInfo_), 0, 0);
    infoLayout->addWidget(new QLabel(QStringLiteral("Труд"), pInfo_), 0, 1);
    infoLayout->addWidget(dxDBGrid2_, 1, 0);
    infoLayout->addWidget(grTrud_, 1, 1);
    auto* note = new QHBoxLayout;
    note->addWidget(new QLabel(QStringLiteral("Бележка:"), pInfo_));
    note->addWidget(memoNote_, 1);
    infoLayout->addLayout(note, 2, 0, 1, 2);
    // Hidden until toggleInfo shows it. resetForShowing hides it again on every showing.
    pInfo_->hide();
}

void TfrmSprPor::buildCommands() {
    btnFilt_ = ui::namedPlainButton(this, "btnFilt", QStringLiteral("Критерии"));
    connect(btnFilt_, &QPushButton::clicked, this,
            [this] { pFilt_->setVisible(!pFilt_->isVisible()); });
    btnOtchet_ = ui::namedPlainButton(this, "btnOtchet", QStringLiteral("Отчет"));
    btnParts_ = ui::namedPlainButton(this, "btnParts", QStringLiteral("Части"));
    btnPay_ = ui::namedPlainButton(this, "btnPay", QStringLiteral("Плащане"));
    btnEditPor_ = ui::namedPlainButton(this, "btnEditPor", QStringLiteral("Редакция"));
    btnRestore_ = ui::namedPlainButton(this, "btnRestore", QStringLiteral("Връщане в работа"));
    prnPor_ = ui::namedPlainButton(this, "prnPor", QStringLiteral("Сервизна поръчка"));
    prnGrid_ = ui::namedPlainButton(this, "prnGrid", QStringLiteral("Печат"));
    connect(btnOtchet_, &QPushButton::clicked, this, &TfrmSprPor::showReport);
    connect(btnParts_, &QPushButton::clicked, this, &TfrmSprPor::showParts);
    connect(btnPay_, &QPushButton::clicked, this, &TfrmSprPor::showPayment);
    connect(btnEditPor_, &QPushButton::clicked, this, &TfrmSprPor::editHeader);
    connect(btnRestore_, &QPushButton::clicked, this, &TfrmSprPor::restoreOrder);
    connect(prnPor_, &QPushButton::clicked, this, &TfrmSprPor::printServiceOrder);
    connect(prnGrid_, &QPushButton::clicked, this, &TfrmSprPor::printList);

    auto* menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("menu"));
    QMenu* order = menu->addMenu(QStringLiteral("Поръчка"));
    QMenu* list = menu->addMenu(QStringLiteral("Списък"));
    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("popup"));

    // Each action is parented to the dialog, named, connected to its slot and added to its menu.
    // The returned pointer lets the action be grouped.
    auto add = [this](QMenu* into, const char* name, const QString& text, auto slot) {
        QAction* a = action(this, name, text);
        connect(a, &QAction::triggered, this, slot);
        into->addAction(a);
        return a;
    };
    // The menu action and the popup action of each command are kept together, so enableAll gives
    // them the same state as the matching button.
    reportActions_ = {add(order, "mnOtchet", QStringLiteral("Отчет"), &TfrmSprPor::showReport),
                      add(popup_, "popOtchet", QStringLiteral("Отчет"), &TfrmSprPor::showReport)};
    partsActions_ = {add(order, "mnParts", QStringLiteral("Части"), &TfrmSprPor::showParts),
                     add(popup_, "popParts", QStringLiteral("Части"), &TfrmSprPor::showParts)};
    payActions_ = {add(order, "mnPay", QStringLiteral("Плащане"), &TfrmSprPor::showPayment),
                   add(popup_, "popPay", QStringLiteral("Плащане"), &TfrmSprPor::showPayment)};
    order->addSeparator();
    popup_->addSeparator();
    prnPorActions_ = {add(popup_, "popPrnPor", QStringLiteral("Печат на сервизна поръчка"),
                          &TfrmSprPor::printServiceOrder)};
    popPrnCard_ = add(popup_, "popPrnCard", QStringLiteral("Печат на ремонтна карта"),
                      &TfrmSprPor::printRepairCard);
    mnChngType_ = add(order, "mnChngType", QStringLiteral("Смяна на типа на ремонта"),
                      &TfrmSprPor::changeType);
    mnWaitPart_ =
        add(order, "mnWaitPart", QStringLiteral("Чака за части"), &TfrmSprPor::waitForParts);
    mnNotReady_ =
        add(order, "mnNotReady", QStringLiteral("Връщане в работа"), &TfrmSprPor::restoreOrder);
    warrantyActions_ = {add(order, "mnWarrClaim", QStringLiteral("Предяви за гаранционен отчет"),
                            &TfrmSprPor::claimWarranty),
                        add(popup_, "popWarrClaim", QStringLiteral("Предяви за гаранционен отчет"),
                            &TfrmSprPor::claimWarranty)};
    order->addSeparator();
    mnInfo_ =
        add(order, "mnInfo", QStringLiteral("Части и труд на поръчката"), &TfrmSprPor::toggleInfo);
    mnInfo_->setCheckable(true);
    popup_->addSeparator();
    // The list actions, including column best-fit, are enabled only while the list has rows.
    // Saving the layout is in no group and is always enabled.
    listActions_ = {
        add(list, "mnPrnGrid", QStringLiteral("Печат на списъка"), &TfrmSprPor::printList),
        add(popup_, "popPrnGrid", QStringLiteral("Печат на списъка"), &TfrmSprPor::printList),
        add(popup_, "popExcel", QStringLiteral("Експорт към Excel"), &TfrmSprPor::exportList),
        add(list, "grBestFit", QStringLiteral("Ширина на колоните"),
            [this] { ui::fitColumns(grid_); })};
    list->addSeparator();
    add(list, "TBItem1", QStringLiteral("Запазване на изгледа"), &TfrmSprPor::saveLayout);
    columnMenu_ = list->addMenu(QStringLiteral("Колони"));
    columnMenu_->menuAction()->setObjectName(QStringLiteral("TBItem11"));
    // The column menu is rebuilt each time it opens, so its check marks reflect the columns
    // currently hidden.
    connect(columnMenu_, &QMenu::aboutToShow, this, &TfrmSprPor::fillColumnMenu);
    // Moving to another row re-evaluates every command and reloads the note and the parts and
    // labour of the new order.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        updateCommands();
        updateInfo();
    });
}

// Each setter re-evaluates the commands, because a button stays disabled while its callback is
// empty.
void TfrmSprPor::setReportCommand(OrderCommand command) {
    report_ = std::move(command);
    updateCommands();
}
void TfrmSprPor::setPartsCommand(OrderCommand command) {
    parts_ = std::move(command);
    updateCommands();
}
void TfrmSprPor::setPaymentCommand(OrderCommand command) {
    payment_ = std::move(command);
    updateCommands();
}
void TfrmSprPor::setPrintServiceOrder(OrderCommand command) {
    printServiceOrder_ = std::move(command);
    updateCommands();
}
void TfrmSprPor::setPrintRepairCard(OrderCommand command) {
    printRepairCard_ = std::move(command);
    updateCommands();
}

// The window is reset on every showing. A registration number waiting in pendingRegNo_ is then
// typed into the criteria and searched at once, and it is used only once.
void TfrmSprPor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    resetForShowing();
    if (!pendingRegNo_.isEmpty()) {
        eRegNo_->setText(pendingRegNo_);
        pendingRegNo_.clear();
        search();
    }
}

void TfrmSprPor::resetForShowing() {
    // Store mode 2 switches the parts list to the l.microBase and l.microPart columns. updateInfo
    // reads this from the model's "external" property.
    const bool external = settings_.storeMode(db_) == 2;
    partsModel_->setProperty("external", external);
    const QDate today = QDate::currentDate();
    for (ui::DateLimits* limits : notAfterToday_)
        limits->setLatest(today);
    // The default report period runs from the first day of the current month to today.
    date1_->setValue(QDate(today.year(), today.month(), 1));
    date2_->setValue(today);
    try {
        eMarka_->clear();
        eMarka_->addItems(brandChoices(db_));
        eClerk_->clear();
        eClerk_->addItems(technicianChoices(db_));
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
    for (QLineEdit* e : {ePorNo_, eNames_, eAdres_, ePhone_, eModel_, eRegNo_, eCouppe_, eEngine_})
        e->clear();
    fdate1_->clearValue();
    fdate2_->clearValue();
    // Index 0 is kNoChoice in both lists, which search reads as no brand and no technician.
    eMarka_->setCurrentIndex(0);
    eClerk_->setCurrentIndex(0);
    reportButtons_.first()->setChecked(true);
    // Called directly, because setChecked emits no toggled signal when the first button was
    // already checked, and the period dates would keep a stale enabled state.
    reportChosen();
    pInfo_->hide();
    mnInfo_->setChecked(false);
    pFilt_->show();
    restoreLayout();
    updateCommands();
}

// Typing any order number clears and disables every other criterion; emptying the field enables
// them again. For example, "15" wipes a client name typed earlier.
void TfrmSprPor::porNoEdited(const QString& text) {
    // An order number is a selection of its own.
    const bool free = text.trimmed().isEmpty();
    for (QLineEdit* e : {eNames_, eAdres_, ePhone_, eModel_, eRegNo_, eCouppe_, eEngine_}) {
        if (!free)
            e->clear();
        e->setEnabled(free);
    }
    for (QComboBox* c : {eMarka_, eClerk_}) {
        if (!free)
            c->setCurrentIndex(0);
        c->setEnabled(free);
    }
    for (ui::OptionalDateEdit* d : {fdate1_, fdate2_}) {
        if (!free)
            d->clearValue();
        d->setEnabled(free);
    }
}

// The index of the checked button; with none checked it equals the button count (6). Index 3 and
// above, the Received, Repaired and Paid reports, enable the period dates.
void TfrmSprPor::reportChosen() {
    const int chosen = int(std::find_if(reportButtons_.begin(), reportButtons_.end(),
                                        [](QRadioButton* b) { return b->isChecked(); }) -
                           reportButtons_.begin());
    const bool period = chosen >= 3;
    date1_->setEnabled(period);
    date2_->setEnabled(period);
}

// Only a reversed period is corrected, and an empty date never is. With from on the 10th and to on
// the 5th, editing "from" sets it to the 5th, while editing "to" sets it to the 10th.
void TfrmSprPor::keepPeriod(ui::OptionalDateEdit* edited, ui::OptionalDateEdit* from,
                            ui::OptionalDateEdit* to) {
    const auto a = from->value();
    const auto b = to->value();
    if (!a || !b || *a <= *b)
        return;
    // The edited date takes the other one's value.
    QSignalBlocker block(edited);
    edited->setValue(edited == from ? *b : *a);
}

void TfrmSprPor::search() {
    RegisterCriteria c;
    c.porNo = ePorNo_->text();
    c.names = eNames_->text();
    c.adres = eAdres_->text();
    c.phone = ePhone_->text();
    // Pick-list index 0 (kNoChoice) becomes an empty criterion.
    c.marka = eMarka_->currentIndex() > 0 ? eMarka_->currentText() : QString();
    c.model = eModel_->text();
    c.regNo = eRegNo_->text();
    c.clerk = eClerk_->currentIndex() > 0 ? eClerk_->currentText() : QString();
    c.couppe = eCouppe_->text();
    c.engine = eEngine_->text();
    c.from = fdate1_->value();
    c.to = fdate2_->value();
    std::optional<Selection> selection;
    try {
        // This can reach the database, to resolve the technician's id, so it may throw.
        selection = criteriaSelection(db_, c);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    // No usable criterion: every text is shorter than kMinCriterionLength, and no brand, known
    // technician or date is set.
    if (!selection) {
        ui::message(this, ui::captionMessage(),
                    QStringLiteral("Не сте задали критерий за търсене!"), ui::MessageIcon::Warning);
        return;
    }
    run(*selection);
}

void TfrmSprPor::runReport() {
    static const FixedReport reports[] = {FixedReport::Unfinished,        FixedReport::Overdue,
                                          FixedReport::ReadyNotCollected, FixedReport::Received,
                                          FixedReport::Repaired,          FixedReport::Paid};
    const auto checked = std::find_if(reportButtons_.begin(), reportButtons_.end(),
                                      [](QRadioButton* b) { return b->isChecked(); });
    if (checked == reportButtons_.end())
        return;
    // The button's index selects the report from the table above, which lists them in the same
    // order as the buttons.
    const FixedReport report = reports[checked - reportButtons_.begin()];
    const Selection selection =
        fixedReportSelection(report, date1_->value(), date2_->value(), QDate::currentDate());
    // Only a period report without dates yields an empty condition. The user must confirm before
    // every order is listed.
    if (selection.condition.isEmpty() &&
        !ui::ask(this,
                 QStringLiteral("Не сте задали дати за търсене - ще бъдат показани\nвсички "
                                "ремонти от началото на ползване на програмата\n\nЖелаете ли "
                                "да продължите?"),
                 ui::captionMessage()))
        return;
    run(selection);
}

// The filter panel is hidden and the selection's words become the list's caption. reload keeps no
// order, so the first row becomes current.
void TfrmSprPor::run(const Selection& selection) {
    pFilt_->hide();
    lbFilter_->setText(selection.text);
    selection_ = selection;
    reload(std::nullopt);
    if (model_->rowCount() == 0) {
        ui::message(this, ui::captionMessage(),
                    QStringLiteral("Няма намерени данни по зададените критерии!"),
                    ui::MessageIcon::Warning);
        // An empty result still refreshes the commands, so that nothing stays enabled for a row
        // that is gone.
        updateCommands();
        return;
    }
    // Column widths are fitted only once, not on every run.
    ui::fitColumnsOnce(grid_);
    grid_->setFocus();
}

// Does nothing before the first search or report. With keep set, the same order is reselected when
// it is still in the list; otherwise the first row becomes current.
void TfrmSprPor::reload(std::optional<qint64> keep) {
    if (!selection_)
        return;
    // The search runs in this thread: no input reaches the window meanwhile, so it is not
    // disabled (greying every control and back made each search repaint the whole window).
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The message is centred over the dialog and repainted explicitly, because the query blocks
    // the event loop and the label would not be painted otherwise.
    pMess_->adjustSize();
    pMess_->move((width() - pMess_->width()) / 2, (height() - pMess_->height()) / 2);
    pMess_->show();
    pMess_->raise();
    pMess_->repaint();
    std::optional<QString> failure;
    try {
        // The first day in euro is read again on every reload, so the currency columns follow the
        // current setting.
        euroSince_ = store::euroSince(db_);
        ui::showRows(
            *model_,
            store::listQuery(db_, registerQuery(*selection_, euroSince_), selection_->binds),
            registerHeaders());
    } catch (const store::DbError& e) {
        // After a failure, the model is emptied but keeps its headers, so the column hiding below
        // still has columns to work on.
        model_->clear();
        ui::setHeaders(*model_, registerHeaders());
        failure = e.message();
    }
    // Runs on success and on failure, and before the error is shown, so the hidden columns are
    // correct either way.
    applyFixedColumns();
    pMess_->hide();
    QApplication::restoreOverrideCursor();
    if (failure) {
        ui::error(this, *failure);
        updateCommands();
        return;
    }
    // selectOrder fails when the kept order has left the selection, for example after a command
    // changed the order. The first row is used instead.
    if (!keep || !selectOrder(*keep)) {
        if (model_->rowCount() > 0)
            grid_->setCurrentIndex(model_->index(0, 0));
    }
    updateTotals();
    updateCommands();
    updateInfo();
}

bool TfrmSprPor::selectOrder(qint64 idPor) {
    return ui::selectRowWithId(grid_, ColIdPor, idPor);
}

// Only hides columns and never shows them, except for ColCurrency. The columns the user chose stay
// as restoreLayout or the column menu left them.
void TfrmSprPor::applyFixedColumns() {
    for (int c = 0; c < ColumnCount; ++c) {
        if (neverShown(c) || (c == ColPech && !seesProfit_))
            grid_->setColumnHidden(c, true);
    }
    // Orders in leva and in euro in one list say which is which, beside their amounts.
    const bool mixed = listTotals().mixed;
    grid_->setColumnHidden(ColCurrency, !mixed);
    if (mixed) {
        QHeaderView* header = grid_->horizontalHeader();
        const int sum = header->visualIndex(ColSumAll);
        const int currency = header->visualIndex(ColCurrency);
        // The currency column is moved to sit just after the amount column. With the amount at
        // visual index 15 and the currency at 39, beside is 16. With the currency at 10, beside is
        // 15, since removing it shifts the amount to 14.
        const int beside = currency < sum ? sum : sum + 1;
        if (currency != beside)
            header->moveSection(currency, beside);
    }
}

// The first row stands for the whole selection; with no rows, every total is zero.
RegisterTotals TfrmSprPor::listTotals() const {
    // Every row carries the totals of the whole selection.
    return registerTotals(model_->rowCount() > 0 ? model_->record(0) : QSqlRecord());
}

void TfrmSprPor::updateTotals() {
    if (!seesProfit_ || !selection_)
        return;
    const RegisterTotals t = listTotals();
    // The line names its currency: orders of both currencies add up in euro.
    const bool euro = t.mixed || t.currency == store::kEur;
    // For example, "Общо в лева: такса 10.00; труд …", with the euro wording whenever the orders
    // are in euro or in both currencies.
    QString text = QStringLiteral("%1: такса %2; труд %3; части %4; сума %5; печалба %6")
                       .arg(euro ? QStringLiteral("Общо в евро") : QStringLiteral("Общо в лева"),
                            store::formatMoney(t.taksa), store::formatMoney(t.sumTrud),
                            store::formatMoney(t.sumParts), store::formatMoney(t.sumAll),
                            store::formatMoney(t.pech));
    // A mixed list gets a second line, built from the first day in euro, that explains the
    // conversion. printList carries that line onto the printout too.
    if (t.mixed && euroSince_)
        text += QLatin1Char('\n') + store::mixedTotalsNote(*euroSince_);
    lbTotals_->setText(text);
}

// The count of selected orders, which every row carries. It matches the number of rows the list
// shows.
qint64 TfrmSprPor::selectedOrders() const {
    return registerTotals(model_->rowCount() > 0 ? model_->record(0) : QSqlRecord()).orders;
}

// Reads through the model's data(), so the values arrive already converted: bools for flags, QDate
// for dates, numbers for amounts.
QVariant TfrmSprPor::currentValue(int column) const {
    const QModelIndex current = grid_->currentIndex();
    if (!current.isValid())
        return {};
    return model_->index(current.row(), column).data();
}

std::optional<qint64> TfrmSprPor::currentOrder() const {
    const QVariant id = currentValue(ColIdPor);
    if (!id.isValid() || id.isNull())
        return std::nullopt;
    return id.toLongLong();
}

QString TfrmSprPor::filterText() const {
    return lbFilter_->text();
}

int TfrmSprPor::listedRows() const {
    return model_->rowCount();
}

void TfrmSprPor::updateCommands() {
    // Commands need a current order. Report, parts, service-order printing and type change need it
    // not ready. Payment and restore need it ready but unpaid. Repair-card printing needs it
    // ready. Waiting for parts needs the registered state.
    const bool any = model_->rowCount() > 0;
    const bool has = any && currentOrder().has_value();
    const bool ready = has && currentValue(ColReady).toBool();
    const bool payed = has && currentValue(ColPayed).toBool();
    const bool notReady = has && !ready;
    const bool readyNotPaid = has && ready && !payed;
    btnOtchet_->setEnabled(notReady && bool(report_));
    enableAll(reportActions_, notReady && bool(report_));
    btnParts_->setEnabled(notReady && bool(parts_));
    enableAll(partsActions_, notReady && bool(parts_));
    btnPay_->setEnabled(readyNotPaid && bool(payment_));
    enableAll(payActions_, readyNotPaid && bool(payment_));
    prnPor_->setEnabled(notReady && bool(printServiceOrder_));
    enableAll(prnPorActions_, notReady && bool(printServiceOrder_));
    popPrnCard_->setEnabled(ready && bool(printRepairCard_));
    btnEditPor_->setEnabled(has);
    mnChngType_->setEnabled(notReady);
    mnWaitPart_->setEnabled(has && currentValue(ColPorState).toInt() == kStateRegistered);
    btnRestore_->setEnabled(readyNotPaid);
    mnNotReady_->setEnabled(readyNotPaid);
    // A ready warranty-type order can be claimed only when it has no claim yet. The check queries
    // the database on each row change, and a failure disables the claim.
    bool claimable = ready && currentValue(ColTypeWarr).toInt() == kWarrantyOrderType;
    if (claimable) {
        try {
            claimable = !claimOfOrder(db_, *currentOrder());
        } catch (const store::DbError&) {
            claimable = false;
        }
    }
    enableAll(warrantyActions_, claimable);
    prnGrid_->setEnabled(any);
    enableAll(listActions_, any);
    mnInfo_->setEnabled(any);
    const QString kind = currentValue(ColCodeGet).toString();
    // The note is editable only on an order that is not ready and whose codeGet is neither "PRO"
    // nor "MON".
    memoNote_->setReadOnly(
        !(notReady && kind != QLatin1String("PRO") && kind != QLatin1String("MON")));
}

void TfrmSprPor::updateInfo() {
    const auto id = currentOrder();
    // The note always follows the current order, even while the info panel is hidden.
    memoNote_->setText(id ? currentValue(ColNote).toString() : QString());
    // The part and labour lists are emptied instead of loaded while the panel is hidden, so a
    // query runs only for a panel the user can see.
    if (!pInfo_->isVisible() || !id) {
        partsModel_->clear();
        labourModel_->clear();
        return;
    }
    const bool external = partsModel_->property("external").toBool();
    const QString first = external ? QStringLiteral("l.microBase, l.microPart")
                                   : QStringLiteral("typeParts.Type, parts.Part");
    // Each list loads on its own: a failure empties that list, reports the error, and still lets
    // the other list load.
    auto load = [this, id](QSqlQueryModel* model, const QString& sql, const QStringList& headers) {
        try {
            ui::showRows(*model, store::listQuery(db_, sql, {{QStringLiteral("id"), *id}}),
                         headers);
        } catch (const store::DbError& e) {
            model->clear();
            ui::error(this, e.message());
        }
    };
    load(partsModel_,
         QStringLiteral("SELECT ") + first +
             QStringLiteral(", parts.PartNo, l.amnt, l.priceLV, l.serial FROM PartsInPor l "
                            "LEFT JOIN parts ON parts.id = l.idPart LEFT JOIN typeParts ON "
                            "typeParts.id = parts.TypeID WHERE l.idPor = :id ORDER BY l.id"),
         {external ? QStringLiteral("База данни") : QStringLiteral("Тип"),
          external ? QStringLiteral("Код на стока") : QStringLiteral("Означение"),
          QStringLiteral("Кат. номер"), QStringLiteral("Количество"), QStringLiteral("Цена"),
          QStringLiteral("Сериен номер")});
    load(labourModel_,
         QStringLiteral("SELECT j.Trud, j.Pr1, clerks.Name FROM Jobs_In_Por j LEFT JOIN clerks "
                        "ON clerks.id = j.idClerk WHERE j.idPor = :id ORDER BY j.id"),
         {QStringLiteral("Операция"), QStringLiteral("Цена"), QStringLiteral("Техник")});
    // Columns are sized after both lists are filled, so each list fits its current order.
    dxDBGrid2_->resizeColumnsToContents();
    grTrud_->resizeColumnsToContents();
}

void TfrmSprPor::toggleInfo() {
    pInfo_->setVisible(!pInfo_->isVisible());
    // The menu check follows the panel's actual visibility, and updateInfo loads or clears the
    // lists to match.
    mnInfo_->setChecked(pInfo_->isVisible());
    updateInfo();
}

void TfrmSprPor::saveNote() {
    const auto id = currentOrder();
    // Writes nothing without a current order, for a read-only note, or when the text equals the
    // stored note.
    if (!id || memoNote_->isReadOnly() || memoNote_->text() == currentValue(ColNote).toString())
        return;
    try {
        db_.exec(QStringLiteral("UPDATE porychka SET por_note = :n WHERE idPor = :id"),
                 {{"n", memoNote_->text()}, {"id", *id}});
        // The reload refreshes ColNote, so a later editingFinished with the same text does not
        // write again.
        reload(*id);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
}

// Nothing runs without a callback or a current order. The callback receives the order number, and
// the list is reloaded afterwards, keeping that order selected.
void TfrmSprPor::runOrderCommand(const OrderCommand& command) {
    const auto id = currentOrder();
    if (!command || !id)
        return;
    command(*id);
    // The command may have changed the order: show it as it is now.
    reload(*id);
}

void TfrmSprPor::showReport() {
    // The button's enabled state guards the menu and popup actions too, so all three follow the
    // rules of updateCommands.
    if (btnOtchet_->isEnabled())
        runOrderCommand(report_);
}

void TfrmSprPor::showParts() {
    if (btnParts_->isEnabled())
        runOrderCommand(parts_);
}

void TfrmSprPor::showPayment() {
    if (btnPay_->isEnabled())
        runOrderCommand(payment_);
}

void TfrmSprPor::printServiceOrder() {
    if (!currentOrder())
        return;
    // A ready order gets a warning here, even when the action was reached without the button.
    if (currentValue(ColReady).toBool()) {
        ui::message(this, ui::captionMessage(),
                    QStringLiteral("Не можете да отпечатате сервизна карта\nза поръчка, която "
                                   "вече е отчетена"),
                    ui::MessageIcon::Warning);
        return;
    }
    runOrderCommand(printServiceOrder_);
}

void TfrmSprPor::printRepairCard() {
    // The repair card is printed only for ready orders; otherwise the action does nothing.
    if (currentValue(ColReady).toBool())
        runOrderCommand(printRepairCard_);
}

void TfrmSprPor::editHeader() {
    const auto id = currentOrder();
    if (!id)
        return;
    // The dialog starts from the grid's values. Fields left empty in it keep their column
    // unchanged, as editOrderHeader skips them.
    TfrmEditPor dialog(db_, currentValue(ColClientName).toString(),
                       currentValue(ColRegNo).toString(), currentValue(ColCouppe).toString(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        editOrderHeader(db_, *id, dialog.clientName(), dialog.couppe(), dialog.regNo());
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
    // The list is reloaded even after a failed edit, so it shows what the database holds.
    reload(*id);
}

void TfrmSprPor::changeType() {
    const auto id = currentOrder();
    if (!id || currentValue(ColReady).toBool())
        return;
    try {
        // The check runs before the dialog, to explain how to remove the work. changeOrderType
        // checks again in its own transaction, and its false result is shown only through the
        // reload.
        if (orderHasWork(db_, *id)) {
            ui::message(this, ui::captionMessage(),
                        QStringLiteral("Не можете да смените типа на ремонта, ако имат въведени "
                                       "труд или части!\nЗа целта изберете \"Отчет\" и изтрийте "
                                       "всички вложени части и сервизни операции по "
                                       "поръчката!\nСлед това излезте от там, като натиснете "
                                       "бутона \"Изход\". След това можете да смените типа на "
                                       "ремонта"),
                        ui::MessageIcon::Warning);
            return;
        }
        TfrmChangeTypePor dialog(currentValue(ColTypeWarr).toInt(), this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        changeOrderType(db_, *id, dialog.selectedType());
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
    reload(*id);
}

void TfrmSprPor::waitForParts() {
    const auto id = currentOrder();
    // The menu's enabled state requires the registered state, so only a registered order is set to
    // wait for parts.
    if (!id || !mnWaitPart_->isEnabled())
        return;
    try {
        setWaitingForParts(db_, *id);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
    reload(*id);
}

void TfrmSprPor::restoreOrder() {
    const auto id = currentOrder();
    if (!id || !btnRestore_->isEnabled())
        return;
    try {
        restoreToWork(db_, *id);
    } catch (const OrderStateRefused& e) {
        // Paid, restored or paid out meanwhile: say why, then show the order as it is now.
        ui::message(this, ui::captionMessage(), e.message(), ui::MessageIcon::Warning);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
    reload(*id);
}

void TfrmSprPor::claimWarranty() {
    const auto id = currentOrder();
    if (!id)
        return;
    try {
        // A refusal is shown and the list reloaded, because the refusal may mean another
        // workstation changed the order.
        if (const auto why = claimRefusal(db_, *id)) {
            ui::message(this, ui::captionMessage(), *why, ui::MessageIcon::Warning);
            reload(*id);
            return;
        }
        const auto givers = warrantyGivers(db_);
        // Without any warranty giver, no claim can be made, so the dialog is not opened.
        if (givers.isEmpty()) {
            ui::message(this, ui::captionMessage(), noWarrantyGiversText(),
                        ui::MessageIcon::Warning);
            return;
        }
        // The dialog opens with the proposed claim, built from the order and the external
        // databases.
        TfrmNewWarr dialog(db_, *id, givers, proposeClaim(db_, *id, shell::externalDatabases(db_)),
                           this);
        ui::runModal(dialog);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
    // The list is reloaded after the dialog whatever it did, so the claim actions reflect the
    // order's new state.
    reload(*id);
}

void TfrmSprPor::printList() {
    if (model_->rowCount() == 0)
        return;
    ui::PrintHeader header;
    header.title = lbFilter_->text();
    // The printout carries the totals the window shows, to those who may see them.
    if (seesProfit_ && !lbTotals_->text().isEmpty())
        header.totals = lbTotals_->text().split(QLatin1Char('\n'));
    ui::printGrid(this, *grid_, header);
}

void TfrmSprPor::exportList() {
    if (model_->rowCount() == 0)
        return;
    // The export dialog offers spr_porychki.xls as the default file name.
    ui::exportGrid(this, *grid_, ui::ExportOptions{QStringLiteral("spr_porychki.xls")});
}

// Saves the header state: column order, widths and which columns are hidden.
void TfrmSprPor::saveLayout() {
    shell::userSettings().setValue(kLayoutKey, grid_->horizontalHeader()->saveState());
}

void TfrmSprPor::restoreLayout() {
    // The columns must exist before a saved state can be laid over them.
    if (model_->columnCount() == 0) {
        try {
            // A query with the condition "1 = 0" returns no rows but creates every column, so the
            // saved state has columns to apply to.
            ui::showRows(*model_,
                         store::listQuery(db_, registerQuery({QStringLiteral("1 = 0"), {}, {}})),
                         registerHeaders());
        } catch (const store::DbError&) {
            // Without columns the saved layout simply does not apply.
        }
    }
    const QByteArray state = shell::userSettings().value(kLayoutKey).toByteArray();
    // With no saved state, or one that does not apply, every column takes its default visibility
    // from hiddenByDefault.
    if (state.isEmpty() || !grid_->horizontalHeader()->restoreState(state)) {
        for (int c = 0; c < ColumnCount; ++c)
            grid_->setColumnHidden(c, hiddenByDefault(c));
    } else {
        ui::keepColumnWidths(grid_);
    }
    // Runs last, so a restored layout cannot show a never-shown column or profit to a user without
    // the right.
    applyFixedColumns();
}

void TfrmSprPor::fillColumnMenu() {
    columnMenu_->clear();
    const QStringList headers = registerHeaders();
    for (int c = 0; c < ColumnCount; ++c) {
        // The menu offers only the columns a user may choose. The currency column is excluded
        // because its visibility follows the list's currencies.
        if (neverShown(c) || c == ColCurrency || (c == ColPech && !seesProfit_))
            continue;
        QAction* a = columnMenu_->addAction(headers[c]);
        a->setCheckable(true);
        a->setChecked(!grid_->isColumnHidden(c));
        connect(a, &QAction::toggled, this, [this, c](bool on) {
            grid_->setColumnHidden(c, !on);
            // A column turned on is sized to its contents, since it may have been hidden at zero
            // width.
            if (on)
                grid_->resizeColumnToContents(c);
        });
    }
}

// Enter in the criteria panel searches, and Enter in the reports panel runs the report. Anywhere
// else, the dialog's own key handling applies.
void TfrmSprPor::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter runs what the focused panel is for.
        QWidget* focus = QApplication::focusWidget();
        if (isWithin(focus, criteria_)) {
            search();
            return;
        }
        if (isWithin(focus, reports_)) {
            runReport();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}
