#include "outhelpproxmatter.h"

#include "xinfodlg.h"

OutHelpProxMatter::OutHelpProxMatter(QWidget* parent)
    : OutHelpParent(parent)
{
    hideRow(lArea, leArea);
    hideRow(lSubtotal, leSubtotal);
}

QString OutHelpProxMatter::generate()
{
    return generated(WizardText::Output::ProxMatter);
}

void OutHelpProxMatter::showSizeTip()
{
    // Not modal, so that the user can keep typing while reading it.
    auto* dlg = new XInfoDlg(this);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setText(tr("<br />例如：横头 = (门洞宽 -39)/(门扇数-1), 则直接填写 <b>(门洞宽 -39)/(门扇数-1)</b> "
                    "<br />光企 = 门洞高-输入上亮-55,则填写 <b>门洞高-输入上亮-55</b> "));
    dlg->show();
}
