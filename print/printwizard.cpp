/*
 * Runs the print console: a list of orders, a button for each form, the page view, and the ways
 * out by printer, preview and fax. Choosing a form sets reportType and has render fill its
 * template into view; each way out then takes its PDF from that view, with the paper pageLayoutFor
 * gives the form. After a successful print or an accepted fax, recordPrints stores it for the
 * orders in forms and the counters are read again. setOrderIds clears the chosen order lines, so
 * setOrderItemIds has to follow it.
 */
#include "printwizard.h"

#include "appstyle.h"
#include "customermodel.h"
#include "faxhandover.h"
#include "localsetting.h"
#include "manufacturerform.h"
#include "orderitemmodel.h"
#include "ordermodel.h"
#include "orderprintlog.h"
#include "pageformatedit.h"
#include "pdfpreviewdlg.h"
#include "printedpages.h"
#include "printspool.h"
#include "recordsql.h"
#include "systemparam.h"
#include "xinfodlg.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QHash>
#include <QPageRanges>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSplitter>
#include <QSqlQuery>

PrintWizard::PrintWizard(QWidget* parent)
    : QMainWindow(parent)
{
    setupUi(this);
    reportType = PrintForms::DeliveryForm;
    // The factor has just been read from the settings, so it is not stored back.
    applyZoom(SystemParam::getPrintZoomFactor(), false);
    twOrders->setSelectionBehavior(QAbstractItemView::SelectRows);
    twOrders->setSelectionMode(QAbstractItemView::SingleSelection);

    formButtons = new QButtonGroup(this);
    // The position gives the button its id, counted from 1, so rbDeliveryForm gets 2. showReport
    // takes that id as reportType and printName finds the button by it, so this order has to agree
    // with the PrintForms values.
    const QList<QRadioButton*> buttons { rbPlannerForm, rbDeliveryForm, rbWorkTag, rbWorkForm, rbOrderConfirmForm,
        rbMoneyCheckForm, rbDeliverGoods, rbMail, rbProductTag, rbGlass, rbSale };
    for (int i = 0; i < buttons.size(); ++i)
        formButtons->addButton(buttons.at(i), i + 1);

    // The fax module's status button takes the place of the form's plain one.
    fax = FaxHandOver::createButton(faxMessageBox->parentWidget());
    if (fax) {
        QPushButton* button = fax->button();
        button->setObjectName(QStringLiteral("faxMessageBox"));
        // replaceWidget hands back the old button's layout item, which is the caller's to delete;
        // the old button itself goes separately. faxMessageBox then points to the new button, so
        // the connect below works with either.
        delete faxMessageBox->parentWidget()->layout()->replaceWidget(faxMessageBox, button);
        delete faxMessageBox;
        faxMessageBox = button;
    }
    // sendFax uses fax without testing it, so this button must stay disabled as long as there is
    // none; setFaxHandOver keeps the same rule.
    pbFax->setEnabled(fax != nullptr);

    connect(formButtons, &QButtonGroup::idClicked, this, qOverload<int>(&PrintWizard::showReport));
    connect(tbZoomIn, &QToolButton::clicked, this, &PrintWizard::zoomIn);
    connect(tbZoomOut, &QToolButton::clicked, this, &PrintWizard::zoomOut);
    connect(tbZoomReset, &QToolButton::clicked, this, &PrintWizard::zoomReset);
    connect(pbManufacturerSetting, &QPushButton::clicked, this, &PrintWizard::manufacturerSetting);
    connect(pbPrint, &QPushButton::clicked, this, &PrintWizard::printByPrinter);
    connect(pbPrintPreview, &QPushButton::clicked, this, &PrintWizard::printPreview);
    connect(pbPageSetup, &QPushButton::clicked, this, &PrintWizard::pageSetup);
    connect(pbPrintDirect, &QPushButton::clicked, this, &PrintWizard::printDirect);
    connect(twOrders, &QTreeWidget::clicked, this, &PrintWizard::updateCurrentOrderId);
    connect(pbFormatEdit, &QPushButton::clicked, this, &PrintWizard::pageFormtEdit);
    connect(pbClose, &QPushButton::clicked, this, &QWidget::close);
    connect(pbSwitch, &QPushButton::clicked, this, &PrintWizard::sSwitch);
    connect(pbFax, &QPushButton::clicked, this, &PrintWizard::sendFax);
    connect(faxMessageBox, &QPushButton::clicked, this, &PrintWizard::sShowFaxWindow);
    connect(pbExcel, &QPushButton::clicked, view, &VelReportView::toExcel);

    currentOrderId = -1;
    refreshPrintCounters();
    tbZoomReset->setEnabled(false);
    pbPageSetup->hide();
    auto* splitter = new QSplitter(Qt::Vertical, dockWidgetContents);
    splitter->addWidget(gbOrderStack);
    splitter->addWidget(gbPrintFroms);
    dockWidgetContents->layout()->addWidget(splitter);
    rbMail->hide();
    lMail->hide();
    QStringList names;
    // isHidden is true only for a widget hidden explicitly, so it works before the window is
    // shown. The order of steps matters: rbMail is hidden above and left out of the names, while
    // rbSale is hidden only afterwards.
    for (QAbstractButton* b : formButtons->buttons())
        if (!b->isHidden())
            names << b->text();
    LocalSetting::addPrintName(names);
    // The sale form is offered only to the sales window's own console (setSaleIds).
    rbSale->hide();
    lSale->hide();
    if (QStyle* xp = ownedStyle(QStringLiteral("Fusion"), this))
        setStyle(xp);
}

