#include "mainwindow.h"

#include "aboutdlg.h"
#include "assistant.h"
#include "customerdlg.h"
#include "customermodelfax.h"
#include "customerpanel.h"
#include "dbconnection.h"
#include "dbupgrade.h"
#include "designdlg.h"
#include "faxmessagebox.h"
#include "faxthread.h"
#include "faxwindow.h"
#include "globalparam.h"
#include "inventoryform.h"
#include "inventorysetting.h"
#include "inventorywindow.h"
#include "leaveagreed.h"
#include "localsetting.h"
#include "manufacturerform.h"
#include "manufacturermodel.h"
#include "orderentrysave.h"
#include "orderform.h"
#include "orderitemmodel.h"
#include "orderitemmodelservice.h"
#include "orderitempanel.h"
#include "orderitempicpanel.h"
#include "orderitemrow.h"
#include "orderitemservice.h"
#include "ordermodel.h"
#include "orderprintroad.h"
#include "orderview.h"
#include "outitempanel.h"
#include "paramlistmodel.h"
#include "paramlistpanel.h"
#include "paydlg.h"
#include "printlogcolorsetdlg.h"
#include "programdir.h"
#include "progressjob.h"
#include "reportmodel.h"
#include "reportwindow.h"
#include "saleitemmodel.h"
#include "salewindow.h"
#include "serverstuffdlg.h"
#include "stapay.h"
#include "statisticpanel.h"
#include "statisticwindow.h"
#include "stepitempanel.h"
#include "systemparam.h"
#include "systemparamdlg.h"
#include "userdlg.h"
#include "userform.h"
#include "usermodel.h"
#include "workerdlg.h"
#include "workstationsession.h"
#include "xinfodlg.h"
#include "xquestiondlg.h"
#include "xsplashscreen.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDateTime>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QToolBar>

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    installReportTableCreator(&ReportModel::createTable);
    // Only the server's own workstation may alter tables: elsewhere an old database stays old until
    // the program starts there.
    if (!upgradeDatabaseIfOld())
        XInfoDlg::information(nullptr, tr("数据库错误"),
            tr("数据库需要升级到本程序的版本，但没有升级成功。请先在数据库服务器所在的电脑上启动本程序，"
               "它会升级数据库；然后再在这台电脑上登录。"));
    // Order entries this run starts are marked with it; what runs that ended in the middle of an
    // order entry left behind goes, and its stock with it.
    WorkstationSession::hold();
    // The firm's precisions before any list or dock shows a figure.
    reloadGlobalParameters();
    QString abandoned;
    // The sales' first: the order entry's clean-up drops the marks of the ended runs.
    if (!SaleItemModel::removeAbandoned(&abandoned))
        qWarning("unsaved sale lines of ended runs not removed: %s", qPrintable(abandoned));
    if (!OrderEntrySave::removeAbandoned(&abandoned))
        qWarning("unsaved lines of ended runs not removed: %s", qPrintable(abandoned));

    splash = new XSplashScreen;
    splash->show();
    splash->setProgress(10, tr("正在初始化界面"));

    setupUi(this);
    // The phone book comes before the fax status button, whose thread files faxes under its names.
    faxPhoneBook = new CustomerModelFax(this);
    PhoneBookModel::setDefaultModel(faxPhoneBook);
    FaxHandOver::setButtonFactory([](QWidget* parent) { return new FaxMessageBox(parent); });
    createFaxButton();

    splash->setProgress(20, tr("正在加载订单数据"));
    static OrderItemModelService entryLines;
    OrderItemService::install(&entryLines);
    OrderView::Hooks hooks = OrderView::hooks();
    hooks.runOrderForm = [](QWidget* parent, int orderId, const QDate& date, const QString& lockNotice) {
        OrderForm form(parent);
        if (orderId >= 0)
            form.loadOrder(orderId);
        else if (date.isValid())
            form.setOrderDate(date);
        if (!lockNotice.isEmpty())
            form.lockWithNotice(lockNotice);
        form.exec();
    };
    hooks.createPrinting = [](OrderView* list) -> OrderPrinting* { return new OrderPrintRoad(list); };
    ReportWizard::setFactory(
        [](const QString& connectionName, QWidget* parent) { return new ReportWindow(connectionName, parent); });
    OrderView::setHooks(hooks);
    OrderItemView::setColorDialog(
        [](QWidget* parent) { return PrintLogColorSetDlg(parent).exec() == QDialog::Accepted; });
    orderView = new OrderView(this);
    orderView->setObjectName(QStringLiteral("orderView"));
    PayDlg::attachTo(orderView);
    setCentralWidget(orderView);

    splash->setProgress(30, tr("加载信息面板"));
    createDocks();

    splash->setProgress(55, tr("初始化工具栏..."));
    createToolBars();

    splash->setProgress(70, tr("初始化统计模块..."));

    splash->setProgress(80, tr("初始化操作界面..."));
    createConnections();

    splash->setProgress(88, tr("加载界面布局..."));
    restoreLayout();

    splash->setProgress(100, tr("初始化完毕"));

    today();
    actionEdit->setVisible(false);
    setTitle();
    actionUpgrade->setVisible(false);
    actionReport->setVisible(false);
    createTrayIcon();
    applyPrivileges();
}

