#include "stockcheck.h"

#include "inventorycheckmodel.h"
#include "recordsql.h"
#include "retryingtransaction.h"
#include "stockinmodel.h"
#include "stockmove.h"
#include "stockoutmodel.h"
#include "stocktext.h"
#include "stockunits.h"
#include "transactionguard.h"

#include <QCoreApplication>

#include <cmath>

namespace StockCheck {

namespace {
    // One try of start(), in the transaction its caller runs; false when a statement failed.
    bool readStart(int inventoryId, const QDate& today, Start& s)
    {
        s = Start();
        s.thisDate = today;
        s.lastDate = today;
        // A booking moves the item's stock under the item's lock: one made before this read has committed,
        // one after it comes after the last lines read here.
        QVariantList item;
        s.found = RecordSql::loadRow(QStringLiteral("SELECT `name`, `spec`, `color`, `unit`, `quantity` FROM "
                                                    "`inventory` WHERE `id` = ? LOCK IN SHARE MODE"),
            { inventoryId }, &item);
        if (!s.found)
            return !RecordSql::lastStatementFailed();
        s.name = item.at(0).toString();
        s.spec = item.at(1).toString();
        s.color = item.at(2).toString();
        s.unit = item.at(3).toString();
        // Figures as people count them: a sum of stored quantities carries the binary noise of its terms.
        s.bookQuantity = StockUnits::quantity(item.at(4).toDouble());
        // Locking reads: a line of the item still being written is waited for.
        const QVariant lastIn = RecordSql::value(QStringLiteral("SELECT COALESCE(MAX(`id`), 0) FROM `stock_in_item` "
                                                                "WHERE `inventory_id` = ? LOCK IN SHARE MODE"),
            { inventoryId });
        const QVariant lastOut = RecordSql::value(QStringLiteral("SELECT COALESCE(MAX(`id`), 0) FROM "
                                                                 "`stock_out_item` WHERE `inventory_id` = ? LOCK IN "
                                                                 "SHARE MODE"),
            { inventoryId });
        if (!lastIn.isValid() || !lastOut.isValid())
            return false;
        s.lastInLine = lastIn.toInt();
        s.lastOutLine = lastOut.toInt();
        // Without an earlier check the period is the check's own day. After one it begins after the lines
        // that check counted against, so a booking of its day after its count is this period's; after a
        // check stored before its lines were kept, the day after it.
        QDate from = today;
        int afterIn = 0;
        int afterOut = 0;
        QVariantList last;
        if (RecordSql::loadRow(
                QStringLiteral("SELECT `this_date`, `actual_quantity`, `id`, `last_in_item_id`, `last_out_item_id` "
                               "FROM `inventory_check` WHERE `inventory_id` = ? ORDER BY `id` DESC LIMIT 1"),
                { inventoryId }, &last)) {
            if (last.at(0).toDate().isValid())
                s.lastDate = last.at(0).toDate();
            if (!last.at(3).isNull() && !last.at(4).isNull()) {
                from = QDate();
                afterIn = last.at(3).toInt();
                afterOut = last.at(4).toInt();
            } else if (last.at(0).toDate().isValid()) {
                from = s.lastDate.addDays(1);
            }
            s.lastQuantity = StockUnits::quantity(last.at(1).toDouble());
            s.lastCheckId = last.at(2).toInt();
        } else if (RecordSql::lastStatementFailed()) {
            return false;
        }
        s.stockIn = StockUnits::quantity(StockInModel::stockInSum(inventoryId, from, QDate(), afterIn, s.lastInLine));
        s.stockOut
            = StockUnits::quantity(StockOutModel::stockOutSum(inventoryId, from, QDate(), afterOut, s.lastOutLine));
        return !RecordSql::lastStatementFailed();
    }
}

Start start(int inventoryId, const QDate& today)
{
    Start s;
    RetryingTransaction::run([&] { return readStart(inventoryId, today, s); });
    return s;
}

QVariant useRate(double last, double stockIn, double book, double actual)
{
    const QVariant none(QMetaType::fromType<double>());
    const double used = last + stockIn - actual;
    if (used == 0)
        return none;
    const double rate = (last + stockIn - book) / used;
    return std::isfinite(rate) ? QVariant(rate) : none;
}

double difference(double book, double actual)
{
    // Quantities are typed with a few decimals; the subtraction's binary noise is not part of them.
    return std::round((book - actual) * 1e9) / 1e9;
}

QString differenceText(double difference)
{
    // Short on the shelf or over it: the sign says which.
    const QString text = StockText::number(difference);
    return difference > 0 ? QLatin1Char('+') + text : text;
}

bool abnormal(const QVariant& rate, double book, double actual)
{
    // A count that matches the books is right whatever its rate; a rate a rounding away from 0 or 1
    // is in range.
    if (std::abs(book - actual) < 0.5 / std::pow(10.0, StockUnits::quantityDecimals()))
        return false;
    const double tolerance = 1e-9;
    return rate.isNull() || rate.toDouble() > 1 + tolerance || rate.toDouble() < -tolerance;
}

QString rateText(const QVariant& rate)
{
    return rate.isNull() ? QString() : StockText::number(std::round(rate.toDouble() * 1e4) / 1e4);
}

QString percentText(const QVariant& rate)
{
    return rate.isNull() ? QString() : StockText::number(std::round(rate.toDouble() * 1e4) / 1e2);
}

QString abnormalReason()
{
    return QCoreApplication::translate("InventoryCheckForm", "利用率不正常,库存登记有误");
}

namespace {
    // One try of save(), in the transaction its caller runs.
    Result saveOnce(InventoryCheckModel& check, int basedOn, QString* error)
    {
        const bool isNew = check.id < 0;
        const auto fail = [&](Result result, const QString& why) {
            if (isNew)
                check.id = -1;
            *error = why;
            return result;
        };
        TransactionGuard guard;
        if (!guard.isActive())
            return fail(CheckNotSaved, RecordSql::failureText());
        // The item's row is the lock every check of the item takes first: two counts of one item are
        // stored one after the other, each knowing which check is the latest.
        const bool itemFound = RecordSql::value(
            QStringLiteral("SELECT `id` FROM `inventory` WHERE `id` = ? FOR UPDATE"), { check.inventory_id })
                                   .isValid();
        // A lock given up or a failed statement is not a deleted item.
        if (!itemFound && RecordSql::lastStatementFailed())
            return fail(CheckNotSaved, RecordSql::failureText());
        double delta = 0;
        if (isNew) {
            // A count says what is on the shelf now: a gone item has no shelf, and a count made against
            // books another check has since set would move the stock by a difference nobody counted.
            if (!itemFound)
                return fail(ItemNotUpdated, QCoreApplication::translate("InventoryCheckForm", "物料已被删除"));
            const QVariant latest = RecordSql::value(
                QStringLiteral("SELECT MAX(`id`) FROM `inventory_check` WHERE `inventory_id` = ? FOR UPDATE"),
                { check.inventory_id });
            if (!latest.isValid())
                return fail(CheckNotSaved, RecordSql::failureText());
            if ((latest.isNull() ? -1 : latest.toInt()) != basedOn)
                return fail(CountedMeanwhile,
                    QCoreApplication::translate("InventoryCheckForm",
                        "该物品在本次盘点期间已有其他盘点记录保存,账面数量已改变。已按那次盘点重新计算,"
                        "请核对实际数量后再保存。"));
            delta = check.actual_quantity - check.virtual_quantity;
        } else {
            QVariantList stored;
            if (!RecordSql::loadRow(QStringLiteral("SELECT `actual_quantity` FROM `inventory_check` WHERE `id` = ? "
                                                   "FOR UPDATE"),
                    { check.id }, &stored))
                return fail(CheckNotSaved,
                    RecordSql::failureText(QCoreApplication::translate("InventoryCheckForm", "盘点记录已被删除")));
            const QVariant latest
                = RecordSql::value(QStringLiteral("SELECT MAX(`id`) FROM `inventory_check` WHERE `inventory_id` = ?"),
                    { check.inventory_id });
            if (latest.toInt() == check.id)
                delta = check.actual_quantity - stored.at(0).toDouble();
        }
        if (!check.save())
            return fail(CheckNotSaved, check.saveErrorText());
        if (delta != 0) {
            if (!itemFound)
                return fail(ItemNotUpdated, QCoreApplication::translate("InventoryCheckForm", "物料已被删除"));
            if (!StockMove::item(check.inventory_id, delta))
                return fail(ItemNotUpdated, RecordSql::failureText());
        }
        if (!guard.commit())
            return fail(CheckNotSaved, RecordSql::failureText());
        return Saved;
    }
}

Result save(InventoryCheckModel& check, int basedOn, QString* error)
{
    Result result = Saved;
    QString why;
    if (RetryingTransaction::run({ &check }, [&] {
            why.clear();
            result = saveOnce(check, basedOn, &why);
            return result == Saved;
        }))
        return Saved;
    if (RetryingTransaction::lastRefusedBusy()) {
        result = CheckNotSaved;
        why = RetryingTransaction::busyText();
    } else if (result == Saved) {
        // The commit itself failed.
        result = CheckNotSaved;
        why = RecordSql::failureText();
    }
    if (error)
        *error = why;
    return result;
}
}