PrintWizard::~PrintWizard() = default;

void PrintWizard::setFaxHandOver(FaxHandOver* handOver)
{
    fax = handOver;
    pbFax->setEnabled(fax != nullptr);
}

void PrintWizard::setOrderIds(const QList<int>& ids)
{
    forms.orderIds = ids;
    fillOrderQueue();
    // Lines picked for the former orders must not limit the new ones. An empty list stands for
    // every line of the orders, see markItemsPrinted.
    forms.orderItemIds.clear();
    // The counts and the fax number belong to the orders shown, not to an order of an earlier run.
    currentOrderId = -1;
    refreshPrintCounters();
}

void PrintWizard::setOrderItemIds(const QList<int>& ids)
{
    forms.orderItemIds = ids;
}

void PrintWizard::setSaleIds(const QList<int>& ids)
{
    forms.saleIds = ids;
    for (QAbstractButton* b : formButtons->buttons())
        b->setEnabled(b == rbSale);
    rbSale->show();
    lSale->show();
    // Checking a button from code does not emit idClicked, so reportType is set by hand and the
    // page appears only with a later showReport.
    rbSale->setChecked(true);
    reportType = PrintForms::Sale;
}

void PrintWizard::fillOrderQueue()
{
    twOrders->clear();
    twOrders->setHeaderLabels({ tr("客户"), tr("id") });
    // The customers of all orders in one statement, however many orders the list handed over.
    QHash<int, QString> customers;
    const QVariantList ids = RecordSql::distinctIds(forms.orderIds);
    // Standard SQL has no empty `IN ()`, so without ids the query is left out.
    if (!ids.isEmpty())
        RecordSql::forEachRow(QStringLiteral("SELECT `id`, `customer` FROM `order` WHERE `id` IN (%1)")
                                  .arg(RecordSql::marks(int(ids.size()))),
            ids, [&](const QSqlQuery& q) { customers.insert(q.value(0).toInt(), q.value(1).toString()); });
    // Goes by the list handed over, not by the query's rows, to keep its order. An order without a
    // row or a customer name is missing from the tree but stays in forms.orderIds.
    for (int id : forms.orderIds) {
        const QString customer = customers.value(id);
        if (customer.isEmpty())
            continue;
        twOrders->addTopLevelItem(new QTreeWidgetItem({ customer, QString::number(id) }));
    }
}

