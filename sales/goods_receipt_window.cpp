/*
 * Runs a goods-receipt sale to one client firm from three areas: the grid of this workstation's
 * pending lines, a floating list of parts in stock, and a floating panel that prices one part.
 * Choosing a part from the list, with Enter or by barcode opens the panel, which applies the
 * client's and the goods discount and converts the price between currencies. Adding a line goes
 * through sales::addPendingLine, which takes the stock at once, and the list and lines are then
 * reloaded from the database. Recording asks the closing dialog for client and payment, settles
 * rates, checks the lines are still those confirmed, may print, and calls sales::recordReceipt.
 * Most commands return early while the sale panel is shown, and updateEnabled recomputes what may
 * be used after every change.
 */
#include "sales/goods_receipt_window.h"

#include "finance/finance_commands.h"
#include "sales/counter_sale.h"
#include "sales/receipt_closing_dialog.h"
#include "shell/own_data.h"
#include "shell/serial_port_settings.h"
#include "shell/session.h"
#include "shell/user_settings.h"
#include "store/database.h"
#include "store/db_error.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "ui/barcode_reader.h"
#include "ui/currency_picker.h"
#include "ui/grid_printer.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"
#include "ui/row_list.h"
#include "warehouse/delivery.h"
#include "warehouse/part_catalogue.h"
#include "warehouse/parts_list_panel.h"
#include "warehouse/stock.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

using warehouse::PartsList;

namespace {

// Shown when a line or its purchase needs a rate row and the program knows no rates at all.
QString noRatesAtAllText() {
    return QStringLiteral("Разписката съдържа части, купени във валута, а в програмата няма "
                          "въведени валутни курсове. Включете работата с валути в "
                          "настройките, въведете курсовете и опитайте отново.");
}

// The order matches the cells appended in showLines. ColId holds the pending line's id in a hidden
// column, and focusedLineId reads it.
enum LineColumn {
    ColType,
    ColPart,
    ColPartNo,
    ColBarcode,
    ColMaker,
    ColSerial,
    ColCount,
    ColPrice,
    ColCurrency,
    ColTotal,
    ColId,
};

// Where the parts list floats over the lines, and its smallest size.
constexpr int kNomLeft = 8;
// The parts list sits 8 px from the left and 21 px below the bottom of the client row, and never
// shrinks below 585 × 340.
constexpr int kNomBelowTop = 21;
constexpr int kNomMinWidth = 585;
constexpr int kNomMinHeight = 340;

QAction* action(QToolBar* bar, const char* name, const QString& text) {
    QAction* a = bar->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

QStandardItem* textCell(const QString& text) {
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    return item;
}

QString stockRefusalText(warehouse::StockRefusal refusal) {
    using warehouse::StockRefusal;
    // UnknownPart means the part was deleted, while AboveStock and UnknownSerial mean its units
    // went elsewhere. NotPositive and EmptySerial fall through to the generic text after the
    // switch.
    switch (refusal) {
    case StockRefusal::UnknownPart:
        return QStringLiteral("Частта вече я няма в номенклатурата: междувременно е изтрита от "
                              "друго работно място. Нищо не е променено.");
    case StockRefusal::AboveStock:
    case StockRefusal::UnknownSerial:
        return QStringLiteral("Частта вече я няма в наличност: междувременно е взета от друго "
                              "работно място. Нищо не е променено.");
    case StockRefusal::NotPositive:
    case StockRefusal::EmptySerial:
        break;
    }
    return QStringLiteral("Количеството или серийният номер на частта не са приети. Нищо не е "
                          "променено.");
}

// What the user is told when an operation failed: the engine's own text for a refused
// statement, a stock refusal in words, anything else as an unexpected failure. None of them
// ends the program.
void showFailure(QWidget* parent, const std::exception& e) {
    // DbError is tested before StockError; any other exception type gets the generic text with its
    // what().
    if (const auto* refused = dynamic_cast<const store::DbError*>(&e)) {
        ui::error(parent, refused->message());
    } else if (const auto* stock = dynamic_cast<const warehouse::StockError*>(&e)) {
        ui::message(parent, ui::captionMessage(), stockRefusalText(stock->refusal()),
                    ui::MessageIcon::Warning);
    } else {
        ui::error(parent,
                  QStringLiteral("Действието не е извършено поради неочаквана грешка:\n\n") +
                      QString::fromStdString(e.what()));
    }
}

// Lines confirmed for the receipt that another workstation released meanwhile.
QString linesReleasedText(bool printed) {
    // The printed variant also tells the user to destroy the paper, because
    // linesReleasedText(true) is used only when a receipt was printed before the refusal.
    if (printed)
        return QStringLiteral("Стоковата разписка е отпечатана, но не е записана: докато се "
                              "печаташе, друго работно място освободи редове от продажбата и "
                              "върна частите им в наличност. Унищожете отпечатаната разписка, "
                              "прегледайте описа на продажбата и опитайте отново.");
    return QStringLiteral("Докато продажбата се записваше, друго работно място освободи редове от "
                          "нея и върна частите им в наличност. Стоковата разписка не е отпечатана "
                          "и не е записана. Прегледайте описа на продажбата и опитайте отново.");
}

// "1 ред", "3 реда"; "1 работно място", "2 работни места".
QString linesWord(int n) {
    // Only exactly 1 takes the singular, so 0 gives "0 реда".
    return n == 1 ? QStringLiteral("1 ред") : QStringLiteral("%1 реда").arg(n);
}
QString stationsWord(int n) {
    return n == 1 ? QStringLiteral("1 друго работно място")
                  : QStringLiteral("%1 други работни места").arg(n);
}

} // namespace

TfrmPackSale::TfrmPackSale(store::Database& db, shell::Session& session, const Client& client,
                           QWidget* parent)
    : QDialog(parent), db_(db), session_(session), client_(client),
      station_(session.workstationKey()), threeCurrencies_(session.settings().foreignCurrencies()) {
    setObjectName(QStringLiteral("TfrmPackSale"));
    setWindowTitle(QStringLiteral("Продажба със стокова разписка"));

    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("toolbar"));
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tbNom_ = action(toolbar_, "tbNom", QStringLiteral("Номенклатура (F2)"));
    mnSearch_ = action(toolbar_, "mnSearch", QStringLiteral("Търсене"));
    mnPrint_ = action(toolbar_, "mnPrint", QStringLiteral("Печат"));
    toolbar_->addSeparator();
    mnRelease_ = action(toolbar_, "mnRelease",
                        QStringLiteral("Освобождаване на чужди незавършени продажби"));
    mnRelease_->setToolTip(QStringLiteral("Връща в наличност частите, задържани от "
                                          "незавършени продажби на други работни места"));
    connect(tbNom_, &QAction::triggered, this, &TfrmPackSale::showNomenclature);
    connect(mnSearch_, &QAction::triggered, this, &TfrmPackSale::toggleSearch);
    connect(mnPrint_, &QAction::triggered, this, &TfrmPackSale::printReceipt);
    connect(mnRelease_, &QAction::triggered, this, &TfrmPackSale::releaseOtherStations);
    // F2 opens the parts list only while the toolbar may be used (not over the sale panel).
    f2_ = new QAction(this);
    f2_->setObjectName(QStringLiteral("F2"));
    f2_->setShortcut(QKeySequence(Qt::Key_F2));
    f2_->setShortcutContext(Qt::WindowShortcut);
    addAction(f2_);
    // toolbar_ is disabled by updateEnabled while the sale panel shows, so F2 then does nothing.
    connect(f2_, &QAction::triggered, this, [this] {
        if (toolbar_->isEnabled())
            showNomenclature();
    });

