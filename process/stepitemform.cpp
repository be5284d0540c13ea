#include "stepitemform.h"

#include "globalparam.h"
#include "processnumber.h"
#include "stepdefinedlg.h"
#include "stepdefinemodel.h"
#include "stepitemmodel.h"
#include "unitmodel.h"
#include "workerdlg.h"
#include "xinfodlg.h"

namespace {
// The earliest time an edit holds stands for "not set" and shows blank.
const QDateTime Unset(QDate(1900, 1, 1), QTime(0, 0));
}

StepItemForm::StepItemForm(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    for (QDateTimeEdit* edit : { dteStart, dteEnd }) {
        edit->setMinimumDateTime(Unset);
        edit->setSpecialValueText(QStringLiteral(" "));
    }
    fillLists();
    connect(cbStepName, &QComboBox::currentIndexChanged, this,
        [this](int index) { fillDefaultWorker(cbStepName->itemText(index)); });
    connect(tbBrowseStepName, &QToolButton::clicked, this, &StepItemForm::browseStepName);
    connect(tbBrowseWorker, &QToolButton::clicked, this, &StepItemForm::browseWorker);
    connect(lePrice, &QLineEdit::textChanged, this, &StepItemForm::calculateMoney);
    connect(leQuantity, &QLineEdit::textChanged, this, &StepItemForm::calculateMoney);
    connect(pbSave, &QPushButton::clicked, this, &StepItemForm::save);
    // A step entered by hand is not finished until someone finishes it.
    showTime(dteEnd, QDateTime());
}

void StepItemForm::fillLists()
{
    defaultWorkers = StepDefineModel::getDefaultWorkers();
    cbStepName->clear();
    cbStepName->addItems(defaultWorkers.keys());
    dteStart->setDateTime(QDateTime::currentDateTime());
    dteEnd->setDateTime(QDateTime::currentDateTime());
    cbUnit->clear();
    cbUnit->addItems(UnitModel::getNames());
    cbMeasure->clear();
    cbMeasure->addItems(StepDefineModel::getMeasures());
}

void StepItemForm::showTime(QDateTimeEdit* edit, const QDateTime& time)
{
    edit->setDateTime(time.isValid() ? time : Unset);
}

QDateTime StepItemForm::timeOf(const QDateTimeEdit* edit)
{
    return edit->dateTime() == Unset ? QDateTime() : edit->dateTime();
}

void StepItemForm::setOrderItem(int id)
{
    orderItemId = id;
    StepItemModel texts(-1);
    texts.takeOrderItemTexts(id);
    leOrderCode->setText(texts.order_code);
    leCustomer->setText(texts.customer);
    leItemName->setText(texts.item_name);
    leItemCode->setText(texts.item_code);
    leSize->setText(texts.size);
    leColor->setText(texts.color);
}

void StepItemForm::load(int id)
{
    stepItemId = id;
    const StepItemModel step(id);
    cbStepName->setEditText(step.name);
    leWorker->setText(step.worker);
    showTime(dteStart, step.start_time);
    showTime(dteEnd, step.end_time);
    leQuantity->setText(ProcessNumber::text(step.quantity));
    cbUnit->setEditText(step.unit);
    lePrice->setText(ProcessNumber::text(step.price));
    // Written after quantity and price, so the stored money replaces the one computed from them.
    leMoney->setText(ProcessNumber::text(step.money));
    cbMeasure->setCurrentIndex(cbMeasure->findText(step.measure, Qt::MatchExactly | Qt::MatchCaseSensitive));
    leOrderCode->setText(step.order_code);
    leItemCode->setText(step.item_code);
    leItemName->setText(step.item_name);
    leCustomer->setText(step.customer);
    leSize->setText(step.size);
    leColor->setText(step.color);
}

void StepItemForm::save()
{
    double quantity = 0;
    double price = 0;
    double money = 0;
    if (!ProcessNumber::readField(leQuantity, &quantity) || !ProcessNumber::readField(lePrice, &price)
        || !ProcessNumber::readField(leMoney, &money))
        return;
    StepItemModel step(stepItemId);
    if (orderItemId > 0)
        step.order_item_id = orderItemId;
    step.name = cbStepName->currentText();
    step.worker = leWorker->text();
    step.start_time = timeOf(dteStart);
    step.end_time = timeOf(dteEnd);
    step.quantity = quantity;
    step.unit = cbUnit->currentText();
    step.price = price;
    step.money = money;
    step.measure = cbMeasure->currentText();
    step.order_code = leOrderCode->text();
    step.customer = leCustomer->text();
    step.item_name = leItemName->text();
    step.item_code = leItemCode->text();
    step.size = leSize->text();
    step.color = leColor->text();
    if (step.save())
        accept();
    else
        XInfoDlg::information(this, tr("提示"), tr("保存失败，加工环节可能已被其他用户删除"));
}

void StepItemForm::fillDefaultWorker(const QString& stepName)
{
    leWorker->setText(defaultWorkers.value(stepName));
}

void StepItemForm::browseStepName()
{
    StepDefineDlg dlg(this);
    dlg.exec();
    defaultWorkers = StepDefineModel::getDefaultWorkers();
    cbStepName->clear();
    cbStepName->addItems(defaultWorkers.keys());
}

void StepItemForm::browseWorker()
{
    WorkerDlg dlg(this);
    dlg.setPickMode();
    if (dlg.exec() == QDialog::Accepted)
        leWorker->setText(dlg.getSelectedName());
}

void StepItemForm::calculateMoney()
{
    double quantity = 0;
    double price = 0;
    ProcessNumber::read(leQuantity->text(), &quantity);
    ProcessNumber::read(lePrice->text(), &price);
    leMoney->setText(ProcessNumber::text(roundByPrecision(price * quantity, MoneyPrecision)));
}
