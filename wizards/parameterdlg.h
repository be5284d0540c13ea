#pragma once

#include "ui_parameterdlg.h"

#include <QDialog>

// The raw editor of the shared parameters, for support engineers: "保存" writes every edit and closes.
class ParameterDlg : public QDialog, protected Ui::ParameterDlg {
    Q_OBJECT
public:
    explicit ParameterDlg(QWidget* parent = nullptr);

private slots:
    void save();
};
