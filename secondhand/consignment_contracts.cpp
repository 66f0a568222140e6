/*
 * Builds the field values that fill the consignment contract and the sale contract templates from
 * the second-hand register, plus the texts shown when a template file or the contract's articles
 * are missing. Both builders read every sndhand row under a contract number through linesWhere,
 * each row tagged with the currency of its intake date. contractCurrency picks one currency for
 * the whole contract, and each article's price is converted to it at the fixed rate before
 * summing. Amounts pass through contractAmount, so the blanks inside them do not break. The sale
 * contract takes its buyer and discount from its sndSales row, or from the articles and the
 * discount expense when no such row exists.
 */
#include "secondhand/consignment_contracts.h"

#include "invoicing/amount_in_words.h"
#include "secondhand/consignment.h"
#include "shell/own_data.h"
#include "store/currency.h"
#include "store/database.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "store/sql_values.h"

#include <QDate>
#include <QSqlQuery>
#include <algorithm>

namespace secondhand {

namespace {

// Day, month and four-digit year; an invalid QDate gives an empty string.
QString dateText(const QDate& date) {
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

// One sndhand row as the two contracts print it. currency comes from the last query column, worked
// out from the row's intake date; leva is only the default before a row is read.
struct Line {
    QString article;
    QString note;
    double consignorPrice = 0;
    double salePrice = 0;
    bool sold = false;
    bool givenBack = false;
    QDate dateGet;
    QDate dateSale;
    QString saleInfo;
    QString names;
    QString address;
    QString idCard;
    QString personalNo;
    QString buyerName;
    QString buyerAddress;
    QString buyerInfo;
    int currency = store::kLeva;
};

// column is spliced into the SQL text, so only a column name written in this file (DogNo or
// saleDog) may be passed; the number itself is bound. ORDER BY id makes the numbering of printed
// lines follow the order the rows were stored in.
QList<Line> linesWhere(store::Database& db, const QString& column, qint64 number) {
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT art, ArtNote, dlvPrice, salePrice, saled, "
                               "dateGet, dateSale, saleInfo, DlvNames, dlvAdres, dlvLK, "
                               "dlvEGN, clientNames, clientAdres, clientInfo, %2 "
                               "FROM sndhand WHERE %1 = :n ORDER BY id")
                    .arg(column, store::rowCurrencySql(store::euroSince(db), store::kNationalMark,
                                                       QStringLiteral("dateGet"))),
                {{QStringLiteral("n"), number}});
    QList<Line> lines;
    while (q.next()) {
        Line l;
        l.article = q.value(0).toString();
        l.note = q.value(1).toString();
        l.consignorPrice = store::amountFromDb(q.value(2));
        l.salePrice = store::amountFromDb(q.value(3));
        l.sold = store::boolFromDb(q.value(4));
        l.dateGet = store::dateFromDb(q.value(5));
        l.dateSale = store::dateFromDb(q.value(6));
        l.saleInfo = q.value(7).toString();
        l.names = q.value(8).toString();
        l.address = q.value(9).toString();
        l.idCard = q.value(10).toString();
        l.personalNo = q.value(11).toString();
        l.buyerName = q.value(12).toString();
        l.buyerAddress = q.value(13).toString();
        l.buyerInfo = q.value(14).toString();
        l.currency = q.value(15).toInt();
        // An article given back is stored as sold to the givenBackText buyer, so the flag needs
        // both the sold state and that exact name.
        l.givenBack = l.sold && l.buyerName == givenBackText();
        lines << l;
    }
    return lines;
}

// An empty note adds nothing, so a line never shows an empty field followed by "; ".
QString withNote(const QString& note) {
    return note.isEmpty() ? QString() : note + QStringLiteral("; ");
}

// The currency of a contract's sums: that of its articles, or the euro when some were paid out in
// leva before the changeover and the others converted by it.
int contractCurrency(const QList<Line>& lines) {
    // Uses lines.first(), so the list must not be empty; both callers return earlier on an empty
    // list. For example, two articles in leva and one in euro give euro, while three in leva give
    // leva.
    const bool mixed = std::any_of(lines.cbegin(), lines.cend(), [&](const Line& l) {
        return l.currency != lines.first().currency;
    });
    return mixed ? store::kEur : lines.first().currency;
}

} // namespace

// levaBeside is handed to amountWithCurrency unchanged; only the blanks of its result are
// replaced.
QString contractAmount(double amount, int currency, bool levaBeside) {
    // Non-breaking blanks: an amount is never split over two lines of a contract.
    QString text = store::amountWithCurrency(amount, currency, levaBeside);
    text.replace(QLatin1Char(' '), QChar::Nbsp);
    return text;
}