void PrintWizard::refreshPrintCounters()
{
    showPrintCounts();
}

void PrintWizard::showPrintCounts()
{
    // -1 means that no order was picked in the tree yet; the first one then stands in for it.
    if (currentOrderId < 0 && !forms.orderIds.isEmpty())
        currentOrderId = forms.orderIds.first();
    const OrderPrintLog log(OrderPrintLog::getIdByOrderId(currentOrderId));
    lPlannerForm->setText(QString::number(log.planner_form));
    lDeliveryForm->setText(QString::number(log.delivery_form));
    lWorkTag->setText(QString::number(log.work_tag));
    lWorkForm->setText(QString::number(log.work_form));
    lOrderConfirmForm->setText(QString::number(log.order_confirm_form));
    lMoneyCheckForm->setText(QString::number(log.money_check_form));
}

void PrintWizard::updateCurrentOrderId()
{
    QTreeWidgetItem* item = twOrders->currentItem();
    if (!item)
        return;
    if (item->childCount() > 0)
        item = item->child(0);
    // Column 1 holds the order's id as text, as fillOrderQueue put it there.
    currentOrderId = item->text(1).toInt();
    refreshPrintCounters();
}

void PrintWizard::showReport()
{
    showReport(formButtons->checkedId());
}

void PrintWizard::showReport(int type)
{
    reportType = type;
    render();
}

void PrintWizard::render()
{
    const QString name = templateFileName();
    QString html;
    if (!PrintForms::readDesign(name, html)) {
        XInfoDlg::information(this, tr("error"), tr("Load reprot template file failed. ") + name);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    fillTemplate(html);
    const bool shown = view->showPage(html, PrintForms::designDir());
    // Restored before any message box opens, or the user would face the box with a wait cursor.
    QApplication::restoreOverrideCursor();
    if (!shown)
        XInfoDlg::information(this, tr("error"), tr("无法显示打印页面"));
    // What went wrong while filling does not hold back the page; it is reported once the page has
    // been tried.
    for (const QString& error : forms.errors())
        XInfoDlg::information(this, tr("error"), error);
}

QString PrintWizard::printName() const
{
    QAbstractButton* b = formButtons->button(reportType);
    return b ? b->text() : QString();
}

QPageLayout PrintWizard::pageLayoutFor(const QPageLayout& base) const
{
    // Only what the form demands is changed; the rest of base stays. No case sets portrait, so a
    // landscape chosen in the print dialog holds for the other forms too.
    QPageLayout layout = base;
    switch (reportType) {
    case PrintForms::PlannerForm:
    case PrintForms::OrderConfirmForm:
    case PrintForms::MoneyCheckForm:
    case PrintForms::Glass:
        layout.setOrientation(QPageLayout::Landscape);
        break;
    case PrintForms::WorkForm:
        if (SystemParam::isWorkFormAddup())
            layout.setOrientation(QPageLayout::Landscape);
        break;
    case PrintForms::WorkTag:
        // The labels are laid out for the whole sheet: A4, from the paper's corner.
        layout.setPageSize(QPageSize(QPageSize::A4));
        // Full page mode has to come before the margins: in standard mode zero margins below the
        // printer's minimum would be refused.
        layout.setMode(QPageLayout::FullPageMode);
        layout.setMargins(QMarginsF());
        break;
    default:
        break;
    }
    return layout;
}

void PrintWizard::setupPrinter(QPrinter* printer) const
{
    const QPageLayout layout = pageLayoutFor(printer->pageLayout());
    printer->setPageLayout(layout);
    printer->setFullPage(layout.mode() == QPageLayout::FullPageMode);
}

QPageLayout PrintWizard::printerLayout() const
{
    // The margins are left 5, top 5, right 10 and bottom 0 millimetres. printPreview uses the same
    // values, and both have to change together for the preview to break its pages as the print
    // does by default.
    return QPageLayout(
        QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 5, 10, 0), QPageLayout::Millimeter);
}

