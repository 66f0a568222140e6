/*
 * Carries out the consignment trade in second-hand articles. Articles are taken in from an owner
 * under a numbered contract, sold under a sale contract, cancelled out of a sale, paid to the
 * owner, given back, repriced and corrected. Each writing operation first checks its input, then
 * opens a store::Transaction, reloads the articles and checks they are still in the required
 * state. Only then does it write sndhand, sndContracts or sndSales rows, post cash, income or
 * expense entries, and commit; every refusal is returned before commit is reached. The texts from
 * the *Text and *Note functions are what entries are stored under and later looked up by.
 */
#include "secondhand/consignment.h"

#include "secondhand/consignment_list.h"
#include "store/currency.h"
#include "store/database.h"
#include "store/ledger.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "store/sql_helpers.h"
#include "store/sql_values.h"
#include "store/transaction.h"

#include <QSqlQuery>
#include <algorithm>
#include <cmath>

namespace secondhand {

namespace {

using Reason = Refusal::Reason;

// A line of -1 ties the refusal to no particular line; takeOnConsignment replaces it with the
// failing line's index.
Refusal refusal(Reason reason, const QString& text, int line = -1) {
    return {reason, text, line};
}

QString quoted(const QString& article) {
    return QStringLiteral("„%1“").arg(article);
}

bool isAmount(double value) {
    // This rejects NaN and infinities. The later comparisons would not catch NaN, since NaN
    // compares false with every number.
    return std::isfinite(value);
}

bool allDigits(const QString& text) {
    // Only ASCII 0–9 pass, and an empty text passes too, so callers check the length separately.
    return std::all_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

QVariant textOrNull(const QString& text, int length) {
    // An empty text is stored as NULL, and any other text is cut to the column's length.
    return text.isEmpty() ? QVariant() : QVariant(text.left(length));
}

qint64 largestOldContract(store::Database& db) {
    // max over an empty table is NULL, which reads as 0, so numbering then starts at 1.
    return db.scalar(QStringLiteral("SELECT max(DogNo) FROM sndhand")).toLongLong();
}

qint64 largestOldSaleContract(store::Database& db) {
    // The same fallback as for intake contracts, applied to the sale contract numbers kept on the
    // articles.
    return db.scalar(QStringLiteral("SELECT max(saleDog) FROM sndhand")).toLongLong();
}

// What the articles of an operation must still be, read inside its transaction.
std::optional<Refusal> unsoldAndThere(const std::optional<Article>& article) {
    // Checked in order: missing, given back, sold. Given back comes before sold because giveBack
    // also sets saled, so a given-back article would otherwise be reported as sold.
    if (!article)
        return refusal(Reason::Gone, QStringLiteral("Уредът не е намерен. Обновете списъка."));
    if (article->givenBack())
        return refusal(
            Reason::GivenBack,
            QStringLiteral("Уредът %1 е върнат на собственика.").arg(quoted(article->article)));
    if (article->sold)
        return refusal(Reason::AlreadySold,
                       QStringLiteral("Уредът %1 вече е продаден (договор за продажба № %2).")
                           .arg(quoted(article->article))
                           .arg(article->saleContract.value_or(0)));
    return std::nullopt;
}

void postPayout(store::Database& db, double amount, const QString& note, int userId,
                const QDateTime& at) {
    // The payout leaves the cash as a negative amount in the entry currency of the day, and it is
    // also booked as an expense of the parts type.
    store::postCash(
        db, {-amount, store::entryCurrency(db, at.date()).code, payoutCashText(), userId}, at);
    store::postExpense(db, partsTypeText(), amount, note, at.date());
}

// The sale a cancelled article belongs to: its total, discount and what was paid back so far,
// all in the currency the sale was made in.
struct SaleHeader {
    // 0 means no sndSales row; receivedFor uses this to decide whether to build one.
    qint64 id = 0;
    double total = 0;
    double discount = 0;
    double refunded = 0;
    // Currency code of the amounts above, derived from the row's mark and date.
    int currency = 0;
};

std::optional<SaleHeader> loadHeader(store::Database& db, qint64 saleContract) {
    // The fifth column is the row's currency, computed in SQL by rowCurrencySql from the euro
    // changeover date.
    QSqlQuery q = db.exec(QStringLiteral("SELECT id, Suma, discount, refunded, %1 FROM sndSales "
                                         "WHERE saleDog = :n")
                              .arg(store::rowCurrencySql(store::euroSince(db), store::kNationalMark,
                                                         QStringLiteral("Data"))),
                          {{QStringLiteral("n"), saleContract}});
    // No sndSales row for this contract number.
    if (!q.next())
        return std::nullopt;
    return SaleHeader{q.value(0).toLongLong(), store::amountFromDb(q.value(1)),
                      store::amountFromDb(q.value(2)), store::amountFromDb(q.value(3)),
                      q.value(4).toInt()};
}

// Sales stored before the sales had a row of their own: the total is what the contract's
// articles were sold for, the discount the expense noted with the contract, and the lines
// no longer sold were paid back in full. The row is in the currency of the sale's day; the
// articles' prices are taken into it, as the changeover may have converted some of them.
SaleHeader headerFromArticles(store::Database& db, const Article& article) {
    // Precondition: the article has a sale contract. receivedFor checks this before calling.
    const qint64 number = *article.saleContract;
    const std::optional<QDate> euroSince = store::euroSince(db);
    SaleHeader header;
    // The header is kept in the national currency of the sale's day.
    header.currency = store::nationalCurrency(db, article.dateSale);
    // An SQL expression that converts each article's salePrice into the header currency, using
    // each row's own mark and intake date.
    const QString price = store::sumInSql(euroSince, header.currency, QStringLiteral("salePrice"),
                                          store::kNationalMark, QStringLiteral("dateGet"));
    header.total = store::roundMoney(store::amountFromDb(
        db.scalar(QStringLiteral("SELECT %1 FROM sndhand WHERE saleDog = :n").arg(price),
                  {{QStringLiteral("n"), number}})));
    // The discount is the first expense, by id, noted with discountNote for this contract; any
    // later ones are ignored.
    QSqlQuery discount =
        db.exec(QStringLiteral("SELECT %1 FROM expenses WHERE Notes = :note ORDER BY id")
                    .arg(store::withCurrencySql(euroSince, QStringLiteral("Suma"),
                                                store::kNationalMark, QStringLiteral("Data"))),
                {{QStringLiteral("note"), discountNote(number)}});
    // No such expense means the sale had no discount.
    if (discount.next())
        header.discount =
            store::moneyFromDb(discount.value(0), discount.value(1)).in(header.currency);
    // Articles of this contract that are no longer sold, or were given back, are taken as already
    // paid back at their full converted price.
    header.refunded = store::roundMoney(store::amountFromDb(
        db.scalar(QStringLiteral("SELECT %1 FROM sndhand WHERE saleDog = :n AND (saled = :no "
                                 "OR clientNames = :back)")
                      .arg(price),
                  {{QStringLiteral("n"), number},
                   {QStringLiteral("no"), false},
                   {QStringLiteral("back"), givenBackText()}})));
    // The built row is stored in the caller's transaction, so later cancellations of the same sale
    // find it through loadHeader and update its refunded amount. The date is stored as NULL when
    // the article has no valid sale date.
    header.id = store::insertAndGetId(
        db, QStringLiteral("sndSales"), QStringLiteral("id"),
        QStringLiteral("INSERT INTO sndSales (saleDog, Data, clientNames, clientAdres, "
                       "clientInfo, saleInfo, Suma, discount, refunded) VALUES (:n, :d, :name, "
                       ":adres, :info, :note, :total, :discount, :refunded)"),
        {{QStringLiteral("n"), number},
         {QStringLiteral("d"),
          article.dateSale.isValid() ? QVariant(article.dateSale) : QVariant()},
         {QStringLiteral("name"), article.buyer.name},
         {QStringLiteral("adres"), article.buyer.address},
         {QStringLiteral("info"), article.buyer.info},
         {QStringLiteral("note"), article.saleInfo},
         {QStringLiteral("total"), header.total},
         {QStringLiteral("discount"), header.discount},
         {QStringLiteral("refunded"), header.refunded}});
    return header;
}

// What was received for one article of a sale, in the sale's currency: its price less its
// share of the discount. The last article of the sale to be cancelled takes what is left, so
// that the cancellations of a whole sale pay back exactly what the sale took in.
store::Money receivedFor(store::Database& db, const Article& article) {
    const store::Money price{article.salePrice, article.priceCurrency};
    // An article without a sale contract gets its own rounded price back, in its own currency, and
    // no header is touched.
    if (!article.saleContract)
        return {store::roundMoney(price.amount), price.currency};
    const qint64 number = *article.saleContract;
    // No stored header gives id 0, and then one is built from the articles and inserted.
    SaleHeader header = loadHeader(db, number).value_or(SaleHeader{});
    if (header.id == 0)
        header = headerFromArticles(db, article);
    // The changeover converted the prices of articles not yet paid out, never the sale itself.
    const double sold = store::roundMoney(price.in(header.currency));
    // What the sale took in after the discount, for example 100 − 10 = 90.
    const double received = store::roundMoney(header.total - header.discount);
    // Other articles of the same sale still sold and not given back. coalesce keeps rows with a
    // NULL clientNames in the count, since NULL <> :back is not true in SQL.
    const int othersSold =
        db.scalar(QStringLiteral("SELECT count(*) FROM sndhand WHERE saleDog = :n AND id <> :id "
                                 "AND saled = :yes AND coalesce(clientNames, '') <> :back"),
                  {{QStringLiteral("n"), number},
                   {QStringLiteral("id"), article.id},
                   {QStringLiteral("yes"), true},
                   {QStringLiteral("back"), givenBackText()}})
            .toInt();
    // A sale whose total is not above 0 refunds the article's full price.
    double refund = sold;
    if (header.total > 0)
        refund = othersSold == 0 ? received - header.refunded : sold * received / header.total;
    // The refund never goes below 0 or above the article's own converted price.
    refund = std::clamp(store::roundMoney(refund), 0.0, sold);
    // refunded accumulates, so the next cancellation of the same sale sees what has already been
    // paid back.
    db.exec(QStringLiteral("UPDATE sndSales SET refunded = :r WHERE id = :id"),
            {{QStringLiteral("r"), store::roundMoney(header.refunded + refund)},
             {QStringLiteral("id"), header.id}});
    // Returned in the sale's currency; the caller converts it to the day's currency.
    return {refund, header.currency};
}

} // namespace

// These texts are stored in cash entries, expense notes and sndhand.clientNames, and queries in
// this file match on them, so a changed text stops older rows from matching.
QString givenBackText() {
    return QStringLiteral("Върнат на собственика");
}
QString payoutCashText() {
    return QStringLiteral("Изплащане 2-ра употреба");
}
QString partsTypeText() {
    return QStringLiteral("Части 2-ра употреба");
}
QString saleCashText() {
    return QStringLiteral("Продажба части 2-ра употреба");
}
QString discountTypeText() {
    return QStringLiteral("Отстъпка в продажба");
}
QString cancelCashText() {
    return QStringLiteral("Анулиране продажба 2-ра употреба");
}
QString intakePayoutNote(qint64 contract) {
    return QStringLiteral("Изплащане дог. №%1").arg(contract);
}
// For example, contract 12 and article "Drill" give the intake note followed by " - Drill".
QString payoutNote(qint64 contract, const QString& article) {
    return intakePayoutNote(contract) + QStringLiteral(" - ") + article;
}
QString discountNote(qint64 saleContract) {
    return QStringLiteral("2-ра употреба по дог. №%1").arg(saleContract);
}
QString cancelNote(qint64 contract) {
    return QStringLiteral("Анулиране на прод. 2-ра употреба - дог. №%1").arg(contract);
}

// Taking articles in ----------------------------------------------------------------------

std::optional<Refusal> checkLine(IntakeLine& line, int currency) {
    // Trimmed in place, so the caller goes on to store the trimmed texts.
    line.article = line.article.trimmed();
    line.note = line.note.trimmed();
    if (line.article.isEmpty())
        return refusal(Reason::NoArticle, QStringLiteral("Въведете уред"));
    // The owner's price must round to more than 0, and it is compared unrounded with the ceiling.
    if (!isAmount(line.consignorPrice) || store::roundMoney(line.consignorPrice) <= 0 ||
        line.consignorPrice > store::kPriceCeiling)
        return refusal(Reason::ConsignorPrice, QStringLiteral("Въведете коректна изкупна цена"));
    // The sale price must be strictly above the owner's price after both are rounded; equal prices
    // are refused.
    if (!isAmount(line.salePrice) ||
        store::roundMoney(line.consignorPrice) >= store::roundMoney(line.salePrice))
        return refusal(Reason::SalePriceNotAbove,
                       QStringLiteral("Въведете по-голяма цена от изкупната"));
    // The sale price ceiling is checked last and reported under the same reason, with the allowed
    // range given in the currency passed in.
    if (line.salePrice > store::kPriceCeiling)
        return refusal(Reason::SalePriceNotAbove,
                       store::amountRangeMessage(0, store::kPriceCeiling, currency));
    return std::nullopt;
}

std::optional<Refusal> checkConsignor(Consignor& consignor) {
    // Name and address are trimmed in place. The personal number must be exactly kPersonalNoLength
    // ASCII digits, while the ID card is checked for length only.
    consignor.name = consignor.name.trimmed();
    consignor.address = consignor.address.trimmed();
    if (consignor.name.isEmpty())
        return refusal(Reason::NoName, QStringLiteral("Въведете имена"));
    if (consignor.address.isEmpty())
        return refusal(Reason::NoAddress, QStringLiteral("Въведете адрес"));
    if (consignor.personalNo.size() != kPersonalNoLength || !allDigits(consignor.personalNo))
        return refusal(Reason::PersonalNo, QStringLiteral("Въведете коректен ЕГН"));
    // "коректeн" with a Latin e, as the workshop has always read it.
    if (consignor.idCard.size() != kIdCardLength)
        return refusal(Reason::IdCard, QStringLiteral("Въведете коректeн номер на лична карта"));
    return std::nullopt;
}

qint64 nextContractNumber(store::Database& db) {
    // If nextNumber gives nothing, the number continues after the largest contract already in
    // sndhand. That query runs even when it is not needed, because value_or's argument is
    // evaluated first.
    return store::nextNumber(db, QStringLiteral("sndContracts"), QStringLiteral("DogNo"))
        .value_or(largestOldContract(db) + 1);
}

Outcome<IntakeResult> takeOnConsignment(store::Database& db, Intake intake, const QDateTime& at) {
    // All checks run before the transaction opens. The first failing line is reported with its
    // index in intake.lines.
    if (const auto problem = checkConsignor(intake.consignor))
        return {std::nullopt, problem};
    if (intake.lines.isEmpty())
        return {std::nullopt, refusal(Reason::NoLines, QStringLiteral("Въведете поне един уред"))};
    double total = 0;
    // The day's entry currency gives the code used in range messages and the mark stored on each
    // article.
    const store::EntryCurrency entry = store::entryCurrency(db, at.date());
    const int national = entry.code;
    for (int i = 0; i < intake.lines.size(); ++i) {
        if (auto problem = checkLine(intake.lines[i], national)) {
            problem->line = i;
            return {std::nullopt, problem};
        }
        // The total adds up the rounded prices and is rounded again, so it equals the sum of the
        // stored amounts.
        total += store::roundMoney(intake.lines[i].consignorPrice);
    }
    total = store::roundMoney(total);

    const QDate day = at.date();
    const Consignor& c = intake.consignor;
    // The contract row and all article rows are written in one transaction, so a failure part-way
    // leaves no partial contract committed.
    store::Transaction tx(db);
    IntakeResult result;
    result.contract = store::insertWithNextNumber(
        db, QStringLiteral("sndContracts"), QStringLiteral("DogNo"), largestOldContract(db) + 1,
        [&](qint64 number) {
            db.exec(QStringLiteral("INSERT INTO sndContracts (DogNo, Data) VALUES (:n, :d)"),
                    {{QStringLiteral("n"), number}, {QStringLiteral("d"), day}});
        });
    for (const IntakeLine& line : intake.lines) {
        // Each article row carries a copy of the owner's details. The name is cut to kNameLength
        // and the texts to kTextLength; the ID card and personal number are stored as checked.
        // When paying now, payed and datePay are set at once.
        result.articles << store::insertAndGetId(
            db, QStringLiteral("sndhand"), QStringLiteral("id"),
            QStringLiteral("INSERT INTO sndhand (DogNo, DlvNames, dlvAdres, dlvLK, dlvEGN, art, "
                           "ArtNote, saled, payed, dateGet, datePay, salePrice, dlvPrice, natVal) "
                           "VALUES (:no, :name, :adres, :lk, :egn, :art, :note, :saled, :payed, "
                           ":got, :paid, :sale, :dlv, :mark)"),
            {{QStringLiteral("no"), result.contract},
             {QStringLiteral("name"), c.name.left(kNameLength)},
             {QStringLiteral("adres"), c.address.left(kTextLength)},
             {QStringLiteral("lk"), c.idCard},
             {QStringLiteral("egn"), c.personalNo},
             {QStringLiteral("art"), line.article.left(kTextLength)},
             {QStringLiteral("note"), textOrNull(line.note, kTextLength)},
             {QStringLiteral("saled"), false},
             {QStringLiteral("payed"), intake.payNow},
             {QStringLiteral("got"), day},
             {QStringLiteral("paid"), intake.payNow ? QVariant(day) : QVariant()},
             {QStringLiteral("sale"), store::roundMoney(line.salePrice)},
             {QStringLiteral("dlv"), store::roundMoney(line.consignorPrice)},
             {QStringLiteral("mark"), entry.markValue()}});
    }
    // Paid only for what is stored, within the same transaction.
    if (intake.payNow) {
        // Paid as one amount for all lines, under the contract's note.
        postPayout(db, total, intakePayoutNote(result.contract), intake.userId, at);
        result.paid = total;
    }
    tx.commit();
    return {result, std::nullopt};
}

// Selling -----------------------------------------------------------------------------------

Outcome<SaleResult> sellArticles(store::Database& db, Sale sale, const QDateTime& at) {
    // Buyer texts and the note are trimmed before anything is checked or stored.
    sale.buyer.name = sale.buyer.name.trimmed();
    sale.buyer.address = sale.buyer.address.trimmed();
    sale.buyer.info = sale.buyer.info.trimmed();
    sale.note = sale.note.trimmed();
    if (sale.lines.isEmpty())
        return {std::nullopt, refusal(Reason::NoLines, QStringLiteral("Няма избрани уреди"))};
    SaleResult result;
    for (const SaleLine& line : sale.lines) {
        // Each price must round to more than 0. The total sums the rounded prices.
        if (!isAmount(line.price) || store::roundMoney(line.price) <= 0)
            return {std::nullopt,
                    refusal(Reason::NotPositive, QStringLiteral("Въведете положителна цена!"))};
        result.total += store::roundMoney(line.price);
    }
    result.total = store::roundMoney(result.total);
    if (!isAmount(sale.discount) || sale.discount < 0)
        return {std::nullopt, refusal(Reason::NegativeDiscount,
                                      QStringLiteral("Отстъпката не може да е отрицателна!"))};
    const double discount = store::roundMoney(sale.discount);
    // For example, total 100 with discount 15 leaves 85 due, while a discount of 120 gives −20 and
    // is refused.
    result.amountDue = store::roundMoney(result.total - discount);
    if (result.amountDue < 0)
        return {std::nullopt,
                refusal(Reason::DiscountAboveTotal,
                        QStringLiteral("Отстъпката не може да е по-голяма от сумата за плащане!"))};
    // Buyer name and address are checked only after the money checks, so a bad price is reported
    // first.
    if (sale.buyer.name.isEmpty())
        return {std::nullopt,
                refusal(Reason::NoBuyerName, QStringLiteral("Въведете името на купувача"))};
    if (sale.buyer.address.isEmpty())
        return {std::nullopt,
                refusal(Reason::NoBuyerAddress, QStringLiteral("Въведете адреса на купувача"))};

    const QDate day = at.date();
    // Article states are read inside the transaction, right before they are marked sold.
    store::Transaction tx(db);
    const store::EntryCurrency entry = store::entryCurrency(db, day);
    QList<qint64> seen;
    for (const SaleLine& line : sale.lines) {
        // The same article listed twice is refused under the AlreadySold reason.
        if (seen.contains(line.article))
            return {std::nullopt,
                    refusal(Reason::AlreadySold,
                            QStringLiteral("Един уред е въведен два пъти в продажбата."))};
        seen << line.article;
        if (const auto problem = unsoldAndThere(loadArticle(db, line.article)))
            return {std::nullopt, problem};
    }
    // The sale contract gets its own number sequence, falling back to the largest saleDog already
    // on articles. refunded starts at 0 and grows with cancellations in receivedFor.
    result.contract = store::insertWithNextNumber(
        db, QStringLiteral("sndSales"), QStringLiteral("saleDog"), largestOldSaleContract(db) + 1,
        [&](qint64 number) {
            db.exec(QStringLiteral("INSERT INTO sndSales (saleDog, Data, clientNames, "
                                   "clientAdres, clientInfo, saleInfo, Suma, discount, refunded, "
                                   "natVal) VALUES (:n, :d, :name, :adres, :info, :note, :total, "
                                   ":discount, 0, :mark)"),
                    {{QStringLiteral("n"), number},
                     {QStringLiteral("d"), day},
                     {QStringLiteral("name"), sale.buyer.name.left(kTextLength)},
                     {QStringLiteral("adres"), sale.buyer.address.left(kTextLength)},
                     {QStringLiteral("info"), textOrNull(sale.buyer.info, kTextLength)},
                     {QStringLiteral("note"), textOrNull(sale.note, kTextLength)},
                     {QStringLiteral("total"), result.total},
                     {QStringLiteral("discount"), discount},
                     {QStringLiteral("mark"), entry.markValue()}});
        });
    // Cash and income record the amount after the discount. The discount is a separate expense
    // noted with discountNote, which headerFromArticles looks up for sales with no sndSales row.
    store::postCash(db, {result.amountDue, entry.code, saleCashText(), sale.userId}, at);
    store::postIncome(db, partsTypeText(), result.amountDue, QString(), day);
    if (discount > 0)
        store::postExpense(db, discountTypeText(), discount, discountNote(result.contract), day);
    for (const SaleLine& line : sale.lines) {
        // Each article's salePrice is overwritten with the price it actually sold for, and every
        // article gets the buyer and the sale contract number.
        db.exec(QStringLiteral("UPDATE sndhand SET salePrice = :price, dateSale = :d, saled = "
                               ":yes, clientNames = :name, clientAdres = :adres, clientInfo = "
                               ":info, saleInfo = :note, saleDog = :n WHERE id = :id"),
                {{QStringLiteral("price"), store::roundMoney(line.price)},
                 {QStringLiteral("d"), day},
                 {QStringLiteral("yes"), true},
                 {QStringLiteral("name"), sale.buyer.name.left(kTextLength)},
                 {QStringLiteral("adres"), sale.buyer.address.left(kTextLength)},
                 {QStringLiteral("info"), textOrNull(sale.buyer.info, kTextLength)},
                 {QStringLiteral("note"), textOrNull(sale.note, kTextLength)},
                 {QStringLiteral("n"), result.contract},
                 {QStringLiteral("id"), line.article}});
    }
    tx.commit();
    return {result, std::nullopt};
}

Outcome<double> cancelSale(store::Database& db, qint64 id, int userId, const QDateTime& at) {
    // The article is read and changed inside one transaction.
    store::Transaction tx(db);
    const std::optional<Article> article = loadArticle(db, id);
    if (!article)
        return {std::nullopt,
                refusal(Reason::Gone, QStringLiteral("Уредът не е намерен. Обновете списъка."))};
    // Given back is tested before sold, since a given-back article also has saled set.
    if (article->givenBack())
        return {std::nullopt,
                refusal(Reason::GivenBack,
                        QStringLiteral("Уредът %1 е върнат на собственика, а не продаден. Няма "
                                       "продажба за анулиране.")
                            .arg(quoted(article->article)))};
    if (!article->sold)
        return {std::nullopt,
                refusal(Reason::NotSold, QStringLiteral("Уредът %1 не е продаден. Няма продажба "
                                                        "за анулиране.")
                                             .arg(quoted(article->article)))};
    // A sale in leva cancelled once the books are in euro pays back its euro at the fixed rate,
    // converted once from what the client paid.
    const int national = store::entryCurrency(db, at.date()).code;
    // receivedFor also updates the sale's refunded amount, inside this same transaction.
    const double refund = receivedFor(db, *article).in(national);
    // The refund leaves the cash as a negative amount in today's currency, and is also booked as
    // an expense noted with the intake contract.
    store::postCash(db, {-refund, national, cancelCashText(), userId}, at);
    store::postExpense(db, partsTypeText(), refund, cancelNote(article->contract), at.date());
    // The sale contract number stays: the contract still lists the article as cancelled.
    db.exec(QStringLiteral("UPDATE sndhand SET saled = :no, dateSale = NULL, clientNames = NULL, "
                           "clientAdres = NULL, clientInfo = NULL, saleInfo = NULL WHERE id = :id"),
            {{QStringLiteral("no"), false}, {QStringLiteral("id"), id}});
    tx.commit();
    return {refund, std::nullopt};
}

// Paying the owner ------------------------------------------------------------------------

Outcome<double> payConsignor(store::Database& db, qint64 id, double amount, int userId,
                             const QDateTime& at) {
    // The amount must round to more than 0 and is used rounded from here on.
    if (!isAmount(amount) || store::roundMoney(amount) <= 0)
        return {std::nullopt,
                refusal(Reason::NotPositive, QStringLiteral("Въведете положителна цена!"))};
    amount = store::roundMoney(amount);
    store::Transaction tx(db);
    const std::optional<Article> article = loadArticle(db, id);
    if (!article)
        return {std::nullopt,
                refusal(Reason::Gone, QStringLiteral("Уредът не е намерен. Обновете списъка."))};
    // giveBack marks an article as paid too, so a paid article that was given back gets its own
    // message. The article does not have to be sold before its owner is paid.
    if (article->paid)
        return {std::nullopt,
                refusal(Reason::AlreadyPaid,
                        article->givenBack()
                            ? QStringLiteral("Уредът %1 е върнат на собственика.")
                                  .arg(quoted(article->article))
                            : QStringLiteral("Собственикът на уреда %1 вече е изплатен.")
                                  .arg(quoted(article->article)))};
    // The payout may not exceed the article's sale price; the message shows that price with
    // today's entry currency.
    if (amount > store::roundMoney(article->salePrice))
        return {std::nullopt,
                refusal(Reason::AbovePrice,
                        QStringLiteral("Сумата за изплащане не може да е по-голяма от "
                                       "продажната цена на уреда (%1 %2)!")
                            .arg(store::formatMoney(article->salePrice),
                                 store::currencyText(store::entryCurrency(db, at.date()).code)))};
    postPayout(db, amount, payoutNote(article->contract, article->article), userId, at);
    // dlvPrice is overwritten with the amount actually paid, which may be below the agreed owner's
    // price.
    db.exec(QStringLiteral("UPDATE sndhand SET dlvPrice = :amount, datePay = :d, payed = :yes "
                           "WHERE id = :id"),
            {{QStringLiteral("amount"), amount},
             {QStringLiteral("d"), at.date()},
             {QStringLiteral("yes"), true},
             {QStringLiteral("id"), id}});
    tx.commit();
    return {amount, std::nullopt};
}

std::optional<Refusal> giveBack(store::Database& db, qint64 id, const QDate& day) {
    store::Transaction tx(db);
    const std::optional<Article> article = loadArticle(db, id);
    // For a sold article, the generic message is replaced with one that says it cannot be given
    // back.
    if (auto problem = unsoldAndThere(article)) {
        if (problem->reason == Reason::AlreadySold)
            problem->text = QStringLiteral("Уредът %1 е продаден и не може да бъде върнат на "
                                           "собственика.")
                                .arg(quoted(article->article));
        return problem;
    }
    // An owner who has already been paid cannot also take the article back.
    if (article->paid)
        return refusal(Reason::AlreadyPaid,
                       QStringLiteral("Собственикът на уреда %1 вече е изплатен. Уредът не може "
                                      "да бъде върнат.")
                           .arg(quoted(article->article)));
    // The article is marked both sold and paid, so sales and payouts refuse it. The given-back
    // text in clientNames is what tells it apart from a real sale, and the sale price is set to
    // the owner's price.
    db.exec(QStringLiteral("UPDATE sndhand SET saled = :yes, payed = :yes, clientNames = :back, "
                           "salePrice = dlvPrice, dateSale = :d WHERE id = :id"),
            {{QStringLiteral("yes"), true},
             {QStringLiteral("back"), givenBackText()},
             {QStringLiteral("d"), day},
             {QStringLiteral("id"), id}});
    tx.commit();
    return std::nullopt;
}

// Prices ------------------------------------------------------------------------------------

std::optional<Refusal> checkPrices(double consignorPrice, bool editable, double salePrice,
                                   bool belowConfirmed, int currency) {
    // Both prices must round to more than 0, and neither may exceed the ceiling.
    if (!isAmount(consignorPrice) || store::roundMoney(consignorPrice) <= 0 ||
        !isAmount(salePrice) || store::roundMoney(salePrice) <= 0)
        return refusal(Reason::NotPositive, QStringLiteral("Въведете положителна цена!"));
    if (consignorPrice > store::kPriceCeiling || salePrice > store::kPriceCeiling)
        return refusal(Reason::NotPositive,
                       store::amountRangeMessage(0, store::kPriceCeiling, currency));
    // A sale price above the owner's price is accepted at once, while equal prices fall through to
    // the rules below.
    if (store::roundMoney(consignorPrice) < store::roundMoney(salePrice))
        return std::nullopt;
    // While the owner is unpaid, the sale price must be above the owner's price.
    if (editable)
        return refusal(Reason::SaleNotAbove,
                       QStringLiteral("Продажната цена трябва да е по-голяма от изкупната!"));
    // Once the owner is paid, a sale price not above the owner's price needs confirmation. The
    // caller asks the user and calls again with belowConfirmed set.
    if (!belowConfirmed)
        // Two blanks before "е", as the question has always read.
        return refusal(Reason::NeedsConfirmation,
                       QStringLiteral("Продажната цена  е по-малка от изкупната!\nЖелаете ли да "
                                      "продължите?"));
    return std::nullopt;
}

std::optional<Refusal> changePrices(store::Database& db, const PriceChange& change) {
    store::Transaction tx(db);
    const std::optional<Article> article = loadArticle(db, change.article);
    if (auto problem = unsoldAndThere(article)) {
        // Any state other than a missing article gets the single message about sold or given-back
        // articles.
        if (problem->reason != Reason::Gone)
            problem->text = QStringLiteral("Уредът %1 е продаден или върнат на собственика. "
                                           "Цените му не могат да се променят.")
                                .arg(quoted(article->article));
        return problem;
    }
    // Once the owner is paid, their price may be sent again unchanged, but any other value is
    // refused.
    if (change.consignorPrice && article->paid &&
        store::roundMoney(*change.consignorPrice) != store::roundMoney(article->consignorPrice))
        return refusal(Reason::AlreadyPaid,
                       QStringLiteral("Собственикът на уреда %1 вече е изплатен. Цената за "
                                      "собственика не може да се променя.")
                           .arg(quoted(article->article)));
    const bool editable = !article->paid;
    // A paid owner's stored price is the one used in the checks and written back.
    const double consignor =
        editable && change.consignorPrice ? *change.consignorPrice : article->consignorPrice;
    if (auto problem = checkPrices(consignor, editable, change.salePrice, change.belowConfirmed,
                                   store::nationalCurrency(db)))
        return problem;
    // Both prices are written rounded, even if only one of them changed.
    db.exec(QStringLiteral("UPDATE sndhand SET dlvPrice = :dlv, salePrice = :sale WHERE id = :id"),
            {{QStringLiteral("dlv"), store::roundMoney(consignor)},
             {QStringLiteral("sale"), store::roundMoney(change.salePrice)},
             {QStringLiteral("id"), change.article}});
    tx.commit();
    return std::nullopt;
}

// Corrections -------------------------------------------------------------------------------

std::optional<Refusal> correctArticleText(store::Database& db, qint64 id, ArticleText which,
                                          QString text) {
    struct Rule {
        const char* column;
        int length;
        bool required;
        bool ofSale; // a text of the sale, kept only while the article is sold
    };
    // Rows are indexed by int(which), so their order must follow ArticleText.
    static const Rule rules[] = {
        {"art", kTextLength, true, false},        {"ArtNote", kTextLength, false, false},
        {"DlvNames", kNameLength, true, false},   {"dlvAdres", kTextLength, true, false},
        {"dlvLK", kIdCardLength, true, false},    {"dlvEGN", kPersonalNoLength, true, false},
        {"clientAdres", kTextLength, true, true}, {"clientInfo", kTextLength, false, true},
        {"saleInfo", kTextLength, false, true},
    };
    const Rule& rule = rules[int(which)];
    text = text.trimmed();
    // The same checks as when the text was first typed.
    std::optional<Refusal> problem;
    // The article text goes through checkLine, so it obeys the same rule as at intake; its refusal
    // is the one returned.
    if (which == ArticleText::Article) {
        IntakeLine line{text, {}, 1, 2};
        problem = checkLine(line, store::nationalCurrency(db));
    } else if (which >= ArticleText::ConsignorName && which <= ArticleText::PersonalNo) {
        // The text replaces one field of a consignor whose other fields pass checkConsignor. The
        // pointer array must follow ArticleText's order from ConsignorName to PersonalNo.
        Consignor consignor{QStringLiteral("-"), QStringLiteral("-"), QString(kIdCardLength, u'0'),
                            QString(kPersonalNoLength, u'0')};
        QString* field[] = {&consignor.name, &consignor.address, &consignor.idCard,
                            &consignor.personalNo};
        *field[int(which) - int(ArticleText::ConsignorName)] = text;
        problem = checkConsignor(consignor);
    } else if (which == ArticleText::BuyerAddress && text.isEmpty()) {
        problem = refusal(Reason::NoBuyerAddress, QStringLiteral("Въведете адреса на купувача"));
    }
    if (problem)
        return problem;
    // Text that passed the checks is cut to the column length before it is stored.
    if (text.size() > rule.length)
        text.truncate(rule.length);

    store::Transaction tx(db);
    const std::optional<Article> article = loadArticle(db, id);
    if (!article)
        return refusal(Reason::Gone, QStringLiteral("Уредът не е намерен. Обновете списъка."));
    // Sale texts can be corrected only while the article is sold and not given back.
    if (rule.ofSale && (!article->sold || article->givenBack()))
        return refusal(Reason::NotSold,
                       QStringLiteral("Уредът %1 не е продаден.").arg(quoted(article->article)));
    // The column name comes from the fixed rules table, never from the caller. An empty optional
    // text is stored as NULL.
    db.exec(
        QStringLiteral("UPDATE sndhand SET %1 = :text WHERE id = :id")
            .arg(QLatin1String(rule.column)),
        {{QStringLiteral("text"), text.isEmpty() && !rule.required ? QVariant() : QVariant(text)},
         {QStringLiteral("id"), id}});
    tx.commit();
    return std::nullopt;
}

} // namespace secondhand
