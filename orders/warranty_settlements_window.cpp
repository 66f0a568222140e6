/*
 * Shows one warranty giver's claims in a grid and settles the current open one. Each
 * non-spontaneous show sets the period from the first of January of today's year to today, reloads
 * the givers, resets the filter to open claims and lists them. After that the list reloads only
 * through showClaims, which Button1 calls, as do a finished settlement and a claim found settled
 * meanwhile. Changing the giver, filter or period only enables Button1, and showClaims disables it
 * again, so an enabled Button1 means the list no longer matches the choices. Settling reloads the
 * claim, asks TfrmAddWarr for the accepted amounts and passes them to settleClaim with the
 * session's user and now().
 */
#include "orders/warranty_settlements_window.h"

#include "orders/warranty_settlement_dialog.h"
#include "shell/help_window.h"
#include "shell/session.h"
#include "store/database.h"
#include "store/national_currency.h"
#include "store/sql_values.h"
#include "ui/grid_export.h"
#include "ui/grid_printer.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"
#include "ui/period_pickers.h"
#include "ui/row_list.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace orders;

TfrmOtchWarr::TfrmOtchWarr(store::Database& db, const shell::Session& session, QWidget* parent)
    : QDialog(parent), db_(db), session_(session) {
    setObjectName(QStringLiteral("TfrmOtchWarr"));
    setWindowTitle(QStringLiteral("Гаранционни отчети"));

    cmbGarant_ = new QComboBox(this);
    cmbGarant_->setObjectName(QStringLiteral("cmbGarant"));
    cmbGarant_->setMinimumWidth(200);
    cmbFilt_ = new QComboBox(this);
    cmbFilt_->setObjectName(QStringLiteral("cmbFilt"));
    // The order of these texts must match filter(): index 0 is Open, 1 is SettledInPeriod and any
    // other index is All.
    cmbFilt_->addItems(claimFilterTexts());
    date1_ = ui::namedDateEdit(this, "date1");
    date2_ = ui::namedDateEdit(this, "date2");
    // Moving one date past the other brings the moved date back to the other one.
    pickers_ = new ui::PeriodPickers(
        date1_, date2_, {ui::PeriodPickers::Yield::Start, ui::PeriodPickers::Yield::End}, this);
    button1_ = ui::namedPlainButton(this, "Button1", QStringLiteral("Покажи"));
    // Picking another giver or period does not reload the list; it only enables Button1 so the
    // user can ask for the new list.
    connect(cmbGarant_, &QComboBox::currentIndexChanged, this, &TfrmOtchWarr::somethingChanged);
    connect(cmbFilt_, &QComboBox::currentIndexChanged, this, &TfrmOtchWarr::filterChanged);
    connect(pickers_, &ui::PeriodPickers::changed, this, &TfrmOtchWarr::somethingChanged);
    connect(button1_, &QPushButton::clicked, this, &TfrmOtchWarr::showClaims);

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Гарант:"), this));
    bar->addWidget(cmbGarant_);
    bar->addSpacing(12);
    bar->addWidget(cmbFilt_);
    bar->addLayout(ui::periodRow(this, date1_, date2_, button1_), 1);

    model_ = new QSqlQueryModel(this);
    grid_ = ui::rowList(this, "Grid", model_);
    // The ready flag is read from the row that becomes current, so the settle button follows the
    // selection.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmOtchWarr::updateSettleButton);
    // A double click goes through settleCurrent, which returns at once while btnShowOtchet is
    // disabled, so double-clicking a settled row does nothing.
    connect(grid_, &QTableView::doubleClicked, this, &TfrmOtchWarr::settleCurrent);

    btnShowOtchet_ = ui::namedPlainButton(this, "btnShowOtchet", QStringLiteral("Отчет"));
    bitBtn1_ = ui::namedPlainButton(this, "BitBtn1", QStringLiteral("Печат"));
    bitBtn2_ = ui::namedPlainButton(this, "BitBtn2", QStringLiteral("Експорт"));
    bitBtn3_ = ui::namedPlainButton(this, "BitBtn3", QStringLiteral("Затвори"));
    connect(btnShowOtchet_, &QPushButton::clicked, this, &TfrmOtchWarr::settleCurrent);
    connect(bitBtn1_, &QPushButton::clicked, this, &TfrmOtchWarr::printList);
    connect(bitBtn2_, &QPushButton::clicked, this, &TfrmOtchWarr::exportList);
    connect(bitBtn3_, &QPushButton::clicked, this, &TfrmOtchWarr::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnShowOtchet_);
    buttons->addStretch();
    buttons->addWidget(bitBtn1_);
    buttons->addWidget(bitBtn2_);
    buttons->addWidget(bitBtn3_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);
    shell::addHelpAction(this, "Action1", QStringLiteral("Гаранционни_уреждания"));
    resize(900, 520);
}

