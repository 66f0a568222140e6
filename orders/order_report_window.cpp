/*
 * Dialog for working on one stored order in one of three modes: Parts books parts only, Report
 * adds parts and labour, picks a result and marks the order ready, and Payment takes the payment.
 * openOrder must run first: it loads the order head into head_, fills both line lists and sets up
 * money_, whose fee, discount and amount fields are linked through OrderMoney. Each button hands
 * an orders:: command the window's context(), then shows the money it returns and reloads the
 * lines. When another workstation has changed the order's state, currency, type or lines, the
 * command refuses, and refused, currencyRefused, orderTypeRefused or linesRefused reload the
 * window from the database.
 */
#include "orders/order_report_window.h"

#include "finance/finance_commands.h"
#include "finance/rate_dialog.h"
#include "orders/external_parts_dialog.h"
#include "orders/operations_catalogue_window.h"
#include "orders/order_parts_dialog.h"
#include "orders/order_payment.h"
#include "orders/order_ready.h"
#include "shell/business_settings.h"
#include "shell/session.h"
#include "shell/user_settings.h"
#include "staff/employees.h"
#include "store/database.h"
#include "store/list_query.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "store/proposed_amounts.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"
#include "ui/row_list.h"
#include "warehouse/part_catalogue.h"
#include "warehouse/stock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSettings>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace orders;

namespace {

// Key under which the user settings keep whether the repair card is printed; the checkbox writes
// it on every toggle.
const QString kPrintCardKey = QStringLiteral("Print ready card");

// Amounts in the fields as everywhere else: "1 234,50".
QString moneyText(double v) {
    return store::formatMoney(v);
}

// Empty or unparsable text counts as zero, so the money logic always gets a number.
double valueOf(const QLineEdit* edit) {
    return store::parseMoney(edit->text()).value_or(0);
}

// Failures other than the two named ones show the exception's own text.
QString externalText(const ExternalStoreError& e) {
    switch (e.failure()) {
    case ExternalFailure::GoodsNotFound:
        return QStringLiteral("Търсената стока не е намерена");
    case ExternalFailure::CannotOpen:
        return QStringLiteral("Грешка при отваряне на база на Микроинвест");
    default:
        return QString::fromStdString(e.what());
    }
}

} // namespace

// buildMoney and buildButtons call layout(), so they must run after the QVBoxLayout is installed;
// the parts and labour panels exist before they are added to it.
TfrmOtchet::TfrmOtchet(store::Database& db, shell::Session& session, QWidget* parent)
    : QDialog(parent), db_(db), session_(session) {
    setObjectName(QStringLiteral("TfrmOtchet"));
    resize(960, 680);
    listMode_ = new QComboBox(this);
    listMode_->setObjectName(QStringLiteral("listMode"));
    // Hidden combo whose index follows the mode; openOrder sets it.
    listMode_->addItems({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
    listMode_->hide();
    dxDBEdit1_ = new QLineEdit(this);
    dxDBEdit1_->setObjectName(QStringLiteral("dxDBEdit1"));
    dxDBEdit1_->setReadOnly(true);
    cmbState_ = new QComboBox(this);
    cmbState_->setObjectName(QStringLiteral("cmbState"));
    cmbClerks_ = new QComboBox(this);
    cmbClerks_->setObjectName(QStringLiteral("cmbClerks"));
    cmbPay_ = new QComboBox(this);
    cmbPay_->setObjectName(QStringLiteral("cmbPay"));
    cmbPay_->addItems({QStringLiteral("В брой"), QStringLiteral("По сметка на клиента")});
    chkPrnCard_ = new QCheckBox(QStringLiteral("Печат на ремонтна карта"), this);
    chkPrnCard_->setObjectName(QStringLiteral("chkPrnCard"));
    // Each toggle is stored at once; applyMode blocks this signal while setting the saved state,
    // so loading never writes it back.
    connect(chkPrnCard_, &QCheckBox::toggled, this,
            [](bool on) { shell::userSettings().setValue(kPrintCardKey, on); });
    lb_ = new QLabel(this);
    lb_->setObjectName(QStringLiteral("lb"));

    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("Поръчка №"), this));
    head->addWidget(dxDBEdit1_);
    head->addWidget(new QLabel(QStringLiteral("Резултат:"), this));
    head->addWidget(cmbState_);
    head->addWidget(new QLabel(QStringLiteral("Техник:"), this));
    head->addWidget(cmbClerks_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    buildParts();
    buildLabour();
    layout->addWidget(panParts_, 1);
    layout->addWidget(panTrud_, 1);
    buildMoney();
    buildButtons();
}

TfrmOtchet::~TfrmOtchet() = default;

void TfrmOtchet::buildParts() {
    panParts_ = new QGroupBox(QStringLiteral("Резервни части"), this);
    panParts_->setObjectName(QStringLiteral("panParts"));
    partsModel_ = new QSqlQueryModel(this);
    // The grids show the query models directly; loading a new query refreshes them.
    gridParts_ = ui::rowList(panParts_, "gridParts", partsModel_);
    btnAddPart_ = ui::namedButton(panParts_, "btnAddPart", QStringLiteral("Добави част"));
    btnDelPart_ = ui::namedButton(panParts_, "btnDelPart", QStringLiteral("Премахни част"));
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btnAddPart_);
    buttons->addWidget(btnDelPart_);
    buttons->addStretch();
    auto* l = new QHBoxLayout(panParts_);
    l->addWidget(gridParts_, 1);
    l->addLayout(buttons);
    connect(btnAddPart_, &QPushButton::clicked, this, &TfrmOtchet::addPart);
    connect(btnDelPart_, &QPushButton::clicked, this, &TfrmOtchet::removePart);
}

