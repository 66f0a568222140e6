/*
 * Lets the user pick one in-stock part and a quantity for an order, and keeps the pick in choice_
 * when the dialog is accepted. A PartsList shows the stock as a flat grid. An optional tree copies
 * the grid's visible columns, grouped by the type column, and each leaf remembers its grid row, so
 * moving in the tree selects the same part in the grid, where the chosen part id is read. Choosing
 * opens the pAmnt_ panel over the disabled list to pick a serial number or a count. Confirm checks
 * the stock in the database again before accepting; if the units are gone it closes the panel and
 * reloads the list.
 */
#include "orders/order_parts_dialog.h"

#include "store/database.h"
#include "ui/message_box.h"
#include "ui/row_list.h"
#include "warehouse/part_catalogue.h"
#include "warehouse/parts_list_panel.h"
#include "warehouse/stock.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Where a row of the groups came from in the plain list; group rows have none.
constexpr int kListRowRole = Qt::UserRole + 1;

// Shown when confirm finds that the chosen units are no longer in stock.
void notInStock(QWidget* parent) {
    ui::message(parent, ui::captionMessage(),
                QStringLiteral("Артикулът не е намерен в наличността!"), ui::MessageIcon::Warning);
}

// Finds a column by its header text, not by its position, and returns the first match or -1 when
// no header matches.
int columnTitled(const QAbstractItemModel& model, const QString& title) {
    for (int c = 0; c < model.columnCount(); ++c) {
        if (model.headerData(c, Qt::Horizontal).toString() == title)
            return c;
    }
    return -1;
}

QAction* menuItem(QMenu* menu, const char* name, const QString& text) {
    QAction* a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// The group of a focused part is its type's group; a group stands for itself.
QModelIndex focusedGroup(const QTreeView& view) {
    // Moves to column 0 so that a group row focused on another column gives the same index as its
    // first cell. A leaf is replaced by its parent, and a top-level row is already a group.
    QModelIndex index = view.currentIndex().siblingAtColumn(0);
    if (index.isValid() && index.parent().isValid())
        index = index.parent();
    return index;
}

// Collapses every descendant before the index itself, so nothing below the group stays expanded
// when it is opened again; collapse on the view alone closes only the one index.
void collapseRecursively(QTreeView* view, const QModelIndex& index) {
    const QAbstractItemModel* model = index.model();
    for (int row = 0; row < model->rowCount(index); ++row)
        collapseRecursively(view, model->index(row, 0, index));
    view->collapse(index);
}

} // namespace

