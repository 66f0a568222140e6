/*
 * Builds the cash-book dialog: a from/to period with a load button, the list of movements, the
 * till balances per currency and a hidden entry panel for manual deposits and withdrawals.
 * Changing a picker only enables the load button, while loaded_ records the period the list really
 * shows, which the printout and the reload after an entry use. While the entry panel is open the
 * other controls are disabled and the dialog cannot be closed; recording validates, asks for
 * confirmation, then hands the entry to finance::recordManualEntry.
 */
#include "finance/cash_book_window.h"

#include "finance/cash_book.h"
#include "shell/help_window.h"
#include "shell/own_data.h"
#include "shell/session.h"
#include "store/currency.h"
#include "store/database.h"
#include "store/db_error.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "ui/currency_picker.h"
#include "ui/grid_export.h"
#include "ui/grid_printer.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"
#include "ui/row_list.h"

#include <QCloseEvent>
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

// today_ is set once here and drives the default period, the currencies offered and the day
// startEntry puts in the pickers.
TsrKasa::TsrKasa(store::Database& db, const shell::Session& session, QWidget* parent,
                 const QDate& today)
    : QDialog(parent), db_(db), session_(session), today_(today) {
    setObjectName(QStringLiteral("TsrKasa"));
    setWindowTitle(QStringLiteral("Касова книга"));

    picker2_ = ui::namedDateEdit(this, "Picker2");
    picker3_ = ui::namedDateEdit(this, "Picker3");
    period_ = new ui::PeriodPickers(picker2_, picker3_, {}, this);
    period_->setToday(today_);
    period_->setPeriod(store::lastTwoDays(today_));
    btnSpr_ = ui::namedPlainButton(this, "btnSpr", QStringLiteral("Справка"));
    // A moved picker means the list no longer matches the pickers, so the load button is offered
    // again; a successful loadPeriod disables it.
    connect(period_, &ui::PeriodPickers::changed, btnSpr_, [this] { btnSpr_->setEnabled(true); });
    connect(btnSpr_, &QPushButton::clicked, this, &TsrKasa::loadPeriod);

    model_ = new QSqlQueryModel(this);
    grid_ = ui::rowList(this, "Grid", model_);

    balances_ = new QFrame(this);
    balances_->setObjectName(QStringLiteral("balances"));
    eBGN_ = ui::readOnlyAmount(balances_, "eBGN");
    eUSD_ = ui::readOnlyAmount(balances_, "eUSD");
    eEUR_ = ui::readOnlyAmount(balances_, "eEUR");
    auto* btnNal = ui::namedPlainButton(balances_, "btnNal", QStringLiteral("Наличност"));
    connect(btnNal, &QPushButton::clicked, this, &TsrKasa::showBalances);
    auto* balanceRow = new QHBoxLayout(balances_);
    balanceRow->setContentsMargins(0, 0, 0, 0);
    balanceRow->addWidget(new QLabel(QStringLiteral("В касата:"), balances_));
    // The till per currency, the lev among them: its old balance stays to be seen.
    for (auto [code, edit] : {std::pair{store::kLeva, eBGN_}, std::pair{store::kUsd, eUSD_},
                              std::pair{store::kEur, eEUR_}}) {
        balanceRow->addWidget(edit);
        balanceRow->addWidget(new QLabel(store::currencyText(code), balances_));
    }
    balanceRow->addWidget(btnNal);

    btnTransact_ = ui::namedPlainButton(this, "btnTransact", QStringLiteral("Нова транзакция"));
    connect(btnTransact_, &QPushButton::clicked, this, &TsrKasa::startEntry);
    auto* print = ui::namedPlainButton(this, "BitBtn1", QStringLiteral("Печат"));
    connect(print, &QPushButton::clicked, this, &TsrKasa::printList);
    auto* exportButton = ui::namedPlainButton(this, "BitBtn2", QStringLiteral("Експорт"));
    connect(exportButton, &QPushButton::clicked, this, &TsrKasa::exportList);
    btnExit_ = ui::namedPlainButton(this, "btnExit", QStringLiteral("Изход"));
    connect(btnExit_, &QPushButton::clicked, this, &QDialog::accept);

    // The entry panel sits over the list while an entry is being made.
    pTrans_ = new QFrame(this);
    pTrans_->setObjectName(QStringLiteral("pTrans"));
    pTrans_->setFrameShape(QFrame::StyledPanel);
    pTrans_->setAutoFillBackground(true);
    editSum_ = ui::amountEdit(pTrans_, "editSum", false);
    ui::refuseMinus(editSum_, QStringLiteral("Сумата се въвежда без знак: видът казва дали парите "
                                             "влизат в касата или излизат от нея."));
    payType_ = new QComboBox(pTrans_);
    payType_->setObjectName(QStringLiteral("PayType"));
    // Index 0 pays out and index 1 deposits: recordEntry reads index 1 as money in, and startEntry
    // resets to 0.
    payType_->addItems({QStringLiteral("Изплащане от касата"), QStringLiteral("Внасяне в касата")});
    eVal_ = new QComboBox(pTrans_);
    eVal_->setObjectName(QStringLiteral("eVal"));
    ui::fillCurrencyPicker(eVal_, store::currenciesOffered(db_, today_));
    editNote_ = ui::namedEdit(pTrans_, "EditNote", 255);
    auto* btnRec = ui::namedButton(pTrans_, "btnRec", QStringLiteral("Запис"));
    connect(btnRec, &QPushButton::clicked, this, &TsrKasa::recordEntry);
    auto* btnCancel = ui::namedPlainButton(pTrans_, "btnCancel", QStringLiteral("Отказ"));
    connect(btnCancel, &QPushButton::clicked, this, &TsrKasa::cancelEntry);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Сума:"), editSum_);
    form->addRow(QStringLiteral("Вид:"), payType_);
    form->addRow(QStringLiteral("Валута:"), eVal_);
    form->addRow(QStringLiteral("Основание:"), editNote_);
    auto* entryButtons = new QHBoxLayout;
    entryButtons->addStretch();
    entryButtons->addWidget(btnRec);
    entryButtons->addWidget(btnCancel);
    auto* entryLayout = new QVBoxLayout(pTrans_);
    entryLayout->addWidget(ui::panelTitle(pTrans_, QStringLiteral("Ръчна транзакция в касата")));
    entryLayout->addLayout(form);
    entryLayout->addLayout(entryButtons);
    pTrans_->hide();

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("от"), this));
    top->addWidget(picker2_);
    top->addWidget(new QLabel(QStringLiteral("до"), this));
    top->addWidget(picker3_);
    top->addWidget(btnSpr_);
    top->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnTransact_);
    bottom->addStretch();
    bottom->addWidget(print);
    bottom->addWidget(exportButton);
    bottom->addWidget(btnExit_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);
    layout->addWidget(pTrans_, 0, Qt::AlignHCenter);
    layout->addWidget(balances_);
    layout->addLayout(bottom);
    shell::addHelpAction(this, "Action1", QStringLiteral("Каса"));
    resize(900, 560);

    // Both run at construction, so a database error shows its message box before the dialog
    // appears.
    loadPeriod();
    showBalances();
    picker2_->setFocus();
}

