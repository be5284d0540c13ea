#include "paydlg.h"

#include "listpages.h"
#include "money.h"
#include "moneytext.h"
#include "ordermodel.h"
#include "orderview.h"
#include "paymodel.h"
#include "privilegecheck.h"
#include "recordsql.h"
#include "retryingtransaction.h"
#include "xinfodlg.h"

#include <QAction>
#include <QApplication>

PayDlg::PayDlg(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    connect(pbAdd, &QPushButton::clicked, view, &PayView::add);
    connect(tbDel, &QToolButton::clicked, view, &PayView::del);
    connect(pbMoneyCut, &QPushButton::clicked, this, &PayDlg::setMoneyCut);
    connect(view, &PayView::payChanged, this, &PayDlg::refresh);
    pbClose->hide();
    Money::acceptNumbersOnly(leMoneyCutInput);
    // The payments and the money of an order chosen come from the list's own thread: a table another session
    // holds never holds the window.
    view->payModel()->setReadInPages(true);
}

PayDlg::~PayDlg() = default;

void PayDlg::attachTo(OrderView* orders)
{
    connect(orders->actionPay, &QAction::triggered, orders, [orders]() {
        if (!checkPrivilege(orders, QStringLiteral("右键菜单->客户付款"), tr("您没有登记客户付款的权限")))
            return;
        auto* dialog = orders->findChild<PayDlg*>(QString(), Qt::FindDirectChildrenOnly);
        if (!dialog) {
            dialog = new PayDlg(orders);
            connect(dialog, &QDialog::accepted, orders, &OrderView::refresh);
            connect(dialog, &QDialog::rejected, orders, &OrderView::refresh);
            // While it exists the dialog shows the order the list announced last (-1: none).
            connect(orders, &OrderView::orderSelected, dialog, [dialog](int id) { dialog->populate(id); });
        }
        dialog->populate(orders->currentId());
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
    });
}

void PayDlg::populate(int orderId)
{
    m_orderId = orderId;
    view->filterByOrder(orderId);
    showMoney();
}

void PayDlg::showMoney()
{
    const int orderId = m_orderId;
    const quint64 number = ++moneyAsked;
    if (orderId <= 0) {
        showMoney(false, {});
        return;
    }
    // The order id is a number.
    ListPages::forModel(view->payModel())
        ->readAside(
            QStringLiteral("SELECT `money_sum`, `money_cut`, `money_get` FROM `order` WHERE `id` = %1").arg(orderId),
            [this, number](const XSqlTabelModel::FirstPage& page) {
                if (number != moneyAsked)
                    return;
                if (!page.ok) {
                    // Money that could not be read is not shown, never an earlier order's or 0.
                    qWarning("money of the order not read: %s", qPrintable(page.error.text()));
                    for (QLineEdit* total : { leMoneySum, leMoneyCut, leMoneyGet, leMoneyLeft })
                        total->clear();
                    lStatus->clear();
                    setWindowTitle(tr("客户付款"));
                    return;
                }
                showMoney(page.rows == 1, QVariantList(page.values.begin(), page.values.begin() + page.rows * 3));
            });
}

void PayDlg::showMoney(bool found, const QVariantList& money)
{
    const double sum = found ? money.at(0).toDouble() : 0;
    const double cut = found ? money.at(1).toDouble() : 0;
    const double get = found ? money.at(2).toDouble() : 0;
    const double left = sum - cut - get;
    leMoneySum->setText(Money::text(sum));
    leMoneyCut->setText(Money::text(cut));
    leMoneyGet->setText(Money::text(get));
    leMoneyLeft->setText(Money::text(left));
    for (QLineEdit* total : { leMoneySum, leMoneyCut, leMoneyGet, leMoneyLeft })
        MoneyText::fitText(total);
    // The status belongs to the order shown, whatever was shown before.
    lStatus->setText(found ? (Money::isPaidUp(left) ? tr("已付清") : tr("未付清")) : QString());
    setWindowTitle(found ? tr("客户付款  --") + lStatus->text() : tr("客户付款"));
}

void PayDlg::setMoneyCut()
{
    double cut = 0;
    if (!Money::read(leMoneyCutInput, &cut))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The discount and the money that follows it are stored together, on the transaction road.
    const bool saved = OrderModel::setMoneyCut(m_orderId, cut);
    // Asked before the money is read again, which the reason would not survive.
    const QString why
        = saved ? QString() : RecordSql::failureText(tr("保存失败:优惠没有保存。") + OrderModel::goneText());
    showMoney();
    QApplication::restoreOverrideCursor();
    leMoneyCutInput->clear();
    // Set by Enter in a field too: a refusal is told once that key is done.
    if (!saved)
        XInfoDlg::informationLater(this, tr("提示"), why);
}

void PayDlg::refresh()
{
    showMoney();
    view->refresh();
}
