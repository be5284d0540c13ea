#include "inventoryview.h"

#include "inventorymodel.h"
#include "sqlfilter.h"
#include "xquestiondlg.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QSet>

namespace {
enum { IdColumn = 0, NameColumn = 1, SpecColumn = 2, ColorColumn = 3 };
}

InventoryView::InventoryView(QWidget* parent)
    : XTableView(parent)
{
    listModel = new InventoryModel(static_cast<QObject*>(this));
    setModel(listModel);
    listModel->select();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setColumnHidden(IdColumn, true);
    // The picture bytes mean nothing as a cell.
    setColumnHidden(listModel->fieldIndex(QStringLiteral("picture")), true);
    delAct = new QAction(tr("删除(&D)"), this);
    toExcelAct = new QAction(tr("导出(&X)"), this);
    connect(delAct, &QAction::triggered, this, &InventoryView::del);
    connect(toExcelAct, &QAction::triggered, this, &XTableView::toExcel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(true);
}

void InventoryView::refresh()
{
    XTableView::refresh();
    resizeColumnsToContents();
}

void InventoryView::doFilter(const QString& filter)
{
    listModel->setFilter(filter);
    refresh();
}

void InventoryView::filterByWarehouse(const QString& warehouse)
{
    currentWarehouse = warehouse;
    doFilter(warehouse.isEmpty() ? QString() : SqlFilter::equals(QStringLiteral("warehouse"), warehouse));
}

int InventoryView::rowOfId(int id) const
{
    for (int row = 0; row < listModel->rowCount(); ++row)
        if (listModel->index(row, IdColumn).data().toInt() == id)
            return row;
    return -1;
}

void InventoryView::selectItem(const QString& name, const QString& spec, const QString& color, double)
{
    const QString n = name.trimmed();
    const QString s = spec.trimmed();
    const QString c = color.trimmed();
    while (listModel->canFetchMore())
        listModel->fetchMore();
    const auto text = [this](int row, int column) { return listModel->index(row, column).data().toString().trimmed(); };
    for (int row = 0; row < listModel->rowCount(); ++row) {
        if (text(row, NameColumn) != n || text(row, SpecColumn) != s || text(row, ColorColumn) != c)
            continue;
        const QModelIndex index = listModel->index(row, NameColumn);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

void InventoryView::del()
{
    const QModelIndexList rows = selectionModel()->selectedRows(IdColumn);
    if (rows.isEmpty()) {
        QMessageBox::information(this, tr("提示"), tr("请现在要删除的行"));
        return;
    }
    XQuestionDlg question(tr("您确定要删除%1行吗").arg(rows.size()), this);
    if (!question.ask())
        return;
    for (const QModelIndex& index : rows) {
        InventoryModel item(index.data().toInt());
        if (!item.remove())
            QMessageBox::information(this, tr("提示"), tr("删除物品%1失败").arg(item.name));
    }
    refresh();
}

void InventoryView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(delAct);
    menu.addSeparator();
    menu.addAction(toExcelAct);
    menu.exec(event->globalPos());
}
