/*
 * Takes second-hand articles on consignment: the owner's details, a list of article lines and the
 * final save. The lines live in lines_, and showLines() rebuilds the grid model and the totals
 * from them after every change. A floating line panel edits one line at a time: while it is shown
 * the main area is disabled, and every slot checks linePanelShown() first. accept() validates the
 * owner, saves through takeOnConsignment, reports the contract number actually used and can
 * preview the consignment contract.
 */
#include "secondhand/intake_dialog.h"

#include "secondhand/contract_window.h"
#include "shell/help_window.h"
#include "shell/session.h"
#include "store/currency.h"
#include "store/database.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"
#include "ui/row_list.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace secondhand;

namespace {

using Reason = Refusal::Reason;

// Where the line panel opens, over the top left of the dialog.
constexpr int kPanelOffset = 32;

// A flat button with a pointing cursor and underlined text, so it reads as a link.
QPushButton* link(QWidget* parent, const char* name, const QString& text) {
    QPushButton* button = ui::namedPlainButton(parent, name, text);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("color: #0645ad; text-decoration: underline;"));
    return button;
}

QString exitQuestion() {
    // The blank before the line break is part of the question as it has always read.
    return QStringLiteral("Внимание: Има въведени данни, които ще бъдате изтрити! \nМоля "
                          "потвърдете изхода без запис на данните");
}

} // namespace

