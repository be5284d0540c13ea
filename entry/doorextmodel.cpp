/*
 * Reads, stores and deletes rows of `door_ext` and finds them by the door they belong to. The
 * column list binds each column to its field once, and a row taken from a query reaches the fields
 * through it. Where a door has several rows, the lookup for one door and the one for many doors
 * both settle on the lowest id.
 */
#include "doorextmodel.h"

#include "recordsql.h"

#include <QCoreApplication>
#include <QSqlDatabase>

DoorExtModel::DoorExtModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
    setTable(QStringLiteral("door_ext"));
    const struct {
        const char* column;
        const char* caption;
    } captions[] = { { "door_id", "DoorId" }, { "drop_height", "DropHeight" }, { "open_way", "OpenWay" },
        { "pic_data", "PicData" }, { "suit_count", "SuitCount" } };
    for (const auto& c : captions)
        setHeaderData(fieldIndex(QLatin1String(c.column)), Qt::Horizontal,
            QCoreApplication::translate("DoorExtModel", c.caption));
}

DoorExtModel::DoorExtModel(int id)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
{
    // A negative id starts a record with the field defaults and runs no query, which the batch
    // read uses for its blank objects.
    if (id >= 0)
        load(id);
}

DoorExtModel::~DoorExtModel() = default;

void DoorExtModel::describeColumns(RecordColumns& c)
{
    c("door_id", door_id)("drop_height", drop_height)("open_way", open_way)("pic_data", pic_data)(
        "suit_count", suit_count)("color", color);
}

void DoorExtModel::load(int id)
{
    this->id = id;
    loadRecord(id);
}

bool DoorExtModel::save()
{
    return saveRecord();
}

bool DoorExtModel::remove()
{
    return remove(id);
}

bool DoorExtModel::remove(int id)
{
    return RecordSql::exec(QStringLiteral("DELETE FROM `door_ext` WHERE `id` = ?"), { id });
}

QHash<int, DoorExtModel*> DoorExtModel::loadByDoors(const QList<int>& doorIds)
{
    QHash<int, DoorExtModel*> out;
    const QVariantList ids = RecordSql::distinctIds(doorIds);
    // Without ids the condition would end in `IN ()`, which MySQL rejects.
    if (ids.isEmpty())
        return out;
    // This object only runs the query; each row gets an object of its own, which passes to the
    // caller unless its door already has one.
    DoorExtModel reader;
    reader.readRows(QStringLiteral("`door_id` IN (%1)").arg(RecordSql::marks(int(ids.size()))), ids,
        [&](int id, const QVariantList& row) {
            auto* ext = new DoorExtModel(-1);
            ext->takeRow(id, row);
            // Rows come in id order: the first of a door is the one a door reads.
            if (out.contains(ext->door_id))
                delete ext;
            else
                out.insert(ext->door_id, ext);
        });
    return out;
}

int DoorExtModel::getIdByDoorId(int doorId)
{
    QVariantList row;
    if (!RecordSql::loadRow(
            QStringLiteral("SELECT `id` FROM `door_ext` WHERE `door_id` = ? ORDER BY `id` LIMIT 1"), { doorId }, &row))
        return -1;
    return row.at(0).toInt();
}
