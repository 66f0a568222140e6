/*
 * Declares the unbilled-payments window. payments() and selectRows give outside code the same rows
 * and selection that the toolbar slots use.
 */
#pragma once

#include "invoicing/invoices.h"

#include <QDialog>

class QComboBox;
class QStandardItemModel;
class QTableView;

namespace store {
class Database;
}
namespace shell {
class Session;
}

// One client's payments that no invoice covers yet; the selected ones are invoiced together
// or deleted.
class TfrmNoFactured : public QDialog {
    Q_OBJECT
public:
    TfrmNoFactured(store::Database& db, const shell::Session& session, QWidget* parent = nullptr,
                   const QDate& today = QDate::currentDate());

    const QList<invoicing::UnbilledPayment>& payments() const { return payments_; }
    qint64 clientId() const;
    void selectRows(const QList<int>& rows);

public Q_SLOTS:
    void load();
    void invoiceSelected();
    void deleteSelected();
    void printList();

private:
    QList<invoicing::UnbilledPayment> selected() const;

    store::Database& db_;
    const shell::Session& session_;
    // Date handed to the invoice header; it defaults to the current date at construction.
    QDate today_;
    // Held in grid row order.
    QList<invoicing::UnbilledPayment> payments_;
    QComboBox* cmbSpr_;
    QStandardItemModel* model_;
    QTableView* grid_;
};
