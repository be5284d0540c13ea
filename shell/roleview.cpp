/*
 * Lists the roles in a table and runs the dialogs that change them. The slots that add, edit or
 * delete end in refresh(), which selects the records again, so the table shows what is stored and
 * not what was typed.
 */
#include "roleview.h"

#include "recordsql.h"
#include "roleform.h"
#include "rolemodel.h"
#include "xinfodlg.h"
#include "xquestiondlg.h"

#include <QScrollBar>

RoleView::RoleView(QWidget* parent)
    : QTableView(parent)
    , m_model(new RoleModel(this))
{
    setModel(m_model);
    m_model->select();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Column 0 holds the role id: hidden from the user, yet still read from the model by edit()
    // and del().
    hideColumn(0);
    setColumnWidth(2, 180);
}

RoleView::~RoleView() = default;

bool RoleView::hasCurrentCell() const
{
    const QModelIndex index = currentIndex();
    return index.isValid() && index.row() >= 0 && index.column() >= 0 && index.model();
}

void RoleView::refresh()
{
    // The scroll positions are taken before the new select and put back after it, so the list does
    // not jump.
    const int h = horizontalScrollBar()->value();
    const int v = verticalScrollBar()->value();
    m_model->select();
    horizontalScrollBar()->setValue(h);
    verticalScrollBar()->setValue(v);
}

void RoleView::add()
{
    RoleForm form(this);
    if (form.exec() == QDialog::Accepted)
        refresh();
}

void RoleView::edit()
{
    RoleForm form(this);
    if (!hasCurrentCell()) {
        XInfoDlg::information(this, tr("提示"), tr("请选择要编辑的行"));
        return;
    }
    form.load(m_model->index(currentIndex().row(), 0).data().toInt());
    if (form.exec() == QDialog::Accepted)
        refresh();
}

void RoleView::del()
{
    if (!hasCurrentCell()) {
        XInfoDlg::information(this, tr("提示"), tr("请选择要删除的行"));
        return;
    }
    XQuestionDlg question(tr("确定要删除吗?"), this);
    if (!question.ask())
        return;
    if (!RoleModel::remove(m_model->index(currentIndex().row(), 0).data().toInt()))
        XInfoDlg::information(this, tr("提示"), tr("删除失败") + QLatin1Char('\n') + RecordSql::failureText());
    // Runs after a failed delete too, so the list matches the stored roles either way.
    refresh();
}
