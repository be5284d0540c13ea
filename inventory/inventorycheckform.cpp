/*
 * Runs the dialog that counts one stock item. newCheck() or loadCheck() fills the figures, both
 * keeping the numbers in members that showFigures() merely displays. Typing a count runs
 * calculate(), which derives the difference and the use rate from those members, and save()
 * computes both again from the count instead of reading them back from the fields. save() then
 * hands a record to StockCheck::save() and closes the dialog, reports the failure, or reads the
 * starting figures again when another check was stored meanwhile.
 */
#include "inventorycheckform.h"

#include "editguard.h"
#include "inventorycheckmodel.h"
#include "inventorycheckpanel.h"
#include "moneytext.h"
#include "numberfield.h"
#include "stockcheck.h"
#include "stockhistorypanel.h"
#include "stocktext.h"
#include "usermodel.h"
#include "xinfodlg.h"

InventoryCheckForm::InventoryCheckForm(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    m_edits = new EditGuard(this);
    StockText::acceptNumbers(leActualQuantity);
    connect(pbSave, &QPushButton::clicked, this, &InventoryCheckForm::save);
    connect(pbReset, &QPushButton::clicked, this, &InventoryCheckForm::reset);
    connect(tbStockHistory, &QToolButton::clicked, this, &InventoryCheckForm::showStockHistory);
    connect(tbUseRateHistory, &QToolButton::clicked, this, &InventoryCheckForm::showUseRateHistory);
    // textChanged also fires for setText(), so loadCheck() gets the difference and the rate worked
    // out just by filling in the stored count.
    connect(leActualQuantity, &QLineEdit::textChanged, this, &InventoryCheckForm::calculate);
    connect(leUseRate, &QLineEdit::textChanged, this, &InventoryCheckForm::showUseRatePercent);
    leActualQuantity->setFocus(Qt::OtherFocusReason);
    // Resetting does nothing, the form holds the item's history itself and the stock history is a
    // layout without data: their buttons stay hidden.
    pbReset->hide();
    pbViewCheckHistory->hide();
    tbStockHistory->hide();
}

void InventoryCheckForm::showFigures()
{
    leLastQuantity->setText(StockText::number(lastQuantity));
    leStockIn->setText(StockText::number(stockIn));
    leStockOut->setText(StockText::number(stockOut));
    leVirtualQuantity->setText(StockText::number(bookQuantity));
    // Counts the days from the last check to this one, 1 March to 31 March giving 30, so both date
    // fields must be set before showFigures() runs.
    leCycle->setText(QString::number(deLastDate->date().daysTo(deThisDate->date())));
}

void InventoryCheckForm::newCheck(int id)
{
    inventoryId = id;
    checkId = -1;
    // Must come before the check code, which is built from the date that startFigures() puts into
    // deThisDate.
    startFigures();
    leCheckCode->setText(InventoryCheckModel::checkCode(deThisDate->date()));
    leHandler->setText(UserModel::currentUser()->username);
}

// Runs for a new check and again from save() when another check was stored meanwhile; inventoryId
// must be set first. basedOn is replaced together with the figures, so the next save names the
// check that the shown figures start from.
void InventoryCheckForm::startFigures()
{
    const StockCheck::Start start = StockCheck::start(inventoryId, QDate::currentDate());
    leName->setText(start.name);
    leColor->setText(start.color);
    leSpec->setText(start.spec);
    leUnit->setText(start.unit);
    deThisDate->setDate(start.thisDate);
    deLastDate->setDate(start.lastDate);
    lastQuantity = start.lastQuantity;
    stockIn = start.stockIn;
    stockOut = start.stockOut;
    bookQuantity = start.bookQuantity;
    basedOn = start.lastCheckId;
    lastInLine = start.lastInLine;
    lastOutLine = start.lastOutLine;
    showFigures();
}

void InventoryCheckForm::loadCheck(int id)
{
    checkId = id;
    const InventoryCheckModel check(id);
    inventoryId = check.inventory_id;
    leName->setText(check.item_name);
    leColor->setText(check.item_color);
    leSpec->setText(check.item_spec);
    deThisDate->setDate(check.this_date);
    deLastDate->setDate(check.last_date);
    lastQuantity = check.last_quantity;
    stockIn = check.stock_in;
    stockOut = check.stock_out;
    bookQuantity = check.virtual_quantity;
    showFigures();
    // The figures have to be in the members by now: setting the count runs calculate(), which
    // reads them.
    leActualQuantity->setText(StockText::number(check.actual_quantity));
    // Set after the count, because calculate() may just have proposed or cleared a reason; the
    // stored text has the last word.
    cbDifferenceReason->setEditText(check.difference_reason);
    leCheckCode->setText(check.check_code);
    leHandler->setText(check.handler);
}

