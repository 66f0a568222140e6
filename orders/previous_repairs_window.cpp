/*
 * A read-only dialog showing earlier repairs passed in by the caller, one row per repair, under a
 * bold heading made of the car's make, model and registration number. Nothing is loaded from the
 * database. Printing puts that same heading into the print title.
 */
#include "orders/previous_repairs_window.h"

#include "ui/grid_printer.h"
#include "ui/row_list.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// An invalid date gives an empty cell instead of text for an invalid date.
QVariant dateOrNothing(const QDate& date) {
    return date.isValid() ? QVariant(date) : QVariant();
}

} // namespace

TfrmPrevious::TfrmPrevious(const QList<orders::PreviousRepair>& rows, const QString& marka,
                           const QString& model, const QString& regNo, QWidget* parent)
    : QDialog(parent), car_(QStringList{marka, model, regNo}.join(QLatin1Char(' '))) {
    setObjectName(QStringLiteral("TfrmPrevious"));
    setWindowTitle(QStringLiteral("Предишни ремонти"));

    auto* list = new QStandardItemModel(0, 8, this);
    list->setHorizontalHeaderLabels({QStringLiteral("Поръчка №"), QStringLiteral("Приета"),
                                     QStringLiteral("Готова на"), QStringLiteral("Тип"),
                                     QStringLiteral("Състояние"), QStringLiteral("Километри"),
                                     QStringLiteral("Сума"), QStringLiteral("Оплакване")});
    for (const orders::PreviousRepair& r : rows) {
        QString defect = r.defect;
        // Newlines in the complaint are turned into spaces so that each repair keeps one line in
        // the grid.
        defect.replace(QLatin1Char('\n'), QLatin1Char(' '));
        list->appendRow({ui::valueCell(r.number), ui::valueCell(dateOrNothing(r.porDate)),
                         ui::valueCell(dateOrNothing(r.readyDate)), ui::valueCell(r.typeText),
                         ui::valueCell(r.state), ui::valueCell(r.km), ui::valueCell(r.amount),
                         ui::valueCell(defect)});
    }
    grid_ = ui::rowList(this, "grid", list);
    // Called after the rows are in, so the column widths fit the data and not just the headers.
    grid_->resizeColumnsToContents();

    auto* carLabel = new QLabel(car_, this);
    carLabel->setObjectName(QStringLiteral("lbCar"));
    QFont bold = carLabel->font();
    bold.setBold(true);
    carLabel->setFont(bold);
    auto* btnPrn = new QPushButton(QStringLiteral("Печат"), this);
    btnPrn->setObjectName(QStringLiteral("btnPrn"));
    auto* btnClose = new QPushButton(QStringLiteral("Изход"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    connect(btnPrn, &QPushButton::clicked, this, &TfrmPrevious::printList);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    // Stretch factor 1 lets the heading take the spare width and pushes the buttons to the right
    // edge.
    buttons->addWidget(carLabel, 1);
    buttons->addWidget(btnPrn);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(grid_);
    resize(820, 360);
}

QString TfrmPrevious::printTitle() const {
    // The car goes on a second line of the title, under the fixed text.
    return QStringLiteral("Предишни ремонти на\n") + car_;
}

void TfrmPrevious::printList() {
    ui::PrintHeader header;
    header.title = printTitle();
    ui::printGrid(this, *grid_, header);
}
