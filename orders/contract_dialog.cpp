/*
 * Edits one service contract in a modal form. startNew clears it for a new contract, while
 * startChange loads existing terms and locks the number, client and start. Field handlers keep the
 * end at least a month out, keep the second monthly visit day after the first, and show only the
 * panel for the chosen visit pattern. save gathers the fields into ContractTerms through formTerms
 * and hands them to orders to create or change the contract. It then accepts with the saved
 * number, or shows the refusal and focuses the field the refusal names.
 */
#include "orders/contract_dialog.h"

#include "invoicing/client_firms.h"
#include "invoicing/clients_window.h"
#include "store/currency.h"
#include "store/database.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using orders::ContractField;
using orders::VisitPattern;

namespace {

// Row i of the weekly list stands for weekday i + 1, as formTerms and startChange read it.
const char* const kWeekdays[] = {"Понеделник", "Вторник", "Сряда", "Четвъртък", "Петък"};

// Used for the date list items and for the keepAMonth note; addDate finds its new item again by
// this text.
QString shownDate(const QDate& day) {
    return day.toString(QStringLiteral("dd.MM.yyyy"));
}

// Days 1 to 31 at indexes 0 to 30, so day d sits at index d - 1 in a combo filled only here.
void fillDays(QComboBox* box) {
    for (int day = 1; day <= 31; ++day)
        box->addItem(QString::number(day));
}

} // namespace

// Only builds the widgets; startNew or startChange must run before showing, as they fill the
// fields and choose the mode.
TfrmNewDog::TfrmNewDog(store::Database& db, const QDate& today, QWidget* parent)
    : QDialog(parent), db_(db), today_(today) {
    setObjectName(QStringLiteral("TfrmNewDog"));
    buildForm();
}

