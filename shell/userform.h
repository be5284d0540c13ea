#pragma once

#include "ui_userform.h"

#include <QDialog>

class EditGuard;

// Adds an account, or changes an account's password and role.
class UserForm : public QDialog, public Ui::UserForm {
    Q_OBJECT
public:
    explicit UserForm(QWidget* parent = nullptr);
    // Typed changes are asked about before they are dropped.
    void reject() override;
    ~UserForm() override;

    // Changes the password of that account (the current one must be typed).
    void loadUser(int id);
    // As loadUser, with the role locked: every user may change his own password.
    void setPasswordMode(int id);
    int userId() const { return m_userId; }

private slots:
    void save();
    void roleSetting();

private:
    int m_userId = -1;
    // Set by loadUser: the form changes the password of a stored account and never adds one.
    bool m_changeMode = false;
    EditGuard* m_edits = nullptr;
};
