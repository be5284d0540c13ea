/*
 * Checks the screen program's record classes and its data window against a real MySQL database.
 * The record tests put rows in by plain SQL and read them through a class, or save through a class
 * and read the table by SQL, so an error cannot hide behind a matching error on the other side.
 * The tests share one connection and one set of tables, which are emptied before each test
 * function and each data row, so none may count on rows of another. The window tests depend on
 * whether the table `bill` exists and answer the dialogs from code.
 */
#include "billview.h"
#include "datawindow.h"
#include "mysetting.h"
#include "rowtest.h"
#include "screenmodel.h"
#include "screenorderitemmodel.h"
#include "screenordermodel.h"
#include "screenstepdefinemodel.h"
#include "screentables.h"
#include "screentest.h"
#include "testsupport.h"

#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QSqlTableModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace RowTest;

using workshop::ScreenModel;

// The screen program's own records of orders, order lines, step definitions and screen rows, and its data
// window.
class TestScreenRecords : public QObject {
    Q_OBJECT

private slots:
    // The database must stand before the screen tables can be created in it. A failed check here
    // ends the run before the first test. The tables are made once; init() only empties them.
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(workshop::createScreenTables());
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    // Runs before each test function and again before each data row, so counts and whole-table
    // comparisons can start from nothing.
    void init()
    {
        // The names are quoted with backticks because `order` is a reserved word in SQL.
        for (const char* table : { "order_item", "order", "step_define", "step_item", "screen" })
            QVERIFY(exec(QStringLiteral("DELETE FROM `%1`").arg(QLatin1String(table))));
        // dataWindowWithoutBill() needs the table gone, and a check that fails in
        // dataWindowExport() returns before that test drops it.
        exec("DROP TABLE IF EXISTS `bill`");
    }
    // Runs after each test function and data row, so a dialog answer left open fails the test that
    // prepared it and does not reach the next one.
    void cleanup() { QVERIFY(DialogAnswer::settled()); }

    // The screen program only reads the orders the main program writes.
    void orderRecord()
    {
        // `due_date` is left out on purpose: the null check below needs a column without a value.
        const int first = insert("INSERT INTO `order` (`code`, `customer`, `money_sum`, `order_date`, `note`) "
                                 "VALUES ('QN20110304-1', '张三', 1234.5, '2011-03-04', '加急')");
        workshop::OrderModel loaded(first);
        QCOMPARE(loaded.id, first);
        QCOMPARE(loaded.code, QString("QN20110304-1"));
        QCOMPARE(loaded.customer, QString("张三"));
        QCOMPARE(loaded.money_sum, 1234.5);
        QCOMPARE(loaded.order_date, QDate(2011, 3, 4));
        QVERIFY(loaded.due_date.isNull());
        QCOMPARE(loaded.note, QString("加急"));
        const int second = insert("INSERT INTO `order` (`code`) VALUES ('QN-2')");
        // Newest first. A limit above the number of orders gives what there is, and a limit of 0
        // gives an empty list, not all orders.
        QCOMPARE(workshop::OrderModel::getLatestIds(5), QList<int>({ second, first }));
        QCOMPARE(workshop::OrderModel::getLatestIds(1), QList<int>({ second }));
        QVERIFY(workshop::OrderModel::getLatestIds(0).isEmpty());
        // A row that does not exist: the record keeps the id asked for and its empty fields.
        workshop::OrderModel missing(999999);
        QCOMPARE(missing.id, 999999);
        QVERIFY(missing.code.isEmpty());
    }

