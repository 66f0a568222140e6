/*
 * A framed panel for entering or editing one part, laid over its parent widget and dragged with
 * the mouse. startNew or startEdit fill the fields from part_, loading it first when editing, and
 * show the panel centred. save copies the fields into a copy of part_ and hands it to savePart; on
 * success it keeps that copy, hides and emits saved then closed. The type and maker picks are
 * filled from the name lists with an empty first item. The "..." buttons or F3 open the list
 * windows modally and refill both picks afterwards, keeping the other pick's choice.
 */
#include "warehouse/part_edit_panel.h"

#include "store/database.h"
#include "ui/barcode_reader.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"
#include "warehouse/name_register_window.h"

#include <QAction>
#include <QComboBox>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace warehouse {

namespace {} // namespace

PartEditPanel::PartEditPanel(store::Database& db, const QString& saveButtonName, QWidget* parent)
    : QFrame(parent), db_(db) {
    setObjectName(QStringLiteral("pEdit"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    // The frame filters its own events so presses and moves on its background drag it (see
    // eventFilter).
    installEventFilter(this);

    dbPart_ = ui::namedEdit(this, "dbPart");
    lookType_ = new QComboBox(this);
    lookType_->setObjectName(QStringLiteral("LookType"));
    lookMarka_ = new QComboBox(this);
    lookMarka_->setObjectName(QStringLiteral("lookMarka"));
    dbBarcode_ = ui::namedEdit(this, "dbBarcode");
    dbBarcode_->setMaxLength(ui::kMaxBarcodeLength);
    // The barcode accepts only capital Latin letters, digits and dashes.
    ui::acceptOnly(dbBarcode_, QStringLiteral("[-0-9A-Z]*"));
    ePartNo_ = ui::namedEdit(this, "ePartNo");
    // The catalogue number also allows dots, slashes and spaces.
    ui::acceptOnly(ePartNo_, QStringLiteral("[-./0-9A-Z ]*"));
    eCatalogs_ = ui::namedEdit(this, "eCatalogs");
    eCatalogs_->setMaxLength(200);
    moreInfo_ = new QPlainTextEdit(this);
    moreInfo_->setObjectName(QStringLiteral("moreInfo"));
    moreInfo_->setFixedHeight(70);

    auto* button1 = ui::namedButton(this, "Button1", QStringLiteral("..."));
    button1->setToolTip(QStringLiteral("Типове части"));
    auto* btnAddMarka = ui::namedButton(this, "btnAddMarka", QStringLiteral("..."));
    btnAddMarka->setToolTip(QStringLiteral("Марки (производители)"));
    for (QPushButton* b : {button1, btnAddMarka})
        b->setFixedWidth(32);
    connect(button1, &QPushButton::clicked, this, &PartEditPanel::openTypes);
    connect(btnAddMarka, &QPushButton::clicked, this, &PartEditPanel::openMakers);

    // Opens the list behind the pick field that has the focus.
    auto* action2 = new QAction(this);
    action2->setObjectName(QStringLiteral("Action2"));
    action2->setShortcut(QKeySequence(Qt::Key_F3));
    // F3 works only while the focus is inside this panel.
    action2->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(action2);
    // With neither pick focused, F3 does nothing.
    connect(action2, &QAction::triggered, this, [this] {
        if (lookType_->hasFocus())
            openTypes();
        else if (lookMarka_->hasFocus())
            openMakers();
    });

    auto withButton = [this](QWidget* field, QPushButton* b) {
        auto* row = new QHBoxLayout;
        row->addWidget(field, 1);
        row->addWidget(b);
        return row;
    };
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Означение:"), dbPart_);
    form->addRow(QStringLiteral("Тип:"), withButton(lookType_, button1));
    form->addRow(QStringLiteral("Марка:"), withButton(lookMarka_, btnAddMarka));
    form->addRow(QStringLiteral("Баркод:"), dbBarcode_);
    form->addRow(QStringLiteral("Каталожен №:"), ePartNo_);
    form->addRow(QStringLiteral("Каталози:"), eCatalogs_);
    form->addRow(QStringLiteral("Описание:"), moreInfo_);

    // The save button's object name comes from the caller and is converted to Latin-1.
    btnRec_ = ui::namedButton(this, saveButtonName.toLatin1().constData(), QStringLiteral("Запис"));
    auto* btnCancel = ui::namedButton(this, "btnCancel", QStringLiteral("Отказ"));
    connect(btnRec_, &QPushButton::clicked, this, &PartEditPanel::save);
    connect(btnCancel, &QPushButton::clicked, this, &PartEditPanel::cancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnRec_);
    buttons->addWidget(btnCancel);

    auto* title = new QLabel(QStringLiteral("Данни за частта"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setFixedWidth(460);
    adjustSize();
    hide();
}

void PartEditPanel::fillPicks() {
    const auto fill = [this](QComboBox* field, const NameList& list) {
        field->clear();
        // The empty first item carries null data, which chosenId reads as no choice.
        field->addItem(QString(), QVariant());
        for (const NamedEntry& entry : namesOf(db_, list))
            field->addItem(entry.name, entry.id);
    };
    fill(lookType_, kPartTypes);
    fill(lookMarka_, kPartMakers);
}

void PartEditPanel::pick(QComboBox* field, std::optional<qint64> id) {
    // An absent id or one not in the list gives index 0, the empty item: findData returning -1
    // becomes max(0, -1) = 0.
    field->setCurrentIndex(id ? std::max(0, field->findData(*id)) : 0);
}

void PartEditPanel::startNew(const QString& barcode) {
    // The whole part is reset so nothing from an earlier edit remains; only the barcode is given.
    part_ = Part{};
    part_.barcode = barcode;
    startEdit(0);
}

void PartEditPanel::startEdit(qint64 partId) {
    // Id 0 keeps part_ as startNew set it; a part that fails to load leaves the panel hidden.
    if (partId != 0) {
        const auto loaded = loadPart(db_, partId);
        if (!loaded)
            return;
        part_ = *loaded;
    }
    namesChanged_ = false;
    // The picks are refilled on every start, so names changed since the last edit appear.
    fillPicks();
    dbPart_->setText(part_.part);
    pick(lookType_, part_.typeId);
    pick(lookMarka_, part_.makerId);
    dbBarcode_->setText(part_.barcode);
    ePartNo_->setText(part_.partNo);
    eCatalogs_->setText(part_.catalogs);
    moreInfo_->setPlainText(part_.opis);
    showCentred();
    dbPart_->setFocus();
    dbPart_->selectAll();
}

void PartEditPanel::showCentred() {
    QWidget* host = parentWidget();
    adjustSize();
    // The position is clamped at 0, so in a host smaller than the panel it sits at the top-left.
    move(std::max(0, (host->width() - width()) / 2), std::max(0, (host->height() - height()) / 2));
    show();
    raise();
}

void PartEditPanel::setBarcode(const QString& code) {
    dbBarcode_->setText(code.left(ui::kMaxBarcodeLength));
}

void PartEditPanel::focusField(PartField field) {
    // Designation falls through to the designation field, the default target.
    QWidget* target = dbPart_;
    switch (field) {
    case PartField::Type:
        target = lookType_;
        break;
    case PartField::Maker:
        target = lookMarka_;
        break;
    case PartField::Barcode:
        target = dbBarcode_;
        break;
    case PartField::Designation:
        break;
    }
    target->setFocus();
    // Only line edits get their text selected; the picks just take the focus.
    if (auto* line = qobject_cast<QLineEdit*>(target))
        line->selectAll();
}

void PartEditPanel::save() {
    if (!isEditing())
        return;
    btnRec_->setFocus();
    // The fields go into a copy, so a refused save leaves part_ as it was.
    Part part = part_;
    part.part = dbPart_->text().trimmed();
    dbPart_->setText(part.part);
    part.typeId = chosenId(lookType_);
    part.makerId = chosenId(lookMarka_);
    part.barcode = dbBarcode_->text();
    part.partNo = ePartNo_->text();
    part.catalogs = eCatalogs_->text();
    part.opis = moreInfo_->toPlainText();
    std::optional<PartProblem> problem;
    try {
        problem = savePart(db_, part);
    } catch (const store::DbError&) {
        ui::error(this, QStringLiteral("Такава част вече е въведена!"));
        focusField(PartField::Designation);
        return;
    }
    if (problem) {
        // A non-empty noDesignationMessage_ replaces the standard text, but only for a missing
        // designation.
        const bool ownWords =
            problem->kind == PartProblemKind::NoDesignation && !noDesignationMessage_.isEmpty();
        ui::warning(this, ownWords ? noDesignationMessage_ : problem->message);
        focusField(problem->field);
        return;
    }
    // part_ takes the id assigned by savePart, so saving again updates that row instead of
    // inserting.
    part_ = part;
    hide();
    // saved is emitted before closed, both after the panel is hidden.
    Q_EMIT saved(part.id);
    Q_EMIT closed();
}

void PartEditPanel::cancel() {
    hide();
    Q_EMIT closed();
}

std::optional<qint64> PartEditPanel::chosenId(const QComboBox* field) {
    if (field->currentData().isNull())
        return std::nullopt;
    return field->currentData().toLongLong();
}

void PartEditPanel::openTypes() {
    TsrType types(db_, window());
    // Closed without a new or another entry, the window leaves the part's type as it was.
    types.setCurrentEntry(chosenId(lookType_));
    // exec blocks until the window closes; its current entry then becomes the type pick, or the
    // empty item when there is none.
    types.exec();
    // Set whether or not anything in the list changed.
    namesChanged_ = true;
    const auto chosen = types.currentId();
    // The maker's id is kept before fillPicks clears both picks and is restored afterwards; a
    // maker no longer listed falls back to the empty item.
    const auto maker = lookMarka_->currentData();
    fillPicks();
    pick(lookType_, chosen);
    lookMarka_->setCurrentIndex(std::max(0, lookMarka_->findData(maker)));
    lookType_->setFocus();
}

void PartEditPanel::openMakers() {
    TsrPartMarka makers(db_, window());
    makers.setCurrentEntry(chosenId(lookMarka_));
    makers.exec();
    namesChanged_ = true;
    const auto chosen = makers.currentId();
    const auto type = lookType_->currentData();
    fillPicks();
    lookType_->setCurrentIndex(std::max(0, lookType_->findData(type)));
    pick(lookMarka_, chosen);
    lookMarka_->setFocus();
}

bool PartEditPanel::eventFilter(QObject* watched, QEvent* event) {
    // A press stores the offset inside the frame, and each move puts the frame so that point stays
    // under the cursor: pressed at (30, 10) with the cursor at parent point (200, 150), the frame
    // moves to (170, 140). Both events are consumed.
    if (watched == this) {
        if (event->type() == QEvent::MouseButtonPress) {
            dragOffset_ = static_cast<QMouseEvent*>(event)->position().toPoint();
            return true;
        }
        if (event->type() == QEvent::MouseMove && parentWidget()) {
            const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            move(parentWidget()->mapFromGlobal(global) - dragOffset_);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace warehouse
