#pragma once

#include "ui_parameterdlg.h"

#include <QDialog>

class EditGuard;

// The raw editor of the shared parameters, for support engineers: "保存" writes every edit and closes.
class ParameterDlg : public QDialog, protected Ui::ParameterDlg {
    Q_OBJECT
public:
    explicit ParameterDlg(QWidget* parent = nullptr);
    // Typed changes are asked about before they are dropped.
    void reject() override;

private slots:
    void save();

private:
    EditGuard* m_edits = nullptr;
};
