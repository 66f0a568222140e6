/*
 * Dialog that collects an invoice header: number, dates, VAT flag, client, the issuing people and
 * place, and the payment ways with a bank account. Before showing it, the caller prepares it with
 * prepareNew, preparePayments or prepareRepeat (or lockStored); each sets way_, which later
 * decides whether accept checks the number against the database and saves the VAT answer.
 * settingUp_ is raised while a prepare method fills widgets, so kindChanged and bankToggled do not
 * clear fields or open choosers on those changes. The hidden spClient_ holds the chosen register
 * firm's id, with 0 for free typing. header() reads every widget into an InvoiceHeader, and accept
 * validates it with headerProblem.
 */
#include "invoicing/invoice_header_dialog.h"

#include "invoicing/bank_account_chooser_dialog.h"
#include "invoicing/client_firms.h"
#include "invoicing/clients_window.h"
#include "invoicing/firm_chooser_dialog.h"
#include "invoicing/invoice_document.h"
#include "invoicing/invoice_settings.h"
#include "shell/own_data.h"
#include "shell/session.h"
#include "store/database.h"
#include "store/db_error.h"
#include "store/money.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <limits>

TfmFactData::TfmFactData(store::Database& db, const shell::Session& session, QWidget* parent,
                         const QDate& today)
    : QDialog(parent), db_(db), session_(session), today_(today) {
    setObjectName(QStringLiteral("TfmFactData"));
    setWindowTitle(QStringLiteral("Данни за фактурата"));

    // Digits only, up to kInvoiceNumberDigits long; leaving the field pads the number through
    // numberLeft.
    eFNo_ = ui::namedEdit(this, "eFNo", invoicing::kInvoiceNumberDigits);
    ui::acceptOnly(eFNo_, QStringLiteral("\\d*"));
    connect(eFNo_, &QLineEdit::editingFinished, this, &TfmFactData::numberLeft);
    btnNum_ = ui::namedPlainButton(this, "btnNum", QStringLiteral("Следващ номер"));
    connect(btnNum_, &QPushButton::clicked, this, &TfmFactData::takeNextNumber);
    eDate_ = ui::namedDateEdit(this, "eDate");
    dateNa_ = ui::namedDateEdit(this, "DateNa");
    for (QDateEdit* d : {eDate_, dateNa_})
        d->setMaximumDate(today_); // a later date is set back to today
    chkDDS_ = new QCheckBox(invoicing::vatCaption(true), this);
    chkDDS_->setObjectName(QStringLiteral("chkDDS"));
    chkDDS_->setText(QStringLiteral("Фирмата е регистрирана по ЗДДС"));

    cbLice_ = new QComboBox(this);
    cbLice_->setObjectName(QStringLiteral("cbLice"));
    cbLice_->addItems({QStringLiteral("Фирма"), QStringLiteral("Физическо лице")});
    connect(cbLice_, &QComboBox::currentIndexChanged, this, &TfmFactData::kindChanged);
    rdClient_ = new QRadioButton(QStringLiteral("От регистъра на клиентите"), this);
    rdClient_->setObjectName(QStringLiteral("rdClient"));
    rdFree_ = new QRadioButton(QStringLiteral("Свободно въвеждане"), this);
    rdFree_->setObjectName(QStringLiteral("rdFree"));
    connect(rdClient_, &QRadioButton::clicked, this, &TfmFactData::pickFromRegister);
    connect(rdFree_, &QRadioButton::clicked, this, &TfmFactData::typeFreely);
    spClient_ = new QSpinBox(this);
    spClient_->setObjectName(QStringLiteral("spClient"));
    // spClient_ is never shown; it stores the register id of the client, and 0 means a client
    // typed freely. Ids are cast to int to fit it.
    spClient_->setRange(0, std::numeric_limits<int>::max());
    spClient_->hide();
    btnEdit_ = ui::namedPlainButton(this, "btnEdit", QStringLiteral("Редакция на клиента"));
    connect(btnEdit_, &QPushButton::clicked, this, &TfmFactData::editClient);

    eClient_ = ui::namedEdit(this, "eClient", 255);
    eDN_ = ui::namedEdit(this, "eDN", 13);
    eBSt_ = ui::namedEdit(this, "eBSt", 13);
    eAdres_ = ui::namedEdit(this, "eAdres", 255);
    eMol_ = ui::namedEdit(this, "eMol", 100);
    eName_ = ui::namedEdit(this, "eName", 100);
    eLK_ = ui::namedEdit(this, "eLK", 20);
    eOtgClient_ = ui::namedEdit(this, "eOtgClient", 100);
    ePlace_ = ui::namedEdit(this, "ePlace", 100);
    eOtgIzdal_ = ui::namedEdit(this, "eOtgIzdal", 100);
    eSystavil_ = ui::namedEdit(this, "eSystavil", 100);
    // A private person's name is also who receives the invoice and answers for it.
    connect(eClient_, &QLineEdit::editingFinished, this, [this] {
        // Only index 1, a private person, is affected: the trimmed name is copied into MOL,
        // receiver and responsible person. kindChanged makes those three read-only for a person,
        // so they follow the name.
        if (cbLice_->currentIndex() == 1) {
            const QString name = eClient_->text().trimmed();
            for (QLineEdit* e : {eMol_, eName_, eOtgClient_})
                e->setText(name);
        }
    });

    chkBroy_ = new QCheckBox(QStringLiteral("В брой"), this);
    chkBroy_->setObjectName(QStringLiteral("chkBroy"));
    chkBank_ = new QCheckBox(QStringLiteral("По банков път"), this);
    chkBank_->setObjectName(QStringLiteral("chkBank"));
    connect(chkBank_, &QCheckBox::toggled, this, &TfmFactData::bankToggled);
    pBanka_ = new QFrame(this);
    pBanka_->setObjectName(QStringLiteral("pBanka"));
    eBanka_ = ui::namedEdit(pBanka_, "eBanka");
    eKod_ = ui::namedEdit(pBanka_, "eKod");
    eSmetka_ = ui::namedEdit(pBanka_, "eSmetka");
    ddsSmetka_ = ui::namedEdit(pBanka_, "ddsSmetka");
    // The bank fields are read-only; they get their text from the account chooser or from a stored
    // invoice.
    for (QLineEdit* e : {eBanka_, eKod_, eSmetka_, ddsSmetka_})
        e->setReadOnly(true);
    auto* btnSmetka = ui::namedPlainButton(pBanka_, "btnSmetka", QStringLiteral("Избор на сметка"));
    // Runs the chooser again without changing the bank box, so another account can be picked while
    // bank stays ticked.
    connect(btnSmetka, &QPushButton::clicked, this, [this] { bankToggled(true); });
    auto* bankForm = new QFormLayout(pBanka_);
    bankForm->setContentsMargins(0, 0, 0, 0);
    bankForm->addRow(QStringLiteral("Банка:"), eBanka_);
    bankForm->addRow(QStringLiteral("Банков код:"), eKod_);
    bankForm->addRow(QStringLiteral("Сметка:"), eSmetka_);
    bankForm->addRow(QStringLiteral("Сметка за ДДС:"), ddsSmetka_);
    bankForm->addRow(QString(), btnSmetka);
    // Hidden; checked for payments and repeats, unchecked for a new invoice.
    chkRepeat_ = new QCheckBox(this);
    chkRepeat_->setObjectName(QStringLiteral("chkRepeat"));
    chkRepeat_->hide();

    auto* btnOk = ui::namedButton(this, "btnOk", QStringLiteral("OK"));
    auto* btnCancel = ui::namedPlainButton(this, "btnCancel", QStringLiteral("Отказ"));
    connect(btnOk, &QPushButton::clicked, this, &TfmFactData::accept);
    connect(btnCancel, &QPushButton::clicked, this, &TfmFactData::reject);

    // Layout: the invoice, the client, the issuer and the payment.
    auto* invoiceBox = new QGroupBox(QStringLiteral("Фактура"), this);
    auto* invoiceGrid = new QGridLayout(invoiceBox);
    invoiceGrid->addWidget(new QLabel(QStringLiteral("Номер:"), invoiceBox), 0, 0);
    invoiceGrid->addWidget(eFNo_, 0, 1);
    invoiceGrid->addWidget(btnNum_, 0, 2);
    invoiceGrid->addWidget(new QLabel(QStringLiteral("Дата:"), invoiceBox), 1, 0);
    invoiceGrid->addWidget(eDate_, 1, 1);
    invoiceGrid->addWidget(new QLabel(QStringLiteral("Дата на получаване:"), invoiceBox), 2, 0);
    invoiceGrid->addWidget(dateNa_, 2, 1);
    invoiceGrid->addWidget(chkDDS_, 3, 0, 1, 3);

    auto* clientBox = new QGroupBox(QStringLiteral("Получател"), this);
    auto* clientForm = new QFormLayout(clientBox);
    auto* source = new QHBoxLayout;
    source->addWidget(cbLice_);
    source->addWidget(rdClient_);
    source->addWidget(rdFree_);
    source->addWidget(btnEdit_);
    source->addStretch();
    clientForm->addRow(source);
    lbName_ = new QLabel(clientBox);
    lbDN_ = new QLabel(clientBox);
    lbBSt_ = new QLabel(clientBox);
    clientForm->addRow(lbName_, eClient_);
    clientForm->addRow(lbDN_, eDN_);
    clientForm->addRow(lbBSt_, eBSt_);
    clientForm->addRow(QStringLiteral("Адрес:"), eAdres_);
    clientForm->addRow(QStringLiteral("МОЛ:"), eMol_);
    clientForm->addRow(QStringLiteral("Получил фактурата:"), eName_);
    clientForm->addRow(QStringLiteral("Лична карта:"), eLK_);
    clientForm->addRow(QStringLiteral("Отговорно лице на получателя:"), eOtgClient_);

    auto* issuerBox = new QGroupBox(QStringLiteral("Издател"), this);
    auto* issuerForm = new QFormLayout(issuerBox);
    issuerForm->addRow(QStringLiteral("Място на издаване:"), ePlace_);
    issuerForm->addRow(QStringLiteral("Отговорно лице:"), eOtgIzdal_);
    issuerForm->addRow(QStringLiteral("Съставил:"), eSystavil_);

    auto* payBox = new QGroupBox(QStringLiteral("Плащане"), this);
    auto* payLayout = new QVBoxLayout(payBox);
    auto* ways = new QHBoxLayout;
    ways->addWidget(chkBroy_);
    ways->addWidget(chkBank_);
    ways->addStretch();
    payLayout->addLayout(ways);
    payLayout->addWidget(pBanka_);

    auto* left = new QVBoxLayout;
    left->addWidget(invoiceBox);
    left->addWidget(issuerBox);
    left->addWidget(payBox);
    left->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addWidget(clientBox, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);
    resize(980, 520);
    // Sets the client labels for the firm kind chosen by default before any prepare call fills the
    // dialog.
    kindChanged();
}

