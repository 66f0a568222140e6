/*
 * Lets the user edit the four order document templates kept in a folder, one at a time, with
 * formatting tools and a list of placeholders to insert. Choosing a template goes through
 * chooseTemplate, which first asks keepChanges whether unsaved edits may be dropped or saved, then
 * loads the folder's file or, when it is absent, the program's shipped copy. It switches the
 * editor between rich HTML and unwrapped monospace plain text. The formatting buttons act on the
 * editor, and syncFormatButtons mirrors the cursor's format back into them. shownIndex_ stays -1
 * until the constructor's closing chooseTemplate(0); the path, save and placeholder code all index
 * choices() by it.
 */
#include "orders/template_editor_window.h"

#include "orders/order_documents.h"
#include "shell/document_templates.h"
#include "shell/help_window.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One editable template: title is shown in the combo box, file is a name inside the folder, and
// serviceOrder picks the service order placeholders over the repair card ones.
struct TemplateChoice {
    QString title;
    QString file;
    bool serviceOrder;
};

// The combo box is filled from this list in order, so a combo index is used directly as an index
// here; rich or plain is decided by the file's extension, not by a field.
const QList<TemplateChoice>& choices() {
    static const QList<TemplateChoice> all = {
        {QStringLiteral("Сервизна поръчка"), QStringLiteral("serv_order.html"), true},
        {QStringLiteral("Ремонтна карта"), QStringLiteral("ready_card.html"), false},
        {QStringLiteral("Сервизна поръчка - матричен принтер"), QStringLiteral("serv_order.txt"),
         true},
        {QStringLiteral("Ремонтна карта - матричен принтер"), QStringLiteral("ready_card.txt"),
         false},
    };
    return all;
}

// Checkable so that clicked(bool) carries the new checked state to the bold and italic handlers;
// syncFormatButtons later overwrites the state to match the cursor.
QToolButton* formatButton(QWidget* parent, const char* name, const QString& text,
                          const QString& tip) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolTip(tip);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setMinimumWidth(30);
    return button;
}

} // namespace

