/*
 * Window of the service contracts: the contract list on the left (current ones or all, reread only
 * when Покажи is pressed), the chosen contract's visits on the right and, on demand, a floating
 * panel with its instalments. Each reload of the contract list picks a row with selection signals
 * blocked and then runs contractChanged once, which rereads the visits and instalments and sets
 * which commands are enabled. The commands call the orders functions inside try blocks that turn
 * store::DbError into an error message, then reload the lists so they show what the database now
 * holds. Times come from now(), which a fixedNow_ value overrides.
 */
#include "orders/service_contracts_window.h"

#include "orders/contract_dialog.h"
#include "orders/visit_dialog.h"
#include "orders/visit_schedule.h"
#include "orders/visits.h"
#include "shell/help_window.h"
#include "shell/session.h"
#include "store/database.h"
#include "ui/grid_printer.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"
#include "ui/row_list.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

using Kind = ui::TypedQueryModel::Kind;

// buildLists must run before buildCommands, which connects to the selection models of dtDog_ and
// dtDates_ and places splitter_; updateCommands needs the actions of both.
TfrmAbonament::TfrmAbonament(store::Database& db, const shell::Session& session, QWidget* parent)
    : QDialog(parent), db_(db), session_(session) {
    setObjectName(QStringLiteral("TfrmAbonament"));
    setWindowTitle(QStringLiteral("Абонаментно обслужване"));
    setSizeGripEnabled(true);
    buildLists();
    buildCommands();
    updateCommands();
    // Screens 800 pixels wide or narrower get the window maximized, otherwise it opens at 950 by
    // 700; the null check covers a session with no primary screen.
    if (QGuiApplication::primaryScreen() && QGuiApplication::primaryScreen()->size().width() <= 800)
        setWindowState(Qt::WindowMaximized);
    else
        resize(950, 700);
}

void TfrmAbonament::buildLists() {
    cmbSpr_ = new QComboBox(this);
    cmbSpr_->setObjectName(QStringLiteral("cmbSpr"));
    // Index 0 is the current contracts: reloadContracts passes currentIndex() == 0 as currentOnly
    // to contractRows.
    cmbSpr_->addItems({QStringLiteral("Текущи договори"), QStringLiteral("Всички договори")});
    btnSpr_ = ui::namedPlainButton(this, "btnSpr", QStringLiteral("Покажи"));
    // Changing the choice only enables Покажи; the list is reread when it is pressed, and runList
    // disables the button again.
    connect(cmbSpr_, &QComboBox::currentIndexChanged, this, [this] { btnSpr_->setEnabled(true); });
    connect(btnSpr_, &QPushButton::clicked, this, &TfrmAbonament::runList);

    contractModel_ = new ui::TypedQueryModel(this);
    contractModel_->setColumnKind(orders::ContractBegin, Kind::Day);
    contractModel_->setColumnKind(orders::ContractEnd, Kind::Day);
    dtDog_ = ui::rowList(this, "dtDog", contractModel_);
    dtDog_->horizontalHeader()->setStretchLastSection(true);

    visitModel_ = new ui::TypedQueryModel(this);
    visitModel_->setColumnKind(orders::ContractVisitDate, Kind::Day);
    visitModel_->setColumnKind(orders::ContractVisitVisited, Kind::Flag);
    dtDates_ = ui::rowList(this, "dtDates", visitModel_);
    dtDates_->horizontalHeader()->setStretchLastSection(true);
    // A double click takes the same path as Отчет, including its check that the command is
    // enabled.
    connect(dtDates_, &QTableView::doubleClicked, this, &TfrmAbonament::reportVisit);

    auto* left = new QWidget(this);
    auto* choice = new QHBoxLayout;
    choice->addWidget(cmbSpr_, 1);
    choice->addWidget(btnSpr_);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addLayout(choice);
    leftLayout->addWidget(dtDog_, 1);
    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(new QLabel(QStringLiteral("Посещения по договора"), right));
    rightLayout->addWidget(dtDates_, 1);
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->addWidget(left);
    splitter_->addWidget(right);
    // Neither list can be dragged down to nothing.
    splitter_->setChildrenCollapsible(false);

    // Instalments
    pnPay_ = ui::floatingPanel(this, "pnPay");
    // Empty until contractChanged writes the contract's number and client.
    payTitle_ = ui::panelTitle(pnPay_, QString());
    payModel_ = new ui::TypedQueryModel(this);
    payModel_->setColumnKind(orders::InstalmentDue, Kind::Day);
    payModel_->setColumnKind(orders::InstalmentPaid, Kind::Flag);
    payDog_ = ui::rowList(pnPay_, "payDog", payModel_);
    payDog_->horizontalHeader()->setStretchLastSection(true);
    // A double click pays the earliest unpaid instalment, not the clicked row: payNext ignores the
    // index it is given.
    connect(payDog_, &QTableView::doubleClicked, this, &TfrmAbonament::payNext);
    btnPay_ = ui::namedPlainButton(pnPay_, "btnPay", QStringLiteral("Плащане на вноска"));
    connect(btnPay_, &QPushButton::clicked, this, &TfrmAbonament::payNext);
    auto* closePay = ui::namedPlainButton(pnPay_, "btnClosePay", QStringLiteral("Затвори"));
    connect(closePay, &QPushButton::clicked, this, [this] { showPayments(false); });
    auto* payButtons = new QHBoxLayout;
    payButtons->addWidget(btnPay_);
    payButtons->addStretch();
    payButtons->addWidget(closePay);
    auto* payLayout = new QVBoxLayout(pnPay_);
    payLayout->addWidget(payTitle_);
    payLayout->addWidget(payDog_, 1);
    payLayout->addLayout(payButtons);
    // placePayments only moves the panel; its size stays fixed.
    pnPay_->setFixedSize(380, 300);
}

