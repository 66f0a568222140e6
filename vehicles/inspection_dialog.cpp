/*
 * Dialog that collects an owner, a car and one inspection's date, technician, fee and note, then
 * records that inspection and closes. The constructor builds the form. The first showing clears
 * the car fields, fills the brand and technician lists, proposes the fee and shows the last
 * statement. Leaving the registration number or the owner's name fills other fields from stored
 * data. record reads and checks the fee, trims and checks the whole inspection, then writes it.
 * currency_ travels with the fee: proposeFee and followBooksCurrency set it, and formInspection
 * sends it with the inspection.
 */
#include "vehicles/inspection_dialog.h"

#include "invoicing/client_field_controls.h"
#include "shell/business_settings.h"
#include "shell/help_window.h"
#include "shell/session.h"
#include "staff/employees.h"
#include "store/currency.h"
#include "store/database.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "store/proposed_amounts.h"
#include "ui/date_limits.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"
#include "vehicles/car_register_window.h"
#include "vehicles/vehicle_catalogue.h"
#include "vehicles/vehicle_pick_chain_controls.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using vehicles::InspectionField;
using vehicles::VehiclePickChain;

namespace {

// An editable pick combo for one step of the vehicle chain. lineEdit() is non-null only for an
// editable QComboBox, so the length limit relies on preparePickField having made it editable.
QComboBox* pick(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    VehiclePickChain::preparePickField(c);
    c->setMinimumWidth(180);
    c->lineEdit()->setMaxLength(vehicles::kInspectionTextLength);
    return c;
}

// Plain text fields share the inspection text length, so nothing typed exceeds what one inspection
// holds.
QLineEdit* edit(QWidget* parent, const char* name) {
    return ui::namedEdit(parent, name, vehicles::kInspectionTextLength);
}

// All fee text shown in eTaksa_ passes through here, whether proposed or converted.
QString feeText(double fee) {
    return store::formatMoney(fee);
}

} // namespace

// today_ is fixed at construction, so the date limit and the default date both stay at that day
// even if the dialog is kept open past midnight.
TfrmAddGTP::TfrmAddGTP(store::Database& db, const shell::Session& session, QWidget* parent)
    : QDialog(parent), db_(db), session_(session), currency_(store::nationalCurrency(db)),
      today_(QDate::currentDate()) {
    setObjectName(QStringLiteral("TfrmAddGTP"));
    setWindowTitle(QStringLiteral("Годишен технически преглед"));
    buildForm();
    backDate_->setDate(today_);
}

TfrmAddGTP::~TfrmAddGTP() {
    // Leave steps must not run on a half-destroyed window.
    eRegNo_->disconnect(this);
    eClientName_->disconnect(this);
    // Deleted here, before ~QObject removes the child combos it works on, so the chain never
    // outlives them.
    delete chain_;
}

