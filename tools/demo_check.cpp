#include "tools/demo_check.h"

#include "finance/euro_changeover.h"
#include "orders/service_contracts.h"
#include "orders/warranty_settlements.h"
#include "secondhand/consignment_check.h"
#include "staff/salaries.h"
#include "store/currency.h"
#include "store/database.h"
#include "store/national_currency.h"
#include "store/registration_number.h"
#include "store/sql_values.h"
#include "store/text_search.h"

#include <QHash>
#include <QSet>
#include <cmath>

namespace demo {

namespace {

using Sums = QHash<QString, double>;

// First column as the key, second as a number; rows with the same key are added.
Sums sumsBy(store::Database& db, const QString& sql, const store::Binds& binds = {}) {
    Sums sums;
    QSqlQuery q = db.exec(sql, binds);
    while (q.next())
        sums[q.value(0).toString()] += store::amountFromDb(q.value(1));
    return sums;
}

QSet<QString> textsOf(store::Database& db, const QString& sql) {
    QSet<QString> texts;
    QSqlQuery q = db.exec(sql);
    while (q.next())
        texts.insert(q.value(0).toString());
    return texts;
}

void integrity(store::Database& db, QStringList& problems) {
    const QString result = db.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
    if (result != QLatin1String("ok"))
        problems << QStringLiteral("integrity_check: ") + result;
}

// Stock is what came in with deliveries plus the signed movements of orders, less what was
// sold (a return lowers its sale line) and what waits on an unfinished goods receipt; each
// part's order lines account for its movements.
void stock(store::Database& db, QStringList& problems) {
    const Sums delivered =
        sumsBy(db, QStringLiteral("SELECT partID, sum(amnt) FROM sprDost GROUP BY partID"));
    const Sums moved =
        sumsBy(db, QStringLiteral("SELECT idPart, sum(amnt) FROM Part_Moves GROUP BY idPart"));
    const Sums inOrders =
        sumsBy(db, QStringLiteral("SELECT idPart, sum(amnt) FROM PartsInPor GROUP BY idPart"));
    const Sums sold =
        sumsBy(db, QStringLiteral("SELECT idPart, sum(amnt) FROM sprSales GROUP BY idPart"));
    const Sums pending =
        sumsBy(db, QStringLiteral("SELECT idPart, sum(amnt) FROM tmpSales GROUP BY idPart"));
    QSqlQuery q = db.exec(QStringLiteral("SELECT id, coalesce(amnt, 0) FROM parts"));
    int wrong = 0;
    while (q.next()) {
        const QString id = q.value(0).toString();
        const double expected =
            delivered.value(id) + moved.value(id) - sold.value(id) - pending.value(id);
        if (q.value(1).toInt() != qRound(expected) || inOrders.value(id) != -moved.value(id)) {
            if (++wrong <= 5)
                problems << QStringLiteral("part %1: stock %2, deliveries %3, movements %4, in "
                                           "orders %5, sold %6")
                                .arg(id, q.value(1).toString())
                                .arg(delivered.value(id))
                                .arg(moved.value(id))
                                .arg(inOrders.value(id))
                                .arg(sold.value(id));
        }
    }
    if (wrong > 5)
        problems << QStringLiteral("... %1 parts with wrong stock").arg(wrong);
    // Every serial number in stock stands for a unit in the count.
    const int overNumbered =
        db.scalar(QStringLiteral("SELECT count(*) FROM parts p WHERE coalesce(p.amnt, 0) < "
                                 "(SELECT count(*) FROM PartSN s WHERE s.idPart = p.id)"))
            .toInt();
    if (overNumbered > 0)
        problems
            << QStringLiteral("%1 parts with more serial numbers than units").arg(overNumbered);
}

// Each day with sales has its profit row; each goods receipt has its money on its day (the
// till or the client's account) and its payment for the invoice; the counter sales of a
// day have at least as many till records.
void sales(store::Database& db, QStringList& problems) {
    const QSet<QString> profitDays =
        textsOf(db, QStringLiteral("SELECT DISTINCT Data FROM pech WHERE idNote = 0"));
    const QSet<QString> saleDays =
        textsOf(db, QStringLiteral("SELECT DISTINCT Data FROM sprSales"));
    int missing = 0;
    for (const QString& day : saleDays) {
        if (!profitDays.contains(day) && ++missing <= 5)
            problems << QStringLiteral("sales of %1 have no profit record").arg(day);
    }
    const QSet<QString> paid = textsOf(
        db, QStringLiteral("SELECT DISTINCT Data FROM kasa WHERE Notes LIKE 'Продажба към %'"));
    const QSet<QString> owed = textsOf(
        db, QStringLiteral("SELECT DISTINCT Data FROM payClient WHERE Notes = 'От продажба рез. "
                           "части '"));
    // Waiting for its invoice, or on one.
    const QSet<QString> unbilled = textsOf(
        db, QStringLiteral("SELECT opis FROM payNoFact WHERE opis LIKE 'Резервни части по %' "
                           "UNION SELECT opis FROM invoicedPayments WHERE opis LIKE "
                           "'Резервни части по %'"));
    QSqlQuery receipts = db.exec(
        QStringLiteral("SELECT DISTINCT RazpNo, Data FROM sprSales WHERE RazpNo IS NOT NULL"));
    while (receipts.next()) {
        const QString day = receipts.value(1).toString();
        const QString text =
            QStringLiteral("Резервни части по стокова разписка %1/%2")
                .arg(receipts.value(0).toString(),
                     receipts.value(1).toDate().toString(QStringLiteral("dd.MM.yyyy")));
        if ((!(paid.contains(day) || owed.contains(day)) || !unbilled.contains(text)) &&
            ++missing <= 5)
            problems << QStringLiteral("receipt %1 lacks its money or invoicing record")
                            .arg(receipts.value(0).toString());
    }
    const Sums counterLines =
        sumsBy(db, QStringLiteral("SELECT Data, 1 FROM sprSales WHERE RazpNo IS NULL"));
    const Sums counterCash =
        sumsBy(db, QStringLiteral("SELECT Data, 1 FROM kasa WHERE Notes = 'Продажба'"));
    for (auto it = counterLines.cbegin(); it != counterLines.cend(); ++it) {
        if (counterCash.value(it.key()) < it.value() && ++missing <= 5)
            problems << QStringLiteral("counter sales of %1: %2 lines, %3 till records")
                            .arg(it.key())
                            .arg(it.value())
                            .arg(counterCash.value(it.key()));
    }
    if (missing > 5)
        problems << QStringLiteral("... %1 sales without their records").arg(missing);
}

// No payment is both waiting for an invoice and on a valid invoice, and each invoice's total
// is its lines plus VAT (or its lines alone, issued without VAT).
void invoices(store::Database& db, QStringList& problems) {
    const int twice =
        db.scalar(QStringLiteral("SELECT count(*) FROM invoicedPayments i JOIN FactData f ON "
                                 "f.FactNo = i.FactNo WHERE coalesce(f.Deleted, '') = '' AND "
                                 "i.payId IN (SELECT id FROM payNoFact)"))
            .toInt();
    if (twice > 0)
        problems << QStringLiteral("%1 payments both open and invoiced").arg(twice);
    QSqlQuery q = db.exec(QStringLiteral(
        "SELECT f.FactNo, f.EndSum, (SELECT sum(l.Amnt * l.EUPrice) FROM factopis l WHERE "
        "l.FactNo = f.FactNo) FROM FactData f"));
    int wrong = 0;
    while (q.next()) {
        const double total = store::amountFromDb(q.value(1));
        const double lines = store::amountFromDb(q.value(2));
        if (std::abs(total - lines * 1.2) > 0.011 && std::abs(total - lines) > 0.011 &&
            ++wrong <= 5)
            problems << QStringLiteral("invoice %1: total %2, lines %3")
                            .arg(q.value(0).toString())
                            .arg(total, 0, 'f', 2)
                            .arg(lines, 0, 'f', 2);
    }
    if (wrong > 5)
        problems << QStringLiteral("... %1 invoices whose total is not their lines").arg(wrong);
}

// An invoice of payments bills what they were, each in the invoice's currency: a payment given
// back in leva by an invoice cancelled after the changeover is billed in euro at the fixed rate,
// never with its leva figure as euro. (The demo's invoices of payments carry no discount.)
void invoicedPayments(store::Database& db, QStringList& problems) {
    const auto since = store::euroSince(db);
    const auto sumIn = [&](int currency) {
        return store::sumInSql(since, currency, QStringLiteral("i.suma"),
                               QStringLiteral("i.natVal"), QStringLiteral("i.data"));
    };
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT f.FactNo, f.EndSum, %1, %2, %3, count(*) FROM FactData f JOIN "
                       "invoicedPayments i ON i.FactNo = f.FactNo WHERE coalesce(f.Deleted, '') = "
                       "'' GROUP BY f.id, f.FactNo, f.EndSum, f.natVal, f.data")
            .arg(store::rowCurrencySql(since, QStringLiteral("f.natVal"), QStringLiteral("f.data")),
                 sumIn(store::kLeva), sumIn(store::kEur)));
    int wrong = 0;
    while (q.next()) {
        const double total = store::amountFromDb(q.value(1));
        const int currency = q.value(2).toInt();
        const double payments = store::amountFromDb(q.value(currency == store::kEur ? 4 : 3));
        // Each payment's line is rounded on its own, its tax too.
        const double tolerance = 0.02 * q.value(5).toInt() + 0.01;
        if (std::abs(total - payments) > tolerance && ++wrong <= 5)
            problems << QStringLiteral("invoice %1: total %2 %3, its payments %4")
                            .arg(q.value(0).toString())
                            .arg(total, 0, 'f', 2)
                            .arg(store::currencyText(currency))
                            .arg(payments, 0, 'f', 2);
    }
    if (wrong > 5)
        problems << QStringLiteral("... %1 invoices that do not bill their payments").arg(wrong);
}

