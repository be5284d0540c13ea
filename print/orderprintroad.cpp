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
#include "reportwizard.h"
#include "usermodel.h"
#include "xinfodlg.h"

#include <QApplication>
#include <QStandardItemModel>

OrderPrintRoad::OrderPrintRoad(OrderView* list)
    : QObject(list)
    , m_list(list)
{
}

OrderPrintRoad::~OrderPrintRoad()
{
    if (m_printWizard) {
        LocalSetting::savePos(m_printWizard);
        LocalSetting::saveSize(m_printWizard);
    }
}

bool OrderPrintRoad::hasReportRoad() const
{
    return ReportWizard::available();
}

bool OrderPrintRoad::openPrintWizard()
{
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
    QApplication::restoreOverrideCursor();
    const QList<int> ids = m_list->getSelectedIds();
    if (ids.isEmpty()) {
        XInfoDlg::information(m_list, tr("打印"), tr("请选择需要打印的订单"));
        return false;
    }
    m_printWizard->setOrderIds(ids);
    return true;
}

void OrderPrintRoad::printByConsole(const QList<int>& itemIds, bool withItems)
{
    openPrintWizard();
    if (withItems)
        m_printWizard->setOrderItemIds(itemIds);
    m_printWizard->showReport();
}

void OrderPrintRoad::toPrintWizard()
{
    if (m_reportWizard)
        m_reportWizard->hide();
    openPrintWizard();
    m_printWizard->showReport();
}

void OrderPrintRoad::toReportWizard()
{
    if (m_printWizard)
        m_printWizard->hide();
    report2({});
}

void OrderPrintRoad::showPrintReport()
{
    if (m_printWizard)
        m_printWizard->showReport();
}

void OrderPrintRoad::report2(const QList<int>& requestedItemIds)
{
    if (!m_reportWizard) {
        m_reportWizard = ReportWizard::create(QStringLiteral("quarn"), m_list);
        if (!m_reportWizard)
            return;
        LocalSetting::addPrintName(ReportWizard::reportNames());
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
    // The customer of the printed orders, not of a current row outside the selection.
    const QString customerName = OrderModel::getCustomerById(orderIds.first());
    const CustomerModel customer(customerName);
    m_reportWizard->setFaxNumber(customer.fax);
    m_reportWizard->clearParameters();
    m_reportWizard->addParameter(QStringLiteral("changjia"), ManufacturerModel::getCurrentName());
    m_reportWizard->addParameter(QStringLiteral("ids"), orderIds);
    m_reportWizard->addParameter(QStringLiteral("orderId"), QString::number(orderIds.first()));
    m_reportWizard->addParameter(QStringLiteral("yonghu"), UserModel::currentUser()->username);
    m_reportWizard->addParameter(QStringLiteral("KeHu"), customerName);
    m_reportWizard->addParameter(QStringLiteral("DiZhi"), customer.address);
    m_reportWizard->addParameter(QStringLiteral("DianHua"), customer.telephone);
    m_reportWizard->addParameter(QStringLiteral("ChuanZhen"), customer.fax);
    m_reportWizard->addParameter(QStringLiteral("LianXiRen"), customer.linkman);
    QList<int> itemIds = requestedItemIds;
    if (itemIds.isEmpty())
        for (int orderId : orderIds)
            itemIds += OrderItemModel::getIdsByOrderId(orderId);
    m_reportWizard->addParameter(QStringLiteral("pdtIds"), itemIds);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    fillItemModel(itemIds);
    fillExtCostModel(orderIds);
    prepareLabelPrint(itemIds);
    QApplication::restoreOverrideCursor();
    m_reportWizard->raise();
    m_reportWizard->show();
    m_reportWizard->setFocus(Qt::OtherFocusReason);
    m_reportWizard->renderReport();
    m_lastItemIds = itemIds;
}

QStandardItemModel* OrderPrintRoad::fillItemModel(const QList<int>& itemIds)
{
    if (!m_itemModel)
        m_itemModel = new QStandardItemModel(m_list);
    m_itemModel->clear();
    for (int id : itemIds) {
        OrderItemModel item(id);
        QString full, twoColumn, pictures;
        item.appendHtmlTables(full, twoColumn, pictures);
        auto text = [](const QString& t) { return new QStandardItem(t); };
        auto bytes = [](const QByteArray& data) {
            auto* cell = new QStandardItem;
            cell->setData(data, Qt::DisplayRole);
            return cell;
        };
        QList<QStandardItem*> row { text(item.name), text(item.code), text(item.color), text(item.spec),
            text(item.description), text(item.getProductSize()), bytes(item.getDesignPicture()),
            bytes(item.getPicData()), text(full), text(twoColumn), text(pictures), text(item.customer),
            text(item.order_code), text(item.back_reason), text(HtmlFill::money(item.price)),
            text(HtmlFill::plain(item.quantity)), text(HtmlFill::money(item.money)), text(QString()), text(QString()),
            text(QString()) };
        for (const OutItemModel* r : item.outItems())
            row << text(r->size.isEmpty() ? QString::number(r->count)
                                          : QStringLiteral("%1(%2)").arg(r->size, QString::number(r->count)));
        m_itemModel->appendRow(row);
    }
    return m_itemModel;
}

void OrderPrintRoad::fillExtCostModel(const QList<int>& orderIds)
{
    if (!m_extCostModel)
        m_extCostModel = new QStandardItemModel(m_list);
    m_extCostModel->clear();
    for (int orderId : orderIds)
        m_extCostModel->appendRow({ new QStandardItem(OrderModel::getCodeById(orderId)),
            new QStandardItem(HtmlFill::money(ExtCostModel::getMoneyByOrder(orderId))),
            new QStandardItem(ExtCostModel::getReasonsText(orderId)) });
}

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
    if (!OrderItemModel::resaveItems(m_lastItemIds, printName))
        XInfoDlg::information(m_list, tr("打印"), tr("已打印，但未能记录打印次数"));
}
