/*
 * Drives the additional-cost dialog, its entry form and the order list's cost command against a
 * real test database. Before each test init() rebuilds one order with a single line worth 1000, so
 * an expected total is 1000 plus whatever costs the test stores. Tests act through the widgets and
 * then read the tables back through the models, which tells what was stored from what is merely
 * displayed. Answers to dialogs are arranged before the click that opens them, because a modal
 * dialog holds up the calling code until it closes.
 */
#include "extcostdlg.h"
#include "extcostform.h"
#include "extcostmodel.h"
#include "globalparam.h"
#include "ordermodel.h"
#include "orderstest.h"
#include "orderview.h"
#include "statementlog.h"
#include "usermodel.h"

#include <QMessageBox>
#include <QRegularExpression>

using namespace OrdersTest;

// The additional costs dialog and form: totals handed back, costs from a line by area or by
// count, the money computed at the money precision, required fields, and the list command that
// stores the order's total afterwards.
class TestExtCost : public QObject {
    Q_OBJECT

    int orderId = -1;
    // Key of the order_item row that init() inserts; the door row is attached to it.
    int lineId = -1;

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        // The expected texts depend on two decimals: 3.333 × 3 = 9.999 has to show as "10.00".
        g_money_precision = 2;
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void cleanup() { QVERIFY(DialogAnswer::settled()); }
    void init()
    {
        clearOrders();
        // clearOrders() leaves this table alone, so it is emptied here; otherwise the inserts
        // would pile up from test to test.
        exec("DELETE FROM `order_item_label`");
        // These two labels are the words that precede the line's name and code in the reason
        // costFromLine() expects.
        exec("INSERT INTO `order_item_label` (`name`, `code`) VALUES ('产品', '款式')");
        orderId = insertOrder("E-1", "张三", "2024-03-05");
        QSqlQuery q;
        // The line has two different quantities on purpose: 12.5 by area in this row, and a count
        // of 2 in the door row below. A mix-up of the two shows at once in the results.
        q.prepare("INSERT INTO `order_item` (`order_id`, `name`, `code`, `quantity`, `unit`, `money`) "
                  "VALUES (?, '推拉窗', 'TL-1', 12.5, '平方', 1000)");
        q.addBindValue(orderId);
        QVERIFY(q.exec());
        lineId = q.lastInsertId().toInt();
        exec(QString("INSERT INTO `door` (`order_item_id`, `count`) VALUES (%1, 2)").arg(lineId));
        UserModel::currentUser()->loadByName(UserModel::superUserName());
    }

    // The blocks build on one another: 100 is stored first, the first block must leave it so, the
    // second turns it into 250, and the third expects 250 to survive a refused update.
    void totalsAndCellEdits()
    {
        ExtCostModel cost(-1);
        cost.order_id = orderId;
        cost.money = 100;
        cost.reason = "安装";
        QVERIFY(cost.save());
        {
            ExtCostDlg dlg;
            dlg.setOrderId(orderId);
            QCOMPARE(dlg.leMoneySum->text(), QString("1100.00"));
            QCOMPARE(dlg.getTotalMoney(), 1100.0);
            // A cell edited and closed without OK is dropped.
            QAbstractItemModel* costs = dlg.viewExt->model();
            costs->setData(costs->index(0, costs->columnCount() - 2), 250);
            // This closes the dialog without pbOk, so the 250 typed above must reach neither the
            // table nor the total.
            dlg.pbDel->click();
            QCOMPARE(ExtCostModel::getMoneyByOrder(orderId), 100.0);
            QCOMPARE(dlg.getTotalMoney(), 1100.0);
        }
        {
            ExtCostDlg dlg;
            dlg.setOrderId(orderId);
            QAbstractItemModel* costs = dlg.viewExt->model();
            costs->setData(costs->index(0, 6), 250); // money column
            dlg.pbOk->click();
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QCOMPARE(ExtCostModel::getMoneyByOrder(orderId), 250.0);
            // The total handed back includes the cell just stored.
            QCOMPARE(dlg.getTotalMoney(), 1250.0);
        }
        {
            // A cell the server refuses is told; the dialog stays open with the cell as typed.
            QVERIFY(exec("CREATE TRIGGER `refuse_cost` BEFORE UPDATE ON `ext_cost` FOR EACH ROW "
                         "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'"));
            ExtCostDlg dlg;
            dlg.setOrderId(orderId);
            // Shown explicitly, since isVisible() below could not tell an open dialog from a
            // closed one otherwise.
            dlg.show();
            QAbstractItemModel* costs = dlg.viewExt->model();
            costs->setData(costs->index(0, 6), 300);
            DialogAnswer::press("确定");
            dlg.pbOk->click();
            // The text is fetched and the trigger dropped before any check: a failed check returns
            // from the function, and a trigger left behind would refuse later updates of ext_cost.
            const QString told = DialogAnswer::lastText();
            QVERIFY(exec("DROP TRIGGER `refuse_cost`"));
            QVERIFY2(told.contains("没有保存"), qPrintable(told));
            QVERIFY(dlg.isVisible());
            QCOMPARE(costs->index(0, 6).data().toDouble(), 300.0);
            QCOMPARE(ExtCostModel::getMoneyByOrder(orderId), 250.0);
        }
        ExtCostDlg empty;
        // No order has this id, so the total covers no rows and must come out as 0.
        empty.setOrderId(orderId + 1000);
        QCOMPARE(empty.getTotalMoney(), 0.0);
        QCOMPARE(empty.leExtCost->text(), QString("0.00"));
    }

