#include "ui/document_printer.h"

#include "ui/message_box.h"

#include <QAbstractTextDocumentLayout>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>

namespace ui {

namespace {

void setUp(QPrinter& printer) {
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(15, 12, 15, 12), QPageLayout::Millimeter));
}

} // namespace

bool printDocuments(QPrinter& printer, const QStringList& htmlDocuments) {
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRectF page(QPointF(0, 0), printer.pageRect(QPrinter::DevicePixel).size());
    bool first = true;
    for (const QString& html : htmlDocuments) {
        QTextDocument doc;
        // Laid out for the printer's resolution, so that point sizes come out as points.
        doc.documentLayout()->setPaintDevice(&printer);
        doc.setDocumentMargin(0);
        doc.setHtml(html);
        doc.setPageSize(page.size());
        for (int i = 0; i < doc.pageCount(); ++i) {
            if (!first && !printer.newPage())
                return false;
            first = false;
            painter.save();
            painter.translate(0, -i * page.height());
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = QRectF(0, i * page.height(), page.width(), page.height());
            painter.setClipRect(context.clip);
            doc.documentLayout()->draw(&painter, context);
            painter.restore();
        }
    }
    return painter.end();
}

bool writeDocumentsPdf(const QString& path, const QStringList& htmlDocuments) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    setUp(printer);
    return printDocuments(printer, htmlDocuments);
}

bool choosePrinter(QWidget* parent, QPrinter& printer) {
    setUp(printer);
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    return runModal(dialog) == QDialog::Accepted;
}

bool previewDocuments(QWidget* parent, const QString& title, const QStringList& htmlDocuments) {
    QPrinter printer(QPrinter::HighResolution);
    setUp(printer);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(QStringLiteral("PrintPreview"));
    preview.setWindowTitle(title);
    bool painted = true;
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&](QPrinter* p) { painted = printDocuments(*p, htmlDocuments) && painted; });
    preview.resize(900, 1000);
    runModal(preview);
    return painted;
}

} // namespace ui