void TfrmAbonament::buildCommands() {
    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("toolbar"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto add = [&](const char* name, const QString& text) {
        QAction* a = toolbar->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    mnNewDog_ = add("mnNewDog", QStringLiteral("Нов договор"));
    mnChange_ = add("mnChange", QStringLiteral("Промяна"));
    mnClose_ = add("mnClose", QStringLiteral("Анулиране"));
    toolbar->addSeparator();
    mnVisit_ = add("mnVisit", QStringLiteral("Отчет"));
    mnPay_ = add("mnPay", QStringLiteral("Плащания"));
    // Checkable so the action shows the panel's state; showPayments sets the check back when it
    // refuses to open.
    mnPay_->setCheckable(true);
    toolbar->addSeparator();
    mnPrnGrid_ = add("mnPrnGrid", QStringLiteral("Печат договори"));
    mnPrnDates_ = add("mnPrnDates", QStringLiteral("Печат посещения"));
    connect(mnNewDog_, &QAction::triggered, this, &TfrmAbonament::newContract);
    connect(mnChange_, &QAction::triggered, this, &TfrmAbonament::changeTerms);
    connect(mnClose_, &QAction::triggered, this, &TfrmAbonament::cancelContract);
    connect(mnVisit_, &QAction::triggered, this, &TfrmAbonament::reportVisit);
    connect(mnPay_, &QAction::toggled, this, &TfrmAbonament::showPayments);
    connect(mnPrnGrid_, &QAction::triggered, this, &TfrmAbonament::printContracts);
    connect(mnPrnDates_, &QAction::triggered, this, &TfrmAbonament::printVisits);
    toolbar->addSeparator();
    QAction* help = shell::addHelpAction(this, "mnHelp", QStringLiteral("Абонаменти"));
    help->setText(QStringLiteral("Помощ"));
    toolbar->addAction(help);

    // Both lists must already exist here; a new current contract rereads visits and instalments, a
    // new current visit only reevaluates Отчет.
    connect(dtDog_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmAbonament::contractChanged);
    connect(dtDates_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmAbonament::updateVisitCommand);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(toolbar);
    layout->addWidget(splitter_, 1);
}

QDateTime TfrmAbonament::now() const {
    // With fixedNow_ set, payments are booked at that time instead of the clock's.
    return fixedNow_ ? *fixedNow_ : QDateTime::currentDateTime();
}

void TfrmAbonament::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only a show the program asks for resets the window; a spontaneous one from the window
    // system, such as a restore from minimized, keeps the lists and the choice as they were.
    if (!event->spontaneous())
        openWindow();
}

void TfrmAbonament::openWindow() {
    // Each opening starts from the current contracts with the payments panel closed and Отчет off
    // until a visit is chosen.
    cmbSpr_->setCurrentIndex(0);
    cmbSpr_->setFocus();
    mnVisit_->setEnabled(false);
    showPayments(false);
    runList();
}

void TfrmAbonament::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const int width = splitter_->width();
    // The splitter is reset to one third and two thirds on every resize: 900 pixels give 300 to
    // the contracts and 600 to the visits, undoing a drag.
    splitter_->setSizes({width / 3, width - width / 3});
    // The panel follows the contract list's new position.
    placePayments();
}