    // Only the client row and the lines go into the layout. pNom_ and pSale_ are floating panels
    // over the dialog, placed by hand.
    buildTop();
    buildLines();
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(toolbar_);
    layout->addWidget(topArea_);
    layout->addWidget(linesArea_, 1);
    buildNomenclature();
    buildSalePanel();

    QSettings user = shell::userSettings();
    // The reader delivers codes to handleBarcode, which ignores them while the sale panel is open.
    reader_ = new ui::BarcodeReader(shell::loadScannerSettings(user), this);
    reader_->followWindow(this);
    connect(reader_, &ui::BarcodeReader::codeRead, this, &TfrmPackSale::handleBarcode);

    resize(1024, 680);
    // On a screen narrower than the 1024 px default the window is maximised instead.
    if (const QScreen* screen = QGuiApplication::primaryScreen();
        screen && screen->availableGeometry().width() < 1024)
        setWindowState(windowState() | Qt::WindowMaximized);

    // The parts list is loaded in full and shown over the lines at once, so a new sale starts from
    // choosing a part.
    list_->loadBroad(true);
    showLines();
    showNomenclature();
}

void TfrmPackSale::buildTop() {
    topArea_ = new QFrame(this);
    topArea_->setObjectName(QStringLiteral("pTop"));
    lbClient_ = new QLabel(client_.name, topArea_);
    lbClient_->setObjectName(QStringLiteral("lbClient"));
    QFont bold = lbClient_->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    lbClient_->setFont(bold);
    lbClient_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The id travels with the window; the user knows the client by name.
    idClient_ = new QLabel(QString::number(client_.id), topArea_);
    idClient_->setObjectName(QStringLiteral("idClient"));
    idClient_->hide();
    eProc_ = ui::readOnlyAmount(topArea_, "eProc");
    // Two decimals in the user's locale, so a discount of 5 shows as 5.00 % where the decimal
    // point is a point.
    eProc_->setText(QLocale().toString(client_.discount, 'f', 2) + QStringLiteral(" %"));
    eProc_->setFixedWidth(90);
    eProc_->setToolTip(QStringLiteral("Отстъпка за части на клиента"));
    auto* row = new QHBoxLayout(topArea_);
    row->setContentsMargins(4, 0, 4, 0);
    row->addWidget(new QLabel(QStringLiteral("Клиент:"), topArea_));
    row->addWidget(lbClient_);
    row->addWidget(idClient_);
    row->addSpacing(24);
    row->addWidget(new QLabel(QStringLiteral("Отстъпка на клиента:"), topArea_));
    row->addWidget(eProc_);
    row->addStretch();
}

