#include "autostockout.h"

#include "autostockutil.h"
#include "cutitem.h"
#include "cutstockout.h"
#include "globalparam.h"
#include "recordsql.h"
#include "stockcode.h"
#include "stockidentity.h"
#include "stockmove.h"
#include "stockoutitemmodel.h"
#include "stockoutmaterial.h"
#include "stockoutmodel.h"
#include "stockunits.h"
#include "transactionguard.h"

#include <QCoreApplication>
#include <QDate>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QSqlQuery>

#include <cmath>

namespace {
QString tr(const char* text)
{
    return QCoreApplication::translate("AutoStockOut", text);
}

bool fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

QString databaseFailure()
{
    if (RecordSql::lastFailureBeyondTheRoad())
        return RecordSql::failureText();
    return tr("出库失败:数据库出错。") + QLatin1Char('\n') + RecordSql::lastError();
}

// The order line's row (its order, code and order code) locked, so two workstations saving one line wait
// for each other: 1, -1 when the line is gone, -2 on failure.
int lockLine(int orderItemId, QVariantList* line)
{
    if (!RecordSql::loadRow(QStringLiteral("SELECT `order_id`, `code`, `order_code`, COALESCE(`back`, 0) FROM "
                                           "`order_item` WHERE `id` = ? FOR UPDATE"),
            { orderItemId }, line))
        return RecordSql::lastStatementFailed() ? -2 : -1;
    return 1;
}

// The processing document of the order line, whose row the caller holds, made when it has none (a new line
// has none: not looked for). -2 on failure.
int documentOf(int orderItemId, bool newLine = false)
{
    if (!newLine) {
        const QVariant found
            = RecordSql::value(QStringLiteral("SELECT `id` FROM `stock_out` WHERE `order_item_id` = ? AND "
                                              "`out_type` = ? ORDER BY `id` LIMIT 1"),
                { orderItemId, AutoStockOut::processingType() });
        if (found.isValid())
            return found.toInt();
    }
    // Code, day, handler and money come when the document is finished, in the same transaction.
    int id = -1;
    const QVariant none;
    const RecordSql::Result made = RecordSql::write(QStringLiteral("stock_out"),
        QStringLiteral("INSERT INTO `stock_out` (`code`, `out_date`, `money`, `handler`, `out_type`, `note`, "
                       "`order_code`, `product`, `order_id`, `order_item_id`) VALUES (?, ?, 0, ?, ?, ?, ?, ?, -1, ?)"),
        QString(), &id, { none, none, none, AutoStockOut::processingType(), none, none, none, orderItemId });
    return made == RecordSql::Done ? id : -2;
}

QString materialKey(const QString& name, const QString& spec, const QString& color)
{
    return name.trimmed() + QChar(0) + spec.trimmed() + QChar(0) + color.trimmed();
}

// Every line the order line's stock-outs made: those of its documents and those of its rows, each
// half through its own index.
const QString kLinesOfOrderItem = QStringLiteral(
    "SELECT s.`id`, s.`inventory_type`, s.`inventory_id`, s.`quantity` FROM `stock_out` d JOIN `stock_out_item` s ON "
    "s.`stock_out_id` = d.`id` WHERE d.`order_item_id` = ? AND d.`out_type` = ? UNION SELECT s.`id`, "
    "s.`inventory_type`, s.`inventory_id`, s.`quantity` FROM `out_item` o JOIN `stock_out_item` s ON s.`out_item_id` = "
    "o.`id` "
    "WHERE o.`order_item_id` = ?");

// The processing documents of an order's lines, also those made while the order had no id yet.
const QString kDocumentsOfOrder = QStringLiteral("(`order_id` = ? OR `order_item_id` IN (SELECT `id` FROM "
                                                 "`order_item` WHERE `order_id` = ?)) AND `out_type` = ?");

// Locks, in id order, the stock items the rows take by metres (the first item of each material, the one a
// stock-out line takes) and those their earlier stock-out lines took.
bool lockItemsOf(const QList<QList<CutItem>>& cutsOfLines)
{
    QList<int> ids;
    QVariantList earlier;
    QSet<QString> materials;
    for (const QList<CutItem>& cuts : cutsOfLines)
        for (const CutItem& cut : cuts) {
            if (cut.stockFlag > 0)
                earlier << cut.stockFlag;
            const QString material = cut.itemName + QChar(0) + cut.spec + QChar(0) + cut.color;
            if (!materials.contains(material)) {
                materials.insert(material);
                const QVariant item
                    = RecordSql::value(QStringLiteral("SELECT `id` FROM `inventory` WHERE %1 ORDER BY `id` LIMIT 1")
                                           .arg(StockIdentity::condition()),
                        StockIdentity::values(cut.itemName, cut.spec, cut.color));
                if (!item.isValid() && RecordSql::lastStatementFailed())
                    return false;
                if (item.isValid())
                    ids << item.toInt();
            }
        }
    if (!earlier.isEmpty()) {
        const QList<int> taken
            = RecordSql::ids(QStringLiteral("SELECT `inventory_id` FROM `stock_out_item` WHERE `id` IN (%1) AND "
                                            "COALESCE(`inventory_type`, 0) = 0")
                                 .arg(RecordSql::marks(int(earlier.size()))),
                earlier);
        if (taken.isEmpty() && RecordSql::lastStatementFailed())
            return false;
        ids << taken;
    }
    return StockMove::lockItems(ids);
}

// Takes the day's stock-out code and gives it to the document with today's date, and sums its money; the
// order line's data fill the rest. The code comes last, once the road holds every item it moves, as on
// every stock road: a save waiting for another workstation's item holds no code meanwhile.
bool finishDocument(int documentId, int orderItemId, const QVariantList& line, const QString& handler)
{
    const QString code = StockCode::take(StockCode::StockOut, QDate::currentDate());
    return !code.isEmpty()
        && StockMove::exec(QStringLiteral("UPDATE `stock_out` SET `code` = ?, `out_date` = ?, `handler` = ?, "
                                          "`out_type` = ?, `order_id` = ?, `product` = ?, `order_code` = ?, "
                                          "`order_item_id` = ?, `money` = (SELECT COALESCE(SUM(`money`), 0) FROM "
                                          "`stock_out_item` FORCE INDEX (`idx_stock_out_item_doc`) WHERE "
                                          "`stock_out_id` = ?) WHERE `id` = ?"),
            { code, QDate::currentDate(), handler, AutoStockOut::processingType(), line.at(0), line.at(1), line.at(2),
                orderItemId, documentId, documentId });
}
}

