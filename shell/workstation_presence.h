#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace store {
class Database;
}

// Which other workstations are running the program on this database. Every running workstation
// keeps one mark in open_windows, under kProgramWindow, from login to exit; the main window
// refreshes it like any open window's mark, and a mark not refreshed within kMarkStaleSeconds is
// a leftover of a program that stopped without exit and counts for nothing.
namespace shell {

// The mark of the running program itself.
inline const QString kProgramWindow = QStringLiteral("program");

// Another workstation running the program on this database, seen within the expiry.
struct PresentWorkstation {
    QString station;
    QString stationName;
    QDateTime since;
    QDateTime seenAt;
};

// Every workstation but `station` whose marker was refreshed within kMarkStaleSeconds of now,
// the earliest first.
QList<PresentWorkstation>
otherWorkstationsPresent(store::Database& db, const QString& station,
                         const QDateTime& now = QDateTime::currentDateTime());

// The Bulgarian refusal naming them ("... работи на работно място „X“ ..."), or nothing when none
// is present. `what` is the operation, e.g. "Възстановяването" or "Изчистването на данни".
std::optional<QString> refusalWhileOthersPresent(store::Database& db, const QString& station,
                                                 const QString& what);

// A file system of a network share, as the system names it (QStorageInfo::fileSystemType()).
bool isNetworkFileSystem(const QByteArray& type);

// Why this database would be better kept on a PostgreSQL server, or nothing: it is a file on a
// network share (`fileSystemType` is that of the file's folder), or a file that other
// workstations than `station` run the program on too. A database on a server needs no advice.
std::optional<QString> serverAdvice(store::Database& db, const QString& station,
                                    const QByteArray& fileSystemType);
// The same, for the file system the database's file lies on.
std::optional<QString> serverAdvice(store::Database& db, const QString& station);

} // namespace shell
