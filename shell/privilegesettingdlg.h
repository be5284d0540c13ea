#pragma once

#include "ui_privilegesettingdlg.h"

#include <QDialog>

// Assigns privilege names to a role: the names of "priv.dll" it lacks on the left, those it
// holds on the right.
class PrivilegeSettingDlg : public QDialog, public Ui::PrivilegeSettingDlg {
    Q_OBJECT
public:
    explicit PrivilegeSettingDlg(QWidget* parent = nullptr);
    ~PrivilegeSettingDlg() override;

    // Shows the role of that name, creating it (without privileges) when there is none.
    void setRole(const QString& name);
    void setRoleId(int id);
    void setUsers(const QString& users);
    QStringList assignedNames() const;
    QStringList unassignedNames() const;
    int roleId() const { return m_roleId; }

public slots:
    void assign();
    void back();
    void save();

private:
    void loadAllNames();
    static void moveSelected(QTreeWidget* from, QTreeWidget* to);
    static QStringList namesOf(const QTreeWidget* list);

    int m_roleId = -1;
};
