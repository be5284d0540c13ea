/*
 * Runs the delivery records, the delivery dock and the statistics panels against a test database,
 * driving the widgets with clicks and keys and checking both what they show and what the tables
 * hold. The database is set up once; before each test function or data row the business tables are
 * emptied and the super user is logged in. A modal dialog blocks the call that opens it, so its
 * answer is queued through DialogAnswer before the click, and the cleanup after each test checks
 * that these answers are settled. Rows and totals can arrive from another thread, so such checks
 * wait, while the plain comparisons expect the result at once.
 */
#include "deliverycompanydlg.h"
#include "deliverymodel.h"
#include "deliverypanel.h"
#include "deliverytest.h"
#include "deliveryview.h"
#include "globalparam.h"
#include "paydlg.h"
#include "paymodel.h"
#include "period.h"
#include "stadelivery.h"
#include "stapay.h"
#include "statisticwindow.h"
#include "workerdlg.h"

#include <QApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <QSqlTableModel>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStyledItemDelegate>
#include <QtTest>

using namespace DeliveryTest;

namespace {
// Writes the row past DeliveryModel, so a test decides cost and date itself. The customer is the
// one addOrder uses by default; the code is a copy that the caller keeps equal to the order's.
int addDelivery(int orderId, const QString& code, double cost, const QDate& date, const QString& note = QString())
{
    return insert("INSERT INTO `delivery` (`order_id`, `order_code`, `customer`, `cost`, `delivery_date`, `note`) "
                  "VALUES (?, ?, '张三', ?, ?, ?)",
        { orderId, code, cost, date, note });
}

int deliveryCount(int orderId)
{
    return scalar("SELECT COUNT(*) FROM `delivery` WHERE `order_id` = ?", { orderId }).toInt();
}

// The text a list shows in a cell, as its delegate paints it.
QString shownText(const QAbstractItemView* view, int row, int column)
{
    return TestSupport::shownText(view, view->model()->index(row, column));
}

// Inserts into the payment table alone and takes the four amounts as given: nothing checks that
// they add up, and the order's own paid sum is not written here.
int addPay(int orderId, const QString& code, const QDate& date, double sum, double cut, double paid, double left,
    const QString& note = QString())
{
    return insert("INSERT INTO `pay` (`order_id`, `order_code`, `money_sum`, `money_cut`, `pay_money`, `money_left`, "
                  "`pay_date`, `note`) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        { orderId, code, sum, cut, paid, left, date, note });
}
}

// Deliveries: the records, the delivery dock, the delivery and payment statistics panels with their
// periods, keywords and totals.
class TestDeliveries : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString error;
        // A failure here returns before the parameters are loaded and makes Qt Test skip the test
        // functions.
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        // As the program does at start: money at the configured precision (two decimals when unset).
        reloadGlobalParameters();
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void cleanup() { QVERIFY(DialogAnswer::settled()); }
    void init()
    {
        // The panels list rows of whole tables, so a single row left by the previous test would
        // change their counts and totals. The dock test also relies on the login, as it expects
        // this user's name as the proposed handler.
        clearTables();
        loginAs(UserModel::superUserName());
    }

