#pragma once

#include "staff/period_report_window.h"

// Which technician did which quick service on which day, over a period.
class TfrmSprShorts : public staff::PeriodReportWindow {
    Q_OBJECT
public:
    TfrmSprShorts(store::Database& db, QWidget* parent = nullptr,
                  const QDate& today = QDate::currentDate());

protected:
    QSqlQuery rows(const store::OpenPeriod& period) override;
    QStringList headers() const override;
    QString printTitle() const override;
    QString exportName() const override;
};
