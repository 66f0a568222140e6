#pragma once

#include "warehouse/parts_report_window.h"

namespace shell {
class Session;
}

// The sales report: the sale lines of a goods receipt, or of a period, a client and parts
// found by a text; a sold line can be taken back from here.
class TsrSprSales : public warehouse::PartsReportWindow {
    Q_OBJECT
public:
    TsrSprSales(store::Database& db, const shell::Session& session, QWidget* parent = nullptr,
                const QDate& today = QDate::currentDate());

    ui::PrintHeader printHeader() const override;

public Q_SLOTS:
    void returnLine(); // btnBack

protected:
    warehouse::ReportSelection selection() const override;
    QSqlQuery query(const warehouse::ReportSelection& selection) override;
    int rowCount(const warehouse::ReportSelection& selection) override;
    QStringList headers() const override;
    QString exportName() const override;
    void arrangeColumns() override;
    void fillPartners() override;

private:
    const shell::Session& session_;
};