void TfrmAbonament::runList() {
    // The chosen contract stays chosen when it is still in the new list.
    reloadContracts(currentContract());
    btnSpr_->setEnabled(false);
}

void TfrmAbonament::reloadContracts(std::optional<qint64> keep) {
    try {
        ui::showRows(*contractModel_,
                     orders::contractRows(db_, cmbSpr_->currentIndex() == 0, today()),
                     orders::contractHeaders());
    } catch (const store::DbError& e) {
        // On failure the list is emptied but the steps below still run, so no contract is current
        // and the commands that need one are disabled.
        contractModel_->clear();
        ui::error(this, e.message());
    }
    dtDog_->setColumnHidden(orders::ContractCovers, true);
    dtDog_->setColumnHidden(orders::ContractClientId, true);
    {
        // The visits and instalments are read once, below, for the row chosen here.
        const QSignalBlocker block(dtDog_->selectionModel());
        // The first row is taken when no contract is kept or the kept one is not listed, for
        // example one that ended while only current contracts are shown.
        if (!(keep && selectContract(*keep)) && contractModel_->rowCount() > 0)
            dtDog_->selectRow(0);
    }
    dtDog_->resizeColumnsToContents();
    contractChanged();
}

void TfrmAbonament::contractChanged() {
    // No visit is kept: for a newly chosen contract the list opens at its first visit not yet
    // made.
    reloadVisits(std::nullopt);
    reloadInstalments();
    const auto number = currentContract();
    payTitle_->setText(
        number ? QStringLiteral("Плащания по договор %1 - %2").arg(*number).arg(currentClient())
               : QString());
    updateCommands();
}

void TfrmAbonament::reloadVisits(std::optional<qint64> keep) {
    const auto number = currentContract();
    if (!number) {
        visitModel_->clear();
        updateCommands();
        return;
    }
    // The row is remembered before the reload so a visit that went can be replaced by the row at
    // the same place.
    const int row = dtDates_->currentIndex().row();
    try {
        ui::showRows(*visitModel_, orders::contractVisitRows(db_, *number),
                     orders::contractVisitHeaders());
    } catch (const store::DbError& e) {
        visitModel_->clear();
        ui::error(this, e.message());
    }
    dtDates_->setColumnHidden(orders::ContractVisitId, true);
    dtDates_->resizeColumnsToContents();
    // All rows are fetched so firstOpenVisitRow and selectVisit see every visit, not just the
    // first batch the model loaded.
    ui::fetchAllRows(*visitModel_);
    const int rows = visitModel_->rowCount();
    // A kept visit that is gone selects the remembered row clamped to the list: row 7 of a list
    // now 5 long gives row 4, no current row (-1) gives row 0. Without a kept visit the first open
    // one is chosen.
    if (!(keep && selectVisit(*keep)) && rows > 0)
        dtDates_->selectRow(keep ? std::clamp(row, 0, rows - 1) : firstOpenVisitRow());
    // Печат посещения depends on the visit count just read.
    updateCommands();
}

void TfrmAbonament::reloadInstalments() {
    const auto number = currentContract();
    if (!number) {
        payModel_->clear();
        return;
    }
    try {
        ui::showRows(*payModel_, orders::instalmentRows(db_, *number), orders::instalmentHeaders());
        // Fetched in full so payNext can select any instalment by its id.
        ui::fetchAllRows(*payModel_);
    } catch (const store::DbError& e) {
        payModel_->clear();
        ui::error(this, e.message());
    }
    payDog_->setColumnHidden(orders::InstalmentId, true);
    payDog_->resizeColumnsToContents();
}

int TfrmAbonament::firstOpenVisitRow() const {
    // The list opens where work waits: at the first visit not yet made.
    for (int row = 0; row < visitModel_->rowCount(); ++row) {
        if (!visitModel_->index(row, orders::ContractVisitVisited).data().toBool())
            return row;
    }
    // When every visit is made the last row is chosen; an empty list gives 0, which reloadVisits
    // never selects because it needs rows > 0.
    return std::max(0, visitModel_->rowCount() - 1);
}

std::optional<qint64> TfrmAbonament::currentContract() const {
    return ui::currentRowId(dtDog_, orders::ContractNumber);
}

