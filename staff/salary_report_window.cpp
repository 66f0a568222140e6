/*
 * Lists every paid salary with the total paid under it, and prints or exports that list. The
 * constructor builds the widgets and loads once. reload reads the changeover date and the
 * salaries, fills the model and works out the total and its currency. totalLines turns these into
 * the label text, and printHeader reuses the same lines, so the screen and the print show one
 * total.
 */
#include "staff/salary_report_window.h"

#include "staff/earnings_controls.h"
#include "store/database.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "ui/grid_export.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"
#include "ui/row_list.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QString totalText(double total, int currency) {
    return QStringLiteral("Общо изплатено: %1").arg(store::amountWithCurrency(total, currency));
}

} // namespace

TsrSprZaplati::TsrSprZaplati(store::Database& db, QWidget* parent) : QDialog(parent), db_(db) {
    setObjectName(QStringLiteral("TsrSprZaplati"));
    setWindowTitle(QStringLiteral("Справка изплатени заплати"));

    model_ = new QStandardItemModel(this);
    grZapl_ = ui::rowList(this, "grZapl", model_);
    lTotal_ = new QLabel(this);
    lTotal_->setObjectName(QStringLiteral("lTotal"));
    lTotal_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* print = ui::namedPlainButton(this, "BitBtn1", QStringLiteral("Печат"));
    auto* xlsx = ui::namedPlainButton(this, "BitBtn2", QStringLiteral("Експорт"));
    auto* close = ui::namedPlainButton(this, "BitBtn3", QStringLiteral("Затвори"));
    connect(print, &QPushButton::clicked, this, &TsrSprZaplati::printList);
    connect(xlsx, &QPushButton::clicked, this, &TsrSprZaplati::exportList);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(print);
    buttons->addWidget(xlsx);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grZapl_);
    layout->addWidget(lTotal_);
    layout->addLayout(buttons);
    resize(820, 520);
    reload();
}

void TsrSprZaplati::reload() {
    // asPaid sums the salaries as written; inEuro sums them with leva ones converted; inLeva
    // counts the leva ones.
    double asPaid = 0;
    double inEuro = 0;
    qint64 inLeva = 0;
    QList<staff::SalaryRecord> records;
    // Reset first, so a failed read keeps no changeover date from an earlier load.
    euroSince_.reset();
    try {
        // On a database error the user is told, and the list shows what was read before the
        // failure, at worst nothing with a zero total.
        euroSince_ = store::euroSince(db_);
        records = staff::allSalaryRecords(db_);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
    staff::showSalaries(*model_, records);
    for (const staff::SalaryRecord& r : records) {
        asPaid += r.total();
        // Leva salaries count in a total in euro at the fixed rate.
        inEuro += r.currency == store::kLeva ? r.total() / store::kLevaPerEuro : r.total();
        // This count against records.size() lets totalsCurrency tell whether leva and euro
        // salaries mix. For example, 1 of 3 is mixed, 0 of 3 or 3 of 3 is not.
        inLeva += r.currency == store::kLeva ? 1 : 0;
    }
    // The national currency of today decides the currency of the total when the salaries do not
    // mix.
    totalCurrency_ = store::totalsCurrency(
        inLeva, records.size(), store::nationalCurrencyOn(euroSince_, QDate::currentDate()));
    // Mixed salaries are totalled in euro; otherwise the plain sum is in the one currency they all
    // share.
    total_ = store::roundMoney(totalCurrency_.mixed ? inEuro : asPaid);
    lTotal_->setText(totalLines().join(QLatin1Char('\n')));
    grZapl_->setColumnHidden(staff::SalaryId, true);
    // The salaries as paid; the earnings to the cent belong to the salary window's one month.
    grZapl_->setColumnHidden(staff::SalaryEarned, true);
    grZapl_->resizeColumnsToContents();
    grZapl_->horizontalHeader()->setStretchLastSection(true);
    // The last row is selected when there is one; an empty list selects nothing.
    if (model_->rowCount() > 0)
        grZapl_->selectRow(model_->rowCount() - 1);
}

ui::PrintHeader TsrSprZaplati::printHeader() const {
    ui::PrintHeader header;
    header.title = QStringLiteral("Справка изплатени заплати");
    header.totals = totalLines();
    return header;
}

QStringList TsrSprZaplati::totalLines() const {
    QStringList lines = {totalText(total_, totalCurrency_.code)};
    // The note needs the changeover date, so it is left out when that date could not be read.
    if (totalCurrency_.mixed && euroSince_)
        lines << store::mixedTotalsNote(*euroSince_);
    return lines;
}

void TsrSprZaplati::printList() {
    ui::printGrid(this, *grZapl_, printHeader());
}

void TsrSprZaplati::exportList() {
    // The export is offered under the name Spravka_Zaplati.
    ui::exportGrid(this, *grZapl_, ui::ExportOptions{QStringLiteral("Spravka_Zaplati")});
}
