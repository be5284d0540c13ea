/*
 * Works on the `step_item` table in three roles: a paged and coloured list, a single step whose
 * columns are mirrored in members, and static operations on steps by id. An order keeps the share
 * of its finished steps, so finishing, removing and adding from the form end in a recount through
 * setOrderProgress. These paths run in a RetryingTransaction and lock the order row before the
 * step rows; another sequence could make two workstations deadlock. createSteps builds the steps
 * of an order line in bulk from the step definitions.
 */
#include "stepitemmodel.h"

#include "globalparam.h"
#include "listpages.h"
#include "makelogmodel.h"
#include "orderitemlabelmodel.h"
#include "ordermodel.h"
#include "recordsql.h"
#include "retryingtransaction.h"
#include "stepdefinemodel.h"
#include "transactionguard.h"
#include "xsqltabelmodel.h"

#include <QColor>
#include <QCoreApplication>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <functional>

namespace {
// The first row (by id) of table meeting condition for each name, with one statement: a part per name
// joined by UNION ALL, the database matching the names as a lookup of each would. The condition's first
// placeholder is the name, extra fill the others. Each row comes to take with its name's position.
bool firstOfEachName(const QStringList& names, const QString& columns, const QString& table, const QString& condition,
    const QVariantList& extra, const std::function<void(int, const QSqlQuery&)>& take)
{
    // For the names A and B this sends two parts, the first selecting 0 as `step` and the second
    // 1. A name without a matching row adds nothing to the result, so take is not called for it
    // and the caller's entry stays as it was. The names must not be empty, as there would be no
    // statement to run.
    QStringList parts;
    QVariantList values;
    for (int i = 0; i < names.size(); ++i) {
        // The brackets keep ORDER BY and LIMIT with their own part instead of the whole union. The
        // number fills %1 first; the three texts then go in together, so a percent sign in one of
        // them is not taken for a placeholder.
        parts << QStringLiteral("(SELECT %1 AS `step`, %2 FROM `%3` WHERE %4 ORDER BY `id` LIMIT 1)")
                     .arg(i)
                     .arg(columns, table, condition);
        values << names.at(i) << extra;
    }
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!RecordSql::execBound(q, parts.join(QStringLiteral(" UNION ALL ")), values)) {
        qWarning("steps not read: %s", qPrintable(q.lastError().text()));
        // Callers have to stop here: taken as "no such step", a failed read would make createSteps
        // insert steps that already exist.
        return false;
    }
    while (q.next())
        take(q.value(0).toInt(), q);
    return true;
}

// A step counts as finished once its flag is above 0: the initial -1 and an un-finished 0 alike are not.
bool finishedFlag(const QVariant& flag)
{
    return flag.toInt() > 0;
}

// These words are themselves stored in the status column, and data and isAssigned compare with
// them, so rows stored under an old word would no longer count as assigned if it changed.
const QString Unassigned = QStringLiteral("未分配");
const QString Assigned = QStringLiteral("已分配");

// columnValues follows this order, and createSteps relies on it three times: in the marks of its
// INSERT, in the values bound to them and in the positions of the stored row. A column added here
// has to be added in each of these places.
const QString Columns = QStringLiteral("`order_item_id`, `name`, `worker`, `start_time`, `end_time`, `quantity`, "
                                       "`unit`, `price`, `money`, `measure`, `order_code`, `customer`, `item_name`, "
                                       "`item_code`, `size`, `color`, `note`, `status`, `finish_flag`");
}

StepItemModel::StepItemModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
    , status(Unassigned)
    , pages(new ListPages(this))
{
    setTable(QStringLiteral("step_item"));
    const struct {
        const char* column;
        const char* caption;
    } captions[] = { { "name", "加工环节" }, { "worker", "作业员" }, { "start_time", "登记时间" },
        { "end_time", "完成时间" }, { "quantity", "数量" }, { "unit", "单位" }, { "price", "单价(元)" },
        { "money", "金额(元)" }, { "measure", "计量方法" }, { "order_code", "订单号" }, { "customer", "客户" },
        { "item_name", "产品" }, { "item_code", "款式" }, { "note", "备注" }, { "size", "尺寸" }, { "color", "颜色" },
        { "status", "状态" } };
    // The columns are looked up by name, which works only once setTable has read the table's
    // structure.
    for (const auto& c : captions)
        setHeaderData(fieldIndex(QLatin1String(c.column)), Qt::Horizontal,
            QCoreApplication::translate("StepItemModel", c.caption));
    // The list's own submit would send typed cells past the door every change leaves by.
    setEditStrategy(QSqlTableModel::OnManualSubmit);
}

StepItemModel::StepItemModel(int id)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
    , status(Unassigned)
{
    // A negative id gives a new blank step; ids from 0 up are loaded.
    if (id >= 0)
        load(id);
}

