/*
 * Shows production steps in a table and runs the user's commands on them. A filter goes to the
 * step model, which reads its rows either at once or on the list's own thread; the columns are
 * fitted when the rows are there. The commands that change a step write by its id through
 * StepItemModel or a form, not through the table's cells. After such a write the list is read
 * again, and a signal then tells the surrounding windows, except after a change of worker.
 * Deleting takes the selected rows, the other row commands the current one.
 */
#include "stepitemview.h"

#include "columnfitter.h"
#include "excelhelper.h"
#include "gridedits.h"
#include "listpages.h"
#include "localsetting.h"
#include "privilegecheck.h"
#include "processprivileges.h"
#include "recordsql.h"
#include "retryingtransaction.h"
#include "stepitemdelegate.h"
#include "stepitemform.h"
#include "stepitemmodel.h"
#include "tablegrid.h"
#include "usermodel.h"
#include "workerdlg.h"
#include "xinfodlg.h"
#include "xquestiondlg.h"
#include "xsqltabelmodel.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// Positions of the columns in the step model's rows. They serve to read cells, to hide columns and
// to tell which cell the context menu belongs to, so a change in the model's column order must be
// followed here.
enum Column {
    IdColumn = 0,
    OrderItemColumn = 1,
    WorkerColumn = 3,
    StartColumn = 4,
    EndColumn = 5,
    StatusColumn = 18,
    FlagColumn = 19
};

QString lineFilter(int orderItemId)
{
    return QStringLiteral("`order_item_id` = %1").arg(orderItemId);
}

// An unset time: NULL, or the zero date an empty text once became.
bool isSet(const QVariant& time)
{
    // The zero date is not null, but month 0 and day 0 make no valid QDateTime, so the second test
    // catches it.
    return !time.isNull() && time.toDateTime().isValid();
}
}

StepItemView::StepItemView(QWidget* parent)
    : QTableView(parent)
{
    TableGrid::install(this);
    // The view is the model's parent, so the model is deleted with it.
    steps = new StepItemModel(this);
    // A search's rows fitted once they came.
    if (ListPages* pages = ListPages::of(steps))
        connect(pages, &ListPages::rowsRead, this, &StepItemView::fitColumns);
    setItemDelegate(new StepItemDelegate(this));
    // Rows of one line: a text wider than its cell is drawn as that line elided, not wrapped as a paragraph.
    setWordWrap(false);
    setModel(steps);
    // Hidden only after setModel, since the header has no sections to hide before. The model still
    // holds these columns: currentId and del read the id from there.
    setColumnHidden(IdColumn, true);
    setColumnHidden(OrderItemColumn, true);
    setColumnHidden(FlagColumn, true);
    // Rows keep the height of one line of text: the fit measures the rows that fit on screen at that
    // height, not the many more a screen of the least rows could hold.
    verticalHeader()->setMinimumSectionSize(verticalHeader()->defaultSectionSize());
    fitColumns();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    createActions();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

StepItemView::~StepItemView() = default;

void StepItemView::fitColumns()
{
    // The table answers each column's new width after its next paint, with a layout and a repaint of
    // its own. A list read anew and fitted is laid out and repainted once, now, for all its columns.
    {
        // With the header silent, the table does not hear of the single width changes and starts
        // no work for them.
        const QSignalBlocker quiet(horizontalHeader());
        ColumnFitter::fit(this);
    }
    // The table was told nothing of the new widths, so layout, scroll bar ranges and repaint are
    // asked for here; without them the screen would keep the old widths.
    executeDelayedItemsLayout();
    updateGeometries();
    viewport()->update();
}

// The actions are made once and belong to the view; contextMenuEvent puts the fitting ones into a
// fresh menu each time, so their enabled state lasts from menu to menu.
void StepItemView::createActions()
{
    finishAction = new QAction(tr("加工完成(&F)"), this);
    connect(finishAction, &QAction::triggered, this, &StepItemView::setFinished);
    browseWorkerAction = new QAction(tr("浏览员工(&B)"), this);
    connect(browseWorkerAction, &QAction::triggered, this, &StepItemView::browseWorker);
    unFinishAction = new QAction(tr("取消完成(&U)"), this);
    connect(unFinishAction, &QAction::triggered, this, &StepItemView::setUnFinished);
    setStartAction = new QAction(tr("修改登记时间(&S)"), this);
    connect(setStartAction, &QAction::triggered, this, &StepItemView::setStarted);
    giveAction = new QAction(QIcon(QStringLiteral(":/image/worker.png")), tr("工作分配(&G)"), this);
    connect(giveAction, &QAction::triggered, this, &StepItemView::doGive);
    viewLogAction = new QAction(tr("查看对应的分配记录(&V)"), this);
    connect(viewLogAction, &QAction::triggered, this, &StepItemView::viewAssociatedLog);
}

// A disabled action still appears in the menu, greyed. The slots for start, finish and worker
// check the privilege again themselves.
void StepItemView::setActionsEnabled(bool enabled)
{
    for (QAction* action :
        { finishAction, browseWorkerAction, unFinishAction, setStartAction, giveAction, viewLogAction })
        action->setEnabled(enabled);
}

// The id of the current row, which need not be the only selected one; -1 without a current row,
// which edit and setStarted take as nothing to do.
int StepItemView::currentId() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? steps->index(current.row(), IdColumn).data().toInt() : -1;
}

