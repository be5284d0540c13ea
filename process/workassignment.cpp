#include "workassignment.h"

#include "recordsql.h"
#include "retryingtransaction.h"
#include "stepitemmodel.h"

#include <QCoreApplication>
#include <QHash>
#include <QSqlQuery>
#include <QStringList>

namespace {
QString tr(const char* text)
{
    return QCoreApplication::translate("WorkAssignment", text);
}

QString marks(int count)
{
    QStringList m;
    for (int i = 0; i < count; ++i)
        m << QStringLiteral("?");
    return m.join(QStringLiteral(", "));
}

QVariantList values(const QList<int>& ids)
{
    QVariantList out;
    for (const int id : ids)
        out << id;
    return out;
}

const QString AssignedStatus = QStringLiteral("已分配");
// Rows per INSERT statement: the statements stay small whatever the batch.
constexpr int InsertChunk = 200;
}

bool WorkAssignment::save(const QList<Group>& groups, const QDate& assignDate, QString* error, const GiveStep& give)
{
    QString problem;
    if (RetryingTransaction::run([&] { return saveOnce(groups, assignDate, &problem, give); }))
        return true;
    if (error)
        // What the assignment found wrong says so; a refusal of the database's (a restore, locks held elsewhere, an
        // error) says its reason.
        *error = RecordSql::lastFailureBeyondTheRoad() || problem.isEmpty() ? RecordSql::failureText() : problem;
    return false;
}

