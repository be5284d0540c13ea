/*
 * Lists deliveries for editing in place and holds typed changes in the model until they are saved
 * or dropped. Refreshing and deleting both pass through settlePendingEdits(), which runs the
 * requested step at once when nothing is pending and otherwise parks it until the user has
 * answered. A deletion ends in a refresh, so the rows shown are read again.
 */
#include "deliveryview.h"

#include "deliverymodel.h"
#include "moneydelegate.h"
#include "recordsql.h"
#include "xinfodlg.h"
#include "xquestiondlg.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSqlError>

#include <utility>

DeliveryView::DeliveryView(QWidget* parent)
    : RecordListView(new DeliveryModel(static_cast<QObject*>(nullptr)), QStringLiteral("delivery_date"),
        { QStringLiteral("order_code"), QStringLiteral("customer"), QStringLiteral("biil_code"),
            QStringLiteral("address"), QStringLiteral("delivery_company"), QStringLiteral("handler"),
            QStringLiteral("note") },
        parent)
    , delAction(new QAction(tr("删除所选&D)"), this))
    , printAction(new QAction(tr("打印(&P)"), this))
    , excelAction(new QAction(tr("导出Excel(&E)"), this))
{
    setWindowTitle(tr("发货记录"));
    // Edits stay in the model until submitted; the pending-edit checks below depend on this.
    m_model->setEditStrategy(QSqlTableModel::OnManualSubmit);
    hideKeyColumns();
    MoneyDelegate::install(this);
    connect(delAction, &QAction::triggered, this, &DeliveryView::del);
    connect(printAction, &QAction::triggered, this, &XTableView::print);
    connect(excelAction, &QAction::triggered, this, &XTableView::toExcel);
}

DeliveryModel* DeliveryView::deliveryModel() const
{
    // Holds because the constructor hands the base a DeliveryModel; another model there would
    // break this cast.
    return static_cast<DeliveryModel*>(m_model);
}

bool DeliveryView::hasPendingEdits() const
{
    return m_model->isDirty();
}

void DeliveryView::settlePendingEdits(const std::function<void()>& next)
{
    // With edits pending this returns before next has run, so callers must put all that follows
    // into next.
    if (!m_model->isDirty()) {
        next();
        return;
    }
    m_afterSettle = next;
    XQuestionDlg::askLater(this, tr("货运记录有修改还没有保存，是否保存？(选“否”放弃这些修改)"), [this](bool yes) {
        // Emptied before it runs, so that a step which asks again can park its own successor here.
        const std::function<void()> then = std::exchange(m_afterSettle, {});
        if (yes && !saveChanges())
            return;
        if (!yes)
            m_model->revertAll();
        if (then)
            then();
    });
}

void DeliveryView::refresh()
{
    // The base version is named explicitly: calling refresh() from the lambda would come back here
    // without end.
    settlePendingEdits([this] { RecordListView::refresh(); });
}

bool DeliveryView::saveChanges()
{
    if (!m_model->isDirty())
        return true;
    QString why;
    if (deliveryModel()->saveEdits(&why))
        return true;
    XInfoDlg::information(this, tr("提示"), why);
    return false;
}

void DeliveryView::del()
{
    // Taken before the question, as ids and not row numbers, so that saving or reverting cannot
    // shift what gets deleted.
    const QList<int> ids = selectedIds();
    if (ids.isEmpty()) {
        XInfoDlg::information(this, tr("提示"), tr("请现在要删除的行"));
        return;
    }
    settlePendingEdits([this, ids] { removeRows(ids); });
}

void DeliveryView::removeRows(const QList<int>& ids)
{
    XQuestionDlg question(tr("您确定要删除这%1行吗").arg(ids.size()), this);
    if (!question.ask())
        return;
    int failed = 0;
    // A removal refused for a reason of the database's (a restore, locks held elsewhere, the server gone) says that
    // reason; one that found nothing to remove, that the record is gone.
    QString why;
    // Each id is removed on its own, and a failure does not stop the rest: of three with one
    // already gone, two go and the message counts 1. The reason is fetched right after the
    // failure, before another statement can replace it, and the first one found is kept.
    for (int id : ids) {
        if (!DeliveryModel::remove(id)) {
            ++failed;
            if (why.isEmpty())
                why = RecordSql::failureText(QString());
        }
    }
    refresh();
    if (failed > 0)
        XInfoDlg::information(this, tr("提示"),
            why.isEmpty() ? tr("%1条货运记录没有删除(已被其他用户删除)").arg(failed)
                          : tr("%1条货运记录没有删除:").arg(failed) + why);
}

void DeliveryView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(hideAction);
    menu.addAction(showAction);
    menu.addAction(delAction);
    menu.addSeparator();
    menu.addAction(printAction);
    menu.addAction(excelAction);
    menu.exec(event->globalPos());
}
