#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace store {
class Database;
}

// The archive commands of the program: archive now, restore, the automatic archive when the
// program closes, and the restore offered after a failed start.
namespace shell {

// The program's database start on a file, run again after a restore without a new login;
// true when the program now works on that file.
using DatabaseRestart = std::function<bool(const QString& path)>;

// "Archive now": a save dialog in the archive folder proposing today's date, the archive with
// its progress, and the result. True when an archive was written.
bool archiveNow(QWidget* parent, store::Database& db);

// The archive taken before an operation that changes much at once: written without a question
// into the archive folder as `<name>.bkz`, with its progress. On a server, whose archives are
// the server's own, the user confirms that the server has one. Returns the archive's path (empty
// on a server), or nothing when there is none (the reason has been shown).
std::optional<QString> archiveBeforeChange(QWidget* parent, store::Database& db,
                                           const QString& name);

enum class RestoreResult {
    NotRestored,  // cancelled or refused; the program works on the database it had
    Restored,     // the program works on the restored database
    DatabaseLost, // neither the restored nor the previous database would open again
};

// Restore from an archive: asks first, checks the archive, sets the current database and
// templates aside beside it, puts those of the archive in place and runs the database start
// again through `restart`. Refused while the program runs on another workstation than
// `station` with this database: the file would change under it.
RestoreResult restoreFromArchive(QWidget* parent, store::Database& db, const QString& station,
                                 const DatabaseRestart& restart);

// The setting "AutoArchive" of this user.
bool autoArchiveOn();
// The automatic archive at closing; a failure is reported and the closing goes on. True when
// an archive was written.
bool archiveAtClosing(QWidget* parent, store::Database& db);

// The restore offered when the database would not open at the start: the archive replaces the
// database file (the current one set aside) without opening it; the user starts the program
// again. True when restored.
bool restoreAfterFailedStart(QWidget* parent, const QString& databaseFile);

} // namespace shell
