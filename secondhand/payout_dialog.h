#pragma once

#include "secondhand/consignment_list.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace shell {
class Session;
}
namespace store {
class Database;
}

// Paying the owner of one article: the amount starts at what the owner is to receive and may
// not pass the article's sale price.
class TfrmPay : public QDialog {
    Q_OBJECT
public:
    TfrmPay(store::Database& db, shell::Session& session, const secondhand::Article& article,
            QWidget* parent = nullptr);

    // The amount paid, once the dialog was confirmed.
    double paid() const { return paid_; }

public Q_SLOTS:
    void accept() override; // btnOk

private:
    void restore();

    store::Database& db_;
    shell::Session& session_;
    int currency_; // the national currency, read when the window opens
    const secondhand::Article article_;
    double paid_ = 0;
    QLineEdit* ePrice_;
    QPushButton* btnOk_;
    QPushButton* btnCancel_;
};
