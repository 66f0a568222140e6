#pragma once

#include "vehicles/inspections.h"

#include <QDate>
#include <QDialog>
#include <optional>

class QAction;
class QCheckBox;
class QDateEdit;
class QFrame;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSqlQueryModel;
class QTableView;

namespace store {
class Database;
}
namespace ui {
class PeriodPickers;
}

// The register of technical inspections: searched by period and by registration, engine or
// chassis number, printed and exported.
class TfrmSprGTP : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSprGTP(store::Database& db, QWidget* parent = nullptr);

    // Today as the window sees it (the opening period, the date rules); tests move it.
    void setToday(const QDate& today);
    int rowCount() const;

public Q_SLOTS:
    void search();
    void printList();
    void exportList();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildSearchPanel();
    void openWindow();
    void applyBoxes();
    void showSearchPanel(bool shown);

    store::Database& db_;
    QDate today_ = QDate::currentDate();
    std::optional<vehicles::InspectionSearch> searched_;

    QAction* toggleSearch_;
    QFrame* pSearch_;
    QCheckBox* chkPeriod_;
    QDateEdit* date1_;
    QDateEdit* date2_;
    ui::PeriodPickers* pickers_;
    QCheckBox* chkString_;
    QLineEdit* searchStr_;
    QRadioButton* chk1_;
    QRadioButton* chk2_;
    QRadioButton* chk3_;
    QPushButton* btnSpr_;
    QPlainTextEdit* memo1_;
    QSqlQueryModel* model_;
    QTableView* grid_;
};
