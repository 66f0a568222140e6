/*
 * Edits the symptom code table, and in Pick mode lets the user choose one symptom. A SQL table
 * model with manual submit feeds a grouping proxy that hangs each row under its group value, and a
 * tree view shows the result. Edits stay pending in the model until storeRows() submits them.
 * While changes are pending, the view treats the model as being edited: OK, print, export, delete,
 * exit and close are refused or disabled. Moving the cursor off an edited row stores it, and a
 * refused row takes the cursor back. Collapsed groups are remembered by name and re-expanded after
 * each reload.
 */
#include "orders/symptom_codes_window.h"

#include "orders/symptom_codes.h"
#include "shell/help_window.h"
#include "store/database.h"
#include "ui/grid_data.h"
#include "ui/grid_export.h"
#include "ui/grid_printer.h"
#include "ui/grouped_rows_model.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"
#include "ui/row_list.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Field positions in the model as the constructor, the delegate and listData use them; ColId is
// hidden.
enum Column { ColId, ColDescription, ColGroup, ColCode, ColValue };
// The columns as the list shows, prints and exports them.
const QList<int> kShownColumns{ColGroup, ColCode, ColValue, ColDescription};

// Rows are trimmed before they are stored; one without a description is refused.
class SymptomModel : public QSqlTableModel {
public:
    SymptomModel(QObject* parent, const QSqlDatabase& db) : QSqlTableModel(parent, db) {}

protected:
    // By group, and within a group in the order the symptoms were entered.
    QString orderByClause() const override { return QStringLiteral("ORDER BY marka, ID"); }
    // ID is left out of the INSERT so the database assigns it. prepareSymptomRecord trims the
    // fields and returns false when the description is empty, and in that case the row is refused.
    bool insertRowIntoTable(const QSqlRecord& values) override {
        QSqlRecord row = values;
        row.setGenerated(QStringLiteral("ID"), false);
        if (!orders::prepareSymptomRecord(row))
            return refuse();
        return QSqlTableModel::insertRowIntoTable(row);
    }
    // Updates pass the same check as inserts.
    bool updateRowInTable(int row, const QSqlRecord& values) override {
        QSqlRecord changed = values;
        if (!orders::prepareSymptomRecord(changed))
            return refuse();
        return QSqlTableModel::updateRowInTable(row, changed);
    }

private:
    // The native code "empty" marks this refusal, so storeRows() can show kEmptySymptomMessage
    // instead of the driver's text. Returning false makes submitAll() fail.
    bool refuse() {
        setLastError(QSqlError(orders::kEmptySymptomMessage, QString(), QSqlError::StatementError,
                               QStringLiteral("empty")));
        return false;
    }
};

// The group is picked from the catalogue's brands or typed.
class GroupDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Filled in showEvent() from orders::symptomGroups, so each showing gets the current list.
    QStringList groups;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        auto* combo = new QComboBox(parent);
        // NoInsert keeps typed text out of the drop-down list, but setModelData reads
        // currentText(), so a group that is typed in and not in the list is still stored.
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems(groups);
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        static_cast<QComboBox*>(editor)->setEditText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText());
    }
};

} // namespace