void TfrmOtchet::buildLabour() {
    panTrud_ = new QGroupBox(QStringLiteral("Труд"), this);
    panTrud_->setObjectName(QStringLiteral("panTrud"));
    labourModel_ = new QSqlQueryModel(this);
    grTrud_ = ui::rowList(panTrud_, "grTrud", labourModel_);
    addWorkOp_ = ui::namedButton(panTrud_, "addWorkOp", QStringLiteral("Добави труд"));
    delWork_ = ui::namedButton(panTrud_, "delWork", QStringLiteral("Премахни труд"));
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(addWorkOp_);
    buttons->addWidget(delWork_);
    buttons->addStretch();
    auto* l = new QHBoxLayout(panTrud_);
    l->addWidget(grTrud_, 1);
    l->addLayout(buttons);
    connect(addWorkOp_, &QPushButton::clicked, this, &TfrmOtchet::addLabour);
    connect(delWork_, &QPushButton::clicked, this, &TfrmOtchet::removeLabour);
}

void TfrmOtchet::buildMoney() {
    eParts_ = ui::amountEdit(this, "eParts", true);
    eTrudClient_ = ui::amountEdit(this, "eTrudClient", true);
    eTrudClerk_ = ui::amountEdit(this, "eTrudClerk", true);
    // The fee takes digits and a decimal point only.
    eTaksa_ = ui::amountEdit(this, "eTaksa", false);
    // The minus sign is refused with a message that sends discounts to their own field.
    ui::refuseMinus(eTaksa_, QStringLiteral("Таксата не може да бъде отрицателна. Отстъпка се "
                                            "въвежда в полето за отстъпка."));
    eDiscParts_ = ui::amountEdit(this, "eDiscParts", true);
    eDiscJobs_ = ui::amountEdit(this, "eDiscJobs", true);
    eOtst_ = ui::amountEdit(this, "eOtst", true);
    eSuma_ = ui::amountEdit(this, "eSuma", true);
    // Computed totals and client discount rates are display-only.
    for (QLineEdit* e : {eParts_, eTrudClient_, eTrudClerk_, eDiscParts_, eDiscJobs_})
        e->setReadOnly(true);
    // textEdited fires only on user typing, not on setText, so showMoney refreshing these fields
    // does not call the handlers again.
    connect(eTaksa_, &QLineEdit::textEdited, this, &TfrmOtchet::feeEdited);
    connect(eOtst_, &QLineEdit::textEdited, this, &TfrmOtchet::discountEdited);
    connect(eSuma_, &QLineEdit::textEdited, this, &TfrmOtchet::amountEdited);

    auto* box = new QGroupBox(this);
    box->setObjectName(QStringLiteral("boxSums"));
    moneyBox_ = box;
    auto* g = new QGridLayout(box);
    // Labels sit in even grid columns and fields in the next odd one, so logical columns 0 to 2
    // use grid columns 0 to 5.
    auto add = [&](int row, int col, const QString& label, QWidget* field) {
        g->addWidget(new QLabel(label, box), row, col * 2);
        g->addWidget(field, row, col * 2 + 1);
    };
    add(0, 0, QStringLiteral("Части:"), eParts_);
    add(1, 0, QStringLiteral("Труд (клиент):"), eTrudClient_);
    add(2, 0, QStringLiteral("Труд (техници):"), eTrudClerk_);
    add(0, 1, QStringLiteral("Отстъпка части %:"), eDiscParts_);
    add(1, 1, QStringLiteral("Отстъпка труд %:"), eDiscJobs_);
    add(2, 1, QStringLiteral("Такса:"), eTaksa_);
    add(0, 2, QStringLiteral("Отстъпка:"), eOtst_);
    add(1, 2, QStringLiteral("За плащане:"), eSuma_);
    add(2, 2, QStringLiteral("Плащане:"), cmbPay_);
    layout()->addWidget(box);
}

void TfrmOtchet::buildButtons() {
    btnReady_ = ui::namedButton(this, "btnReady", QStringLiteral("Готова"));
    btnPay_ = ui::namedButton(this, "btnPay", QStringLiteral("Плащане"));
    btnExit_ = ui::namedButton(this, "btnExit", QStringLiteral("Изход"));
    auto* row = new QHBoxLayout;
    row->addWidget(chkPrnCard_);
    row->addWidget(lb_, 1);
    row->addWidget(btnReady_);
    row->addWidget(btnPay_);
    row->addWidget(btnExit_);
    // layout() is the QVBoxLayout made in the constructor; the cast gives access to addLayout.
    qobject_cast<QVBoxLayout*>(layout())->addLayout(row);
    connect(btnReady_, &QPushButton::clicked, this, &TfrmOtchet::markReady);
    connect(btnPay_, &QPushButton::clicked, this, &TfrmOtchet::pay);
    connect(btnExit_, &QPushButton::clicked, this, &TfrmOtchet::reject);
}

