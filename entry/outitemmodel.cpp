#include "outitemmodel.h"

#include "globalparam.h"
#include "processsql.h"
#include "transactionguard.h"

#include <QColor>
#include <QCoreApplication>
#include <QSqlDatabase>

#if __has_include("inventorymodel.h") && __has_include("stockoutitemmodel.h") && __has_include("stockoutmodel.h")
#include "inventorymodel.h"
#include "stockoutitemmodel.h"
#include "stockoutmodel.h"
#define QUARN_HAVE_INVENTORY 1
#endif

namespace {
const QString Columns = QStringLiteral("`order_item_id`, `name`, `size`, `area`, `count`, `total`, `note`, `color`, "
                                       "`spec`, `item_name`, `stock_flag`");

QString trOut(const char* text)
{
    return QCoreApplication::translate("OutItemModel", text);
}

bool stockItemExists(const QString& color, const QString& spec, const QString& itemName)
{
#ifdef QUARN_HAVE_INVENTORY
    return InventoryModel::exists(color, spec, itemName);
#else
    QVariantList row;
    return ProcessSql::loadRow(
        QStringLiteral("SELECT `id` FROM `inventory` WHERE `name` = ? AND `spec` = ? AND `color` = ? LIMIT 1"),
        { itemName, spec, color }, &row);
#endif
}

// 1: no such stock item (or one without a warning level), 2: short, 3: enough.
int stockStateOf(const QString& itemName, const QString& spec, const QString& color, double needed)
{
#ifdef QUARN_HAVE_INVENTORY
    return InventoryModel::stockState(itemName, spec, color, needed);
#else
    QVariantList row;
    if (!ProcessSql::loadRow(QStringLiteral("SELECT `quantity`, `waring_quantity`, `unit` FROM `inventory` "
                                            "WHERE `name` = ? AND `spec` = ? AND `color` = ? ORDER BY `id` LIMIT 1"),
            { itemName, spec, color }, &row))
        return 1;
    const double warning = row.at(1).toDouble();
    if (warning == -1)
        return 1;
    if (row.at(2).toString() == QStringLiteral("米"))
        needed *= 0.001;
    return row.at(0).toDouble() - needed >= warning ? 3 : 2;
#endif
}
}

OutItemModel::OutItemModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
    setTable(QStringLiteral("out_item"));
    const struct {
        const char* column;
        const char* caption;
    } captions[] = { { "order_item_id", "OrderItemId" }, { "name", "名称" }, { "size", "尺寸" }, { "area", "面积" },
        { "count", "数量" }, { "total", "小计" }, { "note", "备注" }, { "color", "颜色" }, { "spec", "规格/编号" },
        { "item_name", "物料名称" } };
    for (const auto& c : captions)
        setHeaderData(fieldIndex(QLatin1String(c.column)), Qt::Horizontal, trOut(c.caption));
}

OutItemModel::OutItemModel(int id)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
{
    if (id >= 0)
        load(id);
}

OutItemModel::~OutItemModel() = default;

bool OutItemModel::select()
{
    stockItemKnown.clear();
    return QSqlTableModel::select();
}

QVariant OutItemModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::BackgroundRole)
        return QSqlTableModel::data(index, role);
    const QString color = QSqlTableModel::data(this->index(index.row(), 8)).toString();
    const QString spec = QSqlTableModel::data(this->index(index.row(), 9)).toString();
    const QString itemName = QSqlTableModel::data(this->index(index.row(), 10)).toString();
    const QString key = color + QChar(0) + spec + QChar(0) + itemName;
    auto known = stockItemKnown.constFind(key);
    if (known == stockItemKnown.constEnd())
        known = stockItemKnown.insert(key, stockItemExists(color, spec, itemName));
    if (*known)
        return QColor(210, 230, 210);
    return QSqlTableModel::data(index, role);
}

QString OutItemModel::orderByClause() const
{
    return QStringLiteral("ORDER BY `id` ASC");
}

void OutItemModel::load(int id)
{
    this->id = id;
    QVariantList row;
    if (!ProcessSql::loadRow(QStringLiteral("SELECT %1 FROM `out_item` WHERE `id` = ?").arg(Columns), { id }, &row))
        return;
    int i = 0;
    order_item_id = row.at(i++).toInt();
    name = row.at(i++).toString();
    size = row.at(i++).toString();
    area = row.at(i++).toDouble();
    count = row.at(i++).toInt();
    total = row.at(i++).toDouble();
    note = row.at(i++).toString();
    color = row.at(i++).toString();
    spec = row.at(i++).toString();
    item_name = row.at(i++).toString();
    stock_flag = row.at(i++).toInt();
}

