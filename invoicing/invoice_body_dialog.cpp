/*
 * Edits an invoice's lines, held in lines_ and mirrored in a table model, and keeps the net, VAT,
 * total and cash/bank split fields in step after every change. startNew, startPayments and
 * startRepeat choose the mode: typed lines, lines made from unbilled payments, or a stored invoice
 * shown for reprint; the last two hide the line buttons. The header dialog is shared by reference
 * and read afresh on each use, so reopening it can change the VAT status, payment kinds and
 * currency. storeAndPrint writes the invoice once, reloads it and prints what the database holds;
 * after that the window only prints.
 */
#include "invoicing/invoice_body_dialog.h"

#include "invoicing/invoice_discount_dialog.h"
#include "invoicing/invoice_document.h"
#include "invoicing/invoice_header_dialog.h"
#include "invoicing/invoice_line_dialog.h"
#include "shell/own_data.h"
#include "shell/session.h"
#include "store/database.h"
#include "store/db_error.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "ui/document_printer.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"
#include "ui/row_list.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kStoreAndPrint = QStringLiteral("Печат и запис");
const QString kPrintOnly = QStringLiteral("Печат");

// Text that does not parse as money counts as 0, so an empty or garbled cash or bank field reads
// as nothing paid.
double amountOf(const QLineEdit* edit) {
    return store::parseMoney(edit->text()).value_or(0);
}

} // namespace

TfmFactSt::TfmFactSt(store::Database& db, TfmFactData& header, QWidget* parent)
    : QDialog(parent), db_(db), header_(header) {
    setObjectName(QStringLiteral("TfmFactSt"));
    setWindowTitle(QStringLiteral("Фактура"));
    model_ = new QStandardItemModel(this);
    gridM_ = ui::rowList(this, "gridM", model_);
    btnAdd_ = ui::namedPlainButton(this, "btnAdd", QStringLiteral("Нова позиция"));
    btnOtst_ = ui::namedPlainButton(this, "btnOtst", QStringLiteral("Отстъпка"));
    btnDel_ = ui::namedPlainButton(this, "btnDel", QStringLiteral("Изтриване"));
    auto* button2 = ui::namedPlainButton(this, "Button2", QStringLiteral("Данни за фактурата"));
    connect(btnAdd_, &QPushButton::clicked, this, &TfmFactSt::addLine);
    connect(btnOtst_, &QPushButton::clicked, this, &TfmFactSt::addDiscount);
    connect(btnDel_, &QPushButton::clicked, this, &TfmFactSt::deleteLine);
    connect(button2, &QPushButton::clicked, this, &TfmFactSt::reopenHeader);

    sumNoDDS_ = ui::readOnlyAmount(this, "SumNoDDS");
    stDDS_ = ui::readOnlyAmount(this, "stDDS");
    sumDDS_ = ui::readOnlyAmount(this, "SumDDS");
    sumBroy_ = ui::amountEdit(this, "sumBroy", false);
    sumBank_ = ui::amountEdit(this, "sumBank", false);
    // Leaving either split field keeps its value and gives the other field the remainder of the
    // total.
    connect(sumBroy_, &QLineEdit::editingFinished, this, &TfmFactSt::cashLeft);
    connect(sumBank_, &QLineEdit::editingFinished, this, &TfmFactSt::bankLeft);
    lbBroyCaption_ = new QLabel(QStringLiteral("В брой:"), this);
    lbBankCaption_ = new QLabel(QStringLiteral("По сметка:"), this);
    lbBroy_ = new QLabel(this);
    lbBroy_->setObjectName(QStringLiteral("lbBroy"));
    lbBank_ = new QLabel(this);
    lbBank_->setObjectName(QStringLiteral("lbBank"));
    for (QLabel* l : {lbBroy_, lbBank_})
        l->setWordWrap(true);
    auto* btnSlovom = ui::namedPlainButton(this, "btnSlovom", QStringLiteral("Словом"));
    connect(btnSlovom, &QPushButton::clicked, this, &TfmFactSt::refreshWords);
    auto* btnPrev = ui::namedPlainButton(this, "btnPrev", QStringLiteral("Преглед"));
    connect(btnPrev, &QPushButton::clicked, this, &TfmFactSt::preview);
    btnOk_ = ui::namedPlainButton(this, "btnOk", kStoreAndPrint);
    connect(btnOk_, &QPushButton::clicked, this, &TfmFactSt::storeAndPrint);
    auto* btnExit = ui::namedPlainButton(this, "btnExit", QStringLiteral("Изход"));
    connect(btnExit, &QPushButton::clicked, this, &TfmFactSt::reject);

    auto* lineButtons = new QHBoxLayout;
    for (QPushButton* b : {btnAdd_, btnOtst_, btnDel_})
        lineButtons->addWidget(b);
    lineButtons->addStretch();
    lineButtons->addWidget(button2);
    auto* totals = new QFormLayout;
    totals->addRow(QStringLiteral("Данъчна основа:"), sumNoDDS_);
    totals->addRow(QStringLiteral("ДДС 20 %:"), stDDS_);
    totals->addRow(QStringLiteral("Сума за плащане:"), sumDDS_);
    auto* split = new QGridLayout;
    split->addWidget(lbBroyCaption_, 0, 0);
    split->addWidget(sumBroy_, 0, 1);
    split->addWidget(lbBroy_, 0, 2);
    split->addWidget(lbBankCaption_, 1, 0);
    split->addWidget(sumBank_, 1, 1);
    split->addWidget(lbBank_, 1, 2);
    split->setColumnStretch(2, 1);
    auto* middle = new QHBoxLayout;
    middle->addLayout(split, 1);
    middle->addLayout(totals);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnSlovom);
    bottom->addStretch();
    bottom->addWidget(btnPrev);
    bottom->addWidget(btnOk_);
    bottom->addWidget(btnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lineButtons);
    layout->addWidget(gridM_, 1);
    layout->addLayout(middle);
    layout->addLayout(bottom);
    resize(900, 520);
}