MainWindow::~MainWindow()
{
    // The fax device thread ends before the phone book it reads goes.
    FaxThread::shutdown();
    if (PhoneBookModel::defaultModel() == faxPhoneBook)
        PhoneBookModel::setDefaultModel(nullptr);
    delete splash;
    if (screenProcess) {
        screenProcess->kill();
        screenProcess->waitForFinished(3000);
        delete screenProcess;
    }
}

void MainWindow::createFaxButton()
{
    faxButton = new FaxMessageBox(this);
    faxButton->setObjectName(QStringLiteral("faxMessageBox"));
    statusBar()->addPermanentWidget(faxButton, 1);
    connect(faxButton, &QPushButton::clicked, this, &MainWindow::showFax);
}

void MainWindow::showFax()
{
    if (!faxWindow)
        faxWindow = new FaxWindow(this);
    faxWindow->show();
    faxWindow->activateWindow();
    faxWindow->setFocus();
}

void MainWindow::createDocks()
{
    splash->setProgress(31, tr("初始化简要统计"));
    statisticPanel = new StatisticPanel(this);
    addDockWidget(Qt::RightDockWidgetArea, statisticPanel);

    splash->setProgress(35, tr("初始化客户信息面板..."));
    customerPanel = new CustomerPanel(this);
    addDockWidget(Qt::RightDockWidgetArea, customerPanel);
    tabifyDockWidget(statisticPanel, customerPanel);

    splash->setProgress(40, tr("初始化产品信息面板..."));
    orderItemPanel = new OrderItemPanel(this);
    addDockWidget(Qt::BottomDockWidgetArea, orderItemPanel);

    splash->setProgress(45, tr("初始化加工进度信息面板..."));
    stepItemPanel = new StepItemPanel(this);
    addDockWidget(Qt::BottomDockWidgetArea, stepItemPanel);

    splash->setProgress(50, tr("初始化货运登记面板..."));
    deliveryPanel = new DeliveryPanel(this);
    addDockWidget(Qt::RightDockWidgetArea, deliveryPanel);
    tabifyDockWidget(customerPanel, deliveryPanel);
    // Hidden, the dock is not told of the order selected: shown again (from the view menu or its tab)
    // it takes the current order, or it would save under the one it showed before.
    connect(deliveryPanel, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible && deliveryPanel->orderId() != orderView->currentId())
            deliveryPanel->setOrder(orderView->currentId());
    });

    splash->setProgress(55, tr("初始化材料列表信息..."));
    outItemPanel = new OutItemPanel(this);
    addDockWidget(Qt::BottomDockWidgetArea, outItemPanel);
    tabifyDockWidget(stepItemPanel, outItemPanel);
    outItemPanel->hide();

    splash->setProgress(60, tr("初始化图片显示模块..."));
    orderItemPicPanel = new OrderItemPicPanel(this);
    addDockWidget(Qt::RightDockWidgetArea, orderItemPicPanel);
    tabifyDockWidget(deliveryPanel, orderItemPicPanel);

    for (QDockWidget* dock : { static_cast<QDockWidget*>(statisticPanel), static_cast<QDockWidget*>(customerPanel),
             static_cast<QDockWidget*>(orderItemPanel), static_cast<QDockWidget*>(deliveryPanel),
             static_cast<QDockWidget*>(stepItemPanel), static_cast<QDockWidget*>(outItemPanel),
             static_cast<QDockWidget*>(orderItemPicPanel) })
        menuView->addAction(dock->toggleViewAction());

    LocalSetting::restorePos(customerPanel);
    LocalSetting::restoreSize(customerPanel);
}

