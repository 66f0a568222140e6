#pragma once

#include "invoicing/invoices.h"

#include <QDialog>

class QLineEdit;

// The one discount line of an invoice: a reason and the amount with or without VAT.
class TfrmOtst : public QDialog {
    Q_OBJECT
public:
    // invoiceTotal: what the invoice comes to so far; the discount must stay below it.
    TfrmOtst(bool vatRegistered, double invoiceTotal, QWidget* parent = nullptr);

    invoicing::InvoiceLine line() const;

public Q_SLOTS:
    void netLeft();
    void grossLeft();
    void accept() override;

private:
    bool vat_;
    double total_;
    bool netTypedLast_ = false;
    QLineEdit* eOpis_;
    QLineEdit* eSumNoDDS_;
    QLineEdit* eSumDDS_;
};
