#include "formulahelp.h"

#include "programdir.h"
#include "xinfodlg.h"

#include <QFile>

FormulaHelp::FormulaHelp(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    QFile page(programDir() + QStringLiteral("/doc/formula.html"));
    // Opened for writing as well, so that a page the user may not change counts as missing.
    if (page.open(QIODevice::ReadWrite | QIODevice::Text)) {
        teView->setHtml(QString::fromUtf8(page.readAll()));
        page.close();
    } else {
        XInfoDlg::information(this, tr("提示"), tr("加载帮助文件出错"));
    }
    teView->setReadOnly(true);
}
