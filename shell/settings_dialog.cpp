/*
 * The program's settings dialog. It builds four tab pages: general values, barcode reader, parts
 * store and data clearing. Each time the program shows it, prepare() fills them from the per-user
 * values and from settings_. While loading_ is set, widget signals are ignored; any later edit on
 * the general page enables Save and Cancel, disables Close and hides the clearing tab until the
 * changes are saved or dropped. Database writes go to a copy of the settings inside a transaction,
 * and settings_ is replaced only after the commit. The store page, the scanner and the
 * auto-archive box keep their own state, and switching database always ends the dialog.
 */
#include "shell/settings_dialog.h"

#include "shell/server_database_dialog.h"

#include "shell/business_settings.h"
#include "shell/data_clearing_panel.h"
#include "shell/database_switch.h"
#include "shell/help_window.h"
#include "shell/serial_port_dialog.h"
#include "shell/serial_port_settings.h"
#include "shell/user_settings.h"
#include "store/currency.h"
#include "store/database.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "store/transaction.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"
#include "ui/wait_message.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

using shell::BusinessSettings;
namespace settingKeys = shell::settingKeys;

namespace shell {

namespace {

// "USD и EUR", "USD"
QString foreignCurrenciesText(int national) {
    // Skips the first currency that currenciesOfferedWith returns and collects the texts of the
    // rest; with three of them, X, Y and Z, the result is "X, Y и Z".
    QStringList foreign;
    for (const int code : store::currenciesOfferedWith(national).mid(1))
        foreign << store::currencyText(code);
    const QString last = foreign.takeLast();
    return foreign.isEmpty() ? last
                             : foreign.join(QStringLiteral(", ")) + QStringLiteral(" и ") + last;
}

} // namespace

// The two entries line up with cmbVal_ indexes 0 (only the national currency) and 1 (national plus
// foreign). With one foreign currency, foreign is 1 and the second text joins with " и "; with two
// or more it joins with a comma and the list carries its own " и ".
QStringList currencyModeTexts(int national) {
    const QString name = store::currencyName(national);
    const int foreign = int(store::currenciesOfferedWith(national).size()) - 1;
    return {QStringLiteral("Само в ") + name,
            QStringLiteral("В %1%2%3")
                .arg(name, foreign > 1 ? QStringLiteral(", ") : QStringLiteral(" и "),
                     foreignCurrenciesText(national))};
}

// several is true when more than two currencies are offered, that is more than one besides the
// first, and it picks the plural wording in both places.
QString currencyRefusalText(int national) {
    const bool several = store::currenciesOfferedWith(national).size() > 2;
    return QStringLiteral("Не можете да изключите работата с %1 %2,\nзащото имате "
                          "доставени резервни части в %3!")
        .arg(several ? QStringLiteral("валути") : QStringLiteral("валута"),
             foreignCurrenciesText(national),
             several ? QStringLiteral("тези валути") : QStringLiteral("тази валута"));
}

// Shown by storeChanged when index 1 of the store combo is chosen.
QString notWorkingYetText() {
    return QStringLiteral("Тази функция още не работи");
}

// Shown by editPortParameters when the port cannot be opened after its parameters were edited.
QString portBusyText() {
    return QStringLiteral("Този COM-порт се използва от друга програма!");
}

// True when any part row has ipVal equal to one of the offered currencies after the first;
// currencyCheck uses it to refuse going back to national-only mode.
bool partsInForeignCurrency(store::Database& db) {
    QStringList foreign;
    for (const int code : store::currenciesOffered(db).mid(1))
        foreign << QString::number(code);
    // The codes are the program's own numbers, never typed by a user.
    return db.scalar(QStringLiteral("SELECT count(*) FROM parts WHERE ipVal IN (%1)")
                         .arg(foreign.join(QLatin1Char(','))))
               .toInt() > 0;
}

} // namespace shell

