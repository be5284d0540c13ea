#include "appstyle.h"
#include "chineseui.h"
#include "localsetting.h"
#include "mainwindow.h"
#include "manufacturermodel.h"
#include "printwizard.h"
#include "reportwindow.h"
#include "saleview.h"
#include "salewindow.h"
#include "systemparamdlg.h"
#include "testsupport.h"
#include "usermodel.h"
#include "velreportview.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QSqlDatabase>
#include <QtTest>
#include <unistd.h>

// The report system switched on while the program runs: a sale printed through the print console (a browser page),
// then 系统参数 → 开启报表系统 → 保存, and the same sale printed through the report window. Run on a display with
// software drawing as well as off screen: the program lives and both windows paint.
class TestReportSwitch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        UserModel::currentUser()->loadByName(UserModel::superUserName());
        if (!QSqlDatabase::contains("quarn"))
            QVERIFY(QSqlDatabase::cloneDatabase(QSqlDatabase::database(), "quarn").open());
        QVERIFY(TestSupport::exec("INSERT INTO `manufacturer` (`name`, `code`) VALUES ('恒信', 'HX')"));
        ManufacturerModel::setCurrentName(QStringLiteral("恒信"));
        QVERIFY(TestSupport::exec("INSERT INTO `sale` (`code`, `customer`, `order_date`, `money_sum`) VALUES ('S-1', "
                                  "'张三', CURDATE(), 80)"));
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void cleanup() { QVERIFY(DialogAnswer::settled()); }

    void consoleThenReportWindow()
    {
        LocalSetting::setValue("report_system", QString("false"));
        MainWindow main;
        main.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        main.manageSale();
        auto* sales = main.findChild<SaleWindow*>();
        QVERIFY(sales);
        QVERIFY(QTest::qWaitForWindowExposed(sales));
        SaleView* list = sales->list();
        QVERIFY(TestSupport::waitForList(list->model()));
        QVERIFY(list->model()->rowCount() > 0);
        list->selectRow(0);
        sales->actionPrint->trigger();
        PrintWizard* console = sales->printWizard();
        QVERIFY(console);
        QVERIFY(QTest::qWaitForWindowExposed(console));
        QTRY_VERIFY(console->view->currentHtml().contains(QStringLiteral("S-1")));

        DialogAnswer::handleNext<SystemParamDlg>([](SystemParamDlg* dlg) {
            dlg->cbReport->click();
            dlg->pbSave->click();
            if (dlg->isVisible())
                dlg->accept();
        });
        main.systemConfig();
        QVERIFY(DialogAnswer::settled());
        QVERIFY(LocalSetting::value("report_system").toBool());

        main.manageSale();
        sales->actionPrint->trigger();
        auto* reports = sales->findChild<ReportWindow*>();
        QVERIFY(reports);
        QVERIFY(QTest::qWaitForWindowExposed(reports));
        for (QWidget* window : { static_cast<QWidget*>(reports), static_cast<QWidget*>(console),
                 static_cast<QWidget*>(sales), static_cast<QWidget*>(&main) })
            window->repaint();
        QVERIFY(reports->isVisible());
    }
};

int main(int argc, char** argv)
{
    // As the program starts: the browser engine refuses to run as root with its sandbox on.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    installFontSubstitutions();
    applySavedStyle();
    installChineseUi();
    TestReportSwitch test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_reportswitch.moc"
