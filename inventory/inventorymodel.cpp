/*
 * Serves stock items in two roles: as the table a list shows, with captions, row colours and
 * keyword filters, and as one item held in members that describeColumns() ties to their columns.
 * Look-ups by name, spec and colour share kIdentity, with StockIdentity::values() giving what is
 * bound to it. save() writes the row and then its money inside one guard. addQuantity() either
 * moves the stock of an item it finds or saves a new one, and stockState() weighs a planned use
 * against booked or estimated stock.
 */
#include "inventorymodel.h"

#include "cutmeasure.h"
#include "inventorycheckmodel.h"
#include "listpages.h"
#include "localsetting.h"
#include "recordsql.h"
#include "sqlfilter.h"
#include "stockidentity.h"
#include "stockinmodel.h"
#include "stockmove.h"
#include "stockunits.h"
#include "transactionguard.h"
#include "xsqltabelmodel.h"

#include <QColor>
#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>

namespace {
// Wherever this condition stands in a statement, the values for name, spec and colour must be
// bound at that point, in the order StockIdentity::values() returns them.
const QString kIdentity = StockIdentity::condition();

// Positions of the list model's columns that the row colours read.
enum { NamePos = 1, ColorPos = 3, QuantityPos = 9, WarningPos = 10, UnitPos = 14 };
}

InventoryModel::InventoryModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
    setTable(QStringLiteral("inventory"));
    setEditStrategy(QSqlTableModel::OnManualSubmit);
    const QList<QPair<const char*, QString>> captions {
        { "name", tr("名称") },
        { "spec", tr("规格/编号") },
        { "color", tr("颜色") },
        { "length", tr("长度(米)") },
        { "trash", tr("废料长度") },
        { "weight_rate", tr("支重(kg/支)") },
        { "product", tr("所属产品") },
        { "use_rate", tr("有效利用率") },
        { "quantity", tr("当前库存量") },
        { "waring_quantity", tr("报警值") },
        { "price_in", tr("入库价") },
        { "price_out", tr("出库价") },
        { "money", tr("库存金额") },
        { "unit", tr("单位") },
        { "note", tr("备注") },
        { "handler", tr("经手人") },
        { "manufacturer", tr("生产厂家") },
        { "code", tr("厂家产品编号") },
        { "picture", tr("图片") },
        { "position_code", tr("库存位置编号") },
        { "warehouse", tr("仓库名称") },
        { "category", tr("物品类别") },
        { "barcode", tr("条形码") },
    };
    for (const auto& c : captions)
        setHeaderData(fieldIndex(QLatin1String(c.first)), Qt::Horizontal, c.second);
}

InventoryModel::InventoryModel(int id)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
{
    // A negative id reads nothing: InventoryModel(-1) is a blank record, which addQuantity() fills
    // and saves as a new item.
    if (id >= 0)
        load(id);
}

InventoryModel::InventoryModel(const QString& name, const QString& spec, const QString& color, double length)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
{
    this->name = name;
    this->spec = spec;
    this->color = color;
    bool found;
    if (length > 0) {
        // The nearest stored bar length within the tolerance: a plan writes lengths rounded.
        found = loadRecordWhere(
            kIdentity + QStringLiteral(" AND ABS(`length` - ?) <= ? ORDER BY ABS(`length` - ?), `id`"),
            StockIdentity::values(name, spec, color) + QVariantList { length, StockUnits::lengthTolerance(), length });
    } else {
        // With no length given the lowest id wins, which is also the item addQuantity() and
        // stockState() pick when several share the three texts.
        found = loadRecordWhere(kIdentity + QStringLiteral(" ORDER BY `id`"), StockIdentity::values(name, spec, color));
    }
    m_stored = found;
    if (found)
        money = quantity * price_out;
}

QString InventoryModel::recordTable() const
{
    return QStringLiteral("inventory");
}

void InventoryModel::describeColumns(RecordColumns& c)
{
    // `money` is not a field of its own: it always follows quantity and issue price.
    c("name", name)("spec", spec)("color", color)("length", length)("trash", trash)("weight_rate", weight_rate)(
        "product", product)("use_rate", use_rate)("quantity", quantity)("waring_quantity", waring_quantity)(
        "price_in", price_in)("price_out", price_out)("unit", unit)("note", note)("handler", handler)(
        "manufacturer", manufacturer)("code", code)("picture", picture)("position_code", position_code)(
        "warehouse", warehouse)("category", category)("barcode", barcode);
}

void InventoryModel::load(int id)
{
    this->id = id;
    m_stored = loadRecord(id);
    // After a failed load the id asked for stays in place, so the id alone does not show that the
    // row exists; isStored() does.
    if (!m_stored)
        this->id = id;
    else
        money = quantity * price_out;
}

