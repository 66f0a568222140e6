#pragma once

#include "shell/document_templates.h"

#include <QString>

class QTextDocument;

namespace store {
class Database;
}

// The two printed documents of a repair order: the service order, printed when the car is
// received, and the repair card, printed when the order is ready.
namespace orders {

// Which printer the documents go to: the dot-matrix printer with the text templates, or the
// system printer with the rich ones. The per-user value "Printer" ("Matrix" or "Windows").
enum class PrintMode { Text, Rich };
inline const QString kPrinterKey = QStringLiteral("Printer");
// Read afresh for every document; a missing value is written as "Windows".
PrintMode printMode();

// "serv_order" / "ready_card"
inline const QString kServiceOrderTemplate = QStringLiteral("serv_order");
inline const QString kRepairCardTemplate = QStringLiteral("ready_card");
// The print files of the dot-matrix printer.
inline const QString kServiceOrderPrintFile = QStringLiteral("order.prn");
inline const QString kRepairCardPrintFile = QStringLiteral("readycard.prn");

// An amount as the documents print it: right-aligned in 8 characters, two decimals, with the
// decimal mark of the desktop's locale.
QString documentAmount(double amount);

// The values of an order's service order, in the order they are filled. In text mode the
// workshop's name is framed by the printer's double-width bytes 0x0E and 0x14. Every value is
// cut to 255 characters. Empty values when the order does not exist.
shell::TemplateValues serviceOrderValues(store::Database& db, qint64 idPor, PrintMode mode);

// The values of an order's repair card, in the order they are filled, with or without prices.
// Its amounts are in the order's currency, whose text "currency" holds.
shell::TemplateValues repairCardValues(store::Database& db, qint64 idPor, bool withPrices);

// A workshop's repair card template from before the euro says "%price% лв.": read with these, the
// leva after the amount become "%currency%", so that such a template prints the order's own
// currency. A template that has "%currency%" anywhere is taken as it is.
QString withCurrencyPlaceholder(const QString& text);
void giveCurrencyPlaceholder(QTextDocument& document);

// The placeholders of each document with what they stand for, for the template editor.
struct PlaceholderInfo {
    QString name;
    QString meaning;
};
QList<PlaceholderInfo> serviceOrderPlaceholders();
QList<PlaceholderInfo> repairCardPlaceholders();

// Messages.
QString missingServiceOrderTemplateText(const QString& path);
QString missingServiceNameText();
QString missingRepairCardTemplateText(PrintMode mode, const QString& folder);

} // namespace orders
