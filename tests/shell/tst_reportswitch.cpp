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
#include <QHash>
#include <QPlatformSurfaceEvent>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>
#include <unistd.h>

namespace {
// The widgets of a window that draw into a texture of their own (a browser page's surface is one): the window then
// composes its content on the graphics device instead of plainly.
int textureWidgets(const QWidget* window)
{
    int count = 0;
    for (const QWidget* w : window->findChildren<QWidget*>())
        if (w->window() == window && (w->inherits("QQuickWidget") || w->inherits("QOpenGLWidget")))
            ++count;
    return count;
}

// How many such widgets each window held whenever its window-system window was made. A window made without
// them and given one later is torn down and made anew while it is shown, on a display with a graphics device.
class WindowBirths : public QObject {
public:
    WindowBirths() { qApp->installEventFilter(this); }
    ~WindowBirths() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::PlatformSurface
            && static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType()
                == QPlatformSurfaceEvent::SurfaceCreated) {
            auto* w = qobject_cast<QWidget*>(watched);
            if (w && w->isWindow())
                births[w].append(textureWidgets(w));
        }
        return false;
    }

    // The windows shown now that hold a texture-drawing widget; each must have been made with it, every time.
    QStringList windowsMadeWithout(int* texturedWindows) const
    {
        QStringList wrong;
        *texturedWindows = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || textureWidgets(w) == 0)
                continue;
            ++*texturedWindows;
            const QList<int> made = births.value(w);
            if (made.isEmpty() || made.contains(0))
                wrong << QStringLiteral("%1 %2").arg(QLatin1String(w->metaObject()->className()), w->windowTitle());
        }
        return wrong;
    }

    QHash<const QWidget*, QList<int>> births;
};
} // namespace

// The report system switched on while the program runs: a sale printed through the print console (a browser page),
// then 系统参数 → 开启报表系统 → 保存, the same sale printed through the report window, and back to the console by
// its 变换格式. Run on a display with software drawing as well as off screen: the program lives, every window paints,
// and a window holding a browser page is made with the page's drawing surface in it, never given it once shown.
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
        saleId = idOf("SELECT `id` FROM `sale` WHERE `code` = 'S-1'");
        QVERIFY(TestSupport::exec(
            "INSERT INTO `order` (`code`, `customer`, `order_date`) VALUES ('A-1', '李四', CURDATE())"));
        orderId = idOf("SELECT `id` FROM `order` WHERE `code` = 'A-1'");
        QVERIFY(saleId > 0 && orderId > 0);
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void cleanup() { QVERIFY(DialogAnswer::settled()); }

    // The road and its way back, for both windows that print: the order list (文件 → 打印) and the sales
    // window. Each print shows the window of the road chosen now and hides the other one of the same list, as the
    // windows' own 变换格式 does: a console left open under the report window keeps an outdated page.
    void reportSystemSwitchedMidRun_data()
    {
        QTest::addColumn<bool>("sales");
        QTest::newRow("sales window") << true;
        QTest::newRow("order list") << false;
    }
    void reportSystemSwitchedMidRun()
    {
        QFETCH(bool, sales);
        LocalSetting::setValue("report_system", QString("false"));
        WindowBirths births;
        MainWindow main;
        main.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QWidget* owner = main.orderView;
        if (sales) {
            main.manageSale();
            owner = main.saleWindow;
            QVERIFY(owner);
            QVERIFY(QTest::qWaitForWindowExposed(owner));
        }
        const auto print = [&] {
            if (sales) {
                main.manageSale();
                SaleView* list = main.saleWindow->list();
                QVERIFY(TestSupport::waitForList(list->model()));
                QVERIFY(list->model()->rowCount() > 0);
                list->selectRow(0);
                main.saleWindow->actionPrint->trigger();
            } else {
                QVERIFY(TestSupport::waitForList(main.orderView->model()));
                QVERIFY(main.orderView->model()->rowCount() > 0);
                main.orderView->selectRow(0);
                main.actionPrint->trigger();
            }
        };
        const auto console = [&] { return owner->findChild<PrintWizard*>(QString(), Qt::FindDirectChildrenOnly); };
        const auto reports = [&] { return owner->findChild<ReportWindow*>(QString(), Qt::FindDirectChildrenOnly); };
        const auto consoleShowsIt = [&] {
            return sales ? console()->saleIds() == QList<int> { saleId }
                         : console()->orderIds() == QList<int> { orderId };
        };
        int textured = 0;

        print();
        QVERIFY(console());
        QVERIFY(QTest::qWaitForWindowExposed(console()));
        QTRY_VERIFY(consoleShowsIt());
        QCOMPARE(births.windowsMadeWithout(&textured), QStringList());
        QCOMPARE(textured, 1);

        switchReportSystem(main, true);
        print();
        QTRY_VERIFY(reports() && reports()->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(reports()));
        QVERIFY(!console()->isVisible());
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                window->repaint();
        QCOMPARE(births.windowsMadeWithout(&textured), QStringList());

        // The report window's 变换格式 and back.
        reports()->actionSwitch->trigger();
        QVERIFY(!reports()->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(console()));
        QTRY_VERIFY(consoleShowsIt());
        QCOMPARE(births.windowsMadeWithout(&textured), QStringList());
        QCOMPARE(textured, 1);
        console()->pbSwitch->click();
        QTRY_VERIFY(reports()->isVisible());
        QVERIFY(!console()->isVisible());

        switchReportSystem(main, false);
        print();
        QVERIFY(QTest::qWaitForWindowExposed(console()));
        QTRY_VERIFY(consoleShowsIt());
        QVERIFY(!reports()->isVisible());
        QCOMPARE(births.windowsMadeWithout(&textured), QStringList());
        QCOMPARE(textured, 1);
    }

private:
    static int idOf(const QString& sql)
    {
        QSqlQuery query(sql);
        return query.next() ? query.value(0).toInt() : 0;
    }

    // 系统参数 → 开启报表系统 ticked or not → 保存.
    static void switchReportSystem(MainWindow& main, bool on)
    {
        DialogAnswer::handleNext<SystemParamDlg>([on](SystemParamDlg* dlg) {
            if (dlg->cbReport->isChecked() != on)
                dlg->cbReport->click();
            dlg->pbSave->click();
            if (dlg->isVisible())
                dlg->accept();
        });
        main.systemConfig();
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(LocalSetting::value("report_system").toBool(), on);
    }

    int saleId = 0;
    int orderId = 0;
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
