/*
 * Dialog for entering a new service order. It has a client group, a car group whose
 * brand-to-engine combo boxes are driven by a VehiclePickChain, and an order group with type,
 * place, due date, complaint and note. Leaving the registration field or the client name fills in
 * other fields from the latest earlier order, the car register or the client register. The first
 * time the dialog is shown, it clears the car fields and proposes an order number, asking for a
 * start number when none can be proposed. save gathers the fields into an orders::NewOrder,
 * validates it, settles a free number and registers the order, then passes the number to the print
 * callback when asked.
 */
#include "orders/new_order_window.h"

#include "invoicing/client_field_controls.h"
#include "invoicing/client_firms.h"
#include "invoicing/firm_chooser_dialog.h"
#include "orders/order_texts.h"
#include "orders/previous_repairs_window.h"
#include "orders/start_number_dialog.h"
#include "orders/symptom_codes_window.h"
#include "shell/help_window.h"
#include "store/database.h"
#include "ui/date_limits.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"
#include "vehicles/car_register_window.h"
#include "vehicles/vehicle_catalogue.h"
#include "vehicles/vehicle_pick_chain_controls.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using orders::OrderField;
using orders::RepairPlace;
using vehicles::VehiclePickChain;

namespace {

// Order numbers are 32-bit in the database; nine digits always fit.
constexpr int kMaxNumberDigits = 9;

// Creates one of the car combo boxes and lets VehiclePickChain::preparePickField set it up; the
// chain itself is built at the end of buildForm.
QComboBox* pick(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    VehiclePickChain::preparePickField(c);
    c->setMinimumWidth(180);
    return c;
}

} // namespace

// The widgets are built first, then the read-only date gets today and the due date gets today plus
// three days. placeChanged is called directly because setCurrentIndex emits no change when the
// index is already 0, and the due-date label would otherwise stay empty.
TsrPor::TsrPor(store::Database& db, RepairPlace place, QWidget* parent)
    : QDialog(parent), db_(db), today_(QDate::currentDate()) {
    setObjectName(QStringLiteral("TsrPor"));
    setWindowTitle(QStringLiteral("Нова поръчка"));
    buildForm();
    eDate_->setText(today_.toString(QStringLiteral("dd.MM.yyyy")));
    backDate_->setDate(today_.addDays(3));
    cmbPlace_->setCurrentIndex(int(place));
    placeChanged(int(place));
}

TsrPor::~TsrPor() {
    // Leave steps must not run on a half-destroyed window.
    eRegNo_->disconnect(this);
    eClientName_->disconnect(this);
    // Deleting the chain here runs while the combo boxes it works on still exist; the child
    // widgets are destroyed only later, by the QDialog destructor.
    delete chain_;
}