// The answer is read from the database. A yes/no question is asked only when nothing is stored
// there, and the answer is saved at once. Either way the box is enabled again and set to that
// answer.
void TfmFactData::askVatRegistration() {
    // A fact of the business, kept in the database: asked once, for every workstation.
    auto registered = shell::vatRegistration(db_);
    if (!registered) {
        registered =
            ui::ask(this, QStringLiteral("Вашата фирма регистрирана ли е по Закона за ДДС?"),
                    QStringLiteral("ДДС регистрация"));
        shell::saveVatRegistration(db_, *registered);
    }
    chkDDS_->setEnabled(true);
    chkDDS_->setChecked(*registered);
}

void TfmFactData::fillDefaults() {
    askVatRegistration();
    fillIssuer();
}

// The responsible person comes from the workshop's own data, "drawn up by" from the session's
// user, and the place from the stored setting.
void TfmFactData::fillIssuer() {
    eOtgIzdal_->setText(shell::loadOwnData(db_).representative);
    eSystavil_->setText(session_.userName());
    ePlace_->setText(invoicing::storedFactPlace());
}

// Number, date and VAT flag identify an issued invoice and are frozen; the received date and the
// client data stay editable.
void TfmFactData::lockIssued() {
    eFNo_->setReadOnly(true);
    btnNum_->setEnabled(false);
    eDate_->setEnabled(false);
    chkDDS_->setEnabled(false);
}

