/*
 * Fills a table's grid lines as thin rectangles just before the table paints itself. Installing
 * adds a helper as the view's child and as event filter of its viewport, and sets the grid style
 * to no pen. That style silences the table's own lines and also tells the filter that the lines
 * are its to draw. The filter passes the paint event on, so the cells follow on the same viewport.
 */
#include "tablegrid.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>

TableGrid::TableGrid(QTableView* view)
    : QObject(view)
    , view(view)
{
}

void TableGrid::install(QTableView* view)
{
    // A second call finds the changed style or the helper already there and returns, so the lines
    // are not drawn twice.
    if (view->gridStyle() != Qt::SolidLine || view->findChild<TableGrid*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    auto* grid = new TableGrid(view);
    // The table draws no lines of its own, yet still leaves them their pixel between the cells.
    view->setGridStyle(Qt::NoPen);
    view->viewport()->installEventFilter(grid);
}

bool TableGrid::eventFilter(QObject* watched, QEvent* event)
{
    // Hiding the grid, or giving the view a pen style again later, stops the drawing here.
    if (event->type() == QEvent::Paint && watched == view->viewport() && view->showGrid()
        && view->gridStyle() == Qt::NoPen)
        paint(static_cast<QPaintEvent*>(event));
    // Returning true would swallow the event and leave the cells unpainted.
    return false;
}

void TableGrid::paint(const QPaintEvent* event) const
{
    const QHeaderView* rows = view->verticalHeader();
    const QHeaderView* columns = view->horizontalHeader();
    if (!view->model() || columns->count() == 0 || rows->count() == 0 || !view->itemDelegate())
        return;
    QStyleOptionViewItem option;
    option.initFrom(view);
    const QColor colour
        = QColor::fromRgba(static_cast<QRgb>(view->style()->styleHint(QStyle::SH_Table_GridLineColor, &option, view)));
    const bool rightToLeft = view->isRightToLeft();
    const bool edgeWhenHidden = view->style()->styleHint(QStyle::SH_Table_AlwaysDrawLeftTopGridLines, &option, view);
    // Where the table's sections end.
    const int x = columns->length() - columns->offset() - (rightToLeft ? 0 : 1);
    // Rows 400 pixels long and scrolled by 100 end at y 299; without this limit the column lines
    // would run on into the empty space below.
    const int y = rows->length() - rows->offset() - 1;
    QPainter painter(view->viewport());
    const auto horizontal
        = [&](const QRect& area, int at) { painter.fillRect(area.left(), at, area.width(), 1, colour); };
    const auto vertical
        = [&](const QRect& area, int at) { painter.fillRect(at, area.top(), 1, area.height(), colour); };
    for (QRect area : event->region()) {
        area.setBottom(qMin(area.bottom(), y));
        if (rightToLeft)
            area.setLeft(qMax(area.left(), view->viewport()->width() - x));
        else
            area.setRight(qMin(area.right(), x));
        if (!area.isValid())
            continue;
        // A pixel outside the sections gives -1, replaced below by the first or last column. Right
        // to left, the left pixel lies in the higher visual index, hence the swap.
        int left = columns->visualIndexAt(area.left());
        int right = columns->visualIndexAt(area.right());
        if (rightToLeft)
            qSwap(left, right);
        if (left == -1)
            left = 0;
        if (right == -1)
            right = columns->count() - 1;
        int bottom = rows->visualIndexAt(area.bottom());
        if (bottom == -1)
            bottom = rows->count() - 1;
        const int top = rows->visualIndexAt(area.top());
        if (top == -1 || top > bottom)
            continue;
        while (bottom > top && rows->isSectionHidden(rows->logicalIndex(bottom)))
            --bottom;
        for (int visual = top; visual <= bottom; ++visual) {
            const int row = rows->logicalIndex(visual);
            // A row at 20 with a height of 30 has its line at 49, its last pixel.
            if (!rows->isSectionHidden(row))
                horizontal(area, view->rowViewportPosition(row) + view->rowHeight(row) - 1);
        }
        for (int visual = left; visual <= right; ++visual) {
            const int column = columns->logicalIndex(visual);
            if (columns->isSectionHidden(column))
                continue;
            // Left to right the line is the column's last pixel, 179 for a column at 100 that is
            // 80 wide; right to left it is the first.
            int at = view->columnViewportPosition(column);
            if (!rightToLeft)
                at += view->columnWidth(column) - 1;
            vertical(area, at);
        }
        if (edgeWhenHidden && columns->isHidden()) {
            const int row = rows->logicalIndex(top);
            if (!rows->isSectionHidden(row) && view->rowViewportPosition(row) == area.top())
                horizontal(area, area.top());
        }
        if (edgeWhenHidden && rows->isHidden()) {
            const int column = columns->logicalIndex(left);
            if (!columns->isSectionHidden(column)) {
                int at = view->columnViewportPosition(column);
                if (rightToLeft)
                    at += view->columnWidth(left) - 1;
                if (at == (rightToLeft ? area.right() : area.left()))
                    vertical(area, at);
            }
        }
    }
}
