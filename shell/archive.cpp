/*
 * Archives a database file and the template files beside it into a zip file, and restores them
 * from one. Writing goes through a staging folder beside the target: a snapshot of the database is
 * checked, compressed with the templates through FileSource, read back and compared by
 * verifyArchive, flushed, and only then renamed into place. Restoring comes in two steps:
 * unpackArchive extracts into a staging folder next to the database and checks the result, and
 * putInPlace then swaps the files by renaming, keeping the replaced ones in a set-aside folder
 * that takeBack can return. Every failure is thrown as an ArchiveError whose Kind tells the caller
 * what went wrong.
 */
#include "shell/archive.h"

#include "shell/document_templates.h"
#include "store/database.h"
#include "store/program_version.h"
#include "store/schema.h"
#include "store/snapshot.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <unistd.h>
#include <zip.h>

namespace shell {

namespace {

using Kind = ArchiveError::Kind;

// Fast deflate: the database is hundreds of megabytes on a busy workshop computer, and the
// stronger levels save a tenth of the size for twice the time.
constexpr zip_uint32_t kCompressionLevel = 1;
// Of the database's progress, the share of taking the snapshot; compressing it is the rest.
constexpr int kSnapshotShare = 20;
// One mebibyte: the size of each read when extracting an entry, and of each side of the comparison
// in verifyArchive.
constexpr qint64 kReadBlock = 1 << 20;

const QString kDiskFullText = QStringLiteral("Няма достатъчно място на диска.");
const QString kNotArchiveText =
    QStringLiteral("Файлът не е архив на програмата или е повреден (непълен).");
const QString kBrokenArchiveText = QStringLiteral("Архивът е повреден или непълен.");
const QString kNoDatabaseText = QStringLiteral("Архивът не съдържа база данни на програмата.");

// The hidden folders the archive and the restore stage their files in, and the lock inside
// that tells whether their program still works in them.
const QString kArchiveStaging = QStringLiteral(".archive-");
// removeArchiveLeftovers finds staging folders of both kinds by these prefixes followed by '*'.
const QString kRestoreStaging = QStringLiteral(".restore-");
const QString kStagingLock = QStringLiteral(".in-use.lock");
// A lock of another computer cannot be asked whether its program still runs: it counts as
// left behind once it is this old, far beyond the longest archive or restore.
constexpr int kForeignLockHours = 24;
// A staging folder without a lock (an earlier version of the program kept none) counts as
// left behind once nothing in it has changed for this long.
constexpr int kUnlockedQuietMinutes = 10;

// Any of these counts as a full disk: no space left, a file grown past the size the file system
// allows, and an exhausted quota where the platform defines one.
bool isDiskFull(int systemError) {
    return systemError == ENOSPC || systemError == EFBIG
#ifdef EDQUOT
           || systemError == EDQUOT
#endif
        ;
}

// libzip's text for the error, converted from the local 8-bit encoding.
QString zipErrorText(zip_error_t* error) {
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

// Says which folder is full: a small temporary folder, a full USB stick and a full data disk
// want different things of the user.
ArchiveError diskFullIn(const QString& folder) {
    return ArchiveError(Kind::DiskFull,
                        kDiskFullText +
                            QStringLiteral("\nПапката \"%1\" няма достатъчно свободно място. "
                                           "Освободете място там или изберете друга папка.")
                                .arg(QDir::toNativeSeparators(folder)));
}

// Only system-type errors carry an errno. A disk-full errno becomes DiskFull naming the folder,
// and anything else becomes Failed, giving what failed and libzip's text.
ArchiveError zipFailure(zip_error_t* error, const QString& what, const QString& folder) {
    if (zip_error_system_type(error) == ZIP_ET_SYS && isDiskFull(zip_error_code_system(error)))
        return diskFullIn(folder);
    return ArchiveError(Kind::Failed, what + QStringLiteral("\n") + zipErrorText(error));
}

// Flushes what was written of a file, or the names in a folder, to the disk, so that a power
// cut right after a rename finds the new file whole rather than empty.
bool syncToDisk(const QString& path) {
    // A read-only descriptor is enough for fsync. Opening a folder this way syncs its entries,
    // which is what makes a rename durable. Returns false when either the open or the fsync fails.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// The name a file is stored under and the percentages of its progress that reading it covers.
struct Entry {
    QString path;
    QString name;
    // The percentage reached before reading starts. The snapshot gets kSnapshotShare, because
    // taking it already covered 0 to 20; other files get 0.
    int fromPercent = 0;
    // Becomes the entry's time in the archive, so a snapshot carries the live database's time
    // rather than the time its copy was made.
    QDateTime modified;
};

// A file read into the archive, telling how far the reading has come; libzip compresses what
// it reads, so this is the progress of the compression.
class FileSource {
public:
    // The size is read once, here, for the STAT answer and for the progress arithmetic.
    FileSource(const Entry& entry, const FileProgress& progress)
        : entry_(entry), progress_(progress), file_(entry.path) {
        zip_error_init(&error_);
        size_ = QFileInfo(entry.path).size();
    }
    ~FileSource() { zip_error_fini(&error_); }

    // libzip hands back the state pointer given to zip_source_function_create; this forwards each
    // command to that object.
    static zip_int64_t callback(void* state, void* data, zip_uint64_t length,
                                zip_source_cmd_t command) {
        return static_cast<FileSource*>(state)->handle(data, length, command);
    }

private:
    // Errors are kept in error_ and handed to libzip when it asks with ZIP_SOURCE_ERROR. OPEN
    // resets done_, so a source that is opened again reports from its starting percentage.
    zip_int64_t handle(void* data, zip_uint64_t length, zip_source_cmd_t command) {
        switch (command) {
        case ZIP_SOURCE_OPEN:
            if (!file_.open(QIODevice::ReadOnly)) {
                zip_error_set(&error_, ZIP_ER_OPEN, ENOENT);
                return -1;
            }
            done_ = 0;
            report();
            return 0;
        case ZIP_SOURCE_READ: {
            // Returns 0 at the end of the file, which tells libzip that the data is complete.
            const qint64 read = file_.read(static_cast<char*>(data), qint64(length));
            if (read < 0) {
                zip_error_set(&error_, ZIP_ER_READ, EIO);
                return -1;
            }
            done_ += read;
            report();
            return read;
        }
        case ZIP_SOURCE_CLOSE:
            file_.close();
            return 0;
        case ZIP_SOURCE_STAT: {
            // The macro checks that libzip passed room for a zip_stat_t, and sets error_ when it
            // did not.
            auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &error_);
            if (!stat)
                return -1;
            zip_stat_init(stat);
            stat->size = zip_uint64_t(size_);
            stat->mtime = time_t(entry_.modified.toSecsSinceEpoch());
            // Size and time are declared before any reading; the time is the original's, taken
            // from entry_.modified.
            stat->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&error_, data, length);
        case ZIP_SOURCE_FREE:
            // Once the source has been created, libzip owns this object and frees it through this
            // command.
            delete this;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            // Lists exactly the commands handled above; any other command reaches the default case
            // and fails with ZIP_ER_OPNOTSUPP.
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ,
                                                  ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    // Maps bytes read onto fromPercent..100. For example, fromPercent 20, size 1000 and done 500
    // give 20 + 500 * 80 / 1000 = 60. An empty file reports 100 at once. The callback is called
    // only when the integer percentage changes.
    void report() {
        if (!progress_)
            return;
        const int span = 100 - entry_.fromPercent;
        const int percent = entry_.fromPercent + (size_ > 0 ? int(done_ * span / size_) : span);
        if (percent != lastPercent_) {
            lastPercent_ = percent;
            progress_(entry_.name, percent);
        }
    }

    Entry entry_;
    // A reference: the FileProgress passed to writeZip must outlive zip_close, because that is
    // when libzip reads through this source.
    const FileProgress& progress_;
    QFile file_;
    zip_error_t error_;
    qint64 size_ = 0;
    qint64 done_ = 0;
    // Starts at -1, so the first report always reaches the callback.
    int lastPercent_ = -1;
};

// Adds the entry to the archive; nothing is read until zip_close writes the archive. If creating
// the source fails, state is still owned here and is deleted. Once the source exists, it owns
// state, and zip_source_free on a failed zip_file_add releases both. ZIP_FL_OVERWRITE replaces an
// entry of the same name.
void addEntry(zip_t* archive, const Entry& entry, const FileProgress& progress,
              const QString& folder) {
    zip_error_t error;
    zip_error_init(&error);
    auto* state = new FileSource(entry, progress);
    zip_source_t* source = zip_source_function_create(&FileSource::callback, state, &error);
    if (!source) {
        delete state;
        // The failure's text is built before zip_error_fini releases the error it is read from.
        const ArchiveError failure = zipFailure(&error, entry.name, folder);
        zip_error_fini(&error);
        throw failure;
    }
    zip_error_fini(&error);
    const QByteArray name = entry.name.toUtf8();
    const zip_int64_t index =
        zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        zip_source_free(source);
        throw zipFailure(zip_get_error(archive), entry.name, folder);
    }
    if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, kCompressionLevel) !=
        0)
        throw zipFailure(zip_get_error(archive), entry.name, folder);
}

// Fails early, before the long snapshot, when the folder cannot take the archive.
void checkWritableFolder(const QString& folder) {
    // The probe file carries the process id, so two programs probing the same folder use different
    // names. It is created, closed and removed at once.
    const QFileInfo info(folder);
    if (!info.isDir())
        throw ArchiveError(
            Kind::Failed,
            QStringLiteral("Папката \"%1\" не съществува.").arg(QDir::toNativeSeparators(folder)));
    QFile probe(QDir(folder).filePath(
        QStringLiteral(".archive-probe-%1").arg(QCoreApplication::applicationPid())));
    if (!probe.open(QIODevice::WriteOnly))
        throw ArchiveError(Kind::Failed, QStringLiteral("В папката \"%1\" не може да се пише.")
                                             .arg(QDir::toNativeSeparators(folder)));
    probe.close();
    probe.remove();
}

} // namespace

// A hidden folder beside where the files end up, for what is written before it is put in
// place: a rename within one disk puts it there at once, and only that disk needs the room.
// The lock inside tells a later start whether the program that made it still works in it.
class StagingFolder {
public:
    // QTemporaryDir replaces the XXXXXX with random characters, creates the folder, and removes it
    // with its contents when destroyed. isValid needs both the folder and the lock inside it.
    StagingFolder(const QString& folder, const QString& prefix)
        : folder_(folder), dir_(QDir(folder).filePath(prefix + QStringLiteral("XXXXXX"))) {
        if (!dir_.isValid())
            return;
        lock_.emplace(dir_.filePath(kStagingLock));
        locked_ = lock_->tryLock();
    }
    bool isValid() const { return dir_.isValid() && locked_; }
    // The folder the staging folder sits in; disk-full messages name it.
    QString folder() const { return folder_; }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

private:
    QString folder_;
    // Declared before lock_, so it is destroyed after it: the lock is released before the folder
    // and its contents are removed.
    QTemporaryDir dir_;
    std::optional<QLockFile> lock_; // let go of before the folder is removed
    bool locked_ = false;
};

namespace {

// Canonical paths resolve links and "..", but only for files that exist. A target that is not yet
// written is compared by absolute path.
bool samePath(const QString& a, const QString& b) {
    const QFileInfo left(a);
    const QFileInfo right(b);
    if (left.exists() && right.exists())
        return left.canonicalFilePath() == right.canonicalFilePath();
    return left.absoluteFilePath() == right.absoluteFilePath();
}

// The copy keeps the database's file name inside the staging folder. Progress runs from 0 to
// kSnapshotShare: 50 of 100 bytes copied report 10.
QString snapshotOf(const QString& databaseFile, const StagingFolder& staging,
                   const FileProgress& progress) {
    const QString name = QFileInfo(databaseFile).fileName();
    const QString copy = staging.filePath(name);
    try {
        store::snapshotDatabase(databaseFile, copy, [&](qint64 done, qint64 total) {
            if (progress && total > 0)
                progress(name, int(done * kSnapshotShare / total));
        });
    } catch (const store::CopyError& e) {
        if (e.diskFull())
            throw diskFullIn(staging.folder());
        // A copy error whose message mentions "locked" becomes InUse, so the caller can tell a
        // busy database apart from other failures.
        if (e.message().contains(QLatin1String("locked")))
            throw ArchiveError(Kind::InUse, e.message());
        throw ArchiveError(Kind::Failed, e.message());
    }
    return copy;
}

// A database that fails the check is never archived: the archive would be taken for a good
// one and replace the last that is.
void checkSnapshot(const QString& snapshot) {
    // A DbError thrown by the check itself counts as a problem too, so a database that cannot even
    // be checked is never archived.
    QString problem;
    try {
        problem = store::quickCheckProblem(snapshot);
    } catch (const store::DbError& e) {
        problem = e.message();
    }
    if (problem.isEmpty())
        return;
    throw ArchiveError(
        Kind::Damaged,
        QStringLiteral("Базата данни е повредена и не е архивирана. Проверката на SQLite "
                       "намери:\n%1\n\nПредишните архиви са запазени непроменени; не ги "
                       "изтривайте. Възстановете последния добър архив (Архив → Възстановяване "
                       "от архив) или потърсете помощ, преди да продължите работа с тази база "
                       "данни.")
            .arg(problem));
}

// ZIP_TRUNCATE makes the archive start empty even when the target already exists. Any exception
// while adding entries discards the archive, so nothing is written.
void writeZip(const QString& target, const QList<Entry>& entries, const FileProgress& progress,
              const QString& folder) {
    int errorCode = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(target).constData(), ZIP_CREATE | ZIP_TRUNCATE, &errorCode);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, errorCode);
        const ArchiveError failure = zipFailure(&error, QDir::toNativeSeparators(target), folder);
        zip_error_fini(&error);
        throw failure;
    }
    try {
        const QByteArray title = kArchiveTitle.toUtf8();
        zip_set_archive_comment(archive, title.constData(), zip_uint16_t(title.size()));
        for (const Entry& entry : entries)
            addEntry(archive, entry, progress, folder);
    } catch (...) {
        zip_discard(archive);
        throw;
    }
    // The archive is written here; libzip removes its temporary file when the writing fails.
    if (zip_close(archive) != 0) {
        const ArchiveError failure =
            zipFailure(zip_get_error(archive), QDir::toNativeSeparators(target), folder);
        // A failed zip_close leaves the archive open, so it is still discarded here.
        zip_discard(archive);
        throw failure;
    }
}

