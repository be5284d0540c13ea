#include "screenxtableview.h"

#include "screenxheaderview.h"
#include "xsqltabelmodel.h"

#include <QScrollBar>
#include <QSqlTableModel>

namespace workshop {

XTableView::XTableView(QWidget* parent)
    : QTableView(parent)
    , headerView(new XHeaderView(this))
{
    setHorizontalHeader(headerView);
    connect(headerView, &XHeaderView::renamed, this, &XTableView::renamed);
}

void XTableView::refresh()
{
    const int x = horizontalScrollBar()->value();
    const int y = verticalScrollBar()->value();
    if (auto* table = qobject_cast<QSqlTableModel*>(model())) {
        table->select();
        // The model fetches its rows in batches; bring in enough of them to scroll back.
        const int rowHeight = qMax(1, verticalHeader()->defaultSectionSize());
        const int wanted = verticalScrollMode() == ScrollPerItem ? y + viewport()->height() / rowHeight + 1
                                                                 : (y + viewport()->height()) / rowHeight + 1;
        XSqlTabelModel::fetchAll(table, wanted);
        // The scroll ranges follow the new rows now, not at the next layout.
        updateGeometries();
    }
    horizontalScrollBar()->setValue(x);
    verticalScrollBar()->setValue(y);
    emit refreshed();
}

} // namespace workshop