namespace {

// The help topic that the F1 action opens from any page.
const QString kHelpSettings = QStringLiteral("ОбщиНастройки");

// ui::amountEdit capped at 120 pixels wide, so the fee fields stay narrow in the form.
QLineEdit* amountEdit(QWidget* parent, const char* name, bool allowMinus) {
    QLineEdit* edit = ui::amountEdit(parent, name, allowMinus);
    edit->setMaximumWidth(120);
    return edit;
}

// An empty or unreadable field counts as 0, as an empty value reads everywhere else.
double amountOf(const QLineEdit* edit) {
    return store::parseMoney(edit->text()).value_or(0.0);
}

// Sets the object name from a Latin-1 name and returns the same pointer, still typed as T, so
// creating and naming fit in one expression.
template <typename T> T* named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

// currency_ is read from the database once, here, and serves the currency texts and the amount
// checks. Nothing is filled with values here; prepare() does that when the dialog is shown. The
// pages must exist before connectChangeTracking, which connects their widgets.
TsrNastr::TsrNastr(store::Database& db, BusinessSettings& settings, DatabaseSwitch switchDatabase,
                   QWidget* parent)
    : QDialog(parent), db_(db), settings_(settings), currency_(store::nationalCurrency(db)),
      switchDatabase_(std::move(switchDatabase)), comPort_(this) {
    setObjectName(QStringLiteral("TsrNastr"));
    setWindowTitle(QStringLiteral("Настройки"));
    comPort_.setObjectName(QStringLiteral("ComPort"));
    // Every byte the scanner sends goes to readPort and shows in memo2_, so the user can test the
    // reader.
    connect(&comPort_, &QSerialPort::readyRead, this, &TsrNastr::readPort);

    pages_ = named(new QTabWidget(this), "PageControl1");
    generalPage_ = buildGeneralPage();
    pages_->addTab(generalPage_, QStringLiteral("Общи настройки"));
    pages_->addTab(buildReaderPage(), QStringLiteral("Баркод четец"));
    storePage_ = buildStorePage();
    pages_->addTab(storePage_, QStringLiteral("Склад"));
    // Uses the member, because the constructor parameter was already moved from in the initializer
    // list.
    clearingPage_ = new shell::DataClearingPanel(db_, switchDatabase_, this);
    pages_->addTab(clearingPage_, QStringLiteral("Изчистване на данни"));
    // indexOf is taken at each signal; hiding a tab keeps it in the widget, so generalPage_ is
    // always found.
    connect(clearingPage_, &shell::DataClearingPanel::generalPageShown, this,
            [this](bool shown) { pages_->setTabVisible(pages_->indexOf(generalPage_), shown); });
    // While the panel deletes data, clearingRunning locks the tab bar and all three buttons.
    connect(clearingPage_, &shell::DataClearingPanel::runningChanged, this,
            &TsrNastr::clearingRunning);

    bitBtn1_ = named(new QPushButton(QStringLiteral("Запис"), this), "BitBtn1");
    bitBtn2_ = named(new QPushButton(QStringLiteral("Отказ"), this), "BitBtn2");
    bitBtn3_ = named(new QPushButton(QStringLiteral("Затвори"), this), "BitBtn3");
    // With autoDefault off, pressing Enter in a field clicks none of the three buttons.
    bitBtn1_->setAutoDefault(false);
    bitBtn2_->setAutoDefault(false);
    bitBtn3_->setAutoDefault(false);
    connect(bitBtn1_, &QPushButton::clicked, this, &TsrNastr::save);
    connect(bitBtn2_, &QPushButton::clicked, this, &TsrNastr::cancel);
    // QDialog routes close() through reject(), so Close, Esc and the window's close box all meet
    // the same checks before the dialog goes.
    connect(bitBtn3_, &QPushButton::clicked, this, &TsrNastr::close);

    auto* help = named(new QAction(this), "Action1");
    // Added to the dialog itself, so the shortcut works whichever page has focus.
    help->setShortcut(QKeySequence::HelpContents);
    connect(help, &QAction::triggered, this,
            [this] { shell::HelpWindow::showTopic(this, kHelpSettings); });
    addAction(help);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bitBtn1_);
    buttons->addWidget(bitBtn2_);
    buttons->addWidget(bitBtn3_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addLayout(buttons);

    // Must follow building of the pages, since it connects the widgets they create.
    connectChangeTracking();
}

// Only creates widgets into the members and lays them out; prepare() gives them their values.
QWidget* TsrNastr::buildGeneralPage() {
    auto* page = named(new QWidget(this), "TabSheet1");

    cmbPrices_ = named(new QComboBox(page), "cmbPrices");
    cmbPrices_->addItems({QStringLiteral("Отделни цени за поръчки и за продажба"),
                          QStringLiteral("Продажната цена е равна на цената за поръчки")});
    cmbVal_ = named(new QComboBox(page), "cmbVal");
    // Index 0 and 1 match settings_.foreignCurrencies() false and true, and save() writes the
    // index as the stored currency mode.
    cmbVal_->addItems(shell::currencyModeTexts(currency_));
    auto* button1 = named(new QPushButton(QStringLiteral("Проверка"), page), "Button1");
    button1->setAutoDefault(false);
    // When the check forces index 1, the combo's own signal marks the change through
    // currencyChanged.
    connect(button1, &QPushButton::clicked, this, [this] { currencyCheck(); });
    auto* currencyRow = new QHBoxLayout;
    currencyRow->addWidget(cmbVal_, 1);
    currencyRow->addWidget(button1);

    eTaksa_ = amountEdit(page, "eTaksa", false);
    // Both fees refuse a minus sign; eClerkGTP_ alone is made with allowMinus true, matching the
    // negative lower bound in amountsAreSensible.
    ui::refuseMinus(eTaksa_, QStringLiteral("Таксата не може да бъде отрицателна."));
    chkSN_ = named(new QCheckBox(QStringLiteral("Отчитане на серийни номера на частите"), page),
                   "chkSN");
    eTaksaGTP_ = amountEdit(page, "eTaksaGTP", false);
    ui::refuseMinus(eTaksaGTP_, QStringLiteral("Таксата не може да бъде отрицателна."));
    eClerkGTP_ = amountEdit(page, "eClerkGTP", true);

    lblNational_ = named(new QLabel(page), "lblNational");
    btnEuro_ = named(new QPushButton(QStringLiteral("Преминаване към евро..."), page), "btnEuro");
    btnEuro_->setAutoDefault(false);
    connect(btnEuro_, &QPushButton::clicked, this, &TsrNastr::changeOverToEuro);
    auto* nationalRow = new QHBoxLayout;
    nationalRow->addWidget(lblNational_, 1);
    nationalRow->addWidget(btnEuro_);
    chkLevaBeside_ =
        named(new QCheckBox(QStringLiteral("Показвай и сумата в лева в документите в евро"), page),
              "chkLevaBeside");

    // Their units are the national currency's, set when the values are shown.
    lblTaksa_ = new QLabel(page);
    lblTaksaGTP_ = new QLabel(page);
    lblClerkGTP_ = new QLabel(page);
    auto* values = new QGroupBox(QStringLiteral("Общи стойности"), page);
    auto* form = new QFormLayout(values);
    form->addRow(QStringLiteral("Цени на доставените части:"), cmbPrices_);
    form->addRow(QStringLiteral("Национална валута:"), nationalRow);
    // An empty label puts the checkbox under the field column.
    form->addRow(QString(), chkLevaBeside_);
    form->addRow(QStringLiteral("Работа с валути:"), currencyRow);
    form->addRow(lblTaksa_, eTaksa_);
    form->addRow(QString(), chkSN_);
    form->addRow(lblTaksaGTP_, eTaksaGTP_);
    form->addRow(lblClerkGTP_, eClerkGTP_);

    radio1_ =
        named(new QRadioButton(QStringLiteral("Матричен принтер (Epson LX-300)"), page), "Radio1");
    radio2_ = named(new QRadioButton(QStringLiteral("Системен принтер"), page), "Radio2");
    auto* printer = new QGroupBox(QStringLiteral("Печат на документите"), page);
    auto* printerLayout = new QVBoxLayout(printer);
    printerLayout->addWidget(radio1_);
    printerLayout->addWidget(radio2_);

    rb1_ = named(new QRadioButton(QStringLiteral("По цените на операциите"), page), "rb1");
    rb2_ = named(new QRadioButton(QStringLiteral("По време"), page), "rb2");
    rbPerc_ =
        named(new QRadioButton(QStringLiteral("Процент от цената за клиента"), page), "rbPerc");
    rbLv_ = named(new QRadioButton(QStringLiteral("Фиксирана сума за техника"), page), "rbLv");
    // The layouts reparent all four buttons to the pay group box; without two button groups,
    // auto-exclusivity would let only one of the four be checked. The groups keep "operations or
    // time" apart from "percent or fixed amount".
    auto* payGroup = new QButtonGroup(page);
    payGroup->addButton(rb1_);
    payGroup->addButton(rb2_);
    auto* shareGroup = new QButtonGroup(page);
    shareGroup->addButton(rbPerc_);
    shareGroup->addButton(rbLv_);
    auto* pay = new QGroupBox(QStringLiteral("Заплащане на техниците"), page);
    auto* payLayout = new QVBoxLayout(pay);
    payLayout->addWidget(rb1_);
    auto* share = new QVBoxLayout;
    // The 24-pixel indent shows the percent and fixed-amount options as sub-choices of rb1_;
    // updatePayModeState enables them only while rb1_ is checked.
    share->setContentsMargins(24, 0, 0, 0);
    share->addWidget(rbPerc_);
    share->addWidget(rbLv_);
    payLayout->addLayout(share);
    payLayout->addWidget(rb2_);

    eDatabase_ = named(new QLineEdit(page), "eDatabase");
    // Read-only: the text changes only through switchTo or loadUserValues.
    eDatabase_->setReadOnly(true);
    eDatabaseButton_ = named(new QPushButton(QStringLiteral("Смяна..."), page), "eDatabaseButton");
    eDatabaseButton_->setAutoDefault(false);
    // Both switch buttons stay disabled when no switch callback was passed in (an empty
    // std::function).
    eDatabaseButton_->setEnabled(bool(switchDatabase_));
    connect(eDatabaseButton_, &QPushButton::clicked, this, &TsrNastr::switchDatabase);
    // Several computers share one database on a PostgreSQL server.
    eServerButton_ = named(new QPushButton(QStringLiteral("Сървър..."), page), "eServerButton");
    eServerButton_->setAutoDefault(false);
    eServerButton_->setEnabled(bool(switchDatabase_));
    connect(eServerButton_, &QPushButton::clicked, this, &TsrNastr::switchToServer);
    chkArhive_ =
        named(new QCheckBox(QStringLiteral("Автоматичен архив при затваряне на програмата"), page),
              "chkArhive");
    // Auto-archive is written to the per-user values at once rather than through Save, so it never
    // enables Save. The loading_ guard keeps prepare()'s setChecked from writing the value back.
    connect(chkArhive_, &QCheckBox::toggled, this, [this](bool on) {
        if (loading_)
            return;
        QSettings reg = shell::userSettings();
        reg.setValue(shell::keys::autoArchive, on);
    });
    auto* database = new QGroupBox(QStringLiteral("База данни"), page);
    auto* databaseLayout = new QVBoxLayout(database);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(eDatabase_, 1);
    pathRow->addWidget(eDatabaseButton_);
    pathRow->addWidget(eServerButton_);
    databaseLayout->addLayout(pathRow);
    databaseLayout->addWidget(chkArhive_);

    auto* right = new QVBoxLayout;
    right->addWidget(printer);
    right->addWidget(pay);
    right->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(values, 3);
    top->addLayout(right, 2);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(database);
    layout->addStretch();
    return page;
}

// The scanner checkbox acts at once through scannerSwitched; it is not part of the values that
// Save writes.
QWidget* TsrNastr::buildReaderPage() {
    auto* page = named(new QWidget(this), "TabSheet3");
    chkBarcode_ = named(new QCheckBox(QStringLiteral("Към компютъра е включен баркод четец"), page),
                        "chkBarcode");
    btnDeff_ = named(new QPushButton(QStringLiteral("Параметри на порта..."), page), "btnDeff");
    btnDeff_->setAutoDefault(false);
    memo2_ = named(new QPlainTextEdit(page), "Memo2");
    memo2_->setReadOnly(true);
    connect(chkBarcode_, &QCheckBox::toggled, this, [this](bool on) {
        if (!loading_)
            scannerSwitched(on);
    });
    connect(btnDeff_, &QPushButton::clicked, this, &TsrNastr::editPortParameters);

    auto* row = new QHBoxLayout;
    row->addWidget(chkBarcode_);
    row->addStretch();
    row->addWidget(btnDeff_);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(row);
    layout->addWidget(new QLabel(
        QStringLiteral("Прочетени символи (сканирайте код, за да проверите четеца):"), page));
    layout->addWidget(memo2_);
    return page;
}

// Combo index 0 is the program's own store, 1 a server store (refused by storeChanged) and 2 a
// list of external databases in memoMicro_. A change stays pending, through btnStore_ being
// enabled, until saveStoreChoice writes it.
QWidget* TsrNastr::buildStorePage() {
    auto* page = named(new QWidget(this), "TabSheet5");
    cmbStore_ = named(new QComboBox(page), "cmbStore");
    cmbStore_->addItems({QStringLiteral("Собствен склад на програмата"),
                         QStringLiteral("Склад на Microinvest на сървър"),
                         QStringLiteral("Бази данни на Microinvest Склад")});
    btnOpen_ = named(new QPushButton(QStringLiteral("Добави база данни..."), page), "btnOpen");
    memoMicro_ = named(new QPlainTextEdit(page), "memoMicro");
    btnStore_ = named(new QPushButton(QStringLiteral("Запис на избора"), page), "btnStore");
    btnOpen_->setAutoDefault(false);
    btnStore_->setAutoDefault(false);
    connect(cmbStore_, &QComboBox::currentIndexChanged, this, [this] {
        if (!loading_)
            storeChanged();
    });
    // Editing the list by hand also makes the store choice pending.
    connect(memoMicro_, &QPlainTextEdit::textChanged, this, [this] {
        if (!loading_)
            btnStore_->setEnabled(true);
    });
    connect(btnOpen_, &QPushButton::clicked, this, &TsrNastr::addExternalDatabase);
    connect(btnStore_, &QPushButton::clicked, this, &TsrNastr::saveStoreChoice);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Източник на резервни части:"), page));
    row->addWidget(cmbStore_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnOpen_);
    buttons->addStretch();
    buttons->addWidget(btnStore_);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(row);
    layout->addWidget(new QLabel(QStringLiteral("Бази данни на Microinvest Склад:"), page));
    layout->addWidget(memoMicro_);
    layout->addLayout(buttons);
    return page;
}

// cmbVal_ gets its own handler because a currency change runs the foreign-parts check before
// marking the change. The auto-archive box, the scanner checkbox and the store widgets are left
// out because they keep their own state.
void TsrNastr::connectChangeTracking() {
    const auto track = [this] {
        if (!loading_)
            trackChange();
    };
    connect(cmbPrices_, &QComboBox::currentIndexChanged, this, track);
    connect(cmbVal_, &QComboBox::currentIndexChanged, this, [this] {
        if (!loading_)
            currencyChanged();
    });
    for (QLineEdit* edit : {eTaksa_, eTaksaGTP_, eClerkGTP_})
        connect(edit, &QLineEdit::textChanged, this, track);
    connect(chkSN_, &QCheckBox::toggled, this, track);
    connect(chkLevaBeside_, &QCheckBox::toggled, this, track);
    for (QRadioButton* radio : {radio1_, radio2_, rb1_, rb2_, rbPerc_, rbLv_})
        connect(radio, &QRadioButton::toggled, this, track);
}

// The pending state is nothing but the Save button being enabled; any code that enables bitBtn1_
// counts as an edit.
bool TsrNastr::isChanged() const {
    return bitBtn1_->isEnabled();
}

// Likewise, pending store changes are the enabled state of btnStore_.
bool TsrNastr::isStorePending() const {
    return btnStore_->isEnabled();
}

// Spontaneous show events come from the window system, for example a restore after minimizing;
// only a show from the program reloads, so a restore keeps unsaved edits.
void TsrNastr::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        prepare();
}

