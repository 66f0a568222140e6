/*
 * Holds the invoice rules and storage: validating a header and its lines, storing a new invoice
 * with the unbilled payments it bills, reprinting and cancelling a stored one, and reading
 * invoices, payments and bank accounts. Each write runs in a store::Transaction that commits only
 * at its end, so a refusal or database error part way leaves nothing stored. The padded FactNo
 * text links FactData to its factopis lines and invoicedPayments. Billed payments move from
 * payNoFact into invoicedPayments and back on cancellation. Rows whose document columns are null
 * get their VAT treatment from completeTreatment.
 */
#include "invoicing/invoices.h"

#include "sales/goods_receipt.h"
#include "shell/business_settings.h"
#include "shell/own_data.h"
#include "store/database.h"
#include "store/db_error.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "store/sql_values.h"
#include "store/transaction.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <stdexcept>

namespace invoicing {

namespace {

// The literal messages in these sources are UTF-8, so fromUtf8 keeps the Cyrillic text intact.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Reads four columns from first on: description, quantity, price and unit. A negative price marks
// the discount line; that is the only way the discount flag survives storage.
InvoiceLine lineOf(const QSqlQuery& q, int first) {
    InvoiceLine line{q.value(first).toString(), store::amountFromDb(q.value(first + 1)),
                     store::amountFromDb(q.value(first + 2)), q.value(first + 3).toString(), false};
    line.discount = line.price < 0;
    return line;
}

// Lines come back ordered by id, which is the order storeInvoice inserted them.
QList<InvoiceLine> linesOf(store::Database& db, const QString& number) {
    QList<InvoiceLine> lines;
    QSqlQuery q = db.exec(QStringLiteral("SELECT Stooka, Amnt, EUPrice, Merka FROM factopis "
                                         "WHERE FactNo = :n ORDER BY id"),
                          {{QStringLiteral("n"), number}});
    while (q.next())
        lines.append(lineOf(q, 0));
    return lines;
}

// The columns of an invoice as invoiceFromRow reads them.
QString invoiceColumns(store::Database& db) {
    // rowCurrencySql adds a currency column worked out from the row's date and national mark, at
    // index 11. The document columns after it, vatRegistered through MyMOL, are indexes 12 to 32
    // and must stay in step with invoiceFromRow.
    return QStringLiteral("id, FactNo, data, ClientName, ClientAdres, ClientMOL, ClientNDR, "
                          "ClientBul, EndSum, sumBank, Deleted, ") +
           store::rowCurrencySql(store::euroSince(db), store::kNationalMark,
                                 QStringLiteral("data")) +
           QStringLiteral(", vatRegistered, SumNoDDS, stDDS, levaBeside, person, DateNa, Place, "
                          "Receiver, ReceiverLK, OtgClient, OtgIzdal, Systavil, BankName, "
                          "BankKod, BankSmetka, BankDDS, MyName, MyNDR, MyBul, MyAdres, MyMOL");
}

// A null vatRegistered marks a row without document columns. issued then stays empty and totals
// are left to completeTreatment, which needs the lines read first.
StoredInvoice invoiceFromRow(const QSqlQuery& q) {
    StoredInvoice inv;
    inv.id = q.value(0).toLongLong();
    inv.number = q.value(1).toString();
    inv.date = store::dateFromDb(q.value(2));
    inv.clientName = q.value(3).toString();
    inv.clientAdres = q.value(4).toString();
    inv.clientMol = q.value(5).toString();
    inv.clientTaxNo = q.value(6).toString();
    inv.clientBul = q.value(7).toString();
    inv.endSum = store::amountFromDb(q.value(8));
    inv.sumBank = store::amountFromDb(q.value(9));
    // Trimmed, so spaces in the stored text do not count as content.
    inv.deleted = q.value(10).toString().trimmed();
    inv.currency = q.value(11).toInt();
    if (q.value(12).isNull())
        return inv; // stored before the document was kept: see completeTreatment()
    inv.vatRegistered = store::boolFromDb(q.value(12));
    inv.totals = {store::amountFromDb(q.value(13)), store::amountFromDb(q.value(14)), inv.endSum};
    StoredInvoice::Issued issued;
    issued.levaBeside = store::boolFromDb(q.value(15));
    // The stored flag says person, so company is its negation.
    issued.company = !store::boolFromDb(q.value(16));
    issued.receivedDate = store::dateFromDb(q.value(17));
    issued.place = q.value(18).toString();
    issued.receiver = q.value(19).toString();
    issued.receiverCard = q.value(20).toString();
    issued.clientResponsible = q.value(21).toString();
    issued.issuerResponsible = q.value(22).toString();
    issued.drawnUpBy = q.value(23).toString();
    // Id 0: the account is copied onto the invoice, not linked to a row of banks.
    issued.account = {0, q.value(24).toString(), q.value(25).toString(), q.value(26).toString(),
                      q.value(27).toString()};
    issued.issuer.name = q.value(28).toString();
    issued.issuer.taxNumber = q.value(29).toString();
    issued.issuer.bulstat = q.value(30).toString();
    issued.issuer.address = q.value(31).toString();
    issued.issuer.representative = q.value(32).toString();
    inv.issued = issued;
    return inv;
}

// An invoice stored before its treatment was kept tells it by its stored total: its lines plus
// 20 % with VAT, its lines alone without. The total is the one stored, never worked out again.
void completeTreatment(StoredInvoice& inv) {
    // Invoices with document columns keep their stored treatment and totals.
    if (inv.issued)
        return;
    double lines = 0;
    for (const InvoiceLine& line : inv.lines)
        lines += line.suma();
    // Picks whichever reading lies closer to the stored total. Taking kVatFactor as 1.2: lines of
    // 100 with a total of 120 give distances 0 and 20, so VAT-registered; a total of 100 gives 20
    // and 0, so not. A tie, which is also the case with no lines, counts as registered.
    inv.vatRegistered = qAbs(lines * kVatFactor - inv.endSum) <= qAbs(lines - inv.endSum);
    // Without VAT the net and VAT parts are 0, the same shape invoiceTotals gives.
    inv.totals = inv.vatRegistered ? InvoiceTotals{lines, inv.endSum - lines, inv.endSum}
                                   : InvoiceTotals{0, 0, inv.endSum};
}

// The document columns an invoice keeps beside its client and total.
const QString kIssuedAssignments = QStringLiteral(
    "vatRegistered = :vat, SumNoDDS = :net, stDDS = :tax, levaBeside = :leva, person = :person, "
    "DateNa = :received, Place = :place, Receiver = :receiver, ReceiverLK = :card, "
    "OtgClient = :otgClient, OtgIzdal = :otgIzdal, Systavil = :systavil, BankName = :bank, "
    "BankKod = :kod, BankSmetka = :smetka, BankDDS = :ddsSmetka, MyName = :myName, "
    "MyNDR = :myNdr, MyBul = :myBul, MyAdres = :myAdres, MyMOL = :myMol");

// When the invoice is not paid by bank, the account is bound empty, so an account left selected in
// the dialog is not stored.
store::Binds issuedBinds(const InvoiceHeader& h, bool vatRegistered, const InvoiceTotals& totals,
                         bool levaBeside, const shell::OwnData& issuer) {
    const BankAccount account = h.bank ? h.account : BankAccount{};
    return {{QStringLiteral("vat"), vatRegistered ? 1 : 0},
            {QStringLiteral("net"), totals.net},
            {QStringLiteral("tax"), totals.vat},
            {QStringLiteral("leva"), levaBeside},
            {QStringLiteral("person"), !h.company},
            {QStringLiteral("received"), h.receivedDate},
            {QStringLiteral("place"), h.place.trimmed()},
            {QStringLiteral("receiver"), h.receiver.trimmed()},
            {QStringLiteral("card"), h.receiverCard.trimmed()},
            {QStringLiteral("otgClient"), h.clientResponsible.trimmed()},
            {QStringLiteral("otgIzdal"), h.issuerResponsible.trimmed()},
            {QStringLiteral("systavil"), h.drawnUpBy.trimmed()},
            {QStringLiteral("bank"), account.name},
            {QStringLiteral("kod"), account.kod},
            {QStringLiteral("smetka"), account.smetka},
            {QStringLiteral("ddsSmetka"), account.ddsSmetka},
            {QStringLiteral("myName"), issuer.name},
            {QStringLiteral("myNdr"), issuer.taxNumber},
            {QStringLiteral("myBul"), issuer.bulstat},
            {QStringLiteral("myAdres"), issuer.address},
            {QStringLiteral("myMol"), issuer.representative}};
}

// The names match the placeholders shared by the INSERT in storeInvoice and the UPDATE in
// storeReprint.
store::Binds clientBinds(const InvoiceHeader& h) {
    return {{QStringLiteral("name"), h.clientName.trimmed()},
            {QStringLiteral("adres"), h.clientAdres.trimmed()},
            {QStringLiteral("mol"), h.clientMol.trimmed()},
            {QStringLiteral("bul"), h.clientBul.trimmed()},
            {QStringLiteral("ndr"), h.clientTaxNo.trimmed()}};
}

// Keys of b replace the same keys of a. a is taken by value and returned.
store::Binds joined(store::Binds a, const store::Binds& b) {
    for (auto it = b.cbegin(); it != b.cend(); ++it)
        a.insert(it.key(), it.value());
    return a;
}

// An unbilled payment as it stands now, read under a hold on its row so that a change another
// workstation makes waits for this transaction.
struct HeldPayment {
    // Raw column values, written to invoicedPayments exactly as read. money is the amount with its
    // currency, for comparing with the listed payment.
    QVariant client, data, opis, suma, mark;
    store::Money money;
};

std::optional<HeldPayment> holdPayment(store::Database& db, qint64 id) {
    const store::Binds binds{{QStringLiteral("id"), id}};
    // An UPDATE that changes nothing still locks the row until the transaction ends, so the value
    // read below cannot change before the commit. A missing row gives nullopt.
    db.exec(QStringLiteral("UPDATE payNoFact SET idClient = idClient WHERE id = :id"), binds);
    QSqlQuery q = db.exec(QStringLiteral("SELECT idClient, data, opis, natVal, ") +
                              store::withCurrencySql(store::euroSince(db), QStringLiteral("suma"),
                                                     store::kNationalMark, QStringLiteral("data")) +
                              QStringLiteral(" FROM payNoFact WHERE id = :id"),
                          binds);
    if (!q.next())
        return std::nullopt;
    // natVal is column 3; the amount and currency that withCurrencySql produces are columns 4 and
    // 5, which is why suma takes value 4 and mark takes value 3.
    return HeldPayment{q.value(0), q.value(1), q.value(2),
                       q.value(4), q.value(3), store::moneyFromDb(q.value(4), q.value(5))};
}

QString paymentChangedMessage(const QString& opis, const store::Money& listed,
                              const store::Money& now) {
    return s("Плащането „%1“ е променено от друго работно място (беше %2, а сега е %3).\n"
             "Фактурата не е записана; списъкът с плащанията ще бъде обновен.")
        .arg(opis, store::amountWithCurrency(listed.amount, listed.currency),
             store::amountWithCurrency(now.amount, now.currency));
}

// Compared to the cent after rounding, so small float differences in stored amounts do not count
// as a change. A different currency always does.
bool sameMoney(const store::Money& a, const store::Money& b) {
    return a.currency == b.currency && store::roundMoney(a.amount) == store::roundMoney(b.amount);
}

// What is left of a goods receipt after its returns (each return takes its units off the sale
// lines), valued as the receipt was: each currency's total at the rates of the receipt's day,
// in `currency`. None when that cannot be told: not a goods receipt, or one whose lines are
// gone without its record (cleared, or recorded before receipts were).
std::optional<double> receiptValueLeft(store::Database& db, const QString& opis, int currency) {
    // Only the exact text sales::unbilledReceiptText builds counts as a receipt: the parsed number
    // and day are turned back into that text and compared below.
    static const QRegularExpression form(QString::fromUtf8(
        "^Резервни части по стокова разписка (\\d+)/(\\d{2}\\.\\d{2}\\.\\d{4})$"));
    const QRegularExpressionMatch match = form.match(opis);
    if (!match.hasMatch())
        return std::nullopt;
    const qint64 number = match.captured(1).toLongLong();
    const QDate day = QDate::fromString(match.captured(2), QStringLiteral("dd.MM.yyyy"));
    if (!day.isValid() || sales::unbilledReceiptText(number, day) != opis)
        return std::nullopt;
    // The day becomes the half-open range from that day to the next, so sale rows stored with a
    // time of day still match.
    const store::Binds binds{{QStringLiteral("n"), number},
                             {QStringLiteral("from"), day},
                             {QStringLiteral("to"), day.addDays(1)}};
    // A receipt record counts even when every line has been returned; the value left is then 0.
    const bool recorded =
        !db.scalar(QStringLiteral("SELECT RazpNo FROM saleReceipts WHERE RazpNo = :n"), binds)
             .isNull();
    // One total per currency code, at index code - 1. A code outside isCurrencyCode gives up.
    std::array<double, 3> totals{};
    bool anyLine = false;
    QSqlQuery q = db.exec(QStringLiteral("SELECT idVal, amnt, Price FROM sprSales WHERE RazpNo = "
                                         ":n AND Data >= :from AND Data < :to"),
                          binds);
    while (q.next()) {
        const int code = q.value(0).toInt();
        if (!store::isCurrencyCode(code))
            return std::nullopt;
        // Returns lower amnt on the sale lines, so this sums only what is left.
        totals[code - 1] += q.value(1).toDouble() * store::amountFromDb(q.value(2));
        anyLine = true;
    }
    if (!recorded && !anyLine)
        return std::nullopt;
    // The day's own rates when stored, otherwise the fixed rates for that day.
    const store::Rates rates = store::ratesOf(db, day).value_or(store::fixedRates(db, day));
    double value = 0;
    try {
        // Each currency's rounded total is turned into national money. A missing rate throws
        // invalid_argument, and the value cannot be told.
        for (int code = store::kLeva; code <= store::kEur; ++code) {
            const double total = store::roundMoney(totals[code - 1]);
            if (total > 0)
                value += store::toNational(total, code, rates);
        }
    } catch (const std::invalid_argument&) {
        return std::nullopt; // a currency without that day's rate
    }
    // Then brought at the fixed rate into the payment's currency, so cancelInvoice can compare it
    // with the billed amount.
    return store::atFixedRate(store::roundMoney(value), rates.national, currency);
}

} // namespace

// VAT is worked on the sum of the lines, not line by line, and nothing is rounded here. Taking
// kVatFactor as 1.2, lines of 10 and 5.5 give net 15.5, VAT 3.1 and total 18.6. Without VAT the
// sum is the total, with net and VAT 0.
InvoiceTotals invoiceTotals(const QList<InvoiceLine>& lines, bool vatRegistered) {
    double sum = 0;
    for (const InvoiceLine& line : lines)
        sum += line.suma();
    if (!vatRegistered)
        return {0, 0, sum};
    const double total = sum * kVatFactor;
    return {sum, total - sum, total};
}

// Re-prices the lines for a change of treatment. Turning registered divides each price by
// kVatFactor; turning unregistered multiplies it. The gross each line stands for stays the same.
QList<InvoiceLine> convertedForVat(QList<InvoiceLine> lines, bool nowRegistered) {
    for (InvoiceLine& line : lines)
        line.price = nowRegistered ? line.price / kVatFactor : line.price * kVatFactor;
    return lines;
}

// Stored prices are net for a VAT-registered issuer and gross otherwise, which is why
// invoiceTotals adds VAT only in the first case.
double linePrice(double gross, bool vatRegistered) {
    return vatRegistered ? gross / kVatFactor : gross;
}

// Takes 1 to 10 digits after trimming and pads them with zeros to kInvoiceNumberDigits. Anything
// else gives an empty string, which invoiceProblem reports as a bad number.
QString paddedInvoiceNumber(const QString& digits) {
    static const QRegularExpression number(QStringLiteral("^\\d{1,10}$"));
    const QString t = digits.trimmed();
    if (!number.match(t).hasMatch())
        return {};
    return t.rightJustified(kInvoiceNumberDigits, QLatin1Char('0'));
}

QString paddedInvoiceNumber(qint64 number) {
    return QString::number(number).rightJustified(kInvoiceNumberDigits, QLatin1Char('0'));
}

std::optional<QString> nextInvoiceNumber(store::Database& db) {
    // Numbers are stored with their leading zeros, so the largest text is the largest number.
    const QVariant largest = db.scalar(QStringLiteral("SELECT max(FactNo) FROM FactData"));
    // An empty table gives nullopt, and storeInvoice then keeps the current number.
    if (largest.isNull() || largest.toString().isEmpty())
        return std::nullopt;
    // For example, a largest stored number of 41, padded, gives 42, padded again.
    return paddedInvoiceNumber(largest.toString().toLongLong() + 1);
}

bool invoiceNumberTaken(store::Database& db, const QString& number) {
    return !db.scalar(QStringLiteral("SELECT id FROM FactData WHERE FactNo = :n"),
                      {{QStringLiteral("n"), number}})
                .isNull();
}

// Reports only the first problem. Each listed field counts as blank after trimming, and all of
// them share one message.
QString headerProblem(const InvoiceHeader& h) {
    for (const QString* field :
         {&h.clientName, &h.clientTaxNo, &h.clientBul, &h.clientAdres, &h.clientMol, &h.receiver,
          &h.number, &h.place, &h.clientResponsible}) {
        if (field->trimmed().isEmpty())
            return s("Непълно въведени данни!");
    }
    if (!h.cash && !h.bank)
        return s("Изберете начин на плащане!");
    // The account is printed on the invoice: an empty one would print blanks.
    if (h.bank && h.account.smetka.trimmed().isEmpty())
        return s("Изберете банковата сметка, по която се плаща фактурата!");
    return {};
}

// The bank part counts only when paid by bank; cash is the rest. With a total of 120: both ticked
// with 50 by bank leaves 70 cash and passes. Bank alone with 50 is refused, because bank alone
// must cover the whole total. Both ticked with 120 by bank leaves 0 cash and is refused.
QString paymentProblem(const InvoiceHeader& header, double total, double sumBank) {
    const double bank = header.bank ? sumBank : 0;
    const double cash = total - bank;
    if (header.cash && header.bank &&
        (store::roundMoney(cash) == 0 || store::roundMoney(bank) == 0))
        return s("Отбелязали сте, че фактурата е платена едновременно и по сметка, и в брой,\n"
                 " а едната от сумите е 0");
    if (store::roundMoney(bank) < 0 || store::roundMoney(cash) < 0)
        return s("Сумата по сметка не може да е по-голяма от стойността на фактурата!");
    if (!header.cash && store::roundMoney(cash) != 0)
        return s("Фактурата се плаща само по сметка: сумата по сметка трябва да е цялата "
                 "стойност на фактурата!");
    return {};
}

// Checks in order: the header, the number's form, a line count from 1 to kMaxInvoiceLines, each
// line, the total, then the payment split.
QString invoiceProblem(const InvoiceHeader& header, const QList<InvoiceLine>& lines,
                       double sumBank) {
    if (const QString p = headerProblem(header); !p.isEmpty())
        return p;
    if (paddedInvoiceNumber(header.number).isEmpty())
        return s("Номерът на фактурата трябва да е от най-много 10 цифри!");
    if (lines.isEmpty())
        return s("Фактурата няма нито една позиция!");
    if (lines.size() > kMaxInvoiceLines)
        return s("Можете да въвеждате най-много 15 позиции във фактурата!");
    int discounts = 0;
    for (const InvoiceLine& line : lines) {
        // A discount line must have a negative price, and only one is allowed. Its quantity is not
        // checked.
        if (line.discount) {
            ++discounts;
            if (line.price >= 0)
                return s("Отстъпката трябва да е положително число!");
            continue;
        }
        if (line.amnt <= 0 || line.price <= 0)
            return s("Позиция \"%1\": количеството и цената трябва да са положителни числа!")
                .arg(line.stoka);
    }
    if (discounts > 1)
        return s("Във фактурата може да има само една отстъпка!");
    // The total includes the discount, which can bring it to 0 or below.
    const double total = invoiceTotals(lines, header.vatRegistered).total;
    if (store::roundMoney(total) <= 0)
        return s("Не може стойността на фактурата да е отрицателно число или нула!");
    return paymentProblem(header, total, sumBank);
}

// Bank alone puts the whole total on the bank; any other choice starts it wholly in cash.
PaymentSplit initialSplit(double total, bool cash, bool bank) {
    if (bank && !cash)
        return {0, total};
    return {total, 0};
}

QString unbilledGoneMessage() {
    return s("Някои от избраните плащания вече са фактурирани или изтрити от друго работно "
             "място.\nФактурата не е записана; списъкът с плащанията ще бъде обновен.");
}

QString cancelledInvoiceMessage() {
    return s("Не може да отпечатате анулирана фактура!");
}

StoredNumber storeInvoice(store::Database& db, const InvoiceHeader& header,
                          const QList<InvoiceLine>& lines, double sumBank,
                          const QList<UnbilledPayment>& payments) {
    if (const QString p = invoiceProblem(header, lines, sumBank); !p.isEmpty())
        throw InvoiceRefused(p);
    // Refused before any write, because the issuer's data is copied onto the document.
    if (!shell::hasOwnData(db))
        throw InvoiceRefused(s("Липсват данните на Вашата фирма, които се печатат във "
                               "фактурата!\nВъведете ги от „Данни за фирмата“."));
    const InvoiceTotals totals = invoiceTotals(lines, header.vatRegistered);
    const double bank = header.bank ? sumBank : 0;

    // One transaction covers the invoice row, its document columns, its lines and the payments it
    // moves. A throw before the commit rolls all of it back.
    store::Transaction tx(db);
    // Issued after the changeover with a day before it, the invoice is in euro as the payments
    // it bills are.
    const store::EntryCurrency entry = store::entryCurrency(db, header.date);
    // A header made with a currency is refused when the entry currency for the invoice date is now
    // a different one.
    if (header.currency && *header.currency != entry.code)
        throw InvoiceRefused(
            s("Фактурата е съставена в %1, а вече се издава в %2: междувременно сметките "
              "преминаха към евро.\nФактурата не е записана; съставете я отново.")
                .arg(store::currencyText(*header.currency), store::currencyText(entry.code)),
            true);
    // The payments are billed as they stand now, which must be as the window listed them.
    QList<HeldPayment> held;
    // Each listed payment is locked and read again. It must still exist, belong to the header's
    // client when one is set (a clientId of 0 skips this), and hold the same amount and currency.
    for (const UnbilledPayment& listed : payments) {
        const auto now = holdPayment(db, listed.id);
        if (!now || (header.clientId != 0 && now->client.toLongLong() != header.clientId))
            throw InvoiceRefused(unbilledGoneMessage(), true);
        if (!sameMoney(now->money, listed.suma))
            throw InvoiceRefused(paymentChangedMessage(listed.opis, listed.suma, now->money), true);
        held.append(*now);
    }
    // The document as it prints: the own data and the settings as they are now.
    const shell::OwnData issuer = shell::loadOwnData(db);
    const bool levaBeside = shell::BusinessSettings::load(db).showLevaBeside();

    // Starts from the typed number, padded; invoiceProblem has already refused a number that does
    // not pad.
    StoredNumber result{paddedInvoiceNumber(header.number), false, 0};
    // The largest stored number plus one. With an empty table the current number is kept.
    auto takeNext = [&] {
        result.number = nextInvoiceNumber(db).value_or(result.number);
        result.renumbered = true;
    };
    if (invoiceNumberTaken(db, result.number))
        takeNext();
    const store::Binds document = joined(
        clientBinds(header), issuedBinds(header, header.vatRegistered, totals, levaBeside, issuer));
    // Each try runs in its own store::Transaction inside tx. A failed insert takes the next number
    // and tries again: three tries in all, and the third failure is rethrown.
    for (int attempt = 0;; ++attempt) {
        try {
            store::Transaction step(db);
            // The cash part is the total less the bank part, and Deleted starts empty. The
            // document columns are set by a second statement once the id is known.
            db.exec(QStringLiteral("INSERT INTO FactData (FactNo, ClientName, ClientAdres, "
                                   "ClientMOL, ClientBul, ClientNDR, data, EndSum, sumBank, "
                                   "sumBroy, Deleted, natVal) VALUES (:n, :name, :adres, :mol, "
                                   ":bul, :ndr, :d, :total, :bankPart, :cash, '', :mark)"),
                    joined(clientBinds(header), {{QStringLiteral("n"), result.number},
                                                 {QStringLiteral("d"), header.date},
                                                 {QStringLiteral("total"), totals.total},
                                                 {QStringLiteral("bankPart"), bank},
                                                 {QStringLiteral("cash"), totals.total - bank},
                                                 {QStringLiteral("mark"), entry.markValue()}}));
            step.commit();
            break;
        } catch (const store::DbError&) {
            // Another workstation stored this number between our look and our insert.
            if (attempt >= 2)
                throw;
            takeNext();
        }
    }
    // The id is read back by the number just inserted.
    result.id = db.scalar(QStringLiteral("SELECT id FROM FactData WHERE FactNo = :n"),
                          {{QStringLiteral("n"), result.number}})
                    .toLongLong();
    db.exec(QStringLiteral("UPDATE FactData SET ") + kIssuedAssignments +
                QStringLiteral(" WHERE id = :id"),
            joined(document, {{QStringLiteral("id"), result.id}}));
    // Prices are stored unrounded, as the line dialog or linesOfPayments derived them.
    for (const InvoiceLine& line : lines) {
        db.exec(QStringLiteral("INSERT INTO factopis (FactNo, Stooka, Amnt, EUPrice, Merka) "
                               "VALUES (:n, :s, :a, :p, :m)"),
                {{QStringLiteral("n"), result.number},
                 {QStringLiteral("s"), line.stoka},
                 {QStringLiteral("a"), line.amnt},
                 {QStringLiteral("p"), line.price},
                 {QStringLiteral("m"), line.merka}});
    }
    // held was filled in the order of payments, so the same index gives the same payment in both
    // lists.
    for (qsizetype i = 0; i < held.size(); ++i) {
        const HeldPayment& p = held.at(i);
        const qint64 id = payments.at(i).id;
        // The mark goes with the amount: a payment keeps the currency it was paid in.
        db.exec(QStringLiteral("INSERT INTO invoicedPayments (FactNo, payId, idClient, data, "
                               "opis, suma, natVal) VALUES (:n, :p, :c, :d, :o, :s, :mark)"),
                {{QStringLiteral("n"), result.number},
                 {QStringLiteral("p"), id},
                 {QStringLiteral("c"), p.client},
                 {QStringLiteral("d"), p.data},
                 {QStringLiteral("o"), p.opis},
                 {QStringLiteral("s"), p.suma},
                 {QStringLiteral("mark"), p.mark}});
        // holdPayment has locked the row, so exactly one row should go. Any other count refuses
        // the whole invoice and rolls it back.
        QSqlQuery del = db.exec(QStringLiteral("DELETE FROM payNoFact WHERE id = :id"),
                                {{QStringLiteral("id"), id}});
        if (del.numRowsAffected() != 1)
            throw InvoiceRefused(unbilledGoneMessage(), true);
    }
    tx.commit();
    return result;
}

std::optional<StoredInvoice> loadInvoice(store::Database& db, qint64 id) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT ") + invoiceColumns(db) +
                              QStringLiteral(" FROM FactData WHERE id = :id"),
                          {{QStringLiteral("id"), id}});
    if (!q.next())
        return std::nullopt;
    StoredInvoice inv = invoiceFromRow(q);
    // The lines must be read before completeTreatment, which infers an older invoice's treatment
    // from them.
    inv.lines = linesOf(db, inv.number);
    completeTreatment(inv);
    return inv;
}

