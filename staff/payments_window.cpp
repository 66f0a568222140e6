/*
 * Shows the current month's records of one payment kind for the working employee chosen in the
 * combo box, and opens TsrAddPaym to add one more. Nothing is loaded until start fills the combo
 * and loads the first employee; later changes of the choice reload with announce set. Each load
 * asks staff::salaryPaid for the month of now() and disables adding when it is paid, then fills
 * the model from staff::monthRecords.
 */
#include "staff/payments_window.h"

#include "shell/session.h"
#include "staff/earnings_controls.h"
#include "staff/payment_entry_dialog.h"
#include "store/database.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"
#include "ui/row_list.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

TsrPaym::TsrPaym(store::Database& db, const shell::Session& session, staff::PaymentKind kind,
                 QWidget* parent)
    : QDialog(parent), db_(db), session_(session), kind_(kind) {
    setObjectName(QStringLiteral("TsrPaym"));
    const staff::PaymentKindTexts& texts = staff::paymentKindTexts(kind);
    setWindowTitle(texts.caption);

    combo_ = new QComboBox(this);
    combo_->setObjectName(QStringLiteral("Combo"));
    combo_->setMinimumWidth(240);
    eMonth_ = ui::namedEdit(this, "eMonth");
    eMonth_->setReadOnly(true);
    eMonth_->setMaximumWidth(140);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Служител:"), this));
    top->addWidget(combo_);
    top->addSpacing(16);
    top->addWidget(new QLabel(QStringLiteral("Месец:"), this));
    top->addWidget(eMonth_);
    top->addStretch();

    model_ = new QStandardItemModel(this);
    grid_ = ui::rowList(this, "grid", model_);
    // An empty model is shown first so the columns exist to be hidden and fitted before start.
    staff::showEarnings(*model_, {});
    fitColumns();

    chkAvans_ = new QCheckBox(QStringLiteral("Изважда се от заплатата"), this);
    chkAvans_->setObjectName(QStringLiteral("chkAvans"));
    // Both boxes only show how the kind is treated, from its texts; the user cannot change them.
    chkAvans_->setChecked(texts.subtracted);
    chkAvans_->setEnabled(false);
    chkKasa_ = new QCheckBox(QStringLiteral("Изплаща се от касата"), this);
    chkKasa_->setObjectName(QStringLiteral("chkKasa"));
    chkKasa_->setChecked(texts.fromTill);
    chkKasa_->setEnabled(false);
    btnAdd_ = ui::namedPlainButton(this, "btnAdd", texts.caption);
    auto* btnExit = ui::namedPlainButton(this, "btnExit", QStringLiteral("Затвори"));
    connect(btnAdd_, &QPushButton::clicked, this, &TsrPaym::addAmount);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::close);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(chkAvans_);
    bottom->addWidget(chkKasa_);
    bottom->addStretch();
    bottom->addWidget(btnAdd_);
    bottom->addWidget(btnExit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_);
    layout->addLayout(bottom);
    resize(760, 480);

    connect(combo_, &QComboBox::currentIndexChanged, this, [this] { loadEmployee(true); });
}

QDateTime TsrPaym::now() const {
    return fixedNow_ ? *fixedNow_ : QDateTime::currentDateTime();
}

void TsrPaym::start() {
    eMonth_->setText(staff::monthName(now().date().month()));
    // Signals are blocked while the combo is refilled, so the employee is loaded once below rather
    // than on each added item; a database error leaves the combo empty.
    const QSignalBlocker quiet(combo_);
    combo_->clear();
    try {
        for (const staff::WorkingEmployee& e :
             staff::workingEmployees(db_, staff::EmployeeOrder::AsEntered))
            combo_->addItem(e.name, e.id);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
    // With no employees the index is -1, and loadEmployee shows an empty list with the add button
    // disabled.
    combo_->setCurrentIndex(combo_->count() > 0 ? 0 : -1);
    loadEmployee(true);
}

std::optional<qint64> TsrPaym::chosenEmployee() const {
    if (combo_->currentIndex() < 0)
        return std::nullopt;
    return combo_->currentData().toLongLong();
}

void TsrPaym::loadEmployee(bool announce) {
    const auto id = chosenEmployee();
    if (!id) {
        staff::showEarnings(*model_, {});
        btnAdd_->setEnabled(false);
        fitColumns();
        return;
    }
    const staff::SalaryMonth month = staff::SalaryMonth::of(now().date());
    try {
        const bool paid = staff::salaryPaid(db_, *id, month);
        // Adding is refused for a paid month; the message shows only when announce is set.
        if (paid && announce)
            ui::error(this, staff::monthAlreadyPaidMessage());
        btnAdd_->setEnabled(!paid);
        staff::showEarnings(*model_, staff::monthRecords(db_, month, *id));
    } catch (const store::DbError& e) {
        // On a database error the list is emptied and adding disabled, as the paid state is
        // unknown.
        staff::showEarnings(*model_, {});
        btnAdd_->setEnabled(false);
        ui::error(this, e.message());
    }
    fitColumns();
    if (model_->rowCount() > 0)
        grid_->selectRow(model_->rowCount() - 1);
}

void TsrPaym::fitColumns() {
    // The employee is chosen above; whether it is paid shows in the salary window.
    for (const int column : {staff::EarningClerk, staff::EarningPaid, staff::EarningId})
        grid_->setColumnHidden(column, true);
    // Columns are fitted to their contents, then the note column alone takes the spare width since
    // the last section no longer stretches.
    grid_->resizeColumnsToContents();
    grid_->horizontalHeader()->setStretchLastSection(false);
    grid_->horizontalHeader()->setSectionResizeMode(staff::EarningNote, QHeaderView::Stretch);
}

void TsrPaym::addAmount() {
    const auto id = chosenEmployee();
    // addAmount is a public slot, so it checks the button as well: no employee or a paid month
    // opens nothing.
    if (!id || !btnAdd_->isEnabled())
        return;
    // The entry gets now() as its moment, the same source the list's month comes from.
    TsrAddPaym entry(db_, session_, kind_, *id, combo_->currentText(), now(), this);
    ui::runModal(entry);
    // The month's salary paid elsewhere meanwhile: the entry said so, the button goes.
    loadEmployee(false);
    btnAdd_->setFocus();
}