// Hyphens separate the parts of the time as well as the date.
QString setAsideFolderName(const QDateTime& now) {
    return QStringLiteral("Преди възстановяване ") +
           now.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
}

// The error_code form never throws and turns every failure into false. On one file system the
// rename replaces an existing target in one step; across disks it fails, which is why the staging
// folders sit beside their targets.
bool moveFile(const QString& from, const QString& to) {
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(from).toStdString()),
                            std::filesystem::path(QFile::encodeName(to).toStdString()), error);
    return !error;
}

// Renames done so far, undone in reverse order when a later one fails.
class Moves {
public:
    // Only renames that succeed are recorded, so undo touches nothing that did not move.
    bool move(const QString& from, const QString& to) {
        if (!moveFile(from, to))
            return false;
        done_.append({from, to});
        return true;
    }
    // Reverse order matters when a path is used twice. The database is moved aside and then the
    // restored one is moved into its place, so the restored one must leave before the original
    // comes back.
    void undo() {
        for (auto it = done_.crbegin(); it != done_.crend(); ++it)
            moveFile(it->second, it->first);
        done_.clear();
    }

private:
    QList<std::pair<QString, QString>> done_;
};

// Backslashes count as separators as well: "data\\x.mdz" gives "x.mdz", and a folder entry "dir/"
// gives an empty name.
QString baseNameOf(const QString& stored) {
    QString name = stored;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return name.section(QLatin1Char('/'), -1);
}

