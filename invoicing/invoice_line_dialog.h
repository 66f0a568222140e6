#pragma once

#include "invoicing/invoices.h"

#include <QDialog>

class QLineEdit;

// One line of a typed invoice: description, unit, quantity and the unit price with or without
// VAT, each derived from the other.
class TfmFactAdd : public QDialog {
    Q_OBJECT
public:
    explicit TfmFactAdd(QWidget* parent = nullptr);

    // Empty fields, quantity 1; the net price is typed only by a VAT-registered workshop.
    void start(bool vatRegistered);
    // The line as the invoice stores it.
    invoicing::InvoiceLine line() const;

public Q_SLOTS:
    void netLeft();
    void grossLeft();
    void recomputeTotals();
    void accept() override;

private:
    bool vat_ = true;
    bool netTypedLast_ = false;
    QLineEdit* eOpis_;
    QLineEdit* eMerka_;
    QLineEdit* eBr_;
    QLineEdit* eSumNoDDS_;
    QLineEdit* eSumDDS_;
    QLineEdit* allNoDDS_;
    QLineEdit* allDDS_;
};
