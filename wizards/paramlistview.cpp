/*
 * Shows the values of one key and offers two ways to change them. Edits typed into cells wait in
 * the model until save() submits them together, while addValue(), editValue() and del() write to
 * the database at once through ParamListModel's record functions and then reread the rows. The
 * scroll position is carried across both kinds of reload.
 */
#include "paramlistview.h"

#include "paramlistitemdlg.h"
#include "paramlistmodel.h"
#include "xinfodlg.h"
#include "xsqltabelmodel.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>

ParamListView::ParamListView(QWidget* parent)
    : QTableView(parent)
{
    m_model = new ParamListModel(static_cast<QObject*>(this));
    setModel(m_model);
    m_model->select();
    // Only the value in column 2 stays visible. The id in column 0 and the key in column 1 are
    // hidden but remain in the model, where editValue() and del() read the id.
    hideColumn(0);
    hideColumn(1);
    setColumnWidth(2, 120);
    horizontalHeader()->hide();
    m_model->setEditStrategy(QSqlTableModel::OnManualSubmit);
    verticalHeader()->hide();
}

template <typename Fn> void ParamListView::keepingScroll(Fn fn)
{
    // Reloading the model can move the scroll bars, so both positions are taken before fn runs and
    // put back after it.
    const int h = horizontalScrollBar()->value();
    const int v = verticalScrollBar()->value();
    fn();
    horizontalScrollBar()->setValue(h);
    verticalScrollBar()->setValue(v);
}

void ParamListView::setKey(const QString& key)
{
    // The key is a fixed word of the program; it still goes in as a literal the driver escaped.
    QSqlField field(QStringLiteral("key_name"), QMetaType(QMetaType::QString));
    // The driver quotes the value according to its type: the key note gives a filter like
    // `key_name` = 'note'.
    field.setValue(key);
    // The model reads the rows it holds again itself as its filter is set: one reading, not two.
    XSqlTabelModel::refilter(
        m_model, QStringLiteral("`key_name` = %1").arg(m_model->database().driver()->formatValue(field)));
}

bool ParamListView::save()
{
    m_error.clear();
    bool saved = false;
    keepingScroll([this, &saved]() {
        // All or nothing: a refused row must not leave the rows before it written.
        saved = m_model->submitAsOne(&m_error);
    });
    return saved;
}

void ParamListView::refresh()
{
    // select() also reverts cell edits that have not been submitted.
    keepingScroll([this]() { m_model->select(); });
}

void ParamListView::addValue(const QString& key)
{
    ParamListItemDlg dlg(this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // A separate record with id -1 is saved as a new row; the grid's model is not involved and
    // sees the row only after the refresh.
    ParamListModel record(-1);
    record.key_name = key;
    record.value_name = dlg.text();
    if (!record.save())
        XInfoDlg::information(this, tr("提示"), tr("保存失败，没有添加“%1”").arg(record.value_name));
    refresh();
}

void ParamListView::editValue(const QString& key)
{
    const QModelIndex current = currentIndex();
    // Without a current cell there is no row to change.
    if (current.row() < 0 || current.column() < 0 || !current.model())
        return;
    // Text and id are taken before the dialog runs, so the change goes to the row that was current
    // when it opened.
    const QString text = m_model->index(current.row(), 2).data().toString();
    const int id = m_model->index(current.row(), 0).data().toInt();
    ParamListItemDlg dlg(this);
    dlg.setText(text);
    if (dlg.exec() != QDialog::Accepted)
        return;
    ParamListModel record(id);
    // The key is written along with the value, so the row ends up in the list named by the
    // argument.
    record.key_name = key;
    record.value_name = dlg.text();
    if (!record.save())
        XInfoDlg::information(this, tr("提示"), tr("保存失败，没有修改为“%1”").arg(record.value_name));
    refresh();
}

void ParamListView::del()
{
    const QModelIndex current = currentIndex();
    if (current.row() < 0 || current.column() < 0 || !current.model())
        return;
    // A failed removal leaves the grid as it is, without a reread.
    if (ParamListModel::remove(m_model->index(current.row(), 0).data().toInt()))
        refresh();
}
