#include "autostockutil.h"
#include "cuttinglistline.h"
#include "designbox.h"
#include "globalparam.h"
#include "materialstock.h"
#include "orderentrysave.h"
#include "orderform.h"
#include "orderformdriver.h"
#include "orderitemmodel.h"
#include "orderitemmodelservice.h"
#include "ordermodel.h"
#include "rowtest.h"
#include "testsupport.h"
#include "usermodel.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QScopeGuard>
#include <QTableView>
#include <QtTest>

#include <cmath>
#include <iterator>

using namespace CuttingListLine;
using namespace RowTest;

namespace {
// The cutting list of a window as its formula makes it: two frame pieces, two beads whose 小计 carries the
// formula's weld allowance of 50 mm a piece, a pane of glass, four hinges, four corner cleats (counted by the
// piece, kept with the profiles) and sealant at 0.3 tubes a window.
const CuttingListLine::Row kRows[] = { { "边框", "1500", 0, 2, 3000, "框料" }, { "压线", "1990", 0, 2, 4080, "框料" },
    { "玻璃", "1400*1100", 1.54, 1, 1.54, "白玻" }, { "合页", "", 0, 4, 4, "合页" }, { "角码", "", 0, 4, 4, "角码" },
    { "玻璃胶", "", 0, 2, 0.6, "玻璃胶" } };

// The list's columns a clerk types.
int columnOf(const QString& caption)
{
    static const QHash<QString, int> columns { { "尺寸", 3 }, { "面积", 4 }, { "数量", 5 }, { "小计", 6 },
        { "物料名称", 10 } };
    return columns.value(caption, -1);
}

// What a row's pieces take of a profile, in metres: its count of pieces of 小计 ÷ count, never shorter than
// its size.
double piecesOf(const QString& size, int count, double total)
{
    if (count < 1)
        return 0;
    return count * std::max(size.toDouble(), total / count) * 0.001;
}

QString stockRow(const QString& item)
{
    return scalar(QStringLiteral("SELECT `quantity` FROM `inventory` WHERE `name` = ?"), { item }).toString();
}

QString leftovers()
{
    QStringList out;
    QSqlQuery q = query(QStringLiteral("SELECT `length_left` FROM `inventory_left` ORDER BY `length_left`"));
    while (q.next())
        out << q.value(0).toString();
    return out.join(QLatin1Char(' '));
}
}

// A stored line opened in the order form, cells of its cutting list typed as a clerk types them (keys through
// the list's view, or what a Chinese input method hands the list's model), 完成计算 and 保存订单: the row is
// read as the firm means it, and its 面积, 小计, stock, leftovers and the 生产加工单 follow.
class TestTypedRows : public QObject, public OrderFormDriver {
    Q_OBJECT

    OrderItemModelService lineService;

    // The stock: 30 bars of 6 m of the profile with one leftover of 2.5 m, 100 m² of glass, 100 hinges, 100 corner
    // cleats kept with the profiles, 100 tubes of sealant.
    void freshStock()
    {
        clearLinesAndStock();
        const int profile = addStockItem("框料", "型材", "支", 6, 30);
        addStockItem("白玻", "玻璃", "平方", 0, 100);
        addStockItem("合页", "五金", "个", 0, 100);
        addStockItem("角码", "型材", "个", 0, 100);
        addStockItem("玻璃胶", "辅料", "支", 0, 100);
        query(QStringLiteral("INSERT INTO `inventory_left` (`inventory_id`, `name`, `spec`, `color`, `unit`, `length`, "
                             "`length_left`, `left_date`, `trash`, `length_made`) VALUES (?, '框料', '60', '白', '支', "
                             "6, 2.5, CURDATE(), 0.3, 2.5)"),
            { profile });
    }

    // The stored line opened in the order form, its cutting list shown; nullptr when it did not show.
    QTableView* openedList(OrderForm& entry, int line)
    {
        form = &entry;
        entry.show();
        if (!QTest::qWaitForWindowExposed(&entry))
            return nullptr;
        entry.loadOrder(scalar(QStringLiteral("SELECT `order_id` FROM `order_item` WHERE `id` = ?"), { line }).toInt());
        entry.selectItemRow(0);
        auto* list = field<QTableView>("outItemView");
        return list && list->model()->rowCount() == int(std::size(kRows)) ? list : nullptr;
    }

    // One cell typed: "k" keys through the view's editor (double-click, select all, the text, Enter), "i" the
    // text as an input method commits it into that editor, "m" as an input method commits it to the list's
    // model.
    void typeCell(QTableView* list, int row, const QString& step)
    {
        const QString how = step.left(1);
        const QString caption = step.mid(1).section(QLatin1Char('='), 0, 0);
        const QString text = step.section(QLatin1Char('='), 1);
        const QModelIndex cell = list->model()->index(row, columnOf(caption));
        QVERIFY2(cell.isValid(), qPrintable(step));
        if (how == QLatin1String("m")) {
            QVERIFY(list->model()->flags(cell) & Qt::ItemIsEditable);
            QVERIFY(list->model()->setData(cell, text));
            return;
        }
        QWidget* editor = openCell(list, cell);
        QVERIFY2(editor, qPrintable(step));
        if (text.isEmpty()) {
            QTest::keyClick(editor, Qt::Key_Delete);
        } else if (how == QLatin1String("i")) {
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QApplication::sendEvent(editor, &commit);
        } else {
            QTest::keyClicks(editor, text);
        }
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!cellEditor(list));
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

