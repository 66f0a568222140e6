/*
 * A dialog lists every tool, with a floating panel for adding or editing one. edited_ holds the
 * tool in the panel: its presence is what isEditing checks, and add, edit, write-off, reject and
 * the window's close all do nothing while it is set, while the top buttons and the grid are
 * disabled. Saving runs the window's own name and price checks, then passes the panel's values to
 * staff::saveTool, turning each kind of refusal into a message and a focused field; success closes
 * the panel and reloads the list on the saved tool. The holder list is refilled on every add and
 * edit, and the price label names the currency of the tool's stored price.
 */
#include "staff/tools_window.h"

#include "store/currency.h"
#include "store/database.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "store/sql_values.h"
#include "ui/grid_export.h"
#include "ui/grid_printer.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"
#include "ui/optional_date_edit.h"
#include "ui/row_list.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

using staff::Tool;
using staff::ToolRefusal;

namespace {

// Where the panel floats over the list.
constexpr int kPanelLeft = 56;
constexpr int kPanelTop = 77;

// Caption of the write-off confirmation.
QString writeOffCaption() {
    return QStringLiteral("Брак");
}

} // namespace

// The national currency is read once here and labels the price of new tools; an edited tool's
// label follows its own currency.
TfrmTools::TfrmTools(store::Database& db, QWidget* parent)
    : QDialog(parent), db_(db), currency_(store::nationalCurrency(db)) {
    setObjectName(QStringLiteral("TfrmTools"));
    setWindowTitle(QStringLiteral("Уреди и инструменти"));
    buildTop();
    buildPanel();
    fillHolders();
    reload();
    // The first row is selected so Edit and Write-off have a target at once.
    if (model_->rowCount() > 0)
        grid_->selectRow(0);
    resize(900, 520);
    // Run after reload and resize, so column widths fit the loaded rows.
    bestFit();
    // A small screen gets the whole of it.
    if (const QScreen* s = screen(); s && s->availableGeometry().width() < 1024)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TfrmTools::buildTop() {
    pTop_ = new QWidget(this);
    pTop_->setObjectName(QStringLiteral("pTop"));
    btnAdd_ = ui::namedPlainButton(pTop_, "btnAdd", QStringLiteral("Нов"));
    auto* btnEdit = ui::namedPlainButton(pTop_, "btnEdit", QStringLiteral("Редакция"));
    auto* btnBrak = ui::namedPlainButton(pTop_, "btnBrak", QStringLiteral("Брак"));
    auto* bestFit = ui::namedPlainButton(pTop_, "bestFit", QStringLiteral("Ширина на колоните"));
    auto* btnPrn = ui::namedPlainButton(pTop_, "btnPrn", QStringLiteral("Печат"));
    auto* btnExport = ui::namedPlainButton(pTop_, "btnExport", QStringLiteral("Експорт"));
    auto* btnClose = ui::namedPlainButton(pTop_, "btnClose", QStringLiteral("Изход"));
    connect(btnAdd_, &QPushButton::clicked, this, &TfrmTools::addTool);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmTools::editTool);
    connect(btnBrak, &QPushButton::clicked, this, &TfrmTools::writeOff);
    connect(bestFit, &QPushButton::clicked, this, &TfrmTools::bestFit);
    connect(btnPrn, &QPushButton::clicked, this, &TfrmTools::printList);
    connect(btnExport, &QPushButton::clicked, this, &TfrmTools::exportList);
    connect(btnClose, &QPushButton::clicked, this, &TfrmTools::reject);
    auto* top = new QHBoxLayout(pTop_);
    top->setContentsMargins(0, 0, 0, 0);
    // Close stays apart at the far right, behind the stretch.
    for (QPushButton* b : {btnAdd_, btnEdit, btnBrak, bestFit, btnPrn, btnExport})
        top->addWidget(b);
    top->addStretch();
    top->addWidget(btnClose);

    model_ = new QStandardItemModel(this);
    grid_ = ui::rowList(this, "grid", model_);
    grid_->setAlternatingRowColors(true);
    grid_->horizontalHeader()->setStretchLastSection(true);
    // A double-click starts the same edit as the Edit button.
    connect(grid_, &QTableView::doubleClicked, this, &TfrmTools::editTool);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pTop_);
    layout->addWidget(grid_, 1);
}

