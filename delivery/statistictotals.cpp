#include "statistictotals.h"

#include <QSqlQuery>

namespace {
QString where(const QString& condition)
{
    return condition.trimmed().isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition;
}
}

QString StatisticTotals::pieceCountSql(const QString& column)
{
    // open: the first "("; close: the next ")" after it; inner: the text between them.
    const QString open = QStringLiteral("LOCATE('(', %1)").arg(column);
    const QString close = QStringLiteral("LOCATE(')', %1, %2 + 1)").arg(column, open);
    const QString inner = QStringLiteral("SUBSTRING(%1, %2 + 1, %3 - %2 - 1)").arg(column, open, close);
    return QStringLiteral(
        "(CASE WHEN %1 = 0 OR %2 = 0 THEN 0 "
        "WHEN %3 REGEXP '^ *[+-]?[0-9]{1,9} *$' THEN CAST(%3 AS SIGNED) "
        "WHEN %3 REGEXP '^ *[0-9]{1,9} *[*] *[0-9]{1,9} *$' "
        "THEN CAST(SUBSTRING_INDEX(%3, '*', 1) AS SIGNED) * CAST(SUBSTRING_INDEX(%3, '*', -1) AS SIGNED) "
        "ELSE 0 END)")
        .arg(open, close, inner);
}

StatisticTotals::Lines StatisticTotals::lines(const QString& condition)
{
    Lines t;
    QSqlQuery q;
    q.setForwardOnly(true);
    if (q.exec(QStringLiteral("SELECT COALESCE(SUM(`money`), 0), COALESCE(SUM(`quantity`), 0), COALESCE(SUM(%1), 0), "
                              "COALESCE(SUM(`cost`), 0) FROM `order_item`%2")
                   .arg(pieceCountSql(QStringLiteral("`spec`")), where(condition)))
        && q.next()) {
        t.money = q.value(0).toDouble();
        t.quantity = q.value(1).toDouble();
        t.pieces = q.value(2).toLongLong();
        t.cost = q.value(3).toDouble();
    }
    return t;
}

StatisticTotals::CuttingRows StatisticTotals::cuttingRows(const QString& condition)
{
    CuttingRows t;
    QSqlQuery q;
    q.setForwardOnly(true);
    if (q.exec(QStringLiteral("SELECT COALESCE(SUM(`count`), 0), COALESCE(SUM(`total`), 0) FROM `out_item`%1")
                   .arg(where(condition)))
        && q.next()) {
        t.count = q.value(0).toLongLong();
        t.total = q.value(1).toDouble();
    }
    return t;
}
