#include "userform.h"

#include "columnlimit.h"
#include "editguard.h"
#include "recordsql.h"
#include "roledlg.h"
#include "rolemodel.h"
#include "usermodel.h"

#include <QMessageBox>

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
    UserModel user(m_userId);
    // A logged-in record without an account (the demonstration login) has no password to change.
    if (m_changeMode && !user.checkPassword(lePasswordPre->text())) {
        QMessageBox::information(this, tr("提示"), tr("原始密码不匹配！"), QMessageBox::Ok);
        return;
    }
    if (lePassword->text() != lePassword2->text()) {
        QMessageBox::information(this, tr("提示"), tr("密码不一致！"), QMessageBox::Ok);
        return;
    }
    user.username = leUsername->text();
    user.setPlainPassword(lePassword->text());
    user.pri = cbRoles->currentIndex();
    user.role = cbRoles->currentIndex() < 0 ? QString() : cbRoles->currentText();
    if (user.password.isEmpty()) {
        QMessageBox::information(this, tr("错误"), tr("添加用户失败！"), QMessageBox::Ok);
        return;
    }
    if (!user.save()) {
        QMessageBox::information(this, tr("错误"),
            tr("添加用户失败！") + QLatin1Char('\n') + RecordSql::failureText(tr("这个用户已被其他用户删除。")),
            QMessageBox::Ok);
        return;
    }
    QMessageBox::information(this, tr("成功"), tr("保存成功！"), QMessageBox::Ok);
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