StepItemModel::StepItemModel(int orderItemId, const QString& name)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
    , order_item_id(orderItemId)
    , name(name)
    , status(Unassigned)
{
    if (!loadRecordWhere(QStringLiteral("`name` = ? AND `order_item_id` = ? ORDER BY `id`"), { name, orderItemId }))
        return;
    // The database decides which names match, so the row found may spell the name differently; the
    // member keeps the spelling that was asked for.
    this->name = name;
}

QString StepItemModel::recordTable() const
{
    return QStringLiteral("step_item");
}

QString StepItemModel::columnCaption(const QString& column) const
{
    // A set of captions separate from the list's headers: start_time and item_name read
    // differently in the two. A column that is not in it is named by its own column name.
    static const QHash<QString, const char*> captions { { QStringLiteral("name"), "加工环节" },
        { QStringLiteral("worker"), "作业员" }, { QStringLiteral("start_time"), "开始时间" },
        { QStringLiteral("end_time"), "完成时间" }, { QStringLiteral("quantity"), "数量" },
        { QStringLiteral("unit"), "单位" }, { QStringLiteral("price"), "单价(元)" },
        { QStringLiteral("money"), "金额(元)" }, { QStringLiteral("measure"), "计量方法" },
        { QStringLiteral("order_code"), "订单号" }, { QStringLiteral("customer"), "客户" },
        { QStringLiteral("item_name"), "产品名" }, { QStringLiteral("item_code"), "款式" },
        { QStringLiteral("size"), "尺寸" }, { QStringLiteral("color"), "颜色" }, { QStringLiteral("note"), "备注" },
        { QStringLiteral("status"), "状态" }, { QStringLiteral("finish_flag"), "完成标志" } };
    const char* caption = captions.value(column);
    return caption ? QCoreApplication::translate("StepItemModel", caption) : column;
}

void StepItemModel::describeColumns(RecordColumns& c)
{
    // Ties each column to its member in the same order as Columns, in which createSteps hands a
    // stored row to takeRow.
    c("order_item_id", order_item_id)("name", name)("worker", worker)("start_time", start_time)("end_time", end_time)(
        "quantity", quantity)("unit", unit)("price", price)("money", money)("measure", measure)(
        "order_code", order_code)("customer", customer)("item_name", item_name)("item_code", item_code)("size", size)(
        "color", color)("note", note)("status", status)("finish_flag", finish_flag);
}

QVariant StepItemModel::data(const QModelIndex& index, int role) const
{
    // Other roles go to the base class, so an editor gets the stored status and not the "finished"
    // text shown in its place.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::BackgroundRole))
        return QSqlTableModel::data(index, role);
    // Reads the row's other cells through the base class, so the stored values are tested and this
    // override is not entered again.
    const auto value = [&](int column) { return QSqlTableModel::data(this->index(index.row(), column)); };
    if (role == Qt::DisplayRole) {
        // The stored status says whether the step was assigned; once it has an end time the list says it is
        // done, so a step finished a moment ago does not read as still waiting.
        if (index.column() == 18 && value(5).toDateTime().isValid())
            return QCoreApplication::translate("StepItemModel", "已完成");
        return QSqlTableModel::data(index, role);
    }
    // The finished colour is tested first and so wins over the assigned one. Start 08:00 and end
    // 17:00 gives green, as does an end time without a start. An assigned step without an end time
    // is yellow, and an unassigned one without an end time has no colour of its own.
    const QDateTime start = value(4).toDateTime();
    const QDateTime end = value(5).toDateTime();
    // An unset time counts as earlier than every set one.
    if (end.isValid() && (!start.isValid() || start < end))
        return QColor(210, 230, 210);
    if (value(18).toString() == Assigned)
        return QColor(220, 240, 80);
    return QVariant();
}

QString StepItemModel::orderByClause() const
{
    // Replaces the base class's clause, so a sort column set on the model does not change the
    // order of the list.
    return QStringLiteral("ORDER BY `id` ASC");
}

bool StepItemModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const bool taken = QSqlTableModel::setData(index, value, role);
    // Stays set once a cell has been taken, even if a later one is refused, until select drops the
    // edits.
    typed = typed || taken;
    return taken;
}

bool StepItemModel::select()
{
    // Typed cells sit in the base class's cache, which its own select clears. While droppingTyped
    // is set, selectStatement asks for no rows, so the clearing does not read the whole table. The
    // flag has to be down again before the real select below, or the list would come up empty.
    if (typed) {
        typed = false;
        droppingTyped = true;
        QSqlTableModel::select();
        droppingTyped = false;
    }
    return ListPages::select(this, selectStatement());
}

void StepItemModel::fetchMore(const QModelIndex& parent)
{
    // The base class fetches only when ListPages reports that it did not handle the request.
    if (!ListPages::fetchMoreElsewhere(this, parent))
        QSqlTableModel::fetchMore(parent);
}

void StepItemModel::setNarrowFilter(bool narrow)
{
    narrowFilter = narrow;
}