TfrmSymp::TfrmSymp(store::Database& db, Mode mode, QWidget* parent)
    : QDialog(parent), db_(db), mode_(mode) {
    setObjectName(QStringLiteral("TfrmSymp"));
    setWindowTitle(QStringLiteral("Симптоми на повреди"));
    setSizeGripEnabled(true);

    // With manual submit, edits stay in the model until submitAll(), and isDirty() then serves as
    // the editing flag.
    model_ = new SymptomModel(this, db_.connection());
    model_->setTable(db_.dialect().storedName(QStringLiteral("Sympt_Codes")));
    model_->setEditStrategy(QSqlTableModel::OnManualSubmit);
    model_->setHeaderData(ColDescription, Qt::Horizontal, QStringLiteral("Описание"));
    model_->setHeaderData(ColGroup, Qt::Horizontal, QStringLiteral("Група"));
    model_->setHeaderData(ColCode, Qt::Horizontal, QStringLiteral("Код"));
    model_->setHeaderData(ColValue, Qt::Horizontal, QStringLiteral("Стойност"));

    // The symptoms hang under their group (the brand); the rows are edited where they hang.
    groups_ = new ui::GroupedRowsModel(ColGroup, this);
    groups_->setSourceModel(model_);
    grid_ = new QTreeView(this);
    grid_->setObjectName(QStringLiteral("grid"));
    grid_->setModel(groups_);
    grid_->setItemDelegateForColumn(ColGroup, new GroupDelegate(grid_));
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setAlternatingRowColors(true);
    grid_->setAllColumnsShowFocus(true);
    grid_->setUniformRowHeights(true);
    // The codes are typed straight into the list.
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    grid_->setColumnHidden(ColId, true);
    // Moving the description to the last visual section lets the stretch setting widen it, in the
    // same order as kShownColumns.
    grid_->header()->moveSection(grid_->header()->visualIndex(ColDescription),
                                 grid_->header()->count() - 1);
    grid_->header()->setStretchLastSection(true);
    // The levels and the group markers are drawn in the group column, the first one shown.
    grid_->setTreePosition(ColGroup);
    connect(groups_, &QAbstractItemModel::modelReset, this, &TfrmSymp::showGroups);
    // collapsed_ holds each collapsed group name once; expanding a group removes its name.
    connect(grid_, &QTreeView::collapsed, this, [this](const QModelIndex& group) {
        if (const QString name = groups_->groupName(group); !collapsed_.contains(name))
            collapsed_ << name;
    });
    connect(grid_, &QTreeView::expanded, this,
            [this](const QModelIndex& group) { collapsed_.removeAll(groups_->groupName(group)); });

    grid_->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The actions are added to the grid, which uses ActionsContextMenu, so they make up its
    // right-click menu.
    const auto menuItem = [this](const char* name, const QString& text, auto slot) {
        auto* action = new QAction(text, grid_);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, slot);
        grid_->addAction(action);
    };
    menuItem("N1", QStringLiteral("Разгъване на групата"), &TfrmSymp::expandFocusedGroup);
    menuItem("N2", QStringLiteral("Свиване на групата"), &TfrmSymp::collapseFocusedGroup);
    menuItem("N4", QStringLiteral("Разгъване на всички"), [this] { grid_->expandAll(); });
    menuItem("N5", QStringLiteral("Свиване на всички"), [this] { grid_->collapseAll(); });

    auto* btnAdd = ui::namedPlainButton(this, "btnAdd", QStringLiteral("Нов"));
    auto* btnDel = ui::namedPlainButton(this, "btnDel", QStringLiteral("Изтриване"));
    btnPost_ = ui::namedPlainButton(this, "btnPost", QStringLiteral("Запис"));
    btnCancelEdit_ = ui::namedPlainButton(this, "btnCancelEdit", QStringLiteral("Отказ"));
    btnOk_ = ui::namedPlainButton(this, "btnOk", QStringLiteral("OK"));
    btnPrn_ = ui::namedPlainButton(this, "btnPrn", QStringLiteral("Печат"));
    btnExp_ = ui::namedPlainButton(this, "btnExp", QStringLiteral("Експорт"));
    btnExit_ = ui::namedPlainButton(this, "btnExit", QStringLiteral("Изход"));
    btnOk_->setVisible(mode_ == Mode::Pick);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmSymp::addRow);
    connect(btnDel, &QPushButton::clicked, this, &TfrmSymp::deleteRow);
    connect(btnPost_, &QPushButton::clicked, this, &TfrmSymp::storeRows);
    connect(btnCancelEdit_, &QPushButton::clicked, this, &TfrmSymp::cancelEdit);
    // OK accepts only when no edits are pending and the current index maps to a table row.
    connect(btnOk_, &QPushButton::clicked, this, [this] {
        if (!isEditing() && chosenSymptom())
            accept();
    });
    connect(btnPrn_, &QPushButton::clicked, this, &TfrmSymp::printList);
    connect(btnExp_, &QPushButton::clicked, this, &TfrmSymp::exportList);
    connect(btnExit_, &QPushButton::clicked, this, &TfrmSymp::reject);
    connect(grid_, &QTreeView::doubleClicked, this, [this] {
        if (mode_ == Mode::Pick && !isEditing())
            btnOk_->click();
    });
    // The button states follow cell changes, new rows and reloads of the model.
    connect(model_, &QAbstractItemModel::dataChanged, this, &TfrmSymp::updateButtons);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &TfrmSymp::updateButtons);
    connect(model_, &QAbstractItemModel::modelReset, this, &TfrmSymp::updateButtons);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmSymp::currentRowChanged);

    // The standard help key opens the help topic of this window.
    auto* help = new QAction(this);
    help->setShortcut(QKeySequence::HelpContents);
    connect(help, &QAction::triggered, this,
            [this] { shell::HelpWindow::showTopic(this, QStringLiteral("SymptomCodes")); });
    addAction(help);

    auto* top = new QHBoxLayout;
    for (QPushButton* b : {btnAdd, btnDel, btnPost_, btnCancelEdit_})
        top->addWidget(b);
    top->addStretch();
    for (QPushButton* b : {btnPrn_, btnExp_, btnOk_, btnExit_})
        top->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_);
    resize(820, 480);
}

