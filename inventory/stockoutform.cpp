/*
 * Shows one stock-out document in its editor window and collects the fields back for saving, on
 * top of the shared StockDocumentEditor. An edit begins with startEdit, which has to succeed
 * before the fields are filled from doc. On saving, store copies the fields into doc and hands it,
 * with the lines held and the lines deleted, to StockDocuments.
 */
#include "stockoutform.h"

#include "combotext.h"
#include "itemselectpanel.h"
#include "stockdocuments.h"

StockOutForm::StockOutForm(QWidget* parent)
    : StockDocumentEditor(parent)
{
    setupUi(this);
    // The widgets given here exist only once setupUi has run.
    bind({ leCode, deDate, leHandler, leMoney, leNote, leCurrentWh, view, tbAdd, tbDel, pbSave, pbReset },
        { InventoryPrivilege::StockOut, InventoryPrivilege::ChangeStockOut, 6, tr("删除！") });
    connect(tbDel, &QToolButton::clicked, this, &StockOutForm::delStockOutItem);
}

void StockOutForm::newStockOut()
{
    startNew();
}

bool StockOutForm::editStockOut(int id)
{
    if (!startEdit(id))
        return false;
    showHeader(doc->code, doc->out_date, doc->handler, doc->note);
    leOrderCode->setText(doc->order_code);
    leProductName->setText(doc->product);
    ComboText::show(cbType, doc->out_type);
    refreshItems();
    // Its lines belong to order lines, cutting-list rows or sale lines, which give them back themselves.
    if (StockDocuments::stockOutMadeElsewhere(id))
        showReadOnly(StockDocuments::madeElsewhereText());
    return true;
}

void StockOutForm::setOrderCode(const QString& code)
{
    leOrderCode->setText(code);
}

void StockOutForm::setProductName(const QString& product)
{
    leProductName->setText(product);
}

void StockOutForm::addStockOutItem(StockOutItemModel* item)
{
    addLine(item);
}

void StockOutForm::delStockOutItem()
{
    delLine();
}

void StockOutForm::connectPicker(ItemSelectPanel* panel)
{
    panel->setStockOutMode();
    // itemSelected is overloaded; the cast picks the signal that carries a stock-out line.
    connect(panel, qOverload<StockOutItemModel*>(&ItemSelectPanel::itemSelected), this, &StockOutForm::addStockOutItem);
}

bool StockOutForm::store(double money, bool takeCode, QString* error)
{
    doc->code = leCode->text();
    doc->out_date = deDate->date();
    doc->handler = leHandler->text();
    doc->order_code = leOrderCode->text();
    doc->product = leProductName->text();
    doc->money = money;
    doc->note = leNote->text();
    // A kind written elsewhere that the box does not offer stays as it was.
    if (cbType->currentIndex() >= 0)
        doc->out_type = cbType->currentText();
    // doc already holds the field values when the save is tried, so it keeps them when the save
    // fails.
    return StockDocuments::saveStockOut(*doc, items, deletedItems, takeCode, error);
}

void StockOutForm::clearKindFields()
{
    // Only the two texts are emptied; the kind box keeps its choice.
    leOrderCode->clear();
    leProductName->clear();
}

void StockOutForm::setKindFieldsReadOnly(bool readOnly)
{
    leOrderCode->setReadOnly(readOnly);
    leProductName->setReadOnly(readOnly);
    // A combo box has no read-only state, so it is disabled instead.
    cbType->setEnabled(!readOnly);
}

void StockOutForm::closeAfterSave()
{
    reset();
    hide();
}
