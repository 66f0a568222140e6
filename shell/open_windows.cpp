/*
 * Keeps rows in open_windows that tell other workstations a window is open here. markWindowOpen
 * deletes and inserts in one transaction. refreshWindowMark updates seenAt, or inserts the row
 * again when it has gone. windowOpenElsewhere lists the fresh marks of other stations.
 * WindowPresence owns one mark: it writes it in open(), refreshes it every kMarkRefreshSeconds
 * through its QTimer, and deletes it in close() or the destructor. Each of these three swallows
 * store::DbError.
 */
#include "shell/open_windows.h"

#include "store/database.h"
#include "store/sql_values.h"
#include "store/transaction.h"

#include <QSqlQuery>
#include <QSysInfo>

namespace shell {

namespace {

// Marks are kept to the second, as the file stores them; a mark written now must read back as
// written.
QDateTime toTheSecond(const QDateTime& moment) {
    // Drops the milliseconds: 10:15:42.873 becomes 10:15:42, so the value held in mark_ equals the
    // one stored.
    QDateTime whole = moment;
    whole.setTime(QTime(moment.time().hour(), moment.time().minute(), moment.time().second()));
    return whole;
}

void insertMark(store::Database& db, const QString& window, const OpenWindow& mark) {
    db.exec(QStringLiteral("INSERT INTO open_windows (station, windowName, stationName, openedAt, "
                           "seenAt) VALUES (:station, :window, :name, :since, :seen)"),
            {{QStringLiteral("station"), mark.station},
             {QStringLiteral("window"), window},
             {QStringLiteral("name"), mark.stationName},
             {QStringLiteral("since"), mark.since},
             {QStringLiteral("seen"), mark.seen}});
}

} // namespace

QString thisComputerName() {
    return QSysInfo::machineHostName();
}

void markWindowOpen(store::Database& db, const QString& window, const OpenWindow& mark) {
    store::Transaction tx(db);
    // Deleting first, in the same transaction, leaves exactly one row for this station and window.
    markWindowClosed(db, window, mark.station);
    insertMark(db, window, mark);
    tx.commit();
}

void refreshWindowMark(store::Database& db, const QString& window, const OpenWindow& mark,
                       const QDateTime& now) {
    store::Transaction tx(db);
    const QSqlQuery q = db.exec(QStringLiteral("UPDATE open_windows SET seenAt = :seen WHERE "
                                               "station = :station AND windowName = :window"),
                                {{QStringLiteral("seen"), toTheSecond(now)},
                                 {QStringLiteral("station"), mark.station},
                                 {QStringLiteral("window"), window}});
    // No row updated means the mark has gone, so it is inserted again with its original since and
    // the new seen.
    if (q.numRowsAffected() < 1) {
        OpenWindow again = mark;
        again.seen = toTheSecond(now);
        insertMark(db, window, again);
    }
    tx.commit();
}

void markWindowClosed(store::Database& db, const QString& window, const QString& station) {
    db.exec(QStringLiteral(
                "DELETE FROM open_windows WHERE station = :station AND windowName = :window"),
            {{QStringLiteral("station"), station}, {QStringLiteral("window"), window}});
}

QList<OpenWindow> windowOpenElsewhere(store::Database& db, const QString& window,
                                      const QString& station, const QDateTime& now) {
    // The cutoff is now minus kMarkStaleSeconds, truncated. At 10:20:30 it is 10:15:30: a mark
    // seen at 10:15:29 is left out and one seen at 10:15:30 is kept, because of the >=.
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT station, stationName, openedAt, seenAt FROM open_windows WHERE "
                       "windowName = :window AND station <> :station AND seenAt >= :fresh "
                       "ORDER BY openedAt, station"),
        {{QStringLiteral("window"), window},
         {QStringLiteral("station"), station},
         {QStringLiteral("fresh"), toTheSecond(now.addSecs(-kMarkStaleSeconds))}});
    QList<OpenWindow> open;
    while (q.next())
        open.append({q.value(0).toString(), q.value(1).toString(),
                     store::dateTimeFromDb(q.value(2)), store::dateTimeFromDb(q.value(3))});
    return open;
}

WindowPresence::WindowPresence(store::Database& db, QString window, QString station)
    : db_(db), window_(std::move(window)) {
    mark_.station = std::move(station);
    mark_.stationName = thisComputerName();
    // QTimer takes milliseconds: 60 * 1000 = 60000.
    timer_.setInterval(kMarkRefreshSeconds * 1000);
    // timer_ is the context object and a member, so the connection ends with this object and the
    // lambda never runs on a destroyed this.
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { refresh(); });
}

WindowPresence::~WindowPresence() {
    close();
}

void WindowPresence::open() {
    mark_.since = toTheSecond(QDateTime::currentDateTime());
    mark_.seen = mark_.since;
    // open_ is set and the timer started before the write, so a failed write is retried by the
    // next refresh(). A second open() resets since and replaces the row.
    open_ = true;
    timer_.start();
    try {
        markWindowOpen(db_, window_, mark_);
    } catch (const store::DbError&) {
        // The next refresh writes it.
    }
}

void WindowPresence::refresh() {
    // A timeout that arrives after close() does nothing.
    if (!open_)
        return;
    try {
        refreshWindowMark(db_, window_, mark_, QDateTime::currentDateTime());
    } catch (const store::DbError&) {
        // Tried again at the next refresh; the mark grows stale meanwhile.
    }
}

void WindowPresence::close() {
    if (!open_)
        return;
    // Cleared before the delete, so a failed delete is not retried; the destructor's close() after
    // an explicit close() returns at once.
    open_ = false;
    timer_.stop();
    try {
        markWindowClosed(db_, window_, mark_.station);
    } catch (const store::DbError&) {
        // Left behind, it grows stale and then counts for nothing.
    }
}

} // namespace shell