QString StepItemModel::selectStatement() const
{
    // Names the same columns as the full statement, so the model keeps its shape while it holds no
    // rows.
    if (droppingTyped)
        return database().driver()->sqlStatement(QSqlDriver::SelectStatement, tableName(), record(), false)
            + QStringLiteral(" WHERE 0 = 1");
    const QString statement = QSqlTableModel::selectStatement();
    if (!narrowFilter || filter().isEmpty())
        return statement;
    // The table name is escaped by the driver as in the base class's statement, so that the text
    // can be found in it.
    const QString from
        = QStringLiteral(" FROM ") + database().driver()->escapeIdentifier(tableName(), QSqlDriver::TableName);
    const int at = int(statement.indexOf(from));
    // Without the expected text the statement goes out without the hint, which changes its speed
    // but not its rows.
    if (at < 0)
        return statement;
    // To deliver rows ordered by id, MySQL may walk the primary key and test the filter on each
    // row, which is slow when few rows match. The hint bars that use of the key, so the server can
    // find the few rows through the filter's index and sort them. It has to stand directly after
    // the table name.
    return statement.left(at + from.size()) + QStringLiteral(" IGNORE INDEX FOR ORDER BY (PRIMARY)")
        + statement.mid(at + from.size());
}

void StepItemModel::load(int id)
{
    this->id = id;
    loadRecord(id);
}

bool StepItemModel::takeOrderItemTexts(int orderItemId)
{
    QVariantList row;
    // The LEFT JOIN keeps a line whose order row is gone; order code and customer are then empty.
    // The members are written only after the row was read, so false leaves the record as it was.
    if (!RecordSql::loadRow(QStringLiteral("SELECT o.`code`, o.`customer`, i.`name`, i.`code`, i.`spec`, i.`color` "
                                           "FROM `order_item` i LEFT JOIN `order` o ON o.`id` = i.`order_id` "
                                           "WHERE i.`id` = ?"),
            { orderItemId }, &row))
        return false;
    order_item_id = orderItemId;
    order_code = row.at(0).toString();
    customer = row.at(1).toString();
    item_name = row.at(2).toString();
    item_code = row.at(3).toString();
    size = row.at(4).toString();
    color = row.at(5).toString();
    return true;
}

QVariantList StepItemModel::columnValues() const
{
    // Bound by position in createSteps: two values swapped here would land in each other's
    // columns, often without an error.
    return { order_item_id, name, worker, RecordSql::dateTime(start_time), RecordSql::dateTime(end_time), quantity,
        unit, price, money, measure, order_code, customer, item_name, item_code, size, color, note, status,
        finish_flag };
}

bool StepItemModel::save()
{
    // Stores this record alone. The order's lock and its share of finished steps are the business
    // of the caller, as in saveFromForm.
    return saveRecord();
}

namespace {
// The order of that order line, locked; false when the line is gone or the lock was given up.
bool lockOrderOfLine(int orderItemId)
{
    // The order row alone: a lock on the order line too would meet recomputes of the order's money,
    // which read its lines after locking the order.
    const QVariant orderId
        = RecordSql::value(QStringLiteral("SELECT `order_id` FROM `order_item` WHERE `id` = ?"), { orderItemId });
    // The order's id is read without a lock; only the order row itself is locked. The lock lasts
    // until the transaction ends, so a call outside of one would protect nothing.
    return orderId.isValid()
        && RecordSql::value(QStringLiteral("SELECT `id` FROM `order` WHERE `id` = ? FOR UPDATE"), { orderId })
               .isValid();
}

// The order of the step locked first, then the step; its order line in orderItemId. False when the step
// is gone or a lock was given up.
bool lockStepAndOrder(int id, int* orderItemId)
{
    // Read without a lock, only to learn which order to lock first.
    const QVariant line
        = RecordSql::value(QStringLiteral("SELECT `order_item_id` FROM `step_item` WHERE `id` = ?"), { id });
    if (!line.isValid())
        return false;
    // A step whose line is gone has no progress to keep; it is locked alone.
    lockOrderOfLine(line.toInt());
    // lockOrderOfLine gives false both for a line that is gone and for a failed statement; only
    // the second ends the work here.
    if (RecordSql::lastStatementFailed())
        return false;
    // Read again under the lock, because the step may have been changed or deleted while the
    // order's lock was awaited.
    const QVariant locked
        = RecordSql::value(QStringLiteral("SELECT `order_item_id` FROM `step_item` WHERE `id` = ? FOR UPDATE"), { id });
    if (!locked.isValid())
        return false;
    *orderItemId = locked.toInt();
    return true;
}
}

bool StepItemModel::lockItsOrder()
{
    // An order line that no longer exists leaves nothing to lock, and the step is still saved.
    // Only a failed statement, such as a lock wait that ran out, stops the save and leaves its
    // reason for the form to show.
    if (lockOrderOfLine(order_item_id) || !RecordSql::lastStatementFailed())
        return true;
    setSaveError(whyNoRow());
    return false;
}

bool StepItemModel::remove()
{
    return remove(id);
}