    void records()
    {
        const int order = addOrder("A", 100);
        DeliveryModel none(static_cast<QObject*>(nullptr));
        // A lookup without a result leaves id at -1, the mark of a record not yet stored, but
        // keeps the order asked for.
        QVERIFY(!none.loadByOrderId(order));
        QCOMPARE(none.id, -1);
        QCOMPARE(none.order_id, order);
        QVERIFY(DeliveryModel::getPackageByOrderId(order).isEmpty());

        DeliveryModel d(-1);
        d.order_id = order;
        // Both quote characters here and the line break in the note have to come back unchanged,
        // which a statement with the text pasted into it would not manage.
        d.biil_code = "YT'\"123";
        d.note = "第一行\n第二行";
        d.package = "木箱";
        d.cost = 1234567.89;
        QVERIFY(d.save());
        const int first = d.id;
        QVERIFY(first > 0);
        // The first save put the new row's id into the object, so this one updates that row and
        // the order still has one delivery.
        d.cost = 30;
        QVERIFY(d.save());
        QCOMPARE(deliveryCount(order), 1);
        const int second = addDelivery(order, "A", 5, QDate(2024, 1, 1));
        QVERIFY(second > first);

        // The first delivery of an order is the one with the lowest id.
        DeliveryModel loaded(static_cast<QObject*>(nullptr));
        QVERIFY(loaded.loadByOrderId(order));
        QCOMPARE(loaded.id, first);
        QCOMPARE(loaded.biil_code, QString("YT'\"123"));
        QCOMPARE(loaded.note, QString("第一行\n第二行"));
        QCOMPARE(DeliveryModel::getPackageByOrderId(order), QString("木箱"));
        loaded.handler = "王";
        QVERIFY(loaded.save());
        // The save may reach the loaded row only. An update keyed on the order instead of the id
        // would have written the handler into the second delivery as well.
        QVERIFY(scalar("SELECT `handler` FROM `delivery` WHERE `id` = ?", { second }).toString().isEmpty());

        exec("DELETE FROM `delivery` WHERE `id` = ?", { first });
        loaded.handler = "李";
        // An UPDATE that matches no row is no SQL error, so the record has to notice the missing
        // row itself and tell it apart from other failures.
        QVERIFY(!loaded.save());
        QCOMPARE(loaded.saveError(), Record::RowMissing);
        QVERIFY(!DeliveryModel::remove(first));
        QVERIFY(DeliveryModel::remove(second));
        QVERIFY(!DeliveryModel::remove(-1));
    }

    void dockProposesFromCustomerAndCarrier()
    {
        exec("INSERT INTO `customer` (`name`, `telephone`, `address`, `delivery`) VALUES "
             "('张三', '0571-1', '杭州西湖', '顺达物流')");
        exec("INSERT INTO `delivery_company` (`name`, `telephone`, `note`) VALUES ('顺达物流', '400-1', '到付')");
        const int order = addOrder("A", 100);
        DeliveryPanel panel;
        // Date and freight are filled in before an order is set because setOrder treats them
        // differently when there is no delivery yet: the freight is cleared, the date stays.
        panel.deDeliveryDate->setDate(QDate(2024, 2, 2));
        panel.leCost->setText("12");
        panel.setOrder(order);
        // The order is read in the background; the fields can be compared only once isReading
        // turns false.
        QTRY_VERIFY(!panel.isReading());
        QCOMPARE(panel.deliveryId(), -1);
        // The proposal runs over two tables: the order's customer names 顺达物流 as carrier, and that
        // name leads to the carrier's telephone 400-1. The address comes from the customer row.
        QCOMPARE(panel.leCompany->text(), QString("顺达物流"));
        QCOMPARE(panel.leTel->text(), QString("400-1"));
        QCOMPARE(panel.leAddress->text(), QString("杭州西湖"));
        QCOMPARE(panel.leHandler->text(), UserModel::superUserName());
        QVERIFY(panel.leCost->text().isEmpty() && panel.leBillCode->text().isEmpty());
        QCOMPARE(panel.deDeliveryDate->date(), QDate(2024, 2, 2));

        // Two saves give one row: the second updates what the first stored.
        panel.leCost->setText("1234567.89");
        QTest::mouseClick(panel.tbSave, Qt::LeftButton);
        QCOMPARE(panel.lStatus->text(), QString("保存成功"));
        // After the first save the panel holds the id of the new row, and this is what turns the
        // next click into an update.
        const int id = panel.deliveryId();
        QVERIFY(id > 0);
        panel.leBillCode->setText("SF1");
        QTest::mouseClick(panel.tbSave, Qt::LeftButton);
        QCOMPARE(deliveryCount(order), 1);
        QCOMPARE(scalar("SELECT `biil_code` FROM `delivery` WHERE `id` = ?", { id }).toString(), QString("SF1"));
        // The customer's telephone was not typed into the panel; it comes from the customer row.
        // It differs from the carrier's 400-1, so mixing up the two would show.
        QCOMPARE(scalar("SELECT `customer_tel` FROM `delivery` WHERE `id` = ?", { id }).toString(), QString("0571-1"));

        // Setting the order again has to find the stored row instead of proposing a new one. The
        // freight comes back in full, where six significant digits would give 1.23457e+06, and the
        // message of the last save is gone.
        panel.setOrder(order);
        QTRY_VERIFY(!panel.isReading());
        QCOMPARE(panel.deliveryId(), id);
        QCOMPARE(panel.leCost->text(), QString("1234567.89"));
        QCOMPARE(panel.lStatus->text(), QString());

        // Letters are no freight: marked, nothing stored.
        panel.leCost->setText("abc");
        DialogAnswer::press("确定");
        QTest::mouseClick(panel.tbSave, Qt::LeftButton);
        QCOMPARE(DialogAnswer::lastText(), QString("“运费(元)”只能是最多2位小数的数:abc"));
        QVERIFY(!panel.leCost->styleSheet().isEmpty());
        QCOMPARE(scalar("SELECT `cost` FROM `delivery` WHERE `id` = ?", { id }).toDouble(), 1234567.89);

        // A row deleted elsewhere is reported, not taken for saved.
        exec("DELETE FROM `delivery` WHERE `id` = ?", { id });
        // The panel still holds the id of the deleted row, so the save is an update without a
        // match. It has to fail and not fall back to an insert, hence the count of 0.
        panel.leCost->setText("5");
        QTest::mouseClick(panel.tbSave, Qt::LeftButton);
        QCOMPARE(panel.lStatus->text(), QString("保存失败"));
        QCOMPARE(deliveryCount(order), 0);

        // Picking a carrier replaces the note.
        panel.teBillNote->setPlainText("旧备注");
        // The function runs on the dialog once it opens and fills its result directly, in place of
        // a row picked from its list. The telephone 400-2 differs from the stored 400-1, which
        // shows that the panel takes over what the dialog returns and does not look the carrier up
        // again.
        DialogAnswer::handleNext<DeliveryCompanyDlg>([](DeliveryCompanyDlg* dlg) {
            dlg->name = "顺达物流";
            dlg->telephone = "400-2";
            dlg->note = "到付";
            dlg->accept();
        });
        QTest::mouseClick(panel.tbDeliveryCompany, Qt::LeftButton);
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(panel.teBillNote->toPlainText(), QString("到付"));
        QCOMPARE(panel.leTel->text(), QString("400-2"));
    }