void TfrmAddGTP::buildForm() {
    auto* client = new QGroupBox(QStringLiteral("Собственик"), this);
    eClientName_ = edit(client, "eClientName");
    eClientAdres_ = edit(client, "eClientAdres");
    eClientPhone_ = edit(client, "eClientPhone");
    auto* btnFirms = ui::namedPlainButton(client, "btnFirms", QStringLiteral("Клиенти..."));
    btnFirms->setToolTip(QStringLiteral("Избор от клиентите (F3)"));
    // The button and the F3 action both lead to chooseClient; the action is added to the dialog,
    // so F3 works from any field in it.
    connect(btnFirms, &QPushButton::clicked, this, &TfrmAddGTP::chooseClient);
    auto* firms = new QAction(this);
    firms->setObjectName(QStringLiteral("firms_F3"));
    firms->setShortcut(Qt::Key_F3);
    connect(firms, &QAction::triggered, this, &TfrmAddGTP::chooseClient);
    addAction(firms);
    // editingFinished fires on Return as well as on focus loss, and so can fire more than once per
    // visit.
    connect(eClientName_, &QLineEdit::editingFinished, this, &TfrmAddGTP::clientNameLeft);
    auto* clientGrid = new QGridLayout(client);
    clientGrid->addWidget(new QLabel(QStringLiteral("Име:"), client), 0, 0);
    clientGrid->addWidget(eClientName_, 0, 1);
    clientGrid->addWidget(btnFirms, 0, 2);
    clientGrid->addWidget(new QLabel(QStringLiteral("Адрес:"), client), 1, 0);
    clientGrid->addWidget(eClientAdres_, 1, 1, 1, 2);
    clientGrid->addWidget(new QLabel(QStringLiteral("Телефон:"), client), 2, 0);
    clientGrid->addWidget(eClientPhone_, 2, 1, 1, 2);
    clientGrid->setColumnStretch(1, 1);

    auto* car = new QGroupBox(QStringLiteral("Автомобил"), this);
    eRegNo_ = edit(car, "eRegNo");
    eMarka_ = pick(car, "eMarka");
    eModels_ = pick(car, "eModels");
    eModification_ = pick(car, "eModification");
    ePeriod_ = pick(car, "ePeriod");
    eEngine_ = pick(car, "eEngine");
    // At most four characters, digits only, for the year of make.
    eYear_ = ui::namedEdit(car, "eYear", 4);
    ui::acceptOnly(eYear_, QStringLiteral("[0-9]*"));
    eCouppe_ = edit(car, "eCouppe");
    auto* btnCars = ui::namedPlainButton(car, "btnCars", QStringLiteral("Автомобили..."));
    connect(btnCars, &QPushButton::clicked, this, &TfrmAddGTP::chooseCar);
    connect(eRegNo_, &QLineEdit::editingFinished, this, &TfrmAddGTP::regNoLeft);
    auto* carGrid = new QGridLayout(car);
    int row = 0;
    // A field spans both right columns unless an extra widget takes the third; row is captured by
    // reference and reused for the inspection grid below.
    auto addCarRow = [&](const QString& text, QWidget* field, QWidget* extra = nullptr) {
        carGrid->addWidget(new QLabel(text, car), row, 0);
        carGrid->addWidget(field, row, 1, 1, extra ? 1 : 2);
        if (extra)
            carGrid->addWidget(extra, row, 2);
        ++row;
    };
    addCarRow(QStringLiteral("Рег. номер:"), eRegNo_, btnCars);
    addCarRow(QStringLiteral("Марка:"), eMarka_);
    addCarRow(QStringLiteral("Модел:"), eModels_);
    addCarRow(QStringLiteral("Модификация:"), eModification_);
    addCarRow(QStringLiteral("Период:"), ePeriod_);
    addCarRow(QStringLiteral("Двигател:"), eEngine_);
    addCarRow(QStringLiteral("Година:"), eYear_);
    addCarRow(QStringLiteral("№ на шаси:"), eCouppe_);
    carGrid->setColumnStretch(1, 1);

    auto* inspection = new QGroupBox(QStringLiteral("Преглед"), this);
    backDate_ = ui::namedDateEdit(inspection, "backDate");
    // The day of an inspection already made: never one still to come.
    auto* limits = new ui::DateLimits(
        backDate_, {}, QStringLiteral("Датата на прегледа не може да е след днешната."));
    // Only the latest date is bounded; the empty first argument sets no earliest date.
    limits->setLatest(today_);
    cmbClerks_ = new QComboBox(inspection);
    cmbClerks_->setObjectName(QStringLiteral("cmbClerks"));
    eTaksa_ = ui::amountEdit(inspection, "eTaksa", /*allowMinus*/ false);
    ui::refuseMinus(eTaksa_, QStringLiteral("Таксата не може да бъде отрицателна."));
    eDefect_ = new QPlainTextEdit(inspection);
    eDefect_->setObjectName(QStringLiteral("eDefect"));
    // Tab moves focus instead of inserting a tab character, so the tab order continues to the
    // buttons.
    eDefect_->setTabChangesFocus(true);
    eDefect_->setMaximumHeight(120);
    lTaksa_ = new QLabel(inspection);
    lTaksa_->setObjectName(QStringLiteral("lTaksa"));
    showFeeCurrency();
    auto* inspectionGrid = new QGridLayout(inspection);
    row = 0;
    auto addRow = [&](QLabel* label, QWidget* field) {
        inspectionGrid->addWidget(label, row, 0, Qt::AlignTop);
        inspectionGrid->addWidget(field, row, 1);
        ++row;
    };
    addRow(new QLabel(QStringLiteral("Дата:"), inspection), backDate_);
    addRow(new QLabel(QStringLiteral("Техник:"), inspection), cmbClerks_);
    addRow(lTaksa_, eTaksa_);
    addRow(new QLabel(QStringLiteral("Бележка:"), inspection), eDefect_);
    inspectionGrid->setColumnStretch(1, 1);
    // The stretch after the last row keeps the rows packed at the top of the group.
    inspectionGrid->setRowStretch(row, 1);

    // The statement of the last inspection, to read; nothing typed here ever runs.
    mSQL_ = new QPlainTextEdit(this);
    mSQL_->setObjectName(QStringLiteral("mSQL"));
    mSQL_->setReadOnly(true);
    // Hidden until Ctrl+Shift+Q toggles it through toggleStatement.
    mSQL_->setFixedSize(465, 161);
    mSQL_->hide();
    auto* showSQL = new QAction(this);
    showSQL->setObjectName(QStringLiteral("showSQL"));
    showSQL->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Q));
    connect(showSQL, &QAction::triggered, this, &TfrmAddGTP::toggleStatement);
    addAction(showSQL);
    shell::addHelpAction(this, "Action1", QStringLiteral("ОписПоръчка"));

    btnRec_ = ui::namedPlainButton(this, "btnRec", QStringLiteral("Запис"));
    btnCancel_ = ui::namedPlainButton(this, "btnCancel", QStringLiteral("Отказ"));
    connect(btnRec_, &QPushButton::clicked, this, &TfrmAddGTP::record);
    connect(btnCancel_, &QPushButton::clicked, this, &TfrmAddGTP::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnRec_);
    buttons->addWidget(btnCancel_);

    auto* left = new QVBoxLayout;
    left->addWidget(client);
    left->addWidget(car);
    left->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 3);
    columns->addWidget(inspection, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(mSQL_);
    layout->addLayout(buttons);

    // The chain is given the five pick combos in order and fills and links them from the database;
    // fillBrandList and putCar drive it later.
    chain_ = new VehiclePickChain(db_,
                                  {.brand = eMarka_,
                                   .model = eModels_,
                                   .modification = eModification_,
                                   .period = ePeriod_,
                                   .engine = eEngine_},
                                  vehicles::EngineStep::TrimOnly, this);

    // Tab runs down the owner, the car, then the inspection.
    const QList<QWidget*> order{eClientName_, btnFirms, eClientAdres_, eClientPhone_,  eRegNo_,
                                btnCars,      eMarka_,  eModels_,      eModification_, ePeriod_,
                                eEngine_,     eYear_,   eCouppe_,      backDate_,      cmbClerks_,
                                eTaksa_,      eDefect_, btnRec_,       btnCancel_};
    // Chains each widget to the next, so the loop starts at the second entry.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    resize(900, 540);
}

