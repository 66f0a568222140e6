/*
 * Keeps two date edits holding a sound period. Each user change to a date first clamps it to
 * today, then, if the two dates cross, moves the one the rules pick onto the other, collects a
 * note saying why, shows it at the moved field and finally emits changed. Moves and setPeriod go
 * through setQuietly, whose flag makes both date-changed handlers return at once, so changes made
 * by code neither re-run the rules nor emit changed. An optional edit left empty skips both checks
 * at its end.
 */
#include "ui/period_pickers.h"

#include "ui/named_widgets.h"
#include "ui/optional_date_edit.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace ui {

PeriodPickers::PeriodPickers(QDateEdit* from, QDateEdit* to, Rules rules, QObject* parent)
    : QObject(parent), from_(from), to_(to), rules_(rules) {
    for (QDateEdit* edit : {from_, to_}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        // A date being typed digit by digit is judged once it is complete.
        edit->setKeyboardTracking(false);
    }
    connect(from_, &QDateEdit::dateChanged, this, &PeriodPickers::startChanged);
    connect(to_, &QDateEdit::dateChanged, this, &PeriodPickers::endChanged);
}

store::Period PeriodPickers::period() const {
    return {from_->date(), to_->date()};
}

store::OpenPeriod PeriodPickers::openPeriod() const {
    return {valueOf(from_), valueOf(to_)};
}

std::optional<QDate> PeriodPickers::valueOf(const QDateEdit* edit) {
    if (const auto* optional = qobject_cast<const OptionalDateEdit*>(edit))
        return optional->value();
    return edit->date();
}

void PeriodPickers::setPeriod(const store::Period& period) {
    setQuietly(from_, period.from);
    setQuietly(to_, period.to);
}

void PeriodPickers::setQuietly(QDateEdit* edit, const QDate& date) {
    // setDate emits dateChanged straight into startChanged or endChanged; the flag makes them
    // return, so a move neither runs the rules again nor emits a second changed.
    settingFromCode_ = true;
    edit->setDate(date);
    settingFromCode_ = false;
}

void PeriodPickers::startChanged() {
    if (settingFromCode_)
        return;
    note_.clear();
    const auto from = valueOf(from_);
    if (from && *from > today_)
        move(from_, today_,
             QStringLiteral("Началната дата не може да е след днешната: поставена е днешната."));
    const auto to = valueOf(to_);
    // from_->date() is read again because the clamp above may have moved it: with today 01.05, a
    // start typed as 10.05 becomes 01.05, and against an end of 20.04 it still passes the end.
    if (from && to && from_->date() > *to) {
        if (rules_.whenStartPassesEnd == Yield::Start)
            move(from_, *to,
                 QStringLiteral("Началната дата не може да е след крайната: поставена е "
                                "крайната."));
        else
            move(to_, from_->date(),
                 QStringLiteral("Крайната дата е преместена на началната, за да не е преди "
                                "нея."));
    }
    emit changed();
}

void PeriodPickers::endChanged() {
    if (settingFromCode_)
        return;
    note_.clear();
    const auto to = valueOf(to_);
    if (to && *to > today_)
        move(to_, today_,
             QStringLiteral("Крайната дата не може да е след днешната: поставена е днешната."));
    const auto from = valueOf(from_);
    if (to && from && to_->date() < *from) {
        if (rules_.whenEndPassesStart == Yield::Start)
            move(from_, to_->date(),
                 QStringLiteral("Началната дата е преместена на крайната, за да не е след нея."));
        else
            move(to_, *from,
                 QStringLiteral("Крайната дата не може да е преди началната: поставена е "
                                "началната."));
    }
    emit changed();
}

void PeriodPickers::move(QDateEdit* edit, const QDate& date, const QString& why) {
    setQuietly(edit, date);
    // Notes from one change are joined by a line break, since a clamp to today and a crossing can
    // both happen; each handler clears note_ before it starts.
    note_ = note_.isEmpty() ? why : note_ + QLatin1Char('\n') + why;
    // Said at the field that moved, where the user looks; no box to click away.
    noteAtField(edit, note_);
}

QHBoxLayout* periodRow(QWidget* parent, QDateEdit* from, QDateEdit* to, QPushButton* load) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("от"), parent));
    row->addWidget(from);
    row->addWidget(new QLabel(QStringLiteral("до"), parent));
    row->addWidget(to);
    row->addWidget(load);
    row->addStretch();
    return row;
}

} // namespace ui
