/*
 * A dialog for one register, expenses or additional income, that lists a chosen period's entries
 * with their total. Two floating panels sit over that list: grRazh_ for a new entry and grType_
 * for adding and renaming types. The panel state is held in entryOpen_, typePanelOpen_ and
 * typeRow_, where an empty typeRow_ means browsing, 0 means adding and any other value is the id
 * being renamed. Each slot checks these flags first, so a button, shortcut or double click that
 * fires in the wrong state does nothing. The type panel can open over the entry panel, which then
 * stays disabled until the type panel closes. Database work goes through the finance functions,
 * and each slot catches store::DbError and shows its message.
 */
#include "finance/income_expense_window.h"

#include "shell/help_window.h"
#include "shell/session.h"
#include "store/currency.h"
#include "store/database.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "ui/grid_export.h"
#include "ui/grid_printer.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"
#include "ui/period_pickers.h"
#include "ui/row_list.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace finance {

namespace {

// The cash note holds the register's prefix and the type's text in 255 characters.
constexpr int kTypeTextLength = 240;
constexpr int kNoteLength = 255;

} // namespace

// currency_ is read once, at construction, and only labels the amount field; recordLedgerEntry
// picks the currency each entry is actually posted in.
LedgerRegisterWindow::LedgerRegisterWindow(RegisterKind kind, store::Database& db,
                                           const shell::Session& session, QWidget* parent)
    : QDialog(parent), kind_(kind), db_(db), session_(session),
      currency_(store::nationalCurrency(db)) {
    const bool expenses = kind == RegisterKind::Expenses;
    setWindowTitle(registerTexts(kind).windowTitle);

    // Period
    fromDate_ = ui::namedDateEdit(this, "FromDate");
    toDate_ = ui::namedDateEdit(this, "ToDate");
    pickers_ = new ui::PeriodPickers(fromDate_, toDate_, {}, this);
    button1_ = ui::namedPlainButton(this, "Button1", QStringLiteral("Зареди"));
    // Changing the period only enables the load button; the list keeps showing loaded_ until the
    // button is pressed.
    connect(pickers_, &ui::PeriodPickers::changed, this, [this] { button1_->setEnabled(true); });
    connect(button1_, &QPushButton::clicked, this, &LedgerRegisterWindow::loadPeriod);
    auto* period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("Период от"), this));
    period->addWidget(fromDate_);
    period->addWidget(new QLabel(QStringLiteral("до"), this));
    period->addWidget(toDate_);
    period->addWidget(button1_);
    period->addStretch();

    // List
    model_ = new QSqlQueryModel(this);
    grid_ = ui::rowList(this, "Grid", model_);
    grid_->horizontalHeader()->setStretchLastSection(true);
    // A default LedgerTotal shows a zero total before the first load.
    totalLabel_ = new QLabel(ledgerTotalLines({}).join(QLatin1Char('\n')), this);
    totalLabel_->setObjectName(QStringLiteral("lTotal"));
    totalLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Buttons
    gr3_ = new QFrame(this);
    gr3_->setObjectName(QStringLiteral("Gr3"));
    btnNew_ = ui::namedPlainButton(
        gr3_, "btnNew", expenses ? QStringLiteral("Нов разход") : QStringLiteral("Нов приход"));
    auto* bitBtn4 = ui::namedPlainButton(gr3_, "BitBtn4", QStringLiteral("Видове"));
    auto* bitBtn1 = ui::namedPlainButton(gr3_, "BitBtn1", QStringLiteral("Печат"));
    auto* bitBtn2 = ui::namedPlainButton(gr3_, "BitBtn2", QStringLiteral("Експорт"));
    auto* bitBtn3 = ui::namedPlainButton(gr3_, "BitBtn3", QStringLiteral("Затвори"));
    connect(btnNew_, &QPushButton::clicked, this, &LedgerRegisterWindow::newEntry);
    connect(bitBtn4, &QPushButton::clicked, this, &LedgerRegisterWindow::openTypePanel);
    connect(bitBtn1, &QPushButton::clicked, this, &LedgerRegisterWindow::printList);
    connect(bitBtn2, &QPushButton::clicked, this, &LedgerRegisterWindow::exportList);
    connect(bitBtn3, &QPushButton::clicked, this, &LedgerRegisterWindow::close);
    auto* buttons = new QHBoxLayout(gr3_);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(btnNew_);
    buttons->addWidget(bitBtn4);
    buttons->addStretch();
    buttons->addWidget(bitBtn1);
    buttons->addWidget(bitBtn2);
    buttons->addWidget(bitBtn3);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(period);
    layout->addWidget(grid_);
    layout->addWidget(totalLabel_);
    layout->addWidget(gr3_);

    // Entry panel
    grRazh_ = ui::floatingPanel(this, "grRazh");
    // The amount is entered without a sign, because the register's cashSign gives the direction of
    // the till movement.
    editSum_ = ui::amountEdit(grRazh_, "EditSum", /*allowMinus*/ false);
    ui::refuseMinus(editSum_, QStringLiteral("Сумата се въвежда без знак."));
    lookType_ = new QComboBox(grRazh_);
    lookType_->setObjectName(QStringLiteral("LookType"));
    lookType_->setMinimumWidth(220);
    auto* addType = new QAction(QStringLiteral("Нов вид"), lookType_);
    addType->setObjectName(QStringLiteral("addType"));
    // With WidgetShortcut, Insert works only while the type combo has focus, and it opens the type
    // panel just as the "..." button does.
    addType->setShortcut(Qt::Key_Insert);
    addType->setShortcutContext(Qt::WidgetShortcut);
    lookType_->addAction(addType);
    connect(addType, &QAction::triggered, this, &LedgerRegisterWindow::openTypePanel);
    auto* addTypeButton = new QToolButton(grRazh_);
    addTypeButton->setObjectName(QStringLiteral("btnAddType"));
    addTypeButton->setText(QStringLiteral("..."));
    addTypeButton->setToolTip(QStringLiteral("Видове (Insert)"));
    connect(addTypeButton, &QToolButton::clicked, this, &LedgerRegisterWindow::openTypePanel);
    // The user's note is cut at kNoteLength characters.
    eNote_ = ui::namedEdit(grRazh_, "eNote", kNoteLength);
    btnRec_ = ui::namedPlainButton(grRazh_, "btnRec", QStringLiteral("Запис"));
    btnCancel_ = ui::namedPlainButton(grRazh_, "btnCancel", QStringLiteral("Отказ"));
    connect(btnRec_, &QPushButton::clicked, this, &LedgerRegisterWindow::recordEntry);
    connect(btnCancel_, &QPushButton::clicked, this, &LedgerRegisterWindow::cancelEntry);
    auto* typeChoice = new QHBoxLayout;
    typeChoice->addWidget(lookType_, 1);
    typeChoice->addWidget(addTypeButton);
    auto* entryForm = new QFormLayout;
    entryForm->addRow(QStringLiteral("Сума (%1):").arg(store::currencyText(currency_)), editSum_);
    entryForm->addRow(QStringLiteral("Вид:"), typeChoice);
    entryForm->addRow(QStringLiteral("Бележка:"), eNote_);
    auto* entryButtons = new QHBoxLayout;
    entryButtons->addStretch();
    entryButtons->addWidget(btnRec_);
    entryButtons->addWidget(btnCancel_);
    auto* entryLayout = new QVBoxLayout(grRazh_);
    entryLayout->addWidget(ui::panelTitle(grRazh_, expenses ? QStringLiteral("Нов разход")
                                                            : QStringLiteral("Нов приход")));
    entryLayout->addLayout(entryForm);
    entryLayout->addLayout(entryButtons);
    grRazh_->setFixedWidth(420);
    grRazh_->adjustSize();

    // Type panel
    grType_ = ui::floatingPanel(this, "grType");
    typeModel_ = new QSqlQueryModel(this);
    gridType_ = ui::rowList(grType_, "GridType", typeModel_);
    gridType_->horizontalHeader()->setStretchLastSection(true);
    gridType_->horizontalHeader()->hide();
    editType_ = ui::namedEdit(grType_, "EditType", kTypeTextLength);
    bNewType_ = ui::namedPlainButton(grType_, "bNewType", QStringLiteral("Нов"));
    bEditType_ = ui::namedPlainButton(grType_, "bEditType", QStringLiteral("Редакция"));
    bRecType_ = ui::namedPlainButton(grType_, "bRecType", QStringLiteral("Запис"));
    bCancelType_ = ui::namedPlainButton(grType_, "bCancelType", QStringLiteral("Отказ"));
    tpClose_ = ui::namedPlainButton(grType_, "tpClose", QStringLiteral("Затвори"));
    connect(bNewType_, &QPushButton::clicked, this, &LedgerRegisterWindow::newType);
    connect(bEditType_, &QPushButton::clicked, this, &LedgerRegisterWindow::editType);
    connect(bRecType_, &QPushButton::clicked, this, &LedgerRegisterWindow::recordType);
    connect(bCancelType_, &QPushButton::clicked, this, &LedgerRegisterWindow::cancelType);
    connect(tpClose_, &QPushButton::clicked, this, &LedgerRegisterWindow::closeTypePanel);
    connect(editType_, &QLineEdit::returnPressed, this, &LedgerRegisterWindow::recordType);
    // A double click starts a rename only while browsing, not while a type row is being added or
    // renamed.
    connect(gridType_, &QTableView::doubleClicked, this, [this] {
        if (!typeRow_)
            editType();
    });
    auto* typeButtons = new QHBoxLayout;
    typeButtons->addWidget(bNewType_);
    typeButtons->addWidget(bEditType_);
    typeButtons->addWidget(bRecType_);
    typeButtons->addWidget(bCancelType_);
    typeButtons->addStretch();
    typeButtons->addWidget(tpClose_);
    auto* typeLayout = new QVBoxLayout(grType_);
    typeLayout->addWidget(ui::panelTitle(grType_, expenses ? QStringLiteral("Видове разходи")
                                                           : QStringLiteral("Видове приходи")));
    typeLayout->addWidget(gridType_);
    typeLayout->addWidget(editType_);
    typeLayout->addLayout(typeButtons);
    // The fixed sizes give centreInParent a known size to place.
    grType_->setFixedSize(460, 320);

    shell::addHelpAction(this, "Action1", QStringLiteral("Въвеждане_на_разходи"));

    resize(720, 500);
}

