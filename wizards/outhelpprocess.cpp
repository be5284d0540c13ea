/*
 * Lets the user move production steps between a list of all defined steps and a list of needed
 * ones, then writes the needed names as one command. The constructor loads the definitions once
 * through loadSteps(). Both directions use moveCurrent(), and the order of the needed list is the
 * order of the steps in the command.
 */
#include "outhelpprocess.h"

#include "moneytext.h"
#include "wizardtext.h"
#include "xinfodlg.h"

#include "stepdefinedlg.h"
#include "stepdefinemodel.h"

OutHelpProcess::OutHelpProcess(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    connect(pbStepSetting, &QPushButton::clicked, this, &OutHelpProcess::stepSetting);
    connect(tbPush, &QToolButton::clicked, this, &OutHelpProcess::pushStep);
    connect(tbPop, &QToolButton::clicked, this, &OutHelpProcess::popStep);
    connect(twAllSteps, &QTreeWidget::clicked, this, &OutHelpProcess::changePushState);
    connect(twNeedSteps, &QTreeWidget::clicked, this, &OutHelpProcess::changePopState);
    loadSteps();
}

QString OutHelpProcess::command() const
{
    return WizardText::processSteps(neededSteps()).text;
}

QStringList OutHelpProcess::neededSteps() const
{
    QStringList names;
    for (int i = 0; i < twNeedSteps->topLevelItemCount(); ++i)
        names << twNeedSteps->topLevelItem(i)->text(0);
    return names;
}

void OutHelpProcess::loadSteps()
{
    // Both trees get the same labels, so a moved row keeps its texts under the right headings.
    const QStringList labels { tr("加工环节"), tr("计量方法"), tr("单位"), tr("单价"), tr("默认操作员") };
    twAllSteps->clear();
    twAllSteps->setHeaderLabels(labels);
    for (const int id : StepDefineModel::getIds()) {
        const StepDefineModel step(id);
        twAllSteps->addTopLevelItem(new QTreeWidgetItem(QStringList {
            step.step_name, step.measure, step.unit, MoneyText::money(step.price), step.default_worker }));
    }
    twNeedSteps->setHeaderLabels(labels);
    // fitColumns() loops up to this count, which is 0 until the labels are set, so it has to be
    // stored first.
    columnCount = labels.size();
    fitColumns();
}

void OutHelpProcess::fitColumns()
{
    for (int i = 0; i < columnCount; ++i) {
        twAllSteps->setColumnWidth(i, 60);
        twNeedSteps->setColumnWidth(i, 60);
    }
}

void OutHelpProcess::moveCurrent(QTreeWidget* from, QTreeWidget* to)
{
    QTreeWidgetItem* item = from->currentItem();
    if (!item)
        return;
    QStringList texts;
    for (int i = 0; i < item->columnCount(); ++i)
        texts << item->text(i);
    // The copy is appended: steps pushed as A, then B stay in that order, and a step taken back
    // lands at the end of the full list.
    to->addTopLevelItem(new QTreeWidgetItem(texts));
    // The texts are already copied, so the old item can be detached and deleted.
    delete from->takeTopLevelItem(from->indexOfTopLevelItem(item));
}

void OutHelpProcess::pushStep()
{
    // Tested before the limit, so that a press with nothing selected brings up no message.
    if (!twAllSteps->currentItem())
        return;
    // The formula takes no more steps than this; say so instead of writing a call that fails.
    if (twNeedSteps->topLevelItemCount() >= WizardText::MaxSteps) {
        XInfoDlg::information(this, tr("提示"),
            tr("最多只能选择%1个加工环节").replace(QLatin1String("%1"), QString::number(WizardText::MaxSteps)));
        return;
    }
    moveCurrent(twAllSteps, twNeedSteps);
    fitColumns();
}

void OutHelpProcess::popStep()
{
    moveCurrent(twNeedSteps, twAllSteps);
    fitColumns();
}

void OutHelpProcess::changePushState()
{
    // A click sets the button's state; pushStep() still checks for a current row itself.
    tbPush->setEnabled(twAllSteps->currentIndex().isValid());
}

void OutHelpProcess::changePopState()
{
    tbPop->setEnabled(twNeedSteps->currentIndex().isValid());
}

void OutHelpProcess::stepSetting()
{
    StepDefineDlg dlg(this);
    dlg.exec();
}
