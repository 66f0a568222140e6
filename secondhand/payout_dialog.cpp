/*
 * Pays the owner of one consignment article: labels show the contract number, article, owner and
 * sale price, and one amount field starts at what the owner is to receive. accept() parses the
 * amount and passes it to payConsignor together with the session's user id. A database error is
 * shown and the dialog stays open. A refusal for a non-positive amount or one above the price puts
 * the owner's price back in the field; any other refusal closes the dialog as rejected. Success
 * keeps the amount for paid() and closes as accepted.
 */
#include "secondhand/payout_dialog.h"

#include "shell/session.h"
#include "store/currency.h"
#include "store/database.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace secondhand;

// The currency is read once here, so every label and caption of this window names the same unit.
TfrmPay::TfrmPay(store::Database& db, shell::Session& session, const Article& article,
                 QWidget* parent)
    : QDialog(parent), db_(db), session_(session), currency_(store::nationalCurrency(db)),
      article_(article) {
    setObjectName(QStringLiteral("TfrmPay"));
    setWindowTitle(QStringLiteral("Изплащане на собственика"));
    ePrice_ = ui::amountEdit(this, "ePrice", /*allowMinus*/ false);
    btnOk_ = ui::namedButton(this, "btnOk", QStringLiteral("Изплащане"));
    btnOk_->setDefault(true);
    btnCancel_ = ui::namedPlainButton(this, "btnCancel", QStringLiteral("Отказ"));
    connect(btnOk_, &QPushButton::clicked, this, &TfrmPay::accept);
    connect(btnCancel_, &QPushButton::clicked, this, &TfrmPay::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Договор №:"), new QLabel(QString::number(article.contract), this));
    form->addRow(QStringLiteral("Уред:"), new QLabel(article.article, this));
    form->addRow(QStringLiteral("Собственик:"), new QLabel(article.consignor.name, this));
    form->addRow(QStringLiteral("Продажна цена:"),
                 new QLabel(store::formatMoney(article.salePrice) + QLatin1Char(' ') +
                                store::currencyText(currency_),
                            this));
    form->addRow(QStringLiteral("Сума за изплащане (%1):").arg(store::currencyText(currency_)),
                 ePrice_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk_);
    buttons->addWidget(btnCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // Called last, after the field has been placed in the layout, so the dialog opens with the
    // owner's price filled in, focused and selected.
    restore();
}

// Resets the field to the article copy taken at opening, not to the last typed text; selecting all
// lets typing replace it, e.g. a consignor price of 40 shows formatMoney(40) again.
void TfrmPay::restore() {
    ePrice_->setText(store::formatMoney(article_.consignorPrice));
    ePrice_->setFocus();
    ePrice_->selectAll();
}

void TfrmPay::accept() {
    // Text that is no amount counts as none: refused as not positive.
    const double amount = store::parseMoney(ePrice_->text()).value_or(0);
    Outcome<double> outcome;
    try {
        outcome = payConsignor(db_, article_.id, amount, session_.userId());
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    if (outcome.refusal) {
        const auto reason = outcome.refusal->reason;
        // Only these two refusals can be cured by entering another amount, so only they keep the
        // dialog open.
        if (reason == Refusal::Reason::NotPositive || reason == Refusal::Reason::AbovePrice) {
            ui::error(this, outcome.refusal->text);
            restore();
            return;
        }
        // Paid or given back meanwhile: nothing is left to pay here.
        ui::message(this, ui::captionMessage(), outcome.refusal->text, ui::MessageIcon::Warning);
        // Closes with Rejected, so paid() stays 0 for the caller.
        QDialog::reject();
        return;
    }
    // paid() reports the amount payConsignor returned as done, not the field text.
    paid_ = *outcome.done;
    QDialog::accept();
}