invoicing::InvoiceTotals TfmFactSt::totals() const {
    // Once stored_ is set, the stored totals win over any recomputation, so a reprint shows what
    // was saved even if the header's VAT flag has changed since.
    if (stored_)
        return stored_->totals;
    return invoicing::invoiceTotals(lines_, header_.header().vatRegistered);
}

std::optional<QString> TfmFactSt::storedNumber() const {
    if (!stored_)
        return std::nullopt;
    return stored_->number;
}

int TfmFactSt::currency() const {
    // A new invoice is in the currency it will be stored in: euro once the books are, also
    // when dated before the changeover.
    return stored_
               ? stored_->currency
               : store::entryCurrency(euroSince_, header_.header().date, QDate::currentDate()).code;
}

double TfmFactSt::cash() const {
    return amountOf(sumBroy_);
}

double TfmFactSt::bank() const {
    return amountOf(sumBank_);
}

// Resets all per-invoice state. startPayments and startRepeat call it first, so euroSince_ is
// reloaded before they use currency(), and the discount button is enabled again.
void TfmFactSt::startNew() {
    lines_.clear();
    payments_.clear();
    euroSince_ = store::euroSince(db_);
    stored_.reset();
    btnOk_->setText(kStoreAndPrint);
    for (QPushButton* b : {btnAdd_, btnOtst_, btnDel_})
        b->setVisible(true);
    btnOtst_->setEnabled(true);
    showLines();
    totalsChanged();
    showSplit();
    btnAdd_->setFocus();
}

void TfmFactSt::startPayments(const QList<invoicing::UnbilledPayment>& payments) {
    startNew();
    payments_ = payments;
    // currency() here sees the freshly reset stored_ and the reloaded euroSince_, so the lines are
    // priced in the currency the invoice will be stored in.
    lines_ = invoicing::linesOfPayments(payments, header_.header().vatRegistered, currency());
    for (QPushButton* b : {btnAdd_, btnOtst_, btnDel_})
        b->setVisible(false);
    showLines();
    totalsChanged();
    btnOk_->setFocus();
}

void TfmFactSt::startRepeat(const invoicing::StoredInvoice& invoice) {
    startNew();
    // Set before totalsChanged so that totals() returns the stored figures rather than recomputing
    // them from the lines.
    stored_ = invoice;
    lines_ = invoice.lines;
    btnOk_->setText(kPrintOnly);
    for (QPushButton* b : {btnAdd_, btnOtst_, btnDel_})
        b->setVisible(false);
    showLines();
    totalsChanged();
    // The split as stored.
    const double bankPart = header_.header().bank ? invoice.sumBank : 0;
    sumBank_->setText(store::formatMoney(bankPart));
    sumBroy_->setText(store::formatMoney(totals().total - bankPart));
    refreshWords();
    btnOk_->setFocus();
}

