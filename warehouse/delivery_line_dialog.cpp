/*
 * Runs the dialog that edits one delivery line. The constructor builds the fields and shows the
 * line it was given, and each action then follows the same cycle: readFields copies the widgets
 * into line_, a warehouse helper changes line_, and showLine writes it back. The supplier discount
 * is read from the discounts table when the dialog opens and again after that table is edited. OK
 * runs warehouse::checkLine on the line and, on a problem, focuses the field it names instead of
 * accepting; the caller takes the result through line().
 */
#include "warehouse/delivery_line_dialog.h"

#include "shell/help_pages.h"
#include "shell/help_window.h"
#include "store/database.h"
#include "store/money.h"
#include "ui/currency_picker.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"
#include "warehouse/discounts_window.h"
#include "warehouse/serial_numbers_dialog.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

using warehouse::LineField;

namespace {

// Every price field of the dialog is made here, so all of them share the range from 0 to
// store::kPriceCeiling.
QDoubleSpinBox* amountEdit(QWidget* parent, const char* name, int national) {
    QDoubleSpinBox* e = ui::moneySpinBox(parent, name, 0, store::kPriceCeiling, national);
    e->setMinimumWidth(110);
    return e;
}

// The slots and readFields read the chosen currency back as currentData().toInt().
QComboBox* currencyPick(QWidget* parent, const char* name, const QList<int>& offered) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    ui::fillCurrencyPicker(c, offered);
    return c;
}

} // namespace

