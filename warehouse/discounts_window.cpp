/*
 * Edits the discount table through a QSqlTableModel on manual submit, one row per maker and type
 * pair with a supplier and a sale percentage. The column delegates write each pick or keystroke
 * straight into the model, so a row turns dirty as soon as it is touched. isEditing() is just the
 * model's dirty state, and updateState() turns that into which buttons work. storeRow() commits
 * any open editor, finds the dirty row, and checks and submits it inside a transaction. Moving the
 * cursor off a dirty row stores it, and quiet_ marks the window's own cursor moves so they store
 * nothing.
 */
#include "warehouse/discounts_window.h"

#include "store/database.h"
#include "store/transaction.h"
#include "ui/message_box.h"
#include "ui/row_list.h"
#include "warehouse/name_register_window.h"
#include "warehouse/part_catalogue.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

using warehouse::DiscountProblem;

namespace {

// Shows a maker's or a type's name for its id and picks one from the list.
class NamePickDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Filled by reloadNames(); each of the two delegates keeps its own copy.
    QList<warehouse::NamedEntry> names;

    // Linear search by id; a null id, or one missing from the list, shows an empty cell.
    QString displayText(const QVariant& value, const QLocale&) const override {
        for (const warehouse::NamedEntry& entry : names) {
            if (!value.isNull() && entry.id == value.toLongLong())
                return entry.name;
        }
        return {};
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        auto* combo = new QComboBox(parent);
        for (const warehouse::NamedEntry& entry : names)
            combo->addItem(entry.name, entry.id);
        // A choice puts the row in edit at once, as typing does.
        auto* self = const_cast<NamePickDelegate*>(this);
        // commitData is emitted on the delegate, which createEditor() only sees as const, hence
        // the cast.
        connect(combo, &QComboBox::currentIndexChanged, self,
                [self, combo] { emit self->commitData(combo); });
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* combo = static_cast<QComboBox*>(editor);
        // Signals are blocked so that putting the model's value into the combo does not commit it
        // back; a null id clears the selection.
        const QSignalBlocker quiet(combo);
        const QVariant id = index.data(Qt::EditRole);
        const int item = id.isNull() ? -1 : combo->findData(id.toLongLong());
        if (combo->currentIndex() != item)
            combo->setCurrentIndex(item);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        auto* combo = static_cast<QComboBox*>(editor);
        // With nothing picked, the field keeps its value, so this editor cannot clear a maker or
        // type.
        if (combo->currentIndex() >= 0)
            model->setData(index, combo->currentData());
    }
};

// A percentage: never negative, so the "-" key does nothing.
class PercentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QString displayText(const QVariant& value, const QLocale& locale) const override {
        // Two decimals in the view's locale: 7.5 shows as 7.50, or 7,50 where the decimal mark is
        // a comma.
        return locale.toString(value.toDouble(), 'f', 2);
    }
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }
    // The value goes to the row at every change; echoing it back would reformat the text
    // under the user's fingers.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* edit = static_cast<QDoubleSpinBox*>(editor);
        const QSignalBlocker quiet(edit);
        const double value = index.data(Qt::EditRole).toDouble();
        if (edit->value() != value)
            edit->setValue(value);
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        auto* edit = new QDoubleSpinBox(parent);
        // Limited to 0 through 100 with two decimals and no arrow buttons.
        edit->setRange(0, 100);
        edit->setDecimals(2);
        edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
        auto* self = const_cast<PercentDelegate*>(this);
        // The delegate filters events on its own editor, which is how eventFilter() below sees the
        // minus key.
        edit->installEventFilter(self);
        // Each change is committed at once, which makes the row dirty while the user is still
        // typing.
        connect(edit, &QDoubleSpinBox::valueChanged, self,
                [self, edit] { emit self->commitData(edit); });
        return edit;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A key press that types a minus is swallowed; every other event goes to the base filter,
        // which still handles Tab, Enter and Escape for the editor.
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->text() == QLatin1String("-"))
            return true;
        return QStyledItemDelegate::eventFilter(watched, event);
    }
};

// A null id and an id of 0 both count as no maker or type in the row checked by checkDiscount.
std::optional<qint64> idIn(const QSqlRecord& record, const QString& field) {
    const QVariant value = record.value(field);
    if (value.isNull() || value.toLongLong() == 0)
        return std::nullopt;
    return value.toLongLong();
}

QPushButton* navButton(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Not auto-default, so a focused navigation button does not become the dialog's default button
    // for Enter.
    b->setAutoDefault(false);
    return b;
}