void TfrmPackSale::buildLines() {
    linesArea_ = new QGroupBox(QStringLiteral("Опис на продажбата"), this);
    linesArea_->setObjectName(QStringLiteral("grSale"));
    linesModel_ = new QStandardItemModel(this);
    gridSale_ = ui::rowList(linesArea_, "gridSale", linesModel_);
    gridSale_->setAlternatingRowColors(true);
    lbTotal_ = new QLabel(linesArea_);
    lbTotal_->setObjectName(QStringLiteral("lbTotal"));
    QFont bold = lbTotal_->font();
    bold.setBold(true);
    lbTotal_->setFont(bold);
    lbTotal_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    btnRec_ = ui::namedPlainButton(linesArea_, "btnRec", QStringLiteral("Запис на продажбата"));
    btnDel_ = ui::namedPlainButton(linesArea_, "btnDel", QStringLiteral("Изтриване на ред"));
    btnClose_ = ui::namedPlainButton(linesArea_, "btnClose", QStringLiteral("Изход"));
    connect(btnRec_, &QPushButton::clicked, this, &TfrmPackSale::recordReceipt);
    connect(btnDel_, &QPushButton::clicked, this, &TfrmPackSale::deleteLine);
    connect(btnClose_, &QPushButton::clicked, this, &TfrmPackSale::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnRec_);
    buttons->addWidget(btnDel_);
    buttons->addStretch();
    buttons->addWidget(btnClose_);
    auto* layout = new QVBoxLayout(linesArea_);
    layout->addWidget(gridSale_, 1);
    layout->addWidget(lbTotal_);
    layout->addLayout(buttons);
}

void TfrmPackSale::buildNomenclature() {
    pNom_ = ui::floatingPanel(this, "pNom");
    PartsList::Options options;
    // Search starts from one character, an empty search brings back the stock, and only parts in
    // stock are searched.
    options.shortestSearch = 1;
    options.emptySearchLoadsStock = true;
    options.searchInStockOnly = true;
    options.priceColumns = true;
    list_ = new PartsList(db_, options, pNom_);
    list_->grid()->setObjectName(QStringLiteral("grNal"));
    btnAdd_ = ui::namedButton(pNom_, "btnAdd", QStringLiteral("Продажба на частта"));
    btnHide_ = ui::namedPlainButton(pNom_, "btnHide", QStringLiteral("Скрий"));
    connect(btnAdd_, &QPushButton::clicked, this, &TfrmPackSale::sellFocusedPart);
    connect(btnHide_, &QPushButton::clicked, this, &TfrmPackSale::hideNomenclature);
    // Activating a row and the button both go through sellFocusedPart, which ignores them while
    // searching.
    connect(list_, &PartsList::partActivated, this, &TfrmPackSale::sellFocusedPart);
    // Entering or leaving the search changes which buttons and areas may be used.
    connect(list_, &PartsList::searchingChanged, this, &TfrmPackSale::updateEnabled);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAdd_);
    buttons->addStretch();
    buttons->addWidget(btnHide_);
    auto* layout = new QVBoxLayout(pNom_);
    layout->addWidget(ui::panelTitle(pNom_, QStringLiteral("Части в наличност")));
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);
}

