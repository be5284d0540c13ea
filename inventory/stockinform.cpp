#include "stockinform.h"

#include "globalparam.h"
#include "inventoryprivilege.h"
#include "itemselectpanel.h"
#include "stockdocuments.h"
#include "stockinitemmodel.h"
#include "stockinmodel.h"
#include "stocklinetable.h"
#include "stocktext.h"
#include "usermodel.h"
#include "xinfodlg.h"

#include <QHideEvent>

StockInForm::StockInForm(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    stockIn = new StockInModel(-1);
    proposedCode = StockInModel::newCode(QDate::currentDate());
    leCode->setText(proposedCode);
    deDate->setDate(QDate::currentDate());
    leHandler->setText(UserModel::currentUser()->username);
    StockText::acceptNumbers(leMoney);
    connect(tbAdd, &QToolButton::clicked, this, &StockInForm::showItemSelectPanel);
    connect(pbSave, &QPushButton::clicked, this, &StockInForm::save);
    connect(pbReset, &QPushButton::clicked, this, &StockInForm::reset);
    connect(tbDel, &QToolButton::clicked, this, &StockInForm::delStockInItem);
    connect(leMoney, &QLineEdit::textEdited, this, [this]() { moneyTyped = true; });
}

StockInForm::~StockInForm()
{
    qDeleteAll(items);
    qDeleteAll(deletedItems);
    delete stockIn;
}

void StockInForm::newStockIn()
{
    reset();
    stockIn->load(-1);
    proposedCode = StockInModel::newCode(QDate::currentDate());
    leCode->setText(proposedCode);
}

void StockInForm::editStockIn(int id)
{
    reset();
    stockIn->load(id);
    proposedCode.clear();
    leCode->setText(stockIn->code);
    deDate->setDate(stockIn->in_date);
    leHandler->setText(stockIn->handler);
    leNote->setText(stockIn->note);
    for (int line : stockIn->itemIds())
        items << new StockInItemModel(line);
    refreshItems();
}

void StockInForm::setWarehouse(const QString& warehouse)
{
    leCurrentWh->setText(warehouse);
}

void StockInForm::selectItem(int id)
{
    showItemSelectPanel();
    itemSelectPanel->selectRowById(id);
}

void StockInForm::refreshItems()
{
    const double sum = StockLineTable::fill(view, { items.cbegin(), items.cend() }, 8);
    leMoney->setText(StockText::money(sum));
    moneyTyped = false;
}

void StockInForm::addStockInItem(StockInItemModel* item)
{
    items << item;
    refreshItems();
}

void StockInForm::delStockInItem()
{
    const QModelIndex current = view->currentIndex();
    if (!current.isValid() || current.row() >= items.size()) {
        XInfoDlg::information(this, tr("删除出错"), tr("请选择需要删除的行"));
        return;
    }
    deletedItems << items.takeAt(current.row());
    refreshItems();
}

void StockInForm::showItemSelectPanel()
{
    if (!itemSelectPanel) {
        itemSelectPanel = new ItemSelectPanel(this);
        itemSelectPanel->setStockInMode();
        connect(itemSelectPanel, qOverload<StockInItemModel*>(&ItemSelectPanel::itemSelected), this,
            &StockInForm::addStockInItem);
        itemSelectPanel->move(x() + width() / 3, y());
    }
    itemSelectPanel->show();
    itemSelectPanel->setWarehouse(leCurrentWh->text());
}

void StockInForm::save()
{
    if (!InventoryPrivilege::check(
            this, stockIn->id >= 0 ? InventoryPrivilege::ChangeStockIn : InventoryPrivilege::StockIn))
        return;
    double money = 0;
    for (const StockInItemModel* line : std::as_const(items))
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
    stockIn->code = leCode->text();
    stockIn->in_date = deDate->date();
    stockIn->handler = leHandler->text();
    stockIn->money = money;
    stockIn->note = leNote->text();
    const bool takeCode = stockIn->id < 0 && !proposedCode.isEmpty() && leCode->text() == proposedCode;
    QString error;
    if (!StockDocuments::saveStockIn(*stockIn, items, deletedItems, takeCode, &error)) {
        XInfoDlg::information(this, tr("提示"), tr("保存出错") + QLatin1Char('\n') + error);
        return;
    }
    leCode->setText(stockIn->code);
    proposedCode.clear();
    emit saved();
    accept();
}

void StockInForm::reset()
{
    qDeleteAll(items);
    items.clear();
    qDeleteAll(deletedItems);
    deletedItems.clear();
    refreshItems();
    leCode->clear();
    leMoney->setText(QStringLiteral("0"));
    leNote->clear();
}

void StockInForm::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    if (itemSelectPanel && itemSelectPanel->isVisible())
        itemSelectPanel->hide();
}