// Every paid order with an amount has its cash-book or client-account record.
void paidOrders(store::Database& db, QStringList& problems) {
    const QSet<QString> cash =
        textsOf(db, QStringLiteral("SELECT Notes FROM kasa WHERE Notes LIKE 'Плащане поръчка №%'"));
    const QSet<QString> account =
        textsOf(db, QStringLiteral("SELECT Notes FROM payClient WHERE Notes LIKE 'От поръчка №%'"));
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT idPor FROM porychka WHERE payed = :t AND sumall > 0"),
                {{QStringLiteral("t"), true}});
    int missing = 0;
    while (q.next()) {
        const QString number = q.value(0).toString();
        if (!cash.contains(QStringLiteral("Плащане поръчка №") + number) &&
            !account.contains(QStringLiteral("От поръчка №") + number) && ++missing <= 5)
            problems << QStringLiteral("paid order %1 has no cash or account record").arg(number);
    }
    if (missing > 5)
        problems << QStringLiteral("... %1 paid orders without their money record").arg(missing);
}

// Per day, the profit of the orders paid that day equals the profit rows (in the national
// currency at the day's rates) less the discounts booked as expenses plus the surcharges booked
// as income. Once the books are in euro both sides are taken in euro: a day before the
// changeover holds leva and, for an entry dated back after it, euro, and the fixed rate makes
// either the same euro.
void profit(store::Database& db, QStringList& problems) {
    const auto since = store::euroSince(db);
    const store::Binds paid{{QStringLiteral("t"), true}};
    const Sums orders =
        sumsBy(db,
               QStringLiteral("SELECT payDate, %1 FROM porychka WHERE payed = :t")
                   .arg(store::inNationalSql(since, QStringLiteral("Pech"), store::kNationalMark,
                                             QStringLiteral("PorDate"))),
               paid);
    const Sums counts =
        sumsBy(db, QStringLiteral("SELECT payDate, 1 FROM porychka WHERE payed = :t"), paid);
    // A row's amount in the national currency of its day, by that day's rates; in euro mode
    // then in euro, a leva day's at the fixed rate.
    QString rowAmount =
        QStringLiteral("p.Pech * CASE p.idVal WHEN 2 THEN v.USD WHEN 3 THEN v.EUR ELSE 1 END");
    if (since)
        rowAmount = QStringLiteral("p.Pech * CASE p.idVal WHEN 2 THEN v.USD WHEN 3 THEN v.EUR "
                                   "WHEN 1 THEN (CASE WHEN p.Data < :since THEN 1 ELSE 1 / %1 END) "
                                   "ELSE 1 END / (CASE WHEN p.Data < :since THEN %1 ELSE 1 END)")
                        .arg(QString::number(store::kLevaPerEuro, 'g', 9));
    store::Binds sinceBind;
    if (since)
        sinceBind.insert(QStringLiteral("since"), *since);
    const Sums ledger = sumsBy(db,
                               QStringLiteral("SELECT p.Data, %1 FROM pech p LEFT JOIN valcourse v "
                                              "ON v.Data = p.Data WHERE p.idNote IN (1, 2, 3)")
                                   .arg(rowAmount),
                               sinceBind);
    const auto corrections = [&](const char* table, const char* types, const char* type) {
        return sumsBy(
            db,
            QStringLiteral("SELECT e.Data, %1 FROM %2 e JOIN %3 t ON t.id = e.TypeID WHERE "
                           "t.Type = :type")
                .arg(store::inNationalSql(since, QStringLiteral("e.Suma"),
                                          QStringLiteral("e.natVal"), QStringLiteral("e.Data")),
                     QLatin1String(table), QLatin1String(types)),
            {{QStringLiteral("type"), QString::fromUtf8(type)}});
    };
    const Sums discounts = corrections("expenses", "typeexpenses", "Отстъпки в поръчки");
    const Sums surcharges = corrections("prihodi", "typepr", "Корекции в поръчки");
    QSet<QString> days(orders.keyBegin(), orders.keyEnd());
    for (auto it = ledger.keyBegin(); it != ledger.keyEnd(); ++it)
        days.insert(*it);
    int wrong = 0;
    for (const QString& day : days) {
        const double booked = ledger.value(day) - discounts.value(day) + surcharges.value(day);
        // Each order rounds its own profit and its parts per currency: a cent or two each.
        const double tolerance = 0.03 * counts.value(day) + 0.05;
        if (std::abs(orders.value(day) - booked) > tolerance && ++wrong <= 5)
            problems << QStringLiteral("profit of %1: orders %2, ledger %3")
                            .arg(day)
                            .arg(orders.value(day), 0, 'f', 2)
                            .arg(booked, 0, 'f', 2);
    }
    if (wrong > 5)
        problems << QStringLiteral("... %1 days whose profit does not match").arg(wrong);
}

