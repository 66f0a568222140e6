#pragma once

#include "ui/grid_printer.h"

#include <QList>
#include <QString>
#include <QStringList>

class QPrinter;
class QTextDocument;
class QWidget;

// Printed documents made of rich text (a filled template, an invoice and its copy): A4
// portrait, each document starting on a page of its own.
namespace ui {

// Paints the documents on the printer. A footer, when given, goes with the page number at the
// foot of every page. False when the printer cannot be painted on.
bool printDocuments(QPrinter& printer, const QList<const QTextDocument*>& documents,
                    const QString& footer = {});

// One document with the common footer: the order documents.
bool printDocument(const QTextDocument& document, QPrinter& printer,
                   const QString& footer = commonPrintFooter());
bool writeDocumentPdf(const QTextDocument& document, const QString& path,
                      const QString& footer = commonPrintFooter());
// Modal print preview from which the user prints (to a printer or a PDF file).
void previewDocument(QWidget* parent, const QTextDocument& document, const QString& title,
                     const QString& footer = commonPrintFooter());

// Documents given as HTML, without a footer: the invoice and its copy.
bool printDocuments(QPrinter& printer, const QStringList& htmlDocuments);
bool writeDocumentsPdf(const QString& path, const QStringList& htmlDocuments);
// The print dialog, shown through the message seam; false when the user cancelled. The title
// names the document for the printer's queue and proposes the file name of a print to file.
bool choosePrinter(QWidget* parent, QPrinter& printer, const QString& title = {});
// False when the documents could not be laid out on a page.
bool previewDocuments(QWidget* parent, const QString& title, const QStringList& htmlDocuments);

} // namespace ui
