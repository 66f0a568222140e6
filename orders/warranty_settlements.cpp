#include "orders/warranty_settlements.h"

#include "orders/external_store.h"
#include "orders/order_payment.h"
#include "orders/order_work.h"
#include "staff/employees.h"
#include "store/currency.h"
#include "store/database.h"
#include "store/ledger.h"
#include "store/list_query.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "store/sql_helpers.h"
#include "store/sql_values.h"
#include "store/transaction.h"

#include <QHash>
#include <QSet>
#include <QTime>
#include <cmath>
#include <map>
#include <memory>

namespace orders {

using store::roundMoney;

namespace {

const QString kCorrectionNote = QStringLiteral("Корекция гаранционна поръчка");

// The texts of the records carry the order number right after "No", as the books always had.
QString claimDebtNote(qint64 idPor) {
    return QStringLiteral("Гаранционна претенция по поръчка No%1").arg(idPor);
}
QString cashNote(qint64 idPor) {
    return QStringLiteral("Отчет гаранционна поръчка No%1").arg(idPor);
}
QString repaymentNote(qint64 idPor) {
    return QStringLiteral("Погасяване задължение по поръчка No%1").arg(idPor);
}
QString debtCorrectionNote(qint64 idPor) {
    return QStringLiteral("Корекция задължение по поръчка No%1").arg(idPor);
}

QString claimedAlreadyText(qint64 idPor) {
    return QStringLiteral("Поръчка  №%1 вече е предявена за гаранционен отчет!").arg(idPor);
}

// Amounts come back from single-precision columns on some engines: read them as typed.
double moneyFromDb(const QVariant& value) {
    return roundMoney(store::amountFromDb(value));
}

Claim readClaim(const QSqlQuery& q) {
    Claim c;
    c.id = q.value(0).toLongLong();
    c.giverId = q.value(1).toLongLong();
    c.idPor = q.value(2).toLongLong();
    c.parts = moneyFromDb(q.value(3));
    c.labour = moneyFromDb(q.value(4));
    c.acceptedParts = moneyFromDb(q.value(5));
    c.acceptedLabour = moneyFromDb(q.value(6));
    c.settled = store::dateFromDb(q.value(7));
    c.ready = store::boolFromDb(q.value(8));
    c.currency = q.value(9).toInt();
    return c;
}

QString claimColumns(store::Database& db) {
    return QStringLiteral("SELECT id, idDost, idPor, sumParts, sumTrud, otchParts, otchTrud, "
                          "otchDate, ready, %1 FROM otchet_warranties ")
        .arg(store::rowCurrencySql(store::euroSince(db), store::kNationalMark,
                                   QStringLiteral("otchDate")));
}

std::optional<Claim> firstClaim(store::Database& db, const QString& where, const store::Binds& b) {
    QSqlQuery q = db.exec(claimColumns(db) + where + QStringLiteral(" ORDER BY id"), b);
    if (!q.next())
        return std::nullopt;
    return readClaim(q);
}

// An amount the workshop or the giver states: not below 0, within the ceiling, in hundredths.
std::optional<QString> amountRefusal(double amount, int currency) {
    if (!std::isfinite(amount) || amount < 0 || amount > store::kPriceCeiling)
        return store::amountRangeMessage(0, store::kPriceCeiling, currency);
    if (!store::hasAtMostHundredths(amount))
        return store::hundredthsMessage();
    return std::nullopt;
}

// Purchase value in today's national currency of the order's own-stock parts.
double stockPartsValue(store::Database& db, qint64 idPor) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT l.amnt, p.inPrice, p.ipVal FROM PartsInPor l "
                                         "JOIN parts p ON p.id = l.idPart WHERE l.idPor = :o "
                                         "AND (l.microPart IS NULL OR l.microPart = '')"),
                          {{QStringLiteral("o"), idPor}});
    const QDate today = QDate::currentDate();
    const int national = store::nationalCurrency(db, today);
    std::optional<store::Rates> rates;
    double value = 0;
    while (q.next()) {
        const int currency = q.value(2).toInt();
        double price = store::amountFromDb(q.value(1));
        // A price without a currency of its own is in the national currency.
        if (store::isCurrencyCode(currency) && currency != national) {
            if (!rates)
                rates = store::proposedRates(db, today);
            price = store::toNational(price, currency, *rates);
        }
        value += price * q.value(0).toInt();
    }
    return value;
}

