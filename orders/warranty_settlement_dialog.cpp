/*
 * Records what a warranty giver accepted against a claim, with the claimed parts, labour and total
 * shown read-only beside editable accepted amounts. Editing parts or labour recomputes the
 * accepted total; editing the total recomputes labour. pending_ remembers an edit whose link has
 * not run yet, so record can apply it before reading. The dialog accepts only after format, sign,
 * range and currency checks, and asks first when the accepted total differs from the claimed one.
 */
#include "orders/warranty_settlement_dialog.h"

#include "orders/warranty_settlements.h"
#include "shell/help_window.h"
#include "store/currency.h"
#include "store/money.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <utility>

namespace {

QString notAnAmountText(int currency) {
    return QStringLiteral("Въведете сума в %1, например 125,50!")
        .arg(store::currencyName(currency));
}

} // namespace

TfrmAddWarr::TfrmAddWarr(double claimedParts, double claimedLabour, int currency, QWidget* parent)
    : QDialog(parent), claimedTotal_(store::roundMoney(claimedParts + claimedLabour)),
      currency_(currency) {
    setObjectName(QStringLiteral("TfrmAddWarr"));
    setWindowTitle(QStringLiteral("Отчет на гаранция"));

    sPart_ = ui::readOnlyAmount(this, "sPart");
    sTrud_ = ui::readOnlyAmount(this, "sTrud");
    sAll_ = ui::readOnlyAmount(this, "sAll");
    sPart_->setText(store::formatMoney(claimedParts));
    sTrud_->setText(store::formatMoney(claimedLabour));
    sAll_->setText(store::formatMoney(claimedTotal_));

    oPart_ = ui::amountEdit(this, "oPart", /*allowMinus*/ false);
    oTrud_ = ui::amountEdit(this, "oTrud", /*allowMinus*/ false);
    oAll_ = ui::amountEdit(this, "oAll", /*allowMinus*/ false);
    for (QLineEdit* e : {oPart_, oTrud_, oAll_})
        e->setText(store::formatMoney(0));
    // textEdited fires only for the user's typing, not for the setText calls of the links, so a
    // recomputed field never marks itself pending.
    connect(oPart_, &QLineEdit::textEdited, this, [this] { pending_ = Pending::PartsOrLabour; });
    connect(oTrud_, &QLineEdit::textEdited, this, [this] { pending_ = Pending::PartsOrLabour; });
    connect(oAll_, &QLineEdit::textEdited, this, [this] { pending_ = Pending::Total; });
    // editingFinished runs the link when the user leaves the field or presses Enter; each link
    // clears pending_.
    connect(oPart_, &QLineEdit::editingFinished, this, &TfrmAddWarr::partsOrLabourLeft);
    connect(oTrud_, &QLineEdit::editingFinished, this, &TfrmAddWarr::partsOrLabourLeft);
    connect(oAll_, &QLineEdit::editingFinished, this, &TfrmAddWarr::totalLeft);

    btnRec_ = ui::namedButton(this, "btnRec", QStringLiteral("Запис"));
    btnCancel_ = ui::namedPlainButton(this, "btnCancel", QStringLiteral("Отказ"));
    btnRec_->setDefault(true);
    connect(btnRec_, &QPushButton::clicked, this, &TfrmAddWarr::record);
    connect(btnCancel_, &QPushButton::clicked, this, &TfrmAddWarr::reject);

    auto* grid = new QGridLayout;
    const QString unit = store::currencyText(currency_);
    grid->addWidget(new QLabel(QStringLiteral("Очаквано (%1)").arg(unit), this), 0, 1,
                    Qt::AlignCenter);
    grid->addWidget(new QLabel(QStringLiteral("Прието (%1)").arg(unit), this), 0, 2,
                    Qt::AlignCenter);
    const QStringList rows{QStringLiteral("Части:"), QStringLiteral("Труд:"),
                           QStringLiteral("Общо:")};
    const QList<QLineEdit*> claimed{sPart_, sTrud_, sAll_};
    const QList<QLineEdit*> accepted{oPart_, oTrud_, oAll_};
    for (int i = 0; i < rows.size(); ++i) {
        grid->addWidget(new QLabel(rows[i], this), i + 1, 0);
        grid->addWidget(claimed[i], i + 1, 1);
        grid->addWidget(accepted[i], i + 1, 2);
    }
    grid->setColumnMinimumWidth(1, 130);
    grid->setColumnMinimumWidth(2, 130);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnRec_);
    buttons->addWidget(btnCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    setTabOrder(oPart_, oTrud_);
    setTabOrder(oTrud_, oAll_);
    setTabOrder(oAll_, btnRec_);
    setTabOrder(btnRec_, btnCancel_);
    shell::addHelpAction(this, "Action1", QStringLiteral("Гаранционни_уреждания"));
}