QAction* action(QToolBar* bar, const char* name, const QString& text) {
    QAction* a = bar->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

} // namespace

TfrmDiscounts::TfrmDiscounts(store::Database& db, QWidget* parent) : QDialog(parent), db_(db) {
    setObjectName(QStringLiteral("TfrmDiscounts"));
    setWindowTitle(QStringLiteral("Отстъпки по марки и типове части"));
    setSizeGripEnabled(true);

    // On manual submit the model keeps each edit until submitAll() or revertAll(). Rows are sorted
    // by id, so a stored new row comes back last, which lets storeRow() keep the cursor on the
    // same row number.
    model_ = new QSqlTableModel(this, db_.connection());
    model_->setTable(db_.dialect().storedName(QStringLiteral("discounts")));
    model_->setEditStrategy(QSqlTableModel::OnManualSubmit);
    model_->setSort(model_->fieldIndex(QStringLiteral("id")), Qt::AscendingOrder);
    makerColumn_ = model_->fieldIndex(QStringLiteral("idMarka"));
    typeColumn_ = model_->fieldIndex(QStringLiteral("idType"));
    const int supplierColumn = model_->fieldIndex(QStringLiteral("discDlvr"));
    const int goodsColumn = model_->fieldIndex(QStringLiteral("discSale"));
    model_->setHeaderData(makerColumn_, Qt::Horizontal, QStringLiteral("Марка"));
    model_->setHeaderData(typeColumn_, Qt::Horizontal, QStringLiteral("Тип"));
    model_->setHeaderData(supplierColumn, Qt::Horizontal, QStringLiteral("Отстъпка доставчик %"));
    model_->setHeaderData(goodsColumn, Qt::Horizontal, QStringLiteral("Отстъпка продажба %"));

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("grid"));
    grid_->setModel(model_);
    // reloadNames() casts these two delegates back to NamePickDelegate, so these columns must keep
    // that delegate type.
    grid_->setItemDelegateForColumn(makerColumn_, new NamePickDelegate(grid_));
    grid_->setItemDelegateForColumn(typeColumn_, new NamePickDelegate(grid_));
    grid_->setItemDelegateForColumn(supplierColumn, new PercentDelegate(grid_));
    grid_->setItemDelegateForColumn(goodsColumn, new PercentDelegate(grid_));
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The id stays in the model for rowAt() but is not shown.
    grid_->setColumnHidden(model_->fieldIndex(QStringLiteral("id")), true);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    auto* toolbar = new QToolBar(this);
    btnMarka_ = action(toolbar, "btnMarka", QStringLiteral("Марки части"));
    btnTypes_ = action(toolbar, "btnTypes", QStringLiteral("Типове части"));
    toolbar->addSeparator();
    mnExit_ = action(toolbar, "mnExit", QStringLiteral("Изход"));
    connect(btnMarka_, &QAction::triggered, this, [this] {
        TsrPartMarka makers(db_, this);
        openNames(makers);
    });
    connect(btnTypes_, &QAction::triggered, this, [this] {
        TsrType types(db_, this);
        openNames(types);
    });
    connect(mnExit_, &QAction::triggered, this, &TfrmDiscounts::reject);

    auto* dbNav = new QWidget(this);
    dbNav->setObjectName(QStringLiteral("dbNav"));
    nbInsert_ = navButton(dbNav, "nbInsert", QStringLiteral("Нов"));
    nbDelete_ = navButton(dbNav, "nbDelete", QStringLiteral("Изтриване"));
    nbPost_ = navButton(dbNav, "nbPost", QStringLiteral("Запис"));
    nbCancel_ = navButton(dbNav, "nbCancel", QStringLiteral("Отказ"));
    auto* navLayout = new QHBoxLayout(dbNav);
    navLayout->setContentsMargins(0, 0, 0, 0);
    for (QPushButton* b : {nbInsert_, nbDelete_, nbPost_, nbCancel_})
        navLayout->addWidget(b);
    navLayout->addStretch();
    connect(nbInsert_, &QPushButton::clicked, this, &TfrmDiscounts::insertRow);
    connect(nbDelete_, &QPushButton::clicked, this, &TfrmDiscounts::deleteRow);
    connect(nbPost_, &QPushButton::clicked, this, &TfrmDiscounts::storeRow);
    connect(nbCancel_, &QPushButton::clicked, this, &TfrmDiscounts::cancelEdit);

    // Any change to the model's rows or data recalculates which buttons work.
    connect(model_, &QAbstractItemModel::dataChanged, this, &TfrmDiscounts::updateState);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &TfrmDiscounts::updateState);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &TfrmDiscounts::updateState);
    connect(model_, &QAbstractItemModel::modelReset, this, &TfrmDiscounts::updateState);
    // A move to another row is where an edited row gets stored.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmDiscounts::currentRowChanged);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(toolbar);
    layout->addWidget(grid_);
    layout->addWidget(dbNav);
    resize(640, 420);

    // Names are loaded before the rows, so the maker and type cells show names on first paint.
    reloadNames();
    reload();
}