// Preparation runs only on the first showing and before the dialog appears, so a later hide and
// show keeps what was typed. Focus is set after the base call because the field must be visible to
// take it.
void TfrmAddGTP::setVisible(bool visible) {
    if (visible && !prepared_) {
        prepared_ = true;
        prepareForShowing();
    }
    QDialog::setVisible(visible);
    if (visible)
        eRegNo_->setFocus();
}

// Owner fields, brand and model are not cleared here; the brand list is refilled by the chain.
void TfrmAddGTP::prepareForShowing() {
    for (QLineEdit* e : {eYear_, eRegNo_, eCouppe_})
        e->clear();
    for (QComboBox* c : {eModification_, eEngine_})
        c->clear();
    ePeriod_->setEditText(QString());
    chain_->fillBrandList();
    fillTechnicians();
    backDate_->setDate(today_);
    proposeFee();
    // A database error here leaves the statement view empty.
    try {
        if (const auto last = vehicles::lastInspection(db_))
            mSQL_->setPlainText(vehicles::inspectionStatementText(*last));
    } catch (const store::DbError&) {
        // Only a view for the curious: the dialog works without it.
    }
}

// Keeps the current choice across a refill; on the first fill the index is -1, so the session's
// user id is looked for instead.
void TfrmAddGTP::fillTechnicians() {
    const QVariant chosen = cmbClerks_->currentIndex() >= 0 ? cmbClerks_->currentData()
                                                            : QVariant(qint64(session_.userId()));
    cmbClerks_->clear();
    try {
        for (const staff::Employee& e : staff::employees(db_)) {
            if (e.active)
                cmbClerks_->addItem(e.name, e.id);
        }
    } catch (const store::DbError& e) {
        // On error the list holds what was added before the failure, possibly nothing.
        ui::error(this, e.message());
    }
    // The logged-in employee when working here, otherwise the first of the list.
    cmbClerks_->setCurrentIndex(std::max(0, cmbClerks_->findData(chosen.toLongLong())));
}

