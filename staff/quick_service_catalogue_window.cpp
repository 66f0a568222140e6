/*
 * Builds a dialog that maintains the quick service catalogue and, once offerTechnicians has been
 * called, hands selected services over for a chosen technician. The list is a read-only query
 * model that is reloaded after every save or delete. The floating entry panel is tied to
 * editedId_: openPanel sets it, hidePanel clears it, and setBrowsing switches the rest of the
 * window off while it is set. New, edit, delete, hand-over and close all refuse to act while the
 * panel is open. The hand-over stores its result in the dialog and accepts it, so the caller reads
 * that result after the dialog closes.
 */
#include "staff/quick_service_catalogue_window.h"

#include "shell/help_window.h"
#include "store/currency.h"
#include "store/database.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"
#include "ui/row_list.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>
#include <limits>

using staff::QuickService;
using staff::ServiceRefusal;

namespace {

// Where the entry panel floats over the list.
constexpr QPoint kPanelPlace(32, 56);

// An empty price field counts as 0; text that is no amount as no number at all.
double typedAmount(const QLineEdit* edit) {
    // A blank field counts as 0, so a blank technician amount saves as 0, but a blank client price
    // is refused by the later check.
    if (edit->text().trimmed().isEmpty())
        return 0;
    // Text that does not parse becomes NaN rather than 0, so the isfinite test in
    // checkQuickService refuses it against the right field.
    return store::parseMoney(edit->text()).value_or(std::numeric_limits<double>::quiet_NaN());
}

QString amountText(double amount) {
    return store::formatMoney(amount);
}

} // namespace

