/*
 * Lets the user pick an employee, or everybody, and a month. It lists that month's earning records
 * with their totals and, for one employee, shows the month's salary and pays it. start must run
 * once before the window is used: it checks that the previous month can be shown, writes the
 * presence mark, reads the currency, fills the choices and loads. Each change of employee, month
 * or year reloads. load keeps shown_, the salary worked out, which pay compares with a fresh
 * calculation and then passes on as the confirmed figures. Closing the window closes the presence
 * mark.
 */
#include "staff/salary_window.h"

#include "shell/help_window.h"
#include "shell/session.h"
#include "staff/earnings_controls.h"
#include "store/currency.h"
#include "store/database.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "ui/grid_export.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"
#include "ui/row_list.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QString everybody() {
    return QStringLiteral("Всички служители");
}

QString amountText(double amount, int currency) {
    return store::formatMoney(amount) + QLatin1Char(' ') + store::currencyText(currency);
}

} // namespace

TsrZaplati::TsrZaplati(store::Database& db, const shell::Session& session, QWidget* parent)
    : QDialog(parent), db_(db), session_(session),
      presence_(db, shell::kSalaryWindow, session.workstationKey()),
      currency_(store::nationalCurrency(db)) {
    setObjectName(QStringLiteral("TsrZaplati"));
    setWindowTitle(QStringLiteral("Заработка и изплащане на заплати"));

    combo_ = new QComboBox(this);
    combo_->setObjectName(QStringLiteral("Combo"));
    combo_->setMinimumWidth(240);
    cmbMonth_ = new QComboBox(this);
    cmbMonth_->setObjectName(QStringLiteral("cmbMonth"));
    for (int month = 1; month <= 12; ++month)
        cmbMonth_->addItem(staff::monthName(month));
    spYear_ = new QSpinBox(this);
    spYear_->setObjectName(QStringLiteral("spYear"));
    btnSearch_ = ui::namedPlainButton(this, "btnSearch", QStringLiteral("Покажи"));
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Служител:"), this));
    top->addWidget(combo_);
    top->addSpacing(16);
    top->addWidget(new QLabel(QStringLiteral("Месец:"), this));
    top->addWidget(cmbMonth_);
    top->addWidget(new QLabel(QStringLiteral("Година:"), this));
    top->addWidget(spYear_);
    top->addWidget(btnSearch_);
    top->addStretch();

    paymModel_ = new QStandardItemModel(this);
    grPaym_ = ui::rowList(this, "grPaym", paymModel_);
    lTotals_ = new QLabel(this);
    lTotals_->setObjectName(QStringLiteral("lTotals"));
    lTotals_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    pnZapl_ = new QFrame(this);
    pnZapl_->setObjectName(QStringLiteral("pnZapl"));
    zaplModel_ = new QStandardItemModel(this);
    grZapl_ = ui::rowList(pnZapl_, "grZapl", zaplModel_);
    auto* zaplLayout = new QVBoxLayout(pnZapl_);
    zaplLayout->setContentsMargins(0, 0, 0, 0);
    zaplLayout->addWidget(new QLabel(QStringLiteral("Заплата за месеца:"), pnZapl_));
    zaplLayout->addWidget(grZapl_);

    btnPay_ = ui::namedPlainButton(this, "btnPay", QStringLiteral("Изплащане"));
    btnPrn_ = ui::namedPlainButton(this, "btnPrn", QStringLiteral("Печат"));
    btnExp_ = ui::namedPlainButton(this, "btnExp", QStringLiteral("Експорт"));
    auto* btnExit = ui::namedPlainButton(this, "btnExit", QStringLiteral("Затвори"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnPay_);
    bottom->addStretch();
    bottom->addWidget(btnPrn_);
    bottom->addWidget(btnExp_);
    bottom->addWidget(btnExit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grPaym_, 1);
    layout->addWidget(lTotals_);
    layout->addWidget(pnZapl_);
    layout->addLayout(bottom);
    resize(860, 560);

    // Empty lists still get their columns, so fitColumns and the fixed height below have headers
    // to measure.
    staff::showEarnings(*paymModel_, {});
    staff::showSalaries(*zaplModel_, {});
    fitColumns();
    // Room for the salary of the month and one more (a month paid twice in older data).
    grZapl_->setFixedHeight(grZapl_->horizontalHeader()->sizeHint().height() +
                            2 * grZapl_->verticalHeader()->defaultSectionSize() +
                            2 * grZapl_->frameWidth() + 2);

    connect(btnSearch_, &QPushButton::clicked, this, &TsrZaplati::load);
    connect(btnPay_, &QPushButton::clicked, this, &TsrZaplati::pay);
    connect(btnPrn_, &QPushButton::clicked, this, &TsrZaplati::printList);
    connect(btnExp_, &QPushButton::clicked, this, &TsrZaplati::exportList);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::close);
    // finished comes on every way of closing, so the mark is closed whatever button or key closed
    // the window.
    connect(this, &QDialog::finished, this, [this] { presence_.close(); });
    // These three reload on every change; start blocks them while it fills the choices, so load
    // runs once at its end.
    connect(combo_, &QComboBox::currentIndexChanged, this, &TsrZaplati::load);
    connect(cmbMonth_, &QComboBox::currentIndexChanged, this, &TsrZaplati::load);
    connect(spYear_, &QSpinBox::valueChanged, this, &TsrZaplati::load);

    shell::addHelpAction(this, "Action1", QStringLiteral("Заработка_и_изплащане_на_заплати"));
}

