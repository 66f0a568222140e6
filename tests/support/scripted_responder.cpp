/*
 * Each message-box call is recorded into the responder's public lists, and each answer is taken
 * from the front of a queue the test filled beforehand, with a fallback when that queue is empty.
 */
#include "support/scripted_responder.h"

namespace testing {

QStringList ScriptedResponder::texts() const {
    QStringList list;
    for (const Message& m : messages)
        list << m.text;
    return list;
}

void ScriptedResponder::clear() {
    messages.clear();
    questions.clear();
    questionCaptions.clear();
    answers.clear();
    fileNames.clear();
    inputs.clear();
}

void ScriptedResponder::message(QWidget*, const QString& caption, const QString& text,
                                ui::MessageIcon icon) {
    messages.append({caption, text, icon});
}

bool ScriptedResponder::ask(QWidget*, const QString& caption, const QString& text) {
    questions << text;
    questionCaptions << caption;
    // Each question takes one answer in order; an empty queue answers No.
    return answers.isEmpty() ? false : answers.dequeue();
}

// openFileName and saveFileName draw from the same fileNames queue; an empty queue gives an empty
// string, as a cancelled dialog does.
QString ScriptedResponder::openFileName(QWidget*, const QString&, const QString&, const QString&) {
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

QString ScriptedResponder::saveFileName(QWidget*, const QString& caption, const QString& proposed,
                                        const QString&) {
    saveCaptions << caption;
    proposedPaths << proposed;
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

std::optional<QString> ScriptedResponder::inputText(QWidget*, const QString&, const QString&,
                                                    const QString&, bool) {
    return inputs.isEmpty() ? std::nullopt : inputs.dequeue();
}

int ScriptedResponder::runModal(QDialog& dialog) {
    // Without a modalRunner, the base Responder runs the dialog's real modal loop.
    return modalRunner ? modalRunner(dialog) : ui::Responder::runModal(dialog);
}

} // namespace testing
