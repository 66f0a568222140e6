/*
 * A dialog listing the suppliers in a grid, with an edit panel that floats over it. The grid's
 * query carries id as a hidden third column, which currentSupplierId reads to load a supplier for
 * editing. setEditing switches between the list and the panel: while editing, the panel is
 * centered and raised, and the list and its buttons are disabled until a save or cancel. A save
 * goes through warehouse::saveSupplier and reloads the grid with the saved supplier selected.
 */
#include "warehouse/suppliers_window.h"

#include "shell/help_pages.h"
#include "shell/help_window.h"
#include "store/database.h"
#include "store/list_query.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"
#include "ui/row_list.h"
#include "warehouse/name_register_window.h"
#include "warehouse/suppliers.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>

TsrDost::TsrDost(store::Database& db, QWidget* parent) : QDialog(parent), db_(db) {
    setObjectName(QStringLiteral("TsrDost"));
    setWindowTitle(QStringLiteral("Доставчици"));
    model_ = new QSqlQueryModel(this);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("dxDBGrid1"));
    grid_->setModel(model_);
    ui::prepareRowList(grid_);
    grid_->horizontalHeader()->setStretchLastSection(true);
    connect(grid_, &QTableView::doubleClicked, this, &TsrDost::editSupplier);

    btnIns_ = ui::namedButton(this, "btnIns", QStringLiteral("Нов"));
    btnEdit_ = ui::namedButton(this, "btnEdit", QStringLiteral("Редакция"));
    auto* button1 = ui::namedButton(this, "Button1", QStringLiteral("Типове части"));
    btnExit_ = ui::namedButton(this, "btnExit", QStringLiteral("Изход"));
    connect(btnIns_, &QPushButton::clicked, this, &TsrDost::newSupplier);
    connect(btnEdit_, &QPushButton::clicked, this, &TsrDost::editSupplier);
    // The part types open as a separate modal dialog, and the list is not reloaded afterwards.
    connect(button1, &QPushButton::clicked, this, [this] {
        TsrType types(db_, this);
        types.exec();
    });
    connect(btnExit_, &QPushButton::clicked, this, &TsrDost::reject);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnIns_, btnEdit_, button1})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btnExit_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(grid_);

    // The panel is in no layout. It floats over the grid, and setEditing places it.
    panel_ = new QFrame(this);
    panel_->setObjectName(QStringLiteral("pEdit"));
    panel_->setFrameShape(QFrame::Panel);
    panel_->setFrameShadow(QFrame::Raised);
    panel_->setAutoFillBackground(true);
    lbName_ = new QLabel(panel_);
    lbName_->setObjectName(QStringLiteral("lbName"));
    dbPart_ = new QLineEdit(panel_);
    dbPart_->setObjectName(QStringLiteral("dbPart"));
    dbOpis_ = new QPlainTextEdit(panel_);
    dbOpis_->setObjectName(QStringLiteral("dbOpis"));
    dbOpis_->setFixedHeight(80);
    chkGarant_ = new QCheckBox(QStringLiteral("Дава гаранция (гарант)"), panel_);
    chkGarant_->setObjectName(QStringLiteral("chkGarant"));
    btnRec_ = ui::namedButton(panel_, "btnRec", QStringLiteral("Запис"));
    btnCancel_ = ui::namedButton(panel_, "btnCancel", QStringLiteral("Отказ"));
    connect(dbPart_, &QLineEdit::returnPressed, this, &TsrDost::saveSupplier);
    connect(btnRec_, &QPushButton::clicked, this, &TsrDost::saveSupplier);
    connect(btnCancel_, &QPushButton::clicked, this, &TsrDost::cancelEdit);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Име:"), dbPart_);
    form->addRow(QStringLiteral("Информация:"), dbOpis_);
    form->addRow(QString(), chkGarant_);
    auto* panelButtons = new QHBoxLayout;
    panelButtons->addStretch();
    panelButtons->addWidget(btnRec_);
    panelButtons->addWidget(btnCancel_);
    auto* panelLayout = new QVBoxLayout(panel_);
    panelLayout->addWidget(lbName_);
    panelLayout->addLayout(form);
    panelLayout->addLayout(panelButtons);
    panel_->setFixedWidth(420);
    panel_->adjustSize();

    auto* help = new QAction(this);
    help->setObjectName(QStringLiteral("Action1"));
    help->setShortcut(QKeySequence::HelpContents);
    // The platform's help key opens the suppliers' help page.
    connect(help, &QAction::triggered, this,
            [this] { shell::HelpWindow::showTopic(this, shell::kHelpSuppliers); });
    addAction(help);

    resize(640, 460);
    // reload fills the grid before setEditing, which enables btnEdit only when there are rows.
    reload();
    setEditing(false);
}

