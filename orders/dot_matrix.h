#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Text printing on a dot-matrix printer (Epson LX-300 class): the text is cut into sheets of H
// lines and, when its lines are wider than the paper, into fragments of W characters; every
// fragment is written to the print file and the file is sent to the printer as raw bytes.
namespace orders {

// The bytes the printer receives for a text: Windows-1251, then its Cyrillic letters moved to
// the printer's code page (0xC0..0xFF less 0x40, "№" 0xB9 to 0xD5, every other byte as it is).
QByteArray printerBytes(const QString& text);
QByteArray toPrinterCodePage(const QByteArray& windows1251);

// A sheet height or width as typed: a whole number, 0 for anything else or below 0.
int sheetDimension(const QString& typed);

// One pass of the paper through the printer.
struct MatrixFragment {
    int sheet = 1;      // from 1
    int fragment = 1;   // from 1
    int fragments = 1;  // of this sheet
    QStringList pieces; // one per line of the sheet
    QString prompt;     // asked before it is printed; empty when nothing is asked
};

// The fragments of a text, in print order. H 0: one sheet; W 0: one fragment per sheet. A
// sheet whose lines are all empty prints nothing when W is set.
QList<MatrixFragment> matrixFragments(const QStringList& lines, int height, int width);

// Where the text goes after the print file: nothing (file only), a device or file the bytes
// are appended to ("/dev/usb/lp0"), or a print queue fed with "lp -o raw" ("lp:queue").
inline const QString kMatrixPrinterKey = QStringLiteral("Matrix printer");
inline const QString kMatrixHeightKey = QStringLiteral("Matrix sheet height");
inline const QString kMatrixWidthKey = QStringLiteral("Matrix sheet width");

// Sends a print file to the printer; the reason in Bulgarian when it failed.
std::optional<QString> sendToMatrixPrinter(const QString& printFile, const QString& printer);

struct MatrixPrintResult {
    int printed = 0;        // fragments written and sent
    bool cancelled = false; // the user stopped at a prompt
    std::optional<QString> error;
};

// Prints the fragments: asks each prompt (false stops the printing; what was sent stays
// printed), writes the fragment's pieces to the print file (emptied first), each followed by
// CR LF, and sends the file to the printer. Stops at the first failure.
MatrixPrintResult printMatrixText(const QStringList& lines, int height, int width,
                                  const QString& printFile, const QString& printer,
                                  const std::function<bool(const QString& prompt)>& confirm);

} // namespace orders