bool PrintWizard::print(QPrinter* printer)
{
    // Has to come first, because the PDF is made for the page layout this leaves on the printer.
    setupPrinter(printer);
    // A PDF file holds every page; the spooler prints only the pages the dialog chose, and the lines marked are
    // those that the very PDF it prints carries on them.
    const bool somePages = !PrintSpool::printsToFile(*printer) && printer->printRange() == QPrinter::PageRange
        && !printer->pageRanges().isEmpty();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QByteArray pdf = somePages ? view->mappedPdf(printer->pageLayout(), QLatin1String(OrderModel::lineAttribute))
                                     : view->pdf(printer->pageLayout());
    QString error;
    bool ok = !pdf.isEmpty();
    if (!ok) {
        error = tr("无法生成打印页面");
    } else {
        // The queue shows the job by this name rather than by the temporary file's.
        printer->setDocName(jobTitle());
        ok = PrintSpool::printPdf(printer, pdf, &error);
    }
    QApplication::restoreOverrideCursor();
    // A failed print ends here and counts nothing.
    if (!ok) {
        XInfoDlg::information(this, tr("打印"), tr("打印失败: %1").arg(error));
        return false;
    }
    if (somePages) {
        const QStringList texts = PrintedPages::pageTexts(pdf);
        const QList<int> pages = PrintedPages::pagesOf(printer->pageRanges(), int(texts.size()));
        // Tells which evidence counts: when markedIds sets it, the line ids found on the pages;
        // otherwise the order codes in their text, with the lines of forms.orderItemIds.
        bool byLine = false;
        const QList<int> lines = PrintedPages::markedIds(PrintedPages::links(pdf), pages, &byLine);
        QList<int> orders = ordersOnPages(texts, pages);
        // A line printed counts its order as printed, whether or not the order's code stands on those pages (a
        // line's rows go on below its header on the next page).
        if (byLine) {
            QList<int> withLines;
            for (int order : std::as_const(forms.orderIds)) {
                bool printed = orders.contains(order);
                for (int line : OrderItemModel::getIdsByOrderId(order))
                    printed = printed || lines.contains(line);
                if (printed && !withLines.contains(order))
                    withLines << order;
            }
            orders = withLines;
        }
        // With byLine set, an empty list of lines means that none was printed rather than that all
        // were.
        recordPrints(orders, byLine ? lines : forms.orderItemIds, reportType, printName(), byLine);
        refreshPrintCounters();
    } else {
        recordPrinted(forms.orderIds);
    }
    return true;
}

QList<int> PrintWizard::ordersOnPages(const QStringList& pageTexts, const QList<int>& pages) const
{
    QList<QPair<int, QString>> codes;
    const QVariantList ids = RecordSql::distinctIds(forms.orderIds);
    if (!ids.isEmpty())
        RecordSql::forEachRow(QStringLiteral("SELECT `id`, `code` FROM `order` WHERE `id` IN (%1)")
                                  .arg(RecordSql::marks(int(ids.size()))),
            ids, [&](const QSqlQuery& q) {
                codes.append({ q.value(0).toInt(), q.value(1).toString() });
            });
    // Goes by the codes in the pages' text, so an order continued on a page without its code can
    // be missing here; print makes up for that with the marked lines.
    const QList<int> found = PrintedPages::orders(pageTexts, codes, pages);
    // In the order the console was given them.
    QList<int> printed;
    for (int id : forms.orderIds)
        if (found.contains(id))
            printed << id;
    return printed;
}

