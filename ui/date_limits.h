#pragma once

#include <QDate>
#include <QObject>
#include <QString>

class QDateEdit;

namespace ui {

// Keeps a date field within the dates an operation allows: a date typed or picked outside them
// is moved to the nearest allowed one, and the field says so, so that no date changes without
// a word. A date is judged once it is complete, not digit by digit.
class DateLimits : public QObject {
    Q_OBJECT
public:
    // The notes say what the limit is ("Датата не може да е след днешната").
    DateLimits(QDateEdit* edit, QString beforeEarliest, QString afterLatest);

    void setEarliest(const QDate& date) { earliest_ = date; }
    void setLatest(const QDate& date) { latest_ = date; }
    // Why the last date was moved; empty when it was not.
    QString note() const { return note_; }

private:
    void dateChanged(const QDate& date);

    QDateEdit* edit_;
    QString beforeEarliest_;
    QString afterLatest_;
    QDate earliest_;
    QDate latest_;
    QString note_;
};

} // namespace ui
