/*
 * Fills the dock in two chained reads: first the order's line ids with their design ids, then the
 * rows of those designs, after which the old tiles are replaced. Each request takes a number, and
 * an answer whose number is no longer the latest is dropped at both steps. Tiles and line ids are
 * kept in two lists with the same positions, which is how a tile's signal is turned into a line
 * id.
 */
#include "orderitempicpanel.h"

#include "designbox.h"
#include "designrow.h"
#include "listpages.h"

#include <QHBoxLayout>
#include <QHash>
#include <QSqlTableModel>

OrderItemPicPanel::OrderItemPicPanel(QWidget* parent)
    : QDockWidget(parent)
    , tileLayout(nullptr)
{
    setupUi(this);
    tileLayout = new QHBoxLayout(contents);
    // Never selected: its own thread reads the lines' designs.
    list = new QSqlTableModel(this);
}

void OrderItemPicPanel::loadOrder(int orderId)
{
    if (!isVisible())
        return;
    const quint64 number = ++asked;
    // A line's design is that of its door data; a line without door data has none. The order id is a number.
    const QString statement = QStringLiteral("SELECT `id`, (SELECT `design_id` FROM `door` WHERE `order_item_id` = "
                                             "`order_item`.`id` LIMIT 1) FROM `order_item` WHERE `order_id` = %1 "
                                             "ORDER BY `id`")
                                  .arg(orderId);
    ListPages::forModel(list)->readAside(
        statement, [this, number](const XSqlTabelModel::FirstPage& lines) { readDesigns(number, lines); });
}

QList<DesignBox*> OrderItemPicPanel::tiles() const
{
    // Tiles already deleted are left out, so positions here need not match those of itemIds().
    QList<DesignBox*> out;
    for (const QPointer<DesignBox>& tile : m_tiles)
        if (tile)
            out << tile;
    return out;
}

void OrderItemPicPanel::readDesigns(quint64 number, const XSqlTabelModel::FirstPage& lines)
{
    if (number != asked)
        return;
    // A failed read is only logged; the code goes on with whatever lines it holds.
    if (!lines.ok)
        qWarning("order line pictures: %s", qPrintable(lines.error.text()));
    QList<int> itemIds;
    QList<int> designIds;
    const int columns = lines.fields.count();
    for (int r = 0; columns >= 2 && r < lines.rows; ++r) {
        // The values lie row after row in one flat list: with two columns, row 3 has its id at 6
        // and its design at 7. Fewer than two columns skip the loop.
        const QVariant& design = lines.values.at(size_t(r) * size_t(columns) + 1);
        itemIds << lines.values.at(size_t(r) * size_t(columns)).toInt();
        designIds << (design.isNull() ? -1 : design.toInt());
    }
    ListPages::forModel(list)->readAside(
        DesignRow::rowsStatement(designIds), [this, number, itemIds, designIds](const XSqlTabelModel::FirstPage& rows) {
            // Checked again because another order may have been chosen during the second read.
            if (number == asked)
                showItems(itemIds, designIds, rows);
        });
}

void OrderItemPicPanel::showItems(
    const QList<int>& itemIds, const QList<int>& designIds, const XSqlTabelModel::FirstPage& rows)
{
    // The dock may have been hidden while the reads ran.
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
    // Cleared and filled together with the tiles, since signalledItem() uses a tile's position to
    // look up the line.
    m_itemIds.clear();

    QHash<int, DesignRow> designs;
    const int columns = rows.fields.count();
    for (int r = 0; columns > 0 && r < rows.rows; ++r) {
        // Points at the first value of the row; the rest are read on from there in the order they
        // were selected.
        const DesignRow row = DesignRow::fromValues(&rows.values.at(size_t(r) * size_t(columns)));
        designs.insert(row.id, row);
    }
    for (int i = 0; i < int(itemIds.size()); ++i) {
        const int designId = designIds.at(i);
        // A design gone from the catalogue shows an empty tile of its id.
        DesignRow row = designs.value(designId);
        row.id = designId;
        auto* tile = designId < 0 ? new DesignBox(-1, contents) : new DesignBox(row, contents);
        connect(tile, &DesignBox::focusedOn, this, &OrderItemPicPanel::sendItemPicFocusedOn);
        connect(tile, &DesignBox::selectedThis, this, &OrderItemPicPanel::sendItemPicSelected);
        tile->hidePriority();
        // Without this, the close() above would only hide an old tile and never delete it.
        tile->setAttribute(Qt::WA_DeleteOnClose);
        m_tiles << tile;
        m_itemIds << itemIds.at(i);
        tileLayout->addWidget(tile);
    }
}

int OrderItemPicPanel::signalledItem() const
{
    int index = m_tiles.indexOf(qobject_cast<DesignBox*>(sender()));
    // Runs only when the sender was not found among the tiles; the first tile with the focus is
    // taken.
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
