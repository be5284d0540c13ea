// What the order windows say when a save or a deletion is refused through no fault of the clerk's: a restore
// running, the row held by another workstation, the row deleted by another, the server lost.

#include "extcostdlg.h"
#include "extcostform.h"
#include "orderitemservice.h"
#include "orderview.h"
#include "refusalroads.h"
#include "rowtest.h"
#include "usermodel.h"

#include <QToolButton>
#include <QtTest>

using namespace RefusalRoads;
using RowTest::exec;
using RowTest::insert;

namespace {

// Leaves exactly one order in the database and returns its id. The roads below count on that: one
// expects a single list row, another reads the order's id without a WHERE.
int makeOrder()
{
    for (const char* table : { "order", "order_item", "ext_cost", "pay" })
        exec(QStringLiteral("DELETE FROM `%1`").arg(QLatin1String(table)));
    // Dated today by the server, because the deletion road filters the list by the current date.
    return insert("INSERT INTO `order` (`code`, `customer`, `order_date`, `money_sum`, `money_get`, `money_cut`, "
                  "`pay_status`, `process_status`, `user`) VALUES ('D-1', '张三', CURDATE(), 1000, 100, 0, 0, 0, ?)",
        { UserModel::superUserName() });
}

// Each road pairs a function that makes a row and returns its id with that row's table and the
// clerk's act. The act calls strike only once its window is ready, so the window still holds the
// row as it was before the refusal.
QMap<QString, Road> roads()
{
    QMap<QString, Road> r;
    r["订单: 删除"] = { makeOrder, "order", [](int, const std::function<void()>& strike) {
                           OrderView view;
                           view.filterByDate(QDate::currentDate());
                           // The bracketed text is returned in place of a message, so a list that
                           // never showed the order can't pass for a refusal.
                           if (!TestSupport::waitForList(view.model()) || view.model()->rowCount() != 1)
                               return QStringLiteral("<no order shown>");
                           view.selectRow(0);
                           strike();
                           return shownBy([&] { view.del(); }, { "是(Y)" });
                       } };
    r["附加费用: 删除"] = { [] {
                               const int order = makeOrder();
                               // This id is the cost's, not the order's, which is why the act
                               // ignores its argument and looks the order up.
                               return insert("INSERT INTO `ext_cost` (`order_id`, `name`, `money`, `reason`) "
                                             "VALUES (?, '安装', 100, '安装')",
                                   { order });
                           },
        "ext_cost",
        [](int, const std::function<void()>& strike) {
            ExtCostDlg dlg;
            dlg.setOrderId(RowTest::scalar("SELECT `id` FROM `order`").toInt());
            if (dlg.viewExt->model()->rowCount() != 1)
                return QStringLiteral("<no cost shown>");
            // The deletion button needs a current row, set before the strike.
            dlg.viewExt->setCurrentIndex(dlg.viewExt->model()->index(0, 1));
            strike();
            return shownBy([&] { dlg.tbDel->click(); });
        } };
    // The cost doesn't exist yet, so the row struck is the order it would belong to.
    r["附加费用: 添加"] = { makeOrder, "order", [](int id, const std::function<void()>& strike) {
                               ExtCostForm form;
                               form.orderId = id;
                               form.leName->setText(QStringLiteral("安装"));
                               // The figures agree, 10 × 2 = 20.
                               form.lePrice->setText("10");
                               form.leQuantity->setText("2");
                               form.leMoney->setText("20");
                               form.teReason->setPlainText(QStringLiteral("上门安装"));
                               strike();
                               return shownBy([&] { form.pbSave->click(); });
                           } };
    return r;
}

// What the program sets up after the database.
void setUp()
{
    OrderItemService::install(nullptr);
}

} // namespace

REFUSAL_ROADS_MAIN(roads, setUp)
