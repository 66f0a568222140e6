/*
 * Collects one sale of consignment articles: the buyer's data, the lines that other code adds
 * through addArticle, a discount and the amount due. lines_ is the only record of the chosen
 * articles; showLines rebuilds the table from it after every change and enables selling and
 * removing only while there are lines. accept() checks the discount and the buyer's name and
 * address, builds a Sale and hands it to sellArticles. On success it empties the lines, emits
 * recorded with the contract number, previews the contract if asked, and closes. reject() asks
 * before throwing away lines.
 */
#include "secondhand/sale_window.h"

#include "invoicing/firm_chooser_dialog.h"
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

#include <QCheckBox>
#include <QFormLayout>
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

// The fourth cell appended in showLines holds the article id; the column is hidden and deleteLine
// reads it to find the line.
constexpr int kIdColumn = 3;

QString exitQuestion() {
    return QStringLiteral("Внимание: Има въведени данни, които ще бъдате изтрити! \nМоля "
                          "потвърдете изхода без запис на данните");
}

} // namespace

TfrmSale2nd::TfrmSale2nd(store::Database& db, shell::Session& session, QWidget* parent)
    : QDialog(parent), db_(db), session_(session), currency_(store::nationalCurrency(db)) {
    setObjectName(QStringLiteral("TfrmSale2nd"));
    setWindowTitle(QStringLiteral("Продажба на уреди втора употреба"));
    // Non-modal and on top so the register stays usable and can keep adding articles while the
    // window is shown.
    setModal(false);
    setWindowFlag(Qt::WindowStaysOnTopHint);

    auto* buyer = new QGroupBox(QStringLiteral("Купувач"), this);
    eNames_ = ui::namedEdit(buyer, "eNames", kTextLength);
    eAdres_ = ui::namedEdit(buyer, "eAdres", kTextLength);
    eInfo_ = ui::namedEdit(buyer, "eInfo", kTextLength);
    lbClients_ = ui::namedPlainButton(buyer, "lbClients", QStringLiteral("Клиенти..."));
    lbClients_->setToolTip(QStringLiteral("Купувачът от регистъра на клиентите"));
    connect(lbClients_, &QPushButton::clicked, this, &TfrmSale2nd::chooseClient);
    auto* name = new QHBoxLayout;
    name->addWidget(eNames_, 1);
    name->addWidget(lbClients_);
    auto* buyerForm = new QFormLayout(buyer);
    buyerForm->addRow(QStringLiteral("Име:"), name);
    buyerForm->addRow(QStringLiteral("Адрес:"), eAdres_);
    buyerForm->addRow(QStringLiteral("Данни (л.к., тел.):"), eInfo_);

    mSet_ = new QStandardItemModel(this);
    grMem_ = ui::rowList(this, "grMem", mSet_);
    grMem_->setMinimumHeight(120);
    lbDel_ = ui::namedPlainButton(this, "lbDel", QStringLiteral("Премахване на реда"));
    connect(lbDel_, &QPushButton::clicked, this, &TfrmSale2nd::deleteLine);
    eSaleInfo_ = ui::namedEdit(this, "eSaleInfo", kTextLength);
    eDown_ = ui::amountEdit(this, "eDown", /*allowMinus*/ false);
    ui::refuseMinus(eDown_, QStringLiteral("Отстъпката се въвежда без знак."));
    eSuma_ = ui::readOnlyAmount(this, "eSuma");
    // The amount due is recomputed on every edit of the discount.
    connect(eDown_, &QLineEdit::textChanged, this, &TfrmSale2nd::updateAmount);
    auto* amounts = new QFormLayout;
    amounts->addRow(QStringLiteral("Бележка:"), eSaleInfo_);
    const QString unit = store::currencyText(currency_);
    amounts->addRow(QStringLiteral("Отстъпка (%1):").arg(unit), eDown_);
    amounts->addRow(QStringLiteral("За плащане (%1):").arg(unit), eSuma_);

    chkPrn_ = new QCheckBox(QStringLiteral("Печат на договора"), this);
    chkPrn_->setObjectName(QStringLiteral("chkPrn"));
    chkPrn_->setChecked(true);
    btnOk_ = ui::namedPlainButton(this, "btnOk", QStringLiteral("Продажба"));
    btnCancel_ = ui::namedPlainButton(this, "btnCancel", QStringLiteral("Отказ"));
    connect(btnOk_, &QPushButton::clicked, this, &TfrmSale2nd::accept);
    connect(btnCancel_, &QPushButton::clicked, this, &TfrmSale2nd::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lbDel_);
    buttons->addStretch();
    buttons->addWidget(chkPrn_);
    buttons->addWidget(btnOk_);
    buttons->addWidget(btnCancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buyer);
    layout->addWidget(
        new QLabel(QStringLiteral("Уреди (двоен щрак в списъка добавя уред):"), this));
    layout->addWidget(grMem_, 1);
    layout->addLayout(amounts);
    layout->addLayout(buttons);
    shell::addHelpAction(this, "actHelp", QStringLiteral("СтокиВтораРъка"));
    resize(520, 460);
    start();
}