// Purchase value of the goods taken from the external warehouse databases; goods that cannot be
// read add nothing (the user sees the proposal and may correct it).
double externalPartsValue(store::Database& db, qint64 idPor, const QStringList& databases) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT amnt, microBase, microPart FROM PartsInPor "
                                         "WHERE idPor = :o AND microPart IS NOT NULL "
                                         "AND microPart <> ''"),
                          {{QStringLiteral("o"), idPor}});
    std::map<int, std::unique_ptr<ExternalStore>> opened;
    double value = 0;
    while (q.next()) {
        const int index = q.value(1).toInt();
        try {
            auto& goodsDb = opened[index];
            if (!goodsDb) {
                const auto path = externalDatabasePath(databases, index);
                if (!path)
                    continue;
                goodsDb = std::make_unique<ExternalStore>(*path);
            }
            if (const auto goods = goodsDb->find(q.value(2).toString()))
                value += goods->purchasePrice * q.value(0).toInt();
        } catch (const ExternalStoreError&) {
        }
    }
    return value;
}

// The technicians of the order's labour lines, in the order of their first line, with what
// they were credited for the lines and how many lines they have.
struct LabourOfTechnician {
    qint64 clerkId = 0;
    double credited = 0;
    int lines = 0;
};

QList<LabourOfTechnician> labourOfTechnicians(store::Database& db, qint64 idPor) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT idClerk, sum(Pr2) AS credited, count(*) AS lines, "
                                         "min(id) AS firstLine FROM Jobs_In_Por "
                                         "WHERE idPor = :o AND idClerk IS NOT NULL "
                                         "GROUP BY idClerk ORDER BY firstLine"),
                          {{QStringLiteral("o"), idPor}});
    QList<LabourOfTechnician> list;
    while (q.next())
        list.append({q.value(0).toLongLong(), store::amountFromDb(q.value(1)), q.value(2).toInt()});
    return list;
}

// The accepted labour shared in proportion to what each technician was credited, by number of
// lines when nothing was; in hundredths, the last share taking what rounding left over so that
// the shares add up to the whole.
QList<double> shareLabour(const QList<LabourOfTechnician>& technicians, double accepted) {
    double credited = 0;
    int lines = 0;
    for (const auto& t : technicians) {
        credited += std::max(0.0, t.credited);
        lines += t.lines;
    }
    const bool byCredit = credited > 0;
    const double whole = byCredit ? credited : lines;
    QList<double> shares;
    double given = 0;
    for (int i = 0; i < technicians.size(); ++i) {
        double share = 0;
        if (i + 1 == technicians.size()) {
            share = roundMoney(accepted - given);
        } else {
            const double weight =
                byCredit ? std::max(0.0, technicians[i].credited) : technicians[i].lines;
            share = whole > 0 ? roundMoney(accepted * weight / whole) : 0;
        }
        given += share;
        shares.append(share);
    }
    return shares;
}

// What the technician was credited for the order, in `currency`: earnings paid out in leva
// before the changeover count at the fixed rate.
double earnedForOrder(store::Database& db, qint64 idPor, qint64 clerkId, int currency) {
    const QString earned = store::sumInSql(store::euroSince(db), currency, QStringLiteral("suma"),
                                           store::kNationalMark, QStringLiteral("data"));
    return roundMoney(store::amountFromDb(db.scalar(
        QStringLiteral("SELECT %1 FROM paymClerks WHERE noPor = :o AND idClerk = :c").arg(earned),
        {{QStringLiteral("o"), idPor}, {QStringLiteral("c"), clerkId}})));
}

// Corrects the earnings of the technicians paid by percentage to their share of the accepted
// labour. Those who have left, who are paid otherwise, or who are no longer in the employees
// register keep what they have.
QList<EarningCorrection> correctEarnings(store::Database& db, qint64 idPor, double acceptedLabour,
                                         const QDate& day, int currency) {
    const auto technicians = labourOfTechnicians(db, idPor);
    const auto shares = shareLabour(technicians, acceptedLabour);
    QList<EarningCorrection> corrections;
    for (int i = 0; i < technicians.size(); ++i) {
        EarningCorrection c;
        c.clerkId = technicians[i].clerkId;
        c.acceptedLabour = shares[i];
        c.earned = earnedForOrder(db, idPor, c.clerkId, currency);
        const auto employee = staff::loadEmployee(db, c.clerkId);
        if (employee && employee->active && employee->percent > 0) {
            const double due = roundMoney(shares[i] * employee->percent / 100.0);
            c.correction = roundMoney(due - c.earned);
            if (c.correction != 0)
                store::postEarning(db, {int(c.clerkId), c.correction, kCorrectionNote, idPor}, day);
        }
        corrections.append(c);
    }
    return corrections;
}

