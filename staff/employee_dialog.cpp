/*
 * A dialog that loads one employee into its fields, lets the user edit them and writes them back
 * through staff::saveEmployee. The rights tree holds one check box per rights position, and its
 * states are read and written as a string of digits ('1' granted, '2' not, '3' partly). Each user
 * click goes through staff::withRightSet, so group nodes follow their items. The showing_ flag
 * marks updates made by code, so filling the fields neither applies level presets nor re-enters
 * the click handling. The window closes only through save or cancel, because reject is overridden
 * to do nothing.
 */
#include "staff/employee_dialog.h"

#include "shell/help_window.h"
#include "store/currency.h"
#include "store/database.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "store/rights.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <exception>

using staff::Employee;

namespace {

const QString kHelpEmployee = QStringLiteral("Въвеждане_редакция_на_служители");

// Amounts with "." or "," as decimal mark; pay and rates are never negative.
const QString kPositiveAmount = QStringLiteral("[0-9 ]*([.,][0-9]{0,2})?");
// Up to three digits with no sign, so the percent is never negative; the upper bound of 100 is
// checked on save.
const QString kPercent = QStringLiteral("[0-9]{0,3}");

// A field that parseMoney rejects counts as 0.
double amountOf(const QLineEdit* edit) {
    return store::parseMoney(edit->text()).value_or(0.0);
}

// Reads one stored rights digit: '1' gives checked, '3' gives partly checked and any other
// character gives unchecked.
Qt::CheckState stateOf(QChar digit) {
    if (digit == QLatin1Char('1'))
        return Qt::Checked;
    if (digit == QLatin1Char('3'))
        return Qt::PartiallyChecked;
    return Qt::Unchecked;
}

// The reverse of stateOf, except that an unchecked box is always written as '2', so any unknown
// stored digit becomes '2' once saved.
QChar digitOf(Qt::CheckState state) {
    switch (state) {
    case Qt::Checked:
        return QLatin1Char('1');
    case Qt::PartiallyChecked:
        return QLatin1Char('3');
    default:
        return QLatin1Char('2');
    }
}

QComboBox* combo(QWidget* parent, const char* name, const QStringList& items) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    return box;
}

} // namespace

TsrAddClerk::TsrAddClerk(store::Database& db, std::optional<qint64> id, QWidget* parent)
    : QDialog(parent), db_(db), currency_(store::nationalCurrency(db)) {
    setObjectName(QStringLiteral("TsrAddClerk"));
    setWindowTitle(QStringLiteral("Въвеждане/редакция на служител"));
    // An id that finds no row falls back to a blank new employee rather than failing.
    employee_ =
        id ? staff::loadEmployee(db_, *id).value_or(staff::newEmployee()) : staff::newEmployee();
    buildFields();
    showEmployee();
}

