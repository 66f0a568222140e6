/*
 * Collects a date typed whole into a date edit instead of letting the edit's sections take it key
 * by key. A digit typed into an editable field, over its fully selected text or over a blank
 * optional field, starts typed_; from then on show writes it raw into the edit's inner line edit.
 * Escape restores the field. Enter, Return, Tab, Backtab or focus loss call finish, which parses
 * with read and checks the edit's range, then either sets the date and emits taken, or restores
 * the field, notes the refusal and emits refused.
 */
#include "ui/date_typing.h"

#include "ui/named_widgets.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

namespace ui {

namespace {

bool isDateCharacter(QChar c) {
    return c.isDigit() || c == u'.' || c == u',' || c == u'/' || c == u'-';
}

} // namespace

WholeDateTyping::WholeDateTyping(QDateEdit* edit) : QObject(edit), edit_(edit) {
    edit->installEventFilter(this);
}

std::optional<QDate> WholeDateTyping::read(const QString& text) {
    static const QRegularExpression parts(
        QStringLiteral(R"(^\s*(\d{1,2})[.,/-](\d{1,2})[.,/-](\d{2}|\d{4})\s*$)"));
    static const QRegularExpression digits(QStringLiteral(R"(^\s*(\d{2})(\d{2})(\d{4})\s*$)"));
    QRegularExpressionMatch match = parts.match(text);
    if (!match.hasMatch())
        match = digits.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // Example: "5.12.26" gives day 5, month 12 and year 26, which the next step turns into 2026;
    // "05122026" matches the second pattern with the same captures.
    int year = match.captured(3).toInt();
    if (match.captured(3).size() == 2)
        year += 2000;
    const QDate date(year, match.captured(2).toInt(), match.captured(1).toInt());
    // An impossible day, such as 31.02.2026, makes the QDate invalid and the text is refused.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

bool WholeDateTyping::startsOverSelection() const {
    const QLineEdit* line = edit_->findChild<QLineEdit*>();
    if (!line || edit_->isReadOnly())
        return false;
    // A blank optional field shows its special text; a date typed into it starts afresh too.
    const bool blank =
        !edit_->specialValueText().isEmpty() && edit_->date() == edit_->minimumDate();
    // The selection must cover the whole text; a partly selected section is left to the field.
    return blank || (line->hasSelectedText() && line->selectedText() == line->text());
}

bool WholeDateTyping::eventFilter(QObject* watched, QEvent* event) {
    if (watched != edit_)
        return false;
    if (event->type() == QEvent::FocusOut) {
        if (typed_)
            finish();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // Only a lone date character without Ctrl, Alt or Meta counts, so shortcuts such as Ctrl+C
    // still reach the field.
    const bool dateKey = text.size() == 1 && isDateCharacter(text.at(0)) &&
                         !(key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    if (!typed_) {
        // Typing can only begin with a digit; any other key goes to the field as usual.
        if (!dateKey || !text.at(0).isDigit() || !startsOverSelection())
            return false;
        // An empty string, not nullopt, is what marks that typing has begun.
        typed_ = QString();
    }
    switch (key->key()) {
    case Qt::Key_Backspace:
        typed_->chop(1);
        show(*typed_);
        return true;
    case Qt::Key_Escape:
        cancel();
        return true;
    // On success the key passes on, so Tab still moves the focus and Enter still reaches the
    // window.
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // A refused date keeps the key: Enter must not confirm the window with the old date.
        return !finish();
    default:
        break;
    }
    if (dateKey) {
        // Ten characters hold dd.mm.yyyy; further date keys are swallowed.
        if (typed_->size() < 10)
            typed_->append(text);
        show(*typed_);
    }
    return true; // while a date is typed, no key reaches the field's own sections
}

void WholeDateTyping::show(const QString& text) {
    QLineEdit* line = edit_->findChild<QLineEdit*>();
    // Shown without telling the field, whose checks would read the half-typed text as a date.
    const QSignalBlocker blocker(line);
    const QValidator* check = line->validator();
    line->setValidator(nullptr);
    line->setText(text);
    line->setValidator(check);
    line->setCursorPosition(int(text.size()));
}

bool WholeDateTyping::finish() {
    const QString typed = typed_.value_or(QString());
    // Reset first, so every way out of finish leaves typing mode.
    typed_.reset();
    const std::optional<QDate> date = read(typed);
    const QString format = QStringLiteral("dd.MM.yyyy");
    QString refusal;
    if (!date)
        refusal = QStringLiteral("„%1“: „%2“ не е дата. Въведете датата като дд.мм.гггг.")
                      .arg(fieldName(), typed);
    else if (*date < edit_->minimumDate() || *date > edit_->maximumDate())
        refusal = QStringLiteral("„%1“: датата трябва да е от %2 до %3.")
                      .arg(fieldName(), edit_->minimumDate().toString(format),
                           edit_->maximumDate().toString(format));
    if (!refusal.isEmpty()) {
        cancel();
        noteAtField(edit_, refusal);
        emit refused();
        return false;
    }
    edit_->setDate(*date);
    // Rewrites the line, whose text was set behind the field's back, with the field's own
    // rendering of the new date.
    show(shownText());
    emit taken();
    return true;
}

void WholeDateTyping::cancel() {
    typed_.reset();
    show(shownText());
    // Selecting everything means the next digit typed starts a fresh date through
    // startsOverSelection.
    edit_->findChild<QLineEdit*>()->selectAll();
}

QString WholeDateTyping::shownText() const {
    if (!edit_->specialValueText().isEmpty() && edit_->date() == edit_->minimumDate())
        return edit_->specialValueText();
    return edit_->date().toString(edit_->displayFormat());
}

QString WholeDateTyping::fieldName() const {
    const QWidget* window = edit_->window();
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        // The buddy label's text without its mnemonic ampersand and colon: "&Date:" becomes
        // "Date".
        if (label->buddy() == edit_)
            return label->text().remove(u'&').remove(u':').trimmed();
    }
    if (!edit_->accessibleName().isEmpty())
        return edit_->accessibleName();
    return QStringLiteral("Дата");
}

} // namespace ui