void requireWarrantyGiver(store::Database& db, qint64 giverId) {
    const QVariant garant = db.scalar(QStringLiteral("SELECT Garant FROM delivers WHERE id = :id"),
                                      {{QStringLiteral("id"), giverId}});
    if (!store::boolFromDb(garant))
        throw ClaimRefused(QStringLiteral("Избраният доставчик не дава гаранция!"));
}

} // namespace

double Claim::total() const {
    return roundMoney(parts + labour);
}

double Claim::acceptedTotal() const {
    return roundMoney(acceptedParts + acceptedLabour);
}

QList<WarrantyGiver> warrantyGivers(store::Database& db) {
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT id, Name FROM delivers WHERE Garant = :yes ORDER BY id"),
                {{QStringLiteral("yes"), true}});
    QList<WarrantyGiver> list;
    while (q.next())
        list.append({q.value(0).toLongLong(), q.value(1).toString()});
    return list;
}

QStringList claimFilterTexts() {
    return {QStringLiteral("Неотчетени гаранции"), QStringLiteral("Отчетени гаранции за период"),
            QStringLiteral("Всички гаранции")};
}

QStringList claimHeaders() {
    return {
        QStringLiteral("№"),       QStringLiteral("Отчетена"),    QStringLiteral("Дата на отчет"),
        QStringLiteral("Поръчка"), QStringLiteral("Части"),       QStringLiteral("Труд"),
        QStringLiteral("Сума"),    QStringLiteral("Отчет части"), QStringLiteral("Отчет труд"),
        QStringLiteral("Отчет"),   QStringLiteral("Разлика")};
}

QSqlQuery claimRows(store::Database& db, qint64 giverId, ClaimFilter filter,
                    const store::Period& period) {
    QString sql = QStringLiteral(
        "SELECT id, ready, otchDate, idPor, sumParts, sumTrud, sumParts + sumTrud AS Suma, "
        "otchParts, otchTrud, otchParts + otchTrud AS Otchet, "
        "(otchParts + otchTrud) - (sumParts + sumTrud) AS Razlika "
        "FROM otchet_warranties WHERE idDost = :g");
    store::Binds binds{{QStringLiteral("g"), giverId}};
    switch (filter) {
    case ClaimFilter::Open:
        sql += QStringLiteral(" AND (ready IS NULL OR ready = :no)");
        binds.insert(QStringLiteral("no"), false);
        break;
    case ClaimFilter::SettledInPeriod:
        // The settling date may carry a time of day: the period ends before the next day.
        sql += QStringLiteral(" AND ready = :yes AND otchDate >= :from AND otchDate < :after");
        binds.insert(QStringLiteral("yes"), true);
        binds.insert(QStringLiteral("from"), period.from);
        binds.insert(QStringLiteral("after"), period.to.addDays(1));
        break;
    case ClaimFilter::All:
        break;
    }
    sql += QStringLiteral(" ORDER BY idPor, id");
    return store::listQuery(db, sql, binds);
}

std::optional<Claim> loadClaim(store::Database& db, qint64 claimId) {
    return firstClaim(db, QStringLiteral("WHERE id = :id"), {{QStringLiteral("id"), claimId}});
}

std::optional<Claim> claimOfOrder(store::Database& db, qint64 idPor) {
    return firstClaim(db, QStringLiteral("WHERE idPor = :o"), {{QStringLiteral("o"), idPor}});
}

std::optional<QString> claimRefusal(store::Database& db, qint64 idPor) {
    const auto head = loadOrderHead(db, idPor);
    if (!head)
        return QStringLiteral("Няма поръчка с номер %1!").arg(idPor);
    if (head->type != kWarrantyOrderType)
        return QStringLiteral("Поръчка  №%1 не е по външна гаранция!").arg(idPor);
    if (!head->ready)
        return notReadyText(idPor);
    if (claimOfOrder(db, idPor))
        return claimedAlreadyText(idPor);
    return std::nullopt;
}

