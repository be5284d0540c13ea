/*
 * Shows the fax messages as a table and lets the user send, delete, restore, preview and search
 * them. The chosen box and day are remembered and turned into an SQL condition by reallyFilter();
 * searches bring a condition of their own. Every condition goes through refilter() and reread(),
 * which keep the scroll position and then emit refreshed(). Actions work on the ids or the file
 * name of the current or selected rows, and sending and image viewing are passed on as signals for
 * the owner to carry out.
 */
#include "messageview.h"

#include "forwardfaxform.h"
#include "listpages.h"
#include "messagedelegate.h"
#include "messagemodel.h"
#include "messagesearchpanel.h"
#include "record.h"
#include "recordsql.h"
#include "sendfaxform.h"
#include "sqlfilter.h"
#include "xsqltabelmodel.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>

MessageView::MessageView(QWidget* parent)
    : QTableView(parent)
{
    m_model = new MessageModel(this);
    m_delegate = new MessageDelegate(this);
    setItemDelegate(m_delegate);
    // The model has to be set before the columns are hidden and before selectionModel() is
    // connected below, because setModel() gives the view its columns and a new selection model.
    setModel(m_model);
    m_model->select();
    // Hidden columns stay in the model: currentId() and currentFaxFile() read the id and the file
    // name from them.
    for (int column : { MessageModel::IdColumn, MessageModel::FaxFileColumn, MessageModel::IsTrashColumn,
             MessageModel::MessageTypeColumn, MessageModel::TitleColumn, MessageModel::ScheduleTimeColumn })
        hideColumn(column);
    setColumnWidth(MessageModel::StateColumn, 140);
    horizontalHeader()->setStretchLastSection(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_sendAction = new QAction(tr("发送(&S)"), this);
    m_delAction = new QAction(tr("删除(&D)"), this);
    m_openAction = new QAction(tr("打开目录(&O)"), this);
    m_undoAction = new QAction(tr("恢复(&B)"), this);
    m_forwardAction = new QAction(tr("转发(&F)"), this);
    m_sendForm = new SendFaxForm(this);
    m_sendForm->hide();
    connect(m_sendAction, &QAction::triggered, this, &MessageView::sSend);
    connect(m_forwardAction, &QAction::triggered, this, &MessageView::sForward);
    connect(m_delAction, &QAction::triggered, this, &MessageView::delFax);
    connect(m_openAction, &QAction::triggered, this, &MessageView::browseFaxImage);
    connect(m_undoAction, &QAction::triggered, this, &MessageView::undo);
    connect(this, &QAbstractItemView::clicked, this, &MessageView::previewFaxImage);
    // Moving with the arrow keys changes the current row without a click, so the preview listens
    // to this signal as well.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, &MessageView::previewFaxImage);
    connect(this, &QAbstractItemView::doubleClicked, this, &MessageView::viewFaxImage);
    connect(m_sendForm, &SendFaxForm::sSaved, this, &MessageView::refresh);
}

QString MessageView::trashBox()
{
    return tr("垃圾");
}

QString MessageView::currentFaxFile() const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return QString();
    return m_model->index(current.row(), MessageModel::FaxFileColumn).data().toString();
}

int MessageView::currentId() const
{
    const QModelIndex current = currentIndex();
    // Callers get -1 when no row is current; stored messages are loaded by ids from 0 up.
    if (!current.isValid())
        return -1;
    return m_model->index(current.row(), MessageModel::IdColumn).data().toInt();
}

void MessageView::showInbox()
{
    showByMessaeType(MessageModel::inboxType());
}

void MessageView::showOutbox()
{
    showByMessaeType(MessageModel::outboxType());
}

void MessageView::showDraft()
{
    showByMessaeType(MessageModel::draftType());
}

void MessageView::showByMessaeType(const QString& type)
{
    // The day is left as it was, so changing the box shows the new box for the same day.
    m_box = type;
    reallyFilter();
}