void TfrmSymp::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    static_cast<GroupDelegate*>(grid_->itemDelegateForColumn(ColGroup))->groups =
        orders::symptomGroups(db_);
    // Clearing collapsed_ before the reload lets showGroups() expand every group.
    collapsed_.clear(); // every group opens expanded
    model_->select();
    // Fetching every row means all rows are grouped, and the row count used for the buttons is
    // complete.
    ui::fetchAllRows(*model_);
    for (int c = 0; c < groups_->columnCount(); ++c)
        grid_->resizeColumnToContents(c);
    // The cursor starts on the first member of the first group, in the description column.
    const QList<int> rows = shownRows();
    if (!rows.isEmpty())
        setCurrentTableRow(rows.first(), ColDescription);
    grid_->setFocus();
    updateButtons();
}

void TfrmSymp::showGroups() {
    // Read again, the groups come back as the user left them.
    for (int g = 0; g < groups_->rowCount(); ++g) {
        const QModelIndex group = groups_->index(g, 0);
        if (!collapsed_.contains(groups_->groupName(group)))
            grid_->expand(group);
    }
}

// The table rows in display order, group by group. Deleting, listData and the first-row cursor all
// rely on this order.
QList<int> TfrmSymp::shownRows() const {
    QList<int> rows;
    for (int g = 0; g < groups_->rowCount(); ++g) {
        const QModelIndex group = groups_->index(g, 0);
        for (int r = 0; r < groups_->rowCount(group); ++r)
            rows << groups_->mapToSource(groups_->index(r, 0, group)).row();
    }
    return rows;
}

// An invalid current index maps to row -1, which callers treat as no row.
int TfrmSymp::currentTableRow() const {
    return groups_->mapToSource(grid_->currentIndex()).row();
}

// The parent group is expanded first so the row is visible. A row that the proxy does not map is
// ignored.
void TfrmSymp::setCurrentTableRow(int row, int column) {
    const QModelIndex at = groups_->mapFromSource(model_->index(row, column));
    if (!at.isValid())
        return;
    grid_->expand(at.parent());
    grid_->setCurrentIndex(at);
}

void TfrmSymp::expandFocusedGroup() {
    const QModelIndex current = grid_->currentIndex();
    // Works from a group header (normalised to column 0) or from a member row (its parent group).
    grid_->expand(groups_->isGroup(current) ? current.siblingAtColumn(0) : current.parent());
}

void TfrmSymp::collapseFocusedGroup() {
    const QModelIndex current = grid_->currentIndex();
    const QModelIndex group =
        groups_->isGroup(current) ? current.siblingAtColumn(0) : current.parent();
    // With nothing current there is no group to collapse. The cursor then moves to the collapsed
    // header, so it does not stay on a hidden row.
    if (!group.isValid())
        return;
    grid_->collapse(group);
    grid_->setCurrentIndex(group);
}

bool TfrmSymp::isEditing() const {
    return model_->isDirty();
}

std::optional<TfrmSymp::Symptom> TfrmSymp::chosenSymptom() const {
    const int row = currentTableRow();
    if (row < 0)
        return std::nullopt;
    const QSqlRecord record = model_->record(row);
    // Group and code are kept as QVariant, so a null value stays null for the caller.
    return Symptom{record.value(QStringLiteral("description")).toString(),
                   record.value(QStringLiteral("marka")), record.value(QStringLiteral("code_add"))};
}

void TfrmSymp::updateButtons() {
    const bool editing = isEditing();
    // OK, print and export need rows and no pending edits. Exit needs no pending edits. Store and
    // cancel need pending edits.
    const bool any = model_->rowCount() > 0;
    btnOk_->setEnabled(!editing && any);
    btnPrn_->setEnabled(!editing && any);
    btnExp_->setEnabled(!editing && any);
    btnExit_->setEnabled(!editing);
    btnPost_->setEnabled(editing);
    btnCancelEdit_->setEnabled(editing);
}

void TfrmSymp::addRow() {
    // Pending edits are stored first; if they are refused, no new row is added.
    if (isEditing() && !storeRows())
        return;
    const int row = model_->rowCount();
    model_->insertRow(row);
    // A new row starts with a value of 0, and its description editor is opened at once.
    model_->setData(model_->index(row, ColValue), 0);
    setCurrentTableRow(row, ColDescription);
    grid_->edit(grid_->currentIndex());
    updateButtons();
}

