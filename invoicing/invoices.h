#pragma once

#include "shell/own_data.h"
#include "store/currency.h"
#include "store/national_currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>

namespace store {
class Database;
}

// The workshop's invoices: numbers, lines and totals, storing with the unbilled payments they
// consume, cancelling and the register.
namespace invoicing {

inline constexpr double kVatFactor = 1.2; // 20 % VAT
inline constexpr int kMaxInvoiceLines = 15;
inline constexpr int kInvoiceNumberDigits = 10;
// An invoice may be cancelled up to this many days after its date.
inline constexpr int kCancelDays = 25;

struct BankAccount {
    qint64 id = 0;
    QString name;      // the bank
    QString kod;       // bank code, 8 digits
    QString smetka;    // account, 10 digits
    QString ddsSmetka; // account for VAT, optional
};

// One printed line. price is net of VAT for a VAT-registered workshop, the full price
// otherwise; negative only on the discount line.
struct InvoiceLine {
    QString stoka;
    double amnt = 1;
    double price = 0;
    QString merka;
    bool discount = false;
    double suma() const { return amnt * price; }
};

struct InvoiceTotals {
    double net = 0;   // SumNoDDS
    double vat = 0;   // stDDS
    double total = 0; // SumDDS, the amount to pay
};

// Net, VAT and total of the lines: with VAT the lines are net and 20 % is added; without,
// the lines are the total and net and VAT stay 0. Not rounded.
InvoiceTotals invoiceTotals(const QList<InvoiceLine>& lines, bool vatRegistered);
// The lines' prices when the workshop's VAT registration changes.
QList<InvoiceLine> convertedForVat(QList<InvoiceLine> lines, bool nowRegistered);
// A gross price as a line stores it.
double linePrice(double gross, bool vatRegistered);

// Who the invoice is for and how it is paid, as the header collects it.
struct InvoiceHeader {
    QString number; // 10 digits
    QDate date;
    QDate receivedDate;
    bool vatRegistered = true;
    bool company = true;       // false: a private person
    qint64 clientId = 0;       // client firm picked from the register, 0 when typed
    QString clientName;        // ClientName
    QString clientTaxNo;       // ClientNDR: tax number, or the personal number of a person
    QString clientBul;         // ClientBul: BULSTAT, or the identity card of a person
    QString clientAdres;       // ClientAdres
    QString clientMol;         // ClientMOL
    QString receiver;          // eName: the person who receives the invoice
    QString receiverCard;      // eLK
    QString clientResponsible; // eOtgClient
    QString place;
    QString issuerResponsible; // eOtgIzdal
    QString drawnUpBy;         // eSystavil
    bool cash = true;
    bool bank = false;
    BankAccount account;
    // The currency the window priced the lines in; none: whatever the books are kept in when
    // the invoice is stored.
    std::optional<int> currency{};
};

// "0000000123"; empty for text that is not a number of at most 10 digits.
QString paddedInvoiceNumber(const QString& digits);
QString paddedInvoiceNumber(qint64 number);

// The largest stored number plus one; none when no invoice is stored yet.
std::optional<QString> nextInvoiceNumber(store::Database& db);
bool invoiceNumberTaken(store::Database& db, const QString& number);

// The header check of the header dialog; none when the header may be confirmed.
QString headerProblem(const InvoiceHeader& header);

// Why the invoice cannot be stored or printed as it is; empty when it can.
QString invoiceProblem(const InvoiceHeader& header, const QList<InvoiceLine>& lines,
                       double sumBank);
// Why a total cannot be paid as the header's payment ways and the bank part split it.
QString paymentProblem(const InvoiceHeader& header, double total, double sumBank);

// The cash and bank parts of a total as the payment ways split it: cash only (total, 0),
// bank only (0, total), both start as (total, 0).
struct PaymentSplit {
    double cash = 0;
    double bank = 0;
};
PaymentSplit initialSplit(double total, bool cash, bool bank);

// Raised when storing or printing is refused for a reason the user is told as is.
class InvoiceRefused : public std::runtime_error {
public:
    // staleWindow: what the window shows is no longer so in the database (payments invoiced,
    // changed or gone, the invoice cancelled, the books moved to the euro); the window closes
    // rather than offer it again.
    explicit InvoiceRefused(const QString& message, bool staleWindow = false)
        : std::runtime_error(message.toStdString()), message_(message), stale_(staleWindow) {}
    const QString& message() const { return message_; }
    bool staleWindow() const { return stale_; }

private:
    QString message_;
    bool stale_;
};

// "Някои от избраните плащания вече са фактурирани ..."
QString unbilledGoneMessage();

struct StoredNumber {
    QString number;
    bool renumbered = false; // the header's number had been taken meanwhile
    qint64 id = 0;
};

// A payment a client made that no invoice covers yet (payNoFact).
struct UnbilledPayment {
    qint64 id = 0;
    qint64 clientId = 0;
    QDate data;
    QString opis;
    store::Money suma; // VAT included, in the currency it was paid in
};

// Stores the header, the lines and the document as it prints (VAT treatment, totals, the own
// data and the settings read now), and consumes the unbilled payments in one transaction. A
// number taken meanwhile becomes the largest stored plus one. Refused (InvoiceRefused), with
// nothing written: an invoice that invoiceProblem() refuses; payments that are no longer open
// for the header's client, or whose amount or currency is no longer the one listed; lines
// priced in a currency other than the one the books now take it in.
StoredNumber storeInvoice(store::Database& db, const InvoiceHeader& header,
                          const QList<InvoiceLine>& lines, double sumBank,
                          const QList<UnbilledPayment>& payments = {});

// A stored invoice as the register and a repeat print read it.
struct StoredInvoice {
    qint64 id = 0;
    QString number;
    QDate date;
    QString clientName, clientAdres, clientMol, clientTaxNo, clientBul;
    double endSum = 0;
    double sumBank = 0;
    QString deleted;
    // The currency it was issued in: that of its date, or the mark the changeover gave it.
    int currency = store::kLeva;
    QList<InvoiceLine> lines;
    // Its VAT treatment and totals as issued. Invoices stored before they were kept tell them
    // by their stored total: 1.2 times their lines with VAT, their lines without.
    bool vatRegistered = true;
    InvoiceTotals totals;
    // The rest of the document as issued; none on an invoice stored before it was kept (until
    // it is printed again, which keeps what it prints).
    struct Issued {
        QDate receivedDate;
        bool company = true;
        QString place, receiver, receiverCard, clientResponsible, issuerResponsible, drawnUpBy;
        BankAccount account; // empty when paid in cash only
        bool levaBeside = false;
        shell::OwnData issuer;
    };
    std::optional<Issued> issued;

