#include "appstyle.h"
#include "chineseui.h"
#include "connectionnotice.h"
#include "connectionwatch.h"
#include "logindlg.h"
#include "mainwindow.h"
#include "programdir.h"

#include <QApplication>
#include <QTranslator>
#include <unistd.h>

int main(int argc, char** argv)
{
    prepareChineseEnvironment(argv);
    // The print console's page runs on a browser engine, which refuses to run as root with its sandbox on.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    installFontSubstitutions();
    applySavedStyle();

    // Texts are UTF-8 throughout; the toolkit's and the report kit's translations lie beside the program.
    installChineseUi();
    QTranslator reportTranslator;
    if (reportTranslator.load(programDir() + QStringLiteral("/ncreport_zh.qm")))
        app.installTranslator(&reportTranslator);

    // The login dialog owns the database server: it is made first and destroyed last.
    LoginDlg login;
    login.move(400, 150);
    if (login.exec() != QDialog::Accepted)
        return -1;

    // The main window goes before the login dialog, whose destructor stops the database server.
    int code = 0;
    {
        MainWindow window;
        window.setEndsProgram(true);
        // A connection that breaks is told and brought back; the lists then read their rows anew.
        ConnectionWatch watch(login.server());
        ConnectionNotice notice(&watch, &window);
        applyFontSize(&window);
        window.showMaximized();
        code = app.exec();
    }
    return code;
}