bool StepItemView::allowed(const char* privilege, const QString& refusal)
{
    return checkPrivilege(this, QString::fromUtf8(privilege), refusal);
}

// Fits the columns straight after the refilter, without waiting for rowsRead as the background
// road does.
void StepItemView::showStepItems(int orderItemId)
{
    XSqlTabelModel::refilter(steps, lineFilter(orderItemId));
    fitColumns();
}

void StepItemView::showStepItemsInBackground(int orderItemId)
{
    searchInBackground(lineFilter(orderItemId));
}

void StepItemView::doFilter(const QString& filter)
{
    // Taken before the search, because new rows can move the scroll bars.
    const int h = horizontalScrollBar()->value();
    const int v = verticalScrollBar()->value();
    // A day's steps, or a search over months, are read on the list's own thread; the list is fitted (rowsRead)
    // and put back where it was once they came.
    searchInBackground(filter);
    // A scroll bar keeps a value within its range: a remembered position of 40 in a list that now
    // ends at 12 becomes 12.
    ListPages::whenRead(steps, this, [this, h, v] {
        horizontalScrollBar()->setValue(h);
        verticalScrollBar()->setValue(v);
    });
}

void StepItemView::searchInBackground(const QString& filter)
{
    if (ListPages* pages = ListPages::of(steps))
        pages->filterInBackground(filter);
    else
        XSqlTabelModel::refilter(steps, filter);
    // While rows are still on their way, rowsRead does the fitting later. Otherwise they are here
    // already, and this is the place to fit them.
    if (!isReadingRows())
        fitColumns();
}

bool StepItemView::isReadingRows() const
{
    const ListPages* pages = ListPages::of(steps);
    return pages && pages->isReadingRows();
}

void StepItemView::filterByStartDate(const QDate& day)
{
    doFilter(StepItemModel::startDayFilter(day));
}

// Reads the rows again but leaves the column widths alone, unlike submitChanges. Cells typed and
// not yet stored are lost.
void StepItemView::refresh()
{
    const int h = horizontalScrollBar()->value();
    const int v = verticalScrollBar()->value();
    steps->select();
    horizontalScrollBar()->setValue(h);
    verticalScrollBar()->setValue(v);
}

// The row commands call this after their own write has reached the database: it stores cells typed
// meanwhile and makes the list show both. The result speaks of the typed cells alone, not of the
// command before it.
bool StepItemView::submitChanges()
{
    const int h = horizontalScrollBar()->value();
    const int v = verticalScrollBar()->value();
    // Typed cells, if any, take the road every grid's edits take.
    QString why;
    // Must come before revertAll, which would throw away the typed cells still to be written.
    const bool written = GridEdits::saveFields(steps, &why);
    if (!written)
        XInfoDlg::information(this, tr("提示"), why);
    // Whatever was typed, written or refused, is dropped, and the rows are read back as stored.
    steps->revertAll();
    // revertAll only gives up the edits; it takes this select to fetch what the row command wrote.
    steps->select();
    horizontalScrollBar()->setValue(h);
    verticalScrollBar()->setValue(v);
    fitColumns();
    return written;
}

