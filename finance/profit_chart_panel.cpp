/*
 * Shows a MonthlyProfit as bars, one set per source across the months, with a note under the chart
 * saying how the amounts were converted. showProfit stores the profit and the rates date, puts a
 * freshly built chart into the view, and sets the note from ratesLine. paint builds another chart
 * from the same stored values inside a temporary scene, so the printed figure matches the one on
 * screen.
 */
#include "finance/profit_chart_panel.h"

#include "store/currency.h"
#include "store/ledger.h"
#include "store/national_currency.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QValueAxis>

namespace {

// The note has two forms. Leva books convert dollars and euros at rates. Euro books fix the lev to
// the euro and use a rate only for dollars. In both forms, a left-out amount is reported in place
// of the rates' date.
QString ratesLine(const finance::MonthlyProfit& profit, const std::optional<QDate>& ratesDate) {
    const QString dayOfRates =
        ratesDate ? ratesDate->toString(QStringLiteral("dd.MM.yyyy")) : QString();
    if (!profit.fixedRate) {
        if (profit.foreignLeftOut)
            return QStringLiteral(
                "В лева; печалбата в USD и EUR не е включена: няма въведен курс.");
        if (ratesDate)
            return QStringLiteral("В лева; USD и EUR по курса от %1.").arg(dayOfRates);
        return QStringLiteral("В лева.");
    }
    // Books in euro: the lev and the euro are fixed to each other, only the dollar has a rate.
    QString line = profit.currency == store::kEur
                       ? QStringLiteral("В евро; левовете по курс %1").arg(store::fixedRateText())
                       : QStringLiteral("В лева; EUR по курс %1").arg(store::fixedRateText());
    if (profit.foreignLeftOut)
        line += QStringLiteral("; печалбата в USD не е включена: няма въведен курс");
    else if (ratesDate)
        line += QStringLiteral("; USD по курса от %1").arg(dayOfRates);
    return line + QLatin1Char('.');
}

// A new chart of the profit; the caller owns it (a view or a scene takes it over).
QChart* buildChart(const finance::MonthlyProfit& profit, const QString& subtitle) {
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("Печалба по източници и месеци"));
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);

    auto* series = new QBarSeries;
    // Both limits start at 0, so the value axis always includes zero even when all amounts are
    // positive.
    double top = 0;
    double bottom = 0;
    for (int source : profit.sources) {
        auto* bars = new QBarSet(store::profitSourceText(source));
        // Every source's list holds one amount per month, so each bar set lines up with the month
        // categories.
        for (double amount : profit.amounts.value(source)) {
            *bars << amount;
            top = std::max(top, amount);
            bottom = std::min(bottom, amount);
        }
        series->append(bars);
    }
    chart->addSeries(series);

    QStringList months;
    for (const QDate& month : profit.months)
        months << month.toString(QStringLiteral("MM.yyyy"));
    auto* monthAxis = new QBarCategoryAxis;
    monthAxis->append(months);
    chart->addAxis(monthAxis, Qt::AlignBottom);
    series->attachAxis(monthAxis);

    auto* amountAxis = new QValueAxis;
    // When top does not exceed bottom, both are 0 (no sources, or all amounts zero), and the range
    // 0 to 1 keeps the axis from having zero height.
    amountAxis->setRange(bottom, top > bottom ? top : bottom + 1);
    amountAxis->setLabelFormat(QStringLiteral("%.0f"));
    amountAxis->setTitleText(subtitle);
    // Widens the range to round tick values, so the extremes set above may not sit on the ends of
    // the axis.
    amountAxis->applyNiceNumbers();
    chart->addAxis(amountAxis, Qt::AlignLeft);
    series->attachAxis(amountAxis);
    return chart;
}

} // namespace

ProfitChartPanel::ProfitChartPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ProfitChart"));
    view_ = new QChartView(this);
    view_->setObjectName(QStringLiteral("chartPech"));
    view_->setRenderHint(QPainter::Antialiasing);
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("lbChartNote"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_, 1);
    layout->addWidget(note_);
    // Showing an empty profit at once gives the view and the note their empty state before any
    // period is loaded.
    showProfit({}, std::nullopt);
}

void ProfitChartPanel::showProfit(const finance::MonthlyProfit& profit,
                                  const std::optional<QDate>& ratesDate) {
    profit_ = profit;
    ratesDate_ = ratesDate;
    // The old chart is fetched before setChart so that it can still be deleted once the view holds
    // the new one.
    QChart* old = view_->chart();
    view_->setChart(buildChart(profit_, store::currencyText(profit_.currency)));
    delete old; // a view does not delete the chart it lets go of
    note_->setText(ratesLine(profit_, ratesDate_));
}

void ProfitChartPanel::paint(QPainter& painter, const QRectF& area) const {
    // Laid out at the page's size in screen points and scaled onto it, so that its letters
    // print at their usual size whatever the printer's resolution; no taller than wide.
    const double scale = painter.device()->logicalDpiX() / 96.0;
    const QString note = ratesLine(profit_, ratesDate_);
    const double noteHeight = painter.fontMetrics().lineSpacing() * 2;
    // For example, at 600 dpi the scale is 6.25, so an area 4800 wide lays the chart out 768
    // points wide. Its height is at most 0.7 of that width (537.6) and never more than the area
    // left after the note.
    const QSizeF size(area.width() / scale,
                      std::min((area.height() - noteHeight) / scale, area.width() / scale * 0.7));
    // The scene on the stack takes the chart as an item and deletes it when paint returns, so
    // nothing leaks per printed page.
    QGraphicsScene scene;
    QChart* chart = buildChart(profit_, store::currencyText(profit_.currency));
    scene.addItem(chart);
    chart->resize(size);
    const QRectF target(area.topLeft(), size * scale);
    // Renders the chart's own geometry into the target rectangle, which scales the point-sized
    // layout back up to device units.
    scene.render(&painter, target, chart->geometry());
    // The note fills a band two lines high just under the chart, not at the bottom of the area.
    painter.drawText(QRectF(area.left(), target.bottom(), area.width(), noteHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, note);
}

const QChart& ProfitChartPanel::chart() const {
    return *view_->chart();
}

QString ProfitChartPanel::noteText() const {
    return note_->text();
}
