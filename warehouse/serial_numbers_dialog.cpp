/*
 * Keeps the serial numbers of one part's units in a delivery. serials_ holds the numbers, and
 * gridSN_ is rebuilt from it by showSerials after every add or delete. A number can be typed in
 * eSN_ and added with Enter or "+", read by the barcode reader, or corrected in its row. Whichever
 * way it comes, it must pass refuseSerial, which checks it against the list, the rest of the
 * delivery and the stock in the database. The list is redrawn with its signals blocked, so only a
 * user's edit of a row reaches serialCorrected.
 */
#include "warehouse/serial_numbers_dialog.h"

#include "shell/serial_port_settings.h"
#include "shell/user_settings.h"
#include "ui/barcode_reader.h"
#include "ui/message_box.h"
#include "warehouse/delivery.h"
#include "warehouse/stock.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// Letters, digits, hyphen, slash and backslash, in any number. The entry field and the row editor
// both use this, so a row cannot be corrected to characters the field would refuse.
QRegularExpression serialCharacters() {
    return QRegularExpression(QStringLiteral("[-/0-9A-Za-z\\\\]*"));
}

// A row being corrected accepts the same characters as the entry field.
class SerialEditDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        auto* editor = new QLineEdit(parent);
        editor->setObjectName(QStringLiteral("gridSNSN"));
        editor->setValidator(new QRegularExpressionValidator(serialCharacters(), editor));
        return editor;
    }
};

} // namespace

TfrmSN::TfrmSN(store::Database& db, QStringList serials, const warehouse::Delivery& others,
               QWidget* parent)
    : QDialog(parent), db_(db), serials_(std::move(serials)), others_(others) {
    setObjectName(QStringLiteral("TfrmSN"));
    setWindowTitle(QStringLiteral("Серийни номера"));
    gridSN_ = new QListWidget(this);
    gridSN_->setObjectName(QStringLiteral("gridSN"));
    eSN_ = new QLineEdit(this);
    eSN_->setObjectName(QStringLiteral("eSN"));
    eSN_->setValidator(new QRegularExpressionValidator(serialCharacters(), eSN_));
    gridSN_->setItemDelegate(new SerialEditDelegate(gridSN_));
    // A double click or the platform's edit key opens a row's editor. Each finished edit arrives
    // as itemChanged and is handled by serialCorrected.
    gridSN_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    connect(gridSN_, &QListWidget::itemChanged, this, &TfrmSN::serialCorrected);
    auto* add = new QPushButton(QStringLiteral("+"), this);
    add->setObjectName(QStringLiteral("btnAddRow"));
    auto* remove = new QPushButton(QStringLiteral("-"), this);
    remove->setObjectName(QStringLiteral("btnDelRow"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("SpeedButton1"));
    for (QPushButton* b : {add, remove})
        b->setFixedWidth(32);
    // Enter in the entry field adds its number and nothing else: a scanner sends Enter after
    // every code, and a default button would take the same Enter a second time.
    for (QPushButton* b : {add, remove, ok}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(add, &QPushButton::clicked, this, &TfrmSN::addSerial);
    connect(eSN_, &QLineEdit::returnPressed, this, &TfrmSN::addSerial);
    connect(remove, &QPushButton::clicked, this, &TfrmSN::deleteSerial);
    connect(ok, &QPushButton::clicked, this, &TfrmSN::finish);
    auto* entry = new QHBoxLayout;
    entry->addWidget(eSN_, 1);
    entry->addWidget(add);
    entry->addWidget(remove);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(entry);
    layout->addWidget(gridSN_);
    layout->addWidget(ok);
    resize(280, 300);
    showSerials();
    eSN_->setFocus();

    // A scanner on the serial port adds each unit it reads while this window is active.
    QSettings user = shell::userSettings();
    reader_ = new ui::BarcodeReader(shell::loadScannerSettings(user), this);
    reader_->followWindow(this);
    connect(reader_, &ui::BarcodeReader::codeRead, this,
            [this](const QString& code) { keepSerial(code.trimmed()); });
}

void TfrmSN::showSerials() {
    // Clearing and creating items, and setting their flags, can emit itemChanged. Without the
    // blocker, serialCorrected would then run for rows nobody edited.
    const QSignalBlocker quiet(gridSN_);
    gridSN_->clear();
    for (const QString& serial : serials_) {
        auto* item = new QListWidgetItem(serial, gridSN_);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
}

bool TfrmSN::refuseSerial(const QString& serial, int row) {
    // The list entry at row is skipped, so a correction is not refused as a repeat of itself; with
    // the default -1 every entry counts. For example, with A and B, correcting row 0 to B finds B
    // at row 1 and is refused.
    bool repeated = false;
    for (int i = 0; i < serials_.size(); ++i)
        repeated = repeated || (i != row && serials_.at(i) == serial);
    // The empty case, the list and the rest of the delivery are checked before the database is
    // asked. Each refusal shows its own message here, so callers only act on true.
    if (serial.isEmpty() || repeated || others_.hasSerial(serial)) {
        ui::error(this, QStringLiteral("Невалиден сериен номер!\nвече е въведен в таблицата или "
                                       "не сте въвели нищо в полето!"));
        return true;
    }
    if (warehouse::serialNumberInStock(db_, serial)) {
        ui::message(this, ui::captionError(),
                    QStringLiteral("Такъв сериен номер вече съществува в базата данни!"),
                    ui::MessageIcon::Warning);
        return true;
    }
    return false;
}

void TfrmSN::serialCorrected(QListWidgetItem* item) {
    const int row = gridSN_->row(item);
    // An item that has no entry in serials_ is left alone.
    if (row < 0 || row >= serials_.size())
        return;
    const QString serial = item->text().trimmed();
    // A number that is the same once trimmed needs no check. The row is still rewritten below, so
    // that the spaces drop off.
    if (serial != serials_.at(row) && !refuseSerial(serial, row))
        serials_[row] = serial;
    // The row shows the number kept: the trimmed correction, or its old number when refused.
    const QSignalBlocker quiet(gridSN_);
    item->setText(serials_.at(row));
}

bool TfrmSN::keepSerial(const QString& serial) {
    if (refuseSerial(serial))
        return false;
    serials_ << serial;
    showSerials();
    return true;
}

bool TfrmSN::addSerial() {
    // On refusal the text stays selected, so the next typing or scan replaces it.
    if (!keepSerial(eSN_->text().trimmed())) {
        eSN_->setFocus();
        eSN_->selectAll();
        return false;
    }
    eSN_->clear();
    eSN_->setFocus();
    return true;
}

void TfrmSN::deleteSerial() {
    // currentRow is -1 when no row is current, and then nothing is removed.
    const int row = gridSN_->currentRow();
    if (row < 0 || row >= serials_.size())
        return;
    serials_.removeAt(row);
    showSerials();
}

void TfrmSN::finish() {
    // A number still in the entry field is kept, as a pending row would be.
    if (!eSN_->text().trimmed().isEmpty() && !addSerial())
        return;
    // An empty entry field gets here directly, while a refused leftover number keeps the dialog
    // open.
    accept();
}
