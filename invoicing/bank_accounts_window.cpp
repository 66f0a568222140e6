/*
 * Edits the bank accounts read through invoicing::bankAccounts, using a grid and a floating panel
 * that edits one account at a time. startNew or startEdit fill edited_ and the four edits, then
 * open the panel through setEditing(true). record copies the edits back into edited_ and saves
 * them with invoicing::saveBankAccount. On a reported problem it focuses the field that problem
 * names; otherwise it reloads, reselects the saved account and closes the panel. While the panel
 * shows, the grid and the dialog's buttons are disabled, and reject only closes the panel.
 */
#include "invoicing/bank_accounts_window.h"

#include "store/database.h"
#include "store/db_error.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"
#include "ui/row_list.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

TfmBank::TfmBank(store::Database& db, QWidget* parent) : QDialog(parent), db_(db) {
    setObjectName(QStringLiteral("TfmBank"));
    setWindowTitle(QStringLiteral("Банкови сметки"));
    // Parented to the dialog, so the model is deleted with it.
    model_ = new QStandardItemModel(this);
    grid_ = ui::rowList(this, "Grid", model_);
    btnNew_ = ui::namedPlainButton(this, "btnNew", QStringLiteral("Нова"));
    btnEdit_ = ui::namedPlainButton(this, "btnEdit", QStringLiteral("Редакция"));
    btnExit_ = ui::namedPlainButton(this, "btnExit", QStringLiteral("Изход"));
    connect(btnNew_, &QPushButton::clicked, this, &TfmBank::startNew);
    connect(btnEdit_, &QPushButton::clicked, this, &TfmBank::startEdit);
    connect(btnExit_, &QPushButton::clicked, this, &QDialog::accept);
    connect(grid_, &QTableView::doubleClicked, this, &TfmBank::startEdit);

    grEdit_ = ui::floatingPanel(this, "grEdit");
    eName_ = ui::namedEdit(grEdit_, "eName", 100);
    eKod_ = ui::namedEdit(grEdit_, "eKod", 8);
    // The pattern \d* allows digits only and also allows the empty text.
    ui::acceptOnly(eKod_, QStringLiteral("\\d*"));
    eSmetka_ = ui::namedEdit(grEdit_, "eSmetka", 10);
    ui::acceptOnly(eSmetka_, QStringLiteral("\\d*"));
    eDdsSmetka_ = ui::namedEdit(grEdit_, "eDdsSmetka", 34);
    auto* btnRec = ui::namedButton(grEdit_, "btnRec", QStringLiteral("Запис"));
    auto* btnCancel = ui::namedPlainButton(grEdit_, "BtnCancel", QStringLiteral("Отказ"));
    connect(btnRec, &QPushButton::clicked, this, &TfmBank::record);
    connect(btnCancel, &QPushButton::clicked, this, &TfmBank::cancelEdit);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Банка:"), eName_);
    form->addRow(QStringLiteral("Банков код:"), eKod_);
    form->addRow(QStringLiteral("Сметка:"), eSmetka_);
    form->addRow(QStringLiteral("Сметка за ДДС:"), eDdsSmetka_);
    auto* panelButtons = new QHBoxLayout;
    panelButtons->addStretch();
    panelButtons->addWidget(btnRec);
    panelButtons->addWidget(btnCancel);
    auto* panelLayout = new QVBoxLayout(grEdit_);
    panelLayout->addWidget(ui::panelTitle(grEdit_, QStringLiteral("Банкова сметка")));
    panelLayout->addLayout(form);
    panelLayout->addLayout(panelButtons);
    grEdit_->setMinimumWidth(380);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnNew_);
    buttons->addWidget(btnEdit_);
    buttons->addStretch();
    buttons->addWidget(btnExit_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);
    resize(640, 360);
    // Accounts are loaded before setEditing(false) so that it enables Edit only when the list is
    // not empty. That call also hides the panel.
    reload();
    setEditing(false);
}

