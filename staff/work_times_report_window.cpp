/*
 * A period report of technicians' work times, with a technician filter added to the base report
 * window's filter row. The constructor builds the combo, fills it, and only then connects it to
 * filterChanged. When the report loads, rows() turns the combo's choice into an optional employee
 * id for staff::workTimeRows: none means every technician. Headers, print title and export file
 * name come from fixed values.
 */
#include "staff/work_times_report_window.h"

#include "shell/help_window.h"
#include "staff/employees.h"
#include "staff/quick_services.h"
#include "store/database.h"
#include "ui/message_box.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

TfrmSprWorkTimes::TfrmSprWorkTimes(store::Database& db, QWidget* parent, const QDate& today)
    : PeriodReportWindow(db, parent, today) {
    setObjectName(QStringLiteral("TfrmSprWorkTimes"));
    setWindowTitle(QStringLiteral("Справка работни времена"));
    eClerk_ = new QComboBox(this);
    eClerk_->setObjectName(QStringLiteral("eClerk"));
    eClerk_->setMinimumWidth(220);
    // Before the load button, so that the filters read left to right.
    filterRow()->insertWidget(filterRow()->count() - 2,
                              new QLabel(QStringLiteral("Техник:"), this));
    // Inserting the label raised the count by one, so the same count()-2 now puts the combo just
    // after the label. For example, with four widgets the label goes to index 2 and the combo to
    // index 3, still ahead of the last two.
    filterRow()->insertWidget(filterRow()->count() - 2, eClerk_);
    // Filled before the connect below, so setting the first item while filling does not run
    // filterChanged.
    fillTechnicians();
    connect(eClerk_, &QComboBox::currentIndexChanged, this, &TfrmSprWorkTimes::filterChanged);
    shell::addHelpAction(this, "Action1", QStringLiteral("Бързи_услуги"));
}

void TfrmSprWorkTimes::fillTechnicians() {
    eClerk_->addItem(staff::allTechniciansItem());
    // Item 0 is always the all-technicians entry; if reading the names fails, it is the only item
    // and the window stays usable.
    try {
        eClerk_->addItems(staff::activeTechnicianNames(db()));
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
    eClerk_->setCurrentIndex(0);
}

QSqlQuery TfrmSprWorkTimes::rows(const store::OpenPeriod& period) {
    std::optional<qint64> technician;
    // Index 0 leaves technician empty, which asks for every technician's rows.
    if (eClerk_->currentIndex() > 0) {
        technician = staff::employeeIdByName(db(), eClerk_->currentText());
        // Renamed elsewhere meanwhile: no rows rather than everybody's.
        if (!technician)
            technician = 0;
    }
    return staff::workTimeRows(db(), period, technician);
}

QStringList TfrmSprWorkTimes::headers() const {
    return staff::workTimeHeaders();
}

QString TfrmSprWorkTimes::printTitle() const {
    return QStringLiteral("Справка работни времена");
}

QString TfrmSprWorkTimes::exportName() const {
    return QStringLiteral("Spravka_RabotniVremena.xls");
}
