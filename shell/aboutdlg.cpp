/*
 * Fills the about box from the version constants and the system parameters.
 */
#include "aboutdlg.h"

#include "systemparam.h"
#include "version.h"

AboutDlg::AboutDlg(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    setWindowTitle(tr("关于 ") + QString::fromUtf8(Version::productTitle));
    lBuildTime->setText(QLatin1String(Version::buildDate));
    lVersion->setText(QLatin1String(Version::number));
    // A title containing tags is shown literally, not rendered.
    lTitle->setTextFormat(Qt::PlainText);
    lTitle->setText(SystemParam::appTitle());
}
