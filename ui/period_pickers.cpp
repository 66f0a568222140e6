#include "ui/period_pickers.h"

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

void PeriodPickers::setPeriod(const store::Period& period) {
    setQuietly(from_, period.from);
    setQuietly(to_, period.to);
}

void PeriodPickers::setQuietly(QDateEdit* edit, const QDate& date) {
    settingFromCode_ = true;
    edit->setDate(date);
    settingFromCode_ = false;
}

void PeriodPickers::startChanged() {
    if (settingFromCode_)
        return;
    if (from_->date() > today_)
        setQuietly(from_, today_);
    if (from_->date() > to_->date()) {
        if (rules_.whenStartPassesEnd == Yield::Start)
            setQuietly(from_, to_->date());
        else
            setQuietly(to_, from_->date());
    }
    emit changed();
}

void PeriodPickers::endChanged() {
    if (settingFromCode_)
        return;
    if (to_->date() > today_)
        setQuietly(to_, today_);
    if (to_->date() < from_->date()) {
        if (rules_.whenEndPassesStart == Yield::Start)
            setQuietly(from_, to_->date());
        else
            setQuietly(to_, from_->date());
    }
    emit changed();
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
