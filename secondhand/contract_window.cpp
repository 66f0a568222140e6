/*
 * Builds a printable second-hand contract from the workshop's HTML template for its kind and fills
 * it with values read from the database. The constructor runs load() once, so ok() is settled as
 * soon as the object exists. load() either completes or stops at the first problem, shows a
 * message and leaves ok_ false. writePdf() and preview() both do nothing when ok_ is false.
 */
#include "secondhand/contract_window.h"

#include "secondhand/consignment_contracts.h"
#include "shell/document_templates.h"
#include "store/database.h"
#include "ui/document_printer.h"
#include "ui/message_box.h"

#include <QFileInfo>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace secondhand;

// The editor is created before load() because load() fills the editor's document.
ContractWindow::ContractWindow(Kind kind, store::Database& db, qint64 number,
                               const QString& userName, QWidget* parent, bool levaBeside)
    : QDialog(parent), kind_(kind), db_(db), number_(number), userName_(userName),
      levaBeside_(levaBeside) {
    setWindowTitle(title());
    richEdit_ = new QTextEdit(this);
    richEdit_->setObjectName(QStringLiteral("RichEdit"));
    richEdit_->setLineWrapMode(QTextEdit::WidgetWidth);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(richEdit_);
    load();
}

QTextDocument* ContractWindow::document() const {
    return richEdit_->document();
}

QString ContractWindow::title() const {
    return kind_ == Kind::Consignment ? QStringLiteral("Консигнационен договор № %1").arg(number_)
                                      : QStringLiteral("Договор за продажба № %1").arg(number_);
}

// Clearing ok_ disables writePdf and preview. Consignment failures use ui::error, while sale
// failures use ui::message with the program caption and an error icon.
void ContractWindow::fail(const QString& text) {
    ok_ = false;
    if (kind_ == Kind::Consignment)
        ui::error(this, text);
    else
        ui::message(this, ui::captionMessage(), text, ui::MessageIcon::Error);
}

void ContractWindow::load() {
    // Starts optimistic; every path that returns early sets ok_ back to false.
    ok_ = true;
    const bool consignment = kind_ == Kind::Consignment;
    const shell::RichTemplate found = shell::findRichTemplate(
        shell::templateFolder(db_), consignment ? kConsignmentTemplate : kSaleTemplate);
    path_ = found.path;
    // A converted template only brings an informational message and loading goes on; only a
    // missing converter or a failed conversion stops here.
    if (found.status == shell::RichTemplate::Status::Converted)
        ui::info(this, shell::convertedTemplateText(found));
    if (found.status == shell::RichTemplate::Status::ConverterMissing ||
        found.status == shell::RichTemplate::Status::ConversionFailed) {
        ok_ = false;
        ui::error(this, shell::conversionFailedText(found));
        return;
    }
    // The existence check means readHtmlTemplate is only called for a file that exists; its own
    // success then overwrites read.
    bool read = QFileInfo::exists(path_);
    const QString html = read ? shell::readHtmlTemplate(path_, &read) : QString();
    if (!read) {
        fail(consignment ? missingConsignmentTemplateText() : missingSaleTemplateText());
        return;
    }
    richEdit_->setHtml(html);
    // Contracts read as justified text unless the template aligns a paragraph itself.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        // A paragraph that already carries an alignment property keeps it.
        if (block.blockFormat().hasProperty(QTextFormat::BlockAlignment))
            continue;
        QTextCursor cursor(block);
        QTextBlockFormat format = block.blockFormat();
        format.setAlignment(Qt::AlignJustify);
        cursor.setBlockFormat(format);
    }
    std::optional<shell::TemplateValues> values;
    try {
        values = consignment ? consignmentContractValues(db_, number_, userName_, levaBeside_)
                             : saleContractValues(db_, number_, userName_, levaBeside_);
    } catch (const store::DbError& e) {
        // A database error shows its own message instead of the kind-specific text from fail(),
        // but it still disables the document.
        ok_ = false;
        ui::error(this, e.message());
        return;
    }
    // No values means the contract number has no articles to print.
    if (!values) {
        fail(consignment ? noContractArticlesText(number_) : noSaleArticlesText(number_));
        return;
    }
    shell::fillDocument(*document(), *values, consignment ? kConsignmentMark : kSaleMark);
    document()->setMetaInformation(QTextDocument::DocumentTitle, title());
}

bool ContractWindow::writePdf(const QString& path) const {
    // The ok_ test short-circuits, so a failed document never reaches the PDF writer.
    return ok_ && ui::writeDocumentPdf(*document(), path);
}

void ContractWindow::preview() {
    if (ok_)
        ui::previewDocument(this, *document(), title());
}
