/*
 * Builds the sales report's query. salesSelection turns the filter's criteria into a
 * ReportSelection, which holds SQL conditions on the alias s, their bound values and readable
 * descriptions. salesRows then lists the matching sale lines with their part, maker, client and
 * currency joined in, and salesRowCount counts the same lines under the same conditions.
 */
#include "sales/sales_report.h"

#include "store/list_query.h"

namespace sales {

warehouse::ReportSelection salesSelection(store::Database& db, const SalesCriteria& c) {
    warehouse::ReportSelection selection;
    // A receipt number returns at once. The period, the text, the client and choosePartsPlan are
    // all skipped, so the receipt alone decides the rows.
    if (c.receiptNo) {
        // bind stores the value and returns its placeholder. The second string is the description
        // the report prints for this condition.
        selection.add(QStringLiteral("s.RazpNo = %1").arg(selection.bind(*c.receiptNo)),
                      QStringLiteral("Стокова разписка № %1").arg(*c.receiptNo));
        return selection;
    }
    warehouse::addPeriod(selection, QStringLiteral("s.Data"), c.from, c.to);
    warehouse::addPartsText(db, selection, QStringLiteral("s.idPart"), c.text, c.field);
    if (c.clientId)
        selection.add(QStringLiteral("s.idClient = %1").arg(selection.bind(*c.clientId)),
                      QStringLiteral("Клиент: %1").arg(c.clientName));
    // Runs after every condition has been added, and is given the sales table with its alias and
    // its date column.
    warehouse::choosePartsPlan(db, selection, QStringLiteral("sprSales s"), QStringLiteral("Data"));
    return selection;
}

QStringList salesHeaders() {
    // The order must match both SalesColumn and the SELECT list in salesRows, because columns are
    // addressed by those enum values.
    return {QStringLiteral("№"),       QStringLiteral("Дата"),  QStringLiteral("Тип"),
            QStringLiteral("Част"),    QStringLiteral("Номер"), QStringLiteral("Описание"),
            QStringLiteral("Марка"),   QStringLiteral("Брой"),  QStringLiteral("Цена"),
            QStringLiteral("Валута"),  QStringLiteral("Сума"),  QStringLiteral("Клиент"),
            QStringLiteral("Разписка")};
}

QSqlQuery salesRows(store::Database& db, const warehouse::ReportSelection& selection) {
    // LEFT JOINs keep a sale line whose part, type, maker, client or currency row is missing,
    // leaving those cells empty; a counter sale without a client shows an empty name. The sum is
    // computed here as price × count, for example 12.50 × 4 = 50.
    return store::listQuery(
        db,
        QStringLiteral("SELECT s.id, s.Data, t.Type, p.Part, p.PartNo, p.Opis, m.Marka, s.amnt, "
                       "s.Price, cur.Currency, s.Price * s.amnt, f.Name, s.RazpNo "
                       "FROM sprSales s "
                       "LEFT JOIN parts p ON p.id = s.idPart "
                       "LEFT JOIN typeParts t ON t.id = p.TypeID "
                       "LEFT JOIN partMarka m ON m.id = p.idMarka "
                       "LEFT JOIN firms f ON f.ID = s.idClient "
                       "LEFT JOIN currencies cur ON cur.idCur = s.idVal ") +
            selection.whereClause() + QStringLiteral(" ORDER BY s.Data, s.id"),
        selection.binds);
}

int salesRowCount(store::Database& db, const warehouse::ReportSelection& selection) {
    // Counts over sprSales alone under the alias s. It agrees with salesRows only while every
    // condition in the selection refers to s columns.
    return db
        .scalar(QStringLiteral("SELECT count(*) FROM sprSales s ") + selection.whereClause(),
                selection.binds)
        .toInt();
}

} // namespace sales
