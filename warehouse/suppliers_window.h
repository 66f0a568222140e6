/*
 * A dialog bound to a store::Database that shows rows of a QSqlQueryModel in a table view, with a
 * panel of input widgets and record and cancel buttons. The editing_ flag, read through isEditing
 * and changed through setEditing, separates browsing the grid from editing in the panel.
 */
#pragma once

#include <QDialog>
#include <optional>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSqlQueryModel;
class QTableView;

namespace store {
class Database;
}

// The suppliers register.
class TsrDost : public QDialog {
    Q_OBJECT
public:
    explicit TsrDost(store::Database& db, QWidget* parent = nullptr);

    std::optional<qint64> currentSupplierId() const;
    bool isEditing() const { return editing_; }

public Q_SLOTS:
    void newSupplier();
    void editSupplier();
    void saveSupplier();
    void cancelEdit();

protected:
    void reject() override;
    void showEvent(QShowEvent* event) override;

private:
    // Refreshes the model; when given an id, that row is the one to keep in focus.
    void reload(std::optional<qint64> focusId = std::nullopt);
    void setEditing(bool editing);

    store::Database& db_;
    // Starts at 0, so 0 is its value until a supplier is taken into editing.
    qint64 editedId_ = 0;
    bool editing_ = false;
    QSqlQueryModel* model_;
    QTableView* grid_;
    QPushButton* btnIns_;
    QPushButton* btnEdit_;
    QPushButton* btnExit_;
    QFrame* panel_;
    QLabel* lbName_;
    QLineEdit* dbPart_;
    QPlainTextEdit* dbOpis_;
    QCheckBox* chkGarant_;
    QPushButton* btnRec_;
    QPushButton* btnCancel_;
};
