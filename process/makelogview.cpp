#include "makelogview.h"

#include "columnfitter.h"
#include "gridedits.h"
#include "listpages.h"
#include "makelogmodel.h"
#include "moneydelegate.h"
#include "numberfield.h"
#include "privilegecheck.h"
#include "processnumber.h"
#include "processprivileges.h"
#include "recordsql.h"
#include "retryingtransaction.h"
#include "sqlfilter.h"
#include "stepitemmodel.h"
#include "tablegrid.h"
#include "xinfodlg.h"
#include "xquestiondlg.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMetaProperty>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlRecord>
#include <QStyledItemDelegate>

#include <functional>

namespace {
enum Column {
    IdColumn = 0,
    AssignColumn = 12,
    FinishColumn = 13,
    FullnameColumn = 15,
    PriorityColumn = 16,
    StepItemColumn = 17
};

// Cells edited in place: numbers in a line edit holding them in full (a spin box would round them),
// and every value handed to the view to be written at once. Money shows as money.
class CellDelegate : public MoneyDelegate {
public:
    CellDelegate(MakeLogView* view, std::function<void(const QModelIndex&, const QVariant&)> write)
        : MoneyDelegate(view)
        , write(std::move(write))
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (isNumber(index))
            return new QLineEdit(parent);
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (isNumber(index))
            static_cast<QLineEdit*>(editor)->setText(ProcessNumber::text(index.data(Qt::EditRole).toDouble()));
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        if (isNumber(index)) {
            double value = 0;
            const QString typed = static_cast<QLineEdit*>(editor)->text();
            if (!ProcessNumber::read(typed, &value)) {
                // The text as typed, for the refusal to name.
                write(index, typed);
                return;
            }
            write(index, value);
            return;
        }
        const QByteArray property = editor->metaObject()->userProperty().name();
        write(index, editor->property(property.constData()));
    }

private:
    static bool isNumber(const QModelIndex& index) { return index.data(Qt::EditRole).typeId() == QMetaType::Double; }

    std::function<void(const QModelIndex&, const QVariant&)> write;
};
}

MakeLogView::MakeLogView(QWidget* parent)
    : QTableView(parent)
{
    TableGrid::install(this);
    logs = new MakeLogModel(this);
    setModel(logs);
    // A day's or a search's rows are read on the list's own thread (a keyword over a year takes as long as the
    // firm's history); they are fitted once they came.
    connect(ListPages::forModel(logs), &ListPages::rowsRead, this, [this] { ColumnFitter::fit(this); });
    for (const int column : { int(IdColumn), int(FullnameColumn), int(PriorityColumn), int(StepItemColumn) })
        setColumnHidden(column, true);
    createActions();
    setWordWrap(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // A cell edited in place is written as soon as its editor closes, on its own, by its row id.
    setItemDelegate(
        new CellDelegate(this, [this](const QModelIndex& index, const QVariant& value) { writeCell(index, value); }));
}

MakeLogView::~MakeLogView() = default;

void MakeLogView::createActions()
{
    delAction = new QAction(tr("删除(&D)"), this);
    connect(delAction, &QAction::triggered, this, &MakeLogView::del);
    upAction = new QAction(QIcon(QStringLiteral(":/image/up.png")), tr("上移(&F)"), this);
    connect(upAction, &QAction::triggered, this, &MakeLogView::up);
    downAction = new QAction(QIcon(QStringLiteral(":/image/down.png")), tr("下移(&B)"), this);
    connect(downAction, &QAction::triggered, this, &MakeLogView::down);
    blankAction = new QAction(tr("插入空行(&I)"), this);
    connect(blankAction, &QAction::triggered, this, &MakeLogView::insertBlank);
    finishAction = new QAction(tr("加工完成(&C)"), this);
    connect(finishAction, &QAction::triggered, this, &MakeLogView::setFinished);
    unfinishAction = new QAction(tr("未完成(&U)"), this);
    connect(unfinishAction, &QAction::triggered, this, &MakeLogView::setUnfinish);
}

void MakeLogView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(finishAction);
    menu.addAction(unfinishAction);
    menu.addAction(upAction);
    menu.addAction(downAction);
    menu.addAction(delAction);
    menu.addAction(blankAction);
    menu.exec(event->globalPos());
}

