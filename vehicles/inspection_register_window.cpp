/*
 * A dialog that lists technical inspections and lets the user search, print and export them. A
 * toolbar toggle shows or hides the search panel. Each search turns the panel's boxes into a
 * vehicles::InspectionSearch, writes its readable description into a hidden memo and refills the
 * query model through vehicles::inspectionRows. The last successful search is kept in searched_,
 * and printList takes the header's period from it. Every show by the program resets the panel to
 * the month of today_, so setToday must come before show to move that period.
 */
#include "vehicles/inspection_register_window.h"

#include "store/database.h"
#include "store/period.h"
#include "ui/grid_export.h"
#include "ui/grid_printer.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"
#include "ui/period_pickers.h"
#include "ui/row_list.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSqlQueryModel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

using vehicles::InspectionSearch;
using vehicles::SearchField;

namespace {

// The title printed above the list.
QString printTitle() {
    return QStringLiteral("Технически прегледи");
}

// Each action gets an object name so it can be found by that name later.
QAction* namedAction(QWidget* parent, const char* name, const QString& text) {
    auto* action = new QAction(text, parent);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

} // namespace

// db_ is a reference, so the Database must outlive the window. buildSearchPanel runs before the
// layout because it creates pSearch_, and the model exists before its headers are set.
TfrmSprGTP::TfrmSprGTP(store::Database& db, QWidget* parent) : QDialog(parent), db_(db) {
    setObjectName(QStringLiteral("TfrmSprGTP"));
    setWindowTitle(QStringLiteral("Справка технически прегледи"));

    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("toolbar"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* mnExit = namedAction(this, "mnExit", QStringLiteral("Изход"));
    // The toggle is checkable, and its toggled signal drives showSearchPanel, which sets the
    // toggle back only when it differs.
    toggleSearch_ = namedAction(this, "TBVisibilityToggleItem1", QStringLiteral("Търсене"));
    toggleSearch_->setCheckable(true);
    auto* print = namedAction(this, "TBItem1", QStringLiteral("Печат"));
    auto* exportList = namedAction(this, "TBItem2", QStringLiteral("Експорт"));
    connect(mnExit, &QAction::triggered, this, &TfrmSprGTP::reject);
    connect(toggleSearch_, &QAction::toggled, this, &TfrmSprGTP::showSearchPanel);
    connect(print, &QAction::triggered, this, &TfrmSprGTP::printList);
    connect(exportList, &QAction::triggered, this, &TfrmSprGTP::exportList);
    toolbar->addAction(toggleSearch_);
    toolbar->addSeparator();
    toolbar->addAction(print);
    toolbar->addAction(exportList);
    toolbar->addSeparator();
    toolbar->addAction(mnExit);

    buildSearchPanel();

    model_ = new QSqlQueryModel(this);
    grid_ = ui::rowList(this, "Grid", model_);
    grid_->setAlternatingRowColors(true);
    ui::setHeaders(*model_, vehicles::inspectionHeaders());

    // Only for reading: the conditions of the last search with their values.
    memo1_ = new QPlainTextEdit(this);
    memo1_->setObjectName(QStringLiteral("Memo1"));
    memo1_->setReadOnly(true);
    memo1_->setMaximumHeight(70);
    memo1_->hide();
    // The action has no text and sits on the dialog itself, so only its Ctrl+Shift+Q shortcut
    // reaches it; it flips the memo's visibility.
    auto* showMemo = new QAction(this);
    showMemo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Q));
    connect(showMemo, &QAction::triggered, this,
            [this] { memo1_->setVisible(!memo1_->isVisible()); });
    addAction(showMemo);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(toolbar);
    layout->addWidget(pSearch_);
    // Stretch 1 gives the grid all the spare height; the panel and memo keep their own.
    layout->addWidget(grid_, 1);
    layout->addWidget(memo1_);
    resize(1100, 560);
}

