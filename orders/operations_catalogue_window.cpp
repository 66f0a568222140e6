/*
 * Manages the catalogue of workshop operations. A classification tree, whose top-level nodes are
 * brands, sits beside a list of the operations under the current tree node, and three floating
 * panels add a brand, edit an operation, or price a labour entry for an order. Selecting a node
 * runs nodeChanged, then loadList, then a query into OperationsModel; every edit goes to a
 * database function and then rebuilds the tree or list from the stored data rather than changing
 * the controls directly. The draggingOrLoading_ flag and signal blockers keep tree rebuilds from
 * re-entering nodeChanged and treeItemChanged. At most one panel is open at a time, and while one
 * is, most commands return early. For order mode, call setOrderMode before showing; confirmEntry
 * stores choice_ and accepts the dialog.
 */
#include "orders/operations_catalogue_window.h"

#include "orders/operations_tree.h"
#include "shell/help_window.h"
#include "shell/session.h"
#include "shell/user_settings.h"
#include "store/database.h"
#include "store/list_query.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "ui/grid_export.h"
#include "ui/grid_printer.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"
#include "ui/row_list.h"
#include "vehicles/vehicle_pick_chain_controls.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QComboBox>
#include <QDoubleValidator>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSplitter>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orders {

namespace {

// Carries the ids of dragged operations as Latin-1 text joined by commas, for example "12,15";
// besides its own items, the tree accepts only this format.
const QString kOperationsMime = QStringLiteral("application/x-workshop-operations");
// The node the catalogue was left on, shown again when it next opens.
const QString kNodeKey = QStringLiteral("WorkOperations/Node");

// Columns of every list query, in the order of the headers passed in loadQuery. The cells from
// ColClient to ColTime are the price cells, and their offset from ColClient becomes the
// PriceColumn; for example ColTime (5) minus ColClient (2) gives 3.
enum OpColumn { ColCode, ColName, ColClient, ColWorker, ColWarranty, ColTime, ColId };

// Amounts in the fields as everywhere else: "1 234,50".
QString money(double v) {
    return store::formatMoney(v);
}

// Text that is empty or does not parse as an amount counts as 0, so "abc" reads as 0.
double valueOf(const QLineEdit* edit) {
    return store::parseMoney(edit->text()).value_or(0);
}

// The pattern handed to ui::numberEdit accepts digits and spaces with at most one decimal point or
// comma, for example "1 234,50"; with allowMinus false, a leading "-" is rejected.
QLineEdit* numberEdit(QWidget* parent, const char* name, bool allowMinus = true) {
    return ui::numberEdit(parent, name,
                          allowMinus ? QStringLiteral("-?[0-9 ]*[.,]?[0-9]*")
                                     : QStringLiteral("[0-9 ]*[.,]?[0-9]*"));
}

} // namespace

// The operations list: prices can be typed into it while price editing is on, and selected
// rows can be dragged onto the tree.
class OperationsModel : public QSqlQueryModel {
public:
    // Only a reference to the database is kept, so the database must outlive the model.
    OperationsModel(store::Database& db, QObject* parent) : QSqlQueryModel(parent), db_(db) {}

    // Both flags are set from the menu toggles and reset on every show; they only change what
    // flags() reports.
    bool editPrices = false;
    bool dragging = false;
    // Set by buildList to re-run the list query while keeping the current operation selected;
    // setData calls it after each stored price.
    std::function<void()> reload;

    // A cell is editable only while price editing is on, and then only in the four price and time
    // columns; code, name and id are never editable.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = QSqlQueryModel::flags(index);
        if (editPrices && index.column() >= ColClient && index.column() <= ColTime)
            f |= Qt::ItemIsEditable;
        if (dragging)
            f |= Qt::ItemIsDragEnabled;
        return f;
    }

    // The model shows the rows of a query and keeps no edits itself. A typed price is therefore
    // written straight to the database and appears only after reload re-runs the query. Writes for
    // other roles or non-editable cells are refused, so a cell whose editing was switched off in
    // the meantime is not written.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
            return false;
        // Unparsable or negative input is refused without a message; "0" is accepted.
        const auto amount = store::parseMoney(value.toString());
        if (!amount || *amount < 0)
            return false;
        // Above the ceiling the user is told the allowed range in the national currency, and
        // nothing is stored.
        if (*amount > store::kPriceCeiling) {
            ui::message(
                nullptr, ui::captionError(),
                store::amountRangeMessage(0, store::kPriceCeiling, store::nationalCurrency(db_)),
                ui::MessageIcon::Error);
            return false;
        }
        // The operation is identified by the hidden id column of the same row, not by the edited
        // cell.
        const qint64 id = this->index(index.row(), ColId).data().toLongLong();
        try {
            setOperationPrice(db_, id, static_cast<PriceColumn>(index.column() - ColClient),
                              *amount);
        } catch (const store::DbError& e) {
            // A database failure shows its message and reports the edit as not done, so the cell
            // keeps its old value.
            ui::error(nullptr, e.message());
            return false;
        }
        if (reload)
            reload();
        return true;
    }

    QStringList mimeTypes() const override { return {kOperationsMime}; }

    // Several indexes from one row yield that row's id once, so a selection of two whole rows
    // gives two ids however many cells it holds.
    QMimeData* mimeData(const QModelIndexList& indexes) const override {
        QStringList ids;
        for (const QModelIndex& i : indexes) {
            const QString id = index(i.row(), ColId).data().toString();
            if (!ids.contains(id))
                ids << id;
        }
        auto* data = new QMimeData;
        data->setData(kOperationsMime, ids.join(QLatin1Char(',')).toLatin1());
        return data;
    }

private:
    store::Database& db_;
};

// The classification tree: accepts its own nodes and operations from the list as drops.
class OperationsTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

    // Mirrors the drag menu toggle; while it is false, every drag and drop on the tree is refused.
    bool dropping = false;
    // Receives the dropped operation ids and the id of the target node.
    std::function<void(const QList<qint64>&, qint64)> operationsDropped;
    // Receives the id of the moved node and the id of the target node.
    std::function<void(qint64, qint64)> nodeDropped;

protected:
    // A drag may enter only when dropping is on and it comes either from the tree itself or with
    // operation ids.
    void dragEnterEvent(QDragEnterEvent* e) override {
        if (dropping && (e->source() == this || e->mimeData()->hasFormat(kOperationsMime)))
            e->acceptProposedAction();
        else
            e->ignore();
    }
    // A drop is offered only over an item; empty space below the nodes refuses it.
    void dragMoveEvent(QDragMoveEvent* e) override {
        if (dropping && itemAt(e->position().toPoint()))
            e->acceptProposedAction();
        else
            e->ignore();
    }
    // Operation ids are decoded from the comma-joined text. For a node dragged inside the tree,
    // the current item is taken as the node being moved. The handlers change the database and
    // rebuild the tree or list.
    void dropEvent(QDropEvent* e) override {
        QTreeWidgetItem* target = itemAt(e->position().toPoint());
        if (!dropping || !target) {
            e->ignore();
            return;
        }
        const qint64 targetId = target->data(0, Qt::UserRole).toLongLong();
        if (e->mimeData()->hasFormat(kOperationsMime)) {
            QList<qint64> ids;
            for (const QByteArray& id : e->mimeData()->data(kOperationsMime).split(','))
                ids << id.toLongLong();
            if (operationsDropped)
                operationsDropped(ids, targetId);
        } else if (e->source() == this && currentItem() && nodeDropped) {
            // Nothing happens when the move callback is unset or there is no current item.
            nodeDropped(currentItem()->data(0, Qt::UserRole).toLongLong(), targetId);
        }
        // The data decides the new tree; the control does not move items itself.
        e->setDropAction(Qt::IgnoreAction);
        e->accept();
    }
};

} // namespace orders