ClaimProposal proposeClaim(store::Database& db, qint64 idPor,
                           const QStringList& externalDatabases) {
    ClaimProposal p;
    p.parts =
        roundMoney(stockPartsValue(db, idPor) + externalPartsValue(db, idPor, externalDatabases));
    // The labour lines are in their order's currency: an order paid in leva before the
    // changeover is claimed in euro at the fixed rate.
    const store::Money credited{
        store::sumOrZero(db, QStringLiteral("SELECT sum(Pr2) FROM Jobs_In_Por WHERE idPor = :o"),
                         {{QStringLiteral("o"), idPor}}),
        store::rowCurrency(db, QStringLiteral("porychka"), idPor)};
    p.labour = roundMoney(std::max(0.0, credited.in(store::nationalCurrency(db))));
    return p;
}

qint64 putUpForSettlement(store::Database& db, const NewClaim& c, const QDateTime& now) {
    store::Transaction tx(db);
    const int national = store::entryCurrency(db, now.date()).code;
    for (const double amount : {c.parts, c.labour}) {
        if (const auto why = amountRefusal(amount, national))
            throw ClaimRefused(*why);
    }
    const double total = roundMoney(c.parts + c.labour);
    if (total <= 0)
        throw ClaimRefused(QStringLiteral("Въведете сума на претенцията, по-голяма от нула!"));
    // Writing the order's row holds it until the end, so that two workstations cannot both put
    // it up.
    db.exec(QStringLiteral("UPDATE porychka SET porState = porState WHERE idPor = :id"),
            {{QStringLiteral("id"), c.idPor}});
    if (const auto why = claimRefusal(db, c.idPor))
        throw ClaimRefused(*why);
    requireWarrantyGiver(db, c.giverId);
    const qint64 id = store::insertAndGetId(
        db, QStringLiteral("otchet_warranties"), QStringLiteral("id"),
        QStringLiteral("INSERT INTO otchet_warranties (idDost, idPor, sumParts, sumTrud, ready) "
                       "VALUES (:g, :o, :p, :l, :no)"),
        {{QStringLiteral("g"), c.giverId},
         {QStringLiteral("o"), c.idPor},
         {QStringLiteral("p"), c.parts},
         {QStringLiteral("l"), c.labour},
         {QStringLiteral("no"), false}});
    // The giver now owes the workshop the claim, and the claim makes up for the parts and
    // labour that the order's payment booked as a loss.
    store::postSupplierDebt(db, {-total, national, claimDebtNote(c.idPor), int(c.giverId)}, now);
    store::postProfit(db, store::ProfitSource::WarrantyOrders, national, total, now.date());
    tx.commit();
    return id;
}

std::optional<QString> acceptedAmountRefusal(double parts, double labour, int currency) {
    for (const double amount : {parts, labour}) {
        if (const auto why = amountRefusal(amount, currency))
            return why;
    }
    return std::nullopt;
}

