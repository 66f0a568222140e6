#pragma once

#include "secondhand/consignment_list.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace store {
class Database;
}

// The prices of one unsold article: the owner's price while the owner is not paid, and the
// sale price.
class TfrmChPrices : public QDialog {
    Q_OBJECT
public:
    TfrmChPrices(store::Database& db, const secondhand::Article& article,
                 QWidget* parent = nullptr);

public Q_SLOTS:
    void accept() override; // btnOk

private:
    void restore();

    store::Database& db_;
    int currency_; // the national currency, read when the window opens
    const secondhand::Article article_;
    QLineEdit* eDlvPrice_;
    QLineEdit* eSalePrice_;
    QPushButton* btnOk_;
    QPushButton* btnCancel_;
};
