/*
 * Runs Qt Test checks of StepDefineModel, StepItemModel and MakeLogModel against the test database
 * that initTestCase() sets up. Most tests follow one path: defineStep() stores a definition,
 * orderWithLine() an order with a line, and createSteps() turns a StepSource into step rows, which
 * are read back through the models or plain SQL. Later calls then change worker, amounts or
 * finishing, and the tests check that the steps, the work log and the order's progress still
 * agree. The database is the state the tests share, so init() empties five tables before every
 * test and data row, and a test must insert whatever it needs.
 */
#include "globalparam.h"
#include "makelogmodel.h"
#include "rowtest.h"
#include "stepdefinemodel.h"
#include "stepitemmodel.h"
#include "systemparam.h"
#include "testsupport.h"

#include <QColor>
#include <QtTest>

using namespace RowTest;

// Step definitions, the steps of an order line with their quantities, finishing and the order's progress.
class TestSteps : public QObject {
    Q_OBJECT

private:
    // Returns the new definition's id, or -1 when the save fails. It doesn't look for an existing
    // name, and definitionRecords() uses that to store the same name twice.
    int defineStep(const QString& name, const QString& measure, double price = 0, const QString& worker = QString(),
        const QString& unit = QStringLiteral("件"))
    {
        // The id -1 marks a record with no row yet. A successful save() fills in the real id,
        // which is why d.id can be returned afterwards.
        StepDefineModel d(-1);
        d.step_name = name;
        d.measure = measure;
        d.price = price;
        d.default_worker = worker;
        d.unit = unit;
        return d.save() ? d.id : -1;
    }

    // An order with one line; returns the line id, the order id in *orderId.
    int orderWithLine(int* orderId = nullptr, const QString& code = QStringLiteral("DD-1"))
    {
        // The progress starts at 0.5, a value that none of the finished shares in
        // finishingMovesProgress() gives, so orderWithoutStepsKeepsProgress() can tell an
        // untouched order from a recalculated one.
        const int order = insert("INSERT INTO `order` (`code`, `customer`, `process_status`) VALUES (?, ?, 0.5)",
            { code, QStringLiteral("张三") });
        if (orderId)
            *orderId = order;
        return insert("INSERT INTO `order_item` (`order_id`, `name`) VALUES (?, '门')", { order });
    }

