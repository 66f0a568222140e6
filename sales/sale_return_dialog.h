#pragma once

#include "sales/sale_return.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QSpinBox;

// How many units of a sold line come back, and how the money is settled.
class TfrmBackSale : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBackSale(const sales::SaleLine& line, QWidget* parent = nullptr);

    int count() const;
    sales::Settlement settlement() const;
    // The amount shown: quantity × the line's price, with the line's currency.
    QString amountText() const;

private:
    void showAmount();

    sales::SaleLine line_;
    QSpinBox* eAmnt_;
    QLineEdit* eSuma_;
    QComboBox* cmbKasa_;
};
