#pragma once

#include "invoicing/invoice_document.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QStandardItemModel;
class QTableView;
class TfmFactData;

namespace store {
class Database;
}

// The invoice's lines, totals and payment split; stores the invoice and prints it in two
// copies, or prints a stored one again.
class TfmFactSt : public QDialog {
    Q_OBJECT
public:
    TfmFactSt(store::Database& db, TfmFactData& header, QWidget* parent = nullptr);

    // A typed invoice.
    void startNew();
    // An invoice of these unbilled payments of the header's client.
    void startPayments(const QList<invoicing::UnbilledPayment>& payments);
    // A stored invoice printed again.
    void startRepeat(const invoicing::StoredInvoice& invoice);

    const QList<invoicing::InvoiceLine>& lines() const { return lines_; }
    // Worked out from the lines while the invoice is entered; a stored one's as stored.
    invoicing::InvoiceTotals totals() const;
    bool storedAlready() const { return stored_.has_value(); }
    // The number the invoice was stored under.
    std::optional<QString> storedNumber() const;
    // A stored invoice's own currency, otherwise that of the header's date.
    int currency() const;

public Q_SLOTS:
    void addLine();
    void addDiscount();
    void deleteLine();
    void reopenHeader();
    void cashLeft();
    void bankLeft();
    void refreshWords();
    void preview();
    void storeAndPrint();
    void reject() override;

private:
    void showLines();
    void totalsChanged();
    void showSplit();
    void setPrintOnly();
    double cash() const;
    double bank() const;
    bool print(const invoicing::PrintedInvoice& invoice);
    // What the window shows, for the preview.
    invoicing::PrintedInvoice printed() const;

    store::Database& db_;
    TfmFactData& header_;
    QList<invoicing::InvoiceLine> lines_;
    QList<invoicing::UnbilledPayment> payments_;
    std::optional<QDate> euroSince_;
    // The invoice once stored (or the one printed again) as the database holds it.
    std::optional<invoicing::StoredInvoice> stored_;
    QStandardItemModel* model_;
    QTableView* gridM_;
    QPushButton* btnAdd_;
    QPushButton* btnOtst_;
    QPushButton* btnDel_;
    QPushButton* btnOk_;
    QLineEdit* sumNoDDS_;
    QLineEdit* stDDS_;
    QLineEdit* sumDDS_;
    QLineEdit* sumBroy_;
    QLineEdit* sumBank_;
    QLabel* lbBroyCaption_;
    QLabel* lbBankCaption_;
    QLabel* lbBroy_;
    QLabel* lbBank_;
};
