/*
 * Serves both as the list model of the log and as a single record with plain fields. The list side
 * builds its statement from the table model's filter and the order below, and leaves the reading
 * of pages to ListPages. The record side loads a row into the fields and saves them all back
 * through RecordSql. The static functions write to the table directly, past the list's cached
 * rows, so a view has to select again to show their effect.
 */
#include "makelogmodel.h"

#include "listpages.h"
#include "recordsql.h"
#include "retryingtransaction.h"
#include "stepitemmodel.h"
#include "transactionguard.h"
#include "xsqltabelmodel.h"

#include <QColor>
#include <QCoreApplication>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {
// The order here is binding: fill() reads by position, and save() binds its values in the same
// order to both of its statements. A new column has to be added in all of these places. The row id
// is left out, which also keeps writeCell from changing it.
const QString Columns = QStringLiteral("`step`, `worker`, `order_code`, `customer`, `product`, `product_code`, "
                                       "`color`, `size`, `price`, `quantity`, `money`, `assign_date`, "
                                       "`finish_date`, `note`, `fullname`, `priority`, `step_item_id`");

QVariant dateValue(const QDate& d)
{
    // An invalid date becomes a null that still has the date type, so the column is stored as
    // NULL.
    return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate));
}

// A row logs one step at most (a unique key): a blank row, which has none, stores NULL so that any number
// of blank rows fit the key; read back it is 0 again.
QVariant stepValue(int stepItemId)
{
    return stepItemId > 0 ? QVariant(stepItemId) : QVariant(QMetaType(QMetaType::Int));
}

// Day number of a date cell; unset, NULL and zero dates count as day 0.
qint64 dayOf(const QVariant& v)
{
    const QDate d = v.toDate();
    return d.isValid() ? d.toJulianDay() : 0;
}
}

MakeLogModel::MakeLogModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
    setTable(QStringLiteral("make_log"));
    const struct {
        const char* column;
        const char* caption;
    } captions[] = { { "step", "加工环节" }, { "worker", "作业员" }, { "order_code", "订单号" }, { "customer", "客户" },
        { "product", "产品" }, { "product_code", "款式" }, { "color", "颜色" }, { "size", "尺寸" }, { "price", "单价" },
        { "quantity", "数量" }, { "money", "金额" }, { "assign_date", "分配日期" }, { "finish_date", "完成日期" },
        { "note", "备注" }, { "fullname", "Fullname" } };
    // Captions are attached by column name, which works only after setTable has read the table's
    // columns.
    for (const auto& c : captions)
        setHeaderData(fieldIndex(QLatin1String(c.column)), Qt::Horizontal,
            QCoreApplication::translate("MakeLogModel", c.caption));
}

// Sets no table, so an object built this way serves as a record and not as a list. With -1 nothing
// is read and the fields keep their defaults.
MakeLogModel::MakeLogModel(int id)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
{
    if (id >= 0)
        load(id);
}

MakeLogModel::~MakeLogModel() = default;

void MakeLogModel::fill(const QVariantList& row)
{
    int i = 0;
    step = row.at(i++).toString();
    worker = row.at(i++).toString();
    order_code = row.at(i++).toString();
    customer = row.at(i++).toString();
    product = row.at(i++).toString();
    product_code = row.at(i++).toString();
    color = row.at(i++).toString();
    size = row.at(i++).toString();
    price = row.at(i++).toDouble();
    quantity = row.at(i++).toDouble();
    money = row.at(i++).toDouble();
    assign_date = row.at(i++).toDate();
    finish_date = row.at(i++).toDate();
    note = row.at(i++).toString();
    fullname = row.at(i++).toString();
    priority = row.at(i++).toDouble();
    step_item_id = row.at(i++).toInt();
}

QVariant MakeLogModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::BackgroundRole)
        return QSqlTableModel::data(index, role);
    // Shades rows finished on or after their assignment day. Assigned on 2024-05-01 (day 2460432)
    // and not finished (day 0), a row stays plain; finished the same day, it is shaded. With
    // neither date set, 0 <= 0 shades it too.
    const qint64 assigned = dayOf(QSqlTableModel::data(this->index(index.row(), 12)));
    const qint64 finished = dayOf(QSqlTableModel::data(this->index(index.row(), 13)));
    if (assigned <= finished)
        return QColor(210, 230, 210);
    return QSqlTableModel::data(index, role);
}