void TfrmPackSale::buildSalePanel() {
    pSale_ = ui::floatingPanel(this, "pSale");
    lbPart_ = ui::panelTitle(pSale_, QString());
    lbPart_->setObjectName(QStringLiteral("lbPart"));
    lbStock_ = new QLabel(pSale_);
    lbStock_->setObjectName(QStringLiteral("lbStock"));
    ePrice_ =
        ui::moneySpinBox(pSale_, "ePrice", 0, store::kPriceCeiling, store::nationalCurrency(db_));
    eAmnt_ = new QSpinBox(pSale_);
    eAmnt_->setObjectName(QStringLiteral("eAmnt"));
    eAmnt_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    eVal_ = new QComboBox(pSale_);
    eVal_->setObjectName(QStringLiteral("eVal"));
    ui::fillCurrencyPicker(eVal_, store::currenciesOffered(db_));
    lbSN_ = new QLabel(QStringLiteral("Сериен №:"), pSale_);
    lbSN_->setObjectName(QStringLiteral("lbSN"));
    listSN_ = new QComboBox(pSale_);
    listSN_->setObjectName(QStringLiteral("listSN"));
    listSN_->setMinimumContentsLength(16);
    eProc1_ = new QDoubleSpinBox(pSale_);
    eProc1_->setObjectName(QStringLiteral("eProc1"));
    eProc1_->setRange(0, 100);
    eProc1_->setDecimals(2);
    eProc1_->setSuffix(QStringLiteral(" %"));
    tmpPrice_ = ui::readOnlyAmount(pSale_, "tmpPrice");
    corelButton1_ = ui::namedButton(pSale_, "CorelButton1", QStringLiteral("Добави"));
    btnCancel_ = ui::namedPlainButton(pSale_, "btnCancel", QStringLiteral("Отказ"));
    connect(corelButton1_, &QPushButton::clicked, this, &TfrmPackSale::addLine);
    connect(btnCancel_, &QPushButton::clicked, this, &TfrmPackSale::cancelSale);
    // The amount and the price only refresh the sum; a currency change converts the price; a
    // discount change recomputes the price from the list price.
    connect(eAmnt_, &QSpinBox::valueChanged, this, &TfrmPackSale::amountsChanged);
    connect(ePrice_, &QDoubleSpinBox::valueChanged, this, &TfrmPackSale::amountsChanged);
    connect(eVal_, &QComboBox::currentIndexChanged, this, &TfrmPackSale::currencyChanged);
    connect(eProc1_, &QDoubleSpinBox::valueChanged, this, &TfrmPackSale::goodsDiscountChanged);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Количество:"), eAmnt_);
    form->addRow(QStringLiteral("Единична цена:"), ePrice_);
    form->addRow(QStringLiteral("Валута:"), eVal_);
    form->addRow(lbSN_, listSN_);
    form->addRow(QStringLiteral("Отстъпка за стоката:"), eProc1_);
    form->addRow(QStringLiteral("Сума:"), tmpPrice_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(corelButton1_);
    buttons->addWidget(btnCancel_);
    auto* layout = new QVBoxLayout(pSale_);
    layout->addWidget(lbPart_);
    layout->addWidget(lbStock_);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The tab order follows the form rows and ends on Add, then Cancel.
    setTabOrder(eAmnt_, ePrice_);
    setTabOrder(ePrice_, eVal_);
    setTabOrder(eVal_, listSN_);
    setTabOrder(listSN_, eProc1_);
    setTabOrder(eProc1_, corelButton1_);
    setTabOrder(corelButton1_, btnCancel_);
}

// Lines ------------------------------------------------------------------------------------

int TfrmPackSale::lineCount() const {
    return int(lines_.size());
}

bool TfrmPackSale::nomenclatureShown() const {
    return !pNom_->isHidden();
}

bool TfrmPackSale::salePanelShown() const {
    return !pSale_->isHidden();
}

std::optional<qint64> TfrmPackSale::focusedLineId() const {
    return ui::currentRowId(gridSale_, ColId);
}

void TfrmPackSale::showLines() {
    // The current line's id and row index are taken before the model is cleared, so the selection
    // can be put back afterwards.
    const std::optional<qint64> keep = focusedLineId();
    const int keepRow = gridSale_->currentIndex().row();
    lines_ = sales::pendingLines(db_, station_);
    // clear() drops the header labels too, which is why they are set again right after.
    linesModel_->clear();
    linesModel_->setHorizontalHeaderLabels(
        {QStringLiteral("Тип"), QStringLiteral("Означение"), QStringLiteral("Каталожен №"),
         QStringLiteral("Баркод"), QStringLiteral("Марка"), QStringLiteral("Сериен №"),
         QStringLiteral("Количество"), QStringLiteral("Цена"), QStringLiteral("Валута"),
         QStringLiteral("Сума"), QStringLiteral("id")});
    for (const sales::PendingLine& line : lines_) {
        linesModel_->appendRow({textCell(line.type), textCell(line.part), textCell(line.partNo),
                                textCell(line.barcode), textCell(line.maker), textCell(line.serial),
                                ui::valueCell(line.count), ui::valueCell(line.price),
                                textCell(store::currencyText(line.currency)),
                                ui::valueCell(line.total()), ui::valueCell(line.id)});
    }
    gridSale_->setColumnHidden(ColId, true);
    // The serial number column only where a line has one.
    gridSale_->setColumnHidden(
        ColSerial, std::none_of(lines_.begin(), lines_.end(),
                                [](const sales::PendingLine& l) { return !l.serial.isEmpty(); }));
    gridSale_->resizeColumnsToContents();
    if (!lines_.isEmpty()) {
        // The same line is selected again by id. If it is gone, the same row index is used,
        // clamped to the new row count: deleting row 4 of five leaves row 3 selected. The
        // non-empty guard keeps the clamp's upper bound at 0 or above.
        if (!keep || !ui::selectRowWithId(gridSale_, ColId, *keep))
            gridSale_->selectRow(std::clamp(keepRow, 0, int(lines_.size()) - 1));
    }
    lbTotal_->setText(totalsText());
    updateEnabled();
}

QString TfrmPackSale::totalsText() const {
    std::array<double, 3> totals{};
    // Codes outside kLeva..kEur are left out of the totals rather than indexing past the array.
    for (const sales::PendingLine& line : lines_)
        if (line.currency >= store::kLeva && line.currency <= store::kEur)
            totals[line.currency - 1] += line.total();
    QStringList parts;
    for (int code = store::kLeva; code <= store::kEur; ++code)
        if (store::roundMoney(totals[code - 1]) != 0)
            parts << store::formatMoney(totals[code - 1]) + QLatin1Char(' ') +
                         store::currencyText(code);
    if (parts.isEmpty())
        parts << store::formatMoney(0) + QLatin1Char(' ') +
                     store::currencyText(store::nationalCurrency(db_));
    return QStringLiteral("Общо: ") + parts.join(QStringLiteral("; "));
}

void TfrmPackSale::updateEnabled() {
    const bool selling = salePanelShown();
    const bool nom = nomenclatureShown();
    const bool searching = list_->isSearching();
    toolbar_->setEnabled(!selling);
    tbNom_->setEnabled(!selling);
    mnSearch_->setEnabled(!selling);
    // The lines can be used only when neither floating panel covers them and no search is open.
    linesArea_->setEnabled(!selling && !nom && !searching);
    btnDel_->setEnabled(!lines_.isEmpty());
    btnRec_->setEnabled(!lines_.isEmpty());
    pNom_->setEnabled(!selling);
    btnAdd_->setEnabled(!searching && !list_->isEmpty());
    btnHide_->setEnabled(!searching);
    // Enter adds the line in the sale panel and sells the focused part in the parts list.
    corelButton1_->setDefault(selling);
    btnAdd_->setDefault(!selling && nom && !searching);
    // A database error while counting other workstations' lines is swallowed and leaves the
    // release command disabled.
    bool othersHold = false;
    try {
        othersHold = sales::otherStationsLines(db_, station_).lines > 0;
    } catch (const store::DbError&) {
    }
    mnRelease_->setEnabled(!selling && othersHold);
}

// The parts list -----------------------------------------------------------------------------

void TfrmPackSale::placeNomenclature() {
    // The panel fills the dialog less 30 px across and 110 px down, but never below its minimum
    // size: a 1024 × 680 window gives 994 × 570.
    const int width = std::max(kNomMinWidth, this->width() - 30);
    const int height = std::max(kNomMinHeight, this->height() - 110);
    pNom_->setMinimumSize(kNomMinWidth, kNomMinHeight);
    pNom_->setMaximumSize(width, height);
    pNom_->resize(width, height);
    pNom_->move(kNomLeft, topArea_->geometry().bottom() + kNomBelowTop);
}

void TfrmPackSale::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The parts list is placed again at every resize; the sale panel is only re-centred while it
    // is shown.
    placeNomenclature();
    if (salePanelShown())
        ui::centreInParent(pSale_);
}

