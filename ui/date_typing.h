#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <optional>

class QDateEdit;

namespace ui {

// Lets a date field take a whole date typed over its selected text ("05.12.2026" over
// "13.12.2026"), which the toolkit's field refuses digit by digit because "0" alone is no
// date. The typed text is read when it is complete, on Enter or Tab or on leaving the field; a
// text that is no date is refused with a note naming the field, and the field keeps its date.
class WholeDateTyping : public QObject {
    Q_OBJECT
public:
    explicit WholeDateTyping(QDateEdit* edit);

    // The date people type: d.M.yyyy or d.M.yy with ".", ",", "/" or "-" between, or ddMMyyyy.
    static std::optional<QDate> read(const QString& text);

signals:
    // A typed text was refused and the field kept its date: a window should not go on with
    // that date on the same click.
    void refused();
    // A typed text was read and the field took it.
    void taken();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool startsOverSelection() const;
    void show(const QString& text);
    // False when the typed text was refused.
    bool finish();
    void cancel();
    // What the field shows for its date: blank for no date in an optional field.
    QString shownText() const;
    QString fieldName() const;

    QDateEdit* edit_;
    std::optional<QString> typed_;
};

} // namespace ui
