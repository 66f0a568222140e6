#pragma once

#include <QString>

class QDateEdit;
class QDoubleSpinBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// Small pieces every window uses to build its controls under the names tests and people find
// them by.
namespace ui {

QPushButton* namedButton(QWidget* parent, const char* name, const QString& text);
// A button that Enter in one of the window's edits never presses.
QPushButton* namedPlainButton(QWidget* parent, const char* name, const QString& text);
QDateEdit* namedDateEdit(QWidget* parent, const char* name);
// A value the window shows and the user may copy but not change (a balance), right-aligned.
QLineEdit* readOnlyAmount(QWidget* parent, const char* name);
// A panel that floats over its window while the user works in it (an entry, a list of
// types); hidden until shown.
QFrame* floatingPanel(QWidget* parent, const char* name);
// The bold first line of such a panel.
QLabel* panelTitle(QWidget* parent, const QString& text);
// Puts the panel in the middle of its window, never beyond its top left corner.
void centreInParent(QWidget* panel);
// maxLength 0 keeps the edit's default.
QLineEdit* namedEdit(QWidget* parent, const char* name, int maxLength = 0);
// Only text matching the pattern can be typed or pasted; every other key is dropped.
void acceptOnly(QLineEdit* edit, const QString& pattern);
// An amount as people type it: digits, blanks between thousands, one decimal mark ("." or ",")
// with at most that many decimals, and a leading minus only where the amount may be negative;
// elsewhere a typed minus is refused with a note at the field.
QLineEdit* amountEdit(QWidget* parent, const char* name, bool allowMinus, int decimals = 2);
// A number field that takes only text matching the pattern, right-aligned; where the pattern
// has no leading minus, a typed minus is refused with a note at the field.
QLineEdit* numberEdit(QWidget* parent, const char* name, const QString& pattern);
// A short note just under a field, where the user looks, that goes by itself: why what was
// typed was changed or refused. Nothing shows for a field that is not on the screen.
void noteAtField(QWidget* field, const QString& note);
// A minus typed into a number that cannot be negative is dropped with a note at the field,
// so that "-10" never silently becomes 10. Calling it again changes the note.
void refuseMinus(QLineEdit* edit, const QString& note);
// An amount in a spin box, shown as every other amount ("1 234,50"), typed with "." or "," and
// blanks, kept within [low, high]: a typed value beyond the range is not taken, and the note says
// the range in the currency of that code.
QDoubleSpinBox* moneySpinBox(QWidget* parent, const char* name, double low, double high,
                             int currency);
// A percentage shown and typed the same way ("12,50 %"), kept within [low, high].
QDoubleSpinBox* percentSpinBox(QWidget* parent, const char* name, double low, double high);
// True when the amount typed in the field lies within [low, high]; otherwise the user is told
// the range in the currency of that code ("Сумата трябва да е между 0 и 10 000 лв.!"), the
// field is selected, false comes back. An empty field counts as 0.
bool amountWithin(QWidget* window, QLineEdit* edit, double low, double high, int currency);
// Returns ok; when it is false the user reads why and the field is selected for a new value.
bool fieldAccepted(QWidget* window, QLineEdit* edit, bool ok, const QString& why);

} // namespace ui