using namespace orders;

// The build order matters. buildCommands creates the dialog's layout that is fetched below, and
// its drag toggle reaches tree_, model_ and gridOp_, so the tree and the list must exist first.
// The order-mode strip stays hidden until setOrderMode shows it.
TfrmWorkOp::TfrmWorkOp(store::Database& db, const shell::Session& session, QWidget* parent)
    : QDialog(parent), db_(db), session_(session) {
    setObjectName(QStringLiteral("TfrmWorkOp"));
    setWindowTitle(QStringLiteral("Операции"));
    resize(980, 620);
    buildTree();
    buildList();
    buildCommands();
    buildBrandPanel();
    buildOperationPanel();
    buildEntryPanel();

    auto* splitter = new QSplitter(this);
    splitter->addWidget(tree_);
    splitter->addWidget(gridOp_);
    splitter->setStretchFactor(1, 2);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("StatusBar1"));
    // This is the vertical layout made in buildCommands, which already holds the menu bar and the
    // top row of buttons.
    auto* layout = qobject_cast<QVBoxLayout*>(this->layout());
    layout->addWidget(splitter, 1);
    layout->addWidget(panButtons_);
    layout->addWidget(status_);
    panButtons_->hide();
}

TfrmWorkOp::~TfrmWorkOp() = default;

// The visible column holds the name. The hidden columns hold the id and parent as text, while the
// id is also kept as item data in column 0, and code reads it from there.
void TfrmWorkOp::buildTree() {
    tree_ = new OperationsTree(this);
    tree_->setObjectName(QStringLiteral("DBTreeList"));
    tree_->setColumnCount(3);
    tree_->setHeaderLabels(
        {QStringLiteral("id"), QStringLiteral("parent"), QStringLiteral("Класификация")});
    tree_->headerItem()->setData(0, Qt::UserRole, QStringLiteral("DBTreeListPr_id"));
    tree_->setColumnHidden(0, true);
    tree_->setColumnHidden(1, true);
    // The levels and the markers of collapsed children are drawn beside the names, not in the
    // hidden id column.
    tree_->setTreePosition(2);
    // Drops are always accepted by the control but gated by the dropping flag; dragging stays off
    // until the drag menu toggle turns it on.
    tree_->setDragDropMode(QAbstractItemView::DragDrop);
    tree_->setDragEnabled(false);
    tree_->setAcceptDrops(true);
    // Only items whose flags mark them editable can be renamed; reloadTree sets those flags.
    tree_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    tree_->operationsDropped = [this](const QList<qint64>& ids, qint64 node) {
        dropOperationsOn(ids, node);
    };
    tree_->nodeDropped = [this](qint64 node, qint64 target) { dropNodeOn(node, target); };
    // Every change of current item reloads the list, except during rebuilds, where nodeChanged
    // returns early.
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { nodeChanged(); });
    connect(tree_, &QTreeWidget::itemChanged, this, &TfrmWorkOp::treeItemChanged);
    // Lets treeEditorClosed discard a new node whose editor was closed without a name.
    connect(tree_->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            &TfrmWorkOp::treeEditorClosed);
    // The filter turns Left and Right into collapse and expand of the current item.
    tree_->installEventFilter(this);
}

void TfrmWorkOp::buildList() {
    model_ = new OperationsModel(db_, this);
    // The selection is kept by operation id rather than by row, because the re-run query can
    // return rows in another order.
    model_->reload = [this] {
        const auto keep = currentOperationId();
        loadList();
        if (keep)
            selectOperation(*keep);
    };
    gridOp_ = ui::rowList(this, "gridOp", model_);
    // Prices are edited in place, and several operations go into an order at once.
    gridOp_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    gridOp_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    gridOp_->setSortingEnabled(false);
    // While price editing is on, a double click opens the cell editor instead. In order mode it
    // opens the labour entry; otherwise it edits the operation.
    connect(gridOp_, &QTableView::doubleClicked, this, [this] {
        if (model_->editPrices)
            return;
        if (orderMode_)
            openEntry();
        else
            editOperation();
    });
}