bool TfrmSymp::storeRows() {
    // An open cell editor hands its text over first.
    {
        // A visible focus widget inside the viewport, other than the viewport itself, is an open
        // cell editor. Committing and closing it puts its text into the model before the dirty
        // check.
        QWidget* editor = grid_->viewport()->focusWidget();
        if (editor && editor != grid_->viewport() && editor->isVisible()) {
            QMetaObject::invokeMethod(grid_, "commitData", Q_ARG(QWidget*, editor));
            QMetaObject::invokeMethod(
                grid_, "closeEditor", Q_ARG(QWidget*, editor),
                Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
        }
    }
    grid_->setFocus();
    if (!model_->isDirty())
        return true;
    // The row is found again by what it holds: stored, it may move to another group.
    const int row = currentTableRow();
    // The kept copy is prepared the way the stored row will be. For example, " Noise " is trimmed
    // to "Noise" and still matches after the reload.
    QSqlRecord kept = row >= 0 ? model_->record(row) : QSqlRecord();
    orders::prepareSymptomRecord(kept);
    // On failure the edits stay pending and the error is shown.
    if (!model_->submitAll()) {
        const QSqlError error = model_->lastError();
        grid_->setFocus();
        ui::error(this, error.nativeErrorCode() == QLatin1String("empty")
                            ? orders::kEmptySymptomMessage
                            : error.text());
        updateButtons();
        return false;
    }
    ui::fetchAllRows(*model_);
    // The first reloaded row with the same description and group takes the cursor. If nothing was
    // current (row -1), the search is skipped.
    for (int r = 0; row >= 0 && r < model_->rowCount(); ++r) {
        const QSqlRecord stored = model_->record(r);
        const auto same = [&](const QString& field) {
            return stored.value(field).toString() == kept.value(field).toString();
        };
        if (same(QStringLiteral("description")) && same(QStringLiteral("marka"))) {
            setCurrentTableRow(r, ColDescription);
            break;
        }
    }
    updateButtons();
    return true;
}

void TfrmSymp::cancelEdit() {
    model_->revertAll();
    updateButtons();
}

void TfrmSymp::deleteRow() {
    const int row = currentTableRow();
    if (row < 0 || isEditing())
        return;
    // The row's place in the displayed list is read before the removal changes it.
    const qsizetype position = shownRows().indexOf(row);
    model_->removeRow(row);
    if (!model_->submitAll()) {
        ui::error(this, model_->lastError().text());
        // Reverting drops the failed removal, so the row stays in the model.
        model_->revertAll();
    }
    ui::fetchAllRows(*model_);
    // The row now at the deleted one's place in the list takes the cursor.
    const QList<int> rows = shownRows();
    if (!rows.isEmpty())
        setCurrentTableRow(rows.at(std::min(position, rows.size() - 1)), ColDescription);
    updateButtons();
}

void TfrmSymp::currentRowChanged(const QModelIndex& current, const QModelIndex& previous) {
    // Leaving an edited row stores it; a refused row keeps the cursor.
    const int now = groups_->mapToSource(current).row();
    const int before = groups_->mapToSource(previous).row();
    // returning_ stops the move back to the previous row from running this again. A move between
    // columns of the same row, or from no row, stores nothing.
    if (returning_ || before < 0 || now == before || !isEditing())
        return;
    if (!storeRows()) {
        returning_ = true;
        grid_->setCurrentIndex(previous);
        returning_ = false;
    }
}

// Builds a table from the whole model, then keeps only kShownColumns in their order and orders the
// rows by shownRows(), so print and export show what the grid shows, without the ID.
ui::GridData TfrmSymp::listData() {
    // The rows as the list shows them, group by group.
    const ui::GridData all = ui::GridData::fromModel(*model_);
    ui::GridData data;
    for (const int column : kShownColumns) {
        data.headers << all.headers.at(column);
        data.numericColumns << all.numericColumns.at(column);
    }
    for (const int row : shownRows()) {
        QList<ui::GridCell> cells;
        for (const int column : kShownColumns)
            cells << all.rows.at(row).at(column);
        data.rows << cells;
    }
    return data;
}

void TfrmSymp::printList() {
    // Printing and exporting are refused while edits are pending.
    if (isEditing())
        return;
    ui::PrintHeader header;
    header.title = windowTitle();
    ui::GridPrinter(listData(), header).preview(this);
}

void TfrmSymp::exportList() {
    if (isEditing())
        return;
    ui::exportGrid(this, listData(), ui::ExportOptions{QStringLiteral("symptom codes")});
}

void TfrmSymp::reject() {
    // Esc and the Exit button are refused while edits are pending; the user must store or cancel
    // first.
    if (isEditing())
        return;
    QDialog::reject();
}

void TfrmSymp::closeEvent(QCloseEvent* event) {
    // Closing the window is refused in the same way while edits are pending.
    if (isEditing()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
