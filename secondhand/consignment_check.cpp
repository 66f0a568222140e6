#include "secondhand/consignment_check.h"

#include "secondhand/consignment.h"
#include "store/database.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "store/sql_helpers.h"
#include "store/sql_values.h"

#include <QHash>
#include <QSqlQuery>
#include <cmath>

namespace secondhand {

namespace {

struct Tally {
    int count = 0;
    double sum = 0;
    bool operator==(const Tally& other) const {
        return count == other.count && std::fabs(sum - other.sum) < 0.005;
    }
};

QString describe(const Tally& t) {
    return QStringLiteral("%1 records, %2").arg(t.count).arg(t.sum, 0, 'f', 2);
}

Tally tally(store::Database& db, const QString& sql, const store::Binds& binds) {
    QSqlQuery q = db.exec(sql, binds);
    if (!q.next())
        return {};
    return {q.value(0).toInt(), store::amountFromDb(q.value(1))};
}

// The till's records of a kind, in the national currency of each record's day (or in euro, for
// an operation dated back after the changeover).
Tally cash(store::Database& db, const QString& notes) {
    return tally(db,
                 QStringLiteral("SELECT count(*), sum(Suma) FROM kasa WHERE Notes = :n AND %1")
                     .arg(store::enteredCurrencySql(store::euroSince(db), QStringLiteral("idVal"),
                                                    QStringLiteral("Data"))),
                 {{QStringLiteral("n"), notes}});
}

// The expenses of a type whose notes begin with a text, by note; with inTodaysCurrency, each
// in the currency the books are kept in today (leva converted at the fixed rate once in euro).
QHash<QString, Tally> expensesByNote(store::Database& db, const QString& type,
                                     const QString& notePrefix, bool inTodaysCurrency = false) {
    const QString amount =
        inTodaysCurrency
            ? store::inNationalSql(store::euroSince(db), QStringLiteral("e.Suma"),
                                   QStringLiteral("e.natVal"), QStringLiteral("e.Data"))
            : QStringLiteral("e.Suma");
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT e.Notes, %1 FROM expenses e JOIN typeexpenses t ON t.id = "
                       "e.TypeID WHERE t.Type = :type AND ")
                .arg(amount) +
            db.dialect().caseInsensitiveLike(QStringLiteral("e.Notes"), QStringLiteral(":p")),
        {{QStringLiteral("type"), type},
         {QStringLiteral("p"), store::literalPrefixPattern(notePrefix)}});
    QHash<QString, Tally> byNote;
    while (q.next()) {
        Tally& t = byNote[q.value(0).toString()];
        ++t.count;
        t.sum += store::amountFromDb(q.value(1));
    }
    return byNote;
}

// The fixed beginning of a numbered note ("Изплащане дог. №").
QString notePrefix(const QString& noteOfNumberZero) {
    return noteOfNumberZero.chopped(1);
}

Tally total(const QHash<QString, Tally>& byNote) {
    Tally all;
    for (const Tally& t : byNote) {
        all.count += t.count;
        all.sum += t.sum;
    }
    return all;
}

// Every condition speaks of sold (:yes) articles, most of them of those not given back.
void countWhere(store::Database& db, QStringList& problems, const QString& what,
                const QString& condition) {
    store::Binds binds{{QStringLiteral("yes"), true}};
    if (condition.contains(QLatin1String(":back")))
        binds.insert(QStringLiteral("back"), givenBackText());
    const int n =
        db.scalar(QStringLiteral("SELECT count(*) FROM sndhand s WHERE ") + condition, binds)
            .toInt();
    if (n > 0)
        problems << QStringLiteral("%1 second-hand articles %2").arg(n).arg(what);
}

