#pragma once

#include <QDialog>
#include <QString>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;

namespace store {
class Database;
}

// Asked when a goods receipt is recorded: the client it is issued to (another client may be
// chosen here), whether it is paid at once or left as the client's debt, and whether it is
// printed.
class TendPackSale : public QDialog {
    Q_OBJECT
public:
    struct Client {
        qint64 id = 0;
        QString name;
    };

    // clientId is preselected; when it is not among the firms the first firm is.
    TendPackSale(store::Database& db, qint64 clientId, QWidget* parent = nullptr);

    // The client chosen when the dialog was confirmed.
    std::optional<Client> chosenClient() const;
    bool payNow() const;
    bool printReceipt() const;

    static QString paidNowText();
    static QString onAccountText();

public Q_SLOTS:
    void openRegister();

private:
    void fillList();
    void selectId(qint64 id);
    void showPayment();

    store::Database& db_;
    QComboBox* listFirms_;
    QCheckBox* chkPayNow_;
    QCheckBox* chkPrint_;
    QLabel* lbMess_;
};