// currency_ must be set here because the line panel's price labels are built from it further down.
TfrmGet::TfrmGet(store::Database& db, shell::Session& session, QWidget* parent)
    : QDialog(parent), db_(db), session_(session), currency_(store::nationalCurrency(db)) {
    setObjectName(QStringLiteral("TfrmGet"));
    setWindowTitle(QStringLiteral("Приемане на уреди за продажба на консигнация"));

    pMain_ = new QWidget(this);
    pMain_->setObjectName(QStringLiteral("pMain"));

    // The owner.
    auto* owner = new QGroupBox(QStringLiteral("Собственик (консигнант)"), pMain_);
    eNames_ = ui::namedEdit(owner, "eNames", kNameLength);
    eAdres_ = ui::namedEdit(owner, "eAdres", kTextLength);
    eEGN_ = ui::namedEdit(owner, "eEGN", kPersonalNoLength);
    // Only digits can be typed; an empty number is still allowed here and left to checkConsignor.
    ui::acceptOnly(eEGN_, QStringLiteral("[0-9]*"));
    eLK_ = ui::namedEdit(owner, "eLK", kIdCardLength);
    eDogNo_ = ui::namedEdit(owner, "eDogNo");
    // The contract number is shown but never typed: first the predicted next number, then the
    // number actually saved.
    eDogNo_->setReadOnly(true);
    eDogNo_->setFocusPolicy(Qt::NoFocus);
    eDogNo_->setMaximumWidth(110);
    eDogNo_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* ids = new QHBoxLayout;
    ids->addWidget(eEGN_);
    ids->addSpacing(12);
    ids->addWidget(new QLabel(QStringLiteral("Лична карта №:"), owner));
    ids->addWidget(eLK_);
    auto* ownerForm = new QFormLayout(owner);
    ownerForm->addRow(QStringLiteral("Договор №:"), eDogNo_);
    ownerForm->addRow(QStringLiteral("Име, презиме, фамилия:"), eNames_);
    ownerForm->addRow(QStringLiteral("Адрес:"), eAdres_);
    ownerForm->addRow(QStringLiteral("ЕГН:"), ids);

    // The articles.
    auto* articles = new QGroupBox(QStringLiteral("Уреди"), pMain_);
    mSet_ = new QStandardItemModel(this);
    grMem_ = ui::rowList(articles, "grMem", mSet_);
    grMem_->horizontalHeader()->setStretchLastSection(false);
    grMem_->setMinimumHeight(150);
    auto* ins = new QAction(QStringLiteral("Нов уред"), grMem_);
    ins->setObjectName(QStringLiteral("Ins"));
    ins->setShortcut(Qt::Key_Insert);
    // With a widget shortcut, Insert adds a line only while the grid has focus.
    ins->setShortcutContext(Qt::WidgetShortcut);
    grMem_->addAction(ins);
    connect(ins, &QAction::triggered, this, &TfrmGet::addLine);
    // Double-click edits the focused line; with no line focused, openLinePanel gets nullopt and
    // opens an empty panel instead.
    connect(grMem_, &QTableView::doubleClicked, this, &TfrmGet::editOrAddLine);
    lbAdd_ = link(articles, "lbAdd", QStringLiteral("Редакция"));
    lbAdd1_ = link(articles, "lbAdd1", QStringLiteral("Добавяне"));
    lbDel_ = link(articles, "lbDel", QStringLiteral("Изтриване"));
    connect(lbAdd_, &QPushButton::clicked, this, &TfrmGet::editOrAddLine);
    connect(lbAdd1_, &QPushButton::clicked, this, &TfrmGet::addLine);
    connect(lbDel_, &QPushButton::clicked, this, &TfrmGet::deleteLine);
    eGetSum_ = ui::readOnlyAmount(articles, "eGetSum");
    eSaleSum_ = ui::readOnlyAmount(articles, "eSaleSum");
    eGetSum_->setMaximumWidth(120);
    eSaleSum_->setMaximumWidth(120);
    auto* links = new QHBoxLayout;
    links->addWidget(lbAdd1_);
    links->addWidget(lbAdd_);
    links->addWidget(lbDel_);
    links->addStretch();
    links->addWidget(new QLabel(QStringLiteral("Общо изкупна цена:"), articles));
    links->addWidget(eGetSum_);
    links->addSpacing(8);
    links->addWidget(new QLabel(QStringLiteral("Общо продажна цена:"), articles));
    links->addWidget(eSaleSum_);
    auto* articlesLayout = new QVBoxLayout(articles);
    articlesLayout->addWidget(grMem_);
    articlesLayout->addLayout(links);

    // The end.
    chkPay_ = new QCheckBox(QStringLiteral("Изплащане на собственика сега"), pMain_);
    chkPay_->setObjectName(QStringLiteral("chkPay"));
    chkPrn_ = new QCheckBox(QStringLiteral("Печат на договора"), pMain_);
    chkPrn_->setObjectName(QStringLiteral("chkPrn"));
    chkPrn_->setChecked(true);
    btnOk_ = ui::namedPlainButton(pMain_, "btnOk", QStringLiteral("Запис"));
    btnCancel_ = ui::namedPlainButton(pMain_, "btnCancel", QStringLiteral("Отказ"));
    connect(btnOk_, &QPushButton::clicked, this, &TfrmGet::accept);
    connect(btnCancel_, &QPushButton::clicked, this, &TfrmGet::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkPay_);
    buttons->addWidget(chkPrn_);
    buttons->addStretch();
    buttons->addWidget(btnOk_);
    buttons->addWidget(btnCancel_);

    auto* mainLayout = new QVBoxLayout(pMain_);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->addWidget(owner);
    mainLayout->addWidget(articles, 1);
    mainLayout->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pMain_);

    // The line panel.
    addSet_ = ui::floatingPanel(this, "addSet");
    eArt_ = ui::namedEdit(addSet_, "eArt", kTextLength);
    eArtNote_ = ui::namedEdit(addSet_, "eArtNote", kTextLength);
    eGetPrice_ = ui::amountEdit(addSet_, "eGetPrice", /*allowMinus*/ false);
    eSalePrice_ = ui::amountEdit(addSet_, "eSalePrice", /*allowMinus*/ false);
    btnRec_ = ui::namedPlainButton(addSet_, "btnRec", QStringLiteral("Запис"));
    btnNo_ = ui::namedPlainButton(addSet_, "btnNo", QStringLiteral("Отказ"));
    connect(btnRec_, &QPushButton::clicked, this, &TfrmGet::saveLine);
    connect(btnNo_, &QPushButton::clicked, this, &TfrmGet::discardLine);
    for (QLineEdit* edit : {eArt_, eArtNote_, eGetPrice_, eSalePrice_})
        connect(edit, &QLineEdit::returnPressed, this, &TfrmGet::saveLine);
    auto* lineForm = new QFormLayout;
    lineForm->addRow(QStringLiteral("Уред:"), eArt_);
    lineForm->addRow(QStringLiteral("Описание:"), eArtNote_);
    const QString unit = store::currencyText(currency_);
    lineForm->addRow(QStringLiteral("Изкупна цена (%1):").arg(unit), eGetPrice_);
    lineForm->addRow(QStringLiteral("Продажна цена (%1):").arg(unit), eSalePrice_);
    auto* lineButtons = new QHBoxLayout;
    lineButtons->addStretch();
    lineButtons->addWidget(btnRec_);
    lineButtons->addWidget(btnNo_);
    auto* lineLayout = new QVBoxLayout(addSet_);
    lineLayout->addWidget(ui::panelTitle(addSet_, QStringLiteral("Уред")));
    lineLayout->addLayout(lineForm);
    lineLayout->addLayout(lineButtons);
    addSet_->setFixedWidth(440);
    addSet_->adjustSize();

    // If the number cannot be read, the error is shown and the dialog still opens with whatever
    // shownNumber_ already held.
    try {
        shownNumber_ = nextContractNumber(db_);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
    eDogNo_->setText(QString::number(shownNumber_));
    showLines();
    shell::addHelpAction(this, "actHelp", QStringLiteral("СтокиВтораРъка"));
    resize(720, 560);
    eNames_->setFocus();
}

