#include "statistictotals.h"

#include "ordersummary.h"

#include <QSqlQuery>

namespace {
QString where(const QString& condition)
{
    return condition.trimmed().isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition;
}

// The summaries of the orders that meet the condition; the condition names the order's own columns.
// Every order: the summary table holds one row per stored order and none of an order that is gone (a
// deleted order's row goes in the same transaction), so its plain sum is the total, read without a
// lookup per row in the order table.
QString ofOrders(const QString& orderCondition)
{
    if (orderCondition.trimmed().isEmpty())
        return QStringLiteral(" FROM `order_summary`");
    return QStringLiteral(" FROM `order_summary` WHERE `order_id` IN (SELECT `id` FROM `order`%1)")
        .arg(where(orderCondition));
}
}

namespace {
// Money, quantity, pieces and cost, in that order, from one aggregate statement.
StatisticTotals::Lines readLines(const QString& sql)
{
    StatisticTotals::Lines t;
    QSqlQuery q;
    q.setForwardOnly(true);
    if (q.exec(sql) && q.next()) {
        t.money = q.value(0).toDouble();
        t.quantity = q.value(1).toDouble();
        t.pieces = q.value(2).toLongLong();
        t.cost = q.value(3).toDouble();
        t.read = true;
    }
    return t;
}

// Piece count and total, in that order, from one aggregate statement.
StatisticTotals::CuttingRows readCuttingRows(const QString& sql)
{
    StatisticTotals::CuttingRows t;
    QSqlQuery q;
    q.setForwardOnly(true);
    if (q.exec(sql) && q.next()) {
        t.count = q.value(0).toLongLong();
        t.total = q.value(1).toDouble();
        t.read = true;
    }
    return t;
}
}

QString StatisticTotals::linesStatement(const QString& condition)
{
    return QStringLiteral("SELECT COALESCE(SUM(`money`), 0), COALESCE(SUM(`quantity`), 0), "
                          "COALESCE(SUM(%1), 0), COALESCE(SUM(`cost`), 0) FROM `order_item`%2")
        .arg(OrderSummary::pieceCountSql(QStringLiteral("`spec`")), where(condition));
}

QString StatisticTotals::cuttingRowsStatement(const QString& condition)
{
    return QStringLiteral("SELECT COALESCE(SUM(`count`), 0), COALESCE(SUM(`total`), 0) FROM `out_item`%1")
        .arg(where(condition));
}

QString StatisticTotals::linesOfOrdersStatement(const QString& orderCondition)
{
    return QStringLiteral("SELECT COALESCE(SUM(`line_money`), 0), COALESCE(SUM(`line_quantity`), 0), "
                          "COALESCE(SUM(`line_pieces`), 0), COALESCE(SUM(`line_cost`), 0)%1")
        .arg(ofOrders(orderCondition));
}

QString StatisticTotals::cuttingRowsOfOrdersStatement(const QString& orderCondition)
{
    return QStringLiteral("SELECT COALESCE(SUM(`cut_count`), 0), COALESCE(SUM(`cut_total`), 0)%1")
        .arg(ofOrders(orderCondition));
}

bool StatisticTotals::linesOf(const XSqlTabelModel::FirstPage& row, Lines* totals)
{
    if (!row.ok || row.rows < 1 || row.values.size() < 4)
        return false;
    totals->money = row.values[0].toDouble();
    totals->quantity = row.values[1].toDouble();
    totals->pieces = row.values[2].toLongLong();
    totals->cost = row.values[3].toDouble();
    return true;
}

bool StatisticTotals::cuttingRowsOf(const XSqlTabelModel::FirstPage& row, CuttingRows* totals)
{
    if (!row.ok || row.rows < 1 || row.values.size() < 2)
        return false;
    totals->count = row.values[0].toLongLong();
    totals->total = row.values[1].toDouble();
    return true;
}

StatisticTotals::Lines StatisticTotals::lines(const QString& condition)
{
    return readLines(linesStatement(condition));
}

StatisticTotals::CuttingRows StatisticTotals::cuttingRows(const QString& condition)
{
    return readCuttingRows(cuttingRowsStatement(condition));
}

StatisticTotals::Lines StatisticTotals::linesOfOrders(const QString& orderCondition)
{
    return readLines(linesOfOrdersStatement(orderCondition));
}

StatisticTotals::CuttingRows StatisticTotals::cuttingRowsOfOrders(const QString& orderCondition)
{
    return readCuttingRows(cuttingRowsOfOrdersStatement(orderCondition));
}
