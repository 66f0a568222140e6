#pragma once

#include "store/server_location.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QSpinBox;

// Where the database on a PostgreSQL server is: server, port, database, user and password, and
// whether this computer keeps the password. The connection is tried before the dialog closes.
class TfrmServerDatabase : public QDialog {
    Q_OBJECT
public:
    explicit TfrmServerDatabase(const std::optional<store::ServerLocation>& current,
                                QWidget* parent = nullptr);

    // With the password typed.
    store::ServerLocation location() const;
    bool rememberPassword() const;

private:
    void tryAndAccept();

    QLineEdit* eHost_;
    QSpinBox* ePort_;
    QLineEdit* eBase_;
    QLineEdit* eUser_;
    QLineEdit* ePassword_;
    QCheckBox* chkRemember_;
};
