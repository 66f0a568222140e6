/*
 * Reads printed output back for tests by running the pdftotext and pdfinfo command-line tools on a
 * PDF and parsing their standard output; printedText first renders a table view's grid through
 * GridPrinter to the given path.
 */
#include "support/pdf_reading.h"

#include "ui/grid_data.h"
#include "ui/grid_printer.h"

#include <QProcess>
#include <QStringList>

namespace testing {

QString pdfText(const QString& pdf, int first, int last) {
    QStringList args{QStringLiteral("-layout")};
    // A page range is passed only when first is positive; with first at 0, last is ignored and
    // every page is read.
    if (first > 0)
        args << QStringLiteral("-f") << QString::number(first) << QStringLiteral("-l")
             << QString::number(last);
    // The output name "-" makes pdftotext write to standard output, which is read back below.
    args << pdf << QStringLiteral("-");
    QProcess process;
    process.start(QStringLiteral("pdftotext"), args);
    // A run that fails to start or takes over 20 seconds gives an empty string.
    if (!process.waitForFinished(20000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

int pdfPages(const QString& pdf) {
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {pdf});
    process.waitForFinished(20000);
    const QString info = QString::fromUtf8(process.readAllStandardOutput());
    const qsizetype at = info.indexOf(QStringLiteral("Pages:"));
    // Skips the six characters of "Pages:" and reads the rest of that line, e.g. "Pages:     3"
    // gives 3; no such field gives 0.
    return at < 0 ? 0 : info.mid(at + 6).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
}

QString printedText(const QTableView& view, const ui::PrintHeader& header, const QString& pdf) {
    const ui::GridPrinter printer(ui::GridData::fromView(view), header);
    // A failed write gives an empty string, the same as an empty printout.
    if (!printer.writePdf(pdf))
        return {};
    return pdfText(pdf);
}

} // namespace testing