QDateTime TsrZaplati::now() const {
    // fixedNow_, when set, stands in for the clock in start, showPreview and pay alike.
    return fixedNow_ ? *fixedNow_ : QDateTime::currentDateTime();
}

bool TsrZaplati::start() {
    const QDate today = now().date();
    const shell::BusinessSettings& settings = session_.settings();
    firstMonth_ = {settings.firstYear(), settings.firstMonth()};
    // For example, today 10 March 2025 gives February 2025, the month offered first.
    const staff::SalaryMonth previous = staff::SalaryMonth::of(today).previous();
    // Refusing here, before the mark, leaves no presence written for a window that never opens.
    if (staff::beforeFirstMonth(previous, firstMonth_)) {
        ui::message(this, ui::captionMessage(), staff::notInstalledPreviousMonthMessage(),
                    ui::MessageIcon::Warning);
        return false;
    }
    // The mark first, the currency after it: a changeover that ran before the mark was written
    // is seen here, and one that starts after it is refused.
    presence_.open();
    currency_ = store::nationalCurrency(db_);
    {
        const QSignalBlocker quietCombo(combo_);
        const QSignalBlocker quietMonth(cmbMonth_);
        const QSignalBlocker quietYear(spYear_);
        combo_->clear();
        try {
            for (const staff::WorkingEmployee& e :
                 staff::workingEmployees(db_, staff::EmployeeOrder::ByName))
                combo_->addItem(e.name, e.id);
        } catch (const store::DbError& e) {
            ui::error(this, e.message());
        }
        // "Всички служители" goes last and carries no id, so chosenEmployee gives none for it.
        // Index 0 is the first employee by name, or everybody when no employee could be read.
        combo_->addItem(everybody());
        combo_->setCurrentIndex(0);
        // The years run from the first year of use to this one; a single possible year leaves
        // nothing to choose.
        spYear_->setRange(firstMonth_.year, today.year());
        spYear_->setEnabled(firstMonth_.year != today.year());
        spYear_->setValue(previous.year);
        // Month 2 is index 1, the reverse of chosenMonth.
        cmbMonth_->setCurrentIndex(previous.month - 1);
    }
    load();
    return true;
}