    // The handler comes from the worker list: a chosen worker replaces it, closing without a choice
    // leaves it as it was.
    void dockPicksTheHandler()
    {
        // The worker table is not among those init empties, so it is cleared here to leave exactly
        // the two names below.
        exec("DELETE FROM `worker`");
        for (const char* name : { "甲师傅", "乙师傅" })
            exec("INSERT INTO `worker` (`name`) VALUES (?)", { QString::fromUtf8(name) });
        DeliveryPanel panel;
        panel.leHandler->setText("原经手人");
        QVERIFY(panel.tbBrowseHandler->isEnabled());
        DialogAnswer::handleNext<WorkerDlg>([](WorkerDlg* dlg) { dlg->reject(); });
        QTest::mouseClick(panel.tbBrowseHandler, Qt::LeftButton);
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(panel.leHandler->text(), QString("原经手人"));

        DialogAnswer::handleNext<WorkerDlg>([](WorkerDlg* dlg) {
            QAbstractItemModel* workers = dlg->view->model();
            // The worker is searched by name in column 1, so the test does not depend on the order
            // in which the list shows its rows.
            const QModelIndexList found
                = workers->match(workers->index(0, 1), Qt::DisplayRole, "乙师傅", 1, Qt::MatchExactly);
            QCOMPARE(found.size(), 1);
            // A real double click makes the row current before the signal goes out; emitting the
            // signal alone would skip that step.
            dlg->view->setCurrentIndex(found.first());
            emit dlg->view->doubleClicked(found.first());
        });
        QTest::mouseClick(panel.tbBrowseHandler, Qt::LeftButton);
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(panel.leHandler->text(), QString("乙师傅"));
    }