void StepItemModel::setAssigned(bool assigned)
{
    status = assigned ? Assigned : Unassigned;
}

bool StepItemModel::isAssigned() const
{
    return status == Assigned;
}

bool StepItemModel::isSingleGlassArea() const
{
    // The measure is kept as text and compared with the word from StepDefineModel's translations,
    // so a translation under this class's own context could miss it.
    return measure == QCoreApplication::translate("StepDefineModel", "按单层玻璃面积");
}

bool StepItemModel::remove(int id)
{
    // A single id takes the path of the list and so gets the same locks and the same recount.
    return remove(QList<int> { id });
}

QList<int> StepItemModel::getIdsByOrderItemId(int orderItemId)
{
    // Ordered by id like getNamesByOrderItemId, so entries at the same position belong to the same
    // step while the steps are unchanged.
    return RecordSql::ids(
        QStringLiteral("SELECT `id` FROM `step_item` WHERE `order_item_id` = ? ORDER BY `id`"), { orderItemId });
}

QStringList StepItemModel::getNamesByOrderItemId(int orderItemId)
{
    return RecordSql::column(
        QStringLiteral("SELECT `name` FROM `step_item` WHERE `order_item_id` = ? ORDER BY `id`"), { orderItemId });
}

bool StepItemModel::hasStepNamed(int orderItemId, const QString& name)
{
    QVariantList row;
    return RecordSql::loadRow(
               QStringLiteral("SELECT `id` FROM `step_item` WHERE `order_item_id` = ? AND `name` = ? LIMIT 1"),
               { orderItemId, name }, &row)
        && row.at(0).toInt() > 0;
}

bool StepItemModel::hasSteps(int orderItemId)
{
    QVariantList row;
    return RecordSql::loadRow(
               QStringLiteral("SELECT `id` FROM `step_item` WHERE `order_item_id` = ? LIMIT 1"), { orderItemId }, &row)
        && row.at(0).toInt() > 0;
}

bool StepItemModel::isFinished(int id)
{
    QVariantList row;
    // A step that no longer exists counts as not finished.
    return RecordSql::loadRow(QStringLiteral("SELECT `finish_flag` FROM `step_item` WHERE `id` = ?"), { id }, &row)
        && finishedFlag(row.at(0));
}

bool StepItemModel::removeByOrderItemId(int orderItemId)
{
    // Deletes without locking the order or recounting its progress, so a caller that keeps the
    // order has to see to both.
    return RecordSql::exec(QStringLiteral("DELETE FROM `step_item` WHERE `order_item_id` = ?"), { orderItemId });
}

bool StepItemModel::setFinished(int id, bool finished, const QDateTime& at)
{
    // Fixed before the transaction starts, so that a repeated attempt writes the same time as the
    // first.
    const QDateTime end = at.isValid() ? at : QDateTime::currentDateTime();
    return RetryingTransaction::run([&] {
        int orderItemId = -1;
        return lockStepAndOrder(id, &orderItemId) && applyFinish(id, finished, end);
    });
}

bool StepItemModel::applyFinish(int id, bool finished, const QDateTime& at)
{
    // Locked here as well, because saveFromForm arrives without having gone through
    // lockStepAndOrder; a row this transaction has already locked is simply read again. The order
    // has to be locked before this call.
    const QVariant line
        = RecordSql::value(QStringLiteral("SELECT `order_item_id` FROM `step_item` WHERE `id` = ? FOR UPDATE"), { id });
    if (!line.isValid())
        return false;
    // Finishing writes the time and 1, un-finishing an empty time and -1, and the production log
    // follows. The recount comes last because it reads the flag just written; if one part fails,
    // the caller's transaction undoes the others.
    return RecordSql::exec(QStringLiteral("UPDATE `step_item` SET `end_time` = ?, `finish_flag` = ? WHERE `id` = ?"),
               { RecordSql::dateTime(finished ? at : QDateTime()), finished ? 1 : -1, id })
        && MakeLogModel::setFinishDate(id, finished ? at.date() : QDate()) && updateOrderProcessStatus(line.toInt());
}