void TfrmWorkOp::buildCommands() {
    auto* layout = new QVBoxLayout(this);
    auto* menu = new QMenuBar(this);
    QMenu* opMenu = menu->addMenu(QStringLiteral("Операции"));
    QMenu* listMenu = menu->addMenu(QStringLiteral("Списък"));
    layout->setMenuBar(menu);

    auto* top = new QHBoxLayout;
    btnAdd_ = ui::namedButton(this, "btnAdd", QStringLiteral("Добави"));
    btnAddChild_ = ui::namedButton(this, "btnAddChild", QStringLiteral("Добави подниво"));
    btnDelete_ = ui::namedButton(this, "btnDelete", QStringLiteral("Изтрий"));
    auto* expand = ui::namedButton(this, "btnExpand", QStringLiteral("Разгъни"));
    auto* collapse = ui::namedButton(this, "btnCollapse", QStringLiteral("Свий"));
    opNew_ = ui::namedButton(this, "opNew", QStringLiteral("Нова операция"));
    opEdit_ = ui::namedButton(this, "opEdit", QStringLiteral("Редакция"));
    opDelete_ = ui::namedButton(this, "opDelete", QStringLiteral("Изтриване"));
    eSearch_ = new QLineEdit(this);
    eSearch_->setObjectName(QStringLiteral("eSearch"));
    eSearch_->setPlaceholderText(QStringLiteral("код, * за произволни знаци"));
    // Room for a code and its hint, however narrow the window: the buttons give way first.
    eSearch_->setMinimumWidth(
        eSearch_->fontMetrics().horizontalAdvance(QStringLiteral("XXXXXXXXXXXX")));
    btnGo_ = ui::namedButton(this, "btnGo", QStringLiteral("Търси"));
    for (QWidget* w : std::initializer_list<QWidget*>{btnAdd_, btnAddChild_, btnDelete_, expand,
                                                      collapse, opNew_, opEdit_, opDelete_})
        top->addWidget(w);
    top->addStretch();
    top->addWidget(new QLabel(QStringLiteral("Код:"), this));
    top->addWidget(eSearch_);
    top->addWidget(btnGo_);
    layout->addLayout(top);

    connect(btnAdd_, &QPushButton::clicked, this, &TfrmWorkOp::addNode);
    connect(btnAddChild_, &QPushButton::clicked, this, &TfrmWorkOp::addChild);
    connect(btnDelete_, &QPushButton::clicked, this, &TfrmWorkOp::deleteNode);
    connect(expand, &QPushButton::clicked, tree_, &QTreeWidget::expandAll);
    connect(collapse, &QPushButton::clicked, this, &TfrmWorkOp::collapseTree);
    connect(opNew_, &QPushButton::clicked, this, &TfrmWorkOp::newOperation);
    connect(opEdit_, &QPushButton::clicked, this, &TfrmWorkOp::editOperation);
    connect(opDelete_, &QPushButton::clicked, this, &TfrmWorkOp::deleteOperations);
    connect(btnGo_, &QPushButton::clicked, this, &TfrmWorkOp::go);
    connect(eSearch_, &QLineEdit::returnPressed, this, &TfrmWorkOp::searchCode);

    // The slot may be a member function or a lambda; the action is returned so that toggles and
    // shortcuts can be set on it.
    auto add = [this](QMenu* into, const char* name, const QString& text, auto slot) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        into->addAction(a);
        return a;
    };
    add(listMenu, "opPrint", QStringLiteral("Печат на целия каталог"), &TfrmWorkOp::printAll);
    add(listMenu, "TBItem1", QStringLiteral("Печат на списъка"), &TfrmWorkOp::printList);
    add(listMenu, "TBItem3", QStringLiteral("Експорт на списъка"), &TfrmWorkOp::exportList);
    add(listMenu, "TBItem2", QStringLiteral("Експорт на целия каталог"), &TfrmWorkOp::exportAll);
    // One toggle switches four things together: drop acceptance and item dragging on the tree, and
    // drag flags on the model and the list.
    mnDrag_ = add(opMenu, "mnDrag", QStringLiteral("Преместване с мишката"), [this] {
        const bool on = mnDrag_->isChecked();
        tree_->dropping = on;
        tree_->setDragEnabled(on);
        model_->dragging = on;
        gridOp_->setDragEnabled(on);
    });
    mnDrag_->setCheckable(true);
    // Only changes what flags() reports; a cell editor already open is left as it is.
    mnEditPrices_ = add(opMenu, "mnEditPrices", QStringLiteral("Редакция на цените в списъка"),
                        [this] { model_->editPrices = mnEditPrices_->isChecked(); });
    mnEditPrices_->setCheckable(true);
    auto* focusSearch =
        add(opMenu, "Action1", QStringLiteral("Търсене по код"), [this] { eSearch_->setFocus(); });
    focusSearch->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    auto* help = add(opMenu, "Action2", QStringLiteral("Помощ"), [this] {
        shell::HelpWindow::showTopic(this, QStringLiteral("WorkOperations"));
    });
    help->setShortcut(QKeySequence::HelpContents);
    // Also added to the dialog, so that the shortcuts work through it.
    addAction(focusSearch);
    addAction(help);

    // Shown only in order mode; its link opens the labour entry panel for the selected operation.
    panButtons_ = new QWidget(this);
    panButtons_->setObjectName(QStringLiteral("panButtons"));
    auto* strip = new QHBoxLayout(panButtons_);
    auto* link =
        new QLabel(QStringLiteral("<a href=\"#\">Добавяне на труд към поръчката</a>"), panButtons_);
    link->setObjectName(QStringLiteral("Label2000X1"));
    connect(link, &QLabel::linkActivated, this, &TfrmWorkOp::openEntry);
    strip->addWidget(link);
    strip->addStretch();
}

// The brand chain fills the brand field from the vehicle catalogue; saveBrand stores the typed or
// chosen name as a new top-level node.
void TfrmWorkOp::buildBrandPanel() {
    addRoot_ = ui::floatingPanel(this, "addRoot");
    eMarka_ = new QComboBox(addRoot_);
    eMarka_->setObjectName(QStringLiteral("eMarka"));
    vehicles::VehiclePickChain::preparePickField(eMarka_);
    vehicles::PickChainFields fields;
    fields.brand = eMarka_;
    brandChain_ = new vehicles::VehiclePickChain(db_, fields, vehicles::EngineStep::TrimOnly, this);
    auto* save = ui::namedButton(addRoot_, "bRecExp", QStringLiteral("Запис"));
    auto* cancel = ui::namedButton(addRoot_, "bCancel", QStringLiteral("Отказ"));
    // A click leaves the focus in the brand field, so that the question about a brand the
    // catalogue lacks comes with the click: asked while the button is held down, it would
    // swallow the click and the user would have to press "Запис" again.
    for (QPushButton* b : {save, cancel})
        b->setFocusPolicy(Qt::TabFocus);
    auto* l = new QFormLayout(addRoot_);
    l->addRow(QStringLiteral("Марка:"), eMarka_);
    auto* row = new QHBoxLayout;
    row->addWidget(save);
    row->addWidget(cancel);
    l->addRow(row);
    connect(save, &QPushButton::clicked, this, &TfrmWorkOp::saveBrand);
    connect(cancel, &QPushButton::clicked, this, &TfrmWorkOp::cancelBrand);
}

void TfrmWorkOp::buildOperationPanel() {
    addOp_ = ui::floatingPanel(this, "addOp");
    eCode_ = new QLineEdit(addOp_);
    eCode_->setObjectName(QStringLiteral("eCode"));
    eOp_ = new QLineEdit(addOp_);
    eOp_->setObjectName(QStringLiteral("eOp"));
    eOp_->setMinimumWidth(320);
    // Client and warranty prices may be negative; the worker price and the hours may not.
    clientPrice_ = numberEdit(addOp_, "clientPrice");
    workerPrice_ = numberEdit(addOp_, "workerPrice", false);
    warrantyPrice_ = numberEdit(addOp_, "warrantyPrice");
    eTime_ = numberEdit(addOp_, "eTime", false);
    auto* save = ui::namedButton(addOp_, "btnRecOp", QStringLiteral("Запис"));
    auto* cancel = ui::namedButton(addOp_, "btnCancelOp", QStringLiteral("Отказ"));
    auto* l = new QFormLayout(addOp_);
    l->addRow(QStringLiteral("Код:"), eCode_);
    l->addRow(QStringLiteral("Операция:"), eOp_);
    l->addRow(QStringLiteral("Цена за клиента:"), clientPrice_);
    l->addRow(QStringLiteral("Цена за техника:"), workerPrice_);
    l->addRow(QStringLiteral("Гаранционна цена:"), warrantyPrice_);
    l->addRow(QStringLiteral("Норма време (ч):"), eTime_);
    auto* row = new QHBoxLayout;
    row->addWidget(save);
    row->addWidget(cancel);
    l->addRow(row);
    connect(save, &QPushButton::clicked, this, &TfrmWorkOp::saveOperation);
    connect(cancel, &QPushButton::clicked, this, &TfrmWorkOp::cancelOperation);
}