TfrmTemplates::TfrmTemplates(const QString& folder, QWidget* parent)
    : QDialog(parent), folder_(folder) {
    setObjectName(QStringLiteral("TfrmTemplates"));
    setWindowTitle(QStringLiteral("Шаблони на документите"));

    cmbTemplate_ = new QComboBox(this);
    cmbTemplate_->setObjectName(QStringLiteral("cmbTemplate"));
    // Each item reads as title plus file name in brackets.
    for (const TemplateChoice& choice : choices())
        cmbTemplate_->addItem(choice.title + QStringLiteral(" (") + choice.file + QLatin1Char(')'));

    editor_ = new QTextEdit(this);
    editor_->setObjectName(QStringLiteral("RichEdit"));
    btnBold_ = formatButton(this, "btnBold", QStringLiteral("Ж"), QStringLiteral("Удебелен"));
    QFont bold = btnBold_->font();
    bold.setBold(true);
    btnBold_->setFont(bold);
    btnItalic_ = formatButton(this, "btnItalic", QStringLiteral("К"), QStringLiteral("Курсив"));
    QFont italic = btnItalic_->font();
    italic.setItalic(true);
    btnItalic_->setFont(italic);
    cmbSize_ = new QComboBox(this);
    cmbSize_->setObjectName(QStringLiteral("cmbSize"));
    cmbSize_->setToolTip(QStringLiteral("Размер на буквите"));
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 24})
        cmbSize_->addItem(QString::number(size));
    btnLeft_ =
        formatButton(this, "btnLeft", QStringLiteral("Ляво"), QStringLiteral("Подравняване вляво"));
    btnCenter_ =
        formatButton(this, "btnCenter", QStringLiteral("Център"), QStringLiteral("Центриране"));
    btnRight_ = formatButton(this, "btnRight", QStringLiteral("Дясно"),
                             QStringLiteral("Подравняване вдясно"));

    lstFields_ = new QListWidget(this);
    lstFields_->setObjectName(QStringLiteral("lstFields"));
    btnInsert_ = ui::namedPlainButton(this, "btnInsert", QStringLiteral("Вмъкни"));
    btnSave_ = ui::namedPlainButton(this, "btnSave", QStringLiteral("Запис"));
    btnClose_ = ui::namedPlainButton(this, "btnClose", QStringLiteral("Затвори"));

    // Connected only after the items are added, so filling the combo box loads nothing; the
    // constructor's last step loads the first template itself.
    connect(cmbTemplate_, &QComboBox::currentIndexChanged, this, &TfrmTemplates::chooseTemplate);
    // The clicked flag is the button's new checked state; merging applies it to the selection, or
    // to what is typed next when nothing is selected.
    connect(btnBold_, &QToolButton::clicked, this, [this](bool on) {
        QTextCharFormat format;
        format.setFontWeight(on ? QFont::Bold : QFont::Normal);
        editor_->mergeCurrentCharFormat(format);
    });
    connect(btnItalic_, &QToolButton::clicked, this, [this](bool on) {
        QTextCharFormat format;
        format.setFontItalic(on);
        editor_->mergeCurrentCharFormat(format);
    });
    // textActivated fires only on a choice by the user, so the size set by syncFormatButtons does
    // not reformat the text; "12" becomes 12.0 points.
    connect(cmbSize_, &QComboBox::textActivated, this, [this](const QString& size) {
        QTextCharFormat format;
        format.setFontPointSize(size.toDouble());
        editor_->mergeCurrentCharFormat(format);
    });
    // The three buttons are checkable but not exclusive, so after setting the paragraph alignment
    // syncFormatButtons rechecks them to leave exactly one checked.
    for (auto [button, alignment] :
         {std::pair{btnLeft_, Qt::AlignLeft}, std::pair{btnCenter_, Qt::AlignHCenter},
          std::pair{btnRight_, Qt::AlignRight}}) {
        connect(button, &QToolButton::clicked, this, [this, alignment] {
            editor_->setAlignment(alignment);
            syncFormatButtons();
        });
    }
    // Both signals are needed: moving into another paragraph can change the alignment while the
    // character format stays the same.
    connect(editor_, &QTextEdit::cursorPositionChanged, this, &TfrmTemplates::syncFormatButtons);
    connect(editor_, &QTextEdit::currentCharFormatChanged, this, &TfrmTemplates::syncFormatButtons);
    connect(lstFields_, &QListWidget::itemDoubleClicked, this, &TfrmTemplates::insertPlaceholder);
    connect(btnInsert_, &QPushButton::clicked, this, &TfrmTemplates::insertPlaceholder);
    connect(btnSave_, &QPushButton::clicked, this, &TfrmTemplates::save);
    connect(btnClose_, &QPushButton::clicked, this, &TfrmTemplates::reject);

    auto* tools = new QHBoxLayout;
    tools->addWidget(new QLabel(QStringLiteral("Шаблон:"), this));
    tools->addWidget(cmbTemplate_, 1);
    tools->addSpacing(12);
    for (QWidget* w : std::initializer_list<QWidget*>{btnBold_, btnItalic_, cmbSize_, btnLeft_,
                                                      btnCenter_, btnRight_})
        tools->addWidget(w);
    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("Променливи:"), this));
    side->addWidget(lstFields_, 1);
    side->addWidget(btnInsert_);
    auto* body = new QHBoxLayout;
    body->addWidget(editor_, 3);
    body->addLayout(side, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(
        new QLabel(QStringLiteral("Папка: ") + QDir::toNativeSeparators(folder_), this), 1);
    buttons->addWidget(btnSave_);
    buttons->addWidget(btnClose_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    shell::addHelpAction(this, "Action1", QStringLiteral("Шаблони_на_документи"));
    resize(1000, 680);
    // shownIndex_ is still -1 here, so keepChanges lets this first load through without asking.
    chooseTemplate(0);
}

QString TfrmTemplates::currentFile() const {
    // Always a path inside folder_, even when the editor was loaded from the shipped copy, so the
    // first save creates the workshop's own file.
    return QDir(folder_).filePath(choices().at(shownIndex_).file);
}

bool TfrmTemplates::isModified() const {
    return editor_->document()->isModified();
}

// serv_order.html gives rich text, serv_order.txt plain.
bool TfrmTemplates::richTemplate() const {
    return choices().at(shownIndex_).file.endsWith(QLatin1String(".html"));
}

// True means go on: nothing is shown or changed, the user declines to save (the edits are
// dropped), or the save works. False only when the save fails.
bool TfrmTemplates::keepChanges() {
    if (shownIndex_ < 0 || !isModified())
        return true;
    if (!ui::ask(this, QStringLiteral("Шаблонът %1 е променен. Да бъде ли записан?")
                           .arg(choices().at(shownIndex_).file)))
        return true;
    return save();
}

void TfrmTemplates::chooseTemplate(int index) {
    // A negative index or the template already shown does nothing.
    if (index < 0 || index == shownIndex_)
        return;
    if (!keepChanges()) {
        // The blocker keeps the restored index from calling chooseTemplate again.
        const QSignalBlocker block(cmbTemplate_);
        cmbTemplate_->setCurrentIndex(shownIndex_);
        return;
    }
    // Set before richTemplate, fillPlaceholders and the path use it.
    shownIndex_ = index;
    const TemplateChoice& choice = choices().at(index);
    QString path = QDir(folder_).filePath(choice.file);
    // A missing rich file is looked up by its base name, such as serv_order; a conversion is
    // reported, any other status but Missing shows an error, and Missing falls through silently to
    // the shipped copy.
    if (richTemplate() && !QFileInfo::exists(path)) {
        const shell::RichTemplate found =
            shell::findRichTemplate(folder_, QFileInfo(choice.file).completeBaseName());
        if (found.status == shell::RichTemplate::Status::Converted)
            ui::info(this, shell::convertedTemplateText(found));
        else if (found.status != shell::RichTemplate::Status::Missing)
            ui::error(this, shell::conversionFailedText(found));
    }
    // A template the workshop does not have yet starts from the program's own.
    if (!QFileInfo::exists(path))
        path = shell::shippedTemplatePath(choice.file);
    const bool rich = richTemplate();
    editor_->setAcceptRichText(rich);
    if (rich) {
        editor_->setLineWrapMode(QTextEdit::WidgetWidth);
        editor_->setHtml(shell::readHtmlTemplate(path));
    } else {
        // Fixed-width font without wrapping keeps each line and column of a plain template as
        // written.
        QFont mono(QStringLiteral("DejaVu Sans Mono"), 10);
        mono.setStyleHint(QFont::TypeWriter);
        editor_->document()->setDefaultFont(mono);
        editor_->setLineWrapMode(QTextEdit::NoWrap);
        editor_->setPlainText(shell::readTextTemplate(path));
    }
    // A freshly loaded template counts as unmodified, so keepChanges asks only after real edits.
    editor_->document()->setModified(false);
    // Plain templates cannot store formatting, so their tools are disabled.
    for (QWidget* w : std::initializer_list<QWidget*>{btnBold_, btnItalic_, cmbSize_, btnLeft_,
                                                      btnCenter_, btnRight_})
        w->setEnabled(rich);
    fillPlaceholders();
    syncFormatButtons();
}

void TfrmTemplates::fillPlaceholders() {
    lstFields_->clear();
    const auto fields = choices().at(shownIndex_).serviceOrder ? orders::serviceOrderPlaceholders()
                                                               : orders::repairCardPlaceholders();
    for (const orders::PlaceholderInfo& field : fields) {
        // The shown text adds the meaning; UserRole holds only the placeholder, which is what gets
        // inserted.
        auto* item = new QListWidgetItem(shell::placeholder(field.name) + QStringLiteral(" - ") +
                                         field.meaning);
        item->setData(Qt::UserRole, shell::placeholder(field.name));
        lstFields_->addItem(item);
    }
    // Preselects the first field so Insert works at once; on an empty list no item becomes current
    // and insertPlaceholder returns.
    lstFields_->setCurrentRow(0);
}

void TfrmTemplates::insertPlaceholder() {
    const QListWidgetItem* item = lstFields_->currentItem();
    if (!item)
        return;
    // Inserted at the cursor, replacing any selection; focus goes back so typing can go on.
    editor_->textCursor().insertText(item->data(Qt::UserRole).toString());
    editor_->setFocus();
}

void TfrmTemplates::syncFormatButtons() {
    const QTextCharFormat format = editor_->currentCharFormat();
    // Any weight from Bold up counts as bold.
    btnBold_->setChecked(format.fontWeight() >= QFont::Bold);
    btnItalic_->setChecked(format.fontItalic());
    // A point size of 0 means the character format sets none, so the document's default is shown;
    // 10.5 points rounds to "11".
    const double size = format.fontPointSize() > 0
                            ? format.fontPointSize()
                            : editor_->document()->defaultFont().pointSizeF();
    const QSignalBlocker block(cmbSize_);
    cmbSize_->setCurrentText(QString::number(qRound(size)));
    const Qt::Alignment alignment = editor_->alignment();
    btnCenter_->setChecked(alignment & Qt::AlignHCenter);
    btnRight_->setChecked(alignment & Qt::AlignRight);
    // Left is checked whenever neither centre nor right is set, so justified text also shows as
    // left.
    btnLeft_->setChecked(!(alignment & (Qt::AlignHCenter | Qt::AlignRight)));
}

bool TfrmTemplates::save() {
    const QString path = currentFile();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves the old file whole.
    QSaveFile file(path);
    const QByteArray bytes =
        richTemplate() ? editor_->document()->toHtml().toUtf8() : editor_->toPlainText().toUtf8();
    // A short write counts as a failure, like a failed open or commit.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        ui::error(this, QStringLiteral("Шаблонът не може да бъде записан във файла\n%1\n%2")
                            .arg(QDir::toNativeSeparators(path), file.errorString()));
        return false;
    }
    // Marked unmodified only after the commit has succeeded.
    editor_->document()->setModified(false);
    ui::info(
        this,
        QStringLiteral("Шаблонът е записан във файла\n%1").arg(QDir::toNativeSeparators(path)));
    return true;
}

// Closing by the Close button or Escape passes through keepChanges; a failed save keeps the dialog
// open.
void TfrmTemplates::reject() {
    if (keepChanges())
        QDialog::reject();
}