void MessageView::showTrash()
{
    m_box = trashBox();
    // The trash is listed by its mark alone, whatever the day and whichever box a message came
    // from.
    refilter(QStringLiteral("is_trash = %1 ").arg(SqlFilter::literal(MessageModel::trashMark())));
}

void MessageView::filterByDate(const QDate& date)
{
    m_day = date;
    reallyFilter();
}

void MessageView::reallyFilter()
{
    // showTrash() calls refilter() directly and does not come back here, so this does not recurse.
    // A new day picked while the trash is shown is kept for the next box.
    if (m_box == trashBox()) {
        showTrash();
        return;
    }
    const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    const QString box
        = QStringLiteral("  AND (        message_type = %1         AND ( is_trash != %2 OR is_trash IS NULL )  ) ")
              .arg(SqlFilter::literal(m_box), SqlFilter::literal(MessageModel::trashMark()));
    // Both ends count, from 00:00:00 to 23:59:59 of the day. A message with no finish time shows
    // on every day, since there is no date to place it by.
    const QString day
        = QStringLiteral(" ( (    `finish_time` >= %1     AND `finish_time` <= %2   )   OR `finish_time` IS NULL  )  ")
              .arg(SqlFilter::literal(QDateTime(m_day, QTime(0, 0, 0)).toString(format)),
                  SqlFilter::literal(QDateTime(m_day, QTime(23, 59, 59)).toString(format)));
    refilter(day + box);
}

void MessageView::search(const QString& filter)
{
    // The box and the day stay remembered, so the next reallyFilter() goes back from the search
    // result to them.
    refilter(filter);
}

void MessageView::search(const QString& keyword, const QString& type, const QDateTime& from, const QDateTime& to)
{
    const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    const QString typeCondition = type.contains(tr("所有"))
        ? QString()
        : QStringLiteral("  AND message_type = %1 ").arg(SqlFilter::literal(type));
    // Here the ends are exclusive: a message finished exactly at from or to is left out. Rows
    // without a finish time pass.
    QString condition
        = QStringLiteral("(  (    `finish_time` > %1     AND `finish_time` < %2   )   OR `finish_time` IS NULL  ) ")
              .arg(SqlFilter::literal(from.toString(format)), SqlFilter::literal(to.toString(format)));
    // The parentheses hold the keyword condition together, so that AND applies to the whole of it
    // and not just to its last column.
    if (!keyword.isEmpty())
        condition
            = QStringLiteral("(%1) AND ")
                  .arg(SqlFilter::contains(
                      { QStringLiteral("title"), QStringLiteral("fax_num"), QStringLiteral("customer") }, keyword))
            + condition;
    refilter(condition + typeCondition);
}

void MessageView::refresh()
{
    reread([this] { m_model->select(); });
}

void MessageView::refilter(const QString& filter)
{
    // Every fax of the firm: read on the list's own thread, once.
    reread([this, &filter] { ListPages::filterElsewhere(m_model, filter); });
}

void MessageView::reread(const std::function<void()>& read)
{
    // Reading anew may move the view back to the top, so the bars are read before and set after; a
    // value past the end of a shorter list is cut to the bar's range. read() runs before this
    // returns, which is why callers may capture their arguments by reference.
    const int h = horizontalScrollBar()->value();
    const int v = verticalScrollBar()->value();
    read();
    horizontalScrollBar()->setValue(h);
    verticalScrollBar()->setValue(v);
    emit refreshed();
}

void MessageView::showSearch()
{
    // Built at the first use and kept, so later calls show the earlier entries again. Connecting
    // inside this branch keeps one search from being delivered twice.
    if (!m_searchPanel) {
        m_searchPanel = new MessageSearchPanel(this);
        m_searchPanel->setFloating(true);
        m_searchPanel->move(200, 200);
        connect(m_searchPanel, &MessageSearchPanel::sSearch, this, qOverload<const QString&>(&MessageView::search));
    }
    m_searchPanel->show();
    m_searchPanel->activateWindow();
    m_searchPanel->setFocus();
}

