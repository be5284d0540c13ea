/*
 * Takes one new payment for an order and stores it through PayModel. setOrder() must come first:
 * it fills in the order's figures and proposes the remaining money, which setPayMoney() may then
 * replace. Saving checks the date and amount before anything is written, and closes the form only
 * on success, so a failure leaves the typed values in place. The three value lists share one
 * routine that opens their picker and refills the combo box.
 */
#include "payform.h"

#include "combotext.h"
#include "datefield.h"
#include "editguard.h"
#include "money.h"
#include "ordermodel.h"
#include "paramlistmodel.h"
#include "paramlistpanel.h"
#include "paymodel.h"
#include "recordsql.h"
#include "xinfodlg.h"

PayForm::PayForm(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    m_edits = new EditGuard(this);
    dePayDate->setCalendarPopup(true);
    dePayDate->setDate(QDate::currentDate());
    connect(pbOk, &QPushButton::clicked, this, &PayForm::save);
    connect(pbClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(tbMethod, &QToolButton::clicked, this, &PayForm::methodSetting);
    connect(tbUsage, &QToolButton::clicked, this, &PayForm::usageSetting);
    connect(tbPayee, &QToolButton::clicked, this, &PayForm::payeeSetting);
    ComboText::fill(cbUsage, ParamListModel::usageList());
    ComboText::fill(cbPayee, ParamListModel::payeeList());
    ComboText::fill(cbMethod, ParamListModel::methodList());
    Money::acceptNumbersOnly(lePayMoney);
}

PayForm::~PayForm() = default;

// The figures are a snapshot for display. With a total of 1000, a discount of 100 and 300
// received, both the money left and the proposed payment read 600.00.
void PayForm::setOrder(int orderId)
{
    m_orderId = orderId;
    OrderModel order(orderId);
    leOrderCode->setText(order.code);
    leCustomer->setText(order.customer);
    leMoneySum->setText(Money::text(order.money_sum));
    leMoneyCut->setText(Money::text(order.money_cut));
    leMoneyGet->setText(Money::text(order.money_get));
    const QString left = Money::text(order.money_sum - order.money_cut - order.money_get);
    leMoneyLeft->setText(left);
    lePayMoney->setText(left);
}

// Call it after setOrder(), which overwrites the same field. The text is selected so that typing
// replaces it.
void PayForm::setPayMoney(const QString& text)
{
    lePayMoney->setText(text);
    lePayMoney->selectAll();
}

void PayForm::save()
{
    if (DateField::refuseUnreadable(this))
        return;
    // An empty amount has to be caught here, since Money::read() would accept it as 0. The copy
    // without spaces serves this test only; the amount is read from the field itself.
    QString typed = lePayMoney->text();
    typed.remove(QLatin1Char(' '));
    if (typed.isEmpty() || m_orderId < 0) {
        XInfoDlg::informationLater(this, tr("提示"), tr("请填写金额 "));
        return;
    }
    double amount = 0;
    if (!Money::read(lePayMoney, &amount))
        return;
    // The order's figures are copied as they stand when the payment is stored, not as shown: another
    // workstation may have entered a payment since the form opened.
    PayModel pay(-1);
    // Only the typed values and the order id are set; enter() fills in the code, customer and
    // money under the order's lock.
    pay.order_id = m_orderId;
    pay.pay_money = amount;
    pay.usage = cbUsage->currentText();
    pay.payee = cbPayee->currentText();
    pay.method = cbMethod->currentText();
    pay.note = teNote->toPlainText();
    pay.pay_date = dePayDate->date();
    if (pay.enter()) {
        accept();
        return;
    }
    // A server out of reach stored nothing: the user hears that, and what to do, alone.
    XInfoDlg::information(this, tr("错误"),
        pay.serverUnreachable()                     ? RecordSql::unreachableText()
            : pay.saveError() == Record::RowMissing ? tr("保存付款信息出错！ 这个订单已被其他用户删除。")
                                                    : tr("保存付款信息出错！ ") + pay.saveErrorText());
}

// The use argument chooses which list the panel edits, and values reads that list again
// afterwards, so entries changed in the picker show up in the combo box.
void PayForm::pickValue(QComboBox* combo, void (ParamListPanel::*use)(), QStringList (*values)())
{
    // Kept before clear() wipes it, to be put back if nothing is picked.
    const QString typed = combo->currentText();
    ParamListPanel panel(this);
    (panel.*use)();
    panel.exec();
    const QString picked = panel.value();
    combo->clear();
    combo->addItems(values());
    // Exact, case-sensitive matching keeps a value differing only in case from being chosen; an
    // empty pick is not looked up at all.
    const int index = picked.isEmpty() ? -1 : combo->findText(picked, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) {
        combo->setCurrentIndex(index);
    } else {
        // The index is reset first because changing it rewrites the edit text, which would wipe
        // the restored value.
        combo->setCurrentIndex(-1);
        combo->setEditText(typed);
    }
}

void PayForm::usageSetting()
{
    pickValue(cbUsage, &ParamListPanel::useUsage, &ParamListModel::usageList);
}

void PayForm::methodSetting()
{
    pickValue(cbMethod, &ParamListPanel::useMethod, &ParamListModel::methodList);
}

void PayForm::payeeSetting()
{
    pickValue(cbPayee, &ParamListPanel::usePayee, &ParamListModel::payeeList);
}

// The close button, Escape and closing the window all arrive here. A stored payment leaves through
// accept() and so is not asked about.
void PayForm::reject()
{
    if (m_edits->mayLeave())
        QDialog::reject();
}
