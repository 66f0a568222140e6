/*
 * Walks up every parent of the widget and keeps the last main window it meets, so the message
 * lands in the outermost one's status bar.
 */
#include "ui/status_announce.h"

#include <QMainWindow>
#include <QStatusBar>

namespace ui {

bool announce(QWidget* from, const QString& text) {
    QMainWindow* main = nullptr;
    for (QWidget* w = from; w; w = w->parentWidget()) {
        if (auto* candidate = qobject_cast<QMainWindow*>(w))
            main = candidate;
    }
    if (!main)
        return false;
    main->statusBar()->showMessage(text, kAnnounceMilliseconds);
    return true;
}

} // namespace ui
