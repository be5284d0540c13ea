#include "appstyle.h"
#include "reportdesigner.h"

#include <QApplication>

// The report template editor: quarnDesk starts it with the template file as its only argument.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    installFontSubstitutions();
    ReportDesigner window;
    const QStringList args = QApplication::arguments();
    if (args.size() > 1)
        window.openFile(args.at(1));
    window.show();
    return app.exec();
}
