/*
 * Lists one client's payments that no invoice covers yet, with the client picked from a combo of
 * firms, and lets the selected rows be invoiced together, deleted or printed. load reads the
 * payments into payments_ and rebuilds the grid from them in order, so grid row i is payments_[i];
 * selected() depends on that order. Invoicing and deleting both end with load, so the grid then
 * shows what remains.
 */
#include "invoicing/unbilled_payments_window.h"

#include "invoicing/client_firms.h"
#include "invoicing/invoice_body_dialog.h"
#include "invoicing/invoice_header_dialog.h"
#include "store/currency.h"
#include "store/database.h"
#include "store/db_error.h"
#include "ui/grid_printer.h"
#include "ui/message_box.h"
#include "ui/row_list.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

// today is passed on to the invoice header and defaults to the current date.
TfrmNoFactured::TfrmNoFactured(store::Database& db, const shell::Session& session, QWidget* parent,
                               const QDate& today)
    : QDialog(parent), db_(db), session_(session), today_(today) {
    setObjectName(QStringLiteral("TfrmNoFactured"));
    setWindowTitle(QStringLiteral("Нефактурирани плащания"));
    auto* toolbar = new QToolBar(this);
    auto action = [&](const char* name, const QString& text) {
        QAction* a = toolbar->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    connect(action("mnNewDog", QStringLiteral("Фактура")), &QAction::triggered, this,
            &TfrmNoFactured::invoiceSelected);
    connect(action("TBItem1", QStringLiteral("Изтриване")), &QAction::triggered, this,
            &TfrmNoFactured::deleteSelected);
    connect(action("mnPrnDates", QStringLiteral("Печат")), &QAction::triggered, this,
            &TfrmNoFactured::printList);
    cmbSpr_ = new QComboBox(this);
    cmbSpr_->setObjectName(QStringLiteral("cmbSpr"));
    // Each item holds the firm id as its data, which clientId reads back.
    for (const auto& firm : invoicing::firmNames(db_))
        cmbSpr_->addItem(firm.name, firm.id);
    model_ = new QStandardItemModel(this);
    grid_ = ui::rowList(this, "grid", model_);
    grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolbar);
    auto* clientRow = new QHBoxLayout;
    clientRow->addWidget(new QLabel(QStringLiteral("Клиент:"), this));
    clientRow->addWidget(cmbSpr_, 1);
    layout->addLayout(clientRow);
    layout->addWidget(grid_, 1);
    resize(760, 480);
    // Connected only after the combo is filled, so adding items loads nothing. If filling already
    // left index 0 current, setCurrentIndex emits no signal, and the explicit load below fills the
    // grid once.
    connect(cmbSpr_, &QComboBox::currentIndexChanged, this, &TfrmNoFactured::load);
    if (cmbSpr_->count() > 0)
        cmbSpr_->setCurrentIndex(0);
    load();
    cmbSpr_->setFocus();
}

qint64 TfrmNoFactured::clientId() const {
    // An empty combo has no current data, which converts to 0.
    return cmbSpr_->currentData().toLongLong();
}

void TfrmNoFactured::load() {
    try {
        payments_ = invoicing::unbilledPayments(db_, clientId());
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        // On a failed read the list is emptied, so the grid and payments_ stay in step and no
        // stale rows can be invoiced.
        payments_.clear();
    }
    // clear() also drops the header labels, so they are set again after the rows are added.
    model_->clear();
    // Each amount in the currency it was paid in: a payment given back by an invoice cancelled
    // after the move to the euro stays in leva.
    for (const auto& p : payments_)
        model_->appendRow({ui::valueCell(p.data), ui::valueCell(p.opis),
                           ui::valueCell(p.suma.amount),
                           ui::valueCell(store::currencyText(p.suma.currency))});
    model_->setHorizontalHeaderLabels({QStringLiteral("Дата"), QStringLiteral("Описание"),
                                       QStringLiteral("Сума"), QStringLiteral("Валута")});
    grid_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // The first row starts out selected, so the toolbar actions have something to act on.
    if (!payments_.isEmpty()) {
        grid_->selectRow(0);
        grid_->setFocus();
    }
}

void TfrmNoFactured::selectRows(const QList<int>& rows) {
    // Replaces any earlier selection rather than adding to it, and each row is selected whole.
    grid_->clearSelection();
    for (const int row : rows)
        grid_->selectionModel()->select(model_->index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

QList<invoicing::UnbilledPayment> TfrmNoFactured::selected() const {
    QList<invoicing::UnbilledPayment> result;
    for (const QModelIndex& i : grid_->selectionModel()->selectedRows()) {
        // Each selected row maps to the payment at the same index; rows past the end of payments_
        // are skipped.
        if (i.row() < payments_.size())
            result.append(payments_.at(i.row()));
    }
    return result;
}

void TfrmNoFactured::invoiceSelected() {
    const auto chosen = selected();
    if (payments_.isEmpty() || chosen.isEmpty())
        return;
    if (!ui::ask(this,
                 QStringLiteral("Ще се създаде фактура за селектираните линии в таблицата!\n"
                                "Желаете ли да продължите?"),
                 QStringLiteral("Изтриване")))
        return;
    TfmFactData header(db_, session_, this, today_);
    // The header is prepared for this client's payments. The body receives the chosen payments as
    // its lines, but only if the header is accepted.
    header.preparePayments(clientId());
    if (ui::runModal(header) == QDialog::Accepted) {
        TfmFactSt body(db_, header, this);
        body.startPayments(chosen);
        ui::runModal(body);
    }
    // Stored invoices consumed their payments whether or not they were printed.
    load();
}

void TfrmNoFactured::deleteSelected() {
    const auto chosen = selected();
    if (payments_.isEmpty() || chosen.isEmpty())
        return;
    if (!ui::ask(this,
                 QStringLiteral("Ще бъдат изтрити селектираните линии в таблицата!\nЖелаете ли "
                                "да продължите?"),
                 QStringLiteral("Изтриване")))
        return;
    QList<qint64> ids;
    for (const auto& p : chosen)
        ids.append(p.id);
    try {
        invoicing::deleteUnbilledPayments(db_, ids);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
    load();
}

void TfrmNoFactured::printList() {
    // An empty list prints nothing. The printout is taken from the grid as shown and titled with
    // the client's name.
    if (payments_.isEmpty())
        return;
    ui::PrintHeader header;
    header.title = QStringLiteral("Нефактуриани плащания от ") + cmbSpr_->currentText();
    ui::printGrid(this, *grid_, header);
}
