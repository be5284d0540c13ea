/*
 * Lists the leftover pieces and runs the actions on them. search() turns the keyword and days into
 * a filter and hands it to ListPages, which reads on another thread, so fitting columns and
 * selecting a profile wait in whenRead() callbacks. selectProfile() therefore belongs after the
 * search whose rows it should mark. Adding, deleting and clearing scrap each check the privilege
 * first, change the table and then reload the list through refresh().
 */
#include "inventoryleftview.h"

#include "columnfitter.h"
#include "fitdelegate.h"
#include "inventoryleftform.h"
#include "inventoryleftmodel.h"
#include "inventoryprivilege.h"
#include "listpages.h"
#include "record.h"
#include "recordsql.h"
#include "sqlfilter.h"
#include "xinfodlg.h"
#include "xquestiondlg.h"
#include "xsqltabelmodel.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QProgressDialog>
#include <QScrollBar>
#include <QStringList>

namespace {
// Column positions in the model; selectProfile() and del() read cells by them, so they must follow
// the table's column order.
enum { IdColumn = 0, InventoryIdColumn = 1, NameColumn = 2, SpecColumn = 3, ColorColumn = 4 };
}

InventoryLeftView::InventoryLeftView(QWidget* parent)
    : QTableView(parent)
{
    listModel = new InventoryLeftModel(static_cast<QObject*>(this));
    setModel(listModel);
    FitDelegate::install(this);
    delAct = new QAction(tr("删除(&D)"), this);
    connect(delAct, &QAction::triggered, this, &InventoryLeftView::del);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// An empty keyword or an invalid date simply adds no term, so with none of the three the filter is
// empty and every piece is listed. Both days are included in the range. The brackets keep the
// keyword condition whole beside the terms joined with AND.
void InventoryLeftView::search(const QDate& from, const QDate& to, const QString& keyword)
{
    QStringList terms;
    if (!keyword.isEmpty())
        terms << QLatin1Char('(')
                + SqlFilter::contains(
                    { QStringLiteral("`name`"), QStringLiteral("`spec`"), QStringLiteral("`color`") }, keyword)
                + QLatin1Char(')');
    const QString day = QStringLiteral("yyyy-MM-dd");
    if (from.isValid())
        terms << QStringLiteral("`left_date` >= ") + SqlFilter::literal(from.toString(day));
    if (to.isValid())
        terms << QStringLiteral("`left_date` <= ") + SqlFilter::literal(to.toString(day));
    // Every piece in stock: read on the list's own thread, once.
    ListPages::filterElsewhere(listModel, terms.join(QStringLiteral(" AND ")));
    // Hidden columns can still be read: del() takes the ids from this one.
    setColumnHidden(IdColumn, true);
    setColumnHidden(InventoryIdColumn, true);
    // Fitted to the rows once they came.
    ListPages::whenRead(listModel, this, [this] {
        QList<int> columns;
        for (const char* column : { "unit", "length", "length_left" })
            columns << listModel->fieldIndex(QLatin1String(column));
        ColumnFitter::fit(this, columns);
    });
}

void InventoryLeftView::selectProfile(const QString& name, const QString& spec, const QString& color)
{
    // Trimmed copies, captured by value below, because the callback may run after the caller's
    // strings are gone. The cells are trimmed as well before comparing.
    const QString n = name.trimmed();
    const QString s = spec.trimmed();
    const QString c = color.trimmed();
    // Among the rows of the search under way, once they came.
    ListPages::whenRead(listModel, this, [this, n, s, c] {
        // Rows arrive in pages, and a matching piece may be on one not loaded yet.
        XSqlTabelModel::fetchAll(listModel);
        const auto text
            = [this](int row, int column) { return listModel->index(row, column).data().toString().trimmed(); };
        // Goes on after a match, so every piece of the profile is marked. The selection model is
        // addressed directly and is not bound by the view's single selection mode, which limits
        // what the user picks.
        for (int row = 0; row < listModel->rowCount(); ++row)
            if (text(row, NameColumn) == n && text(row, SpecColumn) == s && text(row, ColorColumn) == c)
                selectionModel()->select(
                    listModel->index(row, NameColumn), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    });
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

// Runs the model's select() again under the filter of the last search, so the same conditions
// apply to the new rows.
void InventoryLeftView::refresh()
{
    const int x = horizontalScrollBar()->value();
    const int y = verticalScrollBar()->value();
    listModel->select();
    horizontalScrollBar()->setValue(x);
    verticalScrollBar()->setValue(y);
}

void InventoryLeftView::add()
{
    if (!InventoryPrivilege::check(this, InventoryPrivilege::Leftover))
        return;
    InventoryLeftForm form(this);
    // The form has already stored the piece when it returns Accepted; a cancelled form changes
    // nothing and needs no reload.
    if (form.exec() == QDialog::Accepted)
        refresh();
}

void InventoryLeftView::del()
{
    if (!InventoryPrivilege::check(this, InventoryPrivilege::Leftover))
        return;
    // One index for each selected row, lying in the id column, so its data is the id to delete.
    const QModelIndexList rows = selectionModel()->selectedRows(IdColumn);
    if (rows.isEmpty()) {
        XInfoDlg::information(this, tr("提示"), tr("请选择要删除的行"));
        return;
    }
    XQuestionDlg question(tr("您确定要删除这%1行吗").arg(rows.size()), this);
    if (question.ask()) {
        // The deletes go straight to the table and not through the model, so these indexes keep
        // pointing at their rows until refresh().
        for (const QModelIndex& index : rows) {
            // Each row is deleted by itself. If the third of five fails, the first two are gone
            // and the last two remain.
            if (!Record::removeFoundRow(QStringLiteral("inventory_left"), index.data().toInt())) {
                // The rows after it stay: the list shows what is stored.
                XInfoDlg::information(
                    this, tr("提示"), tr("删除失败:") + RecordSql::failureText(tr("这支余料已被其他用户删除或取用。")));
                break;
            }
        }
    }
    // Reached after a refusal or a failure too, so the list agrees with the table in each case.
    refresh();
}

void InventoryLeftView::cleanTrash()
{
    if (!InventoryPrivilege::check(this, InventoryPrivilege::Leftover))
        return;
    // Filled in even when clearing fails part way, which lets the error message say how many
    // pieces went.
    int removed = 0;
    bool done = false;
    {
        // Gone with its scope, before any box or anything the refresh may show.
        QProgressDialog progress(this);
        progress.setWindowTitle(tr("请稍后..."));
        progress.setLabelText(tr("正在清除废料数据..."));
        // There is no cancel button because removeScrap() cannot be interrupted; it returns when
        // it is through or has failed.
        progress.setCancelButton(nullptr);
        // A range of 0 to 0 shows a busy bar, as the number of pieces is not known beforehand.
        progress.setRange(0, 0);
        progress.show();
        done = InventoryLeftModel::removeScrap(&removed);
    }
    // When pieces were removed without error no box appears; the reloaded list shows the result.
    if (!done)
        XInfoDlg::information(this, tr("提示"),
            tr("清除废料失败:数据库出错。已清除%1支废料。\n%2").arg(removed).arg(RecordSql::lastError()));
    else if (removed == 0)
        XInfoDlg::information(this, tr("提示"), tr("没有需要清除的废料。"));
    refresh();
}

void InventoryLeftView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    // Triggers del(), so the menu passes the same privilege check and question as the button.
    menu.addAction(delAct);
    menu.exec(event->globalPos());
}
