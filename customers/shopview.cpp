#include "shopview.h"

#include "shopform.h"
#include "shopmodel.h"
#include "xquestiondlg.h"

#include <QMessageBox>
#include <QScrollBar>

ShopView::ShopView(QWidget* parent)
    : QTableView(parent)
    , m_model(new ShopModel(this))
{
    setModel(m_model);
    m_model->select();
    hideColumn(0);
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

void ShopView::add()
{
    ShopForm form(this);
    if (form.exec() == QDialog::Accepted)
        refresh();
}

void ShopView::edit()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        QMessageBox::information(this, tr("提示"), tr("请选择一个客户."), QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    const int id = m_model->index(current.row(), 0).data().toInt();
    ShopForm form(this);
    form.load(id);
    if (form.exec() == QDialog::Accepted)
        refresh();
}

void ShopView::del()
{
    const QModelIndexList rows = selectionModel()->selectedRows(0);
    if (rows.isEmpty()) {
        QMessageBox::information(this, tr("提示"), tr("请现在要删除的行"), QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    if (XQuestionDlg(tr("您确定要删除这%1行吗").arg(rows.count()), this).declined())
        return;
    for (const QModelIndex& index : rows) {
        if (!ShopModel::remove(index.data().toInt()))
            QMessageBox::information(this, tr("删除"), tr("删除失败"), QMessageBox::Ok, QMessageBox::NoButton);
    }
    refresh();
}

void ShopView::refresh()
{
    const int h = horizontalScrollBar()->value();
    const int v = verticalScrollBar()->value();
    m_model->select();
    horizontalScrollBar()->setValue(h);
    verticalScrollBar()->setValue(v);
}
