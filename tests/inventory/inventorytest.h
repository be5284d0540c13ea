/*
 * Gives the stock tests a database with fixed parameters, functions that insert fixtures, and
 * functions that read the results back. All statements go through run(), which binds values in
 * order and logs failures; value() takes the first field of the first row, and the short readers
 * build on it. An Item describes one material, and the same Item is meant to be passed to
 * addItem(), addPiece(), addCutRow() and pieces() so that their name, spec and colour agree.
 */
#pragma once

// Small helpers the stock tests share: a database with the stock rules' parameters, stock fixtures
// made by plain statements, and ledger reads.

#include "globalparam.h"
#include "testsupport.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace InventoryTest {

// The stock rules' parameters the tests assume.
inline void setParameters()
{
    g_length_precision = 2;
    g_money_precision = 2;
    g_auto_inventory_stock_out = true;
    g_auto_stock_by_meter = false;
}

// The parameters are set last, so they hold whatever the database setup did before. On failure
// they are left alone.
inline bool setUp(QString* error)
{
    if (!TestDb::setUp(error))
        return false;
    setParameters();
    return true;
}

// A failed statement is only logged and the query still returned. Readers then see no row, and the
// inserting functions return 0 as the id.
inline QSqlQuery run(const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q;
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q;
}

// Gives an invalid QVariant when there is no row. Callers that convert it get 0, so quantity() and
// money() cannot tell a missing item from an empty one.
inline QVariant value(const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q = run(sql, values);
    return q.next() ? q.value(0) : QVariant();
}

// The table and condition become part of the SQL text, while values fill the question marks in the
// condition. The default condition 1 counts all rows.
inline int count(const QString& table, const QString& where = QStringLiteral("1"), const QVariantList& values = {})
{
    return value(QStringLiteral("SELECT COUNT(*) FROM `%1` WHERE %2").arg(table, where), values).toInt();
}

// Empties just the tables listed; a test that fills another one has to clear it itself.
inline void clearStock()
{
    for (const char* table : { "inventory", "inventory_left", "inventory_left_removed", "stock_out", "stock_out_item",
             "stock_in", "stock_in_item", "stock_code", "inventory_check", "out_item", "order_item", "color" })
        run(QStringLiteral("DELETE FROM `%1`").arg(QLatin1String(table)));
}

struct Item {
    QString name = QStringLiteral("框料");
    QString spec = QStringLiteral("60");
    QString color = QStringLiteral("白");
    QString warehouse = QStringLiteral("型材");
    QString unit = QStringLiteral("支");
    double length = 6;
    double quantity = 100;
    double trash = 0.3;
    double priceIn = 10;
    double priceOut = 12;
    double warning = 0;
};

// The stock value is derived from the selling price, not the purchase price: the defaults give 100
// * 12 = 1200.
inline int addItem(const Item& i)
{
    QSqlQuery q = run(QStringLiteral("INSERT INTO `inventory` (`name`, `spec`, `color`, `warehouse`, `unit`, `length`, "
                                     "`quantity`, `trash`, `price_in`, `price_out`, `waring_quantity`, `money`, "
                                     "`use_rate`) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"),
        { i.name, i.spec, i.color, i.warehouse, i.unit, i.length, i.quantity, i.trash, i.priceIn, i.priceOut, i.warning,
            i.quantity * i.priceOut });
    return q.lastInsertId().toInt();
}

// Stores the full length beside the remaining one and does not change the quantity of the item it
// belongs to.
inline int addPiece(int itemId, const Item& i, double left)
{
    QSqlQuery q = run(QStringLiteral("INSERT INTO `inventory_left` (`inventory_id`, `name`, `spec`, `color`, `unit`, "
                                     "`length`, `length_left`, `left_date`, `trash`) VALUES (?, ?, ?, ?, ?, ?, ?, "
                                     "'2026-01-05', ?)"),
        { itemId, i.name, i.spec, i.color, i.unit, i.length, left, i.trash });
    return q.lastInsertId().toInt();
}

inline double quantity(int itemId)
{
    return value(QStringLiteral("SELECT `quantity` FROM `inventory` WHERE `id` = ?"), { itemId }).toDouble();
}

inline double money(int itemId)
{
    return value(QStringLiteral("SELECT `money` FROM `inventory` WHERE `id` = ?"), { itemId }).toDouble();
}

// The piece's remaining length; invalid when the piece is not in stock.
inline QVariant left(int pieceId)
{
    return value(QStringLiteral("SELECT `length_left` FROM `inventory_left` WHERE `id` = ?"), { pieceId });
}

// The remaining lengths of the material's pieces, ascending.
inline QList<double> pieces(const Item& i)
{
    QList<double> out;
    QSqlQuery q = run(QStringLiteral("SELECT `length_left` FROM `inventory_left` WHERE `name` = ? AND `spec` = ? AND "
                                     "`color` = ? ORDER BY `length_left`"),
        { i.name, i.spec, i.color });
    while (q.next())
        out << q.value(0).toDouble();
    return out;
}

// The order code is the same for every orderId, so rows can be told apart only by id, order_id or
// code.
inline int addOrderItem(int orderId = 1, const QString& code = QStringLiteral("P-1"))
{
    QSqlQuery q
        = run(QStringLiteral("INSERT INTO `order_item` (`order_id`, `code`, `order_code`, `back`) VALUES (?, ?, "
                             "'O-1', 0)"),
            { orderId, code });
    return q.lastInsertId().toInt();
}

// The material's name goes into item_name, while name is always 边框. A negative total means size *
// pieces, so 1.5 with 4 pieces stores 6; a total of 0 is stored as given.
inline int addCutRow(int orderItemId, const Item& i, double size, int pieces, const QString& note, double total = -1)
{
    QSqlQuery q = run(QStringLiteral("INSERT INTO `out_item` (`order_item_id`, `name`, `size`, `count`, `total`, "
                                     "`note`, `color`, `spec`, `item_name`, `stock_flag`) VALUES (?, '边框', ?, ?, ?, "
                                     "?, ?, ?, ?, -1)"),
        { orderItemId, QString::number(size), pieces, total < 0 ? size * pieces : total, note, i.color, i.spec,
            i.name });
    return q.lastInsertId().toInt();
}

}