void TfrmPackSale::showNomenclature() {
    if (salePanelShown())
        return;
    // After a barcode has restricted the list to one part, it is loaded in full again. A failed
    // load is reported and the panel still opens.
    if (!list_->isBroad()) {
        try {
            list_->loadBroad(true);
        } catch (const std::exception& e) {
            showFailure(this, e);
        }
    }
    placeNomenclature();
    pNom_->show();
    pNom_->raise();
    updateEnabled();
    list_->grid()->setFocus();
    list_->grid()->resizeColumnsToContents();
}

void TfrmPackSale::hideNomenclature() {
    // Closing the search first returns the list to its normal state before it is hidden.
    if (list_->isSearching())
        list_->hideSearch();
    pNom_->hide();
    updateEnabled();
    gridSale_->setFocus();
}

void TfrmPackSale::toggleSearch() {
    if (salePanelShown())
        return;
    if (list_->isSearching()) {
        list_->hideSearch();
        return;
    }
    // Opening the search also shows the parts list when it was hidden.
    if (!nomenclatureShown()) {
        placeNomenclature();
        pNom_->show();
        pNom_->raise();
    }
    list_->showSearch();
}

// The sale panel ------------------------------------------------------------------------------

void TfrmPackSale::sellFocusedPart() {
    // While the search is open, Enter or activation in the list sells nothing.
    if (list_->isSearching())
        return;
    if (const auto id = list_->currentPartId())
        openSalePanel(*id);
}

void TfrmPackSale::openSalePanel(qint64 partId) {
    if (salePanelShown())
        return;
    std::optional<warehouse::Part> part;
    QStringList serials;
    double goodsDiscount = 0;
    try {
        part = warehouse::loadPart(db_, partId);
        // A part that is gone or has no units left opens nothing and shows no message.
        if (!part || part->amnt <= 0)
            return;
        // Only a part without serial numbers is refused twice; serial-numbered units may each have
        // their own line.
        const bool entered =
            std::any_of(lines_.begin(), lines_.end(), [partId](const sales::PendingLine& l) {
                return l.partId == partId && l.serial.isEmpty();
            });
        if (entered) {
            ui::message(this, ui::captionMessage(), sales::alreadyEnteredText(),
                        ui::MessageIcon::Warning);
            return;
        }
        goodsDiscount = warehouse::goodsDiscount(db_, part->makerId, part->typeId);
        serials = warehouse::serialNumbersOf(db_, partId);
    } catch (const std::exception& e) {
        showFailure(this, e);
        return;
    }

    // filling_ keeps currencyChanged and goodsDiscountChanged from reacting while the fields are
    // being set.
    filling_ = true;
    salePart_ = partId;
    // salePrice_ and partCurrency_ stay as the base for every later discount recomputation.
    const store::OfferedAmount offered = store::offeredAmount(db_, part->salePrice, part->opVal);
    salePrice_ = offered.amount;
    partCurrency_ = offered.currency;
    rates_.reset();
    // Without the Prices right the price and the goods discount are shown but cannot be changed.
    const bool mayPrice = session_.holdsRight(store::Right::Prices);
    ePrice_->setEnabled(mayPrice);
    eProc1_->setEnabled(mayPrice);
    lbPart_->setText(part->part + (part->partNo.isEmpty()
                                       ? QString()
                                       : QStringLiteral(" (") + part->partNo + QLatin1Char(')')));
    eProc1_->setValue(goodsDiscount);
    listSN_->clear();
    const bool bySerial = !serials.isEmpty();
    listSN_->addItems(serials);
    listSN_->setEnabled(bySerial);
    lbSN_->setEnabled(bySerial);
    // Only 1 up to the stock can be asked for. For a serial-numbered part the amount stays fixed
    // at 1, because a serial line always holds one unit.
    eAmnt_->setRange(1, part->amnt);
    eAmnt_->setValue(1);
    eAmnt_->setEnabled(!bySerial);
    showStockAt(part->amnt);
    // For example, a price of 100 with a client discount of 5 and a goods discount of 10 gives 100
    // − 100 × 15 / 100 = 85.00.
    ePrice_->setValue(sales::discountedPrice(salePrice_, client_.discount, goodsDiscount));
    ui::selectCurrency(eVal_, partCurrency_);
    oldVal_ = partCurrency_;
    filling_ = false;

    // The panel is centred, sized to its contents, then centred again for its final size.
    ui::centreInParent(pSale_);
    pSale_->adjustSize();
    ui::centreInParent(pSale_);
    pSale_->show();
    pSale_->raise();
    updateEnabled();
    // Fills the sum field for the starting amount and price.
    amountsChanged();

    // With one currency only, the national one is selected without conversion and the picker is
    // locked.
    if (!threeCurrencies_) {
        filling_ = true;
        const int national = store::nationalCurrency(db_);
        ui::selectCurrency(eVal_, national);
        oldVal_ = national;
        filling_ = false;
        eVal_->setEnabled(false);
    } else {
        // Without the day's rates the price stays in the part's own currency.
        rates_ = finance::ensureRates(this, db_);
        // The currency can be changed only when the day's rates were obtained.
        eVal_->setEnabled(rates_.has_value());
    }
    if (eAmnt_->isEnabled()) {
        eAmnt_->setFocus();
        eAmnt_->selectAll();
    } else {
        ePrice_->setFocus();
        ePrice_->selectAll();
    }
}

