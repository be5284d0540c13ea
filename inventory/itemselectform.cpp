/*
 * Shows one stock item and turns a typed amount of metres, kilograms or bars into the quantity its
 * caller reads. setItem() fills the fields before the dialog runs. A change of the input or of
 * either unit box runs unitConvert(), which writes its result into the quantity field. Enter in
 * either number field and the OK button lead to doOk(), which closes the dialog only on an
 * acceptable, nonzero quantity.
 */
#include "itemselectform.h"

#include "fieldlabel.h"
#include "globalparam.h"
#include "inventorymodel.h"
#include "moneytext.h"
#include "numberfield.h"
#include "stocktext.h"

ItemSelectForm::ItemSelectForm(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    StockText::acceptNumbers(leQuantity);
    StockText::acceptNumbers(leInput);
    // After the key: a refusal's message must not open inside it.
    connect(leQuantity, &QLineEdit::returnPressed, this, &ItemSelectForm::doOk, Qt::QueuedConnection);
    connect(leInput, &QLineEdit::textChanged, this, &ItemSelectForm::unitConvert);
    connect(cbFrom, qOverload<int>(&QComboBox::currentIndexChanged), this, &ItemSelectForm::unitConvert);
    connect(cbTo, qOverload<int>(&QComboBox::currentIndexChanged), this, &ItemSelectForm::unitConvert);
    connect(pbOk, &QPushButton::clicked, this, &ItemSelectForm::doOk);
    connect(leInput, &QLineEdit::returnPressed, this, &ItemSelectForm::doOk, Qt::QueuedConnection);
    // Bar length and weight per bar serve the conversion only; they reach no line and no item.
    leLength->setEnabled(g_auto_stock_by_meter);
    leWeightRate->setEnabled(g_auto_stock_by_meter);
    StockText::acceptNumbers(leLength);
    StockText::acceptNumbers(leWeightRate);
}

// Copies the texts and keeps no pointer, so the item need not outlive the call; it must not be
// null.
void ItemSelectForm::setItem(const InventoryModel* item)
{
    leName->setText(item->name);
    leSpec->setText(item->spec);
    leColor->setText(item->color);
    leUnit->setText(item->unit);
    leLength->setText(StockText::number(item->length));
    leWeightRate->setText(StockText::number(item->weight_rate));
    leNowQuantity->setText(StockText::number(item->quantity));
}

double ItemSelectForm::quantity() const
{
    return StockText::read(leQuantity->text());
}

void ItemSelectForm::showTip(const QString& tip)
{
    lStatus->setText(tip);
    lStatus->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
}

void ItemSelectForm::unitConvert()
{
    // An emptied input leaves the quantity as it stands.
    if (leInput->text().isEmpty())
        return;
    const double length = StockText::read(leLength->text());
    const double weight = StockText::read(leWeightRate->text());
    // Both serve as divisors below, so a zero in either stops the conversion, even one whose
    // formula needs only the other.
    if (length == 0 || weight == 0) {
        showTip(tr("长度或支重有误"));
        leQuantity->clear();
        return;
    }
    bool typed = false;
    const double x = StockText::read(leInput->text(), &typed);
    if (!typed) {
        // Said while typing, in the form's own tip line: a box for each key would stop the typing.
        showTip(NumberField::refusalText(FieldLabel::of(leInput), leInput->text(), leInput->validator()));
        // The result of an earlier input goes, or OK could hand over a number that no longer
        // matches the input.
        leQuantity->clear();
        return;
    }
    // The indexes are compared with the enum, so both boxes must list metres, kilograms and bars
    // in that order.
    const int from = cbFrom->currentIndex();
    const int to = cbTo->currentIndex();
    enum { Metres, Kilograms, Bars };
    // With a bar length of 6 and a weight of 9 per bar, 12 metres give 12 / 6 * 9 = 18 kilograms
    // or 12 / 6 = 2 bars. Equal units match no branch and leave 0.
    double result = 0;
    if (from == Metres && to == Kilograms)
        result = x / length * weight;
    else if (from == Metres && to == Bars)
        result = x / length;
    else if (from == Kilograms && to == Metres)
        result = x / weight * length;
    else if (from == Kilograms && to == Bars)
        result = x / weight;
    else if (from == Bars && to == Metres)
        result = x * length;
    else if (from == Bars && to == Kilograms)
        result = x * weight;
    leQuantity->setText(MoneyText::significant(result));
    if (from == to)
        showTip(tr("不转换"));
}

void ItemSelectForm::doOk()
{
    // A word is no quantity: refused naming the field, as a quantity of nothing is marked.
    if (NumberField::refuseUnacceptable({ leQuantity }))
        return;
    if (quantity() == 0) {
        leQuantity->setStyleSheet(QStringLiteral("background-color: rgb(255, 176, 178);"));
        leQuantity->setFocus();
        return;
    }
    accept();
}

void ItemSelectForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Text left in the input is selected, so the first key typed replaces it.
    leInput->setFocus(Qt::OtherFocusReason);
    leInput->selectAll();
}
