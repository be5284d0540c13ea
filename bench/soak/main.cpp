// Ten workstations saving at once on one server: each process runs a random mix of the changing commands
// of a busy workshop on shared orders and shared items for a while, through the program's own saves (the
// order form's, the stock documents', the sales', the payments'), and counts per kind of save how many
// ran, how many were run again after a deadlock or lock wait, how many were refused and why, and the
// longest a save took. An eleventh terminal holds one item locked for 20 s at a time, as a user who left
// a transaction open would: the saves of that item are refused after a bounded wait, no other save is.
// At the end the stock of every shared item and piece, the money of every shared order, the codes and the
// production progress are checked against what the stored documents say, by SQL.

#include "autostockutil.h"
#include "benchsupport.h"
#include "globalparam.h"
#include "inventorycheckmodel.h"
#include "materialstock.h"
#include "orderentrysave.h"
#include "orderitemmodel.h"
#include "ordermodel.h"
#include "paymodel.h"
#include "programdir.h"
#include "recordsql.h"
#include "retryingtransaction.h"
#include "salemodel.h"
#include "sessionsettings.h"
#include "shippedschema.h"
#include "stepitemmodel.h"
#include "stockcheck.h"
#include "stockdocuments.h"
#include "stockinitemmodel.h"
#include "stockinmodel.h"
#include "stockoutitemmodel.h"
#include "stockoutmodel.h"
#include "systemparam.h"
#include "usermodel.h"
#include "workassignment.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <functional>

using namespace Bench;

