/*
 * Finds the other workstations whose program mark in open_windows is still fresh, and turns them
 * into Bulgarian texts for the user. otherWorkstationsPresent is the one reader of the marks.
 * refusalWhileOthersPresent builds on it, and so does serverAdvice; the path overload of
 * serverAdvice first works out the file system of the database's folder. serverAdvice gathers its
 * reasons into one message and returns nothing for a database on a server.
 */
#include "shell/workstation_presence.h"

#include "shell/open_windows.h"
#include "store/database.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QStringList>

namespace shell {

QList<PresentWorkstation> otherWorkstationsPresent(store::Database& db, const QString& station,
                                                   const QDateTime& now) {
    QList<PresentWorkstation> present;
    // Each mark found elsewhere becomes one entry, with its fields copied in the order
    // PresentWorkstation declares them, and the order windowOpenElsewhere returns them in is kept.
    for (const OpenWindow& mark : windowOpenElsewhere(db, kProgramWindow, station, now))
        present.append({mark.station, mark.stationName, mark.since, mark.seen});
    return present;
}

namespace {

QString nameOf(const PresentWorkstation& other) {
    // A workstation with no recorded name is shown by its station key instead.
    return other.stationName.isEmpty() ? other.station : other.stationName;
}

} // namespace

std::optional<QString> refusalWhileOthersPresent(store::Database& db, const QString& station,
                                                 const QString& what) {
    const QList<PresentWorkstation> present = otherWorkstationsPresent(db, station);
    if (present.isEmpty())
        return std::nullopt;
    QStringList names;
    for (const PresentWorkstation& other : present) {
        names.append(
            QStringLiteral("„%1“ (от %2)")
                .arg(nameOf(other), other.since.toString(QStringLiteral("dd.MM.yyyy HH:mm"))));
    }
    // One workstation gets the singular wording; several get the plural, with their names joined
    // by commas.
    const QString where =
        present.size() == 1
            ? QStringLiteral("работно място %1").arg(names.first())
            : QStringLiteral("работни места %1").arg(names.join(QStringLiteral(", ")));
    // The expiry is given in whole minutes, because integer division drops any leftover seconds.
    return QStringLiteral("%1 не може да започне: програмата работи на %2 с тази база данни. "
                          "Затворете програмата там и опитайте отново. Ако тя е спряла аварийно, "
                          "опитайте отново след %3 минути.")
        .arg(what, where, QString::number(kMarkStaleSeconds / 60));
}

bool isNetworkFileSystem(const QByteArray& type) {
    static const QList<QByteArray> kNetwork = {
        "smb",          "nfs",        "nfs4",       "cifs",
        "smb3",         "smbfs",      "smb2",       "ncpfs",
        "afs",          "9p",         "ceph",       "glusterfs",
        "davfs",        "fuse.sshfs", "fuse.davfs", "fuse.gvfsd-fuse",
        "fuse.smbnetfs"};
    // The type is lowercased first, so a type reported in capitals still matches the list.
    return kNetwork.contains(type.toLower());
}

std::optional<QString> serverAdvice(store::Database& db, const QString& station,
                                    const QByteArray& fileSystemType) {
    // A server database returns here, before the presence query runs.
    if (db.isOnServer())
        return std::nullopt;
    QStringList reasons;
    if (isNetworkFileSystem(fileSystemType))
        reasons << QStringLiteral("Базата данни е файл в мрежова папка (%1).")
                       .arg(QString::fromLatin1(fileSystemType));
    const QList<PresentWorkstation> others = otherWorkstationsPresent(db, station);
    if (!others.isEmpty()) {
        QStringList names;
        for (const PresentWorkstation& other : others)
            names << QStringLiteral("„%1“").arg(nameOf(other));
        reasons << QStringLiteral("С този файл на базата данни работят и други компютри: %1.")
                       .arg(names.join(QStringLiteral(", ")));
    }
    if (reasons.isEmpty())
        return std::nullopt;
    // The reasons keep the order they were found in, network share before other computers, and the
    // shared advice follows them.
    return reasons.join(QLatin1Char(' ')) +
           QStringLiteral(" Файлът е за един компютър: в мрежова папка може да се повреди, а "
                          "когато с него работят няколко компютъра, операциите чакат една друга и "
                          "понякога не дочакват реда си. За няколко работни места преминете към "
                          "сървър PostgreSQL (Настройки → Общи настройки → База данни → "
                          "Сървър...).");
}

std::optional<QString> serverAdvice(store::Database& db, const QString& station) {
    const QString path = db.filePath();
    // A path that starts with two slashes or two backslashes is a network name and is taken as smb
    // without asking the storage layer. An empty path leaves the type empty, which no entry of the
    // network list matches.
    QByteArray type;
    // A share opened by its network name ("\\server\share" on Windows) is one whatever
    // the system calls it.
    if (path.startsWith(QLatin1String("//")) || path.startsWith(QLatin1String("\\\\")))
        type = "smb";
    else if (!path.isEmpty())
        type = QStorageInfo(QFileInfo(path).absolutePath()).fileSystemType();
    return serverAdvice(db, station, type);
}

} // namespace shell