// When fixedNow_ is set, it replaces the clock for the whole window: today's date for the period,
// and the date and time written with each entry.
QDateTime LedgerRegisterWindow::now() const {
    return fixedNow_ ? *fixedNow_ : QDateTime::currentDateTime();
}

void LedgerRegisterWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window. Only a show started by the program resets the window, so restoring keeps the open
    // panels and the chosen period.
    if (!event->spontaneous())
        openWindow();
}

// Every programmatic show starts again from the current month up to today, with both panels
// closed, because the same dialog object can be shown more than once.
void LedgerRegisterWindow::openWindow() {
    const QDate today = now().date();
    pickers_->setToday(today);
    pickers_->setPeriod(store::monthToDate(today));
    entryOpen_ = false;
    typePanelOpen_ = false;
    typeRow_.reset();
    grRazh_->hide();
    grType_->hide();
    setListEnabled(true);
    // The types are loaded before setTypeBrowsing, so the edit field and the edit button reflect
    // the loaded rows; the period list is loaded last.
    reloadTypes();
    setTypeBrowsing(true);
    loadPeriod();
}

void LedgerRegisterWindow::loadPeriod() {
    // loaded_ keeps the period that the list and the total were computed for. The refresh and the
    // print use it, not the pickers, which the user may have changed since.
    loaded_ = pickers_->period();
    refreshList();
    button1_->setEnabled(false);
    if (model_->rowCount() > 0) {
        grid_->selectRow(0);
        grid_->setFocus();
    }
}

