#pragma once

#include "invoicing/invoices.h"
#include "shell/own_data.h"

#include <QStringList>

// The printed invoice: what a copy says, as a rich-text page.
namespace invoicing {

struct PrintedInvoice {
    InvoiceHeader header;
    QList<InvoiceLine> lines;
    double sumBank = 0;
    shell::OwnData own;
    // The currency of its date (a stored one: as issued), and whether its euro totals show their
    // leva beside them.
    int currency = store::kLeva;
    bool levaBeside = false;
    // The totals as stored; none: worked out from the lines (an invoice not stored yet).
    std::optional<InvoiceTotals> totals{};
};

// A stored invoice as it prints: exactly the document that was stored.
PrintedInvoice printedInvoice(const StoredInvoice& invoice);

// The caption of the VAT mark of the header, printed on the invoice as well.
QString vatCaption(bool registered);
// "  12,50 - Дванадесет лв. 50 ст.": an amount and its words in the invoice's currency, as the
// payment parts are shown.
QString amountWithWords(double amount, int currency);

// One copy; mark is "ОРИГИНАЛ" on the first, empty on the second, "Преглед на фактура" on
// the screen. A workshop without VAT prints no tax base and tax, but why it charges none.
QString invoiceHtml(const PrintedInvoice& invoice, const QString& mark);
// "Фактура 0000000123": the name the printed invoice goes by (a print to file proposes it).
QString invoiceTitle(const PrintedInvoice& invoice);
// The two copies the printer gets: the original first, then the copy.
QStringList invoiceCopies(const PrintedInvoice& invoice);
QString originalMark();
QString previewMark();

} // namespace invoicing
