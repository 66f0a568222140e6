/*
 * The counter-sale window: a stock list to pick a part from, and a floating panel in which one
 * sale of that part is entered and recorded. Browsing and selling alternate: openSalePanel loads
 * the part, its offered price and, in three-currency mode, today's rates, then shows the panel and
 * disables the list; cancelSale returns to browsing. While the panel is open, a one-second timer
 * counts down from autoCancelSeconds_ and is restarted by any key in the panel's fields. At zero
 * it gives the sale up and closes the window, as a recorded sale or a sale refused for stock also
 * does. The session's sale flag is set for as long as the window lives.
 */
#include "sales/counter_sale_window.h"

#include "finance/finance_commands.h"
#include "sales/counter_sale.h"
#include "shell/session.h"
#include "store/database.h"
#include "store/db_error.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "store/rights.h"
#include "ui/barcode_reader.h"
#include "ui/currency_picker.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"
#include "ui/status_announce.h"
#include "warehouse/parts_list_panel.h"
#include "warehouse/stock.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

using warehouse::PartsList;

namespace {

QAction* action(QToolBar* bar, const char* name, const QString& text) {
    QAction* a = bar->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

QString countdownText(int seconds) {
    return QStringLiteral("Автоматичен отказ след %1 сек.").arg(seconds);
}

} // namespace

TsrSale::TsrSale(store::Database& db, shell::Session& session,
                 const warehouse::WarehouseSettings& settings, QWidget* parent)
    : QDialog(parent), db_(db), session_(session),
      threeCurrencies_(settings.currency == store::CurrencyMode::ThreeCurrencies) {
    setObjectName(QStringLiteral("TsrSale"));
    setWindowTitle(QStringLiteral("Продажба на резервни части"));
    // Both done() and the destructor clear the flag, so it is cleared however the window ends.
    session_.setSaleVisible(true);

    auto* toolbar = new QToolBar(this);
    QAction* mnSearch = action(toolbar, "mnSearch", QStringLiteral("Търсене"));
    QAction* mnInfo = action(toolbar, "mnInfo", QStringLiteral("Описание"));
    mnInfo->setCheckable(true);

    PartsList::Options options;
    options.emptySearchLoadsStock = true;
    options.searchInStockOnly = true;
    options.priceColumns = true;
    list_ = new PartsList(db_, options, this);
    connect(mnSearch, &QAction::triggered, this, [this] {
        // While a sale is open, the search cannot change the list the panel was opened from.
        if (isSelling())
            return;
        if (list_->isSearching())
            list_->hideSearch();
        else
            list_->showSearch();
    });
    connect(mnInfo, &QAction::toggled, list_, &PartsList::setDescriptionVisible);
    connect(list_, &PartsList::partActivated, this, &TsrSale::openSalePanel);
    // The filter catches Enter on the grid before the grid handles it.
    list_->grid()->installEventFilter(this);

    btnSale_ = ui::namedPlainButton(this, "btnSale", QStringLiteral("Продажба"));
    // Enter opens the sale from the list and records it from the sale panel.
    btnDefault_ = ui::namedPlainButton(this, "btnDefault", QString());
    btnDefault_->hide();
    auto* close = ui::namedPlainButton(this, "dxfPictureButton1", QStringLiteral("Изход"));
    connect(btnSale_, &QPushButton::clicked, this, &TsrSale::openSalePanel);
    connect(btnDefault_, &QPushButton::clicked, this, &TsrSale::enterPressed);
    connect(close, &QPushButton::clicked, this, &TsrSale::close);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnSale_);
    buttons->addStretch();
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(toolbar);
    layout->addWidget(list_);
    layout->addLayout(buttons);

    buildSalePanel();

    reader_ = new ui::BarcodeReader(settings.scanner, this);
    reader_->followWindow(this);
    connect(reader_, &ui::BarcodeReader::codeRead, this, &TsrSale::handleBarcode);

    resize(1000, 620);
    list_->loadBroad(true);
    // The window starts in browsing mode; btnSale is enabled only if the list has parts.
    setBrowsing(true);
}

TsrSale::~TsrSale() {
    session_.setSaleVisible(false);
}

void TsrSale::done(int result) {
    // Stopping the timer here keeps a late tick from cancelling and closing a dialog that has
    // already finished.
    countdown_->stop();
    session_.setSaleVisible(false);
    QDialog::done(result);
}