void MainWindow::createToolBars()
{
    // Named, so that the window's saved layout can tell them apart.
    QToolBar* manage = addToolBar(tr("管理"));
    manage->setObjectName(QStringLiteral("manageToolBar"));
    manage->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    manage->addAction(actionPrint);
    manage->addAction(actionCustomer);
    manage->addAction(actionDesign);
    manage->addSeparator();
    manage->addAction(actionInventory);
    manage->addAction(actionStatistic);

    QToolBar* navigation = addToolBar(tr("订单导航"));
    navigation->setObjectName(QStringLiteral("navigationToolBar"));
    dateEdit = new QDateEdit(QDate::currentDate());
    dateEdit->setCalendarPopup(true);
    refreshAction = new QAction(QIcon(QStringLiteral(":/image/reload.png")), tr("刷新(&R)"), this);
    navigation->addAction(actionPrev);
    navigation->addWidget(dateEdit);
    navigation->addAction(actionNext);
    navigation->addAction(actionToday);
    navigation->addAction(refreshAction);

    QToolBar* orders = addToolBar(tr("订单操作"));
    orders->setObjectName(QStringLiteral("ordersToolBar"));
    orders->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    orders->addAction(actionAdd);
    orders->addAction(actionDel);
    orders->addAction(actionEdit);
    orders->addAction(actionFind);

    QToolBar* sales = addToolBar(tr("型材销售"));
    sales->setObjectName(QStringLiteral("salesToolBar"));
    sales->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    sales->addAction(actionSale);
}

void MainWindow::createTrayIcon()
{
    trayShowAction = new QAction(tr("显示(&S)"), this);
    connect(trayShowAction, &QAction::triggered, this, [this]() {
        showMaximized();
        activateWindow();
    });
    trayQuitAction = new QAction(tr("退出(&X)"), this);
    connect(trayQuitAction, &QAction::triggered, this, &QWidget::close);
    trayMenu = new QMenu(this);
    trayMenu->addAction(trayShowAction);
    trayMenu->addAction(trayQuitAction);
    trayMenu->addSeparator();
    trayIcon = new QSystemTrayIcon(QIcon(QStringLiteral(":/image/app_icon.png")), this);
    trayIcon->setContextMenu(trayMenu);
}