StoredInvoice storeReprint(store::Database& db, qint64 id, const InvoiceHeader& h, double sumBank) {
    store::Transaction tx(db);
    // Held, so that a cancellation on another workstation waits for this print or refuses it.
    db.exec(QStringLiteral("UPDATE FactData SET Deleted = Deleted WHERE id = :id"),
            {{QStringLiteral("id"), id}});
    // Read under the lock. A missing or cancelled invoice refuses the print.
    const std::optional<StoredInvoice> inv = loadInvoice(db, id);
    if (!inv || inv->cancelled())
        throw InvoiceRefused(cancelledInvoiceMessage(), true);
    // Only the header and the payment split are checked. The lines and total stay as stored, and
    // the payments must add up to the stored total.
    QString problem = headerProblem(h);
    if (problem.isEmpty())
        problem = paymentProblem(h, inv->totals.total, sumBank);
    if (!problem.isEmpty())
        throw InvoiceRefused(problem);
    // The bank part counts only when paid by bank, as in paymentProblem.
    const double bank = h.bank ? sumBank : 0;
    // What the first print of an older invoice showed is not known: this print's becomes it.
    const shell::OwnData issuer = inv->issued ? inv->issued->issuer : shell::loadOwnData(db);
    const bool levaBeside =
        inv->issued ? inv->issued->levaBeside : shell::BusinessSettings::load(db).showLevaBeside();
    store::Binds binds =
        joined(clientBinds(h), issuedBinds(h, inv->vatRegistered, inv->totals, levaBeside, issuer));
    binds.insert(QStringLiteral("bankPart"), bank);
    binds.insert(QStringLiteral("cash"), inv->totals.total - bank);
    binds.insert(QStringLiteral("id"), id);
    // Rewrites the client, the payment split and the document columns. FactNo, the date, the total
    // and the lines are left untouched.
    db.exec(QStringLiteral("UPDATE FactData SET ClientName = :name, ClientAdres = :adres, "
                           "ClientMOL = :mol, ClientBul = :bul, ClientNDR = :ndr, "
                           "sumBank = :bankPart, sumBroy = :cash, ") +
                kIssuedAssignments + QStringLiteral(" WHERE id = :id"),
            binds);
    // Read again inside the transaction, so the caller gets the invoice as now stored, with its
    // document columns set.
    StoredInvoice stored = *loadInvoice(db, id);
    tx.commit();
    return stored;
}

