#pragma once

// What the sales tests share: the stock fixtures of the stock tests, sale lines made by plain
// statements, stock documents saved as their editors save them, and the ledger of everything a sale writes.

#include "../inventory/inventorytest.h"
#include "stockdocuments.h"
#include "stockinitemmodel.h"
#include "stockinmodel.h"
#include "stockoutitemmodel.h"
#include "stockoutmodel.h"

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

// A new stock-out line of that quantity of the item (its id), priced 12 a unit.
inline StockOutItemModel* stockOutLine(const Item& item, int itemId, double quantity = 1)
{
    auto* line = new StockOutItemModel(static_cast<QObject*>(nullptr));
    line->inventory_id = itemId;
    line->name = item.name;
    line->spec = item.spec;
    line->color = item.color;
    line->quantity = quantity;
    line->price = 12;
    line->money = 12 * quantity;
    line->out_item_id = -1;
    return line;
}

// The same for metres of a leftover piece of the item.
inline StockOutItemModel* pieceLine(const Item& item, int pieceId, double metres)
{
    StockOutItemModel* line = stockOutLine(item, pieceId, metres);
    line->inventory_type = StockOutItemModel::Leftover;
    line->unit = QStringLiteral("米");
    line->length = item.length;
    return line;
}

// A stock document of the one line (taken over), saved as its editor saves it, with a code of its day; its
// id, -1 when refused (error says why).
inline int stockOutDocument(StockOutItemModel* line, QString* error)
{
    StockOutModel document(-1);
    document.out_date = QDate::currentDate();
    // The money the editor sums from its lines when none is typed.
    document.money = line->money;
    QList<StockOutItemModel*> lines { line };
    QList<StockOutItemModel*> removed;
    const bool saved = StockDocuments::saveStockOut(document, lines, removed, true, error);
    qDeleteAll(lines);
    return saved ? document.id : -1;
}

// One piece of the item.
inline int stockOutDocument(const Item& item, int itemId, QString* error)
{
    return stockOutDocument(stockOutLine(item, itemId), error);
}

inline int stockInDocument(const Item& item, int itemId, QString* error)
{
    StockInModel document(-1);
    document.in_date = QDate::currentDate();
    auto* line = new StockInItemModel(static_cast<QObject*>(nullptr));
    line->inventory_id = itemId;
    line->name = item.name;
    line->spec = item.spec;
    line->color = item.color;
    line->quantity = 1;
    line->price = 10;
    line->money = 10;
    QList<StockInItemModel*> lines { line };
    QList<StockInItemModel*> removed;
    const bool saved = StockDocuments::saveStockIn(document, lines, removed, true, error);
    qDeleteAll(lines);
    return saved ? document.id : -1;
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
