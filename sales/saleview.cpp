#include "saleview.h"

#include "listpages.h"
#include "moneydelegate.h"
#include "recordsql.h"
#include "saleform.h"
#include "salemodel.h"
#include "saleprivilege.h"
#include "sqlfilter.h"
#include "xinfodlg.h"
#include "xquestiondlg.h"
#include "xsqltabelmodel.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>

SaleView::SaleView(QWidget* parent)
    : QTableView(parent)
{
    m_model = new SaleModel(this);
    setModel(m_model);
    MoneyDelegate::install(this);
    // Rows of one line: a text wider than its cell is drawn as that line elided, not wrapped as a paragraph.
    setWordWrap(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // A sale changes only in its editor, which keeps its code, amounts and stock right.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    editAction = new QAction(tr("编辑(&E)"), this);
    delAction = new QAction(tr("删除(&D)"), this);
    printAction = new QAction(tr("打印(&P)"), this);
    connect(editAction, &QAction::triggered, this, &SaleView::edit);
    connect(delAction, &QAction::triggered, this, &SaleView::del);
    connect(printAction, &QAction::triggered, this, &SaleView::needPrint);
    connect(this, &QTableView::clicked, this, &SaleView::sendSaleSelected);
    hideColumn(0);
    hideColumn(m_model->fieldIndex(QStringLiteral("pay_status")));
}

void SaleView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(printAction);
    menu.addAction(editAction);
    menu.addAction(delAction);
    menu.exec(event->globalPos());
}

QList<int> SaleView::selectedIds() const
{
    QList<int> ids;
    for (const QModelIndex& index : selectionModel()->selectedRows(0))
        ids << index.data().toInt();
    return ids;
}

void SaleView::refresh()
{
    const int h = horizontalScrollBar()->value();
    const int v = verticalScrollBar()->value();
    m_model->select();
    emit refreshed();
    horizontalScrollBar()->setValue(h);
    verticalScrollBar()->setValue(v);
}

void SaleView::add()
{
    if (!SalePrivilege::check(this))
        return;
    SaleForm form(this);
    if (form.exec() == QDialog::Accepted)
        refresh();
}

void SaleView::edit()
{
    const QModelIndex index = currentIndex();
    if (!index.isValid())
        return;
    if (!SalePrivilege::check(this))
        return;
    SaleForm form(this);
    form.loadSale(m_model->index(index.row(), 0).data().toInt());
    if (form.exec() == QDialog::Accepted)
        refresh();
}

void SaleView::del()
{
    const QList<int> ids = selectedIds();
    if (ids.isEmpty())
        return;
    if (!SalePrivilege::check(this))
        return;
    XQuestionDlg question(this);
    question.setText(tr("确定要删除%1行吗?").arg(ids.size()));
    if (!question.ask())
        return;
    // Each sale goes whole (lines, stock-out, document) or stays whole.
    int failed = 0;
    // The first refused removal says why: a restore, locks held elsewhere, the server lost, or the sale gone.
    QString why;
    for (int id : ids)
        if (!SaleModel::remove(id)) {
            ++failed;
            if (why.isEmpty())
                why = RecordSql::failureText(tr("已被其他用户删除。"));
        }
    refresh();
    if (failed > 0)
        XInfoDlg::information(this, tr("提示"), tr("有%1张销售单没能删除:%2").arg(failed).arg(why));
}

void SaleView::filterByDate(const QDate& date)
{
    // Read on the list's own thread, once.
    ListPages::filterElsewhere(
        m_model, QStringLiteral("`order_date` = %1").arg(SqlFilter::literal(date.toString(Qt::ISODate))));
}

void SaleView::filterByKeyword(const QDate& from, const QDate& to, const QString& keyword)
{
    QString filter
        = QStringLiteral("`order_date` >= %1 AND `order_date` <= %2")
              .arg(SqlFilter::literal(from.toString(Qt::ISODate)), SqlFilter::literal(to.toString(Qt::ISODate)));
    if (!keyword.isEmpty())
        filter += QStringLiteral(" AND (") + SqlFilter::contains({ "`customer`", "`code`", "`note`" }, keyword)
            + QLatin1Char(')');
    // A keyword over years: read on the list's own thread, once.
    ListPages::filterElsewhere(m_model, filter);
}

void SaleView::sendSaleSelected()
{
    const int id = m_model->index(currentIndex().row(), 0).data().toInt();
    emit saleSelected(id == 0 ? -1 : id);
}
