#pragma once

#include "store/database.h"

#include <QDate>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <optional>

// The movements of parts between the warehouse and the repair orders: every unit taken into
// an order (a negative quantity) and every unit brought back from one.
namespace warehouse {

struct PartMovesCriteria {
    std::optional<QDate> from{};
    std::optional<QDate> to{};
    std::optional<qint64> partId{}; // none: every part
};

// "Изтеглена от склада" for a quantity below 0, "Върната в склада" otherwise.
QString movementText(int amount);

// Columns of the report's rows, in the order partMoveRows returns them.
enum PartMoveColumn {
    MoveId = 0,
    MoveDate,
    MoveAmount,
    MoveSerial,
    MoveOrder,
    MoveText,
    MoveMaker,
    MoveType,
    MovePart,
    MoveClerk,
    MoveColumnCount
};
QStringList partMoveHeaders();

// The movements of the period (and part), oldest first, with the part and the employee
// looked up.
QSqlQuery partMoveRows(store::Database& db, const PartMovesCriteria& criteria);

// "Филтър масло (Bosch)": how the report names the part it is restricted to; empty when the
// part is gone.
QString partCaption(store::Database& db, qint64 partId);
// The day of the part's first movement, if it ever moved.
std::optional<QDate> firstMoveOf(store::Database& db, qint64 partId);

} // namespace warehouse
