/*
 * Marks an order ready in one transaction, and maps the result list's items to stored order states
 * and back. markReady claims the order with a conditional update and checks that it still matches
 * what the window loaded. It then credits each technician line and closes the home visit linked to
 * the order before committing.
 */
#include "orders/order_ready.h"

#include "store/database.h"
#include "store/ledger.h"
#include "store/sql_helpers.h"
#include "store/sql_values.h"
#include "store/transaction.h"

#include <array>

namespace orders {

namespace {

// Item i of resultTexts is stored as the state at position i here; resultState and resultItem
// convert in both directions.
constexpr std::array<int, 4> kResultStates{3, 4, 6, 7};

// Posts nothing when the order's Pr2 total is zero or less. Otherwise, every line becomes an
// earning for its clerk, in id order, and all rows are read before the first one is posted.
void creditTechnicians(store::Database& db, qint64 idPor, const QDate& today) {
    const store::Binds order{{QStringLiteral("o"), idPor}};
    if (store::sumOrZero(db, QStringLiteral("SELECT sum(Pr2) FROM Jobs_In_Por WHERE idPor = :o"),
                         order) <= 0)
        return;
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT idClerk, Pr2 FROM Jobs_In_Por WHERE idPor = :o ORDER BY id"), order);
    QList<store::Earning> earnings;
    while (q.next())
        earnings.append(store::Earning{q.value(0).toInt(), store::amountFromDb(q.value(1)),
                                       QStringLiteral("От поръчка"), idPor});
    for (const store::Earning& e : earnings)
        store::postEarning(db, e, today);
}

void closeHomeVisit(store::Database& db, qint64 idPor, const QDate& today) {
    // Takes the lowest id among the visits whose field1 holds the order number as text. min over
    // no rows gives null, which means there is no visit to close.
    const QVariant visit =
        db.scalar(QStringLiteral("SELECT min(id) FROM homevisit WHERE field1 = :no"),
                  {{QStringLiteral("no"), QString::number(idPor)}});
    if (visit.isNull())
        return;
    db.exec(QStringLiteral(
                "UPDATE homevisit SET visited = :v, idClerk = 0, field2 = :d WHERE id = :id"),
            {{QStringLiteral("v"), true},
             {QStringLiteral("d"), today.toString(QStringLiteral("dd.MM.yyyy"))},
             {QStringLiteral("id"), visit}});
}

} // namespace

QStringList resultTexts() {
    return {QStringLiteral("Поправена"), QStringLiteral("Поправена със замяна"),
            QStringLiteral("Отказан ремонт"), QStringLiteral("Непоправим дефект")};
}

int resultState(int item) {
    // An item outside the range falls back to the first state.
    return item >= 0 && item < int(kResultStates.size()) ? kResultStates[item] : kResultStates[0];
}

int resultItem(int porState) {
    for (int i = 0; i < int(kResultStates.size()); ++i) {
        if (kResultStates[i] == porState)
            return i;
    }
    // An unknown state maps to item 0, the same fallback that resultState uses.
    return 0;
}

ReadyOutcome markReady(store::Database& db, const ReadyValues& v, const QDate& today,
                       const StatusReport& status) {
    const auto show = [&status](const char* text) {
        if (status)
            status(QString::fromUtf8(text));
    };
    show("Запис отчет");
    store::Transaction tx(db);
    // Changes the row only when the order is neither ready nor paid. Returning on any other count
    // leaves the transaction uncommitted, with nothing changed.
    QSqlQuery changed = db.exec(
        QStringLiteral("UPDATE porychka SET ready = :t, readyDate = :d, idClerk = 0, taksa = :f, "
                       "sumtrud = :l, sumparts = :p, sumall = :a, porState = :s "
                       "WHERE idPor = :id AND (ready IS NULL OR ready = :no) "
                       "AND (payed IS NULL OR payed = :no)"),
        {{QStringLiteral("t"), true},
         {QStringLiteral("d"), today},
         {QStringLiteral("f"), v.fee},
         {QStringLiteral("l"), v.labourClient},
         {QStringLiteral("p"), v.parts},
         {QStringLiteral("a"), v.amount},
         {QStringLiteral("s"), resultState(v.resultItem)},
         {QStringLiteral("id"), v.idPor},
         {QStringLiteral("no"), false}});
    // Another workstation may have reported the order meanwhile: credit the work only once.
    if (changed.numRowsAffected() != 1)
        return ReadyOutcome::AlreadyReady;
    // Runs after the claim, inside the transaction, so a mismatch throws and undoes the ready
    // mark.
    requireOrderCurrency(db, v.idPor, v.currency);
    requireOrderType(db, v.idPor, v.orderType);
    // The technicians are credited for the order's lines as they are now: the very lines the
    // client is billed for.
    requireOrderLines(db, v.idPor, v.lines);
    show("Запис на заработка");
    creditTechnicians(db, v.idPor, today);
    show("Проверка в ангажиментите");
    // Runs last before the commit, so a visit is closed only for an order this call marked ready.
    closeHomeVisit(db, v.idPor, today);
    tx.commit();
    return ReadyOutcome::Ready;
}

QString alreadyReportedText(qint64 idPor) {
    return QStringLiteral("Поръчка  №%1 вече е отчетена!").arg(idPor);
}

} // namespace orders
