#include "orderstatistics.h"

#include "recordsql.h"

#include <QSqlQuery>
#include <QVariant>

namespace {
// Ids bound a batch at a time: the server reads a short list through the key, where one list of every
// order the list shows costs it more than a pass over the table.
constexpr int batchSize = 1000;

// The decimals the sums are read at: a double column summed as a decimal of that many places is exact, so
// the figures do not hang on the order the batches or the server add them up in.
constexpr int places = 9;
constexpr qint64 unitsPerOne = 1000000000;

QString exactSum(const QString& column)
{
    return QStringLiteral("CAST(SUM(CAST(%1 AS DECIMAL(38, %2))) AS CHAR)").arg(column).arg(places);
}

// A sum of decimal texts of at most `places` decimals, kept exact in units of their last place.
class ExactSum {
public:
    // False for a text that is no such decimal; NULL (a sum over no rows) adds nothing.
    bool add(const QVariant& value)
    {
        if (value.isNull())
            return true;
        QString text = value.toString().trimmed();
        const bool negative = text.startsWith(QLatin1Char('-'));
        if (negative)
            text.remove(0, 1);
        const QStringList parts = text.split(QLatin1Char('.'));
        if (parts.size() > 2 || parts.value(1).size() > places)
            return false;
        bool wholeOk = false;
        bool fractionOk = true;
        const qint64 whole = parts.at(0).toLongLong(&wholeOk);
        const qint64 fraction
            = parts.size() == 2 ? parts.at(1).leftJustified(places, QLatin1Char('0')).toLongLong(&fractionOk) : 0;
        if (!wholeOk || !fractionOk)
            return false;
        const __int128 amount = __int128(whole) * unitsPerOne + fraction;
        units += negative ? -amount : amount;
        return true;
    }
    double value() const
    {
        const __int128 magnitude = units < 0 ? -units : units;
        const QString text = QStringLiteral("%1%2.%3")
                                 .arg(units < 0 ? QStringLiteral("-") : QString())
                                 .arg(qint64(magnitude / unitsPerOne))
                                 .arg(qint64(magnitude % unitsPerOne), places, 10, QLatin1Char('0'));
        return text.toDouble();
    }

private:
    __int128 units = 0;
};
}

OrderTotals OrderStatistics::compute(const QList<int>& orderIds, const QSqlDatabase& db, const std::atomic_bool* stop)
{
    OrderTotals totals;
    // Each order once, as an IN list counts it, whatever batch it falls in.
    const QVariantList ids = RecordSql::distinctIds(orderIds);
    // A batch that fails leaves its figures at 0, never the part the other batches summed.
    bool moneyRead = true;
    bool itemsRead = true;
    ExactSum moneySum, moneyGet, quantity;
    for (qsizetype from = 0; from < ids.size(); from += batchSize) {
        if (stop && *stop)
            return OrderTotals();
        const QVariantList batch = ids.mid(from, batchSize);
        const QString marks = RecordSql::marks(int(batch.size()));
        QSqlQuery money(db);
        moneyRead = moneyRead
            && RecordSql::run(db, money,
                QStringLiteral("SELECT %1, %2 FROM `order` WHERE `id` IN (%3)")
                    .arg(exactSum(QStringLiteral("`money_sum`")), exactSum(QStringLiteral("`money_get`")), marks),
                batch)
            && money.next() && moneySum.add(money.value(0)) && moneyGet.add(money.value(1));
        QSqlQuery items(db);
        itemsRead = itemsRead
            && RecordSql::run(db, items,
                QStringLiteral("SELECT %1, SUM(`door`.`count`), SUM(`door_ext`.`suit_count`) "
                               "FROM `order_item` JOIN `door` ON `door`.`order_item_id` = `order_item`.`id` "
                               "JOIN `door_ext` ON `door_ext`.`door_id` = `door`.`id` "
                               "WHERE `order_item`.`order_id` IN (%2)")
                    .arg(exactSum(QStringLiteral("`order_item`.`quantity`")), marks),
                batch)
            && items.next() && quantity.add(items.value(0));
        if (itemsRead) {
            totals.doorCount += items.value(1).toInt();
            totals.doorSuit += items.value(2).toInt();
        }
    }
    totals.moneyRead = moneyRead;
    totals.linesRead = itemsRead;
    if (moneyRead) {
        totals.moneySum = moneySum.value();
        totals.moneyGet = moneyGet.value();
    }
    if (itemsRead) {
        totals.quantity = quantity.value();
    } else {
        totals.doorCount = totals.doorSuit = 0;
    }
    return totals;
}