    void cellsTypedAsTheFirmMeansThem_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("steps");
        // The row as stored: size|count|area|total; empty when 完成计算 refuses.
        QTest::addColumn<QString>("stored");
        // What the refusal says.
        QTest::addColumn<QString>("refusal");
        const QString edge = QStringLiteral("1250|2|0|2500");
        QTest::newRow("size with a unit, typed") << 0 << QStringList { "k尺寸=1250mm" } << edge << QString();
        QTest::newRow("size in full-width digits") << 0 << QStringList { "m尺寸=１２５０" } << edge << QString();
        QTest::newRow("size with a thousands comma") << 0 << QStringList { "k尺寸=1,250" } << edge << QString();
        QTest::newRow("size in 毫米") << 0 << QStringList { "m尺寸=1250毫米" } << edge << QString();
        QTest::newRow("size with a unit, then the count")
            << 0 << QStringList { "k尺寸=1250mm", "k数量=3" } << "1250|3|0|3750" << QString();
        QTest::newRow("size cleared") << 0 << QStringList { "k尺寸=" } << QString()
                                      << "下料单第1行“边框”的尺寸“”读不出长度";
        QTest::newRow("size that is no length")
            << 0 << QStringList { "k尺寸=12x50" } << QString() << "下料单第1行“边框”的尺寸“12x50”读不出长度";
        QTest::newRow("glass size") << 2 << QStringList { "k尺寸=1400*600" } << "1400*600|1|0.84|0.84" << QString();
        QTest::newRow("glass size with ×")
            << 2 << QStringList { "m尺寸=１４００×６００" } << "1400*600|1|0.84|0.84" << QString();
        QTest::newRow("glass size with a full-width x")
            << 2 << QStringList { "m尺寸=１４００ｘ６００" } << "1400*600|1|0.84|0.84" << QString();
        const QString pane = QStringLiteral("下料单第3行“玻璃”的尺寸“%1”读不出宽×高");
        for (const char* size : { "1400*600*2", "1400*", "*600", "1400", "" })
            QTest::addRow("glass size \"%s\"", size)
                << 2 << QStringList { QStringLiteral("k尺寸=") + QString::fromUtf8(size) } << QString()
                << pane.arg(QString::fromUtf8(size));
        QTest::newRow("glass size in full-width of three sides")
            << 2 << QStringList { "m尺寸=１４００ｘ６００ｘ２" } << QString() << pane.arg("１４００ｘ６００ｘ２");
        QTest::newRow("glass size, then the count")
            << 2 << QStringList { "k尺寸=1400*600", "k数量=3" } << "1400*600|3|0.84|2.52" << QString();
        QTest::newRow("glass count of one pane")
            << 2 << QStringList { "k数量=3" } << "1400*1100|3|1.54|4.62" << QString();
        QTest::newRow("glass 面积") << 2 << QStringList { "k面积=0.84" } << "1400*1100|1|0.84|0.84" << QString();
        QTest::newRow("glass count to 0 and back")
            << 2 << QStringList { "k数量=0", "k数量=2" } << "1400*1100|2|1.54|3.08" << QString();
        QTest::newRow("fittings 小计, then the count")
            << 3 << QStringList { "k小计=5", "k数量=3" } << "|3|0|4" << QString();
        QTest::newRow("fittings 小计") << 3 << QStringList { "k小计=6" } << "|4|0|6" << QString();
        QTest::newRow("fittings count to 0 and back")
            << 3 << QStringList { "k数量=0", "k数量=3" } << "|3|0|3" << QString();
        QTest::newRow("fittings of two a piece, count to 0 and back")
            << 3 << QStringList { "k小计=8", "k数量=0", "k数量=3" } << "|3|0|6" << QString();
        QTest::newRow("corner cleats' count") << 4 << QStringList { "k数量=6" } << "|6|0|6" << QString();
        QTest::newRow("sealant's count") << 5 << QStringList { "k数量=3" } << "|3|0|0.9" << QString();
        QTest::newRow("sealant's 小计 then its count")
            << 5 << QStringList { "k小计=0.8", "k数量=3" } << "|3|0|1.2" << QString();
        QTest::newRow("allowance kept through the count")
            << 1 << QStringList { "k数量=3" } << "1990|3|0|6120" << QString();
        QTest::newRow("allowance kept through the size")
            << 1 << QStringList { "k尺寸=1800" } << "1800|2|0|3700" << QString();
        QTest::newRow("allowance typed back into 小计")
            << 1 << QStringList { "k数量=3", "k小计=6270" } << "1990|3|0|6270" << QString();
    }
    void cellsTypedAsTheFirmMeansThem()
    {
        QFETCH(int, row);
        QFETCH(QStringList, steps);
        QFETCH(QString, stored);
        QFETCH(QString, refusal);
        freshStock();
        const int line = savedLine(kRows);
        QVERIFY(line > 0);
        const int order
            = scalar(QStringLiteral("SELECT `order_id` FROM `order_item` WHERE `id` = ?"), { line }).toInt();
        const QString rowsSql = QStringLiteral("SELECT `size`, `count`, `area`, `total` FROM `out_item` WHERE "
                                               "`order_item_id` = ? ORDER BY `id`");
        const QString stockSql = QStringLiteral("SELECT `inventory_type`, `inventory_id`, `quantity` FROM "
                                                "`stock_out_item` ORDER BY `id`");
        const QStringList rowsBefore = rowsOf(rowsSql, line);
        const QStringList stockBefore = rowsOf(stockSql, -1);

        OrderForm entry;
        form = &entry;
        entry.show();
        QVERIFY(QTest::qWaitForWindowExposed(&entry));
        entry.loadOrder(order);
        entry.selectItemRow(0);
        auto* list = field<QTableView>("outItemView");
        QCOMPARE(list->model()->rowCount(), int(std::size(kRows)));
        for (const QString& step : steps) {
            typeCell(list, row, step);
            if (QTest::currentTestFailed())
                return;
        }
        if (!refusal.isEmpty()) {
            DialogScript dialogs;
            dialogs.pressDefault();
            click("pbSaveOrderItem");
            QVERIFY(dialogs.finish());
            QVERIFY2(dialogs.lastText().contains(refusal), qPrintable(dialogs.lastText()));
            form = nullptr;
            QCOMPARE(rowsOf(rowsSql, line), rowsBefore);
            QCOMPARE(rowsOf(stockSql, -1), stockBefore);
            return;
        }
        click("pbSaveOrderItem");
        click("pbSave");
        form = nullptr;

        const QStringList now = rowsOf(rowsSql, line);
        QCOMPARE(now.value(row), stored);
        // Every row that cuts pieces holds stock for them; glass and hinges are taken as their 小计 says.
        QHash<QString, double> counted;
        double glass = 0;
        double pieces = 0;
        QSqlQuery rows = query(QStringLiteral("SELECT `id`, `size`, `count`, `total`, `item_name`, `note` FROM "
                                              "`out_item` WHERE `order_item_id` = ? ORDER BY `id`"),
            { line });
        while (rows.next()) {
            const int id = rows.value(0).toInt();
            const QString size = rows.value(1).toString();
            const int count = rows.value(2).toInt();
            const double total = rows.value(3).toDouble();
            const QString item = rows.value(4).toString();
            if (count > 0)
                QVERIFY2(scalar(QStringLiteral("SELECT COUNT(*) FROM `stock_out_item` WHERE `out_item_id` = ? AND "
                                               "`inventory_id` > 0"),
                             { id })
                             .toInt()
                        > 0,
                    qPrintable(size));
            if (item == QStringLiteral("白玻"))
                glass += total;
            else if (item != QStringLiteral("框料"))
                counted[item] += total;
            else {
                pieces += piecesOf(size, count, total);
                // The sawyer's plan holds the row's pieces as booked.
                AutoStockUtil::Plan plan;
                QVERIFY2(AutoStockUtil::readPlan(rows.value(5).toString(), &plan),
                    qPrintable(QStringLiteral("%1 %2: %3").arg(size, item, rows.value(5).toString())));
                QVERIFY2(AutoStockUtil::planHolds(plan, piecesOf(size, count, total) / count, count),
                    qPrintable(rows.value(5).toString()));
            }
        }
        QCOMPARE(stockRow("白玻").toDouble(), 100 - glass);
        for (const char* item : { "合页", "角码", "玻璃胶" })
            QCOMPARE(stockRow(item).toDouble(), 100 - counted.value(QString::fromUtf8(item)));
        // The profile: bars taken and the leftover of 2.5 m are the pieces, the leftovers and the scrap.
        const double bars = 30 - stockRow("框料").toDouble();
        double scrap = 0;
        QSqlQuery notes = query(QStringLiteral("SELECT `note` FROM `stock_out_item` WHERE `unit` = '支'"));
        while (notes.next())
            for (const QString& rest : notes.value(0).toString().mid(5).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                if (rest.toDouble() < 0.3 - 1e-9)
                    scrap += rest.toDouble();
        double left = 0;
        for (const QString& l : leftovers().split(QLatin1Char(' '), Qt::SkipEmptyParts))
            left += l.toDouble();
        left += scalar(QStringLiteral("SELECT COALESCE(SUM(`length_left`), 0) FROM `inventory_left_removed`"))
                    .toDouble();
        QVERIFY2(std::abs(bars * 6 + 2.5 - pieces - left - scrap) < 0.0005,
            qPrintable(QStringLiteral("%1 bars, %2 m of pieces, leftovers %3, scrap %4")
                           .arg(bars)
                           .arg(pieces)
                           .arg(leftovers())
                           .arg(scrap)));
        // The 生产加工单 prints the row as stored.
        OrderItemModel printed(line);
        const QString sheet = printed.getOutItemTableHtml();
        const QStringList f = stored.split(QLatin1Char('|'));
        for (const QString& cell : { f.at(0), f.at(1), f.at(3) })
            if (!cell.isEmpty())
                QVERIFY2(sheet.contains(QStringLiteral("<td>%1</td>").arg(cell)), qPrintable(cell + sheet));
        const QString note = scalar(QStringLiteral("SELECT `note` FROM `out_item` WHERE `order_item_id` = ? ORDER BY "
                                                   "`id` LIMIT 1 OFFSET ?"),
            { line, row })
                                 .toString();
        if (!note.isEmpty())
            QVERIFY2(sheet.contains(note), qPrintable(note + sheet));
    }

    // With automatic stock-out off no row is booked, and a profile's size that reads as no length is taken as the
    // clerk typed it (the sheet prints it); a pane's size still works out the 面积 the sheet prints beside it.
    void sizesWithoutAutomaticStockOut_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("step");
        // The row as stored: size|count|area|total; empty when 完成计算 refuses.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("about a length") << 0 << "m尺寸=约1250"
                                        << "约1250|2|0|3000" << QString();
        QTest::newRow("cleared") << 0 << "k尺寸="
                                 << "|2|0|3000" << QString();
        QTest::newRow("a length") << 0 << "k尺寸=1250"
                                  << "1250|2|0|2500" << QString();
        QTest::newRow("pane of one length")
            << 2 << "k尺寸=1400" << QString() << "下料单第3行“玻璃”的尺寸“1400”读不出宽×高";
    }
    void sizesWithoutAutomaticStockOut()
    {
        QFETCH(int, row);
        QFETCH(QString, step);
        QFETCH(QString, stored);
        QFETCH(QString, refusal);
        freshStock();
        const int line = savedLine(kRows);
        QVERIFY(line > 0);
        const QString stockSql
            = QStringLiteral("SELECT `inventory_id`, `quantity` FROM `stock_out_item` ORDER BY `id`");
        const QStringList stockBefore = rowsOf(stockSql, -1);
        g_auto_inventory_stock_out = false;
        const auto restore = qScopeGuard([] { g_auto_inventory_stock_out = true; });
        OrderForm entry;
        QTableView* list = openedList(entry, line);
        QVERIFY(list);
        typeCell(list, row, step);
        DialogScript dialogs;
        if (!refusal.isEmpty())
            dialogs.pressDefault();
        click("pbSaveOrderItem");
        QVERIFY(dialogs.finish());
        if (!refusal.isEmpty())
            QVERIFY2(dialogs.lastText().contains(refusal), qPrintable(dialogs.lastText()));
        form = nullptr;
        const QString rowSql = QStringLiteral("SELECT `size`, `count`, `area`, `total` FROM `out_item` WHERE "
                                              "`order_item_id` = ? ORDER BY `id` LIMIT 1 OFFSET %1")
                                   .arg(row);
        if (refusal.isEmpty())
            QCOMPARE(rowsOf(rowSql, line).value(0), stored);
        else
            QCOMPARE(rowsOf(rowSql, line).value(0).section(QLatin1Char('|'), 0, 0), QString::fromUtf8(kRows[row].size));
        // Nothing taken: the stock the line held stays, or goes back for the row typed.
        const QStringList stockNow = rowsOf(stockSql, -1);
        for (const QString& held : stockNow)
            QVERIFY2(stockBefore.contains(held), qPrintable(held));
    }

    // A row whose stock item was renamed, or is counted otherwise since its stock was taken, is not booked
    // silently another way once a cell of it is typed: 完成计算 says what no longer matches, and the row is saved
    // once it is typed as the item is counted now.
    void rowsNoLongerMatchingTheirItem_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("refusal");
        // Typed after the refusal, then 完成计算 again; none: nothing more.
        QTest::addColumn<QStringList>("then");
        // The glass row as stored at the end, and the glass item's stock.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<double>("stock");
        QTest::newRow("renamed")
            << "UPDATE `inventory` SET `name` = '白玻璃' WHERE `name` = '白玻'" << QStringList { "k数量=3" }
            << "下料单第3行“玻璃”的物料“白玻”在库存中找不到了:这一行出库的库存物料现在是“白玻璃 60 白”" << QStringList()
            << "1400*1100|1|1.54|1.54" << 98.46;
        QTest::newRow("renamed, the row's material typed as it is named now")
            << "UPDATE `inventory` SET `name` = '白玻璃' WHERE `name` = '白玻'" << QStringList { "k数量=3" }
            << "在库存中找不到了" << QStringList { "m物料名称=白玻璃" } << "1400*1100|3|1.54|4.62" << 95.38;
        QTest::newRow("counted in 块") << "UPDATE `inventory` SET `unit` = '块' WHERE `name` = '白玻'"
                                       << QStringList { "k数量=3" }
                                       << "下料单第3行“玻璃”出库时按“平方”计,它的物料“白玻”现在按“块”计"
                                       << QStringList { "k小计=3" } << "1400*1100|3|1.54|3" << 97.0;
    }
    void rowsNoLongerMatchingTheirItem()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, steps);
        QFETCH(QString, refusal);
        QFETCH(QStringList, then);
        QFETCH(QString, stored);
        QFETCH(double, stock);
        freshStock();
        const int line = savedLine(kRows);
        QVERIFY(line > 0);
        query(change);
        const QString stockSql
            = QStringLiteral("SELECT `inventory_id`, `quantity` FROM `stock_out_item` ORDER BY `id`");
        const QStringList stockBefore = rowsOf(stockSql, -1);
        const QString glassSql = QStringLiteral("SELECT `quantity` FROM `inventory` WHERE `warehouse` = '玻璃'");
        OrderForm entry;
        QTableView* list = openedList(entry, line);
        QVERIFY(list);
        for (const QString& step : steps)
            typeCell(list, 2, step);
        {
            DialogScript dialogs;
            dialogs.pressDefault();
            click("pbSaveOrderItem");
            QVERIFY(dialogs.finish());
            QVERIFY2(dialogs.lastText().contains(refusal), qPrintable(dialogs.lastText()));
        }
        QCOMPARE(rowsOf(stockSql, -1), stockBefore);
        for (const QString& step : then)
            typeCell(list, 2, step);
        if (!then.isEmpty()) {
            click("pbSaveOrderItem");
            click("pbSave");
        }
        form = nullptr;
        QCOMPARE(rowsOf(QStringLiteral("SELECT `size`, `count`, `area`, `total` FROM `out_item` WHERE "
                                       "`order_item_id` = ? ORDER BY `id` LIMIT 1 OFFSET 2"),
                     line)
                     .value(0),
            stored);
        QCOMPARE(scalar(glassSql).toDouble(), stock);
    }

    // A size or 面积 sent alone by a window other than the list (the cells that follow it not along): the save
    // stores the pane's 面积 and 小计 it works out, also for glass that is not in stock.
    void paneCellSentAloneIsStoredWithWhatFollows_data()
    {
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("stored");
        QTest::newRow("size") << "白"
                              << "size" << QVariant("1400*600") << "1400*600|1|0.84|0.84";
        QTest::newRow("size with a full-width x") << "白"
                                                  << "size" << QVariant("１４００ｘ６００") << "1400*600|1|0.84|0.84";
        QTest::newRow("size, glass not in stock") << "灰"
                                                  << "size" << QVariant("1400*600") << "1400*600|1|0.84|0.84";
        QTest::newRow("面积") << "白"
                              << "area" << QVariant(0.84) << "1400*1100|1|0.84|0.84";
    }
    void paneCellSentAloneIsStoredWithWhatFollows()
    {
        QFETCH(QString, color);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, stored);
        freshStock();
        const int line = savedLine(kRows);
        QVERIFY(line > 0);
        const int id
            = scalar(QStringLiteral("SELECT `id` FROM `out_item` WHERE `order_item_id` = ? ORDER BY `id` LIMIT 1 "
                                    "OFFSET 2"),
                { line })
                  .toInt();
        QString error;
        OrderItemModel item(line);
        OrderEntrySave::LineSave save;
        save.item = &item;
        save.rowsId = line;
        save.handler = QStringLiteral("王");
        save.rowEdits = { { id, { { "color", color } } } };
        QVERIFY2(OrderEntrySave::saveLine(save, &error), qPrintable(error));
        save.rowEdits = { { id, { { column, value } } } };
        QVERIFY2(OrderEntrySave::saveLine(save, &error), qPrintable(error));
        QCOMPARE(rowsOf(QStringLiteral("SELECT `size`, `count`, `area`, `total` FROM `out_item` WHERE `id` = ?"), id),
            QStringList { stored });
    }

    // A pane added to the list by 添加 for glass the stock does not hold (no item counted in 平方 tells the list
    // the row is glass): its size typed as width × height still works out the 面积, before or after its count,
    // and the row is stored, printed and left out of the stock so.
    void paneAddedOfGlassNotInStock_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("size, then the count") << QStringList { "i物料名称=灰玻", "k尺寸=1400*600", "k数量=2" };
        QTest::newRow("count, then the size in full-width")
            << QStringList { "i物料名称=灰玻", "k数量=2", "i尺寸=１４００×６００" };
    }
    void paneAddedOfGlassNotInStock()
    {
        QFETCH(QStringList, steps);
        freshStock();
        const int line = savedLine(kRows);
        QVERIFY(line > 0);
        const QString stockSql
            = QStringLiteral("SELECT `inventory_id`, `quantity` FROM `stock_out_item` ORDER BY `id`");
        const QStringList stockBefore = rowsOf(stockSql, -1);
        OrderForm entry;
        QTableView* list = openedList(entry, line);
        QVERIFY(list);
        click("tbAddOutItem");
        const int added = int(std::size(kRows));
        QCOMPARE(list->model()->rowCount(), added + 1);
        for (const QString& step : steps) {
            typeCell(list, added, step);
            if (QTest::currentTestFailed())
                return;
        }
        DialogScript dialogs;
        click("pbSaveOrderItem");
        click("pbSave");
        form = nullptr;
        QCOMPARE(dialogs.unexpected(), 0);
        QCOMPARE(rowsOf(QStringLiteral("SELECT `size`, `count`, `area`, `total` FROM `out_item` WHERE "
                                       "`order_item_id` = ? AND `item_name` = '灰玻'"),
                     line),
            QStringList { "1400*600|2|0.84|1.68" });
        // The stock the line held before stays as it was; the pane is noted as taken of no item, its 面积 over
        // its panes.
        QCOMPARE(rowsOf(stockSql, -1), stockBefore + QStringList { "-1|1.68" });
        QCOMPARE(stockRow("白玻").toDouble(), 100 - 1.54);
        const QString sheet = OrderItemModel(line).getOutItemTableHtml();
        for (const char* cell : { "1400*600", "0.84", "1.68" })
            QVERIFY2(sheet.contains(QStringLiteral("<td>%1</td>").arg(QLatin1String(cell))), qPrintable(sheet));
    }

    // A number cell typed as a clerk types it, then 完成计算 and 保存订单: full-width digits and point read as
    // the plain number; a comma slipped for a point is refused at the cell, naming it, and the row keeps what
    // it held, booked and printed as it was, never as ten or a hundred times it.
    void numberCellsReadAsTyped_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("step");
        // The row as stored: size|count|area|total.
        QTest::addColumn<QString>("stored");
        // What the cell's refusal says; empty where the text reads.
        QTest::addColumn<QString>("refusal");
        QTest::newRow("glass 面积, comma for a point") << 2 << "k面积=0,84"
                                                       << "1400*1100|1|1.54|1.54"
                                                       << "“面积”只能是最多2位小数的数:0,84";
        QTest::newRow("hinges 小计, comma for a point") << 3 << "k小计=4,5"
                                                        << "|4|0|4"
                                                        << "“小计”只能是最多2位小数的数:4,5";
        QTest::newRow("frame 数量, comma for a point") << 0 << "k数量=2,5"
                                                       << "1500|2|0|3000"
                                                       << "“数量”只能是整数:2,5";
        QTest::newRow("frame 数量, full-width comma for a point") << 0 << "i数量=２，５"
                                                                  << "1500|2|0|3000"
                                                                  << "“数量”只能是整数:２，５";
        QTest::newRow("frame 数量, full-width") << 0 << "i数量=３"
                                                << "1500|3|0|4500"
                                                << "";
        QTest::newRow("hinges 数量, full-width") << 3 << "i数量=６"
                                                 << "|6|0|6"
                                                 << "";
        QTest::newRow("glass 面积, full-width point") << 2 << "i面积=０．８４"
                                                      << "1400*1100|1|0.84|0.84"
                                                      << "";
        QTest::newRow("glass 面积 with its unit") << 2 << "i面积=0.84㎡"
                                                  << "1400*1100|1|0.84|0.84"
                                                  << "";
        QTest::newRow("frame 小计, thousands comma") << 0 << "k小计=3,100"
                                                     << "1500|2|0|3100"
                                                     << "";
        QTest::newRow("glass 小计, full-width") << 2 << "i小计=４.５"
                                                << "1400*1100|1|1.54|4.5"
                                                << "";
    }
    void numberCellsReadAsTyped()
    {
        QFETCH(int, row);
        QFETCH(QString, step);
        QFETCH(QString, stored);
        QFETCH(QString, refusal);
        freshStock();
        const int line = savedLine(kRows);
        QVERIFY(line > 0);
        OrderForm entry;
        QTableView* list = openedList(entry, line);
        QVERIFY(list);
        if (!refusal.isEmpty())
            DialogAnswer::press(QStringLiteral("确定"));
        typeCell(list, row, step);
        if (QTest::currentTestFailed())
            return;
        if (!refusal.isEmpty())
            QVERIFY2(DialogAnswer::lastText().contains(refusal), qPrintable(DialogAnswer::lastText()));
        click("pbSaveOrderItem");
        click("pbSave");
        form = nullptr;
        const QString rowSql = QStringLiteral("SELECT `size`, `count`, `area`, `total` FROM `out_item` WHERE "
                                              "`order_item_id` = ? ORDER BY `id` LIMIT 1 OFFSET %1")
                                   .arg(row);
        QCOMPARE(rowsOf(rowSql, line), QStringList { stored });
        const QStringList f = stored.split(QLatin1Char('|'));
        // The row's stock is booked as stored: glass by its 小计, hinges by theirs, the frame's pieces by
        // the sawyer's plan.
        const int id = scalar(QStringLiteral("SELECT `id` FROM `out_item` WHERE `order_item_id` = ? ORDER BY `id` "
                                             "LIMIT 1 OFFSET %1")
                                  .arg(row),
            { line })
                           .toInt();
        if (row == 2)
            QCOMPARE(stockRow("白玻").toDouble(), 100 - f.at(3).toDouble());
        else if (row == 3)
            QCOMPARE(stockRow("合页").toDouble(), 100 - f.at(3).toDouble());
        else {
            AutoStockUtil::Plan plan;
            QVERIFY(AutoStockUtil::readPlan(
                scalar(QStringLiteral("SELECT `note` FROM `out_item` WHERE `id` = ?"), { id }).toString(), &plan));
            QVERIFY(AutoStockUtil::planHolds(plan, f.at(3).toDouble() * 0.001 / f.at(1).toInt(), f.at(1).toInt()));
        }
        // The 生产加工单 prints the row as stored.
        OrderItemModel printed(line);
        const QString sheet = printed.getOutItemTableHtml();
        for (const QString& cell : { f.at(1), f.at(3) })
            QVERIFY2(sheet.contains(QStringLiteral("<td>%1</td>").arg(cell)), qPrintable(cell + sheet));
        if (f.at(2) != QLatin1String("0"))
            QVERIFY2(sheet.contains(QStringLiteral("<td>%1</td>").arg(f.at(2))), qPrintable(sheet));
    }

    // A row stored by an earlier version with its count raised and its 小计 left as it was (3 pieces of 1500,
    // 小计 3000): the line saved again from the form books the three pieces, not the two its lines were
    // taken for.
    void countAloneChangedIsBookedAgain()
    {
        freshStock();
        const int line = savedLine(kRows);
        QVERIFY(line > 0);
        const int order
            = scalar(QStringLiteral("SELECT `order_id` FROM `order_item` WHERE `id` = ?"), { line }).toInt();
        const int edge
            = scalar(QStringLiteral("SELECT MIN(`id`) FROM `out_item` WHERE `order_item_id` = ?"), { line }).toInt();
        query(QStringLiteral("UPDATE `out_item` SET `count` = 3 WHERE `id` = ?"), { edge });
        OrderForm entry;
        form = &entry;
        entry.show();
        QVERIFY(QTest::qWaitForWindowExposed(&entry));
        entry.loadOrder(order);
        entry.selectItemRow(0);
        click("pbSaveOrderItem");
        click("pbSave");
        form = nullptr;
        QCOMPARE(scalar(QStringLiteral("SELECT SUM(`cut_count`) FROM `stock_out_item` WHERE `out_item_id` = ? AND "
                                       "`cut_count` IS NOT NULL"),
                     { edge })
                     .toInt()
                % 3,
            0);
        QCOMPARE(
            scalar(QStringLiteral("SELECT MAX(`cut_count`) FROM `stock_out_item` WHERE `out_item_id` = ?"), { edge })
                .toInt(),
            3);
    }

    // A count sent alone by a window other than the list (its 小计 not along) follows what each piece took:
    // a pane of glass its 面积, one fitting of two hinges two a piece, a bead its allowance.
    void countSentAloneFollowsEachPiece_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("now");
        QTest::newRow("one pane") << 2 << "1|1.54" << 3 << "1400*1100|3|1.54|4.62";
        QTest::newRow("one fitting of two") << 3 << "1|2" << 3 << "|3|0|6";
        QTest::newRow("one bead") << 1 << "1|2040" << 3 << "1990|3|0|6120";
        QTest::newRow("fittings from none") << 3 << "0|0" << 3 << "|3|0|3";
    }
    void countSentAloneFollowsEachPiece()
    {
        QFETCH(int, row);
        QFETCH(QString, stored);
        QFETCH(int, count);
        QFETCH(QString, now);
        freshStock();
        const int line = savedLine(kRows);
        QVERIFY(line > 0);
        const int id
            = scalar(QStringLiteral("SELECT `id` FROM `out_item` WHERE `order_item_id` = ? ORDER BY `id` LIMIT 1 "
                                    "OFFSET ?"),
                { line, row })
                  .toInt();
        QString error;
        OrderItemModel item(line);
        OrderEntrySave::LineSave save;
        save.item = &item;
        save.rowsId = line;
        save.handler = QStringLiteral("王");
        save.rowEdits
            = { { id, { { "count", stored.section('|', 0, 0).toInt() }, { "total", stored.section('|', 1) } } } };
        QVERIFY2(OrderEntrySave::saveLine(save, &error), qPrintable(error));
        save.rowEdits = { { id, { { "count", count } } } };
        QVERIFY2(OrderEntrySave::saveLine(save, &error), qPrintable(error));
        QCOMPARE(rowsOf(QStringLiteral("SELECT `size`, `count`, `area`, `total` FROM `out_item` WHERE `id` = ?"), id),
            QStringList { now });
        QVERIFY(scalar(QStringLiteral("SELECT COUNT(*) FROM `stock_out_item` WHERE `out_item_id` = ?"), { id }).toInt()
            > 0);
    }

    // A profile row whose size reads as no length (stored so by an earlier version) never reaches the stock as
    // nothing, nor as a fraction of a bar: the line copied is refused, naming the row and its cell.
    void unreadSizeIsRefusedOnTheStockRoad()
    {
        freshStock();
        const int line = savedLine(kRows);
        QVERIFY(line > 0);
        query(QStringLiteral("UPDATE `out_item` SET `size` = '' WHERE `order_item_id` = ? AND `name` = '边框'"),
            { line });
        const QString before = stockRow("框料");
        const int lines = scalar(QStringLiteral("SELECT COUNT(*) FROM `stock_out_item`")).toInt();
        QString error;
        QVERIFY(OrderEntrySave::copyLine(line, QStringLiteral("王"), &error) <= 0);
        QVERIFY2(error.contains(QStringLiteral("下料单第1行“边框”的尺寸“”读不出长度")), qPrintable(error));
        QCOMPARE(stockRow("框料"), before);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM `stock_out_item`")).toInt(), lines);
    }

    // Every road that puts rows into the line's cutting list anew checks them as a typed row is checked: rows
    // copied by 添加 or 删除 (the stored line's rows copied under a new key, what was typed in them along), the
    // typed cells of those copies stored by the next 添加, rows the formula of a grid-bar design keeps beside the
    // ones it makes, and the line copied by 复制 (its rows as stored). A pane's size that reads as no pane, or an
    // item renamed or counted otherwise since its stock was taken, is refused naming row and cell, and nothing
    // of the line or the stock changes. A step "@…" presses the road's button, the others type a cell of the
    // glass row.
    void rowsAddedAreCheckedAsTyped_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("steps");
        // What the refusal says; empty where the road goes through.
        QTest::addColumn<QString>("refusal");
        const QString pane = QStringLiteral("下料单第3行“玻璃”的尺寸“1400”读不出宽×高");
        const QString renamed = QStringLiteral("UPDATE `inventory` SET `name` = '白玻璃' WHERE `name` = '白玻'");
        const QString recounted = QStringLiteral("UPDATE `inventory` SET `unit` = '块' WHERE `name` = '白玻'");
        const QString gone = QStringLiteral("下料单第3行“玻璃”的物料“白玻”在库存中找不到了");
        const QString other = QStringLiteral("下料单第3行“玻璃”出库时按“平方”计,它的物料“白玻”现在按“块”计");
        QTest::newRow("pane size, then 添加") << QString() << QStringList { "k尺寸=1400", "@添加" } << pane;
        QTest::newRow("pane size, then another row 删除") << QString() << QStringList { "k尺寸=1400", "@删除" } << pane;
        QTest::newRow("添加, pane size, 添加 again")
            << QString() << QStringList { "@添加", "k尺寸=1400", "@添加" } << pane;
        QTest::newRow("pane size, then the grid-bar formula")
            << QString() << QStringList { "k尺寸=1400", "@公式" } << pane;
        QTest::newRow("renamed item's count, then 添加") << renamed << QStringList { "k数量=3", "@添加" } << gone;
        QTest::newRow("re-counted item's count, then 删除") << recounted << QStringList { "k数量=3", "@删除" } << other;
        QTest::newRow("添加, renamed item's count, 添加 again")
            << renamed << QStringList { "@添加", "k数量=3", "@添加" } << gone;
        QTest::newRow("pane size that reads, then 添加")
            << QString() << QStringList { "k尺寸=1400*600", "@添加" } << QString();
        QTest::newRow("复制 a line of a renamed item") << renamed << QStringList { "@复制" } << gone;
        QTest::newRow("复制 a line of a re-counted item") << recounted << QStringList { "@复制" } << other;
        QTest::newRow("复制 a line whose pane size reads as no pane")
            << "UPDATE `out_item` SET `size` = '1400' WHERE `item_name` = '白玻'" << QStringList { "@复制" } << pane;
        QTest::newRow("复制 a line whose pane has no size")
            << "UPDATE `out_item` SET `size` = '' WHERE `item_name` = '白玻'" << QStringList { "@复制" } << QString();
        QTest::newRow("复制 a line") << QString() << QStringList { "@复制" } << QString();
    }
    void rowsAddedAreCheckedAsTyped()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, steps);
        QFETCH(QString, refusal);
        freshStock();
        const int line = savedLine(kRows);
        QVERIFY(line > 0);
        if (!change.isEmpty())
            query(change);
        const QString linesSql = QStringLiteral("SELECT `id` FROM `order_item` ORDER BY `id`");
        const QString rowsSql = QStringLiteral("SELECT `name`, `size`, `count`, `area`, `total`, `item_name` FROM "
                                               "`out_item` WHERE `order_item_id` = ? ORDER BY `id`");
        const QString stockSql = QStringLiteral("SELECT `inventory_type`, `inventory_id`, `quantity` FROM "
                                                "`stock_out_item` ORDER BY `id`");
        const QString itemsSql = QStringLiteral("SELECT `name`, `quantity` FROM `inventory` ORDER BY `id`");
        const QStringList linesBefore = rowsOf(linesSql, -1);
        const QStringList rowsBefore = rowsOf(rowsSql, line);
        const QStringList stockBefore = rowsOf(stockSql, -1) + rowsOf(itemsSql, -1);
        OrderForm entry;
        QTableView* list = openedList(entry, line);
        QVERIFY(list);
        bool copied = false;
        DialogScript dialogs;
        if (!refusal.isEmpty())
            dialogs.pressDefault();
        for (const QString& step : steps) {
            if (step == QStringLiteral("@添加")) {
                click("tbAddOutItem");
            } else if (step == QStringLiteral("@删除")) {
                // The sealant's row goes; the glass stays the third.
                const QModelIndex sealant = list->model()->index(5, 2);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(sealant).center());
                click("tbDelOutItem");
            } else if (step == QStringLiteral("@公式")) {
                query(QStringLiteral("INSERT INTO `design` (`name`, `script`, `script_ext`, `group`) VALUES ('格条窗', "
                                     "?, '', '格条')"),
                    { QStringLiteral("万能输出('格条', '500', 0, 2, 1000, '白', '60', '框料');") });
                auto* tile = form->findChild<DesignBox*>(QStringLiteral("designBox"));
                QVERIFY(tile);
                {
                    const QSignalBlocker quiet(tile);
                    tile->loadInfo(scalar(QStringLiteral("SELECT MAX(`id`) FROM `design`")).toInt());
                }
                QVERIFY(tile->isGridBarDesign());
                click("tbAutoFill");
                QCOMPARE(list->model()->rowCount(), int(std::size(kRows)) + 1);
            } else if (step == QStringLiteral("@复制")) {
                auto* lines = field<QTableView>("orderItemView");
                lines->setCurrentIndex(lines->model()->index(0, 2));
                click("tbCopyOrderItem");
                copied = true;
            } else {
                typeCell(list, 2, step);
            }
            if (QTest::currentTestFailed())
                return;
        }
        if (!copied)
            click("pbSaveOrderItem");
        QVERIFY(dialogs.finish());
        form = nullptr;
        if (refusal.isEmpty()) {
            QCOMPARE(rowsOf(linesSql, -1).size(), linesBefore.size() + (copied ? 1 : 0));
            return;
        }
        QVERIFY2(dialogs.lastText().contains(refusal), qPrintable(dialogs.lastText()));
        QCOMPARE(rowsOf(linesSql, -1), linesBefore);
        QCOMPARE(rowsOf(rowsSql, line), rowsBefore);
        QCOMPARE(rowsOf(stockSql, -1) + rowsOf(itemsSql, -1), stockBefore);
    }

private:
    static QStringList rowsOf(const QString& sql, int key)
    {
        QStringList out;
        QSqlQuery q = key < 0 ? query(sql) : query(sql, { key });
        while (q.next()) {
            QStringList f;
            for (int i = 0; i < q.record().count(); ++i)
                f << q.value(i).toString();
            out << f.join(QLatin1Char('|'));
        }
        return out;
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestTypedRows test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_typedrows.moc"
