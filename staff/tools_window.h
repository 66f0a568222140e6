#pragma once

#include "staff/tools_register.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QWidget;

namespace store {
class Database;
}
namespace ui {
class OptionalDateEdit;
}

// The register of the workshop's devices and tools, with a panel that floats over the list
// while a tool is entered or changed. The window closes only while no tool is open in it.
class TfrmTools : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTools(store::Database& db, QWidget* parent = nullptr);

    std::optional<qint64> currentToolId() const;
    void selectTool(qint64 id);
    bool isEditing() const;

public Q_SLOTS:
    void addTool();
    void editTool();
    void writeOff();
    void saveTool();
    void cancelEdit();
    void bestFit();
    void printList();
    void exportList();
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildTop();
    void buildPanel();
    void reload(std::optional<qint64> focusId = std::nullopt);
    void fillHolders();
    void selectHolder(qint64 id);
    qint64 chosenHolder() const;
    void openPanel();
    void closePanel();
    staff::Tool panelTool() const;
    // The currency the edited tool's price is in: its own, or today's for a new one.
    int priceCurrency() const;

    store::Database& db_;
    int currency_; // the national currency, read when the window opens
    // The tool open in the panel: id 0 for a new one.
    std::optional<staff::Tool> edited_;

    QWidget* pTop_;
    QStandardItemModel* model_;
    QTableView* grid_;
    QFrame* pEdit_;
    QLineEdit* dbUred_;
    QLineEdit* dbOpis_;
    QLineEdit* dbSN_;
    QLineEdit* dbPrice_;
    QLabel* priceLabel_;
    ui::OptionalDateEdit* dbDate_;
    QComboBox* dbActive_;
    QComboBox* cmbClerks_;
    QPushButton* btnRec_;
    QPushButton* btnCancel_;
    QPushButton* btnAdd_;
};