QString MakeLogModel::orderByClause() const
{
    // A blank row put between priorities 10 and 11 gets 10.5 and so sorts between them. The id
    // settles equal priorities, which keeps the order the same from one read to the next.
    return QStringLiteral("ORDER BY `assign_date` ASC, `priority` ASC, `id` ASC");
}

bool MakeLogModel::select()
{
    return ListPages::select(this, selectStatement());
}

void MakeLogModel::fetchMore(const QModelIndex& parent)
{
    if (!ListPages::fetchMoreElsewhere(this, parent))
        QSqlTableModel::fetchMore(parent);
}

bool MakeLogModel::writeCell(int id, const QString& column, const QVariant& value)
{
    static const QStringList columns = QString(Columns).remove(QLatin1Char('`')).split(QStringLiteral(", "));
    // The column name is put into the statement as text, where a bound value cannot stand, so only
    // names from the list above pass.
    if (!columns.contains(column))
        return false;
    return RetryingTransaction::run([&] {
        // An UPDATE that matches no row is no error, so this read is what reports a deleted row.
        // Its lock keeps the row in place until the update is done.
        return RecordSql::value(QStringLiteral("SELECT `id` FROM `make_log` WHERE `id` = ? FOR UPDATE"), { id })
                   .isValid()
            && RecordSql::exec(
                QStringLiteral("UPDATE `make_log` SET `%1` = ? WHERE `id` = ?").arg(column), { value, id });
    });
}

void MakeLogModel::load(int id)
{
    this->id = id;
    QVariantList row;
    if (RecordSql::loadRow(QStringLiteral("SELECT %1 FROM `make_log` WHERE `id` = ?").arg(Columns), { id }, &row))
        fill(row);
}

bool MakeLogModel::loadByStepItemId(int stepItemId)
{
    step_item_id = stepItemId;
    QVariantList row;
    if (RecordSql::loadRow(
            QStringLiteral("SELECT %1, `id` FROM `make_log` WHERE `step_item_id` = ? ORDER BY `id` LIMIT 1")
                .arg(Columns),
            { stepItemId }, &row)) {
        fill(row);
        // The id was selected after the 17 listed columns, hence position 17.
        id = row.at(17).toInt();
    }
    // Judged by the id alone, so call this on an object whose id is still -1; an id left from an
    // earlier load would count as found.
    return id > 0;
}