// Titles are indexed by the mode's integer value, so their order must follow OrderMode's; order
// types outside 0 to 2 get no suffix.
QString TfrmOtchet::titleFor(OrderMode mode, int orderType) {
    static const char* const titles[] = {"Изписване на резервни части към поръчка",
                                         "Отчет на поръчка", "Плащане на поръчка"};
    static const char* const suffixes[] = {" - нормален ремонт", " - вътрешен ремонт за сервиза",
                                           " - гаранционен ремонт"};
    QString title = QString::fromUtf8(titles[static_cast<int>(mode)]);
    if (orderType >= 0 && orderType <= 2)
        title += QString::fromUtf8(suffixes[orderType]);
    return title;
}

// Opening -----------------------------------------------------------------------------------

bool TfrmOtchet::openOrder(qint64 idPor, OrderMode mode) {
    // An order that cannot be found leaves the window's state untouched and returns false.
    const auto head = loadOrderHead(db_, idPor);
    if (!head)
        return false;
    idPor_ = idPor;
    head_ = *head;
    mode_ = mode;
    showCurrency();
    listMode_->setCurrentIndex(static_cast<int>(mode));
    setWindowTitle(titleFor(mode, head_.type));
    dxDBEdit1_->setText(QString::number(idPor));
    // The payment choice and print checkbox start hidden each time; applyMode shows them when the
    // mode and client allow.
    cmbPay_->hide();
    cmbPay_->setCurrentIndex(0);
    chkPrnCard_->hide();
    // Client discount rates and firm id are looked up by the client names on the order.
    client_ = clientDiscounts(db_, head_.clientNames);
    applyMode();
    fillTechnicians();

    // Money starts from zero with only the client's discount rates; totals are then read from the
    // stored lines.
    money_ = OrderMoney{};
    money_.discParts = client_.parts;
    money_.discJobs = client_.jobs;
    showStatus(QStringLiteral("Списъка с частите"));
    loadPartLines();
    money_.parts = partsTotal(db_, idPor);
    showStatus(QStringLiteral("Заработка..."));
    const WorkTotals labour = labourTotals(db_, idPor);
    money_.labourClient = labour.labourClient;
    money_.labourClerk = labour.labourClerk;
    showStatus(QStringLiteral("Списък труд"));
    loadLabourLines();

    // Only the report mode records its opening; a state refusal means the order was taken
    // elsewhere and the window is not opened, while any other database error is shown and opening
    // goes on.
    if (mode == OrderMode::Report) {
        try {
            storeReportOpening(db_, idPor, client_);
        } catch (const OrderStateRefused& e) {
            // Another workstation reported or paid the order since it was chosen.
            lb_->clear();
            ui::message(this, ui::captionMessage(), e.message(), ui::MessageIcon::Warning);
            return false;
        } catch (const store::DbError& e) {
            ui::error(this, e.message());
        }
        // The head is read again because recording the opening can change it; if it has vanished,
        // the loaded head is kept.
        head_ = loadOrderHead(db_, idPor).value_or(head_);
        showCurrency();
    }
    money_.fee = head_.taksa;
    tmpSuma_ = head_.sumAll;
    money_.amount = tmpSuma_;
    // The discount is whatever separates the gross from the stored sum: a gross of 120 with sumAll
    // 100 shows a discount of 20.
    money_.discount = store::roundMoney(money_.gross() - tmpSuma_);
    money_.discountEnabled = true;
    lb_->clear();
    grTrud_->resizeColumnsToContents();

    // Only type 0 orders are paid by the client; for other types the fee, discount and amount are
    // zeroed and their fields stay disabled.
    const bool paying = head_.type == 0;
    for (QLineEdit* e : {eTaksa_, eOtst_, eSuma_})
        e->setEnabled(paying && mode != OrderMode::Parts);
    if (!paying) {
        money_.fee = 0;
        money_.discount = 0;
        money_.amount = 0;
    }
    if (mode == OrderMode::Parts)
        eTaksa_->setEnabled(false);
    showMoney();
    // Payment starts in the fee field with its text selected, ready to retype.
    if (mode == OrderMode::Payment)
        focusFee();
    return true;
}

// Rebuilds the result list and sets which panels, buttons and fields each mode allows; the switch
// covers the three modes.
void TfrmOtchet::applyMode() {
    cmbState_->clear();
    switch (mode_) {
    case OrderMode::Parts:
        cmbState_->addItem(QStringLiteral("Регистрирана"));
        cmbState_->setEnabled(false);
        btnReady_->hide();
        btnPay_->hide();
        panParts_->setEnabled(true);
        panTrud_->setEnabled(false);
        cmbClerks_->setEnabled(false);
        eParts_->setEnabled(false);
        btnAddPart_->setFocus();
        break;
    case OrderMode::Report: {
        cmbState_->addItems(resultTexts());
        cmbState_->setEnabled(true);
        cmbState_->setCurrentIndex(0);
        btnPay_->hide();
        btnReady_->show();
        panParts_->setEnabled(true);
        panTrud_->setEnabled(true);
        cmbClerks_->setEnabled(true);
        eParts_->setEnabled(true);
        // First use defaults to printing the card.
        QSettings settings = shell::userSettings();
        if (!settings.contains(kPrintCardKey))
            settings.setValue(kPrintCardKey, true);
        // Offered only where a repair card can be printed; never a tick that does nothing.
        chkPrnCard_->setVisible(bool(repairCard_));
        // Keeps setChecked from firing toggled and writing the setting it has just read.
        const QSignalBlocker block(chkPrnCard_);
        chkPrnCard_->setChecked(settings.value(kPrintCardKey).toBool());
        btnAddPart_->setFocus();
        break;
    }
    case OrderMode::Payment:
        cmbState_->addItems(resultTexts());
        cmbState_->setEnabled(false);
        // Payment shows the stored result, read-only.
        cmbState_->setCurrentIndex(resultItem(head_.porState));
        btnReady_->hide();
        // Paying by the client's account is offered only when the client has a firm id.
        cmbPay_->setVisible(client_.firmId.has_value());
        btnPay_->show();
        panParts_->setEnabled(false);
        panTrud_->setEnabled(false);
        cmbClerks_->setEnabled(false);
        eParts_->setEnabled(true);
        break;
    }
}

