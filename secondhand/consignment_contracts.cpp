#include "secondhand/consignment_contracts.h"

#include "invoicing/amount_in_words.h"
#include "secondhand/consignment.h"
#include "shell/own_data.h"
#include "store/database.h"
#include "store/money.h"
#include "store/sql_values.h"

#include <QDate>
#include <QSqlQuery>

namespace secondhand {

namespace {

QString dateText(const QDate& date) {
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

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
};

QList<Line> linesWhere(store::Database& db, const QString& column, qint64 number) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT art, ArtNote, dlvPrice, salePrice, saled, "
                                         "dateGet, dateSale, saleInfo, DlvNames, dlvAdres, dlvLK, "
                                         "dlvEGN, clientNames, clientAdres, clientInfo "
                                         "FROM sndhand WHERE %1 = :n ORDER BY id")
                              .arg(column),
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
        l.givenBack = l.sold && l.buyerName == givenBackText();
        lines << l;
    }
    return lines;
}

QString withNote(const QString& note) {
    return note.isEmpty() ? QString() : note + QStringLiteral("; ");
}

} // namespace

QString contractAmount(double amount) {
    // Non-breaking blanks: an amount is never split over two lines of a contract.
    QString text = store::formatMoney(amount) + QStringLiteral(" лв.");
    text.replace(QLatin1Char(' '), QChar::Nbsp);
    return text;
}

std::optional<shell::TemplateValues> consignmentContractValues(store::Database& db, qint64 contract,
                                                               const QString& userName) {
    const QList<Line> lines = linesWhere(db, QStringLiteral("DogNo"), contract);
    if (lines.isEmpty())
        return std::nullopt;
    const shell::OwnData own = shell::loadOwnData(db);
    QStringList sets;
    double sumSale = 0;
    double sumGet = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        sets << QStringLiteral("%1. ").arg(i + 1) + l.article + QStringLiteral("; ") +
                    withNote(l.note) + QStringLiteral("изк.цена: ") +
                    contractAmount(l.consignorPrice) + QStringLiteral("; прод.цена: ") +
                    contractAmount(l.salePrice);
        sumSale += l.salePrice;
        sumGet += l.consignorPrice;
    }
    sumSale = store::roundMoney(sumSale);
    sumGet = store::roundMoney(sumGet);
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
        {QStringLiteral("sumSale"), contractAmount(sumSale)},
        {QStringLiteral("sumGet"), contractAmount(sumGet)},
        {QStringLiteral("txtSale"), invoicing::amountInWordsTruncated(sumSale)},
        {QStringLiteral("txtGet"), invoicing::amountInWordsTruncated(sumGet)},
        {QStringLiteral("username"), userName},
    };
}

std::optional<shell::TemplateValues> saleContractValues(store::Database& db, qint64 saleContract,
                                                        const QString& userName) {
    const QList<Line> lines = linesWhere(db, QStringLiteral("saleDog"), saleContract);
    if (lines.isEmpty())
        return std::nullopt;
    const shell::OwnData own = shell::loadOwnData(db);

    QStringList units;
    double price = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        QString unit = QStringLiteral("%1. ").arg(i + 1) + l.article + QStringLiteral("; ") +
                       withNote(l.note) + QStringLiteral("цена: ") + contractAmount(l.salePrice);
        if (!l.sold || l.givenBack)
            unit += QStringLiteral("(анулирана продажба)");
        units << unit;
        price += l.salePrice;
    }
    price = store::roundMoney(price);

    // The sale's own row keeps the buyer, the note and the discount after a cancellation
    // emptied them on the articles; sales stored before it existed are read from the articles
    // and the discount expense noted with the contract.
    QDate date;
    QString buyerName, buyerAddress, buyerInfo, more;
    double discount = 0;
    QSqlQuery sale = db.exec(QStringLiteral("SELECT Data, clientNames, clientAdres, clientInfo, "
                                            "saleInfo, discount FROM sndSales WHERE saleDog = :n"),
                             {{QStringLiteral("n"), saleContract}});
    if (sale.next()) {
        date = store::dateFromDb(sale.value(0));
        buyerName = sale.value(1).toString();
        buyerAddress = sale.value(2).toString();
        buyerInfo = sale.value(3).toString();
        more = sale.value(4).toString();
        discount = store::amountFromDb(sale.value(5));
    } else {
        // A cancelled line lost its buyer: the lines still sold tell who bought.
        QList<Line> sold;
        for (const Line& l : lines) {
            if (l.sold && !l.givenBack)
                sold << l;
        }
        const QList<Line>& told = sold.isEmpty() ? lines : sold;
        buyerName = told.first().buyerName;
        buyerAddress = told.first().buyerAddress;
        buyerInfo = told.first().buyerInfo;
        more = told.last().saleInfo;
        date = told.first().dateSale;
        discount = store::amountFromDb(
            db.scalar(QStringLiteral("SELECT Suma FROM expenses WHERE Notes = :note ORDER BY id"),
                      {{QStringLiteral("note"), discountNote(saleContract)}}));
    }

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
        {QStringLiteral("price"), contractAmount(price)},
        {QStringLiteral("pricetext"), invoicing::amountInWordsTruncated(price)},
        {QStringLiteral("reduction"), contractAmount(discount)},
        {QStringLiteral("suma"), contractAmount(store::roundMoney(price - discount))},
        {QStringLiteral("dogNo"), QString::number(saleContract)},
        {QStringLiteral("username"), userName},
    };
}

QString missingConsignmentTemplateText() {
    return QStringLiteral("Не е намерен файлът с консигнационния договор!");
}

QString missingSaleTemplateText() {
    return QStringLiteral("Не е намерен RTF-файла с договора за продажба.");
}

QString noContractArticlesText(qint64 contract) {
    return QStringLiteral("Няма уреди по консигнационен договор № %1.").arg(contract);
}

QString noSaleArticlesText(qint64 saleContract) {
    return QStringLiteral("Няма уреди по договор за продажба № %1.").arg(saleContract);
}

} // namespace secondhand
