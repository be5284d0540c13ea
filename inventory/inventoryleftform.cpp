/*
 * Enters one leftover piece against a stock item. The picker reports an item id to
 * fillByInventoryId(), which copies the item's texts and lengths and enables OK; save() then
 * checks the typed length and stores an InventoryLeftModel. An itemId below 1 means no valid item
 * is chosen, and nothing can be saved.
 */
#include "inventoryleftform.h"

#include "editguard.h"
#include "inventoryleftmodel.h"
#include "inventorymodel.h"
#include "itemselectpanel.h"
#include "moneytext.h"
#include "numberfield.h"
#include "stocktext.h"
#include "stockunits.h"
#include "xinfodlg.h"

#include <QDate>

InventoryLeftForm::InventoryLeftForm(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    m_edits = new EditGuard(this);
    pbOk->setEnabled(false);
    StockText::acceptNumbers(leQuantity);
    connect(tbBrowse, &QToolButton::clicked, this, &InventoryLeftForm::browse);
    connect(pbOk, &QPushButton::clicked, this, &InventoryLeftForm::save);
}

void InventoryLeftForm::browse()
{
    // Made on first use and kept as a child of the form, so the signal is connected once and later
    // calls just show it again.
    if (!itemPicker) {
        itemPicker = new ItemSelectPanel(this);
        itemPicker->setPlainMode();
        connect(
            itemPicker, qOverload<int>(&ItemSelectPanel::itemSelected), this, &InventoryLeftForm::fillByInventoryId);
    }
    itemPicker->show();
}

void InventoryLeftForm::fillByInventoryId(int id)
{
    const InventoryModel item(id);
    // An id without a stored row becomes -1, which keeps OK disabled.
    itemId = item.isStored() ? id : -1;
    leName->setText(item.name);
    leColor->setText(item.color);
    leSpec->setText(item.spec);
    leUnit->setText(item.unit);
    barLength = item.length;
    scrapLength = item.trash;
    leTrash->setText(StockText::number(item.trash));
    leLength->setText(StockText::number(item.length));
    pbOk->setEnabled(itemId >= 1);
}

void InventoryLeftForm::save()
{
    if (itemId < 1)
        return;
    if (leQuantity->text().trimmed().isEmpty() || NumberField::refuseUnacceptable({ leQuantity })) {
        leQuantity->setFocus();
        return;
    }
    // Both lengths are rounded the same way before they are compared.
    const double left = StockUnits::metres(NumberField::toDouble(leQuantity));
    const double scrap = StockUnits::metres(scrapLength);
    // A leftover is cut from a bar of the profile: it can be no longer than the longest bar stocked.
    double longest = barLength;
    for (double length : InventoryModel::lengthsOf(leName->text(), leSpec->text(), leColor->text(), nullptr, nullptr))
        longest = qMax(longest, length);
    // With a scrap length of 0.5 and a longest bar of 6, 0.3 is refused and 0.5 passes. Scrap must
    // be stopped here because the model's save() would delete it at once and still return true. If
    // no bar length is known, longest is 0 and the upper limit is not applied.
    QString refusal;
    if (left <= 0)
        refusal = tr("余料长度必须大于0");
    else if (left < scrap)
        refusal = tr("余料长度低于废料上限%1米,是废料,不能录入").arg(StockText::number(scrap));
    else if (longest > 0 && left > longest + StockUnits::lengthTolerance())
        refusal = tr("余料长度%1米超过该型材最长的整支长度%2米,不能录入")
                      .arg(StockText::number(left), StockText::number(longest));
    if (!refusal.isEmpty()) {
        leQuantity->setStyleSheet(MoneyText::markStyle());
        XInfoDlg::information(this, tr("提示"), refusal);
        leQuantity->setFocus();
        return;
    }
    InventoryLeftModel piece;
    piece.inventory_id = itemId;
    piece.name = leName->text();
    piece.spec = leSpec->text();
    piece.color = leColor->text();
    piece.unit = leUnit->text();
    piece.length = barLength;
    piece.length_left = left;
    piece.left_date = QDate::currentDate();
    piece.trash = scrapLength;
    if (!piece.save()) {
        XInfoDlg::information(this, tr("提示"), tr("保存余料失败: %1").arg(piece.saveErrorText()));
        return;
    }
    storedId = piece.id;
    accept();
}

void InventoryLeftForm::reject()
{
    if (m_edits->mayLeave())
        QDialog::reject();
}