bool OutItemModel::save()
{
    return ProcessSql::write(QStringLiteral("out_item"),
        QStringLiteral("INSERT INTO `out_item` (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(Columns),
        QStringLiteral("UPDATE `out_item` SET `order_item_id` = ?, `name` = ?, `size` = ?, `area` = ?, `count` = ?, "
                       "`total` = ?, `note` = ?, `color` = ?, `spec` = ?, `item_name` = ?, `stock_flag` = ? "
                       "WHERE `id` = ?"),
        &id, { order_item_id, name, size, area, count, total, note, color, spec, item_name, stock_flag });
}

bool OutItemModel::remove()
{
    TransactionGuard guard;
    releaseStock();
    return remove(id) && guard.commit();
}

bool OutItemModel::releaseStock()
{
    if (!g_auto_inventory_stock_out)
        return false;
#ifdef QUARN_HAVE_INVENTORY
    return StockOutItemModel::delByOutItem(id);
#else
    // Without the stock records nothing ever took stock for a row.
    return true;
#endif
}

bool OutItemModel::checkStock(QString& message) const
{
    if (!g_auto_inventory_stock_out)
        return false;
    QString description;
    if (!item_name.isEmpty())
        description += trOut("名称为【%1】").arg(item_name);
    if (!spec.isEmpty())
        description += trOut("规格为【%1】").arg(spec);
    if (!color.isEmpty())
        description += trOut("颜色为【%1】").arg(color);
    if (description.isEmpty())
        return false;
    const int state = stockStateOf(item_name, spec, color, total);
    if (state == 3)
        return false;
    message = description + (state == 1 ? trOut(" 的库存不存在") : trOut(" 的库存不足")) + QLatin1Char('\n')
        + trOut("必须颜色、规格、物料名称一一匹配");
    return true;
}

QString OutItemModel::getSizeText() const
{
    QString text = size;
    text.remove(QLatin1Char(' '));
    if (count <= 0)
        return text;
    if (text.isEmpty())
        return QString::number(count);
    return text + QLatin1Char('*') + QString::number(count);
}

bool OutItemModel::remove(int id)
{
    return ProcessSql::exec(QStringLiteral("DELETE FROM `out_item` WHERE `id` = ?"), { id });
}

QList<int> OutItemModel::getIdsByOrderItemId(int orderItemId)
{
    QList<int> out;
    for (const QVariant& v :
        ProcessSql::column(
            QStringLiteral("SELECT `id` FROM `out_item` WHERE `order_item_id` = ? ORDER BY `id` ASC"), { orderItemId }))
        out << v.toInt();
    return out;
}

bool OutItemModel::removeByOrderItem(int orderItemId)
{
    TransactionGuard guard;
    for (int rowId : getIdsByOrderItemId(orderItemId)) {
        OutItemModel row(rowId);
        if (!row.remove())
            return false;
    }
    return guard.commit();
}

bool OutItemModel::deleteTemporary()
{
    return ProcessSql::exec(QStringLiteral("DELETE FROM `out_item` WHERE `order_item_id` < 0"));
}

bool OutItemModel::deleteOrphans()
{
    return ProcessSql::exec(
        QStringLiteral("DELETE FROM `out_item` WHERE `order_item_id` NOT IN (SELECT `id` FROM `order_item`)"));
}

double OutItemModel::sumTotal(const QStringList& orderItemIds)
{
    if (orderItemIds.isEmpty())
        return 0;
    QStringList marks;
    QVariantList values;
    for (const QString& itemId : orderItemIds) {
        marks << QStringLiteral("?");
        values << itemId;
    }
    QVariantList row;
    if (!ProcessSql::loadRow(
            QStringLiteral("SELECT SUM(`total`) FROM `out_item` WHERE `order_item_id` IN (%1)").arg(marks.join(',')),
            values, &row))
        return 0;
    return row.at(0).toDouble();
}

int OutItemModel::stockOutIdOfLine(int stockOutItemId)
{
    QVariantList row;
    if (!ProcessSql::loadRow(
            QStringLiteral("SELECT `stock_out_id` FROM `stock_out_item` WHERE `id` = ?"), { stockOutItemId }, &row)
        || row.at(0).isNull())
        return -1;
    return row.at(0).toInt();
}

int OutItemModel::stockOutIdByLines(const QList<OutItemModel*>& rows)
{
    for (const OutItemModel* r : rows) {
        const QVariantList lines = ProcessSql::column(
            QStringLiteral("SELECT `id` FROM `stock_out_item` WHERE `out_item_id` = ? ORDER BY `id`"), { r->id });
        int last = -1;
        for (const QVariant& line : lines)
            if (line.toInt() > 0)
                last = line.toInt();
        if (last > 0)
            return stockOutIdOfLine(last);
    }
    return -1;
}

int OutItemModel::stockOutIdByFlags(const QList<OutItemModel*>& rows)
{
    for (const OutItemModel* r : rows)
        if (r->stock_flag > 0)
            return stockOutIdOfLine(r->stock_flag);
    return -1;
}
