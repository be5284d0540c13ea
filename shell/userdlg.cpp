/*
 * Runs the buttons of the account list. Editing, deleting and setting privileges start from the
 * view's current row and read its id from column 0, its name from column 1 or its role from column
 * 4; adding needs no row. The forms run modally, so each slot goes on only once its form is
 * closed.
 */
#include "userdlg.h"

#include "privilegesettingdlg.h"
#include "recordsql.h"
#include "userform.h"
#include "usermodel.h"
#include "xinfodlg.h"
#include "xquestiondlg.h"

UserDlg::UserDlg(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    connect(pbAdd, &QPushButton::clicked, this, &UserDlg::add);
    connect(pbEdit, &QPushButton::clicked, this, &UserDlg::edit);
    connect(pbDel, &QPushButton::clicked, this, &UserDlg::del);
    connect(view, &QAbstractItemView::doubleClicked, this, &UserDlg::edit);
    connect(pbClose, &QPushButton::clicked, this, &QDialog::close);
    connect(pbPrivilege, &QPushButton::clicked, this, &UserDlg::privilegeManage);
}

UserDlg::~UserDlg() = default;

bool UserDlg::hasCurrentCell() const
{
    const QModelIndex index = view->currentIndex();
    return index.isValid() && index.row() >= 0 && index.column() >= 0 && index.model();
}

void UserDlg::add()
{
    UserForm form(this);
    form.exec();
    view->refresh();
}

void UserDlg::edit()
{
    if (!hasCurrentCell()) {
        XInfoDlg::information(this, tr("修改用户"), tr("请选择你要修改的用户."));
        return;
    }
    // A double click can land on a cell of another column, so only the row is kept and the id read
    // from column 0.
    const int row = view->currentIndex().row();
    UserForm form(this);
    form.loadUser(view->model()->index(row, 0).data().toInt());
    form.exec();
}

void UserDlg::del()
{
    if (!hasCurrentCell()) {
        XInfoDlg::information(this, tr("删除用户"), tr("请选择你要删除的用户."));
        return;
    }
    const int row = view->currentIndex().row();
    const QString name = view->model()->index(row, 1).data().toString();
    // Tested before the question, so the super user's row never reaches remove.
    if (name == UserModel::superUserName()) {
        XInfoDlg::information(this, tr("提示"), name + tr("为超级管理员,不可删除"));
        return;
    }
    XQuestionDlg question(tr("你确定删除%1吗?").arg(name), this);
    if (question.ask()) {
        if (!UserModel::remove(view->model()->index(row, 0).data().toInt()))
            XInfoDlg::information(this, tr("错误"), tr("删除用户失败.") + QLatin1Char('\n') + RecordSql::failureText());
    }
    // Also reached after a declined question or a failed delete; only the two early returns skip
    // it.
    view->refresh();
}

void UserDlg::privilegeManage()
{
    // No current row and a row without a role both give an empty string, so one test covers both.
    const QString role
        = hasCurrentCell() ? view->model()->index(view->currentIndex().row(), 4).data().toString() : QString();
    // An account without a role holds no privilege, so there is nothing to set for it.
    if (role.isEmpty()) {
        XInfoDlg::information(this, tr("提示"), tr("请选择要修改的角色"));
        return;
    }
    PrivilegeSettingDlg dlg(this);
    dlg.setRole(role);
    dlg.setUsers(view->usersOfRole(role));
    dlg.exec();
}
