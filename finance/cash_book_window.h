/*
 * Declares the cash-book dialog: slots that load a period, refresh balances, start, record or
 * cancel a manual entry, and print or export the list. reject and closeEvent are overridden to
 * keep the dialog open while an entry is in progress.
 */
#pragma once

#include "ui/grid_printer.h"
#include "ui/period_pickers.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QFrame;
class QLineEdit;
class QPushButton;
class QSqlQueryModel;
class QTableView;

namespace store {
class Database;
}
namespace shell {
class Session;
}

// The till: the movements of a period, the balance per currency and manual deposits and
// withdrawals.
class TsrKasa : public QDialog {
    Q_OBJECT
public:
    // today defaults to the current date and is kept for the window's lifetime.
    TsrKasa(store::Database& db, const shell::Session& session, QWidget* parent = nullptr,
            const QDate& today = QDate::currentDate());

    const QSqlQueryModel& rows() const { return *model_; }
    bool entering() const;
    // What the printout carries above and below the list.
    ui::PrintHeader printHeader();

public Q_SLOTS:
    void loadPeriod();
    void showBalances();
    void startEntry();
    void recordEntry();
    void cancelEntry();
    void printList();
    void exportList();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void setEntering(bool entering);
    void focusAmount();

    store::Database& db_;
    const shell::Session& session_;
    QDate today_;
    ui::PeriodPickers* period_;
    // The period the list was last loaded for; the pickers in period_ may differ until the next
    // load.
    store::Period loaded_;
    QDateEdit* picker2_;
    QDateEdit* picker3_;
    QPushButton* btnSpr_;
    QPushButton* btnTransact_;
    QPushButton* btnExit_;
    QSqlQueryModel* model_;
    QTableView* grid_;
    QFrame* balances_;
    QLineEdit* eBGN_;
    QLineEdit* eUSD_;
    QLineEdit* eEUR_;
    QFrame* pTrans_;
    QLineEdit* editSum_;
    QComboBox* payType_;
    QComboBox* eVal_;
    QLineEdit* editNote_;
};
