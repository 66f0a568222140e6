#pragma once

#include "ui/grid_printer.h"

#include <QDialog>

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
    store::Database& db_;
    double total_ = 0;
    QStandardItemModel* model_;
    QTableView* grZapl_;
    QLabel* lTotal_;
};