QString PrintWizard::jobTitle() const
{
    const QString name = printName();
    // A sale is described by forms.saleIds, not by orders, so its title is the form's name alone.
    if (reportType == PrintForms::Sale)
        return name;
    const QVariantList ids = RecordSql::distinctIds(forms.orderIds);
    if (ids.isEmpty())
        return name;
    QHash<int, QString> codes;
    RecordSql::forEachRow(
        QStringLiteral("SELECT `id`, `code` FROM `order` WHERE `id` IN (%1)").arg(RecordSql::marks(int(ids.size()))),
        ids, [&](const QSqlQuery& q) { codes.insert(q.value(0).toInt(), q.value(1).toString()); });
    QString first;
    // Takes the first order, in the list's order, that has a code; without one the title is the
    // form's name.
    for (int id : forms.orderIds) {
        first = codes.value(id);
        if (!first.isEmpty())
            break;
    }
    if (first.isEmpty())
        return name;
    if (codes.size() == 1)
        return name + QLatin1Char(' ') + first;
    // With codes A1 and A2 the name is followed by "A1 等2个订单". The number counts different orders
    // found, not list entries. Both arguments go into one arg call, so that a code containing `%2`
    // is not replaced in turn.
    return name + QLatin1Char(' ') + tr("%1 等%2个订单").arg(first, QString::number(codes.size()));
}

void PrintWizard::recordPrinted(const QList<int>& orderIds)
{
    recordPrints(orderIds, forms.orderItemIds, reportType, printName());
    refreshPrintCounters();
}

bool PrintWizard::recordPrints(
    const QList<int>& orderIds, const QList<int>& orderItemIds, int type, const QString& name, bool onlyTheseLines)
{
    // The sale form has no print counter.
    if (type == PrintForms::Sale)
        return true;
    if (storePrint(orderIds, orderItemIds, type, name, onlyTheseLines))
        return true;
    // The box has no parent because a fax may be accepted after its console is gone. The pages are
    // out by now, so print still reports success.
    XInfoDlg::information(nullptr, tr("打印"), tr("已打印，但未能记录打印次数"));
    return false;
}

bool PrintWizard::storePrint(
    const QList<int>& orderIds, const QList<int>& orderItemIds, int type, const QString& name, bool onlyTheseLines)
{
    // The function captures the parameters by reference, so it may only run before recordPrints
    // returns.
    return OrderPrintLog::recordPrints(
        orderIds, type, [&] { return markItemsPrinted(orderIds, orderItemIds, name, onlyTheseLines); });
}

bool PrintWizard::markItemsPrinted(
    const QList<int>& orderIds, const QList<int>& orderItemIds, const QString& name, bool onlyTheseLines)
{
    if (onlyTheseLines && orderItemIds.isEmpty())
        return true;
    QList<int> items;
    // Distinct ids keep the lines of an order handed over twice from being listed twice.
    for (const QVariant& order : RecordSql::distinctIds(orderIds))
        for (int item : OrderItemModel::getIdsByOrderId(order.toInt()))
            if (orderItemIds.isEmpty() || orderItemIds.contains(item))
                items << item;
    return OrderItemModel::recordPrintName(items, name);
}

void PrintWizard::printByPrinter()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The printer only carries the settings and the dialog's choices; the pages come as a PDF from
    // view and are not painted on it.
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setPageLayout(printerLayout());
    QPrintDialog dialog(&printer, this);
    QApplication::restoreOverrideCursor();
    dialog.setWindowTitle(tr("Print Report"));
    if (dialog.exec() == QDialog::Accepted)
        print(&printer);
}

void PrintWizard::printDirect()
{
    if (QPrinterInfo::defaultPrinter().isNull()) {
        XInfoDlg::information(this, tr("打印"), tr("打印失败: %1").arg(tr("没有默认打印机")));
        return;
    }
    // Without a dialog the range stays at all pages, so print takes the whole document and records
    // every order in forms.
    QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::ScreenResolution);
    printer.setPageLayout(printerLayout());
    print(&printer);
}

