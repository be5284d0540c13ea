/*
 * Shows the group tree and changes it through buttons, a context menu or a double click. The table
 * is read once, in the constructor, and edits stay in the model until save() writes them. Locking
 * disables the menu actions and the edit triggers; addRow(), addChild() and delRow() themselves
 * act whenever they are called.
 */
#include "designgroupview.h"

#include "designgrouptable.h"
#include "treemodel.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>

DesignGroupView::DesignGroupView(QWidget* parent)
    : QTreeView(parent)
    , m_model(new TreeModel({ tr("   ") }, DesignGroupTable::toIndentedText()))
{
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // An edit after a refused save lifts the refusal, so the destructor tries to save again.
    const auto edited = [this] { m_refused = false; };
    connect(m_model, &QAbstractItemModel::dataChanged, this, edited);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, edited);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, edited);
    m_addRowAction = new QAction(tr("添加新行"), this);
    m_addChildAction = new QAction(tr("添加子行"), this);
    m_delAction = new QAction(tr("删除"), this);
    connect(m_addRowAction, &QAction::triggered, this, &DesignGroupView::addRow);
    connect(m_addChildAction, &QAction::triggered, this, &DesignGroupView::addChild);
    connect(m_delAction, &QAction::triggered, this, &DesignGroupView::delRow);
}

DesignGroupView::~DesignGroupView()
{
    if (!m_refused)
        save();
    // Detached first, so the view no longer uses the model while it is deleted.
    setModel(nullptr);
    delete m_model;
}

void DesignGroupView::setEditable(bool on)
{
    m_editable = on;
    setEditTriggers(on ? QAbstractItemView::DoubleClicked : QAbstractItemView::NoEditTriggers);
}

void DesignGroupView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    for (QAction* action : { m_addRowAction, m_addChildAction, m_delAction }) {
        // Set each time the menu opens, so setEditable() need not touch the actions.
        action->setEnabled(m_editable);
        menu.addAction(action);
    }
    menu.exec(event->globalPos());
}

bool DesignGroupView::save()
{
    // An unchanged tree is not written: that would undo what other workstations saved since.
    if (!m_model->isModified())
        return true;
    m_refused = !m_model->save();
    return !m_refused;
}

void DesignGroupView::addRow()
{
    const QModelIndex current = currentIndex();
    const QModelIndex parent = current.parent();
    // The new row goes right below the current one, at the same level: with row 2 current it
    // becomes row 3. Without a current row it becomes the first top-level row.
    const int row = current.isValid() ? current.row() + 1 : 0;
    if (!m_model->insertRows(row, 1, parent))
        return;
    for (int column = 0; column < m_model->columnCount(parent); ++column)
        m_model->setData(m_model->index(row, column, parent), tr("未命名"), Qt::EditRole);
}

void DesignGroupView::addChild()
{
    const QModelIndex current = currentIndex();
    // The child is inserted as the first one; without a current row the invalid parent makes it a
    // top-level row.
    if (!m_model->insertRows(0, 1, current))
        return;
    for (int column = 0; column < m_model->columnCount(current); ++column)
        m_model->setData(m_model->index(0, column, current), tr("未命名"), Qt::EditRole);
    // The new child becomes current, so a second addChild() goes one level deeper.
    selectionModel()->setCurrentIndex(m_model->index(0, 0, current), QItemSelectionModel::ClearAndSelect);
}

void DesignGroupView::delRow()
{
    const QModelIndex current = selectionModel()->currentIndex();
    // Without a current row the index has row -1, which must not reach removeRows().
    if (!current.isValid())
        return;
    m_model->removeRows(current.row(), 1, current.parent());
}
