/*
 * Runs a real order form over a saved window line and types text that a number cell must refuse.
 * Each data row restocks the database, stores the line, opens its order, makes one good count edit
 * on another row, then makes the slip and leaves the cell by key or click. The list's cells are
 * compared before and after the slip, and the stored rows after both saves. The form pointer
 * inherited from the driver has to be set before any widget is looked up by name.
 */
#include "cuttinglistline.h"
#include "deliverywatch.h"
#include "globalparam.h"
#include "orderform.h"
#include "orderformdriver.h"
#include "orderitemmodelservice.h"
#include "rowtest.h"
#include "testsupport.h"
#include "usermodel.h"

#include <QPointer>
#include <QScopeGuard>
#include <QTableView>
#include <QtTest>

using namespace CuttingListLine;
using namespace RowTest;

namespace {
// A window's cutting list: a profile row, a pane of glass and four hinges.
const CuttingListLine::Row kRows[] = { { "边框", "1500", 0, 2, 3000, "框料" },
    { "玻璃", "1400*1100", 1.54, 1, 1.54, "白玻" }, { "合页", "", 0, 4, 4, "合页" } };

// Positions in the list's model, not in the SQL result. The loops below run from ColArea to
// ColTotal, so the three must stay adjacent.
enum Column { ColArea = 4, ColCount = 5, ColTotal = 6 };

// How the clerk leaves the cell.
enum Leave { ByEnter, ByTab, ByClick };

// Ordering by id keeps the rows in the order savedLine inserted them, so row 0 is the profile. The
// test overwrites fields 2 (count) and 4 (total) by position; reordering the SELECT would break
// that.
const QString kRowsSql = QStringLiteral(
    "SELECT `name`, `size`, `count`, `area`, `total` FROM `out_item` WHERE `order_item_id` = ? ORDER BY `id`");
}

// A number the order form's cutting list cannot take in a cell, left by Enter, Tab or a click elsewhere: the
// clerk is told once the key or click is done, naming the cell's column; the form goes on with the cell as it
// was and every cell typed before, and 完成计算 stores them.
class TestCellSlips : public QObject, public OrderFormDriver {
    Q_OBJECT

    OrderItemModelService lineService;

    // Run for each data row, since saving a line can take stock and would leave the next case a
    // different start.
    void freshStock()
    {
        clearLinesAndStock();
        addStockItem("框料", "型材", "支", 6, 30);
        addStockItem("白玻", "玻璃", "平方", 0, 100);
        addStockItem("合页", "五金", "个", 0, 100);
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

    // The cell's editor opened, and the text typed over what it holds.
    static QWidget* openAndType(QTableView* list, const QModelIndex& cell, const QString& text)
    {
        // openCell has selected the old content, so the typed keys replace it instead of being
        // appended.
        QWidget* editor = openCell(list, cell);
        if (editor)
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
    // The test's scope guard has already deleted the form by now; clearing the pointer keeps the
    // driver from reaching a dead one.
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
        // Held as int because the enum is not registered as a metatype.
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
        const int line = savedLine(kRows);
        QVERIFY(line > 0);
        const int order
            = scalar(QStringLiteral("SELECT `order_id` FROM `order_item` WHERE `id` = ?"), { line }).toInt();
        // Read before the form opens, so anything the form changes beyond the good edit shows up
        // in the last comparison.
        QStringList expected = rowsOf(line);

        auto* entry = new OrderForm;
        // Becomes null if the form is destroyed on its own, so the guard cannot delete it twice
        // and the later checks can tell that it survived.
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
        // The total is taken from the list after the edit, not computed here, and later has to
        // match what is stored.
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
        // Arranged before the cell is left, because leaving it is what brings up the refusal.
        DialogAnswer::press(QStringLiteral("确定"));
        DeliveryWatch watch;
        // The list must come back empty: the refusal may not open while the key or click is still
        // being delivered. Its entries serve as the failure message.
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
        // Tab or a click may open an editor in another cell, so an open editor is accepted as long
        // as it doesn't hold the refused text.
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
        // For a slip in row 0 the glass row is the edited one: its count field goes from 1 to 3
        // and its total becomes the one shown, while name, size and area stay as first stored.
        QStringList other3 = expected.at(other).split(QLatin1Char('|'));
        other3[2] = QStringLiteral("3");
        other3[4] = otherTotal;
        expected[other] = other3.join(QLatin1Char('|'));
        QCOMPARE(rowsOf(line), expected);
    }
};

QTEST_MAIN(TestCellSlips)
#include "tst_cellslips.moc"