// The entry panel prices a labour line for an order, taken either from the selected catalogue
// operation or as free text, for the technician chosen in the combo.
void TfrmWorkOp::buildEntryPanel() {
    pInsert_ = ui::floatingPanel(this, "pInsert");
    cmbClerks_ = new QComboBox(pInsert_);
    cmbClerks_->setObjectName(QStringLiteral("cmbClerks"));
    rb1_ = new QRadioButton(QStringLiteral("Операция от каталога"), pInsert_);
    rb1_->setObjectName(QStringLiteral("rb1"));
    rb2_ = new QRadioButton(QStringLiteral("Свободен текст"), pInsert_);
    rb2_->setObjectName(QStringLiteral("rb2"));
    eInsOp_ = new QLineEdit(pInsert_);
    eInsOp_->setObjectName(QStringLiteral("eInsOp"));
    eInsOp_->setMinimumWidth(360);
    clPrice_ = numberEdit(pInsert_, "clPrice");
    payClerk_ = numberEdit(pInsert_, "payClerk");
    wTime_ = numberEdit(pInsert_, "wTime", false);
    eCoef_ = numberEdit(pInsert_, "eCoef", false);
    auto* ok = ui::namedButton(pInsert_, "btnOk", QStringLiteral("OK"));
    auto* exit = ui::namedButton(pInsert_, "btnExit", QStringLiteral("Изход"));
    auto* l = new QFormLayout(pInsert_);
    l->addRow(QStringLiteral("Техник:"), cmbClerks_);
    auto* source = new QHBoxLayout;
    source->addWidget(rb1_);
    source->addWidget(rb2_);
    l->addRow(source);
    l->addRow(QStringLiteral("Описание:"), eInsOp_);
    l->addRow(QStringLiteral("Цена за клиента:"), clPrice_);
    l->addRow(QStringLiteral("За техника:"), payClerk_);
    wTimeLabel_ = new QLabel(QStringLiteral("Часове:"), pInsert_);
    l->addRow(wTimeLabel_, wTime_);
    l->addRow(QStringLiteral("Коефициент:"), eCoef_);
    auto* row = new QHBoxLayout;
    row->addWidget(ok);
    row->addWidget(exit);
    l->addRow(row);
    // Switching between catalogue and free text prices the entry again from scratch.
    connect(rb1_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            computeEntry();
    });
    connect(rb2_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            computeEntry();
    });
    // The rates used must be those of the technician shown when OK is pressed.
    connect(cmbClerks_, &QComboBox::currentIndexChanged, this, [this] {
        if (pInsert_->isVisible())
            computeEntry();
    });
    // On focus-in, each factor field's value is remembered; when editing finishes, the amounts are
    // rescaled from that value to the new one.
    for (QLineEdit* factor : {wTime_, eCoef_}) {
        factor->installEventFilter(this);
        connect(factor, &QLineEdit::editingFinished, this, [this, factor] { applyFactor(factor); });
    }
    connect(ok, &QPushButton::clicked, this, &TfrmWorkOp::confirmEntry);
    connect(exit, &QPushButton::clicked, this, &TfrmWorkOp::closeEntry);
}

// Opening -----------------------------------------------------------------------------------

void TfrmWorkOp::setOrderMode(int orderType, const QStringList& technicians) {
    // Must be called before the dialog is shown. It clears any earlier choice and lists the
    // technicians with the first one selected. orderType is passed to the pricing functions, and a
    // non-zero type makes the free-text client price read-only.
    orderMode_ = true;
    orderType_ = orderType;
    choice_.reset();
    cmbClerks_->clear();
    cmbClerks_->addItems(technicians);
    cmbClerks_->setCurrentIndex(0);
    panButtons_->show();
}

// Every show starts from a clean state: no panel, no search text, drag and price editing off, and
// rights applied again. On screens narrower than 1024 pixels the window is maximized.
void TfrmWorkOp::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    setPanel(nullptr);
    eSearch_->clear();
    if (screen() && screen()->geometry().width() < 1024)
        setWindowState(windowState() | Qt::WindowMaximized);
    mnDrag_->setChecked(false);
    tree_->dropping = false;
    tree_->setDragEnabled(false);
    model_->dragging = false;
    gridOp_->setDragEnabled(false);
    mnEditPrices_->setChecked(false);
    model_->editPrices = false;
    applyRights();
    // On the first show the tree is still empty, so the node saved in the user settings is used;
    // on later shows the current node is kept.
    reloadTree(currentNode() ? currentNode() : rememberedNode());
    eCoef_->setText(QStringLiteral("1"));
    applyPayMode();
}

void TfrmWorkOp::hideEvent(QHideEvent* event) {
    // When no node is current, the previously stored node stays in the settings.
    if (const auto node = currentNode())
        shell::userSettings().setValue(kNodeKey, *node);
    QDialog::hideEvent(event);
}

// Gives nullopt when nothing was stored, and reloadTree then selects the first top-level node.
std::optional<qint64> TfrmWorkOp::rememberedNode() {
    const QVariant node = shell::userSettings().value(kNodeKey);
    if (!node.isValid())
        return std::nullopt;
    return node.toLongLong();
}

void TfrmWorkOp::applyRights() {
    // Without the editing right, all structure and operation commands and both mode toggles are
    // disabled; searching, printing and export stay available. The handlers also check the right
    // again.
    const bool editor = session_.holdsRight(store::Right::OperationsEditing);
    for (QWidget* w : std::initializer_list<QWidget*>{btnAdd_, btnAddChild_, btnDelete_, opNew_,
                                                      opEdit_, opDelete_})
        w->setEnabled(editor);
    mnDrag_->setEnabled(editor);
    mnEditPrices_->setEnabled(editor);
}

PayMode TfrmWorkOp::payMode() const {
    return payModeOf(session_.settings());
}

// In ByTime mode only the hours apply, so the client and warranty prices are disabled and the list
// shows the time column instead of the three price columns. The worker price is enabled only in
// ByFixedAmount mode. loadQuery calls this again after every query.
void TfrmWorkOp::applyPayMode() {
    const PayMode mode = payMode();
    const bool byOperation = mode != PayMode::ByTime;
    clientPrice_->setEnabled(byOperation);
    warrantyPrice_->setEnabled(byOperation);
    workerPrice_->setEnabled(mode == PayMode::ByFixedAmount);
    eTime_->setEnabled(!byOperation);
    for (int c : {ColClient, ColWorker, ColWarranty})
        gridOp_->setColumnHidden(c, !byOperation);
    gridOp_->setColumnHidden(ColTime, byOperation);
    gridOp_->setColumnHidden(ColId, true);
}

// Tree --------------------------------------------------------------------------------------