// The print check box keeps its state between sales; only the texts, the discount and the lines
// are reset.
void TfrmSale2nd::start() {
    lines_.clear();
    for (QLineEdit* edit : {eNames_, eAdres_, eInfo_, eSaleInfo_})
        edit->clear();
    eDown_->setText(store::formatMoney(0));
    showLines();
}

// An article already on a line returns false and leaves the table as it was; a new one is appended
// and selected as the last row, e.g. with ids 5 and 7 present, adding 7 returns false and adding 9
// selects row 2.
bool TfrmSale2nd::addArticle(const Article& article) {
    for (const Line& line : lines_) {
        if (line.article == article.id)
            return false;
    }
    // The sale price is copied as it was when added, and that copy is what the sale is recorded
    // with.
    lines_.append({article.id, article.article, article.note, article.salePrice});
    showLines();
    grMem_->selectRow(int(lines_.size()) - 1);
    return true;
}

QList<qint64> TfrmSale2nd::articles() const {
    QList<qint64> ids;
    for (const Line& line : lines_)
        ids << line.article;
    return ids;
}

// clear() also drops the headers and column count, so both are set again after the rows, and the
// hidden id column and resize modes are reapplied each time; the loop from column 2 covers the
// price and the hidden id.
void TfrmSale2nd::showLines() {
    mSet_->clear();
    mSet_->setColumnCount(4); // the headers stand over an empty list too
    for (const Line& line : lines_)
        mSet_->appendRow({ui::valueCell(line.name), ui::valueCell(line.note),
                          ui::valueCell(line.price), ui::valueCell(line.article)});
    ui::setHeaders(*mSet_, {QStringLiteral("Уред"), QStringLiteral("Описание"),
                            QStringLiteral("Цена"), QStringLiteral("№")});
    grMem_->setColumnHidden(kIdColumn, true);
    grMem_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grMem_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    for (int price = 2; price < mSet_->columnCount(); ++price)
        grMem_->horizontalHeader()->setSectionResizeMode(price, QHeaderView::ResizeToContents);
    btnOk_->setEnabled(!lines_.isEmpty());
    lbDel_->setEnabled(!lines_.isEmpty());
    // An emptied list drops any discount, so it is not carried over to articles added later.
    if (lines_.isEmpty())
        eDown_->setText(store::formatMoney(0));
    // Called directly as well, because setText fires textChanged only when the text differs.
    updateAmount();
}

// Text that is no amount counts as no discount.
double TfrmSale2nd::discount() const {
    return store::parseMoney(eDown_->text()).value_or(0);
}

