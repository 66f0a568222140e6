/*
 * Runs one parts window in either of two modes, chosen by the constructor. In delivery mode it
 * builds up the lines of a delivery and records them. In stock mode it lists parts with a price
 * panel and a return-to-supplier command. Both constructors end in build(), which creates the
 * shared toolbar, the PartsList and the barcode reader before the mode's own widgets, so list_
 * exists before anything connects to it. In delivery mode, delivery_.lines is the only store of
 * lines, and showLines() redraws the grid from it after each change. editingPrices_ and the
 * new-part panel's edit state hold the window open until those edits are saved or dropped.
 */
#include "warehouse/delivery_window.h"

#include "shell/session.h"
#include "store/database.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "ui/barcode_reader.h"
#include "ui/currency_picker.h"
#include "ui/grid_export.h"
#include "ui/grid_printer.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"
#include "ui/progress_window.h"
#include "ui/row_list.h"
#include "ui/status_announce.h"
#include "ui/wait_message.h"
#include "warehouse/delivery_line_dialog.h"
#include "warehouse/delivery_return_window.h"
#include "warehouse/earlier_deliveries_window.h"
#include "warehouse/part_catalogue.h"
#include "warehouse/part_edit_panel.h"
#include "warehouse/parts_list_panel.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

using warehouse::DeliveryLine;
using warehouse::PartsList;