void MakeLogView::writeCell(const QModelIndex& index, const QVariant& value)
{
    const int id = logs->index(index.row(), IdColumn).data().toInt();
    const QString column = logs->record().fieldName(index.column());
    // A number column's text that did not read comes as the text typed.
    if (value.typeId() == QMetaType::QString && index.data(Qt::EditRole).typeId() == QMetaType::Double) {
        XInfoDlg::informationLater(this, tr("提示"),
            NumberField::refusalText(logs->headerData(index.column(), Qt::Horizontal).toString(), value.toString()));
        return;
    }
    if (!MakeLogModel::writeCell(id, column, value))
        XInfoDlg::informationLater(
            this, tr("提示"), RecordSql::failureText(tr("保存失败，分配记录可能已被其他用户删除")));
    // The list shows what is stored once the editor has closed.
    QMetaObject::invokeMethod(this, &MakeLogView::reloadNow, Qt::QueuedConnection);
}

void MakeLogView::applyFilter(const QString& filter)
{
    ListPages::filterElsewhere(logs, filter);
}

void MakeLogView::filterByDate(const QDate& day)
{
    applyFilter(QStringLiteral("`assign_date` = '%1'").arg(day.toString(QStringLiteral("yyyy-MM-dd"))));
}

void MakeLogView::filterByKeyword(const QDate& from, const QDate& to, const QString& keyword)
{
    QString filter;
    if (!keyword.isEmpty()) {
        const QStringList columns { "`step`", "`worker`", "`customer`", "`order_code`", "`product`", "`product_code`",
            "`color`", "`size`", "`note`", "`fullname`" };
        filter = QLatin1Char('(') + SqlFilter::contains(columns, keyword) + QStringLiteral(") AND ");
    }
    filter += QStringLiteral("`assign_date` >= '%1' AND `assign_date` <= '%2'")
                  .arg(from.toString(QStringLiteral("yyyy-MM-dd")), to.toString(QStringLiteral("yyyy-MM-dd")));
    applyFilter(filter);
}

void MakeLogView::refresh()
{
    const int h = horizontalScrollBar()->value();
    const int v = verticalScrollBar()->value();
    ListPages::forModel(logs)->selectInBackground();
    ListPages::whenRead(logs, this, [this, h, v] {
        horizontalScrollBar()->setValue(h);
        verticalScrollBar()->setValue(v);
    });
}

void MakeLogView::reloadNow()
{
    const int h = horizontalScrollBar()->value();
    const int v = verticalScrollBar()->value();
    logs->select();
    horizontalScrollBar()->setValue(h);
    verticalScrollBar()->setValue(v);
}

void MakeLogView::saveChanges()
{
    const int h = horizontalScrollBar()->value();
    const int v = verticalScrollBar()->value();
    // Typed cells, if any, take the road every grid's edits take (the table model's own submit would send them past
    // the door every change leaves by).
    QString why;
    if (!GridEdits::saveFields(logs, &why))
        qWarning("work log: changes not written: %s", qPrintable(why));
    // The list reads its rows page by page, past the table model's cache: whatever the cache still holds,
    // written or refused, is dropped, and the rows are read back as stored.
    logs->revertAll();
    logs->select();
    horizontalScrollBar()->setValue(h);
    verticalScrollBar()->setValue(v);
}

double MakeLogView::priorityAt(int row) const
{
    return logs->index(row, PriorityColumn).data().toDouble();
}

void MakeLogView::up()
{
    move(-1);
}

void MakeLogView::down()
{
    move(1);
}

void MakeLogView::move(int step)
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    const int row = current.row();
    const int neighbour = row + step;
    if (neighbour < 0 || neighbour >= logs->rowCount())
        return;
    const int id = logs->index(row, IdColumn).data().toInt();
    const int otherId = logs->index(neighbour, IdColumn).data().toInt();
    // What the list holds is written first; the exchange then reads the priorities as stored.
    saveChanges();
    if (!MakeLogModel::swapPriorities(id, otherId)) {
        XInfoDlg::information(this, tr("提示"), RecordSql::failureText(tr("移动失败，分配记录可能已被其他用户删除")));
        reloadNow();
        return;
    }
    reloadNow();
    selectRow(neighbour);
}

