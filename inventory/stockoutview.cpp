#include "stockoutview.h"

#include "inventoryprivilege.h"
#include "sqlfilter.h"
#include "stockdocuments.h"
#include "stockoutform.h"
#include "stockoutmodel.h"
#include "xinfodlg.h"
#include "xquestiondlg.h"

#include <QDate>
#include <QMessageBox>
#include <QScrollBar>

StockOutView::StockOutView(QWidget* parent)
    : QTableView(parent)
{
    model = new StockOutModel(static_cast<QObject*>(this));
    // No rows until the panel's day filter: a busy firm has years of documents.
    setModel(model);
    setColumnHidden(0, true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    form = new StockOutForm(this);
    form->move(form->pos());
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, &StockOutView::sendSelected);
    connect(form, &StockOutForm::saved, this, &StockOutView::refresh);
    setColumnHidden(model->fieldIndex(QStringLiteral("order_id")), true);
    setColumnHidden(model->fieldIndex(QStringLiteral("order_item_id")), true);
}

void StockOutView::refresh()
{
    const int x = horizontalScrollBar()->value();
    const int y = verticalScrollBar()->value();
    model->select();
    horizontalScrollBar()->setValue(x);
    verticalScrollBar()->setValue(y);
    emit refreshed();
}

void StockOutView::doFilter(const QString& filter)
{
    model->setFilter(filter);
    refresh();
}

void StockOutView::filterByDate(const QDate& date)
{
    doFilter(SqlFilter::equals(QStringLiteral("out_date"), date.toString(QStringLiteral("yyyy-MM-dd"))));
}

int StockOutView::currentId() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? model->index(current.row(), 0).data().toInt() : -1;
}

void StockOutView::sendSelected()
{
    const int id = currentId();
    if (id >= 0)
        emit selected(id);
}

void StockOutView::add()
{
    if (!InventoryPrivilege::check(this, InventoryPrivilege::StockOut))
        return;
    form->newStockOut();
    form->show();
}

void StockOutView::edit()
{
    const int id = currentId();
    if (id < 0 || !InventoryPrivilege::check(this, InventoryPrivilege::ChangeStockOut))
        return;
    StockOutForm editor(this);
    editor.editStockOut(id);
    editor.exec();
    refresh();
}

void StockOutView::del()
{
    const int id = currentId();
    if (id < 0) {
        QMessageBox::information(this, tr("提示"), tr("请选择行"));
        return;
    }
    if (!InventoryPrivilege::check(this, InventoryPrivilege::ChangeStockOut))
        return;
    const QString code
        = model->index(currentIndex().row(), model->fieldIndex(QStringLiteral("code"))).data().toString();
    XQuestionDlg question(tr("确定要删除出库单%1吗? 它出库的数量将退回库存。").arg(code), this);
    if (!question.ask())
        return;
    switch (StockDocuments::removeStockOut(id)) {
    case StockDocuments::Removed:
        refresh();
        break;
    case StockDocuments::MadeElsewhere:
        XInfoDlg::information(this, tr("提示"), tr("该出库单由订单录入或型材销售生成，请在订单或销售中修改"));
        break;
    case StockDocuments::RemoveFailed:
        XInfoDlg::information(this, tr("提示"), tr("删除出库单失败"));
        break;
    }
}
