/*
 * One dialog serves both kinds of account; TsrTransact and TsrClientsDebt only fix the kind and an
 * object name. The constructor stacks a partner and period bar, a grid fed by
 * finance::accountRows, and a row of balances and commands; a floating entry panel sits over them.
 * The refresh button doubles as a "list is stale" mark: choosing a partner, changing the period or
 * recording an entry enables it, and a successful loadRecords disables it. loaded_ and
 * loadedPeriod_ remember what the grid actually shows, for printing. Each database action catches
 * store::DbError and shows its message.
 */
#include "finance/accounts_window.h"

#include "shell/session.h"
#include "store/currency.h"
#include "store/database.h"
#include "store/money.h"
#include "ui/currency_picker.h"
#include "ui/grid_export.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"
#include "ui/row_list.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>

using finance::AccountKind;
using finance::AccountRefusal;
using finance::EntryType;

namespace {

bool forSuppliers(AccountKind kind) {
    return kind == AccountKind::Suppliers;
}

// Leva, dollars, euros in that order; used only in the print header.
QString balancesLine(const store::CurrencyAmounts& balances) {
    return QStringLiteral("Задължения: %1 %2; %3 %4; %5 %6")
        .arg(store::formatMoney(balances.leva), store::currencyText(store::kLeva),
             store::formatMoney(balances.usd), store::currencyText(store::kUsd),
             store::formatMoney(balances.eur), store::currencyText(store::kEur));
}

} // namespace