// Creates every search widget as a child of pSearch_, so hiding the frame hides them all together.
void TfrmSprGTP::buildSearchPanel() {
    pSearch_ = new QFrame(this);
    pSearch_->setObjectName(QStringLiteral("pSearch"));
    pSearch_->setFrameShape(QFrame::StyledPanel);
    chkPeriod_ = new QCheckBox(QStringLiteral("За периода"), pSearch_);
    chkPeriod_->setObjectName(QStringLiteral("chkPeriod"));
    chkPeriod_->setChecked(true);
    date1_ = ui::namedDateEdit(pSearch_, "date1");
    date2_ = ui::namedDateEdit(pSearch_, "date2");
    // The options say which picker yields when one date is moved past the other: End when the
    // start passes it, Start when the end passes it.
    pickers_ = new ui::PeriodPickers(date1_, date2_,
                                     {.whenStartPassesEnd = ui::PeriodPickers::Yield::End,
                                      .whenEndPassesStart = ui::PeriodPickers::Yield::Start},
                                     this);
    chkString_ = new QCheckBox(QStringLiteral("Търсене по текст"), pSearch_);
    chkString_->setObjectName(QStringLiteral("chkString"));
    searchStr_ = ui::namedEdit(pSearch_, "searchStr", vehicles::kInspectionTextLength);
    searchStr_->setPlaceholderText(QStringLiteral("* замества произволен текст"));
    chk1_ = new QRadioButton(QStringLiteral("Рег. номер"), pSearch_);
    chk1_->setObjectName(QStringLiteral("chk1"));
    chk1_->setChecked(true);
    chk2_ = new QRadioButton(QStringLiteral("No на двигател"), pSearch_);
    chk2_->setObjectName(QStringLiteral("chk2"));
    chk3_ = new QRadioButton(QStringLiteral("№ на шаси"), pSearch_);
    chk3_->setObjectName(QStringLiteral("chk3"));
    btnSpr_ = ui::namedButton(pSearch_, "btnSpr", QStringLiteral("Търси"));
    btnSpr_->setDefault(true);
    connect(chkPeriod_, &QCheckBox::toggled, this, &TfrmSprGTP::applyBoxes);
    connect(chkString_, &QCheckBox::toggled, this, &TfrmSprGTP::applyBoxes);
    // Any change of the period re-enables the search button.
    connect(pickers_, &ui::PeriodPickers::changed, this, [this] { btnSpr_->setEnabled(true); });
    connect(btnSpr_, &QPushButton::clicked, this, &TfrmSprGTP::search);
    // Enter in the text field searches, just as the default button does.
    connect(searchStr_, &QLineEdit::returnPressed, this, &TfrmSprGTP::search);

    auto* grid = new QGridLayout(pSearch_);
    grid->addWidget(chkPeriod_, 0, 0);
    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("от"), pSearch_));
    dates->addWidget(date1_);
    dates->addWidget(new QLabel(QStringLiteral("до"), pSearch_));
    dates->addWidget(date2_);
    dates->addStretch();
    grid->addLayout(dates, 0, 1);
    grid->addWidget(chkString_, 1, 0);
    auto* text = new QHBoxLayout;
    text->addWidget(searchStr_, 1);
    text->addWidget(chk1_);
    text->addWidget(chk2_);
    text->addWidget(chk3_);
    grid->addLayout(text, 1, 1);
    // The button spans both rows of column 2, centred vertically.
    grid->addWidget(btnSpr_, 0, 2, 2, 1, Qt::AlignVCenter);
    grid->setColumnStretch(1, 1);
}

// The period is worked out from today_ only in openWindow, so a call made after the window is
// shown takes effect at the next show.
void TfrmSprGTP::setToday(const QDate& today) {
    today_ = today;
    pickers_->setToday(today);
}

int TfrmSprGTP::rowCount() const {
    return model_->rowCount();
}

// Spontaneous show events come from the window system, for example a restore after minimising;
// those keep the panel, period and rows as they are.
void TfrmSprGTP::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        openWindow();
}

