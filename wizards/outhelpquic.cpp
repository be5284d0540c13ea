/*
 * Turns one dialog page of sizes, names, counts and stock links into a formula text. page() copies
 * the widgets into a WizardText::Quick value, doOk() has WizardText generate the text from it, and
 * a confirmed result is left in m_formula for the caller. Extra rows are typed into a small form
 * and kept as tree items until page() reads them. The stock buttons hold their data in their
 * captions: a click stores the button in target, and the item panel's answer replaces that
 * caption. Inputs are kept through LocalSetting while the remember box is ticked.
 */
#include "outhelpquic.h"

#include "localsetting.h"
#include "orderitemlabelmodel.h"
#include "pinyindb.h"
#include "recordsql.h"
#include "xinfodlg.h"
#include "xquestiondlg.h"

#include "itemselectpanel.h"

namespace {
// Wraps the singleton's member call in a plain function, which is the form handed to WizardText as
// its converter.
QString pinyin(const QString& text)
{
    return PinyinDb::instance()->toPinyin(text);
}
}

OutHelpQuic::OutHelpQuic(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    // Settings are restored before the signals are connected, so a restored outer size does not
    // overwrite the restored inner sizes that mirror it. For the same reason the combo box has to
    // be filled by hand afterwards.
    loadSettings();
    makeConnections();
    updateFinishedElements();
    disableAutoStock(true);
}

QString OutHelpQuic::formula() const
{
    // Empty until doOk() has generated a text without an error.
    return m_formula;
}

QString OutHelpQuic::rowsFormula() const
{
    return WizardText::quickRows(page(), pinyin);
}

QString OutHelpQuic::translateExpression(const QString& expression)
{
    return WizardText::translateExpression(expression, pinyin);
}

void OutHelpQuic::loadSettings()
{
    // The captions of the order items' name and code columns, from the first row of their caption table.
    const OrderItemLabelModel captions(OrderItemLabelModel::firstId());
    lPdtName->setText(captions.name);
    lPdtCode->setText(captions.code);

    LocalSetting::restoreChecked(cbRemember);
    if (!cbRemember->isChecked())
        return;
    for (QLineEdit* edit : lineEdits())
        LocalSetting::restoreLineEditText(edit);
    for (QToolButton* button : stockButtons())
        LocalSetting::restoreButtonText(button);
}

void OutHelpQuic::makeConnections()
{
    connect(pbOk, &QPushButton::clicked, this, &OutHelpQuic::doOk);
    // These four links run one way: typing an outer size overwrites the glass and product names
    // derived from it, while a change to those stays local.
    connect(leGuangqi, &QLineEdit::textChanged, leBoligaoIn, &QLineEdit::setText);
    connect(leGuangqi, &QLineEdit::textChanged, lePdtHeightIn, &QLineEdit::setText);
    connect(leHengtou, &QLineEdit::textChanged, leBolikuanIn, &QLineEdit::setText);
    connect(leHengtou, &QLineEdit::textChanged, lePdtWidthIn, &QLineEdit::setText);
    for (QLineEdit* edit : { leGuangqi, leHengtou, leBiankuan, leShanghua, leGuidao })
        connect(edit, &QLineEdit::textChanged, this, &OutHelpQuic::updateFinishedElements);
    // clicked comes from the user's action only, not from setChecked(), so code that sets the box
    // must call the slot itself.
    connect(cbSimple, &QCheckBox::clicked, this, &OutHelpQuic::disableAutoStock);
    for (QToolButton* button : stockButtons())
        connect(button, &QToolButton::clicked, this, &OutHelpQuic::browseItemName);
    connect(pbAdd, &QPushButton::clicked, this, &OutHelpQuic::addRow);
    connect(pbDel, &QPushButton::clicked, this, &OutHelpQuic::delRow);
    connect(cbAddOn, &QCheckBox::clicked, this, &OutHelpQuic::setRowFormAddOnMode);
    connect(pbSaveTpl, &QPushButton::clicked, this, &OutHelpQuic::saveTpl);
    connect(pbLoadTpl, &QPushButton::clicked, this, &OutHelpQuic::loadTpl);
}

QList<QToolButton*> OutHelpQuic::stockButtons() const
{
    return { tbGuangqi, tbHengtou, tbBoli, tbBiankuang, tbShanghua, tbGuidao, tbItemName };
}

QList<QLineEdit*> OutHelpQuic::lineEdits() const
{
    QList<QLineEdit*> edits;
    // An editable combo box has an inner line edit that findChildren() also returns; it is
    // skipped, as are edits without an object name.
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        if (!edit->objectName().isEmpty() && !qobject_cast<QComboBox*>(edit->parentWidget()))
            edits << edit;
    return edits;
}

