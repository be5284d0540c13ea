/*
 * Lists the lines of a sale and reads, stores and deletes single ones. Deletion is layered:
 * removeAbandoned() calls removeBySaleId() for each temporary id, which calls removeLines(), which
 * calls removeWithStockOut() for each line. Every layer passes a failure up as false, so that the
 * outermost transaction takes back the whole group. Rows are locked in one order, sale lines
 * before stock items, and changes here must keep to it.
 */
#include "saleitemmodel.h"

#include "listpages.h"
#include "recordsql.h"
#include "retryingtransaction.h"
#include "salestockout.h"
#include "stockmove.h"
#include "stockoutitemmodel.h"
#include "transactionguard.h"
#include "workstationsession.h"

#include <QSqlDatabase>

SaleItemModel::SaleItemModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
    // Must come before the captions: fieldIndex() finds a column only once the table is set and
    // returns -1 until then.
    setTable(QStringLiteral("sale_item"));
    const QList<QPair<const char*, QString>> captions {
        { "sale_id", QStringLiteral("SaleId") },
        { "name", tr("名称") },
        { "spec", tr("规格/编号") },
        { "color", tr("颜色") },
        { "length", tr("长度(米)") },
        { "count", tr("数量") },
        { "weight", tr("重量(kg)") },
        { "price", tr("单价") },
        { "unit", tr("单位") },
        { "money", tr("金额") },
        { "note", tr("备注") },
        { "discount", tr("折扣") },
    };
    for (const auto& c : captions)
        setHeaderData(fieldIndex(QLatin1String(c.first)), Qt::Horizontal, c.second, Qt::EditRole);
}

// No table is set, since this object serves as a record and not as a list. A negative id reads
// nothing and leaves the defaults of a new line.
SaleItemModel::SaleItemModel(int lineId)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
{
    if (lineId >= 0)
        load(lineId);
}

void SaleItemModel::filterBySaleId(int saleId)
{
    ListPages::filterElsewhere(this, QStringLiteral("`sale_id` = %1").arg(saleId));
}

bool SaleItemModel::select()
{
    return inPages ? ListPages::select(this, selectStatement()) : QSqlTableModel::select();
}

void SaleItemModel::fetchMore(const QModelIndex& parent)
{
    // The base class fetches only when ListPages did not take the request.
    if (!ListPages::fetchMoreElsewhere(this, parent))
        QSqlTableModel::fetchMore(parent);
}

void SaleItemModel::load(int lineId)
{
    id = lineId;
    // Whatever a failed read does to the id, it is put back, so the record still names the row
    // asked for.
    if (!loadRecord(lineId))
        id = lineId;
}

bool SaleItemModel::save()
{
    return saveRecord();
}

bool SaleItemModel::removeWithStockOut()
{
    TransactionGuard guard;
    QVariantList row;
    // FOR UPDATE holds the row until the transaction ends, so the link read here cannot change
    // before the delete.
    if (!guard.isActive()
        || !RecordSql::loadRow(
            QStringLiteral("SELECT `stock_out_flag` FROM `sale_item` WHERE `id` = ? FOR UPDATE"), { id }, &row)) {
        setSaveError(guard.isActive() && !RecordSql::rowExists(recordTable(), id) ? RowMissing : DatabaseError);
        return false;
    }
    // NULL counts as no link, like -1; only a flag above 0 leads to a stock-out line.
    const int flag = row.at(0).isNull() ? -1 : row.at(0).toInt();
    const int document = flag > 0 ? StockOutItemModel::stockOutIdOf(flag) : -1;
    // The stock-out line gives back what it holds, whatever the line's count says now; a link to a
    // line of another kind of document is stale and takes nothing of it.
    if ((flag > 0
            && !StockMove::releaseLines(QStringLiteral("`id` = ? AND `stock_out_id` IN (SELECT `id` FROM `stock_out` "
                                                       "WHERE `out_type` = ?)"),
                { flag, QString::fromUtf8(SaleStockOut::OutType) }))
        || !RecordSql::exec(QStringLiteral("DELETE FROM `sale_item` WHERE `id` = ?"), { id })
        || (document > 0 && !SaleStockOut::dropIfEmpty(document)) || !guard.commit()) {
        // Reached when any step or the commit failed; without the rollback, stock could come back
        // while the sale line stays.
        guard.rollback();
        setSaveError(DatabaseError);
        return false;
    }
    return true;
}

