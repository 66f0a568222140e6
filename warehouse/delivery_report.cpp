/*
 * Builds the delivery report from a DeliveryCriteria. deliverySelection gathers conditions, bound
 * values and their descriptions into a ReportSelection, which deliveryRows and deliveryRowCount
 * both apply to sprDost.
 */
#include "warehouse/delivery_report.h"

#include "store/list_query.h"

namespace warehouse {

ReportSelection deliverySelection(store::Database& db, const DeliveryCriteria& c) {
    ReportSelection selection;
    addPeriod(selection, QStringLiteral("s.Data"), c.from, c.to);
    addPartsText(db, selection, QStringLiteral("s.partID"), c.text, c.field);
    // The supplier id is bound as a parameter; the name serves only the selection's description.
    if (c.supplierId)
        selection.add(QStringLiteral("s.idDost = %1").arg(selection.bind(*c.supplierId)),
                      QStringLiteral("Доставчик: %1").arg(c.supplierName));
    choosePartsPlan(db, selection, QStringLiteral("sprDost s"), QStringLiteral("Data"));
    return selection;
}

QStringList deliveryHeaders() {
    return {QStringLiteral("№"),       QStringLiteral("Доставчик"),  QStringLiteral("Тип"),
            QStringLiteral("Номер"),   QStringLiteral("Баркод"),     QStringLiteral("Част"),
            QStringLiteral("Марка"),   QStringLiteral("Дата"),       QStringLiteral("Цена"),
            QStringLiteral("Валута"),  QStringLiteral("Количество"), QStringLiteral("Сума"),
            QStringLiteral("Сериен №")};
}

QSqlQuery deliveryRows(store::Database& db, const ReportSelection& selection) {
    // LEFT JOINs keep a delivery line whose supplier, part, type, maker or currency row is
    // missing, with nulls in those columns; the sum column is price times amount.
    return store::listQuery(
        db,
        QStringLiteral("SELECT s.id, d.Name, t.Type, p.PartNo, p.barcode, p.Part, m.Marka, "
                       "s.Data, s.Price, cur.Currency, s.amnt, s.Price * s.amnt, s.serial "
                       "FROM sprDost s "
                       "LEFT JOIN delivers d ON d.id = s.idDost "
                       "LEFT JOIN parts p ON p.id = s.partID "
                       "LEFT JOIN typeParts t ON t.id = p.TypeID "
                       "LEFT JOIN partMarka m ON m.id = p.idMarka "
                       "LEFT JOIN currencies cur ON cur.idCur = s.idVal ") +
            selection.whereClause() + QStringLiteral(" ORDER BY s.Data, s.id"),
        selection.binds);
}

int deliveryRowCount(store::Database& db, const ReportSelection& selection) {
    // Counts from sprDost s alone, with the same where clause and binds as deliveryRows.
    return db
        .scalar(QStringLiteral("SELECT count(*) FROM sprDost s ") + selection.whereClause(),
                selection.binds)
        .toInt();
}

} // namespace warehouse
