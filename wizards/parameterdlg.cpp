#include "parameterdlg.h"

#include "xinfodlg.h"

ParameterDlg::ParameterDlg(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    connect(pbSave, &QPushButton::clicked, this, &ParameterDlg::save);
}

void ParameterDlg::save()
{
    // A refused save is told and the dialog stays open with the edits, instead of closing as saved.
    if (!view->save()) {
        XInfoDlg::information(this, tr("提示"), tr("保存失败: %1").arg(view->lastErrorText()));
        return;
    }
    accept();
}
