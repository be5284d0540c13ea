#include "staorder.h"

#include "listpages.h"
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
    // Summed on the list's own thread; totals that could not be read are not shown.
    ListPages::forModel(view->orderModel())
        ->readAside(view->sumsStatement(), [this](const XSqlTabelModel::FirstPage& row) {
            const bool read = row.ok && row.rows > 0 && row.values.size() >= 3;
            const double total = read ? row.values[0].toDouble() : 0;
            const double received = read ? row.values[1].toDouble() : 0;
            const double discount = read ? row.values[2].toDouble() : 0;
            const auto money = [this, read](double value) { return read ? tr("%1元").arg(value, 0, 'f', 2) : QString(); };
            lMoneySum->setText(money(total));
            lMoneyGet->setText(money(received));
            lMoneyLeft->setText(money(total - discount - received));
            lMoneyCut->setText(money(discount));
        });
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
