/*
 * Runs the order list's printing through two windows and sees that one is hidden when the other is
 * opened. A report run starts in report2(), which queues the database reads as steps of a
 * SlicedJob that fill a shared Preparation. When the job finishes, prepared() either drops the
 * result or moves it into the report window and its two item models. m_preparing names the one run
 * that counts, and the wait cursor is set once for it, however often a newer request replaces it.
 * The lines of the last run handed over are kept so that a print can be recorded on them
 * afterwards.
 */
#include "orderprintroad.h"

#include "customermodel.h"
#include "extcostmodel.h"
#include "htmlfill.h"
#include "localsetting.h"
#include "manufacturermodel.h"
#include "orderitemmodel.h"
#include "ordermodel.h"
#include "orderview.h"
#include "outitemlabelmodel.h"
#include "outitemmodel.h"
#include "printwizard.h"
#include "progressjob.h"
#include "reportwizard.h"
#include "slicedjob.h"
#include "usermodel.h"
#include "xinfodlg.h"

#include <QApplication>
#include <QProgressDialog>
#include <QStandardItemModel>

OrderPrintRoad::OrderPrintRoad(OrderView* list)
    : QObject(list)
    , m_list(list)
{
}

OrderPrintRoad::~OrderPrintRoad()
{
    // A run still reading goes with the road (its job is a child), and with it its wait cursor.
    if (m_preparing)
        QApplication::restoreOverrideCursor();
    // The pointer is null when the window has already been destroyed, so its place is saved only
    // while it exists.
    if (m_printWizard) {
        LocalSetting::savePos(m_printWizard);
        LocalSetting::saveSize(m_printWizard);
    }
}

bool OrderPrintRoad::hasReportRoad() const
{
    return ReportWizard::available();
}

// False means that no order was selected; the console is on screen by then all the same, only
// without new order ids.
bool OrderPrintRoad::openPrintWizard()
{
    // One print window at a time, whichever road chose it: also when the report system was switched meanwhile.
    if (m_reportWizard)
        m_reportWizard->hide();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!m_printWizard) {
        m_printWizard = new PrintWizard(m_list);
        LocalSetting::restorePos(m_printWizard);
        LocalSetting::restoreSize(m_printWizard);
        connect(m_printWizard, &PrintWizard::printWindowClosed, m_list, &OrderView::printLogChanged);
        connect(m_printWizard, &PrintWizard::sSwitch, m_list, &OrderView::toReportWizard);
        connect(m_printWizard, &PrintWizard::sShowFaxWindow, m_list, &OrderView::sShowFaxWindow);
        m_printWizard->pbSwitch->setEnabled(ReportWizard::available());
    }
    m_printWizard->show();
    // Restored before the selection is checked, so that the message does not appear under a wait
    // cursor.
    QApplication::restoreOverrideCursor();
    const QList<int> ids = m_list->getSelectedIds();
    if (ids.isEmpty()) {
        XInfoDlg::information(m_list, tr("打印"), tr("请选择需要打印的订单"));
        return false;
    }
    m_printWizard->setOrderIds(ids);
    return true;
}

void OrderPrintRoad::setOrderItemIds(const QList<int>& itemIds)
{
    if (m_printWizard)
        m_printWizard->setOrderItemIds(itemIds);
}

void OrderPrintRoad::toPrintWizard()
{
    if (m_reportWizard)
        m_reportWizard->hide();
    // This call has to end in openPrintWizard() of this object, because m_printWizard is used
    // right after it.
    m_list->openPrintWizard();
    m_printWizard->showReport();
}

void OrderPrintRoad::toReportWizard()
{
    if (m_printWizard)
        m_printWizard->hide();
    // An empty list asks for all lines of the selected orders.
    report2({});
}