// The rows of the previous search stay in the model; only the panel, the period and the columns
// are reset.
void TfrmSprGTP::openWindow() {
    pickers_->setToday(today_);
    const store::Period period = store::monthToDate(today_);
    pickers_->setPeriod(period);
    // Called directly because the boxes' toggled signals fire only on a change, and the boxes may
    // already hold the state they should.
    applyBoxes();
    searchStr_->clear();
    // The register opens on its search panel, ready for the first search; nothing is read yet.
    toggleSearch_->setChecked(true);
    showSearchPanel(true);
    // The id column stays in the query but is never shown.
    grid_->setColumnHidden(vehicles::GridId, true);
    grid_->resizeColumnsToContents();
    btnSpr_->setFocus();
}

// The date editors follow chkPeriod_. The text field and its three radio buttons follow
// chkString_.
void TfrmSprGTP::applyBoxes() {
    date1_->setEnabled(chkPeriod_->isChecked());
    date2_->setEnabled(chkPeriod_->isChecked());
    for (QWidget* w : std::initializer_list<QWidget*>{searchStr_, chk1_, chk2_, chk3_})
        w->setEnabled(chkString_->isChecked());
}

// setChecked on a changed value emits toggled, which calls this again with the same value; the
// guard then fails and the recursion ends.
void TfrmSprGTP::showSearchPanel(bool shown) {
    pSearch_->setVisible(shown);
    if (toggleSearch_->isChecked() != shown)
        toggleSearch_->setChecked(shown);
}

void TfrmSprGTP::search() {
    // The trimmed text is written back so the box shows exactly what was searched.
    const QString text = searchStr_->text().trimmed();
    searchStr_->setText(text);
    // The length is checked only when text search is on. Three characters, for example, are
    // refused with a warning, and the model, memo and searched_ are left untouched.
    if (chkString_->isChecked() && vehicles::searchTextTooShort(text)) {
        ui::message(this, ui::captionMessage(), vehicles::shortSearchMessage(),
                    ui::MessageIcon::Warning);
        searchStr_->setFocus();
        return;
    }
    // An unchecked box leaves its part of s empty, so with both boxes unchecked every inspection
    // is listed.
    InspectionSearch s;
    if (chkPeriod_->isChecked()) {
        s.from = date1_->date();
        s.to = date2_->date();
    }
    if (chkString_->isChecked()) {
        s.text = text;
        s.field = chk2_->isChecked()   ? SearchField::Engine
                  : chk3_->isChecked() ? SearchField::Chassis
                                       : SearchField::RegNo;
    }
    // The memo is written before the query runs, so it describes the attempted search even when
    // that search fails.
    memo1_->setPlainText(vehicles::searchDescription(s));
    try {
        ui::showRows(*model_, vehicles::inspectionRows(db_, s), vehicles::inspectionHeaders());
        // searched_ changes only on success. On a DbError the grid is emptied and searched_ is
        // cleared, so a print then carries no period.
        searched_ = s;
    } catch (const store::DbError& e) {
        model_->clear();
        searched_.reset();
        ui::error(this, e.message());
    }
    grid_->setColumnHidden(vehicles::GridId, true);
    // The panel closes after every search, failed or not, and leaves the grid in view.
    showSearchPanel(false);
    if (model_->rowCount() > 0) {
        grid_->selectRow(0);
        grid_->setFocus();
    }
    ui::fitColumnsOnce(grid_);
}

void TfrmSprGTP::printList() {
    ui::PrintHeader header;
    header.title = printTitle();
    // A period is printed only when the last successful search had both dates; the panel always
    // sets them together.
    if (searched_ && searched_->from && searched_->to) {
        header.from = searched_->from;
        header.to = searched_->to;
    }
    ui::printGrid(this, *grid_, header);
}

void TfrmSprGTP::exportList() {
    // The name given here is the base for the export.
    ui::exportGrid(this, *grid_, ui::ExportOptions{QStringLiteral("Spravka_GTP")});
}
