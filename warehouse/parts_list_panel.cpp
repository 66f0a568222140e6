/*
 * Grid of parts with a search bar above it. The last condition is kept in condition_, so reload
 * reruns it and partInListByBarcode limits a barcode lookup to the same parts. loadBroad and
 * loadRestricted differ in broad_, which decides whether the ORDER BY may use the name index.
 * search builds a PartsSearch from the text and the four check boxes, then loads the matches. It
 * closes the bar when parts are found, or keeps the bar open with a message when nothing is found.
 */
#include "warehouse/parts_list_panel.h"

#include "store/database.h"
#include "store/list_query.h"
#include "ui/row_list.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>

namespace warehouse {

namespace {

// The order must match both the SELECT list in load and kHeaders, because columns are hidden and
// read by these values.
enum Column {
    ColPart,
    ColType,
    ColPartNo,
    ColAmnt,
    ColBarcode,
    ColMarka,
    ColOpis,
    ColOutPrice,
    ColSalePrice,
    ColOpVal,
    ColInPrice,
    ColIpVal,
    ColId,
};

// One title for each Column value, in the same order.
const char* const kHeaders[] = {
    "Означение", "Тип",          "Каталожен №",   "Количество", "Баркод",        "Марка",
    "Описание",  "Цена поръчка", "Цена продажба", "Валута",     "Доставна цена", "Валута дост.",
    "id"};

} // namespace

PartsList::PartsList(store::Database& db, Options options, QWidget* parent)
    : QWidget(parent), db_(db), options_(options) {
    model_ = new QSqlQueryModel(this);
    grid_ = ui::rowList(this, "dxDBGrid1", model_);
    grid_->setAlternatingRowColors(true);
    // Each row is one line of the grid's font plus 6 pixels high.
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    connect(grid_, &QTableView::doubleClicked, this, &PartsList::partActivated);
    buildSearchPanel();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pSearch_);
    layout->addWidget(grid_);
}

void PartsList::buildSearchPanel() {
    pSearch_ = new QFrame(this);
    pSearch_->setObjectName(QStringLiteral("pSearch"));
    pSearch_->setFrameShape(QFrame::StyledPanel);
    searchStr_ = new QLineEdit(pSearch_);
    searchStr_->setObjectName(QStringLiteral("searchStr"));
    // A plain word matches the whole text only; the hint says how to look inside it.
    searchStr_->setPlaceholderText(QStringLiteral("* замества произволен текст"));
    lbNotFound_ = new QLabel(pSearch_);
    lbNotFound_->setObjectName(QStringLiteral("lbNotFound"));
    lbNotFound_->hide();
    // Boxes 0 to 3 feed byName, byPartNo, byCatalogs and byBarcode in search.
    const char* names[] = {"chk1", "chk2", "chk3", "chk4"};
    const char* texts[] = {"Означение", "Каталожен №", "Каталози", "Баркод"};
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Търсене:"), pSearch_));
    row->addWidget(searchStr_, 1);
    for (int i = 0; i < 4; ++i) {
        chk_[i] = new QCheckBox(QString::fromUtf8(texts[i]), pSearch_);
        chk_[i]->setObjectName(QString::fromLatin1(names[i]));
        row->addWidget(chk_[i]);
    }
    // The first box starts ticked, so a first search has a column to look in.
    chk_[0]->setChecked(true);
    auto* btnSpr = new QPushButton(QStringLiteral("Търси"), pSearch_);
    btnSpr->setObjectName(QStringLiteral("btnSpr"));
    btnSpr->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("Затвори"), pSearch_);
    close->setObjectName(QStringLiteral("BitBtn1"));
    row->addWidget(btnSpr);
    row->addWidget(close);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(row);
    column->addWidget(lbNotFound_);
    connect(btnSpr, &QPushButton::clicked, this, &PartsList::search);
    connect(searchStr_, &QLineEdit::returnPressed, this, &PartsList::search);
    connect(close, &QPushButton::clicked, this, &PartsList::hideSearch);
    pSearch_->setLayout(column);
    // The bar starts hidden; showSearch opens it.
    pSearch_->hide();
}

void PartsList::loadBroad(bool inStockOnly) {
    broad_ = true;
    // inStockOnly loads inStockCondition; otherwise the condition is empty and every part is
    // listed.
    broadInStock_ = inStockOnly;
    load(inStockOnly ? inStockCondition() : PartsCondition{});
}

void PartsList::loadRestricted(const PartsCondition& condition) {
    broad_ = false;
    load(condition);
}

void PartsList::load(const PartsCondition& condition) {
    // Kept for reload and partInListByBarcode, which repeat this restriction.
    condition_ = condition;
    const QString where =
        condition.sql.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition.sql;
    // Columns of the joined tables are named, so that the search condition's names stay those
    // of parts.
    QSqlQuery query = store::listQuery(
        db_,
        QStringLiteral(
            "SELECT Part, (SELECT Type FROM typeParts WHERE typeParts.id = parts.TypeID), "
            "PartNo, amnt, barcode, "
            "(SELECT Marka FROM partMarka WHERE partMarka.id = parts.idMarka), Opis, "
            "outPrice, salePrice, "
            "(SELECT Currency FROM currencies WHERE idCur = parts.opVal), inPrice, "
            "(SELECT Currency FROM currencies WHERE idCur = parts.ipVal), id "
            "FROM parts") +
            where +
            // A search keeps few of the parts: reading the table in its order and sorting what
            // is kept beats visiting every part through the name index. The broad list reads
            // that index, so that its first screen comes without sorting every part.
            QStringLiteral(" ORDER BY %1, id")
                .arg(broad_ ? QStringLiteral("Part")
                            : db_.dialect().withoutIndex(QStringLiteral("Part"))),
        condition.binds);
    QStringList headers;
    for (const char* header : kHeaders)
        headers << QString::fromUtf8(header);
    ui::showRows(*model_, std::move(query), headers);
    grid_->setColumnHidden(ColId, true);
    for (int c : {ColOutPrice, ColSalePrice, ColOpVal})
        grid_->setColumnHidden(c, !options_.priceColumns);
    setPurchaseColumnsVisible(options_.purchaseColumns);
    // The flag is a dynamic property of the grid; while it is unset it reads as false, so the
    // description starts hidden.
    grid_->setColumnHidden(ColOpis, !descriptionVisible());
    if (model_->rowCount() > 0)
        grid_->selectRow(0);
    fitColumns();
    // Emitted on every load, since the rows are new even if the first row looks the same.
    Q_EMIT currentPartChanged();
    // Qt::UniqueConnection stops repeated loads from connecting the same slot more than once.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &PartsList::currentPartChanged, Qt::UniqueConnection);
}

