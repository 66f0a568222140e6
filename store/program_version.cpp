/*
 * Keeps, in one row of connect, the highest program version that has worked on the database. The
 * version is written as two-decimal text and read back as a number. A write happens only when it
 * would raise the stored value, so a lower or equal version leaves the row untouched.
 */
#include "store/program_version.h"

#include "store/database.h"
#include "store/transaction.h"

namespace store {

namespace {

// The row of `connect` that holds the version, as text ("1.00").
constexpr int kProgramVersionRow = 12;

} // namespace

QString versionText(double version) {
    return QString::number(version, 'f', 2);
}

std::optional<double> writtenByVersion(Database& db) {
    const QVariant text = db.scalar(QStringLiteral("SELECT Special FROM connect WHERE id = :id"),
                                    {{QStringLiteral("id"), kProgramVersionRow}});
    bool ok = false;
    const double version = text.toString().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return version;
}

void recordProgramVersion(Database& db, double version) {
    const auto recordedAtLeast = [&] {
        const std::optional<double> recorded = writtenByVersion(db);
        return recorded && *recorded >= version;
    };
    // A database that says so already is not written to at all.
    if (recordedAtLeast())
        return;
    Transaction tx(db);
    // The check runs again inside the transaction, so a version recorded between the first read
    // and the transaction's start is never lowered.
    if (recordedAtLeast())
        return;
    db.exec(QStringLiteral("DELETE FROM connect WHERE id = :id"),
            {{QStringLiteral("id"), kProgramVersionRow}});
    db.exec(QStringLiteral("INSERT INTO connect (id, Special) VALUES (:id, :version)"),
            {{QStringLiteral("id"), kProgramVersionRow},
             {QStringLiteral("version"), versionText(version)}});
    tx.commit();
}

} // namespace store
