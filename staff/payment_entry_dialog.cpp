/*
 * Collects one payment of the given kind for one employee and, on Запис, hands amount, note,
 * session user, currency and the given moment to staff::addPayment. Caption and any fixed note
 * come from staff::paymentKindTexts. A refusal naming a field returns the focus there; one naming
 * none sets monthPaid and rejects. A refusal that reports another books currency first converts
 * the typed amount into it.
 */
#include "staff/payment_entry_dialog.h"

#include "shell/help_window.h"
#include "shell/session.h"
#include "store/currency.h"
#include "store/database.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "store/proposed_amounts.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The cash note holds "Аванс за ", the name and the month; the record's note stands alone.
constexpr int kNoteLength = 200;
} // namespace

// currency_ starts as the national currency when the window opens; the month label comes from the
// date passed in, the same moment addPayment later receives.
TsrAddPaym::TsrAddPaym(store::Database& db, const shell::Session& session, staff::PaymentKind kind,
                       qint64 clerkId, const QString& clerkName, const QDateTime& now,
                       QWidget* parent)
    : QDialog(parent), db_(db), session_(session), currency_(store::nationalCurrency(db)),
      kind_(kind), clerkId_(clerkId), now_(now) {
    setObjectName(QStringLiteral("TsrAddPaym"));
    const staff::PaymentKindTexts& texts = staff::paymentKindTexts(kind);
    setWindowTitle(texts.caption);

    auto* who = new QLabel(clerkName, this);
    who->setObjectName(QStringLiteral("lClerk"));
    QFont bold = who->font();
    bold.setBold(true);
    who->setFont(bold);
    lSuma_ = new QLabel(this);
    lSuma_->setObjectName(QStringLiteral("lSuma"));
    showCurrency();
    eSuma_ = ui::amountEdit(this, "eSuma", /*allowMinus*/ false);
    ui::refuseMinus(eSuma_, QStringLiteral("Сумата се въвежда без знак."));
    eNote_ = ui::namedEdit(this, "eNote", kNoteLength);
    eNote_->setMinimumWidth(260);
    // A kind with a fixed note shows it read-only, so each record of that kind entered here
    // carries the same text.
    if (!texts.fixedNote.isEmpty()) {
        eNote_->setText(texts.fixedNote);
        eNote_->setReadOnly(true);
    }
    btnRec_ = ui::namedButton(this, "btnRec", QStringLiteral("Запис"));
    btnRec_->setDefault(true);
    btnCancel_ = ui::namedPlainButton(this, "btnCancel", QStringLiteral("Отказ"));
    connect(btnRec_, &QPushButton::clicked, this, &TsrAddPaym::record);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Служител:"), who);
    form->addRow(QStringLiteral("Месец:"),
                 new QLabel(staff::monthText(staff::SalaryMonth::of(now.date())), this));
    form->addRow(lSuma_, eSuma_);
    form->addRow(QStringLiteral("Основание:"), eNote_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnRec_);
    buttons->addWidget(btnCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    shell::addHelpAction(this, "Action1", QStringLiteral("Въвеждане_на_плащания_към_служител"));
    eSuma_->setFocus();
}

void TsrAddPaym::showCurrency() {
    lSuma_->setText(QStringLiteral("Сума (%1):").arg(store::currencyText(currency_)));
}

// The books moved to another currency since the amount was typed: it is shown converted at the
// fixed rate, and nothing is entered until the user confirms it.
void TsrAddPaym::followBooksCurrency(int booksCurrency) {
    // The old currency is kept before currency_ changes, since the conversion needs both; text
    // that is no amount converts as 0.
    const int typedIn = currency_;
    const double amount = store::parseMoney(eSuma_->text()).value_or(0);
    currency_ = booksCurrency;
    eSuma_->setText(store::formatMoney(store::atFixedRate(amount, typedIn, booksCurrency)));
    showCurrency();
}

void TsrAddPaym::record() {
    btnRec_->setFocus();
    // Text that is no amount counts as none: the user is asked for a positive number.
    const double amount = store::parseMoney(eSuma_->text()).value_or(0);
    std::optional<staff::PaymentRefusal> refusal;
    try {
        // No refusal means the payment was entered and the dialog is accepted; a database error is
        // shown and the dialog stays open for another try.
        refusal = staff::addPayment(
            db_, {kind_, clerkId_, amount, eNote_->text(), session_.userId(), currency_}, now_);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    if (!refusal) {
        accept();
        return;
    }
    // The conversion comes first, so the field named below already shows the amount in the books'
    // currency and the next Запис sends it in that currency.
    if (refusal->booksCurrency)
        followBooksCurrency(*refusal->booksCurrency);
    using Field = staff::PaymentRefusal::Field;
    switch (refusal->field) {
    case Field::Amount:
        ui::warning(this, refusal->text);
        eSuma_->setFocus();
        eSuma_->selectAll();
        return;
    case Field::Note:
        ui::warning(this, refusal->text);
        eNote_->setFocus();
        return;
    case Field::None:
        // Nothing the user can correct here: the month is paid or the employee is gone.
        monthPaid_ = refusal->monthPaid;
        ui::error(this, refusal->text);
        // Rejected after the message, with monthPaid_ already set for the caller to read once exec
        // returns.
        reject();
        return;
    }
}