// A ready order credited each labour line to its technician. Both sides are compared in
// today's currency: the changeover converts an unpaid order's lines half-up but the earnings
// owed on them rounded up, a cent apart at most per line.
void earnings(store::Database& db, QStringList& problems) {
    const auto since = store::euroSince(db);
    const QString lineAmount = store::inNationalSql(
        since, QStringLiteral("j.Pr2"), QStringLiteral("p.natVal"), QStringLiteral("p.PorDate"));
    const Sums labour = sumsBy(db,
                               QStringLiteral("SELECT j.idPor, %1 FROM Jobs_In_Por j JOIN porychka "
                                              "p ON p.idPor = j.idPor WHERE p.ready = :t")
                                   .arg(lineAmount),
                               {{QStringLiteral("t"), true}});
    const Sums lines = sumsBy(db,
                              QStringLiteral("SELECT j.idPor, 1 FROM Jobs_In_Por j JOIN porychka "
                                             "p ON p.idPor = j.idPor WHERE p.ready = :t"),
                              {{QStringLiteral("t"), true}});
    const Sums credited =
        sumsBy(db,
               QStringLiteral("SELECT noPor, %1 FROM paymClerks WHERE noPor IS NOT NULL AND "
                              "notes <> :correction")
                   .arg(store::inNationalSql(since, QStringLiteral("suma"), store::kNationalMark,
                                             QStringLiteral("data"))),
               {{QStringLiteral("correction"), QStringLiteral("Корекция гаранционна поръчка")}});
    int wrong = 0;
    for (auto it = labour.cbegin(); it != labour.cend(); ++it) {
        const double tolerance = since ? 0.005 + 0.01 * lines.value(it.key()) : 0.005;
        if (std::abs(it.value() - credited.value(it.key())) > tolerance && ++wrong <= 5)
            problems << QStringLiteral("order %1: labour %2, credited %3")
                            .arg(it.key())
                            .arg(it.value())
                            .arg(credited.value(it.key()));
    }
    if (wrong > 5)
        problems << QStringLiteral("... %1 orders with wrong earnings").arg(wrong);
}

