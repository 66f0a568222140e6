#pragma once

#include "finance/profit.h"

#include <QWidget>
#include <memory>

class QChart;
class QChartView;
class QLabel;
class QPainter;
class QRectF;

// The profit of the loaded period as bars in one currency: for each month one bar per source, so
// that the owner sees at a glance which source earns what.
class ProfitChartPanel : public QWidget {
    Q_OBJECT
public:
    explicit ProfitChartPanel(QWidget* parent = nullptr);

    // ratesDate: the day of the rates the dollars and euros were converted at, if any.
    void showProfit(const finance::MonthlyProfit& profit, const std::optional<QDate>& ratesDate);
    // The same chart drawn into an area of a printed page.
    void paint(QPainter& painter, const QRectF& area) const;

    const QChart& chart() const;
    QString noteText() const;

private:
    finance::MonthlyProfit profit_{};
    std::optional<QDate> ratesDate_{};
    QChartView* view_;
    QLabel* note_;
};