namespace {

// Adds the action at the end of the toolbar, so actions appear in the order build() creates them,
// and gives it a Latin-1 object name.
QAction* action(QToolBar* bar, const char* name, const QString& text) {
    QAction* a = bar->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// Builds one read-only cell for the lines grid, with numeric cells right-aligned; appendRow in
// showLines() hands the item to the model.
QStandardItem* cell(const QString& text, bool number = false) {
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

// Delivery mode: the delivery is taken by value and moved into delivery_, whose lines this window
// then adds to, deletes from and records.
TsrDostParts::TsrDostParts(store::Database& db, const shell::Session& session,
                           const warehouse::WarehouseSettings& settings,
                           warehouse::Delivery delivery, QWidget* parent)
    : QDialog(parent), db_(db), session_(session), settings_(settings), mode_(Mode::Delivery),
      delivery_(std::move(delivery)) {
    build();
}

// Stock mode: the delivery-only widgets are not created here, so methods shared by both modes test
// pNom_, linesArea_, newPart_ or mnNal_ before use.
TsrDostParts::TsrDostParts(store::Database& db, const shell::Session& session,
                           const warehouse::WarehouseSettings& settings, QWidget* parent)
    : QDialog(parent), db_(db), session_(session), settings_(settings), mode_(Mode::Stock) {
    build();
}

void TsrDostParts::build() {
    setObjectName(QStringLiteral("TsrDostParts"));
    // The line editor is kept as a callable, so addPart() only hands it a proposed line. It opens
    // the line dialog with the delivery's own rates when set, otherwise with the fixed entry rates
    // for the delivery date. It passes the part's maker and type when the part loads. A cancelled
    // dialog gives nullopt and adds nothing.
    lineEditor_ = [](TsrDostParts* window,
                     const DeliveryLine& line) -> std::optional<DeliveryLine> {
        const auto part = warehouse::loadPart(window->db_, line.partId);
        TsrDostData dialog(window->db_, window->settings_, line,
                           window->delivery_.rates.value_or(
                               store::entryFixedRates(window->db_, window->delivery_.date)),
                           part ? part->makerId : std::nullopt, part ? part->typeId : std::nullopt,
                           window->delivery_, window);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.line();
    };

    auto* toolbar = new QToolBar(this);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(toolbar);

    // Searches start at four characters, and an empty search loads nothing from stock. Stock mode
    // limits the search to parts in stock and adds price columns; purchase columns also need the
    // right to see purchase prices.
    PartsList::Options options;
    options.shortestSearch = 4;
    options.emptySearchLoadsStock = false;
    options.searchInStockOnly = mode_ == Mode::Stock;
    options.priceColumns = mode_ == Mode::Stock;
    options.purchaseColumns =
        mode_ == Mode::Stock && session_.holdsRight(store::Right::DeliveryReportAndPurchasePrices);

    auto* mnSearch = action(toolbar, "mnSearch", QStringLiteral("Търсене"));
    if (mode_ == Mode::Delivery) {
        auto* tbNom = action(toolbar, "tbNom", QStringLiteral("Номенклатура (F2)"));
        tbNom->setShortcut(QKeySequence(Qt::Key_F2));
        connect(tbNom, &QAction::triggered, this, &TsrDostParts::showNomenclature);
        // The nomenclature panel is a child of the dialog but not in its layout, so
        // showNomenclature() can float it over the lines; it fills its own background to cover
        // them.
        pNom_ = new QFrame(this);
        pNom_->setObjectName(QStringLiteral("pNom"));
        pNom_->setFrameShape(QFrame::Panel);
        pNom_->setFrameShadow(QFrame::Raised);
        pNom_->setAutoFillBackground(true);
        // list_ must exist before buildDeliveryMode() and buildEarlierDeliveries(), which place it
        // in the panel and connect to its signals.
        list_ = new PartsList(db_, options, pNom_);
        buildDeliveryMode(pNom_);
        buildEarlierDeliveries();
        // Only the lines area goes into the layout; the panel above is placed by hand.
        layout->addWidget(linesArea_);
        setWindowTitle(delivery_.caption());
        resize(1100, 640);
    } else {
        // In stock mode the list is the dialog's main content, and it must exist before
        // buildStockMode() connects the price panel to it.
        list_ = new PartsList(db_, options, this);
        buildStockMode();
        layout->addWidget(list_);
        auto* bottom = new QHBoxLayout;
        bottom->addStretch();
        btnClose_ = ui::namedButton(this, "btnClose", QStringLiteral("Изход"));
        connect(btnClose_, &QPushButton::clicked, this, &TsrDostParts::reject);
        bottom->addWidget(btnClose_);
        layout->addLayout(bottom);
        mnNal_ = action(toolbar, "mnNal", QStringLiteral("Само наличните"));
        mnNal_->setCheckable(true);
        mnNal_->setChecked(true);
        // The checked state is passed straight to loadBroad(). It starts checked, matching the
        // loadBroad(true) call that ends build() in this mode.
        connect(mnNal_, &QAction::toggled, list_, &PartsList::loadBroad);
        auto* mnChPrice = action(toolbar, "mnChPrice", QStringLiteral("Промяна на цени"));
        // Disabled without the prices right; showPricePanel() tests the right again.
        mnChPrice->setEnabled(session_.holdsRight(store::Right::Prices));
        connect(mnChPrice, &QAction::triggered, this, &TsrDostParts::showPricePanel);
        auto* mnBack = action(toolbar, "mnBack", QStringLiteral("Връщане към доставчик"));
        // Returns are not offered at all to someone who may not make them.
        mnBack->setVisible(session_.holdsRight(store::Right::DeliveryAndDiscounts));
        connect(mnBack, &QAction::triggered, this, &TsrDostParts::returnToSupplier);
        setWindowTitle(QStringLiteral("Наличност на резервни части"));
        resize(1100, 640);
    }
    // In delivery mode the search command first brings up the nomenclature panel, which holds the
    // list, and then toggles the list's search bar.
    connect(mnSearch, &QAction::triggered, this, [this] {
        if (mode_ == Mode::Delivery)
            showNomenclature();
        list_->isSearching() ? list_->hideSearch() : list_->showSearch();
    });
    toolbar->addSeparator();
    // Printing and export here work on the parts list grid; the delivery lines have their own
    // print button.
    auto* mnPrn = action(toolbar, "mnPrn", QStringLiteral("Печат"));
    auto* mnExcel = action(toolbar, "mnExcel", QStringLiteral("Експорт"));
    connect(mnPrn, &QAction::triggered, this, &TsrDostParts::printParts);
    connect(mnExcel, &QAction::triggered, this, &TsrDostParts::exportParts);

    reader_ = new ui::BarcodeReader(settings_.scanner, this);
    reader_->followWindow(this);
    // Each scanned code goes to handleBarcode(), which decides by mode what the code does.
    connect(reader_, &ui::BarcodeReader::codeRead, this, &TsrDostParts::handleBarcode);

    // Loading the whole nomenclature can take a moment on a large warehouse.
    TfmMess wait(parentWidget());
    // The wait text is parented to the dialog's parent because the dialog is not shown yet.
    // message lives to the end of build(), so it stays up through the load below.
    const ui::WaitMessage message(
        wait, QStringLiteral("Зареждане на номенклатурата, моля изчакайте ..."));
    // Stock mode loads with true and delivery mode with false, the same value mnNal_ passes when
    // toggled.
    list_->loadBroad(mode_ == Mode::Stock);
}

// Builds the lines group box with its grid and buttons. It then fills the panel passed in as
// nomenclature, which is pNom_, and creates the new-part panel.
void TsrDostParts::buildDeliveryMode(QWidget* nomenclature) {
    // The lines of the delivery.
    linesArea_ = new QGroupBox(QStringLiteral("Опис на доставката"), this);
    linesArea_->setObjectName(QStringLiteral("grOpis"));
    lines_ = new QStandardItemModel(this);
    // Twelve headings, in the order in which showLines() appends its twelve cells; a column added
    // to one must be added to the other.
    lines_->setHorizontalHeaderLabels(
        {QStringLiteral("Означение"), QStringLiteral("Каталожен №"), QStringLiteral("Тип"),
         QStringLiteral("Марка"), QStringLiteral("Баркод"), QStringLiteral("Брой"),
         QStringLiteral("Доставна цена"), QStringLiteral("Валута"), QStringLiteral("Цена поръчка"),
         QStringLiteral("Цена продажба"), QStringLiteral("Валута"), QStringLiteral("Сума")});
    linesGrid_ = new QTableView(linesArea_);
    linesGrid_->setObjectName(QStringLiteral("dxDBGrid2"));
    linesGrid_->setModel(lines_);
    ui::prepareRowList(linesGrid_);
    linesGrid_->setAlternatingRowColors(true);
    // A line is added from the nomenclature; the button names the key the toolbar's command has.
    auto* btnAddLine = ui::namedButton(linesArea_, "btnAddLine", QStringLiteral("Добави ред (F2)"));
    connect(btnAddLine, &QPushButton::clicked, this, &TsrDostParts::showNomenclature);
    auto* btnRec = ui::namedButton(linesArea_, "btnRec", QStringLiteral("Запис на доставката"));
    auto* btnDel = ui::namedButton(linesArea_, "btnDel", QStringLiteral("Изтриване на ред"));
    auto* prnDost = ui::namedButton(linesArea_, "prnDost", QStringLiteral("Печат на описа"));
    btnClose_ = ui::namedButton(linesArea_, "btnClose", QStringLiteral("Затвори"));
    connect(btnRec, &QPushButton::clicked, this, &TsrDostParts::recordDelivery);
    connect(btnDel, &QPushButton::clicked, this, &TsrDostParts::deleteLine);
    // Prints the delivery lines under the delivery's caption, while mnPrn prints the parts list.
    connect(prnDost, &QPushButton::clicked, this, [this] {
        ui::PrintHeader header;
        header.title = delivery_.caption();
        ui::printGrid(this, *linesGrid_, header);
    });
    connect(btnClose_, &QPushButton::clicked, this, &TsrDostParts::reject);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnAddLine, btnRec, btnDel, prnDost})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btnClose_);
    auto* linesLayout = new QVBoxLayout(linesArea_);
    linesLayout->addWidget(linesGrid_);
    linesLayout->addLayout(buttons);

