#include "deliverypanel.h"

#include "customermodel.h"
#include "datefield.h"
#include "deliverycompanydlg.h"
#include "deliverycompanymodel.h"
#include "deliverymodel.h"
#include "money.h"
#include "ordermodel.h"
#include "paramlistpanel.h"
#include "stadelivery.h"
#include "usermodel.h"
#include "workerdlg.h"
#include "xinfodlg.h"

DeliveryPanel::DeliveryPanel(QWidget* parent)
    : QDockWidget(parent)
{
    setupUi(this);
    // The dock shares its place with the other docks; its fields may shrink with it rather than
    // widen the main window.
    formLayout->setSizeConstraint(QLayout::SetNoConstraint);
    dockWidgetContents->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    deDeliveryDate->setDate(QDate::currentDate());
    Money::acceptNumbersOnly(leCost);
    connect(tbBrowseHandler, &QToolButton::clicked, this, &DeliveryPanel::browseHandler);
    connect(tbDeliveryCompany, &QToolButton::clicked, this, &DeliveryPanel::browseDeliveryCompany);
    connect(tbSave, &QToolButton::clicked, this, &DeliveryPanel::save);
    connect(tbMore, &QToolButton::clicked, this, &DeliveryPanel::moreDelivery);
    connect(tbPackage, &QToolButton::clicked, this, &DeliveryPanel::browsePackage);
}

DeliveryPanel::~DeliveryPanel() = default;

void DeliveryPanel::setOrder(int orderId)
{
    for (QLineEdit* field : { leBillCode, leHandler, leCost, leTel, leCompany, leAddress })
        field->clear();
    leCost->setStyleSheet(QString());
    lStatus->clear();
    teBillNote->clear();
    m_deliveryId = -1;
    m_orderId = orderId;
    // The order the dock saves under is always in sight.
    const QString code = orderId >= 0 ? OrderModel::getCodeById(orderId) : QString();
    lOrderCode->setText(code);
    DeliveryModel delivery(-1);
    if (delivery.loadByOrderId(orderId)) {
        m_deliveryId = delivery.id;
        customer = delivery.customer;
        orderCode = delivery.order_code;
        customerTel = delivery.customer_tel;
        leBillCode->setText(delivery.biil_code);
        leHandler->setText(delivery.handler);
        leCost->setText(Money::text(delivery.cost));
        if (delivery.delivery_date.isValid())
            deDeliveryDate->setDate(delivery.delivery_date);
        leCompany->setText(delivery.delivery_company);
        leTel->setText(delivery.delivery_tel);
        teBillNote->setPlainText(delivery.note);
        leAddress->setText(delivery.address);
        lePackage->setText(delivery.package);
        return;
    }
    orderCode = code;
    customer = OrderModel::getCustomerById(orderId);
    CustomerModel buyer(customer);
    customerTel = buyer.telephone;
    leCompany->setText(buyer.delivery);
    leTel->setText(DeliveryCompanyModel::getTelephoneByName(buyer.delivery));
    leAddress->setText(buyer.address);
    leHandler->setText(UserModel::currentUser()->username);
    lePackage->clear();
}

void DeliveryPanel::save()
{
    if (DateField::refuseUnreadable(this))
        return;
    if (m_orderId < 0) {
        XInfoDlg::information(this, tr("提示"), tr("参数不正确"));
        return;
    }
    double cost = 0;
    if (!Money::read(leCost, &cost))
        return;
    DeliveryModel delivery(m_deliveryId);
    delivery.order_id = m_orderId;
    delivery.order_code = orderCode;
    delivery.customer = customer;
    delivery.customer_tel = customerTel;
    delivery.biil_code = leBillCode->text();
    delivery.handler = leHandler->text();
    delivery.cost = cost;
    delivery.delivery_date = deDeliveryDate->date();
    delivery.delivery_company = leCompany->text();
    delivery.delivery_tel = leTel->text();
    delivery.note = teBillNote->toPlainText();
    delivery.address = leAddress->text();
    delivery.package = lePackage->text();
    if (!delivery.save()) {
        lStatus->setText(tr("保存失败"));
        lStatus->setToolTip(delivery.saveErrorText());
        if (delivery.orderGone())
            XInfoDlg::information(this, tr("提示"), tr("保存失败:这个订单已被其他用户删除。"));
        return;
    }
    // The next save of this order updates the row just stored instead of adding another.
    m_deliveryId = delivery.id;
    lStatus->setText(tr("保存成功"));
    lStatus->setToolTip(QString());
}

void DeliveryPanel::browseDeliveryCompany()
{
    DeliveryCompanyDlg dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    leCompany->setText(dialog.name);
    leTel->setText(dialog.telephone);
    teBillNote->setPlainText(dialog.note);
    teBillNote->selectAll();
}

void DeliveryPanel::browseHandler()
{
    WorkerDlg dlg(this);
    // A picker: a double click chooses the worker.
    dlg.setPickMode();
    if (dlg.exec() == QDialog::Accepted)
        leHandler->setText(dlg.getSelectedName());
}

void DeliveryPanel::moreDelivery()
{
    auto* panel = new StaDelivery(this);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->show();
}

void DeliveryPanel::browsePackage()
{
    ParamListPanel panel(this);
    panel.usePackage();
    if (panel.exec() == QDialog::Accepted)
        lePackage->setText(panel.value());
}
