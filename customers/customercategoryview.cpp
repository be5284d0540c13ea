#include "customercategoryview.h"

#include "customercategoryform.h"
#include "customercategorymodel.h"
#include "xinfodlg.h"
#include "xquestiondlg.h"

#include <QScrollBar>

CustomerCategoryView::CustomerCategoryView(QWidget* parent)
    : QTableView(parent)
    , m_model(new CustomerCategoryModel(this))
{
    setModel(m_model);
    m_model->select();
    hideColumn(0);
    hideColumn(3);
    hideColumn(2);
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

void CustomerCategoryView::add()
{
    CustomerCategoryForm form(this);
    if (form.exec() == QDialog::Accepted)
        refresh();
}

void CustomerCategoryView::edit()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        XInfoDlg::information(this, tr("提示"), tr("请选择一个客户"));
        return;
    }
    const int id = m_model->index(current.row(), 0).data().toInt();
    CustomerCategoryForm form(this);
    form.load(id);
    if (form.exec() == QDialog::Accepted)
        refresh();
}

void CustomerCategoryView::del()
{
    const QModelIndexList rows = selectionModel()->selectedRows(0);
    if (rows.isEmpty()) {
        XInfoDlg::information(this, tr("提示"), tr("请选择要删除的行"));
        return;
    }
    if (XQuestionDlg(tr("您确定要删除这%1行吗").arg(rows.count()), this).declined())
        return;
    for (const QModelIndex& index : rows) {
        if (!CustomerCategoryModel::remove(index.data().toInt()))
            XInfoDlg::information(this, tr("删除"), tr("删除失败"));
    }
    refresh();
}

void CustomerCategoryView::refresh()
{
    const int h = horizontalScrollBar()->value();
    const int v = verticalScrollBar()->value();
    m_model->select();
    horizontalScrollBar()->setValue(h);
    verticalScrollBar()->setValue(v);
}