void TfrmPackSale::showStockAt(int stock) {
    lbStock_->setText(QStringLiteral("Наличност: %1").arg(stock));
}

void TfrmPackSale::amountsChanged() {
    // The sum is round(amount × price), e.g. 3 × 12.50 = 37.50.
    tmpPrice_->setText(store::formatMoney(store::roundMoney(eAmnt_->value() * ePrice_->value())));
}

void TfrmPackSale::currencyChanged() {
    if (filling_)
        return;
    const int shown = eVal_->currentData().toInt();
    // Converts the shown price from the previous currency to the new one. Without rates the value
    // stays, and only the currency label changes.
    if (rates_ && shown != oldVal_) {
        filling_ = true;
        ePrice_->setValue(sales::priceIn(ePrice_->value(), oldVal_, shown, *rates_));
        filling_ = false;
        amountsChanged();
    }
    oldVal_ = shown;
}

void TfrmPackSale::goodsDiscountChanged() {
    if (filling_ || !salePart_)
        return;
    // Starts again from the list price in the part's currency, then converts to the shown
    // currency, so a price typed by hand is replaced.
    double price = sales::discountedPrice(salePrice_, client_.discount, eProc1_->value());
    const int shown = eVal_->currentData().toInt();
    if (rates_ && shown != partCurrency_)
        price = sales::priceIn(price, partCurrency_, shown, *rates_);
    ePrice_->setValue(price);
    amountsChanged();
}

void TfrmPackSale::closeSalePanel() {
    pSale_->hide();
    // With salePart_ cleared, addLine and goodsDiscountChanged do nothing until a panel opens
    // again.
    salePart_.reset();
    rates_.reset();
    updateEnabled();
}

// The parts list again, after the stock changed under it.
void TfrmPackSale::reloadParts() {
    try {
        list_->reload();
    } catch (const std::exception& e) {
        showFailure(this, e);
    }
    updateEnabled();
}

void TfrmPackSale::cancelSale() {
    closeSalePanel();
    if (nomenclatureShown())
        list_->grid()->setFocus();
    else
        gridSale_->setFocus();
}

void TfrmPackSale::addLine() {
    if (!salePart_)
        return;
    // Checked here again: another workstation may have sold units since the panel opened.
    int stock = 0;
    try {
        // A StockError here means the part was deleted meanwhile, so the panel closes; any other
        // failure keeps it open.
        stock = warehouse::unitsInStock(db_, *salePart_);
    } catch (const warehouse::StockError& e) {
        // The part was deleted meanwhile: nothing is left to sell.
        showFailure(this, e);
        closeSalePanel();
        reloadParts();
        return;
    } catch (const std::exception& e) {
        showFailure(this, e);
        return;
    }
    const int count = eAmnt_->value();
    // A zero count is reachable only after a recheck found no stock and set the range to 0..0.
    if (count <= 0) {
        eAmnt_->setFocus();
        return;
    }
    if (count > stock) {
        // The amount is shrunk to what is left: asking for 5 with 3 in stock gives range 1..3 and
        // value 3, and with 0 in stock gives 0..0.
        eAmnt_->setRange(std::min(1, stock), std::max(stock, 0));
        eAmnt_->setValue(stock);
        showStockAt(stock);
        ui::noteAtField(eAmnt_, QStringLiteral("Наличност: %1").arg(stock));
        eAmnt_->setFocus();
        eAmnt_->selectAll();
        return;
    }
    if (!(ePrice_->value() > 0)) {
        ePrice_->setFocus();
        ePrice_->selectAll();
        return;
    }
    sales::NewLine line;
    line.partId = *salePart_;
    line.price = ePrice_->value();
    line.currency = eVal_->currentData().toInt();
    line.count = count;
    // The serial number is taken only when the part has serial numbers; otherwise the line is a
    // plain count.
    line.serial = listSN_->isEnabled() ? listSN_->currentText() : QString();
    line.clientId = client_.id;
    std::optional<sales::LineRefusal> refusal;
    try {
        refusal = sales::addPendingLine(db_, station_, line);
    } catch (const std::exception& e) {
        showFailure(this, e);
        return;
    }
    if (refusal == sales::LineRefusal::AlreadyEntered) {
        // Another window of this workstation added it meanwhile.
        ui::message(this, ui::captionMessage(), sales::alreadyEnteredText(),
                    ui::MessageIcon::Warning);
        closeSalePanel();
        showLines();
        return;
    }
    // The panel stays open with the stock and the serial numbers read again, so the user can
    // choose afresh.
    if (refusal == sales::LineRefusal::NotInStock) {
        // The serial number (or the units) went to another workstation a moment ago.
        QStringList serials;
        try {
            serials = warehouse::serialNumbersOf(db_, *salePart_);
            stock = warehouse::unitsInStock(db_, *salePart_);
        } catch (const std::exception& e) {
            showFailure(this, e);
            closeSalePanel();
            reloadParts();
            return;
        }
        showStockAt(stock);
        if (listSN_->isEnabled()) {
            listSN_->clear();
            listSN_->addItems(serials);
            listSN_->setFocus();
        } else {
            eAmnt_->setRange(std::min(1, stock), std::max(stock, 0));
            eAmnt_->setValue(stock);
            eAmnt_->setFocus();
        }
        return;
    }
    // The remaining refusal, NotPositive, leaves the panel open without a message.
    if (refusal)
        return;

    // The part id is kept, because closeSalePanel clears salePart_.
    const qint64 sold = *salePart_;
    closeSalePanel();
    pNom_->hide();
    try {
        list_->reload();
        // The sold part stays selected in the reloaded list if it is still there; otherwise the
        // first row is.
        if (!list_->selectPart(sold) && !list_->isEmpty())
            list_->grid()->selectRow(0);
        showLines();
    } catch (const std::exception& e) {
        showFailure(this, e);
    }
    // The new line is the last one, since lines come in the order they were added.
    if (!lines_.isEmpty())
        gridSale_->selectRow(int(lines_.size()) - 1);
    updateEnabled();
    gridSale_->setFocus();
}

