#include "deliverytest.h"
#include "extcostdlg.h"
#include "extcostmodel.h"
#include "globalparam.h"
#include "lockholder.h"
#include "orderentrysave.h"
#include "outitemmodel.h"
#include "paymodel.h"
#include "retryingtransaction.h"
#include "sessionsettings.h"

#include <QApplication>
#include <QtTest>

#include <memory>
#include <vector>

using namespace DeliveryTest;

// Saves that meet another workstation's lock: cells edited in the lists that move money (a payment, an
// order's extra costs) are stored on the transaction road through their records, so a lock held for a
// while is waited out by a new try, one held too long is refused in the road's words, and a row another
// workstation changed since the list read it is refused with the value it stored, not overwritten; the
// rows a formula makes for a line being entered go in once, however many tries it took.
class TestSavesAgainstLocks : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(SessionSettings::apply());
        g_money_precision = 2;
        loginAs(UserModel::superUserName());
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void init() { clearTables(); }
    void cleanup() { QVERIFY(DialogAnswer::settled()); }

    void editsOnTheRoad_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("other");
        for (const char* grid : { "payment", "extra cost" })
            for (const char* other : { "changed the row", "locked it for a while", "kept it locked" })
                QTest::newRow(qPrintable(QString("%1, %2").arg(grid, other))) << QString(grid) << QString(other);
    }

    void editsOnTheRoad()
    {
        QFETCH(QString, grid);
        QFETCH(QString, other);
        const bool payment = grid == "payment";
        const int order = addOrder("G-1", 1000);
        int rowId = -1;
        if (payment) {
            PayModel pay(-1);
            pay.order_id = order;
            pay.pay_money = 100;
            QVERIFY(pay.enter());
            rowId = pay.id;
        } else {
            ExtCostModel cost(-1);
            cost.order_id = order;
            cost.money = 100;
            cost.reason = "安装";
            QVERIFY(cost.save());
            rowId = cost.id;
        }
        const QString table = payment ? "pay" : "ext_cost";
        const QString column = payment ? "pay_money" : "money";
        const auto stored = [&] {
            return scalar(QString("SELECT `%1` FROM `%2` WHERE `id` = ?").arg(column, table), { rowId }).toDouble();
        };

        // The list reads the row, then the other workstation acts.
        PayModel payments(static_cast<QObject*>(nullptr));
        payments.setFilter(QString("order_id = %1").arg(order));
        ExtCostDlg costs;
        costs.setOrderId(order);
        QVERIFY(payments.select());
        LockHolder workstation;
        if (other == "changed the row")
            QVERIFY(exec(QString("UPDATE `%1` SET `%2` = 180 WHERE `id` = ?").arg(table, column), { rowId }));
        else
            QVERIFY(workstation.hold(QString("SELECT `id` FROM `%1` WHERE `id` = %2 FOR UPDATE").arg(table).arg(rowId),
                scalar("SELECT CONNECTION_ID()").toLongLong(), other == "locked it for a while"));

        const bool expectStored = other == "locked it for a while";
        bool saved = false;
        QString said;
        if (payment) {
            QVERIFY(payments.setData(payments.index(0, PayModel::ColPayMoney), 300.0));
            saved = payments.submit();
            said = payments.lastError().text();
        } else {
            QAbstractItemModel* cells = costs.viewExt->model();
            QVERIFY(cells->setData(cells->index(0, 6), 300.0));
            costs.show();
            if (!expectStored)
                DialogAnswer::press("确定");
            costs.pbOk->click();
            saved = costs.result() == QDialog::Accepted;
            if (!expectStored)
                said = DialogAnswer::lastText();
        }
        workstation.finish();

        QCOMPARE(saved, expectStored);
        if (other == "changed the row") {
            QVERIFY2(said.contains("其他用户刚修改了同一项内容") && said.contains("180"), qPrintable(said));
            QCOMPARE(stored(), 180.0);
        } else if (other == "kept it locked") {
            QVERIFY2(said.contains(RetryingTransaction::busyText()), qPrintable(said));
            QCOMPARE(stored(), 100.0);
            QCOMPARE(money(order, payment ? "money_get" : "money_sum"), payment ? 100.0 : 1100.0);
        } else {
            QCOMPARE(stored(), 300.0);
            // The order's money follows in the same save.
            QCOMPARE(money(order, payment ? "money_get" : "money_sum"), payment ? 300.0 : 1300.0);
        }
    }

    void formulaRowsOnTheRoad()
    {
        const int tempId = OrderEntrySave::newTempId();
        // The other workstation's read of the rows under that id holds the gap the new rows go into.
        LockHolder workstation;
        QVERIFY(
            workstation.hold(QString("SELECT `id` FROM `out_item` WHERE `order_item_id` = %1 FOR UPDATE").arg(tempId),
                scalar("SELECT CONNECTION_ID()").toLongLong(), true));
        std::vector<std::unique_ptr<OutItemModel>> made;
        QList<const OutItemModel*> rows;
        for (const char* name : { "边框", "中梃", "扇料" }) {
            made.push_back(std::make_unique<OutItemModel>(-1));
            made.back()->order_item_id = tempId;
            made.back()->name = name;
            made.back()->count = 2;
            rows << made.back().get();
        }
        const bool stored = OutItemModel::insertAll(rows);
        workstation.finish();
        QVERIFY(stored);
        QCOMPARE(scalar("SELECT COUNT(*) FROM `out_item` WHERE `order_item_id` = ?", { tempId }).toInt(), 3);
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestSavesAgainstLocks test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_savesagainstlocks.moc"
