/*
 * Shows the step definitions as a read-only table and puts a privilege check before each change.
 * Adding and editing hand over to a StepDefineForm; deleting asks for confirmation and calls the
 * model's static remove. The list is read again through refresh after a form was accepted or a
 * deletion was tried.
 */
#include "stepdefineview.h"

#include "moneydelegate.h"
#include "processprivileges.h"
#include "recordsql.h"
#include "stepdefineform.h"
#include "stepdefinemodel.h"
#include "usermodel.h"
#include "xinfodlg.h"
#include "xquestiondlg.h"

#include <QScrollBar>

StepDefineView::StepDefineView(QWidget* parent)
    : QTableView(parent)
{
    model = new StepDefineModel(this);
    setModel(model);
    MoneyDelegate::install(this);
    // Rows of one line: a text wider than its cell is drawn as that line elided, not wrapped as a paragraph.
    setWordWrap(false);
    model->select();
    // The id is hidden but stays in the model: edit and del read it from column 0 of the current
    // row.
    setColumnHidden(0, true);
    // The workshop screen program adds a due-day column after the five of the definition.
    setColumnHidden(6, true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

StepDefineView::~StepDefineView() = default;

bool StepDefineView::mayChange()
{
    UserModel* user = UserModel::currentUser();
    return user->hasPrivilege(QString::fromUtf8(ProcessPrivilege::Setting))
        || user->hasPrivilege(QString::fromUtf8(ProcessPrivilege::DefineSteps));
}

bool StepDefineView::checkMayChange()
{
    if (mayChange())
        return true;
    XInfoDlg::information(this, tr("提示"), tr("您没有设置加工环节的权限"));
    return false;
}

void StepDefineView::refresh()
{
    // Selecting builds the rows anew, so both scroll positions are read before it and put back
    // after; the scroll bar clamps a position that lies past a shortened list.
    const int h = horizontalScrollBar()->value();
    const int v = verticalScrollBar()->value();
    model->select();
    horizontalScrollBar()->setValue(h);
    verticalScrollBar()->setValue(v);
}

void StepDefineView::add()
{
    if (!checkMayChange())
        return;
    StepDefineForm form(this);
    if (form.exec() == QDialog::Accepted)
        refresh();
}

void StepDefineView::edit()
{
    const QModelIndex index = currentIndex();
    if (!index.isValid() || !checkMayChange())
        return;
    StepDefineForm form(this);
    form.load(model->index(index.row(), 0).data().toInt());
    if (form.exec() == QDialog::Accepted)
        refresh();
}

void StepDefineView::del()
{
    const QModelIndex index = currentIndex();
    if (!index.isValid() || !checkMayChange())
        return;
    const int id = model->index(index.row(), 0).data().toInt();
    const QString name = model->index(index.row(), 1).data().toString();
    XQuestionDlg dlg(tr("确定要删除%1吗").arg(name), this);
    if (!dlg.ask())
        return;
    if (!StepDefineModel::remove(id))
        XInfoDlg::information(this, tr("提示"),
            tr("删除%1失败:").arg(name) + RecordSql::failureText(tr("这个加工环节已被其他用户删除。")));
    // Done after a failure too, so that a definition another user has deleted leaves this list as
    // well.
    refresh();
}
