#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>

namespace store {
class Database;
}

// Moving the books from leva to euro, once, on the day it runs (docs/euro-changeover.md).
namespace finance {

inline const QString kChangeoverNote = QStringLiteral("Преминаване към евро");

// What the changeover will convert, one line per kind, for the question before it.
struct ChangeoverCount {
    QString what;
    qint64 records = 0;
};

// Why the changeover cannot run on that day (in Bulgarian, saying what to do), or nothing.
// station: the workstation that runs it. The salary window open on another workstation stops
// it; its own does not (see the definition for why). Without a station every one counts.
std::optional<QString> changeoverRefusal(store::Database& db, const QDate& day,
                                         const QString& station = {});
QList<ChangeoverCount> changeoverCounts(store::Database& db, const QDate& day);

class ChangeoverRefused : public std::runtime_error {
public:
    explicit ChangeoverRefused(const QString& reason)
        : std::runtime_error(reason.toStdString()), reason_(reason) {}
    const QString& reason() const { return reason_; }

private:
    QString reason_;
};

// Told before each step: what is being converted.
using ChangeoverProgress = std::function<void(const QString& step)>;

// One transaction: the checks again, every conversion, the paired entries of the till and the
// accounts, the rates, the settings, and last the first day in euro. Throws ChangeoverRefused
// (nothing written) when a check fails, DbError when the database refuses a record (all of it
// rolled back). userId: who runs it, for the cash records; station: where, as for
// changeoverRefusal.
QList<ChangeoverCount> changeOverToEuro(store::Database& db, const QDate& day, int userId,
                                        const ChangeoverProgress& progress = {},
                                        const QString& station = {});

} // namespace finance
