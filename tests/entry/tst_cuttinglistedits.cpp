#include "cuttinglistline.h"
#include "designbox.h"
#include "globalparam.h"
#include "localsetting.h"
#include "lockholder.h"
#include "orderentrysave.h"
#include "orderform.h"
#include "orderformdriver.h"
#include "orderitemmodel.h"
#include "orderitemmodelservice.h"
#include "outitemmodel.h"
#include "outitemview.h"
#include "rowtest.h"
#include "testsupport.h"
#include "usermodel.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include <cmath>

using namespace CuttingListLine;
using namespace RowTest;

namespace {
// Columns of the cutting list (`out_item`) as the order form's list shows them.
enum ListColumn {
    ColName = 2,
    ColSize = 3,
    ColCount = 5,
    ColTotal = 6,
    ColNote = 7,
    ColColor = 8,
    ColSpec = 9,
    ColItemName = 10
};

// A formula row: 万能输出(name, size, area, count, total, colour, spec, item).
QString output(const QString& name, int size, int count, const QString& profile)
{
    return QStringLiteral("万能输出('%1', '%2', 0, %3, %4, '白', '60', '%5');")
        .arg(name)
        .arg(size)
        .arg(count)
        .arg(size * count)
        .arg(profile);
}

double barsOut(const char* profile)
{
    return 30 - scalar(QStringLiteral("SELECT `quantity` FROM `inventory` WHERE `name` = ?"), { profile }).toDouble();
}

// The lengths of the profile's leftovers in stock, ascending.
QString leftovers(const char* profile)
{
    return rows(QStringLiteral("SELECT `length_left` FROM `inventory_left` WHERE `name` = ? ORDER BY `length_left`"),
        { profile })
        .join(QLatin1Char(' '));
}

int lastOrder()
{
    return scalar(QStringLiteral("SELECT MAX(`id`) FROM `order`")).toInt();
}

int lineOf(int orderId)
{
    return scalar(QStringLiteral("SELECT MIN(`id`) FROM `order_item` WHERE `order_id` = ?"), { orderId }).toInt();
}
}

// The order form's cutting list as a clerk works it: cells typed through the list's view, its tool buttons
// and its menu, then 完成计算 and 保存订单; what is stored, taken from stock and printed follows.
class TestCuttingListEdits : public QObject, public OrderFormDriver {
    Q_OBJECT

    OrderItemModelService lineService;

    void freshStock()
    {
        clearLinesAndStock();
        // Two profiles of 6 m bars counted in bars, one counted in metres; scrap below 0.3 m.
        addStockItem("框料", "型材", "支", 6, 30);
        addStockItem("扇料", "型材", "支", 6, 30);
        addStockItem("压线", "型材", "米", 6, 180);
    }

    QTableView* list() const { return field<QTableView>("outItemView"); }

    // A window's line of a new order in the form (1000 × 800, one), its cutting list made by running the
    // design's formula as the form runs it.
    void enterLine(const QString& script)
    {
        type("leHeight", QStringLiteral("800"));
        type("leWidth", QStringLiteral("1000"));
        type("leCount", QStringLiteral("1"));
        // Enter in the count opens the design catalogue and the cutting list's tools.
        QTest::keyClick(field<QLineEdit>("leCount"), Qt::Key_Return);
        field<QComboBox>("cbPdtName")->setEditText(QStringLiteral("平开窗"));
        type("lePdtCode", QStringLiteral("C-1"));
        type("lePrice", QStringLiteral("100"));
        type("lePdtSize", QStringLiteral("1000*800"));
        field<QTextEdit>("teDesc")->setPlainText(QStringLiteral("窗"));
        field<QRadioButton>("rbDoorHole")->setChecked(true);
        query(QStringLiteral("INSERT INTO `design` (`name`, `script`, `script_ext`, `group`) VALUES (?, ?, '', '')"),
            { QStringLiteral("窗%1").arg(scalar(QStringLiteral("SELECT COUNT(*) FROM `design`")).toInt()), script });
        auto* tile = form->findChild<DesignBox*>(QStringLiteral("designBox"));
        QVERIFY(tile);
        {
            // The design is chosen; the clerk runs it.
            const QSignalBlocker quiet(tile);
            tile->loadInfo(scalar(QStringLiteral("SELECT MAX(`id`) FROM `design`")).toInt());
        }
        QVERIFY(field<QAbstractButton>("tbAutoFill")->isEnabled());
        click("tbAutoFill");
        QVERIFY(list()->model()->rowCount() > 0);
    }