// Way::Repeat makes accept skip the number check and leave the stored VAT answer alone.
void TfmFactData::lockStored(const QString& number) {
    way_ = Way::Repeat;
    eFNo_->setText(number);
    lockIssued();
}

// Only the firm's own data is locked; receiver, ID card and responsible person stay editable.
void TfmFactData::setClientLocked(bool locked) {
    for (QLineEdit* e : {eClient_, eDN_, eBSt_, eAdres_, eMol_})
        e->setReadOnly(locked);
}

void TfmFactData::clearClient() {
    for (QLineEdit* e : {eClient_, eDN_, eBSt_, eAdres_, eMol_, eName_, eLK_, eOtgClient_})
        e->clear();
}

void TfmFactData::clearBank() {
    for (QLineEdit* e : {eBanka_, eKod_, eSmetka_, ddsSmetka_})
        e->clear();
}

// settingUp_ stays raised while the defaults are set, so the explicit kindChanged only relabels
// and the bank box's change opens no chooser. That is also why pBanka_ is hidden by hand.
// takeNextNumber runs after the flag drops.
void TfmFactData::prepareNew() {
    way_ = Way::New;
    bodyOpen_ = false;
    storedSumBank_ = 0;
    settingUp_ = true;
    chkRepeat_->setChecked(false);
    fillDefaults();
    clearBank();
    chkBroy_->setChecked(true);
    chkBank_->setChecked(false);
    pBanka_->hide();
    cbLice_->setEnabled(true);
    cbLice_->show();
    cbLice_->setCurrentIndex(0);
    kindChanged();
    setClientLocked(false);
    spClient_->setValue(0);
    rdFree_->setChecked(true);
    clearClient();
    eDate_->setDate(today_);
    dateNa_->setDate(today_);
    eDate_->setEnabled(true);
    eFNo_->setEnabled(true);
    settingUp_ = false;
    takeNextNumber();
    // A read-only number means one was found. Focus then goes to the place when it is empty and to
    // the kind box otherwise; with no number, takeNextNumber has already focused the number field.
    if (eFNo_->isReadOnly())
        (ePlace_->text().isEmpty() ? static_cast<QWidget*>(ePlace_) : cbLice_)->setFocus();
}