    // The nomenclature panel over the lines.
    auto* btnNew = ui::namedButton(nomenclature, "btnNew", QStringLiteral("Нова част"));
    // Creating a part needs the nomenclature right; handleBarcode() tests the same right before it
    // offers a new part.
    btnNew->setEnabled(session_.holdsRight(store::Right::Nomenclature));
    auto* btnAdd = ui::namedButton(nomenclature, "btnAdd", QStringLiteral("Добави в доставката"));
    auto* btnHide = ui::namedButton(nomenclature, "btnHide", QStringLiteral("Скрий"));
    connect(btnNew, &QPushButton::clicked, this, [this] {
        list_->hideSearch();
        newPart_->startNew();
    });
    connect(btnAdd, &QPushButton::clicked, this, &TsrDostParts::addFocusedPart);
    connect(btnHide, &QPushButton::clicked, this, &TsrDostParts::hideNomenclature);
    // Activating a part in the list adds it the same way as the add button does.
    connect(list_, &PartsList::partActivated, this, &TsrDostParts::addFocusedPart);
    auto* nomButtons = new QHBoxLayout;
    nomButtons->addWidget(btnNew);
    nomButtons->addWidget(btnAdd);
    nomButtons->addStretch();
    nomButtons->addWidget(btnHide);
    auto* nomLayout = new QVBoxLayout(nomenclature);
    nomLayout->addWidget(list_);
    nomLayout->addLayout(nomButtons);
    // 585 by 340 is also the floor showNomenclature() uses when it sizes the panel.
    nomenclature->setMinimumSize(585, 340);
    nomenclature->hide();