bool TfrmDiscounts::isEditing() const {
    // True while any row has a change not yet submitted, including a freshly inserted row.
    return model_->isDirty();
}

void TfrmDiscounts::reload() {
    // QSqlTableModel fetches rows in batches, so all are fetched before counting; the cursor then
    // goes to the first row's maker cell.
    model_->select();
    ui::fetchAllRows(*model_);
    if (model_->rowCount() > 0)
        grid_->setCurrentIndex(model_->index(0, makerColumn_));
    updateState();
}

void TfrmDiscounts::reloadNames() {
    static_cast<NamePickDelegate*>(grid_->itemDelegateForColumn(makerColumn_))->names =
        warehouse::namesOf(db_, warehouse::kPartMakers);
    static_cast<NamePickDelegate*>(grid_->itemDelegateForColumn(typeColumn_))->names =
        warehouse::namesOf(db_, warehouse::kPartTypes);
    // The viewport is repainted so existing cells pick up the new names.
    grid_->viewport()->update();
}

// New makers and types appear in the pick lists; a row being edited keeps what was typed.
void TfrmDiscounts::openNames(QDialog& names) {
    names.exec();
    // The names are refreshed every time, but the rows are reselected only when nothing is
    // pending, because select() drops pending changes.
    reloadNames();
    if (!isEditing())
        reload();
}

void TfrmDiscounts::updateState() {
    const bool editing = isEditing();
    // Exit is off while a row is dirty. Delete needs a clean model and at least one row. Store and
    // Cancel work only while a row is dirty.
    mnExit_->setEnabled(!editing);
    nbDelete_->setEnabled(!editing && model_->rowCount() > 0);
    nbPost_->setEnabled(editing);
    nbCancel_->setEnabled(editing);
}

warehouse::DiscountRow TfrmDiscounts::rowAt(int row) const {
    // Builds the row for checkDiscount from the model's current record, pending edits included; a
    // maker or type of 0 or null becomes nullopt through idIn().
    const QSqlRecord record = model_->record(row);
    return {record.value(QStringLiteral("id")).toLongLong(),
            idIn(record, QStringLiteral("idMarka")), idIn(record, QStringLiteral("idType")),
            record.value(QStringLiteral("discDlvr")).toDouble(),
            record.value(QStringLiteral("discSale")).toDouble()};
}

// A cell editor that is still open hands its value over first when committing, or is
// dropped with what was typed in it.
void TfrmDiscounts::closeOpenEditor(bool commit) {
    // Open editors are the visible direct children of the viewport. commitData and closeEditor are
    // slots of the view, called by name, and NoHint keeps the view from moving to another cell
    // afterwards.
    const auto editors = grid_->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* editor : editors) {
        if (!editor->isVisible())
            continue;
        if (commit)
            QMetaObject::invokeMethod(grid_, "commitData", Q_ARG(QWidget*, editor));
        QMetaObject::invokeMethod(
            grid_, "closeEditor", Q_ARG(QWidget*, editor),
            Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
    }
}

// Rows are stored one at a time, so at most one holds changes; a changed existing row is dirty
// only in the fields that changed.
int TfrmDiscounts::editedRow() const {
    // The first dirty cell gives the row; -1 means there is nothing to store.
    for (int row = 0; row < model_->rowCount(); ++row) {
        for (int column = 0; column < model_->columnCount(); ++column) {
            if (model_->isDirty(model_->index(row, column)))
                return row;
        }
    }
    return -1;
}

void TfrmDiscounts::reopen(int row, int column) {
    const QModelIndex cell = model_->index(row, column);
    // quiet_ keeps currentRowChanged() from storing during this move; the cell is then opened for
    // editing.
    quiet_ = true;
    grid_->setCurrentIndex(cell);
    quiet_ = false;
    grid_->setFocus();
    grid_->edit(cell);
}

void TfrmDiscounts::insertRow() {
    // A pending row is stored first, and if that store is refused, no new row is added.
    if (isEditing() && !storeRow())
        return;
    const int row = model_->rowCount();
    model_->insertRow(row);
    // Both percentages start at 0 in the new last row, and its maker cell opens for editing.
    model_->setData(model_->index(row, model_->fieldIndex(QStringLiteral("discDlvr"))), 0.0);
    model_->setData(model_->index(row, model_->fieldIndex(QStringLiteral("discSale"))), 0.0);
    reopen(row, makerColumn_);
}

