#pragma once

#include "ui_stepdefinedlg.h"

#include <QDialog>

// Where the workshop's production steps are defined: the list with add, edit and delete.
class StepDefineDlg : public QDialog, protected Ui::StepDefineDlg {
    Q_OBJECT
public:
    explicit StepDefineDlg(QWidget* parent = nullptr);

private slots:
    void changeDelButtonState();
};
