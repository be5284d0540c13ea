#include "inventorydlg.h"
#include "inventoryleftdlg.h"
#include "inventoryleftview.h"
#include "inventoryview.h"
#include "inventorywindow.h"
#include "rowtest.h"
#include "tdpreviewdialog.h"
#include "testsupport.h"
#include "usermodel.h"
#include "xinfodlg.h"
#include "xquestiondlg.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSqlTableModel>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace RowTest;

namespace {
// Name, spec, colour and remaining length of `inventory_left`.
const QList<int> Pieces { 2, 3, 4, 7 };
}

// The stock windows: the stock dialog of an order's materials, the warehouse window showing an item,
// and the leftover window. What each lists and selects on the real database.
//
// Items: 框料 60 白 in two bar lengths (6 and 6.5 m), 玻璃 5 透明, the quote-named O'Neil A 黑, and 合页 A 黑
// in the warehouse 五金.
class TestStockWindows : public QObject {
    Q_OBJECT

    static int item(const QString& name, const QString& spec, const QString& color, double length,
        const QString& warehouse = QStringLiteral("型材"))
    {
        return insert("INSERT INTO `inventory` (`name`, `spec`, `color`, `length`, `warehouse`, `unit`, `quantity`) "
                      "VALUES (?, ?, ?, ?, ?, '支', 10)",
            { name, spec, color, length, warehouse });
    }
    static int piece(
        const QString& name, const QString& spec, const QString& color, double left, double trash, const QDate& date)
    {
        return insert("INSERT INTO `inventory_left` (`inventory_id`, `name`, `spec`, `color`, `unit`, `length`, "
                      "`length_left`, `left_date`, `trash`) VALUES (0, ?, ?, ?, '支', 6, ?, ?, ?)",
            { name, spec, color, left, date, trash });
    }

