/*
 * Builds the dialog asked when a goods receipt is recorded. A combo box lists the client firms
 * read from the database, with each firm's id kept as item data. A pay-now check box switches the
 * message below it between the till text and the client-debt text, and a second check box chooses
 * printing. The constructor fills the list, preselects the given client and checks both boxes.
 * After the dialog is accepted, the caller reads chosenClient, payNow and printReceipt.
 */
#include "sales/receipt_closing_dialog.h"

#include "invoicing/client_firms.h"
#include "invoicing/clients_window.h"
#include "store/database.h"
#include "store/db_error.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TendPackSale::TendPackSale(store::Database& db, qint64 clientId, QWidget* parent)
    : QDialog(parent), db_(db) {
    setObjectName(QStringLiteral("TendPackSale"));
    setWindowTitle(QStringLiteral("Запис на продажбата"));

    listFirms_ = new QComboBox(this);
    listFirms_->setObjectName(QStringLiteral("listFirms"));
    listFirms_->setMinimumWidth(340);
    auto* register_ = ui::namedPlainButton(this, "BitBtn5", QStringLiteral("Клиенти..."));
    register_->setToolTip(QStringLiteral("Регистър на клиентите"));
    connect(register_, &QPushButton::clicked, this, &TendPackSale::openRegister);

    chkPayNow_ = new QCheckBox(QStringLiteral("Плащане веднага"), this);
    chkPayNow_->setObjectName(QStringLiteral("chkPayNow"));
    lbMess_ = new QLabel(this);
    lbMess_->setObjectName(QStringLiteral("lbMess"));
    lbMess_->setWordWrap(true);
    // Room for the longer of the two texts, so that the dialog does not jump when it changes.
    lbMess_->setMinimumHeight(2 * lbMess_->fontMetrics().lineSpacing() + 4);
    chkPrint_ = new QCheckBox(QStringLiteral("Печат на стоковата разписка"), this);
    chkPrint_->setObjectName(QStringLiteral("chkPrint"));
    connect(chkPayNow_, &QCheckBox::toggled, this, &TendPackSale::showPayment);

    auto* ok = ui::namedButton(this, "btnOK", QStringLiteral("OK"));
    ok->setDefault(true);
    auto* cancel = ui::namedPlainButton(this, "btnCancel", QStringLiteral("Отказ"));
    // OK accepts only when a firm is selected, so an empty firm list keeps the dialog open with
    // focus on the list.
    connect(ok, &QPushButton::clicked, this, [this] {
        // A receipt is always issued to somebody.
        if (listFirms_->currentIndex() >= 0)
            accept();
        else
            listFirms_->setFocus();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* clientRow = new QHBoxLayout;
    clientRow->addWidget(listFirms_, 1);
    clientRow->addWidget(register_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Клиент:"), this));
    layout->addLayout(clientRow);
    layout->addSpacing(6);
    layout->addWidget(chkPayNow_);
    layout->addWidget(lbMess_);
    layout->addWidget(chkPrint_);
    layout->addSpacing(6);
    layout->addLayout(buttons);

    // The first firm added to the cleared combo becomes current, so selectId only moves the
    // selection when it finds clientId.
    fillList();
    selectId(clientId);
    // Both check boxes start unchecked, so checking them here fires toggled and sets the message.
    chkPayNow_->setChecked(true);
    chkPrint_->setChecked(true);
    showPayment();
    listFirms_->setFocus();
}

QString TendPackSale::paidNowText() {
    return QStringLiteral("Сумите по описа на продажбата ще бъдат записани в касата");
}

QString TendPackSale::onAccountText() {
    return QStringLiteral("Сумите по описа на продажбата ще бъдат записани като задължение на "
                          "клиента");
}

void TendPackSale::fillList() {
    listFirms_->clear();
    for (const invoicing::FirmName& firm : invoicing::firmNames(db_))
        listFirms_->addItem(firm.name, firm.id);
}

void TendPackSale::selectId(qint64 id) {
    // findData returns -1 when the id is not listed, and then the current selection stays as it
    // is.
    const int at = listFirms_->findData(id);
    if (at >= 0)
        listFirms_->setCurrentIndex(at);
}

void TendPackSale::showPayment() {
    lbMess_->setText(chkPayNow_->isChecked() ? paidNowText() : onAccountText());
}

void TendPackSale::openRegister() {
    std::optional<qint64> leftOn;
    {
        // The register is scoped so that it is closed and destroyed before the list is rebuilt;
        // the firm it was left on is read while it still exists.
        TsmPeoples reg(db_, this);
        ui::runModal(reg);
        leftOn = reg.currentFirmId();
    }
    // The register may have added, renamed or deleted firms; a failure to read them again
    // leaves the list as it was.
    const QVariant before = listFirms_->currentData();
    try {
        fillList();
        // The firm the register was left on wins; otherwise the firm selected before comes back if
        // it still exists.
        selectId(leftOn ? *leftOn : before.toLongLong());
    } catch (const store::DbError&) {
    }
    listFirms_->setFocus();
}

std::optional<TendPackSale::Client> TendPackSale::chosenClient() const {
    if (listFirms_->currentIndex() < 0)
        return std::nullopt;
    // The id comes from the item data stored by fillList and the name from the shown text.
    return Client{listFirms_->currentData().toLongLong(), listFirms_->currentText()};
}

bool TendPackSale::payNow() const {
    return chkPayNow_->isChecked();
}

bool TendPackSale::printReceipt() const {
    return chkPrint_->isChecked();
}