    void orderLineRecord()
    {
        const int order = insert("INSERT INTO `order` (`code`) VALUES ('QN-1')");
        const int line = insert("INSERT INTO `order_item` (`order_id`, `name`, `quantity`, `back`, `back_reason`) "
                                "VALUES (?, '平开窗', 2, 1, '尺寸不对')",
            { order });
        const int other = insert("INSERT INTO `order_item` (`order_id`, `name`) VALUES (?, '推拉门')", { order });
        // Lines come in the order they were stored, the reverse of getLatestIds().
        QCOMPARE(workshop::OrderItemModel::getIdsByOrderId(order), QList<int>({ line, other }));
        workshop::OrderItemModel item(line);
        QCOMPARE(item.order_id, order);
        QCOMPARE(item.name, QString("平开窗"));
        QCOMPARE(item.quantity, 2.0);
        QCOMPARE(item.back, 1);
        QCOMPARE(item.back_reason, QString("尺寸不对"));
        workshop::OrderItemModel missing(999999);
        QCOMPARE(missing.id, 999999);
        QVERIFY(missing.name.isEmpty());
    }

    // A row of the scratch table: stored, read back, changed, stored again as a new row and removed.
    void screenRecord()
    {
        // The id -1 marks a record without a row: save() then inserts one and puts the new id into
        // the record.
        ScreenModel row(-1);
        QCOMPARE(row.id, -1);
        row.order_item_id = 42;
        // The quote must come back unchanged, so the text may not be pasted bare into the
        // statement.
        row.order_code = "QN-'1";
        row.customer = "张三";
        row.product = "平开窗";
        row.style = "K-1";
        row.size = "1200x1500";
        row.ext1 = "2011-05-03 14:20";
        row.ext3 = ScreenModel::noStepMarker();
        QVERIFY(row.save());
        QVERIFY(row.id > 0);
        // A text never set is stored as NULL.
        const QString stored = "SELECT `order_item_id`, `order_code`, `customer`, `product`, `style`, `size`, `ext1`, "
                               "COALESCE(`ext2`, 'NULL'), `ext3`, COALESCE(`current_step`, 'NULL'), COALESCE(`note`, "
                               "'NULL') FROM `screen` ORDER BY `id`";
        // COALESCE turns NULL into a visible word. ext2 and ext3 show the two cases that must stay
        // apart: a text never set is NULL, while the marker for a missing step is stored as a text
        // of its own.
        QCOMPARE(rows(stored),
            QStringList { "42|QN-'1|张三|平开窗|K-1|1200x1500|2011-05-03 14:20|NULL|2000-12-12 00:00|NULL|NULL" });

        ScreenModel loaded(row.id);
        QCOMPARE(loaded.id, row.id);
        QCOMPARE(loaded.order_item_id, 42);
        QCOMPARE(loaded.order_code, QString("QN-'1"));
        QCOMPARE(loaded.size, QString("1200x1500"));
        QCOMPARE(loaded.ext3, ScreenModel::noStepMarker());
        // Null must not come back as an empty text: in the step columns null stands for an open
        // step.
        QVERIFY(loaded.ext2.isNull());
        loaded.note = "加急";
        loaded.current_step = "组装";
        QVERIFY(loaded.save());
        // The same fields once more as a row of its own.
        loaded.resetId();
        QCOMPARE(loaded.id, -1);
        QVERIFY(loaded.save());
        QVERIFY(loaded.id > row.id);
        const QString line = "42|QN-'1|张三|平开窗|K-1|1200x1500|2011-05-03 14:20|NULL|2000-12-12 00:00|组装|加急";
        // Two equal lines prove both kinds of save: the first changed the loaded row in place, the
        // second, after resetId(), added one. Had the first inserted too, there would be three.
        QCOMPARE(rows(stored), QStringList({ line, line }));

        // A row that does not exist: the record keeps the id asked for and its fields stay as they were.
        ScreenModel missing(999999);
        QCOMPARE(missing.id, 999999);
        QVERIFY(missing.order_code.isNull());
        missing.load(row.id);
        QCOMPARE(missing.note, QString("加急"));
        // After this load the id is 999998 while the note is still that of the row loaded before,
        // so filled fields do not prove that a row was found.
        missing.load(999998);
        QCOMPARE(missing.id, 999998);
        QCOMPARE(missing.note, QString("加急"));

        // The static form deletes by id, the member form deletes the record's own row. Here they
        // take one of the two rows each.
        QVERIFY(ScreenModel::remove(row.id));
        QVERIFY(loaded.remove());
        QCOMPARE(scalar("SELECT COUNT(*) FROM `screen`").toInt(), 0);
    }