bool StepItemModel::remove(const QList<int>& ids)
{
    // The ids 7, 3, 7 become 3, 7. A repeated id would find its row already deleted and undo the
    // whole removal, and the rising order makes two removals lock shared steps in the same
    // sequence.
    QList<int> sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    return RetryingTransaction::run([&] {
        // The orders first, in id order, then the steps: as finishing does.
        const QVariantList values = RecordSql::distinctIds(sorted);
        // A step whose line or order is gone drops out of the joins but is still deleted below; it
        // just has no order to lock.
        const QList<int> orders = RecordSql::ids(
            QStringLiteral(
                "SELECT DISTINCT o.`id` FROM `step_item` s JOIN `order_item` i ON i.`id` = s.`order_item_id` "
                "JOIN `order` o ON o.`id` = i.`order_id` WHERE s.`id` IN (%1) ORDER BY o.`id`")
                .arg(RecordSql::marks(int(values.size()))),
            values);
        // An empty list can mean "no orders" or "not read", so the failure is asked for
        // separately.
        if (RecordSql::lastStatementFailed())
            return false;
        // Skipped without orders, since an empty IN list is not valid SQL.
        if (!orders.isEmpty()
            && !RecordSql::exec(QStringLiteral("SELECT `id` FROM `order` WHERE `id` IN (%1) ORDER BY `id` FOR UPDATE")
                                    .arg(RecordSql::marks(int(orders.size()))),
                RecordSql::distinctIds(orders)))
            return false;
        QList<int> lines;
        for (const int id : std::as_const(sorted)) {
            // The line has to be read before the DELETE, as nothing tells it afterwards. A step
            // another user has already removed ends the whole removal, so either the full
            // selection goes or nothing does.
            const QVariant line = RecordSql::value(
                QStringLiteral("SELECT `order_item_id` FROM `step_item` WHERE `id` = ? FOR UPDATE"), { id });
            if (!line.isValid())
                return false;
            if (!lines.contains(line.toInt()))
                lines << line.toInt();
            if (RecordSql::affected(QStringLiteral("DELETE FROM `step_item` WHERE `id` = ?"), { id }) != 1)
                return false;
        }
        // Recounted after the last DELETE, so the removed steps no longer count. If an order had 2
        // of 4 steps finished and loses an unfinished one, its share goes from 0.5 to 0.66.
        for (const int line : std::as_const(lines))
            if (!updateOrderProcessStatus(line))
                return false;
        return true;
    });
}

bool StepItemModel::setStartTime(int id, const QDateTime& time)
{
    // An UPDATE that meets no row still succeeds, so the locking read comes first and gives false
    // for a step that is gone. The order is not locked, because the start time has no part in its
    // progress.
    return RetryingTransaction::run([&] {
        return RecordSql::value(QStringLiteral("SELECT `id` FROM `step_item` WHERE `id` = ? FOR UPDATE"), { id })
                   .isValid()
            && RecordSql::exec(QStringLiteral("UPDATE `step_item` SET `start_time` = ? WHERE `id` = ?"),
                { RecordSql::dateTime(time), id });
    });
}

bool StepItemModel::setWorker(int id, const QString& worker)
{
    // The production log keeps the worker too; one transaction changes both or neither.
    return RetryingTransaction::run([&] {
        return RecordSql::value(QStringLiteral("SELECT `id` FROM `step_item` WHERE `id` = ? FOR UPDATE"), { id })
                   .isValid()
            && RecordSql::exec(QStringLiteral("UPDATE `step_item` SET `worker` = ? WHERE `id` = ?"), { worker, id })
            && MakeLogModel::setWorker(worker, id);
    });
}

namespace {
void timeRange(const char* column, QDateTime& first, QDateTime& last)
{
    QVariantList row;
    // When the read fails, both times keep what the caller put in. An empty table still gives one
    // row, of NULLs, which become invalid times.
    if (!RecordSql::loadRow(StepItemModel::timeRangeStatement(qstrcmp(column, "start_time") == 0), {}, &row))
        return;
    first = row.at(0).toDateTime();
    last = row.at(1).toDateTime();
}
}

bool StepItemModel::getSums(const QString& filter, double* quantity, double* money)
{
    *quantity = 0;
    *money = 0;
    // Both sums were set to 0 above, so a failed read leaves zeros instead of older figures.
    QVariantList row;
    if (!RecordSql::loadRow(sumsStatement(filter), {}, &row))
        return false;
    *quantity = row.at(0).toDouble();
    *money = row.at(1).toDouble();
    return true;
}

QString StepItemModel::sumsStatement(const QString& filter)
{
    // The filter goes into the statement as it stands, so it has to be a complete SQL condition
    // with its values already quoted. A blank one sums the whole table.
    const QString where = filter.trimmed().isEmpty() ? QString() : QStringLiteral(" WHERE ") + filter;
    // SUM over no rows is NULL; COALESCE turns that into 0.
    return QStringLiteral("SELECT COALESCE(SUM(`quantity`), 0), COALESCE(SUM(`money`), 0) FROM `step_item`") + where;
}

QString StepItemModel::timeRangeStatement(bool byStart)
{
    return QStringLiteral("SELECT MIN(`%1`), MAX(`%1`) FROM `step_item`")
        .arg(byStart ? QStringLiteral("start_time") : QStringLiteral("end_time"));
}

void StepItemModel::getStartTimeRange(QDateTime& first, QDateTime& last)
{
    timeRange("start_time", first, last);
}

void StepItemModel::getEndTimeRange(QDateTime& first, QDateTime& last)
{
    timeRange("end_time", first, last);
}

QString StepItemModel::startDayFilter(const QDate& day)
{
    const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    // For 2024-03-05 the range runs from 2024-03-05 00:00:00 up to but not including 2024-03-06
    // 00:00:00, so midnight belongs to one day only. The column is compared bare, without a date
    // function around it, so that an index on it can be used.
    return QStringLiteral("`start_time` >= '%1' AND `start_time` < '%2'")
        .arg(day.startOfDay().toString(format), day.addDays(1).startOfDay().toString(format));
}

