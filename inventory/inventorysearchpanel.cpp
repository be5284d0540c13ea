/*
 * Turns Enter, the button or a change of warehouse into one search signal carrying warehouse and
 * keyword.
 */
#include "inventorysearchpanel.h"

#include "warehousemodel.h"

InventorySearchPanel::InventorySearchPanel(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    connect(leKeywords, &QLineEdit::returnPressed, this, &InventorySearchPanel::doSearch);
    connect(pbSearch, &QPushButton::clicked, this, &InventorySearchPanel::doSearch);
    connect(cbWarehouse, qOverload<int>(&QComboBox::currentIndexChanged), this, &InventorySearchPanel::doSearch);
}

void InventorySearchPanel::doSearch()
{
    QString warehouse = cbWarehouse->currentText();
    // This text must match the entry showEvent() adds, or the label itself would be sent as a
    // warehouse name.
    if (warehouse == tr("所有仓库"))
        warehouse.clear();
    emit search(warehouse, leKeywords->text());
}

void InventorySearchPanel::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Refilling changes the current index, so showing the panel sends a search by itself.
    cbWarehouse->clear();
    cbWarehouse->addItems(QStringList { tr("所有仓库") } + WarehouseModel::getNames());
    leKeywords->setFocus(Qt::OtherFocusReason);
}
