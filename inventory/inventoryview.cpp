#include "inventoryview.h"

#include "columnfitter.h"
#include "excelhelper.h"
#include "inventorycheckform.h"
#include "inventoryform.h"
#include "inventorylistmodel.h"
#include "inventorymodel.h"
#include "inventoryprivilege.h"
#include "inventorysearchpanel.h"
#include "localsetting.h"
#include "moneydelegate.h"
#include "recordsql.h"
#include "sqlfilter.h"
#include "stockinform.h"
#include "stockoutform.h"
#include "stocktext.h"
#include "usermodel.h"
#include "xinfodlg.h"
#include "xquestiondlg.h"
#include "xsqltabelmodel.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHash>
#include <QMenu>
#include <QMessageBox>
#include <QSet>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
enum { ViewIdColumn = 0, ViewNameColumn = 1, ViewSpecColumn = 2, ViewColorColumn = 3, ViewLengthColumn = 4 };

// The key two rows of one item share: trimmed texts, the bar length as stored, case counted. The length's
// text has a bounded width (a double needs at most 24 characters): without one the server groups on disk,
// which made the test for duplicates at the window's opening cost ten times the list.
const QString kDuplicateKey
    = QStringLiteral("BINARY TRIM(COALESCE(`name`, '')), BINARY TRIM(COALESCE(`spec`, '')), "
                     "BINARY TRIM(COALESCE(`color`, '')), COALESCE(CAST(`length` AS CHAR(32)), '')");
}

InventoryView::InventoryView(QWidget* parent)
    : XTableView(parent)
{
    currentWarehouse.clear();
    listModel = new InventoryListModel(this);
    setModel(listModel);
    MoneyDelegate::install(this);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setColumnHidden(ViewIdColumn, true);
    // The picture bytes mean nothing as a cell (and are not read).
    setColumnHidden(listModel->fieldIndex(QStringLiteral("picture")), true);

    checkAct = new QAction(tr("盘点(&C)"), this);
    stockInAct = new QAction(tr("入库(&I)"), this);
    stockOutAct = new QAction(tr("出库(&O)"), this);
    addAct = new QAction(tr("添加(&A)"), this);
    editAct = new QAction(tr("编辑(&E)"), this);
    delAct = new QAction(tr("删除(&D)"), this);
    toExcelAct = new QAction(tr("导出(&X)"), this);
    fromExcelAct = new QAction(tr("导入(&I)"), this);
    connect(checkAct, &QAction::triggered, this, &InventoryView::check);
    connect(stockInAct, &QAction::triggered, this, &InventoryView::addStockIn);
    connect(stockOutAct, &QAction::triggered, this, &InventoryView::addStockOut);
    connect(addAct, &QAction::triggered, this, &InventoryView::add);
    connect(editAct, &QAction::triggered, this, &InventoryView::edit);
    connect(delAct, &QAction::triggered, this, &InventoryView::del);
    connect(toExcelAct, &QAction::triggered, this, &InventoryView::toExcel);
    connect(fromExcelAct, &QAction::triggered, this, &InventoryView::fromExcel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Turning sorting on sorts the list by the header's sort column, which reads the rows: the list's one
    // read as it is built.
    setSortingEnabled(true);
}

void InventoryView::refresh()
{
    XTableView::refresh();
    ColumnFitter::fit(this);
}

void InventoryView::doFilter(const QString& filter)
{
    // The model reads the rows it holds again itself as its filter is set: one reading, not two.
    reread([this, &filter] { XSqlTabelModel::refilter(listModel, filter); });
    ColumnFitter::fit(this);
}

void InventoryView::filterByWarehouse(const QString& warehouse)
{
    currentWarehouse = warehouse;
    doFilter(warehouse.isEmpty() ? QString() : SqlFilter::equals(QStringLiteral("warehouse"), warehouse));
}

void InventoryView::search(const QString& warehouse, const QString& keywords)
{
    listModel->search(warehouse.trimmed(), keywords.trimmed());
}

void InventoryView::showSearchPanel()
{
    if (!InventoryPrivilege::check(this, InventoryPrivilege::FindItem))
        return;
    if (!searchPanel) {
        searchPanel = new InventorySearchPanel(this);
        connect(searchPanel, &InventorySearchPanel::search, this, &InventoryView::search);
    }
    searchPanel->show();
}

int InventoryView::currentId() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? listModel->index(current.row(), ViewIdColumn).data().toInt() : 0;
}