    // Another order in the same dialog reads each list once: the models read the rows they hold again
    // themselves as their filters are set.
    void anotherOrderReadsEachListOnce()
    {
        ExtCostDlg dlg;
        // The dialog is first filled for an order without rows, before the log starts, so the
        // statements of building it are not counted.
        dlg.setOrderId(orderId + 1000);
        StatementLog log;
        dlg.setOrderId(orderId);
        log.stop();
        // Only row reads that begin with the id column are kept; other queries on the same tables
        // do not count.
        const QStringList lists = log.statements().filter(QRegularExpression(QStringLiteral("^SELECT `id`")));
        QCOMPARE(lists.filter(QStringLiteral("FROM `order_item`")).size(), 1);
        QCOMPARE(lists.filter(QStringLiteral("FROM `ext_cost`")).size(), 1);
        QCOMPARE(dlg.viewOrderItem->model()->rowCount(), 1);
    }

    void costFromLine_data()
    {
        QTest::addColumn<bool>("byArea");
        QTest::addColumn<QString>("quantity");
        QTest::newRow("by area") << true << "12.5";
        QTest::newRow("by count") << false << "2";
    }
    void costFromLine()
    {
        QFETCH(bool, byArea);
        QFETCH(QString, quantity);
        ExtCostDlg dlg;
        dlg.setOrderId(orderId);
        (byArea ? dlg.rbByArea : dlg.rbByCount)->setChecked(true);
        dlg.viewOrderItem->setCurrentIndex(dlg.viewOrderItem->model()->index(0, 2));
        QString shownQuantity, shownMoney, shownReason, shownUnit;
        // The fields are copied out and compared after the click, because a failed QCOMPARE inside
        // the lambda would leave only the lambda and the test would run on.
        DialogAnswer::handleNext<ExtCostForm>([&](ExtCostForm* form) {
            shownQuantity = form->leQuantity->text();
            shownMoney = form->leMoney->text();
            shownReason = form->reason();
            shownUnit = form->cbUnit->currentText();
            QTest::keyClicks(form->lePrice, "10");
            form->pbSave->click();
        });
        dlg.tbAddByOrderItem->click();
        QCOMPARE(shownQuantity, quantity);
        QCOMPARE(shownMoney, QString("0.00"));
        QCOMPARE(shownUnit, QString("平方"));
        QCOMPARE(shownReason, QString("产品:推拉窗,款式:TL-1"));
        // By area 12.5 × 10 = 125 and the total is 1125; by count 2 × 10 = 20 and the total is
        // 1020.
        QCOMPARE(ExtCostModel::getMoneyByOrder(orderId), quantity.toDouble() * 10);
        QCOMPARE(dlg.getTotalMoney(), 1000 + quantity.toDouble() * 10);
        // The line's description goes into the reason; the cost's own name stays empty.
        QVERIFY(ExtCostModel(ExtCostModel::getIdsByOrderId(orderId).first()).name.isEmpty());
    }

    void costFromLineNeedsALine()
    {
        ExtCostDlg dlg;
        dlg.setOrderId(orderId);
        // No line has been made current, so a message is expected instead of the form, and its
        // answer must be ready before the click.
        DialogAnswer::pressDefault();
        dlg.tbAddByOrderItem->click();
        QCOMPARE(DialogAnswer::lastText(), QString("请选择产品"));
        QVERIFY(ExtCostModel::getIdsByOrderId(orderId).isEmpty());
    }

