#pragma once

#include "store/national_currency.h"
#include "ui/grid_printer.h"

#include <QDialog>
#include <optional>

class QLabel;
class QStandardItemModel;
class QTableView;

namespace store {
class Database;
}

// Every salary paid, by month and employee.
class TsrSprZaplati : public QDialog {
    Q_OBJECT
public:
    explicit TsrSprZaplati(store::Database& db, QWidget* parent = nullptr);

    const QStandardItemModel& salaries() const { return *model_; }
    ui::PrintHeader printHeader() const;

public Q_SLOTS:
    void reload();
    void printList();
    void exportList();

private:
    // The total paid, and under it, when leva and euro salaries mix, what it means.
    QStringList totalLines() const;

    store::Database& db_;
    std::optional<QDate> euroSince_;
    double total_ = 0;
    store::TotalsCurrency totalCurrency_{};
    QStandardItemModel* model_;
    QTableView* grZapl_;
    QLabel* lTotal_;
};