SettlementResult settleClaim(store::Database& db, const Settlement& s, const QDateTime& now) {
    const QDate day = now.date();
    store::Transaction tx(db);
    const store::EntryCurrency entry = store::entryCurrency(db, day);
    const int national = entry.code;
    if (const auto why = acceptedAmountRefusal(s.parts, s.labour, national))
        throw ClaimRefused(*why);
    // Settling first marks the claim, and only an open one: a claim settled meanwhile on another
    // workstation is not settled twice. Its settling date becomes its date: settled with an
    // earlier one after the changeover, it is marked euro.
    QSqlQuery changed =
        db.exec(QStringLiteral("UPDATE otchet_warranties SET otchParts = :p, otchTrud = :l, "
                               "otchDate = :d, ready = :yes WHERE id = :id AND (ready IS NULL OR "
                               "ready = :no)"),
                {{QStringLiteral("p"), s.parts},
                 {QStringLiteral("l"), s.labour},
                 {QStringLiteral("d"), day},
                 {QStringLiteral("yes"), true},
                 {QStringLiteral("no"), false},
                 {QStringLiteral("id"), s.claimId}});
    // Marked before it is read back, so that its amounts read in the currency it is settled in.
    const bool settledNow = changed.numRowsAffected() == 1;
    if (settledNow)
        store::markEntry(db, QStringLiteral("otchet_warranties"), s.claimId, entry);
    const auto claim = loadClaim(db, s.claimId);
    if (!claim)
        throw ClaimRefused(QStringLiteral("Гаранционната претенция вече не съществува!"));
    if (!settledNow)
        throw ClaimRefused(alreadySettledText(claim->idPor));

    SettlementResult result;
    const qint64 n = claim->idPor;
    const double accepted = roundMoney(s.parts + s.labour);
    // The changeover converted open claims; read in the currency settled in all the same.
    const double claimedParts = store::Money{claim->parts, claim->currency}.in(national);
    const double claimedLabour = store::Money{claim->labour, claim->currency}.in(national);
    const double claimed = roundMoney(claimedParts + claimedLabour);
    double labourProfit = 0;
    if (roundMoney(s.labour) != claimedLabour) {
        result.corrections = correctEarnings(db, n, s.labour, day, national);
        double corrected = 0;
        for (const auto& c : result.corrections)
            corrected += c.correction;
        // What differs from the claim: the claimed labour is already in the profit.
        labourProfit = (s.labour - claimedLabour) - corrected;
    }
    if (accepted != 0) {
        store::postCash(db, {accepted, national, cashNote(n), s.userId}, now);
        store::postSupplierDebt(db, {accepted, national, repaymentNote(n), int(claim->giverId)},
                                now);
    }
    if (claimed != accepted)
        store::postSupplierDebt(
            db,
            {roundMoney(claimed - accepted), national, debtCorrectionNote(n), int(claim->giverId)},
            now);
    result.profit = roundMoney((s.parts - claimedParts) + labourProfit);
    store::postProfit(db, store::ProfitSource::WarrantyOrders, national, result.profit, day);
    tx.commit();
    return result;
}

QString differentTotalQuestion() {
    return QStringLiteral("Сумата на отчета е различна от очакваната!\nЖелаете ли да продължите?");
}

QString alreadySettledText(qint64 idPor) {
    return QStringLiteral("Гаранцията по поръчка №%1 вече е отчетена!").arg(idPor);
}

QString noWarrantyGiversText() {
    return QStringLiteral("Няма доставчици, които дават гаранция!\nОтбележете гаранта в "
                          "регистъра на доставчиците.");
}

// Consistency -----------------------------------------------------------------------------

namespace {

struct Records {
    int count = 0;
    double sum = 0;
    QDate date{};
    int currency = 0;
};

// The records of the givers' accounts, by giver and text, read in one pass: a giver of ten
// years has thousands, and looking each claim's up among them cost more than the rest together.
class GiverRecords {
public:
    explicit GiverRecords(store::Database& db) {
        QSqlQuery q = db.exec(QStringLiteral(
            "SELECT idDost, Notes, count(*), sum(Suma), min(Data), min(idVal) FROM payments WHERE "
            "idDost IN (SELECT idDost FROM otchet_warranties) GROUP BY idDost, Notes"));
        while (q.next())
            records_.insert({q.value(0).toLongLong(), q.value(1).toString()},
                            {q.value(2).toInt(), roundMoney(store::amountFromDb(q.value(3))),
                             store::dateFromDb(q.value(4)), q.value(5).toInt()});
    }
    Records of(qint64 giverId, const QString& notes) const {
        return records_.value({giverId, notes});
    }

private:
    QHash<std::pair<qint64, QString>, Records> records_;
};

// The settlement's cash, in the claim's currency.
Records cashRecords(store::Database& db, qint64 idPor, const QDate& day, int currency) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT count(*), sum(Suma) FROM kasa "
                                         "WHERE Data = :d AND Notes = :n AND idVal = :v"),
                          {{QStringLiteral("d"), day},
                           {QStringLiteral("n"), cashNote(idPor)},
                           {QStringLiteral("v"), currency}});
    q.next();
    return {q.value(0).toInt(), roundMoney(store::amountFromDb(q.value(1))), day, currency};
}

