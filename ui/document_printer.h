#pragma once

#include <QString>
#include <QStringList>

class QPrinter;
class QWidget;

// Printed documents made of rich-text pages (an invoice and its copy): each document starts on
// a page of its own, A4 portrait.
namespace ui {

// Paints the documents on the printer; false when the printer cannot be painted on.
bool printDocuments(QPrinter& printer, const QStringList& htmlDocuments);
bool writeDocumentsPdf(const QString& path, const QStringList& htmlDocuments);
// The print dialog, shown through the message seam; false when the user cancelled.
bool choosePrinter(QWidget* parent, QPrinter& printer);
// Modal print preview from which the user may also print; false when the documents could not
// be laid out on a page.
bool previewDocuments(QWidget* parent, const QString& title, const QStringList& htmlDocuments);

} // namespace ui
