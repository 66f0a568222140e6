#pragma once

#include "finance/income_expense.h"

#include <QDateTime>
#include <QDialog>
#include <optional>

class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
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

namespace finance {

// The entries of a period with an entry panel (grRazh) and a type panel (grType) that float
// over the list. While an entry or a type row is open the window cannot be closed; the rest of
// the window waits until the panel is done with.
class LedgerRegisterWindow : public QDialog {
    Q_OBJECT
public:
    LedgerRegisterWindow(RegisterKind kind, store::Database& db, const shell::Session& session,
                         QWidget* parent = nullptr);

    RegisterKind kind() const { return kind_; }
    // The moment the window takes as now (the opening period, the entry's date and time);
    // tests fix it, the program leaves it to the clock.
    void setNow(const QDateTime& now) { fixedNow_ = now; }
    QDateTime now() const;

    store::Period loadedPeriod() const { return loaded_; }
    double periodTotal() const { return total_.amount; }
    const LedgerTotal& periodTotalWithCurrency() const { return total_; }
    bool entryOpen() const { return entryOpen_; }
    bool typeRowOpen() const { return typeRow_.has_value(); }

public Q_SLOTS:
    void loadPeriod();
    void newEntry();
    void recordEntry();
    void cancelEntry();
    void openTypePanel();
    void newType();
    void editType();
    void recordType();
    void cancelType();
    void closeTypePanel();
    void printList();
    void exportList();
    // Escape and the close box wait until the open entry or type row is done with.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void openWindow();
    bool mayClose() const;
    // Reads the loaded period again (after an entry or a changed type text).
    void refreshList();
    void reloadTypes(std::optional<qint64> focusId = std::nullopt);
    void fillTypeChoice(std::optional<qint64> chosen);
    // The type on which the type list stands, and the one the entry has chosen.
    std::optional<qint64> currentTypeId() const;
    QString currentTypeText() const;
    std::optional<qint64> chosenTypeId() const;
    void setTypeBrowsing(bool browsing);
    void hideEntry();
    void placePanels();
    void setListEnabled(bool enabled);

    RegisterKind kind_;
    store::Database& db_;
    const shell::Session& session_;
    int currency_; // the national currency, read when the window opens
    std::optional<QDateTime> fixedNow_;
    store::Period loaded_{};
    LedgerTotal total_{};
    bool entryOpen_ = false;
    bool typePanelOpen_ = false;
    // The type row being entered: 0 for a new one, otherwise the id of the one being renamed.
    std::optional<qint64> typeRow_;

    QDateEdit* fromDate_;
    QDateEdit* toDate_;
    ui::PeriodPickers* pickers_;
    QPushButton* button1_;
    QSqlQueryModel* model_;
    QTableView* grid_;
    QLabel* totalLabel_;
    QFrame* gr3_;
    QPushButton* btnNew_;

    QFrame* grRazh_;
    QLineEdit* editSum_;
    QComboBox* lookType_;
    QLineEdit* eNote_;
    QPushButton* btnRec_;
    QPushButton* btnCancel_;

    QFrame* grType_;
    QSqlQueryModel* typeModel_;
    QTableView* gridType_;
    QLineEdit* editType_;
    QPushButton* bNewType_;
    QPushButton* bEditType_;
    QPushButton* bRecType_;
    QPushButton* bCancelType_;
    QPushButton* tpClose_;
};

} // namespace finance

// The expense register.
class TsrRazh : public finance::LedgerRegisterWindow {
    Q_OBJECT
public:
    TsrRazh(store::Database& db, const shell::Session& session, QWidget* parent = nullptr);
};

// The register of additional income.
class TsrPrih : public finance::LedgerRegisterWindow {
    Q_OBJECT
public:
    TsrPrih(store::Database& db, const shell::Session& session, QWidget* parent = nullptr);
};
