/*
 * Edits the name and note of one role, new or stored. The id stays -1 until a load call sets it,
 * and save() builds its record from that id, so a form that was never loaded creates a role.
 */
#include "roleform.h"

#include "columnlimit.h"
#include "editguard.h"
#include "recordsql.h"
#include "rolemodel.h"
#include "xinfodlg.h"

RoleForm::RoleForm(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    m_edits = new EditGuard(this);
    ColumnLimit::limit(QStringLiteral("role"), { { leRole, "role" }, { leNote, "note" } });
    connect(pbOk, &QPushButton::clicked, this, &RoleForm::save);
    connect(pbClose, &QPushButton::clicked, this, &QDialog::close);
}

RoleForm::~RoleForm() = default;

void RoleForm::loadRole(int id)
{
    load(id);
}

void RoleForm::load(int id)
{
    RoleModel role(id);
    m_roleId = id;
    leRole->setText(role.role);
    leNote->setText(role.note);
}

void RoleForm::loadRoleByName(const QString& name)
{
    loadRole(RoleModel::idByName(name));
}

void RoleForm::save()
{
    RoleModel role(m_roleId);
    // A stored role keeps its privilege names: saving writes the set back as it is.
    if (m_roleId >= 0)
        role.privileges();
    role.role = leRole->text();
    role.note = leNote->text();
    // An empty name colours the field and keeps the form open with nothing written; the colour
    // goes at the next save that has a name.
    if (role.role.isEmpty()) {
        leRole->setStyleSheet(QStringLiteral("background-color: rgb(255, 176, 178);"));
        leRole->setFocus();
        return;
    }
    leRole->setStyleSheet(QString());
    if (role.save())
        accept();
    else
        XInfoDlg::information(this, tr("提示"),
            tr("保存出错") + QLatin1Char('\n') + RecordSql::failureText(tr("这个角色已被其他用户删除。")));
}

// The close button and Escape come through here, while accept() after a save does not.
void RoleForm::reject()
{
    if (m_edits->mayLeave())
        QDialog::reject();
}