bool InventoryModel::save()
{
    // Spec and colour are put into the form StockIdentity::text() gives before they are stored,
    // and the members keep that form afterwards.
    spec = StockIdentity::text(spec);
    color = StockIdentity::text(color);
    // The guard spans both statements, so the row and the money derived from it are committed
    // together.
    TransactionGuard guard;
    if (!saveRecord())
        return false;
    // The money is worked out from the stored columns, not the members, because stock may have
    // moved since loading. If the record was loaded with quantity 10, another booking has made it
    // 8 and only the price is changed here to 6, the row gets 48, not 60.
    if (!RecordSql::exec(
            QStringLiteral("UPDATE `inventory` SET `money` = `quantity` * COALESCE(`price_out`, 0) WHERE `id` = ?"),
            { id }))
        return false;
    if (!guard.commit()) {
        setSaveError(DatabaseError);
        return false;
    }
    m_stored = true;
    money = quantity * price_out;
    return true;
}

bool InventoryModel::remove()
{
    return remove(id);
}

bool InventoryModel::remove(int id)
{
    return Record::removeRow(QStringLiteral("inventory"), id);
}

bool InventoryModel::isProfile() const
{
    return CutMeasure::isProfile(warehouse, unit);
}

void InventoryModel::updateMoney()
{
    RecordSql::exec(
        QStringLiteral("UPDATE `inventory` SET `money` = COALESCE(`quantity`, 0) * COALESCE(`price_out`, 0) "
                       "WHERE `id` = ?"),
        { id });
}

QVariant InventoryModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::BackgroundRole)
        return QSqlTableModel::data(index, role);
    // Later tests override earlier ones. With quantity 3 and warning level 5 the row turns orange,
    // yet columns 1 to 3, 9 and 14 still get their pale green, the last two half transparent.
    QVariant colour;
    // The base class is asked directly, so reading these cells does not run the colour tests
    // again.
    const double q = QSqlTableModel::data(this->index(index.row(), QuantityPos)).toDouble();
    const double warning = QSqlTableModel::data(this->index(index.row(), WarningPos)).toDouble();
    // Reaching the level is enough: quantity 5 at level 5 is coloured, and so is an item where
    // both are 0 or empty.
    if (q <= warning)
        colour = QColor(255, 170, 127);
    if (index.column() == QuantityPos || index.column() == UnitPos)
        colour = QColor(210, 230, 210, 128);
    if (index.column() >= NamePos && index.column() <= ColorPos)
        colour = QColor(210, 230, 210);
    return colour.isValid() ? colour : QSqlTableModel::data(index, role);
}

void InventoryModel::search(const QString& keyword)
{
    static const QStringList columns { "name", "spec", "color", "note", "manufacturer", "code", "position_code",
        "warehouse", "category", "barcode" };
    ListPages::filterElsewhere(this, keyword.isEmpty() ? QString() : SqlFilter::contains(columns, keyword));
}

void InventoryModel::search(const QString& warehouse, const QString& keyword)
{
    // The warehouse is not among these columns because it has a condition of its own below; a
    // keyword is not matched against warehouse names here.
    static const QStringList columns { "name", "spec", "color", "note", "manufacturer", "position_code", "category",
        "barcode" };
    QString filter;
    if (!warehouse.trimmed().isEmpty())
        filter = SqlFilter::contains({ QStringLiteral("warehouse") }, warehouse);
    if (!keyword.trimmed().isEmpty()) {
        const QString words = SqlFilter::contains(columns, keyword);
        // The brackets keep the keyword condition together as one operand of AND, whatever
        // operators it is built from.
        filter = filter.isEmpty() ? words : filter + QStringLiteral(" AND (") + words + QLatin1Char(')');
    }
    XSqlTabelModel::refilter(this, filter);
}

QList<int> InventoryModel::allIds()
{
    return RecordSql::ids(QStringLiteral("SELECT `id` FROM `inventory`"));
}

bool InventoryModel::exists(const QString& color, const QString& spec, const QString& name)
{
    return RecordSql::value(
        QStringLiteral("SELECT `id` FROM `inventory` WHERE ") + kIdentity + QStringLiteral(" LIMIT 1"),
        StockIdentity::values(name, spec, color))
        .isValid();
}

QString InventoryModel::lengthsStatement()
{
    return QStringLiteral("SELECT `length`, `trash`, EXISTS (SELECT 1 FROM `inventory_left` WHERE ") + kIdentity
        + QStringLiteral(") FROM `inventory` WHERE ") + kIdentity + QStringLiteral(" ORDER BY `length`");
}

QVariantList InventoryModel::lengthsValues(const QString& name, const QString& spec, const QString& color)
{
    // The identity condition stands twice in lengthsStatement(), in the EXISTS and in the outer
    // WHERE, so the three texts are bound twice. A further use of kIdentity there needs a further
    // set here.
    return StockIdentity::values(name, spec, color) + StockIdentity::values(name, spec, color);
}

QList<double> InventoryModel::lengthsOf(
    const QString& name, const QString& spec, const QString& color, double* maxTrash, bool* found)
{
    QSqlQuery q;
    q.prepare(lengthsStatement());
    for (const QVariant& v : lengthsValues(name, spec, color))
        q.addBindValue(v);
    QList<double> lengths;
    // A failed query looks like an item that does not exist: an empty list, with both outputs
    // untouched. Callers therefore have to initialise them.
    if (!q.exec())
        return lengths;
    // Starting at 0 means missing waste lengths count as 0. Bars of 5.8 and 6 with waste lengths
    // 0.3 and 0.5 give the list 5.8, 6 and a largest waste of 0.5.
    double most = 0;
    bool any = false;
    while (q.next()) {
        any = true;
        lengths << q.value(0).toDouble();
        most = std::max(most, q.value(1).toDouble());
    }
    if (any) {
        if (maxTrash)
            *maxTrash = most;
        if (found)
            *found = true;
    }
    return lengths;
}

