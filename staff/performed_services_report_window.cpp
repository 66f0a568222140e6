/*
 * Supplies the performed quick services to the period report base window: the query of the chosen
 * period, its four column headers, the print title and the export file name. Loading, printing and
 * exporting are all done by the base window.
 */
#include "staff/performed_services_report_window.h"

#include "shell/help_window.h"
#include "staff/quick_services.h"

TfrmSprShorts::TfrmSprShorts(store::Database& db, QWidget* parent, const QDate& today)
    : PeriodReportWindow(db, parent, today) {
    setObjectName(QStringLiteral("TfrmSprShorts"));
    setWindowTitle(QStringLiteral("Справка извършени бързи услуги"));
    shell::addHelpAction(this, "Action1", QStringLiteral("Бързи_услуги"));
}

// The open period from the base window goes straight to the query, so an empty start or end leaves
// that side of the period unbounded.
QSqlQuery TfrmSprShorts::rows(const store::OpenPeriod& period) {
    return staff::performedServiceRows(db(), period);
}

QStringList TfrmSprShorts::headers() const {
    return staff::performedServiceHeaders();
}

QString TfrmSprShorts::printTitle() const {
    return QStringLiteral("Справка услуги");
}

QString TfrmSprShorts::exportName() const {
    return QStringLiteral("Spravka_Uslugi.xls");
}
