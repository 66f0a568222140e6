#pragma once

#include "invoicing/invoices.h"

#include <QDialog>

class QFrame;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace store {
class Database;
}

// The workshop's own bank accounts, one of which an invoice paid by bank transfer names.
// Accounts are added and corrected here, never deleted.
class TfmBank : public QDialog {
    Q_OBJECT
public:
    explicit TfmBank(store::Database& db, QWidget* parent = nullptr);

    bool editing() const;

public Q_SLOTS:
    void reload();
    void startNew();
    void startEdit();
    void record();
    void cancelEdit();

protected:
    void reject() override;

private:
    void setEditing(bool editing);

    store::Database& db_;
    QList<invoicing::BankAccount> accounts_;
    invoicing::BankAccount edited_;
    QStandardItemModel* model_;
    QTableView* grid_;
    QPushButton* btnNew_;
    QPushButton* btnEdit_;
    QPushButton* btnExit_;
    QFrame* grEdit_;
    QLineEdit* eName_;
    QLineEdit* eKod_;
    QLineEdit* eSmetka_;
    QLineEdit* eDdsSmetka_;
};