namespace AutoStockOut {

QString processingType()
{
    return tr("加工出库");
}

bool stockOutOrderItem(int orderItemId, const QString& handler, QString* error, bool newLine)
{
    return bringLineStock(orderItemId, handler, error, Take::Missing, newLine);
}

bool bringLineStock(int orderItemId, const QString& handler, QString* error, Take take, bool newLine,
    const QList<CutItem>* given, const QSet<int>* replan)
{
    // By metres the order's save takes each row's material through the row's own line.
    if (g_auto_inventory_stock_out && g_auto_stock_by_meter)
        return true;
    TransactionGuard guard;
    QVariantList line;
    const int lineHeld = lockLine(orderItemId, &line);
    if (lineHeld < 0)
        return fail(error, lineHeld == -2 ? databaseFailure() : tr("出库失败:这个订单产品已被其他用户删除。"));
    // A rework line takes nothing, and what it took goes back.
    if (line.at(3).toInt() > 0)
        return releaseOrderItem(orderItemId, error) && (guard.commit() || fail(error, databaseFailure()));
    const bool taking = take == Take::Missing && g_auto_inventory_stock_out;
    const QList<CutItem> rows = given ? *given : CutItem::ofOrderItem(orderItemId);
    if (!given && rows.isEmpty() && RecordSql::lastStatementFailed())
        return fail(error, databaseFailure());

    // What the line's stock-out lines were taken for, by the row that holds them (rows gone included).
    struct Held {
        QVariantList lines;
        QString material;
        // The row's pieces the lines were taken for; unknown when the row holds only a bar line passed to it
        // for a piece of that bar, which stays with the row while it is there.
        CutItem::Pieces cutFor;
        // Whether a line cuts a leftover piece, which a row asking for whole bars does not want.
        bool cutsLeftover = false;
    };
    QMap<int, Held> held;
    if (!newLine) {
        QSqlQuery q;
        q.setForwardOnly(true);
        if (!RecordSql::run(q,
                QStringLiteral("SELECT s.`id`, s.`out_item_id`, s.`name`, s.`spec`, s.`color`, s.`cut_length`, "
                               "s.`cut_count`, s.`cut_total`, s.`inventory_type` FROM "
                               "`stock_out` d FORCE INDEX (`idx_stock_out_order_item`) JOIN `stock_out_item` s FORCE "
                               "INDEX (`idx_stock_out_item_doc`) ON s.`stock_out_id` = d.`id` WHERE "
                               "d.`order_item_id` = ? AND d.`out_type` = ? AND s.`out_item_id` > 0 UNION "
                               "SELECT s.`id`, s.`out_item_id`, s.`name`, s.`spec`, s.`color`, s.`cut_length`, "
                               "s.`cut_count`, s.`cut_total`, s.`inventory_type` FROM "
                               "`out_item` o FORCE INDEX (`order_item_id`) JOIN `stock_out_item` s FORCE INDEX "
                               "(`idx_stock_out_item_out_item`) ON s.`out_item_id` = o.`id` WHERE o.`order_item_id` "
                               "= ? ORDER BY 1"),
                { orderItemId, processingType(), orderItemId }))
            return fail(error, databaseFailure());
        while (q.next()) {
            Held& h = held[q.value(1).toInt()];
            h.lines << q.value(0);
            h.material = materialKey(q.value(2).toString(), q.value(3).toString(), q.value(4).toString());
            if (!q.value(6).isNull())
                h.cutFor = { q.value(5).toDouble(), q.value(6).toInt(), q.value(7).toDouble(), true };
            h.cutsLeftover = h.cutsLeftover || q.value(8).toInt() == StockOutItemModel::Leftover;
        }
    }
    // What the lines hold serves the row as it reads now: its note's 整支 wants no leftover cut, and a row
    // to plan again keeps nothing it held.
    const auto serves = [replan](const Held& h, const CutItem& row) {
        return !(AutoStockUtil::wholeBarsOnly(row.note) && h.cutsLeftover) && !(replan && replan->contains(row.id));
    };
    // Each row keeps the lines taken for its pieces as they read now; a row without such lines takes over
    // those of a row gone or changed that were taken for the same pieces; the rest are needed by no row.
    QSet<int> kept;
    QSet<int> changed;
    QList<CutItem> missing;
    QHash<int, int> passTo;
    // A removal gives back what the rows gone took and leaves every row that stays as it is, in line or not:
    // a row out of line is brought into line by its line's next save or the repair pass, which take again.
    const bool removal = take == Take::Nothing;
    for (const CutItem& row : rows) {
        const auto own = held.constFind(row.id);
        if (removal && own != held.cend())
            kept.insert(row.id);
        else if (own != held.cend() && own->material == materialKey(row.itemName, row.spec, row.color)
            && (!own->cutFor.known || own->cutFor == row.pieces()) && serves(*own, row))
            kept.insert(row.id);
        else if (own != held.cend())
            changed.insert(row.id);
    }
    for (const CutItem& row : rows) {
        if (kept.contains(row.id) || removal)
            continue;
        const QString material = materialKey(row.itemName, row.spec, row.color);
        const CutItem::Pieces cutFor = row.pieces();
        int from = -1;
        for (auto h = held.cbegin(); h != held.cend() && from < 0; ++h)
            if (!kept.contains(h.key()) && !passTo.contains(h.key()) && h->material == material && h->cutFor == cutFor
                && serves(*h, row))
                from = h.key();
        if (from >= 0)
            passTo.insert(from, row.id);
        else
            missing << row;
    }
    QVariantList giveBack;
    QSet<QString> givenBack;
    for (auto h = held.cbegin(); h != held.cend(); ++h)
        if (!kept.contains(h.key()) && !passTo.contains(h.key())) {
            giveBack << h->lines;
            givenBack.insert(h->material);
        }
    if (!taking)
        missing.clear();

    // What is given back and what is taken next are locked together, items then pieces, before either moves.
    // With nothing to give back, the stock to take is locked as it is read for the plan, by the writer.
    CutStockOut writer(-1);
    if (!giveBack.isEmpty()) {
        QList<int> items;
        QList<int> pieces;
        if ((!missing.isEmpty() && !CutStockOut::stockOf(missing, &items, &pieces))
            || !StockMove::releaseSelected(
                QStringLiteral("SELECT s.`id`, s.`inventory_type`, s.`inventory_id`, s.`quantity` FROM %1 t "
                               "STRAIGHT_JOIN `stock_out_item` s FORCE INDEX (PRIMARY) ON s.`id` = t.`id`")
                    .arg(RecordSql::idTable(int(giveBack.size()))),
                giveBack, items, pieces))
            return fail(error, databaseFailure());
    }
    // The stock as it stands after the give-back: pieces given back are in stock again.
    if (!missing.isEmpty() && !writer.load(missing))
        return fail(error, databaseFailure());
    // Lines that pass to a row made anew follow it by the key of the row they were taken for.
    for (auto it = passTo.cbegin(); it != passTo.cend(); ++it)
        if (!RecordSql::exec(QStringLiteral("UPDATE `stock_out_item` FORCE INDEX (`idx_stock_out_item_out_item`) SET "
                                            "`out_item_id` = ? WHERE `out_item_id` = ?"),
                { it.value(), it.key() }))
            return fail(error, databaseFailure());

    int documentId = -1;
    if (!missing.isEmpty()) {
        documentId = documentOf(orderItemId, newLine);
        if (documentId < 0)
            return fail(error, databaseFailure());
        writer.setStockOut(documentId);
        // A piece longer than every bar, and one exactly as long as the longest bar (no room for the saw
        // cut), are each told as what they are.
        QStringList tooLong;
        QStringList asLong;
        QStringList unread;
        for (const CutItem& row : std::as_const(missing)) {
            double longest = 0;
            bool same = false;
            if (writer.sizeUnread(row))
                unread << tr("%1 尺寸“%2” × %3").arg(row.itemName, row.size, QString::number(row.count));
            else if (writer.tooLong(row, &longest, &same))
                (same ? asLong : tooLong) << tr("%1 %2毫米 × %3(库存中最长的整支%4米)")
                                                 .arg(row.itemName, AutoStockUtil::formatLength(row.pieceLength()),
                                                     QString::number(row.count), AutoStockUtil::formatLength(longest));
        }
        QStringList refusals;
        if (!unread.isEmpty())
            refusals << tr("下料单中这些料的尺寸读不出长度,按长度出库的料须有一个长度,如1250:\n%1")
                            .arg(unread.join(QLatin1Char('\n')));
        if (!tooLong.isEmpty())
            refusals
                << tr("下料单中这些料比库存中最长的整支还长,一支料下不出:\n%1").arg(tooLong.join(QLatin1Char('\n')));
        if (!asLong.isEmpty())
            refusals << tr("下料单中这些料和库存中最长的整支一样长,没有留出锯口,一支料下不出:\n%1")
                            .arg(asLong.join(QLatin1Char('\n')));
        if (!refusals.isEmpty())
            return fail(
                error, tr("保存失败:%1\n请改正尺寸,或先入库更长的整支再保存。").arg(refusals.join(QLatin1Char('\n'))));
        // A row that changed, or whose material gave stock back, is planned again over the stock as it is
        // now; a new row keeps a plan that still holds its pieces.
        for (const CutItem& row : std::as_const(missing))
            writer.add(
                row, changed.contains(row.id) || givenBack.contains(materialKey(row.itemName, row.spec, row.color)));
        if (newLine && writer.isEmpty()) {
            if (!RecordSql::exec(QStringLiteral("DELETE FROM `stock_out` WHERE `id` = ?"), { documentId })
                || !guard.commit())
                return fail(error, databaseFailure());
            return true;
        }
        if (!writer.flush() || !finishDocument(documentId, orderItemId, line, handler))
            return fail(error, databaseFailure());
    }
    if (!newLine) {
        // The documents that took nothing now are gone; the others sum what they still hold and name the
        // line as it is now.
        if (!deleteDocumentsOf(orderItemId, true)
            || !RecordSql::exec(
                QStringLiteral("UPDATE `stock_out` FORCE INDEX (`idx_stock_out_order_item`) SET `product` = ?, "
                               "`money` = (SELECT COALESCE(SUM(i.`money`), 0) FROM `stock_out_item` i FORCE INDEX "
                               "(`idx_stock_out_item_doc`) WHERE i.`stock_out_id` = `stock_out`.`id`) WHERE "
                               "`order_item_id` = ? AND `out_type` = ? AND `id` <> ?"),
                { line.at(1), orderItemId, processingType(), documentId }))
            return fail(error, databaseFailure());
    }
    if (!guard.commit())
        return fail(error, databaseFailure());
    return true;
}

QSet<int> rowsOutOfLine(int orderItemId, bool* failed)
{
    *failed = false;
    QSet<int> out;
    const QList<CutItem> rows = CutItem::ofOrderItem(orderItemId);
    if (rows.isEmpty()) {
        *failed = RecordSql::lastStatementFailed();
        return out;
    }
    struct Judged {
        double pieces = 0;
        bool wrong = false;
        bool unknown = false;
        bool held = false;
    };
    QHash<int, Judged> judged;
    QHash<int, CutItem> byId;
    for (const CutItem& row : rows)
        byId.insert(row.id, row);
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!RecordSql::run(q,
            QStringLiteral("SELECT s.`out_item_id`, s.`name`, s.`spec`, s.`color`, s.`cut_length`, s.`cut_count`, "
                           "s.`cut_total`, s.`inventory_type`, s.`quantity`, s.`unit`, s.`length`, s.`note`, "
                           "i.`length` FROM `out_item` o FORCE INDEX (`order_item_id`) JOIN `stock_out_item` s FORCE "
                           "INDEX (`idx_stock_out_item_out_item`) ON s.`out_item_id` = o.`id` LEFT JOIN `inventory` i "
                           "ON i.`id` = s.`inventory_id` AND COALESCE(s.`inventory_type`, 0) = 0 WHERE "
                           "o.`order_item_id` = ?"),
            { orderItemId })) {
        *failed = true;
        return out;
    }
    while (q.next()) {
        const CutItem& row = byId[q.value(0).toInt()];
        Judged& j = judged[row.id];
        j.held = true;
        if (q.value(5).isNull()) {
            j.unknown = true;
            continue;
        }
        const CutItem::Pieces cutFor { q.value(4).toDouble(), q.value(5).toInt(), q.value(6).toDouble(), true };
        const bool leftover = q.value(7).toInt() == StockOutItemModel::Leftover;
        if (materialKey(q.value(1).toString(), q.value(2).toString(), q.value(3).toString())
                != materialKey(row.itemName, row.spec, row.color)
            || !(cutFor == row.pieces()) || (leftover && AutoStockUtil::wholeBarsOnly(row.note)))
            j.wrong = true;
        // The pieces the line holds, in pieces of the row's length.
        const double piece = row.pieces().length * 0.001;
        const double quantity = q.value(8).toDouble();
        const QString unit = q.value(9).toString();
        const double barLength = q.value(10).toDouble();
        QList<double> rests;
        if (!(piece > 0)) {
            j.unknown = true;
        } else if (leftover) {
            j.pieces += quantity / piece;
        } else if (barLength > 0 && AutoStockUtil::readLeftoverReport(q.value(11).toString(), &rests)) {
            for (double rest : std::as_const(rests))
                j.pieces += std::round((barLength - rest) / piece);
        } else if (barLength > 0) {
            // Bars of a length not in stock say nothing of what they hold.
            j.unknown = true;
        } else if (unit == StockUnits::metre()) {
            j.pieces += quantity / piece;
        } else if (unit == StockUnits::bar() && q.value(12).toDouble() > 0) {
            j.pieces += quantity * q.value(12).toDouble() / piece;
        } else {
            j.unknown = true;
        }
    }
    for (auto it = judged.cbegin(); it != judged.cend(); ++it) {
        const Judged& j = it.value();
        if (j.wrong || (!j.unknown && std::abs(j.pieces - byId.value(it.key()).count) > 0.01))
            out.insert(it.key());
    }
    return out;
}