// On a DbError the list is emptied and the total reset, so the total never describes rows that are
// not shown; the column setup below runs in both cases.
void LedgerRegisterWindow::refreshList() {
    try {
        ui::showRows(*model_, ledgerRows(db_, kind_, loaded_), ledgerHeaders());
        total_ = ledgerTotal(db_, kind_, loaded_);
    } catch (const store::DbError& e) {
        model_->clear();
        total_ = {};
        ui::error(this, e.message());
    }
    grid_->setColumnHidden(LedgerId, true);
    ui::fitColumnsOnce(grid_);
    grid_->horizontalHeader()->setStretchLastSection(true);
    totalLabel_->setText(ledgerTotalLines(total_).join(QLatin1Char('\n')));
}

void LedgerRegisterWindow::reloadTypes(std::optional<qint64> focusId) {
    // The type to keep selected is focusId when given (a just-saved type), otherwise the current
    // row's id. If that id is not found, the first row is selected; an empty list selects nothing.
    const auto keep = focusId ? focusId : ui::currentRowId(gridType_, TypeId);
    int count = 0;
    try {
        ui::showRows(*typeModel_, typeRows(db_, kind_),
                     {QStringLiteral("№"), QStringLiteral("Вид")});
        ui::fetchAllRows(*typeModel_);
        count = typeModel_->rowCount();
    } catch (const store::DbError& e) {
        typeModel_->clear();
        ui::error(this, e.message());
    }
    gridType_->setColumnHidden(TypeId, true);
    if (!(keep && ui::selectRowWithId(gridType_, TypeId, *keep)) && count > 0)
        gridType_->selectRow(0);
    // While a row is being added or renamed, the edit field holds the user's typing and is not
    // overwritten.
    if (!typeRow_)
        editType_->setText(currentTypeText());
    bEditType_->setEnabled(count > 0 && !typeRow_);
}