TfrmShortServ::TfrmShortServ(store::Database& db, QWidget* parent)
    : QDialog(parent), db_(db), currency_(store::nationalCurrency(db)) {
    setObjectName(QStringLiteral("TfrmShortServ"));
    setWindowTitle(QStringLiteral("Бързи услуги"));
    setSizeGripEnabled(true);

    // Toolbar
    pTop_ = new QFrame(this);
    pTop_->setObjectName(QStringLiteral("pTop"));
    auto* opNew = ui::namedPlainButton(pTop_, "opNew", QStringLiteral("Нова"));
    auto* opEdit = ui::namedPlainButton(pTop_, "opEdit", QStringLiteral("Редакция"));
    auto* opDelete = ui::namedPlainButton(pTop_, "opDelete", QStringLiteral("Изтриване"));
    opDelete->setToolTip(QStringLiteral("Изтрива всички избрани услуги"));
    connect(opNew, &QPushButton::clicked, this, &TfrmShortServ::newService);
    connect(opEdit, &QPushButton::clicked, this, &TfrmShortServ::editService);
    connect(opDelete, &QPushButton::clicked, this, &TfrmShortServ::deleteServices);
    auto* top = new QHBoxLayout(pTop_);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(opNew);
    top->addWidget(opEdit);
    top->addWidget(opDelete);
    top->addStretch();

    // List: several services can be selected and handed over at once.
    model_ = new QSqlQueryModel(this);
    grid_ = ui::rowList(this, "grid", model_);
    // Extended selection lets several rows be marked for deleteServices and takeServices.
    grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid_->horizontalHeader()->setStretchLastSection(false);
    // In picking mode a double-click does nothing; in maintenance mode it edits the current row,
    // and editService itself refuses while the panel is open.
    connect(grid_, &QTableView::doubleClicked, this, [this] {
        if (!picking_)
            editService();
    });

    // Technician panel, only for the recording window.
    pBottom_ = new QFrame(this);
    pBottom_->setObjectName(QStringLiteral("pBottom"));
    cbClerks_ = new QComboBox(pBottom_);
    cbClerks_->setObjectName(QStringLiteral("cbClerks"));
    cbClerks_->setMinimumWidth(220);
    cbOk_ = ui::namedPlainButton(pBottom_, "cbOk", QStringLiteral("Избери"));
    cbOk_->setToolTip(QStringLiteral("Добавя избраните услуги за избрания техник"));
    cbNo_ = ui::namedPlainButton(pBottom_, "cbNo", QStringLiteral("Отказ"));
    connect(cbOk_, &QPushButton::clicked, this, &TfrmShortServ::takeServices);
    connect(cbNo_, &QPushButton::clicked, this, &TfrmShortServ::reject);
    auto* bottom = new QHBoxLayout(pBottom_);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(new QLabel(QStringLiteral("Техник:"), pBottom_));
    bottom->addWidget(cbClerks_, 1);
    bottom->addWidget(cbOk_);
    bottom->addWidget(cbNo_);
    pBottom_->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pTop_);
    layout->addWidget(grid_, 1);
    layout->addWidget(pBottom_);

    // Entry panel
    pAdd_ = ui::floatingPanel(this, "pAdd");
    // The edit limits typing to kServiceNameLength, and checkQuickService checks the same limit
    // again after trimming.
    eShort_ = ui::namedEdit(pAdd_, "eShort", staff::kServiceNameLength);
    ePr1_ = ui::amountEdit(pAdd_, "ePr1", /*allowMinus*/ false);
    ui::refuseMinus(ePr1_, QStringLiteral("Цената към клиент се въвежда без знак."));
    ePr2_ = ui::amountEdit(pAdd_, "ePr2", /*allowMinus*/ false);
    ui::refuseMinus(ePr2_, QStringLiteral("Сумата за техника не може да е отрицателна."));
    btnRec_ = ui::namedPlainButton(pAdd_, "btnRec", QStringLiteral("Запис"));
    btnNo_ = ui::namedPlainButton(pAdd_, "btnNo", QStringLiteral("Отказ"));
    connect(btnRec_, &QPushButton::clicked, this, &TfrmShortServ::recordService);
    connect(btnNo_, &QPushButton::clicked, this, &TfrmShortServ::cancelService);
    // Return in any field of the panel saves, the same as btnRec.
    for (QLineEdit* edit : {eShort_, ePr1_, ePr2_})
        connect(edit, &QLineEdit::returnPressed, this, &TfrmShortServ::recordService);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Услуга:"), eShort_);
    // Both price labels name the currency read when the window opened.
    const QString unit = store::currencyText(currency_);
    form->addRow(QStringLiteral("Цена към клиент (%1):").arg(unit), ePr1_);
    form->addRow(QStringLiteral("За техника (%1):").arg(unit), ePr2_);
    auto* panelButtons = new QHBoxLayout;
    panelButtons->addStretch();
    panelButtons->addWidget(btnRec_);
    panelButtons->addWidget(btnNo_);
    auto* panel = new QVBoxLayout(pAdd_);
    panelTitle_ = ui::panelTitle(pAdd_, QStringLiteral("Нова услуга"));
    panel->addWidget(panelTitle_);
    panel->addLayout(form);
    panel->addLayout(panelButtons);
    pAdd_->setFixedWidth(440);
    pAdd_->adjustSize();
    // The panel floats over the list outside the layout, at a fixed place; resizeEvent moves it
    // back there.
    pAdd_->move(kPanelPlace);

    shell::addHelpAction(this, "Action1", QStringLiteral("Бързи_услуги"));
    resize(560, 420);
    setBrowsing(true);
    reload();
}

void TfrmShortServ::offerTechnicians(const QStringList& names, const QString& preset) {
    picking_ = true;
    cbClerks_->clear();
    cbClerks_->addItems(names);
    const int index = cbClerks_->findText(preset);
    // A preset that is not among the names falls back to the first name; an empty list leaves no
    // technician chosen (index -1), which takeServices then refuses.
    cbClerks_->setCurrentIndex(index >= 0 ? index : (names.isEmpty() ? -1 : 0));
    pBottom_->show();
    // Keeps the panel's buttons matching whether an entry is open when the technician panel
    // appears.
    setBrowsing(!editing());
}