QDateTime TfrmOtchWarr::now() const {
    // Without setNow each call reads the clock, so the default period and the settling day are
    // taken at different moments.
    return fixedNow_ ? *fixedNow_ : QDateTime::currentDateTime();
}

std::optional<qint64> TfrmOtchWarr::currentClaimId() const {
    // The id comes from the ClaimId column, which stays in the model although the grid hides it.
    return ui::currentRowId(grid_, ClaimId);
}

int TfrmOtchWarr::listedClaims() const {
    return model_->rowCount();
}

ClaimFilter TfrmOtchWarr::filter() const {
    switch (cmbFilt_->currentIndex()) {
    case 0:
        return ClaimFilter::Open;
    case 1:
        return ClaimFilter::SettledInPeriod;
    default:
        return ClaimFilter::All;
    }
}

void TfrmOtchWarr::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows, such as the window system restoring the window, keep the user's giver,
    // filter and period; only shows the program asks for reset them.
    if (event->spontaneous())
        return;
    const QDate today = now().date();
    pickers_->setToday(today);
    pickers_->setPeriod({QDate(today.year(), 1, 1), today});
    fillGivers();
    cmbFilt_->setCurrentIndex(0);
    // Called directly because setCurrentIndex emits nothing when the index is already 0, and the
    // date edits and Button1 must still be set.
    filterChanged();
    // The open claims of the first giver are what the user comes for.
    showClaims();
    cmbGarant_->setFocus();
}

