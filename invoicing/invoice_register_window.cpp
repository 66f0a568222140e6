/*
 * Lists the invoices of a date range as a tree: one top row per invoice, with its lines as child
 * rows. From here the user cancels or reprints the invoice under the cursor, or prints the list.
 * load() fills invoices_ through invoiceRegister in the same order as the model's top rows, and
 * current() relies on that order to map a view row back to an invoice. Cancelling and reprinting
 * both reload afterwards and reselect by number. The date edits only clamp each other and
 * re-enable the refresh button; nothing reloads until that button is pressed.
 */
#include "invoicing/invoice_register_window.h"

#include "invoicing/invoice_body_dialog.h"
#include "invoicing/invoice_header_dialog.h"
#include "store/currency.h"
#include "store/database.h"
#include "store/db_error.h"
#include "store/money.h"
#include "ui/grid_printer.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"
#include "ui/optional_date_edit.h"
#include "ui/row_list.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QStandardItem* cell(const QVariant& value) {
    return ui::valueCell(value);
}

// A list of invoices issued in leva and in euro says each one's currency.
bool currenciesMix(const QList<invoicing::StoredInvoice>& invoices) {
    // Compares each invoice with the first. An empty list never reaches the lambda, so the answer
    // is false and first() is never called.
    return std::any_of(invoices.cbegin(), invoices.cend(),
                       [&](const auto& inv) { return inv.currency != invoices.first().currency; });
}

// Shared by the tree and the printout, so the extra column has the same title in both.
const QString kCurrencyHeader = QStringLiteral("Валута");

} // namespace

TfmSprFact::TfmSprFact(store::Database& db, const shell::Session& session, QWidget* parent,
                       const QDate& today)
    : QDialog(parent), db_(db), session_(session), today_(today) {
    setObjectName(QStringLiteral("TfmSprFact"));
    setWindowTitle(QStringLiteral("Справка за издадените фактури"));
    frDate_ = new ui::OptionalDateEdit(this);
    frDate_->setObjectName(QStringLiteral("frDate"));
    toDate_ = new ui::OptionalDateEdit(this);
    toDate_->setObjectName(QStringLiteral("toDate"));
    // The period opens on the first day of today's month and runs through today.
    frDate_->setValue(QDate(today_.year(), today_.month(), 1));
    toDate_->setValue(today_);
    btnRefresh_ = ui::namedPlainButton(this, "btnRefresh", QStringLiteral("Справка"));
    connect(btnRefresh_, &QPushButton::clicked, this, &TfmSprFact::load);
    connect(frDate_, &QDateEdit::editingFinished, this, &TfmSprFact::fromChanged);
    connect(toDate_, &QDateEdit::editingFinished, this, &TfmSprFact::toChanged);

    model_ = new QStandardItemModel(this);
    mView_ = new QTreeView(this);
    mView_->setObjectName(QStringLiteral("mView"));
    mView_->setModel(model_);
    mView_->setItemDelegate(new ui::CellTextDelegate(mView_));
    mView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    mView_->setAlternatingRowColors(true);
    mView_->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The actions belong to the view, so with ActionsContextMenu they form its right-click menu.
    // The object name lets each one be found by name.
    auto addAction = [this](const char* name, const QString& text) {
        auto* a = new QAction(text, mView_);
        a->setObjectName(QString::fromLatin1(name));
        mView_->addAction(a);
        return a;
    };
    // Kept as members because load() enables them only when the list has invoices.
    n1_ = addAction("N1", QStringLiteral("Разгъни всички"));
    n2_ = addAction("N2", QStringLiteral("Свий всички"));
    auto* n4 = addAction("N4", QStringLiteral("Разгъни фактурата"));
    auto* n5 = addAction("N5", QStringLiteral("Свий фактурата"));
    connect(n1_, &QAction::triggered, mView_, &QTreeView::expandAll);
    connect(n2_, &QAction::triggered, mView_, &QTreeView::collapseAll);
    // Climbs from a line row to its invoice row, so expand and collapse act on the whole invoice
    // whichever row the cursor is on. Column 0 is used because the lines hang from the first cell
    // of the invoice row.
    auto topIndex = [this] {
        QModelIndex i = mView_->currentIndex();
        while (i.parent().isValid())
            i = i.parent();
        return i.siblingAtColumn(0);
    };
    connect(n4, &QAction::triggered, this, [this, topIndex] { mView_->expand(topIndex()); });
    connect(n5, &QAction::triggered, this, [this, topIndex] { mView_->collapse(topIndex()); });

    button1_ = ui::namedPlainButton(this, "Button1", QStringLiteral("Печат на фактурата"));
    bitBtn3_ = ui::namedPlainButton(this, "BitBtn3", QStringLiteral("Анулиране"));
    auto* btnPrn = ui::namedPlainButton(this, "btnPrn", QStringLiteral("Печат на справката"));
    auto* bitBtn1 = ui::namedPlainButton(this, "BitBtn1", QStringLiteral("Изход"));
    connect(button1_, &QPushButton::clicked, this, &TfmSprFact::printAgain);
    connect(bitBtn3_, &QPushButton::clicked, this, &TfmSprFact::cancelCurrent);
    connect(btnPrn, &QPushButton::clicked, this, &TfmSprFact::printView);
    connect(bitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("от"), this));
    top->addWidget(frDate_);
    top->addWidget(new QLabel(QStringLiteral("до"), this));
    top->addWidget(toDate_);
    top->addWidget(btnRefresh_);
    top->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(button1_);
    bottom->addWidget(bitBtn3_);
    bottom->addStretch();
    bottom->addWidget(btnPrn);
    bottom->addWidget(bitBtn1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(mView_, 1);
    layout->addLayout(bottom);
    resize(1100, 600);
    load();
}