void TfrmNewDog::buildForm() {
    eNomer_ = ui::numberEdit(this, "eNomer", QStringLiteral("[0-9]{0,9}"));
    eClients_ = new QComboBox(this);
    eClients_->setObjectName(QStringLiteral("eClients"));
    eClients_->setMinimumWidth(260);
    bitBtn5_ = ui::namedPlainButton(this, "BitBtn5", QStringLiteral("Клиенти..."));
    connect(bitBtn5_, &QPushButton::clicked, this, &TfrmNewDog::openClients);
    beginDate_ = ui::namedDateEdit(this, "beginDate");
    endDate_ = ui::namedDateEdit(this, "endDate");
    for (QDateEdit* edit : {beginDate_, endDate_})
        edit->setKeyboardTracking(false);
    connect(beginDate_, &QDateEdit::dateChanged, this, &TfrmNewDog::beginChanged);
    connect(endDate_, &QDateEdit::dateChanged, this, &TfrmNewDog::endChanged);
    memo1_ = new QPlainTextEdit(this);
    memo1_->setObjectName(QStringLiteral("Memo1"));
    memo1_->setTabChangesFocus(true);
    memo1_->setMaximumHeight(70);
    eTaksa_ = ui::amountEdit(this, "eTaksa", /*allowMinus*/ false);
    ui::refuseMinus(eTaksa_, QStringLiteral("Таксата се въвежда без знак."));
    pickPay_ = new QComboBox(this);
    pickPay_->setObjectName(QStringLiteral("pickPay"));
    fillDays(pickPay_);

    auto* clientRow = new QHBoxLayout;
    clientRow->addWidget(eClients_, 1);
    clientRow->addWidget(bitBtn5_);
    auto* datesRow = new QHBoxLayout;
    datesRow->addWidget(beginDate_);
    datesRow->addWidget(new QLabel(QStringLiteral("до"), this));
    datesRow->addWidget(endDate_);
    datesRow->addStretch();
    auto* feeRow = new QHBoxLayout;
    feeRow->addWidget(eTaksa_);
    feeRow->addWidget(new QLabel(store::currencyText(store::nationalCurrency(db_)) +
                                     QStringLiteral("   Плащане на число:"),
                                 this));
    feeRow->addWidget(pickPay_);
    feeRow->addWidget(new QLabel(QStringLiteral("от месеца"), this));
    feeRow->addStretch();
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Договор №:"), eNomer_);
    form->addRow(QStringLiteral("Клиент:"), clientRow);
    form->addRow(QStringLiteral("Срок от:"), datesRow);
    form->addRow(QStringLiteral("Месечна такса:"), feeRow);
    form->addRow(QStringLiteral("Обслужва се:"), memo1_);

    // Visits
    auto* visits = new QGroupBox(QStringLiteral("Посещения при клиента"), this);
    radioWeek_ = new QRadioButton(QStringLiteral("Всяка седмица"), visits);
    radioWeek_->setObjectName(QStringLiteral("radioWeek"));
    radioMonth_ = new QRadioButton(QStringLiteral("Всеки месец"), visits);
    radioMonth_->setObjectName(QStringLiteral("radioMonth"));
    radioYear_ = new QRadioButton(QStringLiteral("На определени дати"), visits);
    radioYear_->setObjectName(QStringLiteral("radioYear"));
    for (QRadioButton* radio : {radioWeek_, radioMonth_, radioYear_})
        connect(radio, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                setPattern(pattern());
        });

    pnWeek_ = new QListWidget(visits);
    pnWeek_->setObjectName(QStringLiteral("pnWeek"));
    for (const char* day : kWeekdays) {
        auto* item = new QListWidgetItem(QString::fromUtf8(day), pnWeek_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // Tall enough for all five weekdays plus frame and margin, so the list shows them without
    // scrolling.
    pnWeek_->setFixedHeight(pnWeek_->sizeHintForRow(0) * 5 + 2 * pnWeek_->frameWidth() + 4);

    pnMonth_ = new QWidget(visits);
    pnMonth_->setObjectName(QStringLiteral("pnMonth"));
    pick1_ = new QComboBox(pnMonth_);
    pick1_->setObjectName(QStringLiteral("pick1"));
    fillDays(pick1_);
    pick2_ = new QComboBox(pnMonth_);
    pick2_->setObjectName(QStringLiteral("pick2"));
    // Index 0 means no second day, which shifts the days by one: here day d sits at index d, not d
    // - 1 as in pick1.
    pick2_->addItem(QStringLiteral("няма"));
    fillDays(pick2_);
    // Both pickers re-check, so moving the first day later can clear a second day that no longer
    // follows it.
    connect(pick1_, &QComboBox::currentIndexChanged, this, &TfrmNewDog::keepSecondDayLater);
    connect(pick2_, &QComboBox::currentIndexChanged, this, &TfrmNewDog::keepSecondDayLater);
    auto* month = new QHBoxLayout(pnMonth_);
    month->setContentsMargins(0, 0, 0, 0);
    month->addWidget(new QLabel(QStringLiteral("На число:"), pnMonth_));
    month->addWidget(pick1_);
    month->addWidget(new QLabel(QStringLiteral("и на число:"), pnMonth_));
    month->addWidget(pick2_);
    month->addWidget(new QLabel(QStringLiteral("(събота и неделя - в понеделник)"), pnMonth_));
    month->addStretch();

    pnYear_ = new QWidget(visits);
    pnYear_->setObjectName(QStringLiteral("pnYear"));
    grYear_ = new QListWidget(pnYear_);
    grYear_->setObjectName(QStringLiteral("grYear"));
    eDateIns_ = ui::namedDateEdit(pnYear_, "eDateIns");
    lbIns_ = ui::namedPlainButton(pnYear_, "lbIns", QStringLiteral("Добави"));
    lbDel_ = ui::namedPlainButton(pnYear_, "lbDel", QStringLiteral("Изтрий"));
    connect(lbIns_, &QPushButton::clicked, this, &TfrmNewDog::addDate);
    connect(lbDel_, &QPushButton::clicked, this, &TfrmNewDog::deleteDate);
    auto* yearButtons = new QVBoxLayout;
    yearButtons->addWidget(eDateIns_);
    yearButtons->addWidget(lbIns_);
    yearButtons->addWidget(lbDel_);
    yearButtons->addStretch();
    auto* year = new QHBoxLayout(pnYear_);
    year->setContentsMargins(0, 0, 0, 0);
    year->addWidget(grYear_, 1);
    year->addLayout(yearButtons);
    pnYear_->setFixedHeight(130);

    auto* radios = new QHBoxLayout;
    radios->addWidget(radioWeek_);
    radios->addWidget(radioMonth_);
    radios->addWidget(radioYear_);
    radios->addStretch();
    auto* visitLayout = new QVBoxLayout(visits);
    visitLayout->addLayout(radios);
    visitLayout->addWidget(pnWeek_);
    visitLayout->addWidget(pnMonth_);
    visitLayout->addWidget(pnYear_);
    visitLayout->addStretch();

    btnRec_ = ui::namedPlainButton(this, "btnRec", QStringLiteral("Запис"));
    btnCancel_ = ui::namedPlainButton(this, "btnCancel", QStringLiteral("Отказ"));
    connect(btnRec_, &QPushButton::clicked, this, &TfrmNewDog::save);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnRec_);
    buttons->addWidget(btnCancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(visits, 1);
    layout->addLayout(buttons);
    setMinimumWidth(600);
}

void TfrmNewDog::fillClients(std::optional<qint64> select) {
    eClients_->clear();
    for (const invoicing::FirmName& firm : invoicing::firmNames(db_))
        eClients_->addItem(firm.name, firm.id);
    // When the requested firm is absent or not given, the first firm is taken; with no firms the
    // index becomes -1.
    const int index = select ? eClients_->findData(*select) : -1;
    eClients_->setCurrentIndex(index >= 0 ? index : (eClients_->count() > 0 ? 0 : -1));
}

void TfrmNewDog::startNew() {
    change_.reset();
    saved_.reset();
    setWindowTitle(QStringLiteral("Нов абонаментен договор"));
    // filling_ stops beginChanged and endChanged from correcting the end while fields are set one
    // by one. keepAMonth runs once, after filling ends.
    filling_ = true;
    pick1_->setCurrentIndex(0);
    pick2_->setCurrentIndex(0);
    eTaksa_->setText(QStringLiteral("0"));
    setDates({});
    memo1_->clear();
    // The end defaults to the last day of the current year; keepAMonth then pushes it later if
    // that is less than a month away.
    endDate_->setDate(QDate(today_.year(), 12, 31));
    fillClients(std::nullopt);
    eNomer_->clear();
    beginDate_->setDate(today_);
    radioMonth_->setChecked(true);
    // Called directly because toggled does not fire when the monthly radio is already checked,
    // which would leave the panels as they were.
    setPattern(VisitPattern::Monthly);
    for (int i = 0; i < pnWeek_->count(); ++i)
        pnWeek_->item(i)->setCheckState(Qt::Unchecked);
    pickPay_->setCurrentIndex(0);
    eDateIns_->setDate(today_);
    for (QWidget* w : {static_cast<QWidget*>(eNomer_), static_cast<QWidget*>(eClients_),
                       static_cast<QWidget*>(beginDate_), static_cast<QWidget*>(bitBtn5_)})
        w->setEnabled(true);
    filling_ = false;
    keepAMonth();
    eNomer_->setFocus();
}

void TfrmNewDog::startChange(const orders::ContractTerms& t) {
    // Kept as the contract was when the change began; save passes it along with the new terms.
    change_ = t;
    saved_.reset();
    setWindowTitle(QStringLiteral("Промяна на условията по договор No%1").arg(t.number));
    filling_ = true;
    eNomer_->setText(QString::number(t.number));
    fillClients(t.clientId);
    beginDate_->setDate(t.begin);
    endDate_->setDate(t.end);
    memo1_->setPlainText(t.covers);
    eTaksa_->setText(store::formatMoney(t.fee));
    // Stored days outside 1..31 are clamped, so a payDay of 0 shows as day 1 and 40 as day 31.
    pickPay_->setCurrentIndex(std::clamp(t.payDay, 1, 31) - 1);
    for (int i = 0; i < pnWeek_->count(); ++i)
        pnWeek_->item(i)->setCheckState(t.plan.weekdays.contains(i + 1) ? Qt::Checked
                                                                        : Qt::Unchecked);
    pick1_->setCurrentIndex(std::clamp(t.plan.firstDay, 1, 31) - 1);
    pick2_->setCurrentIndex(t.plan.secondDay ? *t.plan.secondDay : 0);
    setDates(t.plan.dates);
    eDateIns_->setDate(today_);
    (t.plan.pattern == VisitPattern::Weekly    ? radioWeek_
     : t.plan.pattern == VisitPattern::Monthly ? radioMonth_
                                               : radioYear_)
        ->setChecked(true);
    // Set directly for the same reason as in startNew: the chosen radio may already be checked.
    setPattern(t.plan.pattern);
    // Number, client and start stay as the contract was made.
    for (QWidget* w : {static_cast<QWidget*>(eNomer_), static_cast<QWidget*>(eClients_),
                       static_cast<QWidget*>(beginDate_), static_cast<QWidget*>(bitBtn5_)})
        w->setEnabled(false);
    // Unlike startNew, keepAMonth does not run here, so the loaded dates stay as stored until the
    // user edits one.
    filling_ = false;
    endDate_->setFocus();
}

VisitPattern TfrmNewDog::pattern() const {
    if (radioWeek_->isChecked())
        return VisitPattern::Weekly;
    if (radioYear_->isChecked())
        return VisitPattern::Dates;
    return VisitPattern::Monthly;
}

void TfrmNewDog::setPattern(VisitPattern pattern) {
    pnWeek_->setVisible(pattern == VisitPattern::Weekly);
    pnMonth_->setVisible(pattern == VisitPattern::Monthly);
    pnYear_->setVisible(pattern == VisitPattern::Dates);
}

void TfrmNewDog::beginChanged() {
    if (!filling_)
        keepAMonth();
}

void TfrmNewDog::endChanged() {
    if (!filling_)
        keepAMonth();
}

void TfrmNewDog::keepAMonth() {
    const QDate begin = beginDate_->date();
    QDate least = begin.addMonths(1);
    QString why = QStringLiteral("Договорът е поне за един месец.");
    // Example: a start two weeks ago gives start plus a month, only two weeks from now. That is
    // short of today plus a month, so the least end becomes today plus a month. A start from today
    // on needs only start plus a month.
    if (begin < today_ && least < today_.addMonths(1)) {
        least = today_.addMonths(1);
        why = QStringLiteral("Договорът продължава поне месец след днешната дата.");
    }
    if (endDate_->date() >= least)
        return;
    {
        // Blocked so that moving the end does not trigger endChanged and run this check again.
        const QSignalBlocker block(endDate_);
        endDate_->setDate(least);
    }
    ui::noteAtField(endDate_, why + QStringLiteral(" Поставена е %1.").arg(shownDate(least)));
}

void TfrmNewDog::keepSecondDayLater() {
    // pick1 index i is day i + 1 and pick2 index k is day k, so this tests second day <= first
    // day. Example: a first day of 10 (index 9) with a second day of 10 (index 10) clears the
    // second, while 11 stays.
    if (pick2_->currentIndex() > 0 && pick2_->currentIndex() <= pick1_->currentIndex() + 1) {
        const QSignalBlocker block(pick2_);
        pick2_->setCurrentIndex(0);
    }
}

// The list is kept sorted, and each item stores its QDate under Qt::UserRole, so dates() reads
// back real dates rather than the shown text.
void TfrmNewDog::setDates(const QList<QDate>& dates) {
    grYear_->clear();
    QList<QDate> sorted = dates;
    std::sort(sorted.begin(), sorted.end());
    for (const QDate& day : sorted) {
        auto* item = new QListWidgetItem(shownDate(day), grYear_);
        item->setData(Qt::UserRole, day);
    }
}

QList<QDate> TfrmNewDog::dates() const {
    QList<QDate> list;
    for (int i = 0; i < grYear_->count(); ++i)
        list << grYear_->item(i)->data(Qt::UserRole).toDate();
    return list;
}

void TfrmNewDog::addDate() {
    const QDate day = eDateIns_->date();
    // Dates after the contract end are refused with a warning; dates before the start are not
    // checked here.
    if (day > endDate_->date()) {
        ui::message(this, ui::captionMessage(),
                    QStringLiteral("Въведената дата е след крайния срок на договора!"),
                    ui::MessageIcon::Warning);
        eDateIns_->setFocus();
        return;
    }
    QList<QDate> list = dates();
    // A date already listed is not added twice, but it is still selected below.
    if (!list.contains(day))
        list << day;
    setDates(list);
    const auto found = grYear_->findItems(shownDate(day), Qt::MatchExactly);
    if (!found.isEmpty())
        grYear_->setCurrentItem(found.front());
}

void TfrmNewDog::deleteDate() {
    // With nothing selected the pointer is null, and deleting it does nothing.
    delete grYear_->currentItem();
}

orders::ContractTerms TfrmNewDog::formTerms() const {
    orders::ContractTerms t;
    t.number = eNomer_->text().toLongLong();
    // The client is 0 when none is selected, as with an empty firm list.
    t.clientId = eClients_->currentIndex() >= 0 ? eClients_->currentData().toLongLong() : 0;
    t.begin = beginDate_->date();
    t.end = endDate_->date();
    t.covers = memo1_->toPlainText();
    // Text that is no amount counts as none: the user is asked for a positive fee.
    t.fee = store::parseMoney(eTaksa_->text()).value_or(0);
    t.payDay = pickPay_->currentIndex() + 1;
    t.plan.pattern = pattern();
    for (int i = 0; i < pnWeek_->count(); ++i) {
        if (pnWeek_->item(i)->checkState() == Qt::Checked)
            t.plan.weekdays << i + 1;
    }
    t.plan.firstDay = pick1_->currentIndex() + 1;
    if (pick2_->currentIndex() > 0)
        t.plan.secondDay = pick2_->currentIndex();
    // All three parts of the plan are filled whichever pattern is chosen, and the pattern is
    // stored alongside them.
    t.plan.dates = dates();
    return t;
}

void TfrmNewDog::focusField(ContractField field) {
    switch (field) {
    case ContractField::Number:
        eNomer_->setFocus();
        eNomer_->selectAll();
        break;
    case ContractField::Client:
        eClients_->setFocus();
        break;
    case ContractField::Begin:
        beginDate_->setFocus();
        break;
    case ContractField::End:
        endDate_->setFocus();
        break;
    case ContractField::Fee:
        eTaksa_->setFocus();
        eTaksa_->selectAll();
        break;
    case ContractField::PayDay:
        pickPay_->setFocus();
        break;
    // A refusal about the whole contract has no field to focus; save closes the dialog instead.
    case ContractField::Contract:
        break;
    case ContractField::Visits:
        switch (pattern()) {
        case VisitPattern::Weekly:
            pnWeek_->setFocus();
            break;
        case VisitPattern::Monthly:
            pick1_->setFocus();
            break;
        case VisitPattern::Dates:
            eDateIns_->setFocus();
            break;
        }
        break;
    }
}

void TfrmNewDog::save() {
    const orders::ContractTerms terms = formTerms();
    std::optional<orders::ContractRefusal> refusal;
    try {
        if (!change_) {
            // A new contract is refused here for an empty number or a number already in use,
            // before createContract runs. A change skips both checks because its number is locked.
            if (eNomer_->text().trimmed().isEmpty())
                refusal = {ContractField::Number, QStringLiteral("Въведете номер на договора!")};
            else if (orders::contractNumberTaken(db_, terms.number))
                refusal = {ContractField::Number, orders::duplicateContractText()};
            else
                refusal = orders::createContract(db_, terms, today_);
        } else {
            refusal = orders::changeContractTerms(db_, *change_, terms, today_);
        }
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    if (refusal) {
        ui::message(this, ui::captionMessage(), refusal->text, ui::MessageIcon::Warning);
        // The contract went or changed meanwhile: the list shows it as it is now.
        if (refusal->field == ContractField::Contract)
            reject();
        else
            focusField(refusal->field);
        return;
    }
    // In a change the number field is disabled, so the saved number comes from the contract as it
    // was loaded.
    saved_ = change_ ? change_->number : terms.number;
    accept();
}

void TfrmNewDog::openClients() {
    // In a change the client is fixed, so the clients window does not open.
    if (change_)
        return;
    TsmPeoples clients(db_, this);
    ui::runModal(clients);
    // Rebuilds the list, since firms may have been added or removed, and selects the firm current
    // in the clients window, or the first firm if that one is gone.
    fillClients(clients.currentFirmId());
}