bool releaseOrderItem(int orderItemId, QString* error)
{
    TransactionGuard guard;
    if (!StockMove::releaseSelected(kLinesOfOrderItem, { orderItemId, processingType(), orderItemId })
        || !deleteDocumentsOf(orderItemId, false)
        || !RecordSql::exec(
            QStringLiteral("UPDATE `out_item` FORCE INDEX (`order_item_id`) SET `stock_flag` = -1 WHERE "
                           "`order_item_id` = ?"),
            { orderItemId })
        || !guard.commit())
        return fail(error, databaseFailure());
    return true;
}

bool deleteDocumentsOf(int orderItemId, bool emptyOnly)
{
    // Found through the line's key, deleted by their own: a delete through the line's key would lock the
    // gap where other documents are put, until the save has also taken the day's code.
    const QVariantList documents = RecordSql::values(
        QStringLiteral("SELECT `id` FROM `stock_out` FORCE INDEX (`idx_stock_out_order_item`) WHERE `order_item_id` = "
                       "? AND `out_type` = ?%1")
            .arg(emptyOnly ? QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM `stock_out_item` i FORCE INDEX "
                                            "(`idx_stock_out_item_doc`) WHERE i.`stock_out_id` = `stock_out`.`id`)")
                           : QString()),
        { orderItemId, processingType() });
    if (documents.isEmpty())
        return !RecordSql::lastStatementFailed();
    return RecordSql::exec(
        QStringLiteral("DELETE s FROM %1 d STRAIGHT_JOIN `stock_out` s FORCE INDEX (PRIMARY) ON s.`id` = d.`id`")
            .arg(RecordSql::idTable(int(documents.size()))),
        documents);
}

