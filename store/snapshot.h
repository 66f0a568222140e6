#pragma once

#include "store/db_error.h"

#include <QString>
#include <QtGlobal>
#include <functional>

namespace store {

// How far a long copy has come: parts done of the total (pages of a database).
using CopyProgress = std::function<void(qint64 done, qint64 total)>;

// A copy that failed; says whether for want of disk space, which the user can do something about.
class CopyError : public DbError {
public:
    CopyError(const QString& message, bool diskFull) : DbError(message), diskFull_(diskFull) {}
    bool diskFull() const { return diskFull_; }

private:
    bool diskFull_;
};

// Copies the SQLite database file `source` into the new file `target`, page by page through
// SQLite's backup API, while the program (or another workstation) may be working on it. The
// whole copy is read under one read transaction, so it holds each operation completely or not
// at all; writers wait for the copy (no longer than their busy timeout) instead of tearing it.
// Throws CopyError with the engine's text; a failed copy leaves no target file behind.
void snapshotDatabase(const QString& source, const QString& target,
                      const CopyProgress& progress = {});

// SQLite's own check of a database file ("PRAGMA quick_check"): empty when the file is sound,
// otherwise the first problem found. Throws DbError when the file cannot be read at all.
QString quickCheckProblem(const QString& file);

} // namespace store
