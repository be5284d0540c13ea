#include "saleform.h"

#include "appstyle.h"
#include "columnfitter.h"
#include "combotext.h"
#include "customerdlg.h"
#include "datefield.h"
#include "editguard.h"
#include "globalparam.h"
#include "moneydelegate.h"
#include "numberfield.h"
#include "recordsql.h"
#include "retryingtransaction.h"
#include "saleitemform.h"
#include "saleitemmodel.h"
#include "salemodel.h"
#include "saleprivilege.h"
#include "salestockout.h"
#include "stocktext.h"
#include "systemparam.h"
#include "usermodel.h"
#include "workstationsession.h"
#include "xinfodlg.h"
#include "xquestiondlg.h"

SaleForm::SaleForm(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    m_edits = new EditGuard(this);
    // The sum follows the lines, which are stored as they change.
    m_edits->leaveOut(leMoneySum);
    if (QStyle* style = ownedStyle(QStringLiteral("Fusion"), this))
        setStyle(style);
    StockText::acceptNumbers(leMoneySum);
    StockText::acceptNumbers(leMoneyGet);
    newSale();
    itemModel = new SaleItemModel(this);
    itemModel->setEditStrategy(QSqlTableModel::OnManualSubmit);
    view->setModel(itemModel);
    MoneyDelegate::install(view);
    for (int column : { SaleItemModel::ColId, SaleItemModel::ColSaleId, SaleItemModel::ColStockOutFlag,
             SaleItemModel::ColInventoryId })
        view->hideColumn(column);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Lines change only through the line editor, which keeps amounts and stock right.
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);

    connect(pbOk, &QPushButton::clicked, this, &SaleForm::save);
    connect(tbBrowse, &QToolButton::clicked, this, &SaleForm::browseCustomer);
    connect(tbAdd, &QToolButton::clicked, this, &SaleForm::addItem);
    connect(tbDel, &QToolButton::clicked, this, &SaleForm::delItem);
    connect(tbEdit, &QToolButton::clicked, this, &SaleForm::editItem);
    connect(pbCancel, &QPushButton::clicked, this, &SaleForm::cancel);
}

void SaleForm::newSale()
{
    saleId = SystemParam::nextTempId();
    // Lines stored before the sale carry this id; marked with this run, a later start removes them when
    // the run ended without saving the sale.
    if (!WorkstationSession::markTempId(saleId))
        qWarning("temporary sale id %d is not marked with this run", saleId);
    deDate->setDate(QDate::currentDate());
    proposedCode = SaleModel::genCode(deDate->date());
    leCode->setText(proposedCode);
    leHandler->setText(UserModel::currentUser()->username);
    leHandler->setEnabled(false);
}

void SaleForm::loadSale(int id)
{
    // The temporary id of the constructor has no lines yet.
    saleId = id;
    proposedCode.clear();
    const SaleModel sale(id);
    leCode->setText(sale.code);
    leCustomer->setText(sale.customer);
    ComboText::show(cbType, sale.sale_type);
    deDate->setDate(sale.order_date);
    leMoneySum->setText(StockText::money(sale.money_sum));
    leMoneyGet->setText(StockText::money(sale.money_get));
    // A note is plain text: one holding "<b>" must come back as typed, not as markup.
    teNote->setPlainText(sale.note);
    leHandler->setText(sale.user);
    refreshItems();
}

void SaleForm::refreshItems()
{
    itemModel->filterBySaleId(saleId);
    const double sum = RecordSql::value(
        QStringLiteral("SELECT COALESCE(SUM(`money`), 0) FROM `sale_item` WHERE `sale_id` = ?"), { saleId })
                           .toDouble();
    leMoneySum->setText(StockText::money(sum));
    ColumnFitter::fit(view);
}

void SaleForm::browseCustomer()
{
    CustomerDlg dlg(this);
    dlg.setSelectMode();
    if (dlg.exec() != QDialog::Accepted)
        return;
    leCustomer->setText(dlg.getCurrentName());
    leDiscount->setText(StockText::number(dlg.getCurrentDiscount()));
}

void SaleForm::addItem()
{
    if (!SalePrivilege::check(this))
        return;
    SaleItemForm form(this);
    form.setSaleId(saleId);
    if (form.exec() != QDialog::Accepted)
        return;
    linesChanged = saleId > 0;
    refreshItems();
}

void SaleForm::editItem()
{
    const QModelIndex index = view->currentIndex();
    if (!index.isValid())
        return;
    if (!SalePrivilege::check(this))
        return;
    SaleItemForm form(this);
    form.load(itemModel->index(index.row(), SaleItemModel::ColId).data().toInt());
    if (form.exec() != QDialog::Accepted)
        return;
    linesChanged = linesChanged || saleId > 0;
    refreshItems();
}

