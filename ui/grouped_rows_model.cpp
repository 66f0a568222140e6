/*
 * Turns a flat source table into a two-level tree. regroup scans the table once and builds two
 * lists: groups_ holds each group's name and table rows in order of first appearance, and places_
 * holds each table row's group and position within it. index, parent and rowCount read groups_;
 * mapToSource goes through groups_ and mapFromSource through places_. Internal ids tell the levels
 * apart: 0 marks a group row, and a table row carries its group's number plus one, so parent finds
 * the group without a search. Structural changes in the source rebuild both lists inside a model
 * reset, while data changes are forwarded row by row without regrouping.
 */
#include "ui/grouped_rows_model.h"

#include <QFont>

namespace ui {

namespace {

// Group rows carry 0 as their internal id; a table row carries its group's number plus one.
constexpr quintptr kGroupRow = 0;

} // namespace

GroupedRowsModel::GroupedRowsModel(int groupColumn, QObject* parent)
    : QAbstractProxyModel(parent), groupColumn_(groupColumn) {}

void GroupedRowsModel::setSourceModel(QAbstractItemModel* source) {
    // The whole swap happens inside one reset so views never see groups_ out of step with the new
    // source, and the previous source's connections are dropped so its signals stop reaching this
    // model.
    beginResetModel();
    for (const QMetaObject::Connection& c : connections_)
        disconnect(c);
    connections_.clear();
    QAbstractProxyModel::setSourceModel(source);
    if (source) {
        // Any structural change regroups from scratch, since inserting or removing one row shifts
        // the table row numbers stored in groups_ and places_.
        const auto reset = [this] {
            beginResetModel();
            regroup();
            endResetModel();
        };
        connections_ << connect(source, &QAbstractItemModel::modelReset, this, reset)
                     << connect(source, &QAbstractItemModel::layoutChanged, this, reset)
                     << connect(source, &QAbstractItemModel::rowsInserted, this, reset)
                     << connect(source, &QAbstractItemModel::rowsRemoved, this, reset)
                     << connect(source, &QAbstractItemModel::rowsMoved, this, reset)
                     << connect(source, &QAbstractItemModel::columnsInserted, this, reset)
                     << connect(source, &QAbstractItemModel::columnsRemoved, this, reset)
                     << connect(source, &QAbstractItemModel::dataChanged, this,
                                &GroupedRowsModel::forwardDataChanged)
                     << connect(source, &QAbstractItemModel::headerDataChanged, this,
                                [this](Qt::Orientation orientation, int first, int last) {
                                    // Only horizontal sections are passed on; the source's
                                    // vertical sections do not correspond to rows of this tree.
                                    if (orientation == Qt::Horizontal)
                                        Q_EMIT headerDataChanged(orientation, first, last);
                                });
    }
    regroup();
    endResetModel();
}

// Each row looks up its group by a linear search over the groups found so far. Example: a group
// column reading A, B, A gives groups A with rows {0, 2} and B with {1}, and places (0,0), (1,0),
// (0,1).
void GroupedRowsModel::regroup() {
    groups_.clear();
    places_.clear();
    const QAbstractItemModel* source = sourceModel();
    if (!source)
        return;
    const int rows = source->rowCount();
    places_.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        const QString name = source->index(row, groupColumn_).data().toString();
        qsizetype at = 0;
        while (at < groups_.size() && groups_[at].name != name)
            ++at;
        if (at == groups_.size())
            groups_.append({name, {}});
        // The place is recorded before the append, so its position equals the row's index within
        // its group.
        places_.append({int(at), int(groups_[at].rows.size())});
        groups_[at].rows.append(row);
    }
}

// One dataChanged is emitted per source row because neighbouring table rows can land in different
// groups and positions, so no single rectangle covers them.
void GroupedRowsModel::forwardDataChanged(const QModelIndex& topLeft,
                                          const QModelIndex& bottomRight, const QList<int>& roles) {
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const QModelIndex first = mapFromSource(topLeft.siblingAtRow(row));
        const QModelIndex last = mapFromSource(bottomRight.siblingAtRow(row));
        // A source row beyond places_ maps to an invalid index and is skipped.
        if (first.isValid() && last.isValid())
            Q_EMIT dataChanged(first, last, roles);
    }
}