void TfrmOtchWarr::fillGivers() {
    // The chosen giver's id is kept so a refill reselects that giver if it still gives warranty.
    const QVariant chosen = cmbGarant_->currentData();
    QList<WarrantyGiver> givers;
    try {
        givers = warrantyGivers(db_);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
    // The blocker stops clear and addItem from calling somethingChanged for each passing index;
    // showEvent updates Button1 afterwards through filterChanged.
    const QSignalBlocker quiet(cmbGarant_);
    cmbGarant_->clear();
    for (const auto& giver : givers)
        cmbGarant_->addItem(giver.name, giver.id);
    const int again = chosen.isValid() ? cmbGarant_->findData(chosen) : -1;
    // The giver found again wins, else the first giver; with no givers the index is -1, which
    // keeps Button1 disabled.
    cmbGarant_->setCurrentIndex(again >= 0 ? again : (givers.isEmpty() ? -1 : 0));
}

void TfrmOtchWarr::filterChanged() {
    // The dates matter only for SettledInPeriod, so they are editable only then.
    const bool period = filter() == ClaimFilter::SettledInPeriod;
    date1_->setEnabled(period);
    date2_->setEnabled(period);
    somethingChanged();
}

void TfrmOtchWarr::somethingChanged() {
    button1_->setEnabled(cmbGarant_->currentIndex() >= 0);
}

void TfrmOtchWarr::showClaims() {
    const QVariant giver = cmbGarant_->currentData();
    // With no giver the grid is emptied, and updateSettleButton then disables settling, printing
    // and exporting because the model has no rows.
    if (cmbGarant_->currentIndex() < 0 || !giver.isValid()) {
        model_->clear();
        button1_->setEnabled(false);
        updateSettleButton();
        return;
    }
    // The current claim is reselected after the reload. For example, after settling under the Open
    // filter the claim is no longer listed, so row 0 becomes current.
    const auto keep = currentClaimId();
    try {
        ui::showRows(*model_, claimRows(db_, giver.toLongLong(), filter(), pickers_->period()),
                     claimHeaders());
    } catch (const store::DbError& e) {
        // A failed query leaves an empty grid instead of the previous giver's rows.
        model_->clear();
        ui::error(this, e.message());
    }
    // ClaimId and ClaimReady are hidden but stay in the model, because currentClaimId and
    // updateSettleButton read them.
    grid_->setColumnHidden(ClaimId, true);
    grid_->setColumnHidden(ClaimReady, true);
    ui::fitColumnsOnce(grid_);
    if (!(keep && ui::selectRowWithId(grid_, ClaimId, *keep)) && model_->rowCount() > 0)
        grid_->selectRow(0);
    // The list now matches the choices, so Button1 stays off until one of them changes.
    button1_->setEnabled(false);
    updateSettleButton();
}

void TfrmOtchWarr::updateSettleButton() {
    const QModelIndex current = grid_->currentIndex();
    const bool open =
        current.isValid() && !store::boolFromDb(model_->index(current.row(), ClaimReady).data());
    // Print and export need rows, and settling also needs a current row whose claim is not ready.
    btnShowOtchet_->setEnabled(model_->rowCount() > 0 && open);
    bitBtn1_->setEnabled(model_->rowCount() > 0);
    bitBtn2_->setEnabled(model_->rowCount() > 0);
}

void TfrmOtchWarr::settleCurrent() {
    // This guard covers the double click, which reaches this method whatever the button's state.
    if (!btnShowOtchet_->isEnabled())
        return;
    const auto id = currentClaimId();
    std::optional<Claim> claim;
    try {
        // The claim is read again from the database instead of the grid, so a claim settled on
        // another workstation is caught here.
        claim = id ? loadClaim(db_, *id) : std::nullopt;
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    if (!claim || claim->ready) {
        // Settled or gone meanwhile: show the list as it is now.
        showClaims();
        return;
    }
    TfrmAddWarr dialog(claim->parts, claim->labour, store::nationalCurrency(db_), this);
    // If the dialog is cancelled nothing is written and the list is not reloaded.
    if (ui::runModal(dialog) != QDialog::Accepted)
        return;
    try {
        settleClaim(db_,
                    {claim->id, dialog.acceptedParts(), dialog.acceptedLabour(), session_.userId()},
                    now());
    } catch (const ClaimRefused& e) {
        // ClaimRefused derives from store::DbError, so it must be caught first to show a warning
        // instead of an error.
        ui::message(this, ui::captionMessage(), e.message(), ui::MessageIcon::Warning);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
    // The list is reloaded after success and after both failures, so the row shows the claim as it
    // now is.
    showClaims();
    grid_->setFocus();
}

void TfrmOtchWarr::printList() {
    if (model_->rowCount() == 0)
        return;
    ui::PrintHeader header;
    header.title = windowTitle();
    // The header names the giver and the filter; the period is printed only when the filter uses
    // it.
    header.lines = {cmbGarant_->currentText() + QStringLiteral(" - ") + cmbFilt_->currentText()};
    if (filter() == ClaimFilter::SettledInPeriod) {
        const store::Period period = pickers_->period();
        header.from = period.from;
        header.to = period.to;
    }
    ui::printGrid(this, *grid_, header);
}

void TfrmOtchWarr::exportList() {
    if (model_->rowCount() == 0)
        return;
    ui::exportGrid(this, *grid_, ui::ExportOptions{QStringLiteral("Warranties")});
}