void articleStates(store::Database& db, QStringList& problems) {
    countWhere(db, problems, QStringLiteral("sold without a sale date or a buyer"),
               QStringLiteral("saled = :yes AND (dateSale IS NULL OR coalesce(clientNames, '') "
                              "= '')"));
    countWhere(db, problems, QStringLiteral("sold without a stored sale contract"),
               QStringLiteral("saled = :yes AND coalesce(clientNames, '') <> :back AND (saleDog "
                              "IS NULL OR NOT EXISTS (SELECT 1 FROM sndSales h WHERE h.saleDog = "
                              "s.saleDog))"));
    countWhere(db, problems, QStringLiteral("paid without a payment date"),
               QStringLiteral("payed = :yes AND coalesce(clientNames, '') <> :back AND datePay "
                              "IS NULL"));
    const int unpriced =
        db.scalar(QStringLiteral("SELECT count(*) FROM sndhand WHERE NOT (dlvPrice > 0 AND "
                                 "salePrice > 0)"))
            .toInt();
    if (unpriced > 0)
        problems << QStringLiteral("%1 second-hand articles without a positive consignor and "
                                   "sale price")
                        .arg(unpriced);
}

// Every paid owner got exactly the consignor price, by one payout per article or one per
// contract paid at intake; nobody else was paid. Compared in today's currency: an article paid
// out at intake in leva and still on the shelf when the books moved to euro has its consignor
// price in euro now, its payout still in leva.
void payouts(store::Database& db, QStringList& problems) {
    const auto since = store::euroSince(db);
    const QHash<QString, Tally> paid =
        expensesByNote(db, partsTypeText(), notePrefix(intakePayoutNote(0)), true);
    QHash<QString, Tally> expected;
    QHash<QString, int> articles; // each converted on its own, half a cent apart at most
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT DogNo, art, %1 FROM sndhand WHERE payed = :yes AND "
                               "coalesce(clientNames, '') <> :back")
                    .arg(store::inNationalSql(since, QStringLiteral("dlvPrice"),
                                              store::kNationalMark, QStringLiteral("dateGet"))),
                {{QStringLiteral("yes"), true}, {QStringLiteral("back"), givenBackText()}});
    while (q.next()) {
        const qint64 contract = q.value(0).toLongLong();
        const QString atIntake = intakePayoutNote(contract);
        const double price = store::amountFromDb(q.value(2));
        const QString note =
            paid.contains(atIntake) ? atIntake : payoutNote(contract, q.value(1).toString());
        Tally& t = expected[note];
        t.count = note == atIntake ? 1 : t.count + 1;
        t.sum += price;
        ++articles[note];
    }
    // A leva amount converted unrounded beside one the changeover rounded: half a cent each.
    int wrong = 0;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const Tally actual = paid.value(it.key());
        const bool matches =
            since ? actual.count == it.value().count &&
                        std::fabs(actual.sum - it.value().sum) < 0.005 * (articles[it.key()] + 1)
                  : actual == it.value();
        if (!matches && ++wrong <= 5)
            problems << QStringLiteral("paid owners \"%1\": expected %2, found %3")
                            .arg(it.key(), describe(it.value()), describe(actual));
    }
    for (auto it = paid.cbegin(); it != paid.cend(); ++it) {
        if (!expected.contains(it.key()) && ++wrong <= 5)
            problems << QStringLiteral("payout \"%1\" (%2) for no paid article")
                            .arg(it.key(), describe(it.value()));
    }
    if (wrong > 5)
        problems << QStringLiteral("... %1 payouts that do not match their articles").arg(wrong);
    const Tally out = cash(db, payoutCashText());
    const Tally expenses =
        total(expensesByNote(db, partsTypeText(), notePrefix(intakePayoutNote(0))));
    if (!(Tally{out.count, -out.sum} == expenses))
        problems << QStringLiteral("owner payouts: till %1, expenses %2")
                        .arg(describe(out), describe(expenses));
}

