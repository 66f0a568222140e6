/*
 * Shows the sales report and lets a sold line be taken back. It fills the shared parts-report
 * filter with client firms, maps the filter to SalesCriteria for the sales_report queries, and
 * keeps the hidden SaleId column for locating rows. The Връщане button reloads the current line,
 * asks TfrmBackSale for the count and settlement, fetches exchange rates only when needed, and
 * calls returnSale. After that it searches again and selects the line once more.
 */
#include "sales/sales_report_window.h"

#include "finance/finance_commands.h"
#include "invoicing/client_firms.h"
#include "sales/sale_return.h"
#include "sales/sale_return_dialog.h"
#include "sales/sales_report.h"
#include "shell/help_window.h"
#include "shell/session.h"
#include "store/database.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"
#include "ui/row_list.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTableView>

using namespace sales;

TsrSprSales::TsrSprSales(store::Database& db, const shell::Session& session, QWidget* parent,
                         const QDate& today)
    : PartsReportWindow(db,
                        {{QStringLiteral("Клиент:"), true, true},
                         QStringLiteral("SprSales/grid"),
                         QStringLiteral("BitBtn2")},
                        parent, today),
      session_(session) {
    setObjectName(QStringLiteral("TsrSprSales"));
    setWindowTitle(QStringLiteral("Справка продажби"));
    auto* btnBack = ui::namedPlainButton(this, "btnBack", QStringLiteral("Връщане"));
    btnBack->setToolTip(QStringLiteral("Връщане на избрания ред в склада"));
    connect(btnBack, &QPushButton::clicked, this, &TsrSprSales::returnLine);
    // Index 0 puts the return button first among the window's commands.
    commands()->insertWidget(0, btnBack);
    shell::addHelpAction(this, "Action1", QStringLiteral("СправкаПродажби"));
    // The partner list is filled before the filter is reset to today and the first date field
    // takes focus.
    fillPartners();
    filter()->reset(today);
    filter()->focusFirstDate();
}

void TsrSprSales::fillPartners() {
    QList<QPair<qint64, QString>> partners;
    // On a database error the message is shown, and the filter still receives whatever firms were
    // read before it, possibly none.
    try {
        for (const invoicing::FirmName& firm : invoicing::firmNames(db()))
            partners.append({firm.id, firm.name});
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
    filter()->setPartners(partners);
}

warehouse::ReportSelection TsrSprSales::selection() const {
    SalesCriteria c;
    // Every filter value is passed on, but a receipt number makes salesSelection ignore the
    // others.
    c.receiptNo = filter()->receiptNo();
    c.from = filter()->from();
    c.to = filter()->to();
    c.text = filter()->text();
    c.field = filter()->field();
    c.clientId = filter()->partnerId();
    c.clientName = filter()->partnerName();
    return salesSelection(db(), c);
}

QSqlQuery TsrSprSales::query(const warehouse::ReportSelection& selection) {
    return salesRows(db(), selection);
}

int TsrSprSales::rowCount(const warehouse::ReportSelection& selection) {
    return salesRowCount(db(), selection);
}

QStringList TsrSprSales::headers() const {
    return salesHeaders();
}

QString TsrSprSales::exportName() const {
    return QStringLiteral("Prodazhbi.xls");
}

void TsrSprSales::arrangeColumns() {
    // The id is hidden but stays in the model, because returnLine and the reselection after a
    // return read it.
    grid()->setColumnHidden(SaleId, true);
}

ui::PrintHeader TsrSprSales::printHeader() const {
    return headerFor(QStringLiteral("Справка продажби"));
}

void TsrSprSales::returnLine() {
    // Nothing happens on an empty list or when no current row carries an id.
    const std::optional<qint64> id = ui::currentRowId(grid(), SaleId);
    if (rows().rowCount() == 0 || !id)
        return;
    std::optional<SaleLine> line;
    try {
        // The line is read again from the database instead of taken from the grid, so the dialog
        // works on its current state.
        line = loadSaleLine(db(), *id);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    // An empty result means the sale is no longer there. The user is told and the list is
    // refreshed so the stale row disappears.
    if (!line) {
        ui::message(this, ui::captionMessage(),
                    QStringLiteral("Продажбата вече е върната от друго работно място."),
                    ui::MessageIcon::Warning);
        searchAgain();
        return;
    }

    TfrmBackSale dialog(*line, this);
    if (ui::runModal(dialog) != QDialog::Accepted)
        return;

    const QDate day = today();
    std::optional<store::Rates> rates;
    try {
        // Rates are requested only when returnNeedsRates says so; if the user ends up with none,
        // the return is abandoned before anything is written.
        if (returnNeedsRates(db(), *line)) {
            rates = finance::ensureRates(this, db(), day);
            if (!rates)
                return; // no rates, no conversion: nothing is written
        }
        // The date comes from the window's own today, which the constructor takes, and the time is
        // the real current time.
        const QDateTime now(day, QTime::currentTime());
        // A refusal means nothing was returned. A serial number already in stock is shown as an
        // error and any other refusal as a warning; LineChanged also refreshes the list.
        if (const auto refusal = returnSale(db(), *line, dialog.count(), dialog.settlement(),
                                            session_.userId(), rates, now)) {
            const auto icon = refusal->kind == ReturnRefusal::Kind::SerialInStock
                                  ? ui::MessageIcon::Error
                                  : ui::MessageIcon::Warning;
            ui::message(this, refusal->caption, refusal->text, icon);
            if (refusal->kind == ReturnRefusal::Kind::LineChanged)
                searchAgain();
            return;
        }
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    // After a successful return the list is rebuilt. The same sale is selected again if it is
    // still listed; otherwise the first row is selected on its date cell, because the id column is
    // hidden.
    searchAgain();
    if (rows().rowCount() > 0) {
        if (!ui::selectRowWithId(grid(), SaleId, line->id))
            grid()->setCurrentIndex(rows().index(0, SaleDate));
        grid()->setFocus();
    }
}