// The day follows in dd.MM.yyyy form.
QString cancellationText(const QDate& day) {
    return s("Анулирана на ") + day.toString(QStringLiteral("dd.MM.yyyy"));
}

// Allowed from kCancelDays before today onward. With 5 days and today the 10th, an invoice of the
// 5th can be cancelled and one of the 4th cannot. An invoice with an invalid date never can.
bool canCancel(const StoredInvoice& invoice, const QDate& today) {
    return !invoice.cancelled() && invoice.date.isValid() &&
           invoice.date >= today.addDays(-kCancelDays);
}

bool cancelInvoice(store::Database& db, qint64 id, const QDate& today) {
    store::Transaction tx(db);
    // The WHERE matches only an uncancelled row. When two workstations cancel at once, one gets
    // the row; the other gets false and changes nothing.
    QSqlQuery mark =
        db.exec(QStringLiteral("UPDATE FactData SET Deleted = :t WHERE id = :id AND "
                               "(Deleted IS NULL OR Deleted = '')"),
                {{QStringLiteral("t"), cancellationText(today)}, {QStringLiteral("id"), id}});
    if (mark.numRowsAffected() != 1)
        return false;
    const QString number = db.scalar(QStringLiteral("SELECT FactNo FROM FactData WHERE id = :id"),
                                     {{QStringLiteral("id"), id}})
                               .toString();
    struct Consumed {
        QVariant payId, client, data, opis, mark;
        store::Money suma;
    };
    QList<Consumed> consumed;
    // Read with their raw columns so they can be written back unchanged.
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT payId, idClient, data, opis, natVal, ") +
                    store::withCurrencySql(store::euroSince(db), QStringLiteral("suma"),
                                           store::kNationalMark, QStringLiteral("data")) +
                    QStringLiteral(" FROM invoicedPayments WHERE FactNo = :n ORDER BY id"),
                {{QStringLiteral("n"), number}});
    while (q.next())
        consumed.append({q.value(0), q.value(1), q.value(2), q.value(3), q.value(4),
                         store::moneyFromDb(q.value(5), q.value(6))});
    // The payments go back under their old ids, so that whatever found them by id or text
    // before finds them again; each in the currency it was paid in (its mark goes with it). A
    // goods receipt whose goods came back since goes back for what is left of it, or not at all.
    for (const Consumed& c : consumed) {
        // A goods receipt goes back for at most what is left of it. Billed at 100 with goods worth
        // 30 returned since, it goes back as 70; with all goods returned it is 0 and is skipped.
        double amount = c.suma.amount;
        if (const auto left = receiptValueLeft(db, c.opis.toString(), c.suma.currency))
            amount = std::min(amount, *left);
        if (store::roundMoney(amount) <= 0)
            continue;
        db.exec(QStringLiteral("INSERT INTO payNoFact (id, idClient, data, opis, suma, natVal) "
                               "VALUES (:id, :c, :d, :o, :s, :mark)"),
                {{QStringLiteral("id"), c.payId},
                 {QStringLiteral("c"), c.client},
                 {QStringLiteral("d"), c.data},
                 {QStringLiteral("o"), c.opis},
                 {QStringLiteral("s"), amount},
                 {QStringLiteral("mark"), c.mark}});
    }
    // Every billed row is removed, including those not put back.
    db.exec(QStringLiteral("DELETE FROM invoicedPayments WHERE FactNo = :n"),
            {{QStringLiteral("n"), number}});
    tx.commit();
    return true;
}

