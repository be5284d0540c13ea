// What the step list and the work log say when a change is refused through no fault of the clerk's: a restore
// running, the row held by another workstation, the row deleted by another, the server lost.

#include "makelogview.h"
#include "refusalroads.h"
#include "rowtest.h"
#include "stepitemview.h"
#include "usermodel.h"

#include <QtTest>

using namespace RefusalRoads;
using RowTest::exec;
using RowTest::insert;

namespace {

// An order line with one step, logged for the day: the id of the step, with the log's after it.
struct Step {
    int step = -1;
    int log = -1;
};

Step makeStep()
{
    for (const char* table : { "order", "order_item", "step_item", "make_log" })
        exec(QStringLiteral("DELETE FROM `%1`").arg(QLatin1String(table)));
    const int order = insert("INSERT INTO `order` (`code`, `customer`, `order_date`, `money_sum`, `money_get`, "
                             "`money_cut`, `pay_status`, `process_status`, `user`) VALUES ('D-1', '张三', CURDATE(), "
                             "100, 0, 0, 0, 0, ?)",
        { UserModel::superUserName() });
    const int line = insert("INSERT INTO `order_item` (`order_id`, `name`, `money`) VALUES (?, '门', 100)", { order });
    Step s;
    s.step = insert("INSERT INTO `step_item` (`order_item_id`, `name`, `order_code`, `customer`, `status`, "
                    "`finish_flag`) VALUES (?, '切割', 'D-1', '张三', '', 0)",
        { line });
    s.log = insert("INSERT INTO `make_log` (`step`, `assign_date`, `priority`, `step_item_id`) "
                   "VALUES ('切割', CURDATE(), 1, ?)",
        { s.step });
    return s;
}

QMap<QString, Road> roads()
{
    QMap<QString, Road> r;
    // A log row deleted meanwhile leaves its step to finish: no gone case for the log's 完成.
    r["加工环节: 完成"] = { [] { return makeStep().step; }, "step_item",
        [](int, const std::function<void()>& strike) {
            StepItemView list;
            list.showStepItems(RowTest::scalar("SELECT `order_item_id` FROM `step_item`").toInt());
            if (list.model()->rowCount() != 1)
                return QStringLiteral("<no step shown>");
            list.setCurrentIndex(list.model()->index(0, 5));
            strike();
            return shownBy([&] { list.setFinished(); });
        } };
    r["工作记录: 完成"] = { [] { return makeStep().log; }, "make_log",
        [](int, const std::function<void()>& strike) {
            MakeLogView view;
            view.filterByDate(QDate::currentDate());
            if (!TestSupport::waitForList(view.model()) || view.model()->rowCount() != 1)
                return QStringLiteral("<no log shown>");
            view.setCurrentIndex(view.model()->index(0, 1));
            strike();
            return shownBy([&] { view.setFinished(); });
        },
        { Restore, Held, Lost } };
    // A cell typed over in place is written at its Enter.
    r["工作记录: 备注 单元格"] = { [] { return makeStep().log; }, "make_log",
        [](int, const std::function<void()>& strike) {
            MakeLogView view;
            view.show();
            view.filterByDate(QDate::currentDate());
            if (!TestSupport::waitForList(view.model()) || view.model()->rowCount() != 1)
                return QStringLiteral("<no log shown>");
            bool typed = false;
            const QString shown = shownBy(
                [&] { typed = typeIntoCell(&view, view.model()->index(0, 14), QStringLiteral("加急"), strike); });
            return typed ? shown : QStringLiteral("<no cell to type into>");
        } };
    r["工作记录: 删除"] = { [] { return makeStep().log; }, "make_log",
        [](int, const std::function<void()>& strike) {
            MakeLogView view;
            view.filterByDate(QDate::currentDate());
            if (!TestSupport::waitForList(view.model()) || view.model()->rowCount() != 1)
                return QStringLiteral("<no log shown>");
            view.selectRow(0);
            strike();
            return shownBy([&] { view.del(); }, { "是(Y)" });
        } };
    return r;
}

} // namespace

REFUSAL_ROADS_MAIN(roads, nullptr)
