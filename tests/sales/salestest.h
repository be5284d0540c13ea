#pragma once

// What the sales tests share: the stock fixtures of the stock tests, sale lines made by plain
// statements and the ledger of everything a sale writes.

#include "../inventory/inventorytest.h"

#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

namespace SalesTest {
using namespace InventoryTest;

inline void clearSales()
{
    clearStock();
    for (const char* table : { "sale", "sale_item", "sale_code", "manufacturer" })
        run(QStringLiteral("DELETE FROM `%1`").arg(QLatin1String(table)));
}

// A line stored under a sale id (or a new sale's temporary id), of a stock item or typed in (-1).
inline int addLine(int saleId, int inventoryId, double count, double price = 12, const QString& name = "框料")
{
    QSqlQuery q = run(QStringLiteral("INSERT INTO `sale_item` (`sale_id`, `name`, `count`, `price`, `money`, "
                                     "`stock_out_flag`, `inventory_id`) VALUES (?, ?, ?, ?, ?, -1, ?)"),
        { saleId, name, count, price, count * price, inventoryId });
    return q.lastInsertId().toInt();
}

inline int flagOf(int lineId)
{
    return value(QStringLiteral("SELECT `stock_out_flag` FROM `sale_item` WHERE `id` = ?"), { lineId }).toInt();
}

// Every row of the tables a sale writes, as one text: equal texts mean an equal database.
inline QString ledger()
{
    QStringList parts;
    for (const char* table :
        { "sale", "sale_item", "sale_code", "stock_out", "stock_out_item", "stock_code", "inventory" }) {
        QSqlQuery q = run(QStringLiteral("SELECT * FROM `%1` ORDER BY `id`").arg(QLatin1String(table)));
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i).toString();
            parts << QLatin1String(table) + QLatin1Char(':') + row.join(QLatin1Char('|'));
        }
    }
    return parts.join(QLatin1Char('\n'));
}
}
