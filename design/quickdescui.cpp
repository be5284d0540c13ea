/*
 * Shows the descriptions through one QuickDescModel but writes them by other routes: separate
 * QuickDescModel records for adding and editing, and Record::removeFoundRow() for deleting. The
 * shown model therefore has to be selected again after a write, which refresh() does. The id in
 * the hidden column 0 leads from the current row to its record, and without a current row edit()
 * and del() end quietly.
 */
#include "quickdescui.h"

#include "quickdescmodel.h"
#include "record.h"
#include "recordsql.h"
#include "xinfodlg.h"

#include <QInputDialog>
#include <QScrollBar>

QuickDescUi::QuickDescUi(QWidget* parent)
    : QDockWidget(parent)
{
    setupUi(this);
    model = new QuickDescModel(this);
    view->setModel(model);
    model->select();
    view->setColumnHidden(0, true);
    leKeywords->hide();
    tbSearch->hide();
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(view, &QTreeView::doubleClicked, this, &QuickDescUi::doSelected);
    connect(tbAdd, &QToolButton::clicked, this, &QuickDescUi::add);
    connect(tbDel, &QToolButton::clicked, this, &QuickDescUi::del);
    connect(tbEdit, &QToolButton::clicked, this, &QuickDescUi::edit);
}

QuickDescUi::~QuickDescUi() = default;

void QuickDescUi::refresh()
{
    // The scroll positions are read before select() and put back after it, so reloading does not
    // move the list under the user.
    const int h = view->horizontalScrollBar()->value();
    const int v = view->verticalScrollBar()->value();
    model->select();
    view->horizontalScrollBar()->setValue(h);
    view->verticalScrollBar()->setValue(v);
}

int QuickDescUi::currentId() const
{
    const QModelIndex index = view->currentIndex();
    if (!index.isValid())
        return -1;
    // The current cell may be in any column, so the id is fetched from column 0 of the same row;
    // hiding a column in the view does not take it from the model.
    return index.sibling(index.row(), 0).data().toInt();
}

void QuickDescUi::doSelected()
{
    emit selected(view->currentIndex().data().toString());
    hide();
}

void QuickDescUi::add()
{
    bool ok = false;
    const QString text
        = QInputDialog::getText(this, tr("请输入描述内容"), QString(), QLineEdit::Normal, QString(), &ok);
    // An empty text is treated like a cancel, so no blank description is stored.
    if (!ok || text.isEmpty())
        return;
    QuickDescModel record;
    record.desc = text;
    if (record.save())
        refresh();
    else
        XInfoDlg::information(this, tr("提示"), RecordSql::failureText());
}

void QuickDescUi::edit()
{
    const int id = currentId();
    if (id < 0)
        return;
    QuickDescModel record(id);
    bool ok = false;
    const QString text
        = QInputDialog::getText(this, tr("请输入描述内容"), QString(), QLineEdit::Normal, record.desc, &ok);
    if (!ok || text.isEmpty())
        return;
    record.desc = text;
    if (!record.save())
        XInfoDlg::information(this, tr("提示"), RecordSql::failureText(tr("保存失败:这条描述已被其他用户删除。")));
    // Runs after a failed save too, so that a row deleted by another user disappears from the
    // list.
    refresh();
}

void QuickDescUi::del()
{
    const int id = currentId();
    if (id < 0)
        return;
    if (!Record::removeFoundRow(QStringLiteral("quick_desc"), id))
        XInfoDlg::information(this, tr("提示"), RecordSql::failureText(tr("删除失败:这条描述已被其他用户删除。")));
    refresh();
}
