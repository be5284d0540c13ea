#include "deliverywatch.h"
#include "globalparam.h"
#include "orderentrysave.h"
#include "orderform.h"
#include "orderformdriver.h"
#include "orderitemmodel.h"
#include "orderitemmodelservice.h"
#include "ordermodel.h"
#include "rowtest.h"
#include "testsupport.h"
#include "usermodel.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTableView>
#include <QtTest>

using namespace RowTest;

namespace {
// A window's cutting list: a profile row, a pane of glass and four hinges.
struct Row {
    const char* name;
    const char* size;
    double area;
    int count;
    double total;
    const char* item;
};
const Row kRows[] = { { "边框", "1500", 0, 2, 3000, "框料" }, { "玻璃", "1400*1100", 1.54, 1, 1.54, "白玻" },
    { "合页", "", 0, 4, 4, "合页" } };

enum Column { ColArea = 4, ColCount = 5, ColTotal = 6 };

// How the clerk leaves the cell.
enum Leave { ByEnter, ByTab, ByClick };

const QString kRowsSql = QStringLiteral(
    "SELECT `name`, `size`, `count`, `area`, `total` FROM `out_item` WHERE `order_item_id` = ? ORDER BY `id`");
}

// A number the order form's cutting list cannot take in a cell, left by Enter, Tab or a click elsewhere: the
// clerk is told once the key or click is done, naming the cell's column; the form goes on with the cell as it
// was and every cell typed before, and 完成计算 stores them.
class TestCellSlips : public QObject, public OrderFormDriver {
    Q_OBJECT

    OrderItemModelService lineService;

    void freshStock()
    {
        for (const char* table :
            { "order", "order_item", "out_item", "door", "door_ext", "step_item", "stock_out", "stock_out_item",
                "inventory", "inventory_left", "inventory_left_removed", "stock_code", "order_summary" })
            query(QStringLiteral("DELETE FROM `%1`").arg(QLatin1String(table)));
        const QString item = QStringLiteral(
            "INSERT INTO `inventory` (`name`, `spec`, `color`, `warehouse`, `unit`, `length`, `quantity`, `trash`, "
            "`price_in`, `price_out`, `waring_quantity`, `money`, `use_rate`) VALUES (?, '60', '白', ?, ?, ?, ?, "
            "0.3, 10, 12, 0, 0, 1)");
        insert(item, { "框料", "型材", "支", 6, 30 });
        insert(item, { "白玻", "玻璃", "平方", 0, 100 });
        insert(item, { "合页", "五金", "个", 0, 100 });
    }

    // The window's line and its order, saved as the form saves them; the line's id.
    int savedLine()
    {
        const int temp = OrderEntrySave::newTempId();
        for (const Row& r : kRows)
            query(QStringLiteral("INSERT INTO `out_item` (`order_item_id`, `name`, `size`, `area`, `count`, `total`, "
                                 "`color`, `spec`, `item_name`, `stock_flag`) VALUES (?, ?, ?, ?, ?, ?, '白', '60', ?, "
                                 "-1)"),
                { temp, r.name, r.size, r.area, r.count, r.total, r.item });
        OrderItemModel line(-1);
        line.order_id = OrderEntrySave::newTempId();
        line.name = QStringLiteral("平开窗");
        line.code = QStringLiteral("C-1");
        line.quantity = 1;
        line.price = 100;
        line.money = 100;
        line.description = QStringLiteral("窗");
        line.door()->count = 1;
        line.door()->width = 1500;
        line.door()->height = 1200;
        line.door()->product_size = QStringLiteral("1500*1200");
        OrderEntrySave::LineSave save;
        save.item = &line;
        save.rowsId = temp;
        save.handler = QStringLiteral("王");
        QString error;
        if (!OrderEntrySave::saveLine(save, &error)) {
            qWarning("%s", qPrintable(error));
            return -1;
        }
        OrderModel order(-1);
        order.id = line.order_id;
        order.customer = QStringLiteral("张三");
        order.order_date = QDate::currentDate();
        OrderEntrySave::Order saveOrder;
        saveOrder.order = &order;
        saveOrder.handler = QStringLiteral("王");
        if (!OrderEntrySave::saveOrder(saveOrder, &error)) {
            qWarning("%s", qPrintable(error));
            return -1;
        }
        return line.id;
    }

