/*
 * Factory functions that create the program's input widgets with object names and with the
 * program's number rules built in. Money and percent spin boxes share MoneySpinBox, which formats
 * and parses through the store money functions and refuses bad keystrokes with a tooltip at the
 * field through noteAtField. Plain line edits get regular-expression validators; where a minus
 * sign is not allowed, MinusNote swallows the key and shows a note instead. fieldAccepted and
 * amountWithin check a field after typing, show an error box through the message functions and
 * return focus to the field.
 */
#include "ui/named_widgets.h"

#include "store/money.h"
#include "ui/date_typing.h"
#include "ui/message_box.h"

#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace {

// Shows and reads its value the way the rest of the program writes amounts, whatever the
// desktop's number format.
class MoneySpinBox : public QDoubleSpinBox {
public:
    // What a value beyond the range is refused with, given the range.
    using RangeNote = QString (*)(double low, double high, int currency);

    // rangeNote builds the refusal text for an out-of-range value; currency is only passed on to
    // it.
    MoneySpinBox(QWidget* parent, RangeNote rangeNote, int currency)
        : QDoubleSpinBox(parent), rangeNote_(rangeNote), currency_(currency) {}

    QString textFromValue(double value) const override { return store::formatMoney(value); }

    double valueFromText(const QString& text) const override {
        // Text that does not parse reads as 0.
        return store::parseMoney(bare(text)).value_or(0.0);
    }

    QValidator::State validate(QString& shown, int&) const override {
        // The shape allows an optional leading minus, digits with ordinary or non-breaking spaces
        // between them, and at most two decimals after a dot or comma; anything else is refused
        // without a note.
        static const QRegularExpression shape(
            QStringLiteral("^-?[0-9 \\x{00A0}]*([.,][0-9]{0,2})?$"));
        const QString text = bare(shown);
        if (!shape.match(text).hasMatch())
            return QValidator::Invalid;
        // A minus in a box that cannot go below zero gets its own note rather than the range
        // message.
        if (text.startsWith(QLatin1Char('-')) && minimum() >= 0) {
            refused(QStringLiteral("Сумата не може да бъде отрицателна."));
            return QValidator::Invalid;
        }
        const std::optional<double> value = store::parseMoney(text);
        // Text that fits the shape but that parseMoney rejects stays Intermediate, so typing can
        // go on.
        if (!value)
            return QValidator::Intermediate;
        if (*value >= minimum() && *value <= maximum())
            return QValidator::Acceptable;
        // A value on its way into the range (a "1" before "150") may still be typed on.
        if (std::fabs(*value) <= std::max(std::fabs(maximum()), std::fabs(minimum())))
            return QValidator::Intermediate;
        refused(rangeNote_(minimum(), maximum(), currency_));
        return QValidator::Invalid;
    }

    void fixup(QString& text) const override {
        // Clamps to the range, e.g. 700 with a maximum of 500 becomes 500, and rewrites the text
        // in the program's format with the prefix and suffix restored.
        const double value = std::clamp(valueFromText(text), minimum(), maximum());
        text = prefix() + store::formatMoney(value) + suffix();
    }

private:
    // The number without the box's prefix and suffix (" %").
    QString bare(QString text) const {
        // Stripping them lets the shape and parser see only the number, e.g. "12,5 %" becomes
        // "12,5".
        if (!prefix().isEmpty() && text.startsWith(prefix()))
            text.remove(0, prefix().size());
        if (!suffix().isEmpty() && text.endsWith(suffix()))
            text.chop(suffix().size());
        return text.trimmed();
    }

    void refused(const QString& why) const {
        // The const_cast is needed because noteAtField takes a non-const widget while validate is
        // const.
        ui::noteAtField(const_cast<MoneySpinBox*>(this), why);
    }

    RangeNote rangeNote_;
    int currency_;
};

// The currency argument is ignored.
QString percentRange(double low, double high, int) {
    return QStringLiteral("Процентът трябва да е между %1 и %2!")
        .arg(QString::number(low), QString::number(high));
}

QDoubleSpinBox* spinBox(MoneySpinBox* box, const char* name, double low, double high) {
    box->setObjectName(QString::fromLatin1(name));
    // Two decimals, matching the at most two decimals the validator's shape accepts.
    box->setDecimals(2);
    box->setRange(low, high);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return box;
}

} // namespace