void TsrSale::buildSalePanel() {
    pSale_ = ui::floatingPanel(this, "pSale");
    ePrice_ =
        ui::moneySpinBox(pSale_, "ePrice", 0, store::kPriceCeiling, store::nationalCurrency(db_));
    eAmnt_ = new QSpinBox(pSale_);
    eAmnt_->setObjectName(QStringLiteral("eAmnt"));
    // The spin box allows 0, but checksPass refuses any count below 1.
    eAmnt_->setRange(0, 999999);
    eVal_ = new QComboBox(pSale_);
    eVal_->setObjectName(QStringLiteral("eVal"));
    ui::fillCurrencyPicker(eVal_, store::currenciesOffered(db_));
    lbSN_ = new QLabel(QStringLiteral("Сериен номер:"), pSale_);
    lbSN_->setObjectName(QStringLiteral("lbSN"));
    listSN_ = new QComboBox(pSale_);
    listSN_->setObjectName(QStringLiteral("listSN"));
    tmpPrice_ = ui::readOnlyAmount(pSale_, "tmpPrice");
    autoCancel_ = new QLabel(pSale_);
    autoCancel_->setObjectName(QStringLiteral("autoCancel"));
    btnRec_ = ui::namedButton(pSale_, "btnRec", QStringLiteral("Запис"));
    btnCancel_ = ui::namedPlainButton(pSale_, "btnCancel", QStringLiteral("Отказ"));
    btnRec_->setDefault(true);

    auto* form = new QFormLayout(pSale_);
    saleTitle_ = ui::panelTitle(pSale_, QString());
    stockLine_ = new QLabel(pSale_);
    form->addRow(saleTitle_);
    form->addRow(stockLine_);
    form->addRow(QStringLiteral("Количество:"), eAmnt_);
    form->addRow(QStringLiteral("Единична цена:"), ePrice_);
    form->addRow(QStringLiteral("Валута:"), eVal_);
    form->addRow(lbSN_, listSN_);
    form->addRow(QStringLiteral("Общо:"), tmpPrice_);
    form->addRow(autoCancel_);
    auto* row = new QHBoxLayout;
    row->addWidget(btnRec_);
    row->addWidget(btnCancel_);
    form->addRow(row);

    countdown_ = new QTimer(this);
    countdown_->setInterval(1000);
    connect(countdown_, &QTimer::timeout, this, &TsrSale::tick);
    connect(eAmnt_, &QSpinBox::valueChanged, this, &TsrSale::updateTotal);
    connect(ePrice_, &QDoubleSpinBox::valueChanged, this, &TsrSale::updateTotal);
    connect(eVal_, &QComboBox::currentIndexChanged, this, &TsrSale::currencyChanged);
    connect(btnRec_, &QPushButton::clicked, this, &TsrSale::recordSale);
    connect(btnCancel_, &QPushButton::clicked, this, &TsrSale::cancelSale);
    // Any key in the panel shows someone is still at it.
    for (QWidget* field : std::initializer_list<QWidget*>{ePrice_, eAmnt_, eVal_, listSN_})
        field->installEventFilter(this);
}

bool TsrSale::isSelling() const {
    return !pSale_->isHidden();
}

void TsrSale::setAutoCancelSeconds(int seconds) {
    // At least one second; e.g. 0 becomes 1, and then the first tick gives the sale up.
    autoCancelSeconds_ = std::max(1, seconds);
}

void TsrSale::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    setWindowState(windowState() | Qt::WindowMaximized);
}

bool TsrSale::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter on the grid is consumed, so only enterPressed acts on it.
        if (watched == list_->grid() && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            enterPressed();
            return true;
        }
        // Only keys in the panel's fields keep the sale alive; the grid is the only other watched
        // object.
        if (watched != list_->grid() && isSelling())
            restartCountdown();
    }
    return QDialog::eventFilter(watched, event);
}

void TsrSale::enterPressed() {
    if (isSelling())
        recordSale();
    else if (list_->grid()->hasFocus() || list_->grid()->isEnabled())
        openSalePanel();
}

void TsrSale::setBrowsing(bool browsing) {
    list_->setEnabled(browsing);
    // Selling is possible only while browsing a list that has parts.
    btnSale_->setEnabled(browsing && !list_->isEmpty());
}

std::optional<store::Rates> TsrSale::ratesOfToday() {
    // In leva-only mode no rates are asked for; in three-currency mode an empty result stops the
    // caller.
    if (!threeCurrencies_)
        return std::nullopt;
    return finance::ensureRates(this, db_, QDate::currentDate());
}

