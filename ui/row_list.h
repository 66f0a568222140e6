#pragma once

#include <QHash>
#include <QSqlQueryModel>
#include <QStringList>
#include <QStyledItemDelegate>
#include <optional>

class QAbstractItemModel;
class QAbstractItemView;
class QStandardItem;
class QSqlQuery;
class QTableView;
class QWidget;

// The pieces every list window is built from: a read-only list of whole rows whose cells show
// as they print, filled from a query, and found again by the id of a row.
namespace ui {

// Shows a cell the way lists print and export it: dates "dd.MM.yyyy", amounts "1 234,50"
// right-aligned, flags "Да"/"Не".
class CellTextDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant& value, const QLocale& locale) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// A query's rows with the columns whose stored form differs between the engines shown as they
// print: yes/no columns (SQLite hands out 0 and 1) as flags, and day columns that keep a time
// as plain dates.
class TypedQueryModel : public QSqlQueryModel {
    Q_OBJECT
public:
    enum class Kind { Flag, Day };
    using QSqlQueryModel::QSqlQueryModel;
    void setColumnKind(int column, Kind kind) { kinds_.insert(column, kind); }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QHash<int, Kind> kinds_;
};

// A list of whole rows, one selected at a time, read and not edited in place, its cells shown
// as printed. A list that edits in place or selects several rows says so after this. Its columns
// are sized to a sample of rows (see fitColumns).
void prepareRowList(QAbstractItemView* view);
// A new such list under the name tests and people find it by, showing model.
QTableView* rowList(QWidget* parent, const char* name, QAbstractItemModel* model);

void setHeaders(QAbstractItemModel& model, const QStringList& headers);
// A read-only cell of a list built row by row; the delegate shows the value as printed.
QStandardItem* valueCell(const QVariant& value);
// The rows of an executed query under these headers; the model reads them in batches as the
// grid scrolls.
void showRows(QSqlQueryModel& model, QSqlQuery&& query, const QStringList& headers);
// SQL models hand out rows in batches; a printout, an export or a total needs them all.
void fetchAllRows(QAbstractItemModel& model);

// How many rows a column is sized to: those on screen first, then the next ones up to this many.
// Laying out the text of every fetched row cost more than the search that found them.
inline constexpr int kColumnSampleRows = 64;

// Sizes each shown column to its header and to a sample of its rows.
void fitColumns(QTableView* view);
// Sizes the columns the first time the list holds rows under these headers; later loads keep
// the widths, whether the user's own or a saved layout's (see keepColumnWidths). True when it
// sized them now.
bool fitColumnsOnce(QTableView* view);
// The widths now set (a restored layout) stand: fitColumnsOnce leaves these columns alone.
void keepColumnWidths(QTableView* view);

// Selects and shows the row whose idColumn holds id, reading further batches until it is
// found; false when no row does.
bool selectRowWithId(QTableView* view, int idColumn, qint64 id);
// The id in idColumn of the current row.
std::optional<qint64> currentRowId(const QTableView* view, int idColumn);

} // namespace ui