void StepItemView::addQuickly(int orderItemId)
{
    if (!allowed(ProcessPrivilege::Add, tr("您没有添加加工环节的权限")))
        return;
    // The id -1 marks a step not yet stored, so the save below inserts it.
    StepItemModel step(-1);
    step.takeOrderItemTexts(orderItemId);
    step.order_item_id = orderItemId;
    step.start_time = QDateTime::currentDateTime();
    // False: the step is new and not finished. The save also brings the order's progress up to
    // date, so no separate call is needed.
    const bool added = step.saveFromForm(false);
    if (!added)
        XInfoDlg::information(this, tr("提示"), tr("添加加工环节失败:") + step.saveErrorText());
    // Runs after a failure too, so the list shows what is really stored; the signal goes out only
    // for a step that was added.
    refresh();
    if (added)
        emit stepsEdited();
}

void StepItemView::addSlowly(int orderItemId)
{
    if (!allowed(ProcessPrivilege::Add, tr("您没有添加加工环节的权限")))
        return;
    StepItemForm form(this);
    form.setOrderItem(orderItemId);
    // The view writes nothing here; it only reads the list again once the form was accepted. A
    // cancelled form leaves list and listeners alone.
    if (form.exec() == QDialog::Accepted) {
        refresh();
        emit stepsEdited();
    }
}

void StepItemView::edit()
{
    const int id = currentId();
    // The id is tested first, so without a current row the command ends silently, with no talk of
    // privileges.
    if (id < 0 || !allowed(ProcessPrivilege::Edit, tr("您没有编辑加工环节的权限")))
        return;
    StepItemForm form(this);
    form.load(id);
    if (form.exec() == QDialog::Accepted) {
        refresh();
        emit stepsEdited();
    }
}

void StepItemView::del()
{
    if (!allowed(ProcessPrivilege::Delete, tr("您没有删除加工环节的权限")))
        return;
    // Gives one index per selected row, in the hidden id column.
    const QModelIndexList rows = selectionModel()->selectedRows(IdColumn);
    if (rows.isEmpty()) {
        XInfoDlg::information(this, tr("提示"), tr("请现在要删除的行"));
        return;
    }
    XQuestionDlg question(tr("您确定要删除这%1行吗？").arg(rows.size()), this);
    if (question.declined())
        return;
    // Plain numbers are kept because model indexes do not outlive the next read of the list.
    QList<int> ids;
    for (const QModelIndex& index : rows)
        ids << index.data().toInt();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // One missing step fails the whole batch: of three selected with one already gone, the other
    // two stay stored and the refresh below shows them.
    const bool removed = StepItemModel::remove(ids);
    QApplication::restoreOverrideCursor();
    if (!removed)
        XInfoDlg::information(this, tr("提示"), RecordSql::failureText(tr("删除失败，加工环节可能已被其他用户删除")));
    refresh();
    if (removed)
        emit stepsEdited();
}

void StepItemView::setStarted()
{
    const int id = currentId();
    if (id < 0 || !allowed(ProcessPrivilege::RowCommands, tr("您没有修改加工环节的权限")))
        return;
    XQuestionDlg question(tr("将开始时间设为现在,是否继续"));
    if (question.declined())
        return;
    // The time is taken once the question is answered, not when the command was chosen.
    if (!StepItemModel::setStartTime(id, QDateTime::currentDateTime())) {
        XInfoDlg::information(this, tr("提示"), RecordSql::failureText(tr("保存失败，加工环节可能已被其他用户删除")));
        refresh();
        return;
    }
    submitChanges();
    emit finished(true);
}

// Connected directly, finish would receive the checked flag of the triggered signal as its
// argument, which is false for a plain action; hence one slot for each direction.
void StepItemView::setFinished()
{
    finish(true);
}

void StepItemView::setUnFinished()
{
    finish(false);
}