    newPart_ = new warehouse::PartEditPanel(db_, QStringLiteral("btnRecNewPart"), this);
    newPart_->setNoDesignationMessage(QStringLiteral("Моля въведете означение за частта!"));
    // After a new part is saved, the list is reloaded and the new part selected, so it can be
    // added to the delivery at once.
    connect(newPart_, &warehouse::PartEditPanel::saved, this, [this](qint64 id) {
        list_->reload();
        list_->selectPart(id);
    });
    // Focus returns to the list only while the panel is up, so it does not go into a hidden grid.
    connect(newPart_, &warehouse::PartEditPanel::closed, this, [this] {
        if (pNom_->isVisible())
            list_->grid()->setFocus();
    });
}

// Puts an earlier-deliveries command into the panel's right-click menu. The window it opens is
// created on first use and reused after that.
void TsrDostParts::buildEarlierDeliveries() {
    // The grid passes its right click to the panel, whose menu offers the earlier deliveries.
    pNom_->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* n8 = new QAction(QStringLiteral("Предишни доставки"), pNom_);
    n8->setObjectName(QStringLiteral("N8"));
    pNom_->addAction(n8);
    connect(n8, &QAction::triggered, this, [this, n8] {
        // Created once. Its finished signal re-enables the command, and from then on it follows
        // the list's current part.
        if (!earlier_) {
            earlier_ = new TfrmEarlierDeliveries(db_, this);
            connect(earlier_, &QDialog::finished, n8, [n8] { n8->setEnabled(true); });
            connect(list_, &PartsList::currentPartChanged, earlier_,
                    [this] { earlier_->showPart(list_->currentPartId()); });
        }
        // Disabled while the window is open, so it cannot be opened a second time over itself.
        n8->setEnabled(false);
        earlier_->showPart(list_->currentPartId());
        // window() is this dialog, so the earlier-deliveries window is aligned with the top-right
        // corner of the window holding the dialog's parent; with no parent it keeps its own
        // position.
        if (QWidget* top = window()->parentWidget() ? window()->parentWidget()->window() : nullptr)
            earlier_->move(top->geometry().topRight() - QPoint(earlier_->width(), 0));
        earlier_->show();
    });
}

void TsrDostParts::buildStockMode() {
    buildPricePanel();
}

