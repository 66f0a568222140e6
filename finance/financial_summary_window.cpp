#include "finance/financial_summary_window.h"

#include "finance/finance_commands.h"
#include "shell/session.h"
#include "store/currency.h"
#include "store/db_error.h"
#include "store/money.h"
#include "ui/grid_export.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"
#include "ui/row_list.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QStandardItem* amountCell(const std::optional<double>& amount) {
    return ui::valueCell(amount ? QVariant(store::roundMoney(*amount)) : QVariant());
}

} // namespace

TfrmFinSum::TfrmFinSum(store::Database& db, const shell::Session& session, QWidget* parent,
                       const QDate& today)
    : QDialog(parent), db_(db), session_(session), today_(today) {
    setObjectName(QStringLiteral("TfrmFinSum"));
    setWindowTitle(QStringLiteral("Финансов резултат"));
    auto* date1 = ui::namedDateEdit(this, "date1");
    auto* date2 = ui::namedDateEdit(this, "date2");
    period_ = new ui::PeriodPickers(
        date1, date2, {ui::PeriodPickers::Yield::Start, ui::PeriodPickers::Yield::End}, this);
    period_->setToday(today);
    period_->setPeriod({QDate(today.year(), today.month(), 1), today});
    btnCalc_ = ui::namedPlainButton(this, "btnCalc", QStringLiteral("Изчисли"));
    connect(period_, &ui::PeriodPickers::changed, btnCalc_, [this] { btnCalc_->setEnabled(true); });
    connect(btnCalc_, &QPushButton::clicked, this, &TfrmFinSum::compute);
    auto* btnCalcLV = ui::namedPlainButton(this, "btnCalcLV", QStringLiteral("Превърни в лева"));
    connect(btnCalcLV, &QPushButton::clicked, this, &TfrmFinSum::convertIntoLeva);

    model_ = new QStandardItemModel(0, 5, this);
    ui::setHeaders(*model_,
                   {QStringLiteral("Източник"), QStringLiteral("лв."), QStringLiteral("USD"),
                    QStringLiteral("EUR"), QStringLiteral("Общо в лева")});
    grid_ = ui::rowList(this, "grid", model_);

    auto* print = ui::namedPlainButton(this, "btnPrint", QStringLiteral("Печат"));
    connect(print, &QPushButton::clicked, this, &TfrmFinSum::printList);
    auto* exportButton = ui::namedPlainButton(this, "btnExport", QStringLiteral("Експорт"));
    connect(exportButton, &QPushButton::clicked, this, &TfrmFinSum::exportList);
    auto* close = ui::namedPlainButton(this, "btnExit", QStringLiteral("Изход"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnCalcLV);
    bottom->addStretch();
    bottom->addWidget(print);
    bottom->addWidget(exportButton);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(ui::periodRow(this, date1, date2, btnCalc_));
    layout->addWidget(grid_, 1);
    layout->addLayout(bottom);
    resize(760, 400);
    date1->setFocus();
}

void TfrmFinSum::compute() {
    const store::Period period = period_->period();
    try {
        summary_ = finance::financialSummary(db_, period.from, period.to);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    computed_ = period;
    showRows();
    convertIntoLeva();
    btnCalc_->setEnabled(false);
}

void TfrmFinSum::convertIntoLeva() {
    if (summary_.isEmpty())
        return;
    try {
        // A workshop in leva alone that never entered a rate has nothing to convert.
        if (!store::latestRates(db_) && !session_.settings().foreignCurrencies())
            return;
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    const auto rates = finance::ensureRates(this, db_, today_);
    if (!rates)
        return;
    finance::convertIntoLeva(summary_, *rates);
    showRows();
}

void TfrmFinSum::showRows() {
    model_->removeRows(0, model_->rowCount());
    for (const finance::SummaryRow& row : summary_)
        model_->appendRow({ui::valueCell(finance::summarySourceText(row.idNote)),
                           amountCell(row.leva), amountCell(row.usd), amountCell(row.eur),
                           amountCell(row.inLeva)});
    grid_->resizeColumnsToContents();
    grid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
}

ui::PrintHeader TfrmFinSum::printHeader() const {
    ui::PrintHeader header;
    header.title = QStringLiteral("Финансов резултат за периода");
    header.from = computed_.from;
    header.to = computed_.to;
    double total = 0;
    bool converted = false;
    for (const finance::SummaryRow& row : summary_) {
        if (row.inLeva) {
            total += *row.inLeva;
            converted = true;
        }
    }
    if (converted)
        header.totals = {QStringLiteral("Общо в лева: %1").arg(store::formatMoney(total))};
    return header;
}

void TfrmFinSum::printList() {
    ui::printGrid(this, *grid_, printHeader());
}

void TfrmFinSum::exportList() {
    ui::exportGrid(this, *grid_, ui::ExportOptions{QStringLiteral("FinSum.xls")});
}
