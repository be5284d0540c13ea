#include "staorder.h"

#include "orderitemmodel.h"
#include "ordermodel.h"
#include "outitemmodel.h"
#include "xinfodlg.h"
#include "xquestiondlg.h"

StaOrder::StaOrder(QWidget* parent)
    : QGroupBox(parent)
{
    setupUi(this);
    // The list is only read here: its rows come a page at a time as the user scrolls.
    view->orderModel()->setReadInPages(true);
    connect(tbFilter, &QToolButton::clicked, view, &OrderView::showFilterPanel);
    connect(view, &XTableView::filterDone, this, &StaOrder::filterDone);
    connect(view, &XTableView::filterDone, this, &StaOrder::showStatisticInfo);
    connect(pbClean, &QPushButton::clicked, this, &StaOrder::cleanTempData);
    connect(tbExcel, &QToolButton::clicked, view, &XTableView::toExcel);
    pbClean->hide();
}

StaOrder::~StaOrder() = default;

QList<int> StaOrder::getOrderIds() const
{
    return view->getAllIds();
}

void StaOrder::filterByCustomers(const QStringList& customers)
{
    view->filterByCustomers(customers);
    // An empty selection lists nothing; the totals say so too.
    if (customers.isEmpty())
        emit view->filterDone();
}

void StaOrder::filter()
{
    view->showFilterPanel();
}

void StaOrder::showStatisticInfo()
{
    double total = 0;
    double received = 0;
    double left = 0;
    double discount = 0;
    // Totals that could not be read show nothing, never 0 or the last list's.
    if (!view->getSums(total, received, left, discount)) {
        for (QLabel* sum : { lMoneySum, lMoneyGet, lMoneyLeft, lMoneyCut })
            sum->clear();
        return;
    }
    lMoneySum->setText(tr("%1元").arg(total, 0, 'f', 2));
    lMoneyGet->setText(tr("%1元").arg(received, 0, 'f', 2));
    lMoneyLeft->setText(tr("%1元").arg(left, 0, 'f', 2));
    lMoneyCut->setText(tr("%1元").arg(discount, 0, 'f', 2));
}

void StaOrder::cleanTempData()
{
    XQuestionDlg question(tr("为了统计更加精确，统计之前请确保其他人没有进行订单操作。是否继续"), this);
    if (!question.ask())
        return;
    const bool items = OrderItemModel::deleteTemporary();
    const bool rows = OutItemModel::deleteTemporary();
    if (!items || !rows)
        XInfoDlg::information(this, tr("提示"), tr("清除临时数据失败"));
}