int InventoryView::pickedId() const
{
    // A list gets a current row as soon as it has the focus; only a row the user selected is picked.
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !selectionModel() || !selectionModel()->isRowSelected(current.row(), QModelIndex()))
        return 0;
    return currentId();
}

void InventoryView::add()
{
    if (!InventoryPrivilege::check(this, InventoryPrivilege::AddItem))
        return;
    InventoryForm form(this);
    form.setWarehouse(currentWarehouse);
    form.setHandler(UserModel::currentUser()->username);
    if (form.exec() == QDialog::Accepted)
        refresh();
}

void InventoryView::addItem(const QString& name, const QString& color, const QString& spec)
{
    if (!InventoryPrivilege::check(this, InventoryPrivilege::AddItem))
        return;
    InventoryForm form(this);
    form.setHandler(UserModel::currentUser()->username);
    form.setItem(name, color, spec);
    if (form.exec() == QDialog::Accepted)
        refresh();
}

void InventoryView::edit()
{
    if (!InventoryPrivilege::check(this, InventoryPrivilege::EditItem))
        return;
    if (!currentIndex().isValid()) {
        XInfoDlg::information(this, tr("提示"), tr("请选择要编辑的物品"));
        return;
    }
    InventoryForm form(this);
    form.setEdit(currentId());
    if (form.exec() == QDialog::Accepted)
        refresh();
}

