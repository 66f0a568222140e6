#pragma once

#include "finance/profit.h"
#include "ui/grid_printer.h"
#include "ui/period_pickers.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace store {
class Database;
}

// The profit of a period, one line per day, source and currency, with the period's totals.
class TsrSprPech : public QDialog {
    Q_OBJECT
public:
    TsrSprPech(store::Database& db, QWidget* parent = nullptr,
               const QDate& today = QDate::currentDate());

    const QStandardItemModel& rows() const { return *model_; }
    ui::PrintHeader printHeader() const;

public Q_SLOTS:
    void loadPeriod();
    void printList();
    void exportList();

private:
    store::Database& db_;
    ui::PeriodPickers* period_;
    store::Period loaded_;
    QPushButton* btnSpr_;
    QStandardItemModel* model_;
    QTableView* grid_;
    QLabel* totals_;
};
