#include "userform.h"

#include "columnlimit.h"
#include "editguard.h"
#include "recordsql.h"
#include "roledlg.h"
#include "rolemodel.h"
#include "usermodel.h"
#include "xinfodlg.h"

UserForm::UserForm(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    m_edits = new EditGuard(this);
    // The passwords are stored as their hash, of a length of its own.
    ColumnLimit::limit(QStringLiteral("user"), { { leUsername, "username" } });
    cbRoles->addItems(RoleModel::roleNames());
    lPasswordPre->hide();
    lePasswordPre->hide();
    connect(pbOk, &QPushButton::clicked, this, &UserForm::save);
    connect(pbCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(tbRole, &QToolButton::clicked, this, &UserForm::roleSetting);
}

UserForm::~UserForm() = default;

void UserForm::loadUser(int id)
{
    leUsername->setEnabled(false);
    lPasswordPre->show();
    lePasswordPre->show();
    m_userId = id;
    m_changeMode = true;
    UserModel user(id);
    leUsername->setText(user.username);
    cbRoles->setCurrentIndex(cbRoles->findText(user.role, Qt::MatchExactly | Qt::MatchCaseSensitive));
    if (user.hasPrivilege(QStringLiteral("用户管理"))) {
        lPri->show();
        cbRoles->show();
        cbRoles->setEnabled(true);
        tbRole->setEnabled(true);
    } else {
        tbRole->setEnabled(false);
        if (user.hasPrivilege(QStringLiteral("特殊权限"))) {
            lPri->hide();
            cbRoles->hide();
            resize(minimumSizeHint());
        }
    }
    setWindowTitle(tr("修改密码"));
}

void UserForm::setPasswordMode(int id)
{
    loadUser(id);
    cbRoles->setEnabled(false);
    setWindowTitle(tr("修改密码"));
}

void UserForm::save()
{
    // Saved by Enter in a field too: every message comes once that key is done.
    // An account another user removed (or one the server can't be asked about) has no password to compare.
    if (m_userId >= 0 && !RecordSql::rowExists(QStringLiteral("user"), m_userId)) {
        XInfoDlg::informationLater(this, tr("提示"), RecordSql::failureText(tr("保存失败:这个用户已被其他用户删除。")));
        return;
    }
    UserModel user(m_userId);
    // A logged-in record without an account (the demonstration login) has no password to change.
    if (m_changeMode && !user.checkPassword(lePasswordPre->text())) {
        XInfoDlg::informationLater(this, tr("提示"), tr("原始密码不匹配！"));
        return;
    }
    if (lePassword->text() != lePassword2->text()) {
        XInfoDlg::informationLater(this, tr("提示"), tr("密码不一致！"));
        return;
    }
    user.username = leUsername->text();
    user.setPlainPassword(lePassword->text());
    user.pri = cbRoles->currentIndex();
    user.role = cbRoles->currentIndex() < 0 ? QString() : cbRoles->currentText();
    if (user.password.isEmpty()) {
        XInfoDlg::informationLater(this, tr("错误"), tr("添加用户失败！"));
        return;
    }
    if (!user.save()) {
        XInfoDlg::informationLater(this, tr("错误"),
            tr("添加用户失败！") + QLatin1Char('\n') + RecordSql::failureText(tr("这个用户已被其他用户删除。")));
        return;
    }
    // Told over the window that opened the form, which is closed by then.
    XInfoDlg::informationLater(parentWidget(), tr("成功"), tr("保存成功！"));
    accept();
}

void UserForm::roleSetting()
{
    {
        RoleDlg dlg(this);
        dlg.exec();
    }
    cbRoles->clear();
    cbRoles->addItems(RoleModel::roleNames());
}

void UserForm::reject()
{
    if (m_edits->mayLeave())
        QDialog::reject();
}
