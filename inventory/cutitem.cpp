/*
 * Reads `out_item` rows into plain CutItem values through one shared query, and compares the piece
 * figures taken from such rows; nothing is written back.
 */
#include "cutitem.h"

#include "recordsql.h"

#include <QSqlQuery>
#include <QVariant>

#include <cmath>

namespace {
// rows() reads these columns by position, so both must change together.
const char* const kSelect = "SELECT `id`, `item_name`, `size`, `count`, `total`, `note`, `spec`, `color`, "
                            "`stock_flag`, `area` FROM `out_item` WHERE ";

QList<CutItem> rows(const QString& condition, int key)
{
    QList<CutItem> out;
    QSqlQuery q;
    // A failed query gives the same empty list as no match, so load() then returns id -1.
    if (!RecordSql::execBound(q, QLatin1String(kSelect) + condition, { key }))
        return out;
    while (q.next()) {
        CutItem c;
        c.id = q.value(0).toInt();
        c.itemName = q.value(1).toString();
        c.size = q.value(2).toString();
        c.count = q.value(3).toInt();
        c.total = q.value(4).toDouble();
        c.note = q.value(5).toString();
        c.spec = q.value(6).toString();
        c.color = q.value(7).toString();
        // toInt() would turn NULL into 0, hence the explicit -1 for no line.
        c.stockFlag = q.value(8).isNull() ? -1 : q.value(8).toInt();
        c.area = q.value(9).toDouble();
        out << c;
    }
    return out;
}
}

CutItem CutItem::load(int id)
{
    const QList<CutItem> found = rows(QStringLiteral("`id` = ?"), id);
    return found.isEmpty() ? CutItem() : found.first();
}

QList<CutItem> CutItem::ofOrderItem(int orderItemId)
{
    return rows(QStringLiteral("`order_item_id` = ? ORDER BY `id`"), orderItemId);
}

bool CutItem::Pieces::operator==(const Pieces& other) const
{
    // Stored as the numbers the row gave; sizes and totals are millimetres at the length precision.
    constexpr double same = 1e-6;
    // Unknown pieces equal nothing, not even each other. Lengths 1200 and 1200.0000005 match, 1200
    // and 1200.00001 do not.
    return known && other.known && count == other.count && std::abs(length - other.length) < same
        && std::abs(total - other.total) < same;
}
