#pragma once

#include "store/period.h"
#include "ui/grid_printer.h"

#include <QDate>
#include <QDialog>
#include <optional>

class QDateEdit;
class QPushButton;
class QSqlQueryModel;
class QTableView;

namespace store {
class Database;
}
namespace ui {
class PeriodPickers;
}

// The units taken from the warehouse into repair orders and brought back, over a period; of
// every part, or of one part when opened for it.
class TfrmPartMoves : public QDialog {
    Q_OBJECT
public:
    TfrmPartMoves(store::Database& db, QWidget* parent = nullptr,
                  std::optional<qint64> partId = std::nullopt,
                  const QDate& today = QDate::currentDate());

    const QSqlQueryModel& rows() const { return *model_; }
    QTableView* grid() const { return grid_; }
    ui::PrintHeader printHeader() const;

public Q_SLOTS:
    void search(); // btnSpr
    void printList();
    void exportList();

private:
    store::Database& db_;
    std::optional<qint64> partId_;
    QString partCaption_;
    QDate today_;
    QDateEdit* date1_;
    QDateEdit* date2_;
    ui::PeriodPickers* period_;
    QPushButton* btnSpr_;
    QSqlQueryModel* model_;
    QTableView* grid_;
    std::optional<store::Period> loaded_;
};
