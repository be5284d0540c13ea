/*
 * Gives the shared document view its stock-out model, form and delete texts, and answers its hooks
 * for adding, editing and deleting. New documents use the one form kept with the view, stored ones
 * a form made for that call.
 */
#include "stockoutview.h"

#include "stockoutform.h"
#include "stockoutmodel.h"
#include "xinfodlg.h"

StockOutView::StockOutView(QWidget* parent)
    : StockDocumentView(parent)
{
    model = new StockOutModel(static_cast<QObject*>(this));
    // Years of documents: read a page at a time, on the list's own thread.
    model->setReadInPages(true);
    form = new StockOutForm(this);
    setDocuments(model, form,
        { QStringLiteral("out_date"), InventoryPrivilege::StockOut, InventoryPrivilege::ChangeStockOut,
            tr("确定要删除出库单%1吗? 它出库的数量将退回库存。"), tr("删除出库单失败"),
            StockDocuments::madeElsewhereText() });
    // Connected after setDocuments, since a Qt view gets a new selection model whenever its model
    // is set.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, &StockOutView::sendSelected);
    setColumnHidden(model->fieldIndex(QStringLiteral("order_id")), true);
    setColumnHidden(model->fieldIndex(QStringLiteral("order_item_id")), true);
}

void StockOutView::sendSelected()
{
    const int id = currentId();
    if (id >= 0)
        emit selected(id);
}

void StockOutView::startNew()
{
    form->newStockOut();
}

void StockOutView::editStored(int id)
{
    StockOutForm editor(this);
    if (!editor.editStockOut(id))
        return sayNotRead();
    // The notice comes before exec, so the user knows why nothing can be changed when the form
    // opens.
    if (editor.isReadOnly())
        XInfoDlg::information(this, tr("提示"), StockDocuments::madeElsewhereText());
    editor.exec();
}

StockDocuments::RemoveResult StockOutView::removeDocument(int id)
{
    return StockDocuments::removeStockOut(id);
}
