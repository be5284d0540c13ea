#pragma once

#include "ui_privilegesettingdlg.h"

#include <QDialog>

class EditGuard;

// Assigns privilege names to a role: the names of "priv.dll" it lacks on the left, those it
// holds on the right.
class PrivilegeSettingDlg : public QDialog, public Ui::PrivilegeSettingDlg {
    Q_OBJECT
public:
    explicit PrivilegeSettingDlg(QWidget* parent = nullptr);
    // Typed changes are asked about before they are dropped.
    void reject() override;
    ~PrivilegeSettingDlg() override;

    // Shows the role of that name, creating it (without privileges) when there is none.
    void setRole(const QString& name);
    // Shows the role of that id: its names on the right, taken out of the left where listed there.
    void loadRole(int id);
    void setRoleId(int id);
    void setUsers(const QString& users);
    QStringList assignedNames() const;
    QStringList unassignedNames() const;
    int roleId() const { return m_roleId; }

protected:
    void showEvent(QShowEvent* event) override;

public slots:
    void assign();
    void back();
    void save();

private:
    void loadAllNames();
    static void moveSelected(QTreeWidget* from, QTreeWidget* to);
    static QStringList namesOf(const QTreeWidget* list);

    int m_roleId = -1;
    // Why "priv.dll" was not used, told once when the dialog shows.
    QString m_namesProblem;
    EditGuard* m_edits = nullptr;
};