double InventoryModel::quantityOf(int id)
{
    return RecordSql::value(QStringLiteral("SELECT `quantity` FROM `inventory` WHERE `id` = ?"), { id }).toDouble();
}

bool InventoryModel::addQuantity(const QString& name, const QString& spec, const QString& color, double delta)
{
    TransactionGuard guard;
    const QString lookup
        = QStringLiteral("SELECT `id` FROM `inventory` WHERE ") + kIdentity + QStringLiteral(" ORDER BY `id` LIMIT 1");
    // The first look-up takes no lock, so bookings on an item that already exists do not queue
    // behind the counter row.
    QVariant found = RecordSql::value(lookup, StockIdentity::values(name, spec, color));
    if (!found.isValid()) {
        // Items are made by name one workstation at a time: the day's 'item' row of the code counters
        // stays locked until the transaction ends, and the look-up is made again as the stock stands now
        // (after waiting for a workstation that has just made the item), so two never make one item twice.
        // Items may repeat by name on purpose (the duplicate finder lists them), so no unique key does it.
        if (!StockMove::exec(QStringLiteral("INSERT INTO `stock_code` (`kind`, `day`, `number`) VALUES ('item', ?, 1) "
                                            "ON DUPLICATE KEY UPDATE `number` = `number` + 1"),
                { QDate::currentDate() }))
            return false;
        // FOR UPDATE reads the latest committed rows; a plain SELECT could repeat the snapshot the
        // first look-up took and miss an item made in between.
        found = RecordSql::value(lookup + QStringLiteral(" FOR UPDATE"), StockIdentity::values(name, spec, color));
    }
    bool ok;
    if (found.isValid()) {
        ok = StockMove::item(found.toInt(), delta);
    } else {
        // The new item starts with delta as its whole stock, so a negative delta makes an item
        // with negative stock. save() opens its own guard within the one held here and also sets
        // the money.
        InventoryModel item(-1);
        item.name = name;
        item.spec = spec;
        item.color = color;
        item.quantity = delta;
        ok = item.save();
    }
    // When the move or the save failed, commit() is not reached and the function returns false.
    return ok && guard.commit();
}

int InventoryModel::stockState(const QString& name, const QString& spec, const QString& color, double use)
{
    QVariantList row;
    if (!RecordSql::loadRow(QStringLiteral("SELECT `id`, `quantity`, `waring_quantity`, `unit`, `warehouse`, `length` "
                                           "FROM `inventory` WHERE ")
                + kIdentity + QStringLiteral(" ORDER BY `id` LIMIT 1"),
            StockIdentity::values(name, spec, color), &row))
        return StockUnknown;
    const double warning = row.at(2).toDouble();
    // A level of -1 switches the test off for this item; an empty level reads as 0 and is tested
    // like any other.
    if (warning == -1)
        return StockUnknown;
    const QString warehouse = row.at(4).toString();
    const QString unit = row.at(3).toString();
    const double used
        = StockUnits::fromCutList(use, unit, CutMeasure::isProfile(warehouse, unit), row.at(5).toDouble());
    // With the guess setting on, the stock is estimated from the last check instead of taken from
    // the booked quantity.
    const double available
        = LocalSetting::isGuessQuantityOn() ? estimatedQuantity(row.at(0).toInt()) : row.at(1).toDouble();
    // What remains must lie above the level: 20 available less 5 used at level 15 leaves exactly
    // 15 and gives StockLow, while 21 available gives StockEnough.
    return available - used > warning ? StockEnough : StockLow;
}

double InventoryModel::estimatedQuantity(int inventoryId)
{
    const InventoryCheckModel check(InventoryCheckModel::lastCheckId(inventoryId));
    const QDate today = QDate::currentDate();
    // Received since the count: after the lines the check counted against; for a check stored before they
    // were kept, from its day on, as its day's bookings came after the count.
    const double received = check.last_in_item_id.isNull()
        ? StockInModel::stockInSum(inventoryId, check.this_date.isValid() ? check.this_date : today, today.addDays(1))
        : StockInModel::stockInSum(inventoryId, QDate(), QDate(), check.last_in_item_id.toInt());
    // This is what would be in stock had nothing been used since the check.
    const double s = check.actual_quantity + received;
    const InventoryModel item(inventoryId);
    const double rate = item.use_rate > 0 ? item.use_rate : 1.0;
    // The gap between s and the booked quantity is the booked consumption, and dividing it by the
    // rate adds the waste. Counted 100 and received 20 give s = 120; booked stock of 84 means 36
    // consumed, at rate 0.9 really 40, so 80 is returned.
    return s - (s - item.quantity) / rate;
}
