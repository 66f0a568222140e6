#include "ui/named_widgets.h"

#include <QDateEdit>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolTip>
#include <algorithm>

namespace ui {

QPushButton* namedButton(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

QPushButton* namedPlainButton(QWidget* parent, const char* name, const QString& text) {
    QPushButton* button = namedButton(parent, name, text);
    button->setAutoDefault(false);
    return button;
}

QDateEdit* namedDateEdit(QWidget* parent, const char* name) {
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return edit;
}

QLineEdit* readOnlyAmount(QWidget* parent, const char* name) {
    QLineEdit* edit = namedEdit(parent, name);
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignRight);
    edit->setFocusPolicy(Qt::ClickFocus);
    return edit;
}

QFrame* floatingPanel(QWidget* parent, const char* name) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setLineWidth(2);
    panel->setAutoFillBackground(true);
    panel->hide();
    return panel;
}

QLabel* panelTitle(QWidget* parent, const QString& text) {
    auto* title = new QLabel(text, parent);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    return title;
}

void centreInParent(QWidget* panel) {
    const QWidget* window = panel->parentWidget();
    panel->move(std::max(0, (window->width() - panel->width()) / 2),
                std::max(0, (window->height() - panel->height()) / 2));
}

QLineEdit* namedEdit(QWidget* parent, const char* name, int maxLength) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

void acceptOnly(QLineEdit* edit, const QString& pattern) {
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
}

void noteAtField(QWidget* field, const QString& note) {
    if (field->isVisible())
        QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), note, field);
}

namespace {

class MinusNote : public QObject {
public:
    MinusNote(QLineEdit* edit, QString note) : QObject(edit), edit_(edit), note_(std::move(note)) {
        setObjectName(QStringLiteral("minusNote"));
        edit->installEventFilter(this);
    }
    void setNote(const QString& note) { note_ = note; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->text() == QLatin1String("-")) {
            noteAtField(edit_, note_);
            return true;
        }
        return false;
    }

private:
    QLineEdit* edit_;
    QString note_;
};

} // namespace

void refuseMinus(QLineEdit* edit, const QString& note) {
    // One note per field: a later call says it more precisely.
    if (auto* existing =
            edit->findChild<QObject*>(QStringLiteral("minusNote"), Qt::FindDirectChildrenOnly))
        static_cast<MinusNote*>(existing)->setNote(note);
    else
        new MinusNote(edit, note);
}

QLineEdit* numberEdit(QWidget* parent, const char* name, const QString& pattern) {
    QLineEdit* edit = namedEdit(parent, name);
    acceptOnly(edit, pattern);
    edit->setAlignment(Qt::AlignRight);
    if (!pattern.startsWith(QLatin1Char('-')))
        refuseMinus(edit, QStringLiteral("Стойността не може да бъде отрицателна."));
    return edit;
}

QLineEdit* amountEdit(QWidget* parent, const char* name, bool allowMinus, int decimals) {
    QLineEdit* edit = numberEdit(parent, name,
                                 QStringLiteral("%1[0-9 ]*([.,][0-9]{0,%2})?")
                                     .arg(allowMinus ? QStringLiteral("-?") : QString())
                                     .arg(decimals));
    if (!allowMinus)
        refuseMinus(edit, QStringLiteral("Сумата не може да бъде отрицателна."));
    return edit;
}

} // namespace ui
