/*
 * Runs the visit schedule: a collapsible filter panel picks one of the schedule choices and its
 * dates, and runSelection turns them into a query, fills the grid and keeps the query in loaded_.
 * The commands on the current visit first re-read that visit from the database. They then act
 * through the orders functions or the injected callbacks, and finally rerun loaded_ through
 * reload, keeping the same visit or row selected. The date handlers stay idle until openWindow has
 * run on the first show, and today() drives every date the dialog derives.
 */
#include "orders/visit_schedule_window.h"

#include "orders/visit_dialog.h"
#include "orders/visits.h"
#include "shell/help_window.h"
#include "store/database.h"
#include "ui/grid_printer.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"
#include "ui/optional_date_edit.h"
#include "ui/row_list.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using orders::ScheduleChoice;

namespace {

// This order is the order of the radio buttons built in buildFilter, and chosen() relies on it by
// mapping the index of the checked button back into this array.
constexpr ScheduleChoice kChoices[] = {ScheduleChoice::UnreportedUpTo,
                                       ScheduleChoice::UnreportedInPeriod, ScheduleChoice::ThisWeek,
                                       ScheduleChoice::NextWeek, ScheduleChoice::AllInPeriod};

} // namespace

TfrmShedule::TfrmShedule(store::Database& db, QWidget* parent) : QDialog(parent), db_(db) {
    setObjectName(QStringLiteral("TfrmShedule"));
    setWindowTitle(QStringLiteral("График на посещенията"));
    setSizeGripEnabled(true);
    buildFilter();

    label1_ = new QLabel(this);
    label1_->setObjectName(QStringLiteral("Label1"));
    QFont bold = label1_->font();
    bold.setBold(true);
    label1_->setFont(bold);

    model_ = new ui::TypedQueryModel(this);
    model_->setColumnKind(orders::ScheduleDate, ui::TypedQueryModel::Kind::Day);
    model_->setColumnKind(orders::ScheduleVisited, ui::TypedQueryModel::Kind::Flag);
    grid_ = ui::rowList(this, "grid", model_);
    grid_->horizontalHeader()->setStretchLastSection(true);
    // A row change and a model reset (a new load or a clear) are the moments the row count can
    // change, so both re-check the command states.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmShedule::updateCommands);
    connect(model_, &QAbstractItemModel::modelReset, this, &TfrmShedule::updateCommands);

    buildCommands();
    updateCommands();

    resize(1000, 640);
    // primaryScreen() can be null when no screen is present, hence the check; on screens 800
    // pixels wide or narrower the dialog is maximized instead of keeping the 1000x640 size.
    if (QGuiApplication::primaryScreen() && QGuiApplication::primaryScreen()->size().width() <= 800)
        setWindowState(Qt::WindowMaximized);
}