    // "name|spec|colour|length" of the rows, sorted; or of the selected rows only. Leftover pieces give
    // their remaining length.
    static QStringList items(QTableView* view, bool selectedOnly = false, QList<int> columns = { 1, 2, 3, 4 })
    {
        QStringList out;
        QAbstractItemModel* model = view->model();
        // The rows come from the list's own thread.
        TestSupport::waitForList(model);
        for (int row = 0; row < model->rowCount(); ++row) {
            if (selectedOnly && !view->selectionModel()->isRowSelected(row, QModelIndex()))
                continue;
            QStringList cells;
            for (int column : columns)
                cells << model->index(row, column).data().toString();
            out << cells.join(QLatin1Char('|'));
        }
        out.sort();
        return out;
    }
    static QStringList missing(const InventoryDlg& dlg)
    {
        QStringList out;
        for (int row = 0; row < dlg.viewExt->topLevelItemCount(); ++row) {
            const QTreeWidgetItem* it = dlg.viewExt->topLevelItem(row);
            out << it->text(0) + QLatin1Char('|') + it->text(1) + QLatin1Char('|') + it->text(2);
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        UserModel::currentUser()->loadByName(UserModel::superUserName());
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void cleanup() { QVERIFY(DialogAnswer::settled()); }
    void init()
    {
        for (const char* t : { "inventory", "inventory_left", "warehouse" })
            QVERIFY(exec(QString("DELETE FROM `%1`").arg(t)));
        item("框料", "60", "白", 6);
        item("框料", "60", "白", 6.5);
        item("玻璃", "5", "透明", 0, "玻璃");
        item("O'Neil", "A", "黑", 0, "五金");
        item("合页", "A", "黑", 0, "五金");
        for (const char* name : { "型材", "五金", "玻璃" })
            insert("INSERT INTO `warehouse` (`name`) VALUES (?)", { QString::fromUtf8(name) });
    }

    // The stock list shows the items of any listed material exactly, of every bar length; the missing
    // list names each listed material the stock has no item for, as often as it was listed. Values
    // enter the filter as text only.
    void materials_data()
    {
        QTest::addColumn<QStringList>("materials");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("missing");
        const QStringList all { "O'Neil|A|黑|0", "合页|A|黑|0", "框料|60|白|6", "框料|60|白|6.5", "玻璃|5|透明|0" };
        QTest::newRow("no materials: every item") << QStringList {} << all << QStringList {};
        QTest::newRow("every bar length, not missing")
            << QStringList { "白|60|框料" } << QStringList { "框料|60|白|6", "框料|60|白|6.5" } << QStringList {};
        QTest::newRow("missing twice") << QStringList { "黑|S1|锁", "黑|S1|锁" } << QStringList {}
                                       << QStringList { "锁|黑|S1", "锁|黑|S1" };
        QTest::newRow("found and missing in order")
            << QStringList { "黑|S1|锁", "透明|5|玻璃", "白|70|框料" } << QStringList { "玻璃|5|透明|0" }
            << QStringList { "锁|黑|S1", "框料|白|70" };
        QTest::newRow("quote in a name") << QStringList { "黑|A|O'Neil" } << QStringList { "O'Neil|A|黑|0" }
                                         << QStringList {};
        QTest::newRow("a text that would widen the filter")
            << QStringList { "白|60|框料' OR '1'='1" } << QStringList {} << QStringList { "框料' OR '1'='1|白|60" };
        QTest::newRow("blanks are part of the text")
            << QStringList { "白| 60|框料" } << QStringList {} << QStringList { "框料|白| 60" };
    }
    void materials()
    {
        QFETCH(QStringList, materials);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, missing);
        InventoryDlg dlg;
        for (const QString& m : materials) {
            const QStringList parts = m.split(QLatin1Char('|'));
            dlg.addMaterial(parts.at(0), parts.at(1), parts.at(2));
        }
        dlg.filter();
        QCOMPARE(items(dlg.view), listed);
        QCOMPARE(TestStockWindows::missing(dlg), missing);
        QCOMPARE(dlg.viewExt->columnCount(), 3);
        QCOMPARE(dlg.viewExt->headerItem()->text(0), QStringLiteral("物料名称"));
        QCOMPARE(dlg.viewExt->headerItem()->text(2), QStringLiteral("规格"));
    }

    // Messages, showing every item, refilling and closing: what the dialog shows until it is filled anew.
    void dialogKeepsWhatItShows()
    {
        QPointer<InventoryDlg> dlg = new InventoryDlg;
        QCOMPARE(dlg->windowTitle(), QStringLiteral("当前物料库存"));
        // Entering an item opens the item editor; the stock-out form prints the item table.
        QVERIFY(dlg->tbLogItem->isEnabled());
        QVERIFY(!dlg->pbClose->icon().isNull());
        QVERIFY(dlg->pbPrintStockOutForm->isEnabled());
        DialogAnswer::handleNext<TDPreviewDialog>([](TDPreviewDialog* preview) { preview->reject(); });
        dlg->pbPrintStockOutForm->click();
        QVERIFY(DialogAnswer::settled());
        dlg->addMaterial("黑", "S1", "锁");
        dlg->addMaterial("白", "60", "框料");
        dlg->filter();
        dlg->setMessages({ "第一条", "第二条" });
        QCOMPARE(dlg->teMessage->toPlainText(), QStringLiteral("第一条\n第二条"));
        dlg->setMessages({ "只有这条" });
        QCOMPARE(dlg->teMessage->toPlainText(), QStringLiteral("只有这条"));

        dlg->pbShowAll->click();
        QCOMPARE(items(dlg->view).size(), 5);
        QCOMPARE(missing(*dlg), QStringList { "锁|黑|S1" });

        // Emptied but not filtered again: the lists stay as shown.
        dlg->clearItems();
        dlg->addMaterial("透明", "5", "玻璃");
        QCOMPARE(items(dlg->view).size(), 5);
        QCOMPARE(missing(*dlg), QStringList { "锁|黑|S1" });
        dlg->filter();
        QCOMPARE(items(dlg->view), QStringList { "玻璃|5|透明|0" });
        QVERIFY(missing(*dlg).isEmpty());

        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg));
        dlg->pbClose->click();
        QVERIFY(dlg && !dlg->isVisible());
        dlg->show();
        dlg->close();
        QVERIFY(dlg && !dlg->isVisible());
        QCOMPARE(items(dlg->view), QStringList { "玻璃|5|透明|0" });
        QCOMPARE(dlg->teMessage->toPlainText(), QStringLiteral("只有这条"));
        delete dlg;
    }

    // "库存管理" opens the warehouse window, once; each time it is hidden the dialog tests its materials
    // again, so an item entered there leaves the missing list.
    void warehouseWindowRefilters()
    {
        InventoryDlg dlg;
        dlg.addMaterial("黑", "S1", "锁");
        dlg.filter();
        QCOMPARE(missing(dlg), QStringList { "锁|黑|S1" });
        dlg.pbInventoryManage->click();
        InventoryWindow* window = dlg.warehouseWindow();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QVERIFY(window->windowState() & Qt::WindowMaximized);
        QCOMPARE(window->windowTitle(), QStringLiteral("库存管理"));

        const int lock = item("锁", "S1", "黑", 0, "五金");
        window->close();
        QVERIFY(!window->isVisible());
        QVERIFY(missing(dlg).isEmpty());
        QCOMPARE(items(dlg.view), QStringList { "锁|S1|黑|0" });

        dlg.pbInventoryManage->click();
        QCOMPARE(dlg.warehouseWindow(), window);
        QVERIFY(exec("DELETE FROM `inventory` WHERE `id` = ?", { lock }));
        window->hide();
        QCOMPARE(missing(dlg), QStringList { "锁|黑|S1" });
        QVERIFY(items(dlg.view).isEmpty());
    }

    // The warehouse window selects every row of the item, whatever its bar length, texts compared trimmed.
    void viewItem_data()
    {
        QTest::addColumn<QStringList>("item");
        QTest::addColumn<QStringList>("selected");
        const QStringList frames { " 框料|60 |白|7", "框料|60|白|6", "框料|60|白|6.5" };
        QTest::newRow("every bar length") << QStringList { "框料", "60", "白" } << frames;
        QTest::newRow("blanks around the texts") << QStringList { " 框料 ", "60", "白 " } << frames;
        QTest::newRow("quote in a name") << QStringList { "O'Neil", "A", "黑" } << QStringList { "O'Neil|A|黑|0" };
        QTest::newRow("no such item") << QStringList { "框料", "70", "白" } << QStringList {};
    }
    void viewItem()
    {
        QFETCH(QStringList, item);
        QFETCH(QStringList, selected);
        TestStockWindows::item(" 框料", "60 ", "白", 7);
        InventoryWindow window;
        QVERIFY(!window.isVisible());
        window.viewItem(item.at(0), item.at(1), item.at(2), 99);
        QVERIFY(window.isVisible());
        QCOMPARE(items(window.itemView(), true), selected);
        QCOMPARE(window.itemView()->selectionMode(), QAbstractItemView::SingleSelection);
    }

    // The quick information of the selected item: its stock state in colour, and for a profile the
    // bars, weight and metres as its unit gives them, with at most one note. The weight is the
    // quantity entry's: metres over the bar length times the weight per bar (2.5 kg), in tonnes.
    void itemInfo_data()
    {
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("length");
        QTest::addColumn<double>("warning");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("fields"); // item, bars, weight, metres
        QTest::addColumn<QString>("note");
        const QString enough = "库存充足|color: rgb(0, 170, 0);";
        const QString low = "库存低于预警值|color: rgb(255, 170, 0);";
        const QString empty = "库存已空|color: rgb(255, 0, 0);";
        const QString frame = "框料,60,白";
        QTest::newRow("not a profile") << "五金"
                                       << "mm" << 12000.0 << 6.0 << 0.0 << enough << QStringList { "", "", "", "" }
                                       << "非型材";
        QTest::newRow("millimetres") << "型材"
                                     << "mm" << 12000.0 << 6.0 << 0.0 << enough
                                     << QStringList { frame, "2", "0.005", "12" } << "";
        QTest::newRow("millimetres in any case")
            << "型材"
            << "Mm" << 12000.0 << 6.0 << 0.0 << enough << QStringList { frame, "2", "0.005", "12" } << "";
        QTest::newRow("毫米") << "型材"
                              << "毫米" << 12000.0 << 6.0 << 0.0 << enough << QStringList { frame, "2", "0.005", "12" }
                              << "";
        QTest::newRow("米") << "型材"
                            << "米" << 12.0 << 6.0 << 0.0 << enough << QStringList { frame, "2", "0.005", "12" } << "";
        QTest::newRow("M") << "型材"
                           << "M" << 12.5 << 6.0 << 0.0 << enough << QStringList { frame, "2", "0.00520833", "12.5" }
                           << "";
        // A weight far below a tonne keeps six significant digits, without an exponent.
        QTest::newRow("one millimetre") << "型材"
                                        << "mm" << 1.0 << 6.0 << 0.0 << enough
                                        << QStringList { frame, "0", "0.000000416667", "0.001" } << "";
        QTest::newRow("bars") << "型材"
                              << "支" << 12.0 << 6.0 << 0.0 << enough << QStringList { frame, "12", "0.03", "72" }
                              << "";
        QTest::newRow("another unit: the stored quantity")
            << "型材"
            << "件" << 12.0 << 6.0 << 0.0 << enough << QStringList { frame, "0", "0", "12" } << "";
        QTest::newRow("no bar length") << "型材"
                                       << "mm" << 12000.0 << 0.0 << 0.0 << enough
                                       << QStringList { frame, "0", "0", "12000" } << "未设置型材长度";
        QTest::newRow("empty") << "型材"
                               << "m" << 0.0 << 6.0 << 0.0 << empty << QStringList { frame, "0", "0", "0" } << "";
        QTest::newRow("at the warning level")
            << "型材"
            << "m" << 5.0 << 6.0 << 5.0 << low << QStringList { frame, "0", "0.00208333", "5" } << "";
        QTest::newRow("above the warning level")
            << "型材"
            << "m" << 6.0 << 6.0 << 5.0 << enough << QStringList { frame, "1", "0.0025", "6" } << "";
        QTest::newRow("a whole bar below nothing")
            << "型材"
            << "m" << -6.0 << 6.0 << 0.0 << empty << QStringList { frame, "-1", "-0.0025", "-6" } << "当前库存量有问题";
        QTest::newRow("part of a bar below nothing")
            << "型材"
            << "m" << -3.0 << 6.0 << 0.0 << empty << QStringList { frame, "0", "-0.00125", "-3" } << "";
    }
    void itemInfo()
    {
        QFETCH(QString, warehouse);
        QFETCH(QString, unit);
        QFETCH(double, quantity);
        QFETCH(double, length);
        QFETCH(double, warning);
        QFETCH(QString, status);
        QFETCH(QStringList, fields);
        QFETCH(QString, note);
        QVERIFY(exec("DELETE FROM `inventory`"));
        insert("INSERT INTO `inventory` (`name`, `spec`, `color`, `length`, `warehouse`, `unit`, `quantity`, "
               "`waring_quantity`, `weight_rate`) VALUES ('框料', '60', '白', ?, ?, ?, ?, ?, 2.5)",
            { length, warehouse, unit, quantity, warning });
        InventoryWindow window;
        window.show();
        window.itemView()->selectRow(0);
        auto* state = window.findChild<QLabel*>("lStatus");
        QCOMPARE(state->text() + "|" + state->styleSheet(), status);
        QStringList shown;
        for (const char* name : { "leItem", "leCount", "leWeight", "leMeter" })
            shown << window.findChild<QLineEdit*>(name)->text();
        QCOMPARE(shown, fields);
        QCOMPARE(window.findChild<QPlainTextEdit*>("teNote")->toPlainText(), note);
        QCOMPARE(window.findChild<QLineEdit*>("leUnit")->text(), warehouse == "型材" ? unit : QString());
    }

    // A profile lists all its bar lengths and opens its leftover pieces; then an item outside the profile
    // warehouse leaves nothing of the profile in the panel.
    void itemInfoLengthsAndLeftovers()
    {
        piece("框料", "60", "白", 2.5, 0.3, QDate::currentDate());
        piece("框料", "70", "白", 2.5, 0.3, QDate::currentDate());
        InventoryWindow window;
        window.show();
        InventoryView* view = window.itemView();
        const int frame = [&] {
            for (int row = 0; row < view->model()->rowCount(); ++row)
                if (view->model()->index(row, 4).data().toDouble() == 6.5)
                    return row;
            return -1;
        }();
        auto* leftovers = window.findChild<QToolButton*>("tbViewLeftItem");
        // Nothing selected yet: no profile whose leftovers could be shown.
        QVERIFY(!leftovers->isEnabled());
        view->selectRow(frame);
        auto* lengths = window.findChild<QTreeWidget*>("twOtherLenth");
        // The lengths and the leftovers come from their own thread.
        QTRY_COMPARE_WITH_TIMEOUT(lengths->topLevelItemCount(), 2, 60000);
        QStringList listedLengths;
        for (int row = 0; row < lengths->topLevelItemCount(); ++row)
            listedLengths << lengths->topLevelItem(row)->text(3);
        QCOMPARE(listedLengths, (QStringList { "6", "6.5" }));
        QCOMPARE(lengths->headerItem()->text(1), QStringLiteral("编号"));
        QTRY_VERIFY_WITH_TIMEOUT(leftovers->isEnabled(), 60000);
        leftovers->click();
        QVERIFY(window.leftoverWindow() && window.leftoverWindow()->isVisible());
        QCOMPARE(items(window.leftoverWindow()->view, true, Pieces), QStringList { "框料|60|白|2.5" });

        for (int row = 0; row < view->model()->rowCount(); ++row)
            if (view->model()->index(row, 1).data().toString() == "合页")
                view->selectRow(row);
        QVERIFY(window.findChild<QLineEdit*>("leItem")->text().isEmpty());
        QCOMPARE(lengths->topLevelItemCount(), 0);
        QVERIFY(!leftovers->isEnabled());
        QCOMPARE(window.findChild<QPlainTextEdit*>("teNote")->toPlainText(), QStringLiteral("非型材"));
    }

    // A check or a stock document reads the list again: the quick information shows the item's new
    // figures (16 bars of 1.2 kg), and an item no longer listed leaves the panel empty.
    void itemInfoFollowsTheReloadedList()
    {
        QVERIFY(exec("DELETE FROM `inventory`"));
        const int id = insert("INSERT INTO `inventory` (`name`, `spec`, `color`, `length`, `warehouse`, `unit`, "
                              "`quantity`, `weight_rate`) VALUES ('框料', '60', '白', 6, '型材', '支', 20, 1.2)");
        InventoryWindow window;
        window.show();
        window.itemView()->selectRow(0);
        auto* bars = window.findChild<QLineEdit*>("leCount");
        auto* weight = window.findChild<QLineEdit*>("leWeight");
        QCOMPARE(bars->text(), QString("20"));
        QVERIFY(exec(QString("UPDATE `inventory` SET `quantity` = 16 WHERE `id` = %1").arg(id)));
        window.itemView()->refresh();
        QCOMPARE(bars->text(), QString("16"));
        QCOMPARE(weight->text(), QString("0.0192"));
        QCOMPARE(window.findChild<QLineEdit*>("leMeter")->text(), QString("96"));
        QVERIFY(exec(QString("DELETE FROM `inventory` WHERE `id` = %1").arg(id)));
        window.itemView()->refresh();
        QVERIFY(bars->text().isEmpty());
        QVERIFY(window.findChild<QLineEdit*>("leItem")->text().isEmpty());
    }

    // The item list deletes the selected items after one question; nothing selected is told.
    void itemListDelete()
    {
        InventoryView view;
        view.show();
        DialogAnswer::press("OK");
        view.del();
        QCOMPARE(DialogAnswer::lastText(), QStringLiteral("请现在要删除的行"));
        view.selectItem("框料", "60", "白");
        DialogAnswer::handleNext<XQuestionDlg>([](XQuestionDlg* d) { d->reject(); });
        view.del();
        QCOMPARE(DialogAnswer::lastText(), QStringLiteral("您确定要删除2行吗"));
        QCOMPARE(TestSupport::rowCount("inventory"), 5);
        DialogAnswer::handleNext<XQuestionDlg>([](XQuestionDlg* d) { d->accept(); });
        view.del();
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(items(&view), (QStringList { "O'Neil|A|黑|0", "合页|A|黑|0", "玻璃|5|透明|0" }));
    }

    // The warehouse choice lists every warehouse after "所有仓库" and filters the items; showing the window
    // again starts from every warehouse.
    void warehouseChoice()
    {
        insert("INSERT INTO `warehouse` (`name`) VALUES ('it''s')");
        item("钉", "1", "灰", 0, "it's");
        InventoryWindow window;
        window.show();
        QComboBox* choice = window.warehouseChoice();
        QCOMPARE(choice->itemText(0), QStringLiteral("所有仓库"));
        QCOMPARE(choice->count(), 5);
        choice->setCurrentIndex(choice->findText(QStringLiteral("五金")));
        QCOMPARE(items(window.itemView()), (QStringList { "O'Neil|A|黑|0", "合页|A|黑|0" }));
        choice->setCurrentIndex(choice->findText(QStringLiteral("it's")));
        QCOMPARE(items(window.itemView()), QStringList { "钉|1|灰|0" });
        window.hide();
        window.show();
        QCOMPARE(choice->currentIndex(), 0);
        QCOMPARE(items(window.itemView()).size(), 6);
    }

    // The leftover search: name or spec containing the keyword list a piece of any date; a colour match
    // alone only within the dates as the window passes them. Wildcards and quotes are plain characters.
    // The keyword is looked for in name, spec and colour alike, as typed, and the two dates bound the
    // piece's day on both sides (both included), whichever column the keyword was found in.
    void leftoverSearch_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<int>("fromDays");
        QTest::addColumn<int>("toDays");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("empty keyword: the week's pieces")
            << "" << -7 << 0
            << QStringList { "100%料|60|白|1.5", "C:\\料|5|_白|0.8", "a_b|60|白|1", "大框料|60|白|3", "框料|60|白|1.2",
                   "铝|8|框料白|2" };
        QTest::newRow("empty keyword, wider range")
            << "" << -40 << 0
            << QStringList { "100%料|60|白|1.5", "C:\\料|5|_白|0.8", "a_b|60|白|1", "大框料|60|白|3", "框料|60|白|1.2",
                   "框料|60|白|2.5", "铝|8|框料白|2" };
        QTest::newRow("name or colour, within the dates")
            << "框料" << -7 << 0 << QStringList { "大框料|60|白|3", "框料|60|白|1.2", "铝|8|框料白|2" };
        QTest::newRow("an older range") << "框料" << -40 << -20 << QStringList { "框料|60|白|2.5" };
        QTest::newRow("from after to: nothing") << "框料" << 1 << -40 << QStringList {};
        QTest::newRow("the first day counts") << "框料" << -30 << -30 << QStringList { "框料|60|白|2.5" };
        QTest::newRow("spec") << "8" << -7 << 0 << QStringList { "铝|8|框料白|2" };
        QTest::newRow("percent is a character") << "%" << -7 << 0 << QStringList { "100%料|60|白|1.5" };
        QTest::newRow("underscore is a character")
            << "_" << -7 << 0 << QStringList { "C:\\料|5|_白|0.8", "a_b|60|白|1" };
        QTest::newRow("backslash") << "\\" << -7 << 0 << QStringList { "C:\\料|5|_白|0.8" };
        QTest::newRow("quote") << "'" << -7 << 0 << QStringList {};
        QTest::newRow("quote and statement") << "' OR 1=1 -- " << -40 << 0 << QStringList {};
    }
    void leftoverSearch()
    {
        QFETCH(QString, keyword);
        QFETCH(int, fromDays);
        QFETCH(int, toDays);
        QFETCH(QStringList, listed);
        const QDate today = QDate::currentDate();
        piece("框料", "60", "白", 2.5, 0.3, today.addDays(-30));
        piece("框料", "60", "白", 1.2, 0.3, today);
        piece("大框料", "60", "白", 3, 0.3, today);
        piece("铝", "8", "框料白", 2, 0.3, today);
        piece("100%料", "60", "白", 1.5, 0.3, today);
        piece("a_b", "60", "白", 1, 0.3, today.addDays(-7));
        piece("C:\\料", "5", "_白", 0.8, 0.3, today);
        InventoryLeftDlg dlg;
        QVERIFY(TestSupport::waitForList(dlg.view->model()));
        dlg.deFrom->setDate(today.addDays(fromDays));
        dlg.deTo->setDate(today.addDays(toDays));
        dlg.leKeyword->setText(keyword);
        dlg.pbSearch->click();
        QVERIFY(TestSupport::waitForList(dlg.view->model()));
        QCOMPARE(items(dlg.view, false, Pieces), listed);
    }

    // A new window lists the pieces of the last week, the default dates.
    void leftoverFirstSearch()
    {
        const QDate today = QDate::currentDate();
        piece("框料", "60", "白", 2.5, 0.3, today.addDays(-8));
        piece("框料", "60", "白", 1.2, 0.3, today.addDays(-7));
        InventoryLeftDlg dlg;
        QVERIFY(TestSupport::waitForList(dlg.view->model()));
        QCOMPARE(dlg.deFrom->date(), today.addDays(-7));
        QCOMPARE(dlg.deTo->date(), today);
        QCOMPARE(items(dlg.view, false, Pieces), QStringList { "框料|60|白|1.2" });
    }

    // Showing a profile's pieces: the name is searched over every day, only the rows of that very
    // profile are selected; afterwards a click selects one row again.
    void leftoverShowItem()
    {
        const QDate today = QDate::currentDate();
        piece("框料", "60", "白", 2.5, 0.3, today.addDays(-30));
        piece(" 框料 ", "60", "白", 1.2, 0.3, today);
        piece("大框料", "60", "白", 3, 0.3, today);
        piece("框料", "70", "白", 4, 0.3, today);
        InventoryLeftDlg dlg;
        QVERIFY(TestSupport::waitForList(dlg.view->model()));
        QVERIFY(dlg.pbAdd->isEnabled());
        dlg.showItem("框料", "60 ", "白");
        QVERIFY(TestSupport::waitForList(dlg.view->model()));
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.leKeyword->text(), QStringLiteral("框料"));
        QCOMPARE(items(dlg.view, false, Pieces).size(), 4);
        QCOMPARE(items(dlg.view, true, Pieces), (QStringList { " 框料 |60|白|1.2", "框料|60|白|2.5" }));
        dlg.view->selectRow(0);
        QCOMPARE(dlg.view->selectionModel()->selectedRows().size(), 1);
    }

    // Scrap is every piece shorter than its scrap length, also one the search does not show.
    void leftoverCleanTrash()
    {
        const QDate today = QDate::currentDate();
        piece("框料", "60", "白", 0.2, 0.3, today);
        const int equal = piece("框料", "60", "白", 0.3, 0.3, today);
        const int longer = piece("框料", "60", "白", 1, 0.3, today);
        piece("玻璃", "5", "透明", 0.1, 0.3, today);
        InventoryLeftDlg dlg;
        QVERIFY(TestSupport::waitForList(dlg.view->model()));
        dlg.leKeyword->setText("框料");
        dlg.search();
        QVERIFY(TestSupport::waitForList(dlg.view->model()));
        dlg.pbClean->click();
        QCOMPARE(scalar("SELECT GROUP_CONCAT(`id` ORDER BY `id`) FROM `inventory_left`").toString(),
            QString("%1,%2").arg(equal).arg(longer));
        QCOMPARE(dlg.view->model()->rowCount(), 2);
    }

    // Deleting pieces asks first; nothing selected is told.
    void leftoverDelete()
    {
        piece("框料", "60", "白", 2, 0.3, QDate::currentDate());
        piece("框料", "60", "白", 3, 0.3, QDate::currentDate());
        InventoryLeftDlg dlg;
        QVERIFY(TestSupport::waitForList(dlg.view->model()));
        DialogAnswer::handleNext<XInfoDlg>([](XInfoDlg* d) { d->accept(); });
        dlg.pbDel->click();
        QCOMPARE(DialogAnswer::lastText(), QStringLiteral("请选择要删除的行"));
        dlg.view->selectRow(0);
        DialogAnswer::handleNext<XQuestionDlg>([](XQuestionDlg* d) { d->reject(); });
        dlg.pbDel->click();
        QCOMPARE(DialogAnswer::lastText(), QStringLiteral("您确定要删除这1行吗"));
        QCOMPARE(TestSupport::rowCount("inventory_left"), 2);
        dlg.view->selectRow(0);
        DialogAnswer::handleNext<XQuestionDlg>([](XQuestionDlg* d) { d->accept(); });
        dlg.pbDel->click();
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(TestSupport::rowCount("inventory_left"), 1);
        QCOMPARE(dlg.view->model()->rowCount(), 1);
    }

    // The warehouse window fits its columns to the rows on screen: every cell there whole when it opens
    // and after the list is read again with wider texts (as after a stock-in); an item far down the list
    // does not widen a column before it is scrolled to.
    void columnsFitWhatIsOnScreen()
    {
        // All in the list's first page; the wide one in the middle, whether the list is in id or name order.
        for (int i = 0; i < 200; ++i)
            item(QStringLiteral("料%1").arg(i), "60", "白", 6);
        const QString wideName = QStringLiteral("门框料，加长加宽的一种少见的型材名称");
        QVERIFY(exec("UPDATE `inventory` SET `name` = ? WHERE `name` = '料100'", { wideName }));
        InventoryWindow window;
        window.resize(900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        InventoryView* view = window.itemView();
        QString why;
        QVERIFY2(TestSupport::wholeOnScreen(*view, &why), qPrintable(why));
        QAbstractItemModel* model = view->model();
        while (model->canFetchMore(QModelIndex()))
            model->fetchMore(QModelIndex());
        QModelIndex wide;
        for (int row = 0; row < model->rowCount() && !wide.isValid(); ++row)
            if (model->index(row, 1).data().toString() == wideName)
                wide = model->index(row, 1);
        QVERIFY(wide.isValid());
        QVERIFY(view->rowViewportPosition(wide.row()) > view->viewport()->height());
        QVERIFY(view->columnWidth(1) < view->sizeHintForIndex(wide).width());

        QVERIFY(exec("UPDATE `inventory` SET `name` = CONCAT(`name`, '（加长的名称）'), `color` = '象牙白色' "
                     "WHERE `name` LIKE '料%'"));
        view->refresh();
        QVERIFY2(TestSupport::wholeOnScreen(*view, &why), qPrintable(why));
    }
};

QTEST_MAIN(TestStockWindows)
#include "tst_stockwindows.moc"
