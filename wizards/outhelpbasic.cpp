/*
 * Keeps all the common rows, writes the Basic kind and answers the size tip with a message.
 */
#include "outhelpbasic.h"

#include "xinfodlg.h"

OutHelpBasic::OutHelpBasic(QWidget* parent)
    : OutHelpParent(parent)
{
    resize(minimumSizeHint());
}

QString OutHelpBasic::generate()
{
    return generated(WizardText::Output::Basic);
}

void OutHelpBasic::showSizeTip()
{
    XInfoDlg dlg(this);
    dlg.setText(tr("公式生成后请完成计算"));
    dlg.exec();
}
