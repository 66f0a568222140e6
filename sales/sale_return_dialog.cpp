/*
 * Shows one sold line and asks how many of its units go back and how the money is settled; it
 * writes nothing itself. Each change of the count recomputes the shown amount through
 * sales::returnedAmount. The settlement combo offers the debt correction only when the line has a
 * client. The caller reads count and settlement after the dialog is accepted.
 */
#include "sales/sale_return_dialog.h"

#include "store/currency.h"
#include "store/money.h"
#include "ui/named_widgets.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The amount as the return shows it: "1 234,50 лв", "12,00 USD".
QString amountWithCurrency(double amount, int currency) {
    // Leva are shown as "лв"; any other currency is shown by its currency text.
    const QString unit =
        currency == store::kLeva ? QStringLiteral("лв") : store::currencyText(currency);
    return store::formatMoney(amount) + QLatin1Char(' ') + unit;
}

} // namespace

TfrmBackSale::TfrmBackSale(const sales::SaleLine& line, QWidget* parent)
    : QDialog(parent), line_(line) {
    setObjectName(QStringLiteral("TfrmBackSale"));
    setWindowTitle(QStringLiteral("Връщане на продажба"));

    eAmnt_ = new QSpinBox(this);
    eAmnt_->setObjectName(QStringLiteral("eAmnt"));
    // Whole units only, never fewer than one nor more than were sold.
    eAmnt_->setRange(1, std::max(1, line.amount));
    eAmnt_->setValue(1);
    // With a single unit, 1 is the only possible count, so the box is disabled.
    eAmnt_->setEnabled(line.amount > 1);
    eAmnt_->setAlignment(Qt::AlignRight);
    eAmnt_->setSuffix(QStringLiteral(" от %1").arg(line.amount));
    connect(eAmnt_, &QSpinBox::valueChanged, this, &TfrmBackSale::showAmount);

    eSuma_ = ui::readOnlyAmount(this, "eSuma");

    cmbKasa_ = new QComboBox(this);
    cmbKasa_->setObjectName(QStringLiteral("cmbKasa"));
    cmbKasa_->addItem(sales::refundText());
    if (line.hasClient())
        cmbKasa_->addItem(sales::clientDebtText(line.clientName));
    cmbKasa_->setCurrentIndex(0);
    // Without a client only the refund item exists, so there is nothing to choose.
    cmbKasa_->setEnabled(line.hasClient());

    auto* btnRec = ui::namedButton(this, "btnRec", QStringLiteral("Връщане"));
    btnRec->setDefault(true);
    connect(btnRec, &QPushButton::clicked, this, &QDialog::accept);
    auto* btnCancel = ui::namedPlainButton(this, "btnCancel", QStringLiteral("Отказ"));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* sold = new QLabel(QStringLiteral("Продажба от %1, %2 бр. по %3")
                                .arg(line.date.toString(QStringLiteral("dd.MM.yyyy")))
                                .arg(line.amount)
                                .arg(amountWithCurrency(line.price, line.currency)),
                            this);
    sold->setObjectName(QStringLiteral("lbSale"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Количество:"), eAmnt_);
    form->addRow(QStringLiteral("Сума:"), eSuma_);
    form->addRow(QStringLiteral("Уреждане:"), cmbKasa_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnRec);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sold);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(420);
    // The value was set before the signal was connected, so the amount is filled here once.
    showAmount();
    if (eAmnt_->isEnabled())
        eAmnt_->setFocus();
}

int TfrmBackSale::count() const {
    return eAmnt_->value();
}

sales::Settlement TfrmBackSale::settlement() const {
    // Item 1 exists only for a line with a client, and any other index means a refund from the
    // till.
    return cmbKasa_->currentIndex() == 1 ? sales::Settlement::ClientDebt
                                         : sales::Settlement::Refund;
}

QString TfrmBackSale::amountText() const {
    return eSuma_->text();
}

void TfrmBackSale::showAmount() {
    // For example, 3 units at 12,50 лв show "37,50 лв".
    eSuma_->setText(amountWithCurrency(sales::returnedAmount(line_, count()), line_.currency));
}
