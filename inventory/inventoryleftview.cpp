#include "inventoryleftview.h"

#include "inventoryleftmodel.h"
#include "sqlfilter.h"
#include "xinfodlg.h"
#include "xquestiondlg.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QProgressDialog>
#include <QScrollBar>

#include <cmath>

namespace {
enum { IdColumn = 0, InventoryIdColumn = 1, NameColumn = 2, SpecColumn = 3, ColorColumn = 4 };
}

InventoryLeftView::InventoryLeftView(QWidget* parent)
    : QTableView(parent)
{
    listModel = new InventoryLeftModel(static_cast<QObject*>(this));
    setModel(listModel);
    delAct = new QAction(tr("删除(&D)"), this);
    connect(delAct, &QAction::triggered, this, &InventoryLeftView::del);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void InventoryLeftView::search(const QDate& from, const QDate& to, const QString& keyword)
{
    // Without brackets the dates bind to the colour term only, so a keyword found in the name or
    // spec lists the pieces of any date.
    const QString pattern = SqlFilter::literal(QLatin1Char('%') + SqlFilter::likeEscaped(keyword) + QLatin1Char('%'));
    listModel->setFilter(QStringLiteral("`name` LIKE %1 ESCAPE '!' OR `spec` LIKE %1 ESCAPE '!' OR `color` LIKE %1 "
                                        "ESCAPE '!' AND `left_date` <= %2 AND `left_date` >= %3")
                             .arg(pattern, SqlFilter::literal(from.toString(QStringLiteral("yyyy-MM-dd"))),
                                 SqlFilter::literal(to.toString(QStringLiteral("yyyy-MM-dd")))));
    listModel->select();
    setColumnHidden(IdColumn, true);
    setColumnHidden(InventoryIdColumn, true);
    for (const char* column : { "unit", "length", "length_left" })
        resizeColumnToContents(listModel->fieldIndex(QLatin1String(column)));
}

void InventoryLeftView::selectProfile(const QString& name, const QString& spec, const QString& color)
{
    const QString n = name.trimmed();
    const QString s = spec.trimmed();
    const QString c = color.trimmed();
    while (listModel->canFetchMore())
        listModel->fetchMore();
    const auto text = [this](int row, int column) { return listModel->index(row, column).data().toString().trimmed(); };
    for (int row = 0; row < listModel->rowCount(); ++row)
        if (text(row, NameColumn) == n && text(row, SpecColumn) == s && text(row, ColorColumn) == c)
            selectionModel()->select(
                listModel->index(row, NameColumn), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

void InventoryLeftView::refresh()
{
    const int x = horizontalScrollBar()->value();
    const int y = verticalScrollBar()->value();
    listModel->select();
    horizontalScrollBar()->setValue(x);
    verticalScrollBar()->setValue(y);
}

void InventoryLeftView::del()
{
    const QModelIndexList rows = selectionModel()->selectedRows(IdColumn);
    if (rows.isEmpty()) {
        XInfoDlg::information(this, tr("提示"), tr("请选择要删除的行"));
        return;
    }
    XQuestionDlg question(tr("您确定要删除这%1行吗").arg(rows.size()), this);
    if (question.ask()) {
        for (const QModelIndex& index : rows)
            InventoryLeftModel::remove(index.data().toInt());
    }
    refresh();
}

void InventoryLeftView::cleanTrash()
{
    QProgressDialog progress(this);
    progress.setWindowTitle(tr("请稍后..."));
    progress.setLabelText(tr("正在清除废料数据..."));
    progress.setCancelButton(nullptr);
    progress.show();
    const QList<int> ids = InventoryLeftModel::allIds();
    const double step = ids.isEmpty() ? 0 : 100.0 / ids.size();
    for (int i = 0; i < ids.size(); ++i) {
        InventoryLeftModel piece(ids.at(i));
        if (piece.length_left < piece.trash)
            piece.removeSelf();
        progress.setValue(static_cast<int>(std::floor(i * step + 0.5)));
    }
    progress.hide();
    refresh();
}

void InventoryLeftView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(delAct);
    menu.exec(event->globalPos());
}
