#pragma once

// The order form's saves of lines as the form calls them, over the sales tests' stock fixtures, and the
// check that stock and pieces add up to what the stored documents say.

#include "autostockutil.h"
#include "materialstock.h"
#include "orderentrysave.h"
#include "orderitemmodel.h"
#include "recordsql.h"
#include "retryingtransaction.h"
#include "salestest.h"

#include <QHash>
#include <QStringList>

#include <cmath>

namespace EntrySaves {
using namespace SalesTest;

const Item kProfile;
const Item kOther { QStringLiteral("中梃"), QStringLiteral("70"), QStringLiteral("白") };

inline int itemId(const Item& item)
{
    return value("SELECT `id` FROM `inventory` WHERE `name` = ? AND `spec` = ?", { item.name, item.spec }).toInt();
}

inline int profileId()
{
    return itemId(kProfile);
}

// A cutting-list row of the item under an id, through the statement helper (its lock failures reach the road).
inline bool addProfileRow(int underId, int size, int pieces, const QString& note, const Item& item = kProfile)
{
    return RecordSql::exec(
        "INSERT INTO `out_item` (`order_item_id`, `name`, `size`, `count`, `total`, `note`, `color`, "
        "`spec`, `item_name`, `stock_flag`) VALUES (?, '边框', ?, ?, ?, ?, ?, ?, ?, -1)",
        { underId, QString::number(size), pieces, size * pieces, note, item.color, item.spec, item.name });
}

// A new line of the order with one row of 1.2 m of each item, planned over the stock as it stands now, as
// the order form plans a formula's rows before the line is saved.
inline bool saveNewLine(int orderId, int number, QString* error, const QList<Item>& items = { kProfile })
{
    OrderItemModel line(-1);
    line.order_id = orderId;
    line.name = QStringLiteral("平开门");
    line.code = QStringLiteral("P-%1").arg(number);
    line.quantity = 1;
    line.price = 100;
    line.money = 100;
    line.door()->count = 1;
    MaterialStock stock;
    QList<int> handles;
    for (const Item& item : items)
        handles << stock.add(item.name, item.spec, item.color);
    if (!stock.load(true))
        return false;
    OrderEntrySave::LineSave save;
    save.item = &line;
    save.rowsId = OrderEntrySave::newTempId();
    save.handler = QStringLiteral("王");
    // The rows go in as the formula run writes them, before the save; an insert that met another
    // workstation's locks is made again.
    for (int i = 0; i < items.size(); ++i) {
        const QString plan = AutoStockUtil::withPlan(QString(), stock.plan(handles.at(i), 1.2, 1));
        if (!RetryingTransaction::run([&] { return addProfileRow(save.rowsId, 1200, 1, plan, items.at(i)); }))
            return false;
    }
    return OrderEntrySave::saveLine(save, error);
}

// The stored line saved again with its cutting list made anew (two rows of 1.4 m of each item): what it
// took goes back and its rows are planned and taken again.
inline bool resaveLine(int lineId, QString* error, const QList<Item>& items = { kProfile })
{
    OrderItemModel line(lineId);
    OrderEntrySave::LineSave save;
    save.item = &line;
    save.rowsId = OrderEntrySave::newTempId();
    save.handler = QStringLiteral("王");
    for (const Item& item : items)
        if (!RetryingTransaction::run([&] { return addProfileRow(save.rowsId, 1400, 2, QString(), item); }))
            return false;
    return OrderEntrySave::saveLine(save, error);
}

inline int addOrder(const QString& code)
{
    return run("INSERT INTO `order` (`code`, `customer`, `order_date`, `money_cut`) VALUES (?, '张三', CURDATE(), 0)",
        { code })
        .lastInsertId()
        .toInt();
}

// What is wrong with the stock: each item holds its start less what the stored lines of every document
// took of it, each piece of the fixture its start less what was cut of it, and no piece is below nothing.
inline QString stockWrong(const QHash<int, double>& items, const QHash<int, double>& pieces)
{
    QStringList wrong;
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        const double taken = value("SELECT COALESCE(SUM(`quantity`), 0) FROM `stock_out_item` WHERE "
                                   "COALESCE(`inventory_type`, 0) = 0 AND `inventory_id` = ?",
            { it.key() })
                                 .toDouble();
        const double now = quantity(it.key());
        if (std::abs(it.value() - taken - now) > 1e-6)
            wrong << QStringLiteral("item %1: %2 less %3 taken is not %4")
                         .arg(it.key())
                         .arg(it.value())
                         .arg(taken)
                         .arg(now);
    }
    for (auto it = pieces.cbegin(); it != pieces.cend(); ++it) {
        const double cut = value("SELECT COALESCE(SUM(`quantity`), 0) FROM `stock_out_item` WHERE `inventory_type` = 1 "
                                 "AND `inventory_id` = ?",
            { it.key() })
                               .toDouble();
        const double now = value("SELECT `length_left` FROM `inventory_left` WHERE `id` = ? UNION ALL SELECT "
                                 "`length_left` FROM `inventory_left_removed` WHERE `piece_id` = ?",
            { it.key(), it.key() })
                               .toDouble();
        if (std::abs(it.value() - cut - now) > 1e-6)
            wrong
                << QStringLiteral("piece %1: %2 less %3 cut is not %4").arg(it.key()).arg(it.value()).arg(cut).arg(now);
    }
    const int below = value("SELECT COUNT(*) FROM `inventory_left` WHERE `length_left` < 0").toInt();
    if (below > 0)
        wrong << QStringLiteral("%1 pieces below nothing").arg(below);
    return wrong.join(QStringLiteral("; "));
}
}