    // A new order of one line made by the formula, saved as the clerk saves it; its id.
    int saveNewOrder(const QString& script)
    {
        OrderForm entry;
        form = &entry;
        entry.show();
        if (!QTest::qWaitForWindowExposed(&entry))
            return -1;
        enterLine(script);
        if (QTest::currentTestFailed())
            return -1;
        click("pbSaveOrderItem");
        type("leCustomer", QStringLiteral("张三"));
        click("pbSave");
        form = nullptr;
        return lastOrder();
    }

    // One cell of the form's cutting list typed as the clerk types it: the press that makes it current, the
    // double-click that opens its editor, the new text over the old, Enter.
    void typeCell(int row, int column, const QString& text)
    {
        QTableView* view = list();
        const QModelIndex cell = view->model()->index(row, column);
        view->scrollTo(cell);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
        QWidget* editor = nullptr;
        QTRY_VERIFY((editor = view->viewport()->findChild<QAbstractSpinBox*>()) != nullptr
            || (editor = view->viewport()->findChild<QLineEdit*>()) != nullptr);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        bool ascii = true;
        for (QChar c : text)
            ascii = ascii && c.unicode() < 0x80;
        if (text.isEmpty()) {
            QTest::keyClick(editor, Qt::Key_Delete);
        } else if (ascii) {
            QTest::keyClicks(editor, text);
        } else {
            // Chinese comes from the input method as one committed text.
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QApplication::sendEvent(editor, &commit);
        }
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(view->viewport()->findChild<QLineEdit*>() == nullptr
            && view->viewport()->findChild<QAbstractSpinBox*>() == nullptr);
    }

    QString cell(int row, int column) const { return list()->model()->index(row, column).data().toString(); }