// An id missing from the register leaves the fields untouched. The receiver is the firm's contact,
// or its MOL when the contact is blank; the responsible person copies the receiver, and the card
// is cleared.
void TfmFactData::fillFromFirm(qint64 id) {
    const auto firm = invoicing::loadFirm(db_, id);
    if (!firm)
        return;
    eClient_->setText(firm->name);
    eDN_->setText(firm->dn);
    eBSt_->setText(firm->bstat);
    eAdres_->setText(firm->adres);
    eMol_->setText(firm->mol);
    eName_->setText(firm->contact.trimmed().isEmpty() ? firm->mol : firm->contact);
    eOtgClient_->setText(eName_->text());
    eLK_->clear();
}

// The client is fixed to clientId: the kind is firm, the source choices are hidden and the firm
// fields are locked. Clearing before fillFromFirm means a firm that no longer exists leaves the
// client fields empty instead of showing an earlier client.
void TfmFactData::preparePayments(qint64 clientId) {
    way_ = Way::Payments;
    bodyOpen_ = false;
    storedSumBank_ = 0;
    settingUp_ = true;
    chkRepeat_->setChecked(true);
    fillDefaults();
    cbLice_->setCurrentIndex(0);
    kindChanged();
    cbLice_->hide();
    rdClient_->hide();
    rdFree_->hide();
    btnEdit_->hide();
    setClientLocked(true);
    spClient_->setValue(static_cast<int>(clientId));
    clearClient();
    fillFromFirm(clientId);
    eDate_->setEnabled(true);
    eDate_->setDate(today_);
    dateNa_->setDate(today_);
    chkBroy_->setChecked(true);
    chkBank_->setChecked(false);
    pBanka_->hide();
    clearBank();
    settingUp_ = false;
    takeNextNumber();
}