// Removing, leaving, recording ---------------------------------------------------------------

void TfrmPackSale::deleteLine() {
    if (lines_.isEmpty() || salePanelShown())
        return;
    const auto id = focusedLineId();
    if (!id)
        return;
    try {
        // A line already gone leaves nothing to remove; either way the list and the lines are
        // reloaded, because the stock may have changed.
        sales::removePendingLine(db_, station_, *id);
        list_->reload();
        showLines();
    } catch (const std::exception& e) {
        showFailure(this, e);
    }
    gridSale_->setFocus();
}

void TfrmPackSale::reject() {
    // Escape does nothing while the sale panel is open.
    if (salePanelShown())
        return;
    if (!lines_.isEmpty() &&
        !ui::ask(this, QStringLiteral("Желаете ли да излезете без запис на продажбата?"),
                 QStringLiteral("Изход без запис")))
        return;
    // If the units cannot be returned, the window stays open with its lines.
    try {
        // The units go back to stock.
        sales::releasePendingLines(db_, station_);
    } catch (const std::exception& e) {
        showFailure(this, e);
        return;
    }
    // The lines are cleared before the dialog closes, since the units are already back in stock.
    lines_.clear();
    QDialog::reject();
}

bool TfrmPackSale::needsRates() const {
    const int national = store::nationalCurrency(db_);
    for (const sales::PendingLine& line : lines_) {
        // Both the sale currency of a line and the purchase currency of its part may need rates,
        // because the profit is valued in the purchase currency.
        if (store::needsRateRow(line.currency, national))
            return true;
        const auto part = warehouse::loadPart(db_, line.partId);
        if (part && store::needsRateRow(part->ipVal, national))
            return true;
    }
    return false;
}

void TfrmPackSale::recordReceipt() {
    if (salePanelShown())
        return;
    try {
        // The lines are refreshed first, so the user confirms what the database holds now.
        showLines();
    } catch (const std::exception& e) {
        showFailure(this, e);
        return;
    }
    if (lines_.isEmpty())
        return;
    // These ids are checked twice: here after the questions, and inside recordReceipt's own
    // transaction.
    const QList<qint64> confirmed = sales::lineIdsOf(lines_);
    TendPackSale closing(db_, client_.id, this);
    if (ui::runModal(closing) != QDialog::Accepted)
        return;
    const auto chosen = closing.chosenClient();
    if (!chosen)
        return;
    // The closing dialog may choose another client, who then replaces the one shown in the window.
    client_.id = chosen->id;
    client_.name = chosen->name;
    lbClient_->setText(client_.name);
    idClient_->setText(QString::number(client_.id));

    // The whole window is disabled while recording, and enableAgain turns it back on at every
    // return below.
    setEnabled(false);
    struct Enable {
        QWidget* w;
        ~Enable() { w->setEnabled(true); }
    } enableAgain{this};

    std::optional<store::Rates> rates;
    try {
        // Settled before the receipt is printed, so that no receipt is printed that is then not
        // recorded for want of rates.
        rates = store::ratesOf(db_, QDate::currentDate());
        // With three currencies the rates may be asked for, and cancelling ends the recording.
        // With one currency and no rates for today, the latest known ones are used. Otherwise
        // today's rates, possibly none, are passed on.
        if (needsRates() && threeCurrencies_) {
            rates = finance::ensureRates(this, db_);
            if (!rates)
                return;
        } else if (needsRates() && !rates) {
            // A workshop keeping leva only types no rates: a part bought in dollars or euros
            // before it went over to leva only is valued at the latest known ones, as at the
            // counter.
            rates = store::latestRates(db_);
            if (!rates) {
                ui::message(this, ui::captionMessage(), noRatesAtAllText(),
                            ui::MessageIcon::Warning);
                return;
            }
        }
    } catch (const std::exception& e) {
        showFailure(this, e);
        return;
    }
    // Another workstation may have released lines while the questions were open: a receipt is
    // neither printed nor recorded for lines that are no longer this sale's.
    try {
        // A mismatch here stops the recording before anything is printed or recorded.
        if (sales::lineIdsOf(sales::pendingLines(db_, station_)) != confirmed) {
            showLines();
            ui::message(this, ui::captionWarning(), linesReleasedText(false),
                        ui::MessageIcon::Warning);
            return;
        }
    } catch (const std::exception& e) {
        showFailure(this, e);
        return;
    }
    // Cleared so that a number mismatch is reported only for a receipt printed in this recording.
    printedNumber_.reset();
    if (closing.printReceipt())
        printReceipt();

    sales::ReceiptRecording recording;
    recording.clientId = client_.id;
    recording.clientName = client_.name;
    recording.payNow = closing.payNow();
    recording.userId = session_.userId();
    recording.rates = rates;
    // Passing the confirmed ids makes recordReceipt refuse inside its transaction if lines
    // vanished while the receipt printed.
    recording.lineIds = confirmed;
    sales::ReceiptOutcome outcome;
    try {
        outcome = sales::recordReceipt(db_, station_, recording);
    } catch (const std::exception& e) {
        showFailure(this, e);
        return;
    }
    if (outcome.refusal == sales::ReceiptRefusal::NoRates) {
        ui::message(this, ui::captionMessage(), sales::noRatesText(), ui::MessageIcon::Warning);
        return;
    }
    if (!outcome.receipt) {
        // Released on another workstation while the receipt printed, or recorded or removed by
        // another window of this one.
        try {
            showLines();
        } catch (const std::exception& e) {
            showFailure(this, e);
        }
        // NoLines is not reported, because the refreshed grid already shows that nothing is left.
        if (outcome.refusal == sales::ReceiptRefusal::LinesChanged)
            ui::message(this, ui::captionWarning(), linesReleasedText(printedNumber_.has_value()),
                        ui::MessageIcon::Warning);
        return;
    }
    // The number is not held while the receipt prints: another workstation may have recorded
    // a receipt meanwhile, and the paper then shows a number this one did not get.
    if (printedNumber_ && *printedNumber_ != outcome.receipt->number)
        ui::message(this, ui::captionWarning(),
                    QStringLiteral("Стоковата разписка е записана с номер %1, а на "
                                   "отпечатаната стои номер %2: междувременно друго работно "
                                   "място записа разписка. Поправете номера на хартията.")
                        .arg(outcome.receipt->number)
                        .arg(*printedNumber_),
                    ui::MessageIcon::Warning);
    // Cleared before accept, so nothing is left in the window to release.
    lines_.clear();
    accept();
}

