/*
 * Implements TfrmShort, the dialog that collects performed quick services and records them in one
 * call. lines_ and the model's rows are kept in step, row for row, and each add or delete also
 * moves the total in eSuma by that line's client price, so a total the user changed keeps its
 * difference from the line prices. currency_ is the currency the prices and total were taken in.
 * addServices and a refused record compare it with the books' currency and, when they differ,
 * followBooksCurrency converts the lines and total before anything is written. record clears the
 * window only when recordPerformedServices refused nothing.
 */
#include "staff/quick_services_window.h"

#include "shell/help_window.h"
#include "shell/session.h"
#include "staff/employees.h"
#include "staff/quick_service_catalogue_window.h"
#include "store/currency.h"
#include "store/database.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "store/proposed_amounts.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"
#include "ui/row_list.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using staff::PerformedService;

namespace {

// Indexes of the three model columns set up in the constructor; a model row number is also the
// index into lines_.
enum LineColumn { LineTechnician = 0, LineService, LinePrice };

} // namespace

// currency_ starts as the national currency; addServices later replaces it with the entry currency
// of the day.
TfrmShort::TfrmShort(store::Database& db, const shell::Session& session, QWidget* parent)
    : QDialog(parent), db_(db), session_(session), currency_(store::nationalCurrency(db)) {
    setObjectName(QStringLiteral("TfrmShort"));
    setWindowTitle(QStringLiteral("Извършени бързи услуги"));
    setSizeGripEnabled(true);

    model_ = new QStandardItemModel(0, 3, this);
    model_->setHorizontalHeaderLabels(
        {QStringLiteral("Техник"), QStringLiteral("Услуга"), QStringLiteral("Цена")});
    grid_ = ui::rowList(this, "grid", model_);
    grid_->horizontalHeader()->setSectionResizeMode(LineService, QHeaderView::Stretch);

    btnAdd_ = ui::namedPlainButton(this, "btnAdd", QStringLiteral("Добави услуги"));
    btnDel_ = ui::namedPlainButton(this, "btnDel", QStringLiteral("Премахни реда"));
    connect(btnAdd_, &QPushButton::clicked, this, &TfrmShort::addServices);
    connect(btnDel_, &QPushButton::clicked, this, &TfrmShort::deleteLine);

    lSuma_ = new QLabel(this);
    lSuma_->setObjectName(QStringLiteral("lSuma"));
    // Needs lSuma_ to exist and currency_ to be set by the initialiser list.
    showCurrency();
    eSuma_ = ui::amountEdit(this, "eSuma", /*allowMinus*/ false);
    eSuma_->setMaximumWidth(140);
    eSuma_->setToolTip(QStringLiteral("Сумата, която се получава от клиента"));
    btnRec_ = ui::namedPlainButton(this, "btnRec", QStringLiteral("Запис"));
    auto* btnCancel = ui::namedPlainButton(this, "btnCancel", QStringLiteral("Изход"));
    connect(btnRec_, &QPushButton::clicked, this, &TfrmShort::record);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmShort::reject);

    auto* lineButtons = new QHBoxLayout;
    lineButtons->addWidget(btnAdd_);
    lineButtons->addWidget(btnDel_);
    lineButtons->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lSuma_);
    bottom->addWidget(eSuma_);
    bottom->addStretch();
    bottom->addWidget(btnRec_);
    bottom->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lineButtons);
    layout->addWidget(grid_, 1);
    layout->addLayout(bottom);

    shell::addHelpAction(this, "Action1", QStringLiteral("Бързи_услуги"));
    resize(600, 400);
    // Shows a formatted 0 in eSuma rather than leaving it blank.
    setTotal(0);
    updateButtons();
    btnAdd_->setFocus();
}

QDateTime TfrmShort::now() const {
    return fixedNow_ ? *fixedNow_ : QDateTime::currentDateTime();
}

// Blank text counts as 0, so an untouched field never blocks recording; otherwise the parsed
// amount, or none for text that is no amount.
std::optional<double> TfrmShort::total() const {
    if (eSuma_->text().trimmed().isEmpty())
        return 0.0;
    return store::parseMoney(eSuma_->text());
}

void TfrmShort::setTotal(double total) {
    // Rounds before formatting, so a sum of many float prices shows no residue past the cents.
    eSuma_->setText(store::formatMoney(store::roundMoney(total)));
}

void TfrmShort::showCurrency() {
    lSuma_->setText(QStringLiteral("Обща сума (%1):").arg(store::currencyText(currency_)));
}

// The books moved to another currency since the lines were taken: their prices and the total
// are shown converted at the fixed rate (a total typed by hand stays the user's figure), and
// nothing is recorded until the user confirms them.
void TfrmShort::followBooksCurrency(int booksCurrency) {
    const int takenIn = currency_;
    const double typed = total().value_or(0);
    const bool linesTotal = store::roundMoney(typed) == staff::servicesTotal(lines_);
    // Only the price column is rewritten; technician and service cells do not change with the
    // currency.
    lines_ = staff::linesIn(lines_, takenIn, booksCurrency);
    for (int row = 0; row < lines_.size(); ++row)
        model_->setItem(row, LinePrice, ui::valueCell(lines_[row].clientPrice));
    // Set after conversion, because showCurrency and the next setTotal both go by currency_.
    currency_ = booksCurrency;
    showCurrency();
    setTotal(linesTotal ? staff::servicesTotal(lines_)
                        : store::atFixedRate(typed, takenIn, booksCurrency));
    // The warning always follows a conversion, and nothing has been recorded, so the user must
    // press Запис again.
    ui::message(this, ui::captionMessage(),
                store::proposedAmountsConvertedMessage(takenIn, booksCurrency),
                ui::MessageIcon::Warning);
    eSuma_->setFocus();
    eSuma_->selectAll();
}

