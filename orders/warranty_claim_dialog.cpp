/*
 * Puts an order's warranty claim up for settlement: the user picks a warranty giver and corrects
 * the proposed parts and labour amounts while a total follows them. record validates the entries
 * before orders::putUpForSettlement writes the claim, dated by fixedNow_ or else the clock.
 */
#include "orders/warranty_claim_dialog.h"

#include "shell/help_window.h"
#include "store/currency.h"
#include "store/database.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmNewWarr::TfrmNewWarr(store::Database& db, qint64 idPor,
                         const QList<orders::WarrantyGiver>& givers,
                         const orders::ClaimProposal& proposal, QWidget* parent)
    : QDialog(parent), db_(db), idPor_(idPor), currency_(store::nationalCurrency(db)) {
    setObjectName(QStringLiteral("TfrmNewWarr"));
    setWindowTitle(QStringLiteral("Гаранционна претенция по поръчка №%1").arg(idPor));

    cmbGarant_ = new QComboBox(this);
    cmbGarant_->setObjectName(QStringLiteral("cmbGarant"));
    for (const auto& giver : givers)
        cmbGarant_->addItem(giver.name, giver.id);
    cmbGarant_->setCurrentIndex(givers.isEmpty() ? -1 : 0);
    cmbGarant_->setMinimumWidth(240);
    eParts_ = ui::amountEdit(this, "eParts", /*allowMinus*/ false);
    eTrud_ = ui::amountEdit(this, "eTrud", /*allowMinus*/ false);
    eParts_->setText(store::formatMoney(proposal.parts));
    eTrud_->setText(store::formatMoney(proposal.labour));
    lbTotal_ = new QLabel(this);
    lbTotal_->setObjectName(QStringLiteral("lbTotal"));
    lbTotal_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(eParts_, &QLineEdit::textChanged, this, &TfrmNewWarr::updateTotal);
    connect(eTrud_, &QLineEdit::textChanged, this, &TfrmNewWarr::updateTotal);
    // Called once so the total shows before the first edit.
    updateTotal();

    btnRec_ = ui::namedButton(this, "btnRec", QStringLiteral("Запис"));
    btnCancel_ = ui::namedPlainButton(this, "btnCancel", QStringLiteral("Отказ"));
    btnRec_->setDefault(true);
    connect(btnRec_, &QPushButton::clicked, this, &TfrmNewWarr::record);
    connect(btnCancel_, &QPushButton::clicked, this, &TfrmNewWarr::reject);

    auto* hint = new QLabel(QStringLiteral("Частите са предложени по доставна цена, а трудът - "
                                           "по заработката на техниците."),
                            this);
    hint->setWordWrap(true);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Гарант:"), cmbGarant_);
    const QString unit = store::currencyText(currency_);
    form->addRow(QStringLiteral("Части (%1):").arg(unit), eParts_);
    form->addRow(QStringLiteral("Труд (%1):").arg(unit), eTrud_);
    form->addRow(QStringLiteral("Общо (%1):").arg(unit), lbTotal_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnRec_);
    buttons->addWidget(btnCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(hint);
    layout->addLayout(buttons);
    shell::addHelpAction(this, "Action1", QStringLiteral("Гаранционни_уреждания"));
    setMinimumWidth(420);
}

void TfrmNewWarr::updateTotal() {
    const auto parts = store::parseMoney(eParts_->text());
    const auto labour = store::parseMoney(eTrud_->text());
    // The total is blank while either field does not parse; otherwise it is the rounded sum, e.g.
    // parts 12.30 and labour 7.75 show 20.05.
    lbTotal_->setText(parts && labour ? store::formatMoney(store::roundMoney(*parts + *labour))
                                      : QString());
}

void TfrmNewWarr::record() {
    if (cmbGarant_->currentIndex() < 0) {
        ui::message(this, ui::captionMessage(), orders::noWarrantyGiversText(),
                    ui::MessageIcon::Warning);
        return;
    }
    for (QLineEdit* e : {eParts_, eTrud_}) {
        // An empty field skips the format check and counts as 0 in the claim; a filled one must
        // parse, and both must lie between 0 and kPriceCeiling in the dialog's currency.
        if (!e->text().trimmed().isEmpty() &&
            !ui::fieldAccepted(this, e, store::parseMoney(e->text()).has_value(),
                               QStringLiteral("Въведете сума в %1, например 125,50!")
                                   .arg(store::currencyName(currency_))))
            return;
        if (!ui::amountWithin(this, e, 0, store::kPriceCeiling, currency_))
            return;
    }
    const orders::NewClaim claim{idPor_, cmbGarant_->currentData().toLongLong(),
                                 store::parseMoney(eParts_->text()).value_or(0),
                                 store::parseMoney(eTrud_->text()).value_or(0)};
    try {
        // claimId_ is set only when the claim is written; a refusal or a database error keeps the
        // dialog open, a refusal with the focus on the parts field.
        claimId_ = orders::putUpForSettlement(db_, claim,
                                              fixedNow_.value_or(QDateTime::currentDateTime()));
    } catch (const orders::ClaimRefused& e) {
        ui::message(this, ui::captionMessage(), e.message(), ui::MessageIcon::Warning);
        eParts_->setFocus();
        return;
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    accept();
}