    // Each text field reaches its own column when a row is stored, is read back by a load, and is changed
    // there by a later save; the other columns stay NULL.
    void everyTextFieldStored_data()
    {
        QTest::addColumn<QString>("column");
        for (const char* column : { "order_code", "customer", "product", "style", "size", "ext1", "ext2", "ext3",
                 "ext4", "ext5", "ext6", "ext7", "ext8", "ext9", "current_step", "note" })
            QTest::newRow(column) << QString(column);
    }
    void everyTextFieldStored()
    {
        QFETCH(QString, column);
        // Maps the column name to the member of the record passed in. The pointer is good only
        // while that record lives.
        auto field = [&column](ScreenModel& r) {
            const QHash<QString, QString*> fields { { "order_code", &r.order_code }, { "customer", &r.customer },
                { "product", &r.product }, { "style", &r.style }, { "size", &r.size }, { "ext1", &r.ext1 },
                { "ext2", &r.ext2 }, { "ext3", &r.ext3 }, { "ext4", &r.ext4 }, { "ext5", &r.ext5 }, { "ext6", &r.ext6 },
                { "ext7", &r.ext7 }, { "ext8", &r.ext8 }, { "ext9", &r.ext9 }, { "current_step", &r.current_step },
                { "note", &r.note } };
            // A name that is not in the table gives a null pointer, which is why the test checks
            // the result before it first writes through it.
            return fields.value(column);
        };
        // The first value is the tested column, the second all sixteen joined. CONCAT_WS leaves
        // out NULLs, so the two are equal only when the other columns are NULL: a value that also
        // landed in a second column would give "x|x" after the first "x", and an empty text would
        // add a bare separator.
        const QString stored = QString("SELECT COALESCE(`%1`, 'NULL'), CONCAT_WS('|', `order_code`, `customer`, "
                                       "`product`, `style`, `size`, `ext1`, `ext2`, `ext3`, `ext4`, `ext5`, `ext6`, "
                                       "`ext7`, `ext8`, `ext9`, `current_step`, `note`) FROM `screen`")
                                   .arg(column);
        ScreenModel row(-1);
        row.order_item_id = 7;
        QVERIFY(field(row));
        *field(row) = "2011-05-03 14:20";
        QVERIFY(row.save());
        QCOMPARE(rows(stored), QStringList { "2011-05-03 14:20|2011-05-03 14:20" });

        ScreenModel loaded(row.id);
        QCOMPARE(*field(loaded), QString("2011-05-03 14:20"));
        *field(loaded) = "组装'2";
        QVERIFY(loaded.save());
        // Still one line: the save changed the stored row and did not add another.
        QCOMPARE(rows(stored), QStringList { "组装'2|组装'2" });
        QVERIFY(loaded.remove());
    }