struct ChosenEntry {
    zip_uint64_t index;
    QString name; // the name it gets beside the database
    // From the entry's stat, or 0 when libzip does not know it. It is used only for progress.
    qint64 size;
};

// Encryption or an unsupported compression gets libzip's text; any other failure to open the entry
// is reported as a broken archive. Output is unbuffered, so each write reports its own error.
// Progress stays below 100 during the loop: 100 is sent only after flush and fsync succeed, so it
// means the file is on disk.
void extractEntry(zip_t* archive, const ChosenEntry& entry, const QString& target,
                  const QString& folder, const FileProgress& progress) {
    zip_file_t* in = zip_fopen_index(archive, entry.index, 0);
    if (!in) {
        const int code = zip_error_code_zip(zip_get_error(archive));
        if (code == ZIP_ER_ENCRNOTSUPP || code == ZIP_ER_NOPASSWD || code == ZIP_ER_COMPNOTSUPP)
            throw ArchiveError(Kind::NotArchive, kNotArchiveText + QStringLiteral("\n") +
                                                     zipErrorText(zip_get_error(archive)));
        throw ArchiveError(Kind::NotArchive, kBrokenArchiveText);
    }
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        zip_fclose(in);
        throw ArchiveError(Kind::Failed, QStringLiteral("Файлът \"%1\" не може да бъде записан.")
                                             .arg(QDir::toNativeSeparators(target)));
    }
    QByteArray buffer(kReadBlock, Qt::Uninitialized);
    qint64 done = 0;
    int lastPercent = -1;
    for (;;) {
        const zip_int64_t read = zip_fread(in, buffer.data(), zip_uint64_t(buffer.size()));
        if (read < 0) {
            // A wrong checksum, broken compressed data or a missing end: the file was damaged
            // or cut short.
            zip_fclose(in);
            throw ArchiveError(Kind::NotArchive, kBrokenArchiveText);
        }
        if (read == 0)
            break;
        if (out.write(buffer.constData(), read) != read) {
            // errno is read right after the failed write, before zip_fclose can change it.
            const bool full = isDiskFull(errno) || out.error() == QFileDevice::ResourceError;
            zip_fclose(in);
            if (full)
                throw diskFullIn(folder);
            throw ArchiveError(Kind::Failed, out.errorString());
        }
        done += read;
        // An entry of unknown or zero size computes 100 at once, which the check below holds back
        // until the end.
        const int percent = entry.size > 0 ? int(done * 100 / entry.size) : 100;
        if (progress && percent != lastPercent && percent < 100) {
            lastPercent = percent;
            progress(entry.name, percent);
        }
    }
    zip_fclose(in);
    if (!out.flush() || ::fsync(out.handle()) != 0) {
        if (isDiskFull(errno))
            throw diskFullIn(folder);
        throw ArchiveError(Kind::Failed, out.errorString());
    }
    out.close();
    if (progress)
        progress(entry.name, 100);
}

