/*
 * Collects options in an editable tree and writes them as one choice command. The tree is where
 * options are added, renamed and deleted; the combo box is a copy of it that updateItems()
 * rebuilds. command() reads the copy, so it has to be up to date by then.
 */
#include "outhelpmultiselect.h"

#include "wizardtext.h"
#include "xinfodlg.h"

OutHelpMultiSelect::OutHelpMultiSelect(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    connect(tbAdd, &QToolButton::clicked, this, &OutHelpMultiSelect::addItem);
    connect(tbDel, &QToolButton::clicked, this, &OutHelpMultiSelect::delItem);
    connect(pbOk, &QPushButton::clicked, this, &OutHelpMultiSelect::doOk);
    connect(cbItems, qOverload<int>(&QComboBox::activated), this, &OutHelpMultiSelect::updateItems);
    // command() takes the prompt from the label, so this link carries the typed text into the
    // result.
    connect(leInfo, &QLineEdit::textChanged, lInfo, &QLabel::setText);
    connect(lwValues, &QTreeWidget::itemPressed, this, &OutHelpMultiSelect::updateItems);
    connect(lwValues, &QTreeWidget::itemClicked, this, &OutHelpMultiSelect::updateItems);
}

QString OutHelpMultiSelect::command() const
{
    QStringList options;
    for (int i = 0; i < cbItems->count(); ++i)
        options << cbItems->itemText(i);
    return WizardText::multiSelect(lInfo->text(), options).text;
}

void OutHelpMultiSelect::addItem()
{
    // The formula's choice takes no more options than this; say so instead of writing a call that fails.
    if (lwValues->topLevelItemCount() >= WizardText::MaxChoices) {
        XInfoDlg::information(this, tr("提示"),
            tr("最多只能添加%1个选择项").replace(QLatin1String("%1"), QString::number(WizardText::MaxChoices)));
        return;
    }
    auto* item = new QTreeWidgetItem(QStringList { tr("未命名") });
    // The editable flag lets the user rename the new entry in place.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    lwValues->addTopLevelItem(item);
    updateItems();
}

void OutHelpMultiSelect::delItem()
{
    // takeTopLevelItem() only detaches the item and hands over its ownership, so it is deleted
    // here.
    if (QTreeWidgetItem* item = lwValues->currentItem())
        delete lwValues->takeTopLevelItem(lwValues->indexOfTopLevelItem(item));
    updateItems();
}

void OutHelpMultiSelect::doOk()
{
    // Renaming an option emits none of the connected signals, so the copy is rebuilt before the
    // dialog closes.
    updateItems();
    accept();
}

void OutHelpMultiSelect::updateItems()
{
    QStringList texts;
    for (int i = 0; i < lwValues->topLevelItemCount(); ++i)
        texts << lwValues->topLevelItem(i)->text(0);
    cbItems->clear();
    cbItems->addItems(texts);
}