void MessageView::newFax()
{
    // The form is shared with editFax(), so the entries of an earlier fax are cleared before it is
    // shown.
    m_sendForm->clearForm();
    m_sendForm->show();
}

void MessageView::editFax()
{
    // With no current row currentId() gives -1, and the form is passed 0 instead.
    m_sendForm->fillFromMessage(qMax(0, currentId()));
    m_sendForm->show();
}

void MessageView::forwardFax()
{
    if (!m_forwardForm)
        m_forwardForm = new ForwardFaxForm(this);
    m_forwardForm->show();
}

void MessageView::afterNewFax()
{
    emit sNeedShowOutbox();
}

QList<int> MessageView::selectedIds() const
{
    QList<int> ids;
    // selectedRows() gives one index per fully selected row, here in the id column, so a row is
    // not counted once for each of its cells.
    for (const QModelIndex& row : selectionModel()->selectedRows(MessageModel::IdColumn))
        ids << row.data().toInt();
    return ids;
}

void MessageView::delFax()
{
    if (!currentIndex().isValid()) {
        QMessageBox::information(this, tr("提示"), tr("请选择要删除的行?"));
        return;
    }
    // The ids are collected before the question is shown: the message box runs its own event loop,
    // in which the list may be reread and its row numbers change.
    const QList<int> ids = selectedIds();
    // The rows after one that could not be deleted stay: the list shows what is stored.
    QString why;
    // In the trash the rows are removed for good; in any other box they are only marked, so undo()
    // can bring them back. Answering no leaves why empty and nothing changed.
    if (m_box == trashBox()) {
        if (QMessageBox::question(
                this, tr("提示"), tr("要彻底删除这%1行吗?").arg(ids.size()), QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::Yes)
            for (int id : ids) {
                if (!Record::removeFoundRow(QStringLiteral("message"), id)) {
                    // The text handed over says that another user has already deleted the fax, for
                    // a removal that finds no row.
                    why = RecordSql::failureText(tr("这份传真已被其他用户删除。"));
                    break;
                }
            }
    } else if (QMessageBox::question(this, tr("提示"), tr("确定要将这%1放入垃圾箱吗?").arg(ids.size()),
                   QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes) {
        for (int id : ids) {
            // The whole record is loaded by its id first, so that saving it with the mark keeps
            // its other fields.
            MessageModel message(id);
            message.is_trash = MessageModel::trashMark();
            if (!message.save()) {
                why = message.saveErrorText();
                break;
            }
        }
    }
    if (!why.isEmpty())
        QMessageBox::information(this, tr("提示"), tr("删除失败:") + why);
    // Runs after a failure too, because the rows before the failing one have already been deleted
    // or marked.
    refresh();
}

void MessageView::undo()
{
    if (!currentIndex().isValid()) {
        QMessageBox::information(this, tr("提示"), tr("请选择要还原的行"));
        return;
    }
    for (int id : selectedIds()) {
        MessageModel message(id);
        // The box conditions accept both "no" and NULL as outside the trash, so the message
        // returns to the box its unchanged type names.
        message.is_trash = QStringLiteral("no");
        message.save();
    }
    refresh();
}

void MessageView::previewFaxImage()
{
    // The signals connected to this slot carry an index, but the current row is read instead;
    // without one the name sent is empty.
    emit sPreviewFaxImage(currentFaxFile());
}

void MessageView::viewFaxImage()
{
    emit sViewFaxImage(currentFaxFile());
}

void MessageView::browseFaxImage()
{
    emit sBrowseFaxImage(currentFaxFile());
}

void MessageView::contextMenuEvent(QContextMenuEvent* event)
{
    // The actions belong to the view, so the menu can live on the stack: exec() waits for the
    // choice and the actions outlast it. In the trash the offer is to restore or delete, elsewhere
    // to send, open the folder or delete.
    QMenu menu(this);
    if (m_box == trashBox())
        menu.addActions({ m_undoAction, m_delAction });
    else
        menu.addActions({ m_sendAction, m_openAction, m_delAction });
    menu.exec(event->globalPos());
}
