/*
 * Declares the register of issued invoices. It keeps the database and the session as references
 * and passes them on to the header and body dialogs for reprints, so both must outlive it.
 */
#pragma once

#include "invoicing/invoices.h"

#include <QDialog>

class QAction;
class QPushButton;
class QStandardItemModel;
class QTreeView;

namespace store {
class Database;
}
namespace shell {
class Session;
}
namespace ui {
class OptionalDateEdit;
}

// The invoices of a period with their lines; an invoice is cancelled or printed again here.
class TfmSprFact : public QDialog {
    Q_OBJECT
public:
    TfmSprFact(store::Database& db, const shell::Session& session, QWidget* parent = nullptr,
               const QDate& today = QDate::currentDate());

    // In the order of the tree's top rows.
    const QList<invoicing::StoredInvoice>& invoices() const { return invoices_; }
    // The invoice the view stands on.
    const invoicing::StoredInvoice* current() const;
    void selectNumber(const QString& number);

public Q_SLOTS:
    void load();
    void cancelCurrent();
    void printAgain();
    void printView();
    void updateButtons();

private:
    void fromChanged();
    void toChanged();

    store::Database& db_;
    const shell::Session& session_;
    QDate today_;
    // Filled by load(); entry i is the invoice of top row i in model_.
    QList<invoicing::StoredInvoice> invoices_;
    ui::OptionalDateEdit* frDate_;
    ui::OptionalDateEdit* toDate_;
    QPushButton* btnRefresh_;
    QStandardItemModel* model_;
    QTreeView* mView_;
    QPushButton* button1_;
    QPushButton* bitBtn3_;
    // Enabled only when the loaded list is not empty.
    QAction* n1_;
    QAction* n2_;
};