bool MakeLogModel::save()
{
    // Noted before the write, which receives the id by address; afterwards a new row could not be
    // told from a stored one.
    const bool isNew = id < 0;
    const QVariantList values { step, worker, order_code, customer, product, product_code, color, size, price, quantity,
        money, dateValue(assign_date), dateValue(finish_date), note, fullname, priority, stepValue(step_item_id) };
    if (RecordSql::write(QStringLiteral("make_log"),
            QStringLiteral("INSERT INTO `make_log` (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                .arg(Columns),
            QStringLiteral("UPDATE `make_log` SET `step` = ?, `worker` = ?, `order_code` = ?, `customer` = ?, "
                           "`product` = ?, `product_code` = ?, `color` = ?, `size` = ?, `price` = ?, "
                           "`quantity` = ?, `money` = ?, `assign_date` = ?, `finish_date` = ?, `note` = ?, "
                           "`fullname` = ?, `priority` = ?, `step_item_id` = ? WHERE `id` = %1"),
            &id, values)
        != RecordSql::Done)
        return false;
    if (isNew)
        initPriority();
    return true;
}

void MakeLogModel::initPriority()
{
    // A priority chosen by the caller, such as that of a blank row set between two others, is
    // kept. Otherwise row 57 gets priority 57, which puts it after the day's older rows that still
    // have their own id as priority.
    if (priority > 0)
        return;
    if (RecordSql::exec(QStringLiteral("UPDATE `make_log` SET `priority` = ? WHERE `id` = ?"), { id, id }))
        priority = id;
}

bool MakeLogModel::remove()
{
    return remove(id);
}

void MakeLogModel::setNew()
{
    // The texts and both dates keep their values. With the step id at 0 the next save stores NULL
    // there, so the new row does not collide with the step's existing one.
    id = -1;
    price = 0;
    quantity = 0;
    money = 0;
    priority = 0;
    step_item_id = 0;
}

bool MakeLogModel::remove(int id)
{
    return RecordSql::exec(QStringLiteral("DELETE FROM `make_log` WHERE `id` = ?"), { id });
}

bool MakeLogModel::remove(const QList<int>& ids)
{
    return RetryingTransaction::run([&] {
        for (const int id : ids) {
            // With ids 5, 6 and 7 and row 6 already gone, the false return also undoes the
            // deletion of 5. An id listed twice fails the same way, as its second DELETE finds
            // nothing; an empty list succeeds.
            if (RecordSql::affected(QStringLiteral("DELETE FROM `make_log` WHERE `id` = ?"), { id }) < 1)
                return false;
        }
        return true;
    });
}

bool MakeLogModel::swapPriorities(int id, int otherId)
{
    // Both priorities are read inside swapOnce, so a repeated attempt works from fresh values.
    return RetryingTransaction::run([&] { return swapOnce(id, otherId); });
}

bool MakeLogModel::swapOnce(int id, int otherId)
{
    QSqlQuery q;
    // Locking in id order, whichever row was named first, keeps two opposite swaps of the same
    // pair from each waiting for the other.
    if (!RecordSql::run(q,
            QStringLiteral("SELECT `id`, `priority` FROM `make_log` WHERE `id` IN (?, ?) ORDER BY `id` FOR UPDATE"),
            { id, otherId }))
        return false;
    QHash<int, QVariant> priority;
    while (q.next())
        priority.insert(q.value(0).toInt(), q.value(1));
    if (!priority.contains(id) || !priority.contains(otherId))
        return false;
    // If row 5 holds priority 5 and row 8 holds 6.5, row 5 now gets 6.5 and row 8 gets 5. Both
    // values were read before the first update, so neither is lost.
    return RecordSql::exec(
               QStringLiteral("UPDATE `make_log` SET `priority` = ? WHERE `id` = ?"), { priority.value(otherId), id })
        && RecordSql::exec(
            QStringLiteral("UPDATE `make_log` SET `priority` = ? WHERE `id` = ?"), { priority.value(id), otherId });
}

bool MakeLogModel::setRowFinishDate(int id, bool finished)
{
    return RetryingTransaction::run([&] {
        // Addressed by row id because a blank row has no step to be found by. As in writeCell, the
        // locking read is what makes a deleted row return false.
        return RecordSql::value(QStringLiteral("SELECT `id` FROM `make_log` WHERE `id` = ? FOR UPDATE"), { id })
                   .isValid()
            && RecordSql::exec(QStringLiteral("UPDATE `make_log` SET `finish_date` = ? WHERE `id` = ?"),
                { dateValue(finished ? QDate::currentDate() : QDate()), id });
    });
}

bool MakeLogModel::setWorker(const QString& worker, int stepItemId)
{
    return RecordSql::exec(
        QStringLiteral("UPDATE `make_log` SET `worker` = ? WHERE `step_item_id` = ?"), { worker, stepItemId });
}

bool MakeLogModel::setFinishDate(int stepItemId, const QDate& day)
{
    // Blank rows hold NULL as their step, which equals no value, so they are never touched here.
    return RecordSql::exec(QStringLiteral("UPDATE `make_log` SET `finish_date` = ? WHERE `step_item_id` = ?"),
        { dateValue(day), stepItemId });
}

bool MakeLogModel::syncFromStepItem(const StepItemModel& stepItem)
{
    MakeLogModel log(-1);
    // A step that was never assigned has no log row, and that counts as success.
    if (!log.loadByStepItemId(stepItem.id))
        return true;
    // The whole row was loaded first because save() writes every column; the dates, the priority
    // and the step id go back as they were read.
    log.size = stepItem.size;
    log.worker = stepItem.worker;
    log.step = stepItem.name;
    log.order_code = stepItem.order_code;
    log.customer = stepItem.customer;
    log.product = stepItem.item_name;
    log.product_code = stepItem.item_code;
    log.color = stepItem.color;
    log.price = stepItem.price;
    log.quantity = stepItem.quantity;
    log.money = stepItem.money;
    log.note = stepItem.note;
    // Takes the worker just copied from the step, so both columns hold the same text.
    log.fullname = log.worker;
    return log.save();
}
