/*
 * Exercises the template editor window on copies of the shipped templates placed in a temporary
 * data folder. One test edits the HTML service order: it types bold text at the end, inserts a
 * field placeholder from the field list, saves, and reads the file back. It then switches to the
 * plain-text template and checks that saving writes no HTML. The other test closes the window with
 * unsaved edits and checks that one question names the file, and that the queued answer decides
 * whether the file on disk changes.
 */
#include "orders/template_editor_window.h"
#include "shell/document_templates.h"
#include "support/test_environment.h"
#include "support/widget_access.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QRegularExpression>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

using testing::child;
using testing::click;
using testing::TestEnvironment;

namespace {

// Returns the whole file decoded as UTF-8, or an empty string when it cannot be opened, so a
// missing save fails the later comparisons instead of stopping the test.
QString fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// The workshop edits its own copy of a template: what it types, formats and inserts is what
// the next document prints from.
class TestTemplateEditor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void editedTemplateIsSavedBack();
    void closingWithChangesAsksFirst_data();
    void closingWithChangesAsksFirst();
};

void TestTemplateEditor::editedTemplateIsSavedBack() {
    TestEnvironment env;
    const QString folder = env.path("data");
    QDir().mkpath(folder);
    shell::copyShippedTemplates(folder);
    TfrmTemplates editor(folder);
    editor.show();
    // The editor opens on the HTML service order, so every edit before the combo change goes into
    // serv_order.html.
    QCOMPARE(QFileInfo(editor.currentFile()).fileName(), QString("serv_order.html"));
    auto* text = child<QTextEdit>(editor, "RichEdit");
    QVERIFY(!text->toPlainText().isEmpty());

    QTextCursor cursor = text->textCursor();
    // Moving to the end puts the new text after the template's existing content, where the bold
    // toggled next applies to it.
    cursor.movePosition(QTextCursor::End);
    text->setTextCursor(cursor);
    click(editor, "btnBold");
    text->insertPlainText("Гаранция 6 месеца ");
    auto* fields = child<QListWidget>(editor, "lstFields");
    QVERIFY(fields->count() > 0);
    fields->setCurrentRow(0);
    // The field list keeps the placeholder that btnInsert puts into the text in each item's
    // UserRole data; it is wrapped in percent signs.
    const QString inserted = fields->currentItem()->data(Qt::UserRole).toString();
    QVERIFY(inserted.startsWith('%') && inserted.endsWith('%'));
    click(editor, "btnInsert");
    // Typing and inserting both mark the editor modified, and only the save clears it.
    QVERIFY(editor.isModified());
    click(editor, "btnSave");
    QVERIFY(!editor.isModified());

    const QString saved = fileText(editor.currentFile());
    QVERIFY2(saved.contains("Гаранция 6 месеца"), qPrintable(saved.right(400)));
    // The placeholder is saved as it stands, percent signs included, so the printing code can find
    // it.
    QVERIFY(saved.contains(inserted));
    // The typed text keeps its bold.
    QVERIFY2(
        QRegularExpression("font-weight:[67]00[^>]*>Гаранция 6 месеца").match(saved).hasMatch(),
        qPrintable(saved.right(600)));
    QCOMPARE(env.responder().messages.size(), 1); // where it was saved

    // The dot-matrix template is plain text and stays so.
    child<QComboBox>(editor, "cmbTemplate")->setCurrentIndex(2);
    // Index 2 of the template combo is the dot-matrix template, serv_order.txt.
    QCOMPARE(QFileInfo(editor.currentFile()).fileName(), QString("serv_order.txt"));
    text->moveCursor(QTextCursor::End);
    text->insertPlainText("\nКрай");
    click(editor, "btnSave");
    const QString plain = fileText(editor.currentFile());
    QVERIFY(plain.endsWith("\nКрай"));
    // With no "<html" in the file, the rich-text export was not used for this template.
    QVERIFY(!plain.contains("<html"));
}

// One row answers the close question with yes and the other with no.
void TestTemplateEditor::closingWithChangesAsksFirst_data() {
    QTest::addColumn<bool>("keep");
    QTest::newRow("yes saves") << true;
    QTest::newRow("no leaves the file") << false;
}

void TestTemplateEditor::closingWithChangesAsksFirst() {
    QFETCH(bool, keep);
    TestEnvironment env;
    const QString folder = env.path("data");
    QDir().mkpath(folder);
    shell::copyShippedTemplates(folder);
    TfrmTemplates editor(folder);
    editor.show();
    // The file's content before any edit, to tell afterwards whether closing wrote it.
    const QString before = fileText(editor.currentFile());
    child<QTextEdit>(editor, "RichEdit")->insertPlainText("Бележка ");
    // The answer is queued before the click because the question is asked while btnClose is
    // handled.
    env.responder().answers.enqueue(keep);
    click(editor, "btnClose");
    QCOMPARE(env.responder().questions.size(), 1);
    QVERIFY(env.responder().questions.first().contains("serv_order.html"));
    QVERIFY(!editor.isVisible());
    // The file keeps its old text exactly when the answer was no; after a yes it holds the added
    // note.
    QCOMPARE(fileText(editor.currentFile()) == before, !keep);
}

QTEST_MAIN(TestTemplateEditor)
#include "test_template_editor.moc"
