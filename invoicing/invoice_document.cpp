/*
 * Turns an invoice into one HTML page for Qt rich text. printedInvoice copies a stored invoice
 * into a PrintedInvoice, and invoiceHtml lays that out in order: title, buyer and seller, the line
 * table, totals, the amount in words, payment, and signatures. User text is escaped before it
 * enters the markup. The totals are the stored ones when present and are worked out from the lines
 * otherwise. invoiceCopies calls invoiceHtml twice, once with the original mark and once with an
 * empty mark.
 */
#include "invoicing/invoice_document.h"

#include "invoicing/amount_in_words.h"
#include "store/money.h"
#include "store/national_currency.h"

namespace invoicing {

namespace {

// The Cyrillic labels are plain const char* literals, so they must be read as UTF-8; every label
// given to partyRow and partyBlock goes through here.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Each value typed by a user passes through here, so a client name containing "<" or "&" shows as
// text rather than breaking the page's markup.
QString esc(const QString& text) {
    return text.toHtmlEscaped();
}

// Unit prices net of VAT often have more than two decimals (12 / 1.2 is 10, 5 / 1.2 is not);
// they print with up to four so that quantity times price gives the line's amount.
QString price(double value) {
    if (store::hasAtMostHundredths(value))
        return store::formatMoney(value);
    // The Bulgarian locale writes a comma decimal point, so 5 / 1.2 prints as "4,1667"; its
    // thousands separator is a no-break space, which the next line turns into an ordinary space.
    QString text = QLocale(QLocale::Bulgarian).toString(value, 'f', 4);
    text.replace(QChar(0xA0), QLatin1Char(' '));
    return text;
}

QString quantity(double value) {
    // Whole quantities print without decimals, so 3.0 gives "3"; any fraction gives two decimals,
    // so 2.5 gives "2,50".
    if (value == static_cast<qint64>(value))
        return QString::number(static_cast<qint64>(value));
    return QLocale(QLocale::Bulgarian).toString(value, 'f', 2);
}

// Both cells are escaped here, so callers pass raw label and value text.
QString partyRow(const QString& label, const QString& value) {
    return QStringLiteral("<tr><td style=\"color:#444;\">%1</td><td><b>%2</b></td></tr>")
        .arg(esc(label), esc(value));
}

// The title spans both columns; the rows are already markup from partyRow and are appended without
// escaping.
QString partyBlock(const QString& title, const QStringList& rows) {
    QString html = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"2\" width=\"100%\">"
                                  "<tr><td colspan=\"2\" style=\"font-size:11pt;\"><b>%1</b>"
                                  "</td></tr>")
                       .arg(esc(title));
    for (const QString& row : rows)
        html += row;
    return html + QStringLiteral("</table>");
}

} // namespace

QString vatCaption(bool registered) {
    return registered ? s("Доставчикът е регистриран по ЗДДС")
                      : s("Доставчикът не е регистриран по ЗДДС");
}

// The amount is right-aligned in eight characters with two decimals, so 12.5 becomes "   12.50";
// the words come from the rounded amount.
QString amountWithWords(double amount, int currency) {
    return QString::asprintf("%8.2f", amount) + QStringLiteral(" - ") +
           amountInWordsRounded(amount, currency);
}

PrintedInvoice printedInvoice(const StoredInvoice& inv) {
    PrintedInvoice p;
    InvoiceHeader& h = p.header;
    h.number = inv.number;
    h.date = inv.date;
    h.vatRegistered = inv.vatRegistered;
    h.clientName = inv.clientName;
    h.clientTaxNo = inv.clientTaxNo;
    h.clientBul = inv.clientBul;
    h.clientAdres = inv.clientAdres;
    h.clientMol = inv.clientMol;
    // Each payment way counts as used when its sum rounds to a nonzero cent; 0.004 rounds to 0, so
    // that way is not printed.
    h.cash = store::roundMoney(inv.sumBroy()) != 0;
    h.bank = store::roundMoney(inv.sumBank) != 0;
    // An invoice stored without its issued data prints with empty people, place and account,
    // default own data and no leva beside.
    if (inv.issued) {
        const StoredInvoice::Issued& issued = *inv.issued;
        h.receivedDate = issued.receivedDate;
        h.company = issued.company;
        h.receiver = issued.receiver;
        h.receiverCard = issued.receiverCard;
        h.clientResponsible = issued.clientResponsible;
        h.place = issued.place;
        h.issuerResponsible = issued.issuerResponsible;
        h.drawnUpBy = issued.drawnUpBy;
        h.account = issued.account;
        p.own = issued.issuer;
        p.levaBeside = issued.levaBeside;
    }
    p.lines = inv.lines;
    p.sumBank = inv.sumBank;
    p.currency = inv.currency;
    // The stored totals stay optional here, and invoiceHtml computes totals from the lines only
    // when none were stored.
    p.totals = inv.totals;
    return p;
}

QString originalMark() {
    return s("ОРИГИНАЛ");
}

QString previewMark() {
    return s("Преглед на фактура");
}