// Registration numbers are kept in their one form, so that look-ups by either alphabet work.
void registrationNumbers(store::Database& db, QStringList& problems) {
    int wrong = 0;
    for (const auto& [table, column] : {std::pair{"porychka", "serial"}, {"cars", "RegNo"}}) {
        const QSet<QString> numbers =
            textsOf(db, QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %1 IS NOT NULL")
                            .arg(QLatin1String(column), QLatin1String(table)));
        for (const QString& number : numbers) {
            if (number == store::normalRegistrationNumber(number))
                continue;
            if (++wrong <= 5)
                problems << QStringLiteral("%1: registration number \"%2\" not in its one form")
                                .arg(QLatin1String(table), number);
        }
    }
    if (wrong > 5)
        problems << QStringLiteral("... %1 registration numbers not in their one form").arg(wrong);
}

// The till and the two kinds of account, each with the column of its partner (the till has
// none).
constexpr std::pair<const char*, const char*> kLedgers[] = {
    {"kasa", "0"}, {"payments", "coalesce(idDost, 0)"}, {"payClient", "coalesce(idName, 0)"}};

// The balances the database keeps for the till and the accounts agree with the records they
// sum: every balance row with its ledger's records, and every group of records with its row.
void ledgerBalances(store::Database& db, QStringList& problems) {
    int wrong = 0;
    for (const auto& [ledger, partner] : kLedgers) {
        const QString key =
            QStringLiteral("%1 || '/' || coalesce(idVal, 0)").arg(QLatin1String(partner));
        const Sums records = sumsBy(db, QStringLiteral("SELECT %1, sum(Suma) FROM %2 GROUP BY %1")
                                            .arg(key, QLatin1String(ledger)));
        const Sums balances =
            sumsBy(db,
                   QStringLiteral("SELECT partner || '/' || idVal, total FROM ledger_balances "
                                  "WHERE ledger = :ledger"),
                   {{QStringLiteral("ledger"), QLatin1String(ledger)}});
        QSet<QString> keys(records.keyBegin(), records.keyEnd());
        for (auto it = balances.keyBegin(); it != balances.keyEnd(); ++it)
            keys.insert(*it);
        for (const QString& k : keys) {
            if (std::abs(records.value(k) - balances.value(k)) < 0.005)
                continue;
            if (++wrong <= 5)
                problems << QStringLiteral("%1 %2 (partner/currency): records %3, balance %4")
                                .arg(QLatin1String(ledger), k)
                                .arg(records.value(k), 0, 'f', 2)
                                .arg(balances.value(k), 0, 'f', 2);
        }
    }
    if (wrong > 5)
        problems << QStringLiteral("... %1 balances that differ from their records").arg(wrong);
}

