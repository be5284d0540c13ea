/*
 * Ties the worker list to the keyword box and the buttons around it. The constructor tests the
 * manage privilege once to set what is enabled; adding, deleting and confirming test it again when
 * used. After an accepted pick the caller asks for the name, which is read from the row still
 * current in the view.
 */
#include "workerdlg.h"

#include "privilegecheck.h"
#include "processprivileges.h"
#include "usermodel.h"
#include "xinfodlg.h"

WorkerDlg::WorkerDlg(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    connect(leKeywords, &QLineEdit::textChanged, view, &WorkerView::search);
    connect(view, &QTableView::doubleClicked, this, &WorkerDlg::doubleClicked);
    // Without the privilege the list is only for looking and picking.
    const bool manager = UserModel::currentUser()->hasPrivilege(QString::fromUtf8(ProcessPrivilege::ManageWorkers));
    tbAdd->setEnabled(manager);
    tbDel->setEnabled(manager);
    view->setEditable(manager);
}

void WorkerDlg::setPickMode()
{
    cbEdit->setChecked(false);
}

QString WorkerDlg::getSelectedName() const
{
    const QModelIndex current = view->currentIndex();
    if (!current.isValid())
        return QString();
    // Column 1 holds the name; column 0 is the row id, which the view hides.
    return view->model()->index(current.row(), 1).data().toString();
}

bool WorkerDlg::mayManage(const QString& what)
{
    return checkPrivilege(this, QString::fromUtf8(ProcessPrivilege::ManageWorkers), what);
}

void WorkerDlg::on_pbShowAll_clicked()
{
    leKeywords->clear();
    // clear() emits textChanged only if there was text, so this call reloads the list when the box
    // was already empty.
    view->search(QString());
}

void WorkerDlg::on_pbOk_clicked()
{
    // Edits are only possible with the privilege; a refused write keeps the dialog open with them.
    if (UserModel::currentUser()->hasPrivilege(QString::fromUtf8(ProcessPrivilege::ManageWorkers)) && !view->save()) {
        XInfoDlg::information(this, tr("提示"), tr("保存员工失败") + QLatin1Char('\n') + view->saveError());
        return;
    }
    accept();
}

void WorkerDlg::on_tbDel_clicked()
{
    if (mayManage(tr("您没有删除员工的权限")))
        view->del();
}

void WorkerDlg::on_tbAdd_clicked()
{
    if (mayManage(tr("您没有添加员工的权限")))
        view->add();
}

void WorkerDlg::doubleClicked()
{
    if (!cbEdit->isChecked())
        accept();
}
