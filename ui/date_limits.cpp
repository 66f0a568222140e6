#include "ui/date_limits.h"

#include "ui/named_widgets.h"

#include <QDateEdit>

namespace ui {

DateLimits::DateLimits(QDateEdit* edit, QString beforeEarliest, QString afterLatest)
    : QObject(edit), edit_(edit), beforeEarliest_(std::move(beforeEarliest)),
      afterLatest_(std::move(afterLatest)) {
    edit->setKeyboardTracking(false);
    connect(edit, &QDateEdit::dateChanged, this, &DateLimits::dateChanged);
}

void DateLimits::dateChanged(const QDate& date) {
    note_.clear();
    // The lowest date an optional field can hold stands for "no date".
    if (!date.isValid() || date == edit_->minimumDate())
        return;
    QDate allowed;
    if (latest_.isValid() && date > latest_) {
        allowed = latest_;
        note_ = afterLatest_;
    } else if (earliest_.isValid() && date < earliest_) {
        allowed = earliest_;
        note_ = beforeEarliest_;
    } else {
        return;
    }
    const QString why =
        note_ +
        QStringLiteral(" Поставена е %1.").arg(allowed.toString(QStringLiteral("dd.MM.yyyy")));
    edit_->setDate(allowed); // comes back here within the limits and clears the note
    note_ = why;
    noteAtField(edit_, note_);
}

} // namespace ui
