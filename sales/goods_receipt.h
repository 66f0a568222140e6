#pragma once

#include "store/currency.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace store {
class Database;
}

// The sale of several parts to one client firm on a goods receipt. The lines of a receipt being
// put together wait in tmpSales under the workstation's key and hold their units: adding a line
// takes the units (and the serial number) out of stock at once, removing it puts them back, so
// every workstation sees the stock as it really is.
namespace sales {

struct PendingLine {
    qint64 id = 0;
    qint64 partId = 0;
    double price = 0;
    int currency = store::kLeva;
    int count = 0;
    QString serial{}; // empty for a part without serial numbers
    std::optional<qint64> clientId{};
    // Looked up for display.
    QString part{};
    QString partNo{};
    QString type{};
    QString maker{};
    QString barcode{};
    QString opis{};

    double total() const;
};

struct NewLine {
    qint64 partId = 0;
    double price = 0;
    int currency = store::kLeva;
    int count = 1;
    QString serial{};
    std::optional<qint64> clientId{};
};

enum class LineRefusal {
    AlreadyEntered, // a part without serial numbers has its line already
    NotInStock,     // fewer units (or not that serial number) left than asked for
    NotPositive,    // a count or a price of zero or below
};

// "Тази част вече е въведена в описа на продажбата!"
QString alreadyEnteredText();

// This workstation's lines, in the order they were added.
QList<PendingLine> pendingLines(store::Database& db, const QString& station);
// The client of this workstation's pending lines (the first line's), when there are any.
std::optional<qint64> pendingClient(store::Database& db, const QString& station);
bool hasPendingLines(store::Database& db, const QString& station);
QList<qint64> lineIdsOf(const QList<PendingLine>& lines);

// Adds a line and takes its units out of stock, in one transaction.
std::optional<LineRefusal> addPendingLine(store::Database& db, const QString& station,
                                          const NewLine& line);
// Removes a line of this workstation and puts its units back, in one transaction. False when
// the line is no longer there (nothing changes then). The line of a part deleted meanwhile is
// removed without units to put back, here and below.
bool removePendingLine(store::Database& db, const QString& station, qint64 lineId);
// Removes every line of the workstation, returning their units; the number of lines removed.
int releasePendingLines(store::Database& db, const QString& station);

// Lines other workstations hold: how many and of how many workstations.
struct OtherStationsLines {
    int lines = 0;
    int stations = 0;
};
OtherStationsLines otherStationsLines(store::Database& db, const QString& station);
// Releases the lines of every other workstation (one that no longer exists holds stock
// forever otherwise); the number of lines released.
int releaseOtherStationsLines(store::Database& db, const QString& station);

// Counter-sale price less the client's and the goods discount (percent), to hundredths.
double discountedPrice(double salePrice, double clientDiscount, double goodsDiscount);

// The number the next receipt will get (shown on a receipt printed before it is recorded).
qint64 nextReceiptNumber(store::Database& db);

struct ReceiptRecording {
    qint64 clientId = 0;
    QString clientName{};
    bool payNow = true; // into the till; otherwise the client's debt
    int userId = 0;
    std::optional<store::Rates> rates{}; // the day's, needed for dollars and euros
    // The lines the user confirmed (and printed): when given, the receipt is refused unless they
    // are still exactly this workstation's lines.
    QList<qint64> lineIds{};
};

struct RecordedReceipt {
    qint64 number = 0;
    std::array<double, 3> totals{}; // per currency code, the lev first
    double valueInNational = 0;     // the whole, in the national currency of the day
};

enum class ReceiptRefusal {
    NoLines, // nothing to record (another window of this workstation recorded or removed it)
    NoRates, // a dollar or euro amount and no rates of the day
    // Not the lines confirmed: another workstation released some meanwhile.
    LinesChanged,
};

struct ReceiptOutcome {
    std::optional<RecordedReceipt> receipt{};
    std::optional<ReceiptRefusal> refusal{};
};

// Records this workstation's lines as one goods receipt, in one transaction: a sale line per
// pending line with the receipt's number and the client, the day's profit in each part's
// purchase currency, the money per currency into the till ("Продажба към <client>") or onto
// the client's debt ("От продажба рез. части "), the payment awaiting an invoice in leva, and
// the pending lines gone. The number is unique among all workstations.
ReceiptOutcome recordReceipt(store::Database& db, const QString& station,
                             const ReceiptRecording& recording,
                             const QDateTime& at = QDateTime::currentDateTime());

// "Резервни части по стокова разписка 12/13.12.2026": the text of a receipt's payment awaiting
// an invoice.
QString unbilledReceiptText(qint64 number, const QDate& day);

} // namespace sales