void TfmFactSt::showLines() {
    // clear also drops the header labels, so they are set again after each fill.
    model_->clear();
    for (const auto& line : lines_)
        model_->appendRow({ui::valueCell(line.stoka), ui::valueCell(line.merka),
                           ui::valueCell(line.amnt), ui::valueCell(store::roundMoney(line.price)),
                           ui::valueCell(store::roundMoney(line.suma()))});
    model_->setHorizontalHeaderLabels({QStringLiteral("Стока / услуга"), QStringLiteral("Мярка"),
                                       QStringLiteral("Количество"), QStringLiteral("Ед. цена"),
                                       QStringLiteral("Стойност")});
    gridM_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    if (!lines_.isEmpty())
        gridM_->selectRow(lines_.size() - 1);
}

void TfmFactSt::totalsChanged() {
    const auto t = totals();
    sumNoDDS_->setText(store::formatMoney(t.net));
    stDDS_->setText(store::formatMoney(t.vat));
    sumDDS_->setText(store::formatMoney(t.total));
    const auto h = header_.header();
    // Any split typed earlier is discarded here and replaced by the default from initialSplit for
    // the header's payment kinds. Callers that must keep a typed amount read it before calling
    // this.
    const auto start = invoicing::initialSplit(t.total, h.cash, h.bank);
    sumBroy_->setText(store::formatMoney(start.cash));
    sumBank_->setText(store::formatMoney(start.bank));
    refreshWords();
}

void TfmFactSt::showSplit() {
    const auto h = header_.header();
    // The split fields and their captions are shown only when the header ticks both cash and bank.
    const bool both = h.cash && h.bank;
    for (QWidget* w : std::initializer_list<QWidget*>{sumBroy_, sumBank_, lbBroyCaption_,
                                                      lbBankCaption_, lbBroy_, lbBank_})
        w->setVisible(both);
}

void TfmFactSt::cashLeft() {
    const double total = totals().total;
    // The upper bound is kept at 0 or more so that std::clamp never gets an upper bound below its
    // lower one. Example: with a total of 100.00, typing 130 gives cash 100.00 and bank 0.00, and
    // typing -5 gives cash 0.00 and bank 100.00.
    const double c = std::clamp(cash(), 0.0, std::max(total, 0.0));
    sumBroy_->setText(store::formatMoney(c));
    sumBank_->setText(store::formatMoney(total - c));
    refreshWords();
}

void TfmFactSt::bankLeft() {
    const double total = totals().total;
    // This mirrors cashLeft with the roles swapped: the bank amount is clamped to 0..total and
    // cash takes the remainder.
    const double b = std::clamp(bank(), 0.0, std::max(total, 0.0));
    sumBank_->setText(store::formatMoney(b));
    sumBroy_->setText(store::formatMoney(total - b));
    refreshWords();
}

void TfmFactSt::refreshWords() {
    // Both labels use the invoice's currency, so for a new invoice they follow the header's date
    // across the changeover.
    lbBroy_->setText(invoicing::amountWithWords(cash(), currency()));
    lbBank_->setText(invoicing::amountWithWords(bank(), currency()));
}

void TfmFactSt::addLine() {
    // The limit counts the discount line too, since it sits in lines_.
    if (lines_.size() >= invoicing::kMaxInvoiceLines) {
        ui::message(this, ui::captionMessage(),
                    QStringLiteral("Можете да въвеждате най-много 15 позиции във фактурата!"),
                    ui::MessageIcon::Warning);
        return;
    }
    TfmFactAdd dialog(this);
    dialog.start(header_.header().vatRegistered);
    // Once the dialog is accepted, the new line goes just before an existing discount, so [A,
    // Discount] becomes [A, B, Discount]; otherwise it is appended.
    if (ui::runModal(dialog) != QDialog::Accepted)
        return;
    // The discount stays last.
    if (!lines_.isEmpty() && lines_.last().discount)
        lines_.insert(lines_.size() - 1, dialog.line());
    else
        lines_.append(dialog.line());
    showLines();
    totalsChanged();
}

