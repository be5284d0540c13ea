// What the order entry says when a change of its lines or cutting list is refused through no fault of the clerk's:
// a restore running, the row held by another workstation, the row deleted by another, the server lost.

#include "globalparam.h"
#include "localsetting.h"
#include "orderform.h"
#include "orderitemmodelservice.h"
#include "outitemview.h"
#include "refusalroads.h"
#include "rowtest.h"
#include "testsupport.h"
#include "usermodel.h"

#include <QToolButton>
#include <QtTest>

using namespace RefusalRoads;
using RowTest::exec;
using RowTest::insert;
using RowTest::scalar;

namespace {

// An order with one line of one cutting-list row: the line's id.
int makeLine()
{
    for (const char* table : { "order", "order_item", "out_item", "step_item", "stock_out", "stock_out_item" })
        exec(QStringLiteral("DELETE FROM `%1`").arg(QLatin1String(table)));
    const int order = insert("INSERT INTO `order` (`code`, `customer`, `order_date`, `money_sum`, `money_get`, "
                             "`money_cut`, `pay_status`, `process_status`, `user`) VALUES ('D-1', '张三', CURDATE(), "
                             "100, 0, 0, 0, 0, ?)",
        { UserModel::superUserName() });
    const int line = insert("INSERT INTO `order_item` (`order_id`, `order_code`, `name`, `money`) "
                            "VALUES (?, 'D-1', '门', 100)",
        { order });
    insert("INSERT INTO `out_item` (`order_item_id`, `name`, `size`, `count`, `total`) VALUES (?, '扇框', '720', 2, "
           "1440)",
        { line });
    return line;
}

QMap<QString, Road> roads()
{
    QMap<QString, Road> r;
    r["订单产品: 复制"] = { makeLine, "order_item", [](int, const std::function<void()>& strike) {
                               OrderForm form;
                               form.loadOrder(scalar("SELECT `id` FROM `order`").toInt());
                               form.selectItemRow(0);
                               strike();
                               return shownBy([&] { form.findChild<QToolButton*>("tbCopyOrderItem")->click(); });
                           } };
    r["下料单: 删行"] = { [] {
                             makeLine();
                             return scalar("SELECT `id` FROM `out_item`").toInt();
                         },
        "out_item",
        [](int, const std::function<void()>& strike) {
            OutItemView view;
            view.showOrderItem(scalar("SELECT `order_item_id` FROM `out_item`").toInt());
            if (view.model()->rowCount() != 1)
                return QStringLiteral("<no row shown>");
            view.selectRow(0);
            strike();
            return shownBy([&] { view.delRow(); });
        } };
    return r;
}

} // namespace

class TestRefusalReasons : public Program {
    Q_OBJECT

    OrderItemModelService lineService;

public:
    TestRefusalReasons()
        : Program(roads)
    {
    }

protected:
    void prepare() override
    {
        QVERIFY(TestSupport::makeProgramDir().size() > 0);
        OrderItemService::install(&lineService);
        UserModel::currentUser()->loginWithoutAccount(UserModel::superUserName());
        g_length_precision = 2;
        g_money_precision = 2;
        g_area_precision = 2;
        g_auto_inventory_stock_out = true;
        g_auto_stock_by_meter = false;
        LocalSetting::setValue(QStringLiteral("inventory_warning"), true);
    }

private slots:
    // A copy of a line whose first try gave up on the stock item another workstation held, and whose next try lost
    // the server while it waited for the item again: the clerk reads that the server cannot be reached, not what the
    // first try met.
    void lockGivenUpThenServerLost()
    {
        const int line = makeLine();
        QVERIFY(exec("INSERT INTO `out_item` (`order_item_id`, `name`, `item_name`, `spec`, `color`, `count`, `total`) "
                     "VALUES (?, '合页', '合页', 'A', '黑', 4, 4)",
            { line }));
        exec("DELETE FROM `inventory`");
        const int item = insert("INSERT INTO `inventory` (`name`, `spec`, `color`, `warehouse`, `unit`, `quantity`, "
                                "`price_in`, `price_out`, `waring_quantity`, `money`, `use_rate`) VALUES ('合页', 'A', "
                                "'黑', '五金', '个', 100, 2, 2, 0, 200, 1)");
        OrderForm form;
        form.loadOrder(scalar("SELECT `id` FROM `order`").toInt());
        form.selectItemRow(0);
        HeldThenKilled other(item);
        QVERIFY(other.holding());
        const QString shown = shownBy([&] { form.findChild<QToolButton*>("tbCopyOrderItem")->click(); });
        QVERIFY(other.finish());
        QVERIFY(other.killed());
        QVERIFY2(wrongReason(Lost, shown).isEmpty(), qPrintable(shown));
        QCOMPARE(scalar("SELECT COUNT(*) FROM `order_item`").toInt(), 1);
        QCOMPARE(scalar("SELECT `quantity` FROM `inventory` WHERE `id` = ?", { item }).toDouble(), 100.0);
    }
};

QTEST_MAIN(TestRefusalReasons)
#include "tst_refusalreasons.moc"