void TsrDost::reload(std::optional<qint64> focusId) {
    try {
        ui::showRows(*model_,
                     store::listQuery(db_, QStringLiteral("SELECT Name, Info, id FROM delivers "
                                                          "ORDER BY Name, id")),
                     {QStringLiteral("Име"), QStringLiteral("Информация")});
    } catch (const store::DbError& e) {
        // On DbError the grid is emptied and the error shown, and the window still opens.
        model_->clear();
        ui::error(this, e.message());
    }
    // The id column stays in the model for currentSupplierId and selectRowWithId, but is not
    // shown.
    grid_->setColumnHidden(2, true);
    // After a save the saved supplier is selected; otherwise the first row is, if there is one.
    if (focusId)
        ui::selectRowWithId(grid_, 2, *focusId);
    else if (model_->rowCount() > 0)
        grid_->selectRow(0);
}

std::optional<qint64> TsrDost::currentSupplierId() const {
    const QModelIndex current = grid_->currentIndex();
    if (!current.isValid())
        return std::nullopt;
    // Reads column 2 of the current row, which holds the id, whichever column the cursor is in.
    return model_->index(current.row(), 2).data().toLongLong();
}

void TsrDost::setEditing(bool editing) {
    editing_ = editing;
    dbPart_->setEnabled(editing);
    dbOpis_->setEnabled(editing);
    chkGarant_->setEnabled(editing);
    btnRec_->setEnabled(editing);
    btnCancel_->setEnabled(editing);
    btnIns_->setEnabled(!editing);
    // Edit needs a row to act on.
    btnEdit_->setEnabled(!editing && model_->rowCount() > 0);
    btnExit_->setEnabled(!editing);
    // With the grid and the list buttons disabled, only one supplier is edited at a time.
    grid_->setEnabled(!editing);
    if (editing) {
        // The panel is centered on the dialog's size at this moment; a later resize does not move
        // it.
        panel_->move((width() - panel_->width()) / 2, (height() - panel_->height()) / 2);
        panel_->show();
        panel_->raise();
        dbPart_->setFocus();
        dbPart_->selectAll();
    } else {
        panel_->hide();
        btnIns_->setFocus();
    }
}

void TsrDost::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // setEditing runs again now that the widgets are visible, so focus lands on dbPart_ or
    // btnIns_.
    setEditing(editing_);
}

void TsrDost::newSupplier() {
    // An id of 0 makes saveSupplier insert a new row.
    editedId_ = 0;
    lbName_->clear();
    dbPart_->clear();
    dbOpis_->clear();
    chkGarant_->setChecked(false);
    setEditing(true);
}

void TsrDost::editSupplier() {
    // The supplier is read again from the table. If its row is gone, nothing happens.
    const auto id = currentSupplierId();
    const auto supplier = id ? warehouse::loadSupplier(db_, *id) : std::nullopt;
    if (!supplier)
        return;
    editedId_ = supplier->id;
    lbName_->setText(supplier->name);
    dbPart_->setText(supplier->name);
    dbOpis_->setPlainText(supplier->info);
    chkGarant_->setChecked(supplier->garant);
    setEditing(true);
}

void TsrDost::saveSupplier() {
    // Both dbPart_'s Enter and the save button reach here; outside an edit nothing is saved.
    if (!editing_)
        return;
    btnRec_->setFocus();
    warehouse::Supplier supplier{editedId_, dbPart_->text(), dbOpis_->toPlainText(),
                                 chkGarant_->isChecked()};
    // The field shows the trimmed name, which is the name saveSupplier keeps.
    dbPart_->setText(supplier.name.trimmed());
    // An empty name only returns focus to the field, with no message.
    if (supplier.name.trimmed().isEmpty()) {
        dbPart_->setFocus();
        dbPart_->selectAll();
        return;
    }
    bool saved = false;
    try {
        saved = warehouse::saveSupplier(db_, supplier);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    // The name is not empty here, so false means another supplier already has it.
    if (!saved) {
        ui::error(this, QStringLiteral("Такъв доставчик вече е въведен!"));
        dbPart_->setFocus();
        dbPart_->selectAll();
        return;
    }
    // reload runs before the edit ends, so setEditing sees the new row count.
    reload(supplier.id);
    setEditing(false);
}

void TsrDost::cancelEdit() {
    setEditing(false);
}

void TsrDost::reject() {
    // Escape also ends up here. While the panel is open it is ignored, so an edit ends only with a
    // save or a cancel.
    if (editing_)
        return;
    QDialog::reject();
}
