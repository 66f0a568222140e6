/*
 * Wraps a date edit so it can hold no date: its lowest date, 1 January 1900, stands for none,
 * shows as a blank, and value() turns it into an empty optional, while setValue turns an empty
 * optional back into it.
 */
#include "ui/optional_date_edit.h"

#include "ui/date_typing.h"

#include <QKeyEvent>

namespace ui {

namespace {
// The lowest date stands for "no date"; the field shows it as blank.
const QDate kNoDate(1900, 1, 1);
} // namespace

OptionalDateEdit::OptionalDateEdit(QWidget* parent) : QDateEdit(parent) {
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    setCalendarPopup(true);
    setMinimumDate(kNoDate);
    // Qt shows this text in place of the minimum date, so kNoDate looks empty.
    setSpecialValueText(QStringLiteral(" "));
    setDate(kNoDate);
    new WholeDateTyping(this);
}

std::optional<QDate> OptionalDateEdit::value() const {
    if (date() == kNoDate)
        return std::nullopt;
    return date();
}

void OptionalDateEdit::setValue(const std::optional<QDate>& value) {
    setDate(value.value_or(kNoDate));
}

void OptionalDateEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete) {
        clearValue();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

} // namespace ui
