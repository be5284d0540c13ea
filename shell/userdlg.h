#pragma once

#include "ui_userdlg.h"

#include <QDialog>

// Keeps the accounts: adds and deletes them, changes passwords and the privileges of their roles.
class UserDlg : public QDialog, public Ui::UserDlg {
    Q_OBJECT
public:
    explicit UserDlg(QWidget* parent = nullptr);
    ~UserDlg() override;

private slots:
    void add();
    void edit();
    void del();
    void privilegeManage();

private:
    bool hasCurrentCell() const;
};