QList<StoredInvoice> invoiceRegister(store::Database& db, const std::optional<QDate>& from,
                                     const std::optional<QDate>& to) {
    QStringList where;
    store::Binds binds;
    // An unset or invalid end leaves that side of the period open.
    if (from && from->isValid()) {
        where << QStringLiteral("data >= :from");
        binds.insert(QStringLiteral("from"), *from);
    }
    if (to && to->isValid()) {
        // Dates stored with a time of day still belong to their day.
        where << QStringLiteral("data < :to");
        binds.insert(QStringLiteral("to"), to->addDays(1));
    }
    const QString condition = where.isEmpty()
                                  ? QString()
                                  : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    QList<StoredInvoice> invoices;
    // Maps each number to its list index, so the lines fetched in one query land on their invoice.
    QHash<QString, int> byNumber;
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT ") + invoiceColumns(db) + QStringLiteral(" FROM FactData") +
                    condition + QStringLiteral(" ORDER BY FactNo"),
                binds);
    while (q.next()) {
        invoices.append(invoiceFromRow(q));
        byNumber.insert(invoices.last().number, invoices.size() - 1);
    }
    if (invoices.isEmpty())
        return invoices;
    // One query fetches the lines of all the listed invoices, using the same condition and binds
    // as the invoices.
    QSqlQuery lines = db.exec(
        QStringLiteral("SELECT l.FactNo, l.Stooka, l.Amnt, l.EUPrice, l.Merka FROM factopis l "
                       "WHERE l.FactNo IN (SELECT FactNo FROM FactData") +
            condition + QStringLiteral(") ORDER BY l.id"),
        binds);
    while (lines.next()) {
        const auto at = byNumber.constFind(lines.value(0).toString());
        // Lines of an invoice outside the list are skipped.
        if (at != byNumber.constEnd())
            invoices[*at].lines.append(lineOf(lines, 1));
    }
    // Run after the lines are in, since completeTreatment sums them.
    for (StoredInvoice& inv : invoices)
        completeTreatment(inv);
    return invoices;
}

