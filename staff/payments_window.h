#pragma once

#include "staff/earnings.h"

#include <QDateTime>
#include <QDialog>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace shell {
class Session;
}
namespace store {
class Database;
}

// Advances, deductions or bonuses of the current month, one working employee at a time. The
// amounts are entered in TsrAddPaym; a month whose salary is paid takes no more amounts.
class TsrPaym : public QDialog {
    Q_OBJECT
public:
    TsrPaym(store::Database& db, const shell::Session& session, staff::PaymentKind kind,
            QWidget* parent = nullptr);

    staff::PaymentKind kind() const { return kind_; }
    // The moment the window takes as now (the month, the records' date, the cash record's
    // time); tests fix it, the program leaves it to the clock.
    void setNow(const QDateTime& now) { fixedNow_ = now; }
    QDateTime now() const;

    // Fills the employees and the month and loads the first employee.
    void start();
    std::optional<qint64> chosenEmployee() const;
    const QStandardItemModel& records() const { return *model_; }

public Q_SLOTS:
    void addAmount();

private:
    // The chosen employee's records of the month; announce says so when the month is paid.
    void loadEmployee(bool announce);
    void fitColumns();

    store::Database& db_;
    const shell::Session& session_;
    staff::PaymentKind kind_;
    std::optional<QDateTime> fixedNow_;

    QComboBox* combo_;
    QLineEdit* eMonth_;
    QStandardItemModel* model_;
    QTableView* grid_;
    QCheckBox* chkAvans_;
    QCheckBox* chkKasa_;
    QPushButton* btnAdd_;
};