// loading_ is set first, so the setters below neither mark changes nor write per-user values.
// addDialogDefaults runs before the fees are read, so a missing inspection fee shows the default
// it just added. Clean state comes after loading_ is cleared.
void TsrNastr::prepare() {
    loading_ = true;
    pages_->setCurrentWidget(generalPage_);
    clearingPage_->reset();
    loadUserValues();
    addDialogDefaults();
    eTaksa_->setText(store::formatMoney(settings_.serviceFee()));
    eTaksaGTP_->setText(store::formatMoney(settings_.inspectionFee()));
    eClerkGTP_->setText(store::formatMoney(settings_.inspectionClerkAmount()));
    chkSN_->setChecked(settings_.useSerialNumbers());
    chkLevaBeside_->setChecked(settings_.showLevaBeside());
    showNationalCurrency();
    loadStoreChoice();
    (settings_.workByTime() ? rb2_ : rb1_)->setChecked(true);
    (settings_.workByFixedAmount() ? rbLv_ : rbPerc_)->setChecked(true);
    // Called by hand because trackChange, which normally refreshes this, is silenced while
    // loading.
    updatePayModeState();
    cmbVal_->setCurrentIndex(settings_.foreignCurrencies() ? 1 : 0);
    cmbPrices_->setCurrentIndex(settings_.singleSalePrice() ? 1 : 0);
    // If national-only mode is stored but foreign-currency parts exist, this warns and sets index
    // 1 during the load. The load does not count that as an edit, so the database keeps 0 until
    // the next save.
    currencyCheck();
    loading_ = false;
    setCleanState();
    // Hidden on every load; only reject() shows it again, when a store choice is still pending.
    pages_->setTabVisible(pages_->indexOf(storePage_), false);
}

