/*
 * Holds the shared plumbing of read-only row lists. TypedQueryModel rewrites flag and day columns
 * of a query, then CellTextDelegate turns each value into its printed text and right-aligns
 * numbers; prepareRowList installs that delegate along with single-row, no-edit behaviour. Column
 * widths are sized from a sample of rows and remembered per set of headers in a dynamic property
 * of the view. Lookup by id reads further batches from the model on demand.
 */
#include "ui/row_list.h"

#include "ui/grid_data.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStandardItem>
#include <QTableView>

namespace ui {

QString CellTextDelegate::displayText(const QVariant& value, const QLocale&) const {
    // The locale argument is ignored, so the text never follows the view's locale.
    return cellText(normalizedCellValue(value));
}

void CellTextDelegate::initStyleOption(QStyleOptionViewItem* option,
                                       const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // Alignment is judged on the model's raw display value, so a number held as a string stays
    // left-aligned.
    const QVariant value = index.data(Qt::DisplayRole);
    const int type = value.typeId();
    // Numbers line up on their last digit: amounts, quantities, order numbers.
    if (type == QMetaType::Double || type == QMetaType::Float || type == QMetaType::Int ||
        type == QMetaType::LongLong || type == QMetaType::UInt || type == QMetaType::ULongLong)
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
}

QVariant TypedQueryModel::data(const QModelIndex& index, int role) const {
    const QVariant raw = QSqlQueryModel::data(index, role);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return raw;
    const auto kind = kinds_.constFind(index.column());
    if (kind == kinds_.constEnd() || raw.isNull())
        return raw;
    // A flag stored as text is true for "true", "1" or "-1", in any case and with padding, and
    // false for any other text; a numeric flag is true when it is non-zero, so 1 and -1 both read
    // as true.
    if (*kind == Kind::Flag) {
        if (raw.typeId() == QMetaType::QString) {
            const QString text = raw.toString().trimmed().toLower();
            return text == QLatin1String("true") || text == QLatin1String("1") ||
                   text == QLatin1String("-1");
        }
        return raw.toLongLong() != 0;
    }
    // A day column yields only a date: a date-time loses its time, a date passes through, and any
    // other value becomes an empty variant.
    const QVariant value = normalizedCellValue(raw);
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    return value.typeId() == QMetaType::QDate ? value : QVariant();
}

void prepareRowList(QAbstractItemView* view) {
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (auto* table = qobject_cast<QTableView*>(view)) {
        table->verticalHeader()->hide();
        table->horizontalHeader()->setResizeContentsPrecision(kColumnSampleRows);
        // Rows are one line high: a text longer than its column ends in "…" rather than
        // breaking into a second line that the row cuts in half (a supplier's long name).
        table->setWordWrap(false);
    }
    view->setItemDelegate(new CellTextDelegate(view));
}

namespace {

const char* const kFittedHeaders = "ui_fittedHeaders";

// The headers the widths were set for: another statement's columns need sizing afresh.
QString headerSignature(const QTableView* view) {
    const QAbstractItemModel* model = view->model();
    QStringList headers;
    for (int c = 0; model && c < model->columnCount(); ++c)
        headers << model->headerData(c, Qt::Horizontal).toString();
    // Joined with the unit separator character, so headers that contain commas or blanks still
    // give distinct signatures.
    return headers.join(QLatin1Char('\x1f'));
}

} // namespace

void fitColumns(QTableView* view) {
    QHeaderView* header = view->horizontalHeader();
    header->setResizeContentsPrecision(kColumnSampleRows);
    for (int c = 0; c < header->count(); ++c) {
        if (!view->isColumnHidden(c))
            view->resizeColumnToContents(c);
    }
}

bool fitColumnsOnce(QTableView* view) {
    // An empty list has nothing to size by, so it is not marked as fitted, and the next load that
    // brings rows still sizes it.
    if (!view->model() || view->model()->rowCount() == 0)
        return false;
    const QString signature = headerSignature(view);
    // These are the same headers as last sized or kept, so the current widths stay.
    if (view->property(kFittedHeaders).toString() == signature)
        return false;
    fitColumns(view);
    view->setProperty(kFittedHeaders, signature);
    return true;
}

void keepColumnWidths(QTableView* view) {
    view->setProperty(kFittedHeaders, headerSignature(view));
}

QTableView* rowList(QWidget* parent, const char* name, QAbstractItemModel* model) {
    auto* view = new QTableView(parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setModel(model);
    prepareRowList(view);
    return view;
}

QStandardItem* valueCell(const QVariant& value) {
    auto* cell = new QStandardItem;
    cell->setData(value, Qt::DisplayRole);
    cell->setEditable(false);
    return cell;
}

void setHeaders(QAbstractItemModel& model, const QStringList& headers) {
    for (int i = 0; i < headers.size(); ++i)
        model.setHeaderData(i, Qt::Horizontal, headers[i]);
}

void showRows(QSqlQueryModel& model, QSqlQuery&& query, const QStringList& headers) {
    model.setQuery(std::move(query));
    setHeaders(model, headers);
}

void fetchAllRows(QAbstractItemModel& model) {
    while (model.canFetchMore(QModelIndex()))
        model.fetchMore(QModelIndex());
}

bool selectRowWithId(QTableView* view, int idColumn, qint64 id) {
    QAbstractItemModel* model = view->model();
    // The loop ends on a match or when the model can deliver no more rows; the second check stops
    // a fetch that adds nothing from looping forever.
    for (int row = 0;; ++row) {
        if (row >= model->rowCount()) {
            if (!model->canFetchMore(QModelIndex()))
                return false;
            model->fetchMore(QModelIndex());
            if (row >= model->rowCount())
                return false;
        }
        const QModelIndex cell = model->index(row, idColumn);
        if (!cell.data().isNull() && cell.data().toLongLong() == id) {
            view->setCurrentIndex(model->index(row, 0));
            view->selectRow(row);
            view->scrollTo(model->index(row, 0));
            return true;
        }
    }
}

std::optional<qint64> currentRowId(const QTableView* view, int idColumn) {
    const QModelIndex current = view->currentIndex();
    if (!current.isValid())
        return std::nullopt;
    // The id is read from the current row whatever column holds the focus; a null id, as in an
    // empty cell, gives no id.
    const QVariant id = view->model()->index(current.row(), idColumn).data();
    if (id.isNull())
        return std::nullopt;
    return id.toLongLong();
}

} // namespace ui
