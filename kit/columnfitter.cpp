#include "columnfitter.h"

#include "listpages.h"

#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>

ColumnFitter::ColumnFitter(QTableView* view)
    : QObject(view)
    , view(view)
{
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, &ColumnFitter::widen);
}

ColumnFitter* ColumnFitter::of(QTableView* view)
{
    auto* fitter = view->findChild<ColumnFitter*>(QString(), Qt::FindDirectChildrenOnly);
    return fitter ? fitter : new ColumnFitter(view);
}

int ColumnFitter::rowsOnScreen(const QTableView* view)
{
    // Counted at the least height a row can have, so that no row on screen is left out. A list not shown
    // yet may still grow: as many rows as its screen can hold.
    const int rowHeight = qMax(1, view->verticalHeader()->minimumSectionSize());
    int height = view->viewport()->height();
    if (!view->isVisible())
        if (const QScreen* screen = view->screen())
            height = qMax(height, screen->availableGeometry().height());
    return height / rowHeight + 1;
}

void ColumnFitter::fit(QTableView* view)
{
    QList<int> columns;
    const int count = view->horizontalHeader()->count();
    for (int column = 0; column < count; ++column)
        columns << column;
    fit(view, columns);
}

void ColumnFitter::fit(QTableView* view, const QList<int>& columns)
{
    of(view)->fitColumns(columns);
}

void ColumnFitter::fitRow(QTableView* view, int row)
{
    const QAbstractItemModel* model = view->model();
    if (!model || row < 0 || row >= model->rowCount(view->rootIndex()))
        return;
    ColumnFitter* fitter = of(view);
    // The table's own measure of a cell, the grid line beside it included.
    const int grid = view->showGrid() ? 1 : 0;
    for (auto at = fitter->fitted.begin(); at != fitter->fitted.end(); ++at) {
        const int column = at.key();
        if (view->isColumnHidden(column) || view->columnWidth(column) != at.value())
            continue;
        const int wanted = view->sizeHintForIndex(model->index(row, column, view->rootIndex())).width() + grid;
        if (wanted > at.value()) {
            view->setColumnWidth(column, wanted);
            at.value() = wanted;
        }
    }
}

void ColumnFitter::fitColumns(const QList<int>& columns)
{
    // The list measures the rows on screen, and before it is shown the rows its first screen will hold.
    view->horizontalHeader()->setResizeContentsPrecision(rowsOnScreen(view));
    for (int column : columns) {
        if (view->isColumnHidden(column))
            continue;
        view->resizeColumnToContents(column);
        fitted.insert(column, view->columnWidth(column));
    }
}

void ColumnFitter::widen()
{
    if (!view->isVisible())
        return;
    view->horizontalHeader()->setResizeContentsPrecision(rowsOnScreen(view));
    for (auto at = fitted.begin(); at != fitted.end(); ++at) {
        const int column = at.key();
        if (view->isColumnHidden(column) || view->columnWidth(column) != at.value())
            continue;
        // The table keeps its measure protected; the item view's is the same one. Measuring the rows scrolled
        // into view only shows them: a row whose page the list dropped is not read again here for it.
        int wanted = 0;
        ListPages::whileShown(
            view, [&] { wanted = static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(column); });
        if (wanted > at.value()) {
            view->setColumnWidth(column, wanted);
            at.value() = wanted;
        }
    }
}
