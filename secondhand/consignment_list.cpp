/*
 * Reads the consignment register from the sndhand table: one article in full, the rows of each of
 * the six views, and the rows a search finds. Views and searches both select the same eleven list
 * columns and append a WHERE clause with named binds, ordered by id. Views build their clause
 * through conditionOf and periodOf, and searches build theirs in searchRows. The caption and
 * condition-text helpers turn the same view or search into the texts shown above the list and in
 * the query panel.
 */
#include "secondhand/consignment_list.h"

#include "store/database.h"
#include "store/list_query.h"
#include "store/national_currency.h"
#include "store/sql_helpers.h"
#include "store/sql_values.h"
#include "store/text_search.h"

#include <algorithm>

namespace secondhand {

namespace {

// The eleven columns follow ListColumn and listHeaders in the same order, and the grid model reads
// them by that index. A column added here must be added at the same place there.
const QString kListColumns =
    QStringLiteral("SELECT id, DogNo, art, dateGet, dlvPrice, payed, datePay, salePrice, saled, "
                   "dateSale, saleDog FROM sndhand");

// Day and month with leading zeros and a four-digit year, as a caption prints a period.
QString dateText(const QDate& date) {
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

// The columns behind the search fields, by list index.
const char* const kSearchColumns[kSearchFieldCount] = {
    "art", "ArtNote", "DogNo", "saleDog", "DlvNames", "DlvEGN", "ClientNames", "ClientInfo"};

// A WHERE clause together with the values of its named placeholders, passed on to
// store::listQuery.
struct Condition {
    QString where;
    store::Binds binds;
};

// Dates may carry a time of day (older rows, another engine): a day ends before the next begins.
Condition periodOf(const char* column, const store::Period& period, const QString& extra = {}) {
    // The end of the period is bound as the next day and compared with "<". Example: a period
    // ending on the 31st binds :after to the 1st of the next month, so a row stamped on the 31st
    // at 18:00 is still inside, which "<= :to" would miss.
    const QString c = QString::fromLatin1(column);
    Condition condition{
        QStringLiteral("%1 >= :from AND %1 < :after").arg(c),
        {{QStringLiteral("from"), period.from}, {QStringLiteral("after"), period.to.addDays(1)}}};
    // A view's own flag test goes in front of the date range, joined with AND.
    if (!extra.isEmpty())
        condition.where = extra + QStringLiteral(" AND ") + condition.where;
    return condition;
}

// The stock and unpaid views test flags only, while the three dated views add the period of their
// own date column. The flags are bound as booleans, like the dates.
Condition conditionOf(View view, const store::Period& period) {
    const QVariant yes = true;
    const QVariant no = false;
    switch (view) {
    case View::InStock:
        return {QStringLiteral("saled = :no"), {{QStringLiteral("no"), no}}};
    case View::TakenIn:
        return periodOf("dateGet", period);
    case View::SoldIn: {
        // periodOf binds only :from and :after, so the flag's placeholder is added here.
        Condition c = periodOf("dateSale", period, QStringLiteral("saled = :yes"));
        c.binds.insert(QStringLiteral("yes"), yes);
        return c;
    }
    case View::SoldUnpaid:
        return {QStringLiteral("saled = :yes AND payed = :no"),
                {{QStringLiteral("yes"), yes}, {QStringLiteral("no"), no}}};
    case View::PaidIn: {
        Condition c = periodOf("datePay", period, QStringLiteral("payed = :yes"));
        c.binds.insert(QStringLiteral("yes"), yes);
        return c;
    }
    case View::Unpaid:
        return {QStringLiteral("payed = :no"), {{QStringLiteral("no"), no}}};
    }
    // An enum value outside the switch yields a condition that selects no row.
    return {QStringLiteral("1 = 0"), {}};
}

// Looks a column up by name; a NULL value comes back as an empty string.
QString text(const QSqlQuery& q, const char* column) {
    return q.value(QString::fromLatin1(column)).toString();
}

} // namespace

// A given-back article is stored as sold with the buyer's name set to givenBackText(), so both
// tests must hold.
bool Article::givenBack() const {
    return sold && buyer.name == givenBackText();
}

// Reads every column of the row plus priceCurrency, which store::rowCurrencySql computes in SQL
// from euroSince, the national mark and dateGet. Returns none when no row has that id.
std::optional<Article> loadArticle(store::Database& db, qint64 id) {
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT *, %1 AS priceCurrency FROM sndhand WHERE id = :id")
                    .arg(store::rowCurrencySql(store::euroSince(db), store::kNationalMark,
                                               QStringLiteral("dateGet"))),
                {{QStringLiteral("id"), id}});
    if (!q.next())
        return std::nullopt;
    Article a;
    a.id = id;
    a.contract = q.value(QStringLiteral("DogNo")).toLongLong();
    a.consignor = {text(q, "DlvNames"), text(q, "dlvAdres"), text(q, "dlvLK"), text(q, "dlvEGN")};
    a.consignorInfo = text(q, "dlvInfo");
    a.article = text(q, "art");
    a.note = text(q, "ArtNote");
    a.serial = text(q, "Serial");
    a.dateGet = store::dateFromDb(q.value(QStringLiteral("dateGet")));
    a.consignorPrice = store::amountFromDb(q.value(QStringLiteral("dlvPrice")));
    a.salePrice = store::amountFromDb(q.value(QStringLiteral("salePrice")));
    a.priceCurrency = q.value(QStringLiteral("priceCurrency")).toInt();
    a.sold = store::boolFromDb(q.value(QStringLiteral("saled")));
    a.dateSale = store::dateFromDb(q.value(QStringLiteral("dateSale")));
    // A sale contract stored as NULL or as 0 both leave saleContract empty, which keeps the
    // sale-contract print command switched off in the window.
    const QVariant saleDog = q.value(QStringLiteral("saleDog"));
    if (!saleDog.isNull() && saleDog.toLongLong() != 0)
        a.saleContract = saleDog.toLongLong();
    a.saleInfo = text(q, "saleInfo");
    a.buyer = {text(q, "clientNames"), text(q, "clientAdres"), text(q, "clientInfo")};
    a.paid = store::boolFromDb(q.value(QStringLiteral("payed")));
    a.datePay = store::dateFromDb(q.value(QStringLiteral("datePay")));
    return a;
}

// The texts follow the View order, which is also the order of the view selector's items.
QString viewText(View view) {
    switch (view) {
    case View::InStock:
        return QStringLiteral("Непродадени уреди");
    case View::TakenIn:
        return QStringLiteral("Приети уреди");
    case View::SoldIn:
        return QStringLiteral("Продадени уреди");
    case View::SoldUnpaid:
        return QStringLiteral("Продадени, неизплатени на собственика");
    case View::PaidIn:
        return QStringLiteral("Изплатени на собственика");
    case View::Unpaid:
        return QStringLiteral("Неизплатени на собственика");
    }
    return {};
}

// These are exactly the three views whose condition in conditionOf is limited by a date column.
bool viewHasPeriod(View view) {
    return view == View::TakenIn || view == View::SoldIn || view == View::PaidIn;
}

// One header per ListColumn, in that order; the window's column menu also takes its names from
// here.
QStringList listHeaders() {
    return {QStringLiteral("№"),
            QStringLiteral("Договор №"),
            QStringLiteral("Уред"),
            QStringLiteral("Приет на"),
            QStringLiteral("Цена за собственика"),
            QStringLiteral("Изплатен"),
            QStringLiteral("Изплатен на"),
            QStringLiteral("Продажна цена"),
            QStringLiteral("Продаден"),
            QStringLiteral("Продаден на"),
            QStringLiteral("Продажба №")};
}

// The period goes to conditionOf for every view, but only the dated views use it.
QSqlQuery articleRows(store::Database& db, View view, const store::Period& period) {
    const Condition c = conditionOf(view, period);
    return store::listQuery(
        db, kListColumns + QStringLiteral(" WHERE ") + c.where + QStringLiteral(" ORDER BY id"),
        c.binds);
}

// The period is added only for the dated views, so the unsold list's caption carries no dates.
QString viewCaption(const QString& serviceName, View view, const store::Period& period) {
    QString caption = serviceName + QStringLiteral(" - ") + viewText(view);
    if (viewHasPeriod(view))
        caption += QStringLiteral(" за периода ") + dateText(period.from) + QStringLiteral(" - ") +
                   dateText(period.to);
    return caption;
}

QString searchFieldText(SearchField field) {
    switch (field) {
    case SearchField::Article:
        return QStringLiteral("Уред");
    case SearchField::Note:
        return QStringLiteral("Описание");
    case SearchField::Contract:
        return QStringLiteral("Договор №");
    case SearchField::SaleContract:
        return QStringLiteral("Договор за продажба №");
    case SearchField::Consignor:
        return QStringLiteral("Собственик");
    case SearchField::PersonalNo:
        return QStringLiteral("ЕГН на собственика");
    case SearchField::Buyer:
        return QStringLiteral("Купувач");
    case SearchField::BuyerInfo:
        return QStringLiteral("Данни за купувача");
    }
    return {};
}

bool isNumberField(SearchField field) {
    return field == SearchField::Contract || field == SearchField::SaleContract;
}

QString matchText(Match match) {
    return match == Match::BeginsWith ? QStringLiteral("Започва с") : QStringLiteral("Съдържа");
}

// A number field needs a trimmed text of digits only that fits in a qint64. Example: " 12 "
// matches DogNo 12 exactly, while "12a", "-3", an overlong number or an empty text all give a "1 =
// 0" query, which is an empty list with the usual columns.
QSqlQuery searchRows(store::Database& db, const Search& search) {
    // kSearchColumns is indexed by the SearchField value, so its eight names must follow that
    // enum's order.
    const QString column = QString::fromLatin1(kSearchColumns[int(search.field)]);
    const QString text = search.text.trimmed();
    if (isNumberField(search.field)) {
        bool ok = !text.isEmpty() &&
                  std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
        const qint64 number = ok ? text.toLongLong(&ok) : 0;
        if (!ok)
            return store::listQuery(db, kListColumns + QStringLiteral(" WHERE 1 = 0"));
        return store::listQuery(
            db, kListColumns + QStringLiteral(" WHERE %1 = :n ORDER BY id").arg(column),
            {{QStringLiteral("n"), number}});
    }
    if (text.isEmpty())
        return store::listQuery(db, kListColumns + QStringLiteral(" WHERE 1 = 0"));
    // The pattern helpers turn the text into a LIKE pattern matching anywhere or only at the
    // start, and the dialect's LIKE ignores letter case.
    const QString pattern = search.match == Match::Contains ? store::containsPattern(text)
                                                            : store::beginsWithPattern(text);
    store::Binds binds{{QStringLiteral("p"), pattern}};
    QString where = db.dialect().caseInsensitiveLike(column, QStringLiteral(":p"));
    // The articles' text index looks the text up first.
    if (const auto narrowed =
            store::textIndexCondition(db, QStringLiteral("sndhand"), {{{column}, pattern}}, binds))
        where = *narrowed + QStringLiteral(" AND ") + where;
    return store::listQuery(
        db, kListColumns + QStringLiteral(" WHERE ") + where + QStringLiteral(" ORDER BY id"),
        binds);
}

// The text is trimmed just as searchRows trims it, so the caption shows what was really looked
// for.
QString searchCaption(const QString& serviceName, const Search& search) {
    // A number is matched exactly, whatever the (disabled) match list shows.
    const QString match = isNumberField(search.field)
                              ? QString()
                              : QLatin1Char(' ') + matchText(search.match).toLower();
    return serviceName + QStringLiteral(" - ") + searchFieldText(search.field) + match +
           QStringLiteral(" \"") + search.text.trimmed() + QLatin1Char('"');
}

// For display only, with "*" as the wildcard; searchRows builds the condition that runs. Example:
// BeginsWith on the owner field with "abc" reads "DlvNames like 'abc*'".
QString searchConditionText(const Search& search) {
    const QString column = QString::fromLatin1(kSearchColumns[int(search.field)]);
    const QString text = search.text.trimmed();
    if (isNumberField(search.field))
        return column + QStringLiteral(" = ") + text;
    return column + QStringLiteral(" like '") +
           (search.match == Match::Contains ? QStringLiteral("*") : QString()) + text +
           QStringLiteral("*'");
}

} // namespace secondhand
