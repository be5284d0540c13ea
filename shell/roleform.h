#pragma once

#include "ui_roleform.h"

#include <QDialog>

class EditGuard;

// A role's name and note.
class RoleForm : public QDialog, public Ui::RoleForm {
    Q_OBJECT
public:
    explicit RoleForm(QWidget* parent = nullptr);
    // Typed changes are asked about before they are dropped.
    void reject() override;
    ~RoleForm() override;

    // Shows the role of that id for editing.
    void load(int id);
    void loadRole(int id);
    void loadRoleByName(const QString& name);
    int roleId() const { return m_roleId; }

public slots:
    void save();

private:
    int m_roleId = -1;
    EditGuard* m_edits = nullptr;
};