void TfmFactSt::addDiscount() {
    if (lines_.size() >= invoicing::kMaxInvoiceLines) {
        ui::message(this, ui::captionMessage(),
                    QStringLiteral("Можете да въвеждате най-много 15 позиции във фактурата!"),
                    ui::MessageIcon::Warning);
        return;
    }
    // An empty invoice has nothing for a discount to reduce.
    if (lines_.isEmpty()) {
        ui::message(this, ui::captionMessage(),
                    QStringLiteral("Не може да въвеждате отстъпка в празна фактура!"),
                    ui::MessageIcon::Warning);
        return;
    }
    // The discount dialog gets the current total as its ceiling and refuses a discount equal to or
    // above it.
    TfrmOtst dialog(header_.header().vatRegistered, totals().total, this);
    if (ui::runModal(dialog) != QDialog::Accepted)
        return;
    lines_.append(dialog.line());
    // Only one discount is allowed at a time: the button stays disabled until that line is deleted
    // or a new invoice is started.
    btnOtst_->setEnabled(false);
    showLines();
    totalsChanged();
}

void TfmFactSt::deleteLine() {
    // With no current row the index is invalid and row() is -1, which the range check turns away.
    const int row = gridM_->currentIndex().row();
    if (row < 0 || row >= lines_.size())
        return;
    if (!ui::ask(this,
                 QStringLiteral("Ще бъде изтрита позиция във фактурата!\nНаистина ли желаете "
                                "изтриване?"),
                 ui::captionMessage()))
        return;
    if (lines_.at(row).discount)
        btnOtst_->setEnabled(true);
    lines_.removeAt(row);
    showLines();
    totalsChanged();
}

void TfmFactSt::reopenHeader() {
    const bool vatBefore = header_.header().vatRegistered;
    // The header dialog is flagged as opened from the body only while it runs modally here.
    header_.setBodyOpen(true);
    ui::runModal(header_);
    header_.setBodyOpen(false);
    const bool vatNow = header_.header().vatRegistered;
    // Lines are converted only when the VAT status actually changed; otherwise they are kept as
    // they were.
    if (vatNow != vatBefore)
        lines_ = invoicing::convertedForVat(lines_, vatNow);
    showLines();
    // The typed cash amount is read before totalsChanged resets the split. If both payment kinds
    // are still ticked, it is put back, and cashLeft clamps it to the possibly new total and
    // recomputes the bank part.
    const double c = cash();
    totalsChanged();
    showSplit();
    const auto h = header_.header();
    if (h.cash && h.bank) {
        sumBroy_->setText(store::formatMoney(c));
        cashLeft();
    }
}

invoicing::PrintedInvoice TfmFactSt::printed() const {
    invoicing::PrintedInvoice p;
    p.header = header_.header();
    p.lines = lines_;
    // Without the bank payment kind the bank part is 0, whatever the hidden field holds.
    p.sumBank = p.header.bank ? bank() : 0;
    p.currency = currency();
    p.own = shell::loadOwnData(db_);
    p.levaBeside = header_.session().settings().showLevaBeside();
    if (stored_) {
        // Its header's corrections as typed; the rest as stored.
        p.header.number = stored_->number;
        // Number, VAT status and totals come from the stored record, so a reprint cannot show
        // figures that differ from what was saved.
        p.header.vatRegistered = stored_->vatRegistered;
        p.totals = stored_->totals;
        // When the stored record carries issue-time data, the issuer and the leva display setting
        // are taken from it instead of the current settings.
        if (stored_->issued) {
            p.own = stored_->issued->issuer;
            p.levaBeside = stored_->issued->levaBeside;
        }
    }
    return p;
}

void TfmFactSt::preview() {
    if (lines_.isEmpty())
        return;
    // The window is disabled while the preview runs, so no line or amount can change under it.
    setEnabled(false);
    const bool ok =
        ui::previewDocuments(this, QStringLiteral("Преглед на фактура"),
                             {invoicing::invoiceHtml(printed(), invoicing::previewMark())});
    setEnabled(true);
    if (!ok)
        ui::message(this, QStringLiteral("Грешка при печат"),
                    QStringLiteral("Проверете дали имате инсталиран принтер!"),
                    ui::MessageIcon::Error);
}

void TfmFactSt::setPrintOnly() {
    btnOk_->setText(kPrintOnly);
    for (QPushButton* b : {btnAdd_, btnOtst_, btnDel_})
        b->setVisible(false);
}