bool stockOutOrder(int orderId, const QString& handler, QString* error)
{
    if (!g_auto_inventory_stock_out || !g_auto_stock_by_meter)
        return true;
    TransactionGuard guard;
    const QList<int> lines = RecordSql::ids(
        QStringLiteral("SELECT `id` FROM `order_item` WHERE `order_id` = ? AND COALESCE(`back`, 0) = 0 ORDER BY `id`"),
        { orderId });
    // Each line's document is coded once every line's stock has moved: no code is held while a later
    // line waits for an item.
    struct Finish {
        int documentId;
        int orderItemId;
        QVariantList line;
    };
    QList<Finish> finishes;
    QList<QList<CutItem>> cutsOfLines;
    for (int orderItemId : lines) {
        QVariantList line;
        const int documentId = lockLine(orderItemId, &line) < 0 ? -1 : documentOf(orderItemId);
        if (documentId < 0)
            return fail(error, databaseFailure());
        finishes.append({ documentId, orderItemId, line });
        cutsOfLines << CutItem::ofOrderItem(orderItemId);
        if (cutsOfLines.last().isEmpty() && RecordSql::lastStatementFailed())
            return fail(error, databaseFailure());
    }
    // Every item the lines' rows move is locked first, in id order, as every stock road locks items: taken
    // row by row, two orders whose rows name the same items in another order deadlock.
    if (!lockItemsOf(cutsOfLines))
        return fail(error, databaseFailure());
    for (int at = 0; at < finishes.size(); ++at) {
        StockOutModel document(finishes.at(at).documentId);
        for (const CutItem& cut : std::as_const(cutsOfLines.at(at))) {
            const StockOutMaterial material { cut.itemName, cut.spec, cut.color, cut.total, cut.stockFlag };
            const int stockLine = document.addMaterial(material);
            if (stockLine < 0 && cut.stockFlag >= 0) {
                // The material is no longer in stock: what its earlier line took goes back.
                if (!StockMove::releaseLines(QStringLiteral("`id` = ?"), { cut.stockFlag }))
                    return fail(error, databaseFailure());
            }
            if (stockLine != cut.stockFlag
                && !RecordSql::exec(
                    QStringLiteral("UPDATE `out_item` SET `stock_flag` = ? WHERE `id` = ?"), { stockLine, cut.id }))
                return fail(error, databaseFailure());
        }
    }
    for (const Finish& f : std::as_const(finishes))
        if (!finishDocument(f.documentId, f.orderItemId, f.line, handler))
            return fail(error, databaseFailure());
    if (!guard.commit())
        return fail(error, databaseFailure());
    return true;
}

