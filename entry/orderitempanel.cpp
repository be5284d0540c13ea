/*
 * Ties the dock's tool buttons to the commands of the line list and enables them by the current
 * user's privileges. A line is chosen through the list: the methods here set its current index,
 * and the signal the list then sends is passed on as the dock's own. Showing orders finishes once
 * the list has read its rows.
 */
#include "orderitempanel.h"

#include "listpages.h"
#include "orderitemmodel.h"
#include "usermodel.h"

namespace {
const char* const privPrint = "产品列表->打印所选";
const char* const privColor = "产品列表->更改颜色";
const char* const privExcel = "产品列表->导出Excel";
const char* const privEdit = "产品列表->编辑";
}

OrderItemPanel::OrderItemPanel(QWidget* parent)
    : QDockWidget(parent)
{
    setupUi(this);
    tbAdd->hide();
    tbDel->hide();
    connect(view, &OrderItemView::itemSelected, this, &OrderItemPanel::itemSelected);
    connect(tbAdd, &QToolButton::clicked, view, &OrderItemView::add);
    connect(tbDel, &QToolButton::clicked, view, &OrderItemView::del);
    connect(tbEdit, &QToolButton::clicked, view, &OrderItemView::edit);
    connect(tbPrintSelect, &QToolButton::clicked, view, &OrderItemView::print);
    connect(tbColorConfig, &QToolButton::clicked, view, &OrderItemView::configColor);
    connect(tbCost, &QToolButton::clicked, view, &OrderItemView::cost);
    connect(tbExcel, &QToolButton::clicked, view, &OrderItemView::toExcel);
    connect(cbEnableSort, &QCheckBox::clicked, this, &OrderItemPanel::setSortEnable);
    applyPrivileges();
}

void OrderItemPanel::applyPrivileges()
{
    UserModel* user = UserModel::currentUser();
    tbPrintSelect->setEnabled(user->hasPrivilege(QString::fromUtf8(privPrint)));
    // The list enables its colour action while setupUi builds it, and only if a colour dialog was
    // set by then; the button follows that as well as the privilege.
    tbColorConfig->setEnabled(user->hasPrivilege(QString::fromUtf8(privColor)) && view->actionColor->isEnabled());
    tbExcel->setEnabled(user->hasPrivilege(QString::fromUtf8(privExcel)));
    tbEdit->setEnabled(user->hasPrivilege(QString::fromUtf8(privEdit)));
    // A double-click, or the picture dock, edits a line only with the edit button's privilege.
    view->setEditPrivilege(QString::fromUtf8(privEdit));
}

void OrderItemPanel::showOrders(int orderId, const QList<int>& orderIds)
{
    view->filterBySelectedOrders(orderId, orderIds);
    // The line announced is the one the list marks current, so what the docks show and add to is the
    // line the user sees selected; once the lines came.
    QAbstractItemModel* model = view->model();
    // Of two calls in a row the first keeps 1 and the second 2; the first one's callback then
    // finds 2 here and announces nothing.
    const quint64 number = ++ordersAsked;
    ListPages::whenRead(view->itemModel(), this, [this, model, number] {
        if (number != ordersAsked)
            return;
        // A new current row makes the list send its signal, so only the other branch emits by
        // hand.
        if (!view->currentIndex().isValid() && model->rowCount() > 0)
            view->setCurrentIndex(model->index(0, 2));
        else
            emit itemSelected(
                view->currentIndex().isValid() ? model->index(view->currentIndex().row(), 0).data().toInt() : 0);
    });
}

void OrderItemPanel::setSortEnable(bool on)
{
    view->setSortingEnabled(on);
}

void OrderItemPanel::selectOrderItem(int itemId)
{
    // Fetches further pages until the line turns up, so it need not have been scrolled to.
    const int row = view->rowOfItem(itemId);
    if (row < 0)
        return;
    view->setCurrentIndex(view->model()->index(row, 2));
}

void OrderItemPanel::editOrderItem(int itemId)
{
    const int row = view->rowOfItem(itemId);
    if (row < 0)
        return;
    // The list edits its current line, so this must come first.
    selectOrderItem(itemId);
    view->edit();
}
