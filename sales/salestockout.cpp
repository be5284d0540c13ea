#include "salestockout.h"

#include "recordsql.h"
#include "saleitemmodel.h"
#include "salemodel.h"
#include "stockmove.h"
#include "stockoutitemmodel.h"
#include "stockoutmodel.h"
#include "transactionguard.h"
#include "usermodel.h"

namespace SaleStockOut {

bool book(const SaleModel& sale)
{
    if (sale.id < 1)
        return false;
    TransactionGuard guard;
    if (!guard.isActive())
        return false;
    const QList<int> lines = RecordSql::ids(
        QStringLiteral("SELECT `id` FROM `sale_item` WHERE `sale_id` = ? ORDER BY `id` FOR UPDATE"), { sale.id });
    if (lines.isEmpty())
        return guard.commit();
    const int documentId = sale.stockOutId();
    StockOutModel document(-1);
    if (documentId > 0) {
        if (!RecordSql::value(QStringLiteral("SELECT `id` FROM `stock_out` WHERE `id` = ? FOR UPDATE"), { documentId })
                 .isValid())
            return false;
        document.load(documentId);
    } else {
        document.out_date = QDate::currentDate();
        document.handler = UserModel::currentUser()->username;
        document.out_type = QString::fromUtf8(OutType);
    }
    // The items every line books and every line of the document gives back, by id, before any moves:
    // sales of the same items in a different line order wait for each other instead of deadlocking.
    if (!StockMove::lockItemsOf(QStringLiteral("SELECT `inventory_id` FROM `sale_item` WHERE `sale_id` = ? UNION "
                                               "SELECT `inventory_id` FROM `stock_out_item` WHERE `stock_out_id` = ? "
                                               "AND `inventory_type` = 0"),
            { sale.id, documentId }))
        return false;
    // The code last, once every item is held, as on every stock road.
    if (documentId <= 0 && !document.takeNewCode(document.out_date))
        return false;
    document.order_code = sale.code;
    if (!document.save())
        return false;
    for (int lineId : lines) {
        SaleItemModel line(lineId);
        int link = line.stock_out_flag;
        // Only a line of this document is rewritten; a stale link gets a new line.
        if (link > 0 && StockOutItemModel::stockOutIdOf(link) != document.id)
            link = -1;
        const int booked = document.addSaleItem(line.inventory_id, line.count, link);
        if (booked < 0)
            return false;
        if (booked != line.stock_out_flag) {
            line.stock_out_flag = booked;
            if (!line.save())
                return false;
        }
    }
    // Stock-out lines no sale line names any more give back what they took.
    if (!StockMove::releaseLines(QStringLiteral("`stock_out_id` = ? AND `id` NOT IN (SELECT `stock_out_flag` FROM "
                                                "`sale_item` WHERE `sale_id` = ? AND `stock_out_flag` IS NOT NULL)"),
            { document.id, sale.id }))
        return false;
    document.calcMoney();
    return document.save() && guard.commit();
}

bool dropIfEmpty(int stockOutId)
{
    TransactionGuard guard;
    if (!guard.isActive())
        return false;
    const QVariant type = RecordSql::value(
        QStringLiteral("SELECT `out_type` FROM `stock_out` WHERE `id` = ? FOR UPDATE"), { stockOutId });
    if (!type.isValid())
        return guard.commit();
    const QVariant lines = RecordSql::value(
        QStringLiteral("SELECT COUNT(*) FROM `stock_out_item` WHERE `stock_out_id` = ? FOR UPDATE"), { stockOutId });
    if (!lines.isValid())
        return false;
    if (lines.toInt() == 0 && type.toString() == QString::fromUtf8(OutType) && !StockOutModel::remove(stockOutId))
        return false;
    return guard.commit();
}
}