void TfrmShort::updateButtons() {
    btnRec_->setEnabled(!lines_.isEmpty());
    btnDel_->setEnabled(!lines_.isEmpty());
}

void TfrmShort::addLines(const QList<PerformedService>& lines) {
    for (const PerformedService& line : lines) {
        lines_ << line;
        model_->appendRow({ui::valueCell(line.technicianName), ui::valueCell(line.service),
                           ui::valueCell(line.clientPrice)});
        // Adds to whatever eSuma shows, keeping a typed discount; if eSuma holds no amount, the
        // total restarts from 0 (text "abc" plus a 5 line gives 5).
        setTotal(total().value_or(0) + line.clientPrice);
    }
    grid_->resizeColumnToContents(LineTechnician);
    grid_->resizeColumnToContents(LinePrice);
    if (!lines.isEmpty())
        grid_->selectRow(model_->rowCount() - 1);
    updateButtons();
}

void TfrmShort::addServices() {
    QStringList technicians;
    int books = currency_;
    try {
        technicians = staff::activeTechnicianNames(db_);
        // The books' currency on the day now() returns, which tests may fix.
        books = store::entryCurrency(db_, now().date()).code;
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    // The catalogue prices in the books' currency: the lines taken before follow it first.
    if (books != currency_ && !lines_.isEmpty()) {
        followBooksCurrency(books);
    } else if (books != currency_) {
        currency_ = books;
        showCurrency();
    }
    // The technician of the current line, so that a second set for the same one is quick.
    QString preset;
    if (const QModelIndex current = grid_->currentIndex(); current.isValid())
        preset = lines_.value(current.row()).technicianName;

    TfrmShortServ catalogue(db_, this);
    catalogue.offerTechnicians(technicians, preset);
    if (ui::runModal(catalogue) != QDialog::Accepted)
        return;
    std::optional<qint64> technicianId;
    try {
        // The technician is found again by the name the catalogue returned; no matching employee
        // adds nothing, without a message.
        technicianId = staff::employeeIdByName(db_, catalogue.chosenTechnician());
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    if (!technicianId)
        return;
    QList<PerformedService> added;
    // Every chosen service becomes a line for the same technician, priced as the catalogue had it
    // at this moment.
    for (const staff::QuickService& service : catalogue.chosenServices())
        added << PerformedService{*technicianId, catalogue.chosenTechnician(), service.name,
                                  service.clientPrice, service.technicianAmount};
    addLines(added);
    grid_->setFocus();
}

void TfrmShort::deleteLine() {
    const QModelIndex current = grid_->currentIndex();
    // The lines_ check keeps the index below from reaching into an empty list.
    if (!current.isValid() || lines_.isEmpty())
        return;
    const int row = current.row();
    setTotal(total().value_or(0) - lines_[row].clientPrice);
    lines_.removeAt(row);
    model_->removeRow(row);
    if (model_->rowCount() > 0)
        grid_->selectRow(std::min(row, model_->rowCount() - 1));
    updateButtons();
    if (lines_.isEmpty())
        btnAdd_->setFocus();
}

void TfrmShort::record() {
    if (lines_.isEmpty()) {
        btnAdd_->setFocus();
        return;
    }
    const std::optional<double> sum = total();
    // Text that is no amount gets the same Total refusal, with the 0 to ceiling range message, as
    // an amount outside the range.
    const auto totalRefusal =
        sum ? staff::checkServicesTotal(*sum, currency_)
            : std::optional<staff::RecordRefusal>{
                  {staff::RecordRefusal::Reason::Total,
                   store::amountRangeMessage(0, store::kPriceCeiling, currency_)}};
    if (!ui::fieldAccepted(this, eSuma_, !totalRefusal,
                           totalRefusal ? totalRefusal->text : QString()))
        return;
    // A zero total is allowed but asked about; a total that rounds to 0, such as 0.004, asks as
    // well.
    if (store::roundMoney(*sum) == 0 &&
        !ui::ask(this, staff::zeroTotalQuestion(), ui::captionMessage())) {
        eSuma_->setFocus();
        eSuma_->selectAll();
        return;
    }
    std::optional<staff::RecordRefusal> refusal;
    try {
        // Passing currency_ lets the recorder refuse when the books moved to another currency
        // after the lines were taken.
        refusal =
            staff::recordPerformedServices(db_, lines_, *sum, session_.userId(), now(), currency_);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    // A currency refusal converts the window and waits for a second Запис instead of showing the
    // refusal text.
    if (refusal && refusal->booksCurrency) {
        followBooksCurrency(*refusal->booksCurrency);
        return;
    }
    // Other refusals, such as a technician who has left, keep the lines so the user can remove the
    // affected ones.
    if (refusal) {
        ui::message(this, ui::captionMessage(), refusal->text, ui::MessageIcon::Warning);
        grid_->setFocus();
        return;
    }
    // Cleared before accept, so the dialog is empty the next time it is shown.
    lines_.clear();
    model_->removeRows(0, model_->rowCount());
    setTotal(0);
    updateButtons();
    accept();
}

void TfrmShort::reject() {
    // Asks only when there are lines to lose.
    if (!lines_.isEmpty() &&
        !ui::ask(this, staff::leaveWithoutRecordQuestion(), QStringLiteral("Изход")))
        return;
    // Left without recording: the lines are gone, the window is empty for its next use.
    lines_.clear();
    model_->removeRows(0, model_->rowCount());
    setTotal(0);
    updateButtons();
    QDialog::reject();
}