// The books moved to euro: each leva balance of the till and of every account was closed by
// its pair "Преминаване към евро" and reopened in euro at the fixed rate, to the cent; no leva
// record came after the pairs; no part is priced in leva any more; and the mark of a row agrees
// with its date (leva marked only on rows dated from the first day in euro on).
void euroChangeover(store::Database& db, QStringList& problems) {
    const auto since = store::euroSince(db);
    if (!since) {
        for (const store::NationalAmountsTable& t : store::tablesInNationalCurrency()) {
            const qint64 marked =
                db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 IS NOT NULL")
                              .arg(QLatin1String(t.table), store::kNationalMark))
                    .toLongLong();
            if (marked > 0)
                problems << QStringLiteral("%1: %2 rows marked with a currency in a workshop "
                                           "that keeps leva")
                                .arg(QLatin1String(t.table))
                                .arg(marked);
        }
        return;
    }
    int wrong = 0;
    const store::Binds binds{{QStringLiteral("note"), finance::kChangeoverNote},
                             {QStringLiteral("leva"), store::kLeva},
                             {QStringLiteral("euro"), store::kEur}};
    for (const auto& [ledger, partner] : kLedgers) {
        QSqlQuery q = db.exec(
            QStringLiteral(
                "SELECT %1, "
                "sum(CASE WHEN idVal = :leva AND coalesce(Notes, '') <> :note THEN Suma ELSE 0 "
                "END), "
                "sum(CASE WHEN idVal = :leva AND Notes = :note THEN Suma ELSE 0 END), "
                "sum(CASE WHEN idVal = :euro AND Notes = :note THEN Suma ELSE 0 END), "
                "max(CASE WHEN idVal = :leva AND coalesce(Notes, '') <> :note THEN id END), "
                "min(CASE WHEN Notes = :note THEN id END) "
                "FROM %2 %3")
                .arg(QLatin1String(partner), QLatin1String(ledger),
                     // The till has one balance per currency, no partners to group by.
                     qstrcmp(partner, "0") == 0
                         ? QString()
                         : QStringLiteral("GROUP BY ") + QLatin1String(partner)),
            binds);
        while (q.next()) {
            const double leva = store::amountFromDb(q.value(1));
            const double pairLeva = store::amountFromDb(q.value(2));
            const double pairEuro = store::amountFromDb(q.value(3));
            const bool levaAfterPair = !q.value(5).isNull() && !q.value(4).isNull() &&
                                       q.value(4).toLongLong() > q.value(5).toLongLong();
            if (std::abs(leva + pairLeva) < 0.005 &&
                std::abs(pairEuro - store::levaToEuro(leva)) < 0.005 && !levaAfterPair)
                continue;
            if (++wrong <= 5)
                problems << QStringLiteral("%1 %2: leva %3, changed over %4 лв. into %5 EUR%6")
                                .arg(QLatin1String(ledger), q.value(0).toString())
                                .arg(leva, 0, 'f', 2)
                                .arg(-pairLeva, 0, 'f', 2)
                                .arg(pairEuro, 0, 'f', 2)
                                .arg(levaAfterPair ? QStringLiteral(", leva recorded after it")
                                                   : QString());
        }
    }
    if (wrong > 5)
        problems << QStringLiteral("... %1 balances not changed over at the fixed rate").arg(wrong);

    // The changeover priced every part in euro, and nothing prices one in leva after it. (Books
    // set to euro without it, as a file made in euro, have no pairs and no such promise.)
    const bool changedOver =
        db.scalar(QStringLiteral("SELECT count(*) FROM kasa WHERE Notes = :note"),
                  {{QStringLiteral("note"), finance::kChangeoverNote}})
            .toLongLong() > 0;
    const qint64 levaPrices =
        changedOver
            ? db.scalar(QStringLiteral("SELECT count(*) FROM parts WHERE coalesce(ipVal, 1) = "
                                       ":leva OR coalesce(opVal, 1) = :leva"),
                        {{QStringLiteral("leva"), store::kLeva}})
                  .toLongLong()
            : 0;
    if (levaPrices > 0)
        problems << QStringLiteral("%1 parts still priced in leva").arg(levaPrices);

    for (const store::NationalAmountsTable& t : store::tablesInNationalCurrency()) {
        const qint64 misread =
            db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE (%2 = :leva AND %3 < :day) "
                                     "OR %2 NOT IN (:leva, :euro)")
                          .arg(QLatin1String(t.table), store::kNationalMark,
                               QLatin1String(t.dateColumn)),
                      {{QStringLiteral("leva"), store::kLeva},
                       {QStringLiteral("euro"), store::kEur},
                       {QStringLiteral("day"), *since}})
                .toLongLong();
        if (misread > 0)
            problems << QStringLiteral("%1: %2 rows whose currency mark contradicts their date")
                            .arg(QLatin1String(t.table))
                            .arg(misread);
    }
    // An order converted while unpaid was paid in euro, never in leva.
    const store::Binds leva{{QStringLiteral("leva"), store::kLeva}};
    QSet<QString> levaPayments;
    for (const QString& sql :
         {QStringLiteral("SELECT Notes FROM kasa WHERE idVal = :leva AND Notes LIKE 'Плащане "
                         "поръчка №%'"),
          QStringLiteral("SELECT Notes FROM payClient WHERE idVal = :leva AND Notes LIKE 'От "
                         "поръчка №%'")}) {
        QSqlQuery q = db.exec(sql, leva);
        while (q.next())
            levaPayments.insert(q.value(0).toString());
    }
    QSqlQuery converted =
        db.exec(QStringLiteral("SELECT idPor FROM porychka WHERE natVal = :euro AND payed = :t"),
                {{QStringLiteral("euro"), store::kEur}, {QStringLiteral("t"), true}});
    qint64 paidTwice = 0;
    while (converted.next()) {
        const QString number = converted.value(0).toString();
        if (levaPayments.contains(QStringLiteral("Плащане поръчка №") + number) ||
            levaPayments.contains(QStringLiteral("От поръчка №") + number))
            ++paidTwice;
    }
    if (paidTwice > 0)
        problems
            << QStringLiteral("%1 orders converted to euro though paid in leva").arg(paidTwice);
}

} // namespace

QStringList checkConsistency(store::Database& db) {
    QStringList problems;
    integrity(db, problems);
    stock(db, problems);
    sales(db, problems);
    invoices(db, problems);
    invoicedPayments(db, problems);
    paidOrders(db, problems);
    profit(db, problems);
    earnings(db, problems);
    registrationNumbers(db, problems);
    ledgerBalances(db, problems);
    euroChangeover(db, problems);
    // The text indexes hold exactly the texts of their tables.
    problems << store::textIndexProblems(db);
    // Each paid salary has its cash and expense record and marks exactly its month paid.
    problems << staff::salaryProblems(db);
    // Each settled warranty claim has its cash, supplier rows and profit once.
    problems << orders::warrantyProblems(db);
    // Each paid instalment has its income, cash, profit and unbilled payment.
    problems << orders::contractConsistencyProblems(db);
    // Every sold article's owner is paid or owed the agreed amount; each operation's cash and
    // expense or income records exist once.
    problems << secondhand::consignmentProblems(db);
    return problems;
}

} // namespace demo
