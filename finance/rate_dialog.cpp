/*
 * A dialog that asks for the exchange rates of one date, priced in that date's national currency,
 * and stores them as a new row. The first show fills the fields with rates from
 * store::proposedRates and marks the row pending. While the row is pending, close requests are
 * refused, so the dialog ends only through OK, which checks and saves the rates, or through Cancel
 * or Escape, which drop the row. After a save, saved() returns the stored rates.
 */
#include "finance/rate_dialog.h"

#include "store/database.h"
#include "store/national_currency.h"
#include "ui/message_box.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

QString rateText(double rate) {
    return QString::number(rate, 'g', 10).replace(QLatin1Char('.'), QLatin1Char(','));
}

// The validator allows up to six digits before and after the separator, which may be a point or a
// comma. An empty field or a lone separator also passes, and valueOf reads both as zero.
QLineEdit* rateEdit(const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // A minus can be typed so that the refusal below, not the keyboard, explains the rule.
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?[0-9]{0,6}([.,][0-9]{0,6})?")), edit));
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

} // namespace

// national_ is looked up once for the date, so the captions and whether the EUR rate is asked stay
// fixed for the life of the dialog.
TsrCurrency::TsrCurrency(store::Database& db, const QDate& date, QWidget* parent)
    : QDialog(parent), db_(db), date_(date), national_(store::nationalCurrency(db, date)),
      dateLabel_(new QLabel(this)), usd_(rateEdit(QStringLiteral("DBEdit1"), this)),
      eur_(rateEdit(QStringLiteral("DBEdit2"), this)) {
    setObjectName(QStringLiteral("TsrCurrency"));
    setWindowTitle(QStringLiteral("Валутен курс"));
    dateLabel_->setObjectName(QStringLiteral("stDate"));
    dateLabel_->setText(date_.toString(QStringLiteral("dd.MM.yyyy")));
    QFont bold = dateLabel_->font();
    bold.setBold(true);
    dateLabel_->setFont(bold);

    // Each rate is the price of one unit in the national currency of the date.
    const QString unit = store::currencyText(national_);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Дата:"), dateLabel_);
    form->addRow(QStringLiteral("1 USD = (%1)").arg(unit), usd_);
    form->addRow(QStringLiteral("1 EUR = (%1)").arg(unit), eur_);
    // When the date's national currency is the euro, the EUR row is hidden and confirm stores 1
    // for it.
    form->setRowVisible(eur_, national_ != store::kEur);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Отказ"), this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    connect(ok, &QPushButton::clicked, this, &TsrCurrency::confirm);
    connect(cancel, &QPushButton::clicked, this, &TsrCurrency::cancelRow);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(280);
}

QString TsrCurrency::refusalText() {
    return QStringLiteral(
        "Не можете да въвеждате нулеви или отрицателни стойност за валутния курс!");
}

void TsrCurrency::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // pending_ stops a second show from overwriting values the user may have edited. It is set
    // even when the proposal cannot be read, so the row still counts as pending.
    if (pending_)
        return;
    try {
        const store::Rates proposal = store::proposedRates(db_, date_);
        usd_->setText(rateText(proposal.usd));
        eur_->setText(rateText(proposal.eur));
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
    pending_ = true;
    usd_->setFocus();
    usd_->selectAll();
}

// Either separator is accepted, so " 1,5 " reads as 1.5; text that does not parse gives 0, which
// confirm refuses.
double TsrCurrency::valueOf(const QLineEdit* edit) const {
    QString text = edit->text().trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : 0.0; // "", "-" and "." mean nothing typed
}

void TsrCurrency::confirm() {
    const double usd = valueOf(usd_);
    const double eur = national_ == store::kEur ? 1.0 : valueOf(eur_);
    // Zero and negative rates are both refused. Focus moves to the field that is zero, checking
    // USD first, and does not move for a negative value.
    if (usd <= 0 || eur <= 0) {
        ui::message(this, ui::captionWarning(), refusalText(), ui::MessageIcon::Error);
        if (usd == 0)
            usd_->setFocus();
        else if (eur == 0)
            eur_->setFocus();
        return;
    }
    const store::Rates rates{date_, usd, eur, national_};
    try {
        store::addRates(db_, rates);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    // pending_ is cleared before accept so the close guard no longer holds the window.
    saved_ = rates;
    pending_ = false;
    accept();
}

void TsrCurrency::cancelRow() {
    pending_ = false;
    QDialog::reject();
}

void TsrCurrency::reject() {
    // Escape drops the pending row like the Cancel button does.
    cancelRow();
}

void TsrCurrency::closeEvent(QCloseEvent* event) {
    // While a row is pending, every close request that reaches closeEvent is ignored.
    if (pending_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