void TfrmWorkOp::reloadTree(std::optional<qint64> keep) {
    // Signals are blocked for the whole rebuild, so neither nodeChanged nor treeItemChanged runs
    // per item, and the explicit nodeChanged at the end loads the list once. Nodes are placed in
    // passes. For example, with id 3 under 7 listed before id 7, the first pass places 7 and
    // defers 3, and the second pass places 3.
    draggingOrLoading_ = true;
    const QSignalBlocker block(tree_);
    tree_->clear();
    QHash<qint64, QTreeWidgetItem*> items;
    const QList<TreeNode> nodes = treeNodes(db_);
    const bool editor = session_.holdsRight(store::Right::OperationsEditing);
    // Parents may come after their children in id order: place nodes until nothing moves.
    QList<TreeNode> pending = nodes;
    while (!pending.isEmpty()) {
        QList<TreeNode> later;
        for (const TreeNode& n : pending) {
            QTreeWidgetItem* parent = n.parent == kNoParent ? nullptr : items.value(n.parent);
            if (n.parent != kNoParent && !parent) {
                later << n;
                continue;
            }
            auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
            item->setText(0, QString::number(n.id));
            item->setText(1, QString::number(n.parent));
            item->setText(2, n.name);
            item->setData(0, Qt::UserRole, n.id);
            // Every node can be dragged and dropped on; the tree-level setting and the dropping
            // flag decide whether that happens.
            Qt::ItemFlags flags = item->flags() | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
            // Brand names come from the brand list, never typed into the tree.
            if (editor && parent)
                flags |= Qt::ItemIsEditable;
            item->setFlags(flags);
            items.insert(n.id, item);
        }
        // A pass that places nothing means the remaining parents are absent or cyclic; the
        // remaining nodes become top-level and the next pass places them all.
        if (later.size() == pending.size()) { // orphans: show them at the top
            for (TreeNode& n : later)
                n.parent = kNoParent;
        }
        pending = later;
    }
    tree_->sortItems(2, Qt::AscendingOrder);
    draggingOrLoading_ = false;
    // When the kept node is no longer present, the first top-level node by name becomes current;
    // an empty tree leaves no current item.
    QTreeWidgetItem* current = keep ? items.value(*keep) : nullptr;
    if (!current && tree_->topLevelItemCount() > 0)
        current = tree_->topLevelItem(0);
    tree_->setCurrentItem(current);
    if (current)
        tree_->scrollToItem(current);
    nodeChanged();
}

void TfrmWorkOp::collapseTree() {
    tree_->collapseAll();
    // The brand of a node that the collapse hid becomes current: it stays in sight.
    QTreeWidgetItem* item = tree_->currentItem();
    while (item && item->parent())
        item = item->parent();
    if (item && item != tree_->currentItem())
        tree_->setCurrentItem(item);
}

// Id 0 marks a new node that is not yet saved, made by addNode or addChild, so it counts as no
// node.
std::optional<qint64> TfrmWorkOp::currentNode() const {
    QTreeWidgetItem* item = tree_->currentItem();
    if (!item || item->data(0, Qt::UserRole).toLongLong() == 0)
        return std::nullopt;
    return item->data(0, Qt::UserRole).toLongLong();
}

bool TfrmWorkOp::selectNode(qint64 id) {
    // Walks every item, collapsed ones included, and selects the first with that id.
    QTreeWidgetItemIterator it(tree_);
    for (; *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toLongLong() == id) {
            tree_->setCurrentItem(*it);
            return true;
        }
    }
    return false;
}

void TfrmWorkOp::nodeChanged() {
    // Skipped while the tree is being rebuilt or a child is being added; otherwise the status line
    // shows the node's name path.
    if (draggingOrLoading_)
        return;
    const auto node = currentNode();
    status_->setText(node ? nodeNamePath(db_, *node) : QString());
    loadList();
    updateNodeCommands();
}

void TfrmWorkOp::loadList() {
    // With no node, the list is emptied. A failed query leaves the earlier rows in place.
    const auto node = currentNode();
    try {
        if (node) {
            const OperationsQuery q = operationsUnderNode(db_, *node);
            loadQuery(q.sql, q.binds);
        } else {
            model_->clear();
        }
    } catch (const store::DbError&) {
        // The list keeps what it showed; the next node change tries again.
    }
}

void TfrmWorkOp::loadQuery(const QString& sql, const QVariantMap& binds) {
    // The headers follow the OpColumn order; selecting the first row gives currentOperationId a
    // value for the entry panel.
    ui::showRows(*model_, store::listQuery(db_, sql, binds),
                 {QStringLiteral("Код"), QStringLiteral("Операция"), QStringLiteral("Цена клиент"),
                  QStringLiteral("Цена техник"), QStringLiteral("Гаранционна"),
                  QStringLiteral("Норма време"), QStringLiteral("id")});
    applyPayMode();
    ui::fitColumnsOnce(gridOp_);
    if (model_->rowCount() > 0)
        gridOp_->selectRow(0);
}

void TfrmWorkOp::updateNodeCommands() {
    // The database decides whether the node may be deleted or given children; both buttons also
    // need the editing right.
    const auto node = currentNode();
    const bool editor = session_.holdsRight(store::Right::OperationsEditing);
    btnDelete_->setEnabled(editor && node && canDeleteNode(db_, *node));
    btnAddChild_->setEnabled(editor && node && canAddChild(db_, *node));
}

void TfrmWorkOp::refuseNode() {
    ui::error(this, nodeNameRefusalText());
}

void TfrmWorkOp::addNode() {
    // With no current item or a top-level current item, a new brand is asked for, because
    // top-level nodes are brands. Otherwise an unsaved sibling with id 0 is inserted, its parent
    // id is kept in column 1's item data, and its name is edited; treeItemChanged stores it once
    // the name is committed.
    if (!session_.holdsRight(store::Right::OperationsEditing) || panelOpen())
        return;
    QTreeWidgetItem* current = tree_->currentItem();
    if (!current || !current->parent()) {
        brandChain_->fillBrandList();
        eMarka_->setCurrentIndex(-1);
        eMarka_->setEditText(QString());
        setPanel(addRoot_);
        eMarka_->setFocus();
        return;
    }
    auto* item = new QTreeWidgetItem(current->parent());
    item->setData(0, Qt::UserRole, 0);
    item->setData(1, Qt::UserRole, current->parent()->data(0, Qt::UserRole));
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    // Making the new item current runs nodeChanged, which finds id 0 and empties the list while
    // the name is typed.
    tree_->setCurrentItem(item);
    tree_->editItem(item, 2);
}

void TfrmWorkOp::addChild() {
    // The signal blocker and the flag keep nodeChanged from running, so the list keeps the
    // parent's operations while the child's name is typed.
    const auto node = currentNode();
    if (!session_.holdsRight(store::Right::OperationsEditing) || !node ||
        !canAddChild(db_, *node) || panelOpen())
        return;
    QTreeWidgetItem* parent = tree_->currentItem();
    const QSignalBlocker block(tree_);
    auto* item = new QTreeWidgetItem(parent);
    item->setData(0, Qt::UserRole, 0);
    item->setData(1, Qt::UserRole, *node);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    parent->setExpanded(true);
    draggingOrLoading_ = true;
    tree_->setCurrentItem(item);
    draggingOrLoading_ = false;
    tree_->editItem(item, 2);
}