void TfrmShedule::buildFilter() {
    pFilt_ = new QFrame(this);
    pFilt_->setObjectName(QStringLiteral("pFilt"));
    filtCaption_ = new QToolButton(pFilt_);
    filtCaption_->setObjectName(QStringLiteral("btnFilt"));
    filtCaption_->setAutoRaise(true);
    filtCaption_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    filtCaption_->setText(QStringLiteral("Избор на посещения"));
    filtCaption_->installEventFilter(this);
    connect(filtCaption_, &QToolButton::clicked, this,
            [this] { setFilterExpanded(!filterExpanded()); });

    filtBody_ = new QWidget(pFilt_);
    auto* radios = new QVBoxLayout;
    for (const ScheduleChoice choice : kChoices) {
        auto* rb = new QRadioButton(orders::scheduleChoiceCaption(choice), filtBody_);
        rb->setObjectName(QStringLiteral("rb%1").arg(static_cast<int>(choice)));
        // Only the button being switched on calls choose, since toggled also fires for the one
        // being switched off.
        connect(rb, &QRadioButton::toggled, this, [this, choice](bool on) {
            if (on)
                choose(choice);
        });
        radios->addWidget(rb);
        choices_ << rb;
    }
    date0_ = new ui::OptionalDateEdit(filtBody_);
    date0_->setObjectName(QStringLiteral("date0"));
    date1_ = new ui::OptionalDateEdit(filtBody_);
    date1_->setObjectName(QStringLiteral("date1"));
    date2_ = new ui::OptionalDateEdit(filtBody_);
    date2_->setObjectName(QStringLiteral("date2"));
    // Without keyboard tracking, dateChanged fires once editing is finished rather than at each
    // typed digit, so the period handlers never reorder the dates on a half-typed value.
    for (QDateEdit* edit : {static_cast<QDateEdit*>(date0_), static_cast<QDateEdit*>(date1_),
                            static_cast<QDateEdit*>(date2_)}) {
        edit->setKeyboardTracking(false);
        edit->setMinimumWidth(120);
    }
    connect(date1_, &QDateEdit::dateChanged, this, &TfrmShedule::periodStartChanged);
    connect(date2_, &QDateEdit::dateChanged, this, &TfrmShedule::periodEndChanged);
    btnSpr_ = ui::namedPlainButton(filtBody_, "btnSpr", QStringLiteral("Покажи"));
    btnSpr_->setDefault(true);
    connect(btnSpr_, &QPushButton::clicked, this, &TfrmShedule::runSelection);
    // The selection as a statement, to be read: typed text never runs against the database.
    mSQL_ = new QPlainTextEdit(filtBody_);
    mSQL_->setObjectName(QStringLiteral("mSQL"));
    mSQL_->setReadOnly(true);
    mSQL_->setMaximumHeight(52);
    mSQL_->setFocusPolicy(Qt::NoFocus);

    auto* dates = new QGridLayout;
    dates->addWidget(new QLabel(QStringLiteral("Дата:"), filtBody_), 0, 0);
    dates->addWidget(date0_, 0, 1);
    dates->addWidget(new QLabel(QStringLiteral("Период от:"), filtBody_), 1, 0);
    dates->addWidget(date1_, 1, 1);
    dates->addWidget(new QLabel(QStringLiteral("до:"), filtBody_), 1, 2);
    dates->addWidget(date2_, 1, 3);
    dates->addWidget(btnSpr_, 2, 3);
    dates->setColumnStretch(4, 1);
    auto* right = new QVBoxLayout;
    right->addLayout(dates);
    right->addWidget(mSQL_);
    auto* body = new QHBoxLayout(filtBody_);
    body->setContentsMargins(6, 0, 6, 6);
    body->addLayout(radios);
    body->addSpacing(16);
    body->addLayout(right, 1);

    auto* panel = new QVBoxLayout(pFilt_);
    panel->setContentsMargins(2, 2, 2, 2);
    panel->addWidget(filtCaption_, 0, Qt::AlignLeft);
    panel->addWidget(filtBody_);
}

