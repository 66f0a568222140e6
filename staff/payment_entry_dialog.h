#pragma once

#include "staff/earnings.h"

#include <QDateTime>
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace shell {
class Session;
}
namespace store {
class Database;
}

// One advance, deduction or bonus for an employee in the current month. It is recorded by
// btnRec; btnCancel (like closing) records nothing.
class TsrAddPaym : public QDialog {
    Q_OBJECT
public:
    TsrAddPaym(store::Database& db, const shell::Session& session, staff::PaymentKind kind,
               qint64 clerkId, const QString& clerkName, const QDateTime& now,
               QWidget* parent = nullptr);

    // The amount was refused because the month's salary has been paid meanwhile.
    bool monthPaid() const { return monthPaid_; }

public Q_SLOTS:
    void record();

private:
    void showCurrency();
    void followBooksCurrency(int booksCurrency);

    store::Database& db_;
    const shell::Session& session_;
    int currency_; // the currency the amount is typed in: the books' when the window opened
    staff::PaymentKind kind_;
    qint64 clerkId_;
    QDateTime now_;
    bool monthPaid_ = false;

    QLabel* lSuma_;
    QLineEdit* eSuma_;
    QLineEdit* eNote_;
    QPushButton* btnRec_;
    QPushButton* btnCancel_;
};