// Keeps from at or before to by pulling from back to to. An empty end means no bound, and nothing
// is clamped against it.
void TfmSprFact::fromChanged() {
    const auto from = frDate_->value();
    const auto to = toDate_->value();
    if (from && to && *from > *to)
        frDate_->setValue(to);
    btnRefresh_->setEnabled(true);
}

// to is first capped at today and then kept at or after from. For example, with from on the 10th
// and the 5th typed as to, to becomes the 10th.
void TfmSprFact::toChanged() {
    auto to = toDate_->value();
    const auto from = frDate_->value();
    if (to && *to > today_)
        toDate_->setValue(today_);
    // Read again, because the cap above may have changed it.
    to = toDate_->value();
    if (to && from && *to < *from)
        toDate_->setValue(from);
    btnRefresh_->setEnabled(true);
}

// On a database error, the previous list and tree stay as they were.
void TfmSprFact::load() {
    try {
        invoices_ = invoicing::invoiceRegister(db_, frDate_->value(), toDate_->value());
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    // clear() also drops the header labels, so they are set again below.
    model_->clear();
    const bool mixed = currenciesMix(invoices_);
    QStringList headers = {
        QStringLiteral("Номер"), QStringLiteral("Клиент"),    QStringLiteral("Адрес"),
        QStringLiteral("МОЛ"),   QStringLiteral("Данъчен №"), QStringLiteral("Булстат"),
        QStringLiteral("Дата"),  QStringLiteral("Сума"),      QStringLiteral("Без ДДС"),
        QStringLiteral("ДДС"),   QStringLiteral("Анулиране")};
    // A currency column appears only when the list mixes currencies.
    if (mixed)
        headers << kCurrencyHeader;
    model_->setHorizontalHeaderLabels(headers);
    for (const auto& inv : invoices_) {
        QList<QStandardItem*> row = {
            cell(inv.number),      cell(inv.clientName), cell(inv.clientAdres), cell(inv.clientMol),
            cell(inv.clientTaxNo), cell(inv.clientBul),  cell(inv.date),        cell(inv.endSum),
            cell(inv.net()),       cell(inv.vat()),      cell(inv.deleted)};
        if (mixed)
            row << cell(store::currencyText(inv.currency));
        for (const auto& line : inv.lines)
            // A unit price net of VAT keeps its digits for the totals, and shows as an amount.
            row.first()->appendRow({cell(line.stoka), cell(line.amnt),
                                    cell(store::roundMoney(line.price)), cell(line.merka),
                                    cell(store::roundMoney(line.suma()))});
        model_->appendRow(row);
    }
    // Sized after filling, so the columns fit the loaded text.
    mView_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Expand all and collapse all are enabled only when there is something to expand.
    const bool any = !invoices_.isEmpty();
    n1_->setEnabled(any);
    n2_->setEnabled(any);
    if (any) {
        mView_->expandAll();
        // Starts on the first invoice, so the buttons reflect a real row.
        mView_->setCurrentIndex(model_->index(0, 0));
    }
    // Disabled until a date changes, since the list now matches the dates.
    btnRefresh_->setEnabled(false);
    // Connected here, after setModel has created the selection model. UniqueConnection stops
    // repeated loads from connecting the slot again.
    connect(mView_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TfmSprFact::updateButtons, Qt::UniqueConnection);
    updateButtons();
}

// Walks up to the top row. That row's number indexes invoices_, which load() filled in the same
// order as the model. Gives null with no current row, or with a row outside the list.
const invoicing::StoredInvoice* TfmSprFact::current() const {
    QModelIndex i = mView_->currentIndex();
    if (!i.isValid())
        return nullptr;
    while (i.parent().isValid())
        i = i.parent();
    const int row = i.row();
    return row >= 0 && row < invoices_.size() ? &invoices_.at(row) : nullptr;
}

// When no invoice has that number, for example one now outside the period, the cursor stays where
// it is. Numbers are compared as stored, padded text.
void TfmSprFact::selectNumber(const QString& number) {
    for (int i = 0; i < invoices_.size(); ++i) {
        if (invoices_.at(i).number == number) {
            mView_->setCurrentIndex(model_->index(i, 0));
            mView_->scrollTo(model_->index(i, 0));
        }
    }
    updateButtons();
}

// Reprinting is offered for any invoice that is not cancelled. Cancelling is offered only when
// canCancel allows it as of today.
void TfmSprFact::updateButtons() {
    const auto* inv = current();
    button1_->setEnabled(inv && !inv->cancelled());
    bitBtn3_->setEnabled(inv && invoicing::canCancel(*inv, today_));
}

// Repeats the button's checks, so the slot does nothing for an invoice that cannot be cancelled.
void TfmSprFact::cancelCurrent() {
    const auto* inv = current();
    if (!inv || !invoicing::canCancel(*inv, today_))
        return;
    if (!ui::ask(this, QStringLiteral("Моля потвърдете анулирането на фактурата!"),
                 QStringLiteral("Анулиране")))
        return;
    // Copied by value, because load() below replaces invoices_ and inv then points into the old
    // list.
    const QString number = inv->number;
    try {
        // False means the update found no uncancelled row, so the invoice had already been
        // cancelled.
        if (!invoicing::cancelInvoice(db_, inv->id, today_))
            ui::message(this, ui::captionMessage(),
                        QStringLiteral("Фактурата вече е анулирана от друго работно място."),
                        ui::MessageIcon::Warning);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
    }
    // Reloads even after an error or a refusal, so the tree shows what the database holds.
    load();
    selectNumber(number);
}

void TfmSprFact::printAgain() {
    const auto* inv = current();
    if (!inv)
        return;
    // Kept by value for the same reason as in cancelCurrent: the reload replaces invoices_.
    const QString number = inv->number;
    // As the database holds it now: another workstation may have cancelled it since the list
    // was loaded.
    std::optional<invoicing::StoredInvoice> invoice;
    try {
        invoice = invoicing::loadInvoice(db_, inv->id);
    } catch (const store::DbError& e) {
        ui::error(this, e.message());
        return;
    }
    if (!invoice || invoice->cancelled()) {
        ui::message(this, ui::captionMessage(), invoicing::cancelledInvoiceMessage(),
                    ui::MessageIcon::Warning);
    } else {
        // The body dialog runs only after the header dialog is accepted, and is built on that
        // header dialog.
        TfmFactData header(db_, session_, this, today_);
        header.prepareRepeat(*invoice);
        if (ui::runModal(header) == QDialog::Accepted) {
            TfmFactSt body(db_, header, this);
            body.startRepeat(*invoice);
            ui::runModal(body);
        }
    }
    // Reloads whatever the outcome; a reprint may have stored new client, payment or document
    // columns.
    load();
    selectNumber(number);
}

// Flattens the tree into one model for the grid printer. A line row leaves the invoice columns
// empty: its indented description goes under Client, its quantity, unit and price under the tax
// number, and its value under Sum.
void TfmSprFact::printView() {
    if (invoices_.isEmpty())
        return;
    // One row per invoice, its lines under it, indented.
    const bool mixed = currenciesMix(invoices_);
    QStandardItemModel flat;
    for (const auto& inv : invoices_) {
        QList<QStandardItem*> row = {cell(inv.number),      cell(inv.date),   cell(inv.clientName),
                                     cell(inv.clientTaxNo), cell(inv.endSum), cell(inv.net()),
                                     cell(inv.vat()),       cell(inv.deleted)};
        if (mixed)
            row << cell(store::currencyText(inv.currency));
        flat.appendRow(row);
        for (const auto& line : inv.lines) {
            // For example, quantity 2, unit "pcs" and price 12.50 print as "2 pcs x 12.50" in the
            // tax number column.
            QList<QStandardItem*> lineRow = {
                cell(QString()),
                cell(QString()),
                cell(QStringLiteral("    ") + line.stoka),
                cell(QStringLiteral("%1 %2 x %3")
                         .arg(line.amnt)
                         .arg(line.merka, store::formatMoney(line.price))),
                cell(store::roundMoney(line.suma())),
                cell(QString()),
                cell(QString()),
                cell(QString())};
            // Padded, so every line row has as many cells as the header.
            if (mixed)
                lineRow << cell(QString());
            flat.appendRow(lineRow);
        }
    }
    QStringList headers = {QStringLiteral("Номер"),  QStringLiteral("Дата"),
                           QStringLiteral("Клиент"), QStringLiteral("Данъчен №"),
                           QStringLiteral("Сума"),   QStringLiteral("Без ДДС"),
                           QStringLiteral("ДДС"),    QStringLiteral("Анулиране")};
    if (mixed)
        headers << kCurrencyHeader;
    flat.setHorizontalHeaderLabels(headers);
    ui::PrintHeader header;
    header.title = QStringLiteral("Издадени фактури");
    // The printed heading takes the period from the date edits; either end may be empty.
    header.from = frDate_->value();
    header.to = toDate_->value();
    ui::GridPrinter(ui::GridData::fromModel(flat), header).preview(this);
}
