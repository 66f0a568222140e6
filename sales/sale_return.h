#pragma once

#include "store/currency.h"
#include "store/national_currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace store {
class Database;
}

// Taking back units of a sold line: the units go back into stock (with their serial number),
// the money goes back out of the till or off the client's debt, the sale's profit is taken
// back, and the sale line shrinks or goes.
namespace sales {

// One row of sprSales as the report shows it.
struct SaleLine {
    qint64 id = 0;
    qint64 partId = 0;
    QDate date{};
    double price = 0;
    int currency = store::kLeva;
    int amount = 0;
    QString serial{}; // the sold unit's serial number; empty for a part without
    std::optional<qint64> clientId{};
    QString clientName{};
    std::optional<qint64> receiptNo{}; // the goods receipt; none for a counter sale
    // The profit the sale of the line's units posted; none on lines sold before it was kept.
    std::optional<store::Money> profit{};

    // A counter sale has no client (none, or 0 in old data).
    bool hasClient() const { return clientId && *clientId != 0; }
};

std::optional<SaleLine> loadSaleLine(store::Database& db, qint64 id);

enum class Settlement {
    Refund,    // the money is paid back from the till
    ClientDebt // the client owes that much less
};

// "Връщане на сумата на клиента"
QString refundText();
// "Корекция на задължението на " + the client's name
QString clientDebtText(const QString& client);
// The note of the money record: "Анулирана продажба от " + the sale's date.
QString returnNote(const QDate& saleDate);
// The description of a goods receipt's record among the payments still to be invoiced.
QString receiptInvoicingText(qint64 receiptNo, const QDate& saleDate);

// count units of the line at its price, rounded to hundredths, in the line's currency.
double returnedAmount(const SaleLine& line, int count);

// Whether the return converts between currencies (the line's or the part's purchase
// currency is not leva) and so needs today's exchange rates.
bool returnNeedsRates(store::Database& db, const SaleLine& line);

struct ReturnRefusal {
    enum class Kind {
        NotPositive,   // a quantity of 0 or below
        MoreThanSold,  // more units than the line holds
        LineChanged,   // the line was returned or changed meanwhile (another workstation)
        SerialInStock, // the unit's serial number is in stock already
        NoClient,      // a debt correction for a sale without a client
        RatesMissing,  // a conversion without today's rates
        PartMissing,   // the part is no longer in the nomenclature
    };
    Kind kind;
    QString caption;
    QString text;
};

// Returns count units of the line the user saw. Everything is written in one transaction,
// which first checks that the line still holds count units; a refusal writes nothing. rates are
// today's, needed when returnNeedsRates says so.
std::optional<ReturnRefusal> returnSale(store::Database& db, const SaleLine& seen, int count,
                                        Settlement settlement, int userId,
                                        const std::optional<store::Rates>& rates,
                                        const QDateTime& now = QDateTime::currentDateTime());

} // namespace sales
