/*
 * A dialog that lists client firms in a read-only query model and edits one firm at a time in a
 * floating panel over the list. newFirm, editFirm and openWithClientName fill the panel through
 * showPanel. saveFirm reads the panel back through panelFirm and saves with invoicing::saveFirm.
 * It then either reloads with the saved firm selected or focuses the field a problem names.
 * editing_ marks the panel as open: the list and its buttons stay disabled and reject does nothing
 * until the firm is saved or cancelled. The panel can be dragged by its background, and a click on
 * an e-mail or web cell opens it.
 */
#include "invoicing/clients_window.h"

#include "store/database.h"
#include "store/list_query.h"
#include "ui/grid_export.h"
#include "ui/grid_printer.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"
#include "ui/row_list.h"

#include <QBrush>
#include <QDesktopServices>
#include <QDoubleSpinBox>
#include <QFont>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSqlQueryModel>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

using invoicing::ClientFirm;
using invoicing::FirmField;

namespace {

// Must follow the column order of the SELECT in reload; ColId is how rows are matched to firm ids.
enum Column {
    ColName,
    ColId,
    ColDN,
    ColBStat,
    ColMOL,
    ColAdres,
    ColContact,
    ColPhones,
    ColMail,
    ColWeb,
    ColReduction,
    ColReductJobs
};

bool isLinkColumn(int column) {
    return column == ColMail || column == ColWeb;
}

// Firms on alternating light yellow and light green rows; e-mail and web are links.
class FirmsModel : public QSqlQueryModel {
public:
    using QSqlQueryModel::QSqlQueryModel;
    // Only colours and the link font are overridden; shown values come from the query. Link
    // columns are blue and underlined on every row.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::BackgroundRole)
            return QBrush(index.row() % 2 == 0 ? QColor(255, 255, 230) : QColor(236, 255, 236));
        if (role == Qt::ForegroundRole)
            return QBrush(isLinkColumn(index.column()) ? Qt::blue : Qt::black);
        if (role == Qt::FontRole && isLinkColumn(index.column())) {
            QFont link;
            link.setUnderline(true);
            return link;
        }
        return QSqlQueryModel::data(index, role);
    }
};

// What a click on a link cell opens; nothing for an empty cell.
std::optional<QUrl> linkOf(const QModelIndex& index) {
    // Text is trimmed, so a cell of blanks only counts as empty.
    const QString text = index.data().toString().trimmed();
    if (text.isEmpty() || !isLinkColumn(index.column()))
        return std::nullopt;
    if (index.column() == ColMail)
        return QUrl(QStringLiteral("mailto:") + text);
    // Text without a scheme is taken by fromUserInput as a web address.
    return QUrl::fromUserInput(text);
}

// The pattern also allows the empty text, so the field may stay blank. The required lengths are
// enforced by checkFirm when saving.
QLineEdit* digitsEdit(QWidget* parent, const char* name, int maxLength) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(maxLength);
    // Only the digits get in; every other key is dropped.
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return edit;
}

QLineEdit* textEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

// Allows 0 to 100 with two decimals; the shown suffix is not part of the value.
QDoubleSpinBox* percentEdit(QWidget* parent, const char* name) {
    auto* edit = new QDoubleSpinBox(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setRange(0, 100);
    edit->setDecimals(2);
    edit->setSuffix(QStringLiteral(" %"));
    return edit;
}

} // namespace

TsmPeoples::TsmPeoples(store::Database& db, QWidget* parent) : QDialog(parent), db_(db) {
    setObjectName(QStringLiteral("TsmPeoples"));
    setWindowTitle(QStringLiteral("Въвеждане/редакция на клиенти"));
    buildList();
    buildPanel();
    reload();
    // Row 0 gives Edit and Delete a firm to act on from the start.
    if (model_->rowCount() > 0)
        grid_->selectRow(0);
    grid_->resizeColumnsToContents();
    resize(1000, 560);
}