void MakeLogView::insertBlank()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        XInfoDlg::information(this, tr("提示"), tr("请选择需要插入的位置"));
        return;
    }
    const int row = current.row();
    const double p = priorityAt(row);
    const QDate day = logs->index(row, AssignColumn).data().toDate();
    MakeLogModel blank(-1);
    if (row == 0) {
        blank.priority = (0 + p) * 0.5;
        blank.assign_date = day;
    } else {
        const double above = priorityAt(row - 1);
        const QDate aboveDay = logs->index(row - 1, AssignColumn).data().toDate();
        if (aboveDay == day) {
            blank.priority = (above + p) * 0.5;
            blank.assign_date = day;
        } else {
            blank.priority = above + 0.001;
            blank.assign_date = aboveDay;
        }
    }
    if (!blank.save())
        XInfoDlg::information(this, tr("提示"), tr("插入空行失败:") + RecordSql::failureText());
    reloadNow();
}

void MakeLogView::setFinished()
{
    finish(true);
}

void MakeLogView::setUnfinish()
{
    finish(false);
}

void MakeLogView::finish(bool done)
{
    const QModelIndex current = currentIndex();
    if (!current.isValid()
        || !checkPrivilege(this, QString::fromUtf8(ProcessPrivilege::RowCommands), tr("您没有修改加工环节的权限")))
        return;
    const int row = current.row();
    if (logs->index(row, FinishColumn).data().toDate().isValid()) {
        XQuestionDlg question(done ? tr("已经设置过完成时间,继续操作将会覆盖以前数据,是否继续")
                                   : tr("已经设置过完成时间,继续操作清除现有时间,是否继续"));
        if (question.declined())
            return;
    }
    const int stepItemId = logs->index(row, StepItemColumn).data().toInt();
    const int logId = logs->index(row, IdColumn).data().toInt();
    // A logged step finishes as it does in the step list (its log rows, its end time and flag, the
    // order's progress); a blank row only takes its date, and so does a row whose step was deleted.
    bool stepGone = false;
    bool written
        = stepItemId > 0 ? StepItemModel::setFinished(stepItemId, done) : MakeLogModel::setRowFinishDate(logId, done);
    // The reason is taken before the step is looked for, which it would not survive.
    QString why = written ? QString() : RecordSql::failureText(tr("保存失败，加工环节或分配记录可能已被其他用户删除"));
    if (!written && stepItemId > 0 && !RetryingTransaction::lastRefusedBusy() && !RecordSql::lastStatementFailed()
        && !RecordSql::rowExists(QStringLiteral("step_item"), stepItemId) && !RecordSql::lastStatementFailed()) {
        stepGone = true;
        written = MakeLogModel::setRowFinishDate(logId, done);
        if (!written)
            why = RecordSql::failureText(tr("保存失败，加工环节或分配记录可能已被其他用户删除"));
    }
    if (!written) {
        XInfoDlg::information(this, tr("提示"), why);
        reloadNow();
        return;
    }
    reloadNow();
    if (stepGone)
        XInfoDlg::information(this, tr("提示"), tr("该加工环节已被其他用户删除，只设置了这条分配记录的完成日期"));
    else if (stepItemId > 0)
        emit needRefreshStepItemFinishedState();
}

void MakeLogView::del()
{
    const QModelIndexList rows = selectionModel()->selectedRows(IdColumn);
    if (rows.isEmpty()) {
        XInfoDlg::information(this, tr("提示"), tr("请现在要删除的行"));
        return;
    }
    // The rows as the user counts them, from 1.
    QList<int> numbers;
    for (const QModelIndex& index : rows)
        numbers << index.row() + 1;
    std::sort(numbers.begin(), numbers.end());
    QStringList listed;
    for (const int n : std::as_const(numbers))
        listed << QString::number(n);
    XQuestionDlg question(tr("您确定要删除第%1行吗？").arg(listed.join(QStringLiteral("、"))), this);
    if (question.declined())
        return;
    QList<int> ids;
    for (const QModelIndex& index : rows)
        ids << index.data().toInt();
    if (!MakeLogModel::remove(ids))
        XInfoDlg::information(this, tr("提示"), RecordSql::failureText(tr("删除失败，分配记录可能已被其他用户删除")));
    reloadNow();
}