TsrDostData::TsrDostData(store::Database& db, const warehouse::WarehouseSettings& settings,
                         warehouse::DeliveryLine line, const store::Rates& rates,
                         std::optional<qint64> makerId, std::optional<qint64> typeId,
                         const warehouse::Delivery& others, QWidget* parent)
    : QDialog(parent), db_(db), settings_(settings), line_(std::move(line)), rates_(rates),
      makerId_(makerId), typeId_(typeId), others_(others) {
    setObjectName(QStringLiteral("TsrDostData"));
    setWindowTitle(QStringLiteral("Данни за доставка - ") + line_.part);

    dbCount_ = new QSpinBox(this);
    dbCount_->setObjectName(QStringLiteral("dbCount"));
    // Negative counts are admitted by the spin box; whether the count is acceptable is decided by
    // checkLine when OK is pressed.
    dbCount_->setRange(-100000, 100000);
    // The line is priced on the delivery's date.
    const int national = rates_.national;
    // Both pick lists offer the currencies that go with the national currency of the delivery
    // day's rates.
    const QList<int> offered = store::currenciesOfferedWith(national);
    dbInpPrice_ = amountEdit(this, "dbInpPrice", national);
    eInpVal_ = currencyPick(this, "eInpVal", offered);
    dbOutPrice_ = amountEdit(this, "dbOutPrice", national);
    dbSalePrice_ = amountEdit(this, "dbSalePrice", national);
    eOutVal_ = currencyPick(this, "eOutVal", offered);
    eNad_ = ui::percentSpinBox(this, "eNad", -100, 10000); // down to a price of nothing
    eOtst_ = ui::percentSpinBox(this, "eOtst", 0, 100);    // a discount is never negative
    auto* btnCalc1 = ui::namedButton(this, "btnCalc1", QStringLiteral("Изчисли"));
    auto* btnCalc2 = ui::namedButton(this, "btnCalc2", QStringLiteral("Изчисли"));
    auto* lbTable = ui::namedButton(this, "lbTable", QStringLiteral("Таблица отстъпки"));
    lbTable->setFlat(true);
    auto* btnAddSN = ui::namedButton(this, "btnAddSN", QStringLiteral("Серийни номера"));
    // The serial-number button appears only where the settings keep serial numbers.
    btnAddSN->setVisible(settings_.useSerialNumbers);
    auto* ok = ui::namedButton(this, "BitBtn1", QStringLiteral("OK"));
    auto* cancel = ui::namedButton(this, "BitBtn2", QStringLiteral("Отказ"));
    ok->setDefault(true);

    auto pair = [this](QWidget* a, QWidget* b) {
        auto* row = new QHBoxLayout;
        row->addWidget(a);
        row->addWidget(b);
        return row;
    };
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Количество:"), dbCount_);
    form->addRow(QStringLiteral("Доставна цена:"), pair(dbInpPrice_, eInpVal_));
    form->addRow(QStringLiteral("Цена в поръчка:"), dbOutPrice_);
    form->addRow(QStringLiteral("Продажна цена:"), pair(dbSalePrice_, eOutVal_));
    form->addRow(QStringLiteral("Надценка:"), pair(eNad_, btnCalc1));
    form->addRow(QStringLiteral("Отстъпка на доставчика:"), pair(eOtst_, btnCalc2));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lbTable);
    buttons->addWidget(btnAddSN);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // Filled before showLine; the discount is 0 when the table has no row for this maker and type.
    eOtst_->setValue(warehouse::supplierDiscount(db_, makerId_, typeId_));
    // The enabled state of the counter price doubles as the oneSellingPrice flag that confirm
    // passes to checkLine.
    dbSalePrice_->setEnabled(!settings_.oneSellingPrice);
    const bool threeCurrencies = settings_.currency == store::CurrencyMode::ThreeCurrencies;
    // Outside three-currency mode both currencies stay fixed at what the line brought.
    eInpVal_->setEnabled(threeCurrencies);
    eOutVal_->setEnabled(threeCurrencies);
    showLine();

    // Picking the purchase currency only relabels the typed price, while picking the selling
    // currency converts both selling prices after reading the fields, so nothing typed is lost.
    connect(eInpVal_, &QComboBox::activated, this,
            [this] { line_.ipId = eInpVal_->currentData().toInt(); });
    connect(eOutVal_, &QComboBox::activated, this, [this] {
        readFields();
        warehouse::changeSellingCurrency(line_, eOutVal_->currentData().toInt(), rates_);
        showLine();
    });
    // An order price typed while there is no counter price is proposed as the counter price.
    connect(dbOutPrice_, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        // line_.salePrice changes only through editingFinished below or readFields, so while it
        // stays 0 every keystroke copies; typing 12.50 as order price with no counter price puts
        // 12.50 in the counter field as well.
        if (line_.salePrice == 0 && dbSalePrice_->isEnabled())
            dbSalePrice_->setValue(value);
    });
    // Storing the typed counter price here ends the copying above once a counter price is entered.
    connect(dbSalePrice_, &QDoubleSpinBox::editingFinished, this,
            [this] { line_.salePrice = dbSalePrice_->value(); });
    connect(btnCalc1, &QPushButton::clicked, this, &TsrDostData::calculateMarkup);
    connect(btnCalc2, &QPushButton::clicked, this, &TsrDostData::calculateDiscount);
    connect(lbTable, &QPushButton::clicked, this, &TsrDostData::editDiscounts);
    connect(btnAddSN, &QPushButton::clicked, this, &TsrDostData::editSerialNumbers);
    connect(ok, &QPushButton::clicked, this, &TsrDostData::confirm);
    connect(cancel, &QPushButton::clicked, this, &TsrDostData::reject);
    auto* help = new QAction(this);
    help->setObjectName(QStringLiteral("Action1"));
    help->setShortcut(QKeySequence::HelpContents);
    connect(help, &QAction::triggered, this,
            [this] { shell::HelpWindow::showTopic(this, shell::kHelpDeliveryLine); });
    addAction(help);
    // Called after the layout is complete, so minimumSizeHint covers all rows.
    fitTitle();
    dbCount_->setFocus();
    dbCount_->selectAll();
}

