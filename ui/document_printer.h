#pragma once

#include "ui/grid_printer.h"

#include <QString>

class QPrinter;
class QTextDocument;
class QWidget;

namespace ui {

// Prints a rich document (a filled template) page by page, with the footer and the page number
// at the foot of every page; false when the printer cannot be painted on.
bool printDocument(const QTextDocument& document, QPrinter& printer,
                   const QString& footer = commonPrintFooter());
// The same pages as a PDF file.
bool writeDocumentPdf(const QTextDocument& document, const QString& path,
                      const QString& footer = commonPrintFooter());
// Modal print preview from which the user prints (to a printer or a PDF file).
void previewDocument(QWidget* parent, const QTextDocument& document, const QString& title,
                     const QString& footer = commonPrintFooter());

} // namespace ui
