/*
 * Keeps stock-out documents as a searchable list and as single records, and writes lines into a
 * stored document for cutting-list rows, materials and sales. addMaterial and addSaleItem fill a
 * StockOutItemModel, whose save moves the stock; addOutItem releases the row's old lines and lets
 * CutStockOut write new ones. These three need a stored document, since the lines carry its id.
 * None of them touches the money field: calcMoney sets it from the stored lines, and save then
 * stores it.
 */
#include "stockoutmodel.h"

#include "cutitem.h"
#include "cutstockout.h"
#include "globalparam.h"
#include "inventorymodel.h"
#include "listpages.h"
#include "recordsql.h"
#include "sqlfilter.h"
#include "stockcode.h"
#include "stockmove.h"
#include "stockoutitemmodel.h"
#include "stockoutmaterial.h"
#include "stockunits.h"
#include "transactionguard.h"
#include "xsqltabelmodel.h"

#include <QSqlDatabase>

StockOutModel::StockOutModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
    setTable(QStringLiteral("stock_out"));
    const QList<QPair<const char*, QString>> captions {
        { "code", tr("出库单号") },
        { "out_date", tr("出库日期") },
        { "money", tr("金额") },
        { "handler", tr("经手人") },
        { "out_type", tr("出库类型") },
        { "note", tr("备注") },
        { "order_code", tr("订单号") },
        { "product", tr("产品编号") },
    };
    // fieldIndex finds a column only after setTable has read the table's columns, so the captions
    // come after it.
    for (const auto& c : captions)
        setHeaderData(fieldIndex(QLatin1String(c.first)), Qt::Horizontal, c.second);
}

// Sets no table on the list model: an object made this way serves as a record, not as a list.
StockOutModel::StockOutModel(int id)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
{
    if (id >= 0)
        load(id);
}

StockOutModel::~StockOutModel()
{
    qDeleteAll(items);
}

bool StockOutModel::load(int id)
{
    this->id = id;
    if (id >= 0)
        return loadRecord(id);
    forgetStoredRow();
    return true;
}

bool StockOutModel::save()
{
    // An empty code is no code: the unique key on codes counts it once, NULL not at all.
    if (code.trimmed().isEmpty())
        code = QString();
    return saveRecord();
}

bool StockOutModel::remove(int id)
{
    TransactionGuard guard;
    removeItems(id);
    return Record::removeRow(QStringLiteral("stock_out"), id) && guard.commit();
}

bool StockOutModel::remove()
{
    return remove(id);
}

void StockOutModel::removeItems(int id)
{
    // A plain DELETE moves no stock. A caller that wants the stock back has to release the lines
    // before this, while the rows still say what they took.
    RecordSql::exec(QStringLiteral("DELETE FROM `stock_out_item` WHERE `stock_out_id` = ?"), { id });
}

QList<int> StockOutModel::itemIds() const
{
    return StockOutItemModel::idsByStockOut(id);
}

void StockOutModel::loadItems()
{
    // A document not stored has no rows to read, so it keeps the lines it holds.
    if (id < 0)
        return;
    // The document owns its lines; pointers taken from items earlier are dead after this.
    qDeleteAll(items);
    items.clear();
    for (int line : itemIds())
        items << new StockOutItemModel(line);
}

void StockOutModel::calcMoney()
{
    if (id < 0) {
        double sum = 0;
        for (const StockOutItemModel* line : std::as_const(items))
            sum += line->money;
        money = sum;
        return;
    }
    // SUM over no rows is NULL, which COALESCE turns into 0. Changes to the held lines that are
    // not saved yet do not count here.
    money = RecordSql::value(
        QStringLiteral("SELECT COALESCE(SUM(`money`), 0) FROM `stock_out_item` WHERE `stock_out_id` = ?"), { id })
                .toDouble();
}

QString StockOutModel::newCode(const QDate& date)
{
    return StockCode::propose(StockCode::StockOut, date);
}

bool StockOutModel::takeNewCode(const QDate& date)
{
    const QString taken = StockCode::take(StockCode::StockOut, date);
    // On failure the record keeps the code it had.
    if (taken.isEmpty())
        return false;
    code = taken;
    return true;
}

void StockOutModel::search(const QString& keyword, const QDate& first, const QDate& last)
{
    // Both end days belong to the period, unlike in stockOutSum, which leaves out its end day.
    QString filter
        = QStringLiteral("`out_date` >= %1 AND `out_date` <= %2")
              .arg(SqlFilter::literal(first.toString(Qt::ISODate)), SqlFilter::literal(last.toString(Qt::ISODate)));
    // The brackets keep the match over several columns apart from the period; AND binds tighter
    // than OR, so without them a match could bring in documents of other days.
    if (!keyword.isEmpty())
        filter = QLatin1Char('(')
            + SqlFilter::contains({ "code", "handler", "note", "out_type", "order_code", "product" }, keyword)
            + QStringLiteral(") AND (") + filter + QLatin1Char(')');
    ListPages::filterElsewhere(this, filter);
}

