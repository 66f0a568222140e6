#include "ui/document_printer.h"

#include "ui/message_box.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>
#include <memory>

namespace ui {

namespace {

void setUp(QPrinter& printer, const QString& title) {
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(18, 12, 15, 12), QPageLayout::Millimeter);
    printer.setDocName(title);
}

} // namespace

bool printDocument(const QTextDocument& source, QPrinter& printer, const QString& footer) {
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const std::unique_ptr<QTextDocument> document(source.clone());
    document->documentLayout()->setPaintDevice(&printer);
    document->setDocumentMargin(0);

    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    const double width = page.width();
    QFont footFont(QStringLiteral("DejaVu Sans"));
    footFont.setPointSizeF(7.5);
    const QFontMetricsF footMetrics(footFont, &printer);
    const double gap = footMetrics.lineSpacing() * 0.6;
    const double footHeight = footMetrics.lineSpacing() + 2 * gap;
    const double bodyHeight = page.height() - footHeight;
    document->setPageSize(QSizeF(width, bodyHeight));
    const int pages = document->pageCount();

    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            printer.newPage();
        painter.save();
        const QRectF body(0, p * bodyHeight, width, bodyHeight);
        painter.translate(0, -body.top());
        painter.setClipRect(body);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = body;
        context.palette.setColor(QPalette::Text, Qt::black);
        document->documentLayout()->draw(&painter, context);
        painter.restore();

        const double top = bodyHeight + gap;
        painter.setFont(footFont);
        painter.setPen(QPen(Qt::black, 0));
        painter.drawLine(QPointF(0, top), QPointF(width, top));
        const QRectF line(0, top + gap / 2, width, footMetrics.lineSpacing());
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, footer);
        painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("Стр. %1 от %2").arg(p + 1).arg(pages));
    }
    return painter.end();
}

bool writeDocumentPdf(const QTextDocument& document, const QString& path, const QString& footer) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    setUp(printer, document.metaInformation(QTextDocument::DocumentTitle));
    return printDocument(document, printer, footer);
}

void previewDocument(QWidget* parent, const QTextDocument& document, const QString& title,
                     const QString& footer) {
    QPrinter printer(QPrinter::HighResolution);
    setUp(printer, title);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("printPreview"));
    dialog.setWindowTitle(QStringLiteral("Печат - ") + title);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* target) {
        if (!printDocument(document, *target, footer))
            error(&dialog, QStringLiteral("Принтерът не може да отпечата "
                                          "документа."));
    });
    runModal(dialog);
}

} // namespace ui
