#include "customermodelfax.h"
#include "dbconfig.h"
#include "dbupgrade.h"
#include "faxmessagebox.h"
#include "faxthread.h"
#include "faxwindow.h"
#include "inventoryform.h"
#include "inventorywindow.h"
#include "lockholder.h"
#include "mainwindow.h"
#include "orderfilter.h"
#include "ordermodel.h"
#include "orderview.h"
#include "paramlistpanel.h"
#include "paydlg.h"
#include "programdir.h"
#include "reportmodel.h"
#include "salewindow.h"
#include "statisticpanel.h"
#include "statisticwindow.h"
#include "stepitempanel.h"
#include "testsupport.h"
#include "usermodel.h"
#include "xsplashscreen.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDockWidget>
#include <QFileDialog>
#include <QLineEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

#include <signal.h>

namespace {

using TestSupport::exec;
using TestSupport::testDbConfig;

// Answers the next file dialog with a path, or cancels it when the path is empty.
void answerFileDialog(const QString& path)
{
    DialogAnswer::handleNext<QFileDialog>([path](QFileDialog* dialog) {
        if (path.isEmpty()) {
            dialog->reject();
        } else {
            dialog->setDirectory(QFileInfo(path).absolutePath());
            if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit"))
                name->setText(QFileInfo(path).fileName());
            static_cast<QDialog*>(dialog)->accept();
        }
    });
}

// Restores from a file through the menu, saying yes to the question and closing the message.
void restoreFrom(MainWindow& window, const QString& path)
{
    answerFileDialog(path);
    DialogAnswer::press("是(Y)");
    DialogAnswer::press("确定", 60000);
    window.aRecover->trigger();
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(data);
    return true;
}

// Records the progress the splash screen shows from the moment it appears.
class SplashWatch : public QObject {
public:
    QList<int> values;
    int versionWhenShown = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* splash = qobject_cast<XSplashScreen*>(watched);
        if (splash && event->type() == QEvent::Show && versionWhenShown < 0) {
            versionWhenShown = databaseSchemaVersion();
            connect(splash->progressBar, &QProgressBar::valueChanged, this, [this](int v) { values << v; });
        }
        return false;
    }
};

// The statements of this test's database that wait for a table lock another session holds, by session:
// those of the program's readers while another workstation holds their table.
QMap<qlonglong, QString> statementsWaitingForALock()
{
    QMap<qlonglong, QString> waiting;
    QSqlQuery q;
    if (q.exec("SELECT `ID`, `INFO` FROM information_schema.PROCESSLIST WHERE `DB` = DATABASE() AND `ID` <> "
               "CONNECTION_ID() AND `COMMAND` = 'Query' AND `STATE` LIKE '%lock%'"))
        while (q.next())
            waiting.insert(q.value(0).toLongLong(), q.value(1).toString());
    return waiting;
}

// The sessions of those ids that still run a statement.
QList<qlonglong> runningStatements(const QList<qlonglong>& sessions)
{
    QList<qlonglong> running;
    QSqlQuery q;
    q.prepare("SELECT `COMMAND` FROM information_schema.PROCESSLIST WHERE `ID` = ?");
    for (qlonglong id : sessions) {
        q.bindValue(0, id);
        if (!q.exec() || (q.next() && q.value(0).toString() == "Query"))
            running << id;
    }
    return running;
}

bool sessionAlive(qlonglong id)
{
    QSqlQuery q;
    q.prepare("SELECT 1 FROM information_schema.PROCESSLIST WHERE `ID` = ?");
    q.addBindValue(id);
    return q.exec() && q.next();
}

void loginAs(const QString& name)
{
    UserModel::currentUser()->loadByName(name);
}

