/*
 * Builds and prints the service order of one order. The constructor creates an editor, a read-only
 * path field and two buttons, then calls load(). load() picks the template for the print mode,
 * reads it and calls replace(), which fills the template's placeholders with the order's values.
 * The replace button's caption also serves as the state: kReplace after a successful fill, kError
 * after any failure. print() and writePdf() act only in the kReplace state: text mode passes the
 * lines to the dot-matrix window, and rich mode opens a print preview of the document.
 */
#include "orders/service_order_window.h"

#include "orders/dot_matrix_window.h"
#include "shell/document_templates.h"
#include "store/database.h"
#include "ui/document_printer.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {
// The two captions of the replace button; state() reads them back to tell a filled document from a
// failed one.
const QString kReplace = QStringLiteral("Replace");
const QString kError = QStringLiteral("Error");
} // namespace

TfrmRTF::TfrmRTF(store::Database& db, qint64 idPor, QWidget* parent)
    : QDialog(parent), db_(db), idPor_(idPor), mode_(orders::printMode()) {
    setObjectName(QStringLiteral("TfrmRTF"));
    setWindowTitle(QStringLiteral("Сервизна поръчка"));
    richEdit_ = new QTextEdit(this);
    richEdit_->setObjectName(QStringLiteral("RichEdit"));
    rtfFile_ = ui::namedEdit(this, "RTFfile");
    rtfFile_->setReadOnly(true);
    btnReplace_ = ui::namedPlainButton(this, "btnReplace", QString());
    btnPrint_ = ui::namedPlainButton(this, "btnPrint", QStringLiteral("Печат"));
    connect(btnReplace_, &QPushButton::clicked, this, &TfrmRTF::replace);
    connect(btnPrint_, &QPushButton::clicked, this, &TfrmRTF::print);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rtfFile_);
    layout->addWidget(richEdit_, 1);
    layout->addWidget(btnReplace_);
    layout->addWidget(btnPrint_);
    load();
}

QString TfrmRTF::state() const {
    return btnReplace_->text();
}

QString TfrmRTF::templatePath() const {
    return rtfFile_->text();
}

QTextDocument* TfrmRTF::document() const {
    return richEdit_->document();
}

QString TfrmRTF::printedText() const {
    return richEdit_->document()->toPlainText();
}

void TfrmRTF::load() {
    const QString folder = shell::templateFolder(db_);
    QString path;
    // Text mode uses the ".txt" file in the template folder directly. Rich mode asks
    // findRichTemplate, which may convert the template; if the converter is missing or the
    // conversion failed, loading stops with kError before anything is read.
    if (mode_ == orders::PrintMode::Text) {
        path = folder + orders::kServiceOrderTemplate + QStringLiteral(".txt");
    } else {
        const shell::RichTemplate found =
            shell::findRichTemplate(folder, orders::kServiceOrderTemplate);
        path = found.path;
        if (found.status == shell::RichTemplate::Status::Converted)
            ui::info(this, shell::convertedTemplateText(found));
        if (found.status == shell::RichTemplate::Status::ConverterMissing ||
            found.status == shell::RichTemplate::Status::ConversionFailed) {
            rtfFile_->setText(path);
            ui::error(this, shell::conversionFailedText(found));
            btnReplace_->setText(kError);
            return;
        }
    }
    rtfFile_->setText(path);
    // The existence check sets the first value of read, and the reader can then clear it through
    // the pointer, so a missing file and an unreadable file both end in the missing-template
    // message.
    bool read = QFileInfo::exists(path);
    QString content;
    if (read)
        content = mode_ == orders::PrintMode::Text ? shell::readTextTemplate(path, &read)
                                                   : shell::readHtmlTemplate(path, &read);
    if (!read) {
        ui::error(this, orders::missingServiceOrderTemplateText(path));
        btnReplace_->setText(kError);
        return;
    }
    if (mode_ == orders::PrintMode::Text)
        richEdit_->setPlainText(content);
    else
        richEdit_->setHtml(content);
    // Filling right after loading means the document is ready as soon as the window is created;
    // print() needs no separate step.
    replace();
}

void TfrmRTF::replace() {
    btnReplace_->setText(kReplace);
    // A template without the servicename placeholder is not filled at all: a warning is shown and
    // the state becomes kError.
    if (!richEdit_->document()->toPlainText().contains(
            shell::placeholder(QStringLiteral("servicename")))) {
        ui::message(this, ui::captionMessage(), orders::missingServiceNameText(),
                    ui::MessageIcon::Warning);
        btnReplace_->setText(kError);
        return;
    }
    try {
        const shell::TemplateValues values = orders::serviceOrderValues(db_, idPor_, mode_);
        // In text mode CRLF becomes LF, so print() can split the text on '\n' and get lines
        // without a trailing '\r'.
        if (mode_ == orders::PrintMode::Text)
            richEdit_->setPlainText(shell::fillText(richEdit_->document()->toPlainText(), values)
                                        .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        else
            shell::fillDocument(*richEdit_->document(), values);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        btnReplace_->setText(kError);
    }
}

bool TfrmRTF::writePdf(const QString& path) const {
    // The state is checked first, so no file is written for a failed document.
    return state() == kReplace && ui::writeDocumentPdf(*richEdit_->document(), path);
}

void TfrmRTF::print() {
    if (state() != kReplace)
        return;
    const QString title = QStringLiteral("Сервизна поръчка № %1").arg(idPor_);
    if (mode_ == orders::PrintMode::Text) {
        TLX300 matrix(this);
        matrix.setDocument(shell::templateFolder(db_) + orders::kServiceOrderPrintFile,
                           printedText().split(QLatin1Char('\n')));
        ui::runModal(matrix);
        return;
    }
    ui::previewDocument(this, *richEdit_->document(), title);
}