bool TsrKasa::entering() const {
    // Visibility relative to the dialog, so this answers correctly even while the dialog itself is
    // hidden.
    return pTrans_->isVisibleTo(this);
}

void TsrKasa::loadPeriod() {
    // loaded_ changes only when the query and model update succeed; on a database error the
    // earlier list and period stay and the column set-up below is skipped.
    try {
        const store::Period period = period_->period();
        ui::showRows(*model_, finance::cashBookRows(db_, period), finance::cashBookHeaders());
        loaded_ = period;
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    // The id column stays in the model but is hidden; the note column takes the spare width.
    grid_->hideColumn(finance::CashId);
    ui::fitColumnsOnce(grid_);
    grid_->horizontalHeader()->setSectionResizeMode(finance::CashNote, QHeaderView::Stretch);
    btnSpr_->setEnabled(false);
    // Rows come latest first, so this selects the newest movement, on the date column since the id
    // column is hidden.
    if (model_->rowCount() > 0)
        grid_->setCurrentIndex(model_->index(0, finance::CashDate));
}

void TsrKasa::showBalances() {
    // On failure the fields keep the balances shown before.
    try {
        const store::CurrencyAmounts till = store::cashBalances(db_);
        eBGN_->setText(store::formatMoney(till.leva));
        eUSD_->setText(store::formatMoney(till.usd));
        eEUR_->setText(store::formatMoney(till.eur));
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
}

void TsrKasa::setEntering(bool entering) {
    pTrans_->setVisible(entering);
    // Everything that could change the list or the period, or leave the window, is disabled while
    // entering; print and export stay enabled.
    for (QWidget* w : std::initializer_list<QWidget*>{btnExit_, btnSpr_, btnTransact_, grid_,
                                                      balances_, picker2_, picker3_})
        w->setEnabled(!entering);
    // The loop re-enabled the load button unconditionally; it is offered only when the pickers
    // differ from the loaded period, e.g. after startEntry set them to today while yesterday's
    // period is loaded.
    if (!entering)
        btnSpr_->setEnabled(period_->period() != loaded_);
}

void TsrKasa::focusAmount() {
    editSum_->setFocus();
    editSum_->selectAll();
}

void TsrKasa::startEntry() {
    // focusAmount selects this 0, so typing replaces it.
    editSum_->setText(QStringLiteral("0"));
    payType_->setCurrentIndex(0);
    eVal_->setCurrentIndex(0);
    // With foreign currencies off the picker is disabled, and recordEntry then uses the national
    // currency of today_ instead of its selection.
    eVal_->setEnabled(session_.settings().foreignCurrencies());
    editNote_->clear();
    // The new movement is today's: the pickers show that day, the list stays as loaded.
    period_->setPeriod({today_, today_});
    setEntering(true);
    focusAmount();
}

void TsrKasa::recordEntry() {
    // An amount that does not parse becomes 0 and is refused below as not positive.
    const finance::ManualCashEntry entry{
        store::parseMoney(editSum_->text()).value_or(0), payType_->currentIndex() == 1,
        eVal_->isEnabled() ? eVal_->currentData().toInt() : store::nationalCurrency(db_, today_),
        editNote_->text()};
    using Field = finance::EntryRefusal::Field;
    // Checked before the confirmation so a plain mistake is reported without asking;
    // recordManualEntry checks again.
    if (const auto refusal = finance::checkManualEntry(entry)) {
        ui::message(this, ui::captionMessage(), refusal->text, ui::MessageIcon::Warning);
        // A reason refusal focuses the note; amount and currency refusals both go back to the
        // amount.
        if (refusal->field == Field::Reason) {
            editNote_->setFocus();
            editNote_->selectAll();
        } else {
            focusAmount();
        }
        return;
    }
    if (!ui::ask(this,
                 QStringLiteral("ВНИМАНИЕ! След запис няма да можете да изтриете направената "
                                "транзакция!\n\nЖелате ли да запишете въведените данни?"),
                 QStringLiteral("Транзакция"))) {
        focusAmount();
        return;
    }
    try {
        if (const auto refusal = finance::recordManualEntry(db_, entry, session_.userId())) {
            // A clock behind the latest movement cannot be corrected in this panel, so the entry
            // is cancelled; any other refusal leaves the panel open for correction.
            if (refusal->clockBehind) {
                ui::error(this, refusal->text);
                cancelEntry();
            } else {
                ui::message(this, ui::captionMessage(), refusal->text, ui::MessageIcon::Warning);
            }
            return;
        }
    } catch (const store::DbError& e) {
        // The panel stays open with its fields as typed.
        ui::error(this, e.message());
        return;
    }
    editNote_->clear();
    setEntering(false);
    // The balances are always re-read; the list reloads only when today_ lies in loaded_, e.g. 1st
    // to 3rd loaded with today_ the 3rd reloads, a past week loaded does not.
    showBalances();
    // The new movement is dated today: the list shows it when today is in the loaded period.
    if (loaded_.from <= today_ && today_ <= loaded_.to)
        loadPeriod();
}

// The note is cleared; the other fields are reset by the next startEntry.
void TsrKasa::cancelEntry() {
    editNote_->clear();
    setEntering(false);
}

// Dates come from loaded_, not the pickers, so they match the rows printed; the balances are read
// again at print time.
ui::PrintHeader TsrKasa::printHeader() {
    ui::PrintHeader header;
    header.title = QStringLiteral("Касови операции за периода");
    // Whose cash this is: a page taken out of the folder still says so.
    if (const QString name = shell::loadOwnData(db_).name.trimmed(); !name.isEmpty())
        header.lines << name;
    header.from = loaded_.from;
    header.to = loaded_.to;
    const store::CurrencyAmounts till = store::cashBalances(db_);
    header.totals = {QStringLiteral("Наличност в касата: %1 лв.; %2 USD; %3 EUR")
                         .arg(store::formatMoney(till.leva), store::formatMoney(till.usd),
                              store::formatMoney(till.eur))};
    return header;
}

void TsrKasa::printList() {
    // printHeader queries the database; a DbError is shown in a message box.
    try {
        ui::printGrid(this, *grid_, printHeader());
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
}

void TsrKasa::exportList() {
    ui::exportGrid(this, *grid_, ui::ExportOptions{QStringLiteral("Spravka_Kasa")});
}

// Escape reaches reject, which does nothing while the entry panel is open.
void TsrKasa::reject() {
    if (entering())
        return; // an open entry is recorded or cancelled first
    QDialog::reject();
}

// The close box comes through here and is ignored while an entry is open; btnExit_ calls accept
// but is disabled then.
void TsrKasa::closeEvent(QCloseEvent* event) {
    if (entering()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
