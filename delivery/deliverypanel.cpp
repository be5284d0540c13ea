/*
 * Shows an order's first delivery in a dock, or a proposal for a new one, and saves it. setOrder()
 * empties the dock and reads everything with one statement; showRead() then fills the fields and
 * sets m_deliveryId when a delivery exists. save() builds a DeliveryModel from these members and
 * the fields, inserting when m_deliveryId is -1 and updating otherwise. Requests are numbered, so
 * a late answer for an order no longer chosen is dropped. The browse methods only fill in fields,
 * which are stored by the next save().
 */
#include "deliverypanel.h"

#include "customermodel.h"
#include "datefield.h"
#include "deliverycompanydlg.h"
#include "deliverycompanymodel.h"
#include "deliverymodel.h"
#include "money.h"
#include "ordermodel.h"
#include "pagereader.h"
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
    // The number rises even when no order is chosen, so an answer still under way for the previous
    // order no longer matches and can't fill the emptied dock.
    const quint64 number = ++asked;
    for (QLineEdit* field : { leBillCode, leHandler, leCost, leTel, leCompany, leAddress })
        field->clear();
    leCost->setStyleSheet(QString());
    lStatus->clear();
    teBillNote->clear();
    lOrderCode->clear();
    // Back to not stored: with the old id left here, a save could write this order's data over the
    // previous order's delivery.
    m_deliveryId = -1;
    m_orderId = orderId;
    customer.clear();
    customerTel.clear();
    orderCode.clear();
    // Without an order there is nothing to read, so orderShown goes out before this method
    // returns; otherwise it follows when the read is answered. The button is switched on again
    // because an earlier request may have left it off, and save() turns down a negative order id
    // with a message.
    if (orderId < 1) {
        shown = number;
        tbSave->setEnabled(true);
        emit orderShown();
        return;
    }
    // Nothing is saved under the order until what it has is read: a save meanwhile would add a second delivery.
    tbSave->setEnabled(false);
    if (!reader)
        reader = new PageReader(this);
    // The order's first stored delivery, or what a new one is proposed from: the first customer of the order's name
    // and the first carrier of that customer's. The order id is a number.
    const QString statement = QStringLiteral(
        "SELECT `o`.`code`, `o`.`customer`, `d`.`id`, `d`.`customer`, `d`.`order_code`, `d`.`customer_tel`, "
        "`d`.`biil_code`, `d`.`handler`, `d`.`cost`, `d`.`delivery_date`, `d`.`delivery_company`, `d`.`delivery_tel`, "
        "`d`.`note`, `d`.`address`, `d`.`package`, `c`.`telephone`, `c`.`delivery`, `c`.`address`, "
        "`dc`.`telephone` FROM `order` `o` LEFT JOIN `delivery` `d` ON `d`.`id` = (SELECT `id` FROM `delivery` "
        "WHERE `order_id` = `o`.`id` ORDER BY `id` LIMIT 1) LEFT JOIN `customer` `c` ON `c`.`id` = (SELECT `id` "
        "FROM `customer` WHERE `name` = `o`.`customer` ORDER BY `id` LIMIT 1) LEFT JOIN `delivery_company` `dc` ON "
        "`dc`.`id` = (SELECT `id` FROM `delivery_company` WHERE `name` = `c`.`delivery` ORDER BY `id` LIMIT 1) "
        "WHERE `o`.`id` = %1")
                                  .arg(orderId);
    reader->readAside(statement, [this, number](const XSqlTabelModel::FirstPage& page) {
        // If one order is asked for as request 4 and another as request 5 before the first answer
        // comes, answer 4 differs from asked and is dropped. The save button then stays off until
        // answer 5 arrives.
        if (number != asked)
            return;
        shown = number;
        // Has to come before showRead(), which switches the button off again when the read failed.
        // The signal after it is sent in that case too, so it does not promise that data was read.
        tbSave->setEnabled(true);
        showRead(page);
        emit orderShown();
    });
}

void DeliveryPanel::showRead(const XSqlTabelModel::FirstPage& page)
{
    if (!page.ok) {
        qWarning("delivery of the order not read: %s", qPrintable(page.error.text()));
        // Nothing read is nothing to save under.
        tbSave->setEnabled(false);
        return;
    }
    // An existing order gives exactly one row: each LEFT JOIN matches one id at most and keeps the
    // order's row when it matches none. No row means the order is gone; nothing is filled in, and
    // a save then fails at the order's lock.
    if (page.rows != 1)
        return;
    // Numbers count the SELECT's columns from 0: 0 and 1 come from the order, 2 to 14 from the
    // delivery, 15 to 17 from the customer and 18 from the carrier. A column added in the middle
    // shifts those after it.
    const auto value = [&page](int column) { return page.values.at(size_t(column)); };
    const QString code = value(0).toString();
    // The order the dock saves under is always in sight.
    lOrderCode->setText(code);
    // The delivery's id is NULL only when the join found no delivery, so it tells a stored row
    // from a proposal.
    if (!value(2).isNull()) {
        m_deliveryId = value(2).toInt();
        customer = value(3).toString();
        orderCode = value(4).toString();
        customerTel = value(5).toString();
        leBillCode->setText(value(6).toString());
        leHandler->setText(value(7).toString());
        leCost->setText(Money::text(value(8).toDouble()));
        if (value(9).toDate().isValid())
            deDeliveryDate->setDate(value(9).toDate());
        leCompany->setText(value(10).toString());
        leTel->setText(value(11).toString());
        teBillNote->setPlainText(value(12).toString());
        leAddress->setText(value(13).toString());
        lePackage->setText(value(14).toString());
        return;
    }
    // A proposal leaves m_deliveryId at -1 from setOrder(), so the first save inserts. Code and
    // customer come from the order itself, the handler from the logged-in account.
    orderCode = code;
    customer = value(1).toString();
    customerTel = value(15).toString();
    leCompany->setText(value(16).toString());
    leTel->setText(value(18).toString());
    leAddress->setText(value(17).toString());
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
    // The cost is read before the record is built, so a text that can't be read as an amount ends
    // the save with nothing written.
    double cost = 0;
    if (!Money::read(leCost, &cost))
        return;
    // With -1 nothing is loaded and save() inserts. Otherwise the stored row is loaded first, and
    // the lines below overwrite each column that describeColumns() lists; a new column needs a
    // line here too, or it keeps its loaded or default value.
    DeliveryModel delivery(m_deliveryId);
    delivery.order_id = m_orderId;
    // Code, customer and customer telephone are not fields to edit in the dock: they are carried
    // over from what showRead() took from the delivery or the order.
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
        // m_deliveryId is left alone after a failure, so another try repeats the same insert or
        // update.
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
    // The company's note replaces whatever the note field held. It is left selected, so the next
    // thing typed replaces it in turn.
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
    // The window is shown without waiting, so it can't live on the stack like the dialogs here. It
    // deletes itself when closed, or goes with the dock if it is still open then.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->show();
}

void DeliveryPanel::browsePackage()
{
    ParamListPanel panel(this);
    // Has to come before exec(), which returns only after the panel is closed.
    panel.usePackage();
    if (panel.exec() == QDialog::Accepted)
        lePackage->setText(panel.value());
}