QString StepItemModel::getStepTableHtml(const QList<int>& orderIds)
{
    auto tr = [](const char* text) { return QCoreApplication::translate("StepItemModel", text); };
    // The heading has two rows: order code, customer, item name and item code span both, while
    // each step name spans its three cells for date, quantity and signature.
    const QStringList steps = StepDefineModel::getNames();
    const OrderItemLabelModel labels(OrderItemLabelModel::firstId());
    const QString nameLabel = labels.name;
    const QString codeLabel = labels.code;

    QString html = QStringLiteral("<table border=\"1\"> \n");
    html += QStringLiteral("<tr><th rowspan=\"2\" scope=\"col\">") + tr("订单号").toHtmlEscaped();
    html += QStringLiteral("</th> <th rowspan=\"2\" scope=\"col\">") + tr("客户").toHtmlEscaped();
    html += QStringLiteral("</th> <th rowspan=\"2\" scope=\"col\">") + nameLabel.toHtmlEscaped();
    html += QStringLiteral("</th><th rowspan=\"2\" scope=\"col\">") + codeLabel.toHtmlEscaped()
        + QStringLiteral("</th>");
    for (const QString& step : steps)
        html += QStringLiteral("<th colspan=\"3\" scope=\"col\">") + step.toHtmlEscaped() + QStringLiteral("</th>");
    html += QStringLiteral("</tr>");
    html += QStringLiteral("<tr> \n");
    for (int i = 0; i < steps.size(); ++i)
        html += tr("<td>日期</td> \n") + tr("<td>数量</td>\n") + tr("<td>签名</td>\n");
    html += QStringLiteral("</tr>\n");
    // The cells to be filled in by hand are the same in each row, so they are built once; 5 steps
    // give 15 cells.
    QString blankCells;
    for (int i = 0; i < steps.size(); ++i)
        blankCells += QStringLiteral("<td></td> \n<td></td>\n<td></td>\n");

    // An empty IN list is not valid SQL; without orders the table is just its heading.
    if (!orderIds.isEmpty()) {
        // Every line of the orders at once, handed out below in the order the ids were given.
        QStringList marks;
        QVariantList ids;
        for (const int id : orderIds) {
            marks << QStringLiteral("?");
            ids << id;
        }
        // The statement returns the lines sorted by order id, but the table follows the ids as
        // given: for 9, 4 the lines of order 9 come first. Grouping by order allows that without a
        // query for each.
        QHash<int, QList<QStringList>> linesOf;
        QSqlQuery q;
        q.setForwardOnly(true);
        if (RecordSql::run(q,
                QStringLiteral("SELECT i.`order_id`, o.`code`, o.`customer`, i.`name`, i.`code`, i.`id` FROM "
                               "`order_item` i "
                               "LEFT JOIN `order` o ON o.`id` = i.`order_id` WHERE i.`order_id` IN (%1) "
                               "ORDER BY i.`order_id`, i.`id`")
                    .arg(marks.join(QStringLiteral(", "))),
                ids)) {
            while (q.next())
                linesOf[q.value(0).toInt()].append({ q.value(1).toString(), q.value(2).toString(),
                    q.value(3).toString(), q.value(4).toString(), q.value(5).toString() });
        }
        const QString cell = QStringLiteral("<td>%1</td>\n");
        for (const int orderId : orderIds) {
            // An order without lines gives an empty list and so no row.
            const QList<QStringList> lines = linesOf.value(orderId);
            for (int i = 0; i < lines.size(); ++i) {
                const QStringList& line = lines.at(i);
                // The row names its line, so that a print of some pages can tell the lines it carried.
                html += QStringLiteral("<tr %1=\"%2\">\n").arg(QLatin1String(OrderModel::lineAttribute), line.at(4));
                // Order code and customer stand only in the order's first line; later lines get
                // empty cells so that the columns stay aligned.
                html += cell.arg(i == 0 ? line.at(0).toHtmlEscaped() : QString());
                html += cell.arg(i == 0 ? line.at(1).toHtmlEscaped() : QString());
                html += cell.arg(line.at(2).toHtmlEscaped());
                html += cell.arg(line.at(3).toHtmlEscaped());
                html += blankCells;
                html += QStringLiteral("</tr>\n");
            }
        }
    }
    html += QStringLiteral("</table> \n");
    return html;
}