QList<UnbilledPayment> unbilledPayments(store::Database& db, qint64 clientId) {
    QList<UnbilledPayment> result;
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT id, idClient, data, opis, ") +
                    store::withCurrencySql(store::euroSince(db), QStringLiteral("suma"),
                                           store::kNationalMark, QStringLiteral("data")) +
                    QStringLiteral(" FROM payNoFact WHERE idClient = :c ORDER BY data, id"),
                {{QStringLiteral("c"), clientId}});
    // Ordered oldest first, by date and then id.
    while (q.next())
        result.append({q.value(0).toLongLong(), q.value(1).toLongLong(),
                       store::dateFromDb(q.value(2)), q.value(3).toString(),
                       store::moneyFromDb(q.value(4), q.value(5))});
    return result;
}

void deleteUnbilledPayments(store::Database& db, const QList<qint64>& ids) {
    // All the deletions commit together. An id that is already gone affects no row and is passed
    // over.
    store::Transaction tx(db);
    for (const qint64 id : ids)
        db.exec(QStringLiteral("DELETE FROM payNoFact WHERE id = :id"),
                {{QStringLiteral("id"), id}});
    tx.commit();
}

QList<InvoiceLine> linesOfPayments(const QList<UnbilledPayment>& payments, bool vatRegistered,
                                   int currency) {
    QList<InvoiceLine> lines;
    for (const UnbilledPayment& p : payments) {
        QString text = p.opis;
        if (p.suma.currency != currency)
            text += s(" (%1 по курс %2)")
                        .arg(store::amountWithCurrency(p.suma.amount, p.suma.currency),
                             store::fixedRateText());
        // Each payment becomes one line of quantity 1, priced in the invoice currency. A payment
        // in another currency names its own amount and the fixed rate in its text.
        lines.append({text, 1, linePrice(p.suma.in(currency), vatRegistered), s("бр."), false});
    }
    return lines;
}

