/*
 * Edits the two prices of one consignment article: the owner's price, editable only while the
 * owner is unpaid, and the sale price. restore() refills both fields from the article copy taken
 * at opening. accept() parses them and runs checkPrices first, which may refuse outright or ask
 * the user to confirm; the confirmation is then passed along with the prices to changePrices. A
 * database error keeps the dialog open, a refusal from changePrices closes it as rejected, and
 * only a stored change closes it as accepted.
 */
#include "secondhand/prices_dialog.h"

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

TfrmChPrices::TfrmChPrices(store::Database& db, const Article& article, QWidget* parent)
    : QDialog(parent), db_(db), currency_(store::nationalCurrency(db)), article_(article) {
    setObjectName(QStringLiteral("TfrmChPrices"));
    setWindowTitle(QStringLiteral("Промяна на цените"));
    eDlvPrice_ = ui::amountEdit(this, "eDlvPrice", /*allowMinus*/ false);
    eSalePrice_ = ui::amountEdit(this, "eSalePrice", /*allowMinus*/ false);
    // What the owner was paid stays what it was.
    eDlvPrice_->setEnabled(!article.paid);
    btnOk_ = ui::namedButton(this, "btnOk", QStringLiteral("Запис"));
    btnOk_->setDefault(true);
    btnCancel_ = ui::namedPlainButton(this, "btnCancel", QStringLiteral("Отказ"));
    connect(btnOk_, &QPushButton::clicked, this, &TfrmChPrices::accept);
    connect(btnCancel_, &QPushButton::clicked, this, &TfrmChPrices::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Уред:"), new QLabel(article.article, this));
    const QString unit = store::currencyText(currency_);
    // The same field doubles as a read-only record of the paid amount, so its caption changes with
    // the paid state.
    form->addRow(article.paid ? QStringLiteral("Изплатено на собственика (%1):").arg(unit)
                              : QStringLiteral("Цена за собственика (%1):").arg(unit),
                 eDlvPrice_);
    form->addRow(QStringLiteral("Продажна цена (%1):").arg(unit), eSalePrice_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk_);
    buttons->addWidget(btnCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    restore();
}

// Values come from article_, so anything typed since opening is lost; the sale price gets the
// focus because it is editable in every state.
void TfrmChPrices::restore() {
    eDlvPrice_->setText(store::formatMoney(article_.consignorPrice));
    eSalePrice_->setText(store::formatMoney(article_.salePrice));
    eSalePrice_->setFocus();
    eSalePrice_->selectAll();
}

void TfrmChPrices::accept() {
    // Recomputed from the same flag that enabled the owner field, so the field text is read only
    // when the user could have changed it.
    const bool editable = !article_.paid;
    // Text that is no amount counts as none: refused as not positive.
    const double consignor =
        editable ? store::parseMoney(eDlvPrice_->text()).value_or(0) : article_.consignorPrice;
    const double sale = store::parseMoney(eSalePrice_->text()).value_or(0);
    bool confirmed = false;
    // NeedsConfirmation is the one problem the user may overrule: a yes lets the save go on with
    // confirmed set, a no resets both fields. Any other problem is shown as an error and the
    // fields are reset.
    if (const auto problem = checkPrices(consignor, editable, sale, false, currency_)) {
        if (problem->reason == Refusal::Reason::NeedsConfirmation) {
            if (!ui::ask(this, problem->text, ui::captionMessage())) {
                restore();
                return;
            }
            confirmed = true;
        } else {
            ui::error(this, problem->text);
            restore();
            return;
        }
    }
    std::optional<Refusal> refusal;
    try {
        refusal =
            changePrices(db_, {article_.id, editable ? std::optional(consignor) : std::nullopt,
                               sale, confirmed});
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    if (refusal) {
        // Sold, given back or paid meanwhile.
        ui::message(this, ui::captionMessage(), refusal->text, ui::MessageIcon::Warning);
        // The caller gets Rejected, the same as a cancel.
        QDialog::reject();
        return;
    }
    // Reached only when changePrices returned no refusal.
    QDialog::accept();
}