// The constructor ends by filling the partners and loading the first partner's records for the
// month to date.
AccountsWindow::AccountsWindow(AccountKind kind, store::Database& db, const shell::Session& session,
                               QWidget* parent)
    : QDialog(parent), kind_(kind), db_(db), session_(session) {
    const bool suppliers = forSuppliers(kind);
    setWindowTitle(suppliers ? QStringLiteral("Сметки с доставчици")
                             : QStringLiteral("Сметки с фирми-клиенти"));

    // The partner bar: whose account, over which period.
    bar_ = new QWidget(this);
    cmbDost_ = new QComboBox(bar_);
    cmbDost_->setObjectName(QStringLiteral("cmbDost"));
    cmbDost_->setMinimumWidth(260);
    date1_ = ui::namedDateEdit(bar_, "date1");
    date2_ = ui::namedDateEdit(bar_, "date2");
    period_ = new ui::PeriodPickers(
        date1_, date2_, {ui::PeriodPickers::Yield::Start, ui::PeriodPickers::Yield::End}, this);
    period_->setPeriod(store::monthToDate(period_->today()));
    btnRefresh_ = ui::namedPlainButton(bar_, "btnRefresh", QStringLiteral("Зареди"));
    auto* barLayout = new QHBoxLayout(bar_);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->addWidget(new QLabel(
        suppliers ? QStringLiteral("Доставчик:") : QStringLiteral("Фирма-клиент:"), bar_));
    barLayout->addWidget(cmbDost_, 1);
    barLayout->addSpacing(12);
    barLayout->addWidget(new QLabel(QStringLiteral("от"), bar_));
    barLayout->addWidget(date1_);
    barLayout->addWidget(new QLabel(QStringLiteral("до"), bar_));
    barLayout->addWidget(date2_);
    barLayout->addWidget(btnRefresh_);

    model_ = new QSqlQueryModel(this);
    grid_ = ui::rowList(this, "dxDBGrid1", model_);
    // A right click on the grid offers the export action, which is wired to the same slot as the
    // export button.
    grid_->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* exportAction = new QAction(QStringLiteral("Експорт"), grid_);
    exportAction->setObjectName(QStringLiteral("TBItem1"));
    grid_->addAction(exportAction);

    // Balances and commands.
    commands_ = new QWidget(this);
    eBGN_ = ui::readOnlyAmount(commands_, "eBGN");
    eUSD_ = ui::readOnlyAmount(commands_, "eUSD");
    eEUR_ = ui::readOnlyAmount(commands_, "eEUR");
    for (QLineEdit* balance : {eBGN_, eUSD_, eEUR_})
        balance->setMaximumWidth(120);
    auto* btnNal = ui::namedPlainButton(commands_, "btnNal", QStringLiteral("Салдо"));
    auto* btnTransact =
        ui::namedPlainButton(commands_, "btnTransact", QStringLiteral("Нова транзакция"));
    auto* btnPrn = ui::namedPlainButton(commands_, "btnPrn", QStringLiteral("Печат"));
    auto* btnExport = ui::namedPlainButton(commands_, "btnExport", QStringLiteral("Експорт"));
    auto* btnClose = ui::namedPlainButton(commands_, "BitBtn4", QStringLiteral("Изход"));
    auto* commandsLayout = new QHBoxLayout(commands_);
    commandsLayout->setContentsMargins(0, 0, 0, 0);
    commandsLayout->addWidget(new QLabel(QStringLiteral("Задължения:"), commands_));
    // Each balance field is followed by its currency's caption, in the same leva, dollars, euros
    // order as balancesLine.
    const std::pair<QLineEdit*, int> fields[] = {
        {eBGN_, store::kLeva}, {eUSD_, store::kUsd}, {eEUR_, store::kEur}};
    for (const auto& [field, currency] : fields) {
        commandsLayout->addWidget(field);
        commandsLayout->addWidget(new QLabel(store::currencyText(currency), commands_));
    }
    commandsLayout->addWidget(btnNal);
    commandsLayout->addStretch();
    commandsLayout->addWidget(btnTransact);
    commandsLayout->addWidget(btnPrn);
    commandsLayout->addWidget(btnExport);
    commandsLayout->addWidget(btnClose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar_);
    layout->addWidget(grid_, 1);
    layout->addWidget(commands_);

    // The entry panel floats over the window, centred, while an entry is made.
    pPay_ = ui::floatingPanel(this, "pPay");
    payType_ = new QComboBox(pPay_);
    payType_->setObjectName(QStringLiteral("PayType"));
    // The items follow EntryType's order, because recordEntry turns the current index straight
    // into an EntryType.
    payType_->addItems(finance::entryTypeTexts(kind));
    eSuma_ = ui::amountEdit(pPay_, "eSuma", false);
    ui::refuseMinus(eSuma_, QStringLiteral("Сумата се въвежда без знак: видът на транзакцията "
                                           "казва накъде отиват парите."));
    eVal_ = new QComboBox(pPay_);
    eVal_->setObjectName(QStringLiteral("eVal"));
    // Each item's data is the currency id that recordEntry reads with currentData.
    ui::fillCurrencyPicker(eVal_, store::currenciesOffered(db_));
    eNote_ = ui::namedEdit(pPay_, "eNote", 255);
    eNote_->setMinimumWidth(300);
    btnRec_ = ui::namedButton(pPay_, "btnRec", QStringLiteral("Запис"));
    auto* btnCancel = ui::namedPlainButton(pPay_, "btnCancel", QStringLiteral("Отказ"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Вид:"), payType_);
    form->addRow(QStringLiteral("Сума:"), eSuma_);
    form->addRow(QStringLiteral("Валута:"), eVal_);
    form->addRow(QStringLiteral("Основание:"), eNote_);
    auto* panelButtons = new QHBoxLayout;
    panelButtons->addStretch();
    panelButtons->addWidget(btnRec_);
    panelButtons->addWidget(btnCancel);
    auto* panelLayout = new QVBoxLayout(pPay_);
    panelLayout->addWidget(ui::panelTitle(pPay_, QStringLiteral("Нова транзакция")));
    panelLayout->addLayout(form);
    panelLayout->addLayout(panelButtons);

    // Neither a partner change nor a period change reloads the list; they only enable the refresh
    // button.
    connect(cmbDost_, &QComboBox::currentIndexChanged, this, &AccountsWindow::partnerChosen);
    connect(period_, &ui::PeriodPickers::changed, this, [this] { btnRefresh_->setEnabled(true); });
    connect(btnRefresh_, &QPushButton::clicked, this, &AccountsWindow::loadRecords);
    connect(btnNal, &QPushButton::clicked, this, &AccountsWindow::showBalances);
    connect(btnTransact, &QPushButton::clicked, this, &AccountsWindow::startEntry);
    connect(btnPrn, &QPushButton::clicked, this, &AccountsWindow::printRecords);
    connect(btnExport, &QPushButton::clicked, this, &AccountsWindow::exportRecords);
    connect(exportAction, &QAction::triggered, this, &AccountsWindow::exportRecords);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnRec_, &QPushButton::clicked, this, &AccountsWindow::recordEntry);
    connect(btnCancel, &QPushButton::clicked, this, &AccountsWindow::cancelEntry);

    resize(860, 520);
    // fillPartners runs first so that loadRecords finds the first partner selected. With no
    // partners, loadRecords does nothing.
    fillPartners();
    loadRecords();
}

// None when the combo is empty, since index -1 gives an invalid currentData.
std::optional<qint64> AccountsWindow::chosenPartner() const {
    const QVariant id = cmbDost_->currentData();
    if (!id.isValid())
        return std::nullopt;
    return id.toLongLong();
}

bool AccountsWindow::entryPanelShown() const {
    return !pPay_->isHidden();
}

// On a database error the message is shown and the combo ends up empty. The signal blocker keeps
// clearing and refilling from calling partnerChosen.
void AccountsWindow::fillPartners() {
    QList<finance::AccountPartner> partners;
    try {
        partners = finance::accountPartners(db_, kind_);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
    const QSignalBlocker quiet(cmbDost_);
    cmbDost_->clear();
    for (const finance::AccountPartner& partner : partners)
        cmbDost_->addItem(partner.name, partner.id);
    cmbDost_->setCurrentIndex(partners.isEmpty() ? -1 : 0);
}

void AccountsWindow::partnerChosen() {
    btnRefresh_->setEnabled(true);
}

// On a database error, loaded_, loadedPeriod_ and the refresh button stay as they were, so the
// list still counts as stale.
void AccountsWindow::loadRecords() {
    const std::optional<qint64> partner = chosenPartner();
    if (!partner)
        return;
    const store::Period period = period_->period();
    try {
        ui::showRows(*model_, finance::accountRows(db_, kind_, *partner, period),
                     finance::accountHeaders());
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    // The partner's name as it stands in the combo at load time. This pair lets printHeader
    // describe the loaded list even after the combo or the dates have changed.
    loaded_ = finance::AccountPartner{*partner, cmbDost_->currentText()};
    loadedPeriod_ = period;
    grid_->setColumnHidden(finance::AccountId, true);
    ui::fitColumnsOnce(grid_);
    // Only the note column stretches; the others keep their fitted widths.
    grid_->horizontalHeader()->setSectionResizeMode(finance::AccountNote, QHeaderView::Stretch);
    if (model_->rowCount() > 0) {
        grid_->setCurrentIndex(model_->index(0, finance::AccountDate));
        grid_->setFocus();
    }
    btnRefresh_->setEnabled(false);
    showBalances();
}

// Balances over all time, not over the period, for the partner now chosen in the combo. That
// partner can differ from loaded_ until the list is reloaded. On a database error the fields keep
// their old values.
void AccountsWindow::showBalances() {
    const std::optional<qint64> partner = chosenPartner();
    if (!partner)
        return;
    try {
        const store::CurrencyAmounts balances = finance::accountBalances(db_, kind_, *partner);
        eBGN_->setText(store::formatMoney(balances.leva));
        eUSD_->setText(store::formatMoney(balances.usd));
        eEUR_->setText(store::formatMoney(balances.eur));
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
}

// Each entry starts from a clean panel: settling type, amount 0, the first currency in the picker,
// an empty reason.
void AccountsWindow::startEntry() {
    if (!chosenPartner())
        return;
    payType_->setCurrentIndex(int(EntryType::Settle));
    eSuma_->setText(QStringLiteral("0"));
    // Debts in dollars or euros stay payable after the workshop went back to leva only.
    eVal_->setCurrentIndex(0);
    eNote_->clear();
    setEntryMode(true);
    payType_->setFocus();
}

void AccountsWindow::cancelEntry() {
    setEntryMode(false);
    cmbDost_->setFocus();
}

// Disabling the bar, the grid and the commands leaves only the panel usable. Making the record
// button the default lets Enter record the entry.
void AccountsWindow::setEntryMode(bool entering) {
    bar_->setEnabled(!entering);
    grid_->setEnabled(!entering);
    commands_->setEnabled(!entering);
    btnRec_->setDefault(entering);
    if (entering) {
        placeEntryPanel();
        pPay_->show();
        pPay_->raise();
    } else {
        pPay_->hide();
    }
}

void AccountsWindow::placeEntryPanel() {
    pPay_->adjustSize();
    ui::centreInParent(pPay_);
}

// An amount refusal selects the typed amount so it can be retyped. A partner refusal moves focus
// nowhere, because the combo is disabled while the panel is open. Every refusal leaves the panel
// open.
void AccountsWindow::refuse(const AccountRefusal& refusal) {
    switch (refusal.field) {
    case AccountRefusal::Field::Amount:
        ui::message(this, ui::captionError(), refusal.text, ui::MessageIcon::Error);
        eSuma_->setFocus();
        eSuma_->selectAll();
        break;
    case AccountRefusal::Field::Reason:
        ui::message(this, ui::captionError(), refusal.text, ui::MessageIcon::Warning);
        eNote_->setFocus();
        break;
    case AccountRefusal::Field::Currency:
        ui::message(this, ui::captionError(), refusal.text, ui::MessageIcon::Warning);
        eVal_->setFocus();
        break;
    case AccountRefusal::Field::Partner:
        ui::message(this, ui::captionMessage(), refusal.text, ui::MessageIcon::Warning);
        break;
    }
}

// The panel-shown guard keeps the record button from acting outside entry mode. The trimmed note
// is written back into the field, so the user sees the reason as it will be stored. Text that does
// not parse as money gets the same message as a non-positive amount.
void AccountsWindow::recordEntry() {
    const std::optional<qint64> partner = chosenPartner();
    if (!partner || !entryPanelShown())
        return;
    eNote_->setText(eNote_->text().trimmed());
    finance::PaymentEntry entry;
    // Relies on payType_ holding the entry types in EntryType order.
    entry.type = EntryType(payType_->currentIndex());
    entry.currency = eVal_->currentData().toInt();
    entry.reason = eNote_->text();
    const std::optional<double> amount = store::parseMoney(eSuma_->text());
    if (!amount) {
        refuse({finance::positiveAmountMessage(), AccountRefusal::Field::Amount});
        return;
    }
    entry.amount = *amount;
    if (const auto refusal = finance::checkPaymentEntry(entry)) {
        refuse(*refusal);
        return;
    }

    std::optional<double> owed;
    try {
        owed = finance::debtExceededBy(db_, kind_, *partner, entry);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    // Debt 80, amount 100: the user is asked whether to pay more than the 80 owed. A yes sets
    // overpaymentAccepted, so recordAccountPayment does not check the debt again. Without an
    // overpayment there is only a plain confirmation.
    if (owed) {
        const QString currency = store::currencyText(entry.currency);
        const QString question =
            (forSuppliers(kind_)
                 ? QStringLiteral("Сумата %1 %2 е по-голяма от задължението към доставчика "
                                  "(%3 %2).\nДа бъде ли записано плащането все пак?")
                 : QStringLiteral("Сумата %1 %2 е по-голяма от задължението на клиента "
                                  "(%3 %2).\nДа бъде ли записано плащането все пак?"))
                .arg(store::formatMoney(entry.amount), currency, store::formatMoney(*owed));
        if (!ui::ask(this, question, ui::captionMessage()))
            return;
        entry.overpaymentAccepted = true;
    } else if (!ui::ask(this, QStringLiteral("Моля потвърдете транзакцията!"),
                        ui::captionMessage())) {
        return;
    }

    std::optional<AccountRefusal> refusal;
    try {
        refusal = finance::recordAccountPayment(db_, kind_, *partner, entry, session_.userId());
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    // A refusal here comes from inside the transaction (the partner was deleted, or the debt
    // changed on another workstation), and nothing was written.
    if (refusal) {
        refuse(*refusal);
        return;
    }
    showBalances();
    // The list no longer shows every record of the period: offer to load it again.
    btnRefresh_->setEnabled(true);
    setEntryMode(false);
    cmbDost_->setFocus();
}

// Can throw DbError from accountBalances; printRecords catches it. The lines are a blank line, the
// current all-time balances, and the loaded period as day.month.year.
ui::PrintHeader AccountsWindow::printHeader() const {
    ui::PrintHeader header;
    if (!loaded_)
        return header;
    header.title = loaded_->name;
    header.lines = {QString(), balancesLine(finance::accountBalances(db_, kind_, loaded_->id)),
                    QStringLiteral("Финансови операции за периода %1-%2")
                        .arg(loadedPeriod_.from.toString(QStringLiteral("dd.MM.yyyy")),
                             loadedPeriod_.to.toString(QStringLiteral("dd.MM.yyyy")))};
    return header;
}

// Prints only a list that has been loaded and has rows.
void AccountsWindow::printRecords() {
    if (!loaded_ || model_->rowCount() == 0)
        return;
    ui::PrintHeader header;
    try {
        header = printHeader();
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    ui::printGrid(this, *grid_, header);
}

// The suggested file name depends on the kind of account.
void AccountsWindow::exportRecords() {
    if (model_->rowCount() == 0)
        return;
    ui::exportGrid(this, *grid_,
                   ui::ExportOptions{forSuppliers(kind_)
                                         ? QStringLiteral("Zadylzhenia_Dostavchici.xls")
                                         : QStringLiteral("Zadylzhenia_Clients.xls")});
}

// The partner combo gets focus on the first show only, not every time the window is shown again.
void AccountsWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (entryPanelShown())
        placeEntryPanel();
    if (!shownOnce_) {
        shownOnce_ = true;
        cmbDost_->setFocus();
    }
}

void AccountsWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (entryPanelShown())
        placeEntryPanel();
}

// While the entry panel is open, Escape (which ends in reject and then done) does not close the
// dialog. Отказ is the only way out of entry mode.
void AccountsWindow::done(int result) {
    if (entryPanelShown())
        return;
    QDialog::done(result);
}

// Supplier accounts, under their own object name.
TsrTransact::TsrTransact(store::Database& db, const shell::Session& session, QWidget* parent)
    : AccountsWindow(AccountKind::Suppliers, db, session, parent) {
    setObjectName(QStringLiteral("TsrTransact"));
}

// Client-firm accounts, under their own object name.
TsrClientsDebt::TsrClientsDebt(store::Database& db, const shell::Session& session, QWidget* parent)
    : AccountsWindow(AccountKind::Clients, db, session, parent) {
    setObjectName(QStringLiteral("TsrClientsDebt"));
}