void TsmPeoples::buildList() {
    // Parented to the dialog, so the model is deleted with it.
    model_ = new FirmsModel(this);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("Grid"));
    grid_->setModel(model_);
    ui::prepareRowList(grid_);
    connect(grid_, &QTableView::doubleClicked, this, &TsmPeoples::editFirm);
    // A single click on a non-empty e-mail or web cell opens it as mailto: or as a web address;
    // other cells do nothing here.
    connect(grid_, &QTableView::clicked, this, [](const QModelIndex& index) {
        if (const auto url = linkOf(index))
            QDesktopServices::openUrl(*url);
    });

    btnNew_ = ui::namedButton(this, "btnNew", QStringLiteral("Нов"));
    btnEdit_ = ui::namedButton(this, "btnEdit", QStringLiteral("Редакция"));
    btnDel_ = ui::namedButton(this, "btnDel", QStringLiteral("Изтриване"));
    btnPrn_ = ui::namedButton(this, "btnPrn", QStringLiteral("Печат"));
    btnExp_ = ui::namedButton(this, "btnExp", QStringLiteral("Експорт"));
    btnExit_ = ui::namedButton(this, "btnExit", QStringLiteral("Изход"));
    connect(btnNew_, &QPushButton::clicked, this, &TsmPeoples::newFirm);
    connect(btnEdit_, &QPushButton::clicked, this, &TsmPeoples::editFirm);
    connect(btnDel_, &QPushButton::clicked, this, &TsmPeoples::deleteFirm);
    connect(btnPrn_, &QPushButton::clicked, this, &TsmPeoples::printList);
    connect(btnExp_, &QPushButton::clicked, this, &TsmPeoples::exportList);
    // Exit goes through reject, so it too is ignored while a firm is in the panel.
    connect(btnExit_, &QPushButton::clicked, this, &TsmPeoples::reject);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnNew_, btnEdit_, btnDel_, btnPrn_, btnExp_})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btnExit_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(grid_);
}

void TsmPeoples::buildPanel() {
    panel_ = new QFrame(this);
    panel_->setObjectName(QStringLiteral("grEdit"));
    panel_->setFrameShape(QFrame::Panel);
    panel_->setFrameShadow(QFrame::Raised);
    panel_->setAutoFillBackground(true);
    // Lets eventFilter drag the panel by presses on its own background; presses on its child
    // widgets go to those widgets.
    panel_->installEventFilter(this);

    eName_ = textEdit(panel_, "eName");
    eDN_ = digitsEdit(panel_, "eDN", 10);
    eBStat_ = digitsEdit(panel_, "eBStat", 13);
    eAdres_ = textEdit(panel_, "eAdres");
    eMOL_ = textEdit(panel_, "eMOL");
    eContact_ = textEdit(panel_, "eContact");
    ePhone_ = textEdit(panel_, "ePhone");
    eMail_ = textEdit(panel_, "eMail");
    eWeb_ = textEdit(panel_, "eWeb");
    eMemo_ = new QPlainTextEdit(panel_);
    eMemo_->setObjectName(QStringLiteral("eMemo"));
    eMemo_->setFixedHeight(60);
    eOtst_ = percentEdit(panel_, "eOtst");
    eOtstTrud_ = percentEdit(panel_, "eOtstTrud");
    // Trims on leaving the field, matching the trimming invoicing::trimmed applies when saving.
    connect(eName_, &QLineEdit::editingFinished, this,
            [this] { eName_->setText(eName_->text().trimmed()); });
    connect(eAdres_, &QLineEdit::editingFinished, this,
            [this] { eAdres_->setText(eAdres_->text().trimmed()); });
    connect(eMOL_, &QLineEdit::editingFinished, this,
            [this] { eMOL_->setText(eMOL_->text().trimmed()); });

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Име на фирмата:"), eName_);
    form->addRow(QStringLiteral("Данъчен №:"), eDN_);
    form->addRow(QStringLiteral("БУЛСТАТ:"), eBStat_);
    form->addRow(QStringLiteral("Адрес:"), eAdres_);
    form->addRow(QStringLiteral("МОЛ:"), eMOL_);
    form->addRow(QStringLiteral("Лице за контакт:"), eContact_);
    form->addRow(QStringLiteral("Телефони:"), ePhone_);
    form->addRow(QStringLiteral("E-mail:"), eMail_);
    form->addRow(QStringLiteral("Web:"), eWeb_);
    form->addRow(QStringLiteral("Бележки:"), eMemo_);
    form->addRow(QStringLiteral("Отстъпка за части:"), eOtst_);
    form->addRow(QStringLiteral("Отстъпка за труд:"), eOtstTrud_);

    btnRec_ = ui::namedButton(panel_, "btnRec", QStringLiteral("Запис"));
    auto* btnCancel = ui::namedButton(panel_, "BtnCancel", QStringLiteral("Отказ"));
    connect(btnRec_, &QPushButton::clicked, this, &TsmPeoples::saveFirm);
    connect(btnCancel, &QPushButton::clicked, this, &TsmPeoples::cancelEdit);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnRec_);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(panel_);
    auto* title = new QLabel(QStringLiteral("Данни за клиента"), panel_);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    layout->addLayout(form);
    layout->addLayout(buttons);
    panel_->setMinimumWidth(460);
    panel_->adjustSize();
    // The panel is not in the dialog's layout, so it floats above the list and starts hidden.
    panel_->hide();
}

