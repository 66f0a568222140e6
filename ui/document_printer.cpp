/*
 * Prints rich-text documents one after another, each from a new page, and wraps that in PDF
 * output, a print dialog and a modal preview. printAll lays out clones of the documents for the
 * printer and counts all their pages first, so every footer can number pages across the whole set.
 * It then paints each page as a clipped strip of its document's layout, with the footer under it.
 * The public functions differ only in where the documents come from, QTextDocument or HTML
 * strings, and where the printer points.
 */
#include "ui/document_printer.h"

#include "ui/message_box.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>
#include <functional>
#include <memory>

namespace ui {

namespace {

// A4 portrait with margins of 18 mm left, 12 mm top, 15 mm right and 12 mm bottom; an empty title
// leaves the document name alone.
void setUp(QPrinter& printer, const QString& title = {}) {
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(18, 12, 15, 12), QPageLayout::Millimeter);
    if (!title.isEmpty())
        printer.setDocName(title);
}

// The page number over all the documents printed together.
struct Foot {
    QString text;
    // Number painted on the current page; printAll raises it to 1 before the first page.
    int page = 0;
    int pages = 0;
};

void paintFoot(QPainter& painter, const QPrinter& printer, const QRectF& area, const Foot& foot) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(7.5);
    const QFontMetricsF metrics(font, &printer);
    // The rule sits 0.6 line spacings below the body and the text line starts at 0.9, so the foot
    // fills 1.9 line spacings of the 2.2 that footHeight reserves.
    const double gap = metrics.lineSpacing() * 0.6;
    painter.setFont(font);
    painter.setPen(QPen(Qt::black, 0));
    painter.drawLine(QPointF(0, area.top() + gap), QPointF(area.width(), area.top() + gap));
    const QRectF line(0, area.top() + gap * 1.5, area.width(), metrics.lineSpacing());
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, foot.text);
    painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("Стр. %1 от %2").arg(foot.page).arg(foot.pages));
}

double footHeight(const QPrinter& printer, const QString& footer) {
    if (footer.isEmpty())
        return 0;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(7.5);
    return QFontMetricsF(font, &printer).lineSpacing() * 2.2;
}

bool printAll(QPrinter& printer, const QList<const QTextDocument*>& documents,
              const QString& footer) {
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    const double bodyHeight = page.height() - footHeight(printer, footer);
    // Laid out for the printer's resolution, so that point sizes come out as points.
    std::vector<std::unique_ptr<QTextDocument>> laidOut;
    int pages = 0;
    for (const QTextDocument* source : documents) {
        // Working on clones leaves the callers' documents with their own layout, margin and page
        // size.
        auto& document = laidOut.emplace_back(source->clone());
        document->documentLayout()->setPaintDevice(&printer);
        document->setDocumentMargin(0);
        // The page size makes the layout break into body-high pages, which pageCount then counts.
        document->setPageSize(QSizeF(page.width(), bodyHeight));
        // Summed before painting so the foot can say page 3 of 5 across documents.
        pages += document->pageCount();
    }
    Foot foot{footer, 0, pages};
    for (const auto& document : laidOut) {
        for (int p = 0; p < document->pageCount(); ++p) {
            // The first page is open after begin; every later page, including the first of the
            // next document, needs newPage, which is how each document starts on its own page.
            if (foot.page++ > 0 && !printer.newPage())
                return false;
            painter.save();
            // Page p is the layout's strip from p times bodyHeight: with bodyHeight 1000, page 2
            // draws layout 2000 to 3000 at the top of the paper, clipped to that strip.
            const QRectF body(0, p * bodyHeight, page.width(), bodyHeight);
            painter.translate(0, -body.top());
            painter.setClipRect(body);
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = body;
            // Text is painted black whatever the application's palette.
            context.palette.setColor(QPalette::Text, Qt::black);
            document->documentLayout()->draw(&painter, context);
            painter.restore();
            // Painted after restore, in untranslated coordinates; the zero-height area only
            // supplies the body's bottom and width.
            if (!footer.isEmpty())
                paintFoot(painter, printer, QRectF(0, bodyHeight, page.width(), 0), foot);
        }
    }
    return painter.end();
}

std::vector<std::unique_ptr<QTextDocument>> fromHtml(const QStringList& htmlDocuments) {
    std::vector<std::unique_ptr<QTextDocument>> documents;
    for (const QString& html : htmlDocuments)
        documents.emplace_back(std::make_unique<QTextDocument>())->setHtml(html);
    return documents;
}

// Pointers into owned, usable only while owned lives.
QList<const QTextDocument*> pointers(const std::vector<std::unique_ptr<QTextDocument>>& owned) {
    QList<const QTextDocument*> list;
    for (const auto& document : owned)
        list << document.get();
    return list;
}

bool writePdf(const QString& path, const QString& title,
              const std::function<bool(QPrinter&)>& paint) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    setUp(printer, title);
    return paint(printer);
}

// Returns whether every painting the preview asked for succeeded.
bool preview(QWidget* parent, const QString& title, const std::function<bool(QPrinter&)>& paint) {
    QPrinter printer(QPrinter::HighResolution);
    setUp(printer, title);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("printPreview"));
    dialog.setWindowTitle(QStringLiteral("Печат - ") + title);
    bool painted = true;
    // The preview may ask for painting more than once; one failure keeps painted false.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* target) {
        if (!paint(*target)) {
            painted = false;
            error(&dialog, QStringLiteral("Принтерът не може да отпечата документа."));
        }
    });
    dialog.resize(900, 1000);
    runModal(dialog);
    return painted;
}

} // namespace

bool printDocuments(QPrinter& printer, const QList<const QTextDocument*>& documents,
                    const QString& footer) {
    return printAll(printer, documents, footer);
}

bool printDocument(const QTextDocument& document, QPrinter& printer, const QString& footer) {
    return printAll(printer, {&document}, footer);
}

bool writeDocumentPdf(const QTextDocument& document, const QString& path, const QString& footer) {
    // The document's title meta-information names the PDF; an empty one leaves the name unset.
    return writePdf(path, document.metaInformation(QTextDocument::DocumentTitle),
                    [&](QPrinter& printer) { return printDocument(document, printer, footer); });
}

void previewDocument(QWidget* parent, const QTextDocument& document, const QString& title,
                     const QString& footer) {
    preview(parent, title,
            [&](QPrinter& printer) { return printDocument(document, printer, footer); });
}

bool printDocuments(QPrinter& printer, const QStringList& htmlDocuments) {
    const auto documents = fromHtml(htmlDocuments);
    return printAll(printer, pointers(documents), {});
}

bool writeDocumentsPdf(const QString& path, const QStringList& htmlDocuments) {
    return writePdf(path, {},
                    [&](QPrinter& printer) { return printDocuments(printer, htmlDocuments); });
}

bool choosePrinter(QWidget* parent, QPrinter& printer, const QString& title) {
    // Set up first so the dialog opens on A4 portrait with these margins.
    setUp(printer, title);
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    return runModal(dialog) == QDialog::Accepted;
}

bool previewDocuments(QWidget* parent, const QString& title, const QStringList& htmlDocuments) {
    return preview(parent, title,
                   [&](QPrinter& printer) { return printDocuments(printer, htmlDocuments); });
}

} // namespace ui
