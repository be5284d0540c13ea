/*
 * Holds a tree of rows, each a vector of values, and writes the whole tree to the design group
 * table. A parent owns its children, and each child keeps a plain pointer back, from which its
 * place among its siblings is found. The editing methods check the position first and return
 * false, with nothing changed, when it is out of range. Saving replaces the table's rows inside
 * one transaction, with row numbers worked out from each node's place in the tree.
 */
#include "grouptreeitem.h"

#include "designgrouptable.h"
#include "retryingtransaction.h"

#include <QSqlDatabase>
#include <QSqlError>

GroupTreeItem::GroupTreeItem(const QVector<QVariant>& data, GroupTreeItem* parent)
    : m_data(data)
    , m_parent(parent)
{
}

GroupTreeItem::~GroupTreeItem()
{
    // Each child deletes its own children in turn, so the whole subtree goes. The parent's list is
    // not touched, so removeChildren() takes an item out of it before deleting.
    qDeleteAll(m_children);
}

GroupTreeItem* GroupTreeItem::child(int number) const
{
    if (number < 0 || number >= m_children.size())
        return nullptr;
    return m_children.at(number);
}

int GroupTreeItem::childCount() const
{
    return m_children.size();
}

int GroupTreeItem::childNumber() const
{
    if (m_parent)
        return m_parent->m_children.indexOf(const_cast<GroupTreeItem*>(this));
    return 0;
}

int GroupTreeItem::columnCount() const
{
    return m_data.size();
}

QVariant GroupTreeItem::data(int column) const
{
    if (column < 0 || column >= m_data.size())
        return QVariant();
    return m_data.at(column);
}

bool GroupTreeItem::setData(int column, const QVariant& value)
{
    if (column < 0 || column >= m_data.size())
        return false;
    m_data[column] = value;
    return true;
}

bool GroupTreeItem::insertChildren(int position, int count, int columns)
{
    if (position < 0 || position > m_children.size())
        return false;
    for (int row = 0; row < count; ++row)
        m_children.insert(position, new GroupTreeItem(QVector<QVariant>(columns), this));
    return true;
}

bool GroupTreeItem::removeChildren(int position, int count)
{
    if (position < 0 || count < 0 || position + count > m_children.size())
        return false;
    // The list closes up after each take, so the same index yields the next child: removing 2 from
    // position 1 of A, B, C, D takes B, then C.
    for (int row = 0; row < count; ++row)
        delete m_children.takeAt(position);
    return true;
}

bool GroupTreeItem::insertColumns(int position, int columns)
{
    if (position < 0 || position > m_data.size())
        return false;
    for (int column = 0; column < columns; ++column)
        m_data.insert(position, QVariant());
    for (GroupTreeItem* child : qAsConst(m_children))
        child->insertColumns(position, columns);
    return true;
}

bool GroupTreeItem::removeColumns(int position, int columns)
{
    if (position < 0 || columns < 0 || position + columns > m_data.size())
        return false;
    m_data.remove(position, columns);
    for (GroupTreeItem* child : qAsConst(m_children))
        child->removeColumns(position, columns);
    return true;
}

int GroupTreeItem::descendantCount() const
{
    int count = m_children.size();
    for (const GroupTreeItem* child : m_children)
        count += child->descendantCount();
    return count;
}

bool GroupTreeItem::saveToDb(GroupTreeItem* node, int level, int parentRow, int position)
{
    // The table's own transaction joins the retrying run, which writes the tree anew after a deadlock.
    const bool saved = RetryingTransaction::run([&] {
        if (!DesignGroupTable::beginTransaction()) {
            qWarning("design groups: begineTransaction error");
            return false;
        }
        // A failed delete must not leave the new rows beside the old ones.
        if (DesignGroupTable::deleteAll() && insertToDb(node, level, parentRow, position))
            return DesignGroupTable::commit();
        if (!DesignGroupTable::rollback())
            qWarning("design groups: ROLLBACK");
        return false;
    });
    if (!saved)
        qWarning("design groups: save rolled back");
    return saved;
}

bool GroupTreeItem::insertToDb(GroupTreeItem* node, int level, int parentRow, int position)
{
    // Nodes are numbered depth first: a node follows its parent, its earlier siblings and
    // everything below them. With the parent in row 1 and a first child that has 2 descendants,
    // that child gets row 2, its descendants 3 and 4, and the second child 1 + 1 + 1 + 2 = 5.
    int rowNum = parentRow + 1;
    if (position > 0 && node->parent()) {
        rowNum += position;
        for (int i = 0; i < position; ++i)
            rowNum += node->parent()->child(i)->descendantCount();
    }
    bool result = false;
    // Each column is stored by its own insert, counted from 1, under the node's shared row number.
    for (int c = 0; c < node->columnCount(); ++c) {
        result = DesignGroupTable::insertRow(rowNum, c + 1, parentRow, node->data(c).toString(), level);
        if (!result)
            return false;
    }
    for (int j = 0; j < node->childCount(); ++j) {
        result = insertToDb(node->child(j), level + 1, rowNum, j);
        if (!result)
            return false;
    }
    return result;
}
