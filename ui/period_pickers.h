#pragma once

#include <QDate>
#include <QObject>

class QDateEdit;

namespace ui {

struct Period {
    QDate from;
    QDate to;
    bool operator==(const Period&) const = default;
};

// From the first of the month to today; on the first of a month from the first of the month
// before, so that the list opened on the 1st still shows the month just ended.
Period monthToDate(const QDate& today);
// Yesterday and today.
Period lastTwoDays(const QDate& today);

// Two date pickers that always hold a period that ends no later than today: a date after
// today becomes today, and when one date passes the other, one of them is moved onto the
// other, as the list window chooses. Setting the period from code is not a change.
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

    Period period() const;
    void setPeriod(const Period& period);
    // Today as the rules see it; tests move it.
    void setToday(const QDate& today) { today_ = today; }
    QDate today() const { return today_; }

signals:
    // The user changed a date (after the rules moved it where they needed to).
    void changed();

private:
    void startChanged();
    void endChanged();
    void setQuietly(QDateEdit* edit, const QDate& date);

    QDateEdit* from_;
    QDateEdit* to_;
    Rules rules_;
    QDate today_ = QDate::currentDate();
    bool settingFromCode_ = false;
};

} // namespace ui