void TsmPeoples::reload(std::optional<qint64> focusId) {
    // An explicit id wins; otherwise the current firm is kept selected across the reload.
    const std::optional<qint64> keep = focusId ? focusId : currentFirmId();
    try {
        ui::showRows(
            *model_,
            store::listQuery(db_, QStringLiteral("SELECT Name, ID, DN, BStat, MOL, Adres, Contact, "
                                                 "phones, email, web, Reduction, ReductJobs "
                                                 "FROM firms ORDER BY Name, ID")),
            {"Име", "№", "Данъчен №", "БУЛСТАТ", "МОЛ", "Адрес", "Лице за контакт", "Телефони",
             "E-mail", "Web", "Отстъпка части %", "Отстъпка труд %"});
    } catch (const store::DbError& e) {
        // On failure the list is emptied and the error shown; a kept id then finds no row.
        model_->clear();
        ui::error(this, e.message());
    }
    if (keep)
        selectFirm(*keep);
    // Re-evaluates Edit and Delete against the new row count without reopening the list during
    // editing.
    setListEnabled(!editing_);
}

void TsmPeoples::selectFirm(qint64 id) {
    ui::selectRowWithId(grid_, ColId, id);
}

std::optional<qint64> TsmPeoples::currentFirmId() const {
    return ui::currentRowId(grid_, ColId);
}

void TsmPeoples::showPanel(const ClientFirm& firm) {
    editing_ = true;
    editedId_ = firm.id;
    eName_->setText(firm.name);
    eDN_->setText(firm.dn);
    eBStat_->setText(firm.bstat);
    eAdres_->setText(firm.adres);
    eMOL_->setText(firm.mol);
    eContact_->setText(firm.contact);
    ePhone_->setText(firm.phones);
    eMail_->setText(firm.email);
    eWeb_->setText(firm.web);
    eMemo_->setPlainText(firm.moreInfo);
    eOtst_->setValue(firm.reduction);
    eOtstTrud_->setValue(firm.reductJobs);
    panel_->adjustSize();
    // Centred in the dialog, with the top clamped to 0 so a panel taller than the dialog starts at
    // its top edge.
    panel_->move((width() - panel_->width()) / 2, std::max(0, (height() - panel_->height()) / 2));
    panel_->show();
    panel_->raise();
    setListEnabled(false);
    eName_->setFocus();
    eName_->selectAll();
}

void TsmPeoples::hidePanel() {
    editing_ = false;
    panel_->hide();
    setListEnabled(true);
    btnNew_->setFocus();
}

void TsmPeoples::setListEnabled(bool enabled) {
    // While a firm is in the panel the list is neither changed, printed nor exported.
    for (QWidget* w : std::initializer_list<QWidget*>{grid_, btnNew_, btnPrn_, btnExp_, btnExit_})
        w->setEnabled(enabled);
    // Edit and Delete also need at least one row.
    btnEdit_->setEnabled(enabled && model_->rowCount() > 0);
    btnDel_->setEnabled(enabled && model_->rowCount() > 0);
}

ClientFirm TsmPeoples::panelFirm() const {
    ClientFirm f;
    // editedId_ is 0 for a new firm, which makes invoicing::saveFirm insert rather than update.
    f.id = editedId_;
    f.name = eName_->text();
    f.dn = eDN_->text();
    f.bstat = eBStat_->text();
    f.adres = eAdres_->text();
    f.mol = eMOL_->text();
    f.contact = eContact_->text();
    f.phones = ePhone_->text();
    f.email = eMail_->text();
    f.web = eWeb_->text();
    f.moreInfo = eMemo_->toPlainText();
    f.reduction = eOtst_->value();
    f.reductJobs = eOtstTrud_->value();
    return f;
}

// Name, and any value not listed, maps to the name field.
QLineEdit* TsmPeoples::fieldFor(FirmField field) const {
    switch (field) {
    case FirmField::TaxNumber:
        return eDN_;
    case FirmField::Bulstat:
        return eBStat_;
    case FirmField::Name:
        break;
    }
    return eName_;
}

