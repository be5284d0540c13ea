/*
 * Runs a table list whose add, edit and delete actions work on the database and then read the list
 * again. setUp() has to come before the slots, which use the stored model and form function
 * without checking them. Column 0 is the row id: hidden from the user, but read by edit() and
 * del() to know which row is meant. refresh() and setNameKeyword() both read through reread().
 */
#include "masterlistview.h"

#include "gridedits.h"
#include "record.h"
#include "recordsql.h"
#include "sqlfilter.h"
#include "xinfodlg.h"
#include "xquestiondlg.h"
#include "xsqltabelmodel.h"

#include <QMessageBox>
#include <QScrollBar>
#include <QSqlTableModel>

MasterListView::MasterListView(QWidget* parent)
    : QTableView(parent)
{
}

void MasterListView::setUp(QSqlTableModel* model, FormFn form, const Notices& notices)
{
    m_model = model;
    m_form = form;
    m_notices = notices;
    setModel(m_model);
    GridEdits::storeWhenTyped(this, m_model);
    m_model->select();
    hideColumn(0);
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

QString MasterListView::currentField(int column) const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return QString();
    return model()->index(current.row(), column).data().toString();
}

void MasterListView::add()
{
    if (m_form(this, -1))
        refresh();
}

void MasterListView::edit()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        if (!m_notices.noCurrent.isEmpty())
            tell(tr("提示"), m_notices.noCurrent);
        return;
    }
    if (m_form(this, m_model->index(current.row(), 0).data().toInt()))
        refresh();
}

void MasterListView::del()
{
    // Gives one index in column 0 for each fully selected row, so index.data() below is that row's
    // id.
    const QModelIndexList rows = selectionModel()->selectedRows(0);
    if (rows.isEmpty()) {
        tell(tr("提示"), m_notices.noSelection);
        return;
    }
    if (XQuestionDlg(tr("您确定要删除这%1行吗").arg(rows.count()), this).declined())
        return;
    for (const QModelIndex& index : rows) {
        // The model is not read again inside the loop, as select() would invalidate the indexes in
        // rows. With three rows selected and the second refused, the first is gone and the third
        // untouched.
        if (!Record::removeFoundRow(m_model->tableName(), index.data().toInt())) {
            // The rows after it stay: the list shows what is stored.
            tell(tr("删除"),
                m_notices.deleteFailed + QLatin1Char('\n') + RecordSql::failureText(tr("这一行已被其他用户删除。")));
            break;
        }
    }
    // Reached after a failure too, so that rows already removed leave the list.
    refresh();
}

void MasterListView::refresh()
{
    reread([this] { m_model->select(); });
}

void MasterListView::reread(const std::function<void()>& read)
{
    const int h = horizontalScrollBar()->value();
    const int v = verticalScrollBar()->value();
    read();
    // setValue() clamps to the bar's range, so a position beyond a shortened list ends at the
    // maximum.
    horizontalScrollBar()->setValue(h);
    verticalScrollBar()->setValue(v);
}

void MasterListView::setNameKeyword(const QString& keyword)
{
    // The model reads the rows it holds again itself as its filter is set: one reading, not two.
    reread([this, &keyword] {
        XSqlTabelModel::refilter(
            m_model, keyword.isEmpty() ? QString() : SqlFilter::contains({ QStringLiteral("name") }, keyword));
    });
}

void MasterListView::tell(const QString& title, const QString& text)
{
    if (m_notices.infoDlg)
        XInfoDlg::information(this, title, text);
    else
        QMessageBox::information(this, title, text, QMessageBox::Ok, QMessageBox::NoButton);
}
