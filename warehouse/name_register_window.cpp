/*
 * Lists the names of one name list in a grid and lets the user add or rename one in a panel laid
 * over the grid. The constructor builds the grid and the hidden panel, loads the rows and opens
 * the panel for a new entry at once. showPanel records the edited id (0 for a new entry) and
 * disables the grid and buttons. saveEntry passes the trimmed name to saveName, then hides the
 * panel and reloads with the saved row current. reject sends Escape and close to the panel first,
 * so the dialog itself closes only when no edit is open.
 */
#include "warehouse/name_register_window.h"

#include "shell/help_window.h"
#include "store/database.h"
#include "store/list_query.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"
#include "ui/row_list.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>

namespace warehouse {

namespace {} // namespace

NameRegisterWindow::NameRegisterWindow(store::Database& db, const NameList& list,
                                       const QString& title, const QString& nameLabel,
                                       QWidget* parent)
    : QDialog(parent), db_(db), list_(list) {
    setWindowTitle(title);
    model_ = new QSqlQueryModel(this);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("dxDBGrid1"));
    grid_->setModel(model_);
    ui::prepareRowList(grid_);
    grid_->horizontalHeader()->setStretchLastSection(true);
    // A double-click edits the row under the current index, because editEntry reads the id through
    // currentId.
    connect(grid_, &QTableView::doubleClicked, this, &NameRegisterWindow::editEntry);

