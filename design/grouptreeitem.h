#pragma once

#include <QList>
#include <QVariant>
#include <QVector>

// One node of the design group tree: its column texts and its children, which it owns.
class GroupTreeItem {
public:
    explicit GroupTreeItem(const QVector<QVariant>& data, GroupTreeItem* parent = nullptr);
    ~GroupTreeItem();
    GroupTreeItem(const GroupTreeItem&) = delete;
    GroupTreeItem& operator=(const GroupTreeItem&) = delete;

    GroupTreeItem* child(int number) const;
    int childCount() const;
    int childNumber() const;
    int columnCount() const;
    GroupTreeItem* parent() const { return m_parent; }
    QVariant data(int column) const;
    bool setData(int column, const QVariant& value);
    bool insertChildren(int position, int count, int columns);
    bool removeChildren(int position, int count);
    bool insertColumns(int position, int columns);
    bool removeColumns(int position, int columns);
    // Number of all nodes below this one.
    int descendantCount() const;

    // Rewrites table `design_group` from the tree below node, all or nothing. False when
    // anything failed; the table then keeps the rows it had.
    static bool saveToDb(GroupTreeItem* node, int level, int parentRow, int position);
    // Inserts the rows of node and its sub-tree; false at the first failed insert.
    static bool insertToDb(GroupTreeItem* node, int level, int parentRow, int position);

private:
    QList<GroupTreeItem*> m_children;
    QVector<QVariant> m_data;
    GroupTreeItem* m_parent;
};