std::optional<qint64> LedgerRegisterWindow::currentTypeId() const {
    return ui::currentRowId(gridType_, TypeId);
}

QString LedgerRegisterWindow::currentTypeText() const {
    const QModelIndex current = gridType_->currentIndex();
    if (!current.isValid())
        return {};
    return typeModel_->index(current.row(), TypeText).data().toString();
}

// The choice is filled from typeModel_, so it reflects the last reloadTypes, with each type's id
// as item data. An empty or unknown chosen id gives index -1, so nothing is chosen and the user
// must pick.
void LedgerRegisterWindow::fillTypeChoice(std::optional<qint64> chosen) {
    lookType_->clear();
    for (int row = 0; row < typeModel_->rowCount(); ++row)
        lookType_->addItem(typeModel_->index(row, TypeText).data().toString(),
                           typeModel_->index(row, TypeId).data());
    lookType_->setCurrentIndex(chosen ? lookType_->findData(*chosen) : -1);
}

// No current item and an item without data both count as no type chosen, which checkLedgerEntry
// refuses with the type message.
std::optional<qint64> LedgerRegisterWindow::chosenTypeId() const {
    const QVariant id = lookType_->currentData();
    if (lookType_->currentIndex() < 0 || !id.isValid())
        return std::nullopt;
    return id.toLongLong();
}

void LedgerRegisterWindow::setListEnabled(bool enabled) {
    grid_->setEnabled(enabled);
    gr3_->setEnabled(enabled);
}

// Both panels are centred again on each opening and each resize. The type panel is raised last
// because it can open over the entry panel.
void LedgerRegisterWindow::placePanels() {
    for (QFrame* panel : {grRazh_, grType_})
        ui::centreInParent(panel);
    grType_->raise();
}

void LedgerRegisterWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placePanels();
}

// The entry -------------------------------------------------------------------------------

void LedgerRegisterWindow::newEntry() {
    // The entry starts with the type that is current in the type list, if there is one.
    if (entryOpen_ || typePanelOpen_)
        return;
    entryOpen_ = true;
    editSum_->clear();
    eNote_->clear();
    fillTypeChoice(currentTypeId());
    setListEnabled(false);
    grRazh_->setEnabled(true);
    placePanels();
    grRazh_->show();
    grRazh_->raise();
    editSum_->setFocus();
}