void TfrmTools::buildPanel() {
    // The panel floats over the dialog instead of sitting in its layout; openPanel positions and
    // shows it.
    pEdit_ = ui::floatingPanel(this, "pEdit");
    dbUred_ = ui::namedEdit(pEdit_, "dbUred", staff::kToolNameLength);
    dbOpis_ = ui::namedEdit(pEdit_, "dbOpis", staff::kToolNotesLength);
    dbSN_ = ui::namedEdit(pEdit_, "dbSN", staff::kToolSerialLength);
    // Serial numbers are written with Latin letters, digits and a few separators; the editing
    // keys (Backspace, Delete, arrows) work as everywhere.
    ui::acceptOnly(dbSN_, QStringLiteral("[-/0-9A-Za-z\\\\]*"));
    // Minus is kept out by the edit and, if typed, answered with its own message.
    dbPrice_ = ui::amountEdit(pEdit_, "dbPrice", /*allowMinus*/ false);
    ui::refuseMinus(dbPrice_, QStringLiteral("Цената не може да бъде отрицателна."));
    dbDate_ = new ui::OptionalDateEdit(pEdit_);
    dbDate_->setObjectName(QStringLiteral("dbDate"));
    dbActive_ = new QComboBox(pEdit_);
    dbActive_->setObjectName(QStringLiteral("dbActive"));
    // Item order matters: index 0 is in use and index 1 written off, matching kToolInUse and
    // kToolWrittenOff, because the code uses the combo index as the state value.
    dbActive_->addItem(style()->standardIcon(QStyle::SP_DialogApplyButton),
                       staff::toolStateText(staff::kToolInUse));
    dbActive_->addItem(style()->standardIcon(QStyle::SP_DialogCancelButton),
                       staff::toolStateText(staff::kToolWrittenOff));
    cmbClerks_ = new QComboBox(pEdit_);
    cmbClerks_->setObjectName(QStringLiteral("cmbClerks"));
    btnRec_ = ui::namedPlainButton(pEdit_, "btnRec", QStringLiteral("Запис"));
    btnCancel_ = ui::namedPlainButton(pEdit_, "btnCancel", QStringLiteral("Отказ"));
    connect(btnRec_, &QPushButton::clicked, this, &TfrmTools::saveTool);
    connect(btnCancel_, &QPushButton::clicked, this, &TfrmTools::cancelEdit);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Уред:"), dbUred_);
    form->addRow(QStringLiteral("Описание:"), dbOpis_);
    form->addRow(QStringLiteral("Сериен номер:"), dbSN_);
    // Kept as a member so openPanel can rename the currency for each tool.
    priceLabel_ =
        new QLabel(QStringLiteral("Цена (%1):").arg(store::currencyText(currency_)), pEdit_);
    form->addRow(priceLabel_, dbPrice_);
    form->addRow(QStringLiteral("Дата:"), dbDate_);
    form->addRow(QStringLiteral("Състояние:"), dbActive_);
    form->addRow(QStringLiteral("Води се на:"), cmbClerks_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnRec_);
    buttons->addWidget(btnCancel_);
    auto* layout = new QVBoxLayout(pEdit_);
    layout->addWidget(ui::panelTitle(pEdit_, QStringLiteral("Уред или инструмент")));
    layout->addLayout(form);
    layout->addLayout(buttons);
    // A fixed width lets adjustSize settle the height from the form.
    pEdit_->setFixedWidth(460);
    pEdit_->adjustSize();
}