void TfrmShedule::buildCommands() {
    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("toolbar"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto add = [&](const char* name, const QString& text, auto slot) {
        QAction* a = toolbar->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add("mnNewPor", QStringLiteral("Нова поръчка"), &TfrmShedule::newOrder);
    toolbar->addSeparator();
    visitActions_ = {add("mnWorkCard", QStringLiteral("Работна карта"), &TfrmShedule::workCard),
                     add("mnOtchet", QStringLiteral("Отчет"), &TfrmShedule::reportVisit),
                     add("mnDelete", QStringLiteral("Анулиране"), &TfrmShedule::cancelVisit)};
    toolbar->addSeparator();
    mnPrnGrid_ = add("mnPrnGrid", QStringLiteral("Печат"), &TfrmShedule::printList);
    add("BestFit", QStringLiteral("Ширина на колоните"), &TfrmShedule::bestFit);
    toolbar->addSeparator();
    QAction* help = shell::addHelpAction(this, "mnHelp", QStringLiteral("Sheduler"));
    help->setText(QStringLiteral("Помощ"));
    toolbar->addAction(help);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(toolbar);
    layout->addWidget(pFilt_);
    layout->addWidget(label1_);
    layout->addWidget(grid_, 1);
}

QDate TfrmShedule::today() const {
    return fixedToday_ ? *fixedToday_ : QDate::currentDate();
}

void TfrmShedule::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, e.g. when a minimized window is
    // restored; they leave the filter and list as they are.
    if (!event->spontaneous() && !shown_)
        openWindow();
}

void TfrmShedule::openWindow() {
    const QDate day = today();
    {
        // The blockers keep the period handlers out while the three dates are set together; date2
        // becomes the last day of today's month, e.g. the 30th for any day of a 30-day month.
        const QSignalBlocker b1(date1_);
        const QSignalBlocker b2(date2_);
        date0_->setValue(day);
        date1_->setValue(day);
        date2_->setValue(QDate(day.year(), day.month(), day.daysInMonth()));
    }
    // Checking the first button fires toggled only when it was not already checked, so choose is
    // also called directly to set the fields' enabled state and focus in every case.
    choices_.front()->setChecked(true);
    choose(ScheduleChoice::UnreportedUpTo);
    label1_->clear();
    // With loaded_ empty, reload does nothing until a new selection succeeds.
    loaded_.reset();
    model_->clear();
    setFilterExpanded(true);
    // Set last, so openWindow runs only for the first show and the period handlers act only from
    // here on.
    shown_ = true;
}

bool TfrmShedule::eventFilter(QObject* watched, QEvent* event) {
    // Double-clicking the caption toggles the panel too, as a single click does.
    if (watched == filtCaption_ && event->type() == QEvent::MouseButtonDblClick) {
        // Returning true keeps the button from handling the double-click itself.
        setFilterExpanded(!filterExpanded());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TfrmShedule::filterExpanded() const {
    // isHidden rather than isVisible, so the answer reflects the panel's own state even while the
    // dialog is not on screen.
    return !filtBody_->isHidden();
}

void TfrmShedule::setFilterExpanded(bool expanded) {
    filtBody_->setVisible(expanded);
    pFilt_->setFrameStyle(expanded ? QFrame::Panel | QFrame::Raised : QFrame::NoFrame);
    pFilt_->setLineWidth(expanded ? 2 : 0);
    filtCaption_->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
}

ScheduleChoice TfrmShedule::chosen() const {
    // choices_ was filled in kChoices order, so index i names the same choice in both; with no
    // button checked the first choice is returned.
    for (qsizetype i = 0; i < choices_.size(); ++i) {
        if (choices_[i]->isChecked())
            return kChoices[i];
    }
    return ScheduleChoice::UnreportedUpTo;
}

void TfrmShedule::choose(ScheduleChoice choice) {
    // UnreportedUpTo uses date0 alone; the week choices derive both period dates from today and
    // leave all three fields disabled; the other choices use the date1 to date2 period.
    const bool byDay = choice == ScheduleChoice::UnreportedUpTo;
    const bool week = choice == ScheduleChoice::ThisWeek || choice == ScheduleChoice::NextWeek;
    date0_->setEnabled(byDay);
    date1_->setEnabled(!byDay && !week);
    date2_->setEnabled(!byDay && !week);
    if (week) {
        const store::Period period = choice == ScheduleChoice::ThisWeek
                                         ? orders::currentWeek(today())
                                         : orders::comingWeek(today());
        // Blocked so the computed week is not altered by the period-ordering handlers.
        const QSignalBlocker b1(date1_);
        const QSignalBlocker b2(date2_);
        date1_->setValue(period.from);
        date2_->setValue(period.to);
    } else if (byDay) {
        date0_->setFocus();
    } else {
        date1_->setFocus();
    }
}

void TfrmShedule::periodStartChanged() {
    const auto from = date1_->value();
    const auto to = date2_->value();
    // Acts only after the first show, with both dates set and the start moved past the end; the
    // end then moves to the day after the start, e.g. start 10th and end 5th give an end of the
    // 11th.
    if (!shown_ || !from || !to || *from <= *to)
        return;
    const QSignalBlocker block(date2_);
    date2_->setValue(from->addDays(1));
}

void TfrmShedule::periodEndChanged() {
    const auto from = date1_->value();
    const auto to = date2_->value();
    // The mirror case: an end moved before the start pulls the start to the day before the end,
    // e.g. end 4th and start 9th give a start of the 3rd.
    if (!shown_ || !from || !to || *to >= *from)
        return;
    const QSignalBlocker block(date1_);
    date1_->setValue(to->addDays(-1));
}

void TfrmShedule::runSelection() {
    const ScheduleChoice choice = chosen();
    const auto query =
        orders::scheduleQuery({choice, date0_->value(), date1_->value(), date2_->value()});
    // When no query can be built from the chosen values, nothing is shown or loaded and the focus
    // goes to date0.
    if (!query) {
        date0_->setFocus();
        return;
    }
    mSQL_->setPlainText(query->statement);
    label1_->setText(query->label);
    try {
        ui::showRows(*model_, orders::scheduleRows(db_, *query), orders::scheduleHeaders());
    } catch (const store::DbError& e) {
        // loaded_ is dropped so later reloads do not rerun the failed query, and the filter
        // reopens at the date field that applies to the chosen kind.
        loaded_.reset();
        model_->clear();
        ui::error(this, e.message());
        setFilterExpanded(true);
        (choice == ScheduleChoice::UnreportedUpTo ? date0_ : date1_)->setFocus();
        return;
    }
    // Stored only after a successful load; reload reruns exactly this query.
    loaded_ = query;
    // The Id column stays in the model for currentVisit and selectVisit but is hidden, as is
    // Notes; this is repeated after each load.
    grid_->setColumnHidden(orders::ScheduleId, true);
    grid_->setColumnHidden(orders::ScheduleNotes, true);
    setFilterExpanded(false);
    bestFit();
    if (model_->rowCount() > 0) {
        grid_->selectRow(0);
        grid_->setFocus();
    }
}

void TfrmShedule::reload(std::optional<qint64> keep) {
    if (!loaded_)
        return;
    const int row = grid_->currentIndex().row();
    try {
        ui::showRows(*model_, orders::scheduleRows(db_, *loaded_), orders::scheduleHeaders());
    } catch (const store::DbError& e) {
        model_->clear();
        ui::error(this, e.message());
        return;
    }
    grid_->setColumnHidden(orders::ScheduleId, true);
    grid_->setColumnHidden(orders::ScheduleNotes, true);
    // A kept visit that is found again is selected, and the old row position is not used.
    if (keep && selectVisit(*keep))
        return;
    // Otherwise the old row index is clamped into the new row count, e.g. row 7 with 5 rows
    // selects row 4, and row -1 (nothing current) selects row 0.
    ui::fetchAllRows(*model_);
    if (model_->rowCount() > 0)
        grid_->selectRow(std::clamp(row, 0, model_->rowCount() - 1));
}

void TfrmShedule::bestFit() {
    ui::fitColumns(grid_);
}

std::optional<qint64> TfrmShedule::currentVisit() const {
    return ui::currentRowId(grid_, orders::ScheduleId);
}

bool TfrmShedule::selectVisit(qint64 id) {
    return ui::selectRowWithId(grid_, orders::ScheduleId, id);
}

int TfrmShedule::listedRows() const {
    return model_->rowCount();
}

QString TfrmShedule::caption() const {
    return label1_->text();
}

void TfrmShedule::updateCommands() {
    const bool any = model_->rowCount() > 0;
    for (QAction* a : visitActions_)
        a->setEnabled(any);
    mnPrnGrid_->setEnabled(any);
}

void TfrmShedule::refuse(const QString& text) {
    ui::message(this, ui::captionMessage(), text, ui::MessageIcon::Warning);
}

std::optional<orders::Visit> TfrmShedule::currentStoredVisit() {
    const auto id = currentVisit();
    if (!id)
        return std::nullopt;
    // The grid row may be stale, so the visit is re-read; when it is gone the empty result makes
    // the calling command stop.
    auto visit = orders::loadVisit(db_, *id);
    if (!visit) {
        refuse(orders::visitGoneText());
        reload(std::nullopt);
    }
    return visit;
}

void TfrmShedule::newOrder() {
    if (newOrder_)
        newOrder_();
    // The order's visit joins the list when it falls within the selection.
    reload(currentVisit());
    bestFit();
}

void TfrmShedule::workCard() {
    try {
        const auto visit = currentStoredVisit();
        if (!visit)
            return;
        const orders::WorkCard card = orders::workCardFor(db_, *visit);
        // A refusal from workCardFor wins; otherwise the service order is printed only when both
        // an order and the print callback are present.
        if (card.refusal)
            refuse(*card.refusal);
        else if (card.order && printServiceOrder_)
            printServiceOrder_(*card.order);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
}

void TfrmShedule::reportVisit() {
    using Route = orders::VisitReportStep::Route;
    try {
        const auto visit = currentStoredVisit();
        if (!visit)
            return;
        // visitReportStep decides from the stored visit and today whether the report is refused,
        // done here as a contract visit, or handed to the order report.
        const orders::VisitReportStep step = orders::visitReportStep(*visit, today());
        switch (step.route) {
        case Route::Refused:
            refuse(step.refusal);
            break;
        case Route::ContractVisit:
            reportContractVisit(*visit);
            break;
        case Route::OrderReport:
            if (orderReport_)
                orderReport_(step.order);
            // The order report may have changed the visit, so the list is reloaded with the same
            // visit kept.
            reload(visit->id);
            break;
        }
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
}

void TfrmShedule::reportContractVisit(const orders::Visit& visit) {
    TfrmVisit dialog(db_, this);
    if (ui::runModal(dialog) != QDialog::Accepted)
        return;
    // A cancelled dialog writes nothing. On NoEmployee only the message is shown and the list
    // stays as is; AlreadyReported and Gone mean another workstation changed the visit, so after
    // the message the list is reloaded as after a report.
    switch (orders::reportVisitDone(db_, visit.id, dialog.employee(), dialog.note(), today())) {
    case orders::VisitReport::Reported:
        break;
    case orders::VisitReport::NoEmployee:
        refuse(orders::noSuchEmployeeText(dialog.employee()));
        return;
    case orders::VisitReport::AlreadyReported:
        refuse(orders::visitAlreadyReportedText());
        break;
    case orders::VisitReport::Gone:
        refuse(orders::visitGoneText());
        break;
    }
    reload(visit.id);
    bestFit();
}

void TfrmShedule::cancelVisit() {
    try {
        const auto visit = currentStoredVisit();
        if (!visit)
            return;
        // Checked on the freshly read visit before asking; cancelVisit checks again, since the
        // visit can be reported or cancelled elsewhere while the question is open.
        if (visit->visited) {
            refuse(orders::cancelReportedText());
            return;
        }
        if (!ui::ask(this, orders::cancelVisitQuestion(), QStringLiteral("Изтриване")))
            return;
        switch (orders::cancelVisit(db_, visit->id)) {
        case orders::VisitCancel::Cancelled:
            break;
        case orders::VisitCancel::AlreadyReported:
            refuse(orders::cancelReportedText());
            break;
        case orders::VisitCancel::Gone:
            refuse(orders::visitGoneText());
            break;
        }
        // Every outcome reloads by row position, since no visit id is passed.
        reload(std::nullopt);
        bestFit();
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
}

void TfrmShedule::printList() {
    // An empty list prints nothing; the printout is headed by the window title and the current
    // selection label.
    if (model_->rowCount() == 0)
        return;
    ui::PrintHeader header;
    header.title = windowTitle();
    header.lines = {label1_->text()};
    ui::printGrid(this, *grid_, header);
}