    static QStringList rowsOf(int line)
    {
        QStringList out;
        QSqlQuery q = query(kRowsSql, { line });
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < 5; ++i)
                row << q.value(i).toString();
            out << row.join(QLatin1Char('|'));
        }
        return out;
    }

    static QWidget* cellEditor(QTableView* list)
    {
        if (auto* box = list->viewport()->findChild<QAbstractSpinBox*>())
            return box;
        return list->viewport()->findChild<QLineEdit*>();
    }

    // The double-click that opens the cell's editor, and the text typed over what it holds.
    static QWidget* openAndType(QTableView* list, const QModelIndex& cell, const QString& text)
    {
        list->scrollTo(cell);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(cell).center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(cell).center());
        QWidget* editor = nullptr;
        if (!QTest::qWaitFor([&] { return (editor = cellEditor(list)) != nullptr; }))
            return nullptr;
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
        return editor;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        OrderItemService::install(&lineService);
        UserModel::currentUser()->loginWithoutAccount(UserModel::superUserName());
        g_length_precision = 2;
        g_area_precision = 2;
        g_money_precision = 2;
        g_auto_inventory_stock_out = true;
        g_auto_stock_by_meter = false;
        QVERIFY(TestSupport::makeProgramDir().size() > 0);
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void cleanup()
    {
        form = nullptr;
        QVERIFY(DialogAnswer::settled());
    }

    void refusedNumberLeavesTheCellAsItWas_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("leave");
        // How the refusal begins: the cell's column by name.
        QTest::addColumn<QString>("refusal");
        QTest::newRow("profile 数量, a fraction, Enter")
            << 0 << int(ColCount) << "2.5" << int(ByEnter) << "“数量”只能是";
        QTest::newRow("glass 数量, a letter, Enter") << 1 << int(ColCount) << "3a" << int(ByEnter) << "“数量”只能是";
        QTest::newRow("hinges 数量, a fraction, Enter")
            << 2 << int(ColCount) << "2.5" << int(ByEnter) << "“数量”只能是";
        QTest::newRow("hinges 小计, a word, Enter") << 2 << int(ColTotal) << "abc" << int(ByEnter) << "“小计”只能是";
        QTest::newRow("glass 面积, a word, Enter") << 1 << int(ColArea) << "abc" << int(ByEnter) << "“面积”只能是";
        QTest::newRow("profile 数量, a fraction, Tab") << 0 << int(ColCount) << "2.5" << int(ByTab) << "“数量”只能是";
        QTest::newRow("glass 小计, a word, a click on another row")
            << 1 << int(ColTotal) << "abc" << int(ByClick) << "“小计”只能是";
    }
    void refusedNumberLeavesTheCellAsItWas()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(int, leave);
        QFETCH(QString, refusal);
        freshStock();
        const int line = savedLine();
        QVERIFY(line > 0);
        const int order
            = scalar(QStringLiteral("SELECT `order_id` FROM `order_item` WHERE `id` = ?"), { line }).toInt();
        QStringList expected = rowsOf(line);

        auto* entry = new OrderForm;
        const QPointer<OrderForm> alive(entry);
        const auto gone = qScopeGuard([&] { delete alive.data(); });
        form = entry;
        entry->show();
        QVERIFY(QTest::qWaitForWindowExposed(entry));
        entry->loadOrder(order);
        entry->selectItemRow(0);
        auto* list = field<QTableView>("outItemView");
        QCOMPARE(list->model()->rowCount(), 3);

        // A count typed before the slip, on another row.
        const int other = (row + 1) % 3;
        QWidget* editor = openAndType(list, list->model()->index(other, ColCount), QStringLiteral("3"));
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!cellEditor(list));
        const QModelIndex otherCount = list->model()->index(other, ColCount);
        QCOMPARE(otherCount.data().toInt(), 3);
        const QString otherTotal = list->model()->index(other, ColTotal).data().toString();
        const QStringList before = [&] {
            QStringList cells;
            for (int r = 0; r < 3; ++r)
                for (int c = ColArea; c <= ColTotal; ++c)
                    cells << list->model()->index(r, c).data().toString();
            return cells;
        }();

        const QModelIndex cell = list->model()->index(row, column);
        editor = openAndType(list, cell, typed);
        QVERIFY(editor);
        DialogAnswer::press(QStringLiteral("确定"));
        DeliveryWatch watch;
        const QStringList inside = watch.during([&] {
            if (leave == ByEnter)
                QTest::keyClick(editor, Qt::Key_Return);
            else if (leave == ByTab)
                QTest::keyClick(editor, Qt::Key_Tab);
            else
                QTest::mouseClick(
                    list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(other, 1)).center());
        });
        QVERIFY2(inside.isEmpty(), qPrintable(inside.join(QLatin1Char('\n'))));
        const QString said = DialogAnswer::lastText();
        QVERIFY2(said.startsWith(refusal) && said.contains(typed), qPrintable(said));
        QVERIFY(alive);
        QTRY_VERIFY(!cellEditor(list) || !cellEditor(list)->property("text").toString().contains(typed));
        QStringList after;
        for (int r = 0; r < 3; ++r)
            for (int c = ColArea; c <= ColTotal; ++c)
                after << list->model()->index(r, c).data().toString();
        QCOMPARE(after, before);

        // 完成计算 and 保存订单 store the count typed before and nothing of the slip.
        click("pbSaveOrderItem");
        click("pbSave");
        QVERIFY(alive);
        QStringList other3 = expected.at(other).split(QLatin1Char('|'));
        other3[2] = QStringLiteral("3");
        other3[4] = otherTotal;
        expected[other] = other3.join(QLatin1Char('|'));
        QCOMPARE(rowsOf(line), expected);
    }
};

QTEST_MAIN(TestCellSlips)
#include "tst_cellslips.moc"
