#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <optional>

class QPushButton;
class QSqlTableModel;
class QTreeView;

namespace store {
class Database;
}
namespace ui {
class GroupedRowsModel;
struct GridData;
} // namespace ui

// The symptom codes, edited in the grid; the new-order window also picks one from here.
class TfrmSymp : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Browse, Pick };

    struct Symptom {
        QString description;
        QVariant group; // null: no group
        QVariant code;  // null: no code
    };

    TfrmSymp(store::Database& db, Mode mode, QWidget* parent = nullptr);

    // The current row; empty on an empty list.
    std::optional<Symptom> chosenSymptom() const;
    // A row is being typed in and not stored yet.
    bool isEditing() const;

public Q_SLOTS:
    void addRow();
    bool storeRows();
    void cancelEdit();
    void deleteRow();
    void printList();
    void exportList();
    void reject() override;
    // The pop-up menu of the grouped list: the focused group, or every group.
    void expandFocusedGroup();
    void collapseFocusedGroup();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void updateButtons();
    void currentRowChanged(const QModelIndex& current, const QModelIndex& previous);
    // The list's cursor on a row of the table (-1: none).
    int currentTableRow() const;
    void setCurrentTableRow(int row, int column);
    void showGroups();
    // The rows of the table in the order the list shows them.
    QList<int> shownRows() const;
    ui::GridData listData();

    store::Database& db_;
    Mode mode_;
    QSqlTableModel* model_;
    ui::GroupedRowsModel* groups_;
    QTreeView* grid_;
    QStringList collapsed_; // groups the user collapsed, kept when the list is read again
    QPushButton* btnOk_;
    QPushButton* btnPrn_;
    QPushButton* btnExp_;
    QPushButton* btnExit_;
    QPushButton* btnPost_;
    QPushButton* btnCancelEdit_;
    bool returning_ = false;
};