double StockOutModel::stockOutSum(int inventoryId, const QDate& from, const QDate& until, int afterLine, int upToLine)
{
    // A line whose type is NULL counts as an item line; a bare comparison with 0 would drop it
    // from the sum.
    return StockLineModel::quantitySum({ QStringLiteral("stock_out_item"), QStringLiteral("stock_out_id"),
                                           QStringLiteral("stock_out"), QStringLiteral("out_date") },
        QStringLiteral("COALESCE(`inventory_type`, 0) = 0"), inventoryId, from, until, afterLine, upToLine);
}

int StockOutModel::addOutItem(const CutItem& cut)
{
    if (id < 1 || cut.id < 0)
        return -1;
    TransactionGuard guard;
    // The old take goes back before the writer loads, so whatever stock it reads already includes
    // what this row held. Without this, booking a row again would count its material twice.
    if (!StockMove::releaseLines(QStringLiteral("`out_item_id` = ?"), { cut.id }))
        return -1;
    CutStockOut writer(id);
    if (!writer.load({ cut }))
        return -1;
    const int plain = writer.add(cut);
    if (!writer.flush() || !guard.commit())
        return -1;
    // add gives a handle, not a row id; the id is asked for only after flush has written the
    // lines.
    return writer.lineId(plain);
}

int StockOutModel::addMaterial(const StockOutMaterial& material)
{
    if (id < 1)
        return -1;
    const InventoryModel item(material.name, material.spec, material.color, 0);
    if (item.id < 0 || !item.isStored())
        return -1;
    StockOutItemModel line(material.lineId);
    // The earlier line's row is no longer there. With its old id, save would look for that row to
    // lock and fail; -1 makes it write a new line. After any other read error the id stays, so
    // that a line that may still exist is not doubled.
    if (material.lineId >= 0 && line.saveError() == Record::NotStored)
        line.id = -1;
    line.name = material.name;
    line.spec = material.spec;
    line.color = material.color;
    line.stock_out_id = id;
    // A reused line is valued again at the item's present price_in, not at the price it was first
    // booked with.
    line.price = item.price_in;
    line.inventory_id = item.id;
    line.inventory_type = StockOutItemModel::Item;
    line.unit = item.unit;
    // At the stock's resolution: the line says what the item's stock moves by.
    line.quantity
        = StockUnits::quantity(StockUnits::fromCutList(material.quantity, item.unit, item.isProfile(), item.length));
    // Worked out from the quantity already brought to the stock's resolution, so the money agrees
    // with the quantity the line shows.
    line.money = roundByPrecision(line.quantity * line.price, MoneyPrecision);
    return line.save() ? line.id : -1;
}

int StockOutModel::addSaleItem(int inventoryId, double quantity, int lineId)
{
    if (id < 1)
        return -1;
    const InventoryModel item(inventoryId);
    StockOutItemModel line(lineId);
    // As in addMaterial: a line whose row is gone is written as a new one.
    if (lineId >= 0 && line.saveError() == Record::NotStored)
        line.id = -1;
    line.name = item.name;
    line.spec = item.spec;
    line.color = item.color;
    line.quantity = quantity;
    line.stock_out_id = id;
    line.price = item.price_in;
    line.inventory_id = inventoryId;
    line.unit = item.unit;
    line.money = roundByPrecision(quantity * line.price, MoneyPrecision);
    return line.save() ? line.id : -1;
}

bool StockOutModel::select()
{
    if (!inPages)
        return QSqlTableModel::select();
    // A period's documents by day, as entered within a day: the order of the date key, which holds the
    // ids, so a page's ids are found on that key alone and only the rows shown are read. In the order of
    // the ids the server walked every document before the period to find the first page.
    QString statement = selectStatement();
    // selectStatement already ends with the sort set on the model, if there is one; a second ORDER
    // BY would make the statement invalid.
    if (orderByClause().isEmpty())
        statement += QStringLiteral(" ORDER BY `stock_out`.`out_date`, `stock_out`.`id`");
    return ListPages::select(this, statement, false, true);
}

void StockOutModel::fetchMore(const QModelIndex& parent)
{
    // Lists that ListPages does not serve fall back to Qt's own fetching.
    if (!ListPages::fetchMoreElsewhere(this, parent))
        QSqlTableModel::fetchMore(parent);
}
