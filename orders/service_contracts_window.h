#pragma once

#include "orders/service_contracts.h"

#include <QDateTime>
#include <QDialog>
#include <optional>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QSplitter;
class QTableView;

namespace store {
class Database;
}
namespace shell {
class Session;
}
namespace ui {
class TypedQueryModel;
}

// The service contracts with their visits and, in a floating panel, their instalments: new
// contracts, changed terms, cancelling, reporting visits and paying instalments.
class TfrmAbonament : public QDialog {
    Q_OBJECT
public:
    TfrmAbonament(store::Database& db, const shell::Session& session, QWidget* parent = nullptr);

    // The moment the window takes as now (today's lists, the payment's date and time); tests
    // fix it, the program leaves it to the clock.
    void setNow(const QDateTime& now) { fixedNow_ = now; }
    QDateTime now() const;
    QDate today() const { return now().date(); }

    std::optional<qint64> currentContract() const;
    bool selectContract(qint64 number);
    std::optional<qint64> currentVisit() const;
    bool selectVisit(qint64 id);
    int contractRowsShown() const;
    int visitRowsShown() const;
    int instalmentRowsShown() const;

public Q_SLOTS:
    void runList();
    void newContract();
    void changeTerms();
    void cancelContract();
    void reportVisit();
    void showPayments(bool shown);
    void payNext();
    void printContracts();
    void printVisits();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildLists();
    void buildCommands();
    void openWindow();
    void reloadContracts(std::optional<qint64> keep);
    void contractChanged();
    void reloadVisits(std::optional<qint64> keep);
    void reloadInstalments();
    int firstOpenVisitRow() const;
    void updateCommands();
    void updateVisitCommand();
    bool currentContractRuns() const;
    QString currentClient() const;
    void placePayments();
    void refuse(const QString& text);

    store::Database& db_;
    const shell::Session& session_;
    std::optional<QDateTime> fixedNow_;

    QComboBox* cmbSpr_;
    QPushButton* btnSpr_;
    ui::TypedQueryModel* contractModel_;
    QTableView* dtDog_;
    ui::TypedQueryModel* visitModel_;
    QTableView* dtDates_;
    QSplitter* splitter_;
    QFrame* pnPay_;
    QLabel* payTitle_;
    ui::TypedQueryModel* payModel_;
    QTableView* payDog_;
    QPushButton* btnPay_;
    QAction* mnNewDog_;
    QAction* mnChange_;
    QAction* mnClose_;
    QAction* mnVisit_;
    QAction* mnPay_;
    QAction* mnPrnGrid_;
    QAction* mnPrnDates_;
};
