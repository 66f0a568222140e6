#pragma once

#include "invoicing/invoices.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace store {
class Database;
}
namespace shell {
class Session;
}

// The invoice header: number, dates, the client, the payment ways and the bank account. The
// same dialog serves a typed invoice, an invoice of unbilled payments and a repeat print.
class TfmFactData : public QDialog {
    Q_OBJECT
public:
    enum class Way { New, Payments, Repeat };

    TfmFactData(store::Database& db, const shell::Session& session, QWidget* parent = nullptr,
                const QDate& today = QDate::currentDate());

    void prepareNew();
    void preparePayments(qint64 clientId);
    void prepareRepeat(const invoicing::StoredInvoice& invoice);
    // The invoice being entered has been stored under this number: from now on the header
    // corrects a stored invoice, whose number, date and VAT treatment stay.
    void lockStored(const QString& number);
    // Reopened from the body: everything stays as it was.
    void setBodyOpen(bool open) { bodyOpen_ = open; }

    Way way() const { return way_; }
    const shell::Session& session() const { return session_; }
    invoicing::InvoiceHeader header() const;
    double storedSumBank() const { return storedSumBank_; }

public Q_SLOTS:
    void takeNextNumber();
    void numberLeft();
    void kindChanged();
    void pickFromRegister();
    void typeFreely();
    void editClient();
    void bankToggled(bool on);
    void accept() override;
    void reject() override;

private:
    void askVatRegistration();
    void fillDefaults();
    void fillIssuer();
    void lockIssued();
    void setClientLocked(bool locked);
    void fillFromFirm(qint64 id);
    void clearClient();
    void clearBank();
    void storePlace();

    store::Database& db_;
    const shell::Session& session_;
    QDate today_;
    Way way_ = Way::New;
    bool bodyOpen_ = false;
    bool settingUp_ = false;
    double storedSumBank_ = 0;

    QLineEdit* eFNo_;
    QPushButton* btnNum_;
    QDateEdit* eDate_;
    QDateEdit* dateNa_;
    QCheckBox* chkDDS_;
    QComboBox* cbLice_;
    QRadioButton* rdClient_;
    QRadioButton* rdFree_;
    QSpinBox* spClient_;
    QPushButton* btnEdit_;
    QLabel* lbName_;
    QLabel* lbDN_;
    QLabel* lbBSt_;
    QLineEdit* eClient_;
    QLineEdit* eDN_;
    QLineEdit* eBSt_;
    QLineEdit* eAdres_;
    QLineEdit* eMol_;
    QLineEdit* eName_;
    QLineEdit* eLK_;
    QLineEdit* eOtgClient_;
    QLineEdit* ePlace_;
    QLineEdit* eOtgIzdal_;
    QLineEdit* eSystavil_;
    QCheckBox* chkBroy_;
    QCheckBox* chkBank_;
    QFrame* pBanka_;
    QLineEdit* eBanka_;
    QLineEdit* eKod_;
    QLineEdit* eSmetka_;
    QLineEdit* ddsSmetka_;
    QCheckBox* chkRepeat_;
};
