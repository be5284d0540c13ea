#include "appstyle.h"
#include "chineseui.h"
#include "reportdesigner.h"

#include <QApplication>

// The report template editor: quarnDesk starts it with the template file as its only argument.
int main(int argc, char** argv)
{
    prepareChineseEnvironment();
    QApplication app(argc, argv);
    installFontSubstitutions();
    installChineseUi();
    ReportDesigner window;
    const QStringList args = QApplication::arguments();
    if (args.size() > 1)
        window.openFile(args.at(1));
    window.show();
    return app.exec();
}