// The database of the archive must be a sound database of this program.
void checkDatabase(const QString& file) {
    QString problem;
    std::optional<double> writtenBy;
    try {
        problem = store::quickCheckProblem(file);
        writtenBy = store::writtenByVersion(*store::Database::openFile(file));
    } catch (const store::DbError&) {
        throw ArchiveError(Kind::NoDatabase, kNoDatabaseText);
    }
    if (!problem.isEmpty())
        throw ArchiveError(Kind::NotArchive,
                           QStringLiteral("Базата данни в архива е повредена:\n") + problem);
    // What a newer version keeps there this one would not know to keep.
    if (writtenBy && *writtenBy > store::kProgramVersion)
        throw ArchiveError(
            Kind::Newer,
            QStringLiteral("Базата данни в архива е записана от версия %1 на програмата, а тази "
                           "програма е версия %2. Инсталирайте версия %1 или по-нова и "
                           "възстановете архива с нея.")
                .arg(store::versionText(*writtenBy), store::versionText(store::kProgramVersion)));
}

// A staging folder counts as left behind when its lock names a program that no longer runs
// (or, from another computer, one that is long gone), or, without a lock, when nothing in it
// has changed for a while.
bool leftBehind(const QString& staging) {
    // QLockFile::tryLock takes over a lock whose process no longer runs on this computer, or one
    // older than the stale time, set here to 24 hours. If it gets the lock, the folder is left
    // behind and the lock is released at once.
    const QString lockPath = QDir(staging).filePath(kStagingLock);
    if (QFileInfo::exists(lockPath)) {
        QLockFile lock(lockPath);
        lock.setStaleLockTime(kForeignLockHours * 3600 * 1000);
        if (!lock.tryLock())
            return false;
        lock.unlock();
        return true;
    }
    const QFileInfoList files = QDir(staging).entryInfoList(QDir::Files | QDir::Hidden);
    // An empty folder is judged by its own change time. For example, a last change 11 minutes ago
    // gives 660 seconds, more than 600, so the folder is left behind.
    QDateTime latest = files.isEmpty() ? QFileInfo(staging).lastModified() : QDateTime();
    for (const QFileInfo& file : files)
        latest = std::max(latest, file.lastModified());
    return latest.secsTo(QDateTime::currentDateTime()) > kUnlockedQuietMinutes * 60;
}