// The label is refreshed so the euro button's visibility follows whether a callback is now set.
void TsrNastr::setEuroChangeover(std::function<bool()> run) {
    euroChangeover_ = std::move(run);
    showNationalCurrency();
}

void TsrNastr::showNationalCurrency() {
    const auto since = store::euroSince(db_);
    // Books born in euro had no changeover: the day the database was made is no date to show.
    if (!since)
        lblNational_->setText(QStringLiteral("лев (лв.)"));
    else if (settings_.euroFromStart())
        lblNational_->setText(QStringLiteral("евро (EUR)"));
    else
        lblNational_->setText(
            QStringLiteral("евро (EUR) от %1").arg(since->toString(QStringLiteral("dd.MM.yyyy"))));
    // The button shows only when a changeover callback exists and the database is not yet in euro;
    // showing leva beside is possible only after euro.
    btnEuro_->setVisible(euroChangeover_ != nullptr && !since);
    chkLevaBeside_->setEnabled(since.has_value());
    // The unit is read from the database on each call, not from currency_, so the labels follow a
    // changeover made while the dialog is open.
    const QString unit = store::currencyText(store::nationalCurrency(db_));
    lblTaksa_->setText(QStringLiteral("Такса обслужване на поръчка (%1):").arg(unit));
    lblTaksaGTP_->setText(QStringLiteral("Такса технически преглед (%1):").arg(unit));
    lblClerkGTP_->setText(QStringLiteral("Сума за техника за един преглед (%1):").arg(unit));
}

