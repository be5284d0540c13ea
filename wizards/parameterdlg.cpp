#include "parameterdlg.h"

#include "editguard.h"
#include "xinfodlg.h"

ParameterDlg::ParameterDlg(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    m_edits = new EditGuard(this);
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

void ParameterDlg::reject()
{
    if (m_edits->mayLeave())
        QDialog::reject();
}