// Builds the stock list, with search limited to stock and with price columns, and the hidden group
// tree over its own item model. Then come the toolbar and the context menu shared by both views,
// the buttons and the hidden amount panel. Both views use this dialog as their event filter, so
// Enter can choose.
TfrmPorParts::TfrmPorParts(store::Database& db, QWidget* parent) : QDialog(parent), db_(db) {
    setObjectName(QStringLiteral("TfrmPorParts"));
    setWindowTitle(QStringLiteral("Резервни части в наличност"));
    resize(900, 520);
    warehouse::PartsList::Options options;
    options.searchInStockOnly = true;
    options.emptySearchLoadsStock = true;
    options.priceColumns = true;
    list_ = new warehouse::PartsList(db_, options, this);
    connect(list_, &warehouse::PartsList::partActivated, this, &TfrmPorParts::choose);
    list_->grid()->installEventFilter(this);
    groupRows_ = new QStandardItemModel(this);
    groups_ = new QTreeView(this);
    groups_->setObjectName(QStringLiteral("gridGroups"));
    groups_->setModel(groupRows_);
    ui::prepareRowList(groups_);
    groups_->setAlternatingRowColors(true);
    groups_->installEventFilter(this);
    // The tree starts hidden. isGrouped reads this visibility, so the dialog opens on the flat
    // list.
    groups_->hide();
    // Moving in the tree selects the matching grid row, because choose reads the part from the
    // grid.
    connect(groups_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmPorParts::groupRowFocused);
    connect(groups_, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        // Double-clicking a group row does nothing; only leaves, which have a parent, choose a
        // part.
        if (index.parent().isValid())
            choose();
    });
    // The groups follow every new list (a search, a reload after a refusal).
    connect(
        list_->grid()->model(), &QAbstractItemModel::modelReset, this,
        [this] {
            // Queued, so the rebuild runs from the event loop after the reset signal has returned,
            // not while the model is still sending it.
            if (isGrouped())
                rebuildGroups();
        },
        Qt::QueuedConnection);
    connect(list_, &warehouse::PartsList::searchingChanged, this, [this](bool searching) {
        // The tree can't be used while the search is shown. When the search closes in grouped
        // mode, focus goes back to the tree.
        groups_->setEnabled(!searching);
        if (!searching && isGrouped())
            groups_->setFocus();
    });

    auto* bar = new QToolBar(this);
    auto* mnSearch = bar->addAction(QStringLiteral("Търсене"));
    mnSearch->setObjectName(QStringLiteral("mnSearch"));
    connect(mnSearch, &QAction::triggered, this,
            [this] { list_->isSearching() ? list_->hideSearch() : list_->showSearch(); });
    auto* fit = bar->addAction(QStringLiteral("Ширина на колоните"));
    // Fits the grid's columns, and also each tree column to its contents.
    connect(fit, &QAction::triggered, this, [this] {
        ui::fitColumns(list_->grid());
        for (int c = 0; c < groupRows_->columnCount(); ++c)
            groups_->resizeColumnToContents(c);
    });
    auto* info = bar->addAction(QStringLiteral("Описание"));
    info->setObjectName(QStringLiteral("mnInfo"));
    connect(info, &QAction::triggered, this, [this] {
        // The tree copies only the grid's visible columns, so a grouped view is rebuilt after the
        // description is toggled.
        list_->setDescriptionVisible(!list_->descriptionVisible());
        if (isGrouped())
            rebuildGroups();
    });
    mnGroups_ = bar->addAction(QStringLiteral("Групи по тип"));
    mnGroups_->setObjectName(QStringLiteral("mnGroups"));
    mnGroups_->setCheckable(true);
    // setGrouped also sets the check itself with signals blocked, so its own calls don't loop back
    // through this connection.
    connect(mnGroups_, &QAction::toggled, this, &TfrmPorParts::setGrouped);
    // One popup serves both views. It opens at the clicked point, mapped from the view's viewport
    // to the screen.
    QMenu* popup = buildPopup();
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(list_->grid()),
                                    static_cast<QAbstractItemView*>(groups_)}) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this, [view, popup](const QPoint& at) {
            popup->popup(view->viewport()->mapToGlobal(at));
        });
    }

    auto* btnChoose = new QPushButton(QStringLiteral("Избор"), this);
    btnChoose->setObjectName(QStringLiteral("btnChoose"));
    auto* btnExit = new QPushButton(QStringLiteral("Изход"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    connect(btnChoose, &QPushButton::clicked, this, &TfrmPorParts::choose);
    // Exit goes through the reject override, which refuses to close while the amount panel is
    // open.
    connect(btnExit, &QPushButton::clicked, this, &TfrmPorParts::reject);

    // The amount panel is a raised child frame of the dialog, not a separate window; choose
    // centres it and raises it above the list.
    pAmnt_ = new QFrame(this);
    pAmnt_->setObjectName(QStringLiteral("pAmnt"));
    pAmnt_->setFrameShape(QFrame::Panel);
    pAmnt_->setFrameShadow(QFrame::Raised);
    pAmnt_->setAutoFillBackground(true);
    partName_ = new QLabel(pAmnt_);
    listSN_ = new QComboBox(pAmnt_);
    listSN_->setObjectName(QStringLiteral("listSN"));
    eAmnt_ = new QLineEdit(pAmnt_);
    eAmnt_->setObjectName(QStringLiteral("eAmnt"));
    // Only digits are accepted, so the text is either empty or a non-negative number; confirm
    // handles the empty and zero cases itself.
    eAmnt_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), eAmnt_));
    auto* btnRec = new QPushButton(QStringLiteral("OK"), pAmnt_);
    btnRec->setObjectName(QStringLiteral("btnRec"));
    auto* btnCancel = new QPushButton(QStringLiteral("Отказ"), pAmnt_);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* form = new QFormLayout(pAmnt_);
    form->addRow(partName_);
    form->addRow(QStringLiteral("Сериен №:"), listSN_);
    form->addRow(QStringLiteral("Количество:"), eAmnt_);
    auto* row = new QHBoxLayout;
    row->addWidget(btnRec);
    row->addWidget(btnCancel);
    form->addRow(row);
    connect(btnRec, &QPushButton::clicked, this, &TfrmPorParts::confirm);
    connect(eAmnt_, &QLineEdit::returnPressed, this, &TfrmPorParts::confirm);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmPorParts::cancelAmount);
    // The picked serial decides whether the count is fixed at one or can be edited.
    connect(listSN_, &QComboBox::currentIndexChanged, this, &TfrmPorParts::serialPicked);
    pAmnt_->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(bar);
    // Both views sit in the same box layout with stretch 1; setGrouped shows one of them and
    // changes the list's stretch.
    layout->addWidget(list_, 1);
    layout->addWidget(groups_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnChoose);
    buttons->addWidget(btnExit);
    layout->addLayout(buttons);
}