void OutHelpQuic::updateFinishedElements()
{
    // Refilling drops the current choice and goes back to the first entry, so a half-typed row
    // form loses its selected element when one of the connected names changes.
    cbFinished->clear();
    cbFinished->addItems({ leGuangqi->text(), leHengtou->text(), leBiankuan->text(), leGuidao->text(),
        leShanghua->text(), leGuangqiIn->text(), leHengtouIn->text() });
}

void OutHelpQuic::disableAutoStock(bool on)
{
    // The argument is the state of the simple box, so it is inverted: ticked means the stock
    // buttons are off.
    const bool enabled = !on;
    for (QToolButton* button : stockButtons())
        button->setEnabled(enabled);
}

void OutHelpQuic::setRowFormAddOnMode(bool on)
{
    // An add-on row stores a fixed marker instead of an expression, so the three inputs that make
    // up the expression are locked.
    cbFinished->setEnabled(!on);
    cbAddSub->setEnabled(!on);
    leNum->setEnabled(!on);
}

void OutHelpQuic::addRow()
{
    if (leName->text().isEmpty()) {
        leName->setFocus();
        return;
    }
    // The three parts are joined with single spaces: 光企, - and 10 give "光企 - 10". An add-on row
    // gets "--" instead.
    const QString expression = cbAddOn->isChecked()
        ? QStringLiteral("--")
        : cbFinished->currentText() + QLatin1Char(' ') + cbAddSub->currentText() + QLatin1Char(' ') + leNum->text();
    // The column order is name, expression, count, stock item; page() reads the cells back by
    // these positions.
    table->addTopLevelItem(
        new QTreeWidgetItem(QStringList { leName->text(), expression, leCount->text(), tbItemName->text() }));
    resetRowForm();
}

void OutHelpQuic::delRow()
{
    // takeTopLevelItem() hands ownership to the caller, so the item must be deleted here. Without
    // a current item nothing happens.
    if (QTreeWidgetItem* item = table->currentItem())
        delete table->takeTopLevelItem(table->indexOfTopLevelItem(item));
}

void OutHelpQuic::resetRowForm()
{
    // The add-on box is left as it is, so several add-on rows can be entered in a run.
    leName->clear();
    leNum->setText(QStringLiteral("0"));
    leCount->setText(QStringLiteral("1"));
    cbFinished->setCurrentIndex(0);
    cbAddSub->setCurrentIndex(0);
    tbItemName->setText(tr("仓库物料"));
}

void OutHelpQuic::browseItemName()
{
    // The panel is built on first use and then kept, so its signal is connected once and a pick
    // does not arrive twice.
    if (!itemPanel) {
        itemPanel = new ItemSelectPanel(this);
        itemPanel->setPlainMode();
        connect(itemPanel, qOverload<int>(&ItemSelectPanel::itemSelected), this, &OutHelpQuic::setLabelToItemName);
    }
    // sender() is set only while a signal is being delivered; target keeps the button for the
    // later pick, because the panel answers through a signal after this slot has returned.
    if (auto* button = qobject_cast<QToolButton*>(sender()))
        target = findChild<QToolButton*>(button->objectName());
    itemPanel->show();
}

void OutHelpQuic::setLabelToItemName(int id)
{
    // One empty entry is put in beforehand, so at(0) is valid even if the load leaves the list
    // untouched.
    QStringList item { QString() };
    RecordSql::loadTexts(QStringLiteral("inventory"), { QStringLiteral("name") }, id, &item);
    if (target)
        target->setText(item.at(0));
}

void OutHelpQuic::saveTpl()
{
    XInfoDlg::message(tr("该版本不支持此功能"), this, tr("提示"));
}

void OutHelpQuic::loadTpl()
{
    XInfoDlg::message(tr("该版本不支持此功能"), this, tr("提示"));
}

