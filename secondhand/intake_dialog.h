#pragma once

#include "secondhand/consignment.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace shell {
class Session;
}
namespace store {
class Database;
}

// Taking articles in from one owner under a new consignment contract: the owner's data, the
// articles with the price the owner receives and the sale price, paid at once or later, and
// the contract printed when asked.
class TfrmGet : public QDialog {
    Q_OBJECT
public:
    TfrmGet(store::Database& db, shell::Session& session, QWidget* parent = nullptr);

    // What was stored when the dialog was confirmed.
    const std::optional<secondhand::IntakeResult>& result() const { return result_; }
    int lineCount() const { return int(lines_.size()); }
    bool linePanelShown() const;

public Q_SLOTS:
    void addLine();         // lbAdd1, Ins
    void editOrAddLine();   // lbAdd
    void deleteLine();      // lbDel
    void saveLine();        // btnRec
    void discardLine();     // btnNo
    void accept() override; // btnOk
    void reject() override; // btnCancel, Esc, closing

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void openLinePanel(std::optional<int> line);
    void closeLinePanel();
    void showLines();
    std::optional<int> focusedLine() const;

    store::Database& db_;
    shell::Session& session_;
    int currency_; // the national currency, read when the window opens
    QList<secondhand::IntakeLine> lines_;
    std::optional<int> editing_; // the line in the panel; none for a new one
    std::optional<secondhand::IntakeResult> result_;
    qint64 shownNumber_ = 0;

    QWidget* pMain_;
    QLineEdit* eNames_;
    QLineEdit* eAdres_;
    QLineEdit* eEGN_;
    QLineEdit* eLK_;
    QLineEdit* eDogNo_;
    QStandardItemModel* mSet_;
    QTableView* grMem_;
    QLineEdit* eGetSum_;
    QLineEdit* eSaleSum_;
    QPushButton* lbAdd_;
    QPushButton* lbAdd1_;
    QPushButton* lbDel_;
    QCheckBox* chkPay_;
    QCheckBox* chkPrn_;
    QPushButton* btnOk_;
    QPushButton* btnCancel_;
    QFrame* addSet_;
    QLineEdit* eArt_;
    QLineEdit* eArtNote_;
    QLineEdit* eGetPrice_;
    QLineEdit* eSalePrice_;
    QPushButton* btnRec_;
    QPushButton* btnNo_;
};
