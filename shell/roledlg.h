#pragma once

#include "ui_roledlg.h"

#include <QDialog>

// The list of roles, where roles are added and deleted.
class RoleDlg : public QDialog, public Ui::RoleDlg {
    Q_OBJECT
public:
    explicit RoleDlg(QWidget* parent = nullptr);
    ~RoleDlg() override;
};