WizardText::Quick OutHelpQuic::page() const
{
    WizardText::Quick q;
    q.simple = cbSimple->isChecked();
    q.pickColor = cbColor->isChecked();
    q.pickProxSpec = cbProxSpec->isChecked();
    q.pickGlassSpec = cbGlassSpec->isChecked();
    q.drop = cbDiaojiao->isChecked();
    q.topLight = cbUp->isChecked();
    q.gridBars = cbGetiao->isChecked();
    q.autoName = gbAutoName->isChecked();
    q.price = gbPrice->isChecked();
    q.productSize = gbPdtSize->isChecked();
    // The braces fill the part by position: name, inner name, amount, count, stock caption. The
    // order must stay that of the struct, since the values are texts and a swap would still
    // compile.
    q.guangqi
        = { leGuangqi->text(), leGuangqiIn->text(), leGuangqiNum->text(), leGuangqiCount->text(), tbGuangqi->text() };
    q.hengtou
        = { leHengtou->text(), leHengtouIn->text(), leHengtouNum->text(), leHengtouCount->text(), tbHengtou->text() };
    q.biankuang = { leBiankuan->text(), leBiankuangIn->text(), leBiankuangNum->text(), leBiankuangCount->text(),
        tbBiankuang->text() };
    q.shanghua = { leShanghua->text(), leShanghuaIn->text(), leShanghuanNum->text(), leShanghuaCount->text(),
        tbShanghua->text() };
    q.guidao = { leGuidao->text(), leGuidaoIn->text(), leGuidaoNum->text(), leGuidaoCount->text(), tbGuidao->text() };
    q.glassHeightName = leBoligao->text();
    q.glassHeightAmount = leBoligaoNum->text();
    q.glassWidthName = leBolikuan->text();
    q.glassWidthAmount = leBolikuanNum->text();
    q.glassCount = leBoliCount->text();
    q.glassStock = tbBoli->text();
    q.lockName = leSuo->text();
    q.lockCount = leSuoCount->text();
    for (int i = 0; i < table->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = table->topLevelItem(i);
        // A row with fewer than four cells is left out, as the four reads below expect a full one.
        if (row->columnCount() < 4)
            continue;
        q.rows.append({ row->text(0), row->text(1), row->text(2), row->text(3) });
    }
    q.productCode = lePdtCode->text();
    q.productName = lePdtName->text();
    q.unitPrice = lePrice->text();
    q.minArea = leAreaLimt->text();
    q.productHeightAmount = lePdtHeightNum->text();
    q.productWidthAmount = lePdtWidthNum->text();
    return q;
}

void OutHelpQuic::saveSettings()
{
    // The box is saved even when it is off, so the next start knows not to restore. Texts stored
    // earlier are then left as they are.
    LocalSetting::saveChecked(cbRemember);
    if (!cbRemember->isChecked())
        return;
    for (QLineEdit* edit : lineEdits())
        LocalSetting::saveLineEditText(edit);
    for (QToolButton* button : stockButtons())
        LocalSetting::saveButtonText(button);
}

QStringList OutHelpQuic::unmatchedStock(const WizardText::Quick& q)
{
    QStringList unmatched;
    for (const WizardText::StockLink& link : WizardText::stockLinks(q)) {
        const QString shown = QStringLiteral("【%1】").arg(link.item);
        // With both colour and spec picked the SQL condition holds for any row, so no query is
        // needed. The second test keeps an item linked from several parts from being listed twice.
        if ((link.colorPicked && link.specPicked) || unmatched.contains(shown))
            continue;
        // Items of that name exist, and every one has a colour or spec the text leaves empty.
        QSqlQuery find;
        // COUNT gives the rows of that name, SUM those the text can find. Two rows that both have
        // a colour, with neither box ticked, give 2 and 0, and the name is listed; one plain row
        // among them gives 2 and 1, and it is not. Without rows the count is 0 and SUM is NULL, so
        // an unknown name is not reported.
        find.prepare(QStringLiteral("SELECT COUNT(*), SUM((? OR COALESCE(`color`, '') = '') AND (? OR "
                                    "COALESCE(`spec`, '') = '')) FROM `inventory` WHERE `name` = ?"));
        // The placeholders are positional: the colour flag, the spec flag, then the name.
        find.addBindValue(link.colorPicked);
        find.addBindValue(link.specPicked);
        find.addBindValue(link.item);
        if (find.exec() && find.next() && find.value(0).toInt() > 0 && find.value(1).toInt() == 0)
            unmatched << shown;
    }
    return unmatched;
}

void OutHelpQuic::doOk()
{
    const WizardText::Result r = WizardText::quick(page(), pinyin);
    if (!r.ok()) {
        // A page that gives no formula is still remembered, and the dialog stays open for
        // correction.
        saveSettings();
        XInfoDlg::information(this, tr("提示"), r.error);
        return;
    }
    // Set before the question, so it holds the new text even after a no; the dialog's accepted
    // result tells whether to use it.
    m_formula = r.text;
    XQuestionDlg question(this);
    const QStringList unmatched = unmatchedStock(page());
    QString notice;
    if (!unmatched.isEmpty())
        notice = tr("仓库物料%1有颜色或规格，而“颜色选择”或“规格选择”没有勾选：生成的公式只找没有颜色、"
                    "规格的物料，这些物料不会自动出库。")
                     .arg(unmatched.join(QString()))
            + QStringLiteral("\n\n");
    question.setText(notice + tr("生成的公式将会替换现有内容，是否继续"));
    // Saved before asking, so the inputs are kept whichever answer is given.
    saveSettings();
    if (question.ask())
        accept();
}