int TfrmShortServ::serviceCount() const {
    return model_->rowCount();
}

void TfrmShortServ::reload(std::optional<qint64> focusId) {
    try {
        // fetchAllRows loads every row instead of the query model's first batch, so serviceCount
        // and selectRowWithId see the whole catalogue.
        ui::showRows(*model_, staff::quickServiceRows(db_), staff::quickServiceHeaders());
        ui::fetchAllRows(*model_);
    } catch (const store::DbError& e) {
        // On a database error the list is emptied and the column setup below still runs on the
        // empty model.
        model_->clear();
        ui::error(this, e.message());
    }
    grid_->setColumnHidden(staff::ServiceId, true);
    grid_->resizeColumnsToContents();
    grid_->horizontalHeader()->setSectionResizeMode(staff::ServiceName, QHeaderView::Stretch);
    grid_->clearSelection();
    // Selects the row with focusId, such as a service just saved; when no id is given or the row
    // is gone, the first row is selected, if there is one.
    if (!(focusId && ui::selectRowWithId(grid_, staff::ServiceId, *focusId)) &&
        model_->rowCount() > 0)
        grid_->selectRow(0);
    grid_->setFocus();
}

QuickService TfrmShortServ::serviceInRow(int row) const {
    // row must be a valid row of the model; the columns are read by the staff column constants.
    const auto value = [&](int column) { return model_->index(row, column).data(); };
    return {value(staff::ServiceId).toLongLong(), value(staff::ServiceName).toString(),
            value(staff::ServiceClientPrice).toDouble(),
            value(staff::ServiceTechnicianAmount).toDouble()};
}

QList<qint64> TfrmShortServ::selectedIds() const {
    QList<qint64> ids;
    // The indexes are taken in the id column, so their data is the service id.
    for (const QModelIndex& index : grid_->selectionModel()->selectedRows(staff::ServiceId))
        ids << index.data().toLongLong();
    // Nothing marked: the row the user stands on.
    if (ids.isEmpty()) {
        if (const auto current = ui::currentRowId(grid_, staff::ServiceId))
            ids << *current;
    }
    return ids;
}

// The entry panel ---------------------------------------------------------------------------

void TfrmShortServ::setBrowsing(bool browsing) {
    // Two modes: while browsing, everything except the panel buttons works; while an entry is
    // open, only btnRec and btnNo do, which also keeps cbOk from handing services over mid-edit.
    pTop_->setEnabled(browsing);
    grid_->setEnabled(browsing);
    pBottom_->setEnabled(browsing);
    cbOk_->setEnabled(browsing);
    cbNo_->setEnabled(browsing);
    btnRec_->setEnabled(!browsing);
    btnNo_->setEnabled(!browsing);
}

void TfrmShortServ::openPanel(const QuickService& service) {
    // Setting editedId_ makes editing() true; openPanel({}) gives id 0, which marks a new service
    // with an empty name and blank prices.
    editedId_ = service.id;
    panelTitle_->setText(service.id == 0 ? QStringLiteral("Нова услуга")
                                         : QStringLiteral("Редакция на услуга"));
    eShort_->setText(service.name);
    // A new service's prices start blank, so an untouched client price becomes 0 through
    // typedAmount and is refused.
    ePr1_->setText(service.id == 0 ? QString() : amountText(service.clientPrice));
    ePr2_->setText(service.id == 0 ? QString() : amountText(service.technicianAmount));
    setBrowsing(false);
    pAdd_->move(kPanelPlace);
    pAdd_->show();
    pAdd_->raise();
    eShort_->setFocus();
    eShort_->selectAll();
}

void TfrmShortServ::hidePanel() {
    editedId_.reset();
    pAdd_->hide();
    setBrowsing(true);
    grid_->setFocus();
}

void TfrmShortServ::newService() {
    if (editing())
        return;
    openPanel({});
}