// What the order statements of one report run read, handed to the report window at their end.
struct OrderPrintRoad::Preparation {
    QList<int> orderIds;
    QList<int> itemIds;
    QString fax;
    QList<std::pair<QString, QString>> parameters;
    // These rows belong to the run until prepared() appends them to the models.
    QList<QList<QStandardItem*>> itemRows;
    QList<QList<QStandardItem*>> extCostRows;
    QStringList refused;
    bool labelsFailed = false;

    // The job's steps and its finished handler share the run, so this happens when the last of
    // them is gone. After a normal end both lists have been emptied and nothing is deleted twice.
    ~Preparation()
    {
        // Rows of a run dropped before its end.
        for (const QList<QStandardItem*>& row : std::as_const(itemRows))
            qDeleteAll(row);
        for (const QList<QStandardItem*>& row : std::as_const(extCostRows))
            qDeleteAll(row);
    }
};

void OrderPrintRoad::showPrintReport()
{
    if (m_printWizard)
        m_printWizard->showReport();
}

// Sets up the report window on first use, then queues the reads for the selected orders and
// returns before they are done; preparationFinished() tells when a run has ended. Lines given by
// the caller are taken as they are.
void OrderPrintRoad::report2(const QList<int>& requestedItemIds)
{
    if (!m_reportWizard) {
        m_reportWizard = ReportWizard::create(QStringLiteral("quarn"), m_list);
        if (!m_reportWizard)
            return;
        LocalSetting::addPrintName(ReportWizard::reportNames());
        // fillItemModel() may have made the model earlier. The window is given each model object
        // once, so later runs clear and refill it instead of making a new one.
        if (!m_itemModel)
            m_itemModel = new QStandardItemModel(m_list);
        m_reportWizard->addItemModel(m_itemModel, QStringLiteral("allItemModel"));
        if (!m_extCostModel)
            m_extCostModel = new QStandardItemModel(m_list);
        m_reportWizard->addItemModel(m_extCostModel, QStringLiteral("fujiafeiyong"));
        connect(m_reportWizard, &ReportWizard::printed, m_list, &OrderView::recordPrintLog);
        connect(m_reportWizard, &ReportWizard::hided, m_list, &OrderView::needRefreshOrderItem);
        connect(m_reportWizard, &ReportWizard::sSwitch, m_list, &OrderView::toPrintWizard);
        connect(m_reportWizard, &ReportWizard::sShowFaxWindow, m_list, &OrderView::sShowFaxWindow);
    }
    const QList<int> orderIds = m_list->getSelectedIds();
    if (orderIds.isEmpty()) {
        XInfoDlg::information(m_list, tr("提示"), tr("请选择要打印的行"));
        return;
    }
    // A run still reading is dropped without a word: what shows is the last one asked for.
    if (m_preparing) {
        SlicedJob* dropped = m_preparing;
        // Cleared before cancel(), so that prepared() does not take the dropped job for the
        // current one, even if finished comes at once. The wait cursor and the progress dialog
        // stay for the new run, which is why only the other branch sets the cursor.
        m_preparing = nullptr;
        dropped->cancel();
    } else {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    auto run = std::make_shared<Preparation>();
    run->orderIds = orderIds;
    run->itemIds = requestedItemIds;
    auto* job = new SlicedJob(this);
    m_preparing = job;
    connect(job, &SlicedJob::finished, this, [this, job, run] { prepared(job, run); });

    job->add([run] {
        // The customer of the printed orders, not of a current row outside the selection.
        const QString customerName = OrderModel::getCustomerById(run->orderIds.first());
        // With several orders selected, the first one alone decides the customer, the address and
        // the fax number.
        const CustomerModel customer(customerName);
        run->fax = customer.fax;
        run->parameters = { { QStringLiteral("changjia"), ManufacturerModel::getCurrentName() },
            { QStringLiteral("orderId"), QString::number(run->orderIds.first()) },
            { QStringLiteral("yonghu"), UserModel::currentUser()->username }, { QStringLiteral("KeHu"), customerName },
            { QStringLiteral("DiZhi"), customer.address }, { QStringLiteral("DianHua"), customer.telephone },
            { QStringLiteral("ChuanZhen"), customer.fax }, { QStringLiteral("LianXiRen"), customer.linkman } };
    });
    // One step for each order keeps every slice short.
    if (run->itemIds.isEmpty())
        for (int orderId : orderIds)
            job->add([run, orderId] { run->itemIds += OrderItemModel::getIdsByOrderId(orderId); });
    // The lines are known once the steps before have run.
    job->add([this, job, run] {
        // Steps added here must run after this one. Two orders with three lines in all take 4
        // steps up to here (customer, two orders, this one) and 8 more: three lines, two extra
        // costs, three label renewals.
        for (int itemId : std::as_const(run->itemIds))
            job->add([this, run, itemId] {
                if (m_lineHook)
                    m_lineHook(itemId);
                run->itemRows << itemRow(itemId);
            });
        for (int orderId : std::as_const(run->orderIds))
            job->add([run, orderId] { run->extCostRows << extCostRow(orderId); });
        // The piece labels of each line renewed in a transaction of its own: one for all lines would hold
        // the thread as long as all of them take.
        for (int itemId : std::as_const(run->itemIds))
            job->add([run, itemId] {
                QStringList refused;
                // After one failure the remaining label steps do nothing, while refusals from the
                // lines before it stay collected.
                if (!run->labelsFailed && !OutItemLabelModel::replaceForOrderItems({ itemId }, &refused))
                    run->labelsFailed = true;
                run->refused += refused;
            });
    });
    // A dialog left from a dropped run is used again. Its handler looks up m_preparing when it is
    // pressed, so it stops the current run and not the one it was made for.
    if (!m_progress) {
        m_progress = ReportWizard::runningDialog(m_list);
        connect(m_progress, &QProgressDialog::canceled, this, [this] {
            if (m_preparing)
                m_preparing->cancel();
        });
    }
    job->start();
}

void OrderPrintRoad::prepared(SlicedJob* job, const std::shared_ptr<Preparation>& run)
{
    // The job is still emitting its signal here, so it must not be deleted directly.
    job->deleteLater();
    if (job != m_preparing)
        return;
    // Cleared before the dialog is ended: should that emit canceled, the handler finds nothing to
    // stop.
    m_preparing = nullptr;
    endProgressDialog(m_progress);
    m_progress = nullptr;
    QApplication::restoreOverrideCursor();
    // The report window and its models keep what they had; the rows read so far are deleted with
    // the run.
    if (job->stopped()) {
        XInfoDlg::information(m_list, tr("提示"), tr("报表已停止"));
        emit preparationFinished();
        return;
    }
    // Trouble with the labels is only reported, and the report is still shown. A failure hides the
    // list of refusals.
    if (run->labelsFailed)
        XInfoDlg::information(m_list, tr("打印"), tr("未能准备材料标签"));
    else if (!run->refused.isEmpty())
        XInfoDlg::information(m_list, tr("打印"), run->refused.join(QLatin1Char('\n')));
    // The window may have been destroyed while the steps were running.
    if (!m_reportWizard) {
        emit preparationFinished();
        return;
    }
    m_reportWizard->setFaxNumber(run->fax);
    m_reportWizard->clearParameters();
    for (const auto& [name, value] : std::as_const(run->parameters))
        m_reportWizard->addParameter(name, value);
    m_reportWizard->addParameter(QStringLiteral("ids"), run->orderIds);
    m_reportWizard->addParameter(QStringLiteral("pdtIds"), run->itemIds);
    m_itemModel->clear();
    for (const QList<QStandardItem*>& row : std::as_const(run->itemRows))
        m_itemModel->appendRow(row);
    // The model owns the appended items now. Without this clear, the destructor of the run would
    // delete them a second time.
    run->itemRows.clear();
    m_extCostModel->clear();
    for (const QList<QStandardItem*>& row : std::as_const(run->extCostRows))
        m_extCostModel->appendRow(row);
    run->extCostRows.clear();
    if (m_printWizard)
        m_printWizard->hide();
    m_reportWizard->raise();
    m_reportWizard->show();
    m_reportWizard->setFocus(Qt::OtherFocusReason);
    m_reportWizard->renderReport();
    // Set only for a run that was handed over, so a stopped one leaves the lines of the report
    // before it in place for recordPrintLog().
    m_lastItemIds = run->itemIds;
    emit preparationFinished();
}

// Builds 20 fixed columns, then one more for each out item from index 20 on, so rows differ in
// length. Reports find the cells by position, so a new column must not shift the others. The
// caller owns the items until a model takes them.
QList<QStandardItem*> OrderPrintRoad::itemRow(int itemId)
{
    OrderItemModel item(itemId);
    QString full, twoColumn, pictures;
    item.appendHtmlTables(full, twoColumn, pictures);
    auto text = [](const QString& t) { return new QStandardItem(t); };
    auto bytes = [](const QByteArray& data) {
        auto* cell = new QStandardItem;
        // The item's constructor takes only text, so picture bytes are set as data under the role
        // a view or report reads first.
        cell->setData(data, Qt::DisplayRole);
        return cell;
    };
    QList<QStandardItem*> row { text(item.name), text(item.code), text(item.color), text(item.spec),
        text(item.description), text(item.getProductSize()), bytes(item.getDesignPicture()), bytes(item.getPicData()),
        text(full), text(twoColumn), text(pictures), text(item.customer), text(item.order_code), text(item.back_reason),
        text(HtmlFill::money(item.price)), text(HtmlFill::plain(item.quantity)), text(HtmlFill::money(item.money)),
        text(QString()), text(QString()), text(QString()) };
    // A count of 5 with size M gives "M(5)", and without a size "5".
    for (const OutItemModel* r : item.outItems())
        row << text(r->size.isEmpty() ? QString::number(r->count)
                                      : QStringLiteral("%1(%2)").arg(r->size, QString::number(r->count)));
    return row;
}

QList<QStandardItem*> OrderPrintRoad::extCostRow(int orderId)
{
    return { new QStandardItem(OrderModel::getCodeById(orderId)),
        new QStandardItem(HtmlFill::money(ExtCostModel::getMoneyByOrder(orderId))),
        new QStandardItem(ExtCostModel::getReasonsText(orderId)) };
}

// Refills the same model object the report window was given, so what that window reads changes
// too. All lines are read in one go, without the slices of report2().
QStandardItemModel* OrderPrintRoad::fillItemModel(const QList<int>& itemIds)
{
    if (!m_itemModel)
        m_itemModel = new QStandardItemModel(m_list);
    m_itemModel->clear();
    for (int id : itemIds)
        m_itemModel->appendRow(itemRow(id));
    return m_itemModel;
}

void OrderPrintRoad::fillExtCostModel(const QList<int>& orderIds)
{
    if (!m_extCostModel)
        m_extCostModel = new QStandardItemModel(m_list);
    m_extCostModel->clear();
    for (int orderId : orderIds)
        m_extCostModel->appendRow(extCostRow(orderId));
}

// Renews the labels of all lines in one call, whereas a report run makes one call for each line.
void OrderPrintRoad::prepareLabelPrint(const QList<int>& itemIds)
{
    QStringList refused;
    if (!OutItemLabelModel::replaceForOrderItems(itemIds, &refused))
        XInfoDlg::information(m_list, tr("打印"), tr("未能准备材料标签"));
    else if (!refused.isEmpty())
        XInfoDlg::information(m_list, tr("打印"), refused.join(QLatin1Char('\n')));
}

void OrderPrintRoad::recordPrintLog(const QString& printName)
{
    // Uses the lines of the last report handed over, not the present selection. The print has
    // already happened, so a failure can only be told.
    if (!OrderItemModel::resaveItems(m_lastItemIds, printName))
        XInfoDlg::information(m_list, tr("打印"), tr("已打印，但未能记录打印次数"));
}