void TfrmWorkOp::treeItemChanged(QTreeWidgetItem* item, int column) {
    // Only name edits are handled, and those made by rebuilds are ignored.
    if (column != 2 || draggingOrLoading_)
        return;
    const qint64 id = item->data(0, Qt::UserRole).toLongLong();
    NodeResult result;
    try {
        // A new node is added under the parent id kept in column 1; an existing one is renamed.
        if (id == 0) {
            result = orders::addNode(db_, item->data(1, Qt::UserRole).toLongLong(), item->text(2));
        } else {
            const auto chain = nodeChain(db_, id);
            // A name unchanged apart from surrounding spaces writes nothing, and the rebuild
            // restores the stored text.
            if (!chain.isEmpty() && chain.last().name == item->text(2).trimmed()) {
                reloadTree(id); // unchanged: the edit is cancelled
                return;
            }
            result = renameNode(db_, id, item->text(2));
        }
    } catch (const store::DbError&) {
        // A database failure is reported as a duplicate name.
        result.refusal = NodeRefusal::DuplicateName;
    }
    if (!result.ok()) {
        refuseNode();
        // After a refusal the tree is rebuilt from the data, dropping the unsaved item or
        // restoring the old name; for a new node, the parent becomes current.
        reloadTree(id == 0 ? item->data(1, Qt::UserRole).toLongLong() : id);
        return;
    }
    reloadTree(result.id);
}

void TfrmWorkOp::treeEditorClosed() {
    // A new node left without a name is dropped.
    QTreeWidgetItem* item = tree_->currentItem();
    // Only an item still carrying id 0 with a blank name is removed, by rebuilding from the data
    // and selecting its parent.
    if (item && item->data(0, Qt::UserRole).toLongLong() == 0 && item->text(2).trimmed().isEmpty())
        reloadTree(item->data(1, Qt::UserRole).toLongLong());
}

void TfrmWorkOp::deleteNode() {
    const auto node = currentNode();
    if (!session_.holdsRight(store::Right::OperationsEditing) || !node || panelOpen())
        return;
    if (!canDeleteNode(db_, *node))
        return;
    if (!ui::ask(this, QStringLiteral("Изтриване на селекцията?"), QStringLiteral("Изтриване")))
        return;
    QTreeWidgetItem* item = tree_->currentItem();
    QTreeWidgetItem* parent = item->parent();
    // The position is taken before deleting. Example: with siblings A, B, C and C deleted at
    // position 2, the re-read siblings A, B give index min(2, 1) = 1, so B becomes current. With
    // no siblings left the parent is chosen, and a top-level node with none left falls to the
    // first node.
    const int position = parent ? parent->indexOfChild(item) : tree_->indexOfTopLevelItem(item);
    try {
        orders::deleteNode(db_, *node);
    } catch (const store::DbError& e) {
        // A failed delete is reported, but the tree is still rebuilt from the data.
        ui::error(this, e.message());
    }
    // The node now at the same position becomes the current one.
    std::optional<qint64> next;
    const qint64 parentId = parent ? parent->data(0, Qt::UserRole).toLongLong() : kNoParent;
    QList<TreeNode> siblings;
    for (const TreeNode& n : treeNodes(db_)) {
        if (n.parent == parentId)
            siblings << n;
    }
    std::sort(siblings.begin(), siblings.end(),
              [](const TreeNode& a, const TreeNode& b) { return a.name < b.name; });
    if (!siblings.isEmpty())
        next = siblings.at(std::min<int>(position, int(siblings.size()) - 1)).id;
    else if (parent)
        next = parentId;
    reloadTree(next);
}

