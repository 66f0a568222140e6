/*
 * Declares a dialog that keeps a list of bank accounts for a table grid and the chosen one, which
 * chosen() returns by value.
 */
#pragma once

#include "invoicing/invoices.h"

#include <QDialog>
#include <optional>

class QStandardItemModel;
class QTableView;

namespace store {
class Database;
}

// Picks the own bank account an invoice paid by bank transfer names.
class TfmIzbSmetka : public QDialog {
    Q_OBJECT
public:
    explicit TfmIzbSmetka(store::Database& db, QWidget* parent = nullptr);

    std::optional<invoicing::BankAccount> chosen() const { return chosen_; }

public Q_SLOTS:
    void reload();
    void take();
    void openRegister();

private:
    // Held by reference, so the database must outlive the dialog.
    store::Database& db_;
    QList<invoicing::BankAccount> accounts_;
    std::optional<invoicing::BankAccount> chosen_;
    QStandardItemModel* model_;
    QTableView* grid_;
};