bool TfmFactSt::print(const invoicing::PrintedInvoice& invoice) {
    QPrinter printer(QPrinter::HighResolution);
    // Cancelling the printer choice returns false without a message; only a failed print shows
    // one.
    if (!ui::choosePrinter(this, printer, invoicing::invoiceTitle(invoice)))
        return false;
    setEnabled(false);
    const bool ok = ui::printDocuments(printer, invoicing::invoiceCopies(invoice));
    setEnabled(true);
    if (!ok) {
        ui::message(this, QStringLiteral("Грешка при печат"),
                    QStringLiteral("Проверете дали имате инсталиран принтер!"),
                    ui::MessageIcon::Error);
        return false;
    }
    return true;
}

void TfmFactSt::storeAndPrint() {
    if (lines_.isEmpty())
        return;
    const auto h = header_.header();
    // With both payment kinds ticked, neither part may round to zero.
    if (h.cash && h.bank && (store::roundMoney(cash()) == 0 || store::roundMoney(bank()) == 0)) {
        ui::message(this, ui::captionMessage(),
                    QStringLiteral("Отбелязали сте, че фактурата е платена едновременно и по "
                                   "сметка, и в брой,\n а едната от сумите е 0"),
                    ui::MessageIcon::Warning);
        sumBroy_->setFocus();
        return;
    }
    // The firm's own data is printed on the invoice, so storing is refused until that data exists.
    if (!shell::hasOwnData(db_)) {
        ui::error(this, QStringLiteral("Липсват данните на Вашата фирма, които се печатат във "
                                       "фактурата!\nВъведете ги от „Данни за фирмата“."));
        return;
    }
    // What is printed is what the database holds once the store below has run.
    const bool firstStore = !stored_;
    // firstStore was taken before this block assigns stored_, so afterwards it still tells a first
    // store from a reprint.
    try {
        if (stored_) {
            // A reprint passes the corrected header and the bank part, and stored_ is replaced
            // with what that call returns.
            stored_ = invoicing::storeReprint(db_, stored_->id, h, bank());
        } else {
            invoicing::InvoiceHeader priced = h;
            // The currency is fixed on the copy of the header that is stored, using the same rule
            // as currency().
            priced.currency = currency();
            const auto number = invoicing::storeInvoice(db_, priced, lines_, bank(), payments_);
            stored_ = invoicing::loadInvoice(db_, number.id);
            // From here the header shows the number actually used and the window is in print-only
            // mode, so a second press goes through storeReprint.
            header_.lockStored(number.number);
            setPrintOnly();
            // The number typed in the header was taken meanwhile; the message shows both the typed
            // number and the stored one.
            if (number.renumbered)
                ui::info(this, QStringLiteral("Номер %1 беше зает междувременно от друга "
                                              "фактура.\nФактурата е записана с номер %2.")
                                   .arg(h.number, number.number));
        }
    } catch (const invoicing::InvoiceRefused& refused) {
        ui::message(this, ui::captionMessage(), refused.message(), ui::MessageIcon::Warning);
        // What the window shows is no longer so: it closes, and its caller shows what is.
        if (refused.staleWindow())
            QDialog::reject();
        return;
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    // Printing uses the record just stored, not the window's fields; a missing record counts as a
    // failed print.
    if (!stored_ || !print(invoicing::printedInvoice(*stored_))) {
        // A failed reprint leaves the window open without a message; a failed first print warns,
        // because the invoice is already saved.
        if (!firstStore)
            return;
        ui::message(this, ui::captionMessage(),
                    QStringLiteral("Фактурата е записана, но не е отпечатана!\nТрябва "
                                   "задължително да отпечaтате фактурата"),
                    ui::MessageIcon::Warning);
        return;
    }
    // The dialog is accepted only after both storing and printing have succeeded.
    QDialog::accept();
}

void TfmFactSt::reject() {
    if (!lines_.isEmpty()) {
        const QString question =
            btnOk_->text() == kStoreAndPrint
                ? QStringLiteral("Желаете ли да излезете без да отпечатате и без запис на "
                                 "фактурата?")
                : QStringLiteral("Желаете ли да излезете без да отпечатате фактурата?");
        if (!ui::ask(this, question, QStringLiteral("Изход")))
            return;
    }
    QDialog::reject();
}
