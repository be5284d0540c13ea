/*
 * Runs the form that the output wizards share, from typing to the finished text. Field changes
 * keep the subtotal up to date, and a chosen stock item fills name, spec and colour. On OK, doOk()
 * calls the subclass's generate(), which passes its kind to generated(); that collects the fields
 * and leaves text and error behind. Only a run without an error emits cmdDone() and closes the
 * dialog.
 */
#include "outhelpparent.h"

#include "pinyindb.h"
#include "recordsql.h"
#include "xinfodlg.h"
#include "xquestiondlg.h"

#include "itemselectpanel.h"

#include <QLabel>

OutHelpParent::OutHelpParent(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    // Closing deletes the dialog, so it has to be created on the heap, and pointers to it end with
    // the close.
    setAttribute(Qt::WA_DeleteOnClose);
    connect(pbOk, &QPushButton::clicked, this, &OutHelpParent::doOk);
    connect(leCount, &QLineEdit::textChanged, this, &OutHelpParent::autoCalc);
    connect(leSize, &QLineEdit::textChanged, this, &OutHelpParent::autoCalc);
    connect(tbInventory, &QToolButton::clicked, this, &OutHelpParent::browseInventory);
    // The panel's choice is passed on through this signal, so outside listeners get the same id;
    // an override of fillItemInfo() is called too.
    connect(this, &OutHelpParent::itemNameComming, this, &OutHelpParent::fillItemInfo);
    connect(tbCountTip, &QToolButton::clicked, this, &OutHelpParent::showCountTip);
    connect(cbColor, &QCheckBox::clicked, this, &OutHelpParent::colorSetting);
    connect(cbSpec, &QCheckBox::clicked, this, &OutHelpParent::specSetting);
    connect(tbSizeTip, &QToolButton::clicked, this, &OutHelpParent::showSizeTip);
    pbPic->hide();
    resize(sizeHint());
    leItemName->setFocus();
}

OutHelpParent::~OutHelpParent() = default;

QString OutHelpParent::lastError() const
{
    return m_error;
}

QString OutHelpParent::pinyinName() const
{
    return PinyinDb::instance()->toPinyin(leName->text());
}

QString OutHelpParent::generated(WizardText::Output::Kind kind)
{
    WizardText::Output o;
    o.kind = kind;
    o.name = leName->text();
    o.size = leSize->text();
    o.area = leArea->text();
    o.count = leCount->text();
    o.subtotal = leSubtotal->text();
    o.color = leColor->text();
    o.spec = leSpec->text();
    o.itemName = leItemName->text();
    o.pickColor = cbColor->isChecked();
    o.pickSpec = cbSpec->isChecked();
    const WizardText::Result r
        = WizardText::output(o, [](const QString& text) { return PinyinDb::instance()->toPinyin(text); });
    // Overwritten on every run, so doOk() judges this attempt and not an earlier one.
    m_error = r.error;
    return r.text;
}

void OutHelpParent::hideRow(QLabel* label, QWidget* field, QWidget* tip)
{
    label->hide();
    field->hide();
    if (tip)
        tip->hide();
}

void OutHelpParent::doOk()
{
    if (leName->text().isEmpty()) {
        leName->setStyleSheet(QStringLiteral("background-color: rgb(255, 176, 178);"));
        leName->setFocus();
        return;
    }
    // m_error is set in generated() alone, so a generate() that bypasses it would leave an old
    // error standing here.
    const QString text = generate();
    if (!m_error.isEmpty()) {
        XInfoDlg::information(this, tr("提示"), m_error);
        leName->setFocus();
        return;
    }
    emit cmdDone(text);
    close();
}

// Area goes before size, and the count stands alone without either: with count 2, area A gives
// A*2, otherwise size S gives S*2, otherwise 2.
void OutHelpParent::autoCalc()
{
    if (!leArea->text().isEmpty())
        leSubtotal->setText(WizardText::fill(QStringLiteral("%1*%2"), { leArea->text(), leCount->text() }));
    else if (!leSize->text().isEmpty())
        leSubtotal->setText(WizardText::fill(QStringLiteral("%1*%2"), { leSize->text(), leCount->text() }));
    else
        leSubtotal->setText(leCount->text());
}

void OutHelpParent::colorSetting()
{
    // A checked box empties and locks the field; fillItemInfo() tests that lock and leaves the
    // field alone.
    if (cbColor->isChecked())
        leColor->clear();
    leColor->setEnabled(!cbColor->isChecked());
}

void OutHelpParent::specSetting()
{
    if (cbSpec->isChecked())
        leSpec->clear();
    leSpec->setEnabled(!cbSpec->isChecked());
}

void OutHelpParent::browseInventory()
{
    // Built on first use and then kept. Connecting on every call would make one choice fill the
    // form several times.
    if (!itemPanel) {
        itemPanel = new ItemSelectPanel(this);
        itemPanel->setPlainMode();
        connect(itemPanel, qOverload<int>(&ItemSelectPanel::itemSelected), this, &OutHelpParent::itemNameComming);
    }
    itemPanel->show();
}

void OutHelpParent::fillItemInfo(int id)
{
    // Three empty texts keep the positions below valid for a negative id, which reads nothing and
    // so blanks the unlocked fields.
    QStringList item { QString(), QString(), QString() };
    if (id >= 0)
        RecordSql::loadTexts(QStringLiteral("inventory"),
            { QStringLiteral("name"), QStringLiteral("spec"), QStringLiteral("color") }, id, &item);
    const QString& name = item.at(0);
    if (leColor->isEnabled())
        leColor->setText(item.at(2));
    if (leSpec->isEnabled())
        leSpec->setText(item.at(1));
    leItemName->setText(name);
    // The output name may differ from the stock name, so it is replaced only if the user agrees.
    if (leName->text() != name) {
        XQuestionDlg question(this);
        question.setText(leName->text().isEmpty()
                ? tr("输出名称未填写，输出名称是否和物料名称一致 ")
                : tr("检测到仓库物料名称和输出名称不一致\n 是否将输出名称更改为物料名称"));
        if (question.ask())
            leName->setText(name);
    }
    leName->selectAll();
    leName->setFocus();
}

void OutHelpParent::showCountTip()
{
    XInfoDlg dlg(this);
    dlg.setText(tr("<br />例如：竖料的数量 = 门扇数 * 2, 则填写 <b>门扇数 * 2</b> <br />     重叠位的数量 = 门扇数 "
                   "-1,则填写 <b>门扇数 -1</b> "));
    dlg.exec();
}

// Does nothing here; a wizard with a size hint overrides it.
void OutHelpParent::showSizeTip() { }
