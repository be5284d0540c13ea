// What the delivery and payment windows say when a save or a deletion is refused through no fault of the clerk's:
// a restore running, the row held by another workstation, the row deleted by another, the server lost.

#include "deliveryview.h"
#include "paydlg.h"
#include "refusalroads.h"
#include "rowtest.h"
#include "usermodel.h"

#include <QLineEdit>
#include <QPushButton>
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
                           dialog.leMoneyCutInput->setText("20");
                           strike();
                           return shownBy([&] { dialog.pbMoneyCut->click(); });
                       } };
    return r;
}

} // namespace

class TestRefusalReasons : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        UserModel::currentUser()->loadByName(UserModel::superUserName());
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void cleanup() { QVERIFY(DialogAnswer::settled()); }

    void windowSaysWhy_data() { addRows(roads()); }
    void windowSaysWhy()
    {
        QFETCH(QString, road);
        QFETCH(int, refusal);
        check(roads(), road, Refusal(refusal));
    }
};

QTEST_MAIN(TestRefusalReasons)
#include "tst_refusalreasons.moc"