    // What one step column of a screen row holds for the steps of its name; the other columns keep
    // their own steps, whatever the name looks like.
    void stepTimes_data()
    {
        // Each data row gives the step name watched in the third column, the steps stored under it
        // and what ext3 must then hold; "NULL" stands for a null text.
        QTest::addColumn<QString>("name");
        // Steps of that name, in the order stored: an end time, "open" or "zero" (the zero date).
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("state");
        const QString finished = "2011-05-03 14:20:59";
        QTest::newRow("finished, seconds cut off") << "打包" << QStringList { finished } << "2011-05-03 14:20";
        QTest::newRow("open") << "打包" << QStringList { "open" } << "NULL";
        QTest::newRow("no such step") << "打包" << QStringList {} << ScreenModel::noStepMarker();
        QTest::newRow("zero date") << "打包" << QStringList { "zero" } << "NULL";
        QTest::newRow("first stored decides, open") << "打包" << QStringList { "open", finished } << "NULL";
        QTest::newRow("first stored decides, finished")
            << "打包" << QStringList { finished, "open" } << "2011-05-03 14:20";
        QTest::newRow("name with a quote") << "锯'板" << QStringList { finished } << "2011-05-03 14:20";
        QTest::newRow("name with a backslash") << "玻\\璃" << QStringList { finished } << "2011-05-03 14:20";
        // Matched as a pattern, "%" would also find 打款, which is stored earlier and finished, and
        // ext3 would read 2012-01-02 03:04 instead of null.
        QTest::newRow("name like a pattern") << "%" << QStringList { "open" } << "NULL";
    }
    void stepTimes()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, steps);
        QFETCH(QString, state);
        const int item = ScreenTest::addItem("DD-1");
        const int other = ScreenTest::addItem("DD-2");
        ScreenTest::addStep(item, "打款", QDateTime(QDate(2012, 1, 2), QTime(3, 4)));
        ScreenTest::addStep(item, "下单");
        // The same name on another item is not this item's step.
        ScreenTest::addStep(other, name, QDateTime(QDate(2013, 1, 1), QTime(1, 1)));
        for (const QString& step : steps) {
            // Every step starts open and gets its end time by id afterwards, so the ids keep the
            // order of the list and "open" needs no further work.
            const int id = ScreenTest::addStep(item, name);
            if (step == "zero") {
                // Only a connection without the strict mode stores the zero date.
                const QVariant mode = scalar("SELECT @@SESSION.sql_mode");
                // The mode belongs to the connection that later tests use too, so it is put back
                // right after the update.
                QVERIFY(exec("SET SESSION sql_mode = ''"));
                QVERIFY(exec("UPDATE `step_item` SET `end_time` = '0000-00-00 00:00:00' WHERE `id` = ?", { id }));
                QVERIFY(exec("SET SESSION sql_mode = ?", { mode }));
            } else if (step != "open")
                QVERIFY(exec("UPDATE `step_item` SET `end_time` = ? WHERE `id` = ?", { step, id }));
        }
        ScreenModel row(-1);
        row.order_item_id = item;
        // The position in the list picks the column: the tested name is third and fills ext3, the
        // first fills ext1, the ninth ext9.
        row.fillStepTimes({ "打款", "下单", name, "发货", "玻璃1", "组装", "锯板", "玻璃", "下料" });
        // QString treats null and empty as equal in a comparison, so null is turned into a word
        // first; otherwise an empty text would pass for an open step.
        QCOMPARE(row.ext3.isNull() ? QString("NULL") : row.ext3, state);
        QCOMPARE(row.ext1, QString("2012-01-02 03:04"));
        QVERIFY(row.ext2.isNull());
        // The item has no step of these six names, so their columns hold the marker, not null.
        for (const QString* none : { &row.ext4, &row.ext5, &row.ext6, &row.ext7, &row.ext8, &row.ext9 })
            QCOMPARE(*none, ScreenModel::noStepMarker());
        QVERIFY(row.save());
        // The state must survive the save as well: null as NULL, the marker as text.
        QCOMPARE(scalar("SELECT COALESCE(`ext3`, 'NULL') FROM `screen` WHERE `id` = ?", { row.id }).toString(), state);
    }

    void stepDefinitionRecord()
    {
        workshop::StepDefineModel step;
        step.step_name = "打包";
        step.measure = "按数量";
        step.due_day = 3;
        QVERIFY(step.save());
        workshop::StepDefineModel loaded(step.id);
        QCOMPARE(loaded.step_name, QString("打包"));
        QCOMPARE(loaded.due_day, 3);
        // A definition the main program stored has no due day: it reads 0.
        const int plain = insert("INSERT INTO `step_define` (`step_name`) VALUES ('组装')");
        workshop::StepDefineModel other(plain);
        QCOMPARE(other.due_day, 0);
        other.due_day = 5;
        QVERIFY(other.save());
        // The second line shows that saving a loaded definition updates its row: 组装 keeps its
        // place and only gains the due day.
        QCOMPARE(rows("SELECT `step_name`, `due_day` FROM `step_define` ORDER BY `id`"),
            QStringList({ "打包|3", "组装|5" }));
        QVERIFY(workshop::StepDefineModel::remove(plain));
        QVERIFY(loaded.remove());
        QCOMPARE(scalar("SELECT COUNT(*) FROM `step_define`").toInt(), 0);
    }

    // init() has dropped `bill`, so both the window and the view must come up with an empty model
    // instead of failing.
    void dataWindowWithoutBill()
    {
        workshop::DataWindow window;
        QCOMPARE(window.view()->model()->rowCount(), 0);
        QCOMPARE(window.windowTitle(), QString("原始数据"));
        workshop::BillView view;
        QCOMPARE(view.model()->rowCount(), 0);
    }

    // Exports twice from one window: first with the file dialog cancelled, then with a file
    // chosen. The cancelled run comes first because the later one writes the file and the folder
    // whose absence it checks.
    void dataWindowExport()
    {
        QVERIFY(exec("CREATE TABLE `bill` (`id` int NOT NULL AUTO_INCREMENT, `name` varchar(32), `amount` double, "
                     "PRIMARY KEY (`id`)) DEFAULT CHARSET=utf8mb4"));
        QVERIFY(exec("INSERT INTO `bill` (`name`, `amount`) VALUES ('玻璃', 12.5), ('型材', 3)"));
        workshop::DataWindow window;
        QTableView* view = window.view();
        QCOMPARE(view->model()->rowCount(), 2);
        // Section 0 is `id`, so section 1 is the first column after it.
        QCOMPARE(view->model()->headerData(1, Qt::Horizontal).toString(), QString("name"));
        // Read only: the screen program writes nothing into it.
        QVERIFY(view->editTriggers() == QAbstractItemView::NoEditTriggers);

        // Cleared first, so that a folder remembered from an earlier run cannot be taken for one
        // stored by the cancelled export.
        const workshop::MySetting settings;
        settings.setValue("last_location", QString());
        QTemporaryDir dir;
        const QString file = dir.filePath("账单.xls");
        // Cancelled: nothing written, nothing said, no folder remembered.
        DialogAnswer::handleNext<QFileDialog>([](QFileDialog* d) { static_cast<QDialog*>(d)->reject(); });
        // click() runs the button's slot at once, so the answer to the dialog has to be prepared
        // before it.
        window.findChild<QPushButton*>("pbExcel")->click();
        QVERIFY(DialogAnswer::settled());
        QVERIFY(!QFile::exists(file));
        QVERIFY(settings.getLastLocation().isEmpty());

        DialogAnswer::handleNext<QFileDialog>([&](QFileDialog* d) {
            // A failed comparison leaves only this lambda, not the test: the dialog would then be
            // neither filled nor accepted here.
            QCOMPARE(d->windowTitle(), QString("导出到Excel"));
            d->selectFile(file);
            // QFileDialog declares accept() protected while QDialog has it public. The call is
            // virtual, so the file dialog's own version still runs.
            static_cast<QDialog*>(d)->accept();
        });
        // Prepared before the click as well: the success message appears while the click is still
        // being handled.
        DialogAnswer::press("确定");
        window.findChild<QPushButton*>("pbExcel")->click();
        QCOMPARE(DialogAnswer::lastText(), QString("导出数据成功"));
        QFile written(file);
        // The export is XML text in spite of the .xls name, so its cells can be searched as UTF-8.
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(written.readAll());
        QVERIFY(text.contains("<Data ss:Type=\"String\">name</Data>"));
        QVERIFY(text.contains("型材"));
        // Canonical paths on both sides, so a temporary folder reached through a symbolic link
        // still compares equal.
        QCOMPARE(QDir(settings.getLastLocation()).canonicalPath(), QDir(dir.path()).canonicalPath());

        exec("DROP TABLE `bill`");
    }
};

// Creates the application object that the widgets in these tests need, then runs the slots.
QTEST_MAIN(TestScreenRecords)
#include "tst_screenrecords.moc"