void TfrmWorkOp::saveBrand() {
    // The pick chain handles leaving the brand field first, so the name read below is what the
    // field holds after that.
    brandChain_->leaveBrand();
    const QString brand = eMarka_->currentText().trimmed();
    // An empty name keeps the panel open and stores nothing, as does a refused name.
    if (brand.isEmpty())
        return;
    try {
        const NodeResult r = orders::addNode(db_, kNoParent, brand);
        if (!r.ok()) {
            refuseNode();
            return;
        }
        setPanel(nullptr);
        reloadTree(r.id);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
}

void TfrmWorkOp::cancelBrand() {
    // Nothing typed is offered for the catalogue when the field loses the focus.
    eMarka_->setEditText(QString());
    setPanel(nullptr);
}

void TfrmWorkOp::dropOperationsOn(const QList<qint64>& ids, qint64 nodeId) {
    // Even after a failure the list is reloaded from the data, and the node commands are updated
    // because the node's contents may have changed.
    try {
        moveOperations(db_, ids, nodeId);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
    loadList();
    updateNodeCommands();
}

void TfrmWorkOp::dropNodeOn(qint64 nodeId, qint64 targetId) {
    // A node dropped on itself is ignored; otherwise the moved node stays current after the
    // rebuild.
    if (nodeId == targetId)
        return;
    try {
        moveNode(db_, nodeId, targetId);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
    reloadTree(nodeId);
}

// Operations --------------------------------------------------------------------------------

std::optional<qint64> TfrmWorkOp::currentOperationId() const {
    // Gives nullopt when the list has no current cell, for example when it is empty.
    const QModelIndex current = gridOp_->currentIndex();
    if (!current.isValid())
        return std::nullopt;
    return model_->index(current.row(), ColId).data().toLongLong();
}

QList<qint64> TfrmWorkOp::selectedOperations() const {
    // Each selected row gives its hidden id once.
    QList<qint64> ids;
    for (const QModelIndex& row : gridOp_->selectionModel()->selectedRows())
        ids << model_->index(row.row(), ColId).data().toLongLong();
    return ids;
}

bool TfrmWorkOp::selectOperation(qint64 id) {
    for (int row = 0; row < model_->rowCount(); ++row) {
        if (model_->index(row, ColId).data().toLongLong() == id) {
            gridOp_->selectRow(row);
            return true;
        }
    }
    return false;
}

int TfrmWorkOp::listedOperations() const {
    return model_->rowCount();
}

QString TfrmWorkOp::statusText() const {
    return status_->text();
}

void TfrmWorkOp::newOperation() {
    // A new operation needs a current saved node to belong to. The warranty price left from the
    // previous edit is kept unless the field is empty; the other fields start at 0.
    if (!session_.holdsRight(store::Right::OperationsEditing) || panelOpen())
        return;
    if (tree_->topLevelItemCount() == 0 || !currentNode()) {
        ui::message(this, ui::captionMessage(), QStringLiteral("Няма въведени класификации!"),
                    ui::MessageIcon::Warning);
        return;
    }
    // No editing id marks the panel as adding a new operation.
    editingId_.reset();
    eCode_->clear();
    eOp_->clear();
    clientPrice_->setText(money(0));
    workerPrice_->setText(money(0));
    eTime_->setText(money(0));
    if (warrantyPrice_->text().isEmpty())
        warrantyPrice_->setText(money(0));
    setPanel(addOp_);
    eCode_->setFocus();
}

void TfrmWorkOp::editOperation() {
    // The operation is read again from the database; when it no longer exists, nothing opens.
    const auto id = currentOperationId();
    if (!session_.holdsRight(store::Right::OperationsEditing) || !id || panelOpen())
        return;
    const auto op = loadOperation(db_, *id);
    if (!op)
        return;
    editingId_ = op->id;
    eCode_->setText(op->code);
    eOp_->setText(op->name);
    clientPrice_->setText(money(op->clientPrice));
    workerPrice_->setText(money(op->workerPrice));
    warrantyPrice_->setText(money(op->warrantyPrice));
    eTime_->setText(money(op->hours));
    setPanel(addOp_);
    eOp_->setFocus();
}

void TfrmWorkOp::saveOperation() {
    // When editing, the stored record is the base, so fields not on the panel keep their values.
    // The three prices must lie within plus or minus the ceiling; the hours are not range-checked.
    // The worker price is checked only when its field is enabled, which happens in ByFixedAmount
    // mode.
    const auto node = currentNode();
    if (!node)
        return;
    Operation op;
    if (editingId_) {
        if (const auto stored = loadOperation(db_, *editingId_))
            op = *stored;
    }
    for (QLineEdit* price : {clientPrice_, workerPrice_, warrantyPrice_}) {
        if (!ui::amountWithin(this, price, -store::kPriceCeiling, store::kPriceCeiling,
                              store::nationalCurrency(db_)))
            return;
    }
    op.code = eCode_->text();
    op.name = eOp_->text();
    op.clientPrice = valueOf(clientPrice_);
    op.workerPrice = valueOf(workerPrice_);
    op.warrantyPrice = valueOf(warrantyPrice_);
    op.hours = valueOf(eTime_);
    try {
        const auto refusal =
            orders::saveOperation(db_, op, *node, OperationCheck{workerPrice_->isEnabled()});
        if (refusal == OperationRefusal::NegativePrice) {
            ui::message(this, ui::captionMessage(), operationRefusalText(*refusal),
                        ui::MessageIcon::Warning);
            return;
        }
        // A code already taken is reset to the operation's stored code, or cleared for a new one,
        // and the panel stays open.
        if (refusal == OperationRefusal::CodeTaken) {
            ui::message(this, QStringLiteral("Повтаряне"), operationRefusalText(*refusal),
                        ui::MessageIcon::Warning);
            const auto stored = editingId_ ? loadOperation(db_, *editingId_) : std::nullopt;
            eCode_->setText(stored ? stored->code : QString());
            eCode_->setFocus();
            return;
        }
        if (refusal == OperationRefusal::EmptyName) {
            ui::message(this, ui::captionMessage(), operationRefusalText(*refusal),
                        ui::MessageIcon::Error);
            eOp_->setFocus();
            return;
        }
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    // On success the list is reloaded and the row whose id equals op.id is selected.
    setPanel(nullptr);
    loadList();
    selectOperation(op.id);
    updateNodeCommands();
}

void TfrmWorkOp::cancelOperation() {
    setPanel(nullptr);
}

void TfrmWorkOp::deleteOperations() {
    // The selected rows are deleted after one confirmation. A failure is shown, but the list is
    // still reloaded from the data.
    if (!session_.holdsRight(store::Right::OperationsEditing) || model_->rowCount() == 0 ||
        panelOpen())
        return;
    const QList<qint64> ids = selectedOperations();
    if (ids.isEmpty())
        return;
    if (!ui::ask(
            this,
            QStringLiteral("Ще изтриете всички селектирани редове, \nжелаете ли да продължите?"),
            QStringLiteral("Изтриване")))
        return;
    try {
        orders::deleteOperations(db_, ids);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
    loadList();
    updateNodeCommands();
}

void TfrmWorkOp::go() {
    // The same button adds labour in order mode and searches by code otherwise.
    if (orderMode_)
        openEntry();
    else
        searchCode();
}

void TfrmWorkOp::searchCode() {
    // Fewer than three characters are refused, so "*a" is refused because the star counts. Unless
    // the text starts with a star, the first code beginning with it, minus a trailing star, is
    // selected; "AB1*" looks for "AB1". The results stay listed until the node changes.
    const QString text = eSearch_->text().trimmed();
    if (text.isEmpty())
        return;
    if (text.size() < 3) {
        ui::message(this, ui::captionMessage(),
                    QStringLiteral("Въведете поне 3 символа за търсене"), ui::MessageIcon::Warning);
        eSearch_->setFocus();
        return;
    }
    try {
        const OperationsQuery q = operationsByCode(db_, text);
        loadQuery(q.sql, q.binds);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    if (!text.startsWith(QLatin1Char('*'))) {
        QString begin = text;
        if (begin.endsWith(QLatin1Char('*')))
            begin.chop(1);
        for (int row = 0; row < model_->rowCount(); ++row) {
            if (model_->index(row, ColCode)
                    .data()
                    .toString()
                    .startsWith(begin, Qt::CaseInsensitive)) {
                gridOp_->selectRow(row);
                break;
            }
        }
    }
    gridOp_->setFocus();
    eSearch_->clear();
}

void TfrmWorkOp::printList() {
    // The printed title is the window title followed by the node path from the status line.
    if (model_->rowCount() == 0)
        return;
    ui::PrintHeader header;
    header.title = windowTitle() + QStringLiteral(" - ") + status_->text();
    ui::printGrid(this, *gridOp_, header);
}

void TfrmWorkOp::printAll() {
    // The whole catalogue is loaded into the list only for printing, and loadList then restores
    // the current node's operations.
    loadQuery(allOperations().sql, {});
    if (model_->rowCount() > 0) {
        ui::PrintHeader header;
        header.title = windowTitle();
        ui::printGrid(this, *gridOp_, header);
    }
    loadList();
}

void TfrmWorkOp::exportList() {
    if (model_->rowCount() == 0)
        return;
    ui::exportGrid(this, *gridOp_, ui::ExportOptions{QStringLiteral("work_operations")});
}

void TfrmWorkOp::exportAll() {
    // As with printing, the full catalogue replaces the list for the export and the node's list is
    // restored afterwards.
    loadQuery(allOperations().sql, {});
    if (model_->rowCount() > 0)
        ui::exportGrid(this, *gridOp_, ui::ExportOptions{QStringLiteral("work_operations")});
    loadList();
}

// Panels ------------------------------------------------------------------------------------

void TfrmWorkOp::setPanel(QFrame* panel) {
    // A null panel hides all three. The tree and list are disabled while a panel is open, so the
    // selection the panel relies on cannot change. The entry panel sits 50 pixels inside the
    // list's top-left corner; the others are centred in the dialog.
    for (QFrame* p : {addRoot_, addOp_, pInsert_})
        p->setVisible(p == panel);
    tree_->setEnabled(!panel);
    gridOp_->setEnabled(!panel);
    if (panel) {
        panel->adjustSize();
        const QPoint corner = panel == pInsert_ ? gridOp_->geometry().topLeft() + QPoint(50, 50)
                                                : rect().center() - panel->rect().center();
        panel->move(corner);
        panel->raise();
    }
}

bool TfrmWorkOp::panelOpen() const {
    return addRoot_->isVisible() || addOp_->isVisible() || pInsert_->isVisible();
}

void TfrmWorkOp::closeEvent(QCloseEvent* event) {
    // The dialog cannot be closed while a panel is open; closing it leaves order mode and hides
    // the order strip.
    if (panelOpen()) {
        event->ignore();
        return;
    }
    orderMode_ = false;
    panButtons_->hide();
    QDialog::closeEvent(event);
}

void TfrmWorkOp::reject() {
    // Escape, like closing, is ignored while a panel is open and otherwise leaves order mode.
    if (panelOpen())
        return;
    orderMode_ = false;
    panButtons_->hide();
    QDialog::reject();
}

bool TfrmWorkOp::eventFilter(QObject* watched, QEvent* event) {
    // Left and Right collapse or expand only the current item and are consumed; other keys keep
    // their usual handling.
    if (watched == tree_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (QTreeWidgetItem* item = tree_->currentItem()) {
            if (key->key() == Qt::Key_Right) {
                item->setExpanded(true);
                return true;
            }
            if (key->key() == Qt::Key_Left) {
                item->setExpanded(false);
                return true;
            }
        }
    }
    // The value at focus-in is the baseline that applyFactor later scales from.
    if ((watched == wTime_ || watched == eCoef_) && event->type() == QEvent::FocusIn)
        remember(static_cast<QLineEdit*>(watched));
    return QDialog::eventFilter(watched, event);
}

// Order mode entry --------------------------------------------------------------------------

void TfrmWorkOp::openEntry() {
    // With an empty list the catalogue choice is disabled and free text is chosen. The blockers
    // keep the radio buttons from pricing the entry before the single computeEntry at the end. The
    // hours field appears only in ByTime mode.
    if (!orderMode_ || panelOpen())
        return;
    cmbClerks_->setCurrentIndex(0);
    const bool empty = model_->rowCount() == 0;
    rb1_->setEnabled(!empty);
    const QSignalBlocker b1(rb1_);
    const QSignalBlocker b2(rb2_);
    (empty ? rb2_ : rb1_)->setChecked(true);
    const bool byTime = payMode() == PayMode::ByTime;
    wTime_->setVisible(byTime);
    wTimeLabel_->setVisible(byTime);
    eCoef_->setText(QStringLiteral("1"));
    setPanel(pInsert_);
    computeEntry();
}

void TfrmWorkOp::computeEntry() {
    // An unknown technician name gives default rates. With the catalogue chosen but no readable
    // current operation, the free-text pricing applies although the radio button stays checked.
    const auto tech = technicianByName(db_, cmbClerks_->currentText());
    const TechnicianRates rates = tech ? tech->rates : TechnicianRates{};
    const PayMode mode = payMode();
    const bool catalogue = rb1_->isChecked();
    std::optional<Operation> op;
    if (catalogue) {
        if (const auto id = currentOperationId())
            op = loadOperation(db_, *id);
    }
    if (catalogue && op) {
        entry_ = priceCatalogueOperation(mode, orderType_, rates, toCatalogueOperation(*op));
        eInsOp_->setReadOnly(true);
        clPrice_->setReadOnly(true);
        payClerk_->setReadOnly(mode == PayMode::ByTime);
        eCoef_->setReadOnly(false);
    } else {
        entry_ = priceFreeText(mode, orderType_, rates);
        eInsOp_->setReadOnly(false);
        eCoef_->setReadOnly(true);
        const bool byTime = mode == PayMode::ByTime;
        // A free-text client price is typed only when pay is not by time and the order type is 0.
        clPrice_->setReadOnly(byTime || orderType_ != 0);
        payClerk_->setReadOnly(byTime);
    }
    // Pricing always starts at factor 1, so the next factor change scales from 1.
    entry_.coefficient = 1;
    showEntry();
}

void TfrmWorkOp::showEntry() {
    eInsOp_->setText(entry_.description);
    clPrice_->setText(money(entry_.clientPrice));
    payClerk_->setText(money(entry_.technicianAmount));
    // Hours and the factor read as the amounts beside them do: "1,50".
    wTime_->setText(store::formatMoney(entry_.hours));
    eCoef_->setText(store::formatMoney(entry_.coefficient));
}

void TfrmWorkOp::remember(QLineEdit* field) {
    // Both factor fields share this baseline, so it must be taken on each focus-in.
    remembered_ = valueOf(field);
}

void TfrmWorkOp::applyFactor(QLineEdit* field) {
    // The amounts currently shown are the base, so hand-typed prices are kept and scaled. The old
    // and new factor values go to rescale, and the new value becomes the baseline for the next
    // change.
    const double now = valueOf(field);
    entry_.clientPrice = valueOf(clPrice_);
    entry_.technicianAmount = valueOf(payClerk_);
    rescale(entry_, remembered_, now);
    remembered_ = now;
    clPrice_->setText(money(entry_.clientPrice));
    payClerk_->setText(money(entry_.technicianAmount));
}

void TfrmWorkOp::confirmEntry() {
    if (!pInsert_->isVisible())
        return;
    // An empty, unparsable or zero factor, such as "0,00", keeps the panel open with the factor
    // field focused.
    const double coefficient = valueOf(eCoef_);
    if (eCoef_->text().trimmed().isEmpty() || coefficient == 0) {
        eCoef_->setFocus();
        return;
    }
    for (QLineEdit* price : {clPrice_, payClerk_}) {
        if (!ui::amountWithin(this, price, -store::kPriceCeiling, store::kPriceCeiling,
                              store::nationalCurrency(db_)))
            return;
    }
    const QString description = eInsOp_->text().trimmed();
    if (description.isEmpty()) {
        ui::message(this, ui::captionMessage(), QStringLiteral("Въведете описание на труда"),
                    ui::MessageIcon::Warning);
        eInsOp_->setFocus();
        return;
    }
    // Amounts are rounded to money. Hours count only when the hours field is shown, and an
    // operation id is stored only for the catalogue choice. Storing the choice also leaves order
    // mode and accepts the dialog.
    LabourChoice c;
    c.entry.description = description;
    c.entry.clientPrice = store::roundMoney(valueOf(clPrice_));
    c.entry.technicianAmount = store::roundMoney(valueOf(payClerk_));
    c.entry.hours = wTime_->isVisible() ? valueOf(wTime_) : 0;
    c.entry.coefficient = coefficient;
    if (rb1_->isChecked())
        c.operationId = currentOperationId();
    c.technician = cmbClerks_->currentText();
    choice_ = c;
    setPanel(nullptr);
    orderMode_ = false;
    panButtons_->hide();
    accept();
}

void TfrmWorkOp::closeEntry() {
    // Only the panel closes; order mode continues, so another entry can be opened.
    setPanel(nullptr);
}
