#include "payview.h"

#include "recordsql.h"

#include "listpages.h"
#include "moneydelegate.h"
#include "payform.h"
#include "paymodel.h"
#include "privilegecheck.h"
#include "retryingtransaction.h"
#include "xinfodlg.h"
#include "xquestiondlg.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSqlQuery>

namespace {
const char* const privPay = "右键菜单->客户付款";
}

PayView::PayView(QWidget* parent)
    : RecordListView(new PayModel(static_cast<QObject*>(nullptr)), QStringLiteral("pay_date"),
        { QStringLiteral("order_code"), QStringLiteral("customer"), QStringLiteral("payee"), QStringLiteral("usage"),
            QStringLiteral("method"), QStringLiteral("note") },
        parent)
    , delAction(new QAction(tr("删除所选(&D)"), this))
{
    setWindowTitle(tr("付款记录"));
    // The owner selects: the payments dialog one order's payments, the statistics all payments.
    hideKeyColumns();
    MoneyDelegate::install(this);
    connect(delAction, &QAction::triggered, this, &PayView::del);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // A payment changed in place takes its order's money with it; the list and its owner follow
    // once the model has finished writing.
    connect(
        payModel(), &PayModel::rowWritten, this,
        [this]() {
            refresh();
            emit payChanged();
        },
        Qt::QueuedConnection);
    connect(
        payModel(), &PayModel::writeFailed, this,
        [this](const QString& message) { XInfoDlg::information(this, tr("提示"), message); }, Qt::QueuedConnection);
}

PayModel* PayView::payModel() const
{
    return static_cast<PayModel*>(m_model);
}

void PayView::filterByOrder(int orderId)
{
    m_orderId = orderId;
    // On the list's own thread when the list is read in pages.
    ListPages::filterElsewhere(m_model, QStringLiteral("order_id = %1").arg(orderId));
}

void PayView::add()
{
    PayForm form(this);
    form.setOrder(m_orderId);
    if (form.exec() != QDialog::Accepted)
        return;
    emit payChanged();
    refresh();
}

void PayView::del()
{
    if (!checkPrivilege(this, QString::fromUtf8(privPay), tr("您没有删除付款记录的权限")))
        return;
    const QList<int> ids = selectedIds();
    if (ids.isEmpty()) {
        XInfoDlg::information(this, tr("提示"), tr("请现在要删除的行"));
        return;
    }
    XQuestionDlg question(tr("您确定要删除%1行吗").arg(ids.size()), this);
    if (!question.ask())
        return;
    int failed = 0;
    // A removal refused for a reason of the database's (a restore, locks held elsewhere) says that reason; one that
    // found nothing to remove, that the payment is gone.
    QString why;
    for (int id : ids) {
        if (!PayModel::remove(id)) {
            ++failed;
            if (why.isEmpty() && (RecordSql::lastStatementFailed() || RetryingTransaction::lastRefusedBusy()))
                why = RecordSql::failureText();
        }
    }
    refresh();
    emit payChanged();
    if (failed > 0)
        XInfoDlg::information(this, tr("提示"),
            why.isEmpty() ? tr("%1条付款记录没有删除(可能已被其他用户删除)").arg(failed)
                          : tr("%1条付款记录没有删除:").arg(failed) + why);
}

void PayView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(hideAction);
    menu.addAction(showAction);
    menu.addAction(delAction);
    menu.exec(event->globalPos());
}
