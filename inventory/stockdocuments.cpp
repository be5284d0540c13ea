#include "stockdocuments.h"

#include "recordsql.h"
#include "retryingtransaction.h"
#include "stockinitemmodel.h"
#include "stockinmodel.h"
#include "stockmove.h"
#include "stockoutitemmodel.h"
#include "stockoutmodel.h"
#include "transactionguard.h"

#include <QCoreApplication>
#include <QSqlQuery>

namespace {
QString tr(const char* text)
{
    return QCoreApplication::translate("StockDocuments", text);
}

void copyShared(const StockLineModel& from, StockLineModel& to)
{
    to.inventory_id = from.inventory_id;
    to.name = from.name;
    to.spec = from.spec;
    to.color = from.color;
    to.length = from.length;
    to.quantity = from.quantity;
    to.unit = from.unit;
    to.price = from.price;
    to.money = from.money;
    to.note = from.note;
}

// A line as it was handed over, not stored: what a rolled-back insert leaves behind is a record
// that believes it has a row.
StockInItemModel* unstored(const StockInItemModel& line)
{
    auto* copy = new StockInItemModel(static_cast<QObject*>(nullptr));
    copyShared(line, *copy);
    return copy;
}

StockOutItemModel* unstored(const StockOutItemModel& line)
{
    auto* copy = new StockOutItemModel(static_cast<QObject*>(nullptr));
    copyShared(line, *copy);
    copy->out_item_id = line.out_item_id;
    copy->inventory_type = line.inventory_type;
    return copy;
}

QDate dateOf(const StockInModel& document)
{
    return document.in_date;
}

QDate dateOf(const StockOutModel& document)
{
    return document.out_date;
}

void setDocument(StockInItemModel& line, int id)
{
    line.stock_in_id = id;
}

void setDocument(StockOutItemModel& line, int id)
{
    line.stock_out_id = id;
}

// Locks the items the lines move, in the order of their ids: two workstations saving documents over
// the same items then wait for each other instead of deadlocking over the order of their lines.
bool lockStock(const QList<StockInItemModel*>& items, const QList<StockInItemModel*>& removed)
{
    QList<int> ids;
    for (const QList<StockInItemModel*>* lines : { &items, &removed })
        for (const StockInItemModel* line : *lines)
            ids << line->inventory_id;
    return StockMove::lockItems(ids);
}

// The same for the items and then the leftover pieces a stock-out's lines take now and those their stored
// rows took, which get it back: a piece is then read as it stands after any other station's take or
// give-back of it, and two documents over the same pieces wait for each other.
bool lockStock(const QList<StockOutItemModel*>& items, const QList<StockOutItemModel*>& removed)
{
    QList<int> itemIds;
    QList<int> pieceIds;
    QVariantList stored;
    for (const QList<StockOutItemModel*>* lines : { &items, &removed })
        for (const StockOutItemModel* line : *lines) {
            (line->inventory_type == StockOutItemModel::Leftover ? pieceIds : itemIds) << line->inventory_id;
            if (line->id >= 0)
                stored << line->id;
        }
    if (!stored.isEmpty()) {
        QSqlQuery q;
        q.setForwardOnly(true);
        if (!RecordSql::run(q,
                QStringLiteral("SELECT `inventory_type`, `inventory_id` FROM `stock_out_item` FORCE INDEX (PRIMARY) "
                               "WHERE `id` IN (%1)")
                    .arg(RecordSql::marks(int(stored.size()))),
                stored))
            return false;
        while (q.next())
            if (!q.value(1).isNull())
                (q.value(0).toInt() == StockOutItemModel::Leftover ? pieceIds : itemIds) << q.value(1).toInt();
    }
    return StockMove::lockStock(itemIds, pieceIds, pieceIds);
}

// The count of marks order entry and sales leave on a stock-out document and its lines; invalid when
// a statement fails. Order entry marks its documents with the order line and its lines with the
// cutting-list row; sale lines point at the lines they took, and so may cutting-list rows. Those rows
// are found only by reading every cutting-list row of the firm (the link has no index), so that look
// is taken only when the document carries no other mark and the caller is about to change it.
QVariant madeElsewhereMarks(int id, bool withCuttingRows)
{
    const QVariant marks = RecordSql::value(
        QStringLiteral("SELECT (SELECT COUNT(*) FROM `stock_out` WHERE `id` = ? AND (`order_id` > 0 OR "
                       "`order_item_id` > 0)) + (SELECT COUNT(*) FROM `stock_out_item` WHERE `stock_out_id` = ? AND "
                       "`out_item_id` > 0) + (SELECT COUNT(*) FROM `sale_item` WHERE `stock_out_flag` IN (SELECT "
                       "`id` FROM `stock_out_item` WHERE `stock_out_id` = ?))"),
        { id, id, id });
    if (!marks.isValid() || marks.toInt() > 0 || !withCuttingRows)
        return marks;
    return RecordSql::value(QStringLiteral("SELECT COUNT(*) FROM `out_item` WHERE `stock_flag` IN (SELECT `id` FROM "
                                           "`stock_out_item` WHERE `stock_out_id` = ?)"),
        { id });
}

// The stored document's row, locked first, so that what the save reads next is what it works against; why it
// cannot be, empty when it is held (or the document is new).
QString lockStored(const QString& table, int id)
{
    if (id < 0
        || RecordSql::value(QStringLiteral("SELECT `id` FROM `%1` WHERE `id` = ? FOR UPDATE").arg(table), { id })
               .isValid())
        return QString();
    return RecordSql::failureText(tr("保存失败:这张单据已被其他用户删除。"));
}

// Why the stored document may not be changed by the editor; empty when it may.
QString refusal(const StockInModel& document)
{
    return lockStored(QStringLiteral("stock_in"), document.id);
}

QString refusal(const StockOutModel& document)
{
    const QString gone = lockStored(QStringLiteral("stock_out"), document.id);
    if (document.id < 0 || !gone.isEmpty())
        return gone;
    const QVariant made = madeElsewhereMarks(document.id, true);
    if (!made.isValid())
        return tr("保存单据出错: %1").arg(RecordSql::lastError());
    return made.toInt() > 0 ? StockDocuments::madeElsewhereText() : QString();
}

template <class Document, class Line>
QString saveOnce(Document& document, QList<Line*>& items, QList<Line*>& removed, bool takeCode)
{
    TransactionGuard guard;
    if (!guard.isActive())
        return RecordSql::isUnreachable(QSqlDatabase::database().lastError()) ? RecordSql::unreachableText()
                                                                              : tr("无法开始事务");
    const QString refused = refusal(document);
    if (!refused.isEmpty())
        return refused;
    if (!lockStock(items, removed))
        return tr("无法锁定库存: %1").arg(RecordSql::lastError());
    // A document never goes in without a code: an empty code field (after 重置) takes one of the day.
    // The code comes after the items, as on every stock road: a save that waits for another
    // workstation's item holds no code meanwhile, so documents over other items are not held up.
    const bool needsCode = (takeCode && document.id < 0) || document.code.trimmed().isEmpty();
    if (needsCode && !document.takeNewCode(dateOf(document)))
        return tr("无法取得单号");
    if (!document.save())
        return tr("保存单据出错: %1").arg(document.saveErrorText());
    for (Line* line : std::as_const(items)) {
        setDocument(*line, document.id);
        if (!line->save())
            return tr("保存出错: %1 %2 %3: %4").arg(line->name, line->spec, line->color, line->failureText());
    }
    for (Line* line : std::as_const(removed)) {
        if (line->id >= 0 && !line->remove())
            return tr("删除出错: %1 %2 %3: %4").arg(line->name, line->spec, line->color, line->saveErrorText());
    }
    if (!guard.commit())
        return tr("保存出错: %1").arg(RecordSql::lastError());
    return QString();
}

template <class Document, class Line>
bool saveDocument(Document& document, QList<Line*>& items, QList<Line*>& removed, bool takeCode, QString* error)
{
    const Record::State documentBefore = document.recordState();
    const QString code = document.code;
    QList<bool> wasNew;
    QList<Record::State> linesBefore;
    for (Line* line : std::as_const(items)) {
        wasNew << (line->id < 0);
        linesBefore << line->recordState();
    }
    QString problem;
    // A rolled back try leaves the records believing what it wrote is stored: new ones forget the rows it
    // took away, and the document and stored lines take back what they knew before it, with the user's
    // edits still on them, so that the next try writes those edits again and compares with what the
    // database holds.
    const auto restore = [&] {
        document.restoreRecordState(documentBefore);
        document.code = code;
        for (int i = 0; i < items.size(); ++i) {
            if (!wasNew.at(i)) {
                items.at(i)->restoreRecordState(linesBefore.at(i));
                continue;
            }
            Line* fresh = unstored(*items.at(i));
            delete items.at(i);
            items[i] = fresh;
        }
    };
    if (RetryingTransaction::run(
            [&] {
                problem = saveOnce(document, items, removed, takeCode);
                return problem.isEmpty();
            },
            restore)) {
        qDeleteAll(removed);
        removed.clear();
        return true;
    }
    // Words a try kept (from a try before the server went) give way to what stopped the last one.
    if (error)
        *error = problem.isEmpty() || RecordSql::lastFailureBeyondTheRoad() ? RecordSql::failureText() : problem;
    return false;
}

// The ids of the document's lines, locked; false when the document is gone or a statement failed.
bool lockDocument(const QString& documents, const QString& lines, const QString& column, int id, QList<int>* lineIds)
{
    QVariantList row;
    if (!RecordSql::loadRow(
            QStringLiteral("SELECT `id` FROM `%1` WHERE `id` = ? FOR UPDATE").arg(documents), { id }, &row))
        return false;
    *lineIds = RecordSql::ids(
        QStringLiteral("SELECT `id` FROM `%1` WHERE `%2` = ? ORDER BY `id` FOR UPDATE").arg(lines, column), { id });
    return true;
}
}

