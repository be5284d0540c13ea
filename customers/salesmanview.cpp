#include "salesmanview.h"

#include "salesmanform.h"
#include "salesmanmodel.h"
#include "xquestiondlg.h"

#include <QMessageBox>
#include <QScrollBar>

SalesmanView::SalesmanView(QWidget* parent)
    : QTableView(parent)
    , m_model(new SalesmanModel(this))
{
    setModel(m_model);
    m_model->select();
    hideColumn(0);
    hideColumn(3);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setColumnWidth(1, 200);
}

void SalesmanView::add()
{
    SalesmanForm form(this);
    if (form.exec() == QDialog::Accepted)
        refresh();
}

void SalesmanView::edit()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    const int id = m_model->index(current.row(), 0).data().toInt();
    SalesmanForm form(this);
    form.load(id);
    if (form.exec() == QDialog::Accepted)
        refresh();
}

void SalesmanView::del()
{
    const QModelIndexList rows = selectionModel()->selectedRows(0);
    if (rows.isEmpty()) {
        QMessageBox::information(this, tr("提示"), tr("请现在要删除的行"), QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    if (XQuestionDlg(tr("您确定要删除这%1行吗").arg(rows.count()), this).declined())
        return;
    for (const QModelIndex& index : rows) {
        if (!SalesmanModel::remove(index.data().toInt()))
            QMessageBox::information(this, tr("删除"), tr("删除 失败"), QMessageBox::Ok, QMessageBox::NoButton);
    }
    refresh();
}

void SalesmanView::refresh()
{
    const int h = horizontalScrollBar()->value();
    const int v = verticalScrollBar()->value();
    m_model->select();
    horizontalScrollBar()->setValue(h);
    verticalScrollBar()->setValue(v);
}