QList<int> SaleForm::selectedItemIds() const
{
    QList<int> ids;
    for (const QModelIndex& index : view->selectionModel()->selectedRows(SaleItemModel::ColId))
        ids << index.data().toInt();
    return ids;
}

void SaleForm::delItem()
{
    const QList<int> ids = selectedItemIds();
    if (ids.isEmpty()) {
        XInfoDlg::information(this, tr("提示"), tr("至少选择一行"));
        return;
    }
    if (!SalePrivilege::check(this))
        return;
    XQuestionDlg question(this);
    question.setText(tr("确定要删除%1行吗").arg(ids.size()));
    if (!question.ask())
        return;
    // The lines go with their stock-out lines, whose quantities come back to stock, all or none.
    if (!SaleItemModel::removeLines(ids))
        XInfoDlg::information(
            this, tr("提示"), RecordSql::failureText(tr("删除失败:明细已被其他用户删除,没有删除任何明细。")));
    refreshItems();
}

void SaleForm::save()
{
    if (!SalePrivilege::check(this))
        return;
    if (NumberField::refuseUnacceptable({ leMoneySum, leMoneyGet }) || DateField::refuseUnreadable(this))
        return;
    SaleModel sale(saleId < 0 ? -1 : saleId);
    sale.customer = leCustomer->text();
    // A new sale that kept the proposed code takes the next free one at save: another workstation may
    // have stored the proposal meanwhile.
    sale.code = saleId < 0 && leCode->text() == proposedCode ? QString() : leCode->text().trimmed();
    sale.order_date = deDate->date();
    sale.note = teNote->toPlainText();
    sale.sale_type = cbType->currentText();
    sale.money_sum = roundByPrecision(NumberField::toDouble(leMoneySum), MoneyPrecision);
    sale.money_get = roundByPrecision(NumberField::toDouble(leMoneyGet), MoneyPrecision);
    sale.user = leHandler->text();
    if (!sale.saveWithItems(saleId < 0 ? saleId : -1, [this](SaleModel& stored) { return stockOut(stored); })) {
        if (leaveIfGone())
            return;
        XInfoDlg dlg(this);
        dlg.setText(sale.saveMessage());
        dlg.exec();
        return;
    }
    saleId = sale.id;
    leCode->setText(sale.code);
    saved = true;
    accept();
}

bool SaleForm::stockOut(SaleModel& sale)
{
    return SaleStockOut::book(sale);
}

void SaleForm::cancel()
{
    reject();
}

void SaleForm::reject()
{
    // Typed heading fields, or the lines of a new sale, go when the sale is left unsaved: asked first. Left by
    // a key or a close, what went wrong is told once that event is done.
    if (!saved && !m_edits->mayLeave(saleId < 0 && itemModel->rowCount() > 0))
        return;
    if (!saved && saleId < 0) {
        // An unsaved new sale leaves no lines behind, however the dialog is left.
        if (!SaleItemModel::removeBySaleId(saleId)) {
            XInfoDlg::informationLater(this, tr("提示"), tr("未能删除这张新销售单的明细,请重试。"));
            return;
        }
    } else if (!saved && linesChanged) {
        // The stored lines changed: their stock follows them as at a save.
        if (!SaleModel::bookStockOut(saleId, [this](SaleModel& stored) { return stockOut(stored); })) {
            if (RetryingTransaction::lastRefusedBusy() || RecordSql::lastRestoreRefused()) {
                XInfoDlg::informationLater(this, tr("提示"), RecordSql::failureText());
                return;
            }
            if (leaveIfGone())
                return;
            XInfoDlg::informationLater(this, tr("提示"), tr("明细已改动,但未能更新销售出库,请保存这张销售单。"));
            return;
        }
        linesChanged = false;
    }
    QDialog::reject();
}

bool SaleForm::leaveIfGone()
{
    if (saleId < 0 || RecordSql::rowExists(QStringLiteral("sale"), saleId) || RecordSql::lastStatementFailed())
        return false;
    // Its lines and stock-out went with it; what was added since belongs to nothing and moved no stock. Told once
    // the key or close that left is done, over the window that opened the form, which is gone by then.
    SaleItemModel::removeBySaleId(saleId);
    XInfoDlg::informationLater(parentWidget(), tr("提示"), tr("这张销售单已被其他用户删除,所做的改动没有保存。"));
    linesChanged = false;
    QDialog::reject();
    return true;
}