bool TfrmAbonament::selectContract(qint64 number) {
    return ui::selectRowWithId(dtDog_, orders::ContractNumber, number);
}

std::optional<qint64> TfrmAbonament::currentVisit() const {
    return ui::currentRowId(dtDates_, orders::ContractVisitId);
}

bool TfrmAbonament::selectVisit(qint64 id) {
    return ui::selectRowWithId(dtDates_, orders::ContractVisitId, id);
}

int TfrmAbonament::contractRowsShown() const {
    return contractModel_->rowCount();
}

int TfrmAbonament::visitRowsShown() const {
    return visitModel_->rowCount();
}

int TfrmAbonament::instalmentRowsShown() const {
    return payModel_->rowCount();
}

// Runs only when the end is strictly after today: a contract ending today is still listed among
// the current ones but can no longer be changed or cancelled. A missing end counts as not running.
bool TfrmAbonament::currentContractRuns() const {
    const QModelIndex current = dtDog_->currentIndex();
    if (!current.isValid())
        return false;
    const QDate end = contractModel_->index(current.row(), orders::ContractEnd).data().toDate();
    return end.isValid() && end > today();
}

QString TfrmAbonament::currentClient() const {
    const QModelIndex current = dtDog_->currentIndex();
    if (!current.isValid())
        return {};
    return contractModel_->index(current.row(), orders::ContractClient).data().toString();
}

void TfrmAbonament::updateCommands() {
    const bool any = contractModel_->rowCount() > 0 && currentContract().has_value();
    const bool runs = currentContractRuns();
    mnChange_->setEnabled(any && runs);
    mnClose_->setEnabled(any && runs);
    mnPay_->setEnabled(any);
    mnPrnGrid_->setEnabled(any);
    mnPrnDates_->setEnabled(visitModel_->rowCount() > 0);
    // The button stays on for a contract with nothing left to pay; payNext then does nothing.
    btnPay_->setEnabled(any);
    updateVisitCommand();
}

void TfrmAbonament::updateVisitCommand() {
    const QModelIndex current = dtDates_->currentIndex();
    bool open = false;
    if (current.isValid()) {
        const bool visited =
            visitModel_->index(current.row(), orders::ContractVisitVisited).data().toBool();
        const QDate day =
            visitModel_->index(current.row(), orders::ContractVisitDate).data().toDate();
        // Отчет needs a visit not yet made whose date contractVisitReportable accepts for today.
        open = !visited && day.isValid() && orders::contractVisitReportable(day, today());
    }
    mnVisit_->setEnabled(open);
}

void TfrmAbonament::refuse(const QString& text) {
    ui::message(this, ui::captionMessage(), text, ui::MessageIcon::Warning);
}

void TfrmAbonament::newContract() {
    TfrmNewDog dialog(db_, today(), this);
    dialog.startNew();
    const bool saved = ui::runModal(dialog) == QDialog::Accepted;
    reloadContracts(saved ? dialog.savedNumber() : currentContract());
}