void TsrPor::buildForm() {
    eNomer_ = ui::namedEdit(this, "eNomer", kMaxNumberDigits);
    ui::acceptOnly(eNomer_, QStringLiteral("[0-9]*"));
    eDate_ = ui::namedEdit(this, "eDate");
    // The date field is for display only. It is never read back, and save uses today_ instead.
    eDate_->setReadOnly(true);
    eDate_->setFocusPolicy(Qt::NoFocus);

    auto* client = new QGroupBox(QStringLiteral("Клиент"), this);
    eClientName_ = ui::namedEdit(client, "eClientName");
    eClientAdres_ = ui::namedEdit(client, "eClientAdres");
    eClientPhone_ = ui::namedEdit(client, "eClientPhone");
    auto* btnFirms = ui::namedPlainButton(client, "btnFirms", QStringLiteral("Клиенти..."));
    connect(btnFirms, &QPushButton::clicked, this, &TsrPor::chooseClient);
    connect(eClientName_, &QLineEdit::editingFinished, this, &TsrPor::clientNameLeft);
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
    eRegNo_ = ui::namedEdit(car, "eRegNo");
    eMarka_ = pick(car, "eMarka");
    eModels_ = pick(car, "eModels");
    eModification_ = pick(car, "eModification");
    ePeriod_ = pick(car, "ePeriod");
    eEngine_ = pick(car, "eEngine");
    eKW_ = ui::namedEdit(car, "eKW");
    eCCM_ = ui::namedEdit(car, "eCCM");
    // ccm accepts digits and the locale's decimal separator, escaped so that a "." is matched
    // literally. kW accepts both "." and "," whatever the locale.
    ui::acceptOnly(
        eCCM_,
        QStringLiteral("[0-9%1]*").arg(QRegularExpression::escape(QLocale().decimalPoint())));
    eYear_ = ui::namedEdit(car, "eYear");
    ui::acceptOnly(eYear_, QStringLiteral("[0-9]*"));
    ui::acceptOnly(eKW_, QStringLiteral("[0-9.,]*"));
    eCouppe_ = ui::namedEdit(car, "eCouppe");
    eKM_ = ui::namedEdit(car, "eKM");
    ui::acceptOnly(eKM_, QStringLiteral("[0-9]*"));
    auto* btnCars = ui::namedPlainButton(car, "btnCars", QStringLiteral("Автомобили..."));
    auto* btnCheck = ui::namedPlainButton(car, "btnCheck", QStringLiteral("Предишни ремонти"));
    connect(btnCars, &QPushButton::clicked, this, &TsrPor::chooseCar);
    connect(btnCheck, &QPushButton::clicked, this, &TsrPor::showPreviousRepairs);
    connect(eRegNo_, &QLineEdit::editingFinished, this, &TsrPor::regNoLeft);
    auto* carGrid = new QGridLayout(car);
    int row = 0;
    // Puts the label in column 0 and the field in column 1. When there is no extra widget, the
    // field also spans column 2.
    auto addCarRow = [&](const QString& text, QWidget* field, QWidget* extra = nullptr) {
        carGrid->addWidget(new QLabel(text, car), row, 0);
        carGrid->addWidget(field, row, 1, 1, extra ? 1 : 2);
        if (extra)
            carGrid->addWidget(extra, row, 2);
        ++row;
    };
    addCarRow(QStringLiteral("Рег. номер:"), eRegNo_, btnCars);
    addCarRow(QStringLiteral("Марка:"), eMarka_, btnCheck);
    addCarRow(QStringLiteral("Модел:"), eModels_);
    addCarRow(QStringLiteral("Модификация:"), eModification_);
    addCarRow(QStringLiteral("Период:"), ePeriod_);
    addCarRow(QStringLiteral("Двигател:"), eEngine_);
    auto* power = new QHBoxLayout;
    power->addWidget(eKW_);
    power->addWidget(new QLabel(QStringLiteral("ccm:"), car));
    power->addWidget(eCCM_);
    carGrid->addWidget(new QLabel(QStringLiteral("kW:"), car), row, 0);
    // The kW/ccm row is added by hand because it holds a layout rather than a single widget; row++
    // keeps the counter in step with addCarRow.
    carGrid->addLayout(power, row++, 1, 1, 2);
    addCarRow(QStringLiteral("Година:"), eYear_);
    addCarRow(QStringLiteral("№ на шаси:"), eCouppe_);
    addCarRow(QStringLiteral("Километри:"), eKM_);
    carGrid->setColumnStretch(1, 1);

    auto* order = new QGroupBox(QStringLiteral("Поръчка"), this);
    cmbType_ = new QComboBox(order);
    cmbType_->setObjectName(QStringLiteral("cmbType"));
    cmbType_->addItems(orders::newOrderTypeTexts());
    cmbPlace_ = new QComboBox(order);
    cmbPlace_->setObjectName(QStringLiteral("cmbPlace"));
    cmbPlace_->addItems({QStringLiteral("В сервиза"), QStringLiteral("Посещение на адрес")});
    lbBackDate_ = new QLabel(order);
    lbBackDate_->setObjectName(QStringLiteral("lbBackDate"));
    backDate_ = new QDateEdit(order);
    backDate_->setObjectName(QStringLiteral("backDate"));
    backDate_->setCalendarPopup(true);
    backDate_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // A due date before today is never accepted: it is moved to today, with a word why.
    dueDateLimits_ = new ui::DateLimits(
        backDate_, QStringLiteral("Срокът не може да е преди днешната дата."), {});
    dueDateLimits_->setEarliest(today_);
    auto* btnHome = ui::namedPlainButton(order, "btnHome", QStringLiteral("Посещение"));
    btnHome->setToolTip(QStringLiteral("Посещение на адреса на клиента"));
    eAksPop_ = ui::namedEdit(order, "eAksPop");
    eDefect_ = new QPlainTextEdit(order);
    eDefect_->setObjectName(QStringLiteral("eDefect"));
    eDefect_->setTabChangesFocus(true);
    eDefect_->setMinimumHeight(90);
    auto* addDefect = ui::namedPlainButton(order, "addDefect", QStringLiteral("Симптоми..."));
    eNote_ = ui::namedEdit(order, "eNote");
    chkPrn_ = new QCheckBox(QStringLiteral("Печат на сервизна поръчка"), order);
    chkPrn_->setObjectName(QStringLiteral("chkPrn"));
    // Stays hidden until setPrintServiceOrder supplies a print callback.
    chkPrn_->hide();
    // A new type resets the due date from that type, while a new place only changes the due-date
    // label.
    connect(cmbType_, &QComboBox::currentIndexChanged, this, &TsrPor::typeChanged);
    connect(cmbPlace_, &QComboBox::currentIndexChanged, this, &TsrPor::placeChanged);
    connect(btnHome, &QPushButton::clicked, this, &TsrPor::bookHomeVisit);
    connect(addDefect, &QPushButton::clicked, this, &TsrPor::addSymptom);

    auto* orderGrid = new QGridLayout(order);
    row = 0;
    auto addOrderRow = [&](QWidget* label, QWidget* field, QWidget* extra = nullptr) {
        orderGrid->addWidget(label, row, 0, Qt::AlignTop);
        orderGrid->addWidget(field, row, 1, 1, extra ? 1 : 2);
        if (extra)
            orderGrid->addWidget(extra, row, 2, Qt::AlignTop);
        ++row;
    };
    auto label = [order](const QString& text) { return new QLabel(text, order); };
    addOrderRow(label(QStringLiteral("Поръчка №:")), eNomer_);
    addOrderRow(label(QStringLiteral("Дата:")), eDate_);
    addOrderRow(label(QStringLiteral("Тип:")), cmbType_);
    addOrderRow(label(QStringLiteral("Място:")), cmbPlace_);
    addOrderRow(lbBackDate_, backDate_, btnHome);
    addOrderRow(label(QStringLiteral("Аксесоари:")), eAksPop_);
    addOrderRow(label(QStringLiteral("Оплакване:")), eDefect_, addDefect);
    addOrderRow(label(QStringLiteral("Бележка:")), eNote_);
    orderGrid->addWidget(chkPrn_, row++, 1, 1, 2);
    orderGrid->setColumnStretch(1, 1);
    // A stretch under the last row keeps the order fields packed at the top of the group.
    orderGrid->setRowStretch(row, 1);

    mSQL_ = new QPlainTextEdit(this);
    mSQL_->setObjectName(QStringLiteral("mSQL"));
    mSQL_->setReadOnly(true);
    mSQL_->setMaximumHeight(90);
    // Starts hidden and is toggled with Ctrl+Shift+Q; save writes the insert statement into it.
    mSQL_->hide();
    auto* showSQL = new QAction(this);
    showSQL->setObjectName(QStringLiteral("showSQL"));
    showSQL->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Q));
    connect(showSQL, &QAction::triggered, this, &TsrPor::toggleStatement);
    addAction(showSQL);
    auto* help = new QAction(this);
    help->setObjectName(QStringLiteral("Action1"));
    help->setShortcut(QKeySequence::HelpContents);
    connect(help, &QAction::triggered, this,
            [this] { shell::HelpWindow::showTopic(this, QStringLiteral("ОписПоръчка")); });
    addAction(help);

    btnRec_ = ui::namedPlainButton(this, "btnRec", QStringLiteral("Запис"));
    btnCancel_ = ui::namedPlainButton(this, "btnCancel", QStringLiteral("Отказ"));
    connect(btnRec_, &QPushButton::clicked, this, &TsrPor::save);
    connect(btnCancel_, &QPushButton::clicked, this, &TsrPor::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnRec_);
    buttons->addWidget(btnCancel_);

    auto* left = new QVBoxLayout;
    left->addWidget(client);
    left->addWidget(car);
    left->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addWidget(order, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(mSQL_);
    layout->addLayout(buttons);

    // The chain links the five combo boxes together with the kW and ccm fields, using
    // FillPowerAndDisplacement, and takes eYear_ as the field after the engine. It must be built
    // after all of these widgets exist.
    chain_ = new VehiclePickChain(db_,
                                  {.brand = eMarka_,
                                   .model = eModels_,
                                   .modification = eModification_,
                                   .period = ePeriod_,
                                   .engine = eEngine_,
                                   .kw = eKW_,
                                   .ccm = eCCM_,
                                   .afterEngine = eYear_},
                                  vehicles::EngineStep::FillPowerAndDisplacement, this);

    resize(960, 600);
}