    // The line data from which createSteps() works out quantity, size and code. The measures pick
    // different fields, so the expected values in quantityByMeasure_data() are tied to these
    // numbers: change one here and the table has to follow.
    StepSource source(int itemId)
    {
        StepSource s;
        s.orderItemId = itemId;
        s.name = "平开门";
        s.code = "K-1";
        s.spec = "2000x1400(2)";
        s.quantity = 2.8;
        s.orderCode = "DD-1";
        s.customer = "张三";
        s.color = "白";
        s.leaves = 2;
        s.suits = 3;
        s.glassArea = 3.7;
        s.glassPanes = 5;
        s.glassList = "钢化\n磨砂";
        // The last number of each size is its pane count: 2 + 3 gives the 5 of glassPanes.
        s.glassSizeList = "600*800*2\n500*500*3";
        s.boardArea = 1.25;
        s.boardList = "板注";
        s.boardSizeList = "900*400*1";
        return s;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        // Money is expected with two decimals; the 41.66 in moneyRoundsHalfUp() depends on this.
        SystemParam::setMoneyPrecision(2);
        reloadGlobalParameters();
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void init()
    {
        // The backticks in the statement are needed because `order` is a reserved word in SQL.
        for (const char* t : { "step_define", "step_item", "make_log", "order_item", "order" })
            QVERIFY(exec(QStringLiteral("DELETE FROM `%1`").arg(t)));
    }

    void definitionRecords()
    {
        // The name holds a quote and one backslash, so every lookup by name below also proves that
        // such characters are matched as plain text and don't end or alter the SQL string.
        const QString quoted = "封'边\\";
        const int id = defineStep(quoted, "按门扇数", 12.5, "李四");
        QVERIFY(id > 0);
        const StepDefineModel byName(quoted);
        QCOMPARE(byName.id, id);
        QCOMPARE(byName.price, 12.5);
        QCOMPARE(byName.default_worker, QString("李四"));
        QVERIFY(StepDefineModel::hasName(quoted));
        QVERIFY(!StepDefineModel::hasName("无此环节"));

        // An unknown name is no error: the record keeps the name it was asked for, has id -1 like
        // a new one, and its measure stays empty.
        const StepDefineModel unknown(QString("无此环节"));
        QCOMPARE(unknown.id, -1);
        QCOMPARE(unknown.step_name, QString("无此环节"));
        QVERIFY(unknown.measure.isEmpty());

        // NULL can't be written through the double member, so it is set by SQL. Reading it must
        // give 0.
        QVERIFY(exec("UPDATE `step_define` SET `price` = NULL WHERE `id` = ?", { id }));
        QCOMPARE(StepDefineModel(id).price, 0.0);

        // A second definition with the same name. The map of default workers has one value per
        // name, and the definition stored later wins: 王五 replaces 李四.
        defineStep(quoted, "按门扇数", 1, "王五");
        QCOMPARE(StepDefineModel::getDefaultWorkers().value(quoted), QString("王五"));
        // The eight measures are those with a quantity in quantityByMeasure_data(); a new measure
        // needs a row there and a new count here.
        QCOMPARE(StepDefineModel::getMeasures().size(), 8);
    }

    void failedInsertStaysNew()
    {
        StepDefineModel d(-1);
        d.step_name = QString(40, QChar(u'长')); // wider than the column: refused in strict mode
        QVERIFY(!d.save());
        // The id must stay -1 after a refused insert, otherwise the object would pass for a stored
        // row.
        QCOMPARE(d.id, -1);

        StepDefineModel gone(-1);
        gone.step_name = "下料";
        QVERIFY(gone.save());
        QVERIFY(StepDefineModel::remove(gone.id));
        // remove() was given the id only, so the object still looks stored. Its next save() has to
        // notice that no row matches, and report failure.
        gone.unit = "米";
        QVERIFY(!gone.save()); // the row is gone: nothing was stored
    }

    // Each row gives a measure and what the step made from source() must hold. The door measures
    // keep the line's own size and code, while the glass and board measures put their size list
    // into size and their material list into item_code.
    void quantityByMeasure_data()
    {
        QTest::addColumn<QString>("measure");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("itemCode");
        QTest::addColumn<QString>("note");
        QTest::newRow("leaves") << "按门扇数" << 2.0 << "2000x1400(2)"
                                << "K-1"
                                << "";
        QTest::newRow("suits") << "按门套数" << 3.0 << "2000x1400(2)"
                               << "K-1"
                               << "";
        QTest::newRow("hole area") << "按门洞面积" << 2.8 << "2000x1400(2)"
                                   << "K-1"
                                   << "";
        QTest::newRow("single panes") << "按单层玻璃块数" << 5.0 << "600*800*2\n500*500*3"
                                      << "钢化\n磨砂"
                                      << "";
        // Two single panes make one double pane, and only whole ones count: 5 panes / 2 = 2.5
        // gives 2.
        QTest::newRow("double panes") << "按双层玻璃块数" << 2.0 << "600*800*2\n500*500*3"
                                      << "钢化\n磨砂"
                                      << "";
        QTest::newRow("single area") << "按单层玻璃面积" << 3.7 << "600*800*2\n500*500*3"
                                     << "钢化\n磨砂"
                                     << "";
        // Area is halved as well but keeps its fraction: 3.7 / 2 = 1.85.
        QTest::newRow("double area") << "按双层玻璃面积" << 1.85 << "600*800*2\n500*500*3"
                                     << "钢化\n磨砂"
                                     << "";
        QTest::newRow("board area") << "按板面积" << 1.25 << "900*400*1"
                                    << "板注"
                                    << "";
        // A measure that isn't known doesn't stop the step from being created. It gets quantity 0,
        // and so money 0, with a note that tells the user the piecework is wrong.
        QTest::newRow("unknown measure") << "按重量" << 0.0 << "2000x1400(2)"
                                         << "K-1"
                                         << "计件有误";
        QTest::newRow("empty measure") << "" << 0.0 << "2000x1400(2)"
                                       << "K-1"
                                       << "计件有误";
    }
    void quantityByMeasure()
    {
        QFETCH(QString, measure);
        QFETCH(double, quantity);
        QFETCH(QString, size);
        QFETCH(QString, itemCode);
        QFETCH(QString, note);
        defineStep("环节", measure, 2, "李四", "套");
        const int item = orderWithLine();
        QVERIFY(StepItemModel::createSteps(source(item), { "环节" }));
        const QList<int> ids = StepItemModel::getIdsByOrderItemId(item);
        QCOMPARE(ids.size(), 1);
        const StepItemModel step(ids.first());
        QCOMPARE(step.quantity, quantity);
        // The definition's price is 2, so the double glass area row, for example, gives 1.85 * 2 =
        // 3.70.
        QCOMPARE(step.money, roundByPrecision(quantity * 2, MoneyPrecision));
        QCOMPARE(step.size, size);
        QCOMPARE(step.item_code, itemCode);
        QCOMPARE(step.note, note);
        QCOMPARE(step.measure, measure);
        QCOMPARE(step.unit, QString("套"));
        QCOMPARE(step.worker, QString("李四"));
        QCOMPARE(step.item_name, QString("平开门"));
        QCOMPARE(step.order_code, QString("DD-1"));
        QCOMPARE(step.customer, QString("张三"));
        QCOMPARE(step.color, QString("白"));
        QCOMPARE(step.status, QString("未分配"));
        // A new step is unfinished, which is stored as -1, not 0.
        QCOMPARE(step.finish_flag, -1);
        QVERIFY(step.start_time.isValid());
        QVERIFY(!step.end_time.isValid());
        // The column is asked directly as well, because an invalid date read through the model
        // doesn't prove that NULL was stored.
        QVERIFY(scalar("SELECT `end_time` IS NULL FROM `step_item` WHERE `id` = ?", { step.id }).toBool());
    }

    void moneyRoundsHalfUp()
    {
        defineStep("计件", "按门洞面积", 12.5);
        const int item = orderWithLine();
        StepSource s = source(item);
        // 3.333 * 12.5 = 41.6625, which becomes 41.66 at two decimals.
        s.quantity = 3.333;
        QVERIFY(StepItemModel::createSteps(s, { "计件" }));
        QCOMPARE(StepItemModel(StepItemModel::getIdsByOrderItemId(item).first()).money, 41.66);
    }

    void emptyListTakesEveryDefinition()
    {
        defineStep("下料", "按门扇数");
        defineStep("组装", "按门套数");
        defineStep("包装", "按门洞面积");
        const int item = orderWithLine();
        // An empty name list means all definitions, not none. The steps come back in the order in
        // which the definitions were stored.
        QVERIFY(StepItemModel::createSteps(source(item), {}));
        QCOMPARE(StepItemModel::getNamesByOrderItemId(item), QStringList({ "下料", "组装", "包装" }));
    }

    // A second save updates the same rows; the worker someone assigned and the registration time stay,
    // and so do the work log row's worker and days, while the amounts follow the line.
    void resaveKeepsAssignment()
    {
        defineStep("下料", "按门扇数", 10, "默认工");
        const int item = orderWithLine();
        QVERIFY(StepItemModel::createSteps(source(item), { "下料" }));
        const int stepId = StepItemModel::getIdsByOrderItemId(item).first();
        // Three days back, so that a save which wrote the current time again would show up in the
        // comparison below.
        const QDateTime registered = QDateTime::currentDateTime().addDays(-3);
        QVERIFY(exec("UPDATE `step_item` SET `worker` = '老王', `start_time` = ?, `status` = '已分配' WHERE `id` = ?",
            { registered, stepId }));
        // The log row is tied to the step by step_item_id alone. Its quantity and money are left
        // unset here, so the 4 and 40 checked later can only come from the second createSteps().
        MakeLogModel log(-1);
        log.step_item_id = stepId;
        log.worker = "老王";
        log.assign_date = QDate(2024, 3, 1);
        QVERIFY(log.save());

        StepSource s = source(item);
        s.leaves = 4;
        QVERIFY(StepItemModel::createSteps(s, { "下料" }));
        // The same single id proves that the row was updated in place. Deleting and inserting it
        // again would cut the link from the work log.
        QCOMPARE(StepItemModel::getIdsByOrderItemId(item), QList<int>({ stepId }));
        const StepItemModel step(stepId);
        QCOMPARE(step.worker, QString("老王"));
        // Compared in whole seconds, since currentDateTime() also carries milliseconds.
        QCOMPARE(step.start_time.toSecsSinceEpoch(), registered.toSecsSinceEpoch());
        QCOMPARE(step.status, QString("已分配"));
        // Only leaves changed, from 2 to 4, and the price is 10: quantity 4, money 40.
        QCOMPARE(step.quantity, 4.0);
        QCOMPARE(step.money, 40.0);
        const MakeLogModel synced(log.id);
        QCOMPARE(synced.worker, QString("老王"));
        QCOMPARE(synced.fullname, QString("老王"));
        QCOMPARE(synced.quantity, 4.0);
        QCOMPARE(synced.money, 40.0);
        QCOMPARE(synced.assign_date, QDate(2024, 3, 1));
        QCOMPARE(synced.priority, double(log.id));
    }

    // Finishing from the step list and from the work log is one operation: end time, flag, log date and
    // the order's progress move together; un-finishing writes NULL.
    void finishingMovesProgress()
    {
        defineStep("a", "按门扇数");
        defineStep("b", "按门扇数");
        defineStep("c", "按门扇数");
        int order = -1;
        const int item = orderWithLine(&order);
        QVERIFY(StepItemModel::createSteps(source(item), {}));
        const QList<int> steps = StepItemModel::getIdsByOrderItemId(item);
        QCOMPARE(steps.size(), 3);
        MakeLogModel log(-1);
        log.step_item_id = steps.at(0);
        log.assign_date = QDate::currentDate();
        QVERIFY(log.save());
        // Reads the stored value anew at each call, so it shows what setFinished() wrote to the
        // order.
        const auto progress
            = [&] { return scalar("SELECT `process_status` FROM `order` WHERE `id` = ?", { order }).toDouble(); };

        QVERIFY(StepItemModel::setFinished(steps.at(0), true));
        QVERIFY(StepItemModel::isFinished(steps.at(0)));
        QVERIFY(StepItemModel(steps.at(0)).end_time.isValid());
        QCOMPARE(MakeLogModel(log.id).finish_date, QDate::currentDate());
        // One of three steps is finished. The share is cut to two decimals, not rounded, which
        // shows at two of three: 0.6667 becomes 0.66.
        QCOMPARE(progress(), 0.33);
        QVERIFY(StepItemModel::setFinished(steps.at(1), true));
        QCOMPARE(progress(), 0.66);
        QVERIFY(StepItemModel::setFinished(steps.at(2), true));
        QCOMPARE(progress(), 1.0);

        // Taking back the first step leaves two of three finished, so the progress falls from 1.0
        // to 0.66 again.
        QVERIFY(StepItemModel::setFinished(steps.at(0), false));
        QVERIFY(!StepItemModel::isFinished(steps.at(0)));
        QVERIFY(scalar("SELECT `end_time` IS NULL FROM `step_item` WHERE `id` = ?", { steps.at(0) }).toBool());
        QVERIFY(scalar("SELECT `finish_date` IS NULL FROM `make_log` WHERE `id` = ?", { log.id }).toBool());
        QCOMPARE(progress(), 0.66);

        // No step has this id, and finishing it must be reported as a failure.
        QVERIFY(!StepItemModel::setFinished(987654, true));
    }

    void orderWithoutStepsKeepsProgress()
    {
        int order = -1;
        const int item = orderWithLine(&order);
        // With no steps there is no share to work out. The call still succeeds and leaves the 0.5
        // from orderWithLine() alone.
        QVERIFY(StepItemModel::updateOrderProcessStatus(item));
        QCOMPARE(scalar("SELECT `process_status` FROM `order` WHERE `id` = ?", { order }).toDouble(), 0.5);
    }

    void orderInfoReachesEverySteps()
    {
        defineStep("下料", "按门扇数");
        int order = -1;
        const int item = orderWithLine(&order);
        const int other = insert("INSERT INTO `order_item` (`order_id`) VALUES (?)", { order });
        QVERIFY(StepItemModel::createSteps(source(item), {}));
        QVERIFY(StepItemModel::createSteps(source(other), {}));
        // The doubled quote is SQL for a single one, so the customer becomes 李'四, and
        // updateOrderInfo() has to carry that quote into the step rows unharmed.
        QVERIFY(exec("UPDATE `order` SET `code` = 'DD-9', `customer` = '李''四' WHERE `id` = ?", { order }));
        QVERIFY(StepItemModel::updateOrderInfo(order));
        // One definition on two lines of the order makes two steps, and both must show the new
        // code and customer.
        QCOMPARE(
            scalar("SELECT COUNT(*) FROM `step_item` WHERE `order_code` = 'DD-9' AND `customer` = '李''四'").toInt(),
            2);
    }

    // The finished colour needs an end later than the start and wins over the assigned colour. An
    // assigned step without such an end gets the second colour, and the others get none.
    void stepColours_data()
    {
        QTest::addColumn<QVariant>("start");
        QTest::addColumn<QVariant>("end");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QColor>("colour");
        const QDateTime t(QDate(2024, 3, 1), QTime(8, 0));
        const QVariant none;
        QTest::newRow("finished") << QVariant(t) << QVariant(t.addSecs(60)) << "未分配" << QColor(210, 230, 210);
        // An end equal to the start isn't yet finished here, unlike the work log, where finishing
        // on the day of assignment counts.
        QTest::newRow("same time") << QVariant(t) << QVariant(t) << "未分配" << QColor();
        QTest::newRow("assigned, end before start")
            << QVariant(t) << QVariant(t.addSecs(-60)) << "已分配" << QColor(220, 240, 80);
        QTest::newRow("assigned and finished")
            << QVariant(t) << QVariant(t.addDays(1)) << "已分配" << QColor(210, 230, 210);
        QTest::newRow("end without start") << none << QVariant(t) << "未分配" << QColor(210, 230, 210);
        QTest::newRow("nothing") << none << none << "未分配" << QColor();
    }
    void stepColours()
    {
        QFETCH(QVariant, start);
        QFETCH(QVariant, end);
        QFETCH(QString, status);
        QFETCH(QColor, colour);
        // Missing times are bound as typed null variants, so the columns hold NULL. Plain SQL also
        // allows an end before the start without going through the model's save.
        QVERIFY(exec("INSERT INTO `step_item` (`start_time`, `end_time`, `status`) VALUES (?, ?, ?)",
            { start.isValid() ? start : QVariant(QMetaType(QMetaType::QDateTime)),
                end.isValid() ? end : QVariant(QMetaType(QMetaType::QDateTime)), status }));
        // Built with a parent object, the class serves as the list over the whole table; built
        // with an id, it is a single record.
        StepItemModel model(this);
        QVERIFY(model.select());
        QCOMPARE(model.rowCount(), 1);
        // Without a background the variant is empty and converts to an invalid QColor, which
        // equals the QColor() of the table rows.
        QCOMPARE(model.data(model.index(0, 2), Qt::BackgroundRole).value<QColor>(), colour);
    }

    void workLogRecords()
    {
        MakeLogModel fresh(-1);
        fresh.step = "下料";
        QVERIFY(fresh.save());
        // A log row saved without a priority takes its own id as priority. As the id exists only
        // after the insert, both the object and the stored row are checked.
        QCOMPARE(fresh.priority, double(fresh.id));
        QCOMPARE(MakeLogModel(fresh.id).priority, double(fresh.id));

        MakeLogModel placed(-1);
        placed.priority = 2.5;
        QVERIFY(placed.save());
        QCOMPARE(MakeLogModel(placed.id).priority, 2.5);

        placed.step_item_id = 77;
        placed.worker = placed.fullname = "甲";
        QVERIFY(placed.save());
        // setWorker() finds the log row by step id 77 and changes worker only; fullname keeps the
        // old name.
        QVERIFY(MakeLogModel::setWorker("乙", 77));
        const MakeLogModel reloaded(placed.id);
        QCOMPARE(reloaded.worker, QString("乙"));
        QCOMPARE(reloaded.fullname, QString("甲"));

        MakeLogModel none(-1);
        // A failed load leaves id at -1 but remembers the step id asked for.
        QVERIFY(!none.loadByStepItemId(78));
        QCOMPARE(none.id, -1);
        QCOMPARE(none.step_item_id, 78);

        StepItemModel never(-1);
        never.id = 79;
        // A step with no log row is no failure, and none is created for it: the count stays at the
        // two rows saved above.
        QVERIFY(MakeLogModel::syncFromStepItem(never));
        QCOMPARE(scalar("SELECT COUNT(*) FROM `make_log`").toInt(), 2);
    }

    // Green means that the finish day isn't before the assignment day. An invalid QDate sorts
    // before any valid one, so an unfinished row isn't green, while two missing dates are equal
    // and are.
    void workLogColours_data()
    {
        QTest::addColumn<QDate>("assigned");
        QTest::addColumn<QDate>("finished");
        QTest::addColumn<bool>("green");
        QTest::newRow("same day") << QDate(2024, 3, 1) << QDate(2024, 3, 1) << true;
        QTest::newRow("later") << QDate(2024, 3, 1) << QDate(2024, 3, 5) << true;
        QTest::newRow("unfinished") << QDate(2024, 3, 1) << QDate() << false;
        QTest::newRow("finished before") << QDate(2024, 3, 1) << QDate(2024, 2, 28) << false;
        QTest::newRow("no dates") << QDate() << QDate() << true;
    }
    void workLogColours()
    {
        QFETCH(QDate, assigned);
        QFETCH(QDate, finished);
        QFETCH(bool, green);
        MakeLogModel row(-1);
        row.assign_date = assigned;
        row.finish_date = finished;
        QVERIFY(row.save());
        MakeLogModel model(this);
        model.setSort(1, Qt::DescendingOrder);
        QVERIFY(model.select());
        QCOMPARE(model.rowCount(), 1);
        // Only equality with the green is tested, so a row expected to be false may have another
        // colour or none.
        QCOMPARE(model.data(model.index(0, 1), Qt::BackgroundRole).value<QColor>() == QColor(210, 230, 210), green);
    }
};

// The class is declared in a .cpp file, so its moc output has to be included below; without it the
// Q_OBJECT code wouldn't link.
QTEST_MAIN(TestSteps)
#include "tst_steps.moc"