// The workshop entry, id 0, is always first; if reading the employees fails, only it remains, so a
// tool can still be given to the workshop.
void TfrmTools::fillHolders() {
    cmbClerks_->clear();
    cmbClerks_->addItem(staff::workshopHolderText(), qint64(0));
    try {
        for (const staff::ToolHolder& h : staff::toolHolders(db_))
            cmbClerks_->addItem(h.name, h.id);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
}

// findData gives -1 for an id not in the list, such as someone who left; max turns that into the
// workshop entry at index 0.
void TfrmTools::selectHolder(qint64 id) {
    cmbClerks_->setCurrentIndex(std::max(0, cmbClerks_->findData(id)));
}

// Index 0 and no selection (-1) both mean the workshop.
qint64 TfrmTools::chosenHolder() const {
    return cmbClerks_->currentIndex() <= 0 ? 0 : cmbClerks_->currentData().toLongLong();
}

// The row to restore is taken before clearing: the given id, or else the current one. clear() also
// drops the headers, so they are set after the rows; on a failed query, rows read so far stay and
// the headers and hidden id column are still set.
void TfrmTools::reload(std::optional<qint64> focusId) {
    const std::optional<qint64> keep = focusId ? focusId : currentToolId();
    model_->clear();
    try {
        QSqlQuery q = staff::toolRows(db_);
        const QIcon inUse = style()->standardIcon(QStyle::SP_DialogApplyButton);
        const QIcon writtenOff = style()->standardIcon(QStyle::SP_DialogCancelButton);
        while (q.next()) {
            // Indexes follow ToolColumn, which has to match the select order in toolRows; a null
            // OnStock converts to 0, in use.
            const int state = q.value(staff::ToolState).toInt();
            const QDate date = store::dateFromDb(q.value(staff::ToolDate));
            auto* stateCell = ui::valueCell(staff::toolStateText(state));
            stateCell->setIcon(state == staff::kToolWrittenOff ? writtenOff : inUse);
            model_->appendRow({ui::valueCell(q.value(staff::ToolId).toLongLong()),
                               ui::valueCell(q.value(staff::ToolName).toString()),
                               ui::valueCell(q.value(staff::ToolSerial).toString()),
                               ui::valueCell(store::amountFromDb(q.value(staff::ToolPrice))),
                               ui::valueCell(q.value(staff::ToolHolderName).toString()),
                               ui::valueCell(date.isValid() ? QVariant(date) : QVariant()),
                               stateCell});
        }
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
    ui::setHeaders(*model_, staff::toolHeaders());
    grid_->setColumnHidden(staff::ToolId, true);
    // Puts the selection back on the remembered tool.
    if (keep)
        selectTool(*keep);
}

std::optional<qint64> TfrmTools::currentToolId() const {
    return ui::currentRowId(grid_, staff::ToolId);
}

void TfrmTools::selectTool(qint64 id) {
    ui::selectRowWithId(grid_, staff::ToolId, id);
}

bool TfrmTools::isEditing() const {
    return edited_.has_value();
}

void TfrmTools::bestFit() {
    ui::fitColumns(grid_);
}

// A saved tool's own price currency wins; a new tool (currency 0), or no edit at all, uses the
// national currency. A tool bought in leva and edited after the changeover thus shows leva.
int TfrmTools::priceCurrency() const {
    return edited_ && edited_->currency != 0 ? edited_->currency : currency_;
}

// With the top buttons and grid disabled only the panel can be used, so no other tool can be
// picked during an edit.
void TfrmTools::openPanel() {
    priceLabel_->setText(QStringLiteral("Цена (%1):").arg(store::currencyText(priceCurrency())));
    pTop_->setEnabled(false);
    grid_->setEnabled(false);
    pEdit_->move(kPanelLeft, kPanelTop);
    pEdit_->show();
    pEdit_->raise();
    dbUred_->setFocus();
}

// Resetting edited_ is what ends the editing state for every guard.
void TfrmTools::closePanel() {
    edited_.reset();
    pEdit_->hide();
    pTop_->setEnabled(true);
    grid_->setEnabled(true);
    grid_->setFocus();
}

// A new tool gets today's date, and the state combo is locked on in use, as saveTool forces that
// state anyway.
void TfrmTools::addTool() {
    if (isEditing())
        return;
    edited_ = Tool{};
    edited_->date = QDate::currentDate();
    fillHolders();
    for (QLineEdit* e : {dbUred_, dbOpis_, dbSN_, dbPrice_})
        e->clear();
    dbDate_->setValue(edited_->date);
    dbActive_->setCurrentIndex(staff::kToolInUse);
    dbActive_->setEnabled(false);
    cmbClerks_->setCurrentIndex(0);
    openPanel();
}

// The tool is reread from the database instead of taken from the list row; a tool that has
// vanished only refreshes the list.
void TfrmTools::editTool() {
    if (isEditing())
        return;
    const auto id = currentToolId();
    if (!id)
        return;
    std::optional<Tool> tool;
    staff::HolderForEdit holder;
    try {
        tool = staff::loadTool(db_, *id);
        if (tool)
            holder = staff::holderForEdit(db_, *tool);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    if (!tool) {
        reload();
        return;
    }
    // edited_ keeps the stored state, which becomes stateWhenOpened when saving.
    edited_ = tool;
    fillHolders();
    dbUred_->setText(tool->name);
    dbOpis_->setText(tool->notes);
    dbSN_->setText(tool->serial);
    dbPrice_->setText(store::formatMoney(tool->price));
    dbDate_->setValue(tool->date);
    // A state this window does not offer stays as it is (the field shows none).
    dbActive_->setCurrentIndex(
        tool->state == staff::kToolInUse || tool->state == staff::kToolWrittenOff ? tool->state
                                                                                  : -1);
    dbActive_->setEnabled(true);
    openPanel();
    // The warning comes once the panel is open; selectHolder then puts the workshop in place,
    // since holderId is 0 for one who left.
    if (holder.holderLeft)
        ui::message(this, ui::captionMessage(), staff::holderLeftMessage(),
                    ui::MessageIcon::Warning);
    // The workshop holds the tool of one who has left, unless another holder is chosen.
    selectHolder(holder.holderId);
    dbUred_->setFocus();
}

// Starts from edited_, so id, currency and a state the combo does not offer carry over. An
// unreadable price would become 0, but saveTool calls this only after amountWithin accepted the
// text.
Tool TfrmTools::panelTool() const {
    Tool tool = *edited_;
    tool.name = dbUred_->text();
    tool.notes = dbOpis_->text();
    tool.serial = dbSN_->text();
    tool.price = store::parseMoney(dbPrice_->text()).value_or(0.0);
    tool.date = dbDate_->value();
    if (dbActive_->currentIndex() >= 0)
        tool.state = dbActive_->currentIndex();
    tool.holderId = chosenHolder();
    return tool;
}

// Name and price are checked here before the database checks, so the user gets field-level
// messages; the trimmed name is written back into the field. A new tool passes no stateWhenOpened,
// so only edits are compared with other workstations.
void TfrmTools::saveTool() {
    if (!isEditing())
        return;
    btnRec_->setFocus();
    dbUred_->setText(dbUred_->text().trimmed());
    if (dbUred_->text().isEmpty()) {
        ui::message(this, ui::captionMessage(), staff::noToolNameMessage(),
                    ui::MessageIcon::Warning);
        dbUred_->setFocus();
        return;
    }
    if (!ui::amountWithin(this, dbPrice_, 0, store::kPriceCeiling, priceCurrency()))
        return;
    Tool tool = panelTool();
    // edited_->state is the state when the edit began, or as refreshed after a State refusal.
    const std::optional<int> stateWhenOpened =
        edited_->id == 0 ? std::nullopt : std::optional<int>(edited_->state);
    std::optional<ToolRefusal> refusal;
    try {
        refusal = staff::saveTool(db_, tool, stateWhenOpened);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    // closePanel runs before reload, so the grid is enabled again when the saved tool is selected.
    if (!refusal) {
        closePanel();
        reload(tool.id);
        bestFit();
        return;
    }
    switch (refusal->field) {
    case ToolRefusal::Field::Name:
        ui::message(this, ui::captionMessage(), refusal->text, ui::MessageIcon::Warning);
        dbUred_->setFocus();
        break;
    case ToolRefusal::Field::Price:
        // The price field is marked refused, with the refusal text.
        ui::fieldAccepted(this, dbPrice_, false, refusal->text);
        break;
    case ToolRefusal::Field::Holder:
        // Left meanwhile on another workstation: the list shows who still works here and the
        // workshop is proposed, for the user to confirm or change.
        ui::message(this, ui::captionMessage(), refusal->text, ui::MessageIcon::Warning);
        fillHolders();
        cmbClerks_->setCurrentIndex(0);
        cmbClerks_->setFocus();
        break;
    // edited_->state takes the stored value, so the next save compares against it and can pass;
    // the combo shows the stored state for review. If rereading fails, the old state stays and the
    // next save is refused again.
    case ToolRefusal::Field::State: {
        ui::message(this, ui::captionMessage(), refusal->text, ui::MessageIcon::Warning);
        std::optional<Tool> stored;
        try {
            stored = staff::loadTool(db_, edited_->id);
        } catch (const store::DbError& e) {
            ui::error(this, e.message());
        }
        if (stored) {
            edited_->state = stored->state;
            dbActive_->setCurrentIndex(stored->state == staff::kToolInUse ||
                                               stored->state == staff::kToolWrittenOff
                                           ? stored->state
                                           : -1);
        }
        dbActive_->setFocus();
        break;
    }
    case ToolRefusal::Field::None:
        // Only the tool-not-found refusal has no field.
        ui::error(this, refusal->text);
        break;
    }
}

void TfrmTools::cancelEdit() {
    if (isEditing())
        closePanel();
}

// The state is reread: a missing or already written-off tool just refreshes the list, with no
// question. writeOffTool checks once more in its own transaction, covering a write-off done
// elsewhere while the question was open. A "no" returns without reloading.
void TfrmTools::writeOff() {
    if (isEditing())
        return;
    const auto id = currentToolId();
    if (!id)
        return;
    try {
        // The list may be older than the tool: what counts is the state stored now.
        const auto tool = staff::loadTool(db_, *id);
        if (!tool || tool->state == staff::kToolWrittenOff) {
            reload();
            return;
        }
        if (!ui::ask(this, staff::writeOffQuestion(), writeOffCaption()))
            return;
        if (staff::writeOffTool(db_, *id) == staff::WriteOff::AlreadyWrittenOff)
            ui::info(this, staff::alreadyWrittenOffMessage());
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
    // Reached after a write-off attempt or a database error.
    reload();
}

void TfrmTools::printList() {
    ui::PrintHeader header;
    header.title = QStringLiteral("Уреди и инструменти");
    // Prints the grid as shown, under the register's title.
    ui::printGrid(this, *grid_, header);
}

void TfrmTools::exportList() {
    // The export is named ServiceTools.
    ui::exportGrid(this, *grid_, ui::ExportOptions{QStringLiteral("ServiceTools")});
}

// The Close button and Esc both come here, so neither closes the dialog while the panel is open.
void TfrmTools::reject() {
    // A tool open in the panel is saved or cancelled first.
    if (!isEditing())
        QDialog::reject();
}

// The window's own close is ignored while editing, as reject is.
void TfrmTools::closeEvent(QCloseEvent* event) {
    if (isEditing()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
