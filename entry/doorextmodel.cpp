#include "doorextmodel.h"

#include "processsql.h"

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
    if (id >= 0)
        load(id);
}

DoorExtModel::~DoorExtModel() = default;

void DoorExtModel::load(int id)
{
    this->id = id;
    QVariantList row;
    if (!ProcessSql::loadRow(QStringLiteral("SELECT `door_id`, `drop_height`, `open_way`, `pic_data`, `suit_count`, "
                                            "`color` FROM `door_ext` WHERE `id` = ?"),
            { id }, &row))
        return;
    door_id = row.at(0).toInt();
    drop_height = row.at(1).toDouble();
    open_way = row.at(2).toString();
    pic_data = row.at(3).toByteArray();
    suit_count = row.at(4).toInt();
    color = row.at(5).toString();
}

bool DoorExtModel::save()
{
    return ProcessSql::write(QStringLiteral("door_ext"),
        QStringLiteral("INSERT INTO `door_ext` (`door_id`, `drop_height`, `open_way`, `pic_data`, `suit_count`, "
                       "`color`) VALUES (?, ?, ?, ?, ?, ?)"),
        QStringLiteral("UPDATE `door_ext` SET `door_id` = ?, `drop_height` = ?, `open_way` = ?, `pic_data` = ?, "
                       "`suit_count` = ?, `color` = ? WHERE `id` = ?"),
        &id, { door_id, drop_height, open_way, pic_data, suit_count, color });
}

bool DoorExtModel::remove()
{
    return remove(id);
}

bool DoorExtModel::remove(int id)
{
    return ProcessSql::exec(QStringLiteral("DELETE FROM `door_ext` WHERE `id` = ?"), { id });
}

int DoorExtModel::getIdByDoorId(int doorId)
{
    QVariantList row;
    if (!ProcessSql::loadRow(
            QStringLiteral("SELECT `id` FROM `door_ext` WHERE `door_id` = ? ORDER BY `id` LIMIT 1"), { doorId }, &row))
        return -1;
    return row.at(0).toInt();
}