void TsrAddClerk::buildFields() {
    eName_ = new QLineEdit(this);
    eName_->setObjectName(QStringLiteral("eName"));
    cmbWorker_ =
        combo(this, "cmbWorker",
              {staff::kindText(staff::kTechnician), staff::kindText(staff::kOtherEmployee)});
    ePay_ = ui::numberEdit(this, "ePay", kPositiveAmount);
    cmbStatus_ = combo(this, "cmbStatus", {staff::statusText(true), staff::statusText(false)});
    eNick_ = new QLineEdit(this);
    eNick_->setObjectName(QStringLiteral("eNick"));
    ePass_ = new QLineEdit(this);
    ePass_->setObjectName(QStringLiteral("ePass"));
    ePass_->setEchoMode(QLineEdit::Password);
    cmbPrefs_ = combo(this, "cmbPrefs",
                      {staff::levelCaption(0), staff::levelCaption(1), staff::levelCaption(2)});
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("dxDBMemo1"));
    memo_->setFixedHeight(70);
    eNorm_ = ui::numberEdit(this, "eNorm", kPositiveAmount);
    eWarr_ = ui::numberEdit(this, "eWarr", kPositiveAmount);
    eProc_ = ui::numberEdit(this, "eProc", kPercent);

    chkTree_ = new QTreeWidget(this);
    chkTree_->setObjectName(QStringLiteral("chkTree"));
    chkTree_->setHeaderHidden(true);
    chkTree_->setColumnCount(1);
    // nodes_ receives each group node followed by its items, so an index equals the position minus
    // one only while the groups, in list order, cover the positions without gaps; rightsNode and
    // the reserved lookup below rely on this.
    for (const staff::RightsGroup& group : staff::rightsGroups()) {
        auto* groupNode = new QTreeWidgetItem(chkTree_, {staff::rightCaption(group.position)});
        nodes_.append(groupNode);
        for (int p = group.first; p <= group.last; ++p)
            nodes_.append(new QTreeWidgetItem(groupNode, {staff::rightCaption(p)}));
    }
    // Every position has its box from the start, also beyond a short stored string.
    for (QTreeWidgetItem* node : nodes_) {
        // Checkable but not selectable; no tristate flag is set, so a click only checks or
        // unchecks, and the partly state comes only from code.
        node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        node->setCheckState(0, Qt::Unchecked);
    }
    // The reserved positions grant nothing: they keep their stored digit but are not offered.
    for (const store::Right reserved : {store::Right::Reserved23, store::Right::Reserved24}) {
        // Looked up by position minus one; hiding these nodes still keeps them in nodes_, so
        // treeRights writes their digit in its place.
        QTreeWidgetItem* node = nodes_[store::position(reserved) - 1];
        node->setFlags(node->flags() & ~Qt::ItemIsUserCheckable);
        node->setHidden(true);
    }
    chkTree_->expandAll();
    // Wide enough for every caption; the tree scrolls only downwards.
    chkTree_->resizeColumnToContents(0);
    chkTree_->setMinimumSize(chkTree_->columnWidth(0) + 40, 560);
    connect(chkTree_, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item) { nodeChanged(item); });
    // Guarded by showing_, so setting the stored level in showEmployee does not overwrite the
    // stored rights with that level's preset; only a choice made by the user does.
    connect(cmbPrefs_, &QComboBox::currentIndexChanged, this, [this](int level) {
        if (!showing_)
            levelChosen(level);
    });
    // Not guarded: enabling the rate fields is harmless during loading, and showEmployee calls
    // applyKindRule itself.
    connect(cmbWorker_, &QComboBox::currentIndexChanged, this, &TsrAddClerk::applyKindRule);

    btnRec_ = new QPushButton(QStringLiteral("Запис"), this);
    btnRec_->setObjectName(QStringLiteral("btnRec"));
    btnCancel_ = new QPushButton(QStringLiteral("Отказ"), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    // Without auto-default, pressing Enter in a field does not press either button.
    btnRec_->setAutoDefault(false);
    btnCancel_->setAutoDefault(false);
    connect(btnRec_, &QPushButton::clicked, this, &TsrAddClerk::save);
    connect(btnCancel_, &QPushButton::clicked, this, &TsrAddClerk::cancel);

    auto* help = new QAction(this);
    help->setObjectName(QStringLiteral("Action1"));
    // The platform's help key opens this window's help topic.
    help->setShortcut(QKeySequence::HelpContents);
    connect(help, &QAction::triggered, this,
            [this] { shell::HelpWindow::showTopic(this, kHelpEmployee); });
    addAction(help);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Име:"), eName_);
    form->addRow(QStringLiteral("Вид:"), cmbWorker_);
    // The currency read in the constructor labels every amount field.
    const QString unit = store::currencyText(currency_);
    form->addRow(QStringLiteral("Заплата (%1):").arg(unit), ePay_);
    form->addRow(QStringLiteral("Статус:"), cmbStatus_);
    form->addRow(QStringLiteral("Потребителско име:"), eNick_);
    form->addRow(QStringLiteral("Парола:"), ePass_);
    form->addRow(QStringLiteral("Ниво на достъп:"), cmbPrefs_);
    form->addRow(QStringLiteral("Бележки:"), memo_);

    auto* rates = new QGroupBox(QStringLiteral("Разценки на техника"), this);
    auto* ratesForm = new QFormLayout(rates);
    ratesForm->addRow(QStringLiteral("Норма час, нормален ремонт (%1):").arg(unit), eNorm_);
    ratesForm->addRow(QStringLiteral("Норма час, гаранционен ремонт (%1):").arg(unit), eWarr_);
    ratesForm->addRow(QStringLiteral("Личен процент:"), eProc_);

    auto* left = new QVBoxLayout;
    left->addLayout(form);
    left->addWidget(rates);
    left->addStretch();
    auto* rightsBox = new QGroupBox(QStringLiteral("Права на достъп"), this);
    auto* rightsLayout = new QVBoxLayout(rightsBox);
    rightsLayout->addWidget(chkTree_);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addWidget(rightsBox, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnRec_);
    buttons->addWidget(btnCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);
}

