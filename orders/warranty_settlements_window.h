#pragma once

#include "orders/warranty_settlements.h"

#include <QDateTime>
#include <QDialog>
#include <optional>

class QComboBox;
class QDateEdit;
class QPushButton;
class QSqlQueryModel;
class QTableView;

namespace store {
class Database;
}
namespace shell {
class Session;
}
namespace ui {
class PeriodPickers;
}

// The warranty claims of one warranty giver, open or settled, and the settling of an open one.
class TfrmOtchWarr : public QDialog {
    Q_OBJECT
public:
    TfrmOtchWarr(store::Database& db, const shell::Session& session, QWidget* parent = nullptr);

    // The moment the window takes as now (the period's end, the settling date); tests fix it.
    void setNow(const QDateTime& now) { fixedNow_ = now; }
    QDateTime now() const;

    std::optional<qint64> currentClaimId() const;
    int listedClaims() const;

public Q_SLOTS:
    // Button1: the claims of the chosen giver and filter.
    void showClaims();
    // btnShowOtchet: settles the current claim.
    void settleCurrent();
    void printList();
    void exportList();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillGivers();
    void filterChanged();
    void somethingChanged();
    void updateSettleButton();
    orders::ClaimFilter filter() const;

    store::Database& db_;
    const shell::Session& session_;
    std::optional<QDateTime> fixedNow_;

    QComboBox* cmbGarant_;
    QComboBox* cmbFilt_;
    QDateEdit* date1_;
    QDateEdit* date2_;
    ui::PeriodPickers* pickers_;
    QPushButton* button1_;
    QSqlQueryModel* model_;
    QTableView* grid_;
    QPushButton* btnShowOtchet_;
    QPushButton* bitBtn1_;
    QPushButton* bitBtn2_;
    QPushButton* bitBtn3_;
};
