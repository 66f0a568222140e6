/*
 * Dialog that runs a filtered parts report: a ReportFilterPanel gathers the criteria, search turns
 * them into a ReportSelection and run executes it behind a wait message. The selection that last
 * loaded is kept in loaded_, so searchAgain can replan and rerun it and the print header can
 * describe it. The grid's column layout is read from the user settings on the first successful
 * load. It is written back on closing only if it was read.
 */
#include "warehouse/parts_report_window.h"

#include "shell/user_settings.h"
#include "store/database.h"
#include "ui/grid_export.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"
#include "ui/row_list.h"
#include "ui/wait_message.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>

namespace warehouse {

namespace {

// As the program has always shown them (the "o" of "пo" is a Latin letter there).
const QString kExtracting = QStringLiteral("Извличане на справка пo зададените данни ...");

// Without a count the message has no number; a count of 250 appears inside the message.
QString fillingText(std::optional<int> count) {
    if (!count)
        return QStringLiteral("Попълване на таблицата ...");
    return QStringLiteral("Попълване на таблицата (%1 записа) , моля изчакайте ...").arg(*count);
}

} // namespace

PartsReportWindow::PartsReportWindow(store::Database& db, const Options& options, QWidget* parent,
                                     const QDate& today)
    : QDialog(parent), db_(db), options_(options), today_(today) {
    setSizeGripEnabled(true);
    pFilt_ = new ReportFilterPanel(options.filter, this);
    connect(pFilt_, &ReportFilterPanel::searchRequested, this, &PartsReportWindow::search);
    connect(pFilt_, &ReportFilterPanel::rerunRequested, this, &PartsReportWindow::searchAgain);
    connect(pFilt_, &ReportFilterPanel::partnersRequested, this, [this] { fillPartners(); });

    model_ = new QSqlQueryModel(this);
    grid_ = ui::rowList(this, "dxDBGrid1", model_);
    grid_->setAlternatingRowColors(true);
    grid_->horizontalHeader()->setSectionsMovable(true);

    auto* print = ui::namedPlainButton(this, "BitBtn3", QStringLiteral("Печат"));
    connect(print, &QPushButton::clicked, this, &PartsReportWindow::printList);
    auto* exportButton =
        ui::namedPlainButton(this, qPrintable(options.exportButton), QStringLiteral("Експорт"));
    connect(exportButton, &QPushButton::clicked, this, &PartsReportWindow::exportList);
    auto* close = ui::namedPlainButton(this, "BitBtn4", QStringLiteral("Изход"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    commands_ = new QHBoxLayout;
    commands_->addStretch();
    commands_->addWidget(print);
    commands_->addWidget(exportButton);
    commands_->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pFilt_);
    layout->addWidget(grid_, 1);
    layout->addLayout(commands_);
    resize(1000, 620);
}

void PartsReportWindow::search() {
    const QString text = pFilt_->text();
    // A receipt number is enough on its own, so the length check applies only when there is none.
    const bool tooShort = !pFilt_->receiptNo() && reportTextTooShort(text);
    if (tooShort) {
        // The warning does not stop the search: the selection is still built and run.
        ui::message(this, ui::captionMessage(), shortReportTextMessage(), ui::MessageIcon::Warning);
        pFilt_->focusText();
    }
    ReportSelection chosen;
    try {
        // Building the selection can fail with a database error, in which case nothing runs.
        chosen = selection();
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    if (!run(chosen, true))
        return;
    // The ignored text stays in view, ready to be made longer.
    if (tooShort)
        pFilt_->focusText();
}

void PartsReportWindow::searchAgain() {
    if (!loaded_)
        return;
    // A copy, so loaded_ changes only if the rerun succeeds.
    ReportSelection again = *loaded_;
    try {
        replanParts(db_, again);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    // A rerun skips the row count, so its message shows no number.
    run(again, false);
}

bool PartsReportWindow::run(const ReportSelection& chosen, bool countRows) {
    // The filter stays open only after a new search whose text was ignored; in every other case it
    // collapses.
    pFilt_->setCollapsed(!(countRows && chosen.textIgnored));
    // The dialog is disabled during the queries and enabled again on both the error path and the
    // success path.
    setEnabled(false);
    try {
        // wait and message belong to this block, so they are destroyed on leaving it, also when an
        // exception is thrown.
        TfmMess wait(this);
        ui::WaitMessage message(wait, kExtracting);
        std::optional<int> count;
        if (countRows)
            count = rowCount(chosen);
        QSqlQuery rows = query(chosen);
        wait.showMessage(fillingText(count));
        ui::showRows(*model_, std::move(rows), headers());
    } catch (const store::DbError& e) {
        setEnabled(true);
        ui::error(this, e.message());
        return false;
    }
    setEnabled(true);
    // Set only after success: a failed run leaves the previous selection in place for searchAgain
    // and the header.
    loaded_ = chosen;
    pFilt_->searched(chosen.describe());
    restoreLayout();
    arrangeColumns();
    if (model_->rowCount() > 0) {
        grid_->setCurrentIndex(model_->index(0, 1));
        ui::fitColumnsOnce(grid_);
        grid_->setFocus();
    }
    return true;
}

void PartsReportWindow::restoreLayout() {
    if (layoutRestored_)
        return;
    layoutRestored_ = true;
    const QByteArray state = shell::userSettings().value(options_.layoutKey).toByteArray();
    if (!state.isEmpty())
        grid_->horizontalHeader()->restoreState(state);
}

void PartsReportWindow::done(int result) {
    // Saved only once a layout was read, so closing before any load keeps the stored layout.
    if (layoutRestored_)
        shell::userSettings().setValue(options_.layoutKey, grid_->horizontalHeader()->saveState());
    QDialog::done(result);
}

ui::PrintHeader PartsReportWindow::headerFor(const QString& title) const {
    ui::PrintHeader header;
    header.title = title;
    if (!loaded_)
        return header;
    const auto date = [](const QDate& d) { return d.toString(QStringLiteral("dd.MM.yyyy")); };
    // When both ends are set they print as two dd.MM.yyyy dates; with one end the selection's
    // periodWords are used, and with no end no period line is added.
    if (loaded_->from && loaded_->to)
        header.lines << QStringLiteral("от %1 до %2").arg(date(*loaded_->from), date(*loaded_->to));
    else if (loaded_->from || loaded_->to)
        header.lines << loaded_->periodWords;
    header.lines << loaded_->description;
    return header;
}

void PartsReportWindow::printList() {
    if (model_->rowCount() == 0)
        return;
    ui::printGrid(this, *grid_, printHeader());
}

void PartsReportWindow::exportList() {
    if (model_->rowCount() == 0)
        return;
    ui::exportGrid(this, *grid_, ui::ExportOptions{exportName()});
}

} // namespace warehouse