namespace {
// Workstations at once, unless the command line asks for another number.
int kWorkstations = 10;
// The argument count a station's application is made with, kept for as long as the application lives.
int g_stationArgc = 0;
// Each of these orders gets one line with the four names of kSteps, so 30 orders give 120 step
// rows. finish() and assign() draw from those rows and pay() draws from the orders.
constexpr int kOrders = 30;
constexpr int kItems = 12;
// Every profile also gets three leftover pieces in the set-up, 18 in all. The number has to stay
// at 3 or above, because order() asks some() for up to three different profiles.
constexpr int kProfiles = 6;
// Orders whose lines the order form saves at once from several workstations, stored lines saved again
// by pieces, orders saved again by metres.
constexpr int kEntryOrders = 3;
// These lines belong to one order. With SOAK_RESAVE_MIX set, the number of workstations takes the
// place of this constant.
constexpr int kResavedLines = 4;
// The set-up makes 3 + 4 + 1 = 8 orders in one list and slices it: 0 to 2 for new lines, 3 to 6
// for this constant, the last for the re-saved lines.
constexpr int kMetreOrders = 4;
// How long the lock-holding terminal holds its item, and how long it lets go between.
constexpr int kHoldMs = 20000;
// Hold and release make a cycle of 30 s, so a run of 180 s has about six holds. A run of 20 s fits
// one hold and no release.
constexpr int kReleaseMs = 10000;
// The only kind of save that needs the item the holding terminal locks.
constexpr char kHeldKind[] = "出库单(被占用)";
// One step row per name is stored for each shared order, so the length of this list is also the
// divisor in the progress check: with four names one finished step is worth 0.25.
const QStringList kSteps { QStringLiteral("下料"), QStringLiteral("组装"), QStringLiteral("打胶"),
    QStringLiteral("包装") };

// What one kind of save met in one workstation.
struct Tally {
    // Each save adds one here and one to exactly one of stored, refusedBusy or an entry of
    // refused, so those three add up to this number.
    qint64 ran = 0;
    qint64 stored = 0;
    // This counter and the next two are differences of RetryingTransaction's running counts around
    // one save. A save that needed several attempts still counts once in ran.
    qint64 retries = 0;
    qint64 deadlocks = 0;
    qint64 lockTimeouts = 0;
    // Raised when a save was not stored and RetryingTransaction's own count of refusals grew
    // during it. Any other failure goes to the map below under its reason.
    qint64 refusedBusy = 0;
    // refused for what the records said (changed meanwhile, nothing left to book): honest refusals
    QMap<QString, qint64> refused;
    // A sum, divided by ran for the average. When the tallies of several workstations are merged,
    // sums are added and maxMs takes the larger value, but a median cannot be merged that way,
    // which is why the single times are kept as well.
    double ms = 0;
    double maxMs = 0;
    // Each save's time, for the median.
    QList<double> times;
};

// A save longer than this is told one by one, with what it met and how many statements it sent.
constexpr double kLongSaveMs = 5000;

// The reverse of joined(): "3,7,12" gives 3, 7 and 12. An unset or empty variable gives an empty
// list, since empty parts are skipped, and a part that is no number becomes 0.
QList<int> idsOf(const QString& text)
{
    QList<int> ids;
    for (const QString& t : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        ids << t.toInt();
    return ids;
}

// Serves two uses: passing lists to the child processes through the environment, and filling the
// IN (...) of the checks. For the second the list must not be empty, as `IN ()` is not valid SQL
// on this server.
QString joined(const QList<int>& ids)
{
    QStringList out;
    for (int id : ids)
        out << QString::number(id);
    return out.join(QLatin1Char(','));
}

// ---- one workstation -----------------------------------------------------------------------------

class Workstation {
public:
    // Everything but the index and the seed comes from the SOAK_ variables that main() sets for
    // each child process. A list added here has to be added there too, otherwise it is empty and
    // any() has nothing to pick from.
    Workstation(int index, quint32 seed)
        : index(index)
        , random(seed)
        , items(idsOf(qEnvironmentVariable("SOAK_ITEMS")))
        , profiles(idsOf(qEnvironmentVariable("SOAK_PROFILES")))
        , orders(idsOf(qEnvironmentVariable("SOAK_ORDERS")))
        , steps(idsOf(qEnvironmentVariable("SOAK_STEPS")))
        , entryOrders(idsOf(qEnvironmentVariable("SOAK_ENTRY_ORDERS")))
        , resavedLines(idsOf(qEnvironmentVariable("SOAK_RESAVED_LINES")))
        , metreOrders(idsOf(qEnvironmentVariable("SOAK_METRE_ORDERS")))
        , heldItem(qEnvironmentVariableIntValue("SOAK_HELD_ITEM"))
        , runMark(qEnvironmentVariable("SOAK_RUN"))
    {
    }

    // Draws a kind of save by weight, runs it, books the outcome, and repeats until the time is
    // up. The time is looked at between saves, so a save that has begun runs to its end. The
    // tallies are printed at the very end as tab-separated lines for main() to read; the result is
    // the exit code of the process, 0 or 4.
    int run(int seconds)
    {
        // A save returns true when its rows were stored. On false it may leave a reason in the
        // string; an empty reason is tallied as "?".
        struct Kind {
            const char* name;
            int weight;
            std::function<bool(QString*)> save;
        };
        // The weights add up to 31, so 完工 with 5 comes up in about 16 of 100 saves and the held
        // item with 1 in about 3. The names are also the keys under which main() looks up what was
        // reported as stored, so a name changed here must be changed in the checks as well.
        const QList<Kind> kinds {
            { "新订单(按米)", 2, [this](QString* why) { return order(why); } },
            { "同单两行(按支)", 3, [this](QString* why) { return lineOfSharedOrder(why); } },
            { "产品重存(按支)", 2, [this](QString* why) { return resaveLine(why); } },
            { "订单重存(按米)", 2, [this](QString* why) { return resaveOrder(why); } },
            { kHeldKind, 1, [this](QString* why) { return stockOutHeld(why); } },
            { "完工", 5, [this](QString* why) { return finish(why); } },
            { "分配", 3, [this](QString* why) { return assign(why); } },
            { "入库单", 3, [this](QString* why) { return stockIn(why); } },
            { "出库单", 3, [this](QString* why) { return stockOut(why); } },
            { "盘点", 1, [this](QString* why) { return check(why); } },
            { "销售", 3, [this](QString* why) { return sale(why); } },
            { "付款", 3, [this](QString* why) { return pay(why); } },
        };
        // The re-save mix: lines of different orders saved again over the shared profiles, beside stock-out
        // documents and sales of the same stock.
        QList<Kind> mix;
        // The variable is set by main() for --resave-mix and reaches this process with the
        // inherited environment. The mix then holds three kinds with weights 4, 1 and 1, so two
        // saves in three are re-saved lines.
        const bool resaveMix = qEnvironmentVariableIsSet("SOAK_RESAVE_MIX");
        for (const Kind& k : kinds)
            if (!resaveMix)
                mix << k;
            else if (k.save && QByteArray(k.name) == "产品重存(按支)")
                mix << Kind { k.name, 4, k.save };
            else if (QByteArray(k.name) == "出库单" || QByteArray(k.name) == "销售")
                mix << Kind { k.name, 1, k.save };
        // Summed over the mix in use, not over the full list, because the draw below must stay
        // under the sum of the weights it walks through.
        int total = 0;
        for (const Kind& k : mix)
            total += k.weight;
        QMap<QString, Tally> tallies;
        const QDeadlineTimer deadline(qint64(seconds) * 1000);
        while (!deadline.hasExpired()) {
            // A number from 0 to total - 1 is walked down the list, each kind taking as many
            // numbers as its weight. In the full mix 6 becomes 4 after the first kind (weight 2),
            // then 1 after the second (weight 3), and 1 < 2 picks the third.
            int pick = int(random.bounded(total));
            // The pointer goes into mix, which must not change while the loop runs. Since the draw
            // is below the total, the walk ends on a match and this first value is just a start.
            const Kind* kind = &mix.first();
            for (const Kind& k : mix) {
                if (pick < k.weight) {
                    kind = &k;
                    break;
                }
                pick -= k.weight;
            }
            Tally& t = tallies[QString::fromUtf8(kind->name)];
            // Marks the start for the kinds that do not mark it themselves. Those that prepare
            // rows first call it again inside save(), which overwrites this mark.
            beginSave();
            QString why;
            const bool stored = kind->save(&why);
            // Read from the member clock and not from a local one, because the save may have
            // restarted it after its preparation.
            const double ms = saveClock.nsecsElapsed() / 1e6;
            // A reference, read after the save has returned, so it shows the counts of the last
            // beginSave(). A copy taken before the save would charge the preparation to it.
            const RetryingTransaction::Counts& before = saveBefore;
            const RetryingTransaction::Counts after = RetryingTransaction::counts();
            ++t.ran;
            t.ms += ms;
            t.maxMs = qMax(t.maxMs, ms);
            t.times << ms;
            // Told at once, with its own figures, because the tally would blend it into the sums.
            // main() recognises the line by its "LONG" prefix and prints it with the number of the
            // workstation.
            if (ms > kLongSaveMs)
                std::printf("LONG\t%s\t%.1f\t%s\t%lld statements\t%lld runs\t%lld retries\t%lld deadlocks\t%lld lock "
                            "waits given up\t%s\n",
                    kind->name, ms, stored ? "stored" : "refused", statements() - statementsBefore,
                    after.runs - before.runs, after.retries - before.retries, after.deadlocks - before.deadlocks,
                    after.lockTimeouts - before.lockTimeouts, qPrintable(why.simplified().left(40)));
            t.retries += after.retries - before.retries;
            t.deadlocks += after.deadlocks - before.deadlocks;
            t.lockTimeouts += after.lockTimeouts - before.lockTimeouts;
            // A server that went away ends the run: nothing after it would say anything.
            if (!stored && RecordSql::value(QStringLiteral("SELECT 1")).toInt() != 1) {
                // No tally is printed on this path. The exit code 4 makes main() count the
                // workstation as broken and leave its figures out.
                std::fprintf(stderr, "workstation %d: the server cannot be reached\n", index);
                return 4;
            }
            // The order of the tests decides the column: a stored save counts as stored even if it
            // met deadlocks on the way, and a failed one counts as busy before its text is looked
            // at. simplified() turns tabs and line breaks in a reason into blanks, which keeps the
            // tab-separated line whole, and the cut at 40 characters limits the number of
            // different keys.
            if (stored)
                ++t.stored;
            else if (after.refused > before.refused)
                ++t.refusedBusy;
            else
                ++t.refused[why.isEmpty() ? QStringLiteral("?") : why.simplified().left(40)];
        }
        for (auto it = tallies.cbegin(); it != tallies.cend(); ++it) {
            const Tally& t = it.value();
            QStringList reasons;
            // Written as reason=count and joined with '|'. main() splits at the last '=', so a
            // reason may contain that sign itself.
            for (auto r = t.refused.cbegin(); r != t.refused.cend(); ++r)
                reasons << QStringLiteral("%1=%2").arg(r.key()).arg(r.value());
            QStringList times;
            for (double ms : t.times)
                times << QString::number(ms, 'f', 1);
            // Twelve fields, numbered 0 to 11 by the reader in main(): the mark, the kind, six
            // counts, the sum and the maximum of the times, the reasons, the single times. The
            // reasons may be empty but their field is still there, so the times stay at position
            // 11.
            std::printf("TALLY\t%s\t%lld\t%lld\t%lld\t%lld\t%lld\t%lld\t%.1f\t%.1f\t%s\t%s\n", qPrintable(it.key()),
                t.ran, t.stored, t.retries, t.deadlocks, t.lockTimeouts, t.refusedBusy, t.ms, t.maxMs,
                qPrintable(reasons.join(QLatin1Char('|'))), qPrintable(times.join(QLatin1Char(','))));
        }
        std::fflush(stdout);
        return 0;
    }

private:
    // Where the save being measured begins: a kind that first does what the user did before saving (typed
    // a cutting list, changed a row) marks it again right before the save, so that only the save counts.
    void beginSave()
    {
        // The clock is started last, so that the question sent for the statement count is not part
        // of the time.
        saveBefore = RetryingTransaction::counts();
        statementsBefore = statements();
        saveClock.start();
    }

    // The statements this connection sent so far (the server's count, which takes this question in too).
    static qlonglong statements()
    {
        // SHOW STATUS answers with a name and a value, hence column 1. SESSION limits the count to
        // this connection, so the other workstations do not show in it. A failed read gives -1.
        QVariantList row;
        return RecordSql::loadRow(QStringLiteral("SHOW SESSION STATUS LIKE 'Questions'"), {}, &row)
            ? row.value(1).toLongLong()
            : -1;
    }

    // The list must not be empty. bounded(n) gives 0 to n - 1, so each position can come up and
    // none past the end.
    int any(const QList<int>& ids) { return ids.at(int(random.bounded(int(ids.size())))); }
    // Draws again when an id is already taken, so the result has no duplicates and stays in random
    // order. The list needs at least count different ids or the loop does not end; the callers ask
    // for at most 3 out of 12 items, 6 profiles or 120 steps.
    QList<int> some(const QList<int>& ids, int count)
    {
        QList<int> out;
        while (out.size() < count) {
            const int id = any(ids);
            if (!out.contains(id))
                out << id;
        }
        return out;
    }
    // From 1 to most, both included, so a quantity is never zero: amount(4) gives 1, 2, 3 or 4.
    int amount(int most) { return 1 + int(random.bounded(most)); }

    // The order form's new order: a line saved under the order's temporary id with a cutting list that
    // takes profiles by the metre, then the order, which takes their stock.
    bool order(QString* why)
    {
        // The flag is global to the process and other kinds set it to false, so every save of the
        // order form sets it before its work. Without this line the mode would be whatever the
        // previous save left.
        g_auto_stock_by_meter = true;
        // The line and the order are given the same temporary id, which ties them together before
        // the order is stored. The cutting list hangs under a second temporary id of its own,
        // save.rowsId.
        const int tempOrder = OrderEntrySave::newTempId();
        OrderItemModel line(-1);
        line.order_id = tempOrder;
        line.name = QStringLiteral("平开门");
        line.code = QStringLiteral("P");
        line.quantity = 1;
        line.money = 100;
        line.door()->count = 1;
        OrderEntrySave::LineSave save;
        save.item = &line;
        save.rowsId = OrderEntrySave::newTempId();
        save.handler = QStringLiteral("浸泡");
        // Two or three different profiles, unplanned. The rows must be in the table before
        // saveLine() runs, as the save is given just the id they lie under.
        addRows(save.rowsId, some(profiles, 2 + int(random.bounded(2))), false);
        if (!OrderEntrySave::saveLine(save, why))
            return false;
        // Made as a new order with -1 and then given the temporary id of its line. The code joins
        // the mark of the run, the workstation and a counter, for instance SOAK-…-3-7, so neither
        // two workstations nor two runs make the same one.
        OrderModel order(-1);
        order.id = tempOrder;
        order.code = QStringLiteral("SOAK-%1-%2-%3").arg(runMark).arg(index).arg(++made);
        order.customer = QStringLiteral("浸泡");
        order.order_date = QDate::currentDate();
        OrderEntrySave::Order saveOrder;
        saveOrder.order = &order;
        saveOrder.handler = QStringLiteral("浸泡");
        // Line and order are two saves, but they are timed as one: this kind does not call
        // beginSave() again, so the insertion of the rows is in its time too.
        return OrderEntrySave::saveOrder(saveOrder, why);
    }

    // Cutting-list rows of the profiles under an id, each planned over the stock as it stands when
    // planned (by pieces), as the order form plans a formula's rows before the line is saved.
    void addRows(int underId, const QList<int>& materials, bool planned)
    {
        // The callers pass lists from some(), which hold each material once, so no two rows
        // planned here compete for the same profile.
        for (int material : materials) {
            QVariantList m;
            RecordSql::loadRow(
                QStringLiteral("SELECT `name`, `spec`, `color` FROM `inventory` WHERE `id` = ?"), { material }, &m);
            // A length of 500 to 1990 in steps of 10, in millimetres: the plan below gets it times
            // 0.001, in the unit of the stock lengths of 6. With a count of 2 a size of 1500 gives
            // a total of 3000.
            const int size = 500 + 10 * int(random.bounded(150));
            const int count = 1 + int(random.bounded(2));
            QString note;
            if (planned) {
                // Loaded afresh for every row, so each plan follows the stock of that moment. If
                // the load fails, the note stays empty and the row goes in without a plan.
                MaterialStock stock;
                const int handle = stock.add(m.value(0).toString(), m.value(1).toString(), m.value(2).toString());
                if (stock.load(true))
                    note = AutoStockUtil::withPlan(QString(), stock.plan(handle, size * 0.001, count));
            }
            // The stock_flag of -1 names no stock-out line, so the row starts out as not booked.
            // The check at the end expects each such row of the order form's orders to be booked
            // by the save.
            RecordSql::exec(QStringLiteral("INSERT INTO `out_item` (`order_item_id`, `name`, `size`, `count`, `total`, "
                                           "`note`, `color`, `spec`, `item_name`, `stock_flag`) VALUES (?, '边框', "
                                           "?, ?, ?, ?, ?, ?, ?, -1)"),
                { underId, QString::number(size), count, size * count, note, m.value(2), m.value(1), m.value(0) });
        }
    }

    // A new line of one of a few shared orders, saved by pieces: other workstations save lines of the
    // same order at the same moment.
    bool lineOfSharedOrder(QString* why)
    {
        // By pieces, the opposite of order(). The rows are planned before the save begins, so
        // another workstation can take the planned pieces in between, and the save has to cope
        // with a plan that no longer fits.
        g_auto_stock_by_meter = false;
        OrderItemModel line(-1);
        // With ten workstations and three orders, saves of the same order meet often. The orders
        // start without lines, so the number of their lines at the end can be compared directly
        // with the number of saves reported as stored.
        line.order_id = any(entryOrders);
        line.name = QStringLiteral("平开门");
        line.code = QStringLiteral("P-%1-%2").arg(index).arg(++made);
        line.quantity = 1;
        line.money = 100;
        line.door()->count = 1;
        OrderEntrySave::LineSave save;
        save.item = &line;
        save.rowsId = OrderEntrySave::newTempId();
        save.handler = QStringLiteral("浸泡");
        addRows(save.rowsId, some(profiles, 1 + int(random.bounded(2))), true);
        // The planning and the insertion of the rows are over here, so time, retries and
        // statements from this point belong to the save alone.
        beginSave();
        return OrderEntrySave::saveLine(save, why);
    }

    // A stored line saved again by pieces with its cutting list made anew: what it took goes back and
    // its rows are planned and taken over the stock as it stands.
    bool resaveLine(QString* why)
    {
        g_auto_stock_by_meter = false;
        // Loaded from the database by its id, unlike the -1 of a new line. Several workstations
        // can pick the same line, so two of them may replace its cutting list at once.
        OrderItemModel line(any(resavedLines));
        OrderEntrySave::LineSave save;
        save.item = &line;
        save.rowsId = OrderEntrySave::newTempId();
        save.handler = QStringLiteral("浸泡");
        // Put under a fresh temporary id, so the stored rows of the line stay untouched until the
        // save exchanges them. No plan is passed, in contrast to lineOfSharedOrder().
        addRows(save.rowsId, some(profiles, 1 + int(random.bounded(2))), false);
        beginSave();
        return OrderEntrySave::saveLine(save, why);
    }

    // A stored order saved again by metres, one of its rows' lengths changed first, as a user does who
    // edited a cutting list and saves the order.
    bool resaveOrder(QString* why)
    {
        g_auto_stock_by_meter = true;
        // Four orders, whose cutting lists name overlapping profiles in different sequences. Two
        // saves can therefore want the same stock rows in opposite order.
        const int orderId = any(metreOrders);
        // The row as the list shows it, then its new length written by id, as the cutting-list window does.
        const QVariant row = RecordSql::value(
            QStringLiteral("SELECT o.`id` FROM `out_item` o JOIN `order_item` i ON i.`id` = o.`order_item_id` WHERE "
                           "i.`order_id` = ? ORDER BY RAND() LIMIT 1"),
            { orderId });
        // A new total of 1000 to 3990, while size and count stay as they are. This statement is
        // sent ahead of the save and stays written even if the save is then refused.
        RecordSql::exec(QStringLiteral("UPDATE `out_item` SET `total` = ? WHERE `id` = ?"),
            { 1000 + 10 * int(random.bounded(300)), row });
        // Marked before the order is loaded, so reading the order counts as part of the save,
        // while picking and changing the row does not.
        beginSave();
        OrderModel order(orderId);
        OrderEntrySave::Order save;
        save.order = &order;
        save.handler = QStringLiteral("浸泡");
        return OrderEntrySave::saveOrder(save, why);
    }

    // A stock-out document of the item the holding terminal keeps locked part of the time.
    bool stockOutHeld(QString* why) { return stockOutOf({ heldItem }, why); }

    bool finish(QString* why)
    {
        // Any of the 120 steps, whatever its state: a finished one may be finished again and an
        // open one opened again.
        const int step = any(steps);
        // Two times in three the step is set finished, otherwise set open. Going both ways makes
        // the progress of the order fall as well as rise, and that is what the progress check
        // compares at the end.
        if (StepItemModel::setFinished(step, random.bounded(3) != 0))
            return true;
        *why = QStringLiteral("step not finished");
        return false;
    }

    // A batch of steps of the shared orders as the list shows them now, handed to this workstation's worker.
    bool assign(QString* why)
    {
        WorkAssignment::Group group;
        // The same name that main() puts into the worker table for this index, so it must be built
        // in the same way there.
        group.worker = QStringLiteral("工%1").arg(index);
        group.step = kSteps.first();
        // Three different steps, in random order, so two batches can hold the same steps in
        // opposite sequence.
        for (int id : some(steps, 3)) {
            WorkAssignment::Row row;
            row.stepItemId = id;
            QVariantList listed;
            RecordSql::loadRow(
                QStringLiteral("SELECT `status`, `worker`, `order_code` FROM `step_item` WHERE `id` = ?"), { id },
                &listed);
            // Status and worker as read just now are handed along with the row. Another
            // workstation may assign the step before the save reaches it, and these values are
            // what the save can compare with the record.
            row.listedStatus = listed.value(0).toString();
            row.listedWorker = listed.value(1).toString();
            row.orderCode = listed.value(2).toString();
            row.quantity = 1;
            group.rows << row;
        }
        // One group with its three rows goes into one call, so the batch is counted as one save,
        // stored or not.
        return WorkAssignment::save({ group }, QDate::currentDate(), why);
    }

    bool stockIn(QString* why)
    {
        // A new document with one to three lines of different items, 1 to 5 pieces each. These
        // quantities are the "in" part of the stock check, which adds them to the stock at the
        // start.
        StockInModel document(-1);
        document.in_date = QDate::currentDate();
        QList<StockInItemModel*> lines;
        for (int item : some(items, amount(3))) {
            // The cast selects the constructor that takes a parent. With no parent the line
            // belongs to this function, which deletes it below.
            auto* line = new StockInItemModel(static_cast<QObject*>(nullptr));
            line->inventory_id = item;
            line->name = QStringLiteral("浸泡料");
            line->quantity = amount(5);
            line->price = 10;
            line->money = line->price * line->quantity;
            lines << line;
        }
        // Empty, as a new document has no stored lines that could have been taken out; the save
        // still expects the list.
        QList<StockInItemModel*> removed;
        const bool done = StockDocuments::saveStockIn(document, lines, removed, true, why);
        // Runs whether the save was stored or not, and after it, because the save works on these
        // objects.
        qDeleteAll(lines);
        return done;
    }

    // Documents and sales book the profiles the order form cuts too.
    bool stockOut(QString* why)
    {
        // One to three different items and, half the time, one profile on top. Items and profiles
        // are separate lists, so a document does not name the same stock row twice. The held item
        // is in neither list, so this kind does not wait for the holding terminal's lock on it.
        QList<int> booked = some(items, amount(3));
        if (random.bounded(2))
            booked << any(profiles);
        return stockOutOf(booked, why);
    }

    // Shared by the ordinary documents and by those of the held item, which differ just in the ids
    // passed in. It builds one line per id with a quantity of 1 to 4 and frees the lines after the
    // save.
    bool stockOutOf(const QList<int>& booked, QString* why)
    {
        StockOutModel document(-1);
        document.out_date = QDate::currentDate();
        QList<StockOutItemModel*> lines;
        for (int item : booked) {
            auto* line = new StockOutItemModel(static_cast<QObject*>(nullptr));
            line->inventory_id = item;
            line->name = QStringLiteral("浸泡料");
            line->quantity = amount(4);
            line->price = 12;
            line->money = line->price * line->quantity;
            // No cutting-list row stands behind the line. The booking check matches stock-out
            // lines to rows by this field, so -1 keeps these documents out of it.
            line->out_item_id = -1;
            lines << line;
        }
        QList<StockOutItemModel*> removed;
        const bool done = StockDocuments::saveStockOut(document, lines, removed, true, why);
        qDeleteAll(lines);
        return done;
    }

    // A count of one item a little off its books.
    bool check(QString* why)
    {
        const int item = any(items);
        // The book quantity and the last count are read here, before the save. Whatever other
        // workstations book in between makes these figures old, which is the situation the save is
        // given to handle.
        const StockCheck::Start start = StockCheck::start(item, QDate::currentDate());
        InventoryCheckModel check(-1);
        check.inventory_id = item;
        check.check_code = InventoryCheckModel::checkCode(start.thisDate);
        check.item_name = start.name;
        check.item_spec = start.spec;
        check.item_color = start.color;
        check.last_date = start.lastDate;
        check.this_date = start.thisDate;
        check.last_quantity = start.lastQuantity;
        check.stock_in = start.stockIn;
        check.stock_out = start.stockOut;
        check.virtual_quantity = start.bookQuantity;
        // Between 3 below and 3 above the books, 0 included: bounded(7) gives 0 to 6. The stock
        // check at the end adds this difference, actual less virtual, to what the item should
        // hold.
        check.actual_quantity = start.bookQuantity + int(random.bounded(7)) - 3;
        check.difference = StockCheck::difference(check.virtual_quantity, check.actual_quantity);
        check.handler = QStringLiteral("浸泡");
        // The id of the last count known at the start goes along, so a count that another
        // workstation stored in the meantime can be told apart from other refusals.
        switch (StockCheck::save(check, start.lastCheckId, why)) {
        case StockCheck::Saved:
            return true;
        // This outcome gets its text here. The default branch leaves the string as the save left
        // it.
        case StockCheck::CountedMeanwhile:
            *why = QStringLiteral("counted meanwhile");
            return false;
        default:
            return false;
        }
    }

    bool sale(QString* why)
    {
        // The rows are written first under a temporary id, and saveWithItems() is then given that
        // id. They have to exist before the call.
        const int temp = SystemParam::nextTempId();
        // One item and one profile in each sale, 2 pieces at 12, so 24 a row. With the swap below,
        // two sales of the same pair can ask for their stock rows in opposite order, the classic
        // way into a deadlock.
        QList<int> lines { any(items), any(profiles) };
        // Half the sales list their items the other way round.
        if (random.bounded(2))
            std::swap(lines[0], lines[1]);
        for (int item : lines)
            RecordSql::exec(QStringLiteral("INSERT INTO `sale_item` (`sale_id`, `name`, `count`, `price`, `money`, "
                                           "`stock_out_flag`, `inventory_id`) VALUES (?, '浸泡料', ?, 12, ?, -1, ?)"),
                { temp, 2, 24, item });
        SaleModel sale(-1);
        sale.customer = QStringLiteral("浸泡");
        sale.order_date = QDate::currentDate();
        if (sale.saveWithItems(temp))
            return true;
        *why = QStringLiteral("sale not saved");
        // A refused sale leaves its rows under the temporary id. They are removed here so that
        // they do not pile up in sale_item during the run.
        RecordSql::exec(QStringLiteral("DELETE FROM `sale_item` WHERE `sale_id` = ?"), { temp });
        return false;
    }

    bool pay(QString* why)
    {
        // A payment of 1 on an order made with a sum of 100000. The number of rows in pay is
        // compared with the number of saves reported here, and each order's money received with
        // the sum of its payments.
        PayModel pay(-1);
        pay.order_id = any(orders);
        pay.pay_money = 1;
        if (pay.enter())
            return true;
        *why = pay.saveErrorText();
        return false;
    }

    int index;
    QRandomGenerator random;
    QList<int> items;
    QList<int> profiles;
    QList<int> orders;
    QList<int> steps;
    QList<int> entryOrders;
    QList<int> resavedLines;
    QList<int> metreOrders;
    // Kept apart from items, so stockOutHeld() is the one kind that names it.
    int heldItem;
    // This run's mark in codes, so that a data set soaked before takes another run.
    QString runMark;
    // Raised by order() and by lineOfSharedOrder(), so the codes of each have gaps but do not
    // repeat within a workstation.
    int made = 0;
    QElapsedTimer saveClock;
    RetryingTransaction::Counts saveBefore;
    qlonglong statementsBefore = 0;
};

// The body of a child process started with SOAK_INDEX. The exit code is 2 when the database cannot
// be opened or set up, otherwise what the run returns.
int runWorkstation()
{
    QCoreApplication app(g_stationArgc, nullptr);
    // The workstation's connection as the program opens it: the session settings pinned.
    if (!openDatabase(qEnvironmentVariableIntValue("SOAK_PORT"), qEnvironmentVariable("SOAK_DB"))
        || !SessionSettings::apply())
        return 2;
    // Has to come before the assignments below, which replace some of the values loaded from the
    // database. The other way round the stored settings would win and the workstations could round
    // or book differently from the set-up in main().
    reloadGlobalParameters();
    g_money_precision = 2;
    g_length_precision = 2;
    g_auto_inventory_stock_out = true;
    g_auto_stock_by_meter = true;
    UserModel::currentUser()->loginWithoutAccount(UserModel::superUserName());
    const int index = qEnvironmentVariableIntValue("SOAK_INDEX");
    // The seed depends on the index alone, so a workstation draws from the same random sequence in
    // each run. How the saves of different processes interleave still varies.
    Workstation station(index, quint32(20261215 + index));
    return station.run(qEnvironmentVariableIntValue("SOAK_SECONDS"));
}

// The terminal that holds the item locked for kHoldMs at a time, lets go for kReleaseMs, until the run ends.
int runHolder()
{
    // The body of the child process started with SOAK_HOLDER. It locks the row with FOR UPDATE and
    // changes nothing, so stock checks need not take it into account.
    QCoreApplication app(g_stationArgc, nullptr);
    if (!openDatabase(qEnvironmentVariableIntValue("SOAK_PORT"), qEnvironmentVariable("SOAK_DB")))
        return 2;
    const int item = qEnvironmentVariableIntValue("SOAK_HELD_ITEM");
    const QDeadlineTimer deadline(qint64(qEnvironmentVariableIntValue("SOAK_SECONDS")) * 1000);
    int holds = 0;
    while (!deadline.hasExpired()) {
        // The lock lasts as long as the transaction. Without START TRANSACTION the SELECT would
        // commit by itself and let go at once. A failure of either statement ends the process with
        // 3.
        if (!Bench::run(QStringLiteral("START TRANSACTION"))
            || !Bench::run(QStringLiteral("SELECT `id` FROM `inventory` WHERE `id` = ? FOR UPDATE"), { item }))
            return 3;
        ++holds;
        // Both pauses are cut to the time left, so the holder ends with the run instead of up to
        // 20 s after it.
        QThread::msleep(quint32(qMin<qint64>(kHoldMs, qMax<qint64>(0, deadline.remainingTime()))));
        // Ends the transaction and with it the lock; there is nothing to undo.
        Bench::run(QStringLiteral("ROLLBACK"));
        QThread::msleep(quint32(qMin<qint64>(kReleaseMs, qMax<qint64>(0, deadline.remainingTime()))));
    }
    // Read by main() as the number after the first tab, so nothing else may be printed to standard
    // output before it.
    std::printf("HOLDS\t%d\n", holds);
    std::fflush(stdout);
    return 0;
}

// ---- the run ---------------------------------------------------------------------------------------

qlonglong number(const QString& sql, const QVariantList& values = {})
{
    // A query without a row gives -1, which no count can be, so the checks that expect 0 or a
    // count fail on it. An SQL NULL would read as 0, hence the COALESCE in the queries that use
    // MAX.
    QSqlQuery q = exec(sql, values);
    return q.next() ? q.value(0).toLongLong() : -1;
}

double decimal(const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q = exec(sql, values);
    return q.next() ? q.value(0).toDouble() : qQNaN();
}

// Gives the id the server assigned. Without one the conversion yields 0, the value main() looks
// for before it starts the workstations.
int insertRow(const QString& sql, const QVariantList& values)
{
    QSqlQuery q = exec(sql, values);
    return q.lastInsertId().toInt();
}

// These counters run since the server started, so they mean something only as a difference of two
// readings. A counter the server does not know reads -1 both times and shows as 0 in the report.
// The name is put into the SQL text directly and must be a plain literal.
qlonglong serverStatus(const char* name)
{
    QSqlQuery q = exec(QStringLiteral("SHOW GLOBAL STATUS LIKE '%1'").arg(QLatin1String(name)));
    return q.next() ? q.value(1).toLongLong() : -1;
}

// Prints the line in either case and goes on, so one run shows every check that fails. The count
// ends up in the exit code of main().
bool checkThat(bool ok, const QString& what, int* failures)
{
    std::printf("  %-6s %s\n", ok ? "ok" : "WRONG", qPrintable(what));
    if (!ok)
        ++*failures;
    return ok;
}
}

// One program plays three parts, chosen by the environment: holder, workstation, or the parent
// that prepares the data, starts the others and checks the result. The parent returns 0 when
// everything adds up, 1 when the set-up fails and 3 when a check fails.
int main(int argc, char** argv)
{
    // Tested before anything else is made, so a child neither starts a server nor prepares data,
    // nor starts children of its own.
    if (qEnvironmentVariableIsSet("SOAK_HOLDER"))
        return runHolder();
    if (qEnvironmentVariableIsSet("SOAK_INDEX"))
        return runWorkstation();

    QTemporaryDir home;
    // Set ahead of the application object and inherited by the children, so parent and
    // workstations share one temporary configuration folder and leave the user's own alone.
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    setProgramDir(QStringLiteral(QUARN_STAGE_DIR));
    int seconds = 180;
    QString datasetDir;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--short"))
            seconds = 20;
        else if (args.at(i) == QLatin1String("--seconds") && i + 1 < args.size())
            seconds = args.at(++i).toInt();
        else if (args.at(i) == QLatin1String("--stations") && i + 1 < args.size())
            kWorkstations = args.at(++i).toInt();
        else if (args.at(i) == QLatin1String("--resave-mix"))
            qputenv("SOAK_RESAVE_MIX", "1");
        else
            datasetDir = args.at(i);
    }