void TfrmShortServ::editService() {
    if (editing())
        return;
    const QModelIndex current = grid_->currentIndex();
    if (!current.isValid())
        return;
    openPanel(serviceInRow(current.row()));
}

void TfrmShortServ::recordService() {
    if (!editing())
        return;
    // The name goes to the store untrimmed; saveQuickService trims it and writes back the trimmed
    // name and, for a new service, its id.
    QuickService service{*editedId_, eShort_->text(), typedAmount(ePr1_), typedAmount(ePr2_)};
    std::optional<ServiceRefusal> refusal;
    try {
        refusal = staff::saveQuickService(db_, service);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    if (!refusal) {
        hidePanel();
        // Reloads on the id saveQuickService filled in, so a new service ends up selected.
        reload(service.id);
        return;
    }
    // After a refusal the panel stays open; the switch picks the field to correct, except for
    // Field::None.
    ui::message(this, refusal->caption, refusal->text, ui::MessageIcon::Warning);
    QLineEdit* field = nullptr;
    switch (refusal->field) {
    case ServiceRefusal::Field::Name:
        field = eShort_;
        break;
    case ServiceRefusal::Field::ClientPrice:
        field = ePr1_;
        break;
    case ServiceRefusal::Field::TechnicianAmount:
        field = ePr2_;
        break;
    case ServiceRefusal::Field::None:
        // Deleted elsewhere meanwhile: nothing left to edit.
        hidePanel();
        reload();
        return;
    }
    // Focus returns to the refused field with its text selected so it can be retyped.
    field->setFocus();
    field->selectAll();
}

void TfrmShortServ::cancelService() {
    if (!editing())
        return;
    // The id is copied before hidePanel clears editedId_; a cancelled edit keeps its row selected,
    // while a cancelled new entry leaves the selection as it was.
    const auto keep = *editedId_;
    hidePanel();
    if (keep != 0)
        ui::selectRowWithId(grid_, staff::ServiceId, keep);
}

void TfrmShortServ::deleteServices() {
    if (editing() || model_->rowCount() == 0)
        return;
    // Marked rows, or the current row when none is marked.
    const QList<qint64> ids = selectedIds();
    if (ids.isEmpty())
        return;
    if (!ui::ask(this,
                 QStringLiteral("Ще изтриете всички селектирани редове, \nжелаете ли да "
                                "продължите?"),
                 QStringLiteral("Изтриване")))
        return;
    try {
        staff::deleteQuickServices(db_, ids);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
    reload();
}

// Handing services over -------------------------------------------------------------------

void TfrmShortServ::takeServices() {
    // Hand-over needs picking mode, a closed panel, a chosen technician and at least one marked
    // row.
    if (!picking_ || editing())
        return;
    if (cbClerks_->currentIndex() < 0) {
        ui::message(this, ui::captionMessage(),
                    QStringLiteral("Изберете техника, който е извършил услугите."),
                    ui::MessageIcon::Warning);
        cbClerks_->setFocus();
        return;
    }
    QList<QuickService> chosen;
    // Unlike deleteServices, only marked rows count here; a current row that is not marked is not
    // taken.
    for (const QModelIndex& index : grid_->selectionModel()->selectedRows())
        chosen << serviceInRow(index.row());
    if (chosen.isEmpty()) {
        ui::message(this, ui::captionMessage(),
                    QStringLiteral("Изберете една или повече услуги от списъка."),
                    ui::MessageIcon::Warning);
        grid_->setFocus();
        return;
    }
    // The result is stored before accept so the caller can read chosenServices and
    // chosenTechnician after the dialog returns.
    chosen_ = chosen;
    chosenTechnician_ = cbClerks_->currentText();
    accept();
}

void TfrmShortServ::reject() {
    // cbNo, Escape and the close box all reach here, and none of them closes the window while an
    // entry is open.
    if (editing())
        return;
    QDialog::reject();
}

void TfrmShortServ::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Keeps the floating panel at its fixed place after every resize.
    pAdd_->move(kPanelPlace);
}