void StepItemView::finish(bool done)
{
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !allowed(ProcessPrivilege::RowCommands, tr("您没有修改加工环节的权限")))
        return;
    // Asks only when an end time would be overwritten or cleared; a step without one goes ahead
    // unasked.
    if (isSet(steps->index(current.row(), EndColumn).data())) {
        XQuestionDlg question(done ? tr("已经设置过完成时间,继续操作将会覆盖以前数据,是否继续")
                                   : tr("已经设置过完成时间,继续操作清除现有时间,是否继续"));
        if (question.declined())
            return;
    }
    // End time, finish flag, the work log's finish date and the order's progress change as one.
    if (!StepItemModel::setFinished(currentId(), done)) {
        XInfoDlg::information(this, tr("提示"), RecordSql::failureText(tr("保存失败，加工环节可能已被其他用户删除")));
        refresh();
        return;
    }
    submitChanges();
    // Sent last, when the change is stored and the list read again, so a listener that reads the
    // order's progress finds the new value.
    emit finished(done);
}

void StepItemView::browseWorker()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !allowed(ProcessPrivilege::RowCommands, tr("您没有修改加工环节的权限")))
        return;
    // Spaces are taken out for this test, so a worker of blanks alone counts as unset and brings
    // no question.
    const QString worker = steps->index(current.row(), WorkerColumn).data().toString().remove(QLatin1Char(' '));
    if (!worker.isEmpty()) {
        XQuestionDlg question(tr("加工人员已经设置,继续操作将会覆盖以前数据,是否继续"));
        if (question.declined())
            return;
    }
    // Kept before the dialog opens, so the choice goes to this step even if the current row
    // changes meanwhile.
    const int id = currentId();
    WorkerDlg dlg(this);
    dlg.setPickMode();
    if (dlg.exec() != QDialog::Accepted)
        return;
    if (dlg.getSelectedName().trimmed().isEmpty()) {
        XInfoDlg::information(this, tr("提示"), tr("请选择有姓名的员工"));
        return;
    }
    if (!StepItemModel::setWorker(id, dlg.getSelectedName())) {
        XInfoDlg::information(this, tr("提示"), RecordSql::failureText(tr("保存失败，加工环节可能已被其他用户删除")));
        refresh();
        return;
    }
    // No signal follows: progress counts finished steps, and the worker has no part in it.
    submitChanges();
}

void StepItemView::doGive()
{
    emit give();
}

void StepItemView::viewAssociatedLog()
{
    // Without a current row, -1 becomes 0; an id such as 12 passes unchanged.
    emit needShowAssignedLog(qMax(0, currentId()));
}

void StepItemView::toExcel()
{
    const QString file = ExcelHelper::askExportFile(this, tr("导出到Excel"), LocalSetting::getLastLocation());
    if (file.isEmpty())
        return;
    // The whole list, not only the rows fetched so far.
    XSqlTabelModel::fetchAll(steps);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Filled by the export; its notice is added to the success message only.
    int dropped = 0;
    const bool written = ExcelHelper::exportView(this, file, true, &dropped);
    QApplication::restoreOverrideCursor();
    XInfoDlg::information(
        this, tr("提示"), written ? tr("导出数据成功") + ExcelHelper::droppedNotice(dropped) : tr("导出数据失败"));
    // Remembered after a failed export too, but not after a cancelled file dialog. The next export
    // starts from here.
    LocalSetting::setLastLocation(file);
}

void StepItemView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    const QModelIndex current = currentIndex();
    if (showGiveActions) {
        // The status decides the caption alone; the action emits the same signal either way.
        const bool assigned = current.isValid()
            && steps->index(current.row(), StatusColumn).data(Qt::EditRole).toString() == QStringLiteral("已分配");
        giveAction->setText(assigned ? tr("重新分配(&R)") : tr("工作分配(&G)"));
        menu.addAction(giveAction);
        menu.addAction(viewLogAction);
    }
    // The current cell's column picks the commands, so finishing is offered on the end time and
    // not elsewhere in the row. Without a current cell, -1 falls to the default.
    switch (current.isValid() ? current.column() : -1) {
    case StartColumn:
        menu.addAction(setStartAction);
        break;
    case EndColumn:
        menu.addAction(finishAction);
        menu.addAction(unFinishAction);
        break;
    case WorkerColumn:
        menu.addAction(browseWorkerAction);
        break;
    default:
        break;
    }
    // With the assignment actions switched off, most columns add nothing, and no empty menu should
    // pop up.
    if (!menu.actions().isEmpty())
        menu.exec(event->globalPos());
}