bool TfrmGet::linePanelShown() const {
    // isHidden rather than isVisible, so the answer does not depend on whether the dialog itself
    // is on screen.
    return !addSet_->isHidden();
}

void TfrmGet::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The layout does not manage the panel, so it is put back at its fixed offset after each
    // resize.
    addSet_->move(kPanelOffset, kPanelOffset);
}

std::optional<int> TfrmGet::focusedLine() const {
    const QModelIndex current = grMem_->currentIndex();
    // No current index, or a row past the end of lines_, means no line is focused.
    if (!current.isValid() || current.row() >= lines_.size())
        return std::nullopt;
    return current.row();
}

void TfrmGet::showLines() {
    // The focused row is read before clear() drops the current index. Example: with row 3 focused
    // and one line deleted, three lines remain and min(3, 2) selects row 2.
    const std::optional<int> keep = focusedLine();
    mSet_->clear();
    mSet_->setColumnCount(4); // the headers stand over an empty list too
    double get = 0;
    double sale = 0;
    for (const IntakeLine& line : lines_) {
        mSet_->appendRow({ui::valueCell(line.article), ui::valueCell(line.note),
                          ui::valueCell(line.consignorPrice), ui::valueCell(line.salePrice)});
        get += line.consignorPrice;
        sale += line.salePrice;
    }
    ui::setHeaders(*mSet_, {QStringLiteral("Уред"), QStringLiteral("Описание"),
                            QStringLiteral("Изкупна цена"), QStringLiteral("Продажна цена")});
    grMem_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grMem_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // Columns from 2 onward are the two prices.
    for (int price = 2; price < mSet_->columnCount(); ++price)
        grMem_->horizontalHeader()->setSectionResizeMode(price, QHeaderView::ResizeToContents);
    // The unrounded sums are rounded once for display; each line was already rounded in saveLine.
    eGetSum_->setText(store::formatMoney(store::roundMoney(get)));
    eSaleSum_->setText(store::formatMoney(store::roundMoney(sale)));
    if (!lines_.isEmpty())
        grMem_->selectRow(std::min(keep.value_or(0), int(lines_.size()) - 1));
    // Saving needs at least one line. lbAdd_ stays enabled because, with no focused line, it adds
    // one.
    btnOk_->setEnabled(!lines_.isEmpty());
    lbAdd_->setEnabled(true);
    lbDel_->setEnabled(!lines_.isEmpty());
}

void TfrmGet::openLinePanel(std::optional<int> line) {
    // nullopt means a new line, and editing_ remembers which case the panel is in until it closes.
    // A new line shows empty price fields rather than zeros.
    editing_ = line;
    const IntakeLine shown = line ? lines_[*line] : IntakeLine{};
    eArt_->setText(shown.article);
    eArtNote_->setText(shown.note);
    eGetPrice_->setText(line ? store::formatMoney(shown.consignorPrice) : QString());
    eSalePrice_->setText(line ? store::formatMoney(shown.salePrice) : QString());
    // Disabling the main area makes the panel the only part of the dialog that can be used.
    pMain_->setEnabled(false);
    addSet_->move(kPanelOffset, kPanelOffset);
    addSet_->show();
    addSet_->raise();
    eArt_->setFocus();
}

void TfrmGet::closeLinePanel() {
    // editing_ is cleared whenever the panel closes, whether it was saved or discarded.
    editing_.reset();
    addSet_->hide();
    pMain_->setEnabled(true);
    grMem_->setFocus();
}

void TfrmGet::addLine() {
    // Does nothing while the panel is already open, so an open edit is never replaced.
    if (!linePanelShown())
        openLinePanel(std::nullopt);
}

