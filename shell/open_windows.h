#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimer>

namespace store {
class Database;
}

// Windows whose being open on one workstation another workstation must respect: while such a
// window is open its workstation keeps a mark in the table open_windows, and refreshes it now
// and then. A mark not refreshed for a while is a leftover of a program that stopped without
// closing its window, and counts for nothing.
namespace shell {

// The window where salaries are worked out and paid.
inline const QString kSalaryWindow = QStringLiteral("salaries");

// How often an open window refreshes its mark, and how old a mark may get before it counts for
// nothing. The margin between them covers a few missed refreshes and clocks of the workstations
// that are a little apart.
constexpr int kMarkRefreshSeconds = 60;
constexpr int kMarkStaleSeconds = 5 * 60;

struct OpenWindow {
    QString station;     // the workstation key
    QString stationName; // its computer's name, for messages
    QDateTime since;
    QDateTime seen; // the last refresh
};

// This computer's name as the other workstations see it in their messages.
QString thisComputerName();

// Writes the mark of the window on the workstation (one transaction), replacing a leftover of an
// earlier run of that workstation.
void markWindowOpen(store::Database& db, const QString& window, const OpenWindow& mark);
// The mark is still valid at `now`; a mark that has gone meanwhile (a restored or copied
// database) is written again.
void refreshWindowMark(store::Database& db, const QString& window, const OpenWindow& mark,
                       const QDateTime& now);
void markWindowClosed(store::Database& db, const QString& window, const QString& station);

// The window as it is open on workstations other than `station` at `now`, the earliest first;
// marks older than kMarkStaleSeconds are left out.
QList<OpenWindow> windowOpenElsewhere(store::Database& db, const QString& window,
                                      const QString& station, const QDateTime& now);

// The mark of one window on this workstation for as long as the window wants it: open() writes
// it, a timer refreshes it, close() and the destructor take it away. A failure to write is
// passed over: the window works on, and the next refresh writes the mark again.
class WindowPresence {
public:
    WindowPresence(store::Database& db, QString window, QString station);
    ~WindowPresence();
    WindowPresence(const WindowPresence&) = delete;
    WindowPresence& operator=(const WindowPresence&) = delete;

    void open();
    void refresh();
    void close();
    bool isOpen() const { return open_; }
    const QTimer& timer() const { return timer_; }

private:
    store::Database& db_;
    QString window_;
    OpenWindow mark_;
    bool open_ = false;
    QTimer timer_;
};

} // namespace shell
