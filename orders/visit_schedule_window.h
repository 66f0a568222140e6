#pragma once

#include "orders/visit_schedule.h"

#include <QDate>
#include <QDialog>
#include <functional>
#include <optional>

class QAction;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QToolButton;

namespace store {
class Database;
}
namespace ui {
class OptionalDateEdit;
class TypedQueryModel;
} // namespace ui

// The visit schedule: home visits of orders and of service contracts by day, week or period,
// with the commands on the current visit.
class TfrmShedule : public QDialog {
    Q_OBJECT
public:
    using OrderCommand = std::function<void(qint64 idPor)>;

    explicit TfrmShedule(store::Database& db, QWidget* parent = nullptr);

    // The day the window takes as today; tests fix it, the program leaves it to the clock.
    void setToday(const QDate& today) { fixedToday_ = today; }
    QDate today() const;

    // The new-order window, registering a home visit.
    void setNewOrderCommand(std::function<void()> command) { newOrder_ = std::move(command); }
    // The service order of an order visit (its work card).
    void setPrintServiceOrder(OrderCommand command) { printServiceOrder_ = std::move(command); }
    // The order report of an order visit, which marks it done when the order is made ready.
    void setOrderReportCommand(OrderCommand command) { orderReport_ = std::move(command); }

    std::optional<qint64> currentVisit() const;
    bool selectVisit(qint64 id);
    int listedRows() const;
    QString caption() const;
    bool filterExpanded() const;

public Q_SLOTS:
    void runSelection();
    void newOrder();
    void workCard();
    void reportVisit();
    void cancelVisit();
    void printList();
    void bestFit();
    void setFilterExpanded(bool expanded);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFilter();
    void buildCommands();
    void openWindow();
    void choose(orders::ScheduleChoice choice);
    orders::ScheduleChoice chosen() const;
    void periodStartChanged();
    void periodEndChanged();
    void reload(std::optional<qint64> keep);
    void updateCommands();
    // The current visit as stored now; says so and refreshes the list when it is gone.
    std::optional<orders::Visit> currentStoredVisit();
    void reportContractVisit(const orders::Visit& visit);
    void refuse(const QString& text);

    store::Database& db_;
    std::optional<QDate> fixedToday_;
    std::function<void()> newOrder_;
    OrderCommand printServiceOrder_;
    OrderCommand orderReport_;
    std::optional<orders::ScheduleQuery> loaded_;
    bool shown_ = false;

    QFrame* pFilt_;
    QToolButton* filtCaption_;
    QWidget* filtBody_;
    QList<QRadioButton*> choices_;
    ui::OptionalDateEdit* date0_;
    ui::OptionalDateEdit* date1_;
    ui::OptionalDateEdit* date2_;
    QPushButton* btnSpr_;
    QPlainTextEdit* mSQL_;
    QLabel* label1_;
    ui::TypedQueryModel* model_;
    QTableView* grid_;
    QList<QAction*> visitActions_;
    QAction* mnPrnGrid_;
};