void MainWindow::createConnections()
{
    connect(actionPrev, &QAction::triggered, this, &MainWindow::prevDay);
    connect(actionNext, &QAction::triggered, this, &MainWindow::nextDay);
    connect(actionToday, &QAction::triggered, this, &MainWindow::today);
    connect(actionCustomer, &QAction::triggered, this, &MainWindow::manageCustomer);
    connect(actionDesign, &QAction::triggered, this, &MainWindow::mangageDesign);
    connect(actionUser, &QAction::triggered, this, &MainWindow::manageUser);
    connect(actionSystem, &QAction::triggered, this, &MainWindow::systemConfig);
    connect(actionCompany, &QAction::triggered, this, &MainWindow::company);
    connect(actionUndoLayout, &QAction::triggered, this, &MainWindow::undoLayout);
    connect(actionAbout, &QAction::triggered, this, &MainWindow::about);
    connect(actionManual, &QAction::triggered, this, &MainWindow::manual);
    connect(aBackup, &QAction::triggered, this, &MainWindow::backup);
    connect(aRecover, &QAction::triggered, this, &MainWindow::recover);
    connect(actionServer, &QAction::triggered, this, &MainWindow::serverStuff);
    connect(actionWorker, &QAction::triggered, this, &MainWindow::manageWorker);
    connect(actionStepDefine, &QAction::triggered, stepItemPanel, &StepItemPanel::stepDefine);
    connect(actionMakeLog, &QAction::triggered, this, &MainWindow::showMakeLogDlg);
    connect(menuScreen, &QMenu::aboutToShow, this, &MainWindow::showScreen);
    connect(actionPay, &QAction::triggered, this, &MainWindow::payStuff);
    connect(actionStatistic, &QAction::triggered, this, &MainWindow::showStatisticWindow);
    actionServer->setVisible(false);

    connect(actionAdd, &QAction::triggered, orderView, &OrderView::add);
    connect(actionEdit, &QAction::triggered, orderView, &OrderView::edit);
    connect(actionDel, &QAction::triggered, orderView, &OrderView::del);
    connect(actionFind, &QAction::triggered, orderView, &OrderView::showFilterPanel);
    connect(actionPrint, &QAction::triggered, orderView, &OrderView::report);
    connect(orderItemPanel->view, &OrderItemView::needPrint, orderView, &OrderView::printByOrderItems);
    // The list reads its rows again, then the docks show the current order again.
    connect(refreshAction, &QAction::triggered, orderView, &OrderView::refresh);
    connect(refreshAction, &QAction::triggered, this, &MainWindow::refresh);
    connect(actionUpgrade, &QAction::triggered, this, &MainWindow::upgrade);
    connect(dateEdit, &QDateEdit::dateChanged, orderView, &OrderView::filterByDate);
    connect(orderView, &OrderView::orderSelected, this, &MainWindow::showOrderDetail);
    connect(orderView, &OrderView::needRefreshOrderItem, this, &MainWindow::refresh);
    connect(orderView, &OrderView::needStatistic, this, &MainWindow::showStatisticInfo);
    connect(orderView, &XTableView::filterDone, this, &MainWindow::showStatisticInfo);
    connect(orderItemPanel, &OrderItemPanel::itemSelected, stepItemPanel, &StepItemPanel::populate);
    connect(orderItemPanel, &OrderItemPanel::itemSelected, outItemPanel, &OutItemPanel::populate);
    // A step started, finished or unfinished changes the order's progress shown in the list.
    connect(stepItemPanel, &StepItemPanel::stepFinished, orderView, &OrderView::refresh);
    connect(stepItemPanel, &StepItemPanel::stepsChanged, orderView, &OrderView::refresh);
    connect(orderItemPicPanel, &OrderItemPicPanel::itemPicFocusedOn, orderItemPanel, &OrderItemPanel::selectOrderItem);
    connect(orderItemPicPanel, &OrderItemPicPanel::itemPicSelected, orderItemPanel, &OrderItemPanel::editOrderItem);
    connect(orderView, &OrderView::printLogChanged, orderItemPanel->view, &OrderItemView::refresh);
    connect(orderView, &OrderView::sShowFaxWindow, this, &MainWindow::showFax);
    // The list selects nothing until its first filter: the orders of the date shown.
    orderView->filterByDate(dateEdit->date());

    connect(actionInventory, &QAction::triggered, this, &MainWindow::manageInventory);
    connect(actionSale, &QAction::triggered, this, &MainWindow::manageSale);
    connect(actionInventoryParam, &QAction::triggered, this, &MainWindow::inventorySetting);
    // The item editor keeps its category and manufacturer lists in the lookup list editor.
    InventoryForm::listEditor = [](QWidget* parent, InventoryForm::ListKind list) {
        ParamListPanel panel(parent);
        const bool categories = list == InventoryForm::Categories;
        if (categories)
            panel.useCategory();
        else
            panel.useManufacturer();
        panel.exec();
        return categories ? ParamListModel::categoryList() : ParamListModel::manufacturerList();
    };

    connect(actionExcel, &QAction::triggered, orderView, &XTableView::toExcel);
    menuScreen->menuAction()->setEnabled(QFileInfo(screenProgram()).isExecutable());
}

