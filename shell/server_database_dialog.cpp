/*
 * TfrmServerDatabase asks for a PostgreSQL server location and whether to remember its password,
 * prefilled from the current location when there is one. Its Connect button first checks that the
 * host, database and user are filled in, then opens a trial connection. It accepts only when that
 * connection succeeds. Otherwise it shows the error and stays open. location() and
 * rememberPassword() return what was typed.
 */
#include "shell/server_database_dialog.h"

#include "store/database.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TfrmServerDatabase::TfrmServerDatabase(const std::optional<store::ServerLocation>& current,
                                       QWidget* parent)
    : QDialog(parent), eHost_(ui::namedEdit(this, "eHost")), ePort_(new QSpinBox(this)),
      eBase_(ui::namedEdit(this, "eBase")), eUser_(ui::namedEdit(this, "eUser")),
      ePassword_(ui::namedEdit(this, "ePassword")),
      chkRemember_(new QCheckBox(QStringLiteral("Запомни паролата на този компютър"), this)) {
    setWindowTitle(QStringLiteral("База данни на сървър PostgreSQL"));
    ePort_->setObjectName(QStringLiteral("ePort"));
    // Out-of-range ports are clamped by QSpinBox: setValue(0) shows 1.
    ePort_->setRange(1, 65535);
    ePassword_->setEchoMode(QLineEdit::Password);
    chkRemember_->setObjectName(QStringLiteral("chkRemember"));
    // With no current location, the fields show a default-constructed ServerLocation.
    const store::ServerLocation shown = current.value_or(store::ServerLocation{});
    // The password field is never prefilled; only the host, port, database and user are shown.
    eHost_->setText(shown.host);
    ePort_->setValue(shown.port);
    eBase_->setText(shown.database);
    eUser_->setText(shown.user);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Сървър:"), eHost_);
    form->addRow(QStringLiteral("Порт:"), ePort_);
    form->addRow(QStringLiteral("База данни:"), eBase_);
    form->addRow(QStringLiteral("Потребител:"), eUser_);
    form->addRow(QStringLiteral("Парола:"), ePassword_);
    form->addRow(QString(), chkRemember_);
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = ui::namedButton(this, "btnOk", QStringLiteral("Свързване"));
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(ui::namedButton(this, "btnCancel", QStringLiteral("Отказ")),
                       QDialogButtonBox::RejectRole);
    // The OK button is connected directly to tryAndAccept rather than to the box's accepted
    // signal, so accepting always passes the checks.
    connect(ok, &QPushButton::clicked, this, &TfrmServerDatabase::tryAndAccept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

store::ServerLocation TfrmServerDatabase::location() const {
    store::ServerLocation l;
    l.host = eHost_->text().trimmed();
    l.port = ePort_->value();
    l.database = eBase_->text().trimmed();
    l.user = eUser_->text().trimmed();
    // Unlike the other texts, the password is not trimmed, so blanks in it are kept.
    l.password = ePassword_->text();
    return l;
}

bool TfrmServerDatabase::rememberPassword() const {
    return chkRemember_->isChecked();
}

void TfrmServerDatabase::tryAndAccept() {
    const store::ServerLocation l = location();
    // The port needs no check here, because the spin box allows only 1 to 65535.
    if (l.host.isEmpty() || l.database.isEmpty() || l.user.isEmpty()) {
        ui::error(this, QStringLiteral("Попълнете сървъра, базата данни и потребителя!"));
        return;
    }
    try {
        store::Database::openServer(l); // closes again at once
    } catch (const store::DbError& e) {
        // The database's own message is appended after a line break.
        ui::error(this, QStringLiteral("Няма връзка с базата данни:\n") + e.message());
        return;
    }
    accept();
}