void TsrDostParts::buildPricePanel() {
    // A floating frame, like the nomenclature panel, and not in any layout; showPricePanel()
    // places it by hand.
    pChPrice_ = new QFrame(this);
    pChPrice_->setObjectName(QStringLiteral("pChPrice"));
    pChPrice_->setFrameShape(QFrame::Panel);
    pChPrice_->setFrameShadow(QFrame::Raised);
    pChPrice_->setAutoFillBackground(true);
    // Creates a money field from zero to the price ceiling in the national currency, disabled
    // until startPriceEdit().
    auto amount = [this](const char* name) {
        QDoubleSpinBox* e = ui::moneySpinBox(pChPrice_, name, 0, store::kPriceCeiling,
                                             store::nationalCurrency(db_));
        e->setEnabled(false);
        return e;
    };
    dbEdit1_ = amount("dbEdit1");
    dbEdit2_ = amount("dbEdit2");
    lookVal_ = new QComboBox(pChPrice_);
    lookVal_->setObjectName(QStringLiteral("LookVal"));
    // Filled with the offered currencies; savePrices() passes its current item data on as the
    // currency.
    ui::fillCurrencyPicker(lookVal_, store::currenciesOffered(db_));
    lookVal_->setEnabled(false);
    dbEdit3_ = new QLineEdit(pChPrice_);
    dbEdit3_->setObjectName(QStringLiteral("DBEdit3"));
    dbEdit3_->setReadOnly(true);
    auto* btnEditPrices = ui::namedButton(pChPrice_, "btnEditPrices", QStringLiteral("Редакция"));
    auto* btnRecChanges = ui::namedButton(pChPrice_, "btnRecChanges", QStringLiteral("Запис"));
    auto* btnCancelChanges =
        ui::namedButton(pChPrice_, "btnCancelChanges", QStringLiteral("Отказ"));
    auto* close = ui::namedButton(pChPrice_, "btnClosePrices", QStringLiteral("Затвори"));
    connect(btnEditPrices, &QPushButton::clicked, this, &TsrDostParts::startPriceEdit);
    connect(btnRecChanges, &QPushButton::clicked, this, &TsrDostParts::savePrices);
    connect(btnCancelChanges, &QPushButton::clicked, this, &TsrDostParts::cancelPrices);
    // Closing the panel is refused while an edit is open, which must be saved or cancelled first.
    connect(close, &QPushButton::clicked, this, [this] {
        if (!editingPrices_)
            pChPrice_->hide();
    });
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Цена в поръчка:"), dbEdit1_);
    form->addRow(QStringLiteral("Продажна цена:"), dbEdit2_);
    form->addRow(QStringLiteral("Валута:"), lookVal_);
    form->addRow(QStringLiteral("Наличност:"), dbEdit3_);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnEditPrices, btnRecChanges, btnCancelChanges, close})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(pChPrice_);
    layout->addLayout(form);
    layout->addLayout(buttons);
    pChPrice_->adjustSize();
    pChPrice_->hide();
    // The panel follows the current part only while it is visible and not editing. During an edit
    // the grid is disabled, and a refill would drop what was typed.
    connect(list_, &PartsList::currentPartChanged, this, [this] {
        if (pChPrice_->isVisible() && !editingPrices_)
            fillPricePanel();
    });
}

void TsrDostParts::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (mode_ == Mode::Stock)
        setWindowTitle(QStringLiteral("Наличност на резервни части"));
}

// isHidden() reads the panel's own hidden flag, so this is true once the panel is shown, even
// before the dialog itself is visible; in stock mode pNom_ is null and the result is false.
bool TsrDostParts::nomenclatureShown() const {
    return pNom_ && !pNom_->isHidden();
}

void TsrDostParts::setLinesEnabled(bool enabled) {
    if (linesArea_)
        linesArea_->setEnabled(enabled);
}

// Does nothing in stock mode. The panel takes the dialog's size less 30 by 110 pixels, but not
// under 585 by 340, centred across and 40 pixels down. A 1100 by 640 dialog gives 1070 by 530 at x
// = 15; a 500-wide dialog gives 585 wide at x = (500 - 585) / 2 = -42.
void TsrDostParts::showNomenclature() {
    if (!pNom_)
        return;
    const QSize most(std::max(585, width() - 30), std::max(340, height() - 110));
    pNom_->setMaximumSize(most);
    pNom_->resize(most);
    pNom_->move((width() - pNom_->width()) / 2, 40);
    pNom_->show();
    pNom_->raise();
    // The lines stay locked while the panel covers them; hideNomenclature() unlocks them.
    setLinesEnabled(false);
    list_->grid()->setFocus();
}

void TsrDostParts::hideNomenclature() {
    if (!pNom_)
        return;
    pNom_->hide();
    setLinesEnabled(true);
}

void TsrDostParts::addFocusedPart() {
    if (const auto id = list_->currentPartId())
        addPart(*id);
}

