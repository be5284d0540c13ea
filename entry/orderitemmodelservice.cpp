#include "orderitemmodelservice.h"

#include "doormodel.h"
#include "orderitemmodel.h"

bool OrderItemModelService::removeByOrderId(int orderId)
{
    return OrderItemModel::removeByOrderId(orderId);
}

QHash<int, QString> OrderItemModelService::doorCellsHtml(const QList<int>& lineIds)
{
    QHash<int, QString> out;
    for (const auto& line : OrderItemModel::loadByIds(lineIds))
        out.insert(line->id, line->getDoorCellsHtml());
    return out;
}

QHash<int, QString> OrderItemModelService::picHtml(const QList<int>& lineIds)
{
    // The pictures come from the door data alone: the doors are read, not the whole lines.
    QHash<int, QString> out;
    const QHash<int, DoorModel*> doors = DoorModel::loadByOrderItems(lineIds);
    QString none;
    for (int id : lineIds) {
        if (DoorModel* door = doors.value(id)) {
            out.insert(id, door->getPicHtml());
        } else {
            // A line without door data shows what an empty door shows, as the line itself would.
            if (none.isNull())
                none = DoorModel(-1).getPicHtml();
            out.insert(id, none);
        }
    }
    qDeleteAll(doors);
    return out;
}

QHash<int, OrderItemService::GlassText> OrderItemModelService::glassText(const QList<int>& lineIds)
{
    // The lines with their cutting lists, read together.
    QHash<int, GlassText> out;
    for (const auto& line : OrderItemModel::loadByIds(lineIds)) {
        GlassText text;
        line->getGlassText(text.names, text.sizes, text.subtotals, text.notes);
        if (!text.names.isEmpty())
            out.insert(line->id, text);
    }
    return out;
}