bool TfmBank::editing() const {
    // isVisibleTo(this) rather than isVisible(), so the answer is right even before the dialog
    // itself is on screen.
    return grEdit_->isVisibleTo(this);
}

void TfmBank::reload() {
    accounts_ = invoicing::bankAccounts(db_);
    // clear() also drops the header labels, which is why they are set again after the rows.
    model_->clear();
    for (const auto& a : accounts_)
        model_->appendRow({ui::valueCell(a.name), ui::valueCell(a.kod), ui::valueCell(a.smetka),
                           ui::valueCell(a.ddsSmetka)});
    model_->setHorizontalHeaderLabels({QStringLiteral("Банка"), QStringLiteral("Банков код"),
                                       QStringLiteral("Сметка"), QStringLiteral("Сметка за ДДС")});
    grid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // A current row from the start lets Edit or a double-click act without a first click.
    if (!accounts_.isEmpty())
        grid_->selectRow(0);
    btnEdit_->setEnabled(!accounts_.isEmpty());
}

void TfmBank::setEditing(bool on) {
    grEdit_->setVisible(on);
    grid_->setEnabled(!on);
    btnNew_->setEnabled(!on);
    // Edit stays off with no accounts, because startEdit would find no row to take.
    btnEdit_->setEnabled(!on && !accounts_.isEmpty());
    btnExit_->setEnabled(!on);
    if (on) {
        grEdit_->adjustSize();
        ui::centreInParent(grEdit_);
        grEdit_->raise();
        eName_->setFocus();
    } else {
        btnNew_->setFocus();
    }
}

void TfmBank::startNew() {
    // Nothing of an account edited earlier is carried into the new one.
    edited_ = {};
    for (QLineEdit* e : {eName_, eKod_, eSmetka_, eDdsSmetka_})
        e->clear();
    setEditing(true);
}

void TfmBank::startEdit() {
    // The row is -1 when the grid has no current index, and the next check then returns.
    const int row = grid_->currentIndex().row();
    if (editing() || row < 0 || row >= accounts_.size())
        return;
    edited_ = accounts_.at(row);
    eName_->setText(edited_.name);
    eKod_->setText(edited_.kod);
    eSmetka_->setText(edited_.smetka);
    eDdsSmetka_->setText(edited_.ddsSmetka);
    setEditing(true);
}

void TfmBank::record() {
    edited_.name = eName_->text();
    edited_.kod = eKod_->text();
    edited_.smetka = eSmetka_->text();
    edited_.ddsSmetka = eDdsSmetka_->text();
    // Stays empty unless the save reports a problem.
    std::optional<invoicing::BankProblem> problem;
    try {
        problem = invoicing::saveBankAccount(db_, edited_);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    if (problem) {
        ui::error(this, problem->message);
        // A Kod problem focuses eKod_ and a Smetka problem eSmetka_; every other field falls back
        // to eName_, so eDdsSmetka_ is never chosen here.
        QLineEdit* field = problem->field == invoicing::BankField::Kod      ? eKod_
                           : problem->field == invoicing::BankField::Smetka ? eSmetka_
                                                                            : eName_;
        field->setFocus();
        field->selectAll();
        return;
    }
    // Kept before reload, which replaces accounts_, so the saved account's row can be found again.
    // If no id matches, the row 0 selection made by reload stays.
    const qint64 id = edited_.id;
    reload();
    for (int i = 0; i < accounts_.size(); ++i) {
        if (accounts_.at(i).id == id)
            grid_->selectRow(i);
    }
    setEditing(false);
}

void TfmBank::cancelEdit() {
    setEditing(false);
}

void TfmBank::reject() {
    // Escape or closing the window while the panel is open only closes the panel and keeps the
    // dialog.
    if (editing()) {
        cancelEdit();
        return;
    }
    QDialog::reject();
}
