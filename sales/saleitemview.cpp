#include "saleitemview.h"

#include "listpages.h"
#include "moneydelegate.h"
#include "saleitemmodel.h"

#include <QScrollBar>

SaleItemView::SaleItemView(QWidget* parent)
    : QTableView(parent)
{
    m_model = new SaleItemModel(this);
    // The lines of a sale chosen come from the list's own thread: a table another session holds never holds the
    // window.
    m_model->setReadInPages(true);
    setModel(m_model);
    MoneyDelegate::install(this);
    // Rows of one line: a text wider than its cell is drawn as that line elided, not wrapped as a paragraph.
    setWordWrap(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int column : { SaleItemModel::ColId, SaleItemModel::ColSaleId, SaleItemModel::ColStockOutFlag,
             SaleItemModel::ColInventoryId })
        hideColumn(column);
}

void SaleItemView::filterBySaleId(int id)
{
    saleId = id;
    m_model->filterBySaleId(id);
}

void SaleItemView::refresh()
{
    const int h = horizontalScrollBar()->value();
    const int v = verticalScrollBar()->value();
    m_model->filterBySaleId(saleId);
    ListPages::whenRead(m_model, this, [this, h, v] {
        horizontalScrollBar()->setValue(h);
        verticalScrollBar()->setValue(v);
    });
}