// Sum of the line prices minus the discount, rounded; e.g. 30.00 and 25.50 with a discount of 5
// give 50.50. The result may be negative, which accept() refuses.
double TfrmSale2nd::amountDue() const {
    double total = 0;
    for (const Line& line : lines_)
        total += line.price;
    return store::roundMoney(total - discount());
}

void TfrmSale2nd::updateAmount() {
    eSuma_->setText(store::formatMoney(amountDue()));
}

void TfrmSale2nd::deleteLine() {
    // With no current row there is no id and nothing is removed.
    const std::optional<qint64> id = ui::currentRowId(grMem_, kIdColumn);
    if (!id)
        return;
    // addArticle keeps ids unique, so at most one line goes.
    lines_.removeIf([&](const Line& line) { return line.article == *id; });
    showLines();
    // Selecting the first row leaves a current row for the next removal.
    if (!lines_.isEmpty())
        grMem_->selectRow(0);
}

// The firm's fields are cut to kTextLength, the same length as the edits; an accepted chooser with
// no chosen firm changes nothing.
void TfrmSale2nd::chooseClient() {
    try {
        TfrmIzbFirm chooser(db_, this);
        if (ui::runModal(chooser) != QDialog::Accepted)
            return;
        if (const auto firm = chooser.chosenFirm()) {
            eNames_->setText(firm->name.left(kTextLength));
            eAdres_->setText(firm->adres.left(kTextLength));
            eInfo_->setText(firm->phones.left(kTextLength));
        }
    } catch (const store::DbError& e) {
        // Database errors from opening or running the chooser leave the buyer fields as they were.
        ui::error(this, e.message());
    }
}

void TfrmSale2nd::accept() {
    // The button is disabled without lines; this also covers other callers of accept().
    if (lines_.isEmpty())
        return;
    // A discount above the total is reset to 0 and the user is told at the field.
    if (amountDue() < 0) {
        eDown_->setText(store::formatMoney(0));
        eDown_->setFocus();
        eDown_->selectAll();
        ui::noteAtField(eDown_, QStringLiteral("Отстъпката не може да е по-голяма от сумата."));
        return;
    }
    // Name and address are stored trimmed; the first one left empty gets the focus and the sale
    // stops without a message, while the other data stay optional.
    for (QLineEdit* required : {eNames_, eAdres_}) {
        required->setText(required->text().trimmed());
        if (required->text().isEmpty()) {
            required->setFocus();
            required->selectAll();
            return;
        }
    }
    Sale sale;
    for (const Line& line : lines_)
        sale.lines.append({line.article, line.price});
    sale.buyer = {eNames_->text(), eAdres_->text(), eInfo_->text()};
    sale.note = eSaleInfo_->text();
    sale.discount = discount();
    sale.userId = session_.userId();
    Outcome<SaleResult> outcome;
    try {
        outcome = sellArticles(db_, sale);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    // After a refusal the window stays open with the lines and buyer intact.
    if (outcome.refusal) {
        ui::message(this, ui::captionMessage(), outcome.refusal->text, ui::MessageIcon::Warning);
        return;
    }
    const qint64 contract = outcome.done->contract;
    // The lines are emptied before recorded is emitted, so a receiver calling lineCount() or
    // articles() already sees the sale gone.
    lines_.clear();
    showLines();
    Q_EMIT recorded(contract);
    if (chkPrn_->isChecked()) {
        // The contract is built from what is stored under the new contract number, with the
        // session's user name and its setting for showing leva beside the amounts.
        TfrmRTF_2nd document(db_, contract, session_.userName(), this,
                             session_.settings().showLevaBeside());
        document.preview();
    }
    QDialog::accept();
}

void TfrmSale2nd::reject() {
    // Without lines the window closes without asking; with lines the question defaults to No, and
    // a No keeps everything.
    if (!lines_.isEmpty() && !ui::askNoByDefault(this, exitQuestion(), QStringLiteral("Изход")))
        return;
    // Emptied so that lineCount() and articles() report nothing once the window is closed.
    lines_.clear();
    showLines();
    QDialog::reject();
}