// An account whose role holds exactly these privilege names.
void makeAccount(const QString& name, const QStringList& privileges)
{
    QSqlQuery q;
    q.prepare("INSERT INTO `role` (`role`, `note`) VALUES (?, '')");
    q.addBindValue(name + "_role");
    QVERIFY(q.exec());
    const int roleId = q.lastInsertId().toInt();
    for (const QString& p : privileges) {
        q.prepare("INSERT INTO `privilege` (`role_id`, `name`) VALUES (?, ?)");
        q.addBindValue(roleId);
        q.addBindValue(p);
        QVERIFY(q.exec());
    }
    q.prepare("INSERT INTO `user` (`username`, `password`, `pri`, `role`) VALUES (?, '', 0, ?)");
    q.addBindValue(name);
    q.addBindValue(name + "_role");
    QVERIFY(q.exec());
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QVERIFY(DialogAnswer::settled()); }
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        QVERIFY(exec("INSERT INTO `manufacturer` (`name`) VALUES ('华美门窗')"));
        loginAs("tramb");
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    void startUpUpgradesFirstThenBuildsInOrder()
    {
        QVERIFY(exec("DELETE FROM `parameter` WHERE `pname` = 'upgrade_database_v'"));
        QCOMPARE(databaseSchemaVersion(), 0);
        SplashWatch watch;
        qApp->installEventFilter(&watch);
        installReportTableCreator(nullptr);
        auto window = std::make_unique<MainWindow>();
        qApp->removeEventFilter(&watch);

        // The upgrade makes the report templates' table through the print module's own creator.
        QVERIFY(reportTableCreator() == &ReportModel::createTable);
        QCOMPARE(watch.versionWhenShown, CurrentSchemaVersion);
        const QList<int> expected { 10, 20, 30, 31, 35, 40, 45, 50, 55, 60, 55, 70, 80, 88, 100 };
        QCOMPARE(watch.values, expected);
        QVERIFY(window->splash->isVisible());

        QVERIFY(window->windowTitle().endsWith(" (华美门窗)"));
        QCOMPARE(window->dateEdit->date(), QDate::currentDate());
        for (QAction* hidden :
            { window->actionEdit, window->actionUpgrade, window->actionReport, window->actionServer })
            QVERIFY(!hidden->isVisible());
        QCOMPARE(window->QMainWindow::centralWidget(), window->orderView);

        window->showMaximized();
        QVERIFY(!window->splash->isVisible());
    }

    void trayMenuShowsAndQuits()
    {
        MainWindow window;
        QVERIFY(window.trayIcon);
        QVERIFY(!window.trayIcon->isVisible());
        QCOMPARE(window.trayIcon->contextMenu(), window.trayMenu);
        QStringList entries;
        for (QAction* a : window.trayMenu->actions())
            entries << (a->isSeparator() ? QString("-") : a->text());
        QCOMPARE(entries, QStringList({ "显示(&S)", "退出(&X)", "-" }));

        window.trayShowAction->trigger();
        QVERIFY(window.isVisible());
        // Quitting goes through the exit question, asked once the close is done.
        DialogAnswer::press("否(N)");
        window.trayQuitAction->trigger();
        QVERIFY(DialogAnswer::lastText().contains("确定要退出吗?"));
        QVERIFY(window.isVisible());
        DialogAnswer::press("是(Y)");
        window.trayQuitAction->trigger();
        QVERIFY(DialogAnswer::lastText().contains("确定要退出吗?"));
        QTRY_VERIFY(!window.isVisible());
        QFile::remove(MainWindow::layoutPath());
    }

    // Quitting ends the event loop whatever the session opened: windows beside the main one, windows that only
    // hide when closed, a window without parent, and the dialogs of the menus; the screen program goes with the
    // window.
    void quittingEndsTheProgramWhateverIsOpen()
    {
        loginAs("tramb");
        QVERIFY(testDbConfig().save());
        auto window = std::make_unique<MainWindow>();
        window->setEndsProgram(true);
        window->showMaximized();
        for (QAction* modal : { window->actionCustomer, window->actionDesign, window->actionUser, window->actionSystem,
                 window->actionCompany, window->actionServer, window->actionWorker, window->actionInventoryParam,
                 window->actionAbout }) {
            DialogAnswer::handleNext<QDialog>([](QDialog* d) { d->reject(); });
            modal->trigger();
            QVERIFY2(DialogAnswer::settled(), qPrintable(modal->text()));
        }
        window->actionStatistic->trigger();
        window->actionInventory->trigger();
        window->actionSale->trigger();
        window->actionPay->trigger();
        QTest::mouseClick(window->faxButton, Qt::LeftButton);
        QVERIFY(window->faxWindow && window->faxWindow->isVisible());
        window->statisticWindow->close();
        QVERIFY(!window->statisticWindow->isVisible());
        emit window->menuScreen->aboutToShow();
        QVERIFY(window->screenProcess->waitForStarted(30000));
        const qint64 screen = window->screenProcess->processId();
        // A window without a parent still up (the login dialog is one) kept the toolkit's own quit from ending
        // the loop.
        QDialog orphan;
        orphan.setWindowTitle("orphan");
        orphan.show();

        DialogAnswer::press("是(Y)");
        QTimer::singleShot(0, window.get(), [&] { window->close(); });
        // Fails the test rather than hang when the loop never ends.
        bool stuck = false;
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [&] {
            stuck = true;
            QCoreApplication::exit(1);
        });
        guard.start(120000);
        const int code = QCoreApplication::exec();
        guard.stop();
        QVERIFY2(!stuck, "the event loop went on after quitting");
        QCOMPARE(code, 0);
        QVERIFY(DialogAnswer::settled());
        window.reset();
        QVERIFY(::kill(pid_t(screen), 0) != 0);
        QFile::remove(MainWindow::layoutPath());
    }

    void docksByObjectName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("area");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("statistic") << "StatisticPanel"
                                   << "简要统计" << int(Qt::RightDockWidgetArea) << false;
        QTest::newRow("customer") << "CustomerPanel"
                                  << "客户信息" << int(Qt::RightDockWidgetArea) << false;
        QTest::newRow("order items") << "OrderItemPanel"
                                     << "产品列表" << int(Qt::BottomDockWidgetArea) << false;
        QTest::newRow("delivery") << "DeliveryPanel"
                                  << "货运信息" << int(Qt::RightDockWidgetArea) << false;
        QTest::newRow("steps") << "StepItemPanel"
                               << "加工环节 " << int(Qt::BottomDockWidgetArea) << false;
        QTest::newRow("cutting list") << "OutItemPanel"
                                      << "材料列表" << int(Qt::BottomDockWidgetArea) << true;
        QTest::newRow("pictures") << "OrderItemPicPanel"
                                  << "产品图片" << int(Qt::RightDockWidgetArea) << false;
    }
    void docksByObjectName()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(int, area);
        QFETCH(bool, hidden);
        QFile::remove(MainWindow::layoutPath());
        MainWindow window;
        window.show();
        auto* dock = window.findChild<QDockWidget*>(name);
        QVERIFY(dock);
        QCOMPARE(dock->windowTitle(), title);
        QCOMPARE(int(window.dockWidgetArea(dock)), area);
        QCOMPARE(dock->isHidden(), hidden);
        QVERIFY(window.menuView->actions().contains(dock->toggleViewAction()));
    }

    // The saved layout keeps where each tool bar was put: a window opened on it puts them there again.
    void toolBarsKeptInTheLayout()
    {
        QFile::remove(MainWindow::layoutPath());
        const QList<QPair<QString, Qt::ToolBarArea>> moved { { "manageToolBar", Qt::LeftToolBarArea },
            { "salesToolBar", Qt::BottomToolBarArea }, { "ordersToolBar", Qt::RightToolBarArea } };
        {
            MainWindow window;
            window.show();
            for (const auto& [name, area] : moved) {
                auto* bar = window.findChild<QToolBar*>(name);
                QVERIFY2(bar, qPrintable(name));
                window.addToolBar(area, bar);
            }
            window.saveLayout();
        }
        MainWindow again;
        again.show();
        for (const auto& [name, area] : moved)
            QCOMPARE(again.toolBarArea(again.findChild<QToolBar*>(name)), area);
        QCOMPARE(again.toolBarArea(again.findChild<QToolBar*>("navigationToolBar")), Qt::TopToolBarArea);
        QFile::remove(MainWindow::layoutPath());
    }

    // The phone book is installed before the fax status button starts the device; the button sits in the status
    // bar; the window's end stops the device thread before its phone book goes.
    void faxButtonAndPhoneBook()
    {
        {
            MainWindow window;
            window.show();
            QVERIFY(qobject_cast<CustomerModelFax*>(PhoneBookModel::defaultModel()));
            auto* button = window.statusBar()->findChild<FaxMessageBox*>("faxMessageBox");
            QVERIFY(button);
            QTRY_VERIFY(button->isVisible());
            QTRY_VERIFY_WITH_TIMEOUT(FaxThread::instance()->scanFinished(), 30000);
            QTest::mouseClick(button, Qt::LeftButton);
            auto* fax = window.findChild<FaxWindow*>();
            QVERIFY(fax);
            QTRY_VERIFY(fax->isVisible());
            fax->close();
            emit window.orderView->sShowFaxWindow();
            QTRY_VERIFY(fax->isVisible());
            QCOMPARE(window.findChildren<FaxWindow*>().size(), 1);
        }
        QVERIFY(!FaxThread::instance()->isRunning());
        QVERIFY(!PhoneBookModel::installed());
    }

    void viewMenuOrderAndTabs()
    {
        MainWindow window;
        QStringList titles;
        for (QAction* a : window.menuView->actions())
            titles << a->text();
        QCOMPARE(titles,
            QStringList({ "简要统计", "客户信息", "产品列表", "货运信息", "加工环节 ", "材料列表", "产品图片" }));
        QVERIFY(window.tabifiedDockWidgets(window.statisticPanel).contains(window.customerPanel));
        QVERIFY(window.tabifiedDockWidgets(window.stepItemPanel).contains(window.outItemPanel));
        QVERIFY(window.tabifiedDockWidgets(window.deliveryPanel).contains(window.orderItemPicPanel));
    }

    void privileges_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QStringList>("granted");
        QTest::addColumn<QStringList>("enabled");
        const QStringList all { "actionPrev", "actionNext", "actionToday", "dateEdit", "actionCustomer", "actionUser",
            "actionSystem", "actionCompany", "aRecover", "aBackup", "actionDesign", "actionWorker", "actionMakeLog",
            "actionStepDefine" };
        QTest::newRow("super-user") << "tramb" << QStringList() << all;
        QTest::newRow("some") << "clerk"
                              << QStringList { "文件->备份", "管理->客户", "工具栏->浏览订单", "工具栏->添加订单",
                                     "管理->仓库", "工具栏->型材销售", "文件->导出Excel" }
                              << QStringList { "actionPrev", "actionNext", "actionToday", "dateEdit", "actionCustomer",
                                     "aBackup" };
        QTest::newRow("restore only") << "keeper" << QStringList { "文件->还原", "系统->公司信息" }
                                      << QStringList { "aRecover", "actionCompany" };
        QTest::newRow("production") << "foreman" << QStringList { "管理->员工", "管理->工作分配", "系统->加工环节定义" }
                                    << QStringList { "actionWorker", "actionMakeLog", "actionStepDefine" };
        QTest::newRow("none") << "guest" << QStringList() << QStringList();
    }
    void privileges()
    {
        QFETCH(QString, account);
        QFETCH(QStringList, granted);
        QFETCH(QStringList, enabled);
        if (account != "tramb")
            makeAccount(account, granted);
        loginAs(account);
        MainWindow window;
        const QStringList governed { "actionPrev", "actionNext", "actionToday", "actionCustomer", "actionUser",
            "actionSystem", "actionCompany", "aRecover", "aBackup", "actionDesign", "actionWorker", "actionMakeLog",
            "actionStepDefine" };
        for (const QString& name : governed) {
            auto* action = window.findChild<QAction*>(name);
            QVERIFY2(action, qPrintable(name));
            QVERIFY2(action->isEnabled() == enabled.contains(name), qPrintable(name));
        }
        QCOMPARE(window.dateEdit->isEnabled(), enabled.contains("dateEdit"));
        // Commands without a privilege name stay enabled; commands whose windows are not built are off for all.
        for (QAction* free : { window.actionUndoLayout, window.actionManual, window.actionAbout })
            QVERIFY(free->isEnabled());
        QCOMPARE(window.actionStatistic->isEnabled(), account == "tramb" || granted.contains("管理->统计"));
        // The warehouse and its lists open under their privileges, and so does the sales window.
        QCOMPARE(window.actionInventory->isEnabled(), account == "tramb" || granted.contains("管理->仓库"));
        QCOMPARE(window.actionSale->isEnabled(), account == "tramb" || granted.contains("工具栏->型材销售"));
        QCOMPARE(
            window.actionInventoryParam->isEnabled(), account == "tramb" || granted.contains("系统->库存参数设置"));
        // The order entry form opens for a new order under its privilege.
        QCOMPARE(window.actionAdd->isEnabled(), account == "tramb" || granted.contains("工具栏->添加订单"));
        QVERIFY(window.refreshAction->isEnabled());
        QCOMPARE(window.actionExcel->isEnabled(), account == "tramb" || granted.contains("文件->导出Excel"));
        loginAs("tramb");
    }

    // The stock item form's list buttons open the lookup list of their key and then offer that list.
    void stockItemListsComeFromTheLookupLists_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("title");
        QTest::newRow("category") << "tbInventoryCategory"
                                  << "inventory_category"
                                  << "物料类别";
        QTest::newRow("manufacturer") << "tbInventoryManufacturer"
                                      << "inventory_manufacturer"
                                      << "生产厂商";
    }
    void stockItemListsComeFromTheLookupLists()
    {
        QFETCH(QString, button);
        QFETCH(QString, key);
        QFETCH(QString, title);
        QSqlQuery add;
        add.prepare(
            "INSERT INTO `param_list` (`key_name`, `value_name`) VALUES (?, '甲'), (?, '乙'), ('note', '别的')");
        add.addBindValue(key);
        add.addBindValue(key);
        QVERIFY(add.exec());
        MainWindow window;
        InventoryForm form;
        QString shown;
        DialogAnswer::handleNext<ParamListPanel>([&shown](ParamListPanel* panel) {
            shown = panel->windowTitle();
            panel->reject();
        });
        QTest::mouseClick(form.findChild<QToolButton*>(button), Qt::LeftButton);
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(shown, title);
        QComboBox* list = button == "tbInventoryCategory" ? form.cbCategory : form.cbManufacturer;
        QStringList offered;
        for (int i = 0; i < list->count(); ++i)
            offered << list->itemText(i);
        QSqlQuery listed;
        listed.prepare("SELECT `value_name` FROM `param_list` WHERE `key_name` = ?");
        listed.addBindValue(key);
        QVERIFY(listed.exec());
        QStringList expected;
        while (listed.next())
            expected << listed.value(0).toString();
        QVERIFY(expected.contains("甲") && expected.contains("乙") && !expected.contains("别的"));
        offered.sort();
        expected.sort();
        QCOMPARE(offered, expected);
        QVERIFY(exec("DELETE FROM `param_list` WHERE `value_name` IN ('甲', '乙', '别的')"));
    }

    // 文件 → 导出Excel writes the order list as it shows.
    void exportCommandWritesTheOrderList()
    {
        QVERIFY(exec("DELETE FROM `order`"));
        QVERIFY(exec("INSERT INTO `order` (`code`, `customer`, `order_date`) VALUES ('EXP-1', '王五', CURDATE())"));
        MainWindow window;
        QVERIFY(TestSupport::waitForList(window.orderView->model()));
        QCOMPARE(window.orderView->model()->rowCount(), 1);
        QTemporaryDir dir;
        const QString path = dir.filePath("orders.xls");
        answerFileDialog(path);
        DialogAnswer::press("确定");
        window.actionExcel->trigger();
        QVERIFY(DialogAnswer::settled());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        QVERIFY(written.contains("EXP-1"));
        QVERIFY(written.contains("王五"));
        QVERIFY(exec("DELETE FROM `order`"));
    }

    // The formula command runs the design catalogue as a modal dialog.
    // The sales window opens from its command and from the warehouse window, once, and opens the warehouse.
    void salesAndWarehouseOpenEachOther()
    {
        loginAs("tramb");
        MainWindow window;
        window.actionSale->trigger();
        auto* sales = window.findChild<SaleWindow*>();
        QVERIFY(sales && sales->isVisible());
        sales->hide();
        emit sales->needShowInventory();
        auto* warehouse = window.findChild<InventoryWindow*>();
        QVERIFY(warehouse && warehouse->isVisible());
        emit warehouse->needShowSaleWindow();
        QVERIFY(sales->isVisible());
        QCOMPARE(window.findChildren<SaleWindow*>().size(), 1);
    }

    void formulaCommandOpensCatalogue()
    {
        loginAs("tramb");
        MainWindow window;
        QVERIFY(window.actionDesign->isEnabled());
        QString title;
        DialogAnswer::handleNext<QDialog>(
            [&title](QDialog* d) {
                title = d->windowTitle();
                d->reject();
            },
            "DesignDlg");
        window.actionDesign->trigger();
        QCOMPARE(title, QString("公式管理器 "));
    }

    void userWithoutManagementChangesOwnPassword()
    {
        makeAccount("worker1", { "管理->用户" });
        loginAs("worker1");
        MainWindow window;
        QVERIFY(window.actionUser->isEnabled());
        DialogAnswer::press("取消(C)");
        window.actionUser->trigger();
        QCOMPARE(DialogAnswer::lastTitle(), QString("修改密码"));
        loginAs("tramb");
    }

    void dateNavigation()
    {
        MainWindow window;
        window.actionPrev->trigger();
        QCOMPARE(window.dateEdit->date(), QDate::currentDate().addDays(-1));
        window.actionNext->trigger();
        window.actionNext->trigger();
        QCOMPARE(window.dateEdit->date(), QDate::currentDate().addDays(1));
        window.actionToday->trigger();
        QCOMPARE(window.dateEdit->date(), QDate::currentDate());
    }

    void orderListFollowsTheDateAndFeedsTheCustomerDock()
    {
        QVERIFY(exec("DELETE FROM `order`"));
        QVERIFY(exec("DELETE FROM `customer`"));
        QVERIFY(exec("INSERT INTO `customer` (`name`, `address`) VALUES ('张三', '佛山')"));
        QVERIFY(exec("INSERT INTO `order` (`code`, `customer`, `order_date`) VALUES ('A', '张三', CURDATE()), "
                     "('B', '李四', CURDATE() - INTERVAL 1 DAY)"));
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // the customer dock shares its place with the statistics: bring its tab to the front
        window.customerPanel->raise();
        QTRY_VERIFY(window.customerPanel->isVisible());
        QVERIFY(TestSupport::waitForList(window.orderView->model()));
        QCOMPARE(window.orderView->model()->rowCount(), 1);
        QTest::mouseClick(window.orderView->viewport(), Qt::LeftButton, {},
            window.orderView->visualRect(window.orderView->model()->index(0, 1)).center());
        QTRY_COMPARE(window.customerPanel->leAddress->text(), QString("佛山"));
        window.actionPrev->trigger();
        QVERIFY(TestSupport::waitForList(window.orderView->model()));
        QCOMPARE(window.orderView->model()->index(0, 1).data().toString(), QString("B"));
        window.actionFind->trigger();
        QVERIFY(window.orderView->filterPanel() && window.orderView->filterPanel()->isVisible());
        QVERIFY(exec("DELETE FROM `order`"));
    }

    // The delivery dock follows the selected order while it shows; the order list's pay command and
    // the statistics command open their windows, each one object.
    void deliveryPaymentsAndStatistics()
    {
        QVERIFY(exec("DELETE FROM `order`"));
        QVERIFY(exec("DELETE FROM `delivery`"));
        QVERIFY(exec("INSERT INTO `order` (`code`, `customer`, `order_date`, `money_sum`) VALUES "
                     "('A', '张三', CURDATE(), 1234567.89)"));
        QVERIFY(exec("INSERT INTO `delivery` (`order_id`, `biil_code`) SELECT `id`, 'SF-9' FROM `order`"));
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.deliveryPanel->raise();
        QTRY_VERIFY(window.deliveryPanel->isVisible());
        QVERIFY(TestSupport::waitForList(window.orderView->model()));
        QTest::mouseClick(window.orderView->viewport(), Qt::LeftButton, {},
            window.orderView->visualRect(window.orderView->model()->index(0, 1)).center());
        QTRY_COMPARE(window.deliveryPanel->leBillCode->text(), QString("SF-9"));
        QCOMPARE(window.deliveryPanel->orderId(), window.orderView->currentId());

        QVERIFY(window.orderView->actionPay->isEnabled());
        window.orderView->actionPay->trigger();
        auto* pay = window.orderView->findChild<PayDlg*>();
        QVERIFY(pay && pay->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(pay->leMoneySum->text(), QString("1234567.89"), 60000);

        QVERIFY(window.actionStatistic->isEnabled());
        window.actionStatistic->trigger();
        QVERIFY(window.statisticWindow && window.statisticWindow->isVisible());
        QVERIFY(window.statisticWindow->windowState() & Qt::WindowMaximized);
        window.statisticWindow->close();
        QVERIFY(!window.statisticWindow->isVisible());
        window.actionStatistic->trigger();
        QCOMPARE(window.findChildren<StatisticWindow*>().size(), 1);
        QVERIFY(window.statisticWindow->isVisible());
        QVERIFY(exec("DELETE FROM `order`"));
        QVERIFY(exec("DELETE FROM `delivery`"));
    }

    // The brief statistics follow every reload and filter of the list; the refresh button reads the
    // list again and shows the current order's details again.
    void statisticsAndRefreshFollowTheList()
    {
        QVERIFY(exec("DELETE FROM `order`"));
        QVERIFY(exec("DELETE FROM `customer`"));
        QVERIFY(exec("INSERT INTO `customer` (`name`, `address`) VALUES ('张三', '佛山')"));
        QVERIFY(exec("INSERT INTO `order` (`code`, `customer`, `order_date`, `money_sum`, `money_get`) VALUES "
                     "('A', '张三', CURDATE(), 1000, 250), ('B', '李四', CURDATE() - INTERVAL 1 DAY, 7, 0)"));
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(window.statisticPanel->leMoneySum->text(), QString("1000.00"));
        QTRY_COMPARE(window.statisticPanel->leMoneyLeft->text(), QString("750.00"));

        window.customerPanel->raise();
        QTRY_VERIFY(window.customerPanel->isVisible());
        QVERIFY(TestSupport::waitForList(window.orderView->model()));
        QTest::mouseClick(window.orderView->viewport(), Qt::LeftButton, {},
            window.orderView->visualRect(window.orderView->model()->index(0, 1)).center());
        QTRY_COMPARE(window.customerPanel->leAddress->text(), QString("佛山"));

        // Another workstation adds an order for today and moves the customer.
        QVERIFY(exec("INSERT INTO `order` (`code`, `customer`, `order_date`, `money_sum`, `money_get`) VALUES "
                     "('C', '张三', CURDATE(), 234567, 0)"));
        QVERIFY(exec("UPDATE `customer` SET `address` = '顺德' WHERE `name` = '张三'"));
        QVERIFY(window.refreshAction->isEnabled());
        window.refreshAction->trigger();
        QVERIFY(TestSupport::waitForList(window.orderView->model()));
        QCOMPARE(window.orderView->model()->rowCount(), 2);
        QTRY_COMPARE(window.statisticPanel->leMoneySum->text(), QString("235567.00"));
        QTRY_COMPARE(window.customerPanel->leAddress->text(), QString("顺德"));

        window.actionPrev->trigger();
        QTRY_COMPARE(window.statisticPanel->leMoneySum->text(), QString("7.00"));

        // The dock's figures cost the window's connection nothing: not even the listed orders' ids, whose reading
        // under a keyword over years of orders is a scan as long as the list's own.
        QTRY_VERIFY(!window.statisticPanel->isComputing());
        const auto selects = [] {
            QSqlQuery status;
            return status.exec("SHOW SESSION STATUS LIKE 'Com_select'") && status.next() ? status.value(1).toLongLong()
                                                                                         : -1;
        };
        const qint64 before = selects();
        window.showStatisticInfo();
        QCOMPARE(selects(), before);
        QTRY_COMPARE(window.statisticPanel->leMoneySum->text(), QString("7.00"));
        window.orderView->orderModel()->setFilter("`code` IN ('A', 'C')");
        window.showStatisticInfo();
        QTRY_COMPARE(window.statisticPanel->leMoneySum->text(), QString("235567.00"));
        window.actionUpgrade->trigger();
        QVERIFY(!window.actionUpgrade->isVisible());
        QVERIFY(exec("DELETE FROM `order`"));
    }

    void companyFormRenamesTheTitleOnlyWhenAccepted()
    {
        MainWindow window;
        const QString before = window.windowTitle();
        DialogAnswer::press("取消");
        window.actionCompany->trigger();
        QCOMPARE(window.windowTitle(), before);

        DialogAnswer::handleNext(
            [](QWidget* form) {
                form->findChild<QLineEdit*>("leName")->setText("新华美门窗");
                form->findChild<QPushButton*>("pbOk")->click();
            },
            "ManufacturerForm");
        window.actionCompany->trigger();
        QVERIFY(window.windowTitle().endsWith(" (新华美门窗)"));
    }

    void screenProgramRunsOnce()
    {
        // The staged program folder holds the workshop screen program, beside the main program.
        const QString screen = programDir() + "/quarnScreen";
        QVERIFY(QFileInfo(screen).isExecutable());
        QVERIFY(testDbConfig().save());
        // Connections to this test's database opened from here on: one an earlier step opened may still be going
        // away.
        const TestSupport::NewConnections opened;
        auto connections = [&opened] { return opened.count(); };
        qint64 pid = 0;
        {
            MainWindow window;
            // The brief statistics and the order list's reader keep a connection each for as long as the window lives.
            QTRY_VERIFY(!window.statisticPanel->isComputing());
            QVERIFY(TestSupport::waitForList(window.orderView->model()));
            QTRY_COMPARE(connections(), 2);
            const int before = connections();
            QVERIFY(window.menuScreen->menuAction()->isEnabled());
            // Opening the menu starts the screen program, which reads the connection settings beside it.
            emit window.menuScreen->aboutToShow();
            QVERIFY(window.screenProcess->waitForStarted(30000));
            pid = window.screenProcess->processId();
            // The screen program holds its own connection and the one its page turns run on.
            QTRY_VERIFY_WITH_TIMEOUT(connections() == before + 2, 60000);
            // F11 while it runs starts no second one.
            QTest::keyClick(&window, Qt::Key_F11);
            QCOMPARE(window.screenProcess->processId(), pid);
            QCOMPARE(window.screenProcess->state(), QProcess::Running);
            QCOMPARE(connections(), before + 2);
        }
        // Destroying the window stops the screen program and closes the statistics' connection.
        QVERIFY(::kill(pid_t(pid), 0) != 0);
        QTRY_COMPARE(connections(), 0);

        // A folder without the program: the menu is disabled.
        QVERIFY(QFile::rename(screen, screen + ".away"));
        {
            MainWindow without;
            QVERIFY(!without.menuScreen->menuAction()->isEnabled());
        }
        QVERIFY(QFile::rename(screen + ".away", screen));
    }

    // Closing the main window never waits for another workstation: while another session holds the orders'
    // table, a search leaves the list's first page and the figures dock's sums waiting on it on their own
    // sessions; deleting the window then returns at once, each reader stopping its own statement, and the
    // other session keeps its lock and its connection until it lets go itself.
    void closingWhileItsReadsWaitOnAHeldTable()
    {
        QVERIFY(exec("DELETE FROM `order`"));
        QVERIFY(exec("INSERT INTO `order` (`code`, `customer`, `order_date`) VALUES ('HELD-1', '张三', CURDATE())"));
        const auto noOrders = qScopeGuard([] { exec("DELETE FROM `order`"); });
        auto window = std::make_unique<MainWindow>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_VERIFY(!window->statisticPanel->isComputing());
        // The search dock reads its lookup lists when it opens: it opens before the table is held.
        window->actionFind->trigger();
        OrderFilter* search = window->orderView->filterPanel();
        QVERIFY(search && search->isVisible());
        QVERIFY(statementsWaitingForALock().isEmpty());

        LockHolder other;
        QVERIFY(other.hold("LOCK TABLES `order` WRITE", -1, false));
        QVERIFY(other.holding());
        QTest::keyClicks(search->leKeywords, "HELD");
        QTest::keyClick(search->leKeywords, Qt::Key_Return);
        // The list's first page and the dock's orders, each on its reader's session, wait for the table.
        QMap<qlonglong, QString> waiting;
        const auto bothWait = [&] {
            waiting = statementsWaitingForALock();
            int pages = 0;
            for (const QString& statement : std::as_const(waiting))
                pages += statement.contains("LIMIT", Qt::CaseInsensitive) ? 1 : 0;
            return pages >= 1 && waiting.size() >= 2;
        };
        QVERIFY2(
            QTest::qWaitFor(bothWait, 60000), qPrintable(QStringList(waiting.values()).join(QLatin1String(" | "))));
        QVERIFY(window->statisticPanel->isComputing());
        QVERIFY(window->orderView->orderModel()->isReadingRows());

        window.reset();
        QVERIFY2(other.holding(), "the window waited for the other session to let go of its table");
        QVERIFY(sessionAlive(other.session()));
        // The readers' statements are gone from the server, not left waiting behind the window.
        QTRY_COMPARE(runningStatements(waiting.keys()), QList<qlonglong>());
        QVERIFY(statementsWaitingForALock().isEmpty());
        QVERIFY(other.holding());
        other.finish();
    }

    void backupAndRestoreFromTheMenu()
    {
        QVERIFY(testDbConfig().save());
        QVERIFY(exec("INSERT INTO `customer` (`name`) VALUES ('备份客户')"));
        QVERIFY(exec("INSERT INTO `order` (`code`, `customer`, `order_date`) VALUES ('BK-1', '备份客户', CURDATE())"));
        QTemporaryDir dir;
        const QString file = dir.filePath("2011-03-04-09-05.bkz");
        MainWindow window;
        QVERIFY(TestSupport::waitForList(window.orderView->model()));
        QCOMPARE(window.orderView->model()->rowCount(), 1);

        answerFileDialog(file);
        DialogAnswer::press("确定", 60000);
        window.aBackup->trigger();
        QVERIFY(DialogAnswer::lastText().contains("备份成功"));
        QVERIFY(QFileInfo(file).size() > 0);

        // The mistake: the order deleted, and the list shows it gone.
        QVERIFY(exec("DELETE FROM `customer` WHERE `name` = '备份客户'"));
        QVERIFY(exec("DELETE FROM `order` WHERE `code` = 'BK-1'"));
        window.refreshAction->trigger();
        QVERIFY(TestSupport::waitForList(window.orderView->model()));
        QCOMPARE(window.orderView->model()->rowCount(), 0);

        // Declining the question restores nothing.
        answerFileDialog(file);
        DialogAnswer::press("否(N)");
        window.aRecover->trigger();
        QSqlQuery count;
        QVERIFY(count.exec("SELECT COUNT(*) FROM `customer` WHERE `name` = '备份客户'") && count.next());
        QCOMPARE(count.value(0).toInt(), 0);

        restoreFrom(window, file);
        QVERIFY(DialogAnswer::lastText().contains("还原成功"));
        QVERIFY(count.exec("SELECT COUNT(*) FROM `customer` WHERE `name` = '备份客户'") && count.next());
        QCOMPARE(count.value(0).toInt(), 1);
        // The list shows the restored order without being asked.
        QVERIFY(TestSupport::waitForList(window.orderView->model()));
        QCOMPARE(window.orderView->model()->rowCount(), 1);
        QCOMPARE(window.orderView->model()->index(0, 1).data().toString(), QString("BK-1"));

        // A file that is no backup is reported as a failure.
        const QString junk = dir.filePath("junk.bkz");
        QVERIFY(writeFile(junk, "this is not SQL;\n"));
        restoreFrom(window, junk);
        QVERIFY(DialogAnswer::lastText().contains("还原失败"));
    }

    // While a restore replaces the data, no other window takes input: what it saved would be lost or
    // mixed into the restored data.
    void restoreBlocksEveryWindow()
    {
        QVERIFY(testDbConfig().save());
        QTemporaryDir dir;
        const QString file = dir.filePath("blocked.bkz");
        MainWindow window;
        answerFileDialog(file);
        DialogAnswer::press("确定", 60000);
        window.aBackup->trigger();
        QVERIFY(DialogAnswer::lastText().contains("备份成功"));

        QPushButton other("保存");
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QSignalSpy clicked(&other, &QPushButton::clicked);
        bool probed = false;
        QTimer probe;
        connect(&probe, &QTimer::timeout, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal->objectName() != "progressJob")
                return;
            probe.stop();
            probed = true;
            QTest::mouseClick(other.windowHandle(), Qt::LeftButton, {}, other.rect().center());
        });
        probe.start(0);
        restoreFrom(window, file);
        QVERIFY(DialogAnswer::lastText().contains("还原成功"));
        QVERIFY(probed);
        QCOMPARE(clicked.count(), 0);
        QTest::mouseClick(other.windowHandle(), Qt::LeftButton, {}, other.rect().center());
        QCOMPARE(clicked.count(), 1);
    }

    // 取消 in the restore's progress dialog ends the load while the window answers: the data stays as it was
    // and nothing of the load is left on the server.
    void cancelledRestoreChangesNothing()
    {
        QVERIFY(testDbConfig().save());
        // Rows enough that the load takes a while.
        QVERIFY(exec("INSERT INTO `customer` (`name`, `note`) SELECT CONCAT('批量', seq), REPEAT('备注', 60) FROM "
                     "seq_1_to_150000"));
        QTemporaryDir dir;
        const QString file = dir.filePath("cancel.bkz");
        MainWindow window;
        answerFileDialog(file);
        DialogAnswer::press("确定", 120000);
        window.aBackup->trigger();
        QVERIFY(DialogAnswer::lastText().contains("备份成功"));
        // What the backup holds and the live data no longer does.
        QVERIFY(exec("DELETE FROM `customer` WHERE `name` = '批量7'"));
        const int before = TestSupport::rowCount("customer");

        bool pressed = false;
        QTimer probe;
        connect(&probe, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog->objectName() != "progressJob")
                return;
            QPushButton* cancel = dialog->findChild<QPushButton*>();
            // Pressed as soon as the dialog shows: a race against the load's speed would make the test
            // depend on the machine. The stop at every point of the load is the connection's own test.
            if (!pressed && cancel && cancel->text() == "取消") {
                pressed = true;
                QTest::mouseClick(cancel, Qt::LeftButton);
                // The dialog stays, its 取消 spent, until the load has ended.
                QVERIFY(dialog->isVisible());
                QVERIFY(!cancel->isEnabled());
            }
        });
        probe.start(0);
        restoreFrom(window, file);
        QCOMPARE(DialogAnswer::lastText(), QString("还原已取消，数据库保持原样。"));
        probe.stop();
        QVERIFY(pressed);
        QCOMPARE(TestSupport::rowCount("customer"), before);
        QSqlQuery q;
        QVERIFY(q.exec("SELECT COUNT(*) FROM `customer` WHERE `name` = '批量7'") && q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        const QString database = TestDb::database();
        QVERIFY(q.exec(QString("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME IN ('%1_restore', "
                               "'%1_previous')")
                           .arg(database))
            && q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        QVERIFY(
            q.exec(QString("SELECT COUNT(*) FROM mysql.user WHERE User = 'quarn_load_%1'").arg(database)) && q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        // The window goes on: a restore after it works.
        restoreFrom(window, file);
        QVERIFY(DialogAnswer::lastText().contains("还原成功"));
        QVERIFY(q.exec("SELECT COUNT(*) FROM `customer` WHERE `name` = '批量7'") && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
    }

    void failedBackupIsReported()
    {
        DbConfig config = testDbConfig();
        config.dbpwd = TestDb::password() + "-wrong";
        QVERIFY(config.save());
        QTemporaryDir dir;
        const QString file = dir.filePath("refused.bkz");
        MainWindow window;

        answerFileDialog(file);
        DialogAnswer::press("确定", 60000);
        window.aBackup->trigger();
        QVERIFY(DialogAnswer::lastText().contains("备份失败"));
        QVERIFY(!QFile::exists(file));

        const QString dump = dir.filePath("dump.bkz");
        QVERIFY(writeFile(dump, "SELECT 1;\n"));
        restoreFrom(window, dump);
        QVERIFY(DialogAnswer::lastText().contains("还原失败"));

        config.dbpwd = TestDb::password();
        QVERIFY(config.save());
    }

    void cancelledFileDialogsDoNothing()
    {
        MainWindow window;
        const QDir before(programDir());
        const QStringList files = before.entryList(QDir::Files);
        answerFileDialog(QString());
        window.aBackup->trigger();
        answerFileDialog(QString());
        window.aRecover->trigger();
        QCOMPARE(QDir(programDir()).entryList(QDir::Files), files);
        QVERIFY(!QApplication::activeModalWidget());
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
