/*
 * Runs the dialog that sends units of one part back to a supplier who delivered it. The
 * constructor reads the part's stock and serial numbers, fills the supplier list and proposes the
 * first supplier's last price; serialPicked limits the quantity to the chosen kind of unit.
 * recordReturn gathers the fields into a warehouse::DeliveryReturn for warehouse::recordReturn
 * with the session's user. On a currency change it shows the price converted and stays open; on
 * any other error it shows the message; only a successful record closes the dialog.
 */
#include "warehouse/delivery_return_window.h"

#include "shell/session.h"
#include "store/currency.h"
#include "store/database.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "ui/currency_picker.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"
#include "warehouse/delivery.h"
#include "warehouse/part_catalogue.h"
#include "warehouse/stock.h"
#include "warehouse/suppliers.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TfrmBackDlvr::TfrmBackDlvr(store::Database& db, const shell::Session& session, qint64 partId,
                           QWidget* parent)
    : QDialog(parent), db_(db), session_(session), partId_(partId) {
    setObjectName(QStringLiteral("TfrmBackDlvr"));
    setWindowTitle(QStringLiteral("Връщане на доставка"));
    const auto part = warehouse::loadPart(db_, partId_);
    // A missing part or a negative stock counts as 0, which keeps recording disabled in
    // loadSuppliers.
    stock_ = part ? std::max(0, part->amnt) : 0;

    cmbDost_ = new QComboBox(this);
    cmbDost_->setObjectName(QStringLiteral("cmbDost"));
    auto* findDelivers = new QPushButton(QStringLiteral("Обнови"), this);
    findDelivers->setObjectName(QStringLiteral("findDelivers"));
    eLastPrice_ =
        ui::moneySpinBox(this, "eLastPrice", 0, store::kPriceCeiling, store::nationalCurrency(db_));
    eInpVal_ = new QComboBox(this);
    eInpVal_->setObjectName(QStringLiteral("eInpVal"));
    ui::fillCurrencyPicker(eInpVal_, store::currenciesOffered(db_));
    auto* getPrices = new QPushButton(QStringLiteral("Цена"), this);
    getPrices->setObjectName(QStringLiteral("getPrices"));
    eAmnt_ = new QSpinBox(this);
    eAmnt_->setObjectName(QStringLiteral("eAmnt"));
    cmbSN_ = new QComboBox(this);
    cmbSN_->setObjectName(QStringLiteral("cmbSN"));
    cmbKasa_ = new QComboBox(this);
    cmbKasa_->setObjectName(QStringLiteral("cmbKasa"));
    // Index 0 lowers the debt to the supplier; any other index refunds in cash.
    cmbKasa_->addItems({QStringLiteral("Намаляване на задължението към доставчика"),
                        QStringLiteral("Връщане на сумата в касата")});
    btnRec_ = new QPushButton(QStringLiteral("Запис"), this);
    btnRec_->setObjectName(QStringLiteral("btnRec"));
    auto* btnCancel = new QPushButton(QStringLiteral("Отказ"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto pair = [this](QWidget* a, QWidget* b) {
        auto* row = new QHBoxLayout;
        row->addWidget(a, 1);
        row->addWidget(b);
        return row;
    };
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Част:"), new QLabel(part ? part->part : QString(), this));
    form->addRow(QStringLiteral("Доставчик:"), pair(cmbDost_, findDelivers));
    form->addRow(QStringLiteral("Единична цена:"), pair(eLastPrice_, eInpVal_));
    form->addRow(QString(), getPrices);
    form->addRow(QStringLiteral("Количество:"), eAmnt_);
    form->addRow(QStringLiteral("Сериен номер:"), cmbSN_);
    form->addRow(QStringLiteral("Уреждане:"), cmbKasa_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnRec_);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(findDelivers, &QPushButton::clicked, this, &TfrmBackDlvr::loadSuppliers);
    connect(getPrices, &QPushButton::clicked, this, &TfrmBackDlvr::loadPrice);
    connect(cmbDost_, &QComboBox::activated, this, &TfrmBackDlvr::loadPrice);
    connect(btnRec_, &QPushButton::clicked, this, &TfrmBackDlvr::recordReturn);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmBackDlvr::reject);

    // Quantity: one serial-numbered unit at a time, otherwise up to the stock.
    const QStringList serials = warehouse::serialNumbersOf(db_, partId_);
    // Each numbered entry carries the number itself as data; the unnumbered entry added below
    // carries none, which serialPicked uses to tell them apart.
    for (const QString& serial : serials)
        cmbSN_->addItem(serial, serial);
    // Without serial numbers all stock goes back by count; otherwise only the units in stock
    // without a number do.
    plainUnits_ = serials.isEmpty() ? stock_ : warehouse::plainUnitsInStock(db_, partId_);
    // Units that came without a number go back by count.
    if (!serials.isEmpty() && plainUnits_ > 0)
        cmbSN_->addItem(QStringLiteral("(без сериен номер)"));
    cmbSN_->setVisible(!serials.isEmpty());
    form->labelForField(cmbSN_)->setVisible(!serials.isEmpty());
    // Connected after the list is filled and then called once by hand, so the quantity range is
    // set from the first entry.
    connect(cmbSN_, &QComboBox::currentIndexChanged, this, &TfrmBackDlvr::serialPicked);
    serialPicked();
    loadSuppliers();
}

void TfrmBackDlvr::serialPicked() {
    // With no serial numbers the hidden list has no current data, so the units count as plain.
    const bool numbered = !cmbSN_->currentData().isNull();
    const int most = numbered ? 1 : plainUnits_;
    // With 5 plain units the range is 1 to 5 at 1 and editable; with 0 it is 0 to 1 at 0 and
    // locked; a numbered unit gives 1 to 1, locked.
    eAmnt_->setRange(std::min(1, most), std::max(1, most));
    eAmnt_->setValue(std::min(1, most));
    eAmnt_->setEnabled(most > 1);
}

void TfrmBackDlvr::loadSuppliers() {
    cmbDost_->clear();
    for (const warehouse::Supplier& s : warehouse::suppliersOfPart(db_, partId_))
        cmbDost_->addItem(s.name, s.id);
    cmbDost_->setEnabled(cmbDost_->count() > 0);
    // Nothing to send back without stock or without a supplier that delivered it.
    btnRec_->setEnabled(cmbDost_->count() > 0 && stock_ > 0);
    // Proposes the price of the first supplier listed.
    loadPrice();
}

void TfrmBackDlvr::loadPrice() {
    // Without a supplier the shown price stays as it was.
    if (cmbDost_->count() == 0)
        return;
    const auto last = warehouse::lastPrice(db_, partId_, cmbDost_->currentData().toLongLong());
    eLastPrice_->setValue(last.price);
    ui::selectCurrency(eInpVal_, last.currency);
}

void TfrmBackDlvr::recordReturn() {
    // A return is recorded only while the record button is enabled, that is, with stock and at
    // least one supplier.
    if (!btnRec_->isEnabled())
        return;
    warehouse::DeliveryReturn back;
    back.partId = partId_;
    back.supplierId = cmbDost_->currentData().toLongLong();
    back.supplierName = cmbDost_->currentText();
    back.count = eAmnt_->value();
    back.price = eLastPrice_->value();
    back.currency = eInpVal_->currentData().toInt();
    back.serial = cmbSN_->currentData().toString();
    back.refundInCash = cmbKasa_->currentIndex() != 0;
    try {
        warehouse::recordReturn(db_, back, session_.userId());
    } catch (const warehouse::DeliveryCurrencyChanged& e) {
        // Opened before the books moved to the euro: the price is shown in euro and the pick
        // list offers what the books take now.
        eLastPrice_->setValue(store::atFixedRate(back.price, e.proposed(), e.current()));
        ui::fillCurrencyPicker(eInpVal_, store::currenciesOffered(db_));
        ui::selectCurrency(eInpVal_, e.current());
        // The dialog stays open, so pressing Запис again records at the converted price in the
        // current currency.
        ui::message(this, ui::captionMessage(), e.message(), ui::MessageIcon::Warning);
        return;
    } catch (const std::exception& e) {
        // Any other refusal only shows its text; nothing is recorded and the dialog stays open.
        ui::error(this, QString::fromStdString(e.what()));
        return;
    }
    accept();
}
