/*
 * Ties the sales list, the dock of sale lines, the date bar and two print windows together by
 * signals. A changed date refilters the list, a click on a sale filters the dock by it, and a
 * refreshed list refreshes the dock. The search panel and both print windows are made at first use
 * and then kept, so their pointers are tested before use. print() chooses between the print
 * windows, and the sSwitch signal of each leads to the other.
 */
#include "salewindow.h"

#include "localsetting.h"
#include "manufacturermodel.h"
#include "printforms.h"
#include "printwizard.h"
#include "reportwizard.h"
#include "saleitempanel.h"
#include "salemodel.h"
#include "salesearchpanel.h"
#include "saleview.h"
#include "usermodel.h"
#include "xinfodlg.h"

#include <QApplication>
#include <QDateEdit>
#include <QToolBar>

SaleWindow::SaleWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setupUi(this);
    // The print console reads the sales it prints through the sale records.
    PrintForms::setSaleReader(&SaleModel::printSheet);
    view = new SaleView(this);
    delete centeralWidget;
    setCentralWidget(view);
    itemDock = new SaleItemPanel(this);
    addDockWidget(Qt::BottomDockWidgetArea, itemDock);

    auto* navigation = new QToolBar(tr("导航"), this);
    navigation->setObjectName(QStringLiteral("toolBarNavigation"));
    date = new QDateEdit(QDate::currentDate(), navigation);
    date->setCalendarPopup(true);
    navigation->addAction(actionPrev);
    navigation->addWidget(date);
    navigation->addAction(actionNext);
    navigation->addAction(actionToday);
    insertToolBar(toolBarExt, navigation);

    connect(actionAdd, &QAction::triggered, view, &SaleView::add);
    connect(actionDel, &QAction::triggered, view, &SaleView::del);
    connect(actionEdit, &QAction::triggered, view, &SaleView::edit);
    connect(actionPrev, &QAction::triggered, this, &SaleWindow::toPrev);
    connect(actionNext, &QAction::triggered, this, &SaleWindow::toNext);
    connect(actionToday, &QAction::triggered, this, &SaleWindow::toToday);
    connect(date, &QDateEdit::dateChanged, view, &SaleView::filterByDate);
    connect(actionSearch, &QAction::triggered, this, &SaleWindow::showSearchPanel);
    connect(actionInventory, &QAction::triggered, this, &SaleWindow::needShowInventory);
    connect(view, &SaleView::saleSelected, itemDock->view, &SaleItemView::filterBySaleId);
    connect(actionPrint, &QAction::triggered, this, &SaleWindow::print);
    connect(view, &SaleView::needPrint, this, &SaleWindow::print);
    connect(view, &QTableView::doubleClicked, view, &SaleView::edit);
    connect(view, &SaleView::refreshed, itemDock->view, &SaleItemView::refresh);
    connect(actionClose, &QAction::triggered, this, &QWidget::hide);

    // The date field already held today when dateChanged was connected, so no signal loads the
    // first list; it has to be asked for here.
    view->filterByDate(QDate::currentDate());
    actionAnalyse->setEnabled(false);
}

SaleWindow::~SaleWindow()
{
    // The console is a child of this window and children are deleted after this body, so it can
    // still be read here. The stored position and size are restored when the next console is made.
    if (console) {
        LocalSetting::savePos(console);
        LocalSetting::saveSize(console);
    }
}

void SaleWindow::toPrev()
{
    // Only the field is set; its dateChanged signal refilters the list. From 1 March this steps to
    // the last day of February.
    date->setDate(date->date().addDays(-1));
}

void SaleWindow::toNext()
{
    date->setDate(date->date().addDays(1));
}

void SaleWindow::toToday()
{
    date->setDate(QDate::currentDate());
}

void SaleWindow::showSearchPanel()
{
    if (!search) {
        search = new SaleSearchPanel(this);
        connect(search, &SaleSearchPanel::needSearch, view, &SaleView::filterByKeyword);
    }
    search->show();
}

void SaleWindow::showPrintWizard()
{
    // One print window at a time, whichever road chose it: also when the report system was switched meanwhile.
    if (reports)
        reports->hide();
    // Override cursors stack, so this one needs the matching restore at the end; it covers the
    // slow first construction too.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!console) {
        console = new PrintWizard(this);
        LocalSetting::restorePos(console);
        LocalSetting::restoreSize(console);
        connect(console, &PrintWizard::sSwitch, this, &SaleWindow::toReportWizard);
        console->pbSwitch->setEnabled(ReportWizard::available());
    }
    console->show();
    QApplication::restoreOverrideCursor();
}

// The conditions run left to right: makeReports() must succeed before reports is dereferenced, and
// no report window is built while the setting is off.
void SaleWindow::print()
{
    // The report templates when the user chose them and they can be shown here, else the console: also when
    // no template is made for sales (a database from before the sale template shipped).
    if (LocalSetting::value(QStringLiteral("report_system")).toBool() && ReportWizard::available() && makeReports()
        && reports->offersTemplates()) {
        report2();
        return;
    }
    // Comes before the selection is read: it makes sure console exists for the calls below, and
    // the console is open even when nothing is selected.
    showPrintWizard();
    const QList<int> ids = view->selectedIds();
    if (ids.isEmpty()) {
        XInfoDlg::information(this, tr("打印"), tr("请选择需要打印的销售订单"));
        return;
    }
    console->setSaleIds(ids);
    console->showReport();
}

void SaleWindow::report2()
{
    report2(QList<int>());
}

// Makes the report window once, so sSwitch is connected once however often this is called. When
// create() gives null it returns false, and the next call tries again.
bool SaleWindow::makeReports()
{
    if (reports)
        return true;
    reports = ReportWizard::create(QStringLiteral("quarn"), this);
    if (!reports)
        return false;
    connect(reports, &ReportWizard::sSwitch, this, &SaleWindow::toPrintWizard);
    // The order templates would print the sales' ids as orders.
    reports->setSubject(QStringLiteral("sale"));
    LocalSetting::addPrintName(ReportWizard::reportNames());
    return true;
}

void SaleWindow::report2(const QList<int>& pdtIds)
{
    if (!makeReports())
        return;
    const QList<int> ids = view->selectedIds();
    if (ids.isEmpty()) {
        XInfoDlg::information(this, tr("提示"), tr("请选择要打印的行"));
        return;
    }
    // The window is reused, so the parameters of the previous print go first. With sales 12 and 15
    // selected, ids holds both and orderId is "12"; first() is valid because an empty selection
    // returned above.
    reports->clearParameters();
    reports->addParameter(QStringLiteral("changjia"), ManufacturerModel::getCurrentName());
    reports->addParameter(QStringLiteral("ids"), ids);
    reports->addParameter(QStringLiteral("orderId"), QString::number(ids.first()));
    reports->addParameter(QStringLiteral("yonghu"), UserModel::currentUser()->username);
    reports->addParameter(QStringLiteral("pdtIds"), pdtIds);
    if (console)
        console->hide();
    reports->raise();
    reports->show();
    reports->setFocus(Qt::OtherFocusReason);
    reports->renderReport();
}

void SaleWindow::toReportWizard()
{
    if (console)
        console->hide();
    report2();
}

void SaleWindow::toPrintWizard()
{
    if (reports)
        reports->hide();
    // Makes the console if there is none yet, so the call after it can use the pointer untested.
    showPrintWizard();
    console->showReport();
}