void TfrmGet::editOrAddLine() {
    if (!linePanelShown())
        openLinePanel(focusedLine());
}

void TfrmGet::deleteLine() {
    if (linePanelShown())
        return;
    // Without a focused line nothing is deleted.
    if (const auto line = focusedLine()) {
        lines_.removeAt(*line);
        showLines();
    }
}

void TfrmGet::saveLine() {
    if (!linePanelShown())
        return;
    IntakeLine line;
    line.article = eArt_->text();
    line.note = eArtNote_->text();
    // Text that is no amount counts as none, which the checks refuse.
    line.consignorPrice = store::parseMoney(eGetPrice_->text()).value_or(0);
    line.salePrice = store::parseMoney(eSalePrice_->text()).value_or(0);
    // A refused line keeps the panel open and focuses the field at fault; any reason other than
    // the article or consignor price points to the sale price.
    if (const auto problem = checkLine(line, currency_)) {
        ui::error(this, problem->text);
        QLineEdit* field = problem->reason == Reason::NoArticle        ? eArt_
                           : problem->reason == Reason::ConsignorPrice ? eGetPrice_
                                                                       : eSalePrice_;
        field->setFocus();
        field->selectAll();
        return;
    }
    // Rounding happens only after the checks, so the checks see the amounts as typed.
    line.consignorPrice = store::roundMoney(line.consignorPrice);
    line.salePrice = store::roundMoney(line.salePrice);
    if (editing_)
        lines_[*editing_] = line;
    else
        lines_.append(line);
    // Computed before closeLinePanel() clears editing_. Example: appending to two lines gives
    // three, and row 2 is selected.
    const int row = editing_.value_or(int(lines_.size()) - 1);
    closeLinePanel();
    showLines();
    // showLines() reselects the previously focused row, so the saved line is selected explicitly
    // afterwards.
    grMem_->selectRow(row);
}

void TfrmGet::discardLine() {
    if (linePanelShown())
        closeLinePanel();
}

void TfrmGet::accept() {
    // No save while a line is open or the list is empty, whatever triggered accept.
    if (linePanelShown() || lines_.isEmpty())
        return;
    Consignor consignor{eNames_->text(), eAdres_->text(), eLK_->text(), eEGN_->text()};
    const auto problem = checkConsignor(consignor);
    // The name and address are written back into their fields as checkConsignor left them, whether
    // or not a problem was found.
    eNames_->setText(consignor.name);
    eAdres_->setText(consignor.address);
    if (problem) {
        ui::error(this, problem->text);
        // Any reason other than name, address or personal number points to the ID card field.
        QLineEdit* field = problem->reason == Reason::NoName       ? eNames_
                           : problem->reason == Reason::NoAddress  ? eAdres_
                           : problem->reason == Reason::PersonalNo ? eEGN_
                                                                   : eLK_;
        field->setFocus();
        field->selectAll();
        return;
    }
    Outcome<IntakeResult> outcome;
    try {
        outcome =
            takeOnConsignment(db_, {consignor, lines_, chkPay_->isChecked(), session_.userId()});
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    // A refusal keeps the dialog open with all its data, so the user can correct it and save
    // again.
    if (outcome.refusal) {
        ui::error(this, outcome.refusal->text);
        return;
    }
    result_ = outcome.done;
    eDogNo_->setText(QString::number(result_->contract));
    // The number shown at opening was only predicted; another workstation may have taken it before
    // the save.
    if (result_->contract != shownNumber_)
        ui::info(this, QStringLiteral("Договорът е записан под № %1, защото № %2 междувременно "
                                      "беше зает от друго работно място.")
                           .arg(result_->contract)
                           .arg(shownNumber_));
    // Once saved, the lines no longer count as unsaved data.
    lines_.clear();
    if (chkPrn_->isChecked()) {
        // The contract window lives only for this block. If its template fails, it has already
        // reported the error and preview() does nothing.
        TfrmDogKons contract(db_, result_->contract, session_.userName(), this,
                             session_.settings().showLevaBeside());
        contract.preview();
    }
    QDialog::accept();
}

void TfrmGet::reject() {
    // Escape or close is ignored while a line is open.
    if (linePanelShown())
        return; // the line is saved or discarded first
    // Unsaved lines need confirmation, with "no" as the default answer.
    if (!lines_.isEmpty() && !ui::askNoByDefault(this, exitQuestion(), QStringLiteral("Изход")))
        return;
    QDialog::reject();
}