namespace StockDocuments {

bool saveStockIn(StockInModel& document, QList<StockInItemModel*>& items, QList<StockInItemModel*>& removed,
    bool takeCode, QString* error)
{
    return saveDocument(document, items, removed, takeCode, error);
}

bool saveStockOut(StockOutModel& document, QList<StockOutItemModel*>& items, QList<StockOutItemModel*>& removed,
    bool takeCode, QString* error)
{
    return saveDocument(document, items, removed, takeCode, error);
}

RemoveResult removeStockIn(int id)
{
    const bool done = RetryingTransaction::run([&] {
        QList<int> lines;
        if (!lockDocument(
                QStringLiteral("stock_in"), QStringLiteral("stock_in_item"), QStringLiteral("stock_in_id"), id, &lines))
            return false;
        for (int lineId : std::as_const(lines)) {
            StockInItemModel line(lineId);
            if (!line.remove())
                return false;
        }
        return StockInModel::remove(id);
    });
    return done ? Removed : RemoveFailed;
}

RemoveResult removeStockOut(int id)
{
    bool madeElsewhere = false;
    const bool done = RetryingTransaction::run([&] {
        madeElsewhere = false;
        QList<int> lines;
        if (!lockDocument(QStringLiteral("stock_out"), QStringLiteral("stock_out_item"), QStringLiteral("stock_out_id"),
                id, &lines))
            return false;
        const QVariant made = madeElsewhereMarks(id, true);
        if (!made.isValid())
            return false;
        if (made.toInt() > 0) {
            madeElsewhere = true;
            return false;
        }
        if (!lines.isEmpty() && !StockMove::releaseLines(QStringLiteral("`stock_out_id` = ?"), { id }))
            return false;
        return StockOutModel::remove(id);
    });
    if (done)
        return Removed;
    return madeElsewhere ? MadeElsewhere : RemoveFailed;
}

bool stockOutMadeElsewhere(int id)
{
    return madeElsewhereMarks(id, false).toInt() > 0;
}

QString madeElsewhereText()
{
    return tr("该出库单由订单录入或型材销售生成，请在订单或销售中修改");
}
}