void PrintWizard::printPreview()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QByteArray pdf = view->pdf(pageLayoutFor(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 5, 10, 0), QPageLayout::Millimeter)));
    QApplication::restoreOverrideCursor();
    if (pdf.isEmpty()) {
        XInfoDlg::information(this, tr("打印预览"), tr("无法生成打印页面"));
        return;
    }
    // Looking at the pages counts nothing; printing from the preview counts like any print.
    PdfPreviewDlg dialog(pdf, this);
    // This goes through the print dialog and makes a new PDF from view for the paper chosen there,
    // rather than sending the bytes previewed.
    connect(&dialog, &PdfPreviewDlg::printRequested, this, &PrintWizard::printByPrinter);
    dialog.setWindowState(Qt::WindowMaximized);
    dialog.exec();
}

void PrintWizard::sendFax()
{
    QString faxNumber, customer;
    // Without a current order both strings stay empty, and the fax goes on without a number filled
    // in.
    if (currentOrderId > 0)
        CustomerModel::getNameAndFaxByOrderId(faxNumber, customer, currentOrderId);
    // The fax counts as a print once the fax module has taken it, with the orders and the form of this moment;
    // a fax cancelled at its send box counts nothing.
    QPointer<PrintWizard> console(this);
    // Portrait is only the starting point: pageLayoutFor turns forms such as PlannerForm to
    // landscape.
    const QPageLayout portrait
        = pageLayoutFor(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    // The first function needs the console alive, as it reads view. The second may run after the
    // console is gone: it works on copies, and the QPointer guards the refresh.
    fax->sendPdf(
        this, faxNumber, [this, portrait] { return view->pdf(portrait); },
        [console, orders = forms.orderIds, items = forms.orderItemIds, type = reportType, name = printName()] {
            recordPrints(orders, items, type, name);
            if (console)
                console->refreshPrintCounters();
        });
}

void PrintWizard::pageSetup()
{
    QPrinter printer(QPrinter::HighResolution);
    QPageSetupDialog dialog(&printer, nullptr);
    dialog.exec();
}

// Rounding to tenths keeps repeated steps from drifting: 0.7 + 0.1 is slightly under 0.8 in
// binary, and becomes 0.8 again. A factor of 0.05 or less counts as not set and gives 1.0.
void PrintWizard::applyZoom(double factor, bool store)
{
    // The zoom scales the printed page: it never reaches zero or below.
    zoomFactor = factor > 0.05 ? qRound(factor * 10) / 10.0 : 1.0;
    if (zoomFactor <= 0)
        zoomFactor = 0.1;
    view->setPrintZoom(zoomFactor);
    if (store)
        SystemParam::setPrintZoomFactor(zoomFactor);
}

void PrintWizard::zoomIn()
{
    applyZoom(zoomFactor + 0.1, true);
}

void PrintWizard::zoomOut()
{
    // At 0.1 the next step would be 0, which applyZoom turns into 1.0, so the page would jump to
    // full size instead of staying small.
    if (zoomFactor - 0.1 < 0.05)
        return;
    applyZoom(zoomFactor - 0.1, true);
}

void PrintWizard::zoomReset()
{
    // Half size is for this view only: the stored factor stays, and a newly built console starts
    // with that.
    applyZoom(0.5, false);
}

void PrintWizard::manufacturerSetting()
{
    auto* form = new ManufacturerForm(this);
    // show() returns at once and no pointer is kept, so the form has to delete itself when closed.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    showReport();
}

void PrintWizard::pageFormtEdit()
{
    // Made once and shown again later. Connecting inside this block keeps a change from rendering
    // the page once more for every time the editor was opened.
    if (!formatEditor) {
        formatEditor = new PageFormatEdit(this);
        connect(formatEditor, &PageFormatEdit::needReRender, this, qOverload<>(&PrintWizard::showReport));
    }
    formatEditor->show();
}

void PrintWizard::closeEvent(QCloseEvent* event)
{
    // Closing only hides the console, so its orders, form and page outlast it, and whoever listens
    // to the signal decides what comes next. This is why setOrderIds has to reset what belongs to
    // the run before.
    event->ignore();
    hide();
    emit printWindowClosed();
}
