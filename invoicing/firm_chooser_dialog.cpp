/*
 * Lets the user pick one client firm from a combo box filled from the database, each item carrying
 * the firm's id as its data. Callers seed it with setTypedName or setHeldFirm, both of which
 * preselect a firm. openRegister runs the clients register on the held firm or typed name, then
 * rebuilds the list and selects the firm the register was left on. chosenFirm loads the selected
 * firm afresh from the database.
 */
#include "invoicing/firm_chooser_dialog.h"

#include "invoicing/clients_window.h"
#include "store/database.h"
#include "ui/message_box.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmIzbFirm::TfrmIzbFirm(store::Database& db, QWidget* parent) : QDialog(parent), db_(db) {
    setObjectName(QStringLiteral("TfrmIzbFirm"));
    setWindowTitle(QStringLiteral("Избор на клиент"));
    listFirms_ = new QComboBox(this);
    listFirms_->setObjectName(QStringLiteral("listFirms"));
    listFirms_->setMinimumWidth(320);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Отказ"), this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    auto* reg = new QPushButton(QStringLiteral("Клиенти..."), this);
    reg->setObjectName(QStringLiteral("BitBtn5"));
    // With an empty list the index is -1, so OK does nothing and only Cancel closes the dialog.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (listFirms_->currentIndex() >= 0)
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(reg, &QPushButton::clicked, this, &TfrmIzbFirm::openRegister);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(reg);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Клиент:"), this));
    layout->addWidget(listFirms_);
    layout->addLayout(buttons);
    fillList();
    listFirms_->setFocus();
}

void TfrmIzbFirm::fillList() {
    // Cleared first because openRegister calls this again after the register closes; without it
    // every firm would appear twice.
    listFirms_->clear();
    for (const invoicing::FirmName& firm : invoicing::firmNames(db_))
        listFirms_->addItem(firm.name, firm.id);
}

void TfrmIzbFirm::selectId(qint64 id) {
    // findData returns -1 for an id not in the list, and that leaves the current selection
    // untouched.
    const int at = listFirms_->findData(id);
    if (at >= 0)
        listFirms_->setCurrentIndex(at);
}

void TfrmIzbFirm::preselect(const QString& name) {
    if (const auto firm = invoicing::findFirmByName(db_, name))
        selectId(firm->id);
}

void TfrmIzbFirm::setTypedName(const QString& name) {
    typedName_ = name.trimmed();
    preselect(typedName_);
}

void TfrmIzbFirm::setHeldFirm(qint64 id) {
    heldFirm_ = id;
    selectId(id);
}

std::optional<invoicing::ClientFirm> TfrmIzbFirm::chosenFirm() const {
    if (listFirms_->currentIndex() < 0)
        return std::nullopt;
    return invoicing::loadFirm(db_, listFirms_->currentData().toLongLong());
}

void TfrmIzbFirm::openRegister() {
    TsmPeoples reg(db_, this);
    // A held firm wins over the typed name.
    if (heldFirm_)
        reg.startEditingFirm(*heldFirm_);
    else
        reg.openWithClientName(typedName_);
    ui::runModal(reg);
    // Read before fillList, which rebuilds the list and would otherwise leave the combo on its
    // first item.
    const auto leftOn = reg.currentFirmId();
    fillList();
    if (leftOn)
        selectId(*leftOn);
    listFirms_->setFocus();
}