bool StepItemModel::createSteps(const StepSource& item, QStringList names)
{
    // The definition of every name: by default every defined step, names and definitions read together.
    struct Definition {
        QString measure;
        QString unit;
        double price = 0;
        QString defaultWorker;
    };
    const auto definitionOf = [](const QSqlQuery& q) {
        return Definition { q.value(1).toString(), q.value(2).toString(), q.value(3).toDouble(),
            q.value(4).toString() };
    };
    // Runs parallel to names: both use the same position for a step, so neither may be filled or
    // reordered alone.
    QList<Definition> definitions;
    if (names.isEmpty()) {
        // Each name gets the first definition of its name as the server matches names, as a lookup by
        // name would give it.
        QSqlQuery q;
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT d.`step_name`, f.`measure`, f.`unit`, f.`price`, f.`default_worker` FROM "
                                   "`step_define` d LEFT JOIN `step_define` f ON f.`id` = (SELECT MIN(g.`id`) FROM "
                                   "`step_define` g WHERE g.`step_name` = d.`step_name`) ORDER BY d.`id`"))) {
            qWarning("steps not read: %s", qPrintable(q.lastError().text()));
            return false;
        }
        while (q.next()) {
            const QString name = q.value(0).toString();
            // Definitions sharing a name were all given the same first definition, so the repeats
            // can be skipped.
            if (names.contains(name))
                continue;
            names << name;
            definitions << definitionOf(q);
        }
        // Without a single definition there is nothing to create, which counts as success.
        if (names.isEmpty())
            return true;
    } else {
        // The stored steps are read before new ones go in, so a repeated name would be found new
        // twice and inserted twice.
        names.removeDuplicates();
        // Starts with blank definitions. A name without one keeps the blank: price 0, and an empty
        // measure that ends in the default case below unless the list has such an entry.
        definitions.resize(names.size());
        if (!firstOfEachName(names, QStringLiteral("`measure`, `unit`, `price`, `default_worker`"),
                QStringLiteral("step_define"), QStringLiteral("`step_name` = ?"), {},
                [&](int at, const QSqlQuery& q) { definitions[at] = definitionOf(q); }))
            return false;
    }
    const QStringList measures = StepDefineModel::getMeasures();
    const QDateTime now = QDateTime::currentDateTime();
    // Returning before the commit below leaves this transaction uncommitted, so the steps of the
    // line are stored together or not at all.
    TransactionGuard guard;
    QList<QVariantList> stored(names.size());
    if (!firstOfEachName(names, QStringLiteral("`id`, %1").arg(Columns), QStringLiteral("step_item"),
            QStringLiteral("`name` = ? AND `order_item_id` = ?"), { item.orderItemId },
            [&](int at, const QSqlQuery& q) {
                // Column 0 is the name's position and is skipped; 1 is the id and 2 to 20 are the
                // 19 of Columns, so the limit grows with that list.
                for (int c = 1; c <= 20; ++c)
                    stored[at] << q.value(c);
            }))
        return false;
    QStringList newRows;
    QVariantList newValues;
    for (int at = 0; at < names.size(); ++at) {
        const QString& stepName = names.at(at);
        const Definition& def = definitions.at(at);
        StepItemModel step(-1);
        // No values mean that the line has no step of this name yet; the record then keeps the id
        // -1 and counts as new.
        if (!stored.at(at).isEmpty())
            step.takeRow(stored.at(at).at(0).toInt(), stored.at(at).mid(1));
        const bool isNew = step.id < 0;
        step.order_item_id = item.orderItemId;
        step.name = stepName;
        // Given once, at creation. An existing step keeps its worker and times and its finish
        // flag, while the texts, price and amounts below are brought up to date.
        if (isNew) {
            step.worker = def.defaultWorker;
            step.start_time = now;
        }
        step.size = item.spec;
        step.item_code = item.code;
        // The position in the fixed list picks the case, so the cases depend on the order of
        // getMeasures. A text not in the list gives -1 and reaches the default, which leaves the
        // quantity alone and marks the step with a note.
        const int measure = measures.indexOf(def.measure);
        switch (measure) {
        case 0: // door leaves
            step.quantity = item.leaves;
            break;
        case 1: // door suits
            step.quantity = item.suits;
            break;
        case 2: // door hole area: what the line was priced by
            step.quantity = item.quantity;
            break;
        case 3: // single glass panes
        case 4: // double glass panes: two panes make one
        case 5: // single glass area
        case 6: // double glass area
            // Panes and areas are given as single glass, so the double measures take half: 4 panes
            // count as 2, an area of 3.0 as 1.5.
            step.quantity = measure == 3 ? item.glassPanes
                : measure == 4           ? item.glassPanes / 2
                : measure == 5           ? item.glassArea
                                         : item.glassArea * 0.5;
            // Replaces the spec and code set above the switch with the lists of the glass; the
            // board case does the same with its own lists.
            step.size = item.glassSizeList;
            step.item_code = item.glassList;
            break;
        case 7: // board area
            step.quantity = item.boardArea;
            step.size = item.boardSizeList;
            step.item_code = item.boardList;
            break;
        default:
            step.note = QCoreApplication::translate("StepItemModel", "计件有误");
            break;
        }
        step.price = def.price;
        // Computed only after the switch has settled the quantity. 3 pieces at 12.5 give 37.5,
        // which also replaces the money of an existing step.
        step.money = roundByPrecision(step.price * step.quantity, MoneyPrecision);
        step.measure = def.measure;
        step.customer = item.customer;
        step.order_code = item.orderCode;
        step.item_name = item.name;
        step.color = item.color;
        step.unit = def.unit;
        if (isNew) {
            // A new step has no production log yet: the new steps go in together.
            newRows << QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            // Appends the step's 19 single values, one for each mark of the row added above.
            newValues << step.columnValues();
        } else if (!step.save() || !MakeLogModel::syncFromStepItem(step)) {
            return false;
        }
    }
    // Only added rows change how many steps the order has, so a run that just updated steps skips
    // the recount. One step added to 3 finished ones lowers the share to 3 of 4, 0.75. When the
    // caller gave the order's id, it need not be looked up through the line.
    if (!newRows.isEmpty()
        && (!RecordSql::exec(QStringLiteral("INSERT INTO `step_item` (%1) VALUES %2")
                                 .arg(Columns, newRows.join(QStringLiteral(", "))),
                newValues)
            // New unfinished steps lower the share of finished ones. An order being entered (an id below
            // -1) has no row of its own yet to keep the share in.
            || !(item.orderId ? *item.orderId < 0 || updateProgressOfOrder(*item.orderId)
                              : updateOrderProcessStatus(item.orderItemId))))
        return false;
    return guard.commit();
}

