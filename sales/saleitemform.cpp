/*
 * Edits one line of a sale and stores it through SaleItemModel. A caller runs setSaleId() for a
 * new line or load() for a stored one before showing the dialog, since the sale id starts at -1.
 * Goods picked in the panel fill the fields and leave their stock id behind, and a change of price
 * or count rewrites the amount. save() reads the values back from the fields, so the text shown
 * there is what gets stored.
 */
#include "saleitemform.h"

#include "appstyle.h"
#include "combotext.h"
#include "editguard.h"
#include "globalparam.h"
#include "inventorymodel.h"
#include "inventorysetting.h"
#include "itemselectpanel.h"
#include "numberfield.h"
#include "saleitemmodel.h"
#include "saleprivilege.h"
#include "stocktext.h"
#include "unitmodel.h"
#include "xinfodlg.h"

SaleItemForm::SaleItemForm(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    m_edits = new EditGuard(this);
    if (QStyle* style = ownedStyle(QStringLiteral("Fusion"), this))
        setStyle(style);
    for (QLineEdit* field : { leLength, leWeightRate, leCount, lePrice, leDiscount, leWeight, leMoney })
        StockText::acceptNumbers(field);
    connect(tbBrowse, &QPushButton::clicked, this, &SaleItemForm::browse);
    connect(pbSave, &QPushButton::clicked, this, &SaleItemForm::save);
    connect(tbUnitSet, &QToolButton::clicked, this, &SaleItemForm::unitSet);
    // textChanged also fires for setText(), so load() and fillByInventoryId() recompute the amount
    // too, not only typing.
    connect(lePrice, &QLineEdit::textChanged, this, &SaleItemForm::calcMoney);
    connect(leCount, &QLineEdit::textChanged, this, &SaleItemForm::calcMoney);
    refillUnits();
}

void SaleItemForm::refillUnits()
{
    cbUnit->clear();
    cbUnit->addItems(UnitModel::getNames());
}

void SaleItemForm::setSaleId(int id)
{
    saleId = id;
}

void SaleItemForm::load(int id)
{
    itemId = id;
    const SaleItemModel line(id);
    saleId = line.sale_id;
    leName->setText(line.name);
    leSpec->setText(line.spec);
    leColor->setText(line.color);
    leWeight->setText(StockText::number(line.weight));
    leLength->setText(StockText::number(line.length));
    // Setting count and price runs calcMoney(), so the stored amount must be written after both: a
    // stored 95 with price 10 and count 10 would otherwise show as 100.
    leCount->setText(StockText::number(line.count));
    lePrice->setText(StockText::number(line.price));
    leDiscount->setText(StockText::number(line.discount));
    ComboText::show(cbUnit, line.unit);
    // The stored amount, even where it differs from price × count.
    leMoney->setText(StockText::money(line.money));
    teNote->setPlainText(line.note);
    inventoryId = line.inventory_id;
    const InventoryModel item(inventoryId);
    // A typed-in line has inventory id -1 and shows 0 here. The rate is for display: save() does
    // not store it.
    leWeightRate->setText(StockText::number(inventoryId >= 0 ? item.weight_rate : 0));
}

void SaleItemForm::browse()
{
    // Created at the first click and then kept, so later clicks reuse one panel and one
    // connection.
    if (!itemPanel) {
        itemPanel = new ItemSelectPanel(this);
        itemPanel->setPlainMode();
        connect(itemPanel, qOverload<int>(&ItemSelectPanel::itemSelected), this, &SaleItemForm::fillByInventoryId);
    }
    itemPanel->show();
}

// Count, discount, weight and note keep what was typed; a new price recomputes the amount with the
// present count.
void SaleItemForm::fillByInventoryId(int id)
{
    const InventoryModel item(id);
    leName->setText(item.name);
    leSpec->setText(item.spec);
    leColor->setText(item.color);
    lePrice->setText(StockText::number(item.price_out));
    leWeightRate->setText(StockText::number(item.weight_rate));
    leLength->setText(StockText::number(item.length));
    // A line is sold in its goods' unit (glass in 平方, profiles in 支).
    if (!item.unit.isEmpty())
        ComboText::show(cbUnit, item.unit);
    inventoryId = id;
}

// The discount takes no part: price 12.5 and count 3 give 37.5 whatever it says. An amount typed
// by hand lasts until price or count changes again.
void SaleItemForm::calcMoney()
{
    const double amount
        = roundByPrecision(NumberField::toDouble(lePrice) * NumberField::toDouble(leCount), MoneyPrecision);
    leMoney->setText(StockText::money(amount));
}

void SaleItemForm::unitSet()
{
    InventorySetting setting(this);
    setting.exec();
    refillUnits();
}

void SaleItemForm::save()
{
    if (!SalePrivilege::check(this))
        return;
    // A line sells goods: without them it would take nothing out of stock and name nothing.
    if (leName->text().trimmed().isEmpty()) {
        XInfoDlg::information(this, tr("提示"), tr("“名称”没有填写:请点击“浏览”选择要销售的货品。"));
        tbBrowse->setFocus();
        return;
    }
    // A number that does not read as shown stops the save with its field marked.
    if (NumberField::refuseUnacceptable({ leLength, leCount, lePrice, leDiscount, leWeight, leMoney }))
        return;
    // Id -1 starts a new line; a stored id reads its row first, so stock_out_flag, which the form
    // does not hold, keeps its value.
    SaleItemModel line(itemId);
    line.name = leName->text();
    line.spec = leSpec->text();
    line.color = leColor->text();
    line.sale_id = saleId;
    line.weight = NumberField::toDouble(leWeight);
    line.count = NumberField::toDouble(leCount);
    line.price = NumberField::toDouble(lePrice);
    line.discount = NumberField::toDouble(leDiscount);
    line.money = roundByPrecision(NumberField::toDouble(leMoney), MoneyPrecision);
    line.note = teNote->toPlainText();
    line.length = NumberField::toDouble(leLength);
    line.unit = cbUnit->currentText();
    line.inventory_id = inventoryId;
    if (!line.save()) {
        XInfoDlg::information(this, tr("提示"), line.saveErrorText());
        return;
    }
    // Kept so that lineId() names a newly stored line after the dialog closes.
    itemId = line.id;
    accept();
}

// Escape and closing the window arrive here as well; accept() does not, so a finished save asks
// nothing.
void SaleItemForm::reject()
{
    if (m_edits->mayLeave())
        QDialog::reject();
}