// One record of this amount, or none when the amount is 0.
std::optional<QString> recordProblem(const Records& r, double expected, const QString& what,
                                     const QString& claimText) {
    const int wanted = expected != 0 ? 1 : 0;
    if (r.count != wanted)
        return QStringLiteral("%1: %2 записа \"%3\" вместо %4")
            .arg(claimText)
            .arg(r.count)
            .arg(what)
            .arg(wanted);
    if (wanted == 1 && std::abs(r.sum - expected) > 0.005)
        return QStringLiteral("%1: \"%2\" е %3 вместо %4")
            .arg(claimText, what, store::formatMoney(r.sum), store::formatMoney(expected));
    return std::nullopt;
}

// The profit a settlement added: the accepted parts and, when the labour differed, the
// accepted labour, each less the claimed amount, less the earnings corrections it posted. A
// correction still unpaid when the books moved to euro was converted (rounded up, as owed to
// the technician); it is brought back into the claim's currency, and the slack says by how much
// that may miss.
struct SettlementProfit {
    double profit = 0;
    double slack = 0;
};
SettlementProfit settlementProfit(store::Database& db, const Claim& c) {
    SettlementProfit result{c.acceptedParts - c.parts, 0};
    if (c.acceptedLabour != c.labour) {
        QSqlQuery q = db.exec(
            QStringLiteral("SELECT suma, %1 FROM paymClerks WHERE noPor = :o AND notes = :n")
                .arg(store::rowCurrencySql(store::euroSince(db), store::kNationalMark,
                                           QStringLiteral("data"))),
            {{QStringLiteral("o"), c.idPor}, {QStringLiteral("n"), kCorrectionNote}});
        double corrected = 0;
        while (q.next()) {
            const int currency = q.value(1).toInt();
            corrected += store::atFixedRate(store::amountFromDb(q.value(0)), currency, c.currency);
            if (currency != c.currency)
                result.slack += 0.02;
        }
        result.profit += (c.acceptedLabour - c.labour) - corrected;
    }
    result.profit = roundMoney(result.profit);
    return result;
}

// A settlement corrects a technician paid by percentage to his share of the accepted labour,
// which is never below nothing: what he keeps for the order, every earning of it taken in the
// claim's currency, cannot be negative.
QStringList techniciansDockedBelowNothing(store::Database& db, const Claim& c) {
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT idClerk, %1 FROM paymClerks WHERE noPor = :o GROUP BY idClerk "
                       "HAVING sum(CASE WHEN notes = :n THEN 1 ELSE 0 END) > 0 ORDER BY idClerk")
            .arg(store::sumInSql(store::euroSince(db), c.currency, QStringLiteral("suma"),
                                 store::kNationalMark, QStringLiteral("data"))),
        {{QStringLiteral("o"), c.idPor}, {QStringLiteral("n"), kCorrectionNote}});
    QStringList problems;
    while (q.next()) {
        const double kept = store::amountFromDb(q.value(1));
        if (kept < -0.015)
            problems << QStringLiteral("Гаранция по поръчка №%1: служител %2 остава с %3 за "
                                       "поръчката след корекцията")
                            .arg(c.idPor)
                            .arg(q.value(0).toLongLong())
                            .arg(store::amountWithCurrency(kept, c.currency));
    }
    return problems;
}

} // namespace

