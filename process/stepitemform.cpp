/*
 * A dialog for one production step: setOrderItem prepares a new step for an order line, load shows
 * a stored one, and save copies the fields into the step record and stores it through
 * saveFromForm. Text signals make quantity and price drive the money field, and a picked step name
 * drives the worker, so the order in which fields are written matters. The time edits cannot be
 * empty, so showTime and timeOf translate between an invalid time and the edits' minimum.
 */
#include "stepitemform.h"

#include "columnlimit.h"
#include "combotext.h"
#include "datefield.h"
#include "editguard.h"
#include "globalparam.h"
#include "numberfield.h"
#include "processnumber.h"
#include "stepdefinedlg.h"
#include "stepdefinemodel.h"
#include "stepitemmodel.h"
#include "unitmodel.h"
#include "workerdlg.h"
#include "xinfodlg.h"

#include <QCalendarWidget>
#include <QKeyEvent>

namespace {
// The earliest time an edit holds stands for "not set" and shows blank.
const QDateTime Unset(QDate(1900, 1, 1), QTime(0, 0));
}

StepItemForm::StepItemForm(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    m_edits = new EditGuard(this);
    ColumnLimit::limit(QStringLiteral("step_item"),
        { { cbStepName, "name" }, { leWorker, "worker" }, { cbUnit, "unit" }, { cbMeasure, "measure" },
            { leOrderCode, "order_code" }, { leCustomer, "customer" }, { leItemName, "item_name" },
            { leItemCode, "item_code" }, { leSize, "size" }, { leColor, "color" } });
    for (QLineEdit* number : { leQuantity, lePrice, leMoney })
        number->setValidator(new NumberField::DecimalValidator(number));
    for (QDateTimeEdit* edit : { dteStart, dteEnd }) {
        edit->setMinimumDateTime(Unset);
        // A single space, because an empty special text turns the feature off and the edit would
        // show the 1900 date.
        edit->setSpecialValueText(QStringLiteral(" "));
        // A blank time is picked and stepped from today, not from the blank's 1900.
        edit->installEventFilter(this);
        // calendarWidget() is null unless the edit has its calendar popup turned on, so the form's
        // layout has to keep that setting.
        edit->calendarWidget()->installEventFilter(this);
    }
    // Filled before the signals are connected, so that filling the name list does not already
    // write a worker.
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
    ComboText::fill(cbStepName, defaultWorkers.keys());
    dteStart->setDateTime(QDateTime::currentDateTime());
    dteEnd->setDateTime(QDateTime::currentDateTime());
    ComboText::fill(cbUnit, UnitModel::getNames());
    cbMeasure->clear();
    cbMeasure->addItems(StepDefineModel::getMeasures());
}

void StepItemForm::showTime(QDateTimeEdit* edit, const QDateTime& time)
{
    edit->setDateTime(time.isValid() ? time : Unset);
}

QDateTime StepItemForm::timeOf(const QDateTimeEdit* edit)
{
    // The exact minimum reads back as unset, so 1900-01-01 00:00 cannot be stored as a real time.
    return edit->dateTime() == Unset ? QDateTime() : edit->dateTime();
}

