#pragma once

#include <QString>

class QTableView;

namespace ui {
struct PrintHeader;
}

namespace testing {

// Text of a PDF's pages (all, or first..last), laid out as printed (pdftotext -layout).
QString pdfText(const QString& pdf, int first = 0, int last = 0);
int pdfPages(const QString& pdf);
// A list window's grid printed as the window prints it, read back as text.
QString printedText(const QTableView& view, const ui::PrintHeader& header, const QString& pdf);

} // namespace testing
