#pragma once

#include <QString>

class QWidget;

namespace ui {

// How long a confirmation stays in the status bar.
inline constexpr int kAnnounceMilliseconds = 5000;

// Shows a short confirmation ("Доставката е записана.") in the status bar of the main window
// that the widget belongs to: the outermost main window among its parents, so a register that
// is a main window of its own still reports to the program's one. False when the widget has no
// main window above it (a window shown on its own, as in a test).
bool announce(QWidget* from, const QString& text);

} // namespace ui