void InventoryView::del()
{
    if (!InventoryPrivilege::check(this, InventoryPrivilege::DeleteItem))
        return;
    const QModelIndexList rows = selectionModel()->selectedRows(ViewIdColumn);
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

void InventoryView::check()
{
    if (inPicker || !InventoryPrivilege::check(this, InventoryPrivilege::Check))
        return;
    if (!currentIndex().isValid()) {
        QMessageBox::information(this, tr("提示"), tr("请选择要盘点的物料"));
        return;
    }
    InventoryCheckForm form(this);
    form.newCheck(currentId());
    if (form.exec() != QDialog::Accepted)
        return;
    refresh();
    emit checkDone();
}

void InventoryView::addStockIn()
{
    if (!InventoryPrivilege::check(this, InventoryPrivilege::StockIn))
        return;
    if (!stockInForm) {
        stockInForm = new StockInForm(this);
        connect(stockInForm, &StockInForm::saved, this, &InventoryView::refresh);
    }
    stockInForm->show();
    stockInForm->newStockIn();
    stockInForm->setWarehouse(currentWarehouse);
    // The quantity entry opens for an item the user picked, here or in the picker, never for a row
    // that is merely current.
    stockInForm->selectItem(pickedId());
}

void InventoryView::addStockOut()
{
    if (!InventoryPrivilege::check(this, InventoryPrivilege::StockOut))
        return;
    if (!stockOutForm) {
        stockOutForm = new StockOutForm(this);
        connect(stockOutForm, &StockOutForm::saved, this, &InventoryView::refresh);
    }
    stockOutForm->show();
    stockOutForm->newStockOut();
    stockOutForm->setWarehouse(currentWarehouse);
    // The quantity entry opens for an item the user picked, here or in the picker, never for a row
    // that is merely current.
    stockOutForm->selectItem(pickedId());
}

void InventoryView::toExcel()
{
    if (!InventoryPrivilege::check(this, InventoryPrivilege::Export))
        return;
    const QString fileName = ExcelHelper::askExportFile(this, tr("导出到Excel"), LocalSetting::getLastLocation());
    if (fileName.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int dropped = 0;
    const bool ok = ExcelHelper::exportView(this, fileName, true, &dropped);
    QApplication::restoreOverrideCursor();
    XInfoDlg::information(
        this, tr("提示"), ok ? tr("导出数据成功") + ExcelHelper::droppedNotice(dropped) : tr("导出数据失败"));
    LocalSetting::setLastLocation(fileName);
}

void InventoryView::fromExcel()
{
    if (!InventoryPrivilege::check(this, InventoryPrivilege::Import))
        return;
    const QString fileName = ExcelHelper::askImportFile(this, tr("从Excel导入物品"), LocalSetting::getLastLocation());
    if (fileName.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString why;
    const bool ok = ExcelHelper::importView(this, fileName, true, &why);
    QApplication::restoreOverrideCursor();
    QString text = ok ? tr("导入数据成功") : tr("导入数据失败");
    if (!ok && !why.isEmpty())
        text += QLatin1Char('\n') + why;
    XInfoDlg::information(this, tr("提示"), text);
    LocalSetting::setLastLocation(fileName);
    if (ok)
        refresh();
}

void InventoryView::sendSortChanged()
{
    emit sortChanged();
}

int InventoryView::rowOfId(int id) const
{
    for (int row = 0; row < listModel->rowCount(); ++row)
        if (listModel->index(row, ViewIdColumn).data().toInt() == id)
            return row;
    return -1;
}

void InventoryView::selectItem(const QString& name, const QString& spec, const QString& color, double)
{
    const QString n = name.trimmed();
    const QString s = spec.trimmed();
    const QString c = color.trimmed();
    XSqlTabelModel::fetchAll(listModel);
    const auto text = [this](int row, int column) { return listModel->index(row, column).data().toString().trimmed(); };
    for (int row = 0; row < listModel->rowCount(); ++row) {
        if (text(row, ViewNameColumn) != n || text(row, ViewSpecColumn) != s || text(row, ViewColorColumn) != c)
            continue;
        const QModelIndex index = listModel->index(row, ViewNameColumn);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

QString InventoryView::listFilter() const
{
    return listModel->filter().isEmpty() ? QStringLiteral("1")
                                         : QStringLiteral("(") + listModel->filter() + QLatin1Char(')');
}

bool InventoryView::hasDuplicates() const
{
    // Any two of the listed items may be alike, so every one is read; counting the distinct keys keeps them in
    // memory as they come, where grouping them wrote every row to a temporary table and sorted it.
    QSqlQuery q;
    q.setForwardOnly(true);
    return q.exec(QStringLiteral("SELECT COUNT(*) > COUNT(DISTINCT %2) FROM `inventory` WHERE %1")
                      .arg(listFilter(), kDuplicateKey))
        && q.next() && q.value(0).toBool();
}

void InventoryView::duplicates(QList<QStringList>& keys, QList<int>& rows)
{
    // The server names the items entered more than once; only then are the list's rows walked for
    // their places, which needs every row of the list.
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT `id` FROM `inventory` WHERE %1 AND (%2) IN (SELECT %2 FROM `inventory` WHERE %1 "
                               "GROUP BY %2 HAVING COUNT(*) > 1)")
                    .arg(listFilter(), kDuplicateKey)))
        return;
    QSet<int> ids;
    while (q.next())
        ids.insert(q.value(0).toInt());
    if (ids.isEmpty())
        return;
    XSqlTabelModel::fetchAll(listModel);
    QSet<QString> seen;
    const auto text = [this](int row, int column) { return listModel->index(row, column).data().toString().trimmed(); };
    for (int row = 0; row < listModel->rowCount(); ++row) {
        if (!ids.contains(listModel->index(row, ViewIdColumn).data().toInt()))
            continue;
        const QVariant length = listModel->index(row, ViewLengthColumn).data();
        const QStringList key { text(row, ViewNameColumn), text(row, ViewSpecColumn), text(row, ViewColorColumn),
            length.isNull() ? QString() : StockText::number(length.toDouble()) };
        // One string per key, with a separator no text can hold.
        const QString joined = key.join(QChar(0));
        if (seen.contains(joined)) {
            keys << key;
            rows << row;
        } else {
            seen.insert(joined);
        }
    }
}

void InventoryView::contextMenuEvent(QContextMenuEvent* event)
{
    using namespace InventoryPrivilege;
    QMenu menu(this);
    menu.addAction(checkAct);
    menu.addAction(stockInAct);
    menu.addAction(stockOutAct);
    menu.addSeparator();
    menu.addAction(addAct);
    menu.addAction(editAct);
    menu.addAction(delAct);
    menu.addSeparator();
    menu.addAction(toExcelAct);
    menu.addAction(fromExcelAct);
    stockInAct->setEnabled(!inPicker && allowed(StockIn));
    stockOutAct->setEnabled(!inPicker && allowed(StockOut));
    toExcelAct->setEnabled(!inPicker && allowed(Export));
    fromExcelAct->setEnabled(!inPicker && allowed(Import));
    addAct->setEnabled(allowed(AddItem));
    editAct->setEnabled(allowed(EditItem));
    delAct->setEnabled(allowed(DeleteItem));
    checkAct->setEnabled(!inPicker && allowed(Check));
    menu.exec(event->globalPos());
}