    double sumBroy() const { return endSum - sumBank; }
    double net() const { return endSum / kVatFactor; }
    double vat() const { return endSum - net(); }
    bool cancelled() const { return !deleted.isEmpty(); }
};

std::optional<StoredInvoice> loadInvoice(store::Database& db, qint64 id);

// "Не може да отпечатате анулирана фактура!"
QString cancelledInvoiceMessage();

// Before a stored invoice is printed again: stores the corrections of its header (the client,
// the people, the place, the date of receipt, the payment ways with the bank account and part)
// and, on an invoice stored before the document was kept whole, what this print makes of the
// rest (its treatment and totals, the own data, the settings), so that what is printed is what
// is stored. Number, date, lines, treatment and totals stay as issued. Refused with nothing
// written when another workstation has cancelled it. Returns the invoice as now stored.
StoredInvoice storeReprint(store::Database& db, qint64 id, const InvoiceHeader& header,
                           double sumBank);

// "Анулирана на 05.03.2007"
QString cancellationText(const QDate& day);
bool canCancel(const StoredInvoice& invoice, const QDate& today);
// Marks the invoice cancelled and gives the unbilled payments it consumed back to the client.
// False when it was cancelled already (by another workstation).
bool cancelInvoice(store::Database& db, qint64 id, const QDate& today);

// The invoices dated within the period (an open end is not limited), with their lines, by
// number.
QList<StoredInvoice> invoiceRegister(store::Database& db, const std::optional<QDate>& from,
                                     const std::optional<QDate>& to);

// Unbilled payments ---------------------------------------------------------------------------

// The client's open payments, oldest first.
QList<UnbilledPayment> unbilledPayments(store::Database& db, qint64 clientId);
void deleteUnbilledPayments(store::Database& db, const QList<qint64>& ids);
// The invoice lines of the payments in the invoice's currency: one piece "бр." each, net of VAT
// when registered. A payment in leva on an invoice in euro is billed at the fixed rate, and its
// line says so.
QList<InvoiceLine> linesOfPayments(const QList<UnbilledPayment>& payments, bool vatRegistered,
                                   int currency);

// Own bank accounts -----------------------------------------------------------------------------

QList<BankAccount> bankAccounts(store::Database& db);
enum class BankField { Name, Kod, Smetka };
struct BankProblem {
    BankField field;
    QString message;
};
std::optional<BankProblem> checkBankAccount(const BankAccount& account);
// Appends (id 0) or changes the account; an account number registered already is refused.
std::optional<BankProblem> saveBankAccount(store::Database& db, BankAccount& account);

} // namespace invoicing