void TsrNastr::changeOverToEuro() {
    // The fees on the screen would be saved in leva over the converted ones.
    if (isChanged()) {
        ui::warning(this, QStringLiteral("Запишете или откажете промените в настройките преди "
                                         "преминаването към евро."));
        return;
    }
    // After a successful changeover, prepare() reloads every field from the current settings.
    if (euroChangeover_ && euroChangeover_())
        prepare();
}

// Each missing key is first written with its default (system printer, no archive, no scanner), so
// the reads below and later code find it. The port is closed on every load; it opens only when the
// scanner is switched on or its parameters are edited. A missing baseFile reads as the open
// database's location.
void TsrNastr::loadUserValues() {
    QSettings reg = shell::userSettings();
    if (!reg.contains(shell::keys::printer))
        reg.setValue(shell::keys::printer, shell::kSystemPrinter);
    const bool matrix = reg.value(shell::keys::printer).toString() == shell::kMatrixPrinter;
    (matrix ? radio1_ : radio2_)->setChecked(true);
    if (!reg.contains(shell::keys::autoArchive))
        reg.setValue(shell::keys::autoArchive, false);
    chkArhive_->setChecked(reg.value(shell::keys::autoArchive).toBool());
    if (!reg.contains(shell::keys::useBarcodeScanner))
        shell::setScannerEnabled(reg, false);
    chkBarcode_->setChecked(reg.value(shell::keys::useBarcodeScanner).toBool());
    btnDeff_->setEnabled(chkBarcode_->isChecked());
    closePort();
    const QString baseFile = reg.value(shell::keys::baseFile, db_.location()).toString();
    eDatabase_->setText(QDir::toNativeSeparators(baseFile));
}

