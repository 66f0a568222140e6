#pragma once

#include "orders/service_contracts.h"

#include <QDate>
#include <QDialog>
#include <optional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace store {
class Database;
}

// A new service contract, or new terms for a running one (number, client and start then
// stay as they are).
class TfrmNewDog : public QDialog {
    Q_OBJECT
public:
    TfrmNewDog(store::Database& db, const QDate& today, QWidget* parent = nullptr);

    void startNew();
    void startChange(const orders::ContractTerms& terms);
    bool isChange() const { return change_.has_value(); }
    // The number of the contract saved, once it is.
    std::optional<qint64> savedNumber() const { return saved_; }

public Q_SLOTS:
    void save();
    void openClients();
    void addDate();
    void deleteDate();

private:
    void buildForm();
    void fillClients(std::optional<qint64> select);
    void setPattern(orders::VisitPattern pattern);
    orders::VisitPattern pattern() const;
    void beginChanged();
    void endChanged();
    // Keeps at least a month between the start (or today, for a contract already running)
    // and the end; says so at the field when it moves the end.
    void keepAMonth();
    void keepSecondDayLater();
    void setDates(const QList<QDate>& dates);
    QList<QDate> dates() const;
    orders::ContractTerms formTerms() const;
    void focusField(orders::ContractField field);

    store::Database& db_;
    const QDate today_;
    std::optional<orders::ContractTerms> change_; // the contract as its change began
    std::optional<qint64> saved_;
    bool filling_ = false;

    QLineEdit* eNomer_;
    QComboBox* eClients_;
    QPushButton* bitBtn5_;
    QDateEdit* beginDate_;
    QDateEdit* endDate_;
    QPlainTextEdit* memo1_;
    QLineEdit* eTaksa_;
    QComboBox* pickPay_;
    QRadioButton* radioWeek_;
    QRadioButton* radioMonth_;
    QRadioButton* radioYear_;
    QListWidget* pnWeek_;
    QWidget* pnMonth_;
    QComboBox* pick1_;
    QComboBox* pick2_;
    QWidget* pnYear_;
    QListWidget* grYear_;
    QDateEdit* eDateIns_;
    QPushButton* lbIns_;
    QPushButton* lbDel_;
    QPushButton* btnRec_;
    QPushButton* btnCancel_;
};
