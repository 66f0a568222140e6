#pragma once

#include <QAbstractProxyModel>
#include <QList>
#include <QString>

namespace ui {

// The rows of a flat table under one group row per value of its group column, for a tree view
// that shows a list grouped. Groups come in the order their first row has in the table, and
// rows keep that order within their group. The table's rows are edited through it as they are;
// a row whose group is changed moves to its new group when the table's rows are inserted,
// removed or read again.
class GroupedRowsModel : public QAbstractProxyModel {
public:
    GroupedRowsModel(int groupColumn, QObject* parent = nullptr);

    void setSourceModel(QAbstractItemModel* source) override;

    // A group row rather than a row of the table.
    bool isGroup(const QModelIndex& index) const;
    // The group's value as the table holds it (empty for rows without one).
    QString groupName(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QModelIndex mapToSource(const QModelIndex& proxy) const override;
    QModelIndex mapFromSource(const QModelIndex& source) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    struct Group {
        QString name;
        QList<int> rows; // rows of the table
    };
    struct Place {
        int group;
        int position;
    };

    void regroup();
    void forwardDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                            const QList<int>& roles);

    int groupColumn_;
    QList<Group> groups_;
    QList<Place> places_; // by row of the table
    QList<QMetaObject::Connection> connections_;
};

} // namespace ui
