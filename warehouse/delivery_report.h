#pragma once

#include "store/database.h"
#include "warehouse/report_criteria.h"

#include <QDate>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <optional>

// The delivery report: the delivery lines of a period, of one supplier, of the parts whose
// designation, number, catalogue references, type or description contain a text.
namespace warehouse {

struct DeliveryCriteria {
    std::optional<QDate> from{};
    std::optional<QDate> to{};
    QString text{};
    PartsTextField field = PartsTextField::Name;
    std::optional<qint64> supplierId{}; // none: every supplier
    QString supplierName{};             // for the description
};

ReportSelection deliverySelection(store::Database& db, const DeliveryCriteria& criteria);

// Columns of the report's rows, in the order deliveryRows returns them.
enum DeliveryColumn {
    DeliveryId = 0,
    DeliverySupplier,
    DeliveryType,
    DeliveryPartNo,
    DeliveryBarcode,
    DeliveryPart,
    DeliveryMaker,
    DeliveryDate,
    DeliveryPrice,
    DeliveryCurrency,
    DeliveryAmount,
    DeliverySum,
    DeliverySerial,
    DeliveryColumnCount
};
QStringList deliveryHeaders();

// The selected delivery lines by date, with their supplier and part looked up.
QSqlQuery deliveryRows(store::Database& db, const ReportSelection& selection);
// How many lines the selection holds.
int deliveryRowCount(store::Database& db, const ReportSelection& selection);

} // namespace warehouse