    btnIns_ = ui::namedButton(this, "btnIns", QStringLiteral("Нов"));
    btnEdit_ = ui::namedButton(this, "btnEdit", QStringLiteral("Редакция"));
    btnExit_ = ui::namedButton(this, "btnExit", QStringLiteral("Изход"));
    connect(btnIns_, &QPushButton::clicked, this, &NameRegisterWindow::newEntry);
    connect(btnEdit_, &QPushButton::clicked, this, &NameRegisterWindow::editEntry);
    connect(btnExit_, &QPushButton::clicked, this, &NameRegisterWindow::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnIns_);
    buttons->addWidget(btnEdit_);
    buttons->addStretch();
    buttons->addWidget(btnExit_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    layout->addLayout(buttons);

    panel_ = new QFrame(this);
    panel_->setObjectName(QStringLiteral("pEdit"));
    panel_->setFrameShape(QFrame::Panel);
    panel_->setFrameShadow(QFrame::Raised);
    panel_->setAutoFillBackground(true);
    dbType_ = new QLineEdit(panel_);
    dbType_->setObjectName(QStringLiteral("dbType"));
    // Only the makers' field gets a length limit; the types' field is left unlimited here.
    if (QString::fromLatin1(list.table) == QLatin1String(kPartMakers.table))
        dbType_->setMaxLength(20); // the column's width
    btnRec_ = ui::namedButton(panel_, "btnRec", QStringLiteral("Запис"));
    auto* btnCancel = ui::namedButton(panel_, "btnCancel", QStringLiteral("Отказ"));
    connect(btnRec_, &QPushButton::clicked, this, &NameRegisterWindow::saveEntry);
    connect(btnCancel, &QPushButton::clicked, this, &NameRegisterWindow::cancelEdit);
    connect(dbType_, &QLineEdit::returnPressed, this, &NameRegisterWindow::saveEntry);
    auto* panelLayout = new QVBoxLayout(panel_);
    panelLayout->addWidget(new QLabel(nameLabel, panel_));
    panelLayout->addWidget(dbType_);
    auto* panelButtons = new QHBoxLayout;
    panelButtons->addStretch();
    panelButtons->addWidget(btnRec_);
    panelButtons->addWidget(btnCancel);
    panelLayout->addLayout(panelButtons);
    // The panel is a plain child frame, not part of the layout, so it floats over the grid; its
    // fixed width lets showPanel centre it.
    panel_->setFixedWidth(320);
    panel_->adjustSize();
    panel_->hide();

    // Types and makers belong to the parts nomenclature and share its help.
    shell::addHelpAction(this, "Action1", QStringLiteral("Номенклатура"));
    resize(420, 440);
    // Rows are loaded before newEntry, so the window opens with the entry panel already over a
    // filled grid, centred for the 420 by 440 size set above.
    reload();
    newEntry();
}

// The query puts the name in column 0 and the id in column 1. On a database error the model is
// cleared and the message shown, leaving an empty grid with Edit disabled.
void NameRegisterWindow::reload(std::optional<qint64> focusId) {
    try {
        // The table and column names are the program's own, never typed text.
        ui::showRows(*model_,
                     store::listQuery(db_, QStringLiteral("SELECT %1, id FROM %2 ORDER BY %1, id")
                                               .arg(QString::fromLatin1(list_.column),
                                                    QString::fromLatin1(list_.table))),
                     {windowTitle()});
    } catch (const store::DbError& e) {
        model_->clear();
        ui::error(this, e.message());
    }
    // Column 1 holds the id, which currentId and selectRowWithId read but the user does not see.
    grid_->setColumnHidden(1, true);
    // A saved entry becomes the selected row; otherwise the first row is selected when there is
    // one.
    if (focusId)
        ui::selectRowWithId(grid_, 1, *focusId);
    else if (model_->rowCount() > 0)
        grid_->selectRow(0);
    btnEdit_->setEnabled(model_->rowCount() > 0);
}

// Reads the hidden id column of the current row; with no current index, the result is none.
std::optional<qint64> NameRegisterWindow::currentId() const {
    const QModelIndex current = grid_->currentIndex();
    if (!current.isValid())
        return std::nullopt;
    return model_->index(current.row(), 1).data().toLongLong();
}

void NameRegisterWindow::setCurrentEntry(std::optional<qint64> id) {
    if (id && ui::selectRowWithId(grid_, 1, *id))
        return;
    // Both selection and current index are cleared, so an unknown or absent id leaves currentId
    // returning none rather than a stale row.
    grid_->clearSelection();
    grid_->setCurrentIndex(QModelIndex());
}

void NameRegisterWindow::showPanel(qint64 id, const QString& name) {
    editing_ = true;
    // An id of 0 makes saveName insert; shownName_ lets reject tell typed text from the opening
    // name.
    editedId_ = id;
    shownName_ = name;
    dbType_->setText(name);
    // Centred over the window: with a 420-wide window and the 320-wide panel, x is (420 - 320) / 2
    // = 50.
    panel_->move((width() - panel_->width()) / 2, (height() - panel_->height()) / 2);
    panel_->show();
    panel_->raise();
    // Everything except the panel is disabled so nothing else takes input until hidePanel enables
    // it again.
    for (QWidget* w : {static_cast<QWidget*>(grid_), static_cast<QWidget*>(btnIns_),
                       static_cast<QWidget*>(btnEdit_), static_cast<QWidget*>(btnExit_)})
        w->setEnabled(false);
    dbType_->setFocus();
    dbType_->selectAll();
}

void NameRegisterWindow::hidePanel() {
    editing_ = false;
    panel_->hide();
    grid_->setEnabled(true);
    btnIns_->setEnabled(true);
    btnExit_->setEnabled(true);
    // Edit is enabled again only when there is a row to edit, as in reload.
    btnEdit_->setEnabled(model_->rowCount() > 0);
    btnIns_->setFocus();
}

void NameRegisterWindow::newEntry() {
    // Id 0 with an empty name starts an insert.
    showPanel(0, {});
}

void NameRegisterWindow::editEntry() {
    // With no current row, Edit does nothing.
    const auto id = currentId();
    if (!id)
        return;
    // The name is read again from the database rather than taken from the grid.
    showPanel(*id, nameOf(db_, list_, *id));
}

void NameRegisterWindow::saveEntry() {
    // returnPressed can still reach this slot, so it does nothing while no panel is open.
    if (!editing_)
        return;
    const QString name = dbType_->text().trimmed();
    // The trimmed text is written back so the field shows exactly the name that is checked and
    // saved.
    dbType_->setText(name);
    if (name.isEmpty()) {
        dbType_->setFocus();
        return;
    }
    std::optional<qint64> saved;
    try {
        // saveName returns none when another row already has this name; a database error is shown
        // and the panel stays open.
        saved = saveName(db_, list_, editedId_, name);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    if (!saved) {
        ui::error(this, QStringLiteral("Такъв вид вече е въведен!"));
        dbType_->setFocus();
        dbType_->selectAll();
        return;
    }
    hidePanel();
    // The saved row becomes current, so it is the entry the calling window takes once the dialog
    // closes.
    reload(*saved);
}

void NameRegisterWindow::cancelEdit() {
    hidePanel();
}

void NameRegisterWindow::reject() {
    // Escape and the window's close first close an open panel, asking before typed text is lost.
    if (editing_) {
        const QString typed = dbType_->text().trimmed();
        // An empty field or the unchanged opening name closes the panel at once; other text closes
        // it only if confirmDiscard agrees, otherwise focus goes back to the field.
        if (typed.isEmpty() || typed == shownName_ || ui::confirmDiscard(this))
            cancelEdit();
        else
            dbType_->setFocus();
        return;
    }
    // Only with no panel open does the dialog itself close.
    QDialog::reject();
}

} // namespace warehouse

TsrType::TsrType(store::Database& db, QWidget* parent)
    : NameRegisterWindow(db, warehouse::kPartTypes, QStringLiteral("Типове части"),
                         QStringLiteral("Тип:"), parent) {
    setObjectName(QStringLiteral("TsrType"));
}

TsrPartMarka::TsrPartMarka(store::Database& db, QWidget* parent)
    : NameRegisterWindow(db, warehouse::kPartMakers, QStringLiteral("Марки (производители) части"),
                         QStringLiteral("Марка:"), parent) {
    setObjectName(QStringLiteral("TsrPartMarka"));
}
