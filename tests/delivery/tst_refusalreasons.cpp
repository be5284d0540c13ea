// What the delivery and payment windows say when a save or a deletion is refused through no fault of the clerk's:
// a restore running, the row held by another workstation, the row deleted by another, the server lost; and a
// payment saved while another workstation moves it.

#include "deliveryview.h"
#include "ordermodel.h"
#include "paydlg.h"
#include "paymodel.h"
#include "payview.h"
#include "refusalroads.h"
#include "rowtest.h"
#include "usermodel.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlTableModel>
#include <QtTest>

using namespace RefusalRoads;
using RowTest::exec;
using RowTest::insert;

namespace {

int makeOrder()
{
    for (const char* table : { "order", "pay", "delivery" })
        exec(QStringLiteral("DELETE FROM `%1`").arg(QLatin1String(table)));
    return insert("INSERT INTO `order` (`code`, `customer`, `order_date`, `money_sum`, `money_get`, `money_cut`, "
                  "`pay_status`, `process_status`, `user`) VALUES ('D-1', '张三', CURDATE(), 1000, 100, 0, 0, 0, ?)",
        { UserModel::superUserName() });
}

double money(int order)
{
    return RowTest::scalar("SELECT `money_get` FROM `order` WHERE `id` = ?", { order }).toDouble();
}

QMap<QString, Road> roads()
{
    QMap<QString, Road> r;
    r["货运: 删除"] = { [] {
                           const int order = makeOrder();
                           return insert("INSERT INTO `delivery` (`order_id`, `order_code`, `customer`, "
                                         "`delivery_date`) VALUES (?, 'D-1', '张三', CURDATE())",
                               { order });
                       },
        "delivery",
        [](int, const std::function<void()>& strike) {
            DeliveryView view;
            view.filterByDate(QDate::currentDate());
            if (!TestSupport::waitForList(view.model()) || view.model()->rowCount() != 1)
                return QStringLiteral("<no delivery shown>");
            view.selectRow(0);
            strike();
            return shownBy([&] { view.del(); }, { "是(Y)" });
        } };
    r["付款: 优惠"] = { makeOrder, "order", [](int id, const std::function<void()>& strike) {
                           PayDlg dialog;
                           dialog.populate(id);
                           if (!TestSupport::waitForList(dialog.view->model()))
                               return QStringLiteral("<the payments never came>");
                           dialog.leMoneyCutInput->setText("20");
                           strike();
                           return shownBy([&] { dialog.pbMoneyCut->click(); });
                       } };
    return r;
}

} // namespace

class TestRefusalReasons : public Program {
    Q_OBJECT

public:
    TestRefusalReasons()
        : Program(roads)
    {
    }

private slots:
    // A payment changed in the payment window while another workstation moves it to another order: the save reads
    // the payment under its lock, after its order's, so it waits for the move and puts the money on the order the
    // payment now belongs to, as well as taking it off the one it left.
    void paymentMovedMeanwhileCountsOnItsNewOrder()
    {
        const int left = makeOrder();
        const int joined = insert("INSERT INTO `order` (`code`, `customer`, `order_date`, `money_sum`, `money_get`, "
                                  "`money_cut`, `pay_status`, `process_status`, `user`) VALUES ('D-2', '张三', "
                                  "CURDATE(), 1000, 0, 0, 0, 0, ?)",
            { UserModel::superUserName() });
        const int pay = insert("INSERT INTO `pay` (`order_id`, `order_code`, `money_sum`, `pay_money`, `pay_date`) "
                               "VALUES (?, 'D-1', 1000, 100, CURDATE())",
            { left });
        QVERIFY(OrderModel::reCalculatePaid(left));
        QCOMPARE(money(left), 100.0);
        PayDlg dialog;
        dialog.populate(left);
        QVERIFY(TestSupport::waitForList(dialog.view->model()));
        QSqlTableModel* model = dialog.view->tableModel();
        QCOMPARE(model->rowCount(), 1);
        LockHolder other;
        QVERIFY(other.changeOnceWaitedFor(
            QString("UPDATE `pay` SET `order_id` = %1, `order_code` = 'D-2' WHERE `id` = %2").arg(joined).arg(pay),
            Striker::ownSession()));
        QVERIFY(model->setData(model->index(0, PayModel::ColPayMoney), 150.0));
        QVERIFY(model->submit());
        other.finish();
        QCOMPARE(RowTest::scalar("SELECT `order_id` FROM `pay` WHERE `id` = ?", { pay }).toInt(), joined);
        QCOMPARE(money(joined), 150.0);
        QCOMPARE(money(left), 0.0);
    }
};

QTEST_MAIN(TestRefusalReasons)
#include "tst_refusalreasons.moc"
