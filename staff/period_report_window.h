#pragma once

#include "store/period.h"

#include <QDate>
#include <QDialog>
#include <QSqlQuery>
#include <QStringList>
#include <optional>

class QHBoxLayout;
class QPushButton;
class QSqlQueryModel;
class QTableView;

namespace store {
class Database;
}
namespace ui {
class OptionalDateEdit;
class PeriodPickers;
struct PrintHeader;
} // namespace ui

namespace staff {

// A staff report over a period whose ends may be left empty (date1, date2): opens on the month
// to date, loads only when btnSpr is pressed, prints (BitBtn1) and exports (BitBtn2) what it
// shows, BitBtn3 closes. The reports differ in their rows, titles and further filters.
class PeriodReportWindow : public QDialog {
    Q_OBJECT
public:
    int rowCount() const;
    // The period of the rows shown.
    std::optional<store::OpenPeriod> loadedPeriod() const { return loaded_; }
    ui::PrintHeader printHeader() const;

public Q_SLOTS:
    void load();
    void printList();
    void exportList();

protected:
    PeriodReportWindow(store::Database& db, QWidget* parent, const QDate& today);

    virtual QSqlQuery rows(const store::OpenPeriod& period) = 0;
    virtual QStringList headers() const = 0;
    virtual QString printTitle() const = 0;
    virtual QString exportName() const = 0;

    store::Database& db() { return db_; }
    QDate today() const { return today_; }
    // The row above the list, where a report adds its own filters before the load button.
    QHBoxLayout* filterRow() const { return filterRow_; }
    // A further filter changed: the list no longer matches it until loaded again.
    void filterChanged();

private:
    store::Database& db_;
    QDate today_;
    std::optional<store::OpenPeriod> loaded_;

    ui::OptionalDateEdit* date1_;
    ui::OptionalDateEdit* date2_;
    ui::PeriodPickers* pickers_;
    QPushButton* btnSpr_;
    QHBoxLayout* filterRow_;
    QSqlQueryModel* model_;
    QTableView* grid_;
};

} // namespace staff