// An empty function hides the check box. The box starts unchecked, so nothing is printed until the
// user ticks it.
void TsrPor::setPrintServiceOrder(std::function<void(qint64)> print) {
    printServiceOrder_ = std::move(print);
    chkPrn_->setVisible(bool(printServiceOrder_));
}

// prepared_ makes the preparation run only on the first show; later hide and show cycles keep what
// the form holds.
void TsrPor::setVisible(bool visible) {
    // The number is settled before the window appears: on an empty table the user is asked
    // for the first one.
    if (visible && !prepared_) {
        prepared_ = true;
        prepareForShowing();
    }
    QDialog::setVisible(visible);
    if (visible)
        eRegNo_->setFocus();
}

// Clears the typed car fields and the lower combo boxes, then proposes a number and loads the
// brand list. Type 0 gets its due date set directly, because setCurrentIndex(0) on an item that is
// already current emits no typeChanged.
void TsrPor::prepareForShowing() {
    for (QLineEdit* e : {eKW_, eCCM_, eYear_, eRegNo_, eKM_, eCouppe_})
        e->clear();
    for (QComboBox* c : {eModification_, eEngine_})
        c->clear();
    ePeriod_->setEditText(QString());
    proposeNumber();
    chain_->fillBrandList();
    cmbType_->setCurrentIndex(0);
    backDate_->setDate(orders::dueDateForType(today_, 0));
}

