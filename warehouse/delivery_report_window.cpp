/*
 * Adapts the generic parts report window to deliveries. The base class drives it through the
 * overrides: selection turns the filter's dates, text, field and chosen supplier into a
 * DeliveryCriteria, and query, rowCount and headers hand it on to the delivery report functions.
 * The constructor labels the partner filter as supplier, fills the supplier list, resets the
 * filter to today and focuses the first date.
 */
#include "warehouse/delivery_report_window.h"

#include "shell/help_window.h"
#include "shell/session.h"
#include "store/database.h"
#include "ui/message_box.h"
#include "warehouse/delivery_report.h"
#include "warehouse/suppliers.h"

#include <QTableView>

using namespace warehouse;

TsrSprDost::TsrSprDost(store::Database& db, const shell::Session& session, QWidget* parent,
                       const QDate& today)
    : PartsReportWindow(db,
                        {{QStringLiteral("Доставчик:"), false, false},
                         QStringLiteral("SprDost/grid"),
                         QStringLiteral("Button3")},
                        parent, today),
      serialNumbers_(session.settings().useSerialNumbers()) {
    setObjectName(QStringLiteral("TsrSprDost"));
    setWindowTitle(QStringLiteral("Справка доставки"));
    shell::addHelpAction(this, "Action1", QStringLiteral("СправкаДоставки"));
    fillPartners();
    filter()->reset(today);
    filter()->focusFirstDate();
}

void TsrSprDost::fillPartners() {
    QList<QPair<qint64, QString>> partners;
    try {
        // A database error shows its message and leaves the list with the suppliers read so far;
        // setPartners runs either way.
        for (const Supplier& s : suppliers(db()))
            partners.append({s.id, s.name});
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
    filter()->setPartners(partners);
}

ReportSelection TsrSprDost::selection() const {
    DeliveryCriteria c;
    c.from = filter()->from();
    c.to = filter()->to();
    c.text = filter()->text();
    c.field = filter()->field();
    c.supplierId = filter()->partnerId();
    c.supplierName = filter()->partnerName();
    // The filter's partner id is optional, so no choice means every supplier.
    return deliverySelection(db(), c);
}

QSqlQuery TsrSprDost::query(const ReportSelection& selection) {
    return deliveryRows(db(), selection);
}

int TsrSprDost::rowCount(const ReportSelection& selection) {
    return deliveryRowCount(db(), selection);
}

QStringList TsrSprDost::headers() const {
    return deliveryHeaders();
}

QString TsrSprDost::exportName() const {
    return QStringLiteral("Dostavki.xls");
}

void TsrSprDost::arrangeColumns() {
    // The id column stays in the rows but is not shown.
    grid()->setColumnHidden(DeliveryId, true);
    // gridSN: serial numbers are a column of their own only where the workshop keeps them.
    grid()->setColumnHidden(DeliverySerial, !serialNumbers_);
}

ui::PrintHeader TsrSprDost::printHeader() const {
    return headerFor(QStringLiteral("Справка доставки за периода"));
}