staff::SalaryMonth TsrZaplati::chosenMonth() const {
    return {spYear_->value(), cmbMonth_->currentIndex() + 1};
}

std::optional<qint64> TsrZaplati::chosenEmployee() const {
    const QVariant id = combo_->currentData();
    // An empty combo (index -1) and the everybody entry (no data) both mean no single employee.
    if (combo_->currentIndex() < 0 || !id.isValid())
        return std::nullopt;
    return id.toLongLong();
}

void TsrZaplati::load() {
    const staff::SalaryMonth month = chosenMonth();
    // A month before the first month of use hides the pay button and shows a warning instead of
    // records.
    if (staff::beforeFirstMonth(month, firstMonth_)) {
        // Nothing of another month stays on the screen under this one.
        clearLists();
        btnPay_->setEnabled(false);
        btnPay_->hide();
        ui::message(this, ui::captionMessage(), staff::notInstalledChosenMonthMessage(),
                    ui::MessageIcon::Warning);
        return;
    }
    const auto clerk = chosenEmployee();
    bool payable = false;
    // shown_ is cleared first, so after a failed read, or with everybody chosen, pay finds no
    // figures and pays nothing.
    shown_.reset();
    try {
        const QList<staff::EarningRecord> records = staff::monthRecords(db_, month, clerk);
        staff::showEarnings(*paymModel_, records);
        // The totals restart only after the records were read; on a failure clearLists zeroes them
        // instead.
        earned_ = 0;
        deducted_ = 0;
        for (const staff::EarningRecord& r : records) {
            // A record with no earning, or no deduction, adds nothing to that total.
            earned_ += r.earned().value_or(0);
            deducted_ += r.deducted().value_or(0);
        }
        // The salary list, the figures and the pay button concern one employee only.
        if (clerk) {
            showSalaryOf(*clerk, month);
            // A throw from workOutSalary or salaryPayable still leaves shown_ empty and payable
            // false.
            shown_ = staff::workOutSalary(db_, *clerk, month);
            payable = staff::salaryPayable(db_, *clerk, month);
        }
    } catch (const store::DbError& e) {
        clearLists();
        ui::error(this, e.message());
    }
    // With one employee every row has the same name, so that column is hidden.
    grPaym_->setColumnHidden(staff::EarningClerk, clerk.has_value());
    pnZapl_->setVisible(clerk.has_value());
    btnPay_->setVisible(payable);
    btnPay_->setEnabled(payable);
    // On screen the two totals share one line; the print header keeps them as two lines.
    lTotals_->setText(totalsLines().join(QStringLiteral("    ")));
    // Print and export need at least one record.
    btnPrn_->setEnabled(paymModel_->rowCount() > 0);
    btnExp_->setEnabled(paymModel_->rowCount() > 0);
    // "Покажи" stays at hand: it loads the month again, with what other workstations entered.
    fitColumns();
}

void TsrZaplati::showSalaryOf(qint64 clerkId, const staff::SalaryMonth& month) {
    staff::showSalaries(*zaplModel_, staff::salaryRecords(db_, clerkId, month));
    fitColumns();
}

void TsrZaplati::showPreview(qint64 clerkId, const staff::SalaryFigures& figures) {
    // The preview has no id: no record is written yet. It carries the earnings to the cent beside
    // the whole units that will be paid.
    staff::SalaryRecord preview;
    preview.clerkId = clerkId;
    preview.clerkName = combo_->currentText();
    preview.date = now().date();
    preview.month = chosenMonth();
    preview.deductions = figures.deductions;
    preview.earnedToTheCent = figures.earnings;
    preview.earnings = figures.earningsWhole;
    preview.pay = figures.pay;
    preview.currency = figures.currency;
    staff::showSalaries(*zaplModel_, {preview});
    fitColumns();
}