bool GroupedRowsModel::isGroup(const QModelIndex& index) const {
    // The model check keeps another model's index whose internal id happens to be 0 from being
    // taken for a group row.
    return index.isValid() && index.model() == this && index.internalId() == kGroupRow;
}

QString GroupedRowsModel::groupName(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this)
        return {};
    // A table row's group is its internal id minus one, e.g. id 3 means group 2.
    const int group = isGroup(index) ? index.row() : int(index.internalId() - 1);
    return group < groups_.size() ? groups_[group].name : QString();
}

QModelIndex GroupedRowsModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column < 0 || column >= columnCount())
        return {};
    if (!parent.isValid())
        return row < groups_.size() ? createIndex(row, column, kGroupRow) : QModelIndex();
    // A table row hangs under the first column of its group.
    if (!isGroup(parent) || parent.column() != 0 || parent.row() >= groups_.size() ||
        row >= groups_[parent.row()].rows.size())
        return {};
    // Storing the group number plus one means a table row's id can never equal kGroupRow.
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex GroupedRowsModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || isGroup(child))
        return {};
    // The parent is always column 0 of the group row, the only column under which index hangs
    // children.
    return createIndex(int(child.internalId() - 1), 0, kGroupRow);
}

int GroupedRowsModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return int(groups_.size());
    // Only column 0 of a group row has children; other columns and all table rows report none,
    // which keeps the tree two levels deep.
    if (isGroup(parent) && parent.column() == 0 && parent.row() < groups_.size())
        return int(groups_[parent.row()].rows.size());
    return 0;
}

int GroupedRowsModel::columnCount(const QModelIndex&) const {
    return sourceModel() ? sourceModel()->columnCount() : 0;
}

bool GroupedRowsModel::hasChildren(const QModelIndex& parent) const {
    return rowCount(parent) > 0;
}

QModelIndex GroupedRowsModel::mapToSource(const QModelIndex& proxy) const {
    if (!proxy.isValid() || isGroup(proxy) || !sourceModel())
        return {};
    const qsizetype group = qsizetype(proxy.internalId() - 1);
    // Checked against the current sizes because an index may be held across a regroup that shrank
    // the groups.
    if (group >= groups_.size() || proxy.row() >= groups_[group].rows.size())
        return {};
    return sourceModel()->index(groups_[group].rows[proxy.row()], proxy.column());
}

QModelIndex GroupedRowsModel::mapFromSource(const QModelIndex& source) const {
    if (!source.isValid() || source.row() >= places_.size())
        return {};
    const Place place = places_[source.row()];
    // places_ gives the group and position directly, without searching groups_.
    return createIndex(place.position, source.column(), quintptr(place.group) + 1);
}

QVariant GroupedRowsModel::data(const QModelIndex& index, int role) const {
    // Table rows are read from the source through mapToSource by the base proxy class.
    if (!isGroup(index))
        return QAbstractProxyModel::data(index, role);
    // The group row shows its value and the number of its rows in the group column, in bold.
    if (index.column() != groupColumn_ || index.row() >= groups_.size())
        return {};
    const Group& group = groups_[index.row()];
    if (role == Qt::DisplayRole) {
        // An empty group value shows a fixed placeholder label; the count follows, e.g. a group
        // "Sofia" with 3 rows reads "Sofia (3)".
        const QString name = group.name.isEmpty() ? QStringLiteral("(без група)") : group.name;
        return QStringLiteral("%1 (%2)").arg(name).arg(group.rows.size());
    }
    if (role == Qt::FontRole) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    return {};
}

Qt::ItemFlags GroupedRowsModel::flags(const QModelIndex& index) const {
    if (isGroup(index))
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return QAbstractProxyModel::flags(index);
}

QVariant GroupedRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && sourceModel())
        return sourceModel()->headerData(section, orientation, role);
    return {};
}

} // namespace ui