void StepItemForm::setOrderItem(int id)
{
    // Kept apart from the step record until save. The texts come through a fresh record, so a line
    // that is not found blanks the six fields.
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

bool StepItemForm::eventFilter(QObject* watched, QEvent* event)
{
    for (QDateTimeEdit* edit : { dteStart, dteEnd }) {
        // An edit that already holds a time keeps its normal stepping and calendar page.
        if (edit->dateTime() != Unset)
            continue;
        if (watched == edit->calendarWidget() && event->type() == QEvent::Show) {
            const QDate today = QDate::currentDate();
            // Only the page is turned to today's month; the edit stays blank until a day is
            // picked.
            edit->calendarWidget()->setCurrentPage(today.year(), today.month());
        } else if (watched == edit) {
            // Alt is left out because Alt+Down opens the calendar popup instead of stepping the
            // time.
            const auto* key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event) : nullptr;
            const bool steps = event->type() == QEvent::Wheel
                || (key && !(key->modifiers() & Qt::AltModifier)
                    && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || key->key() == Qt::Key_PageUp
                        || key->key() == Qt::Key_PageDown));
            if (steps) {
                // The first step only puts in the current time. The event is consumed, or the edit
                // would also step on from there; the next one steps normally.
                edit->setDateTime(QDateTime::currentDateTime());
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void StepItemForm::load(int id)
{
    step.load(id);
    // Lets save tell an end time that was set or cleared from one that was merely moved.
    loadedFinished = step.end_time.isValid();
    // setEditText changes no index, so the default worker is not fetched for a loaded step.
    cbStepName->setEditText(step.name);
    leWorker->setText(step.worker);
    showTime(dteStart, step.start_time);
    showTime(dteEnd, step.end_time);
    leQuantity->setText(ProcessNumber::text(step.quantity));
    cbUnit->setEditText(step.unit);
    lePrice->setText(ProcessNumber::text(step.price));
    // Written after quantity and price, so the stored money replaces the one computed from them.
    leMoney->setText(ProcessNumber::text(step.money));
    ComboText::show(cbMeasure, step.measure);
    leOrderCode->setText(step.order_code);
    leItemCode->setText(step.item_code);
    leItemName->setText(step.item_name);
    leCustomer->setText(step.customer);
    leSize->setText(step.size);
    leColor->setText(step.color);
}

void StepItemForm::save()
{
    // A time the field cannot read is never saved as the time it showed before.
    if (DateField::refuseUnreadable(this))
        return;
    double quantity = 0;
    double price = 0;
    double money = 0;
    // Stops at the first field that cannot be read, before the step record has been touched.
    if (!ProcessNumber::readField(leQuantity, &quantity) || !ProcessNumber::readField(lePrice, &price)
        || !ProcessNumber::readField(leMoney, &money))
        return;
    // Above 0 only after setOrderItem; a loaded step keeps the order line it was stored with.
    if (orderItemId > 0)
        step.order_item_id = orderItemId;
    step.name = cbStepName->currentText();
    step.worker = leWorker->text();
    step.start_time = timeOf(dteStart);
    // A time typed or cleared finishes or un-finishes the step as the finish command does.
    step.end_time = timeOf(dteEnd);
    // Loaded without an end time and now given one: true against false, so the step is being
    // finished. An end time moved from Monday to Tuesday gives true against true, and flag and
    // order progress stay as they are.
    const bool finishing = step.end_time.isValid() != loadedFinished;
    if (finishing)
        step.finish_flag = step.end_time.isValid() ? 1 : -1;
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
    if (step.saveFromForm(finishing))
        accept();
    else
        XInfoDlg::information(this, tr("提示"), step.saveErrorText());
}

void StepItemForm::fillDefaultWorker(const QString& stepName)
{
    // A name without a definition gives an empty text, which clears the worker.
    leWorker->setText(defaultWorkers.value(stepName));
}

void StepItemForm::browseStepName()
{
    StepDefineDlg dlg(this);
    dlg.exec();
    // Read again whatever the dialog returned, so that changed definitions reach both the name
    // list and the default workers.
    defaultWorkers = StepDefineModel::getDefaultWorkers();
    ComboText::fill(cbStepName, defaultWorkers.keys());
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
    // Runs at each change of either field, when a number may be half typed, so the results of read
    // are not checked here; save does that. A quantity of 3 at a price of 12.5 shows 37.5.
    double quantity = 0;
    double price = 0;
    ProcessNumber::read(leQuantity->text(), &quantity);
    ProcessNumber::read(lePrice->text(), &price);
    leMoney->setText(ProcessNumber::text(roundByPrecision(price * quantity, MoneyPrecision)));
}

void StepItemForm::reject()
{
    // Escape and the window's close button arrive here too. A successful save leaves through
    // accept and so does not ask.
    if (m_edits->mayLeave())
        QDialog::reject();
}
