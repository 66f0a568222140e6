/*
 * Fills two Qt item models for the salary windows, with one row per record: showEarnings lays out
 * earnings entries and showSalaries lays out paid salaries, each column placed by the enum in its
 * header. Both clear the model first, so every call replaces the whole content, headers included,
 * and the rows keep the order of the given list.
 */
#include "staff/earnings_controls.h"

#include "ui/row_list.h"

#include <QStandardItemModel>

namespace staff {

namespace {

// Turns a missing amount into an invalid QVariant instead of zero, so the cell stays empty rather
// than showing 0.
QVariant optionalAmount(const std::optional<double>& amount) {
    return amount ? QVariant(*amount) : QVariant();
}

} // namespace

void showEarnings(QStandardItemModel& model, const QList<EarningRecord>& records) {
    // clear() also drops the header data and the column count, which is why both are set again on
    // each call.
    model.clear();
    model.setColumnCount(EarningColumnCount);
    ui::setHeaders(model,
                   {QStringLiteral("Служител"), QStringLiteral("Дата"), QStringLiteral("Поръчка №"),
                    QStringLiteral("Основание"), QStringLiteral("Аванс / удръжка"),
                    QStringLiteral("Заработка"), QStringLiteral("Изплатено"), QStringLiteral("№")});
    for (const EarningRecord& r : records) {
        // Cells are placed by enum index, so the header list above must keep the enum's order;
        // every one of the EarningColumnCount slots is filled before the row is appended.
        QList<QStandardItem*> row(EarningColumnCount);
        row[EarningClerk] = ui::valueCell(r.clerkName);
        row[EarningDate] = ui::valueCell(r.date);
        row[EarningOrder] = ui::valueCell(r.orderNo ? QVariant(*r.orderNo) : QVariant());
        row[EarningNote] = ui::valueCell(r.notes);
        row[EarningDeducted] = ui::valueCell(optionalAmount(r.deducted()));
        row[EarningEarned] = ui::valueCell(optionalAmount(r.earned()));
        row[EarningPaid] = ui::valueCell(r.paid);
        row[EarningId] = ui::valueCell(r.id);
        model.appendRow(row);
    }
}

void showSalaries(QStandardItemModel& model, const QList<SalaryRecord>& records) {
    model.clear();
    model.setColumnCount(SalaryColumnCount);
    ui::setHeaders(model, {QStringLiteral("Служител"), QStringLiteral("Дата"),
                           QStringLiteral("Аванси и удръжки"), QStringLiteral("Заработено"),
                           QStringLiteral("Заработка"), QStringLiteral("Заплата"),
                           QStringLiteral("Сума"), QStringLiteral("Месец"), QStringLiteral("№")});
    // The salary pays the earnings in whole units: the figure to the cent stands beside them.
    model.setHeaderData(SalaryEarned, Qt::Horizontal,
                        QStringLiteral("Заработката за месеца до цент"), Qt::ToolTipRole);
    model.setHeaderData(SalaryEarnings, Qt::Horizontal,
                        QStringLiteral("Заработката, закръглена до цяло число, както се изплаща"),
                        Qt::ToolTipRole);
    for (const SalaryRecord& r : records) {
        QList<QStandardItem*> row(SalaryColumnCount);
        row[SalaryClerk] = ui::valueCell(r.clerkName);
        row[SalaryDate] = ui::valueCell(r.date);
        row[SalaryDeductions] = ui::valueCell(r.deductions);
        // Empty when the record carries no figure to the cent.
        row[SalaryEarned] = ui::valueCell(optionalAmount(r.earnedToTheCent));
        // Whole units, shown as every other amount.
        row[SalaryEarnings] = ui::valueCell(double(r.earnings));
        row[SalaryPay] = ui::valueCell(r.pay);
        row[SalaryTotal] = ui::valueCell(r.total());
        row[SalaryMonthColumn] = ui::valueCell(monthText(r.month));
        row[SalaryId] = ui::valueCell(r.id);
        model.appendRow(row);
    }
}

} // namespace staff
