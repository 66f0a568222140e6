#pragma once

#include "finance/profit.h"
#include "ui/grid_printer.h"
#include "ui/period_pickers.h"

#include <QDialog>

class ProfitChartPanel;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;

namespace store {
class Database;
}

// The profit of a period, one line per day, source and currency, with the period's totals,
// and the same profit as a chart by source and month.
class TsrSprPech : public QDialog {
    Q_OBJECT
public:
    TsrSprPech(store::Database& db, QWidget* parent = nullptr,
               const QDate& today = QDate::currentDate());

    const QStandardItemModel& rows() const { return *model_; }
    const ProfitChartPanel& chart() const { return *chart_; }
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
    QTabWidget* tabs_;
    ProfitChartPanel* chart_;
};