// A part already in the delivery is refused, and the panel stays open for another choice.
// Otherwise a proposed line is built from the part, the supplier and the settings and handed to
// lineEditor_. An accepted line is appended, the grid redrawn and the new last row selected. The
// panel then closes, whether the line was accepted or cancelled.
void TsrDostParts::addPart(qint64 partId) {
    if (delivery_.hasPart(partId)) {
        ui::message(this, QStringLiteral("Съобение"),
                    QStringLiteral("Тази част вече е въведена в описа на доставката!"),
                    ui::MessageIcon::Warning);
        return;
    }
    const auto part = warehouse::loadPart(db_, partId);
    // A part that no longer loads is skipped without a message, and the panel stays open.
    if (!part)
        return;
    const DeliveryLine proposal =
        warehouse::proposeLine(db_, *part, delivery_.supplierId, settings_);
    if (const auto line = lineEditor_(this, proposal)) {
        delivery_.lines.append(*line);
        showLines();
        linesGrid_->selectRow(int(delivery_.lines.size()) - 1);
    }
    hideNomenclature();
}

void TsrDostParts::showLines() {
    // The grid is rebuilt from delivery_.lines on each call, so grid row i is line i; deleteLine()
    // relies on that to remove by row.
    lines_->removeRows(0, lines_->rowCount());
    for (const DeliveryLine& l : delivery_.lines) {
        lines_->appendRow(
            {cell(l.part), cell(l.partNo), cell(l.type), cell(l.marka), cell(l.barcode),
             cell(QString::number(l.count), true), cell(store::formatMoney(l.inPrice), true),
             cell(store::currencyText(l.ipId)), cell(store::formatMoney(l.outPrice), true),
             cell(store::formatMoney(l.salePrice), true), cell(store::currencyText(l.opId)),
             cell(store::formatMoney(l.sum()), true)});
    }
    linesGrid_->resizeColumnsToContents();
}

void TsrDostParts::deleteLine() {
    // With no current cell the row is -1, and a row outside the lines is ignored before asking.
    const int row = linesGrid_->currentIndex().row();
    if (row < 0 || row >= delivery_.lines.size())
        return;
    if (!ui::ask(this,
                 QStringLiteral("Желаете ли да изтриете избраниия запис от описа на доставката?"),
                 QStringLiteral("Изтриване")))
        return;
    delivery_.lines.removeAt(row); // its serial numbers go with it
    showLines();
}

// An empty delivery returns without a message. The user then says whether the sums were paid now
// or are owed to the supplier. recordDelivery writes the lines with a callback that moves the
// progress bar one step per call, over as many steps as there are lines.
void TsrDostParts::recordDelivery() {
    if (delivery_.lines.isEmpty() ||
        !ui::ask(this, QStringLiteral("Желаете ли да приключите доставката?"),
                 QStringLiteral("Приключване")))
        return;
    // Asked before anything is written, so that the delivery is recorded in one go.
    const bool paidNow =
        ui::ask(this,
                QStringLiteral("Веднага ли са платени сумите по доставката?\n\n"
                               "   Yes - сумите се отразяват директно в касата\n"
                               "   No  - сумите се записват като задължение към доставчика"),
                QStringLiteral("Запис на сумите"));
    TfrmBar progress(this);
    progress.setWindowTitle(QStringLiteral("Запис на доставка"));
    progress.start(QStringLiteral("Запис на доставка"), int(delivery_.lines.size()));
    try {
        warehouse::recordDelivery(
            db_, delivery_, paidNow ? warehouse::Payment::PaidNow : warehouse::Payment::Debt,
            session_.userId(), QDateTime::currentDateTime(), [&progress] { progress.advance(); });
    } catch (const warehouse::DeliveryCurrencyChanged& e) {
        // Opened before the books moved to the euro: the lines are shown in euro, with the rates
        // the delivery is priced with now, and the user records them again.
        progress.close();
        warehouse::convertLines(delivery_, e.proposed(), e.current());
        // The new rates are stored in delivery_, so lines edited after this are priced with them
        // through lineEditor_; the converted lines stay in the window for the next record.
        delivery_.rates = store::entryRatesOf(db_, delivery_.date);
        showLines();
        ui::message(this, ui::captionMessage(), e.message(), ui::MessageIcon::Warning);
        return;
    } catch (const std::exception& e) {
        progress.close();
        ui::error(this, QString::fromStdString(e.what()));
        return;
    }
    progress.close();
    // The lines are cleared and the base QDialog::reject() is called directly, so this class's
    // reject() does not ask about unrecorded lines; the dialog closes with the Rejected result.
    delivery_.lines.clear();
    showLines();
    ui::announce(this, QStringLiteral("Доставката е записана."));
    QDialog::reject();
}

