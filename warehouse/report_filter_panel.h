#pragma once

#include "store/period.h"
#include "warehouse/report_criteria.h"

#include <QDate>
#include <QFrame>
#include <QList>
#include <QPair>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace ui {
class PeriodPickers;
}

namespace warehouse {

// The criteria of the delivery and the sales report (pFilt): an optional goods-receipt number,
// the period, a text with the field of the part it is looked for in, and a partner (supplier
// or client). Its caption collapses and expands it; a search collapses it so that the list
// gets the room. Memo1 shows what the last search looked for.
class ReportFilterPanel : public QFrame {
    Q_OBJECT
public:
    struct Options {
        QString partnerLabel;       // "Доставчик:" / "Клиент:"
        bool receiptNumber = false; // eSklad: a goods receipt overrides every other criterion
        bool rerun = false;         // CorelButton1: run the described search again
    };

    ReportFilterPanel(const Options& options, QWidget* parent);

    // Opening state: the period up to today (see store::monthToDate), no text, rb1, no receipt
    // number, "--- без избор ---" among the partners, btnSpr enabled.
    void reset(const QDate& today);
    // "--- без избор ---" followed by the partners, the first item chosen.
    void setPartners(const QList<QPair<qint64, QString>>& partners);

    std::optional<qint64> receiptNo() const;
    std::optional<QDate> from() const;
    std::optional<QDate> to() const;
    QString text() const;
    PartsTextField field() const;
    std::optional<qint64> partnerId() const;
    QString partnerName() const;

    bool collapsed() const;
    void setCollapsed(bool collapsed);
    void toggle();

    // After a search: what was searched for, and the search button waits for a change.
    void searched(const QString& description);
    void focusText();
    void focusFirstDate();

    QPushButton* searchButton() const { return btnSpr_; }

signals:
    void searchRequested();
    void partnersRequested();
    void rerunRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateEnabled();
    void changed();

    QWidget* caption_;
    QLabel* captionText_;
    QToolButton* arrow_;
    QWidget* body_;
    QLineEdit* eSklad_ = nullptr;
    QDateEdit* date1_;
    QDateEdit* date2_;
    ui::PeriodPickers* period_;
    QLineEdit* searchStr_;
    QList<QRadioButton*> fieldButtons_;
    QComboBox* eClient_;
    QPushButton* addClients_;
    QPushButton* btnSpr_;
    QPlainTextEdit* memo_;
    QPushButton* rerun_ = nullptr;
    QString description_;
};

} // namespace warehouse
