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
namespace shell {
class Session;
}

// The period's profit by source and currency, the additional income and the expenses, each
// row also in the national currency of the period's end: in leva at today's rates while the
// books are in leva; in euro (or, for a period before the changeover, in leva) at the fixed
// rate once they are in euro, the dollars at today's rates.
class TfrmFinSum : public QDialog {
    Q_OBJECT
public:
    TfrmFinSum(store::Database& db, const shell::Session& session, QWidget* parent = nullptr,
               const QDate& today = QDate::currentDate());

    const QStandardItemModel& rows() const { return *model_; }
    ui::PrintHeader printHeader() const;

public Q_SLOTS:
    void compute();
    void convertIntoNational();
    void printList();
    void exportList();

private:
    void showRows();
    // The currency the rows are converted into, from the period's end, on the button and header.
    void showTarget(const QDate& periodEnd);
    // What a total in euro that counts leva means, when it does.
    std::optional<QString> mixedNote() const;

    store::Database& db_;
    const shell::Session& session_;
    QDate today_;
    ui::PeriodPickers* period_;
    store::Period computed_;
    QList<finance::SummaryRow> summary_;
    std::optional<QDate> euroSince_;
    int target_ = store::kLeva;
    QPushButton* btnCalc_;
    QPushButton* btnCalcLV_;
    QLabel* lbNote_;
    QStandardItemModel* model_;
    QTableView* grid_;
};