void TsrNastr::addDialogDefaults() {
    // The keys this dialog added to the first defaults; all or none reach the database.
    BusinessSettings changed = settings_;
    try {
        store::Transaction tx(db_);
        // The defaults are 20 for the inspection fee and 0 for every other key listed.
        changed.ensureNum(db_, settingKeys::taksaGtp, 20);
        changed.ensureNum(db_, settingKeys::clerkGtp, 0);
        changed.ensureInt(db_, settingKeys::useSn, 0);
        changed.ensureInt(db_, settingKeys::store, 0);
        changed.ensureInt(db_, settingKeys::workByTime, 0);
        changed.ensureInt(db_, settingKeys::workByPercent, 0);
        tx.commit();
        // settings_ takes the copy only after the commit, so a failure leaves it unchanged.
        settings_ = std::move(changed);
    } catch (const store::DbError& e) {
        // The dialog still shows the defaults; they are written at the next save.
        ui::error(this, e.message());
    }
}

// A stored value outside 0..2 falls back to 0; for example, 5 shows the program's own store. A
// stored 1 goes through storeChanged, which warns and switches to 0. Index 2 with no saved paths
// also falls back to 0.
void TsrNastr::loadStoreChoice() {
    const qint64 stored = settings_.intValue(settingKeys::store);
    cmbStore_->setCurrentIndex(stored >= 0 && stored <= 2 ? int(stored) : 0);
    storeChanged();
    memoMicro_->clear();
    if (cmbStore_->currentIndex() == 2) {
        const QStringList paths = shell::externalDatabases(db_);
        if (paths.isEmpty()) {
            cmbStore_->setCurrentIndex(0);
            storeChanged();
        } else {
            memoMicro_->setPlainText(paths.join(QLatin1Char('\n')));
        }
    }
    // storeChanged enables the button, so it is disabled last, after loading leaves nothing
    // pending.
    btnStore_->setEnabled(false);
}

// The one place where Save and Cancel go off, Close comes on and the clearing tab returns.
void TsrNastr::setCleanState() {
    bitBtn1_->setEnabled(false);
    bitBtn2_->setEnabled(false);
    bitBtn3_->setEnabled(true);
    pages_->setTabVisible(pages_->indexOf(clearingPage_), true);
}

void TsrNastr::clearingRunning(bool running) {
    // While data is deleted no other page opens and nothing may change; the progress stays
    // readable, and the dialog cannot close.
    pages_->tabBar()->setEnabled(!running);
    if (running) {
        bitBtn1_->setEnabled(false);
        bitBtn2_->setEnabled(false);
        bitBtn3_->setEnabled(false);
    } else {
        setCleanState();
    }
}

// Close stays disabled while edits are pending, so reject() is reached only through Esc or the
// window's close box. The pay-mode options are refreshed here because rb1_ toggles pass through.
void TsrNastr::trackChange() {
    bitBtn1_->setEnabled(true);
    bitBtn2_->setEnabled(true);
    bitBtn3_->setEnabled(false);
    pages_->setTabVisible(pages_->indexOf(clearingPage_), false);
    updatePayModeState();
}

// The percent and fixed-amount options apply only when pay is by operation prices.
void TsrNastr::updatePayModeState() {
    rbPerc_->setEnabled(rb1_->isChecked());
    rbLv_->setEnabled(rb1_->isChecked());
}

void TsrNastr::currencyChanged() {
    currencyCheck();
    trackChange();
}

// Returns true only when it refused: index 0 is chosen while foreign-currency parts exist. Setting
// index 1 fires currencyChanged, which calls this again; that call returns false at once because
// the index is now 1.
bool TsrNastr::currencyCheck() {
    if (cmbVal_->currentIndex() != 0 || !shell::partsInForeignCurrency(db_))
        return false;
    ui::warning(this, shell::currencyRefusalText(currency_));
    cmbVal_->setCurrentIndex(1);
    return true;
}

// The && chain stops at the first field out of range.
bool TsrNastr::amountsAreSensible() {
    // No workshop charges or credits this much for one order or one inspection.
    constexpr double kCeiling = store::kRateCeiling;
    // The inspector's share may be a deduction, so it alone may be negative.
    return ui::amountWithin(this, eTaksa_, 0, kCeiling, currency_) &&
           ui::amountWithin(this, eTaksaGTP_, 0, kCeiling, currency_) &&
           ui::amountWithin(this, eClerkGTP_, -kCeiling, kCeiling, currency_);
}