void LedgerRegisterWindow::recordEntry() {
    if (!entryOpen_ || typePanelOpen_)
        return;
    const auto typeId = chosenTypeId();
    // Text that is no amount counts as none: the user is asked for an amount above zero.
    const double amount = store::parseMoney(editSum_->text()).value_or(0);
    std::optional<LedgerRefusal> refusal;
    try {
        // The combo's current text is passed as shownTypeText, so a rename made elsewhere after
        // the combo was filled is caught inside the transaction.
        refusal = recordLedgerEntry(db_, kind_, typeId, amount, eNote_->text(), session_.userId(),
                                    now(), lookType_->currentText());
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    if (!refusal) {
        // After a successful entry the list is reread. Row 0 is the latest-dated entry of the
        // loaded period, which holds the new entry only if that period includes its date.
        hideEntry();
        refreshList();
        if (model_->rowCount() > 0)
            grid_->selectRow(0);
        return;
    }
    // A clock that runs behind cannot be corrected in the form, so the entry is shown as an error
    // and dropped.
    if (refusal->clockBehind) {
        ui::error(this, refusal->text);
        cancelEntry();
        return;
    }
    switch (refusal->field) {
    case LedgerRefusal::Field::Type:
        // A type refusal with a chosen id can only come from the database checks, meaning the type
        // was removed or renamed, so the types are reloaded and the choice cleared. Without an id,
        // none was chosen at all.
        if (typeId) {
            // Removed or renamed elsewhere: show the types as they are now.
            ui::message(this, ui::captionMessage(), refusal->text, ui::MessageIcon::Warning);
            reloadTypes();
            fillTypeChoice(std::nullopt);
        } else {
            ui::message(this, ui::captionMessage(), refusal->text, ui::MessageIcon::Error);
        }
        lookType_->setFocus();
        break;
    case LedgerRefusal::Field::Amount:
    case LedgerRefusal::Field::None:
        ui::message(this, ui::captionMessage(), refusal->text, ui::MessageIcon::Warning);
        editSum_->setFocus();
        editSum_->selectAll();
        break;
    }
}

void LedgerRegisterWindow::cancelEntry() {
    if (!entryOpen_)
        return;
    hideEntry();
}

// hideEntry is shared by a successful save and a cancel; both hand the list and its buttons back
// to the user.
void LedgerRegisterWindow::hideEntry() {
    entryOpen_ = false;
    grRazh_->hide();
    setListEnabled(true);
    btnNew_->setFocus();
}

// The types -------------------------------------------------------------------------------

void LedgerRegisterWindow::openTypePanel() {
    // Three cases follow. Over an open entry, the panel goes straight to adding a type, since it
    // was reached from the entry's type choice. With no types there is nothing to browse, so it
    // also starts adding. Otherwise it opens for browsing.
    if (typePanelOpen_)
        return;
    typePanelOpen_ = true;
    setListEnabled(false);
    placePanels();
    grType_->show();
    grType_->raise();
    if (entryOpen_) {
        grRazh_->setEnabled(false);
        newType();
    } else if (typeModel_->rowCount() == 0) {
        newType();
    } else {
        setTypeBrowsing(true);
        bNewType_->setFocus();
    }
}

// While browsing, the grid and the New, Edit and Close buttons are on and the field shows the
// current type read-only. While editing, only the field and the Save and Cancel buttons work.
void LedgerRegisterWindow::setTypeBrowsing(bool browsing) {
    editType_->setEnabled(!browsing);
    gridType_->setEnabled(browsing);
    bNewType_->setEnabled(browsing);
    bEditType_->setEnabled(browsing && typeModel_->rowCount() > 0);
    tpClose_->setEnabled(browsing);
    bRecType_->setEnabled(!browsing);
    bCancelType_->setEnabled(!browsing);
    if (browsing) {
        editType_->setText(currentTypeText());
    } else {
        editType_->setFocus();
        editType_->selectAll();
    }
}

void LedgerRegisterWindow::newType() {
    if (!typePanelOpen_ || typeRow_)
        return;
    // typeRow_ = 0 marks a new type; recordType uses it to choose between adding and renaming.
    typeRow_ = 0;
    editType_->clear();
    setTypeBrowsing(false);
}

void LedgerRegisterWindow::editType() {
    if (!typePanelOpen_ || typeRow_)
        return;
    const auto id = currentTypeId();
    if (!id)
        return;
    typeRow_ = *id;
    editType_->setText(currentTypeText());
    setTypeBrowsing(false);
}

void LedgerRegisterWindow::recordType() {
    if (!typeRow_)
        return;
    TypeSave saved;
    try {
        // typeRow_ 0 adds a type; any other value renames the type with that id.
        saved = *typeRow_ == 0 ? addLedgerType(db_, kind_, editType_->text())
                               : renameLedgerType(db_, kind_, *typeRow_, editType_->text());
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    switch (saved.outcome) {
    // Blank text saves nothing and keeps the row open for typing.
    case TypeSave::Outcome::Empty:
        editType_->setFocus();
        return;
    case TypeSave::Outcome::Duplicate:
        ui::message(this, ui::captionMessage(), duplicateTypeMessage(), ui::MessageIcon::Warning);
        editType_->setFocus();
        editType_->selectAll();
        return;
    // The renamed type is gone, so the panel leaves the edit state and shows the types as they now
    // are.
    case TypeSave::Outcome::Gone:
        ui::message(this, ui::captionMessage(), typeGoneMessage(), ui::MessageIcon::Warning);
        typeRow_.reset();
        reloadTypes();
        break;
    case TypeSave::Outcome::Saved:
        typeRow_.reset();
        reloadTypes(saved.id);
        break;
    }
    // The list and the entry's choice show the new or changed text.
    refreshList();
    // The entry's choice is refilled and keeps the user's type if its id still exists.
    if (entryOpen_)
        fillTypeChoice(chosenTypeId());
    // New entry is enabled only while at least one type exists; this is checked after each type
    // save.
    btnNew_->setEnabled(typeModel_->rowCount() > 0);
    setTypeBrowsing(true);
    bNewType_->setFocus();
}

void LedgerRegisterWindow::cancelType() {
    if (!typeRow_)
        return;
    typeRow_.reset();
    setTypeBrowsing(true);
    bNewType_->setFocus();
}

// Closing is refused while a row is being edited. Back on the entry panel, the choice takes the
// type current in the type list, so a type just added, which reloadTypes(saved.id) selected,
// becomes the entry's type.
void LedgerRegisterWindow::closeTypePanel() {
    if (!typePanelOpen_ || typeRow_)
        return;
    typePanelOpen_ = false;
    grType_->hide();
    if (entryOpen_) {
        grRazh_->setEnabled(true);
        fillTypeChoice(currentTypeId());
        eNote_->setFocus();
    } else {
        setListEnabled(true);
        btnNew_->setFocus();
    }
}

// Print, export, close --------------------------------------------------------------------

void LedgerRegisterWindow::printList() {
    ui::PrintHeader header;
    header.title = registerTexts(kind_).printTitle;
    header.from = loaded_.from;
    header.to = loaded_.to;
    // The printout shows the loaded period and the same total lines as the label under the list.
    header.totals = ledgerTotalLines(total_);
    ui::printGrid(this, *grid_, header);
}

void LedgerRegisterWindow::exportList() {
    ui::exportGrid(this, *grid_, ui::ExportOptions{registerTexts(kind_).exportName});
}

// Only an open entry or a type row being edited blocks closing; a type panel that is only browsing
// does not.
bool LedgerRegisterWindow::mayClose() const {
    return !entryOpen_ && !typeRow_;
}

void LedgerRegisterWindow::reject() {
    // Escape, like the close box, waits until the open entry or type row is done with.
    if (mayClose())
        QDialog::reject();
}

void LedgerRegisterWindow::closeEvent(QCloseEvent* event) {
    if (!mayClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace finance

// The expense register, built with RegisterKind::Expenses; its object name is set to "TsrRazh".
TsrRazh::TsrRazh(store::Database& db, const shell::Session& session, QWidget* parent)
    : LedgerRegisterWindow(finance::RegisterKind::Expenses, db, session, parent) {
    setObjectName(QStringLiteral("TsrRazh"));
}

// The additional-income register, built with RegisterKind::Incomes; its object name is set to
// "TsrPrih".
TsrPrih::TsrPrih(store::Database& db, const shell::Session& session, QWidget* parent)
    : LedgerRegisterWindow(finance::RegisterKind::Incomes, db, session, parent) {
    setObjectName(QStringLiteral("TsrPrih"));
}
