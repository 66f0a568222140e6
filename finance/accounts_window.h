#pragma once

#include "finance/accounts.h"
#include "ui/grid_printer.h"
#include "ui/period_pickers.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QDateEdit;
class QFrame;
class QLineEdit;
class QPushButton;
class QSqlQueryModel;
class QTableView;
class QWidget;

namespace store {
class Database;
}
namespace shell {
class Session;
}

// One partner's account: its records over a period, its balance per currency, and the entry
// panel that records a payment into the account and the cash book. The supplier and the client
// windows below differ only in the partners and the ledger they show.
class AccountsWindow : public QDialog {
    Q_OBJECT
public:
    AccountsWindow(finance::AccountKind kind, store::Database& db, const shell::Session& session,
                   QWidget* parent = nullptr);

    finance::AccountKind kind() const { return kind_; }
    // The partner chosen in the pick list.
    std::optional<qint64> chosenPartner() const;
    // What the print command puts above and below the rows: the partner whose records the list
    // shows, the period they were loaded for, and that partner's balances.
    ui::PrintHeader printHeader() const;
    QTableView* grid() const { return grid_; }
    bool entryPanelShown() const;

public Q_SLOTS:
    void loadRecords();  // btnRefresh
    void showBalances(); // btnNal
    void startEntry();   // btnTransact
    void cancelEntry();
    void recordEntry();
    void printRecords();
    void exportRecords();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Escape, the close box and the close button do nothing while an entry is being made.
    void done(int result) override;

private:
    void fillPartners();
    void partnerChosen();
    void setEntryMode(bool entering);
    void placeEntryPanel();
    void refuse(const finance::AccountRefusal& refusal);

    finance::AccountKind kind_;
    store::Database& db_;
    const shell::Session& session_;

    QWidget* bar_;
    QComboBox* cmbDost_;
    QDateEdit* date1_;
    QDateEdit* date2_;
    ui::PeriodPickers* period_;
    QPushButton* btnRefresh_;
    QSqlQueryModel* model_;
    QTableView* grid_;
    QLineEdit* eBGN_;
    QLineEdit* eUSD_;
    QLineEdit* eEUR_;
    QWidget* commands_;

    QFrame* pPay_;
    QComboBox* payType_;
    QLineEdit* eSuma_;
    QComboBox* eVal_;
    QLineEdit* eNote_;
    QPushButton* btnRec_;

    // Whose records, and of which period, the list shows: the pick list may have moved on.
    std::optional<finance::AccountPartner> loaded_;
    store::Period loadedPeriod_;
    bool shownOnce_ = false;
};

// The accounts with the suppliers.
class TsrTransact : public AccountsWindow {
    Q_OBJECT
public:
    TsrTransact(store::Database& db, const shell::Session& session, QWidget* parent = nullptr);
};

// The accounts with the client firms.
class TsrClientsDebt : public AccountsWindow {
    Q_OBJECT
public:
    TsrClientsDebt(store::Database& db, const shell::Session& session, QWidget* parent = nullptr);
};
