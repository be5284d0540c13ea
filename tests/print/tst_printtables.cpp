#include "orderitemlabelmodel.h"
#include "orderitemmodel.h"
#include "outitemlabelmodel.h"
#include "printtest.h"
#include "printtimesmodel.h"
#include "reportmodel.h"

#include <QRegularExpression>
#include <QSqlRecord>

using namespace PrintTest;

// The records of the print console's own tables: the caption row of order items, the piece labels of
// cutting lists and the print times, on the real server.
class TestPrintTables : public QObject {
    Q_OBJECT

    static int rows(const char* table)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM `%1`").arg(QLatin1String(table))).toInt();
    }
    static QStringList captions(const QSqlTableModel& list)
    {
        QStringList out;
        for (int c = 0; c < list.columnCount(); ++c)
            out << list.headerData(c, Qt::Horizontal).toString();
        return out;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void init()
    {
        for (const char* table : { "order_item_label", "out_item_label", "print_times", "out_item" })
            TestSupport::exec(QStringLiteral("DELETE FROM `%1`").arg(QLatin1String(table)));
    }

    // No caption row: no id, and order entry reads three empty captions.
    void captionsWithoutARow()
    {
        QCOMPARE(OrderItemLabelModel::firstId(), -1);
        QString name = "x", code = "x", quantity = "x";
        OrderItemModel::getItemLabels(name, code, &quantity);
        QCOMPARE(name + code + quantity, QString());
    }

    // The first of two rows is the caption row; order entry reads exactly its texts.
    void captionsOfTheFirstRow()
    {
        const int first = insert("INSERT INTO `order_item_label` (`name`, `code`, `quantity`) VALUES "
                                 "('名称', 'O''Neil', '数量')",
            {})
                              .toInt();
        insert("INSERT INTO `order_item_label` (`name`, `code`, `quantity`) VALUES ('别', '别', '别')", {});
        QCOMPARE(OrderItemLabelModel::firstId(), first);
        QString name, code, quantity;
        OrderItemModel::getItemLabels(name, code, &quantity);
        QCOMPARE(QStringList({ name, code, quantity }), QStringList({ "名称", "O'Neil", "数量" }));
    }

    // The caption record: stored, read back, changed, removed; an id without a row keeps the fields.
    void captionRecord()
    {
        OrderItemLabelModel none(-1);
        QCOMPARE(none.id, -1);
        OrderItemLabelModel row(-1);
        row.name = "产品";
        row.color = "颜色";
        row.back_reason = "返工原因";
        QVERIFY(row.save());
        QVERIFY(row.id > 0);
        OrderItemLabelModel loaded(row.id);
        QCOMPARE(loaded.name, QString("产品"));
        QCOMPARE(loaded.color, QString("颜色"));
        QCOMPARE(loaded.back_reason, QString("返工原因"));
        loaded.code = "编号";
        QVERIFY(loaded.save());
        QCOMPARE(OrderItemLabelModel(row.id).code, QString("编号"));
        QCOMPARE(rows("order_item_label"), 1);
        OrderItemLabelModel missing(row.id + 100);
        QCOMPARE(missing.id, row.id + 100);
        QVERIFY(missing.name.isEmpty());
        QVERIFY(loaded.remove());
        QCOMPARE(rows("order_item_label"), 0);
        OrderItemLabelModel list(static_cast<QObject*>(nullptr));
        QCOMPARE(list.tableName(), QString("order_item_label"));
    }

    // The piece label list model shows its English captions over the data columns; id keeps its name.
    void pieceLabelCaptions()
    {
        OutItemLabelModel list(static_cast<QObject*>(nullptr));
        QCOMPARE(captions(list),
            QStringList({ "id", "OrderItemId", "Name", "Size", "Area", "Count", "Total", "Note", "Color", "Spec",
                "ItemName", "StockFlag" }));
    }

    // One label record, and copies of it written with one statement.
    void pieceLabelRecord()
    {
        OutItemLabelModel label(-1);
        label.order_item_id = 7;
        label.name = "玻璃";
        label.size = "500*600";
        label.area = 0.3;
        label.count = 3;
        label.total = 0.9;
        label.item_name = "5mm白玻";
        label.stock_flag = 12;
        QVERIFY(label.save());
        OutItemLabelModel loaded(label.id);
        QCOMPARE(loaded.order_item_id, 7);
        QCOMPARE(loaded.size, QString("500*600"));
        QCOMPARE(loaded.area, 0.3);
        QCOMPARE(loaded.count, 3);
        QCOMPARE(loaded.stock_flag, 12);
        QVERIFY(loaded.saveCopies(3));
        QCOMPARE(scalar("SELECT COUNT(*) FROM `out_item_label` WHERE `order_item_id` = 7 AND `name` = '玻璃' AND "
                        "`count` = 3 AND `item_name` = '5mm白玻'")
                     .toInt(),
            4);
        QVERIFY(!loaded.saveCopies(0));
        QVERIFY(!loaded.saveCopies(OutItemLabelModel::kMaxCopies + 1));
        QCOMPARE(rows("out_item_label"), 4);
        QVERIFY(OutItemLabelModel::remove(label.id));
        QVERIFY(OutItemLabelModel::removeByOrderItem(7));
        QCOMPARE(rows("out_item_label"), 0);
    }

    // Labels of an order item: one per piece of the rows with an area, written anew at every preparation;
    // a row with an absurd count gets none and is named.
    void pieceLabelsOfAnItem_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("labels");
        QTest::addColumn<bool>("refused");
        QTest::newRow("three pieces") << 3 << 3 << false;
        QTest::newRow("at the cap") << OutItemLabelModel::kMaxCopies << OutItemLabelModel::kMaxCopies << false;
        QTest::newRow("a typing error") << 2000000 << 0 << true;
    }
    void pieceLabelsOfAnItem()
    {
        QFETCH(int, count);
        QFETCH(int, labels);
        QFETCH(bool, refused);
        const int item = 777;
        insert("INSERT INTO `out_item` (`order_item_id`, `name`, `size`, `area`, `count`, `note`) VALUES "
               "(?, '玻璃', '500', 0.32, ?, '磨砂'), (?, '型材', '600', 0, 2, ''), (?, '板', '700', 0.5, 2, '')",
            { item, count, item, item });
        for (int round = 0; round < 2; ++round) {
            QStringList refusals;
            QVERIFY(OrderItemModel::deleteOutItemLabels(item));
            QVERIFY(OrderItemModel::createOutItemLabels(item, &refusals));
            QCOMPARE(refusals.size(), refused ? 1 : 0);
            if (refused)
                QCOMPARE(refusals.first(), QString("玻璃 500 的数量2000000超过1000,没有生成标签"));
            QCOMPARE(scalar(QString("SELECT COUNT(*) FROM `out_item_label` WHERE `name` = '玻璃' AND `count` = %1 "
                                    "AND `note` = '磨砂'")
                                .arg(count))
                         .toInt(),
                labels);
            QCOMPARE(rows("out_item_label"), labels + 2);
        }
    }

    // The print times record, as the list and as one row.
    void printTimes()
    {
        PrintTimesModel list(static_cast<QObject*>(nullptr));
        QCOMPARE(captions(list), QStringList({ "id", "OrderId", "PrintName", "PrintTimes" }));

        PrintTimesModel none(-1);
        QCOMPARE(none.id, -1);
        QVERIFY(none.print_name.isEmpty());

        PrintTimesModel times(-1);
        times.order_id = 5;
        times.print_name = "生产加工单";
        times.print_times = 1;
        QVERIFY(times.save());
        const int id = times.id;
        QVERIFY(id > 0);
        times.print_times = 2;
        QVERIFY(times.save());
        QCOMPARE(times.id, id);
        QCOMPARE(rows("print_times"), 1);
        PrintTimesModel loaded(id);
        QCOMPARE(loaded.order_id, 5);
        QCOMPARE(loaded.print_name, QString("生产加工单"));
        QCOMPARE(loaded.print_times, 2);

        // An id without a row: the id is taken, the fields stay empty, and saving it says the row is gone.
        PrintTimesModel missing(id + 100);
        QCOMPARE(missing.id, id + 100);
        QVERIFY(missing.print_name.isEmpty());
        missing.print_times = 9;
        QVERIFY(!missing.save());
        QCOMPARE(missing.saveError(), Record::RowMissing);

        QVERIFY(PrintTimesModel::remove(id + 100));
        QVERIFY(loaded.remove());
        QCOMPARE(rows("print_times"), 0);
    }

    // The template table made where it is missing is the table a new database has; one that is there keeps
    // its rows.
    void reportTableCreated()
    {
        const auto definition = [] {
            QSqlQuery q;
            if (!q.exec("SHOW CREATE TABLE `report`") || !q.next())
                return QString();
            return q.value(1).toString().remove(QRegularExpression(" AUTO_INCREMENT=\\d+"));
        };
        const QString shipped = definition();
        QVERIFY(!shipped.isEmpty());
        const int templates = rows("report");
        QVERIFY(templates > 0);
        QVERIFY(ReportModel::createTable());
        QCOMPARE(rows("report"), templates);
        QVERIFY(TestSupport::exec("CREATE TABLE `report_kept` AS SELECT * FROM `report`"));
        QVERIFY(TestSupport::exec("DROP TABLE `report`"));
        QVERIFY(ReportModel::createTable());
        QCOMPARE(definition(), shipped);
        QCOMPARE(rows("report"), 0);
        QVERIFY(TestSupport::exec("INSERT INTO `report` SELECT * FROM `report_kept`"));
        QVERIFY(TestSupport::exec("DROP TABLE `report_kept`"));
    }
};

QTEST_MAIN(TestPrintTables)
#include "tst_printtables.moc"
