#pragma once

#include "secondhand/consignment_list.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace shell {
class Session;
}
namespace store {
class Database;
}

// The sale of articles of the consignment register to one buyer under a sale contract. It
// stays open beside the register, which adds articles to it, until the sale is recorded or
// given up.
class TfrmSale2nd : public QDialog {
    Q_OBJECT
public:
    TfrmSale2nd(store::Database& db, shell::Session& session, QWidget* parent = nullptr);

    // Empties the buyer, the lines and the amounts for a new sale.
    void start();
    // Adds the article as a line; false when it is a line already.
    bool addArticle(const secondhand::Article& article);
    int lineCount() const { return int(lines_.size()); }
    QList<qint64> articles() const;
    // The amount due as shown.
    double amountDue() const;

Q_SIGNALS:
    // A sale was stored under this contract number.
    void recorded(qint64 saleContract);

public Q_SLOTS:
    void deleteLine();      // lbDel
    void chooseClient();    // lbClients
    void accept() override; // btnOk
    void reject() override; // btnCancel, Esc, closing

private:
    struct Line {
        qint64 article;
        QString name;
        QString note;
        double price;
    };

    void showLines();
    void updateAmount();
    double discount() const;

    store::Database& db_;
    shell::Session& session_;
    int currency_; // the national currency, read when the window opens
    QList<Line> lines_;

    QLineEdit* eNames_;
    QLineEdit* eAdres_;
    QLineEdit* eInfo_;
    QLineEdit* eSaleInfo_;
    QStandardItemModel* mSet_;
    QTableView* grMem_;
    QLineEdit* eDown_;
    QLineEdit* eSuma_;
    QPushButton* lbClients_;
    QPushButton* lbDel_;
    QCheckBox* chkPrn_;
    QPushButton* btnOk_;
    QPushButton* btnCancel_;
};