void TsmPeoples::newFirm() {
    showPanel(ClientFirm{});
}

void TsmPeoples::editFirm() {
    const auto id = currentFirmId();
    if (!id)
        return;
    if (const auto firm = invoicing::loadFirm(db_, *id))
        showPanel(*firm);
}

// Opens the editor only if the selection actually reached that id, so a firm missing from the list
// is not opened.
void TsmPeoples::startEditingFirm(qint64 id) {
    selectFirm(id);
    if (currentFirmId() == id)
        editFirm();
}

void TsmPeoples::openWithClientName(const QString& name) {
    // An empty name does nothing, while a name of blanks still goes on to the lookup.
    if (name.isEmpty())
        return;
    // A known firm is only selected, not opened; the lookup gets the name untrimmed.
    if (const auto firm = invoicing::findFirmByName(db_, name)) {
        selectFirm(firm->id);
        return;
    }
    ClientFirm fresh;
    fresh.name = name.trimmed();
    showPanel(fresh);
    // The name is already filled in, so entry continues at the tax number.
    if (!fresh.name.isEmpty())
        eDN_->setFocus();
}

void TsmPeoples::saveFirm() {
    // Taking focus ends editing in the focused edit, so its editingFinished trimming runs before
    // panelFirm reads the fields.
    btnRec_->setFocus();
    ClientFirm firm = panelFirm();
    try {
        // On a problem or a database error the panel stays open with everything as typed.
        if (const auto problem = invoicing::saveFirm(db_, firm)) {
            ui::warning(this, problem->message);
            QLineEdit* field = fieldFor(problem->field);
            field->setFocus();
            field->selectAll();
            return;
        }
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    hidePanel();
    // firm.id was set by invoicing::saveFirm, so a newly inserted firm is selected too.
    reload(firm.id);
    grid_->resizeColumnsToContents();
}

void TsmPeoples::cancelEdit() {
    hidePanel();
}

void TsmPeoples::deleteFirm() {
    const auto id = currentFirmId();
    if (!id)
        return;
    const auto refuse = [this](const QList<invoicing::FirmUse>& uses) {
        ui::message(this, QStringLiteral(" Изтриване"), invoicing::firmInUseMessage(uses),
                    ui::MessageIcon::Warning);
    };
    try {
        // Checked first so a firm in use is refused without asking; deleteFirm checks again before
        // deleting.
        if (const auto uses = invoicing::firmUses(db_, *id); !uses.isEmpty()) {
            refuse(uses);
        } else if (ui::ask(this, QStringLiteral("Наистина ли желаете да изтриете избрания клиент?"),
                           QStringLiteral("Изтриване"))) {
            // Another workstation may have put the firm to use while the question was open.
            if (const auto kept = invoicing::deleteFirm(db_, *id); !kept.isEmpty())
                refuse(kept);
            // Runs whether the firm was deleted or kept, so the list shows what is in the
            // database.
            reload();
        }
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
    grid_->setFocus();
}

void TsmPeoples::printList() {
    // Columns are fitted to their contents first, so the printed widths follow the data.
    grid_->resizeColumnsToContents();
    ui::PrintHeader header;
    header.title = QStringLiteral("Клиенти");
    ui::printGrid(this, *grid_, header);
}

void TsmPeoples::exportList() {
    // Nothing is exported from an empty list.
    if (model_->rowCount() == 0)
        return;
    ui::ExportOptions options;
    options.proposedName = QStringLiteral("Clients");
    options.startInDocuments = true;
    ui::exportGrid(this, *grid_, options);
}

void TsmPeoples::reject() {
    // A firm being entered is either saved or cancelled first.
    if (editing_)
        return;
    QDialog::reject();
}

bool TsmPeoples::eventFilter(QObject* watched, QEvent* event) {
    if (watched == panel_) {
        if (event->type() == QEvent::MouseButtonPress) {
            // Remembers where inside the panel it was grabbed; the press is consumed.
            dragOffset_ = static_cast<QMouseEvent*>(event)->position().toPoint();
            return true;
        }
        if (event->type() == QEvent::MouseMove) {
            const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            // Keeps the grab point under the cursor. Example: grabbed at (20,10) with the cursor
            // at (300,200) in dialog coordinates puts the panel's top-left at (280,190).
            panel_->move(mapFromGlobal(global) - dragOffset_);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
