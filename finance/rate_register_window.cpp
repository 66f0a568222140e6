/*
 * A read-only list of the stored exchange rates, one row per date with its USD and EUR rates.
 * Whether the books have moved to the euro is decided once, when the window is built. That choice
 * sets the column captions and whether each rate is followed by the name of its row's national
 * currency. The rows are read again on every show, so rates added while the window was hidden
 * appear.
 */
#include "finance/rate_register_window.h"

#include "finance/exchange_rates.h"
#include "store/currency.h"
#include "store/database.h"
#include "store/national_currency.h"
#include "ui/message_box.h"
#include "ui/row_list.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QStandardItem* readOnly(const QVariant& value, Qt::Alignment alignment) {
    auto* item = new QStandardItem;
    item->setData(value, Qt::DisplayRole);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    item->setEditable(false);
    return item;
}

// The rate is printed with six fixed decimals, trailing zeros and then a trailing point are
// removed, and the point becomes a comma. So 1.95583 gives "1,95583", and 10.0 goes from
// "10.000000" to "10." to "10"; the zeros of the whole part survive because the point stops the
// first pattern.
QString rateText(double rate) {
    return QString::number(rate, 'f', 6)
        .remove(QRegularExpression(QStringLiteral("0+$")))
        .remove(QRegularExpression(QStringLiteral("\\.$")))
        .replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

TsrCourse::TsrCourse(store::Database& db, QWidget* parent)
    : QDialog(parent), db_(db), model_(new QStandardItemModel(0, 3, this)),
      grid_(new QTableView(this)) {
    setObjectName(QStringLiteral("TsrCourse"));
    setWindowTitle(QStringLiteral("Валутни курсове"));
    // While the books are in leva every rate is in leva; once in euro, each row says its own
    // currency and the euro has no rate from its first day on.
    euroSince_ = store::euroSince(db_).has_value();
    if (euroSince_)
        model_->setHorizontalHeaderLabels(
            {QStringLiteral("Дата"), QStringLiteral("1 USD ="), QStringLiteral("1 EUR =")});
    else
        model_->setHorizontalHeaderLabels(
            {QStringLiteral("Дата"), QStringLiteral("USD (лв.)"), QStringLiteral("EUR (лв.)")});
    grid_->setObjectName(QStringLiteral("grid"));
    grid_->setModel(model_);
    ui::prepareRowList(grid_);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    auto* close = new QPushButton(QStringLiteral("Затвори"), this);
    close->setObjectName(QStringLiteral("btnExit"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    layout->addLayout(buttons);
    resize(380, 420);
}

void TsrCourse::reload() {
    model_->removeRows(0, model_->rowCount());
    try {
        for (const store::Rates& day : finance::rateHistory(db_)) {
            // In euro mode each rate is followed by its own row's currency, so rows from before
            // and after the change read correctly side by side.
            const auto shown = [&](double rate) {
                return euroSince_
                           ? rateText(rate) + QLatin1Char(' ') + store::currencyText(day.national)
                           : rateText(rate);
            };
            model_->appendRow(
                {readOnly(day.date.toString(QStringLiteral("dd.MM.yyyy")), Qt::AlignHCenter),
                 readOnly(shown(day.usd), Qt::AlignRight),
                 readOnly(day.national == store::kEur ? QString() : shown(day.eur),
                          Qt::AlignRight)});
        }
    } catch (const store::DbError& e) {
        // Rows appended before the error stay in the grid.
        ui::error(this, e.message());
    }
}

void TsrCourse::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    reload();
}