void PartsList::reload() {
    // The current part is kept by id, because its row may move after the reload; if the part is
    // gone, the result of selectPart is ignored.
    const auto keep = currentPartId();
    load(condition_);
    if (keep)
        selectPart(*keep);
}

// The 220-pixel minimum for the name column is applied only together with the one-time fit.
void PartsList::fitColumns() {
    // Sized on the first parts shown; later searches keep the widths the user may have set.
    if (ui::fitColumnsOnce(grid_))
        grid_->setColumnWidth(ColPart, std::max(grid_->columnWidth(ColPart), 220));
}

bool PartsList::isEmpty() const {
    return model_->rowCount() == 0;
}

void PartsList::setPurchaseColumnsVisible(bool visible) {
    // Stored in options_, so later loads keep the choice.
    options_.purchaseColumns = visible;
    grid_->setColumnHidden(ColInPrice, !visible);
    grid_->setColumnHidden(ColIpVal, !visible);
}

void PartsList::setDescriptionVisible(bool visible) {
    grid_->setColumnHidden(ColOpis, !visible);
    // Not kept in options_: descriptionVisible reads this property back.
    grid_->setProperty("descriptionVisible", visible);
    if (visible)
        grid_->resizeColumnToContents(ColOpis);
}

bool PartsList::descriptionVisible() const {
    return grid_->property("descriptionVisible").toBool();
}

std::optional<qint64> PartsList::currentPartId() const {
    return ui::currentRowId(grid_, ColId);
}

bool PartsList::selectPart(qint64 id) {
    return ui::selectRowWithId(grid_, ColId, id);
}

// Checks the database, not the rows shown: the barcode must belong to a part that also meets the
// current condition. When several such parts exist, the smallest id wins.
std::optional<qint64> PartsList::partInListByBarcode(const QString& barcode) {
    if (barcode.isEmpty())
        return std::nullopt;
    store::Binds binds = condition_.binds;
    // The condition's binds are copied, so condition_ itself is unchanged.
    binds.insert(QStringLiteral("listBarcode"), barcode);
    // With condition text C the query ends in AND (C); the parentheses keep an OR inside C from
    // getting round the barcode test.
    const QString where =
        condition_.sql.isEmpty() ? QString() : QStringLiteral(" AND (%1)").arg(condition_.sql);
    const QVariant id = db_.scalar(
        QStringLiteral("SELECT min(id) FROM parts WHERE barcode = :listBarcode") + where, binds);
    // min over no rows is NULL, which means no such part exists.
    if (id.isNull())
        return std::nullopt;
    return id.toLongLong();
}

bool PartsList::isSearching() const {
    return !pSearch_->isHidden();
}

void PartsList::showSearch() {
    pSearch_->show();
    grid_->setEnabled(false);
    searchStr_->setFocus();
    searchStr_->selectAll();
    Q_EMIT searchingChanged(true);
}

void PartsList::hideSearch() {
    pSearch_->hide();
    grid_->setEnabled(true);
    grid_->setFocus();
    Q_EMIT searchingChanged(false);
}

void PartsList::search() {
    const QString text = searchStr_->text().trimmed();
    PartsSearch wanted;
    wanted.text = text;
    wanted.byName = chk_[0]->isChecked();
    wanted.byPartNo = chk_[1]->isChecked();
    wanted.byCatalogs = chk_[2]->isChecked();
    wanted.byBarcode = chk_[3]->isChecked();
    wanted.inStockOnly = options_.searchInStockOnly;
    // With no box ticked there is nothing to search, so focus goes to the first box.
    if (!wanted.anyColumn()) {
        chk_[0]->setFocus();
        return;
    }
    // Text shorter than shortestSearch is refused unless it is empty and emptySearchLoadsStock is
    // set: with a minimum of 3, ab is refused, while empty text loads the parts in stock.
    if (text.size() < options_.shortestSearch &&
        !(text.isEmpty() && options_.emptySearchLoadsStock)) {
        searchStr_->setFocus();
        return;
    }
    if (text.isEmpty())
        loadBroad(true);
    else
        loadRestricted(*partsSearchCondition(db_, wanted));
    if (isEmpty()) {
        // The typed text stays, so that it can be corrected rather than typed again.
        lbNotFound_->setText(text.isEmpty()
                                 ? QStringLiteral("Няма части в наличност.")
                                 : QStringLiteral("Няма намерени части за „%1“. Знакът * замества "
                                                  "произволен текст, например *%1*.")
                                       .arg(text));
        lbNotFound_->show();
        // The bar stays open, with the grid disabled and the field focused.
        showSearch();
        return;
    }
    lbNotFound_->hide();
    hideSearch();
}

} // namespace warehouse