// The windows the workstations had open when the archive was written are not open on the
// restored database; their marks would stop work that needs them closed.
void forgetOpenWindows(const QString& file) {
    try {
        store::clearWorkstationState(*store::Database::openFile(file));
    } catch (const store::DbError& e) {
        throw ArchiveError(Kind::Failed, e.message());
    }
}

} // namespace

// The date alone, with no extension.
QString proposedArchiveName(const QDate& date) {
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// The database comes first, and writeArchive relies on that index; templates follow only when
// present beside it. The list is empty when the database file is missing.
QStringList archivedFiles(const QString& databaseFile) {
    QStringList files;
    if (!QFileInfo(databaseFile).isFile())
        return files;
    files << QFileInfo(databaseFile).absoluteFilePath();
    const QDir folder(QFileInfo(databaseFile).absolutePath());
    for (const QString& name : templateFileNames()) {
        if (QFileInfo(folder.filePath(name)).isFile())
            files << folder.filePath(name);
    }
    return files;
}

// The first call stores the application's data folder, created on the spot; later calls return
// whatever the settings hold.
QString archiveFolder(QSettings& reg) {
    if (!reg.contains(keys::archiveDir)) {
        const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QDir().mkpath(data);
        reg.setValue(keys::archiveDir, data);
    }
    return reg.value(keys::archiveDir).toString();
}

// For example, 1000 original bytes and 250 archived give 750 * 100 / 1000 = 75. No original bytes,
// or an archive that is not smaller, give 0.
int ArchiveSummary::compressionPercent() const {
    if (originalBytes <= 0)
        return 0;
    const qint64 saved = originalBytes - archiveBytes;
    return saved <= 0 ? 0 : int(saved * 100 / originalBytes);
}

// The order matters. Writing over an archived file is refused, and the writable check comes before
// the long snapshot. The snapshot is checked before anything is compressed. The staged zip is
// verified and flushed before it is renamed over the target. The staging folder and whatever is
// left in it are removed when this returns or throws.
ArchiveSummary writeArchive(const QString& databaseFile, const QString& target,
                            const FileProgress& progress) {
    const QStringList files = archivedFiles(databaseFile);
    if (files.isEmpty())
        throw ArchiveError(Kind::Failed, QStringLiteral("Файлът на базата данни не е намерен:\n") +
                                             QDir::toNativeSeparators(databaseFile));
    for (const QString& file : files) {
        // For example, choosing the database's own path as the target.
        if (samePath(file, target))
            throw ArchiveError(Kind::Failed,
                               QStringLiteral("Архивът не може да замени файла \"%1\", който се "
                                              "архивира. Изберете друго име.")
                                   .arg(QFileInfo(file).fileName()));
    }
    const QString folder = QFileInfo(target).absolutePath();
    checkWritableFolder(folder);

    const StagingFolder staging(folder, kArchiveStaging);
    if (!staging.isValid())
        throw ArchiveError(Kind::Failed, QStringLiteral("В папката \"%1\" не може да се пише.")
                                             .arg(QDir::toNativeSeparators(folder)));
    ArchiveSummary summary;
    QList<Entry> entries;
    const QString snapshot = snapshotOf(databaseFile, staging, progress);
    checkSnapshot(snapshot);
    entries.append({snapshot, QFileInfo(databaseFile).fileName(), kSnapshotShare,
                    QFileInfo(databaseFile).lastModified()});
    for (qsizetype i = 1; i < files.size(); ++i)
        entries.append({files.at(i), QFileInfo(files.at(i)).fileName(), 0,
                        QFileInfo(files.at(i)).lastModified()});
    QList<ArchivedFile> archived;
    for (const Entry& entry : entries) {
        // Counts the snapshot's size, which may differ from the live file's.
        summary.originalBytes += QFileInfo(entry.path).size();
        archived.append({entry.path, entry.name});
    }
    summary.files = int(entries.size());

    const QString written = staging.filePath(QFileInfo(target).fileName());
    writeZip(written, entries, progress, folder);
    // Compares against the staged snapshot and the template files, the same files that were
    // compressed.
    verifyArchive(written, archived);
    if (!syncToDisk(written))
        throw ArchiveError(Kind::Failed,
                           QStringLiteral("Архивът не може да бъде записан на диска в папката "
                                          "\"%1\".")
                               .arg(QDir::toNativeSeparators(folder)));
    // Measured before the rename, while the staged name still points to the file.
    summary.archiveBytes = QFileInfo(written).size();
    if (!moveFile(written, target))
        throw ArchiveError(Kind::Failed, QStringLiteral("Архивът не може да бъде записан като "
                                                        "\"%1\".")
                                             .arg(QDir::toNativeSeparators(target)));
    // Makes the rename itself durable.
    syncToDisk(folder);
    return summary;
}

// Rotates two archives. The current latest becomes previous, replacing any older previous, and the
// fresh archive becomes latest. For example, latest A and previous B become latest new and
// previous A, and B is gone. When a rename fails, the fresh archive is deleted and the error names
// latest.
ArchiveSummary writeAutomaticArchive(const QString& databaseFile, const QString& folder,
                                     const FileProgress& progress) {
    if (!QDir().mkpath(folder))
        throw ArchiveError(Kind::Failed, QStringLiteral("Папката \"%1\" не може да бъде създадена.")
                                             .arg(QDir::toNativeSeparators(folder)));
    const QDir dir(folder);
    const QString latest = dir.filePath(kAutoArchiveName);
    const QString previous = dir.filePath(kAutoArchiveBackupName);
    // Written under a name of its own first: a failed archive leaves both earlier ones as
    // they were.
    const QString fresh =
        dir.filePath(QStringLiteral(".") + kAutoArchiveName + QStringLiteral(".new"));
    // Removes a fresh archive left by an earlier run that failed before its rename.
    QFile::remove(fresh);
    const ArchiveSummary summary = writeArchive(databaseFile, fresh, progress);
    if ((QFileInfo::exists(latest) && !moveFile(latest, previous)) || !moveFile(fresh, latest)) {
        QFile::remove(fresh);
        throw ArchiveError(Kind::Failed,
                           QStringLiteral("Архивът не може да бъде записан като \"%1\".")
                               .arg(QDir::toNativeSeparators(latest)));
    }
    syncToDisk(folder);
    return summary;
}

// Defaulted here, after StagingFolder is defined, because dir_ is a std::unique_ptr to it and
// destroying one needs the complete type.
UnpackedArchive::UnpackedArchive() = default;
UnpackedArchive::UnpackedArchive(UnpackedArchive&&) noexcept = default;
UnpackedArchive& UnpackedArchive::operator=(UnpackedArchive&&) noexcept = default;
UnpackedArchive::~UnpackedArchive() = default;

QString UnpackedArchive::databaseFile() const {
    return filePath(databaseName_);
}

QStringList UnpackedArchive::templates() const {
    return templates_;
}

// Needs dir_, which only unpackArchive sets.
QString UnpackedArchive::filePath(const QString& name) const {
    return dir_->filePath(name);
}

// ZIP_CHECKCONS makes libzip check the zip's consistency on opening. Entries are chosen before
// anything is extracted: one .mdz as the database and the known templates. The staging folder
// lives as long as the returned UnpackedArchive. If any later step throws, the folder and
// everything extracted into it are removed.
UnpackedArchive unpackArchive(const QString& archivePath, const QString& databaseFile,
                              const FileProgress& progress) {
    if (!QFileInfo(archivePath).isFile())
        throw ArchiveError(Kind::Failed, QStringLiteral("Файлът \"%1\" не е намерен.")
                                             .arg(QDir::toNativeSeparators(archivePath)));
    int errorCode = 0;
    zip_t* archive = zip_open(QFile::encodeName(archivePath).constData(),
                              ZIP_RDONLY | ZIP_CHECKCONS, &errorCode);
    if (!archive) {
        // Failures to read the file itself are Failed; any other failure means the file is no
        // usable zip.
        if (errorCode == ZIP_ER_OPEN || errorCode == ZIP_ER_READ || errorCode == ZIP_ER_NOENT ||
            errorCode == ZIP_ER_MEMORY) {
            zip_error_t error;
            zip_error_init_with_code(&error, errorCode);
            const QString text = zipErrorText(&error);
            zip_error_fini(&error);
            throw ArchiveError(Kind::Failed,
                               QStringLiteral("Архивът не може да бъде прочетен.\n") + text);
        }
        throw ArchiveError(Kind::NotArchive, kNotArchiveText);
    }
    // Closed on every way out; nothing was changed in it.
    const std::unique_ptr<zip_t, void (*)(zip_t*)> closer(archive, zip_discard);

    const QString databaseName = QFileInfo(databaseFile).fileName();
    const QStringList known = templateFileNames();
    std::optional<ChosenEntry> database;
    QList<ChosenEntry> templates;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) != 0 ||
            !(stat.valid & ZIP_STAT_NAME))
            continue;
        const QString stored = QString::fromUtf8(stat.name);
        const QString name = baseNameOf(stored);
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
            continue; // a folder, or a name that would reach outside
        // An unknown size is 0, which only affects progress.
        const qint64 size = (stat.valid & ZIP_STAT_SIZE) ? qint64(stat.size) : 0;
        if (name.endsWith(QLatin1String(".mdz"), Qt::CaseInsensitive)) {
            // The database named like the current one wins over others of the archive.
            const bool sameName = name.compare(databaseName, Qt::CaseInsensitive) == 0;
            // With the current file "shop.mdz" and entries "a.mdz" and then "SHOP.MDZ", "a.mdz" is
            // taken first and then replaced, under the name "shop.mdz". A later "Shop.mdz" keeps
            // that choice, because the stored name already equals the database's. Without a
            // same-named entry, the first .mdz wins.
            if (!database || (sameName && database->name != databaseName))
                database = ChosenEntry{zip_uint64_t(i), sameName ? databaseName : name, size};
            continue;
        }
        // Matched without regard to case and stored under the known spelling. A duplicate is
        // listed too, but only its first copy is extracted below.
        for (const QString& templateName : known) {
            if (name.compare(templateName, Qt::CaseInsensitive) == 0) {
                templates.append({zip_uint64_t(i), templateName, size});
                break;
            }
        }
    }
    if (!database)
        throw ArchiveError(Kind::NoDatabase, kNoDatabaseText);

    UnpackedArchive unpacked;
    const QString folder = QFileInfo(databaseFile).absolutePath();
    // Beside the database, so putInPlace's renames stay on one disk.
    unpacked.dir_ = std::make_unique<StagingFolder>(folder, kRestoreStaging);
    if (!unpacked.dir_->isValid())
        throw ArchiveError(Kind::Failed,
                           QStringLiteral("В папката на базата данни \"%1\" не може да се пише.")
                               .arg(QDir::toNativeSeparators(folder)));
    // The database is unpacked under the current file's name: that is the name it takes.
    unpacked.databaseName_ = databaseName;
    // Progress is always reported under the current database's name.
    extractEntry(archive, *database, unpacked.databaseFile(), folder,
                 [&](const QString&, int percent) {
                     if (progress)
                         progress(databaseName, percent);
                 });
    // Checked before forgetOpenWindows writes to it, so a damaged or newer database is never
    // opened for writing.
    checkDatabase(unpacked.databaseFile());
    forgetOpenWindows(unpacked.databaseFile());
    for (const ChosenEntry& entry : templates) {
        if (unpacked.templates_.contains(entry.name))
            continue;
        extractEntry(archive, entry, unpacked.filePath(entry.name), folder, progress);
        unpacked.templates_ << entry.name;
    }
    return unpacked;
}

