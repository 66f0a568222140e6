/*
 * Turns text into raw printer bytes and feeds it to a dot-matrix printer, one paper pass at a
 * time. matrixFragments cuts the lines into sheets of height lines and each sheet into column
 * slices of width characters, and attaches the prompt each pass needs. printMatrixText walks those
 * fragments in order, asks the confirm callback, rewrites the single print file with the
 * fragment's pieces encoded by printerBytes, and hands that file to sendToMatrixPrinter. Every
 * fragment uses the same print file and empties it before writing, so each fragment must be sent
 * before the next is written. Failures come back as Bulgarian message strings.
 */
#include "orders/dot_matrix.h"

#include "shell/document_templates.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <algorithm>

namespace orders {

// Works on a copy, byte by byte: 0xC0..0xFF move down by 0x40 (0xC0 gives 0x80, 0xFF gives 0xBF),
// 0xB9 becomes 0xD5, and every other byte, ASCII included, passes unchanged. The cast to unsigned
// char is needed because char may be signed, and then 0xC0 would compare as a negative value.
QByteArray toPrinterCodePage(const QByteArray& windows1251) {
    QByteArray bytes = windows1251;
    for (char& c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0xC0)
            c = char(b - 0x40);
        else if (b == 0xB9)
            c = char(0xD5);
    }
    return bytes;
}

QByteArray printerBytes(const QString& text) {
    return toPrinterCodePage(shell::toWindows1251(text));
}

// Returns 0 for empty, non-numeric or non-positive input; " 66 " gives 66, while "-3" and "abc"
// both give 0. Callers treat 0 as no limit on that dimension.
int sheetDimension(const QString& typed) {
    bool ok = false;
    const int value = typed.trimmed().toInt(&ok);
    return ok && value > 0 ? value : 0;
}

QList<MatrixFragment> matrixFragments(const QStringList& lines, int height, int width) {
    QList<MatrixFragment> result;
    // Height 0 puts every line on one sheet, and the step stays at least 1.
    const qsizetype perSheet = height > 0 ? height : std::max<qsizetype>(lines.size(), 1);
    int sheet = 0;
    for (qsizetype first = 0; first < lines.size(); first += perSheet) {
        ++sheet;
        const QStringList sheetLines = lines.mid(first, perSheet);
        qsizetype longest = 0;
        for (const QString& line : sheetLines)
            longest = std::max(longest, line.size());
        // The count is the ceiling of the longest line divided by the width: 170 characters at
        // width 80 gives (170+79)/80 = 3 passes. Width 0 means one pass with the lines unsliced.
        const int count = width > 0 ? int((longest + width - 1) / width) : 1;
        for (int k = 1; k <= count; ++k) {
            MatrixFragment fragment;
            fragment.sheet = sheet;
            fragment.fragment = k;
            fragment.fragments = count;
            for (const QString& line : sheetLines)
                fragment.pieces << (width > 0 ? line.mid(qsizetype(width) * (k - 1), width) : line);
            // A sliced sheet prompts before each of its fragments, including the first. An
            // unsliced sheet prompts only from sheet 2 on, so a one-sheet, one-pass text prints
            // without a question.
            if (count > 1)
                fragment.prompt =
                    QStringLiteral("Поставете лист %1 фрагмент %2. Продължение?").arg(sheet).arg(k);
            else if (sheet > 1)
                fragment.prompt = QStringLiteral("Поставете лист %1. Продължение?").arg(sheet);
            result << fragment;
        }
    }
    return result;
}

// An empty printer means the text goes only to the file, and that counts as success. A target
// starting with "lp:" is handed to the lp command with the raw option, using the text after the
// prefix as the destination when there is any. Any other target is opened as a file or device, and
// the whole print file is appended to it.
std::optional<QString> sendToMatrixPrinter(const QString& printFile, const QString& printer) {
    const QString target = printer.trimmed();
    if (target.isEmpty())
        return std::nullopt;
    if (target.startsWith(QLatin1String("lp:"))) {
        const QString queue = target.mid(3).trimmed();
        QStringList arguments;
        if (!queue.isEmpty())
            arguments << QStringLiteral("-d") << queue;
        arguments << QStringLiteral("-o") << QStringLiteral("raw") << printFile;
        QProcess lp;
        lp.start(QStringLiteral("lp"), arguments);
        // Waits up to 10 s for lp to start and up to 60 s for it to finish. A crash or non-zero
        // exit returns lp's standard error inside the message.
        if (!lp.waitForStarted(10000))
            return QStringLiteral("Програмата за печат lp не може да бъде стартирана.");
        lp.waitForFinished(60000);
        if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0)
            return QStringLiteral("Опашката за печат %1 не прие текста:\n%2")
                .arg(queue, QString::fromLocal8Bit(lp.readAllStandardError()).trimmed());
        return std::nullopt;
    }
    QFile in(printFile);
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("Файлът за печат %1 не може да бъде прочетен.")
            .arg(QDir::toNativeSeparators(printFile));
    const QByteArray bytes = in.readAll();
    QFile device(target);
    // Append mode keeps earlier content when the target is a plain file. A failed open, a short
    // write or a failed flush is reported with the device's error string.
    if (!device.open(QIODevice::WriteOnly | QIODevice::Append) ||
        device.write(bytes) != bytes.size() || !device.flush())
        return QStringLiteral("Принтерът %1 не е готов: %2")
            .arg(QDir::toNativeSeparators(target), device.errorString());
    return std::nullopt;
}

// Stops at the first declined prompt or the first failure. result.printed counts the fragments
// already sent, and those stay printed.
MatrixPrintResult printMatrixText(const QStringList& lines, int height, int width,
                                  const QString& printFile, const QString& printer,
                                  const std::function<bool(const QString& prompt)>& confirm) {
    MatrixPrintResult result;
    for (const MatrixFragment& fragment : matrixFragments(lines, height, width)) {
        if (!fragment.prompt.isEmpty() && !confirm(fragment.prompt)) {
            result.cancelled = true;
            return result;
        }
        // The file is reopened with truncation for every fragment, so it only ever holds the
        // current fragment.
        QFile file(printFile);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            result.error = QStringLiteral("Файлът за печат %1 не може да бъде записан: %2")
                               .arg(QDir::toNativeSeparators(printFile), file.errorString());
            return result;
        }
        QByteArray bytes;
        for (const QString& piece : fragment.pieces)
            bytes += printerBytes(piece) + "\r\n";
        if (file.write(bytes) != bytes.size()) {
            result.error = QStringLiteral("Файлът за печат %1 не може да бъде записан: %2")
                               .arg(QDir::toNativeSeparators(printFile), file.errorString());
            return result;
        }
        file.close();
        if (auto failed = sendToMatrixPrinter(printFile, printer)) {
            result.error = failed;
            return result;
        }
        ++result.printed;
    }
    return result;
}

} // namespace orders
