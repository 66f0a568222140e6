/*
 * Declares TfrmMyInfo, the own-data dialog. It reads and writes through the Database it is given,
 * which it keeps by reference. edited_ records user edits that are not yet saved; together with
 * setCancelEnabled, it decides whether reject() may close the dialog.
 */
#pragma once

#include "shell/own_data.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace store {
class Database;
}

// The own-data dialog. With its cancel button disabled (the first start) it can be left only
// by a valid save.
class TfrmMyInfo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMyInfo(store::Database& db, QWidget* parent = nullptr);

    void setCancelEnabled(bool enabled);

public Q_SLOTS:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* addEdit(const char* objectName);
    QLineEdit* editOf(shell::OwnDataField field) const;
    shell::OwnData typed() const;
    void display(const shell::OwnData& data);
    void save();
    void cancel();

    // Held by reference, so the Database must outlive the dialog.
    store::Database& db_;
    QLineEdit* eName_ = nullptr;
    QLineEdit* eNDR_ = nullptr;
    QLineEdit* eBul_ = nullptr;
    QLineEdit* eAdres_ = nullptr;
    QLineEdit* eMol_ = nullptr;
    QLineEdit* eServName_ = nullptr;
    QLineEdit* eServAdres_ = nullptr;
    QLineEdit* eServPhones_ = nullptr;
    QCheckBox* chkDDS_ = nullptr;
    QPushButton* btnRec_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    // Set by the user's typing or toggling, cleared by display() and by a successful save.
    bool edited_ = false;
};
