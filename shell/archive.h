#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>

class QSettings;

// Archives of the workshop's data: one zip file (extension "bkz") with the database and the
// document templates beside it, stored without folders so that any unzip tool reads it and a
// restore on another computer puts every file beside that computer's database.
namespace shell {

namespace keys {
// The folder of the last manual archive, where the automatic archive is written too.
inline const QString archiveDir = QStringLiteral("Archive dir");
} // namespace keys

inline const QString kArchiveExtension = QStringLiteral("bkz");
inline const QString kArchiveFilter = QStringLiteral("Архив (*.bkz);;Всички файлове (*)");
inline const QString kAutoArchiveName = QStringLiteral("AutoArchive.bkz");
inline const QString kAutoArchiveBackupName = QStringLiteral("backup of AutoArchive.bkz");
// The comment every archive carries.
inline const QString kArchiveTitle = QStringLiteral("Service bases");

// Why an archive could not be written or restored, in words for the user.
class ArchiveError : public std::runtime_error {
public:
    enum class Kind {
        Failed,     // anything else; the text says what
        DiskFull,   // no room left where a file was being written
        InUse,      // another workstation holds the database
        NotArchive, // not a zip file, or a broken or incomplete one
        NoDatabase, // a zip without a database of this program
        Damaged,    // the database fails the engine's own check: nothing of it is archived
        Newer,      // the database was written by a newer version of the program
    };
    ArchiveError(Kind kind, const QString& text)
        : std::runtime_error(text.toStdString()), kind_(kind), text_(text) {}
    Kind kind() const { return kind_; }
    const QString& text() const { return text_; }

private:
    Kind kind_;
    QString text_;
};

// "2024-03-05": the name proposed for a manual archive made on that day.
QString proposedArchiveName(const QDate& date);

// The files an archive of this database holds, in this order: the database file, then each
// template of the program that lies beside it.
QStringList archivedFiles(const QString& databaseFile);

// The archive folder ("Archive dir"); when the value is missing it is written first, as the
// program's data folder (where the database folder lies by default).
QString archiveFolder(QSettings& reg);

// One file of an archive being written or read, and how much of it is done (0..100).
using FileProgress = std::function<void(const QString& fileName, int percent)>;

struct ArchiveSummary {
    int files = 0;
    qint64 originalBytes = 0;
    qint64 archiveBytes = 0;
    // How much smaller the archive is than its files, as a whole percentage.
    int compressionPercent() const;
};

// Writes the archive `target` of the database file and its templates. The database goes in as
// a consistent snapshot taken while it stays open (for this program and for others), and only
// when the snapshot passes SQLite's own check. Everything is staged in a hidden folder beside
// the target, never in the temporary folder; the archive is read back, flushed to disk and
// only then renamed over an existing file of that name. On any failure no new file is left
// behind, the target is as it was and ArchiveError says why.
ArchiveSummary writeArchive(const QString& databaseFile, const QString& target,
                            const FileProgress& progress = {});

// The automatic archive: "AutoArchive.bkz" in the folder, the previous one kept as
// "backup of AutoArchive.bkz" (replacing an older copy). A database that fails its check
// replaces neither.
ArchiveSummary writeAutomaticArchive(const QString& databaseFile, const QString& folder,
                                     const FileProgress& progress = {});

// A file that went into an archive and the name it has there.
struct ArchivedFile {
    QString path;
    QString name;
};

// Reads the archive back as a restore would: it holds exactly these files, each opens, reads
// to its end with the checksum stored for it and equals the file it was made of. Throws
// ArchiveError naming the first that does not.
void verifyArchive(const QString& archive, const QList<ArchivedFile>& files);

// Removes from the folder what an archive or a restore that was killed left behind (their
// hidden staging folders, often hundreds of megabytes); one still at work on this or another
// computer is left alone. Returns how many were removed.
int removeArchiveLeftovers(const QString& folder);

class StagingFolder;

// An archive unpacked into a temporary folder beside the database it is to replace, its
// database checked: a sound database of this program.
class UnpackedArchive {
public:
    UnpackedArchive(UnpackedArchive&&) noexcept;
    UnpackedArchive& operator=(UnpackedArchive&&) noexcept;
    ~UnpackedArchive();

    QString databaseFile() const;  // in the temporary folder
    QStringList templates() const; // file names, each in the temporary folder
    QString filePath(const QString& name) const;

private:
    friend UnpackedArchive unpackArchive(const QString&, const QString&, const FileProgress&);
    UnpackedArchive();
    std::unique_ptr<StagingFolder> dir_;
    QString databaseName_;
    QStringList templates_;
};

// Reads the archive and checks it before anything of the current data is touched: it must be
// a readable zip that holds a database of this program (a ".mdz" file, the one named like the
// current database preferred) which passes the engine's own check and was not written by a
// newer version of the program. Templates of the program in it come along; other files are
// ignored. Everything is flushed to disk before it is put in place. The marks of windows open when
// it was written are taken out of the unpacked database (see shell/open_windows.h). Throws
// ArchiveError.
UnpackedArchive unpackArchive(const QString& archive, const QString& databaseFile,
                              const FileProgress& progress = {});

// What a restore moved out of the way: the previous database and the templates the archive
// replaced, in a new folder beside the database.
struct SetAside {
    QString folder;
    QStringList names;    // moved into the folder
    QStringList restored; // put in place from the archive
};

// Puts the unpacked database in place of `databaseFile` (whatever the name it had in the
// archive) and its templates beside it. The current files are not deleted but moved into a
// new folder "Преди възстановяване <date and time>" beside the database. The database file must
// not be open. On failure everything is as before and ArchiveError says why.
SetAside putInPlace(const UnpackedArchive& unpacked, const QString& databaseFile);

// Undoes putInPlace: the restored files go, the set-aside ones come back.
void takeBack(const SetAside& aside, const QString& databaseFile);

} // namespace shell