bool TfrmDiscounts::storeRow() {
    // An open editor's text is committed before the dirty row is looked for; with nothing dirty
    // there is nothing to store, and the call succeeds.
    closeOpenEditor(true);
    const int row = editedRow();
    if (row < 0)
        return true;
    const QModelIndex current = grid_->currentIndex();
    std::optional<DiscountProblem> problem;
    QString failure;
    // The check and the write hold the write lock together, so that two workstations cannot
    // both store the same pair.
    try {
        store::Transaction tx(db_);
        // A problem found by the check skips both the submit and the commit.
        problem = warehouse::checkDiscount(db_, rowAt(row));
        if (!problem && model_->submitAll())
            tx.commit();
        else if (!problem)
            failure = model_->lastError().text();
    } catch (const store::DbError& e) {
        failure = e.message();
    }
    // A failure shows its text, and a duplicate pair gets its own warning. Any refusal reopens the
    // row and returns false with the row still dirty: on the type cell for a missing type,
    // otherwise on the maker cell.
    if (!failure.isEmpty())
        ui::error(this, failure);
    if (problem == DiscountProblem::Duplicate)
        ui::message(this, ui::captionMessage(), warehouse::duplicateDiscountMessage(),
                    ui::MessageIcon::Warning);
    if (problem || !failure.isEmpty()) {
        reopen(row, problem == DiscountProblem::NoType ? typeColumn_ : makerColumn_);
        return false;
    }
    // A successful submitAll() reselects the table, so all rows are fetched again.
    ui::fetchAllRows(*model_);
    // Rows keep their order (by id, a new one last), so the cursor stays where it was.
    if (current.isValid() && current.row() < model_->rowCount()) {
        // quiet_ keeps this move from counting as the user leaving a row.
        quiet_ = true;
        grid_->setCurrentIndex(model_->index(current.row(), current.column()));
        quiet_ = false;
    }
    updateState();
    return true;
}

void TfrmDiscounts::cancelEdit() {
    closeOpenEditor(false);
    // A dropped new row moves the cursor; that move stores nothing.
    quiet_ = true;
    // revertAll() drops an inserted row and restores changed fields.
    model_->revertAll();
    quiet_ = false;
    updateState();
}

void TfrmDiscounts::deleteRow() {
    const QModelIndex current = grid_->currentIndex();
    // Deleting is refused while a row is dirty, since submitAll() would submit that row too; the
    // question defaults to No.
    if (!current.isValid() || isEditing() ||
        !ui::askNoByDefault(this, QStringLiteral("Желаете ли да изтриете избраната отстъпка?"),
                            QStringLiteral("Изтриване")))
        return;
    model_->removeRow(current.row());
    if (!model_->submitAll()) {
        ui::error(this, model_->lastError().text());
        // A refused delete is reverted, so the row comes back.
        model_->revertAll();
    }
    ui::fetchAllRows(*model_);
    // The cursor keeps its row number, or moves to the last row when the last was deleted:
    // deleting row 4 of rows 0 to 4 leaves four rows and puts the cursor on row 3.
    if (model_->rowCount() > 0)
        grid_->setCurrentIndex(
            model_->index(std::min(current.row(), model_->rowCount() - 1), makerColumn_));
    updateState();
}

// Leaving an edited row stores it; a refused row takes the cursor back.
void TfrmDiscounts::currentRowChanged(const QModelIndex& current, const QModelIndex& previous) {
    // Ignored during the window's own moves, on the first current row, within one row, and when
    // nothing is dirty. A refused store reopens the edited row, which takes the cursor back.
    if (quiet_ || !previous.isValid() || current.row() == previous.row() || !isEditing())
        return;
    storeRow();
}

// Escape while a row is in edit gives the edit up once the user confirms it, so that a key
// pressed by habit loses nothing typed; the window closes only when no row is in edit.
void TfrmDiscounts::reject() {
    if (isEditing()) {
        if (ui::askNoByDefault(this, QStringLiteral("Редът не е записан. Желаете ли да се "
                                                    "откажете от въведеното в него?")))
            cancelEdit();
        return;
    }
    QDialog::reject();
}

void TfrmDiscounts::closeEvent(QCloseEvent* event) {
    // The window's close button is ignored without a question while a row is dirty, unlike Escape,
    // which asks in reject().
    if (isEditing()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
