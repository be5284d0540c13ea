#include "appstyle.h"
#include "chineseui.h"
#include "screenmainwindow.h"
#include "xinfodlg.h"

#include <QApplication>

// The workshop screen program: started by the main program from its folder, it reads the connection
// settings beside it and shows the order items in production on a large screen.
int main(int argc, char** argv)
{
    prepareChineseEnvironment();
    QApplication app(argc, argv);
    installFontSubstitutions();
    installChineseUi();
    // The screen hangs in the workshop: its messages come without the beep.
    XInfoDlg::setBeepEnabled(false);
    workshop::MainWindow window;
    window.showMaximized();
    return app.exec();
}