// The amounts are checked first; on failure nothing is written. The printer choice goes to the
// per-user values before the database transaction, so it stays even if the database write fails.
// trackChange keeps Save enabled, so after a failure the edits remain savable.
void TsrNastr::save() {
    if (!amountsAreSensible())
        return;
    currencyCheck();
    trackChange();
    QSettings reg = shell::userSettings();
    reg.setValue(shell::keys::printer,
                 radio1_->isChecked() ? shell::kMatrixPrinter : shell::kSystemPrinter);

    BusinessSettings changed = settings_;
    try {
        store::Transaction tx(db_);
        changed.setNum(db_, settingKeys::taksa, amountOf(eTaksa_));
        changed.setInt(db_, settingKeys::useSn, chkSN_->isChecked() ? 1 : 0);
        // Stores the combo index, 0 or 1, as the currency mode.
        changed.setInt(db_, settingKeys::currency, cmbVal_->currentIndex());
        changed.setNum(db_, settingKeys::taksaGtp, amountOf(eTaksaGTP_));
        changed.setNum(db_, settingKeys::clerkGtp, amountOf(eClerkGTP_));
        changed.setInt(db_, settingKeys::prices, cmbPrices_->currentIndex());
        changed.setInt(db_, settingKeys::workByTime, rb1_->isChecked() ? 0 : 1);
        // workByPercent holds 1 when the fixed amount is chosen and 0 for a percentage.
        changed.setInt(db_, settingKeys::workByPercent, rbPerc_->isChecked() ? 0 : 1);
        changed.setInt(db_, settingKeys::showLeva, chkLevaBeside_->isChecked() ? 1 : 0);
        tx.commit();
    } catch (const store::DbError& e) {
        // Nothing was saved; the changes stay on screen to be saved again.
        ui::error(this, e.message());
        return;
    }
    settings_ = std::move(changed);
    setCleanState();
}

// Drops the edits by reloading every field from settings_ and the per-user values; this also
// resets the clearing page and closes the port.
void TsrNastr::cancel() {
    prepare();
}

// Refuses to close in priority order: a running clearing, then a pending store choice (its hidden
// tab is revealed), then unsaved general edits. Only with none of these does it close the port,
// report whether foreign currencies are on, and close.
void TsrNastr::reject() {
    if (clearingPage_->isRunning()) {
        pages_->setCurrentWidget(generalPage_);
        return;
    }
    if (btnStore_->isEnabled()) {
        pages_->setTabVisible(pages_->indexOf(storePage_), true);
        pages_->setCurrentWidget(storePage_);
        return;
    }
    if (bitBtn1_->isEnabled()) {
        pages_->setCurrentWidget(generalPage_);
        return;
    }
    closePort();
    Q_EMIT currencyModeChosen(cmbVal_->currentIndex() == 1);
    QDialog::reject();
}

// The file dialog starts in the open database's folder with the standard file name filled in.
void TsrNastr::switchDatabase() {
    if (!switchDatabase_)
        return;
    const QString folder = QFileInfo(db_.filePath()).absolutePath();
    const QString chosen =
        ui::openFileName(this, QStringLiteral("Избор на база данни"),
                         QDir(folder).filePath(shell::kDatabaseFileName),
                         QStringLiteral("База данни (*.mdz);;Всички файлове (*)"));
    if (chosen.isEmpty())
        return;
    const QString path = QFileInfo(chosen).absoluteFilePath();
    std::optional<QString> problem;
    {
        // The block limits the wait message's lifetime, so it is gone before any error appears,
        // and the dialog is disabled while the new database is checked.
        setEnabled(false);
        TfmMess wait(this);
        ui::WaitMessage shown(wait, QStringLiteral("Проверка на новата база данни ..."));
        problem = shell::databaseSwitchProblem(db_, path);
        setEnabled(true);
    }
    if (problem) {
        ui::error(this, *problem);
        return;
    }
    // For a file, the stored path and the path to open are the same.
    switchTo(path, path);
}

void TsrNastr::switchToServer() {
    if (!switchDatabase_)
        return;
    TfrmServerDatabase chooser(db_.server(), this);
    if (ui::runModal(chooser) != QDialog::Accepted)
        return;
    // The password is kept in the per-user values or removed under a key made from the URL. That
    // URL carries no password; only the URL passed for opening gets it, so baseFile never holds
    // it.
    const store::ServerLocation chosen = chooser.location();
    QSettings reg = shell::userSettings();
    if (chooser.rememberPassword())
        reg.setValue(shell::keys::serverPassword(chosen.url()), chosen.password);
    else
        reg.remove(shell::keys::serverPassword(chosen.url()));
    QUrl withPassword(chosen.url());
    withPassword.setPassword(chosen.password);
    switchTo(chosen.url(), withPassword.toString());
}

// baseFile is written before the switch is tried and restored afterwards if it fails. done() ends
// the dialog either way, with Accepted only on success.
void TsrNastr::switchTo(const QString& path, const QString& open) {
    closePort();
    QSettings reg = shell::userSettings();
    const QVariant previous = reg.value(shell::keys::baseFile);
    reg.setValue(shell::keys::baseFile, path);
    eDatabase_->setText(store::isServerUrl(path) ? path : QDir::toNativeSeparators(path));
    const bool switched = switchDatabase_(open);
    if (switched) {
        Q_EMIT databaseSwitched(path);
    } else if (previous.isValid()) {
        // The next start should find the database that worked, not the one that failed.
        reg.setValue(shell::keys::baseFile, previous);
    } else {
        reg.remove(shell::keys::baseFile);
    }
    // The connection this dialog was opened on is gone either way; its values with it.
    QDialog::done(switched ? QDialog::Accepted : QDialog::Rejected);
}