// Each showing starts fresh: no earlier choice, no open amount panel, no search, and the stock is
// loaded again. A database error is shown and the dialog stays open.
void TfrmPorParts::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    choice_.reset();
    pAmnt_->hide();
    list_->hideSearch();
    try {
        list_->loadBroad(true);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
}

// The group entries switch to grouped mode first, so they also work from the flat list.
QMenu* TfrmPorParts::buildPopup() {
    auto* popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("PopupMenu1"));
    connect(menuItem(popup, "mnChoose", QStringLiteral("Избор")), &QAction::triggered, this,
            &TfrmPorParts::choose);
    popup->addSeparator();
    connect(menuItem(popup, "N1", QStringLiteral("Разгъни групата")), &QAction::triggered, this,
            &TfrmPorParts::expandFocusedGroup);
    connect(menuItem(popup, "N2", QStringLiteral("Свий групата")), &QAction::triggered, this,
            &TfrmPorParts::collapseFocusedGroup);
    popup->addSeparator();
    connect(menuItem(popup, "N4", QStringLiteral("Разгъни всички")), &QAction::triggered, this,
            &TfrmPorParts::expandAllGroups);
    connect(menuItem(popup, "N5", QStringLiteral("Свий всички")), &QAction::triggered, this,
            &TfrmPorParts::collapseAllGroups);
    return popup;
}

// Enter is always consumed in both views. In the tree it chooses only on a leaf, since a group row
// has no parent. All other events go to the base filter.
bool TfrmPorParts::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the list chooses, as a double click does.
    if ((watched == list_->grid() || watched == groups_) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == list_->grid() || groups_->currentIndex().parent().isValid())
                choose();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TfrmPorParts::isGrouped() const {
    // isHidden, unlike isVisible, doesn't depend on the dialog itself being shown, so the answer
    // holds before the first show.
    return !groups_->isHidden();
}

void TfrmPorParts::setGrouped(bool grouped) {
    // Returns when the mode already matches, so repeated group menu entries don't rebuild the tree
    // each time.
    if (grouped == isGrouped())
        return;
    {
        // Blocked so that setting the check doesn't fire toggled and enter this method again.
        const QSignalBlocker quiet(mnGroups_);
        mnGroups_->setChecked(grouped);
    }
    // Only the grid inside the list is hidden, so the rest of the list widget stays on screen
    // above the tree.
    list_->grid()->setVisible(!grouped);
    groups_->setVisible(grouped);
    // With the grid hidden the list gets no stretch, which leaves the space to the tree.
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->setStretchFactor(list_, grouped ? 0 : 1);
    if (grouped) {
        rebuildGroups();
        groups_->setFocus();
    } else {
        list_->grid()->setFocus();
    }
}

