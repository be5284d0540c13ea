/*
 * Keeps an order line's door together with its extra data row, and derives areas, perimeter, size
 * text and picture files from the two. Loading and saving take the door first, because the extra
 * row is tied to it by the door's id. The extra object is made on demand by doorExt(), which the
 * getters and setters go through, and it is deleted with the door.
 */
#include "doormodel.h"

#include "designmodel.h"
#include "doorextmodel.h"
#include "globalparam.h"
#include "programdir.h"
#include "recordsql.h"
#include "transactionguard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QSqlDatabase>
#include <QStringList>


namespace {

// The parts of a finished size "height*width*leaves"; a part that is no number counts 0.
QList<qint64> sizeParts(const QString& productSize)
{
    QList<qint64> out;
    // Empty parts are kept, so "2100*900*" still gives three parts with 0 as the last, and an
    // empty text gives a single 0. A decimal such as "900.5" is no whole number and also counts 0.
    for (const QString& part : productSize.split(QLatin1Char('*')))
        out << part.toLongLong();
    return out;
}
}

DoorModel::DoorModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
    setTable(QStringLiteral("door"));
}

DoorModel::DoorModel(int id)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
{
    if (id >= 0)
        load(id);
}

DoorModel::~DoorModel()
{
    delete ext;
}

void DoorModel::describeColumns(RecordColumns& c)
{
    c("order_item_id", order_item_id)("width", width)("height", height)("count", count)("type", type)("pure", pure)(
        "up_window", up_window)("down_window", down_window)("door_height", door_height)("product_name", product_name)(
        "design_id", design_id)("product_size", product_size);
}

QString DoorModel::columnCaption(const QString& column) const
{
    // A column missing here, such as design_id, gives a null pointer from the lookup and is shown
    // under its own column name.
    static const QHash<QString, const char*> captions { { "width", "宽" }, { "height", "高" }, { "count", "门扇数" },
        { "type", "尺寸类型" }, { "pure", "纯门" }, { "up_window", "上亮" }, { "down_window", "下亮" },
        { "door_height", "门高" }, { "product_name", "产品名称" }, { "product_size", "成品尺寸" } };
    const char* caption = captions.value(column);
    return caption ? QCoreApplication::translate("DoorModel", caption) : column;
}

void DoorModel::load(int id)
{
    this->id = id;
    loadRecord(id);
    // Must follow the door's own load, as the extra row is looked up by the door's id.
    loadExt();
}

bool DoorModel::save()
{
    // Both states are taken before anything is written, so that after a failure the two objects
    // can be put back to match tables in which nothing was kept.
    const State before = recordState();
    const State extBefore = doorExt()->recordState();
    TransactionGuard guard;
    // Extra data of a door that was never stored would belong to no door.
    if (saveRecord()) {
        // The commit comes only after both rows are written; if the extra row fails, it is not
        // attempted.
        if (saveExt() && guard.commit())
            return true;
        // An error of the extra record is handed on as the door's own, since callers ask the door.
        // If the extra record has none, the commit is what failed, and that is reported as a
        // database error.
        if (doorExt()->saveError() != NoError)
            takeSaveError(*doorExt());
        else
            setSaveError(DatabaseError);
    }
    restoreRecordState(before);
    doorExt()->restoreRecordState(extBefore);
    return false;
}

bool DoorModel::remove()
{
    return remove(id);
}

bool DoorModel::remove(int id)
{
    return RecordSql::exec(QStringLiteral("DELETE FROM `door` WHERE `id` = ?"), { id });
}

QHash<int, DoorModel*> DoorModel::loadByOrderItems(const QList<int>& orderItemIds)
{
    QHash<int, DoorModel*> out;
    const QVariantList ids = RecordSql::distinctIds(orderItemIds);
    if (ids.isEmpty())
        return out;
    DoorModel reader;
    QList<int> doorIds;
    reader.readRows(QStringLiteral("`order_item_id` IN (%1)").arg(RecordSql::marks(int(ids.size()))), ids,
        [&](int id, const QVariantList& row) {
            auto* door = new DoorModel(-1);
            door->takeRow(id, row);
            // A line has one door; should there be more, the first (lowest id) is the line's, as for one line.
            if (out.contains(door->order_item_id)) {
                // Leaving before the id is noted also keeps the extra data of a dropped door from
                // being read.
                delete door;
                return;
            }
            out.insert(door->order_item_id, door);
            doorIds << id;
        });
    const QHash<int, DoorExtModel*> exts = DoorExtModel::loadByDoors(doorIds);
    // Each door takes ownership of its extra object. A door without an extra row gets null here,
    // and doorExt() makes a default one when it is first needed.
    for (DoorModel* door : std::as_const(out))
        door->ext = exts.value(door->id);
    return out;
}

int DoorModel::getIdByOrderItemId(int orderItemId)
{
    QVariantList row;
    if (!RecordSql::loadRow(QStringLiteral("SELECT `id` FROM `door` WHERE `order_item_id` = ? ORDER BY `id` LIMIT 1"),
            { orderItemId }, &row))
        return -1;
    return row.at(0).toInt();
}

int DoorModel::getCountByOrderItemId(int orderItemId)
{
    QVariantList row;
    if (!RecordSql::loadRow(
            QStringLiteral("SELECT `count` FROM `door` WHERE `order_item_id` = ? ORDER BY `id` LIMIT 1"),
            { orderItemId }, &row))
        return -1;
    return row.at(0).toInt();
}

DoorExtModel* DoorModel::doorExt()
{
    if (!ext)
        ext = new DoorExtModel(-1);
    return ext;
}

