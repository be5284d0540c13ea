#include "orderitemform.h"

#include "inventorydlg.h"
#include "orderitemmodel.h"
#include "xinfodlg.h"

#include <QLocale>

namespace {
// The shortest text that reads back as the same number, so a save stores what was loaded.
QString numberText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}
}

OrderItemForm::OrderItemForm(QWidget* parent)
    : QDialog(parent)
    , record(new OrderItemModel(-1))
{
    setupUi(this);
    connect(pbSave, &QPushButton::clicked, this, &OrderItemForm::save);
    connect(tbBrowse, &QToolButton::clicked, this, &OrderItemForm::browseInventory);
}

OrderItemForm::~OrderItemForm()
{
    delete record;
}

void OrderItemForm::loadItem(int itemId)
{
    record->load(itemId);
    leName->setText(record->name);
    leCode->setText(record->code);
    leSpec->setText(record->spec);
    leQuantity->setText(numberText(record->quantity));
    lePrice->setText(numberText(record->price));
    leMoney->setText(numberText(record->money));
    leCost->setText(numberText(record->cost));
    cbUnit->setEditText(record->unit);
    teDesc->setPlainText(record->description);
    leBackReason->setText(record->back_reason);
    cbBack->setChecked(record->back != 0);
}

void OrderItemForm::save()
{
    record->name = leName->text();
    record->code = leCode->text();
    record->quantity = leQuantity->text().toDouble();
    record->price = lePrice->text().toDouble();
    record->money = leMoney->text().toDouble();
    record->unit = cbUnit->currentText();
    record->description = teDesc->toPlainText();
    record->back_reason = leBackReason->text();
    if (record->save())
        accept();
    else
        XInfoDlg::information(this, tr("提示"), tr("保存失败"));
}

void OrderItemForm::browseInventory()
{
    // Without materials the dialog lists every stock item.
    InventoryDlg dlg(this);
    dlg.exec();
}