void TfrmOtchet::fillTechnicians() {
    cmbClerks_->clear();
    // Parts mode leaves the technician list empty.
    if (mode_ == OrderMode::Parts)
        return;
    cmbClerks_->addItems(staff::activeTechnicianNames(db_));
    if (cmbClerks_->count() == 0)
        return;
    // An order with no technician assigned defaults to the first active one.
    if (head_.idClerk == 0) {
        cmbClerks_->setCurrentIndex(0);
        return;
    }
    const int at = cmbClerks_->findText(staff::employeeName(db_, head_.idClerk));
    // The assigned technician is missing from the active names: the user is told, the combo is
    // unlocked for a new choice, and std::max turns the -1 into the first entry.
    if (at < 0) {
        ui::message(this, ui::captionMessage(),
                    QStringLiteral("Служителят, който е определен за тази поръчка, вече не "
                                   "работи в сервиза!"),
                    ui::MessageIcon::Information);
        cmbClerks_->setEnabled(true);
    }
    cmbClerks_->setCurrentIndex(std::max(0, at));
}

void TfrmOtchet::loadLines() {
    loadPartLines();
    loadLabourLines();
}

void TfrmOtchet::loadPartLines() {
    // With store mode 2 the first two columns come from the line's own microBase and microPart
    // rather than the part catalogue.
    const bool external = session_.settings().storeMode(db_) == 2;
    const QString firstColumns =
        external
            ? QStringLiteral("l.microBase, l.microPart")
            : QStringLiteral("(SELECT Type FROM typeParts WHERE typeParts.id = p.TypeID), p.Part");
    try {
        // The last selected column is the line id; currentLine reads it to know which line to
        // remove.
        partsModel_->setQuery(store::listQuery(
            db_,
            QStringLiteral("SELECT ") + firstColumns +
                QStringLiteral(", p.PartNo, (SELECT Marka FROM partMarka WHERE partMarka.id = "
                               "p.idMarka), p.barcode, l.serial, l.amnt, l.priceLV, "
                               "l.priceLV * l.amnt, l.id FROM PartsInPor l "
                               "LEFT JOIN parts p ON p.id = l.idPart WHERE l.idPor = :o "
                               "ORDER BY l.id"),
            {{QStringLiteral("o"), idPor_}}));
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    const QStringList partHeaders{external ? QStringLiteral("База данни") : QStringLiteral("Тип"),
                                  external ? QStringLiteral("Код на стока")
                                           : QStringLiteral("Означение"),
                                  QStringLiteral("Каталожен №"),
                                  QStringLiteral("Марка"),
                                  QStringLiteral("Баркод"),
                                  QStringLiteral("Сериен №"),
                                  QStringLiteral("Количество"),
                                  QStringLiteral("Цена"),
                                  QStringLiteral("Сума")};
    ui::setHeaders(*partsModel_, partHeaders);
    // Nine headers for ten columns: column 9, the line id, is hidden.
    gridParts_->setColumnHidden(partHeaders.size(), true);
    gridParts_->resizeColumnsToContents();
    // Selecting the last row makes the newest line the default for removal.
    if (partsModel_->rowCount() > 0)
        gridParts_->selectRow(partsModel_->rowCount() - 1);
}

void TfrmOtchet::loadLabourLines() {
    try {
        labourModel_->setQuery(store::listQuery(
            db_,
            QStringLiteral("SELECT j.Trud, j.Pr1, j.Pr2, (SELECT Name FROM clerks WHERE "
                           "clerks.id = j.idClerk), j.id FROM Jobs_In_Por j WHERE j.idPor = :o "
                           "ORDER BY j.id"),
            {{QStringLiteral("o"), idPor_}}));
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    const QStringList labourHeaders{QStringLiteral("Труд"), QStringLiteral("Цена"),
                                    QStringLiteral("За техника"), QStringLiteral("Техник")};
    ui::setHeaders(*labourModel_, labourHeaders);
    // Four headers: column 4, the labour line id, is hidden.
    grTrud_->setColumnHidden(labourHeaders.size(), true);
    grTrud_->resizeColumnsToContents();
    if (labourModel_->rowCount() > 0)
        grTrud_->selectRow(labourModel_->rowCount() - 1);
}

// Commands get this through statusReport, so their progress shows in the label and goes out as
// statusShown.
void TfrmOtchet::showStatus(const QString& text) {
    lb_->setText(text);
    // The step runs on this thread right after: paint the text before it blocks.
    lb_->repaint();
    Q_EMIT statusShown(text);
}

StatusReport TfrmOtchet::statusReport() {
    return [this](const QString& text) { showStatus(text); };
}

// Shows the refusal, then brings the window in line with the order as stored.
void TfrmOtchet::refused(const QString& text) {
    lb_->clear();
    ui::message(this, ui::captionMessage(), text, ui::MessageIcon::Warning);
    showCurrentState();
}

// After a refusal: an order still fit for this mode is shown with its lines and totals as
// stored now; one that has moved on (reported, paid, restored elsewhere) can no longer be
// worked on here, so the window closes as the order commands would refuse to open it, and the
// register shows the order as it is.
void TfrmOtchet::showCurrentState() {
    const auto head = loadOrderHead(db_, idPor_);
    // Payment needs a ready, unpaid order; Parts and Report need one still in work.
    const OrderStage needed =
        mode_ == OrderMode::Payment ? OrderStage::ReadyUnpaid : OrderStage::InWork;
    // When stageRefusal gives a reason, the order can no longer be worked on here and the dialog
    // is rejected.
    if (stageRefusal(head, idPor_, needed)) {
        reject();
        return;
    }
    // A currency change is handled entirely by followOrderCurrency, which reloads lines and money
    // itself.
    if (head->currency != head_.currency) {
        followOrderCurrency(*head);
        return;
    }
    head_ = *head;
    try {
        // context() still carries the fee and discount rates the window held; a database error
        // keeps the old money but the lines are still reloaded.
        money_ = currentMoney(db_, idPor_, context());
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
    loadLines();
    showMoney();
}

void TfrmOtchet::showCurrency() {
    moneyBox_->setTitle(QStringLiteral("Суми (%1)").arg(store::currencyText(head_.currency)));
}

// Before the questions of a booking: when the order's amounts are in another currency than the
// window loaded (the books moved to the euro on another workstation), or the order is of another
// type now, shows it so and says it, instead of asking about figures that no longer hold.
bool TfrmOtchet::followedOrderChanges() {
    std::optional<OrderHead> head;
    try {
        head = loadOrderHead(db_, idPor_);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        // A read error counts as handled, so the caller stops before booking.
        return true;
    }
    // An order that cannot be read returns false and the caller goes on.
    if (!head)
        return false;
    if (head->currency != head_.currency) {
        followOrderCurrency(*head);
        return true;
    }
    if (head->type != head_.type) {
        orderTypeRefused(OrderTypeChanged(idPor_, head_.type, head->type).message());
        return true;
    }
    return false;
}

// The order's lines and totals as they stand now, in the order's currency; the fee and the
// discount the user had in the fields converted at the fixed rate. Nothing is booked: the user
// looks and confirms again.
void TfrmOtchet::followOrderCurrency(const OrderHead& head) {
    lb_->clear();
    const int from = head_.currency;
    const int to = head.currency;
    // Converted before head_ is replaced, while from still names the currency the fields were
    // typed in.
    const double fee = store::atFixedRate(valueOf(eTaksa_), from, to);
    const double discount = store::atFixedRate(valueOf(eOtst_), from, to);
    head_ = head;
    showCurrency();
    try {
        money_ = currentMoney(db_, idPor_,
                              MoneyContext{fee, money_.discParts, money_.discJobs,
                                           mode_ == OrderMode::Parts, head_.currency, head_.type});
        // The typed discount is reapplied only where it is editable: type 0 orders outside Parts
        // mode.
        if (head_.type == 0 && mode_ != OrderMode::Parts)
            money_.discountTyped(discount);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
    loadLines();
    showMoney();
    // The warning comes after the fields show the converted figures, so the user sees what
    // changed.
    ui::message(this, ui::captionMessage(), store::proposedAmountsConvertedMessage(from, to),
                ui::MessageIcon::Warning);
}

// An operation refused prices made for another order type than the order's now: the window
// opens the order again as it stands (its title, its fee, the fields a warranty order keeps
// closed), so that what is booked next is priced for its type.
void TfrmOtchet::orderTypeRefused(const QString& text) {
    lb_->clear();
    ui::message(this, ui::captionMessage(), text, ui::MessageIcon::Warning);
    // If the order can no longer be opened in this mode, the dialog closes.
    if (!openOrder(idPor_, mode_))
        reject();
}

// Ready or payment refused the totals the window showed: another workstation changed the
// order's lines. The window shows them as they are now; the payment shows the order as stored
// when it was reported again.
void TfrmOtchet::linesRefused(const QString& text) {
    lb_->clear();
    ui::message(this, ui::captionMessage(), text, ui::MessageIcon::Warning);
    // Payment reopens the whole order, so the stored sum and discount are reloaded along with the
    // lines; other modes only refresh.
    if (mode_ == OrderMode::Payment) {
        if (!openOrder(idPor_, mode_))
            reject();
        return;
    }
    showCurrentState();
}

// An operation refused the window's amounts: the order's currency changed since they were loaded.
void TfrmOtchet::currencyRefused() {
    lb_->clear();
    try {
        if (const auto head = loadOrderHead(db_, idPor_))
            followOrderCurrency(*head);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
}

// The workshop's fee as the settings hold it now, for the question about a fee that differs.
double TfrmOtchet::defaultFee() {
    // Read fresh each time, so the checks compare against the current setting rather than one
    // cached at opening.
    return shell::BusinessSettings::load(db_).serviceFee();
}

void TfrmOtchet::showMoney(const QLineEdit* typedInto) {
    eParts_->setText(moneyText(money_.parts));
    eTrudClient_->setText(moneyText(money_.labourClient));
    eTrudClerk_->setText(moneyText(money_.labourClerk));
    eDiscParts_->setText(moneyText(money_.discParts));
    eDiscJobs_->setText(moneyText(money_.discJobs));
    // The field being typed into keeps the text as typed.
    if (typedInto != eTaksa_)
        eTaksa_->setText(moneyText(money_.fee));
    if (typedInto != eOtst_)
        eOtst_->setText(moneyText(money_.discount));
    if (typedInto != eSuma_)
        eSuma_->setText(moneyText(money_.amount));
    // The discount field follows discountEnabled only for client-paid orders outside Parts mode.
    if (mode_ != OrderMode::Parts && head_.type == 0)
        eOtst_->setEnabled(money_.discountEnabled);
}

// Linked money fields -----------------------------------------------------------------------

void TfrmOtchet::feeEdited() {
    // The typed fee is taken first, then feeChanged lets OrderMoney bring the other amounts in
    // line.
    money_.fee = valueOf(eTaksa_);
    money_.feeChanged(mode_ == OrderMode::Parts);
    showMoney(eTaksa_);
}

void TfrmOtchet::discountEdited() {
    money_.discountTyped(valueOf(eOtst_));
    showMoney(eOtst_);
}

void TfrmOtchet::amountEdited() {
    // Typing in the amount field is ignored while the discount field has focus.
    if (eOtst_->hasFocus())
        return;
    money_.amountTyped(valueOf(eSuma_));
    showMoney(eSuma_);
}

// The totals of the lines as the window shows them, for ready and payment to check against the
// lines they bill and credit.
WorkTotals TfrmOtchet::shownLines() const {
    // Ready and payment compare these with the stored lines and refuse with OrderLinesChanged when
    // they differ.
    return WorkTotals{money_.parts, money_.labourClient, money_.labourClerk};
}

// Every command gets this snapshot; one that finds the order's currency or type differing refuses
// with OrderCurrencyChanged or OrderTypeChanged, as the handlers below expect.
MoneyContext TfrmOtchet::context() const {
    return MoneyContext{money_.fee,      money_.discParts,
                        money_.discJobs, mode_ == OrderMode::Parts,
                        head_.currency,  head_.type};
}

// The command's money is taken as is; lines are reloaded because the command changed them.
void TfrmOtchet::applyChange(const OrderMoney& changed) {
    money_ = changed;
    loadLines();
    showMoney();
}

// Uses the selected row or else the last one; an empty list gives nothing. The id is read from the
// last, hidden column.
std::optional<qint64> TfrmOtchet::currentLine(QTableView* grid, QSqlQueryModel* model) const {
    const QModelIndex current = grid->currentIndex();
    const int row = current.isValid() ? current.row() : model->rowCount() - 1;
    if (row < 0)
        return std::nullopt;
    return model->index(row, model->columnCount() - 1).data().toLongLong();
}

// Parts -------------------------------------------------------------------------------------

void TfrmOtchet::addPart() {
    // Prices are proposed in the order's currency: the window follows it first.
    if (mode_ == OrderMode::Payment || followedOrderChanges())
        return;
    if (session_.settings().storeMode(db_) == 2)
        addExternalPart();
    else
        addStockPart();
}

void TfrmOtchet::addStockPart() {
    TfrmPorParts picker(db_, this);
    if (picker.exec() != QDialog::Accepted || !picker.choice())
        return;
    const auto chosen = *picker.choice();
    const auto part = warehouse::loadPart(db_, chosen.partId);
    if (!part)
        return;
    double price = 0;
    // A part already on the order keeps that line's price, so repeated lines of one part share a
    // price.
    if (const auto first = existingLinePrice(db_, idPor_, chosen.partId)) {
        price = *first;
    } else {
        std::optional<store::Rates> rates;
        // Exchange rates are asked for only when the price needs them; cancelling the rate dialog
        // books nothing.
        if (priceNeedsRates(*part, head_.type, head_.currency)) {
            rates = finance::ensureRates(this, db_);
            if (!rates)
                return;
        }
        price = newLinePrice(*part, head_.type, head_.currency, rates);
    }
    try {
        applyChange(orders::addStockPart(
            db_, {idPor_, chosen.partId, chosen.quantity, chosen.serial, price, session_.userId()},
            context()));
    } catch (const OrderStateRefused& e) {
        refused(e.message());
    } catch (const OrderCurrencyChanged&) {
        currencyRefused();
    } catch (const OrderTypeChanged& e) {
        orderTypeRefused(e.message());
    } catch (const warehouse::StockError&) {
        ui::message(this, ui::captionMessage(),
                    QStringLiteral("Артикулът не е намерен в наличността!"),
                    ui::MessageIcon::Warning);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
}

void TfrmOtchet::addExternalPart() {
    TfrmMicro picker(shell::externalDatabases(db_), this);
    // The first external database is preselected in the picker.
    picker.chooseDatabase(0);
    if (picker.exec() != QDialog::Accepted || !picker.choice())
        return;
    const auto chosen = *picker.choice();
    // Only type 0 orders charge for the goods; the sale price is rounded to money.
    const double price = head_.type == 0 ? store::roundMoney(chosen.goods.salePrice) : 0;
    try {
        applyChange(orders::addExternalPart(db_,
                                            {idPor_, chosen.databaseIndex, chosen.databasePath,
                                             chosen.goods.good, chosen.quantity, price},
                                            context()));
    } catch (const ExternalStoreError& e) {
        ui::message(this, ui::captionMessage(), externalText(e), ui::MessageIcon::Error);
    } catch (const OrderStateRefused& e) {
        refused(e.message());
    } catch (const OrderCurrencyChanged&) {
        currencyRefused();
    } catch (const OrderTypeChanged& e) {
        orderTypeRefused(e.message());
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
}

void TfrmOtchet::removePart() {
    const auto line = currentLine(gridParts_, partsModel_);
    // The line is looked up even in Payment mode, but nothing is removed there.
    if (!line || mode_ == OrderMode::Payment)
        return;
    try {
        // The external databases go along because removing a line can involve the external store
        // as well as the stock, as the handlers show.
        applyChange(removePartLine(db_, *line, session_.userId(), shell::externalDatabases(db_),
                                   context()));
    } catch (const ExternalStoreError& e) {
        ui::message(this, ui::captionMessage(), externalText(e), ui::MessageIcon::Error);
    } catch (const warehouse::StockError& e) {
        ui::error(this, e.message());
    } catch (const OrderStateRefused& e) {
        refused(e.message());
    } catch (const OrderCurrencyChanged&) {
        currencyRefused();
    } catch (const OrderTypeChanged& e) {
        orderTypeRefused(e.message());
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
}

// Labour ------------------------------------------------------------------------------------

void TfrmOtchet::addLabour() {
    // Labour is booked only while reporting.
    if (mode_ != OrderMode::Report || followedOrderChanges())
        return;
    // The operations window is created once and reused for later bookings.
    if (!workOp_)
        workOp_ = new TfrmWorkOp(db_, session_, this);
    QStringList technicians;
    for (int i = 0; i < cmbClerks_->count(); ++i)
        technicians << cmbClerks_->itemText(i);
    // The picker offers exactly the technicians listed in this window, priced for the order's
    // type.
    workOp_->setOrderMode(head_.type, technicians);
    if (workOp_->exec() != QDialog::Accepted || !workOp_->choice())
        return;
    const auto chosen = *workOp_->choice();
    // A chosen name with no matching technician books nothing.
    const auto technician = technicianByName(db_, chosen.technician);
    if (!technician)
        return;
    LabourBooking booking;
    booking.idPor = idPor_;
    booking.operationId = chosen.operationId;
    booking.description = chosen.entry.description;
    booking.clientPrice = chosen.entry.clientPrice;
    booking.technicianAmount = chosen.entry.technicianAmount;
    booking.technicianId = technician->id;
    booking.hours = chosen.entry.hours;
    booking.coefficient = chosen.entry.coefficient;
    // Whether labour is counted by time comes from the session settings at booking time.
    booking.byTime = session_.settings().workByTime();
    try {
        applyChange(addLabourLine(db_, booking, context()));
    } catch (const OrderStateRefused& e) {
        refused(e.message());
    } catch (const OrderCurrencyChanged&) {
        currencyRefused();
    } catch (const OrderTypeChanged& e) {
        orderTypeRefused(e.message());
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
}

void TfrmOtchet::removeLabour() {
    const auto line = currentLine(grTrud_, labourModel_);
    // Labour lines can be removed only while reporting.
    if (!line || mode_ != OrderMode::Report)
        return;
    try {
        applyChange(removeLabourLine(db_, *line, context()));
    } catch (const OrderStateRefused& e) {
        refused(e.message());
    } catch (const OrderCurrencyChanged&) {
        currencyRefused();
    } catch (const OrderTypeChanged& e) {
        orderTypeRefused(e.message());
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
}

// Ready and payment -------------------------------------------------------------------------

void TfrmOtchet::focusFee() {
    eTaksa_->setFocus();
    eTaksa_->selectAll();
}

// Each check is either a question, where yes moves on, or a warning, which always stops. At the
// first stop the named field gets focus and false is returned: a question answered yes followed by
// a warning gives false.
bool TfrmOtchet::runChecks(const QList<OrderCheck>& checks) {
    for (const OrderCheck& c : checks) {
        const bool goOn = c.question ? ui::ask(this, c.text, ui::captionMessage()) : false;
        if (!c.question)
            ui::message(this, ui::captionMessage(), c.text, ui::MessageIcon::Warning);
        if (goOn)
            continue;
        if (c.focus == CheckFocus::Fee)
            focusFee();
        else if (c.focus == CheckFocus::LabourClient)
            eTrudClient_->setFocus();
        return false;
    }
    return true;
}

// The amounts as typed, taken into the window's money, with the fee the settings hold now for
// the checks; nothing when the settings cannot be read (the user has been told).
std::optional<orders::CheckedMoney> TfrmOtchet::typedMoney() {
    // The typed amounts go into money_ before the checks, so the booking uses exactly what was
    // checked.
    money_.fee = valueOf(eTaksa_);
    money_.amount = valueOf(eSuma_);
    money_.discount = valueOf(eOtst_);
    // defaultFee starts at 0 and is filled below; the last value says whether any labour line is
    // listed.
    CheckedMoney checked{head_.type,
                         money_.amount,
                         money_.fee,
                         0,
                         money_.labourClient,
                         money_.labourClerk,
                         labourModel_->rowCount() > 0};
    try {
        checked.defaultFee = defaultFee();
    } catch (const store::DbError& e) {
        lb_->clear();
        ui::error(this, e.message());
        return std::nullopt;
    }
    return checked;
}

void TfrmOtchet::markReady() {
    // Only the report mode marks ready, and not over an order changed elsewhere.
    if (mode_ != OrderMode::Report || followedOrderChanges())
        return;
    const std::optional<CheckedMoney> checked = typedMoney();
    if (!checked || !runChecks(readyChecks(*checked)))
        return;
    // The print checkbox is hidden once the booking starts; its tick is still read after success.
    chkPrnCard_->hide();
    try {
        const ReadyOutcome outcome =
            orders::markReady(db_,
                              {idPor_, money_.fee, money_.labourClient, money_.parts, money_.amount,
                               cmbState_->currentIndex(), head_.currency, head_.type, shownLines()},
                              QDate::currentDate(), statusReport());
        // Another workstation marked it ready first: the user gets the stage reason, or the
        // already-reported text when stageRefusal gives none.
        if (outcome == ReadyOutcome::AlreadyReady) {
            refused(stageRefusal(loadOrderHead(db_, idPor_), idPor_, OrderStage::InWork)
                        .value_or(alreadyReportedText(idPor_)));
            return;
        }
    } catch (const OrderCurrencyChanged&) {
        currencyRefused();
        return;
    } catch (const OrderTypeChanged& e) {
        orderTypeRefused(e.message());
        return;
    } catch (const OrderLinesChanged& e) {
        linesRefused(e.message());
        return;
    } catch (const store::DbError& e) {
        lb_->clear();
        ui::error(this, e.message());
        return;
    }
    const bool printCard = chkPrnCard_->isChecked();
    // On success the same window reopens the order for payment; the card prints only when the box
    // was ticked and a repairCard_ callback is set.
    openOrder(idPor_, OrderMode::Payment);
    if (printCard && repairCard_)
        repairCard_(idPor_);
    btnExit_->setFocus();
}

void TfrmOtchet::pay() {
    if (mode_ != OrderMode::Payment)
        return;
    if (followedOrderChanges())
        return;
    showStatus(QStringLiteral("Начало отчет"));
    const std::optional<CheckedMoney> checked = typedMoney();
    // The status label is cleared on every way out short of payment.
    if (!checked || !runChecks(paymentChecks(*checked))) {
        lb_->clear();
        return;
    }
    PaymentInput in;
    in.idPor = idPor_;
    in.orderNumberText = dxDBEdit1_->text();
    in.clientNames = head_.clientNames;
    in.clientId = client_.firmId;
    in.fee = money_.fee;
    in.labourClient = money_.labourClient;
    in.labourClerk = money_.labourClerk;
    in.parts = money_.parts;
    in.amount = money_.amount;
    in.discount = money_.discount;
    // Account payment needs the choice visible (a client with a firm id) and its second item
    // chosen; anything else is cash.
    in.method =
        cmbPay_->isVisible() && cmbPay_->currentIndex() == 1 ? PayMethod::Account : PayMethod::Cash;
    in.foreignCurrencies = session_.settings().foreignCurrencies();
    in.externalDatabases = shell::externalDatabases(db_);
    in.userId = session_.userId();
    in.currency = head_.currency;
    in.orderType = head_.type;
    in.lines = shownLines();
    try {
        // Rates are asked for only when this payment needs foreign currencies; cancelling the rate
        // dialog stops without paying.
        if (paymentNeedsRates(db_, idPor_, in.foreignCurrencies)) {
            in.rates = finance::ensureRates(this, db_);
            if (!in.rates) {
                lb_->clear();
                return;
            }
        }
        const PaymentResult result =
            payOrder(db_, in, QDateTime::currentDateTime(), statusReport());
        lb_->clear();
        // Not paid means another workstation paid or reopened it first; the stage reason or the
        // already-paid text is shown.
        if (!result.paid) {
            refused(stageRefusal(loadOrderHead(db_, idPor_), idPor_, OrderStage::ReadyUnpaid)
                        .value_or(alreadyPaidText(idPor_)));
            return;
        }
    } catch (const OrderCurrencyChanged&) {
        currencyRefused();
        return;
    } catch (const OrderTypeChanged& e) {
        orderTypeRefused(e.message());
        return;
    } catch (const OrderLinesChanged& e) {
        linesRefused(e.message());
        return;
    } catch (const store::DbError& e) {
        lb_->clear();
        ui::error(this, e.message());
        return;
    } catch (const std::invalid_argument& e) {
        lb_->clear();
        ui::error(this, QString::fromStdString(e.what()));
        return;
    }
    // The dialog closes with acceptance only after a payment has gone through.
    accept();
}