bool releaseOrder(int orderId, QString* error)
{
    TransactionGuard guard;
    const QString lines = QStringLiteral(
        "SELECT s.`id`, s.`inventory_type`, s.`inventory_id`, s.`quantity` FROM `stock_out` d JOIN `stock_out_item` s "
        "ON "
        "s.`stock_out_id` = d.`id` WHERE d.`order_id` = ? AND d.`out_type` = ? UNION SELECT s.`id`, "
        "s.`inventory_type`, s.`inventory_id`, s.`quantity` FROM `order_item` i JOIN `stock_out` d ON "
        "d.`order_item_id` = i.`id` "
        "JOIN `stock_out_item` s ON s.`stock_out_id` = d.`id` WHERE i.`order_id` = ? AND d.`out_type` = ? UNION "
        "SELECT s.`id`, s.`inventory_type`, s.`inventory_id`, s.`quantity` FROM `order_item` i JOIN `out_item` o ON "
        "o.`order_item_id` = i.`id` JOIN `stock_out_item` s ON s.`out_item_id` = o.`id` WHERE i.`order_id` = ?");
    if (!StockMove::releaseSelected(lines, { orderId, processingType(), orderId, processingType(), orderId }))
        return fail(error, databaseFailure());
    // The documents and rows by their keys, found first (the order is held): a change through a subquery
    // or an OR scans the table and locks every order's documents and rows.
    const QVariantList documents
        = RecordSql::values(QStringLiteral("SELECT `id` FROM `stock_out` WHERE %1").arg(kDocumentsOfOrder),
            { orderId, orderId, processingType() });
    if (RecordSql::lastStatementFailed())
        return fail(error, databaseFailure());
    const QVariantList orderLines
        = RecordSql::values(QStringLiteral("SELECT `id` FROM `order_item` WHERE `order_id` = ?"), { orderId });
    if (RecordSql::lastStatementFailed())
        return fail(error, databaseFailure());
    if (!documents.isEmpty()
        && !RecordSql::exec(
            QStringLiteral("DELETE s FROM %1 d STRAIGHT_JOIN `stock_out` s FORCE INDEX (PRIMARY) ON s.`id` = d.`id`")
                .arg(RecordSql::idTable(int(documents.size()))),
            documents))
        return fail(error, databaseFailure());
    if (!orderLines.isEmpty()
        && !RecordSql::exec(
            QStringLiteral("UPDATE `out_item` FORCE INDEX (`order_item_id`) SET `stock_flag` = -1 WHERE "
                           "`order_item_id` IN (%1)")
                .arg(RecordSql::marks(int(orderLines.size()))),
            orderLines))
        return fail(error, databaseFailure());
    if (!guard.commit())
        return fail(error, databaseFailure());
    return true;
}
}
