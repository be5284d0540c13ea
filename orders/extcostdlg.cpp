/*
 * Runs the dialog over one order's lines and additional costs. Setting the order id filters both
 * lists and computes the totals. Adding and deleting reach the database right away, after which
 * lists and totals are read again, while cells edited in the cost list are stored only by OK. OK
 * turns each edited row into a record, saves them together and closes only if that succeeded. The
 * total handed to the opener is set by refreshTotals() alone, so it has to run after any stored
 * change.
 */
#include "extcostdlg.h"

#include "extcostform.h"
#include "extcostmodel.h"
#include "gridedits.h"
#include "moneydelegate.h"
#include "moneytext.h"
#include "orderitemlabelmodel.h"
#include "ordermodel.h"
#include "recordsql.h"
#include "xinfodlg.h"
#include "xsqltabelmodel.h"

#include <QMessageBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <memory>
#include <vector>

ExtCostDlg::ExtCostDlg(QWidget* parent)
    : QDialog(parent)
    , itemModel(new XSqlTabelModel(this))
    , costModel(new ExtCostModel(this))
{
    setupUi(this);
    itemModel->setTable(QStringLiteral("order_item"));
    viewOrderItem->setModel(itemModel);
    MoneyDelegate::install(viewOrderItem);
    viewOrderItem->setEditTriggers(QAbstractItemView::NoEditTriggers);
    viewOrderItem->setSelectionBehavior(QAbstractItemView::SelectRows);
    const QStringList shown = { "name", "code", "spec", "quantity", "price", "money" };
    // setTable() has already read the field names, so columns can be hidden before any row is
    // selected.
    for (int c = 0; c < itemModel->columnCount(); ++c)
        viewOrderItem->setColumnHidden(c, !shown.contains(itemModel->record().fieldName(c)));

    // Typed cells stay in the model until doOk() collects them. A strategy that submits by itself
    // would write them without the order's lock and without recalculating its money.
    costModel->setEditStrategy(QSqlTableModel::OnManualSubmit);
    viewExt->setModel(costModel);
    MoneyDelegate::install(viewExt);
    for (const char* hidden : { "id", "order_id", "name" })
        viewExt->setColumnHidden(costModel->fieldIndex(QLatin1String(hidden)), true);

    connect(tbAdd, &QToolButton::clicked, this, &ExtCostDlg::add);
    connect(tbDel, &QToolButton::clicked, this, &ExtCostDlg::del);
    connect(tbAddByOrderItem, &QToolButton::clicked, this, &ExtCostDlg::addByOrderItem);
    connect(pbOk, &QPushButton::clicked, this, &ExtCostDlg::doOk);
}

ExtCostDlg::~ExtCostDlg() = default;

void ExtCostDlg::setOrderId(int id)
{
    orderId = id;
    const QString filter = QStringLiteral("order_id = %1").arg(id);
    // Each model reads the rows it holds again itself as its filter is set: one reading each, not two.
    XSqlTabelModel::refilter(itemModel, filter);
    XSqlTabelModel::refilter(costModel, filter);
    refreshTotals();
}

void ExtCostDlg::refresh()
{
    costModel->select();
    itemModel->select();
    refreshTotals();
}

void ExtCostDlg::refreshTotals()
{
    // Summed by the server, since the list model may have fetched only part of its rows. SUM over
    // no rows is NULL, which COALESCE turns into 0 for an order without lines.
    const double products = RecordSql::value(
        QStringLiteral("SELECT COALESCE(SUM(`money`), 0) FROM `order_item` WHERE `order_id` = ?"), { orderId })
                                .toDouble();
    // Counts stored costs only: lines of 300 and stored costs of 45.5 give 345.5, whatever is
    // being typed in the list.
    const double costs = ExtCostModel::getMoneyByOrder(orderId);
    totalMoney = products + costs;
    leMoneySum->setText(MoneyText::money(totalMoney));
    lePdtMoney->setText(MoneyText::money(products));
    leExtCost->setText(MoneyText::money(costs));
    for (QLineEdit* total : { leMoneySum, lePdtMoney, leExtCost })
        MoneyText::fitText(total);
}