bool SaleItemModel::remove(int lineId)
{
    return RecordSql::exec(QStringLiteral("DELETE FROM `sale_item` WHERE `id` = ?"), { lineId });
}

QList<int> SaleItemModel::idsBySaleId(int saleId)
{
    return RecordSql::ids(QStringLiteral("SELECT `id` FROM `sale_item` WHERE `sale_id` = ? ORDER BY `id`"), { saleId });
}

bool SaleItemModel::removeLines(const QList<int>& ids)
{
    return RetryingTransaction::run([&ids] {
        // An empty list would give `IN ()`, which is not valid SQL; it skips the locks and
        // succeeds with nothing to do.
        if (!ids.isEmpty()) {
            // The lines first, then the items their stock-out lines give back, each by id, as a booking
            // of the sale takes them.
            const QVariantList lineIds = RecordSql::distinctIds(ids);
            const QString marks = RecordSql::marks(int(lineIds.size()));
            if (!RecordSql::exec(
                    QStringLiteral("SELECT `id` FROM `sale_item` WHERE `id` IN (%1) ORDER BY `id` FOR UPDATE")
                        .arg(marks),
                    lineIds)
                || !StockMove::lockItemsOf(
                    QStringLiteral("SELECT o.`inventory_id` FROM `sale_item` s JOIN `stock_out_item` o ON o.`id` = "
                                   "s.`stock_out_flag` WHERE s.`id` IN (%1) AND o.`inventory_type` = 0")
                        .arg(marks),
                    lineIds))
                return false;
        }
        for (int lineId : ids) {
            // Built with -1 and given its id afterwards to save a read: removeWithStockOut() needs
            // only the id and reads the link itself.
            SaleItemModel line(-1);
            line.id = lineId;
            if (!line.removeWithStockOut())
                return false;
        }
        return true;
    });
}

bool SaleItemModel::removeBySaleId(int saleId)
{
    return RetryingTransaction::run([saleId] {
        const QList<int> ids = RecordSql::ids(
            QStringLiteral("SELECT `id` FROM `sale_item` WHERE `sale_id` = ? ORDER BY `id` FOR UPDATE"), { saleId });
        // An empty list means either a sale without lines, which succeeds, or a failed query,
        // which must not pass for one.
        return (ids.isEmpty() && RecordSql::lastStatementFailed()) ? false : removeLines(ids);
    });
}

bool SaleItemModel::removeAbandoned(QString* error)
{
    // Each run has its own transaction, so a failure stops the loop but leaves the runs cleared
    // before it cleared.
    for (const QString& gone : WorkstationSession::goneRuns()) {
        // One run's lines go all or nothing; its marks stay for the order entry's own clean-up.
        const bool removed = RetryingTransaction::run([&] {
            const QList<int> tempIds = RecordSql::ids(
                QStringLiteral("SELECT `temp_id` FROM `entry_temp_id` WHERE `session` = ? FOR UPDATE"), { gone });
            // A temporary id without sale lines passes, as removeBySaleId() returns true for it.
            for (int tempId : tempIds)
                if (!removeBySaleId(tempId))
                    return false;
            return true;
        });
        if (!removed) {
            // The caller may pass null when it does not need the reason.
            if (error)
                *error = RetryingTransaction::lastRefusedBusy() || RecordSql::lastRestoreRefused()
                    ? RecordSql::failureText()
                    : RecordSql::lastError();
            return false;
        }
    }
    return true;
}