namespace ui {

QDoubleSpinBox* moneySpinBox(QWidget* parent, const char* name, double low, double high,
                             int currency) {
    // store::amountRangeMessage serves as the RangeNote, so amount boxes and amountWithin refuse
    // with the same wording.
    return spinBox(new MoneySpinBox(parent, store::amountRangeMessage, currency), name, low, high);
}

QDoubleSpinBox* percentSpinBox(QWidget* parent, const char* name, double low, double high) {
    QDoubleSpinBox* box = spinBox(new MoneySpinBox(parent, percentRange, 0), name, low, high);
    // The suffix is set after construction; bare strips it again before validating and parsing.
    box->setSuffix(QStringLiteral(" %"));
    return box;
}

bool amountWithin(QWidget* window, QLineEdit* edit, double low, double high, int currency) {
    // Empty or unparsable text counts as 0, so it passes whenever 0 lies in the range.
    const double amount = store::parseMoney(edit->text()).value_or(0.0);
    return fieldAccepted(window, edit, amount >= low && amount <= high,
                         store::amountRangeMessage(low, high, currency));
}

bool fieldAccepted(QWidget* window, QLineEdit* edit, bool ok, const QString& why) {
    if (ok)
        return true;
    // On refusal the error goes through the message functions, then the field is focused and its
    // text selected so the user can type over it.
    message(window, captionError(), why, MessageIcon::Error);
    edit->setFocus();
    edit->selectAll();
    return false;
}

QPushButton* namedButton(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

QPushButton* namedPlainButton(QWidget* parent, const char* name, const QString& text) {
    QPushButton* button = namedButton(parent, name, text);
    // Without auto-default the button does not become the default when it gets focus, so Enter
    // keeps pressing the window's default button.
    button->setAutoDefault(false);
    return button;
}

QDateEdit* namedDateEdit(QWidget* parent, const char* name) {
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    new WholeDateTyping(edit);
    return edit;
}

QLineEdit* readOnlyAmount(QWidget* parent, const char* name) {
    QLineEdit* edit = namedEdit(parent, name);
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignRight);
    // Click focus only, so Tab skips this read-only field.
    edit->setFocusPolicy(Qt::ClickFocus);
    return edit;
}

QFrame* floatingPanel(QWidget* parent, const char* name) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setLineWidth(2);
    // The filled background covers what lies under the panel; it starts hidden until its caller
    // shows it.
    panel->setAutoFillBackground(true);
    panel->hide();
    return panel;
}

QLabel* panelTitle(QWidget* parent, const QString& text) {
    auto* title = new QLabel(text, parent);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    return title;
}

void centreInParent(QWidget* panel) {
    const QWidget* window = panel->parentWidget();
    // Needs a parent widget. Each coordinate is clamped at 0, so a panel larger than its window
    // sticks to the top or left edge: a window 400 wide and a panel 600 wide give (400 - 600) / 2
    // = -100, which becomes 0.
    panel->move(std::max(0, (window->width() - panel->width()) / 2),
                std::max(0, (window->height() - panel->height()) / 2));
}

QLineEdit* namedEdit(QWidget* parent, const char* name, int maxLength) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // Zero or a negative length leaves QLineEdit's own maximum in place.
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

void acceptOnly(QLineEdit* edit, const QString& pattern) {
    // The validator is parented to the edit, so it is deleted with it.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
}

void noteAtField(QWidget* field, const QString& note) {
    // A hidden field gets no note; the tooltip appears just under the field's lower-left corner.
    if (field->isVisible())
        QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), note, field);
}

namespace {

class MinusNote : public QObject {
public:
    MinusNote(QLineEdit* edit, QString note) : QObject(edit), edit_(edit), note_(std::move(note)) {
        setObjectName(QStringLiteral("minusNote"));
        edit->installEventFilter(this);
    }
    void setNote(const QString& note) { note_ = note; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Only the key's text is compared, so a minus from any key is caught; returning true drops
        // the key before the edit sees it.
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->text() == QLatin1String("-")) {
            noteAtField(edit_, note_);
            return true;
        }
        return false;
    }

private:
    QLineEdit* edit_;
    QString note_;
};

} // namespace

// The earlier filter is found by its object name among direct children only, so a second call
// updates its note instead of installing another filter that would show a second note.
void refuseMinus(QLineEdit* edit, const QString& note) {
    // One note per field: a later call says it more precisely.
    if (auto* existing =
            edit->findChild<QObject*>(QStringLiteral("minusNote"), Qt::FindDirectChildrenOnly))
        static_cast<MinusNote*>(existing)->setNote(note);
    else
        new MinusNote(edit, note);
}

QLineEdit* numberEdit(QWidget* parent, const char* name, const QString& pattern) {
    QLineEdit* edit = namedEdit(parent, name);
    acceptOnly(edit, pattern);
    edit->setAlignment(Qt::AlignRight);
    // A pattern starting with a minus allows negatives, so only other patterns get the minus
    // refusal.
    if (!pattern.startsWith(QLatin1Char('-')))
        refuseMinus(edit, QStringLiteral("Стойността не може да бъде отрицателна."));
    return edit;
}

QLineEdit* amountEdit(QWidget* parent, const char* name, bool allowMinus, int decimals) {
    QLineEdit* edit = numberEdit(parent, name,
                                 QStringLiteral("%1[0-9 ]*([.,][0-9]{0,%2})?")
                                     .arg(allowMinus ? QStringLiteral("-?") : QString())
                                     .arg(decimals));
    // Example: allowMinus false and decimals 2 give "[0-9 ]*([.,][0-9]{0,2})?". numberEdit has
    // already installed a minus note for that pattern, and this call only replaces its text with
    // the amount wording.
    if (!allowMinus)
        refuseMinus(edit, QStringLiteral("Сумата не може да бъде отрицателна."));
    return edit;
}

} // namespace ui