double TsrSale::listedPrice() const {
    if (!part_)
        return 0;
    const int shown = eVal_->currentData().toInt();
    // The price is converted only when a currency other than the part's is shown and rates are
    // known; the conversion is rounded to hundredths.
    if (shown == part_->opVal || !rates_)
        return part_->salePrice;
    return sales::priceIn(part_->salePrice, part_->opVal, shown, *rates_);
}

void TsrSale::openSalePanel() {
    if (isSelling() || list_->isSearching() || list_->isEmpty())
        return;
    const std::optional<qint64> id = list_->currentPartId();
    if (!id)
        return;
    part_ = warehouse::loadPart(db_, *id);
    if (!part_)
        return;
    // From here part_ holds the offered price and currency, and listedPrice and the price check
    // compare against those.
    const store::OfferedAmount offered = store::offeredAmount(db_, part_->salePrice, part_->opVal);
    part_->salePrice = offered.amount;
    part_->opVal = offered.currency;
    rates_.reset();
    if (threeCurrencies_) {
        rates_ = ratesOfToday();
        // In three-currency mode the panel does not open without today's rates, and part_ stays
        // loaded.
        if (!rates_)
            return;
    }
    {
        // The blocker keeps currencyChanged from running while the part's own currency is
        // selected; the price is set explicitly next.
        const QSignalBlocker quietCurrency(eVal_);
        ui::selectCurrency(eVal_, part_->opVal);
    }
    ePrice_->setValue(part_->salePrice);
    eVal_->setEnabled(threeCurrencies_);
    // Without the Prices right the listed price is the price of the sale.
    ePrice_->setEnabled(session_.holdsRight(store::Right::Prices));

    saleTitle_->setText(part_->partNo.isEmpty()
                            ? part_->part
                            : QStringLiteral("%1 (%2)").arg(part_->part, part_->partNo));
    stockLine_->setText(QStringLiteral("Наличност: %1").arg(part_->amnt));
    const QStringList serials = warehouse::serialNumbersOf(db_, part_->id);
    listSN_->clear();
    listSN_->addItems(serials);
    const bool serialNumbered = !serials.isEmpty();
    listSN_->setVisible(serialNumbered);
    lbSN_->setVisible(serialNumbered);
    eAmnt_->setValue(1);
    // For a serial-numbered part one unit is sold, the one chosen in listSN_, so the count stays
    // fixed at 1.
    eAmnt_->setEnabled(!serialNumbered);
    updateTotal();

    pSale_->adjustSize();
    ui::centreInParent(pSale_);
    pSale_->show();
    pSale_->raise();
    // Focus goes to the first field the user can use. For example, for a serial-numbered part with
    // no Prices right in leva-only mode it goes to listSN_.
    for (QWidget* field :
         std::initializer_list<QWidget*>{eAmnt_, ePrice_, eVal_, listSN_, btnRec_}) {
        if (field->isEnabled() && field->isVisible()) {
            field->setFocus();
            break;
        }
    }
    restartCountdown();
    countdown_->start();
    // The list is disabled until the sale is recorded or given up.
    setBrowsing(false);
}

void TsrSale::cancelSale() {
    countdown_->stop();
    pSale_->hide();
    // Clearing part_ makes a late recordSale return at once.
    part_.reset();
    setBrowsing(true);
    list_->grid()->setFocus();
}

void TsrSale::currencyChanged() {
    // The listed price in the new currency replaces whatever was typed.
    ePrice_->setValue(listedPrice());
    updateTotal();
}

void TsrSale::updateTotal() {
    // The total shown is the unrounded product, formatted; e.g. 3 × 2.50 shows 7.50.
    tmpPrice_->setText(store::formatMoney(eAmnt_->value() * ePrice_->value()));
}

void TsrSale::restartCountdown() {
    secondsLeft_ = autoCancelSeconds_;
    autoCancel_->setText(countdownText(secondsLeft_));
}

void TsrSale::tick() {
    // With 60 seconds the labels run from 59 down to 1 and the 60th tick gives the sale up.
    if (--secondsLeft_ > 0) {
        autoCancel_->setText(countdownText(secondsLeft_));
        return;
    }
    cancelSale();
    close();
}

void TsrSale::resetField(QWidget* field) {
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(field))
        spin->selectAll();
    field->setFocus();
}