// Delivery mode tries these in order: the new-part form if it is being edited, a part in the
// loaded list, a part anywhere in the database, and last the creation of a new part with this
// code. Stock mode only selects or looks up the part.
void TsrDostParts::handleBarcode(const QString& code) {
    if (mode_ == Mode::Delivery) {
        if (newPart_->isEditing()) {
            newPart_->setBarcode(code);
            return;
        }
        if (const auto id = list_->partInListByBarcode(code)) {
            list_->selectPart(*id);
            addPart(*id);
            return;
        }
        // A part not in the current list is looked up by barcode, the list is narrowed to that one
        // part, and the part is added.
        if (const auto id = warehouse::partIdByBarcode(db_, code)) {
            list_->loadRestricted(
                {QStringLiteral("id = :barcodePart"), {{QStringLiteral("barcodePart"), *id}}});
            addPart(*id);
            return;
        }
        // Only someone who may create parts is offered a new one.
        if (!session_.holdsRight(store::Right::Nomenclature)) {
            ui::message(this, ui::captionMessage(), QStringLiteral("Този баркод не е намерен!"),
                        ui::MessageIcon::Warning);
            return;
        }
        if (ui::ask(this,
                    QStringLiteral("Този баркод не е намерен, желаете ли\nда създадете нов "
                                   "артикул с този код?"),
                    ui::captionMessage())) {
            // The panel is shown first, so the new part is entered with the scanned code already
            // filled in.
            showNomenclature();
            newPart_->startNew(code);
        }
        return;
    }
    if (const auto id = list_->partInListByBarcode(code)) {
        list_->selectPart(*id);
        return;
    }
    // The database is searched only when the list is not in its broad load; otherwise the code is
    // reported as not found.
    if (!list_->isBroad()) {
        if (const auto id = warehouse::partIdByBarcode(db_, code, true)) {
            list_->loadRestricted(
                {QStringLiteral("id = :barcodePart"), {{QStringLiteral("barcodePart"), *id}}});
            return;
        }
    }
    ui::message(this, ui::captionMessage(), QStringLiteral("Този баркод не е намерен!"),
                ui::MessageIcon::Warning);
}

void TsrDostParts::printParts() {
    ui::PrintHeader header;
    header.title = QStringLiteral("Номенклатура на резервни части");
    ui::printGrid(this, *list_->grid(), header);
}

void TsrDostParts::exportParts() {
    if (list_->isEmpty())
        return;
    // mnNal_ exists only in stock mode, so delivery mode proposes the nomenclature file name and
    // title.
    const bool stock = mnNal_ && mnNal_->isChecked();
    ui::ExportOptions options;
    options.proposedName =
        stock ? QStringLiteral("nalichnost.xls") : QStringLiteral("nomenklatura.xls");
    options.dialogTitle = stock ? QStringLiteral("Експорт на наличност части")
                                : QStringLiteral("Експорт на номенклатура части");
    ui::exportGrid(this, *list_->grid(), options);
}

// With no current part, the fields show zero in the national currency and an empty stock count.
// Both prices go through offeredAmount() with the part's stored currency, and the picker shows the
// currency that the order price's conversion returns.
void TsrDostParts::fillPricePanel() {
    const auto id = list_->currentPartId();
    const auto part = id ? warehouse::loadPart(db_, *id) : std::nullopt;
    // Prices in a currency no longer offered are shown as they would be stored now.
    const int currency = part ? part->opVal : store::nationalCurrency(db_);
    const store::OfferedAmount out = store::offeredAmount(db_, part ? part->outPrice : 0, currency);
    const store::OfferedAmount sale =
        store::offeredAmount(db_, part ? part->salePrice : 0, currency);
    dbEdit1_->setValue(out.amount);
    dbEdit2_->setValue(sale.amount);
    ui::selectCurrency(lookVal_, out.currency);
    dbEdit3_->setText(part ? QString::number(part->amnt) : QString());
}

