/*
 * Turns the cutting-list rows of order items into label rows, one stored row per piece. Replacing
 * deletes an item's old labels, reads its cutting-list rows through OutItemModel, copies each into
 * a label record and inserts that record as often as its count says. All items of one call share a
 * retried transaction, so a failure at any of them ends the whole try.
 */
#include "outitemlabelmodel.h"

#include "outitemmodel.h"
#include "recordsql.h"
#include "retryingtransaction.h"
#include "transactionguard.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QStringList>

OutItemLabelModel::OutItemLabelModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
    setTable(QStringLiteral("out_item_label"));
    const QList<QPair<const char*, const char*>> captions { { "order_item_id", "OrderItemId" }, { "name", "Name" },
        { "size", "Size" }, { "area", "Area" }, { "count", "Count" }, { "total", "Total" }, { "note", "Note" },
        { "color", "Color" }, { "spec", "Spec" }, { "item_name", "ItemName" }, { "stock_flag", "StockFlag" } };
    for (const auto& c : captions)
        setHeaderData(fieldIndex(QLatin1String(c.first)), Qt::Horizontal,
            QCoreApplication::translate("QSqlTableModel", c.second), Qt::EditRole);
}

OutItemLabelModel::OutItemLabelModel(int rowId)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
{
    if (rowId >= 0)
        load(rowId);
}

OutItemLabelModel::~OutItemLabelModel() = default;

void OutItemLabelModel::describeColumns(RecordColumns& c)
{
    c("order_item_id", order_item_id)("name", name)("size", size)("area", area)("count", count)("total", total)(
        "note", note)("color", color)("spec", spec)("item_name", item_name)("stock_flag", stock_flag);
}

void OutItemLabelModel::load(int rowId)
{
    id = rowId;
    loadRecord(rowId);
}

bool OutItemLabelModel::save()
{
    return saveRecord();
}

bool OutItemLabelModel::remove()
{
    return remove(id);
}

bool OutItemLabelModel::remove(int rowId)
{
    return Record::removeRow(QStringLiteral("out_item_label"), rowId);
}

// Repeats one row's marks and values: 3 copies of 11 columns give three groups of 11 marks and 33
// bound values. The range test comes first, so an INSERT with an empty VALUES list is never built.
bool OutItemLabelModel::saveCopies(int copies)
{
    if (copies < 1 || copies > kMaxCopies)
        return false;
    RecordColumns columns;
    describeColumns(columns);
    QStringList names;
    QVariantList row;
    // Names and values are taken in one pass over the same description, which keeps each value
    // under its column.
    for (const auto& c : columns.columns()) {
        names << QLatin1Char('`') + QLatin1String(c.name) + QLatin1Char('`');
        row << c.get();
    }
    const QString one = QLatin1Char('(') + RecordSql::marks(int(names.size())) + QLatin1Char(')');
    QStringList rows;
    QVariantList values;
    for (int i = 0; i < copies; ++i) {
        rows << one;
        values += row;
    }
    return RecordSql::exec(QStringLiteral("INSERT INTO `out_item_label` (%1) VALUES %2")
                               .arg(names.join(QLatin1String(", ")), rows.join(QLatin1String(", "))),
        values);
}

bool OutItemLabelModel::removeByOrderItem(int orderItemId)
{
    return RecordSql::exec(QStringLiteral("DELETE FROM `out_item_label` WHERE `order_item_id` = ?"), { orderItemId });
}

bool OutItemLabelModel::createForOrderItem(int orderItemId, QStringList* refused)
{
    TransactionGuard guard;
    bool ok = true;
    const QList<OutItemModel*> rows = OutItemModel::loadByOrderItem(orderItemId);
    for (const OutItemModel* r : rows) {
        // Written as a negated comparison so that an area that is not a number is skipped along
        // with zero and negative ones.
        if (!(r->area > 0) || r->count < 1)
            continue;
        // A refused row is no failure: ok stays as it was and the other rows still get their
        // labels.
        if (r->count > kMaxCopies) {
            if (refused)
                *refused << QCoreApplication::translate("OrderItemModel", "%1 %2 的数量%3超过%4,没有生成标签")
                                .arg(r->name, r->size, QString::number(r->count), QString::number(kMaxCopies));
            continue;
        }
        // One statement per cutting-list row, whatever its count.
        OutItemLabelModel label(-1);
        label.order_item_id = r->order_item_id;
        label.name = r->name;
        label.size = r->size;
        label.area = r->area;
        label.count = r->count;
        label.total = r->total;
        label.note = r->note;
        label.color = r->color;
        label.spec = r->spec;
        label.item_name = r->item_name;
        label.stock_flag = r->stock_flag;
        // The insert stands left of the && so that it runs even after an earlier one failed; the
        // loop then reaches qDeleteAll, and the false result keeps the guard from committing.
        ok = label.saveCopies(r->count) && ok;
    }
    qDeleteAll(rows);
    return ok && guard.commit();
}

bool OutItemLabelModel::replaceForOrderItems(const QList<int>& orderItemIds, QStringList* refused)
{
    return RetryingTransaction::run([&] {
        // The body may run again after a lost lock, so the list is emptied at each try; otherwise
        // a row would be reported twice. The caller must pass a list.
        refused->clear();
        for (int id : orderItemIds)
            if (!removeByOrderItem(id) || !createForOrderItem(id, refused))
                return false;
        return true;
    });
}
