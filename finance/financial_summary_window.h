#pragma once

#include "finance/profit.h"
#include "ui/grid_printer.h"
#include "ui/period_pickers.h"

#include <QDialog>

class QPushButton;
class QStandardItemModel;
class QTableView;

namespace store {
class Database;
}
namespace shell {
class Session;
}

// The period's profit by source and currency, the additional income and the expenses, each
// row also in leva at today's rates.
class TfrmFinSum : public QDialog {
    Q_OBJECT
public:
    TfrmFinSum(store::Database& db, const shell::Session& session, QWidget* parent = nullptr,
               const QDate& today = QDate::currentDate());

    const QStandardItemModel& rows() const { return *model_; }
    ui::PrintHeader printHeader() const;

public Q_SLOTS:
    void compute();
    void convertIntoLeva();
    void printList();
    void exportList();

private:
    void showRows();

    store::Database& db_;
    const shell::Session& session_;
    QDate today_;
    ui::PeriodPickers* period_;
    store::Period computed_;
    QList<finance::SummaryRow> summary_;
    QPushButton* btnCalc_;
    QStandardItemModel* model_;
    QTableView* grid_;
};