// Printing -----------------------------------------------------------------------------------

ui::PrintHeader TfrmPackSale::printHeader() const {
    // Uses the number the next receipt would get.
    return printHeader(sales::nextReceiptNumber(db_));
}

ui::PrintHeader TfrmPackSale::printHeader(qint64 number) const {
    ui::PrintHeader header;
    header.title = QStringLiteral("СТОКОВА РАЗПИСКА");
    // The first header line reads "No: <number>/<today as dd.MM.yyyy>".
    header.lines << QStringLiteral("No: %1/%2")
                        .arg(number)
                        .arg(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    const shell::OwnData own = shell::loadOwnData(db_);
    header.parties << QStringLiteral("Издател: ") + own.name + QStringLiteral("; ") +
                          own.serviceName
                   << QStringLiteral("Получател: ") + client_.name;
    // The per-currency totals are the same text as shown under the grid.
    header.totals << totalsText();
    return header;
}

void TfrmPackSale::printReceipt() {
    if (lines_.isEmpty())
        return;
    try {
        const qint64 number = sales::nextReceiptNumber(db_);
        // Recorded before printing, so recordReceipt can compare it with the number the receipt
        // actually gets.
        printedNumber_ = number;
        ui::printGrid(this, *gridSale_, printHeader(number));
    } catch (const std::exception& e) {
        showFailure(this, e);
    }
}

// Scanner and other workstations -------------------------------------------------------------

void TfrmPackSale::handleBarcode(const QString& code) {
    if (salePanelShown())
        return;
    try {
        // A part already in the list is selected in place. Otherwise a part found in the database
        // narrows the list to that part, until showNomenclature loads the full list again.
        if (const auto id = list_->partInListByBarcode(code)) {
            list_->selectPart(*id);
            openSalePanel(*id);
            return;
        }
        if (const auto id = warehouse::partIdByBarcode(db_, code, true)) {
            list_->loadRestricted(
                {QStringLiteral("id = :barcodePart"), {{QStringLiteral("barcodePart"), *id}}});
            openSalePanel(*id);
            return;
        }
    } catch (const std::exception& e) {
        showFailure(this, e);
        return;
    }
    // Reached only when neither lookup found a part.
    ui::message(this, ui::captionMessage(),
                QStringLiteral("Този баркод не е намерен в наличните части!"),
                ui::MessageIcon::Warning);
}

void TfrmPackSale::releaseOtherStations() {
    if (salePanelShown())
        return;
    try {
        const sales::OtherStationsLines others = sales::otherStationsLines(db_, station_);
        // Counted again at the click, so a command left enabled after others finished does nothing
        // and is refreshed.
        if (others.lines == 0) {
            updateEnabled();
            return;
        }
        const QString question =
            QStringLiteral("%1 на незавършени продажби от %2 държат части извън наличността.\n\n"
                           "Ако на някое от тези работни места в момента се продава, продажбата "
                           "там ще загуби редовете си.\n\n"
                           "Желаете ли да освободите чуждите незавършени продажби и да върнете "
                           "частите им в наличност?")
                .arg(linesWord(others.lines), stationsWord(others.stations));
        if (!ui::ask(this, question, QStringLiteral("Освобождаване на чужди продажби")))
            return;
        sales::releaseOtherStationsLines(db_, station_);
        // Released units are back in stock, so the list is reloaded.
        list_->reload();
    } catch (const std::exception& e) {
        showFailure(this, e);
    }
    updateEnabled();
}
