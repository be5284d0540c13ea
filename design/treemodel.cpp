/*
 * Presents a tree of GroupTreeItem nodes to Qt's views and remembers whether it was edited. The
 * constructor makes the root from the headers and hangs the parsed lines below it, so the root's
 * data are the column titles and its width is the column count of the whole model. Indexes carry
 * node pointers; getItem() turns them back into nodes, and an invalid index into the root.
 * Inserting and removing is announced to the views by the begin and end calls around it. Edits
 * that change something set m_modified, which save() clears.
 */
#include "treemodel.h"

#include "grouptreeitem.h"

#include <QVector>

TreeModel::TreeModel(const QStringList& headers, const QString& data, QObject* parent)
    : QAbstractItemModel(parent)
{
    QVector<QVariant> rootData;
    for (const QString& header : headers)
        rootData << header;
    rootItem = new GroupTreeItem(rootData);
    setupModelData(data.split(QLatin1Char('\n')), rootItem);
}

TreeModel::~TreeModel()
{
    delete rootItem;
}

GroupTreeItem* TreeModel::getItem(const QModelIndex& index) const
{
    if (index.isValid()) {
        if (auto* item = static_cast<GroupTreeItem*>(index.internalPointer()))
            return item;
    }
    return rootItem;
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex& parent) const
{
    // Children hang below column 0 only, the usual Qt convention; parent() keeps to it by
    // returning indexes of column 0.
    if (parent.isValid() && parent.column() != 0)
        return QModelIndex();
    GroupTreeItem* childItem = getItem(parent)->child(row);
    if (!childItem)
        return QModelIndex();
    return createIndex(row, column, childItem);
}

QModelIndex TreeModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    GroupTreeItem* parentItem = getItem(index)->parent();
    // The root has no index of its own, so top-level nodes report an invalid parent. Returning an
    // index for it would add a level the views must not see.
    if (!parentItem || parentItem == rootItem)
        return QModelIndex();
    // The row is the parent's place among its own siblings, not the row of the index passed in.
    return createIndex(parentItem->childNumber(), 0, parentItem);
}

int TreeModel::rowCount(const QModelIndex& parent) const
{
    return getItem(parent)->childCount();
}

int TreeModel::columnCount(const QModelIndex&) const
{
    return rootItem->columnCount();
}

QVariant TreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return getItem(index)->data(index.column());
}

bool TreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole)
        return false;
    GroupTreeItem* item = getItem(index);
    // The comparison must come before the write, since afterwards both values are equal. Storing
    // the same value again succeeds and emits dataChanged, but does not mark the tree as modified.
    const bool changed = item->data(index.column()) != value;
    if (!item->setData(index.column(), value))
        return false;
    if (changed)
        m_modified = true;
    emit dataChanged(index, index);
    return true;
}

QVariant TreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return rootItem->data(section);
    return QVariant();
}

bool TreeModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (role != Qt::EditRole || orientation != Qt::Horizontal)
        return false;
    // The titles live in the root node, so saving a title goes through the same setData() as any
    // cell.
    if (!rootItem->setData(section, value))
        return false;
    m_modified = true;
    emit headerDataChanged(orientation, section, section);
    return true;
}

bool TreeModel::insertRows(int position, int rows, const QModelIndex& parent)
{
    GroupTreeItem* parentItem = getItem(parent);
    // A position equal to the child count appends. With 3 children, position 3 and 2 rows, rows 3
    // to 4 are announced. Bad arguments must be turned away before beginInsertRows(), which
    // already tells the views of the change.
    if (position < 0 || position > parentItem->childCount() || rows < 1)
        return false;
    beginInsertRows(parent, position, position + rows - 1);
    const bool ok = parentItem->insertChildren(position, rows, rootItem->columnCount());
    endInsertRows();
    m_modified = m_modified || ok;
    return ok;
}

bool TreeModel::insertColumns(int position, int columns, const QModelIndex& parent)
{
    // Columns are checked and changed at the root whichever parent is given, matching
    // columnCount(), which ignores its argument.
    if (position < 0 || position > rootItem->columnCount() || columns < 1)
        return false;
    beginInsertColumns(parent, position, position + columns - 1);
    const bool ok = rootItem->insertColumns(position, columns);
    endInsertColumns();
    m_modified = m_modified || ok;
    return ok;
}

bool TreeModel::removeRows(int position, int rows, const QModelIndex& parent)
{
    GroupTreeItem* parentItem = getItem(parent);
    // With 3 children, position 1 and 2 rows give 3 and pass, removing rows 1 to 2; 3 rows from
    // there would give 4 and are refused.
    if (position < 0 || rows < 1 || position + rows > parentItem->childCount())
        return false;
    beginRemoveRows(parent, position, position + rows - 1);
    const bool ok = parentItem->removeChildren(position, rows);
    endRemoveRows();
    m_modified = m_modified || ok;
    return ok;
}

bool TreeModel::removeColumns(int position, int columns, const QModelIndex& parent)
{
    if (position < 0 || columns < 1 || position + columns > rootItem->columnCount())
        return false;
    beginRemoveColumns(parent, position, position + columns - 1);
    const bool ok = rootItem->removeColumns(position, columns);
    endRemoveColumns();
    // Without columns no node can be shown, so the top-level rows go as well. This waits for
    // endRemoveColumns(), because begin and end pairs must not be nested. On an empty tree
    // removeRows() just returns false.
    if (rootItem->columnCount() == 0)
        removeRows(0, rowCount());
    m_modified = m_modified || ok;
    return ok;
}

Qt::ItemFlags TreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEditable | Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

bool TreeModel::save()
{
    if (!GroupTreeItem::saveToDb(rootItem, 0, 0, 0))
        return false;
    m_modified = false;
    return true;
}

void TreeModel::setupModelData(const QStringList& lines, GroupTreeItem* parent)
{
    // Both lists grow and shrink together: the last parent receives the next line, and the last
    // indentation is the one its children started with. Indents 0, 2, 2, 0 give a node, two
    // children of it, and then a second top-level node.
    QList<GroupTreeItem*> parents { parent };
    QList<int> indentations { 0 };
    for (const QString& line : lines) {
        int position = 0;
        while (position < line.size() && line.at(position) == QLatin1Char(' '))
            ++position;
        const QString lineData = line.trimmed();
        if (lineData.isEmpty())
            continue;
        // Only leading spaces count as indentation; tabs separate columns. Empty parts are
        // skipped, so "a", two tabs and "b" fill columns 0 and 1.
        const QStringList columnStrings = lineData.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
        if (position > indentations.last()) {
            // The last child of the current parent becomes the new parent.
            if (parents.last()->childCount() > 0) {
                parents << parents.last()->child(parents.last()->childCount() - 1);
                indentations << position;
            }
        } else {
            // An indentation between two known levels falls back to the outer one: after 0 and 4,
            // a line at 2 pops the 4 and becomes a sibling of the first line. The count check
            // keeps the root in the list.
            while (position < indentations.last() && parents.count() > 1) {
                parents.pop_back();
                indentations.pop_back();
            }
        }
        GroupTreeItem* p = parents.last();
        // The new node is appended first and then filled as the last child. Texts beyond the
        // root's column count are dropped.
        p->insertChildren(p->childCount(), 1, rootItem->columnCount());
        for (int column = 0; column < columnStrings.size() && column < rootItem->columnCount(); ++column)
            p->child(p->childCount() - 1)->setData(column, columnStrings[column]);
    }
}
