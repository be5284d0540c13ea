/*
 * Reads, stores and removes leftover pieces, either as the table model behind a list or as the
 * record of one piece. Lookups by profile share one identity condition, with its values bound in
 * the order name, spec, colour. Single pieces are removed by key through Record, while the scrap
 * clearing goes through StockMove in transactions. Reading the list is handed to ListPages by
 * select() and fetchMore().
 */
#include "inventoryleftmodel.h"

#include "globalparam.h"
#include "inventorymodel.h"
#include "listpages.h"
#include "recordsql.h"
#include "retryingtransaction.h"
#include "stockidentity.h"
#include "stockmove.h"
#include "stockunits.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>

namespace {
// Its placeholders come first in each query here, so StockIdentity::values() has to be bound
// before any other value.
const QString kLeftIdentity = StockIdentity::condition();
}

InventoryLeftModel::InventoryLeftModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
    // Comes before the captions: fieldIndex() finds columns by name only once the table is set.
    setTable(QStringLiteral("inventory_left"));
    const QList<QPair<const char*, QString>> captions {
        { "inventory_id", QStringLiteral("InventoryId") },
        { "name", tr("型材名称") },
        { "spec", tr("规格/编号") },
        { "color", tr("颜色") },
        { "unit", tr("单位") },
        { "length", tr("原长度(米)") },
        { "length_left", tr("现有(米)") },
        { "left_date", tr("加工日期") },
        { "trash", tr("废料上限(米)") },
    };
    for (const auto& c : captions)
        setHeaderData(fieldIndex(QLatin1String(c.first)), Qt::Horizontal, c.second);
}

// A negative id reads nothing and leaves an empty record with id -1.
InventoryLeftModel::InventoryLeftModel(int id)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
{
    if (id >= 0)
        load(id);
}

InventoryLeftModel::InventoryLeftModel(
    const QString& name, const QString& spec, const QString& color, double lengthLeft)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
{
    this->name = name;
    this->spec = spec;
    this->color = color;
    if (lengthLeft > 0) {
        // The length is bound twice, around the tolerance: once for the limit and once for the
        // order. Asked for 2, with pieces of 1.999 and 2.0005 both within tolerance, the second
        // wins; equal distances go to the lower id.
        loadRecordWhere(
            kLeftIdentity + QStringLiteral(" AND ABS(`length_left` - ?) <= ? ORDER BY ABS(`length_left` - ?), `id`"),
            StockIdentity::values(name, spec, color)
                + QVariantList { lengthLeft, StockUnits::lengthTolerance(), lengthLeft });
    } else {
        loadRecordWhere(kLeftIdentity + QStringLiteral(" ORDER BY `id`"), StockIdentity::values(name, spec, color));
    }
}

void InventoryLeftModel::load(int id)
{
    this->id = id;
    loadRecord(id);
}

// An item may have several pieces; the one with the lowest id is taken.
void InventoryLeftModel::loadByInventoryId(int inventoryId)
{
    inventory_id = inventoryId;
    const QVariant first = RecordSql::value(
        QStringLiteral("SELECT `id` FROM `inventory_left` WHERE `inventory_id` = ? ORDER BY `id` LIMIT 1"),
        { inventoryId });
    if (first.isValid())
        id = first.toInt();
    load(id);
}

bool InventoryLeftModel::save()
{
    // Rounded in the members themselves, so removeIfTrash() compares the same figures that were
    // written.
    length = StockUnits::metres(length);
    length_left = StockUnits::metres(length_left);
    trash = StockUnits::metres(trash);
    spec = StockIdentity::text(spec);
    color = StockIdentity::text(color);
    if (!saveRecord())
        return false;
    // Its result is not passed on, and the id stays set even if the piece was deleted again.
    removeIfTrash();
    return true;
}

bool InventoryLeftModel::removeSelf()
{
    return remove(id);
}

bool InventoryLeftModel::removeIfTrash()
{
    // A piece exactly as long as its scrap length stays. False means either that it is no scrap or
    // that the delete failed.
    return length_left < trash && remove(id);
}

bool InventoryLeftModel::remove(int id)
{
    return Record::removeRow(QStringLiteral("inventory_left"), id);
}

QList<int> InventoryLeftModel::allIds()
{
    return RecordSql::ids(QStringLiteral("SELECT `id` FROM `inventory_left`"));
}

bool InventoryLeftModel::removeScrap(int* removed)
{
    // Zeroed first, so the count is valid on every return.
    if (removed)
        *removed = 0;
    // The pieces are found by a plain read, which locks nothing; each then goes by its key, if it is still
    // below its scrap length: a delete over the whole table would lock every piece and wait for every save
    // that holds one. Each is kept as scrap of no line, so the bar it came from still adds up.
    const QList<int> ids = RecordSql::ids(
        QStringLiteral("SELECT `id` FROM `inventory_left` WHERE `length_left` < COALESCE(`trash`, 0) ORDER BY `id`"));
    // An empty list alone does not tell "no scrap" from a failed read.
    if (ids.isEmpty() && RecordSql::lastStatementFailed())
        return false;
    for (int id : ids) {
        int gone = 0;
        // Each piece has a transaction of its own. If the third of five fails, the first two stay
        // removed, the count says 2 and the last two are not tried.
        if (!RetryingTransaction::run([&] {
                return StockMove::lockStock({}, { id }) && StockMove::keepAside({ { id, 0 } }, &gone);
            }))
            return false;
        if (removed)
            *removed += gone;
    }
    return true;
}

bool InventoryLeftModel::exists(const QString& color, const QString& spec, const QString& name)
{
    // The arguments are put back into the order name, spec, colour that the condition expects.
    return RecordSql::value(
        QStringLiteral("SELECT `id` FROM `inventory_left` WHERE ") + kLeftIdentity + QStringLiteral(" LIMIT 1"),
        StockIdentity::values(name, spec, color))
        .isValid();
}

QList<double> InventoryLeftModel::leftLengths(const QString& name, const QString& spec, const QString& color)
{
    QSqlQuery q;
    // A piece with no scrap length stored counts as having 0, so it is usable at any length from 0
    // up.
    q.prepare(QStringLiteral("SELECT %1 FROM `inventory_left` WHERE %2 AND %1 >= COALESCE(`trash`, 0)")
                  .arg(StockUnits::pieceLength(), kLeftIdentity));
    for (const QVariant& v : StockIdentity::values(name, spec, color))
        q.addBindValue(v);
    QList<double> out;
    // A failed query gives an empty list, the same as no usable piece.
    if (!q.exec())
        return out;
    while (q.next())
        out << q.value(0).toDouble();
    // Equal lengths are kept, one entry for each piece: two pieces of 1.5 give 1.5 twice.
    std::sort(out.begin(), out.end());
    return out;
}

bool InventoryLeftModel::select()
{
    return ListPages::select(this, selectStatement());
}

void InventoryLeftModel::fetchMore(const QModelIndex& parent)
{
    // Falls back to the table model's own paging when ListPages does not take the request.
    if (!ListPages::fetchMoreElsewhere(this, parent))
        QSqlTableModel::fetchMore(parent);
}
