#include "workerview.h"

#include "gridedits.h"
#include "recordsql.h"
#include "sqlfilter.h"
#include "workermodel.h"
#include "xinfodlg.h"
#include "xquestiondlg.h"
#include "xsqltabelmodel.h"

#include <QScrollBar>

WorkerView::WorkerView(QWidget* parent)
    : QTableView(parent)
{
    workers = new WorkerModel(this);
    // Typed cells are stored on the transaction road at 确定 or before the list is read again (the grid's own submit
    // at each Enter would write past it and drop its refusal).
    workers->setEditStrategy(QSqlTableModel::OnManualSubmit);
    setModel(workers);
    workers->select();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setColumnHidden(0, true);
}

WorkerView::~WorkerView() = default;

void WorkerView::refresh()
{
    const int h = horizontalScrollBar()->value();
    const int v = verticalScrollBar()->value();
    workers->select();
    horizontalScrollBar()->setValue(h);
    verticalScrollBar()->setValue(v);
}

void WorkerView::setEditable(bool editable)
{
    setEditTriggers(editable
            ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
            : QAbstractItemView::NoEditTriggers);
}

void WorkerView::add()
{
    if (!keepEdits())
        return;
    WorkerModel worker;
    if (!worker.save())
        XInfoDlg::information(this, tr("提示"), tr("添加员工失败:") + RecordSql::failureText());
    refresh();
}

void WorkerView::del()
{
    const QModelIndexList rows = selectionModel()->selectedRows(0);
    if (rows.isEmpty()) {
        XInfoDlg::information(this, tr("提示"), tr("请现在要删除的行"));
        return;
    }
    QList<int> ids;
    for (const QModelIndex& index : rows)
        ids << index.data().toInt();
    XQuestionDlg question(tr("您确定要删除这%1行吗").arg(rows.size()), this);
    if (question.declined() || !keepEdits())
        return;
    for (const int id : ids) {
        WorkerModel worker(id);
        if (!worker.remove()) {
            // The rows after it stay: the list shows what is stored.
            XInfoDlg::information(this, tr("提示"),
                tr("删除%1失败:").arg(worker.name) + RecordSql::failureText(tr("这个员工已被其他用户删除。")));
            break;
        }
    }
    refresh();
}

bool WorkerView::save()
{
    return GridEdits::saveFields(workers, &m_error);
}

bool WorkerView::keepEdits()
{
    // Reloading the list drops what was typed into it and not yet written.
    if (save())
        return true;
    XInfoDlg::information(this, tr("提示"), tr("保存员工失败") + QLatin1Char('\n') + m_error);
    return false;
}

void WorkerView::search(const QString& keyword)
{
    if (!keepEdits())
        return;
    XSqlTabelModel::refilter(
        workers, QLatin1Char('(') + SqlFilter::contains({ QStringLiteral("`name`") }, keyword) + QLatin1Char(')'));
}
