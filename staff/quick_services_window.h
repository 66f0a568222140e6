#pragma once

#include "staff/quick_services.h"

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace store {
class Database;
}
namespace shell {
class Session;
}

// Recording performed quick services: lines are picked from the catalogue for a technician,
// the total to take from the client runs along in eSuma (which the user may change, say for a
// discount), and btnRec records everything at once. The window opens empty; leaving it without
// recording discards the lines after a question.
class TfrmShort : public QDialog {
    Q_OBJECT
public:
    TfrmShort(store::Database& db, const shell::Session& session, QWidget* parent = nullptr);

    // The moment the recording is dated; tests fix it, the program leaves it to the clock.
    void setNow(const QDateTime& now) { fixedNow_ = now; }
    QDateTime now() const;

    const QList<staff::PerformedService>& lines() const { return lines_; }
    // The amount eSuma holds; none when its text is no amount.
    std::optional<double> total() const;
    // Appends lines as the catalogue hands them over, adding their prices to the total.
    void addLines(const QList<staff::PerformedService>& lines);

public Q_SLOTS:
    void addServices();
    void deleteLine();
    void record();
    // Escape, btnCancel and the close box ask before unrecorded lines are discarded.
    void reject() override;

private:
    void setTotal(double total);
    void updateButtons();
    void showCurrency();
    void followBooksCurrency(int booksCurrency);

    store::Database& db_;
    const shell::Session& session_;
    int currency_; // the currency of the lines' prices and the total: the books' when taken
    std::optional<QDateTime> fixedNow_;
    QList<staff::PerformedService> lines_;

    QStandardItemModel* model_;
    QTableView* grid_;
    QPushButton* btnAdd_;
    QPushButton* btnDel_;
    QLabel* lSuma_;
    QLineEdit* eSuma_;
    QPushButton* btnRec_;
};
