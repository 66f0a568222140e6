#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace store {
class Database;
}

// Second-hand articles the workshop sells on consignment: taken in from their owners under a
// consignment contract, sold to buyers under sale contracts, paid out to the owners, given
// back, repriced. Each operation is one transaction that checks, inside it, that the articles
// are still in the state it needs (another workstation may have sold or paid them meanwhile);
// a refused operation writes nothing.
namespace secondhand {

// Column widths of sndhand.
inline constexpr int kNameLength = 35;       // DlvNames
inline constexpr int kTextLength = 50;       // addresses, articles, notes, buyer
inline constexpr int kIdCardLength = 9;      // dlvLK
inline constexpr int kPersonalNoLength = 10; // dlvEGN

// The buyer an article given back to its owner shows.
QString givenBackText(); // "Върнат на собственика"

// Ledger texts of the operations.
QString payoutCashText();   // "Изплащане 2-ра употреба"
QString partsTypeText();    // "Части 2-ра употреба" (expense and income type)
QString saleCashText();     // "Продажба части 2-ра употреба"
QString discountTypeText(); // "Отстъпка в продажба"
QString cancelCashText();   // "Анулиране продажба 2-ра употреба"
QString intakePayoutNote(qint64 contract);                   // "Изплащане дог. №12"
QString payoutNote(qint64 contract, const QString& article); // "Изплащане дог. №12 - x"
QString discountNote(qint64 saleContract); // "2-ра употреба по дог. №3"
QString cancelNote(qint64 contract);       // "Анулиране на прод. ..."

// Why an operation wrote nothing; text is what the user reads.
struct Refusal {
    enum class Reason {
        // A line of an intake.
        NoArticle,
        ConsignorPrice,
        SalePriceNotAbove,
        // The consignor of an intake.
        NoName,
        NoAddress,
        PersonalNo,
        IdCard,
        NoLines,
        // Amounts.
        NotPositive,       // a price or payout of zero or less, or no amount at all
        AbovePrice,        // a payout above the article's sale price
        SaleNotAbove,      // a sale price not above the consignor's while that can be changed
        NeedsConfirmation, // a sale price not above what the owner was already paid
        NegativeDiscount,
        DiscountAboveTotal,
        // The buyer of a sale.
        NoBuyerName,
        NoBuyerAddress,
        // The article's state, as another workstation may have left it.
        Gone,
        AlreadySold,
        GivenBack,
        AlreadyPaid,
        NotSold,
    };
    Reason reason;
    QString text;
    int line = -1; // the intake line it concerns
};

template <class T> struct Outcome {
    std::optional<T> done{};
    std::optional<Refusal> refusal{};
};

// Taking articles in ----------------------------------------------------------------------

struct Consignor {
    QString name;
    QString address;
    QString idCard;     // лична карта, 9 characters
    QString personalNo; // ЕГН, 10 digits
};

struct IntakeLine {
    QString article;
    QString note;
    double consignorPrice = 0; // what the owner receives
    double salePrice = 0;
};

// Trims the article and its note; the first problem of the line (a price beyond the ceiling
// told in the currency of that code).
std::optional<Refusal> checkLine(IntakeLine& line, int currency);
// Trims the name and the address; the first problem of the consignor.
std::optional<Refusal> checkConsignor(Consignor& consignor);

// The number the next consignment contract will get (shown before it is stored).
qint64 nextContractNumber(store::Database& db);

struct Intake {
    Consignor consignor;
    QList<IntakeLine> lines;
    bool payNow = false; // the owner is paid the consignor prices at once
    int userId = 0;
};

struct IntakeResult {
    qint64 contract = 0;
    QList<qint64> articles; // in the order of the lines
    double paid = 0;        // 0 unless paid at once
};

// Stores the articles under a new contract number (unique among all workstations) and, when
// the owner is paid at once, pays the total of the consignor prices afterwards: a till record
// and an expense. All in one transaction.
Outcome<IntakeResult> takeOnConsignment(store::Database& db, Intake intake,
                                        const QDateTime& at = QDateTime::currentDateTime());

// Selling -----------------------------------------------------------------------------------

struct Buyer {
    QString name;
    QString address;
    QString info;
};

struct SaleLine {
    qint64 article = 0;
    double price = 0;
};

struct Sale {
    QList<SaleLine> lines;
    Buyer buyer;
    QString note;
    double discount = 0;
    int userId = 0;
};

struct SaleResult {
    qint64 contract = 0; // the sale contract number
    double total = 0;    // the lines' prices
    double amountDue = 0;
};

// Sells the articles, none of which may be sold or given back meanwhile, under a new sale
// contract number: the amount due into the till and as an additional income, the discount as
// an expense, and each article marked sold to the buyer. One transaction.
Outcome<SaleResult> sellArticles(store::Database& db, Sale sale,
                                 const QDateTime& at = QDateTime::currentDateTime());

// Cancels the sale of an article: it returns to stock and what was received for it leaves the
// till (its price less its part of the sale's discount) as an expense. An article given back
// to its owner was never sold and cannot be cancelled. Returns the amount paid back.
Outcome<double> cancelSale(store::Database& db, qint64 article, int userId,
                           const QDateTime& at = QDateTime::currentDateTime());

// Paying the owner ------------------------------------------------------------------------

// Pays the owner of an unpaid article: at most the article's sale price, which becomes what the
// owner was paid (its consignor price). A till record and an expense. Returns the amount.
Outcome<double> payConsignor(store::Database& db, qint64 article, double amount, int userId,
                             const QDateTime& at = QDateTime::currentDateTime());

// Gives an unsold, unpaid article back to its owner: it shows as sold and paid to
// "Върнат на собственика" at its consignor price. No money moves.
std::optional<Refusal> giveBack(store::Database& db, qint64 article,
                                const QDate& day = QDate::currentDate());

// Prices ------------------------------------------------------------------------------------

struct PriceChange {
    qint64 article = 0;
    // A new consignor price, only while the owner is not paid.
    std::optional<double> consignorPrice{};
    double salePrice = 0;
    // The user agreed to a sale price not above what the owner was already paid.
    bool belowConfirmed = false;
};

// The checks of the price dialog for an article whose consignor price is consignorPrice (the
// new one while it can be changed).
std::optional<Refusal> checkPrices(double consignorPrice, bool consignorPriceEditable,
                                   double salePrice, bool belowConfirmed, int currency);

// Stores new prices of an article that is neither sold nor given back.
std::optional<Refusal> changePrices(store::Database& db, const PriceChange& change);

// Corrections -------------------------------------------------------------------------------

// The texts the administrator may correct in the register. Money, dates, states and the
// buyer's name (which tells a sale from an article given back) are never changed this way.
enum class ArticleText {
    Article,
    Note,
    ConsignorName,
    ConsignorAddress,
    IdCard,
    PersonalNo,
    BuyerAddress,
    BuyerInfo,
    SaleInfo,
};

// Stores one corrected text, trimmed, under the same rules as when it was first typed.
std::optional<Refusal> correctArticleText(store::Database& db, qint64 article, ArticleText which,
                                          QString text);

} // namespace secondhand
