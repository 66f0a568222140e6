/*
 * A page where the user ticks groups of business data and clears them. Its list mirrors
 * clearingGroups in order, and ticks_ holds the ticks that applyTicks pushes onto the items,
 * greying the groups that lockedGroups reports. runClearing checks for other workstations and for
 * pending sale lines, then asks for confirmation and offers an archive. It runs clearData with a
 * callback that moves the label and the bar, and afterwards reopens the database through restart_
 * and resets the ticks. runningChanged and generalPageShown are emitted around the run and around
 * the questions.
 */
#include "shell/data_clearing_panel.h"

#include "shell/archive_commands.h"
#include "shell/session.h"
#include "shell/user_settings.h"
#include "shell/workstation_presence.h"
#include "store/database.h"
#include "store/db_error.h"
#include "ui/message_box.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

namespace shell {

namespace {

// The bar counts in thousandths of all the rows to clear.
constexpr int kBarSteps = 1000;

const QString kConfirm = QStringLiteral("ВНИМАНИЕ! Наистина ли желаете да изтриете данните?");
const QString kArchiveQuestion = QStringLiteral("Желаете ли да направите архив на базите данни?");
const QString kNoArchiveQuestion =
    QStringLiteral("Архивът не е направен.\n\nЖелаете ли все пак да изтриете данните?");
// Shown in the label while restart_ reopens the database.
const QString kOpening = QStringLiteral("Отваряне на базaта данни ...");

// pendingLinesText picks the singular or plural form: 1 gives "1 ред" and 3 gives "3 реда".
QString pendingSalesQuestion(int lines) {
    return QStringLiteral("%1 на незавършени продажби със стокова разписка държат части от "
                          "наличността, която ще бъде изчистена. Ако продължите, тези продажби ще "
                          "загубят редовете си, а частите им няма да се върнат в наличност.\n\n"
                          "Желаете ли да продължите?")
        .arg(pendingLinesText(lines));
}

// The key this workstation's rows and marks carry.
QString thisStation() {
    // Read afresh on each run; the same key goes to the early presence check and to clearData, so
    // both look for the same workstation.
    QSettings user = userSettings();
    return workstationKey(user);
}

// Repaints at once and handles pending events other than user input, so the label and the bar move
// during the long synchronous clearing while clicks and keys are left unhandled by this call.
void paintNow(QWidget* widget) {
    widget->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

DataClearingPanel::DataClearingPanel(store::Database& db, DatabaseRestart restart, QWidget* parent)
    : QWidget(parent), db_(db), restart_(std::move(restart)), chkList_(new QListWidget(this)),
      checkBox1_(new QCheckBox(QStringLiteral("Всички групи"), this)),
      btnClear_(new QPushButton(QStringLiteral("Изтриване на данните"), this)),
      label1_(new QLabel(this)), pBar_(new QProgressBar(this)) {
    setObjectName(QStringLiteral("TabSheet2"));
    chkList_->setObjectName(QStringLiteral("chkList"));
    checkBox1_->setObjectName(QStringLiteral("CheckBox1"));
    btnClear_->setObjectName(QStringLiteral("btnClear"));
    label1_->setObjectName(QStringLiteral("Label1"));
    pBar_->setObjectName(QStringLiteral("pBar"));
    btnClear_->setAutoDefault(false);

    // One item per group, in clearingGroups order, so an item's row is the group index that
    // ClearingTicks and itemChanged use.
    for (const ClearingGroup& group : clearingGroups()) {
        auto* item = new QListWidgetItem(group.title, chkList_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    connect(chkList_, &QListWidget::itemChanged, this, &DataClearingPanel::itemChanged);
    connect(checkBox1_, &QCheckBox::clicked, this, &DataClearingPanel::tickAll);
    connect(btnClear_, &QPushButton::clicked, this, &DataClearingPanel::runClearing);

    label1_->setWordWrap(true);
    label1_->hide();
    pBar_->setRange(0, kBarSteps);
    pBar_->hide();

    auto* intro = new QLabel(QStringLiteral("Изберете данните, които да бъдат изтрити. Някои "
                                            "групи водят със себе си други, за да не останат "
                                            "записи, които сочат към изтрити данни."),
                             this);
    intro->setWordWrap(true);
    auto* side = new QVBoxLayout;
    side->addWidget(checkBox1_);
    side->addStretch();
    side->addWidget(label1_);
    side->addWidget(pBar_);
    side->addWidget(btnClear_);
    auto* row = new QHBoxLayout;
    row->addWidget(chkList_, 3);
    row->addLayout(side, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(row, 1);
}

void DataClearingPanel::reset() {
    checkBox1_->setChecked(false);
    applyTicks(ClearingTicks{});
}

void DataClearingPanel::applyTicks(const ClearingTicks& ticks) {
    ticks_ = ticks;
    const ClearingTicks locked = lockedGroups(ticks);
    // Without the blocker, each setCheckState would emit itemChanged and call applyTicks again
    // from inside this loop.
    const QSignalBlocker quiet(chkList_);
    for (int i = 0; i < kClearingGroupCount; ++i) {
        QListWidgetItem* item = chkList_->item(i);
        item->setCheckState(ticks[i] ? Qt::Checked : Qt::Unchecked);
        // A locked group shows its tick greyed: it cannot be taken off.
        item->setFlags(locked[i] ? Qt::ItemIsUserCheckable
                                 : Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    }
}

void DataClearingPanel::itemChanged(QListWidgetItem* item) {
    // afterUserTick may refuse an untick or add forced groups; applyTicks then redraws every item
    // from the result, so a refused untick shows its tick again.
    const int group = chkList_->row(item);
    applyTicks(afterUserTick(ticks_, group, item->checkState() == Qt::Checked));
}

// Every group is set the same way; with all of them unticked, nothing forces any group, so no item
// stays locked.
void DataClearingPanel::tickAll(bool tick) {
    ClearingTicks ticks;
    ticks.fill(tick);
    applyTicks(ticks);
}

// Returns true to go on: when the user declines the archive, when archiveNow returns true, or when
// the user agrees to clear without one.
bool DataClearingPanel::offerArchive() {
    if (!ui::ask(window(), kArchiveQuestion, QStringLiteral("Архив")))
        return true;
    // Deleting without the archive the user asked for needs a second yes.
    return archiveNow(window(), db_) ||
           ui::ask(window(), kNoArchiveQuestion, QStringLiteral("Архив"));
}

// The list and the all-groups box are locked while running, and the button gives way to the label
// and the bar, which starts at 0 each time.
void DataClearingPanel::setRunning(bool running) {
    running_ = running;
    chkList_->setEnabled(!running);
    checkBox1_->setEnabled(!running);
    btnClear_->setVisible(!running);
    label1_->setVisible(running);
    pBar_->setVisible(running);
    pBar_->setValue(0);
    Q_EMIT runningChanged(running);
    paintNow(window());
}

void DataClearingPanel::runClearing() {
    // With nothing ticked, the button does nothing.
    if (std::none_of(ticks_.cbegin(), ticks_.cend(), [](bool t) { return t; }))
        return;
    const QString station = thisStation();
    int pendingLines = 0;
    try {
        // Refused before anything is asked; the clearing checks again when it starts.
        if (const auto refusal = refusalWhileOthersPresent(db_, station, kClearingOperation)) {
            ui::warning(window(), *refusal);
            return;
        }
        pendingLines = pendingSaleLinesCleared(db_, ticks_);
    } catch (const store::DbError& e) {
        ui::error(window(), e.message());
        return;
    }
    // Every return after this point emits generalPageShown(true) again.
    Q_EMIT generalPageShown(false);
    if (!ui::ask(window(), kConfirm, QStringLiteral("Изтриване на данни")) ||
        (pendingLines > 0 && !ui::ask(window(), pendingSalesQuestion(pendingLines),
                                      QStringLiteral("Незавършени продажби"))) ||
        !offerArchive()) {
        Q_EMIT generalPageShown(true);
        return;
    }
    setRunning(true);
    std::optional<QString> refusal;
    try {
        // releasePendingSales is true only when lines were counted and the user agreed to lose
        // them; lines that appeared after the count still make clearData refuse.
        refusal =
            clearData(db_, ticks_, {station, pendingLines > 0},
                      [this](const QString& text, qint64 done, qint64 total) {
                          if (!text.isEmpty())
                              label1_->setText(text);
                          // done and total count rows: 1250 of 5000 rows gives 250 of the 1000
                          // steps. A total of 0 shows the bar full. The last call has an empty
                          // text, which leaves the step's label in place.
                          pBar_->setValue(total > 0 ? int(done * kBarSteps / total) : kBarSteps);
                          paintNow(this);
                      });
    } catch (const store::DbError& e) {
        ui::error(window(), QStringLiteral("Грешка при изтриването на данните. Нищо не е "
                                           "изтрито.\n\n") +
                                e.message());
    }
    if (refusal) {
        // Nothing was touched: the database needs no new start, and the ticks stay.
        setRunning(false);
        ui::warning(window(), *refusal);
        Q_EMIT generalPageShown(true);
        return;
    }
    pBar_->hide();
    label1_->setText(kOpening);
    paintNow(label1_);
    // restart_ receives the database's location; without a callback the panel only resets itself.
    if (restart_)
        restart_(db_.location());
    setRunning(false);
    // Unticks every group and the all-groups box.
    reset();
    Q_EMIT generalPageShown(true);
}

} // namespace shell