void TsrAddClerk::showEmployee() {
    showing_ = true;
    const Employee& e = employee_;
    eName_->setText(e.name);
    const bool knownKind =
        e.worker && (*e.worker == staff::kTechnician || *e.worker == staff::kOtherEmployee);
    // The combo's indexes are used as the kind values, so its items must stay in kind order; an
    // unknown or missing kind leaves it blank.
    cmbWorker_->setCurrentIndex(knownKind ? *e.worker : -1);
    ePay_->setText(store::formatMoney(e.pay));
    cmbStatus_->setCurrentIndex(e.active ? 0 : 1);
    eNick_->setText(e.nick);
    // The stored password is never shown; an empty field on save keeps it, which the placeholder
    // says when a password exists.
    ePass_->clear();
    ePass_->setPlaceholderText(e.hasPassword ? QStringLiteral("празно - паролата не се променя")
                                             : QString());
    // A level outside 0 to 2 leaves the combo blank, and save then keeps the stored level.
    cmbPrefs_->setCurrentIndex(e.level >= 0 && e.level <= 2 ? e.level : -1);
    memo_->setPlainText(e.info);
    eNorm_->setText(store::formatMoney(e.rateNormal));
    eWarr_->setText(store::formatMoney(e.rateWarranty));
    eProc_->setText(QString::number(e.percent));
    // Called directly because setCurrentIndex emits no signal when the index does not change.
    applyKindRule();
    // The protected employee has status, level, kind and rights locked here, matching
    // updateEmployee, which does not write those columns for that id.
    const bool editable = e.id != staff::kProtectedEmployeeId;
    for (QWidget* w : std::initializer_list<QWidget*>{cmbStatus_, cmbPrefs_, cmbWorker_, chkTree_})
        w->setEnabled(editable);
    // Nodes beyond the stored string's length keep the Unchecked state set in buildFields.
    showRights(e.rights);
    chkTree_->expandAll();
    showing_ = false;
    eName_->setFocus();
}

void TsrAddClerk::showRights(const QString& rights) {
    // Saves and restores the flag, so a call from showEmployee leaves showing_ set until that
    // method ends.
    const bool wasShowing = showing_;
    showing_ = true;
    // A shorter string sets only the first nodes; the rest stay as they are.
    for (int i = 0; i < nodes_.size() && i < rights.size(); ++i)
        nodes_[i]->setCheckState(0, stateOf(rights.at(i)));
    showing_ = wasShowing;
}

QString TsrAddClerk::treeRights() const {
    QString rights;
    for (const QTreeWidgetItem* node : nodes_)
        rights += digitOf(node->checkState(0));
    return rights;
}

// Positions are 1-based; outside 1 to the node count it returns nullptr.
QTreeWidgetItem* TsrAddClerk::rightsNode(int position) const {
    return position >= 1 && position <= nodes_.size() ? nodes_[position - 1] : nullptr;
}

