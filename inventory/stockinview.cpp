#include "stockinview.h"

#include "inventoryprivilege.h"
#include "sqlfilter.h"
#include "stockdocuments.h"
#include "stockinform.h"
#include "stockinmodel.h"
#include "xinfodlg.h"
#include "xquestiondlg.h"

#include <QDate>
#include <QMessageBox>
#include <QScrollBar>

StockInView::StockInView(QWidget* parent)
    : QTableView(parent)
{
    model = new StockInModel(static_cast<QObject*>(this));
    // No rows until the panel's day filter: a busy firm has years of documents.
    setModel(model);
    setColumnHidden(0, true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    form = new StockInForm(this);
    form->move(form->pos());
    connect(form, &StockInForm::saved, this, &StockInView::refresh);
}

void StockInView::refresh()
{
    const int x = horizontalScrollBar()->value();
    const int y = verticalScrollBar()->value();
    model->select();
    horizontalScrollBar()->setValue(x);
    verticalScrollBar()->setValue(y);
    emit refreshed();
}

void StockInView::doFilter(const QString& filter)
{
    model->setFilter(filter);
    refresh();
}

void StockInView::filterByDate(const QDate& date)
{
    doFilter(SqlFilter::equals(QStringLiteral("in_date"), date.toString(QStringLiteral("yyyy-MM-dd"))));
}

int StockInView::currentId() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? model->index(current.row(), 0).data().toInt() : -1;
}

void StockInView::add()
{
    if (!InventoryPrivilege::check(this, InventoryPrivilege::StockIn))
        return;
    form->newStockIn();
    form->show();
}

void StockInView::edit()
{
    const int id = currentId();
    if (id < 0 || !InventoryPrivilege::check(this, InventoryPrivilege::ChangeStockIn))
        return;
    StockInForm editor(this);
    editor.editStockIn(id);
    editor.exec();
    refresh();
}

void StockInView::del()
{
    const int id = currentId();
    if (id < 0) {
        QMessageBox::information(this, tr("提示"), tr("请选择行"));
        return;
    }
    if (!InventoryPrivilege::check(this, InventoryPrivilege::ChangeStockIn))
        return;
    const QString code
        = model->index(currentIndex().row(), model->fieldIndex(QStringLiteral("code"))).data().toString();
    XQuestionDlg question(tr("确定要删除入库单%1吗? 它入库的数量将从库存中减去。").arg(code), this);
    if (!question.ask())
        return;
    if (StockDocuments::removeStockIn(id) != StockDocuments::Removed) {
        XInfoDlg::information(this, tr("提示"), tr("删除入库单失败"));
        return;
    }
    refresh();
}