// Refused when there is no panel, no parts or no prices right. The panel is placed 20 pixels from
// the right edge and 4 from the top: with a 1100-wide dialog and a 300-wide panel it lands at x =
// 780.
void TsrDostParts::showPricePanel() {
    if (!pChPrice_ || list_->isEmpty() || !session_.holdsRight(store::Right::Prices))
        return;
    fillPricePanel();
    pChPrice_->adjustSize();
    pChPrice_->move(width() - pChPrice_->width() - 20, 4);
    pChPrice_->show();
    pChPrice_->raise();
}

// Needs a current part. While editingPrices_ is set, the grid is disabled so the current part
// cannot change, and the panel's close button, its refresh and the window's reject() all hold off.
void TsrDostParts::startPriceEdit() {
    if (!list_->currentPartId())
        return;
    editingPrices_ = true;
    list_->grid()->setEnabled(false);
    dbEdit1_->setEnabled(true);
    // With one selling price only the order price is edited, and savePrices() copies it into the
    // sale price.
    dbEdit2_->setEnabled(!settings_.oneSellingPrice);
    // The currency can be changed only in three-currency mode.
    lookVal_->setEnabled(settings_.currency == store::CurrencyMode::ThreeCurrencies);
    dbEdit1_->setFocus();
    dbEdit1_->selectAll();
}

// A missing part or a refused change shows an error and stays in edit with the first field
// selected. Success leaves edit through cancelPrices(), which refills the panel from the stored
// part, and then the list is reloaded.
void TsrDostParts::savePrices() {
    if (!editingPrices_)
        return;
    const auto id = list_->currentPartId();
    const double sale = settings_.oneSellingPrice ? dbEdit1_->value() : dbEdit2_->value();
    if (!id || !warehouse::changeSellingPrices(db_, *id, dbEdit1_->value(), sale,
                                               lookVal_->currentData().toInt())) {
        ui::error(this, QStringLiteral("Грешно въведени данни!"));
        dbEdit1_->setFocus();
        dbEdit1_->selectAll();
        return;
    }
    cancelPrices();
    list_->reload();
}

// Ends the edit in both cases: it serves as the Cancel button and as the last step of
// savePrices(). The refill from the database drops anything typed but not saved.
void TsrDostParts::cancelPrices() {
    editingPrices_ = false;
    list_->grid()->setEnabled(true);
    for (QWidget* w : {static_cast<QWidget*>(dbEdit1_), static_cast<QWidget*>(dbEdit2_),
                       static_cast<QWidget*>(lookVal_)})
        w->setEnabled(false);
    fillPricePanel();
}

// The right is tested here too, because the action is only hidden from users without it.
void TsrDostParts::returnToSupplier() {
    if (list_->isEmpty() || !session_.holdsRight(store::Right::DeliveryAndDiscounts))
        return;
    const auto id = list_->currentPartId();
    if (!id)
        return;
    TfrmBackDlvr back(db_, session_, *id, this);
    back.exec();
    // The list is reloaded after the return dialog, however it was closed, so the stock shown
    // reflects any return made.
    list_->reload();
}

// Escape and the close buttons land here. Closing is refused without a message while prices or a
// new part are being edited. When delivery lines are unrecorded the user must confirm, and the
// lines are then discarded.
void TsrDostParts::reject() {
    if (editingPrices_ || (newPart_ && newPart_->isEditing()))
        return;
    if (mode_ == Mode::Delivery && !delivery_.lines.isEmpty() &&
        !ui::ask(this, QStringLiteral("Желаете ли да излезете без запис на данните за доставка?"),
                 ui::captionWarning()))
        return;
    delivery_.lines.clear();
    QDialog::reject();
}