// The current database, its journal and any templates about to be replaced go into a set-aside
// folder named after the time; the restored files then take their places by renaming. If any
// rename fails, all renames are undone in reverse and the empty folder is removed. The returned
// SetAside lists what was set aside and what was restored, for takeBack.
SetAside putInPlace(const UnpackedArchive& unpacked, const QString& databaseFile) {
    const QDir folder(QFileInfo(databaseFile).absolutePath());
    SetAside aside;
    QString asideName = setAsideFolderName(QDateTime::currentDateTime());
    // The time is read again each round, and the suffix counts from " (2)".
    for (int n = 2; folder.exists(asideName); ++n)
        asideName =
            setAsideFolderName(QDateTime::currentDateTime()) + QStringLiteral(" (%1)").arg(n);
    if (!folder.mkdir(asideName))
        throw ArchiveError(Kind::Failed,
                           QStringLiteral("В папката на базата данни \"%1\" не може да се пише.")
                               .arg(QDir::toNativeSeparators(folder.absolutePath())));
    aside.folder = folder.filePath(asideName);
    const QDir asideDir(aside.folder);

    Moves moves;
    auto fail = [&](ArchiveError error) {
        moves.undo();
        folder.rmdir(asideName);
        return error;
    };
    const QString databaseName = QFileInfo(databaseFile).fileName();
    // A journal left by a broken write belongs with the database it was written for.
    for (const QString& name : {databaseName, databaseName + QStringLiteral("-journal")}) {
        if (!QFileInfo::exists(folder.filePath(name)))
            continue;
        // A rename refused here is reported as the database being in use by another user.
        if (!moves.move(folder.filePath(name), asideDir.filePath(name)))
            throw fail(ArchiveError(Kind::InUse,
                                    QStringLiteral("В момента базата данни сe използва от друг "
                                                   "потребител")));
        aside.names << name;
    }
    if (!moves.move(unpacked.databaseFile(), folder.filePath(databaseName)))
        throw fail(
            ArchiveError(Kind::Failed, QStringLiteral("Базата данни от архива не може да бъде "
                                                      "поставена на мястото на текущата.")));
    aside.restored << databaseName;
    for (const QString& name : unpacked.templates()) {
        const QString target = folder.filePath(name);
        if (QFileInfo::exists(target)) {
            if (!moves.move(target, asideDir.filePath(name)))
                throw fail(ArchiveError(
                    Kind::Failed,
                    QStringLiteral("Шаблонът \"%1\" не може да бъде заменен.").arg(name)));
            aside.names << name;
        }
        if (!moves.move(unpacked.filePath(name), target))
            throw fail(
                ArchiveError(Kind::Failed,
                             QStringLiteral("Шаблонът \"%1\" не може да бъде заменен.").arg(name)));
        aside.restored << name;
    }
    // Nothing was set aside, so no folder is kept; an empty folder name tells takeBack that
    // nothing needs returning.
    if (aside.names.isEmpty()) {
        folder.rmdir(asideName);
        aside.folder.clear();
    }
    // The renames themselves reach the disk.
    syncToDisk(folder.absolutePath());
    return aside;
}

