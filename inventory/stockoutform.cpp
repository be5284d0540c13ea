#include "stockoutform.h"

#include "globalparam.h"
#include "inventoryprivilege.h"
#include "itemselectpanel.h"
#include "stockdocuments.h"
#include "stocklinetable.h"
#include "stockoutitemmodel.h"
#include "stockoutmodel.h"
#include "stocktext.h"
#include "usermodel.h"
#include "xinfodlg.h"

StockOutForm::StockOutForm(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    stockOut = new StockOutModel(-1);
    leHandler->setText(UserModel::currentUser()->username);
    deDate->setDate(QDate::currentDate());
    StockText::acceptNumbers(leMoney);
    connect(tbAdd, &QToolButton::clicked, this, &StockOutForm::showItemSelectPanel);
    connect(pbSave, &QPushButton::clicked, this, &StockOutForm::save);
    connect(pbReset, &QPushButton::clicked, this, &StockOutForm::reset);
    connect(tbDel, &QToolButton::clicked, this, &StockOutForm::delStockOutItem);
    connect(leMoney, &QLineEdit::textEdited, this, [this]() { moneyTyped = true; });
}

StockOutForm::~StockOutForm()
{
    qDeleteAll(items);
    qDeleteAll(deletedItems);
    delete stockOut;
}

void StockOutForm::newStockOut()
{
    reset();
    stockOut->load(-1);
    proposedCode = StockOutModel::newCode(QDate::currentDate());
    leCode->setText(proposedCode);
}

void StockOutForm::editStockOut(int id)
{
    reset();
    stockOut->load(id);
    proposedCode.clear();
    leCode->setText(stockOut->code);
    deDate->setDate(stockOut->out_date);
    leHandler->setText(stockOut->handler);
    leOrderCode->setText(stockOut->order_code);
    leProductName->setText(stockOut->product);
    leNote->setText(stockOut->note);
    cbType->setCurrentIndex(cbType->findText(stockOut->out_type, Qt::MatchExactly | Qt::MatchCaseSensitive));
    for (int line : stockOut->itemIds())
        items << new StockOutItemModel(line);
    refreshItems();
}

void StockOutForm::setWarehouse(const QString& warehouse)
{
    leCurrentWh->setText(warehouse);
}

void StockOutForm::selectItem(int id)
{
    showItemSelectPanel();
    itemSelectPanel->selectRowById(id);
}

void StockOutForm::setOrderCode(const QString& code)
{
    leOrderCode->setText(code);
}

void StockOutForm::setProductName(const QString& product)
{
    leProductName->setText(product);
}

void StockOutForm::refreshItems()
{
    const double sum = StockLineTable::fill(view, { items.cbegin(), items.cend() }, 6);
    leMoney->setText(StockText::money(sum));
    moneyTyped = false;
}

void StockOutForm::addStockOutItem(StockOutItemModel* item)
{
    items << item;
    refreshItems();
}

void StockOutForm::delStockOutItem()
{
    const QModelIndex current = view->currentIndex();
    if (!current.isValid() || current.row() >= items.size()) {
        XInfoDlg::information(this, tr("删除！"), tr("请选择需要删除的行"));
        return;
    }
    deletedItems << items.takeAt(current.row());
    refreshItems();
}

void StockOutForm::showItemSelectPanel()
{
    if (!itemSelectPanel) {
        itemSelectPanel = new ItemSelectPanel(this);
        itemSelectPanel->setStockOutMode();
        connect(itemSelectPanel, qOverload<StockOutItemModel*>(&ItemSelectPanel::itemSelected), this,
            &StockOutForm::addStockOutItem);
        itemSelectPanel->move(x() + width() / 3, y());
    }
    itemSelectPanel->show();
    itemSelectPanel->setWarehouse(leCurrentWh->text());
}

void StockOutForm::save()
{
    if (!InventoryPrivilege::check(
            this, stockOut->id >= 0 ? InventoryPrivilege::ChangeStockOut : InventoryPrivilege::StockOut))
        return;
    double money = 0;
    for (const StockOutItemModel* line : std::as_const(items))
        money += line->money;
    money = roundByPrecision(money, 1);
    if (moneyTyped) {
        bool ok = false;
        money = StockText::read(leMoney->text(), &ok);
        if (!ok) {
            leMoney->setStyleSheet(QStringLiteral("background-color: rgb(255, 176, 178);"));
            leMoney->setFocus();
            return;
        }
    }
    leMoney->setStyleSheet(QString());
    stockOut->code = leCode->text();
    stockOut->out_date = deDate->date();
    stockOut->handler = leHandler->text();
    stockOut->order_code = leOrderCode->text();
    stockOut->product = leProductName->text();
    stockOut->money = money;
    stockOut->note = leNote->text();
    // A kind written elsewhere that the box does not offer stays as it was.
    if (cbType->currentIndex() >= 0)
        stockOut->out_type = cbType->currentText();
    const bool takeCode = stockOut->id < 0 && !proposedCode.isEmpty() && leCode->text() == proposedCode;
    QString error;
    if (!StockDocuments::saveStockOut(*stockOut, items, deletedItems, takeCode, &error)) {
        XInfoDlg::information(this, tr("提示"), tr("保存出错") + QLatin1Char('\n') + error);
        return;
    }
    proposedCode.clear();
    emit saved();
    reset();
    hide();
}

void StockOutForm::reset()
{
    qDeleteAll(items);
    items.clear();
    qDeleteAll(deletedItems);
    deletedItems.clear();
    refreshItems();
    leCode->clear();
    leMoney->setText(QStringLiteral("0"));
    leNote->clear();
    leOrderCode->clear();
    leProductName->clear();
}