// Steps carry their own copies of order code and customer, so a change to the order row alone
// reaches them only through this.
bool StepItemModel::updateOrderInfo(int orderId)
{
    // From the order to its lines to their steps, each by its key and in that order: read from the steps'
    // side, a small table is scanned and the steps of every order locked.
    return RecordSql::exec(
        QStringLiteral("UPDATE `order` o JOIN `order_item` i FORCE INDEX (`order_id`) ON i.`order_id` = "
                       "o.`id` STRAIGHT_JOIN `step_item` s FORCE INDEX (`order_item_name`) ON "
                       "s.`order_item_id` = i.`id` "
                       "SET s.`order_code` = o.`code`, s.`customer` = o.`customer` "
                       "WHERE o.`id` = ?"),
        { orderId });
}

namespace {
// The share of the order's finished steps, written with the order's own setter. The steps are read
// through the order's lines by their keys, lines first (a scan would lock the steps of every order), and
// held until the transaction ends, so a step finished on another workstation meanwhile waits for this
// one instead of being counted from an older state. An order without steps is left as it is.
bool setOrderProgress(const QVariant& order)
{
    QSqlQuery q;
    q.setForwardOnly(true);
    // A locking read sees the latest committed flags and not the transaction's older snapshot. The
    // lock is held only inside a transaction, so the caller has to have one open.
    if (!RecordSql::run(q,
            QStringLiteral("SELECT s.`finish_flag` FROM `order_item` i FORCE INDEX (`order_id`) STRAIGHT_JOIN "
                           "`step_item` s FORCE INDEX (`order_item_name`) ON s.`order_item_id` = i.`id` "
                           "WHERE i.`order_id` = ? LOCK IN SHARE MODE"),
            { order }))
        return false;
    int all = 0;
    int finished = 0;
    // Counted here and not in SQL, so that finishedFlag decides for the share just as it does for
    // isFinished.
    while (q.next()) {
        ++all;
        if (finishedFlag(q.value(0)))
            ++finished;
    }
    // Also keeps the division below from meeting a zero.
    if (all == 0)
        return true;
    // Integer percentage first, so 2 of 3 give 0.66, as the workshop has always read it.
    const int percent = finished * 100 / all;
    // Divided rather than multiplied by 0.01: 29 gives the double nearest 0.29, as the server stored it.
    return OrderModel::setProcessStatus(order.toInt(), percent / 100.0);
}
}

bool StepItemModel::updateOrderProcessStatus(int orderItemId)
{
    const QVariant order
        = RecordSql::value(QStringLiteral("SELECT `order_id` FROM `order_item` WHERE `id` = ?"), { orderItemId });
    // A line that is gone has no order to update, which is no failure; only a read that failed is.
    if (!order.isValid())
        return !RecordSql::lastStatementFailed();
    return setOrderProgress(order);
}

bool StepItemModel::updateProgressOfOrder(int orderId)
{
    return setOrderProgress(orderId);
}

bool StepItemModel::saveFromForm(bool finishing)
{
    // Taken before the save, since the new row's id replaces the negative one and the test would
    // then say "not new".
    const bool adding = id < 0;
    // The order is locked before the step is written, and the save precedes applyFinish, which
    // needs the id of the stored row. applyFinish recounts the order itself, so the separate
    // recount is left for a new step saved unfinished. A new step entered with an end time counts
    // as finishing and is recounted once.
    return RetryingTransaction::run({ this }, [this, finishing, adding] {
        // A new step is one more the order has to finish: its share of finished steps changes.
        return lockItsOrder() && save() && (!finishing || applyFinish(id, end_time.isValid(), end_time))
            && (!adding || finishing || updateOrderProcessStatus(order_item_id));
    });
}