// Reopens the written zip with consistency checks. The number of entries must equal the number of
// files. Each file is found by name, its stored size must equal the source's size, and the
// contents are compared block by block. Any mismatch throws Failed, naming the entry.
void verifyArchive(const QString& archivePath, const QList<ArchivedFile>& files) {
    const auto failed = [&](const QString& name) {
        return ArchiveError(Kind::Failed,
                            QStringLiteral("Записаният архив \"%1\" не се прочита обратно "
                                           "правилно (файл \"%2\"). Архивът не е запазен; "
                                           "опитайте отново или изберете друга папка.")
                                .arg(QDir::toNativeSeparators(archivePath), name));
    };
    int errorCode = 0;
    zip_t* archive = zip_open(QFile::encodeName(archivePath).constData(),
                              ZIP_RDONLY | ZIP_CHECKCONS, &errorCode);
    if (!archive)
        throw failed(QFileInfo(archivePath).fileName());
    const std::unique_ptr<zip_t, void (*)(zip_t*)> closer(archive, zip_discard);
    if (zip_get_num_entries(archive, 0) != files.size())
        throw failed(QFileInfo(archivePath).fileName());
    QByteArray stored(kReadBlock, Qt::Uninitialized);
    QByteArray original(kReadBlock, Qt::Uninitialized);
    for (const ArchivedFile& file : files) {
        const QByteArray name = file.name.toUtf8();
        const zip_int64_t index = zip_name_locate(archive, name.constData(), ZIP_FL_ENC_UTF_8);
        zip_stat_t stat;
        QFile source(file.path);
        if (index < 0 || zip_stat_index(archive, zip_uint64_t(index), 0, &stat) != 0 ||
            !(stat.valid & ZIP_STAT_SIZE) || qint64(stat.size) != source.size() ||
            !source.open(QIODevice::ReadOnly))
            throw failed(file.name);
        zip_file_t* in = zip_fopen_index(archive, zip_uint64_t(index), 0);
        if (!in)
            throw failed(file.name);
        const std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> inCloser(in, zip_fclose);
        for (;;) {
            // libzip compares the checksum stored for the file once its end is read.
            const zip_int64_t read = zip_fread(in, stored.data(), zip_uint64_t(stored.size()));
            if (read < 0)
                throw failed(file.name);
            // When the entry ends, one byte is asked of the source, and it must return none,
            // proving that both ended together.
            const qint64 expected = source.read(original.data(), read == 0 ? 1 : read);
            if (read == 0) {
                if (expected != 0)
                    throw failed(file.name);
                break;
            }
            if (expected != read ||
                std::memcmp(stored.constData(), original.constData(), size_t(read)) != 0)
                throw failed(file.name);
        }
    }
}

// Returns how many staging folders of either kind were found left behind and removed completely;
// folders still in use stay.
int removeArchiveLeftovers(const QString& folder) {
    int removed = 0;
    const QDir dir(folder);
    const QStringList stagings =
        dir.entryList({kArchiveStaging + QLatin1Char('*'), kRestoreStaging + QLatin1Char('*')},
                      QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : stagings) {
        if (leftBehind(dir.filePath(name)) && QDir(dir.filePath(name)).removeRecursively())
            ++removed;
    }
    return removed;
}

// Deletes the restored files first, then renames the set-aside ones back. rmdir only removes the
// set-aside folder once it is empty.
void takeBack(const SetAside& aside, const QString& databaseFile) {
    const QDir folder(QFileInfo(databaseFile).absolutePath());
    for (const QString& name : aside.restored)
        QFile::remove(folder.filePath(name));
    if (aside.folder.isEmpty())
        return;
    const QDir asideDir(aside.folder);
    for (const QString& name : aside.names)
        moveFile(asideDir.filePath(name), folder.filePath(name));
    folder.rmdir(aside.folder);
}

} // namespace shell
