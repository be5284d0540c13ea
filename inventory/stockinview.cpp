#include "stockinview.h"

#include "stockinform.h"
#include "stockinmodel.h"

StockInView::StockInView(QWidget* parent)
    : StockDocumentView(parent)
{
    model = new StockInModel(static_cast<QObject*>(this));
    // Years of documents: read a page at a time, on the list's own thread.
    model->setReadInPages(true);
    form = new StockInForm(this);
    setDocuments(model, form,
        { QStringLiteral("in_date"), InventoryPrivilege::StockIn, InventoryPrivilege::ChangeStockIn,
            tr("确定要删除入库单%1吗? 它入库的数量将从库存中减去。"), tr("删除入库单失败"), QString() });
}

void StockInView::startNew()
{
    form->newStockIn();
}

void StockInView::editStored(int id)
{
    StockInForm editor(this);
    if (!editor.editStockIn(id))
        return sayNotRead();
    editor.exec();
}

StockDocuments::RemoveResult StockInView::removeDocument(int id)
{
    return StockDocuments::removeStockIn(id);
}