// The scanner setting is saved at once, and the port follows the checkbox.
void TsrNastr::scannerSwitched(bool on) {
    btnDeff_->setEnabled(on);
    QSettings reg = shell::userSettings();
    shell::setScannerEnabled(reg, on);
    if (on)
        openPort(); // a missing or busy port is not reported here
    else
        closePort();
}

// The port is closed before the parameters dialog opens and reopened afterwards, accepted or not.
// This is reachable only while the scanner is on, because btnDeff_ follows the checkbox.
void TsrNastr::editPortParameters() {
    closePort();
    {
        QSettings reg = shell::userSettings();
        shell::SerialPortDialog dialog(shell::loadScannerSettings(reg), this);
        if (dialog.exec() == QDialog::Accepted)
            shell::saveScannerPort(reg, dialog.settings());
    }
    memo2_->clear();
    if (!openPort())
        ui::message(this, ui::captionMessage(), shell::portBusyText(), ui::MessageIcon::Warning);
}

// Returns false when no port name is stored or the port does not open; it only reads.
bool TsrNastr::openPort() {
    closePort();
    QSettings reg = shell::userSettings();
    const ui::ScannerSettings s = shell::loadScannerSettings(reg);
    if (s.portName.isEmpty())
        return false;
    comPort_.setPortName(s.portName);
    comPort_.setBaudRate(s.baudRate);
    comPort_.setDataBits(s.dataBits);
    comPort_.setParity(s.parity);
    comPort_.setStopBits(s.stopBits);
    comPort_.setFlowControl(s.flowControl);
    return comPort_.open(QIODevice::ReadOnly);
}

void TsrNastr::closePort() {
    if (comPort_.isOpen())
        comPort_.close();
}

// The cursor is moved to the end before inserting, so a click inside memo2_ cannot split the text,
// and again after, so the view follows. Bytes are read as Latin-1.
void TsrNastr::readPort() {
    memo2_->moveCursor(QTextCursor::End);
    memo2_->insertPlainText(QString::fromLatin1(comPort_.readAll()));
    memo2_->moveCursor(QTextCursor::End);
}

// Index 1 is refused with a warning and reset to 0. The QSignalBlocker stops that reset from
// calling this handler again. The choice is marked pending even after a refusal.
void TsrNastr::storeChanged() {
    if (cmbStore_->currentIndex() == 1) {
        ui::message(this, ui::captionMessage(), shell::notWorkingYetText(),
                    ui::MessageIcon::Warning);
        const QSignalBlocker quiet(cmbStore_);
        cmbStore_->setCurrentIndex(0);
    }
    const bool external = cmbStore_->currentIndex() == 2;
    btnOpen_->setEnabled(external);
    memoMicro_->setEnabled(external);
    btnStore_->setEnabled(true);
}

// A file already listed is skipped; the match ignores case and the spaces around a line, so
// C:\A.MDB matches c:\a.mdb.
void TsrNastr::addExternalDatabase() {
    const QString chosen =
        ui::openFileName(this, QStringLiteral("База данни на Microinvest Склад"), QString(),
                         QStringLiteral("Бази данни (*.mdb *.db);;Всички файлове (*)"));
    if (chosen.isEmpty())
        return;
    const QString path = QDir::toNativeSeparators(QFileInfo(chosen).absoluteFilePath());
    const QStringList lines = memoMicro_->toPlainText().split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.trimmed().compare(path, Qt::CaseInsensitive) == 0)
            return;
    }
    QString text = memoMicro_->toPlainText();
    // The new path always starts on its own line.
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    memoMicro_->setPlainText(text + path);
    btnStore_->setEnabled(true);
}

// Blank lines are dropped and the rest trimmed. Index 2 with an empty list is saved as 0. The path
// list is written only for index 2 and in the same transaction as the store setting.
void TsrNastr::saveStoreChoice() {
    QStringList paths;
    for (const QString& line : memoMicro_->toPlainText().split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            paths << line.trimmed();
    }
    if (paths.isEmpty() && cmbStore_->currentIndex() == 2) {
        const QSignalBlocker quiet(cmbStore_);
        cmbStore_->setCurrentIndex(0);
        btnOpen_->setEnabled(false);
        memoMicro_->setEnabled(false);
    }
    BusinessSettings changed = settings_;
    try {
        store::Transaction tx(db_);
        if (cmbStore_->currentIndex() == 2)
            shell::saveExternalDatabases(db_, paths);
        changed.setInt(db_, settingKeys::store, cmbStore_->currentIndex());
        tx.commit();
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    settings_ = std::move(changed);
    btnStore_->setEnabled(false);
}
