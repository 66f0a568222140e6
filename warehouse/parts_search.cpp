/*
 * Turns a PartsSearch into one condition on the parts table. Each ticked column gets its own
 * case-insensitive LIKE on the same pattern, and the alternatives are joined with OR. A text-index
 * condition may be put in front of that group, and the stock condition may follow it.
 */
#include "warehouse/parts_search.h"

#include "store/sql_helpers.h"
#include "store/text_search.h"

namespace warehouse {

std::optional<PartsCondition> partsSearchCondition(store::Database& db, const PartsSearch& search) {
    // With no column ticked there is no condition at all, rather than an empty OR.
    if (!search.anyColumn())
        return std::nullopt;
    const store::Dialect& dialect = db.dialect();
    const QString pattern = store::asTypedPattern(search.text.trimmed());
    const std::pair<bool, const char*> columns[] = {{search.byName, "Part"},
                                                    {search.byPartNo, "PartNo"},
                                                    {search.byCatalogs, "catalogs"},
                                                    {search.byBarcode, "barcode"}};
    PartsCondition condition;
    QStringList alternatives;
    store::TextPattern indexed{{}, pattern};
    for (const auto& [ticked, column] : columns) {
        if (!ticked)
            continue;
        // One placeholder per column: not every driver lets a name stand twice in a statement.
        const QString name = QStringLiteral("search%1").arg(alternatives.size());
        alternatives << dialect.caseInsensitiveLike(QString::fromLatin1(column),
                                                    QLatin1Char(':') + name);
        condition.binds.insert(name, pattern);
        indexed.columns << QString::fromLatin1(column);
    }
    condition.sql = alternatives.join(QStringLiteral(" OR "));
    // The OR group is put in brackets before the index condition goes in front: "<index> AND (Part
    // LIKE :search0 OR barcode LIKE :search1)". Without the brackets, the AND would narrow only
    // the first alternative.
    if (const auto narrowed =
            store::textIndexCondition(db, QStringLiteral("parts"), {indexed}, condition.binds))
        condition.sql = QStringLiteral("%1 AND (%2)").arg(*narrowed, condition.sql);
    // The whole condition is bracketed again before "AND amnt > 0", for the same reason.
    if (search.inStockOnly)
        condition.sql = QStringLiteral("(%1) AND %2").arg(condition.sql, inStockCondition().sql);
    return condition;
}

PartsCondition inStockCondition() {
    return {QStringLiteral("amnt > 0"), {}};
}

} // namespace warehouse