// storedSumBank_ keeps the stored bank part. An invoice with issued data marked as not a company
// reopens as a private person; an older invoice without issued data counts as a firm. The register
// id is found by client name, and 0 means the firm is no longer there.
void TfmFactData::prepareRepeat(const invoicing::StoredInvoice& inv) {
    way_ = Way::Repeat;
    bodyOpen_ = false;
    settingUp_ = true;
    chkRepeat_->setChecked(true);
    // The invoice as it was issued; an older one, whose people and place were not kept, takes
    // today's, and keeps them once printed.
    const auto& issued = inv.issued;
    if (issued) {
        eOtgIzdal_->setText(issued->issuerResponsible);
        eSystavil_->setText(issued->drawnUpBy);
        ePlace_->setText(issued->place);
    } else {
        fillIssuer();
    }
    chkDDS_->setChecked(inv.vatRegistered);
    cbLice_->setCurrentIndex(issued && !issued->company ? 1 : 0);
    kindChanged();
    cbLice_->hide();
    rdClient_->hide();
    rdFree_->hide();
    btnEdit_->hide();
    const auto firm = invoicing::findFirmByName(db_, inv.clientName);
    spClient_->setValue(firm ? static_cast<int>(firm->id) : 0);
    // The client data may be corrected before printing again.
    setClientLocked(false);
    eFNo_->setText(inv.number);
    // The invoice date is set first, because the received date below falls back to it when the
    // issued data holds none.
    eDate_->setDate(inv.date.isValid() ? inv.date : today_);
    lockIssued();
    dateNa_->setDate(issued && issued->receivedDate.isValid() ? issued->receivedDate
                                                              : eDate_->date());
    eClient_->setText(inv.clientName);
    eDN_->setText(inv.clientTaxNo);
    eBSt_->setText(inv.clientBul);
    eAdres_->setText(inv.clientAdres);
    eMol_->setText(inv.clientMol);
    if (issued) {
        eName_->setText(issued->receiver);
        eLK_->setText(issued->receiverCard);
        eOtgClient_->setText(issued->clientResponsible);
    } else {
        // The firm's contact receives it when the firm is still in the register.
        eName_->setText(firm && !firm->contact.trimmed().isEmpty() ? firm->contact : inv.clientMol);
        eLK_->clear();
        eOtgClient_->setText(eName_->text());
    }
    storedSumBank_ = inv.sumBank;
    // The payment ways are derived from sums rounded to cents, the same way printedInvoice derives
    // them.
    chkBroy_->setChecked(store::roundMoney(inv.sumBroy()) != 0);
    chkBank_->setChecked(store::roundMoney(inv.sumBank) != 0);
    const invoicing::BankAccount account = issued ? issued->account : invoicing::BankAccount{};
    eBanka_->setText(account.name);
    eKod_->setText(account.kod);
    eSmetka_->setText(account.smetka);
    ddsSmetka_->setText(account.ddsSmetka);
    // Set by hand, because settingUp_ stops bankToggled from showing the panel when the bank box
    // is ticked.
    pBanka_->setVisible(chkBank_->isChecked());
    settingUp_ = false;
}

// The next number comes from the database. With none, the user is warned and must type a starting
// number into the now writable field. The button is re-enabled in both cases, which undoes
// lockIssued when a prepare method runs.
void TfmFactData::takeNextNumber() {
    const auto next = invoicing::nextInvoiceNumber(db_);
    btnNum_->setEnabled(true);
    if (!next) {
        ui::message(this, ui::captionMessage(),
                    QStringLiteral("Въведете стартoв номер на фактура!"), ui::MessageIcon::Warning);
        eFNo_->setReadOnly(false);
        eFNo_->clear();
        eFNo_->setFocus();
        return;
    }
    eFNo_->setText(*next);
    eFNo_->setReadOnly(true);
}

// An empty field stays empty; any other text is padded by paddedInvoiceNumber when the field is
// left or OK is pressed.
void TfmFactData::numberLeft() {
    if (!eFNo_->text().isEmpty())
        eFNo_->setText(invoicing::paddedInvoiceNumber(eFNo_->text()));
}

