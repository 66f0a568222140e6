#pragma once

#include "shell/open_windows.h"
#include "staff/salaries.h"
#include "ui/grid_printer.h"

#include <QDateTime>
#include <QDialog>
#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QSpinBox;
class QStandardItemModel;
class QTableView;

namespace shell {
class Session;
}
namespace store {
class Database;
}

// A month's earnings, advances and deductions of one employee or of everybody, and the
// payment of one employee's salary for a month that has ended.
class TsrZaplati : public QDialog {
    Q_OBJECT
public:
    TsrZaplati(store::Database& db, const shell::Session& session, QWidget* parent = nullptr);

    // The moment the window takes as now; tests fix it, the program leaves it to the clock.
    void setNow(const QDateTime& now) { fixedNow_ = now; }
    QDateTime now() const;

    // Fills the choices on the month before this one and loads it. False, after saying so,
    // when the program was not in use that month: the window is then not to be shown.
    // From here until the window is finished or destroyed, the other workstations see it open
    // (no changeover to the euro meanwhile).
    bool start();
    shell::WindowPresence& presence() { return presence_; }

    staff::SalaryMonth chosenMonth() const;
    // None for "Всички служители".
    std::optional<qint64> chosenEmployee() const;
    const QStandardItemModel& records() const { return *paymModel_; }
    const QStandardItemModel& salary() const { return *zaplModel_; }
    ui::PrintHeader printHeader() const;

public Q_SLOTS:
    void load();
    void pay();
    void printList();
    void exportList();

private:
    void showSalaryOf(qint64 clerkId, const staff::SalaryMonth& month);
    void showPreview(qint64 clerkId, const staff::SalaryFigures& figures);
    void clearLists();
    void fitColumns();
    QStringList totalsLines() const;

    store::Database& db_;
    const shell::Session& session_;
    shell::WindowPresence presence_;
    int currency_; // the national currency, read when the window opens
    std::optional<QDateTime> fixedNow_;
    staff::SalaryMonth firstMonth_;
    double earned_ = 0;
    double deducted_ = 0;
    // The salary of the chosen employee's month as loaded: what the list shows and what is paid.
    std::optional<staff::SalaryFigures> shown_;

    QComboBox* combo_;
    QComboBox* cmbMonth_;
    QSpinBox* spYear_;
    QPushButton* btnSearch_;
    QStandardItemModel* paymModel_;
    QTableView* grPaym_;
    QLabel* lTotals_;
    QFrame* pnZapl_;
    QStandardItemModel* zaplModel_;
    QTableView* grZapl_;
    QPushButton* btnPay_;
    QPushButton* btnPrn_;
    QPushButton* btnExp_;
};