void sales(store::Database& db, QStringList& problems) {
    const Tally stored = tally(
        db, QStringLiteral("SELECT count(*), sum(Suma - coalesce(discount, 0)) FROM sndSales"), {});
    const Tally till = cash(db, saleCashText());
    const Tally income =
        tally(db,
              QStringLiteral("SELECT count(*), sum(p.Suma) FROM prihodi p JOIN typepr t ON t.id = "
                             "p.TypeID WHERE t.Type = :type"),
              {{QStringLiteral("type"), partsTypeText()}});
    if (!(till == stored) || !(income == stored))
        problems << QStringLiteral("second-hand sales: %1 received, till %2, income %3")
                        .arg(describe(stored), describe(till), describe(income));

    const QHash<QString, Tally> discounts =
        expensesByNote(db, discountTypeText(), notePrefix(discountNote(0)));
    QHash<QString, Tally> expected;
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT saleDog, discount FROM sndSales WHERE discount > 0"));
    while (q.next())
        expected.insert(discountNote(q.value(0).toLongLong()),
                        {1, store::amountFromDb(q.value(1))});
    int wrong = 0;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        if (!(discounts.value(it.key()) == it.value()) && ++wrong <= 5)
            problems << QStringLiteral("discount \"%1\": expected %2, found %3")
                            .arg(it.key(), describe(it.value()),
                                 describe(discounts.value(it.key())));
    }
    for (auto it = discounts.cbegin(); it != discounts.cend(); ++it) {
        if (!expected.contains(it.key()) && ++wrong <= 5)
            problems << QStringLiteral("discount \"%1\" of no discounted sale").arg(it.key());
    }
}

// A sale made in leva and cancelled once the books are in euro keeps its refund in leva, the
// money paid back being in euro: the two are compared in today's currency.
void cancellations(store::Database& db, QStringList& problems) {
    const Tally till = cash(db, cancelCashText());
    const QString prefix = notePrefix(cancelNote(0));
    const Tally expenses = total(expensesByNote(db, partsTypeText(), prefix));
    const Tally paidBack = total(expensesByNote(db, partsTypeText(), prefix, true));
    const auto since = store::euroSince(db);
    const double refunded = store::sumOrZero(
        db, QStringLiteral("SELECT sum(%1) FROM sndSales")
                .arg(store::inNationalSql(since, QStringLiteral("refunded"), store::kNationalMark,
                                          QStringLiteral("Data"))));
    // Each refund converted on its own: half a cent apart at most.
    const double tolerance = since ? 0.005 * (paidBack.count + 1) : 0.005;
    if (!(Tally{till.count, -till.sum} == expenses) ||
        std::fabs(paidBack.sum - refunded) >= tolerance)
        problems << QStringLiteral("cancelled second-hand sales: till %1, expenses %2, paid "
                                   "back by the sales %3")
                        .arg(describe(till), describe(expenses))
                        .arg(refunded, 0, 'f', 2);
}

// A sale whose every article was cancelled paid back exactly what it took in, in its own
// currency: the articles' prices, which the changeover may have converted, only share it out. An
// article leaves its sale only by a cancellation (sold again, it belongs to its new sale); one
// handed back to its owner after the cancellation is no sale.
void wholeSalesCancelled(store::Database& db, QStringList& problems) {
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT s.saleDog, s.Suma - coalesce(s.discount, 0), s.refunded FROM "
                       "sndSales s WHERE NOT EXISTS (SELECT 1 FROM sndhand a WHERE a.saleDog = "
                       "s.saleDog AND a.saled = :yes AND coalesce(a.clientNames, '') <> :back)"),
        {{QStringLiteral("yes"), true}, {QStringLiteral("back"), givenBackText()}});
    int wrong = 0;
    while (q.next()) {
        const double received = store::amountFromDb(q.value(1));
        const double refunded = store::amountFromDb(q.value(2));
        if (std::fabs(received - refunded) >= 0.005 && ++wrong <= 5)
            problems << QStringLiteral(
                            "sale contract %1 cancelled whole: received %2, paid back %3")
                            .arg(q.value(0).toLongLong())
                            .arg(received, 0, 'f', 2)
                            .arg(refunded, 0, 'f', 2);
    }
    if (wrong > 5)
        problems << QStringLiteral("... %1 cancelled sales not paid back whole").arg(wrong);
}

} // namespace

QStringList consignmentProblems(store::Database& db) {
    QStringList problems;
    articleStates(db, problems);
    payouts(db, problems);
    sales(db, problems);
    cancellations(db, problems);
    wholeSalesCancelled(db, problems);
    return problems;
}

} // namespace secondhand