void TfrmAbonament::changeTerms() {
    const auto number = currentContract();
    // The enabled check makes a call while the command is off do nothing.
    if (!number || !mnChange_->isEnabled())
        return;
    try {
        // Checked before loading the terms, so a contract with an instalment due after today
        // already paid never reaches the form.
        if (orders::hasFuturePaidInstalment(db_, *number, today())) {
            refuse(orders::changeRefusedText());
            return;
        }
        const auto terms = orders::contractTermsForChange(db_, *number, today());
        // No terms, or terms ending today or earlier, mean the contract went or ended meanwhile;
        // only the list is refreshed to show that.
        if (!terms || terms->end <= today()) {
            reloadContracts(number);
            return;
        }
        TfrmNewDog dialog(db_, today(), this);
        dialog.startChange(*terms);
        // The dialog writes the change itself; whatever it returns, the list is reread below.
        ui::runModal(dialog);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
    // Also reached after a database error; the same contract stays chosen when it is still listed.
    reloadContracts(number);
}

void TfrmAbonament::cancelContract() {
    const auto number = currentContract();
    // Goes by the chosen row's end date rather than by the state of Анулиране.
    if (!number || !currentContractRuns())
        return;
    try {
        if (orders::hasFuturePaidInstalment(db_, *number, today())) {
            refuse(orders::cancelRefusedText());
            return;
        }
        // No is the default answer; declining writes nothing and skips the reload.
        if (!ui::askNoByDefault(this, orders::cancelQuestion(), QStringLiteral("Анулиране")))
            return;
        // cancelContract returns a text only when it wrote nothing.
        if (const auto refusal = orders::cancelContract(db_, *number, today()))
            refuse(*refusal);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
    reloadContracts(number);
}

void TfrmAbonament::reportVisit() {
    const auto id = currentVisit();
    if (!id || !mnVisit_->isEnabled())
        return;
    try {
        // The visit is read again because the list can be stale: it may have gone, been reported
        // from another workstation or left the reportable range.
        const auto visit = orders::loadVisit(db_, *id);
        if (!visit) {
            refuse(orders::visitGoneText());
        } else if (visit->visited) {
            refuse(orders::visitAlreadyReportedText());
        } else if (!orders::contractVisitReportable(visit->date, today())) {
            refuse(orders::visitTooFarText());
        } else {
            TfrmVisit dialog(db_, this);
            // A cancelled report dialog leaves the list unread.
            if (ui::runModal(dialog) != QDialog::Accepted)
                return;
            // NoEmployee returns without rereading, leaving the list as it was so the report can
            // be tried again; AlreadyReported and Gone show their text and fall through to the
            // reread.
            switch (orders::reportVisitDone(db_, *id, dialog.employee(), dialog.note(), today())) {
            case orders::VisitReport::Reported:
                break;
            case orders::VisitReport::NoEmployee:
                refuse(orders::noSuchEmployeeText(dialog.employee()));
                return;
            case orders::VisitReport::AlreadyReported:
                refuse(orders::visitAlreadyReportedText());
                break;
            case orders::VisitReport::Gone:
                refuse(orders::visitGoneText());
                break;
            }
        }
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
    // The reported visit stays chosen; if it went, the row at its place is chosen instead.
    reloadVisits(id);
}

void TfrmAbonament::showPayments(bool shown) {
    // The panel cannot open without a chosen contract, and the action's check is put back.
    if (shown && !currentContract())
        shown = false;
    if (mnPay_->isChecked() != shown) {
        // Blocked so setChecked does not emit toggled and call showPayments a second time.
        const QSignalBlocker block(mnPay_);
        mnPay_->setChecked(shown);
    }
    pnPay_->setVisible(shown);
    if (shown) {
        placePayments();
        // Raised because the panel is drawn over the lists in the same dialog.
        pnPay_->raise();
        payDog_->setFocus();
    }
}

void TfrmAbonament::placePayments() {
    // 50 pixels right of and below the contract list's top-left corner, in dialog coordinates.
    pnPay_->move(dtDog_->mapTo(this, QPoint(50, 50)));
}

void TfrmAbonament::payNext() {
    const auto number = currentContract();
    if (!number)
        return;
    try {
        // Always the earliest unpaid instalment, whichever row was clicked; with none open nothing
        // happens.
        const auto next = orders::nextUnpaidInstalment(db_, *number);
        if (!next)
            return;
        // Chosen before the question so the row to be paid is visible while the user answers.
        ui::selectRowWithId(payDog_, orders::InstalmentId, next->id);
        if (!ui::ask(this, orders::payQuestion(*next), QStringLiteral("Плащане")))
            return;
        // payInstalment refuses when the instalment was paid or removed meanwhile or an earlier
        // one is still unpaid; its text is shown and nothing is written.
        if (const auto refusal = orders::payInstalment(db_, next->id, now(), session_.userId()))
            refuse(*refusal);
        // Reread after a payment or a refusal alike, and the same instalment is chosen again so
        // its paid flag is in view.
        reloadInstalments();
        ui::selectRowWithId(payDog_, orders::InstalmentId, next->id);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
}

void TfrmAbonament::printContracts() {
    if (contractModel_->rowCount() == 0)
        return;
    ui::PrintHeader header;
    // The title takes the choice's text, Текущи договори or Всички договори.
    header.title = QStringLiteral("Абонаментни договори - ") + cmbSpr_->currentText();
    ui::printGrid(this, *dtDog_, header);
}

void TfrmAbonament::printVisits() {
    const auto number = currentContract();
    if (!number || visitModel_->rowCount() == 0)
        return;
    ui::PrintHeader header;
    header.title =
        QStringLiteral("Посещения по договор No%1 - %2").arg(*number).arg(currentClient());
    ui::printGrid(this, *dtDates_, header);
}
