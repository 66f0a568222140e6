/*
 * A dialog that shows an order's repair card built from a template, fills in the order's values
 * and prints it. The print mode is read once when the dialog is built and chooses between a
 * plain-text template in a monospace editor, printed through the dot-matrix window, and a rich
 * template in a text editor, previewed or written to PDF. reload reads the template, prepares its
 * currency placeholder and then calls fill. The print button is enabled only after a template has
 * been loaded, and print and writePdf check it.
 */
#include "orders/repair_card_window.h"

#include "orders/dot_matrix_window.h"
#include "orders/order_documents.h"
#include "shell/document_templates.h"
#include "store/database.h"
#include "ui/document_printer.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

TfrmPrnCard::TfrmPrnCard(store::Database& db, qint64 idPor, QWidget* parent)
    : QDialog(parent), db_(db), idPor_(idPor), mode_(orders::printMode()) {
    setObjectName(QStringLiteral("TfrmPrnCard"));
    setWindowTitle(QStringLiteral("Ремонтна карта на поръчка № %1").arg(idPor));
    memo1_ = new QPlainTextEdit(this);
    memo1_->setObjectName(QStringLiteral("Memo1"));
    // A monospace font without wrapping keeps the columns of the text template lined up as they
    // will print.
    QFont mono(QStringLiteral("DejaVu Sans Mono"), 9);
    mono.setStyleHint(QFont::TypeWriter);
    memo1_->setFont(mono);
    memo1_->setLineWrapMode(QPlainTextEdit::NoWrap);
    richEdit1_ = new QTextEdit(this);
    richEdit1_->setObjectName(QStringLiteral("RichEdit1"));
    check1_ = new QCheckBox(QStringLiteral("С цени"), this);
    check1_->setObjectName(QStringLiteral("Check1"));
    check1_->setChecked(true);
    initVariables_ = ui::namedPlainButton(this, "initVariables", QStringLiteral("Попълни"));
    bitBtn1_ = ui::namedPlainButton(this, "BitBtn1", QStringLiteral("Печат"));
    btnCancel_ = ui::namedPlainButton(this, "btnCancel", QStringLiteral("Затвори"));
    // Toggling prices reloads the template rather than calling fill alone, since fill works on the
    // editor's current text.
    connect(check1_, &QCheckBox::toggled, this, &TfrmPrnCard::reload);
    connect(initVariables_, &QPushButton::clicked, this, &TfrmPrnCard::fill);
    connect(bitBtn1_, &QPushButton::clicked, this, &TfrmPrnCard::print);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(check1_);
    buttons->addStretch();
    buttons->addWidget(initVariables_);
    buttons->addWidget(bitBtn1_);
    buttons->addWidget(btnCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memo1_, 1);
    layout->addWidget(richEdit1_, 1);
    layout->addLayout(buttons);
    resize(900, 640);
    // Loads and fills the card straight away, so the dialog opens showing it.
    reload();
}

bool TfrmPrnCard::withPrices() const {
    return check1_->isChecked();
}

QString TfrmPrnCard::printedText() const {
    return mode_ == orders::PrintMode::Text ? memo1_->toPlainText()
                                            : richEdit1_->document()->toPlainText();
}

const QTextDocument& TfrmPrnCard::document() const {
    return mode_ == orders::PrintMode::Text ? *memo1_->document() : *richEdit1_->document();
}

void TfrmPrnCard::reload() {
    // Both editors are cleared so that a failed load never leaves an earlier card in view.
    memo1_->clear();
    richEdit1_->clear();
    const bool text = mode_ == orders::PrintMode::Text;
    memo1_->setVisible(text);
    richEdit1_->setVisible(!text);
    const QString folder = shell::templateFolder(db_);
    QString path = folder + orders::kRepairCardTemplate + QStringLiteral(".txt");
    if (!text) {
        const shell::RichTemplate found =
            shell::findRichTemplate(folder, orders::kRepairCardTemplate);
        path = found.path;
        // A template that had to be converted is reported and then used.
        if (found.status == shell::RichTemplate::Status::Converted)
            ui::info(this, shell::convertedTemplateText(found));
        // When conversion is impossible or fails, printing is disabled and the editors stay empty.
        if (found.status == shell::RichTemplate::Status::ConverterMissing ||
            found.status == shell::RichTemplate::Status::ConversionFailed) {
            ui::error(this, shell::conversionFailedText(found));
            bitBtn1_->setEnabled(false);
            return;
        }
    }
    // read can also become false in the reader itself, so both a missing file and an unreadable
    // one lead to the same error.
    bool read = QFileInfo::exists(path);
    QString content;
    if (read)
        content =
            text ? shell::readTextTemplate(path, &read) : shell::readHtmlTemplate(path, &read);
    if (!read) {
        ui::error(this, orders::missingRepairCardTemplateText(mode_, folder));
        bitBtn1_->setEnabled(false);
        return;
    }
    if (text) {
        memo1_->setPlainText(orders::withCurrencyPlaceholder(content));
    } else {
        richEdit1_->setHtml(content);
        orders::giveCurrencyPlaceholder(*richEdit1_->document());
    }
    // Enabled again here because an earlier failed load may have disabled it.
    bitBtn1_->setEnabled(true);
    bitBtn1_->setFocus();
    fill();
}

void TfrmPrnCard::fill() {
    try {
        // The values are read again from the database on every fill, with or without prices as the
        // checkbox says.
        const shell::TemplateValues values =
            orders::repairCardValues(db_, idPor_, check1_->isChecked());
        if (mode_ == orders::PrintMode::Text)
            memo1_->setPlainText(shell::fillText(memo1_->toPlainText(), values)
                                     .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        else
            shell::fillDocument(*richEdit1_->document(), values);
    } catch (const store::DbError& e) {
        // On a database error the editor keeps the unfilled template and printing stays enabled.
        ui::error(this, e.message());
    }
}

bool TfrmPrnCard::writePdf(const QString& path) const {
    // Returns false in text mode or when no template was loaded, without writing anything.
    return mode_ == orders::PrintMode::Rich && bitBtn1_->isEnabled() &&
           ui::writeDocumentPdf(*richEdit1_->document(), path);
}

void TfrmPrnCard::print() {
    if (!bitBtn1_->isEnabled())
        return;
    if (mode_ == orders::PrintMode::Text) {
        TLX300 matrix(this);
        // The dot-matrix window gets the print file from the template folder and the card as one
        // string per line.
        matrix.setDocument(shell::templateFolder(db_) + orders::kRepairCardPrintFile,
                           memo1_->toPlainText().split(QLatin1Char('\n')));
        ui::runModal(matrix);
        return;
    }
    ui::previewDocument(this, *richEdit1_->document(),
                        QStringLiteral("Ремонтна карта № %1").arg(idPor_));
}