QStringList warrantyProblems(store::Database& db) {
    QStringList problems;
    // Days on which claims were put up or settled, with the warranty profit they add up to in
    // each currency they were made in.
    using DayAndCurrency = std::pair<QDate, int>;
    std::map<DayAndCurrency, double> profitOfDay;
    std::map<DayAndCurrency, bool> settledOn;
    std::map<DayAndCurrency, double> slackOfDay;
    QSet<qint64> claimedOrders;
    const GiverRecords giverRecords(db);
    QSqlQuery q = db.exec(claimColumns(db) + QStringLiteral("ORDER BY id"));
    while (q.next()) {
        const Claim c = readClaim(q);
        const QString text = QStringLiteral("Гаранция по поръчка №%1").arg(c.idPor);
        if (claimedOrders.contains(c.idPor))
            problems << text + QStringLiteral(": поръчката е предявена повече от веднъж");
        claimedOrders.insert(c.idPor);
        const auto head = loadOrderHead(db, c.idPor);
        if (!head || head->type != kWarrantyOrderType)
            problems << text + QStringLiteral(": поръчката не е по външна гаранция");

        const Records debt = giverRecords.of(c.giverId, claimDebtNote(c.idPor));
        if (debt.count == 1 && debt.currency == store::kLeva && c.currency == store::kEur) {
            // Put up in leva, converted while open: its parts and labour were converted one by
            // one, a cent apart at most; the day's profit holds the leva.
            if (std::abs(store::levaToEuro(debt.sum) + c.total()) > 0.015)
                problems << QStringLiteral("%1: \"претенция\" е %2 лв. вместо %3 EUR")
                                .arg(text, store::formatMoney(debt.sum),
                                     store::formatMoney(-c.total()));
            profitOfDay[{debt.date, debt.currency}] -= debt.sum;
        } else {
            if (const auto p = recordProblem(debt, -c.total(), QStringLiteral("претенция"), text))
                problems << *p;
            if (debt.count == 1)
                profitOfDay[{debt.date, debt.currency}] += c.total();
        }

        const Records repayment = giverRecords.of(c.giverId, repaymentNote(c.idPor));
        const Records correction = giverRecords.of(c.giverId, debtCorrectionNote(c.idPor));
        if (!c.ready) {
            if (repayment.count + correction.count > 0)
                problems << text + QStringLiteral(": неотчетена, а има записи за погасяване");
            continue;
        }
        if (!c.settled.isValid()) {
            problems << text + QStringLiteral(": отчетена без дата на отчет");
            continue;
        }
        const double accepted = c.acceptedTotal();
        for (const auto& p :
             {recordProblem(cashRecords(db, c.idPor, c.settled, c.currency), accepted,
                            QStringLiteral("каса"), text),
              recordProblem(repayment, accepted, QStringLiteral("погасяване"), text),
              recordProblem(correction, roundMoney(c.total() - accepted),
                            QStringLiteral("корекция задължение"), text)}) {
            if (p)
                problems << *p;
        }
        if (c.acceptedLabour != c.labour)
            problems << techniciansDockedBelowNothing(db, c);
        const SettlementProfit settlement = settlementProfit(db, c);
        profitOfDay[{c.settled, c.currency}] += settlement.profit;
        slackOfDay[{c.settled, c.currency}] += settlement.slack;
        settledOn[{c.settled, c.currency}] = true;
    }

    // The warranty profit of each day is exactly what that day's claims and settlements added,
    // in the national currency of the day (or in euro, for those dated back after the
    // changeover).
    QSqlQuery pech = db.exec(
        QStringLiteral("SELECT Data, idVal, count(*), sum(Pech) FROM pech WHERE idNote = :n AND "
                       "%1 GROUP BY Data, idVal")
            .arg(store::enteredCurrencySql(store::euroSince(db), QStringLiteral("idVal"),
                                           QStringLiteral("Data"))),
        {{QStringLiteral("n"), int(store::ProfitSource::WarrantyOrders)}});
    std::map<DayAndCurrency, std::pair<int, double>> booked;
    while (pech.next())
        booked[{store::dateFromDb(pech.value(0)), pech.value(1).toInt()}] = {
            pech.value(2).toInt(), store::amountFromDb(pech.value(3))};
    std::map<DayAndCurrency, double> days = profitOfDay;
    for (const auto& [key, row] : booked)
        days.try_emplace(key, 0.0);
    for (const auto& [key, expected] : days) {
        const auto found = booked.find(key);
        const int rows = found == booked.end() ? 0 : found->second.first;
        const double amount = found == booked.end() ? 0 : found->second.second;
        const QString when = key.first.toString(QStringLiteral("dd.MM.yyyy"));
        const bool rowWanted = settledOn.count(key) > 0 || std::abs(expected) > 0.005;
        if (rows > 1)
            problems << QStringLiteral("Печалба от гаранционни поръчки на %1: %2 реда вместо 1")
                            .arg(when)
                            .arg(rows);
        else if (rowWanted && rows == 0)
            problems << QStringLiteral("Печалба от гаранционни поръчки на %1: липсва").arg(when);
        else if (std::abs(amount - expected) > 0.005 + slackOfDay[key])
            problems << QStringLiteral("Печалба от гаранционни поръчки на %1: %2 вместо %3")
                            .arg(when, store::formatMoney(amount), store::formatMoney(expected));
    }
    return problems;
}

} // namespace orders
