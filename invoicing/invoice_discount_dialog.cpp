/*
 * Collects one discount for an invoice as a description plus an amount before and after VAT, and
 * keeps the two amounts consistent through kVatFactor. Each amount field recomputes the other when
 * the user leaves it, and netTypedLast_ remembers which one was typed last so accept can redo that
 * conversion. accept refuses a discount that is not positive or not below the invoice total, and
 * line() turns the gross amount into a negative-priced invoice line.
 */
#include "invoicing/invoice_discount_dialog.h"

#include "store/money.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Unparseable text counts as 0, which accept then refuses as not positive.
double amountOf(const QLineEdit* edit) {
    return store::parseMoney(edit->text()).value_or(0);
}

void warnAt(QWidget* window, QLineEdit* field, const QString& text) {
    ui::message(window, ui::captionWarning(), text, ui::MessageIcon::Error);
    field->setFocus();
    field->selectAll();
}

} // namespace

TfrmOtst::TfrmOtst(bool vatRegistered, double invoiceTotal, QWidget* parent)
    : QDialog(parent), vat_(vatRegistered), total_(invoiceTotal) {
    setObjectName(QStringLiteral("TfrmOtst"));
    setWindowTitle(QStringLiteral("Отстъпка"));
    eOpis_ = ui::namedEdit(this, "eOpis", 255);
    eOpis_->setText(QStringLiteral("Отстъпка "));
    eOpis_->setCursorPosition(eOpis_->text().size());
    eSumNoDDS_ = ui::amountEdit(this, "eSumNoDDS", false);
    eSumDDS_ = ui::amountEdit(this, "eSumDDS", false);
    eSumNoDDS_->setText(store::formatMoney(0));
    eSumDDS_->setText(store::formatMoney(0));
    // Without VAT registration only the gross amount can be typed; the net field just follows it.
    eSumNoDDS_->setEnabled(vat_);
    connect(eSumNoDDS_, &QLineEdit::editingFinished, this, &TfrmOtst::netLeft);
    connect(eSumDDS_, &QLineEdit::editingFinished, this, &TfrmOtst::grossLeft);
    // textEdited fires only on typing, not on setText, so the conversions in netLeft and grossLeft
    // do not change which field counts as typed last.
    connect(eSumNoDDS_, &QLineEdit::textEdited, this, [this] { netTypedLast_ = true; });
    connect(eSumDDS_, &QLineEdit::textEdited, this, [this] { netTypedLast_ = false; });
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Основание:"), eOpis_);
    form->addRow(QStringLiteral("Отстъпка без ДДС:"), eSumNoDDS_);
    form->addRow(QStringLiteral("Отстъпка с ДДС:"), eSumDDS_);
    auto* ok = ui::namedButton(this, "btnOk", QStringLiteral("OK"));
    auto* cancel = ui::namedPlainButton(this, "btnCancel", QStringLiteral("Отказ"));
    connect(ok, &QPushButton::clicked, this, &TfrmOtst::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(420, height());
    eOpis_->setFocus();
}

void TfrmOtst::netLeft() {
    eSumDDS_->setText(
        store::formatMoney(store::roundMoney(amountOf(eSumNoDDS_) * invoicing::kVatFactor)));
}

void TfrmOtst::grossLeft() {
    eSumNoDDS_->setText(
        store::formatMoney(store::roundMoney(amountOf(eSumDDS_) / invoicing::kVatFactor)));
}

invoicing::InvoiceLine TfrmOtst::line() const {
    // The price is negated so the line lowers the invoice total; linePrice gets the gross amount
    // and the VAT flag.
    return {eOpis_->text().trimmed(), 1, -invoicing::linePrice(amountOf(eSumDDS_), vat_), QString(),
            true};
}

void TfrmOtst::accept() {
    // Redoing the conversion from the field typed last makes both amounts agree before they are
    // checked.
    if (netTypedLast_)
        netLeft();
    else
        grossLeft();
    const double gross = store::roundMoney(amountOf(eSumDDS_));
    // Focus goes to the field the user can actually edit: the net field only when it is enabled.
    if (gross <= 0)
        return warnAt(this, vat_ ? eSumNoDDS_ : eSumDDS_,
                      QStringLiteral("Въведете положително число!"));
    // Both sides are rounded, so with a total of 100.00 a discount of 100.00 is refused and 99.99
    // passes.
    if (gross >= store::roundMoney(total_))
        return warnAt(this, eSumDDS_,
                      QStringLiteral("Не може да въведете отстъпка по-голяма или равна на "
                                     "стойността на фактурата!"));
    if (eOpis_->text().trimmed().isEmpty())
        return warnAt(this, eOpis_, QStringLiteral("Въведете основание за направената отстъпка!"));
    QDialog::accept();
}