std::optional<shell::TemplateValues> consignmentContractValues(store::Database& db, qint64 contract,
                                                               const QString& userName,
                                                               bool levaBeside) {
    // No row under the number gives nullopt, which keeps contractCurrency and lines.first() from
    // ever seeing an empty list.
    const QList<Line> lines = linesWhere(db, QStringLiteral("DogNo"), contract);
    if (lines.isEmpty())
        return std::nullopt;
    const shell::OwnData own = shell::loadOwnData(db);
    const int currency = contractCurrency(lines);
    QStringList sets;
    double sumSale = 0;
    double sumGet = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        // Each article in its own currency, as it stands in the books.
        sets << QStringLiteral("%1. ").arg(i + 1) + l.article + QStringLiteral("; ") +
                    withNote(l.note) + QStringLiteral("изк.цена: ") +
                    contractAmount(l.consignorPrice, l.currency) + QStringLiteral("; прод.цена: ") +
                    contractAmount(l.salePrice, l.currency);
        // Converted before adding and rounded only once after the loop. Rounding each article
        // separately could shift a mixed contract's total by a cent per article.
        sumSale += store::atFixedRate(l.salePrice, l.currency, currency);
        sumGet += store::atFixedRate(l.consignorPrice, l.currency, currency);
    }
    sumSale = store::roundMoney(sumSale);
    sumGet = store::roundMoney(sumGet);
    // The contract date and the consignor's name, address and documents are read from the first
    // row by id only.
    const Line& first = lines.first();
    return shell::TemplateValues{
        {QStringLiteral("FirmName"), own.name},
        {QStringLiteral("FirmData"), own.address + QStringLiteral(", МОЛ: ") + own.representative +
                                         QStringLiteral(", Булстат: ") + own.bulstat +
                                         QStringLiteral(", номер по НДР: ") + own.taxNumber},
        {QStringLiteral("ServName"), own.serviceName},
        {QStringLiteral("ServAddress"), own.serviceAddress},
        {QStringLiteral("DogNo"), QString::number(contract)},
        {QStringLiteral("dogDate"), dateText(first.dateGet)},
        {QStringLiteral("SalorName"), first.names},
        {QStringLiteral("SalorAddress"), first.address},
        {QStringLiteral("SalorLK"), first.idCard},
        {QStringLiteral("SalorEGN"), first.personalNo},
        {QStringLiteral("sets"), sets.join(QStringLiteral("\r\n\t"))},
        {QStringLiteral("sumSale"), contractAmount(sumSale, currency, levaBeside)},
        {QStringLiteral("sumGet"), contractAmount(sumGet, currency, levaBeside)},
        {QStringLiteral("txtSale"), invoicing::amountInWordsTruncated(sumSale, currency)},
        {QStringLiteral("txtGet"), invoicing::amountInWordsTruncated(sumGet, currency)},
        {QStringLiteral("username"), userName},
    };
}

