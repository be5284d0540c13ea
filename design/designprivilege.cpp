/*
 * Puts each privilege question to the current user object at the time of the call; no answer is
 * kept here.
 */
#include "designprivilege.h"

#include "usermodel.h"
#include "xinfodlg.h"

bool DesignPrivilege::has(const QString& privilege)
{
    return UserModel::currentUser()->hasPrivilege(privilege);
}

bool DesignPrivilege::check(QWidget* parent, const QString& privilege)
{
    if (has(privilege))
        return true;
    XInfoDlg::information(parent, QObject::tr("提示"), QObject::tr("您没有“%1”的权限").arg(privilege));
    return false;
}