bool TsrSale::checksPass() {
    const QString caption = ui::captionMessage();
    // Adding 1.0 to both sides lets qFuzzyCompare compare prices of 0, which it cannot compare
    // directly. Declining the question restores the listed price.
    if (!qFuzzyCompare(1.0 + ePrice_->value(), 1.0 + listedPrice()) &&
        !ui::ask(this,
                 QStringLiteral("Въвели сте различна цена от обявената!\nЖелаете ли да "
                                "продължите?"),
                 caption)) {
        ePrice_->setValue(listedPrice());
        resetField(ePrice_);
        return false;
    }
    if (ePrice_->value() <= 0) {
        ui::message(this, caption, QStringLiteral("Въведете положителна цена!"),
                    ui::MessageIcon::Error);
        ePrice_->setValue(listedPrice());
        resetField(ePrice_);
        return false;
    }
    if (eAmnt_->value() <= 0) {
        ui::message(this, caption, QStringLiteral("Въведете положително количество!"),
                    ui::MessageIcon::Error);
        eAmnt_->setValue(1);
        resetField(eAmnt_);
        return false;
    }
    // The stock was read when the panel opened; recordCounterSale checks it again inside its
    // transaction.
    if (eAmnt_->value() > part_->amnt) {
        ui::message(this, caption,
                    QStringLiteral("Въвели сте по-голямо количество от наличността!"),
                    ui::MessageIcon::Error);
        eAmnt_->setValue(part_->amnt);
        resetField(eAmnt_);
        return false;
    }
    return true;
}

void TsrSale::stockGone() {
    ui::message(this, ui::captionMessage(), sales::notInStockText(), ui::MessageIcon::Warning);
    cancelSale();
    // A sale refused for stock ends the window, just as a recorded sale does.
    close();
}

void TsrSale::recordSale() {
    if (!isSelling() || !part_)
        return;
    // The questions below must not give the sale up while they wait for an answer.
    countdown_->stop();
    const auto resume = [this] {
        // The countdown restarts only if the panel is still open.
        if (isSelling()) {
            restartCountdown();
            countdown_->start();
        }
    };
    if (!checksPass()) {
        resume();
        return;
    }
    std::optional<store::Rates> rates = rates_;
    if (threeCurrencies_) {
        // Rates are read again when the sale is recorded, not taken from when the panel opened, so
        // the rates of today at recording time are used.
        rates = ratesOfToday();
        if (!rates) {
            resume();
            return;
        }
    } else {
        // A part bought in dollars or euros before the workshop went over to leva only still
        // needs rates for its profit: the latest known ones.
        rates = store::latestRates(db_);
    }
    sales::CounterSale sale;
    sale.partId = part_->id;
    sale.price = ePrice_->value();
    sale.currency = eVal_->currentData().toInt();
    sale.count = eAmnt_->value();
    // A serial number is sent only for a part that has one listed; otherwise the sale takes plain
    // units.
    if (listSN_->isVisible() && listSN_->count() > 0)
        sale.serial = listSN_->currentText();
    std::optional<sales::CounterSaleRefusal> refusal;
    try {
        refusal = sales::recordCounterSale(db_, sale, session_.userId(), rates);
    } catch (const store::DbError& error) {
        ui::error(this, error.message());
        resume();
        return;
    }
    if (refusal == sales::CounterSaleRefusal::NotInStock) {
        stockGone();
        return;
    }
    if (refusal == sales::CounterSaleRefusal::NoRates) {
        ui::error(this, sales::noRatesText());
        resume();
        return;
    }
    // The panel is hidden before closing, and close ends in done(), which stops the timer and
    // clears the session's flag.
    pSale_->hide();
    ui::announce(this, QStringLiteral("Продажбата е записана."));
    close();
}

void TsrSale::handleBarcode(const QString& code) {
    if (isSelling())
        return;
    // A code found in the current list selects that part and opens the sale at once.
    if (const auto id = list_->partInListByBarcode(code)) {
        list_->selectPart(*id);
        openSalePanel();
        return;
    }
    // When the list is broad, a code not found in it is ignored without a message.
    if (list_->isBroad())
        return;
    if (const auto id = warehouse::partIdByBarcode(db_, code, true)) {
        // Otherwise the list is narrowed to the single part the code belongs to before the sale
        // opens.
        list_->loadRestricted(
            {QStringLiteral("id = :barcodePart"), {{QStringLiteral("barcodePart"), *id}}});
        list_->selectPart(*id);
        openSalePanel();
        return;
    }
    ui::message(this, ui::captionMessage(),
                QStringLiteral("Този баркод не е намерен в наличните части!"),
                ui::MessageIcon::Warning);
}