// Rebuilds the tree from the grid's model. Visible columns are copied in grid order. Rows are
// grouped by the value in the column headed "Тип", with groups in the order their types first
// appear, and each leaf's first cell stores its grid row. For example, grid rows of types A, B, A
// give group A with rows 0 and 2, then group B with row 1. Without that column, every row falls
// into one group with an empty type.
void TfrmPorParts::rebuildGroups() {
    QTableView* grid = list_->grid();
    QAbstractItemModel* rows = grid->model();
    // Called before rowCount is read, so the grouping covers the rows it brings in.
    ui::fetchAllRows(*rows);
    // Remembered so that the same part stays focused in the new tree.
    const int keepRow = grid->currentIndex().row();
    // Selection signals stay blocked for the rest of the method, so clearing and refilling doesn't
    // move the grid's selection. That is why groupRowFocused is called directly at the end.
    const QSignalBlocker quiet(groups_->selectionModel());
    groupRows_->clear();
    QList<int> columns;
    QStringList headers;
    for (int c = 0; c < rows->columnCount(); ++c) {
        if (!grid->isColumnHidden(c)) {
            columns << c;
            headers << rows->headerData(c, Qt::Horizontal).toString();
        }
    }
    groupRows_->setColumnCount(int(columns.size()));
    groupRows_->setHorizontalHeaderLabels(headers);
    const int typeColumn = columnTitled(*rows, QStringLiteral("Тип"));
    QHash<QString, QStandardItem*> groupOf;
    std::optional<QModelIndex> focus;
    for (int row = 0; row < rows->rowCount(); ++row) {
        const QString type =
            typeColumn < 0 ? QString() : rows->index(row, typeColumn).data().toString();
        // The reference into the hash lets a new type be inserted as null and filled in place, so
        // each type gets exactly one group row.
        QStandardItem*& group = groupOf[type];
        if (!group) {
            // An empty type is shown under a placeholder caption, but its key in the hash stays
            // the empty string.
            group = new QStandardItem(type.isEmpty() ? QStringLiteral("(без тип)") : type);
            QFont bold = group->font();
            bold.setBold(true);
            group->setFont(bold);
            // Group rows get empty items in the other columns, so every tree row spans all the
            // columns.
            QList<QStandardItem*> groupRow{group};
            for (int c = 1; c < columns.size(); ++c)
                groupRow << new QStandardItem;
            groupRows_->appendRow(groupRow);
        }
        QList<QStandardItem*> cells;
        for (int c : columns) {
            auto* item = new QStandardItem;
            item->setData(rows->index(row, c).data(Qt::DisplayRole), Qt::DisplayRole);
            cells << item;
        }
        // Only the first cell holds the grid row; groupRowFocused reads it from column 0.
        cells.first()->setData(row, kListRowRole);
        group->appendRow(cells);
        if (row == keepRow)
            focus = cells.first()->index();
    }
    // Every new list opens with all its groups expanded.
    groups_->expandAll();
    for (int c = 0; c < groupRows_->columnCount(); ++c)
        groups_->resizeColumnToContents(c);
    // If the remembered row isn't in the list (for example -1 when the grid had no current row),
    // focus goes to the first part of the first group. An empty list leaves no focus.
    if (!focus && groupRows_->rowCount() > 0 && groupRows_->item(0)->rowCount() > 0)
        focus = groupRows_->item(0)->child(0)->index();
    if (focus) {
        groups_->setCurrentIndex(*focus);
        groupRowFocused(*focus);
    }
}

void TfrmPorParts::groupRowFocused(const QModelIndex& index) {
    // Group rows hold no grid row, so focusing one leaves the grid's selection as it was.
    const QVariant row = index.siblingAtColumn(0).data(kListRowRole);
    if (row.isValid())
        list_->grid()->selectRow(row.toInt());
}

void TfrmPorParts::expandFocusedGroup() {
    // Switches to the tree first, so the entry also works from the flat list. With no focused row,
    // nothing is expanded.
    setGrouped(true);
    const QModelIndex group = focusedGroup(*groups_);
    if (group.isValid())
        groups_->expandRecursively(group);
}

void TfrmPorParts::collapseFocusedGroup() {
    setGrouped(true);
    const QModelIndex group = focusedGroup(*groups_);
    if (!group.isValid())
        return;
    collapseRecursively(groups_, group);
    // Focus is put on the group, so the current row stays on a visible row once its children
    // close.
    groups_->setCurrentIndex(group);
}

void TfrmPorParts::expandAllGroups() {
    setGrouped(true);
    groups_->expandAll();
}

void TfrmPorParts::collapseAllGroups() {
    setGrouped(true);
    // Read before collapsing, so that focus can be put on the group afterwards.
    const QModelIndex group = focusedGroup(*groups_);
    groups_->collapseAll();
    if (group.isValid())
        groups_->setCurrentIndex(group);
}

// Disables both views together, so the chosen row can't change while the amount panel is open.
void TfrmPorParts::setListEnabled(bool enabled) {
    list_->setEnabled(enabled);
    groups_->setEnabled(enabled);
}

