#include "regionview.h"

#include "regionform.h"
#include "regionmodel.h"
#include "xquestiondlg.h"

#include <QMessageBox>
#include <QScrollBar>

RegionView::RegionView(QWidget* parent)
    : QTableView(parent)
    , m_model(new RegionModel(this))
{
    setModel(m_model);
    m_model->select();
    hideColumn(0);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setColumnWidth(1, 200);
}

void RegionView::add()
{
    RegionForm form(this);
    if (form.exec() == QDialog::Accepted)
        refresh();
}

void RegionView::edit()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    const int id = m_model->index(current.row(), 0).data().toInt();
    RegionForm form(this);
    form.load(id);
    if (form.exec() == QDialog::Accepted)
        refresh();
}

void RegionView::del()
{
    const QModelIndexList rows = selectionModel()->selectedRows(0);
    if (rows.isEmpty()) {
        QMessageBox::information(this, tr("提示"), tr("请现在要删除的行"), QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    if (XQuestionDlg(tr("您确定要删除这%1行吗").arg(rows.count()), this).declined())
        return;
    for (const QModelIndex& index : rows) {
        if (!RegionModel::remove(index.data().toInt()))
            QMessageBox::information(this, tr("删除"), tr("删除失败"), QMessageBox::Ok, QMessageBox::NoButton);
    }
    refresh();
}

void RegionView::refresh()
{
    const int h = horizontalScrollBar()->value();
    const int v = verticalScrollBar()->value();
    m_model->select();
    horizontalScrollBar()->setValue(h);
    verticalScrollBar()->setValue(v);
}