    Server server;
    // A data set's server already has its database under this name. Without a data set a fresh one
    // is made below and gets its tables from the shipped schema.
    const QString database = datasetDir.isEmpty() ? QStringLiteral("quarn_bench_soak") : QStringLiteral("quarn_bench");
    if (!datasetDir.isEmpty()) {
        if (!server.startDataset(QStringLiteral(QUARN_DATASET_SCRIPT), datasetDir)
            || !openDatabase(server.port(), database))
            return 1;
    } else {
        if (!server.start(home.path()) || !openFreshDatabase(server.port(), database))
            return 1;
        QString error;
        if (!ShippedSchema::create(QSqlDatabase::database(), QStringLiteral("bench"), &error)) {
            std::fprintf(stderr, "schema: %s\n", qPrintable(error));
            return 1;
        }
    }
    std::printf("%s, %d workstations, %d s\n", datasetDir.isEmpty() ? "fresh database" : "realistic data set",
        kWorkstations, seconds);

    // The shared things: items and profiles with plenty of stock, orders of one line with four steps.
    const QDate today = QDate::currentDate();
    // Seconds since the epoch in base 36, a short text that grows with time. It goes into names
    // and codes, so a second run on the same data set does not collide with the rows of the first.
    const QString run = QString::number(QDateTime::currentSecsSinceEpoch(), 36);
    QList<int> items;
    QList<int> profiles;
    // The stock of 100000 is large beside the 1 to 4 pieces a document takes, so saves do not fail
    // for want of stock and the totals stay easy to follow.
    for (int i = 0; i < kItems; ++i)
        items << insertRow(QStringLiteral("INSERT INTO `inventory` (`name`, `spec`, `color`, `warehouse`, `unit`, "
                                          "`quantity`, `price_in`, `price_out`) VALUES (?, 'S', '白', '五金', '个', "
                                          "100000, 10, 12)"),
            { QStringLiteral("浸泡件%1-%2").arg(run).arg(i) });
    for (int i = 0; i < kProfiles; ++i)
        profiles << insertRow(QStringLiteral("INSERT INTO `inventory` (`name`, `spec`, `color`, `warehouse`, `unit`, "
                                             "`length`, `trash`, `quantity`, `price_in`, `price_out`) VALUES (?, '60', "
                                             "'白', '型材', '支', 6, 0.3, 100000, 10, 12)"),
            { QStringLiteral("浸泡型材%1-%2").arg(run).arg(i) });
    // Each order starts with nothing received and no progress, so at the end both figures can be
    // compared with the payments and steps of this run alone.
    QList<int> orders;
    QList<int> steps;
    for (int o = 0; o < kOrders; ++o) {
        const QString code = QStringLiteral("SOAK-%1-S%2").arg(run).arg(o);
        orders << insertRow(QStringLiteral("INSERT INTO `order` (`code`, `customer`, `money_sum`, `money_cut`, "
                                           "`money_get`, `process_status`, `order_date`) VALUES (?, '浸泡', 100000, 0, "
                                           "0, 0, ?)"),
            { code, today });
        const int line = insertRow(QStringLiteral("INSERT INTO `order_item` (`order_id`, `code`, `order_code`, "
                                                  "`back`) VALUES (?, 'P', ?, 0)"),
            { orders.last(), code });
        // Stored open, with a finish_flag of -1 and no end time, the pair that the check of
        // finished steps expects to agree.
        for (const QString& name : kSteps)
            steps << insertRow(QStringLiteral("INSERT INTO `step_item` (`order_item_id`, `name`, `order_code`, "
                                              "`customer`, `status`, `finish_flag`, `start_time`) VALUES (?, ?, ?, "
                                              "'浸泡', '未分配', -1, NOW())"),
                { line, name, code });
    }
    // Inserted only where the name is missing, since a data set that was soaked before already
    // holds these workers. assign() builds the same names from its index.
    for (int w = 0; w < kWorkstations; ++w)
        Bench::run(QStringLiteral("INSERT INTO `worker` (`name`) SELECT ? FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM "
                                  "`worker` WHERE `name` = ?)"),
            { QStringLiteral("工%1").arg(w), QStringLiteral("工%1").arg(w) });
    // What the order form works on: leftover pieces of every profile, the item the holding terminal
    // locks, orders whose new lines several workstations save at once, stored lines saved again by
    // pieces and orders saved again by metres, each with its stock taken as the form takes it.
    reloadGlobalParameters();
    // The same values as in runWorkstation(), so the lines stored by the set-up are rounded and
    // booked like those of the run.
    g_money_precision = 2;
    g_length_precision = 2;
    g_auto_inventory_stock_out = true;
    UserModel::currentUser()->loginWithoutAccount(UserModel::superUserName());
    for (int profile : std::as_const(profiles))
        for (double left : { 2.5, 1.8, 3.2 })
            Bench::run(QStringLiteral("INSERT INTO `inventory_left` (`inventory_id`, `name`, `spec`, `color`, `unit`, "
                                      "`length`, `length_left`, `left_date`, `trash`) SELECT `id`, `name`, `spec`, "
                                      "`color`, `unit`, 6, ?, CURDATE(), 0.3 FROM `inventory` WHERE `id` = ?"),
                { left, profile });
    // A row of its own outside items, so that other kinds do not run into its lock by chance. That
    // is what gives the figure for busy refusals outside the held kind its meaning.
    const int heldItem = insertRow(QStringLiteral("INSERT INTO `inventory` (`name`, `spec`, `color`, `warehouse`, "
                                                  "`unit`, `quantity`, `price_in`, `price_out`) VALUES (?, 'S', '白', "
                                                  "'五金', '个', 100000, 10, 12)"),
        { QStringLiteral("浸泡占用件%1").arg(run) });
    QList<int> entryOrders;
    for (int o = 0; o < kEntryOrders + kMetreOrders + 1; ++o)
        entryOrders << insertRow(
            QStringLiteral("INSERT INTO `order` (`code`, `customer`, `money_cut`, `process_status`, "
                           "`order_date`) VALUES (?, '浸泡', 0, 0, ?)"),
            { QStringLiteral("SOAK-%1-E%2").arg(run).arg(o), today });
    // Both slices must be taken before entryOrders is cut to its first three below; afterwards the
    // other orders would be gone from the list.
    const QList<int> metreOrders = entryOrders.mid(kEntryOrders, kMetreOrders);
    const int resavedOrder = entryOrders.last();
    entryOrders = entryOrders.mid(0, kEntryOrders);
    QList<int> resavedLines;
    bool entryMade = true;
    // Stores one line the way a workstation does: cutting-list rows of 2 × 1500 = 3000 under a
    // temporary id, then saveLine(). It returns the id the line has after the save, which is what
    // resaveLine() later loads.
    const auto storeLine = [&](int orderId, const QList<int>& materials) {
        OrderItemModel line(-1);
        line.order_id = orderId;
        line.name = QStringLiteral("平开门");
        line.code = QStringLiteral("P");
        line.quantity = 1;
        line.money = 100;
        line.door()->count = 1;
        OrderEntrySave::LineSave save;
        save.item = &line;
        save.rowsId = OrderEntrySave::newTempId();
        save.handler = QStringLiteral("浸泡");
        for (int m : materials)
            Bench::run(QStringLiteral("INSERT INTO `out_item` (`order_item_id`, `name`, `size`, `count`, `total`, "
                                      "`color`, `spec`, `item_name`, `stock_flag`) SELECT ?, '边框', '1500', 2, 3000, "
                                      "`color`, `spec`, `name`, -1 FROM `inventory` WHERE `id` = ?"),
                { save.rowsId, m });
        QString why;
        // The save stands on the left of &&, so it runs even when an earlier one has failed, and
        // each failure prints its reason.
        entryMade = OrderEntrySave::saveLine(save, &why) && entryMade;
        if (!why.isEmpty())
            std::fprintf(stderr, "set-up line: %s\n", qPrintable(why));
        return line.id;
    };
    g_auto_stock_by_meter = false;
    // The re-save mix saves one line of each workstation's own order again, over the same profiles.
    const bool resaveMix = qEnvironmentVariableIsSet("SOAK_RESAVE_MIX");
    for (int l = 0; l < (resaveMix ? kWorkstations : kResavedLines); ++l)
        resavedLines << storeLine(resaveMix ? orders.at(l % kOrders) : resavedOrder,
            resaveMix ? QList<int> { profiles.at(l % kProfiles), profiles.at((l + 1) % kProfiles) }
                      : QList<int> { profiles.at(l % kProfiles) });
    g_auto_stock_by_meter = true;
    for (int o = 0; o < kMetreOrders; ++o) {
        // Half the orders list the profiles the other way round.
        const int a = profiles.at(o % kProfiles);
        // Order 0 lists profiles 0 and 1, order 1 lists 2 and 1, order 2 lists 2 and 3, order 3
        // lists 4 and 3. Each gets a second line with its own first profile, so one order takes
        // the same profile in two lines.
        const int b = profiles.at((o + 1) % kProfiles);
        storeLine(metreOrders.at(o), o % 2 ? QList<int> { b, a } : QList<int> { a, b });
        storeLine(metreOrders.at(o), { a });
        // Loaded after its lines are stored, then saved by metres so that its stock is taken
        // before the starting balances are read.
        OrderModel order(metreOrders.at(o));
        OrderEntrySave::Order save;
        save.order = &order;
        save.handler = QStringLiteral("浸泡");
        QString why;
        entryMade = OrderEntrySave::saveOrder(save, &why) && entryMade;
    }
    // An id of 0 stands for a failed insert. Stopping here keeps it from reaching the
    // workstations, where each save on it would show up as a refusal.
    if (!entryMade || items.contains(0) || profiles.contains(0) || orders.contains(0) || steps.contains(0)) {
        std::fprintf(stderr, "the shared orders and items could not be made\n");
        return 1;
    }
    // Each item's stock plus what stored lines hold booked of it, and each piece's length plus what
    // was cut of it: a save moves stock between the two, never more or less.
    const QList<int> stockItems = items + profiles + QList<int> { heldItem };
    // Takes the same id twice. A stock-out of 4 turns 100000 into 99996 in stock plus 4 booked, so
    // the sum stays put. Lines with inventory_type 1 are left out, as they book leftover pieces
    // and belong to the other ledger.
    const QString itemLedger = QStringLiteral("SELECT `quantity` + (SELECT COALESCE(SUM(`quantity`), 0) FROM "
                                              "`stock_out_item` WHERE COALESCE(`inventory_type`, "
                                              "0) = 0 AND `inventory_id` = ?) FROM `inventory` WHERE `id` = ?");
    // Read after the set-up saves and before the first process starts. Taken earlier or later, the
    // balance would include changes that the check does not explain.
    QHash<int, double> itemStart;
    for (int item : stockItems)
        itemStart.insert(item, decimal(itemLedger, { item, item }));
    // The same idea for one piece: 2.5 cut by 1.5 leaves 1.0, and 1.0 + 1.5 is 2.5 again. A piece
    // that is no longer in inventory_left is looked up in inventory_left_removed, so using it up
    // does not lose it from the sum.
    const QString pieceLedger = QStringLiteral(
        "SELECT p.`left` + (SELECT COALESCE(SUM(`quantity`), 0) FROM `stock_out_item` WHERE `inventory_type` = 1 AND "
        "`inventory_id` = p.`id`) FROM (SELECT `id`, `length_left` AS `left` FROM `inventory_left` WHERE `id` = ? "
        "UNION "
        "ALL SELECT `piece_id`, `length_left` FROM `inventory_left_removed` WHERE `piece_id` = ?) p");
    QHash<int, double> pieceStart;
    {
        // The pieces that exist once the set-up is done. Pieces that come into being during the
        // run have no starting value and are not in this map.
        QSqlQuery q = exec(
            QStringLiteral("SELECT `id` FROM `inventory_left` WHERE `inventory_id` IN (%1)").arg(joined(profiles)));
        QList<int> ids;
        while (q.next())
            ids << q.value(0).toInt();
        for (int piece : std::as_const(ids))
            pieceStart.insert(piece, decimal(pieceLedger, { piece, piece }));
    }
    // The lines the set-up stored. Their stock-out documents are older than firstOut, so the check
    // for distinct codes names them through this list.
    const QList<int> entryLines = [&] {
        QList<int> out;
        QSqlQuery q = exec(QStringLiteral("SELECT `id` FROM `order_item` WHERE `order_id` IN (%1)")
                               .arg(joined(entryOrders + metreOrders + QList<int> { resavedOrder })));
        while (q.next())
            out << q.value(0).toInt();
        return out;
    }();
    // Where this run's rows begin.
    const qlonglong firstIn = number(QStringLiteral("SELECT COALESCE(MAX(`id`), 0) FROM `stock_in`"));
    // The highest id before the run; a row above it was added by the run. This holds because ids
    // grow and nothing but the workstations writes to this server meanwhile.
    const qlonglong firstOut = number(QStringLiteral("SELECT COALESCE(MAX(`id`), 0) FROM `stock_out`"));
    const qlonglong firstCheck = number(QStringLiteral("SELECT COALESCE(MAX(`id`), 0) FROM `inventory_check`"));
    const qlonglong firstSale = number(QStringLiteral("SELECT COALESCE(MAX(`id`), 0) FROM `sale`"));
    const qlonglong lockWaits = serverStatus("Innodb_row_lock_waits");
    const qlonglong lockWaitMs = serverStatus("Innodb_row_lock_time");
    const qlonglong deadlocks = serverStatus("Innodb_deadlocks");