std::optional<shell::TemplateValues> saleContractValues(store::Database& db, qint64 saleContract,
                                                        const QString& userName, bool levaBeside) {
    // Every article that carries this sale contract number is listed, including those no longer
    // sold or given back, which are marked as cancelled below.
    const QList<Line> lines = linesWhere(db, QStringLiteral("saleDog"), saleContract);
    if (lines.isEmpty())
        return std::nullopt;
    const shell::OwnData own = shell::loadOwnData(db);
    const std::optional<QDate> euroSince = store::euroSince(db);
    const int currency = contractCurrency(lines);

    QStringList units;
    double price = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        QString unit = QStringLiteral("%1. ").arg(i + 1) + l.article + QStringLiteral("; ") +
                       withNote(l.note) + QStringLiteral("цена: ") +
                       contractAmount(l.salePrice, l.currency);
        if (!l.sold || l.givenBack)
            unit += QStringLiteral("(анулирана продажба)");
        units << unit;
        // Cancelled lines still count here, so price is what the whole contract was made for, not
        // what remains sold.
        price += store::atFixedRate(l.salePrice, l.currency, currency);
    }
    price = store::roundMoney(price);

    // The sale's own row keeps the buyer, the note and the discount after a cancellation
    // emptied them on the articles; sales stored before it existed are read from the articles
    // and the discount expense noted with the contract.
    QDate date;
    QString buyerName, buyerAddress, buyerInfo, more;
    double discount = 0;
    int discountCurrency = currency;
    // Yields the SQL for a row's currency by the given date column, so the sale's or the expense's
    // discount can be converted into the contract currency afterwards.
    const auto currencyOfDate = [&](const char* column) {
        return store::rowCurrencySql(euroSince, store::kNationalMark, QLatin1String(column));
    };
    QSqlQuery sale = db.exec(QStringLiteral("SELECT Data, clientNames, clientAdres, clientInfo, "
                                            "saleInfo, discount, %1 FROM sndSales "
                                            "WHERE saleDog = :n")
                                 .arg(currencyOfDate("Data")),
                             {{QStringLiteral("n"), saleContract}});
    // With a sale row, everything printed about the buyer, the note, the date and the discount
    // comes from it and not from the articles.
    if (sale.next()) {
        date = store::dateFromDb(sale.value(0));
        buyerName = sale.value(1).toString();
        buyerAddress = sale.value(2).toString();
        buyerInfo = sale.value(3).toString();
        more = sale.value(4).toString();
        discount = store::amountFromDb(sale.value(5));
        discountCurrency = sale.value(6).toInt();
    } else {
        // A cancelled line lost its buyer: the lines still sold tell who bought.
        QList<Line> sold;
        for (const Line& l : lines) {
            if (l.sold && !l.givenBack)
                sold << l;
        }
        // If no line is still sold, the buyer, date and note are read from all lines instead. The
        // date comes from the first line and the note from the last.
        const QList<Line>& told = sold.isEmpty() ? lines : sold;
        buyerName = told.first().buyerName;
        buyerAddress = told.first().buyerAddress;
        buyerInfo = told.first().buyerInfo;
        more = told.last().saleInfo;
        date = told.first().dateSale;
        // The discount expense is found by its exact note. Only the first one by id is read, and
        // with none the discount stays 0 in the contract currency.
        QSqlQuery expense =
            db.exec(QStringLiteral("SELECT Suma, %1 FROM expenses WHERE Notes = :note ORDER BY id")
                        .arg(currencyOfDate("Data")),
                    {{QStringLiteral("note"), discountNote(saleContract)}});
        if (expense.next()) {
            discount = store::amountFromDb(expense.value(0));
            discountCurrency = expense.value(1).toInt();
        }
    }
    // A sale made on the changeover's day before it ran kept its discount in leva.
    discount = store::atFixedRate(discount, discountCurrency, currency);

    return shell::TemplateValues{
        {QStringLiteral("date"), dateText(date)},
        {QStringLiteral("firmname"), own.name},
        {QStringLiteral("firmaddress"), own.address},
        {QStringLiteral("mol"), own.representative},
        {QStringLiteral("ndr"), own.taxNumber},
        {QStringLiteral("bulstat"), own.bulstat},
        {QStringLiteral("shop"), own.serviceName + QStringLiteral("; ") + own.serviceAddress},
        {QStringLiteral("clientname"), buyerName},
        {QStringLiteral("clientaddress"), buyerAddress},
        {QStringLiteral("clientinfo"), buyerInfo},
        {QStringLiteral("units"), units.join(QStringLiteral("\r\n\t\t"))},
        {QStringLiteral("more"), more},
        {QStringLiteral("price"), contractAmount(price, currency, levaBeside)},
        {QStringLiteral("pricetext"), invoicing::amountInWordsTruncated(price, currency)},
        {QStringLiteral("reduction"), contractAmount(discount, currency, levaBeside)},
        {QStringLiteral("suma"),
         contractAmount(store::roundMoney(price - discount), currency, levaBeside)},
        {QStringLiteral("dogNo"), QString::number(saleContract)},
        {QStringLiteral("username"), userName},
    };
}

// The user reads this when the consignment contract template file cannot be found.
QString missingConsignmentTemplateText() {
    return QStringLiteral("Не е намерен файлът с консигнационния договор!");
}

QString missingSaleTemplateText() {
    return QStringLiteral("Не е намерен RTF-файла с договора за продажба.");
}

// The user reads this for a consignment contract number that has no rows in the register.
QString noContractArticlesText(qint64 contract) {
    return QStringLiteral("Няма уреди по консигнационен договор № %1.").arg(contract);
}

// The sale counterpart, for a sale contract number that no article carries.
QString noSaleArticlesText(qint64 saleContract) {
    return QStringLiteral("Няма уреди по договор за продажба № %1.").arg(saleContract);
}

} // namespace secondhand
