#pragma once

#include "invoicing/client_firms.h"

#include <QDialog>
#include <optional>

class QComboBox;

namespace store {
class Database;
}

// Picks one client firm from the register; the register itself can be opened from here to add
// or correct a client on the spot.
class TfrmIzbFirm : public QDialog {
    Q_OBJECT
public:
    explicit TfrmIzbFirm(store::Database& db, QWidget* parent = nullptr);

    // Selects the firm of this name; an unknown name leaves the selection as it is.
    void preselect(const QString& name);
    // The client name typed in the calling window: preselected, and when the register is opened
    // from here, its firm is shown there or a new firm of that name is started.
    void setTypedName(const QString& name);
    // The firm the calling window holds: selected, and opened for editing when the register is
    // opened from here.
    void setHeldFirm(qint64 id);
    // The firm selected when the dialog was confirmed.
    std::optional<invoicing::ClientFirm> chosenFirm() const;

public Q_SLOTS:
    void openRegister();

private:
    void fillList();
    void selectId(qint64 id);

    store::Database& db_;
    QComboBox* listFirms_;
    QString typedName_;
    std::optional<qint64> heldFirm_;
};
