#include "orderitempicpanel.h"

#include "designbox.h"
#include "orderitemmodel.h"

#include <QHBoxLayout>
#include <QHash>
#include <QSqlQuery>

OrderItemPicPanel::OrderItemPicPanel(QWidget* parent)
    : QDockWidget(parent)
    , tileLayout(nullptr)
{
    setupUi(this);
    tileLayout = new QHBoxLayout(contents);
}

void OrderItemPicPanel::loadOrder(int orderId)
{
    showItems(OrderItemModel::getIdsByOrderId(orderId));
}

QList<DesignBox*> OrderItemPicPanel::tiles() const
{
    QList<DesignBox*> out;
    for (const QPointer<DesignBox>& tile : m_tiles)
        if (tile)
            out << tile;
    return out;
}

void OrderItemPicPanel::showItems(const QList<int>& itemIds)
{
    if (!isVisible())
        return;
    // Closing deletes a tile later, so a tile may be replaced while its own signal is delivered.
    for (const QPointer<DesignBox>& tile : std::as_const(m_tiles)) {
        if (tile) {
            tileLayout->removeWidget(tile);
            tile->close();
        }
    }
    m_tiles.clear();
    m_itemIds.clear();

    // The designs of all the lines in one query; a line without door data has no design.
    QHash<int, int> designs;
    if (!itemIds.isEmpty()) {
        QStringList ids;
        for (int id : itemIds)
            ids << QString::number(id);
        QSqlQuery q;
        if (q.exec(QStringLiteral("SELECT `order_item_id`, `design_id` FROM `door` WHERE `order_item_id` IN (%1)")
                       .arg(ids.join(QLatin1Char(',')))))
            while (q.next())
                designs.insert(q.value(0).toInt(), q.value(1).isNull() ? -1 : q.value(1).toInt());
    }

    for (int itemId : itemIds) {
        auto* tile = new DesignBox(designs.value(itemId, -1), contents);
        connect(tile, &DesignBox::focusedOn, this, &OrderItemPicPanel::sendItemPicFocusedOn);
        connect(tile, &DesignBox::selectedThis, this, &OrderItemPicPanel::sendItemPicSelected);
        tile->hidePriority();
        tile->setAttribute(Qt::WA_DeleteOnClose);
        m_tiles << tile;
        m_itemIds << itemId;
        tileLayout->addWidget(tile);
    }
}

int OrderItemPicPanel::signalledItem() const
{
    int index = m_tiles.indexOf(qobject_cast<DesignBox*>(sender()));
    for (int i = 0; index < 0 && i < m_tiles.size(); ++i)
        if (m_tiles.at(i) && m_tiles.at(i)->hasFocus())
            index = i;
    return index < 0 ? -1 : m_itemIds.at(index);
}

void OrderItemPicPanel::sendItemPicFocusedOn()
{
    const int itemId = signalledItem();
    if (itemId >= 0)
        emit itemPicFocusedOn(itemId);
}

void OrderItemPicPanel::sendItemPicSelected()
{
    const int itemId = signalledItem();
    if (itemId >= 0)
        emit itemPicSelected(itemId);
}