QString invoiceHtml(const PrintedInvoice& inv, const QString& mark) {
    const InvoiceHeader& h = inv.header;
    // Stored totals win, so a reprint shows the amounts exactly as issued even if line rounding
    // would now give a different sum.
    const InvoiceTotals totals = inv.totals.value_or(invoiceTotals(inv.lines, h.vatRegistered));
    // The bank part counts only when the bank way is ticked, and cash is the rest: a total of 120
    // with sumBank 50 gives cash 70, and with no bank the whole 120 is cash.
    const double bank = h.bank ? inv.sumBank : 0;
    const double cash = totals.total - bank;
    // For a private person the buyer rows are labelled with name, personal number and ID card
    // instead of firm, tax number and BULSTAT.
    const bool person = !h.company;

    QString html =
        QStringLiteral("<html><body style=\"font-family:'DejaVu Sans'; font-size:9pt;\">");
    // Title row: the document, its number and date; the copy's mark at the right.
    html += QStringLiteral(
                "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr>"
                "<td width=\"30%\"></td>"
                "<td width=\"40%\" align=\"center\"><span style=\"font-size:20pt;\"><b>ФАКТУРА"
                "</b></span><br/><span style=\"font-size:13pt;\"><b>%1</b></span></td>"
                "<td width=\"30%\" align=\"right\" valign=\"top\"><span style=\"font-size:13pt;"
                "\"><b>%2</b></span></td></tr></table>")
                .arg(esc(s("№ ") + h.number), esc(mark));
    html += QStringLiteral("<p align=\"center\">Дата на издаване: <b>%1</b>"
                           "&nbsp;&nbsp;&nbsp;&nbsp;Място на издаване: <b>%2</b></p>")
                .arg(h.date.toString(QStringLiteral("dd.MM.yyyy")), esc(h.place));

    // Buyer and seller side by side.
    const QStringList buyer = {
        partyRow(person ? s("Име и фамилия:") : s("Фирма:"), h.clientName),
        partyRow(s("Адрес:"), h.clientAdres),
        partyRow(person ? s("ЕГН:") : s("Данъчен №:"), h.clientTaxNo),
        partyRow(person ? s("Лична карта:") : s("БУЛСТАТ:"), h.clientBul),
        partyRow(s("МОЛ:"), h.clientMol),
    };
    const QStringList seller = {
        partyRow(s("Фирма:"), inv.own.name),          partyRow(s("Адрес:"), inv.own.address),
        partyRow(s("Данъчен №:"), inv.own.taxNumber), partyRow(s("БУЛСТАТ:"), inv.own.bulstat),
        partyRow(s("МОЛ:"), inv.own.representative),
    };
    html += QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"6\" "
                           "style=\"border-collapse:collapse; border-color:#888;\"><tr>"
                           "<td width=\"50%\" valign=\"top\">%1</td>"
                           "<td width=\"50%\" valign=\"top\">%2</td></tr></table>")
                .arg(partyBlock(s("Получател"), buyer), partyBlock(s("Доставчик"), seller));
    html +=
        QStringLiteral("<p style=\"font-size:8pt;\">%1</p>").arg(esc(vatCaption(h.vatRegistered)));

    // The lines.
    html +=
        QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"4\" "
                       "style=\"border-collapse:collapse; border-color:#888;\">"
                       "<tr style=\"background-color:#e8e8e8;\"><th width=\"5%\">№</th>"
                       "<th width=\"41%\" align=\"left\">Наименование на стоката / услугата</th>"
                       "<th width=\"8%\">Мярка</th><th width=\"14%\">Количество</th>"
                       "<th width=\"16%\" align=\"right\">%1</th><th width=\"16%\" "
                       "align=\"right\">Стойност</th>"
                       "</tr>")
            .arg(h.vatRegistered ? s("Ед. цена без ДДС") : s("Единична цена"));
    // Rows are numbered from 1 in list order; each line's value is its suma() rounded to cents
    // before it is formatted.
    int n = 0;
    for (const InvoiceLine& line : inv.lines) {
        html += QStringLiteral("<tr><td align=\"center\">%1</td><td>%2</td><td align=\"center\">%3"
                               "</td><td align=\"right\">%4</td><td align=\"right\">%5</td>"
                               "<td align=\"right\">%6</td></tr>")
                    .arg(++n)
                    .arg(esc(line.stoka), esc(line.merka), quantity(line.amnt), price(line.price),
                         store::formatMoney(store::roundMoney(line.suma())));
    }
    html += QStringLiteral("</table>");

    // Totals at the right, the amount in words under them.
    const auto money = [&inv](double amount) {
        // Used for the payment lines; it shows the leva beside the amount when the invoice asks
        // for them.
        return esc(store::amountWithCurrency(amount, inv.currency, inv.levaBeside));
    };
    // Leva appear beside only a euro amount, and then the amount column widens from 30% to 45% to
    // fit the second figure.
    const bool levaBeside = inv.levaBeside && inv.currency == store::kEur;
    // The amount is bold on the line to pay; its currency and the leva beside it are not.
    auto totalRow = [&](const QString& label, double amount, bool strong) {
        // The formatted number is taken as the start of the text with currency; mid cuts off the
        // currency part. With "12,50" and "12,50 лв.", for example, "12,50" is bolded on the line
        // to pay and " лв." follows escaped.
        const QString number = store::formatMoney(amount);
        const QString withCurrency =
            store::amountWithCurrency(amount, inv.currency, inv.levaBeside);
        const QString v = (strong ? QStringLiteral("<b>%1</b>").arg(number) : number) +
                          esc(withCurrency.mid(number.size()));
        const QString l = strong ? QStringLiteral("<b>%1</b>").arg(esc(label)) : esc(label);
        return QStringLiteral("<tr><td align=\"right\">%1</td><td align=\"right\" width=\"%2%\">"
                              "%3</td></tr>")
            .arg(l, levaBeside ? QStringLiteral("45") : QStringLiteral("30"), v);
    };
    // A workshop outside VAT has no tax base or tax to show, only the basis for charging none.
    QString totalsHtml;
    // A registered workshop shows the tax base and the VAT before the sum to pay.
    if (h.vatRegistered) {
        totalsHtml += totalRow(s("Данъчна основа:"), totals.net, false);
        totalsHtml += totalRow(s("ДДС 20 %:"), totals.vat, false);
    }
    totalsHtml += totalRow(s("Сума за плащане:"), totals.total, true);
    html += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"3\"><tr>"
                           "<td width=\"45%\"></td><td width=\"55%\"><table width=\"100%\" "
                           "cellspacing=\"0\" cellpadding=\"2\">%1</table></td></tr></table>")
                .arg(totalsHtml);
    // Without VAT registration, the legal basis for charging no VAT replaces those two rows.
    if (!h.vatRegistered)
        html += QStringLiteral("<p>Основание за неначисляване на ДДС: чл. 113, ал. 9 от "
                               "ЗДДС</p>");
    // The words repeat the total to pay, rounded as the amount in words needs.
    html += QStringLiteral("<p>Словом: <b>%1</b></p>")
                .arg(esc(amountInWordsRounded(totals.total, inv.currency)));

    // Payment.
    QString payment = QStringLiteral("<p><b>Начин на плащане:</b> %1</p>")
                          .arg(h.cash && h.bank ? s("в брой и по банков път")
                               : h.bank         ? s("по банков път")
                                                : s("в брой"));
    // Each payment way prints with its own amount and its words; with both ways ticked, cash is
    // the total minus the bank part.
    if (h.cash)
        payment += QStringLiteral("<p>В брой: %1 - %2</p>")
                       .arg(money(cash), esc(amountInWordsRounded(cash, inv.currency)));
    // The bank block names the bank, bank code and account from the header; the VAT account is
    // added only when it is filled.
    if (h.bank) {
        payment += QStringLiteral("<p>По сметка: %1 - %2</p>")
                       .arg(money(bank), esc(amountInWordsRounded(bank, inv.currency)));
        payment += QStringLiteral("<p>Банка: <b>%1</b>, банков код: <b>%2</b>, сметка: <b>%3</b>")
                       .arg(esc(h.account.name), esc(h.account.kod), esc(h.account.smetka));
        if (!h.account.ddsSmetka.isEmpty())
            payment += QStringLiteral(", сметка за ДДС: <b>%1</b>").arg(esc(h.account.ddsSmetka));
        payment += QStringLiteral("</p>");
    }
    html += payment;

    // Who received and who issued it.
    html += QStringLiteral("<p>Дата на получаване: <b>%1</b></p>")
                .arg(h.receivedDate.toString(QStringLiteral("dd.MM.yyyy")));
    // The ID card number follows the receiver's name only when one was entered.
    const QString receiver =
        h.receiverCard.isEmpty()
            ? esc(h.receiver)
            : esc(h.receiver) + QStringLiteral(", л.к. ") + esc(h.receiverCard);
    html +=
        QStringLiteral("<br/><table width=\"100%\" cellspacing=\"0\" cellpadding=\"3\"><tr>"
                       "<td width=\"50%\" valign=\"top\">Получил: %1<br/><br/>Отговорно лице на "
                       "получателя: %2<br/><br/>Подпис: ...................................</td>"
                       "<td width=\"50%\" valign=\"top\">Съставил: %3<br/><br/>Отговорно лице на "
                       "доставчика: %4<br/><br/>Подпис: ...................................</td>"
                       "</tr></table>")
            .arg(receiver, esc(h.clientResponsible), esc(h.drawnUpBy), esc(h.issuerResponsible));
    html += QStringLiteral("</body></html>");
    return html;
}

// The title is "Фактура" followed by the number exactly as the header holds it.
QString invoiceTitle(const PrintedInvoice& invoice) {
    return QStringLiteral("Фактура ") + invoice.header.number;
}

// Printer order matters: the copy marked as original comes first, then the unmarked copy.
QStringList invoiceCopies(const PrintedInvoice& invoice) {
    return {invoiceHtml(invoice, originalMark()), invoiceHtml(invoice, QString())};
}

} // namespace invoicing