// The registration number is left as typed, since it found this car; focus jumps past the car
// fields to the date.
void TfrmAddGTP::fillFromKnownCar(const vehicles::KnownCar& car) {
    chain_->putCar(car.marka, car.model, car.modify, car.engine);
    eYear_->setText(car.yearMade);
    eClientName_->setText(car.ownerName);
    eClientAdres_->setText(car.ownerAddress);
    eClientPhone_->setText(car.ownerPhone);
    eCouppe_->setText(car.couppe);
    backDate_->setFocus();
}

void TfrmAddGTP::fillFromRegisteredCar(const vehicles::Car& car) {
    eClientName_->setText(car.ownerName);
    eClientAdres_->setText(car.ownerAddress);
    eClientPhone_->setText(car.ownerPhone);
    chain_->putCar(car.marka, car.model, car.modify, car.engine);
    eYear_->setText(car.yearMade);
    eRegNo_->setText(car.regNo);
    eCouppe_->setText(car.couppe);
    backDate_->setFocus();
}

void TfrmAddGTP::regNoLeft() {
    // editingFinished can arrive while the dialog is hidden or being closed; no lookup then.
    if (!isVisible())
        return;
    // The trimmed text is written back so the field shows exactly what is looked up.
    eRegNo_->setText(eRegNo_->text().trimmed());
    std::optional<vehicles::KnownCar> car;
    try {
        car = vehicles::knownCar(db_, eRegNo_->text());
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    if (car)
        fillFromKnownCar(*car);
}

void TfrmAddGTP::clientNameLeft() {
    // Focus moves to the brand only when the name matched a registered client and the fields were
    // filled.
    if (isVisible() && invoicing::fillFromRegisteredName(db_, clientFields()))
        eMarka_->setFocus();
}

invoicing::ClientFields TfrmAddGTP::clientFields() const {
    return {eClientName_, eClientAdres_, eClientPhone_};
}

void TfrmAddGTP::chooseClient() {
    // Focus follows the result: nothing chosen returns to the name, a client without phones goes
    // to the phone field to type one, otherwise to the date.
    const auto firm = invoicing::chooseClientInto(db_, clientFields(), this);
    if (!firm)
        eClientName_->setFocus();
    else if (firm->phones.isEmpty())
        eClientPhone_->setFocus();
    else
        backDate_->setFocus();
}

void TfrmAddGTP::chooseCar() {
    std::optional<vehicles::Car> car;
    {
        TsrCar picker(db_, TsrCar::Mode::Picker, this);
        if (ordersOfCar_) {
            picker.setOrdersOfCar([this, &picker](const QString& regNo) {
                // The picker is disabled while the orders are shown, so it takes no input
                // meanwhile.
                picker.setEnabled(false);
                ordersOfCar_(regNo);
                picker.setEnabled(true);
            });
        }
        ui::runModal(picker);
        car = picker.chosenCar();
    }
    if (car)
        fillFromRegisteredCar(*car);
    else
        backDate_->setFocus();
}

void TfrmAddGTP::toggleStatement() {
    mSQL_->setVisible(!mSQL_->isVisible());
}

std::optional<double> TfrmAddGTP::readFee() {
    // Three outcomes: text that is not money gives a message and no fee; an empty or negative fee
    // gives the proposed fee and no fee, so the user presses Запис again to accept it; otherwise
    // the parsed value.
    const QString text = eTaksa_->text().trimmed();
    const std::optional<double> fee = store::parseMoney(text);
    if (!text.isEmpty() && !fee) {
        ui::fieldAccepted(this, eTaksa_, false,
                          QStringLiteral("Таксата се въвежда с цифри, например 25,00!"));
        return std::nullopt;
    }
    // An empty or negative fee gives way to the workshop's usual fee, for the user to confirm.
    if (!fee || *fee < 0) {
        proposeFee();
        eTaksa_->setFocus();
        eTaksa_->selectAll();
        return std::nullopt;
    }
    return fee;
}

void TfrmAddGTP::proposeFee() {
    // Read from the database, not the session's copy: another workstation may have moved the
    // books to the euro, settings and all, since this one started.
    try {
        // The currency is refreshed together with the fee, so a proposed fee is always typed in
        // the books' currency of that moment.
        const double fee = shell::BusinessSettings::load(db_).inspectionFee();
        currency_ = store::nationalCurrency(db_);
        eTaksa_->setText(feeText(fee));
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
    // Runs even after an error, so the label always names currency_.
    showFeeCurrency();
}

void TfrmAddGTP::showFeeCurrency() {
    lTaksa_->setText(QStringLiteral("Такса (%1):").arg(store::currencyText(currency_)));
}

// The books moved to another currency since the fee was typed: the fee is shown converted at the
// fixed rate, and nothing is recorded until the user confirms it.
void TfrmAddGTP::followBooksCurrency(int booksCurrency) {
    // The old currency is kept before currency_ is overwritten, as the conversion needs both.
    const int typedIn = currency_;
    // Unreadable fee text converts as 0.
    const double fee = store::parseMoney(eTaksa_->text()).value_or(0);
    currency_ = booksCurrency;
    eTaksa_->setText(feeText(store::atFixedRate(fee, typedIn, booksCurrency)));
    showFeeCurrency();
    ui::warning(this, store::proposedAmountsConvertedMessage(typedIn, booksCurrency));
    eTaksa_->setFocus();
    eTaksa_->selectAll();
}

// Values as typed, untrimmed; record trims them before checking.
vehicles::Inspection TfrmAddGTP::formInspection() const {
    vehicles::Inspection i;
    i.date = backDate_->date();
    i.marka = eMarka_->currentText();
    i.model = eModels_->currentText();
    i.modify = eModification_->currentText();
    i.regNo = eRegNo_->text();
    i.couppe = eCouppe_->text();
    i.engine = eEngine_->currentText();
    i.yearMade = eYear_->text();
    i.ownerName = eClientName_->text();
    i.ownerAddress = eClientAdres_->text();
    i.ownerPhone = eClientPhone_->text();
    i.notes = eDefect_->toPlainText();
    // With no current technician the clerk id sent is 0.
    i.clerkId = cmbClerks_->currentIndex() >= 0 ? cmbClerks_->currentData().toLongLong() : 0;
    i.currency = currency_;
    return i;
}

// Writes the trimmed values back so the user sees what will be stored; brand, model and
// modification are not written back.
void TfrmAddGTP::showTrimmed(const vehicles::Inspection& i) {
    eClientName_->setText(i.ownerName);
    eClientAdres_->setText(i.ownerAddress);
    eClientPhone_->setText(i.ownerPhone);
    eRegNo_->setText(i.regNo);
    eCouppe_->setText(i.couppe);
    // The engine text is changed only when trimming altered it.
    if (eEngine_->currentText() != i.engine)
        eEngine_->setEditText(i.engine);
}

QWidget* TfrmAddGTP::fieldFor(InspectionField field) const {
    switch (field) {
    case InspectionField::OwnerName:
        return eClientName_;
    case InspectionField::OwnerAddress:
        return eClientAdres_;
    case InspectionField::Brand:
        return eMarka_;
    case InspectionField::Model:
        return eModels_;
    case InspectionField::Year:
        return eYear_;
    case InspectionField::RegNo:
        return eRegNo_;
    case InspectionField::Date:
        return backDate_;
    case InspectionField::Fee:
        return eTaksa_;
    case InspectionField::Clerk:
        return cmbClerks_;
    case InspectionField::Notes:
        return eDefect_;
    }
    // Any field not listed, such as the phone, falls back to the owner's name.
    return eClientName_;
}

void TfrmAddGTP::record() {
    // Taking focus first ends editing in the current field, so its editingFinished handler runs
    // before any value is read.
    btnRec_->setFocus();
    const std::optional<double> fee = readFee();
    if (!fee)
        return;
    vehicles::Inspection inspection = vehicles::trimmed(formInspection());
    inspection.fee = *fee;
    showTrimmed(inspection);
    const QDateTime now = QDateTime::currentDateTime();
    // The check uses the fee's currency and the current date, not today_.
    if (const auto problem = vehicles::checkInspection(inspection, currency_, now.date())) {
        ui::error(this, problem->message);
        QWidget* field = fieldFor(problem->field);
        field->setFocus();
        // The model is a combo, so its text is selected through its line edit; a non-line-edit
        // field such as the date or the note is only focused.
        if (problem->field == InspectionField::Model)
            eModels_->lineEdit()->selectAll();
        else if (auto* line = qobject_cast<QLineEdit*>(field))
            line->selectAll();
        return;
    }
    // Both buttons stay disabled while the database call runs and are re-enabled on every path out
    // of it.
    btnRec_->setEnabled(false);
    btnCancel_->setEnabled(false);
    // The statement view shows this inspection even when recording then fails.
    mSQL_->setPlainText(vehicles::inspectionStatementText(inspection));
    std::optional<vehicles::InspectionProblem> refused;
    try {
        refused = vehicles::recordInspection(db_, inspection, session_.userId(), now);
    } catch (const store::DbError& e) {
        btnRec_->setEnabled(true);
        btnCancel_->setEnabled(true);
        ui::error(this, e.message());
        return;
    }
    btnRec_->setEnabled(true);
    btnCancel_->setEnabled(true);
    // A refusal that names the books' currency is not shown as an error: the fee is converted and
    // the user confirms it by pressing Запис again.
    if (refused && refused->booksCurrency) {
        followBooksCurrency(*refused->booksCurrency);
        return;
    }
    if (refused) {
        ui::error(this, refused->message);
        // A refused technician may no longer be active, so the list is reread before focusing it.
        if (refused->field == InspectionField::Clerk)
            fillTechnicians();
        fieldFor(refused->field)->setFocus();
        return;
    }
    // Set before accept so the caller can ask recorded() once the dialog has closed.
    recorded_ = true;
    accept();
}