// The labels and the ID field length always follow the kind: 9 for a person's ID card, 13 for a
// firm's BULSTAT. The rest is skipped while settingUp_ is raised. For a person the register link
// is dropped and the client fields are cleared, while the card field is not cleared but made
// read-only with MOL, receiver and responsible person. For a firm the radio shows the source
// matching the stored id.
void TfmFactData::kindChanged() {
    const bool person = cbLice_->currentIndex() == 1;
    lbName_->setText(person ? QStringLiteral("Име и фамилия")
                            : QStringLiteral("Наименование на фирмата"));
    lbDN_->setText(person ? QStringLiteral("ЕГН") : QStringLiteral("Данъчен №"));
    lbBSt_->setText(person ? QStringLiteral("Лична карта") : QStringLiteral("Булстат"));
    eBSt_->setMaxLength(person ? 9 : 13);
    if (settingUp_)
        return;
    if (person) {
        rdClient_->hide();
        rdFree_->hide();
        btnEdit_->hide();
        spClient_->setValue(0);
        setClientLocked(false);
        for (QLineEdit* e : {eClient_, eDN_, eBSt_, eAdres_, eMol_, eName_, eOtgClient_})
            e->clear();
        for (QLineEdit* e : {eMol_, eName_, eOtgClient_, eLK_})
            e->setReadOnly(true);
    } else {
        rdClient_->show();
        rdFree_->show();
        btnEdit_->show();
        (spClient_->value() != 0 ? rdClient_ : rdFree_)->setChecked(true);
        for (QLineEdit* e : {eMol_, eName_, eOtgClient_, eLK_})
            e->setReadOnly(false);
    }
}

// With no client firms, the register opens for adding one; if it is still empty afterwards, the
// dialog falls back to free typing. The chooser gets the held firm, or the typed name when no firm
// is held. Cancelling or choosing nothing also means free typing. A chosen firm fills the fields
// and locks them.
void TfmFactData::pickFromRegister() {
    if (!invoicing::hasClientFirms(db_)) {
        ui::message(this, ui::captionMessage(), QStringLiteral("Няма въведени фирми-клиенти"),
                    ui::MessageIcon::Warning);
        TsmPeoples clients(db_, this);
        ui::runModal(clients);
        if (!invoicing::hasClientFirms(db_)) {
            rdFree_->setChecked(true);
            typeFreely();
            return;
        }
    }
    TfrmIzbFirm chooser(db_, this);
    // The register opened from the chooser edits the invoice's client, or adds the typed one.
    if (spClient_->value() != 0)
        chooser.setHeldFirm(spClient_->value());
    else
        chooser.setTypedName(eClient_->text());
    if (ui::runModal(chooser) != QDialog::Accepted || !chooser.chosenFirm()) {
        rdFree_->setChecked(true);
        typeFreely();
        eClient_->setFocus();
        return;
    }
    spClient_->setValue(static_cast<int>(chooser.chosenFirm()->id));
    fillFromFirm(chooser.chosenFirm()->id);
    setClientLocked(true);
}

// Does nothing when no firm is held, so text already typed freely stays. Otherwise the firm's data
// is cleared and unlocked and the link is dropped.
void TfmFactData::typeFreely() {
    if (spClient_->value() == 0)
        return;
    setClientLocked(false);
    clearClient();
    eClient_->setFocus();
    spClient_->setValue(0);
}

// Works only for a new invoice with a register firm. After the firm is edited and reloaded, the
// responsible person is set back to the MOL shown before editing.
void TfmFactData::editClient() {
    if (way_ != Way::New || spClient_->value() == 0)
        return;
    const QString shownMol = eMol_->text();
    TsmPeoples clients(db_, this);
    clients.startEditingFirm(spClient_->value());
    ui::runModal(clients);
    fillFromFirm(spClient_->value());
    eOtgClient_->setText(shownMol);
}