// A database error is reported and then handled like an empty table, by showing the start-number
// dialog. value_or(1) supplies 1 when no number is obtained at all.
void TsrPor::proposeNumber() {
    std::optional<qint64> number;
    try {
        number = orders::proposedOrderNumber(db_);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
    if (!number) {
        TfrmStartNum ask(this);
        ask.setMessage(QStringLiteral("Въведете стартов номер на поръчка"));
        ask.exec();
        number = ask.number();
    }
    eNomer_->setText(QString::number(number.value_or(1)));
}

void TsrPor::typeChanged(int index) {
    // Index -1 comes when the combo box has no current item; it is ignored, so the due date stays
    // as it was.
    if (index >= 0)
        backDate_->setDate(orders::dueDateForType(today_, index));
}

void TsrPor::placeChanged(int index) {
    lbBackDate_->setText(index == int(RepairPlace::HomeVisit) ? QStringLiteral("Дата на посещение")
                                                              : QStringLiteral("Дата на връщане"));
}

// Runs on editingFinished, which can also fire when the dialog is not visible; the isVisible check
// skips those calls. The trimmed number is written back so that the lookups and save see the same
// text. An earlier order takes precedence over the car register.
void TsrPor::regNoLeft() {
    if (!isVisible())
        return;
    const QString regNo = eRegNo_->text().trimmed();
    eRegNo_->setText(regNo);
    std::optional<orders::EarlierOrder> earlier;
    try {
        earlier = orders::latestOrderOfCar(db_, regNo);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    // An earlier order fills both the car and the client fields, then moves focus to the kilometre
    // field.
    if (earlier) {
        chain_->putCar(earlier->marka, earlier->model, earlier->modify, earlier->engine);
        eYear_->setText(earlier->year);
        eClientName_->setText(earlier->clientName);
        eClientAdres_->setText(earlier->clientAdres);
        eClientPhone_->setText(earlier->clientPhone);
        eCouppe_->setText(earlier->couppe);
        eKM_->setFocus();
        return;
    }
    // A car never repaired here may still be in the car register.
    std::optional<vehicles::Car> registered;
    try {
        registered = vehicles::findCarByRegNo(db_, regNo);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    if (registered)
        fillFromRegisteredCar(*registered);
}

// Focus moves on to the brand only when fillFromRegisteredName reports that it filled the client
// fields.
void TsrPor::clientNameLeft() {
    if (isVisible() && invoicing::fillFromRegisteredName(db_, clientFields()))
        eMarka_->setFocus();
}

void TsrPor::chooseClient() {
    // A client not yet in the register is added there with the name typed here.
    if (invoicing::chooseClientInto(db_, clientFields(), this,
                                    invoicing::TypedNameInRegister::Started))
        eAksPop_->setFocus();
    else
        eClientName_->setFocus();
}

invoicing::ClientFields TsrPor::clientFields() const {
    return {eClientName_, eClientAdres_, eClientPhone_};
}

// The picker lives in its own scope, so it is closed and destroyed before the form is filled. The
// lambda captures the picker by reference, which is valid only inside this scope. While the
// orders-of-car callback runs, the picker is disabled, and it is enabled again afterwards.
void TsrPor::chooseCar() {
    std::optional<vehicles::Car> car;
    {
        TsrCar picker(db_, TsrCar::Mode::Picker, this);
        if (ordersOfCar_) {
            picker.setOrdersOfCar([this, &picker](const QString& regNo) {
                picker.setEnabled(false);
                ordersOfCar_(regNo);
                picker.setEnabled(true);
            });
        }
        ui::runModal(picker);
        car = picker.chosenCar();
    }
    if (!car)
        return;
    fillFromRegisteredCar(*car);
}

void TsrPor::fillFromRegisteredCar(const vehicles::Car& car) {
    // kW and ccm come from the catalogue when an engine is chosen, never from the register.
    eClientName_->setText(car.ownerName);
    eClientAdres_->setText(car.ownerAddress);
    eClientPhone_->setText(car.ownerPhone);
    // The registration number is overwritten along with the rest, so a chosen car replaces
    // whatever was typed.
    chain_->putCar(car.marka, car.model, car.modify, car.engine);
    eYear_->setText(car.yearMade);
    eRegNo_->setText(car.regNo);
    eCouppe_->setText(car.couppe);
    eKM_->setFocus();
}

// Nothing changes when the dialog is closed or no symptom is chosen. Otherwise the symptom's line
// is appended to the complaint text.
void TsrPor::addSymptom() {
    TfrmSymp symptoms(db_, TfrmSymp::Mode::Pick, this);
    if (symptoms.exec() != QDialog::Accepted)
        return;
    const auto chosen = symptoms.chosenSymptom();
    if (!chosen)
        return;
    eDefect_->setPlainText(
        orders::appendLine(eDefect_->toPlainText(),
                           orders::symptomLine(chosen->description, chosen->group, chosen->code)));
}

void TsrPor::bookHomeVisit() {
    // The visit is written together with the order, so that a cancelled order leaves none.
    cmbPlace_->setCurrentIndex(int(RepairPlace::HomeVisit));
    // Only switches the place; the visit date itself is then picked in the due-date field.
    backDate_->setFocus();
}

// The lookup uses the trimmed brand, model and registration number as typed. An empty result shows
// a warning instead of opening the list.
void TsrPor::showPreviousRepairs() {
    const QString marka = eMarka_->currentText().trimmed();
    const QString model = eModels_->currentText().trimmed();
    const QString regNo = eRegNo_->text().trimmed();
    QList<orders::PreviousRepair> rows;
    try {
        rows = orders::previousRepairs(db_, marka, model, regNo);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    if (rows.isEmpty()) {
        ui::message(this, ui::captionMessage(), QStringLiteral("Няма предишни ремонти"),
                    ui::MessageIcon::Warning);
        return;
    }
    TfrmPrevious previous(rows, marka, model, regNo, this);
    previous.exec();
}

void TsrPor::toggleStatement() {
    mSQL_->setVisible(!mSQL_->isVisible());
}

// Fields are read raw, and trimming happens in save. The type is clamped to 0 when nothing is
// selected (-1), and any place index other than 1 becomes 0, so the place is always 0 or 1.
orders::NewOrder TsrPor::formOrder() const {
    orders::NewOrder o;
    o.clientName = eClientName_->text();
    o.clientAdres = eClientAdres_->text();
    o.clientPhone = eClientPhone_->text();
    o.marka = eMarka_->currentText();
    o.model = eModels_->currentText();
    o.modify = eModification_->currentText();
    o.engine = eEngine_->currentText();
    o.year = eYear_->text();
    o.regNo = eRegNo_->text();
    o.couppe = eCouppe_->text();
    o.km = eKM_->text();
    o.aks = eAksPop_->text();
    o.defect = eDefect_->toPlainText();
    o.note = eNote_->text();
    o.type = std::max(0, cmbType_->currentIndex());
    o.dueDate = backDate_->date();
    o.place = RepairPlace(cmbPlace_->currentIndex() == 1 ? 1 : 0);
    return o;
}

// Writes the trimmed values back into the text fields, so the user sees what will be stored. The
// engine's edit text is replaced only when it differs.
void TsrPor::showOrder(const orders::NewOrder& o) {
    eClientName_->setText(o.clientName);
    eClientAdres_->setText(o.clientAdres);
    eClientPhone_->setText(o.clientPhone);
    eRegNo_->setText(o.regNo);
    eCouppe_->setText(o.couppe);
    if (eEngine_->currentText() != o.engine)
        eEngine_->setEditText(o.engine);
}

QWidget* TsrPor::fieldFor(OrderField field) const {
    switch (field) {
    case OrderField::ClientName:
        return eClientName_;
    case OrderField::ClientAdres:
        return eClientAdres_;
    case OrderField::ClientPhone:
        return eClientPhone_;
    case OrderField::Marka:
        return eMarka_;
    case OrderField::Model:
        return eModels_;
    case OrderField::Year:
        return eYear_;
    case OrderField::RegNo:
        return eRegNo_;
    case OrderField::Km:
        return eKM_;
    case OrderField::DueDate:
        return backDate_;
    }
    // Reached only for a value outside the listed cases; focus then falls back to the client name.
    return eClientName_;
}

// Steps run in this order: trim and show the order, validate it, then disable both buttons while
// the number is checked and the order registered. The statement box first gets the planned
// statement and then the one that registerOrder returns, so after a database error it still holds
// the attempted one. On such an error, the buttons are enabled again and the dialog stays open.
void TsrPor::save() {
    const orders::NewOrder order = orders::trimmed(formOrder());
    showOrder(order);
    if (const auto problem = orders::checkNewOrder(order)) {
        ui::error(this, problem->message);
        fieldFor(problem->field)->setFocus();
        return;
    }
    // toLongLong gives 0 for empty text; that case is caught by the isEmpty test below.
    qint64 number = eNomer_->text().toLongLong();
    btnRec_->setEnabled(false);
    btnCancel_->setEnabled(false);
    try {
        // An empty or already used number is replaced by a freshly proposed one, or by 1 when none
        // can be proposed, and is shown in the field.
        if (eNomer_->text().isEmpty() || orders::orderNumberTaken(db_, number)) {
            number = orders::proposedOrderNumber(db_).value_or(1);
            eNomer_->setText(QString::number(number));
        }
        mSQL_->setPlainText(orders::insertStatementText(order, number, today_));
        const orders::RegisteredOrder done = orders::registerOrder(db_, order, number, today_);
        saved_ = done.number;
        eNomer_->setText(QString::number(done.number));
        mSQL_->setPlainText(done.statement);
    } catch (const store::DbError& e) {
        btnRec_->setEnabled(true);
        btnCancel_->setEnabled(true);
        ui::error(this, e.message());
        return;
    }
    // Printing runs only after the order is stored and before the dialog closes, using the number
    // registerOrder returned.
    if (printServiceOrder_ && chkPrn_->isChecked())
        printServiceOrder_(*saved_);
    accept();
}
