#pragma once

#include "store/period.h"

#include <QObject>

class QDateEdit;
class QHBoxLayout;
class QPushButton;
class QWidget;

namespace ui {

// Two date pickers that always hold a period that ends no later than today: a date after
// today becomes today, and when one date passes the other, one of them is moved onto the
// other, as the list window chooses. Setting the period from code is not a change.
// Either picker may be a ui::OptionalDateEdit: left empty, the period is open at that end and
// the other date is not measured against it.
class PeriodPickers : public QObject {
    Q_OBJECT
public:
    // Which date gives way when the two cross.
    enum class Yield { Start, End };
    struct Rules {
        Yield whenStartPassesEnd = Yield::Start;
        Yield whenEndPassesStart = Yield::Start;
    };

    PeriodPickers(QDateEdit* from, QDateEdit* to, Rules rules, QObject* parent);

    store::Period period() const;
    void setPeriod(const store::Period& period);
    // The period with the ends left empty in an optional picker.
    store::OpenPeriod openPeriod() const;
    // Today as the rules see it; tests move it.
    void setToday(const QDate& today) { today_ = today; }
    QDate today() const { return today_; }
    // Why the last change by the user moved a date; empty when nothing was moved. It is also
    // shown at the moved field.
    QString note() const { return note_; }

signals:
    // The user changed a date (after the rules moved it where they needed to).
    void changed();

private:
    void startChanged();
    void endChanged();
    void setQuietly(QDateEdit* edit, const QDate& date);
    static std::optional<QDate> valueOf(const QDateEdit* edit);
    void move(QDateEdit* edit, const QDate& date, const QString& why);

    QDateEdit* from_;
    QDateEdit* to_;
    Rules rules_;
    QDate today_ = QDate::currentDate();
    bool settingFromCode_ = false;
    QString note_;
};

// The bar above a period list: "от" from, "до" to, and the button that loads the period.
QHBoxLayout* periodRow(QWidget* parent, QDateEdit* from, QDateEdit* to, QPushButton* load);

} // namespace ui
