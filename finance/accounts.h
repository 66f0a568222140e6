#pragma once

#include "store/ledger_balances.h"
#include "store/period.h"

#include <QDateTime>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <optional>

namespace store {
class Database;
}

// The running accounts with the suppliers (`payments`) and with the client firms (`payClient`):
// one partner's movements over a period, its balance per currency, and payments between the
// till and the account, which land in the account and in the cash book together.
namespace finance {

enum class AccountKind { Suppliers, Clients };

struct AccountPartner {
    qint64 id = 0;
    QString name{};
};

// Every supplier (client firm), by name.
QList<AccountPartner> accountPartners(store::Database& db, AccountKind kind);
// The partner's current name; none when no such partner exists (any more).
std::optional<QString> accountPartnerName(store::Database& db, AccountKind kind, qint64 id);

// Columns of the account's list, in the order accountRows returns them.
enum AccountColumn {
    AccountId = 0,
    AccountDate,
    AccountTime,
    AccountCharged, // a record that raises the debt, empty otherwise
    AccountPaid,    // a record that lowers it (a zero amount counts here), as a positive amount
    AccountNote,
    AccountCurrency,
    AccountColumnCount
};
QStringList accountHeaders();

// The partner's records of the period, latest first.
QSqlQuery accountRows(store::Database& db, AccountKind kind, qint64 partnerId,
                      const store::Period& period);

// What the workshop owes the supplier, or the client owes the workshop, per currency, over all
// time.
store::CurrencyAmounts accountBalances(store::Database& db, AccountKind kind, qint64 partnerId);

// The two kinds of entry the window offers.
enum class EntryType {
    Settle = 0, // the debt shrinks: we pay the supplier, the client pays us
    Owe = 1,    // the debt grows: the supplier hands us money, we hand the client money
};
// "Плащане към доставчик", ... : the caption of the entry type, also written into the cash note.
QString entryTypeText(AccountKind kind, EntryType type);
QStringList entryTypeTexts(AccountKind kind); // in the order of EntryType

struct PaymentEntry {
    EntryType type = EntryType::Settle;
    double amount = 0; // as typed, positive
    int currency = 1;
    QString reason{};
    // The user agreed to pay more than the debt; without it an entry that pays more than the
    // debt at the moment of recording is refused.
    bool overpaymentAccepted = false;
};

// The signed amounts of an entry: the account's record, and the cash book's (the same sign for
// a supplier; the opposite for a client, whose payment lowers its debt and brings cash in).
double ledgerAmount(const PaymentEntry& entry);
double cashAmount(AccountKind kind, const PaymentEntry& entry);
// "<entry type text> - <partner name>".
QString cashNote(AccountKind kind, EntryType type, const QString& partnerName);

// Why an entry was not recorded: the text for the user and the field to correct.
struct AccountRefusal {
    enum class Field { Amount, Reason, Currency, Partner };
    QString text;
    Field field = Field::Amount;
};
QString positiveAmountMessage();
QString reasonMessage();

// Checks before anything is asked: a positive amount in hundredths, a reason that is not only
// blanks, a currency.
std::optional<AccountRefusal> checkPaymentEntry(const PaymentEntry& entry);

// When a settling entry pays more than the partner owes in its currency: what it owes (0 when
// nothing). None otherwise.
std::optional<double> debtExceededBy(store::Database& db, AccountKind kind, qint64 partnerId,
                                     const PaymentEntry& entry);

// Records the entry in the partner's account and in the cash book in one transaction, after
// checking it again and, inside the transaction, that the partner still exists and that a
// settling entry not agreed as an overpayment still fits the debt (another workstation may
// have removed the partner or recorded a payment meanwhile). The ledger record carries the trimmed
// reason; the cash record the entry type and the partner's name. Returns the refusal when nothing
// was written; throws DbError when the database refuses a record (then nothing is written either).
std::optional<AccountRefusal>
recordAccountPayment(store::Database& db, AccountKind kind, qint64 partnerId,
                     const PaymentEntry& entry, int userId,
                     const QDateTime& at = QDateTime::currentDateTime());

} // namespace finance