void InventoryCheckForm::calculate()
{
    bool ok = false;
    const double actual = NumberField::toDouble(leActualQuantity, &ok);
    // Without a readable count the rate becomes null, not 0, and the derived fields are emptied so
    // that no result of an earlier count stays visible.
    if (!ok || leActualQuantity->text().trimmed().isEmpty()) {
        rate = QVariant();
        leDifference->clear();
        leUseRate->clear();
        showUseRatePercent();
        return;
    }
    rate = StockCheck::useRate(lastQuantity, stockIn, bookQuantity, actual);
    leUseRate->setText(StockCheck::rateText(rate));
    leDifference->setText(StockCheck::differenceText(StockCheck::difference(bookQuantity, actual)));
    // Called directly as well, since leUseRate emits textChanged only when its text differs: a new
    // rate that gives the same text would otherwise not reach the label.
    showUseRatePercent();
    const QString warning = StockCheck::abnormalReason();
    // An abnormal count puts the proposed reason in the box. A normal one empties the box only
    // while it holds exactly that proposal, so a reason the user typed stays.
    if (StockCheck::abnormal(rate, bookQuantity, actual))
        cbDifferenceReason->setEditText(warning);
    else if (cbDifferenceReason->currentText() == warning)
        cbDifferenceReason->setEditText(QString());
}

void InventoryCheckForm::showUseRatePercent()
{
    lUseRate->setText(StockCheck::percentText(rate));
}

void InventoryCheckForm::save()
{
    if (leActualQuantity->text().trimmed().isEmpty()) {
        leActualQuantity->setStyleSheet(MoneyText::markStyle());
        leActualQuantity->setFocus();
        return;
    }
    if (NumberField::refuseUnacceptable({ leActualQuantity }))
        return;
    const double actual = NumberField::toDouble(leActualQuantity);
    // For a stored check this loads its row first, so the values the form does not set, such as
    // the note and the line ids that end its period, are saved back as they were. With -1 nothing
    // is loaded and the defaults apply.
    InventoryCheckModel check(checkId);
    check.inventory_id = inventoryId;
    check.item_name = leName->text();
    check.item_color = leColor->text();
    check.item_spec = leSpec->text();
    check.this_date = deThisDate->date();
    check.last_date = deLastDate->date();
    check.last_quantity = lastQuantity;
    check.stock_in = stockIn;
    check.stock_out = stockOut;
    check.virtual_quantity = bookQuantity;
    check.actual_quantity = actual;
    check.use_rate = StockCheck::useRate(lastQuantity, stockIn, bookQuantity, actual);
    check.difference = StockCheck::difference(bookQuantity, actual);
    check.difference_reason = cbDifferenceReason->currentText();
    check.check_code = leCheckCode->text();
    check.handler = leHandler->text();
    // A stored check keeps where the books stood when it was counted.
    if (checkId < 0) {
        check.last_in_item_id = lastInLine;
        check.last_out_item_id = lastOutLine;
    }
    QString why;
    const StockCheck::Result result = StockCheck::save(check, basedOn, &why);
    if (result == StockCheck::CountedMeanwhile) {
        // Shown again against the check stored meanwhile: the user compares and saves once more.
        startFigures();
        // The typed count has not changed, so no textChanged comes; the difference and the rate
        // must be worked out against the new figures here.
        calculate();
        XInfoDlg::information(this, tr("提示"), why);
        return;
    }
    if (result != StockCheck::Saved) {
        const QString what = result == StockCheck::CheckNotSaved ? tr("保存盘点记录失败") : tr("更新实际库存失败");
        XInfoDlg::information(this, tr("提示"), why.isEmpty() ? what : what + QLatin1Char('\n') + why);
        return;
    }
    checkId = check.id;
    accept();
}

void InventoryCheckForm::reset() { }

// The panel is made on first use and kept, as closing it only hides it. The item filter is set on
// each call, so the list is also read again.
void InventoryCheckForm::showUseRateHistory()
{
    if (!useRateHistoryPanel) {
        useRateHistoryPanel = new InventoryCheckPanel(this);
        useRateHistoryPanel->setFloating(true);
        useRateHistoryPanel->setUseRateMode();
    }
    useRateHistoryPanel->filterByInventoryId(inventoryId);
    useRateHistoryPanel->show();
}

void InventoryCheckForm::showStockHistory()
{
    if (!stockHistoryPanel)
        stockHistoryPanel = new StockHistoryPanel(this);
    stockHistoryPanel->show();
}

// QDialog sends Escape and the window's close button through reject() too, so the question about
// typed changes covers them. accept() after a save does not pass here.
void InventoryCheckForm::reject()
{
    if (m_edits->mayLeave())
        QDialog::reject();
}
