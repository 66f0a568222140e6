/*
 * Runs the dialog for one invoice line. The constructor builds the fields and wires each price
 * field, when left, to derive the other price through kVatFactor; leaving the quantity recomputes
 * the two read-only totals. start() resets the form and enables the net field only for a
 * VAT-registered workshop, so it decides which price can be typed. netTypedLast_ is set by
 * textEdited and records which price was typed last, so accept() derives the other price from it
 * before validating. line() then builds the stored price from the gross field.
 */
#include "invoicing/invoice_line_dialog.h"

#include "store/money.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Empty or unparsable text counts as 0. A cleared field therefore gives zero totals and is refused
// by the positive-price check in accept(), rather than failing.
double amountOf(const QLineEdit* edit) {
    return store::parseMoney(edit->text()).value_or(0);
}

// Shows the error, then focuses and selects the offending field. It returns void, so accept() can
// write return warnAt(...) and stop there.
void warnAt(QWidget* window, QLineEdit* field, const QString& text) {
    ui::message(window, ui::captionWarning(), text, ui::MessageIcon::Error);
    field->setFocus();
    field->selectAll();
}

} // namespace

TfmFactAdd::TfmFactAdd(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfmFactAdd"));
    setWindowTitle(QStringLiteral("Позиция във фактурата"));
    eOpis_ = ui::namedEdit(this, "eOpis", 255);
    eMerka_ = ui::namedEdit(this, "eMerka", 20);
    // Up to six digits and nothing else, so the quantity is a whole number. An empty field reads
    // as 0 and is refused in accept().
    eBr_ = ui::numberEdit(this, "eBr", QStringLiteral("\\d{0,6}"));
    eSumNoDDS_ = ui::amountEdit(this, "eSumNoDDS", false);
    eSumDDS_ = ui::amountEdit(this, "eSumDDS", false);
    allNoDDS_ = ui::readOnlyAmount(this, "AllNoDDS");
    allDDS_ = ui::readOnlyAmount(this, "AllDDS");
    connect(eSumNoDDS_, &QLineEdit::editingFinished, this, &TfmFactAdd::netLeft);
    connect(eSumDDS_, &QLineEdit::editingFinished, this, &TfmFactAdd::grossLeft);
    connect(eBr_, &QLineEdit::editingFinished, this, &TfmFactAdd::recomputeTotals);
    // textEdited fires only on typing, not on setText. The values that netLeft and grossLeft write
    // therefore never change which price counts as typed.
    connect(eSumNoDDS_, &QLineEdit::textEdited, this, [this] { netTypedLast_ = true; });
    connect(eSumDDS_, &QLineEdit::textEdited, this, [this] { netTypedLast_ = false; });

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Описание на стоката / услугата:"), eOpis_);
    form->addRow(QStringLiteral("Мярка:"), eMerka_);
    form->addRow(QStringLiteral("Количество:"), eBr_);
    form->addRow(QStringLiteral("Ед. цена без ДДС:"), eSumNoDDS_);
    form->addRow(QStringLiteral("Ед. цена с ДДС:"), eSumDDS_);
    form->addRow(QStringLiteral("Стойност без ДДС:"), allNoDDS_);
    form->addRow(QStringLiteral("Стойност с ДДС:"), allDDS_);
    auto* ok = ui::namedButton(this, "btnOk", QStringLiteral("OK"));
    auto* cancel = ui::namedPlainButton(this, "btnCancel", QStringLiteral("Отказ"));
    connect(ok, &QPushButton::clicked, this, &TfmFactAdd::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(460, height());
    // start(true) gives a usable initial state. start() resets it again with the real VAT
    // treatment for each line.
    start(true);
}

void TfmFactAdd::start(bool vatRegistered) {
    vat_ = vatRegistered;
    eOpis_->clear();
    eMerka_->clear();
    eBr_->setText(QStringLiteral("1"));
    eSumNoDDS_->setText(store::formatMoney(0));
    eSumDDS_->setText(store::formatMoney(0));
    // Without VAT only the gross price can be typed. line() then stores that gross price
    // unchanged.
    eSumNoDDS_->setEnabled(vat_);
    // Reset so that accepting an untouched form derives the net price from the gross one.
    netTypedLast_ = false;
    recomputeTotals();
    eOpis_->setFocus();
}

// Taking kVatFactor as 1.2, a net price of 10.00 gives a gross of 12.00. The result is rounded to
// money before it is shown.
void TfmFactAdd::netLeft() {
    eSumDDS_->setText(
        store::formatMoney(store::roundMoney(amountOf(eSumNoDDS_) * invoicing::kVatFactor)));
    recomputeTotals();
}

// Taking kVatFactor as 1.2, a gross of 12.00 gives 10.00. A gross of 10.00 gives 8.333…, which is
// shown as 8.33.
void TfmFactAdd::grossLeft() {
    eSumNoDDS_->setText(
        store::formatMoney(store::roundMoney(amountOf(eSumDDS_) / invoicing::kVatFactor)));
    recomputeTotals();
}

// The totals use the prices as shown, not as stored: quantity 3 at a net price of 8.33 shows
// 24.99. Non-numeric quantity text reads as 0.
void TfmFactAdd::recomputeTotals() {
    const double n = eBr_->text().toDouble();
    allNoDDS_->setText(store::formatMoney(n * amountOf(eSumNoDDS_)));
    allDDS_->setText(store::formatMoney(n * amountOf(eSumDDS_)));
}

// The stored price comes from the gross field alone: divided by kVatFactor when VAT-registered,
// taken as it is otherwise. The net field only serves display. A typed line is never a discount.
invoicing::InvoiceLine TfmFactAdd::line() const {
    return {eOpis_->text().trimmed(), eBr_->text().toDouble(),
            invoicing::linePrice(amountOf(eSumDDS_), vat_), eMerka_->text().trimmed(), false};
}

void TfmFactAdd::accept() {
    // OK pressed straight from a price field: the other price follows the one typed.
    if (netTypedLast_)
        netLeft();
    else
        grossLeft();
    // The trimmed text is written back, so a description of spaces alone counts as empty below.
    eOpis_->setText(eOpis_->text().trimmed());
    eMerka_->setText(eMerka_->text().trimmed());
    if (eOpis_->text().isEmpty())
        return warnAt(this, eOpis_, QStringLiteral("Въведете описание на стоката / услугата!"));
    if (eMerka_->text().isEmpty())
        return warnAt(this, eMerka_, QStringLiteral("Въведете мярка!"));
    // A quantity of 0 is no line either.
    if (eBr_->text().toInt() <= 0)
        return warnAt(this, eBr_, QStringLiteral("Въведете положително число за количество!"));
    // Checked on the rounded gross, so a price under half a cent rounds to 0 and is refused. The
    // warning points at the price field the user can actually type in.
    if (store::roundMoney(amountOf(eSumDDS_)) <= 0)
        return warnAt(this, vat_ ? eSumNoDDS_ : eSumDDS_,
                      QStringLiteral("Въведете положително число!"));
    QDialog::accept();
}