void TsrDostData::fitTitle() {
    // The title names the part the prices are for: the window is as wide as the title, with
    // room for the title bar's icon and buttons, up to the screen's width.
    constexpr int kTitleBarRoom = 120;
    // For example, a 400-pixel title asks for 520 pixels, capped by the screen's available width;
    // the layout's own hint still wins if it is wider.
    int wanted = fontMetrics().horizontalAdvance(windowTitle()) + kTitleBarRoom;
    if (const QScreen* shown = screen())
        wanted = std::min(wanted, shown->availableGeometry().width());
    setMinimumWidth(std::max(minimumSizeHint().width(), wanted));
}

void TsrDostData::showLine() {
    // Blocks the order price's valueChanged so that loading a line does not copy it into the
    // counter price through the lambda above.
    const QSignalBlocker b1(dbOutPrice_);
    dbCount_->setValue(line_.count);
    dbInpPrice_->setValue(line_.inPrice);
    ui::selectCurrency(eInpVal_, line_.ipId);
    dbOutPrice_->setValue(line_.outPrice);
    dbSalePrice_->setValue(line_.salePrice);
    ui::selectCurrency(eOutVal_, line_.opId);
}

// The selling currency is not read here; line_.opId changes only through changeSellingCurrency in
// the eOutVal_ slot.
void TsrDostData::readFields() {
    line_.count = dbCount_->value();
    line_.inPrice = dbInpPrice_->value();
    line_.ipId = eInpVal_->currentData().toInt();
    line_.outPrice = dbOutPrice_->value();
    line_.salePrice = dbSalePrice_->value();
}

// The markup percent applied to the purchase price replaces both selling prices.
void TsrDostData::calculateMarkup() {
    readFields();
    warehouse::applyMarkup(line_, eNad_->value(), rates_);
    showLine();
}

// The supplier's discount applied to the counter price replaces the purchase price.
void TsrDostData::calculateDiscount() {
    readFields();
    warehouse::applySupplierDiscount(line_, eOtst_->value());
    showLine();
}

// The delivery itself needs the discounts right, so whoever is here may change the table.
void TsrDostData::editDiscounts() {
    {
        // The scope destroys the discounts window before the discount is read again, and the
        // purchase price is then recalculated from the new percent.
        TfrmDiscounts discounts(db_, this);
        discounts.exec();
    }
    eOtst_->setValue(warehouse::supplierDiscount(db_, makerId_, typeId_));
    calculateDiscount();
}

void TsrDostData::editSerialNumbers() {
    readFields();
    // The fields are read first so showLine below does not undo typed values; others_ lets the
    // serial dialog refuse a number already on another line.
    TfrmSN serials(db_, line_.serials, others_, this);
    serials.exec();
    // Every change counts the numbers again, so deleting them all leaves no units to accept
    // until a count is typed for units without numbers.
    if (serials.serialNumbers() != line_.serials) {
        line_.serials = serials.serialNumbers();
        line_.count = int(line_.serials.size());
    }
    showLine();
}

// InPrice, and any value not listed, leads to the purchase price field.
QWidget* TsrDostData::fieldFor(LineField field) const {
    switch (field) {
    case LineField::Count:
        return dbCount_;
    case LineField::OutPrice:
        return dbOutPrice_;
    case LineField::SalePrice:
        return dbSalePrice_;
    case LineField::InPrice:
        break;
    }
    return dbInpPrice_;
}

void TsrDostData::confirm() {
    // checkLine may itself change line_ (count from serials, counter price from order price),
    // which is why showLine runs before the problem is reported.
    readFields();
    std::optional<warehouse::LineProblem> problem;
    try {
        problem = warehouse::checkLine(line_, rates_, !dbSalePrice_->isEnabled());
    } catch (const std::invalid_argument&) {
        // A price in a foreign currency without the day's rates cannot be compared.
        problem = warehouse::LineProblem{LineField::InPrice, QStringLiteral("Няма валутен курс!")};
    }
    showLine();
    if (problem) {
        // The dialog stays open on a problem; the named field gets focus with its contents
        // selected for retyping.
        ui::error(this, problem->message);
        QWidget* field = fieldFor(problem->field);
        field->setFocus();
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(field))
            spin->selectAll();
        return;
    }
    accept();
}