void MainWindow::applyPrivileges()
{
    struct Grant {
        const char* name;
        QList<QObject*> targets;
    };
    const QList<Grant> grants {
        { "工具栏->添加订单", { actionAdd } },
        { "工具栏->删除订单", { actionDel } },
        { "工具栏->搜索订单", { actionFind } },
        { "工具栏->型材销售", { actionSale } },
        { "工具栏->浏览订单", { actionPrev, actionNext, actionToday, dateEdit } },
        { "管理->客户", { actionCustomer } },
        { "管理->公式", { actionDesign } },
        { "管理->统计", { actionStatistic } },
        { "管理->用户", { actionUser } },
        { "管理->仓库", { actionInventory } },
        { "管理->工作分配", { actionMakeLog } },
        { "管理->员工", { actionWorker } },
        { "系统->系统参数", { actionSystem } },
        { "系统->公司信息", { actionCompany } },
        { "系统->加工环节定义", { actionStepDefine } },
        { "系统->库存参数设置", { actionInventoryParam } },
        { "文件->还原", { aRecover } },
        { "文件->备份", { aBackup } },
        { "文件->打印", { actionPrint } },
        { "文件->导出Excel", { actionExcel } },
    };
    UserModel* user = UserModel::currentUser();
    for (const Grant& grant : grants) {
        const bool allowed = user->hasPrivilege(QString::fromUtf8(grant.name));
        for (QObject* target : grant.targets) {
            if (auto* action = qobject_cast<QAction*>(target))
                action->setEnabled(allowed);
            else if (auto* widget = qobject_cast<QWidget*>(target))
                widget->setEnabled(allowed);
        }
    }
}

void MainWindow::setTitle()
{
    setWindowTitle(
        SystemParam::appTitle() + QStringLiteral(" (") + ManufacturerModel::getCurrentName() + QLatin1Char(')'));
}

QString MainWindow::layoutPath()
{
    return programDir() + QStringLiteral("/layout.dll");
}

void MainWindow::saveLayout()
{
    if (layoutReset)
        return;
    QFile file(layoutPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QMessageBox::warning(
            this, tr("Error"), tr("Failed to open %1\n%2").arg(file.fileName(), file.errorString()), QMessageBox::Ok);
        return;
    }
    const QByteArray geometry = saveGeometry();
    const QByteArray state = saveState(0);
    // The first byte holds the length of the geometry block, so the block can't pass 255 bytes.
    const bool written = geometry.size() <= 255 && file.putChar(char(uchar(geometry.size())))
        && file.write(geometry) == geometry.size() && file.write(state) == state.size();
    if (!written)
        QMessageBox::warning(
            this, tr("Error"), tr("Error writing to %1\n%2").arg(file.fileName(), file.errorString()), QMessageBox::Ok);
}

void MainWindow::restoreLayout()
{
    QFile file(layoutPath());
    if (!file.open(QIODevice::ReadOnly))
        return;
    char size = 0;
    if (!file.getChar(&size))
        return;
    const int n = uchar(size);
    const QByteArray geometry = file.read(n);
    if (geometry.size() < n)
        return;
    const QByteArray state = file.readAll();
    if (state.isEmpty())
        return;
    if (!restoreGeometry(geometry))
        return;
    restoreState(state, 0);
}