    QList<QProcess*> stations;
    QElapsedTimer clock;
    clock.start();
    for (int w = 0; w < kWorkstations; ++w) {
        auto* p = new QProcess(&app);
        // Starts from the parent's environment, so the configuration folder and the switch for the
        // re-save mix reach the child without being named here.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SOAK_INDEX"), QString::number(w));
        env.insert(QStringLiteral("SOAK_PORT"), QString::number(server.port()));
        env.insert(QStringLiteral("SOAK_DB"), database);
        env.insert(QStringLiteral("SOAK_SECONDS"), QString::number(seconds));
        env.insert(QStringLiteral("SOAK_ITEMS"), joined(items));
        env.insert(QStringLiteral("SOAK_PROFILES"), joined(profiles));
        env.insert(QStringLiteral("SOAK_ORDERS"), joined(orders));
        env.insert(QStringLiteral("SOAK_STEPS"), joined(steps));
        env.insert(QStringLiteral("SOAK_RUN"), run);
        env.insert(QStringLiteral("SOAK_ENTRY_ORDERS"), joined(entryOrders));
        env.insert(QStringLiteral("SOAK_RESAVED_LINES"), joined(resavedLines));
        env.insert(QStringLiteral("SOAK_METRE_ORDERS"), joined(metreOrders));
        env.insert(QStringLiteral("SOAK_HELD_ITEM"), QString::number(heldItem));
        p->setProcessEnvironment(env);
        // Keeps error output out of the stream that carries the tallies, and lets it be shown on
        // its own when the process ends badly.
        p->setProcessChannelMode(QProcess::SeparateChannels);
        // The same executable without arguments; the variables set above decide its part.
        p->start(QCoreApplication::applicationFilePath(), {});
        stations << p;
    }
    auto* holder = new QProcess(&app);
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Set for this process alone, and SOAK_INDEX is not set, so it takes the holder's path.
        env.insert(QStringLiteral("SOAK_HOLDER"), QStringLiteral("1"));
        env.insert(QStringLiteral("SOAK_PORT"), QString::number(server.port()));
        env.insert(QStringLiteral("SOAK_DB"), database);
        env.insert(QStringLiteral("SOAK_SECONDS"), QString::number(seconds));
        env.insert(QStringLiteral("SOAK_HELD_ITEM"), QString::number(heldItem));
        holder->setProcessEnvironment(env);
        holder->setProcessChannelMode(QProcess::SeparateChannels);
        holder->start(QCoreApplication::applicationFilePath(), {});
    }
    QMap<QString, Tally> total;
    int broken = 0;
    for (QProcess* p : stations) {
        // The wait is four times the run but at least ten minutes: 720 s for a run of 180 s, 600 s
        // for one of 20 s. A workstation that fails here has its figures left out, so the checks
        // that compare stored rows with reported saves can fail along with it.
        if (!p->waitForFinished(qMax(600, seconds * 4) * 1000) || p->exitCode() != 0) {
            ++broken;
            std::fprintf(stderr, "a workstation ended badly: %s\n", p->readAllStandardError().constData());
            continue;
        }
        const QList<QByteArray> lines = p->readAllStandardOutput().split('\n');
        for (const QByteArray& line : lines) {
            if (line.startsWith("LONG\t"))
                std::printf("workstation %lld: %s\n", qlonglong(stations.indexOf(p)), line.mid(5).constData());
            const QList<QByteArray> f = line.split('\t');
            // Passes over the LONG lines, the empty end of the output and anything cut short. The
            // positions below follow the order in which Workstation::run() prints the fields.
            if (f.size() < 12 || f.at(0) != "TALLY")
                continue;
            Tally& t = total[QString::fromUtf8(f.at(1))];
            t.ran += f.at(2).toLongLong();
            t.stored += f.at(3).toLongLong();
            t.retries += f.at(4).toLongLong();
            t.deadlocks += f.at(5).toLongLong();
            t.lockTimeouts += f.at(6).toLongLong();
            t.refusedBusy += f.at(7).toLongLong();
            t.ms += f.at(8).toDouble();
            t.maxMs = qMax(t.maxMs, f.at(9).toDouble());
            for (const QByteArray& reason : f.at(10).split('|')) {
                // With no reasons the split yields one empty part, which has no '=' and is
                // skipped.
                const int at = reason.lastIndexOf('=');
                if (at > 0)
                    t.refused[QString::fromUtf8(reason.left(at))] += reason.mid(at + 1).toLongLong();
            }
            for (const QByteArray& ms : f.at(11).split(','))
                if (!ms.isEmpty())
                    t.times << ms.toDouble();
        }
    }
    int holds = 0;
    // A broken holder counts like a broken workstation, since without it the held item was not
    // locked as planned.
    if (!holder->waitForFinished(qMax(600, seconds * 4) * 1000) || holder->exitCode() != 0) {
        ++broken;
        std::fprintf(stderr, "the holding terminal ended badly: %s\n", holder->readAllStandardError().constData());
    } else {
        const QByteArray out = holder->readAllStandardOutput();
        holds = out.mid(out.indexOf('\t') + 1).trimmed().toInt();
    }
    // Runs from before the first process was started until the last one was read, so the saves per
    // second come out a little below the rate during the run itself.
    const double elapsed = clock.elapsed() / 1000.0;

    std::printf("\n%-14s %7s %7s %7s %9s %8s %8s %8s %8s %8s  %s\n", "kind", "ran", "stored", "retried", "deadlock",
        "lockwait", "busy", "avg ms", "med ms", "max ms", "refused for what the records said");
    Tally sum;
    qint64 busyOutsideHeld = 0;
    for (auto it = total.cbegin(); it != total.cend(); ++it) {
        const Tally& t = it.value();
        QStringList reasons;
        for (auto r = t.refused.cbegin(); r != t.refused.cend(); ++r)
            reasons << QStringLiteral("%1 ×%2").arg(r.key()).arg(r.value());
        // The kind's name is Chinese: pad by characters, not bytes.
        std::printf("%s %7lld %7lld %7lld %9lld %8lld %8lld %8.1f %8.1f %8.1f  %s\n",
            qPrintable(it.key().leftJustified(12, QLatin1Char(' '))), t.ran, t.stored, t.retries, t.deadlocks,
            t.lockTimeouts, t.refusedBusy, t.ran ? t.ms / t.ran : 0.0, median(t.times), t.maxMs,
            qPrintable(reasons.join(QStringLiteral("; "))));
        // Only reported, not checked: a busy refusal of another kind does not change the exit
        // code.
        if (it.key() != QString::fromUtf8(kHeldKind))
            busyOutsideHeld += t.refusedBusy;
        sum.ran += t.ran;
        sum.stored += t.stored;
        sum.retries += t.retries;
        sum.refusedBusy += t.refusedBusy;
        sum.maxMs = qMax(sum.maxMs, t.maxMs);
    }
    std::printf("all: %lld saves in %.1f s (%.1f a second), %lld retried, %lld refused as busy; server: %lld row "
                "lock waits (%lld ms), %lld deadlocks\n",
        sum.ran, elapsed, sum.ran / elapsed, sum.retries, sum.refusedBusy,
        serverStatus("Innodb_row_lock_waits") - lockWaits, serverStatus("Innodb_row_lock_time") - lockWaitMs,
        serverStatus("Innodb_deadlocks") - deadlocks);
    std::printf("refused as busy without needing the held item: %lld\n", busyOutsideHeld);
    std::printf("the longest save took %.1f ms; the holding terminal held its item %d times for %d s\n", sum.maxMs,
        holds, kHoldMs / 1000);

    // What the stored rows say, by SQL.
    std::printf("\nchecks:\n");
    // Broken processes already count here, and the check below adds one more. The exact number
    // does not matter later, only whether it is zero.
    int failures = broken;
    checkThat(broken == 0, QStringLiteral("every workstation ran to its end"), &failures);
    int stockWrong = 0;
    for (int item : stockItems) {
        const double now = decimal(itemLedger, { item, item });
        const double in = decimal(QStringLiteral("SELECT COALESCE(SUM(l.`quantity`), 0) FROM `stock_in_item` l JOIN "
                                                 "`stock_in` d ON d.`id` = l.`stock_in_id` WHERE d.`id` > ? AND "
                                                 "l.`inventory_id` = ?"),
            { firstIn, item });
        const double counted = decimal(QStringLiteral("SELECT COALESCE(SUM(`actual_quantity` - `virtual_quantity`), 0) "
                                                      "FROM `inventory_check` WHERE `id` > ? AND `inventory_id` = ?"),
            { firstCheck, item });
        // Stock-outs and sales cancel out within the ledger, so only stock-in and counts may move
        // it: 100000 at the start, 5 in and a count 2 below the books must give 100003. The
        // tolerance absorbs the rounding of sums of doubles.
        if (qAbs(itemStart.value(item) + in + counted - now) > 1e-6) {
            ++stockWrong;
            std::printf("    item %d: %.4f in stock and booked, %.4f + %.4f in + %.4f counted\n", item, now,
                itemStart.value(item), in, counted);
        }
    }
    checkThat(stockWrong == 0,
        QStringLiteral("stock of %1 shared items + what stored lines booked = start + stock-in + counts (%2 off)")
            .arg(stockItems.size())
            .arg(stockWrong),
        &failures);
    int piecesWrong = 0;
    for (auto it = pieceStart.cbegin(); it != pieceStart.cend(); ++it) {
        const double now = decimal(pieceLedger, { it.key(), it.key() });
        // Nothing adds to a piece, so its length left plus what was cut must equal the start
        // exactly, apart from rounding.
        if (qAbs(it.value() - now) > 1e-6) {
            ++piecesWrong;
            std::printf("    piece %d: %.4f left and cut, %.4f at the start\n", it.key(), now, it.value());
        }
    }
    checkThat(piecesWrong == 0
            && number(QStringLiteral("SELECT COUNT(*) FROM `inventory_left` WHERE `length_left` < 0")) == 0,
        QStringLiteral("%1 leftover pieces: length left + cut = start (%2 off), none below nothing")
            .arg(pieceStart.size())
            .arg(piecesWrong),
        &failures);
    // A row can be tied to its stock-out line from either side: the line names the row in
    // out_item_id, or the row names the line in stock_flag. One of the two is enough, and rows
    // with neither are counted.
    checkThat(number(QStringLiteral(
                  "SELECT COUNT(*) FROM `out_item` o JOIN `order_item` i ON i.`id` = "
                  "o.`order_item_id` WHERE i.`order_id` IN (%1) AND NOT EXISTS (SELECT 1 FROM "
                  "`stock_out_item` s WHERE s.`out_item_id` = o.`id`) AND NOT EXISTS (SELECT 1 FROM `stock_out_item` s "
                  "WHERE s.`id` = o.`stock_flag`)")
                         .arg(joined(entryOrders + metreOrders + QList<int> { resavedOrder })))
            == 0,
        QStringLiteral("every cutting-list row of the order form's lines is booked"), &failures);
    const qlonglong newLines
        = number(QStringLiteral("SELECT COUNT(*) FROM `order_item` WHERE `order_id` IN (%1)").arg(joined(entryOrders)));
    // A kind that did not run has no entry and reads as 0 stored. In the re-save mix this compares
    // 0 lines with 0, so the check still holds.
    checkThat(newLines == total.value(QStringLiteral("同单两行(按支)")).stored,
        QStringLiteral("%1 lines of the shared orders stored = %2 reported")
            .arg(newLines)
            .arg(total.value(QStringLiteral("同单两行(按支)")).stored),
        &failures);
    const qlonglong processing
        = number(QStringLiteral("SELECT COUNT(*) FROM `stock_out` WHERE `order_item_id` IN (SELECT "
                                "`id` FROM `order_item` WHERE `order_id` IN (%1))")
                     .arg(joined(entryOrders)));
    checkThat(processing == newLines,
        QStringLiteral("%1 processing documents of those lines, one each").arg(processing), &failures);
    const qlonglong runDocuments = number(QStringLiteral("SELECT COUNT(*) FROM `stock_out` WHERE `id` > ? OR "
                                                         "`order_item_id` IN (%1)")
                                              .arg(joined(entryLines)),
        { firstOut });
    const qlonglong runCodes = number(QStringLiteral("SELECT COUNT(DISTINCT `code`) FROM `stock_out` WHERE `id` > ? OR "
                                                     "`order_item_id` IN (%1)")
                                          .arg(joined(entryLines)),
        { firstOut });
    // Fewer distinct codes than documents means that two saves were given the same one: ten
    // documents with one code twice show nine. A document without a code also fails, as
    // COUNT(DISTINCT) leaves NULL out.
    checkThat(runDocuments == runCodes,
        QStringLiteral("stock-out documents of the run and of the set-up lines: %1, %2 distinct codes")
            .arg(runDocuments)
            .arg(runCodes),
        &failures);
    const qlonglong payRows
        = number(QStringLiteral("SELECT COUNT(*) FROM `pay` WHERE `order_id` IN (%1)").arg(joined(orders)));
    checkThat(payRows == total.value(QStringLiteral("付款")).stored,
        QStringLiteral("%1 payments stored = %2 reported").arg(payRows).arg(total.value(QStringLiteral("付款")).stored),
        &failures);
    checkThat(
        number(QStringLiteral("SELECT COUNT(*) FROM `order` o WHERE o.`id` IN (%1) AND ROUND(o.`money_get`, 2) <> "
                              "(SELECT ROUND(COALESCE(SUM(p.`pay_money`), 0), 2) FROM `pay` p WHERE p.`order_id` "
                              "= o.`id`)")
                   .arg(joined(orders)))
            == 0,
        QStringLiteral("money received of every shared order = its payments"), &failures);
    for (const char* table : { "stock_in", "stock_out", "sale" }) {
        // The table names are literals put into the SQL text, and each needs the starting id of
        // its own table. A table added to the list without a case here would be measured against
        // the sales.
        const qlonglong first = QByteArray(table) == "stock_in" ? firstIn
            : QByteArray(table) == "stock_out"                  ? firstOut
                                                                : firstSale;
        const qlonglong rows
            = number(QStringLiteral("SELECT COUNT(*) FROM `%1` WHERE `id` > ?").arg(QLatin1String(table)), { first });
        const qlonglong codes
            = number(QStringLiteral("SELECT COUNT(DISTINCT `code`) FROM `%1` WHERE `id` > ?").arg(QLatin1String(table)),
                { first });
        checkThat(rows == codes,
            QStringLiteral("%1: %2 documents, %3 distinct codes").arg(QLatin1String(table)).arg(rows).arg(codes),
            &failures);
    }
    const qlonglong stockIns = number(QStringLiteral("SELECT COUNT(*) FROM `stock_in` WHERE `id` > ?"), { firstIn });
    checkThat(stockIns == total.value(QStringLiteral("入库单")).stored,
        QStringLiteral("%1 stock-in documents stored = %2 reported")
            .arg(stockIns)
            .arg(total.value(QStringLiteral("入库单")).stored),
        &failures);
    const qlonglong sales = number(QStringLiteral("SELECT COUNT(*) FROM `sale` WHERE `id` > ?"), { firstSale });
    checkThat(sales == total.value(QStringLiteral("销售")).stored,
        QStringLiteral("%1 sales stored = %2 reported").arg(sales).arg(total.value(QStringLiteral("销售")).stored),
        &failures);
    // The expression counts finished steps in whole percent: 3 of 4 give 300 DIV 4 = 75, so 0.75.
    // DIV drops the fraction, so 1 of 3 would be 0.33, and the stored progress has to be cut in
    // the same way.
    checkThat(
        number(QStringLiteral("SELECT COUNT(*) FROM `order` o WHERE o.`id` IN (%1) AND o.`process_status` <> "
                              "(SELECT (SUM(s.`finish_flag` > 0) * 100 DIV COUNT(*)) / 100 FROM `step_item` s JOIN "
                              "`order_item` i ON i.`id` = s.`order_item_id` WHERE i.`order_id` = o.`id`)")
                   .arg(joined(orders)))
            == 0,
        QStringLiteral("progress of every shared order = its finished steps"), &failures);
    // Both comparisons give 0 or 1, so the row is counted when just one of them is true: finished
    // without an end time, or open with one.
    checkThat(number(QStringLiteral("SELECT COUNT(*) FROM `step_item` WHERE `id` IN (%1) AND (`finish_flag` > 0) <> "
                                    "(`end_time` IS NOT NULL)")
                         .arg(joined(steps)))
            == 0,
        QStringLiteral("every finished step has its end time, every open one none"), &failures);
    // Steps are handed out again and again during the run, so a second row would mean that an
    // assignment added to the log instead of replacing the earlier entry. A step that was not
    // assigned has no row and passes.
    checkThat(
        number(QStringLiteral("SELECT COUNT(*) FROM (SELECT `step_item_id` FROM `make_log` WHERE `step_item_id` IN "
                              "(%1) GROUP BY `step_item_id` HAVING COUNT(*) > 1) t")
                   .arg(joined(steps)))
            == 0,
        QStringLiteral("one work log row per assigned step"), &failures);
    // Worker and log row are written by the same assignment. A difference would mean that two
    // assignments of one step were mixed, one leaving its name on the step and the other in the
    // log.
    checkThat(number(QStringLiteral("SELECT COUNT(*) FROM `make_log` l JOIN `step_item` s ON s.`id` = l.`step_item_id` "
                                    "WHERE s.`id` IN (%1) AND s.`worker` <> l.`worker`")
                         .arg(joined(steps)))
            == 0,
        QStringLiteral("every assigned step names the worker of its log row"), &failures);
    std::printf("%s\n", failures == 0 ? "everything adds up" : "SOMETHING DOES NOT ADD UP");
    return failures == 0 ? 0 : 3;
}