// May replace the extra object, so a pointer taken from doorExt() earlier must not be used after
// this call.
void DoorModel::loadExt()
{
    DoorExtModel* e = doorExt();
    const int extId = id >= 0 ? DoorExtModel::getIdByDoorId(id) : -1;
    if (extId >= 0) {
        e->load(extId);
    } else {
        // No extra row for this door: start a new one, never keep the id of another door's row.
        delete ext;
        ext = new DoorExtModel(-1);
    }
}

bool DoorModel::saveExt()
{
    // Set at this point because a new door has its id only once its own row is stored.
    doorExt()->door_id = id;
    return doorExt()->save();
}

QString DoorModel::getColor()
{
    return doorExt()->color;
}

void DoorModel::setColor(const QString& color)
{
    doorExt()->color = color;
}

int DoorModel::getSuitCount()
{
    // A stored 0 or negative number reads as 1, so pricing can multiply and divide by the result.
    return doorExt()->suit_count > 0 ? doorExt()->suit_count : 1;
}

void DoorModel::setSuitCount(int count)
{
    doorExt()->suit_count = count > 0 ? count : 1;
}

int DoorModel::getDropHeight()
{
    // The fraction is cut off, not rounded: 35.9 reads as 35, while the field keeps its value
    // until it is set.
    return int(doorExt()->drop_height);
}

void DoorModel::setDropHeight(int height)
{
    doorExt()->drop_height = height;
}

QByteArray DoorModel::getPicData()
{
    return doorExt()->pic_data;
}

void DoorModel::setPicData(const QByteArray& data)
{
    doorExt()->pic_data = data;
}

QString DoorModel::getDesignPicPath() const
{
    return DesignModel::picFilePath(design_id);
}

QByteArray DoorModel::getDesignPicture() const
{
    return DesignModel::loadPicture(design_id);
}

double DoorModel::getArea() const
{
    // In 64 bits: large sizes in millimetres overflow a 32-bit product.
    qint64 product = qint64(width) * height;
    // With 2100 x 900 and 2 leaves, type 1 gives 3780000 mm², or 3.78 m²; any other type leaves
    // the leaves out and gives 1.89 m².
    if (type == 1)
        product *= count;
    return roundByPrecision(double(product) * 0.000001, AreaPrecision);
}

double DoorModel::getProductArea() const
{
    const QList<qint64> parts = sizeParts(product_size);
    // "2000*800*2" gives 3200000 mm², or 3.2 m². With fewer than three parts the area is 0, and
    // that too goes through the minimum below. The minimum is applied to the area of all leaves
    // together, not to each leaf.
    const qint64 product = parts.size() < 3 ? 0 : parts.at(0) * parts.at(1) * parts.at(2);
    return applyMinAreaLimit(roundByPrecision(double(product) * 0.000001, AreaPrecision));
}

double DoorModel::getProductPerimeter() const
{
    const QList<qint64> parts = sizeParts(product_size);
    if (parts.size() < 3)
        return 0;
    // "2000*800*2" gives (2000 + 800) * 2 * 2 = 11200 mm, or 11.2 m. No minimum applies here,
    // unlike the area.
    return roundByPrecision(double((parts.at(0) + parts.at(1)) * 2 * parts.at(2)) * 0.001, LengthPrecision);
}

QString DoorModel::getSizeText()
{
    const int suits = getSuitCount();
    // A door of 2100 by 900 with 1 leaf reads "2100x900(1)", and with 2 suits "2100x900(1*2)".
    if (suits == 1)
        return QStringLiteral("%1x%2(%3)").arg(height).arg(width).arg(count);
    return QStringLiteral("%1x%2(%3*%4)").arg(height).arg(width).arg(count).arg(suits);
}

QString DoorModel::getOpenWayPicPath()
{
    const QString folder = programDir() + QStringLiteral("/design/way");
    const int extId = doorExt()->id;
    if (extId <= 0)
        return QString();
    // The file is named after the extra row's id, not the door's. The path is returned even if no
    // file could be written, so a caller can't take it as proof that the file exists.
    const QString path = folder + QStringLiteral("/%1.png").arg(extId);
    // The folder is made when a picture is first written into it, not looked for at every line of a form.
    // Empty bytes decode to no picture: a form printing hundreds of lines without one looks for no file.
    if (!doorExt()->pic_data.isEmpty() && !QFile::exists(path)) {
        QImage image;
        if (image.loadFromData(doorExt()->pic_data) && QDir().mkpath(folder))
            image.save(path, "PNG");
    }
    return path;
}

QString DoorModel::getPicHtml()
{
    const QString design = QStringLiteral("<img src=\"pic/%1.png\" width=\"%2\" height=\"%3\">")
                               .arg(design_id)
                               .arg(g_design_pic_html_w)
                               .arg(g_design_pic_html_h);
    // This call may already write the file when it is missing, but it leaves an existing one as it
    // is; the comparison below is what replaces an outdated picture.
    const QString path = getOpenWayPicPath();
    if (path.isEmpty())
        return design;
    const QByteArray& bytes = doorExt()->pic_data;
    if (!bytes.isEmpty()) {
        QFile file(path);
        // The file must hold exactly the stored bytes. One that getOpenWayPicPath() has just
        // written was encoded anew as PNG, so it can differ and is then overwritten with the bytes
        // themselves.
        const bool same = file.open(QIODevice::ReadOnly) && file.readAll() == bytes;
        // The file has to be closed before it can be opened again for writing.
        file.close();
        if (!same && QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    }
    return design
        + QStringLiteral("<hr /> <img src=\"way/%1.png\" width=\"%2\" height=\"%3\">")
              .arg(doorExt()->id)
              .arg(g_open_way_pic_w)
              .arg(g_open_way_pic_h);
}
