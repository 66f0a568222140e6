/*
 * Routes every dialog the program shows through one Responder. The free functions use the
 * responder installed with setResponder, or else a built-in one that opens real Qt dialogs with
 * Bulgarian button texts. Because everything passes through that one global pointer, tests can
 * answer messages, questions, file and input prompts and modal windows without a screen. The free
 * ask functions take the text before the caption while the Responder methods take the caption
 * first, so the wrappers swap the order.
 */
#include "ui/message_box.h"

#include <QDialog>

#include <QAbstractButton>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QRegularExpression>

namespace ui {

namespace {

// The real dialogs, with Bulgarian button texts.
class DialogResponder final : public Responder {
public:
    void message(QWidget* parent, const QString& caption, const QString& text,
                 MessageIcon icon) override {
        QMessageBox box(toQt(icon), caption, text, QMessageBox::Ok, parent);
        box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
        // Blocks until the user closes the box.
        box.exec();
    }

    bool ask(QWidget* parent, const QString& caption, const QString& text) override {
        // Yes is the default button, so Enter answers yes.
        return question(parent, caption, text, QMessageBox::Yes);
    }

    bool askNoByDefault(QWidget* parent, const QString& caption, const QString& text) override {
        return question(parent, caption, text, QMessageBox::No);
    }

    QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override {
        return QFileDialog::getOpenFileName(parent, caption, folder, filter);
    }

    QString saveFileName(QWidget* parent, const QString& caption, const QString& proposedPath,
                         const QString& filter) override {
        return QFileDialog::getSaveFileName(parent, caption, proposedPath, filter);
    }

    std::optional<QString> inputText(QWidget* parent, const QString& caption, const QString& label,
                                     const QString& initial, bool password) override {
        // ok stays false when the user cancels, which tells a cancel apart from an accepted empty
        // text; a cancel becomes nullopt.
        bool ok = false;
        const QString text =
            QInputDialog::getText(parent, caption, label,
                                  password ? QLineEdit::Password : QLineEdit::Normal, initial, &ok);
        if (!ok)
            return std::nullopt;
        return text;
    }

private:
    static bool question(QWidget* parent, const QString& caption, const QString& text,
                         QMessageBox::StandardButton defaultButton) {
        // Only Yes counts as true; any other result of exec returns false.
        QMessageBox box(QMessageBox::Question, caption, withButtonNames(text),
                        QMessageBox::Yes | QMessageBox::No, parent);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
        box.button(QMessageBox::No)->setText(QStringLiteral("Не"));
        box.setDefaultButton(defaultButton);
        return box.exec() == QMessageBox::Yes;
    }

    // A question may explain its answers line by line ("   Yes - ...", "   No  - ..."); the
    // lines name the buttons as the box shows them.
    static QString withButtonNames(QString text) {
        // Static so each pattern is compiled once; MultilineOption makes ^ match at every line
        // start, so each explanation line is caught, not only the first.
        static const QRegularExpression yes(QStringLiteral("^([ \\t]*)Yes[ \\t]*-"),
                                            QRegularExpression::MultilineOption);
        static const QRegularExpression no(QStringLiteral("^([ \\t]*)No[ \\t]*-"),
                                           QRegularExpression::MultilineOption);
        // \1 puts back the captured indentation while the spaces between the word and the dash
        // collapse to one, e.g. "   No  - keep" becomes "   Не - keep".
        text.replace(yes, QStringLiteral("\\1Да -"));
        text.replace(no, QStringLiteral("\\1Не -"));
        return text;
    }

    static QMessageBox::Icon toQt(MessageIcon icon) {
        switch (icon) {
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Warning:
        // Exclamation has no Qt icon of its own and shares the warning icon.
        case MessageIcon::Exclamation:
            return QMessageBox::Warning;
        case MessageIcon::Error:
            return QMessageBox::Critical;
        }
        // Reached only for a value outside the enumerators.
        return QMessageBox::NoIcon;
    }
};

// Null selects the real dialogs. setResponder only stores the pointer, so the caller keeps the
// replacement alive while it is installed.
Responder* g_responder = nullptr;

Responder& responder() {
    // A function-local static, built on first use.
    static DialogResponder dialogs;
    return g_responder ? *g_responder : dialogs;
}

} // namespace

void setResponder(Responder* r) {
    g_responder = r;
}

QString captionMessage() {
    return QStringLiteral("Съобщение");
}
QString captionWarning() {
    return QStringLiteral("Внимание");
}
QString captionError() {
    return QStringLiteral("Грешка");
}

void info(QWidget* parent, const QString& text) {
    responder().message(parent, captionMessage(), text, MessageIcon::Information);
}

void warning(QWidget* parent, const QString& text) {
    responder().message(parent, captionWarning(), text, MessageIcon::Warning);
}

void error(QWidget* parent, const QString& text) {
    responder().message(parent, captionError(), text, MessageIcon::Error);
}

void message(QWidget* parent, const QString& caption, const QString& text, MessageIcon icon) {
    responder().message(parent, caption, text, icon);
}

bool ask(QWidget* parent, const QString& text, const QString& caption) {
    // Caption and text change places here to match Responder::ask.
    return responder().ask(parent, caption, text);
}

bool askNoByDefault(QWidget* parent, const QString& text, const QString& caption) {
    return responder().askNoByDefault(parent, caption, text);
}

bool confirmDiscard(QWidget* parent) {
    return askNoByDefault(parent, QStringLiteral("Да се откажа ли от въведените данни?"));
}

QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                     const QString& filter) {
    return responder().openFileName(parent, caption, folder, filter);
}

QString saveFileName(QWidget* parent, const QString& caption, const QString& proposedPath,
                     const QString& filter) {
    return responder().saveFileName(parent, caption, proposedPath, filter);
}

std::optional<QString> inputText(QWidget* parent, const QString& caption, const QString& label,
                                 const QString& initial, bool password) {
    return responder().inputText(parent, caption, label, initial, password);
}

int Responder::runModal(QDialog& dialog) {
    // The base implementation runs the dialog's own event loop; a test responder can override it
    // to see or answer the window instead.
    return dialog.exec();
}

// Windows opened through this rather than through exec directly are seen by a replaced responder.
int runModal(QDialog& dialog) {
    return responder().runModal(dialog);
}

} // namespace ui
