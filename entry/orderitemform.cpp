/*
 * Shows one order line in a dialog and writes the edited fields back. loadItem reads the line into
 * record and fills the widgets from it; save takes the opposite way through the same record and
 * hands it to OrderEntrySave. The dialog closes as accepted only when that succeeds. Until
 * loadItem is called, record is an empty line with id -1.
 */
#include "orderitemform.h"

#include "editguard.h"
#include "inventorydlg.h"
#include "moneytext.h"
#include "numberfield.h"
#include "orderentrysave.h"
#include "orderitemmodel.h"
#include "ordermodel.h"
#include "xinfodlg.h"


OrderItemForm::OrderItemForm(QWidget* parent)
    : QDialog(parent)
    , record(new OrderItemModel(-1))
{
    setupUi(this);
    m_edits = new EditGuard(this);
    for (QLineEdit* edit : { leQuantity, lePrice, leMoney, leCost })
        edit->setValidator(new NumberField::DecimalValidator(edit));
    connect(pbSave, &QPushButton::clicked, this, &OrderItemForm::save);
    connect(tbBrowse, &QToolButton::clicked, this, &OrderItemForm::browseInventory);
}

OrderItemForm::~OrderItemForm()
{
    // record has no QObject parent that would delete it, so a pointer got from item() ends with
    // the dialog.
    delete record;
}

void OrderItemForm::loadItem(int itemId)
{
    record->load(itemId);
    leName->setText(record->name);
    leCode->setText(record->code);
    leSpec->setText(record->spec);
    leQuantity->setText(MoneyText::text(record->quantity));
    lePrice->setText(MoneyText::text(record->price));
    leMoney->setText(MoneyText::text(record->money));
    leCost->setText(MoneyText::text(record->cost));
    cbUnit->setEditText(record->unit);
    teDesc->setPlainText(record->description);
    leBackReason->setText(record->back_reason);
    cbBack->setChecked(record->back != 0);
}

void OrderItemForm::save()
{
    // A number that does not read as shown stops the save instead of storing 0.
    if (NumberField::refuseUnacceptable({ leQuantity, lePrice, leMoney, leCost }))
        return;
    record->name = leName->text();
    record->code = leCode->text();
    record->spec = leSpec->text();
    record->quantity = NumberField::toDouble(leQuantity);
    record->price = NumberField::toDouble(lePrice);
    record->money = NumberField::toDouble(leMoney);
    record->cost = NumberField::toDouble(leCost);
    record->unit = cbUnit->currentText();
    record->description = teDesc->toPlainText();
    // Any value other than 0 is shown as ticked, but a tick is stored as 1: a line loaded with 3
    // is saved with 1.
    record->back = cbBack->isChecked() ? 1 : 0;
    record->back_reason = leBackReason->text();
    // The order's money follows its lines in the same transaction.
    QString error;
    if (OrderEntrySave::saveLineFields(*record, &error)) {
        accept();
        return;
    }
    // The dialog stays open with the typed values. record already holds them, and the next attempt
    // copies them from the widgets again.
    XInfoDlg::information(this, tr("提示"), tr("保存失败") + QLatin1Char('\n') + error);
}

void OrderItemForm::browseInventory()
{
    // Without materials the dialog lists every stock item.
    InventoryDlg dlg(this);
    dlg.exec();
}

void OrderItemForm::reject()
{
    // Escape and the window's close button arrive here too, as QDialog sends both through reject.
    // A successful save leaves by accept and is not asked.
    if (m_edits->mayLeave())
        QDialog::reject();
}