// Opens the amount panel for the grid's current part. It returns quietly on a group row, when no
// part is current, when the panel is already open, or when the part can't be loaded. Without
// serials the count is free up to the part's amount. With serials, each serial is a one-unit
// entry, plus one entry for the units without a number when any remain.
void TfrmPorParts::choose() {
    // A group row names no part.
    if (isGrouped() && !groups_->currentIndex().parent().isValid())
        return;
    const auto id = list_->currentPartId();
    if (!id || pAmnt_->isVisible())
        return;
    const auto part = warehouse::loadPart(db_, *id);
    if (!part)
        return;
    chosenPart_ = *id;
    partName_->setText(part->part);
    const QStringList serials = warehouse::serialNumbersOf(db_, *id);
    // Without serials, the part's own amount is the limit. With serials, only the unnumbered units
    // can be taken by count, and these are read from the stock separately.
    plainUnits_ = serials.isEmpty() ? part->amnt : warehouse::plainUnitsInStock(db_, *id);
    {
        // Blocked so that filling the box doesn't call serialPicked for every item; it is called
        // once after the setup.
        const QSignalBlocker quiet(listSN_);
        listSN_->clear();
        for (const QString& serial : serials)
            listSN_->addItem(serial, serial);
        // Units that came without a number are taken by count, next to the numbered ones.
        if (!serials.isEmpty() && plainUnits_ > 0)
            listSN_->addItem(QStringLiteral("(без сериен номер)"));
        // Index -1 leaves the box empty when there are no serials.
        listSN_->setCurrentIndex(serials.isEmpty() ? -1 : 0);
    }
    listSN_->setVisible(!serials.isEmpty());
    // A disabled box marks a part without serials. serialPicked and confirm test isEnabled for
    // this, not visibility.
    listSN_->setEnabled(!serials.isEmpty());
    eAmnt_->setText(QStringLiteral("1"));
    // Sets listedStock_ and the count field for the first entry.
    serialPicked();
    pAmnt_->adjustSize();
    // Centres the panel over the dialog. As a child widget, it is moved within the dialog's own
    // coordinates.
    pAmnt_->move(rect().center() - pAmnt_->rect().center());
    pAmnt_->show();
    pAmnt_->raise();
    setListEnabled(false);
    (serials.isEmpty() ? static_cast<QWidget*>(eAmnt_) : listSN_)->setFocus();
}

// For example, with serials A and B plus 3 unnumbered units, picking A gives a limit of 1 and a
// fixed count of 1, while picking the unnumbered entry gives a limit of 3 and an editable count.
void TfrmPorParts::serialPicked() {
    // A numbered unit is one unit; the others are counted up to the units without a number.
    const bool numbered = listSN_->isEnabled() && !listSN_->currentData().isNull();
    listedStock_ = numbered ? 1 : plainUnits_;
    if (numbered)
        eAmnt_->setText(QStringLiteral("1"));
    eAmnt_->setEnabled(!numbered);
}

// Checks the count against listedStock_ and then against the database; only then does it store the
// choice and accept.
void TfrmPorParts::confirm() {
    if (!pAmnt_->isVisible() || !chosenPart_)
        return;
    if (eAmnt_->text().isEmpty()) {
        eAmnt_->setFocus();
        return;
    }
    // toInt gives 0 for a digit string too large for int, which is then handled like a typed zero.
    const int quantity = eAmnt_->text().toInt();
    if (quantity == 0) {
        eAmnt_->clear();
        eAmnt_->setFocus();
        return;
    }
    // For example, with 3 unnumbered units, typing 5 is refused here and the field is cleared for
    // a new entry.
    if (quantity > listedStock_) {
        ui::message(this, ui::captionMessage(),
                    QStringLiteral("Не може да въведете по-голямо количество от наличното!"),
                    ui::MessageIcon::Warning);
        eAmnt_->clear();
        eAmnt_->setFocus();
        return;
    }
    // Another workstation may have taken the units since the list was read.
    const QString serial = listSN_->isEnabled() ? listSN_->currentData().toString() : QString();
    bool stillThere = false;
    // A stock error leaves stillThere false, so it is handled like a unit that is gone.
    try {
        stillThere = serial.isEmpty()
                         ? warehouse::plainUnitsInStock(db_, *chosenPart_) >= quantity
                         : warehouse::serialNumbersOf(db_, *chosenPart_).contains(serial);
    } catch (const warehouse::StockError&) {
    }
    // Closes the panel and reloads the list, so the user sees the stock as it is now; the dialog
    // stays open.
    if (!stillThere) {
        notInStock(this);
        cancelAmount();
        list_->reload();
        return;
    }
    // choice_ holds the result after accept, and it is cleared again on the next show.
    choice_ = PartChoice{*chosenPart_, quantity, serial};
    pAmnt_->hide();
    setListEnabled(true);
    accept();
}

// Closes the panel without a choice. chosenPart_ keeps its value, but confirm does nothing while
// the panel is hidden.
void TfrmPorParts::cancelAmount() {
    pAmnt_->hide();
    setListEnabled(true);
}

void TfrmPorParts::reject() {
    // This also holds Escape, which QDialog routes through reject, until the panel is closed.
    if (pAmnt_->isVisible())
        return; // the quantity is confirmed or cancelled first
    QDialog::reject();
}
