#pragma once

#include "warehouse/parts_report_window.h"

namespace shell {
class Session;
}

// The delivery report: the delivery lines of a period, of a supplier, of parts found by a
// text.
class TsrSprDost : public warehouse::PartsReportWindow {
    Q_OBJECT
public:
    TsrSprDost(store::Database& db, const shell::Session& session, QWidget* parent = nullptr,
               const QDate& today = QDate::currentDate());

    ui::PrintHeader printHeader() const override;

protected:
    warehouse::ReportSelection selection() const override;
    QSqlQuery query(const warehouse::ReportSelection& selection) override;
    int rowCount(const warehouse::ReportSelection& selection) override;
    QStringList headers() const override;
    QString exportName() const override;
    void arrangeColumns() override;
    void fillPartners() override;

private:
    bool serialNumbers_;
};
