/*
 * Lists the stored stock checks and lets one be edited or deleted. Each filter builds an SQL
 * condition for doFilter(), which, like refresh(), reads the rows through reread(). edit() and
 * del() both begin with currentCheckId(), where the super-user rule is kept, and then work by id
 * through the form or the model.
 */
#include "inventorycheckview.h"

#include "columnfitter.h"
#include "fitdelegate.h"
#include "inventorycheckform.h"
#include "inventorycheckmodel.h"
#include "recordsql.h"
#include "sqlfilter.h"
#include "usermodel.h"
#include "xinfodlg.h"
#include "xsqltabelmodel.h"

#include <QScrollBar>

namespace {
// Positions of the columns in the database table, since the model takes them in the table's order.
// A column inserted before one of these shifts it, so the numbers must be changed with the table.
enum {
    IdColumn = 0,
    InventoryIdColumn = 1,
    ItemNameColumn = 3,
    ItemSpecColumn = 4,
    ItemColorColumn = 5,
    LastDateColumn = 6,
    DifferenceColumn = 13,
    UseRateColumn = 14,
    ReasonColumn = 15,
    HandlerColumn = 17,
};
}

InventoryCheckView::InventoryCheckView(QWidget* parent)
    : QTableView(parent)
{
    listModel = new InventoryCheckModel(static_cast<QObject*>(this));
    setModel(listModel);
    FitDelegate::install(this);
    listModel->select();
    setColumnHidden(IdColumn, true);
    setColumnHidden(InventoryIdColumn, true);
    // Where the books stood at the count bounds the periods; it means nothing to a reader.
    setColumnHidden(listModel->fieldIndex(QStringLiteral("last_in_item_id")), true);
    setColumnHidden(listModel->fieldIndex(QStringLiteral("last_out_item_id")), true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Edits in place would change a check without the form, its stock rule or the super-user rule.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void InventoryCheckView::refresh()
{
    reread([this] { listModel->select(); });
}

// Both scroll positions are taken before the reading and put back after it. If the list has become
// shorter, the scroll bars limit the old value to their new range.
void InventoryCheckView::reread(const std::function<void()>& read)
{
    const int x = horizontalScrollBar()->value();
    const int y = verticalScrollBar()->value();
    read();
    horizontalScrollBar()->setValue(x);
    verticalScrollBar()->setValue(y);
}

void InventoryCheckView::doFilter(const QString& filter)
{
    // The model reads the rows it holds again itself as its filter is set: one reading, not two.
    reread([this, &filter] { XSqlTabelModel::refilter(listModel, filter); });
}

void InventoryCheckView::filterByDate(const QDate& date)
{
    doFilter(QStringLiteral("`this_date` = ") + SqlFilter::literal(date.toString(QStringLiteral("yyyy-MM-dd"))));
}

void InventoryCheckView::filterByKeywords(const QString& keywords)
{
    if (keywords.isEmpty()) {
        doFilter(QString());
        return;
    }
    doFilter(
        SqlFilter::contains({ QStringLiteral("`check_code`"), QStringLiteral("`difference_reason`"),
                                QStringLiteral("`note`"), QStringLiteral("`item_name`"), QStringLiteral("`item_spec`"),
                                QStringLiteral("`item_color`"), QStringLiteral("`handler`") },
            keywords));
}

void InventoryCheckView::filterByInventoryId(int id)
{
    doFilter(QStringLiteral("`inventory_id` = %1").arg(id));
}

int InventoryCheckView::currentCheckId()
{
    if (!UserModel::currentUser()->isSuperUser()) {
        XInfoDlg::information(this, tr("提示"), tr("只有超级用户可以修改或删除盘点记录"));
        return -1;
    }
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        XInfoDlg::information(this, tr("提示"), tr("请选择行"));
        return -1;
    }
    // Hiding a column affects the view alone, so the id can still be read from the model.
    return listModel->index(current.row(), IdColumn).data().toInt();
}

void InventoryCheckView::del()
{
    const int id = currentCheckId();
    if (id < 0)
        return;
    if (!InventoryCheckModel::remove(id))
        XInfoDlg::information(
            this, tr("提示"), tr("删除失败: %1").arg(RecordSql::failureText(tr("这条盘点记录已被其他用户删除。"))));
    // Done after a failure too, so that a check another user has already deleted disappears from
    // the list.
    refresh();
}

void InventoryCheckView::edit()
{
    const int id = currentCheckId();
    if (id < 0)
        return;
    InventoryCheckForm form(this);
    form.loadCheck(id);
    // The form accepts only after a successful save; a cancelled edit leaves the list unread and
    // sends no signal.
    if (form.exec() == QDialog::Accepted) {
        refresh();
        emit checkChanged();
    }
}

void InventoryCheckView::showUseRateColumns()
{
    // Everything is hidden first, so a column not named below, even one the table gains later,
    // stays out of the history.
    for (int column = 0; column < listModel->columnCount(); ++column)
        setColumnHidden(column, true);
    for (int column : { ItemNameColumn, ItemSpecColumn, ItemColorColumn, UseRateColumn, DifferenceColumn, ReasonColumn,
             HandlerColumn, LastDateColumn })
        setColumnHidden(column, false);
    ColumnFitter::fit(this);
    // Comes after the fitting, which could otherwise replace this fixed width.
    setColumnWidth(UseRateColumn, 100);
}
