#pragma once

#include "staff/period_report_window.h"

#include <optional>

class QComboBox;

// The work times of technicians on the labour lines of orders (when they are paid by time),
// over a period, for all technicians or one.
class TfrmSprWorkTimes : public staff::PeriodReportWindow {
    Q_OBJECT
public:
    TfrmSprWorkTimes(store::Database& db, QWidget* parent = nullptr,
                     const QDate& today = QDate::currentDate());

protected:
    QSqlQuery rows(const store::OpenPeriod& period) override;
    QStringList headers() const override;
    QString printTitle() const override;
    QString exportName() const override;

private:
    void fillTechnicians();

    QComboBox* eClerk_;
};
