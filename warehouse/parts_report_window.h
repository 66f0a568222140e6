#pragma once

#include "ui/grid_printer.h"
#include "warehouse/report_criteria.h"
#include "warehouse/report_filter_panel.h"

#include <QDate>
#include <QDialog>
#include <QSqlQuery>
#include <optional>

class QHBoxLayout;
class QPushButton;
class QSqlQueryModel;
class QTableView;

namespace store {
class Database;
}

namespace warehouse {

// A report over parts that moved (deliveries, sales): the criteria panel above, the list
// below, print, export and close at the foot. The report decides which rows a selection
// holds and how the list is headed; searching, the wait messages, the list's column layout
// kept between runs, printing and exporting are the same for all of them.
class PartsReportWindow : public QDialog {
    Q_OBJECT
public:
    struct Options {
        ReportFilterPanel::Options filter;
        QString layoutKey;    // where the user's column layout is kept
        QString exportButton; // the export button's name
    };

    PartsReportWindow(store::Database& db, const Options& options, QWidget* parent,
                      const QDate& today);

    ReportFilterPanel* filter() const { return pFilt_; }
    QTableView* grid() const { return grid_; }
    const QSqlQueryModel& rows() const { return *model_; }
    // The selection the list shows, if a search has run.
    const std::optional<ReportSelection>& loaded() const { return loaded_; }
    virtual ui::PrintHeader printHeader() const = 0;

public Q_SLOTS:
    void search();      // btnSpr
    void searchAgain(); // CorelButton1: the described search, read again
    void printList();
    void exportList();

protected:
    virtual ReportSelection selection() const = 0;
    virtual QSqlQuery query(const ReportSelection& selection) = 0;
    virtual int rowCount(const ReportSelection& selection) = 0;
    virtual QStringList headers() const = 0;
    virtual QString exportName() const = 0;
    // After the rows are shown: columns the list never or not always shows.
    virtual void arrangeColumns() {}
    virtual void fillPartners() = 0;
    // The title, then the period and the other criteria of the rows the list shows.
    ui::PrintHeader headerFor(const QString& title) const;
    // Runs the selection with the wait messages; false when the database refused it.
    bool run(const ReportSelection& selection, bool countRows);
    QHBoxLayout* commands() const { return commands_; }
    store::Database& db() const { return db_; }
    QDate today() const { return today_; }
    void done(int result) override;

private:
    void restoreLayout();

    store::Database& db_;
    Options options_;
    QDate today_;
    ReportFilterPanel* pFilt_;
    QSqlQueryModel* model_;
    QTableView* grid_;
    QHBoxLayout* commands_;
    std::optional<ReportSelection> loaded_;
    bool layoutRestored_ = false;
};

} // namespace warehouse
