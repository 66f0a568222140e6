/*
 * Makes a consistent copy of an SQLite file and checks a file's soundness. snapshotDatabase holds
 * a read transaction on the source while copyPages streams its pages into a new target through the
 * backup API and reports progress. Any failure removes the target and rethrows. Connection wraps
 * one handle, sets the busy timeout and turns each engine error into a CopyError that says whether
 * the disk was full. quickCheckProblem runs the engine's quick check on a read-only connection.
 */
#include "store/snapshot.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <sqlite3.h>

namespace store {

namespace {

// As long as the program's own connection waits for another workstation's write lock.
constexpr int kBusyTimeoutMs = 10000;
// 4 MiB of 4 KiB pages: small enough for the progress to move, large enough to be quick.
constexpr int kPagesPerStep = 1024;

bool systemErrorIsDiskFull(int error) {
    return error == ENOSPC || error == EFBIG
#ifdef EDQUOT
           || error == EDQUOT
#endif
        ;
}

class Connection {
public:
    Connection(const QString& path, int flags) {
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, flags, nullptr);
        // A failed open can still leave a handle holding the error, so fail() reads its message
        // there, and the destructor closes it either way.
        if (rc != SQLITE_OK)
            fail(QStringLiteral("Cannot open %1").arg(path));
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    }
    ~Connection() { sqlite3_close_v2(db_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* handle() const { return db_; }

    void exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail();
    }

    [[noreturn]] void fail(const QString& context = {}) const {
        QString text =
            db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("out of memory");
        if (!context.isEmpty())
            text = context + QStringLiteral(": ") + text;
        // The low byte of an extended result code is its primary code, so SQLITE_FULL is found
        // under any extension. The system errno also catches disk-full errors that the engine
        // reports under another code.
        const bool full = db_ && ((sqlite3_errcode(db_) & 0xff) == SQLITE_FULL ||
                                  systemErrorIsDiskFull(sqlite3_system_errno(db_)));
        throw CopyError(text, full);
    }

private:
    sqlite3* db_ = nullptr;
};

void removeDatabaseFile(const QString& path) {
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

void copyPages(Connection& source, Connection& target, const CopyProgress& progress) {
    sqlite3_backup* backup = sqlite3_backup_init(target.handle(), "main", source.handle(), "main");
    if (!backup)
        target.fail();
    int rc = SQLITE_OK;
    int waitedMs = 0;
    // Busy and locked steps are retried every 50 ms, up to kBusyTimeoutMs in all: after 200 waits
    // (10000 ms) the loop breaks with rc still busy, and that fails below. Progress is reported
    // only after steps that copied pages.
    while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        rc = sqlite3_backup_step(backup, kPagesPerStep);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            if (waitedMs >= kBusyTimeoutMs)
                break;
            sqlite3_sleep(50);
            waitedMs += 50;
            continue;
        }
        if (progress) {
            const int total = sqlite3_backup_pagecount(backup);
            progress(total - sqlite3_backup_remaining(backup), total);
        }
    }
    // Finish is called on every path, so the backup object is freed before fail() throws.
    const int finished = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE || finished != SQLITE_OK)
        target.fail();
}

} // namespace

void snapshotDatabase(const QString& source, const QString& target, const CopyProgress& progress) {
    if (!QFileInfo(source).isFile())
        throw CopyError(QStringLiteral("File not found: %1").arg(source), false);
    if (QFileInfo::exists(target))
        throw CopyError(QStringLiteral("The file already exists: %1").arg(target), false);
    try {
        Connection from(source, SQLITE_OPEN_READWRITE);
        // One read transaction for the whole copy: no other connection commits meanwhile, so
        // the copy never restarts and never holds half an operation.
        from.exec("BEGIN");
        // BEGIN alone takes no lock; this read starts the read transaction now, before any page is
        // copied.
        from.exec("SELECT count(*) FROM sqlite_master");
        {
            // The target connection closes at the end of this scope, before the COMMIT and before
            // the catch removes its file.
            Connection to(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            // A new file that is removed when the copy fails needs neither journal nor syncs.
            to.exec("PRAGMA journal_mode = OFF");
            to.exec("PRAGMA synchronous = OFF");
            copyPages(from, to, progress);
        }
        from.exec("COMMIT");
    } catch (...) {
        // Removes both the target and any rollback journal left beside it, then rethrows the
        // original error.
        removeDatabaseFile(target);
        throw;
    }
}

QString quickCheckProblem(const QString& file) {
    Connection db(file, SQLITE_OPEN_READONLY);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db.handle(), "PRAGMA quick_check(1)", -1, &statement, nullptr) !=
        SQLITE_OK)
        db.fail();
    QString result;
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW)
        result =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    if (rc != SQLITE_ROW)
        db.fail();
    // quick_check(1) stops at the first problem, so the single row is either "ok", returned as an
    // empty string, or that problem.
    return result == QLatin1String("ok") ? QString() : result;
}

} // namespace store