void TfrmAddWarr::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Each show starts at the accepted parts with its text selected, so typing replaces the zero
    // shown.
    oPart_->setFocus();
    oPart_->selectAll();
}

void TfrmAddWarr::partsOrLabourLeft() {
    pending_ = Pending::None;
    const auto parts = store::parseMoney(oPart_->text());
    const auto labour = store::parseMoney(oTrud_->text());
    if (parts && labour)
        oAll_->setText(store::formatMoney(store::roundMoney(*parts + *labour)));
}

void TfrmAddWarr::totalLeft() {
    pending_ = Pending::None;
    const auto parts = store::parseMoney(oPart_->text());
    const auto total = store::parseMoney(oAll_->text());
    // Labour is what remains of the total after parts, e.g. total 100 and parts 40 give labour 60;
    // parts above the total give a negative labour, which record refuses.
    if (parts && total)
        oTrud_->setText(store::formatMoney(store::roundMoney(*total - *parts)));
}

void TfrmAddWarr::applyPendingLink() {
    // Applies a link whose editingFinished has not run since the last edit, so the amounts read
    // next agree with each other.
    if (pending_ == Pending::Total)
        totalLeft();
    else if (pending_ == Pending::PartsOrLabour)
        partsOrLabourLeft();
}

bool TfrmAddWarr::readAmounts() {
    for (QLineEdit* e : {oPart_, oTrud_, oAll_}) {
        // An emptied field counts as 0, as anywhere an amount is typed.
        if (!e->text().trimmed().isEmpty() &&
            !ui::fieldAccepted(this, e, store::parseMoney(e->text()).has_value(),
                               notAnAmountText(currency_)))
            return false;
    }
    // Runs after the format checks, so the link only sees fields that parse or are empty.
    applyPendingLink();
    parts_ = store::parseMoney(oPart_->text()).value_or(0);
    labour_ = store::parseMoney(oTrud_->text()).value_or(0);
    return true;
}

void TfrmAddWarr::record() {
    if (!readAmounts())
        return;
    // A negative amount keeps the dialog open; the note says why without a message box.
    for (auto [edit, amount] : {std::pair{oPart_, parts_}, std::pair{oTrud_, labour_}}) {
        if (amount < 0) {
            ui::noteAtField(edit, QStringLiteral("Приетата сума не може да бъде отрицателна."));
            edit->setFocus();
            edit->selectAll();
            return;
        }
    }
    for (QLineEdit* e : {oPart_, oTrud_, oAll_}) {
        if (!ui::amountWithin(this, e, 0, store::kPriceCeiling, currency_))
            return;
    }
    // acceptedAmountRefusal may still refuse the pair for the currency; the error returns the
    // focus to the parts field.
    if (const auto why = orders::acceptedAmountRefusal(parts_, labour_, currency_)) {
        ui::error(this, *why);
        oPart_->setFocus();
        return;
    }
    // Both sides are rounded sums, so e.g. accepted 60.10 and 39.90 against a claimed 100.00 match
    // and are accepted without asking.
    if (store::roundMoney(parts_ + labour_) != claimedTotal_ &&
        !ui::ask(this, orders::differentTotalQuestion(), ui::captionMessage()))
        return;
    accept();
}