void TsrZaplati::clearLists() {
    staff::showEarnings(*paymModel_, {});
    staff::showSalaries(*zaplModel_, {});
    earned_ = 0;
    deducted_ = 0;
    lTotals_->clear();
    btnPrn_->setEnabled(false);
    btnExp_->setEnabled(false);
    fitColumns();
}

// Run after every refill, so the id and month columns stay hidden and the widths follow the new
// contents.
void TsrZaplati::fitColumns() {
    grPaym_->setColumnHidden(staff::EarningId, true);
    grZapl_->setColumnHidden(staff::SalaryId, true);
    grZapl_->setColumnHidden(staff::SalaryMonthColumn, true);
    grPaym_->resizeColumnsToContents();
    grZapl_->resizeColumnsToContents();
    grPaym_->horizontalHeader()->setSectionResizeMode(staff::EarningNote, QHeaderView::Stretch);
    grZapl_->horizontalHeader()->setStretchLastSection(true);
}

QStringList TsrZaplati::totalsLines() const {
    // Both totals are in the currency read at start, whatever currency each record was entered in.
    return {QStringLiteral("Заработка: ") + amountText(earned_, currency_),
            QStringLiteral("Аванси и удръжки: ") + amountText(deducted_, currency_)};
}

void TsrZaplati::pay() {
    const auto clerk = chosenEmployee();
    // The button is shown and enabled only when load found the salary payable; a call that gets
    // here otherwise does nothing.
    if (!clerk || btnPay_->isHidden() || !btnPay_->isEnabled())
        return;
    const staff::SalaryMonth month = chosenMonth();
    // The month is checked here before any database work; paySalary checks it again inside its
    // transaction.
    if (auto refusal = staff::unpayableMonth(month, now().date())) {
        ui::message(this, ui::captionMessage(), *refusal, ui::MessageIcon::Warning);
        return;
    }
    staff::SalaryPayment paid;
    try {
        // What is paid is what the window shows: a change made elsewhere since the month was
        // loaded is shown first, and the user pays again after looking at it.
        if (!shown_ || staff::workOutSalary(db_, *clerk, month) != *shown_) {
            load();
            ui::message(this, ui::captionMessage(), staff::salaryChangedMessage(),
                        ui::MessageIcon::Warning);
            return;
        }
        // These figures go to paySalary as the confirmed ones, so a change made between the
        // question and the transaction is refused there.
        const staff::SalaryFigures figures = *shown_;
        // The salary as it will be written stands in its list while the question is asked.
        showPreview(*clerk, figures);
        if (!ui::ask(this, staff::payQuestion(), QStringLiteral("Плащане"))) {
            // On a no, the salary list is read back from the database, replacing the preview.
            showSalaryOf(*clerk, month);
            return;
        }
        paid = staff::paySalary(db_, *clerk, month, session_.userId(), now(), figures);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        // Nothing was written; reloading replaces the preview with the month as it stands.
        load();
        return;
    }
    if (paid.refusal)
        ui::message(this, ui::captionMessage(), *paid.refusal, ui::MessageIcon::Warning);
    // After a payment the reload shows the written salary, and salaryPayable no longer offers the
    // month.
    load();
}

ui::PrintHeader TsrZaplati::printHeader() const {
    ui::PrintHeader header;
    header.title = QStringLiteral("Заработки на служители");
    const auto clerk = chosenEmployee();
    // The header names the employee, or everybody, and the month shown.
    header.lines = {clerk ? QStringLiteral("Служител: ") + combo_->currentText() : everybody(),
                    QStringLiteral("Месец: ") + staff::monthText(chosenMonth())};
    header.totals = totalsLines();
    return header;
}

void TsrZaplati::printList() {
    ui::printGrid(this, *grPaym_, printHeader());
}

void TsrZaplati::exportList() {
    // Only the earnings list is exported, under the name Payments.
    ui::exportGrid(this, *grPaym_,
                   ui::ExportOptions{QStringLiteral("Payments"), QStringLiteral("Експорт"), true});
}
