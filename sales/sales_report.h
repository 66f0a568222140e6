#pragma once

#include "store/database.h"
#include "warehouse/report_criteria.h"

#include <QDate>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <optional>

// The sales report: the sale lines of one goods receipt, or those of a period, of one client,
// of the parts whose designation, number, catalogue references, type or description contain a
// text.
namespace sales {

struct SalesCriteria {
    // A goods receipt's number; when given, it alone decides which lines are listed.
    std::optional<qint64> receiptNo{};
    std::optional<QDate> from{};
    std::optional<QDate> to{};
    QString text{};
    warehouse::PartsTextField field = warehouse::PartsTextField::Name;
    std::optional<qint64> clientId{}; // none: every client and the counter sales
    QString clientName{};             // for the description
};

warehouse::ReportSelection salesSelection(store::Database& db, const SalesCriteria& criteria);

// Columns of the report's rows, in the order salesRows returns them.
enum SalesColumn {
    SaleId = 0,
    SaleDate,
    SaleType,
    SalePart,
    SalePartNo,
    SaleDescription,
    SaleMaker,
    SaleAmount,
    SalePrice,
    SaleCurrency,
    SaleSum,
    SaleClient,
    SaleReceiptNo,
    SaleColumnCount
};
QStringList salesHeaders();

// The selected sale lines by date, with their part and client looked up.
QSqlQuery salesRows(store::Database& db, const warehouse::ReportSelection& selection);
int salesRowCount(store::Database& db, const warehouse::ReportSelection& selection);

} // namespace sales