void MainWindow::undoLayout()
{
    QFile::remove(layoutPath());
    layoutReset = true;
    XQuestionDlg question(tr("还原默认界面成功,是否从新启动应用程序?"));
    if (question.ask())
        close();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Asked once the close is done, then closed again on a yes: a question's own loop inside the close's
    // delivery lets what got it go while the close still goes on.
    if (!leaveAgreed) {
        event->ignore();
        XQuestionDlg::askLater(this, tr("确定要退出吗?"), [this](bool yes) {
            if (!yes)
                return;
            leaveOnceAgreed(this, leaveAgreed, [this] { close(); });
        });
        return;
    }
    saveLayout();
    event->accept();
    // The toolkit quits only when no window without a parent is left up, and only once a dialog's own loop
    // has ended. The program ends here instead, leaving every event loop; the main window's destructor then
    // stops the fax device and the screen program, and the login dialog the database server.
    if (endsProgram)
        QCoreApplication::exit(0);
}

void MainWindow::showEvent(QShowEvent* event)
{
    splash->hide();
    QMainWindow::showEvent(event);
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F11)
        showScreen();
    else
        QMainWindow::keyPressEvent(event);
}

void MainWindow::showOrderDetail(int id, const QList<int>& ids)
{
    // A hidden dock keeps what it showed last. Each dock reads on its own thread: a table another session holds
    // never holds the window.
    if (customerPanel->isVisible())
        customerPanel->showCustomerOfOrder(id);
    if (orderItemPanel->isVisible())
        orderItemPanel->showOrders(id, ids);
    if (deliveryPanel->isVisible())
        deliveryPanel->setOrder(id);
    if (orderItemPicPanel->isVisible())
        orderItemPicPanel->loadOrder(id);
}

void MainWindow::manageWorker()
{
    WorkerDlg dlg(this);
    dlg.exec();
}

void MainWindow::showMakeLogDlg()
{
    stepItemPanel->showMakeLogDlg();
}

void MainWindow::refresh()
{
    showOrderDetail(orderView->currentId(), orderView->getSelectedIds());
}

void MainWindow::showStatisticInfo()
{
    // The ids of every order listed are read by the dock with its sums, off the window's thread: under a
    // keyword over years of orders their reading is a scan as long as the list's own.
    statisticPanel->setOrdersListedBy(orderView->allIdsStatement());
}

void MainWindow::upgrade() { }

void MainWindow::showStatisticWindow()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!statisticWindow) {
        statisticWindow = new StatisticWindow(this);
        // Steps changed in its batch work assignment show in the step dock and the orders' progress.
        connect(statisticWindow, &StatisticWindow::stepsChanged, stepItemPanel, &StepItemPanel::stepsChangedElsewhere);
    }
    statisticWindow->showMaximized();
    statisticWindow->activateWindow();
    QApplication::restoreOverrideCursor();
}

void MainWindow::payStuff()
{
    auto* panel = new StaPay(this);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->show();
}

void MainWindow::today()
{
    dateEdit->setDate(QDate::currentDate());
}

void MainWindow::prevDay()
{
    dateEdit->setDate(dateEdit->date().addDays(-1));
}

void MainWindow::nextDay()
{
    dateEdit->setDate(dateEdit->date().addDays(1));
}

void MainWindow::mangageDesign()
{
    DesignDlg dlg(this);
    dlg.exec();
}

void MainWindow::manageCustomer()
{
    CustomerDlg dlg(this);
    dlg.exec();
}

void MainWindow::manageInventory()
{
    if (!inventoryWindow) {
        inventoryWindow = new InventoryWindow(this);
        connect(inventoryWindow, &InventoryWindow::needShowSaleWindow, this, &MainWindow::manageSale);
    }
    inventoryWindow->showMaximized();
    inventoryWindow->activateWindow();
}

void MainWindow::manageSale()
{
    if (!saleWindow) {
        saleWindow = new SaleWindow(this);
        connect(saleWindow, &SaleWindow::needShowInventory, this, &MainWindow::manageInventory);
    }
    saleWindow->showMaximized();
    saleWindow->activateWindow();
}

