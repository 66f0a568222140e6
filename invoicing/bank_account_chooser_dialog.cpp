/*
 * A dialog for picking one of the company's bank accounts. The grid is filled from
 * invoicing::bankAccounts, and accounts_ keeps the same list in the same order, so a grid row
 * number indexes it directly. Choosing with the button or a double click stores the account in
 * chosen_ and accepts. The register button opens the bank-account window modally and then reloads,
 * so accounts added there can be chosen at once.
 */
#include "invoicing/bank_account_chooser_dialog.h"

#include "invoicing/bank_accounts_window.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"
#include "ui/row_list.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

TfmIzbSmetka::TfmIzbSmetka(store::Database& db, QWidget* parent) : QDialog(parent), db_(db) {
    setObjectName(QStringLiteral("TfmIzbSmetka"));
    setWindowTitle(QStringLiteral("Избор на банкова сметка"));
    model_ = new QStandardItemModel(this);
    grid_ = ui::rowList(this, "Grid", model_);
    auto* btnRec = ui::namedButton(this, "btnRec", QStringLiteral("Избор"));
    auto* btnNew = ui::namedPlainButton(this, "btnNew", QStringLiteral("Банкови сметки..."));
    auto* btnCancel = ui::namedPlainButton(this, "btnCancel", QStringLiteral("Отказ"));
    connect(btnRec, &QPushButton::clicked, this, &TfmIzbSmetka::take);
    connect(btnNew, &QPushButton::clicked, this, &TfmIzbSmetka::openRegister);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid_, &QTableView::doubleClicked, this, &TfmIzbSmetka::take);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnNew);
    buttons->addStretch();
    buttons->addWidget(btnRec);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);
    resize(620, 300);
    reload();
}

void TfmIzbSmetka::reload() {
    accounts_ = invoicing::bankAccounts(db_);
    // clear() also removes the header labels, so they are set again after the rows on every
    // reload.
    model_->clear();
    for (const auto& a : accounts_)
        model_->appendRow({ui::valueCell(a.name), ui::valueCell(a.kod), ui::valueCell(a.smetka),
                           ui::valueCell(a.ddsSmetka)});
    model_->setHorizontalHeaderLabels({QStringLiteral("Банка"), QStringLiteral("Банков код"),
                                       QStringLiteral("Сметка"), QStringLiteral("Сметка за ДДС")});
    grid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // The first account is preselected so the choose button works without a click on the grid.
    if (!accounts_.isEmpty())
        grid_->selectRow(0);
}

void TfmIzbSmetka::take() {
    const int row = grid_->currentIndex().row();
    // With no valid current row, as in an empty list, a hint points to the register and the dialog
    // stays open.
    if (row < 0 || row >= accounts_.size()) {
        ui::message(this, ui::captionMessage(),
                    QStringLiteral("Няма въведени банкови сметки. Въведете сметката на фирмата "
                                   "от „Банкови сметки...“."),
                    ui::MessageIcon::Warning);
        return;
    }
    chosen_ = accounts_.at(row);
    accept();
}

// The reload runs after the register closes, whatever the user did there, so the list always
// reflects the stored accounts.
void TfmIzbSmetka::openRegister() {
    TfmBank banks(db_, this);
    ui::runModal(banks);
    reload();
}