// Ignored while settingUp_ is raised. Unticking hides the panel but keeps the account text;
// ticking opens the chooser, and cancelling keeps any account already shown.
void TfmFactData::bankToggled(bool on) {
    if (settingUp_)
        return;
    pBanka_->setVisible(on);
    if (!on)
        return;
    TfmIzbSmetka chooser(db_, this);
    if (ui::runModal(chooser) == QDialog::Accepted && chooser.chosen()) {
        const auto& a = *chooser.chosen();
        eBanka_->setText(a.name);
        eKod_->setText(a.kod);
        eSmetka_->setText(a.smetka);
        ddsSmetka_->setText(a.ddsSmetka);
    }
    // The switch back to cash happens under settingUp_, so unticking the bank box here does not
    // re-enter this method.
    if (eSmetka_->text().isEmpty()) {
        // No account: cash it is.
        settingUp_ = true;
        chkBank_->setChecked(false);
        chkBroy_->setChecked(true);
        pBanka_->hide();
        settingUp_ = false;
    }
}

// All text except the bank fields is trimmed. The account carries id 0 and only the texts shown.
invoicing::InvoiceHeader TfmFactData::header() const {
    invoicing::InvoiceHeader h;
    h.number = eFNo_->text();
    h.date = eDate_->date();
    h.receivedDate = dateNa_->date();
    h.vatRegistered = chkDDS_->isChecked();
    h.company = cbLice_->currentIndex() == 0;
    h.clientId = spClient_->value();
    h.clientName = eClient_->text().trimmed();
    h.clientTaxNo = eDN_->text().trimmed();
    h.clientBul = eBSt_->text().trimmed();
    h.clientAdres = eAdres_->text().trimmed();
    h.clientMol = eMol_->text().trimmed();
    h.receiver = eName_->text().trimmed();
    h.receiverCard = eLK_->text().trimmed();
    h.clientResponsible = eOtgClient_->text().trimmed();
    h.place = ePlace_->text().trimmed();
    h.issuerResponsible = eOtgIzdal_->text().trimmed();
    h.drawnUpBy = eSystavil_->text().trimmed();
    h.cash = chkBroy_->isChecked();
    h.bank = chkBank_->isChecked();
    h.account = {0, eBanka_->text(), eKod_->text(), eSmetka_->text(), ddsSmetka_->text()};
    return h;
}

// Called from both accept and reject, and before validation, so the place is remembered even when
// OK fails or the dialog is cancelled.
void TfmFactData::storePlace() {
    invoicing::storeFactPlace(ePlace_->text());
}

// The number is padded before the header is read, so the check and the saved header see the padded
// form. On a problem the dialog stays open, with focus on the payment ways when none is ticked, or
// on the account button when bank lacks an account.
void TfmFactData::accept() {
    numberLeft();
    storePlace();
    const invoicing::InvoiceHeader h = header();
    const QString problem = invoicing::headerProblem(h);
    if (!problem.isEmpty()) {
        ui::error(this, problem);
        if (!h.cash && !h.bank)
            chkBroy_->setFocus();
        else if (h.bank && h.account.smetka.trimmed().isEmpty())
            pBanka_->findChild<QPushButton*>(QStringLiteral("btnSmetka"))->setFocus();
        return;
    }
    if (way_ == Way::New) {
        try {
            // Only a new invoice checks that its number is free. A taken number or a database
            // error keeps the dialog open, and a taken number makes the number field writable and
            // selects it for editing.
            if (invoicing::invoiceNumberTaken(db_, h.number)) {
                ui::error(this, QStringLiteral("Вече съществува фактура с такъв номер!"));
                eFNo_->setReadOnly(false);
                eFNo_->setFocus();
                eFNo_->selectAll();
                return;
            }
        } catch (const store::DbError& e) {
            ui::error(this, e.message());
            return;
        }
    }
    // The workshop's answer, as the header last said it; a stored invoice keeps its own.
    if (way_ != Way::Repeat && shell::vatRegistration(db_) != h.vatRegistered) {
        try {
            // A failed save keeps the dialog open, so the header is never accepted with a VAT
            // answer that differs from the stored one.
            shell::saveVatRegistration(db_, h.vatRegistered);
        } catch (const store::DbError& e) {
            ui::error(this, e.message());
            return;
        }
    }
    QDialog::accept();
}

// The typed place is kept even when the dialog is cancelled.
void TfmFactData::reject() {
    storePlace();
    QDialog::reject();
}
