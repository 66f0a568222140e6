#include "shell/session.h"

#include "shell/user_settings.h"
#include "store/database.h"
#include "store/rights.h"
#include "store/transaction.h"

#include <QStringList>
#include <QUuid>

namespace shell {

namespace {

// The program's own namespace for the keys made of the machine's id: the id itself is kept
// private, as the system asks of programs that use it.
const QUuid kKeyNamespace(QStringLiteral("{6b1f0c52-9a43-4e0f-b3f7-5c2d8e41a7d9}"));
// The databases (their locations) into which the lines of the key the per-user values held
// before have been moved.
const QString kKeyMovedIn = QStringLiteral("Workstation moved in");

QString storedKey(QSettings& settings) {
    QString key = settings.value(keys::workstation).toString();
    if (key.isEmpty()) {
        key = QUuid::createUuid().toString(QUuid::WithoutBraces);
        settings.setValue(keys::workstation, key);
        settings.sync();
    }
    return key;
}

} // namespace

Session::Session(LoggedInUser user, QString workstationKey, BusinessSettings settings)
    : user_(std::move(user)), workstationKey_(std::move(workstationKey)),
      settings_(std::move(settings)) {}

bool Session::holdsRight(store::Right right) const {
    return store::holdsRight(user_.rights, right);
}

QString workstationKey(QSettings& settings, const QByteArray& machineId) {
    if (machineId.isEmpty())
        return storedKey(settings);
    return QUuid::createUuidV5(kKeyNamespace, machineId).toString(QUuid::WithoutBraces);
}

QString takeWorkstationKey(store::Database& db, QSettings& settings, const QByteArray& machineId) {
    const QString key = workstationKey(settings, machineId);
    const QString earlier = settings.value(keys::workstation).toString();
    QStringList movedIn = settings.value(kKeyMovedIn).toStringList();
    if (earlier.isEmpty() || earlier == key || movedIn.contains(db.location()))
        return key;
    try {
        store::Transaction tx(db);
        db.exec(QStringLiteral("UPDATE tmpSales SET station = :key WHERE station = :earlier"),
                {{QStringLiteral("key"), key}, {QStringLiteral("earlier"), earlier}});
        tx.commit();
    } catch (const store::DbError&) {
        // Moved at the next start; the receipt waits until then.
        return key;
    }
    movedIn << db.location();
    settings.setValue(kKeyMovedIn, movedIn);
    settings.sync();
    return key;
}

} // namespace shell