QList<BankAccount> bankAccounts(store::Database& db) {
    QList<BankAccount> result;
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT id, Name, Kod, Smetka, ddsSmetka FROM banks ORDER BY Name, id"));
    while (q.next())
        result.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                       q.value(3).toString(), q.value(4).toString()});
    return result;
}

std::optional<BankProblem> checkBankAccount(const BankAccount& a) {
    if (a.name.trimmed().isEmpty())
        return BankProblem{BankField::Name, s("Въведете има на банката!")};
    // The code and account lengths are checked exactly, without trimming, unlike the name.
    if (a.kod.size() != 8)
        return BankProblem{BankField::Kod, s("Банковият код трябва да е с дължина 8 символа!")};
    if (a.smetka.size() != 10)
        return BankProblem{BankField::Smetka,
                           s("Банковата сметка трябва да е с дължина 10 символа!")};
    return std::nullopt;
}

std::optional<BankProblem> saveBankAccount(store::Database& db, BankAccount& a) {
    if (auto problem = checkBankAccount(a))
        return problem;
    const store::Binds binds{{QStringLiteral("name"), a.name.trimmed()},
                             {QStringLiteral("kod"), a.kod},
                             {QStringLiteral("smetka"), a.smetka},
                             {QStringLiteral("dds"), a.ddsSmetka.trimmed()},
                             {QStringLiteral("id"), a.id}};
    try {
        store::Transaction tx(db);
        if (a.id == 0) {
            db.exec(QStringLiteral("INSERT INTO banks (Name, Kod, Smetka, ddsSmetka) "
                                   "VALUES (:name, :kod, :smetka, :dds)"),
                    binds);
            // The new row's id is found by its account number.
            a.id = db.scalar(QStringLiteral("SELECT id FROM banks WHERE Smetka = :smetka"), binds)
                       .toLongLong();
        } else {
            db.exec(QStringLiteral("UPDATE banks SET Name = :name, Kod = :kod, Smetka = :smetka, "
                                   "ddsSmetka = :dds WHERE id = :id"),
                    binds);
        }
        tx.commit();
    } catch (const store::DbError&) {
        // A failed write is reported as a duplicate only when another row already holds this
        // account number. Any other error is rethrown.
        if (db.scalar(QStringLiteral("SELECT id FROM banks WHERE Smetka = :smetka AND id <> :id"),
                      binds)
                .isNull())
            throw;
        return BankProblem{BankField::Name, s("Такава банкова сметка вече е въведена!")};
    }
    return std::nullopt;
}

} // namespace invoicing