    void formMoneyAndRequiredFields()
    {
        ExtCostForm form;
        form.lePrice->setText("3.333");
        form.leQuantity->setText("3");
        QCOMPARE(form.leMoney->text(), QString("10.00"));
        // A default conversion to six significant digits would turn this into 1.23457e+06; the
        // field has to keep the plain digits.
        form.setPrice(1234567.5);
        form.setQuantity(1);
        QCOMPARE(form.lePrice->text(), QString("1234567.5"));
        QCOMPARE(form.leMoney->text(), QString("1234567.50"));
        // Numbers are read as shown: group separators are taken, never read as 0.
        form.lePrice->setText("1,000");
        // A comma is accepted only where a thousands group can stand: "1,000" reads as 1000, but
        // "1,5" is no number, so the money falls to 0.00 until the quantity becomes 2.
        form.leQuantity->setText("1,5");
        QCOMPARE(form.price(), 1000.0);
        QCOMPARE(form.leMoney->text(), QString("0.00"));
        form.leQuantity->setText("2");
        QCOMPARE(form.leMoney->text(), QString("2000.00"));

        // Without an order nothing is saved.
        form.teReason->setPlainText("原因");
        form.pbSave->click();
        QCOMPARE(rowCount("ext_cost"), 0);

        // From here the order is known, so what stops the save is the field contents. With money
        // and reason both empty, only the money field is marked.
        form.orderId = orderId;
        form.leMoney->clear();
        form.teReason->clear();
        form.pbSave->click();
        QCOMPARE(form.leMoney->styleSheet(), QString("background-color: rgb(255, 176, 178);"));
        QVERIFY(form.teReason->styleSheet().isEmpty());
        QCOMPARE(rowCount("ext_cost"), 0);

        // A number that does not read as shown stops the save with the field marked and named.
        form.leMoney->setText("1,5");
        form.setReason("第一行\n第二行");
        DialogAnswer::press("确定");
        form.pbSave->click();
        QVERIFY2(DialogAnswer::lastText().contains("“金额(元)”不是数字:1,5"), qPrintable(DialogAnswer::lastText()));
        QCOMPARE(form.leMoney->styleSheet(), QString("background-color: rgb(255, 176, 178);"));
        QCOMPARE(rowCount("ext_cost"), 0);
        // Price and quantity still give 2000, yet 99.5 is what gets stored: the save takes the
        // money field as it stands and does not multiply again.
        form.leMoney->setText("99.5");
        form.pbSave->click();
        QVERIFY(form.leMoney->styleSheet().isEmpty());
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(ExtCostModel::getReasons(orderId), QStringList { "第一行\n第二行" });
        QCOMPARE(ExtCostModel::getMoneyByOrder(orderId), 99.5);
    }

    void deleteRemovesAtOnce()
    {
        ExtCostModel cost(-1);
        cost.order_id = orderId;
        cost.money = 5;
        QVERIFY(cost.save());
        ExtCostDlg dlg;
        dlg.setOrderId(orderId);
        dlg.tbDel->click(); // no current cell: nothing
        QCOMPARE(rowCount("ext_cost"), 1);
        dlg.viewExt->setCurrentIndex(dlg.viewExt->model()->index(0, 3));
        // The row is gone without pbOk being pressed, unlike an edited cell, which waits for it.
        dlg.tbDel->click();
        QCOMPARE(rowCount("ext_cost"), 0);
        QCOMPARE(dlg.getTotalMoney(), 1000.0);
    }

    void listCommandStoresTheTotalFromStoredRows()
    {
        // Stored elsewhere since the list loaded: the command must not undo it.
        OrderView view;
        view.filterByDate(QDate(2024, 3, 5));
        QVERIFY(TestSupport::waitForList(view.model()));
        view.selectRow(0);
        OrderModel::setCanProduce(orderId, true);
        // Written behind the loaded list's back, like the release above. A command that saved the
        // list's older copy of the order would lose the release, and one that used its older
        // payment would get the status wrong.
        exec(QString("INSERT INTO `pay` (`order_id`, `pay_money`) VALUES (%1, 275)").arg(orderId));
        DialogAnswer::handleNext<ExtCostDlg>([](ExtCostDlg* dlg) {
            DialogAnswer::handleNext<ExtCostForm>([dlg](ExtCostForm* form) {
                form->setPrice(10);
                form->setQuantity(10);
                form->setReason("运费");
                form->pbSave->click();
                // closed with "关闭": the total is stored all the same
                QMetaObject::invokeMethod(dlg, "reject", Qt::QueuedConnection);
            });
            // Queued, so the click runs from the event loop after this handler has returned, with
            // the handler for the form already in place.
            QMetaObject::invokeMethod(dlg->tbAdd, "click", Qt::QueuedConnection);
        });
        view.extCost();
        // Read afresh from the database: 1000 + 10 × 10 = 1100, and 275 / 1100 gives the pay
        // status 0.25.
        const OrderModel order(orderId);
        QCOMPARE(order.money_sum, 1100.0);
        QCOMPARE(order.pay_status, 0.25);
        QCOMPARE(order.print, QString("可以生产"));
    }
};

// QTEST_MAIN supplies main() with the application object that widgets need. The moc output is
// included because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestExtCost)
#include "tst_extcost.moc"