void ExtCostDlg::add()
{
    ExtCostForm form(this);
    form.orderId = orderId;
    if (form.exec() == QDialog::Accepted)
        refresh();
}

void ExtCostDlg::del()
{
    const QModelIndex current = viewExt->currentIndex();
    if (!current.isValid())
        return;
    // Hiding the id column affects only the view; the model still delivers it in column 0.
    const int id = costModel->data(costModel->index(current.row(), 0)).toInt();
    bool found = false;
    // A false result means the removal failed, while true with found unset means there was nothing
    // left to delete. Both are reported, and the lists are read again either way, so a row that is
    // gone disappears.
    if (!ExtCostModel::remove(id, &found))
        XInfoDlg::information(this, tr("提示"), tr("删除失败:") + RecordSql::failureText());
    else if (!found)
        XInfoDlg::information(this, tr("提示"), tr("删除失败:这项附加费用已被其他用户删除。"));
    refresh();
}

void ExtCostDlg::addByOrderItem()
{
    const QModelIndex current = viewOrderItem->currentIndex();
    if (!current.isValid()) {
        QMessageBox::information(this, tr("提示"), tr("请选择产品"), QMessageBox::Ok);
        return;
    }
    // Only the id comes from the list; the line's values are read afresh, together with the count
    // of its first door by id.
    const int lineId = itemModel->data(itemModel->index(current.row(), 0)).toInt();
    QVariantList line;
    RecordSql::loadRow(
        QStringLiteral("SELECT i.`name`, i.`code`, i.`quantity`, i.`unit`, (SELECT d.`count` FROM `door` d WHERE "
                       "d.`order_item_id` = i.`id` ORDER BY d.`id` LIMIT 1) FROM `order_item` i WHERE i.`id` = ?"),
        { lineId }, &line);
    const OrderItemLabelModel captions(OrderItemLabelModel::firstId());
    ExtCostForm form(this);
    // A line with quantity 3.6 whose first door has count 2 proposes 3.6 when rbByArea is checked
    // and 2 otherwise. Without a door the count is null and reads as 0.
    form.setQuantity(rbByArea->isChecked() ? line.value(2).toDouble() : line.value(4).toInt());
    form.orderId = orderId;
    form.setUnit(line.value(3).toString());
    // All four texts go into one arg() call, which replaces the markers in a single pass: a
    // product name containing "%3" is left as it is.
    form.setReason(
        tr("%1:%2,%3:%4").arg(captions.name, line.value(0).toString(), captions.code, line.value(1).toString()));
    if (form.exec() == QDialog::Accepted)
        refresh();
}

void ExtCostDlg::doOk()
{
    // Cells the server refused stay as typed and the dialog stays open: the user is told. The order's
    // money follows the costs in the same transaction, its row held first.
    // Each edited row goes through its record's own save, which starts from the row as the list read it:
    // it writes the fields that changed and refuses one another user stored since.
    std::vector<std::unique_ptr<ExtCostModel>> edited;
    // Borrowed pointers: edited owns the records and must outlive both the save and the search for
    // the error below.
    QList<ExtCostModel*> costs;
    for (const GridEdits::Row& row : GridEdits::pending(costModel)) {
        auto cost = std::make_unique<ExtCostModel>(-1);
        cost->takeEdit(row.read, row.typed);
        costs << cost.get();
        edited.push_back(std::move(cost));
    }
    const bool saved = ExtCostModel::saveAll(orderId, costs);
    if (!saved) {
        QString why = GridEdits::failureText();
        // The general text stands when no cost carries an error, for instance when the order's row
        // could not be held; otherwise the cost's own reason replaces it.
        for (const auto& cost : edited)
            if (cost->saveError() != Record::NoError)
                why = cost->saveErrorText();
        XInfoDlg::information(this, tr("提示"), tr("附加金额没有保存。") + QLatin1Char('\n') + why);
        return;
    }
    // The records did the writing, so the model still counts its cells as pending; they are
    // dropped and the stored rows read back.
    costModel->revertAll();
    costModel->select();
    // The total handed back includes the cells just stored.
    refreshTotals();
    accept();
}