    // The clerk's right-click on a row of the form's cutting list: the press that makes it current, then its
    // menu, whose entry the dialog script chooses.
    void openRowMenu(int row)
    {
        QTableView* view = list();
        const QPoint at = view->visualRect(view->model()->index(row, ColName)).center();
        QTest::mouseClick(view->viewport(), Qt::RightButton, {}, at);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &menu);
    }

    // Opens the stored order in the form with its first line's cutting list shown.
    void openOrder(OrderForm& entry, int orderId)
    {
        form = &entry;
        entry.show();
        QVERIFY(QTest::qWaitForWindowExposed(&entry));
        entry.loadOrder(orderId);
        entry.selectItemRow(0);
        QCOMPARE(list()->model()->rowCount(), 1);
    }

    // 完成计算 and 保存订单 of the order open in the form.
    void saveLineAndOrder()
    {
        click("pbSaveOrderItem");
        click("pbSave");
        form = nullptr;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(TestSupport::makeProgramDir().size() > 0);
        OrderItemService::install(&lineService);
        UserModel::currentUser()->loginWithoutAccount(UserModel::superUserName());
        g_length_precision = 2;
        g_money_precision = 2;
        g_area_precision = 2;
        g_auto_inventory_stock_out = true;
        g_auto_stock_by_meter = false;
        // The rows here may want more than the rack holds: the notice of it is not what is tested.
        LocalSetting::setValue(QStringLiteral("inventory_warning"), true);
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void cleanup()
    {
        form = nullptr;
        QVERIFY(DialogAnswer::settled());
    }

    // A new order's line: 运行 makes 扇框 720 × 2 and 中梃; the clerk adds a row and types it in full, types
    // 扇框's count 2 → 3, then deletes the added row. The delete says nothing, the correction stays pending
    // and is saved with the line. The same after a 完成计算 refused for the 中梃 (as long as a bar), its size
    // corrected 6000 → 5900 before the delete.
    void addedRowDeletedWhileAnotherRowIsCorrected_data()
    {
        QTest::addColumn<bool>("refusedFirst");
        QTest::newRow("correction pending") << false;
        QTest::newRow("after a refused 完成计算") << true;
    }
    void addedRowDeletedWhileAnotherRowIsCorrected()
    {
        QFETCH(bool, refusedFirst);
        freshStock();
        // Every dialog is answered here; one that no step expects is closed and fails the test.
        DialogScript dialogs(60000);
        OrderForm entry;
        form = &entry;
        entry.show();
        QVERIFY(QTest::qWaitForWindowExposed(&entry));
        enterLine(output(QStringLiteral("扇框"), 720, 2, QStringLiteral("扇料"))
            + output(QStringLiteral("中梃"), refusedFirst ? 6000 : 1200, 1, QStringLiteral("框料")));
        QCOMPARE(list()->model()->rowCount(), 2);
        if (refusedFirst) {
            dialogs.pressDefault();
            click("pbSaveOrderItem");
            QVERIFY(dialogs.finish());
            QVERIFY2(dialogs.lastText().contains(QStringLiteral("一样长")), qPrintable(dialogs.lastText()));
            typeCell(1, ColSize, QStringLiteral("5900"));
        }
        click("tbAddOutItem");
        QCOMPARE(list()->model()->rowCount(), 3);
        const QStringList added { "中梃", "1200", "1", "白", "60", "框料" };
        const int columns[] = { ColName, ColSize, ColCount, ColColor, ColSpec, ColItemName };
        for (int i = 0; i < added.size(); ++i)
            typeCell(2, columns[i], added.at(i));
        typeCell(0, ColCount, QStringLiteral("3"));
        QCOMPARE(cell(0, ColTotal), QStringLiteral("2160"));

        list()->selectRow(2);
        click("tbDelOutItem");
        QVERIFY(dialogs.finish());
        QCOMPARE(list()->model()->rowCount(), 2);
        QCOMPARE(cell(0, ColCount), QStringLiteral("3"));
        QCOMPARE(cell(0, ColTotal), QStringLiteral("2160"));
        QCOMPARE(cell(1, ColSize), refusedFirst ? QStringLiteral("5900") : QStringLiteral("1200"));

        click("pbSaveOrderItem");
        type("leCustomer", QStringLiteral("张三"));
        click("pbSave");
        form = nullptr;
        QVERIFY(dialogs.finish());
        const int line = lineOf(lastOrder());
        QVERIFY(line > 0);
        QCOMPARE(
            rows(QStringLiteral("SELECT `name`, `size`, `count`, `total` FROM `out_item` WHERE `order_item_id` = ? "
                                "ORDER BY `id`"),
                { line }),
            QStringList({ "扇框|720|3|2160", refusedFirst ? "中梃|5900|1|5900" : "中梃|1200|1|1200" }));
        QCOMPARE(barsOut("扇料"), 1.0);
        QCOMPARE(barsOut("框料"), 1.0);
        QCOMPARE(leftovers("扇料"), QStringLiteral("3.84"));
        QCOMPARE(leftovers("框料"), refusedFirst ? QString() : QStringLiteral("4.8"));
    }

    // The stored line open in the form is deleted while a cell of its cutting list is typed and not saved:
    // the typed cell goes with the line, with no word of a row deleted by another user; the stock comes back.
    void lineDeletedWhileItsRowIsCorrected()
    {
        freshStock();
        const int order = saveNewOrder(output(QStringLiteral("扇框"), 720, 2, QStringLiteral("扇料")));
        QVERIFY(order > 0);
        QCOMPARE(barsOut("扇料"), 1.0);
        DialogScript dialogs(60000);
        {
            OrderForm entry;
            openOrder(entry, order);
            typeCell(0, ColCount, QStringLiteral("3"));
            dialogs.press(QStringLiteral("是(Y)"));
            click("tbDelOrderItem");
            QVERIFY(dialogs.finish());
            QCOMPARE(list()->model()->rowCount(), 0);
            form = nullptr;
        }
        QVERIFY(dialogs.finish());
        QCOMPARE(
            scalar(QStringLiteral("SELECT COUNT(*) FROM `order_item` WHERE `order_id` = ?"), { order }).toInt(), 0);
        QCOMPARE(barsOut("扇料"), 0.0);
    }

    // A stored row 边框 1500 cut from a 2.5 m leftover (余2.5*1; the leftover was left by another order's 3500).
    // 整支 given to its note, typed alone or picked from the list's menu of preset notes (which writes it
    // behind the plan): the save plans the row again over whole bars, gives the leftover back and prints the
    // bar. The note then relieved of 整支, typed over or cleared from the menu: the row cuts the leftover
    // again.
    void wholeBarsGivenAndTakenAwayOnAStoredRow_data()
    {
        QTest::addColumn<bool>("givenFromMenu");
        QTest::addColumn<bool>("relievedFromMenu");
        // The relief waits while a row is added to the list and deleted again (the list copied for the change).
        QTest::addColumn<bool>("rowAddedAndDeleted");
        QTest::newRow("typed, then typed over") << false << false << false;
        QTest::newRow("typed, then cleared from the menu") << false << true << false;
        QTest::newRow("picked from the menu, then typed over") << true << false << false;
        QTest::newRow("picked from the menu, then cleared from the menu") << true << true << false;
        QTest::newRow("typed, then typed over and a row added and deleted") << false << false << true;
    }
    void wholeBarsGivenAndTakenAwayOnAStoredRow()
    {
        QFETCH(bool, givenFromMenu);
        QFETCH(bool, relievedFromMenu);
        QFETCH(bool, rowAddedAndDeleted);
        freshStock();
        query(QStringLiteral("DELETE FROM `param_list` WHERE `key_name` = 'note'"));
        query(QStringLiteral("INSERT INTO `param_list` (`key_name`, `value_name`) VALUES ('note', '整支')"));
        DialogScript dialogs(60000);
        QVERIFY(saveNewOrder(output(QStringLiteral("边框"), 3500, 1, QStringLiteral("框料"))) > 0);
        const int order = saveNewOrder(output(QStringLiteral("边框"), 1500, 1, QStringLiteral("框料")));
        QVERIFY(order > 0);
        const int line = lineOf(order);
        const QString note = QStringLiteral("SELECT `note` FROM `out_item` WHERE `order_item_id` = ?");
        QCOMPARE(scalar(note, { line }).toString(), QStringLiteral("余2.5*1"));
        QCOMPARE(barsOut("框料"), 1.0);
        QCOMPARE(leftovers("框料"), QStringLiteral("1"));

        {
            OrderForm entry;
            openOrder(entry, order);
            if (givenFromMenu) {
                dialogs.press(QStringLiteral("添加备注(A)")).then<QDialog>([](QDialog* panel) {
                    auto* notes = panel->findChild<QTableView*>(QStringLiteral("view"));
                    QModelIndex chosen;
                    // The preset notes come when the list has read them.
                    (void)QTest::qWaitFor(
                        [&] {
                            for (int r = 0; notes && r < notes->model()->rowCount(); ++r)
                                for (int c = 0; c < notes->model()->columnCount(); ++c)
                                    if (notes->model()->index(r, c).data().toString() == QStringLiteral("整支"))
                                        chosen = notes->model()->index(r, c);
                            return chosen.isValid();
                        },
                        30000);
                    if (chosen.isValid()) {
                        notes->setCurrentIndex(chosen);
                        emit notes->clicked(chosen);
                    }
                    panel->findChild<QToolButton*>(QStringLiteral("tbOk"))->click();
                });
                openRowMenu(0);
                QVERIFY(dialogs.finish());
                QCOMPARE(cell(0, ColNote), QStringLiteral("余2.5*1 整支"));
            } else {
                typeCell(0, ColNote, QStringLiteral("整支"));
            }
            saveLineAndOrder();
        }
        QVERIFY(dialogs.finish());
        QCOMPARE(scalar(note, { line }).toString(), QStringLiteral("整6*1 整支"));
        QCOMPARE(barsOut("框料"), 2.0);
        QCOMPARE(leftovers("框料"), QStringLiteral("2.5 4.5"));
        QString sheet = OrderItemModel(line).getOutItemTableHtml();
        QVERIFY2(
            sheet.contains(QStringLiteral("整6*1")) && !sheet.contains(QStringLiteral("余2.5")), qPrintable(sheet));

        {
            OrderForm entry;
            openOrder(entry, order);
            if (relievedFromMenu) {
                dialogs.press(QStringLiteral("清除备注(D)"));
                openRowMenu(0);
                QVERIFY(dialogs.finish());
                QCOMPARE(cell(0, ColNote), QString());
            } else {
                typeCell(0, ColNote, QStringLiteral("左"));
            }
            if (rowAddedAndDeleted) {
                click("tbAddOutItem");
                QCOMPARE(list()->model()->rowCount(), 2);
                list()->selectRow(1);
                click("tbDelOutItem");
                QCOMPARE(list()->model()->rowCount(), 1);
            }
            saveLineAndOrder();
        }
        QVERIFY(dialogs.finish());
        QCOMPARE(scalar(note, { line }).toString(),
            relievedFromMenu ? QStringLiteral("余2.5*1") : QStringLiteral("余2.5*1 左"));
        QCOMPARE(barsOut("框料"), 1.0);
        QCOMPARE(leftovers("框料"), QStringLiteral("1"));
        sheet = OrderItemModel(line).getOutItemTableHtml();
        QVERIFY2(
            sheet.contains(QStringLiteral("余2.5*1")) && !sheet.contains(QStringLiteral("整6")), qPrintable(sheet));
    }
    // A line that needs far more of a profile than the rack holds: 3500 × 250, one piece to a 6 m bar. The
    // planner places a hundred bars at a time, so two rounds of bars hold 200 pieces. Of 压线 (counted in
    // metres) the 50 that no bar places are taken as one plain line of their own metres: 175 m, not the row's
    // 875 m again. 框料 is counted in bars, which leave the rack whole: the 50 get bars of their own and leave
    // their remainders as leftovers, never 29.1667 bars; so does the one piece past two rounds of 201. Every
    // metre taken is a piece or a leftover.
    void piecesNoBarPlacesAreTakenOnce_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("pieces");
        QTest::addColumn<QStringList>("plain");
        QTest::addColumn<int>("leftovers");
        QTest::addColumn<double>("metresTaken");
        QTest::newRow("counted in metres") << "压线" << 250 << QStringList { "175|1750" } << 200 << 875.0 + 200 * 2.5;
        QTest::newRow("counted in bars") << "框料" << 250 << QStringList() << 250 << 250 * 6.0;
        QTest::newRow("counted in bars, one piece past two rounds")
            << "框料" << 201 << QStringList() << 201 << 201 * 6.0;
    }
    void piecesNoBarPlacesAreTakenOnce()
    {
        QFETCH(QString, profile);
        QFETCH(int, pieces);
        QFETCH(QStringList, plain);
        QFETCH(int, leftovers);
        QFETCH(double, metresTaken);
        freshStock();
        const int order = saveNewOrder(output(QStringLiteral("边框"), 3500, pieces, profile));
        QVERIFY(order > 0);
        const int line = lineOf(order);
        QCOMPARE(
            scalar(QStringLiteral("SELECT COUNT(*) FROM `out_item` WHERE `order_item_id` = ?"), { line }).toInt(), 1);
        QCOMPARE(
            rows(QStringLiteral("SELECT s.`quantity`, s.`money` FROM `stock_out_item` s JOIN `out_item` o ON o.`id` "
                                "= s.`out_item_id` WHERE o.`order_item_id` = ? AND s.`note` = '普通出库'"),
                { line }),
            plain);
        // No line of an item counted in bars takes a fraction of a bar.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM `stock_out_item` WHERE `unit` = '支' AND `quantity` <> "
                                       "ROUND(`quantity`)"))
                     .toInt(),
            0);
        const QStringList item
            = rows(QStringLiteral("SELECT `quantity`, `unit` FROM `inventory` WHERE `name` = ?"), { profile })
                  .value(0)
                  .split(QLatin1Char('|'));
        const double taken = (item.value(1) == QStringLiteral("米") ? 180 : 30) - item.value(0).toDouble();
        const double metres = item.value(1) == QStringLiteral("米") ? taken : taken * 6;
        const double left
            = scalar(QStringLiteral("SELECT SUM(`length_left`) FROM `inventory_left` WHERE `name` = ?"), { profile })
                  .toDouble();
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM `inventory_left` WHERE `name` = ?"), { profile }).toInt(),
            leftovers);
        QCOMPARE(metres, metresTaken);
        QVERIFY2(std::abs(metres - pieces * 3.5 - left) < 0.0005,
            qPrintable(QStringLiteral("%1 m taken, %2 m of leftovers").arg(metres).arg(left)));
    }
    // A row removed in the cutting-list window gives back what it took, and only that: 扇框 1000 × 2 of
    // 扇料 goes, while 边框 1420 of 框料 stays out of line (its count typed to 2 by an earlier version, its bar
    // taken for 4). The stayer keeps its bar and leftover as they are, for its next save or the repair pass;
    // it is not given back and left with pieces and no stock. Meanwhile another station takes a bar of the
    // 扇料 the removal gives back: the removal waits for it, and both moves are booked.
    void removedRowLeavesTheOtherRowsStock_data()
    {
        QTest::addColumn<bool>("otherStationTakes");
        // The row removed through its own record rather than the window's road.
        QTest::addColumn<bool>("byRecord");
        QTest::newRow("alone") << false << false;
        QTest::newRow("another station takes the same profile") << true << false;
        QTest::newRow("by the row's record") << false << true;
    }
    void removedRowLeavesTheOtherRowsStock()
    {
        QFETCH(bool, otherStationTakes);
        QFETCH(bool, byRecord);
        freshStock();
        const int order = saveNewOrder(output(QStringLiteral("扇框"), 1000, 2, QStringLiteral("扇料"))
            + output(QStringLiteral("边框"), 1420, 4, QStringLiteral("框料")));
        QVERIFY(order > 0);
        const int line = lineOf(order);
        const int stays = scalar(QStringLiteral("SELECT `id` FROM `out_item` WHERE `order_item_id` = ? AND `item_name` "
                                                "= '框料'"),
            { line })
                              .toInt();
        query(QStringLiteral("UPDATE `out_item` SET `count` = 2, `total` = 2840 WHERE `id` = ?"), { stays });
        const QString held
            = QStringLiteral("SELECT `id`, `quantity`, `note` FROM `stock_out_item` WHERE `out_item_id` = ?");
        const QStringList staysHeld = rows(held, { stays });
        QCOMPARE(staysHeld.size(), 1);
        QCOMPARE(barsOut("扇料"), 1.0);

        LockHolder other;
        if (otherStationTakes)
            QVERIFY(other.changeOnceWaitedFor(
                QStringLiteral("UPDATE `inventory` SET `quantity` = `quantity` - 1 WHERE `name` = '扇料'"),
                scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong()));
        if (byRecord) {
            const int goes = scalar(QStringLiteral("SELECT `id` FROM `out_item` WHERE `order_item_id` = ? AND "
                                                   "`item_name` = '扇料'"),
                { line })
                                 .toInt();
            QVERIFY(OutItemModel(goes).remove());
        } else {
            OutItemView view;
            view.showOrderItem(line);
            QCOMPARE(view.model()->rowCount(), 2);
            int at = -1;
            for (int r = 0; r < 2 && at < 0; ++r)
                for (int c = 0; c < view.model()->columnCount() && at < 0; ++c)
                    if (view.model()->index(r, c).data().toString() == QStringLiteral("扇框"))
                        at = r;
            QVERIFY(at >= 0);
            view.selectRow(at);
            view.delRow();
            QCOMPARE(view.model()->rowCount(), 1);
        }
        other.finish();
        QCOMPARE(rows(held, { stays }), staysHeld);
        QCOMPARE(barsOut("扇料"), otherStationTakes ? 1.0 : 0.0);
        QCOMPARE(leftovers("扇料"), QString());
        QCOMPARE(barsOut("框料"), 1.0);
        QCOMPARE(leftovers("框料"), QStringLiteral("0.32"));
        // The repair pass then brings the stayer into line: one bar for two pieces.
        QString error;
        QCOMPARE(OrderEntrySave::repairRowStock(QStringLiteral("王"), {}, &error).size(), 1);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(barsOut("框料"), 1.0);
        QCOMPARE(leftovers("框料"), QStringLiteral("3.16"));
    }
    // Rows an earlier version left out of line with their stock: 框料 1420 × 4 took one bar, then its count
    // (or its size, to pieces that bar holds as many of) was changed and its stock kept, and the upgrade recorded
    // the lines as taken for the row as it stood. Or its note asks for whole bars and its stock cuts a leftover. The
    // repair pass plans them again on the stock road and names their orders; an order in line stays as it is, and a
    // second pass finds nothing.
    void repairBringsRowsOutOfLineIntoLine_data()
    {
        QTest::addColumn<int>("saved");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("note");
        QTest::addColumn<double>("bars");
        QTest::addColumn<QString>("left");
        QTest::newRow("fewer pieces than taken") << 4 << 2 << 1420 << "整6*1" << 1.0 << "3.16";
        QTest::newRow("more pieces than taken") << 4 << 5 << 1420 << "整6*2" << 2.0 << "0.32 4.58";
        QTest::newRow("shorter pieces than taken") << 4 << 4 << 1400 << "整6*1" << 1.0 << "0.4";
        QTest::newRow("整支 cutting a leftover") << 3 << 3 << 1420 << "整6*1 整支" << 2.0 << "1.74 4.8";
    }
    void repairBringsRowsOutOfLineIntoLine()
    {
        QFETCH(int, saved);
        QFETCH(int, count);
        QFETCH(int, size);
        QFETCH(QString, note);
        QFETCH(double, bars);
        QFETCH(QString, left);
        freshStock();
        const bool wholeBars = note.contains(QStringLiteral("整支"));
        // In line: 扇料 1000 × 2, and for the 整支 row a 4.8 m 框料 leftover to cut from.
        const int inLine = saveNewOrder(output(QStringLiteral("扇框"), 1000, 2, QStringLiteral("扇料"))
            + (wholeBars ? output(QStringLiteral("中梃"), 1200, 1, QStringLiteral("框料")) : QString()));
        QVERIFY(inLine > 0);
        const int order = saveNewOrder(output(QStringLiteral("边框"), 1420, saved, QStringLiteral("框料")));
        QVERIFY(order > 0);
        const int line = lineOf(order);
        const int row
            = scalar(QStringLiteral("SELECT `id` FROM `out_item` WHERE `order_item_id` = ?"), { line }).toInt();
        QCOMPARE(barsOut("框料"), 1.0);
        if (wholeBars) {
            // The row cut the leftover; its note says 整支 behind the plan, as no save of this version leaves it.
            QCOMPARE(scalar(QStringLiteral("SELECT `note` FROM `out_item` WHERE `id` = ?"), { row }).toString(),
                QStringLiteral("余4.8*1"));
            query(QStringLiteral("UPDATE `out_item` SET `note` = '余4.8*1 整支' WHERE `id` = ?"), { row });
        } else {
            query(QStringLiteral("UPDATE `out_item` SET `size` = ?, `count` = ?, `total` = ? WHERE `id` = ?"),
                { QString::number(size), count, size * count, row });
            query(
                QStringLiteral("UPDATE `stock_out_item` SET `cut_count` = ?, `cut_total` = ? WHERE `out_item_id` = ?"),
                { count, 1420 * count, row });
        }
        const QString code = scalar(QStringLiteral("SELECT `code` FROM `order` WHERE `id` = ?"), { order }).toString();
        const QString held = QStringLiteral("SELECT s.`id`, s.`quantity` FROM `stock_out_item` s JOIN `out_item` o ON "
                                            "o.`id` = s.`out_item_id` WHERE o.`order_item_id` = ? ORDER BY s.`id`");
        const QStringList inLineHeld = rows(held, { lineOf(inLine) });

        QString error;
        QCOMPARE(OrderEntrySave::repairRowStock(QStringLiteral("王"), {}, &error), QStringList { code });
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(scalar(QStringLiteral("SELECT `note` FROM `out_item` WHERE `id` = ?"), { row }).toString(), note);
        QCOMPARE(barsOut("框料"), bars);
        QCOMPARE(leftovers("框料"), left);
        QCOMPARE(rows(held, { lineOf(inLine) }), inLineHeld);
        QCOMPARE(barsOut("扇料"), 1.0);
        // Every metre of 框料 taken is a piece or a leftover: no bar here leaves anything below the scrap length.
        const double pieces = scalar(QStringLiteral("SELECT SUM(`size` * `count`) / 1000 FROM `out_item` WHERE "
                                                    "`item_name` = '框料'"))
                                  .toDouble();
        const double rest = scalar(
            QStringLiteral("SELECT COALESCE(SUM(`length_left`), 0) FROM `inventory_left` WHERE `name` = '框料'"))
                                .toDouble();
        QVERIFY2(std::abs(barsOut("框料") * 6 - pieces - rest) < 0.0005,
            qPrintable(QStringLiteral("%1 bars, %2 m of pieces, %3 m of leftovers")
                           .arg(barsOut("框料"))
                           .arg(pieces)
                           .arg(rest)));
        QCOMPARE(OrderEntrySave::repairRowStock(QStringLiteral("王"), {}, &error), QStringList());
    }
    // 整支 typed on a stored row that cut a leftover and then a bar: every line of the row is judged, so the
    // leftover goes back and the row's pieces come from whole bars alone.
    void wholeBarsGivenToARowCuttingALeftoverAndABar()
    {
        freshStock();
        QVERIFY(saveNewOrder(output(QStringLiteral("边框"), 3500, 1, QStringLiteral("框料"))) > 0);
        const int order = saveNewOrder(output(QStringLiteral("边框"), 1200, 3, QStringLiteral("框料")));
        QVERIFY(order > 0);
        const int line = lineOf(order);
        const QString lines = QStringLiteral("SELECT s.`inventory_type` FROM `stock_out_item` s JOIN `out_item` o ON "
                                             "o.`id` = s.`out_item_id` WHERE o.`order_item_id` = ? ORDER BY s.`id`");
        QCOMPARE(rows(lines, { line }), (QStringList { "1", "0" }));
        {
            OrderForm entry;
            openOrder(entry, order);
            typeCell(0, ColNote, QStringLiteral("整支"));
            saveLineAndOrder();
        }
        QCOMPARE(scalar(QStringLiteral("SELECT `note` FROM `out_item` WHERE `order_item_id` = ?"), { line }).toString(),
            QStringLiteral("整6*1 整支"));
        QCOMPARE(rows(lines, { line }), QStringList { "0" });
        QCOMPARE(barsOut("框料"), 2.0);
        QCOMPARE(leftovers("框料"), QStringLiteral("2.4 2.5"));
    }

    // Another station puts the row back in line (its count 4 again, as its stock was taken) while the repair
    // pass runs: the pass holds the line before it reads the row, so it waits, finds the row in line and
    // changes nothing.
    void repairWaitsForAStationSavingTheLine()
    {
        freshStock();
        const int order = saveNewOrder(output(QStringLiteral("边框"), 1420, 4, QStringLiteral("框料")));
        QVERIFY(order > 0);
        const int line = lineOf(order);
        const int row
            = scalar(QStringLiteral("SELECT `id` FROM `out_item` WHERE `order_item_id` = ?"), { line }).toInt();
        query(QStringLiteral("UPDATE `out_item` SET `count` = 2, `total` = 2840 WHERE `id` = ?"), { row });
        query(QStringLiteral("UPDATE `stock_out_item` SET `cut_count` = 2, `cut_total` = 2840 WHERE `out_item_id` = ?"),
            { row });
        const QStringList before
            = rows(QStringLiteral("SELECT `id`, `quantity`, `note` FROM `stock_out_item` ORDER BY `id`"));

        LockHolder other;
        // The other station's save: the order's row first, then the row and what its lines were taken for.
        QVERIFY(other.changeOnceWaitedFor(
            QStringLiteral("UPDATE `order` o, `out_item` r, `stock_out_item` s SET o.`note` = '改', r.`count` = 4, "
                           "r.`total` = 5680, s.`cut_count` = 4, s.`cut_total` = 5680 WHERE o.`id` = %1 AND r.`id` = "
                           "%2 AND s.`out_item_id` = %2")
                .arg(order)
                .arg(row),
            scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong()));
        QString error;
        QCOMPARE(OrderEntrySave::repairRowStock(QStringLiteral("王"), {}, &error), QStringList());
        QVERIFY2(error.isEmpty(), qPrintable(error));
        other.finish();
        QCOMPARE(scalar(QStringLiteral("SELECT `count` FROM `out_item` WHERE `id` = ?"), { row }).toInt(), 4);
        QCOMPARE(rows(QStringLiteral("SELECT `id`, `quantity`, `note` FROM `stock_out_item` ORDER BY `id`")), before);
        QCOMPARE(barsOut("框料"), 1.0);
        QCOMPARE(leftovers("框料"), QStringLiteral("0.32"));
    }
    // 整支 given to the stored row while another station takes a bar of the same profile and a cut of the
    // leftover the row gives back: the save waits for it, and both takes are booked, neither over the other.
    void wholeBarsGivenWhileAnotherStationTakes()
    {
        freshStock();
        QVERIFY(saveNewOrder(output(QStringLiteral("边框"), 3500, 1, QStringLiteral("框料"))) > 0);
        const int order = saveNewOrder(output(QStringLiteral("边框"), 1500, 1, QStringLiteral("框料")));
        QVERIFY(order > 0);
        QCOMPARE(leftovers("框料"), QStringLiteral("1"));
        DialogScript dialogs(60000);
        LockHolder other;
        {
            OrderForm entry;
            openOrder(entry, order);
            typeCell(0, ColNote, QStringLiteral("整支"));
            // The other station's stock-out, holding the bars and the leftover until this save waits for them.
            QVERIFY(other.changeOnceWaitedFor(
                QStringLiteral("UPDATE `inventory` i, `inventory_left` p SET i.`quantity` = i.`quantity` - 1, "
                               "p.`length_left` = p.`length_left` - 0.5 WHERE i.`name` = '框料' AND p.`name` = '框料'"),
                scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong()));
            saveLineAndOrder();
        }
        other.finish();
        QVERIFY(dialogs.finish());
        QCOMPARE(scalar(QStringLiteral("SELECT `note` FROM `out_item` WHERE `order_item_id` = ?"), { lineOf(order) })
                     .toString(),
            QStringLiteral("整6*1 整支"));
        // Two bars for the two orders, one for the other station; the leftover given back less the other's cut.
        QCOMPARE(barsOut("框料"), 3.0);
        QCOMPARE(leftovers("框料"), QStringLiteral("2 4.5"));
    }
};

QTEST_MAIN(TestCuttingListEdits)
#include "tst_cuttinglistedits.moc"
