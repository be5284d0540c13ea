#include "deliverycompanyview.h"

#include "deliverycompanymodel.h"
#include "deliverycompayform.h"
#include "xquestiondlg.h"

#include <QMessageBox>
#include <QScrollBar>

DeliveryCompanyView::DeliveryCompanyView(QWidget* parent)
    : QTableView(parent)
    , m_model(new DeliveryCompanyModel(this))
{
    setModel(m_model);
    m_model->select();
    hideColumn(0);
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

void DeliveryCompanyView::add()
{
    DeliveryCompayForm form(this);
    if (form.exec() == QDialog::Accepted)
        refresh();
}

void DeliveryCompanyView::edit()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    const int id = m_model->index(current.row(), 0).data().toInt();
    DeliveryCompayForm form(this);
    form.load(id);
    if (form.exec() == QDialog::Accepted)
        refresh();
}

void DeliveryCompanyView::del()
{
    const QModelIndexList rows = selectionModel()->selectedRows(0);
    if (rows.isEmpty()) {
        QMessageBox::information(this, tr("提示"), tr("请现在要删除的行"), QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    if (XQuestionDlg(tr("您确定要删除这%1行吗").arg(rows.count()), this).declined())
        return;
    for (const QModelIndex& index : rows) {
        if (!DeliveryCompanyModel::remove(index.data().toInt()))
            QMessageBox::information(this, tr("删除"), tr("删除 失败"), QMessageBox::Ok, QMessageBox::NoButton);
    }
    refresh();
}

void DeliveryCompanyView::refresh()
{
    const int h = horizontalScrollBar()->value();
    const int v = verticalScrollBar()->value();
    m_model->select();
    horizontalScrollBar()->setValue(h);
    verticalScrollBar()->setValue(v);
}
