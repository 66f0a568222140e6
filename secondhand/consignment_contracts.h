#pragma once

#include "shell/document_templates.h"
#include "store/currency.h"

#include <QString>
#include <optional>

namespace store {
class Database;
}

// The two printed contracts of the second-hand business, filled from the workshop's templates
// beside its database: the consignment contract ("%name%" placeholders) and the sale contract
// ("$name$" placeholders).
namespace secondhand {

// "dog_kons" / "salecontract"
inline const QString kConsignmentTemplate = QStringLiteral("dog_kons");
inline const QString kSaleTemplate = QStringLiteral("salecontract");
inline constexpr QChar kConsignmentMark = QLatin1Char('%');
inline constexpr QChar kSaleMark = QLatin1Char('$');

// An amount as the contracts print it: "1 234,50 лв.", "631,25 EUR (1 234,61 лв.)" with the leva
// beside a euro amount, its blanks non-breaking.
QString contractAmount(double amount, int currency = store::kLeva, bool levaBeside = false);

// The values of a consignment contract in the order they are filled; none when the contract
// has no article. Every article is priced in its own currency (that of its intake day, or the
// changeover's mark); the sums are in the currency the articles share, or in euro when they do
// not, and show their leva beside them when asked.
std::optional<shell::TemplateValues> consignmentContractValues(store::Database& db, qint64 contract,
                                                               const QString& userName,
                                                               bool levaBeside = false);
// The values of a sale contract in the order they are filled, in currencies as above; none when
// no article was sold under that number.
std::optional<shell::TemplateValues> saleContractValues(store::Database& db, qint64 saleContract,
                                                        const QString& userName,
                                                        bool levaBeside = false);

// Messages.
QString missingConsignmentTemplateText(); // "Не е намерен файлът с консигнационния договор!"
QString missingSaleTemplateText(); // "Не е намерен RTF-файла с договора за продажба."
QString noContractArticlesText(qint64 contract);
QString noSaleArticlesText(qint64 saleContract);

} // namespace secondhand