    // An order deleted while its delivery is typed: the save says so and stores nothing, for a new
    // delivery and for one stored before.
    void dockRefusesAnOrderDeletedMeanwhile_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("new delivery") << false;
        QTest::newRow("stored delivery") << true;
    }
    void dockRefusesAnOrderDeletedMeanwhile()
    {
        QFETCH(bool, stored);
        const int order = addOrder("G-4", 100);
        if (stored)
            addDelivery(order, "G-4", 5, QDate(2024, 1, 1));
        DeliveryPanel panel;
        panel.setOrder(order);
        QTRY_VERIFY(!panel.isReading());
        QCOMPARE(panel.lOrderCode->text(), QString("G-4"));
        exec("DELETE FROM `order` WHERE `id` = ?", { order });
        // Taken after the order is gone and before the save, so the comparison covers the save
        // alone. For the stored delivery it also shows that YD-1 did not reach the existing row.
        const QStringList before = RowTest::snapshot({ "delivery" });
        panel.leBillCode->setText("YD-1");
        DialogAnswer::press("确定");
        QTest::mouseClick(panel.tbSave, Qt::LeftButton);
        QCOMPARE(DialogAnswer::lastText(), QString("保存失败:这个订单已被其他用户删除。"));
        QCOMPARE(panel.lStatus->text(), QString("保存失败"));
        QCOMPARE(RowTest::snapshot({ "delivery" }), before);
    }

    void dockWithoutOrderRefuses()
    {
        // No order is ever set on this panel, so the click has to end at the message and leave the
        // table as empty as init made it.
        DeliveryPanel panel;
        DialogAnswer::press("确定");
        QTest::mouseClick(panel.tbSave, Qt::LeftButton);
        QCOMPARE(DialogAnswer::lastText(), QString("参数不正确"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM `delivery`").toInt(), 0);
    }

    void moreOpensIndependentPanels()
    {
        DeliveryPanel panel;
        QTest::mouseClick(panel.tbMore, Qt::LeftButton);
        QTest::mouseClick(panel.tbMore, Qt::LeftButton);
        // Each click adds another panel as a child of the dock instead of raising the one already
        // open.
        const QList<StaDelivery*> panels = panel.findChildren<StaDelivery*>();
        QCOMPARE(panels.size(), 2);
        QVERIFY(panels.at(0)->isFloating());
        // The QPointer turns null when its panel is destroyed, so this proves that closing deletes
        // the panel and does not merely hide it. The deletion may wait for the event loop, hence
        // the retrying check.
        QPointer<StaDelivery> first = panels.at(0);
        first->close();
        QTRY_VERIFY(first.isNull());
    }

    void monthCounts_data()
    {
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("count");
        // The period's first day; invalid where the count is refused and the period stays as it was.
        QTest::addColumn<QDate>("from");
        QTest::newRow("none") << QDate(2024, 5, 15) << "0" << QDate(2024, 5, 15);
        QTest::newRow("one") << QDate(2024, 5, 15) << "1" << QDate(2024, 4, 15);
        QTest::newRow("two years") << QDate(2024, 5, 15) << "24" << QDate(2022, 5, 15);
        QTest::newRow("letters are refused") << QDate(2024, 5, 15) << "ab" << QDate();
        QTest::newRow("a fraction of a month is refused") << QDate(2024, 5, 15) << "1.5" << QDate();
        QTest::newRow("a count below none is refused") << QDate(2024, 5, 15) << "-2" << QDate();
        // One month before 31 March would be 31 February, so the day falls back to the month's
        // last, the 29th in 2024. In the next row 29 February 2023 does not exist and becomes the
        // 28th.
        QTest::newRow("month end") << QDate(2024, 3, 31) << "1" << QDate(2024, 2, 29);
        QTest::newRow("leap day back a year") << QDate(2024, 2, 29) << "12" << QDate(2023, 2, 28);
    }
    void monthCounts()
    {
        QFETCH(QDate, to);
        QFETCH(QString, count);
        QFETCH(QDate, from);
        // A count that is accepted is checked twice, first in the bare calculation and then
        // through the panel's fields.
        if (from.isValid())
            QCOMPARE(Period::startBefore(to, count.toInt()), from);
        StaDelivery panel;
        panel.deTo->setDate(to);
        // The box opens showing 1, and setting the text it already has would signal no change.
        // Emptying it first makes each count a real change, and the start date is remembered after
        // that, so it holds whatever the empty text did.
        panel.cbMouthCount->setEditText(QString());
        const QDate before = panel.deFrom->date();
        // The refusal opens its message inside setEditText, so the answer has to be waiting before
        // the text is set.
        if (!from.isValid())
            DialogAnswer::press(QStringLiteral("确定"));
        panel.cbMouthCount->setEditText(count);
        if (from.isValid()) {
            QCOMPARE(panel.deFrom->date(), from);
            return;
        }
        // Named, with what the box takes; never taken as 0 months.
        QVERIFY2(DialogAnswer::lastText().contains(QStringLiteral("只能是不小于0的整数:") + count),
            qPrintable(DialogAnswer::lastText()));
        QCOMPARE(panel.deFrom->date(), before);
    }

    // Periods include both end days; keywords are taken literally; the total follows every reload.
    void deliveryPanelFiltersAndTotals()
    {
        // The dates probe the edges of May: the 1st and the 31st belong to the period, 1 June lies
        // just past it. The two May rows give 10.50 + 20 = 30.50.
        const int order = addOrder("A", 100);
        addDelivery(order, "QN-1", 10.5, QDate(2013, 5, 1), "100% 到付");
        addDelivery(order, "QN-2", 20, QDate(2013, 5, 31), "O'Brien \\ 收");
        addDelivery(order, "QN_3", 40, QDate(2013, 6, 1), "木箱");
        StaDelivery panel;
        // The list opens unfiltered: the rows of 2013 are all there, although the period fields
        // already show one month up to today. The period takes effect once a date is changed.
        QCOMPARE(panel.view->model()->rowCount(), 3);
        QCOMPARE(panel.cbMouthCount->currentText(), QString("1"));
        QCOMPARE(panel.deTo->date(), QDate::currentDate());
        panel.deTo->setDate(QDate(2013, 5, 31));
        panel.deFrom->setDate(QDate(2013, 5, 1));
        // A period's rows come from the list's own thread.
        QTRY_COMPARE(panel.view->model()->rowCount(), 2);
        // The totals come from the list's own thread.
        QTRY_COMPARE(panel.leMoney->text(), QString("30.50"));

        // The counts refer to the two rows of May. As a wildcard, % would find both, but only the
        // first note contains the character; _ finds none because QN_3 is dated in June. Blanks
        // alone do not filter, and the SQL fragment is searched for as ordinary text.
        const QList<QPair<QString, int>> keywords { { "100%", 1 }, { "%", 1 }, { "_", 0 }, { "O'Brien", 1 },
            { "\\", 1 }, { "到付", 1 }, { "   ", 2 }, { "' OR 1=1 -- ", 0 } };
        for (const auto& k : keywords) {
            panel.leKeywords->setText(k.first);
            // Return applies the keyword at once, without waiting for the pause in typing.
            QTest::keyClick(panel.leKeywords, Qt::Key_Return);
            // A keyword's rows come from the list's own thread.
            QVERIFY2(QTest::qWaitFor([&] { return !panel.view->isReadingRows(); }, 60000), qPrintable(k.first));
            QVERIFY2(panel.view->model()->rowCount() == k.second, qPrintable(k.first));
        }
        QCOMPARE(panel.leKeywords->text(), QString("' OR 1=1 -- "));
        QTRY_COMPARE(panel.leMoney->text(), QString("0.00"));

        // Typing filters once the typing pauses.
        QSignalSpy filtered(panel.view, &XTableView::filterDone);
        // The two texts follow each other without a return to the event loop, so a single
        // filterDone shows that they were joined into one search. QN_ finds nothing because the
        // underscore is literal and QN_3 lies outside May.
        panel.leKeywords->setText("Q");
        panel.leKeywords->setText("QN_");
        QTRY_COMPARE(filtered.size(), 1);
        QTRY_COMPARE(panel.view->model()->rowCount(), 0);

        // One step back from 2 June shows 1 June, the day of QN_3 alone, so the total becomes its
        // 40.
        panel.deDate->setDate(QDate(2013, 6, 2));
        QTest::mouseClick(panel.tbPrev, Qt::LeftButton);
        QCOMPARE(panel.view->model()->rowCount(), 1);
        QTRY_COMPARE(panel.leMoney->text(), QString("40.00"));

        // A single cell selects no row to delete.
        panel.view->setCurrentIndex(panel.view->model()->index(0, DeliveryModel::ColCost));
        DialogAnswer::press("确定");
        QTest::mouseClick(panel.pbDel, Qt::LeftButton);
        QCOMPARE(DialogAnswer::lastText(), QString("请现在要删除的行"));
        panel.view->selectRow(0);
        DialogAnswer::press("是(Y)");
        QTest::mouseClick(panel.pbDel, Qt::LeftButton);
        QCOMPARE(DialogAnswer::lastText(), QString("您确定要删除这1行吗"));
        QCOMPARE(panel.view->model()->rowCount(), 0);
        QTRY_COMPARE(panel.leMoney->text(), QString("0.00"));
    }

    void pendingEditsAreNotDroppedSilently()
    {
        const int order = addOrder("A", 100);
        const int id = addDelivery(order, "QN-1", 10, QDate(2013, 5, 1));
        addDelivery(order, "QN-2", 20, QDate(2013, 5, 2));
        StaDelivery panel;
        QSqlTableModel* model = panel.view->tableModel();
        // The new cost stays in the model as a pending edit; the table keeps 10 until the panel
        // saves.
        QVERIFY(model->setData(model->index(0, DeliveryModel::ColCost), 11.0));
        // Dropped on purpose: the question is answered no.
        DialogAnswer::press("否(N)");
        // Showing another day reloads the list and would lose the pending 11, so the panel asks
        // first. After a no the table still has 10, and the list moves on to the single row of 1
        // May.
        panel.deDate->setDate(QDate(2013, 5, 1));
        QVERIFY(DialogAnswer::lastText().contains("还没有保存"));
        QCOMPARE(scalar("SELECT `cost` FROM `delivery` WHERE `id` = ?", { id }).toDouble(), 10.0);
        QCOMPARE(panel.view->model()->rowCount(), 1);

        // Saved on the way: the question is answered yes.
        QVERIFY(model->setData(model->index(0, DeliveryModel::ColCost), 12.0));
        DialogAnswer::press("是(Y)");
        // Here the yes has to write 12 to the table before the list leaves for the next day.
        QTest::mouseClick(panel.tbNext, Qt::LeftButton);
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(scalar("SELECT `cost` FROM `delivery` WHERE `id` = ?", { id }).toDouble(), 12.0);

        // A failed save keeps the panel open with its edits.
        panel.deDate->setDate(QDate(2013, 5, 1));
        // The checks on isVisible below mean something only for a panel that has been shown.
        panel.show();
        QVERIFY(model->setData(model->index(0, DeliveryModel::ColNote), "新"));
        // With the row deleted behind the model's back, submitting the changed note cannot
        // succeed.
        exec("DELETE FROM `delivery` WHERE `id` = ?", { id });
        DialogAnswer::press("确定");
        QTest::mouseClick(panel.pbSave, Qt::LeftButton);
        QVERIFY(DialogAnswer::lastText().contains("已被其他用户删除"));
        QVERIFY(panel.isVisible());
        QVERIFY(panel.view->hasPendingEdits());
        // The edit survived the failed save, so closing asks once more; this no gives it up and
        // lets the panel close.
        DialogAnswer::press("否(N)");
        panel.close();
        QVERIFY(DialogAnswer::settled());
        QVERIFY(!panel.isVisible());
    }

    // Money columns of the payment and delivery lists show fixed two decimals, as the money fields do,
    // never six significant digits.
    void moneyColumnsShowTwoDecimals_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("shown");
        QTest::newRow("millions") << 1234567.49 << "1234567.49";
        // In binary the sum is 0.30000000000000004, and only rounding to the fixed two decimals
        // shows it as 0.30.
        QTest::newRow("binary remainder") << 0.1 + 0.2 << "0.30";
        QTest::newRow("whole") << 5.0 << "5.00";
        QTest::newRow("negative") << -1234067.89 << "-1234067.89";
    }
    void moneyColumnsShowTwoDecimals()
    {
        QFETCH(double, amount);
        QFETCH(QString, shown);
        const int order = addOrder("M", 100);
        // The same amount goes into all four money columns, so one expected text serves for each
        // of them.
        addPay(order, "M", QDate::currentDate(), amount, amount, amount, amount);
        addDelivery(order, "M", amount, QDate::currentDate());
        StaPay payments;
        QCOMPARE(payments.view->model()->rowCount(), 1);
        for (int column :
            { PayModel::ColMoneySum, PayModel::ColMoneyCut, PayModel::ColPayMoney, PayModel::ColMoneyLeft })
            QCOMPARE(shownText(payments.view, 0, column), shown);
        StaDelivery deliveries;
        QCOMPARE(deliveries.view->model()->rowCount(), 1);
        QCOMPARE(shownText(deliveries.view, 0, DeliveryModel::ColCost), shown);
        PayDlg dialog;
        dialog.populate(order);
        // The dialog's list may still be loading when populate returns, whereas the two panels
        // above have their rows as soon as they are built.
        QVERIFY(TestSupport::waitForList(dialog.view->model()));
        QCOMPARE(dialog.view->model()->rowCount(), 1);
        QCOMPARE(shownText(dialog.view, 0, PayModel::ColPayMoney), shown);
    }

    // The payment statistics as the statistics window opens them: a row's order, customer and money can
    // be read at once beside the totals and the search column, and no total loses its leading digits.
    void paymentPanelOpensReadable()
    {
        const int order = addOrder("大单", 1235389.69);
        // The figures fit together: 1235389.69 less the 1234567.49 paid leaves 822.20. With a
        // single payment, each total has to equal the row's own amount.
        addPay(order, "大单", QDate::currentDate(), 1235389.69, 0, 1234567.49, 822.2);
        StatisticWindow window;
        window.show();
        window.aPay->trigger();
        StaPay* panel = window.findChild<StaPay*>();
        QVERIFY(panel && panel->isFloating());
        // Column positions and field widths are final only after the window is laid out and on
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        PayView* list = panel->view;
        QCOMPARE(list->model()->rowCount(), 1);
        const QHeaderView* header = list->horizontalHeader();
        for (int column : { PayModel::ColOrderCode, PayModel::ColCustomer, PayModel::ColMoneySum, PayModel::ColMoneyCut,
                 PayModel::ColPayMoney }) {
            // The position counts from the visible left edge, so a negative one means the column
            // is scrolled out. A column at 300 that is 90 wide ends at 390 and needs a viewport of
            // at least that width.
            const int left = header->sectionViewportPosition(column);
            QVERIFY2(left >= 0 && left + header->sectionSize(column) <= list->viewport()->width(),
                qPrintable(QStringLiteral("column %1 at %2 of a list %3 wide")
                               .arg(QString::number(column), QString::number(left),
                                   QString::number(list->viewport()->width()))));
        }

        const struct {
            QLineEdit* field;
            const char* text;
        } totals[] = { { panel->leMoneySum, "1235389.69" }, { panel->leMoneyCut, "0.00" },
            { panel->leMoneyGet, "1234567.49" }, { panel->leMoneyLeft, "822.20" } };
        for (const auto& t : totals) {
            QTRY_COMPARE(t.field->text(), QString::fromLatin1(t.text));
            // the room the field's style leaves for text, less the field's own margins on either side
            QStyleOptionFrame frame;
            // The option describes the field to its style as it would be painted, with its state,
            // font and frame, so the room is computed for the style actually in use.
            frame.initFrom(t.field);
            frame.rect = t.field->rect();
            frame.lineWidth = t.field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, t.field);
            const QMargins margins = t.field->textMargins();
            // Two pixels go off on each side on top of the text margins: a content area of 80 with
            // no margins set leaves 76 for the digits.
            const int room = t.field->style()->subElementRect(QStyle::SE_LineEditContents, &frame, t.field).width()
                - margins.left() - margins.right() - 2 * 2;
            const int needed = t.field->fontMetrics().horizontalAdvance(t.field->text());
            QVERIFY2(room >= needed,
                qPrintable(QStringLiteral("%1: %2 px for %3 px")
                               .arg(QLatin1String(t.text), QString::number(room), QString::number(needed))));
        }
    }

    void paymentPanelTotals()
    {
        const int a = addOrder("A", 1000);
        const int b = addOrder("B", 500);
        // Two payments of one order add their own copies of the order's figures.
        addPay(a, "A", QDate(2013, 5, 1), 1000, 10, 300, 690, "首付");
        // After the cut of 10 and the first 300, 690 of the 1000 were open; this payment covers
        // them and leaves 0.
        addPay(a, "A", QDate(2013, 5, 31), 1000, 10, 690, 0);
        // An overpaid order: 500 less 1234567.89 gives a negative rest, and the large amount shows
        // whether the total keeps its digits.
        addPay(b, "B", QDate(2013, 6, 1), 500, 0, 1234567.89, -1234067.89);
        StaPay panel;
        QCOMPARE(panel.view->model()->rowCount(), 3);
        // 300 + 690 + 1234567.89, summed over all three payments before a period is chosen.
        QTRY_COMPARE(panel.leMoneyGet->text(), QString("1235557.89"));
        QCOMPARE(panel.view->editTriggers(), QAbstractItemView::NoEditTriggers);
        panel.deTo->setDate(QDate(2013, 5, 31));
        panel.deFrom->setDate(QDate(2013, 5, 1));
        // A period's rows come from the list's own thread.
        QTRY_COMPARE(panel.view->model()->rowCount(), 2);
        // Only the two payments of order A fall in May, and its figures count once for each: 2000
        // ordered, 20 cut, 990 paid and 690 + 0 left. The wait is on the first field alone, so the
        // other three have to be filled along with it.
        QTRY_COMPARE(panel.leMoneySum->text(), QString("2000.00"));
        QCOMPARE(panel.leMoneyCut->text(), QString("20.00"));
        QCOMPARE(panel.leMoneyGet->text(), QString("990.00"));
        QCOMPARE(panel.leMoneyLeft->text(), QString("690.00"));
        panel.leKeywords->setText("首付");
        QTest::keyClick(panel.leKeywords, Qt::Key_Return);
        // Only the first payment carries the keyword in its note, so its 300 remains of the 990.
        QTRY_COMPARE(panel.leMoneyGet->text(), QString("300.00"));
        QTRY_COMPARE(panel.view->model()->rowCount(), 1);

        // A delete reloads the list and the totals follow.
        panel.view->selectRow(0);
        DialogAnswer::press("是(Y)");
        panel.view->del();
        QVERIFY(DialogAnswer::settled());
        // The second payment still exists, but the keyword is still set and hides it, so the list
        // is empty.
        QCOMPARE(panel.view->model()->rowCount(), 0);
        QTRY_COMPARE(panel.leMoneyGet->text(), QString("0.00"));
        // addOrder stored 0 as the paid sum and addPay did not touch it. The 690 therefore comes
        // from the delete, which works the order's figure out again from the payment that is left.
        QCOMPARE(money(a, "money_get"), 690.0);

        // No payment is dated in July or later; a sum over no rows has to read 0.00 and not blank.
        panel.deFrom->setDate(QDate(2013, 7, 1));
        QTRY_COMPARE(panel.leMoneySum->text(), QString("0.00"));
    }
};

// The tests build widgets, so the QApplication has to exist before any of them runs. The result of
// qExec is the exit code, and it is nonzero when a test failed.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestDeliveries test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_deliveries.moc"