void MainWindow::inventorySetting()
{
    InventorySetting setting(this);
    setting.exec();
}

void MainWindow::systemConfig()
{
    SystemParamDlg dlg(this);
    dlg.exec();
}

void MainWindow::about()
{
    AboutDlg dlg(this);
    dlg.exec();
}

void MainWindow::serverStuff()
{
    ServerStuffDlg dlg(this);
    dlg.exec();
}

void MainWindow::manual()
{
    Assistant::instance()->showPage(QStringLiteral("index.html"));
}

void MainWindow::company()
{
    ManufacturerForm form(this);
    if (form.exec() == QDialog::Accepted)
        setTitle();
}

void MainWindow::manageUser()
{
    UserModel* user = UserModel::currentUser();
    if (user->hasPrivilege(QStringLiteral("用户管理"))) {
        UserDlg dlg(this);
        dlg.exec();
    } else {
        UserForm form(this);
        form.setPasswordMode(user->id);
        form.exec();
    }
}

void MainWindow::backup()
{
    const QString defaultName
        = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-hh-mm")) + QStringLiteral(".bkz");
    const QString file = QFileDialog::getSaveFileName(
        this, tr("数据文件"), defaultName, tr("数据文件 (*.bkz)"), nullptr, QFileDialog::DontUseNativeDialog);
    if (file.isEmpty())
        return;
    DbConnection connection;
    const bool ok = runWithProgress(
        this, tr("正在备份数据..."), [&](const ProgressReport& report) { return connection.backup(file, report); });
    XInfoDlg::information(
        this, tr("提示"), ok ? tr("备份成功") : tr("备份失败") + QLatin1Char('\n') + connection.errorText());
}

void MainWindow::recover()
{
    const QString file = QFileDialog::getOpenFileName(
        this, tr("选择还原点"), QStringLiteral("."), tr("数据文件 (*.bkz)"), nullptr, QFileDialog::DontUseNativeDialog);
    if (file.isEmpty())
        return;
    // A restore replaces everything entered since the backup.
    XQuestionDlg question(
        tr("还原将用备份文件中的数据替换当前的全部数据，备份之后录入的数据将会丢失。确定要还原吗?"), this);
    if (!question.ask())
        return;
    DbConnection connection;
    // Nothing may be entered in another window while the data is replaced: it would be lost or mixed in.
    // 取消 ends the load; the data stays as it was.
    const bool ok = runWithProgress(
        this, tr("正在还原数据..."), [&](const ProgressReport& report) { return connection.recover(file, report); },
        Qt::ApplicationModal, [&connection] { connection.cancelRecover(); });
    // Every row may have changed: the list and its docks read them again, as the refresh button does.
    if (ok)
        refreshAction->trigger();
    // A cancel is the user's choice, not a failure: its text says so and that nothing changed.
    // A cancel that came once the data was replaced did not stop anything: said, not ignored.
    const QString restored = connection.recoverCancelTooLate()
        ? tr("还原成功") + QLatin1Char('\n') + tr("取消来得太晚：数据已经换成了备份中的数据，还原没有取消。")
        : tr("还原成功");
    // A restore whose swap the server never answered has not failed either: its text says what the data will be.
    XInfoDlg::information(this, tr("提示"),
        ok ? restored
            : connection.recoverCancelled() || connection.recoverOutcomeUnknown()
            ? connection.errorText()
            : tr("还原失败") + QLatin1Char('\n') + connection.errorText());
}

QString MainWindow::screenProgram()
{
    return programDir() + QStringLiteral("/quarnScreen");
}

void MainWindow::showScreen()
{
    if (!screenProcess)
        screenProcess = new QProcess(this);
    // One screen program per window: a start is refused while the last one runs.
    if (screenProcess->state() != QProcess::NotRunning)
        return;
    screenProcess->start(screenProgram(), QStringList(), QIODevice::ReadWrite);
}
