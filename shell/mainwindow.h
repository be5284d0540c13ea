#pragma once

#include "customerpanel.h"
#include "deliverypanel.h"
#include "orderitempanel.h"
#include "orderitempicpanel.h"
#include "orderview.h"
#include "outitempanel.h"
#include "ui_mainwindow.h"

#include <QList>
#include <QMainWindow>

class FaxMessageBox;
class FaxWindow;
class InventoryWindow;
class PhoneBookModel;
class SaleWindow;
class QDateEdit;
class QDockWidget;
class QMenu;
class QProcess;
class QSystemTrayIcon;
class StatisticPanel;
class StatisticWindow;
class StepItemPanel;
class XSplashScreen;

// The one main window of the program: the order list in the middle, the docks around it, the tool
// bars and menus, the saved layout and the privileges of the logged-in user.
class MainWindow : public QMainWindow, public Ui::MainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Applies the layout file when it holds a usable layout.
    void restoreLayout();
    // Writes the layout file unless the default layout was asked for in this run.
    void saveLayout();
    // The layout file "layout.dll" of the program folder.
    static QString layoutPath();
    // Whether a confirmed close ends the program's event loop, whatever other windows are open or hidden and
    // whatever dialog runs its own loop. The program's start-up sets it; a window made by a test need not.
    void setEndsProgram(bool on) { endsProgram = on; }

    OrderView* orderView = nullptr;
    QDateEdit* dateEdit = nullptr;
    StatisticPanel* statisticPanel = nullptr;
    CustomerPanel* customerPanel = nullptr;
    OrderItemPanel* orderItemPanel = nullptr;
    StepItemPanel* stepItemPanel = nullptr;
    DeliveryPanel* deliveryPanel = nullptr;
    OutItemPanel* outItemPanel = nullptr;
    OrderItemPicPanel* orderItemPicPanel = nullptr;
    InventoryWindow* inventoryWindow = nullptr;
    // Created on the first request, then kept and shown again as it was.
    StatisticWindow* statisticWindow = nullptr;
    FaxMessageBox* faxButton = nullptr;
    FaxWindow* faxWindow = nullptr;
    PhoneBookModel* faxPhoneBook = nullptr;
    SaleWindow* saleWindow = nullptr;
    XSplashScreen* splash = nullptr;
    QAction* refreshAction = nullptr;
    QProcess* screenProcess = nullptr;
    // Built with the window but not shown: the desktops the program runs on need no tray entry.
    QSystemTrayIcon* trayIcon = nullptr;
    QMenu* trayMenu = nullptr;
    QAction* trayShowAction = nullptr;
    QAction* trayQuitAction = nullptr;
    bool layoutReset = false;
    bool endsProgram = false;
    // The user said yes to leaving: the close asked again now goes through.
    bool leaveAgreed = false;

public slots:
    void today();
    void prevDay();
    void nextDay();
    void manageCustomer();
    // The warehouse window, made on first use and kept.
    void manageInventory();
    // The sales window, made on first use and kept.
    void manageSale();
    void inventorySetting();
    // The design catalogue as the design manager, modal.
    void mangageDesign();
    void systemConfig();
    void about();
    void manual();
    void company();
    void manageUser();
    void backup();
    void recover();
    void showScreen();
    void undoLayout();
    void serverStuff();
    // The worker list, modal.
    void manageWorker();
    // The batch work assignment window of the step dock.
    void showMakeLogDlg();
    // The customer, line and picture docks follow the order selected in the list while they are visible.
    void showOrderDetail(int id, const QList<int>& ids);
    // Shows the current order's details again.
    void refresh();
    // The brief statistics of every order the list shows.
    void showStatisticInfo();
    // Opens the fax window (made on first use, kept until the main window goes).
    void showFax();
    // The upgrade launcher runs at start-up; its menu entry stays hidden and does nothing.
    void upgrade();
    // A new floating list of the payments of a period, deleted when it is closed.
    void payStuff();
    void showStatisticWindow();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void createDocks();
    void createToolBars();
    void createTrayIcon();
    void createConnections();
    // The fax status button in the status bar, permanent, stretched.
    void createFaxButton();
    void applyPrivileges();
    void setTitle();
    static QString screenProgram();
};
