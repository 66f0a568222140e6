#pragma once

#include "secondhand/consignment.h"
#include "store/period.h"

#include <QDate>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <optional>

namespace store {
class Database;
}

// Reading the consignment register: one article, the six views, the search.
namespace secondhand {

struct Article {
    qint64 id = 0;
    qint64 contract = 0; // DogNo
    Consignor consignor;
    QString consignorInfo;
    QString article;
    QString note;
    QString serial;
    QDate dateGet;
    double consignorPrice = 0;
    double salePrice = 0;
    // The currency of both prices: the changeover converted the articles not yet paid out.
    int priceCurrency = 0;
    bool sold = false;
    QDate dateSale;
    std::optional<qint64> saleContract;
    QString saleInfo;
    Buyer buyer;
    bool paid = false;
    QDate datePay;

    // Sold to nobody: handed back to the owner.
    bool givenBack() const;
};

std::optional<Article> loadArticle(store::Database& db, qint64 id);

// The views of the register, in the order of its list.
enum class View { InStock, TakenIn, SoldIn, SoldUnpaid, PaidIn, Unpaid };
inline constexpr int kViewCount = 6;
QString viewText(View view);
// The views that take a period.
bool viewHasPeriod(View view);

// The columns of the register's list.
enum ListColumn {
    ColId,
    ColContract,
    ColArticle,
    ColDateGet,
    ColConsignorPrice,
    ColPaid,
    ColDatePay,
    ColSalePrice,
    ColSold,
    ColDateSale,
    ColSaleContract,
    ColCount,
};
QStringList listHeaders();

// The articles of a view, by id; the period matters only to the views that take one.
QSqlQuery articleRows(store::Database& db, View view, const store::Period& period);

// The register's caption: "<service> - <view>[ за периода dd.MM.yyyy - dd.MM.yyyy]".
QString viewCaption(const QString& serviceName, View view, const store::Period& period);

// The search: by list index, the fields art, ArtNote, DogNo, saleDog, DlvNames, DlvEGN,
// ClientNames, ClientInfo. The two numbers are matched exactly, the texts from their beginning
// or anywhere (a "*" typed stands for anything), letter case aside.
enum class SearchField {
    Article,
    Note,
    Contract,
    SaleContract,
    Consignor,
    PersonalNo,
    Buyer,
    BuyerInfo
};
inline constexpr int kSearchFieldCount = 8;
QString searchFieldText(SearchField field);
bool isNumberField(SearchField field);
enum class Match { BeginsWith, Contains };
QString matchText(Match match);

struct Search {
    SearchField field = SearchField::Article;
    Match match = Match::Contains;
    QString text; // trimmed; a number field takes digits only
};

// The articles found, by id; none for an empty text or a number field holding anything but
// digits.
QSqlQuery searchRows(store::Database& db, const Search& search);
// "<service> - Уред съдържа "text""
QString searchCaption(const QString& serviceName, const Search& search);
// The search as a condition a person reads ("art like '*text*'", "DogNo = 12").
QString searchConditionText(const Search& search);

} // namespace secondhand
