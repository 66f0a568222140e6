#pragma once

#include "store/db_error.h"
#include "store/period.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <optional>

namespace store {
class Database;
}

// Warranty claims: an order repaired under a supplier's warranty (order type 2) is put up for
// settlement with the parts and labour the workshop expects from that warranty giver, and is
// settled once the giver says what it accepts.
//
// The books follow the claim through its life:
// - putting it up posts the expected total as the giver's debt to the workshop (a negative
//   `payments` record) and as the day's warranty profit, because the order's payment booked
//   its parts and its technicians' earnings as a loss;
// - settling it takes the accepted total into the till, clears the giver's account with the
//   accepted total and, when the giver accepted less or more, with the difference, so that the
//   account of a settled claim is back at zero; the profit then moves only by what differs
//   from the claim, and technicians paid by percentage get their share of the accepted labour.
namespace orders {

// Repairs under a supplier's warranty (`typeWarr`).
inline constexpr int kWarrantyOrderType = 2;

// A claim cannot be put up or settled; the text says why. Nothing has been written.
class ClaimRefused : public store::DbError {
public:
    using store::DbError::DbError;
};

// The warranty givers: suppliers marked as giving warranty, in the suppliers table's order.
struct WarrantyGiver {
    qint64 id = 0;
    QString name;
};
QList<WarrantyGiver> warrantyGivers(store::Database& db);

// The filter list of the claims window. Entry 0 the open claims, 1 those settled in a period,
// any other all claims of the giver.
enum class ClaimFilter { Open = 0, SettledInPeriod = 1, All = 2 };
QStringList claimFilterTexts();

// Columns of the claims list, in the order claimRows returns them.
enum ClaimColumn {
    ClaimId = 0,
    ClaimReady,
    ClaimDate, // of settling
    ClaimOrder,
    ClaimParts,
    ClaimLabour,
    ClaimTotal,
    AcceptedParts,
    AcceptedLabour,
    AcceptedTotal,
    ClaimDifference, // accepted - claimed
    ClaimColumnCount
};
QStringList claimHeaders();
// The giver's claims of the filter, by order number; the period counts only for
// SettledInPeriod (both days included).
QSqlQuery claimRows(store::Database& db, qint64 giverId, ClaimFilter filter,
                    const store::Period& period);

struct Claim {
    qint64 id = 0;
    qint64 giverId = 0;
    qint64 idPor = 0;
    double parts = 0;  // claimed
    double labour = 0; // claimed
    double acceptedParts = 0;
    double acceptedLabour = 0;
    QDate settled{};
    bool ready = false;
    // The currency of its amounts: its mark (the changeover's, or a settlement dated back after
    // it), else its settling date; an open claim is in today's.
    int currency = 0;

    double total() const;
    double acceptedTotal() const;
};
std::optional<Claim> loadClaim(store::Database& db, qint64 claimId);
std::optional<Claim> claimOfOrder(store::Database& db, qint64 idPor);

// Putting an order up for settlement ------------------------------------------------------

// Why the order cannot be put up (not an outside-warranty order, not ready, claimed already),
// or nothing when it can.
std::optional<QString> claimRefusal(store::Database& db, qint64 idPor);

// What the workshop proposes to claim: its parts at their purchase value in leva (own-stock
// parts at the part's purchase price, external goods at their purchase price; foreign prices
// at the latest rates), and its labour at what the technicians were credited for it, which
// for catalogue operations is the catalogue's warranty price.
struct ClaimProposal {
    double parts = 0;
    double labour = 0;
};
ClaimProposal proposeClaim(store::Database& db, qint64 idPor,
                           const QStringList& externalDatabases = {});

struct NewClaim {
    qint64 idPor = 0;
    qint64 giverId = 0;
    double parts = 0;
    double labour = 0;
};
// Writes the claim, the giver's debt to the workshop and the expected profit, dated now, in one
// transaction. Refuses (ClaimRefused, nothing written) an order that cannot be claimed, a
// supplier that gives no warranty, amounts below 0, beyond the price ceiling or finer than
// hundredths, and a claim of nothing. Returns the claim's id.
qint64 putUpForSettlement(store::Database& db, const NewClaim& claim,
                          const QDateTime& now = QDateTime::currentDateTime());

// Settling ---------------------------------------------------------------------------------

// Why accepted amounts cannot be recorded (below 0, beyond the price ceiling, finer than
// hundredths), or nothing when they can.
std::optional<QString> acceptedAmountRefusal(double parts, double labour, int currency);

struct Settlement {
    qint64 claimId = 0;
    double parts = 0;  // accepted
    double labour = 0; // accepted
    int userId = 0;
};

// A technician's part of the order's labour and the correction of his earnings.
struct EarningCorrection {
    qint64 clerkId = 0;
    double acceptedLabour = 0; // his share of the accepted labour
    double earned = 0;         // every earning he has for the order
    double correction = 0;     // posted when not 0
};

struct SettlementResult {
    double profit = 0; // added to the day's warranty profit
    QList<EarningCorrection> corrections;
};

// Settles an open claim on now's day in one transaction: the claim, the cash, the giver's
// account, the technicians' earnings and the profit. When the accepted labour differs from the
// claimed one, it is shared among the order's technicians in proportion to what they were
// credited for its labour lines (by number of lines when that is 0); a working technician paid
// by percentage then gets that percentage of his share, less what he already has for the
// order. Refuses (ClaimRefused, nothing written) a claim settled meanwhile, e.g. on another
// workstation, or gone, and refused amounts. Throws store::DbError (nothing written) when the
// database refuses a record.
SettlementResult settleClaim(store::Database& db, const Settlement& settlement,
                             const QDateTime& now = QDateTime::currentDateTime());

// Texts -----------------------------------------------------------------------------------

// "Сумата на отчета е различна от очакваната!\nЖелаете ли да продължите?"
QString differentTotalQuestion();
// "Гаранцията по поръчка №N вече е отчетена!"
QString alreadySettledText(qint64 idPor);
// "Няма въведени гаранти! ..." - no supplier gives warranty.
QString noWarrantyGiversText();

// Consistency -----------------------------------------------------------------------------

// What is wrong with the claims and their records, one text per problem; empty when all is
// well. Every claim must have its debt record once; every settled claim its cash, its
// settlement records and its share of the day's warranty profit exactly once, and nothing of
// them while it is open.
QStringList warrantyProblems(store::Database& db);

} // namespace orders