bool WorkAssignment::saveOnce(const QList<Group>& groups, const QDate& assignDate, QString* error, const GiveStep& give)
{
    // The last group a step stands in wins; steps keep the order of those last places.
    QHash<int, QPair<int, int>> placeOf;
    QList<int> order;
    for (int g = 0; g < groups.size(); ++g) {
        for (int r = 0; r < groups.at(g).rows.size(); ++r) {
            const int id = groups.at(g).rows.at(r).stepItemId;
            if (placeOf.contains(id))
                order.removeOne(id);
            placeOf.insert(id, { g, r });
            order << id;
        }
    }
    if (order.isEmpty())
        return true;
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    const QString failed = tr("保存分配记录失败，没有保存任何分配");
    // A step is never given to a worker without a name.
    for (const int id : std::as_const(order)) {
        const auto [g, r] = placeOf.value(id);
        if (groups.at(g).worker.trimmed().isEmpty())
            return fail(tr("订单%1的加工环节没有指定员工，没有保存任何分配").arg(groups.at(g).rows.at(r).orderCode));
    }

    // Their orders first, then the steps, each in id order, as finishing a step locks them: a second
    // workstation assigning or finishing steps of the same orders waits for this one.
    QList<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    const QList<int> orders = RecordSql::ids(
        QStringLiteral("SELECT DISTINCT i.`order_id` FROM `step_item` s JOIN `order_item` i ON i.`id` = "
                       "s.`order_item_id` WHERE s.`id` IN (%1) ORDER BY i.`order_id`")
            .arg(marks(sorted.size())),
        values(sorted));
    if (RecordSql::lastStatementFailed()
        || (!orders.isEmpty()
            && !RecordSql::exec(QStringLiteral("SELECT `id` FROM `order` WHERE `id` IN (%1) ORDER BY `id` FOR UPDATE")
                                    .arg(marks(orders.size())),
                values(orders))))
        return fail(failed);
    QHash<int, QPair<QString, QString>> storedOf;
    QSqlQuery steps;
    if (!RecordSql::run(steps,
            QStringLiteral(
                "SELECT `id`, `status`, `worker` FROM `step_item` WHERE `id` IN (%1) ORDER BY `id` FOR UPDATE")
                .arg(marks(sorted.size())),
            values(sorted)))
        return fail(failed);
    while (steps.next())
        storedOf.insert(steps.value(0).toInt(), { steps.value(1).toString(), steps.value(2).toString() });
    for (const int id : std::as_const(order)) {
        const auto [g, r] = placeOf.value(id);
        const Row& row = groups.at(g).rows.at(r);
        if (!storedOf.contains(id))
            return fail(tr("订单%1的加工环节已被删除，没有保存任何分配").arg(row.orderCode));
        const auto [status, worker] = storedOf.value(id);
        if (status == AssignedStatus && (row.listedStatus != AssignedStatus || worker != row.listedWorker))
            return fail(tr("订单%1的加工环节已由其他用户分配，没有保存任何分配").arg(row.orderCode));
    }

    // The log row each step has already: it is reused, so a step keeps one row, its priority and finish date.
    QHash<int, int> logOf;
    QSqlQuery logs;
    if (!RecordSql::run(logs,
            QStringLiteral("SELECT `step_item_id`, `id` FROM `make_log` WHERE `step_item_id` IN (%1) ORDER BY `id` "
                           "FOR UPDATE")
                .arg(marks(sorted.size())),
            values(sorted)))
        return fail(failed);
    while (logs.next()) {
        if (!logOf.contains(logs.value(0).toInt()))
            logOf.insert(logs.value(0).toInt(), logs.value(1).toInt());
    }

    QList<int> fresh;
    QVariantList freshValues;
    QStringList freshRows;
    auto flush = [&]() {
        if (freshRows.isEmpty())
            return true;
        const bool ok = RecordSql::exec(
            QStringLiteral("INSERT INTO `make_log` (`step`, `worker`, `order_code`, `customer`, `product`, "
                           "`product_code`, `color`, `size`, `price`, `quantity`, `money`, `assign_date`, `note`, "
                           "`fullname`, `step_item_id`) VALUES %1")
                .arg(freshRows.join(QStringLiteral(", "))),
            freshValues);
        freshRows.clear();
        freshValues.clear();
        return ok;
    };
    for (const int id : std::as_const(order)) {
        const auto [g, r] = placeOf.value(id);
        const Group& group = groups.at(g);
        const Row& row = group.rows.at(r);
        const QVariantList fields { group.step, group.worker, row.orderCode, row.customer, row.product, row.productCode,
            row.color, row.size, row.price, row.quantity, row.money, assignDate, row.note, group.worker };
        if (logOf.contains(id)) {
            if (!RecordSql::exec(QStringLiteral("UPDATE `make_log` SET `step` = ?, `worker` = ?, `order_code` = ?, "
                                                "`customer` = ?, `product` = ?, `product_code` = ?, `color` = ?, "
                                                "`size` = ?, `price` = ?, `quantity` = ?, `money` = ?, "
                                                "`assign_date` = ?, `note` = ?, `fullname` = ? WHERE `id` = ?"),
                    fields + QVariantList { logOf.value(id) }))
                return fail(failed);
            continue;
        }
        fresh << id;
        freshRows << QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        freshValues << fields << id;
        if (freshRows.size() == InsertChunk && !flush())
            return fail(failed);
    }
    if (!flush())
        return fail(failed);
    // A new row's priority is its id, so the rows of a day keep the order they were logged in.
    if (!fresh.isEmpty()
        && !RecordSql::exec(QStringLiteral("UPDATE `make_log` SET `priority` = `id` WHERE `step_item_id` IN (%1) AND "
                                           "(`priority` IS NULL OR `priority` <= 0)")
                                .arg(marks(fresh.size())),
            values(fresh)))
        return fail(failed);

    // Each step to its group's worker, through the caller's way of giving one step.
    const auto giveOne
        = give ? give : [](int stepItemId, const QString& worker) { return giveStep(worker, stepItemId); };
    for (const int id : std::as_const(order))
        if (!giveOne(id, groups.at(placeOf.value(id).first).worker))
            return fail(failed);
    return true;
}

bool WorkAssignment::giveStep(const QString& worker, int stepItemId)
{
    if (worker.trimmed().isEmpty())
        return false;
    // The step is locked before it is read: an assignment or a finish on another workstation waits.
    return RetryingTransaction::run([&] {
        const QList<int> found
            = RecordSql::ids(QStringLiteral("SELECT `id` FROM `step_item` WHERE `id` = ? FOR UPDATE"), { stepItemId });
        if (RecordSql::lastStatementFailed() || found.size() != 1)
            return false;
        StepItemModel step(stepItemId);
        if (step.id < 0)
            return false;
        step.worker = worker;
        step.setAssigned(true);
        return step.save();
    });
}
