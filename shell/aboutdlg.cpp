#include "aboutdlg.h"

#include "systemparam.h"

AboutDlg::AboutDlg(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    lBuildTime->setText(QStringLiteral("2011-3-4"));
    lVersion->setText(QStringLiteral("2.6.0"));
    lTitle->setTextFormat(Qt::PlainText);
    lTitle->setText(SystemParam::appTitle());
}
