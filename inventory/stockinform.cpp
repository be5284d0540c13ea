#include "stockinform.h"

#include "itemselectpanel.h"
#include "stockdocuments.h"

#include <QHideEvent>

StockInForm::StockInForm(QWidget* parent)
    : StockDocumentEditor(parent)
{
    setupUi(this);
    bind({ leCode, deDate, leHandler, leMoney, leNote, leCurrentWh, view, tbAdd, tbDel, pbSave, pbReset },
        { InventoryPrivilege::StockIn, InventoryPrivilege::ChangeStockIn, 8, tr("删除出错") });
    proposeCode(StockInModel::newCode(QDate::currentDate()));
    connect(tbDel, &QToolButton::clicked, this, &StockInForm::delStockInItem);
}

void StockInForm::newStockIn()
{
    startNew();
}

bool StockInForm::editStockIn(int id)
{
    if (!startEdit(id))
        return false;
    showHeader(doc->code, doc->in_date, doc->handler, doc->note);
    refreshItems();
    return true;
}

void StockInForm::addStockInItem(StockInItemModel* item)
{
    addLine(item);
}

void StockInForm::delStockInItem()
{
    delLine();
}

void StockInForm::connectPicker(ItemSelectPanel* panel)
{
    panel->setStockInMode();
    connect(panel, qOverload<StockInItemModel*>(&ItemSelectPanel::itemSelected), this, &StockInForm::addStockInItem);
}

bool StockInForm::store(double money, bool takeCode, QString* error)
{
    doc->code = leCode->text();
    doc->in_date = deDate->date();
    doc->handler = leHandler->text();
    doc->money = money;
    doc->note = leNote->text();
    if (!StockDocuments::saveStockIn(*doc, items, deletedItems, takeCode, error))
        return false;
    leCode->setText(doc->code);
    return true;
}

void StockInForm::closeAfterSave()
{
    accept();
}

void StockInForm::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    if (itemSelectPanel && itemSelectPanel->isVisible())
        itemSelectPanel->hide();
}
