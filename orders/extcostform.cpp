/*
 * Takes one new additional cost for an order and stores it. A change of price or quantity
 * recomputes the money field, and saving copies the fields into a new ExtCostModel, closing the
 * dialog only when its save succeeded. The caller sets orderId before running the dialog, because
 * saving does nothing while it is negative.
 */
#include "extcostform.h"

#include "editguard.h"
#include "extcostmodel.h"
#include "globalparam.h"
#include "moneytext.h"
#include "numberfield.h"
#include "ordermodel.h"
#include "xinfodlg.h"


namespace {
const char* const requiredStyle = "background-color: rgb(255, 176, 178);";
}

ExtCostForm::ExtCostForm(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    m_edits = new EditGuard(this);
    lName->hide();
    leName->hide();
    lePrice->setValidator(new NumberField::DecimalValidator(lePrice));
    leQuantity->setValidator(new NumberField::DecimalValidator(leQuantity));
    connect(pbSave, &QPushButton::clicked, this, &ExtCostForm::save);
    connect(lePrice, &QLineEdit::textChanged, this, &ExtCostForm::calculate);
    connect(leQuantity, &QLineEdit::textChanged, this, &ExtCostForm::calculate);
}

ExtCostForm::~ExtCostForm() = default;

void ExtCostForm::setQuantity(double quantity)
{
    leQuantity->setText(MoneyText::text(quantity));
}

void ExtCostForm::setPrice(double price)
{
    lePrice->setText(MoneyText::text(price));
}

void ExtCostForm::setUnit(const QString& unit)
{
    cbUnit->setEditText(unit);
}

void ExtCostForm::setReason(const QString& reason)
{
    teReason->setPlainText(reason);
}

double ExtCostForm::price() const
{
    return NumberField::toDouble(lePrice);
}

double ExtCostForm::quantity() const
{
    return NumberField::toDouble(leQuantity);
}

double ExtCostForm::money() const
{
    return NumberField::toDouble(leMoney);
}

QString ExtCostForm::reason() const
{
    return teReason->toPlainText();
}

void ExtCostForm::calculate()
{
    // Replaces whatever the field held, so an amount typed by hand lasts until price or quantity
    // changes again: 12.5 times 4 puts 50 here.
    leMoney->setText(MoneyText::money(price() * quantity()));
}

void ExtCostForm::save()
{
    if (orderId < 0)
        return;
    const QList<QWidget*> required = { lePrice, leQuantity, leMoney, teReason };
    // Stops at the first empty field, marking and focusing it; fields before it that are now
    // filled lose their mark.
    for (QWidget* field : required) {
        const bool empty
            = field == teReason ? teReason->toPlainText().isEmpty() : static_cast<QLineEdit*>(field)->text().isEmpty();
        if (empty) {
            field->setStyleSheet(QLatin1String(requiredStyle));
            field->setFocus();
            return;
        }
        field->setStyleSheet(QString());
    }
    // A number that does not read as shown stops the save instead of storing 0.
    if (NumberField::refuseUnacceptable({ lePrice, leQuantity, leMoney }))
        return;
    ExtCostModel cost(-1);
    cost.name = leName->text();
    cost.price = price();
    cost.quantity = quantity();
    // Taken from the field, not multiplied again, so an amount the user overwrote is the one
    // stored.
    cost.money = money();
    cost.unit = cbUnit->currentText();
    cost.reason = reason();
    cost.order_id = orderId;
    // On failure the dialog stays open with its input. RowMissing is set by save() when the
    // order's row was not there to hold, hence the order's own message.
    if (cost.save())
        accept();
    else
        XInfoDlg::information(this, tr("提示"),
            tr("附加费用没有保存。") + QLatin1Char('\n')
                + (cost.saveError() == Record::RowMissing ? OrderModel::goneText() : cost.saveErrorText()));
}

void ExtCostForm::reject()
{
    // Escape and the window's close button arrive here too, as QDialog routes both through
    // reject().
    if (m_edits->mayLeave())
        QDialog::reject();
}