// Runs after Qt has already changed the box, so treeRights contains the new state. withRightSet
// then settles the group node or the group's items, and showRights writes the whole result back
// without re-entering here.
void TsrAddClerk::nodeChanged(QTreeWidgetItem* item) {
    if (showing_)
        return;
    // indexOf gives -1 for an item not in nodes_, which makes the position 0 and ends here.
    const int position = int(nodes_.indexOf(item)) + 1;
    if (position < 1)
        return;
    const bool granted = item->checkState(0) == Qt::Checked;
    showRights(staff::withRightSet(treeRights(), position, granted));
}

void TsrAddClerk::applyKindRule() {
    // A blank kind (index -1) disables the rates, as for other employees.
    const bool technician = cmbWorker_->currentIndex() == staff::kTechnician;
    for (QLineEdit* edit : {eNorm_, eWarr_, eProc_})
        edit->setEnabled(technician);
}

void TsrAddClerk::levelChosen(int level) {
    // A level with no preset leaves the tree unchanged.
    if (const std::optional<QString> preset = store::rightsPresetForLevel(level))
        showRights(*preset);
}

bool TsrAddClerk::valuesAreSensible() {
    // The checks stop at the first failing field; the bounds come from the store's ceilings and
    // the window's currency.
    if (!ui::amountWithin(this, ePay_, 0, store::kPriceCeiling, currency_) ||
        !ui::amountWithin(this, eNorm_, 0, store::kRateCeiling, currency_) ||
        !ui::amountWithin(this, eWarr_, 0, store::kRateCeiling, currency_))
        return false;
    // The pattern forbids a sign and allows at most three digits, so only the top needs checking;
    // an empty field reads as 0 and passes.
    return ui::fieldAccepted(this, eProc_, eProc_->text().toInt() <= 100,
                             staff::percentRangeText());
}

void TsrAddClerk::save() {
    btnRec_->setFocus();
    // The trimmed text is written back so the user sees what will be saved.
    for (QLineEdit* edit : {eName_, eNick_, ePass_})
        edit->setText(edit->text().trimmed());
    if (!valuesAreSensible())
        return;
    // Works on a copy: employee_ changes only after a successful save, and saveEmployee fills in
    // the copy's id on insert and its password flag.
    Employee e = employee_;
    e.name = eName_->text();
    e.nick = eNick_->text();
    e.info = memo_->toPlainText();
    e.pay = amountOf(ePay_);
    e.rateNormal = amountOf(eNorm_);
    e.rateWarranty = amountOf(eWarr_);
    e.percent = eProc_->text().toInt();
    if (cmbPrefs_->currentIndex() >= 0)
        e.level = cmbPrefs_->currentIndex();
    e.worker = cmbWorker_->currentIndex() >= 0 ? std::optional<int>(cmbWorker_->currentIndex())
                                               : std::nullopt;
    e.rights = treeRights();
    e.active = cmbStatus_->currentIndex() == 0;

    // A database error or any other exception is reported, and the dialog stays open with its
    // input.
    staff::SaveOutcome outcome;
    try {
        outcome = staff::saveEmployee(db_, e, ePass_->text());
    } catch (const store::DbError& error) {
        ui::error(this, error.message());
        return;
    } catch (const std::exception& error) {
        ui::error(this, QString::fromLocal8Bit(error.what()));
        return;
    }
    // An empty name also comes back as DuplicateName, so this one message covers both cases.
    if (outcome == staff::SaveOutcome::DuplicateName) {
        ui::error(this, staff::duplicateNameText());
        eName_->selectAll();
        eName_->setFocus();
        return;
    }
    // Storing the saved copy lets the caller read the new id and values through employee().
    employee_ = e;
    QDialog::accept();
}

void TsrAddClerk::cancel() {
    btnCancel_->setFocus();
    // Calls the base reject directly, since this class's reject override ignores Escape and the
    // close box.
    QDialog::reject();
}

void TsrAddClerk::reject() {
    // Escape and the window's close box do nothing: the record ends by save or cancel.
}
